// `UIProgressBar`, a frame sprite centred on the element with a bar sprite
// stretched to a fraction of the frame's inner width, and
// `UIFlickerBehavior`, which blinks a group of widgets for one second by
// toggling their `visible` every tenth of a second.
//   ---- UIProgressBar
//   ---- UIFlickerBehavior
#include "widgets/Widgets.h"

ZK_VARIABLE(frameSprite)
ZK_VARIABLE(barSprite)
ZK_VARIABLE(progress)
ZK_VARIABLE(barLength)
ZK_VARIABLE(mElements)
ZK_VARIABLE(mFlickerDuration)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(visible)
ZK_VARIABLE(dt2)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Flicker)
ZK_VARIABLE(StopFlickering)
ZK_VARIABLE(IsFlickering)
ZK_VARIABLE(Update)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(sprite_get_height)
ZK_FUNCTION(sprite_get_xoffset)
ZK_FUNCTION(sprite_get_yoffset)
ZK_FUNCTION(camera_get_view_x)
ZK_FUNCTION(camera_get_view_y)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(array_length)

namespace {
// Seconds between two toggles of a flicker, and a flicker's length.
constexpr double kFlickerStep = 0.1;
constexpr double kFlickerLength = 1;
}  // namespace

// ---- UIProgressBar

// The frame's image centred on x, y (view-relative); the bar from the same
// point, progress × barLength wide.
ZK_METHOD(UIProgressBar, Draw) {
    const zk::Value frame = fn.self[var::frameSprite];
    const zk::Value camera = fn.builtin(var::view_camera)[0];
    fn.line(2);
    const zk::Value left = fn.self[var::x].Get() + fn.call(fun::sprite_get_xoffset, frame) -
                           fn.call(fun::sprite_get_width, frame) * 0.5 + fn.call(fun::camera_get_view_x, camera);
    const zk::Value top = fn.self[var::y].Get() + fn.call(fun::sprite_get_yoffset, frame) -
                          fn.call(fun::sprite_get_height, frame) * 0.5 + fn.call(fun::camera_get_view_y, camera);
    fn.line(4);
    fn.call(fun::draw_sprite, frame, 0.0, left, top);
    fn.line(5);
    fn.call(fun::draw_sprite_ext, fn.self[var::barSprite], 0.0, left, top,
            fn.self[var::progress].Get() * fn.self[var::barLength], 1.0, 0.0, c_white, 1.0);
}

ZK_CONSTRUCTOR(UIProgressBar) {
    fn.constructor(zkc_Script_UIElement_code, {{var::Draw, zkc_Method_UIProgressBar_Draw}});
    fn.self[var::frameSprite] = fn.arg(0);
    fn.self[var::barSprite] = fn.arg(1);
    fn.self[var::progress] = 0.0;
    fn.self[var::barLength] =
        fn.call(fun::sprite_get_width, fn.arg(0)) - 2.0 * fn.call(fun::sprite_get_xoffset, fn.arg(0));
}

// ---- UIFlickerBehavior

namespace {
// visible = shown (or negated when `toggle`) on every element.
void SetVisible(zk::Call& fn, bool toggle) {
    const zk::Value elements = fn.self[var::mElements];
    const int32_t n = fn.call(fun::array_length, elements).Int();
    for (int32_t i = 0; i < n; ++i) {
        const zk::Value element = zk::At(elements, i);
        zk::On(element)[var::visible] =
            zk::Value::Bool(toggle ? !static_cast<bool>(zk::On(element)[var::visible].Get()) : true);
    }
}
}  // namespace

ZK_METHOD(UIFlickerBehavior, Flicker) {
    fn.self[var::mFlickerDuration] = kFlickerLength;
    fn.self[var::mElapsed] = 0.0;
    SetVisible(fn, false);
}
ZK_METHOD(UIFlickerBehavior, StopFlickering) {
    fn.self[var::mFlickerDuration] = 0.0;
    SetVisible(fn, false);
}
ZK_METHOD(UIFlickerBehavior, IsFlickering) { fn.ret(zk::Value::Bool(fn.self[var::mFlickerDuration].Get() > 0.0)); }

// One step of dt2 (which runs on while the game is paused): at most one
// toggle per step; a remainder that overshot below 0 ends with all shown.
ZK_METHOD(UIFlickerBehavior, Update) {
    const zk::Value dt = zk::global[var::dt2];
    if (fn.self[var::mFlickerDuration].Get() > 0.0) {
        fn.self[var::mFlickerDuration] -= dt;
        fn.self[var::mElapsed] += dt;
        if (fn.self[var::mElapsed].Get() >= kFlickerStep) {
            fn.self[var::mElapsed] -= zk::Value(kFlickerStep);
            SetVisible(fn, true);
        }
    } else if (fn.self[var::mFlickerDuration].Get() < 0.0) {
        fn.self[var::mFlickerDuration] = 0.0;
        SetVisible(fn, false);
    }
}

ZK_CONSTRUCTOR(UIFlickerBehavior) {
    fn.constructor({{var::Flicker, zkc_Method_UIFlickerBehavior_Flicker},
                    {var::StopFlickering, zkc_Method_UIFlickerBehavior_StopFlickering},
                    {var::IsFlickering, zkc_Method_UIFlickerBehavior_IsFlickering},
                    {var::Update, zkc_Method_UIFlickerBehavior_Update}});
    fn.self[var::mElements] = fn.arg(0);
    fn.self[var::mFlickerDuration] = 0.0;
    fn.self[var::mElapsed] = 0.0;
}
