// Stands in until time sources exist: none is alive and there are no roots.
#include "TimeLine/TimeSource.h"

bool TimeSource_Exists(int32_t) { return false; }
void CTimeSource::AddPendingTime(int64_t) {}
void CTimeSource::Update() {}
void CTimeSource::ProcessChildren() {}
CTimeSource* TimeSource_GetRoot(int32_t) { return nullptr; }
int32_t TimeSource_Count() { return 0; }
