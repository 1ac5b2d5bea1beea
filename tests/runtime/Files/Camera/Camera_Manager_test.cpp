// Cameras: following a target with borders, speeds and the room clamp; the
// update hook in place of following; perspective rebuilds; slots after
// destruction; the rectangle cache; the saved-game block and a damaged one.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Buffer/IBuffer.h"
#include "Camera/Camera_Manager.h"
#include "Code/Code_MainArith.h"
#include "Code/VM_ExecException.h"
#include "support/BuiltinCall.h"

#include <cmath>
#include <cstring>
#include <string>

namespace objtest {
namespace {

// The camera manager is static, so its cameras would outlive a test and shift the ids of the next
// one. They are cleared before each test and again before the world is torn down.
struct CameraTest : World {
    void SetUp() override {
        World::SetUp();
        CCameraManager::Clear();
    }
    void TearDown() override {
        CCameraManager::Clear();
        World::TearDown();
    }
    // The object gets index 0, the number that Place(0) and the target set in Follower refer to. A
    // failed ASSERT here leaves only this helper, not the calling test.
    void LoadTarget() {
        Pack::Object object;
        object.name = "o_T";
        ASSERT_TRUE(LoadObjects({object}));
    }
    // A 100 x 80 view at (vx, vy) following object 0.
    CCamera* Follower(float vx, float vy, float border, float speed) {
        CCamera* c = CCameraManager::CreateCamera();
        c->m_viewX = vx;
        c->m_viewY = vy;
        c->m_viewWidth = 100;
        c->m_viewHeight = 80;
        c->m_borderX = c->m_borderY = border;
        c->m_speedX = c->m_speedY = speed;
        c->m_targetInstance = 0;
        // The fields above are written directly, so the matrices have to be rebuilt to match them.
        c->Rebuild();
        return c;
    }
};

TEST_F(CameraTest, FollowingKeepsBordersLimitsSpeedAndStaysInTheRoom) {
    LoadTarget();
    m_room->m_width = 1000;
    m_room->m_height = 600;
    // For the right border, the view spans 100 to 200 and the limit is 200 - 20 = 180, so a target
    // at 190 moves it by 10 to 110. With speed 4 a wanted move of 220 is cut to 4, while -1 means
    // no limit. Centring drops the fraction of the target first: 300 - 50 = 250 and 300 - 40 =
    // 260. At 995 the view would go to 915, but the room allows 1000 - 100 = 900.
    struct Case {
        const char* what;
        float vx, vy, border, speed;
        float tx, ty;
        float wantX, wantY;
    } cases[] = {
        {"inside the borders: no move", 100, 100, 20, -1, 150, 140, 100, 100},
        {"past the right border", 100, 100, 20, -1, 190, 140, 110, 100},
        {"past the top border", 100, 100, 20, -1, 150, 105, 100, 85},
        {"border at least half the view centres", 100, 100, 50, -1, 300.7f, 300.2f, 250, 260},
        {"speed limits the move", 100, 100, 20, 4, 400, 140, 104, 100},
        {"speed 0 holds the view", 100, 100, 20, 0, 400, 400, 100, 100},
        {"clamped at the left and top", 100, 100, 20, -1, 5, 5, 0, 0},
        {"clamped at the right and bottom", 100, 100, 20, -1, 995, 599, 900, 520},
    };
    CInstance* target = Place(0);
    for (const Case& c : cases) {
        CCamera* camera = Follower(c.vx, c.vy, c.border, c.speed);
        // One instance serves all the cases and is moved by hand, while the camera is new each
        // time so that no earlier position carries over.
        target->i_x = c.tx;
        target->i_y = c.ty;
        camera->Update();
        EXPECT_FLOAT_EQ(camera->m_viewX, c.wantX) << c.what;
        EXPECT_FLOAT_EQ(camera->m_viewY, c.wantY) << c.what;
        // The view matrix follows the new rectangle's centre.
        EXPECT_FLOAT_EQ(camera->m_invView.m[12], c.wantX + 50) << c.what;
        CCameraManager::DestroyCamera(camera->m_id);
    }
}

TEST_F(CameraTest, AViewLargerThanTheRoomEndsAtANegativePosition) {
    LoadTarget();
    m_room->m_width = 60;
    m_room->m_height = 50;
    Place(0, 30, 20);
    CCamera* camera = Follower(0, 0, 10, -1);
    camera->Update();
    // The target at (30, 20) is inside the borders, so following asks for no move. The clamp at
    // the right and bottom still applies and wins over the one at 0: 60 - 100 = -40 and 50 - 80 =
    // -30.
    EXPECT_FLOAT_EQ(camera->m_viewX, -40);
    EXPECT_FLOAT_EQ(camera->m_viewY, -30);
}

TEST_F(CameraTest, NoLiveTargetOrAnUpdateHookLeavesTheViewWhereItIs) {
    LoadTarget();
    m_room->m_width = 1000;
    m_room->m_height = 1000;
    CInstance* target = Place(0, 500, 500);
    // The target is far outside the view, so the view would certainly move if a deactivated
    // instance were still followed.
    target->m_Instflags |= INSTANCE_DEACTIVATED;
    CCamera* camera = Follower(0, 0, 10, -1);
    camera->Update();
    EXPECT_FLOAT_EQ(camera->m_viewX, 0);
    // With the target active again, only the hook can be what keeps the view still in the next
    // check.
    target->m_Instflags &= ~INSTANCE_DEACTIVATED;
    // A script hook runs instead of following, even one that does nothing.
    camera->SetUpdateScript(testvalues::rv::Number(100000));
    camera->Update();
    EXPECT_FLOAT_EQ(camera->m_viewX, 0);
    // -1 is no hook: following comes back.
    camera->SetUpdateScript(testvalues::rv::Number(-1));
    camera->Update();
    // Following would put the view at 500 - (100 - 10) = 410, well inside the room.
    EXPECT_GT(camera->m_viewX, 0);
}

TEST_F(CameraTest, AnInvalidHookValueIsRefusedAndTheOldOneKept) {
    CCamera* camera = CCameraManager::CreateCamera();
    camera->SetBeginScript(testvalues::rv::Number(7));
    // The setter has to reject the value before it stores it, or the earlier hook 7 would be lost.
    const std::string error = testbuiltins::ErrorOf([&] { camera->SetBeginScript(testvalues::rv::Str("x")); });
    EXPECT_EQ(error, "camera_set_begin_script :: invalid script reference");
    EXPECT_EQ(camera->m_beginScript.val, 7);
}

TEST_F(CameraTest, APerspectiveProjectionSurvivesARebuildAtViewWidthDistance) {
    CCamera* camera = CCameraManager::CreateCamera();
    camera->m_viewWidth = 200;
    camera->m_viewHeight = 100;
    camera->Rebuild();
    // A rebuild with no projection set from outside gives an orthographic camera. Setting a
    // perspective matrix below is what turns Is2D off.
    EXPECT_TRUE(camera->Is2D());
    Matrix p;
    Matrix_BuildProjectionPerspective(&p, 1, -0.5f, 1, 32000);
    camera->SetProjMat(p);
    EXPECT_FALSE(camera->Is2D());
    camera->m_viewX = 50;
    // Writing m_viewX directly does not go through a setter, so the camera is marked dirty by
    // hand; Rebuild clears the mark again.
    camera->m_dirty = 1;
    camera->Rebuild();
    // Element 11 makes w depend on depth. It is 0 in an orthographic matrix, so a nonzero value
    // shows that the rebuild kept the perspective.
    EXPECT_NE(camera->m_proj.m[11], 0.0f);
    // The eye sits view-width in front of the plane, over the centre.
    EXPECT_FLOAT_EQ(camera->m_invView.m[12], 150);
    EXPECT_FLOAT_EQ(camera->m_invView.m[14], -200);
    EXPECT_FALSE(camera->IsDirty());
}

// Set to a rectangle, a perspective camera takes the rectangle's matrices and
// the renderer its view area, but the camera's own view fields stay.
TEST_F(CameraTest, APerspectiveCameraSetToARectangleKeepsItsViewFields) {
    CCamera* camera = CCameraManager::CreateCamera();
    camera->m_viewX = 100;
    camera->m_viewWidth = 200;
    camera->m_viewHeight = 100;
    Matrix p;
    Matrix_BuildProjectionPerspective(&p, 1, -0.5f, 1, 32000);
    camera->SetProjMat(p);
    Camera_SetToRectangle(camera, 10, 0, 640, 480, 0);
    EXPECT_FLOAT_EQ(camera->m_viewX, 100);
    EXPECT_FLOAT_EQ(camera->m_viewWidth, 200);
    EXPECT_FLOAT_EQ(camera->m_viewHeight, 100);
    // These come from the rectangle and not from the camera's own fields: 10 + 640 / 2 = 330, at a
    // distance of 640.
    EXPECT_FLOAT_EQ(camera->m_invView.m[12], 330);
    EXPECT_FLOAT_EQ(camera->m_invView.m[14], -640);
    // The expected projection uses the rectangle's proportions, 480 / 640 = 0.75, in place of the
    // 0.5 set before.
    Matrix_BuildProjectionPerspective(&p, 1, -0.75f, 1, 32000);
    for (int32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(camera->m_proj.m[i], p.m[i]) << i;
    EXPECT_FLOAT_EQ(g_ViewRect.x, 10);
    EXPECT_FLOAT_EQ(g_ViewRect.width, 640);
}

TEST_F(CameraTest, NewCamerasTakeTheLowestFreeSlotAfterTheReservedOnes) {
    for (int32_t i = 0; i < 3; ++i) CCameraManager::CreateCamera();
    // Slots 0 and 1 are now kept out of allocation, even when one of them is empty. The three
    // existing cameras hold 0 to 2, so the next ids are 3 and 4.
    CCameraManager::SetReservedCount(2);
    const int32_t a = CCameraManager::CreateCamera()->m_id;
    const int32_t b = CCameraManager::CreateCamera()->m_id;
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    CCameraManager::DestroyCamera(3);
    CCameraManager::DestroyCamera(1);  // a room-definition camera: its slot is not handed out
    EXPECT_EQ(CCameraManager::CreateCamera()->m_id, 3);
    // Slot 1 is free but reserved, and 3 and 4 are taken again, so the next id is 5.
    EXPECT_EQ(CCameraManager::CreateCamera()->m_id, 5);
    EXPECT_EQ(CCameraManager::GetCamera(-1), nullptr);
    EXPECT_EQ(CCameraManager::GetCamera(1), nullptr);
    CCameraManager::SetActiveCamera(4);
    CCameraManager::DestroyCamera(4);
    // Destroying the active camera must also clear the active one, or the getter would return a
    // freed camera.
    EXPECT_EQ(CCameraManager::GetActiveCamera(), nullptr);
}

TEST_F(CameraTest, TheRectangleCacheGivesTheSameMatricesAsARebuild) {
    // The cache is shared by all cameras and survives between tests. Emptying it makes the first
    // call build the matrices and leaves the second to find them.
    Camera_ResetRectangleCache();
    CCamera* first = CCameraManager::CreateCamera();
    CCamera* second = CCameraManager::CreateCamera();
    Camera_SetToRectangle(first, 10, 20, 300, 200, 15);
    second->m_viewX = 1;  // differs until the cache copies the state in
    Camera_SetToRectangle(second, 10, 20, 300, 200, 15);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(second->m_view.m[i], first->m_view.m[i]) << i;
        EXPECT_FLOAT_EQ(second->m_proj.m[i], first->m_proj.m[i]) << i;
    }
    // A hit copies the view fields too, not only the matrices, so the 1 set above is replaced.
    EXPECT_FLOAT_EQ(second->m_viewX, 10);
    EXPECT_FLOAT_EQ(second->m_viewAngle, 15);
}

// The cache matches within the engine's comparison epsilon, which scripts set.
TEST_F(CameraTest, TheRectangleCacheMatchesWithinTheScriptSetEpsilon) {
    // cached tells whether the second rectangle should match the first one's record. The offset
    // 0.000005 is close to the smallest that works here: at 10 it is about 5 float steps, and
    // EXPECT_FLOAT_EQ accepts a difference of up to 4, so a hit and a rebuild can still be told
    // apart.
    struct Case {
        double epsilon;
        float offset;
        bool cached;
    } cases[] = {{0.5, 0.3f, true}, {0.00001, 0.3f, false}, {0.00001, 0.000005f, true}, {1e-11, 0.000005f, false}};
    const double before = g_MathEpsilon;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.epsilon << " " << c.offset);
        g_MathEpsilon = c.epsilon;
        // Without this, a record from an earlier case could answer the first call, and the second
        // would be compared with the wrong rectangle.
        Camera_ResetRectangleCache();
        CCamera* first = CCameraManager::CreateCamera();
        CCamera* second = CCameraManager::CreateCamera();
        Camera_SetToRectangle(first, 10, 20, 300, 200, 0);
        Camera_SetToRectangle(second, 10 + c.offset, 20, 300, 200, 0);
        if (c.cached)
            EXPECT_FLOAT_EQ(second->m_viewX, 10) << "the cached record's state";
        else
            EXPECT_FLOAT_EQ(second->m_viewX, 10 + c.offset) << "rebuilt";
        CCameraManager::DestroyCamera(first->m_id);
        CCameraManager::DestroyCamera(second->m_id);
    }
    // The epsilon is global, so the old value is put back for the tests that follow.
    g_MathEpsilon = before;
}

// ---------------------------------------------------------------------------
// Saved games

TEST_F(CameraTest, TheSavedBlockPutsCamerasBackAtTheirIdsWithoutMethodHooks) {
    CCameraManager::CreateCamera();
    CCamera* b = CCameraManager::CreateCamera();
    CCamera* c = CCameraManager::CreateCamera();
    // This leaves a gap at slot 0, so the block has to carry ids; loading the cameras in sequence
    // would put them at 0 and 1.
    CCameraManager::DestroyCamera(0);
    b->m_viewX = 12;
    b->m_viewWidth = 320;
    b->m_viewHeight = 240;
    b->m_targetInstance = 100004;
    b->SetBeginScript(testvalues::rv::Number(100003));
    b->Rebuild();
    c->m_speedY = -1;
    IBuffer buffer(16, BUFFER_GROW, 1);
    CCameraManager::Serialise(&buffer);

    CCameraManager::Clear();
    CCameraManager::CreateCamera()->m_viewX = 99;  // replaced by the block
    // Saving leaves the position after the last byte written, and loading starts from the current
    // position.
    buffer.Seek(0, 0);
    ASSERT_TRUE(CCameraManager::Deserialise(&buffer));
    EXPECT_EQ(CCameraManager::Count(), 2);
    // The camera made at slot 0 after the clear must be gone, since loading replaces the whole set
    // and the block has nothing there.
    EXPECT_EQ(CCameraManager::GetCamera(0), nullptr);
    const CCamera* rb = CCameraManager::GetCamera(1);
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->m_viewX, 12);
    EXPECT_EQ(rb->m_targetInstance, 100004);
    EXPECT_EQ(rb->m_beginScript.val, 100003);
    // The orthographic x scale is 2 / width, so the projection matches the saved view width of
    // 320.
    EXPECT_FLOAT_EQ(rb->m_proj.m[0], 2.0f / 320);
    ASSERT_NE(CCameraManager::GetCamera(2), nullptr);
    EXPECT_FLOAT_EQ(CCameraManager::GetCamera(2)->m_speedY, -1);
}

TEST_F(CameraTest, ADamagedBlockKeepsTheCurrentCamerasAndSaysSo) {
    CCameraManager::CreateCamera()->m_viewX = 5;
    IBuffer whole(16, BUFFER_GROW, 1);
    CCameraManager::Serialise(&whole);

    // The patch offsets follow the start of the block: the capacity at byte 0, then the first
    // slot's marker at 4 and its id at 8. Each row spoils one of these or cuts the block short.
    struct Case {
        const char* what;
        int32_t cut;           // bytes kept of the whole block (-1: all)
        int32_t patchAt;       // byte offset of an s32 to overwrite (-1: none)
        int32_t patchValue;
    } cases[] = {
        {"cut inside the record", 40, -1, 0},
        {"a capacity the bytes cannot hold", -1, 0, 0x7FFFFFF0},
        {"a negative capacity", -1, 0, -3},
        {"a slot marker other than 0 or 1", -1, 4, 7},
        {"an id beyond the capacity", -1, 8, 5000},
    };
    for (const Case& c : cases) {
        const int32_t size = c.cut >= 0 ? c.cut : whole.m_UsedSize;
        IBuffer damaged(size, BUFFER_FIXED, 1);
        std::memcpy(damaged.m_pData, whole.m_pData, static_cast<size_t>(size));
        if (c.patchAt >= 0) std::memcpy(damaged.m_pData + c.patchAt, &c.patchValue, 4);
        CCameraManager::Clear();
        // 77 differs from the 5 stored in the block, so a load that replaced the camera before
        // noticing the damage would show.
        CCameraManager::CreateCamera()->m_viewX = 77;
        const int32_t capacity = CCameraManager::Capacity();
        EXPECT_FALSE(CCameraManager::Deserialise(&damaged)) << c.what;
        // A refused block leaves the read position where it was.
        EXPECT_EQ(damaged.m_Position, 0) << c.what;
        ASSERT_NE(CCameraManager::GetCamera(0), nullptr) << c.what;
        EXPECT_FLOAT_EQ(CCameraManager::GetCamera(0)->m_viewX, 77) << c.what;
        // The capacity must not change either, which also rules out a table resized to a damaged
        // count.
        EXPECT_EQ(CCameraManager::Capacity(), capacity) << c.what;
    }
}

}  // namespace
}  // namespace objtest
