// The path table and its chunk reader. Slots are never reused: a deleted
// path leaves an empty slot, and new paths go after the last entry.
#include "Path/Path_Main.h"

#include "Code/Code_Main.h"
#include "Base/VM_ExecError.h"
#include "MemoryManager.h"
#include "Path/Path_Class.h"
#include "Path/Path_Layout.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"

#include <cstdio>
#include <cstring>

// Holds the path table as two parallel arrays, path pointers and names, that share one count and
// one capacity. Path_Load empties the table and fills it from the data file's records, while
// Path_Add and Path_Duplicate append behind the last entry. The table owns its paths and names:
// Path_Delete frees one pair and leaves nulls, Path_Init frees the lot. Since the count never
// drops in between, an index keeps meaning the same slot until the next Path_Init.
PathSlots g_PathSlots;

namespace {

// Sets both arrays to exactly this capacity, which must not be below the count. The count itself
// is left to the caller.
void Resize(int32_t capacity) {
    PathSlots& t = g_PathSlots;
    t.paths = static_cast<CPath**>(
        MemoryManager::Realloc(t.paths, sizeof(CPath*) * static_cast<size_t>(capacity), __FILE__, __LINE__));
    t.names = static_cast<char**>(
        MemoryManager::Realloc(t.names, sizeof(char*) * static_cast<size_t>(capacity), __FILE__, __LINE__));
    // Realloc leaves the added tail unset, and the rest of the file reads null as an empty slot.
    // When the capacity shrinks, the loop does not run.
    for (int32_t i = t.capacity; i < capacity; ++i) {
        t.paths[i] = nullptr;
        t.names[i] = nullptr;
    }
    t.capacity = capacity;
}

// The caller owns the copy; it is later released through MemoryManager::Free by Path_Delete or
// Path_Init.
char* NewName(int32_t index) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "__newpath%d", index);
    return VM_StrDup(buffer);
}

bool InRange(int32_t index) { return index >= 0 && index < g_PathSlots.count; }

}  // namespace

void Path_Init() {
    PathSlots& t = g_PathSlots;
    for (int32_t i = 0; i < t.count; ++i) {
        delete t.paths[i];
        MemoryManager::Free(t.names[i]);
    }
    MemoryManager::Free(t.paths);
    MemoryManager::Free(t.names);
    // Drops the freed pointers as well as the counts, so that the next Resize starts from null
    // arrays.
    t = PathSlots{};
}

void Path_Free() { Path_Init(); }

bool Path_Load(uint8_t* body, uint32_t size, uint8_t* fileBase) {
    using namespace FormLayout;
    namespace PR = FormLayout::PathRecord;
    if (size < kListCountSize) {
        GameFile_Error("PATH chunk too short");
        return false;
    }
    const uint32_t count = FormView::U32(body);
    // The size check above keeps this subtraction from wrapping. Both checks come before
    // Path_Init, so a chunk refused here leaves the old table in place.
    if (!FormView::CountFits(count, kListEntrySize, size - kListCountSize)) {
        GameFile_Error("PATH chunk lists %u paths, more than it holds", count);
        return false;
    }
    Path_Init();
    if (count > 0) Resize(static_cast<int32_t>(count));
    // Set before the records are read: if a later one is refused, the paths already loaded stay in
    // the table, and Path_Init still finds them to free.
    g_PathSlots.count = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = FormView::U32(body + kListCountSize + i * kListEntrySize);
        if (offset == 0) continue;
        // The fixed part of the record must lie in the file before its fields are read; the points
        // are checked separately once their count is known.
        if (!GameFile_CheckRange(offset, PR::Points, "path record")) return false;
        const uint8_t* record = fileBase + offset;
        const int32_t points = FormView::I32(record + PR::PointCount);
        const int32_t precision = FormView::I32(record + PR::Precision);
        // The product is taken in 64 bits, because a large count times 12 bytes does not fit in
        // 32. A negative count stops at the first test and never reaches the cast.
        if (points < 0 || !GameFile_CheckRange(uint64_t{offset} + PR::Points, uint64_t(points) * PR::PointSize,
                                               "path points")) {
            if (points < 0) GameFile_Error("path %u has %d points", i, points);
            return false;
        }
        if (precision < 0 || precision > PR::kMaxFilePrecision) {
            GameFile_Error("path %u has precision %d, outside 0..%d", i, precision, PR::kMaxFilePrecision);
            return false;
        }
        bool ok = true;
        const char* name = GameFile_Text(FormView::U32(record + PR::Name), "path name", &ok);
        if (!ok) return false;
        auto* path = new CPath();
        path->LoadFromRecord(FormView::I32(record + PR::Kind), FormView::U32(record + PR::Closed) != 0, precision,
                             record + PR::Points, points);
        g_PathSlots.paths[i] = path;
        g_PathSlots.names[i] = VM_StrDup(name ? name : "");
    }
    return true;
}

int32_t Path_Count() { return g_PathSlots.count; }

int32_t Path_CountExisting() {
    int32_t n = 0;
    for (int32_t i = 0; i < g_PathSlots.count; ++i)
        if (g_PathSlots.paths[i]) ++n;
    return n;
}

bool Path_Exists(int32_t index) { return InRange(index) && g_PathSlots.paths[index] != nullptr; }


const char* Path_GetName(int32_t index) {
    if (!Path_Exists(index)) return "<undefined>";
    return g_PathSlots.names[index] ? g_PathSlots.names[index] : "";
}

int32_t Path_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < g_PathSlots.count; ++i)
        if (g_PathSlots.paths[i] && g_PathSlots.names[i] && std::strcmp(g_PathSlots.names[i], name) == 0) return i;
    return -1;
}

void Path_GetIds(std::vector<int32_t>* ids) {
    for (int32_t i = 0; i < g_PathSlots.count; ++i)
        if (g_PathSlots.paths[i]) ids->push_back(i);
}

int32_t Path_Add() {
    PathSlots& t = g_PathSlots;
    const int32_t index = t.count;
    if (t.count >= t.capacity) {
        // Grows by half, or to count + 11 where that gains nothing: capacity 0 becomes 11, then
        // 16, then 24.
        const int32_t grown = t.capacity * 3 / 2;
        Resize(grown > t.count ? grown : t.count + 11);
    }
    t.paths[index] = new CPath();
    t.names[index] = NewName(index);
    t.count = index + 1;
    return index;
}

int32_t Path_Duplicate(int32_t source) {
    CPath* from = Path_GetData(source);
    if (!from) return -1;
    PathSlots& t = g_PathSlots;
    const int32_t index = t.count;
    // Makes room for exactly one more entry, giving up any spare capacity. The pointer in from
    // stays good, since only the array of pointers may move, not the path.
    Resize(index + 1);
    auto* path = new CPath();
    path->Assign(*from);
    t.paths[index] = path;
    t.names[index] = NewName(index);
    t.count = index + 1;
    return index;
}

int32_t Path_Assign(int32_t target, int32_t source) {
    // The target only has to be in range, as an empty slot may be filled; the source must exist.
    if (!Path_Exists(source) || !InRange(target)) return 0;
    if (target == source) {
        RuntimeError_Printf("ERROR: Can not assign a path to itself!");
        return 0;
    }
    // The slot's name stays null here, so Path_Find passes over the new path.
    if (!g_PathSlots.paths[target]) g_PathSlots.paths[target] = new CPath();
    g_PathSlots.paths[target]->Assign(*g_PathSlots.paths[source]);
    return 1;
}

int32_t Path_Delete(int32_t index) {
    if (!Path_Exists(index)) return 0;
    delete g_PathSlots.paths[index];
    // Nulls mark the slot empty and keep Path_Init from freeing the same path and name again.
    g_PathSlots.paths[index] = nullptr;
    MemoryManager::Free(g_PathSlots.names[index]);
    g_PathSlots.names[index] = nullptr;
    return 1;
}
