// The debug console object, as far as start-up and the camera object need
// it: it makes itself known as `debugConsole` and keeps its debug-draw
// targets (it draws no overlay yet).
#include "framework/Framework.h"

ZK_VARIABLE(debugConsole)
ZK_VARIABLE(mDebugDrawTargets)
ZK_VARIABLE(AddDebugDrawTarget)
ZK_BUILTIN_VARIABLE(id)
ZK_FUNCTION(array_push)

// AddDebugDrawTarget = function(target) { array_push(mDebugDrawTargets, target); };
ZK_METHOD(o_DebugConsole, AddDebugDrawTarget) {  // stands in through this wave
    fn.call(fun::array_push, fn.self[var::mDebugDrawTargets].Get(), fn.arg(0));
}

ZK_EVENT(o_DebugConsole, Create) {  // stands in through this wave: the console is its own subsystem
    zk::global[var::debugConsole] = fn.builtin(var::id);
    fn.self[var::mDebugDrawTargets] = zk::NewArray();
    fn.self[var::AddDebugDrawTarget] = fn.method(zkc_Method_o_DebugConsole_AddDebugDrawTarget);
}
