// Tilemap cells from compiled code: tilemap_get and tilemap_set through the
// built-in table's call path (a room with a 64 x 64 tilemap among a hundred
// other elements, so a lookup that missed the element cache would search),
// beside tile_get_index, which takes the same path and looks nothing up.
#include "BenchMain.h"

#include "Code/Code_Function.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCall.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Room/Room_Types.h"
#include "Run/Run_Registrars.h"

#include <benchmark/benchmark.h>

namespace {

// The world the three benchmarks share: the room, the tilemap's element id and the function ids
// looked up by name. The room stays allocated until the process ends.
struct Setup {
    CRoom* room = nullptr;
    int32_t map = -1;
    int32_t get = -1, set = -1, index = -1;

    Setup() {
        Thread_MarkMainThread();
        // Registration must come before the lookups, which find the built-ins by name.
        Room_Layers_RegisterBuiltins();
        FindFunctionId("tilemap_get", &get);
        FindFunctionId("tilemap_set", &set);
        FindFunctionId("tile_get_index", &index);
        CLayerManager::InitPools();
        room = new CRoom();
        Run_Room = room;
        CLayer* layer = CLayerManager::AddLayer(room, 0, "Tiles");
        // Fifty sprite elements go in before the tilemap and fifty after it, so it sits in the
        // middle of the layer's additions.
        for (int32_t i = 0; i < 50; ++i) CLayerManager::AddElement(room, layer, CLayerManager::GetNewSpriteElement(), true);
        auto* e = static_cast<CLayerTilemapElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_TILEMAP));
        e->m_mapWidth = e->m_mapHeight = 64;
        e->m_pTiles = static_cast<uint32_t*>(MM_CALLOC(sizeof(uint32_t) * 64 * 64));
        map = CLayerManager::AddElement(room, layer, e, true);
        for (int32_t i = 0; i < 50; ++i) CLayerManager::AddElement(room, layer, CLayerManager::GetNewSpriteElement(), true);
    }
};

// Built on the first call and reused afterwards; each benchmark calls it before its loop, so the
// setup is not timed.
Setup& World() {
    static Setup s_setup;
    return s_setup;
}

RValue Number(double v) {
    RValue r{};
    r.val = v;
    r.kind = KIND_NUMBER;
    return r;
}

void BM_TilemapGet(benchmark::State& state) {
    Setup& w = World();
    RValue a[3] = {Number(w.map), Number(0), Number(0)};
    // The pointers stay fixed while the loops rewrite the values behind them, so a call costs no
    // rebuilding of its arguments.
    RValue* args[3] = {&a[0], &a[1], &a[2]};
    RValue result = Number(0);
    int32_t i = 0;
    for (auto _ : state) {
        // Walks the map row by row: i = 65 reads cell (1, 1), and after 4096 calls the walk starts
        // again at (0, 0).
        a[1].val = i & 63;
        a[2].val = (i >> 6) & 63;
        ++i;
        CallBuiltinByIndex(nullptr, nullptr, &result, 3, w.get, args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_TilemapGet);

void BM_TilemapSet(benchmark::State& state) {
    Setup& w = World();
    RValue a[4] = {Number(w.map), Number(0), Number(0), Number(0)};
    RValue* args[4] = {&a[0], &a[1], &a[2], &a[3]};
    RValue result = Number(0);
    int32_t i = 0;
    for (auto _ : state) {
        // The written value stays 0 until i reaches 0x10000000 (268,435,456); the cell walk is the
        // same as in the get benchmark, one argument further along.
        a[1].val = i & 0x10000000;
        a[2].val = i & 63;
        a[3].val = (i >> 6) & 63;
        ++i;
        CallBuiltinByIndex(nullptr, nullptr, &result, 4, w.set, args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_TilemapSet);

void BM_TileGetIndex(benchmark::State& state) {
    Setup& w = World();
    RValue a[1] = {Number(0)};
    RValue* args[1] = {&a[0]};
    RValue result = Number(0);
    int32_t i = 0;
    for (auto _ : state) {
        // The argument runs from 0 to 524,287 and then wraps to 0.
        a[0].val = i++ & 0x7FFFF;
        CallBuiltinByIndex(nullptr, nullptr, &result, 1, w.index, args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_TileGetIndex);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
