// `DesktopSettingsState`, the settings menu of desktop windows: five
// entries (volumes, gameplay, menu background, language, back) driven by
// the keyboard or a gamepad, placed by the layout values of the screen's
// shape. It keeps the menu music's beats running and hands every message to
// the managers and the menu mascot. "select", otherwise "quit"; "left" and
// "right" turn the menu background or the language either way while it is
// highlighted.
#include "settings/Settings.h"

#include <initializer_list>
#include <iterator>
#include <string_view>

ZK_VARIABLE(OpenAudio)
ZK_VARIABLE(OpenGameplay)
ZK_VARIABLE(ChangeBackground)
ZK_VARIABLE(ChangeLanguage)
ZK_VARIABLE(Back)
ZK_VARIABLE(mInitialOption)
ZK_VARIABLE(mIndex)
ZK_VARIABLE(mTurnsByMarks)
ZK_FUNCTION(is_instanceof)
ZK_DECLARE_METHOD(DesktopSettingsState, OpenAudio);
ZK_DECLARE_METHOD(DesktopSettingsState, OpenGameplay);
ZK_DECLARE_METHOD(DesktopSettingsState, ChangeBackground);
ZK_DECLARE_METHOD(DesktopSettingsState, ChangeLanguage);
ZK_DECLARE_METHOD(DesktopSettingsState, Back);

using zk::Value;
using namespace settings;

namespace {
// The entries' tags (their text keys), in list order.
constexpr const char* kTags[] = {"audio", "gameplay", "background", "language", "back"};

Value Label(zk::Call& fn, const char* tag) {
    return std::string_view(tag) == "background" ? BackgroundLabel(fn) : Text(fn, tag);
}
Value Option(zk::Call& fn, const Value& list, const char* tag) {
    return fn.callOn(list, var::GetOptionByTag, Value::String(tag));
}
void Place(zk::Call& fn, const Value& list) {
    SetOffset(list, 0, Layout(fn, "MenuStateContainerX"));
    SetOffset(list, 1, fn.self[var::mStartY].Get());
}
}  // namespace

// OnEnter = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
//     (the five entries: mOptions.AddOption(label, action, tag))
//     mOptions.SetOption(mInitialOption);
//     mOptions.Update();
// };
ZK_METHOD(DesktopSettingsState, OnEnter) {
    const Value list = fn.self[var::mOptions];
    fn.line(2);
    Place(fn, list);
    fn.line(3);
    const CompiledScriptFunction actions[] = {
        zkc_Method_DesktopSettingsState_OpenAudio, zkc_Method_DesktopSettingsState_OpenGameplay,
        zkc_Method_DesktopSettingsState_ChangeBackground, zkc_Method_DesktopSettingsState_ChangeLanguage,
        zkc_Method_DesktopSettingsState_Back};
    for (size_t i = 0; i < std::size(kTags); ++i)
        fn.callOn(list, var::AddOption, Label(fn, kTags[i]), fn.method(actions[i]), Value::String(kTags[i]));
    // A click on a mark beside the background or the language turns it that way.
    for (const char* tag : {"background", "language"})
        zk::On(Option(fn, list, tag))[var::mTurnsByMarks] = Value::Bool(true);
    fn.line(8);
    fn.callOn(list, var::SetOption, fn.self[var::mInitialOption].Get());
    fn.line(9);
    fn.callOn(list, var::Update);
}

// OnUpdate = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
//     mOptions.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     var selected = inputManager.CheckButtonPressed("select");
//     if (selected) mOptions.SelectCurrentOption();
//     (every entry's mText set again)
//     if (!selected && inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(33, -4); }
//     titleMusicManager.Update();
// };
// "quit" is read only in a step without "select": a step leaves once.
ZK_METHOD(DesktopSettingsState, OnUpdate) {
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
    const Value current =
        fn.call(fun::ds_list_find_value, zk::On(list)[var::elements].Get(), zk::On(list)[var::mIndex].Get());
    const bool left = Pressed(fn, "left"), right = !left && Pressed(fn, "right");
    if (current == Option(fn, list, "background")) {
        if (left) PreviousBackground(fn);
        if (right) NextBackground(fn);
    } else if (current == Option(fn, list, "language")) {
        if (left) PreviousLanguage(fn);
        if (right) NextLanguage(fn);
    }
    fn.line(6);
    const bool selected = Pressed(fn, "select");
    if (selected) fn.line(7), fn.callOn(list, var::SelectCurrentOption);
    fn.line(8);
    for (const char* tag : kTags) zk::On(fn.callOn(list, var::GetOptionByTag, Value::String(tag)))[var::mText] = Label(fn, tag);
    fn.line(9);
    if (!selected && Pressed(fn, "quit")) {
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
    fn.line(10);
    screens::UpdateTitleMusic(fn);
}

// OnExit = function() { saveData.SaveToFile(); };
ZK_METHOD(DesktopSettingsState, OnExit) {
    fn.line(2);
    fn.callOn(Record(), var::SaveToFile);
}

ZK_METHOD(DesktopSettingsState, OnPause) {}
ZK_METHOD(DesktopSettingsState, OnResume) {}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (mMenuVaraduv != undefined) mMenuVaraduv.OnEvent(message);
// };
ZK_METHOD(DesktopSettingsState, OnEvent) {
    fn.line(2);
    PassToManagers(fn, fn.arg(0));
    fn.line(3);
    const Value mascot = fn.self[var::mMenuVaraduv];
    if (Defined(fn, mascot)) fn.callOn(mascot, var::OnEvent, fn.arg(0));
}

// OnDraw = function() {
//     var top = gameStateManager.mStates[| ds_list_size(gameStateManager.mStates) - 1];
//     if (top != self && !is_instanceof(top, NotSignedInState)) return;
//     mOptions.Draw();
// };
ZK_METHOD(DesktopSettingsState, OnDraw) {
    fn.line(2);
    const Value top = Top(fn);
    fn.line(3);
    if (top != fn.self.AsValue() && !fn.call(fun::is_instanceof, top, fn.call(fun::asset_get_index, ZK_STR("NotSignedInState"))))
        return;
    fn.line(4);
    fn.callOn(fn.self[var::mOptions].Get(), var::Draw);
}

// OnResize = function() { mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor"); };
ZK_METHOD(DesktopSettingsState, OnResize) {
    fn.line(2);
    zk::On(fn.self[var::mOptions].Get())[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
}

// OpenAudio = function() { trigger_event(32, -4); gameStateManager.PushState(new DesktopAudioVolumeState(mMenuVaraduv)); };
ZK_METHOD(DesktopSettingsState, OpenAudio) {
    fn.line(2);
    Post(fn, GameEvent::OPTION_SELECTED);
    fn.line(3);
    fn.callOn(Manager(), var::PushState,
              zk::New(fn, zkc_Script_DesktopAudioVolumeState_code, fn.self[var::mMenuVaraduv].Get()));
}

// OpenGameplay = function() {
//     trigger_event(32, -4);
//     gameStateManager.PushState(new GamePlaySettingsState(undefined, undefined, undefined, undefined));
// };
ZK_METHOD(DesktopSettingsState, OpenGameplay) {
    fn.line(2);
    Post(fn, GameEvent::OPTION_SELECTED);
    fn.line(3);
    const Value none = Value::Undefined();
    fn.callOn(Manager(), var::PushState, zk::New(fn, zkc_Script_GamePlaySettingsState_code, none, none, none, none));
}

ZK_METHOD(DesktopSettingsState, ChangeBackground) { NextBackground(fn); }
ZK_METHOD(DesktopSettingsState, ChangeLanguage) { NextLanguage(fn); }

// Back = function() { trigger_event(33, -4); gameStateManager.PopState(); };
ZK_METHOD(DesktopSettingsState, Back) {
    fn.line(2);
    Post(fn, GameEvent::BACK_SELECTED);
    fn.line(3);
    fn.callOn(Manager(), var::PopState);
}

// function DesktopSettingsState(initialOption = 0, mascot = undefined) : GameState() constructor
ZK_CONSTRUCTOR(DesktopSettingsState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_DesktopSettingsState_OnEnter},
                                               {var::OnUpdate, zkc_Method_DesktopSettingsState_OnUpdate},
                                               {var::OnExit, zkc_Method_DesktopSettingsState_OnExit},
                                               {var::OnPause, zkc_Method_DesktopSettingsState_OnPause},
                                               {var::OnResume, zkc_Method_DesktopSettingsState_OnResume},
                                               {var::OnEvent, zkc_Method_DesktopSettingsState_OnEvent},
                                               {var::OnDraw, zkc_Method_DesktopSettingsState_OnDraw},
                                               {var::OnResize, zkc_Method_DesktopSettingsState_OnResize}});
    fn.line(2);
    const Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    zk::On(list)[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
    zk::On(list)[var::vAnchor] = 1.0;
    fn.self[var::mOptions] = list;
    fn.line(5);
    fn.self[var::mStartY] = kDesktopListY;
    fn.self[var::mInitialOption] = widgets::ArgOr(fn, 0, 0.0);
    fn.self[var::mMenuVaraduv] = fn.arg(1);
}
