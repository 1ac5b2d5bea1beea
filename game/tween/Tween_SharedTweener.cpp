// The shared tweener `o_SharedTweener`: the one registered instance that owns
// the lists of playing and delayed tweens and advances every tween in its
// Begin Step. Its other events set it up under the one-instance rule, take
// the counts the next Begin Step processes, park and bring back the tweens
// of persistent rooms, and end the system.
//   ---- Create, Destroy, Game End and End Step
//   ---- Room End and Room Start
//   ---- Begin Step: the update passes
//   ---- Begin Step: housekeeping and the step itself
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Commands.h"
#include "Instance/Instance_Lookup.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "content/Game_Assets.h"
#include "tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>

ZK_VARIABLE(SharedTweener)
ZK_VARIABLE(IsEnabled)
ZK_VARIABLE(TimeScale)
ZK_VARIABLE(MinDeltaFPS)
ZK_VARIABLE(UpdateInterval)
ZK_VARIABLE(AutoCleanIterations)
ZK_VARIABLE(EventMaps)
ZK_VARIABLE(TweenIndexMap)
ZK_VARIABLE(tween_self)
ZK_VARIABLE(tween_user_get)
ZK_VARIABLE(user_value)
ZK_VARIABLE(user_data)
ZK_VARIABLE(user_target)
ZK_VARIABLE(isEnabled)
ZK_VARIABLE(timeScale)
ZK_VARIABLE(minDeltaFPS)
ZK_VARIABLE(updateInterval)
ZK_VARIABLE(autoCleanIterations)
ZK_VARIABLE(tick)
ZK_VARIABLE(autoCleanIndex)
ZK_VARIABLE(maxDelta)
ZK_VARIABLE(deltaTime)
ZK_VARIABLE(prevDeltaTime)
ZK_VARIABLE(deltaRestored)
ZK_VARIABLE(addDelta)
ZK_VARIABLE(flushDestroyed)
ZK_VARIABLE(tweensProcessNumber)
ZK_VARIABLE(delaysProcessNumber)
ZK_VARIABLE(inUpdateLoop)
ZK_VARIABLE(tweens)
ZK_VARIABLE(delayedTweens)
ZK_VARIABLE(pRoomTweens)
ZK_VARIABLE(pRoomDelays)
ZK_VARIABLE(eventCleaner)
ZK_VARIABLE(stateChanger)
ZK_VARIABLE(ref)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(room)
ZK_BUILTIN_VARIABLE(room_persistent)
ZK_BUILTIN_VARIABLE(persistent)
ZK_BUILTIN_VARIABLE(delta_time)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(instance_activate_object)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(instance_destroy)
ZK_FUNCTION(game_get_speed)
ZK_FUNCTION(weak_ref_alive)
ZK_FUNCTION(abs)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_delete)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_replace)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_delete)
ZK_FUNCTION(ds_map_empty)
ZK_FUNCTION(ds_map_clear)
ZK_FUNCTION(ds_priority_create)
ZK_FUNCTION(ds_priority_size)
ZK_FUNCTION(ds_priority_delete_min)
ZK_FUNCTION(ds_queue_create)
ZK_FUNCTION(ds_queue_size)
ZK_FUNCTION(ds_queue_enqueue)
ZK_FUNCTION(ds_queue_dequeue)

using zk::Value;

namespace {

Value Bool(bool b) { return Value::Bool(b); }
// A number equal to x (a struct reference never is).
bool Is(const Value& value, double x) {
    const uint32_t kind = KindOf(value);
    return (kind == KIND_NUMBER || kind == KIND_INT32 || kind == KIND_INT64 || kind == KIND_BOOL) && value == x;
}
Value At(const Value& list, int32_t index, const zk::Call& fn) {
    return fn.call(fun::ds_list_find_value, list, static_cast<double>(index));
}
Value TargetValue(const Value& held) { return tween::IsStruct(held) ? Value(zk::On(held)[var::ref]) : held; }

// ds_list_find_value(list, index) read straight from the list when the
// handle names a live list and the index lies inside it (what the built-in
// copies out); anything else takes the built-in, which reports it.
Value ListEntry(const Value& list, int32_t index, const zk::Call& fn) {
    if (KindOf(list) == KIND_REF && static_cast<int32_t>(list.v64 >> 32) == REFTYPE_DS_LIST) {
        DS_LockGuard lock;
        if (const CDS_List* entries = g_DSLists.At(static_cast<int32_t>(list.v64)))
            if (const RValue* cell = entries->Get(index)) {
                Value out;
                DS_CopyOut(&out, cell);
                return out;
            }
    }
    return At(list, index, fn);
}

// The object a weak reference holds (its `ref`), or null once it is gone;
// another struct's `ref` is read by name.
Value WeakTarget(const Value& held) {
    if (ObjectBase_GetObjectKind(held.pObj) != OBJECT_KIND_WEAK_REF) return zk::On(held)[var::ref];
    CObjectBase* target = static_cast<const WeakRef*>(held.pObj)->m_target;
    return target ? zk::ObjectValue(target) : Value::Undefined();
}

// instance_exists(target): an instance reference is looked up by its id
// directly (a live instance, not deactivated or being destroyed); anything
// else takes the built-in.
bool InstanceExists(const zk::Call& fn, const Value& target) {
    if (KindOf(target) == KIND_REF && static_cast<int32_t>(target.v64 >> 32) == REFTYPE_INSTANCE) {
        const CInstance* instance = Instance_FindById(static_cast<int32_t>(target.v64));
        return instance && instance->m_objectKind == OBJECT_KIND_INSTANCE && Instance_IsLive(instance);
    }
    return static_cast<bool>(fn.call(fun::instance_exists, target));
}

// ---- Create, Destroy, Game End and End Step

}  // namespace

// TZKQ_2_EaseFunctions(); TZKQ_7_Properties();
// instance_activate_object(o_SharedTweener);
// if (TZKQ.SharedTweener == noone) TZKQ.SharedTweener = id;
// else if (instance_exists(TZKQ.SharedTweener)) { instance_destroy(id, false); exit; }
// else { TZKQ_Cleanup(); TZKQ.SharedTweener = id; }
// x = -100000; y = -100000;
// isEnabled = TZKQ.IsEnabled; ... autoCleanIterations = TZKQ.AutoCleanIterations;
// tick = 0; autoCleanIndex = 0; maxDelta = 1 / minDeltaFPS; deltaTime = 1 / game_get_speed(gamespeed_fps);
// prevDeltaTime = deltaTime; deltaRestored = false; addDelta = 0; flushDestroyed = false;
// tweensProcessNumber = 0; delaysProcessNumber = 0; inUpdateLoop = false;
// tweens = ds_list_create(); ... stateChanger = ds_queue_create();
// TZKQ.tweens = tweens; ... TZKQ.stateChanger = stateChanger;
// TZKQ.tween_user_get = 0; TZKQ.user_value = 0; TZKQ.user_data = undefined; TZKQ.user_target = noone;
ZK_EVENT(o_SharedTweener, Create) {
    fn.line(1);
    fn.call(zkc_Script_TZKQ_2_EaseFunctions);
    fn.call(zkc_Script_TZKQ_7_Properties);
    const Value sys = tween::System();
    fn.line(2);
    fn.call(fun::instance_activate_object, obj::o_SharedTweener);
    fn.line(3);
    const Value self = fn.self[var::id];
    const Value registered = zk::On(sys)[var::SharedTweener];
    if (Is(registered, noone)) {
        zk::On(sys)[var::SharedTweener] = self;
    } else if (fn.call(fun::instance_exists, registered)) {
        fn.call(fun::instance_destroy, self, Bool(false));
        return;
    } else {
        fn.call(zkc_Script_TZKQ_Cleanup);
        zk::On(sys)[var::SharedTweener] = self;
    }
    fn.line(4);
    fn.self[var::x] = -100000;
    fn.self[var::y] = -100000;
    fn.line(5);
    fn.self[var::isEnabled] = zk::On(sys)[var::IsEnabled].Get();
    fn.self[var::timeScale] = zk::On(sys)[var::TimeScale].Get();
    fn.self[var::minDeltaFPS] = zk::On(sys)[var::MinDeltaFPS].Get();
    fn.self[var::updateInterval] = zk::On(sys)[var::UpdateInterval].Get();
    fn.self[var::autoCleanIterations] = zk::On(sys)[var::AutoCleanIterations].Get();
    fn.line(6);
    fn.self[var::tick] = 0;
    fn.self[var::autoCleanIndex] = 0;
    fn.self[var::maxDelta] = 1.0 / fn.self[var::minDeltaFPS].Get();
    fn.self[var::deltaTime] = 1.0 / fn.call(fun::game_get_speed, gamespeed_fps);
    fn.self[var::prevDeltaTime] = fn.self[var::deltaTime].Get();
    fn.self[var::deltaRestored] = Bool(false);
    fn.self[var::addDelta] = 0;
    fn.self[var::flushDestroyed] = Bool(false);
    fn.self[var::tweensProcessNumber] = 0;
    fn.self[var::delaysProcessNumber] = 0;
    fn.self[var::inUpdateLoop] = Bool(false);
    fn.line(7);
    fn.self[var::tweens] = fn.call(fun::ds_list_create);
    fn.self[var::delayedTweens] = fn.call(fun::ds_list_create);
    fn.self[var::pRoomTweens] = fn.call(fun::ds_map_create);
    fn.self[var::pRoomDelays] = fn.call(fun::ds_map_create);
    fn.self[var::eventCleaner] = fn.call(fun::ds_priority_create);
    fn.self[var::stateChanger] = fn.call(fun::ds_queue_create);
    fn.line(8);
    for (const zk::VariableName* handle : {&var::tweens, &var::delayedTweens, &var::pRoomTweens, &var::pRoomDelays,
                                           &var::eventCleaner, &var::stateChanger})
        zk::On(sys)[*handle] = fn.self[*handle].Get();
    fn.line(9);
    zk::On(sys)[var::tween_user_get] = 0;
    zk::On(sys)[var::user_value] = 0;
    zk::On(sys)[var::user_data] = Value::Undefined();
    zk::On(sys)[var::user_target] = noone;
}

// if (id == TZKQ.SharedTweener) TZKQ_Cleanup();
ZK_EVENT(o_SharedTweener, Destroy) {
    fn.line(1);
    if (Value(fn.self[var::id]) == Value(zk::On(tween::System())[var::SharedTweener])) fn.call(zkc_Script_TZKQ_Cleanup);
}

// TZKQ_Cleanup();
ZK_EVENT(o_SharedTweener, GameEnd) {
    fn.line(1);
    fn.call(zkc_Script_TZKQ_Cleanup);
}

// tweensProcessNumber = ds_list_size(tweens); delaysProcessNumber = ds_list_size(delayedTweens);
ZK_EVENT(o_SharedTweener, EndStep) {
    fn.line(1);
    fn.self[var::tweensProcessNumber] = fn.call(fun::ds_list_size, fn.self[var::tweens]);
    fn.self[var::delaysProcessNumber] = fn.call(fun::ds_list_size, fn.self[var::delayedTweens]);
}

// ---- Room End and Room Start

namespace {

enum class Held { Struct, Gone, Persistent, Plain };

// What a tween's target is at the end of a room: a struct, gone, or an
// instance (a deactivated one is activated for the test) that is persistent
// or not.
Held TestTarget(const zk::Call& fn, const Value& target) {
    if (tween::IsStruct(target)) return Held::Struct;
    if (fn.call(fun::instance_exists, target)) return zk::On(target)[var::persistent].Get() ? Held::Persistent : Held::Plain;
    fn.call(fun::instance_activate_object, target);
    if (!fn.call(fun::instance_exists, target)) return Held::Gone;
    const Held held = zk::On(target)[var::persistent].Get() ? Held::Persistent : Held::Plain;
    fn.call(fun::instance_deactivate_object, target);
    return held;
}

// Destroys a tween without destroying its target.
void DestroyKeepingTarget(const zk::Call& fn, Value& record) {
    zk::Store(record, tween::kDestroyFlag, 1.0);
    fn.call(zkc_Script_TweenDestroy, record);
}

// The queue parked under the room in the map, made when missing.
Value ParkedQueue(const zk::Call& fn, const Value& map, const Value& room) {
    if (!fn.call(fun::ds_map_exists, map, room)) fn.call(fun::ds_map_replace, map, room, fn.call(fun::ds_queue_create));
    return fn.call(fun::ds_map_find_value, map, room);
}

void TakeCounts(zk::Call& fn) {
    fn.self[var::tweensProcessNumber] = fn.call(fun::ds_list_size, fn.self[var::tweens]);
    fn.self[var::delaysProcessNumber] = fn.call(fun::ds_list_size, fn.self[var::delayedTweens]);
}

}  // namespace

// Persistent room: tweens on its plain instances are parked for it, tweens
// on gone targets destroyed; plain room: both destroyed. Struct targets and
// persistent instances keep their tweens. The lists are walked from the end.
ZK_EVENT(o_SharedTweener, RoomEnd) {
    fn.line(1);
    const Value room = fn.builtin(var::room);
    const Value list = fn.self[var::tweens];
    if (fn.builtin(var::room_persistent).Get()) {
        fn.line(2);
        const Value queue = ParkedQueue(fn, fn.self[var::pRoomTweens], room);
        for (int32_t k = fn.call(fun::ds_list_size, list).Int() - 1; k >= 0; --k) {
            Value record = At(list, k, fn);
            switch (TestTarget(fn, zk::At(record, tween::kTarget))) {
                case Held::Plain:
                    fn.call(fun::ds_queue_enqueue, queue, record);
                    fn.call(fun::ds_list_delete, list, static_cast<double>(k));
                    break;
                case Held::Gone: DestroyKeepingTarget(fn, record); break;
                default: break;
            }
        }
        fn.line(3);
        const Value delays = fn.self[var::delayedTweens];
        const Value delayQueue = ParkedQueue(fn, fn.self[var::pRoomDelays], room);
        for (int32_t k = fn.call(fun::ds_list_size, delays).Int() - 1; k >= 0; --k) {
            const Value record = At(delays, k, fn);
            if (TestTarget(fn, zk::At(record, tween::kTarget)) == Held::Plain) {
                fn.call(fun::ds_list_delete, delays, static_cast<double>(k));
                fn.call(fun::ds_queue_enqueue, delayQueue, record);
            }
        }
    } else {
        fn.line(4);
        for (int32_t k = fn.call(fun::ds_list_size, list).Int() - 1; k >= 0; --k) {
            Value record = At(list, k, fn);
            const Held held = TestTarget(fn, zk::At(record, tween::kTarget));
            if (held == Held::Plain || held == Held::Gone) DestroyKeepingTarget(fn, record);
        }
    }
    fn.line(5);
    TakeCounts(fn);
}

// autoCleanIndex = 0; in a persistent room the tweens parked for it come
// back at the end of their lists.
ZK_EVENT(o_SharedTweener, RoomStart) {
    fn.line(1);
    fn.self[var::autoCleanIndex] = 0;
    fn.line(2);
    if (!fn.builtin(var::room_persistent).Get()) return;
    const Value room = fn.builtin(var::room);
    const std::pair<const zk::VariableName*, const zk::VariableName*> parked[] = {
        {&var::pRoomTweens, &var::tweens}, {&var::pRoomDelays, &var::delayedTweens}};
    for (const auto& [map, list] : parked) {
        const Value queues = fn.self[*map];
        if (!fn.call(fun::ds_map_exists, queues, room)) continue;
        const Value queue = fn.call(fun::ds_map_find_value, queues, room);
        const Value into = fn.self[*list];
        const int32_t n = fn.call(fun::ds_queue_size, queue).Int();
        for (int32_t i = 0; i < n; ++i) fn.call(fun::ds_list_add, into, fn.call(fun::ds_queue_dequeue, queue));
    }
    fn.line(3);
    TakeCounts(fn);
}

// ---- Begin Step: the update passes

namespace {

// Whether a target (a struct reference or an instance id) is there, without
// activating anything.
bool Present(const zk::Call& fn, const Value& target) {
    if (tween::IsStruct(target)) return static_cast<bool>(fn.call(fun::weak_ref_alive, target));
    return static_cast<bool>(fn.call(fun::instance_exists, target));
}

// The advance of one pass for a tween whose own factor is `own` (its scale,
// or that scale's size for the delay): own * B * E in that order, B being
// the scaled delta for a tween that counts seconds, else the time scale, and
// E its group's scale.
Value Advance(const Value& record, const Value& own, const Value& scale, const Value& scaledDelta) {
    const Value& group = tween::Cell(tween::Cell(record, tween::kGroupScale), 0);
    return own * (tween::Cell(record, tween::kDelta) ? scaledDelta : scale) * group;
}

// The memory the step touches for the entries ahead of it, asked for early
// so that the walk does not wait on one cache miss after another: eight
// entries ahead the record's array, four ahead its holder and first cells,
// three to one ahead its target and property data, step by step.
// Only pointers the list holds at this moment are followed; nothing is
// written.
const RValueArray* RecordArray(const CDS_List* entries, int32_t index) {
    const RValue* cell = entries->Get(index);
    return cell && KindOf(*cell) == KIND_ARRAY ? cell->pArray : nullptr;
}
const RValue* RecordCell(const RValueArray* array, int32_t slot) {
    return array && array->m_pArray && slot < array->m_length ? &array->m_pArray[slot] : nullptr;
}
void Prefetch(const Value& list, int32_t index) {
    if (KindOf(list) != KIND_REF || static_cast<int32_t>(list.v64 >> 32) != REFTYPE_DS_LIST) return;
    const CDS_List* entries = g_DSLists.At(static_cast<int32_t>(list.v64));
    if (!entries) return;
    if (const RValueArray* ahead = RecordArray(entries, index + 8)) __builtin_prefetch(ahead);
    if (const RValueArray* ahead = RecordArray(entries, index + 4)) {
        __builtin_prefetch(ahead->m_pHolder);
        if (const char* cells = reinterpret_cast<const char*>(ahead->m_pArray)) {
            for (int line = 0; line < 3; ++line) __builtin_prefetch(cells + 64 * line);
        }
    }
    // A struct target is three hops from its weak reference: the struct, its
    // member table, the table's cells.
    if (const RValueArray* ahead = RecordArray(entries, index + 3)) {
        if (const RValue* state = RecordCell(ahead, tween::kState); state && KindOf(*state) == KIND_OBJECT)
            if (state->pObj && state->pObj->m_objectKind == OBJECT_KIND_WEAK_REF)
                __builtin_prefetch(static_cast<const WeakRef*>(state->pObj)->m_target);
    }
    if (const RValueArray* ahead = RecordArray(entries, index + 2)) {
        if (const RValue* state = RecordCell(ahead, tween::kState); state && KindOf(*state) == KIND_OBJECT) {
            __builtin_prefetch(state->pObj);
            if (state->pObj && state->pObj->m_objectKind == OBJECT_KIND_WEAK_REF)
                if (const CObjectBase* target = static_cast<const WeakRef*>(state->pObj)->m_target)
                    __builtin_prefetch(target->m_members);
        }
        if (const RValue* data = RecordCell(ahead, tween::kPropertyData); data && KindOf(*data) == KIND_ARRAY)
            __builtin_prefetch(data->pArray);
    }
    if (const RValueArray* ahead = RecordArray(entries, index + 1)) {
        if (const RValue* state = RecordCell(ahead, tween::kState); state && KindOf(*state) == KIND_OBJECT)
            if (state->pObj && state->pObj->m_objectKind == OBJECT_KIND_WEAK_REF)
                if (const CObjectBase* target = static_cast<const WeakRef*>(state->pObj)->m_target)
                    if (const ObjectMemberMap* members = target->m_members) __builtin_prefetch(members->m_elements);
        if (const RValue* data = RecordCell(ahead, tween::kPropertyData); data && KindOf(*data) == KIND_ARRAY)
            if (const char* cells = reinterpret_cast<const char*>(data->pArray->m_pArray)) {
                __builtin_prefetch(cells);
                __builtin_prefetch(cells + 64);
            }
    }
}

// Advances the playing tweens among the first `tweensProcessNumber` entries.
// The target and the property data are taken once per tween: a setter that
// stops, re-plays or redefines its own tween leaves the later setters of the
// pass with what the pass began with.
void ActivePass(zk::Call& fn, const Value& list, const Value& scale, const Value& scaledDelta) {
    const int32_t count = fn.self[var::tweensProcessNumber].Get().Int();
    for (int32_t index = 0; index < count; ++index) {
        Prefetch(list, index);
        const Value record = ListEntry(list, index, fn);
        const Value state = tween::Cell(record, tween::kState);
        Value structTarget;
        if (tween::IsStruct(state)) {
            // A weak reference's `ref` is undefined once it is not alive.
            structTarget = WeakTarget(state);
            if (structTarget.Kind() == KIND_UNDEFINED) continue;
        } else if (!InstanceExists(fn, state)) {
            continue;
        }
        const Value& target = structTarget.Kind() == KIND_UNSET ? state : structTarget;
        const Value time =
            tween::Cell(record, tween::kTime) + Advance(record, tween::Cell(record, tween::kScale), scale, scaledDelta);
        if (time > 0 && time < tween::Cell(record, tween::kDuration)) {
            zk::Store(const_cast<Value&>(record), tween::kTime, time);
            const Value data = tween::Cell(record, tween::kPropertyData);
            tween::ApplyProperties(fn, record, time, data, target);
        } else {
            fn.call(zkc_Script_TZKQ_TweenHasReachedBounds, record, Value(target), time, scaledDelta);
        }
    }
}

// Counts down the delays among the first `delaysProcessNumber` entries and
// starts the tweens whose delay ends; drops ended and destroyed entries.
void DelayPass(zk::Call& fn, const Value& scale, const Value& scaledDelta) {
    const Value list = fn.self[var::delayedTweens];
    const int32_t count = fn.self[var::delaysProcessNumber].Get().Int();
    int32_t index = -1;
    for (int32_t c = 0; c < count; ++c) {
        ++index;
        Value record = At(list, index, fn);
        const Value state = zk::At(record, tween::kState);
        if (Is(state, tween::kDelaying) && Present(fn, zk::At(record, tween::kTarget))) {
            const Value delay = zk::At(record, tween::kDelay) -
                                Advance(record, fn.call(fun::abs, zk::At(record, tween::kScale)), scale, scaledDelta);
            zk::Store(record, tween::kDelay, delay);
            if (delay <= 0) {
                fn.call(fun::ds_list_delete, list, static_cast<double>(index));
                --index;
                zk::Store(record, tween::kTime, fn.call(fun::abs, delay));
                zk::Store(record, tween::kDelay, 0.0);
                fn.call(zkc_Script_TZKQ_ExecuteEvent, record, tween::kEventFinishDelay);
                zk::Store(record, tween::kState, zk::At(record, tween::kTarget));
                fn.call(zkc_Script_TZKQ_TweenPreprocess, record);
                fn.call(zkc_Script_TZKQ_TweenProcess, record, zk::At(record, tween::kTime),
                        zk::At(record, tween::kPropertyData), TargetValue(zk::At(record, tween::kTarget)));
                fn.call(zkc_Script_TZKQ_ExecuteEvent, record, tween::kEventPlay);
            }
        } else if (Is(zk::At(record, tween::kDelay), 0) || Is(state, tween::kDestroyed)) {
            fn.call(fun::ds_list_delete, list, static_cast<double>(index));
            --index;
        }
    }
}

// ---- Begin Step: housekeeping and the step itself

// Whether a callback's target or a tween's target is gone for good: a dead
// struct, or an instance that does not exist even when activated (a
// deactivated one is deactivated again).
bool Gone(const zk::Call& fn, const Value& target) {
    if (tween::IsStruct(target)) return !fn.call(fun::weak_ref_alive, target);
    if (fn.call(fun::instance_exists, target)) return false;
    fn.call(fun::instance_activate_object, target);
    if (!fn.call(fun::instance_exists, target)) return true;
    fn.call(fun::instance_deactivate_object, target);
    return false;
}

// Sweeps the queued callback list with the smallest priority of invalidated
// callbacks and callbacks whose target is gone; a list whose events map was
// destroyed is no callback list any more and is left alone.
void CleanEvents(zk::Call& fn) {
    const Value cleaner = fn.self[var::eventCleaner];
    if (fn.call(fun::ds_priority_size, cleaner) == 0) return;
    const Value list = fn.call(fun::ds_priority_delete_min, cleaner);
    if (!tween::IsLiveCallbackList(list)) return;
    int32_t k = fn.call(fun::ds_list_size, list).Int();
    const int32_t repeats = k - 1;
    for (int32_t i = 0; i < repeats; ++i) {
        --k;
        const Value callback = At(list, k, fn);
        if (zk::At(callback, 0).Kind() == KIND_UNDEFINED || Gone(fn, zk::At(callback, 2)))
            fn.call(fun::ds_list_delete, list, static_cast<double>(k));
    }
}

// Removes tweens whose targets are gone from a slice of `tweens` below the
// cursor (all of it on request), walking from the end.
void AutoClean(zk::Call& fn, const Value& list) {
    const int32_t size = fn.call(fun::ds_list_size, list).Int();
    int32_t cursor = fn.self[var::autoCleanIndex].Get().Int();
    int32_t n;
    if (fn.self[var::flushDestroyed].Get()) {
        fn.self[var::flushDestroyed] = Bool(false);
        cursor = size;
        n = size;
    } else {
        n = std::min({fn.self[var::autoCleanIterations].Get().Int(), cursor, size});
    }
    const Value ids = zk::On(tween::System())[var::TweenIndexMap];
    for (int32_t i = 0; i < n; ++i) {
        --cursor;
        Value record = At(list, cursor, fn);
        if (!Gone(fn, zk::At(record, tween::kTarget))) continue;
        fn.call(fun::ds_list_delete, list, static_cast<double>(cursor));
        zk::Store(record, tween::kState, tween::kDestroyed);
        const Value id = zk::At(record, tween::kId);
        if (fn.call(fun::ds_map_exists, ids, id)) fn.call(fun::ds_map_delete, ids, id);
        tween::DestroyEventsMap(fn, record);
    }
    if (cursor <= 0) cursor = fn.call(fun::ds_list_size, list).Int();
    fn.self[var::autoCleanIndex] = static_cast<double>(cursor);
}

// The update loop's span: `inUpdateLoop` is true for its life and false
// after it, however it ends; an error that escapes it also puts
// `TZKQ.tween_self` back.
class UpdateLoop {
public:
    UpdateLoop(const zk::Call& fn, const Value& sys)
        : m_self(fn.self), m_sys(sys), m_tweenSelf(zk::On(sys)[var::tween_self]), m_errors(std::uncaught_exceptions()) {
        m_self[var::inUpdateLoop] = Bool(true);
    }
    ~UpdateLoop() {
        try {
            m_self[var::inUpdateLoop] = Bool(false);
            if (std::uncaught_exceptions() > m_errors) zk::On(m_sys)[var::tween_self] = m_tweenSelf;
        } catch (...) {
            // Plain members of a live instance and struct: nothing to report.
        }
    }
    UpdateLoop(const UpdateLoop&) = delete;
    UpdateLoop& operator=(const UpdateLoop&) = delete;

private:
    zk::Self m_self;
    Value m_sys;
    Value m_tweenSelf;
    int m_errors;
};

}  // namespace

// The per-step processing: event maps cleared, the step's delta limited, the
// update passes, one callback list swept, the auto clean, then the states
// queued while the loop ran.
ZK_EVENT(o_SharedTweener, BeginStep) {
    const Value sys = tween::System();
    fn.line(1);
    const Value maps = zk::On(sys)[var::EventMaps];
    for (int32_t k = 0; k < tween::kEventCount; ++k) {
        const Value map = zk::At(maps, k);
        if (!fn.call(fun::ds_map_empty, map)) fn.call(fun::ds_map_clear, map);
    }
    fn.line(2);
    fn.self[var::prevDeltaTime] = fn.self[var::deltaTime].Get();
    Value delta = fn.builtin(var::delta_time).Get() / 1000000.0;
    if (delta > fn.self[var::maxDelta].Get()) {
        delta = fn.self[var::deltaRestored].Get() ? fn.self[var::maxDelta].Get() : fn.self[var::prevDeltaTime].Get();
        fn.self[var::deltaRestored] = Bool(true);
    } else {
        fn.self[var::deltaRestored] = Bool(false);
    }
    delta += fn.self[var::addDelta].Get();
    fn.self[var::deltaTime] = delta;
    fn.line(3);
    const Value list = fn.self[var::tweens];
    {
        UpdateLoop loop(fn, sys);
        fn.line(4);
        if (fn.self[var::isEnabled].Get()) {
            fn.self[var::tick] += 1;
            if (fn.self[var::tick].Get() < fn.self[var::updateInterval].Get())
                fn.self[var::addDelta] += fn.self[var::deltaTime].Get();
            else
                fn.self[var::addDelta] = 0;
            while (!(fn.self[var::tick].Get() < fn.self[var::updateInterval].Get())) {
                // An interval of 0 or less, or not a number (which compares as
                // greater than 0), would never let the count fall below it:
                // such a step runs one pass and starts counting afresh.
                const Value interval = fn.self[var::updateInterval];
                const bool once = !(interval > 0) || std::isnan(interval.Real());
                if (once) fn.self[var::tick] = 0;
                else fn.self[var::tick] -= interval;
                const Value scale = fn.self[var::timeScale];
                const Value scaledDelta = scale * fn.self[var::deltaTime].Get();
                if (!(scale == 0)) {
                    ActivePass(fn, list, scale, scaledDelta);
                    DelayPass(fn, scale, scaledDelta);
                }
                if (once) break;
            }
        }
        fn.line(5);
        CleanEvents(fn);
        fn.line(6);
        AutoClean(fn, list);
        fn.line(7);
    }
    fn.line(8);
    const Value queue = fn.self[var::stateChanger];
    const int32_t pairs = fn.call(fun::ds_queue_size, queue).Int() / 2;
    for (int32_t i = 0; i < pairs; ++i) {
        Value record = fn.call(fun::ds_queue_dequeue, queue);
        const Value state = fn.call(fun::ds_queue_dequeue, queue);
        if (fn.call(zkc_Script_TweenExists, record)) zk::Store(record, tween::kState, state);
    }
}
