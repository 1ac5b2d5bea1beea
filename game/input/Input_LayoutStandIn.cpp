// The button layouts, as far as the on-screen buttons need them: the
// default layout (every offset 0, buttons at scale 1, no extra spacing) for
// both the portrait and the landscape arrangement; nothing is loaded.
#include "framework/Framework.h"

ZK_VARIABLE(LoadConfig)
ZK_VARIABLE(GetConfig)
ZK_VARIABLE(buttonSize)
ZK_VARIABLE(buttonSpace)
ZK_VARIABLE(buttonArrowXOffset)
ZK_VARIABLE(buttonJumpXOffset)
ZK_VARIABLE(buttonYOffset)

ZK_METHOD(ButtonConfigManager, LoadConfig) {}
ZK_METHOD(ButtonConfigManager, GetConfig) {  // stands in until "Button layouts"
    fn.ret(zk::Struct{{var::buttonSize, 1.0},
                      {var::buttonSpace, 0.0},
                      {var::buttonArrowXOffset, 0.0},
                      {var::buttonJumpXOffset, 0.0},
                      {var::buttonYOffset, 0.0}});
}
ZK_CONSTRUCTOR(ButtonConfigManager) {  // stands in until "Button layouts"
    fn.constructor({{var::LoadConfig, zkc_Method_ButtonConfigManager_LoadConfig},
                    {var::GetConfig, zkc_Method_ButtonConfigManager_GetConfig}});
}
