// Sample struct types: a constructor with a static method and a method
// member, a child constructor, calls of methods on a struct and `new`.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

ZK_VARIABLE(mCount)
ZK_VARIABLE(mStep)
ZK_VARIABLE(mLimit)
ZK_VARIABLE(Increment)
ZK_VARIABLE(Describe)
ZK_FUNCTION(min)

// function Counter(step) constructor {
//     static Describe = function() { return "Counter"; };
//     mCount = 0;
//     mStep = step;
//     Increment = function() { mCount += mStep; return mCount; };
// }
ZK_METHOD(Counter, Describe, 52) {
    fn.line(2);
    fn.ret(ZK_STR("Counter"));
}

ZK_METHOD(Counter, Increment, 131) {
    fn.line(5);
    fn.self[var::mCount] += fn.self[var::mStep];
    fn.ret(fn.self[var::mCount]);
}

ZK_CONSTRUCTOR(Counter) {
    fn.constructor({{var::Describe, zkc_Method_Counter_Describe}});
    fn.line(3);
    fn.self[var::mCount] = 0;
    fn.line(4);
    fn.self[var::mStep] = fn.arg(0);
    fn.line(5);
    fn.self[var::Increment] = fn.method(zkc_Method_Counter_Increment);
}

// function LimitedCounter(step, limit) : Counter(step) constructor {
//     static Describe = function() { return "LimitedCounter"; };
//     mLimit = limit;
//     Increment = function() { mCount = min(mCount + mStep, mLimit); return mCount; };
// }
ZK_METHOD(LimitedCounter, Describe, 74) {
    fn.line(2);
    fn.ret(ZK_STR("LimitedCounter"));
}

ZK_METHOD(LimitedCounter, Increment, 160) {
    fn.line(4);
    fn.self[var::mCount] = fn.call(fun::min, fn.self[var::mCount] + fn.self[var::mStep], fn.self[var::mLimit]);
    fn.ret(fn.self[var::mCount]);
}

ZK_CONSTRUCTOR(LimitedCounter) {
    fn.constructor(zkc_Script_Counter_code, {{var::Describe, zkc_Method_LimitedCounter_Describe}}, fn.arg(0));
    fn.line(3);
    fn.self[var::mLimit] = fn.arg(1);
    fn.line(4);
    fn.self[var::Increment] = fn.method(zkc_Method_LimitedCounter_Increment);
}

// function count_twice(counter) {
//     counter.Increment();
//     return counter.Increment();
// }
ZK_SCRIPT(count_twice) {
    fn.line(2);
    fn.callOn(fn.arg(0), var::Increment);
    fn.line(3);
    fn.ret(fn.callOn(fn.arg(0), var::Increment));
}

// function make_counter(step) { return new Counter(step); }
ZK_SCRIPT(make_counter) {
    fn.line(1);
    fn.ret(zk::New(fn, zkc_Script_Counter_code, fn.arg(0)));
}

// function make_point(x, y) { return { px: x, py: y }; }
// The literal's members are stored straight into the new struct's cells,
// with the struct as the collector's context of the stores.
ZK_VARIABLE(px)
ZK_VARIABLE(py)
ZK_SCRIPT(make_point) {
    fn.line(1);
    zk::Value point = zk::NewStruct();
    {
        zk::ContextGuard context(point.pObj);
        zk::As(*point.pObj->GetOwnVar(var::px.Slot())) = fn.arg(0);
        zk::As(*point.pObj->GetOwnVar(var::py.Slot())) = fn.arg(1);
    }
    fn.ret(point);
}
