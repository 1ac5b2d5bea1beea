// Time lines and the time-line table, with the TMLN chunk reader. A moment's
// event object that is running when its time line is cleared or deleted
// (by its own code) is freed when it returns.
//
// Sections: moments; lookups and edits; running moments; the table.
#include "TimeLine/TimeLine_Main.h"

#include "Code/Code_Main.h"
#include "MemoryManager.h"
#include "Object/Object_Event.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "TimeLine/TimeLine_Layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// An entry is one word holding either kind of moment. Objects from new sit at even addresses,
// which leaves the low bit free to mark a script.
bool IsScript(uintptr_t entry) { return (entry & 1) != 0; }
// Index 3 becomes 7 and index 0 becomes 1, so a script entry is never 0 and cannot be mistaken for
// a moment with no code.
uintptr_t ScriptEntry(int32_t index) { return static_cast<uintptr_t>(static_cast<intptr_t>(index) * 2 + 1); }

// Event objects running now, and those released while they ran.
struct MomentRuns {
    // Works as a stack and can hold the same event more than once when its code runs again inside
    // itself.
    std::vector<CEvent*> running;
    // Holds each event at most once, so it is deleted once however often it was released.
    std::vector<CEvent*> released;
};
MomentRuns s_runs;

// Deleting an event whose code is still on the call stack would pull the object from under it.
// Such an event is queued here and deleted by Timeline_MomentEnd.
void FreeEvent(CEvent* event) {
    if (std::find(s_runs.running.begin(), s_runs.running.end(), event) != s_runs.running.end()) {
        if (std::find(s_runs.released.begin(), s_runs.released.end(), event) == s_runs.released.end())
            s_runs.released.push_back(event);
        return;
    }
    delete event;
}

}  // namespace

// ---------------------------------------------------------------------------
// Moments

CTimeline::~CTimeline() { Clear(); }

void CTimeline::ReleaseEntry(size_t index) {
    const uintptr_t entry = m_events[index];
    // The slot is emptied before the event is freed, so the time line never keeps a pointer to a
    // deleted object.
    m_events[index] = 0;
    if (entry != 0 && !IsScript(entry)) FreeEvent(reinterpret_cast<CEvent*>(entry));
}

void CTimeline::Clear() {
    // Script moments are forgotten first, so only event objects are released.
    for (uint64_t i = m_eventCount; i-- > 0;)
        if (IsScript(m_events[i])) m_events[i] = 0;
    if (m_eventCount != 0) {
        if (m_events)
            for (uint64_t i = 0; i < m_eventCount; ++i) ReleaseEntry(i);
        MemoryManager::Free(m_events);
        m_events = nullptr;
        m_eventCount = 0;
    }
    MemoryManager::Free(m_steps);
    m_steps = nullptr;
    m_stepCount = 0;
}

bool CTimeline::LoadFromRecord(const uint8_t* moments, int32_t count) {
    namespace TR = FormLayout::TimelineRecord;
    // Loading replaces, so earlier moments are released before the arrays are allocated anew.
    Clear();
    if (count <= 0) return true;
    m_events = static_cast<uintptr_t*>(
        MemoryManager::Alloc(sizeof(uintptr_t) * static_cast<size_t>(count), __FILE__, __LINE__, true));
    m_steps = static_cast<int32_t*>(
        MemoryManager::Alloc(sizeof(int32_t) * static_cast<size_t>(count), __FILE__, __LINE__, true));
    m_eventCount = static_cast<uint64_t>(count);
    m_stepCount = count;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* moment = moments + static_cast<size_t>(i) * TR::MomentSize;
        m_steps[i] = FormView::I32(moment + TR::MomentStep);
        auto* event = new CEvent();
        // The event is stored before its actions are read, so when that fails the time line
        // already owns it and Clear will release it.
        m_events[i] = reinterpret_cast<uintptr_t>(event);
        if (!event->LoadFromActions(FormView::U32(moment + TR::MomentActions))) return false;
    }
    return true;
}

uintptr_t CTimeline::GetEvent(int32_t moment) const {
    // The sign is tested first, because a negative moment cast to unsigned would become a huge
    // number.
    return moment >= 0 && static_cast<uint64_t>(moment) < m_eventCount ? m_events[moment] : 0;
}

int32_t CTimeline::GetMomentTime(int32_t moment) const {
    return moment >= 0 && static_cast<uint64_t>(moment) < m_eventCount && moment < m_stepCount ? m_steps[moment] : 0;
}

// ---------------------------------------------------------------------------
// Lookups and edits

int32_t CTimeline::FindMoment(int32_t step) const {
    for (int32_t i = 0; i < GetMomentCount(); ++i)
        if (m_steps[i] == step) return i;
    return -1;
}

// Relies on ascending steps. With steps 10, 20, 30, position 15 gives 1, position 20 also gives 1,
// and 30.5 gives 3, the count.
int32_t CTimeline::FindFirstAtOrAfter(double position) const {
    const int32_t n = GetMomentCount();
    if (n == 0) return 0;
    if (m_steps[n - 1] < position) return n;
    for (int32_t i = 0; i < n; ++i)
        if (m_steps[i] >= position) return i;
    return n;
}

// The mirror of FindFirstAtOrAfter. With steps 10, 20, 30, position 15 gives 0, 30.5 gives 2 and 5
// gives -1.
int32_t CTimeline::FindLastAtOrBefore(double position) const {
    const int32_t n = GetMomentCount();
    if (n == 0 || m_steps[0] > position) return -1;
    for (int32_t i = n - 1; i >= 0; --i)
        if (m_steps[i] <= position) return i;
    return -1;
}

void CTimeline::AddMoment(int32_t step, int32_t scriptIndex) {
    const int32_t n = GetMomentCount();
    int32_t place = 0;
    // A step before the first moment goes to place 0. Otherwise the walk from the end stops at the
    // last moment not after it: adding 25 to 10, 20, 30 stops at index 1, so place is 2 and only
    // 30 has to move.
    if (n > 0 && step >= m_steps[0]) {
        int32_t i = n - 1;
        while (i > 0 && m_steps[i] > step) --i;
        if (m_steps[i] == step) return;
        place = i + 1;
    }
    m_events = static_cast<uintptr_t*>(
        MemoryManager::Realloc(m_events, sizeof(uintptr_t) * static_cast<size_t>(n + 1), __FILE__, __LINE__));
    m_steps = static_cast<int32_t*>(
        MemoryManager::Realloc(m_steps, sizeof(int32_t) * static_cast<size_t>(n + 1), __FILE__, __LINE__));
    // Source and target overlap, hence memmove. The arrays were enlarged just above, so there is
    // room for the shifted tail.
    std::memmove(m_events + place + 1, m_events + place, sizeof(uintptr_t) * static_cast<size_t>(n - place));
    std::memmove(m_steps + place + 1, m_steps + place, sizeof(int32_t) * static_cast<size_t>(n - place));
    m_events[place] = ScriptEntry(scriptIndex);
    m_steps[place] = step;
    // Both counts change only after the two arrays have been filled, and they must stay equal
    // because lookups use one count to index either array.
    m_eventCount = static_cast<uint64_t>(n + 1);
    m_stepCount = n + 1;
}

void CTimeline::SetMomentScript(int32_t step, int32_t scriptIndex) {
    const int32_t i = FindMoment(step);
    if (i < 0) return;
    // Must come before the new entry is written, or the old event object would be lost without
    // being freed.
    ReleaseEntry(static_cast<size_t>(i));
    m_events[i] = ScriptEntry(scriptIndex);
}

// Steps 10, 20, 30 become 10, 30, 30 after deleting 20. Index 1 now has the code of the old last
// moment and index 2 has none, and FindMoment(30) returns 1, the one with code.
void CTimeline::DeleteMoment(int32_t step) {
    const int32_t n = GetMomentCount();
    if (n == 0) return;
    int32_t j = n - 1;
    for (int32_t i = 0; i < n; ++i)
        if (m_steps[i] >= step) {
            j = i;
            break;
        }
    if (m_steps[j] != step) return;
    if (IsScript(m_events[j])) m_events[j] = 0;
    ReleaseEntry(static_cast<size_t>(j));
    std::memmove(m_events + j, m_events + j + 1, sizeof(uintptr_t) * static_cast<size_t>(n - j - 1));
    // After the shift the last entry sits in two slots. Clearing the final one keeps Clear from
    // releasing the same event object twice.
    m_events[n - 1] = 0;
    std::memmove(m_steps + j, m_steps + j + 1, sizeof(int32_t) * static_cast<size_t>(n - j - 1));
}

bool CTimeline::Prepare() {
    for (int32_t i = 0; i < GetMomentCount(); ++i) {
        const uintptr_t entry = m_events[i];
        if (entry != 0 && !IsScript(entry)) reinterpret_cast<CEvent*>(entry)->Prepare();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Running moments

void Timeline_MomentBegin(CEvent* event) { s_runs.running.push_back(event); }

void Timeline_MomentEnd(CEvent* event) {
    auto& running = s_runs.running;
    const auto at = std::find(running.rbegin(), running.rend(), event);
    // Removes the most recent run of this event. A reverse iterator's base lies one element
    // further on, so stepping once first makes it point at the found element.
    if (at != running.rend()) running.erase(std::next(at).base());
    // An outer run of the same event is still active: with A, B, A running, ending A leaves A, B
    // and nothing is freed yet.
    if (std::find(running.begin(), running.end(), event) != running.end()) return;
    auto& released = s_runs.released;
    const auto doomed = std::find(released.begin(), released.end(), event);
    if (doomed == released.end()) return;
    released.erase(doomed);
    // The event was released while it ran and this was its last run, so the caller must not use
    // the pointer afterwards.
    delete event;
}

// ---------------------------------------------------------------------------
// The table

namespace {

// Two parallel lists indexed by time-line index, so every edit must change both alike. A null time
// line is an empty slot. The table owns the objects and the name texts.
struct TimelineTable {
    std::vector<CTimeline*> timelines;
    std::vector<char*> names;
};
TimelineTable s_table;

bool InRange(int32_t index) { return index >= 0 && static_cast<size_t>(index) < s_table.timelines.size(); }

}  // namespace

// Event objects that are running now outlive this call, as the time-line destructor hands them to
// FreeEvent. The list of running events is deliberately left alone here, since Timeline_MomentEnd
// still needs it.
void TimeLine_ResetAll() {
    for (CTimeline* timeline : s_table.timelines) delete timeline;
    for (char* name : s_table.names) MemoryManager::Free(name);
    s_table.timelines.clear();
    s_table.names.clear();
}

void TimeLine_FreeAll() {
    TimeLine_ResetAll();
    s_table.timelines.shrink_to_fit();
    s_table.names.shrink_to_fit();
}

bool TimeLine_Load(uint8_t* body, uint32_t size, uint8_t* fileBase) {
    using namespace FormLayout;
    namespace TR = FormLayout::TimelineRecord;
    if (size < kListCountSize) {
        GameFile_Error("TMLN chunk too short");
        return false;
    }
    const uint32_t count = FormView::U32(body);
    if (!FormView::CountFits(count, kListEntrySize, size - kListCountSize)) {
        GameFile_Error("TMLN chunk lists %u time lines, more than it holds", count);
        return false;
    }
    // Until this point a bad chunk leaves the old table as it was. Failures further down leave the
    // new table partly filled, with null in the slots not reached.
    TimeLine_ResetAll();
    s_table.timelines.assign(count, nullptr);
    s_table.names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = FormView::U32(body + kListCountSize + i * kListEntrySize);
        if (offset == 0) continue;
        // TR::Moments is the offset of the moment array and so also the length of the fixed part
        // before it. That part has to be checked before the moment count is read from it.
        if (!GameFile_CheckRange(offset, TR::Moments, "time line record")) return false;
        const uint8_t* record = fileBase + offset;
        const int32_t moments = FormView::I32(record + TR::MomentCount);
        if (moments < 0) {
            GameFile_Error("time line %u has %d moments", i, moments);
            return false;
        }
        // The sums are 64-bit so that they cannot wrap. A record at offset 1000 with 3 moments
        // needs 24 bytes from 1008.
        if (!GameFile_CheckRange(uint64_t{offset} + TR::Moments, uint64_t(moments) * TR::MomentSize,
                                 "time line moments"))
            return false;
        bool ok = true;
        const char* name = GameFile_Text(FormView::U32(record + TR::Name), "time line name", &ok);
        if (!ok) return false;
        auto* timeline = new CTimeline();
        // Stored before its moments are read, so a failed load leaves the object in the table,
        // where the next reset deletes it.
        s_table.timelines[i] = timeline;
        s_table.names[i] = VM_StrDup(name ? name : "");
        if (!timeline->LoadFromRecord(record + TR::Moments, moments)) return false;
    }
    return true;
}

bool TimeLine_Prepare() {
    for (CTimeline* timeline : s_table.timelines)
        if (timeline && !timeline->Prepare()) return false;
    return true;
}

int32_t Timeline_Count() { return static_cast<int32_t>(s_table.timelines.size()); }

int32_t Timeline_CountExisting() {
    return static_cast<int32_t>(
        std::count_if(s_table.timelines.begin(), s_table.timelines.end(), [](CTimeline* t) { return t != nullptr; }));
}

bool Timeline_Exists(int32_t index) { return InRange(index) && s_table.timelines[index] != nullptr; }

CTimeline* Timeline_GetData(int32_t index) { return InRange(index) ? s_table.timelines[index] : nullptr; }

const char* Timeline_GetName(int32_t index) {
    if (!Timeline_Exists(index)) return "<undefined>";
    return s_table.names[index] ? s_table.names[index] : "";
}

// The comparison is exact, including case, and the lowest index wins when names repeat.
int32_t Timeline_Find(const char* name) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < s_table.timelines.size(); ++i)
        if (s_table.timelines[i] && s_table.names[i] && std::strcmp(s_table.names[i], name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

void Timeline_GetIds(std::vector<int32_t>* ids) {
    for (size_t i = 0; i < s_table.timelines.size(); ++i)
        if (s_table.timelines[i]) ids->push_back(static_cast<int32_t>(i));
}

// Appends at the end and does not reuse empty slots. In a table of 3 where one was deleted the
// size is still 3, so the new index is 3 and the name is "__newtimeline3".
int32_t Timeline_Add() {
    const auto index = static_cast<int32_t>(s_table.timelines.size());
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "__newtimeline%d", index);
    s_table.names.push_back(VM_StrDup(buffer));
    s_table.timelines.push_back(new CTimeline());
    return index;
}

// Indexes held elsewhere can change meaning: deleting 0 from A, B, C leaves B, C, null, so 1 now
// means C. The table keeps its size.
int32_t Timeline_Delete(int32_t index) {
    if (!Timeline_Exists(index)) return 0;
    auto& timelines = s_table.timelines;
    auto& names = s_table.names;
    delete timelines[index];
    MemoryManager::Free(names[index]);
    std::move(timelines.begin() + index + 1, timelines.end(), timelines.begin() + index);
    std::move(names.begin() + index + 1, names.end(), names.begin() + index);
    // After the shift the last pointers are stale or also stand one place lower. Without these two
    // lines a later reset would free them a second time.
    timelines.back() = nullptr;
    names.back() = nullptr;
    return 1;
}
