// Test support for the mixer library: hooks installed, a clock the test moves,
// the file device opened from its setting, WAV images made in memory, renders
// read back from the written WAV, and small signal measurements.
#pragma once
#include "qbal/qbal_Audio.h"

#include "Sound/Audio_Hooks.h"
#include "Timing.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qbaltest {

using namespace qbal;

// The clock the library reads, in microseconds; tests move it.
inline std::atomic<int64_t>& ClockMicros() {
    static std::atomic<int64_t> micros{1000000};
    return micros;
}
inline int64_t TestClock() { return ClockMicros().load(); }
inline void AdvanceMs(double ms) { ClockMicros().fetch_add(static_cast<int64_t>(ms * 1000.0)); }

// A WAV image of 16-bit (or 8-bit) PCM made from samples.
inline std::vector<uint8_t> MakeWav(int32_t rate, int32_t channels, int32_t bits, const std::vector<int32_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * (bits / 8));
    std::vector<uint8_t> out(44 + dataBytes);
    auto u32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto u16 = [&](size_t at, uint32_t v) {
        out[at] = static_cast<uint8_t>(v), out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    std::memcpy(out.data(), "RIFF", 4);
    u32(4, 36 + dataBytes);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    u32(16, 16);
    u16(20, 1);
    u16(22, channels);
    u32(24, rate);
    u32(28, rate * channels * bits / 8);
    u16(32, channels * bits / 8);
    u16(34, bits);
    std::memcpy(out.data() + 36, "data", 4);
    u32(40, dataBytes);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (bits == 16) u16(44 + i * 2, static_cast<uint16_t>(static_cast<int16_t>(samples[i])));
        else out[44 + i] = static_cast<uint8_t>(samples[i]);
    }
    return out;
}

// n frames of a sine at the frequency and amplitude (0..1), every channel alike.
inline std::vector<int32_t> Sine(int32_t rate, double hz, double amplitude, int32_t frames, int32_t channels = 1) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t v = static_cast<int32_t>(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * hz * i / rate)));
        for (int32_t c = 0; c < channels; ++c) out.push_back(v);
    }
    return out;
}
inline std::vector<int32_t> Constant(int32_t value, int32_t frames, int32_t channels = 1) {
    return std::vector<int32_t>(static_cast<size_t>(frames) * channels, value);
}

struct Render {
    int32_t rate = 0;
    int32_t channels = 0;
    std::vector<float> samples;
    int64_t Frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
    float At(int64_t frame, int32_t channel) const { return samples[static_cast<size_t>(frame * channels + channel)]; }
    std::vector<float> Channel(int32_t channel, int64_t from = 0, int64_t to = -1) const {
        std::vector<float> out;
        if (to < 0) to = Frames();
        for (int64_t f = from; f < to; ++f) out.push_back(At(f, channel));
        return out;
    }
};

// Reads a float WAV written by the file device.
inline Render ReadFloatWav(const std::string& path) {
    Render r;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44) return r;
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24));
    };
    r.channels = bytes[22] | (bytes[23] << 8);
    r.rate = static_cast<int32_t>(u32(24));
    const uint32_t dataBytes = u32(40);
    r.samples.resize(dataBytes / 4);
    std::memcpy(r.samples.data(), bytes.data() + 44, r.samples.size() * 4);
    return r;
}

// Frequency from rising zero crossings (interpolated) over a steady stretch.
inline double Frequency(const std::vector<float>& x, int32_t rate) {
    double first = -1, last = -1;
    int32_t crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double at = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0) first = at;
            else ++crossings;
            last = at;
        }
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}
inline float Peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// The library running on a file device, as start-up leaves it: hooks, a
// current context, the bus manager and the completion tracker.
class Mixer : public ::testing::Test {
protected:
    testsupport::TempDir m_temp{"zentrik_qbal"};
    std::string path = (m_temp / "out.wav").string();
    ALCdevice_struct* device = nullptr;
    MixerContext* context = nullptr;
    std::vector<std::vector<uint8_t>> images;  // WAV images the buffers point into

    void SetUp() override {
        Audio_InstallLibraryHooks();
        ClockMicros().store(1000000);
        Timing_SetClock(&TestClock);
    }
    void TearDown() override {
        Close();
        Timing_SetClock(nullptr);
        unsetenv("ZENTRIK_AUDIO_DEVICE");
    }

    void Open(int32_t rate = 48000, int32_t channels = 2) {
        const std::string setting = "file:" + path + "," + std::to_string(rate) + "," + std::to_string(channels);
        setenv("ZENTRIK_AUDIO_DEVICE", setting.c_str(), 1);
        device = qbalcOpenDevice();
        context = qbalcCreateContext(device);
        qbalcMakeContextCurrent(context);
        SetBusManager(Hook_New<MixerBusManager>());
        Audio().tracker = Hook_New<VoiceCompletionTracker>();
        QBAL_ResetLastPassEnd();
        QBAL_SetTickTime(QBAL_Now());
        qbalGetError();
    }
    // Closes the device (the WAV is written) and returns the render.
    Render Finish() {
        Close();
        return ReadFloatWav(path);
    }
    void Close() {
        if (!context) return;
        qbalcCloseDevice(device);
        qbalcSetContextsDevice(context, nullptr);
        qbalcMakeContextCurrent(nullptr);
        qbalcDestroyContext(context);
        context = nullptr;
        device = nullptr;
        Hook_Delete(BusManager());
        SetBusManager(nullptr);
        Hook_Delete(Audio().tracker);
        Audio().tracker = nullptr;
    }

    uint32_t Buffer(const std::vector<uint8_t>& wav) {
        images.push_back(wav);
        return QBAL_CreateBufferFromWAV(images.back().data(), static_cast<int32_t>(images.back().size()));
    }
    uint32_t Source(uint32_t buffer) {
        uint32_t id = 0;
        qbalGenSources(1, &id);
        qbalSourcei(id, QBAL_BUFFER, static_cast<int32_t>(buffer));
        return id;
    }
    // A source heard as plain playback: relative, at the listener, no distance model.
    uint32_t PlainSource(uint32_t buffer) {
        uint32_t id = Source(buffer);
        qbalSourcei(id, QBAL_SOURCE_RELATIVE, 1);
        qbalSourcei(id, QBAL_DISTANCE_MODEL, QBAL_NONE);
        return id;
    }
    void RenderFrames(int32_t frames) { QBAL_RenderFrames(device, frames); }
};

}  // namespace qbaltest
