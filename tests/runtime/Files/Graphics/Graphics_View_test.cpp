// Window, view and room coordinates: letterboxing, window points through
// overlapping views and through the room without views, the pointer
// helpers, the window colour, the window rectangle and the drawn-view
// table's bounds.
#include "Camera/Camera_Manager.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_View.h"
#include "IO/IO_Main.h"
#include "Room/Room_Types.h"
#include "Run/Run_Draw.h"
#include "Base/Run_Main.h"
#include "Runner/Runner_Form.h"

#include <gtest/gtest.h>

namespace {

struct ViewCoordinates : ::testing::Test {
    void SetUp() override {
        m_saved = g_ApplicationSurface;
        m_window[0] = g_WindowWidth;
        m_window[1] = g_WindowHeight;
        m_keepAspect = g_Graphics.keepAspect;
        CCameraManager::Clear();
        ViewPort_Init();
        g_ViewScaleX = g_ViewScaleY = 1.0f;
    }
    void TearDown() override {
        g_ApplicationSurface = m_saved;
        g_WindowWidth = m_window[0];
        g_WindowHeight = m_window[1];
        g_Graphics.keepAspect = m_keepAspect;
        if (m_room) {
            Run_Room = nullptr;
            delete m_room;
        }
        ViewPort_Init();
        CCameraManager::Clear();
    }
    void Window(int32_t w, int32_t h, int32_t sw, int32_t sh, bool keep) {
        g_WindowWidth = w;
        g_WindowHeight = h;
        g_ApplicationSurface.enabled = true;
        g_ApplicationSurface.id = 0;
        g_ApplicationSurface.width = sw;
        g_ApplicationSurface.height = sh;
        g_Graphics.keepAspect = keep;
    }
    void Room(int32_t w, int32_t h) {
        m_room = new CRoom();
        m_room->m_width = w;
        m_room->m_height = h;
        Run_Room = m_room;
    }
    // A visible view showing a room rectangle in a port, through its own camera.
    void View(int32_t i, float vx, float vy, float vw, float vh, float px, float py, float pw, float ph) {
        CCamera* camera = CCameraManager::CreateCamera();
        camera->m_viewX = vx;
        camera->m_viewY = vy;
        camera->m_viewWidth = vw;
        camera->m_viewHeight = vh;
        camera->Rebuild();
        m_room->m_enableViews = true;
        m_room->m_Views[i]->visible = true;
        m_room->m_Views[i]->cameraId = camera->m_id;
        ViewPort_Set(i, -1, camera->m_id, px, py, pw, ph, vx, vy, vw, vh, 0);
    }
    ApplicationSurfaceState m_saved;
    int32_t m_window[2] = {};
    bool m_keepAspect = false;
    CRoom* m_room = nullptr;
};

TEST_F(ViewCoordinates, KeepingTheAspectLetterboxesTheSurface) {
    struct Case {
        int32_t w, h, sw, sh;
        bool keep;
        int32_t rect[4];
    } cases[] = {
        {1000, 600, 400, 300, true, {100, 0, 900, 600}},   // wider window: bars left and right
        {400, 600, 400, 300, true, {0, 150, 400, 450}},    // taller window: bars top and bottom
        {1000, 600, 400, 300, false, {0, 0, 1000, 600}},   // stretched
    };
    for (const Case& c : cases) {
        Window(c.w, c.h, c.sw, c.sh, c.keep);
        int32_t r[4];
        GR_GetApplicationSurfaceRect(&r[0], &r[1], &r[2], &r[3]);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(r[k], c.rect[k]) << c.w << "x" << c.h << " " << k;
    }
}

// The letterbox follows the surface in use this frame: turning it off keeps
// the bars until the draw pass's upkeep frees it.
TEST_F(ViewCoordinates, TheLetterboxFollowsTheSurfaceInUseThisFrame) {
    Window(1000, 600, 400, 300, true);
    g_ApplicationSurface.enabledThisFrame = true;
    AppSurface_SetEnabled(false);
    int32_t r[4];
    GR_GetApplicationSurfaceRect(&r[0], &r[1], &r[2], &r[3]);
    EXPECT_EQ(r[0], 100);
    EXPECT_EQ(r[2], 900);
    // The upkeep's work: the surface is freed and off this frame.
    g_ApplicationSurface.enabledThisFrame = false;
    g_ApplicationSurface.id = kApplicationSurfaceNone;
    GR_GetApplicationSurfaceRect(&r[0], &r[1], &r[2], &r[3]);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[2], 1000);
    // Turned on again: no bars until the upkeep has made it.
    AppSurface_SetEnabled(true);
    g_ApplicationSurface.id = 0;
    g_ApplicationSurface.width = 400;
    g_ApplicationSurface.height = 300;
    GR_GetApplicationSurfaceRect(&r[0], &r[1], &r[2], &r[3]);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[2], 1000);
}

// window_set_rectangle's call leaves the window and its back buffer alone.
TEST_F(ViewCoordinates, SettingTheWindowRectangleOnlyRaisesTheWindowChangedFlag) {
    Window(640, 480, 640, 480, false);
    g_WindowChanged = false;
    GR_SetWindowRectangle(10, 20, 500, 300);
    EXPECT_TRUE(g_WindowChanged);
    EXPECT_EQ(g_WindowWidth, 640);
    EXPECT_EQ(g_WindowHeight, 480);
    g_WindowChanged = false;
}

TEST_F(ViewCoordinates, WithoutViewsTheRoomIsScaledToTheSurfaceAndMarginsAreNotClamped) {
    Window(1000, 600, 400, 300, true);
    Room(400, 300);
    float x = 0, y = 0;
    GR_WindowToRoom(500, 300, &x, &y);
    EXPECT_FLOAT_EQ(x, 200);
    EXPECT_FLOAT_EQ(y, 150);
    GR_WindowToRoom(50, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, -25);
    Run_Room = nullptr;
    // Without a room the scale is 1; the bar is still taken off.
    GR_WindowToRoom(37, 21, &x, &y);
    EXPECT_FLOAT_EQ(x, -63);
    Run_Room = m_room;
    EXPECT_EQ(Mouse_GetRoomX(10), 0);
}

TEST_F(ViewCoordinates, APointInsideOverlappingViewsMapsThroughTheHigherOne) {
    Window(400, 300, 400, 300, false);
    Room(1000, 1000);
    View(0, 0, 0, 200, 150, 0, 0, 400, 300);
    View(1, 500, 500, 100, 100, 200, 150, 200, 150);
    EXPECT_EQ(View_FindAtWindowPos(300, 200), 1);
    EXPECT_EQ(View_FindAtWindowPos(100, 100), 0);
    float x = 0, y = 0;
    GR_WindowToRoom(300, 200, &x, &y);
    EXPECT_FLOAT_EQ(x, 550);
    EXPECT_FLOAT_EQ(y, 533);
    GR_WindowToRoom(100, 100, &x, &y);
    EXPECT_FLOAT_EQ(x, 50);
    EXPECT_FLOAT_EQ(y, 50);
    // And back: a room point through view 0 lands on its window pixel.
    float px = 0, py = 0;
    View_RoomToWindow(0, &px, &py, 50, 50);
    EXPECT_NEAR(px, 100, 1);
    EXPECT_NEAR(py, 100, 1);
    // A view drawing into a surface is not a screen view, from the moment
    // its room view takes the surface (before any new view set-up).
    m_room->m_Views[1]->surfaceId = 3;
    EXPECT_EQ(View_FindAtWindowPos(300, 200), 0);
    GR_WindowToRoom(300, 200, &x, &y);
    EXPECT_FLOAT_EQ(x, 150);
    EXPECT_FLOAT_EQ(y, 100);
}

// The view update fills a drawn-view record from its room view, not from the
// view's camera: a view of width 0 gives the rounded room point even though
// its camera is 640 wide.
TEST_F(ViewCoordinates, TheViewUpdateTakesTheRoomViewsRectangle) {
    Window(640, 480, 640, 480, false);
    Room(1000, 1000);
    View(0, 0, 0, 640, 480, 0, 0, 640, 480);
    CRoomView* view = m_room->m_Views[0];
    view->viewX = 7;
    view->viewY = 8;
    view->viewWidth = 0;
    view->viewHeight = 480;
    view->angle = 5;
    view->portWidth = 640;
    view->portHeight = 480;
    Room_UpdateViews();
    const DrawnView* record = ViewPort_Get(0);
    ASSERT_TRUE(record->active);
    EXPECT_FLOAT_EQ(record->viewX, 7);
    EXPECT_FLOAT_EQ(record->viewY, 8);
    EXPECT_FLOAT_EQ(record->viewWidth, 0);
    EXPECT_FLOAT_EQ(record->angle, 5);
    float px = 0, py = 0;
    View_RoomToWindow(0, &px, &py, 50.4f, 50.6f);
    EXPECT_FLOAT_EQ(px, 50);
    EXPECT_FLOAT_EQ(py, 51);
}

TEST_F(ViewCoordinates, TheTableIgnoresIndexesPastItsEndAndCountsActiveRecords) {
    ViewPort_Set(40, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0);
    EXPECT_EQ(ViewPort_ActiveCount(), 0);
    ViewPort_Set(3, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0);
    ViewPort_Set(3, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0);
    EXPECT_EQ(ViewPort_ActiveCount(), 1);
    ViewPort_SetInactive(3);
    ViewPort_SetInactive(3);
    EXPECT_EQ(ViewPort_ActiveCount(), 0);
}

TEST_F(ViewCoordinates, TheWindowColourKeepsItsAlphaInside) {
    GR_SetWindowColour(0x123456);
    EXPECT_EQ(GR_GetWindowColour(), 0x123456u);
}

}  // namespace
