// The current room's active instance list, as the runtime core walks it.
#pragma once

class CInstance;

// True while a room is current.
bool Room_HasCurrent();
// The first instance of the current room's active list (live and dead alike),
// null without a room or when the list is empty.
CInstance* Room_FirstActiveInstance();
// The instance after this one in the active list, null at the end.
CInstance* Room_NextActiveInstance(const CInstance* instance);
