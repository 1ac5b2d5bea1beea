// The system utilities unit `TZKQ_8_SystemUtilities`: the tweening system's
// settings and counts by key, the request for a full sweep of tweens whose
// target has gone, and the discarding of tweens parked for rooms. The
// configured settings live in `TZKQ` and survive the shared tweener; the
// live ones are the shared tweener's own variables.
#include "content/Game_Assets.h"
#include "tween/Tween_Units.h"

#include <cstring>

ZK_VARIABLE(_)
ZK_VARIABLE(SharedTweener)
ZK_VARIABLE(TweenIndexMap)
ZK_VARIABLE(pRoomTweens)
ZK_VARIABLE(pRoomDelays)
ZK_VARIABLE(tweens)
ZK_VARIABLE(deltaTime)
ZK_VARIABLE(flushDestroyed)
ZK_VARIABLE(IsEnabled)
ZK_VARIABLE(isEnabled)
ZK_VARIABLE(TimeScale)
ZK_VARIABLE(timeScale)
ZK_VARIABLE(UpdateInterval)
ZK_VARIABLE(updateInterval)
ZK_VARIABLE(MinDeltaFPS)
ZK_VARIABLE(minDeltaFPS)
ZK_VARIABLE(maxDelta)
ZK_VARIABLE(AutoCleanIterations)
ZK_VARIABLE(autoCleanIterations)
ZK_FUNCTION(ds_map_delete)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_first)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_size)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_queue_dequeue)
ZK_FUNCTION(ds_queue_destroy)
ZK_FUNCTION(ds_queue_size)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(instance_activate_object)

using zk::Value;

namespace {

Value Sys(const zk::VariableName& name) { return zk::On(tween::System())[name]; }
bool Is(const Value& key, const char* text) {
    return tween::IsString(key) && key.pRefString && key.pRefString->m_text && std::strcmp(key.pRefString->m_text, text) == 0;
}

// The settable keys: the configured field and its live variable.
struct Setting {
    const char* key;
    const zk::VariableName& configured;
    const zk::VariableName& live;
};
const Setting kSettings[] = {
    {"enabled", var::IsEnabled, var::isEnabled},
    {"time_scale", var::TimeScale, var::timeScale},
    {"update_interval", var::UpdateInterval, var::updateInterval},
    {"min_delta_fps", var::MinDeltaFPS, var::minDeltaFPS},
    {"auto_clean_count", var::AutoCleanIterations, var::autoCleanIterations},
};

}  // namespace

// function TweenSystemGet(key) — a setting or a count; 0 for any other key.
ZK_SCRIPT(TweenSystemGet) {
    fn.line(1);
    tween::unit::StartOnce(fn, zkc_Script_TweenSystemGet_code, var::_, zkc_Script_TZKQ_Begin);
    const Value& key = fn.arg(0);
    if (Is(key, "delta_time")) return fn.ret(zk::On(fn.call(zkc_Script_SharedTweener))[var::deltaTime].Get());
    if (Is(key, "delta_time_scaled"))
        return fn.ret(zk::On(fn.call(zkc_Script_SharedTweener))[var::deltaTime].Get() * Sys(var::TimeScale));
    for (const Setting& setting : kSettings)
        if (Is(key, setting.key)) return fn.ret(Sys(setting.configured));
    const Value list = zk::On(fn.call(zkc_Script_SharedTweener))[var::tweens];
    if (Is(key, "tween_count")) return fn.ret(fn.call(fun::ds_list_size, list));
    fn.line(2);
    const bool playing = Is(key, "tween_count_playing");
    const bool paused = Is(key, "tween_count_paused");
    const bool stopped = Is(key, "tween_count_stopped");
    double count = 0;
    if (playing || paused || stopped) {
        const int32_t n = fn.call(fun::ds_list_size, list).Int();
        for (int32_t i = 0; i < n; ++i) {
            const Value state = zk::At(fn.call(fun::ds_list_find_value, list, static_cast<double>(i)), tween::kState);
            if ((playing && tween::unit::IsPlayingState(fn, state)) || (paused && state == tween::kPaused) ||
                (stopped && state == tween::kStopped))
                count += 1;
        }
    }
    fn.line(3);
    fn.ret(count);
}

// function TweenSystemSet(key, value) — the configured setting and, when
// the shared tweener is there, its live copy; the shared tweener is
// activated first, on every call.
ZK_SCRIPT(TweenSystemSet) {
    fn.line(1);
    tween::unit::StartOnce(fn, zkc_Script_TweenSystemSet_code, var::_, zkc_Script_TZKQ_Begin);
    fn.call(fun::instance_activate_object, obj::o_SharedTweener);
    fn.line(2);
    const Value& key = fn.arg(0);
    const Value& value = fn.arg(1);
    for (const Setting& setting : kSettings) {
        if (!Is(key, setting.key)) continue;
        zk::On(tween::System())[setting.configured] = value;
        const Value tweener = Sys(var::SharedTweener);
        if (!fn.call(fun::instance_exists, tweener)) return;
        zk::On(tweener)[setting.live] = value;
        if (&setting.live == &var::minDeltaFPS) zk::On(tweener)[var::maxDelta] = Value(1.0) / value;
        return;
    }
}

// function TweenSystemFlushDestroyed() — the shared tweener's next update
// sweeps its whole list for tweens whose target has gone.
ZK_SCRIPT(TweenSystemFlushDestroyed) {
    fn.line(1);
    tween::unit::StartOnce(fn, zkc_Script_TweenSystemFlushDestroyed_code, var::_, zkc_Script_TZKQ_Begin);
    const Value tweener = Sys(var::SharedTweener);
    if (!fn.call(fun::instance_exists, tweener)) return;
    fn.line(2);
    zk::On(tweener)[var::flushDestroyed] = Value::Bool(true);
}

// function TweenSystemClearRoom(room) — the tweens parked for the room (every
// room for all, then 0) are destroyed with the room's queues: out of the id
// map, state -4, no id, event table destroyed (slot 13 back to -1); no
// event fires. Between a clean-up and the next shared tweener nothing is
// parked and the handles are undefined.
ZK_SCRIPT(TweenSystemClearRoom) {
    fn.line(1);
    tween::unit::StartOnce(fn, zkc_Script_TweenSystemClearRoom_code, var::_, zkc_Script_TZKQ_Begin);
    const Value parked = Sys(var::pRoomTweens);
    const Value delays = Sys(var::pRoomDelays);
    const Value& room = fn.arg(0);
    fn.line(2);
    if (KindOf(room) == KIND_NUMBER && room == tween::kAll) {
        if (tween::unit::IsUndefined(parked)) return fn.ret(0);
        const int32_t rooms = fn.call(fun::ds_map_size, parked).Int();
        for (int32_t i = 0; i < rooms; ++i)
            fn.call(zkc_Script_TweenSystemClearRoom, fn.call(fun::ds_map_find_first, parked));
        return fn.ret(0);
    }
    fn.line(3);
    if (tween::unit::IsUndefined(parked) || tween::unit::IsUndefined(delays) || !fn.call(fun::ds_map_exists, parked, room)) return;
    if (fn.call(fun::ds_map_exists, delays, room)) {
        fn.call(fun::ds_queue_destroy, fn.call(fun::ds_map_find_value, delays, room));
        fn.call(fun::ds_map_delete, delays, room);
    }
    const Value queue = fn.call(fun::ds_map_find_value, parked, room);
    const Value ids = Sys(var::TweenIndexMap);
    const int32_t n = fn.call(fun::ds_queue_size, queue).Int();
    for (int32_t i = 0; i < n; ++i) {
        Value record = fn.call(fun::ds_queue_dequeue, queue);
        const Value id = zk::At(record, tween::kId);
        if (fn.call(fun::ds_map_exists, ids, id)) fn.call(fun::ds_map_delete, ids, id);
        zk::Store(record, tween::kState, tween::kDestroyed);
        zk::Store(record, tween::kId, Value::Undefined());
        tween::DestroyEventsMap(fn, record);
    }
    fn.call(fun::ds_queue_destroy, queue);
    fn.call(fun::ds_map_delete, parked, room);
}

// The unit's global code: the four functions as global function values.
ZK_GLOBAL_SCRIPT(TZKQ_8_SystemUtilities) {
    fn.line(1);
    tween::unit::BindGlobals(fn, {&zkc_Script_TweenSystemGet_code, &zkc_Script_TweenSystemSet_code,
                                  &zkc_Script_TweenSystemFlushDestroyed_code, &zkc_Script_TweenSystemClearRoom_code});
}
