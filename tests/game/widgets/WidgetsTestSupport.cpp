// The widget tests' constructor call (see WidgetsTestSupport.h).
#include "game/widgets/WidgetsTestSupport.h"

// Calls NewZKCObject with the constructor from argument 0, using one case per count so that it is
// passed just the values given.
ZK_SCRIPT(widgets_test_new) {
    const zk::Value& c = fn.arg(0);
    switch (fn.argCount()) {
    case 1: return fn.ret(fn.call(fun::NewZKCObject, c));
    case 2: return fn.ret(fn.call(fun::NewZKCObject, c, fn.arg(1)));
    case 3: return fn.ret(fn.call(fun::NewZKCObject, c, fn.arg(1), fn.arg(2)));
    case 4: return fn.ret(fn.call(fun::NewZKCObject, c, fn.arg(1), fn.arg(2), fn.arg(3)));
    // Five values, the constructor and four arguments, are the most passed on; a sixth would be
    // dropped.
    default: return fn.ret(fn.call(fun::NewZKCObject, c, fn.arg(1), fn.arg(2), fn.arg(3), fn.arg(4)));
    }
}
