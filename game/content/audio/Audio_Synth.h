// Sound synthesis for the game's effects and music: band-limited oscillators,
// noise, envelopes, filters, a stereo reverb and delay, level measures and
// 16-bit PCM WAV images. Everything is deterministic: the same code makes the
// same samples on every machine.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int32_t kRate = 44100;
constexpr double kTau = 6.283185307179586;

// The frequency of a MIDI note number (69 is A4, 440 Hz).
inline double NoteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
// Seconds to whole samples.
inline int32_t Samples(double seconds) { return static_cast<int32_t>(std::lround(seconds * kRate)); }

// White noise from a fixed seed, uniform in [-1, 1).
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed = 0x2545F491u) : state(seed ? seed : 1u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
};

// An oscillator with its phase in cycles. Saw and pulse are band-limited by
// polynomial steps at their edges, so high notes do not alias into noise.
struct Osc {
    double phase = 0.0;
    float Sine(double hz);
    float Triangle(double hz);
    float Saw(double hz);
    float Pulse(double hz, double width = 0.5);
};

// A state-variable filter (trapezoidal, stable under fast cutoff sweeps);
// Set before Run whenever the cutoff or resonance changes.
struct Svf {
    enum Mode { kLow, kBand, kHigh };
    float ic1 = 0.0f, ic2 = 0.0f;
    float g = 0.0f, k = 1.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    // Cutoff in Hz (clamped below Nyquist) and resonance q (0.5 flat .. 20 sharp).
    void Set(double hz, double q);
    float Run(float x, Mode mode);
};

// A one-pole smoother: low pass with coefficient from a cutoff.
struct OnePole {
    float z = 0.0f, a = 0.0f;
    void Set(double hz) { a = static_cast<float>(std::exp(-kTau * hz / kRate)); }
    float Low(float x) { return z = x + a * (z - x); }
    float High(float x) { return x - Low(x); }
};

// Attack-decay-sustain-release level at time t (seconds) of a note held for
// `hold` seconds; attack and release are linear, decay exponential.
float Adsr(double t, double attack, double decay, double sustain, double release, double hold);
// An exponential decay to 1/e in tau seconds, with a linear attack.
inline float Perc(double t, double attack, double tau) {
    if (t < 0) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / tau));
}

// A mono sound under construction.
using Mono = std::vector<float>;

// Stereo samples, one vector per side.
struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(size_t frames = 0) : l(frames, 0.0f), r(frames, 0.0f) {}
    size_t Frames() const { return l.size(); }
};

// A Schroeder-Moorer reverb (eight combs and four all-passes a side, the
// right side's delays spread a little longer for width). Process runs the
// buffer through it twice when `circular` is set and keeps the second pass,
// so a looping buffer's tail wraps round into its start.
struct ReverbSettings {
    float size = 0.8f;  // comb feedback, 0..0.98
    float damp = 0.3f;  // high loss in the tail, 0..1
    float wet = 0.3f;
    float dry = 1.0f;  // 0 for a send bus: only the reverb comes out
};
void Reverb(Stereo* buffer, const ReverbSettings& settings, bool circular);
void Reverb(Mono* buffer, const ReverbSettings& settings);

// A ping-pong echo: `seconds` between repeats, each repeat `feedback` of the
// last and softened; levels `wet` and `dry`. Circular as Reverb.
void PingPong(Stereo* buffer, double seconds, float feedback, float wet, float dry, bool circular);

// Fades the first and last samples linearly (milliseconds), so a sound never
// starts or stops on a step.
void FadeEdges(Mono* sound, double inMs, double outMs);
// Scales the sound so its peak is `peak` (0..1).
void Normalise(Mono* sound, float peak);
void Normalise(Stereo* sound, float peak);

// Peak and root-mean-square level in dB below full scale.
struct Level {
    double peakDb = -200.0, rmsDb = -200.0;
};
Level Measure(const float* samples, size_t count);

// 16-bit PCM WAV images; samples outside [-1, 1] are clamped.
std::vector<uint8_t> WavImage(const Mono& sound);
std::vector<uint8_t> WavImage(const Stereo& sound);

}  // namespace synth
