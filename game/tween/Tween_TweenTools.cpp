// The tools unit `TZKQ_6_TweenTools`: a tween's values computed at a chosen
// position, a tween stepped by hand, the ids of the tweens a selection
// names, and whether deactivated instances count as live targets.
//   ---- Evaluation and manual stepping
//   ---- Selection
#include "tween/Tween_Units.h"

#include <vector>

ZK_VARIABLE(_)
ZK_VARIABLE(tweens)
ZK_VARIABLE(timeScale)
ZK_VARIABLE(deltaTime)
ZK_VARIABLE(TweensIncludeDeactivated)
ZK_VARIABLE(ref)
ZK_VARIABLE(STR_Target)
ZK_VARIABLE(STR_Group)
ZK_BUILTIN_VARIABLE(id)
ZK_FUNCTION(abs)
ZK_FUNCTION(lerp)
ZK_FUNCTION(array_length)
ZK_FUNCTION(animcurve_channel_evaluate)
ZK_FUNCTION(weak_ref_alive)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(variable_struct_get)

using zk::Value;

// ---- Evaluation and manual stepping

// function TweenCalc(tween, amount) — the tween's values at its current
// time (one argument), at a fraction of its duration (a number) or at a
// time ([time]): one number for one property, else an array; 0 for no
// tween. A second argument of another kind counts as none.
ZK_SCRIPT(TweenCalc) {
    fn.line(1);
    const Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (tween::unit::IsUndefined(record)) return fn.ret(0);
    fn.line(2);
    const Value ease = zk::At(record, tween::kEase);
    const Value duration = zk::At(record, tween::kDuration);
    const Value& amount = fn.arg(1);
    // The position: (time, its duration) for the ease call.
    Value time = zk::At(record, tween::kTime);
    Value over = duration;
    if (fn.argCount() > 1 && KindOf(amount) == KIND_NUMBER) {
        time = amount;
        over = 1.0;
    } else if (fn.argCount() > 1 && tween::IsArray(amount)) {
        time = zk::At(amount, 0);
    }
    const Value eased = tween::unit::IsMethod(ease) ? fn.callValue(ease, time, 0.0, 1.0, over)
                                              : fn.call(fun::animcurve_channel_evaluate, ease, time / over);
    fn.line(3);
    const Value data = zk::At(record, tween::kPropertyData);
    const int32_t n = tween::IsArray(data) ? fn.call(fun::array_length, data).Int() / 4 : 0;
    auto at = [&](int32_t k) {
        const Value start = zk::At(data, 4 * k + 2);
        return fn.call(fun::lerp, start, start + zk::At(data, 4 * k + 3), eased);
    };
    fn.line(4);
    if (n == 1) return fn.ret(at(0));
    fn.line(5);
    Value out = zk::NewArray();
    for (int32_t k = 0; k < n; ++k) zk::Store(out, k, at(k));
    fn.ret(out);
}

// function TweenStep(tween, amount = 1) — advances the tween by amount
// steps (scaled as the shared tweener scales them), with its delay, bounds
// and events, in any state; a selection steps each selected tween.
ZK_SCRIPT(TweenStep) {
    fn.line(1);
    const Value amount = tween::unit::IsUndefined(fn.arg(1)) ? Value(1.0) : fn.arg(1);
    fn.line(2);
    Value record = fn.call(zkc_Script_TZKQ_FetchTween, fn.arg(0));
    if (tween::IsStruct(record)) {
        fn.call(zkc_Script_TZKQ_TweensExecute, record, zk::FunctionRef(zkc_Script_TweenStep_code), amount);
        return;
    }
    if (!tween::IsArray(record)) return;
    fn.line(3);
    const Value tweener = fn.call(zkc_Script_SharedTweener);
    const Value step = zk::On(tweener)[var::timeScale].Get() * amount;
    const Value deltaStep = step * zk::On(tweener)[var::deltaTime].Get();
    if (step == 0.0) return;
    fn.line(4);
    Value target = zk::At(record, tween::kTarget);
    if (tween::IsStruct(target)) {
        if (!fn.call(fun::weak_ref_alive, target)) return;
        target = zk::On(target)[var::ref];
    } else if (!fn.call(fun::instance_exists, target)) {
        return;
    }
    fn.line(5);
    const Value s = zk::At(record, tween::kDelta) ? deltaStep : step;
    const Value groupScale = zk::At(zk::At(record, tween::kGroupScale), 0);
    fn.line(6);
    const Value delay = zk::At(record, tween::kDelay);
    if (delay <= 0.0) {
        const Value time = zk::At(record, tween::kTime) + zk::At(record, tween::kScale) * s * groupScale;
        if (time > 0.0 && time < zk::At(record, tween::kDuration)) {
            zk::Store(record, tween::kTime, time);
            fn.call(zkc_Script_TZKQ_TweenProcess, record, time, zk::At(record, tween::kPropertyData), target);
        } else {
            fn.call(zkc_Script_TZKQ_TweenHasReachedBounds, record, target, time, deltaStep);
        }
        return;
    }
    fn.line(7);
    const Value left = delay - fn.call(fun::abs, zk::At(record, tween::kScale)) * s * groupScale;
    zk::Store(record, tween::kDelay, left);
    if (left > 0.0) return;
    zk::Store(record, tween::kTime, fn.call(fun::abs, left));
    zk::Store(record, tween::kDelay, 0.0);
    fn.call(zkc_Script_TZKQ_ExecuteEvent, record, tween::kEventFinishDelay);
    if (!(zk::At(record, tween::kState) == tween::kPaused)) zk::Store(record, tween::kState, zk::At(record, tween::kTarget));
    fn.call(zkc_Script_TZKQ_TweenPreprocess, record);
    fn.call(zkc_Script_TZKQ_TweenProcess, record, zk::At(record, tween::kTime), zk::At(record, tween::kPropertyData), target);
    fn.call(zkc_Script_TZKQ_ExecuteEvent, record, tween::kEventPlay);
}

// ---- Selection

namespace {

// Whether the selection entry q names the target a record holds.
bool Names(const zk::Call& fn, const Value& held, const Value& q) {
    if (tween::IsStruct(held)) return tween::IsStruct(q) && Value(zk::On(held)[var::ref]).pObj == q.pObj;
    if (tween::IsStruct(q) || !fn.call(fun::instance_exists, q)) return false;
    return held == Value(zk::On(q)[var::id]) || tween::OfObject(fn, held, q);
}

}  // namespace

// function TweensFetch(selection = all) — the ids of the live tweens the
// selection names: its target part, then its group part, in the order of
// the shared tweener's list, duplicates kept. A tween id or record gives
// [its id] when its target is there; anything else no ids.
ZK_SCRIPT(TweensFetch) {
    fn.line(1);
    // The member names, kept as statics from the first call.
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TweensFetch_code);
    if (Value(statics[var::STR_Target]).Kind() == KIND_UNSET) {
        statics[var::STR_Target] = ZK_STR("target");
        statics[var::STR_Group] = ZK_STR("group");
    }
    const Value given = tween::unit::IsUndefined(fn.arg(0)) ? Value(tween::kAll) : fn.arg(0);
    fn.line(2);
    const Value list = zk::On(fn.call(zkc_Script_SharedTweener))[var::tweens];
    std::vector<Value> ids;
    fn.line(3);
    const Value selection = fn.call(zkc_Script_TZKQ_FetchTween, given);
    auto done = [&]() {
        Value out = zk::NewArray();
        for (size_t k = 0; k < ids.size(); ++k) zk::Store(out, static_cast<int32_t>(k), ids[k]);
        fn.ret(out);
    };
    if (tween::IsArray(selection)) {
        if (fn.call(zkc_Script_TZKQ_TargetExists, zk::At(selection, tween::kTarget)))
            ids.push_back(zk::At(selection, tween::kId));
        return done();
    }
    if (!tween::IsStruct(selection)) return done();
    // The live records of the list, in order.
    std::vector<Value> live;
    const int32_t n = fn.call(fun::ds_list_size, list).Int();
    for (int32_t i = 0; i < n; ++i) {
        Value record = fn.call(fun::ds_list_find_value, list, static_cast<double>(i));
        if (fn.call(zkc_Script_TZKQ_TargetExists, zk::At(record, tween::kTarget))) live.push_back(std::move(record));
    }
    fn.line(4);
    if (fn.call(fun::variable_struct_exists, selection, ZK_STR("target"))) {
        const Value targets = fn.call(fun::variable_struct_get, selection, ZK_STR("target"));
        auto self = [&](const Value& q) {
            return tween::IsStruct(q) && q.pObj == selection.pObj ? fn.self.AsValue() : q;
        };
        if (tween::IsArray(targets)) {
            const int32_t count = fn.call(fun::array_length, targets).Int();
            for (const Value& record : live)
                for (int32_t k = 0; k < count; ++k)
                    if (Names(fn, zk::At(record, tween::kTarget), self(zk::At(targets, k))))
                        ids.push_back(zk::At(record, tween::kId));
        } else if (KindOf(targets) == KIND_NUMBER && targets == tween::kAll) {
            for (const Value& record : live) ids.push_back(zk::At(record, tween::kId));
        } else {
            const Value q = self(targets);
            for (const Value& record : live)
                if (Names(fn, zk::At(record, tween::kTarget), q)) ids.push_back(zk::At(record, tween::kId));
        }
    }
    fn.line(5);
    const Value groups = fn.call(fun::variable_struct_get, selection, ZK_STR("group"));
    if (KindOf(groups) == KIND_NUMBER) {
        for (const Value& record : live)
            if (zk::At(record, tween::kGroup) == groups) ids.push_back(zk::At(record, tween::kId));
    } else if (tween::IsArray(groups)) {
        const int32_t count = fn.call(fun::array_length, groups).Int();
        for (const Value& record : live)
            for (int32_t k = 0; k < count; ++k)
                if (zk::At(record, tween::kGroup) == zk::At(groups, k)) ids.push_back(zk::At(record, tween::kId));
    }
    fn.line(6);
    done();
}

// function TweensIncludeDeactivated(include) — the switch of the target
// test, stored as given.
ZK_SCRIPT(TweensIncludeDeactivated) {
    fn.line(1);
    tween::unit::StartOnce(fn, zkc_Script_TweensIncludeDeactivated_code, var::_, zkc_Script_TZKQ_Begin);
    zk::On(tween::System())[var::TweensIncludeDeactivated] = fn.arg(0);
}

// The unit's global code: the four functions as global function values.
ZK_GLOBAL_SCRIPT(TZKQ_6_TweenTools) {
    fn.line(1);
    tween::unit::BindGlobals(fn, {&zkc_Script_TweenCalc_code, &zkc_Script_TweenStep_code, &zkc_Script_TweensFetch_code,
                                  &zkc_Script_TweensIncludeDeactivated_code});
}
