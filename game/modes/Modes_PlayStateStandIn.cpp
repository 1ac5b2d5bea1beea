// The play state, as far as the game-over screen's restart needs it: a
// named screen state that keeps its mode.
#include "framework/Framework.h"

ZK_VARIABLE(mName)
ZK_VARIABLE(mMode)
ZK_VARIABLE(OnEvent)

ZK_METHOD(GamePlayState, OnEvent) {}
ZK_CONSTRUCTOR(GamePlayState) {  // stands in until "Game modes I"
    fn.constructor(zkc_Script_GameState_code, {{var::OnEvent, zkc_Method_GamePlayState_OnEvent}});
    fn.self[var::mName] = ZK_STR("GamePlayState");
    fn.self[var::mMode] = fn.arg(0).Kind() == KIND_UNDEFINED ? zk::Value(0.0) : fn.arg(0);
}
