// Sequence assets: the sequence object, the table of sequence assets and its
// look-ups, the binding of event and moment functions, and the playback-mode
// rule for a head.
//   ---- The sequence object
//   ---- The table
//   ---- Binding functions
//   ---- Wrapping a head
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Main.h"

#include "Base/Code_Value.h"
#include "Code/Code_Function.h"
#include "Function/Function_MathMethod.h"
#include "Instance/Instance_GC.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Struct.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// The sequence object

namespace {
// Every CSequence constructor hands this slot's address to InitNativeStruct, so all sequences
// share one prototype pointer. Sequence_ForgetPrototypes sets it back to null.
CObjectBase* s_sequencePrototype = nullptr;
}  // namespace

CSequence::CSequence() : SequenceBaseObject(OBJECT_KIND_SEQUENCE) {
    int32_t rows = 0;
    const NativeMethodRow* table = SequenceStruct_SequenceRows(&rows);
    InitNativeStruct(&s_sequencePrototype, "Sequence", "SequencePrototype", table, rows);
    // The event members scripts and the data file fill with methods.
    for (const char* name : {"event_create", "event_destroy", "event_clean_up", "event_step", "event_step_begin",
                             "event_step_end", "event_async_system", "event_broadcast_message"}) {
        // Each event member starts as the number -1, so the name exists on the object before
        // BindSequence stores a method over it. event_broadcast_message is not in kEventMembers,
        // so BindSequence leaves that one alone.
        RValue none;
        none.v64 = 0;
        none.val = -1.0;
        none.flags = 0;
        none.kind = KIND_NUMBER;
        SetVarValue(name, &none, 0);
    }
    m_messageEventKeyframes = SequenceKeyframeStore_Create(SEQ_KEYS_MESSAGE);
    m_momentKeyframes = SequenceKeyframeStore_Create(SEQ_KEYS_MOMENT);
    // The collector is told of both links as soon as they are stored; Mark later follows the same
    // two fields.
    GC_WriteBarrier(this, m_messageEventKeyframes);
    GC_WriteBarrier(this, m_momentKeyframes);
}

// When the base Mark returns false the children are not visited either. Tracks are marked here by
// walking the sibling list from its head, so a track must be linked through AddTrack's list to be
// kept alive by the sequence.
bool CSequence::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    GC_MarkObject(m_messageEventKeyframes, false, this, nullptr);
    GC_MarkObject(m_momentKeyframes, false, this, nullptr);
    for (SequenceTrack* track = m_trackHead; track; track = track->m_next) GC_MarkObject(track, false, this, nullptr);
    return true;
}

// Puts the track at the front of the list. Adding A and then B leaves B as head and A as tail,
// since the tail is only set when the list was empty.
void CSequence::AddTrack(SequenceTrack* track) {
    Sequence_NoteEdit();  // the walks keep what they found in the list
    track->m_parent = nullptr;
    track->m_prev = nullptr;
    track->m_next = m_trackHead;
    if (m_trackHead) m_trackHead->m_prev = track;
    m_trackHead = track;
    if (!m_trackTail) m_trackTail = track;
    GC_WriteBarrier(this, track);
}

void Sequence_ForgetPrototypes() {
    s_sequencePrototype = nullptr;
    Sequence_ForgetKeyframePrototypes();
    Sequence_ForgetTrackPrototypes();
    Sequence_ForgetNodePrototypes();
    Sequence_ForgetInstancePrototype();
}

// ---------------------------------------------------------------------------
// The table

namespace {

struct SequenceTable {
    // A null entry is a free slot, and an entry's position equals the m_index of the sequence in
    // it.
    std::vector<CSequence*> slots;  // capacity = size
    int32_t live = 0;
    // Holds the total passed to PlaceLoaded, not a running tally of the calls.
    int32_t fromDataFile = 0;
};
SequenceTable s_table;

// Roots the sequence so the collector keeps it while it is in the table; FreeSequence and FreeAll
// undo that. The slot must already exist and be empty, because neither is checked here.
void Place(CSequence* sequence, size_t slot) {
    s_table.slots[slot] = sequence;
    sequence->m_index = static_cast<int32_t>(slot);
    ++s_table.live;
    GC_AddRoot(sequence);
}

}  // namespace

namespace SequenceAssets {

// Reuses the lowest free slot, so an index can come back after its sequence is freed. A full table
// doubles: with 4 slots taken it grows to 8 and the new sequence gets index 4.
CSequence* CreateSequence() {
    auto free = std::find(s_table.slots.begin(), s_table.slots.end(), nullptr);
    if (free == s_table.slots.end()) {
        const size_t capacity = s_table.slots.size();
        s_table.slots.resize(capacity == 0 ? 1 : capacity * 2, nullptr);
        // The resize invalidates the iterator, so it is rebuilt to point at the first of the new
        // slots, which is the old capacity.
        free = s_table.slots.begin() + static_cast<std::ptrdiff_t>(capacity);
    }
    auto* sequence = new CSequence();
    Place(sequence, static_cast<size_t>(free - s_table.slots.begin()));
    return sequence;
}

// The count is the data file's total and sizes the table before the first placement, so index must
// be below it. The table only grows here, and slots left over stay null for CreateSequence.
void PlaceLoaded(CSequence* sequence, int32_t index, int32_t count) {
    const size_t capacity = DoubledCapacity(static_cast<size_t>(count));
    if (s_table.slots.size() < capacity) s_table.slots.resize(capacity, nullptr);
    sequence->m_fromDataFile = true;
    Place(sequence, static_cast<size_t>(index));
    s_table.fromDataFile = count;
}

bool SequenceExists(int32_t index) { return index >= 0 && index < Capacity() && s_table.slots[static_cast<size_t>(index)]; }

// Null means either no such sequence or one without a name. The text belongs to the sequence, so
// copy it if it must outlive the sequence or a rename.
const char* GetSequenceName(int32_t index) {
    if (!SequenceExists(index)) return nullptr;
    const CSequence* sequence = s_table.slots[static_cast<size_t>(index)];
    return sequence->m_named ? sequence->m_name.c_str() : nullptr;
}

// A linear, case-sensitive search in slot order, so of two sequences with the same name the lower
// index wins. Unnamed sequences never match, not even an empty name.
int32_t FindSequenceIndex(const char* name) {
    if (!name) return -1;
    for (const CSequence* sequence : s_table.slots)
        if (sequence && sequence->m_named && sequence->m_name == name) return sequence->m_index;
    return -1;
}

CSequence* FindSequence(const char* name) {
    const int32_t index = FindSequenceIndex(name);
    return index < 0 ? nullptr : s_table.slots[static_cast<size_t>(index)];
}

// Appends in ascending index order and does not clear the vector first.
void ListSequences(std::vector<int32_t>* out) {
    for (const CSequence* sequence : s_table.slots)
        if (sequence) out->push_back(sequence->m_index);
}

// Takes the sequence out of the table and drops its root, but does not delete it; its memory is
// left to the collector. A second call returns early because m_index is then -1.
void FreeSequence(CSequence* sequence) {
    if (!sequence || sequence->m_index < 0 || sequence->m_index >= Capacity()) return;
    CSequence*& slot = s_table.slots[static_cast<size_t>(sequence->m_index)];
    // Guards against emptying a slot that holds a different sequence.
    if (slot != sequence) return;
    slot = nullptr;
    --s_table.live;
    sequence->m_index = -1;
    GC_RemoveRoot(sequence);
}

void FreeAll() {
    for (CSequence* sequence : s_table.slots) {
        if (!sequence) continue;
        // With the index at -1, a later FreeSequence on an object that is still referenced returns
        // without touching the new table.
        sequence->m_index = -1;
        GC_RemoveRoot(sequence);
    }
    s_table = SequenceTable{};
}

int32_t Capacity() { return static_cast<int32_t>(s_table.slots.size()); }
int32_t DataFileCount() { return s_table.fromDataFile; }

}  // namespace SequenceAssets

// This is the number of slots, free ones included, so a loop up to it must expect null from
// SequenceManager_GetSequence.
int32_t SequenceManager_Count() { return SequenceAssets::Capacity(); }

CSequence* SequenceManager_GetSequence(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < s_table.slots.size() ? s_table.slots[static_cast<size_t>(index)]
                                                                          : nullptr;
}

CSequence* SequenceManager_Find(const char* name) { return SequenceAssets::FindSequence(name); }

// The pointer must have started as a CObjectBase pointer, since a cast from void cannot adjust it.
// The kind field then decides whether the downcast is valid.
CSequence* Sequence_FromObject(void* object) {
    auto* base = static_cast<CObjectBase*>(object);
    return base && base->m_objectKind == OBJECT_KIND_SEQUENCE ? static_cast<CSequence*>(base) : nullptr;
}

int32_t Sequence_GetIndex(const CSequence* sequence) { return sequence ? sequence->m_index : -1; }
float Sequence_GetLength(const CSequence* sequence) { return sequence ? sequence->m_length : 0.0f; }
CObjectBase* Sequence_GetObject(CSequence* sequence) { return sequence; }

// ---------------------------------------------------------------------------
// Binding functions

namespace {

// Indexed by event kind, so the order must follow the kind numbers.
constexpr const char* kEventMembers[SEQ_EVENT_KIND_COUNT] = {
    "event_create", "event_destroy", "event_clean_up", "event_step", "event_step_begin", "event_step_end",
    "event_async_system",
};

// An unbound method value for a function id (kind object on success).
RValue UnboundMethod(int32_t id) {
    RValue args[2];
    args[0].v64 = 0;
    args[0].flags = 0;
    args[0].kind = KIND_UNDEFINED;
    args[1].v64 = 0;
    args[1].val = id;
    args[1].flags = 0;
    args[1].kind = KIND_NUMBER;
    RValue result;
    // The result starts as undefined, so the callers' KIND_OBJECT test fails if no method is made.
    result.v64 = 0;
    result.flags = 0;
    result.kind = KIND_UNDEFINED;
    F_Method(result, nullptr, nullptr, 2, args);
    return result;
}

void BindSequence(CSequence* sequence) {
    sequence->m_eventFunctions.ForEach([&](int32_t kind, int32_t id) {
        // Kinds outside the table are skipped before they can index kEventMembers.
        if (kind < 0 || kind >= SEQ_EVENT_KIND_COUNT) return;
        RValue method = UnboundMethod(id);
        if (KindOf(method) == KIND_OBJECT) sequence->SetVarValue(kEventMembers[kind], &method, 0);
        RValue_Free(&method);
    });
    SequenceKeyframeStore* moments = sequence->m_momentKeyframes;
    for (int32_t k = 0; k < moments->GetKeyframeCount(); ++k) {
        auto* data = static_cast<SequenceMomentKeyframeData*>(moments->At(k)->FirstChannel());
        if (!data || !data->m_hasFunctionName) continue;
        int id = -1;
        if (FindFunctionId(data->m_functionName.c_str(), &id) && id >= 0) {
            RValue method = UnboundMethod(id);
            if (KindOf(method) == KIND_OBJECT) {
                data->SetVarValue("event", &method, 0);
                // The keyframe data now holds the method, so the barrier names it, not the
                // sequence, as the owner.
                GC_WriteBarrier(data, method.pObj);
            }
            RValue_Free(&method);
        }
        // The name is dropped even when no function was found, so a later Sequence_Prepare skips
        // this keyframe.
        data->m_functionName.clear();
        data->m_hasFunctionName = false;
    }
}

}  // namespace

bool Sequence_Prepare() {
    for (CSequence* sequence : s_table.slots)
        if (sequence) BindSequence(sequence);
    return true;
}

bool Sequence_PrepareAll() { return Sequence_Prepare(); }

// ---------------------------------------------------------------------------
// Wrapping a head

void Sequence_WrapHeadPosition(const CSequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped) {
    *finished = false;
    // The finished flag is reset on every call, but wrapped is only ever set to true, so the
    // caller must clear it beforehand.
    const float length = sequence->m_length;
    const int32_t mode = sequence->m_loopmode;
    // Written as a negation so that a NaN length also lands here.
    if (!(length > 0.0f)) {
        // Nothing to wrap around: the head stays at 0; a one-shot sequence
        // still reports reaching its end in the direction it plays.
        const float was = *head;
        *head = 0.0f;
        if (mode == SEQ_PLAY_ONCE && ((was >= 0.0f && *direction > 0.0f) || (was <= 0.0f && *direction < 0.0f))) {
            *finished = true;
            *wrapped = true;
        }
        return;
    }
    const float h = *head;
    switch (mode) {
    case SEQ_PLAY_ONCE:
        // Being at an end only finishes the sequence when the direction points out of it: a head
        // at 0 moving forward has just started. With length 60, a head of 63 moving forward is
        // clamped to 60 and finishes.
        if (h <= 0.0f) {
            *head = 0.0f;
            if (*direction < 0.0f) *finished = *wrapped = true;
        } else if (h >= length) {
            *head = length;
            if (*direction > 0.0f) *finished = *wrapped = true;
        }
        break;
    case SEQ_PLAY_LOOP:
        // The valid range excludes the length itself, so a head exactly at the end already wraps.
        // The direction is unchanged.
        if (h < 0.0f || h >= length) {
            *wrapped = true;
            *head = fmod_wrap(h, length);
        }
        break;
    case SEQ_PLAY_PINGPONG:
        // Folds the head back at both ends. With length 60, a head of 65 has one whole length and
        // remainder 5, giving 55 and direction -1; 130 has two and gives 10 and direction 1; -5 is
        // mirrored to 5 and direction 1.
        if (h < 0.0f || h >= length) {
            const double a = std::fabs(static_cast<double>(h));
            // The parity of the whole lengths in the head, without
            // converting a quotient that may not fit an integer.
            const bool odd = std::fmod(std::floor(a / length), 2.0) != 0.0;
            const auto r = static_cast<float>(std::fmod(a, static_cast<double>(length)));
            *head = odd ? length - r : r;
            *direction = odd ? -1.0f : 1.0f;
            *wrapped = true;
        }
        break;
    // Any other mode leaves the head as it is, even outside the length.
    default: break;
    }
}
