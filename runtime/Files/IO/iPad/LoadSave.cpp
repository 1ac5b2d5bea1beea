// The two name mappings, the containment of names in their file areas,
// opening inside an area, whole-file reads and writes, existence tests,
// deletion, the allowed paths and the sweep of stale temporary files.
//
// A mapped path is checked by its real path (every symbolic link followed)
// against the area folders; the file is then opened from a descriptor of
// its area's folder with no symbolic link followed below it, so a link
// swapped in after the check cannot turn the open elsewhere.
//
// Sections: texts and paths; allowed paths and file areas; opening inside
// an area; the save-area mapping; the bundle mapping; whole files; writing;
// stale temporary files.
#include "Base/LoadSave.h"

#include "Base/Debug_Console.h"
#include "IO/IO_Platform.h"
#include "MemoryManager.h"
#include "Base/Run_Options.h"
#include "Base/GameFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

// ---- texts and paths

namespace {

void Store(char* destination, size_t size, const std::string& text) {
    if (size == 0) return;
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(destination, text.data(), n);
    destination[n] = '\0';
}

void Backslashes(std::string& text) {
    for (char& c : text)
        if (c == '\\') c = '/';
}

bool StartsWith(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() >= n && text.compare(0, n, prefix) == 0;
}

// Capitals become small letters and spaces '_'.
std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        else if (c == ' ') c = '_';
    }
    return out;
}

// An absolute path with "." components and doubled separators removed and
// ".." resolved; a trailing separator is kept.
std::string Normalise(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    if (out.empty()) out = "/";
    if (path.size() > 1 && path.back() == '/' && out.back() != '/') out += '/';
    return out;
}

// Joins a relative name to the directory, then normalises.
std::string Standardise(const char* name, const char* directory) {
    std::string joined = name[0] == '/' ? std::string() : std::string(directory);
    if (name[0] != '/') joined += '/';
    joined += name;
    Backslashes(joined);
    return Normalise(joined);
}

// The real path of the deepest part of the path that exists, with the rest
// appended: where the path leads once every symbolic link is followed.
std::string RealPath(const std::string& path) {
    std::string head = path;
    while (head.size() > 1 && head.back() == '/') head.pop_back();
    std::string tail;
    for (;;) {
        char resolved[PATH_MAX];
        if (realpath(head.c_str(), resolved) != nullptr) {
            std::string out = resolved;
            if (!tail.empty()) out += (out == "/" ? "" : "/") + tail;
            return out;
        }
        const size_t slash = head.rfind('/');
        if (slash == std::string::npos || head == "/") return path;
        tail = tail.empty() ? head.substr(slash + 1) : head.substr(slash + 1) + "/" + tail;
        head = slash == 0 ? "/" : head.substr(0, slash);
    }
}

// True when the path is the root or lies inside it.
bool Inside(const std::string& path, const std::string& root) {
    std::string r = root;
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    if (r == "/") return true;
    return path.compare(0, r.size(), r) == 0 && (path.size() == r.size() || path[r.size()] == '/');
}

// ---- allowed paths and file areas

struct AllowedPath {
    std::string path;
    bool directory;
};

struct LoadSaveState {
    std::vector<AllowedPath> allowed[2];  // reading, writing; newest first
};
LoadSaveState g_LoadSave;

// A path placed in its file area: the area's folder (a real path) and the
// real path inside it ("." for the folder itself).
struct Placed {
    std::string folder;
    std::string inside;
};

// The real path of a root, without a trailing separator.
std::string RootReal(const std::string& root) {
    std::string real = RealPath(Normalise(root));
    while (real.size() > 1 && real.back() == '/') real.pop_back();
    return real;
}

// Places the real path in the root: a folder holds what lies inside it, a
// file root only itself.
bool PlaceIn(const std::string& real, const std::string& root, bool directory, Placed* out) {
    const std::string r = RootReal(root);
    if (directory) {
        if (!Inside(real, r)) return false;
        out->folder = r;
        const size_t skip = r == "/" ? 1 : r.size() + 1;
        out->inside = real.size() > skip ? real.substr(skip) : ".";
        return true;
    }
    const size_t slash = r.rfind('/');
    if (real != r || slash == std::string::npos || slash + 1 == r.size()) return false;
    out->folder = slash == 0 ? "/" : r.substr(0, slash);
    out->inside = r.substr(slash + 1);
    return true;
}

// Places a normalised path in the save area, the temporary or cache
// directory, or an allowed path of the list for the access (a read entry
// never admits a write, nor a write entry a read).
bool PlaceSavePath(const std::string& normalised, AllowedPathList access, Placed* out) {
    const std::string real = RealPath(normalised);
    // Copies, so that no lock is held while the file system is asked.
    const std::string cache = File_KnownCacheDirectory();
    std::vector<AllowedPath> allowed;
    {
        std::lock_guard<std::mutex> lock(LoadSave_PathsMutex());
        allowed = g_LoadSave.allowed[access];
    }
    const char* roots[] = {GetSaveDirectory(), File_GetTempDirectory(), cache.c_str()};
    for (const char* root : roots)
        if (root != nullptr && root[0] != '\0' && PlaceIn(real, root, true, out)) return true;
    for (const AllowedPath& entry : allowed)
        if (PlaceIn(real, entry.path, entry.directory, out)) return true;
    return false;
}

// The folder bundle names are read from: the data file's own folder, or the
// bundle directory while it is unknown.
std::string BundleRoot() {
    const char* working = g_pWorkingDirectory;
    return working != nullptr && working[0] != '\0' ? std::string(working) : std::string(GetBundleDirectory());
}

bool PlaceBundlePath(const std::string& normalised, Placed* out) {
    return PlaceIn(RealPath(normalised), BundleRoot(), true, out);
}

// ---- opening inside an area

std::atomic<bool> s_noOpenat2{false};

// Opens the relative path below the folder descriptor without following a
// symbolic link or leaving the folder. Kernels without openat2 get openat
// with the last component not followed, behind the real-path check made
// when the path was placed.
int OpenBeneath(int folder, const char* relative, int flags, mode_t mode) {
    if (!s_noOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
        how.mode = (flags & O_CREAT) != 0 ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        const long fd = syscall(SYS_openat2, folder, relative, &how, sizeof how);
        if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
        s_noOpenat2.store(true, std::memory_order_relaxed);
    }
    return openat(folder, relative, flags | O_CLOEXEC | O_NOFOLLOW, mode);
}

int OpenPlaced(const Placed& placed, int flags) {
    const int folder = open(placed.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return -1;
    const int fd = OpenBeneath(folder, placed.inside.c_str(), flags, 0);
    const int saved = errno;
    close(folder);
    errno = saved;
    return fd;
}

// The folder that holds the placed file, opened for reading and syncing,
// its missing folders made when asked; the file's name in it. -1 with errno.
int OpenParent(const Placed& placed, bool make, std::string* leaf) {
    const size_t slash = placed.inside.rfind('/');
    *leaf = slash == std::string::npos ? placed.inside : placed.inside.substr(slash + 1);
    if (placed.inside == "." || leaf->empty()) {
        errno = EISDIR;
        return -1;
    }
    int folder = open(placed.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The area's own folder is made on its first write.
    if (folder < 0 && errno == ENOENT && make && File_CreateDirectory(placed.folder.c_str()) != 0)
        folder = open(placed.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t start = 0;
    while (folder >= 0 && slash != std::string::npos && start < slash) {
        size_t end = placed.inside.find('/', start);
        if (end == std::string::npos || end > slash) end = slash;
        const std::string part = placed.inside.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        if (make) mkdirat(folder, part.c_str(), 0777);
        const int next = OpenBeneath(folder, part.c_str(), O_RDONLY | O_DIRECTORY, 0);
        const int saved = errno;
        close(folder);
        errno = saved;
        folder = next;
    }
    return folder;
}

}  // namespace

std::mutex& LoadSave_PathsMutex() {
    static std::mutex mutex;
    return mutex;
}

void AddAllowedPath(AllowedPathList list, const char* path, bool directory) {
    if (path == nullptr || path[0] == '\0' || (list != ALLOWED_PATHS_READ && list != ALLOWED_PATHS_WRITE)) return;
    std::lock_guard<std::mutex> lock(LoadSave_PathsMutex());
    auto& entries = g_LoadSave.allowed[list];
    entries.insert(entries.begin(), AllowedPath{path, directory});
}

void LoadSave_ClearAllowedPaths() {
    std::lock_guard<std::mutex> lock(LoadSave_PathsMutex());
    for (auto& list : g_LoadSave.allowed) list.clear();
}

int LoadSave_OpenInArea(const char* path, int flags, bool write) {
    if (path == nullptr || path[0] != '/') {
        errno = EACCES;
        return -1;
    }
    const std::string normalised = Normalise(path);
    Placed placed;
    if (!PlaceSavePath(normalised, write ? ALLOWED_PATHS_WRITE : ALLOWED_PATHS_READ, &placed) &&
        (write || !PlaceBundlePath(normalised, &placed))) {
        errno = EACCES;
        return -1;
    }
    return OpenPlaced(placed, flags);
}

// ---- the save-area mapping

namespace {

int MapSaveName(char* destination, size_t size, const char* name, AllowedPathList access) {
    if (name == nullptr) {
        Store(destination, size, "");
        return -1;
    }
    std::string out;
    const char* working = g_pWorkingDirectory;
    if (name[0] == '/' || name[0] == '\\') {
        const size_t n = working ? std::strlen(working) : 0;
        if (n != 0 && std::strncmp(name, working, n) == 0) out = std::string(GetSaveDirectory()) + (name + n);
        else out = name;
    } else {
        out = std::string(GetSaveDirectory()) + name;
    }
    Backslashes(out);
    const std::string normalised = Normalise(out);
    Placed placed;
    if (!PlaceSavePath(normalised, access, &placed)) {
        LogConsole.Output("Refused file name %s: it leads outside the save area\n", name);
        Store(destination, size, "");
        return -1;
    }
    if (normalised.size() + 1 > size) {
        LogConsole.Output("Refused file name %s: the path is too long\n", name);
        Store(destination, size, "");
        return -1;
    }
    Store(destination, size, normalised);
    return 0;
}

}  // namespace

int LoadSave_SaveFileName(char* destination, size_t size, const char* name) {
    return MapSaveName(destination, size, name, ALLOWED_PATHS_WRITE);
}

int LoadSave_SaveFileNameForReading(char* destination, size_t size, const char* name) {
    return MapSaveName(destination, size, name, ALLOWED_PATHS_READ);
}

// ---- the bundle mapping

namespace {

// True when a component of the path below the root is hidden ('.' first):
// a bundle never holds one, and a data file in a home folder must not reach
// its ".ssh" or ".config".
bool HasHiddenComponent(const std::string& path, size_t from) {
    for (size_t i = from; i < path.size(); ++i)
        if (path[i] == '.' && (i == from || path[i - 1] == '/')) return true;
    return false;
}

}  // namespace

int LoadSave_BundleFileName(char* destination, size_t size, const char* name) {
    if (name == nullptr) {
        Store(destination, size, "");
        return -1;
    }
    const char* bundle = GetBundleDirectory();
    const char* working =
        g_pWorkingDirectory != nullptr && g_pWorkingDirectory[0] != '\0' ? g_pWorkingDirectory : nullptr;
    const std::string work = Standardise(name, working ? working : bundle);
    std::string out;
    if (StartsWith(work, bundle)) {
        const std::string rest = work.substr(std::strlen(bundle));
        if (working == nullptr) {
            out = std::string(bundle) + Lower(rest);
        } else if (StartsWith(work, working)) {
            out = std::string(working) + Lower(work.substr(std::strlen(working)));
        } else {
            out = working;
            if (out.back() != '/') out += '/';
            out += Lower(rest);
        }
    } else if (working != nullptr && StartsWith(work, working)) {
        out = std::string(working) + Lower(work.substr(std::strlen(working)));
    }
    Backslashes(out);
    if (!out.empty()) {
        // Every result lies under the root by its text; it must by its real
        // path too, and hold no hidden component below the root.
        const std::string root = BundleRoot();
        Placed placed;
        if (HasHiddenComponent(out, root.size()) || !PlaceBundlePath(Normalise(out), &placed)) {
            LogConsole.Output("Refused bundle file name %s: it leads outside the game's files\n", name);
            out.clear();
        }
    }
    if (out.size() + 1 > size) out.clear();
    Store(destination, size, out);
    return 0;
}

// ---- whole files

namespace {

// The whole regular file open on the descriptor, which it closes.
void* ReadDescriptor(int fd, const char* path, uint32_t* length) {
    struct stat info {};
    const char* problem = nullptr;
    if (fstat(fd, &info) != 0) problem = std::strerror(errno);
    else if (!S_ISREG(info.st_mode)) problem = "not a regular file";
    else if (info.st_size >= 0x80000000LL) problem = "2 GiB or more";
    if (problem != nullptr) {
        LogConsole.Output("Unable to open file %s (%s)\n", path, problem);
        close(fd);
        return nullptr;
    }
    const auto total = static_cast<uint32_t>(info.st_size);
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(total) + 1, __FILE__, __LINE__, false));
    block[total] = 0;
    uint32_t done = 0;
    while (done < total) {
        const ssize_t n = read(fd, block + done, total - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A short read or a read error: nothing is handed on.
            LogConsole.Output("Unable to read file %s (%s)\n", path, n < 0 ? std::strerror(errno) : "it ended early");
            MemoryManager::Free(block);
            close(fd);
            return nullptr;
        }
        done += static_cast<uint32_t>(n);
    }
    close(fd);
    if (length != nullptr) *length = total;
    return block;
}

}  // namespace

void* LoadSave_ReadFile(const char* path, uint32_t* length) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    // Non-blocking, so that a FIFO is refused instead of waited on.
    const int fd = LoadSave_OpenInArea(path, O_RDONLY | O_NONBLOCK, false);
    if (fd < 0) {
        LogConsole.Output("Unable to open file %s (%s)\n", path,
                          errno == EACCES ? "it lies outside the game's file areas" : std::strerror(errno));
        return nullptr;
    }
    return ReadDescriptor(fd, path, length);
}

void* LoadSave_ReadSaveFile(const char* name, uint32_t* length) {
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileNameForReading(path, sizeof(path), name) != 0) return nullptr;
    return LoadSave_ReadFile(path, length);
}

void* LoadSave_ReadBundleFile(const char* name, uint32_t* length) {
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_BundleFileName(path, sizeof(path), name);
    return LoadSave_ReadFile(path, length);
}

// ---- writing

struct LoadSaveWriter {
    int folder = -1;        // the target's folder, opened inside its area
    int fd = -1;            // the temporary file
    std::string path;       // the mapped path, for messages
    std::string leaf;       // the target's name in the folder
    std::string temporary;  // the temporary file's name in the folder
    int error = 0;          // the first failure's errno (-1: a short write)
};

namespace {

constexpr char kTemporaryMark[] = ".ztmp";  // ends every temporary name
constexpr size_t kRandomLetters = 6;

// NAME.XXXXXX.ztmp, with the name cut so that the whole fits a file name.
std::string TemporaryName(const std::string& leaf) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[kRandomLetters];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        for (size_t i = 0; i < kRandomLetters; ++i) random[i] = static_cast<unsigned char>(std::rand());
    std::string name = leaf.substr(0, 200) + ".";
    for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    return name + kTemporaryMark;
}

void Fail(LoadSaveWriter* writer, int error) {
    if (writer->error == 0) writer->error = error != 0 ? error : -1;
}

void ReleaseWriter(LoadSaveWriter* writer) {
    if (writer->fd >= 0) close(writer->fd);
    if (!writer->temporary.empty()) unlinkat(writer->folder, writer->temporary.c_str(), 0);
    if (writer->folder >= 0) close(writer->folder);
    delete writer;
}

}  // namespace

LoadSaveWriter* LoadSave_BeginWrite(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof(path), name) != 0 || path[0] == '\0') return nullptr;
    Placed placed;
    auto* writer = new LoadSaveWriter;
    writer->path = path;
    if (!PlaceSavePath(path, ALLOWED_PATHS_WRITE, &placed)) errno = EACCES;
    else writer->folder = OpenParent(placed, true, &writer->leaf);
    // A shared lock on the folder while the temporary file exists tells the
    // sweep of another run that this write is under way; it goes with the
    // folder's descriptor, when the write ends or the process dies.
    while (writer->folder >= 0 && flock(writer->folder, LOCK_SH) != 0 && errno == EINTR) {
    }
    for (int attempt = 0; writer->folder >= 0 && writer->fd < 0 && attempt < 16; ++attempt) {
        const std::string temporary = TemporaryName(writer->leaf);
        // Exclusive creation of one component never follows a link.
        writer->fd = openat(writer->folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600);
        if (writer->fd >= 0) writer->temporary = temporary;
        else if (errno != EEXIST) break;
    }
    if (writer->fd < 0) {
        LogConsole.Output("Unable to write file %s (%s)\n", path, std::strerror(errno));
        ReleaseWriter(writer);
        return nullptr;
    }
    struct stat old {};
    const bool had = fstatat(writer->folder, writer->leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISREG(old.st_mode);
    fchmod(writer->fd, had ? (old.st_mode & 07777) : 0644);
    return writer;
}

bool LoadSave_WriteMore(LoadSaveWriter* writer, const void* data, size_t length) {
    if (writer == nullptr) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (writer->error == 0 && length > 0) {
        const ssize_t n = write(writer->fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(writer, n < 0 ? errno : 0);
        else {
            bytes += n;
            length -= static_cast<size_t>(n);
        }
    }
    return writer->error == 0;
}

int LoadSave_EndWrite(LoadSaveWriter* writer) {
    if (writer == nullptr) return 0;
    if (writer->error == 0 && fsync(writer->fd) != 0) Fail(writer, errno);
    if (close(writer->fd) != 0) Fail(writer, errno);
    writer->fd = -1;
    if (writer->error == 0 &&
        renameat(writer->folder, writer->temporary.c_str(), writer->folder, writer->leaf.c_str()) != 0)
        Fail(writer, errno);
    const bool ok = writer->error == 0;
    if (ok) {
        writer->temporary.clear();
        // The rename itself reaches the device with its folder.
        fsync(writer->folder);
    } else {
        LogConsole.Output("Unable to write file %s (%s)\n", writer->path.c_str(),
                          writer->error > 0 ? std::strerror(writer->error) : "short write");
    }
    ReleaseWriter(writer);
    return ok ? 1 : 0;
}

void LoadSave_AbandonWrite(LoadSaveWriter* writer) {
    if (writer != nullptr) ReleaseWriter(writer);
}

int LoadSave_WriteFile(const char* name, const void* data, int32_t length) {
    if (length < 0 || (length > 0 && data == nullptr)) return 0;
    LoadSaveWriter* writer = LoadSave_BeginWrite(name);
    if (writer == nullptr) return 0;
    LoadSave_WriteMore(writer, data, static_cast<size_t>(length));
    return LoadSave_EndWrite(writer);
}

namespace {
bool IsReadableFile(const char* path) {
    if (path[0] == '\0') return false;
    const int fd = LoadSave_OpenInArea(path, O_RDONLY | O_NONBLOCK, false);
    if (fd < 0) return false;
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return regular;
}
}  // namespace

bool LoadSave_SaveFileExists(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileNameForReading(path, sizeof(path), name) != 0) return false;
    return IsReadableFile(path);
}

bool LoadSave_BundleFileExists(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_BundleFileName(path, sizeof(path), name);
    return IsReadableFile(path);
}

int LoadSave_DeleteFile(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof(path), name) != 0 || path[0] == '\0') return 0;
    Placed placed;
    std::string leaf;
    if (!PlaceSavePath(path, ALLOWED_PATHS_WRITE, &placed)) return 0;
    const int folder = OpenParent(placed, false, &leaf);
    if (folder < 0) return 0;
    const bool removed = unlinkat(folder, leaf.c_str(), 0) == 0;
    close(folder);
    return removed ? 1 : 0;
}

int LoadSave_ReadBundleFileCallback(const char* name, LoadSaveReadCallback callback, void* user) {
    if (name == nullptr || callback == nullptr) return 0;
    uint32_t length = 0;
    void* block = LoadSave_ReadBundleFile(name, &length);
    callback(block, block != nullptr ? length : 0, user);
    return 1;
}

// ---- stale temporary files

namespace {

// NAME.XXXXXX.ztmp as TemporaryName makes it.
bool IsTemporaryName(const char* name) {
    const size_t n = std::strlen(name);
    const size_t mark = sizeof kTemporaryMark - 1;
    if (n < mark + kRandomLetters + 2 || std::strcmp(name + n - mark, kTemporaryMark) != 0) return false;
    const char* letters = name + n - mark - kRandomLetters;
    for (size_t i = 0; i < kRandomLetters; ++i)
        if (!std::isalnum(static_cast<unsigned char>(letters[i]))) return false;
    return letters[-1] == '.';
}

// Removes the temporary files below the folder (which it closes), walking
// folders without following links: all of a folder no write holds (no
// writer's lock), else those last changed before the time.
void SweepFolder(int folder, time_t before, int depth) {
    DIR* listing = fdopendir(folder);
    if (listing == nullptr) {
        close(folder);
        return;
    }
    // Held until the listing closes, so no write begins here meanwhile.
    const bool idle = flock(dirfd(listing), LOCK_EX | LOCK_NB) == 0;
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info {};
        if (fstatat(dirfd(listing), name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode) && depth < 32) {
            const int inner = OpenBeneath(dirfd(listing), name, O_RDONLY | O_DIRECTORY, 0);
            if (inner >= 0) SweepFolder(inner, before, depth + 1);
        } else if (S_ISREG(info.st_mode) && (idle || info.st_mtime < before) && IsTemporaryName(name)) {
            unlinkat(dirfd(listing), name, 0);
        }
    }
    closedir(listing);
}

}  // namespace

void LoadSave_RemoveStaleTemporaryFiles(const char* folder) {
    if (folder == nullptr || folder[0] == '\0') return;
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // A write under way in another run of the same game holds its folder;
    // there only what has not changed for a while is stale.
    SweepFolder(fd, std::time(nullptr) - kStaleTemporarySeconds, 0);
}

IniFile* LoadSave_OptionsHook(IniFile* ini) { return ini; }

bool File_Exists(const char* name) { return LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name); }
