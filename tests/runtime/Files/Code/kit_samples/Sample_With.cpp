// Sample with blocks: the instances a target designates, in the runtime's
// order, and the ways out of a block (its end, a break, a return).
#include "runtime/Files/Code/kit_samples/KitSamples.h"

ZK_VARIABLE(mName)

// function with_visit(target) {
//     var seen = [];
//     with (target) seen[array_length(seen)] = mName + "<" + other.mName;
//     seen[array_length(seen)] = "after " + mName + "<" + other.mName;
//     return seen;
// }
ZK_SCRIPT(with_visit) {
    zk::Value seen;
    fn.line(2);
    seen = zk::NewArray();
    int32_t count = 0;
    fn.line(3);
    for (zk::Self self : zk::With(fn, fn.arg(0))) {
        fn.line(3);
        zk::Store(seen, count++, self[var::mName] + ZK_STR("<") + fn.other[var::mName]);
    }
    fn.line(4);
    zk::Store(seen, count, ZK_STR("after ") + fn.self[var::mName] + ZK_STR("<") + fn.other[var::mName]);
    fn.line(5);
    fn.ret(seen);
}

// function with_first(target) {
//     var found = "none";
//     with (target) { found = mName; break; }
//     return found + " then " + mName;
// }
ZK_SCRIPT(with_first) {
    zk::Value found;
    fn.line(2);
    found = ZK_STR("none");
    fn.line(3);
    for (zk::Self self : zk::With(fn, fn.arg(0))) {
        fn.line(3);
        found = self[var::mName];
        break;
    }
    fn.line(4);
    fn.ret(found + ZK_STR(" then ") + fn.self[var::mName]);
}

// function with_find(target, wanted) {
//     with (target) if (mName == wanted) return "found " + mName;
//     return "missing";
// }
ZK_SCRIPT(with_find) {
    fn.line(2);
    for (zk::Self self : zk::With(fn, fn.arg(0))) {
        fn.line(2);
        if (self[var::mName] == fn.arg(1)) return fn.ret(ZK_STR("found ") + self[var::mName]);
    }
    fn.line(3);
    fn.ret(ZK_STR("missing"));
}

// function with_nested(outer, inner) {
//     var seen = [];
//     with (outer) with (inner) seen[array_length(seen)] = other.mName + ">" + mName;
//     return seen;
// }
ZK_SCRIPT(with_nested) {
    zk::Value seen;
    fn.line(2);
    seen = zk::NewArray();
    int32_t count = 0;
    fn.line(3);
    ZK_WITH(fn.arg(0)) {
        for (zk::Self inner : zk::With(fn, fn.arg(1))) {
            fn.line(3);
            zk::Store(seen, count++, fn.other[var::mName] + ZK_STR(">") + inner[var::mName]);
        }
    }
    fn.line(4);
    fn.ret(seen);
}
