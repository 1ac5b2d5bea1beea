// The one-shot effects: the two roots `o_BaseFx` and `o_BgFx`, whose
// instances are drawn by the screens' effect passes through `Draw` and go
// back to their pool at their animation's end, and the children that only
// reset themselves on `Start` (bursts, dust, rings, pickup sparkles, the saw
// bounce) or draw a shadow under the landing dust.
#include "content/Game_Assets.h"
#include "effects/Effects.h"
#include "framework/Framework.h"

ZK_VARIABLE(mAnchor)
ZK_VARIABLE(mDrawShadow)
ZK_VARIABLE(mShadowScale)
ZK_VARIABLE(Start)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_FUNCTION(event_inherited)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(choose)
ZK_FUNCTION(sign)

namespace {
// The orange of the landing dust's shadow copy (0xBBGGRR).
constexpr double kLandShadow = 0x3074C8;
}  // namespace

// Start = function() { image_index = 0; };
ZK_METHOD(o_BaseFx, Start) {
    fn.line(1);
    fn.self[var::image_index] = 0.0;
}
// Draw = function() {
//     draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle, image_blend, image_alpha);
// };
ZK_METHOD(o_BaseFx, Draw) {
    fn.line(1);
    fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(),
            fn.self[var::x].Get(), fn.self[var::y].Get(), fn.self[var::image_xscale].Get(),
            fn.self[var::image_yscale].Get(), fn.self[var::image_angle].Get(), fn.self[var::image_blend].Get(),
            fn.self[var::image_alpha].Get());
}

namespace {
// The roots' Create: Start and Draw.
void RootCreate(zk::Call& fn) {
    fn.line(1);
    fn.self[var::Start] = fn.method(zkc_Method_o_BaseFx_Start);
    fn.line(2);
    fn.self[var::Draw] = fn.method(zkc_Method_o_BaseFx_Draw);
}
// Animation end: instance_deactivate_object(id);
void BackToPool(zk::Call& fn) {
    fn.line(1);
    fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
}
// A child's Create: event_inherited(); Start = start;
void ChildCreate(zk::Call& fn, CompiledScriptFunction start) {
    fn.line(1);
    fn.call(fun::event_inherited);
    fn.line(2);
    fn.self[var::Start] = fn.method(start);
}
}  // namespace

ZK_EVENT(o_BaseFx, Create) { RootCreate(fn); }
ZK_EVENT(o_BgFx, Create) { RootCreate(fn); }
ZK_EVENT(o_BaseFx, AnimationEnd) { BackToPool(fn); }
ZK_EVENT(o_BgFx, AnimationEnd) { BackToPool(fn); }

// The children whose Start only rewinds the animation: the root's Start.
// (o_RunFx has no events of its own: its root's Create gives it the same.)
ZK_EVENT(o_JumpFx, Create) { ChildCreate(fn, zkc_Method_o_BaseFx_Start); }
ZK_EVENT(o_DoubleJumpFx, Create) { ChildCreate(fn, zkc_Method_o_BaseFx_Start); }
ZK_EVENT(o_CollectibleFx2, Create) { ChildCreate(fn, zkc_Method_o_BaseFx_Start); }
ZK_EVENT(o_CollectibleFx3, Create) { ChildCreate(fn, zkc_Method_o_BaseFx_Start); }
ZK_EVENT(o_SpawnCollectibleFx, Create) { ChildCreate(fn, zkc_Method_o_BaseFx_Start); }
ZK_EVENT(o_SawFx, Create) { ChildCreate(fn, zkc_Method_o_BaseFx_Start); }

// Start = function() {
//     image_blend = 0x3046C8; image_index = 0;
//     image_xscale = choose(-1, 1); image_yscale = choose(-1, 1);
// };
ZK_METHOD(o_BurstFx, Start) {
    fn.line(2);
    fn.self[var::image_blend] = effects::kScoredRed;
    fn.self[var::image_index] = 0.0;
    fn.line(3);
    fn.self[var::image_xscale] = fn.call(fun::choose, -1.0, 1.0);
    fn.self[var::image_yscale] = fn.call(fun::choose, -1.0, 1.0);
}
ZK_EVENT(o_BurstFx, Create) { ChildCreate(fn, zkc_Method_o_BurstFx_Start); }

// Start = function() { image_index = 0; mAnchor = noone; };
ZK_METHOD(o_JumpedOverFx, Start) {
    fn.line(1);
    fn.self[var::image_index] = 0.0;
    fn.self[var::mAnchor] = noone;
}
// event_inherited(); mAnchor = noone; Start = ...;
ZK_EVENT(o_JumpedOverFx, Create) {
    ChildCreate(fn, zkc_Method_o_JumpedOverFx_Start);
    fn.line(3);
    fn.self[var::mAnchor] = noone;
}
// if (instance_exists(mAnchor)) { x = mAnchor.x; y = mAnchor.y; }
// A ring whose saw went back to its pool keeps its last place: a pooled saw
// taken again would be somewhere else.
ZK_EVENT(o_JumpedOverFx, EndStep) {
    fn.line(1);
    const zk::Value anchor = fn.self[var::mAnchor];
    if (!fn.call(fun::instance_exists, anchor)) return;
    fn.line(2);
    fn.self[var::x] = zk::On(anchor)[var::x].Get();
    fn.self[var::y] = zk::On(anchor)[var::y].Get();
}

// Start = function() { mDrawShadow = false; mShadowScale = 1.2; image_index = 0; };
ZK_METHOD(o_LandFx, Start) {
    fn.line(1);
    fn.self[var::mDrawShadow] = zk::Value::Bool(false);
    fn.self[var::mShadowScale] = 1.2;
    fn.self[var::image_index] = 0.0;
}
// Draw = function() {
//     if (mDrawShadow)
//         draw_sprite_special(s_FxLandShadow, image_index, x + 3 * sign(image_xscale), y,
//                             image_xscale * mShadowScale, image_yscale * mShadowScale, image_angle, 0x3074C8, image_alpha);
//     draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle, 0x1A1A1A, image_alpha);
// };
ZK_METHOD(o_LandFx, Draw) {
    const zk::Value xs = fn.self[var::image_xscale], ys = fn.self[var::image_yscale];
    fn.line(2);
    if (fn.self[var::mDrawShadow].Get()) {
        const zk::Value scale = fn.self[var::mShadowScale];
        fn.line(3);
        fn.call(zkc_Script_draw_sprite_special, spr::s_FxLandShadow.AsValue(), fn.self[var::image_index].Get(),
                fn.self[var::x].Get() + 3.0 * fn.call(fun::sign, xs), fn.self[var::y].Get(), xs * scale, ys * scale,
                fn.self[var::image_angle].Get(), kLandShadow, fn.self[var::image_alpha].Get());
    }
    fn.line(5);
    fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(),
            fn.self[var::x].Get(), fn.self[var::y].Get(), xs, ys, fn.self[var::image_angle].Get(), effects::kDark,
            fn.self[var::image_alpha].Get());
}
// event_inherited(); mDrawShadow = false; mShadowScale = 1.2; Start = ...; Draw = ...;
ZK_EVENT(o_LandFx, Create) {
    ChildCreate(fn, zkc_Method_o_LandFx_Start);
    fn.line(3);
    fn.self[var::mDrawShadow] = zk::Value::Bool(false);
    fn.self[var::mShadowScale] = 1.2;
    fn.line(4);
    fn.self[var::Draw] = fn.method(zkc_Method_o_LandFx_Draw);
}
