// The game-over screen as far as a round needs it: pushed above the play
// state when the death fall starts, it does not block, so the round goes on
// moving beneath it; it records, saves and draws nothing yet.
#include "framework/Framework.h"
#include "modes/Modes.h"

ZK_VARIABLE(mName)
ZK_VARIABLE(mBlocking)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnEvent)
ZK_FUNCTION(show_debug_message)

ZK_METHOD(GameOverState, OnEnter) {
    static bool told = false;
    if (told) return;
    told = true;
    fn.call(fun::show_debug_message,
            ZK_STR("GameOverState: stand-in: the results, the rank and the next round are not built yet"));
}
ZK_METHOD(GameOverState, OnEvent) {}

ZK_CONSTRUCTOR(GameOverState) {  // stands in until "Game modes II"
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnEnter, zkc_Method_GameOverState_OnEnter}, {var::OnEvent, zkc_Method_GameOverState_OnEvent}});
    fn.self[var::mName] = ZK_STR("GameOverState");
    fn.self[var::mBlocking] = zk::Value::Bool(false);
}
