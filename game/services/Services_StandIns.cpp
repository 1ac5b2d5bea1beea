// The leaderboard and cloud-save controllers and the haptics set-up, as far
// as start-up needs them: the controllers listen on the bus without acting.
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

// function haptics_init() { instance_create(0, 0, o_Haptics); }
ZK_SCRIPT(haptics_init) {  // stands in until "Online services II"
    fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_Haptics);
}
