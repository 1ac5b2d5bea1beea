// The path table.
#pragma once
#include <cstdint>

class CPath;

// Deletes every path and empties the table (start of every chunk pass).
void Path_ResetAll();
// The same at shutdown.
void Path_FreeAll();
// The path, null when out of range or empty.
CPath* Path_GetData(int32_t index);
// Appends a new empty path; its index.
int32_t Path_Add();
// The number of paths that exist.
int32_t Path_CountExisting();
