// Compressed and streamed sounds rendered through the real mixer on the file
// device, with clips the encoder tool writes: the three Ogg kinds play their
// tone, loop points clip at the loop end with the track position following
// the jumps, a seek while paused stays paused (and a pause right after a seek
// reports paused at once, a pause, seek and resume in one step plays on), the
// listener mask a resume on the stream thread gives, an interruption across a
// change of sources, a missing or damaged Ogg reports its thread error and its
// voice ends; sync groups through the built-ins (sample-aligned sum, pause,
// resume, play-out and restart, the refusals, a failing group), their debug
// view's track lines and a track's gain ramp; streams; and streamed voices
// pushed around every frame while suspend and resume come and go.
#include "runtime/Files/Sound/AudioTestSupport.h"

#include "BuildPaths.h"
#include "Code/Code_Function.h"
#include "Code/VM_ExecException.h"
#include "Run/Run_Registrars.h"
#include "qbal/qbal_Ogg.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <unistd.h>

using namespace audiotest;

namespace {

constexpr double kCentre = 0.70710678;
constexpr int64_t kFramesPerTick = 800;

// Runs the encoder tool and returns the clip it wrote (once per set of arguments).
std::vector<uint8_t> Encode(const std::string& arguments) {
    static std::map<std::string, std::vector<uint8_t>> made;
    if (made.count(arguments)) return made[arguments];
    // A folder of the process's own: the suite's shards run side by side.
    static const testsupport::TempDir dir{"zentrik_oggenc"};
    const std::string out = (dir / "clip.ogg").string();
    std::remove(out.c_str());
    const std::string command = std::string("\"") + ZENTRIK_OGGENC_TOOL + "\" --out \"" + out + "\" " + arguments;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out, std::ios::binary);
    return made[arguments] = std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Pack::Sound OggSound(const std::string& name, uint32_t kind, std::vector<uint8_t> data, const std::string& file = "") {
    Pack::Sound sound;
    sound.name = name;
    sound.kind = kind;
    sound.fileName = file;
    sound.data = std::move(data);
    return sound;
}

enum : int32_t {
    kStreamTone,    // kind 100, stereo 440 Hz
    kMemoryTone,    // kind 102, mono 660 Hz
    kLoadedTone,    // kind 103, mono 880 Hz
    kSegments,      // kind 102: 400 Hz for 0.5 s, then 800 Hz for 0.5 s
    kDamaged,       // kind 102, not Ogg data
    kGone,          // kind 100 whose file the test removes
    kSyncLong,      // kind 102, 300 Hz for 1 s
    kSyncShort,     // kind 102, 300 Hz for 0.5 s (same phase)
    kSyncRate,      // kind 102 at 22050 Hz
    kSyncStereo,    // kind 102, stereo
    kWav,           // an uncompressed sound
};

class AudioOgg : public AudioGame {
protected:
    std::deque<RValue> results;

    void SetUp() override {
        AudioGame::SetUp();
        Audio_InitFunctions();
        Pack::Game game;
        const std::string tone = "--rate 44100 --amplitude 0.5 --seconds 1 ";
        game.sounds.push_back(OggSound("snd_stream", 100, Encode(tone + "--channels 2 --tone 440"), "music/stream.ogg"));
        game.sounds.push_back(OggSound("snd_memory", 102, Encode(tone + "--tone 660")));
        game.sounds.push_back(OggSound("snd_loaded", 103, Encode(tone + "--tone 880")));
        game.sounds.push_back(OggSound("snd_segments", 102, Encode("--amplitude 0.5 --segments 400:0.5,800:0.5")));
        game.sounds.push_back(OggSound("snd_damaged", 102, std::vector<uint8_t>(4000, 0x5A)));
        game.sounds.push_back(OggSound("snd_gone", 100, Encode(tone + "--tone 500"), "music/gone.ogg"));
        game.sounds.push_back(OggSound("snd_long", 102, Encode("--amplitude 0.25 --tone 300 --seconds 1")));
        game.sounds.push_back(OggSound("snd_short", 102, Encode("--amplitude 0.25 --tone 300 --seconds 0.5")));
        game.sounds.push_back(OggSound("snd_22k", 102, Encode("--rate 22050 --tone 300 --seconds 0.5")));
        game.sounds.push_back(OggSound("snd_stereo", 102, Encode("--channels 2 --tone 300 --seconds 0.5")));
        game.sounds.push_back(WavSound("snd_wav", 0, Tone(480, 0.5, 0.5)));
        game.audioGroups = {{"audiogroup_default"}};
        for (const Pack::StreamFile& file : Pack::StreamFiles(game)) {
            std::filesystem::create_directories((games / file.name).parent_path());
            Put(games / file.name, std::string(file.bytes.begin(), file.bytes.end()));
        }
        ASSERT_TRUE(Start(game)) << Error();
    }
    void TearDown() override {
        for (RValue& r : results) RValue_Free(&r);
        Audio_Quit();
        AudioGame::TearDown();
    }

    int32_t Play(int32_t sound, bool loop = false, double offset = -1.0) {
        SoundPlayParams params;
        params.sound = sound;
        params.loop = loop;
        params.offset = offset;
        return Audio_PlaySound(params);
    }
    // A built-in called with numbers, as a script calls it; its result as a number.
    double Call(const char* name, const std::vector<double>& args) {
        int row = -1;
        for (int i = 0; i < g_BuiltinFunctionCount; ++i)
            if (std::strcmp(g_BuiltinFunctions[i].m_name, name) == 0) row = i;
        EXPECT_GE(row, 0) << name;
        std::vector<RValue> cells(args.size());
        for (size_t i = 0; i < args.size(); ++i) cells[i].val = args[i], cells[i].flags = 0, cells[i].kind = KIND_NUMBER;
        results.emplace_back();
        RValue& result = results.back();
        RValue_SetUndefined(&result);
        if (row >= 0) CallBuiltinRow(row, result, nullptr, nullptr, static_cast<int>(cells.size()), cells.data());
        if (KindOf(result) == KIND_REF) return static_cast<int32_t>(result.v64 & 0xFFFFFFFF);
        if (KindOf(result) == KIND_INT32) return result.v32;
        if (KindOf(result) == KIND_BOOL) return result.val;
        return KindOf(result) == KIND_NUMBER ? result.val : -999.0;
    }
    // Frames whose printed output is returned.
    std::string FramesPrinting(int n) {
        testing::internal::CaptureStdout();
        Frames(n);
        return testing::internal::GetCapturedStdout();
    }
    static std::vector<float> Ticks(const Render& r, int64_t from, int64_t to, int32_t channel = 0) {
        return r.Channel(channel, from * kFramesPerTick, std::min(to * kFramesPerTick, r.Frames()));
    }
};

TEST_F(AudioOgg, EachKindPlaysItsToneAtItsLevel) {
    struct Case {
        int32_t sound;
        double hz;
        double rms;  // per output channel
    } cases[] = {
        {kStreamTone, 440, 0.5 / std::sqrt(2.0) * kCentre},  // stereo: both sides alike here
        {kMemoryTone, 660, 0.5 / std::sqrt(2.0) * kCentre},
        {kLoadedTone, 880, 0.5 / std::sqrt(2.0) * kCentre},
    };
    std::vector<int64_t> starts;
    for (const Case& c : cases) {
        starts.push_back(0);
        ASSERT_GE(Play(c.sound), 400001) << c.sound;
        Frames(70);  // one second and a little: the clip plays out
    }
    // Kind 103 was decoded into a buffer when it loaded; 100 and 102 stream through channels.
    EXPECT_GT(qbal::Audio().sounds[0][kLoadedTone]->mixerBuffer, 0);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(kMemoryTone), 1.0f);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(kStreamTone), 1.0f);
    Render r = Finish();
    for (size_t i = 0; i < 3; ++i) {
        const int64_t base = static_cast<int64_t>(i) * 70;
        const std::vector<float> steady = Ticks(r, base + 10, base + 50);
        EXPECT_NEAR(Frequency(steady, 48000), cases[i].hz, 1.0) << i;
        EXPECT_NEAR(Rms(steady), cases[i].rms, 0.02) << i;
        EXPECT_LT(Rms(Ticks(r, base + 63, base + 67)), 1e-4) << i;  // played out
    }
}

TEST_F(AudioOgg, PlayOutPostsTheEndAndReleasesTheVoice) {
    const int32_t voice = Play(kMemoryTone);
    ASSERT_GE(voice, 400001);
    Frames(30);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    Frames(40);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_FALSE(qbal::Audio().voices[0]->IsActive());
    std::vector<PostedEvent> ended = PendingEvents(80);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(MapNumber(ended[0].map, "sound_id"), voice);
    EXPECT_EQ(MapNumber(ended[0].map, "was_stopped"), 0.0);
}

TEST_F(AudioOgg, LoopPointsClipAtTheLoopEndAndThePositionFollowsTheJumps) {
    Audio_SetLoopEnd(kSegments, 0.5);
    const int32_t voice = Play(kSegments, true);
    ASSERT_GE(voice, 400001);
    std::vector<float> positions;
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        positions.push_back(Audio_GetTrackPosition(voice));
    }
    int wraps = 0;
    for (size_t i = 1; i < positions.size(); ++i) {
        EXPECT_GE(positions[i], 0.0f) << i;
        EXPECT_LE(positions[i], 0.5f) << i;
        if (positions[i] < positions[i - 1]) ++wraps;
    }
    EXPECT_GE(wraps, 3);  // about two seconds of a half-second loop
    Render r = Finish();
    // Only the first segment is ever heard: the read stops at the loop end.
    for (int64_t at = 5; at + 6 < 150; at += 6) EXPECT_NEAR(Frequency(Ticks(r, at, at + 6), 48000), 400.0, 12.0) << at;
    // The loop start moved on a playing voice takes effect at the next jump.
}

// A loop of one period of the tone, far shorter than a decoded block: the
// block repeats its first pass round the loop, so the tone goes on and the
// position stays in the loop.
TEST_F(AudioOgg, ALoopShorterThanABlockKeepsItsToneAndItsPosition) {
    Audio_SetLoopStart(kSegments, 0.1);
    Audio_SetLoopEnd(kSegments, 0.1025);
    const int32_t voice = Play(kSegments, true);
    ASSERT_GE(voice, 400001);
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        if (i < 12) continue;  // the first tenth of a second plays up to the loop
        const float at = Audio_GetTrackPosition(voice);
        EXPECT_GE(at, 0.0999f) << i;
        EXPECT_LE(at, 0.1026f) << i;
    }
    Render r = Finish();
    EXPECT_NEAR(Frequency(Ticks(r, 20, 55), 48000), 400.0, 12.0);
    EXPECT_GT(Rms(Ticks(r, 20, 55)), 0.1);
}

TEST_F(AudioOgg, ASeekWhilePausedStaysPausedAndMovesThePosition) {
    const int32_t voice = Play(kSegments);
    Frames(6);
    Audio_PauseSound(voice);
    Frames(2);
    EXPECT_TRUE(Audio_IsPaused(voice));
    Audio_SetTrackPosition(voice, 0.75f);
    Frames(10);
    EXPECT_TRUE(Audio_IsPaused(voice));
    EXPECT_NEAR(Audio_GetTrackPosition(voice), 0.75, 0.01);
    Audio_ResumeSound(voice);
    Frames(6);
    EXPECT_FALSE(Audio_IsPaused(voice));
    EXPECT_GT(Audio_GetTrackPosition(voice), 0.8f);
    Frames(20);
    Render r = Finish();
    // The render runs two ticks behind the frames.
    EXPECT_LT(Rms(Ticks(r, 6, 15)), 1e-6);  // silent while paused, the seek included
    EXPECT_NEAR(Frequency(Ticks(r, 19, 29), 48000), 800.0, 12.0);  // resumed in the second segment
    EXPECT_LT(Rms(Ticks(r, 34, 40)), 1e-6);  // the last quarter second played out
}

// A pause given right after a seek, before the stream thread has taken the
// seek, pauses the source at once; the voice reports paused from then on.
TEST_F(AudioOgg, APauseRightAfterASeekReportsPaused) {
    const int32_t voice = Play(kSegments);
    Frames(6);
    Audio_SetTrackPosition(voice, 0.75f);
    Audio_PauseSound(voice);
    EXPECT_TRUE(Audio_IsPaused(voice));
    Frames(10);
    EXPECT_TRUE(Audio_IsPaused(voice));
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_NEAR(Audio_GetTrackPosition(voice), 0.75, 0.01);
    Audio_ResumeSound(voice);
    Frames(6);
    EXPECT_FALSE(Audio_IsPaused(voice));
}

// A pause, a seek and a resume in one step: the pause and resume go straight to
// the source, the channel keeps playing, and the voice plays on after the seek.
TEST_F(AudioOgg, APauseASeekAndAResumeInOneStepLeaveTheVoicePlaying) {
    const int32_t voice = Play(kSegments);
    Frames(6);
    ASSERT_GT(Audio_GetTrackPosition(voice), 0.0f);
    Audio_PauseSound(voice);
    Audio_SetTrackPosition(voice, 0.1f);
    Audio_ResumeSound(voice);
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        EXPECT_FALSE(Audio_IsPaused(voice)) << i;
        EXPECT_TRUE(Audio_IsPlaying(voice)) << i;
    }
}

// A resume carried out by the stream thread gives the source the listener mask
// its voice holds then: mask 2 reaches no listener of the device, so the voice is silent.
TEST_F(AudioOgg, AResumeOnTheStreamThreadGivesTheVoicesCurrentListenerMask) {
    const int32_t voice = Play(kMemoryTone, true);
    ASSERT_GE(voice, 400001);
    Audio_PauseSound(voice);
    Audio_ResumeSound(voice);
    Audio_SetSoundListenerMask(voice, 2);
    Frames(20);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    Audio_SetSoundListenerMask(voice, 1);
    Frames(20);
    Render r = Finish();
    EXPECT_LT(Rms(Ticks(r, 4, 18)), 1e-6);
    EXPECT_NEAR(Frequency(Ticks(r, 26, 38), 48000), 660.0, 2.0);
}

// An interruption outlives a change of the number of sources (the new stream
// threads stay suspended until the resume) but not a quit.
TEST_F(AudioOgg, AnInterruptionOutlivesAChannelCountChangeButNotAQuit) {
    Audio_Suspend();
    Audio_SetChannelCount(16);
    EXPECT_EQ(qbal::OggStreamsSuspended.load(), 1);
    Audio_Resume();
    EXPECT_EQ(qbal::OggStreamsSuspended.load(), 0);
    Audio_Suspend();
    EXPECT_EQ(qbal::OggStreamsSuspended.load(), 1);
    Audio_Quit();
    EXPECT_EQ(qbal::OggStreamsSuspended.load(), 0);
}

TEST_F(AudioOgg, AMissingOrDamagedOggPrintsItsThreadErrorAndItsVoiceEnds) {
    const int32_t damaged = Play(kDamaged);
    ASSERT_GE(damaged, 400001);
    std::string printed = FramesPrinting(5);
    EXPECT_NE(printed.find("Error (thread index 0): ov_open_callbacks returned -132 -> Bitstream/page/packet is not "
                           "Vorbis data."),
              std::string::npos)
        << printed;
    EXPECT_FALSE(Audio_IsPlaying(damaged));
    EXPECT_FALSE(qbal::Audio().voices[0]->IsActive());
    ASSERT_EQ(PendingEvents(80).size(), 1u);
    // The file was there when the sound was first played, then went away.
    const int32_t first = Play(kGone);
    Frames(2);
    Audio_StopSound(first);
    Frames(4);
    std::filesystem::remove(games / "music/gone.ogg");
    const int32_t gone = Play(kGone);
    ASSERT_GE(gone, 400001);
    printed = FramesPrinting(5);
    EXPECT_NE(printed.find("Failed to open "), std::string::npos) << printed;
    EXPECT_NE(printed.find("music/gone.ogg"), std::string::npos) << printed;
    EXPECT_FALSE(Audio_IsPlaying(gone));
    // Nothing waits on either: both slots are free for the next play.
    EXPECT_GE(Play(kMemoryTone), 400001);
}

TEST_F(AudioOgg, ASyncGroupPlaysAlignedPausesResumesPlaysOutAndRestarts) {
    const double group = Call("audio_create_sync_group", {0});
    ASSERT_EQ(group, 0);
    EXPECT_EQ(Call("audio_play_in_sync_group", {group, kSyncLong, 0, 0}), 0);
    EXPECT_EQ(Call("audio_play_in_sync_group", {group, kSyncShort, 0, 0}), 1);
    Call("audio_start_sync_group", {group});
    EXPECT_EQ(Call("audio_sync_group_is_playing", {group}), 1.0);
    Frames(20);
    Call("audio_pause_sync_group", {group});
    Frames(1);
    EXPECT_EQ(Call("audio_sync_group_is_paused", {group}), 1.0);
    EXPECT_EQ(Call("audio_sync_group_is_playing", {group}), 1.0);  // a paused group counts as playing
    const double pausedAt = Call("audio_sync_group_get_track_pos", {group});
    Frames(12);
    EXPECT_DOUBLE_EQ(Call("audio_sync_group_get_track_pos", {group}), pausedAt);
    Call("audio_resume_sync_group", {group});
    Frames(80);  // both tracks play out
    EXPECT_EQ(Call("audio_sync_group_is_playing", {group}), 0.0);
    Call("audio_start_sync_group", {group});  // from the beginning again
    Frames(10);
    EXPECT_EQ(Call("audio_sync_group_is_playing", {group}), 1.0);
    EXPECT_LT(Call("audio_sync_group_get_track_pos", {group}), 0.2);
    Frames(80);
    Render r = Finish();
    // Two in-phase 300 Hz tracks: while both play the level doubles, so they are
    // sample-aligned. The render runs two ticks behind the frames.
    const double both = Rms(Ticks(r, 6, 18));
    const double longer = Rms(Ticks(r, 45, 60));
    EXPECT_NEAR(Frequency(Ticks(r, 6, 18), 48000), 300.0, 2.0);
    EXPECT_NEAR(both, 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(both / longer, 2.0, 0.1);
    EXPECT_LT(Rms(Ticks(r, 21, 29)), 1e-6);  // paused
    EXPECT_NEAR(Rms(Ticks(r, 116, 126)), both, 0.02);  // the restart plays both again
    EXPECT_LT(Rms(Ticks(r, 188, 196)), 1e-4);  // and plays out
}

TEST_F(AudioOgg, SyncGroupRefusalsAndAFailingGroup) {
    const double group = Call("audio_create_sync_group", {1});
    ASSERT_GE(Call("audio_play_in_sync_group", {group, kSyncLong, 0, 0}), 0);
    struct Case {
        double group;
        int32_t sound;
        const char* text;
    } cases[] = {
        {group, kSyncRate,
         "Error: Cannot mix assets of differing sample rates in a sync group.\nNote: Sync group 0 uses assets with a "
         "sample rate of 44100Hz, but asset snd_22k has a sample rate of 22050Hz\n"},
        {group, kSyncStereo,
         "Error: Cannot mix assets of differing channel formats in a sync group.\nNote: Sync group 0 uses assets "
         "with 1 channel(s), but asset snd_stereo has 2 channel(s)\n"},
        {group, kWav, "Error: cannot play uncompressed sounds in a sync group\n"},
        // No group: the sound's checks still print their messages.
        {-1, kWav, "Error: cannot play uncompressed sounds in a sync group\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Call("audio_play_in_sync_group", {c.group, static_cast<double>(c.sound), 0, 0}), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
    }
    for (const int32_t id : {static_cast<int32_t>(group), -1}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(qbal::QBAL_SyncGroupPlay(id, 77), -1);  // the built-in refuses it sooner
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: no sound exists for soundid 77\n") << id;
    }
    EXPECT_EQ(Call("audio_play_in_sync_group", {-1, kSyncLong, 0, 0}), -1);  // no group: nothing plays
    EXPECT_EQ(Call("audio_play_in_sync_group", {5, kSyncLong, 0, 0}), 0);    // names no group
    // A group whose streamed track is missing fails at its start and is gone after the next update.
    const double failing = Call("audio_create_sync_group", {0});
    ASSERT_EQ(failing, 1);
    std::filesystem::remove(games / "music/gone.ogg");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Call("audio_play_in_sync_group", {failing, kGone, 0, 0}), 0);
    testing::internal::GetCapturedStdout();
    Call("audio_start_sync_group", {failing});
    const std::string printed = FramesPrinting(3);
    EXPECT_NE(printed.find("Error (thread index 1): failed to open stream file!"), std::string::npos) << printed;
    EXPECT_EQ(Call("audio_sync_group_is_playing", {failing}), 0.0);
    EXPECT_EQ(Call("audio_sync_group_get_track_pos", {failing}), -1.0);
    // The freed slot goes to the next group; group 0 is untouched.
    EXPECT_EQ(Call("audio_create_sync_group", {0}), 1);
    Call("audio_start_sync_group", {group});
    Frames(80);  // a looping group plays on past its length
    EXPECT_EQ(Call("audio_sync_group_is_playing", {group}), 1.0);
    Call("audio_destroy_sync_group", {group});
    EXPECT_EQ(Call("audio_sync_group_is_playing", {group}), 0.0);
    Render r = Finish();
    EXPECT_NEAR(Rms(Ticks(r, 70, 80)), 0.25 / std::sqrt(2.0), 0.02);
}

// The debug view's track lines show the sound a track plays since the group's
// last start: before the first start, none.
TEST_F(AudioOgg, TheSyncDebugViewShowsATracksSoundOnceTheGroupHasStarted) {
    const double group = Call("audio_create_sync_group", {0});
    ASSERT_EQ(Call("audio_play_in_sync_group", {group, kSyncRate, 0, 0}), 0);
    qbal::QBAL_SyncGroupSetDebug(static_cast<int32_t>(group));
    const auto track = [] {
        qbal::SyncGroupTrackInfo t;
        qbal::SyncGroupDebugInfo info;
        info.tracks = &t;
        info.trackCount = 1;
        EXPECT_EQ(qbal::QBAL_SyncGroupGetDebugInfo(&info), 0);
        return std::to_string(info.trackCount) + " " + t.soundName + " " + std::to_string(t.channels) + " " +
               std::to_string(t.sampleRate);
    };
    EXPECT_EQ(track(), "1 NULL 1 44100");
    Call("audio_start_sync_group", {group});
    Frames(10);
    EXPECT_EQ(track(), "1 snd_22k 1 22050");
    qbal::QBAL_SyncGroupSetDebug(-1);
}

// A track's block is added with its gain ramped from the last block's gain to
// the sound's, each sample's gain g0 + (g1 - g0) x i / N in single precision.
// A whole block has N a power of two; a track's last, shorter block does not.
TEST_F(AudioOgg, ASyncTracksGainRampsSampleBySampleAsItsFormulaRounds) {
    const struct {
        float g0, g1;
        int32_t frames;  // read from this many frames before the end
    } ramps[] = {{0.1f, 0.9f, 5000}, {0.9f, 0.1f, 5000}, {0.3f, 0.7f, 3000}, {0.05f, 0.95f, 5666}, {0.2f, 1.0f, 4321}};
    qbal::SyncGroup group;
    qbal::SOggChannel track;
    ASSERT_TRUE(track.Bind(0xFFFFFFFFu));
    track.sound = qbal::Audio().sounds[0][kMemoryTone];
    ASSERT_EQ(qbal::Ogg_OpenMemoryDecoder(&track), 0);
    track.info = ov_info(&track.decoder, -1);
    const ogg_int64_t total = ov_pcm_total(&track.decoder, -1);
    for (const auto& ramp : ramps) {
        SCOPED_TRACE(ramp.frames);
        Audio_SetSoundGain(kMemoryTone, ramp.g1, 0);
        track.trackGain = ramp.g0;
        ASSERT_EQ(ov_pcm_seek(&track.decoder, total - ramp.frames), 0);
        const auto* in = reinterpret_cast<const int16_t*>(track.half[track.currentHalf]);
        std::vector<int16_t> out(qbal::kOggBlockBytes / 2, 0);
        ASSERT_EQ(group.MixTrack(track, reinterpret_cast<uint8_t*>(out.data())), ramp.frames * 2);
        int32_t differing = 0;
        for (int32_t i = 0; i < ramp.frames; ++i) {
            const float gain = ramp.g0 + (ramp.g1 - ramp.g0) * static_cast<float>(i) / static_cast<float>(ramp.frames);
            if (out[static_cast<size_t>(i)] != static_cast<int16_t>(static_cast<float>(in[i]) * gain)) ++differing;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_FLOAT_EQ(track.trackGain, ramp.g1);
    }
}

TEST_F(AudioOgg, StreamsPlayAndAreFreedAfterTheUpdate) {
    Put(games / "music/extra.ogg", [] {
        const std::vector<uint8_t> clip = Encode("--tone 550 --seconds 1");
        return std::string(clip.begin(), clip.end());
    }());
    const int32_t stream = Audio_CreateStream("music/extra.ogg");
    ASSERT_EQ(stream, 300000);
    const int32_t voice = Play(stream);
    ASSERT_GE(voice, 400001);
    Frames(20);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    testing::internal::CaptureStdout();
    EXPECT_EQ(Audio_DestroyStream(299999), -1);
    EXPECT_EQ(Audio_DestroyStream(400000), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "audio_destroy_stream : Invalid stream id: 299999\naudio_destroy_stream : Invalid stream id: 400000\n");
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_EQ(Audio_DestroyStream(stream), -1);  // closing: no message
    EXPECT_EQ(Audio_CreateStream("music/extra.ogg"), 300001);  // the old record is not freed yet
    Frames(2);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_EQ(qbal::Audio().sounds[3][0], nullptr);
    EXPECT_EQ(Audio_CreateStream("music/extra.ogg"), 300000);
    Render r = Finish();
    EXPECT_NEAR(Frequency(Ticks(r, 5, 15), 48000), 550.0, 2.0);
}

TEST_F(AudioOgg, StreamedVoicesPushedAroundEveryFrameWhileSuspendsComeAndGo) {
    std::vector<int32_t> voices;
    for (int frame = 0; frame < 120; ++frame) {
        const int32_t sound = frame % 3 == 0 ? kStreamTone : (frame % 3 == 1 ? kMemoryTone : kSegments);
        voices.push_back(Play(sound, frame % 2 == 0, frame % 5 == 0 ? 0.3 : -1.0));
        for (size_t i = 0; i < voices.size(); ++i) {
            const int32_t v = voices[i];
            switch ((frame + i) % 5) {
            case 0: Audio_SetTrackPosition(v, 0.1f * static_cast<float>(i % 7)); break;
            case 1: Audio_PauseSound(v); break;
            case 2: Audio_ResumeSound(v); break;
            case 3: Audio_GetTrackPosition(v); break;
            default: if (i % 3 == 0) Audio_StopSound(v); break;
            }
        }
        if (voices.size() > 40) voices.erase(voices.begin(), voices.begin() + 10);
        if (frame % 17 == 5) Audio_Suspend();
        if (frame % 17 == 9) Audio_Resume();
        Frames(1);
    }
    // Shutdown while suspended returns: the threads honour their quit request.
    Audio_Suspend();
    Audio_Quit();
    SUCCEED();
}

}  // namespace
