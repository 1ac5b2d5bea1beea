// The registration of every built-in function group in its fixed order, and
// the bundle directory the command line starts from.
#include "Run/Run_StartUp.h"

#include "Buffer/Buffer_Vertex.h"
#include "Code/Code_Function.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_Game.h"
#include "Function/Function_Gamepad.h"
#include "Function/Function_Math.h"
#include "Function/Function_Misc.h"
#include "Function/Function_Resource.h"
#include "Instance/ScriptObject.h"
#include "MemoryManager.h"
#include "Run/Run_Registrars.h"

#include <climits>
#include <cstring>
#include <unistd.h>

// Fills the built-in function table and supplies the folder that bundle paths start from. The
// registrars run one after another behind a guard on the table's entry count, so the early entries
// must be counted before they start. The folder is worked out on the first request and then kept
// in a global, so a value placed there beforehand wins over the executable's own folder.
char* g_pBundleDirectory = nullptr;
int32_t g_RunnerEarlyFunctionCount = 0;


// With 5 early entries the table holds 5 on the first call and the registrars run; any later call
// finds more than 5 and returns.
void InitZKCFunctions() {
    // Once per run: a second header pass finds the table filled.
    if (g_BuiltinFunctionCount > g_RunnerEarlyFunctionCount) return;
    // Each name is printed before its registrar runs, so if start-up stops here the last line
    // logged tells which group was being registered.
    LogConsole.Output("HighScore..\n");
    HighScore_InitFunctions();
    LogConsole.Output("Game..\n");
    Game_InitFunctions();
    LogConsole.Output("Math..\n");
    Math_InitFunctions();
    LogConsole.Output("Graphic..\n");
    Graphics_RegisterFunctions();
    LogConsole.Output("File..\n");
    File_InitFunctions();
    LogConsole.Output("Resource..\n");
    Function_Resource_Register();
    LogConsole.Output("Interaction..\n");
    Interaction_RegisterBuiltins();
    LogConsole.Output("3D..\n");
    Matrix_InitFunctions();
    LogConsole.Output("Particle..\n");
    Particle_InitFunctions();
    LogConsole.Output("Misc..\n");
    Misc_InitFunctions();
    // No log line of its own: a stop in here shows up under the Misc line.
    JS_RegisterBuiltins();
    LogConsole.Output("Time..\n");
    Time_InitFunctions();
    LogConsole.Output("DS..\n");
    DS_InitFunctions();
    LogConsole.Output("Sound..\n");
    Audio_InitFunctions();
    LogConsole.Output("Physics..\n");
    Physics_InitFunctions();
    LogConsole.Output("Gamepad..\n");
    Gamepad_RegisterBuiltins();
    LogConsole.Output("Buffers..\n");
    Buffer_InitFunctions();
    VertexBuffer_RegisterFunctions();
    LogConsole.Output("Networking..\n");
    Network_InitFunctions();
    LogConsole.Output("Shaders..\n");
    Shader_InitFunctions();
    VertexFormat_InitFunctions();
    LogConsole.Output("Quibo..\n");
    Quibo_InitFunctions();
    Event_InitFunctions();
    Room_Layers_RegisterBuiltins();
    LogConsole.Output("Multiplayer..\n");
    Rollback_InitFunctions();
    Wallpaper_InitFunctions();
    LogConsole.Output("Fini\n");
}

// The folder of the executable until the command line names one.
const char* GetBundleDirectory() {
    if (g_pBundleDirectory == nullptr) {
        char path[PATH_MAX + 2];
        // readlink adds no terminator and returns at most PATH_MAX, so path[n] stays inside the
        // buffer.
        ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
        size_t length = 0;
        if (n > 0) {
            path[n] = '\0';
            const char* slash = std::strrchr(path, '/');
            // The slash is kept: "/opt/app/runner" has its last slash at index 8, so length is 9
            // and the result is "/opt/app/".
            length = slash ? static_cast<size_t>(slash - path) + 1 : 0;
        }
        // A failed link read, or a path without a slash, falls back to the root folder.
        if (length == 0) {
            path[0] = '/';
            length = 1;
        }
        path[length] = '\0';
        g_pBundleDirectory = MemoryManager::StrDup(path);
    }
    return g_pBundleDirectory;
}
