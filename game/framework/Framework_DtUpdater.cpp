// `DtUpdater`: the frame-time globals every game script uses. `dt2` is the
// real frame time in seconds, capped at 1/30; `dt` is `dt2` times
// `dtModifier`, or 0 while `pause` is set (the manager object also zeroes it
// while a hit pause runs).
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(pause)
ZK_VARIABLE(dtModifier)
ZK_VARIABLE(Update)
ZK_BUILTIN_VARIABLE(delta_time)
ZK_FUNCTION(min)

// Update = function() {
//     dt2 = delta_time / 1000000;
//     dt2 = min(1 / 30, dt2);
//     if (pause) dt = 0; else dt = dt2 * dtModifier;
// };
ZK_METHOD(DtUpdater, Update) {
    fn.line(2);
    zk::global[var::dt2] = fn.builtin(var::delta_time).Get() / 1000000.0;
    fn.line(3);
    zk::global[var::dt2] = fn.call(fun::min, 1.0 / 30.0, zk::global[var::dt2]);
    fn.line(4);
    if (zk::global[var::pause].Get()) zk::global[var::dt] = 0;
    else zk::global[var::dt] = zk::global[var::dt2].Get() * zk::global[var::dtModifier].Get();
}

// function DtUpdater() constructor {
//     dt = 0; dt2 = 0; pause = false; dtModifier = 1;
//     Update = function() { ... };
// }
ZK_CONSTRUCTOR(DtUpdater) {
    fn.constructor();
    fn.line(2);
    zk::global[var::dt] = 0;
    zk::global[var::dt2] = 0;
    zk::global[var::pause] = zk::Value::Bool(false);
    zk::global[var::dtModifier] = 1;
    fn.line(3);
    fn.self[var::Update] = fn.method(zkc_Method_DtUpdater_Update);
}

zk::Value Dt() { return zk::global[var::dt]; }
