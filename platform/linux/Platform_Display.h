// The display: one SDL2 back end with an OpenGL ES 3 context, in a window
// when a display is available, headless on SDL's offscreen driver otherwise.
// The engine draws into an offscreen framebuffer (a colour texture per
// distinct size, with depth and stencil); a finished frame is blitted to the
// window, or kept for read-back headless, and captured as PNG on request.
#pragma once
#include <cstdint>
#include <vector>

union SDL_Event;
struct SDL_Window;

// Opens SDL and the context (current on return) with its framebuffer of the
// given size. A window that cannot open falls back to headless with one log
// line; false (with a message on stderr) when no context can be made at all.
bool Display_Open(bool headless, int32_t width, int32_t height);
void Display_Close();
bool Display_IsOpen();
bool Display_IsHeadless();
SDL_Window* Display_Window();
// The desktop form of the window (set before Display_Open; headless runs
// ignore it): the window opens landscape at a size of its own, keeps the size
// the user gives it, and the framebuffer follows its real size (as the
// display server has it) whatever size the game asks for; each size it takes
// is logged ("Display: W x H").
void Display_SetDesktopForm(bool on);
bool Display_IsDesktopForm();
// True once after the desktop window's size changed, or a presented frame
// was found not to be the window's real size (the game's display size is
// then set again).
bool Display_TakeResize();

// Attaches the colour texture of that size (made once per distinct size) to
// the framebuffer and sizes its depth-stencil storage; publishes the display
// and render-target sizes. The window is resized to match.
void Display_SetupFBOTexture(int32_t width, int32_t height);
// The per-tick bind: the context current and the engine's framebuffer the
// current render target.
void Display_BindFramebuffer();
// Tells GL the depth and stencil of the finished tick need not be kept.
void Display_DiscardDepthStencil();
// Shows the finished frame: windowed, blitted to the window (letterboxed
// when its size differs) and swapped; headless, nothing.
void Display_Present();

// Frame capture for tests and tools: ZENTRIK_CAPTURE_DIR and
// ZENTRIK_CAPTURE_FRAMES ("1,5,10-12": engine frame numbers, the first is 1).
void Display_ReadCaptureSettings();
// Writes the framebuffer as DIR/frame_NNNNNN.png when the frame is asked for.
void Display_CaptureFrame(int64_t frame);
// The framebuffer's RGBA pixels in GL's order (bottom row first) and its
// size; false when no display is open.
bool Display_ReadFrame(std::vector<uint8_t>* pixels, int32_t* width, int32_t* height);
// Writes the framebuffer (top row first) as a PNG file; false on failure.
bool Display_WritePNG(const char* path);

// Events: each event polled is handed to every handler, except the keys that
// toggle full screen; a window-close or quit event asks the run to end.
using DisplayEventHandler = void (*)(const SDL_Event& event);
void Display_AddEventHandler(DisplayEventHandler handler);
void Display_PumpEvents();
