// Stands in until time lines exist: there are none to reset, ready, find, name or count.
#include "TimeLine/TimeLine_Main.h"

void TimeLine_ResetAll() {}
bool TimeLine_Prepare() { return true; }
void TimeLine_FreeAll() {}
uintptr_t CTimeline::GetEvent(int32_t) const { return 0; }
int32_t CTimeline::GetMomentTime(int32_t) const { return 0; }
int32_t CTimeline::GetMomentCount() const { return 0; }
CTimeline* Timeline_GetData(int32_t) { return nullptr; }
const char* Timeline_GetName(int32_t) { return "<undefined>"; }
int32_t Timeline_CountExisting() { return 0; }
