// Window, view and room coordinates: the table of views drawn this frame,
// the application surface's placement in the window, mapping pointer
// positions between window pixels and the room, the window colour and the
// window-size limits.
#pragma once
#include <cstdint>

struct DrawnView {
    uint8_t active;
    float viewX, viewY, viewWidth, viewHeight;
    float portX, portY, portWidth, portHeight;
    float angle;
    int32_t surface;
    int32_t camera;
};
constexpr int32_t kDrawnViewCount = 32;

void ViewPort_Init();
void ViewPort_Set(int32_t index, int32_t surface, int32_t camera, float portX, float portY, float portWidth,
                  float portHeight, float viewX, float viewY, float viewWidth, float viewHeight, float angle);
void ViewPort_SetInactive(int32_t index);
const DrawnView* ViewPort_Get(int32_t index);
int32_t ViewPort_ActiveCount();

// The window rectangle the application surface is drawn into.
void GR_GetApplicationSurfaceRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// The letterbox offsets of the application surface in the window.
void GR_GetLetterboxOffsets(int32_t* x, int32_t* y);

void View_WindowToRoom(int32_t view, float windowX, float windowY, float* roomX, float* roomY);
void View_RoomToWindow(int32_t view, float* portX, float* portY, float roomX, float roomY);
int32_t View_FindAtWindowPos(int32_t windowX, int32_t windowY);
void GR_WindowToRoom(float windowX, float windowY, float* roomX, float* roomY);
int32_t View_GetMouseX(int32_t view);
int32_t View_GetMouseY(int32_t view);
int32_t Window_GetMouseX();
int32_t Window_GetMouseY();

void GR_SetWindowColour(uint32_t colour);
uint32_t GR_GetWindowColour();
void GR_SetWindowMinWidth(int32_t value);
void GR_SetWindowMaxWidth(int32_t value);
void GR_SetWindowMinHeight(int32_t value);
void GR_SetWindowMaxHeight(int32_t value);
void GR_SetWindowRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
// Sets the game window's size (held to what the framebuffer can be) and
// resets the 2-D view to it.
void GR_SetWindowSize(int32_t width, int32_t height);
int32_t GR_GetAppSurfaceCreatedWidth();
int32_t GR_GetAppSurfaceCreatedHeight();
// Raised by GR_SetWindowRectangle; the platform clears it.
extern bool g_WindowChanged;

// The draw pass's view state, set by the room drawing (Run_Draw.cpp).
// The view being drawn (0 outside the view loop).
extern int32_t g_ViewCurrent;
// Set while the GUI events run.
extern bool g_GUIPass;
// Port-to-window scales the view update computes.
extern float g_ViewScaleX, g_ViewScaleY;
// Sets the GUI pass's viewport, projection and view again (the surface stack
// calls it when drawing returns to the application surface in the GUI pass);
// the body is the room drawing's (Run_Draw.cpp).
void GUI_BeginPass();
