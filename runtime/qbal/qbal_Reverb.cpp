// The reverberator (eight damped feedback combs in parallel, then four
// all-passes in series, per channel) and the tremolo with its table-driven
// oscillators.
#include "qbal/qbal_Effects.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qbal {

// ---------------------------------------------------------------- reverb
namespace {
// Two effects process interleaved float frames in place, channel by channel up to kEffectChannels.
// The reverb feeds each sample through its channel's delay lines and blends the result with the
// dry signal; the tremolo scales each sample by an oscillator reading a wave table that the
// oscillators share. The constructors and SetParam clamp incoming values and store them where
// Process picks them up as it runs. Mix and intensity are advanced once per frame, also when
// bypassed or without channels, so they keep pace with time.
const int32_t kCombLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
const int32_t kAllPassLengths[4] = {556, 441, 341, 225};
constexpr int32_t kStereoSpread = 23;  // odd channels' lines are this much longer

// A failed allocation gives null, which Process skips; zeroing matters because the lines are read
// before they are first written.
float* ZeroedLine(int32_t length) {
    float* line = static_cast<float*>(Hook_Alloc(sizeof(float) * length));
    if (line) std::memset(line, 0, sizeof(float) * length);
    return line;
}
}  // namespace

Reverb1Effect::Reverb1Effect(const double* params) {
    // Four rounds of an even channel's filters followed by an odd channel's.
    for (int32_t round = 0; round < 4; ++round)
        for (int32_t odd = 0; odd < 2; ++odd) {
            // Round 1 with odd set is channel 3, which owns combs 24 to 31 and all-passes 12 to
            // 15; its first comb is 1116 + 23 = 1139 samples long.
            const int32_t channel = round * 2 + odd;
            for (int32_t k = 0; k < 8; ++k) {
                ReverbComb& comb = m_combs[channel * 8 + k];
                comb.length = kCombLengths[k] + odd * kStereoSpread;
                comb.buffer = ZeroedLine(comb.length);
            }
            for (int32_t k = 0; k < 4; ++k) {
                ReverbAllPass& pass = m_allPasses[channel * 4 + k];
                pass.length = kAllPassLengths[k] + odd * kStereoSpread;
                pass.buffer = ZeroedLine(pass.length);
            }
        }
    SetBypass(params[0]);
    SetParam(1, params[1]);
    SetParam(2, params[2]);
    m_mix.Reset(ClampParam(params[3], 0.0, 1.0));
}

Reverb1Effect::~Reverb1Effect() {
    for (ReverbComb& comb : m_combs) Hook_Free(comb.buffer);
    for (ReverbAllPass& pass : m_allPasses) Hook_Free(pass.buffer);
}

void Reverb1Effect::SetParam(int32_t index, double value) {
    switch (index) {
    case 0: SetBypass(value); break;
    case 1: {
        // Maps 0..1 to a feedback of about 0.7 to 0.98, so 0.5 gives 0.84. Staying below 1 makes
        // the echoes die away.
        const double size = std::fma(ClampParam(value, 0.0, 1.0), 0.2800000011920929, 0.699999988079071);
        m_size.store(size, std::memory_order_relaxed);
        for (ReverbComb& comb : m_combs) comb.feedback.store(ClampParam(size, 0.0, 1.0), std::memory_order_relaxed);
        break;
    }
    case 2: {
        const double damp = ClampParam(value, 0.0, 1.0) * 0.4000000059604645;
        m_damp.store(damp, std::memory_order_relaxed);
        const double damp1 = ClampParam(damp, 0.0, 1.0);
        for (ReverbComb& comb : m_combs) {
            // The two weights add up to 1, so damping dulls the highs without changing the level
            // of very low tones; a value of 0.5 gives 0.2 and 0.8.
            comb.damp1.store(damp1, std::memory_order_relaxed);
            comb.damp2.store(1 - damp1, std::memory_order_relaxed);
        }
        break;
    }
    case 3: m_mix.SetTarget(ClampParam(value, 0.0, 1.0)); break;
    default: break;
    }
}

void Reverb1Effect::Process(float* samples, int32_t channels, int32_t frames) {
    if (frames <= 0) return;
    if (channels < 1) {
        for (int32_t f = 0; f < frames; ++f) m_mix.Next();
        return;
    }
    const int32_t n = channels < kEffectChannels ? channels : kEffectChannels;
    const bool bypassed = IsBypassed();
    for (int32_t f = 0; f < frames; ++f) {
        const double m = m_mix.Next();
        // Bypass sets the wet share to 0, so the output equals the input while the filters keep
        // running and hold a current tail for when bypass ends.
        const double w = bypassed ? 0.0 : m;
        float* frame = samples + static_cast<size_t>(f) * channels;
        for (int32_t c = 0; c < n; ++c) {
            const float x = frame[c];
            const float input = x * 0.015f;
            float sum = 0.0f;
            for (int32_t k = 0; k < 8; ++k) {
                ReverbComb& comb = m_combs[c * 8 + k];
                if (!comb.buffer) continue;
                // The slot is read before it is overwritten, so it returns what was written
                // comb.length frames ago. The low-passed copy in comb.store, not out itself, is
                // fed back.
                const float out = comb.buffer[comb.index];
                comb.store = std::fma(comb.store, comb.damp1.load(std::memory_order_relaxed),
                                      out * comb.damp2.load(std::memory_order_relaxed));
                comb.buffer[comb.index] = static_cast<float>(
                    std::fma(comb.store, comb.feedback.load(std::memory_order_relaxed), static_cast<double>(input)));
                if (++comb.index >= comb.length) comb.index = 0;
                sum += out;
            }
            float a = sum;
            for (int32_t k = 0; k < 4; ++k) {
                ReverbAllPass& pass = m_allPasses[c * 4 + k];
                if (!pass.buffer) continue;
                const float b = pass.buffer[pass.index];
                // The line stores a + b * feedback while b - a goes on to the next filter, so a
                // must be changed only after the write.
                pass.buffer[pass.index] = static_cast<float>(std::fma(static_cast<double>(b), pass.feedback, static_cast<double>(a)));
                if (++pass.index >= pass.length) pass.index = 0;
                a = b - a;
            }
            const float d = static_cast<float>((1 - w) * x);
            frame[c] = static_cast<float>(a * w + d);
        }
    }
}

// ---------------------------------------------------------------- wave tables
namespace {
constexpr int32_t kTableSize = 512;

// Five shapes built by the first oscillator, freed at exit.
struct LfoWaveTables {
    std::atomic<double*> tables[5] = {};
    bool complete = false;

    void Build();
    // Runs at exit, before the allocator behind the hooks goes away.
    static void Release();
};
LfoWaveTables g_WaveTables;

// Run by each oscillator's constructor, and returns at once when all tables exist. A table that
// could not be allocated stays null, and complete stays false so that the next oscillator tries
// again.
void LfoWaveTables::Build() {
    if (complete) return;
    static const bool registered = std::atexit(&LfoWaveTables::Release) == 0;
    (void)registered;
    bool all = true;
    for (int32_t shape = 0; shape < 5; ++shape) {
        if (tables[shape].load()) continue;
        double* table = static_cast<double*>(Hook_Alloc(sizeof(double) * kTableSize));
        if (!table) {
            all = false;
            continue;
        }
        for (int32_t i = 0; i < kTableSize; ++i) {
            const double x = static_cast<double>(i) / kTableSize;
            switch (shape) {
            case 0: table[i] = 1 - x; break;
            case 1: table[i] = x; break;
            case 2: table[i] = (std::sin(std::fma(6.283185307179586, x, -1.5707963267948966)) + 1) * 0.5; break;
            case 3: table[i] = x < 0.5 ? 0.0 : 1.0; break;
            default: table[i] = x < 0.5 ? 2 * x : 2 - 2 * x; break;
            }
        }
        tables[shape].store(table);
    }
    complete = all;
}

void LfoWaveTables::Release() {
    for (int32_t shape = 4; shape >= 0; --shape) Hook_Free(g_WaveTables.tables[shape].exchange(nullptr));
    g_WaveTables.complete = false;
}

// A shape parameter as an index: truncated, NaN and negatives 0, above 4 is 4.
int32_t ShapeIndex(double value) {
    if (!(value > 0)) return 0;
    if (value > 4) return 4;
    return static_cast<int32_t>(value);
}
}  // namespace

// ---------------------------------------------------------------- oscillator
TremoloLfo::TremoloLfo() { g_WaveTables.Build(); }

// The increment is the part of a cycle covered per sample: 5 Hz at 48000 is about 0.000104.
void TremoloLfo::SetRate(double rate) {
    const double r = ClampParam(rate, 0.0, 20.0);
    m_rate.store(r, std::memory_order_relaxed);
    // Without a sample rate the oscillator stands still (an infinite step would never wrap).
    m_increment.store(m_sampleRate > 0 ? r / m_sampleRate : 0.0, std::memory_order_relaxed);
}

// m_rate is kept apart from the increment so that a new sample rate can rework it, and the two
// setters may come in either order.
void TremoloLfo::SetSampleRate(int32_t rate) {
    m_sampleRate = rate;
    m_increment.store(rate > 0 ? m_rate.load(std::memory_order_relaxed) / rate : 0.0, std::memory_order_relaxed);
}

// Moves the running phase by the change in offset alone, so the oscillator is not restarted: going
// from 0.25 to 0.5 at phase 0.9 gives 1.15, wrapped to 0.15.
void TremoloLfo::SetOffset(double offset) {
    double phase = m_phase.load(std::memory_order_relaxed) + (offset - m_offset.load(std::memory_order_relaxed));
    m_offset.store(offset, std::memory_order_relaxed);
    while (phase >= 1) phase -= 1;
    while (phase < 0) phase += 1;
    m_phase.store(phase, std::memory_order_relaxed);
}

void TremoloLfo::SetPhase(double phase, bool addOffset) {
    if (addOffset) phase = m_offset.load(std::memory_order_relaxed) + phase;
    double fraction = phase - std::trunc(phase);
    if (fraction < 0) fraction += 1;
    m_phase.store(fraction, std::memory_order_relaxed);
}

void TremoloLfo::SetShape(int32_t shape) { m_shape.store(shape <= 0 ? 0 : shape > 4 ? 4 : shape, std::memory_order_relaxed); }

double TremoloLfo::Next() {
    const double* table = g_WaveTables.tables[m_shape.load(std::memory_order_relaxed)].load(std::memory_order_relaxed);
    // A gain of 1 leaves the sound unchanged if the table is missing.
    if (!table) return 1.0;
    double phase = m_phase.load(std::memory_order_relaxed);
    const double p = phase * kTableSize;
    int32_t i = static_cast<int32_t>(p);
    const double f = p - i;
    // Adding 1 to a tiny negative phase can round to exactly 1.0, which makes i 512; this brings
    // it back to 0.
    if (i > kTableSize - 1) i -= kTableSize;
    const double y0 = table[i];
    // The last entry blends into the first, as the wave repeats. For the rising ramp, phase 0.3
    // gives p = 153.6, so entries 153 and 154 blend at 0.6 into 0.3.
    const double y1 = i == kTableSize - 1 ? table[0] : table[i + 1];
    phase += m_increment.load(std::memory_order_relaxed);
    while (phase >= 1) phase -= 1;
    m_phase.store(phase, std::memory_order_relaxed);
    return std::fma(y1 - y0, f, y0);
}

// ---------------------------------------------------------------- tremolo
TremoloEffect::TremoloEffect(const double* params, const DeviceParams* device) {
    const DeviceParams none = {0, 0};
    // OnDeviceChange reads through the pointer, so a null device is replaced by one with rate 0,
    // which holds the oscillators still.
    OnDeviceChange(device ? device : &none);
    SetBypass(params[0]);
    const double rate = ClampParam(params[1], 0.0, 20.0);
    for (TremoloLfo& lfo : m_lfos) lfo.SetRate(rate);
    const double offset = ClampParam(params[3], 0.0, 1.0);
    for (int32_t c = 1; c < kEffectChannels; c += 2) m_lfos[c].SetOffset(offset);
    const int32_t shape = ShapeIndex(params[4]);
    for (TremoloLfo& lfo : m_lfos) lfo.SetShape(shape);
    m_intensity.Reset(ClampParam(params[2], 0.0, 1.0));
}

void TremoloEffect::OnDeviceChange(const DeviceParams* device) {
    for (TremoloLfo& lfo : m_lfos) lfo.SetSampleRate(device->sampleRate);
    // Realigns the oscillators to the first one, as Process advances only those of the channels it
    // is given. With the first at 0.1 and an odd channel's offset at 0.25, that channel goes to
    // 0.35.
    const double phase = m_lfos[0].GetPhase();
    for (TremoloLfo& lfo : m_lfos) lfo.SetPhase(phase, true);
}

void TremoloEffect::SetParam(int32_t index, double value) {
    switch (index) {
    case 0: SetBypass(value); break;
    case 1:
        for (TremoloLfo& lfo : m_lfos) lfo.SetRate(ClampParam(value, 0.0, 20.0));
        break;
    case 2: m_intensity.target.store(ClampParam(value, 0.0, 1.0), std::memory_order_relaxed); break;
    case 3:
        for (int32_t c = 1; c < kEffectChannels; c += 2) m_lfos[c].SetOffset(ClampParam(value, 0.0, 1.0));
        break;
    case 4:
        for (TremoloLfo& lfo : m_lfos) lfo.SetShape(ShapeIndex(value));
        break;
    default: break;
    }
}

void TremoloEffect::Process(float* samples, int32_t channels, int32_t frames) {
    if (frames <= 0) return;
    if (channels <= 0) {
        for (int32_t f = 0; f < frames; ++f) m_intensity.Next();
        return;
    }
    const int32_t n = channels < kEffectChannels ? channels : kEffectChannels;
    for (int32_t f = 0; f < frames; ++f) {
        const double e = m_intensity.Next();
        float* frame = samples + static_cast<size_t>(f) * channels;
        if (IsBypassed()) {
            // The oscillators keep turning during bypass, so the tremolo resumes where it would
            // have been.
            for (int32_t c = 0; c < n; ++c) m_lfos[c].Next();
            continue;
        }
        for (int32_t c = 0; c < n; ++c) {
            const double l = m_lfos[c].Next();
            const double x = frame[c];
            const float d = static_cast<float>((1 - e) * x);
            // The gain is 1 - e * (1 - l): intensity 0.5 with the oscillator at 0.2 gives 0.5 *
            // 0.2 + 0.5 = 0.6.
            frame[c] = static_cast<float>(e * (l * x) + d);
        }
    }
}

}  // namespace qbal
