// Saved games: the writer of the whole state and the staged loader. The
// loader reads the buffer into staged run state, globals, cameras, rooms
// (with their layers and unlinked instances) and virtual keys, checking
// every count against the bytes left, the rooms against the room table,
// object indices and value kinds; only a save read whole replaces the game.
#include "Run/Run_SaveLoad.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Camera/Camera_Manager.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_Main.h"
#include "IO/IO_VirtualKeys.h"
#include "Base/LoadSave.h"
#include "Layer/Layer_Types.h"
#include "MemoryManager.h"
#include "Object/Object_Main.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "Room/Room_SavedState.h"
#include "Debug/Debug_Link.h"
#include "Instance/Instance_Collision.h"
#include "Run/Run_Draw.h"
#include "Base/Run_Main.h"
#include "Run/Run_RoomInternal.h"
#include "Buffer/Run_SaveIO.h"
#include "Base/GameFile.h"
#include "Variable/Variable_GlobalSave.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Set by nothing here: a room-change request -300 loads this name.
char* g_pPendingLoadName = nullptr;

namespace {

int32_t s_pendingBuffer = -1;
int32_t s_temporaryBuffer = -1;
std::string s_pendingName;  // the file of a queued file load

void PostDebugger(const char* message) {
    if (g_DebuggerEventsOff == 0) Debug_PostMessage(DEBUG_MSG_FLOW, "%s", message);
}

// Everything a save holds, read and checked, not yet applied.
struct StagedGame {
    StagedGame() = default;
    ~StagedGame() {
        Globals_Discard(&globals);
        for (CCamera* camera : cameras) delete camera;
    }
    StagedGame(const StagedGame&) = delete;
    StagedGame& operator=(const StagedGame&) = delete;

    int32_t currentRoom = -1;
    int32_t newRoom = -1;
    RunState run;
    std::string captionScore, captionLives, captionHealth;
    SavedGlobals globals;
    std::vector<CCamera*> cameras;
    int32_t instanceCounter = 0;
    int32_t tileCounter = 0;
    std::vector<std::unique_ptr<SavedRoom>> rooms;
    VirtualKey keys[VIRTUAL_KEY_COUNT];
};

void WriteCaption(SaveOut& out, const RefString* caption) { out.Text(caption ? caption->m_text : ""); }

// A room change a save can leave pending: none, one of the game's requests
// (restart, load, end) or a room of the table. Anything else would leave the
// game without a room after the frame.
bool IsRoomRequest(int32_t request) {
    switch (request) {
    case -1:
    case -100:
    case -200:
    case -300:
    case -400: return true;
    default: return Room_Exists(request);
    }
}

bool ReadGame(SaveIn& in, StagedGame* g) {
    const int32_t marker = in.S32("the marker");
    if (!in.Ok()) return false;
    if (marker != SAVE_GAME_MARKER) return in.Fail("it begins with %d, not the saved-game marker", marker);
    in.S32("the game id");
    g->currentRoom = in.S32("the run state");
    g->newRoom = in.S32("the run state");
    RunState& r = g->run;
    r.transitionKind = in.S32("the run state");
    r.score = in.S32("the run state");
    r.showScore = in.Bool("the run state");
    r.showScoreSet = in.Bool("the run state");
    g->captionScore = in.Text("the score caption");
    r.lives = in.S32("the run state");
    r.showLives = in.Bool("the run state");
    g->captionLives = in.Text("the lives caption");
    r.health = in.F64("the run state");
    r.showHealth = in.Bool("the run state");
    g->captionHealth = in.Text("the health caption");
    r.cursorSprite = in.S32("the run state");
    r.cursorImage = in.S32("the run state");
    r.drawEnableDrawEvent = in.Bool("the run state");
    if (!in.Ok()) return false;
    if (!IsRoomRequest(g->newRoom))
        return in.Fail("its pending room change %d is neither a room nor a request", g->newRoom);

    if (!Globals_Read(in, &g->globals)) return false;
    if (!CCameraManager::ReadSaved(in.Buffer(), &g->cameras)) return in.Fail("its camera block is damaged");

    const int32_t roomCount = in.S32("the room count");
    g->instanceCounter = in.S32("the instance id counter");
    g->tileCounter = in.S32("the tile id counter");
    if (!in.Ok()) return false;
    if (roomCount < 0 || roomCount > Room_GetCount())
        return in.Fail("its room count %d lies outside the room table of %d rooms", roomCount, Room_GetCount());
    // The counter is the last id handed out; the instances made after the
    // load take the ids after it, and none may be negative (as no loaded one
    // may) or past the largest id. Saves that held the next id instead load
    // as well and only skip one id.
    if (g->instanceCounter < -1 || g->instanceCounter == INT32_MAX)
        return in.Fail("its instance id counter %d leaves no valid next id", g->instanceCounter);
    g->rooms.resize(static_cast<size_t>(roomCount));
    for (int32_t i = 0; i < roomCount; ++i) {
        if (!in.Bool("a room slot")) continue;
        g->rooms[static_cast<size_t>(i)] = std::make_unique<SavedRoom>();
        if (!SavedRoom_Read(in, g->rooms[static_cast<size_t>(i)].get())) return false;
    }
    if (!in.Ok()) return false;
    if (g->currentRoom < 0 || g->currentRoom >= roomCount || !g->rooms[static_cast<size_t>(g->currentRoom)])
        return in.Fail("its current room %d is not among its rooms", g->currentRoom);
    if (!IO_ReadVirtualKeys(in.Buffer(), g->keys)) return in.Fail("its virtual-key block is damaged");
    return true;
}

void SetCaption(RefString** caption, const std::string& text) {
    RunCaption_Release(caption);
    *caption = RunCaption_Make(text.c_str());
}

void ApplyGame(StagedGame& g) {
    NewRoom = g.newRoom;
    RunState run = g.run;
    run.captionScore = g_RunState.captionScore;
    run.captionLives = g_RunState.captionLives;
    run.captionHealth = g_RunState.captionHealth;
    g_RunState = run;
    SetCaption(&g_RunState.captionScore, g.captionScore);
    SetCaption(&g_RunState.captionLives, g.captionLives);
    SetCaption(&g_RunState.captionHealth, g.captionHealth);
    Globals_Apply(&g.globals);
    CCameraManager::ApplySaved(&g.cameras);

    // Every instance goes without events; the rooms holding them go next.
    Run_DeleteSetAside();
    if (Run_Room) {
        Run_Room->DeleteActiveInstances();
        Run_Room->DeleteDeactivatedInstances();
    }
    Object_ClearAllInstanceLists();
    for (int32_t i = 0; i < Room_GetLiveCount(); ++i) {
        CRoom* room = Room_GetLive(i);
        if (!room) continue;
        // The cameras were restored above: the room must not take them.
        for (CRoomView* view : room->m_Views) view->cameraId = -1;
        room->DeleteActiveInstances();
        room->DeleteDeactivatedInstances();
        Room_SetLive(i, nullptr);
        if (Run_Room == room) Run_Room = nullptr;
        delete room;
    }
    Run_Room = nullptr;

    const auto roomCount = static_cast<int32_t>(g.rooms.size());
    Room_ResizeLive(roomCount);
    Instance_NextId = g.instanceCounter + 1;
    g_RoomLastTileId = g.tileCounter;
    g_RoomCurrentIndex = g.currentRoom;
    for (int32_t i = 0; i < roomCount; ++i) {
        SavedRoom* saved = g.rooms[static_cast<size_t>(i)].get();
        if (!saved) continue;
        auto* room = new CRoom();
        Room_SetLive(i, room);
        const bool current = i == g.currentRoom;
        if (current) Run_Room = room;
        SavedRoom_Apply(room, *saved, current);
    }
    Run_Room = Room_GetLive(g.currentRoom);
    // The restored lists replace the ones the activation built-ins gathered.
    g_ActiveCandidatesChanged = g_DeactivatedCandidatesChanged = true;
    Room_FitWindowToViews();
    Collision_RebuildTree(true);
    IO_ApplyVirtualKeys(g.keys);
}

}  // namespace

// ---------------------------------------------------------------------------
// Saving

bool Run_SaveGame(int32_t bufferIndex) {
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) return false;
    // Raised before the first byte, so that no half save is left behind.
    for (int32_t i = 0; i < Room_GetLiveCount(); ++i)
        if (const CRoom* room = Room_GetLive(i); room && (room->m_pPhysicsWorld || room->m_physicsWorld))
            RuntimeError_Printf("ERROR: game_save unavailable for rooms using physics");

    SaveOut out(buffer);
    out.S32(SAVE_GAME_MARKER);
    out.S32(static_cast<int32_t>(g_GameId));
    out.S32(Room_GetCurrentIndex());
    out.S32(NewRoom);
    const RunState& r = g_RunState;
    out.S32(r.transitionKind);
    out.S32(r.score);
    out.Bool(r.showScore);
    out.Bool(r.showScoreSet);
    WriteCaption(out, r.captionScore);
    out.S32(r.lives);
    out.Bool(r.showLives);
    WriteCaption(out, r.captionLives);
    out.F64(r.health);
    out.Bool(r.showHealth);
    WriteCaption(out, r.captionHealth);
    out.S32(r.cursorSprite);
    out.S32(r.cursorImage);
    out.Bool(r.drawEnableDrawEvent);
    Globals_Save(out.Values());
    out.Note(CCameraManager::Serialise(buffer));
    const int32_t roomCount = Room_GetLiveCount();
    out.S32(roomCount);
    out.S32(Instance_NextId - 1);  // the last id handed out
    out.S32(g_RoomLastTileId);
    for (int32_t i = 0; i < roomCount; ++i) {
        CRoom* room = Room_GetLive(i);
        out.Bool(room != nullptr);
        if (room) room->SaveState(out);
    }
    out.Note(IO_SaveVirtualKeys(buffer));
    if (out.Failed()) {
        Console_Output("WARNING: Game save did not fit in buffer %d; the buffer holds only part of it\n", bufferIndex);
        return false;
    }
    PostDebugger("Save game");
    return true;
}

bool Run_SaveGameToFile(const char* name) {
    const int32_t index = Buffer_Create(131072, BUFFER_GROW, 1);
    // The buffer goes however the save ends (a raised error included).
    struct Drop {
        int32_t index;
        ~Drop() { Buffer_Delete(index); }
    } drop{index};
    if (!Run_SaveGame(index)) return false;
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer->Save(name, 0, buffer->m_UsedSize)) {
        Console_Output("WARNING: Game save failed, %s could not be written\n", name ? name : "(null)");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Loading

void Run_LoadGame(const char* name) {
    if (!name) {
        Console_Output("WARNING: Game load failed, null filename passed\n");
        return;
    }
    uint32_t size = 0;
    void* block = nullptr;
    if (LoadSave_SaveFileExists(name)) block = LoadSave_ReadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name)) block = LoadSave_ReadBundleFile(name, &size);
    if (!block) {
        Console_Output("WARNING: Game load failed, %s not found\n", name);
        return;
    }
    if (s_temporaryBuffer != -1) {
        // The load already queued stays; this one's bytes go.
        MemoryManager::Free(block);
        Console_Output("WARNING: Load game being ignored due to load game already queued\n");
        return;
    }
    const int32_t index = Buffer_CreateFromMemory(block, static_cast<int32_t>(size), true, BUFFER_GROW, 1);
    if (!Buffer_Get(index)) {
        Console_Output("WARNING: No buffer available for %d\n", index);
        return;
    }
    s_pendingBuffer = index;
    s_temporaryBuffer = index;
    s_pendingName = name;
    PostDebugger("Load game");
}

bool Run_QueueLoadBuffer(int32_t bufferIndex) {
    if (s_temporaryBuffer != -1) {
        Console_Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    if (!Buffer_Get(bufferIndex)) {
        Console_Output("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    s_pendingBuffer = bufferIndex;
    PostDebugger("Load game");
    return true;
}

bool Run_ProcessPendingLoad() {
    if (s_pendingBuffer == -1) return false;
    const int32_t index = s_pendingBuffer;
    s_pendingBuffer = -1;
    const bool fromFile = s_temporaryBuffer != -1;
    const std::string source = fromFile ? "file " + s_pendingName : "buffer " + std::to_string(index);
    bool applied = false;
    if (IBuffer* buffer = Buffer_Get(index)) {
        const int32_t start = buffer->m_Position;
        buffer->m_Position = 0;
        SaveIn in(buffer);
        StagedGame staged;
        if (ReadGame(in, &staged)) {
            ApplyGame(staged);
            applied = true;
        } else {
            buffer->m_Position = start;
            Console_Output("WARNING: Game load failed, %s is not a whole saved game (%s); nothing was changed\n",
                           source.c_str(), in.Fault().c_str());
        }
    } else {
        Console_Output("WARNING: Game load failed, %s no longer exists\n", source.c_str());
    }
    if (fromFile) {
        Buffer_Delete(s_temporaryBuffer);
        s_temporaryBuffer = -1;
        s_pendingName.clear();
    }
    return applied;
}

int32_t Run_PendingLoadBuffer() { return s_pendingBuffer; }
int32_t Run_TemporaryLoadBuffer() { return s_temporaryBuffer; }

void Run_ClearPendingLoad() {
    s_pendingBuffer = -1;
    s_temporaryBuffer = -1;
    s_pendingName.clear();
}
