// The flow screens start-up and the controller check name: the splash video
// screen (room 5, the splash logo on black) and the desktop's and other
// targets' first screens, each doing only what the framework needs of it.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mName)
ZK_VARIABLE(mFrames)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_clear)
ZK_FUNCTION(show_debug_message)
ZK_DECLARE_SCRIPT(get_screen_left);
ZK_DECLARE_SCRIPT(get_screen_right);
ZK_DECLARE_SCRIPT(get_screen_top);
ZK_DECLARE_SCRIPT(get_screen_bottom);
ZK_DECLARE_SCRIPT(GamePlayState);

namespace {
// Frames the stand-in shows the logo before the round.
constexpr double kSplashFrames = 120;
}  // namespace

// A screen's receiver that takes no notice of the message.
ZK_METHOD(FlowScreen, OnEvent) {}

// The stand-in plays no video; it shows the logo for two seconds and then
// starts a classic round, so that a started game shows a round. It says so
// once in the log.
ZK_METHOD(SplashVideoState, OnEnter) {
    static bool told = false;
    if (!told) {
        told = true;
        fn.call(fun::show_debug_message,
                ZK_STR("SplashVideoState: stand-in: the splash videos and the screens after them are not built yet"));
    }
    fn.call(fun::room_goto, rm::rm_splash);
}
// The splash logo in the middle of the view, on black.
ZK_METHOD(SplashVideoState, OnDraw) {
    fn.call(fun::draw_clear, c_black);
    zk::Value x = (fn.call(zkc_Script_get_screen_left) + fn.call(zkc_Script_get_screen_right)) / 2.0;
    zk::Value y = (fn.call(zkc_Script_get_screen_top) + fn.call(zkc_Script_get_screen_bottom)) / 2.0;
    fn.call(fun::draw_sprite, spr::s_SplashLogo, 0.0, x, y);
}
ZK_METHOD(SplashVideoState, OnUpdate) {
    fn.self[var::mFrames] += 1;
    if (fn.self[var::mFrames].Get() == kSplashFrames)
        fn.callOn(zk::global[var::gameStateManager].Get(), var::ChangeState, zk::New(fn, zkc_Script_GamePlayState_code, 0.0));
}
ZK_CONSTRUCTOR(SplashVideoState) {  // stands in until "Flow screens I"
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnEnter, zkc_Method_SplashVideoState_OnEnter},
                    {var::OnUpdate, zkc_Method_SplashVideoState_OnUpdate},
                    {var::OnDraw, zkc_Method_SplashVideoState_OnDraw},
                    {var::OnEvent, zkc_Method_FlowScreen_OnEvent}});
    fn.self[var::mFrames] = 0;
}

ZK_CONSTRUCTOR(PreSplashState) {  // stands in until "Flow screens I"
    fn.constructor(zkc_Script_GameState_code, {{var::OnEvent, zkc_Method_FlowScreen_OnEvent}});
}
ZK_CONSTRUCTOR(SplashState) {  // stands in until "Flow screens I"
    fn.constructor(zkc_Script_GameState_code, {{var::OnEvent, zkc_Method_FlowScreen_OnEvent}});
}
