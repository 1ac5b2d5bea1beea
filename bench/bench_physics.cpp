// The physics world's update beside the library's own loop: N dynamic 1 m
// boxes fall in a grid into a static container (a floor and two walls) and
// pile up, at 60 Hz with 10 velocity and 10 position iterations. The plain
// loop is the library's Step and ClearForces on the same bodies; ours is
// CPhysicsWorld::Update (previous positions, the step, the write-back to the
// instances, the recorded contacts and their Collision events), with
// Collision events of the boxes among themselves and with the container, so
// every contact becomes two events. Both run the same fixed number of steps
// from the same start, so they simulate the same piles; time per step.
#include "Code/VM_ExecGC.h"
#include "Code/ZK_Kit.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Main.h"
#include "MainThread.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Pack_Game.h"
#include "Physics/PhysicsFixture_Class.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Physics/Physics_Box2D.h"
#include "Room/Room_Types.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"
#include "Base/Runner_FormLayout.h"
#include "Variable/Variable_BuiltIn.h"
#include "BenchMain.h"
#include "BenchObjects.h"
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

int64_t g_BenchPhysicsEvents = 0;

// Collision events of o_PBox with o_PBox (0) and with o_PWall (1): each counts.
ZK_EVENT(o_PBox, Collision, 0) { ++g_BenchPhysicsEvents; }
ZK_EVENT(o_PBox, Collision, 1) { ++g_BenchPhysicsEvents; }

namespace {

constexpr float kScale = 0.1f;  // metres per pixel
constexpr int32_t kColumns = 40;
constexpr float kSpacing = 1.25f;
constexpr float kInner = kColumns * kSpacing;  // the container's inner width
constexpr int kSteps = 600;                    // ten seconds of the pile

struct Runtime {
    CompiledGameDescriptor descriptor{};
    std::vector<uint8_t> image;
    CRoom* room = nullptr;

    Runtime() {
        Thread_MarkMainThread();
        Variable_BuiltIn_Init();
        CompiledGame_Describe(&descriptor);
        g_pCompiledGame = &descriptor;
        for (int32_t i = 0; CompiledVariable* v = descriptor.m_variables[i]; ++i) v->m_slot = Variable_BuiltIn_Find(v->m_name);
        Pack::Game game;
        Pack::Object box, wall;
        box.name = "o_PBox";
        box.events = {Pack::ObjectEvent{EVENT_COLLISION, 0, zkc_Object_o_PBox_Collision_0_code.CodeIndex(), true},
                      Pack::ObjectEvent{EVENT_COLLISION, 1, zkc_Object_o_PBox_Collision_1_code.CodeIndex(), true}};
        wall.name = "o_PWall";
        game.objects = {box, wall};
        Bench_LoadObjects(game, &image);
        room = new CRoom();
        Run_Room = room;
        NewRoom = -1;
        FrameClock_SetFPS(60);
        GameRunning = true;
        g_GCCollect.m_automatic = false;
    }
};

Runtime& Setup() {
    static Runtime runtime;
    return runtime;
}

// The scene in metres: static boxes (centre, half sizes) and the dynamic
// boxes' centres.
struct Box {
    float x, y, hw, hh;
};

std::vector<Box> Walls(int32_t count) {
    const float height = static_cast<float>(count / kColumns + 2) * kSpacing;
    return {{kInner / 2, 0.5f, kInner / 2 + 1.0f, 0.5f},
            {-0.5f, -height / 2, 0.5f, height / 2 + 1.0f},
            {kInner + 0.5f, -height / 2, 0.5f, height / 2 + 1.0f}};
}

std::vector<b2Vec2> Boxes(int32_t count) {
    std::vector<b2Vec2> at;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t row = i / kColumns, column = i % kColumns;
        // Odd rows shifted a little, so the pile does not stand in columns.
        at.emplace_back((static_cast<float>(column) + 0.5f) * kSpacing + (row % 2 ? 0.1f : -0.1f),
                        -(static_cast<float>(row) + 1.0f) * kSpacing);
    }
    return at;
}

void BM_PlainLoop(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    b2World world(b2Vec2(0.0f, 10.0f));
    for (const Box& w : Walls(count)) {
        b2BodyDef def;
        def.position.Set(w.x, w.y);
        b2PolygonShape shape;
        shape.SetAsBox(w.hw, w.hh);
        world.CreateBody(&def)->CreateFixture(&shape, 0.0f);
    }
    for (const b2Vec2& p : Boxes(count)) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = p;
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1.0f;
        fixture.friction = 0.2f;
        world.CreateBody(&def)->CreateFixture(&fixture);
    }
    for (auto _ : state) {
        world.Step(1.0f / 60.0f, 10, 10);
        world.ClearForces();
    }
    state.counters["contacts"] = world.GetContactCount();
}
BENCHMARK(BM_PlainLoop)->Arg(1000)->Arg(4000)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

CInstance* Bind(int32_t object, const Box& b, float density) {
    CInstance* instance = Setup().room->CreateInstance(object, b.x / kScale, b.y / kScale);
    CPhysicsFixture* d = PhysicsFixture_Create();
    d->SetBoxShape(b.hw, b.hh);
    d->m_density = density;
    d->m_friction = 0.2f;
    d->m_linearDamping = 0.0f;
    d->m_angularDamping = 0.0f;
    Run_Room->m_pPhysicsWorld->BindFixture(d, instance, 0, 0.0f, 0.0f);
    PhysicsFixture_Delete(d->m_id);
    return instance;
}

void BM_Update(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    CRoom* room = Setup().room;
    room->m_pPhysicsWorld = new CPhysicsWorld(60, kScale);
    room->m_pPhysicsWorld->SetGravity(0.0f, 10.0f);
    for (const Box& w : Walls(count)) Bind(1, w, 0.0f);
    for (const b2Vec2& p : Boxes(count)) Bind(0, {p.x, p.y, 0.5f, 0.5f}, 1.0f);
    g_BenchPhysicsEvents = 0;
    for (auto _ : state) room->m_pPhysicsWorld->Update(60, false);
    state.counters["contacts"] = room->m_pPhysicsWorld->m_pWorld->GetContactCount();
    state.counters["events_per_step"] = static_cast<double>(g_BenchPhysicsEvents) / kSteps;
    delete room->m_pPhysicsWorld;
    room->m_pPhysicsWorld = nullptr;
    for (CInstance* i = room->m_active.m_pFirst; i; i = i->m_pNext) i->m_Instflags |= INSTANCE_DESTROYED;
    ++g_InstanceDestroyMarks;
    room->RemoveDeadInstances();
}
BENCHMARK(BM_Update)->Arg(1000)->Arg(4000)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
