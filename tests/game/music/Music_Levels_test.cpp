// The music managers heard: the menu music's starts and stops, the group
// gains the volume events set followed by the rendered WAV, and a short
// looping track whose kicks the announced beats follow across its loop.
#include "game/entities/EntitiesTestSupport.h"
#include "runtime/qbal/QbalTestSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Sound/Audio_Interface.h"
#include "qbal/qbal_Audio.h"
#include "support/TempDir.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace entitiestest;

// The file device's rate and the fixed clock's frame: frame n of the run
// ends at WAV sample n x 800 (one 1600-frame block of slack).
constexpr int32_t kRate = 48000;
constexpr double kSamplesPerFrame = kRate * 0.016666;
constexpr int32_t kBlock = 1600;

class HeardGame {
public:
    explicit HeardGame(const testsupport::TempDir& dir)
        : wav(dir.String() + "/out.wav"),
          game({{"ZENTRIK_START_STATE", "TestEntitiesState 0 -1"},
                {"ZENTRIK_BUS_LOG", "1"},
                {"ZENTRIK_AUDIO_DEVICE", ("file:" + wav).c_str()}}) {}
    bool Ready() {
        if (!game.Started()) return false;
        // The group decodes on a thread: up to 60 s of wall time on a busy machine.
        for (int i = 0; i < 6000 && !game.Call("audio_group_is_loaded", {Value(1.0)}); ++i) {
            game.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        game.Frames(1);
        return static_cast<bool>(game.Call("audio_group_is_loaded", {Value(1.0)}));
    }
    void Send(const char* manager, double evt, const Value& parameters = Value::Undefined()) {
        Method(game, game.Global(manager), "OnEvent", {New(zkc_Script_Message_code, {Value(evt), parameters})});
    }
    int32_t PlayingVoicesOf(int32_t sound) {
        int32_t n = 0;
        for (qbal::AudioVoice* v : qbal::Audio().voices)
            n += v && v->IsActive() && v->stopCountdown <= 0 && static_cast<int32_t>(v->soundId) == sound;
        return n;
    }
    // The frames of the run so far, as the WAV's sample.
    int64_t Now() const { return static_cast<int64_t>(game.FrameCount() * kSamplesPerFrame); }

    std::string wav;
    GameHarness game;
};

// Root mean square of the left channel over a stretch.
double Level(const qbaltest::Render& r, int64_t from, int64_t to) {
    double sum = 0;
    for (float v : r.Channel(0, from, std::min(to, r.Frames()))) sum += static_cast<double>(v) * v;
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

TEST(HarnessMusicHeard, TheMenuMusicStartsStopsAndFollowsTheVolumeEventsAsDoTheEffects) {
    testsupport::TempDir dir("music_heard");
    int64_t loud[2], muted[2], sfxLoud[2], sfxMuted[2];
    {
        HeardGame m(dir);
        ASSERT_TRUE(m.Ready()) << m.game.Error();
        const Value title = m.game.Global("titleMusicManager");
        auto instance = [&] { return m.game.Member(title, "mMusicInstance").Real(); };
        EXPECT_EQ(m.game.Call("audio_group_get_gain", {Value(1.0)}).Real(), 1.0);  // set by the constructor

        // 0 starts, 2 does not restart, 0 again starts a second and forgets
        // the first, 3 stops the one held.
        m.Send("titleMusicManager", 0);
        const double first = instance();
        EXPECT_EQ(m.PlayingVoicesOf(2), 1);
        m.Send("titleMusicManager", 2);
        EXPECT_EQ(instance(), first);
        m.Send("titleMusicManager", 0);
        EXPECT_NE(instance(), first);
        EXPECT_EQ(m.PlayingVoicesOf(2), 2);
        m.Send("titleMusicManager", 3);
        EXPECT_EQ(instance(), -4);
        EXPECT_EQ(m.PlayingVoicesOf(2), 1);
        EXPECT_TRUE(m.game.Call("audio_is_playing", {Value(first)}));
        m.game.Call("audio_stop_sound", {Value(first)});
        m.Send("titleMusicManager", 2);  // nothing held: the main menu starts it
        EXPECT_EQ(m.PlayingVoicesOf(2), 1);

        // The music volume: heard, then 0 silences it.
        m.game.Frames(30);
        loud[0] = m.Now();
        m.game.Frames(30);
        loud[1] = m.Now();
        Set(m.game, m.game.Global("saveData"), "playMusic", Value(0.0));
        m.Send("titleMusicManager", 56);
        EXPECT_EQ(m.game.Call("audio_group_get_gain", {Value(1.0)}).Real(), 0.0);
        m.game.Frames(2);
        muted[0] = m.Now();
        m.game.Frames(30);
        muted[1] = m.Now();
        m.Send("titleMusicManager", 3);

        // The effects' volume: the horn of the time-up heard, then silenced
        // while it still plays, the preview of event 57 with it.
        m.Send("sfxManager", 21);
        sfxLoud[0] = m.Now();
        m.game.Frames(8);
        sfxLoud[1] = m.Now();
        Set(m.game, m.game.Global("saveData"), "playSfx", Value(0.0));
        m.Send("sfxManager", 57);
        EXPECT_EQ(m.game.Call("audio_group_get_gain", {Value(0.0)}).Real(), 0.0);
        m.game.Frames(2);
        sfxMuted[0] = m.Now();
        m.game.Frames(8);
        sfxMuted[1] = m.Now();
        EXPECT_EQ(m.PlayingVoicesOf(35), 1);  // the horn still plays
    }
    const qbaltest::Render r = qbaltest::ReadFloatWav(dir.String() + "/out.wav");
    ASSERT_EQ(r.rate, kRate);
    EXPECT_GT(Level(r, loud[0], loud[1]), 0.02);
    EXPECT_LT(Level(r, muted[0] + kBlock, muted[1] - kBlock), 1e-6);
    EXPECT_GT(Level(r, sfxLoud[0] + kBlock, sfxLoud[1] - kBlock), 0.02);
    EXPECT_LT(Level(r, sfxMuted[0] + kBlock, sfxMuted[1] - kBlock), 1e-6);
}

// A looping track of two measures at 200 beats a minute (0.3 s a beat), mono
// 16-bit: a short 120 Hz kick at the start of every beat, silence between.
constexpr double kBeat = 0.3;
constexpr int32_t kBeats = 8;
int32_t KickTrack(GameHarness& game) {
    const int32_t frames = static_cast<int32_t>(std::lround(kBeat * kBeats * kRate));
    const int32_t buffer = game.Call("buffer_create", {Value(frames * 2.0), Value(0.0), Value(1.0)}).Int();
    IBuffer* data = Buffer_Get(buffer);
    auto* samples = reinterpret_cast<int16_t*>(data->m_pData);
    for (int32_t i = 0; i < frames; ++i) samples[i] = 0;
    data->m_UsedSize = frames * 2;
    for (int32_t b = 0; b < kBeats; ++b)
        for (int32_t i = 0; i < 2400; ++i)
            samples[std::lround(b * kBeat * kRate) + i] =
                static_cast<int16_t>(16000 * std::sin(2 * M_PI * 120 * i / kRate) * (1 - i / 2400.0));
    return game.Call("audio_create_buffer_sound", {Value(buffer), Value(4.0), Value(kRate), Value(0.0),
                                                   Value(frames * 2.0), Value(0.0)})
        .Int();
}

// The first sample at or after `from` above the level.
int64_t Onset(const qbaltest::Render& r, int64_t from, int64_t to, float level) {
    for (int64_t i = std::max<int64_t>(from, 0); i < std::min<int64_t>(to, r.Frames()); ++i)
        if (std::fabs(r.At(i, 0)) > level) return i;
    return -1;
}

TEST(HarnessMusicHeard, ALoopingTrackAnnouncesBeatZeroAgainAfterItsLoopAndStaysOnItsKicks) {
    testsupport::TempDir dir("music_loop");
    struct Announcement {
        int64_t sample;
        double beat, halfBeat;
    };
    std::vector<Announcement> beats, halfBeats;
    int64_t started = 0;
    {
        HeardGame m(dir);
        ASSERT_TRUE(m.Ready()) << m.game.Error();
        const Value ingame = m.game.Global("ingameMusicManager");
        const int32_t track = KickTrack(m.game);
        ASSERT_GE(track, 100000);
        const Value voice = m.game.Call("audio_play_sound", {Value(track), Value(500.0), Value::Bool(true)});
        started = m.Now();
        Set(m.game, ingame, "mMusicInstance", voice);
        Set(m.game, ingame, "mBeatInterval", Value(kBeat));
        Messages().clear();
        // Two and a half loops: each frame the manager's step, as the play
        // state runs it, and its posts delivered by the next frame.
        double beat = 0, half = 0;
        for (int i = 0; i < static_cast<int>(2.5 * kBeats * kBeat * 60); ++i) {
            Method(m.game, ingame, "Update");
            const double newBeat = m.game.Member(ingame, "mCurrBeat").Real();
            const double newHalf = m.game.Member(ingame, "mCurrHalfBeat").Real();
            if (newHalf != half) halfBeats.push_back({m.Now(), beat, newHalf});
            if (newBeat != beat) beats.push_back({m.Now(), newBeat, newHalf});
            beat = newBeat;
            half = newHalf;
            m.game.Frames(1);
        }
        // What the bus delivered is what the manager counted, half-beats first.
        std::vector<std::string> posted;
        for (const Message& message : Messages())
            if (message.evt == 54 || message.evt == 55)
                posted.push_back(std::to_string(message.evt) + ":" +
                                 (message.evt == 54 ? Fields(m.game, message, {"beat"})
                                                    : Fields(m.game, message, {"halfBeat", "beat"})));
        size_t b = 0, h = 0;
        for (const std::string& p : posted) {
            if (p.rfind("55:", 0) == 0 && h < halfBeats.size()) {
                char expected[64];
                std::snprintf(expected, sizeof expected, "55:%g,%g", halfBeats[h].halfBeat, halfBeats[h].beat);
                EXPECT_EQ(p, expected);
                ++h;
            } else if (b < beats.size()) {
                EXPECT_EQ(p, "54:" + std::to_string(static_cast<int>(beats[b].beat)));
                ++b;
            }
        }
        EXPECT_EQ(posted.size(), beats.size() + halfBeats.size());
    }
    // Beats 0..7, 0..7, 0..3 and the half-beats twice as many, each
    // announced no earlier than its kick and within a block and a frame
    // after it; the kicks come from the render, every beat from the first.
    ASSERT_EQ(beats.size(), 19u);
    ASSERT_EQ(halfBeats.size(), 39u);
    const qbaltest::Render r = qbaltest::ReadFloatWav(dir.String() + "/out.wav");
    const int64_t first = Onset(r, 0, r.Frames(), 0.05f);
    ASSERT_GE(first, 0);
    EXPECT_LE(std::abs(first - started), kBlock);  // the track starts where it was played
    const int64_t step = std::lround(kBeat * kRate);
    for (size_t k = 1; k <= beats.size(); ++k) {
        const Announcement& a = beats[k - 1];
        EXPECT_EQ(a.beat, static_cast<double>(k % kBeats)) << k;
        const int64_t kick = Onset(r, first + k * step - 200, first + k * step + 200, 0.05f);
        EXPECT_EQ(kick, first + static_cast<int64_t>(k) * step) << "kick " << k;
        EXPECT_GE(a.sample, kick) << "beat " << k;
        EXPECT_LE(a.sample, kick + kBlock + kSamplesPerFrame) << "beat " << k;
    }
    for (size_t k = 1; k <= halfBeats.size(); ++k) {
        const Announcement& a = halfBeats[k - 1];
        EXPECT_EQ(a.halfBeat, static_cast<double>(k % (2 * kBeats))) << k;
        const int64_t due = first + static_cast<int64_t>(k) * step / 2;
        EXPECT_GE(a.sample, due) << "half-beat " << k;
        EXPECT_LE(a.sample, due + kBlock + kSamplesPerFrame) << "half-beat " << k;
    }
}


// The first sample of every kick of the round music in a stretch: where its
// low end (a 100 Hz one-pole low-pass of the left channel) first rises over
// the level, at least 0.3 s after the previous kick, traced back to where
// that rise began (the last sample before it at or below a tenth of it).
std::vector<int64_t> Kicks(const qbaltest::Render& r, int64_t from, int64_t to) {
    from = std::max<int64_t>(from, 0);
    to = std::min(to, r.Frames());
    std::vector<double> low(static_cast<size_t>(std::max<int64_t>(to - from, 0)));
    const double a = 1 - std::exp(-2 * M_PI * 100.0 / kRate);
    double y = 0;
    for (int64_t i = from; i < to; ++i) low[static_cast<size_t>(i - from)] = y += a * (r.At(i, 0) - y);
    std::vector<int64_t> kicks;
    int64_t last = -kRate;
    for (size_t i = 0; i < low.size(); ++i) {
        if (std::fabs(low[i]) < 0.15 || static_cast<int64_t>(i) - last < kRate * 3 / 10) continue;
        size_t start = i;
        while (start > 0 && std::fabs(low[start - 1]) > 0.01 && std::fabs(low[start - 1]) <= std::fabs(low[start])) --start;
        kicks.push_back(from + static_cast<int64_t>(start));
        last = static_cast<int64_t>(i);
    }
    return kicks;
}

// The round music as the game ships it: the classic mode's started by the
// play state's event 4, stopped by the quit (29) with the confirm sound (28)
// still heard, then the phantom mode's started by event 5 on its own grid.
TEST(HarnessMusicHeard, TheRoundMusicsKicksFallOnTheAnnouncedBeatsUntilTheQuit) {
    testsupport::TempDir dir("music_kicks");
    struct Segment {
        double interval;
        int64_t start = 0, end = 0;
        std::vector<std::pair<int64_t, double>> beats;  // (sample, beat) announced
    };
    Segment classic{60.0 / 130}, phantom{60.0 / 115};
    int64_t quit = 0, quietEnd = 0;
    double length = 0;
    {
        HeardGame m(dir);
        ASSERT_TRUE(m.Ready()) << m.game.Error();
        const Value ingame = m.game.Global("ingameMusicManager");
        length = m.game.Call("audio_sound_length", {Value(0.0)}).Real();
        // Four seconds of the manager's steps as the play state runs them.
        auto play = [&](Segment& s) {
            s.start = m.Now();
            double beat = m.game.Member(ingame, "mCurrBeat").Real();
            for (int i = 0; i < 240; ++i) {
                Method(m.game, ingame, "Update");
                const double now = m.game.Member(ingame, "mCurrBeat").Real();
                if (now != beat) s.beats.push_back({m.Now(), now});
                beat = now;
                m.game.Frames(1);
            }
            s.end = m.Now();
        };
        m.Send("ingameMusicManager", 4, m.game.Call("json_parse", {Value::String("{\"mode\":0}")}));
        play(classic);
        m.Send("ingameMusicManager", 29);
        m.Send("sfxManager", 28);
        quit = m.Now();
        m.game.Frames(60);
        quietEnd = m.Now();
        Set(m.game, ingame, "mBeatInterval", Value(phantom.interval));  // as the play state sets it
        m.Send("ingameMusicManager", 5);
        play(phantom);
    }
    const qbaltest::Render r = qbaltest::ReadFloatWav(dir.String() + "/out.wav");
    // The loop point on the grid: 80 measures of 60/130 s beats.
    EXPECT_NEAR(length / (60.0 / 130), 320, 1e-4);
    for (const Segment* s : {&classic, &phantom}) {
        // The kicks on the tempo's grid from the music's first sample, no drift.
        const std::vector<int64_t> kicks = Kicks(r, s->start - 2 * kBlock, s->end);
        ASSERT_GE(kicks.size(), 8u) << s->interval;
        EXPECT_LE(std::abs(kicks[0] - s->start), kBlock) << s->interval;
        for (size_t k = 0; k < kicks.size(); ++k)
            EXPECT_NEAR(kicks[k] - kicks[0], k * s->interval * kRate, 48) << "kick " << k << " " << s->interval;
        // Beat n announced no earlier than kick n, within a block and a frame.
        ASSERT_GE(s->beats.size(), 7u);
        for (size_t i = 0; i < s->beats.size(); ++i) {
            const auto [sample, beat] = s->beats[i];
            ASSERT_LT(beat, kicks.size());
            EXPECT_EQ(beat, static_cast<double>(i + (s == &classic ? 1 : 0))) << s->interval;
            const int64_t kick = kicks[static_cast<size_t>(beat)];
            EXPECT_GE(sample, kick) << "beat " << beat << " " << s->interval;
            EXPECT_LE(sample, kick + kBlock + kSamplesPerFrame) << "beat " << beat << " " << s->interval;
        }
    }
    // After the quit no kick, only the confirm sound (up to the phantom
    // music's start, within a block before the frame it was started in).
    EXPECT_TRUE(Kicks(r, quit + 2 * kBlock, quietEnd - kBlock).empty());
    EXPECT_GT(Level(r, quit + kBlock, quit + 6 * kBlock), 0.005);
}

}  // namespace
