// The interaction built-ins: dialogs, the high-score table, the keyboard and
// mouse tables of the input state, simulated keys, the key map and the
// on-screen keyboard. The dialogs (Debug/InputQuery.h), the high-score table
// (Run/Run_Score.h) and the on-screen keyboard (IO/IO_Keyboard.h) are their
// owners' own.
#pragma once
#include <cstdint>

class CInstance;
struct RValue;

// Registers the built-ins (and, last, the gesture built-ins).
void Interaction_RegisterBuiltins();
void Gesture_RegisterBuiltins();

// The deprecation text the last synchronous dialog built-in showed.
const char* Interaction_DeprecationText();

// Mouse checks of device 0: button 1..5 its entry, -1 any, 0 none, else 0.
enum class MouseTable { Held, Pressed, Released };
bool Interaction_MouseCheck(int32_t button, MouseTable table);
// The same for pointer device 0..9 (false for other devices).
bool Interaction_MouseCheckDevice(int32_t device, int32_t button, MouseTable table);

// One row of draw_highscore: the name at (nameX, y), the score's text right
// aligned so that it ends at the right edge.
struct HighscoreRow {
    int32_t nameX, scoreX, y;
    const char* name;
    char score[16];
};
// The ten rows of draw_highscore(x1, y1, x2, y2), widths from the text
// measure given.
void Interaction_HighscoreRows(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float (*textWidth)(const char*),
                               HighscoreRow rows[10]);
