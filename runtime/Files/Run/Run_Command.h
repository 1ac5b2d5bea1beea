// Zip archives: extraction into a folder of the save area (at once or on a
// job worker) and archives written from files. Every write goes
// through the save-area mapping; entries whose path would leave the target
// folder are skipped.
#pragma once
#include <cstddef>
#include <cstdint>

struct zip;

// What one archive may unpack. An archive whose directory declares more is
// refused whole (a log line, nothing written): a few kilobytes of compressed
// data must not fill the disk. The ratio holds for each entry and for the
// archive as a whole, once the uncompressed bytes pass the floor. Tests
// lower them.
struct UnzipLimits {
    int64_t entries = 65536;            // entries in the archive
    int64_t entryBytes = 1LL << 30;     // one entry, uncompressed
    int64_t totalBytes = 4LL << 30;     // every entry together, uncompressed
    int64_t ratio = 250;                // uncompressed bytes per compressed byte
    int64_t ratioFloor = 1LL << 20;     // uncompressed bytes below which any ratio goes
};
extern UnzipLimits g_UnzipLimits;

// Opens an archive held in memory (the bytes must outlive the archive); null
// when it is not one.
zip* Zip_OpenBuffer(const void* bytes, size_t size);
// The full path lies in the folder: longer than it, a separator right after
// it, starting with it (case ignored), and no "../", "..\\" at its start nor
// "/../" or "\\..\\" anywhere after it.
bool Unzip_IsSafePath(const char* folder, const char* fullPath);
// Extracts every entry of the archive into the folder (mapped save-area
// paths); the number of entries, skipped ones included (0 when the archive
// cannot be opened or is refused by the limits).
int32_t Unzip_ToFolder(const char* archivePath, const char* folderPath);
// zip_unzip_async's core: submits the extraction as a job and answers the
// request id; the job posts the event 72 with "id" and "status" (-1 on any
// failure, also when the job cannot be started). -1 inside a buffer group (a
// runtime error).
int32_t Unzip_StartAsync(const char* archivePath, const char* folderPath);
// Maps an archive name as both zip built-ins do (the save area when the file
// is there, else the bundle when it is there, else the save area) and the
// folder into the save area.
void Unzip_MapPaths(const char* archive, const char* folder, char* mappedArchive, char* mappedFolder);
