// The easy tween unit `TZKQ_1_EasyTweens`: one-call tweens of an instance's
// (or struct's) own variables, at most one per kind and caller: each kind
// destroys the tween it fired before on the same caller, kept in a variable
// of the caller named after the kind. TweenEasyUseDelta switches all easy
// tweens fired afterwards between seconds and steps.
#include "tween/Tween_Units.h"

#include <utility>
#include <vector>

ZK_VARIABLE(_)
ZK_VARIABLE(EasyUseDelta)
ZK_FUNCTION(variable_instance_exists)
ZK_FUNCTION(variable_instance_get)
ZK_FUNCTION(variable_instance_set)
ZK_FUNCTION(script_execute_ext)
ZK_FUNCTION(array_push)
ZK_FUNCTION(method)
ZK_VARIABLE(TweenEasyUseDelta)
ZK_VARIABLE(TweenEasyMove)
ZK_VARIABLE(TweenEasyScale)
ZK_VARIABLE(TweenEasyRotate)
ZK_VARIABLE(TweenEasyFade)
ZK_VARIABLE(TweenEasyBlend)
ZK_VARIABLE(TweenEasyImage)
ZK_VARIABLE(TweenEasyTurn)
ZK_VARIABLE(TweenEasySpeed)
ZK_VARIABLE(TweenEasySpeedHV)
ZK_VARIABLE(TweenEasyPath)

ZK_DECLARE_SCRIPT(TweenEasyUseDelta);
ZK_DECLARE_SCRIPT(TweenEasyMove);
ZK_DECLARE_SCRIPT(TweenEasyScale);
ZK_DECLARE_SCRIPT(TweenEasyRotate);
ZK_DECLARE_SCRIPT(TweenEasyFade);
ZK_DECLARE_SCRIPT(TweenEasyBlend);
ZK_DECLARE_SCRIPT(TweenEasyImage);
ZK_DECLARE_SCRIPT(TweenEasyTurn);
ZK_DECLARE_SCRIPT(TweenEasySpeed);
ZK_DECLARE_SCRIPT(TweenEasySpeedHV);
ZK_DECLARE_SCRIPT(TweenEasyPath);

using zk::Value;

namespace {

Value UseDelta() {
    const Value sys = tween::System();
    return zk::On(sys)[var::EasyUseDelta].Get();
}

// One easy tween call: `declared` arguments, the mode at `modeAt`; `fire`
// holds TweenFire's arguments after self, ease, mode, delta, delay and
// duration (the property groups).
void Easy(zk::Call& fn, const zk::Code& code, const char* kind, int32_t declared, int32_t easeAt, int32_t delayAt,
          const std::vector<Value>& groups) {
    const Value mode = tween::unit::IsUndefined(fn.arg(easeAt + 1)) ? Value(0.0) : fn.arg(easeAt + 1);
    tween::unit::StartOnce(fn, code, var::_, zkc_Script_SharedTweener);
    const Value self = fn.self.AsValue();
    const Value name = Value::String(kind);
    fn.line(3);
    if (fn.call(fun::variable_instance_exists, self, name)) {
        const Value earlier = fn.call(fun::variable_instance_get, self, name);
        if (fn.call(zkc_Script_TweenExists, earlier)) fn.call(zkc_Script_TweenDestroy, earlier);
    }
    fn.line(4);
    std::vector<Value> values = {self, fn.arg(easeAt), mode, UseDelta(), fn.arg(delayAt), fn.arg(delayAt + 1)};
    values.insert(values.end(), groups.begin(), groups.end());
    fn.line(5);
    Value id;
    if (fn.argCount() > declared) {
        Value list = zk::NewArray();
        for (size_t k = 0; k < values.size(); ++k) zk::Store(list, static_cast<int32_t>(k), values[k]);
        for (int32_t k = declared; k < fn.argCount(); ++k) fn.call(fun::array_push, list, fn.arg(k));
        id = fn.call(fun::script_execute_ext, zk::FunctionRef(zkc_Script_TweenFire_code), list);
    } else {
        std::vector<RValue*> pointers;
        for (Value& v : values) pointers.push_back(&v);
        id = Value::Undefined();
        zkc_Script_TweenFire(fn.self, fn.other, id, static_cast<int32_t>(pointers.size()), pointers.data());
    }
    fn.call(fun::variable_instance_set, self, name, id);
    fn.line(6);
    fn.ret(fn.call(fun::variable_instance_get, self, name));
}

// The two-property kinds: (start1, start2, dest1, dest2, delay, duration, ease, mode).
void Two(zk::Call& fn, const zk::Code& code, const char* kind, const char* first, const char* second) {
    Easy(fn, code, kind, 8, 6, 4,
         {Value::String(first), fn.arg(0), fn.arg(2), Value::String(second), fn.arg(1), fn.arg(3)});
}
// The one-property kinds: (start, dest, delay, duration, ease, mode).
void One(zk::Call& fn, const zk::Code& code, const char* kind, const char* property) {
    Easy(fn, code, kind, 6, 4, 2, {Value::String(property), fn.arg(0), fn.arg(1)});
}

}  // namespace

// function TweenEasyUseDelta([use]) — reads the switch, or sets it.
ZK_SCRIPT(TweenEasyUseDelta) {
    fn.line(1);
    tween::unit::StartOnce(fn, zkc_Script_TweenEasyUseDelta_code, var::_, zkc_Script_TZKQ_Begin);
    fn.line(2);
    if (tween::unit::IsUndefined(fn.arg(0))) return fn.ret(UseDelta());
    fn.line(3);
    const Value sys = tween::System();
    zk::On(sys)[var::EasyUseDelta] = fn.arg(0);
}

ZK_SCRIPT(TweenEasyMove) { Two(fn, zkc_Script_TweenEasyMove_code, "__TweenEasyMove", "x", "y"); }
ZK_SCRIPT(TweenEasyScale) {
    Two(fn, zkc_Script_TweenEasyScale_code, "__TweenEasyScale", "image_xscale", "image_yscale");
}
ZK_SCRIPT(TweenEasySpeedHV) { Two(fn, zkc_Script_TweenEasySpeedHV_code, "__TweenEasySpeedHV", "hspeed", "vspeed"); }
ZK_SCRIPT(TweenEasyRotate) { One(fn, zkc_Script_TweenEasyRotate_code, "__TweenEasyRotate", "image_angle"); }
ZK_SCRIPT(TweenEasyFade) { One(fn, zkc_Script_TweenEasyFade_code, "__TweenEasyFade", "image_alpha"); }
ZK_SCRIPT(TweenEasyBlend) { One(fn, zkc_Script_TweenEasyBlend_code, "__TweenEasyBlend", "image_blend"); }
ZK_SCRIPT(TweenEasyImage) { One(fn, zkc_Script_TweenEasyImage_code, "__TweenEasyImage", "image_index"); }
ZK_SCRIPT(TweenEasyTurn) { One(fn, zkc_Script_TweenEasyTurn_code, "__TweenEasyTurn", "direction"); }
ZK_SCRIPT(TweenEasySpeed) { One(fn, zkc_Script_TweenEasySpeed_code, "__TweenEasySpeed", "speed"); }

// function TweenEasyPath(path, absolute, delay, duration, ease, mode) — the
// path from position 0 to 1; a relative path is placed at x and y as they
// are at the call.
ZK_SCRIPT(TweenEasyPath) {
    Value property = zk::NewArray();
    zk::Store(property, 0, zk::FunctionRef(zkc_Script_TPPath_code));
    zk::Store(property, 1, fn.arg(0));
    if (!static_cast<bool>(fn.arg(1))) {
        zk::Store(property, 2, fn.call(fun::variable_instance_get, fn.self.AsValue(), ZK_STR("x")));
        zk::Store(property, 3, fn.call(fun::variable_instance_get, fn.self.AsValue(), ZK_STR("y")));
    }
    Easy(fn, zkc_Script_TweenEasyPath_code, "__TweenEasyPath", 6, 4, 2, {property, Value(0.0), Value(1.0)});
}

// The unit's global code: the eleven functions as global function values.
ZK_GLOBAL_SCRIPT(TZKQ_1_EasyTweens) {
    fn.line(1);
    const std::pair<const zk::VariableName*, const zk::Code*> bound[] = {
        {&var::TweenEasyUseDelta, &zkc_Script_TweenEasyUseDelta_code},
        {&var::TweenEasyMove, &zkc_Script_TweenEasyMove_code},
        {&var::TweenEasyScale, &zkc_Script_TweenEasyScale_code},
        {&var::TweenEasyRotate, &zkc_Script_TweenEasyRotate_code},
        {&var::TweenEasyFade, &zkc_Script_TweenEasyFade_code},
        {&var::TweenEasyBlend, &zkc_Script_TweenEasyBlend_code},
        {&var::TweenEasyImage, &zkc_Script_TweenEasyImage_code},
        {&var::TweenEasyTurn, &zkc_Script_TweenEasyTurn_code},
        {&var::TweenEasySpeed, &zkc_Script_TweenEasySpeed_code},
        {&var::TweenEasySpeedHV, &zkc_Script_TweenEasySpeedHV_code},
        {&var::TweenEasyPath, &zkc_Script_TweenEasyPath_code}};
    for (const auto& [name, code] : bound)
        zk::global[*name] = fn.call(fun::method, Value::Undefined(), zk::FunctionRef(*code));
}
