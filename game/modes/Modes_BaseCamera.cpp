// `BaseCamera`, the plain camera: a camera point in room coordinates and its
// offset inside view 0, turned into the view's top-left corner. Its methods
// are made per camera and bound to it, so a derived camera replaces one by
// assigning its own.
#include "framework/Framework.h"
#include "modes/Modes.h"

ZK_VARIABLE(offset)
ZK_VARIABLE(Init)
ZK_VARIABLE(Update)
ZK_VARIABLE(GetTopLeft)
ZK_VARIABLE(OnDebugDraw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)

namespace {
zk::Value OrHalf(const zk::Call& fn, int32_t i) { return fn.call(fun::is_undefined, fn.arg(i)) ? zk::Value(0.5) : fn.arg(i); }
}  // namespace

// Init = function(ox = 0.5, oy = 0.5) {
//     offset[0] = ox * camera_get_view_width(view_camera[0]);
//     offset[1] = oy * camera_get_view_height(view_camera[0]);
//     x = offset[0]; y = offset[1];
// };
ZK_METHOD(BaseCamera, Init) {
    const zk::Value ox = OrHalf(fn, 0), oy = OrHalf(fn, 1);
    const zk::Value view = fn.builtin(var::view_camera)[0];
    fn.line(2);
    fn.self[var::offset][0] = ox * fn.call(fun::camera_get_view_width, view);
    fn.line(3);
    fn.self[var::offset][1] = oy * fn.call(fun::camera_get_view_height, view);
    fn.line(4);
    fn.self[var::x] = fn.self[var::offset][0].Get();
    fn.self[var::y] = fn.self[var::offset][1].Get();
}
// Update = function() {};
ZK_METHOD(BaseCamera, Update) {}
// GetTopLeft = function() { return [x - offset[0], y - offset[1]]; };
ZK_METHOD(BaseCamera, GetTopLeft) {
    fn.line(1);
    zk::Value corner = zk::NewArray();
    zk::Store(corner, 0, fn.self[var::x].Get() - fn.self[var::offset][0].Get());
    zk::Store(corner, 1, fn.self[var::y].Get() - fn.self[var::offset][1].Get());
    fn.ret(corner);
}
// OnDebugDraw = function() {};
ZK_METHOD(BaseCamera, OnDebugDraw) {}

// function BaseCamera() constructor {
//     x = 0; y = 0; offset = [0, 0];
//     Init = function(ox, oy) {...}; Update = function() {};
//     GetTopLeft = function() {...}; OnDebugDraw = function() {};
// }
ZK_CONSTRUCTOR(BaseCamera) {
    fn.constructor();
    fn.line(2);
    fn.self[var::x] = 0.0;
    fn.self[var::y] = 0.0;
    zk::Value offset = zk::NewArray();
    zk::Store(offset, 0, zk::Value(0.0));
    zk::Store(offset, 1, zk::Value(0.0));
    fn.self[var::offset] = offset;
    fn.line(3);
    fn.self[var::Init] = fn.method(zkc_Method_BaseCamera_Init);
    fn.self[var::Update] = fn.method(zkc_Method_BaseCamera_Update);
    fn.self[var::GetTopLeft] = fn.method(zkc_Method_BaseCamera_GetTopLeft);
    fn.self[var::OnDebugDraw] = fn.method(zkc_Method_BaseCamera_OnDebugDraw);
}
