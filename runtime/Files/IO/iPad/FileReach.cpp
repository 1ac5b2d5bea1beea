// The containment of files opened for a script's name, by the real path of
// the open descriptor (/proc/self/fd) against the real paths of the folders.
#include "IO/iPad/FileReach.h"

#include "IO/IO_Platform.h"
#include "Base/LoadSave.h"
#include "Base/Run_Options.h"
#include "Base/GameFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The real path of the folder without a trailing separator, or "" when it
// is unset or missing.
std::string RealFolder(const char* folder) {
    if (folder == nullptr || folder[0] == '\0') return {};
    char resolved[PATH_MAX];
    return realpath(folder, resolved) != nullptr ? std::string(resolved) : std::string();
}

bool Inside(const std::string& path, const std::string& root) {
    if (root.empty()) return false;
    if (root == "/") return true;
    return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

std::string RealPathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return {};
    return std::string(target, static_cast<size_t>(n));
}

bool InFolders(const std::string& real, uint32_t folders) {
    if (real.empty() || real[0] != '/') return false;
    if ((folders & kReachBundle) != 0 &&
        (Inside(real, RealFolder(GetBundleDirectory())) || Inside(real, RealFolder(g_pWorkingDirectory))))
        return true;
    if ((folders & kReachSave) != 0 && Inside(real, RealFolder(GetSaveDirectory()))) return true;
    if ((folders & kReachTemp) != 0 && Inside(real, RealFolder(File_GetTempDirectory()))) return true;
    return (folders & kReachCache) != 0 && Inside(real, RealFolder(File_KnownCacheDirectory().c_str()));
}

int Fail(std::string* why, const char* reason, int fd) {
    if (why != nullptr) *why = reason;
    if (fd >= 0) close(fd);
    return -1;
}

}  // namespace

int FileReach_OpenRegular(const char* path, std::string* why) {
    if (path == nullptr || path[0] == '\0') return Fail(why, "no file name", -1);
    // Not blocking, so a FIFO does not hold the open; it is refused below.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Fail(why, std::strerror(errno), -1);
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return Fail(why, "not a regular file", fd);
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int FileReach_OpenRead(const char* path, uint32_t folders, std::string* realPath, std::string* why) {
    const int fd = FileReach_OpenRegular(path, why);
    if (fd < 0) return -1;
    const std::string real = RealPathOf(fd);
    if (!InFolders(real, folders)) return Fail(why, "the file lies outside the game's folders", fd);
    if (realPath != nullptr) *realPath = real;
    return fd;
}
