// The room commands behind the room and game built-ins. A command only
// records the request in NewRoom; the frame driver acts on it after the frame.
#include "Room/Room_Main.h"

#include "Code/Code_MainCodeObject.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Run_Main.h"
#include "Debug/Debug_Link.h"
#include "Base/GameFile.h"

namespace {

bool s_gameEndRunning = false;

inline bool GameEnding() { return NewRoom == -100 || NewRoom == -400; }

}  // namespace

void Command_GotoRoom(int32_t room, int32_t) {
    if (GameEnding()) {
        Console_Output("Unable to change room when exiting the game\n");
        return;
    }
    const int32_t previous = NewRoom;
    NewRoom = room;
    g_RunState.transitionKind = 0;
    if (!Room_Exists(room)) {
        // A script that catches the error keeps the request it had, never a
        // switch to a room that does not exist; a report that returns ends
        // the game.
        NewRoom = previous;
        RuntimeError_Printf("Unexisting room number: %d", room);
        NewRoom = -400;
    }
}

void Command_GotoPrevious() {
    const int32_t current = Room_GetCurrentIndex();
    if (current == Room_First()) {
        RuntimeError_Printf("Moving to previous room before the first room.");
        NewRoom = -400;
        return;
    }
    Command_GotoRoom(Room_Previous(current), 0);
}

void Command_GotoNext() {
    const int32_t current = Room_GetCurrentIndex();
    if (current == Room_Last()) {
        RuntimeError_Printf("Moving to next room after the last room.");
        NewRoom = -400;
        return;
    }
    Command_GotoRoom(Room_Next(current), 0);
}

void Command_RestartRoom() { Command_GotoRoom(Room_GetCurrentIndex(), 0); }

void Command_RestartGame() {
    NewRoom = -200;
    if (g_DebuggerEventsOff == 0) Debug_PostMessage(DEBUG_MSG_FLOW, "Game restarted");
}

void Command_RunGameEndCode() {
    if (g_GameEndCount < 0 || Debug_ScriptHalted()) return;
    s_gameEndRunning = true;
    struct Clear {
        ~Clear() { s_gameEndRunning = false; }
    } clear;
    auto* global = reinterpret_cast<CInstance*>(g_pGlobal);
    const int32_t count = g_GameEndCount;
    // Marked as run first: the list never runs twice, even when a code fails.
    g_GameEndCount = -1;
    for (int32_t i = 0; i < count; ++i) {
        CCode code(GameFile_ListEntry(g_pGameEndCodes, i), false);
        RValue result;
        RValue_SetUndefined(&result);
        Code_Execute(global, global, &code, &result, 0);
        RValue_Free(&result);
    }
}

void game_end_Direct(int32_t argc, int32_t exitCode) {
    if (argc > 0) g_GameEndExitCode = exitCode;
    if (!s_gameEndRunning) Command_RunGameEndCode();
    Console_Output("###game_end###%d\n", g_GameEndExitCode);
    // On this platform the program ends with the game: the runner exits with the code.
    NewRoom = -100;
}

void game_restart_Direct() { Command_RestartGame(); }
