// Collisions at constant density: N instances of o_Ball (8 x 8 boxes, a
// Collision event with o_Ball) move across an area of 400 square pixels per
// instance, wrapping at its edges, and each asks place_meeting once per
// frame. Reported per instance: the collision event phase alone (with the
// moves and queries of the frame), whole frames, and an all-pairs test of
// the same instances for what the tree saves. The phase runs twice: with
// the instances created at random places, and created along rows; and once
// more with the moves and queries made by the instances' own Step events
// (o_Walker), through the step phase's walk, as a game runs them.
#include "Code/VM_ExecGC.h"
#include "Code/ZK_Kit.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_Main.h"
#include "MainThread.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Pack_Game.h"
#include "Room/Room_Types.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Run/Run_Step.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"
#include "Base/Runner_FormLayout.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_BuiltIn.h"
#include "BenchMain.h"
#include "BenchObjects.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

int64_t g_BenchCollisions = 0;

// The Collision event of o_Ball with o_Ball: counts the meeting.
ZK_EVENT(o_Ball, Collision, 0) { ++g_BenchCollisions; }

// o_Walker, the same ball moved by its own Step event.
float g_BenchSide = 0.0f;
void Bench_MoveAndAsk(CInstance* b, float side);
ZK_EVENT(o_Walker, Collision, 1) { ++g_BenchCollisions; }
ZK_EVENT(o_Walker, Step, 0) { Bench_MoveAndAsk(static_cast<CInstance*>(fn.self.Object()), g_BenchSide); }

// A ball moves on (wrapping) and asks place_meeting one pixel ahead.
void Bench_MoveAndAsk(CInstance* b, float side) {
    float x = b->i_x + b->i_hspeed, y = b->i_y + b->i_vspeed;
    if (x < 0.0f) x += side;
    if (x >= side) x -= side;
    if (y < 0.0f) y += side;
    if (y >= side) y -= side;
    b->SetPosition(x, y);
    benchmark::DoNotOptimize(Command_PlaceMeeting(b, b->i_objectindex, x + 1.0f, y));
}

namespace {

struct World {
    CompiledGameDescriptor descriptor{};
    std::vector<uint8_t> image;
    CRoom* room = nullptr;

    World() {
        Thread_MarkMainThread();
        Variable_BuiltIn_Init();
        CompiledGame_Describe(&descriptor);
        g_pCompiledGame = &descriptor;
        for (int32_t i = 0; CompiledVariable* v = descriptor.m_variables[i]; ++i) v->m_slot = Variable_BuiltIn_Find(v->m_name);
        Sprite_Init();
        const int32_t sprite = Sprite_AddEmpty();
        CSprite* s = Sprite_Data(sprite);
        s->m_numb = 1;
        s->m_width = s->m_height = 8;
        s->m_bboxRight = s->m_bboxBottom = 7.0f;
        s->m_collisionKind = SPRITE_COLLISION_BOX;
        Pack::Game game;
        Pack::Object ball;
        ball.name = "o_Ball";
        ball.sprite = sprite;
        ball.events = {Pack::ObjectEvent{EVENT_COLLISION, 0, zkc_Object_o_Ball_Collision_0_code.CodeIndex(), true}};
        Pack::Object walker = ball;
        walker.name = "o_Walker";
        walker.events = {
            Pack::ObjectEvent{EVENT_COLLISION, 1, zkc_Object_o_Walker_Collision_1_code.CodeIndex(), true},
            Pack::ObjectEvent{EVENT_STEP, 0, zkc_Object_o_Walker_Step_0_code.CodeIndex(), true}};
        game.objects = {ball, walker};
        Bench_LoadObjects(game, &image);
        room = new CRoom();
        Run_Room = room;
        NewRoom = -1;
        FrameClock_SetFPS(60);
        Run_ResetFrameTiming();
        g_FrameTiming.waitEnabled = false;
        GameRunning = true;
        g_GCCollect.m_automatic = false;
    }
};

World& Setup() {
    static World world;
    return world;
}

struct Balls {
    std::vector<CInstance*> all;
    float side = 0.0f;
};

// The instances in creation order, which is the order their scripts run
// in: at random places, or along rows 32 pixels high (back and forth), so
// that each instance's neighbours in the tree were touched just before.
enum class Order { Random, Rows };

Balls Populate(int32_t count, Order order = Order::Random, int32_t object = 0) {
    Balls balls;
    balls.side = std::sqrt(400.0f * static_cast<float>(count));
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> pos(0.0f, balls.side), speed(-2.0f, 2.0f);
    struct Start {
        float x, y, hspeed, vspeed;
    };
    std::vector<Start> starts(static_cast<size_t>(count));
    for (Start& s : starts) {
        s.x = pos(rng);
        s.y = pos(rng);
        s.hspeed = speed(rng);
        s.vspeed = speed(rng);
    }
    if (order == Order::Rows)
        std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) {
            const auto rowA = static_cast<int32_t>(a.y / 32.0f), rowB = static_cast<int32_t>(b.y / 32.0f);
            if (rowA != rowB) return rowA < rowB;
            return rowA % 2 ? a.x > b.x : a.x < b.x;
        });
    for (const Start& s : starts) {
        CInstance* b = Setup().room->CreateInstance(object, s.x, s.y);
        b->SetHspeed(s.hspeed);
        b->SetVspeed(s.vspeed);
        b->m_Instflags &= ~INSTANCE_VISIBLE;  // the frames measure the step, not drawing
        balls.all.push_back(b);
    }
    return balls;
}

void DestroyAll() {
    CRoom* room = Setup().room;
    for (CInstance* i = room->m_active.m_pFirst; i; i = i->m_pNext) i->m_Instflags |= INSTANCE_DESTROYED;
    ++g_InstanceDestroyMarks;
    room->RemoveDeadInstances();
}

// Every ball moves on and asks, in creation order.
void MoveAndAsk(const Balls& balls) {
    for (CInstance* b : balls.all) Bench_MoveAndAsk(b, balls.side);
}

void PerInstance(benchmark::State& state, int64_t count) {
    state.counters["ns_per_instance"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(count),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["meetings_per_frame"] =
        static_cast<double>(g_BenchCollisions) / static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}

void CollisionPhase(benchmark::State& state, Order order) {
    const auto count = static_cast<int32_t>(state.range(0));
    const Balls balls = Populate(count, order);
    g_BenchCollisions = 0;
    for (auto _ : state) {
        MoveAndAsk(balls);
        HandleCollision();
    }
    PerInstance(state, count);
    DestroyAll();
}
void BM_CollisionPhase(benchmark::State& state) { CollisionPhase(state, Order::Random); }
// At least two seconds each: a frame of 100,000 takes about half a second.
BENCHMARK(BM_CollisionPhase)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The collision event phase alone (the scripts' moves and queries run
// untimed): its searches, the pairs and the events, apart from the tree
// upkeep the scripts' place_meeting calls do.
void BM_CollisionEventPhaseAlone(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const Balls balls = Populate(count);
    g_BenchCollisions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MoveAndAsk(balls);
        state.ResumeTiming();
        HandleCollision();
    }
    PerInstance(state, count);
    DestroyAll();
}
BENCHMARK(BM_CollisionEventPhaseAlone)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same phase with the instances created along rows: the work of the
// tree apart from the cache misses that scripts running in random places
// cost once the tree and the instances outgrow the caches.
void BM_CollisionPhaseAlongRows(benchmark::State& state) { CollisionPhase(state, Order::Rows); }
BENCHMARK(BM_CollisionPhaseAlongRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The phase with the moves and queries made by the Step events of o_Walker
// (the step phase's walk over the object's instances, in creation order).
void BM_CollisionPhaseStepEvent(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const Balls balls = Populate(count, Order::Random, 1);
    g_BenchSide = balls.side;
    g_BenchCollisions = 0;
    for (auto _ : state) {
        HandleStep(0);
        HandleCollision();
    }
    PerInstance(state, count);
    DestroyAll();
}
BENCHMARK(BM_CollisionPhaseStepEvent)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_CollisionFrame(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const Balls balls = Populate(count);
    g_BenchCollisions = 0;
    for (auto _ : state) {
        MoveAndAsk(balls);
        Runner_Frame();
    }
    PerInstance(state, count);
    DestroyAll();
}
BENCHMARK(BM_CollisionFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Every pair tested once, without the tree.
void BM_CollisionAllPairs(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const Balls balls = Populate(count);
    g_BenchCollisions = 0;
    for (auto _ : state) {
        MoveAndAsk(balls);
        for (size_t i = 0; i < balls.all.size(); ++i)
            for (size_t j = i + 1; j < balls.all.size(); ++j)
                if (Collision_Instance(balls.all[i], balls.all[j], true)) ++g_BenchCollisions;
    }
    PerInstance(state, count);
    DestroyAll();
}
BENCHMARK(BM_CollisionAllPairs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

ZENTRIK_BENCHMARK_MAIN()
