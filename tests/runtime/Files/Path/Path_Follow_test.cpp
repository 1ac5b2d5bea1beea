// An instance following a smooth closed path read from a file the packing
// tool wrote, frame by frame through the game step's movement phase: every
// frame it stands where the path's position lookup says, and it goes round
// more than once.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Function/Function_GameMotion.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Run/Run_Step.h"
#include "support/BuiltinCall.h"

#include <cmath>

namespace objtest {
namespace {

struct PathFollow : World {
    void SetUp() override {
        World::SetUp();
        Path_Init();
        Pack::Game game;
        Pack::Object mover;
        mover.name = "o_Mover";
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

}  // namespace
}  // namespace objtest
