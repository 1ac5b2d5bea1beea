// `SawbladeUnlockState`, the gachapon screen on which tickets buy a saw
// blade. It borrows the hub's machine and plays one fixed sequence: the
// machine turns on to 720 degrees, squeezes for two seconds to rising
// clicks, pops, and a big capsule grows; a tap opens it (the tickets are
// spent and a locked saw blade is unlocked) and the blade grows over
// turning rays; a second tap leaves, and only then is the record saved.
//   ---- Phases 0 to 2: turn, squeeze, pop
//   ---- Taps and the exchange
//   ---- Leaving, events and drawing
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "effects/Effects.h"
#include "entities/Entities.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(tickets)
ZK_VARIABLE(sawbladeIndex)
ZK_VARIABLE(characterTimeStamp)
ZK_VARIABLE(beat)
ZK_VARIABLE(mPages)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mGachapon)
ZK_VARIABLE(mGachaponAngle)
ZK_VARIABLE(mGachaScale)
ZK_VARIABLE(mState)
ZK_VARIABLE(mBGAlpha)
ZK_VARIABLE(mBGAlpha2)
ZK_VARIABLE(mCapsuleY)
ZK_VARIABLE(mCapsuleScale)
ZK_VARIABLE(mCapsuleIndex)
ZK_VARIABLE(mCharScale)
ZK_VARIABLE(mCharSprite)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mDootInterval)
ZK_VARIABLE(mDootElapsed)
ZK_VARIABLE(mDootCount)
ZK_VARIABLE(mSunnySurface)
ZK_VARIABLE(mSunnyBG)
ZK_VARIABLE(mUnlockedIndex)
ZK_VARIABLE(mAngle)
ZK_VARIABLE(mScale)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(UnlockSawblade)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Update)
ZK_VARIABLE(NextPage)
ZK_VARIABLE(PopState)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(CheckButtonPressed)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(irandom)
ZK_FUNCTION(sin)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)
ZK_FUNCTION(mouse_check_button_pressed)
ZK_FUNCTION(date_current_datetime)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(draw_surface_stretched)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(gpu_set_blendmode)
ZK_FUNCTION(gpu_set_blendmode_ext_sepalpha)
ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(EaseOutBack);
ZK_DECLARE_SCRIPT(EaseOutQuad);
ZK_DECLARE_SCRIPT(EaseLinear);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_METHOD(SawbladeUnlockState, OnEnter);
ZK_DECLARE_METHOD(SawbladeUnlockState, UnlockSawblade);
ZK_DECLARE_METHOD(SawbladeUnlockState, OnUpdate);
ZK_DECLARE_METHOD(SawbladeUnlockState, OnExit);
ZK_DECLARE_METHOD(SawbladeUnlockState, Nothing);
ZK_DECLARE_METHOD(SawbladeUnlockState, OnEvent);
ZK_DECLARE_METHOD(SawbladeUnlockState, OnDraw);
ZK_DECLARE_METHOD(SawbladeUnlockState, Turned);
ZK_DECLARE_METHOD(SawbladeUnlockState, Popped);
ZK_DECLARE_METHOD(SawbladeUnlockState, CapsuleGrown);
ZK_DECLARE_METHOD(SawbladeUnlockState, BladeGrown);

using zk::Value;

namespace {
// The phases.
enum Phase : int32_t { kTurning, kSqueezing, kPopping, kWaitingToOpen, kRevealing, kWaitingToLeave };
// The turn: up to 720 degrees, as fast as 720 degrees a second.
constexpr double kTurnTarget = 720;
// The squeeze: 2 s down to 85 %; the pop springs from half size in 0.25 s.
constexpr double kSqueezeSeconds = 2, kSqueezeScale = 0.85, kPopFrom = 0.5, kPopSeconds = 0.25;
// The clicks: the first after 0.2 s, each interval 0.925 of the one before.
constexpr double kFirstClick = 0.2, kClickShrink = 0.925;
// The big capsule grows to 2.5 in 0.5 s and glows at most 0.2; the blade
// grows to 4 in 0.35 s; the rays turn 24 degrees a second.
constexpr double kCapsuleScale = 2.5, kCapsuleSeconds = 0.5, kBladeScale = 4, kBladeSeconds = 0.35, kRayTurn = 24;
constexpr double kGlowRate = 5, kGlow = 0.1;
// The light layers and flashes, a light grey; the rays' colour and count;
// the second layer's fade-in rate.
constexpr double kLight = 0xE3E3E3, kRayColour = 0x8ABDF4, kRaySegments = 28, kSecondLayerRate = 5;
// The first layer fades in over 0.5 s.
constexpr double kFadeSeconds = 0.5;
// The shakes: the pop's and the opening's, and the squeeze's rumble.
constexpr double kBigShake = 0.025, kBigShakeSeconds = 0.25, kRumble = 0.0035, kRumbleSeconds = 0.1;
// The blend after the glow: colour by source alpha, alpha saturated.
constexpr double bm_src_alpha = 5, bm_inv_src_alpha = 6, bm_src_alpha_sat = 11;

Value Manager() { return zk::global[var::gameStateManager]; }
Value SaveRecord() { return zk::global[var::saveData]; }
Value Camera(zk::Call& fn) { return fn.builtin(var::view_camera)[0]; }
void Tween(zk::Call& fn, const zk::Code& ease, double delay, const Value& seconds, const char* member, const Value& from,
           const Value& to, const Value& onFinish = Value::Undefined()) {
    if (onFinish.Kind() == KIND_UNDEFINED)
        fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(ease), delay, seconds, Value::String(member), from, to);
    else
        fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(ease), delay, seconds, Value::String(member), from, to,
                onFinish);
}
bool Tapped(zk::Call& fn) {
    return fn.call(fun::mouse_check_button_pressed, 1.0) ||
           fn.callOn(zk::global[var::inputManager].Get(), var::CheckButtonPressed, ZK_STR("select"));
}
}  // namespace

// ---- Phases 0 to 2: turn, squeeze, pop

// OnEnter = function() {
//     trigger_event(40, -4);
//     DoTween(self, EaseOutQuad, 0, 0.5, "mBGAlpha", 0, 1);
//     var turnTime = (720 - mGachapon.mAngle) / 720;
//     DoTween(self, EaseOutBack, 0, turnTime, "mGachaponAngle", mGachaponAngle, 720, function() { mState = 1; });
//     DoTween(self, EaseLinear, turnTime, 2, "mGachaScale", 1, 0.85, function() { (the pop) });
// };
ZK_METHOD(SawbladeUnlockState, OnEnter) {
    fn.line(2);
    Post(fn, GameEvent::UNLOCK_SCREEN_ENTERED);
    fn.line(3);
    Tween(fn, zkc_Script_EaseOutQuad_code, 0, kFadeSeconds, "mBGAlpha", 0.0, 1.0);
    fn.line(4);
    const Value turnTime = (kTurnTarget - zk::On(fn.self[var::mGachapon].Get())[var::mAngle].Get()) / kTurnTarget;
    fn.line(5);
    Tween(fn, zkc_Script_EaseOutBack_code, 0, turnTime, "mGachaponAngle", fn.self[var::mGachaponAngle].Get(), kTurnTarget,
          fn.method(zkc_Method_SawbladeUnlockState_Turned));
    fn.line(6);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseLinear_code), turnTime, kSqueezeSeconds,
            ZK_STR("mGachaScale"), 1.0, kSqueezeScale, fn.method(zkc_Method_SawbladeUnlockState_Popped));
}

ZK_METHOD(SawbladeUnlockState, Turned) { fn.self[var::mState] = static_cast<double>(kSqueezing); }

// function() {
//     trigger_event(42, -4); mState = 2; camera_shake(0.025, 0.25, true);
//     DoTween(self, EaseOutBack, 0, 0.25, "mGachaScale", 0.5, 1);
//     mCapsuleY = get_screen_center_y();
//     DoTween(self, EaseOutBack, 0, 0.5, "mCapsuleScale", mCapsuleScale, 2.5, function() { mState = 3; });
// }
ZK_METHOD(SawbladeUnlockState, Popped) {
    fn.line(2);
    Post(fn, GameEvent::GACHAPON_STARTED);
    fn.line(3);
    fn.self[var::mState] = static_cast<double>(kPopping);
    fn.line(4);
    fn.call(zkc_Script_camera_shake, kBigShake, kBigShakeSeconds, Value::Bool(true));
    fn.line(5);
    Tween(fn, zkc_Script_EaseOutBack_code, 0, kPopSeconds, "mGachaScale", kPopFrom, 1.0);
    fn.line(6);
    fn.self[var::mCapsuleY] = fn.call(zkc_Script_get_screen_center_y);
    fn.line(7);
    Tween(fn, zkc_Script_EaseOutBack_code, 0, kCapsuleSeconds, "mCapsuleScale", fn.self[var::mCapsuleScale].Get(),
          kCapsuleScale, fn.method(zkc_Method_SawbladeUnlockState_CapsuleGrown));
}

ZK_METHOD(SawbladeUnlockState, CapsuleGrown) { fn.self[var::mState] = static_cast<double>(kWaitingToOpen); }
ZK_METHOD(SawbladeUnlockState, BladeGrown) { fn.self[var::mState] = static_cast<double>(kWaitingToLeave); }

// ---- Taps and the exchange

// OnUpdate = function() {
//     mElapsed += dt2;
//     mSunnyBG.mAngle -= 24 * dt2;
//     mGachapon.mAngle = mGachaponAngle; mGachapon.mScale = mGachaScale;
//     if (mState == 1) camera_shake(0.0035, 0.1, false);
//     else if (mState == 3 && tapped) { mElapsed = 0; mState = 4; trigger_event(43, -4); camera_shake(0.025, 0.25, true);
//         camera_flash(1, 1, 0xE3E3E3); UnlockSawblade(); mCharSprite = get_sawblade_sprite(mUnlockedIndex);
//         DoTween(self, EaseOutBack, 0, 0.35, "mCharScale", 0, 4, function() { mState = 5; }); }
//     else if (mState == 5 && tapped) { trigger_event(44, -4); camera_flash(1, 0.5, 0xE3E3E3); mPages.NextPage(1);
//         gameStateManager.PopState(); }
//     if (mState == 1) { mDootElapsed += dt2; if (mDootElapsed >= mDootInterval) { mDootElapsed -= mDootInterval;
//         mDootInterval *= 0.925; trigger_event(41, { beat: mDootCount }); mDootCount++; } }
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     if (is_targeting_desktop()) mGachapon.x = get_screen_center_x();
// };
// The step that pops the state runs to its end like any other: the hub's
// buttons see a tap that closed the screen on one of them.
ZK_METHOD(SawbladeUnlockState, OnUpdate) {
    const Value dt2 = zk::global[var::dt2];
    fn.line(2);
    fn.self[var::mElapsed] += dt2;
    fn.line(3);
    zk::On(fn.self[var::mSunnyBG].Get())[var::mAngle] -= kRayTurn * dt2;
    fn.line(4);
    const Value machineValue = fn.self[var::mGachapon];
    const auto machine = zk::On(machineValue);
    machine[var::mAngle] = fn.self[var::mGachaponAngle].Get();
    machine[var::mScale] = fn.self[var::mGachaScale].Get();
    fn.line(5);
    const Value state = fn.self[var::mState];
    if (state == kSqueezing) {
        fn.call(zkc_Script_camera_shake, kRumble, kRumbleSeconds, Value::Bool(false));
    } else if (state == kWaitingToOpen && Tapped(fn)) {
        fn.line(7);
        fn.self[var::mElapsed] = 0.0;
        fn.self[var::mState] = static_cast<double>(kRevealing);
        Post(fn, GameEvent::CAPSULE_TAPPED);
        fn.line(8);
        fn.call(zkc_Script_camera_shake, kBigShake, kBigShakeSeconds, Value::Bool(true));
        fn.call(zkc_Script_camera_flash, 1.0, 1.0, kLight);
        fn.line(9);
        fn.callOn(fn.self.AsValue(), var::UnlockSawblade);
        fn.line(10);
        const Value won = fn.self[var::mUnlockedIndex];
        fn.self[var::mCharSprite] = won >= 0.0 ? fn.call(zkc_Script_get_sawblade_sprite, won) : Value(noone);
        fn.line(11);
        Tween(fn, zkc_Script_EaseOutBack_code, 0, kBladeSeconds, "mCharScale", 0.0, kBladeScale,
              fn.method(zkc_Method_SawbladeUnlockState_BladeGrown));
    } else if (state == kWaitingToLeave && Tapped(fn)) {
        fn.line(13);
        Post(fn, GameEvent::PRIZE_DISMISSED);
        fn.call(zkc_Script_camera_flash, 1.0, 0.5, kLight);
        fn.line(14);
        const Value pages = fn.self[var::mPages];
        if (pages.Kind() == KIND_OBJECT) fn.callOn(pages, var::NextPage, 1.0);
        fn.line(15);
        fn.callOn(Manager(), var::PopState);
    }
    fn.line(17);
    if (fn.self[var::mState].Get() == kSqueezing) {
        fn.self[var::mDootElapsed] += dt2;
        if (fn.self[var::mDootElapsed].Get() >= fn.self[var::mDootInterval].Get()) {
            fn.line(19);
            fn.self[var::mDootElapsed] -= fn.self[var::mDootInterval].Get();
            fn.self[var::mDootInterval] *= kClickShrink;
            fn.line(20);
            const Value click = zk::NewStruct();
            zk::On(click)[var::beat] = fn.self[var::mDootCount].Get();
            Post(fn, GameEvent::GACHAPON_TICK, click);
            fn.self[var::mDootCount] += 1.0;
        }
    }
    fn.line(23);
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(24);
    if (fn.call(zkc_Script_is_targeting_desktop)) machine[var::x] = fn.call(zkc_Script_get_screen_center_x);
}

// UnlockSawblade = function() {
//     mUnlockedIndex = get_random_locked_sawblade();
//     if (saveData.sawbladeIndex >= 0) { saveData.characterTimeStamp = date_current_datetime(); saveData.sawbladeIndex = mUnlockedIndex; }
//     saveData.tickets -= get_sawblade_unlock_cost();
//     unlock_sawblade(mUnlockedIndex);
// };
// Pushed past the hub's checks, with too few tickets or no saw blade left
// locked, the tap spends and unlocks nothing (mUnlockedIndex -1) and the
// next tap closes the screen.
ZK_METHOD(SawbladeUnlockState, UnlockSawblade) {
    const Value record = SaveRecord();
    const auto save = zk::On(record);
    fn.line(2);
    const Value won = save[var::tickets].Get() < fn.call(zkc_Script_get_sawblade_unlock_cost)
                          ? Value(-1.0)
                          : fn.call(zkc_Script_get_random_locked_sawblade);
    fn.self[var::mUnlockedIndex] = won;
    if (won < 0.0) return;
    fn.line(3);
    if (save[var::sawbladeIndex].Get() >= 0.0) {
        fn.line(4);
        save[var::characterTimeStamp] = fn.call(fun::date_current_datetime);
        save[var::sawbladeIndex] = won;
    }
    fn.line(6);
    save[var::tickets] = save[var::tickets].Get() - fn.call(zkc_Script_get_sawblade_unlock_cost);
    fn.line(7);
    fn.call(zkc_Script_unlock_sawblade, won);
}

// ---- Leaving, events and drawing

// OnExit = function() {
//     saveData.SaveToFile(); trigger_event(69, {});
//     if (surface_exists(mSunnySurface)) surface_free(mSunnySurface);
// };
ZK_METHOD(SawbladeUnlockState, OnExit) {
    fn.line(2);
    fn.callOn(SaveRecord(), var::SaveToFile);
    fn.line(3);
    Post(fn, GameEvent::REPORT_ACHIEVEMENTS, zk::NewStruct());
    fn.line(4);
    if (fn.call(fun::surface_exists, fn.self[var::mSunnySurface].Get())) fn.call(fun::surface_free, fn.self[var::mSunnySurface].Get());
    fn.self[var::mSunnySurface] = noone;
}

ZK_METHOD(SawbladeUnlockState, Nothing) {}

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(SawbladeUnlockState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(3);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
}

// OnDraw = function() {
//     draw_fullscreen_quad(0xE3E3E3, mBGAlpha);
//     if (mState <= 2) mGachapon.Draw();
//     if (mState == 2 || mState == 3) {
//         mBGAlpha2 += 5 * dt2; draw_fullscreen_quad(0xE3E3E3, mBGAlpha2);
//         draw_sprite_ext(s_CapsuleBig, mCapsuleIndex, get_screen_center_x(), mCapsuleY, mCapsuleScale, mCapsuleScale, 0, c_white, 1);
//         gpu_set_blendmode(bm_add);
//         draw_sprite_ext(..., 0.1 * sin(mElapsed * 5) + 0.1);
//         gpu_set_blendmode_ext_sepalpha(bm_src_alpha, bm_inv_src_alpha, bm_src_alpha, bm_src_alpha_sat);
//     } else if (mState >= 4) {
//         if (mSunnySurface == -4 || !surface_exists(mSunnySurface)) mSunnySurface = surface_create(view width / 3, view height / 3);
//         surface_set_target(mSunnySurface); draw_clear_alpha(c_black, 0); mSunnyBG.Draw(); surface_reset_target();
//         draw_surface_stretched(mSunnySurface, get_screen_left(), get_screen_top(), view width, view height);
//         draw_sprite_ext(mCharSprite, 0, get_screen_center_x(), mCapsuleY, mCharScale, mCharScale, 0, c_white, 1);
//     }
// };
ZK_METHOD(SawbladeUnlockState, OnDraw) {
    fn.line(2);
    fn.call(zkc_Script_draw_fullscreen_quad, kLight, fn.self[var::mBGAlpha].Get());
    const Value state = fn.self[var::mState];
    fn.line(3);
    if (state <= kPopping) fn.callOn(fn.self[var::mGachapon].Get(), var::Draw);
    fn.line(4);
    if (state == kPopping || state == kWaitingToOpen) {
        fn.line(5);
        fn.self[var::mBGAlpha2] += kSecondLayerRate * zk::global[var::dt2].Get();
        fn.call(zkc_Script_draw_fullscreen_quad, kLight, fn.self[var::mBGAlpha2].Get());
        const Value cx = fn.call(zkc_Script_get_screen_center_x), cy = fn.self[var::mCapsuleY];
        const Value scale = fn.self[var::mCapsuleScale], frame = fn.self[var::mCapsuleIndex];
        fn.line(6);
        fn.call(fun::draw_sprite_ext, spr::s_CapsuleBig, frame, cx, cy, scale, scale, 0.0, c_white, 1.0);
        fn.line(7);
        fn.call(fun::gpu_set_blendmode, bm_add);
        fn.line(8);
        fn.call(fun::draw_sprite_ext, spr::s_CapsuleBig, frame, cx, cy, scale, scale, 0.0, c_white,
                kGlow * fn.call(fun::sin, fn.self[var::mElapsed].Get() * kGlowRate) + kGlow);
        fn.line(9);
        fn.call(fun::gpu_set_blendmode_ext_sepalpha, bm_src_alpha, bm_inv_src_alpha, bm_src_alpha, bm_src_alpha_sat);
    } else if (state >= kRevealing) {
        const Value camera = Camera(fn);
        const Value w = fn.call(fun::camera_get_view_width, camera), h = fn.call(fun::camera_get_view_height, camera);
        fn.line(12);
        if (fn.self[var::mSunnySurface].Get() == noone ||
            !fn.call(fun::surface_exists, fn.self[var::mSunnySurface].Get()))
            fn.self[var::mSunnySurface] = fn.call(fun::surface_create, w / 3.0, h / 3.0);
        const Value surface = fn.self[var::mSunnySurface];
        fn.line(13);
        fn.call(fun::surface_set_target, surface);
        fn.call(fun::draw_clear_alpha, c_black, 0.0);
        fn.callOn(fn.self[var::mSunnyBG].Get(), var::Draw);
        fn.call(fun::surface_reset_target);
        fn.line(14);
        fn.call(fun::draw_surface_stretched, surface, fn.call(zkc_Script_get_screen_left), fn.call(zkc_Script_get_screen_top), w, h);
        fn.line(15);
        const Value sprite = fn.self[var::mCharSprite];
        if (sprite >= 0.0)
            fn.call(fun::draw_sprite_ext, sprite, 0.0, fn.call(zkc_Script_get_screen_center_x), fn.self[var::mCapsuleY].Get(),
                    fn.self[var::mCharScale].Get(), fn.self[var::mCharScale].Get(), 0.0, c_white, 1.0);
    }
}

// function SawbladeUnlockState(gachapon, pages, left, right, jump, zone) : GameState() constructor
ZK_CONSTRUCTOR(SawbladeUnlockState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_SawbladeUnlockState_Nothing},
                                               {var::OnEnter, zkc_Method_SawbladeUnlockState_OnEnter},
                                               {var::UnlockSawblade, zkc_Method_SawbladeUnlockState_UnlockSawblade},
                                               {var::OnUpdate, zkc_Method_SawbladeUnlockState_OnUpdate},
                                               {var::OnExit, zkc_Method_SawbladeUnlockState_OnExit},
                                               {var::OnPause, zkc_Method_SawbladeUnlockState_Nothing},
                                               {var::OnResume, zkc_Method_SawbladeUnlockState_Nothing},
                                               {var::OnEvent, zkc_Method_SawbladeUnlockState_OnEvent},
                                               {var::OnDraw, zkc_Method_SawbladeUnlockState_OnDraw}});
    fn.line(2);
    fn.self[var::mPages] = fn.arg(1);
    fn.self[var::mLeftButton] = fn.arg(2);
    fn.self[var::mRightButton] = fn.arg(3);
    fn.self[var::mJumpButton] = fn.arg(4);
    fn.self[var::mMovementZone] = fn.arg(5);
    fn.self[var::mGachapon] = fn.arg(0);
    fn.self[var::mGachaponAngle] = zk::On(fn.arg(0))[var::mAngle].Get();
    fn.self[var::mGachaScale] = 1.0;
    fn.self[var::mState] = static_cast<double>(kTurning);
    fn.self[var::mBGAlpha] = 0.0;
    fn.self[var::mBGAlpha2] = 0.0;
    fn.self[var::mCapsuleY] = 0.0;
    fn.self[var::mCapsuleScale] = 0.0;
    fn.self[var::mCapsuleIndex] = fn.call(fun::irandom, 2.0);
    fn.self[var::mCharScale] = 0.0;
    fn.self[var::mCharSprite] = noone;
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mDootInterval] = kFirstClick;
    fn.self[var::mDootElapsed] = 0.0;
    fn.self[var::mDootCount] = 0.0;
    fn.self[var::mSunnySurface] = noone;
    const Value camera = Camera(fn);
    fn.self[var::mSunnyBG] = zk::New(fn, zkc_Script_SunnyRays_code, kRaySegments, kRayColour,
                                     fn.call(fun::camera_get_view_width, camera) / 3.0,
                                     fn.call(fun::camera_get_view_height, camera) / 3.0);
    fn.self[var::mUnlockedIndex] = 0.0;
}
