// The shell's X error handler. Kept apart from the display code: Xlib's
// headers define names such as None, Status and Window that clash with the
// engine's.
#include "Platform_XErrors.h"

#include "Base/Debug_Console.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
std::atomic<unsigned long> s_window{0};
std::atomic<bool> s_gone{false};

// Reports the error; a bad window or drawable that is the watched window
// marks it as gone. Never fatal: the request that failed returns its failure.
int OnXError(Display* display, XErrorEvent* error) {
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    char request[128] = "";
    if (error->request_code < 128) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", error->request_code);
        XGetErrorDatabaseText(display, "XRequest", number, "", request, sizeof request);
    }
    LogConsole.Output("X error: %s, request %s%s%d.%d, resource 0x%lx\n", text, request, request[0] ? " " : "",
                      error->request_code, error->minor_code, error->resourceid);
    const unsigned long window = s_window.load();
    if (window != 0 && error->resourceid == window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable))
        s_gone.store(true);
    return 0;
}
}  // namespace

void XErrors_Install(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr)
        return;
    s_window.store(info.info.x11.window);
    s_gone.store(false);
    XSetErrorHandler(&OnXError);
}

bool XErrors_WindowGone() { return s_gone.load(); }
#else
void XErrors_Install(SDL_Window*) {}
bool XErrors_WindowGone() { return false; }
#endif
