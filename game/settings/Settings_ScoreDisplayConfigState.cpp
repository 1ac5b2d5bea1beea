// `ScoreDisplayConfigState`, the touch page for the score display's place
// and size: three sliders (x offset, y offset, size) over the page's
// ranges (the ones the pages share, at first), each written into the save
// record in every step its knob is held; the preview below follows at its
// next draw. The on-screen left and right buttons are hidden while the page
// is open. It leaves on "select" (the jump button), otherwise "quit", and
// saves on leaving.
#include "settings/Settings.h"

ZK_VARIABLE(mBgDisplay)
ZK_VARIABLE(mXRange)
ZK_VARIABLE(mYRange)
ZK_VARIABLE(mSizeRange)
ZK_VARIABLE(mPosXSlider)
ZK_VARIABLE(mPosYSlider)
ZK_VARIABLE(mSizeSlider)
ZK_DECLARE_SCRIPT(UISlider);
ZK_DECLARE_SCRIPT(map_range);

using zk::Value;
using namespace settings;

namespace {
// The sliders' offsets from the view's middle (33 apart), in range order.
constexpr double kSliderY[3] = {-136, -103, -70};
constexpr double kCaptionRise = 15, kCaptionScale = 0.45, kCaptionOutline = 1.5;
const zk::VariableName* const kSliders[3] = {&var::mPosXSlider, &var::mPosYSlider, &var::mSizeSlider};
// The page's own ranges ([lo, hi] arrays), in the same order; the mapping
// reads them each time, so a range changed on an open page takes effect.
const zk::VariableName* const kRanges[3] = {&var::mXRange, &var::mYRange, &var::mSizeRange};

void Place(zk::Call& fn, const Value& slider) {
    fn.callOn(slider, var::Update);
    fn.callOn(slider, var::PostUpdate);
}
}  // namespace

// OnEnter = function() {
//     mLeftButton.visible = false; mRightButton.visible = false;
//     mPosXSlider.mProgress = map_range(mXRange[0], mXRange[1], 0, 1, saveData.scoreDisplayOffsetX);
//     mPosXSlider.Update(); mPosXSlider.PostUpdate();
//     (the same for mPosYSlider with mYRange and mSizeSlider with mSizeRange)
// };
ZK_METHOD(ScoreDisplayConfigState, OnEnter) {
    fn.line(2);
    zk::On(fn.self[var::mLeftButton].Get())[var::visible] = Value::Bool(false);
    zk::On(fn.self[var::mRightButton].Get())[var::visible] = Value::Bool(false);
    for (int32_t i = 0; i < 3; ++i) {
        fn.line(3 + 2 * i);
        const Range& range = ScoreRanges()[i];
        const Value slider = fn.self[*kSliders[i]], span = fn.self[*kRanges[i]];
        zk::On(slider)[var::mProgress] =
            fn.call(zkc_Script_map_range, zk::At(span, 0), zk::At(span, 1), 0.0, 1.0, Saved(range.field).Get());
        fn.line(4 + 2 * i);
        Place(fn, slider);
    }
}

// OnUpdate = function() {
//     mBgDisplay.Update();
//     titleMusicManager.Update();
//     mPosXSlider.Update(); mPosXSlider.PostUpdate();
//     if (mPosXSlider.IsSliding())
//         saveData.scoreDisplayOffsetX = map_range(0, 1, mXRange[0], mXRange[1], mPosXSlider.mProgress);
//     (the same for the y and size sliders)
//     mJumpButton.Update();
//     if (inputManager.CheckButtonPressed("select") || inputManager.CheckButtonPressed("quit")) {
//         gameStateManager.PopState(); trigger_event(33, -4);
//     }
//     mElapsed += dt2;
// };
ZK_METHOD(ScoreDisplayConfigState, OnUpdate) {
    fn.line(2);
    const Value preview = fn.self[var::mBgDisplay];
    if (Defined(fn, preview)) fn.callOn(preview, var::Update);
    fn.line(3);
    screens::UpdateTitleMusic(fn);
    for (int32_t i = 0; i < 3; ++i) {
        fn.line(4 + 3 * i);
        const Range& range = ScoreRanges()[i];
        const Value slider = fn.self[*kSliders[i]];
        Place(fn, slider);
        fn.line(5 + 3 * i);
        if (fn.callOn(slider, var::IsSliding)) {
            const Value span = fn.self[*kRanges[i]];
            Saved(range.field) = fn.call(zkc_Script_map_range, 0.0, 1.0, zk::At(span, 0), zk::At(span, 1),
                                         zk::On(slider)[var::mProgress].Get());
        }
    }
    fn.line(13);
    fn.callOn(fn.self[var::mJumpButton].Get(), var::Update);
    fn.line(14);
    if (Pressed(fn, "select") || Pressed(fn, "quit")) {
        fn.line(15);
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
    fn.line(17);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
}

// OnExit = function() {
//     mLeftButton.visible = true; mRightButton.visible = true;
//     mPosXSlider = undefined; mPosYSlider = undefined; mSizeSlider = undefined;
//     saveData.SaveToFile();
// };
ZK_METHOD(ScoreDisplayConfigState, OnExit) {
    fn.line(2);
    zk::On(fn.self[var::mLeftButton].Get())[var::visible] = Value::Bool(true);
    zk::On(fn.self[var::mRightButton].Get())[var::visible] = Value::Bool(true);
    fn.line(3);
    for (const zk::VariableName* slider : kSliders) fn.self[*slider] = Value::Undefined();
    fn.line(4);
    fn.callOn(Record(), var::SaveToFile);
}

ZK_METHOD(ScoreDisplayConfigState, Nothing) {}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); mBgDisplay.OnEvent(message);
// };
ZK_METHOD(ScoreDisplayConfigState, OnEvent) {
    fn.line(2);
    PassToManagers(fn, fn.arg(0));
    fn.line(3);
    const Value preview = fn.self[var::mBgDisplay];
    if (Defined(fn, preview)) fn.callOn(preview, var::OnEvent, fn.arg(0));
}

// OnDraw = function() {
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     (each slider: its wobbling caption "pos_x", "pos_y" or "size" 15 above it, then the slider)
//     mJumpButton.Draw();
//     mBgDisplay.Draw();
// };
ZK_METHOD(ScoreDisplayConfigState, OnDraw) {
    fn.line(2);
    fn.call(zkc_Script_draw_set_font_localized);
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 0.0);
    for (int32_t i = 0; i < 3; ++i) {
        fn.line(3 + i);
        const Value slider = fn.self[*kSliders[i]];
        SliderCaption(fn, slider, ScoreRanges()[i].key, kCaptionRise, kCaptionScale, kCaptionOutline);
        fn.callOn(slider, var::Draw);
    }
    fn.line(6);
    fn.callOn(fn.self[var::mJumpButton].Get(), var::Draw);
    fn.line(7);
    const Value preview = fn.self[var::mBgDisplay];
    if (Defined(fn, preview)) fn.callOn(preview, var::Draw);
}

// function ScoreDisplayConfigState(left, right, jump, preview) : GameState() constructor
ZK_CONSTRUCTOR(ScoreDisplayConfigState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_ScoreDisplayConfigState_OnEnter},
                                               {var::OnUpdate, zkc_Method_ScoreDisplayConfigState_OnUpdate},
                                               {var::OnExit, zkc_Method_ScoreDisplayConfigState_OnExit},
                                               {var::OnPause, zkc_Method_ScoreDisplayConfigState_Nothing},
                                               {var::OnResume, zkc_Method_ScoreDisplayConfigState_Nothing},
                                               {var::OnEvent, zkc_Method_ScoreDisplayConfigState_OnEvent},
                                               {var::OnDraw, zkc_Method_ScoreDisplayConfigState_OnDraw}});
    fn.line(2);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mBgDisplay] = fn.arg(3);
    fn.line(6);
    for (int32_t i = 0; i < 3; ++i) {
        fn.self[*kRanges[i]] = widgets::Array({ScoreRanges()[i].lo, ScoreRanges()[i].hi});
        const Value slider = zk::New(fn, zkc_Script_UISlider_code);
        zk::On(slider)[var::hAnchor] = 1.0;
        zk::On(slider)[var::vAnchor] = 1.0;
        zk::On(slider)[var::offset] = widgets::Array({0.0, kSliderY[i]});
        fn.self[*kSliders[i]] = slider;
    }
    fn.line(12);
    fn.self[var::mElapsed] = 0.0;
}
