// The phantom mode's extra images of the player: the glitch image that
// follows it for 0.35 s from the second scoring landing on
// (`GlitchPlayerImageSpawner` taking `o_PhantomPlayerFx` from its pool), and
// the blinking copy shown for 2 s while the panel hides the player
// (`o_PhantomPlayerFadeOut`), which reports its end on the bus.
//   ---- GlitchPlayerImageSpawner
//   ---- o_PhantomPlayerFx
//   ---- o_PhantomPlayerFadeOut
#include "content/Game_Assets.h"
#include "effects/Effects.h"
#include "framework/Framework.h"
#include "progression/Progression.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(evt)
ZK_VARIABLE(mGetRandCharSpriteFunc)
ZK_VARIABLE(mTriggerCount)
ZK_VARIABLE(GetRandCharSpriteFunc)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mMaxDuration)
ZK_VARIABLE(mDuration)
ZK_VARIABLE(mCharIndex)
ZK_VARIABLE(mGeneralElapsed)
ZK_VARIABLE(SetupSprite)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(Start)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(method)
ZK_FUNCTION(round)

namespace {
// The random character's index.
constexpr double kRandomCharacter = 44;
// The glitch image's two alphas, and its flip time.
constexpr double kGlitchHigh = 0.7, kGlitchLow = 0.625, kGlitchFlip = 0.15;

zk::Value Player() { return obj::o_Player.AsValue(); }
// method(o_Player.id, get_random_character_sprite)
zk::Value RandomSpriteMethod(zk::Call& fn) {
    return fn.call(fun::method, zk::On(Player())[var::id].Get(),
                   zk::FunctionRef(zkc_Script_get_random_character_sprite_code));
}
// The player's sprite, or a random character's for the random character.
zk::Value PlayerSprite(zk::Call& fn, const zk::Value& randomFunc) {
    const zk::Value player = Player();
    if (zk::On(player)[var::mCharIndex].Get() == kRandomCharacter) return fn.callValue(randomFunc);
    return zk::On(player)[var::sprite_index];
}
}  // namespace

// ---- GlitchPlayerImageSpawner

// SetupSprite = function(target) {
//     target.sprite_index = o_Player.mCharIndex == 44 ? mGetRandCharSpriteFunc() : o_Player.sprite_index;
//     target.image_index = o_Player.image_index; target.x = o_Player.x; target.y = o_Player.y;
//     target.image_xscale = o_Player.image_xscale;
// };
ZK_METHOD(GlitchPlayerImageSpawner, SetupSprite) {
    const zk::Value& target = fn.arg(0);
    const zk::Value player = Player();
    fn.line(2);
    zk::On(target)[var::sprite_index] = PlayerSprite(fn, fn.self[var::mGetRandCharSpriteFunc]);
    fn.line(3);
    zk::On(target)[var::image_index] = zk::On(player)[var::image_index];
    zk::On(target)[var::x] = zk::On(player)[var::x];
    zk::On(target)[var::y] = zk::On(player)[var::y];
    fn.line(4);
    zk::On(target)[var::image_xscale] = zk::On(player)[var::image_xscale];
}
// OnEvent = function(msg) {
//     if (msg.evt != 10) return;
//     if (mTriggerCount > 0) { instance_deactivate_object(o_PhantomPlayerFx); pools[? o_PhantomPlayerFx].Spawn(); }
//     mTriggerCount += 1;
// };
ZK_METHOD(GlitchPlayerImageSpawner, OnEvent) {
    fn.line(2);
    if (!(zk::On(fn.arg(0))[var::evt].Get() == static_cast<double>(GameEvent::SAWS_SCORED))) return;
    fn.line(3);
    if (fn.self[var::mTriggerCount].Get() > 0.0) {
        fn.call(fun::instance_deactivate_object, obj::o_PhantomPlayerFx.AsValue());
        effects::SpawnFromPool(fn, obj::o_PhantomPlayerFx);
    }
    fn.line(4);
    fn.self[var::mTriggerCount] += 1.0;
}
// function GlitchPlayerImageSpawner() constructor {
//     mGetRandCharSpriteFunc = method(o_Player.id, get_random_character_sprite);
//     mTriggerCount = 0;
// }
ZK_CONSTRUCTOR(GlitchPlayerImageSpawner) {
    fn.constructor({{var::SetupSprite, zkc_Method_GlitchPlayerImageSpawner_SetupSprite},
                    {var::OnEvent, zkc_Method_GlitchPlayerImageSpawner_OnEvent}});
    fn.line(2);
    fn.self[var::mGetRandCharSpriteFunc] =
        fn.call(fun::instance_exists, Player()) ? RandomSpriteMethod(fn) : zk::Value::Undefined();
    fn.line(3);
    fn.self[var::mTriggerCount] = 0.0;
}

// ---- o_PhantomPlayerFx

// Start = function() { mElapsed = 0; mDuration = mMaxDuration; image_alpha = 0.7; image_speed = 0; };
ZK_METHOD(o_PhantomPlayerFx, Start) {
    fn.line(1);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mDuration] = fn.self[var::mMaxDuration].Get();
    fn.self[var::image_alpha] = kGlitchHigh;
    fn.self[var::image_speed] = 0.0;
}
// Draw = function() {
//     mDuration -= dt2; mElapsed += dt2;
//     if (mElapsed > 0.15) { mElapsed -= 0.15; image_alpha = image_alpha == 0.7 ? 0.625 : 0.7; }
//     if (is_undefined(GetRandCharSpriteFunc)) GetRandCharSpriteFunc = method(o_Player.id, get_random_character_sprite);
//     x = o_Player.x; y = o_Player.y;
//     sprite_index = o_Player.mCharIndex == 44 ? GetRandCharSpriteFunc() : o_Player.sprite_index;
//     image_index = o_Player.image_index; image_xscale = o_Player.image_xscale; image_yscale = o_Player.image_yscale;
//     var f = map_range(0, mMaxDuration, 0, 1, mDuration);
//     draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle, image_blend, image_alpha * f);
//     if (mDuration <= 0) instance_deactivate_object(id);
// };
ZK_METHOD(o_PhantomPlayerFx, Draw) {
    const zk::Value dt2 = zk::global[var::dt2];
    const zk::Value player = Player();
    fn.line(2);
    fn.self[var::mDuration] -= dt2;
    fn.self[var::mElapsed] += dt2;
    fn.line(3);
    if (fn.self[var::mElapsed].Get() > kGlitchFlip) {
        fn.self[var::mElapsed] -= kGlitchFlip;
        fn.self[var::image_alpha] = fn.self[var::image_alpha].Get() == kGlitchHigh ? kGlitchLow : kGlitchHigh;
    }
    // Without a player there is nothing to copy or draw, but the image still runs out and goes back to its pool.
    if (fn.call(fun::instance_exists, player)) {
        fn.line(4);
        if (fn.call(fun::is_undefined, fn.self[var::GetRandCharSpriteFunc].Get()))
            fn.self[var::GetRandCharSpriteFunc] = RandomSpriteMethod(fn);
        fn.line(5);
        fn.self[var::x] = zk::On(player)[var::x].Get();
        fn.self[var::y] = zk::On(player)[var::y].Get();
        fn.line(6);
        fn.self[var::sprite_index] = PlayerSprite(fn, fn.self[var::GetRandCharSpriteFunc]);
        fn.line(7);
        fn.self[var::image_index] = zk::On(player)[var::image_index].Get();
        fn.self[var::image_xscale] = zk::On(player)[var::image_xscale].Get();
        fn.self[var::image_yscale] = zk::On(player)[var::image_yscale].Get();
        fn.line(8);
        const zk::Value f = fn.call(zkc_Script_map_range, 0.0, fn.self[var::mMaxDuration].Get(), 0.0, 1.0,
                                    fn.self[var::mDuration].Get());
        fn.line(9);
        fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(),
                fn.self[var::x].Get(), fn.self[var::y].Get(), fn.self[var::image_xscale].Get(),
                fn.self[var::image_yscale].Get(), fn.self[var::image_angle].Get(), fn.self[var::image_blend].Get(),
                fn.self[var::image_alpha].Get() * f);
    }
    fn.line(10);
    if (fn.self[var::mDuration].Get() <= 0.0) fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
}
// mElapsed = 0; mMaxDuration = 0.35; mDuration = mMaxDuration; GetRandCharSpriteFunc = undefined; Start = ...; Draw = ...;
// (no event_inherited: it needs nothing of its root but the family)
ZK_EVENT(o_PhantomPlayerFx, Create) {
    fn.line(1);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mMaxDuration] = 0.35;
    fn.self[var::mDuration] = fn.self[var::mMaxDuration].Get();
    fn.self[var::GetRandCharSpriteFunc] = zk::Value::Undefined();
    fn.line(2);
    fn.self[var::Start] = fn.method(zkc_Method_o_PhantomPlayerFx_Start);
    fn.self[var::Draw] = fn.method(zkc_Method_o_PhantomPlayerFx_Draw);
}

// ---- o_PhantomPlayerFadeOut

// Draw = function() {
//     if (mDuration < 0) { instance_deactivate_object(id); trigger_event(6, noone); return; }
//     mDuration -= dt;
//     x = o_Player.x; y = o_Player.y; sprite_index = o_Player.sprite_index; image_index = o_Player.image_index;
//     image_xscale = o_Player.image_xscale; image_yscale = o_Player.image_yscale;
//     mElapsed += dt;
//     if (mElapsed >= 0.1) { mElapsed -= 0.1; image_alpha = image_alpha == 1 ? 0 : 1; }
//     draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle, image_blend, image_alpha);
//     if (image_alpha != 0) with (o_Player)
//         character_post_draw(mCharIndex, round(x), round(y), sprite_index, image_index, image_xscale, mGeneralElapsed, image_angle, 3);
// };
ZK_METHOD(o_PhantomPlayerFadeOut, Draw) {
    const zk::Value dt = zk::global[var::dt];
    const zk::Value player = Player();
    fn.line(2);
    if (fn.self[var::mDuration].Get() < 0.0) {
        fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
        Post(fn, GameEvent::PHANTOM_FADED_OUT);
        return;
    }
    fn.line(3);
    fn.self[var::mDuration] -= dt;
    if (!fn.call(fun::instance_exists, player)) return;
    fn.line(4);
    fn.self[var::x] = zk::On(player)[var::x].Get();
    fn.self[var::y] = zk::On(player)[var::y].Get();
    fn.self[var::sprite_index] = zk::On(player)[var::sprite_index].Get();
    fn.self[var::image_index] = zk::On(player)[var::image_index].Get();
    fn.line(5);
    fn.self[var::image_xscale] = zk::On(player)[var::image_xscale].Get();
    fn.self[var::image_yscale] = zk::On(player)[var::image_yscale].Get();
    fn.line(6);
    fn.self[var::mElapsed] += dt;
    fn.line(7);
    if (fn.self[var::mElapsed].Get() >= 0.1) {
        fn.self[var::mElapsed] -= 0.1;
        fn.self[var::image_alpha] = fn.self[var::image_alpha].Get() == 1.0 ? 0.0 : 1.0;
    }
    fn.line(8);
    fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(),
            fn.self[var::x].Get(), fn.self[var::y].Get(), fn.self[var::image_xscale].Get(),
            fn.self[var::image_yscale].Get(), fn.self[var::image_angle].Get(), fn.self[var::image_blend].Get(),
            fn.self[var::image_alpha].Get());
    fn.line(9);
    if (fn.self[var::image_alpha].Get() == 0.0) return;
    ZK_WITH(player) {
        fn.line(10);
        fn.call(zkc_Script_character_post_draw, fn.self[var::mCharIndex].Get(), fn.call(fun::round, fn.self[var::x].Get()),
                fn.call(fun::round, fn.self[var::y].Get()), fn.self[var::sprite_index].Get(),
                fn.self[var::image_index].Get(), fn.self[var::image_xscale].Get(), fn.self[var::mGeneralElapsed].Get(),
                fn.self[var::image_angle].Get(), 3.0);
    }
}
// mMaxDuration = 2; mDuration = mMaxDuration; mElapsed = 0; Draw = ...;
ZK_EVENT(o_PhantomPlayerFadeOut, Create) {
    fn.line(1);
    fn.self[var::mMaxDuration] = 2.0;
    fn.self[var::mDuration] = fn.self[var::mMaxDuration].Get();
    fn.self[var::mElapsed] = 0.0;
    fn.line(2);
    fn.self[var::Draw] = fn.method(zkc_Method_o_PhantomPlayerFadeOut_Draw);
}
