// Sample struct types as the game writes them: a constructor with a static
// counter and a static method, a child constructor, methods bound without
// hand-numbered offsets, a method called as a value, a struct literal, and an
// exception thrown in a method and caught two calls up.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

ZK_VARIABLE(sMade)
ZK_VARIABLE(mName)
ZK_VARIABLE(mW)
ZK_VARIABLE(mH)
ZK_VARIABLE(Area)
ZK_VARIABLE(Check)
ZK_VARIABLE(Label)
ZK_VARIABLE(name)
ZK_VARIABLE(area)
ZK_VARIABLE(callable)
ZK_VARIABLE(type)
ZK_VARIABLE(isShape)
ZK_VARIABLE(made)
ZK_FUNCTION(is_callable)
ZK_FUNCTION(instanceof)
ZK_FUNCTION(is_instanceof)
ZK_FUNCTION(string)

// function Shape(name) constructor {
//     static sMade = 0;
//     static Label = function() { return "shape " + mName; };
//     sMade += 1;
//     mName = name;
//     Area = function() { return -1; };
//     Check = function() { var a = Area(); if (a < 0) throw "no area: " + mName; return a; };
// }
ZK_METHOD(Shape, Label) {
    fn.line(3);
    fn.ret(ZK_STR("shape ") + fn.self[var::mName]);
}

ZK_METHOD(Shape, Area) {
    fn.line(6);
    fn.ret(-1);
}

ZK_METHOD(Shape, Check) {
    fn.line(7);
    zk::Value a = fn.callOn(fn.self.AsValue(), var::Area);
    if (a < 0) zk::Throw(ZK_STR("no area: ") + fn.self[var::mName]);
    fn.ret(a);
}

ZK_CONSTRUCTOR(Shape) {
    zk::Statics statics(fn.constructor({{var::Label, zkc_Method_Shape_Label}}));
    fn.line(2);
    statics.init(var::sMade, 0);
    fn.line(4);
    statics[var::sMade] += 1;
    fn.line(5);
    fn.self[var::mName] = fn.arg(0);
    fn.line(6);
    fn.self[var::Area] = fn.method(zkc_Method_Shape_Area);
    fn.line(7);
    fn.self[var::Check] = fn.method(zkc_Method_Shape_Check);
}

// function Rect(name, w, h) : Shape(name) constructor {
//     mW = w;
//     mH = h;
//     Area = function() { return mW * mH; };
// }
ZK_METHOD(Rect, Area) {
    fn.line(4);
    fn.ret(fn.self[var::mW] * fn.self[var::mH]);
}

ZK_CONSTRUCTOR(Rect) {
    fn.constructor(zkc_Script_Shape_code, {}, fn.arg(0));
    fn.line(2);
    fn.self[var::mW] = fn.arg(1);
    fn.line(3);
    fn.self[var::mH] = fn.arg(2);
    fn.line(4);
    fn.self[var::Area] = fn.method(zkc_Method_Rect_Area);
}

// function make_shape(kind, name) { return kind == 0 ? new Shape(name) : new Rect(name, 3, 4); }
ZK_SCRIPT(make_shape) {
    fn.line(1);
    fn.ret(fn.arg(0) == 0 ? zk::New(fn, zkc_Script_Shape_code, fn.arg(1))
                          : zk::New(fn, zkc_Script_Rect_code, fn.arg(1), 3, 4));
}

// function measure(shape) { return shape.Check(); }
ZK_SCRIPT(measure) {
    fn.line(1);
    fn.ret(fn.callOn(fn.arg(0), var::Check));
}

// function measure_safely(shape) {
//     try { return measure(shape); }
//     catch (e) { return "caught " + e; }
// }
ZK_SCRIPT(measure_safely) {
    fn.line(2);
    try {
        fn.ret(fn.call(zkc_Script_measure, fn.arg(0)));
    } catch (const zk::Exception& caught) {
        fn.line(3);
        fn.ret(ZK_STR("caught ") + zk::Caught(caught));
    }
}

// function shape_facts(shape) {
//     var f = shape.Area;
//     return { name: shape.Label(), area: f(), callable: is_callable(f), type: instanceof(shape),
//              isShape: is_instanceof(shape, Shape), made: Shape.sMade };
// }
ZK_SCRIPT(shape_facts) {
    fn.line(2);
    zk::Value f = zk::On(fn.arg(0))[var::Area];
    fn.line(3);
    fn.ret(zk::Struct{{var::name, fn.callOn(fn.arg(0), var::Label)},
                      {var::area, fn.callValue(f)},
                      {var::callable, fn.call(fun::is_callable, f)},
                      {var::type, fn.call(fun::instanceof, fn.arg(0))},
                      {var::isShape, fn.call(fun::is_instanceof, fn.arg(0), zk::FunctionRef(zkc_Script_Shape_code))},
                      {var::made, zk::StaticsOf(zkc_Script_Shape_code)[var::sMade]}});
}
