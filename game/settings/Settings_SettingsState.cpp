// `SettingsState`, the settings menu of touch devices: nine entries under the
// main menu's on-screen controls. Three open a page (volumes, gameplay,
// controls), four change a setting in place (screen mode, menu background,
// cloud save, language), one opens the feedback form and one closes the
// menu. The labels are rewritten every step, so a change shows in the step
// it is made. A step leaves at most once: "select", otherwise "quit".
//   ---- Labels and colours
//   ---- Step, events and drawing
//   ---- Entry actions
#include "settings/Settings.h"

#include <iterator>
#include <string_view>

ZK_VARIABLE(mUIContainerTouchBehavior)
ZK_VARIABLE(mUIFlickerBehavior)
ZK_VARIABLE(mIgnoreInput)
ZK_VARIABLE(mInitialOption)
ZK_VARIABLE(mPaused)
ZK_VARIABLE(mAspect)
ZK_VARIABLE(mDefaultColor)
ZK_VARIABLE(mHighlightColor)
ZK_VARIABLE(isDown)
ZK_VARIABLE(display)
ZK_VARIABLE(backboneControllerScreenDisplay)
ZK_VARIABLE(cloudSave)
ZK_VARIABLE(Flicker)
ZK_VARIABLE(IsMFiControllerAttached)
ZK_VARIABLE(IsUserAutheticated)
ZK_VARIABLE(UpdateCloudSaveButton)
ZK_VARIABLE(OpenAudio)
ZK_VARIABLE(OpenGameplay)
ZK_VARIABLE(OpenControls)
ZK_VARIABLE(SwitchLayoutMode)
ZK_VARIABLE(SwitchControllerMode)
ZK_VARIABLE(ChangeBackground)
ZK_VARIABLE(ToggleCloudSave)
ZK_VARIABLE(ChangeLanguage)
ZK_VARIABLE(OpenFeedback)
ZK_VARIABLE(Back)
ZK_FUNCTION(variable_global_exists)
ZK_FUNCTION(url_open)
ZK_FUNCTION(is_instanceof)
ZK_DECLARE_SCRIPT(set_tate_mode);
ZK_DECLARE_SCRIPT(UIContainerTouchBehavior);
ZK_DECLARE_SCRIPT(UIFlickerBehavior);
ZK_DECLARE_METHOD(SettingsState, OpenAudio);
ZK_DECLARE_METHOD(SettingsState, OpenGameplay);
ZK_DECLARE_METHOD(SettingsState, OpenControls);
ZK_DECLARE_METHOD(SettingsState, SwitchLayoutMode);
ZK_DECLARE_METHOD(SettingsState, SwitchControllerMode);
ZK_DECLARE_METHOD(SettingsState, ChangeBackground);
ZK_DECLARE_METHOD(SettingsState, ToggleCloudSave);
ZK_DECLARE_METHOD(SettingsState, ChangeLanguage);
ZK_DECLARE_METHOD(SettingsState, OpenFeedback);
ZK_DECLARE_METHOD(SettingsState, Back);

using zk::Value;
using namespace settings;

namespace {
// The list's vertical offset before and after its slide-in.
constexpr double kStartY = -48, kSlidTo = -100, kSlideSeconds = 0.2;
// The cloud-save entry's colours, signed in (the list's own) and not.
constexpr double kSignedInColour = 11255459, kSignedInHighlight = 2411485;
constexpr double kSignedOutColour = 6908272, kSignedOutHighlight = 4010395;
// The mode entry's place in the list, where a mode switch reopens the menu.
constexpr double kModeEntry = 3;
// The feedback forms: the arcade target's, and every other target's.
constexpr const char* kArcadeFeedback = "https://zentrik.example/feedback/arcade";
constexpr const char* kFeedback = "https://zentrik.example/feedback";

// The entries' tags (their text keys), in list order.
constexpr const char* kTags[] = {"audio",      "gameplay", "controls", "mode", "background",
                                 "cloud_save", "language", "feedback", "back"};

bool ControllerAttached(zk::Call& fn) {
    return static_cast<bool>(fn.callOn(zk::global[var::inputManager].Get(), var::IsMFiControllerAttached));
}

// leaderboard != undefined && leaderboard.IsUserAutheticated()
bool SignedIn(zk::Call& fn) {
    if (!fn.call(fun::variable_global_exists, ZK_STR("leaderboard"))) return false;
    const Value service = zk::global[var::leaderboard];
    return Defined(fn, service) && static_cast<bool>(fn.callOn(service, var::IsUserAutheticated));
}

// ---- Labels and colours

Value Label(zk::Call& fn, const char* tag) {
    const std::string_view t = tag;
    if (t == "mode") {
        const char* form = ControllerAttached(fn)
                               ? (Saved(var::backboneControllerScreenDisplay).Get() == 0.0 ? "portrait" : "landscape")
                               : (Saved(var::display).Get() == 0.0 ? "phone" : "tablet");
        return Text(fn, "mode") + ZK_STR(": ") + Text(fn, form);
    }
    if (t == "background") return BackgroundLabel(fn);
    if (t == "cloud_save") return Switch(fn, "cloud_save", static_cast<bool>(Saved(var::cloudSave).Get()));
    return Text(fn, tag);
}

// A page pushed with the menu's controls: event 32, then the page.
void OpenPage(zk::Call& fn, const zk::Code& page, bool withZone) {
    Post(fn, GameEvent::OPTION_SELECTED);
    const Value left = fn.self[var::mLeftButton], right = fn.self[var::mRightButton], jump = fn.self[var::mJumpButton];
    const Value screen = withZone ? zk::New(fn, page, left, right, jump, fn.self[var::mMovementZone].Get())
                                  : zk::New(fn, page, left, right, jump);
    fn.callOn(Manager(), var::PushState, screen);
}

// The mode entry: the field flips, the picture turns, and a fresh main menu
// built for the new mode takes the old one's place with a fresh settings
// menu on it, its "mode" entry highlighted, under a short black cover.
void SwitchMode(zk::Call& fn, const zk::VariableName& field) {
    fn.line(2);
    fn.self[var::mIgnoreInput] = Value::Bool(true);
    fn.line(3);
    Saved(field) = (Saved(field).Get() + 1.0) % Value(2.0);
    fn.line(4);
    fn.call(zkc_Script_set_tate_mode, Value::Bool(Saved(field).Get() == 1.0));
    fn.line(5);
    Post(fn, GameEvent::OPTION_SELECTED);
    fn.line(6);
    fn.callOn(Manager(), var::PopState);
    fn.line(7);
    const Value menu = zk::New(fn, zkc_Script_MenuState_code);
    zk::On(menu)[var::mPaused] = Value::Bool(true);
    fn.callOn(Manager(), var::ChangeState, menu);
    fn.line(8);
    const auto on = zk::On(menu);
    fn.callOn(Manager(), var::PushState,
              zk::New(fn, zkc_Script_SettingsState_code, on[var::mLeftButton].Get(), on[var::mRightButton].Get(),
                      on[var::mJumpButton].Get(), on[var::mMovementZone].Get(), kModeEntry, Value::Bool(true)));
    fn.line(9);
    fn.callOn(Manager(), var::PushState, zk::New(fn, zkc_Script_BlackScreenState_code));
    fn.line(10);
    for (zk::Self resizer : zk::With(fn, obj::o_ScreenResizer.AsValue())) resizer[var::mAspect] = 0.0;
}
}  // namespace

// OnEnter = function() {
//     DoTween(self, EaseOutBack, 0, 0.2, "mStartY", mStartY, -100);
//     (the nine entries: mOptions.AddOption(label, action, tag))
//     mOptions.SetOption(mInitialOption);
//     mOptions.Update();
// };
ZK_METHOD(SettingsState, OnEnter) {
    fn.line(2);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0, kSlideSeconds,
            ZK_STR("mStartY"), fn.self[var::mStartY].Get(), kSlidTo);
    fn.line(3);
    const CompiledScriptFunction actions[] = {
        zkc_Method_SettingsState_OpenAudio,
        zkc_Method_SettingsState_OpenGameplay,
        zkc_Method_SettingsState_OpenControls,
        ControllerAttached(fn) ? zkc_Method_SettingsState_SwitchControllerMode : zkc_Method_SettingsState_SwitchLayoutMode,
        zkc_Method_SettingsState_ChangeBackground,
        zkc_Method_SettingsState_ToggleCloudSave,
        zkc_Method_SettingsState_ChangeLanguage,
        zkc_Method_SettingsState_OpenFeedback,
        zkc_Method_SettingsState_Back};
    const Value list = fn.self[var::mOptions];
    for (size_t i = 0; i < std::size(kTags); ++i)
        fn.callOn(list, var::AddOption, Label(fn, kTags[i]), fn.method(actions[i]), Value::String(kTags[i]));
    fn.line(13);
    fn.callOn(list, var::SetOption, fn.self[var::mInitialOption].Get());
    fn.line(14);
    fn.callOn(list, var::Update);
}

// ---- Step, events and drawing

// OnUpdate = function() {
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mOptions.offset[1] = mStartY; mOptions.Update();
//     mUIContainerTouchBehavior.Update(); mUIFlickerBehavior.Update();
//     var selected = false;
//     if (mIgnoreInput) {
//         if (!mLeftButton.isDown && !mRightButton.isDown && !mJumpButton.isDown) mIgnoreInput = false;
//     } else {
//         if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//         else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//         selected = inputManager.CheckButtonPressed("select");
//         if (selected) mOptions.SelectCurrentOption();
//     }
//     (every entry's mText set again)
//     if (!selected && inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(33, -4); }
//     UpdateCloudSaveButton();
// };
// "quit" is read only in a step without "select": a step leaves once.
ZK_METHOD(SettingsState, OnUpdate) {
    fn.line(2);
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(3);
    const Value list = fn.self[var::mOptions];
    SetOffset(list, 1, fn.self[var::mStartY].Get());
    fn.callOn(list, var::Update);
    fn.line(4);
    fn.callOn(fn.self[var::mUIContainerTouchBehavior].Get(), var::Update);
    fn.callOn(fn.self[var::mUIFlickerBehavior].Get(), var::Update);
    fn.line(5);
    bool selected = false;
    if (fn.self[var::mIgnoreInput].Get()) {
        fn.line(7);
        bool held = false;
        for (const zk::VariableName* button : {&var::mLeftButton, &var::mRightButton, &var::mJumpButton}) {
            const Value b = fn.self[*button];
            if (Defined(fn, b) && zk::On(b)[var::isDown].Get()) held = true;
        }
        if (!held) fn.self[var::mIgnoreInput] = Value::Bool(false);
    } else {
        fn.line(9);
        if (Pressed(fn, "up"))
            fn.callOn(list, var::NextOption, -1.0);
        else if (Pressed(fn, "down"))
            fn.line(10), fn.callOn(list, var::NextOption, 1.0);
        fn.line(11);
        selected = Pressed(fn, "select");
        if (selected) fn.line(12), fn.callOn(list, var::SelectCurrentOption);
    }
    fn.line(14);
    for (const char* tag : kTags) zk::On(fn.callOn(list, var::GetOptionByTag, Value::String(tag)))[var::mText] = Label(fn, tag);
    fn.line(15);
    if (!selected && Pressed(fn, "quit")) {
        fn.callOn(Manager(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
    fn.line(16);
    fn.callOn(fn.self.AsValue(), var::UpdateCloudSaveButton);
}

// OnExit = function() { saveData.SaveToFile(); };
ZK_METHOD(SettingsState, OnExit) {
    fn.line(2);
    fn.callOn(Record(), var::SaveToFile);
}

ZK_METHOD(SettingsState, OnPause) {}
ZK_METHOD(SettingsState, OnResume) {}

// UpdateCloudSaveButton = function() {
//     var entry = mOptions.GetOptionByTag("cloud_save");
//     entry.mDefaultColor = signedIn ? 11255459 : 6908272;
//     entry.mHighlightColor = signedIn ? 2411485 : 4010395;
// };
ZK_METHOD(SettingsState, UpdateCloudSaveButton) {
    fn.line(2);
    const Value entry = fn.callOn(fn.self[var::mOptions].Get(), var::GetOptionByTag, ZK_STR("cloud_save"));
    fn.line(3);
    zk::On(entry)[var::mDefaultColor] = SignedIn(fn) ? kSignedInColour : kSignedOutColour;
    fn.line(4);
    zk::On(entry)[var::mHighlightColor] = SignedIn(fn) ? kSignedInHighlight : kSignedOutHighlight;
}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (message.evt == 30) mUIFlickerBehavior.Flicker();
// };
ZK_METHOD(SettingsState, OnEvent) {
    fn.line(2);
    PassToManagers(fn, fn.arg(0));
    fn.line(3);
    if (zk::On(fn.arg(0))[var::evt].Get() == zk::Event(GameEvent::CONTAINER_TOUCHED))
        fn.callOn(fn.self[var::mUIFlickerBehavior].Get(), var::Flicker);
}

// OnDraw = function() {
//     var top = gameStateManager.mStates[| ds_list_size(gameStateManager.mStates) - 1];
//     if (top != self && !is_instanceof(top, NotSignedInState)) return;
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
//     mOptions.Draw();
// };
ZK_METHOD(SettingsState, OnDraw) {
    fn.line(2);
    const Value top = Top(fn);
    fn.line(3);
    if (top != fn.self.AsValue() && !fn.call(fun::is_instanceof, top, fn.call(fun::asset_get_index, ZK_STR("NotSignedInState"))))
        return;
    fn.line(4);
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode))
        fn.call(zkc_Script_draw_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                fn.self[var::mJumpButton].Get());
    fn.line(5);
    fn.callOn(fn.self[var::mOptions].Get(), var::Draw);
}

// ---- Entry actions

ZK_METHOD(SettingsState, OpenAudio) { OpenPage(fn, zkc_Script_AudioVolumeState_code, false); }
ZK_METHOD(SettingsState, OpenGameplay) { OpenPage(fn, zkc_Script_GamePlaySettingsState_code, true); }
ZK_METHOD(SettingsState, OpenControls) { OpenPage(fn, zkc_Script_ButtonModeState_code, true); }
ZK_METHOD(SettingsState, SwitchLayoutMode) { SwitchMode(fn, var::display); }
ZK_METHOD(SettingsState, SwitchControllerMode) { SwitchMode(fn, var::backboneControllerScreenDisplay); }
ZK_METHOD(SettingsState, ChangeBackground) { NextBackground(fn); }
ZK_METHOD(SettingsState, ChangeLanguage) { NextLanguage(fn); }

// ToggleCloudSave = function() {
//     if (leaderboard != undefined && leaderboard.IsUserAutheticated()) {
//         trigger_event(32, -4);
//         saveData.cloudSave = !saveData.cloudSave;
//         if (saveData.cloudSave) { trigger_event(86, -4); gameStateManager.PushState(new WaitingState(3)); }
//         else gameStateManager.PushState(new WaitingState(1));
//     } else gameStateManager.PushState(new NotSignedInState());
// };
ZK_METHOD(SettingsState, ToggleCloudSave) {
    fn.line(2);
    if (SignedIn(fn)) {
        fn.line(3);
        Post(fn, GameEvent::OPTION_SELECTED);
        fn.line(4);
        Saved(var::cloudSave) = Value::Bool(!Saved(var::cloudSave).Get());
        fn.line(5);
        const bool on = static_cast<bool>(Saved(var::cloudSave).Get());
        if (on) Post(fn, GameEvent::CLOUD_SYNC_REQUESTED);
        const Value waiting = NewNamed(fn, "WaitingState", {Value(on ? 3.0 : 1.0)});
        if (Defined(fn, waiting)) fn.callOn(Manager(), var::PushState, waiting);
        return;
    }
    fn.line(8);
    const Value prompt = NewNamed(fn, "NotSignedInState", {});
    if (Defined(fn, prompt)) fn.callOn(Manager(), var::PushState, prompt);
}

// OpenFeedback = function() {
//     trigger_event(32, -4);
//     url_open(is_targeting_arcade() ? <arcade feedback form> : <feedback form>);
// };
ZK_METHOD(SettingsState, OpenFeedback) {
    fn.line(2);
    Post(fn, GameEvent::OPTION_SELECTED);
    fn.line(3);
    fn.call(fun::url_open, Value::String(fn.call(zkc_Script_is_targeting_arcade) ? kArcadeFeedback : kFeedback));
}

// Back = function() { trigger_event(33, -4); gameStateManager.PopState(); };
ZK_METHOD(SettingsState, Back) {
    fn.line(2);
    Post(fn, GameEvent::BACK_SELECTED);
    fn.line(3);
    fn.callOn(Manager(), var::PopState);
}

// function SettingsState(left, right, jump, zone, initialOption = 0, ignoreInput = false) : GameState() constructor
ZK_CONSTRUCTOR(SettingsState) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnEnter, zkc_Method_SettingsState_OnEnter},
                    {var::OnUpdate, zkc_Method_SettingsState_OnUpdate},
                    {var::OnExit, zkc_Method_SettingsState_OnExit},
                    {var::OnPause, zkc_Method_SettingsState_OnPause},
                    {var::OnResume, zkc_Method_SettingsState_OnResume},
                    {var::UpdateCloudSaveButton, zkc_Method_SettingsState_UpdateCloudSaveButton},
                    {var::OnEvent, zkc_Method_SettingsState_OnEvent},
                    {var::OnDraw, zkc_Method_SettingsState_OnDraw}});
    fn.line(2);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.line(6);
    const Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    zk::On(list)[var::hAnchor] = 1.0;
    zk::On(list)[var::vAnchor] = 1.0;
    fn.self[var::mOptions] = list;
    fn.line(9);
    fn.self[var::mUIContainerTouchBehavior] = zk::New(fn, zkc_Script_UIContainerTouchBehavior_code, list);
    fn.line(10);
    fn.self[var::mUIFlickerBehavior] =
        zk::New(fn, zkc_Script_UIFlickerBehavior_code,
                widgets::Array({fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                                fn.self[var::mJumpButton].Get()}));
    fn.line(11);
    fn.self[var::mIgnoreInput] = widgets::ArgOr(fn, 5, Value::Bool(false));
    fn.self[var::mStartY] = kStartY;
    fn.self[var::mInitialOption] = widgets::ArgOr(fn, 4, 0.0);
}
