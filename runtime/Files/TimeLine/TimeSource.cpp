// Time sources: the tree of timers, the index table, the module functions
// behind the built-ins and the frame driver's entry points.
//   ---- Module state and the roots
//   ---- Nodes
//   ---- Sources: configuration, advance, expiry
//   ---- Module functions
//   ---- The frame driver's entry points
#include "TimeLine/TimeSource.h"

#include "Code/Code_MainArray.h"
#include "Code/VM_ExecCall.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Base/GameFile.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

// ---------------------------------------------------------------------------
// Module state and the roots

namespace {

struct TimeSourceState {
    // Index -> node: 0, 1 and every source made by time_source_create. The
    // timed-call root and the timed calls are not in it.
    std::unordered_map<int32_t, CTimeSourceNode*> table;
    int32_t nextIndex = 0;
    // Snapshots of ProcessChildren, nested passes stacked one after another:
    // (source, its index), the index telling a source from a new one at the
    // same address.
    std::vector<std::pair<CTimeSource*, int32_t>> snapshots;
    // Set while the static roots are destroyed at exit: the collector is gone.
    bool exiting = false;
};
TimeSourceState s_ts;

// A built-in root takes its fixed index and moves the counter past it.
int32_t BuiltinIndex(int32_t index) {
    s_ts.nextIndex = index + 1;
    return index;
}

// The roots delete their subtrees at exit, after the collector is gone.
struct Root : CTimeSourceNode {
    explicit Root(int32_t index) : CTimeSourceNode(TIMESOURCE_KIND_STATELESS, BuiltinIndex(index)) {}
    ~Root() override { s_ts.exiting = true; }
};
struct StatefulRoot : CStatefulTimeSourceNode {
    explicit StatefulRoot(int32_t index)
        : CStatefulTimeSourceNode(TIMESOURCE_KIND_STATEFUL, BuiltinIndex(index), TIMESOURCE_STATE_ACTIVE) {}
    ~StatefulRoot() override { s_ts.exiting = true; }
};

Root s_global(TIMESOURCE_GLOBAL);
StatefulRoot s_game(TIMESOURCE_GAME);
Root s_calls(TIMESOURCE_CALL_ROOT);

void SeedTable() {
    s_ts.table.clear();
    s_ts.table.emplace(TIMESOURCE_GLOBAL, &s_global);
    s_ts.table.emplace(TIMESOURCE_GAME, &s_game);
}
const bool s_seeded = (SeedTable(), true);

void UnknownIndex(int32_t index) {
    LogConsole.Output("Error: Index %d does not correspond to an existing time source\n", index);
}

CTimeSourceNode* Find(int32_t index) {
    auto at = s_ts.table.find(index);
    if (at == s_ts.table.end() || at->second == nullptr) {
        UnknownIndex(index);
        return nullptr;
    }
    return at->second;
}

bool IsSource(const CTimeSourceNode* node) {
    return node->m_kind == TIMESOURCE_KIND_SCRIPT || node->m_kind == TIMESOURCE_KIND_CALL_LATER;
}

bool IsStateful(const CTimeSourceNode* node) {
    return node->m_kind == TIMESOURCE_KIND_STATEFUL || node->m_kind == TIMESOURCE_KIND_SCRIPT;
}

// Sources are found by index, and only sources (kinds 2 and 3) are asked for
// their fields, so the cast is safe where IsSource holds.
CTimeSource* AsSource(CTimeSourceNode* node) { return IsSource(node) ? static_cast<CTimeSource*>(node) : nullptr; }

// Removes the index entries of a subtree, children first, depth first. A
// built-in keeps its entry: it still names the node, now without children.
void ForgetIndices(CTimeSourceNode* node) {
    for (CTimeSource* child : node->m_children) ForgetIndices(child);
    if (IsSource(node)) s_ts.table.erase(node->m_index);
}

// The node of the timed-call subtree with the index (the root included).
CTimeSourceNode* FindUnderCallRoot(CTimeSourceNode* node, int32_t index) {
    if (node->m_index == index) return node;
    for (CTimeSource* child : node->m_children)
        if (CTimeSourceNode* found = FindUnderCallRoot(child, index)) return found;
    return nullptr;
}

int32_t CountSubtree(const CTimeSourceNode* node) {
    int32_t count = 0;
    for (const CTimeSource* child : node->m_children) count += 1 + CountSubtree(child);
    return count;
}

// The snapshot of a pass leaves the stack on every way out.
struct SnapshotScope {
    size_t base;
    ~SnapshotScope() { s_ts.snapshots.resize(base); }
};

// The in-callback flag is cleared on every way out of the callback.
struct CallbackScope {
    bool& flag;
    explicit CallbackScope(bool& f) : flag(f) { flag = true; }
    ~CallbackScope() { flag = false; }
};

}  // namespace

// ---------------------------------------------------------------------------
// Nodes

CTimeSourceNode::~CTimeSourceNode() {
    for (CTimeSource* child : m_children) delete child;
    m_children.clear();
}

bool CTimeSourceNode::DetachChild(CTimeSource* child) {
    auto at = std::find(m_children.begin(), m_children.end(), child);
    if (at == m_children.end()) return false;
    m_children.erase(at);
    ++m_removals;
    return true;
}

void CTimeSourceNode::RemoveAllChildren() {
    std::vector<CTimeSource*> children;
    children.swap(m_children);
    ++m_removals;
    for (CTimeSource* child : children) delete child;
}

void CTimeSourceNode::RemoveChild(CTimeSource* child) {
    if (DetachChild(child)) delete child;
}

CTimeSource* CTimeSourceNode::FindSourceInCallback() {
    for (CTimeSource* child : m_children)
        if (CTimeSource* found = child->FindSourceInCallback()) return found;
    return nullptr;
}

void CTimeSourceNode::MarkForDestroy(bool recursive) {
    if (!recursive) return;
    for (CTimeSource* child : m_children) child->MarkForDestroy(true);
}

void CTimeSourceNode::DispatchPendingTime() {
    for (CTimeSource* child : m_children) child->AddPendingTime(m_pendingTime);
    m_pendingTime = 0;
}

void CTimeSourceNode::ProcessChildren() {
    if (m_children.empty()) return;
    SnapshotScope scope{s_ts.snapshots.size()};
    const size_t end = scope.base + m_children.size();
    s_ts.snapshots.resize(end);
    for (size_t i = scope.base; i < end; ++i) {
        CTimeSource* child = m_children[i - scope.base];
        s_ts.snapshots[i] = {child, child->m_index};
    }
    const uint32_t removals = m_removals;
    for (size_t i = scope.base; i < end; ++i) {
        // Copied: nested passes may grow the stack and move it.
        CTimeSource* const child = s_ts.snapshots[i].first;
        const int32_t index = s_ts.snapshots[i].second;
        if (m_removals != removals) {
            // Something was taken out during the pass: the snapshot's entry
            // must still be a live child, the very same source.
            const bool live = std::any_of(m_children.begin(), m_children.end(),
                                          [&](const CTimeSource* c) { return c == child && c->m_index == index; });
            if (!live) continue;
        }
        if (!child->m_destroyPending) {
            if (child->m_state == TIMESOURCE_STATE_ACTIVE && child->m_period - child->m_elapsed <= 0) child->Expire();
            if (!child->m_children.empty()) child->ProcessChildren();
            if (!child->m_destroyPending) continue;
        }
        if (DetachChild(child)) delete child;
    }
}

void CStatefulTimeSourceNode::SetStateRecursive(int32_t state) {
    m_state = state;
    for (CTimeSource* child : m_children) child->SetStateRecursive(state);
}

void CStatefulTimeSourceNode::PauseRecursive() {
    if (m_state == TIMESOURCE_STATE_ACTIVE) m_state = TIMESOURCE_STATE_PAUSED;
    for (CTimeSource* child : m_children) child->PauseRecursive();
}

void CStatefulTimeSourceNode::ResumeRecursive() {
    if (m_state == TIMESOURCE_STATE_PAUSED) m_state = TIMESOURCE_STATE_ACTIVE;
    for (CTimeSource* child : m_children) child->ResumeRecursive();
}

// ---------------------------------------------------------------------------
// Sources: configuration, advance, expiry

CTimeSource::CTimeSource(CTimeSourceNode* parent, int32_t index)
    : CStatefulTimeSourceNode(TIMESOURCE_KIND_SCRIPT, index, TIMESOURCE_STATE_INITIAL), m_parent(parent) {
    RValue_SetUndefined(&m_callback);
}

CTimeSource::~CTimeSource() {
    SetCallback(nullptr);
    SetArguments(nullptr);
}

void CTimeSource::RemoveChild(CTimeSource* child) {
    if (DetachChild(child)) delete child;
}

CTimeSource* CTimeSource::FindSourceInCallback() {
    return m_inCallback ? this : CTimeSourceNode::FindSourceInCallback();
}

void CTimeSource::MarkForDestroy(bool recursive) {
    m_destroyPending = true;
    CTimeSourceNode::MarkForDestroy(recursive);
}

void CTimeSource::Start() {
    if (m_repetitionsRemaining == 0) {
        m_state = TIMESOURCE_STATE_INITIAL;
        m_elapsed = 0;
        m_repetitionsRemaining = m_repetitions;
    }
    SetStateRecursive(TIMESOURCE_STATE_ACTIVE);
}

void CTimeSource::StopRecursive() {
    if (m_state != TIMESOURCE_STATE_INITIAL && m_repetitionsRemaining != 0) {
        m_state = TIMESOURCE_STATE_STOPPED;
        m_elapsed = 0;
    }
    for (CTimeSource* child : m_children) child->StopRecursive();
}

void CTimeSource::Reset() {
    SetStateRecursive(TIMESOURCE_STATE_INITIAL);
    m_elapsed = 0;
    m_repetitionsRemaining = m_repetitions;
    m_repetitionsCompleted = 0;
}

namespace {

constexpr double kMinSeconds = 0.000001;
constexpr double kMicrosPerSecond = 1000000.0;
// The largest double below 2^63.
constexpr double kLargestPeriod = 9223372036854774784.0;

// Checks everything before anything changes: false after a runtime error
// (which throws unless errors are silenced); the period warnings only print.
bool Validate(int32_t units, const RValue* callback, const RValue* arguments, int64_t repetitions,
              int32_t expiryType, double period) {
    if (units != TIMESOURCE_UNITS_SECONDS && units != TIMESOURCE_UNITS_FRAMES) {
        LogConsole.Output("Error: Time source units were invalid and so the period could not be validated.\n");
        RuntimeError_Printf("Illegal time source unit type: %d", units);
        return false;
    }
    if (units == TIMESOURCE_UNITS_FRAMES) {
        if (!(period >= 1.0))
            LogConsole.Output("Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
        else if (period != std::trunc(period))
            LogConsole.Output("Warning: Non-integral period for a frame-based time source will be converted to an "
                              "integer.\n");
    } else if (!(period >= kMinSeconds)) {
        LogConsole.Output("Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n");
    }
    if (!IsCallable(callback)) {
        RuntimeError_Printf("Time source callback must be a method or function");
        return false;
    }
    if (arguments) {
        const bool array = KindOf(*arguments) == KIND_ARRAY && arguments->pArray &&
                           (arguments->pArray->m_length == 0 || arguments->pArray->m_pArray);
        if (!array) {
            RuntimeError_Printf("Time source callback arguments must be an array");
            return false;
        }
    }
    if (repetitions == 0 || repetitions < -1) {
        RuntimeError_Printf("Illegal time source repetition value: %lld", static_cast<long long>(repetitions));
        return false;
    }
    if (expiryType != TIMESOURCE_EXPIRY_NEAREST && expiryType != TIMESOURCE_EXPIRY_AFTER) {
        RuntimeError_Printf("Illegal time source expiry type: %d", expiryType);
        return false;
    }
    return true;
}

// A creation that validation refused with errors silenced (a thrown error
// never gets here): the log says no source was made.
int32_t Refused() {
    LogConsole.Output("Error: Failed to create the time source\n");
    return -1;
}

int64_t PeriodOf(int32_t units, double period) {
    const double low = units == TIMESOURCE_UNITS_FRAMES ? 1.0 : kMinSeconds;
    double p = period >= low ? period : low;  // NaN takes the lower bound too
    if (units != TIMESOURCE_UNITS_FRAMES) p *= kMicrosPerSecond;
    return static_cast<int64_t>(std::trunc(std::min(p, kLargestPeriod)));
}

}  // namespace

void CTimeSource::Configure(int32_t units, const RValue* callback, const RValue* arguments, int64_t repetitions,
                            int32_t expiryType, double period) {
    m_period = PeriodOf(units, period);
    m_units = units;
    m_repetitions = repetitions;
    m_expiryType = expiryType;
    SetCallback(callback);
    SetArguments(arguments);
}

void CTimeSource::SetCallback(const RValue* callback) {
    if (m_callbackHolder) {
        if (!s_ts.exiting) GC_RemoveRoot(m_callbackHolder);
        m_callbackHolder = nullptr;
    }
    RValue_Free(&m_callback);
    RValue_SetUndefined(&m_callback);
    if (!callback) return;
    if (KindOf(*callback) == KIND_OBJECT && callback->pObj && callback->pObj->m_objectKind == OBJECT_KIND_METHOD) {
        // A holder in the root set keeps the method for as long as the source
        // holds it.
        CObjectBase* holder = CObjectBase::Alloc(1, KIND_UNSET, OBJECT_KIND_STRUCT, true);
        RValue_Copy(&holder->m_slots[0], callback);
        GC_WriteBarrier(holder, callback->pObj);
        GC_AddRoot(holder);
        m_callbackHolder = holder;
    }
    RValue_Copy(&m_callback, callback);
}

void CTimeSource::SetArguments(const RValue* arguments) {
    m_argumentPointers.clear();
    m_argumentCount = 0;
    if (m_argumentHolder && !s_ts.exiting) GC_RemoveRoot(m_argumentHolder);
    m_argumentHolder = nullptr;
    m_arguments = nullptr;
    if (!arguments) return;
    RValueArray* source = arguments->pArray;
    // The copy is private: the source keeps the count its value holds.
    if (g_ArrayCopyOnWrite) ++source->m_refCount;
    m_arguments = RValueArray_CopyRange(source, 0, 0, source->m_length);
    m_argumentHolder = m_arguments->m_pHolder;
    GC_AddRoot(m_argumentHolder);
    m_argumentCount = m_arguments->m_length;
    for (int32_t i = 0; i < m_argumentCount; ++i) m_argumentPointers.push_back(&m_arguments->m_pArray[i]);
}

void CTimeSource::AddPendingTime(int64_t dt) {
    m_pendingTime = dt;
    if (m_state == TIMESOURCE_STATE_ACTIVE) m_elapsed += m_units == TIMESOURCE_UNITS_FRAMES ? 1 : dt;
    for (CTimeSource* child : m_children) child->AddPendingTime(dt);
    // Early expiry of nearest-type sources would read this pending time in
    // ProcessChildren; it is 0 by then, so nearest sources expire as "after"
    // ones do.
    m_pendingTime = 0;
}

void CTimeSource::Expire() {
    ++m_repetitionsCompleted;
    if (m_repetitionsRemaining >= 1) --m_repetitionsRemaining;
    if (m_repetitionsRemaining == 0) {
        m_elapsed = m_period;
        Finish();
    } else if (m_elapsed >= m_period) {
        m_elapsed %= m_period;  // whole extra periods are dropped
    } else {
        m_elapsed -= m_period;
    }
    // The callback may reconfigure this source: it is called with copies of
    // the value and the argument pointers.
    RValue callee;
    RValue_Copy(&callee, &m_callback);
    RValue* few[8];
    std::vector<RValue*> many;
    RValue** args = few;
    if (m_argumentCount > 8) {
        many = m_argumentPointers;
        args = many.data();
    } else {
        std::copy_n(m_argumentPointers.begin(), m_argumentCount, few);
    }
    RValue result;
    RValue_SetUndefined(&result);
    struct Release {
        RValue* a;
        RValue* b;
        ~Release() {
            RValue_Free(a);
            RValue_Free(b);
        }
    } release{&callee, &result};
    CallbackScope scope(m_inCallback);
    auto* global = reinterpret_cast<CInstance*>(g_pGlobal);
    CallMethodValue(global, global, &result, m_argumentCount, &callee, args);
}

void CTimeSource::Finish() { m_state = TIMESOURCE_STATE_STOPPED; }

// Its parent deletes it right after this pass's recursion into it.
void CCallLaterTimeSource::Finish() { m_destroyPending = true; }

// ---------------------------------------------------------------------------
// Module functions

int32_t TimeSource_Create(int32_t parentIndex, int32_t units, const RValue* callback, const RValue* arguments,
                          int64_t repetitions, int32_t expiryType, double period) {
    CTimeSourceNode* parent = Find(parentIndex);
    if (!parent) return -1;
    const int32_t index = s_ts.nextIndex++;
    if (!Validate(units, callback, arguments, repetitions, expiryType, period)) return Refused();
    auto* source = new CTimeSource(parent, index);
    source->Configure(units, callback, arguments, repetitions, expiryType, period);
    source->Reset();
    parent->m_children.push_back(source);
    s_ts.table[index] = source;
    return index;
}

int32_t TimeSource_CallLater(int32_t units, const RValue* callback, bool loop, double period) {
    const int32_t index = s_ts.nextIndex++;
    const int64_t repetitions = loop ? -1 : 1;
    if (!Validate(units, callback, nullptr, repetitions, TIMESOURCE_EXPIRY_AFTER, period)) return Refused();
    auto* source = new CCallLaterTimeSource(&s_calls, index);
    source->Configure(units, callback, nullptr, repetitions, TIMESOURCE_EXPIRY_AFTER, period);
    source->Reset();
    source->m_kind = TIMESOURCE_KIND_CALL_LATER;
    source->m_state = TIMESOURCE_STATE_ACTIVE;
    s_calls.m_children.push_back(source);
    return index;
}

namespace {

// Deletes a source now, or after its callback when one of it is running.
void DestroyNode(CTimeSourceNode* node, bool tree) {
    const bool running = tree ? node->FindSourceInCallback() != nullptr : AsSource(node)->m_inCallback;
    if (running) {
        node->MarkForDestroy(tree);
        return;
    }
    CTimeSourceNode* parent = node->GetParent();
    if (parent == node)
        node->RemoveAllChildren();
    else
        parent->RemoveChild(static_cast<CTimeSource*>(node));
}

}  // namespace

void TimeSource_Destroy(int32_t index) {
    CTimeSourceNode* node = Find(index);
    if (!node) return;
    if (!IsSource(node)) {
        LogConsole.Output("Error: Cannot destroy a built-in time source\n");
        return;
    }
    if (!node->m_children.empty()) {
        LogConsole.Output("Error: Cannot destroy the time source (index %d) until its children have been destroyed\n",
                          index);
        return;
    }
    s_ts.table.erase(index);
    DestroyNode(node, false);
}

void TimeSource_DestroyTree(int32_t index) {
    CTimeSourceNode* node = Find(index);
    if (!node) return;
    ForgetIndices(node);
    DestroyNode(node, true);
}

void TimeSource_CancelCall(int32_t index) {
    CTimeSourceNode* node = FindUnderCallRoot(&s_calls, index);
    if (!node) {
        UnknownIndex(index);
        return;
    }
    if (!IsSource(node)) {
        LogConsole.Output("Error: Cannot destroy a built-in time source\n");
        return;
    }
    DestroyNode(node, false);
}

namespace {

CStatefulTimeSourceNode* FindStateful(int32_t index) {
    CTimeSourceNode* node = Find(index);
    if (!node) return nullptr;
    if (!IsStateful(node)) {
        LogConsole.Output("Error: Cannot change the state of a stateless built-in time source\n");
        return nullptr;
    }
    return static_cast<CStatefulTimeSourceNode*>(node);
}

// A source (kinds 2 and 3) found by index; a built-in prints `refusal`.
CTimeSource* FindSource(int32_t index, const char* refusal) {
    CTimeSourceNode* node = Find(index);
    if (!node) return nullptr;
    CTimeSource* source = AsSource(node);
    if (!source && refusal) LogConsole.Output("%s", refusal);
    return source;
}

constexpr const char* kCannotReset = "Error: Cannot reset a built-in time source\n";

}  // namespace

void TimeSource_Start(int32_t index) {
    if (CStatefulTimeSourceNode* node = FindStateful(index)) node->Start();
}

void TimeSource_Pause(int32_t index) {
    if (CStatefulTimeSourceNode* node = FindStateful(index)) node->PauseRecursive();
}

void TimeSource_Resume(int32_t index) {
    if (CStatefulTimeSourceNode* node = FindStateful(index)) node->ResumeRecursive();
}

void TimeSource_Stop(int32_t index) {
    if (CTimeSource* source = FindSource(index, "Error: Cannot stop a built-in time source\n")) source->StopRecursive();
}

void TimeSource_Reset(int32_t index) {
    if (CTimeSource* source = FindSource(index, kCannotReset)) source->Reset();
}

void TimeSource_Reconfigure(int32_t index, int32_t units, const RValue* callback, const RValue* arguments,
                            int64_t repetitions, int32_t expiryType, double period) {
    CTimeSource* source = FindSource(index, kCannotReset);
    if (!source || !Validate(units, callback, arguments, repetitions, expiryType, period)) return;
    source->Configure(units, callback, arguments, repetitions, expiryType, period);
    source->Reset();
}

double TimeSource_GetPeriod(int32_t index) {
    CTimeSource* source = FindSource(index, nullptr);
    if (!source) return -1;
    const auto period = static_cast<double>(source->m_period);
    return source->m_units == TIMESOURCE_UNITS_FRAMES ? period : period / kMicrosPerSecond;
}

double TimeSource_GetTimeRemaining(int32_t index) {
    CTimeSource* source = FindSource(index, nullptr);
    if (!source) return -1;
    const auto remaining = static_cast<double>(std::max<int64_t>(source->m_period - source->m_elapsed, 0));
    return source->m_units == TIMESOURCE_UNITS_FRAMES ? remaining : remaining / kMicrosPerSecond;
}

int64_t TimeSource_GetRepsCompleted(int32_t index) {
    CTimeSource* source = FindSource(index, nullptr);
    return source ? source->m_repetitionsCompleted : -1;
}

int64_t TimeSource_GetRepsRemaining(int32_t index) {
    CTimeSource* source = FindSource(index, nullptr);
    return source ? source->m_repetitionsRemaining : -1;
}

int32_t TimeSource_GetUnits(int32_t index) {
    CTimeSource* source = FindSource(index, nullptr);
    return source ? source->m_units : -1;
}

int32_t TimeSource_GetState(int32_t index) {
    CTimeSourceNode* node = Find(index);
    return node && IsStateful(node) ? static_cast<CStatefulTimeSourceNode*>(node)->m_state : -1;
}

int32_t TimeSource_GetParent(int32_t index) {
    CTimeSource* source = FindSource(index, nullptr);
    return source ? source->m_parent->m_index : -1;
}

const std::vector<CTimeSource*>* TimeSource_GetChildren(int32_t index) {
    CTimeSourceNode* node = Find(index);
    return node ? &node->m_children : nullptr;
}

bool TimeSource_Exists(int32_t index) {
    auto at = s_ts.table.find(index);
    return at != s_ts.table.end() && at->second != nullptr;
}

int32_t TimeSource_Count() {
    int32_t count = 0;
    for (const auto& [index, node] : s_ts.table)
        if (index != TIMESOURCE_GLOBAL && index != TIMESOURCE_GAME) ++count;
    return count + CountSubtree(&s_calls);
}

// ---------------------------------------------------------------------------
// The frame driver's entry points

CTimeSourceNode* TimeSource_GetRoot(int32_t index) {
    switch (index) {
    case TIMESOURCE_GLOBAL: return &s_global;
    case TIMESOURCE_GAME: return &s_game;
    case TIMESOURCE_CALL_ROOT: return &s_calls;
    default: return nullptr;
    }
}

void TimeSource_AddWallClockTime(int64_t micros) {
    s_global.AddPendingTime(micros);
    s_calls.AddPendingTime(micros);
}

// All time goes down the tree before any source fires.
void TimeSource_RunPhase(int64_t deltaMicros) {
    s_global.DispatchPendingTime();
    s_calls.DispatchPendingTime();
    s_game.AddPendingTime(deltaMicros);
    s_game.DispatchPendingTime();
    s_global.ProcessChildren();
    s_calls.ProcessChildren();
    s_game.ProcessChildren();
}

void TimeSource_FreeAll() {
    for (CTimeSourceNode* root : {static_cast<CTimeSourceNode*>(&s_global), static_cast<CTimeSourceNode*>(&s_game),
                                  static_cast<CTimeSourceNode*>(&s_calls)}) {
        root->RemoveAllChildren();
        root->m_pendingTime = 0;
    }
    s_game.m_state = TIMESOURCE_STATE_ACTIVE;
    SeedTable();
    s_ts.nextIndex = TIMESOURCE_CALL_ROOT + 1;
}
