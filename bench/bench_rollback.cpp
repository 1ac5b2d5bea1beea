// Saving and loading a rollback state of 100 managed instances with 8
// variables each (numbers, a text, a bool, a struct of their own, an array of
// four and a reference to another instance), beside one frame of the same
// room (each instance with a compiled Step event), in one run. The state's
// size in bytes is a counter of the save. Then the same room as a sync-test
// game: each displayed frame simulates the step, saves, loads the frame
// before, simulates it again and saves and checksums it, so its rate is the
// rate of re-simulated frames; the plain step and the checksum alone stand
// beside it.
#include "Code/Code_Function.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecGC.h"
#include "Code/ZK_Kit.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Main.h"
#include "MainThread.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Base/Run_RollbackState.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_FormCompiled.h"
#include "Variable/Variable_BuiltIn.h"
#include "multiplayer/Rollback_Frames.h"
#include "multiplayer/Rollback_Game.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Session.h"
#include "Run/Run_Step.h"
#include "BenchMain.h"
#include "BenchMovers.h"
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <memory>
#include <vector>

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(hspeed)

ZK_EVENT(o_Mover, Step, 0) { fn.self[var::x] += fn.self[var::hspeed]; }

namespace {

constexpr int32_t kInstances = 100;

struct World : bench::MoverWorld {
    std::vector<uint8_t> block;
    std::vector<int32_t> ids;

    World() {
        std::vector<CInstance*> made;
        for (int32_t i = 0; i < kInstances; ++i) {
            made.push_back(Add(bench::kMover, static_cast<float>(i)));
            made.back()->m_Instflags |= INSTANCE_MANAGED;
        }
        for (int32_t i = 0; i < kInstances; ++i) {
            auto set = [&](const char* name, const zk::Value& value) { zk::AsObject(made[i])->SetVarValue(name, &value, 0); };
            set("hp", zk::Value(100.0));
            set("speed", zk::Value(2.5 + i));
            set("name", zk::Value::String("blade"));
            set("alive", zk::Value::Bool(true));
            zk::Value point = zk::NewStruct();
            zk::Member(point.pObj, Variable_GetOrAddSlot(nullptr, "px")) = zk::Value(1.0 * i);
            zk::Member(point.pObj, Variable_GetOrAddSlot(nullptr, "py")) = zk::Value(2.0 * i);
            set("point", point);
            zk::Value list = zk::NewArray();
            for (int k = 0; k < 4; ++k) zk::Store(list, k, zk::Value(static_cast<double>(k)));
            set("list", list);
            RValue ref;
            ref.v64 = RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(made[(i + 1) % kInstances]->i_id));
            ref.flags = 0;
            ref.kind = KIND_REF;
            set("next", zk::Value(ref));
            set("score", zk::Value(0.0));
        }
        Run_SetFrameNumber(1);
    }
};

World& Setup() {
    static World world;
    return world;
}

void Save(World& world) {
    uint8_t* block = nullptr;
    int32_t* ids = nullptr;
    int32_t length = 0, idBytes = 0;
    if (!Rollback_SaveGameState(&block, &length, &ids, &idBytes)) std::abort();
    world.block.assign(block, block + length);
    world.ids.assign(ids, ids + idBytes / 4);
    Rollback_FreeStateBuffer(block);
    Rollback_FreeStateBuffer(ids);
}

void BM_RollbackSave(benchmark::State& state) {
    World& world = Setup();
    for (auto _ : state) Save(world);
    state.counters["bytes"] = static_cast<double>(world.block.size());
}
BENCHMARK(BM_RollbackSave)->Unit(benchmark::kMicrosecond);

void BM_RollbackLoad(benchmark::State& state) {
    World& world = Setup();
    Save(world);
    for (auto _ : state)
        if (!Rollback_LoadGameState(world.block.data(), static_cast<int32_t>(world.block.size()), world.ids.data()))
            std::abort();
}
BENCHMARK(BM_RollbackLoad)->Unit(benchmark::kMicrosecond);

void BM_RollbackFrame(benchmark::State& state) {
    Setup();
    for (auto _ : state) Runner_Frame();
}
BENCHMARK(BM_RollbackFrame)->Unit(benchmark::kMicrosecond);

// One game step of the room, as the rollback layer runs it.
void BM_RollbackStep(benchmark::State& state) {
    Setup();
    for (auto _ : state) Run_Update();
}
BENCHMARK(BM_RollbackStep)->Unit(benchmark::kMicrosecond);

// The checksum the sync test compares states by.
void BM_RollbackChecksum(benchmark::State& state) {
    World& world = Setup();
    Save(world);
    uLong crc = 0;
    for (auto _ : state) crc = crc32(0L, world.block.data(), static_cast<uInt>(world.block.size()));
    benchmark::DoNotOptimize(crc);
}
BENCHMARK(BM_RollbackChecksum)->Unit(benchmark::kMicrosecond);

// A sync-test game of one player over the room, running.
void StartSyncTest() {
    if (g_RollbackSessions) return;
    Rollback_DefaultInputs();
    g_RollbackGame.players = 1;
    g_RollbackGame.localPlayer = 0;
    g_RollbackGame.config.sessionType = ROLLBACK_SYNC_TEST;
    g_RollbackSessions = std::make_unique<RollbackSessionHolder>();
    g_RollbackSessions->StartSyncTest(Rollback_GetCallbacks(), "zentrik", 1, Rollback_GetInputSize(), false, false);
    g_RollbackSessions->Idle();  // the game runs from its first poll
    Run_SetRollbackActive(true);
}

// One displayed frame of the sync test: step, save, load, step again, save,
// compare. Its rate is re-simulated frames per second.
void BM_RollbackSyncTestFrame(benchmark::State& state) {
    Setup();
    StartSyncTest();
    for (auto _ : state)
        if (!Rollback_SimulateFrame()) std::abort();
    state.counters["resimulated"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RollbackSyncTestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
