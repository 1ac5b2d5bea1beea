// Game start before the first room and game end after the last.
#include "Code/VM_ExecGC.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "MemoryManager.h"
#include "Object/Object_Main.h"
#include "Option/Option_Main.h"
#include "Room/Room_Types.h"
#include "Room/Room_Main.h"
#include "Base/Run_Main.h"
#include "Run/Run_Room.h"
#include "Run/Run_RoomInternal.h"
#include "Debug/Debug_Link.h"
#include "Extension/Extension_Main.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Gesture.h"
#include "Instance/Instance_Collision.h"
#include "Shader/EffectsManager.h"
#include "Sound/Audio_Interface.h"
#include "Base/GameFile.h"

namespace {

void LogMemory(const char* what, int64_t bytes) {
    LogConsole.Output("%s = %lld (0x%08llx) bytes %.2fMB\n", what, static_cast<long long>(bytes),
                      static_cast<unsigned long long>(bytes), static_cast<double>(bytes) / (1024.0 * 1024.0));
}

}  // namespace

void Run_GameInit() {
    EffectsManager_Init();
    LogConsole.Output("Done g_EffectsManager.Init()\n");
    // The stack starts empty again (a restart's game left its base level on
    // it), then holds the defaults as its base.
    g_RenderStates.ClearStack();
    RenderState_SetDefaults();
    // The defaults filter textures linearly; the game's texture interpolation
    // option, which the run state's reset applied before, holds from the first
    // room on (a restart included), so a stretched one-texel sprite stays flat.
    GR_SetTextureInterpolation(static_cast<int32_t>(g_OptionStored.m_flags & 1u));
    g_RenderStates.SaveState();
    LogConsole.Output("Done RenderStateManager\n");
    ObjectLists();
    LogConsole.Output("Done ObjectLists\n");
    if (!Extension_Initialize()) return;
    LogConsole.Output("Done Extension_Initialize\n");

    if (Room_GetCount() > 0) Room_SetLive(Room_GetCount() - 1, Room_GetLive(Room_GetCount() - 1));
    if (Run_PersistentCount() > 0) {
        // Left from the game that ended: they had their Game End and Clean
        // Up events and belong to no room, so they go.
        LogConsole.Output("Doing Persistent Instances\n");
        Run_DeleteSetAside();
        LogConsole.Output("Done Persistent Instances\n");
    }
    Run_DeleteSetAside();

    if (!Debug_WaitForDebugger()) {
        if (NewRoom == -400 || NewRoom == -100) {
            LogConsole.Output("Game ended before loading first room\n");
            GameRunning = false;
            return;
        }
        if (NewRoom == -200 || NewRoom == -1) NewRoom = Room_First();
        LogConsole.Output("About to startroom\n");
        Run_RoomStart(NewRoom, true);
        // The first room's events asked for another room: switch before the first frame.
        if (NewRoom >= 0) Run_GotoRoomNow(NewRoom);
    }
    const MemoryManager::Stats stats = MemoryManager::GetStats();
    LogMemory("Total memory used", stats.bytesInUse);
    LogMemory("Free memory", MemoryManager::GetBucketFreeBytes());
    LogMemory("Peak memory used", stats.peakBytes);
}

void Run_FreeGameSurfaces() { Surface_FreeAll(); }

void Run_GameEnd() {
    Run_RoomEnd(true);
    // Persistent instances have had their Game End and Clean Up events.
    Run_DeleteSetAside();
    for (int32_t i = 0; i < Room_GetCount(); ++i) {
        CRoom* room = Room_GetLive(i);
        if (!room) continue;
        Room_SetLive(i, nullptr);
        Run_Room = room;
        delete room;
    }
    Run_Room = nullptr;
    if (!Extension_Finalize()) return;
    Window_SetCursor(0);
    Gesture_Reset();
    Audio_StopAll(true);
    GR_Text_Reset();
    RenderState_SetDefaults();
    Collision_ResetTree();
    EffectsManager_Shutdown();
    GC_Collect(4);
}
