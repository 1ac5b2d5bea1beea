// The compositions: each renders its track (Music_Tracks.h) as a finished,
// seamlessly looping stereo loop.
#pragma once
#include "Audio_Synth.h"

namespace music {

synth::Stereo RenderRound();    // 130 BPM, A minor
synth::Stereo RenderPhantom();  // 115 BPM, D minor, darker and glitchy
synth::Stereo RenderMenu();     // 125 BPM, F major

}  // namespace music
