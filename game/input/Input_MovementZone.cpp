// The movement touch zone: one rectangle over both arrow buttons, split at
// its centre line, so a thumb can roll from one arrow to the other without
// lifting. The first touch device (in index order) held inside the zone
// decides which arrow is down; the zone writes the arrows' state members as
// their own touch handling would.
#include "framework/Framework.h"
#include "input/Input_Codes.h"

ZK_VARIABLE(mButtonWidth)
ZK_VARIABLE(mButtonHeight)
ZK_VARIABLE(mHitboxScale)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(hitboxMargin)
ZK_VARIABLE(activateOnDrag)
ZK_VARIABLE(state)
ZK_VARIABLE(isDown)
ZK_VARIABLE(isPressed)
ZK_VARIABLE(isReleased)
ZK_VARIABLE(OnClick)
ZK_VARIABLE(GetMinPt)
ZK_VARIABLE(GetMaxPt)
ZK_VARIABLE(Update)
ZK_VARIABLE(DebugDraw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(abs)
ZK_FUNCTION(device_mouse_check_button)
ZK_FUNCTION(device_mouse_check_button_pressed)
ZK_FUNCTION(point_in_rectangle)
ZK_FUNCTION(draw_rectangle)
ZK_FUNCTION(draw_line)

ZK_DECLARE_SCRIPT(device_mouse_x_ext);
ZK_DECLARE_SCRIPT(device_mouse_y_ext);
ZK_DECLARE_SCRIPT(get_screen_left);
ZK_DECLARE_SCRIPT(get_screen_top);

using zk::Value;

namespace {
constexpr int32_t kTouchDevices = 10;

Value Pair(const Value& a, const Value& b) {
    Value pair = zk::NewArray();
    zk::Store(pair, 0, a);
    zk::Store(pair, 1, b);
    return pair;
}

// The touch area: 2w wide and h tall around (x, y), scaled, plus margins.
struct Area {
    Value left, top, right, bottom;
};
Area TouchArea(zk::Call& fn) {
    Value w = fn.self[var::mButtonWidth], h = fn.self[var::mButtonHeight];
    Value s = fn.self[var::mHitboxScale], m = fn.self[var::hitboxMargin];
    Value x = fn.self[var::x], y = fn.self[var::y];
    return {x - w * zk::At(s, 0) + zk::At(m, 0), y - h / 2.0 * zk::At(s, 1) + zk::At(m, 2),
            x + w * zk::At(s, 0) + zk::At(m, 1), y + h / 2.0 * zk::At(s, 1) + zk::At(m, 3)};
}

// One arrow goes down (event 51, its OnClick, isDown and isPressed); the
// other, if it was down, is released.
void PressArrow(zk::Call& fn, const Value& pressed, const Value& other) {
    Post(fn, GameEvent::BUTTON_TOUCHED, zk::NewStruct());
    zk::On(pressed)[var::state] = zk::Int64(1);
    fn.callOn(pressed, var::OnClick);
    zk::On(pressed)[var::isDown] = Value::Bool(true);
    zk::On(pressed)[var::isPressed] = Value::Bool(true);
    if (zk::On(other)[var::state].Get() == 1) zk::On(other)[var::isReleased] = Value::Bool(true);
    zk::On(other)[var::state] = zk::Int64(0);
    zk::On(other)[var::isDown] = Value::Bool(false);
}
}  // namespace

// GetMinPt = function() { return [x - mButtonWidth * mHitboxScale[0] + hitboxMargin[0], y - ...]; };
ZK_METHOD(MovementInputZone, GetMinPt) {
    Area area = TouchArea(fn);
    fn.ret(Pair(area.left, area.top));
}
ZK_METHOD(MovementInputZone, GetMaxPt) {
    Area area = TouchArea(fn);
    fn.ret(Pair(area.right, area.bottom));
}

// Update = function() {
//     var wasDown = mLeftButton.isDown || mRightButton.isDown;
//     for (var i = 0; i < 10; i++) {
//         var tx = device_mouse_x_ext(i), ty = device_mouse_y_ext(i);
//         mLeftButton.isPressed = false; mLeftButton.isReleased = false;
//         mRightButton.isPressed = false; mRightButton.isReleased = false;
//         if (device_mouse_check_button(i, 1) && point_in_rectangle(tx, ty, left, top, right, bottom)) break;
//         if (i == 9) { (release both arrows); return; }
//     }
//     var pressed = (activateOnDrag || wasDown) ? device_mouse_check_button(i, 1)
//                                              : device_mouse_check_button_pressed(i, 1);
//     var leftCentre = x - mButtonWidth / 2 * mHitboxScale[0], rightCentre = x + mButtonWidth / 2 * mHitboxScale[0];
//     if (abs(tx - leftCentre) < abs(tx - rightCentre)) {
//         if (mLeftButton.state == 0 && pressed) (press the left arrow, release the right)
//     } else if (mRightButton.state == 0 && pressed) (press the right arrow, release the left)
// };
ZK_METHOD(MovementInputZone, Update) {
    Value leftButton = fn.self[var::mLeftButton], rightButton = fn.self[var::mRightButton];
    fn.line(2);
    const bool wasDown = zk::On(leftButton)[var::isDown].Get() || zk::On(rightButton)[var::isDown].Get();
    Area area = TouchArea(fn);
    Value tx, ty;
    double device = 0;
    for (int32_t i = 0;; ++i) {
        device = i;
        fn.line(4);
        tx = fn.call(zkc_Script_device_mouse_x_ext, device);
        ty = fn.call(zkc_Script_device_mouse_y_ext, device);
        fn.line(5);
        zk::On(leftButton)[var::isPressed] = Value::Bool(false);
        zk::On(leftButton)[var::isReleased] = Value::Bool(false);
        zk::On(rightButton)[var::isPressed] = Value::Bool(false);
        zk::On(rightButton)[var::isReleased] = Value::Bool(false);
        fn.line(7);
        if (fn.call(fun::device_mouse_check_button, device, mb_left) &&
            fn.call(fun::point_in_rectangle, tx, ty, area.left, area.top, area.right, area.bottom))
            break;
        fn.line(8);
        if (i == kTouchDevices - 1) {
            if (zk::On(leftButton)[var::state].Get() == 1) zk::On(leftButton)[var::isReleased] = Value::Bool(true);
            if (zk::On(rightButton)[var::state].Get() == 1) zk::On(rightButton)[var::isReleased] = Value::Bool(true);
            zk::On(leftButton)[var::state] = zk::Int64(0);
            zk::On(leftButton)[var::isDown] = Value::Bool(false);
            zk::On(rightButton)[var::state] = zk::Int64(0);
            zk::On(rightButton)[var::isDown] = Value::Bool(false);
            return;
        }
    }
    fn.line(11);
    const bool pressed = (fn.self[var::activateOnDrag].Get() || wasDown)
                             ? static_cast<bool>(fn.call(fun::device_mouse_check_button, device, mb_left))
                             : static_cast<bool>(fn.call(fun::device_mouse_check_button_pressed, device, mb_left));
    fn.line(13);
    Value half = fn.self[var::mButtonWidth].Get() / 2.0 * zk::At(fn.self[var::mHitboxScale], 0);
    Value leftCentre = fn.self[var::x].Get() - half, rightCentre = fn.self[var::x].Get() + half;
    fn.line(14);
    if (fn.call(fun::abs, tx - leftCentre) < fn.call(fun::abs, tx - rightCentre)) {
        fn.line(15);
        if (zk::On(leftButton)[var::state].Get() == 0 && pressed) PressArrow(fn, leftButton, rightButton);
    } else {
        fn.line(16);
        if (zk::On(rightButton)[var::state].Get() == 0 && pressed) PressArrow(fn, rightButton, leftButton);
    }
}

// DebugDraw = function() {
//     var l = get_screen_left(), t = get_screen_top();
//     draw_rectangle(l + left, t + top, l + right, t + bottom, true);
//     draw_line(l + x, t + top, l + x, t + bottom);
// };
ZK_METHOD(MovementInputZone, DebugDraw) {
    Area area = TouchArea(fn);
    fn.line(2);
    Value l = fn.call(zkc_Script_get_screen_left), t = fn.call(zkc_Script_get_screen_top);
    fn.line(3);
    fn.call(fun::draw_rectangle, l + area.left, t + area.top, l + area.right, t + area.bottom, Value::Bool(true));
    fn.line(4);
    fn.call(fun::draw_line, l + fn.self[var::x].Get(), t + area.top, l + fn.self[var::x].Get(), t + area.bottom);
}

// function MovementInputZone(x, y, left, right) constructor {
//     self.x = x; self.y = y; mButtonWidth = 47; mButtonHeight = 150; mHitboxScale = [1, 1];
//     mLeftButton = left; mRightButton = right; hitboxMargin = [0, 0, 0, 0]; activateOnDrag = false;
// }
ZK_CONSTRUCTOR(MovementInputZone) {
    fn.constructor({{var::GetMinPt, zkc_Method_MovementInputZone_GetMinPt},
                    {var::GetMaxPt, zkc_Method_MovementInputZone_GetMaxPt},
                    {var::Update, zkc_Method_MovementInputZone_Update},
                    {var::DebugDraw, zkc_Method_MovementInputZone_DebugDraw}});
    fn.line(2);
    fn.self[var::x] = fn.arg(0);
    fn.self[var::y] = fn.arg(1);
    fn.self[var::mButtonWidth] = 47.0;
    fn.self[var::mButtonHeight] = 150.0;
    fn.self[var::mHitboxScale] = Pair(1.0, 1.0);
    fn.line(3);
    fn.self[var::mLeftButton] = fn.arg(2);
    fn.self[var::mRightButton] = fn.arg(3);
    Value margin = zk::NewArray();
    for (int32_t i = 0; i < 4; ++i) zk::Store(margin, i, 0.0);
    fn.self[var::hitboxMargin] = margin;
    fn.self[var::activateOnDrag] = Value::Bool(false);
}
