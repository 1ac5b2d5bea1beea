// The runner's frame entry and its end: game end, the finalisers in their
// fixed order, the restart command line for an -exit game file and the reset
// of the runner's own state.
#include "Base/Run_Main.h"
#include "Particle/Particle_Main.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Run/Run_SaveLoad.h"
#include "Run/Run_Score.h"
#include "Graphics/Graphics_Surface.h"
#include "IO/IO_Main.h"
#include "Run/Run_StartUp.h"

#include "Buffer/Buffer_Manager.h"
#include "Base/Debug_AssetUse.h"
#include "Function/Function_File.h"
#include "Base/LoadSave.h"
#include "IO/iPad/VideoPlayback.h"
#include "Networking/Network_Table.h"
#include "Code/Code_Function.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Code/VM_ExecGC.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Debug/Profiler.h"
#include "DebugOverlay/DebugOverlay_DebugViews.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Text.h"
#include "Sound/Audio_Interface.h"
#include "Graphics/Graphics_Gif.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexFormat.h"
#include "Instance/Instance_GC.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Motion/Motion_Grid.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Main.h"
#include "Shader/EffectsManager.h"
#include "TimeLine/TimeSource.h"
#include "Object/Object_Main.h"
#include "Room/Room_Load.h"
#include "Background/Background_Main.h"
#include "Run/Run_Entry.h"
#include "Runner/Runner_Form.h"
#include "Script/Script_Main.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Variable/Variable_BuiltIn.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
thread_local bool t_inFrame = false;
}  // namespace

RefString* RunCaption_Make(const char* text) {
    RValue value;
    RValue_InitString(&value, text);
    return value.pRefString;  // the value's one reference becomes the caption's
}

void RunCaption_Release(RefString** caption) {
    if (*caption != nullptr) RefString_Release(*caption);
    *caption = nullptr;
}

int32_t Runner_Frame() {
    if (t_inFrame) return 0;
    t_inFrame = true;
    int32_t result = 0;
    Runner_Guarded([&] { result = Run_MainLoopFrame(); });
    t_inFrame = false;
    return result;
}

void Runner_End() {
    AssetUse_Write();
    Runner_Guarded([] {
        Run_GameEnd();
        IO_End();
        Profiler::Shutdown();
        Runner_Finalise();
    });
    Runner_PrepareRestart();
    Run_ResetRunner();
}

void Runner_ExitAfterUnhandled(int32_t status) {
    // The threads that would go on touching the game's memory stop; nothing
    // else is torn down, since that would run scripts on a broken game.
    if (g_pJobManager != nullptr) g_pJobManager->StopThreads();
    GC_StopThread();
    std::fflush(nullptr);
    std::exit(status);
}

void Runner_Finalise() {
    Runner_ReleaseGame();
    File_Shutdown();  // the temporary directory leaves with its content
    // The job workers live until shutdown.
    if (g_pJobManager != nullptr) {
        g_pJobManager->StopThreads();
        delete g_pJobManager;
        g_pJobManager = nullptr;
    }
}

void Runner_ReleaseGame() {
    // Gesture records are released here once that area keeps any; then
    // sockets and servers; time sources (their callbacks are collector
    // roots), animation curves, sequence assets and layer effect definitions
    // go; then the high-score table, saved when it changed.
    Network_FreeAll();
    TimeSource_FreeAll();
    SequenceManager::Shutdown();
    EffectsManager::ClearRegistry();
    HighScore_Free();
    FreeBuiltinFunctions();
    MotionGrid_FreeAll();
    Room_ResetAll();
    PhysicsJoint_FreeAll();  // joint records of any world still alive once the rooms are gone
    // Remaining and persistent instances leave with their rooms at game end.
    ObjectLists_Free();
    Object_Free();
    Particle_Shutdown();
    Sprite_Free();
    VertexFormat_FreeAll();
    g_RenderStates.ClearStack();  // the start's saved levels, never popped
    // The back end's GL objects (programs, the white texture, the vertex
    // stream, every texture's GL copy); the texture records stay until their
    // owners free them.
    GR_ReleaseGLResources();
    Background_Free();
    Script_Free();
    Variable_BuiltIn_Free();
    Font_Shutdown();
    GR_Text_Shutdown();
    File_CloseAll();  // open files, the current ini, pending buffer saves and requests
    Video_Shutdown();  // the open video and its sound, before the mixer goes
    // Audio before the game data: its sounds' samples lie in the data file.
    Audio_Quit();
    ReleaseGameData();  // the game data blocks, time lines and paths
    Profiler::Free();
    // The graphics system: its white page, every surface (the next game's
    // start finds none of this one's) and the vertex buffers' GPU copies.
    GR_D3D_Finish();
    DebugViews_Clear();
    DbgRef_FreeAll();
    Debug_ReleaseWatchContext();  // freed by the collection below
    g_pGameWindow = nullptr;  // made again by the next start
    Gif_FreeAll();  // GIFs never saved, with their buffers
    Buffer_FreeAll();
    GC_ReleaseGlobals();
    DS_FreeAll();
    GC_CollectAll();
    GC_ResetGenerations();
}

void Runner_PrepareRestart() {
    g_RunnerRestartPending = false;
    if (g_RunnerOptions.exitGameFile == nullptr) return;
    constexpr size_t kSize = 4096;
    auto* line = static_cast<char*>(MemoryManager::Alloc(kSize, __FILE__, __LINE__, true));
    std::snprintf(line, kSize, "-game \"%s\"", g_RunnerOptions.exitGameFile);
    MemoryManager::Free(CommandLine);
    CommandLine = line;
    MemoryManager::Free(g_RunnerOptions.exitGameFile);
    g_RunnerOptions.exitGameFile = nullptr;
    // Paths are worked out again for the next game.
    MemoryManager::Free(g_pWorkingDirectory);
    g_pWorkingDirectory = nullptr;
    MemoryManager::Free(g_pBundleDirectory);
    g_pBundleDirectory = nullptr;
    g_RunnerRestartPending = true;
}

void Run_ResetRunner() {
    Run_ClearPendingLoad();
    RunCaption_Release(&g_RunState.captionScore);
    RunCaption_Release(&g_RunState.captionLives);
    RunCaption_Release(&g_RunState.captionHealth);
    MemoryManager::Free(g_pGameFilePath);
    g_pGameFilePath = nullptr;
    g_GameId = 0;
    AppSurface_SetDefaults();
    g_pGlobal = nullptr;
    // A last step, run to its end, takes what outlived the shutdown's full
    // collection; no cycle is left half-marked for the next game.
    GC_Collect(4);
}
