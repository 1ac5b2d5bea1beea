// The window's real size from the display server (the X window's geometry on
// X11). Kept apart from the display code: Xlib's headers define names such
// as None, Status and Window that clash with the engine's.
#include "Platform_NativeWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {
// The X window's size; false when the window is not an X window.
bool X11PixelSize(SDL_Window* window, int* width, int* height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr || info.info.x11.window == 0)
        return false;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth) == 0 ||
        w == 0 || h == 0)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
#else
    (void)window, (void)width, (void)height;
    return false;
#endif
}

// SDL's own idea of a size, where the X window's geometry is not to be had.
bool SdlSize(SDL_Window* window, void (*get)(SDL_Window*, int*, int*), int* width, int* height) {
    int w = 0, h = 0;
    if (window != nullptr) get(window, &w, &h);
    if (w <= 0 || h <= 0) return false;
    *width = w;
    *height = h;
    return true;
}
}  // namespace

bool NativeWindow_PixelSize(SDL_Window* window, int* width, int* height) {
    return X11PixelSize(window, width, height) || SdlSize(window, SDL_GL_GetDrawableSize, width, height);
}

bool NativeWindow_PointSize(SDL_Window* window, int* width, int* height) {
    return X11PixelSize(window, width, height) || SdlSize(window, SDL_GetWindowSize, width, height);
}
