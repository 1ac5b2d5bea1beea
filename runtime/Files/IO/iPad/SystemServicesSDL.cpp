// The desktop's services behind the system services, through SDL: only when a
// real window is open (SDL's video is running on a driver other than the
// off-screen one). Headless the callers keep their own state.
#include "IO/iPad/SystemServicesSDL.h"

#include <SDL.h>

#include <cstring>

bool SDLServices_HaveWindow() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

bool SDLServices_OpenURL(const char* url) { return SDL_OpenURL(url) == 0; }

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
