// The desktop's services the system services use when a window is open.
#pragma once
#include <string>

// True when a window is open on a real video driver.
bool SDLServices_HaveWindow();
bool SDLServices_OpenURL(const char* url);
bool SDLServices_HasClipboardText();
std::string SDLServices_GetClipboardText();
void SDLServices_SetClipboardText(const char* text);
void SDLServices_SetScreenSaver(bool enabled);
