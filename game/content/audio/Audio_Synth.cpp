// Sound synthesis primitives. Sections: oscillators, filters and envelopes,
// reverb and echo, levels and WAV images.
#include "Audio_Synth.h"

#include "Pack_Wav.h"

#include <algorithm>
#include <array>

namespace synth {

// ---------------------------------------------------------------------------
// Oscillators

namespace {
// The polynomial correction of a unit step at phase 0 for a phase advancing
// dt per sample.
double PolyBlep(double t, double dt) {
    // Just after the step the value climbs from -1 at the edge to 0 one sample later: t = dt / 2
    // gives 0.5 + 0.5 - 0.25 - 1 = -0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // Just before the step it climbs from 0 to 1, so a jump from -1 to 1 with this added meets at
    // 0 from both sides.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The floor brings the phase back into one cycle even when dt spans several; the wave formulas and
// PolyBlep rely on that range.
void Advance(double* phase, double dt) {
    *phase += dt;
    *phase -= std::floor(*phase);
}
}  // namespace

// Like the other waves, it reads the phase before advancing it, so a fresh oscillator's first
// sample is exactly 0.
float Osc::Sine(double hz) {
    const double v = std::sin(kTau * phase);
    Advance(&phase, hz / kRate);
    return static_cast<float>(v);
}

// Runs from -1 at phase 0 up to 1 at phase 0.5 and back. It has corners but no jumps, so it takes
// no PolyBlep correction.
float Osc::Triangle(double hz) {
    const double v = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    Advance(&phase, hz / kRate);
    return static_cast<float>(v);
}

float Osc::Saw(double hz) {
    // The cap of half a cycle per sample keeps PolyBlep's two windows from overlapping; above
    // 22050 Hz the pitch rises no further.
    const double dt = std::min(hz / kRate, 0.5);
    // The saw drops from 1 to -1 at the wrap, a downward step, so the correction is subtracted: at
    // phase 0 the result is -1 + 1 = 0.
    const double v = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    Advance(&phase, dt);
    return static_cast<float>(v);
}

float Osc::Pulse(double hz, double width) {
    const double dt = std::min(hz / kRate, 0.5);
    double v = phase < width ? 1.0 : -1.0;
    v += PolyBlep(phase, dt);
    // Shifts the phase so that the falling edge at `width` sits at 0, where PolyBlep expects it.
    // With width 0.125, phase 0.1 becomes -0.025 and wraps to 0.975, just before the edge.
    double falling = phase - width;
    falling -= std::floor(falling);
    v -= PolyBlep(falling, dt);
    Advance(&phase, dt);
    return static_cast<float>(v);
}

// ---------------------------------------------------------------------------
// Filters and envelopes

void Svf::Set(double hz, double q) {
    // The tangent below grows without bound towards half the sample rate, so the cutoff stops at
    // 19845 Hz.
    hz = std::clamp(hz, 10.0, 0.45 * kRate);
    g = static_cast<float>(std::tan(3.141592653589793 * hz / kRate));
    // k is the damping, the inverse of q; the floor of 0.05 avoids a division by zero and holds k
    // to 20 at most.
    k = static_cast<float>(1.0 / std::max(q, 0.05));
    // These factors solve the filter's feedback in advance, so Run needs no iteration. The
    // memories ic1 and ic2 are left alone, which lets a sweep call Set in mid-sound without a
    // restart.
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

// v1 is the band output and v2 the low one; ic1 and ic2 carry the two integrators to the next
// sample, so each signal needs its own Svf and its samples in order.
float Svf::Run(float x, Mode mode) {
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    switch (mode) {
        case kLow: return v2;
        case kBand: return v1;
        // High is what remains of the input once the damped band and the low part are taken out.
        case kHigh: return x - k * v1 - v2;
    }
    return v2;
}

float Adsr(double t, double attack, double decay, double sustain, double release, double hold) {
    if (t < 0) return 0.0f;
    auto held = [&](double at) {
        if (at < attack) return at / attack;
        return sustain + (1.0 - sustain) * std::exp(-(at - attack) / decay);
    };
    // Release starts from the level reached at `hold`, not from `sustain`, so a note let go early
    // does not jump: with attack 0.1 and hold 0.05 it falls from 0.5.
    if (t < hold) return static_cast<float>(held(t));
    const double from = held(hold);
    const double gone = (t - hold) / release;
    return gone >= 1.0 ? 0.0f : static_cast<float>(from * (1.0 - gone));
}

// ---------------------------------------------------------------------------
// Reverb and echo

namespace {
// Delay lengths in samples, from about 25 to 37 ms for the combs. They differ so that the repeats
// do not pile up on the same instants.
constexpr std::array<int32_t, 8> kCombs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int32_t, 4> kAllPasses = {556, 441, 341, 225};
constexpr int32_t kSpread = 23;

// A ring buffer that feeds back on itself. The slot is read before it is overwritten, so the delay
// equals the line's length, and `store` smooths the signal on each trip, so highs die first. The
// line must not be empty when Run is called.
struct Comb {
    std::vector<float> line;
    size_t at = 0;
    float store = 0.0f;
    float Run(float x, float feedback, float damp) {
        const float out = line[at];
        store = out * (1.0f - damp) + store * damp;
        line[at] = x + store * feedback;
        if (++at == line.size()) at = 0;
        return out;
    }
};

// Thickens the combs' echoes: part of the input passes at once, inverted, and the rest returns in
// repeats that halve each time.
struct AllPass {
    std::vector<float> line;
    size_t at = 0;
    float Run(float x) {
        const float delayed = line[at];
        line[at] = x + delayed * 0.5f;
        if (++at == line.size()) at = 0;
        return delayed - x;
    }
};

// One side of the reverb.
struct ReverbSide {
    std::array<Comb, 8> combs;
    std::array<AllPass, 4> allPasses;
    explicit ReverbSide(int32_t spread) {
        for (size_t i = 0; i < combs.size(); ++i) combs[i].line.assign(static_cast<size_t>(kCombs[i] + spread), 0.0f);
        for (size_t i = 0; i < allPasses.size(); ++i)
            allPasses[i].line.assign(static_cast<size_t>(kAllPasses[i] + spread), 0.0f);
    }
    // The combs run side by side on the same input and are summed; the all-passes then run in
    // series on that sum.
    float Run(float x, float feedback, float damp) {
        float sum = 0.0f;
        for (Comb& comb : combs) sum += comb.Run(x, feedback, damp);
        for (AllPass& pass : allPasses) sum = pass.Run(sum);
        return sum;
    }
};

// Offsets the gain of eight summed combs. At feedback 0.8 a steady input grows fivefold in each,
// 40 times in all, and 0.015 brings that to 0.6.
constexpr float kReverbInput = 0.015f;
}  // namespace

void Reverb(Stereo* buffer, const ReverbSettings& s, bool circular) {
    ReverbSide left(0), right(kSpread);
    // Feedback must stay below 1 or the combs would never die away.
    const float feedback = std::clamp(s.size, 0.0f, 0.98f);
    const float damp = std::clamp(s.damp, 0.0f, 1.0f);
    const size_t n = buffer->Frames();
    // Pass 0 only fills the delay lines and must leave the buffer untouched, since pass 1 reads
    // the same input again.
    for (int pass = circular ? 0 : 1; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            const float in = (buffer->l[i] + buffer->r[i]) * kReverbInput;
            const float wl = left.Run(in, feedback, damp), wr = right.Run(in, feedback, damp);
            if (pass == 1) {
                buffer->l[i] = s.dry * buffer->l[i] + s.wet * wl;
                buffer->r[i] = s.dry * buffer->r[i] + s.wet * wr;
            }
        }
    }
}

// The input is doubled to match a stereo buffer with equal sides. The buffer does not grow, so the
// caller must leave room at its end for the tail.
void Reverb(Mono* buffer, const ReverbSettings& s) {
    ReverbSide side(0);
    const float feedback = std::clamp(s.size, 0.0f, 0.98f);
    const float damp = std::clamp(s.damp, 0.0f, 1.0f);
    for (float& x : *buffer) x = s.dry * x + s.wet * side.Run(x * kReverbInput * 2.0f, feedback, damp);
}

void PingPong(Stereo* buffer, double seconds, float feedback, float wet, float dry, bool circular) {
    // At least one sample, because the loop reads slot 0 before anything else.
    const size_t delay = static_cast<size_t>(std::max<int32_t>(1, Samples(seconds)));
    std::vector<float> lineL(delay, 0.0f), lineR(delay, 0.0f);
    OnePole softL, softR;
    // The filters sit inside the feedback loop, so each repeat is duller than the one before.
    softL.Set(4500.0);
    softR.Set(4500.0);
    size_t at = 0;
    const size_t n = buffer->Frames();
    for (int pass = circular ? 0 : 1; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            // Both outputs are read before either line is written. A sound is heard on the left
            // after one delay, on the right after two and on the left again after three.
            const float outL = lineL[at], outR = lineR[at];
            const float in = 0.5f * (buffer->l[i] + buffer->r[i]);
            // The left line takes the input and the right line's repeats;
            // the right line takes the left's, so the echo swaps sides.
            lineL[at] = softL.Low(in + outR * feedback);
            lineR[at] = softR.Low(outL * feedback);
            if (++at == delay) at = 0;
            if (pass == 1) {
                buffer->l[i] = dry * buffer->l[i] + wet * outL;
                buffer->r[i] = dry * buffer->r[i] + wet * outR;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Levels and WAV images

void FadeEdges(Mono* sound, double inMs, double outMs) {
    const size_t n = sound->size();
    // Fades longer than the sound are cut to its length; where the two overlap, their gains
    // multiply.
    const size_t in = std::min(n, static_cast<size_t>(Samples(inMs / 1000.0)));
    const size_t out = std::min(n, static_cast<size_t>(Samples(outMs / 1000.0)));
    // The gain starts at 0, so the outermost samples become exactly silent. A fade of zero samples
    // skips the loop and its division.
    for (size_t i = 0; i < in; ++i) (*sound)[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i) (*sound)[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

void Normalise(Mono* sound, float peak) {
    float high = 0.0f;
    for (float x : *sound) high = std::max(high, std::fabs(x));
    // A silent or empty sound has no peak to scale by and is left as it is.
    if (high <= 0.0f) return;
    const float scale = peak / high;
    for (float& x : *sound) x *= scale;
}

void Normalise(Stereo* sound, float peak) {
    float high = 0.0f;
    // One peak is taken over both sides, so a single scale keeps the stereo balance.
    for (size_t i = 0; i < sound->Frames(); ++i) high = std::max({high, std::fabs(sound->l[i]), std::fabs(sound->r[i])});
    if (high <= 0.0f) return;
    const float scale = peak / high;
    for (size_t i = 0; i < sound->Frames(); ++i) {
        sound->l[i] *= scale;
        sound->r[i] *= scale;
    }
}

Level Measure(const float* samples, size_t count) {
    Level level;
    double peak = 0.0, sum = 0.0;
    for (size_t i = 0; i < count; ++i) {
        peak = std::max(peak, static_cast<double>(std::fabs(samples[i])));
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    // The peak is an amplitude and takes 20 log; the sum holds squares and takes 10 log. A
    // constant 0.5 gives about -6 dB for both. Silence or a zero count keeps the -200 defaults and
    // avoids dividing by zero.
    if (peak > 0.0) level.peakDb = 20.0 * std::log10(peak);
    if (sum > 0.0) level.rmsDb = 10.0 * std::log10(sum / static_cast<double>(count));
    return level;
}


std::vector<uint8_t> WavImage(const Mono& sound) {
    std::vector<uint8_t> wav = Pack::WavHeader(static_cast<uint32_t>(sound.size()), 1, kRate);
    for (float x : sound) Pack::AppendWavSample(wav, x);
    return wav;
}

std::vector<uint8_t> WavImage(const Stereo& sound) {
    // The header is given frames, not single samples. Each frame then appends left before right,
    // and `r` must be as long as `l`, which alone sets the count.
    std::vector<uint8_t> wav = Pack::WavHeader(static_cast<uint32_t>(sound.Frames()), 2, kRate);
    for (size_t i = 0; i < sound.Frames(); ++i) {
        Pack::AppendWavSample(wav, sound.l[i]);
        Pack::AppendWavSample(wav, sound.r[i]);
    }
    return wav;
}

}  // namespace synth
