// The debug console object, as far as start-up needs it: it makes itself
// known as `debugConsole`.
#include "framework/Framework.h"

ZK_VARIABLE(debugConsole)
ZK_BUILTIN_VARIABLE(id)

ZK_EVENT(o_DebugConsole, Create) {  // stands in through this wave: the console is its own subsystem
    zk::global[var::debugConsole] = fn.builtin(var::id);
}
