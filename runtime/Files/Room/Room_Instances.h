// The current room's instance lists, as the runtime core walks them.
#pragma once

class CInstance;

// True while a room is current.
bool Room_HasCurrent();
// The first instance of the current room's active list (live and dead alike),
// null without a room or when the list is empty.
CInstance* Room_FirstActiveInstance();
// The instance after this one in the active list, null at the end.
CInstance* Room_NextActiveInstance(const CInstance* instance);
// The same over the current room's deactivated list.
CInstance* Room_FirstDeactivatedInstance();
CInstance* Room_NextDeactivatedInstance(const CInstance* instance);
