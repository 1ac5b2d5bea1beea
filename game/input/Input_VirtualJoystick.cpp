// The virtual joystick `o_VirtualJoystick`: an on-screen analogue stick
// whose base jumps under a finger put down anywhere and whose knob follows
// the finger within a fixed reach. Sizes are inches of screen width turned
// into GUI pixels by the display's density, so the stick has one physical
// size on every device. It reports two deflections in -1..1 with a dead
// zone; no screen creates it.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "input/Input_Codes.h"

ZK_VARIABLE(active)
ZK_VARIABLE(mRadius)
ZK_VARIABLE(mOutRadius)
ZK_VARIABLE(mDeadZone)
ZK_VARIABLE(mButtonX)
ZK_VARIABLE(mButtonY)
ZK_VARIABLE(mTouchActive)
ZK_VARIABLE(cRatio)
ZK_VARIABLE(cMaxDistFromPivot)
ZK_VARIABLE(GetRadii)
ZK_VARIABLE(GetJoystickX)
ZK_VARIABLE(GetJoystickY)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(visible)
ZK_FUNCTION(abs)
ZK_FUNCTION(display_get_gui_width)
ZK_FUNCTION(display_get_dpi_x)
ZK_FUNCTION(display_get_width)
ZK_FUNCTION(window_get_width)
ZK_FUNCTION(mouse_check_button)
ZK_FUNCTION(device_mouse_x_to_gui)
ZK_FUNCTION(device_mouse_y_to_gui)
ZK_FUNCTION(point_distance)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_circle)

ZK_DECLARE_SCRIPT(is_desktop);

using zk::Value;

namespace {
// (knob - pivot) / reach, 0 within the dead zone. A reach of 0 (a display
// reporting 0 dots per inch) gives 0 rather than a division by zero.
Value Deflection(zk::Call& fn, const zk::VariableName& knob, const zk::VariableName& pivot) {
    Value reach = fn.self[var::cMaxDistFromPivot];
    if (reach == 0) return 0.0;
    Value v = (fn.self[knob].Get() - fn.self[pivot].Get()) / reach;
    if (fn.call(fun::abs, v) <= fn.self[var::mDeadZone].Get()) return 0.0;
    return v;
}
}  // namespace

// GetRadii = function() { return [mRadius * cRatio, mOutRadius * cRatio]; };
ZK_ANONYMOUS(o_VirtualJoystick_Create, 1) {
    Value radii = zk::NewArray();
    zk::Store(radii, 0, fn.self[var::mRadius].Get() * fn.self[var::cRatio].Get());
    zk::Store(radii, 1, fn.self[var::mOutRadius].Get() * fn.self[var::cRatio].Get());
    fn.ret(radii);
}
// GetJoystickX = function() { var v = (mButtonX - x) / cMaxDistFromPivot; return abs(v) <= mDeadZone ? 0 : v; };
ZK_ANONYMOUS(o_VirtualJoystick_Create, 2) { fn.ret(Deflection(fn, var::mButtonX, var::x)); }
// GetJoystickY: the same with mButtonY and y.
ZK_ANONYMOUS(o_VirtualJoystick_Create, 3) { fn.ret(Deflection(fn, var::mButtonY, var::y)); }

// active = true; visible = true; mRadius = 0.45; mOutRadius = 0.7; mDeadZone = 0.1;
// mButtonX = x; mButtonY = y; mTouchActive = false;
// var guiWidth = display_get_gui_width(), dpi = display_get_dpi_x();
// var screenWidth = is_desktop() ? window_get_width() : display_get_width();
// cRatio = guiWidth / (screenWidth / dpi);
// cMaxDistFromPivot = (mOutRadius - mRadius) * cRatio;
// (the three methods)
ZK_EVENT(o_VirtualJoystick, Create) {
    fn.line(1);
    fn.self[var::active] = Value::Bool(true);
    fn.self[var::visible] = Value::Bool(true);
    fn.self[var::mRadius] = 0.45;
    fn.self[var::mOutRadius] = 0.7;
    fn.self[var::mDeadZone] = 0.1;
    fn.line(2);
    fn.self[var::mButtonX] = fn.self[var::x].Get();
    fn.self[var::mButtonY] = fn.self[var::y].Get();
    fn.self[var::mTouchActive] = Value::Bool(false);
    fn.line(3);
    Value guiWidth = fn.call(fun::display_get_gui_width), dpi = fn.call(fun::display_get_dpi_x);
    fn.line(4);
    Value screenWidth = fn.call(zkc_Script_is_desktop) ? fn.call(fun::window_get_width) : fn.call(fun::display_get_width);
    fn.line(5);
    fn.self[var::cRatio] = guiWidth / (screenWidth / dpi);
    fn.line(6);
    fn.self[var::cMaxDistFromPivot] = (fn.self[var::mOutRadius].Get() - fn.self[var::mRadius].Get()) * fn.self[var::cRatio].Get();
    fn.line(7);
    fn.self[var::GetRadii] = fn.method(zkc_Anon_1_o_VirtualJoystick_Create);
    fn.self[var::GetJoystickX] = fn.method(zkc_Anon_2_o_VirtualJoystick_Create);
    fn.self[var::GetJoystickY] = fn.method(zkc_Anon_3_o_VirtualJoystick_Create);
}

// if (!active) exit;
// var touching = mouse_check_button(mb_left);
// if (!mTouchActive) {
//     if (touching) { x = device_mouse_x_to_gui(0); y = device_mouse_y_to_gui(0); }
//     mButtonX = x; mButtonY = y;
// }
// mTouchActive = touching;
// if (mTouchActive) {
//     mButtonX = device_mouse_x_to_gui(0); mButtonY = device_mouse_y_to_gui(0);
//     var dist = point_distance(x, y, mButtonX, mButtonY);
//     if (dist > cMaxDistFromPivot) {
//         mButtonX = x + (mButtonX - x) / dist * cMaxDistFromPivot;
//         mButtonY = y + (mButtonY - y) / dist * cMaxDistFromPivot;
//     }
// }
ZK_EVENT(o_VirtualJoystick, BeginStep) {
    fn.line(1);
    if (!fn.self[var::active].Get()) return;
    fn.line(2);
    Value touching = fn.call(fun::mouse_check_button, mb_left);
    fn.line(3);
    if (!fn.self[var::mTouchActive].Get()) {
        fn.line(4);
        if (touching) {
            fn.self[var::x] = fn.call(fun::device_mouse_x_to_gui, 0.0);
            fn.self[var::y] = fn.call(fun::device_mouse_y_to_gui, 0.0);
        }
        fn.line(5);
        fn.self[var::mButtonX] = fn.self[var::x].Get();
        fn.self[var::mButtonY] = fn.self[var::y].Get();
    }
    fn.line(7);
    fn.self[var::mTouchActive] = touching;
    fn.line(8);
    if (!fn.self[var::mTouchActive].Get()) return;
    fn.line(9);
    fn.self[var::mButtonX] = fn.call(fun::device_mouse_x_to_gui, 0.0);
    fn.self[var::mButtonY] = fn.call(fun::device_mouse_y_to_gui, 0.0);
    fn.line(10);
    Value x = fn.self[var::x], y = fn.self[var::y];
    Value dist = fn.call(fun::point_distance, x, y, fn.self[var::mButtonX], fn.self[var::mButtonY]);
    fn.line(11);
    Value reach = fn.self[var::cMaxDistFromPivot];
    if (dist > reach) {
        fn.line(12);
        fn.self[var::mButtonX] = x + (fn.self[var::mButtonX].Get() - x) / dist * reach;
        fn.line(13);
        fn.self[var::mButtonY] = y + (fn.self[var::mButtonY].Get() - y) / dist * reach;
    }
}

// if (!visible || !mTouchActive) exit;
// var radii = GetRadii();
// draw_set_colour(c_red);
// draw_circle(mButtonX, mButtonY, radii[0], false);
// draw_circle(x, y, radii[1], true);
// draw_set_colour(c_white);
ZK_EVENT(o_VirtualJoystick, DrawGuiEnd) {
    fn.line(1);
    if (!fn.self[var::visible].Get() || !fn.self[var::mTouchActive].Get()) return;
    fn.line(2);
    Value radii = fn.callOn(fn.self.AsValue(), var::GetRadii);
    fn.line(3);
    fn.call(fun::draw_set_colour, c_red);
    fn.line(4);
    fn.call(fun::draw_circle, fn.self[var::mButtonX], fn.self[var::mButtonY], zk::At(radii, 0), Value::Bool(false));
    fn.line(5);
    fn.call(fun::draw_circle, fn.self[var::x], fn.self[var::y], zk::At(radii, 1), Value::Bool(true));
    fn.line(6);
    fn.call(fun::draw_set_colour, c_white);
}
