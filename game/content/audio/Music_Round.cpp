// The round music of the classic and barrage modes: 130 BPM, A minor, 80
// measures. Its sections change on the measures where the beat bars change
// their choreography:
//   1-4 intro, 5-16 verse, 17-20 build, 21-22 stutter (half-beat stabs),
//   23-38 chorus, 39-50 breakdown (even, steady), 51-66 chorus, 67-74 build,
//   75-76 stutter, 77-80 outro, which leads back into the intro.
#include "Music_Engine.h"
#include "Music_Songs.h"

namespace music {

namespace {

// Assembles the track measure by measure, then adds the melodies. For each measure PartOf picks
// the section and BarOf supplies the beat, chord, voicing and root; separate switches then write
// drums, bass and chords into the shared Song. The lead phrases follow as whole lines at fixed
// start measures, and Song turns everything into audio at the end. Several sections occur twice,
// so code that needs the position within one works it out from the measure number.
enum class Part { kIntro, kVerse, kBuild, kStutter, kChorus, kBreak, kOutro };

// Only upper limits are tested, so the order matters: m <= 66 means 51 to 66 because the earlier
// returns have taken the rest.
Part PartOf(int32_t m) {
    if (m <= 4) return Part::kIntro;
    if (m <= 16) return Part::kVerse;
    if (m <= 20) return Part::kBuild;
    if (m <= 22) return Part::kStutter;
    if (m <= 38) return Part::kChorus;
    if (m <= 50) return Part::kBreak;
    if (m <= 66) return Part::kChorus;
    if (m <= 74) return Part::kBuild;
    if (m <= 76) return Part::kStutter;
    return Part::kOutro;
}

// The chord of every measure (index 1 to 80).
std::vector<std::string> Harmony() {
    // Chords times repeats must come to 80: 16 + 4 + 2 + 16 + 8 + 4 + 16 + 8 + 2 + 4.
    return Progression({
        {"Am F C G", 4},           // 1-16
        {"Dm Dm E E", 1},          // 17-20
        {"E E", 1},                // 21-22
        {"F G Am Am F G C E", 2},  // 23-38
        {"Fmaj7 Em7 Dm7 Am", 2},   // 39-46
        {"Fmaj7 G Esus4 E", 1},    // 47-50
        {"F G Am Am F G C E", 2},  // 51-66
        {"F G Am Am F G E E", 1},  // 67-74
        {"E E", 1},                // 75-76
        {"Am F C G", 1},           // 77-80
    });
}

// The verse melody: a call, its answer, and the call again with a new end.
const char* const kVerseCall =
    "E5:3 D5:1 C5:2 A4:2 C5:2 D5:2 E5:4 | F5:2 E5:2 C5:4 A4:4 -:4 | "
    "G4:2 C5:2 E5:2 G5:4 E5:2 D5:4 | D5:3 B4:3 G4:2 B4:2 D5:2 -:4";
const char* const kVerseAnswer =
    "A5:2 G5:2 E5:2 C5:2 E5:3 D5:1 C5:2 A4:2 | C5:2 A4:2 F4:2 A4:2 C5:4 F5:4 | "
    "E5:4 G5:2 E5:2 D5:2 C5:2 D5:4 | B4:6 G4:2 B4:2 D5:2 -:4";
// Its first three measures repeat kVerseCall; only the fourth differs, closing on a held A4 where
// the call ends in a rest.
const char* const kVerseEnd =
    "E5:3 D5:1 C5:2 A4:2 C5:2 D5:2 E5:4 | F5:2 E5:2 C5:4 A4:4 -:4 | "
    "G4:2 C5:2 E5:2 G5:4 E5:2 D5:4 | D5:2 E5:2 D5:2 B4:2 A4:8";
// The chorus: eight measures, the second time with a higher ending.
const char* const kChorus =
    "A5:3 A5:1 G5:2 A5:2 C6:4 A5:4 | B5:3 B5:1 A5:2 B5:2 D6:4 B5:4 | C6:4 B5:2 A5:2 E5:4 A5:4 | "
    "A5:8 -:4 E5:2 G5:2 | A5:3 A5:1 G5:2 A5:2 C6:4 D6:4 | D6:3 C6:1 B5:2 A5:2 B5:4 G5:4 | "
    "G5:2 E5:2 G5:2 C6:2 E6:6 D6:2 | B5:8 G#5:4 E5:4";
// The first six measures are the same as kChorus and only the last two change, so an edit to the
// shared part belongs in both.
const char* const kChorusHigh =
    "A5:3 A5:1 G5:2 A5:2 C6:4 A5:4 | B5:3 B5:1 A5:2 B5:2 D6:4 B5:4 | C6:4 B5:2 A5:2 E5:4 A5:4 | "
    "A5:8 -:4 E5:2 G5:2 | A5:3 A5:1 G5:2 A5:2 C6:4 D6:4 | D6:3 C6:1 B5:2 A5:2 B5:4 G5:4 | "
    "E6:4 D6:2 C6:2 D6:4 E6:4 | E6:8 D6:4 B5:4";
// The breakdown's bell melody, from its fifth measure.
const char* const kBreakBells =
    "E5:8 C5:4 A4:4 | D5:8 B4:4 G4:4 | C5:8 A4:4 F4:4 | A4:8 C5:4 E5:4 | "
    "A5:8 G5:4 F5:4 | G5:8 D5:8 | E5:16 | E5:8 -:8";
// The second build: long notes climbing over the riser.
const char* const kBuildHolds = "C6:16 | D6:16 | E6:16 | E6:8 D6:4 C6:4 | A5:16 | B5:16 | G#5:16 | B5:16";

}  // namespace

synth::Stereo RenderRound() {
    Song song(kRound);
    const std::vector<std::string> chords = Harmony();
    for (int32_t m = 1; m <= kRound.measures; ++m) {
        const auto [b0, chord, voicing, root] = BarOf(m, chords, 57, 33);
        const Part part = PartOf(m);

        // Drums: a kick on every beat, whatever the section.
        const float kick = part == Part::kIntro || part == Part::kOutro ? 0.85f : part == Part::kBreak ? 0.75f : 1.0f;
        for (int b = 0; b < 4; ++b) song.Kick(b0 + b, kick);
        switch (part) {
            case Part::kIntro:
            case Part::kOutro:
                for (int b = 0; b < 4; ++b) song.Hat(b0 + b + 0.5, 0.35f, false, 0.2f);
                if (m == 4) {
                    for (int s = 0; s < 4; ++s) song.Snare(b0 + 3 + 0.25 * s, 0.3f + 0.1f * s);
                }
                break;
            case Part::kVerse:
            case Part::kChorus:
                song.Clap(b0 + 1, 0.8f);
                song.Clap(b0 + 3, 0.8f);
                // The verse plays the even steps, which makes eighths; the chorus adds the odd
                // ones, softer, for full sixteenths. Steps 2, 6, 10 and 14, halfway between kicks,
                // are the loudest.
                for (int s = 0; s < 16; ++s) {
                    if (s % 4 == 2) song.Hat(b0 + s * 0.25, 0.4f, true, -0.15f);
                    else if (part == Part::kChorus || s % 2 == 0) song.Hat(b0 + s * 0.25, s % 2 ? 0.2f : 0.32f, false, 0.2f);
                }
                // Within the verse this holds for measure 12 alone, a pickup into the closing
                // phrase at 13.
                if (m % 8 == 4 && part == Part::kVerse) song.Snare(b0 + 3.75, 0.5f);
                break;
            case Part::kBuild: {
                const int32_t first = m <= 20 ? 17 : 67, last = m <= 20 ? 20 : 74;
                // Runs from 0 in the build's first measure to 1 in its last, so both builds reach
                // the same peak: measure 18 gives 1/3 in the short one, measure 68 gives 1/7 in
                // the long one.
                const double rise = static_cast<double>(m - first) / (last - first);
                // True for the last two measures, 19 and 20 or 73 and 74, where the snare roll
                // doubles its speed.
                const bool sixteenths = last - m < 2;
                for (int s = 0; s < 16; s += sixteenths ? 1 : 2)
                    song.Snare(b0 + s * 0.25, static_cast<float>(0.25 + 0.5 * rise + 0.02 * s));
                for (int b = 0; b < 4; ++b) song.Hat(b0 + b + 0.5, 0.3f, false, 0.2f);
                break;
            }
            case Part::kStutter:
                song.Clap(b0 + 1, 0.8f);
                song.Clap(b0 + 3, 0.8f);
                // The first stutter measure stays level and the second climbs from 0.45 to 0.9.
                // This relies on both stutters starting on an odd measure, 21 and 75.
                for (int s = 0; s < 16; ++s) song.Snare(b0 + s * 0.25, m % 2 ? 0.35f : 0.45f + 0.03f * s);
                break;
            case Part::kBreak:
                for (int s = 0; s < 8; ++s) song.Shaker(b0 + s * 0.5, s % 2 ? 0.35f : 0.2f);
                if (m == 50) {
                    for (int s = 8; s < 16; ++s) song.Snare(b0 + s * 0.25, 0.2f + 0.05f * (s - 8));
                }
                break;
        }
        if (m == 1 || m == 5 || m == 23 || m == 31 || m == 51 || m == 59 || m == 77) song.Crash(b0, m == 1 ? 0.6f : 0.8f);
        if (m == 39) song.Crash(b0, 0.5f);
        if (m == 19) song.Riser(b0, 8, 0.6f);
        if (m == 71) song.Riser(b0, 16, 0.7f);
        // Four beats past the start of 37 is measure 38, so this riser leads to the breakdown's
        // crash at 39.
        if (m == 37) song.Riser(b0 + 4, 4, 0.4f);

        // Bass.
        switch (part) {
            case Part::kIntro: break;
            case Part::kOutro:
                // Bass and lead both stop after 78, leaving two measures as bare as the intro that
                // follows.
                if (m <= 78)
                    for (int b = 0; b < 4; ++b) song.Bass(b0 + b + 0.5, 0.45, root, 0.8f, 0.7);
                break;
            case Part::kVerse:
                for (int b = 0; b < 4; ++b) song.Bass(b0 + b + 0.5, 0.45, root, 0.9f);
                break;
            case Part::kChorus:
                for (int b = 0; b < 4; ++b) song.Bass(b0 + b + 0.5, 0.45, root + (b == 3 ? 12 : 0), 0.95f, 1.3);
                song.Bass(b0 + 3.75, 0.2, root + 7, 0.6f, 1.3);
                break;
            case Part::kBuild:
            case Part::kStutter:
                for (int s = 0; s < 8; ++s) song.Bass(b0 + s * 0.5, 0.4, root + (s % 2 ? 12 : 0), 0.85f, 1.2);
                break;
            case Part::kBreak:
                for (int b = 0; b < 4; ++b) song.SubBass(b0 + b + 0.5, 0.35, root, 0.8f);
                break;
        }

        // Chords.
        switch (part) {
            case Part::kIntro:
                song.Pad(b0, 4, voicing, 0.9f, 400.0 * std::pow(1.6, m - 1), 400.0 * std::pow(1.6, m));
                break;
            case Part::kOutro:
                // Falls from 2400 to about 366 over four measures, close to the 400 where the
                // intro's sweep begins, so the loop point makes no large step.
                song.Pad(b0, 4, voicing, 0.9f, 2400.0 / std::pow(1.6, m - 77), 2400.0 / std::pow(1.6, m - 76));
                break;
            case Part::kVerse:
                song.Pad(b0, 4, voicing, 0.6f, 1600, 1600);
                for (int s = 0; s < 8; ++s) song.Pluck(b0 + s * 0.5, voicing[static_cast<size_t>(s % 3)] + 12, 0.35f, s % 2 ? 0.5f : -0.5f, 0.4f);
                break;
            case Part::kBuild: {
                const int32_t first = m <= 20 ? 17 : 67, last = m <= 20 ? 20 : 74;
                // Counts measures, 4 or 8, while the snare's rise divides by one less. The sweep
                // needs an end value for each measure, and this way one measure's end is the next
                // one's start: 700 to about 1139 in measure 17, and up to 4900 at the end of 20.
                const double span = last - first + 1;
                song.Pad(b0, 4, voicing, 0.8f, 700.0 * std::pow(7.0, (m - first) / span),
                         700.0 * std::pow(7.0, (m - first + 1) / span));
                break;
            }
            case Part::kStutter:
                for (int s = 0; s < 8; ++s) song.Stab(b0 + s * 0.5, 0.4, Voicing(chord, 64), 0.9f, 3500);
                break;
            case Part::kChorus: {
                song.Pad(b0, 4, voicing, 0.6f, 3000, 3000);
                static const int kArp[] = {0, 1, 2, 1};
                for (int s = 0; s < 16; ++s) {
                    const size_t k = static_cast<size_t>(kArp[s % 4]);
                    // The arpeggio goes up and back once per beat. A voicing with fewer than three
                    // notes repeats its last one instead of being read past its end.
                    song.Pluck(b0 + s * 0.25, voicing[std::min(k, voicing.size() - 1)] + 12, s % 4 == 0 ? 0.45f : 0.3f,
                               s % 2 ? 0.4f : -0.4f, 0.25f);
                }
                break;
            }
            case Part::kBreak:
                song.Pad(b0, 4, Voicing(chord, 53), 1.0f, 1200, 2200, 0.4, 0.6f);
                // The steps pick notes 0, 1, 2, 1, 1, 2, 0, 1, so at least three are needed.
                for (int s = 0; s < 8; ++s)
                    song.Pluck(b0 + s * 0.5, Voicing(chord, 69)[static_cast<size_t>(s % 4 == 3 ? 1 : s % 3)], 0.3f,
                               s % 2 ? 0.6f : -0.6f, 0.6f);
                break;
        }
    }

    // Lead.
    auto at = [](int32_t measure) { return Song::MeasureBeat(measure); };
    song.LeadLine(at(5), kVerseCall, 0.8f, LeadTone::kBright);
    song.LeadLine(at(9), kVerseAnswer, 0.8f, LeadTone::kBright);
    song.LeadLine(at(13), kVerseEnd, 0.8f, LeadTone::kBright);
    song.LeadLine(at(23), kChorus, 0.9f, LeadTone::kBright);
    song.LeadLine(at(31), kChorusHigh, 0.9f, LeadTone::kBright);
    // The breakdown's first four measures have no lead; these eight fill 43 to 50, and their
    // closing rest leaves room for the snare fill.
    song.LeadLine(at(43), kBreakBells, 0.9f, LeadTone::kBell, 0.0, 0.5f);
    song.LeadLine(at(51), kChorus, 0.9f, LeadTone::kBright);
    // Only the second chorus gets this quieter layer under the lead, which sets it apart from the
    // first.
    song.LeadLine(at(51), kChorus, 0.35f, LeadTone::kHollow, -12.0);
    song.LeadLine(at(59), kChorusHigh, 0.9f, LeadTone::kBright);
    song.LeadLine(at(59), kChorusHigh, 0.35f, LeadTone::kHollow, -12.0);
    song.LeadLine(at(67), kBuildHolds, 0.7f, LeadTone::kBright);
    song.LeadLine(at(77), "E5:3 D5:1 C5:2 A4:2 C5:2 D5:2 E5:4 | F5:2 E5:2 C5:4 A4:8", 0.5f, LeadTone::kBright, 0.0, 0.6f);
    return song.Render();
}

}  // namespace music
