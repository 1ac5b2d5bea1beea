// `Vec2`, the game's two-component vector, its free functions that write
// into a vector the caller gives, and the shared per-step pool of vectors
// `Vec2EventPool` with `get_vec2`.
#include "framework/Framework.h"

ZK_VARIABLE(Vec2EventPool)
ZK_VARIABLE(Set)
ZK_VARIABLE(SetVec)
ZK_VARIABLE(Scale)
ZK_VARIABLE(MagnitudeSq)
ZK_VARIABLE(Magnitude)
ZK_VARIABLE(Normalize)
ZK_VARIABLE(NormalizeCopy)
ZK_VARIABLE(Add)
ZK_VARIABLE(IsZero)
ZK_VARIABLE(Get)
ZK_VARIABLE(get_vec2)
ZK_VARIABLE(vec2_dot)
ZK_VARIABLE(vec2_subtract)
ZK_VARIABLE(vec2_add)
ZK_VARIABLE(vec2_divide)
ZK_VARIABLE(vec2_scale)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(sqrt)

namespace {
zk::Value OrZero(const zk::Value& v) { return Unset(v) ? zk::Value(0.0) : v; }
zk::Value X(const zk::Value& v) { return zk::On(v)[var::x]; }
zk::Value Y(const zk::Value& v) { return zk::On(v)[var::y]; }
}  // namespace

// Set = function(x, y) { self.x = x; self.y = y; };
ZK_METHOD(Vec2, Set) {
    fn.line(1);
    fn.self[var::x] = fn.arg(0);
    fn.self[var::y] = fn.arg(1);
}
// SetVec = function(v) { x = v.x; y = v.y; };
ZK_METHOD(Vec2, SetVec) {
    fn.line(1);
    fn.self[var::x] = X(fn.arg(0));
    fn.self[var::y] = Y(fn.arg(0));
}
// Scale = function(s) { x *= s; y *= s; };
ZK_METHOD(Vec2, Scale) {
    fn.line(1);
    fn.self[var::x] *= fn.arg(0);
    fn.self[var::y] *= fn.arg(0);
}
// MagnitudeSq = function() { return x * x + y * y; };
ZK_METHOD(Vec2, MagnitudeSq) {
    fn.line(1);
    zk::Value x = fn.self[var::x], y = fn.self[var::y];
    fn.ret(x * x + y * y);
}
// Magnitude = function() { return sqrt(x * x + y * y); };
ZK_METHOD(Vec2, Magnitude) {
    fn.line(1);
    zk::Value x = fn.self[var::x], y = fn.self[var::y];
    fn.ret(fn.call(fun::sqrt, x * x + y * y));
}
// Normalize = function() {
//     var m = Magnitude();
//     if (m == 0) throw "Cannot normalize zero vector";
//     x /= m; y /= m;
// };
ZK_METHOD(Vec2, Normalize) {
    fn.line(2);
    zk::Value m = fn.callOn(fn.self.AsValue(), var::Magnitude);
    fn.line(3);
    if (m == 0) zk::Throw(ZK_STR("Cannot normalize zero vector"));
    fn.line(4);
    fn.self[var::x] /= m;
    fn.self[var::y] /= m;
}
// NormalizeCopy = function() { var v = new Vec2(x, y); v.Normalize(); return v; };
ZK_METHOD(Vec2, NormalizeCopy) {
    fn.line(1);
    zk::Value v = zk::New(fn, zkc_Script_Vec2_code, fn.self[var::x], fn.self[var::y]);
    fn.callOn(v, var::Normalize);
    fn.ret(v);
}
// Add = function(dx, dy) { x += dx; y += dy; };
ZK_METHOD(Vec2, Add) {
    fn.line(1);
    fn.self[var::x] += fn.arg(0);
    fn.self[var::y] += fn.arg(1);
}
// IsZero = function() { return x == 0 && y == 0; };
ZK_METHOD(Vec2, IsZero) {
    fn.line(1);
    fn.ret(zk::Value::Bool(fn.self[var::x].Get() == 0 && fn.self[var::y].Get() == 0));
}

// function Vec2(x = 0, y = 0) constructor {
//     static ... (the nine methods above)
//     self.x = x; self.y = y;
// }
ZK_CONSTRUCTOR(Vec2) {
    zk::Value x = OrZero(fn.arg(0)), y = OrZero(fn.arg(1));
    fn.constructor({{var::Set, zkc_Method_Vec2_Set},
                    {var::SetVec, zkc_Method_Vec2_SetVec},
                    {var::Scale, zkc_Method_Vec2_Scale},
                    {var::MagnitudeSq, zkc_Method_Vec2_MagnitudeSq},
                    {var::Magnitude, zkc_Method_Vec2_Magnitude},
                    {var::Normalize, zkc_Method_Vec2_Normalize},
                    {var::NormalizeCopy, zkc_Method_Vec2_NormalizeCopy},
                    {var::Add, zkc_Method_Vec2_Add},
                    {var::IsZero, zkc_Method_Vec2_IsZero}});
    fn.line(12);
    fn.self[var::x] = x;
    fn.self[var::y] = y;
}

// function vec2_dot(a, b) { return a.x * b.x + a.y * b.y; }
ZK_SCRIPT(vec2_dot) {
    zk::Value ax = X(fn.arg(0)), bx = X(fn.arg(1)), ay = Y(fn.arg(0)), by = Y(fn.arg(1));
    fn.ret(ax * bx + ay * by);
}

namespace {
// out.Set(a.x op b.x, a.y op b.y); return out; (both results made before Set)
template <class Op>
void Combine(zk::Call& fn, Op op) {
    zk::Value ax = X(fn.arg(0)), bx = X(fn.arg(1)), ay = Y(fn.arg(0)), by = Y(fn.arg(1));
    zk::Value rx = op(ax, bx), ry = op(ay, by);
    fn.callOn(fn.arg(2), var::Set, rx, ry);
    fn.ret(fn.arg(2));
}
}  // namespace

ZK_SCRIPT(vec2_subtract) { Combine(fn, [](const zk::Value& a, const zk::Value& b) { return a - b; }); }
ZK_SCRIPT(vec2_add) { Combine(fn, [](const zk::Value& a, const zk::Value& b) { return a + b; }); }
ZK_SCRIPT(vec2_divide) { Combine(fn, [](const zk::Value& a, const zk::Value& b) { return a / b; }); }
// function vec2_scale(a, s, out) { out.Set(a.x * s, a.y * s); return out; }
ZK_SCRIPT(vec2_scale) {
    zk::Value rx = X(fn.arg(0)) * fn.arg(1), ry = Y(fn.arg(0)) * fn.arg(1);
    fn.callOn(fn.arg(2), var::Set, rx, ry);
    fn.ret(fn.arg(2));
}

// function get_vec2(x = 0, y = 0) { var v = Vec2EventPool.Get(); v.Set(x, y); return v; }
ZK_SCRIPT(get_vec2) {
    zk::Value x = OrZero(fn.arg(0)), y = OrZero(fn.arg(1));
    zk::Value v = fn.callOn(zk::global[var::Vec2EventPool].Get(), var::Get);
    fn.callOn(v, var::Set, x, y);
    fn.ret(v);
}

// The unit's global code: the functions under their global names, then
// the pool.
// get_vec2 = (the function); vec2_dot = ...; vec2_scale = (the function);
// Vec2EventPool = make_struct_pool(Vec2, 1000);
ZK_GLOBAL_SCRIPT(Vec2) {
    fn.line(1);
    zk::global[var::get_vec2] = zk::MakeMethod(zkc_Script_get_vec2);
    zk::global[var::vec2_dot] = zk::MakeMethod(zkc_Script_vec2_dot);
    zk::global[var::vec2_subtract] = zk::MakeMethod(zkc_Script_vec2_subtract);
    zk::global[var::vec2_add] = zk::MakeMethod(zkc_Script_vec2_add);
    zk::global[var::vec2_divide] = zk::MakeMethod(zkc_Script_vec2_divide);
    zk::global[var::vec2_scale] = zk::MakeMethod(zkc_Script_vec2_scale);
    fn.line(2);
    zk::global[var::Vec2EventPool] = fn.call(zkc_Script_make_struct_pool, zk::FunctionRef(zkc_Script_Vec2_code), 1000.0);
}
