// The game-controller display mode: while an MFi controller is attached
// the tate mode follows the saved controller setting, and the player's own
// display setting when it goes away; tablets never switch. These scripts
// state the rules; the game manager's periodic check and the splash screens
// do the switching.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(inputManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(display)
ZK_VARIABLE(backboneControllerScreenDisplay)
ZK_VARIABLE(mTateMode)
ZK_VARIABLE(IsMFiControllerAttached)
ZK_VARIABLE(is_mfi_supported_platform)
ZK_VARIABLE(should_switch_to_mfi_controller_mode)
ZK_VARIABLE(should_undo_mfi_controller_mode)
ZK_VARIABLE(is_rendering_in_mfi_controller_mode)
ZK_VARIABLE(get_mfi_controller_screen_display_mode)

ZK_DECLARE_SCRIPT(is_ipad);

namespace {
zk::Value Save() { return zk::global[var::saveData]; }
zk::Value TateMode() { return zk::On(obj::o_ScreenResizer.AsValue())[var::mTateMode]; }
bool Attached(zk::Call& fn) {
    return static_cast<bool>(fn.callOn(zk::global[var::inputManager].Get(), var::IsMFiControllerAttached));
}
}  // namespace

// function is_mfi_supported_platform() { return true; }
ZK_SCRIPT(is_mfi_supported_platform) { fn.ret(zk::Value::Bool(true)); }

// function should_switch_to_mfi_controller_mode() {
//     return is_mfi_supported_platform() && inputManager.IsMFiControllerAttached() && !is_ipad()
//         && o_ScreenResizer.mTateMode != saveData.backboneControllerScreenDisplay;
// }
ZK_SCRIPT(should_switch_to_mfi_controller_mode) {
    fn.line(2);
    fn.ret(zk::Value::Bool(fn.call(zkc_Script_is_mfi_supported_platform) && Attached(fn) &&
                           !fn.call(zkc_Script_is_ipad) &&
                           TateMode() != zk::On(Save())[var::backboneControllerScreenDisplay].Get()));
}

// function should_undo_mfi_controller_mode() {
//     return is_mfi_supported_platform() && !inputManager.IsMFiControllerAttached() && !is_ipad()
//         && saveData.display != o_ScreenResizer.mTateMode;
// }
ZK_SCRIPT(should_undo_mfi_controller_mode) {
    fn.line(2);
    fn.ret(zk::Value::Bool(fn.call(zkc_Script_is_mfi_supported_platform) && !Attached(fn) &&
                           !fn.call(zkc_Script_is_ipad) && zk::On(Save())[var::display].Get() != TateMode()));
}

// function is_rendering_in_mfi_controller_mode() {
//     return is_mfi_supported_platform() && inputManager.IsMFiControllerAttached() && !is_ipad()
//         && o_ScreenResizer.mTateMode == saveData.backboneControllerScreenDisplay;
// }
ZK_SCRIPT(is_rendering_in_mfi_controller_mode) {
    fn.line(2);
    fn.ret(zk::Value::Bool(fn.call(zkc_Script_is_mfi_supported_platform) && Attached(fn) &&
                           !fn.call(zkc_Script_is_ipad) &&
                           TateMode() == zk::On(Save())[var::backboneControllerScreenDisplay].Get()));
}

// function get_mfi_controller_screen_display_mode() { return saveData.backboneControllerScreenDisplay; }
ZK_SCRIPT(get_mfi_controller_screen_display_mode) {
    fn.line(1);
    fn.ret(zk::On(Save())[var::backboneControllerScreenDisplay]);
}

// The unit's global code: each of the five under its global name.
ZK_GLOBAL_SCRIPT(mfi_controller_mode) {
    fn.line(1);
    zk::global[var::is_mfi_supported_platform] = zk::MakeMethod(zkc_Script_is_mfi_supported_platform);
    zk::global[var::should_switch_to_mfi_controller_mode] = zk::MakeMethod(zkc_Script_should_switch_to_mfi_controller_mode);
    zk::global[var::should_undo_mfi_controller_mode] = zk::MakeMethod(zkc_Script_should_undo_mfi_controller_mode);
    zk::global[var::is_rendering_in_mfi_controller_mode] = zk::MakeMethod(zkc_Script_is_rendering_in_mfi_controller_mode);
    zk::global[var::get_mfi_controller_screen_display_mode] = zk::MakeMethod(zkc_Script_get_mfi_controller_screen_display_mode);
}
