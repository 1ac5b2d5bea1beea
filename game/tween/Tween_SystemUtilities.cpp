// System utilities (unit `TZKQ_8_SystemUtilities`): clearing the tweens
// parked for rooms. Stands in for single records until the system
// utilities are built.
#include "tween/Tween.h"

ZK_VARIABLE(TweenIndexMap)
ZK_VARIABLE(pRoomTweens)
ZK_VARIABLE(pRoomDelays)
ZK_FUNCTION(ds_map_delete)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_first)
ZK_FUNCTION(ds_map_find_next)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_size)
ZK_FUNCTION(ds_queue_dequeue)
ZK_FUNCTION(ds_queue_destroy)
ZK_FUNCTION(ds_queue_size)

using zk::Value;

namespace {
// Destroys the room's queue in the map and removes its key; with `tweens`,
// every tween taken out of the queue is destroyed first.
void ClearRoom(const zk::Call& fn, const Value& sys, const Value& parked, const Value& room, bool tweens) {
    if (!fn.call(fun::ds_map_exists, parked, room)) return;
    const Value queue = fn.call(fun::ds_map_find_value, parked, room);
    if (tweens) {
        const Value ids = zk::On(sys)[var::TweenIndexMap];
        const int32_t n = fn.call(fun::ds_queue_size, queue).Int();
        for (int32_t i = 0; i < n; ++i) {
            Value record = fn.call(fun::ds_queue_dequeue, queue);
            fn.call(fun::ds_map_delete, ids, zk::At(record, tween::kId));
            zk::Store(record, tween::kState, tween::kDestroyed);
            zk::Store(record, tween::kId, Value::Undefined());
            tween::DestroyEventsMap(fn, record);
        }
    }
    fn.call(fun::ds_queue_destroy, queue);
    fn.call(fun::ds_map_delete, parked, room);
}
// The rooms that have a key in the map.
std::vector<Value> Rooms(const zk::Call& fn, const Value& map) {
    std::vector<Value> rooms;
    Value key = fn.call(fun::ds_map_find_first, map);
    const int32_t n = fn.call(fun::ds_map_size, map).Int();
    for (int32_t i = 0; i < n; ++i) {
        rooms.push_back(key);
        key = fn.call(fun::ds_map_find_next, map, key);
    }
    return rooms;
}
}  // namespace

// function TweenSystemClearRoom(room) — every tween parked for the room (all
// rooms for -3) is destroyed with the room's queues. Between a clean-up and
// the next shared tweener the handles are undefined: nothing is parked.
ZK_SCRIPT(TweenSystemClearRoom) {
    fn.line(1);
    fn.call(zkc_Script_TZKQ_Begin);
    const Value sys = tween::System();
    const Value parked = zk::On(sys)[var::pRoomTweens];
    const Value delays = zk::On(sys)[var::pRoomDelays];
    if (parked.Kind() == KIND_UNDEFINED || delays.Kind() == KIND_UNDEFINED) return;
    fn.line(2);
    std::vector<Value> rooms{fn.arg(0)};
    if (fn.arg(0) == tween::kAll) {
        rooms = Rooms(fn, parked);
        for (Value& room : Rooms(fn, delays)) rooms.push_back(std::move(room));
    }
    for (const Value& room : rooms) {
        ClearRoom(fn, sys, parked, room, true);
        ClearRoom(fn, sys, delays, room, false);
    }
}
