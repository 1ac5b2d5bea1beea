// `LeaderboardState`, the dimmed wait while the service shows one of its
// own views: it blocks the screens beneath and pops itself when the view is
// closed (event 72), or at once when there is no service.
#include "effects/Effects.h"
#include "framework/Framework.h"
#include "services/Services.h"

ZK_VARIABLE(LeaderboardState)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(leaderboard)
ZK_VARIABLE(evt)
ZK_VARIABLE(PopState)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)

ZK_METHOD(LeaderboardState, Nothing) {}

// OnUpdate = function() { if (is_undefined(leaderboard)) gameStateManager.PopState(); };
ZK_METHOD(LeaderboardState, OnUpdate) {
    if (zk::global[var::leaderboard].Get().Kind() == KIND_UNDEFINED)
        fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
}
// OnEvent = function(message) { if (message.evt == 72) gameStateManager.PopState(); };
ZK_METHOD(LeaderboardState, OnEvent) {
    if (zk::On(fn.arg(0))[var::evt].Get() == static_cast<double>(GameEvent::GAME_CENTER_VIEW_CLOSED))
        fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
}
// OnDraw = function() { draw_fullscreen_quad(0x1A1A1A, 0.85); };
ZK_METHOD(LeaderboardState, OnDraw) { fn.call(zkc_Script_draw_fullscreen_quad, 1710618.0, 0.85); }

ZK_CONSTRUCTOR(LeaderboardState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_LeaderboardState_Nothing},
                                               {var::OnUpdate, zkc_Method_LeaderboardState_OnUpdate},
                                               {var::OnExit, zkc_Method_LeaderboardState_Nothing},
                                               {var::OnPause, zkc_Method_LeaderboardState_Nothing},
                                               {var::OnResume, zkc_Method_LeaderboardState_Nothing},
                                               {var::OnEvent, zkc_Method_LeaderboardState_OnEvent},
                                               {var::OnDraw, zkc_Method_LeaderboardState_OnDraw}});
}

// The unit's global code: the constructor under its global name.
ZK_GLOBAL_SCRIPT(LeaderboardState) {
    fn.line(1);
    zk::global[var::LeaderboardState] = zk::MakeMethod(zkc_Script_LeaderboardState);
}
