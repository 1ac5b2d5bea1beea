// `TransitInState`: the cloud-wipe's second half, pushed by
// `TransitOutState` once the screen is covered. The curtain goes on down in
// 0.35 s, its puffs now rising above its upper edge, until the new screen
// is uncovered; then the state pops itself. It blocks the screen below while
// it runs; bus messages go on to the music and sound managers.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "screens/Screens_Transit.h"

ZK_VARIABLE(mName)
ZK_VARIABLE(mCloudColor)
ZK_VARIABLE(mCloudHeight)
ZK_VARIABLE(mScreenWidth)
ZK_VARIABLE(mScreenHeight)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(ingameMusicManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnTransitFinished)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(PopState)
ZK_FUNCTION(draw_sprite_ext)
ZK_DECLARE_SCRIPT(get_screen_left);
ZK_DECLARE_SCRIPT(get_screen_right);
ZK_DECLARE_SCRIPT(get_screen_top);
ZK_DECLARE_SCRIPT(get_screen_bottom);
ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(EaseInCubic);

using zk::Value;

// OnEnter = function() {
//     DoTween(self, EaseInCubic, 0, 0.35, "mCloudHeight", 0, mScreenHeight, OnTransitFinished);
// };
ZK_METHOD(TransitInState, OnEnter) {
    fn.line(2);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseInCubic_code), 0.0,
            screens::kTransitSeconds, ZK_STR("mCloudHeight"), 0.0, fn.self[var::mScreenHeight].Get(),
            fn.self[var::OnTransitFinished].Get());
}

// OnTransitFinished = function() { gameStateManager.PopState(); };
ZK_METHOD(TransitInState, OnTransitFinished) {
    fn.line(2);
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
}

// OnEvent = function(message) {
//     titleMusicManager.OnEvent(message);
//     ingameMusicManager.OnEvent(message);
//     sfxManager.OnEvent(message);
// };
ZK_METHOD(TransitInState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(3);
    fn.callOn(zk::global[var::ingameMusicManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(4);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
}

// OnDraw = function() {
//     draw_sprite_ext(spr_pixel, 0, get_screen_left(), get_screen_top() + mCloudHeight,
//                     mScreenWidth, get_screen_bottom(), 0, mCloudColor, 1);
//     (the cloud row, flipped to rise above the edge)
// };
// The curtain's height is the view's bottom coordinate: at least the
// distance from its edge to the bottom while the view's top is 0 or more.
ZK_METHOD(TransitInState, OnDraw) {
    fn.line(2);
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, fn.call(zkc_Script_get_screen_left),
            fn.call(zkc_Script_get_screen_top) + fn.self[var::mCloudHeight], fn.self[var::mScreenWidth].Get(),
            fn.call(zkc_Script_get_screen_bottom), 0.0, fn.self[var::mCloudColor].Get(), 1.0);
    fn.line(3);
    screens::DrawCloudRow(fn, true);
}

// function TransitInState() : GameState() constructor {
//     mName = "TransitInState";
//     mCloudColor = 3163848;
//     mCloudHeight = 0;
//     mScreenWidth = get_screen_right() - get_screen_left();
//     mScreenHeight = get_screen_bottom() - get_screen_top();
// }
ZK_CONSTRUCTOR(TransitInState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_TransitInState_OnEnter},
                                               {var::OnTransitFinished, zkc_Method_TransitInState_OnTransitFinished},
                                               {var::OnEvent, zkc_Method_TransitInState_OnEvent},
                                               {var::OnDraw, zkc_Method_TransitInState_OnDraw}});
    fn.line(2);
    fn.self[var::mName] = ZK_STR("TransitInState");
    fn.line(3);
    fn.self[var::mCloudColor] = screens::kCloudColor;
    fn.line(4);
    fn.self[var::mCloudHeight] = 0.0;
    fn.line(5);
    fn.self[var::mScreenWidth] = fn.call(zkc_Script_get_screen_right) - fn.call(zkc_Script_get_screen_left);
    fn.line(6);
    fn.self[var::mScreenHeight] = fn.call(zkc_Script_get_screen_bottom) - fn.call(zkc_Script_get_screen_top);
}
