// `SawSpawner`, the classic and phantom modes' spawner: a five-stage
// schedule that drops saw blades from above at a rising rate, the round
// timer it creates, places, advances and draws, and time added for time
// pick-ups. In sudden death the schedule climbs to its last stage, the saws
// take the blade's sudden-death look and speed, and every tenth saw is aimed
// at the player.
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
ZK_VARIABLE(enabled)
ZK_VARIABLE(mHealth)
ZK_VARIABLE(mScore)
ZK_VARIABLE(mPanelScale)
ZK_VARIABLE(mVel)
ZK_VARIABLE(mRotationSpeed)
ZK_VARIABLE(mToFlipSprite)
ZK_VARIABLE(mCustomUpdate)
ZK_VARIABLE(REF_ANGLE_MIN)
ZK_VARIABLE(REF_ANGLE_MAX)
ZK_VARIABLE(SPAWN_MIN_X)
ZK_VARIABLE(SPAWN_MAX_X)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mEnabled)
ZK_VARIABLE(mGamePlayState)
ZK_VARIABLE(mGameTimer)
ZK_VARIABLE(mSawSpeed)
ZK_VARIABLE(mIsSuddenDeath)
ZK_VARIABLE(mSpawnCount)
ZK_VARIABLE(mStateElapsed)
ZK_VARIABLE(mNumSpawnsSinceLastSpecialSpawn)
ZK_VARIABLE(mSpawnStateIndex)
ZK_VARIABLE(mSpawnStates)
ZK_VARIABLE(mSawbladeIndex)
ZK_VARIABLE(spawnInterval)
ZK_VARIABLE(spawnCountArray)
ZK_VARIABLE(rules)
ZK_VARIABLE(ToNextState)
ZK_VARIABLE(IsSpecialSpawn)
ZK_VARIABLE(ValidateSpawn)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(UpdateTimer)
ZK_VARIABLE(Update)
ZK_VARIABLE(IsSawOverlapping)
ZK_VARIABLE(OnSpawn)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(Draw)
ZK_VARIABLE(DrawUI)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(ShouldSpawnCollectible)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(SetTime)
ZK_VARIABLE(AddTime)
ZK_VARIABLE(Shake)
ZK_VARIABLE(GetHeadPosition)
ZK_VARIABLE(SetPositions)
ZK_VARIABLE(Spawn)
ZK_VARIABLE(Set)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(sprite_index)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(clamp)
ZK_FUNCTION(min)
ZK_FUNCTION(max)
ZK_FUNCTION(irandom)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(random_range)
ZK_FUNCTION(choose)
ZK_FUNCTION(array_length)
ZK_FUNCTION(point_direction)
ZK_FUNCTION(lengthdir_x)
ZK_FUNCTION(lengthdir_y)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_destroy)
ZK_DECLARE_SCRIPT(populate_vudirivud_speed);
ZK_DECLARE_SCRIPT(sawblade_get_random_unlocked);

namespace {
// The first saw index of the catalogue and its last.
constexpr double kLastBlade = 44;
// A new saw may not start within this distance (squared) of another.
constexpr double kSpacingSq = 49;

zk::Value Score(const zk::Call& fn) { return zk::On(fn.self[var::mGamePlayState].Get())[var::mScore]; }
bool SuddenDeath(const zk::Call& fn) { return static_cast<bool>(fn.self[var::mIsSuddenDeath].Get()); }
zk::Value Stage(const zk::Call& fn) {
    return fn.self[var::mSpawnStates][fn.self[var::mSpawnStateIndex].Get().Int()];
}

// The timer's place: just under the panel drawn at the play state's scale.
//     mGameTimer.x = get_screen_center_x() - 69 * scale;
//     mGameTimer.y = 26 + 198 * scale + get_offset_y();
void PlaceTimer(zk::Call& fn) {
    const zk::Value scale = zk::On(fn.self[var::mGamePlayState].Get())[var::mPanelScale];
    const zk::Value timer = fn.self[var::mGameTimer];
    zk::On(timer)[var::x] = fn.call(zkc_Script_get_screen_center_x) - 69.0 * scale;
    zk::On(timer)[var::y] = 26.0 + 198.0 * scale + fn.call(zkc_Script_get_offset_y);
}
}  // namespace

// The stages' rules, bound to the spawner: the count a tick really spawns
// (n drawn, s ticks since the last special one) and when to move on.
// function(n, s) { if (n >= 2 && s < 1) return 1; if (n == 1 && s >= 2) return 2; return n; }
ZK_METHOD(SawSpawner, EarlyRules) {
    fn.line(1);
    const zk::Value &n = fn.arg(0), &s = fn.arg(1);
    if (n >= 2.0 && s < 1.0) return fn.ret(1.0);
    if (n == 1.0 && s >= 2.0) return fn.ret(2.0);
    fn.ret(n);
}
// function(n, s) { if (n >= 2 && s <= 1) return 1; return n; }
ZK_METHOD(SawSpawner, MiddleRules) {
    fn.line(1);
    if (fn.arg(0) >= 2.0 && fn.arg(1) <= 1.0) return fn.ret(1.0);
    fn.ret(fn.arg(0));
}
// function(n, s) { return n; }
ZK_METHOD(SawSpawner, PlainRules) { fn.ret(fn.arg(0)); }
// function() { return (score >= 5 && mStateElapsed >= 15) || mIsSuddenDeath; }
ZK_METHOD(SawSpawner, LeaveStage0) {
    fn.ret(zk::Value::Bool((Score(fn) >= 5.0 && fn.self[var::mStateElapsed].Get() >= 15.0) || SuddenDeath(fn)));
}
// function() { return (score >= 25 && mStateElapsed >= 25) || mIsSuddenDeath; }
ZK_METHOD(SawSpawner, LeaveStage1) {
    fn.ret(zk::Value::Bool((Score(fn) >= 25.0 && fn.self[var::mStateElapsed].Get() >= 25.0) || SuddenDeath(fn)));
}
// function() { return score >= 100 || mIsSuddenDeath; }
ZK_METHOD(SawSpawner, LeaveStage2) { fn.ret(zk::Value::Bool(Score(fn) >= 100.0 || SuddenDeath(fn))); }
// function() { return mIsSuddenDeath; }
ZK_METHOD(SawSpawner, LeaveStage3) { fn.ret(zk::Value::Bool(SuddenDeath(fn))); }
// function() { return false; }
ZK_METHOD(SawSpawner, LeaveStage4) { fn.ret(zk::Value::Bool(false)); }

// OnRoomStart = function() { mGameTimer.SetTime(60); (the timer placed) };
ZK_METHOD(SawSpawner, OnRoomStart) {
    fn.line(2);
    fn.callOn(fn.self[var::mGameTimer].Get(), var::SetTime, 60.0);
    fn.line(3);
    PlaceTimer(fn);
}
// UpdateTimer = function() { mGameTimer.Update(); (the timer placed) };
ZK_METHOD(SawSpawner, UpdateTimer) {
    fn.line(1);
    fn.callOn(fn.self[var::mGameTimer].Get(), var::Update);
    fn.line(2);
    PlaceTimer(fn);
}

// Update = function() {
//     UpdateTimer();
//     if (!mEnabled) return;
//     mStateElapsed += dt; mElapsed += dt;
//     var stage = mSpawnStates[mSpawnStateIndex];
//     if (mElapsed >= stage.spawnInterval) {
//         mElapsed -= stage.spawnInterval;
//         var n = stage.spawnCountArray[irandom(array_length(stage.spawnCountArray) - 1)];
//         n = stage.ValidateSpawn(n, mNumSpawnsSinceLastSpecialSpawn);
//         if (stage.IsSpecialSpawn(n)) mNumSpawnsSinceLastSpecialSpawn = 0; else mNumSpawnsSinceLastSpecialSpawn += 1;
//         repeat (n) OnSpawn();
//     }
//     if (mSpawnStates[mSpawnStateIndex].ToNextState()) {
//         mSpawnStateIndex += 1; mStateElapsed = 0;
//         mSpawnStateIndex = min(mSpawnStateIndex, array_length(mSpawnStates) - 1);
//     }
// };
ZK_METHOD(SawSpawner, Update) {
    const zk::Value self = fn.self.AsValue();
    fn.line(2);
    fn.callOn(self, var::UpdateTimer);
    fn.line(3);
    if (!fn.self[var::mEnabled].Get()) return;
    fn.line(4);
    const zk::Value dt = zk::global[var::dt];
    fn.self[var::mStateElapsed] += dt;
    fn.self[var::mElapsed] += dt;
    fn.line(5);
    const zk::Value stage = Stage(fn);
    fn.line(6);
    const zk::Value interval = zk::On(stage)[var::spawnInterval];
    if (fn.self[var::mElapsed].Get() >= interval) {
        fn.line(7);
        fn.self[var::mElapsed] -= interval;
        fn.line(8);
        const zk::Value counts = zk::On(stage)[var::spawnCountArray];
        zk::Value n = zk::At(counts, fn.call(fun::irandom, fn.call(fun::array_length, counts) - 1.0).Int());
        fn.line(9);
        n = fn.callOn(stage, var::ValidateSpawn, n, fn.self[var::mNumSpawnsSinceLastSpecialSpawn].Get());
        fn.line(10);
        if (fn.callOn(stage, var::IsSpecialSpawn, n)) fn.self[var::mNumSpawnsSinceLastSpecialSpawn] = 0.0;
        else fn.self[var::mNumSpawnsSinceLastSpecialSpawn] += 1.0;
        fn.line(11);
        for (zk::Value i = 0; i < n; ++i) fn.callOn(self, var::OnSpawn);
    }
    fn.line(13);
    if (fn.callOn(Stage(fn), var::ToNextState)) {
        fn.line(14);
        fn.self[var::mSpawnStateIndex] += 1.0;
        fn.self[var::mStateElapsed] = 0.0;
        fn.line(15);
        fn.self[var::mSpawnStateIndex] = fn.call(fun::min, fn.self[var::mSpawnStateIndex].Get(),
                                                 fn.call(fun::array_length, fn.self[var::mSpawnStates].Get()) - 1.0);
    }
}

// IsSawOverlapping = function(saw) {
//     with (o_Saw) {
//         if (id == saw.id || mVel.y < 0) continue;
//         if (point_distance_sq(saw.x, saw.y, x, y) <= 49) return true;
//     }
//     return false;
// };
ZK_METHOD(SawSpawner, IsSawOverlapping) {
    const zk::Value saw = fn.arg(0);
    const zk::Value sawId = zk::On(saw)[var::id], sx = zk::On(saw)[var::x], sy = zk::On(saw)[var::y];
    fn.line(2);
    for (zk::Self other : zk::With(fn, obj::o_Saw.AsValue())) {
        fn.line(3);
        if (other[var::id].Get() == sawId || zk::On(other[var::mVel].Get())[var::y].Get() < 0.0) continue;
        fn.line(4);
        if (fn.call(zkc_Script_point_distance_sq, sx, sy, other[var::x].Get(), other[var::y].Get()) <= kSpacingSq)
            return fn.ret(zk::Value::Bool(true));
    }
    fn.line(6);
    fn.ret(zk::Value::Bool(false));
}

// OnSpawn = function() {
//     if (saveData.sawbladeIndex == -2) mSawbladeIndex = sawblade_get_random_unlocked();
//     mSpawnCount += 1; var aim = false;
//     var saw = ds_map_find_value(pools, o_Saw).Spawn();
//     saw.x = irandom_range(SPAWN_MIN_X, SPAWN_MAX_X); saw.y = -12;
//     var entry = vudirivud[mSawbladeIndex];
//     if (mIsSuddenDeath) {
//         saw.sprite_index = entry[2]; saw.mRotationSpeed = entry[4]; saw.mToFlipSprite = true;
//         saw.mCustomUpdate = undefined; aim = mSpawnCount % 10 == 0;
//     } else {
//         saw.sprite_index = entry[1]; saw.mRotationSpeed = entry[3]; saw.mToFlipSprite = entry[5];
//         saw.mCustomUpdate = entry[6]; if (entry[7] != undefined) entry[7](saw);
//     }
//     while (IsSawOverlapping(saw)) saw.x = irandom_range(SPAWN_MIN_X, SPAWN_MAX_X);
//     var side = choose(1, -1);
//     var low = min(side * REF_ANGLE_MIN, side * REF_ANGLE_MAX), high = max(side * REF_ANGLE_MIN, side * REF_ANGLE_MAX);
//     var dir = (aim && instance_exists(o_Player)) ? point_direction(saw.x, saw.y, o_Player.x, o_Player.y)
//                                                  : random_range(low, high) - 90;
//     var speed = ds_map_find_value(mSawSpeed, saw.sprite_index);
//     saw.mVel.Set(lengthdir_x(speed, dir), lengthdir_y(speed, dir));
// };
ZK_METHOD(SawSpawner, OnSpawn) {
    fn.line(2);
    if (zk::On(zk::global[var::saveData].Get())[var::sawbladeIndex].Get() == -2.0)
        fn.self[var::mSawbladeIndex] = fn.call(zkc_Script_sawblade_get_random_unlocked);
    fn.line(3);
    fn.self[var::mSpawnCount] += 1.0;
    bool aim = false;
    fn.line(4);
    const zk::Value saw =
        fn.callOn(fn.call(fun::ds_map_find_value, zk::global[var::pools], obj::o_Saw), var::Spawn);
    fn.line(5);
    const zk::Value minX = fn.self[var::SPAWN_MIN_X], maxX = fn.self[var::SPAWN_MAX_X];
    zk::On(saw)[var::x] = fn.call(fun::irandom_range, minX, maxX);
    zk::On(saw)[var::y] = -12.0;
    fn.line(6);
    const zk::Value entry = zk::At(zk::global[var::vudirivud], fn.self[var::mSawbladeIndex].Get().Int());
    fn.line(7);
    if (SuddenDeath(fn)) {
        fn.line(8);
        zk::On(saw)[var::sprite_index] = zk::At(entry, 2);
        zk::On(saw)[var::mRotationSpeed] = zk::At(entry, 4);
        zk::On(saw)[var::mToFlipSprite] = zk::Value::Bool(true);
        fn.line(9);
        zk::On(saw)[var::mCustomUpdate] = zk::Value::Undefined();
        aim = fn.self[var::mSpawnCount].Get() % zk::Value(10.0) == 0.0;
    } else {
        fn.line(11);
        zk::On(saw)[var::sprite_index] = zk::At(entry, 1);
        zk::On(saw)[var::mRotationSpeed] = zk::At(entry, 3);
        zk::On(saw)[var::mToFlipSprite] = zk::At(entry, 5);
        fn.line(12);
        zk::On(saw)[var::mCustomUpdate] = zk::At(entry, 6);
        const zk::Value onSpawn = zk::At(entry, 7);
        if (!fn.call(fun::is_undefined, onSpawn)) fn.callValue(onSpawn, saw);
    }
    fn.line(14);
    while (fn.callOn(fn.self.AsValue(), var::IsSawOverlapping, saw)) zk::On(saw)[var::x] = fn.call(fun::irandom_range, minX, maxX);
    fn.line(15);
    const zk::Value side = fn.call(fun::choose, 1.0, -1.0);
    fn.line(16);
    const zk::Value a = side * fn.self[var::REF_ANGLE_MIN].Get(), b = side * fn.self[var::REF_ANGLE_MAX].Get();
    const zk::Value low = fn.call(fun::min, a, b), high = fn.call(fun::max, a, b);
    fn.line(17);
    zk::Value direction;
    const zk::Value player = obj::o_Player.AsValue();
    if (aim && fn.call(fun::instance_exists, player))
        direction = fn.call(fun::point_direction, zk::On(saw)[var::x].Get(), zk::On(saw)[var::y].Get(),
                            zk::On(player)[var::x].Get(), zk::On(player)[var::y].Get());
    else
        direction = fn.call(fun::random_range, low, high) - 90.0;
    fn.line(19);
    const zk::Value speed = fn.call(fun::ds_map_find_value, fn.self[var::mSawSpeed].Get(), zk::On(saw)[var::sprite_index].Get());
    fn.line(20);
    fn.callOn(zk::On(saw)[var::mVel].Get(), var::Set, fn.call(fun::lengthdir_x, speed, direction),
              fn.call(fun::lengthdir_y, speed, direction));
}

// Cleanup = function() {
//     ds_map_destroy(mSawSpeed); mGameTimer = undefined;
//     for (var i = 0; i < array_length(mSpawnStates); i++) mSpawnStates[i] = undefined;
// };
ZK_METHOD(SawSpawner, Cleanup) {
    fn.line(2);
    fn.call(fun::ds_map_destroy, fn.self[var::mSawSpeed].Get());
    fn.self[var::mGameTimer] = zk::Value::Undefined();
    fn.line(3);
    const zk::Value n = fn.call(fun::array_length, fn.self[var::mSpawnStates].Get());
    for (zk::Value i = 0; i < n; ++i) fn.self[var::mSpawnStates][i.Int()] = zk::Value::Undefined();
}
// Draw = function() {};
ZK_METHOD(SawSpawner, Draw) {}
// DrawUI = function() { if (instance_exists(o_Player) && o_Player.mHealth > 0) mGameTimer.Draw(mGamePlayState.mPanelScale); };
ZK_METHOD(SawSpawner, DrawUI) {
    fn.line(1);
    const zk::Value player = obj::o_Player.AsValue();
    if (fn.call(fun::instance_exists, player) && zk::On(player)[var::mHealth].Get() > 0.0)
        fn.callOn(fn.self[var::mGameTimer].Get(), var::Draw, zk::On(fn.self[var::mGamePlayState].Get())[var::mPanelScale].Get());
}
// OnResize = function() { (the timer placed) };
ZK_METHOD(SawSpawner, OnResize) { PlaceTimer(fn); }
// ShouldSpawnCollectible = function() { return mGameTimer.enabled; };
ZK_METHOD(SawSpawner, ShouldSpawnCollectible) { fn.ret(zk::On(fn.self[var::mGameTimer].Get())[var::enabled].Get()); }
// OnEvent = function(msg) {
//     var p = msg.parameters;
//     switch (msg.evt) {
//     case 13: mGameTimer.enabled = false; break;
//     case 16:
//         mGameTimer.AddTime(1); mGameTimer.Shake();
//         var scale = mGamePlayState.mPanelScale;
//         var trail = ds_map_find_value(pools, o_TimeCollectibleTrail).Spawn();
//         var pos = to_room_space(p.x, p.y, scale);
//         trail.SetPositions(pos[0], pos[1], mGameTimer.GetHeadPosition(scale), mGameTimer.y);
//         break;
//     }
// };
ZK_METHOD(SawSpawner, OnEvent) {
    fn.line(2);
    const zk::Value p = zk::On(fn.arg(0))[var::parameters];
    const zk::Value evt = zk::On(fn.arg(0))[var::evt];
    const zk::Value timer = fn.self[var::mGameTimer];
    if (evt == zk::Event(GameEvent::PLAYER_DIED)) {
        fn.line(4);
        zk::On(timer)[var::enabled] = zk::Value::Bool(false);
    } else if (evt == zk::Event(GameEvent::TIME_PICKUP_COLLECTED)) {
        fn.line(6);
        fn.callOn(timer, var::AddTime, 1.0);
        fn.callOn(timer, var::Shake);
        fn.line(7);
        const zk::Value scale = zk::On(fn.self[var::mGamePlayState].Get())[var::mPanelScale];
        fn.line(8);
        const zk::Value trail =
            fn.callOn(fn.call(fun::ds_map_find_value, zk::global[var::pools], obj::o_TimeCollectibleTrail), var::Spawn);
        fn.line(9);
        const zk::Value pos = fn.call(zkc_Script_to_room_space, zk::On(p)[var::x].Get(), zk::On(p)[var::y].Get(), scale);
        fn.line(10);
        fn.callOn(trail, var::SetPositions, zk::At(pos, 0), zk::At(pos, 1), fn.callOn(timer, var::GetHeadPosition, scale),
                  zk::On(timer)[var::y].Get());
    }
}

namespace {
// new SpawnerState(interval, counts), its rules and its way on bound to the spawner.
void AddStage(zk::Call& fn, zk::Value& stages, int32_t index, double interval, std::initializer_list<double> counts,
              CompiledScriptFunction rules, CompiledScriptFunction leave) {
    zk::Value array = zk::NewArray();
    int32_t i = 0;
    for (double count : counts) zk::Store(array, i++, count);
    zk::Value stage = zk::New(fn, zkc_Script_SpawnerState_code, interval, array);
    zk::Store(stages, index, stage);
    zk::On(stage)[var::rules] = fn.method(rules);
    zk::On(stage)[var::ToNextState] = fn.method(leave);
}
}  // namespace

// function SawSpawner(minX, maxX, playState) : BaseSpawner() constructor {
//     static OnRoomStart = ...; (UpdateTimer, Update, IsSawOverlapping, OnSpawn, Cleanup, Draw,
//                                DrawUI, OnResize, ShouldSpawnCollectible, OnEvent)
//     REF_ANGLE_MIN = 25; REF_ANGLE_MAX = 50; SPAWN_MIN_X = minX; SPAWN_MAX_X = maxX;
//     mElapsed = 1.5; mEnabled = true; mGamePlayState = playState; mGameTimer = new GameTimer(0, 0);
//     mSawSpeed = ds_map_create(); populate_vudirivud_speed(mSawSpeed);
//     mIsSuddenDeath = false; mSpawnCount = 0; mStateElapsed = 0; mNumSpawnsSinceLastSpecialSpawn = 0;
//     mSpawnStateIndex = 0;
//     mSpawnStates = [new SpawnerState(1.5, [1, 2]), ... (five stages)];
//     (each stage's rules and ToNextState, bound to the spawner)
//     mSawbladeIndex = clamp(saveData.sawbladeIndex, 0, 44);
//     if (saveData.sawbladeIndex == -1) mSawbladeIndex = sawblade_get_random_unlocked();
// }
ZK_CONSTRUCTOR(SawSpawner) {
    fn.constructor(zkc_Script_BaseSpawner_code, {{var::OnRoomStart, zkc_Method_SawSpawner_OnRoomStart},
                                                 {var::UpdateTimer, zkc_Method_SawSpawner_UpdateTimer},
                                                 {var::Update, zkc_Method_SawSpawner_Update},
                                                 {var::IsSawOverlapping, zkc_Method_SawSpawner_IsSawOverlapping},
                                                 {var::OnSpawn, zkc_Method_SawSpawner_OnSpawn},
                                                 {var::Cleanup, zkc_Method_SawSpawner_Cleanup},
                                                 {var::Draw, zkc_Method_SawSpawner_Draw},
                                                 {var::DrawUI, zkc_Method_SawSpawner_DrawUI},
                                                 {var::OnResize, zkc_Method_SawSpawner_OnResize},
                                                 {var::ShouldSpawnCollectible, zkc_Method_SawSpawner_ShouldSpawnCollectible},
                                                 {var::OnEvent, zkc_Method_SawSpawner_OnEvent}});
    fn.line(4);
    fn.self[var::REF_ANGLE_MIN] = 25.0;
    fn.self[var::REF_ANGLE_MAX] = 50.0;
    fn.self[var::SPAWN_MIN_X] = fn.arg(0);
    fn.self[var::SPAWN_MAX_X] = fn.arg(1);
    fn.line(5);
    fn.self[var::mElapsed] = 1.5;
    fn.self[var::mEnabled] = zk::Value::Bool(true);
    fn.self[var::mGamePlayState] = fn.arg(2);
    fn.self[var::mGameTimer] = zk::New(fn, zkc_Script_GameTimer_code, 0.0, 0.0);
    fn.line(6);
    const zk::Value speeds = fn.call(fun::ds_map_create);
    fn.self[var::mSawSpeed] = speeds;
    fn.call(zkc_Script_populate_vudirivud_speed, speeds);
    fn.line(7);
    fn.self[var::mIsSuddenDeath] = zk::Value::Bool(false);
    fn.self[var::mSpawnCount] = 0.0;
    fn.self[var::mStateElapsed] = 0.0;
    fn.self[var::mNumSpawnsSinceLastSpecialSpawn] = 0.0;
    fn.line(8);
    fn.self[var::mSpawnStateIndex] = 0.0;
    fn.line(9);
    zk::Value stages = zk::NewArray();
    AddStage(fn, stages, 0, 1.5, {1, 2}, zkc_Method_SawSpawner_EarlyRules, zkc_Method_SawSpawner_LeaveStage0);
    AddStage(fn, stages, 1, 1.25, {1, 1, 1, 2, 2, 2, 3}, zkc_Method_SawSpawner_EarlyRules,
             zkc_Method_SawSpawner_LeaveStage1);
    AddStage(fn, stages, 2, 1.0, {1, 1, 1, 2, 2, 2, 3}, zkc_Method_SawSpawner_MiddleRules,
             zkc_Method_SawSpawner_LeaveStage2);
    AddStage(fn, stages, 3, 1.0, {2, 2, 2, 2, 2, 1}, zkc_Method_SawSpawner_PlainRules, zkc_Method_SawSpawner_LeaveStage3);
    AddStage(fn, stages, 4, 0.75, {1, 1, 2, 2, 2, 3}, zkc_Method_SawSpawner_PlainRules,
             zkc_Method_SawSpawner_LeaveStage4);
    fn.self[var::mSpawnStates] = stages;
    fn.line(11);
    const zk::Value saved = zk::On(zk::global[var::saveData].Get())[var::sawbladeIndex];
    fn.self[var::mSawbladeIndex] = fn.call(fun::clamp, saved, 0.0, kLastBlade);
    fn.line(12);
    if (saved == -1.0) fn.self[var::mSawbladeIndex] = fn.call(zkc_Script_sawblade_get_random_unlocked);
}
