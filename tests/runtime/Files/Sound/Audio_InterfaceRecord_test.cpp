// Recording from the file-fed capture device: start, stop and handle reuse,
// a start whose device does not come up, the info map, and each frame's audio
// delivered in a buffer with event 73 as 16000 Hz data matching the 48000 Hz
// input.
#include "runtime/Files/Sound/AudioTestSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "qbal/qbal_Record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace audiotest;

namespace {

class AudioRecord : public AudioGame {
protected:
    void SetUp() override {
        AudioGame::SetUp();
        const std::string input = (root / "voice.wav").string();
        const std::vector<uint8_t> wav = MakeWav(48000, 1, 16, Sine(48000, 400, 0.5, 48000 * 2, 1));
        std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
        setenv("ZENTRIK_AUDIO_CAPTURE", ("file:" + input).c_str(), 1);
        Pack::Game game;
        game.audioGroups = {{"audiogroup_default"}};
        ASSERT_TRUE(Start(game)) << Error();
    }
    void TearDown() override {
        Audio_Quit();
        Buffer_FreeAll();
        unsetenv("ZENTRIK_AUDIO_CAPTURE");
        AudioGame::TearDown();
    }
};

TEST_F(AudioRecord, StartStopAndHandleReuse) {
    EXPECT_EQ(Audio_GetRecorderCount(), 1);
    const int32_t info = Audio_GetRecorderInfo(0);
    ASSERT_GE(info, 0);
    EXPECT_EQ(MapText(info, "name"), "default");
    EXPECT_EQ(MapNumber(info, "sample_rate"), 16000);
    EXPECT_EQ(MapNumber(info, "data_format"), 4);
    EXPECT_EQ(MapNumber(info, "channels"), 0);
    EXPECT_EQ(Audio_GetRecorderInfo(1), -1);
    EXPECT_EQ(Audio_StartRecording(1), -1);
    const int32_t handle = Audio_StartRecording(0);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(Audio_StartRecording(0), handle);  // already capturing: started again, same handle
    EXPECT_EQ(Audio_StopRecording(handle), 0);
    EXPECT_EQ(Audio_StopRecording(handle), -1);
    EXPECT_EQ(Audio_StopRecording(7), -1);
    EXPECT_EQ(Audio_StartRecording(0), handle);  // the freed handle comes back
    EXPECT_EQ(qbal::QBAL_InputHandleCount(), 1);
    int16_t sample = 0;
    EXPECT_EQ(qbal::QBAL_InputGetData(handle, &sample, 3), 1);  // odd byte count
    EXPECT_EQ(qbal::QBAL_InputGetData(5, &sample, 2), 1);     // not live
}

// The exit hook shuts the mixer down while the statics go; the recorders'
// state, first used after the hook was set, must still be there for it.
TEST_F(AudioRecord, AProcessEndingWhileRecordingClosesItsRecorderCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Audio_StartRecording(0);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A capture device that does not come up (here its input file is missing)
// fails the start: -1, the record kept but not capturing. The one capture
// device of a process is made at the first start, so this runs in a fresh one.
TEST_F(AudioRecord, AStartOnADeviceThatDoesNotComeUpAnswersMinusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string missing = "file:" + (root / "missing.wav").string();
    EXPECT_EXIT(
        {
            setenv("ZENTRIK_AUDIO_CAPTURE", missing.c_str(), 1);
            const int32_t start = Audio_StartRecording(0);
            const int32_t handles = qbal::QBAL_InputHandleCount();
            const int32_t stop = Audio_StopRecording(0);  // not capturing: refused
            std::fprintf(stderr, "start %d handles %d stop %d\n", start, handles, stop);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "start -1 handles 1 stop -1");
}

TEST_F(AudioRecord, CapturedAudioArrivesAsSixteenKilohertzBuffers) {
    const int32_t handle = Audio_StartRecording(0);
    ASSERT_EQ(handle, 0);
    std::vector<int16_t> received;
    std::vector<int32_t> delivered;
    int events = 0;
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        for (const PostedEvent& e : PendingEvents(73)) {
            const int32_t id = static_cast<int32_t>(MapNumber(e.map, "buffer_id"));
            EXPECT_EQ(MapNumber(e.map, "channel_index"), handle);
            IBuffer* buffer = Buffer_Get(id);
            ASSERT_NE(buffer, nullptr);
            const int32_t bytes = static_cast<int32_t>(MapNumber(e.map, "data_len"));
            EXPECT_EQ(buffer->m_UsedSize, bytes);
            const size_t at = received.size();
            received.resize(at + static_cast<size_t>(bytes / 2));
            std::memcpy(received.data() + at, buffer->m_pData, static_cast<size_t>(bytes));
            delivered.push_back(id);
            ++events;
        }
        // The event's buffer is released with the event, not left to the script.
        Async_FreeAll();
        for (int32_t id : delivered) EXPECT_EQ(Buffer_Get(id), nullptr) << "buffer " << id;
        delivered.clear();
    }
    EXPECT_GT(events, 30);
    // One second of input at 48 kHz arrives as about 16000 samples at 16 kHz.
    EXPECT_NEAR(static_cast<double>(received.size()), 16000.0, 800.0);
    std::vector<float> wave(received.size());
    for (size_t i = 0; i < received.size(); ++i) wave[i] = received[i] / 32768.0f;
    EXPECT_NEAR(Frequency(wave, 16000), 400.0, 2.0);
    EXPECT_NEAR(Rms(wave), 0.5 * 0.70710678, 0.02);
    EXPECT_EQ(Audio_StopRecording(handle), 0);
}

}  // namespace
