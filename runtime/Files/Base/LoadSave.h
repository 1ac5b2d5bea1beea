// File names as scripts and the engine write them, mapped onto the two file
// areas (the save area, which may be written, and the read-only bundle), and
// whole-file access. Every script-visible read and write goes through here.
//
// A save-area name is refused (an empty destination and -1, with one console
// line) when its normalised path, symbolic links followed, leaves the save
// area, the temporary and cache directories and the allowed paths of its
// kind; a bundle name likewise when it leaves the data file's own folder or
// names a hidden ('.' first) entry in it. Files are then opened from a
// descriptor of their area's folder, following no symbolic link below it.
// Written files are written whole: a temporary file beside the target,
// renamed over it once every byte is on the device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// Mapped names are written into a path buffer of this many bytes.
constexpr size_t LOADSAVE_PATH_SIZE = 2048;

// Maps a name into the save area, where it may be written: 0, or -1 with an
// empty destination for null or a refused name.
int LoadSave_SaveFileName(char* destination, size_t size, const char* name);
// The same mapping for reading: the read list of allowed paths admits the
// name instead of the write list.
int LoadSave_SaveFileNameForReading(char* destination, size_t size, const char* name);
// Maps a name into the bundle; an empty destination means the name is not a
// bundle name. 0, or -1 with an empty destination for null.
int LoadSave_BundleFileName(char* destination, size_t size, const char* name);
// The whole regular file in a new block of length + 1 bytes whose last byte
// is 0 (MemoryManager::Free); null, with a console line, when it cannot be
// opened or read whole, is not a regular file or holds 2 GiB or more.
void* LoadSave_ReadFile(const char* path, uint32_t* length);
void* LoadSave_ReadSaveFile(const char* name, uint32_t* length);
void* LoadSave_ReadBundleFile(const char* name, uint32_t* length);
// Writes the bytes as the whole save-area file of the name, making its
// directories; 1 once the file is on the device, else 0 with a console line
// and the old file as it was.
int LoadSave_WriteFile(const char* name, const void* data, int32_t length);
// The same write in pieces: begin (null, with a console line, when the name
// is refused or no temporary file can be made beside the target), write any
// number of pieces (false once one failed), then end (1 once the file is in
// place and on the device, else 0 with a console line and the old file as
// it was) or abandon. Both end and abandon release the writer and remove
// the temporary file it leaves.
struct LoadSaveWriter;
LoadSaveWriter* LoadSave_BeginWrite(const char* name);
bool LoadSave_WriteMore(LoadSaveWriter* writer, const void* data, size_t length);
int LoadSave_EndWrite(LoadSaveWriter* writer);
void LoadSave_AbandonWrite(LoadSaveWriter* writer);
// Opens an absolute mapped path (either mapping's result) with the open
// flags inside the file area that holds it: the save area, the temporary
// and cache directories and the allowed paths of the kind (write or read),
// and, for reading, the bundle. No symbolic link below the area's folder is
// followed. The descriptor, or -1 with errno (EACCES outside every area).
int LoadSave_OpenInArea(const char* path, int flags, bool write);
// Removes the writers' temporary files (by their naming only) that a killed
// write left below the folder: all of them in a folder no write under way
// holds, else those unchanged for this many seconds.
constexpr int kStaleTemporarySeconds = 60;
void LoadSave_RemoveStaleTemporaryFiles(const char* folder);
// True when the mapped path is a regular file that can be read.
bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name);
// Removes the save-area file; 1 when it was removed.
int LoadSave_DeleteFile(const char* name);
// Reads the bundle file and hands the block (or null) and its length to the
// callback, which then owns it; 1, or 0 without a call when either is missing.
using LoadSaveReadCallback = void (*)(void* block, uint32_t length, void* user);
int LoadSave_ReadBundleFileCallback(const char* name, LoadSaveReadCallback callback, void* user);
class IniFile;
// Nothing to do on this platform; answers its argument.
IniFile* LoadSave_OptionsHook(IniFile* ini);

// Paths outside the save area that files may reach: one list for reading,
// one for writing, each admitting only its own kind of access. A directory
// entry admits everything inside it.
enum AllowedPathList : int32_t { ALLOWED_PATHS_READ = 0, ALLOWED_PATHS_WRITE = 1 };
void AddAllowedPath(AllowedPathList list, const char* path, bool directory);
// Forgets both lists.
void LoadSave_ClearAllowedPaths();
// Guards the allowed paths and the remembered cache directory: the main
// thread changes them while loaders on other threads map names.
std::mutex& LoadSave_PathsMutex();

// ---- the file system (LoadSaveDirectories.cpp)

// Makes the temporary directory (the runner's start-up); removes it with
// everything in it (the runner's shutdown).
void File_Init();
void File_Shutdown();
void File_CreateTempDirectory();
// The temporary directory with a trailing '/', or null when none was made.
const char* File_GetTempDirectory();
// $XDG_CACHE_HOME/zentrik/<game>/ (made on the first call), or null. Main
// thread: the text stays until the directory changes.
const char* File_GetCacheDirectory();
// A copy of the cache directory once asked for, without making it; else
// empty. Any thread.
std::string File_KnownCacheDirectory();
// Makes the directory and its missing parents; 1 on success or when it is
// there, else 0 with a console line.
int File_CreateDirectory(const char* path);
// Makes the directories of a file path (up to its last separator).
void File_CreateDirectoryFor(const char* path);
// True when the name exists in the save area or in the bundle.
bool File_Exists(const char* name);
// New texts (MemoryManager::Free): the part after the last separator, the
// extension from the last '.', and the whole name.
char* File_GetName(const char* name);
char* File_GetExtension(const char* name);
char* File_GetDrive(const char* name);
// Nothing to do on this platform.
void File_GameChange(const char* game, const char* parameters);
void File_RemoveDirectory(const char* path);

// Memory files (LoadSaveFOpen.h); the PNG writer and other whole-file writers
// use them through these.
struct LoadSaveMemoryFile;
LoadSaveMemoryFile* LoadSaveFOpen_Open(const char* path, const char* mode);
size_t LoadSaveFOpen_Write(const void* source, size_t size, size_t count, LoadSaveMemoryFile* file);
bool LoadSaveFOpen_Close(LoadSaveMemoryFile* file);
// Releases the memory file without writing anything back.
void LoadSaveFOpen_Abandon(LoadSaveMemoryFile* file);

// ---- the HTTP bridge (LoadSaveHttp.cpp)

class HTTP_REQ_CONTEXT;
using LoadSaveHttpProcess = int32_t (*)(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapIndex);
using LoadSaveHttpCleanup = void (*)(HTTP_REQ_CONTEXT* record);
// Each makes a pending record (a 128 KiB receive block, at the head of the
// list) with the callbacks and user data, starts the request on the HTTP
// client and answers the record's id. The process callback runs in the
// asynchronous phase once the answer is in the record.
int32_t LoadSave_HttpGet(const char* url, LoadSaveHttpProcess process, LoadSaveHttpCleanup cleanup, void* userData);
int32_t LoadSave_HttpPost(const char* url, const char* form, LoadSaveHttpProcess process, LoadSaveHttpCleanup cleanup,
                          void* userData);
// The body (may be null) is bodyLength bytes, or its text length when
// bodyLength is negative; the header text (may be null) is "Name: value"
// lines separated by "\r\n".
int32_t LoadSave_HttpRequest(const char* url, const char* method, const char* headers, const void* body,
                             LoadSaveHttpProcess process, LoadSaveHttpCleanup cleanup, void* userData,
                             int32_t bodyLength);
// Progress of the request with the id: the first record with it is marked
// receiving, its received count grows by the bytes and it keeps the expected
// length (-1 unknown). Takes "HttpMutex".
void LoadSave_HttpReceivedBytes(int32_t id, int64_t contentLength, int32_t bytes);
// The answer of the request with the id: every record with it is marked
// complete with the status, the response headers ("name: value\r\n" lines),
// the final URL and a copy of the body. Takes "HttpMutex".
void LoadSave_HttpRequestDone(const void* data, int32_t httpStatus, const char* headers, int32_t id, int32_t length,
                              const char* url);
// The request with the id failed in the transport: as LoadSave_HttpRequestDone
// with the error text (and its terminator) as data, and every record with the
// id marked failed. Takes "HttpMutex".
void LoadSave_HttpRequestFailed(const char* description, int32_t httpStatus, const char* headers, int32_t id,
                                const char* url);
// A piece of the body of the request with the id, appended straight into the
// receive block of the first record with it (the block grows as needed: to
// the announced length, at most 64 MiB, else by doubling), so the body is
// copied once. With progress the record is also marked receiving and keeps
// the announced length (-1 unknown), as LoadSave_HttpReceivedBytes does.
// False when the body would pass 2 GiB or no memory is left for it. Takes
// "HttpMutex".
bool LoadSave_HttpReceive(int32_t id, int64_t contentLength, const void* data, int32_t bytes, bool progress);
// The answer of the request with the id whose body came through
// LoadSave_HttpReceive: as LoadSave_HttpRequestDone with that body. Takes
// "HttpMutex".
void LoadSave_HttpReceiveDone(int32_t httpStatus, const char* headers, int32_t id, const char* url);
