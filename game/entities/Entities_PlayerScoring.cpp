// The player's scoring and drawing: saws passed over in the air are marked
// (green, bus event 9) and scored at the landing (events 15 and 10, then a
// white flash); `Draw` draws the overlay, the sprite (through the flash
// shader while the flash lasts) and the character's own after-drawing.
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

ZK_VARIABLE(mJumpedOver)
ZK_VARIABLE(mJumpedOverList)
ZK_VARIABLE(mHasDoubleJumped)
ZK_VARIABLE(mFlashElapsed)
ZK_VARIABLE(mTrailRenderer)
ZK_VARIABLE(mIsHypeMode)
ZK_VARIABLE(mHyperEmitter)
ZK_VARIABLE(mVisible)
ZK_VARIABLE(mCharIndex)
ZK_VARIABLE(mGeneralElapsed)
ZK_VARIABLE(mVel)
ZK_VARIABLE(mHitboxs)
ZK_VARIABLE(dim)
ZK_VARIABLE(target)
ZK_VARIABLE(currentCount)
ZK_VARIABLE(sawCount)
ZK_VARIABLE(array)
ZK_VARIABLE(hypeMode)
ZK_VARIABLE(ChangeToGreen)
ZK_VARIABLE(OnScored)
ZK_VARIABLE(Stop)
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
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_find_index)
ZK_FUNCTION(ds_list_clear)
ZK_FUNCTION(array_create)
ZK_FUNCTION(min)
ZK_FUNCTION(max)
ZK_FUNCTION(sign)
ZK_FUNCTION(round)
ZK_FUNCTION(shader_get_uniform)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_set_uniform_f)
ZK_FUNCTION(shader_reset)

ZK_DECLARE_SCRIPT(draw_sprite_special);
ZK_DECLARE_SCRIPT(character_post_draw);

namespace entities {

// with (o_Saw) {
//     if (mJumpedOver) continue;
//     if (ds_list_find_index(other.mJumpedOverList, id) != -1) continue;
//     var relX = other.x + (other.mVel.x - mVel.x) * dt, relY = other.y + (other.mVel.y - mVel.y) * dt;
//     var half = mHitboxs[| 0].dim.x / 2;
//     if (!(y > other.y || y > relY)) continue;
//     if (!is_between(x, min(other.x - half, relX - half), max(other.x + half, relX + half))) continue;
//     mJumpedOver = true;
//     ds_list_add(other.mJumpedOverList, id);
//     ChangeToGreen();
//     trigger_event(9, { target: id, currentCount: ds_list_size(other.mJumpedOverList) });
// }
void CheckPassedOver(zk::Call& fn) {
    const zk::Value dt = Dt();
    for (zk::Self saw : zk::With(fn, obj::o_Saw.AsValue())) {
        (void)saw;
        if (fn.self[var::mJumpedOver].Get()) continue;
        // A barrage saw bouncing off the top clears its mark but stays listed:
        // it is counted once a flight.
        if (fn.call(fun::ds_list_find_index, fn.other[var::mJumpedOverList].Get(), fn.self[var::id].Get()) != -1.0)
            continue;
        zk::Value playerVel = fn.other[var::mVel], sawVel = fn.self[var::mVel];
        const zk::Value px = fn.other[var::x], py = fn.other[var::y];
        const zk::Value relX = px + (zk::On(playerVel)[var::x].Get() - zk::On(sawVel)[var::x].Get()) * dt;
        const zk::Value relY = py + (zk::On(playerVel)[var::y].Get() - zk::On(sawVel)[var::y].Get()) * dt;
        zk::Value body = fn.call(fun::ds_list_find_value, fn.self[var::mHitboxs].Get(), 0.0);
        const zk::Value half = zk::On(zk::On(body)[var::dim].Get())[var::x].Get() / 2.0;
        const zk::Value sy = fn.self[var::y];
        if (!(sy > py || sy > relY)) continue;
        const zk::Value low = fn.call(fun::min, px - half, relX - half);
        const zk::Value high = fn.call(fun::max, px + half, relX + half);
        if (!fn.call(zkc_Script_is_between, fn.self[var::x].Get(), low, high)) continue;
        fn.self[var::mJumpedOver] = zk::Value::Bool(true);
        zk::Value list = fn.other[var::mJumpedOverList];
        fn.call(fun::ds_list_add, list, fn.self[var::id].Get());
        fn.callValue(fn.self[var::ChangeToGreen].Get());
        Post(fn, GameEvent::SAW_JUMPED_OVER,
             zk::Struct{{var::target, fn.self[var::id].Get()}, {var::currentCount, fn.call(fun::ds_list_size, list)}});
    }
}

}  // namespace entities

// OnLand = function() {
//     mTrailRenderer.Stop();
//     var sawCount = ds_list_size(mJumpedOverList), data = array_create(sawCount);
//     for (var i = 0; i < sawCount; i++) {
//         var saw = mJumpedOverList[| i];
//         data[i] = [saw.x + saw.mVel.x * dt, saw.y + saw.mVel.y * dt, saw.sprite_index, saw.image_index];
//         saw.OnScored();
//     }
//     trigger_event(15, { sawCount: sawCount });
//     if (sawCount > 0) { mFlashElapsed = 0.5; trigger_event(10, { array: data, hypeMode: mIsHypeMode }); }
//     ds_list_clear(mJumpedOverList); mHasDoubleJumped = false;
// };
ZK_METHOD(o_Player, OnLand) {
    const zk::Value dt = Dt();
    fn.line(2);
    fn.callOn(fn.self[var::mTrailRenderer].Get(), var::Stop);
    fn.line(3);
    zk::Value list = fn.self[var::mJumpedOverList];
    const zk::Value sawCount = fn.call(fun::ds_list_size, list);
    zk::Value data = fn.call(fun::array_create, sawCount);
    fn.line(4);
    for (int32_t i = 0; i < sawCount.Int(); ++i) {
        fn.line(5);
        zk::Value saw = fn.call(fun::ds_list_find_value, list, static_cast<double>(i));
        zk::Value vel = zk::On(saw)[var::mVel];
        fn.line(6);
        zk::Value entry = zk::NewArray();
        zk::Store(entry, 0, zk::On(saw)[var::x].Get() + zk::On(vel)[var::x].Get() * dt);
        zk::Store(entry, 1, zk::On(saw)[var::y].Get() + zk::On(vel)[var::y].Get() * dt);
        zk::Store(entry, 2, zk::On(saw)[var::sprite_index].Get());
        zk::Store(entry, 3, zk::On(saw)[var::image_index].Get());
        zk::Store(data, i, entry);
        fn.line(7);
        fn.callOn(saw, var::OnScored);
    }
    fn.line(9);
    Post(fn, GameEvent::PLAYER_LANDED, zk::Struct{{var::sawCount, sawCount}});
    fn.line(10);
    if (sawCount > 0.0) {
        fn.self[var::mFlashElapsed] = 0.5;
        Post(fn, GameEvent::SAWS_SCORED,
             zk::Struct{{var::array, data}, {var::hypeMode, fn.self[var::mIsHypeMode].Get()}});
    }
    fn.line(11);
    fn.call(fun::ds_list_clear, list);
    fn.self[var::mHasDoubleJumped] = zk::Value::Bool(false);
}

// Draw = function() {
//     if (!mVisible) return;
//     mHyperEmitter.Draw(sign(image_xscale));
//     if (mFlashElapsed > 0) {
//         var u = shader_get_uniform(sh_PlayerFlash, "u_fAlpha");
//         shader_set(sh_PlayerFlash); shader_set_uniform_f(u, mFlashElapsed);
//         draw_sprite_special(sprite_index, image_index, round(x), round(y), image_xscale, image_yscale,
//                             image_angle, image_blend, 1);
//         shader_reset();
//     } else draw_sprite_special(..., image_alpha);
//     character_post_draw(mCharIndex, round(x), round(y), sprite_index, image_index, image_xscale,
//                         mGeneralElapsed, image_angle, 3);
// };
ZK_METHOD(o_Player, Draw) {
    fn.line(2);
    if (!fn.self[var::mVisible].Get()) return;
    fn.line(3);
    fn.callOn(fn.self[var::mHyperEmitter].Get(), var::Draw, fn.call(fun::sign, fn.self[var::image_xscale].Get()));
    const zk::Value rx = fn.call(fun::round, fn.self[var::x].Get()), ry = fn.call(fun::round, fn.self[var::y].Get());
    auto draw = [&](const zk::Value& alpha) {
        fn.call(zkc_Script_draw_sprite_special, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(), rx, ry,
                fn.self[var::image_xscale].Get(), fn.self[var::image_yscale].Get(), fn.self[var::image_angle].Get(),
                fn.self[var::image_blend].Get(), alpha);
    };
    fn.line(4);
    if (fn.self[var::mFlashElapsed].Get() > 0.0) {
        fn.line(5);
        zk::Value uniform = fn.call(fun::shader_get_uniform, shd::sh_PlayerFlash, ZK_STR("u_fAlpha"));
        fn.line(6);
        fn.call(fun::shader_set, shd::sh_PlayerFlash);
        fn.call(fun::shader_set_uniform_f, uniform, fn.self[var::mFlashElapsed].Get());
        fn.line(7);
        draw(zk::Value(1.0));
        fn.line(9);
        fn.call(fun::shader_reset);
    } else {
        fn.line(10);
        draw(fn.self[var::image_alpha].Get());
    }
    fn.line(11);
    fn.call(zkc_Script_character_post_draw, fn.self[var::mCharIndex].Get(), rx, ry, fn.self[var::sprite_index].Get(),
            fn.self[var::image_index].Get(), fn.self[var::image_xscale].Get(), fn.self[var::mGeneralElapsed].Get(),
            fn.self[var::image_angle].Get(), 3.0);
}
