// `ButtonConfigState`, the screen on which the player moves and sizes the
// on-screen buttons: five sliders write the layout in use every step and the
// real buttons are laid out anew from it, over shaded boxes that show the
// movement zone and the jump button's touch area. The boxes turn red while
// the two overlap, and "select" cannot close the screen then. Leaving the
// screen saves both layouts.
#include "framework/Framework.h"
#include "widgets/Widgets.h"

#include <cmath>

ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mBtnYSlider)
ZK_VARIABLE(mBtnArrowXSlider)
ZK_VARIABLE(mBtnJumpXSlider)
ZK_VARIABLE(mBtnSizeSlider)
ZK_VARIABLE(mBtnSpaceSlider)
ZK_VARIABLE(BTN_OFFSETX_RANGE)
ZK_VARIABLE(BTN_OFFSETY_RANGE)
ZK_VARIABLE(BTN_SIZE_RANGE)
ZK_VARIABLE(BTN_SPACE_RANGE)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mProgress)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(tint)
ZK_VARIABLE(buttonYOffset)
ZK_VARIABLE(buttonArrowXOffset)
ZK_VARIABLE(buttonJumpXOffset)
ZK_VARIABLE(buttonSize)
ZK_VARIABLE(buttonSpace)
ZK_VARIABLE(buttonConfigManager)
ZK_VARIABLE(GetConfig)
ZK_VARIABLE(SaveConfig)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(CheckButtonPressed)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(PopState)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(dt2)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(AreButtonsOverlapping)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(IsSliding)
ZK_VARIABLE(Draw)
ZK_VARIABLE(GetMinPt)
ZK_VARIABLE(GetMaxPt)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(clamp)
ZK_FUNCTION(cos)
ZK_FUNCTION(sin)
ZK_FUNCTION(rectangle_in_rectangle)
ZK_FUNCTION(gpu_set_blendmode_ext_sepalpha)
ZK_FUNCTION(draw_set_alpha)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_rectangle_colour)

ZK_DECLARE_SCRIPT(is_tate_mode);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(reset_button_margin);
ZK_DECLARE_SCRIPT(adjust_button_margin);

using zk::Value;

namespace {
// The blend factors of the preview: colour by source alpha over inverse
// source alpha, alpha by source alpha and source-alpha-saturate.
constexpr double bm_src_alpha = 5;
constexpr double bm_inv_src_alpha = 6;
constexpr double bm_src_alpha_sat = 11;
constexpr double kOverlapColour = 227;     // red
constexpr double kPreviewColour = 14935011;  // light grey, also the labels'
constexpr double kDimmedTint = c_gray;      // the arrows while the editor runs
constexpr double kLabelScale = 0.5;
constexpr double kLabelOutline = 2;
constexpr double kLabelRise = 18;  // the label's top above its slider

// One slider: its member, its range member, the layout member it edits, its
// label's text key and the phases of the label's wobble.
struct SliderRow {
    const zk::VariableName& slider;
    const zk::VariableName& range;
    const zk::VariableName& layout;
    const char* textKey;
    double phaseX, phaseY;
};
// In the order the sliders are made, placed, read and updated: Y, arrow X,
// jump X, size, space.
enum Slider { kY, kArrowX, kJumpX, kSize, kSpace };
const SliderRow kSliders[] = {
    {var::mBtnYSlider, var::BTN_OFFSETY_RANGE, var::buttonYOffset, "button_y", 0, 0},
    {var::mBtnArrowXSlider, var::BTN_OFFSETX_RANGE, var::buttonArrowXOffset, "button_arrow_x", 1.5, 1.5},
    {var::mBtnJumpXSlider, var::BTN_OFFSETX_RANGE, var::buttonJumpXOffset, "button_jump_x", 1.25, 1.25},
    {var::mBtnSizeSlider, var::BTN_SIZE_RANGE, var::buttonSize, "button_size", 2, 1},
    {var::mBtnSpaceSlider, var::BTN_SPACE_RANGE, var::buttonSpace, "button_space", 2.23, 2.5},
};
// The layout is written, and the labels drawn, in this order.
constexpr Slider kWriteOrder[] = {kY, kSize, kArrowX, kJumpX, kSpace};
// The sliders are drawn in this one.
constexpr Slider kDrawOrder[] = {kArrowX, kJumpX, kY, kSize, kSpace};
// The first slider's vertical offset from the view's centre, and the step.
constexpr double kFirstSliderY = -130;
constexpr double kSliderStep = 40;

// The ranges by the display mode: [minimum, maximum].
struct Range {
    double tate[2], other[2];
};
const Range kOffsetXRange{{-30, 80}, {-30, 30}};
const Range kOffsetYRange{{0, 80}, {-20, 22}};
const Range kSizeRange{{1, 2}, {0.6, 1.5}};
const Range kSpaceRange{{0, 10}, {0, 10}};

Value RangeValue(const Range& range, bool tate) {
    const double* r = tate ? range.tate : range.other;
    return widgets::Array({r[0], r[1]});
}
Value SliderOf(zk::Call& fn, Slider s) { return fn.self[kSliders[s].slider]; }
Value Layout(zk::Call& fn) { return fn.callOn(zk::global[var::buttonConfigManager].Get(), var::GetConfig); }
}  // namespace

// AreButtonsOverlapping = function() {
//     var zMin = mMovementZone.GetMinPt(), zMax = mMovementZone.GetMaxPt();
//     var jMin = mJumpButton.GetMinPt(), jMax = mJumpButton.GetMaxPt();
//     return rectangle_in_rectangle(zMin[0], zMin[1], zMax[0], zMax[1], jMin[0], jMin[1], jMax[0], jMax[1]);
// };
ZK_METHOD(ButtonConfigState, AreButtonsOverlapping) {
    fn.line(2);
    Value zMin = fn.callOn(fn.self[var::mMovementZone].Get(), var::GetMinPt);
    Value zMax = fn.callOn(fn.self[var::mMovementZone].Get(), var::GetMaxPt);
    fn.line(3);
    Value jMin = fn.callOn(fn.self[var::mJumpButton].Get(), var::GetMinPt);
    Value jMax = fn.callOn(fn.self[var::mJumpButton].Get(), var::GetMaxPt);
    fn.line(4);
    fn.ret(fn.call(fun::rectangle_in_rectangle, zk::At(zMin, 0), zk::At(zMin, 1), zk::At(zMax, 0), zk::At(zMax, 1),
                   zk::At(jMin, 0), zk::At(jMin, 1), zk::At(jMax, 0), zk::At(jMax, 1)));
}

// OnEnter = function() {
//     reset_button_margin(mMovementZone, mJumpButton);
//     mLeftButton.tint = c_gray; mRightButton.tint = c_gray;
//     (for each slider: R its range, v its layout member)
//         slider.mProgress = clamp((v - R[0]) / (R[1] - R[0]), 0, 1);
//         slider.Update(); slider.PostUpdate();
// };
ZK_METHOD(ButtonConfigState, OnEnter) {
    fn.line(2);
    fn.call(zkc_Script_reset_button_margin, fn.self[var::mMovementZone], fn.self[var::mJumpButton]);
    fn.line(3);
    zk::On(fn.self[var::mLeftButton].Get())[var::tint] = kDimmedTint;
    zk::On(fn.self[var::mRightButton].Get())[var::tint] = kDimmedTint;
    for (const SliderRow& row : kSliders) {
        fn.line(4);
        Value slider = fn.self[row.slider];
        Value range = fn.self[row.range];
        Value v = zk::On(Layout(fn))[row.layout];
        fn.line(5);
        Value progress = (v - zk::At(range, 0)) / (zk::At(range, 1) - zk::At(range, 0));
        zk::On(slider)[var::mProgress] = fn.call(fun::clamp, progress, 0.0, 1.0);
        fn.line(6);
        fn.callOn(slider, var::Update);
        fn.callOn(slider, var::PostUpdate);
    }
}

// OnUpdate = function() {
//     (each slider) { slider.Update(); slider.PostUpdate(); }
//     mJumpButton.Update();
//     var sliding = mBtnSpaceSlider.IsSliding() || mBtnSizeSlider.IsSliding();
//     if (!sliding && inputManager.CheckButtonPressed("select")) {
//         if (AreButtonsOverlapping()) trigger_event(33, noone);
//         else { gameStateManager.PopState(); trigger_event(32, noone); }
//     } else if (inputManager.CheckButtonPressed("quit")) {
//         gameStateManager.PopState(); trigger_event(33, noone);
//     }
//     mElapsed += dt2;
//     buttonConfigManager.GetConfig().buttonYOffset = map_range(0, 1, R[0], R[1], mBtnYSlider.mProgress);
//     (then size, arrow X, jump X and space the same)
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
// };
// The last three statements also run in the step that closed the screen,
// after the layouts were saved.
ZK_METHOD(ButtonConfigState, OnUpdate) {
    for (const SliderRow& row : kSliders) {
        fn.line(2);
        fn.callOn(fn.self[row.slider].Get(), var::Update);
        fn.callOn(fn.self[row.slider].Get(), var::PostUpdate);
    }
    fn.line(3);
    fn.callOn(fn.self[var::mJumpButton].Get(), var::Update);
    fn.line(4);
    const bool sliding =
        fn.callOn(SliderOf(fn, kSpace), var::IsSliding) || fn.callOn(SliderOf(fn, kSize), var::IsSliding);
    fn.line(5);
    Value input = zk::global[var::inputManager];
    if (!sliding && fn.callOn(input, var::CheckButtonPressed, ZK_STR("select"))) {
        fn.line(6);
        if (fn.callOn(fn.self.AsValue(), var::AreButtonsOverlapping) != 0.0) {
            Post(fn, GameEvent::BACK_SELECTED);
        } else {
            fn.line(7);
            fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
            Post(fn, GameEvent::OPTION_SELECTED);
        }
    } else if (fn.callOn(input, var::CheckButtonPressed, ZK_STR("quit"))) {
        fn.line(9);
        fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
    fn.line(11);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    for (Slider s : kWriteOrder) {
        fn.line(12);
        const SliderRow& row = kSliders[s];
        Value range = fn.self[row.range];
        zk::On(Layout(fn))[row.layout] = fn.call(zkc_Script_map_range, 0.0, 1.0, zk::At(range, 0), zk::At(range, 1),
                                                 zk::On(SliderOf(fn, s))[var::mProgress].Get());
    }
    fn.line(14);
    fn.call(zkc_Script_init_basic_buttons, fn.self[var::mLeftButton], fn.self[var::mRightButton],
            fn.self[var::mJumpButton], fn.self[var::mMovementZone]);
}

// OnExit = function() {
//     buttonConfigManager.SaveConfig();
//     mLeftButton.tint = c_white; mRightButton.tint = c_white;
//     adjust_button_margin(mMovementZone, mJumpButton);
// };
ZK_METHOD(ButtonConfigState, OnExit) {
    fn.line(2);
    fn.callOn(zk::global[var::buttonConfigManager].Get(), var::SaveConfig);
    fn.line(3);
    zk::On(fn.self[var::mLeftButton].Get())[var::tint] = c_white;
    zk::On(fn.self[var::mRightButton].Get())[var::tint] = c_white;
    fn.line(4);
    fn.call(zkc_Script_adjust_button_margin, fn.self[var::mMovementZone], fn.self[var::mJumpButton]);
}

ZK_METHOD(ButtonConfigState, OnPause) {}
ZK_METHOD(ButtonConfigState, OnResume) {}

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(ButtonConfigState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
}

// OnDraw = function() {
//     gpu_set_blendmode_ext_sepalpha(bm_src_alpha, bm_inv_src_alpha, bm_src_alpha, bm_src_alpha_sat);
//     draw_set_alpha(0.1 * cos(5 * mElapsed) + 0.35);
//     var c = AreButtonsOverlapping() ? 227 : 14935011;
//     var zMin = mMovementZone.GetMinPt(), zMax = mMovementZone.GetMaxPt(), m = (zMin[0] + zMax[0]) * 0.5;
//     draw_rectangle_colour(zMin[0], zMin[1], m, zMax[1], c, c, c, c, false);
//     draw_rectangle_colour(m + 1, zMin[1], zMax[0], zMax[1], c, c, c, c, false);
//     var jMin = mJumpButton.GetMinPt(), jMax = mJumpButton.GetMaxPt();
//     draw_rectangle_colour(jMin[0], jMin[1], jMax[0], jMax[1], c, c, c, c, false);
//     draw_set_alpha(1);
//     mLeftButton.Draw(); mRightButton.Draw(); mJumpButton.Draw();
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     (labels Y, size, arrow X, jump X, space)
//         draw_outline_text_localized(s.x + 0.5 * sin(10 * mElapsed + a), s.y - 18 + 0.5 * sin(5 * mElapsed + b),
//                                     get_text(key), 0.5, 14935011, 2, 1710618);
//     mBtnArrowXSlider.Draw(); mBtnJumpXSlider.Draw(); mBtnYSlider.Draw();
//     mBtnSizeSlider.Draw(); mBtnSpaceSlider.Draw();
// };
// The blend mode stays set for what is drawn after the screen.
ZK_METHOD(ButtonConfigState, OnDraw) {
    fn.line(2);
    fn.call(fun::gpu_set_blendmode_ext_sepalpha, bm_src_alpha, bm_inv_src_alpha, bm_src_alpha, bm_src_alpha_sat);
    fn.line(3);
    const Value elapsed = fn.self[var::mElapsed];
    fn.call(fun::draw_set_alpha, 0.1 * fn.call(fun::cos, 5.0 * elapsed) + 0.35);
    fn.line(4);
    const Value c = fn.callOn(fn.self.AsValue(), var::AreButtonsOverlapping) != 0.0 ? kOverlapColour : kPreviewColour;
    fn.line(5);
    Value zMin = fn.callOn(fn.self[var::mMovementZone].Get(), var::GetMinPt);
    Value zMax = fn.callOn(fn.self[var::mMovementZone].Get(), var::GetMaxPt);
    Value m = (zk::At(zMin, 0) + zk::At(zMax, 0)) * 0.5;
    fn.line(6);
    fn.call(fun::draw_rectangle_colour, zk::At(zMin, 0), zk::At(zMin, 1), m, zk::At(zMax, 1), c, c, c, c, false);
    fn.line(7);
    fn.call(fun::draw_rectangle_colour, m + 1.0, zk::At(zMin, 1), zk::At(zMax, 0), zk::At(zMax, 1), c, c, c, c, false);
    fn.line(8);
    Value jMin = fn.callOn(fn.self[var::mJumpButton].Get(), var::GetMinPt);
    Value jMax = fn.callOn(fn.self[var::mJumpButton].Get(), var::GetMaxPt);
    fn.line(9);
    fn.call(fun::draw_rectangle_colour, zk::At(jMin, 0), zk::At(jMin, 1), zk::At(jMax, 0), zk::At(jMax, 1), c, c, c, c,
            false);
    fn.line(10);
    fn.call(fun::draw_set_alpha, 1.0);
    fn.line(11);
    for (const zk::VariableName* button : {&var::mLeftButton, &var::mRightButton, &var::mJumpButton})
        fn.callOn(fn.self[*button].Get(), var::Draw);
    fn.line(12);
    fn.call(zkc_Script_draw_set_font_localized);
    fn.call(fun::draw_set_halign, fa_center);
    fn.call(fun::draw_set_valign, fa_top);
    for (Slider s : kWriteOrder) {
        fn.line(13);
        const SliderRow& row = kSliders[s];
        Value slider = SliderOf(fn, s);
        Value lx = zk::On(slider)[var::x].Get() + 0.5 * fn.call(fun::sin, 10.0 * elapsed + row.phaseX);
        Value ly = zk::On(slider)[var::y].Get() - kLabelRise + 0.5 * fn.call(fun::sin, 5.0 * elapsed + row.phaseY);
        Value label = fn.call(zkc_Script_get_text, Value::String(row.textKey));
        fn.call(zkc_Script_draw_outline_text_localized, lx, ly, label, kLabelScale, kPreviewColour, kLabelOutline,
                widgets::kOutlineColour);
    }
    for (Slider s : kDrawOrder) {
        fn.line(15);
        fn.callOn(SliderOf(fn, s), var::Draw);
    }
}

// function ButtonConfigState(left, right, jump, zone) : GameState() constructor {
//     mLeftButton = left; mRightButton = right; mJumpButton = jump; mMovementZone = zone;
//     (each slider) { slider = new UISlider(); slider.hAnchor = 1; slider.vAnchor = 1; }
//     BTN_OFFSETX_RANGE = is_tate_mode() ? [-30, 80] : [-30, 30];   (and the other three)
//     (each slider, i from 0) slider.offset = [0, -130 + 40 * i];
//     mElapsed = 0;
// }
ZK_CONSTRUCTOR(ButtonConfigState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_ButtonConfigState_OnEnter},
                                               {var::OnUpdate, zkc_Method_ButtonConfigState_OnUpdate},
                                               {var::OnExit, zkc_Method_ButtonConfigState_OnExit},
                                               {var::OnPause, zkc_Method_ButtonConfigState_OnPause},
                                               {var::OnResume, zkc_Method_ButtonConfigState_OnResume},
                                               {var::OnEvent, zkc_Method_ButtonConfigState_OnEvent},
                                               {var::OnDraw, zkc_Method_ButtonConfigState_OnDraw},
                                               {var::AreButtonsOverlapping,
                                                zkc_Method_ButtonConfigState_AreButtonsOverlapping}});
    fn.line(2);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    for (const SliderRow& row : kSliders) {
        fn.line(3);
        Value slider = zk::New(fn, zkc_Script_UISlider_code);
        zk::On(slider)[var::hAnchor] = zk::Int64(1);
        zk::On(slider)[var::vAnchor] = zk::Int64(1);
        fn.self[row.slider] = slider;
    }
    fn.line(4);
    const bool tate = static_cast<bool>(fn.call(zkc_Script_is_tate_mode));
    fn.self[var::BTN_OFFSETX_RANGE] = RangeValue(kOffsetXRange, tate);
    fn.self[var::BTN_OFFSETY_RANGE] = RangeValue(kOffsetYRange, tate);
    fn.self[var::BTN_SIZE_RANGE] = RangeValue(kSizeRange, tate);
    fn.self[var::BTN_SPACE_RANGE] = RangeValue(kSpaceRange, tate);
    double offsetY = kFirstSliderY;
    for (const SliderRow& row : kSliders) {
        fn.line(5);
        zk::On(fn.self[row.slider].Get())[var::offset] = widgets::Array({0.0, offsetY});
        offsetY += kSliderStep;
    }
    fn.line(6);
    fn.self[var::mElapsed] = 0.0;
}
