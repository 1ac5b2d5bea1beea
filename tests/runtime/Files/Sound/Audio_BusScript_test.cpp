// A compiled script builds a bus with effects over a writer-made data file
// with one tone, places one effect struct in two slots and on the main bus,
// changes its parameter, clears a slot, sets the bus's gain and bypass, adds
// a low-pass filter and routes the emitter to the bus and back. The render,
// written by the real mixer on the file device, shows every step.
#include "runtime/Files/Sound/AudioScriptFixture.h"

#include "Sound/Audio_Structs.h"

#include <cmath>
#include <complex>
#include <memory>

using namespace audiotest;

namespace {

constexpr int64_t kFramesPerTick = 800;
// The scene takes a step every 20 frames.
constexpr int kSteps = 8;
constexpr int kStepFrames = 20;

class AudioBusScript : public ScriptSceneFixture {
protected:
    void SetUp() override { StartScene("bus.wav"); }

    static std::vector<float> Ticks(const Render& r, int32_t channel, int64_t from, int64_t to) {
        return r.Channel(channel, from * kFramesPerTick, std::min(to * kFramesPerTick, r.Frames()));
    }
};

// |H| of the low-pass biquad at a frequency, from its defining formulas.
double LowPassMagnitude(double cutoff, double q, double hz, double rate) {
    const double w0 = cutoff * static_cast<double>(static_cast<float>(2 * M_PI)) / rate;
    const double co = std::cos(w0), alpha = std::sin(w0) / (2 * q);
    const std::complex<double> z1 = std::polar(1.0, -2 * M_PI * hz / rate), z2 = z1 * z1;
    const std::complex<double> num = (1 - co) / 2 + (1 - co) * z1 + (1 - co) / 2 * z2;
    const std::complex<double> den = (1 + alpha) - 2 * co * z1 + (1 - alpha) * z2;
    return std::abs(num / den);
}

TEST_F(AudioBusScript, TheRenderFollowsEveryChangeToTheBusAndItsEffects) {
    ClockMicros().store(1000000);
    StartAudio();
    zk::Value scene = zk::ObjectValue(NewStruct());
    std::vector<double> results;
    for (int frame = 0; frame < kSteps * kStepFrames + kStepFrames; ++frame) {
        if (frame % kStepFrames == 0 && frame / kStepFrames < kSteps) {
            zk::Value result = Run(zkc_Script_audio_bus_demo, nullptr, {static_cast<double>(frame / kStepFrames), scene});
            results.push_back(RValue_ToReal(&result));
        }
        AdvanceMs(1000.0 / 60.0);
        Audio_Update();
    }
    ASSERT_EQ(results.size(), static_cast<size_t>(kSteps));
    EXPECT_GE(results[0], 400001.0);  // the voice
    EXPECT_EQ(results[5], 1.0);       // the emitter on the bus
    EXPECT_EQ(results[6], 0.0);       // and back on the main bus
    EXPECT_EQ(results[7], 1.0);       // which the emitter's bus reads as
    zk::Value gain = Run(zkc_Script_audio_bus_demo, nullptr, {99.0, scene});
    EXPECT_EQ(RValue_ToReal(&gain), static_cast<float>(0.8));  // written values are single precision

    Audio_Quit();  // the file device writes its WAV
    const Render r = ReadFloatWav(wavPath);
    ASSERT_EQ(r.rate, 48000);
    // Each step against the last, where no effect is left: the tone as the
    // emitter plays it. The render runs two ticks ahead of the step's frame;
    // 15 ticks hold 110 whole periods.
    auto level = [&](int step) { return Rms(Ticks(r, 0, step * kStepFrames + 1, step * kStepFrames + 16)); };
    const double plain = level(7);
    ASSERT_GT(plain, 0.1);
    EXPECT_NEAR(Frequency(Ticks(r, 0, 144, 159), 48000), 440.0, 1.0);
    const double lowPass = LowPassMagnitude(200, 1.5, 440, 48000);
    const double expected[kSteps - 1] = {
        0.4 * 0.4 * 0.4,         // two placements on the bus, one on the main bus
        0.8 * 0.8 * 0.8,         // all three instances follow the struct
        0.8 * 0.8,               // slot 0 cleared
        0.8 * 0.8 * 0.5,         // the bus's gain
        0.8,                     // the bus bypassed: only the main bus's placement
        0.8 * 0.5 * 0.8 * lowPass,  // the low-pass added on the bus
        0.8,                     // the emitter back on the main bus
    };
    for (int step = 0; step < kSteps - 1; ++step)
        EXPECT_NEAR(level(step) / plain, expected[step], 0.01 * expected[step] + 1e-4) << "step " << step;
}

}  // namespace

namespace {

// Frames at 60 per second, each ending with the audio update.
void Frames(int n) {
    for (int i = 0; i < n; ++i) {
        AdvanceMs(1000.0 / 60.0);
        Audio_Update();
    }
}

TEST_F(AudioBusScript, FiltersOnABusStayBoundedAfterTheDeviceReopensAtALowerRate) {
    ClockMicros().store(1000000);
    StartAudio();
    auto* bus = static_cast<AudioBus*>(Audio_CreateBus());
    ASSERT_NE(bus, nullptr);
    std::vector<AudioEffectStruct*> filters;
    for (int32_t type : {AUDIO_EFFECT_HPF2, AUDIO_EFFECT_LPF2, AUDIO_EFFECT_PEAKEQ, AUDIO_EFFECT_HISHELF,
                         AUDIO_EFFECT_LOSHELF, AUDIO_EFFECT_EQ}) {
        auto* filter = static_cast<AudioEffectStruct*>(Audio_CreateEffect(type, nullptr));
        if (type != AUDIO_EFFECT_EQ) filter->SetParam(1, 20000);  // below half of 48 kHz
        bus->SetEffect(static_cast<int32_t>(filters.size()), filter);
        filters.push_back(filter);
    }
    const int32_t emitter = Audio_CreateEmitter();
    Audio_SetEmitterBus(emitter, bus);
    SoundPlayParams params;
    params.mode = 2;
    params.sound = 0;
    params.loop = true;
    params.emitter = emitter;
    ASSERT_GE(Audio_PlaySound(params), 400001);
    Frames(10);

    const std::string lower = root.string() + "/lower.wav";
    setenv("ZENTRIK_AUDIO_DEVICE", ("file:" + lower + ",22050").c_str(), 1);
    qbal::Audio_ReopenDevice();
    Frames(60);
    for (size_t i = 0; i + 1 < filters.size(); ++i) EXPECT_EQ(filters[i]->GetParams()[1], 20000.0);  // kept as set
    Audio_Quit();

    const Render r = ReadFloatWav(lower);
    ASSERT_EQ(r.rate, 22050);
    ASSERT_GT(r.Frames(), 22050 / 2);
    bool finite = true;
    for (float v : r.samples) finite = finite && std::isfinite(v);
    EXPECT_TRUE(finite);
    EXPECT_LT(qbaltest::Peak(r.samples), 1.0f);
}

}  // namespace
