// Stands in for game start and end until rooms start and end: extensions
// are initialised and finalised, and a game that ends before its first room
// stops the main loop.
#include "Run/Run_Main.h"
#include "Run/Run_Services.h"

#include "Debug/Debug_Console.h"
#include "Room/Room_Class.h"

void Run_GameInit() {
    if (!Extension_Initialize()) return;
    LogConsole.Output("Done Extension_Initialize\n");
    if (NewRoom == -400 || NewRoom == -100) {
        LogConsole.Output("Game ended before loading first room\n");
        GameRunning = false;
        return;
    }
    NewRoom = -1;
}

void Run_GameEnd() { Extension_Finalise(); }
