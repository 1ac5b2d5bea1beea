// Sequence events and broadcast messages.
//   ---- Calling event methods
//   ---- Collecting crossed keyframes
//   ---- Dispatching
//   ---- The game step's calls
#include "Sequence/Sequence_Events.h"

#include "Base/Code_Value.h"
#include "Code/VM_ExecCall.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Room/Room_Types.h"
#include "Run/Run_StepWalk.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Main.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Variable/Variable_BuiltIn.h"

#include <cmath>
#include <vector>

// ---------------------------------------------------------------------------
// Calling event methods

namespace {

CInstance* AsSelf(CObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

// Null pointers, other kinds and an object value with no object all fail here, so callers may pass
// the result of a member lookup straight in.
bool IsMethodValue(const RValue* value) {
    return value && KindOf(*value) == KIND_OBJECT && value->pObj && JS_IsFunctionObject(value->pObj);
}

// Clears the method's bound self and calls it with the instance as self; the
// member may be replaced while it runs, so a copy is called.
void CallUnbound(const RValue* member, CSequenceInstance* instance) {
    if (!IsMethodValue(member)) return;
    auto* function = static_cast<CMethodObject*>(member->pObj);
    // The bound self is cleared on the shared method object, not on a copy, so the method stays
    // unbound for everyone who holds it after this call.
    RValue_Free(&function->m_boundSelf);
    RValue_SetUndefined(&function->m_boundSelf);
    RValue callee;
    RValue_Copy(&callee, member);
    RValue result;
    // The result starts out undefined so that freeing it below is valid even if the call stores
    // nothing.
    RValue_SetUndefined(&result);
    CallMethodValue(AsSelf(instance), AsSelf(instance), &result, 0, &callee, nullptr);
    RValue_Free(&result);
    RValue_Free(&callee);
}

// Maps an engine event to the name of the sequence member that handles it. Null means sequences
// have no member for that event, and the callers then do nothing. For example, EVENT_STEP with
// subtype 2 gives "event_step_end".
const char* EventMember(int32_t type, int32_t subtype) {
    if (type == EVENT_STEP) {
        if (subtype == 0) return "event_step";
        if (subtype == 1) return "event_step_begin";
        if (subtype == 2) return "event_step_end";
        return nullptr;
    }
    if (type == EVENT_OTHER && subtype == 75) return "event_async_system";
    if (type == EVENT_OTHER && subtype == 76) return "event_broadcast_message";
    return nullptr;
}

}  // namespace

void Sequence_CallEventMethod(CSequence* sequence, CSequenceInstance* instance, const char* member) {
    if (!sequence || !instance || !member) return;
    CallUnbound(sequence->FindVariable(member), instance);
}

void Sequence_CallMoment(CObjectBase* data, CSequenceInstance* instance) {
    if (!data || !instance) return;
    // The data's own member "event", whatever data a script put in the
    // moment list; looking does not add the member to data without one.
    if (!data->HasVariable("event")) return;
    RValue callee;
    RValue_Copy(&callee, data->FindVariable("event"));
    // The value passed is the local copy, so a handler that replaces or removes "event" does not
    // change what is being called.
    CallUnbound(&callee, instance);
    RValue_Free(&callee);
}

// Calls one event of one instance. stepKind is read only for EVENT_STEP, and an unknown event
// leaves the name null and calls nothing. Unlike DispatchEvent, it does not skip paused or
// finished instances.
void SequenceManager::CallInstanceEvent(CSequenceInstance* instance, int32_t event, int32_t stepKind) {
    if (!instance) return;
    const char* member = nullptr;
    switch (event) {
    case SEQUENCE_EVENT_CREATE: member = "event_create"; break;
    case SEQUENCE_EVENT_DESTROY: member = "event_destroy"; break;
    case SEQUENCE_EVENT_CLEANUP: member = "event_clean_up"; break;
    case EVENT_STEP: member = EventMember(EVENT_STEP, stepKind); break;
    default: break;
    }
    if (member) Sequence_CallEventMethod(GetSequence(instance->m_sequenceIndex), instance, member);
}

void SequenceManager::DispatchEvent(CRoom* room, int32_t type, int32_t subtype) {
    const char* member = EventMember(type, subtype);
    if (!room || !member) return;
    // The list is read again after every call: a method may add or remove
    // elements.
    for (int32_t i = 0; i < room->m_playingSequences.m_count; ++i) {
        // The list holds element ids, not pointers, so an element that a previous method removed
        // is looked up as null and skipped.
        CLayerElementBase* e = CLayerManager::GetElementFromID(room, room->m_playingSequences.m_items[i]);
        if (!e || e->m_type != LAYER_ELEMENT_SEQUENCE) continue;
        CSequenceInstance* instance = GetInstance(static_cast<CLayerSequenceElement*>(e)->m_instanceIndex);
        // Paused and finished sequences receive neither step events nor broadcasts.
        if (!instance || instance->m_paused || instance->m_finished) continue;
        Sequence_CallEventMethod(GetSequence(instance->m_sequenceIndex), instance, member);
    }
}

// ---------------------------------------------------------------------------
// Collecting crossed keyframes

namespace {

// The element is kept as an id because that number goes out as "element_id" in the broadcast map.
struct MessageRecord {
    SequenceKeyframe* key;
    int32_t elementId;
};
struct MomentRecord {
    SequenceKeyframe* key;
    CSequenceInstance* instance;
};

std::vector<MessageRecord> s_messages;
std::vector<MomentRecord> s_moments;
// Separate from the two lists above because SequenceEvents_BeginUpdate does not empty it; these
// messages stay until SpriteMessages_Clear.
std::vector<MessageRecord> s_spriteMessages;

// Calls add for each keyframe the store reports as crossed between previous and head. It only
// records: scripts run later, from the dispatch functions, once all heads have moved.
template <class Add>
void Collect(SequenceKeyframeStore* store, const CSequence* sequence, float fps, float multiplier, float direction,
             bool wrapped, float previous, float head, Add&& add) {
    if (!sequence || !store || store->GetKeyframeCount() == 0) return;
    // Speed type 1 is already an amount per frame; other types are per second and are divided by
    // the frame rate. A speed of 30 at 60 fps gives a step of 0.5.
    float step = sequence->m_playbackSpeedType == 1 ? sequence->m_playbackSpeed
                                                    : sequence->m_playbackSpeed / (fps > 0.0f ? fps : 1.0f);
    step *= multiplier == 0.0f ? 1.0f : multiplier;
    // The sign of the step moves into the direction, because the inverse below is made from its
    // absolute value. A step of -0.5 with direction 1 becomes direction -1 and inverse 2.
    if (step < 0.0f) direction = -direction;
    const float inverse = step != 0.0f ? 1.0f / std::fabs(step) : 0.0f;
    int32_t first[2], last[2];
    store->GetKeyframeIndexRange(sequence->m_loopmode, first, last, 1, wrapped ? 1 : 0, inverse, sequence->m_length,
                                 previous, head, direction);
    for (int32_t r = 0; r < 2; ++r) {
        // There can be two ranges, and a negative bound marks one that is not used.
        if (first[r] < 0 || last[r] < 0) continue;
        const int32_t by = last[r] >= first[r] ? 1 : -1;
        // Both ends are included and the walk may run downwards: first 5 and last 3 visits 5, 4,
        // 3. The end test comes after the add, so a range with equal ends still yields its one
        // keyframe.
        for (int32_t k = first[r];; k += by) {
            if (k >= 0 && k < store->GetKeyframeCount()) add(store->At(k));
            if (k == last[r]) break;
        }
    }
}

}  // namespace

void SequenceEvents_BeginUpdate() {
    s_messages.clear();
    s_moments.clear();
}

// Depends on UpdateOnLayer having already stored this step's old head, new head and wrap flag in
// the instance.
void SequenceEvents_CollectMessages(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, float fps) {
    if (!sequence) return;
    Collect(sequence->m_messageEventKeyframes, sequence, fps, instance->m_speedScale, instance->m_headDirection,
            instance->m_wrapped, instance->m_lastHeadPosition, instance->m_headPosition,
            [&](SequenceKeyframe* key) { s_messages.push_back({key, elementId}); });
}

// The record keeps the instance itself, since the moment method is later called with it as self.
void SequenceEvents_CollectMoments(CSequenceInstance* instance, CSequence* sequence, float fps) {
    if (!sequence) return;
    Collect(sequence->m_momentKeyframes, sequence, fps, instance->m_speedScale, instance->m_headDirection,
            instance->m_wrapped, instance->m_lastHeadPosition, instance->m_headPosition,
            [&](SequenceKeyframe* key) { s_moments.push_back({key, instance}); });
}

// The sprite caller supplies the heads, speed and direction itself, and the range is always taken
// as not wrapped.
void SequenceMessages_Collect(CSequence* sequence, int32_t elementId, float fps, float multiplier, float direction,
                              float previous, float head) {
    if (!sequence) return;
    Collect(sequence->m_messageEventKeyframes, sequence, fps, multiplier, direction, false, previous, head,
            [&](SequenceKeyframe* key) { s_spriteMessages.push_back({key, elementId}); });
}

// ---------------------------------------------------------------------------
// Dispatching

namespace {

// One broadcast: the map in event_data, the playing sequences' methods, then
// Other 76 of every instance that existed before it; the map goes on every
// way out.
void Broadcast(const char* eventType, int32_t elementId, const char* message) {
    // Owns the event map for the length of the broadcast. The map is built from three groups of
    // key, number and text; where the text is null, as for "element_id", the number is the value.
    struct MapScope {
        int32_t map;
        explicit MapScope(int32_t m) : map(m) { g_EventDataMap = m; }
        ~MapScope() {
            {
                // The inner block releases the lock as soon as the map is destroyed.
                DS_LockGuard lock;
                DS_MapDestroyIndex(map);
            }
            g_EventDataMap = -1;
        }
    } scope(DS_MapCreateFromPairs(3, "event_type", 0.0, eventType, "element_id", static_cast<double>(elementId),
                                  static_cast<const char*>(nullptr), "message", 0.0, message));
    if (Run_Room) SequenceManager::DispatchEvent(Run_Room, EVENT_OTHER, 76);
    // Taken after the sequence methods have run and before the walk, so instances created by the
    // walk's own handlers do not get this broadcast.
    const int64_t stamp = Run_TakeStepStamp();
    Run_WalkEventInstances(EVENT_OTHER, 76, stamp, [](CInstance* instance) {
        // The flags are tested when each instance is reached, so a change made by an earlier
        // handler counts. Any one of bits 0, 1 and 20 is enough to skip it.
        if (instance->m_Instflags & 0x100003u) return;
        PerformEventOnInstance(instance, instance, EVENT_OTHER, 76);
    });
}

void DispatchMessageList(std::vector<MessageRecord>& list, const char* eventType) {
    for (size_t i = 0; i < list.size(); ++i) {
        // The record is copied and the list is read by index, since a handler that adds to the
        // list could move its storage. Records added meanwhile are sent too, as the size is read
        // again.
        const MessageRecord record = list[i];
        if (!record.key) continue;
        auto* data = static_cast<SequenceMessageEventKeyframeData*>(record.key->FirstChannel());
        if (!data || data->m_type != SEQ_KEYS_MESSAGE) continue;
        // The texts are copied: a handler may change the keyframe's list. A
        // text the file left out is broadcast as the number 0.
        const std::vector<std::string> messages = data->m_events;
        const std::vector<bool> present = data->m_eventPresent;
        for (size_t m = 0; m < messages.size(); ++m) {
            // The presence list may be shorter than the messages, and entries past its end count
            // as given. With three messages and presence {true, false}, the second is sent as null
            // and the other two as text.
            const bool given = m >= present.size() || present[m];
            Broadcast(eventType, record.elementId, given ? messages[m].c_str() : nullptr);
        }
    }
}

}  // namespace

void SequenceEvents_DispatchMessages() { DispatchMessageList(s_messages, "sequence event"); }

// Works like the message dispatch, by index and with copied records, but calls the "event" member
// of the keyframe's first channel instead of broadcasting.
void SequenceEvents_DispatchMoments() {
    for (size_t i = 0; i < s_moments.size(); ++i) {
        const MomentRecord record = s_moments[i];
        if (!record.key || !record.instance) continue;
        Sequence_CallMoment(record.key->FirstChannel(), record.instance);
    }
}

// Sending does not empty the list; without a call to SpriteMessages_Clear the same messages would
// go out again on the next dispatch.
void SpriteMessages_Dispatch() { DispatchMessageList(s_spriteMessages, "sprite event"); }
void SpriteMessages_Clear() { s_spriteMessages.clear(); }
int32_t SpriteMessages_Count() { return static_cast<int32_t>(s_spriteMessages.size()); }

// ---------------------------------------------------------------------------
// The game step's calls

void SequenceManager_DispatchEvent(CRoom* room, int32_t type, int32_t subtype) {
    SequenceManager::DispatchEvent(room, type, subtype);
}
void SequenceManager_Update(CRoom* room) { SequenceManager::UpdateAll(room); }
void Sequence_DispatchSpriteMessages() { SpriteMessages_Dispatch(); }
void Sequence_ClearMessages() { SpriteMessages_Clear(); }
