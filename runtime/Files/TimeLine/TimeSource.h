// Time sources: the runtime's timers, one tree under three built-in roots.
// Index 0 is the global time source (wall-clock time), 1 the game time source
// (the game step's delta_time) and 2 the hidden root of call_later (wall-clock
// time). The frame driver adds time to the roots; the game step's time-source
// phase pushes it down the tree and fires the sources that are due.
#pragma once
#include "Base/Code_Value.h"

#include <cstdint>
#include <vector>

class CObjectBase;
struct RValueArray;
class CTimeSource;

// Node kinds.
constexpr int32_t TIMESOURCE_KIND_STATELESS = 0;  // a built-in without state
constexpr int32_t TIMESOURCE_KIND_STATEFUL = 1;   // the game time source
constexpr int32_t TIMESOURCE_KIND_SCRIPT = 2;     // made by time_source_create
constexpr int32_t TIMESOURCE_KIND_CALL_LATER = 3; // made by call_later
// States.
constexpr int32_t TIMESOURCE_STATE_INITIAL = 0;
constexpr int32_t TIMESOURCE_STATE_ACTIVE = 1;
constexpr int32_t TIMESOURCE_STATE_PAUSED = 2;
constexpr int32_t TIMESOURCE_STATE_STOPPED = 3;
// Units and expiry types.
constexpr int32_t TIMESOURCE_UNITS_SECONDS = 0;
constexpr int32_t TIMESOURCE_UNITS_FRAMES = 1;
constexpr int32_t TIMESOURCE_EXPIRY_NEAREST = 0;
constexpr int32_t TIMESOURCE_EXPIRY_AFTER = 1;
// The built-in indices.
constexpr int32_t TIMESOURCE_GLOBAL = 0;
constexpr int32_t TIMESOURCE_GAME = 1;
constexpr int32_t TIMESOURCE_CALL_ROOT = 2;

class CTimeSourceNode {
public:
    CTimeSourceNode(int32_t kind, int32_t index) : m_kind(kind), m_index(index) {}
    virtual ~CTimeSourceNode();
    CTimeSourceNode(const CTimeSourceNode&) = delete;
    CTimeSourceNode& operator=(const CTimeSourceNode&) = delete;

    // Deletes a child (a built-in given itself deletes all its children).
    virtual void RemoveChild(CTimeSource* child);
    virtual void RemoveAllChildren();
    // The parent; a built-in answers itself.
    virtual CTimeSourceNode* GetParent() { return this; }
    virtual void AddPendingTime(int64_t dt) { m_pendingTime += dt; }
    // The first source of the subtree whose callback is running, or null.
    virtual CTimeSource* FindSourceInCallback();
    virtual void MarkForDestroy(bool recursive);
    virtual void Start() {}

    // Hands the pending time to each child, then forgets it.
    void DispatchPendingTime();
    // Fires the due children and deletes those marked for deletion,
    // recursively. Children added meanwhile wait for the next pass.
    void ProcessChildren();

    int32_t ChildCount() const { return static_cast<int32_t>(m_children.size()); }
    int32_t Index() const { return m_index; }
    int32_t Kind() const { return m_kind; }

    int64_t m_pendingTime = 0;
    std::vector<CTimeSource*> m_children;  // owned, in order of creation
    int32_t m_kind;
    int32_t m_index;
    // Counts the children taken out; a pass whose count did not move knows
    // every child of its snapshot is still there.
    uint32_t m_removals = 0;

protected:
    // Takes a child out of the list (not deleted); false when absent.
    bool DetachChild(CTimeSource* child);
};

class CStatefulTimeSourceNode : public CTimeSourceNode {
public:
    CStatefulTimeSourceNode(int32_t kind, int32_t index, int32_t state) : CTimeSourceNode(kind, index), m_state(state) {}
    void Start() override { SetStateRecursive(TIMESOURCE_STATE_ACTIVE); }

    // The state of the node and every descendant, whatever they were.
    void SetStateRecursive(int32_t state);
    // Active nodes of the subtree become paused; PauseRecursive's reverse.
    void PauseRecursive();
    void ResumeRecursive();

    int32_t m_state;
};

class CTimeSource : public CStatefulTimeSourceNode {
public:
    CTimeSource(CTimeSourceNode* parent, int32_t index);
    ~CTimeSource() override;

    void RemoveChild(CTimeSource* child) override;
    CTimeSourceNode* GetParent() override { return m_parent; }
    // Counts a frame or the time for an active source, then passes dt on.
    void AddPendingTime(int64_t dt) override;
    CTimeSource* FindSourceInCallback() override;
    void MarkForDestroy(bool recursive) override;
    void Start() override;
    // Counts a repetition and calls the callback.
    void Expire();
    // What the last repetition leaves: a stopped source.
    virtual void Finish();

    // Stopped (elapsed 0) for every node of the subtree that has started and
    // has repetitions left.
    void StopRecursive();
    void Reset();
    // Period (clipped), units, repetitions, expiry type, callback and
    // arguments, as validated beforehand.
    void Configure(int32_t units, const RValue* callback, const RValue* arguments, int64_t repetitions,
                   int32_t expiryType, double period);
    void SetCallback(const RValue* callback);
    void SetArguments(const RValue* arguments);

    int64_t m_elapsed = 0;
    int64_t m_period = 1;
    bool m_destroyPending = false;
    CTimeSourceNode* m_parent;
    CObjectBase* m_callbackHolder = nullptr;
    RValue m_callback{};
    CObjectBase* m_argumentHolder = nullptr;  // the holder of the argument copy
    RValueArray* m_arguments = nullptr;
    std::vector<RValue*> m_argumentPointers;
    int32_t m_argumentCount = 0;
    int32_t m_units = TIMESOURCE_UNITS_SECONDS;
    int64_t m_repetitions = 1;
    int64_t m_repetitionsRemaining = 1;
    int64_t m_repetitionsCompleted = 0;
    int32_t m_expiryType = TIMESOURCE_EXPIRY_AFTER;
    bool m_inCallback = false;
};

// A call_later source: deleted after its last repetition instead of stopped.
class CCallLaterTimeSource : public CTimeSource {
public:
    using CTimeSource::CTimeSource;
    void Finish() override;
};

// ---------------------------------------------------------------------------
// The module functions behind the built-ins. An unknown index prints
// "Error: Index %d does not correspond to an existing time source" and
// answers -1 (or nothing); validation failures raise runtime errors.

int32_t TimeSource_Create(int32_t parent, int32_t units, const RValue* callback, const RValue* arguments,
                          int64_t repetitions, int32_t expiryType, double period);
int32_t TimeSource_CallLater(int32_t units, const RValue* callback, bool loop, double period);
void TimeSource_Destroy(int32_t index);
void TimeSource_DestroyTree(int32_t index);
void TimeSource_CancelCall(int32_t index);
void TimeSource_Start(int32_t index);
void TimeSource_Pause(int32_t index);
void TimeSource_Resume(int32_t index);
void TimeSource_Stop(int32_t index);
void TimeSource_Reset(int32_t index);
void TimeSource_Reconfigure(int32_t index, int32_t units, const RValue* callback, const RValue* arguments,
                            int64_t repetitions, int32_t expiryType, double period);
double TimeSource_GetPeriod(int32_t index);
double TimeSource_GetTimeRemaining(int32_t index);
int64_t TimeSource_GetRepsCompleted(int32_t index);
int64_t TimeSource_GetRepsRemaining(int32_t index);
int32_t TimeSource_GetUnits(int32_t index);
int32_t TimeSource_GetState(int32_t index);
int32_t TimeSource_GetParent(int32_t index);
// The children of a node of the index table, null when the index is unknown.
const std::vector<CTimeSource*>* TimeSource_GetChildren(int32_t index);
// True when a time source with that index is in the index table.
bool TimeSource_Exists(int32_t index);
// The live sources that are not built in: those of the index table besides 0
// and 1, and the timed calls.
int32_t TimeSource_Count();

// The three roots (0 global, 1 game, 2 timed calls); null for other indices.
CTimeSourceNode* TimeSource_GetRoot(int32_t index);
// The frame driver's two entry points: wall-clock microseconds of a main-loop
// iteration into roots 0 and 2, and the game step's time-source phase.
void TimeSource_AddWallClockTime(int64_t micros);
void TimeSource_RunPhase(int64_t deltaMicros);
// Game end: every source goes, the index counter starts again at 3 and the
// game time source is active again.
void TimeSource_FreeAll();
