// Asset tags (the TAGS chunk and tags added at run time) and the lookups of
// assets by name and index across asset kinds.
#pragma once
#include <cstdint>
#include <vector>

// Asset types: 0 object, 1 sprite, 2 sound, 3 room, 4 path, 5 script, 6 font,
// 7 time line, 8 shader, 9 sequence, 10 animation curve, 11 particle system,
// 13 tile set. 12 is not an asset type.
constexpr int32_t ASSET_TYPE_SCRIPT = 5;

// An asset's tags: canonical tag pointers, compared by pointer.
struct TagRecord {
    int32_t m_count;
    int32_t m_capacity;
    const char** m_tags;
};

// Reads the tags chunk (forwards to TagManager_Load).
bool TagManager_LoadChunk(uint8_t* body, uint32_t size, uint8_t* fileBase);
// Replaces both maps by the chunk's. A version other than 1 is logged and
// leaves both maps empty: false. Damage (counts or entries outside the chunk,
// texts outside the image) is reported: false, both maps empty.
bool TagManager_Load(uint8_t* body, uint32_t size);
// Replaces each text by its canonical pointer in place, dropping unknown ones
// unless create is set (a new non-empty text is then copied and kept).
// Returns the number kept.
int32_t TagManager_Intern(const char** tags, int32_t count, bool create);
// Indexes of the assets of that type (-1: any) holding one of the tags, in
// the map's slot order.
std::vector<int32_t> TagManager_GetAssetIds(const char** tags, int32_t count, int32_t type);
// Names of the assets of every type holding one of the tags.
std::vector<const char*> TagManager_GetAssets(const char** tags, int32_t count);
// The asset's tag record, or null.
const TagRecord* TagManager_GetTags(int32_t index, int32_t type);
bool TagManager_HasTags(int32_t index, int32_t type, const char** tags, int32_t count, bool all);
bool TagManager_AddTags(int32_t index, int32_t type, const char** tags, int32_t count);
bool TagManager_RemoveTags(int32_t index, int32_t type, const char** tags, int32_t count);
bool TagManager_ClearTags(int32_t index, int32_t type);
// Frees both maps and the copies of run-time tags.
void TagManager_Free();

// Index of the first asset with that name across all asset kinds, its asset
// type in *type; -1 when no asset has the name. A script's index is its id.
int Asset_FindByName(const char* name, int* type);
// Name of the asset of that type at that index; null when there is none.
const char* Asset_GetName(int index, int type);
// Appends the valid indexes of an asset type (scripts: every script id).
void Asset_CollectIds(int type, std::vector<int32_t>* ids);
