// The visible area's edges and centre in room coordinates, read from the
// camera of view 0 at every call, and the margin that centres a layout made
// for a screen 320 units tall.
#include "widgets/Widgets.h"

ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(camera_get_view_x)
ZK_FUNCTION(camera_get_view_y)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)

namespace {
// The layout height get_offset_y centres.
constexpr double kBaseViewHeight = 320;

zk::Value Camera(const zk::Call& fn) { return fn.builtin(var::view_camera)[0]; }
zk::Value Left(const zk::Call& fn) { return fn.call(fun::camera_get_view_x, Camera(fn)); }
zk::Value Top(const zk::Call& fn) { return fn.call(fun::camera_get_view_y, Camera(fn)); }
zk::Value Width(const zk::Call& fn) { return fn.call(fun::camera_get_view_width, Camera(fn)); }
zk::Value Height(const zk::Call& fn) { return fn.call(fun::camera_get_view_height, Camera(fn)); }
}  // namespace

ZK_SCRIPT(get_screen_left) { fn.ret(Left(fn)); }
ZK_SCRIPT(get_screen_top) { fn.ret(Top(fn)); }
ZK_SCRIPT(get_screen_right) { fn.ret(Left(fn) + Width(fn)); }
ZK_SCRIPT(get_screen_bottom) { fn.ret(Top(fn) + Height(fn)); }
ZK_SCRIPT(get_screen_center_x) { fn.ret(Left(fn) + Width(fn) * 0.5); }
ZK_SCRIPT(get_screen_center_y) { fn.ret(Top(fn) + Height(fn) * 0.5); }
ZK_SCRIPT(get_offset_y) {
    fn.ret((fn.call(zkc_Script_get_screen_bottom) - fn.call(zkc_Script_get_screen_top) - kBaseViewHeight) / 2.0);
}
