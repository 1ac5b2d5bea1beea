// The text manager and the screen edges, as far as start-up and the drawing
// helpers need them: `Load` checks that the text table exists, and the
// edges are those of view 0's camera.
#include "framework/Framework.h"

ZK_VARIABLE(Load)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(file_exists)
ZK_FUNCTION(camera_get_view_x)
ZK_FUNCTION(camera_get_view_y)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)

// Load = function(file) { if (!file_exists(file)) throw file + " does not exists"; ... };
ZK_METHOD(TextManager, Load) {
    fn.line(1);
    if (!fn.call(fun::file_exists, fn.arg(0))) zk::Throw(fn.arg(0) + ZK_STR(" does not exists"));
}
ZK_CONSTRUCTOR(TextManager) {  // stands in until "UI widgets and text"
    fn.constructor({{var::Load, zkc_Method_TextManager_Load}});
}

namespace {
zk::Value Camera(zk::Call& fn) { return fn.builtin(var::view_camera)[0]; }
}  // namespace

ZK_SCRIPT(get_screen_left) { fn.ret(fn.call(fun::camera_get_view_x, Camera(fn))); }  // stands in until "UI widgets and text"
ZK_SCRIPT(get_screen_top) { fn.ret(fn.call(fun::camera_get_view_y, Camera(fn))); }   // stands in until "UI widgets and text"
ZK_SCRIPT(get_screen_right) {  // stands in until "UI widgets and text"
    fn.ret(fn.call(fun::camera_get_view_x, Camera(fn)) + fn.call(fun::camera_get_view_width, Camera(fn)));
}
ZK_SCRIPT(get_screen_bottom) {  // stands in until "UI widgets and text"
    fn.ret(fn.call(fun::camera_get_view_y, Camera(fn)) + fn.call(fun::camera_get_view_height, Camera(fn)));
}
