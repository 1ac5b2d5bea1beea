// The effect manager, `FXManager`: turns the bus's play events into pooled
// effect instances, camera flashes and shakes, and hit pauses. Its owner (the
// play, tutorial and title screens) hands it every message it receives; its
// only state is the game mode, which scales the player's own effects.
#include "content/Game_Assets.h"
#include "effects/Effects.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

// Carries each play event from the bus to what the player sees and feels. OnEvent compares the
// message's event with one GameEvent after another and runs at most one branch; an event without a
// branch does nothing. A branch takes instances through Take, which asks SpawnFromPool for one
// from the global pools map, and then writes position, scale and the like over what the spawn left
// there. Where no pool is found the writes are skipped, while flashes, shakes and hit pauses still
// happen.
ZK_VARIABLE(pools)
ZK_VARIABLE(saveData)
ZK_VARIABLE(camShakeAmt)
ZK_VARIABLE(barrageFX)
ZK_VARIABLE(mMode)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(facing)
ZK_VARIABLE(target)
ZK_VARIABLE(array)
ZK_VARIABLE(hypeMode)
ZK_VARIABLE(sawCount)
ZK_VARIABLE(amt)
ZK_VARIABLE(angle)
ZK_VARIABLE(mAnchor)
ZK_VARIABLE(mDrawShadow)
ZK_VARIABLE(mShadowScale)
ZK_VARIABLE(mTargetY)
ZK_VARIABLE(mIsFlashing)
ZK_VARIABLE(mScaleAmt)
ZK_VARIABLE(mAngle)
ZK_VARIABLE(Spawn)
ZK_VARIABLE(OnEvent)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(bbox_left)
ZK_BUILTIN_VARIABLE(bbox_right)
ZK_BUILTIN_VARIABLE(bbox_top)
ZK_BUILTIN_VARIABLE(bbox_bottom)
ZK_FUNCTION(ds_exists)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(is_numeric)
ZK_FUNCTION(is_struct)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(random_range)
ZK_FUNCTION(sign)
ZK_FUNCTION(array_length)
ZK_FUNCTION(instance_deactivate_object)

namespace {
// ds_exists's kind number of a map.
constexpr double kDsTypeMap = 1;
// The flash of the time running out (0xBBGGRR).
constexpr double kTimeUpFlash = 0xF0F6F0;
// The orbs of the hype-mode activation, evenly round the player.
constexpr int32_t kOrbs = 12;
}  // namespace

namespace effects {

// Returns what the pool's Spawn gives, or undefined when there is no map or no pool for the
// object, so callers must test the result before they write to it.
zk::Value SpawnFromPool(zk::Call& fn, zk::ObjectId object) {
    // The checks on the map run in order: ds_exists is asked only once the value is known to be a
    // number, which an unset global is not.
    const zk::Value map = zk::global[var::pools];
    // A screen that built no pools (the title) leaves the global unset.
    if (!fn.call(fun::is_numeric, map) || !fn.call(fun::ds_exists, map, kDsTypeMap)) return zk::Value::Undefined();
    // A key that is not in the map gives undefined, which fails is_struct and leads to the second
    // lookup.
    zk::Value pool = fn.call(fun::ds_map_find_value, map, object.AsValue());
    // The pools of objects without events of their own (o_RunFx) are kept
    // under the object's plain index.
    if (!fn.call(fun::is_struct, pool))
        pool = fn.call(fun::ds_map_find_value, map, static_cast<double>(object.Index()));
    if (!fn.call(fun::is_struct, pool)) return zk::Value::Undefined();
    return fn.callOn(pool, var::Spawn);
}

}  // namespace effects

namespace {

using effects::SpawnFromPool;

// camera_shake(saveData.camShakeAmt * k, d, true);
void Shake(zk::Call& fn, double k, double d) {
    // The saved setting is read at each shake, so a change counts from the next event. It
    // multiplies the strength only: a setting of 0.5 with k = 0.01 gives 0.005, and the duration d
    // stays as it is.
    const zk::Value amount = zk::On(zk::global[var::saveData].Get())[var::camShakeAmt];
    fn.call(zkc_Script_camera_shake, amount * k, d, zk::Value::Bool(true));
}

// A spawned instance whose members the manager sets; a skipped spawn sets
// nothing.
struct Placed {
    zk::Value instance;
    // Only undefined counts as a skipped spawn. This conversion is what lets a branch declare fx
    // inside its if and fill it in there.
    explicit operator bool() const { return KindOf(instance) != KIND_UNDEFINED; }
    // Use it only after the test above has passed, since undefined has no members to reach.
    zk::TargetMember operator[](const zk::VariableName& name) const { return zk::On(instance)[name]; }
};
Placed Take(zk::Call& fn, zk::ObjectId object) { return {SpawnFromPool(fn, object)}; }

// This is the object, not the id of one instance, so the branches that read a position or box
// through it need a player in the room.
zk::Value Player() { return obj::o_Player.AsValue(); }

}  // namespace

// OnEvent = function(msg) {
//     var s = mMode == 1 ? 1.2 : 1;
//     var p = msg.parameters, e = msg.evt;
//     switch (e) { ... one case per row of the manager's table ... }
// };
ZK_METHOD(FXManager, OnEvent) {
    fn.line(2);
    // Mode 1 enlarges the run, jump, double-jump and scoring effects by a fifth. The landing dust
    // and the death burst use sizes of their own.
    const double s = fn.self[var::mMode].Get() == 1.0 ? 1.2 : 1.0;
    fn.line(3);
    // Which members the parameters hold depends on the event, so each branch reads only its own.
    // Death, double jump, time up, a finished tutorial step and the start of hype mode read none.
    const zk::Value p = zk::On(fn.arg(0))[var::parameters];
    const zk::Value e = zk::On(fn.arg(0))[var::evt];
    const auto is = [&](GameEvent event) { return e == static_cast<double>(event); };
    if (is(GameEvent::PLAYER_RAN)) {
        fn.line(6);
        if (Placed fx = Take(fn, obj::o_RunFx)) {
            fx[var::x] = zk::On(p)[var::x].Get();
            fx[var::y] = zk::On(p)[var::y].Get();
            // The sign is turned against the facing: facing 1 in mode 1 gives -1.2, facing -1
            // gives 1.2.
            fx[var::image_xscale] = -zk::On(p)[var::facing].Get() * s;
            fx[var::image_yscale] = s;
        }
    } else if (is(GameEvent::PLAYER_JUMPED)) {
        fn.line(10);
        if (Placed fx = Take(fn, obj::o_JumpFx)) {
            fx[var::x] = zk::On(p)[var::x].Get();
            fx[var::y] = zk::On(p)[var::y].Get();
            fx[var::image_xscale] = s;
            fx[var::image_yscale] = s;
        }
    } else if (is(GameEvent::SAW_JUMPED_OVER)) {
        fn.line(14);
        const zk::Value target = zk::On(p)[var::target];
        if (Placed fx = Take(fn, obj::o_JumpedOverFx)) {
            fx[var::x] = zk::On(target)[var::x].Get();
            fx[var::y] = zk::On(target)[var::y].Get();
            // The position above is copied once; the anchor hands the effect the target itself.
            fx[var::mAnchor] = target;
        }
        fn.line(15);
        // Outside the if, so the camera shakes even when no effect could be spawned.
        Shake(fn, 0.0025, 0.15);
    } else if (is(GameEvent::SAWS_SCORED)) {
        fn.line(18);
        // Each row is an array of x, y, sprite and image index; the last two are read only in hype
        // mode.
        const zk::Value rows = zk::On(p)[var::array];
        const int32_t n = fn.call(fun::array_length, rows).Int();
        const bool hype = static_cast<bool>(zk::On(p)[var::hypeMode].Get());
        for (int32_t i = 0; i < n; ++i) {
            const zk::Value row = zk::At(rows, i);
            const zk::Value rx = zk::At(row, 0), ry = zk::At(row, 1);
            fn.line(19);
            if (Placed fx = Take(fn, obj::o_BurstFx)) {
                fx[var::image_blend] = effects::kScoredRed;
                fx[var::x] = rx;
                fx[var::y] = ry;
                fx[var::image_xscale] = s;
                fx[var::image_yscale] = s;
            }
            // Outside hype mode a row gets just the red burst; the flying sawblade and the dark
            // burst below are skipped.
            if (!hype) continue;
            fn.line(21);
            if (Placed fx = Take(fn, obj::o_DestroyedSawblade)) {
                fx[var::x] = rx;
                fx[var::y] = ry;
                // The piece takes over the scored saw's own sprite and frame, so it looks like the
                // blade it replaces.
                fx[var::sprite_index] = zk::At(row, 2);
                fx[var::image_index] = zk::At(row, 3);
                fx[var::image_angle] = fn.call(fun::random_range, 1.0, 360.0);
            }
            fn.line(22);
            if (Placed fx = Take(fn, obj::o_BurstFx)) {
                fx[var::image_blend] = effects::kDark;
                fx[var::x] = rx;
                fx[var::y] = ry;
                // Larger than the red burst at the same spot: in mode 1 the scale is 1.2 * 1.75 =
                // 2.1.
                fx[var::image_xscale] = s * 1.75;
                fx[var::image_yscale] = s * 1.75;
                fx[var::image_speed] = 0.8;
            }
        }
        fn.line(25);
        // After the loop, so a batch of saws gives one shake and one pause, however many rows it
        // has.
        Shake(fn, 0.0065, 0.175);
        fn.call(zkc_Script_trigger_hit_pause, 0.035);
    } else if (is(GameEvent::PLAYER_DIED)) {
        fn.line(28);
        fn.call(zkc_Script_camera_flash, 0.75, 1.0, effects::kFlashGrey);
        Shake(fn, 0.01, 0.25);
        fn.line(29);
        const zk::Value player = Player();
        // The middle of the bounding box, which need not be the sprite's origin: edges at 100 and
        // 120 give 110.
        const zk::Value cx = (zk::On(player)[var::bbox_left].Get() + zk::On(player)[var::bbox_right].Get()) / 2.0;
        const zk::Value cy = (zk::On(player)[var::bbox_top].Get() + zk::On(player)[var::bbox_bottom].Get()) / 2.0;
        if (Placed fx = Take(fn, obj::o_BurstFx)) {
            fx[var::image_blend] = effects::kDark;
            fx[var::x] = cx;
            fx[var::y] = cy;
            fx[var::image_xscale] = 1.5;
            fx[var::image_yscale] = 1.5;
        }
    } else if (is(GameEvent::PLAYER_DOUBLE_JUMPED)) {
        fn.line(32);
        const zk::Value player = Player();
        if (Placed fx = Take(fn, obj::o_DoubleJumpFx)) {
            fx[var::x] = zk::On(player)[var::x].Get();
            fx[var::y] = zk::On(player)[var::y].Get();
            // sign keeps only the direction, so a squashed or stretched player does not distort
            // the effect: -0.9 in mode 1 gives -1.2.
            fx[var::image_xscale] = s * fn.call(fun::sign, zk::On(player)[var::image_xscale].Get());
            fx[var::image_yscale] = s;
        }
    } else if (is(GameEvent::PLAYER_LANDED)) {
        fn.line(35);
        const zk::Value count = zk::On(p)[var::sawCount];
        const bool shadow = count > 0.0;
        // Three saws or more share the largest shadow, 2.05.
        const double scale = count == 0.0 ? 1.0 : count == 1.0 ? 1.35 : count == 2.0 ? 1.75 : 2.05;
        const zk::Value px = zk::On(Player())[var::x];
        fn.line(37);
        // Two mirrored puffs on the floor line, whatever the player's own y: a player at x = 100
        // gets them at 111 and 89.
        for (const double side : {1.0, -1.0}) {
            if (Placed fx = Take(fn, obj::o_LandFx)) {
                fx[var::x] = px + 11.0 * side;
                fx[var::y] = effects::kFloorY;
                fx[var::image_xscale] = side;
                fx[var::mDrawShadow] = zk::Value::Bool(shadow);
                fx[var::mShadowScale] = scale;
            }
        }
    } else if (is(GameEvent::TIME_PICKUP_COLLECTED)) {
        fn.line(41);
        if (Placed fx = Take(fn, obj::o_CollectibleFx1)) {
            fx[var::x] = zk::On(p)[var::x].Get();
            fx[var::y] = zk::On(p)[var::y].Get() - 10.0;
        }
        if (Placed fx = Take(fn, obj::o_CollectibleFx2)) {
            fx[var::x] = zk::On(p)[var::x].Get();
            fx[var::y] = zk::On(p)[var::y].Get();
        }
    } else if (is(GameEvent::BARRAGE_PICKUP_COLLECTED)) {
        fn.line(44);
        if (Placed fx = Take(fn, obj::o_CollectibleFx2)) {
            fx[var::x] = zk::On(p)[var::x].Get();
            fx[var::y] = zk::On(p)[var::y].Get();
        }
    } else if (is(GameEvent::HYPE_ADDED)) {
        fn.line(47);
        // ZK_WITH makes fn.self each active number in turn, so the id is that number's own. This
        // must come before the Take below, or the new number would be put away too.
        ZK_WITH(obj::o_BarrageCollectibleFx1.AsValue()) fn.call(fun::instance_deactivate_object, fn.self[var::id].Get());
        fn.line(48);
        const zk::Value amt = zk::On(p)[var::amt];
        if (Placed fx = Take(fn, obj::o_BarrageCollectibleFx1)) {
            fx[var::x] = zk::On(p)[var::x].Get();
            fx[var::y] = zk::On(p)[var::y].Get() - 14.0;
            // Reads back the y just written, so it must follow it: a pickup at y = 100 starts the
            // number at 86 and sends it to 74.
            fx[var::mTargetY] = fx[var::y].Get() - 12.0;
            // Frames count from 0, so an amount of 1 shows frame 0.
            fx[var::image_index] = amt - 1.0;
            fx[var::mIsFlashing] = zk::Value::Bool(amt >= 15.0);
            // An amount of 1 gives scale 1 and an amount of 20 gives 1.25.
            fx[var::mScaleAmt] = fn.call(zkc_Script_map_range, 1.0, 20.0, 1.0, 1.25, amt);
        }
    } else if (is(GameEvent::SAW_BOUNCED)) {
        fn.line(51);
        if (Placed fx = Take(fn, obj::o_SawFx)) {
            fx[var::x] = zk::On(p)[var::x].Get();
            fx[var::y] = zk::On(p)[var::y].Get();
            fx[var::image_angle] = zk::On(p)[var::angle].Get();
        }
    } else if (is(GameEvent::TIME_UP)) {
        fn.line(54);
        fn.call(zkc_Script_camera_flash, 0.8, 0.5, kTimeUpFlash);
        Shake(fn, 0.015, 0.2);
    } else if (is(GameEvent::TUTORIAL_STEP_DONE)) {
        fn.line(57);
        fn.call(zkc_Script_camera_flash, 0.8, 0.5, effects::kFlashGrey);
    } else if (is(GameEvent::CHARACTER_STEPPED)) {
        fn.line(60);
        // The particle's Start draws its own random numbers first; the two
        // offsets come after it.
        if (Placed fx = Take(fn, obj::o_GoldenGooseParticles)) {
            // x draws its random number before y; swapping the two lines would change the results
            // for a given seed.
            fx[var::x] = zk::On(p)[var::x].Get() + fn.call(fun::random_range, -9.0, 9.0);
            fx[var::y] = zk::On(p)[var::y].Get() + fn.call(fun::random_range, -9.0, 9.0);
        }
    } else if (is(GameEvent::HYPE_MODE_STARTED)) {
        fn.line(63);
        fn.call(zkc_Script_camera_flash, 0.35, 0.75, effects::kFlashGrey);
        Shake(fn, 0.01, 0.2);
        fn.call(zkc_Script_trigger_hit_pause, 0.015);
        fn.line(64);
        // Comes after the flash, shake and pause, so switching barrageFX off drops only the floor
        // burst and the orbs.
        if (!static_cast<bool>(zk::On(zk::global[var::saveData].Get())[var::barrageFX].Get())) return;
        // The result is not needed, as this effect looks up the player's x each time it draws.
        Take(fn, obj::o_HypeModeActivateFx);
        fn.line(65);
        for (int32_t i = 0; i < kOrbs; ++i) {
            // Steps of 30 degrees, from 0 to 330. It has to be set after the spawn, because the
            // orb's Start puts mAngle back to 0; all orbs then turn at the same rate and keep
            // their spacing.
            if (Placed fx = Take(fn, obj::o_HypeModeActivateOrb)) fx[var::mAngle] = i * 360.0 / kOrbs;
        }
    }
}

// function FXManager() constructor {
//     static OnEvent = function(msg) { ... };
//     mMode = 0;
// }
// OnEvent is bound once on the constructor's shared static struct; mMode is the
// game's mode enumeration (an int64), as the play state keeps it.
ZK_CONSTRUCTOR(FXManager) {
    fn.constructor({{var::OnEvent, zkc_Method_FXManager_OnEvent}});
    fn.line(2);
    // Until the owner sets another mode, OnEvent works with scale 1.
    fn.self[var::mMode] = zk::Int64(0);
}
