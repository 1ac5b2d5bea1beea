#include "Camera/Camera_Manager.h"

// Stands in until views are drawn through cameras: the room is the window.
void View_RoomToWindow(float x, float y, int32_t* windowX, int32_t* windowY) {
    *windowX = static_cast<int32_t>(x);
    *windowY = static_cast<int32_t>(y);
}
