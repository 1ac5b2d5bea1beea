// The building blocks of the sound effects: each adds one voice (a tone, a
// bell, a noise burst, a thump) into a mono sound at a start time, and
// Finish turns the sound into its WAV image with clean edges at its level.
#pragma once
#include "Audio_Synth.h"

namespace sfx {

using synth::Mono;

enum class Wave { kSine, kTriangle, kSaw, kPulse, kNarrow };

// A sound of `seconds`, silent.
inline Mono Sound(double seconds) { return Mono(static_cast<size_t>(synth::Samples(seconds)), 0.0f); }

// A tone from `fromHz` gliding exponentially to `toHz` over `glide` seconds,
// with an attack and an exponential decay (tau), lasting `seconds`; with
// `lowPass` above 0 it goes through a low pass at that cutoff.
struct Tone {
    double start = 0.0, seconds = 0.2;
    double fromHz = 440.0, toHz = 0.0, glide = 0.0;  // toHz 0: no glide
    Wave wave = Wave::kSine;
    double attack = 0.002, tau = 0.1;
    float amp = 1.0f;
    double lowPass = 0.0;
    double vibratoHz = 0.0, vibratoCents = 0.0;
};
void Add(Mono* sound, const Tone& tone);

// A struck bell: frequency modulation with a decaying index, a soft attack
// and a decay of tau seconds.
void Bell(Mono* sound, double start, double hz, double tau, float amp, double ratio = 3.5, double index = 2.0);

// A noise burst through a filter whose cutoff glides from `fromHz` to
// `toHz` over its length.
struct Burst {
    double start = 0.0, seconds = 0.1;
    synth::Svf::Mode mode = synth::Svf::kBand;
    double fromHz = 2000.0, toHz = 0.0, q = 1.0;  // toHz 0: fixed cutoff
    double attack = 0.001, tau = 0.05;
    float amp = 1.0f;
    uint32_t seed = 1;
};
void Add(Mono* sound, const Burst& burst);

// A low thump: a sine dropping from fromHz to toHz (tau seconds of drop) with
// an exponential decay.
void Thump(Mono* sound, double start, double fromHz, double toHz, double decay, float amp);

// A soft saturation over the whole sound (drive 1: gentle).
void Saturate(Mono* sound, float drive);

// The finished image: the edges faded (2 ms in, `fadeOutMs` out: longer for
// a reverb tail, so it dies away rather than stops) and the peak set.
std::vector<uint8_t> Finish(Mono sound, float peak, double fadeOutMs = 8.0);

}  // namespace sfx
