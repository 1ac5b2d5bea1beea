// The round music of the phantom mode: 115 BPM, D minor with its flat second
// (Eb), darker than the round music, with crushed, glitching chord chops.
// 68 measures; its sections follow the glitch bars' choreography:
//   1-8 intro, 9-16 glitch (odd measures chopped on the half-beats, even
//   ones sparse), 17-18 half-beat pulse, 19-20 a big lift, 21-28 glitch with
//   the lead, 29-36 driving half-beats, 37-52 main, 53-55 a quiet gap,
//   56-64 main, 65-68 steady outro, which leads back into the intro.
#include "Music_Engine.h"
#include "Music_Songs.h"

namespace music {

namespace {

// Builds the loop in two passes over one Song. The first walks the measures in order: PartOf names
// the section, BarOf gives the measure's beat, chord and root, and three switches on the section
// add drums, bass and chords. The second lays the lead phrases on top at fixed measures, since a
// phrase can span several. The chord table, PartOf's limits and the measure numbers written into
// the render describe the same form separately, so moving a section means changing them together.
enum class Part { kIntro, kGlitch, kCalm, kPulse, kLift, kDrive, kMain, kGap, kOutro };

// The tests depend on their order, as each sees only what the ones above let through. The second
// takes 21 to 28, so m <= 36 gives kDrive for 29 to 36 alone. Parity splits the glitch sections: 9
// is kGlitch, 10 is kCalm.
Part PartOf(int32_t m) {
    if (m <= 8) return Part::kIntro;
    if (m <= 16 || (m >= 21 && m <= 28)) return m % 2 ? Part::kGlitch : Part::kCalm;
    if (m <= 18) return Part::kPulse;
    if (m <= 20) return Part::kLift;
    if (m <= 36) return Part::kDrive;
    if (m <= 52) return Part::kMain;
    if (m <= 55) return Part::kGap;
    if (m <= 64) return Part::kMain;
    return Part::kOutro;
}

// The chord of every measure.
std::vector<std::string> Harmony() {
    // Each row holds one chord per measure and its repeat count. The rows must add up to the
    // track's 68 measures: 8 + 8 + 4 + 8 + 8 + 16 + 3 + 9 + 4. A chord added or dropped shifts the
    // later ones against PartOf.
    return Progression({
        {"Dm Bb Gm A", 2},             // 1-8
        {"Dm Eb Dm Eb", 2},            // 9-16
        {"Gm A Bb A", 1},              // 17-20
        {"Dm Eb Dm Eb", 2},            // 21-28
        {"Dm Bb Gm A", 2},             // 29-36
        {"Dm Bb F C Gm Bb A A", 2},    // 37-52
        {"Bb Gm A", 1},                // 53-55
        {"Dm Bb F C Gm Bb A A A", 1},  // 56-64
        {"Dm Bb Gm A", 1},             // 65-68
    });
}

// The number after a note is its length in sixteenths, so the lengths between two bar signs add up
// to 16, here 8 + 8.
const char* const kIntroBells = "D5:8 A4:8 | Bb4:16 | G4:8 Bb4:8 | A4:16";
const char* const kMotif = "D6:1 -:1 D6:1 -:1 C6:2 A5:2 F5:2 A5:2 D5:4";
const char* const kSigh = "Eb5:8 D5:8";
const char* const kLift = "F5:4 Bb5:4 D6:8 | C#6:8 E6:8";
const char* const kDrive =
    "D5:2 F5:2 A5:4 G5:2 F5:2 E5:2 F5:2 | D5:4 F5:4 Bb5:4 A5:4 | G5:3 F5:1 D5:4 Bb4:4 D5:4 | "
    "C#5:6 E5:2 A5:4 G5:2 E5:2 | D5:2 F5:2 A5:4 G5:2 F5:2 E5:2 F5:2 | D5:4 F5:4 Bb5:4 A5:4 | "
    "G5:3 F5:1 D5:4 Bb4:4 D5:4 | A5:8 C#6:4 E6:4";
const char* const kMain =
    "A5:4 F5:2 D5:2 F5:4 A5:4 | Bb5:4 A5:2 F5:2 D5:8 | C5:2 F5:2 A5:2 C6:2 A5:4 F5:4 | G5:8 E5:4 C5:4 | "
    "D5:2 G5:2 Bb5:4 A5:2 G5:2 F5:4 | F5:4 D5:4 Bb4:4 D5:4 | E5:4 C#5:4 E5:4 A5:4 | A5:8 G5:4 E5:4";
const char* const kGapBells = "D6:16 | Bb5:16 | A5:8 C#6:8";

}  // namespace

synth::Stereo RenderPhantom() {
    Song song(kPhantom);
    song.reverb = {.size = 0.9f, .damp = 0.45f, .wet = 1.0f, .dry = 0.0f};
    song.echoBeats = 0.75;
    song.echoFeedback = 0.5f;
    const std::vector<std::string> chords = Harmony();
    for (int32_t m = 1; m <= kPhantom.measures; ++m) {
        const auto [b0, chord, voicing, root] = BarOf(m, chords, 50, 26);
        const Part part = PartOf(m);

        // Drums: a kick on every beat.
        float kick = 1.0f;
        if (part == Part::kIntro || part == Part::kOutro) kick = 0.85f;
        if (part == Part::kCalm) kick = 0.75f;
        if (part == Part::kGap) kick = 0.6f;
        for (int b = 0; b < 4; ++b) song.Kick(b0 + b, kick, 0.7);
        switch (part) {
            case Part::kIntro:
            case Part::kGap:
                // The intro's first four measures have only kick and pad; hats, bass and bells all
                // enter at measure 5.
                if (m >= 5 || part == Part::kGap)
                    for (int b = 0; b < 4; ++b) song.Hat(b0 + b + 0.5, 0.25f, false, 0.3f);
                break;
            case Part::kCalm:
                song.Snare(b0 + 3, 0.45f);
                for (int b = 0; b < 4; ++b) song.Hat(b0 + b + 0.5, 0.25f, false, 0.3f);
                break;
            case Part::kGlitch:
            case Part::kPulse:
            case Part::kDrive:
            case Part::kMain:
            case Part::kLift:
            case Part::kOutro:
                song.Snare(b0 + 1, 0.7f);
                song.Snare(b0 + 3, 0.7f);
                for (int s = 0; s < 16; ++s) {
                    if (part == Part::kOutro && s % 2) continue;
                    song.Hat(b0 + s * 0.25, s % 4 == 2 ? 0.38f : s % 2 ? 0.18f : 0.28f, s % 8 == 6, s % 2 ? -0.3f : 0.3f);
                }
                // A fill over the last two beats of the lift, rising from 0.3 to 0.72, leads into
                // the glitch section at 21.
                if (part == Part::kLift && m == 20)
                    for (int s = 8; s < 16; ++s) song.Snare(b0 + s * 0.25, 0.3f + 0.06f * (s - 8));
                break;
        }
        if (m == 9 || m == 19 || m == 29 || m == 37 || m == 56) song.Crash(b0, 0.8f);
        if (m == 1 || m == 65) song.Crash(b0, 0.45f);
        // Each riser fills the four beats before a crash: 8 leads to 9, 18 to 19, 36 to 37 and 55
        // to 56.
        if (m == 8 || m == 18 || m == 36 || m == 55) song.Riser(b0, 4, 0.5f);

        // Bass.
        switch (part) {
            case Part::kIntro:
            case Part::kCalm:
            case Part::kGap:
                if (part != Part::kIntro || m >= 5)
                    for (int b = 0; b < 4; ++b) song.SubBass(b0 + b + 0.5, 0.35, root + 12, 0.8f);
                break;
            case Part::kGlitch:
                // Steps 0, 4, 8 and 12 stay empty because the kick sounds there; the step just
                // before each beat jumps an octave.
                for (int s = 0; s < 16; ++s)
                    if (s % 4 != 0) song.Bass(b0 + s * 0.25, 0.2, root + 12 + (s % 4 == 3 ? 12 : 0), 0.8f, 1.4);
                break;
            case Part::kPulse:
            case Part::kDrive:
            case Part::kLift:
                for (int s = 0; s < 8; ++s) song.Bass(b0 + s * 0.5, 0.42, root + 12 + (s % 4 == 3 ? 12 : 0), 0.9f, 1.1);
                break;
            case Part::kMain:
                // Both notes come after the kick, the second an octave above the first. On the
                // last beat it is root + 19 instead, a fifth above.
                for (int b = 0; b < 4; ++b) {
                    song.Bass(b0 + b + 0.5, 0.3, root + 12, 0.9f);
                    song.Bass(b0 + b + 0.75, 0.2, root + (b == 3 ? 19 : 24), 0.6f);
                }
                break;
            case Part::kOutro:
                for (int b = 0; b < 4; ++b) song.Bass(b0 + b + 0.5, 0.42, root + 12, 0.8f, 0.8);
                break;
        }

        // Chords.
        switch (part) {
            case Part::kIntro:
                // Each measure's sweep starts where the previous one ended, so the pad opens
                // without a jump: 350 to 437.5 in measure 1, about 1669 to 2086 in measure 8. The
                // exponents count from measure 1 and must move with the intro.
                song.Pad(b0, 4, voicing, 0.9f, 350.0 * std::pow(1.25, m - 1), 350.0 * std::pow(1.25, m), 0.6, 0.6f);
                break;
            case Part::kCalm:
                song.Pad(b0, 4, voicing, 0.8f, 700, 500, 0.3, 0.6f);
                break;
            case Part::kGap:
                song.Pad(b0, 4, Voicing(chord, 55), 1.0f, 900, 1400, 0.5, 0.7f);
                break;
            case Part::kGlitch:
            case Part::kPulse:
            case Part::kDrive:
                song.Pad(b0, 4, voicing, 0.5f, 900, 900, 0.1, 0.4f);
                for (int s = 0; s < 8; ++s)
                    song.Stab(b0 + s * 0.5, part == Part::kGlitch && s % 2 ? 0.25 : 0.45, Voicing(chord, 62), 0.8f,
                              part == Part::kDrive ? 3200 : 2400, part != Part::kPulse);
                break;
            case Part::kLift:
                song.Pad(b0, 4, Voicing(chord, 57), 1.0f, 1500, 3500, 0.05, 0.5f);
                break;
            case Part::kMain:
                song.Pad(b0, 4, voicing, 0.6f, 1400, 1400, 0.05, 0.4f);
                // The index runs 0, 2, 1, 0, 2, 1, 0, 2, so the voicing needs at least three
                // notes.
                for (int s = 0; s < 8; ++s)
                    song.Pluck(b0 + s * 0.5, Voicing(chord, 62)[static_cast<size_t>((s * 2) % 3)], 0.3f,
                               s % 2 ? 0.5f : -0.5f, 0.5f);
                break;
            case Part::kOutro:
                // The intro's sweep in reverse: from 1200 at measure 65 down to about 312 at the
                // end of 68, near the 350 where the loop starts again.
                song.Pad(b0, 4, voicing, 0.8f, 1200.0 / std::pow(1.4, m - 65), 1200.0 / std::pow(1.4, m - 64), 0.1, 0.5f);
                break;
        }
    }

    auto at = [](int32_t measure) { return Song::MeasureBeat(measure); };
    song.LeadLine(at(5), kIntroBells, 0.6f, LeadTone::kBell, 0.0, 0.6f);
    // The motif falls on the odd, chopped measures and the sigh on the even, sparse ones, matching
    // PartOf's parity.
    for (int32_t m : {21, 23, 25, 27}) song.LeadLine(at(m), kMotif, 0.7f, LeadTone::kHollow, 0.0, 0.5f);
    for (int32_t m : {22, 24, 26, 28}) song.LeadLine(at(m), kSigh, 0.5f, LeadTone::kHollow, 0.0, 0.5f);
    song.LeadLine(at(19), kLift, 0.85f, LeadTone::kHollow);
    song.LeadLine(at(29), kDrive, 0.8f, LeadTone::kHollow);
    song.LeadLine(at(37), kMain, 0.8f, LeadTone::kHollow);
    song.LeadLine(at(45), kMain, 0.8f, LeadTone::kHollow);
    song.LeadLine(at(45), kMain, 0.3f, LeadTone::kBell, 12.0, 0.3f);
    song.LeadLine(at(53), kGapBells, 0.6f, LeadTone::kBell, 0.0, 0.6f);
    song.LeadLine(at(56), kMain, 0.8f, LeadTone::kHollow);
    // kMain covers 56 to 63; this phrase fills the ninth measure, over the extra A chord.
    song.LeadLine(at(64), "E5:4 A5:4 C#6:8", 0.7f, LeadTone::kHollow);
    return song.Render();
}

}  // namespace music
