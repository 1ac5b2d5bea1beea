// The input manager and the controller-mode scripts, as far as the
// framework's frame needs them: every call does nothing, and no game
// controller is ever attached.
#include "framework/Framework.h"

ZK_VARIABLE(saveData)
ZK_VARIABLE(backboneControllerScreenDisplay)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Destroy)
ZK_VARIABLE(DetectGamepads)
ZK_VARIABLE(LoadConfig)

ZK_METHOD(InputManager, Update) {}
ZK_METHOD(InputManager, PostUpdate) {}
ZK_METHOD(InputManager, Destroy) {}
ZK_METHOD(InputManager, DetectGamepads) {}
ZK_CONSTRUCTOR(InputManager) {  // stands in until "Game input"
    fn.constructor({{var::Update, zkc_Method_InputManager_Update},
                    {var::PostUpdate, zkc_Method_InputManager_PostUpdate},
                    {var::Destroy, zkc_Method_InputManager_Destroy},
                    {var::DetectGamepads, zkc_Method_InputManager_DetectGamepads}});
}

ZK_SCRIPT(set_up_input) {}          // stands in until "Game input"
ZK_SCRIPT(set_up_input_desktop) {}  // stands in until "Game input"
ZK_SCRIPT(should_switch_to_mfi_controller_mode) { fn.ret(zk::Value::Bool(false)); }  // stands in until "Game input"
ZK_SCRIPT(should_undo_mfi_controller_mode) { fn.ret(zk::Value::Bool(false)); }       // stands in until "Game input"
// function get_mfi_controller_screen_display_mode() { return saveData.backboneControllerScreenDisplay; }
ZK_SCRIPT(get_mfi_controller_screen_display_mode) {  // stands in until "Game input"
    fn.ret(zk::On(zk::global[var::saveData].Get())[var::backboneControllerScreenDisplay]);
}

ZK_METHOD(ButtonConfigManager, LoadConfig) {}
ZK_CONSTRUCTOR(ButtonConfigManager) {  // stands in until "Button layouts"
    fn.constructor({{var::LoadConfig, zkc_Method_ButtonConfigManager_LoadConfig}});
}
