// `PhantomModeUnlockState`, the announcement of the phantom mode: the mode's
// name, description and animated panel on the new-mode screen; "select"
// records the mode as unlocked, saves, and wipes to the main menu with the
// mode selection open over it. The panel and the mode selection are looked
// up by name; were either missing, the log would say so and the announcement
// would do without it (no panel, or the menu left unpaused with no
// selection over it).
#include "customisation/Customisation.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(unlockedModes)
ZK_VARIABLE(mModeName)
ZK_VARIABLE(mModeDescription)
ZK_VARIABLE(mModePanel)
ZK_VARIABLE(mPaused)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(OnSelectPressed)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(PopState)
ZK_VARIABLE(PushState)
ZK_VARIABLE(ChangeState)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(script_exists)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(int64)
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(MenuState);
ZK_DECLARE_METHOD(PhantomModeUnlockState, OnSelectPressed);
ZK_DECLARE_METHOD(PhantomModeUnlockState, OnTransit);

using zk::Value;

namespace {
// The phantom mode's bit in the unlocked-mode set; its panel's fade.
constexpr int64_t kPhantomBit = 2;
constexpr double kPanelFade = 10;

Value Manager() { return zk::global[var::gameStateManager]; }
// new <name>(args...), or undefined (said in the log) while no constructor has the name.
template <typename... Args>
Value NewByName(zk::Call& fn, const char* name, const Args&... args) {
    const Value constructor = fn.call(fun::asset_get_index, Value::String(name));
    if (!(constructor >= 0) || !fn.call(fun::script_exists, constructor)) {
        fn.call(fun::show_debug_message,
                ZK_STR("PhantomModeUnlockState: no constructor named ") + Value::String(name) + ZK_STR(" yet"));
        return Value::Undefined();
    }
    return fn.call(fun::NewZKCObject, constructor, args...);
}
}  // namespace

// OnSelectPressed = function() {
//     saveData.unlockedModes = int64(saveData.unlockedModes) | 2;
//     saveData.SaveToFile();
//     trigger_event(28, -4);
//     gameStateManager.PushState(new TransitOutState(OnTransit));
// };
ZK_METHOD(PhantomModeUnlockState, OnSelectPressed) {
    const Value save = zk::global[var::saveData];
    fn.line(2);
    const auto modes = static_cast<int64_t>(zk::On(save)[var::unlockedModes].Get().Real()) | kPhantomBit;
    zk::On(save)[var::unlockedModes] = static_cast<double>(modes);
    fn.line(3);
    fn.callOn(save, var::SaveToFile);
    fn.line(4);
    Post(fn, GameEvent::TRANSITION_STARTED);
    fn.line(5);
    fn.callOn(Manager(), var::PushState,
              zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_PhantomModeUnlockState_OnTransit)));
}

// OnTransit = function() {
//     gameStateManager.PopState();
//     var menu = new MenuState(); gameStateManager.ChangeState(menu);
//     menu.OnRoomStart(); menu.mPaused = true;
//     gameStateManager.PushState(new ModeSelectionState(menu.mLeftButton, menu.mRightButton, menu.mJumpButton, menu.mMovementZone));
// };
ZK_METHOD(PhantomModeUnlockState, OnTransit) {
    fn.line(2);
    fn.callOn(Manager(), var::PopState);
    fn.line(3);
    const Value menu = zk::New(fn, zkc_Script_MenuState_code);
    fn.callOn(Manager(), var::ChangeState, menu);
    fn.line(4);
    fn.callOn(menu, var::OnRoomStart);
    const auto on = zk::On(menu);
    on[var::mPaused] = Value::Bool(true);
    fn.line(5);
    const Value selection = NewByName(fn, "ModeSelectionState", on[var::mLeftButton].Get(), on[var::mRightButton].Get(),
                                      on[var::mJumpButton].Get(), on[var::mMovementZone].Get());
    if (selection.Kind() == KIND_OBJECT) fn.callOn(Manager(), var::PushState, selection);
    else on[var::mPaused] = Value::Bool(false);
}

// function PhantomModeUnlockState() : NewModeUnlockState("", "", undefined) constructor {
//     mModeName = get_text("mode_phantom");
//     mModeDescription = get_text("phantom_mode_description");
//     mModePanel = new PhantomModePanel(10);
// }
ZK_CONSTRUCTOR(PhantomModeUnlockState) {
    fn.constructor(zkc_Script_NewModeUnlockState_code, {{var::OnSelectPressed, zkc_Method_PhantomModeUnlockState_OnSelectPressed}},
                   ZK_STR(""), ZK_STR(""), Value::Undefined());
    fn.line(2);
    fn.self[var::mModeName] = fn.call(zkc_Script_get_text, ZK_STR("mode_phantom"));
    fn.line(3);
    fn.self[var::mModeDescription] = fn.call(zkc_Script_get_text, ZK_STR("phantom_mode_description"));
    fn.line(4);
    fn.self[var::mModePanel] = NewByName(fn, "PhantomModePanel", kPanelFade);
}
