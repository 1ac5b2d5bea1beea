// Stands in until sequences and effects serve the game
// step: each does nothing.
#include "Run/Run_StepServices.h"

void SequenceManager_DispatchEvent(CRoom*, int32_t, int32_t) {}
void SequenceManager_Update(CRoom*) {}
void Sequence_DispatchSpriteMessages() {}
void Sequence_ClearMessages() {}
void LayerEffects_Step() {}
