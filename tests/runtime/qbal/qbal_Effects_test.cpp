// The mixer's effects rendered through the file device: filter responses
// against the analytic biquad magnitude, the equaliser, bitcrusher levels and
// holds, the compressor's settled reduction, delay echoes, the reverb's first
// reflections, tremolo shapes, bypass, ramps, clamps and device changes.
#include "runtime/qbal/QbalTestSupport.h"

#include "qbal/qbal_Effects.h"

#include <array>
#include <complex>
#include <set>

namespace qbaltest {
namespace {

constexpr int32_t kRate = 48000;

// Cookbook coefficients {b0, b1, b2, a0, a1, a2}, computed here with the exact 2 pi.
std::array<double, 6> Cookbook(int32_t type, double f, double q, double gain, int32_t rate = kRate) {
    const double w0 = 2 * M_PI * f / rate, co = std::cos(w0), alpha = std::sin(w0) / (2 * q);
    const double A = std::sqrt(gain), k = 2 * std::sqrt(A) * alpha;
    switch (type) {
    case 3: return {(1 + co) / 2, -(1 + co), (1 + co) / 2, 1 + alpha, -2 * co, 1 - alpha};
    case 4: return {(1 - co) / 2, 1 - co, (1 - co) / 2, 1 + alpha, -2 * co, 1 - alpha};
    case 7: return {1 + alpha * A, -2 * co, 1 - alpha * A, 1 + alpha / A, -2 * co, 1 - alpha / A};
    case 8:
        return {A * ((A + 1) + (A - 1) * co + k), -2 * A * ((A - 1) + (A + 1) * co), A * ((A + 1) + (A - 1) * co - k),
                (A + 1) - (A - 1) * co + k,       2 * ((A - 1) - (A + 1) * co),       (A + 1) - (A - 1) * co - k};
    default:
        return {A * ((A + 1) - (A - 1) * co + k), 2 * A * ((A - 1) - (A + 1) * co), A * ((A + 1) - (A - 1) * co - k),
                (A + 1) + (A - 1) * co + k,       -2 * ((A - 1) + (A + 1) * co),    (A + 1) + (A - 1) * co - k};
    }
}
double MagnitudeDb(const std::array<double, 6>& c, double hz) {
    const std::complex<double> z1 = std::polar(1.0, -2 * M_PI * hz / kRate), z2 = z1 * z1;
    return 20 * std::log10(std::abs((c[0] + c[1] * z1 + c[2] * z2) / (c[3] + c[4] * z1 + c[5] * z2)));
}
// Amplitude of the tone in x (a whole number of periods long).
double Amplitude(const std::vector<float>& x, double hz) {
    double s = 0, c = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        s += x[n] * std::sin(2 * M_PI * hz * n / kRate);
        c += x[n] * std::cos(2 * M_PI * hz * n / kRate);
    }
    return 2 * std::hypot(s, c) / x.size();
}
std::vector<int32_t> Noise(int32_t frames, int32_t channels = 1, uint32_t seed = 7) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < frames * channels; ++i) out.push_back(static_cast<int16_t>((seed = seed * 1103515245u + 12345u) >> 16) / 2);
    return out;
}
std::vector<float> FloatNoise(size_t n, uint32_t seed = 3) {
    std::vector<float> out(n);
    for (float& v : out) v = static_cast<int32_t>((seed = seed * 1103515245u + 12345u) >> 8) / 8388608.0f - 1.0f;
    return out;
}

// A bus with one emitter, the effects under test in its slots, and sources on it.
class Effects : public Mixer {
protected:
    AudioEmitter* emitter = nullptr;
    int32_t bus = -1;
    void SetUp() override {
        Mixer::SetUp();
        emitter = Hook_New<AudioEmitter>();
        emitter->inUse = 1;
        Audio().emitters.push_back(emitter);
    }
    void TearDown() override {
        Mixer::TearDown();
        Audio().emitters.clear();
        Hook_Delete(emitter);
    }
    void OpenBus(int32_t rate = kRate) {
        Open(rate, 2);
        emitter->bus = nullptr;
        bus = QBAL_BusCreate();
        ASSERT_EQ(QBAL_EmitterSetBus(0, bus), 0);
    }
    int32_t Place(int32_t type, std::vector<double> params, int32_t slot = 0) {
        const int32_t id = QBAL_EffectCreate(type, params.data());
        QBAL_BusSetEffect(bus, slot, id);
        return id;
    }
    template <class T>
    T* Get(int32_t id) {
        return dynamic_cast<T*>(BusManager()->FindEffect(id).get());
    }
    void Play(const std::vector<int32_t>& samples, int32_t channels = 1, int32_t rate = kRate) {
        uint32_t s = PlainSource(Buffer(MakeWav(rate, channels, 16, samples)));
        qbalSourcei(s, QBAL_NON_POSITIONAL, 1);
        qbalSourceBus(s, BusManager()->FindBus(bus));
        qbalSourcePlay(s);
    }
    // One effect on a fresh device fed the samples; the render of `frames`.
    Render Through(int32_t type, std::vector<double> params, const std::vector<int32_t>& samples, int32_t frames,
                   int32_t channels = 1) {
        OpenBus();
        Place(type, std::move(params));
        Play(samples, channels);
        RenderFrames(frames);
        return Finish();
    }
};

TEST_F(Effects, FiltersFollowTheAnalyticBiquadMagnitude) {
    struct Case {
        int32_t type;
        double freq, q, gain, tone;
    } cases[] = {
        {4, 500, 1.5, 1, 4000}, {4, 500, 1.5, 1, 100},  // LPF2: stops, passes
        {3, 500, 1.5, 1, 100},  {3, 500, 1.5, 1, 4000}, // HPF2: the mirror
        {7, 1000, 2, 4, 1000},  {7, 1000, 2, 4, 100},   // PeakEQ: +12 dB at its frequency
        {8, 1000, 1, 4, 12000}, {9, 1000, 1, 4, 50},    // the shelves beyond their corners
        {7, 1000, 1, 1, 1000},  {8, 1000, 1, 1, 5000},  // gain 1 passes
    };
    for (const Case& c : cases) {
        Render r = Through(c.type, {0, c.freq, c.q, c.gain}, Sine(kRate, c.tone, 0.5, 19200), 19200);
        const double measured = 20 * std::log10(Amplitude(r.Channel(0, 9600, 19200), c.tone) / 0.5);
        const double expected = MagnitudeDb(Cookbook(c.type, c.freq, c.q, c.gain), c.tone);
        EXPECT_NEAR(measured, expected, 0.5) << "type " << c.type << " tone " << c.tone;
    }
    // The analytic figures themselves: the low-pass stops the tone, the peak lifts its own.
    EXPECT_LT(MagnitudeDb(Cookbook(4, 500, 1.5, 1), 4000), -30);
    EXPECT_NEAR(MagnitudeDb(Cookbook(7, 1000, 2, 4), 1000), 12.04, 0.01);
}

TEST_F(Effects, TheEqualiserRunsItsDefaultBandsInOrder) {
    // The bands an EQ made without initial values gets.
    struct Band {
        int32_t type;
        double freq, q, gainDb;
    } bands[] = {{3, 10, 1, 0},    {9, 200, 1, 12},  {7, 500, 1, -24}, {7, 1000, 1, 0},
                 {7, 2000, 1, 0},  {7, 3000, 1, 0},  {8, 5000, 1, 18}, {4, 20000, 1, 0}};
    for (double tone : {50.0, 500.0, 1000.0, 10000.0}) {
        OpenBus();
        const int32_t eq = Place(10, {0});
        double expected = 0;
        for (int32_t b = 0; b < 8; ++b) {
            const double gain = std::pow(10.0, bands[b].gainDb / 20);
            QBAL_EQSetBand(eq, b, QBAL_EffectCreate(bands[b].type, std::vector<double>{0, bands[b].freq, bands[b].q, gain}.data()));
            expected += MagnitudeDb(Cookbook(bands[b].type, bands[b].freq, bands[b].q, gain), tone);
        }
        Play(Sine(kRate, tone, 0.1, 19200));
        RenderFrames(19200);
        Render r = Finish();
        EXPECT_NEAR(20 * std::log10(Amplitude(r.Channel(0, 9600, 19200), tone) / 0.1), expected, 0.5) << tone;
    }
}

TEST_F(Effects, BypassLeavesTheBufferBitIdentical) {
    Audio_InstallLibraryHooks();
    const DeviceParams device = {kRate, 2};
    const std::vector<std::vector<double>> params = {
        {1, 4, 8, 2, 1},     {1, 0.01, 0.5, 1},          {1, 0.5},          {1, 2000, 2},     {1, 500, 2},
        {1, 0.9, 0.3, 1},    {1, 10, 1, 0.5, 3},         {1, 1000, 2, 8},   {1, 1000, 2, 8},  {1, 1000, 2, 8},
        {1},                 {1, 4, 0.01, 10, 0.001, 0.01, 2}};
    for (int32_t type = 0; type < 12; ++type) {
        EffectHandle effect = CreateAudioEffect(type, params[type].data(), &device);
        ASSERT_TRUE(effect) << type;
        std::vector<float> samples = FloatNoise(2 * 4800), input = samples;
        effect->Process(samples.data(), 2, 4800);
        EXPECT_EQ(std::memcmp(samples.data(), input.data(), samples.size() * 4), 0) << "type " << type;
    }
    // A bypassed EQ writes its input back over what its active bands did.
    EffectHandle eq = CreateAudioEffect(10, std::vector<double>{1}.data(), &device);
    EffectHandle band = CreateAudioEffect(4, std::vector<double>{0, 500, 2}.data(), &device);
    static_cast<EQEffect*>(eq.get())->SetBand(0, band);
    std::vector<float> samples = FloatNoise(2 * 4800), input = samples;
    eq->Process(samples.data(), 2, 4800);
    EXPECT_EQ(std::memcmp(samples.data(), input.data(), samples.size() * 4), 0);
    eq->SetParam(0, 0);
    eq->Process(samples.data(), 2, 4800);
    EXPECT_NE(std::memcmp(samples.data(), input.data(), samples.size() * 4), 0);
    // A band destroyed elsewhere is skipped.
    band.reset();
    samples = input;
    eq->Process(samples.data(), 2, 4800);
    EXPECT_EQ(std::memcmp(samples.data(), input.data(), samples.size() * 4), 0);
}

TEST_F(Effects, TheBitcrusherQuantisesAndHolds) {
    // Resolution 2: levels -1, -0.5, 0 below and 0, 1 above zero.
    Render r = Through(0, {0, 1, 1, 2, 1}, Sine(kRate, 50, 0.99, 4800), 4800);
    std::set<float> levels;
    for (float v : r.Channel(0)) levels.insert(v);
    EXPECT_EQ(levels, (std::set<float>{-1.0f, -0.5f, 0.0f, 1.0f}));
    // Factor 4 holds each value for 4 frames; gain 10 saturates at full scale first.
    r = Through(0, {0, 10, 4, 16, 1}, Noise(4800), 4800);
    const std::vector<float> held = r.Channel(0);
    for (size_t f = 0; f < held.size(); ++f) ASSERT_EQ(held[f], held[f - f % 4]) << f;
    EXPECT_EQ(Peak(held), 1.0f);
    // Mix 0 passes the input unchanged.
    const std::vector<int32_t> noise = Noise(4800);
    r = Through(0, {0, 1, 4, 2, 0}, noise, 4800);
    for (int32_t f = 0; f < 4800; f += 97) EXPECT_EQ(r.At(f, 0), noise[f] / 32768.0f) << f;
}

TEST_F(Effects, AMixChangeRampsOver720Frames) {
    // DC 0.3 quantised at resolution 2 is 0: the output is the dry share, 0.3 x (1 - mix).
    OpenBus();
    const int32_t crusher = Place(0, {0, 1, 1, 2, 0});
    Play(Constant(9830, 4800));
    RenderFrames(1000);
    QBAL_EffectSetParam(crusher, 4, 1);
    RenderFrames(1000);
    Render r = Finish();
    const float dry = 9830 / 32768.0f;
    EXPECT_FLOAT_EQ(r.At(999, 0), dry);
    EXPECT_NEAR(r.At(1000 + 359, 0), dry * 0.5f, 1e-4f);
    EXPECT_GT(r.At(1000 + 718, 0), 0.0f);
    EXPECT_EQ(r.At(1000 + 720, 0), 0.0f);
}

TEST_F(Effects, TheCompressorSettlesAtItsRatio) {
    // Threshold 0.1 (-20 dB), ratio 4, full-scale DC: 20 dB over, reduced by 15 dB.
    // The sounds run a frame past the render: a sound's own last frame is not mixed.
    Render r = Through(11, {0, 1, 0.1, 4, 0.01, 0.1, 1}, Constant(32767, 48001), 48000);
    const double in = 32767 / 32768.0;
    EXPECT_NEAR(20 * std::log10(r.At(47999, 0) / in), -15.0, 0.01);
    // The reduction builds with the attack: the first frames are still loud.
    EXPECT_GT(r.At(10, 0), 0.5f);
    // With threshold 1 full scale is never reduced.
    r = Through(11, {0, 1, 1, 4, 0.01, 0.1, 1}, Constant(32767, 4801), 4800);
    EXPECT_FLOAT_EQ(r.At(4799, 0), static_cast<float>(in));
}

TEST_F(Effects, DelayEchoesDecayByTheFeedback) {
    std::vector<int32_t> impulse(48000, 0);
    impulse[100] = 16384;
    Render r = Through(1, {0, 0.01, 0.5, 0.5}, impulse, 4000);
    const int32_t echo = 0.01 * kRate + 1;  // time x rate + 1 frames
    EXPECT_FLOAT_EQ(r.At(100, 0), 0.25f);    // the dry half
    for (int32_t k = 1; k <= 4; ++k) {
        EXPECT_FLOAT_EQ(r.At(100 + k * echo, 0), 0.25f * std::pow(0.5f, k - 1)) << k;
        EXPECT_EQ(r.At(100 + k * echo - 1, 0), 0.0f) << k;
    }
    // Time 0 and mix 1: the input one frame late.
    r = Through(1, {0, 0, 0, 1}, impulse, 400);
    EXPECT_EQ(r.At(100, 0), 0.0f);
    EXPECT_FLOAT_EQ(r.At(101, 0), 0.5f);
    EXPECT_EQ(r.At(102, 0), 0.0f);
}

TEST_F(Effects, TheReverbAnswersAfterItsShortestComb) {
    // An impulse on each channel of a stereo source, heard half dry.
    std::vector<int32_t> impulse(2 * 4800, 0);
    impulse[2 * 100] = impulse[2 * 100 + 1] = 16384;
    Render r = Through(5, {0, 0.7, 0.1, 0.5}, impulse, 4800, 2);
    for (int32_t c = 0; c < 2; ++c) {
        ASSERT_NE(r.At(100, c), 0.0f);
        int32_t first = 101;
        while (first < 4800 && r.At(first, c) == 0.0f) ++first;
        EXPECT_EQ(first - 100, c == 0 ? 1116 : 1139) << c;
    }
    // Mix 0 outputs the input unchanged.
    const std::vector<int32_t> noise = Noise(4800, 2);
    r = Through(5, {0, 1, 0, 0}, noise, 4800, 2);
    for (int32_t f = 0; f < 4800; f += 101) EXPECT_EQ(r.At(f, 1), noise[2 * f + 1] / 32768.0f) << f;
}

TEST_F(Effects, TremoloGainFollowsItsShape) {
    // Rising ramp at 10 Hz, full intensity, on DC 0.5: the gain is the phase.
    Render r = Through(6, {0, 10, 1, 0, 1}, Constant(16384, 9600), 9600);
    for (int32_t f = 0; f < 9600; f += 37) {
        const double phase = std::fmod(f * 10.0 / kRate, 1.0);
        if (phase > 511.0 / 512) continue;  // the last table step interpolates back to 0
        ASSERT_NEAR(r.At(f, 0), 0.5 * phase, 1e-5) << f;
    }
    // Square at half intensity: gain 0.5 in the first half period, 1 in the second;
    // offset 0.5 puts channel 1 half a period away.
    r = Through(6, {0, 10, 0.5, 0.5, 3}, Constant(16384, 9600), 9600);
    EXPECT_FLOAT_EQ(r.At(1000, 0), 0.25f);
    EXPECT_FLOAT_EQ(r.At(1000, 1), 0.5f);
    EXPECT_FLOAT_EQ(r.At(3400, 0), 0.5f);
    EXPECT_FLOAT_EQ(r.At(3400, 1), 0.25f);
}

TEST_F(Effects, ParametersAreClampedAsDocumented) {
    Audio_InstallLibraryHooks();
    const DeviceParams at48 = {48000, 2}, at32 = {32000, 2};
    struct Filter {
        DeviceParams device;
        double cutoff, q, gain;
        double storedCutoff, storedQ, storedGain;
    } filters[] = {{at48, 30000, 0.5, 0, 20000, 1, 1e-6},
                   {at32, 30000, 500, 2, 16000, 100, 2},
                   {at48, 5, NAN, NAN, 10, 1, 1e-6},
                   {{8, 2}, 500, 1, 1, 10, 1, 1}};
    for (const Filter& c : filters) {
        const double params[] = {0, c.cutoff, c.q, c.gain};
        EffectHandle keep = CreateAudioEffect(7, params, &c.device);
        auto* peak = static_cast<BiquadEffect*>(keep.get());
        EXPECT_EQ(peak->GetFrequency(), c.storedCutoff);
        EXPECT_EQ(peak->GetQ(), c.storedQ);
        EXPECT_EQ(peak->GetGain(), c.storedGain);
    }
    const DeviceParams* device = &at48;
    auto make = [&](int32_t type, std::vector<double> params) { return CreateAudioEffect(type, params.data(), device); };
    EffectHandle crusher = make(0, {0, 1, 2.9, 40, 1});
    EXPECT_EQ(static_cast<BitcrusherEffect*>(crusher.get())->GetFactor(), 2);
    EXPECT_EQ(static_cast<BitcrusherEffect*>(crusher.get())->GetResolution(), 16);
    EffectHandle comp = make(11, {0, 1, 0.1, 0.5, 0, 5, 1});
    auto* c = static_cast<CompressorEffect*>(comp.get());
    EXPECT_EQ(c->GetAttack(), 0.001);
    EXPECT_EQ(c->GetRelease(), 1.0);
    EXPECT_EQ(c->GetRatio(), 1.0);
    EffectHandle delay = make(1, {0, 7, 0.5, 0.5});
    EXPECT_EQ(static_cast<DelayEffect*>(delay.get())->GetTime(), 5.0);
    EXPECT_EQ(static_cast<DelayEffect*>(delay.get())->LineFrames(), 240001);
    device = nullptr;  // no output device: a one-frame line until the next change
    EffectHandle silent = make(1, {0, 1, 0.5, 0.5});
    EXPECT_EQ(static_cast<DelayEffect*>(silent.get())->LineFrames(), 1);
    std::vector<float> samples(2 * 100, 0.5f);
    silent->Process(samples.data(), 2, 100);  // nothing to read or write beyond the line
    EffectHandle still = make(6, {0, 5, 1, 0, 2});  // a tremolo without a rate stands still
    still->Process(samples.data(), 2, 100);
    EXPECT_EQ(static_cast<TremoloEffect*>(still.get())->Lfo(0).GetPhase(), 0.0);
    device = &at48;
    EffectHandle reverb = make(5, {0, 0, 1, 0});
    auto* rv = static_cast<Reverb1Effect*>(reverb.get());
    EXPECT_EQ(rv->Comb(0).feedback.load(), 0.699999988079071);
    EXPECT_EQ(rv->Comb(63).damp1.load(), 0.4000000059604645);
    EXPECT_EQ(rv->Comb(63).damp2.load(), 1 - 0.4000000059604645);
    reverb->SetParam(1, 1);
    EXPECT_EQ(rv->Comb(17).feedback.load(), 0.9799999892711639);
    struct Shape {
        double value;
        int32_t stored;
    } shapes[] = {{7, 4}, {-2, 0}, {2.9, 2}, {NAN, 0}};
    for (const Shape& s : shapes) {
        EffectHandle tremolo = make(6, {0, 5, 1, 0, s.value});
        EXPECT_EQ(static_cast<TremoloEffect*>(tremolo.get())->Lfo(7).GetShape(), s.stored) << s.value;
    }
}

// Poles of 1 + a1 z^-1 + a2 z^-2 strictly inside the unit circle.
bool Stable(const BiquadEffect* f) {
    const double a1 = f->Coefficient(3), a2 = f->Coefficient(4);
    return std::fabs(a2) < 1 && std::fabs(a1) < 1 + a2;
}

TEST_F(Effects, FiltersStayStableAtAndAboveHalfTheRate) {
    Audio_InstallLibraryHooks();
    const DeviceParams at48 = {48000, 2}, at32 = {32000, 2}, at22 = {22050, 2};
    for (int32_t type : {3, 4, 7, 8, 9}) {
        const double params[] = {0, 20000, 1.5, 4};
        // Stored at 20000 on 48 kHz, then the device drops to 22050 Hz.
        EffectHandle filter = CreateAudioEffect(type, params, &at48);
        auto* biquad = static_cast<BiquadEffect*>(filter.get());
        double before[5];
        for (int32_t i = 0; i < 5; ++i) before[i] = biquad->Coefficient(i);
        filter->OnDeviceChange(&at22);
        EXPECT_EQ(biquad->GetFrequency(), 20000.0) << type;  // the stored value stays as set
        EXPECT_TRUE(Stable(biquad)) << type;
        std::vector<float> samples = FloatNoise(2 * 22050);
        for (int32_t pass = 0; pass < 10; ++pass) {
            std::vector<float> block = samples;
            filter->Process(block.data(), 2, 22050);
            ASSERT_LT(Peak(block), 16.0f) << "type " << type << " pass " << pass;
        }
        filter->OnDeviceChange(&at48);  // back up: the stored cutoff is used again
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(biquad->Coefficient(i), before[i]) << type;
        // Clamped to exactly half of 32 kHz by the setter: stored so, computed stable.
        EffectHandle half = CreateAudioEffect(type, params, &at32);
        EXPECT_EQ(static_cast<BiquadEffect*>(half.get())->GetFrequency(), 16000.0);
        EXPECT_TRUE(Stable(static_cast<BiquadEffect*>(half.get()))) << type;
    }
}

TEST_F(Effects, DeviceChangesReachEveryEffectInTheTable) {
    OpenBus(44100);
    const int32_t delay = QBAL_EffectCreate(1, std::vector<double>{0, 1, 0.5, 0.5}.data());
    const int32_t lpf = QBAL_EffectCreate(4, std::vector<double>{0, 20000, 1.5}.data());
    EXPECT_EQ(Get<DelayEffect>(delay)->LineFrames(), 220501);
    const DeviceParams lower = {22050, 6};
    BusManager()->NotifyDeviceChange(&lower);
    EXPECT_EQ(Get<DelayEffect>(delay)->LineFrames(), 110251);
    EXPECT_TRUE(Stable(Get<BiquadEffect>(lpf)));
    Close();
}

}  // namespace
}  // namespace qbaltest
