// Screen geometry: `o_ScreenResizer`, which checks the screen's shape at
// every Begin Step and, after a change, sizes the camera of view 0, the
// port, the application surface and the GUI layer for an ordinary, a long
// or a turned screen, then tells its listeners and every stacked state;
// `set_tate_mode`; the one-shot `adjust_viewport`; and `update_basic_buttons`,
// the per-step update of a screen's on-screen controls.
#include "content/Game_Assets.h"
#include "widgets/Widgets.h"

ZK_DECLARE_SCRIPT(is_mobile);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_SCRIPT(should_rotate_display);

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mAspect)
ZK_VARIABLE(mTateMode)
ZK_VARIABLE(mIsLongScreen)
ZK_VARIABLE(mResizeCallbacks)
ZK_VARIABLE(topOffset)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(dt)
ZK_VARIABLE(Update)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_BUILTIN_VARIABLE(view_wport)
ZK_BUILTIN_VARIABLE(view_hport)
ZK_BUILTIN_VARIABLE(application_surface)
ZK_BUILTIN_VARIABLE(room_width)
ZK_BUILTIN_VARIABLE(room_height)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(floor)
ZK_FUNCTION(round)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(display_get_width)
ZK_FUNCTION(display_get_height)
ZK_FUNCTION(window_get_width)
ZK_FUNCTION(window_get_height)
ZK_FUNCTION(camera_set_view_size)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)
ZK_FUNCTION(surface_resize)
ZK_FUNCTION(display_set_gui_size)
ZK_FUNCTION(application_surface_enable)
ZK_FUNCTION(view_set_wport)
ZK_FUNCTION(view_set_hport)

namespace {
// View height of ordinary screens; view width of long ones.
constexpr double kBaseHeight = 320;
constexpr double kLongWidth = 180;
// Port pixels per view unit on phones and tablets.
constexpr double kPixelScale = 3;
// Below this aspect a screen is long (more than 161/90 times taller than wide).
constexpr double kLongScreenLimit = 90.0 / 161.0;
// Below this aspect `adjust_viewport` derives the height from the width.
constexpr double kTallLimit = 0.5625;

bool Desktop(zk::Call& fn) { return static_cast<bool>(fn.call(zkc_Script_is_targeting_desktop)); }
zk::Value Camera(zk::Call& fn) { return fn.builtin(var::view_camera)[0]; }

// Surface and GUI at the port's size (exchanged on a turned screen).
void SizeSurfaces(zk::Call& fn, const zk::Value& width, const zk::Value& height) {
    fn.call(fun::surface_resize, fn.builtin(var::application_surface), width, height);
    fn.call(fun::display_set_gui_size, width, height);
}
}  // namespace

// The resize check: lays the screen out again after its aspect changed, or
// after `mAspect` was set to 0; a zero display size is not a shape.
ZK_METHOD(o_ScreenResizer, OnResize) {
    const zk::Value manager = zk::global[var::gameStateManager];
    const bool mobile = static_cast<bool>(fn.call(zkc_Script_is_mobile));
    const zk::Value width = fn.call(mobile ? fun::display_get_width : fun::window_get_width);
    const zk::Value height = fn.call(mobile ? fun::display_get_height : fun::window_get_height);
    if (width == 0.0 || height == 0.0) return;
    const zk::Value aspect = width / height;
    if (aspect == fn.self[var::mAspect].Get()) return;
    fn.self[var::mIsLongScreen] =
        zk::Value::Bool(!fn.self[var::mTateMode].Get() && aspect < zk::Value(kLongScreenLimit));
    const zk::Value camera = Camera(fn);
    if (fn.self[var::mIsLongScreen].Get()) {
        fn.call(fun::camera_set_view_size, camera, kLongWidth, kLongWidth * (1.0 / aspect));
        const zk::Value scale = Desktop(fn) ? fn.call(fun::window_get_width) / kLongWidth : zk::Value(kPixelScale);
        fn.builtin(var::view_wport)[0] = fn.call(fun::floor, scale * kLongWidth);
        fn.builtin(var::view_hport)[0] = (1.0 / aspect) * fn.builtin(var::view_wport)[0].Get();
        SizeSurfaces(fn, fn.builtin(var::view_wport)[0], fn.builtin(var::view_hport)[0]);
    } else if (fn.call(zkc_Script_should_rotate_display)) {
        fn.call(fun::camera_set_view_size, camera, kBaseHeight / aspect, kBaseHeight);
        const zk::Value scale = Desktop(fn) ? fn.call(fun::window_get_height) / kBaseHeight : zk::Value(kPixelScale);
        fn.builtin(var::view_wport)[0] = fn.call(fun::floor, (kBaseHeight / aspect) * scale);
        fn.builtin(var::view_hport)[0] = scale * kBaseHeight;
        SizeSurfaces(fn, fn.builtin(var::view_hport)[0], fn.builtin(var::view_wport)[0]);
    } else {
        fn.call(fun::camera_set_view_size, camera, aspect * kBaseHeight, kBaseHeight);
        const zk::Value scale = Desktop(fn) ? fn.call(fun::window_get_height) / kBaseHeight : zk::Value(kPixelScale);
        fn.builtin(var::view_hport)[0] = fn.call(fun::floor, scale * kBaseHeight);
        fn.builtin(var::view_wport)[0] = aspect * fn.builtin(var::view_hport)[0].Get();
        SizeSurfaces(fn, fn.builtin(var::view_wport)[0], fn.builtin(var::view_hport)[0]);
    }
    fn.self[var::mAspect] = aspect;
    // The listeners in registration order, then the states from the bottom.
    const zk::Value callbacks = fn.self[var::mResizeCallbacks];
    const zk::Value n = fn.call(fun::ds_list_size, callbacks);
    for (zk::Value i = 0; i < n; ++i) fn.callOn(fn.call(fun::ds_list_find_value, callbacks, i), var::OnResize);
    const zk::Value states = zk::On(manager)[var::mStates];
    const zk::Value k = fn.call(fun::ds_list_size, states);
    for (zk::Value i = 0; i < k; ++i) fn.callOn(fn.call(fun::ds_list_find_value, states, i), var::OnResize);
}

ZK_EVENT(o_ScreenResizer, Create) {
    fn.self[var::mAspect] = fn.call(fun::display_get_width) / fn.call(fun::display_get_height);
    fn.self[var::mIsLongScreen] = zk::Value::Bool(false);
    fn.self[var::mTateMode] = zk::Value::Bool(false);
    fn.self[var::mResizeCallbacks] = fn.call(fun::ds_list_create);
    fn.self[var::OnResize] = fn.method(zkc_Method_o_ScreenResizer_OnResize);
}

ZK_EVENT(o_ScreenResizer, BeginStep) { fn.callOn(fn.self.AsValue(), var::OnResize); }

ZK_EVENT(o_ScreenResizer, CleanUp) { fn.call(fun::ds_list_destroy, fn.self[var::mResizeCallbacks]); }

// function set_tate_mode(tate) { with (o_ScreenResizer) mTateMode = tate; }
// Recomputes nothing: callers reset mAspect when they want a new layout now.
ZK_SCRIPT(set_tate_mode) {
    const zk::Value tate = fn.arg(0);
    for (zk::Self resizer : zk::With(fn, obj::o_ScreenResizer.AsValue())) resizer[var::mTateMode] = tate;
}

// A one-shot sizing of view 0 from the display: the camera keeps its height
// unless the display is taller than 9:16, then it keeps its width.
ZK_SCRIPT(adjust_viewport) {
    zk::global[var::topOffset] = 0.0;
    fn.call(fun::application_surface_enable, zk::Value::Bool(false));
    const zk::Value aspect = fn.call(fun::display_get_width) / fn.call(fun::display_get_height);
    const zk::Value camera = Camera(fn);
    zk::Value h = fn.call(fun::camera_get_view_height, camera);
    zk::Value w = fn.call(fun::round, aspect * h);
    if (aspect < zk::Value(kTallLimit)) {
        w = fn.call(fun::camera_get_view_width, camera);
        h = fn.call(fun::round, (fn.call(fun::display_get_height) / fn.call(fun::display_get_width)) * w);
        zk::global[var::topOffset] = (h - kBaseHeight) / 2.0;
        fn.call(fun::view_set_hport, 0.0, h);
    }
    fn.call(fun::camera_set_view_size, camera, w, h);
    fn.call(fun::view_set_wport, 0.0, w);
    fn.call(fun::display_set_gui_size, w, h);
    fn.call(fun::surface_resize, fn.builtin(var::application_surface), w, h);
    fn.builtin(var::room_width) = fn.call(fun::camera_get_view_width, camera);
    fn.builtin(var::room_height) = fn.call(fun::camera_get_view_height, camera);
}

// function update_basic_buttons(left, right, jump, zone) {
//     if (left == undefined) return;
//     left.Update(dt); right.Update(dt); zone.y = left.y; zone.Update(); jump.Update(dt);
// }
ZK_SCRIPT(update_basic_buttons) {
    if (fn.call(fun::is_undefined, fn.arg(0))) return;
    fn.callOn(fn.arg(0), var::Update, zk::global[var::dt]);
    fn.callOn(fn.arg(1), var::Update, zk::global[var::dt]);
    zk::On(fn.arg(3))[var::y] = zk::On(fn.arg(0))[var::y].Get();
    fn.callOn(fn.arg(3), var::Update);
    fn.callOn(fn.arg(2), var::Update, zk::global[var::dt]);
}
