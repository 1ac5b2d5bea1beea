// The easing unit `TZKQ_2_EaseFunctions`: its set-up and the linear ease.
// Both stand in until the easing unit is built: the ease table stays empty.
#include "tween/Tween.h"

ZK_VARIABLE(ShortCodesEase)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(variable_struct_exists)

using zk::Value;

// function TZKQ_2_EaseFunctions() { TZKQ_Begin(); TZKQ.ShortCodesEase = ds_map_create(); }
// (made once: every new shared tweener calls it)
ZK_SCRIPT(TZKQ_2_EaseFunctions) {
    fn.line(1);
    fn.call(zkc_Script_TZKQ_Begin);
    fn.line(2);
    const Value sys = tween::System();
    if (!fn.call(fun::variable_struct_exists, sys, ZK_STR("ShortCodesEase")))
        zk::On(sys)[var::ShortCodesEase] = fn.call(fun::ds_map_create);
}

// function EaseLinear(time, start, change, duration) { return change * time / duration + start; }
ZK_SCRIPT(EaseLinear) {
    fn.line(1);
    fn.ret(fn.arg(2) * fn.arg(0) / fn.arg(3) + fn.arg(1));
}
