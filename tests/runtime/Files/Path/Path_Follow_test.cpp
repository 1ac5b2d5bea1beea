// An instance following a smooth closed path read from a file the packing
// tool wrote, frame by frame through the game step's movement phase: every
// frame it stands where the path's position lookup says, and it goes round
// more than once; a path started in the Step event moves in that step.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_MainSerialise.h"
#include "Function/Function_GameMotion.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Run/Run_Step.h"
#include "support/BuiltinCall.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace objtest {
namespace {

struct PathFollow : World {
    void SetUp() override {
        World::SetUp();
        Path_Init();
        Pack::Game game;
        Pack::Object mover;
        mover.name = "o_Mover";
        mover.events = {Event(EVENT_STEP, 0, CodeA())};
        game.objects = {mover};
        Pack::Path loop;
        loop.name = "pth_loop";
        loop.kind = 1;
        loop.closed = true;
        loop.precision = 4;
        // Half the corners slow the follower down to half speed.
        loop.points = {{100, 100, 100}, {300, 100, 50}, {300, 250, 100}, {100, 250, 50}};
        game.paths = {loop};
        m_bytes = formtest::Write(game);
        m_image = std::make_unique<formtest::ExactImage>(m_bytes);
        ASSERT_TRUE(LoadGameHeader(m_image->data(), m_image->size()));
        const uint32_t objects = formtest::ChunkBody(m_bytes, FormLayout::Tag::OBJT);
        ASSERT_TRUE(Object_Load(m_image->data() + objects, formtest::ReadU32(m_bytes, objects - 4), m_image->data()));
        const uint32_t paths = formtest::ChunkBody(m_bytes, FormLayout::Tag::PATH);
        ASSERT_TRUE(Path_Load(m_image->data() + paths, formtest::ReadU32(m_bytes, paths - 4), m_image->data()))
            << GameFile_GetError();
        ObjectLists();
        m_self = Place(0, 7, 9);
    }
    void TearDown() override {
        Path_Init();
        World::TearDown();
    }
    std::vector<uint8_t> m_bytes;
    CInstance* m_self = nullptr;
};

TEST_F(PathFollow, AnInstanceStandsOnTheSmoothClosedPathEveryFrame) {
    const int32_t index = Path_Find("pth_loop");
    ASSERT_EQ(index, 0);
    const CPath* path = Path_GetData(index);
    ASSERT_GT(path->GetComputedCount(), 20);
    RValue args[4];
    for (RValue& a : args) RValue_SetUndefined(&a);
    args[0].val = index;
    args[1].val = 6;  // speed
    args[2].val = 1;  // restart at the end
    args[3].val = 1;  // absolute
    for (RValue& a : args) a.kind = KIND_NUMBER;
    testbuiltins::Result unused;
    F_PathStart(unused.v, m_self, m_self, 4, args);
    float x, y, speed;
    path->GetPosition(0, &x, &y, &speed);
    EXPECT_EQ(m_self->i_x, x);
    EXPECT_EQ(m_self->i_y, y);

    const int frames = static_cast<int>(2.5f * path->GetLength() / 6.0f * 1.5f);
    float previous = 0;
    int laps = 0;
    for (int frame = 0; frame < frames; ++frame) {
        HandleInstanceMovement(true);
        const float t = m_self->pPath->i_pathposition;
        path->GetPosition(t, &x, &y, &speed);
        ASSERT_EQ(m_self->i_x, x) << "frame " << frame;
        ASSERT_EQ(m_self->i_y, y) << "frame " << frame;
        // The step along the path follows the relative speed where it stands.
        if (t < previous) ++laps;
        previous = t;
        EXPECT_EQ(m_self->i_speed, 0);
    }
    EXPECT_GE(laps, 2);
    EXPECT_EQ(m_self->pPath->i_pathindex, index);
}

// The path step as the rules give it, with plain lookups: what a follower
// must reach every frame whatever it remembers between steps.
struct Reference {
    int32_t path;
    float position, speed, scale, orientation, xstart, ystart;
    int32_t end;

    // Answers the target position.
    void Step(float* x, float* y) {
        const CPath* p = Path_GetData(path);
        const float o = orientation * INSTANCE_DEG_TO_RAD;
        position = std::clamp(position + p->SpeedPosition(position) / (100.0f * scale) * speed / p->GetLength(),
                              0.0f, 1.0f);
        if (end == 1 && position >= 1.0f && speed > 0) position = 0.0f;
        if (end == 1 && position <= 0.0f && speed < 0) position = 1.0f;
        if (end == 3 && position >= 1.0f && speed > 0) speed = -std::fabs(speed);
        if (end == 3 && position <= 0.0f && speed < 0) speed = std::fabs(speed);
        const float dx = p->XPosition(position) - p->XPosition(0), dy = p->YPosition(position) - p->YPosition(0);
        *x = xstart + scale * (dx * std::cos(o) + dy * std::sin(o));
        *y = ystart + scale * (dy * std::cos(o) - dx * std::sin(o));
    }
};

// A follower remembers the point speed where it stands, the segment it
// found last, the position its next step reaches and its orientation's
// cosine and sine, and leaves its direction to be computed when read. None
// of it may show: scripts moving the position (by a little and by a lot),
// the path edited, reversed or exchanged while followed, the path speed,
// scale, orientation and end action changed, give every frame the
// positions, path position, direction and zero speeds of the plain rules.
// No path runs when the step begins: one started in the Step event moves in
// the same step's motion phase.
TEST_F(PathFollow, APathStartedInTheStepMovesInThatStep) {
    m_hooks[0] = [](CInstance* self, CInstance*) {
        if (g_EventType == EVENT_STEP && g_EventNumber == 0) self->StartPath(0, false, 0, 6.0f, 1.0f, 0.0f);
    };
    Run_Update();
    ASSERT_NE(m_self->pPath, nullptr);
    EXPECT_GT(m_self->pPath->i_pathposition, 0.0f) << "the path waits for the next step";
}

TEST_F(PathFollow, WhatAFollowerRemembersNeverShowsWhenScriptsChangeThePath) {
    const int32_t smooth = Path_Find("pth_loop");
    // A straight square (steps along the axes) and a smooth open zigzag.
    const int32_t square = Path_Add();
    for (auto [x, y] : {std::pair{0, 0}, {120, 0}, {120, 120}, {0, 120}}) Path_GetData(square)->AddPoint(x, y, 100);
    const int32_t zigzag = Path_Add();
    CPath* z = Path_GetData(zigzag);
    z->SetKind(PATH_KIND_SMOOTH);
    z->SetClosed(false);
    for (int i = 0; i < 9; ++i) z->AddPoint(i * 30.0f, (i % 2) * 45.0f - 10.0f, 40.0f + 20.0f * (i % 3));

    m_self->StartPath(smooth, true, 1, 5.0f, 1.0f, 0.0f);
    Reference ref{smooth, 0, 5, 1, 0, m_self->i_x, m_self->i_y, 1};
    auto edit = [&](int frame) {
        InstancePath* b = m_self->pPath;
        switch (frame) {
        case 30: b->i_pathposition = ref.position = 0.01f + ref.position; break;  // a little on
        case 50: m_self->SetPathPosition(ref.position = 0.9f); break;             // far on
        case 70: m_self->SetPathPosition(ref.position = 0.05f); break;            // far back
        case 90: Path_GetData(smooth)->Reverse(); break;
        case 110: Path_GetData(smooth)->ChangePoint(1, 320, 90, 150); break;
        case 130: b->i_pathorientation = ref.orientation = 90.0f; break;
        case 150: b->i_pathorientation = ref.orientation = -0.0f; break;
        case 170:
            m_self->SetPathIndex(ref.path = square);
            b->i_pathscale = ref.scale = 0.5f;
            break;
        case 190: b->i_pathspeed = ref.speed = 3.5f; break;  // what the next step reaches changes
        case 230: m_self->SetPathPosition(ref.position = 0.625f); break;
        case 245: b->i_pathscale = ref.scale = 0.75f; break;
        case 260:
            m_self->SetPathIndex(ref.path = zigzag);
            b->i_pathend = ref.end = 3;
            b->i_pathorientation = ref.orientation = 30.0f;
            b->i_pathscale = ref.scale = 1.5f;
            break;
        case 300: z->Shift(7, -3); break;
        case 320: m_self->SetPathPosition(ref.position = 0.97f); break;
        case 360: b->i_pathspeed = ref.speed = -2.5f; break;
        }
    };
    for (int frame = 0; frame < 420; ++frame) {
        edit(frame);
        const float x0 = m_self->i_x, y0 = m_self->i_y, h0 = m_self->i_hspeed, v0 = m_self->i_vspeed;
        HandleInstanceMovement(true);
        float x, y;
        ref.Step(&x, &y);
        ASSERT_EQ(m_self->pPath->i_pathposition, ref.position) << "frame " << frame;
        ASSERT_EQ(m_self->pPath->i_pathspeed, ref.speed) << "frame " << frame;
        // The step's move sets hspeed and vspeed (a component equal to the
        // one before, 0 or -0, is kept) and with them the direction; a speed
        // that snaps to 0 leaves them to move the instance on, any other is
        // put to 0 along the direction.
        const float h = x - x0 == h0 ? h0 : x - x0, v = y - y0 == v0 ? v0 : y - y0;
        if (std::sqrt(h * h + v * v) < 0.0001f) {
            ASSERT_EQ(m_self->i_x, x + h) << "frame " << frame;
            ASSERT_EQ(m_self->i_y, y + v) << "frame " << frame;
            continue;
        }
        ASSERT_EQ(m_self->i_x, x) << "frame " << frame;
        ASSERT_EQ(m_self->i_y, y) << "frame " << frame;
        const float direction = Instance_DirectionOf(h, v);
        ASSERT_EQ(m_self->GetDirection(), direction) << "frame " << frame;
        const float r = direction * INSTANCE_DEG_TO_RAD, zero = 0.0f;
        ASSERT_EQ(m_self->i_speed, 0.0f);
        ASSERT_EQ(m_self->i_hspeed, 0.0f);
        ASSERT_EQ(m_self->i_vspeed, 0.0f);
        ASSERT_EQ(std::signbit(m_self->i_hspeed), std::signbit(std::cos(r) * zero)) << "frame " << frame;
        ASSERT_EQ(std::signbit(m_self->i_vspeed), std::signbit(-std::sin(r) * zero)) << "frame " << frame;
    }

    // Whatever stores the direction ends the pending one; what reads it,
    // reads the pending one.
    const float pending = m_self->GetDirection();
    ASSERT_TRUE(m_self->pPath->directionPending);
    ByteWriter bytes;
    m_self->SaveState(&bytes);
    auto* loaded = new CInstance(0, 1, true, 0.0f, 0.0f);
    loaded->PathBlock()->directionPending = true;  // a block left over from before the load
    ByteReader reader(bytes.Data(), bytes.Size());
    ASSERT_TRUE(loaded->LoadState(&reader, true));
    EXPECT_EQ(loaded->i_direction, pending);
    EXPECT_EQ(loaded->GetDirection(), pending);
    loaded->i_id = 123456;
    m_room->AddExistingInstance(loaded);
    m_self->SetSpeed(2);  // components from the pending direction
    EXPECT_NEAR(m_self->i_hspeed, 2 * std::cos(pending * INSTANCE_DEG_TO_RAD), 1e-5);
    EXPECT_EQ(m_self->GetDirection(), pending);
    m_self->SetDirection(30);
    EXPECT_EQ(m_self->GetDirection(), 30.0f);
}

}  // namespace
}  // namespace objtest
