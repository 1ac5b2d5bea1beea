// The game's three music tracks: name, tempo and length in 4/4 measures.
// Each loops on its beat grid, which starts at sample 0. The music tool
// renders them from this table and the content source lists them with it.
#pragma once
#include <cmath>
#include <cstdint>

namespace music {

struct TrackInfo {
    const char* name;  // also the stem of the track's Ogg file
    double bpm;
    int32_t measures;
};

inline constexpr int32_t kRate = 44100;
inline constexpr int32_t kBeatsPerMeasure = 4;

inline constexpr TrackInfo kRound{"mus_round", 130.0, 80};      // classic and barrage rounds
inline constexpr TrackInfo kPhantom{"mus_phantom", 115.0, 68};  // phantom rounds
inline constexpr TrackInfo kMenu{"mus_menu", 125.0, 32};        // title and menus
inline constexpr TrackInfo kTracks[] = {kRound, kPhantom, kMenu};

// The first sample of a beat (fractional beats allowed) and the loop's
// length in samples: beats are rounded to whole samples, so no drift builds
// up over the loop.
inline int64_t BeatFrame(const TrackInfo& track, double beat) {
    return std::llround(beat * 60.0 / track.bpm * kRate);
}
inline int64_t LoopFrames(const TrackInfo& track) {
    return BeatFrame(track, static_cast<double>(track.measures) * kBeatsPerMeasure);
}

}  // namespace music
