// Stands in for the file layer until it is built: the two name mappings, the
// existence tests and whole-file reads the game data loader needs.
#include "IO/LoadSave.h"

#include "Debug/Debug_Console.h"
#include "IO/IO_Platform.h"
#include "MemoryManager.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_Form.h"

#include <cerrno>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Script names become real paths under the save or bundle directory, and those paths are what the
// reads and existence tests open. A mapping that fails leaves an empty path, which the readers and
// tests treat as a file that is not there. Bundle names are resolved and put in small letters
// before the lookup, while save names keep their spelling. Written files gather in memory and
// reach the disk only at Close, under the name given to Open without any mapping.
void Store(char* destination, size_t size, const std::string& text) {
    if (size == 0) return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(destination, text.data(), n);
    destination[n] = '\0';
}

void Backslashes(std::string& text) {
    for (char& c : text)
        if (c == '\\') c = '/';
}

bool StartsWith(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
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

// Joins a relative name to the directory, removes "." components and doubled
// separators and resolves "..".
std::string Standardise(const char* name, const char* directory) {
    std::string joined = name[0] == '/' ? std::string() : std::string(directory);
    if (name[0] != '/') joined += '/';
    joined += name;
    Backslashes(joined);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t slash = joined.find('/', start);
        if (slash == std::string::npos) slash = joined.size();
        std::string part = joined.substr(start, slash - start);
        // A .. with nothing left to remove is dropped, so the path cannot climb above the root:
        // /a/./b//../c gives /a/c, and /../a gives /a.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts) {
        out += '/';
        out += part;
    }
    if (out.empty()) out.push_back('/');
    // A closing separator is lost in the split and put back here, so /data/ stays /data/.
    if (joined.size() > 1 && joined.back() == '/' && out.back() != '/') out += '/';
    return out;
}

}  // namespace

int LoadSave_SaveFileName(char* destination, size_t size, const char* name) {
    if (name == nullptr) {
        Store(destination, size, "");
        return -1;
    }
    std::string out;
    const char* working = g_pWorkingDirectory;
    if (name[0] == '/' || name[0] == '\\') {
        size_t n = working ? std::strlen(working) : 0;
        if (n != 0 && std::strncmp(name, working, n) == 0)
            out = std::string(GetSaveDirectory()) + (name + n);
        else
            out = name;
    } else {
        out = std::string(GetSaveDirectory()) + name;
    }
    Backslashes(out);
    Store(destination, size, out);
    return 0;
}

// With no working directory and a bundle at /opt/game/, the name Art/Big Cat.png becomes
// /opt/game/art/big_cat.png. The name ../x.png resolves to /opt/x.png, outside the bundle, and
// leaves the destination empty while the result is still 0.
int LoadSave_BundleFileName(char* destination, size_t size, const char* name) {
    if (name == nullptr) {
        Store(destination, size, "");
        return -1;
    }
    const char* bundle = GetBundleDirectory();
    const char* working = g_pWorkingDirectory != nullptr && g_pWorkingDirectory[0] != '\0' ? g_pWorkingDirectory
                                                                                          : nullptr;
    std::string work = Standardise(name, working ? working : bundle);
    std::string out;
    if (StartsWith(work, bundle)) {
        std::string rest = work.substr(std::strlen(bundle));
        if (working == nullptr) {
            out = std::string(bundle) + Lower(rest);
        } else if (StartsWith(work, working)) {
            // Only the part behind the directory is put in small letters; the directory's own
            // spelling must survive where the file system tells case apart.
            out = std::string(working) + Lower(work.substr(std::strlen(working)));
        } else {
            // In the bundle but not below the working directory: the rest is moved there, so with
            // working directory /opt/game/assets/ the name /opt/game/A.png becomes
            // /opt/game/assets/a.png.
            out = working;
            if (out.back() != '/') out += '/';
            out += Lower(rest);
        }
    } else if (working != nullptr && StartsWith(work, working)) {
        out = std::string(working) + Lower(work.substr(std::strlen(working)));
    }
    Backslashes(out);
    Store(destination, size, out);
    return 0;
}

void* LoadSave_ReadFile(const char* path, uint32_t* length) {
    FILE* file = path != nullptr && path[0] != '\0' ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) {
        LogConsole.Output("Unable to open file %s (%s)\n", path ? path : "", std::strerror(errno));
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IOFBF, 32768);
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // Stopping at 0xFFFFFFFE keeps length + 1 within 32 bits. On this and the earlier failure
    // *length is left untouched.
    if (size < 0 || static_cast<unsigned long>(size) > 0xFFFFFFFEul || std::fseek(file, 0, SEEK_SET) != 0) {
        LogConsole.Output("Unable to open file %s (%s)\n", path, size < 0 ? "not seekable" : "too large");
        std::fclose(file);
        return nullptr;
    }
    const uint32_t total = static_cast<uint32_t>(size);
    if (length != nullptr) *length = total;
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(total) + 1, __FILE__, __LINE__, false));
    block[total] = 0;
    uint32_t done = 0;
    while (done < total) {
        size_t n = std::fread(block + done, 1, total - done, file);
        if (n < total - done) std::printf("read underflow detected\n");
        // No progress means an error or a file that shrank; without this the loop would not end.
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    // What a short read leaves unread is cleared.
    if (done < total) std::memset(block + done, 0, total - done);
    std::fclose(file);
    return block;
}

void* LoadSave_ReadSaveFile(const char* name, uint32_t* length) {
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_SaveFileName(path, sizeof(path), name);
    return LoadSave_ReadFile(path, length);
}

void* LoadSave_ReadBundleFile(const char* name, uint32_t* length) {
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_BundleFileName(path, sizeof(path), name);
    return LoadSave_ReadFile(path, length);
}

namespace {
// A file counts as existing when it can be opened for reading, so one without read permission is
// absent here.
bool CanRead(const char* path) {
    if (path[0] == '\0') return false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}
}  // namespace

bool LoadSave_SaveFileExists(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_SaveFileName(path, sizeof(path), name);
    return CanRead(path);
}

bool LoadSave_BundleFileExists(const char* name) {
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_BundleFileName(path, sizeof(path), name);
    return CanRead(path);
}

bool File_Exists(const char* name) { return LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name); }

// Stand in until the file layer exists: directories and memory files for
// writers such as the PNG writer, written back whole.
void File_CreateDirectoryFor(const char* path) {
    if (path == nullptr) return;
    std::string text = path;
    const size_t last = text.find_last_of("/\\");
    if (last == std::string::npos || last == 0) return;
    text.resize(last);
    Backslashes(text);
    // For /a/b/c.png this makes /a, then /a/b, parents first because mkdir creates one level at a
    // time. Starting at 1 passes the leading slash. Results are ignored because mkdir also fails
    // on a directory that exists; a real failure shows when the file is opened.
    for (size_t at = 1; at <= text.size(); ++at)
        if (at == text.size() || text[at] == '/') mkdir(text.substr(0, at).c_str(), 0777);
}

struct LoadSaveMemoryFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

LoadSaveMemoryFile* LoadSaveFOpen_Open(const char* name, const char* mode) {
    if (name == nullptr || name[0] == '\0' || mode == nullptr || std::strcmp(mode, "wb") != 0) return nullptr;
    auto* file = new LoadSaveMemoryFile();
    file->name = name;
    return file;
}

size_t LoadSaveFOpen_Write(const void* data, size_t elementSize, size_t count, LoadSaveMemoryFile* file) {
    if (file == nullptr || data == nullptr || elementSize == 0) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    file->bytes.insert(file->bytes.end(), p, p + elementSize * count);
    return count;
}

bool LoadSaveFOpen_Close(LoadSaveMemoryFile* file) {
    if (file == nullptr) return false;
    const std::string temporary = file->name + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    bool ok = out != nullptr;
    if (ok) {
        ok = std::fwrite(file->bytes.data(), 1, file->bytes.size(), out) == file->bytes.size();
        // fclose stands first so that it runs even after a failed write, and its result counts
        // because buffered bytes may fail only then.
        ok = std::fclose(out) == 0 && ok;
        // The temporary file lies beside the target, as rename cannot cross file systems; until it
        // succeeds the old file is intact.
        ok = ok && std::rename(temporary.c_str(), file->name.c_str()) == 0;
        if (!ok) std::remove(temporary.c_str());
    }
    delete file;
    return ok;
}

void LoadSaveFOpen_Abandon(LoadSaveMemoryFile* file) { delete file; }

#include "Run/Run_Services.h"

// Stands in until the file layer exists: temporary files are not made yet.
void File_CreateTempDirectory() {}
