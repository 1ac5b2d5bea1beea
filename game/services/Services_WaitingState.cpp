// `WaitingState`, the processing overlay: the game darkened and the text of
// "processing" trembling a little above the view's centre for a given number
// of seconds of unscaled time (3 unless told otherwise); then it pops itself.
#include "effects/Effects.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(WaitingState)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mDuration)
ZK_VARIABLE(PopState)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_set_alpha)
ZK_FUNCTION(sin)

using zk::Value;

namespace {
constexpr double kDefaultSeconds = 3;
constexpr double kDarkGrey = 1710618, kLightGrey = 14935011;  // 0x1A1A1A, 0xE3E3E3
// The text's rest point above the centre and its sway: 1.5 units sideways,
// 2 up and down, at 4.5 and 5 radians per second of the count-down.
constexpr double kAbove = 30, kSwayX = 1.5, kSwayXRate = 4.5, kSwayY = 2, kSwayYRate = 5;
}  // namespace

ZK_METHOD(WaitingState, Nothing) {}

// OnUpdate = function() { mDuration -= dt2; if (mDuration <= 0) gameStateManager.PopState(); };
ZK_METHOD(WaitingState, OnUpdate) {
    fn.line(2);
    fn.self[var::mDuration] -= zk::global[var::dt2].Get();
    fn.line(3);
    if (fn.self[var::mDuration].Get() <= 0.0) fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
}

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(WaitingState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
}

// OnDraw = function() {
//     draw_set_font_localized();
//     draw_fullscreen_quad(c_black, 0.9);
//     draw_set_halign(fa_center); draw_set_valign(fa_middle);
//     draw_outline_text_localized(get_screen_center_x() + 1.5 * sin(mDuration * 4.5),
//                                 get_screen_center_y() - 30 + 2 * sin(mDuration * 5),
//                                 get_text("processing"), 0.5, 1710618, 2, 14935011, 0);
//     draw_set_alpha(1);
// };
ZK_METHOD(WaitingState, OnDraw) {
    fn.line(2);
    fn.call(zkc_Script_draw_set_font_localized);
    fn.line(3);
    fn.call(zkc_Script_draw_fullscreen_quad, c_black, 0.9);
    fn.line(4);
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 1.0);
    fn.line(5);
    const Value left = fn.self[var::mDuration];
    fn.call(zkc_Script_draw_outline_text_localized,
            fn.call(zkc_Script_get_screen_center_x) + fn.call(fun::sin, left * kSwayXRate) * kSwayX,
            fn.call(zkc_Script_get_screen_center_y) - kAbove + fn.call(fun::sin, left * kSwayYRate) * kSwayY,
            fn.call(zkc_Script_get_text, ZK_STR("processing")), 0.5, kDarkGrey, 2.0, kLightGrey, 0.0);
    fn.line(8);
    fn.call(fun::draw_set_alpha, 1.0);
}

// function WaitingState(duration = 3) : GameState() constructor { mDuration = duration; }
ZK_CONSTRUCTOR(WaitingState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_WaitingState_Nothing},
                                               {var::OnEnter, zkc_Method_WaitingState_Nothing},
                                               {var::OnUpdate, zkc_Method_WaitingState_OnUpdate},
                                               {var::OnExit, zkc_Method_WaitingState_Nothing},
                                               {var::OnPause, zkc_Method_WaitingState_Nothing},
                                               {var::OnResume, zkc_Method_WaitingState_Nothing},
                                               {var::OnEvent, zkc_Method_WaitingState_OnEvent},
                                               {var::OnDraw, zkc_Method_WaitingState_OnDraw}});
    fn.line(2);
    fn.self[var::mDuration] = widgets::ArgOr(fn, 0, kDefaultSeconds);
}

// The unit's global code: the constructor under its global name.
ZK_GLOBAL_SCRIPT(WaitingState) {
    fn.line(1);
    zk::global[var::WaitingState] = zk::MakeMethod(zkc_Script_WaitingState);
}
