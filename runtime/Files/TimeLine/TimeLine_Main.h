// Time lines: moments (a step and the code to run when an instance's time
// line position passes it) in ascending step order, and the time-line table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CEvent;

class CTimeline {
public:
    CTimeline() = default;
    ~CTimeline();
    CTimeline(const CTimeline&) = delete;
    CTimeline& operator=(const CTimeline&) = delete;

    // Reads the moments of a time-line record the reader has checked
    // (count x {step, action list offset}); false (reported) when an action
    // list is damaged.
    bool LoadFromRecord(const uint8_t* moments, int32_t count);
    // Removes every moment: event objects are freed (or, while one runs, kept
    // until it returns), script moments are forgotten.
    void Clear();

    // The stored entry of a moment: a CEvent pointer, or with its low bit
    // set a script index shifted left by one; 0 when none or out of range.
    uintptr_t GetEvent(int32_t moment) const;
    // The step of a moment; 0 out of range.
    int32_t GetMomentTime(int32_t moment) const;
    int32_t GetMomentCount() const { return static_cast<int32_t>(m_eventCount); }

    // The moment with exactly that step, -1 when none.
    int32_t FindMoment(int32_t step) const;
    // The first moment whose step is at or after the position (the count
    // when none); 0 without moments.
    int32_t FindFirstAtOrAfter(double position) const;
    // The last moment whose step is at or before the position; -1 when none.
    int32_t FindLastAtOrBefore(double position) const;

    // A script moment at its place in step order; nothing when the step has one.
    void AddMoment(int32_t step, int32_t scriptIndex);
    // The moment with exactly that step runs the script instead.
    void SetMomentScript(int32_t step, int32_t scriptIndex);
    // The moment's code goes and later moments move down one place; the
    // count stays, so the last moment is left with no code at the old last step.
    void DeleteMoment(int32_t step);
    // Readies the moments' code; always succeeds.
    bool Prepare();

private:
    void ReleaseEntry(size_t index);

    uintptr_t* m_events = nullptr;
    uint64_t m_eventCount = 0;
    int32_t m_stepCount = 0;
    int32_t* m_steps = nullptr;
};

// Empties the table (start of every chunk pass).
void TimeLine_ResetAll();
// Reads the TMLN chunk; false (reported) on damage.
bool TimeLine_Load(uint8_t* body, uint32_t size, uint8_t* fileBase);
// Readies every time line's code; false stops the start-up.
bool TimeLine_Prepare();
// Deletes every time line when the game data is released and at shutdown.
void TimeLine_FreeAll();

// Entries, empty slots included (the bound of time-line references).
int32_t Timeline_Count();
int32_t Timeline_CountExisting();
bool Timeline_Exists(int32_t index);
// The time line, null when none.
CTimeline* Timeline_GetData(int32_t index);
// The time line's name, "<undefined>" when there is no time line with that index.
const char* Timeline_GetName(int32_t index);
int32_t Timeline_Find(const char* name);
void Timeline_GetIds(std::vector<int32_t>* ids);
// A new empty time line named "__newtimeline<index>"; its index.
int32_t Timeline_Add();
// Deletes the time line; later ones move down one index. 1, or 0 when none.
int32_t Timeline_Delete(int32_t index);

// A moment's event object runs between these two calls; a clear or delete
// that reaches it meanwhile frees it at the end instead.
void Timeline_MomentBegin(CEvent* event);
void Timeline_MomentEnd(CEvent* event);
