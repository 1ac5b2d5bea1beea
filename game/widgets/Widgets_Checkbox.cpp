// `UICheckbox`, a two-state toggle flipped by a touch that starts on it, and
// `UIButtonPrompt`, an optional icon beside an outlined, localised label,
// laid out left of its anchor point (right-anchored) or centred on it.
//   ---- UICheckbox
//   ---- UIButtonPrompt
#include "input/Input_Codes.h"
#include "widgets/Widgets.h"

#include <algorithm>
#include <cmath>

// Touches and clicks are tested against boxes computed from the same fields that place the
// pictures. The checkbox's Update refreshes x and y through the position getters it keeps from
// UIElement, asks its two corner methods for the touch area and flips `state`, which Draw uses to
// pick a sprite. The prompt replaces only Draw and relies on UIElement's Update for x and y.
// ButtonPromptClicked works out the prompt's layout a second time instead of sharing it with Draw,
// so a change to the spacing, the locale rules or the scales has to be made in both.
ZK_VARIABLE(state)
ZK_VARIABLE(sprites)
ZK_VARIABLE(collisionMask)
ZK_VARIABLE(scale)
ZK_VARIABLE(hitboxScale)
ZK_VARIABLE(isSelected)
ZK_VARIABLE(visible)
ZK_VARIABLE(active)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(mSprite)
ZK_VARIABLE(mSpriteScale)
ZK_VARIABLE(mSpriteImgIndex)
ZK_VARIABLE(mTextScale)
ZK_VARIABLE(mTextColor)
ZK_VARIABLE(mText)
ZK_VARIABLE(mOutlineOffset)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(textManager)
ZK_VARIABLE(SetSelected)
ZK_VARIABLE(GetMinPt)
ZK_VARIABLE(GetMaxPt)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(OnSelect)
ZK_VARIABLE(GetGlobalLeft)
ZK_VARIABLE(GetGlobalTop)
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
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(string_width)
ZK_FUNCTION(string_height)
ZK_FUNCTION(sprite_get_height)
ZK_FUNCTION(mouse_check_button_pressed)
ZK_FUNCTION(camera_get_view_x)
ZK_FUNCTION(camera_get_view_y)

// ---- UICheckbox

namespace {
// The touch area's corner: 0 top-left, 1 bottom-right (one pixel past the
// bounding box), scaled about the sprite's origin on x, y.
zk::Value CheckboxCorner(zk::Call& fn, int32_t which) {
    const zk::Value mask = fn.self[var::collisionMask];
    const zk::Value s = fn.self[var::scale];
    // The two factors widen the touch area across and down on top of `scale`, and the drawn
    // picture ignores them. With x 100, origin 8, box columns 2 to 13, scale 2 and factor 1.5, the
    // area runs from 100 - 6 × 3 = 82 to 100 + 6 × 3 = 118.
    const zk::Value hx = fn.self[var::hitboxScale][0], hy = fn.self[var::hitboxScale][1];
    const zk::Value ox = fn.call(fun::sprite_get_xoffset, mask), oy = fn.call(fun::sprite_get_yoffset, mask);
    if (which == 0)
        return widgets::Array({fn.self[var::x].Get() + (fn.call(fun::sprite_get_bbox_left, mask) - ox) * s * hx,
                               fn.self[var::y].Get() + (fn.call(fun::sprite_get_bbox_top, mask) - oy) * s * hy});
    // The right and bottom box values name the last covered pixel, so without the added 1 the area
    // would lose one scaled pixel on these sides.
    return widgets::Array({fn.self[var::x].Get() + (fn.call(fun::sprite_get_bbox_right, mask) + 1.0 - ox) * s * hx,
                           fn.self[var::y].Get() + (fn.call(fun::sprite_get_bbox_bottom, mask) + 1.0 - oy) * s * hy});
}
}  // namespace

// Sets the box from code without calling OnSelect. `isSelected` keeps the argument as given, while
// `state` is reduced to 0 or 1 because Draw uses it as an index.
ZK_METHOD(UICheckbox, SetSelected) {
    fn.self[var::isSelected] = fn.arg(0);
    fn.self[var::state] = zk::Int64(static_cast<bool>(fn.arg(0)) ? 1 : 0);
}
ZK_METHOD(UICheckbox, GetMinPt) { fn.ret(CheckboxCorner(fn, 0)); }
ZK_METHOD(UICheckbox, GetMaxPt) { fn.ret(CheckboxCorner(fn, 1)); }

// The first held device inside the area ends the scan; it toggles only when
// its touch began this step.
ZK_METHOD(UICheckbox, Update) {
    fn.line(2);
    // A hidden or inactive box returns before its position is refreshed. Draw tests `visible`
    // alone, so an inactive box is still drawn, at the position of its last full Update.
    if (!fn.self[var::visible].Get() || !fn.self[var::active].Get()) return;
    fn.line(3);
    // The position has to be stored before the corners are requested, since both corner methods
    // read x and y.
    fn.self[var::x] = fn.callOn(fn.self.AsValue(), var::GetGlobalLeft);
    fn.self[var::y] = fn.callOn(fn.self.AsValue(), var::GetGlobalTop);
    fn.line(5);
    const zk::Value min = fn.callOn(fn.self.AsValue(), var::GetMinPt);
    const zk::Value max = fn.callOn(fn.self.AsValue(), var::GetMaxPt);
    for (int32_t d = 0; d < widgets::kTouchDevices; ++d) {
        const zk::Value i = static_cast<double>(d);
        fn.line(8);
        const zk::Value px = widgets::TouchAt(fn, i, 0), py = widgets::TouchAt(fn, i, 1);
        if (!fn.call(fun::device_mouse_check_button, i, 1.0) ||
            !fn.call(fun::point_in_rectangle, px, py, zk::At(min, 0), zk::At(min, 1), zk::At(max, 0), zk::At(max, 1)))
            continue;
        if (fn.call(fun::device_mouse_check_button_pressed, i, 1.0)) {
            fn.line(11);
            // `state`, not `isSelected`, decides the direction of the flip. During the callback
            // `isSelected` already has the new value and `state` still the old one; `state` is
            // then written from the choice made before the call, whatever the callback stored
            // there.
            const bool selecting = fn.self[var::state].Get() == 0.0;
            fn.self[var::isSelected] = zk::Value::Bool(selecting);
            fn.callValue(fn.self[var::OnSelect]);
            fn.self[var::state] = zk::Int64(selecting ? 1 : 0);
        }
        // Stopping here lets one box flip at most once per step: two fingers landing on it
        // together would otherwise switch it on and straight off again.
        break;
    }
}

ZK_METHOD(UICheckbox, Draw) {
    if (!fn.self[var::visible].Get()) return;
    const zk::Value camera = fn.builtin(var::view_camera)[0];
    // The view's origin is added so that the box keeps its place on the screen when the camera
    // moves.
    fn.call(fun::draw_sprite_ext, fn.self[var::sprites][fn.self[var::state].Get().Int()], 0.0,
            fn.call(fun::camera_get_view_x, camera) + fn.self[var::x],
            fn.call(fun::camera_get_view_y, camera) + fn.self[var::y], fn.self[var::scale], fn.self[var::scale], 0.0,
            c_white, 1.0);
}

// The empty default lets Update call the handler without checking that one was set.
ZK_METHOD(UICheckbox, OnSelect) {}

ZK_CONSTRUCTOR(UICheckbox) {
    fn.constructor(zkc_Script_UIElement_code,
                   {{var::SetSelected, zkc_Method_UICheckbox_SetSelected},
                    {var::GetMinPt, zkc_Method_UICheckbox_GetMinPt},
                    {var::GetMaxPt, zkc_Method_UICheckbox_GetMaxPt},
                    {var::Update, zkc_Method_UICheckbox_Update},
                    {var::Draw, zkc_Method_UICheckbox_Draw},
                    {var::OnSelect, zkc_Method_UICheckbox_OnSelect}});
    fn.self[var::state] = zk::Int64(0);
    fn.self[var::sprites] = widgets::Array({fn.arg(0), fn.arg(1)});
    // The first sprite, the one for state 0, defines the touch area in both states, so flipping
    // the box does not change where it can be touched.
    fn.self[var::collisionMask] = fn.arg(0);
    fn.self[var::scale] = 1.0;
    fn.self[var::hitboxScale] = widgets::Array({1.0, 1.0});
    fn.self[var::isSelected] = zk::Value::Bool(false);
}

// ---- UIButtonPrompt

// Right layout: the icon on x, y and the label ending 4 pixels left of the
// icon's width. Centred layout: the label centred on x (x + 6 without an
// icon), the icon 8 pixels past half the label and icon widths. Outside EN
// and VI the label drops 8 × its scale.
ZK_METHOD(UIButtonPrompt, Draw) {
    const zk::Value locale = zk::On(zk::global[var::textManager].Get())[var::mLocale];
    const zk::Value textScale = fn.self[var::mTextScale];
    const zk::Value dy = (locale == 0.0 || locale == 11.0) ? zk::Value(0.0) : 8.0 * textScale;
    const zk::Value sprite = fn.self[var::mSprite];
    const zk::Value spriteScale = fn.self[var::mSpriteScale];
    const zk::Value x = fn.self[var::x], y = fn.self[var::y];
    auto icon = [&](const zk::Value& at) {
        fn.call(fun::draw_sprite_ext, sprite, fn.self[var::mSpriteImgIndex], at, y, spriteScale, spriteScale, 0.0,
                c_white, 1.0);
    };
    auto label = [&](const zk::Value& at) {
        fn.call(zkc_Script_draw_outline_text_localized, at, y + dy, fn.self[var::mText], textScale,
                fn.self[var::mTextColor], fn.self[var::mOutlineOffset]);
    };
    const zk::Value anchor = fn.self[var::hAnchor];
    // The full icon width is subtracted wherever the sprite's origin lies. With x 300 and an icon
    // 20 wide the label ends at 276; without an icon it ends at 296.
    if (anchor == 2.0) {
        fn.line(5);
        zk::Value w = 0.0;
        if (!widgets::Missing(sprite)) {
            w = fn.call(fun::sprite_get_width, sprite) * spriteScale;
            icon(x);
        }
        fn.call(zkc_Script_draw_set_font_localized);
        fn.call(fun::draw_set_halign, 2.0);
        fn.call(fun::draw_set_valign, 1.0);
        label(x - w - 4.0);
    } else if (anchor == 1.0) {
        fn.line(15);
        // The font is chosen before string_width, which measures with the current font.
        fn.call(zkc_Script_draw_set_font_localized);
        fn.call(fun::draw_set_halign, 1.0);
        fn.call(fun::draw_set_valign, 1.0);
        zk::Value tw = fn.call(fun::string_width, fn.self[var::mText]) * textScale;
        // Only the measured width shrinks for these locales, which moves the icon closer; the
        // label is still passed the full `textScale`. A width of 100 counts as 65.
        if (locale == 7.0 || locale == 8.0 || locale == 9.0) tw = tw * 0.65;
        if (!widgets::Missing(sprite)) {
            const zk::Value w = fn.call(fun::sprite_get_width, sprite) * spriteScale;
            // With a label 60 wide and an icon 20 wide the icon is drawn at x + 48. If its origin
            // is central it starts at x + 38, 8 past the label's end at x + 30.
            icon(x + (tw + w) * 0.5 + 8.0);
            label(x);
        } else {
            label(x + 6.0);
        }
    }
}

namespace widgets {

// The label's and the icon's boxes as Draw lays them out, a few view pixels
// more around them.
bool ButtonPromptClicked(zk::Call& fn, const zk::Value& prompt) {
    constexpr double kClickMargin = 4;
    // True only in the step in which the button goes down, so this has to be asked every step.
    if (!framework::TargetDesktopSetting() || !fn.call(fun::mouse_check_button_pressed, mb_left)) return false;
    const zk::Value locale = zk::On(zk::global[var::textManager].Get())[var::mLocale];
    const bool cjk = locale == 7.0 || locale == 8.0 || locale == 9.0;
    const double scale = zk::On(prompt)[var::mTextScale].Get().Real() * (cjk ? 0.65 : 1.0);
    // The drop uses the unreduced text scale, as Draw does; the 0.65 applies only to the label's
    // measured size.
    const double dy = (locale == 0.0 || locale == 11.0) ? 0.0 : 8.0 * zk::On(prompt)[var::mTextScale].Get().Real();
    const zk::Value text = zk::On(prompt)[var::mText];
    const zk::Value sprite = zk::On(prompt)[var::mSprite];
    const double x = zk::On(prompt)[var::x].Get().Real(), y = zk::On(prompt)[var::y].Get().Real();
    // Measuring needs the label's own font, and that font stays selected after the call.
    fn.call(zkc_Script_draw_set_font_localized);
    const double tw = fn.call(fun::string_width, text).Real() * scale;
    const double th = fn.call(fun::string_height, text).Real() * scale;
    double iconW = 0, iconH = 0, iconX = x, iconLeft = x, iconTop = y;
    if (!Missing(sprite)) {
        const double s = zk::On(prompt)[var::mSpriteScale].Get().Real();
        iconW = fn.call(fun::sprite_get_width, sprite).Real() * s;
        iconH = fn.call(fun::sprite_get_height, sprite).Real() * s;
        if (zk::On(prompt)[var::hAnchor].Get() == 1.0) iconX = x + (tw + iconW) * 0.5 + 8.0;
        // Draw places the sprite by its origin, so the scaled origin offset is taken off to reach
        // the top left corner of the box.
        iconLeft = iconX - fn.call(fun::sprite_get_xoffset, sprite).Real() * s;
        iconTop = y - fn.call(fun::sprite_get_yoffset, sprite).Real() * s;
    }
    double labelLeft = 0;
    if (zk::On(prompt)[var::hAnchor].Get() == 2.0) labelLeft = x - iconW - 4.0 - tw;
    else labelLeft = (Missing(sprite) ? x + 6.0 : x) - tw / 2;
    const double px = PointerInView(fn, 0).Real(), py = PointerInView(fn, 1).Real();
    const auto within = [&](double left, double top, double w, double h) {
        return px >= left - kClickMargin && px <= left + w + kClickMargin && py >= top - kClickMargin &&
               py <= top + h + kClickMargin;
    };
    // The label is drawn vertically centred, hence half its height above y + dy. Without the
    // `iconW > 0` test, a prompt with no icon would also accept clicks within 4 pixels of the bare
    // point x, y.
    return within(labelLeft, y + dy - th / 2, tw, th) || (iconW > 0 && within(iconLeft, iconTop, iconW, iconH));
}

}  // namespace widgets

ZK_CONSTRUCTOR(UIButtonPrompt) {
    fn.constructor(zkc_Script_UIElement_code, {{var::Draw, zkc_Method_UIButtonPrompt_Draw}});
    fn.self[var::mSprite] = fn.arg(0);
    fn.self[var::mSpriteScale] = 1.0;
    fn.self[var::mSpriteImgIndex] = 0.0;
    fn.self[var::mTextScale] = 1.0;
    fn.self[var::mTextColor] = c_white;
    fn.self[var::mText] = fn.arg(1);
    fn.self[var::mOutlineOffset] = 2.0;
    // Replaces the 0 set by UIElement, and works twice: it selects the right-hand layout in Draw
    // and makes `offset` count inwards from the parent's right edge. In a parent 320 wide starting
    // at 0, an offset of 10 gives x 310. With an anchor of 0, Draw would show nothing.
    fn.self[var::hAnchor] = zk::Int64(2);
}
