// The two name mappings, the containment of save-area names, whole-file
// reads and writes, existence tests, deletion and the allowed paths.
//
// Sections: texts and paths; allowed paths; the save-area mapping and its
// containment; the bundle mapping; whole files.
#include "IO/LoadSave.h"

#include "Debug/Debug_Console.h"
#include "IO/IO_Platform.h"
#include "MemoryManager.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_Form.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// ---- allowed paths

struct AllowedPath {
    std::string path;
    bool directory;
};

struct LoadSaveState {
    std::vector<AllowedPath> allowed[2];  // reading, writing; newest first
};
LoadSaveState g_LoadSave;

bool Allowed(const std::string& real) {
    for (const auto& list : g_LoadSave.allowed) {
        for (const AllowedPath& entry : list) {
            const std::string root = RealPath(Normalise(entry.path));
            if (entry.directory ? Inside(real, root) : real == root) return true;
        }
    }
    return false;
}

// True when the normalised path leads inside the save area, the temporary
// or cache directory or an allowed path, real paths compared with real paths
// (the roots may themselves be reached through links).
bool Contained(const std::string& normalised) {
    const std::string real = RealPath(normalised);
    const char* roots[] = {GetSaveDirectory(), File_GetTempDirectory(), File_KnownCacheDirectory()};
    for (const char* root : roots)
        if (root != nullptr && root[0] != '\0' && Inside(real, RealPath(Normalise(root)))) return true;
    return Allowed(real);
}

}  // namespace

void AddAllowedPath(AllowedPathList list, const char* path, bool directory) {
    if (path == nullptr || path[0] == '\0' || (list != ALLOWED_PATHS_READ && list != ALLOWED_PATHS_WRITE)) return;
    auto& entries = g_LoadSave.allowed[list];
    entries.insert(entries.begin(), AllowedPath{path, directory});
}

void LoadSave_ClearAllowedPaths() {
    for (auto& list : g_LoadSave.allowed) list.clear();
}

// ---- the save-area mapping and its containment

int LoadSave_SaveFileName(char* destination, size_t size, const char* name) {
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
    if (!Contained(normalised)) {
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

// ---- the bundle mapping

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
    if (out.size() + 1 > size) out.clear();
    Store(destination, size, out);
    return 0;
}

// ---- whole files

void* LoadSave_ReadFile(const char* path, uint32_t* length) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LogConsole.Output("Unable to open file %s (%s)\n", path, std::strerror(errno));
        return nullptr;
    }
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

void* LoadSave_ReadSaveFile(const char* name, uint32_t* length) {
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof(path), name) != 0) return nullptr;
    return LoadSave_ReadFile(path, length);
}

void* LoadSave_ReadBundleFile(const char* name, uint32_t* length) {
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_BundleFileName(path, sizeof(path), name);
    return LoadSave_ReadFile(path, length);
}

namespace {

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

struct LoadSaveWriter {
    std::string path;       // the target
    std::string temporary;  // the file written, beside it
    int fd = -1;
    int error = 0;  // the first failure's errno; -1 a short write
};

LoadSaveWriter* LoadSave_WriteBegin(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof(path), name) != 0 || path[0] == '\0') return nullptr;
    File_CreateDirectoryFor(path);
    // A new file beside the target, renamed over it once it is whole: a full
    // disk or a crash leaves the old file as it was.
    auto* writer = new LoadSaveWriter{path, std::string(path) + ".XXXXXX"};
    writer->fd = mkstemp(writer->temporary.data());
    if (writer->fd < 0) {
        LogConsole.Output("Unable to write file %s (%s)\n", path, std::strerror(errno));
        delete writer;
        return nullptr;
    }
    struct stat old {};
    fchmod(writer->fd, stat(path, &old) == 0 ? (old.st_mode & 07777) : 0644);
    return writer;
}

bool LoadSave_WriteChunk(LoadSaveWriter* writer, const void* data, size_t length) {
    if (writer->error != 0) return false;
    errno = 0;
    if (!WriteAll(writer->fd, static_cast<const uint8_t*>(data), length)) writer->error = errno != 0 ? errno : -1;
    return writer->error == 0;
}

void LoadSave_WriteAbandon(LoadSaveWriter* writer) {
    if (writer == nullptr) return;
    if (writer->fd >= 0) close(writer->fd);
    unlink(writer->temporary.c_str());
    delete writer;
}

int LoadSave_WriteCommit(LoadSaveWriter* writer) {
    if (writer == nullptr) return 0;
    int& error = writer->error;
    if (error == 0 && fsync(writer->fd) != 0) error = errno;
    if (close(writer->fd) != 0 && error == 0) error = errno;
    writer->fd = -1;
    if (error == 0 && rename(writer->temporary.c_str(), writer->path.c_str()) != 0) error = errno;
    if (error != 0) {
        LogConsole.Output("Unable to write file %s (%s)\n", writer->path.c_str(),
                          error > 0 ? std::strerror(error) : "short write");
        LoadSave_WriteAbandon(writer);
        return 0;
    }
    delete writer;
    return 1;
}

int LoadSave_WriteFile(const char* name, const void* data, int32_t length) {
    if (length < 0 || (length > 0 && data == nullptr)) return 0;
    LoadSaveWriter* writer = LoadSave_WriteBegin(name);
    if (writer == nullptr) return 0;
    LoadSave_WriteChunk(writer, data, static_cast<size_t>(length));
    return LoadSave_WriteCommit(writer);
}

namespace {
bool IsReadableFile(const char* path) {
    struct stat info {};
    return path[0] != '\0' && stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, R_OK) == 0;
}
}  // namespace

bool LoadSave_SaveFileExists(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof(path), name) != 0) return false;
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
    return unlink(path) == 0 ? 1 : 0;
}

int LoadSave_ReadBundleFileCallback(const char* name, LoadSaveReadCallback callback, void* user) {
    if (name == nullptr || callback == nullptr) return 0;
    uint32_t length = 0;
    void* block = LoadSave_ReadBundleFile(name, &length);
    callback(block, block != nullptr ? length : 0, user);
    return 1;
}

IniFile* LoadSave_OptionsHook(IniFile* ini) { return ini; }

bool File_Exists(const char* name) { return LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name); }
