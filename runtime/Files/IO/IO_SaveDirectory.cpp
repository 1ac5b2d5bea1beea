// The save area: $ZENTRIK_SAVE_DIR when set (tests point it at their own
// folders), else $XDG_DATA_HOME/zentrik/game/, else
// ~/.local/share/zentrik/game/.
#include "IO/IO_Platform.h"

#include "MemoryManager.h"

#include <cstdlib>
#include <string>

namespace {
char* s_saveDirectory = nullptr;
}  // namespace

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
