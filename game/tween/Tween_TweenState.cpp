// The state unit `TZKQ_4_TweenState`: whether a tween exists and what state
// it is in, which of its events just happened, and the changes of state a
// script asks for (stop, pause, resume, reverse, destroy, the destroy rule,
// finishing and ending a delay).
//   ---- State queries
//   ---- State control
//   ---- Finishing
// Each function takes a tween argument: a record is acted on at once, a
// selection runs the function once per selected tween, anything else is
// nothing.
#include "tween/Tween_Units.h"

ZK_VARIABLE(_)
ZK_VARIABLE(m)
ZK_VARIABLE(ref)
ZK_VARIABLE(TweenIndexMap)
ZK_VARIABLE(EventMaps)
ZK_FUNCTION(real)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_delete)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(instance_activate_object)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(instance_destroy)
ZK_FUNCTION(weak_ref_alive)
ZK_FUNCTION(method)
ZK_FUNCTION(variable_global_set)

using zk::Value;

namespace tween::unit {

bool IsPlayingState(const zk::Call& fn, const Value& state) {
    if (IsStruct(state)) return true;
    if (KindOf(state) == KIND_NUMBER) return state >= 0.0;
    return fn.call(::fun::real, state) >= 0.0;
}

Value TargetOfHeld(const Value& held) { return IsStruct(held) ? Value(zk::On(held)[::var::ref]) : held; }

void BindGlobals(const zk::Call& fn, std::initializer_list<const zk::Code*> functions) {
    constexpr const char kPrefix[] = "zkc_Script_";
    for (const zk::Code* code : functions) {
        const char* name = code->Name() + sizeof(kPrefix) - 1;
        fn.call(::fun::variable_global_set, Value::String(name),
                fn.call(::fun::method, Value::Undefined(), zk::FunctionRef(*code)));
    }
}

}  // namespace tween::unit

namespace {

Value Undefined() { return Value::Undefined(); }
Value Bool(bool b) { return Value::Bool(b); }
void Fire(const zk::Call& fn, const Value& record, double event) {
    fn.call(zkc_Script_TZKQ_ExecuteEvent, record, event);
}
bool DelayPending(const Value& record) { return zk::At(record, tween::kDelay) > 0.0; }

// The common frame: the guard, the tween argument resolved; a record goes
// to `act`, a selection through the set execution with `extra` after the
// record, anything else does nothing.
template <class Act>
void OnTween(zk::Call& fn, const zk::Code& code, const Value& tweenArg, Act act, std::initializer_list<Value> extra = {}) {
    tween::unit::StartOnce(fn, code, var::_, zkc_Script_SharedTweener);
    Value record = fn.call(zkc_Script_TZKQ_FetchTween, tweenArg);
    if (tween::IsArray(record)) return act(record);
    if (!tween::IsStruct(record)) return;
    const Value script = zk::FunctionRef(code);
    switch (extra.size()) {
        case 0: fn.call(zkc_Script_TZKQ_TweensExecute, record, script); break;
        case 1: fn.call(zkc_Script_TZKQ_TweensExecute, record, script, extra.begin()[0]); break;
        default: fn.call(zkc_Script_TZKQ_TweensExecute, record, script, extra.begin()[0], extra.begin()[1]); break;
    }
}

// A question on a tween: a record answered by `test`, a selection by the
// boolean set execution, anything else false.
template <class Test>
void Ask(zk::Call& fn, const zk::Code& code, const Value& tweenArg, Test test) {
    tween::unit::StartOnce(fn, code, var::_, zkc_Script_SharedTweener);
    const Value record = fn.call(zkc_Script_TZKQ_FetchTween, tweenArg);
    if (tween::IsArray(record)) return fn.ret(Bool(test(record)));
    if (tween::IsStruct(record))
        return fn.ret(fn.call(zkc_Script_TZKQ_TweensExecuteBool, record, zk::FunctionRef(code)));
    fn.ret(Bool(false));
}
// A question whose missing argument means every tween.
const Value& AllWhenMissing(const zk::Call& fn) {
    static const Value all(tween::kAll);
    return tween::unit::IsUndefined(fn.arg(0)) ? all : fn.arg(0);
}

}  // namespace

// ---- State queries

// function TweenExists(tween) — a record not destroyed whose target is
// there (a deactivated instance counts, and is deactivated again).
ZK_SCRIPT(TweenExists) {
    fn.line(1);
    tween::unit::StartOnce(fn, zkc_Script_TweenExists_code, var::_, zkc_Script_SharedTweener);
    const Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    fn.line(2);
    if (tween::IsArray(record) && zk::At(record, tween::kState) == tween::kDestroyed) return fn.ret(Bool(false));
    fn.line(3);
    if (!tween::IsArray(record)) {
        if (!tween::IsStruct(record)) return fn.ret(Bool(false));
        return fn.ret(fn.call(zkc_Script_TZKQ_TweensExecuteBool, record, zk::FunctionRef(zkc_Script_TweenExists_code)));
    }
    fn.line(4);
    const Value target = zk::At(record, tween::kTarget);
    if (tween::IsStruct(target)) return fn.ret(Bool(static_cast<bool>(fn.call(fun::weak_ref_alive, target))));
    if (fn.call(fun::instance_exists, target)) return fn.ret(Bool(true));
    fn.call(fun::instance_activate_object, target);
    if (!fn.call(fun::instance_exists, target)) return fn.ret(Bool(false));
    fn.call(fun::instance_deactivate_object, target);
    fn.ret(Bool(true));
}

// function TweenIsActive(tween = all) — playing or delayed.
ZK_SCRIPT(TweenIsActive) {
    fn.line(1);
    Ask(fn, zkc_Script_TweenIsActive_code, AllWhenMissing(fn), [&](const Value& record) {
        const Value state = zk::At(record, tween::kState);
        return tween::unit::IsPlayingState(fn, state) || state == tween::kDelaying;
    });
}

// function TweenIsPlaying(tween = all)
ZK_SCRIPT(TweenIsPlaying) {
    fn.line(1);
    Ask(fn, zkc_Script_TweenIsPlaying_code, AllWhenMissing(fn),
        [&](const Value& record) { return tween::unit::IsPlayingState(fn, zk::At(record, tween::kState)); });
}

// function TweenIsPaused(tween = all)
ZK_SCRIPT(TweenIsPaused) {
    fn.line(1);
    Ask(fn, zkc_Script_TweenIsPaused_code, AllWhenMissing(fn),
        [&](const Value& record) { return zk::At(record, tween::kState) == tween::kPaused; });
}

// function TweenIsResting(tween = all) — the rest value (for a pair, the
// element of the end the time is at) is negative while a rest runs.
ZK_SCRIPT(TweenIsResting) {
    fn.line(1);
    Ask(fn, zkc_Script_TweenIsResting_code, AllWhenMissing(fn), [&](const Value& record) {
        const Value rest = zk::At(record, tween::kRest);
        if (tween::IsArray(rest)) return zk::At(rest, zk::At(record, tween::kTime) > 0.0 ? 1 : 0) < 0.0;
        return rest < 0.0;
    });
}

namespace {
// function TweenJust...(tween) { static _ = SharedTweener(); static m = TZKQ.EventMaps[event];
//                                return ds_map_exists(m, tween); }
// The guard comes first, so a first call sets the library up before it
// reads the maps.
void JustHappened(zk::Call& fn, const zk::Code& code, int32_t event) {
    fn.line(1);
    tween::unit::StartOnce(fn, code, var::_, zkc_Script_SharedTweener);
    const zk::Statics statics = zk::StaticsOf(code);
    if (Value(statics[var::m]).Kind() == KIND_UNSET)
        statics[var::m] = zk::At(zk::On(tween::System())[var::EventMaps], event);
    fn.line(2);
    fn.ret(fn.call(fun::ds_map_exists, Value(statics[var::m]), fn.arg(0)));
}
}  // namespace

ZK_SCRIPT(TweenJustStarted) { JustHappened(fn, zkc_Script_TweenJustStarted_code, 0); }
ZK_SCRIPT(TweenJustFinished) { JustHappened(fn, zkc_Script_TweenJustFinished_code, 1); }
ZK_SCRIPT(TweenJustStopped) { JustHappened(fn, zkc_Script_TweenJustStopped_code, 2); }
ZK_SCRIPT(TweenJustPaused) { JustHappened(fn, zkc_Script_TweenJustPaused_code, 3); }
ZK_SCRIPT(TweenJustResumed) { JustHappened(fn, zkc_Script_TweenJustResumed_code, 4); }
ZK_SCRIPT(TweenJustContinued) { JustHappened(fn, zkc_Script_TweenJustContinued_code, 5); }
ZK_SCRIPT(TweenJustRested) { JustHappened(fn, zkc_Script_TweenJustRested_code, 11); }

// ---- State control

// function TweenStop(tween) — a playing, paused or delayed tween stops
// ("@stopdelay" when a delay was pending, else "@stop"), then is destroyed
// when its destroy rule says so.
ZK_SCRIPT(TweenStop) {
    fn.line(1);
    OnTween(fn, zkc_Script_TweenStop_code, fn.arg(0), [&](Value& record) {
        const Value state = zk::At(record, tween::kState);
        if (!tween::unit::IsPlayingState(fn, state) && !(state <= tween::kPaused)) return;
        fn.line(2);
        zk::Store(record, tween::kState, tween::kStopped);
        fn.line(3);
        if (DelayPending(record)) {
            zk::Store(record, tween::kDelay, 0.0);
            Fire(fn, record, tween::unit::kEventStopDelay);
        } else {
            Fire(fn, record, tween::unit::kEventStop);
        }
        fn.line(4);
        if (zk::At(record, tween::kDestroyFlag)) fn.call(zkc_Script_TweenDestroy, record);
    });
}

// function TweenPause(tween) — playing → paused ("@pause"); delayed →
// paused ("@pausedelay").
ZK_SCRIPT(TweenPause) {
    fn.line(1);
    OnTween(fn, zkc_Script_TweenPause_code, fn.arg(0), [&](Value& record) {
        const Value state = zk::At(record, tween::kState);
        if (tween::unit::IsPlayingState(fn, state)) {
            zk::Store(record, tween::kState, tween::kPaused);
            Fire(fn, record, tween::unit::kEventPause);
        } else if (state == tween::kDelaying) {
            zk::Store(record, tween::kState, tween::kPaused);
            Fire(fn, record, tween::unit::kEventPauseDelay);
        }
    });
}

// function TweenResume(tween) — paused → delayed while a delay is pending
// ("@resumedelay"), else playing ("@resume").
ZK_SCRIPT(TweenResume) {
    fn.line(1);
    OnTween(fn, zkc_Script_TweenResume_code, fn.arg(0), [&](Value& record) {
        if (!(zk::At(record, tween::kState) == tween::kPaused)) return;
        if (DelayPending(record)) {
            zk::Store(record, tween::kState, tween::kDelaying);
            Fire(fn, record, tween::unit::kEventResumeDelay);
        } else {
            zk::Store(record, tween::kState, zk::At(record, tween::kTarget));
            Fire(fn, record, tween::unit::kEventResume);
        }
    });
}

// function TweenReverse(tween) — a playing or paused tween turns round:
// direction and scale negated, "@reverse".
ZK_SCRIPT(TweenReverse) {
    fn.line(1);
    OnTween(fn, zkc_Script_TweenReverse_code, fn.arg(0), [&](Value& record) {
        const Value state = zk::At(record, tween::kState);
        if (!tween::unit::IsPlayingState(fn, state) && !(state == tween::kPaused)) return;
        zk::Store(record, tween::kDirection, -zk::At(record, tween::kDirection));
        zk::Store(record, tween::kScale, -zk::At(record, tween::kScale));
        Fire(fn, record, tween::unit::kEventReverse);
    });
}

// function TweenDestroy(tween) — the record leaves the id map and is marked
// destroyed; under destroy rule 2 its target instance is destroyed too (a
// deactivated one activated first). No event fires; the shared tweener's
// clean-up drops the record later.
ZK_SCRIPT(TweenDestroy) {
    fn.line(1);
    OnTween(fn, zkc_Script_TweenDestroy_code, fn.arg(0), [&](Value& record) {
        if (zk::At(record, tween::kState) == tween::kDestroyed) return;
        fn.line(2);
        fn.call(fun::ds_map_delete, zk::On(tween::System())[var::TweenIndexMap].Get(), zk::At(record, tween::kId));
        fn.line(3);
        zk::Store(record, tween::kState, tween::kDestroyed);
        zk::Store(record, tween::kId, Undefined());
        fn.line(4);
        const Value target = zk::At(record, tween::kTarget);
        if (zk::At(record, tween::kDestroyFlag) == 2.0 && !tween::IsStruct(target)) {
            if (!fn.call(fun::instance_exists, target)) fn.call(fun::instance_activate_object, target);
            fn.call(fun::instance_destroy, target);
        }
        fn.line(5);
        zk::Store(record, tween::kTarget, noone);
    });
}

// function TweenDestroyWhenDone(tween, destroy = 1, destroyTarget = 0) —
// sets the destroy rule (2 when the target goes too), in any state. The rule
// is read as a number only when a record or a selection takes it.
ZK_SCRIPT(TweenDestroyWhenDone) {
    fn.line(1);
    Value rule = tween::unit::IsUndefined(fn.arg(1)) ? Value(1.0) : fn.arg(1);
    const Value withTarget = tween::unit::IsUndefined(fn.arg(2)) ? Value(0.0) : fn.arg(2);
    fn.line(2);
    tween::unit::StartOnce(fn, zkc_Script_TweenDestroyWhenDone_code, var::_, zkc_Script_SharedTweener);
    Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (withTarget) rule = 2.0;
    const auto number = [&] { return KindOf(rule) == KIND_NUMBER ? rule : fn.call(fun::real, rule); };
    if (tween::IsArray(record)) {
        zk::Store(record, tween::kDestroyFlag, number());
    } else if (tween::IsStruct(record)) {
        fn.call(zkc_Script_TZKQ_TweensExecute, record, zk::FunctionRef(zkc_Script_TweenDestroyWhenDone_code), number());
    }
}

// ---- Finishing

namespace {

// An optional flag: undefined (or missing) is true, anything else is read
// as a truth value where it is tested.
bool Flag(const Value& given) { return tween::unit::IsUndefined(given) || static_cast<bool>(given); }

// Ends a pending delay: delay 0, "@finishdelay" when the flag asks for it,
// playing, the properties at time 0, "@play".
void EndDelay(const zk::Call& fn, Value& record, const Value& delayEvent) {
    zk::Store(record, tween::kDelay, 0.0);
    if (Flag(delayEvent)) Fire(fn, record, tween::kEventFinishDelay);
    zk::Store(record, tween::kState, zk::At(record, tween::kTarget));
    fn.call(zkc_Script_TZKQ_TweenPreprocess, record);
    fn.call(zkc_Script_TZKQ_TweenProcess, record, 0.0, zk::At(record, tween::kPropertyData),
            tween::unit::TargetOfHeld(zk::At(record, tween::kTarget)));
    Fire(fn, record, tween::kEventPlay);
}

}  // namespace

// function TweenFinishDelay(tween, delayEvent = true) — a pending delay
// ends and the tween plays, whatever its state; a destroyed record is left
// alone.
ZK_SCRIPT(TweenFinishDelay) {
    fn.line(1);
    OnTween(fn, zkc_Script_TweenFinishDelay_code, fn.arg(0), [&](Value& record) {
        if (zk::At(record, tween::kState) == tween::kDestroyed || !DelayPending(record)) return;
        EndDelay(fn, record, fn.arg(1));
    }, {fn.arg(1)});
}

// function TweenFinish(tween, finishEvent = true, endDelay = true,
// delayEvent = true) — the tween goes to its play mode's end, shows its
// properties there, stops, fires "@finish" when wanted and is destroyed by
// its rule. 0 when a delay is still pending (a destroyed record's too, whose
// delay is never ended); a destroyed record is otherwise left alone. Each
// flag is read where it is tested.
ZK_SCRIPT(TweenFinish) {
    fn.line(1);
    OnTween(fn, zkc_Script_TweenFinish_code, fn.arg(0), [&](Value& record) {
        const bool destroyed = zk::At(record, tween::kState) == tween::kDestroyed;
        fn.line(2);
        if (DelayPending(record) && Flag(fn.arg(2))) {
            if (destroyed) return;
            EndDelay(fn, record, fn.arg(3));
        }
        if (DelayPending(record)) return fn.ret(0);
        if (destroyed) return;
        fn.line(3);
        const Value state = zk::At(record, tween::kState);
        if (!tween::unit::IsPlayingState(fn, state) && !(state == tween::kPaused)) return;
        fn.line(4);
        const Value mode = zk::At(record, tween::kMode);
        const Value count = zk::At(record, tween::kContinueCount);
        const Value duration = zk::At(record, tween::kDuration);
        const bool forward = zk::At(record, tween::kDirection) == 1.0;
        if (mode == 0.0) {
            zk::Store(record, tween::kTime, duration);
        } else if (mode == 1.0) {
            zk::Store(record, tween::kTime, 0.0);
        } else if (mode == 2.0 || mode == 3.0 || mode == tween::kModeRepeat) {
            if (count <= -1.0) return;
            if (mode == 2.0) {
                const bool even = count % Value(2.0) == 0.0;
                zk::Store(record, tween::kTime, even == forward ? duration : Value(0.0));
            } else {
                zk::Store(record, tween::kTime, duration);
            }
            if (mode == tween::kModeRepeat) {
                Value data = zk::At(record, tween::kPropertyData);
                const int32_t n = zk::At(data, 0).Int();
                for (int32_t k = 0; k < n; ++k)
                    zk::Store(data, 4 * k + 2, zk::At(data, 4 * k + 2) + zk::At(data, 4 * k + 3) * count);
            }
        }
        fn.line(5);
        zk::Store(record, tween::kState, tween::kStopped);
        fn.line(6);
        fn.call(zkc_Script_TZKQ_TweenProcess, record, zk::At(record, tween::kTime), zk::At(record, tween::kPropertyData),
                tween::unit::TargetOfHeld(zk::At(record, tween::kTarget)));
        fn.line(7);
        if (Flag(fn.arg(1))) Fire(fn, record, tween::unit::kEventFinish);
        fn.line(8);
        if (zk::At(record, tween::kDestroyFlag)) fn.call(zkc_Script_TweenDestroy, record);
    }, {fn.arg(1)});
}

// The unit's global code: the twenty functions as global function values.
ZK_GLOBAL_SCRIPT(TZKQ_4_TweenState) {
    fn.line(1);
    tween::unit::BindGlobals(
        fn, {&zkc_Script_TweenExists_code,        &zkc_Script_TweenIsActive_code,       &zkc_Script_TweenIsPlaying_code,
             &zkc_Script_TweenIsPaused_code,      &zkc_Script_TweenIsResting_code,      &zkc_Script_TweenJustStarted_code,
             &zkc_Script_TweenJustFinished_code,  &zkc_Script_TweenJustStopped_code,    &zkc_Script_TweenJustPaused_code,
             &zkc_Script_TweenJustResumed_code,   &zkc_Script_TweenJustRested_code,     &zkc_Script_TweenJustContinued_code,
             &zkc_Script_TweenStop_code,          &zkc_Script_TweenPause_code,          &zkc_Script_TweenResume_code,
             &zkc_Script_TweenReverse_code,       &zkc_Script_TweenDestroy_code,        &zkc_Script_TweenDestroyWhenDone_code,
             &zkc_Script_TweenFinish_code,        &zkc_Script_TweenFinishDelay_code});
}
