// The menu music: 125 BPM, F major, 32 measures of a light, bouncy groove
// with a bell lead. Sections of eight measures: 1-8 the groove (the bell
// tune from 5), 9-16 the second tune, 17-24 the first tune with arpeggios,
// 25-32 a bridge ending on C, which leads back to F at the start.
#include "Music_Engine.h"
#include "Music_Songs.h"

namespace music {

namespace {

// The chord of every measure.
std::vector<std::string> Harmony() {
    return Progression({
        {"F Am Bb C", 2},              // 1-8
        {"Dm Bb F C", 2},              // 9-16
        {"F Am Bb C", 2},              // 17-24
        {"Bb C Am Dm Gm Am Bb C", 1},  // 25-32
    });
}

const char* const kTuneA =
    "A5:3 G5:1 F5:2 C5:2 F5:2 G5:2 A5:4 | C6:3 A5:1 E5:4 A5:2 G5:2 E5:4 | "
    "D5:2 F5:2 Bb5:4 A5:2 G5:2 F5:4 | G5:6 E5:2 C5:4 -:4";
const char* const kTuneB =
    "F5:2 A5:2 D6:4 C6:2 A5:2 F5:4 | D6:3 C6:1 Bb5:4 F5:4 D5:4 | "
    "C6:2 A5:2 F5:4 A5:2 C6:2 F6:4 | E6:4 D6:2 C6:2 G5:8";
const char* const kBridge =
    "F5:8 D5:4 F5:4 | G5:8 E5:4 G5:4 | A5:4 C6:4 E6:4 C6:4 | D6:12 -:4 | "
    "Bb5:4 A5:4 G5:4 D5:4 | C6:4 A5:4 E5:4 A5:4 | D6:4 C6:4 Bb5:4 F5:4 | G5:8 C6:4 E5:4";

}  // namespace

synth::Stereo RenderMenu() {
    Song song(kMenu);
    song.reverb = {.size = 0.82f, .damp = 0.4f, .wet = 1.0f, .dry = 0.0f};
    song.echoBeats = 0.75;
    song.echoFeedback = 0.35f;
    const std::vector<std::string> chords = Harmony();
    for (int32_t m = 1; m <= kMenu.measures; ++m) {
        const auto [b0, chord, voicing, root] = BarOf(m, chords, 58, 33);
        const bool bridge = m >= 25;

        // Drums: a kick on every beat, a clap on two and four, offbeat hats
        // and a soft shaker.
        for (int b = 0; b < 4; ++b) song.Kick(b0 + b, 0.9f, 0.45);
        song.Clap(b0 + 1, 0.6f);
        song.Clap(b0 + 3, 0.6f);
        for (int b = 0; b < 4; ++b) song.Hat(b0 + b + 0.5, 0.35f, b == 3, 0.25f);
        for (int s = 0; s < 16; ++s)
            if (s % 2) song.Shaker(b0 + s * 0.25, 0.18f);
        if (m % 8 == 0) {
            for (int s = 12; s < 16; ++s) song.Snare(b0 + s * 0.25, 0.25f + 0.08f * (s - 12));
        }
        if (m % 8 == 1) song.Crash(b0, m == 1 ? 0.4f : 0.55f);

        // Bass: a bouncing root and fifth.
        song.Bass(b0, 0.75, root, 0.85f, 0.8);
        song.Bass(b0 + 1.5, 0.5, root + 12, 0.6f, 0.8);
        song.Bass(b0 + 2, 0.75, root + 7, 0.75f, 0.8);
        song.Bass(b0 + 3.5, 0.5, root + 12, 0.6f, 0.8);

        // Chords: offbeat plucked stabs over a soft pad; arpeggios from 17.
        song.Pad(b0, 4, voicing, bridge ? 0.7f : 0.45f, 1400, 1400, 0.15, 0.4f);
        for (double at : {0.5, 1.5, 2.5, 3.5})
            for (double note : voicing) song.Pluck(b0 + at, note + 12, 0.2f, 0.0f, 0.15f);
        if (m >= 17 && m <= 24) {
            static const int kArp[] = {0, 1, 2, 1, 2, 0, 1, 2};
            for (int s = 0; s < 8; ++s)
                song.Pluck(b0 + s * 0.5 + 0.25, voicing[static_cast<size_t>(kArp[s])] + 24, 0.22f, s % 2 ? 0.6f : -0.6f,
                           0.5f);
        }
    }

    auto at = [](int32_t measure) { return Song::MeasureBeat(measure); };
    song.LeadLine(at(5), kTuneA, 0.8f, LeadTone::kBell);
    song.LeadLine(at(9), kTuneB, 0.8f, LeadTone::kBell);
    song.LeadLine(at(13), kTuneB, 0.8f, LeadTone::kBell);
    song.LeadLine(at(17), kTuneA, 0.8f, LeadTone::kBell);
    song.LeadLine(at(21), kTuneA, 0.8f, LeadTone::kBell, 12.0, 0.45f);
    song.LeadLine(at(21), kTuneA, 0.4f, LeadTone::kBright);
    song.LeadLine(at(25), kBridge, 0.75f, LeadTone::kBright);
    song.LeadLine(at(25), kBridge, 0.4f, LeadTone::kBell, 12.0);
    return song.Render();
}

}  // namespace music
