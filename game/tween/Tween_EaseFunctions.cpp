// The easing unit `TZKQ_2_EaseFunctions`: the 31 easing functions, each
// (time, start, change, duration) → the eased value, and around them the
// evaluation of any ease by value, name or curve, the sampling of an easing
// function into a curve channel and the ease-name table.
//   ---- Easing functions
//   ---- Ease look-up and conversion
// Every formula is evaluated in the order it is written, with the script
// language's arithmetic and comparisons (the epsilon included); powers go
// through `power`, squares are multiplied out, and nothing is checked.
#include "tween/Tween_Units.h"

#include <cmath>
#include <string>

ZK_VARIABLE(ShortCodesEase)
ZK_VARIABLE(Cache)
ZK_VARIABLE(_)
ZK_VARIABLE(__initialized)
ZK_VARIABLE(posx)
ZK_VARIABLE(value)
ZK_VARIABLE(type)
ZK_VARIABLE(iterations)
ZK_VARIABLE(points)
ZK_FUNCTION(power)
ZK_FUNCTION(sqrt)
ZK_FUNCTION(sin)
ZK_FUNCTION(arcsin)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(script_execute)
ZK_FUNCTION(method)
ZK_FUNCTION(array_create)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(animcurve_get)
ZK_FUNCTION(animcurve_get_channel)
ZK_FUNCTION(animcurve_channel_evaluate)
ZK_FUNCTION(animcurve_channel_new)
ZK_FUNCTION(animcurve_point_new)

using zk::Value;

// ---- Easing functions

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kBack = 1.70158;
constexpr double kBackInOut = 1.525;
constexpr double kElasticPeriod = 0.3;
constexpr double kElasticPeriodInOut = 0.44999999999999996;  // the double product 0.3 × 1.5

// The four arguments as the formulas name them.
#define EASE_ARGUMENTS                 \
    fn.line(1);                        \
    const Value& time = fn.arg(0);     \
    const Value& start = fn.arg(1);    \
    const Value& change = fn.arg(2);   \
    const Value& duration = fn.arg(3)

Value N(double number) { return Value(number); }
Value Power(const zk::Call& fn, const Value& base, double exponent) { return fn.call(fun::power, base, exponent); }
Value Sqrt(const zk::Call& fn, const Value& x) { return fn.call(fun::sqrt, x); }
Value Sin(const zk::Call& fn, const Value& x) { return fn.call(fun::sin, x); }
// cos and abs are the runtime's own, on the argument's real value.
Value Cos(const Value& x) { return Value(std::cos(x.Real())); }
Value Abs(const Value& x) { return Value(std::fabs(x.Real())); }

}  // namespace

// return change * time / duration + start;
ZK_SCRIPT(EaseLinear) {
    EASE_ARGUMENTS;
    fn.ret(change * time / duration + start);
}

// return change * time / duration * time / duration + start;
ZK_SCRIPT(EaseInQuad) {
    EASE_ARGUMENTS;
    fn.ret(change * time / duration * time / duration + start);
}

// return -change * time / duration * (time / duration - 2) + start;
ZK_SCRIPT(EaseOutQuad) {
    EASE_ARGUMENTS;
    fn.ret(-change * time / duration * (time / duration - 2.0) + start);
}

// var T = 2 * time / duration;
// if (T < 1) return change * 0.5 * T * T + start;
// return change * -0.5 * ((T - 1) * (T - 3) - 1) + start;
ZK_SCRIPT(EaseInOutQuad) {
    EASE_ARGUMENTS;
    const Value T = N(2) * time / duration;
    if (T < 1.0) return fn.ret(change * 0.5 * T * T + start);
    fn.ret(change * -0.5 * ((T - 1.0) * (T - 3.0) - 1.0) + start);
}

// return change * power(time / duration, 3) + start;
ZK_SCRIPT(EaseInCubic) {
    EASE_ARGUMENTS;
    fn.ret(change * Power(fn, time / duration, 3) + start);
}

// return change * (power(time / duration - 1, 3) + 1) + start;
ZK_SCRIPT(EaseOutCubic) {
    EASE_ARGUMENTS;
    fn.ret(change * (Power(fn, time / duration - 1.0, 3) + 1.0) + start);
}

// var T = 2 * time / duration;
// if (T < 1) return change * 0.5 * power(T, 3) + start;
// return change * 0.5 * (power(T - 2, 3) + 2) + start;
ZK_SCRIPT(EaseInOutCubic) {
    EASE_ARGUMENTS;
    const Value T = N(2) * time / duration;
    if (T < 1.0) return fn.ret(change * 0.5 * Power(fn, T, 3) + start);
    fn.ret(change * 0.5 * (Power(fn, T - 2.0, 3) + 2.0) + start);
}

// return change * power(time / duration, 4) + start;
ZK_SCRIPT(EaseInQuart) {
    EASE_ARGUMENTS;
    fn.ret(change * Power(fn, time / duration, 4) + start);
}

// return change * -(power(time / duration - 1, 4) - 1) + start;
ZK_SCRIPT(EaseOutQuart) {
    EASE_ARGUMENTS;
    fn.ret(change * -(Power(fn, time / duration - 1.0, 4) - 1.0) + start);
}

// var T = 2 * time / duration;
// if (T < 1) return change * 0.5 * power(T, 4) + start;
// return change * -0.5 * (power(T - 2, 4) - 2) + start;
ZK_SCRIPT(EaseInOutQuart) {
    EASE_ARGUMENTS;
    const Value T = N(2) * time / duration;
    if (T < 1.0) return fn.ret(change * 0.5 * Power(fn, T, 4) + start);
    fn.ret(change * -0.5 * (Power(fn, T - 2.0, 4) - 2.0) + start);
}

// return change * power(time / duration, 5) + start;
ZK_SCRIPT(EaseInQuint) {
    EASE_ARGUMENTS;
    fn.ret(change * Power(fn, time / duration, 5) + start);
}

// return change * (power(time / duration - 1, 5) + 1) + start;
ZK_SCRIPT(EaseOutQuint) {
    EASE_ARGUMENTS;
    fn.ret(change * (Power(fn, time / duration - 1.0, 5) + 1.0) + start);
}

// var T = 2 * time / duration;
// if (T < 1) return change * 0.5 * power(T, 5) + start;
// return change * 0.5 * (power(T - 2, 5) + 2) + start;
ZK_SCRIPT(EaseInOutQuint) {
    EASE_ARGUMENTS;
    const Value T = N(2) * time / duration;
    if (T < 1.0) return fn.ret(change * 0.5 * Power(fn, T, 5) + start);
    fn.ret(change * 0.5 * (Power(fn, T - 2.0, 5) + 2.0) + start);
}

// return change * (1 - cos(time / duration * (pi / 2))) + start;
ZK_SCRIPT(EaseInSine) {
    EASE_ARGUMENTS;
    fn.ret(change * (N(1) - Cos(time / duration * kHalfPi)) + start);
}

// return change * sin(time / duration * (pi / 2)) + start;
ZK_SCRIPT(EaseOutSine) {
    EASE_ARGUMENTS;
    fn.ret(change * Sin(fn, time / duration * kHalfPi) + start);
}

// return change * 0.5 * (1 - cos(pi * time / duration)) + start;
ZK_SCRIPT(EaseInOutSine) {
    EASE_ARGUMENTS;
    fn.ret(change * 0.5 * (N(1) - Cos(N(kPi) * time / duration)) + start);
}

// return change * (1 - sqrt(1 - time / duration * time / duration)) + start;
ZK_SCRIPT(EaseInCirc) {
    EASE_ARGUMENTS;
    fn.ret(change * (N(1) - Sqrt(fn, N(1) - time / duration * time / duration)) + start);
}

// var T = time / duration - 1;
// return change * sqrt(abs(1 - T * T)) + start;
ZK_SCRIPT(EaseOutCirc) {
    EASE_ARGUMENTS;
    const Value T = time / duration - 1.0;
    fn.ret(change * Sqrt(fn, Abs(N(1) - T * T)) + start);
}

// var T = 2 * time / duration;
// if (T < 1) return change * 0.5 * (1 - sqrt(abs(1 - T * T))) + start;
// return change * 0.5 * (sqrt(abs(1 - (T - 2) * (T - 2))) + 1) + start;
ZK_SCRIPT(EaseInOutCirc) {
    EASE_ARGUMENTS;
    const Value T = N(2) * time / duration;
    if (T < 1.0) return fn.ret(change * 0.5 * (N(1) - Sqrt(fn, Abs(N(1) - T * T))) + start);
    fn.ret(change * 0.5 * (Sqrt(fn, Abs(N(1) - (T - 2.0) * (T - 2.0))) + 1.0) + start);
}

// if (time == 0) return start;
// return change * power(2, 10 * (time / duration - 1)) + start;
ZK_SCRIPT(EaseInExpo) {
    EASE_ARGUMENTS;
    if (time == 0.0) return fn.ret(start);
    fn.ret(change * fn.call(fun::power, 2.0, N(10) * (time / duration - 1.0)) + start);
}

// if (time == duration) return start + change;
// return change * (-power(2, -10 * time / duration) + 1) + start;
ZK_SCRIPT(EaseOutExpo) {
    EASE_ARGUMENTS;
    if (time == duration) return fn.ret(start + change);
    fn.ret(change * (-fn.call(fun::power, 2.0, N(-10) * time / duration) + 1.0) + start);
}

// if (time == 0) return start;
// if (time == duration) return start + change;
// var T = 2 * time / duration;
// if (T < 1) return change * 0.5 * power(2, 10 * (T - 1)) + start;
// return change * 0.5 * (-power(2, -10 * (T - 1)) + 2) + start;
ZK_SCRIPT(EaseInOutExpo) {
    EASE_ARGUMENTS;
    if (time == 0.0) return fn.ret(start);
    if (time == duration) return fn.ret(start + change);
    const Value T = N(2) * time / duration;
    if (T < 1.0) return fn.ret(change * 0.5 * fn.call(fun::power, 2.0, N(10) * (T - 1.0)) + start);
    fn.ret(change * 0.5 * (-fn.call(fun::power, 2.0, N(-10) * (T - 1.0)) + 2.0) + start);
}

// var s = 1.70158; var T = time / duration;
// return change * T * T * ((s + 1) * T - s) + start;
ZK_SCRIPT(EaseInBack) {
    EASE_ARGUMENTS;
    const Value s(kBack);
    const Value T = time / duration;
    fn.ret(change * T * T * ((s + 1.0) * T - s) + start);
}

// var s = 1.70158; var T = time / duration - 1;
// return change * (T * T * ((s + 1) * T + s) + 1) + start;
ZK_SCRIPT(EaseOutBack) {
    EASE_ARGUMENTS;
    const Value s(kBack);
    const Value T = time / duration - 1.0;
    fn.ret(change * (T * T * ((s + 1.0) * T + s) + 1.0) + start);
}

// var T = time / duration * 2; var s = 1.70158 * 1.525;
// if (T < 1) return change * 0.5 * (((s + 1) * T - s) * T * T) + start;
// var U = T - 2;
// return change * 0.5 * (((s + 1) * U + s) * U * U + 2) + start;
ZK_SCRIPT(EaseInOutBack) {
    EASE_ARGUMENTS;
    const Value T = time / duration * 2.0;
    const Value s = N(kBack) * kBackInOut;
    if (T < 1.0) return fn.ret(change * 0.5 * (((s + 1.0) * T - s) * T * T) + start);
    const Value U = T - 2.0;
    fn.ret(change * 0.5 * (((s + 1.0) * U + s) * U * U + 2.0) + start);
}

// var T = time / duration;
// if (T < 1 / 2.75) return change * 7.5625 * T * T + start;
// if (T < 2 / 2.75) { var U = T - 1.5 / 2.75; return change * (7.5625 * U * U + 0.75) + start; }
// if (T < 2.5 / 2.75) { var U = T - 2.25 / 2.75; return change * (7.5625 * U * U + 0.9375) + start; }
// var U = T - 2.625 / 2.75; return change * (7.5625 * U * U + 0.984375) + start;
ZK_SCRIPT(EaseOutBounce) {
    EASE_ARGUMENTS;
    const Value T = time / duration;
    if (T < 0.36363636363636365) return fn.ret(change * 7.5625 * T * T + start);
    struct Arc {
        double below, offset, lift;
    };
    static constexpr Arc kArcs[] = {{0.7272727272727273, 0.5454545454545454, 0.75},
                                    {0.9090909090909091, 0.8181818181818182, 0.9375}};
    for (const Arc& arc : kArcs) {
        if (T < arc.below) {
            const Value U = T - arc.offset;
            return fn.ret(change * (N(7.5625) * U * U + arc.lift) + start);
        }
    }
    const Value U = T - 0.9545454545454546;
    fn.ret(change * (N(7.5625) * U * U + 0.984375) + start);
}

// return change - EaseOutBounce(duration - time, 0, change, duration) + start;
ZK_SCRIPT(EaseInBounce) {
    EASE_ARGUMENTS;
    fn.ret(change - fn.call(zkc_Script_EaseOutBounce, duration - time, 0.0, change, duration) + start);
}

// if (time < duration * 0.5) return EaseInBounce(time * 2, 0, change, duration) * 0.5 + start;
// return EaseOutBounce(time * 2 - duration, 0, change, duration) * 0.5 + change * 0.5 + start;
ZK_SCRIPT(EaseInOutBounce) {
    EASE_ARGUMENTS;
    if (time < duration * 0.5)
        return fn.ret(fn.call(zkc_Script_EaseInBounce, time * 2.0, 0.0, change, duration) * 0.5 + start);
    fn.ret(fn.call(zkc_Script_EaseOutBounce, time * 2.0 - duration, 0.0, change, duration) * 0.5 + change * 0.5 +
           start);
}

namespace {

enum class Elastic { In, Out, InOut };

// var p = duration * 0.3 (InOut: 0.44999999999999996); var a = change; var q;
// if (time == 0 || a == 0) return start;
// var T = time / duration (InOut: time / (duration * 0.5));
// if (T == 1 (InOut: 2)) return start + change;
// if (a < abs(change)) { a = change; q = p * 0.25; } else q = p / (2 * pi) * arcsin(change / a);
// then the form's own result.
void EaseElastic(zk::Call& fn, Elastic form) {
    EASE_ARGUMENTS;
    const Value p = duration * (form == Elastic::InOut ? kElasticPeriodInOut : kElasticPeriod);
    Value a = change;
    if (time == 0.0 || a == 0.0) return fn.ret(start);
    const Value T = form == Elastic::InOut ? time / (duration * 0.5) : time / duration;
    if (T == (form == Elastic::InOut ? 2.0 : 1.0)) return fn.ret(start + change);
    Value q;
    if (a < Abs(change)) {
        a = change;
        q = p * 0.25;
    } else {
        q = p / kTwoPi * fn.call(fun::arcsin, change / a);
    }
    switch (form) {
        case Elastic::In:
            return fn.ret(-(a * fn.call(fun::power, 2.0, N(10) * (T - 1.0)) *
                            Sin(fn, ((T - 1.0) * duration - q) * kTwoPi / p)) +
                          start);
        case Elastic::Out:
            return fn.ret(a * fn.call(fun::power, 2.0, N(-10) * T) * Sin(fn, (T * duration - q) * kTwoPi / p) + change +
                          start);
        case Elastic::InOut:
            if (T < 1.0)
                return fn.ret(N(-0.5) * (a * fn.call(fun::power, 2.0, N(10) * (T - 1.0)) *
                                         Sin(fn, ((T - 1.0) * duration - q) * kTwoPi / p)) +
                              start);
            return fn.ret(a * fn.call(fun::power, 2.0, N(-10) * (T - 1.0)) *
                              Sin(fn, ((T - 1.0) * duration - q) * kTwoPi / p) * 0.5 +
                          change + start);
    }
}

}  // namespace

ZK_SCRIPT(EaseInElastic) { EaseElastic(fn, Elastic::In); }
ZK_SCRIPT(EaseOutElastic) { EaseElastic(fn, Elastic::Out); }
ZK_SCRIPT(EaseInOutElastic) { EaseElastic(fn, Elastic::InOut); }

#undef EASE_ARGUMENTS

// ---- Ease look-up and conversion

namespace {

// The ease table in `TZKQ`.
Value EaseTable() { return zk::On(tween::System())[var::ShortCodesEase]; }

bool IsMethod(const RValue& value) {
    return KindOf(value) == KIND_OBJECT && value.pObj && ObjectBase_GetObjectKind(value.pObj) == OBJECT_KIND_METHOD;
}

// The cases of `Ease`, by the kind `typeof` names: "number", "string",
// "method", and every other kind.
enum class EaseCase { Number, String, Method, Other };
EaseCase CaseOf(const Value& ease) {
    if (KindOf(ease) == KIND_NUMBER) return EaseCase::Number;
    if (KindOf(ease) == KIND_STRING) return EaseCase::String;
    if (IsMethod(ease)) return EaseCase::Method;
    return EaseCase::Other;
}

// The ease evaluated between v1 and v2 at amount, by its kind (a name
// already looked up).
Value EaseBetween(const zk::Call& fn, const Value& v1, const Value& v2, const Value& amount, const Value& ease) {
    switch (CaseOf(ease)) {
        case EaseCase::Number:
            if (ease >= tween::kScriptIndexBase) return fn.call(fun::script_execute, ease, amount, v1, v2 - v1, 1.0);
            return v1 + (v2 - v1) * fn.call(fun::animcurve_channel_evaluate,
                                            fn.call(fun::animcurve_get_channel, ease, 0.0), amount);
        case EaseCase::Method: return fn.callValue(ease, amount, v1, v2 - v1, 1.0);
        default: return v1 + (v2 - v1) * fn.call(fun::animcurve_channel_evaluate, ease, amount);
    }
}

// The name's entry: the stripped form from the cache when it is there.
Value Lookup(const zk::Call& fn, const Value& name) {
    const Value cache = zk::On(tween::System())[var::Cache];
    const Value key = fn.call(fun::ds_map_exists, cache, name) ? fn.call(fun::ds_map_find_value, cache, name)
                                                                : fn.call(zkc_Script_TZKQ_StringStrip, name);
    return fn.call(fun::ds_map_find_value, EaseTable(), key);
}

}  // namespace

// function Ease(value1, value2, amount, ease) — the ease between the two
// values at amount. A name resolves through the ease table; a name
// registered to another name is followed once, and a name found again
// takes the curve case, which reports it.
ZK_SCRIPT(Ease) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_Ease_code);
    if (Value(statics[var::_]).Kind() == KIND_UNSET) statics[var::_] = fn.call(zkc_Script_SharedTweener);
    const Value& v1 = fn.arg(0);
    const Value& v2 = fn.arg(1);
    const Value& amount = fn.arg(2);
    fn.line(2);
    Value ease = fn.arg(3);
    if (CaseOf(ease) == EaseCase::String) {
        ease = Lookup(fn, ease);
        if (CaseOf(ease) == EaseCase::String) ease = Lookup(fn, ease);
        if (CaseOf(ease) == EaseCase::String) return fn.ret(v1 + (v2 - v1) * fn.call(fun::animcurve_channel_evaluate, ease, amount));
    }
    fn.ret(EaseBetween(fn, v1, v2, amount, ease));
}

// function EaseToCurve(ease, steps = 120, flag = false) — a linear channel of
// steps + 1 points sampling ease(x, 0, 1, 1) at x = k / steps.
ZK_SCRIPT(EaseToCurve) {
    fn.line(1);
    const Value& ease = fn.arg(0);
    const Value steps = fn.arg(1).Kind() == KIND_UNDEFINED ? Value(120.0) : fn.arg(1);
    fn.line(2);
    Value points = fn.call(fun::array_create, steps + 1.0);
    fn.line(3);
    const int32_t count = (steps + 1.0).Int();
    for (int32_t i = 0; i < count; ++i) {
        const Value x = Value(static_cast<double>(i)) / steps;
        const Value point = fn.call(fun::animcurve_point_new);
        zk::On(point)[var::posx] = x;
        zk::On(point)[var::value] = fn.callValue(ease, x, 0.0, 1.0, 1.0);
        zk::Store(points, i, point);
    }
    fn.line(4);
    const Value channel = fn.call(fun::animcurve_channel_new);
    zk::On(channel)[var::type] = 0;
    zk::On(channel)[var::iterations] = 1;
    zk::On(channel)[var::points] = points;
    fn.ret(channel);
}

// function EaseToString(name, ease, channel = 0) — registers the ease under
// the stripped name, plain and with "~"; a script id becomes its method, a
// curve id or struct (an instance included, which is no curve and reports)
// its channel.
ZK_SCRIPT(EaseToString) {
    fn.line(1);
    const Value channel = fn.arg(2).Kind() == KIND_UNDEFINED ? Value(0.0) : fn.arg(2);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_EaseToString_code);
    if (Value(statics[var::_]).Kind() == KIND_UNSET) statics[var::_] = fn.call(zkc_Script_TZKQ_Begin);
    fn.line(2);
    Value ease = fn.arg(1);
    if (KindOf(ease) == KIND_NUMBER) {
        ease = ease >= tween::kScriptIndexBase
                   ? fn.call(fun::method, Value::Undefined(), ease)
                   : fn.call(fun::animcurve_get_channel, fn.call(fun::animcurve_get, ease), channel);
    } else if (KindOf(ease) == KIND_OBJECT && !IsMethod(ease)) {
        ease = fn.call(fun::animcurve_get_channel, fn.call(fun::animcurve_get, ease), channel);
    }
    fn.line(3);
    const Value name = fn.call(zkc_Script_TZKQ_StringStrip, fn.arg(0));
    fn.line(4);
    const Value table = EaseTable();
    fn.call(fun::ds_map_set, table, name, ease);
    fn.call(fun::ds_map_set, table, ZK_STR("~") + name, ease);
}

namespace {

// The name table's rows: each easing function sampled into a curve (the
// linear one with one step), under its names.
struct EaseRow {
    const zk::Code& ease;
    const char* names[4];
};
const EaseRow kEaseRows[] = {
    {zkc_Script_EaseInSine_code, {"i", "in", "isine", "insine"}},
    {zkc_Script_EaseOutSine_code, {"o", "out", "osine", "outsine"}},
    {zkc_Script_EaseInOutSine_code, {"io", "inout", "iosine", "inoutsine"}},
    {zkc_Script_EaseInQuad_code, {"iquad", "inquad"}},
    {zkc_Script_EaseOutQuad_code, {"oquad", "outquad"}},
    {zkc_Script_EaseInOutQuad_code, {"ioquad", "inoutquad"}},
    {zkc_Script_EaseInCubic_code, {"icubic", "incubic"}},
    {zkc_Script_EaseOutCubic_code, {"ocubic", "outcubic"}},
    {zkc_Script_EaseInOutCubic_code, {"iocubic", "inoutcubic"}},
    {zkc_Script_EaseInQuart_code, {"iquart", "inquart"}},
    {zkc_Script_EaseOutQuart_code, {"oquart", "outquart"}},
    {zkc_Script_EaseInOutQuart_code, {"ioquart", "inoutquart"}},
    {zkc_Script_EaseInQuint_code, {"iquint", "inquint"}},
    {zkc_Script_EaseOutQuint_code, {"oquint", "outquint"}},
    {zkc_Script_EaseInOutQuint_code, {"ioquint", "inoutquint"}},
    {zkc_Script_EaseInCirc_code, {"icirc", "incirc"}},
    {zkc_Script_EaseOutCirc_code, {"ocirc", "outcirc"}},
    {zkc_Script_EaseInOutCirc_code, {"iocirc", "inoutcirc"}},
    {zkc_Script_EaseInExpo_code, {"iexpo", "inexpo"}},
    {zkc_Script_EaseOutExpo_code, {"oexpo", "outexpo"}},
    {zkc_Script_EaseInOutExpo_code, {"ioexpo", "inoutexpo"}},
    {zkc_Script_EaseInBack_code, {"iback", "inback"}},
    {zkc_Script_EaseOutBack_code, {"oback", "outback"}},
    {zkc_Script_EaseInOutBack_code, {"ioback", "inoutback"}},
    {zkc_Script_EaseInBounce_code, {"ibounce", "inbounce"}},
    {zkc_Script_EaseOutBounce_code, {"obounce", "outbounce"}},
    {zkc_Script_EaseInOutBounce_code, {"iobounce", "inoutbounce"}},
    {zkc_Script_EaseInElastic_code, {"ielastic", "inelastic"}},
    {zkc_Script_EaseOutElastic_code, {"oelastic", "outelastic"}},
    {zkc_Script_EaseInOutElastic_code, {"ioelastic", "inoutelastic"}},
};
// The game's curves, registered as the assets themselves when the game has them.
struct CurveRow {
    const char* asset;
    const char* names[2];
};
constexpr CurveRow kCurveRows[] = {
    {"EaseFastToSlow", {"fasttoslow", "fastslow"}},
    {"EaseMidSlow", {"midslow"}},
    {"EaseHeartbeat", {"heartbeat", "heart"}},
};

// The adder: a value that is no struct becomes an unbound method; each
// name is stored as given, plain and with "~".
void Add(const zk::Call& fn, const Value& table, Value ease, const char* const* names, int32_t count) {
    if (!tween::IsStruct(ease)) ease = fn.call(fun::method, Value::Undefined(), ease);
    for (int32_t k = 0; k < count && names[k]; ++k) {
        fn.call(fun::ds_map_set, table, Value::String(names[k]), ease);
        fn.call(fun::ds_map_set, table, Value::String((std::string("~") + names[k]).c_str()), ease);
    }
}

}  // namespace

// function TZKQ_2_EaseFunctions() — builds the ease-name table once: 0 on
// every later call.
ZK_SCRIPT(TZKQ_2_EaseFunctions) {
    fn.line(1);
    const zk::Statics statics = zk::StaticsOf(zkc_Script_TZKQ_2_EaseFunctions_code);
    if (Value(statics[var::_]).Kind() == KIND_UNSET) {
        statics[var::_] = fn.call(zkc_Script_TZKQ_Begin);
        statics[var::__initialized] = Value::Bool(false);
    }
    fn.line(2);
    if (Value(statics[var::__initialized])) return fn.ret(0);
    statics[var::__initialized] = Value::Bool(true);
    fn.line(3);
    const Value table = fn.call(fun::ds_map_create);
    zk::On(tween::System())[var::ShortCodesEase] = table;
    fn.line(5);
    const Value linear = fn.call(zkc_Script_EaseToCurve, zk::FunctionRef(zkc_Script_EaseLinear_code), 1.0);
    fn.call(fun::ds_map_set, table, ZK_STR(""), linear);
    static const char* const kLinear[] = {"linear"};
    Add(fn, table, linear, kLinear, 1);
    fn.line(6);
    for (const EaseRow& row : kEaseRows) {
        const bool elastic = &row.ease == &zkc_Script_EaseInElastic_code || &row.ease == &zkc_Script_EaseOutElastic_code ||
                             &row.ease == &zkc_Script_EaseInOutElastic_code;
        const Value ease = zk::FunctionRef(row.ease);
        const Value curve = elastic ? fn.call(zkc_Script_EaseToCurve, ease, Value::Undefined(), Value::Bool(true))
                                    : fn.call(zkc_Script_EaseToCurve, ease);
        Add(fn, table, curve, row.names, 4);
    }
    fn.line(7);
    for (const CurveRow& row : kCurveRows) {
        const Value asset = fn.call(fun::asset_get_index, Value::String(row.asset));
        if (!(asset > -1.0)) continue;
        for (const char* name : row.names)
            if (name) fn.call(zkc_Script_EaseToString, Value::String(name), asset);
    }
}

// The unit's global code: the easing functions, Ease, EaseToCurve,
// EaseToString and the initialiser as global function values.
ZK_GLOBAL_SCRIPT(TZKQ_2_EaseFunctions) {
    fn.line(1);
    tween::unit::BindGlobals(
        fn, {
             &zkc_Script_EaseLinear_code,
             &zkc_Script_EaseInQuad_code,
             &zkc_Script_EaseOutQuad_code,
             &zkc_Script_EaseInOutQuad_code,
             &zkc_Script_EaseInCubic_code,
             &zkc_Script_EaseOutCubic_code,
             &zkc_Script_EaseInOutCubic_code,
             &zkc_Script_EaseInQuart_code,
             &zkc_Script_EaseOutQuart_code,
             &zkc_Script_EaseInOutQuart_code,
             &zkc_Script_EaseInQuint_code,
             &zkc_Script_EaseOutQuint_code,
             &zkc_Script_EaseInOutQuint_code,
             &zkc_Script_EaseInSine_code,
             &zkc_Script_EaseOutSine_code,
             &zkc_Script_EaseInOutSine_code,
             &zkc_Script_EaseInCirc_code,
             &zkc_Script_EaseOutCirc_code,
             &zkc_Script_EaseInOutCirc_code,
             &zkc_Script_EaseInExpo_code,
             &zkc_Script_EaseOutExpo_code,
             &zkc_Script_EaseInOutExpo_code,
             &zkc_Script_EaseInBack_code,
             &zkc_Script_EaseOutBack_code,
             &zkc_Script_EaseInOutBack_code,
             &zkc_Script_EaseInBounce_code,
             &zkc_Script_EaseOutBounce_code,
             &zkc_Script_EaseInOutBounce_code,
             &zkc_Script_EaseInElastic_code,
             &zkc_Script_EaseOutElastic_code,
             &zkc_Script_EaseInOutElastic_code,
             &zkc_Script_Ease_code,
             &zkc_Script_EaseToCurve_code,
             &zkc_Script_EaseToString_code,
             &zkc_Script_TZKQ_2_EaseFunctions_code});
}
