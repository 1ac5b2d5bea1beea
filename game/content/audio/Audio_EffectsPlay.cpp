// The sound effects of play: the player's moves, scoring, pickups, hype mode,
// the round timer. The rising sets climb pentatonic and major scales.
#include "Audio_Effects.h"
#include "Audio_Voices.h"

namespace sfx {

using synth::NoteHz;
using synth::Svf;

// A short square hop gliding up an octave; each variant starts on its own
// note, so repeated jumps do not sound alike.
Wav Jump(int variant) {
    static const double kNotes[] = {64, 62, 65, 63};  // E4, D4, F4, D#4
    const double hz = NoteHz(kNotes[variant & 3]);
    Mono s = Sound(0.16);
    Add(&s, Tone{.seconds = 0.16, .fromHz = hz, .toHz = hz * 2.0, .glide = 0.09, .wave = Wave::kNarrow,
                 .attack = 0.003, .tau = 0.06, .amp = 0.6f, .lowPass = 3200});
    Add(&s, Tone{.seconds = 0.12, .fromHz = hz * 0.5, .toHz = hz, .glide = 0.08, .wave = Wave::kTriangle,
                 .attack = 0.002, .tau = 0.05, .amp = 0.5f});
    Add(&s, Burst{.seconds = 0.05, .mode = Svf::kHigh, .fromHz = 3000, .tau = 0.012, .amp = 0.15f,
                  .seed = static_cast<uint32_t>(variant + 1)});
    return Finish(std::move(s), 0.75f);
}

// A soft thud: a dropping sine under a short dull scuff.
Wav Land(int variant) {
    static const double kFrom[] = {150, 132, 168};
    static const double kScuff[] = {900, 700, 1100};
    Mono s = Sound(0.18);
    Thump(&s, 0.0, kFrom[variant % 3], 55, 0.045, 1.0f);
    Add(&s, Burst{.seconds = 0.08, .mode = Svf::kLow, .fromHz = kScuff[variant % 3], .toHz = 300, .q = 0.7,
                  .tau = 0.02, .amp = 0.9f, .seed = static_cast<uint32_t>(variant + 11)});
    return Finish(std::move(s), 0.75f);
}

namespace {
// A pentatonic scale (E G A B D) from E5 upward.
double Pentatonic(int step) {
    static const int kSteps[] = {0, 3, 5, 7, 10};
    return 76.0 + 12.0 * (step / 5) + kSteps[step % 5];
}
}  // namespace

// A plucked bell note, one step higher for each saw passed in one jump.
Wav JumpOver(int step) {
    const double hz = NoteHz(Pentatonic(step));
    Mono s = Sound(0.35);
    Bell(&s, 0.0, hz, 0.08, 0.6f, 2.0, 1.2);
    Add(&s, Tone{.seconds = 0.2, .fromHz = hz, .wave = Wave::kPulse, .attack = 0.002, .tau = 0.04, .amp = 0.25f,
                 .lowPass = 2500});
    return Finish(std::move(s), 0.65f);
}

// A coin-like pair of blips (the note, then a fourth up), one scale step
// higher for each pickup of a quick run.
Wav Pickup(int step) {
    static const double kNotes[] = {84, 86, 88, 91, 93, 96, 98};  // C6 D6 E6 G6 A6 C7 D7
    const double hz = NoteHz(kNotes[step % 7]);
    Mono s = Sound(0.3);
    Add(&s, Tone{.seconds = 0.055, .fromHz = hz, .wave = Wave::kNarrow, .attack = 0.001, .tau = 0.2, .amp = 0.45f,
                 .lowPass = 6000});
    Add(&s, Tone{.start = 0.05, .seconds = 0.25, .fromHz = hz * 4.0 / 3.0, .wave = Wave::kNarrow, .attack = 0.001,
                 .tau = 0.07, .amp = 0.45f, .lowPass = 6000});
    Bell(&s, 0.05, hz * 8.0 / 3.0, 0.05, 0.15f);
    return Finish(std::move(s), 0.65f);
}

// A saw scored: a bright metallic cling, each variant its own metal.
Wav Score(int variant) {
    static const double kHz[] = {1568, 1760, 1661, 1865};
    static const double kRatio[] = {1.41, 2.76, 3.17, 1.73};
    Mono s = Sound(0.45);
    Bell(&s, 0.0, kHz[variant & 3], 0.09, 0.6f, kRatio[variant & 3], 3.0);
    Bell(&s, 0.0, kHz[variant & 3] * 0.5, 0.06, 0.25f, kRatio[variant & 3], 1.5);
    Add(&s, Burst{.seconds = 0.04, .mode = Svf::kHigh, .fromHz = 5000, .tau = 0.008, .amp = 0.4f,
                  .seed = static_cast<uint32_t>(variant + 21)});
    return Finish(std::move(s), 0.6f);
}

namespace {
// Landing after scoring: one, two or three rising chimes.
Wav Chimes(int count) {
    static const double kNotes[] = {79, 84, 88, 91};  // G5 C6 E6 G6
    Mono s = Sound(0.35 + 0.08 * count);
    for (int i = 0; i < count; ++i) Bell(&s, 0.075 * i, NoteHz(kNotes[i]), 0.12, 0.5f, 2.0, 1.0);
    if (count > 2) Bell(&s, 0.075 * count, NoteHz(kNotes[3] + 12), 0.08, 0.25f, 3.5, 1.5);
    return Finish(std::move(s), 0.7f);
}
}  // namespace
Wav ScoreSingle() { return Chimes(1); }
Wav ScoreDouble() { return Chimes(2); }
Wav ScoreMulti() { return Chimes(3); }

// Hit: a low thump, a crunch and a burst of noise, saturated.
Wav PlayerHit() {
    Mono s = Sound(0.5);
    Thump(&s, 0.0, 200, 45, 0.1, 1.0f);
    Add(&s, Burst{.seconds = 0.3, .mode = Svf::kLow, .fromHz = 4000, .toHz = 600, .q = 0.8, .tau = 0.06, .amp = 0.9f,
                  .seed = 31});
    Add(&s, Tone{.seconds = 0.25, .fromHz = 110, .toHz = 60, .glide = 0.2, .wave = Wave::kPulse, .tau = 0.07,
                 .amp = 0.5f, .lowPass = 1500});
    Saturate(&s, 2.5f);
    return Finish(std::move(s), 0.8f);
}

// The body thrown up: a cartoon toss that rises and falls, with a whoosh.
Wav DeathThrow() {
    Mono s = Sound(0.6);
    Add(&s, Tone{.seconds = 0.25, .fromHz = 300, .toHz = 900, .glide = 0.25, .wave = Wave::kTriangle, .attack = 0.01,
                 .tau = 1.0, .amp = 0.6f});
    Add(&s, Tone{.start = 0.25, .seconds = 0.35, .fromHz = 900, .toHz = 220, .glide = 0.35, .wave = Wave::kTriangle,
                 .attack = 0.005, .tau = 0.15, .amp = 0.6f});
    Add(&s, Burst{.seconds = 0.5, .mode = Svf::kBand, .fromHz = 500, .toHz = 3000, .q = 2.0, .attack = 0.1, .tau = 0.15,
                  .amp = 0.5f, .seed = 41});
    return Finish(std::move(s), 0.75f);
}

// The phantom image gone: a detuned ghostly pair sinking, with a breath.
Wav PhantomGone() {
    Mono s = Sound(0.9);
    for (double detune : {0.0, 6.0})
        Add(&s, Tone{.seconds = 0.8, .fromHz = 660 + detune, .toHz = 440 + detune, .glide = 0.6, .wave = Wave::kSine,
                     .attack = 0.05, .tau = 0.25, .amp = 0.4f, .vibratoHz = 7, .vibratoCents = 25});
    Add(&s, Burst{.seconds = 0.7, .mode = Svf::kBand, .fromHz = 2500, .toHz = 800, .q = 3.0, .attack = 0.04,
                  .tau = 0.2, .amp = 0.6f, .seed = 51});
    synth::Reverb(&s, {.size = 0.85f, .damp = 0.4f, .wet = 0.6f});
    return Finish(std::move(s), 0.6f, 250.0);
}

// The hype meter full: a quick major arpeggio on a narrow square.
Wav HypeReady() {
    static const double kNotes[] = {81, 85, 88, 93};  // A5 C#6 E6 A6
    Mono s = Sound(0.4);
    for (int i = 0; i < 4; ++i)
        Add(&s, Tone{.start = 0.04 * i, .seconds = i == 3 ? 0.24 : 0.06, .fromHz = NoteHz(kNotes[i]),
                     .wave = Wave::kNarrow, .tau = i == 3 ? 0.08 : 0.3, .amp = 0.5f, .lowPass = 7000});
    return Finish(std::move(s), 0.75f);
}

// Hype mode starts: an impact with a rising chord stab.
Wav HypeStart() {
    Mono s = Sound(1.0);
    Thump(&s, 0.0, 130, 40, 0.2, 1.0f);
    Add(&s, Burst{.seconds = 0.9, .mode = Svf::kHigh, .fromHz = 2500, .tau = 0.25, .amp = 0.5f, .seed = 61});
    for (double note : {57.0, 64.0, 69.0, 73.0})  // A3 E4 A4 C#5
        for (double detune : {-0.08, 0.08})
            Add(&s, Tone{.seconds = 0.8, .fromHz = NoteHz(note + detune), .wave = Wave::kSaw, .attack = 0.005,
                         .tau = 0.25, .amp = 0.18f, .lowPass = 2800});
    synth::Reverb(&s, {.size = 0.8f, .damp = 0.3f, .wet = 0.5f});
    Saturate(&s, 1.5f);
    return Finish(std::move(s), 0.7f, 250.0);
}

// Sparkles rising over a noise swell, after the hype impact.
Wav HypeShimmer() {
    Mono s = Sound(1.3);
    synth::Noise pick(71);
    for (int i = 0; i < 16; ++i) {
        const double note = 84 + i + 3.0 * pick.Next();
        Bell(&s, 0.06 * i, NoteHz(note), 0.12, 0.18f + 0.01f * i, 3.0, 1.0);
    }
    Add(&s, Burst{.seconds = 1.1, .mode = Svf::kBand, .fromHz = 1500, .toHz = 9000, .q = 1.5, .attack = 0.8,
                  .tau = 0.15, .amp = 0.3f, .seed = 72});
    synth::Reverb(&s, {.size = 0.85f, .damp = 0.2f, .wet = 0.5f});
    return Finish(std::move(s), 0.6f, 250.0);
}

// The barrage cool-down: a power-down sweep.
Wav CoolDown() {
    Mono s = Sound(0.85);
    for (double detune : {1.0, 1.01})
        Add(&s, Tone{.seconds = 0.8, .fromHz = 880 * detune, .toHz = 110 * detune, .glide = 0.7, .wave = Wave::kSaw,
                     .attack = 0.005, .tau = 0.35, .amp = 0.4f, .lowPass = 2200});
    Add(&s, Burst{.seconds = 0.6, .mode = Svf::kLow, .fromHz = 6000, .toHz = 300, .q = 0.8, .tau = 0.2, .amp = 0.3f,
                  .seed = 81});
    return Finish(std::move(s), 0.55f);
}

// The saws cleared (and barrage mode highlighted): a rising whoosh into a
// bright major stab. It is played twice at once, so it is quiet alone.
Wav BarrageClear() {
    Mono s = Sound(0.8);
    Add(&s, Burst{.seconds = 0.35, .mode = Svf::kBand, .fromHz = 400, .toHz = 6000, .q = 2.0, .attack = 0.3,
                  .tau = 0.05, .amp = 0.7f, .seed = 91});
    for (double note : {69.0, 73.0, 76.0, 81.0})  // A4 C#5 E5 A5
        Add(&s, Tone{.start = 0.3, .seconds = 0.45, .fromHz = NoteHz(note), .wave = Wave::kSaw, .attack = 0.003,
                     .tau = 0.12, .amp = 0.25f, .lowPass = 4000});
    Bell(&s, 0.3, NoteHz(93), 0.1, 0.2f);
    return Finish(std::move(s), 0.35f);
}

// Low time: two short beeps.
Wav LowTime() {
    Mono s = Sound(0.45);
    for (double at : {0.0, 0.16}) {
        Add(&s, Tone{.start = at, .seconds = 0.1, .fromHz = NoteHz(83), .wave = Wave::kPulse, .attack = 0.002,
                     .tau = 1.0, .amp = 0.35f, .lowPass = 3000});
        Add(&s, Tone{.start = at, .seconds = 0.1, .fromHz = NoteHz(83), .wave = Wave::kSine, .attack = 0.002,
                     .tau = 1.0, .amp = 0.5f});
    }
    return Finish(std::move(s), 0.7f);
}

// Time up (and phantom mode highlighted): a dark tritone stab with a
// crushed tail. Played twice at once, at gain 1.2.
Wav TimeUpHit() {
    Mono s = Sound(0.85);
    Thump(&s, 0.0, 110, 38, 0.18, 0.8f);
    for (double note : {50.0, 56.0, 62.0})  // D3 G#3 D4
        Add(&s, Tone{.seconds = 0.8, .fromHz = NoteHz(note), .wave = Wave::kPulse, .attack = 0.004, .tau = 0.22,
                     .amp = 0.3f, .lowPass = 1400});
    // Held samples: a coarse, glitchy grain over the tail.
    for (size_t i = 0; i < s.size(); ++i) s[i] = s[i - i % 6];
    Add(&s, Burst{.seconds = 0.25, .mode = Svf::kLow, .fromHz = 3000, .tau = 0.05, .amp = 0.4f, .seed = 101});
    return Finish(std::move(s), 0.37f);
}

// Time up: a buzzer horn under the two stabs.
Wav TimeUpHorn() {
    Mono s = Sound(0.95);
    for (double hz : {233.1, 234.9, 466.2})
        Add(&s, Tone{.seconds = 0.9, .fromHz = hz, .wave = Wave::kSaw, .attack = 0.02, .tau = 0.9, .amp = 0.3f,
                     .lowPass = 1600, .vibratoHz = 5, .vibratoCents = 8});
    return Finish(std::move(s), 0.6f);
}

// A tutorial step done: two rising bell notes.
Wav StepDone() {
    Mono s = Sound(0.55);
    Bell(&s, 0.0, NoteHz(88), 0.1, 0.5f, 2.0, 1.2);
    Bell(&s, 0.09, NoteHz(93), 0.14, 0.55f, 2.0, 1.2);
    return Finish(std::move(s), 0.65f);
}

Wav Silence() { return synth::WavImage(Sound(0.1)); }

}  // namespace sfx
