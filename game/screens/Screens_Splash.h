// What the start-up splash screens share: the wait for the music's audio
// group before the title screen starts.
#pragma once
#include "Code/ZK_Kit.h"

namespace screens {

// Seconds a splash waits for audio group 1 past its own time before it goes
// on without it.
inline constexpr double kAudioWaitSeconds = 5.0;

// Whether a splash whose time is up may go on: audio group 1 is loaded, or
// audio is unavailable (under -noaudio the group never loads), or `overtime`
// (seconds waited past the splash's own time) reached the limit. Going on
// without the group is logged once.
bool SplashMayGoOn(zk::Call& fn, double overtime);

}  // namespace screens
