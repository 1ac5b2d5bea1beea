// `DesktopCameraSettingsState`, the desktop camera-shake page: a list of
// the strength meter and "back", 140 apart, with the shaking preview
// between them. "left" and "right" move the meter one range a second of the
// unscaled clock; "select" (which on the meter does nothing), otherwise
// "quit".
#include "settings/Settings.h"

ZK_VARIABLE(mMeterOptionSep)
ZK_VARIABLE(mShakeDuration)
ZK_VARIABLE(mShakeOffsetX)
ZK_VARIABLE(mShakeOffsetY)
ZK_VARIABLE(camShakeAmt)
ZK_VARIABLE(ShakeCharacter)
ZK_VARIABLE(StrengthChanged)
ZK_VARIABLE(Back)
ZK_DECLARE_METHOD(DesktopCameraSettingsState, StrengthChanged);
ZK_DECLARE_METHOD(DesktopCameraSettingsState, Back);

using zk::Value;
using namespace settings;

namespace {
// The gap from the meter to "back", and the preview 100 below the list's top.
constexpr double kMeterGap = 140, kPreviewDrop = 100, kPreviewScale = 3;

void Place(zk::Call& fn, const Value& list) {
    SetOffset(list, 0, Layout(fn, "MenuStateContainerX"));
    SetOffset(list, 1, kDesktopListY);
}
}  // namespace

// OnEnter = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = -50;
//     mOptions.mMeterOptionSep = 140;
//     var meter = mOptions.AddMeterOption(get_text("camera_shake"), saveData.camShakeAmt, "camera_shake");
//     meter.OnValueChanged = method(meter, function() { saveData.camShakeAmt = mProgress; });
//     mOptions.AddOption(get_text("back"), Back, "back");
//     mOptions.Update();
// };
ZK_METHOD(DesktopCameraSettingsState, OnEnter) {
    const Value list = fn.self[var::mOptions];
    fn.line(2);
    Place(fn, list);
    fn.line(3);
    zk::On(list)[var::mMeterOptionSep] = kMeterGap;
    fn.line(4);
    const Value meter =
        fn.callOn(list, var::AddMeterOption, Text(fn, "camera_shake"), Saved(var::camShakeAmt).Get(), ZK_STR("camera_shake"));
    fn.line(5);
    zk::On(meter)[var::OnValueChanged] = zk::MakeMethod(zkc_Method_DesktopCameraSettingsState_StrengthChanged, meter.pObj);
    fn.line(6);
    fn.callOn(list, var::AddOption, Text(fn, "back"), fn.method(zkc_Method_DesktopCameraSettingsState_Back), ZK_STR("back"));
    fn.line(7);
    fn.callOn(list, var::Update);
}

// The meter's handler, run with the meter as self.
ZK_METHOD(DesktopCameraSettingsState, StrengthChanged) { Saved(var::camShakeAmt) = fn.self[var::mProgress].Get(); }

// Back = function() { trigger_event(33, -4); gameStateManager.PopState(); };
ZK_METHOD(DesktopCameraSettingsState, Back) {
    fn.line(2);
    Post(fn, GameEvent::BACK_SELECTED);
    fn.line(3);
    fn.callOn(Manager(), var::PopState);
}

// OnUpdate = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = -50;
//     mOptions.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     var selected = inputManager.CheckButtonPressed("select");
//     if (selected) mOptions.SelectCurrentOption();
//     (the preview shake step)
//     mElapsed += dt2;
//     if (!selected && inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(33, -4); }
//     titleMusicManager.Update();
// };
// "quit" is read only in a step without "select": a step leaves once.
ZK_METHOD(DesktopCameraSettingsState, OnUpdate) {
    const Value list = fn.self[var::mOptions];
    fn.line(2);
    Place(fn, list);
    fn.line(3);
    fn.callOn(list, var::Update);
    fn.line(4);
    if (Pressed(fn, "up"))
        fn.callOn(list, var::NextOption, -1.0);
    else if (Pressed(fn, "down"))
        fn.line(5), fn.callOn(list, var::NextOption, 1.0);
    fn.line(6);
    const bool selected = Pressed(fn, "select");
    if (selected) fn.line(7), fn.callOn(list, var::SelectCurrentOption);
    fn.line(8);
    ShakeStep(fn);
    fn.line(9);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    fn.line(10);
    if (!selected && Pressed(fn, "quit")) {
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
    fn.line(11);
    screens::UpdateTitleMusic(fn);
}

// OnExit = function() { saveData.SaveToFile(); };
ZK_METHOD(DesktopCameraSettingsState, OnExit) {
    fn.line(2);
    fn.callOn(Record(), var::SaveToFile);
}

ZK_METHOD(DesktopCameraSettingsState, OnPause) {}
ZK_METHOD(DesktopCameraSettingsState, OnResume) {}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (message.evt == 54) ShakeCharacter();
// };
ZK_METHOD(DesktopCameraSettingsState, OnEvent) {
    fn.line(2);
    PassToManagers(fn, fn.arg(0));
    fn.line(3);
    if (zk::On(fn.arg(0))[var::evt].Get() == zk::Event(GameEvent::BEAT))
        fn.callOn(fn.self.AsValue(), var::ShakeCharacter);
}

// ShakeCharacter = function() { mShakeDuration = 0.175; };
ZK_METHOD(DesktopCameraSettingsState, ShakeCharacter) {
    fn.line(2);
    fn.self[var::mShakeDuration] = kShakeSeconds;
}

// OnDraw = function() {
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     mOptions.Draw();
//     draw_sprite_ext(s_GeneralGingerIdle, floor(mElapsed * 10) mod sprite_get_number(s_GeneralGingerIdle),
//                     mOptions.x + mShakeOffsetX + mOptions.width * 0.5, mOptions.y + 100 + mShakeOffsetY,
//                     3, 3, 0, c_white, 1);
// };
ZK_METHOD(DesktopCameraSettingsState, OnDraw) {
    fn.line(2);
    fn.call(zkc_Script_draw_set_font_localized);
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 0.0);
    const Value list = fn.self[var::mOptions];
    fn.line(3);
    fn.callOn(list, var::Draw);
    fn.line(4);
    const auto on = zk::On(list);
    fn.call(fun::draw_sprite_ext, spr::s_GeneralGingerIdle, PreviewFrame(fn),
            on[var::x].Get() + fn.self[var::mShakeOffsetX] + on[var::width].Get() * 0.5,
            on[var::y].Get() + kPreviewDrop + fn.self[var::mShakeOffsetY], kPreviewScale, kPreviewScale, 0.0, c_white,
            1.0);
}

// function DesktopCameraSettingsState() : GameState() constructor
ZK_CONSTRUCTOR(DesktopCameraSettingsState) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnEnter, zkc_Method_DesktopCameraSettingsState_OnEnter},
                    {var::OnUpdate, zkc_Method_DesktopCameraSettingsState_OnUpdate},
                    {var::OnExit, zkc_Method_DesktopCameraSettingsState_OnExit},
                    {var::OnPause, zkc_Method_DesktopCameraSettingsState_OnPause},
                    {var::OnResume, zkc_Method_DesktopCameraSettingsState_OnResume},
                    {var::OnEvent, zkc_Method_DesktopCameraSettingsState_OnEvent},
                    {var::ShakeCharacter, zkc_Method_DesktopCameraSettingsState_ShakeCharacter},
                    {var::OnDraw, zkc_Method_DesktopCameraSettingsState_OnDraw}});
    fn.line(2);
    const Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    zk::On(list)[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
    zk::On(list)[var::vAnchor] = 1.0;
    fn.self[var::mOptions] = list;
    fn.line(5);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mShakeDuration] = 0.0;
    fn.self[var::mShakeOffsetX] = 0.0;
    fn.self[var::mShakeOffsetY] = 0.0;
}
