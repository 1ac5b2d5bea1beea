// The music renderer. Sections: notation, the loop and its buses, drums,
// pitched parts, the mix.
#include "Music_Engine.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace music {

using synth::Mono;
using synth::NoteHz;
using synth::Stereo;
using synth::Svf;

// ---------------------------------------------------------------------------
// Notation

namespace {
// The pitch class of a note name's letter and accidental; `at` moves past them.
int PitchClass(const std::string& text, size_t* at) {
    // Semitones above C, in letter order starting from A, so A is 9 and C is 0.
    static const int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (*at >= text.size() || text[*at] < 'A' || text[*at] > 'G') throw std::invalid_argument("bad note name: " + text);
    int pc = kLetters[text[*at] - 'A'];
    ++*at;
    // At most one accidental is taken. In "Bb" the flat lowers 11 to 10. For a chord such as
    // "F#m7", `at` then rests on "m7", which Voicing passes on as the quality.
    if (*at < text.size() && text[*at] == '#') ++pc, ++*at;
    else if (*at < text.size() && text[*at] == 'b') --pc, ++*at;
    // Adding 12 before the remainder keeps a lowered C from going negative: -1 becomes 11. A
    // raised B wraps the other way, from 12 to 0.
    return (pc + 12) % 12;
}

double ParsePitch(const std::string& name) {
    size_t at = 0;
    const int pc = PitchClass(name, &at);
    if (at >= name.size() || name[at] < '0' || name[at] > '9') throw std::invalid_argument("bad octave: " + name);
    const int octave = std::stoi(name.substr(at));
    // Octave 4 starts at 60, so "A4" gives 12 * 5 + 9 = 69 and "C4" gives 60.
    return 12.0 * (octave + 1) + pc;
}

std::vector<std::string> Tokens(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;) tokens.push_back(token);
    return tokens;
}
}  // namespace

// `beat` runs along the whole line while `bar` stays at the start of the current measure, so their
// difference is what the measure has filled so far.
std::vector<Note> Line(const std::string& text) {
    std::vector<Note> notes;
    double beat = 0.0, bar = 0.0;
    // Each measure, closed by "|" or the end of the line, lasts four beats.
    auto closeBar = [&] {
        // An exact comparison of doubles works here because lengths are whole quarters of a beat,
        // which binary fractions hold without rounding.
        if (beat - bar != 4.0) throw std::invalid_argument("a measure of " + std::to_string(beat - bar) + " beats in: " + text);
        bar = beat;
    };
    for (const std::string& token : Tokens(text)) {
        if (token == "|") {
            closeBar();
            continue;
        }
        const size_t colon = token.find(':');
        if (colon == std::string::npos || colon + 1 >= token.size())
            throw std::invalid_argument("a note needs a length: " + token);
        // Sixteenths become beats: "A5:3" lasts 0.75. A length that doesn't start with a number
        // makes std::stoi throw.
        const double beats = std::stoi(token.substr(colon + 1)) / 4.0;
        const std::string name = token.substr(0, colon);
        // A rest stores no note but still moves `beat` on below, which is what leaves the gap.
        if (name != "-") notes.push_back({beat, beats, ParsePitch(name)});
        beat += beats;
    }
    // The last measure has no "|" of its own and is checked here. "|" therefore separates
    // measures: an empty line, or a "|" at the very end, leaves a measure of 0 beats and throws.
    closeBar();
    return notes;
}

namespace {
// Semitones above the root. The empty quality is the major triad, and an unlisted quality stops
// the render rather than falling back to a default.
std::vector<int> Intervals(const std::string& quality) {
    if (quality.empty()) return {0, 4, 7};
    if (quality == "m") return {0, 3, 7};
    if (quality == "7") return {0, 4, 7, 10};
    if (quality == "m7") return {0, 3, 7, 10};
    if (quality == "maj7") return {0, 4, 7, 11};
    if (quality == "sus2") return {0, 2, 7};
    if (quality == "sus4") return {0, 5, 7};
    if (quality == "dim") return {0, 3, 6};
    throw std::invalid_argument("unknown chord quality: " + quality);
}
}  // namespace

// Each chord tone takes its first place at or above `low`, so the voicing stays within one octave
// and may come out inverted. "F" from 58 has the pitch classes 5, 9 and 0, which land on 65, 69
// and 60 and sort to 60, 65, 69.
std::vector<double> Voicing(const std::string& chord, double low) {
    size_t at = 0;
    const int root = PitchClass(chord, &at);
    std::vector<double> notes;
    for (int interval : Intervals(chord.substr(at))) {
        // Starts from the C at or below `low`, so one step of 12 is enough to reach the range.
        double note = std::floor(low / 12.0) * 12.0 + (root + interval) % 12;
        while (note < low) note += 12.0;
        notes.push_back(note);
    }
    // Callers index the voicing from the lowest note up, as the menu's arpeggio does, so the order
    // must be by pitch and not by interval.
    std::sort(notes.begin(), notes.end());
    return notes;
}

// The same placing as in Voicing for the root alone, with the quality ignored. From 33, "A" stays
// at 24 + 9 = 33, while "F" starts at 29 and moves up to 41.
double Root(const std::string& chord, double low) {
    size_t at = 0;
    const int root = PitchClass(chord, &at);
    double note = std::floor(low / 12.0) * 12.0 + root;
    while (note < low) note += 12.0;
    return note;
}

std::vector<std::string> Chords(const std::string& text) { return Tokens(text); }

std::vector<std::string> Progression(std::initializer_list<Phrase> phrases) {
    // The empty entry at index 0 lets BarOf use a measure number, which counts from 1, directly as
    // the index.
    std::vector<std::string> chords{""};
    for (const Phrase& phrase : phrases)
        for (int i = 0; i < phrase.times; ++i)
            for (const std::string& c : Chords(phrase.chords)) chords.push_back(c);
    return chords;
}

Bar BarOf(int32_t measure, const std::vector<std::string>& progression, double voicingLow, double rootLow) {
    // The index is not checked: `measure` must lie between 1 and the number of chords in the
    // progression. Measure 0 would reach the empty entry, and PitchClass would throw on it.
    const std::string& chord = progression[static_cast<size_t>(measure)];
    return {Song::MeasureBeat(measure), chord, Voicing(chord, voicingLow), Root(chord, rootLow)};
}

// ---------------------------------------------------------------------------
// The loop and its buses

Song::Song(const TrackInfo& track)
    : m_track(track),
      m_frames(LoopFrames(track)),
      m_dry(static_cast<size_t>(m_frames)),
      m_ducked(static_cast<size_t>(m_frames)),
      m_reverbSend(static_cast<size_t>(m_frames)),
      m_echoSend(static_cast<size_t>(m_frames)),
      m_duck(static_cast<size_t>(m_frames), 1.0f) {}

void Song::Put(Stereo* bus, int64_t start, const Mono& voice, float pan, float gain) {
    // Pan -1 .. 1 maps to an angle of 0 .. a quarter turn, so cosine and sine share the power
    // evenly between the sides.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.7853982f;
    // The factor of root two brings the centre back to unity: 0.7071 * 1.4142 = 1 on both sides. A
    // voice panned hard to one side gets 1.414 there and 0 on the other.
    const float gl = gain * std::cos(angle) * 1.41421356f, gr = gain * std::sin(angle) * 1.41421356f;
    // In C++ the remainder keeps the sign of `start`, hence the second step: with 1000 frames, a
    // start of -10 becomes 990.
    size_t at = static_cast<size_t>(((start % m_frames) + m_frames) % m_frames);
    for (float v : voice) {
        bus->l[at] += gl * v;
        bus->r[at] += gr * v;
        // Wrapping inside the loop lets a voice longer than the track go round more than once,
        // adding onto itself.
        if (++at == static_cast<size_t>(m_frames)) at = 0;
    }
}

void Song::PutStereo(Stereo* bus, int64_t start, const Mono& l, const Mono& r, float gain) {
    // The length is taken from `l`, so `r` must be at least as long.
    size_t at = static_cast<size_t>(((start % m_frames) + m_frames) % m_frames);
    for (size_t i = 0; i < l.size(); ++i) {
        bus->l[at] += gain * l[i];
        bus->r[at] += gain * r[i];
        if (++at == static_cast<size_t>(m_frames)) at = 0;
    }
}

namespace {
// Fades the last 3 ms of a voice, whatever its envelope left.
void Tail(Mono* voice) {
    // A voice shorter than 3 ms is faded over its whole length, and an empty one is left alone.
    const size_t n = std::min(voice->size(), static_cast<size_t>(synth::Samples(0.003)));
    // Counts back from the end: the last sample is multiplied by 0, which lets the voice stop
    // without a click.
    for (size_t i = 0; i < n; ++i) (*voice)[voice->size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

// A noise voice through a filter, with an envelope given per sample time.
template <class Envelope>
Mono NoiseVoice(double seconds, uint32_t seed, Svf::Mode mode, double hz, double q, Envelope envelope) {
    Mono v(static_cast<size_t>(synth::Samples(seconds)));
    synth::Noise noise(seed);
    Svf filter;
    // The cutoff is set once for the whole voice. Riser, whose cutoff moves, runs a filter loop of
    // its own.
    filter.Set(hz, q);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = envelope(static_cast<double>(i) / synth::kRate) * filter.Run(noise.Next(), mode);
    Tail(&v);
    return v;
}
}  // namespace

// ---------------------------------------------------------------------------
// Drums

void Song::Kick(double beat, float amp, double depth) {
    // The body's phase starts at 0 on the beat's first sample, so the kick
    // rises from silence exactly on the grid.
    Mono v(static_cast<size_t>(synth::Samples(0.4)));
    double phase = 0.0;
    // Each noise voice takes the next seed, so hits differ from one another while the same calls
    // in the same order give the same seeds. Adding a hit shifts the seeds of the noise voices
    // placed after it.
    synth::Noise noise(m_seed++);
    // Scales the saturated body so that an input of 1 still comes out as 1.
    const float norm = 1.0f / std::tanh(1.6f);
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / synth::kRate;
        // The pitch falls from 120 Hz towards 48 Hz; after 28 ms it is at about 74 Hz.
        const double hz = 48.0 + 72.0 * std::exp(-t / 0.028);
        const float body = static_cast<float>(std::sin(synth::kTau * phase) * std::exp(-t / 0.16));
        // The click has its own ramp from 0, so it doesn't break the silent start, and it draws
        // noise during the first 4 ms alone.
        const float click = t < 0.004 ? 0.12f * noise.Next() * static_cast<float>(t / 0.004 * std::exp(-t / 0.0015)) : 0.0f;
        v[i] = std::tanh(1.6f * body) * norm + click;
        // The phase is summed step by step because the frequency changes: a sine of frequency
        // times time would bend the pitch wrongly. Dropping whole turns keeps the number small and
        // precise.
        phase += hz / synth::kRate;
        phase -= std::floor(phase);
    }
    Tail(&v);
    const int64_t start = Frame(beat);
    Put(&m_dry, start, v, 0.0f, amp * 0.8f);
    // The duck: down within 5 ms of the kick, back over about a quarter second.
    const size_t n = static_cast<size_t>(synth::Samples(0.45));
    size_t at = static_cast<size_t>(start % m_frames);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / synth::kRate;
        // The depth of the duck comes from `depth` and not from the kick's `amp`. With 0.6 the
        // gain reaches 0.4 after 5 ms and is back to about 0.78 another 80 ms later.
        const double d = depth * (t < 0.005 ? t / 0.005 : std::exp(-(t - 0.005) / 0.08));
        // Multiplying lets the ducks of close kicks combine, and with a depth of at most 1 the
        // gain can't turn negative.
        m_duck[at] *= static_cast<float>(1.0 - d);
        if (++at == static_cast<size_t>(m_frames)) at = 0;
    }
}

void Song::Snare(double beat, float amp) {
    // The rattle: band-passed noise, to which the loop below adds a short drum tone falling from
    // 215 Hz to 175 Hz.
    Mono v = NoiseVoice(0.3, m_seed++, Svf::kBand, 3200, 0.5, [](double t) { return 0.8f * synth::Perc(t, 0.001, 0.075); });
    double phase = 0.0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / synth::kRate;
        v[i] += 0.55f * static_cast<float>(std::sin(synth::kTau * phase) * std::exp(-t / 0.045));
        phase += (175.0 + 40.0 * std::exp(-t / 0.01)) / synth::kRate;
    }
    // NoiseVoice has already faded the noise, but the tone was added afterwards and needs its own
    // fade.
    Tail(&v);
    Put(&m_dry, Frame(beat), v, 0.0f, amp);
    Put(&m_reverbSend, Frame(beat), v, 0.0f, amp * 0.25f);
}

void Song::Clap(double beat, float amp) {
    Mono v = NoiseVoice(0.35, m_seed++, Svf::kBand, 1400, 1.2, [](double t) {
        float e = 0.0f;
        // Three quick claps 11 ms apart. Taking the maximum rather than the sum keeps the envelope
        // from passing 1: when the second starts, the first has fallen to about 0.11.
        for (double at : {0.0, 0.011, 0.022})
            if (t >= at) e = std::max(e, static_cast<float>(std::exp(-(t - at) / 0.005)));
        // The longer tail takes over at 30 ms with 0.7, when the third clap is down to about 0.2.
        if (t >= 0.03) e = std::max(e, 0.7f * static_cast<float>(std::exp(-(t - 0.03) / 0.09)));
        // The 1 ms ramp softens the very first onset; the later claps keep their sharp edges.
        return std::min(1.0f, static_cast<float>(t / 0.001)) * e;
    });
    Put(&m_dry, Frame(beat), v, 0.05f, amp * 1.6f);
    Put(&m_reverbSend, Frame(beat), v, 0.0f, amp * 0.5f);
}

void Song::Hat(double beat, float amp, bool open, float pan) {
    // An open hat rings about six times as long as a closed one. Hits are summed, so a closed hat
    // doesn't cut off an open one still ringing.
    const double tau = open ? 0.11 : 0.018;
    Mono v = NoiseVoice(open ? 0.4 : 0.09, m_seed++, Svf::kHigh, 7500, 0.9,
                        [tau](double t) { return synth::Perc(t, 0.0008, tau); });
    Put(&m_dry, Frame(beat), v, pan, amp * 0.6f);
}

void Song::Shaker(double beat, float amp) {
    Mono v = NoiseVoice(0.12, m_seed++, Svf::kBand, 6500, 1.4, [](double t) { return synth::Perc(t, 0.008, 0.025); });
    Put(&m_dry, Frame(beat), v, 0.3f, amp * 0.7f);
}

void Song::Crash(double beat, float amp) {
    auto envelope = [](double t) { return synth::Perc(t, 0.002, 0.7); };
    const Mono l = NoiseVoice(3.0, m_seed++, Svf::kHigh, 3800, 0.7, envelope);
    // A second seed gives the right side different noise from the left, which makes the crash wide
    // instead of centred.
    const Mono r = NoiseVoice(3.0, m_seed++, Svf::kHigh, 3800, 0.7, envelope);
    PutStereo(&m_dry, Frame(beat), l, r, amp * 0.45f);
    PutStereo(&m_reverbSend, Frame(beat), l, r, amp * 0.15f);
}

void Song::Riser(double beat, double beats, float amp) {
    const double seconds = Seconds(beats);
    Mono v(static_cast<size_t>(synth::Samples(seconds)));
    synth::Noise noise(m_seed++);
    Svf filter;
    for (size_t i = 0; i < v.size(); ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(v.size());
        // The cutoff climbs by equal ratios, so the sweep sounds even: halfway it is at about 1550
        // Hz, not 4150. The filter is set again once in 32 samples to save work, and the first
        // time at sample 0, before it runs.
        if (i % 32 == 0) filter.Set(300.0 * std::pow(8000.0 / 300.0, f), 2.0);
        v[i] = static_cast<float>(f * f) * filter.Run(noise.Next(), Svf::kBand);
    }
    // The riser is loudest at its end, so it gets a longer fade than the 3 ms of Tail.
    const size_t fade = std::min(v.size(), static_cast<size_t>(synth::Samples(0.01)));
    for (size_t i = 0; i < fade; ++i) v[v.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    Put(&m_dry, Frame(beat), v, -0.2f, amp * 0.5f);
    Put(&m_reverbSend, Frame(beat), v, 0.2f, amp * 0.3f);
}

// ---------------------------------------------------------------------------
// Pitched parts

void Song::Bass(double beat, double beats, double pitch, float amp, double bright) {
    const double hold = Seconds(beats), release = 0.02;
    // The voice outlasts the note by the release, so the envelope has room to die away.
    Mono v(static_cast<size_t>(synth::Samples(hold + release)));
    const double hz = NoteHz(pitch);
    synth::Osc saw, sine;
    Svf filter;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / synth::kRate;
        // The filter opens at the attack and closes as the note rings. With `bright` 1 the cutoff
        // falls from 1270 Hz towards 370 Hz; with 0.8, from 1040 Hz towards 320 Hz.
        if (i % 32 == 0) filter.Set(120.0 + bright * (250.0 + 900.0 * std::exp(-t / 0.09)), 1.1);
        // The sine is added after the low pass, so the fundamental keeps its weight however far
        // the filter closes.
        const float tone = filter.Run(saw.Saw(hz), Svf::kLow) + 0.6f * sine.Sine(hz);
        v[i] = synth::Adsr(t, 0.003, 0.2, 0.85, release, hold) * tone;
    }
    Tail(&v);
    Put(&m_ducked, Frame(beat), v, 0.0f, amp * 0.6f);
}

void Song::SubBass(double beat, double beats, double pitch, float amp) {
    const double hold = Seconds(beats), release = 0.03;
    Mono v(static_cast<size_t>(synth::Samples(hold + release)));
    synth::Osc sine;
    const double hz = NoteHz(pitch);
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / synth::kRate;
        // A plain sine has no overtones to filter, and the slower attack of 20 ms keeps its start
        // soft.
        v[i] = synth::Adsr(t, 0.02, 0.5, 0.9, release, hold) * sine.Sine(hz);
    }
    Tail(&v);
    Put(&m_ducked, Frame(beat), v, 0.0f, amp * 0.6f);
}

void Song::Pad(double beat, double beats, const std::vector<double>& pitches, float amp, double cutoffFrom,
               double cutoffTo, double attack, float reverb) {
    const double hold = Seconds(beats), release = 0.3;
    const size_t n = static_cast<size_t>(synth::Samples(hold + release));
    Mono l(n), r(n);
    // Three saws a note, detuned and spread across the sides.
    static const double kCents[] = {-9.0, 0.0, 9.0};
    // The right side gets the rest of each share, so the flat saw leans left, the sharp one leans
    // right and the middle one is centred.
    static const float kSide[] = {0.85f, 0.5f, 0.15f};  // share of each saw on the left
    for (double pitch : pitches) {
        for (int k = 0; k < 3; ++k) {
            synth::Osc osc;
            // Different starting phases keep the three saws of a note from starting in step, which
            // would give a sharp peak at the onset.
            osc.phase = 0.31 * k;
            const double hz = NoteHz(pitch + kCents[k] / 100.0);
            for (size_t i = 0; i < n; ++i) {
                const float s = osc.Saw(hz);
                l[i] += kSide[k] * s;
                r[i] += (1.0f - kSide[k]) * s;
            }
        }
    }
    Svf fl, fr;
    // Dividing by the number of notes keeps a four-note chord about as loud as a triad; the
    // minimum of 1 covers an empty chord.
    const float scale = amp * 0.45f / static_cast<float>(std::max<size_t>(1, pitches.size()));
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / synth::kRate;
        if (i % 32 == 0) {
            // The sweep spans the held part and then stays at `cutoffTo` through the release. The
            // lower bound on `hold` avoids a division by zero for a pad of no length.
            const double f = std::min(1.0, t / std::max(hold, 0.001));
            // A sweep by ratio, so both cutoffs must be above 0. Equal values, as in the menu
            // music, give a fixed cutoff.
            const double hz = cutoffFrom * std::pow(cutoffTo / cutoffFrom, f);
            fl.Set(hz, 0.8);
            fr.Set(hz, 0.8);
        }
        const float e = scale * synth::Adsr(t, attack, 0.6, 0.8, release, hold);
        // `l` and `r` hold the raw sum of saws up to here and are filtered in place, each side
        // with its own filter state.
        l[i] = e * fl.Run(l[i], Svf::kLow);
        r[i] = e * fr.Run(r[i], Svf::kLow);
    }
    Tail(&l);
    Tail(&r);
    PutStereo(&m_ducked, Frame(beat), l, r);
    PutStereo(&m_reverbSend, Frame(beat), l, r, reverb);
}

void Song::Stab(double beat, double beats, const std::vector<double>& pitches, float amp, double cutoff, bool crushed) {
    // However many beats are asked for, a stab is held for half a second at most.
    const double hold = std::min(Seconds(beats), 0.5);
    const size_t n = static_cast<size_t>(synth::Samples(hold + 0.01));
    Mono l(n), r(n);
    for (double pitch : pitches) {
        for (int k = 0; k < 2; ++k) {
            synth::Osc osc;
            // The left side is tuned 8 cents flat and the right 8 cents sharp, so the width comes
            // from the detuning and not from panning.
            const double hz = NoteHz(pitch + (k ? 0.08 : -0.08));
            for (size_t i = 0; i < n; ++i) (k ? r : l)[i] += osc.Saw(hz);
        }
    }
    Svf fl, fr;
    const float scale = amp * 0.3f / static_cast<float>(std::max<size_t>(1, pitches.size()));
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / synth::kRate;
        if (i % 32 == 0) {
            // The cutoff starts at `cutoff` and falls towards a quarter of it.
            const double hz = cutoff * (0.25 + 0.75 * std::exp(-t / 0.06));
            fl.Set(hz, 1.2);
            fr.Set(hz, 1.2);
        }
        const float e = scale * synth::Adsr(t, 0.002, 0.12, 0.3, 0.01, hold);
        l[i] = e * fl.Run(l[i], Svf::kLow);
        r[i] = e * fr.Run(r[i], Svf::kLow);
    }
    if (crushed) {
        // Held samples and 5-bit levels: the phantom track's glitch.
        for (Mono* side : {&l, &r}) {
            // Must run forwards: the first sample of each group of five is rounded first, and the
            // other four copy it from the same buffer.
            for (size_t i = 0; i < n; ++i) {
                // The rounding below works in steps of a quarter of `scale`, so the crush sounds
                // alike at different levels. With a scale of 0.1 the step is 0.025, and 0.06
                // becomes 0.05. The tiny constant there avoids dividing zero by zero when `amp` is
                // 0.
                const float held = (*side)[i - i % 5];
                (*side)[i] = std::round(held * 16.0f / (scale * 4.0f + 1e-6f)) * (scale * 4.0f) / 16.0f;
            }
        }
    }
    // Fading after the crush keeps the fade smooth instead of rounding it into steps.
    Tail(&l);
    Tail(&r);
    PutStereo(&m_ducked, Frame(beat), l, r);
    PutStereo(&m_reverbSend, Frame(beat), l, r, 0.2f);
}

void Song::Pluck(double beat, double pitch, float amp, float pan, float echo) {
    // A pluck has no held length: it rings for up to 0.6 s however close the next one is.
    Mono v(static_cast<size_t>(synth::Samples(0.6)));
    synth::Osc saw, square;
    Svf filter;
    const double hz = NoteHz(pitch);
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / synth::kRate;
        if (i % 32 == 0) filter.Set(300.0 + 4000.0 * std::exp(-t / 0.04), 0.9);
        // The square is tuned about 3.5 cents above the saw, which makes the two drift slowly
        // against each other.
        const float tone = 0.6f * saw.Saw(hz) + 0.4f * square.Pulse(hz * 1.002, 0.5);
        v[i] = synth::Perc(t, 0.001, 0.18) * filter.Run(tone, Svf::kLow);
    }
    Tail(&v);
    Put(&m_ducked, Frame(beat), v, pan, amp * 0.4f);
    // The echo send bypasses the duck, so the repeats keep their level under a kick while the
    // pluck itself dips.
    Put(&m_echoSend, Frame(beat), v, pan, amp * 0.4f * echo);
}

void Song::Lead(double beat, double beats, double pitch, float amp, LeadTone tone, float echo) {
    // Holding 92% of the length starts the release before the next note of a line: a beat at 125
    // BPM lasts 0.48 s and is held for about 0.44 s. The bell's long release rings on into the
    // next note.
    const double hold = Seconds(beats) * 0.92, release = tone == LeadTone::kBell ? 0.4 : 0.06;
    Mono v(static_cast<size_t>(synth::Samples(hold + release)));
    const double hz = NoteHz(pitch);
    synth::Osc a, b;
    Svf filter;
    double carrier = 0.0, modulator = 0.0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / synth::kRate;
        // Vibrato comes in after a fifth of a second on held notes.
        const double depth = std::clamp((t - 0.18) / 0.2, 0.0, 1.0);
        // The vibrato reaches its full width 0.38 s into the note, so short notes stay steady. At
        // most it bends by 12 cents, or 20 for the hollow lead.
        const double cents = (tone == LeadTone::kHollow ? 20.0 : 12.0) * depth * std::sin(synth::kTau * 5.5 * t);
        const double f = hz * std::pow(2.0, cents / 1200.0);
        float s = 0.0f;
        switch (tone) {
            case LeadTone::kBright:
                if (i % 32 == 0) filter.Set(2200.0 + 2500.0 * std::exp(-t / 0.1), 1.3);
                s = filter.Run(0.55f * a.Saw(f * 1.0035) + 0.45f * b.Pulse(f, 0.3), Svf::kLow);
                s *= synth::Adsr(t, 0.006, 0.25, 0.75, release, hold);
                break;
            case LeadTone::kHollow:
                if (i % 32 == 0) filter.Set(1500.0 + 1200.0 * std::exp(-t / 0.15), 2.0);
                s = filter.Run(0.5f * a.Pulse(f * 1.006, 0.5) + 0.5f * b.Pulse(f * 0.994, 0.5), Svf::kLow);
                s *= synth::Adsr(t, 0.015, 0.3, 0.7, release, hold);
                break;
            case LeadTone::kBell: {
                // The modulation fades faster than the tone, so the bell strikes bright and
                // mellows towards a pure sine.
                const double index = 1.6 * std::exp(-t / 0.12);
                s = static_cast<float>(std::sin(synth::kTau * carrier + index * std::sin(synth::kTau * modulator)));
                carrier += f / synth::kRate;
                // The modulator runs at twice the note's frequency, vibrato included, so the
                // overtones stay in tune with the note.
                modulator += f * 2.0 / synth::kRate;
                carrier -= std::floor(carrier);
                modulator -= std::floor(modulator);
                // Perc is not given the note's length, so the release is applied here: a straight
                // line from 1 at `hold` down to 0.
                s *= 0.8f * synth::Perc(t, 0.002, 0.35) * (t < hold ? 1.0f : static_cast<float>(1.0 - (t - hold) / release));
                break;
            }
        }
        v[i] = s;
    }
    Tail(&v);
    const int64_t start = Frame(beat);
    // The lead goes to the dry bus and so keeps its level under the kicks, unlike the bass and
    // chords.
    Put(&m_dry, start, v, 0.05f, amp * 0.6f);
    Put(&m_echoSend, start, v, 0.0f, amp * 0.6f * echo);
    Put(&m_reverbSend, start, v, 0.0f, amp * 0.6f * 0.3f);
}

void Song::LeadLine(double beat, const std::string& line, float amp, LeadTone tone, double shift, float echo) {
    // The line is parsed in full before the first note is placed, so a malformed one throws
    // without leaving half a tune in the buses. A `shift` of 12 plays it an octave higher.
    for (const Note& note : Line(line)) Lead(beat + note.beat, note.beats, note.pitch + shift, amp, tone, echo);
}

// ---------------------------------------------------------------------------
// The mix

namespace {
// The music's peak (about -2 dBFS): room for the effects played over it.
constexpr float kPeak = 0.8f;
}  // namespace

Stereo Song::Render() {
    // The order matters from here on: the echo must be finished before part of it feeds the
    // reverb, and the reverb before the buses are summed.
    synth::PingPong(&m_echoSend, Seconds(echoBeats), echoFeedback, 1.0f, 0.0f, true);
    for (size_t i = 0; i < static_cast<size_t>(m_frames); ++i) {
        m_reverbSend.l[i] += 0.3f * m_echoSend.l[i];
        m_reverbSend.r[i] += 0.3f * m_echoSend.r[i];
    }
    synth::Reverb(&m_reverbSend, reverb, true);
    // The mix is built in the dry bus itself, and the send buses have been processed in place.
    // Render therefore uses up the song and is to be called once, after the last voice is placed.
    Stereo& out = m_dry;
    for (size_t i = 0; i < static_cast<size_t>(m_frames); ++i) {
        // The duck applies to the bass and chord bus alone; the reverb and echo returns keep their
        // level under the kicks.
        out.l[i] += m_ducked.l[i] * m_duck[i] + m_reverbSend.l[i] + m_echoSend.l[i];
        out.r[i] += m_ducked.r[i] * m_duck[i] + m_reverbSend.r[i] + m_echoSend.r[i];
    }
    // A gentle saturation rounds the loudest peaks before the level is set.
    synth::Normalise(&out, 1.0f);
    // With the peak brought to 1 first, the saturation bites equally on quiet and loud mixes. This
    // factor maps 1 back to 1, while 0.5 rises to about 0.64, so the peaks lose ground to the
    // rest.
    const float norm = 1.0f / std::tanh(1.2f);
    for (size_t i = 0; i < static_cast<size_t>(m_frames); ++i) {
        out.l[i] = std::tanh(1.2f * out.l[i]) * norm;
        out.r[i] = std::tanh(1.2f * out.r[i]) * norm;
    }
    synth::Normalise(&out, kPeak);
    // `out` is a reference to a member, so without the move the whole loop would be copied.
    return std::move(out);
}

}  // namespace music
