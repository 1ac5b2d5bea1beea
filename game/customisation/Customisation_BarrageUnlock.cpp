// `BarrageModeUnlockState`, the announcement that the barrage mode has
// become available: the generic new-mode announcement with the barrage
// mode's name, description and panel. "select" records and saves the
// unlock, and a cloud wipe leads to the mode selection over a fresh, paused
// main menu, so that the new mode can be picked at once.
#include "customisation/Customisation.h"
#include "customisation/Customisation_Hub.h"
#include "widgets/Widgets.h"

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
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(MenuState);
ZK_DECLARE_SCRIPT(ModeSelectionState);
ZK_DECLARE_SCRIPT(BarrageModePanel);
ZK_DECLARE_METHOD(BarrageModeUnlockState, ToModeSelection);

using zk::Value;

namespace {
// The barrage mode's bit in the unlocked modes.
constexpr int64_t kBarrageBit = 4;
}  // namespace

// OnSelectPressed = function() {
//     saveData.unlockedModes = saveData.unlockedModes | 4; saveData.SaveToFile();
//     trigger_event(28, -4);
//     gameStateManager.PushState(new TransitOutState(ToModeSelection));
// };
ZK_METHOD(BarrageModeUnlockState, OnSelectPressed) {
    const Value save = custom::SaveRecord();
    fn.line(2);
    zk::On(save)[var::unlockedModes] =
        static_cast<double>(static_cast<int64_t>(zk::On(save)[var::unlockedModes].Get().Real()) | kBarrageBit);
    fn.line(3);
    fn.callOn(save, var::SaveToFile);
    fn.line(4);
    Post(fn, GameEvent::TRANSITION_STARTED);
    fn.line(5);
    fn.callOn(custom::Manager(), var::PushState,
              zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_BarrageModeUnlockState_ToModeSelection)));
}

// The wipe's continuation: the announcement leaves, a fresh menu takes the
// place below, paused, with the mode selection over it.
//     gameStateManager.PopState();
//     var menu = new MenuState(); gameStateManager.ChangeState(menu); menu.OnRoomStart(); menu.mPaused = true;
//     gameStateManager.PushState(new ModeSelectionState(menu.mLeftButton, menu.mRightButton,
//                                                       menu.mJumpButton, menu.mMovementZone));
ZK_METHOD(BarrageModeUnlockState, ToModeSelection) {
    fn.line(2);
    fn.callOn(custom::Manager(), var::PopState);
    fn.line(3);
    const Value menu = zk::New(fn, zkc_Script_MenuState_code);
    fn.line(4);
    fn.callOn(custom::Manager(), var::ChangeState, menu);
    fn.line(5);
    fn.callOn(menu, var::OnRoomStart);
    fn.line(6);
    zk::On(menu)[var::mPaused] = Value::Bool(true);
    fn.line(7);
    const auto on = zk::On(menu);
    fn.callOn(custom::Manager(), var::PushState,
              zk::New(fn, zkc_Script_ModeSelectionState_code, on[var::mLeftButton].Get(), on[var::mRightButton].Get(),
                      on[var::mJumpButton].Get(), on[var::mMovementZone].Get()));
}

// function BarrageModeUnlockState() : NewModeUnlockState("", "", undefined) constructor {
//     mModeName = get_text("mode_barrage");
//     mModeDescription = get_text("phantom_mode_description");
//     mModePanel = new BarrageModePanel();
// }
ZK_CONSTRUCTOR(BarrageModeUnlockState) {
    fn.constructor(zkc_Script_NewModeUnlockState_code,
                   {{var::OnSelectPressed, zkc_Method_BarrageModeUnlockState_OnSelectPressed}}, ZK_STR(""), ZK_STR(""),
                   Value::Undefined());
    fn.line(2);
    fn.self[var::mModeName] = custom::Text(fn, "mode_barrage");
    fn.line(3);
    fn.self[var::mModeDescription] = custom::Text(fn, "phantom_mode_description");
    fn.line(4);
    fn.self[var::mModePanel] = zk::New(fn, zkc_Script_BarrageModePanel_code);
}
