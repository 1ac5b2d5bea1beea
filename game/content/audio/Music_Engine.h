// The music renderer: a loop of a track's length on which the compositions
// place drums, bass, chords and a lead by beat. Every voice is written
// modulo the loop's length, so a tail that runs past the end sounds at the
// start; the reverb and echo run over the loop twice and keep the second
// pass. The loop therefore plays on seamlessly from its last sample to its
// first. Bass and chords duck under each kick.
//
// Notation for lines of notes: tokens "<pitch>:<sixteenths>", the pitch a
// name with octave ("A4", "C#5", "Bb3") or "-" for a rest, and "|" between
// measures, e.g. "E5:3 D5:1 C5:2 A4:2 -:8 | A4:16". Chords: a root ("A", "F#", "Bb") and a quality
// ("", "m", "7", "m7", "maj7", "sus2", "sus4", "dim").
#pragma once
#include "Audio_Synth.h"
#include "Music_Tracks.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace music {

struct Note {
    double beat = 0.0;    // from the start of the line
    double beats = 1.0;   // length
    double pitch = 60.0;  // MIDI note number
};

// The notes of a line (rests leave gaps). A malformed line, or a measure
// that does not last four beats, throws std::invalid_argument, which stops
// the tool with its message: a typo never reaches the game.
std::vector<Note> Line(const std::string& text);
// The chord's notes in close position from the lowest at or above `low`.
std::vector<double> Voicing(const std::string& chord, double low);
// The chord's root in the octave at or above `low`.
double Root(const std::string& chord, double low);
// Chords one per measure, separated by spaces ("Am F C G").
std::vector<std::string> Chords(const std::string& text);

// A line of chords played `times` over.
struct Phrase {
    const char* chords;
    int times = 1;
};
// The chord of every measure, indexed from 1 (index 0 is empty): the phrases
// one after another.
std::vector<std::string> Progression(std::initializer_list<Phrase> phrases);

// What the parts of one measure are built on.
struct Bar {
    double beat;                  // the measure's first beat
    std::string chord;
    std::vector<double> voicing;  // Voicing(chord, voicingLow)
    double root;                  // Root(chord, rootLow)
};
Bar BarOf(int32_t measure, const std::vector<std::string>& progression, double voicingLow, double rootLow);

// How a lead sounds.
enum class LeadTone { kBright, kHollow, kBell };

class Song {
public:
    explicit Song(const TrackInfo& track);

    const TrackInfo& Track() const { return m_track; }
    // The first beat of a measure (measures count from 1).
    static double MeasureBeat(int32_t measure) { return (measure - 1) * 4.0; }

    // Drums. `amp` is the hit's level (about 0..1).
    void Kick(double beat, float amp, double depth = 0.6);
    void Snare(double beat, float amp);
    void Clap(double beat, float amp);
    void Hat(double beat, float amp, bool open, float pan = 0.0f);
    void Crash(double beat, float amp);
    void Riser(double beat, double beats, float amp);
    void Shaker(double beat, float amp);

    // Pitched parts.
    void Bass(double beat, double beats, double pitch, float amp, double bright = 1.0);
    void SubBass(double beat, double beats, double pitch, float amp);
    void Pad(double beat, double beats, const std::vector<double>& pitches, float amp, double cutoffFrom,
             double cutoffTo, double attack = 0.05, float reverb = 0.35f);
    void Stab(double beat, double beats, const std::vector<double>& pitches, float amp, double cutoff,
              bool crushed = false);
    void Pluck(double beat, double pitch, float amp, float pan, float echo = 0.3f);
    void Lead(double beat, double beats, double pitch, float amp, LeadTone tone, float echo = 0.35f);
    // A whole line of lead notes from `beat`, transposed by `shift` semitones.
    void LeadLine(double beat, const std::string& line, float amp, LeadTone tone, double shift = 0.0,
                  float echo = 0.35f);

    // Reverb and echo settings of the mix.
    synth::ReverbSettings reverb{.size = 0.86f, .damp = 0.35f, .wet = 1.0f, .dry = 0.0f};
    double echoBeats = 0.75;  // a dotted eighth
    float echoFeedback = 0.4f;

    // The finished loop, its peak about 2 dB below full scale.
    synth::Stereo Render();

private:
    int64_t Frame(double beat) const { return BeatFrame(m_track, beat); }
    double Seconds(double beats) const { return beats * 60.0 / m_track.bpm; }
    // Adds a mono voice to a bus at frame `start`, panned (-1 left .. 1 right),
    // wrapping past the loop's end.
    void Put(synth::Stereo* bus, int64_t start, const synth::Mono& voice, float pan, float gain = 1.0f);
    void PutStereo(synth::Stereo* bus, int64_t start, const synth::Mono& l, const synth::Mono& r, float gain = 1.0f);

    TrackInfo m_track;
    int64_t m_frames;
    synth::Stereo m_dry;     // drums and lead
    synth::Stereo m_ducked;  // bass and chords, ducked under the kicks
    synth::Stereo m_reverbSend;
    synth::Stereo m_echoSend;
    std::vector<float> m_duck;  // the gain of the ducked bus, per frame
    uint32_t m_seed = 1;
};

}  // namespace music
