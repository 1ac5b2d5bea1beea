// File names as scripts and the engine write them, mapped onto the two file
// areas (the save area and the bundle), and whole-file reads.
#pragma once
#include <cstddef>
#include <cstdint>

// Mapped names are written into a path buffer of this many bytes.
constexpr size_t LOADSAVE_PATH_SIZE = 2048;

// Maps a name into the save area; 0, or -1 with an empty destination for null.
int LoadSave_SaveFileName(char* destination, size_t size, const char* name);
// Maps a name into the bundle; an empty destination means the name is not a
// bundle name. 0, or -1 with an empty destination for null.
int LoadSave_BundleFileName(char* destination, size_t size, const char* name);
// The whole file in a new block of length + 1 bytes whose last byte is 0
// (freed with MemoryManager::Free); null when it cannot be opened.
void* LoadSave_ReadFile(const char* path, uint32_t* length);
void* LoadSave_ReadSaveFile(const char* name, uint32_t* length);
void* LoadSave_ReadBundleFile(const char* name, uint32_t* length);
bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name);
// True when the name exists in the save area or in the bundle.
bool File_Exists(const char* name);

// Creates the directories of a path (everything before the last '/' or '\\').
void File_CreateDirectoryFor(const char* path);

// A memory file: "wb" starts empty and remembers the (already mapped) name;
// closing writes the whole buffer there at once (a temporary file renamed
// over the old one). Abandoning releases it and leaves the old file as it was.
struct LoadSaveMemoryFile;
LoadSaveMemoryFile* LoadSaveFOpen_Open(const char* name, const char* mode);
size_t LoadSaveFOpen_Write(const void* data, size_t elementSize, size_t count, LoadSaveMemoryFile* file);
// False when the file could not be written back.
bool LoadSaveFOpen_Close(LoadSaveMemoryFile* file);
void LoadSaveFOpen_Abandon(LoadSaveMemoryFile* file);
