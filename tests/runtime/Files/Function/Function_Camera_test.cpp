// The camera and view built-ins: results, defaults, argument-count and array
// messages, the dirty mark and the view accessors with and without a room.
#include "runtime/Files/Function/Function_TestCall.h"

#include "Camera/Camera_Manager.h"
#include "Room/Room_Types.h"
#include "Base/Run_Main.h"
#include "support/BuiltinCall.h"

#include <cstring>
#include <string>

namespace {

using fntest::A;

// Test fixture that runs camera and view built-ins through a private built-in table. A test only
// has to name a function, because R and V look it up and run it. The camera manager is cleared
// before and after each test, so a number such as 42 that a test never created names no camera.
struct CameraBuiltins : fntest::BuiltinTest {
    testbuiltins::BuiltinTableSwap table;
    CRoom* room = nullptr;

    void SetUp() override {
        BuiltinTest::SetUp();
        // Emptying the table first means the count of 48 and the positions checked below come from
        // Camera_InitFunctions alone.
        table.Empty();
        Camera_InitFunctions();
        CCameraManager::Clear();
    }
    void TearDown() override {
        CCameraManager::Clear();
        if (room) {
            // The global pointer is reset before the delete so that it never points at a freed
            // room. Tests that don't call MakeRoom leave Run_Room alone.
            Run_Room = nullptr;
            delete room;
        }
        table.Restore();
        BuiltinTest::TearDown();
    }
    // Searches the table by name. An unknown name records a failure without ending the test and
    // gives null.
    BuiltinFunction Fn(const char* name) {
        for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
            if (std::strcmp(g_BuiltinFunctions[i].m_name, name) == 0) return g_BuiltinFunctions[i].m_function;
        ADD_FAILURE() << name;
        return nullptr;
    }
    // R gives the result or the error message as text, so one string comparison covers both
    // outcomes. V gives the raw value for tests that need its kind, its bits or its array.
    std::string R(const char* name, const std::vector<A>& args) { return Run(Fn(name), args, name); }
    const RValue& V(const char* name, const std::vector<A>& args) { return Call(Fn(name), args, name); }
    void MakeRoom() {
        room = new CRoom();
        Run_Room = room;
        // Only empty slots get a view, so views the room already has are kept. The different xport
        // values of views 0 and 3 later show which view a getter really read.
        for (int32_t i = 0; i < 8; ++i)
            if (!room->m_Views[i]) room->m_Views[i] = new CRoomView();
        room->m_Views[0]->portX = 11;
        room->m_Views[3]->portX = 33;
    }
};

TEST_F(CameraBuiltins, AllFortyEightAreRegisteredInOrder) {
    EXPECT_EQ(g_BuiltinFunctionCount, 48);
    EXPECT_STREQ(g_BuiltinFunctions[0].m_name, "camera_create");
    EXPECT_STREQ(g_BuiltinFunctions[33].m_name, "camera_get_view_target");
    EXPECT_STREQ(g_BuiltinFunctions[47].m_name, "view_set_surface_id");
}

TEST_F(CameraBuiltins, WrongCountsAndMissingCamerasAnswerMinusOne) {
    // The count is checked before the camera is looked up: camera 0 doesn't exist either, yet {0,
    // 1} gives the count message. In the same way {42, 42} reports the missing destination, not
    // that both cameras are the same.
    struct Case {
        const char* name;
        std::vector<A> args;
        const char* want;
    } cases[] = {
        {"camera_create", {1}, "error: camera_create() - doesn't take any arguments"},
        {"camera_create_view", {0, 0, 10}, "error: camera_create_view() - must have at least 4 arguments"},
        {"camera_destroy", {}, "error: camera_destroy() - wrong number of arguments"},
        {"camera_get_view_x", {0, 1}, "error: camera_get_view_x() - wrong number of arguments"},
        {"camera_set_view_pos", {0, 1}, "error: camera_set_view_pos() - wrong number of arguments"},
        {"camera_get_view_target", {}, "error: camera_get_view_target() - wrong number of arguments"},
        {"camera_get_view_x", {42}, "-1"},
        {"camera_get_view_mat", {42}, "-1"},
        {"camera_get_active", {}, "-1"},
        {"camera_copy_transforms", {42, 42}, "error: camera_copy_transforms() - camera to copy to doesn't exist"},
    };
    for (const Case& c : cases) EXPECT_EQ(R(c.name, c.args), c.want) << c.name;
}

TEST_F(CameraBuiltins, CreateViewFillsDefaultsAndGettersReadTheFields) {
    // The arguments are x, y, width, height and angle. Everything after them is left out, so the
    // speed, border, target and script rows below read defaults.
    const double id = V("camera_create_view", {10, 20, 320, 240, 30}).val;
    ASSERT_GE(id, 0);
    struct Case {
        const char* name;
        const char* want;
    } cases[] = {
        {"camera_get_view_x", "10"},         {"camera_get_view_width", "320"}, {"camera_get_view_angle", "30"},
        {"camera_get_view_speed_x", "-1"},   {"camera_get_view_speed_y", "-1"}, {"camera_get_view_border_x", "0"},
        {"camera_get_view_target", "-1"},    {"camera_get_begin_script", "-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(R(c.name, {id}), c.want) << c.name;
    // Following an object gives an instance reference holding its index.
    R("camera_set_view_target", {id, 3});
    const RValue& target = V("camera_get_view_target", {id});
    EXPECT_EQ(KindOf(target), KIND_REF);
    // The value carries both the reference type and the index 3, so the whole 64-bit value is
    // compared.
    EXPECT_EQ(target.v64, RefType_Encode(REFTYPE_INSTANCE, 3));
}

TEST_F(CameraBuiltins, PositionMarksDirtyAndTheMatrixGetterRebuilds) {
    const double id = V("camera_create_view", {0, 0, 200, 100}).val;
    CCamera* camera = CCameraManager::GetCamera(static_cast<int32_t>(id));
    R("camera_set_view_speed", {id, 3, 4});
    // Neither creating the view nor changing its speed leaves the camera dirty, so the mark seen
    // after the next call comes from the position alone.
    EXPECT_FALSE(camera->IsDirty());
    R("camera_set_view_pos", {id, 50, 60});
    EXPECT_TRUE(camera->IsDirty());
    const RValue& view = V("camera_get_view_mat", {id});
    ASSERT_EQ(KindOf(view), KIND_ARRAY);
    ASSERT_EQ(view.pArray->m_length, 16);
    // Translation of a look-at from the new centre (150, 110).
    EXPECT_DOUBLE_EQ(view.pArray->m_pArray[12].val, -150);
    // The centre is the position plus half the size: 50 + 200 / 2 = 150 and 60 + 100 / 2 = 110.
    // The matrix holds both negated.
    EXPECT_DOUBLE_EQ(view.pArray->m_pArray[13].val, -110);
    EXPECT_FALSE(camera->IsDirty());
    // The projection comes back as the GPU gets it: with the back buffer's Y flip.
    const RValue& proj = V("camera_get_proj_mat", {id});
    // The scale is 2 / width and 2 / height, here 0.01 and 0.02, with the second one negative
    // because of the flip.
    EXPECT_FLOAT_EQ(static_cast<float>(proj.pArray->m_pArray[0].val), 2.0f / 200);
    EXPECT_FLOAT_EQ(static_cast<float>(proj.pArray->m_pArray[5].val), -2.0f / 100);
}

TEST_F(CameraBuiltins, MatrixSettersCheckTheArray) {
    const double id = V("camera_create", {}).val;
    EXPECT_EQ(R("camera_set_view_mat", {id, 5}),
              "error: camera_set_view_mat() - array invalid (has it been created properly?)");
    EXPECT_EQ(R("camera_set_proj_mat", {id, A::Arr({1, 2, 3})}),
              "error: camera_set_proj_mat() - must be 16 entries in array");
    // A setter answers -1 on success too, so the stored matrix is read to prove that the write
    // happened. Entry 12 is the 7 in the last group of four.
    EXPECT_EQ(R("camera_set_view_mat", {id, A::Arr({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 0, 1})}), "-1");
    EXPECT_FLOAT_EQ(CCameraManager::GetCamera(static_cast<int32_t>(id))->m_view.m[12], 7);
}

TEST_F(CameraBuiltins, CopyTransformsRefusesTheSameCameraAndCopiesTheRest) {
    const double a = V("camera_create_view", {5, 6, 70, 80, 0, -1, 2, 3, 4, 5}).val;
    const double b = V("camera_create", {}).val;
    EXPECT_EQ(R("camera_copy_transforms", {a, a}),
              "error: camera_copy_transforms() - source and destination cameras are the same");
    EXPECT_EQ(R("camera_copy_transforms", {b, 99}),
              "error: camera_copy_transforms() - camera to copy from doesn't exist");
    // The target is set on the source just before the copy. Camera b still answers -1 afterwards,
    // so the target is not among the copied values.
    R("camera_set_view_target", {a, 4});
    R("camera_copy_transforms", {b, a});
    EXPECT_EQ(R("camera_get_view_height", {b}), "80");
    EXPECT_EQ(R("camera_get_view_border_y", {b}), "5");
    EXPECT_EQ(R("camera_get_view_target", {b}), "-1");
    // The projection follows the source's width of 70 as well, not just the plain fields.
    EXPECT_FLOAT_EQ(CCameraManager::GetCamera(static_cast<int32_t>(b))->m_proj.m[0], 2.0f / 70);
}

TEST_F(CameraBuiltins, DefaultAndActiveCameras) {
    const double a = V("camera_create", {}).val;
    R("camera_set_default", {a});
    EXPECT_EQ(R("camera_get_default", {}), std::to_string(static_cast<int>(a)));
    // Camera 77 doesn't exist, so the earlier default must stay.
    R("camera_set_default", {77});
    EXPECT_EQ(R("camera_get_default", {}), std::to_string(static_cast<int>(a)));
    CCameraManager::SetActiveCamera(static_cast<int32_t>(a));
    EXPECT_EQ(R("camera_get_active", {}), std::to_string(static_cast<int>(a)));
    R("camera_destroy", {a});
    // Destroying a camera that is both active and default has to clear both roles, otherwise the
    // getters would go on returning a dead id.
    EXPECT_EQ(R("camera_get_active", {}), "-1");
    EXPECT_EQ(R("camera_get_default", {}), "-1");
}

TEST_F(CameraBuiltins, ViewsReadAndWriteTheRoomAndIndexZeroOutsideTheRange) {
    // Without a room the port getter answers -1 but the camera getter answers 0.
    EXPECT_EQ(R("view_get_xport", {0}), "-1");
    EXPECT_EQ(R("view_get_camera", {0}), "0");
    MakeRoom();
    // A row with a setter runs it first and then reads back; a row without one only reads. Indexes
    // 9 and -4 both land on view 0. Numbers are rounded, so 99.6 becomes 100 and 5.2 becomes 5,
    // while visibility turns on at 0.6 but not at 0.4.
    struct Case {
        const char* name;
        std::vector<A> args;
        const char* get;
        std::vector<A> getArgs;
        const char* want;
    } cases[] = {
        {nullptr, {}, "view_get_xport", {9}, "11"},
        {nullptr, {}, "view_get_xport", {3}, "33"},
        {"view_set_visible", {2, 0.4}, "view_get_visible", {2}, "0"},
        {"view_set_visible", {2, 0.6}, "view_get_visible", {2}, "1"},
        {"view_set_wport", {1, 99.6}, "view_get_wport", {1}, "100"},
        {"view_set_camera", {-4, 5.2}, "view_get_camera", {0}, "5"},
        // Out of range saturates at 2147483647, as the view_xport variable does.
        {"view_set_xport", {0, 1e10}, "view_get_xport", {0}, "2.14748e+09"},
    };
    for (const Case& c : cases) {
        if (c.name) R(c.name, c.args);
        EXPECT_EQ(R(c.get, c.getArgs), c.want) << c.get;
    }
    const RValue& surface = V("view_get_surface_id", {4});
    // View 4 was never given a surface, so the reference holds index -1, written as an unsigned
    // 32-bit value.
    EXPECT_EQ(surface.v64, RefType_Encode(REFTYPE_SURFACE, static_cast<uint32_t>(-1)));
}

}  // namespace
