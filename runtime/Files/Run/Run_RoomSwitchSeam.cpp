// Stands in for the room switch until rooms start and end: a request to end
// the game stops the main loop; any other request is dropped.
#include "Room/Room_Class.h"
#include "Run/Run_Main.h"

bool Run_RoomSwitch() {
    if (NewRoom == -100 || NewRoom == -400) {
        GameRunning = false;
        return true;
    }
    NewRoom = -1;
    return false;
}
