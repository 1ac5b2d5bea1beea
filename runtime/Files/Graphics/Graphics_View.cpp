// The drawn-view table and the mappings between window pixels, the
// application surface's port space and the room.
#include "Graphics/Graphics_View.h"

#include "Camera/Camera_Manager.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Surface.h"
#include "IO/IO_Main.h"
#include "IO/IO_Platform.h"
#include "Room/Room_Types.h"
#include "Run/Run_GUI.h"
#include "Base/Run_Main.h"
#include "Base/GameFile.h"

#include <algorithm>
#include <cmath>

// Turns a window position into a room position in two steps: the letterbox offset and scale come
// off to reach port space, then the view's camera matrix carries the point into the room.
// ViewPort_Set fills the shared table that the per-view mappings read, so they answer for the
// records last set. One routine works out the letterbox offsets for both the surface rectangle and
// the pointer mappings, which keeps the pointer in step with the picture. A resize asks the
// display first and then fits the back buffer and 2-D view to the size it took.
bool g_WindowChanged = false;

namespace {

DrawnView s_views[kDrawnViewCount];
// Equals the number of records whose active flag is set, so the flag and this count must change
// together.
int32_t s_activeCount = 0;
int32_t s_windowLimits[4] = {0, 0, 0, 0};  // min width, max width, min height, max height

// In use this frame: the draw pass's upkeep turns a script's enable or
// disable into use, so the placement follows what the window shows.
bool SurfaceInUse() {
    // The size checks matter to callers: the letterbox code divides by the surface's width and
    // height once this returns true.
    return g_ApplicationSurface.enabledThisFrame && g_ApplicationSurface.id != kApplicationSurfaceNone &&
           g_ApplicationSurface.width > 0 && g_ApplicationSurface.height > 0;
}
float SurfaceWidth() {
    return SurfaceInUse() ? static_cast<float>(g_ApplicationSurface.width) : static_cast<float>(g_WindowWidth);
}
float SurfaceHeight() {
    return SurfaceInUse() ? static_cast<float>(g_ApplicationSurface.height) : static_cast<float>(g_WindowHeight);
}

// Window pixels into the application surface's port space.
void WindowToPort(float wx, float wy, float* px, float* py) {
    int32_t ox = 0, oy = 0;
    GR_GetLetterboxOffsets(&ox, &oy);
    // The bars are taken off both sides before scaling. With a 1920x1200 window, a 1280x720
    // surface, oy = 60 and scales of 1, window point (960, 600) gives 1280 / 1920 * 960 = 640 and
    // 720 / 1080 * 540 = 360.
    const float ww = static_cast<float>(g_WindowWidth - 2 * ox), wh = static_cast<float>(g_WindowHeight - 2 * oy);
    const float sx = g_ViewScaleX != 0.0f ? g_ViewScaleX : 1.0f, sy = g_ViewScaleY != 0.0f ? g_ViewScaleY : 1.0f;
    *px = std::trunc(ww != 0.0f ? SurfaceWidth() / ww / sx * (wx - static_cast<float>(ox)) : 0.0f);
    *py = std::trunc(wh != 0.0f ? SurfaceHeight() / wh / sy * (wy - static_cast<float>(oy)) : 0.0f);
}

// An active record among 0..7 of a visible room view drawing to the screen;
// the room view's surface is read now, so a surface a script set since the
// last draw already counts.
bool IsScreenView(int32_t i) {
    if (!Run_Room || !s_views[i].active) return false;
    const CRoomView* view = Run_Room->m_Views[i];
    return view && view->visible && view->surfaceId == -1;
}

bool PortContains(const DrawnView& v, float px, float py) {
    // The right and bottom edges are excluded, so of two ports side by side, 0 to 320 and 320 to
    // 640, x = 320 belongs to the second alone.
    return px >= v.portX && py >= v.portY && px < v.portX + v.portWidth && py < v.portY + v.portHeight;
}

}  // namespace

void ViewPort_Init() {
    g_ApplicationSurface.enabled = true;
    g_ApplicationSurface.enabledThisFrame = true;
    for (DrawnView& v : s_views) v = DrawnView{};
    s_activeCount = 0;
}

void ViewPort_Set(int32_t index, int32_t surface, int32_t camera, float portX, float portY, float portWidth,
                  float portHeight, float viewX, float viewY, float viewWidth, float viewHeight, float angle) {
    if (index < 0 || index >= kDrawnViewCount) return;
    DrawnView& v = s_views[index];
    // Setting a record that is already active replaces it without counting it twice.
    if (!v.active) ++s_activeCount;
    // The initialiser follows the field order of DrawnView, view before port, while the parameters
    // come port first.
    v = DrawnView{1, viewX, viewY, viewWidth, viewHeight, portX, portY, portWidth, portHeight, angle, surface, camera};
}

void ViewPort_SetInactive(int32_t index) {
    if (index < 0 || index >= kDrawnViewCount) return;
    if (s_views[index].active) --s_activeCount;
    // The rest of the record stays as it was, so readers must check active before using its
    // rectangles or camera.
    s_views[index].active = 0;
}

const DrawnView* ViewPort_Get(int32_t index) {
    return index >= 0 && index < kDrawnViewCount ? &s_views[index] : nullptr;
}
int32_t ViewPort_ActiveCount() { return s_activeCount; }

void GR_GetLetterboxOffsets(int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (!g_Graphics.keepAspect || !SurfaceInUse()) return;
    const float W = static_cast<float>(g_WindowWidth), H = static_cast<float>(g_WindowHeight);
    const float sw = static_cast<float>(g_ApplicationSurface.width), sh = static_cast<float>(g_ApplicationSurface.height);
    const float a = sw / sh;
    // The surface is wider in shape than the window when this holds, so the bars lie above and
    // below. A 1920x1200 window with a 1280x720 surface gives (1200 - 1080) / 2 = 60 for y; a
    // 1920x1080 window with a 1024x768 surface takes the other branch, (1920 - 1440) / 2 = 240 for
    // x.
    if (W / a < H) *y = static_cast<int32_t>((H - W * sh / sw) / 2.0f);
    else *x = static_cast<int32_t>((W - a * H) / 2.0f);
}

void GR_GetApplicationSurfaceRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    const float W = static_cast<float>(g_WindowWidth), H = static_cast<float>(g_WindowHeight);
    if (!g_Graphics.keepAspect || !SurfaceInUse()) {
        *left = *top = 0;
        *right = g_WindowWidth;
        *bottom = g_WindowHeight;
        return;
    }
    int32_t ox = 0, oy = 0;
    GR_GetLetterboxOffsets(&ox, &oy);
    const float sw = static_cast<float>(g_ApplicationSurface.width), sh = static_cast<float>(g_ApplicationSurface.height);
    const float a = sw / sh;
    // This must be the same test as in GR_GetLetterboxOffsets, since each branch uses the one
    // offset that call can have set. For the 1920x1200 example the rectangle is 0, 60, 1920, 1140.
    if (W / a < H) {
        *left = 0;
        *top = oy;
        *right = g_WindowWidth;
        *bottom = static_cast<int32_t>(static_cast<float>(oy) + W * sh / sw);
    } else {
        *left = ox;
        *top = 0;
        *right = static_cast<int32_t>(static_cast<float>(ox) + a * H);
        *bottom = g_WindowHeight;
    }
}

void GR_GetApplicationSurfaceRect(float rect[4]) {
    int32_t l = 0, t = 0, r = 0, b = 0;
    GR_GetApplicationSurfaceRect(&l, &t, &r, &b);
    rect[0] = static_cast<float>(l);
    rect[1] = static_cast<float>(t);
    rect[2] = static_cast<float>(r);
    rect[3] = static_cast<float>(b);
}

void AppSurface_GetOffsets(int32_t* ox, int32_t* oy) { GR_GetLetterboxOffsets(ox, oy); }

void View_WindowToRoom(int32_t index, float wx, float wy, float* roomX, float* roomY) {
    if (index < 0 || index >= kDrawnViewCount) return;
    const DrawnView& v = s_views[index];
    // The outputs are left untouched on these early returns, so callers set them beforehand.
    if (!v.active || v.portWidth == 0.0f || v.portHeight == 0.0f) return;
    float px = 0.0f, py = 0.0f;
    WindowToPort(wx, wy, &px, &py);
    px -= std::trunc(v.portX);
    py -= std::trunc(v.portY);
    CCamera* camera = CCameraManager::GetCamera(v.camera);
    // Without a camera the answer is the position in pixels from the port's corner.
    if (!camera) {
        *roomX = px;
        *roomY = py;
        return;
    }
    // The inverse matrix is read directly below, so a camera with pending changes is rebuilt
    // first.
    if (camera->IsDirty()) camera->Rebuild();
    // The port spans -1 to 1 on each axis. In a port 640 wide, px = 320 gives nx = 0; if the view
    // shows room x 100 to 420, m[12] is 260 and the result is 260.5 cut to 260.
    const float nx = 2.0f * px / v.portWidth - 1.0f;
    const float ny = 2.0f * py / v.portHeight - 1.0f;
    const float* m = camera->m_invViewProj.m;
    *roomX = std::trunc(m[12] + nx * m[0] + ny * m[4] + 0.5f);
    *roomY = std::trunc(m[13] + nx * m[1] + ny * m[5] + 0.5f);
}

void View_RoomToWindow(int32_t index, float* portX, float* portY, float roomX, float roomY) {
    *portX = std::round(roomX);
    *portY = std::round(roomY);
    // From here on, each early return leaves the rounded room position as the answer.
    if (index < 0 || index >= kDrawnViewCount) return;
    const DrawnView& v = s_views[index];
    if (!v.active || v.viewWidth == 0.0f || v.viewHeight == 0.0f) return;
    CCamera* camera = CCameraManager::GetCamera(v.camera);
    if (!camera) return;
    const float* m = camera->m_viewProj.m;
    // The divide by w makes this hold for perspective cameras too. A clip x of 0.5 with w = 1
    // lands at (0.25 + 0.5) * 640 = 480 in a port 640 wide at 0.
    const float w = m[15] + roomX * m[3] + roomY * m[7];
    if (w == 0.0f) return;
    *portX = std::trunc(((m[12] + roomX * m[0] + roomY * m[4]) / w * 0.5f + 0.5f) * v.portWidth + v.portX);
    *portY = std::trunc(((m[13] + roomX * m[1] + roomY * m[5]) / w * 0.5f + 0.5f) * v.portHeight + v.portY);
}

int32_t View_FindAtWindowPos(int32_t wx, int32_t wy) {
    if (!Run_Room) return -1;
    float px = 0.0f, py = 0.0f;
    WindowToPort(static_cast<float>(wx), static_cast<float>(wy), &px, &py);
    // Counting down lets the higher index win where ports overlap.
    for (int32_t i = 7; i >= 0; --i)
        if (IsScreenView(i) && PortContains(s_views[i], px, py)) return i;
    return -1;
}

void GR_WindowToRoom(float wx, float wy, float* roomX, float* roomY) {
    bool anyScreenView = false;
    if (Run_Room)
        for (int32_t i = 0; i < 8; ++i) anyScreenView = anyScreenView || IsScreenView(i);
    if (anyScreenView) {
        float px = 0.0f, py = 0.0f;
        WindowToPort(wx, wy, &px, &py);
        for (int32_t i = 7; i >= 0; --i) {
            if (!IsScreenView(i)) continue;
            // The position is written before the port test on purpose: when the pointer is in no
            // port, the result of the last view that could map it stays, which is the
            // lowest-numbered one.
            View_WindowToRoom(i, wx, wy, roomX, roomY);
            if (PortContains(s_views[i], px, py)) return;
        }
        return;
    }
    int32_t ox = 0, oy = 0;
    GR_GetLetterboxOffsets(&ox, &oy);
    float sx = 1.0f, sy = 1.0f;
    if (Run_Room) {
        const float ww = static_cast<float>(g_WindowWidth - 2 * ox), wh = static_cast<float>(g_WindowHeight - 2 * oy);
        // With no screen view the whole room is stretched over the area inside the bars: a room
        // 640 wide in a 1920 window puts window x 960 at room x 320.
        sx = ww != 0.0f ? static_cast<float>(Run_Room->m_width) / ww : 1.0f;
        sy = wh != 0.0f ? static_cast<float>(Run_Room->m_height) / wh : 1.0f;
    }
    *roomX = std::trunc(sx * (wx - static_cast<float>(ox)));
    *roomY = std::trunc(sy * (wy - static_cast<float>(oy)));
}

int32_t View_GetMouseX(int32_t view) {
    // Zero is the answer for a view that cannot be mapped.
    float x = 0.0f, y = 0.0f;
    View_WindowToRoom(view, static_cast<float>(IO_State.deviceX[0]), static_cast<float>(IO_State.deviceY[0]), &x, &y);
    return static_cast<int32_t>(x);
}
int32_t View_GetMouseY(int32_t view) {
    float x = 0.0f, y = 0.0f;
    View_WindowToRoom(view, static_cast<float>(IO_State.deviceX[0]), static_cast<float>(IO_State.deviceY[0]), &x, &y);
    return static_cast<int32_t>(y);
}
int32_t Window_GetMouseX() { return IO_State.deviceX[0]; }
int32_t Window_GetMouseY() { return IO_State.deviceY[0]; }

// One colour shared with window_set_colour and window_get_colour.
void GR_SetWindowColour(uint32_t colour) { g_DisplaySettings.windowColour = colour | 0xFF000000u; }
uint32_t GR_GetWindowColour() { return g_DisplaySettings.windowColour & 0xFFFFFFu; }

void GR_SetWindowMinWidth(int32_t value) { s_windowLimits[0] = value; }
void GR_SetWindowMaxWidth(int32_t value) { s_windowLimits[1] = value; }
void GR_SetWindowMinHeight(int32_t value) { s_windowLimits[2] = value; }
void GR_SetWindowMaxHeight(int32_t value) { s_windowLimits[3] = value; }

void GR_SetWindowRectangle(int32_t, int32_t, int32_t, int32_t) {
    // The platform's window position and size calls change nothing here.
    g_WindowChanged = true;
}

void GR_SetWindowSize(int32_t width, int32_t height) {
    const int32_t limit = g_GraphicsCaps.maxTextureSize > 0 ? g_GraphicsCaps.maxTextureSize : 8192;
    width = std::clamp(width, 1, limit);
    height = std::clamp(height, 1, limit);
    Display_SetInitialSize(width, height);
    // The size the display took (a desktop window keeps its own).
    width = g_WindowWidth;
    // Both values are read back before use, so the back buffer and the 2-D view match the real
    // window even when the request was refused.
    height = g_WindowHeight;
    GR_SetBackBufferSize(width, height);
    GR_SetView2D(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

int32_t GR_GetAppSurfaceCreatedWidth() { return g_ApplicationSurface.createdWidth; }
int32_t GR_GetAppSurfaceCreatedHeight() { return g_ApplicationSurface.createdHeight; }
