// Output and capture devices: SDL output on SDL's disk driver against the file
// device's render, the fall-back to the null device, the null device's pace,
// and capture from a WAV and from SDL's disk input.
#include "runtime/qbal/QbalTestSupport.h"

#include <chrono>
#include <thread>

namespace qbaltest {
namespace {

// Exercises output and capture devices picked through environment variables, comparing their sound
// with the file device's render or with a known input. The fixture sets up the same context, bus
// manager and tracker for any device setting, and clears the variables afterwards. SDL and null
// devices make progress without the test rendering, so tests poll for a result with a time limit.
// That limit runs on the real steady clock, while the library's own clock moves only when a test
// advances it.
bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Opening at the end makes tellg give the file size. Dividing by 4 drops a partly written last
// sample, which matters because the file is also read while the device is writing it. A file that
// cannot be opened gives an empty vector.
std::vector<float> ReadFloats(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<float> out(static_cast<size_t>(in.tellg()) / 4);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * 4));
    return out;
}

// Returns the size when every sample is zero or there are none, so callers must check before
// indexing.
size_t FirstNonZero(const std::vector<float>& x) {
    size_t i = 0;
    while (i < x.size() && x[i] == 0.0f) ++i;
    return i;
}

class Devices : public Mixer {
protected:
    std::string raw;
    void SetUp() override {
        Mixer::SetUp();
        raw = path + ".raw";
    }
    // Environment variables belong to the process, so any left set would steer the devices of
    // later tests.
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIOFILEIN");
        unsetenv("SDL_DISKAUDIODELAY");
        unsetenv("ZENTRIK_AUDIO_CAPTURE");
        std::remove(raw.c_str());
        Mixer::TearDown();
    }
    // Opens a device of the setting with a context, the bus manager and a tracker.
    void OpenSetting(const char* setting) {
        setenv("ZENTRIK_AUDIO_DEVICE", setting, 1);
        device = qbalcOpenDevice();
        context = qbalcCreateContext(device);
        qbalcMakeContextCurrent(context);
        SetBusManager(Hook_New<MixerBusManager>());
        Audio().tracker = Hook_New<VoiceCompletionTracker>();
        QBAL_SetTickTime(QBAL_Now());
    }
    uint32_t Tone() {
        uint32_t s = PlainSource(Buffer(MakeWav(48000, 1, 16, Sine(48000, 1000.0, 0.5, 48000))));
        qbalSourcei(s, QBAL_NON_POSITIONAL, 1);
        return s;
    }
};

TEST_F(Devices, TheSdlOutputOnTheDiskDriverMatchesTheFileDevice) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // as fast as the writes go
    OpenSetting("sdl");
    // A failed open hands back the null device and not a null pointer, so the type has to be
    // checked.
    ASSERT_EQ(dynamic_cast<ALCdevice_null*>(device), nullptr) << "the SDL device did not open";
    EXPECT_EQ(device->format, QBAL_FORMAT_STEREO_FLOAT32);
    EXPECT_EQ(device->frequency, 48000);
    qbalSourcePlay(Tone());
    // The driver may write silence for a while before the tone starts: wait
    // until 40000 samples of it are in, or the file holds 10 s of sound.
    const auto written = [&] {
        const std::vector<float> now = ReadFloats(raw);
        // While only silence is in, the first index equals the size and the left test stays false;
        // the right one, 960000 interleaved stereo floats, ends the wait.
        return FirstNonZero(now) + 40000 < now.size() || now.size() > 48000 * 2 * 10;
    };
    EXPECT_TRUE(WaitFor(written, 20.0));
    Close();
    std::vector<float> sdl = ReadFloats(raw);

    Open();
    qbalSourcePlay(Tone());
    RenderFrames(24000);
    Render file = Finish();
    const size_t a = FirstNonZero(sdl), b = FirstNonZero(file.samples);
    // Keeps the loop below inside the SDL recording, whose leading silence varies. A sine starts
    // at 0, so both offsets point at the same later sample of the tone.
    ASSERT_LT(a + 40000, sdl.size());
    for (size_t i = 0; i < 40000; ++i) ASSERT_EQ(sdl[a + i], file.samples[b + i]) << i;
}

TEST_F(Devices, AFailedOpenFallsBackToTheNullDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    setenv("ZENTRIK_AUDIO_DEVICE", "sdl", 1);
    testing::internal::CaptureStdout();
    ALCdevice_struct* opened = qbalcOpenDevice();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(opened), nullptr);
    EXPECT_NE(printed.find("Could not initialize audio output device.  Falling back to use dummy output."),
              std::string::npos);
    // The device was never stored in the fixture and has no context, so TearDown would not close
    // it.
    qbalcCloseDevice(opened);
}

TEST_F(Devices, TheNullDeviceMixesThirtyBlocksPerSecondOfTheClock) {
    OpenSetting("null");
    ASSERT_NE(dynamic_cast<ALCdevice_null*>(device), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(device->passCount.load(), 0);  // the clock has not moved
    AdvanceMs(1000);
    EXPECT_TRUE(WaitFor([&] { return device->passCount.load() >= 30; }, 10.0));
    // The wait above ends at 30 or more; this pause gives surplus passes time to appear before the
    // exact check.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(device->passCount.load(), 30);
}

TEST_F(Devices, CaptureAfterALongGapConvertsEverythingAndPadsWithSilence) {
    std::ofstream(path, std::ios::binary).close();
    std::vector<uint8_t> wav = MakeWav(48000, 1, 16, Constant(1000, 48000 * 5));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
    setenv("ZENTRIK_AUDIO_CAPTURE", ("file:" + path).c_str(), 1);
    ALCdevice_struct* capture = CreateCaptureDevice();
    capture->startRecording();
    EXPECT_EQ(capture->availableSamples(), 0);
    AdvanceMs(6000);  // six seconds pass; the input holds five
    EXPECT_EQ(capture->availableSamples(), 16000 * 5);
    // The filler 77 is neither the input's 1000 nor silence, so samples left unwritten would show
    // up.
    std::vector<int16_t> out(16000 * 6, 77);
    capture->captureSamples(out.data(), static_cast<int32_t>(out.size()));
    // The two loops leave out indexes 79999 and 80000, where the input meets the padding.
    for (int32_t i = 0; i < 16000 * 5 - 1; ++i) ASSERT_EQ(out[i], 1000) << i;
    for (int32_t i = 16000 * 5 + 1; i < 16000 * 6; ++i) ASSERT_EQ(out[i], 0) << i;
    qbalcCaptureCloseDevice(capture);
    Hook_Delete(capture);
}

TEST_F(Devices, SdlCaptureOnTheDiskDriverConvertsToSixteenKilohertz) {
    // Input at 48 kHz in runs of three equal samples: each output folds a run.
    std::vector<int16_t> input(48000 * 2);
    // Gives 0, 0, 0, 3, 3, 3 and so on, wrapping at 30000 to fit 16 bits. The 8000 outputs checked
    // reach only 23997, before the wrap.
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<int16_t>(3 * (i / 3) % 30000);
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), input.size() * 2);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", raw.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (raw + ".out").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    ALCdevice_struct* capture = CreateCaptureDevice();
    capture->startRecording();
    EXPECT_TRUE(WaitFor([&] { return capture->availableSamples() >= 8000; }, 20.0));
    std::vector<int16_t> out(8000);
    capture->captureSamples(out.data(), 8000);
    qbalcCaptureCloseDevice(capture);
    Hook_Delete(capture);
    std::remove((raw + ".out").c_str());
    EXPECT_EQ(out[0], 0);
    for (int32_t k = 1; k < 8000; ++k) {
        const int32_t a = 3 * (k - 1), b = 3 * k;
        // Each output is the mean of two neighbouring runs, rounded down: for k = 1, (0 + 3) >> 1
        // = 1; for k = 2, (3 + 6) >> 1 = 4.
        ASSERT_EQ(out[k], (a + b) >> 1) << k;
    }
}

}  // namespace
}  // namespace qbaltest
