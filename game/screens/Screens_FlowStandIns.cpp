// The flow screens still to come: the menu and the black cover, each doing
// only what the framework needs of it.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mName)
ZK_VARIABLE(mFramesToWait)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(PopState)
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);

// A screen's receiver that takes no notice of the message.
ZK_METHOD(FlowScreen, OnEvent) {}

ZK_CONSTRUCTOR(MenuState) {  // stands in until "Flow screens II"
    fn.constructor(zkc_Script_GameState_code, {{var::OnEvent, zkc_Method_FlowScreen_OnEvent}});
    fn.self[var::mName] = ZK_STR("MenuState");
}

// Black for mFramesToWait frames, then it pops itself.
ZK_METHOD(BlackScreenState, OnUpdate) {
    fn.self[var::mFramesToWait] -= 1;
    if (fn.self[var::mFramesToWait].Get() <= 0) fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
}
ZK_METHOD(BlackScreenState, OnDraw) { fn.call(zkc_Script_draw_fullscreen_quad, c_black, 1.0); }
ZK_CONSTRUCTOR(BlackScreenState) {  // stands in until "Flow screens II"
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnUpdate, zkc_Method_BlackScreenState_OnUpdate},
                    {var::OnDraw, zkc_Method_BlackScreenState_OnDraw},
                    {var::OnEvent, zkc_Method_FlowScreen_OnEvent}});
    fn.self[var::mFramesToWait] = 5;
}
