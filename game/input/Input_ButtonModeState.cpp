// `ButtonModeState`, the controls screen of touch-screen builds: a short
// list of options (control mode, position and size, reset, haptics where the
// device has them, back) with the real on-screen buttons around it, which go
// on following touches. The mode and haptics labels follow the save record
// every step.
#include "framework/Framework.h"
#include "widgets/Widgets.h"

// Builds a list of options whose entries are each paired with a method of this state, then runs it
// step by step together with the on-screen buttons. The constructor stores the four controls and
// creates the empty list, OnEnter fills it, and OnUpdate moves the selection, triggers the chosen
// entry and rewrites the changing labels. The actions only alter the save record, the button
// configuration or the state stack, and leave the labels to OnUpdate. Two flags tie methods
// together: mIgnoreInput is raised by ModeAction and lowered by OnUpdate, and mStopDrawing is
// switched by OnPause and OnResume and read by OnDraw.
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mOptions)
ZK_VARIABLE(mIgnoreInput)
ZK_VARIABLE(mStopDrawing)
ZK_VARIABLE(mSupportHaptics)
ZK_VARIABLE(offset)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(elements)
ZK_VARIABLE(mText)
ZK_VARIABLE(state)
ZK_VARIABLE(isDown)
ZK_VARIABLE(isPressed)
ZK_VARIABLE(saveData)
ZK_VARIABLE(controls)
ZK_VARIABLE(useHaptics)
ZK_VARIABLE(textManager)
ZK_VARIABLE(GetText)
ZK_VARIABLE(buttonConfigManager)
ZK_VARIABLE(Reset)
ZK_VARIABLE(SaveConfig)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(CheckButton)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(NextOption)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(GetOptionByTag)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(string)

ZK_DECLARE_SCRIPT(SelectableOptionsContainer);
ZK_DECLARE_SCRIPT(ButtonConfigState);
ZK_DECLARE_SCRIPT(is_haptics_supported);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(update_basic_buttons);
ZK_DECLARE_SCRIPT(adjust_button_margin);

using zk::Value;

namespace {
constexpr double kListWidth = 160;
constexpr double kListHeight = 80;
constexpr int64_t kListRise = -70;  // the list's offset from the view's centre
constexpr int64_t kCentred = 1;
constexpr int64_t kButtonUp = 0;

// Looked up in the global on each use and never kept in a member, so the labels and actions work
// on whichever record is current.
Value Save() { return zk::global[var::saveData]; }
Value Input() { return zk::global[var::inputManager]; }
// The order left, right, jump, zone is the constructor's own argument order. ModeAction and
// ResetAction both change their setting first and call this afterwards.
void LayOutButtons(zk::Call& fn) {
    fn.call(zkc_Script_init_basic_buttons, fn.self[var::mLeftButton], fn.self[var::mRightButton],
            fn.self[var::mJumpButton], fn.self[var::mMovementZone]);
}

// get_text("mode") + (saveData.controls == 0 ? ": A" : ": B")
Value ModeLabel(zk::Call& fn) {
    // Only an exact 0 reads as mode A; any other value shows as B. With controls at 1 the label is
    // the translated word followed by ": B".
    const bool modeA = zk::On(Save())[var::controls].Get() == 0.0;
    return fn.call(zkc_Script_get_text, ZK_STR("mode")) + (modeA ? ZK_STR(": A") : ZK_STR(": B"));
}
// string("{0}: {1}", textManager.GetText("haptics"), saveData.useHaptics ? "ON" : "OFF")
Value HapticsLabel(zk::Call& fn) {
    // Only the word for haptics is translated; ON and OFF are fixed text. If GetText gave
    // "Vibration" and the setting were true, the label would be "Vibration: ON".
    const bool on = static_cast<bool>(zk::On(Save())[var::useHaptics].Get());
    return fn.call(fun::string, ZK_STR("{0}: {1}"),
                   fn.callOn(zk::global[var::textManager].Get(), var::GetText, ZK_STR("haptics")),
                   on ? ZK_STR("ON") : ZK_STR("OFF"));
}
}  // namespace

// ---- The options' actions

// function() {
//     saveData.controls = (saveData.controls + 1) mod 2;
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mIgnoreInput = true;
//     (left, right, jump) { state = 0; isDown = false; isPressed = false; }
//     trigger_event(32, noone);
// }
ZK_METHOD(ButtonModeState, ModeAction) {
    fn.line(2);
    // Flips between the two modes: 0 becomes (0 + 1) mod 2 = 1, and 1 becomes (1 + 1) mod 2 = 0.
    // The new value has to be stored before the buttons are laid out again.
    zk::On(Save())[var::controls] = (zk::On(Save())[var::controls].Get() + 1.0) % Value(2.0);
    fn.line(3);
    LayOutButtons(fn);
    fn.line(4);
    // The press that chose this option may still be held. The flag makes OnUpdate skip the
    // on-screen buttons until nothing is held, so that press does not also work a button.
    fn.self[var::mIgnoreInput] = Value::Bool(true);
    // With their updates suspended, the buttons would keep whatever pressed state they had when
    // the option was chosen, so it is cleared by hand. The movement zone is not part of this
    // reset.
    for (const zk::VariableName* member : {&var::mLeftButton, &var::mRightButton, &var::mJumpButton}) {
        fn.line(5);
        Value button = fn.self[*member];
        zk::On(button)[var::state] = zk::Int64(kButtonUp);
        zk::On(button)[var::isDown] = Value::Bool(false);
        zk::On(button)[var::isPressed] = Value::Bool(false);
    }
    fn.line(8);
    Post(fn, GameEvent::OPTION_SELECTED);
}

// function() {
//     gameStateManager.PushState(new ButtonConfigState(mLeftButton, mRightButton, mJumpButton, mMovementZone));
//     trigger_event(32, noone);
// }
ZK_METHOD(ButtonModeState, EditorAction) {
    fn.line(2);
    // The editor receives the same four controls, in the same order, as this state got from its
    // own creator.
    Value editor = zk::New(fn, zkc_Script_ButtonConfigState_code, fn.self[var::mLeftButton].Get(),
                           fn.self[var::mRightButton].Get(), fn.self[var::mJumpButton].Get(),
                           fn.self[var::mMovementZone].Get());
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState, editor);
    fn.line(3);
    Post(fn, GameEvent::OPTION_SELECTED);
}

// function() {
//     buttonConfigManager.Reset();
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     buttonConfigManager.SaveConfig();
//     trigger_event(32, noone);
//     adjust_button_margin(mMovementZone, mJumpButton);
// }
ZK_METHOD(ButtonModeState, ResetAction) {
    fn.line(2);
    // The reset comes first and the save only after the new layout; saving before the reset would
    // store the configuration the player has just discarded.
    fn.callOn(zk::global[var::buttonConfigManager].Get(), var::Reset);
    fn.line(3);
    LayOutButtons(fn);
    fn.line(4);
    fn.callOn(zk::global[var::buttonConfigManager].Get(), var::SaveConfig);
    fn.line(5);
    Post(fn, GameEvent::OPTION_SELECTED);
    fn.line(6);
    // Takes only the zone and the jump button, and comes after LayOutButtons so that it adjusts
    // the fresh layout and not the one being replaced.
    fn.call(zkc_Script_adjust_button_margin, fn.self[var::mMovementZone], fn.self[var::mJumpButton]);
}

// function() { saveData.useHaptics = !saveData.useHaptics; trigger_event(32, noone); }
ZK_METHOD(ButtonModeState, HapticsAction) {
    fn.line(2);
    // The stored value is read as a boolean, negated and written back as a boolean, whatever type
    // it had before.
    zk::On(Save())[var::useHaptics] = Value::Bool(!static_cast<bool>(zk::On(Save())[var::useHaptics].Get()));
    fn.line(3);
    Post(fn, GameEvent::OPTION_SELECTED);
}

// function() { gameStateManager.PopState(); trigger_event(33, noone); }
ZK_METHOD(ButtonModeState, BackAction) {
    fn.line(2);
    // The method carries on after the pop, so the back event is still posted. The quit branch of
    // OnUpdate does the same two steps and should be kept in line with this one.
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
    fn.line(3);
    Post(fn, GameEvent::BACK_SELECTED);
}

// ---- The screen's hooks

ZK_METHOD(ButtonModeState, OnRoomStart) {}
ZK_METHOD(ButtonModeState, OnExit) {}

// OnEnter = function() {
//     mOptions.AddOption(mode label, ModeAction);
//     mOptions.AddOption(get_text("pos_size"), EditorAction);
//     mOptions.AddOption(get_text("reset"), ResetAction);
//     if (mSupportHaptics) mOptions.AddOption(haptics label, HapticsAction, "haptics");
//     mOptions.AddOption(get_text("back"), BackAction);
//     mOptions.Update();
// };
ZK_METHOD(ButtonModeState, OnEnter) {
    // Entries are appended without emptying the list, so this expects to run once per instance.
    // The mode option must stay first, because OnUpdate finds it by index 0.
    Value options = fn.self[var::mOptions];
    fn.line(2);
    fn.callOn(options, var::AddOption, ModeLabel(fn), fn.method(zkc_Method_ButtonModeState_ModeAction));
    fn.line(3);
    fn.callOn(options, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("pos_size")),
              fn.method(zkc_Method_ButtonModeState_EditorAction));
    fn.line(4);
    fn.callOn(options, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("reset")),
              fn.method(zkc_Method_ButtonModeState_ResetAction));
    fn.line(5);
    // This optional entry shifts what follows: "back" is at index 4 with it and at index 3
    // without. The tag lets OnUpdate find the entry without relying on its position.
    if (fn.self[var::mSupportHaptics].Get())
        fn.callOn(options, var::AddOption, HapticsLabel(fn), fn.method(zkc_Method_ButtonModeState_HapticsAction),
                  ZK_STR("haptics"));
    fn.line(6);
    fn.callOn(options, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("back")),
              fn.method(zkc_Method_ButtonModeState_BackAction));
    fn.line(7);
    fn.callOn(options, var::Update);
}

// OnUpdate = function() {
//     if (mIgnoreInput) mIgnoreInput = inputManager.CheckButton("any");
//     else update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mOptions.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(33, noone); }
//     mOptions.elements[| 0].mText = mode label;
//     if (mSupportHaptics) mOptions.GetOptionByTag("haptics").mText = haptics label;
// };
ZK_METHOD(ButtonModeState, OnUpdate) {
    fn.line(2);
    // While the flag is up, the buttons get no update. In the step where CheckButton first reports
    // nothing held, the flag drops, and the buttons resume in the step after.
    if (fn.self[var::mIgnoreInput].Get()) {
        fn.self[var::mIgnoreInput] = fn.callOn(Input(), var::CheckButton, ZK_STR("any"));
    } else {
        fn.line(3);
        fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton], fn.self[var::mRightButton],
                fn.self[var::mJumpButton], fn.self[var::mMovementZone]);
    }
    Value options = fn.self[var::mOptions];
    fn.line(4);
    // Outside the check above, so the option list keeps working while the on-screen buttons are
    // being ignored.
    fn.callOn(options, var::Update);
    fn.line(5);
    // Up wins when both are pressed in the same step, so the selection moves by one entry at most.
    if (Pressed(fn, "up")) fn.callOn(options, var::NextOption, -1.0);
    else if (Pressed(fn, "down")) fn.callOn(options, var::NextOption, 1.0);
    fn.line(7);
    // Select takes precedence over quit, so one step cannot both run an option from here and leave
    // through the quit branch.
    if (Pressed(fn, "select")) {
        fn.callOn(options, var::SelectCurrentOption);
    } else if (Pressed(fn, "quit")) {
        fn.line(8);
        fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
        Post(fn, GameEvent::BACK_SELECTED);
    }
    fn.line(10);
    // Placed after the selection code, so a mode changed in this step already shows in its label.
    // This also runs after a pop, since nothing above returns early.
    zk::On(fn.call(fun::ds_list_find_value, zk::On(options)[var::elements].Get(), 0.0))[var::mText] = ModeLabel(fn);
    fn.line(11);
    // Tests the same flag as OnEnter, which keeps the lookup to lists that hold the tagged entry.
    // Changing the flag after OnEnter would break that match.
    if (fn.self[var::mSupportHaptics].Get())
        zk::On(fn.callOn(options, var::GetOptionByTag, ZK_STR("haptics")))[var::mText] = HapticsLabel(fn);
}

// Stops only the drawing; OnUpdate does not look at this flag.
ZK_METHOD(ButtonModeState, OnPause) { fn.self[var::mStopDrawing] = Value::Bool(true); }
ZK_METHOD(ButtonModeState, OnResume) { fn.self[var::mStopDrawing] = Value::Bool(false); }

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(ButtonModeState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
}

// OnDraw = function() {
//     if (mStopDrawing) return;
//     mOptions.Draw(); mLeftButton.Draw(); mRightButton.Draw(); mJumpButton.Draw();
// };
ZK_METHOD(ButtonModeState, OnDraw) {
    fn.line(2);
    // Hides the list and the buttons together.
    if (fn.self[var::mStopDrawing].Get()) return;
    fn.line(3);
    // The list is drawn first, so a button that overlaps it appears on top. The movement zone is
    // not drawn here.
    for (const zk::VariableName* member : {&var::mOptions, &var::mLeftButton, &var::mRightButton, &var::mJumpButton})
        fn.callOn(fn.self[*member].Get(), var::Draw);
}

// function ButtonModeState(left, right, jump, zone) : GameState() constructor {
//     mLeftButton = left; mRightButton = right; mJumpButton = jump; mMovementZone = zone;
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.offset[1] = -70; mOptions.hAnchor = 1; mOptions.vAnchor = 1;
//     mIgnoreInput = false;
//     mStopDrawing = false;
//     mSupportHaptics = is_haptics_supported() && !is_rendering_in_mfi_controller_mode();
// }
ZK_CONSTRUCTOR(ButtonModeState) {
    // Ties each hook to the name it is called by, on top of the GameState base. A hook added to
    // this state needs an entry here too, even one with an empty body such as OnExit.
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_ButtonModeState_OnRoomStart},
                                               {var::OnEnter, zkc_Method_ButtonModeState_OnEnter},
                                               {var::OnUpdate, zkc_Method_ButtonModeState_OnUpdate},
                                               {var::OnExit, zkc_Method_ButtonModeState_OnExit},
                                               {var::OnPause, zkc_Method_ButtonModeState_OnPause},
                                               {var::OnResume, zkc_Method_ButtonModeState_OnResume},
                                               {var::OnEvent, zkc_Method_ButtonModeState_OnEvent},
                                               {var::OnDraw, zkc_Method_ButtonModeState_OnDraw}});
    fn.line(2);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.line(3);
    Value options = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    fn.self[var::mOptions] = options;
    fn.line(4);
    // Only element 1, the vertical part, is changed; the horizontal part stays as the container
    // set it. The negative value lifts the list by 70.
    zk::On(options)[var::offset][1] = zk::Int64(kListRise);
    zk::On(options)[var::hAnchor] = zk::Int64(kCentred);
    zk::On(options)[var::vAnchor] = zk::Int64(kCentred);
    fn.line(5);
    fn.self[var::mIgnoreInput] = Value::Bool(false);
    fn.line(6);
    fn.self[var::mStopDrawing] = Value::Bool(false);
    fn.line(7);
    // Decided once, at construction: a controller attached or removed later does not add or remove
    // the option on this instance. A device with haptics that is already in controller mode gives
    // true && !true, which is false, so no haptics entry is made.
    fn.self[var::mSupportHaptics] = Value::Bool(fn.call(zkc_Script_is_haptics_supported) &&
                                                !fn.call(zkc_Script_is_rendering_in_mfi_controller_mode));
}
