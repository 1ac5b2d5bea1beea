// `TransitOutState`: a curtain of flat red with a row of cloud puffs along
// its lower edge comes down from the top of the screen in 0.35 s. Once the
// screen is covered it pops itself, runs the callback of the screen that
// started it and pushes the `TransitInState` that uncovers whatever the
// callback left on top. It blocks the screens below while it runs; bus
// messages go on to the music and sound managers.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "screens/Screens_Transit.h"

ZK_VARIABLE(mName)
ZK_VARIABLE(mCloudColor)
ZK_VARIABLE(mCloudHeight)
ZK_VARIABLE(mScreenWidth)
ZK_VARIABLE(mScreenHeight)
ZK_VARIABLE(mTransitCallback)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(ingameMusicManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnTransitFinished)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(PopState)
ZK_VARIABLE(PushState)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(is_undefined)
ZK_DECLARE_SCRIPT(get_screen_left);
ZK_DECLARE_SCRIPT(get_screen_right);
ZK_DECLARE_SCRIPT(get_screen_top);
ZK_DECLARE_SCRIPT(get_screen_bottom);
ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(EaseOutCubic);
ZK_DECLARE_SCRIPT(TransitInState);

using zk::Value;

namespace screens {

// var w = sprite_get_width(spr_cloud), n = ceil(mScreenWidth / w);
// var o = (w * n - mScreenWidth) / 2;
// for (var i = 0; i < n; i++) tile at (get_screen_left() + i * w - o, get_screen_top() + mCloudHeight)
void DrawCloudRow(zk::Call& fn, bool flipped) {
    const double tile = fn.call(fun::sprite_get_width, spr::s_CloudEdge).Real();
    const CloudRow row = CloudRowAcross(Value(fn.self[var::mScreenWidth]).Real(), tile);
    const Value left = fn.call(zkc_Script_get_screen_left);
    const Value y = fn.call(zkc_Script_get_screen_top) + fn.self[var::mCloudHeight];
    for (double i = 0; i < row.count; ++i) {
        const Value x = left + i * tile - row.overhang;
        if (flipped) fn.call(fun::draw_sprite_ext, spr::s_CloudEdge, 0.0, x, y, 1.0, -1.0, 0.0, c_white, 1.0);
        else fn.call(fun::draw_sprite, spr::s_CloudEdge, 0.0, x, y);
    }
}

}  // namespace screens

// OnEnter = function() {
//     DoTween(self, EaseOutCubic, 0, 0.35, "mCloudHeight", 0, mScreenHeight, OnTransitFinished);
// };
ZK_METHOD(TransitOutState, OnEnter) {
    fn.line(2);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutCubic_code), 0.0,
            screens::kTransitSeconds, ZK_STR("mCloudHeight"), 0.0, fn.self[var::mScreenHeight].Get(),
            fn.self[var::OnTransitFinished].Get());
}

// OnTransitFinished = function() {
//     gameStateManager.PopState();
//     if (!is_undefined(mTransitCallback)) mTransitCallback();
//     gameStateManager.PushState(new TransitInState());
// };
ZK_METHOD(TransitOutState, OnTransitFinished) {
    fn.line(2);
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
    fn.line(3);
    const Value callback = fn.self[var::mTransitCallback];
    if (!fn.call(fun::is_undefined, callback)) fn.callValue(callback);
    fn.line(4);
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState, zk::New(fn, zkc_Script_TransitInState_code));
}

// OnEvent = function(message) {
//     titleMusicManager.OnEvent(message);
//     ingameMusicManager.OnEvent(message);
//     sfxManager.OnEvent(message);
// };
ZK_METHOD(TransitOutState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(3);
    fn.callOn(zk::global[var::ingameMusicManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(4);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
}

// OnDraw = function() {
//     draw_sprite_ext(spr_pixel, 0, get_screen_left(), get_screen_top(),
//                     mScreenWidth, mCloudHeight, 0, mCloudColor, 1);
//     (the cloud row, hanging below the edge)
// };
ZK_METHOD(TransitOutState, OnDraw) {
    fn.line(2);
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, fn.call(zkc_Script_get_screen_left),
            fn.call(zkc_Script_get_screen_top), fn.self[var::mScreenWidth].Get(), fn.self[var::mCloudHeight].Get(), 0.0,
            fn.self[var::mCloudColor].Get(), 1.0);
    fn.line(3);
    screens::DrawCloudRow(fn, false);
}

// function TransitOutState(callback = undefined) : GameState() constructor {
//     mName = "TransitOutState";
//     mCloudColor = 3163848;
//     mCloudHeight = 0;
//     mScreenWidth = get_screen_right() - get_screen_left();
//     mScreenHeight = get_screen_bottom() - get_screen_top();
//     mTransitCallback = callback;
// }
ZK_CONSTRUCTOR(TransitOutState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_TransitOutState_OnEnter},
                                               {var::OnTransitFinished, zkc_Method_TransitOutState_OnTransitFinished},
                                               {var::OnEvent, zkc_Method_TransitOutState_OnEvent},
                                               {var::OnDraw, zkc_Method_TransitOutState_OnDraw}});
    fn.line(2);
    fn.self[var::mName] = ZK_STR("TransitOutState");
    fn.line(3);
    fn.self[var::mCloudColor] = screens::kCloudColor;
    fn.line(4);
    fn.self[var::mCloudHeight] = 0.0;
    fn.line(5);
    fn.self[var::mScreenWidth] = fn.call(zkc_Script_get_screen_right) - fn.call(zkc_Script_get_screen_left);
    fn.line(6);
    fn.self[var::mScreenHeight] = fn.call(zkc_Script_get_screen_bottom) - fn.call(zkc_Script_get_screen_top);
    fn.line(7);
    fn.self[var::mTransitCallback] = fn.arg(0);
}
