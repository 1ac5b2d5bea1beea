// The time-line table.
#pragma once
#include <cstdint>

// Deletes every time line and starts an empty manager (start of every chunk pass).
void TimeLine_ResetAll();
// Readies every time line's code; false stops the start-up.
bool TimeLine_Prepare();
// Deletes every time line at shutdown.
void TimeLine_FreeAll();

class CTimeline {
public:
    // The stored event word of a moment: a CEvent pointer, or with its low
    // bit set a script index shifted left by one; 0 when none.
    uintptr_t GetEvent(int32_t moment) const;
    // The step of a moment.
    int32_t GetMomentTime(int32_t moment) const;
    // Moments, in ascending step order.
    int32_t GetMomentCount() const;
};
// The time line, null when none.
CTimeline* Timeline_GetData(int32_t index);
// The time line's name, "<undefined>" when there is no time line with that index.
const char* Timeline_GetName(int32_t index);
// The number of time lines that exist.
int32_t Timeline_CountExisting();
