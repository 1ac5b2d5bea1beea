// Parts the probe games' records share: an object event bound to a compiled
// event function, and an instance placed in a room.
#pragma once
#include "Code/ZK_Kit.h"
#include "Pack_Game.h"

#include <cstdint>

inline Pack::ObjectEvent ProbeEvent(int32_t type, int32_t subtype, const zk::Code& code) {
    Pack::ObjectEvent event;
    event.type = type;
    event.subtype = subtype;
    event.codeIndex = code.CodeIndex();
    return event;
}

inline Pack::RoomInstance ProbePlace(int32_t id, int32_t object, int32_t x, int32_t y) {
    Pack::RoomInstance instance;
    instance.id = id;
    instance.object = object;
    instance.x = x;
    instance.y = y;
    return instance;
}
