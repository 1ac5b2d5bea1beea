// A compiled script drives an audio scene frame by frame over a writer-made
// data file with sounds in groups 0 and 1: play, gain, pitch, pause, a fade,
// emitters under a falloff model and panned, a group loaded and unloaded.
// The render shows each step; the events carry their keys; two runs of the
// scene give identical bytes.
#include "runtime/Files/Sound/AudioScriptFixture.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

using namespace audiotest;

namespace {

constexpr double kCentre = 0.70710678;
constexpr int64_t kFramesPerTick = 800;

// The frames at which the scene takes each step.
constexpr int kStepFrames[] = {0, 12, 24, 36, 48, 120, 144, 168, 192, 240, 270};
constexpr int kLastFrame = 300;

class AudioScript : public ScriptSceneFixture {
protected:
    void SetUp() override {
        StartScene("scene.wav");
        game.sounds.push_back(WavSound("snd_level", 0, Tone(0, 0.5, 1.0)));
        game.sounds.push_back(WavSound("snd_chime", 1, Tone(660, 0.5, 0.2)));
        game.audioGroups.push_back({"chimes"});
        std::vector<uint8_t> file;
        Pack::WriteAudioGroupFile(game, 1, &file);
        Put(games / "audiogroup1.dat", std::string(file.begin(), file.end()));
    }
    void StartAudio() {
        ScriptSceneFixture::StartAudio();
        Audio_PostSystemStatus();
    }

    // Runs the scene; the step results in order.
    std::vector<double> RunScene() {
        ClockMicros().store(1000000);
        StartAudio();
        std::vector<double> results;
        zk::Value voice = -1.0;
        size_t next = 0;
        for (int frame = 0; frame <= kLastFrame; ++frame) {
            if (next < std::size(kStepFrames) && frame == kStepFrames[next]) {
                if (next == 9) {
                    // The group loads on its own thread: wait for it without moving the clock.
                    for (int i = 0; i < 5000 && !Audio_IsGroupLoaded(1); ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        Audio_Update();
                    }
                    EXPECT_TRUE(Audio_IsGroupLoaded(1));
                }
                zk::Value result = Run(zkc_Script_audio_demo, nullptr, {static_cast<double>(next), voice});
                results.push_back(RValue_ToReal(&result));
                if (next == 0 || next == 5 || next == 7) voice = result;
                ++next;
            }
            AdvanceMs(1000.0 / 60.0);
            Audio_Update();
        }
        return results;
    }
    std::vector<uint8_t> FileBytes() const {
        std::ifstream in(wavPath, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static std::vector<float> Ticks(const Render& r, int32_t channel, int64_t from, int64_t to) {
        return r.Channel(channel, from * kFramesPerTick, std::min(to * kFramesPerTick, r.Frames()));
    }
};

TEST_F(AudioScript, TheSceneSoundsAsScriptedAndPostsItsEvents) {
    testing::internal::CaptureStdout();
    const std::vector<double> results = RunScene();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(results.size(), std::size(kStepFrames));
    EXPECT_GE(results[0], 400001.0);
    EXPECT_GT(results[5], results[0]);
    EXPECT_EQ(results[8], 1.0);  // the group load started
    EXPECT_GT(results[9], results[7]);
    EXPECT_EQ(results[10], 1.0);  // and the unload
    EXPECT_NE(out.find("Audio group 1 -> Loaded\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Audio group 1 -> Unloaded\n"), std::string::npos) << out;

    // Events: the system's status, the group's load, and each voice's end.
    const std::vector<PostedEvent> status = PendingEvents(75);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(MapText(status[0].map, "event_type"), "audio_system_status");
    EXPECT_EQ(MapText(status[0].map, "status"), "available");
    const std::vector<PostedEvent> loads = PendingEvents(72);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(MapText(loads[0].map, "type"), "audiogroup_load");
    EXPECT_EQ(MapNumber(loads[0].map, "group_id"), 1.0);
    const std::vector<PostedEvent> ended = PendingEvents(80);
    ASSERT_EQ(ended.size(), 4u);
    const struct {
        double voice, sound, stopped;
    } expected[] = {{results[0], 0, 1}, {results[5], 1, 1}, {results[7], 1, 1}, {results[9], 2, 0}};
    for (size_t i = 0; i < ended.size(); ++i) {
        EXPECT_EQ(MapNumber(ended[i].map, "sound_id"), expected[i].voice) << i;
        EXPECT_EQ(MapNumber(ended[i].map, "asset_id"), expected[i].sound) << i;
        EXPECT_EQ(MapNumber(ended[i].map, "was_stopped"), expected[i].stopped) << i;
    }

    Audio_Quit();
    const Render r = ReadFloatWav(wavPath);
    ASSERT_EQ(r.rate, 48000);
    ASSERT_EQ(r.channels, 2);
    // Rendering runs up to two ticks behind the clock: each stretch keeps clear of the steps.
    const double tone = 0.5 / std::sqrt(2.0) * kCentre;
    EXPECT_NEAR(Rms(Ticks(r, 0, 2, 9)), tone, 2e-3);
    EXPECT_NEAR(Frequency(Ticks(r, 0, 2, 9), 48000), 440.0, 1.0);
    EXPECT_NEAR(Rms(Ticks(r, 0, 14, 21)), tone / 2, 2e-3);
    EXPECT_NEAR(Frequency(Ticks(r, 0, 26, 33), 48000), 880.0, 2.0);
    EXPECT_LT(Rms(Ticks(r, 0, 38, 45)), 1e-6);                       // paused
    EXPECT_NEAR(Rms(Ticks(r, 0, 77, 80)) / (tone / 2), 0.5, 0.06);  // half way through the fade
    EXPECT_LT(Rms(Ticks(r, 0, 110, 117)), 1e-6);                     // faded out
    EXPECT_NEAR(Rms(Ticks(r, 0, 122, 141)), 0.5 * kCentre * 0.5, 1e-3);  // at 200: half
    EXPECT_NEAR(Rms(Ticks(r, 0, 146, 165)), 0.5 * kCentre, 1e-3);        // at 50: whole
    const double left = Rms(Ticks(r, 0, 170, 189)), right = Rms(Ticks(r, 1, 170, 189));
    EXPECT_NEAR(std::max(left, right), 0.5 / 3, 1e-3);  // at 300, panned to one side
    EXPECT_LT(std::min(left, right), 1e-3);
    EXPECT_LT(Rms(Ticks(r, 0, 196, 236)), 1e-6);  // everything stopped
    EXPECT_NEAR(Frequency(Ticks(r, 0, 241, 249), 48000), 660.0, 1.0);  // the group's chime
}

TEST_F(AudioScript, TwoRunsOfTheSceneGiveIdenticalBytes) {
    testing::internal::CaptureStdout();
    RunScene();
    Audio_Quit();
    const std::vector<uint8_t> first = FileBytes();
    ForgetGameFile();
    RunScene();
    Audio_Quit();
    testing::internal::GetCapturedStdout();
    const std::vector<uint8_t> second = FileBytes();
    ASSERT_GT(first.size(), 44u + 48000u * 8u);
    EXPECT_TRUE(first == second);
}

}  // namespace
