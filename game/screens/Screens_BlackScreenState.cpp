// `BlackScreenState`, a near-black cover over the world pass for five
// updates, pushed over a freshly rebuilt menu; it blocks the states beneath
// and then pops itself.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(mName)
ZK_VARIABLE(mFramesToWait)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(PopState)
ZK_FUNCTION(draw_sprite_ext)

namespace {
// The cover's colour: red, green and blue 26.
constexpr double kCoverColour = 1710618;
}  // namespace

ZK_METHOD(BlackScreenState, Nothing) {}

// OnUpdate = function() { mFramesToWait -= 1; if (mFramesToWait <= 0) gameStateManager.PopState(); };
ZK_METHOD(BlackScreenState, OnUpdate) {
    fn.line(2);
    fn.self[var::mFramesToWait] -= 1.0;
    fn.line(3);
    if (fn.self[var::mFramesToWait].Get() <= 0.0) fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
}

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(BlackScreenState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(3);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
}

// OnDraw = function() {
//     var l = get_screen_left(), t = get_screen_top();
//     draw_sprite_ext(s_Pixel, 0, l, t, get_screen_right() - l, get_screen_bottom() - t, 0, 1710618, 1);
// };
ZK_METHOD(BlackScreenState, OnDraw) {
    fn.line(2);
    const zk::Value left = fn.call(zkc_Script_get_screen_left), top = fn.call(zkc_Script_get_screen_top);
    fn.line(3);
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, left, top, fn.call(zkc_Script_get_screen_right) - left,
            fn.call(zkc_Script_get_screen_bottom) - top, 0.0, kCoverColour, 1.0);
}

// function BlackScreenState() : GameState() constructor { mName = "BlackScreenState"; mFramesToWait = 5; ... }
ZK_CONSTRUCTOR(BlackScreenState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_BlackScreenState_Nothing},
                                               {var::OnEnter, zkc_Method_BlackScreenState_Nothing},
                                               {var::OnUpdate, zkc_Method_BlackScreenState_OnUpdate},
                                               {var::OnExit, zkc_Method_BlackScreenState_Nothing},
                                               {var::OnPause, zkc_Method_BlackScreenState_Nothing},
                                               {var::OnResume, zkc_Method_BlackScreenState_Nothing},
                                               {var::OnEvent, zkc_Method_BlackScreenState_OnEvent},
                                               {var::OnDraw, zkc_Method_BlackScreenState_OnDraw}});
    fn.line(2);
    fn.self[var::mName] = ZK_STR("BlackScreenState");
    fn.line(3);
    fn.self[var::mFramesToWait] = 5.0;
}
