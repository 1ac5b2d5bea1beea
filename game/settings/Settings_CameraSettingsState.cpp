// `CameraSettingsState`, the touch camera-shake page: one slider for the
// strength (written in every step its knob is held) and a preview of the
// player character at three times its size, shaken for 0.175 s on every
// beat of the menu music as the game camera would shake at that strength.
// The on-screen left and right buttons are hidden while the page is open.
// It leaves on "select" (the jump button), otherwise "quit".
#include "settings/Settings.h"

ZK_VARIABLE(mCamShakeSlider)
ZK_VARIABLE(mShakeDuration)
ZK_VARIABLE(mShakeOffsetX)
ZK_VARIABLE(mShakeOffsetY)
ZK_VARIABLE(camShakeAmt)
ZK_VARIABLE(ShakeCharacter)
ZK_DECLARE_SCRIPT(UISlider);

using zk::Value;
using namespace settings;

namespace {
// The slider 100 above the view's middle; the preview 24 below it.
constexpr double kSliderY = -100, kPreviewDrop = 24, kPreviewScale = 3;
constexpr double kCaptionRise = 20, kCaptionScale = 0.5, kCaptionOutline = 2;
}  // namespace

// OnEnter = function() {
//     mLeftButton.visible = false; mRightButton.visible = false;
//     mCamShakeSlider.mProgress = saveData.camShakeAmt;
//     mCamShakeSlider.Update(); mCamShakeSlider.PostUpdate();
// };
ZK_METHOD(CameraSettingsState, OnEnter) {
    fn.line(2);
    zk::On(fn.self[var::mLeftButton].Get())[var::visible] = Value::Bool(false);
    zk::On(fn.self[var::mRightButton].Get())[var::visible] = Value::Bool(false);
    fn.line(3);
    const Value slider = fn.self[var::mCamShakeSlider];
    zk::On(slider)[var::mProgress] = Saved(var::camShakeAmt).Get();
    fn.line(4);
    fn.callOn(slider, var::Update);
    fn.callOn(slider, var::PostUpdate);
}

// OnUpdate = function() {
//     (the preview shake step)
//     titleMusicManager.Update();
//     mCamShakeSlider.Update(); mCamShakeSlider.PostUpdate();
//     if (mCamShakeSlider.IsSliding()) saveData.camShakeAmt = mCamShakeSlider.mProgress;
//     mJumpButton.Update();
//     if (inputManager.CheckButtonPressed("select")) { trigger_event(33, -4); gameStateManager.PopState(); }
//     else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(33, -4); }
//     mElapsed += dt2;
// };
ZK_METHOD(CameraSettingsState, OnUpdate) {
    fn.line(2);
    ShakeStep(fn);
    fn.line(11);
    screens::UpdateTitleMusic(fn);
    fn.line(12);
    const Value slider = fn.self[var::mCamShakeSlider];
    fn.callOn(slider, var::Update);
    fn.callOn(slider, var::PostUpdate);
    fn.line(13);
    if (fn.callOn(slider, var::IsSliding)) Saved(var::camShakeAmt) = zk::On(slider)[var::mProgress].Get();
    fn.line(14);
    fn.callOn(fn.self[var::mJumpButton].Get(), var::Update);
    fn.line(15);
    if (Pressed(fn, "select")) {
        Post(fn, GameEvent::BACK_SELECTED);
        fn.callOn(Manager(), var::PopState);
    } else if (Pressed(fn, "quit")) {
        fn.line(16);
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
    fn.line(17);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
}

// OnExit = function() {
//     mLeftButton.visible = true; mRightButton.visible = true;
//     mCamShakeSlider = undefined;
//     saveData.SaveToFile();
// };
ZK_METHOD(CameraSettingsState, OnExit) {
    fn.line(2);
    zk::On(fn.self[var::mLeftButton].Get())[var::visible] = Value::Bool(true);
    zk::On(fn.self[var::mRightButton].Get())[var::visible] = Value::Bool(true);
    fn.line(3);
    fn.self[var::mCamShakeSlider] = Value::Undefined();
    fn.line(4);
    fn.callOn(Record(), var::SaveToFile);
}

ZK_METHOD(CameraSettingsState, OnPause) {}
ZK_METHOD(CameraSettingsState, OnResume) {}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (message.evt == 54) ShakeCharacter();
// };
ZK_METHOD(CameraSettingsState, OnEvent) {
    fn.line(2);
    PassToManagers(fn, fn.arg(0));
    fn.line(3);
    if (zk::On(fn.arg(0))[var::evt].Get() == zk::Event(GameEvent::BEAT))
        fn.callOn(fn.self.AsValue(), var::ShakeCharacter);
}

// ShakeCharacter = function() { mShakeDuration = 0.175; };
ZK_METHOD(CameraSettingsState, ShakeCharacter) {
    fn.line(2);
    fn.self[var::mShakeDuration] = kShakeSeconds;
}

// OnDraw = function() {
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     (the wobbling caption "camera_shake", 20 above the slider)
//     mCamShakeSlider.Draw(); mJumpButton.Draw();
//     draw_sprite_ext(s_GeneralGingerIdle, floor(mElapsed * 10) mod sprite_get_number(s_GeneralGingerIdle),
//                     get_screen_center_x() + mShakeOffsetX, get_screen_center_y() + 24 + mShakeOffsetY,
//                     3, 3, 0, c_white, 1);
// };
ZK_METHOD(CameraSettingsState, OnDraw) {
    fn.line(2);
    fn.call(zkc_Script_draw_set_font_localized);
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 0.0);
    const Value slider = fn.self[var::mCamShakeSlider];
    fn.line(3);
    SliderCaption(fn, slider, "camera_shake", kCaptionRise, kCaptionScale, kCaptionOutline);
    fn.line(4);
    fn.callOn(slider, var::Draw);
    fn.callOn(fn.self[var::mJumpButton].Get(), var::Draw);
    fn.line(5);
    fn.call(fun::draw_sprite_ext, spr::s_GeneralGingerIdle, PreviewFrame(fn),
            fn.call(zkc_Script_get_screen_center_x) + fn.self[var::mShakeOffsetX],
            fn.call(zkc_Script_get_screen_center_y) + kPreviewDrop + fn.self[var::mShakeOffsetY], kPreviewScale,
            kPreviewScale, 0.0, c_white, 1.0);
}

// function CameraSettingsState(left, right, jump) : GameState() constructor
ZK_CONSTRUCTOR(CameraSettingsState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_CameraSettingsState_OnEnter},
                                               {var::OnUpdate, zkc_Method_CameraSettingsState_OnUpdate},
                                               {var::OnExit, zkc_Method_CameraSettingsState_OnExit},
                                               {var::OnPause, zkc_Method_CameraSettingsState_OnPause},
                                               {var::OnResume, zkc_Method_CameraSettingsState_OnResume},
                                               {var::OnEvent, zkc_Method_CameraSettingsState_OnEvent},
                                               {var::ShakeCharacter, zkc_Method_CameraSettingsState_ShakeCharacter},
                                               {var::OnDraw, zkc_Method_CameraSettingsState_OnDraw}});
    fn.line(2);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.line(5);
    const Value slider = zk::New(fn, zkc_Script_UISlider_code);
    zk::On(slider)[var::hAnchor] = 1.0;
    zk::On(slider)[var::vAnchor] = 1.0;
    zk::On(slider)[var::offset] = widgets::Array({0.0, kSliderY});
    fn.self[var::mCamShakeSlider] = slider;
    fn.line(9);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mShakeDuration] = 0.0;
    fn.self[var::mShakeOffsetX] = 0.0;
    fn.self[var::mShakeOffsetY] = 0.0;
}
