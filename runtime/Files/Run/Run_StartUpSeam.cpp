// Stands in until the runner's start-up exists.
#include "Run/Run_StartUp.h"

#include "Code/Code_Function.h"
#include "Function/Function_Game.h"
#include "Function/Function_Math.h"
#include "Function/Function_Misc.h"
#include "Function/Function_Resource.h"
#include "Instance/ScriptObject.h"
#include "MemoryManager.h"

#include <climits>
#include <cstring>
#include <unistd.h>

char* g_pBundleDirectory = nullptr;

// Runs the registrars built so far, in their places of the order, once: a
// second load finds them in place.
void InitZKCFunctions() {
    if (g_BuiltinFunctionCount != 0) return;
    Game_InitFunctions();
    Math_InitFunctions();
    Misc_InitFunctions();
    Function_Resource_Register();
    JS_RegisterBuiltins();
}

// There is no game clock yet to set.
void FrameClock_SetFPS(double) {}

// The folder of the executable until the command line names one.
const char* GetBundleDirectory() {
    if (g_pBundleDirectory == nullptr) {
        char path[PATH_MAX + 2];
        ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
        size_t length = 0;
        if (n > 0) {
            path[n] = '\0';
            const char* slash = std::strrchr(path, '/');
            length = slash ? static_cast<size_t>(slash - path) + 1 : 0;
        }
        if (length == 0) {
            path[0] = '/';
            length = 1;
        }
        path[length] = '\0';
        g_pBundleDirectory = MemoryManager::StrDup(path);
    }
    return g_pBundleDirectory;
}
