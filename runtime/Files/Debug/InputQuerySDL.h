// The desktop's message boxes for dialogs when a window is open.
#pragma once

// A message box with one "OK" button; waits for it.
void SDLDialogs_ShowMessage(const char* title, const char* text);
// A question box with "Yes" and "No"; true for yes.
bool SDLDialogs_ShowQuestion(const char* title, const char* text);
