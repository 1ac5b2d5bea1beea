// The tween blade: one saw blade whose Create fires a tween of its x from 0
// to 100 over 60 steps (counted in steps, the linear ease), through the
// tweening library of the game; every Step logs "tweenblade: <step> <x>".
// The game's content is joined with this room, first in the room order
// (`zentrik_probe_pack --tween-blade`).
#include "Code/ZK_Kit.h"

// The tween blade is a game of its own, joined with the game's content.
#undef ZK_EVENT_GROUP
#define ZK_EVENT_GROUP "tween"

ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_VARIABLE(mSteps)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_DECLARE_SCRIPT(TweenFire);
ZK_DECLARE_SCRIPT(EaseLinear);

// mSteps = 0;
// TweenFire(id, EaseLinear, 0, false, 0, 60, "x", 0, 100);
ZK_EVENT(o_TweenBlade, Create) {
    fn.line(1);
    fn.self[var::mSteps] = 0;
    fn.line(2);
    fn.call(zkc_Script_TweenFire, fn.self[var::id], zk::FunctionRef(zkc_Script_EaseLinear_code), 0.0,
            zk::Value::Bool(false), 0.0, 60.0, ZK_STR("x"), 0.0, 100.0);
}

// mSteps += 1;
// show_debug_message("tweenblade: " + string(mSteps) + " " + string(x));
ZK_EVENT(o_TweenBlade, Step) {
    fn.line(1);
    fn.self[var::mSteps] += 1;
    fn.line(2);
    fn.call(fun::show_debug_message, ZK_STR("tweenblade: ") + fn.call(fun::string, fn.self[var::mSteps]) + ZK_STR(" ") +
                                         fn.call(fun::string, fn.self[var::x]));
}
