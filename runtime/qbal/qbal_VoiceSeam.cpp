// What the voice record asks of parts not built yet: the stream channels'
// loop setters. Each stands in until its part exists.
#include "qbal/qbal_Audio.h"

namespace qbal {

// Stands in for the stream channels' loop setters: no stream plays.
void Stream_SetLoop(AudioVoice*, bool) {}
void Stream_SetLoopPoints(AudioVoice*) {}

}  // namespace qbal
