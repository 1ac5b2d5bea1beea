// Texture groups (TGIN): named sets of texture pages with their sprites,
// fonts and tile sets. A Default group's pages are in the data file; a
// dynamic group's are files beside it, loaded on demand.
#pragma once
#include <cstdint>

enum TextureGroupLoadType : int32_t { TEXGROUP_DEFAULT = 0, TEXGROUP_DYNAMIC = 1 };
enum TextureGroupStatus : int32_t {
    TEXGROUP_UNLOADED = 0,
    TEXGROUP_LOADING = 1,
    TEXGROUP_LOADED = 2,
    TEXGROUP_FETCHED = 3,
};

struct TextureGroup {
    const char* name;       // in the data file
    const char* directory;  // of the page files; "" for none
    const char* extension;  // of the page files, with its dot
    int32_t loadType;
    uint8_t allLoaded;    // every page has a GPU texture of its own
    uint8_t allUploaded;  // every page's GPU texture is on the GPU
    uint8_t loadFailed;   // some page's load failed
    int32_t pageCount, spriteCount, fontCount, tilesetCount;
    int32_t* pages;            // TXTR indices, texture ids once translated (owned)
    const uint8_t* sprites;    // u32 lists in place in the data file
    const uint8_t* fonts;
    const uint8_t* tilesets;
};

// Groups whose name begins with this are the engine's own.
constexpr char kInternalGroupPrefix[] = "__QB__";
bool TextureGroup_IsInternalName(const char* name);

// The TGIN reader: false (and no groups) for a version above 1; damage is
// reported through the game file's error and leaves no groups.
bool TextureGroup_Load(uint8_t* body, uint32_t size);
void TextureGroup_FreeAll();
int32_t TextureGroup_Count();
// Null for an index outside the table.
TextureGroup* TextureGroup_Get(int32_t index);
// The first group of exactly that name; null for null or none. index may be null.
TextureGroup* TextureGroup_Find(const char* name, int32_t* index);
// Page lists: TXTR index -> texture id, for entries below the TXTR count.
void TextureGroup_TranslatePages(const int32_t* textureIds, uint32_t count);
// Marks every listed page with its group (the last listing group wins) and
// whether that group is internal.
void TextureGroup_MarkPages();
// The first group whose page list holds the texture id; null for none.
TextureGroup* TextureGroup_FindByTexture(int32_t textureId);
// 0 "Unloaded", 1 "Loading", 2 "Loaded", 3 "Fetched"; -1 for an invalid index.
int32_t TextureGroup_GetStatus(int32_t index);
// Recomputes the group's all-loaded, all-uploaded and load-failed flags (of
// the texture's group, or of the group at the index); nothing when invalid.
void TextureGroup_UpdateStatus(int32_t textureId);
void TextureGroup_UpdateStatusByIndex(int32_t index);
// The groups' debug text over the frame: every group but the engine's own
// with its status (the debug overlay draws it while its texture-group flag is on).
void TextureGroup_DrawInfo();
