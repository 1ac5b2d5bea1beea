// The debug console's god-mode cheat as a global flag, off unless a test
// sets `debugGodMode`.
#include "framework/Framework.h"

ZK_VARIABLE(debugGodMode)

ZK_GLOBAL_SCRIPT(Tools_GodMode) { zk::global[var::debugGodMode] = zk::Value::Bool(false); }  // stands in through this wave

// function is_god_mode_enabled() -> the cheat is on
ZK_SCRIPT(is_god_mode_enabled) {  // stands in through this wave: the console is its own subsystem
    fn.ret(zk::Value::Bool(static_cast<bool>(zk::global[var::debugGodMode].Get())));
}
