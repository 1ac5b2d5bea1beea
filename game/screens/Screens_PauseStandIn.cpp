// The pause screen as far as a round needs it: pushed above the play state,
// it blocks the round (the round is still drawn beneath it) and pops itself
// when "pause" is pressed again.
#include "framework/Framework.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(mName)
ZK_VARIABLE(mMode)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(PopState)
ZK_VARIABLE(CheckButtonPressed)
ZK_FUNCTION(show_debug_message)

ZK_METHOD(PauseState, OnEnter) {
    static bool told = false;
    if (told) return;
    told = true;
    fn.call(fun::show_debug_message, ZK_STR("PauseState: stand-in: the pause screen's options are not built yet"));
}
ZK_METHOD(PauseState, OnUpdate) {
    if (fn.callOn(zk::global[var::inputManager].Get(), var::CheckButtonPressed, ZK_STR("pause")))
        fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
}
ZK_METHOD(PauseState, OnEvent) {}

ZK_CONSTRUCTOR(PauseState) {  // stands in until "Flow screens II"
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_PauseState_OnEnter},
                                               {var::OnUpdate, zkc_Method_PauseState_OnUpdate},
                                               {var::OnEvent, zkc_Method_PauseState_OnEvent}});
    fn.self[var::mName] = ZK_STR("PauseState");
    fn.self[var::mMode] = fn.arg(6);
}
