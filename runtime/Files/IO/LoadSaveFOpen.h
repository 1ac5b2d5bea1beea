// Memory files: a whole file loaded into a grow buffer when it is opened,
// read, written and sought in memory, and written back whole to the save
// area when it is closed (only when its mode allows writing).
#pragma once
#include "Base/LoadSave.h"

#include <cstddef>
#include <cstdint>

class CBuffer;

struct LoadSaveMemoryFile {
    CBuffer* buffer;  // the whole file; its position is the file position
    char* path;       // written back to on close; null when read-only
    bool writeBack;
};

// Mode letters anywhere in the text: 'r' read, 'w' write, 'a' append, '+'
// update, 't' text (a UTF-8 byte-order mark is skipped). Null when a
// reading-only mode finds no file. Silent.
// LoadSaveFOpen_Open, LoadSaveFOpen_Write (elements written), LoadSaveFOpen_Close
// (true when a write-back succeeded) and LoadSaveFOpen_Abandon are declared in
// IO/LoadSave.h.
int32_t LoadSaveFOpen_Tell(LoadSaveMemoryFile* file);
// whence 0 start, 1 current, 2 end (a positive offset counting back), by
// the buffer's seek rules.
int32_t LoadSaveFOpen_Seek(LoadSaveMemoryFile* file, int32_t offset, int whence);
bool LoadSaveFOpen_Eof(LoadSaveMemoryFile* file);
// At the end, or on a carriage return or line feed; does not move.
bool LoadSaveFOpen_Eoln(LoadSaveMemoryFile* file);
// The byte as a signed char and one on; at the end one on anyway and -1.
int LoadSaveFOpen_GetC(LoadSaveMemoryFile* file);
// White space skipped, then a number by strtod; the characters consumed.
int32_t LoadSaveFOpen_ReadReal(LoadSaveMemoryFile* file, double* out);
int32_t LoadSaveFOpen_Read(void* destination, int32_t size, int32_t count, LoadSaveMemoryFile* file);
// Every line feed without a carriage return before it becomes CR LF.
void LoadSaveFOpen_WriteText(LoadSaveMemoryFile* file, const char* text);
