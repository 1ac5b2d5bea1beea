// The sound-effect manager and the music managers in the real game, on the
// file audio device: bus messages handed to a manager's OnEvent, the voices
// it started read from the mixer's voice table (sound, gain, pitch), the
// beats it posts read from the messages the test state receives, and the
// group gains heard in the rendered WAV.
#include "game/entities/EntitiesTestSupport.h"
#include "music/Music.h"
#include "runtime/qbal/QbalTestSupport.h"

#include "Sound/Audio_Interface.h"
#include "qbal/qbal_Audio.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <set>

namespace {

using namespace entitiestest;

struct Voice {
    int32_t sound;
    double gain, pitch;
};
// The voices playing now, oldest slot first.
std::vector<Voice> Voices() {
    std::vector<Voice> out;
    for (qbal::AudioVoice* v : qbal::Audio().voices)
        if (v && v->IsActive() && v->stopCountdown <= 0)
            out.push_back({static_cast<int32_t>(v->soundId), v->gain.Get(), v->pitch});
    return out;
}

// The game on a test state that neither steps nor moves room, its audio on
// the file device, the music's group loaded.
class MusicGame {
public:
    explicit MusicGame(const std::string& wav)
        : game({{"ZENTRIK_START_STATE", "TestEntitiesState 0 -1"},
                {"ZENTRIK_BUS_LOG", "1"},
                {"ZENTRIK_AUDIO_DEVICE", ("file:" + wav).c_str()}}) {}
    bool Ready() {
        if (!game.Started()) return false;
        // The group decodes on a thread: up to 60 s of wall time on a busy machine.
        for (int i = 0; i < 6000 && !game.Call("audio_group_is_loaded", {Value(1.0)}); ++i) {
            game.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        game.Frames(1);  // the test state in place
        return static_cast<bool>(game.Call("audio_group_is_loaded", {Value(1.0)}));
    }
    Value Manager(const char* name) { return game.Global(name); }
    // manager.OnEvent(new Message(evt, parameters))
    void Send(const Value& manager, double evt, const Value& parameters = Value::Undefined()) {
        Method(game, manager, "OnEvent", {New(zkc_Script_Message_code, {Value(evt), parameters})});
    }
    Value Save() { return game.Global("saveData"); }

    GameHarness game;
};

Value Params(GameHarness& game, const char* name, const Value& value) {
    Value p = game.Call("json_parse", {Value::String("{}")});
    Set(game, p, name, value);
    return p;
}
Value Rows(int32_t n) {
    Value a = zk::NewArray();
    for (int32_t i = 0; i < n; ++i) zk::Store(a, i, Value(static_cast<double>(i)));
    return a;
}

// One sound a row starts: one of the sounds, at the gain, the pitch in range.
struct Expect {
    std::set<int32_t> sounds;
    double gain, pitchLow = 1, pitchHigh = 1;
};
struct SfxCase {
    double evt;
    const char* param;  // the parameter's name, or null for none
    double value;       // its value (for "array", the number of rows; -1 leaves it out)
    std::vector<Expect> voices;
};

const std::set<int32_t> kJumps{23, 24, 25, 26}, kLandings{32, 33, 34}, kScored{10, 11, 12, 13};

const SfxCase kSfxCases[] = {
    {7, nullptr, 0, {{kJumps, 0.4, 0.95, 1.05}}},
    {12, nullptr, 0, {{kJumps, 0.45, 1.15, 1.225}}},
    {15, nullptr, 0, {{kLandings, 0.65, 0.95, 1.05}}},
    {9, "currentCount", 0, {{{27}, 0.25}}},  // below the first saw: its sound, never outside the scale
    {9, "currentCount", 1, {{{27}, 0.35}}},
    {9, "currentCount", 2, {{{28}, 0.45}}},
    {9, "currentCount", 3, {{{29}, 0.55}}},
    {9, "currentCount", 4, {{{30}, 0.65}}},
    {9, "currentCount", 5, {{{31}, 0.75}}},
    {9, "currentCount", 6, {{{31}, 0.85}}},
    {9, "currentCount", 7, {{{31}, 0.95}}},
    {10, "array", 1, {{{44}, 0.55}, {kScored, 0.35, 0.95, 1.05}}},
    {10, "array", 2, {{{45}, 0.55}, {kScored, 0.45, 0.95, 1.05}}},
    {10, "array", 3, {{{46}, 0.55}, {kScored, 0.55, 0.95, 1.05}}},
    {10, "array", -1, {{{44}, 0.55}, {kScored, 0.25, 0.95, 1.05}}},
    {10, "amt", 3, {{{44}, 0.55}, {kScored, 0.25, 0.95, 1.05}}},
    {13, nullptr, 0, {{{15}, 0.8}}},
    {14, nullptr, 0, {{{7}, 0.5}}},
    {18, "amt", 15, {{{16}, 0.35}}},
    {18, "amt", 14, {}},
    {20, nullptr, 0, {{{48}, 0.55}}},
    {21, nullptr, 0, {{{9}, 1.2}, {{9}, 1.2}, {{35}, 0.8}}},
    {22, nullptr, 0, {{{19}, 0.85}, {{17}, 0.7}}},
    {23, nullptr, 0, {{{18}, 1.0}, {{3}, 1.25}, {{3}, 1.25}}},
    {6, nullptr, 0, {{{8}, 0.7}}},
    {52, nullptr, 0, {{{55}, 0.7}}},
    {53, nullptr, 0, {{{51}, 0.7}}},
    {1, nullptr, 0, {{{49}, 0.7}}},
    {57, nullptr, 0, {{{54}, 1.0}}},
    {26, nullptr, 0, {{{52}, 0.75, 0.95, 1.1}}},
    {28, nullptr, 0, {{{50}, 0.65}}},
    {32, nullptr, 0, {{{55}, 0.7}}},
    {33, nullptr, 0, {{{53}, 0.7}}},
    {34, nullptr, 0, {{{54}, 0.65, 0.95, 1.05}}},
    {31, nullptr, 0, {{{54}, 0.65, 1.25, 1.3}}},
    {35, nullptr, 0, {{{4}, 1.0}}},
    {36, nullptr, 0, {{{5}, 0.7}}},
    {49, nullptr, 0, {{{6}, 0.75}}},
    {50, nullptr, 0, {{{6}, 0.75, 0.85, 0.85}}},
    {45, nullptr, 0, {{{21}, 0.7}}},
    {37, nullptr, 0, {{{9}, 1.2}, {{9}, 1.2}}},
    {38, nullptr, 0, {{{3}, 1.25}, {{3}, 1.25}}},
    {40, nullptr, 0, {{{47}, 0.85}}},
    {41, "beat", 0, {{{57}, 0.75, 1.0, 1.0}}},
    {41, "beat", 4, {{{57}, 0.75, 1.9, 1.9}}},
    {42, nullptr, 0, {{{58}, 1.0}, {{58}, 1.0}}},
    {43, nullptr, 0, {{{5}, 0.7}, {{22}, 1.25}}},
    {44, nullptr, 0, {{{56}, 1.25}}},
    {48, nullptr, 0, {{{5}, 1.0}, {{22}, 1.25}}},
    {39, nullptr, 0, {{{53}, 1.25}}},
    {58, nullptr, 0, {{{53}, 1.25}}},
    {11, nullptr, 0, {}},
    {54, nullptr, 0, {}},
};

std::string Describe(const std::vector<Voice>& voices) {
    std::string out;
    for (const Voice& v : voices)
        out += " (" + std::to_string(v.sound) + " " + std::to_string(v.gain) + " " + std::to_string(v.pitch) + ")";
    return out;
}

TEST(HarnessMusicManagers, EveryEffectRowStartsItsSoundsAtTheirGainsAndPitches) {
    testsupport::TempDir dir("music_sfx");
    MusicGame m(dir.String() + "/out.wav");
    ASSERT_TRUE(m.Ready()) << m.game.Error();
    const Value sfx = m.Manager("sfxManager");
    for (const SfxCase& c : kSfxCases) {
        Audio_StopAll(true);
        Value params = Value::Undefined();
        if (c.param && std::string(c.param) == "array") {
            params = Params(m.game, "other", Value(0.0));
            if (c.value >= 0) Set(m.game, params, "array", Rows(static_cast<int32_t>(c.value)));
        } else if (c.param) {
            params = Params(m.game, c.param, Value(c.value));
        }
        m.Send(sfx, c.evt, params);
        const std::vector<Voice> voices = Voices();
        const std::string seen = Describe(voices);
        ASSERT_EQ(voices.size(), c.voices.size()) << "event " << c.evt << " " << c.value << seen;
        for (size_t i = 0; i < voices.size(); ++i) {
            const Expect& e = c.voices[i];
            EXPECT_TRUE(e.sounds.count(voices[i].sound)) << "event " << c.evt << " " << c.value << seen;
            EXPECT_NEAR(voices[i].gain, e.gain, 1e-6) << "event " << c.evt << " " << c.value << seen;
            EXPECT_GE(voices[i].pitch, e.pitchLow - 1e-6) << "event " << c.evt << seen;
            EXPECT_LE(voices[i].pitch, e.pitchHigh + 1e-6) << "event " << c.evt << seen;
        }
    }
    // The low-time warning only with the setting on.
    Audio_StopAll(true);
    Set(m.game, m.Save(), "timeupDisplay", Value::Bool(false));
    m.Send(sfx, 20);
    EXPECT_TRUE(Voices().empty());
}

// The rows that draw both a sound and a pitch draw the sound first: a seeded
// run repeats the same (sound, pitch) pair, whatever compiled the game.
TEST(HarnessMusicManagers, RowsWithARandomSoundDrawItBeforeTheirRandomPitch) {
    testsupport::TempDir dir("music_sfx_order");
    MusicGame m(dir.String() + "/out.wav");
    ASSERT_TRUE(m.Ready()) << m.game.Error();
    const Value sfx = m.Manager("sfxManager");
    struct Row {
        double evt;
        std::vector<double> sounds;  // choose's arguments
        double low, high;            // random_range's
    };
    const Row rows[] = {
        {7, {23, 24, 25, 26}, 0.95, 1.05},
        {12, {23, 24, 25, 26}, 1.15, 1.225},
        {15, {32, 33, 34}, 0.95, 1.05},
        {10, {10, 11, 12, 13}, 0.95, 1.05},
    };
    for (const Row& row : rows) {
        for (double seed : {3.0, 11.0, 1234.0}) {
            const std::vector<double>& c = row.sounds;
            m.game.Call("random_set_seed", {Value(seed)});
            const double sound = c.size() == 3 ? m.game.Call("choose", {Value(c[0]), Value(c[1]), Value(c[2])}).Real()
                                               : m.game.Call("choose", {Value(c[0]), Value(c[1]), Value(c[2]),
                                                                        Value(c[3])}).Real();
            const double pitch = m.game.Call("random_range", {Value(row.low), Value(row.high)}).Real();
            Audio_StopAll(true);
            Value params = Params(m.game, "array", Rows(1));
            m.game.Call("random_set_seed", {Value(seed)});
            m.Send(sfx, row.evt, params);
            const std::vector<Voice> voices = Voices();
            ASSERT_FALSE(voices.empty()) << row.evt;
            EXPECT_EQ(voices.back().sound, sound) << "event " << row.evt << " seed " << seed << Describe(voices);
            EXPECT_NEAR(voices.back().pitch, pitch, 1e-6) << "event " << row.evt << " seed " << seed;
        }
    }
}

TEST(HarnessMusicManagers, PickupsClimbTheScaleInsideTheWindowAndStartAgainAfterIt) {
    testsupport::TempDir dir("music_pickups");
    MusicGame m(dir.String() + "/out.wav");
    ASSERT_TRUE(m.Ready()) << m.game.Error();
    const Value sfx = m.Manager("sfxManager");
    // Each pickup, then the manager's steps over the time before the next.
    auto pickup = [&](double evt, double secondsAfter) {
        Audio_StopAll(true);
        m.Send(sfx, evt);
        const std::vector<Voice> voices = Voices();
        m.game.SetGlobal("dt2", Value(secondsAfter));
        Method(m.game, sfx, "Update");
        EXPECT_EQ(voices.size(), 1u);
        EXPECT_NEAR(voices.empty() ? 0 : voices[0].gain, 0.3, 1e-6);
        return voices.empty() ? -1 : voices[0].sound;
    };
    std::vector<int32_t> played;
    for (int i = 0; i < 8; ++i) played.push_back(pickup(i % 2 ? 17 : 16, i < 7 ? 0.1 : 1.0));
    played.push_back(pickup(16, 2.0 / 3.0));  // a second after the eighth
    EXPECT_EQ(played, (std::vector<int32_t>{36, 37, 38, 39, 40, 41, 42, 42, 36}));
    EXPECT_EQ(m.game.Member(sfx, "mPickupElapsed").Real(), 0.0);  // closed after exactly 2/3 s
    EXPECT_EQ(pickup(16, 0), 36);
}

// A test state's received messages of one id as "a,b" of the named members.
std::vector<std::string> Announced(GameHarness& game, int32_t evt, std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (const Message& message : MessagesOf(evt)) out.push_back(Fields(game, message, names));
    return out;
}

TEST(HarnessMusicManagers, TheRoundMusicStartsByModeStopsOnQuitAndAnnouncesItsPosition) {
    testsupport::TempDir dir("music_round");
    MusicGame m(dir.String() + "/out.wav");
    ASSERT_TRUE(m.Ready()) << m.game.Error();
    const Value ingame = m.Manager("ingameMusicManager");
    auto instance = [&] { return m.game.Member(ingame, "mMusicInstance").Real(); };
    auto mode = [&](double n) { return Params(m.game, "mode", Value(n)); };
    EXPECT_NEAR(m.game.Member(ingame, "mBeatInterval").Real(), 0.46153846153846156, 1e-15);

    m.Send(ingame, 4, mode(1));  // phantom: nothing yet
    m.Send(ingame, 29);          // nothing playing: nothing changes
    EXPECT_EQ(instance(), -4);
    m.Send(ingame, 4, mode(0));
    const double round = instance();
    std::vector<Voice> voices = Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].sound, 0);
    EXPECT_EQ(voices[0].gain, 1.0);
    EXPECT_TRUE(m.game.Call("audio_sound_get_loop", {Value(round)}));
    m.Send(ingame, 4, mode(2));  // already playing
    m.Send(ingame, 5);
    EXPECT_EQ(instance(), round);
    EXPECT_EQ(Voices().size(), 1u);

    // Positions stepped by hand: each Update, then a frame delivers the posts.
    Messages().clear();
    for (double p : {0.23, 1.0, 1.1, 1.2, 0.0}) {
        m.game.Call("audio_sound_set_track_position", {Value(round), Value(p)});
        Method(m.game, ingame, "Update");
        m.game.Frames(1);
    }
    EXPECT_EQ(Announced(m.game, 55, {"halfBeat", "beat"}), (std::vector<std::string>{"4,0", "5,2", "0,2"}));
    EXPECT_EQ(Announced(m.game, 54, {"beat"}), (std::vector<std::string>{"2", "0"}));
    // The half-beat goes first in a step that changes both.
    ASSERT_GE(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0].evt, 55);
    EXPECT_EQ(Messages()[1].evt, 54);

    m.Send(ingame, 29);
    EXPECT_EQ(instance(), -4);
    EXPECT_TRUE(Voices().empty());
    Messages().clear();
    Method(m.game, ingame, "Update");  // no music: no post
    m.game.Frames(1);
    EXPECT_TRUE(MessagesOf(54).empty() && MessagesOf(55).empty());
    m.Send(ingame, 5);  // the phantom music
    voices = Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].sound, 1);
}

}  // namespace
