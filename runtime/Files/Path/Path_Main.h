// The path table: paths by index with their names. An empty slot (a deleted
// path, or an index the data file left empty) stays empty; new paths take
// the next index after the last.
#pragma once
#include <cstdint>
#include <vector>

class CPath;

// The table: entries (empty slots null) and their names.
struct PathSlots {
    CPath** paths = nullptr;
    char** names = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
extern PathSlots g_PathSlots;

// Deletes every path and empties the table (start of every chunk pass).
void Path_Init();
// The same when the game data is released.
void Path_Free();
// Reads the PATH chunk into the emptied table; false (reported) on damage.
bool Path_Load(uint8_t* body, uint32_t size, uint8_t* fileBase);

// Entries, empty slots included (the bound of path references).
int32_t Path_Count();
int32_t Path_CountExisting();
bool Path_Exists(int32_t index);
// The path, null when out of range or empty.
inline CPath* Path_GetData(int32_t index);
// The name of an existing path ("" for one made by assignment into an empty
// slot), else "<undefined>".
const char* Path_GetName(int32_t index);
// The first existing path with exactly that name, -1 when none.
int32_t Path_Find(const char* name);
// Appends every existing index, ascending.
void Path_GetIds(std::vector<int32_t>* ids);
// A new empty path named "__newpath<index>"; its index.
int32_t Path_Add();
// A copy of an existing path as a new entry; -1 when there is no source.
int32_t Path_Duplicate(int32_t source);
// Copies source into target (made in an empty slot); 1, or 0 when either
// index is out of range or the source is empty. Assigning a path to itself
// raises a runtime error.
int32_t Path_Assign(int32_t target, int32_t source);
// Deletes the path, leaving an empty slot; 1, or 0 when there is none.
int32_t Path_Delete(int32_t index);

// Inline: path followers look their path up every step.
inline CPath* Path_GetData(int32_t index) {
    // A negative index is a large unsigned one.
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(g_PathSlots.count) ? g_PathSlots.paths[index] : nullptr;
}
