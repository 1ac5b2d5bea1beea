// The engine's audio start-up, frame update, number of sources, soft stops,
// suspension and shutdown, rendered on the file device; the audio-off answers.
#include "runtime/qbal/QbalTestSupport.h"

#include "Base/Run_Async.h"
#include "Base/VM_ExecError.h"
#include "Run/Run_StartUp.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Sound/Audio_Interface.h"
#include "qbal/qbal_System.h"
#include "support/TempDir.h"

namespace qbaltest {
namespace {

// These tests work below the play functions: they put voices straight into the engine's table,
// move a clock by hand and call the frame update themselves, so each tick is under the test's
// control.
class AudioEngine : public ::testing::Test {
protected:
    testsupport::TempDir m_temp{"zentrik_audio_engine"};
    // Built from m_temp, so it must stay declared after it; members are initialised in declaration
    // order.
    std::string path = (m_temp / "out.wav").string();
    // One second of a constant level: 16384 of 32768 is 0.5 of full scale.
    std::vector<uint8_t> image = MakeWav(48000, 1, 16, Constant(16384, 48000));

    // Clock and device have to be set before Audio_InitInterface, which starts the engine on them.
    void SetUp() override {
        ClockMicros().store(1000000);
        Timing_SetClock(&TestClock);
        setenv("ZENTRIK_AUDIO_DEVICE", ("file:" + path).c_str(), 1);
        g_RunnerOptions.noAudio = false;
        Audio_Quit();  // a start-up an earlier test left running
        Audio_InitInterface();
    }
    // Audio is shut down first, while its clock and device setting are still in place.
    void TearDown() override {
        Audio_Quit();
        Async_FreeAll();
        DS_FreeAll();
        g_RunnerOptions.noAudio = false;
        unsetenv("ZENTRIK_AUDIO_DEVICE");
        Timing_SetClock(nullptr);
    }
    // A voice in slot `slot` playing a sound of the asset table, as a play leaves it.
    AudioVoice* PlayInSlot(int32_t slot) {
        AudioSystem& audio = Audio();
        // The sound is made once per engine run, and later calls share it.
        if (audio.sounds[0].empty()) {
            auto* sound = new SoundAsset();
            sound->mixerBuffer = static_cast<int32_t>(QBAL_CreateBufferFromWAV(image.data(), static_cast<int32_t>(image.size())));
            audio.sounds[0].push_back(sound);
        }
        // Fills the table up to the wanted slot, so each voice's sourceSlot equals its index. Slot
        // 1 on an empty table makes voices 0 and 1.
        while (static_cast<int32_t>(audio.voices.size()) <= slot) {
            AudioVoice* v = Hook_New<AudioVoice>();
            v->sourceSlot = static_cast<int32_t>(audio.voices.size());
            audio.voices.push_back(v);
        }
        AudioVoice* voice = audio.voices[slot];
        PlayRequest request;
        request.sound = audio.sounds[0][0];
        request.soundId = 0;
        voice->Start(request);
        qbalSourcePlay(voice->Source());
        voice->state.store(1);
        // Ties the slot to the voice id, which is the id the end records carry.
        audio.tracker->RegisterVoice(slot, static_cast<int32_t>(voice->voiceId), 0);
        return voice;
    }
    int32_t SourceState(AudioVoice* voice) {
        int32_t state = 0;
        // Asks the mixer, not the voice: during a soft stop the source still plays although the
        // voice is already stopping.
        qbalGetSourcei(voice->Source(), QBAL_SOURCE_STATE, &state);
        return state;
    }
};

TEST_F(AudioEngine, StartUpMakes128SourcesOnTheChosenDevice) {
    AudioSystem& audio = Audio();
    EXPECT_TRUE(audio.running);
    EXPECT_EQ(audio.sourceCount, 128);
    EXPECT_EQ(audio.voiceLimit, 128);
    EXPECT_EQ(audio.sourceNames.size(), 128u);
    EXPECT_NE(BusManager(), nullptr);
    EXPECT_EQ(Audio_GetDeviceFormat().sampleRate, 48000);
}

TEST_F(AudioEngine, TheChannelCountRoundsAsTheTableSays) {
    // Each row is a requested count and its result. All of them fit n + n % 4 with a floor of 4: 7
    // gives 7 + 3 = 10, 130 gives 132, and 1 gives 2, raised to 4.
    const int32_t cases[][2] = {{0, 4}, {1, 4}, {2, 4}, {3, 6}, {4, 4}, {5, 6}, {7, 10}, {8, 8}, {130, 132}};
    for (const auto& c : cases) {
        ::Audio_SetChannelCount(c[0]);
        EXPECT_EQ(Audio().sourceCount, c[1]) << c[0];
        EXPECT_EQ(Audio().sourceNames.size(), static_cast<size_t>(c[1]));
    }
    ::Audio_SetChannelCount(128);
    testing::internal::CaptureStdout();
    ::Audio_SetChannelCount(128);
    // Asking for the count already in use prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(AudioEngine, AChangeOfSourcesReportsEveryPlayingVoiceAsStopped) {
    AudioVoice* first = PlayInSlot(0);
    AudioVoice* second = PlayInSlot(1);
    // The ids are copied now because the change empties the voice table.
    const int32_t ids[] = {static_cast<int32_t>(first->voiceId), static_cast<int32_t>(second->voiceId)};
    ::Audio_SetChannelCount(16);
    EXPECT_TRUE(Audio().voices.empty());
    VoiceEndRecord record;
    for (int32_t id : ids) {
        // 0 means a record was taken and 1 that none is left. Records come out in slot order here.
        ASSERT_EQ(Audio_PopVoiceEnd(&record), 0);
        EXPECT_EQ(record.voiceId, id);
        EXPECT_EQ(record.stopped, 1);
    }
    EXPECT_EQ(Audio_PopVoiceEnd(&record), 1);
}

TEST_F(AudioEngine, ASoftStopHardStopsOnTheSecondTick) {
    AudioVoice* voice = PlayInSlot(0);
    Audio_StopVoice(voice, false);
    // The soft stop only mutes: the gain is 0 at once, while the source plays on until the second
    // update.
    EXPECT_EQ(SourceState(voice), QBAL_PLAYING);
    EXPECT_FLOAT_EQ(Audio_VoiceGain(voice), 0.0f);
    Audio_Update();
    EXPECT_EQ(SourceState(voice), QBAL_PLAYING);
    Audio_Update();
    EXPECT_EQ(SourceState(voice), QBAL_STOPPED);
    EXPECT_FALSE(voice->IsActive());
    Audio_Update();
    // A further update leaves the countdown at 0 and doesn't count below it.
    EXPECT_EQ(voice->stopCountdown, 0);
}

TEST_F(AudioEngine, WhileSuspendedTheTickLeavesFadesAlone) {
    AudioVoice* voice = PlayInSlot(0);
    // A fade from 1 to 0 over 1000 ms.
    voice->gain.Set(1000.0f, 0.0f);
    Audio_Suspend();
    AdvanceMs(500);
    Audio_Update();
    EXPECT_FLOAT_EQ(voice->gain.Get(), 1.0f);
    Audio_Resume();
    Audio_Update();
    // The suspended time still counts: the first update after the resume covers all 500 ms, so 1 -
    // 500/1000 = 0.5.
    EXPECT_FLOAT_EQ(voice->gain.Get(), 0.5f);
}

TEST_F(AudioEngine, TheFrameUpdateRendersUpToTheClockAndPostsEndedVoices) {
    PlayInSlot(0);
    // 70 frames of 1/60 s are about 1.17 s, enough for the one-second sound to end and leave
    // silence behind it.
    for (int frame = 0; frame < 70; ++frame) {
        AdvanceMs(1000.0 / 60.0);
        Audio_Update();
    }
    VoiceEndRecord record;
    EXPECT_EQ(Audio_PopVoiceEnd(&record), 1);  // the update posted it already
    // Shut down before reading, so that the output file is complete.
    Audio_Quit();
    Render r = ReadFloatWav(path);
    EXPECT_GE(r.Frames(), 48000);
    // The level 0.5 is shared by two channels at 1/√2 each, about 0.354.
    EXPECT_NEAR(r.At(100, 0), 0.5f / std::sqrt(2.0f), 1e-6f);
    EXPECT_FLOAT_EQ(r.At(r.Frames() - 1, 0), 0.0f);
}

TEST(AudioOff, EveryOperationAnswersItsNeutralValue) {
    // Stops a running engine before the option is set, so the start-up below really begins without
    // audio.
    Audio_Quit();
    g_RunnerOptions.noAudio = true;
    Audio_InitInterface();
    EXPECT_FALSE(Audio().running);
    EXPECT_EQ(Audio_GetSystem(), 1);
    EXPECT_FALSE(Audio_IsAvailable());
    // From here to the quit, the calls must simply return with no mixer behind them.
    Audio_Update();
    ::Audio_SetChannelCount(8);
    Audio_StopAll(true);
    Audio_Quit();
    EXPECT_FALSE(Audio().running);
    g_RunnerOptions.noAudio = false;
}

// A run that ends on an uncaught error exits with audio started first in the
// process: the exit hook stops the mixer while its state still exists.
TEST(AudioEngineDeathTest, AnExitAfterAnUncaughtErrorStopsTheMixerCleanly) {
    // This style runs the statement in a newly started process, where no earlier test has touched
    // audio.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ZENTRIK_AUDIO_DEVICE", "null", 1);
            g_RunnerOptions.noAudio = false;
            Audio_InitInterface();
            Runner_ExitAfterUnhandled(3);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace qbaltest
