// The draw pass: the draw events of the room's instances in their fixed
// order, once per drawn view for the view events.
#pragma once
#include <cstdint>

// One draw pass (nothing while a room change is pending); the cursor image
// advances by one either way.
void Run_Draw();
// The draw events of one frame: Pre-Draw, per view Draw Begin, Draw and
// Draw End, Post-Draw, then Draw GUI Begin, Draw GUI and Draw GUI End.
void DrawRoom();
// Draw Begin, the instances' Draw events, Draw End: one view.
void DrawTheRoom();
// Sends one draw event to the room's visible instances that have it, those
// of higher depth first.
void Room_PerformDrawEvent(int32_t type, int32_t subtype);

// The draw subtypes.
enum DrawEventSubtype : int32_t {
    DRAW_EVENT_DRAW = 0,
    DRAW_EVENT_GUI = 64,
    DRAW_EVENT_BEGIN = 72,
    DRAW_EVENT_END = 73,
    DRAW_EVENT_GUI_BEGIN = 74,
    DRAW_EVENT_GUI_END = 75,
    DRAW_EVENT_PRE = 76,
    DRAW_EVENT_POST = 77,
};

// The view being drawn (0 outside the view loop).
extern int32_t g_ViewCurrent;
// Set while the GUI events run.
extern bool g_GUIPass;
