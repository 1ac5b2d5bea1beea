// The room table (templates by room index, with their names), the room
// order from the header, the kept live copies of persistent rooms, and what
// the runtime core reads of the current room.
#pragma once
#include <cstdint>

class CObjectBase;
class CRoom;

// The current room's layer-system root object, which the collector treats as
// a root. (Cameras keep no script values, so they need no root.)
CObjectBase* Room_GetLayerRoot();

// The current room's index, -1 before the first room starts (set by room start).
extern int32_t g_RoomCurrentIndex;
int32_t Room_GetCurrentIndex();

// Empties the table, the names and the order before the chunks are read.
void Room_Init();
// The ROOM chunk reader; false (with the damage reported) for a damaged chunk.
bool Room_Load(uint8_t* body, uint32_t size, uint8_t* fileBase);
int32_t Room_GetCount();
bool Room_Exists(int32_t index);
CRoom* Room_GetData(int32_t index);
// "<undefined>" for an index without a room.
const char* Room_GetName(int32_t index);
int32_t Room_Find(const char* name);
// Appends the index of every existing room to out (room for Room_GetCount entries).
int32_t Room_GetAllIndices(int32_t* out);
int32_t Room_CountExisting();
int32_t Room_Add();
int32_t Room_Duplicate(int32_t index);
bool Room_Assign(int32_t index, int32_t source);
// The room order; First and Last answer -1 for an empty order.
int32_t Room_OrderCount();
int32_t Room_OrderEntry(int32_t position);
int32_t Room_First();
int32_t Room_Last();
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);
// The last instance id and tile id handed out.
extern int32_t g_RoomLastTileId;
// The kept live copy of a persistent room, null when none.
CRoom* Room_GetLive(int32_t index);
void Room_SetLive(int32_t index, CRoom* room);
// The slots of the live-room array (the current room and the kept ones);
// resizing drops slots past the count without deleting their rooms.
int32_t Room_GetLiveCount();
void Room_ResizeLive(int32_t count);
void Room_Free();
void Room_Shutdown();

// The room commands behind the room and game built-ins (Room_Commands.cpp):
// each records a request in NewRoom, which the frame driver acts on.
void Command_GotoRoom(int32_t room, int32_t transition);
void Command_GotoPrevious();
void Command_GotoNext();
void Command_RestartRoom();
void Command_RestartGame();
void Command_RunGameEndCode();
void game_end_Direct(int32_t argc, int32_t exitCode);
void game_restart_Direct();
