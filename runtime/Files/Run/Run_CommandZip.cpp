// Zip extraction, at once or, for zip_unzip_async, on a job worker that
// reads the archive, writes the entries and posts the result event.
//
// An archive whose directory declares more than the limits allow (entries,
// sizes, compression ratio) is refused whole before anything is written.
// Entries are read by index (two names that differ only in case are two
// entries) and streamed to their files, each whole or not at all: one whose
// data cannot be read whole (short, bad checksum) is skipped with a log line.
// Entry paths must pass Unzip_IsSafePath and, normalised as the save-area
// mapping will write them ('\\' read as '/'), lie inside the folder.
#include "Run/Run_Command.h"

#include "Buffer/Buffer_Manager.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/LoadSave.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Base/Run_Options.h"
#include "Support/Support_Data_StructuresMap.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

UnzipLimits g_UnzipLimits;

zip* Zip_OpenBuffer(const void* bytes, size_t size) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes, size, 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) zip_source_free(source);
    zip_error_fini(&error);
    return archive;
}

bool Unzip_IsSafePath(const char* folder, const char* fullPath) {
    size_t folderLength = std::strlen(folder);
    if (std::strlen(fullPath) <= folderLength) return false;
    char separator = fullPath[folderLength];
    if (separator != '\\' && separator != '/') return false;
    for (size_t i = 0; i < folderLength; ++i)
        if (std::tolower(static_cast<unsigned char>(folder[i])) != std::tolower(static_cast<unsigned char>(fullPath[i])))
            return false;
    const char* rest = fullPath + folderLength;
    if (rest[0] == '\0') return false;
    if (rest[0] == '.' && rest[1] == '.' && (rest[2] == '/' || rest[2] == '\\')) return false;
    return std::strstr(rest, "/../") == nullptr && std::strstr(rest, "\\..\\") == nullptr;
}

namespace {

// Entries are streamed through a scratch block of this size.
constexpr size_t kChunkSize = 64 * 1024;

// The path as the save-area mapping writes it, normalised.
std::string Normalised(const char* path) {
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return std::filesystem::path(text).lexically_normal().string();
}

// The full path of an entry, or empty (after the suspicious-entry line) when
// it would leave the folder. The form at once keeps full paths to 1023
// bytes: a longer one is skipped rather than written under a cut name.
std::string EntryPath(const char* folder, const char* name, bool background) {
    const std::string full = std::string(folder) + "/" + (name ? name : "");
    std::string normalFolder = Normalised(folder);
    if (!normalFolder.empty() && normalFolder.back() != '/') normalFolder += '/';
    std::string normalFull = Normalised(full.c_str());
    if ((!background && full.size() > 1023) || !Unzip_IsSafePath(folder, full.c_str()) ||
        normalFull.compare(0, normalFolder.size(), normalFolder) != 0 || normalFull.size() <= normalFolder.size()) {
        LogConsole.Output("UNZIP: Suspicious zip entry file will be ignored: %s\n", full.c_str());
        return std::string();
    }
    return full;
}

// Why the archive is refused, or null when what it declares keeps to the
// limits. The sizes are those the archive's directory gives: extraction never
// writes more than an entry's declared size, so they bound what is written.
const char* Refusal(zip_t* archive, zip_int64_t count, size_t archiveSize) {
    const UnzipLimits& limits = g_UnzipLimits;
    if (count > limits.entries) return "too many entries";
    const auto ratio = static_cast<zip_uint64_t>(std::max<int64_t>(limits.ratio, 1));
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // An entry without a size fails on its own when it is read.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            continue;
        if (stat.size > static_cast<zip_uint64_t>(limits.entryBytes)) return "an entry is too large";
        total += stat.size;
        if (total > static_cast<zip_uint64_t>(limits.totalBytes)) return "its entries are too large together";
        const zip_uint64_t packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        if (stat.size > static_cast<zip_uint64_t>(limits.ratioFloor) && stat.size / ratio > packed)
            return "an entry is compressed too far";
    }
    // Many small entries, or entries sharing their compressed bytes, are
    // measured against the archive as a whole.
    if (total > static_cast<zip_uint64_t>(limits.ratioFloor) && total / ratio > archiveSize)
        return "its entries are compressed too far together";
    return nullptr;
}

// Streams the entry into its file through the save area's writer, a chunk at
// a time; a size-0 entry writes nothing. False (after a log line) when it
// cannot be read whole (short, bad checksum) or written; a failed entry
// leaves nothing behind and the old file as it was. The background form
// names the file it could not write.
bool WriteEntry(zip_t* archive, zip_uint64_t index, const std::string& path, std::vector<uint8_t>& chunk,
                bool background) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_file_t* file = nullptr;
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        (stat.size != 0 && (file = zip_fopen_index(archive, index, 0)) == nullptr)) {
        LogConsole.Output("UNZIP: Unable to read zip entry %s\n", path.c_str());
        return false;
    }
    if (stat.size == 0) return true;
    LoadSaveWriter* writer = LoadSave_BeginWrite(path.c_str());
    bool damaged = false;
    bool written = writer != nullptr;
    for (zip_uint64_t got = 0; written && got < stat.size;) {
        const zip_int64_t n = zip_fread(file, chunk.data(), std::min<zip_uint64_t>(chunk.size(), stat.size - got));
        if (n <= 0) {
            damaged = true;
            break;
        }
        written = LoadSave_WriteMore(writer, chunk.data(), static_cast<size_t>(n));
        got += static_cast<zip_uint64_t>(n);
    }
    // Reading on to the end makes the library check the entry's checksum.
    if (written && !damaged && zip_fread(file, chunk.data(), 1) != 0) damaged = true;
    if (zip_fclose(file) != 0) damaged = true;
    if (damaged) {
        LogConsole.Output("UNZIP: Zip entry damaged or short, ignored: %s\n", path.c_str());
        LoadSave_AbandonWrite(writer);
        return false;
    }
    if (!written || LoadSave_EndWrite(writer) != 1) {
        if (writer != nullptr && !written) LoadSave_AbandonWrite(writer);
        if (background) LogConsole.Output("Couldn't write file: %s\n", path.c_str());
        else LogConsole.Output("UNZIP: Failed to write compressed file entry :o\n");
        return false;
    }
    return true;
}

// Extracts every entry; the entry count, or -1 when the archive cannot be
// opened or is refused (nothing written). *failed is set when an entry could
// not be read or written.
int64_t Extract(const uint8_t* bytes, size_t size, const char* archivePath, const char* folder, bool background,
                bool* failed) {
    zip_t* archive = Zip_OpenBuffer(bytes, size);
    if (!archive) {
        LogConsole.Output("Unable to open %s for decompression\n", archivePath);
        return -1;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (const char* why = Refusal(archive, count, size)) {
        LogConsole.Output("UNZIP: Archive %s refused: %s\n", archivePath, why);
        zip_discard(archive);
        return -1;
    }
    std::vector<uint8_t> chunk(kChunkSize);
    for (zip_int64_t i = 0; i < count; ++i) {
        // Names come as UTF-8: legacy names that are not valid UTF-8 are read as CP437.
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_UNCHANGED);
        std::string path = EntryPath(folder, name, background);
        if (path.empty()) continue;
        if (!WriteEntry(archive, static_cast<zip_uint64_t>(i), path, chunk, background)) *failed = true;
    }
    zip_discard(archive);
    return count;
}

// A file's whole bytes by its mapped path (MemoryManager::Free); null when it
// cannot be read.
void* ReadArchive(const char* path, uint32_t* length) { return LoadSave_ReadFile(path, length); }

// zip_unzip_async's work, owned by its job: the archive is read and
// extracted on a job worker, and the result posted as the event.
struct UnzipJob {
    int32_t id;
    std::string archive;
    std::string folder;
};

// Posts the event 72 {"id", "status"}; any thread.
void PostUnzipResult(int32_t id, int32_t status) {
    PostAsyncEvent(DS_MapCreateFromPairs(2, "id", static_cast<double>(id), static_cast<const char*>(nullptr),
                                         "status", static_cast<double>(status), static_cast<const char*>(nullptr)),
                   72);
}

void UnzipJob_Run(void* argument) {
    std::unique_ptr<UnzipJob> job(static_cast<UnzipJob*>(argument));
    int32_t status = 0;
    uint32_t length = 0;
    void* bytes = ReadArchive(job->archive.c_str(), &length);
    if (!bytes) {
        LogConsole.Output("Couldn't load zip file: %s\n", job->archive.c_str());
        status = -1;
    } else {
        bool failed = false;
        if (Extract(static_cast<const uint8_t*>(bytes), length, job->archive.c_str(), job->folder.c_str(), true,
                    &failed) < 0 ||
            failed)
            status = -1;
        MemoryManager::Free(bytes);
    }
    PostUnzipResult(job->id, status);
}

}  // namespace

int32_t Unzip_ToFolder(const char* archivePath, const char* folderPath) {
    uint32_t length = 0;
    void* bytes = ReadArchive(archivePath, &length);
    if (!bytes) {
        LogConsole.Output("Unable to open %s for decompression\n", archivePath);
        return 0;
    }
    bool failed = false;
    int64_t count = Extract(static_cast<const uint8_t*>(bytes), length, archivePath, folderPath, false, &failed);
    MemoryManager::Free(bytes);
    return count < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

int32_t Unzip_StartAsync(const char* archivePath, const char* folderPath) {
    if (Buffer_InAsyncGroup()) {
        RuntimeError_Printf(
            "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
        return -1;
    }
    // The answer is an id of the asynchronous list: a record that delivers
    // nothing holds it, so no later request shares it.
    int32_t id;
    {
        MutexLock lock(Async_HttpMutex());
        auto* holder = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, true);
        holder->m_state = ASYNC_STATE_COMPLETE;
        id = holder->m_id;
    }
    auto* job = new UnzipJob{id, archivePath, folderPath};
    if (!g_pJobManager || g_pJobManager->SubmitJob(&UnzipJob_Run, job, -1, nullptr, 0, false) < 0) {
        delete job;
        LogConsole.Output("Unable to start job to write files from zip %s\n", archivePath);
        PostUnzipResult(id, -1);
    }
    return id;
}

void Unzip_MapPaths(const char* archive, const char* folder, char* mappedArchive, char* mappedFolder) {
    mappedArchive[0] = mappedFolder[0] = '\0';
    if (LoadSave_SaveFileExists(archive)) LoadSave_SaveFileName(mappedArchive, 1024, archive);
    else if (LoadSave_BundleFileExists(archive)) LoadSave_BundleFileName(mappedArchive, 1024, archive);
    else LoadSave_SaveFileName(mappedArchive, 1024, archive);
    LoadSave_SaveFileName(mappedFolder, 1024, folder);
}
