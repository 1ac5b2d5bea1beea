// The file area's built-ins: text and binary files by id, files and
// directories, file search, file names, parameters and the environment, and
// the ini built-ins; File_InitFunctions registers them with the JSON, zip,
// CSV and HTTP rows.
#pragma once
#include <cstdint>

// Empties the file tables and registers every row of the file area in order.
void File_InitFunctions();
// The end of the game: every open binary file and written text file is
// closed (written back), the current ini flushed, buffer saves still pending
// performed; then the pending request list is emptied.
void File_CloseAll();
// The runner's parameters.
int32_t File_ParameterCount();
// A new copy (MemoryManager::Free) of the parameter, or null out of range.
void File_ParameterString(char** out, int32_t index);
