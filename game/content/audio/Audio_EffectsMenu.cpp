// The sound effects of the screens and menus: cues, clicks and ticks, and the
// unlock screens' gachapon machine and fanfares.
#include "Audio_Effects.h"
#include "Audio_Voices.h"

namespace sfx {

using synth::NoteHz;
using synth::Svf;

namespace {
// A chord of detuned saws through a low pass, each note `amp`.
void Chord(Mono* s, double start, double seconds, std::initializer_list<double> notes, double tau, float amp,
           double lowPass, double attack = 0.004) {
    for (double note : notes)
        for (double detune : {-0.07, 0.07})
            Add(s, Tone{.start = start, .seconds = seconds, .fromHz = NoteHz(note + detune), .wave = Wave::kSaw,
                        .attack = attack, .tau = tau, .amp = amp, .lowPass = lowPass});
}
}  // namespace

// The title shown: a thump, a C major stab and a bell run upward.
Wav Title() {
    Mono s = Sound(1.4);
    Thump(&s, 0.0, 140, 45, 0.15, 0.8f);
    Chord(&s, 0.0, 1.0, {48, 60, 64, 67, 72}, 0.35, 0.12f, 3000);
    static const double kRun[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) Bell(&s, 0.05 + 0.06 * i, NoteHz(kRun[i] + 12), 0.15, 0.22f, 2.0, 1.0);
    synth::Reverb(&s, {.size = 0.84f, .damp = 0.3f, .wet = 0.5f});
    return Finish(std::move(s), 0.65f, 250.0);
}

// A choice leading to another screen: a whoosh up into a pop.
Wav StartCue() {
    Mono s = Sound(0.55);
    Add(&s, Burst{.seconds = 0.3, .mode = Svf::kBand, .fromHz = 300, .toHz = 5000, .q = 1.5, .attack = 0.25,
                  .tau = 0.05, .amp = 0.6f, .seed = 201});
    Add(&s, Tone{.seconds = 0.28, .fromHz = 200, .toHz = 800, .glide = 0.28, .wave = Wave::kPulse, .attack = 0.2,
                 .tau = 0.1, .amp = 0.25f, .lowPass = 2500});
    Add(&s, Tone{.start = 0.27, .seconds = 0.25, .fromHz = NoteHz(84), .wave = Wave::kTriangle, .tau = 0.07,
                 .amp = 0.6f});
    Bell(&s, 0.27, NoteHz(91), 0.08, 0.3f);
    return Finish(std::move(s), 0.7f);
}

// A button pressed: a short pluck over a soft knock.
Wav Press() {
    Mono s = Sound(0.14);
    Add(&s, Tone{.seconds = 0.12, .fromHz = NoteHz(76), .wave = Wave::kPulse, .tau = 0.03, .amp = 0.5f,
                 .lowPass = 3000});
    Thump(&s, 0.0, 400, 180, 0.02, 0.6f);
    return Finish(std::move(s), 0.7f);
}

// Back: two falling blips.
Wav Back() {
    Mono s = Sound(0.2);
    Add(&s, Tone{.seconds = 0.06, .fromHz = NoteHz(79), .wave = Wave::kPulse, .tau = 0.2, .amp = 0.5f, .lowPass = 2500});
    Add(&s, Tone{.start = 0.06, .seconds = 0.13, .fromHz = NoteHz(72), .wave = Wave::kPulse, .tau = 0.05, .amp = 0.5f,
                 .lowPass = 2500});
    return Finish(std::move(s), 0.65f);
}

// The highlight moves: a tiny blip.
Wav Highlight() {
    Mono s = Sound(0.07);
    Add(&s, Tone{.seconds = 0.07, .fromHz = 1500, .toHz = 1700, .glide = 0.03, .wave = Wave::kTriangle, .tau = 0.015,
                 .amp = 0.8f});
    return Finish(std::move(s), 0.6f);
}

// A page turned (and the volume preview): a woody tock.
Wav PageTurn() {
    Mono s = Sound(0.12);
    Add(&s, Tone{.seconds = 0.12, .fromHz = 820, .toHz = 700, .glide = 0.05, .wave = Wave::kSine, .tau = 0.025,
                 .amp = 0.8f});
    Add(&s, Burst{.seconds = 0.03, .mode = Svf::kBand, .fromHz = 2500, .q = 2.0, .tau = 0.006, .amp = 0.8f, .seed = 211});
    return Finish(std::move(s), 0.7f);
}

// A selection screen opens: two rising soft squares.
Wav SelectOpen() {
    Mono s = Sound(0.32);
    Add(&s, Tone{.seconds = 0.07, .fromHz = NoteHz(76), .wave = Wave::kPulse, .tau = 0.2, .amp = 0.45f, .lowPass = 2200});
    Add(&s, Tone{.start = 0.07, .seconds = 0.24, .fromHz = NoteHz(83), .wave = Wave::kPulse, .tau = 0.07, .amp = 0.45f,
                 .lowPass = 2200});
    return Finish(std::move(s), 0.7f);
}

// A button opens another screen: a pop rising into a note.
Wav ScreenOpen() {
    Mono s = Sound(0.24);
    Add(&s, Tone{.seconds = 0.09, .fromHz = 500, .toHz = 1000, .glide = 0.08, .wave = Wave::kSine, .tau = 0.05,
                 .amp = 0.7f});
    Add(&s, Tone{.start = 0.06, .seconds = 0.18, .fromHz = NoteHz(79), .wave = Wave::kTriangle, .tau = 0.05,
                 .amp = 0.5f});
    return Finish(std::move(s), 0.7f);
}

// A choice confirmed: a quick C major bell arpeggio.
Wav Confirm() {
    Mono s = Sound(0.55);
    static const double kNotes[] = {84, 88, 91};
    for (int i = 0; i < 3; ++i) Bell(&s, 0.04 * i, NoteHz(kNotes[i]), 0.1, 0.45f, 2.0, 1.0);
    return Finish(std::move(s), 0.6f);
}

// The random box ticked (and, played lower, cleared): a click.
Wav Checkbox() {
    Mono s = Sound(0.09);
    Add(&s, Tone{.seconds = 0.09, .fromHz = 1200, .toHz = 900, .glide = 0.03, .wave = Wave::kTriangle, .tau = 0.02,
                 .amp = 0.7f});
    Add(&s, Burst{.seconds = 0.01, .mode = Svf::kHigh, .fromHz = 4000, .tau = 0.003, .amp = 0.4f, .seed = 221});
    return Finish(std::move(s), 0.7f);
}

// An unlock screen opens: a mysterious chord swelling open, then a bell.
Wav UnlockOpen() {
    Mono s = Sound(1.3);
    for (double note : {50.0, 57.0, 62.0, 64.0, 65.0}) {  // D3 A3 D4 E4 F4: D minor, added ninth
        for (double detune : {-0.06, 0.06}) {
            Tone tone{.seconds = 0.9, .fromHz = NoteHz(note + detune), .wave = Wave::kSaw, .attack = 0.5, .tau = 0.25,
                      .amp = 0.12f, .lowPass = 1800};
            Add(&s, tone);
        }
    }
    Bell(&s, 0.55, NoteHz(86), 0.2, 0.35f, 3.5, 1.5);
    synth::Reverb(&s, {.size = 0.88f, .damp = 0.3f, .wet = 0.6f});
    return Finish(std::move(s), 0.6f, 250.0);
}

// The unlock count ticks; it is played at rising pitches up to about 4.6x,
// so its own pitch is low.
Wav UnlockCount() {
    Mono s = Sound(0.07);
    Add(&s, Tone{.seconds = 0.07, .fromHz = 420, .wave = Wave::kSine, .tau = 0.014, .amp = 0.8f});
    Add(&s, Burst{.seconds = 0.008, .mode = Svf::kBand, .fromHz = 1800, .q = 1.5, .tau = 0.002, .amp = 0.6f, .seed = 231});
    return Finish(std::move(s), 0.7f);
}

// The gachapon capsule moves: a plastic rattle over a low roll. Played twice
// at once.
Wav CapsuleMove() {
    Mono s = Sound(0.42);
    static const double kAt[] = {0.0, 0.055, 0.12, 0.165, 0.23, 0.29};
    for (int i = 0; i < 6; ++i)
        Add(&s, Burst{.start = kAt[i], .seconds = 0.05, .mode = Svf::kBand, .fromHz = 1800.0 + 250.0 * (i % 3), .q = 4.0,
                      .tau = 0.01, .amp = 1.0f - 0.1f * i, .seed = static_cast<uint32_t>(241 + i)});
    Add(&s, Burst{.seconds = 0.4, .mode = Svf::kLow, .fromHz = 250, .q = 0.9, .attack = 0.02, .tau = 0.15, .amp = 0.8f,
                  .seed = 249});
    return Finish(std::move(s), 0.45f);
}

// The gachapon turns: an arpeggio up into a held C major chord with sparkle.
Wav Gachapon() {
    Mono s = Sound(1.1);
    static const double kNotes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        Add(&s, Tone{.start = 0.06 * i, .seconds = 0.07, .fromHz = NoteHz(kNotes[i]), .wave = Wave::kPulse, .tau = 0.3,
                     .amp = 0.35f, .lowPass = 4000});
    Chord(&s, 0.24, 0.8, {60, 64, 67, 72}, 0.3, 0.1f, 3500);
    for (int i = 0; i < 4; ++i) Bell(&s, 0.26 + 0.05 * i, NoteHz(96 + 4 * (i % 2) + 3 * (i / 2)), 0.1, 0.15f);
    synth::Reverb(&s, {.size = 0.8f, .damp = 0.3f, .wet = 0.4f});
    return Finish(std::move(s), 0.6f, 250.0);
}

// An item unlocked: a fanfare, three quick notes and a held chord.
Wav Unlocked() {
    Mono s = Sound(1.5);
    for (int i = 0; i < 3; ++i)
        Add(&s, Tone{.start = 0.09 * i, .seconds = 0.08, .fromHz = NoteHz(79), .wave = Wave::kPulse, .tau = 0.3,
                     .amp = 0.4f, .lowPass = 3500});
    Add(&s, Tone{.start = 0.27, .seconds = 0.9, .fromHz = NoteHz(84), .wave = Wave::kPulse, .attack = 0.005, .tau = 0.5,
                 .amp = 0.4f, .lowPass = 3500, .vibratoHz = 5.5, .vibratoCents = 12});
    Chord(&s, 0.27, 1.0, {48, 60, 64, 67}, 0.5, 0.09f, 2500);
    Thump(&s, 0.27, 120, 45, 0.12, 0.6f);
    for (int i = 0; i < 5; ++i) Bell(&s, 0.3 + 0.07 * i, NoteHz(91 + 5 * (i % 3)), 0.12, 0.12f);
    synth::Reverb(&s, {.size = 0.84f, .damp = 0.3f, .wet = 0.45f});
    return Finish(std::move(s), 0.6f, 250.0);
}

}  // namespace sfx
