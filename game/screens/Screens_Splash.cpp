// The start-up splash screens: `PreSplashState` (ten updates, then the
// splash), `SplashState` (the logo for a second), `SplashArcadeState` (the
// logo fading in, holding and fading out; a returning player may skip it)
// and `SplashFadeOutState` (a black cover over the title screen that fades
// in 0.225 s and pops itself). The splashes ask for the sign-in once the
// tutorial was played, and go on to the title screen only once the music's
// audio group has loaded, or audio is off, or they waited 5 s for it.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "screens/Screens_Splash.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(playedTutorial)
ZK_VARIABLE(sessionCount)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mName)
ZK_VARIABLE(mBlocking)
ZK_VARIABLE(mFramesToWait)
ZK_VARIABLE(mTimeToWait)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mLogoAlpha)
ZK_VARIABLE(mState)
ZK_VARIABLE(mDuration)
ZK_VARIABLE(mOvertime)
ZK_VARIABLE(mAspect)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_VARIABLE(CheckButtonPressed)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(layer_get_id)
ZK_FUNCTION(layer_background_get_id)
ZK_FUNCTION(layer_background_blend)
ZK_FUNCTION(audio_group_is_loaded)
ZK_FUNCTION(audio_system_is_available)
ZK_FUNCTION(mouse_check_button_pressed)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(min)
ZK_DECLARE_SCRIPT(get_screen_left);
ZK_DECLARE_SCRIPT(get_screen_right);
ZK_DECLARE_SCRIPT(get_screen_top);
ZK_DECLARE_SCRIPT(get_screen_bottom);
ZK_DECLARE_SCRIPT(get_screen_center_x);
ZK_DECLARE_SCRIPT(get_screen_center_y);
ZK_DECLARE_SCRIPT(interpolate_cubic);
ZK_DECLARE_SCRIPT(should_switch_to_mfi_controller_mode);
ZK_DECLARE_SCRIPT(get_mfi_controller_screen_display_mode);
ZK_DECLARE_SCRIPT(set_tate_mode);
ZK_DECLARE_SCRIPT(SplashState);
ZK_DECLARE_SCRIPT(TitleState);
ZK_DECLARE_SCRIPT(SplashFadeOutState);

using zk::Value;

namespace screens {

bool SplashMayGoOn(zk::Call& fn, double overtime) {
    if (fn.call(fun::audio_group_is_loaded, 1.0)) return true;
    const char* why = nullptr;
    if (!fn.call(fun::audio_system_is_available)) why = "splash: audio is off; the title starts without the music";
    else if (overtime >= kAudioWaitSeconds) why = "splash: the music did not load in 5 s; the title starts without it";
    if (why == nullptr) return false;
    static bool told = false;
    if (!told) {
        told = true;
        fn.call(fun::show_debug_message, Value::String(why));
    }
    return true;
}

}  // namespace screens

namespace {
Value Manager() { return zk::global[var::gameStateManager]; }
Value Dt2() { return zk::global[var::dt2]; }

// if (saveData.playedTutorial) trigger_event(59, -4);
void AskForSignIn(zk::Call& fn) {
    if (zk::On(zk::global[var::saveData].Get())[var::playedTutorial].Get())
        Post(fn, GameEvent::SIGN_IN_REQUESTED);
}

// if (should_switch_to_mfi_controller_mode()) {
//     set_tate_mode(get_mfi_controller_screen_display_mode());
//     o_ScreenResizer.mAspect = 0;
// }
void SwitchControllerDisplay(zk::Call& fn) {
    if (!fn.call(zkc_Script_should_switch_to_mfi_controller_mode)) return;
    fn.call(zkc_Script_set_tate_mode, fn.call(zkc_Script_get_mfi_controller_screen_display_mode));
    ZK_WITH(obj::o_ScreenResizer.AsValue()) { fn.self[var::mAspect] = 0.0; }
}

// layer_background_blend(layer_background_get_id(layer_get_id("Background")), c_black);
void BlackenBackground(zk::Call& fn) {
    const Value layer = fn.call(fun::layer_get_id, ZK_STR("Background"));
    fn.call(fun::layer_background_blend, fn.call(fun::layer_background_get_id, layer), c_black);
}

// The time is up: goes on once the music may (see SplashMayGoOn), counting
// the time waited past it in mOvertime.
bool MayGoOn(zk::Call& fn) {
    const bool go = screens::SplashMayGoOn(fn, Value(fn.self[var::mOvertime]).Real());
    if (!go) fn.self[var::mOvertime] += Dt2();
    return go;
}
}  // namespace

ZK_METHOD(SplashScreen, OnEvent) {}

// ---- PreSplashState

// mFramesToWait--; if (mFramesToWait <= 0) gameStateManager.ChangeState(new SplashState());
ZK_METHOD(PreSplashState, OnUpdate) {
    fn.self[var::mFramesToWait] -= 1.0;
    if (fn.self[var::mFramesToWait].Get() <= 0.0)
        fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_SplashState_code));
}
ZK_CONSTRUCTOR(PreSplashState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnUpdate, zkc_Method_PreSplashState_OnUpdate},
                                               {var::OnEvent, zkc_Method_SplashScreen_OnEvent}});
    fn.self[var::mFramesToWait] = 10.0;
}

// ---- SplashState

ZK_METHOD(SplashState, OnEnter) { fn.call(fun::room_goto, rm::rm_splash); }
ZK_METHOD(SplashState, OnRoomStart) { AskForSignIn(fn); }
// mElapsed += dt2;
// if (mElapsed >= mTimeToWait && audio_group_is_loaded(1)) gameStateManager.ChangeState(new TitleState());
ZK_METHOD(SplashState, OnUpdate) {
    fn.self[var::mElapsed] += Dt2();
    if (fn.self[var::mElapsed].Get() >= fn.self[var::mTimeToWait].Get() && MayGoOn(fn))
        fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_TitleState_code));
}
ZK_METHOD(SplashState, OnExit) { SwitchControllerDisplay(fn); }
// draw_sprite(spr_splash, 0, get_screen_center_x(), get_screen_center_y() - 20);
ZK_METHOD(SplashState, OnDraw) {
    fn.call(fun::draw_sprite, spr::s_SplashLogo, 0.0, fn.call(zkc_Script_get_screen_center_x),
            fn.call(zkc_Script_get_screen_center_y) - 20.0);
}
ZK_CONSTRUCTOR(SplashState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_SplashState_OnEnter},
                                               {var::OnRoomStart, zkc_Method_SplashState_OnRoomStart},
                                               {var::OnUpdate, zkc_Method_SplashState_OnUpdate},
                                               {var::OnExit, zkc_Method_SplashState_OnExit},
                                               {var::OnDraw, zkc_Method_SplashState_OnDraw},
                                               {var::OnEvent, zkc_Method_SplashScreen_OnEvent}});
    fn.self[var::mName] = ZK_STR("SplashState");
    fn.self[var::mTimeToWait] = 1.0;
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mOvertime] = 0.0;
}

// ---- SplashArcadeState

ZK_METHOD(SplashArcadeState, OnEnter) {
    SwitchControllerDisplay(fn);
    fn.call(fun::room_goto, rm::rm_splash);
}
ZK_METHOD(SplashArcadeState, OnRoomStart) {
    BlackenBackground(fn);
    AskForSignIn(fn);
}

// if (saveData.sessionCount > 1 && mState != 2
//     && (inputManager.CheckButtonPressed("any") || mouse_check_button_pressed(mb_left))) {
//     mState = 2; mElapsed = 0;
// }
// switch (mState) {
// case 0: mElapsed += dt2; var t = min(mElapsed / mTimeToWait[0], 1);
//         mLogoAlpha = interpolate_cubic(t, 0, 0, 0.6, 1);
//         if (mElapsed >= mTimeToWait[0]) { mElapsed = 0; mState = 1; } break;
// case 1: mElapsed += dt2; mLogoAlpha = 1;
//         if (mElapsed >= mTimeToWait[1]) { mElapsed = 0; mState = 2; } break;
// default: mElapsed += dt2; var t = min(mElapsed / mTimeToWait[2], 1);
//         mLogoAlpha = 1 - interpolate_cubic(t, 0, 0, 1, 1);
//         if (mElapsed >= mTimeToWait[2] && audio_group_is_loaded(1)) {
//             gameStateManager.ChangeState(new TitleState());
//             gameStateManager.PushState(new SplashFadeOutState());
//         }
// }
ZK_METHOD(SplashArcadeState, OnUpdate) {
    const Value save = zk::global[var::saveData];
    if (zk::On(save)[var::sessionCount].Get() > 1.0 && fn.self[var::mState].Get() != 2.0 &&
        (fn.callOn(zk::global[var::inputManager].Get(), var::CheckButtonPressed, ZK_STR("any")) ||
         fn.call(fun::mouse_check_button_pressed, 1.0))) {
        fn.self[var::mState] = 2.0;
        fn.self[var::mElapsed] = 0.0;
    }
    const Value state = fn.self[var::mState];
    const Value wait = fn.self[var::mTimeToWait];
    fn.self[var::mElapsed] += Dt2();
    const Value elapsed = fn.self[var::mElapsed];
    if (state == 0.0) {
        const Value t = fn.call(fun::min, elapsed / zk::At(wait, 0), 1.0);
        fn.self[var::mLogoAlpha] = fn.call(zkc_Script_interpolate_cubic, t, 0.0, 0.0, 0.6, 1.0);
        if (elapsed >= zk::At(wait, 0)) {
            fn.self[var::mElapsed] = 0.0;
            fn.self[var::mState] = 1.0;
        }
    } else if (state == 1.0) {
        fn.self[var::mLogoAlpha] = 1.0;
        if (elapsed >= zk::At(wait, 1)) {
            fn.self[var::mElapsed] = 0.0;
            fn.self[var::mState] = 2.0;
        }
    } else {
        const Value t = fn.call(fun::min, elapsed / zk::At(wait, 2), 1.0);
        fn.self[var::mLogoAlpha] = Value(1.0) - fn.call(zkc_Script_interpolate_cubic, t, 0.0, 0.0, 1.0, 1.0);
        if (elapsed >= zk::At(wait, 2) && MayGoOn(fn)) {
            fn.callOn(Manager(), var::ChangeState, zk::New(fn, zkc_Script_TitleState_code));
            fn.callOn(Manager(), var::PushState, zk::New(fn, zkc_Script_SplashFadeOutState_code));
        }
    }
}
// draw_sprite_ext(spr_splash, 0, get_screen_center_x(), get_screen_center_y(), 1, 1, 0, c_white, mLogoAlpha);
ZK_METHOD(SplashArcadeState, OnDraw) {
    fn.call(fun::draw_sprite_ext, spr::s_SplashLogo, 0.0, fn.call(zkc_Script_get_screen_center_x),
            fn.call(zkc_Script_get_screen_center_y), 1.0, 1.0, 0.0, c_white, fn.self[var::mLogoAlpha].Get());
}
ZK_CONSTRUCTOR(SplashArcadeState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_SplashArcadeState_OnEnter},
                                               {var::OnRoomStart, zkc_Method_SplashArcadeState_OnRoomStart},
                                               {var::OnUpdate, zkc_Method_SplashArcadeState_OnUpdate},
                                               {var::OnDraw, zkc_Method_SplashArcadeState_OnDraw},
                                               {var::OnEvent, zkc_Method_SplashScreen_OnEvent}});
    fn.self[var::mName] = ZK_STR("SplashArcadeState");
    Value wait = zk::NewArray();
    zk::Store(wait, 0, 0.35);
    zk::Store(wait, 1, 1.5);
    zk::Store(wait, 2, 0.25);
    fn.self[var::mTimeToWait] = wait;
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mLogoAlpha] = 0.0;
    fn.self[var::mState] = 0.0;
    fn.self[var::mOvertime] = 0.0;
}

// ---- SplashFadeOutState

// mElapsed = min(mDuration, mElapsed + dt2); if (mElapsed >= mDuration) gameStateManager.PopState();
ZK_METHOD(SplashFadeOutState, OnUpdate) {
    fn.self[var::mElapsed] += Dt2();
    fn.self[var::mElapsed] = fn.call(fun::min, fn.self[var::mDuration].Get(), fn.self[var::mElapsed].Get());
    if (fn.self[var::mElapsed].Get() >= fn.self[var::mDuration].Get()) fn.callOn(Manager(), var::PopState);
}
// draw_sprite_ext(spr_pixel, 0, 0, 0, right - left + 1, bottom - top + 1, 0, c_black, 1 - mElapsed / mDuration);
ZK_METHOD(SplashFadeOutState, OnDraw) {
    const Value alpha = Value(1.0) - fn.self[var::mElapsed].Get() / fn.self[var::mDuration].Get();
    const Value width = fn.call(zkc_Script_get_screen_right) - fn.call(zkc_Script_get_screen_left) + 1.0;
    const Value height = fn.call(zkc_Script_get_screen_bottom) - fn.call(zkc_Script_get_screen_top) + 1.0;
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, 0.0, 0.0, width, height, 0.0, c_black, alpha);
}
ZK_CONSTRUCTOR(SplashFadeOutState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnUpdate, zkc_Method_SplashFadeOutState_OnUpdate},
                                               {var::OnDraw, zkc_Method_SplashFadeOutState_OnDraw},
                                               {var::OnEvent, zkc_Method_SplashScreen_OnEvent}});
    fn.self[var::mDuration] = 0.225;
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mBlocking] = Value::Bool(false);
}
