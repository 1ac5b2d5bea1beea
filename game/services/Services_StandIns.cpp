// The leaderboard and cloud-save controllers, as far as start-up needs
// them: they listen on the bus without acting.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(OnEvent)
ZK_BUILTIN_VARIABLE(id)

ZK_METHOD(o_Leaderboard, OnEvent) {}
ZK_EVENT(o_Leaderboard, Create) {  // stands in until "Online services I"
    fn.self[var::OnEvent] = fn.method(zkc_Method_o_Leaderboard_OnEvent);
    fn.call(zkc_Script_message_bus_subscribe, fn.builtin(var::id));
}

ZK_METHOD(o_CloudSaveController, OnEvent) {}
ZK_EVENT(o_CloudSaveController, Create) {  // stands in until "Online services I"
    fn.self[var::OnEvent] = fn.method(zkc_Method_o_CloudSaveController_OnEvent);
    fn.call(zkc_Script_message_bus_subscribe, fn.builtin(var::id));
}
