// Stands in until the platform layer exists: messages go to the system log,
// settings are kept, and the save area is $ZENTRIK_SAVE_DIR or a folder under
// the user's data directory.
#include "IO/IO_Platform.h"

#include "Debug/Debug_Console.h"
#include "MemoryManager.h"

#include <cstdlib>
#include <string>

uint32_t g_PlatformOrientations = 15;

namespace {
char* s_saveDirectory = nullptr;
}  // namespace

void Platform_ShowMessage(const char* text) { LogConsole.Output("%s\n", text ? text : ""); }

void Platform_CreateExtensionObjects() {}

void Platform_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped) {
    uint32_t mask = (landscapeFlipped ? 1u : 0u) | (landscape ? 2u : 0u) | (portrait ? 4u : 0u) |
                    (portraitFlipped ? 8u : 0u);
    g_PlatformOrientations = mask != 0 ? mask : 15u;
}

int32_t Platform_GetDeviceKind() { return 0; }
void Platform_SetHomeIndicatorDefer(bool) {}
void Platform_GameSetup() {}

const char* GetSaveDirectory() {
    // Made again whenever the override changes (tests point it at their own folders).
    static std::string s_override;
    const char* dir = std::getenv("ZENTRIK_SAVE_DIR");
    const std::string current = dir != nullptr ? dir : "";
    if (s_saveDirectory == nullptr || current != s_override) {
        s_override = current;
        std::string path;
        if (!current.empty()) {
            path = current;
        } else if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] != '\0') {
            path = std::string(data) + "/zentrik/game";
        } else {
            const char* home = std::getenv("HOME");
            path = std::string(home ? home : "") + "/.local/share/zentrik/game";
        }
        if (path.empty() || path.back() != '/') path += '/';
        MemoryManager::Free(s_saveDirectory);
        s_saveDirectory = MemoryManager::StrDup(path.c_str());
    }
    return s_saveDirectory;
}

#include "Run/Run_Services.h"

// Stands in until the window layer exists: messages arrive through the shell.
void ProcessMessages() {}

// Stands in until the live-wallpaper link exists: no host to reach.
void Wallpaper_InitNetwork() {}
