// The room and game built-ins of the game registrar. The room commands behind
// them are Room's (Room/Room_Commands.cpp).
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Function/Function_GameInstance.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_Types.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "Base/Run_Main.h"
#include "Debug/Debug_Link.h"
#include "Run/Run_SaveLoad.h"
#include "Base/GameFile.h"

// Lets scripts change rooms, ask about the room order, end or restart the game, and save or load
// it. Each handler converts its argument and hands over to a room or run command; only the two
// order queries write a result. Rooms and buffers may be given as a reference or a plain index,
// while the file forms take a name.
void F_RoomGoto(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Command_GotoRoom(QBGetRefValue(argc, args, 0, REFTYPE_ROOM, 0), 0);
}

void F_RoomGotoPrevious(RValue&, CInstance*, CInstance*, int, RValue*) { Command_GotoPrevious(); }
void F_RoomGotoNext(RValue&, CInstance*, CInstance*, int, RValue*) { Command_GotoNext(); }
void F_RoomRestart(RValue&, CInstance*, CInstance*, int, RValue*) { Command_RestartRoom(); }

void F_RoomPrevious(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t room = QBGetRefValue(argc, args, 0, REFTYPE_ROOM, 0);
    // Room_Exists comes first so the neighbour is looked up only for a real room. The first room
    // and an unknown number both answer -1.
    Result_SetReal(result, Room_Exists(room) && room != Room_First() ? Room_Previous(room) : -1);
}

void F_RoomNext(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t room = QBGetRefValue(argc, args, 0, REFTYPE_ROOM, 0);
    // Mirrors F_RoomPrevious: the last room has no next one and answers -1.
    Result_SetReal(result, Room_Exists(room) && room != Room_Last() ? Room_Next(room) : -1);
}

void F_GameEnd(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // argc is passed along with the code, so the command can tell a call without an argument from
    // an explicit 0. The test on argc also avoids reading an argument that was not given.
    game_end_Direct(argc, argc > 0 ? QBGetInt32(argc, args, 0) : 0);
}

void F_GameRestart(RValue&, CInstance*, CInstance*, int, RValue*) { game_restart_Direct(); }

void F_GameSave(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Run_SaveGameToFile(QBGetString(argc, args, 0));
}

// A buffer reference or plain index; one that names no buffer is left to
// the save and the load to report.
void F_GameSaveBuffer(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Run_SaveGame(QBGetRefValue(argc, args, 0, REFTYPE_BUFFER, 1));
}

void F_GameLoad(RValue&, CInstance*, CInstance*, int argc, RValue* args) { Run_LoadGame(QBGetString(argc, args, 0)); }

void F_GameLoadBuffer(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Run_QueueLoadBuffer(QBGetRefValue(argc, args, 0, REFTYPE_BUFFER, 1));
}

// No effect on this platform.
void F_GameChange(RValue&, CInstance*, CInstance*, int, RValue*) {}
