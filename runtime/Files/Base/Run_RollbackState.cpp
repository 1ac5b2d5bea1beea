/*
 * Keeps two frame numbers and a session flag behind setters and getters that neither check nor
 * lock; both numbers start at -1, for no frame.
 */
#include "Base/Run_RollbackState.h"

namespace {
int64_t s_frameNumber = -1;
bool s_rollbackActive = false;
int64_t s_confirmedFrame = -1;
}  // namespace

void Run_SetFrameNumber(int64_t frame) { s_frameNumber = frame; }
int64_t Run_GetFrameNumber() { return s_frameNumber; }
void Run_SetRollbackActive(bool active) { s_rollbackActive = active; }
bool Run_IsRollbackActive() { return s_rollbackActive; }
void Run_SetConfirmedFrame(int64_t frame) { s_confirmedFrame = frame; }
int64_t Run_GetConfirmedFrame() { return s_confirmedFrame; }
