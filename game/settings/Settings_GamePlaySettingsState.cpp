// `GamePlaySettingsState`, the gameplay page: the camera-shake and score
// display pages, four effect switches (phantom's and barrage's only once
// their modes are unlocked), the tutorial once played, and "back". A switch
// flips its save field at once; its label shows the new state from the next
// step. The tutorial option leaves every menu behind the cloud wipe.
// "select", otherwise "quit".
#include "settings/Settings.h"

ZK_VARIABLE(TIME_UP_IDX)
ZK_VARIABLE(BG_FX_IDX)
ZK_VARIABLE(PHANTOM_FX_IDX)
ZK_VARIABLE(BARRAGE_FX_IDX)
ZK_VARIABLE(timeupDisplay)
ZK_VARIABLE(backgroundFX)
ZK_VARIABLE(phantomFX)
ZK_VARIABLE(barrageFX)
ZK_VARIABLE(playedTutorial)
ZK_VARIABLE(OpenCamera)
ZK_VARIABLE(OpenScoreDisplay)
ZK_VARIABLE(ToggleTimeUp)
ZK_VARIABLE(ToggleBackgroundFX)
ZK_VARIABLE(TogglePhantomFX)
ZK_VARIABLE(ToggleBarrageFX)
ZK_VARIABLE(PlayTutorial)
ZK_VARIABLE(StartTutorial)
ZK_VARIABLE(Back)
ZK_DECLARE_METHOD(GamePlaySettingsState, OpenCamera);
ZK_DECLARE_METHOD(GamePlaySettingsState, OpenScoreDisplay);
ZK_DECLARE_METHOD(GamePlaySettingsState, ToggleTimeUp);
ZK_DECLARE_METHOD(GamePlaySettingsState, ToggleBackgroundFX);
ZK_DECLARE_METHOD(GamePlaySettingsState, TogglePhantomFX);
ZK_DECLARE_METHOD(GamePlaySettingsState, ToggleBarrageFX);
ZK_DECLARE_METHOD(GamePlaySettingsState, PlayTutorial);
ZK_DECLARE_METHOD(GamePlaySettingsState, StartTutorial);
ZK_DECLARE_METHOD(GamePlaySettingsState, Back);

using zk::Value;
using namespace settings;

namespace {
// The four switches: the member keeping the option's place, its text key
// and its save field.
struct Switched {
    const zk::VariableName& index;
    const char* key;
    const zk::VariableName& field;
};
const Switched kSwitches[] = {{var::TIME_UP_IDX, "timeup_display", var::timeupDisplay},
                              {var::BG_FX_IDX, "background_fx", var::backgroundFX},
                              {var::PHANTOM_FX_IDX, "phantom_fx", var::phantomFX},
                              {var::BARRAGE_FX_IDX, "barrage_fx", var::barrageFX}};

bool On(const zk::VariableName& field) { return static_cast<bool>(Saved(field).Get()); }

void Toggle(zk::Call& fn, const zk::VariableName& field) {
    fn.line(2);
    Saved(field) = Value::Bool(!On(field));
    fn.line(3);
    Post(fn, GameEvent::OPTION_SELECTED);
}
}  // namespace

// OnEnter = function() {
//     (the four suffixes from timeupDisplay, backgroundFX, phantomFX and barrageFX)
//     mOptions.AddOption(get_text("camera"), OpenCamera);
//     mOptions.AddOption(get_text("score_display"), OpenScoreDisplay);
//     TIME_UP_IDX = ds_list_size(mOptions.elements); mOptions.AddOption(get_text("timeup_display") + suffix, ToggleTimeUp);
//     BG_FX_IDX = ds_list_size(mOptions.elements); mOptions.AddOption(get_text("background_fx") + suffix, ToggleBackgroundFX);
//     if (is_mode_unlocked(1)) { PHANTOM_FX_IDX = ...; mOptions.AddOption(get_text("phantom_fx") + suffix, TogglePhantomFX); }
//     if (is_mode_unlocked(2)) { BARRAGE_FX_IDX = ...; mOptions.AddOption(get_text("barrage_fx") + suffix, ToggleBarrageFX); }
//     if (saveData.playedTutorial) mOptions.AddOption(get_text("play_tutorial"), PlayTutorial);
//     mOptions.AddOption(get_text("back"), Back);
//     mOptions.Update();
// };
ZK_METHOD(GamePlaySettingsState, OnEnter) {
    const Value list = fn.self[var::mOptions];
    auto add = [&](const Value& label, CompiledScriptFunction action) {
        fn.callOn(list, var::AddOption, label, fn.method(action));
    };
    fn.line(3);
    add(Text(fn, "camera"), zkc_Method_GamePlaySettingsState_OpenCamera);
    fn.line(4);
    add(Text(fn, "score_display"), zkc_Method_GamePlaySettingsState_OpenScoreDisplay);
    const CompiledScriptFunction toggles[] = {
        zkc_Method_GamePlaySettingsState_ToggleTimeUp, zkc_Method_GamePlaySettingsState_ToggleBackgroundFX,
        zkc_Method_GamePlaySettingsState_TogglePhantomFX, zkc_Method_GamePlaySettingsState_ToggleBarrageFX};
    for (int32_t i = 0; i < 4; ++i) {
        fn.line(5 + i);
        if (i >= 2 && !fn.call(zkc_Script_is_mode_unlocked, static_cast<double>(i - 1))) continue;
        fn.self[kSwitches[i].index] = fn.call(fun::ds_list_size, zk::On(list)[var::elements].Get());
        add(Switch(fn, kSwitches[i].key, On(kSwitches[i].field)), toggles[i]);
    }
    fn.line(9);
    if (On(var::playedTutorial)) add(Text(fn, "play_tutorial"), zkc_Method_GamePlaySettingsState_PlayTutorial);
    fn.line(10);
    add(Text(fn, "back"), zkc_Method_GamePlaySettingsState_Back);
    fn.line(11);
    fn.callOn(list, var::Update);
}

// OnUpdate = function() {
//     mOptions.elements[| TIME_UP_IDX].mText = get_text("timeup_display") + suffix;   (and BG_FX_IDX)
//     if (PHANTOM_FX_IDX >= 0) ...; if (BARRAGE_FX_IDX >= 0) ...;
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mOptions.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(33, -4); }
// };
ZK_METHOD(GamePlaySettingsState, OnUpdate) {
    const Value list = fn.self[var::mOptions];
    for (const Switched& s : kSwitches) {
        fn.line(2);
        const Value index = fn.self[s.index];
        if (!(index >= 0.0)) continue;
        zk::On(fn.call(fun::ds_list_find_value, zk::On(list)[var::elements].Get(), index))[var::mText] =
            Switch(fn, s.key, On(s.field));
    }
    fn.line(6);
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(7);
    fn.callOn(list, var::Update);
    fn.line(8);
    if (Pressed(fn, "up"))
        fn.callOn(list, var::NextOption, -1.0);
    else if (Pressed(fn, "down"))
        fn.line(9), fn.callOn(list, var::NextOption, 1.0);
    fn.line(10);
    if (Pressed(fn, "select")) {
        fn.callOn(list, var::SelectCurrentOption);
    } else if (Pressed(fn, "quit")) {
        fn.line(11);
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
}

// OnExit = function() { saveData.SaveToFile(); };
ZK_METHOD(GamePlaySettingsState, OnExit) {
    fn.line(2);
    fn.callOn(Record(), var::SaveToFile);
}

ZK_METHOD(GamePlaySettingsState, OnPause) {}
ZK_METHOD(GamePlaySettingsState, OnResume) {}

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(GamePlaySettingsState, OnEvent) {
    fn.line(2);
    PassToManagers(fn, fn.arg(0));
}

// OnDraw = function() {
//     if (gameStateManager.mStates[| ds_list_size(gameStateManager.mStates) - 1] != self) return;
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
//     mOptions.Draw();
// };
ZK_METHOD(GamePlaySettingsState, OnDraw) {
    fn.line(2);
    if (!OnTop(fn)) return;
    fn.line(3);
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode))
        fn.call(zkc_Script_draw_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                fn.self[var::mJumpButton].Get());
    fn.line(4);
    fn.callOn(fn.self[var::mOptions].Get(), var::Draw);
}

// OnResize = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
// };
ZK_METHOD(GamePlaySettingsState, OnResize) {
    const Value list = fn.self[var::mOptions];
    fn.line(2);
    SetOffset(list, 0, Layout(fn, "MenuStateContainerX"));
    fn.line(3);
    zk::On(list)[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
}

// OpenCamera = function() {
//     if (is_targeting_desktop()) gameStateManager.PushState(new DesktopCameraSettingsState());
//     else gameStateManager.PushState(new CameraSettingsState(mLeftButton, mRightButton, mJumpButton));
//     trigger_event(32, -4);
// };
ZK_METHOD(GamePlaySettingsState, OpenCamera) {
    fn.line(2);
    const Value page = Desktop(fn) ? zk::New(fn, zkc_Script_DesktopCameraSettingsState_code)
                                   : zk::New(fn, zkc_Script_CameraSettingsState_code, fn.self[var::mLeftButton].Get(),
                                             fn.self[var::mRightButton].Get(), fn.self[var::mJumpButton].Get());
    fn.callOn(Manager(), var::PushState, page);
    fn.line(4);
    Post(fn, GameEvent::OPTION_SELECTED);
}

// OpenScoreDisplay = function() {
//     gameStateManager.PushState(new ScoreDisplayState(mLeftButton, mRightButton, mJumpButton, mMovementZone));
//     trigger_event(32, -4);
// };
ZK_METHOD(GamePlaySettingsState, OpenScoreDisplay) {
    fn.line(2);
    fn.callOn(Manager(), var::PushState,
              zk::New(fn, zkc_Script_ScoreDisplayState_code, fn.self[var::mLeftButton].Get(),
                      fn.self[var::mRightButton].Get(), fn.self[var::mJumpButton].Get(),
                      fn.self[var::mMovementZone].Get()));
    fn.line(3);
    Post(fn, GameEvent::OPTION_SELECTED);
}

ZK_METHOD(GamePlaySettingsState, ToggleTimeUp) { Toggle(fn, var::timeupDisplay); }
ZK_METHOD(GamePlaySettingsState, ToggleBackgroundFX) { Toggle(fn, var::backgroundFX); }
ZK_METHOD(GamePlaySettingsState, TogglePhantomFX) { Toggle(fn, var::phantomFX); }
ZK_METHOD(GamePlaySettingsState, ToggleBarrageFX) { Toggle(fn, var::barrageFX); }

// PlayTutorial = function() {
//     trigger_event(28, -4); trigger_event(3, -4);
//     gameStateManager.PushState(new TransitOutState(StartTutorial));
// };
ZK_METHOD(GamePlaySettingsState, PlayTutorial) {
    fn.line(2);
    Post(fn, GameEvent::TRANSITION_STARTED);
    Post(fn, GameEvent::LEAVING_MENUS);
    fn.line(3);
    fn.callOn(Manager(), var::PushState,
              zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_GamePlaySettingsState_StartTutorial)));
}

// StartTutorial = function() {
//     gameStateManager.PopState(); gameStateManager.PopState(); gameStateManager.PopState();
//     gameStateManager.ChangeState(new Tutorial1State());
// };
ZK_METHOD(GamePlaySettingsState, StartTutorial) {
    fn.line(2);
    for (int32_t i = 0; i < 3; ++i) fn.callOn(Manager(), var::PopState);
    fn.line(3);
    fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_Tutorial1State_code));
}

// Back = function() { trigger_event(33, -4); gameStateManager.PopState(); };
ZK_METHOD(GamePlaySettingsState, Back) {
    fn.line(2);
    Post(fn, GameEvent::BACK_SELECTED);
    fn.line(3);
    fn.callOn(Manager(), var::PopState);
}

// function GamePlaySettingsState(left, right, jump, zone) : GameState() constructor
ZK_CONSTRUCTOR(GamePlaySettingsState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_GamePlaySettingsState_OnEnter},
                                               {var::OnUpdate, zkc_Method_GamePlaySettingsState_OnUpdate},
                                               {var::OnExit, zkc_Method_GamePlaySettingsState_OnExit},
                                               {var::OnPause, zkc_Method_GamePlaySettingsState_OnPause},
                                               {var::OnResume, zkc_Method_GamePlaySettingsState_OnResume},
                                               {var::OnEvent, zkc_Method_GamePlaySettingsState_OnEvent},
                                               {var::OnDraw, zkc_Method_GamePlaySettingsState_OnDraw},
                                               {var::OnResize, zkc_Method_GamePlaySettingsState_OnResize}});
    fn.line(2);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.line(6);
    const Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    zk::On(list)[var::offset] =
        widgets::Array({Layout(fn, "MenuStateContainerX"), Layout(fn, "GamePlaySettingsStateOffsetY")});
    zk::On(list)[var::hAnchor] = Layout(fn, "MenuStateContainerHAnchor");
    zk::On(list)[var::vAnchor] = 1.0;
    fn.self[var::mOptions] = list;
    fn.line(11);
    for (const Switched& s : kSwitches) fn.self[s.index] = -1.0;
}
