// The interaction built-ins: dialogs, the high-score table, the keyboard and
// mouse tables of the input state, simulated keys, the key map and the
// on-screen keyboard; and the services behind them that other areas own.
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
// keyboard_check_pressed / _released: 1 any key, 0 no key, 2..255 the key.
bool Interaction_KeyEdge(int32_t code, bool pressed);

// The dialog queue: each call answers the new request's id.
int32_t InputQuery_ShowMessage(const char* title, const char* message);
int32_t InputQuery_ShowQuestion(const char* title, const char* question);
int32_t InputQuery_GetString(const char* title, const char* message, const char* defaultText);
int32_t InputQuery_GetLogin(const char* userName, const char* password);

// The high-score table (positions 1..10).
void HighScore_Clear();
void HighScore_Add(const char* name, int32_t score);
int32_t HighScore_GetValue(int32_t position);
const char* HighScore_GetName(int32_t position);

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

// The on-screen keyboard.
void Keyboard_Toggle(int32_t show, int32_t keyboardType, int32_t returnKey, int32_t capitalisation, bool predictive,
                     const uint32_t* codePoints, int32_t count);
bool Keyboard_GetStatus();
int32_t Keyboard_GetHeight();
void Keyboard_SetUISet(const char* text);
