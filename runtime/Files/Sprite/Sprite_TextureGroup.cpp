// Texture groups: the TGIN reader and the group table (see Sprite_TextureGroup.h).
#include "Sprite/Sprite_TextureGroup.h"

#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "Sprite/Sprite_TextureLoader.h"

#include <cstring>

using namespace FormLayout;
using FormView::U32;

namespace {

// Reads the texture group chunk of the game file into one table and answers questions about it.
// TextureGroup_Load fills the table, TextureGroup_TranslatePages then turns the page entries into
// texture ids, and TextureGroup_MarkPages writes each group's index into its pages, so they must
// run in that order. Names and the sprite, font and tile set lists point into the file image,
// which must outlive the table; the page lists are copies the table owns. Load progress is kept as
// flags that TextureGroup_UpdateStatusByIndex recomputes from the pages.
struct GroupTable {
    TextureGroup* groups = nullptr;
    int32_t count = 0;
};
GroupTable s_groups;

// A list at a file offset: count, then count u32 entries, inside the image.
bool ReadList(uint32_t offset, const char* what, int32_t* count, const uint8_t** entries) {
    *count = 0;
    *entries = nullptr;
    // An offset of 0 is a valid empty list, not damage.
    if (offset == 0) return true;
    if (!GameFile_CheckRange(offset, kListCountSize, what)) return false;
    const uint32_t n = U32(g_pGameFileBase + offset);
    // The limit of 536870911 entries keeps the count inside int32_t, and the 64-bit sums stop a
    // huge value from wrapping round and passing the range check.
    if (n > 0x7FFFFFFFu / 4 || !GameFile_CheckRange(static_cast<uint64_t>(offset) + kListCountSize,
                                                    static_cast<uint64_t>(n) * kListEntrySize, what))
        return false;
    *count = static_cast<int32_t>(n);
    *entries = g_pGameFileBase + offset + kListCountSize;
    return true;
}

// Also takes a half-filled table: the array was allocated zeroed, so records that were not reached
// hand a null page list to MM_FREE.
void FreeGroups(TextureGroup* groups, int32_t count) {
    for (int32_t i = 0; i < count; ++i) MM_FREE(groups[i].pages);
    MM_FREE(groups);
}

}  // namespace

bool TextureGroup_IsInternalName(const char* name) {
    // sizeof counts the terminator, so 6 characters are compared and "__QB__ui" matches.
    return name != nullptr && std::strncmp(name, kInternalGroupPrefix, sizeof kInternalGroupPrefix - 1) == 0;
}

// The old table goes first, so a failed load leaves none. The new one is built aside and published
// once every record has been read.
bool TextureGroup_Load(uint8_t* body, uint32_t size) {
    TextureGroup_FreeAll();
    if (size < 8) {
        GameFile_Error("Damaged game file: texture group chunk of %u bytes", size);
        return false;
    }
    if (U32(body) > Tgin::HighestVersion) return false;
    const uint32_t count = U32(body + 4);
    // Tested before the allocation, so a damaged count cannot ask for a huge block. Offsets lie 4
    // bytes apart after an 8-byte head: a 20-byte chunk holds 3.
    if (!FormView::CountFits(count, kListEntrySize, size - 8)) {
        GameFile_Error("Damaged game file: texture group count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    auto* groups = static_cast<TextureGroup*>(MM_CALLOC(sizeof(TextureGroup) * (count ? count : 1)));
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const uint32_t record = U32(body + 8 + 4 * i);
        if (!GameFile_CheckRange(record, Tgin::RecordSize, "texture group record")) {
            ok = false;
            break;
        }
        const uint8_t* r = g_pGameFileBase + record;
        TextureGroup& g = groups[i];
        g.name = GameFile_Text(U32(r + Tgin::Name), "texture group name", &ok);
        g.directory = GameFile_Text(U32(r + Tgin::Directory), "texture group directory", &ok);
        g.extension = GameFile_Text(U32(r + Tgin::Extension), "texture group extension", &ok);
        if (!ok) break;
        // Empty strings in place of null let TextureGroup_Find and TextureLoader_PageFileName use
        // the texts without a check.
        if (g.name == nullptr) g.name = "";
        if (g.directory == nullptr) g.directory = "";
        if (g.extension == nullptr) g.extension = "";
        g.loadType = static_cast<int32_t>(U32(r + Tgin::LoadType));
        // A default group counts as loaded from the start. allUploaded stays 0 from the zeroed
        // block until a status update.
        g.allLoaded = g.loadType == TEXGROUP_DEFAULT ? 1 : 0;
        const uint8_t* pages = nullptr;
        ok = ReadList(U32(r + Tgin::Pages), "texture group page list", &g.pageCount, &pages) &&
             ReadList(U32(r + Tgin::Sprites), "texture group sprite list", &g.spriteCount, &g.sprites) &&
             ReadList(U32(r + Tgin::Fonts), "texture group font list", &g.fontCount, &g.fonts) &&
             ReadList(U32(r + Tgin::Tilesets), "texture group tile set list", &g.tilesetCount, &g.tilesets);
        if (ok && g.pageCount > 0) {
            // Copied because TextureGroup_TranslatePages overwrites the entries; the other lists
            // stay in place in the file image.
            g.pages = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * static_cast<size_t>(g.pageCount)));
            std::memcpy(g.pages, pages, sizeof(int32_t) * static_cast<size_t>(g.pageCount));
        }
    }
    if (!ok) {
        FreeGroups(groups, static_cast<int32_t>(count));
        return false;
    }
    s_groups.groups = groups;
    s_groups.count = static_cast<int32_t>(count);
    return true;
}

void TextureGroup_FreeAll() {
    FreeGroups(s_groups.groups, s_groups.count);
    s_groups = GroupTable{};
}

int32_t TextureGroup_Count() { return s_groups.count; }

TextureGroup* TextureGroup_Get(int32_t index) {
    return index >= 0 && index < s_groups.count ? &s_groups.groups[index] : nullptr;
}

TextureGroup* TextureGroup_Find(const char* name, int32_t* index) {
    if (index != nullptr) *index = -1;
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < s_groups.count; ++i)
        if (std::strcmp(s_groups.groups[i].name, name) == 0) {
            if (index != nullptr) *index = i;
            return &s_groups.groups[i];
        }
    return nullptr;
}

// Entries are replaced in place, so a second run would take texture ids for indices. With count 3
// and ids {7, 8, 9}, the list {0, 2, 5} becomes {7, 9, 5}.
void TextureGroup_TranslatePages(const int32_t* textureIds, uint32_t count) {
    for (int32_t i = 0; i < s_groups.count; ++i) {
        TextureGroup& g = s_groups.groups[i];
        for (int32_t k = 0; k < g.pageCount; ++k)
            if (g.pages[k] >= 0 && static_cast<uint32_t>(g.pages[k]) < count) g.pages[k] = textureIds[g.pages[k]];
    }
}

void TextureGroup_MarkPages() {
    for (int32_t i = 0; i < s_groups.count; ++i) {
        const TextureGroup& g = s_groups.groups[i];
        const uint8_t internal = TextureGroup_IsInternalName(g.name) ? 1 : 0;
        for (int32_t k = 0; k < g.pageCount; ++k)
            if (TexturePage* page = Texture_GetIfUsed(g.pages[k])) {
                page->group = i;
                page->internalGroup = internal;
            }
    }
}

// Searches the lists, not page->group: for a page listed by two groups this gives the first, while
// TextureGroup_MarkPages leaves the last in the page.
TextureGroup* TextureGroup_FindByTexture(int32_t textureId) {
    for (int32_t i = 0; i < s_groups.count; ++i) {
        TextureGroup& g = s_groups.groups[i];
        for (int32_t k = 0; k < g.pageCount; ++k)
            if (g.pages[k] == textureId) return &g;
    }
    return nullptr;
}

int32_t TextureGroup_GetStatus(int32_t index) {
    const TextureGroup* g = TextureGroup_Get(index);
    if (g == nullptr) return -1;
    if (g->allUploaded) return TEXGROUP_FETCHED;
    bool loading = false;
    {
        // Held over both calls, because Update could otherwise delete the request before r->id is
        // read. Both calls lock again, so the mutex must let its owner do that.
        MutexLock lock(TextureLoadManager::Lock());
        if (const GroupRequest* r = TextureLoadManager::FindGroupRequest(index, -1))
            loading = TextureLoadManager::GroupRequestExists(r->id);
    }
    // Loaded wins over loading: a fully loaded group reports 2 even while a request to upload it
    // is running.
    if (g->allLoaded) return TEXGROUP_LOADED;
    return loading ? TEXGROUP_LOADING : TEXGROUP_UNLOADED;
}

void TextureGroup_UpdateStatusByIndex(int32_t index) {
    TextureGroup* g = TextureGroup_Get(index);
    if (g == nullptr) return;
    // Starts from true and lets the pages clear the flags, so a group without pages comes out
    // loaded and uploaded.
    g->allLoaded = g->allUploaded = 1;
    g->loadFailed = 0;
    for (int32_t k = 0; k < g->pageCount; ++k) {
        const TexturePage* page = Texture_GetIfUsed(g->pages[k]);
        if (page == nullptr) {
            g->allLoaded = g->allUploaded = 0;
            return;
        }
        // Tested before the early return below, or a failed page without a texture would hide its
        // own failure.
        if (page->loadFailed != 0) g->loadFailed = 1;
        if (page->texture == nullptr || page->borrowed) {
            g->allLoaded = g->allUploaded = 0;
            return;
        }
        // The loop goes on here, since a later page may lack its texture and clear allLoaded too.
        if ((page->texture->flags & GPUTEX_RESIDENT) == 0) g->allUploaded = 0;
    }
}

void TextureGroup_UpdateStatus(int32_t textureId) {
    const TexturePage* page = Texture_GetIfUsed(textureId);
    if (page != nullptr) TextureGroup_UpdateStatusByIndex(page->group);
}
