// The desktop's services behind the system services, through SDL: only when a
// real window is open (SDL's video is running on a driver other than the
// off-screen one). Headless the callers keep their own state.
#include "IO/iPad/SystemServicesSDL.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

bool SDLServices_HaveWindow() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

namespace {

// The desktop's opener of addresses, which SDL starts in a child process: a
// start that cannot find it still counts as done there, so it is looked for
// first.
bool HaveURLOpener() {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        if (access((dir + "/xdg-open").c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool SDLServices_OpenURL(const char* url) { return HaveURLOpener() && SDL_OpenURL(url) == 0; }

bool SDLServices_HasClipboardText() { return SDL_HasClipboardText() == SDL_TRUE; }

std::string SDLServices_GetClipboardText() {
    char* text = SDL_GetClipboardText();
    std::string copy = text != nullptr ? text : "";
    SDL_free(text);
    return copy;
}

void SDLServices_SetClipboardText(const char* text) { SDL_SetClipboardText(text); }

void SDLServices_SetScreenSaver(bool enabled) {
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}
