// The save area: $ZENTRIK_SAVE_DIR when set (tests point it at their own
// folders), else the game's own folder $XDG_DATA_HOME/zentrik/<game>/ (or
// ~/.local/share/zentrik/<game>/), so that no game reaches another's saves.
// <game> comes from the data file's header; the first time an area is
// chosen, the temporary files killed writes left in it are removed.
#include "IO/IO_Platform.h"

#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

char* s_saveDirectory = nullptr;
char s_gameFolder[96] = "";

std::string GameFolder() {
    // Before a header is read there is no game: an area of its own that no
    // game's scripts ever write.
    std::string folder = "default";
    if (g_pGEN8 != nullptr) {
        folder.clear();
        for (const char* c = g_pProjectName != nullptr ? g_pProjectName : ""; *c != '\0' && folder.size() < 64; ++c) {
            const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                               *c == '-' || *c == '_';
            folder += plain ? *c : '_';
        }
        if (folder.empty()) folder = "game";
        folder += "-" + std::to_string(g_GameId);
    }
    return folder;
}

}  // namespace

const char* GetGameFolderName() {
    std::snprintf(s_gameFolder, sizeof s_gameFolder, "%s", GameFolder().c_str());
    return s_gameFolder;
}

const char* GetSaveDirectory() {
    // Made again whenever the override or the game changes (tests point the
    // override at their own folders).
    static std::string s_chosenFor;
    const char* dir = std::getenv("ZENTRIK_SAVE_DIR");
    const std::string override = dir != nullptr ? dir : "";
    const std::string game = GameFolder();
    const std::string key = override + '\n' + game;
    if (s_saveDirectory == nullptr || key != s_chosenFor) {
        s_chosenFor = key;
        std::string path;
        if (!override.empty()) {
            // A relative override is taken from the working folder the run
            // started in: the file layer opens only absolute area paths.
            path = override;
            if (path[0] != '/') {
                char cwd[4096];
                if (getcwd(cwd, sizeof cwd) != nullptr) path = std::string(cwd) + "/" + path;
            }
        } else if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] != '\0') {
            path = std::string(data) + "/zentrik/" + game;
        } else {
            const char* home = std::getenv("HOME");
            path = std::string(home ? home : "") + "/.local/share/zentrik/" + game;
        }
        if (path.empty() || path.back() != '/') path += '/';
        MemoryManager::Free(s_saveDirectory);
        s_saveDirectory = MemoryManager::StrDup(path.c_str());
        LoadSave_RemoveStaleTemporaryFiles(s_saveDirectory);
    }
    return s_saveDirectory;
}
