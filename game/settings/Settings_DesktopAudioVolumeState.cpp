// `DesktopAudioVolumeState`, the desktop volume page: a list of the music
// and sound-effect meters and "back", driven by the keyboard or a gamepad.
// A meter held with "left" or "right" moves one range a second of the
// unscaled clock and writes its gain (event 56 or 57) in every step it
// changes. The page keeps the menu music's beats running and hands every
// message to the managers and the mascot. "select", otherwise "quit".
#include "settings/Settings.h"

ZK_VARIABLE(playMusic)
ZK_VARIABLE(playSfx)
ZK_VARIABLE(MusicChanged)
ZK_VARIABLE(SfxChanged)
ZK_VARIABLE(Back)
ZK_DECLARE_METHOD(DesktopAudioVolumeState, MusicChanged);
ZK_DECLARE_METHOD(DesktopAudioVolumeState, SfxChanged);
ZK_DECLARE_METHOD(DesktopAudioVolumeState, Back);

using zk::Value;
using namespace settings;

namespace {
// A meter whose OnValueChanged runs with the meter as self.
void AddMeter(zk::Call& fn, const Value& list, const char* key, const Value& value, CompiledScriptFunction changed) {
    const Value meter = fn.callOn(list, var::AddMeterOption, Text(fn, key), value, Value::String(key));
    zk::On(meter)[var::OnValueChanged] = zk::MakeMethod(changed, meter.pObj);
}
}  // namespace

// OnEnter = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
//     var music = mOptions.AddMeterOption(get_text("music"), saveData.playMusic, "music");
//     music.OnValueChanged = method(music, function() { saveData.playMusic = mProgress; trigger_event(56, -4); });
//     var sfx = mOptions.AddMeterOption(get_text("sfx"), saveData.playSfx, "sfx");
//     sfx.OnValueChanged = method(sfx, function() { saveData.playSfx = mProgress; trigger_event(57, -4); });
//     mOptions.AddOption(get_text("back"), Back, "back");
//     mOptions.Update();
// };
ZK_METHOD(DesktopAudioVolumeState, OnEnter) {
    const Value list = fn.self[var::mOptions];
    fn.line(2);
    SetOffset(list, 0, Layout(fn, "MenuStateContainerX"));
    SetOffset(list, 1, fn.self[var::mStartY].Get());
    fn.line(3);
    AddMeter(fn, list, "music", Saved(var::playMusic).Get(), zkc_Method_DesktopAudioVolumeState_MusicChanged);
    fn.line(5);
    AddMeter(fn, list, "sfx", Saved(var::playSfx).Get(), zkc_Method_DesktopAudioVolumeState_SfxChanged);
    fn.line(7);
    fn.callOn(list, var::AddOption, Text(fn, "back"), fn.method(zkc_Method_DesktopAudioVolumeState_Back), ZK_STR("back"));
    fn.line(8);
    fn.callOn(list, var::Update);
}

// The meters' handlers, run with the meter as self.
ZK_METHOD(DesktopAudioVolumeState, MusicChanged) {
    Saved(var::playMusic) = fn.self[var::mProgress].Get();
    Post(fn, GameEvent::MUSIC_VOLUME_CHANGED);
}
ZK_METHOD(DesktopAudioVolumeState, SfxChanged) {
    Saved(var::playSfx) = fn.self[var::mProgress].Get();
    Post(fn, GameEvent::SFX_VOLUME_CHANGED);
}

// Back = function() { trigger_event(33, -4); gameStateManager.PopState(); };
ZK_METHOD(DesktopAudioVolumeState, Back) {
    fn.line(2);
    Post(fn, GameEvent::BACK_SELECTED);
    fn.line(3);
    fn.callOn(Manager(), var::PopState);
}

// OnUpdate = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
//     mOptions.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(33, -4); }
//     titleMusicManager.Update();
// };
ZK_METHOD(DesktopAudioVolumeState, OnUpdate) {
    const Value list = fn.self[var::mOptions];
    fn.line(2);
    SetOffset(list, 0, Layout(fn, "MenuStateContainerX"));
    SetOffset(list, 1, fn.self[var::mStartY].Get());
    fn.line(3);
    fn.callOn(list, var::Update);
    fn.line(4);
    if (Pressed(fn, "up"))
        fn.callOn(list, var::NextOption, -1.0);
    else if (Pressed(fn, "down"))
        fn.line(5), fn.callOn(list, var::NextOption, 1.0);
    fn.line(6);
    if (Pressed(fn, "select")) {
        fn.callOn(list, var::SelectCurrentOption);
    } else if (Pressed(fn, "quit")) {
        fn.line(7);
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
    fn.line(8);
    screens::UpdateTitleMusic(fn);
}

// OnExit = function() { saveData.SaveToFile(); };
ZK_METHOD(DesktopAudioVolumeState, OnExit) {
    fn.line(2);
    fn.callOn(Record(), var::SaveToFile);
}

ZK_METHOD(DesktopAudioVolumeState, OnPause) {}
ZK_METHOD(DesktopAudioVolumeState, OnResume) {}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (mMenuVaraduv != undefined) mMenuVaraduv.OnEvent(message);
// };
ZK_METHOD(DesktopAudioVolumeState, OnEvent) {
    fn.line(2);
    PassToManagers(fn, fn.arg(0));
    fn.line(3);
    const Value mascot = fn.self[var::mMenuVaraduv];
    if (Defined(fn, mascot)) fn.callOn(mascot, var::OnEvent, fn.arg(0));
}

// OnDraw = function() { mOptions.Draw(); };
ZK_METHOD(DesktopAudioVolumeState, OnDraw) {
    fn.line(2);
    fn.callOn(fn.self[var::mOptions].Get(), var::Draw);
}

// OnResize = function() { mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor"); };
ZK_METHOD(DesktopAudioVolumeState, OnResize) {
    fn.line(2);
    zk::On(fn.self[var::mOptions].Get())[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
}

// function DesktopAudioVolumeState(mascot) : GameState() constructor
ZK_CONSTRUCTOR(DesktopAudioVolumeState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_DesktopAudioVolumeState_OnEnter},
                                               {var::OnUpdate, zkc_Method_DesktopAudioVolumeState_OnUpdate},
                                               {var::OnExit, zkc_Method_DesktopAudioVolumeState_OnExit},
                                               {var::OnPause, zkc_Method_DesktopAudioVolumeState_OnPause},
                                               {var::OnResume, zkc_Method_DesktopAudioVolumeState_OnResume},
                                               {var::OnEvent, zkc_Method_DesktopAudioVolumeState_OnEvent},
                                               {var::OnDraw, zkc_Method_DesktopAudioVolumeState_OnDraw},
                                               {var::OnResize, zkc_Method_DesktopAudioVolumeState_OnResize}});
    fn.line(2);
    const Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    zk::On(list)[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
    zk::On(list)[var::vAnchor] = 1.0;
    fn.self[var::mOptions] = list;
    fn.line(5);
    fn.self[var::mStartY] = kDesktopListY;
    fn.self[var::mMenuVaraduv] = fn.arg(0);
}
