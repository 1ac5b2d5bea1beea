// Stands in until the live room keeps its view records: views are off
// unless set with Room_SetViews.
#include "Run/Run_FrameServices.h"

#include "Room/Room_Class.h"

namespace {
CRoom* s_room = nullptr;
bool s_enabled = false;
uint8_t s_visible = 0;
}  // namespace

void Room_SetViews(CRoom* room, bool enabled, uint8_t visibleMask) {
    s_room = room;
    s_enabled = enabled;
    s_visible = visibleMask;
}
bool Room_ViewsEnabled(CRoom* room) { return room == s_room && s_enabled; }
bool Room_ViewVisible(CRoom* room, int32_t view) { return room == s_room && view >= 0 && view < 8 && ((s_visible >> view) & 1); }
