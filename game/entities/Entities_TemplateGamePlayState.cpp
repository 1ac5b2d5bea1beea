// `TemplateGamePlayState`, the smallest complete play screen: it enters the
// game room, puts a camera object in it and makes the round's pools, steps
// the physics entities and their physics every update, hands the bus's
// messages to an effect manager and removes the pools when it is left. No
// screen of the game goes to it; it is the pattern a play screen starts from.
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

ZK_VARIABLE(mFXManager)
ZK_VARIABLE(Update)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_FUNCTION(room_goto)

ZK_DECLARE_SCRIPT(FXManager);

// OnRoomStart = function() { instance_create(0, 0, o_CameraMan); init_pools(); };
ZK_METHOD(TemplateGamePlayState, OnRoomStart) {
    fn.line(1);
    fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_CameraMan);
    fn.call(zkc_Script_init_pools);
}
// OnEnter = function() { room_goto(rm_play); };
ZK_METHOD(TemplateGamePlayState, OnEnter) {
    fn.line(1);
    fn.call(fun::room_goto, rm::rm_play);
}
// OnUpdate = function() { with (o_PhysicsEntity) Update(); update_physics(); };
ZK_METHOD(TemplateGamePlayState, OnUpdate) {
    fn.line(1);
    ZK_WITH(obj::o_PhysicsEntity.AsValue()) fn.callValue(fn.self[var::Update].Get());
    fn.call(zkc_Script_update_physics);
}
// OnExit = function() { destroy_pools(); };
ZK_METHOD(TemplateGamePlayState, OnExit) {
    fn.line(1);
    fn.call(zkc_Script_destroy_pools);
}
// OnPause = function() {}; OnResume = function() {}; OnDraw = function() {};
ZK_METHOD(TemplateGamePlayState, OnPause) {}
ZK_METHOD(TemplateGamePlayState, OnResume) {}
ZK_METHOD(TemplateGamePlayState, OnDraw) {}
// OnEvent = function(msg) { mFXManager.OnEvent(msg); };
ZK_METHOD(TemplateGamePlayState, OnEvent) {
    fn.line(1);
    fn.callOn(fn.self[var::mFXManager].Get(), var::OnEvent, fn.arg(0));
}

// function TemplateGamePlayState() : GameState() constructor {
//     mFXManager = new FXManager();
//     static OnRoomStart = ...; (OnEnter, OnUpdate, OnExit, OnPause, OnResume, OnEvent, OnDraw)
// }
ZK_CONSTRUCTOR(TemplateGamePlayState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_TemplateGamePlayState_OnRoomStart},
                                               {var::OnEnter, zkc_Method_TemplateGamePlayState_OnEnter},
                                               {var::OnUpdate, zkc_Method_TemplateGamePlayState_OnUpdate},
                                               {var::OnExit, zkc_Method_TemplateGamePlayState_OnExit},
                                               {var::OnPause, zkc_Method_TemplateGamePlayState_OnPause},
                                               {var::OnResume, zkc_Method_TemplateGamePlayState_OnResume},
                                               {var::OnEvent, zkc_Method_TemplateGamePlayState_OnEvent},
                                               {var::OnDraw, zkc_Method_TemplateGamePlayState_OnDraw}});
    fn.line(2);
    fn.self[var::mFXManager] = zk::New(fn, zkc_Script_FXManager_code);
}
