// The display size and the window-creation step of the runner's start-up.
#include "IO/IO_Platform.h"

#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Base/GameFile.h"

int32_t DisplayWidth = 640;
int32_t DisplayHeight = 480;
void (*g_PlatformSetDisplaySize)(int32_t, int32_t) = nullptr;
bool g_DesktopWindow = false;

void Display_SetInitialSize(int32_t width, int32_t height) {
    // No window object is made here (the window handle stays null): the
    // platform's window and framebuffer take the size, and a desktop window
    // that keeps its own size gives the display that size instead.
    DisplayWidth = width;
    DisplayHeight = height;
    if (g_PlatformSetDisplaySize != nullptr) g_PlatformSetDisplaySize(width, height);
    g_WindowWidth = DisplayWidth;
    g_WindowHeight = DisplayHeight;
}
