// The text input and login dialogs drawn in the window with the overlay
// library, over the running game: one at a time, answered through the
// dialog queue (Debug/InputQuery.h).
#pragma once
#include <cstdint>

// Shows the dialog with the id, without a title: kind 0 a text input (a
// prompt and the field's first text), kind 3 a login (the user-name and
// password fields' first texts).
void InputQueryWindow_Show(int32_t id, int32_t kind, const char* text1, const char* text2);
// The id of the dialog shown, -1 when none.
int32_t InputQueryWindow_ShownId();
// Takes the dialog down unanswered (the game's end; tests).
void InputQueryWindow_Close();
