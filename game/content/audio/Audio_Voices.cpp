// The sound effects' voices.
#include "Audio_Voices.h"

#include <algorithm>

namespace sfx {

using synth::kRate;
using synth::Samples;

namespace {
// The sample range [from, to) of a voice starting at `start` for `seconds`,
// clipped to the sound.
void Span(const Mono& sound, double start, double seconds, size_t* from, size_t* to) {
    *from = std::min(sound.size(), static_cast<size_t>(std::max(0, Samples(start))));
    *to = std::min(sound.size(), *from + static_cast<size_t>(std::max(0, Samples(seconds))));
}

// The frequency at time t of a glide from `from` to `to` over `glide` seconds.
double GlideHz(double from, double to, double glide, double t) {
    // A target or glide time of zero or less means a steady pitch, which also keeps the division
    // and the power below defined.
    if (to <= 0.0 || glide <= 0.0) return from;
    const double f = std::min(t / glide, 1.0);
    // Equal times cover equal musical intervals: an octave from 330 Hz stands at about 466 Hz
    // halfway, not 495. Past the glide time the pitch stays at `to`.
    return from * std::pow(to / from, f);
}
}  // namespace

// Mixes the voice into what the sound already holds. Oscillator and filter start fresh on each
// call, so voices do not affect one another.
void Add(Mono* sound, const Tone& tone) {
    size_t from, to;
    Span(*sound, tone.start, tone.seconds, &from, &to);
    synth::Osc osc;
    synth::Svf filter;
    if (tone.lowPass > 0.0) filter.Set(tone.lowPass, 0.7);
    for (size_t i = from; i < to; ++i) {
        const double t = static_cast<double>(i - from) / kRate;
        double hz = GlideHz(tone.fromHz, tone.toHz, tone.glide, t);
        // Cents are 1200ths of an octave, so a depth of 25 sways the pitch by about 1.5 percent
        // each way.
        if (tone.vibratoCents > 0.0)
            hz *= std::pow(2.0, tone.vibratoCents / 1200.0 * std::sin(synth::kTau * tone.vibratoHz * t));
        float v = 0.0f;
        switch (tone.wave) {
            case Wave::kSine: v = osc.Sine(hz); break;
            case Wave::kTriangle: v = osc.Triangle(hz); break;
            case Wave::kSaw: v = osc.Saw(hz); break;
            case Wave::kPulse: v = osc.Pulse(hz, 0.5); break;
            case Wave::kNarrow: v = osc.Pulse(hz, 0.125); break;
        }
        if (tone.lowPass > 0.0) v = filter.Run(v, synth::Svf::kLow);
        // The last 3 ms of a voice fade to silence whatever its decay left.
        const double left = static_cast<double>(to - i) / kRate;
        // `to` is already clipped to the sound, so a voice cut short by the buffer's end fades out
        // too.
        const float tail = left < 0.003 ? static_cast<float>(left / 0.003) : 1.0f;
        (*sound)[i] += tone.amp * synth::Perc(t, tone.attack, tone.tau) * tail * v;
    }
}

// One sine bends the phase of another. The bend fades in about a third of the time the loudness
// does, so a note starts bright and ends nearly pure; a ratio that is not whole gives clashing,
// metallic partials.
void Bell(Mono* sound, double start, double hz, double tau, float amp, double ratio, double index) {
    size_t from, to;
    // After six time constants the decay is down to about 0.25 percent, so little is lost by
    // stopping there.
    Span(*sound, start, tau * 6.0, &from, &to);
    double carrier = 0.0, modulator = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double t = static_cast<double>(i - from) / kRate;
        const double depth = index * std::exp(-t / (tau * 0.35));
        const double v = std::sin(synth::kTau * carrier + depth * std::sin(synth::kTau * modulator));
        // The two phases are kept apart because `ratio` need not be whole; dropping whole cycles
        // does not change the sines.
        carrier += hz / kRate;
        modulator += hz * ratio / kRate;
        carrier -= std::floor(carrier);
        modulator -= std::floor(modulator);
        const double left = static_cast<double>(to - i) / kRate;
        const double tail = left < 0.003 ? left / 0.003 : 1.0;
        (*sound)[i] += amp * synth::Perc(t, 0.001, tau) * static_cast<float>(tail * v);
    }
}

void Add(Mono* sound, const Burst& burst) {
    size_t from, to;
    Span(*sound, burst.start, burst.seconds, &from, &to);
    // Spreads small neighbouring seeds far apart, so that variants get different noise while each
    // seed repeats exactly.
    synth::Noise noise(burst.seed * 2654435761u + 17u);
    synth::Svf filter;
    for (size_t i = from; i < to; ++i) {
        const double t = static_cast<double>(i - from) / kRate;
        // The cutoff moves every 16 samples, about 0.36 ms, which saves a tangent and a power on
        // the others. The test holds at the first sample, so the filter is set before it runs.
        if ((i - from) % 16 == 0) filter.Set(GlideHz(burst.fromHz, burst.toHz, burst.seconds, t), burst.q);
        const float v = filter.Run(noise.Next(), burst.mode);
        const double left = static_cast<double>(to - i) / kRate;
        const float tail = left < 0.003 ? static_cast<float>(left / 0.003) : 1.0f;
        (*sound)[i] += burst.amp * synth::Perc(t, burst.attack, burst.tau) * tail * v;
    }
}

void Thump(Mono* sound, double start, double fromHz, double toHz, double decay, float amp) {
    size_t from, to;
    Span(*sound, start, decay * 6.0, &from, &to);
    double phase = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double t = static_cast<double>(i - from) / kRate;
        // The drop has its own 30 ms time constant, whatever `decay` is: from 150 towards 55 Hz,
        // the pitch is near 90 Hz after 30 ms.
        const double hz = toHz + (fromHz - toHz) * std::exp(-t / 0.03);
        const double left = static_cast<double>(to - i) / kRate;
        const double tail = left < 0.003 ? left / 0.003 : 1.0;
        (*sound)[i] += amp * static_cast<float>(std::sin(synth::kTau * phase) * std::exp(-t / decay) * tail);
        // Summing the phase step by step keeps the wave continuous while the pitch falls. It
        // starts at 0, so the thump needs no attack ramp.
        phase += hz / kRate;
        phase -= std::floor(phase);
    }
}

void Saturate(Mono* sound, float drive) {
    // Makes an input of 1 come out as 1. With drive 2.5, 0.5 becomes about 0.86, so quiet parts
    // rise towards loud ones. The drive must not be zero, and the effect depends on the level of
    // the mix so far.
    const float norm = 1.0f / std::tanh(drive);
    for (float& x : *sound) x = std::tanh(x * drive) * norm;
}

std::vector<uint8_t> Finish(Mono sound, float peak, double fadeOutMs) {
    // The fades come before the scaling: a peak inside a faded edge would otherwise leave the
    // result below `peak`.
    synth::FadeEdges(&sound, 2.0, fadeOutMs);
    synth::Normalise(&sound, peak);
    return synth::WavImage(sound);
}

}  // namespace sfx
