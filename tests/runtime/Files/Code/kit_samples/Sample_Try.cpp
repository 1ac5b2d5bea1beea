// Sample try blocks: a script exception raised at several depths (in a
// built-in, inside with blocks, under a nested store, in a constructor run by
// `new`) and caught by a compiled catch block, and values thrown by scripts.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

#include "Code/Code_Function.h"

ZK_VARIABLE(mName)
ZK_VARIABLE(mProbe)
ZK_VARIABLE(mResult)
ZK_FUNCTION(abs)

namespace kit {

std::vector<std::pair<RuntimeState, RuntimeState>> g_TryStates;

RuntimeState CurrentState(const zk::Call& fn) {
    return {GCContext_GetDepth(), GCContext_Top(), g_pCurrentBuiltin, zk::g_pCallFrames,
            zk::g_pCallFrames ? zk::g_pCallFrames->m_pName : nullptr, fn.self, fn.other};
}

}  // namespace kit

// function Failing() constructor { mProbe = abs("x"); }
ZK_CONSTRUCTOR(Failing) {
    fn.constructor();
    fn.line(1);
    fn.self[var::mProbe] = fn.call(fun::abs, ZK_STR("x"));
}

// function fail_at(depth, target) {
//     if (depth == 0) return abs("x");
//     if (depth == 1) { with (target) if (mName == "k1") abs("x"); return; }
//     if (depth == 2) { with (target) { var s = {}; s.mProbe = fail_at(0); } return; }
//     return new Failing();
// }
ZK_SCRIPT(fail_at) {
    const zk::Value& depth = fn.arg(0);
    fn.line(2);
    if (depth == 0) return fn.ret(fn.call(fun::abs, ZK_STR("x")));
    fn.line(3);
    if (depth == 1) {
        for (zk::Self self : zk::With(fn, fn.arg(1))) {
            fn.line(3);
            if (self[var::mName] == ZK_STR("k1")) fn.call(fun::abs, ZK_STR("x"));
        }
        return;
    }
    fn.line(4);
    if (depth == 2) {
        ZK_WITH(fn.arg(1)) {
            fn.line(4);
            zk::Value s = zk::NewStruct();
            zk::ContextGuard context(s.pObj);
            zk::Member(s.pObj, var::mProbe.Slot()) = fn.call(zkc_Script_fail_at, 0);
        }
        return;
    }
    fn.line(5);
    fn.ret(zk::New(fn, zkc_Script_Failing_code));
}

// function catch_at(depth, target) {
//     try {
//         if (depth == 4) with (target) if (mName == "k1") abs("x");
//         else fail_at(depth, target);
//         return "no error";
//     }
//     catch (e) { return e; }
// }
ZK_SCRIPT(catch_at) {
    fn.line(2);
    const kit::RuntimeState entry = kit::CurrentState(fn);
    try {
        fn.line(3);
        if (fn.arg(0) == 4) {
            for (zk::Self self : zk::With(fn, fn.arg(1))) {
                fn.line(3);
                if (self[var::mName] == ZK_STR("k1")) fn.call(fun::abs, ZK_STR("x"));
            }
        } else {
            fn.line(4);
            fn.call(zkc_Script_fail_at, fn.arg(0), fn.arg(1));
        }
        fn.line(5);
        fn.ret(ZK_STR("no error"));
    } catch (const zk::Exception& caught) {
        const zk::Value& e = zk::Caught(caught);
        kit::g_TryStates.emplace_back(entry, kit::CurrentState(fn));
        fn.line(7);
        fn.ret(e);
    }
}

// function Catcher(depth, target) constructor { mResult = catch_at(depth, target); }
ZK_CONSTRUCTOR(Catcher) {
    fn.constructor();
    fn.line(1);
    fn.self[var::mResult] = fn.call(zkc_Script_catch_at, fn.arg(0), fn.arg(1));
}

// function catch_from(how, depth, target) {
//     if (how == 1) with (target) return catch_at(depth, target);
//     if (how == 2) return new Catcher(depth, target).mResult;
//     return catch_at(depth, target);
// }
ZK_SCRIPT(catch_from) {
    const zk::Value& how = fn.arg(0);
    fn.line(2);
    if (how == 1) {
        ZK_WITH(fn.arg(2)) {
            fn.line(2);
            return fn.ret(fn.call(zkc_Script_catch_at, fn.arg(1), fn.arg(2)));
        }
    }
    fn.line(3);
    if (how == 2) {
        zk::Value made = zk::New(fn, zkc_Script_Catcher_code, fn.arg(1), fn.arg(2));
        return fn.ret(zk::On(made)[var::mResult]);
    }
    fn.line(4);
    fn.ret(fn.call(zkc_Script_catch_at, fn.arg(1), fn.arg(2)));
}

// function throw_value(value) { throw value; }
ZK_SCRIPT(throw_value) {
    fn.line(1);
    zk::Throw(fn.arg(0));
}

// function catch_thrown(value) {
//     try { throw_value(value); } catch (e) { return e; }
// }
ZK_SCRIPT(catch_thrown) {
    fn.line(2);
    try {
        fn.call(zkc_Script_throw_value, fn.arg(0));
    } catch (const zk::Exception& caught) {
        fn.line(3);
        fn.ret(zk::Caught(caught));
    }
}

// function hurt(amount) { return abs(amount); }
ZK_SCRIPT(hurt) {
    fn.line(1);
    fn.ret(fn.call(fun::abs, fn.arg(0)));
}

// o_Player, Step event: hurt("lots");
ZK_EVENT(o_Player, Step, 0) {
    fn.line(2);
    fn.call(zkc_Script_hurt, ZK_STR("lots"));
}

// An unhandled-exception handler: function(e) { return 3; }
ZK_SCRIPT(exit_three) {
    fn.line(1);
    fn.ret(3);
}

// A handler that fails itself: function(e) { return abs("e"); }
ZK_SCRIPT(failing_handler) {
    fn.line(1);
    fn.ret(fn.call(fun::abs, ZK_STR("e")));
}
