// The file system around the two file areas: the temporary and cache
// directories, directory creation and the parts of a file name.
#include "Base/LoadSave.h"

#include "Base/Debug_Console.h"
#include "IO/IO_Platform.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Makes a temporary directory at start-up, removes it with its content at shutdown, and works out,
// creates and remembers the cache directory of the current game. The cache path in this shared
// state is read and written under the paths mutex; the temporary directory's fields are handled
// without it. File_Init has to succeed before File_GetTempDirectory gives anything but null.
// Missing directories are built by one recursive function, and the file name helpers hand out
// copies made by MemoryManager::StrDup.
struct FileSystemState {
    char tempDirectory[1024] = {};
    bool tempCreated = false;
    std::string cacheDirectory;  // empty until asked for
};
FileSystemState g_FileSystem;

// The result goes back to nftw, which ends its walk on anything but 0, so the first entry that
// cannot be removed leaves the remaining ones in place.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

void File_Init() { File_CreateTempDirectory(); }

// FTW_DEPTH reports a directory after its content, which remove needs because it deletes a
// directory only when empty. FTW_PHYS reports symbolic links without following them, so their
// targets stay.
void File_Shutdown() {
    // Linux never clears the temporary folder: it leaves with its content.
    if (g_FileSystem.tempCreated) nftw(g_FileSystem.tempDirectory, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    g_FileSystem.tempCreated = false;
    g_FileSystem.tempDirectory[0] = '\0';
}

void File_CreateTempDirectory() {
    if (g_FileSystem.tempCreated) return;
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || base[0] == '\0') base = "/tmp";
    const char* project = g_pProjectName != nullptr && g_pProjectName[0] != '\0' ? g_pProjectName : "Zentrik";
    std::snprintf(g_FileSystem.tempDirectory, sizeof g_FileSystem.tempDirectory, "%s/%s.XXXXXX", base, project);
    // mkdtemp writes the unique name over the six X in place, so from here on the buffer holds the
    // real path.
    if (mkdtemp(g_FileSystem.tempDirectory) == nullptr) {
        LogConsole.Output("Unable to create temporary directory - %s\n", std::strerror(errno));
        g_FileSystem.tempDirectory[0] = '\0';
        return;
    }
    // The slash is added after mkdtemp because that call needs the X at the very end of its text.
    // With it, a file name can be appended directly.
    std::strncat(g_FileSystem.tempDirectory, "/", sizeof g_FileSystem.tempDirectory - std::strlen(g_FileSystem.tempDirectory) - 1);
    g_FileSystem.tempCreated = true;
}

const char* File_GetTempDirectory() { return g_FileSystem.tempCreated ? g_FileSystem.tempDirectory : nullptr; }

const char* File_GetCacheDirectory() {
    // The game's own folder, made again when the game (or the folder the
    // environment names) changes.
    std::string path;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] != '\0') {
        path = cache;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        path = std::string(home) + "/.cache";
    } else {
        return nullptr;
    }
    path += std::string("/zentrik/") + GetGameFolderName() + "/";
    {
        std::lock_guard<std::mutex> lock(LoadSave_PathsMutex());
        if (path == g_FileSystem.cacheDirectory) return g_FileSystem.cacheDirectory.c_str();
        // Forgets the former folder before the new one is made: if creation fails,
        // File_KnownCacheDirectory gives "" and not a path of another game. The lock ends with
        // this block, so the disk work below runs without it.
        g_FileSystem.cacheDirectory.clear();
    }
    if (File_CreateDirectory(path.c_str()) == 0) return nullptr;
    std::lock_guard<std::mutex> lock(LoadSave_PathsMutex());
    g_FileSystem.cacheDirectory = path;
    // The pointer leads into the shared string and holds until a later call changes the path.
    // File_KnownCacheDirectory returns a copy instead.
    return g_FileSystem.cacheDirectory.c_str();
}

std::string File_KnownCacheDirectory() {
    std::lock_guard<std::mutex> lock(LoadSave_PathsMutex());
    return g_FileSystem.cacheDirectory;
}

int File_CreateDirectory(const char* path) {
    if (path == nullptr || path[0] == '\0') return 0;
    struct stat info {};
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return 1;
    // For "/a/b/c/" the closing slash is dropped and the parent is "/a/b", whose own parent is
    // "/a". There the separator is at position 0, the parent becomes empty and the recursion ends.
    std::string parent = path;
    while (parent.size() > 1 && (parent.back() == '/' || parent.back() == '\\')) parent.pop_back();
    const size_t separator = parent.find_last_of("/\\");
    parent = separator == std::string::npos || separator == 0 ? std::string() : parent.substr(0, separator);
    if (!parent.empty() && File_CreateDirectory(parent.c_str()) == 0) return 0;
    // EEXIST counts as success, which covers a directory that someone else made between the stat
    // above and this call.
    if (mkdir(path, 0777) == 0 || errno == EEXIST) return 1;
    LogConsole.Output("Error creating directory %s: %s\n", path, std::strerror(errno));
    return 0;
}

void File_CreateDirectoryFor(const char* path) {
    if (path == nullptr) return;
    const char* cut = std::strrchr(path, '\\');
    if (cut == nullptr) cut = std::strrchr(path, '/');
    // A bare file name, or one directly under the root such as "/a.txt", has no directory to
    // create.
    if (cut == nullptr || cut == path) return;
    const std::string directory(path, static_cast<size_t>(cut - path));
    File_CreateDirectory(directory.c_str());
}

char* File_GetName(const char* name) {
    if (name == nullptr) return MemoryManager::StrDup("");
    // Separators are ASCII, so the last one found in the bytes is the last
    // character of its kind in the UTF-8 text.
    const char* slash = std::strrchr(name, '/');
    const char* backslash = std::strrchr(name, '\\');
    const char* last = slash > backslash ? slash : backslash;
    return MemoryManager::StrDup(last != nullptr ? last + 1 : name);
}

char* File_GetExtension(const char* name) {
    const char* dot = name != nullptr ? std::strrchr(name, '.') : nullptr;
    return MemoryManager::StrDup(dot != nullptr ? dot : "");
}

char* File_GetDrive(const char* name) { return MemoryManager::StrDup(name != nullptr ? name : ""); }

void File_GameChange(const char*, const char*) {}
void File_RemoveDirectory(const char*) {}
