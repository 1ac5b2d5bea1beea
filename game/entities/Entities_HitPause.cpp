// The hit pause: while an `o_HitPause` exists the manager's Begin Step sets
// the step's game time to 0; each instance counts unscaled time and ends
// itself after its duration.
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mDuration)
ZK_FUNCTION(instance_destroy)

// mElapsed = 0; mDuration = 1;
ZK_EVENT(o_HitPause, Create) {
    fn.line(1);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mDuration] = 1.0;
}

// mElapsed += dt2;
// if (mElapsed >= mDuration) instance_destroy();
ZK_EVENT(o_HitPause, Step) {
    fn.line(1);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    fn.line(2);
    if (fn.self[var::mElapsed].Get() >= fn.self[var::mDuration].Get()) fn.call(fun::instance_destroy);
}

// function trigger_hit_pause(duration) {
//     var pause = instance_create(0, 0, o_HitPause);
//     pause.mDuration = duration;
// }
ZK_SCRIPT(trigger_hit_pause) {
    fn.line(2);
    zk::Value pause = fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_HitPause);
    fn.line(3);
    zk::On(pause)[var::mDuration] = fn.arg(0);
}
