// `BarrageSawSpawner`, the barrage mode's spawner: a saw every 1.75 s from
// above while fewer than the stage's limit are in play (5 rising to 13 over
// nine stages), a corner saw for a player who hides by a side wall for
// 10 s, the hype meter fed by barrage pick-ups, a cool-down after hype mode
// has cleared saws, and the harmless saws drawn once more as a faint
// enlarged layer.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(pools)
ZK_VARIABLE(saveData)
ZK_VARIABLE(vudirivud)
ZK_VARIABLE(sawbladeIndex)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(hypeMode)
ZK_VARIABLE(array)
ZK_VARIABLE(count)
ZK_VARIABLE(amt)
ZK_VARIABLE(mAmt)
ZK_VARIABLE(_maxAmt)
ZK_VARIABLE(mHealth)
ZK_VARIABLE(mScore)
ZK_VARIABLE(mPanelScale)
ZK_VARIABLE(mVel)
ZK_VARIABLE(mRotationSpeed)
ZK_VARIABLE(mToFlipSprite)
ZK_VARIABLE(mCustomUpdate)
ZK_VARIABLE(mCollideWithPlayer)
ZK_VARIABLE(REF_ANGLE_MIN)
ZK_VARIABLE(REF_ANGLE_MAX)
ZK_VARIABLE(SPAWN_MIN_X)
ZK_VARIABLE(SPAWN_MAX_X)
ZK_VARIABLE(SPAWN_Y)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mEnabled)
ZK_VARIABLE(mIsSuddenDeath)
ZK_VARIABLE(mStateElapsed)
ZK_VARIABLE(mCornerHideDurationL)
ZK_VARIABLE(mCornerHideDurationR)
ZK_VARIABLE(mCoolDownQueued)
ZK_VARIABLE(mCoolDown)
ZK_VARIABLE(mCoolDownClearedVudirivud)
ZK_VARIABLE(mSpawnState)
ZK_VARIABLE(mGamePlayState)
ZK_VARIABLE(mHypeMeter)
ZK_VARIABLE(mSurface)
ZK_VARIABLE(mSawSpeed)
ZK_VARIABLE(mSpawnDirs)
ZK_VARIABLE(mSpawnDirsLen)
ZK_VARIABLE(mSpawnDirsIdx)
ZK_VARIABLE(mSpawnStateIndex)
ZK_VARIABLE(mSpawnStates)
ZK_VARIABLE(mSawbladeIndex)
ZK_VARIABLE(spawnInterval)
ZK_VARIABLE(spawnCountArray)
ZK_VARIABLE(maxVudirivud)
ZK_VARIABLE(ToNextState)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(UpdateMeter)
ZK_VARIABLE(TrackCornerDurations)
ZK_VARIABLE(SpawnCornerSawblade)
ZK_VARIABLE(Update)
ZK_VARIABLE(ShouldSpawnCollectible)
ZK_VARIABLE(OnSpawn)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(Draw)
ZK_VARIABLE(DrawUI)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(IsHypeMode)
ZK_VARIABLE(AddHype)
ZK_VARIABLE(Shake)
ZK_VARIABLE(GetHeadPosition)
ZK_VARIABLE(ActivateHype)
ZK_VARIABLE(SetPositions)
ZK_VARIABLE(Spawn)
ZK_VARIABLE(Set)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(image_blend)
ZK_BUILTIN_VARIABLE(image_alpha)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(clamp)
ZK_FUNCTION(min)
ZK_FUNCTION(max)
ZK_FUNCTION(irandom)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(random_range)
ZK_FUNCTION(choose)
ZK_FUNCTION(array_length)
ZK_FUNCTION(is_array)
ZK_FUNCTION(point_direction)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(instance_number)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_surface_stretched_ext)
ZK_DECLARE_SCRIPT(HypeMeter);
ZK_DECLARE_SCRIPT(populate_vudirivud_speed);
ZK_DECLARE_SCRIPT(sawblade_get_random_unlocked);

namespace {
constexpr double kLastBlade = 44;
// The play area's width and floor, the hiding distances and the hiding time
// that calls a corner saw.
constexpr double kWidth = 140, kFloor = 190, kHideNear = 30, kHideFar = 55, kHideLimit = 10;

zk::Value Score(const zk::Call& fn) { return zk::On(fn.self[var::mGamePlayState].Get())[var::mScore]; }
zk::Value Stage(const zk::Call& fn) { return fn.self[var::mSpawnStates][fn.self[var::mSpawnStateIndex].Get().Int()]; }
zk::Value Pool(const zk::Call& fn, zk::ObjectId object) {
    return fn.call(fun::ds_map_find_value, zk::global[var::pools], object);
}

// meter.x = get_screen_center_x() - 69 * scale; meter.y = 26 + 198 * scale + get_offset_y();
void PlaceMeter(zk::Call& fn) {
    const zk::Value scale = zk::On(fn.self[var::mGamePlayState].Get())[var::mPanelScale];
    const zk::Value meter = fn.self[var::mHypeMeter];
    zk::On(meter)[var::x] = fn.call(zkc_Script_get_screen_center_x) - 69.0 * scale;
    zk::On(meter)[var::y] = 26.0 + 198.0 * scale + fn.call(zkc_Script_get_offset_y);
}

// One side's hiding time: grows by dt within 30 of the wall, drains three
// times as fast from 30 to 55, clears beyond.
void Track(zk::Call& fn, const zk::VariableName& member, const zk::Value& distance, const zk::Value& dt) {
    if (distance <= kHideNear) fn.self[member] += dt;
    else if (distance <= kHideFar) fn.self[member] -= 3.0 * dt;
    else fn.self[member] = 0.0;
    fn.self[member] = fn.call(fun::max, 0.0, fn.self[member].Get());
}
}  // namespace

// The stages' ways on, bound to the spawner.
ZK_METHOD(BarrageSawSpawner, LeaveStage0) {
    fn.ret(zk::Value::Bool(Score(fn) >= 5.0 || fn.self[var::mStateElapsed].Get() >= 15.0));
}
ZK_METHOD(BarrageSawSpawner, LeaveStage1) {
    fn.ret(zk::Value::Bool(Score(fn) >= 15.0 || fn.self[var::mStateElapsed].Get() >= 15.0));
}
ZK_METHOD(BarrageSawSpawner, LeaveStage2) {
    fn.ret(zk::Value::Bool(Score(fn) >= 25.0 || fn.self[var::mStateElapsed].Get() >= 20.0));
}
ZK_METHOD(BarrageSawSpawner, LeaveStage3) { fn.ret(zk::Value::Bool(Score(fn) >= 40.0)); }
ZK_METHOD(BarrageSawSpawner, LeaveStage4) { fn.ret(zk::Value::Bool(Score(fn) >= 60.0)); }
ZK_METHOD(BarrageSawSpawner, LeaveStage5) { fn.ret(zk::Value::Bool(Score(fn) >= 80.0)); }
ZK_METHOD(BarrageSawSpawner, LeaveStage6) { fn.ret(zk::Value::Bool(Score(fn) >= 100.0)); }
ZK_METHOD(BarrageSawSpawner, LeaveStage7) { fn.ret(zk::Value::Bool(Score(fn) >= 150.0)); }
ZK_METHOD(BarrageSawSpawner, LeaveStage8) { fn.ret(zk::Value::Bool(false)); }

// OnRoomStart = function() { (the meter placed) };
ZK_METHOD(BarrageSawSpawner, OnRoomStart) { PlaceMeter(fn); }
// UpdateMeter = function() { mHypeMeter.Update(); (the meter placed) };
ZK_METHOD(BarrageSawSpawner, UpdateMeter) {
    fn.line(1);
    fn.callOn(fn.self[var::mHypeMeter].Get(), var::Update);
    fn.line(2);
    PlaceMeter(fn);
}
// TrackCornerDurations = function() {
//     var px = o_Player.x;
//     if (!instance_exists(o_CornerSaw)) { (left on px, right on 140 - px) }
// };
ZK_METHOD(BarrageSawSpawner, TrackCornerDurations) {
    fn.line(1);
    const zk::Value px = zk::On(obj::o_Player.AsValue())[var::x];
    fn.line(2);
    if (fn.call(fun::instance_exists, obj::o_CornerSaw)) return;
    const zk::Value dt = zk::global[var::dt];
    fn.line(3);
    Track(fn, var::mCornerHideDurationL, px, dt);
    fn.line(7);
    Track(fn, var::mCornerHideDurationR, kWidth - px, dt);
}
// SpawnCornerSawblade = function(side) {
//     mCornerHideDurationL = 0; mCornerHideDurationR = 0;
//     var entry = vudirivud[0], saw = ds_map_find_value(pools, o_CornerSaw).Spawn();
//     saw.sprite_index = s_CornerSaw; saw.mRotationSpeed = entry[4]; saw.mToFlipSprite = true;
//     saw.mCustomUpdate = undefined; saw.y = -12;
//     var r = irandom_range(20, 40), speed = ds_map_find_value(mSawSpeed, entry[2]), dir;
//     if (side > 0) { saw.x = r; dir = point_direction(saw.x, saw.y, 140, 190); }
//     else { saw.x = 140 - r; dir = point_direction(saw.x, saw.y, 0, 190); }
//     saw.mVel.Set(lengthdir_x(speed, dir), lengthdir_y(speed, dir));
// };
ZK_METHOD(BarrageSawSpawner, SpawnCornerSawblade) {
    fn.line(2);
    fn.self[var::mCornerHideDurationL] = 0.0;
    fn.self[var::mCornerHideDurationR] = 0.0;
    fn.line(3);
    const zk::Value entry = zk::At(zk::global[var::vudirivud], 0);
    const zk::Value saw = fn.callOn(Pool(fn, obj::o_CornerSaw), var::Spawn);
    fn.line(4);
    zk::On(saw)[var::sprite_index] = spr::s_CornerSaw.AsValue();
    zk::On(saw)[var::mRotationSpeed] = zk::At(entry, 4);
    zk::On(saw)[var::mToFlipSprite] = zk::Value::Bool(true);
    fn.line(5);
    zk::On(saw)[var::mCustomUpdate] = zk::Value::Undefined();
    zk::On(saw)[var::y] = -12.0;
    fn.line(6);
    const zk::Value r = fn.call(fun::irandom_range, 20.0, 40.0);
    const zk::Value speed = fn.call(fun::ds_map_find_value, fn.self[var::mSawSpeed].Get(), zk::At(entry, 2));
    zk::Value direction;
    fn.line(7);
    if (fn.arg(0) > 0.0) {
        zk::On(saw)[var::x] = r;
        direction = fn.call(fun::point_direction, r, -12.0, kWidth, kFloor);
    } else {
        fn.line(8);
        zk::On(saw)[var::x] = kWidth - r;
        direction = fn.call(fun::point_direction, kWidth - r, -12.0, 0.0, kFloor);
    }
    fn.line(9);
    fn.callOn(zk::On(saw)[var::mVel].Get(), var::Set, fn.call(fun::lengthdir_x, speed, direction),
              fn.call(fun::lengthdir_y, speed, direction));
}

// Update = function() {
//     UpdateMeter();
//     if (!mEnabled) return;
//     TrackCornerDurations();
//     if (mCornerHideDurationL >= 10) SpawnCornerSawblade(-1);
//     else if (mCornerHideDurationR >= 10) SpawnCornerSawblade(1);
//     if (mCoolDownQueued) {
//         var remaining = mSpawnStates[mSpawnStateIndex].maxVudirivud - mCoolDownClearedVudirivud;
//         var count = instance_number(o_BarrageSaw);
//         if (count < 3) { mCoolDown = 2; mSpawnState = 1; mCoolDownQueued = false; }
//         else if (count >= remaining) { mCoolDown = 5; mSpawnState = 1; mCoolDownQueued = false; }
//     }
//     if (mSpawnState == 0) {
//         mElapsed += dt; mStateElapsed += dt;
//         var stage = mSpawnStates[mSpawnStateIndex];
//         if (mElapsed >= stage.spawnInterval) {
//             mElapsed -= stage.spawnInterval;
//             if (instance_number(o_BarrageSaw) < stage.maxVudirivud)
//                 repeat (stage.spawnCountArray[irandom(array_length(stage.spawnCountArray) - 1)]) OnSpawn();
//         }
//     } else if (mSpawnState == 1) { mCoolDown -= dt; if (mCoolDown <= 0) mSpawnState = 0; }
//     if (mSpawnStates[mSpawnStateIndex].ToNextState()) {
//         mSpawnStateIndex += 1; mStateElapsed = 0;
//         mSpawnStateIndex = min(mSpawnStateIndex, array_length(mSpawnStates) - 1);
//     }
// };
ZK_METHOD(BarrageSawSpawner, Update) {
    const zk::Value self = fn.self.AsValue();
    fn.line(2);
    fn.callOn(self, var::UpdateMeter);
    fn.line(3);
    if (!fn.self[var::mEnabled].Get()) return;
    fn.line(4);
    fn.callOn(self, var::TrackCornerDurations);
    fn.line(5);
    if (fn.self[var::mCornerHideDurationL].Get() >= kHideLimit) fn.callOn(self, var::SpawnCornerSawblade, -1.0);
    else if (fn.self[var::mCornerHideDurationR].Get() >= kHideLimit) fn.callOn(self, var::SpawnCornerSawblade, 1.0);
    const zk::Value dt = zk::global[var::dt];
    fn.line(7);
    if (fn.self[var::mCoolDownQueued].Get()) {
        fn.line(8);
        const zk::Value remaining =
            zk::On(Stage(fn))[var::maxVudirivud].Get() - fn.self[var::mCoolDownClearedVudirivud].Get();
        const zk::Value count = fn.call(fun::instance_number, obj::o_BarrageSaw);
        fn.line(10);
        if (count < 3.0) {
            fn.self[var::mCoolDown] = 2.0;
            fn.self[var::mSpawnState] = zk::Int64(1);
            fn.self[var::mCoolDownQueued] = zk::Value::Bool(false);
        } else if (count >= remaining) {
            fn.line(11);
            fn.self[var::mCoolDown] = 5.0;
            fn.self[var::mSpawnState] = zk::Int64(1);
            fn.self[var::mCoolDownQueued] = zk::Value::Bool(false);
        }
    }
    fn.line(13);
    const zk::Value state = fn.self[var::mSpawnState];
    if (state == 0.0) {
        fn.line(14);
        fn.self[var::mElapsed] += dt;
        fn.self[var::mStateElapsed] += dt;
        fn.line(15);
        const zk::Value stage = Stage(fn);
        const zk::Value interval = zk::On(stage)[var::spawnInterval];
        fn.line(16);
        if (fn.self[var::mElapsed].Get() >= interval) {
            fn.line(17);
            fn.self[var::mElapsed] -= interval;
            fn.line(18);
            if (fn.call(fun::instance_number, obj::o_BarrageSaw) < zk::On(stage)[var::maxVudirivud].Get()) {
                fn.line(19);
                const zk::Value counts = zk::On(stage)[var::spawnCountArray];
                const zk::Value k = zk::At(counts, fn.call(fun::irandom, fn.call(fun::array_length, counts) - 1.0).Int());
                for (zk::Value i = 0; i < k; ++i) fn.callOn(self, var::OnSpawn);
            }
        }
    } else if (state == 1.0) {
        fn.line(21);
        fn.self[var::mCoolDown] -= dt;
        if (fn.self[var::mCoolDown].Get() <= 0.0) fn.self[var::mSpawnState] = zk::Int64(0);
    }
    fn.line(22);
    if (fn.callOn(Stage(fn), var::ToNextState)) {
        fn.line(23);
        fn.self[var::mSpawnStateIndex] += 1.0;
        fn.self[var::mStateElapsed] = 0.0;
        fn.line(24);
        fn.self[var::mSpawnStateIndex] = fn.call(fun::min, fn.self[var::mSpawnStateIndex].Get(),
                                                 fn.call(fun::array_length, fn.self[var::mSpawnStates].Get()) - 1.0);
    }
}

// ShouldSpawnCollectible = function() { return !mHypeMeter.IsHypeMode() && mHypeMeter.mAmt < mHypeMeter._maxAmt; };
ZK_METHOD(BarrageSawSpawner, ShouldSpawnCollectible) {
    fn.line(1);
    const zk::Value meter = fn.self[var::mHypeMeter];
    fn.ret(zk::Value::Bool(!fn.callOn(meter, var::IsHypeMode) &&
                           zk::On(meter)[var::mAmt].Get() < zk::On(meter)[var::_maxAmt].Get()));
}

// OnSpawn = function() {
//     if (saveData.sawbladeIndex == -2) mSawbladeIndex = sawblade_get_random_unlocked();
//     var saw = ds_map_find_value(pools, o_BarrageSaw).Spawn();
//     saw.x = irandom_range(SPAWN_MIN_X, SPAWN_MAX_X); saw.y = SPAWN_Y;
//     var e = vudirivud[mSawbladeIndex];
//     saw.sprite_index = e[1]; saw.mRotationSpeed = e[3]; saw.mToFlipSprite = e[5]; saw.mCustomUpdate = e[6];
//     if (e[7] != undefined) e[7](saw);
//     var s = choose(1, -1);
//     if (mSpawnStateIndex == 0) { s = mSpawnDirs[mSpawnDirsIdx]; mSpawnDirsIdx = (mSpawnDirsIdx + 1) % mSpawnDirsLen; }
//     var angle = random_range(min(s * REF_ANGLE_MIN, s * REF_ANGLE_MAX), max(s * REF_ANGLE_MIN, s * REF_ANGLE_MAX)) - 90;
//     var speed = ds_map_find_value(mSawSpeed, saw.sprite_index);
//     saw.mVel.Set(lengthdir_x(speed, angle), lengthdir_y(speed, angle));
// };
ZK_METHOD(BarrageSawSpawner, OnSpawn) {
    fn.line(2);
    if (zk::On(zk::global[var::saveData].Get())[var::sawbladeIndex].Get() == -2.0)
        fn.self[var::mSawbladeIndex] = fn.call(zkc_Script_sawblade_get_random_unlocked);
    fn.line(3);
    const zk::Value saw = fn.callOn(Pool(fn, obj::o_BarrageSaw), var::Spawn);
    fn.line(4);
    zk::On(saw)[var::x] = fn.call(fun::irandom_range, fn.self[var::SPAWN_MIN_X].Get(), fn.self[var::SPAWN_MAX_X].Get());
    zk::On(saw)[var::y] = fn.self[var::SPAWN_Y].Get();
    fn.line(5);
    const zk::Value e = zk::At(zk::global[var::vudirivud], fn.self[var::mSawbladeIndex].Get().Int());
    fn.line(6);
    zk::On(saw)[var::sprite_index] = zk::At(e, 1);
    zk::On(saw)[var::mRotationSpeed] = zk::At(e, 3);
    zk::On(saw)[var::mToFlipSprite] = zk::At(e, 5);
    zk::On(saw)[var::mCustomUpdate] = zk::At(e, 6);
    fn.line(7);
    const zk::Value onSpawn = zk::At(e, 7);
    if (!fn.call(fun::is_undefined, onSpawn)) fn.callValue(onSpawn, saw);
    fn.line(8);
    zk::Value s = fn.call(fun::choose, 1.0, -1.0);
    fn.line(9);
    if (fn.self[var::mSpawnStateIndex].Get() == 0.0) {
        s = fn.self[var::mSpawnDirs][fn.self[var::mSpawnDirsIdx].Get().Int()];
        fn.self[var::mSpawnDirsIdx] = (fn.self[var::mSpawnDirsIdx].Get() + 1.0) % fn.self[var::mSpawnDirsLen].Get();
    }
    fn.line(10);
    const zk::Value a = s * fn.self[var::REF_ANGLE_MIN].Get(), b = s * fn.self[var::REF_ANGLE_MAX].Get();
    const zk::Value angle = fn.call(fun::random_range, fn.call(fun::min, a, b), fn.call(fun::max, a, b)) - 90.0;
    fn.line(11);
    const zk::Value speed = fn.call(fun::ds_map_find_value, fn.self[var::mSawSpeed].Get(), zk::On(saw)[var::sprite_index].Get());
    fn.line(12);
    fn.callOn(zk::On(saw)[var::mVel].Get(), var::Set, fn.call(fun::lengthdir_x, speed, angle),
              fn.call(fun::lengthdir_y, speed, angle));
}

// Cleanup = function() {
//     ds_map_destroy(mSawSpeed); surface_free(mSurface); mHypeMeter = undefined;
//     for (var i = 0; i < array_length(mSpawnStates); i++) mSpawnStates[i] = undefined;
// };
ZK_METHOD(BarrageSawSpawner, Cleanup) {
    fn.line(2);
    fn.call(fun::ds_map_destroy, fn.self[var::mSawSpeed].Get());
    fn.call(fun::surface_free, fn.self[var::mSurface].Get());
    fn.self[var::mHypeMeter] = zk::Value::Undefined();
    fn.line(3);
    const zk::Value n = fn.call(fun::array_length, fn.self[var::mSpawnStates].Get());
    for (zk::Value i = 0; i < n; ++i) fn.self[var::mSpawnStates][i.Int()] = zk::Value::Undefined();
}

// Draw = function() {
//     if (!surface_exists(mSurface)) mSurface = surface_create(140, 190);
//     surface_set_target(mSurface); draw_clear_alpha(c_black, 0);
//     with (o_Saw) if (!mCollideWithPlayer)
//         draw_sprite_ext(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle, image_blend, image_alpha);
//     surface_reset_target();
//     draw_surface_stretched_ext(mSurface, 0, 0, 420, 570, c_white, 0.15);
// };
ZK_METHOD(BarrageSawSpawner, Draw) {
    fn.line(2);
    if (!fn.call(fun::surface_exists, fn.self[var::mSurface].Get()))
        fn.self[var::mSurface] = fn.call(fun::surface_create, kWidth, kFloor);
    const zk::Value surface = fn.self[var::mSurface];
    fn.line(3);
    fn.call(fun::surface_set_target, surface);
    fn.call(fun::draw_clear_alpha, c_black, 0.0);
    fn.line(4);
    ZK_WITH(obj::o_Saw.AsValue()) {
        if (fn.self[var::mCollideWithPlayer].Get()) continue;
        fn.line(5);
        fn.call(fun::draw_sprite_ext, fn.self[var::sprite_index].Get(), fn.self[var::image_index].Get(),
                fn.self[var::x].Get(), fn.self[var::y].Get(), fn.self[var::image_xscale].Get(),
                fn.self[var::image_yscale].Get(), fn.self[var::image_angle].Get(), fn.self[var::image_blend].Get(),
                fn.self[var::image_alpha].Get());
    }
    fn.line(6);
    fn.call(fun::surface_reset_target);
    fn.line(7);
    fn.call(fun::draw_surface_stretched_ext, surface, 0.0, 0.0, 420.0, 570.0, c_white, 0.15);
}
// DrawUI = function() { if (instance_exists(o_Player) && o_Player.mHealth > 0) mHypeMeter.Draw(mGamePlayState.mPanelScale); };
ZK_METHOD(BarrageSawSpawner, DrawUI) {
    fn.line(1);
    const zk::Value player = obj::o_Player.AsValue();
    if (fn.call(fun::instance_exists, player) && zk::On(player)[var::mHealth].Get() > 0.0)
        fn.callOn(fn.self[var::mHypeMeter].Get(), var::Draw,
                  zk::On(fn.self[var::mGamePlayState].Get())[var::mPanelScale].Get());
}
// OnResize = function() { (the meter placed) };
ZK_METHOD(BarrageSawSpawner, OnResize) { PlaceMeter(fn); }

// OnEvent = function(msg) {
//     var p = msg.parameters;
//     switch (msg.evt) {
//     case 17:
//         mHypeMeter.Shake(); mHypeMeter.AddHype(1);
//         trigger_event(18, { x: p.x, y: p.y, amt: mHypeMeter.mAmt });
//         var scale = mGamePlayState.mPanelScale, trail = ds_map_find_value(pools, o_TimeCollectibleTrail).Spawn();
//         var pos = to_room_space(p.x, p.y, scale);
//         trail.SetPositions(pos[0], pos[1], mHypeMeter.GetHeadPosition(scale), mHypeMeter.y); break;
//     case 22: mHypeMeter.ActivateHype(true); break;
//     case 23: mHypeMeter.ActivateHype(false); break;
//     case 10:
//         if (p.hypeMode) {
//             mCoolDownQueued = true; var n = array_length(p.array); mCoolDownClearedVudirivud = n;
//             trigger_event(23, { count: n });
//         }
//         break;
//     }
// };
ZK_METHOD(BarrageSawSpawner, OnEvent) {
    fn.line(2);
    const zk::Value p = zk::On(fn.arg(0))[var::parameters];
    const zk::Value evt = zk::On(fn.arg(0))[var::evt];
    const zk::Value meter = fn.self[var::mHypeMeter];
    if (evt == zk::Event(GameEvent::BARRAGE_PICKUP_COLLECTED)) {
        fn.line(5);
        fn.callOn(meter, var::Shake);
        fn.callOn(meter, var::AddHype, 1.0);
        fn.line(6);
        const zk::Value px = zk::On(p)[var::x], py = zk::On(p)[var::y];
        Post(fn, GameEvent::HYPE_ADDED,
             zk::Struct{{var::x, px}, {var::y, py}, {var::amt, zk::On(meter)[var::mAmt].Get()}});
        fn.line(7);
        const zk::Value scale = zk::On(fn.self[var::mGamePlayState].Get())[var::mPanelScale];
        const zk::Value trail = fn.callOn(Pool(fn, obj::o_TimeCollectibleTrail), var::Spawn);
        fn.line(8);
        const zk::Value pos = fn.call(zkc_Script_to_room_space, px, py, scale);
        fn.line(9);
        fn.callOn(trail, var::SetPositions, zk::At(pos, 0), zk::At(pos, 1), fn.callOn(meter, var::GetHeadPosition, scale),
                  zk::On(meter)[var::y].Get());
    } else if (evt == zk::Event(GameEvent::HYPE_MODE_STARTED)) {
        fn.line(10);
        fn.callOn(meter, var::ActivateHype, zk::Value::Bool(true));
    } else if (evt == zk::Event(GameEvent::HYPE_MODE_ENDED)) {
        fn.line(11);
        fn.callOn(meter, var::ActivateHype, zk::Value::Bool(false));
    } else if (evt == zk::Event(GameEvent::SAWS_SCORED)) {
        fn.line(13);
        if (!zk::On(p)[var::hypeMode].Get()) return;
        fn.line(14);
        fn.self[var::mCoolDownQueued] = zk::Value::Bool(true);
        const zk::Value n = fn.call(fun::array_length, zk::On(p)[var::array].Get());
        fn.self[var::mCoolDownClearedVudirivud] = n;
        fn.line(15);
        Post(fn, GameEvent::HYPE_MODE_ENDED, zk::Struct{{var::count, n}});
    }
}

namespace {
void AddStage(zk::Call& fn, zk::Value& stages, int32_t index, double most, CompiledScriptFunction leave) {
    zk::Value counts = zk::NewArray();
    zk::Store(counts, 0, 1.0);
    zk::Value stage = zk::New(fn, zkc_Script_SpawnerState_code, 1.75, counts, most);
    zk::Store(stages, index, stage);
    zk::On(stage)[var::ToNextState] = fn.method(leave);
}
}  // namespace

// function BarrageSawSpawner(minX, maxX, playState) : BaseSpawner() constructor {
//     static OnRoomStart = ...; (the twelve methods)
//     REF_ANGLE_MIN = 25; REF_ANGLE_MAX = 40; SPAWN_MIN_X = minX; SPAWN_MAX_X = maxX; SPAWN_Y = -12;
//     mElapsed = 2; mEnabled = true; mIsSuddenDeath = false; mStateElapsed = 0;
//     mCornerHideDurationL = 0; mCornerHideDurationR = 0; mCoolDownQueued = false; mCoolDown = 0;
//     mCoolDownClearedVudirivud = 0; mSpawnState = 0; mGamePlayState = playState;
//     mHypeMeter = new HypeMeter(0, 0); mSurface = noone;
//     mSawSpeed = ds_map_create(); populate_vudirivud_speed(mSawSpeed);
//     mSpawnDirs = [-1, 1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1]; mSpawnDirsLen = array_length(mSpawnDirs);
//     mSpawnDirsIdx = irandom(mSpawnDirsLen - 1); mSpawnStateIndex = 0;
//     mSpawnStates = [(nine stages of 1.75 s, [1], 5 to 13)]; (each stage's ToNextState bound to the spawner)
//     mSawbladeIndex = clamp(saveData.sawbladeIndex, 0, 44);
//     if (saveData.sawbladeIndex == -1) mSawbladeIndex = sawblade_get_random_unlocked();
// }
ZK_CONSTRUCTOR(BarrageSawSpawner) {
    fn.constructor(zkc_Script_BaseSpawner_code,
                   {{var::OnRoomStart, zkc_Method_BarrageSawSpawner_OnRoomStart},
                    {var::UpdateMeter, zkc_Method_BarrageSawSpawner_UpdateMeter},
                    {var::TrackCornerDurations, zkc_Method_BarrageSawSpawner_TrackCornerDurations},
                    {var::SpawnCornerSawblade, zkc_Method_BarrageSawSpawner_SpawnCornerSawblade},
                    {var::Update, zkc_Method_BarrageSawSpawner_Update},
                    {var::ShouldSpawnCollectible, zkc_Method_BarrageSawSpawner_ShouldSpawnCollectible},
                    {var::OnSpawn, zkc_Method_BarrageSawSpawner_OnSpawn},
                    {var::Cleanup, zkc_Method_BarrageSawSpawner_Cleanup},
                    {var::Draw, zkc_Method_BarrageSawSpawner_Draw},
                    {var::DrawUI, zkc_Method_BarrageSawSpawner_DrawUI},
                    {var::OnResize, zkc_Method_BarrageSawSpawner_OnResize},
                    {var::OnEvent, zkc_Method_BarrageSawSpawner_OnEvent}});
    fn.line(4);
    fn.self[var::REF_ANGLE_MIN] = 25.0;
    fn.self[var::REF_ANGLE_MAX] = 40.0;
    fn.self[var::SPAWN_MIN_X] = fn.arg(0);
    fn.self[var::SPAWN_MAX_X] = fn.arg(1);
    fn.self[var::SPAWN_Y] = -12.0;
    fn.line(5);
    fn.self[var::mElapsed] = 2.0;
    fn.self[var::mEnabled] = zk::Value::Bool(true);
    fn.self[var::mIsSuddenDeath] = zk::Value::Bool(false);
    fn.self[var::mStateElapsed] = 0.0;
    fn.line(6);
    fn.self[var::mCornerHideDurationL] = 0.0;
    fn.self[var::mCornerHideDurationR] = 0.0;
    fn.self[var::mCoolDownQueued] = zk::Value::Bool(false);
    fn.self[var::mCoolDown] = 0.0;
    fn.line(7);
    fn.self[var::mCoolDownClearedVudirivud] = 0.0;
    fn.self[var::mSpawnState] = zk::Int64(0);
    fn.self[var::mGamePlayState] = fn.arg(2);
    fn.line(8);
    fn.self[var::mHypeMeter] = zk::New(fn, zkc_Script_HypeMeter_code, 0.0, 0.0);
    fn.self[var::mSurface] = noone;
    fn.line(9);
    const zk::Value speeds = fn.call(fun::ds_map_create);
    fn.self[var::mSawSpeed] = speeds;
    fn.call(zkc_Script_populate_vudirivud_speed, speeds);
    fn.line(10);
    static const double kDirs[] = {-1, 1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1};
    zk::Value dirs = zk::NewArray();
    for (int32_t i = 0; i < 12; ++i) zk::Store(dirs, i, kDirs[i]);
    fn.self[var::mSpawnDirs] = dirs;
    fn.self[var::mSpawnDirsLen] = fn.call(fun::array_length, dirs);
    fn.line(11);
    fn.self[var::mSpawnDirsIdx] = fn.call(fun::irandom, fn.self[var::mSpawnDirsLen].Get() - 1.0);
    fn.self[var::mSpawnStateIndex] = 0.0;
    fn.line(12);
    zk::Value stages = zk::NewArray();
    static const CompiledScriptFunction kLeave[] = {
        zkc_Method_BarrageSawSpawner_LeaveStage0, zkc_Method_BarrageSawSpawner_LeaveStage1,
        zkc_Method_BarrageSawSpawner_LeaveStage2, zkc_Method_BarrageSawSpawner_LeaveStage3,
        zkc_Method_BarrageSawSpawner_LeaveStage4, zkc_Method_BarrageSawSpawner_LeaveStage5,
        zkc_Method_BarrageSawSpawner_LeaveStage6, zkc_Method_BarrageSawSpawner_LeaveStage7,
        zkc_Method_BarrageSawSpawner_LeaveStage8};
    for (int32_t i = 0; i < 9; ++i) AddStage(fn, stages, i, 5.0 + i, kLeave[i]);
    fn.self[var::mSpawnStates] = stages;
    fn.line(14);
    const zk::Value saved = zk::On(zk::global[var::saveData].Get())[var::sawbladeIndex];
    fn.self[var::mSawbladeIndex] = fn.call(fun::clamp, saved, 0.0, kLastBlade);
    fn.line(15);
    if (saved == -1.0) fn.self[var::mSawbladeIndex] = fn.call(zkc_Script_sawblade_get_random_unlocked);
}
