// The widgets the on-screen controls and the desktop prompts are made of,
// as far as they need them: an anchored element, the touch button with its
// own touch handling, the button prompt, the per-step update of the basic
// controls, the screen geometry beyond the four edges, and texts by key.
#include "framework/Framework.h"
#include "input/Input_Codes.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(active)
ZK_VARIABLE(state)
ZK_VARIABLE(sprites)
ZK_VARIABLE(collisionMask)
ZK_VARIABLE(spritesInactive)
ZK_VARIABLE(triggerOnRelease)
ZK_VARIABLE(isDown)
ZK_VARIABLE(isPressed)
ZK_VARIABLE(isReleased)
ZK_VARIABLE(isTouched)
ZK_VARIABLE(scale)
ZK_VARIABLE(hitboxScale)
ZK_VARIABLE(alpha)
ZK_VARIABLE(ignoreInput)
ZK_VARIABLE(tint)
ZK_VARIABLE(hitboxMargin)
ZK_VARIABLE(activateOnDrag)
ZK_VARIABLE(arg)
ZK_VARIABLE(OnClick)
ZK_VARIABLE(GetGlobalLeft)
ZK_VARIABLE(GetGlobalTop)
ZK_VARIABLE(GetMinPt)
ZK_VARIABLE(GetMaxPt)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(mSprite)
ZK_VARIABLE(mSpriteScale)
ZK_VARIABLE(mSpriteImgIndex)
ZK_VARIABLE(mText)
ZK_VARIABLE(mTextScale)
ZK_VARIABLE(mOutlineOffset)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(visible)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(camera_get_view_x)
ZK_FUNCTION(camera_get_view_y)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)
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
ZK_FUNCTION(draw_text_transformed)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(is_undefined)

ZK_DECLARE_SCRIPT(device_mouse_x_ext);
ZK_DECLARE_SCRIPT(device_mouse_y_ext);
ZK_DECLARE_SCRIPT(get_screen_top);
ZK_DECLARE_SCRIPT(get_screen_bottom);

using zk::Value;

namespace {
constexpr int32_t kTouchDevices = 10;
Value Camera(zk::Call& fn) { return fn.builtin(var::view_camera)[0]; }
Value Pair(const Value& a, const Value& b) {
    Value pair = zk::NewArray();
    zk::Store(pair, 0, a);
    zk::Store(pair, 1, b);
    return pair;
}
// The reference area's start plus the offset for an anchor at the start,
// the middle or the end.
Value Anchored(const Value& anchor, const Value& start, const Value& size, const Value& offset) {
    if (anchor == 1) return start + size / 2.0 + offset;
    if (anchor == 2) return start + size - offset;
    return start + offset;
}
}  // namespace

// ---- Screen geometry and texts

ZK_SCRIPT(get_screen_center_x) {  // stands in until "UI widgets and text"
    fn.ret(fn.call(fun::camera_get_view_x, Camera(fn)) + fn.call(fun::camera_get_view_width, Camera(fn)) * 0.5);
}
ZK_SCRIPT(get_screen_center_y) {  // stands in until "UI widgets and text"
    fn.ret(fn.call(fun::camera_get_view_y, Camera(fn)) + fn.call(fun::camera_get_view_height, Camera(fn)) * 0.5);
}
// The margin that centres a layout made for 320 units within the view's height.
ZK_SCRIPT(get_offset_y) {  // stands in until "UI widgets and text"
    fn.ret((fn.call(zkc_Script_get_screen_bottom) - fn.call(zkc_Script_get_screen_top) - 320.0) / 2.0);
}
// The key itself: no text table is read.
ZK_SCRIPT(get_text) { fn.ret(fn.arg(0)); }  // stands in until "UI widgets and text"

// ---- The anchored element

// The view of camera 0 is the reference area, with its left and top at 0.
ZK_METHOD(UIElement, GetGlobalLeft) {
    fn.ret(Anchored(fn.self[var::hAnchor], 0.0, fn.call(fun::camera_get_view_width, Camera(fn)), zk::At(fn.self[var::offset], 0)));
}
ZK_METHOD(UIElement, GetGlobalTop) {
    fn.ret(Anchored(fn.self[var::vAnchor], 0.0, fn.call(fun::camera_get_view_height, Camera(fn)), zk::At(fn.self[var::offset], 1)));
}
ZK_METHOD(UIElement, Update) {
    fn.self[var::x] = fn.callOn(fn.self.AsValue(), var::GetGlobalLeft);
    fn.self[var::y] = fn.callOn(fn.self.AsValue(), var::GetGlobalTop);
}
ZK_METHOD(UIElement, Draw) {}
ZK_CONSTRUCTOR(UIElement) {  // stands in until "UI widgets and text"
    fn.constructor({{var::GetGlobalLeft, zkc_Method_UIElement_GetGlobalLeft},
                    {var::GetGlobalTop, zkc_Method_UIElement_GetGlobalTop},
                    {var::Update, zkc_Method_UIElement_Update},
                    {var::Draw, zkc_Method_UIElement_Draw}});
    fn.self[var::x] = 0.0;
    fn.self[var::y] = 0.0;
    fn.self[var::hAnchor] = 0.0;
    fn.self[var::vAnchor] = 0.0;
    fn.self[var::offset] = Pair(0.0, 0.0);
    fn.self[var::active] = Value::Bool(true);
    fn.self[var::visible] = Value::Bool(true);
}

// ---- The touch button

namespace {
// One corner of the touch area: the collision mask's box from its origin,
// scaled, plus the margins.
Value Corner(zk::Call& fn, bool max) {
    Value mask = fn.self[var::collisionMask];
    Value scale = fn.self[var::scale];
    Value hitbox = fn.self[var::hitboxScale];
    Value margin = fn.self[var::hitboxMargin];
    Value ox = fn.call(fun::sprite_get_xoffset, mask), oy = fn.call(fun::sprite_get_yoffset, mask);
    Value left = max ? fn.call(fun::sprite_get_bbox_right, mask) + 1.0 : fn.call(fun::sprite_get_bbox_left, mask);
    Value top = max ? fn.call(fun::sprite_get_bbox_bottom, mask) + 1.0 : fn.call(fun::sprite_get_bbox_top, mask);
    return Pair(fn.self[var::x].Get() + (left - ox) * scale * zk::At(hitbox, 0) + zk::At(margin, max ? 1 : 0),
                fn.self[var::y].Get() + (top - oy) * scale * zk::At(hitbox, 1) + zk::At(margin, max ? 3 : 2));
}
}  // namespace

ZK_METHOD(UIButton, GetMinPt) { fn.ret(Corner(fn, false)); }
ZK_METHOD(UIButton, GetMaxPt) { fn.ret(Corner(fn, true)); }

// Positions the button; when active and not ignoring input, a held touch
// over it presses it (a fresh one unless activateOnDrag), and it is
// released when no held touch is over it any more.
ZK_METHOD(UIButton, Update) {
    zk::Value self = fn.self.AsValue();
    fn.self[var::x] = fn.callOn(self, var::GetGlobalLeft);
    fn.self[var::y] = fn.callOn(self, var::GetGlobalTop);
    if (!fn.self[var::active].Get() || fn.self[var::ignoreInput].Get()) return;
    Value min = fn.callOn(self, var::GetMinPt), max = fn.callOn(self, var::GetMaxPt);
    auto over = [&](double i) {
        return fn.call(fun::device_mouse_check_button, i, mb_left) &&
               fn.call(fun::point_in_rectangle, fn.call(zkc_Script_device_mouse_x_ext, i),
                       fn.call(zkc_Script_device_mouse_y_ext, i), zk::At(min, 0), zk::At(min, 1), zk::At(max, 0),
                       zk::At(max, 1));
    };
    fn.self[var::isPressed] = Value::Bool(false);
    fn.self[var::isReleased] = Value::Bool(false);
    fn.self[var::isTouched] = Value::Bool(false);
    if (fn.self[var::state].Get() == 0) {
        for (int32_t i = 0; i < kTouchDevices; ++i) {
            if (!over(i)) continue;
            fn.self[var::isTouched] = Value::Bool(true);
            const bool press = fn.self[var::activateOnDrag].Get()
                                   ? static_cast<bool>(fn.call(fun::device_mouse_check_button, double(i), mb_left))
                                   : static_cast<bool>(fn.call(fun::device_mouse_check_button_pressed, double(i), mb_left));
            if (press) {
                if (!fn.self[var::triggerOnRelease].Get()) fn.callValue(fn.self[var::OnClick].Get(), fn.self[var::arg].Get());
                fn.self[var::isPressed] = Value::Bool(true);
                fn.self[var::state] = zk::Int64(1);
                fn.call(zkc_Script_trigger_event, zk::Event(GameEvent::BUTTON_TOUCHED), zk::NewStruct());
            }
            if (fn.self[var::state].Get() == 1) fn.self[var::isDown] = Value::Bool(true);
            return;
        }
        return;
    }
    int32_t count = 0;
    for (int32_t i = 0; i < kTouchDevices; ++i) count += over(i) ? 1 : 0;
    fn.self[var::isTouched] = Value::Bool(count > 0);
    if (count > 0) return;
    if (fn.self[var::triggerOnRelease].Get()) fn.callValue(fn.self[var::OnClick].Get(), fn.self[var::arg].Get());
    fn.self[var::isReleased] = Value::Bool(true);
    fn.self[var::state] = zk::Int64(0);
    fn.self[var::isDown] = Value::Bool(false);
}

ZK_METHOD(UIButton, Draw) {
    if (!fn.self[var::visible].Get()) return;
    Value sprite = fn.self[var::active].Get() ? zk::At(fn.self[var::sprites], fn.self[var::state].Get().Int())
                                              : fn.self[var::spritesInactive].Get();
    fn.call(fun::draw_sprite_ext, sprite, 0.0, fn.call(fun::camera_get_view_x, Camera(fn)) + fn.self[var::x].Get(),
            fn.call(fun::camera_get_view_y, Camera(fn)) + fn.self[var::y].Get(), fn.self[var::scale], fn.self[var::scale],
            0.0, fn.self[var::tint], fn.self[var::alpha]);
}

// OnClick = function() {};
ZK_ANONYMOUS(UIButton, 1) {}
ZK_CONSTRUCTOR(UIButton) {  // stands in until "UI widgets and text"
    fn.constructor(zkc_Script_UIElement_code,
                   {{var::GetMinPt, zkc_Method_UIButton_GetMinPt},
                    {var::GetMaxPt, zkc_Method_UIButton_GetMaxPt},
                    {var::Update, zkc_Method_UIButton_Update},
                    {var::Draw, zkc_Method_UIButton_Draw}});
    fn.self[var::state] = zk::Int64(0);
    fn.self[var::sprites] = Pair(fn.arg(0), fn.arg(1));
    fn.self[var::collisionMask] = fn.arg(0);
    fn.self[var::spritesInactive] = fn.arg(1);
    fn.self[var::triggerOnRelease] = Value::Bool(false);
    fn.self[var::isDown] = Value::Bool(false);
    fn.self[var::isPressed] = Value::Bool(false);
    fn.self[var::isReleased] = Value::Bool(false);
    fn.self[var::scale] = 1.0;
    fn.self[var::hitboxScale] = Pair(1.0, 1.0);
    fn.self[var::alpha] = 1.0;
    fn.self[var::ignoreInput] = Value::Bool(false);
    fn.self[var::tint] = c_white;
    Value margin = zk::NewArray();
    for (int32_t i = 0; i < 4; ++i) zk::Store(margin, i, 0.0);
    fn.self[var::hitboxMargin] = margin;
    fn.self[var::activateOnDrag] = Value::Bool(false);
    fn.self[var::isTouched] = Value::Bool(false);
    fn.self[var::arg] = Value::Undefined();
    fn.self[var::OnClick] = fn.method(zkc_Anon_1_UIButton);
}

// ---- The button prompt

// The icon at (x, y), then the caption with a dark outline: right-anchored
// prompts end the caption left of the icon, centred ones centre it on x.
ZK_METHOD(UIButtonPrompt, Draw) {
    Value anchor = fn.self[var::hAnchor];
    if (anchor != 1 && anchor != 2) return;
    Value x = fn.self[var::x], y = fn.self[var::y];
    Value sprite = fn.self[var::mSprite];
    Value width = 0.0;
    if (!fn.call(fun::is_undefined, sprite)) {
        width = fn.call(fun::sprite_get_width, sprite) * fn.self[var::mSpriteScale];
        fn.call(fun::draw_sprite_ext, sprite, fn.self[var::mSpriteImgIndex], x, y, fn.self[var::mSpriteScale],
                fn.self[var::mSpriteScale], 0.0, c_white, 1.0);
    }
    Value textX = anchor == 2 ? x - width : x + width / 2.0;
    fn.call(fun::draw_set_halign, anchor == 2 ? fa_right : fa_center);
    fn.call(fun::draw_set_valign, fa_middle);
    Value scale = fn.self[var::mTextScale], outline = fn.self[var::mOutlineOffset];
    fn.call(fun::draw_set_colour, 1710618.0);
    for (double dx : {-1.0, 1.0})
        for (double dy : {-1.0, 1.0})
            fn.call(fun::draw_text_transformed, textX + outline * dx, y + outline * dy, fn.self[var::mText], scale, scale, 0.0);
    fn.call(fun::draw_set_colour, c_white);
    fn.call(fun::draw_text_transformed, textX, y, fn.self[var::mText], scale, scale, 0.0);
    fn.call(fun::draw_set_halign, fa_left);
    fn.call(fun::draw_set_valign, fa_top);
}
ZK_CONSTRUCTOR(UIButtonPrompt) {  // stands in until "UI widgets and text"
    fn.constructor(zkc_Script_UIElement_code, {{var::Draw, zkc_Method_UIButtonPrompt_Draw}});
    fn.self[var::mSprite] = fn.arg(0);
    fn.self[var::mSpriteScale] = 1.0;
    fn.self[var::mSpriteImgIndex] = 0.0;
    fn.self[var::mTextScale] = 1.0;
    fn.self[var::mText] = fn.arg(1);
    fn.self[var::mOutlineOffset] = 1.0;
}

// ---- The basic controls' step

// function update_basic_buttons(left, right, jump, zone) {
//     if (left == undefined) return;
//     left.Update(dt); right.Update(dt); zone.y = left.y; zone.Update(); jump.Update(dt);
// }
ZK_SCRIPT(update_basic_buttons) {  // stands in until "UI widgets and text"
    if (fn.call(fun::is_undefined, fn.arg(0))) return;
    fn.callOn(fn.arg(0), var::Update, zk::global[var::dt]);
    fn.callOn(fn.arg(1), var::Update, zk::global[var::dt]);
    zk::On(fn.arg(3))[var::y] = zk::On(fn.arg(0))[var::y].Get();
    fn.callOn(fn.arg(3), var::Update);
    fn.callOn(fn.arg(2), var::Update, zk::global[var::dt]);
}
