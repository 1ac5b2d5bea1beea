// Shared by the room-switch files.
#pragma once

class CInstance;

// Deletes an instance that no room holds (a persistent instance set aside).
void Run_DeletePersistent(CInstance* instance);
// Deletes every instance set aside and empties both lists.
void Run_DeleteSetAside();
