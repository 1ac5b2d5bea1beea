// Selectable option lists: `SelectableOptionsContainer`, a vertical menu of
// text options (`SelectableOption`) and meter options (`MeterOption`) with
// exactly one highlighted entry. The owning screen moves the highlight and
// activates entries; the list itself only reads "left" and "right" to sweep
// a highlighted meter. The highlighted entry wobbles, fading out over a
// third of a second after it loses the highlight.
//   ---- SelectableOptionsContainer
//   ---- SelectableOption
//   ---- MeterOption
#include "content/Game_Assets.h"
#include "input/Input_Codes.h"
#include "widgets/Widgets.h"

#include <cmath>

ZK_VARIABLE(mIndex)
ZK_VARIABLE(mOptionSep)
ZK_VARIABLE(mMeterOptionSep)
ZK_VARIABLE(_currOffsetY)
ZK_VARIABLE(_meterOptions)
ZK_VARIABLE(elements)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mText)
ZK_VARIABLE(mCaption)
ZK_VARIABLE(mIsHighlighted)
ZK_VARIABLE(mDrawArrows)
ZK_VARIABLE(mTurnsByMarks)
ZK_VARIABLE(mTextOffsetY)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mActiveElapsed)
ZK_VARIABLE(mInnerScale)
ZK_VARIABLE(mDefaultColor)
ZK_VARIABLE(mHighlightColor)
ZK_VARIABLE(mTag)
ZK_VARIABLE(mProgress)
ZK_VARIABLE(mProgressColor)
ZK_VARIABLE(mBaseSprite)
ZK_VARIABLE(mBaseOffsetX)
ZK_VARIABLE(mSlideOffset)
ZK_VARIABLE(mSlideWidth)
ZK_VARIABLE(mKnobSprite)
ZK_VARIABLE(mKnobOffsetY)
ZK_VARIABLE(mKnobPos)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(OnSelected)
ZK_VARIABLE(OnHighlight)
ZK_VARIABLE(OnUnhighlight)
ZK_VARIABLE(OnValueChanged)
ZK_VARIABLE(CheckButton)
ZK_VARIABLE(SetOption)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(AddMeterOption)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(NextOption)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(GetOptionByTag)
ZK_VARIABLE(GetGlobalLeft)
ZK_VARIABLE(GetGlobalTop)
ZK_VARIABLE(GetStringWidth)
ZK_VARIABLE(GetStringHeight)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(_pointerX)
ZK_VARIABLE(_pointerY)
ZK_VARIABLE(_pointerMeter)
ZK_VARIABLE(_pointerStep)
ZK_VARIABLE(_pointerOpened)
ZK_VARIABLE(width)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_set)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(variable_struct_exists)
ZK_FUNCTION(mouse_check_button)
ZK_FUNCTION(mouse_check_button_pressed)
ZK_FUNCTION(clamp)
ZK_FUNCTION(max)
ZK_FUNCTION(sin)
ZK_FUNCTION(string_width)
ZK_FUNCTION(string_height_ext)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(camera_get_view_x)
ZK_FUNCTION(camera_get_view_y)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)

namespace {
// Text colours (red 163, green 190, blue 171; red 221, green 203, blue 36).
constexpr double kDefaultColour = 11255459;
constexpr double kHighlightColour = 2411485;
// The meter fill (red 215, green 171, blue 39), 4 pixels high.
constexpr double kFillColour = 2599895;
constexpr double kFillHeight = 4;
// How far below the option its meter bar hangs.
constexpr double kMeterDrop = 22;
// How far above an option's top its row begins (the highlighted text rises 3).
constexpr double kRowLead = 4;

zk::Value ListAt(zk::Call& fn, const zk::Value& list, const zk::Value& i) {
    return fn.call(fun::ds_list_find_value, list, i);
}
zk::Value Current(zk::Call& fn) { return ListAt(fn, fn.self[var::elements], fn.self[var::mIndex]); }

// A new option's place in the list: centred, `offset[1]` down from the top;
// the first option of an empty list takes the highlight. Then it is linked.
void Append(zk::Call& fn, const zk::Value& option, const zk::VariableName& separation) {
    zk::On(option)[var::hAnchor] = zk::Int64(1);
    zk::On(option)[var::vAnchor] = zk::Int64(0);
    const zk::Value count = fn.call(fun::ds_list_size, fn.self[var::elements]);
    zk::On(option)[var::offset][1] = fn.self[var::_currOffsetY].Get();
    fn.self[var::_currOffsetY] += fn.self[separation];
    if (count == 0.0) fn.callOn(option, var::OnHighlight);
    fn.callOn(fn.self.AsValue(), var::AddElement, option);
}

// The option's clock and wobble strength (full while highlighted, falling
// to 0 in a third of a second afterwards).
void Animate(zk::Call& fn) {
    const zk::Value step = zk::global[var::dt];
    fn.self[var::mElapsed] += step;
    if (fn.self[var::mIsHighlighted].Get()) {
        fn.self[var::mActiveElapsed] = 1.0;
    } else {
        fn.self[var::mActiveElapsed] -= step * 3.0;
        fn.self[var::mActiveElapsed] = fn.call(fun::max, 0.0, fn.self[var::mActiveElapsed]);
    }
}

// The view's origin plus the option's position; the wobble (ox, oy).
struct Placement {
    zk::Value vx, vy, ox, oy;
};
Placement Place(zk::Call& fn) {
    const zk::Value camera = fn.builtin(var::view_camera)[0];
    const zk::Value t = fn.self[var::mElapsed], a = fn.self[var::mActiveElapsed];
    return {fn.call(fun::camera_get_view_x, camera) + fn.self[var::x], fn.call(fun::camera_get_view_y, camera) +
                                                                           fn.self[var::y],
            fn.call(fun::sin, t * 20.0) * 0.5 * a, fn.call(fun::sin, t * 20.0 + 0.2) * 0.5 * a};
}

// The locale's font, centred, top-aligned; then the text's drop shadow and
// the text itself at `scale`, in the highlight or the default colour.
void DrawLabel(zk::Call& fn, const Placement& p, const zk::Value& text, const zk::Value& scale) {
    fn.call(zkc_Script_draw_set_font_localized);
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 0.0);
    const zk::Value x = p.vx + p.ox;
    const zk::Value y = p.vy + p.oy + fn.self[var::mTextOffsetY];
    fn.call(zkc_Script_draw_outline_text_localized, x, y + 3.0, text, scale, widgets::kOutlineColour, 2.0,
            widgets::kOutlineColour);
    const zk::Value colour =
        fn.self[var::mIsHighlighted].Get() ? fn.self[var::mHighlightColor].Get() : fn.self[var::mDefaultColor].Get();
    fn.call(zkc_Script_draw_outline_text_localized, x, y, text, scale, colour);
}

// ---- A desktop window's pointer
//
// Over a list in a desktop window the pointer acts on the rows of its
// entries (each as wide as the list and as high as its separation): moving
// onto an entry highlights it, a click on a text entry highlights it and is
// the step's "select" press (the owning screen acts on it as on the key), and
// a meter follows the pointer while it stays down after a click on its row.
// The list keeps the pointer's last place and the meter held, and the step
// it last looked: a list updated for the first time, or again after a step
// without its update (its screen was covered or closed), takes the pointer
// where it is as seen, so that only a move since highlights an entry, and
// takes no click in that step (the click that closed the screen above). A
// list on a page turner's hidden page leaves the pointer alone, as if not
// updated: the pages share one place and only the page on show is drawn.

bool IsMeter(zk::Call& fn, const zk::Value& option) {
    const zk::Value meters = fn.self[var::_meterOptions];
    const zk::Value m = fn.call(fun::ds_list_size, meters);
    for (zk::Value i = 0; i < m; ++i)
        if (ListAt(fn, meters, i) == option) return true;
    return false;
}

// The entry whose row holds (px, py), in view pixels; -1 when none.
double EntryAt(zk::Call& fn, const zk::Value& px, const zk::Value& py) {
    const zk::Value left = fn.self[var::x];
    if (px < left || !(px < left + fn.self[var::width])) return -1;
    const zk::Value list = fn.self[var::elements];
    const zk::Value n = fn.call(fun::ds_list_size, list);
    for (zk::Value i = 0; i < n; ++i) {
        const zk::Value option = ListAt(fn, list, i);
        const zk::Value top = zk::On(option)[var::y].Get() - kRowLead;
        const zk::Value sep = IsMeter(fn, option) ? fn.self[var::mMeterOptionSep] : fn.self[var::mOptionSep];
        if (!(py < top) && py < top + sep) return i.Real();
    }
    return -1;
}

void Highlight(zk::Call& fn, double index) {
    if (fn.self[var::mIndex].Get() == index) return;
    fn.callOn(Current(fn), var::OnUnhighlight);
    fn.self[var::mIndex] = index;
    fn.callOn(Current(fn), var::OnHighlight);
    Post(fn, GameEvent::OPTION_HIGHLIGHTED);
}

// The meter's value at the pointer's x: its place along the fill.
void Slide(zk::Call& fn, const zk::Value& meter, const zk::Value& px) {
    const zk::Value start = zk::On(meter)[var::x].Get() + zk::On(meter)[var::mBaseOffsetX] +
                            zk::On(meter)[var::mSlideOffset][0];
    const zk::Value old = zk::On(meter)[var::mProgress];
    const zk::Value now = fn.call(fun::clamp, (px - start) / zk::On(meter)[var::mSlideWidth], 0.0, 1.0);
    if (old == now) return;
    zk::On(meter)[var::mProgress] = now;
    fn.callOn(meter, var::OnValueChanged);
}

// The highlighted entry's marks, when it turns its setting either way (its
// owner sets mTurnsByMarks): a click in its row left or right of its text,
// where the marks stand (beyond the list's sides under a long text), is -1
// or 1, to be taken as "left" or "right"; anywhere else 0.
constexpr double kMarkReach = 12;
double MarkClicked(zk::Call& fn, const zk::Value& option, const zk::Value& px, const zk::Value& py) {
    if (!fn.call(fun::variable_struct_exists, option, ZK_STR("mTurnsByMarks")) ||
        !zk::On(option)[var::mTurnsByMarks].Get())
        return 0;
    const zk::Value top = zk::On(option)[var::y].Get() - kRowLead;
    if (py < top || !(py < top + fn.self[var::mOptionSep])) return 0;
    // Measured in the font the entry is drawn in, as its marks are placed.
    fn.call(zkc_Script_draw_set_font_localized);
    const zk::Value half = fn.callOn(option, var::GetStringWidth, zk::On(option)[var::mText].Get()) / 2.0;
    const zk::Value middle = zk::On(option)[var::x];
    if (px < middle - half) return px < middle - half - kMarkReach ? 0 : -1;
    if (!(px < middle + half)) return px < middle + half + kMarkReach ? 1 : 0;
    return 0;
}

void Point(zk::Call& fn) {
    const zk::Value px = widgets::PointerInView(fn, 0), py = widgets::PointerInView(fn, 1);
    const double step = static_cast<double>(framework::StepNumber());
    const bool opening = !fn.call(fun::variable_struct_exists, fn.self.AsValue(), ZK_STR("_pointerStep")) ||
                         fn.self[var::_pointerStep].Get() < zk::Value(step - 1);
    fn.self[var::_pointerStep] = step;
    if (opening) {
        fn.self[var::_pointerOpened] = step;
        fn.self[var::_pointerX] = px;
        fn.self[var::_pointerY] = py;
        fn.self[var::_pointerMeter] = zk::Value::Undefined();
        return;
    }
    const bool moved = fn.self[var::_pointerX].Get() != px || fn.self[var::_pointerY].Get() != py;
    fn.self[var::_pointerX] = px;
    fn.self[var::_pointerY] = py;
    const zk::Value held = fn.self[var::_pointerMeter];
    if (!fn.call(fun::is_undefined, held)) {
        if (fn.call(fun::mouse_check_button, mb_left)) return Slide(fn, held, px);
        fn.self[var::_pointerMeter] = zk::Value::Undefined();
    }
    // A click in the step the list opened was made on the screen before it.
    const bool clicked = static_cast<bool>(fn.call(fun::mouse_check_button_pressed, mb_left)) &&
                         fn.self[var::_pointerOpened].Get() != zk::Value(step);
    if (!moved && !clicked) return;
    if (clicked) {
        const double side = MarkClicked(fn, Current(fn), px, py);
        if (side != 0) return input::ClickPress(side < 0 ? "left" : "right");
    }
    const double index = EntryAt(fn, px, py);
    if (index < 0) return;
    Highlight(fn, index);
    if (!clicked) return;
    const zk::Value option = Current(fn);
    if (!IsMeter(fn, option)) return input::ClickPress("select");
    fn.self[var::_pointerMeter] = option;
    Slide(fn, option, px);
}

}  // namespace

// ---- SelectableOptionsContainer

// SetOption = function(i) { mIndex = i; every element.OnUnhighlight(); elements[| mIndex].OnHighlight(); };
ZK_METHOD(SelectableOptionsContainer, SetOption) {
    fn.self[var::mIndex] = fn.arg(0);
    const zk::Value list = fn.self[var::elements];
    const zk::Value n = fn.call(fun::ds_list_size, list);
    for (zk::Value i = 0; i < n; ++i) fn.callOn(ListAt(fn, list, i), var::OnUnhighlight);
    fn.callOn(Current(fn), var::OnHighlight);
}

ZK_METHOD(SelectableOptionsContainer, Update) {
    const zk::Value& a = fn.arg(0);
    fn.self[var::x] = fn.callOn(fn.self.AsValue(), var::GetGlobalLeft);
    fn.self[var::y] = fn.callOn(fn.self.AsValue(), var::GetGlobalTop);
    const zk::Value list = fn.self[var::elements];
    const zk::Value n = fn.call(fun::ds_list_size, list);
    for (zk::Value i = 0; i < n; ++i) fn.callOn(ListAt(fn, list, i), var::Update, a);
    for (zk::Value i = 0; i < n; ++i) fn.callOn(ListAt(fn, list, i), var::PostUpdate, a);
    if (framework::TargetDesktopSetting() && !widgets::OnHiddenPage()) Point(fn);
    // The highlighted meter follows "right" minus "left", one range a second
    // of the unpaused clock, clamped on every step it is highlighted.
    const zk::Value meters = fn.self[var::_meterOptions];
    const zk::Value m = fn.call(fun::ds_list_size, meters);
    const zk::Value current = Current(fn);
    for (zk::Value i = 0; i < m; ++i) {
        const zk::Value meter = ListAt(fn, meters, i);
        if (meter != current) continue;
        const zk::Value input = zk::global[var::inputManager];
        const zk::Value direction = fn.callOn(input, var::CheckButton, ZK_STR("right")).Real() -
                                    fn.callOn(input, var::CheckButton, ZK_STR("left")).Real();
        const zk::Value old = zk::On(meter)[var::mProgress];
        zk::On(meter)[var::mProgress] = old + direction * zk::global[var::dt2];
        zk::On(meter)[var::mProgress] = fn.call(fun::clamp, zk::On(meter)[var::mProgress], 0.0, 1.0);
        if (old != zk::On(meter)[var::mProgress].Get()) fn.callOn(meter, var::OnValueChanged);
    }
}

// AddOption(text, onSelected, tag): yields undefined.
ZK_METHOD(SelectableOptionsContainer, AddOption) {
    const zk::Value tag = widgets::ArgOr(fn, 2, ZK_STR(""));
    const zk::Value option = zk::New(fn, zkc_Script_SelectableOption_code);
    zk::On(option)[var::mText] = fn.arg(0);
    zk::On(option)[var::OnSelected] = fn.arg(1);
    zk::On(option)[var::mTag] = tag;
    Append(fn, option, var::mOptionSep);
}

// AddMeterOption(caption, progress, tag): yields the new option.
ZK_METHOD(SelectableOptionsContainer, AddMeterOption) {
    const zk::Value tag = widgets::ArgOr(fn, 2, ZK_STR(""));
    const zk::Value option = zk::New(fn, zkc_Script_MeterOption_code);
    zk::On(option)[var::mCaption] = fn.arg(0);
    zk::On(option)[var::OnSelected] = zk::Value::Undefined();
    zk::On(option)[var::mProgress] = fn.arg(1);
    zk::On(option)[var::mTag] = tag;
    Append(fn, option, var::mMeterOptionSep);
    fn.call(fun::ds_list_add, fn.self[var::_meterOptions], option);
    fn.ret(option);
}

// NextOption(step): wraps to the far end (not by the remainder) and always
// posts the highlight-moved event.
ZK_METHOD(SelectableOptionsContainer, NextOption) {
    const zk::Value count = fn.call(fun::ds_list_size, fn.self[var::elements]);
    fn.callOn(Current(fn), var::OnUnhighlight);
    fn.self[var::mIndex] += fn.arg(0);
    if (fn.self[var::mIndex].Get() < 0.0) fn.self[var::mIndex] = count - 1.0;
    else if (fn.self[var::mIndex].Get() >= count) fn.self[var::mIndex] = 0.0;
    fn.callOn(Current(fn), var::OnHighlight);
    Post(fn, GameEvent::OPTION_HIGHLIGHTED);
}

ZK_METHOD(SelectableOptionsContainer, SelectCurrentOption) {
    const zk::Value selected = zk::On(Current(fn))[var::OnSelected];
    if (!fn.call(fun::is_undefined, selected)) fn.callValue(selected);
}

ZK_METHOD(SelectableOptionsContainer, GetOptionByTag) {
    const zk::Value list = fn.self[var::elements];
    const zk::Value n = fn.call(fun::ds_list_size, list);
    for (zk::Value i = 0; i < n; ++i) {
        const zk::Value option = ListAt(fn, list, i);
        if (zk::On(option)[var::mTag].Get() == fn.arg(0)) return fn.ret(option);
    }
}

ZK_METHOD(SelectableOptionsContainer, Cleanup) {
    const zk::Value list = fn.self[var::elements];
    const zk::Value n = fn.call(fun::ds_list_size, list);
    for (zk::Value i = 0; i < n; ++i) fn.call(fun::ds_list_set, list, i, zk::Value::Undefined());
    fn.call(fun::ds_list_destroy, list);
    fn.call(fun::ds_list_destroy, fn.self[var::_meterOptions]);
}

// SelectableOptionsContainer(width, height)
ZK_CONSTRUCTOR(SelectableOptionsContainer) {
    fn.constructor(zkc_Script_UIContainer_code,
                   {{var::SetOption, zkc_Method_SelectableOptionsContainer_SetOption},
                    {var::Update, zkc_Method_SelectableOptionsContainer_Update},
                    {var::AddOption, zkc_Method_SelectableOptionsContainer_AddOption},
                    {var::AddMeterOption, zkc_Method_SelectableOptionsContainer_AddMeterOption},
                    {var::NextOption, zkc_Method_SelectableOptionsContainer_NextOption},
                    {var::SelectCurrentOption, zkc_Method_SelectableOptionsContainer_SelectCurrentOption},
                    {var::GetOptionByTag, zkc_Method_SelectableOptionsContainer_GetOptionByTag},
                    {var::Cleanup, zkc_Method_SelectableOptionsContainer_Cleanup}},
                   fn.arg(0), fn.arg(1));
    fn.self[var::mIndex] = 0.0;
    fn.self[var::mOptionSep] = 22.0;
    fn.self[var::mMeterOptionSep] = 50.0;
    fn.self[var::_currOffsetY] = 0.0;
    fn.self[var::_meterOptions] = fn.call(fun::ds_list_create);
}

// ---- SelectableOption

ZK_METHOD(SelectableOption, Nothing) {}
ZK_METHOD(SelectableOption, OnHighlight) {
    fn.self[var::mIsHighlighted] = zk::Value::Bool(true);
    fn.self[var::mScale] = 1.2;
    fn.self[var::mTextOffsetY] = -3.0;
}
ZK_METHOD(SelectableOption, OnUnhighlight) {
    fn.self[var::mIsHighlighted] = zk::Value::Bool(false);
    fn.self[var::mScale] = 1.0;
    fn.self[var::mTextOffsetY] = 0.0;
}

ZK_METHOD(SelectableOption, PostUpdate) { Animate(fn); }

ZK_METHOD(SelectableOption, GetStringWidth) {
    fn.ret(fn.call(fun::string_width, fn.arg(0)) * fn.self[var::mInnerScale] * fn.self[var::mScale] *
           fn.call(zkc_Script_get_outline_text_localized_inner_scale));
}

ZK_METHOD(SelectableOption, GetStringHeight) {
    fn.ret(fn.call(fun::string_height_ext, fn.arg(0), 0.0, 1000.0) * fn.self[var::mInnerScale] *
           fn.self[var::mScale] * fn.call(zkc_Script_get_outline_text_localized_inner_scale) *
           fn.call(zkc_Script_get_outline_text_localized_height_offset));
}

ZK_METHOD(SelectableOption, Draw) {
    const Placement p = Place(fn);
    const zk::Value scale = fn.self[var::mInnerScale].Get() * fn.self[var::mScale];
    DrawLabel(fn, p, fn.self[var::mText], scale);
    if (!fn.self[var::mIsHighlighted].Get() || !fn.self[var::mDrawArrows].Get()) return;
    // The arrows swing a pixel sideways, following neither wobble nor shift.
    const zk::Value w = fn.callOn(fn.self.AsValue(), var::GetStringWidth, fn.self[var::mText]);
    const zk::Value ay = fn.call(zkc_Script_get_outline_text_localized_offset_y) * scale *
                         fn.call(zkc_Script_get_outline_text_localized_inner_scale);
    const zk::Value s = fn.call(fun::sin, fn.self[var::mElapsed].Get() * 10.0);
    const zk::Value y = p.vy + 7.0 + ay;
    fn.call(fun::draw_sprite_ext, spr::s_OptionArrow, 0.0, p.vx - w / 2.0 + s, y, 1.0, 1.0, 0.0, c_white, 1.0);
    fn.call(fun::draw_sprite_ext, spr::s_OptionArrow, 0.0, p.vx + w / 2.0 - 1.0 - s, y, -1.0, 1.0, 0.0, c_white,
            1.0);
}

ZK_CONSTRUCTOR(SelectableOption) {
    fn.constructor(zkc_Script_UIElement_code, {{var::PostUpdate, zkc_Method_SelectableOption_PostUpdate},
                                               {var::GetStringWidth, zkc_Method_SelectableOption_GetStringWidth},
                                               {var::GetStringHeight, zkc_Method_SelectableOption_GetStringHeight},
                                               {var::Draw, zkc_Method_SelectableOption_Draw}});
    fn.self[var::mScale] = 1.0;
    fn.self[var::mText] = ZK_STR("DEFAULT");
    fn.self[var::mIsHighlighted] = zk::Value::Bool(false);
    fn.self[var::mDrawArrows] = zk::Value::Bool(true);
    fn.self[var::mTextOffsetY] = 0.0;
    fn.self[var::mElapsed] = 1.0;
    fn.self[var::mActiveElapsed] = 0.0;
    fn.self[var::mInnerScale] = 0.6;
    fn.self[var::mDefaultColor] = kDefaultColour;
    fn.self[var::mHighlightColor] = kHighlightColour;
    fn.self[var::mTag] = ZK_STR("");
    fn.self[var::OnSelected] = fn.method(zkc_Method_SelectableOption_Nothing);
    fn.self[var::OnHighlight] = fn.method(zkc_Method_SelectableOption_OnHighlight);
    fn.self[var::OnUnhighlight] = fn.method(zkc_Method_SelectableOption_OnUnhighlight);
}

// ---- MeterOption

ZK_METHOD(MeterOption, Nothing) {}
ZK_METHOD(MeterOption, OnHighlight) {
    fn.self[var::mIsHighlighted] = zk::Value::Bool(true);
    fn.self[var::mTextOffsetY] = -3.0;
}
ZK_METHOD(MeterOption, OnUnhighlight) {
    fn.self[var::mIsHighlighted] = zk::Value::Bool(false);
    fn.self[var::mTextOffsetY] = 0.0;
}

// The knob is placed before the container applies this step's change, so a
// moving knob trails the fill by a step.
ZK_METHOD(MeterOption, PostUpdate) {
    const zk::Value fill = fn.self[var::mProgress].Get() * fn.self[var::mSlideWidth];
    fn.self[var::mKnobPos][0] =
        fn.self[var::x].Get() + fn.self[var::mSlideOffset][0] + fn.self[var::mBaseOffsetX] + fill;
    fn.self[var::mKnobPos][1] = fn.self[var::y].Get() + fn.self[var::mKnobOffsetY];
    Animate(fn);
}

// The caption sits in the view like a text option; bar, fill and knob at
// the option's own position.
ZK_METHOD(MeterOption, Draw) {
    DrawLabel(fn, Place(fn), fn.self[var::mCaption], fn.self[var::mInnerScale]);
    const zk::Value x = fn.self[var::x], y = fn.self[var::y];
    fn.call(fun::draw_sprite, fn.self[var::mBaseSprite], 0.0, x + fn.self[var::mBaseOffsetX], y + kMeterDrop);
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, x + fn.self[var::mSlideOffset][0] + fn.self[var::mBaseOffsetX],
            y + fn.self[var::mSlideOffset][1] + kMeterDrop, fn.self[var::mProgress].Get() * fn.self[var::mSlideWidth],
            kFillHeight, 0.0, fn.self[var::mProgressColor], 1.0);
    fn.call(fun::draw_sprite, fn.self[var::mKnobSprite], 0.0, fn.self[var::mKnobPos][0],
            fn.self[var::mKnobPos][1] + kMeterDrop);
}

ZK_CONSTRUCTOR(MeterOption) {
    fn.constructor(zkc_Script_UIElement_code,
                   {{var::PostUpdate, zkc_Method_MeterOption_PostUpdate}, {var::Draw, zkc_Method_MeterOption_Draw}});
    fn.self[var::mCaption] = ZK_STR("DEFAULT");
    fn.self[var::mIsHighlighted] = zk::Value::Bool(false);
    fn.self[var::mDefaultColor] = kDefaultColour;
    fn.self[var::mHighlightColor] = kHighlightColour;
    fn.self[var::mTextOffsetY] = 0.0;
    fn.self[var::mElapsed] = 1.0;
    fn.self[var::mActiveElapsed] = 0.0;
    fn.self[var::mInnerScale] = 0.5;
    fn.self[var::mTag] = ZK_STR("");
    fn.self[var::OnValueChanged] = fn.method(zkc_Method_MeterOption_Nothing);
    fn.self[var::mProgress] = 1.0;
    fn.self[var::mProgressColor] = kFillColour;
    fn.self[var::mBaseSprite] = spr::s_MeterBar;
    const zk::Value barWidth = fn.call(fun::sprite_get_width, spr::s_MeterBar);
    fn.self[var::mBaseOffsetX] = -(barWidth * 0.5);
    fn.self[var::mSlideOffset] = widgets::Array({2.0, 2.0});
    fn.self[var::mSlideWidth] = barWidth - fn.self[var::mSlideOffset][0].Get() * 2.0;
    fn.self[var::mKnobSprite] = spr::s_MeterKnob;
    fn.self[var::mKnobOffsetY] = 4.0;
    fn.self[var::mKnobPos] = widgets::Array({0.0, 0.0});
    fn.self[var::OnHighlight] = fn.method(zkc_Method_MeterOption_OnHighlight);
    fn.self[var::OnUnhighlight] = fn.method(zkc_Method_MeterOption_OnUnhighlight);
}
