// `CharacterUnlockState`, the gachapon sequence that turns tickets into a
// random locked character, in six phases: the view fades to grey while the
// hub's machine spins (0); the machine squeezes for two seconds to faster
// and faster ticks (1); a capsule of random colour drops (2) and glows until
// a press (3); the press spends the tickets, unlocks the character and
// grows its idle animation over turning rays (4, then 5); a second press
// turns the hub to its next page and closes the screen, whose exit saves.
// The background unlock screen runs the same sequence with these methods
// and only its prize differs (custom::Gacha*).
//   ---- The shared sequence
//   ---- The character's prize
#include "content/Game_Assets.h"
#include "customisation/Customisation_Hub.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

#include <cmath>

ZK_VARIABLE(saveData)
ZK_VARIABLE(tickets)
ZK_VARIABLE(characterIndex)
ZK_VARIABLE(characterTimeStamp)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mName)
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
ZK_VARIABLE(mUnlockedCharIndex)
ZK_VARIABLE(mAngle)
ZK_VARIABLE(mScale)
ZK_VARIABLE(beat)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(UnlockCharacter)
ZK_VARIABLE(NextPage)
ZK_VARIABLE(PopState)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(irandom)
ZK_FUNCTION(sin)
ZK_FUNCTION(floor)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(sprite_get_number)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(draw_surface_stretched)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(gpu_set_blendmode)
ZK_FUNCTION(gpu_set_blendmode_ext_sepalpha)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)
ZK_FUNCTION(mouse_check_button_pressed)
ZK_FUNCTION(date_current_datetime)
ZK_DECLARE_SCRIPT(GameState);
ZK_DECLARE_SCRIPT(SunnyRays);
ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(EaseOutQuad);
ZK_DECLARE_SCRIPT(EaseOutBack);
ZK_DECLARE_SCRIPT(EaseLinear);
ZK_DECLARE_SCRIPT(camera_shake);
ZK_DECLARE_SCRIPT(camera_flash);
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);
ZK_DECLARE_SCRIPT(is_targeting_desktop);
ZK_DECLARE_METHOD(CharacterUnlockState, OnSpun);
ZK_DECLARE_METHOD(CharacterUnlockState, OnSqueezed);
ZK_DECLARE_METHOD(CharacterUnlockState, OnCapsuleShown);
ZK_DECLARE_METHOD(CharacterUnlockState, OnRevealed);

using zk::Value;

// ---- The shared sequence

namespace {
// The spin ends at 720 degrees, at 720 degrees a second on average.
constexpr double kSpinEnd = 720;
// The squeeze: 2 s from scale 1 to 0.85; the snap-back from 0.5 to 1 in 0.25 s.
constexpr double kSqueeze = 2, kSqueezed = 0.85, kSnapFrom = 0.5, kSnap = 0.25;
// The backdrop fades in over 0.5 s; the capsule grows to 2.5 in 0.5 s; the
// prize grows in 0.35 s.
constexpr double kFade = 0.5, kCapsule = 0.5, kCapsuleScale = 2.5, kReveal = 0.35;
// The ticks: first after 0.2 s, each gap 7.5 % shorter.
constexpr double kFirstTick = 0.2, kTickShrink = 0.925;
// The rays: 28 segments in a light blue, turning 24 degrees a second, drawn
// at a third of the view's size.
constexpr double kRaySegments = 28, kRayColour = 9092596, kRayTurn = 24, kRayShrink = 3;
// The rumble of the squeeze; the jolts of the drop and the opening.
constexpr double kRumble = 0.0035, kRumbleTime = 0.1, kJolt = 0.025, kJoltTime = 0.25;
// The glow pulses 5 radians a second between alpha 0 and 0.2.
constexpr double kGlowBase = 0.1, kGlowRate = 5;
// Blend modes: additive for the glow, then the standard factors.
constexpr double kBlendAdd = 1, kSrcAlpha = 5, kInvSrcAlpha = 6, kSrcAlphaSat = 11;
// The second grey layer covers the machine in 0.2 s.
constexpr double kCoverRate = 5;
// The character stands 34 below the capsule's centre; it animates at 10 frames a second.
constexpr double kCharDrop = 34, kCharFps = 10;

// The machine's phases, kept in mState as numbers.
constexpr double kSpin = 0, kSqueezePhase = 1, kDrop = 2, kWaiting = 3, kRevealing = 4, kDone = 5;

Value Self(zk::Call& fn) { return fn.self.AsValue(); }
double ViewSize(zk::Call& fn, bool height) {
    const Value camera = fn.builtin(var::view_camera)[0];
    return fn.call(height ? fun::camera_get_view_height : fun::camera_get_view_width, camera).Real();
}
void Tween(zk::Call& fn, const zk::Code& ease, double delay, double duration, const char* member, const Value& from,
           const Value& to, CompiledScriptFunction done = nullptr) {
    fn.call(zkc_Script_DoTween, Self(fn), zk::FunctionRef(ease), delay, duration, Value::String(member), from, to,
            done ? fn.method(done) : Value::Undefined());
}
bool PressSeen(zk::Call& fn) {
    return static_cast<bool>(fn.call(fun::mouse_check_button_pressed, 1.0)) || Pressed(fn, "select");
}
}  // namespace

namespace custom {

void GachaMembers(zk::Call& fn) {
    fn.self[var::mPages] = fn.arg(1);
    fn.self[var::mLeftButton] = fn.arg(2);
    fn.self[var::mRightButton] = fn.arg(3);
    fn.self[var::mJumpButton] = fn.arg(4);
    fn.self[var::mMovementZone] = fn.arg(5);
    fn.self[var::mGachapon] = fn.arg(0);
    fn.self[var::mGachaponAngle] = zk::On(fn.arg(0))[var::mAngle].Get();
    fn.self[var::mGachaScale] = 1.0;
    fn.self[var::mState] = kSpin;
    fn.self[var::mBGAlpha] = 0.0;
    fn.self[var::mBGAlpha2] = 0.0;
    fn.self[var::mCapsuleY] = 0.0;
    fn.self[var::mCapsuleScale] = 0.0;
    fn.self[var::mCapsuleIndex] = fn.call(fun::irandom, 2.0);
    fn.self[var::mCharScale] = 0.0;
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mDootInterval] = kFirstTick;
    fn.self[var::mDootElapsed] = 0.0;
    fn.self[var::mDootCount] = 0.0;
    fn.self[var::mSunnySurface] = noone;
    fn.self[var::mSunnyBG] = zk::New(fn, zkc_Script_SunnyRays_code, kRaySegments, kRayColour,
                                     ViewSize(fn, false) / kRayShrink, ViewSize(fn, true) / kRayShrink);
}

void GachaEnter(zk::Call& fn) {
    Post(fn, GameEvent::UNLOCK_SCREEN_ENTERED);
    const double a0 = zk::On(fn.self[var::mGachapon].Get())[var::mAngle].Get().Real();
    const double d = (kSpinEnd - a0) / kSpinEnd;
    Tween(fn, zkc_Script_EaseOutQuad_code, 0.0, kFade, "mBGAlpha", 0.0, 1.0);
    Tween(fn, zkc_Script_EaseOutBack_code, 0.0, d, "mGachaponAngle", fn.self[var::mGachaponAngle].Get(), kSpinEnd,
          zkc_Method_CharacterUnlockState_OnSpun);
    Tween(fn, zkc_Script_EaseLinear_code, d, kSqueeze, "mGachaScale", 1.0, kSqueezed,
          zkc_Method_CharacterUnlockState_OnSqueezed);
}

void GachaStep(zk::Call& fn, void (*prize)(zk::Call&), double revealScale) {
    const Value dt = zk::global[var::dt2];
    fn.self[var::mElapsed] += dt;
    const Value rays = fn.self[var::mSunnyBG];
    zk::On(rays)[var::mAngle] = zk::On(rays)[var::mAngle].Get() - kRayTurn * dt;
    const Value machine = fn.self[var::mGachapon];
    zk::On(machine)[var::mAngle] = fn.self[var::mGachaponAngle].Get();
    zk::On(machine)[var::mScale] = fn.self[var::mGachaScale].Get();
    const double state = fn.self[var::mState].Get().Real();
    if (state == kSqueezePhase) {
        fn.call(zkc_Script_camera_shake, kRumble, kRumbleTime, Value::Bool(false));
    } else if (state == kWaiting && PressSeen(fn)) {
        fn.self[var::mElapsed] = 0.0;
        fn.self[var::mState] = kRevealing;
        Post(fn, GameEvent::CAPSULE_TAPPED);
        fn.call(zkc_Script_camera_shake, kJolt, kJoltTime, Value::Bool(true));
        fn.call(zkc_Script_camera_flash, 1.0, 1.0, kLightGrey);
        prize(fn);
        Tween(fn, zkc_Script_EaseOutBack_code, 0.0, kReveal, "mCharScale", 0.0, revealScale,
              zkc_Method_CharacterUnlockState_OnRevealed);
    } else if (state == kDone && PressSeen(fn)) {
        Post(fn, GameEvent::PRIZE_DISMISSED);
        fn.call(zkc_Script_camera_flash, 1.0, 0.5, kLightGrey);
        fn.callOn(fn.self[var::mPages].Get(), var::NextPage, 1.0);
        fn.callOn(Manager(), var::PopState);
    }
    // The step ends as every step does, the leaving one too: the hub's
    // buttons see a tap that closed the screen on one of them.
    if (fn.self[var::mState].Get() == kSqueezePhase) {
        fn.self[var::mDootElapsed] += dt;
        if (fn.self[var::mDootElapsed].Get() >= fn.self[var::mDootInterval].Get()) {
            fn.self[var::mDootElapsed] -= fn.self[var::mDootInterval].Get();
            fn.self[var::mDootInterval] = fn.self[var::mDootInterval].Get() * kTickShrink;
            Post(fn, GameEvent::GACHAPON_TICK, zk::Struct{{var::beat, fn.self[var::mDootCount].Get()}});
            fn.self[var::mDootCount] += 1.0;
        }
    }
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    if (fn.call(zkc_Script_is_targeting_desktop)) zk::On(machine)[var::x] = fn.call(zkc_Script_get_screen_center_x);
}

bool GachaDraw(zk::Call& fn) {
    fn.call(zkc_Script_draw_fullscreen_quad, kLightGrey, fn.self[var::mBGAlpha].Get());
    const double state = fn.self[var::mState].Get().Real();
    if (state <= kDrop) fn.callOn(fn.self[var::mGachapon].Get(), var::Draw);
    if (state == kDrop || state == kWaiting) {
        fn.self[var::mBGAlpha2] += kCoverRate * zk::global[var::dt2].Get();
        fn.call(zkc_Script_draw_fullscreen_quad, kLightGrey, fn.self[var::mBGAlpha2].Get());
        const Value cx = fn.call(zkc_Script_get_screen_center_x);
        const Value scale = fn.self[var::mCapsuleScale];
        const Value frame = fn.self[var::mCapsuleIndex], y = fn.self[var::mCapsuleY];
        fn.call(fun::draw_sprite_ext, spr::s_CapsuleBig, frame, cx, y, scale, scale, 0.0, c_white, 1.0);
        fn.call(fun::gpu_set_blendmode, kBlendAdd);
        const Value glow = kGlowBase + kGlowBase * fn.call(fun::sin, kGlowRate * fn.self[var::mElapsed].Get());
        fn.call(fun::draw_sprite_ext, spr::s_CapsuleBig, frame, cx, y, scale, scale, 0.0, c_white, glow);
        fn.call(fun::gpu_set_blendmode_ext_sepalpha, kSrcAlpha, kInvSrcAlpha, kSrcAlpha, kSrcAlphaSat);
        return false;
    }
    if (state < kRevealing) return false;
    const double w = ViewSize(fn, false), h = ViewSize(fn, true);
    if (fn.self[var::mSunnySurface].Get() == noone || !fn.call(fun::surface_exists, fn.self[var::mSunnySurface].Get()))
        fn.self[var::mSunnySurface] = fn.call(fun::surface_create, w / kRayShrink, h / kRayShrink);
    fn.call(fun::surface_set_target, fn.self[var::mSunnySurface].Get());
    fn.call(fun::draw_clear_alpha, 0.0, 0.0);
    fn.callOn(fn.self[var::mSunnyBG].Get(), var::Draw);
    fn.call(fun::surface_reset_target);
    fn.call(fun::draw_surface_stretched, fn.self[var::mSunnySurface].Get(), fn.call(zkc_Script_get_screen_left),
            fn.call(zkc_Script_get_screen_top), w, h);
    return true;
}

void GachaRelease(zk::Call& fn) {
    const Value surface = fn.self[var::mSunnySurface];
    if (surface != noone && fn.call(fun::surface_exists, surface)) fn.call(fun::surface_free, surface);
    fn.self[var::mSunnySurface] = noone;
}

}  // namespace custom

// The spin's end: the squeeze begins.
ZK_METHOD(CharacterUnlockState, OnSpun) { fn.self[var::mState] = kSqueezePhase; }

// The squeeze's end: the capsule drops.
//     trigger_event(42, -4); mState = 2; camera_shake(0.025, 0.25, true);
//     DoTween(self, EaseOutBack, 0, 0.25, "mGachaScale", 0.5, 1.0);
//     mCapsuleY = get_screen_center_y(); DoTween(self, EaseOutBack, 0, 0.5, "mCapsuleScale", mCapsuleScale, 2.5, ...);
ZK_METHOD(CharacterUnlockState, OnSqueezed) {
    fn.line(2);
    Post(fn, GameEvent::GACHAPON_STARTED);
    fn.line(3);
    fn.self[var::mState] = kDrop;
    fn.line(4);
    fn.call(zkc_Script_camera_shake, kJolt, kJoltTime, Value::Bool(true));
    fn.line(5);
    Tween(fn, zkc_Script_EaseOutBack_code, 0.0, kSnap, "mGachaScale", kSnapFrom, 1.0);
    fn.line(6);
    fn.self[var::mCapsuleY] = fn.call(zkc_Script_get_screen_center_y);
    fn.line(7);
    Tween(fn, zkc_Script_EaseOutBack_code, 0.0, kCapsule, "mCapsuleScale", fn.self[var::mCapsuleScale].Get(),
          kCapsuleScale, zkc_Method_CharacterUnlockState_OnCapsuleShown);
}

ZK_METHOD(CharacterUnlockState, OnCapsuleShown) { fn.self[var::mState] = kWaiting; }
ZK_METHOD(CharacterUnlockState, OnRevealed) { fn.self[var::mState] = kDone; }

// ---- The character's prize

namespace {
// The opening's prize: the unlock, then the revealed character's idle sprite.
void RevealCharacter(zk::Call& fn) {
    fn.callOn(Self(fn), var::UnlockCharacter);
    const Value index = fn.self[var::mUnlockedCharIndex];
    if (index < 0.0) return;
    fn.self[var::mCharSprite] = fn.call(fun::asset_get_index, ZK_STR("s_") +
                                                                  fn.call(zkc_Script_get_character_asset_name, index) +
                                                                  ZK_STR("Idle"));
}
// The revealed character grows to 5.
constexpr double kCharReveal = 5;
}  // namespace

// OnEnter = function() { trigger_event(40, -4); (the backdrop, spin and squeeze tweens) };
ZK_METHOD(CharacterUnlockState, OnEnter) {
    fn.line(2);
    custom::GachaEnter(fn);
}

// UnlockCharacter = function() {
//     mUnlockedCharIndex = get_random_locked_character();
//     if (saveData.characterIndex != -1) {
//         saveData.characterTimeStamp = date_current_datetime(); saveData.characterIndex = mUnlockedCharIndex;
//     }
//     saveData.tickets -= get_unlock_cost();
//     unlock_character(mUnlockedCharIndex);
// };
// Pushed with nothing locked or too few tickets, the press spends and
// unlocks nothing (the index stays -1, which is never stored).
ZK_METHOD(CharacterUnlockState, UnlockCharacter) {
    const Value save = custom::SaveRecord();
    fn.line(2);
    fn.self[var::mUnlockedCharIndex] = fn.call(zkc_Script_get_random_locked_character);
    const Value index = fn.self[var::mUnlockedCharIndex];
    const Value cost = fn.call(zkc_Script_get_unlock_cost);
    if (index < 0.0 || zk::On(save)[var::tickets].Get() < cost) {
        fn.self[var::mUnlockedCharIndex] = -1.0;
        return;
    }
    fn.line(3);
    if (zk::On(save)[var::characterIndex].Get() != -1.0) {
        fn.line(4);
        zk::On(save)[var::characterTimeStamp] = fn.call(fun::date_current_datetime);
        zk::On(save)[var::characterIndex] = index;
    }
    fn.line(6);
    zk::On(save)[var::tickets] = zk::On(save)[var::tickets].Get() - cost;
    fn.line(7);
    fn.call(zkc_Script_unlock_character, index);
}

// OnUpdate = function() { (the shared step; the opening reveals the character) };
ZK_METHOD(CharacterUnlockState, OnUpdate) {
    fn.line(2);
    custom::GachaStep(fn, RevealCharacter, kCharReveal);
}

// OnExit = function() { saveData.SaveToFile(); trigger_event(69, {}); }: the ray surface is freed too.
ZK_METHOD(CharacterUnlockState, OnExit) {
    fn.line(2);
    fn.callOn(custom::SaveRecord(), var::SaveToFile);
    custom::GachaRelease(fn);
    fn.line(3);
    Post(fn, GameEvent::REPORT_ACHIEVEMENTS, zk::NewStruct());
}

ZK_METHOD(CharacterUnlockState, OnPause) {}
ZK_METHOD(CharacterUnlockState, OnResume) {}

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(CharacterUnlockState, OnEvent) {
    fn.line(2);
    custom::ForwardToSound(fn, fn.arg(0));
}

// OnDraw = function() { (the backdrop, the machine, the capsule, the rays);
//     draw_sprite_ext(mCharSprite, floor(mElapsed * 10) mod sprite_get_number(mCharSprite),
//                     get_screen_center_x(), mCapsuleY + 34, mCharScale, mCharScale, 0, c_white, 1);
// };
ZK_METHOD(CharacterUnlockState, OnDraw) {
    fn.line(2);
    if (!custom::GachaDraw(fn)) return;
    const Value sprite = fn.self[var::mCharSprite];
    if (sprite == noone) return;
    fn.line(3);
    const double frames = fn.call(fun::sprite_get_number, sprite).Real();
    const double frame = std::fmod(fn.call(fun::floor, kCharFps * fn.self[var::mElapsed].Get()).Real(), frames);
    const Value scale = fn.self[var::mCharScale];
    fn.call(fun::draw_sprite_ext, sprite, frame, fn.call(zkc_Script_get_screen_center_x),
            fn.self[var::mCapsuleY].Get() + kCharDrop, scale, scale, 0.0, c_white, 1.0);
}

// function CharacterUnlockState(gachapon, pages, left, right, jump, zone) : GameState() constructor { (members) }
ZK_CONSTRUCTOR(CharacterUnlockState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_CharacterUnlockState_OnEnter},
                                               {var::UnlockCharacter, zkc_Method_CharacterUnlockState_UnlockCharacter},
                                               {var::OnUpdate, zkc_Method_CharacterUnlockState_OnUpdate},
                                               {var::OnExit, zkc_Method_CharacterUnlockState_OnExit},
                                               {var::OnPause, zkc_Method_CharacterUnlockState_OnPause},
                                               {var::OnResume, zkc_Method_CharacterUnlockState_OnResume},
                                               {var::OnEvent, zkc_Method_CharacterUnlockState_OnEvent},
                                               {var::OnDraw, zkc_Method_CharacterUnlockState_OnDraw}});
    fn.line(2);
    fn.self[var::mName] = ZK_STR("CharacterUnlockState");
    custom::GachaMembers(fn);
    fn.self[var::mCharSprite] = noone;
    fn.self[var::mUnlockedCharIndex] = 0.0;
}
