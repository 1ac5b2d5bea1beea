// Instance creation and pools: `instance_create` on the "Instances" layer,
// `ObjectPool` (parked, deactivated instances handed out by `Spawn`),
// `StructPool` (structs handed out in order by `Get` until `Reset`), and the
// map of a round's object pools, `pools`.
//   ---- instance_create
//   ---- ObjectPool
//   ---- StructPool
//   ---- The round's pools
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(pools)
ZK_VARIABLE(mType)
ZK_VARIABLE(mPoolSize)
ZK_VARIABLE(mPool)
ZK_VARIABLE(pool)
ZK_VARIABLE(index)
ZK_VARIABLE(type)
ZK_VARIABLE(size)
ZK_VARIABLE(Spawn)
ZK_VARIABLE(Start)
ZK_VARIABLE(Get)
ZK_VARIABLE(Reset)
ZK_FUNCTION(instance_create_layer)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(instance_activate_object)
ZK_FUNCTION(instance_deactivate_object)
ZK_FUNCTION(array_create)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_set)
ZK_FUNCTION(ds_map_size)
ZK_FUNCTION(ds_map_find_first)
ZK_FUNCTION(ds_map_find_next)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(floor)

// ---- instance_create

// function instance_create(x, y, obj) { return instance_create_layer(x, y, "Instances", obj); }
ZK_SCRIPT(instance_create) {
    fn.line(1);
    fn.ret(fn.call(fun::instance_create_layer, fn.arg(0), fn.arg(1), ZK_STR("Instances"), fn.arg(2)));
}

// ---- ObjectPool

namespace {
// A new parked instance of the pool's object in entry i, deactivated.
void Park(zk::Call& fn, const zk::Value& i) {
    zk::Value made = fn.call(zkc_Script_instance_create, -1000.0, -1000.0, fn.self[var::mType]);
    fn.self[var::mPool][i.Int()] = made;
    fn.call(fun::instance_deactivate_object, made);
}
}  // namespace

// Spawn = function() {
//     for (var i = 0; i < mPoolSize; i++) {
//         if (instance_exists(mPool[i])) continue;
//         instance_activate_object(mPool[i]);
//         mPool[i].Start();
//         return mPool[i];
//     }
//     for (var i = mPoolSize; i < mPoolSize * 2; i++) {
//         mPool[i] = instance_create(-1000, -1000, mType);
//         instance_deactivate_object(mPool[i]);
//     }
//     instance_activate_object(mPool[mPoolSize]);
//     mPool[mPoolSize].Start();
//     var spawned = mPool[mPoolSize];
//     mPoolSize *= 2;
//     return spawned;
// };
// The scan reads mPoolSize once: until it hands an instance out, nothing
// but instance_exists runs between its tests, and that cannot change it.
ZK_METHOD(ObjectPool, Spawn) {
    fn.line(2);
    const zk::Value scanned = fn.self[var::mPoolSize];
    for (zk::Value i = 0; i < scanned; ++i) {
        fn.line(3);
        zk::Value instance = fn.self[var::mPool][i.Int()];
        if (fn.call(fun::instance_exists, instance)) continue;
        fn.line(4);
        fn.call(fun::instance_activate_object, instance);
        fn.line(5);
        fn.callOn(instance, var::Start);
        fn.line(6);
        return fn.ret(instance);
    }
    fn.line(8);
    zk::Value size = fn.self[var::mPoolSize];
    for (zk::Value i = size; i < size * 2; ++i) Park(fn, i);
    fn.line(12);
    zk::Value spawned = fn.self[var::mPool][size.Int()];
    fn.call(fun::instance_activate_object, spawned);
    fn.line(13);
    fn.callOn(spawned, var::Start);
    fn.line(15);
    fn.self[var::mPoolSize] *= 2;
    fn.line(16);
    fn.ret(spawned);
}

// function ObjectPool(type, size) constructor {
//     static Spawn = function() { ... };
//     mType = type;
//     mPoolSize = size;
//     mPool = array_create(mPoolSize);
//     for (var i = 0; i < mPoolSize; i++) {
//         mPool[i] = instance_create(-1000, -1000, mType);
//         instance_deactivate_object(mPool[i]);
//     }
// }
ZK_CONSTRUCTOR(ObjectPool) {
    fn.constructor({{var::Spawn, zkc_Method_ObjectPool_Spawn}});
    fn.line(3);
    fn.self[var::mType] = fn.arg(0);
    fn.line(4);
    fn.self[var::mPoolSize] = fn.arg(1);
    fn.line(5);
    fn.self[var::mPool] = fn.call(fun::array_create, fn.self[var::mPoolSize]);
    fn.line(6);
    for (zk::Value i = 0; i < fn.self[var::mPoolSize].Get(); ++i) Park(fn, i);
}

// ---- StructPool

namespace {
void Grow(zk::Call& fn, const zk::Value& count) {
    const int32_t n = fn.call(fun::floor, count).Int();
    for (int32_t k = 0; k < n; ++k) fn.call(fun::ds_list_add, fn.self[var::pool], fn.call(fun::NewZKCObject, fn.self[var::type]));
}
}  // namespace

// Get = function() {
//     if (index >= size) {
//         repeat (size) ds_list_add(pool, type());
//         size *= 2;
//     }
//     return pool[| index++];
// };
ZK_METHOD(StructPool, Get) {
    fn.line(2);
    if (fn.self[var::index].Get() >= fn.self[var::size].Get()) {
        fn.line(3);
        Grow(fn, fn.self[var::size]);
        fn.line(4);
        fn.self[var::size] *= 2;
    }
    fn.line(6);
    zk::Value at = fn.self[var::index];
    fn.self[var::index] += 1;
    fn.ret(fn.call(fun::ds_list_find_value, fn.self[var::pool], at));
}

// Reset = function() { index = 0; };
ZK_METHOD(StructPool, Reset) {
    fn.line(1);
    fn.self[var::index] = 0;
}

// function StructPool(type, size) constructor {
//     static Get = ...; static Reset = ...;
//     pool = ds_list_create();
//     index = 0;
//     self.type = type;
//     self.size = size;
//     repeat (size) ds_list_add(pool, type());
// }
ZK_CONSTRUCTOR(StructPool) {
    fn.constructor({{var::Get, zkc_Method_StructPool_Get}, {var::Reset, zkc_Method_StructPool_Reset}});
    fn.line(3);
    fn.self[var::pool] = fn.call(fun::ds_list_create);
    fn.line(4);
    fn.self[var::index] = 0;
    fn.line(5);
    fn.self[var::type] = fn.arg(0);
    fn.line(6);
    fn.self[var::size] = fn.arg(1);
    fn.line(7);
    Grow(fn, fn.arg(1));
}

// function make_struct_pool(type, size) { return new StructPool(type, size); }
ZK_SCRIPT(make_struct_pool) {
    fn.line(1);
    fn.ret(zk::New(fn, zkc_Script_StructPool_code, fn.arg(0), fn.arg(1)));
}

// ---- The round's pools

namespace {
struct PoolRow {
    zk::ObjectId object;
    double size;
};
// Pools of every mode, in creation order; objects 44 and 15 (without events
// of their own) are known by index only.
constexpr PoolRow kEveryMode[] = {
    {obj::o_JumpFx, 5},       {zk::ObjectId{44}, 5},         {obj::o_DoubleJumpFx, 2},
    {obj::o_JumpedOverFx, 10}, {obj::o_BurstFx, 15},          {obj::o_LandFx, 5},
    {obj::o_SawFx, 10},        {obj::o_SawTrail, 50},         {obj::o_TrailFx, 20},
    {obj::o_GoldenGooseParticles, 10}, {obj::o_SpawnCollectibleFx, 10}, {obj::o_CollectibleFx2, 10},
    {obj::o_CollectibleFx3, 10}, {obj::o_TimeCollectibleTrail, 10},
};
constexpr PoolRow kClassic[] = {
    {obj::o_CollectibleFx1, 10}, {obj::o_Saw, 20}, {obj::o_TimeCollectible, 10}, {obj::o_TimeCollectibleTrail, 15},
};
constexpr PoolRow kBarrage[] = {
    {obj::o_BarrageCollectibleFx1, 2}, {obj::o_BarrageSaw, 20},         {zk::ObjectId{15}, 3},
    {obj::o_SawRedTrail, 40},          {obj::o_BarrageCollectible, 15}, {obj::o_HypeModeActivateFx, 1},
    {obj::o_HypeModeActivateOrb, 12},  {obj::o_DestroyedSawblade, 10},  {obj::o_SmokeFx, 50},
};
constexpr PoolRow kPhantom[] = {
    {obj::o_CollectibleFx1, 10}, {obj::o_Saw, 20}, {obj::o_PhantomPlayerFx, 2}, {obj::o_TimeCollectible, 15},
};

template <size_t N>
void AddPools(zk::Call& fn, const PoolRow (&rows)[N]) {
    zk::Value map = zk::global[var::pools];
    for (const PoolRow& row : rows) {
        zk::Value key = row.object.index == 44 || row.object.index == 15 ? zk::Value(static_cast<double>(row.object.index))
                                                                        : row.object.AsValue();
        fn.call(fun::ds_map_set, map, key, zk::New(fn, zkc_Script_ObjectPool_code, key, row.size));
    }
}
}  // namespace

// function init_pools(mode) {
//     if (mode == undefined) mode = 0;
//     pools = ds_map_create();
//     ds_map_set(pools, o_JumpFx, new ObjectPool(o_JumpFx, 5)); ... (every mode)
//     if (mode == 0) { ... } else if (mode == 1) { ... } else if (mode == 2) { ... }
// }
ZK_SCRIPT(init_pools) {
    fn.line(2);
    zk::Value mode = fn.call(fun::is_undefined, fn.arg(0)) ? zk::Value(0.0) : fn.arg(0);
    fn.line(3);
    zk::global[var::pools] = fn.call(fun::ds_map_create);
    fn.line(4);
    AddPools(fn, kEveryMode);
    fn.line(19);
    if (mode == 0) AddPools(fn, kClassic);
    else if (mode == 1) AddPools(fn, kPhantom);
    else if (mode == 2) AddPools(fn, kBarrage);
}

// function destroy_pools() {
//     var n = ds_map_size(pools), key = ds_map_find_first(pools);
//     for (var i = 0; i < n; i++) { ds_map_set(pools, key, undefined); key = ds_map_find_next(pools, key); }
//     ds_map_destroy(pools);
// }
ZK_SCRIPT(destroy_pools) {
    fn.line(2);
    zk::Value map = zk::global[var::pools];
    zk::Value n = fn.call(fun::ds_map_size, map);
    zk::Value key = fn.call(fun::ds_map_find_first, map);
    fn.line(3);
    for (zk::Value i = 0; i < n; ++i) {
        fn.call(fun::ds_map_set, map, key, zk::Value::Undefined());
        key = fn.call(fun::ds_map_find_next, map, key);
    }
    fn.line(4);
    fn.call(fun::ds_map_destroy, map);
}
