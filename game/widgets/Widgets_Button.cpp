// Touch buttons: `UIButton`, a sprite with an up and a down look whose touch
// area is its mask's bounding box (one pixel past it, scaled about the
// origin), polled over the ten touch devices every step; and
// `UITextButton`, a button with a caption.
//   ---- UIButton
//   ---- UITextButton
#include "framework/Framework.h"
#include "widgets/Widgets.h"

// Polls touches and turns them into presses, releases and clicks, then draws the button from the
// result. Update refreshes x and y, asks GetMinPt and GetMaxPt for the touch rectangle, and moves
// state between 0 (up) and 1 (down). Draw picks its sprite from state and active, so it shows what
// the latest Update left behind. OnClick is a field called with arg, at the press or, with
// triggerOnRelease, at the release. UITextButton builds on UIButton, keeps its Update and supplies
// its own Draw and OnClick.
ZK_VARIABLE(state)
ZK_VARIABLE(sprites)
ZK_VARIABLE(collisionMask)
ZK_VARIABLE(spritesInactive)
ZK_VARIABLE(triggerOnRelease)
ZK_VARIABLE(isDown)
ZK_VARIABLE(isPressed)
ZK_VARIABLE(isReleased)
ZK_VARIABLE(scale)
ZK_VARIABLE(hitboxScale)
ZK_VARIABLE(alpha)
ZK_VARIABLE(ignoreInput)
ZK_VARIABLE(tint)
ZK_VARIABLE(hitboxMargin)
ZK_VARIABLE(activateOnDrag)
ZK_VARIABLE(isTouched)
ZK_VARIABLE(arg)
ZK_VARIABLE(OnClick)
ZK_VARIABLE(active)
ZK_VARIABLE(visible)
ZK_VARIABLE(GetMinPt)
ZK_VARIABLE(GetMaxPt)
ZK_VARIABLE(SetInactiveSprites)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(GetGlobalLeft)
ZK_VARIABLE(GetGlobalTop)
ZK_VARIABLE(textFont)
ZK_VARIABLE(displayText)
ZK_VARIABLE(textColor)
ZK_VARIABLE(textScale)
ZK_VARIABLE(textWidth)
ZK_VARIABLE(textAnchor)
ZK_VARIABLE(depressionAmt)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(sprite_get_xoffset)
ZK_FUNCTION(sprite_get_yoffset)
ZK_FUNCTION(sprite_get_bbox_left)
ZK_FUNCTION(sprite_get_bbox_right)
ZK_FUNCTION(sprite_get_bbox_top)
ZK_FUNCTION(sprite_get_bbox_bottom)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(device_mouse_check_button)
ZK_FUNCTION(device_mouse_check_button_pressed)
ZK_FUNCTION(point_in_rectangle)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_get_halign)
ZK_FUNCTION(draw_get_valign)
ZK_FUNCTION(draw_text_ext_transformed)
ZK_FUNCTION(camera_get_view_x)
ZK_FUNCTION(camera_get_view_y)

using widgets::kTouchDevices;

namespace {

// A corner of the touch area: 0 the top-left, 1 the bottom-right, one pixel
// past the bounding box.
zk::Value Corner(zk::Call& fn, int32_t which) {
    // The box is measured from the sprite's origin, so scaling keeps the origin fixed at x, y.
    // With x 200, origin 50, a box from 0 to 99 and scale 2, the left edge is 200 + (0 - 50) * 2 =
    // 100 and the right is 200 + (99 + 1 - 50) * 2 = 300.
    const zk::Value mask = fn.self[var::collisionMask];
    const zk::Value s = fn.self[var::scale];
    const zk::Value ox = fn.call(fun::sprite_get_xoffset, mask), oy = fn.call(fun::sprite_get_yoffset, mask);
    // hitboxScale stretches the touch area alone, horizontally then vertically; drawing never
    // reads it.
    const zk::Value hx = fn.self[var::hitboxScale][0], hy = fn.self[var::hitboxScale][1];
    if (which == 0)
        return widgets::Array({fn.self[var::x].Get() + (fn.call(fun::sprite_get_bbox_left, mask) - ox) * s * hx +
                                   fn.self[var::hitboxMargin][0],
                               fn.self[var::y].Get() + (fn.call(fun::sprite_get_bbox_top, mask) - oy) * s * hy +
                                   fn.self[var::hitboxMargin][2]});
    // The bounding box's right and bottom name the last pixel inside it, so 1 is added before
    // scaling to cover that pixel's full width. Margins are added after scaling, in the order
    // left, right, top, bottom: a negative left or a positive right widens the area.
    return widgets::Array({fn.self[var::x].Get() + (fn.call(fun::sprite_get_bbox_right, mask) + 1.0 - ox) * s * hx +
                               fn.self[var::hitboxMargin][1],
                           fn.self[var::y].Get() + (fn.call(fun::sprite_get_bbox_bottom, mask) + 1.0 - oy) * s * hy +
                               fn.self[var::hitboxMargin][3]});
}

// Whether device i is held inside the rectangle min..max (edges included).
bool HeldInside(zk::Call& fn, const zk::Value& i, const zk::Value& min, const zk::Value& max) {
    const zk::Value px = widgets::TouchAt(fn, i, 0), py = widgets::TouchAt(fn, i, 1);
    // This is true for a touch that began elsewhere and slid in; Update tells a fresh touch apart
    // itself.
    return static_cast<bool>(fn.call(fun::device_mouse_check_button, i, 1.0)) &&
           static_cast<bool>(fn.call(fun::point_in_rectangle, px, py, zk::At(min, 0), zk::At(min, 1), zk::At(max, 0),
                                     zk::At(max, 1)));
}

// The sprite drawn: the state's look while active, the inactive one otherwise.
zk::Value LookOf(zk::Call& fn) {
    // state is used directly as the index into sprites, so it must stay 0 or 1.
    if (fn.self[var::active].Get()) return fn.self[var::sprites][fn.self[var::state].Get().Int()];
    return fn.self[var::spritesInactive];
}

}  // namespace

// ---- UIButton

ZK_METHOD(UIButton, GetMinPt) { fn.ret(Corner(fn, 0)); }
ZK_METHOD(UIButton, GetMaxPt) { fn.ret(Corner(fn, 1)); }
// Takes one sprite, not an up and down pair, because LookOf returns the value as it is for
// drawing.
ZK_METHOD(UIButton, SetInactiveSprites) { fn.self[var::spritesInactive] = fn.arg(0); }

// Up: the first held device over the button decides (a fresh touch, or any
// hold with activateOnDrag) and ends the scan. Down: released when no held
// device is over it any more.
ZK_METHOD(UIButton, Update) {
    fn.line(2);
    // The position is overwritten on each update, before the active test, so an inactive button
    // still follows its element. Values written to x or y from outside last only until then.
    fn.self[var::x] = fn.callOn(fn.self.AsValue(), var::GetGlobalLeft);
    fn.self[var::y] = fn.callOn(fn.self.AsValue(), var::GetGlobalTop);
    fn.line(3);
    if (!fn.self[var::active].Get() || fn.self[var::ignoreInput].Get()) return;
    fn.line(4);
    // Must come after x and y are set, since the corners are measured from them. Calling by name
    // lets a derived type supply another touch area.
    const zk::Value min = fn.callOn(fn.self.AsValue(), var::GetMinPt);
    const zk::Value max = fn.callOn(fn.self.AsValue(), var::GetMaxPt);
    fn.line(5);
    // isPressed and isReleased are cleared here on each pass, so each marks only the update in
    // which the change happened.
    fn.self[var::isPressed] = zk::Value::Bool(false);
    fn.self[var::isReleased] = zk::Value::Bool(false);
    fn.self[var::isTouched] = zk::Value::Bool(false);
    if (fn.self[var::state].Get() == 0.0) {
        for (int32_t d = 0; d < kTouchDevices; ++d) {
            const zk::Value i = static_cast<double>(d);
            fn.line(8);
            if (!HeldInside(fn, i, min, max)) continue;
            fn.self[var::isTouched] = zk::Value::Bool(true);
            fn.line(10);
            // The device is already known to be held, so with activateOnDrag this is a press even
            // for a finger that slid on. Without it, such a finger sets isTouched but leaves the
            // button up.
            const bool press = fn.self[var::activateOnDrag].Get()
                                   ? static_cast<bool>(fn.call(fun::device_mouse_check_button, i, 1.0))
                                   : static_cast<bool>(fn.call(fun::device_mouse_check_button_pressed, i, 1.0));
            if (press) {
                fn.line(12);
                // The handler runs before isPressed and state change, so it still sees the button
                // up, and a value it writes to state is replaced just below.
                if (!fn.self[var::triggerOnRelease].Get()) fn.callValue(fn.self[var::OnClick], fn.self[var::arg]);
                fn.self[var::isPressed] = zk::Value::Bool(true);
                fn.self[var::state] = zk::Int64(1);
                fn.line(15);
                // Posted for every press, including one whose click waits for the release.
                Post(fn, GameEvent::BUTTON_TOUCHED, zk::NewStruct());
            }
            fn.line(17);
            if (fn.self[var::state].Get() == 1.0) fn.self[var::isDown] = zk::Value::Bool(true);
            break;
        }
        // A press and its release therefore always fall in different updates.
        return;
    }
    fn.line(21);
    int32_t count = 0;
    // Every device is counted, so with two fingers on the button, lifting one leaves count at 1
    // and the button stays down.
    for (int32_t d = 0; d < kTouchDevices; ++d) count += HeldInside(fn, static_cast<double>(d), min, max);
    fn.self[var::isTouched] = zk::Value::Bool(count > 0);
    if (count == 0) {
        fn.line(24);
        // Sliding off counts as a release just as lifting does, so it runs OnClick too. The
        // handler still sees state 1 and isReleased false.
        if (fn.self[var::triggerOnRelease].Get()) fn.callValue(fn.self[var::OnClick], fn.self[var::arg]);
        fn.self[var::isReleased] = zk::Value::Bool(true);
        fn.self[var::state] = zk::Int64(0);
        fn.self[var::isDown] = zk::Value::Bool(false);
    }
}

// At the view's position plus x, y, scaled, tinted and faded.
ZK_METHOD(UIButton, Draw) {
    // visible stops only the drawing; Update looks at active and ignoreInput instead.
    if (!fn.self[var::visible].Get()) return;
    const zk::Value camera = fn.builtin(var::view_camera)[0];
    fn.call(fun::draw_sprite_ext, LookOf(fn).Int(), 0.0, fn.call(fun::camera_get_view_x, camera) + fn.self[var::x],
            fn.call(fun::camera_get_view_y, camera) + fn.self[var::y], fn.self[var::scale], fn.self[var::scale], 0.0,
            fn.self[var::tint], fn.self[var::alpha]);
}

// An empty default, so Update can call OnClick without testing for a handler.
ZK_METHOD(UIButton, OnClick) {}

ZK_CONSTRUCTOR(UIButton) {
    fn.constructor(zkc_Script_UIElement_code,
                   {{var::GetMinPt, zkc_Method_UIButton_GetMinPt},
                    {var::GetMaxPt, zkc_Method_UIButton_GetMaxPt},
                    {var::SetInactiveSprites, zkc_Method_UIButton_SetInactiveSprites},
                    {var::Update, zkc_Method_UIButton_Update},
                    {var::Draw, zkc_Method_UIButton_Draw}});
    const zk::Value& up = fn.arg(0);
    const zk::Value& down = fn.arg(1);
    fn.self[var::state] = zk::Int64(0);
    fn.self[var::sprites] = widgets::Array({up, down});
    // The touch area comes from the up sprite in both states, so a down sprite of another size
    // does not change it.
    fn.self[var::collisionMask] = up;
    // Until SetInactiveSprites is called, an inactive button looks pressed.
    fn.self[var::spritesInactive] = down;
    fn.self[var::triggerOnRelease] = zk::Value::Bool(false);
    fn.self[var::isDown] = zk::Value::Bool(false);
    fn.self[var::isPressed] = zk::Value::Bool(false);
    fn.self[var::isReleased] = zk::Value::Bool(false);
    fn.self[var::scale] = 1.0;
    fn.self[var::hitboxScale] = widgets::Array({1.0, 1.0});
    fn.self[var::alpha] = 1.0;
    fn.self[var::ignoreInput] = zk::Value::Bool(false);
    fn.self[var::tint] = c_white;
    fn.self[var::hitboxMargin] = widgets::Array({0.0, 0.0, 0.0, 0.0});
    fn.self[var::activateOnDrag] = zk::Value::Bool(false);
    fn.self[var::isTouched] = zk::Value::Bool(false);
    fn.self[var::arg] = zk::Value::Undefined();
    // Kept as an instance field, which Update reads at each click, so assigning another function
    // to it changes the action.
    fn.self[var::OnClick] = fn.method(zkc_Method_UIButton_OnClick);
}

// ---- UITextButton

// The sprite at x, y without the view offset; the caption centred on the
// point moved by textAnchor, in textFont at textScale, wrapped at textWidth
// screen pixels, lowered by depressionAmt while the button is down; the
// alignment in force before is put back after it.
ZK_METHOD(UITextButton, Draw) {
    if (!fn.self[var::visible].Get()) return;
    fn.call(fun::draw_set_font, fn.self[var::textFont]);
    fn.call(fun::draw_sprite, LookOf(fn).Int(), 0.0, fn.self[var::x], fn.self[var::y]);
    fn.call(fun::draw_set_colour, fn.self[var::textColor]);
    // Any state but 0 lowers the caption, by 10 pixels with the default depressionAmt.
    const zk::Value shift = fn.self[var::state].Get() == 0.0 ? zk::Value(0.0) : fn.self[var::depressionAmt].Get();
    const zk::Value scale = fn.self[var::textScale];
    // Alignment is drawing state shared with everything drawn later, so it is saved before being
    // changed.
    const zk::Value halign = fn.call(fun::draw_get_halign), valign = fn.call(fun::draw_get_valign);
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 1.0);
    // Wrapping happens before scaling, hence the division: a textWidth of 300 at scale 0.5 wraps
    // at 600 and appears 300 wide. textScale must not be zero.
    fn.call(fun::draw_text_ext_transformed, fn.self[var::x].Get() + fn.self[var::textAnchor][0],
            fn.self[var::y].Get() + fn.self[var::textAnchor][1] + shift, fn.self[var::displayText], -1.0,
            fn.self[var::textWidth].Get() / scale, scale, scale, 0.0);
    fn.call(fun::draw_set_halign, halign);
    fn.call(fun::draw_set_valign, valign);
    // The colour goes to white rather than to its earlier value, and textFont stays selected.
    fn.call(fun::draw_set_colour, c_white);
}

ZK_METHOD(UITextButton, OnClick) {}

ZK_CONSTRUCTOR(UITextButton) {
    // The arguments are font, caption, up sprite and down sprite; the last two become UIButton's
    // first and second.
    fn.constructor(zkc_Script_UIButton_code, {{var::Draw, zkc_Method_UITextButton_Draw}}, fn.arg(2), fn.arg(3));
    fn.self[var::textFont] = fn.arg(0);
    fn.self[var::displayText] = fn.arg(1);
    fn.self[var::textColor] = c_white;
    fn.self[var::textScale] = 1.0;
    // By default the caption wraps at the up sprite's width, read once here.
    fn.self[var::textWidth] = fn.call(fun::sprite_get_width, fn.arg(2));
    fn.self[var::textAnchor] = widgets::Array({0.0, 0.0});
    fn.self[var::depressionAmt] = 10.0;
    // Has to follow the parent constructor, which stores its own handler in the same field.
    fn.self[var::OnClick] = fn.method(zkc_Method_UITextButton_OnClick);
}
