// The texture table (see Graphics_Texture.h): slots, the TXTR reader, the
// creators, the look-up with its fallbacks, freeing and flushing, and the
// texture extents of script texture values.
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"

#include "Base/Code_Value.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_EmbeddedImage.h"
#include "Sprite/Sprite_TextureGroup.h"
#include "Sprite/Sprite_TextureLoader.h"

#include <cstring>

using namespace FormLayout;
using FormView::U32;

int32_t g_TextureScale = 1;
// Level 0 logs nothing, 1 logs unpacks and flushes of textures that belong to a group, and 2 adds
// those that belong to none.
int32_t g_TextureDebugMessages = 0;

namespace {

// Each TexturePage is allocated on its own and the array holds pointers, so a TexturePage* a
// caller has stays valid when the array grows. Entries from count up to capacity are unset and
// must not be read.
struct TextureTable {
    TexturePage** pages = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;   // the array doubles, so filling it stays linear
    int32_t firstFree = 0;  // no slot below this one is free
};
TextureTable s_table;

// Zeroing leaves inUse at 0, so whoever takes the slot must set it before a look-up will find the
// page. The two indices get -1 because 0 is a real group or record number.
void ClearPage(TexturePage* page) {
    std::memset(page, 0, sizeof(TexturePage));
    page->group = -1;
    page->pageIndex = -1;
    page->internalGroup = 0;
}

// The first free slot, or a new one at the end; -1 (with a message) when the
// table is full.
int32_t TakeSlot() {
    // Slots are reused before the table grows, so an id that was freed can later name a different
    // texture.
    for (int32_t i = s_table.firstFree; i < s_table.count; ++i)
        if (!s_table.pages[i]->inUse) {
            ClearPage(s_table.pages[i]);
            s_table.firstFree = i + 1;
            return i;
        }
    // The search found every slot taken, and the one added below is taken too, so the next search
    // may start past it. If the table is full this still holds, and freeing a slot lowers the mark
    // again.
    s_table.firstFree = s_table.count + 1;
    if (s_table.count >= kMaxTextures - 1) {
        LogConsole.Output("Texture table is full: no more than %d textures\n", kMaxTextures - 1);
        return -1;
    }
    if (s_table.count == s_table.capacity) {
        // Capacity goes 64, 128, 256 and so on.
        s_table.capacity = s_table.capacity < 64 ? 64 : s_table.capacity * 2;
        void* block = s_table.pages;
        MemoryManager::SetLength(&block, sizeof(TexturePage*) * static_cast<size_t>(s_table.capacity), __FILE__,
                                 __LINE__);
        s_table.pages = static_cast<TexturePage**>(block);
    }
    auto* page = static_cast<TexturePage*>(MM_CALLOC(sizeof(TexturePage)));
    ClearPage(page);
    s_table.pages[s_table.count] = page;
    return s_table.count++;
}

void SetSizes(TexturePage* page, int32_t width, int32_t height, int32_t gpuWidth, int32_t gpuHeight) {
    page->width = static_cast<int16_t>(width);
    page->height = static_cast<int16_t>(height);
    page->gpuWidth = static_cast<int16_t>(gpuWidth);
    page->gpuHeight = static_cast<int16_t>(gpuHeight);
    page->texelWidth = gpuWidth != 0 ? 1.0f / static_cast<float>(gpuWidth) : 1.0f;
    page->texelHeight = gpuHeight != 0 ? 1.0f / static_cast<float>(gpuHeight) : 1.0f;
}

// A format not listed counts as one byte per pixel. Texture_CreateFromPixels uses the result to
// tell raw pixels from an encoded image, so a wrong entry here sends pixel data down the wrong
// path.
int32_t BytesPerPixel(int32_t format) {
    switch (format) {
    case 6: case 10: return 4;
    case 9: case 11: case 13: return 2;
    case 14: return 8;
    case 15: return 16;
    default: return 1;
    }
}

// True for a texture the page owns; a borrowed pointer belongs to the fallback page and does not
// count.
bool Resident(const TexturePage* page) { return page->texture != nullptr && !page->borrowed; }

// Borrows a fallback page's own GPU texture; false when it has none.
bool Borrow(TexturePage* page, int32_t fallback) {
    // A page that is itself borrowing is refused, so a loan always comes straight from the owner
    // and never forms a chain. Only the pointer and the flag change: the borrower keeps its own
    // sizes, and the flag stops Texture_Free from freeing the owner's texture.
    TexturePage* other = Texture_GetIfUsed(fallback);
    if (other == nullptr || other->borrowed || other->texture == nullptr) return false;
    page->texture = other->texture;
    page->borrowed = 1;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The TXTR chunk

bool Texture_Load(uint8_t* body, uint32_t size) {
    // The size is tested first, so the count is not read from a chunk too short to hold it and the
    // subtraction cannot wrap below zero.
    if (size < kListCountSize || !FormView::CountFits(U32(body), kListEntrySize, size - kListCountSize)) {
        GameFile_Error("Damaged game file: texture count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = U32(body);
    const uint8_t* offsets = body + kListCountSize;
    // Check every record before anything is created.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = U32(offsets + 4 * i);
        if (record == 0) {
            GameFile_Error("Damaged game file: texture record %u has no offset", i);
            return false;
        }
        // The record's range must be proved before its fields are read on the next lines. A data
        // offset of 0 is allowed and means the record carries no image here.
        if (!GameFile_CheckRange(record, Txtr::RecordSize, "texture record")) return false;
        const uint8_t* r = g_pGameFileBase + record;
        const uint32_t data = U32(r + Txtr::DataOffset);
        if (data != 0 && !GameFile_CheckRange(data, U32(r + Txtr::DataLength), "texture image data")) return false;
    }
    // Room is the slots not yet added plus the ones free for reuse. With this checked, TakeSlot
    // cannot run out in the loop below, which uses the returned id as an index without testing it.
    int64_t room = kMaxTextures - 1 - s_table.count;
    for (int32_t i = 0; i < s_table.count; ++i) room += s_table.pages[i]->inUse ? 0 : 1;
    if (count > room) {
        GameFile_Error("Damaged game file: %u texture pages do not fit in the texture table", count);
        return false;
    }

    // The table maps a record's index to its texture id, and the two differ once slots are already
    // taken: with ids 0 to 4 in use, record 0 becomes texture 5. The previous load's table is
    // replaced, and a count of 0 leaves it null.
    MemoryManager::Free(g_pTextureIds);
    g_pTextureIds = count != 0 ? static_cast<int32_t*>(MM_CALLOC(sizeof(int32_t) * count)) : nullptr;
    g_TextureIdCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = g_pGameFileBase + U32(offsets + 4 * i);
        const uint32_t data = U32(r + Txtr::DataOffset);
        const int32_t id = Texture_CreateForPage(data != 0 ? g_pGameFileBase + data : nullptr,
                                                 U32(r + Txtr::DataLength), (U32(r + Txtr::Flags) & 1u) != 0);
        g_pTextureIds[i] = id;
        TexturePage* page = s_table.pages[id];
        // A pageIndex of 0 or more marks the page as coming from the game file. Texture_Free then
        // keeps its slot, and Texture_ReleaseGamePages finds it by this.
        page->pageIndex = static_cast<int32_t>(i);
        page->fileIndex = static_cast<int32_t>(U32(r + Txtr::GroupIndex));
        page->mipLevels = static_cast<int32_t>(U32(r + Txtr::Value));
        if (page->texture != nullptr) {
            if (page->mipLevels != 0) {
                // The mip request is put on the texture after creation, as the creator takes no
                // mip count. A record value of 0 leaves the texture as created.
                page->texture->flags |= GPUTEX_WANTMIPS;
                page->texture->mipCount = page->mipLevels;
            }
        } else {
            // With no image to decode, the sizes come from the record, replacing the 1 by 1 that
            // Texture_CreateForPage set. Image and GPU size are taken as equal.
            const auto width = static_cast<int16_t>(U32(r + Txtr::Width) & 0xFFFF);
            const auto height = static_cast<int16_t>(U32(r + Txtr::Height) & 0xFFFF);
            SetSizes(page, width, height, width, height);
        }
    }

    // Page entries name TXTR records; they become texture ids. Each offset is
    // checked as it is used, since rewriting one entry may change the list.
    if (g_pTPAGList != nullptr) {
        const uint64_t chunk = static_cast<uint64_t>(g_pTPAGList - g_pGameFileBase);
        const uint32_t entries = U32(g_pTPAGList);
        // The bound covers the count and entry i itself: entry 0 needs 8 bytes of chunk, entry 1
        // needs 12. The 64-bit product keeps a huge damaged count from wrapping round.
        for (uint32_t i = 0; i < entries && static_cast<uint64_t>(4) * i + 8 <= g_TPAGSize; ++i) {
            const uint32_t offset = U32(g_pTPAGList + kListCountSize + 4 * i);
            // An offset before the chunk must be rejected before the subtraction, which is
            // unsigned and would turn it into a very large number.
            if (offset == 0 || offset < chunk || !FormView::Fits(offset - chunk, Tpe::RecordSize, g_TPAGSize)) continue;
            uint8_t* field = g_pGameFileBase + offset + Tpe::TexturePage;
            const int16_t index = FormView::I16(field);
            // The value is still a record index here, so with 3 records 0 to 2 are accepted.
            // Others are logged and left as they were.
            if (index < 0 || static_cast<uint32_t>(index) >= count) {
                LogConsole.Output("what!!!!\n");
                continue;
            }
            FormView::PutI16(field, static_cast<int16_t>(g_pTextureIds[index]));
        }
    }
    // This needs the finished id table, so it comes after every page has been created.
    TextureGroup_TranslatePages(g_pTextureIds, count);
    TextureGroup_MarkPages();
    return true;
}

// A null data pointer still yields a used slot, with no texture and a size of 1 by 1, so the id
// exists before its image does. Texture_Load then fills in the record's details.
int32_t Texture_CreateForPage(const uint8_t* data, uint32_t size, bool scaled) {
    const int32_t id = TakeSlot();
    if (id < 0) return -1;
    TexturePage* page = s_table.pages[id];
    page->pageIndex = -1;
    page->inUse = 1;
    if (data != nullptr) {
        int32_t width = 0, height = 0;
        page->texture = Graphics::CreateTextureFromFile(data, static_cast<int32_t>(size), &width, &height,
                                                        SURFACE_RGBA8UNORM, scaled);
        page->texture->textureId = id;
        SetSizes(page, width, height, page->texture->width, page->texture->height);
    } else {
        SetSizes(page, 1, 1, 1, 1);
    }
    return id;
}

// ---------------------------------------------------------------------------
// Textures made at run time

int32_t Texture_CreateRenderTarget(int32_t width, int32_t height, bool renderTarget, bool extraFlag, int32_t format,
                                   bool depth) {
    // The new page keeps the pageIndex of -1 from TakeSlot, which makes Texture_Free give the slot
    // back.
    const int32_t id = TakeSlot();
    if (id < 0) return -1;
    uint32_t flags = 0;
    // Without renderTarget, both extraFlag and depth are ignored and a plain texture is made.
    if (renderTarget) {
        flags = NEWTEX_RENDERTARGET | (depth ? NEWTEX_DEPTH : 0u);
        if (extraFlag) flags |= 0x08;
    }
    TexturePage* page = s_table.pages[id];
    page->texture = Graphics::NewTexture(width, height, 0, flags, format, nullptr);
    page->texture->textureId = id;
    SetSizes(page, width, height, page->texture->width, page->texture->height);
    page->inUse = 1;
    return id;
}

// The data pointer is handed on and stays the caller's; Texture_TakeFileData is the variant that
// takes it over.
int32_t Texture_CreateFromFileData(const uint8_t* data, int32_t size) {
    const int32_t id = TakeSlot();
    if (id < 0) return -1;
    TexturePage* page = s_table.pages[id];
    int32_t width = 0, height = 0;
    page->texture = Graphics::CreateTextureFromFile(data, size, &width, &height, SURFACE_RGBA8UNORM, false);
    page->texture->textureId = id;
    SetSizes(page, width, height, page->texture->width, page->texture->height);
    page->inUse = 1;
    return id;
}

// The caller gives up data whatever the result. If a texture was made it becomes the owner through
// ownsData; otherwise the buffer is freed here, including when the input is empty or the table is
// full.
int32_t Texture_TakeFileData(uint8_t* data, int32_t size) {
    const int32_t id = data != nullptr && size > 0 ? Texture_CreateFromFileData(data, size) : -1;
    TexturePage* page = Texture_GetIfUsed(id);
    if (page == nullptr || page->texture == nullptr) {
        MemoryManager::Free(data);
        return id;
    }
    page->texture->ownsData = true;
    return id;
}

int32_t Texture_CreateFromPixels(int32_t width, int32_t height, const uint8_t* pixels, int32_t size, int32_t format,
                                 uint32_t flags) {
    // A size that is not exactly width * height * bytes per pixel means the bytes are an encoded
    // image file, and the width, height, format and flags passed in are then ignored. At 4 bytes
    // per pixel, 16 by 16 must be 1024 bytes to count as raw. The product is 64-bit so large sizes
    // do not overflow.
    if (static_cast<int64_t>(width) * height * BytesPerPixel(format) != size)
        return Texture_CreateFromFileData(pixels, size);
    const int32_t id = TakeSlot();
    if (id < 0) return -1;
    TexturePage* page = s_table.pages[id];
    int32_t gpuWidth = width, gpuHeight = height;
    page->texture =
        Graphics::CreateTextureFromPixels(pixels, size, width, height, &gpuWidth, &gpuHeight, format, flags);
    page->texture->textureId = id;
    SetSizes(page, width, height, gpuWidth, gpuHeight);
    page->inUse = 1;
    return id;
}

int32_t Texture_CreateFromBitmap(CBitmap32* bitmap) {
    if (bitmap == nullptr) return -1;
    const int32_t width = bitmap->GetWidth(), height = bitmap->GetHeight();
    return Texture_CreateFromPixels(width, height, bitmap->GetData(nullptr), width * height * 4, SURFACE_RGBA8UNORM,
                                    0);
}

// Makes a white texture whose alpha comes from the map, one byte per pixel: an alpha of 0x80
// becomes the pixel 0x80FFFFFF. Returns -1 if the slot or the copy fails.
int32_t Texture_CreateFromAlphaMap(int32_t width, int32_t height, const uint8_t* alpha) {
    // A negative width or height counts as 0, so it cannot turn into a huge size_t. The 4 spare
    // bytes below keep the allocation from being empty.
    const size_t count = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0);
    auto* pixels = static_cast<uint32_t*>(MM_ALLOC(count * 4 + 4));
    for (size_t i = 0; i < count; ++i) pixels[i] = 0x00FFFFFFu | static_cast<uint32_t>(alpha[i]) << 24;
    int32_t id = Texture_CreateRenderTarget(width, height, false, false, SURFACE_RGBA8UNORM);
    if (id >= 0) {
        TexturePage* page = Texture_Get(id, false, true, true, true);
        // A borrowed texture must not be written to, as that would change the fallback page's own
        // image.
        if (page == nullptr || page->borrowed ||
            !Graphics::CopySurface(page->texture, width, height, reinterpret_cast<const uint8_t*>(pixels),
                                   static_cast<int32_t>(count * 4), SURFACE_RGBA8UNORM)) {
            Texture_Free(id);
            id = -1;
        }
    }
    MM_FREE(pixels);
    return id;
}

bool Texture_IsFormatSupported(int32_t format) { return GR_IsSurfaceFormatSupported(format); }

// ---------------------------------------------------------------------------
// Look-ups

int32_t Texture_Count() { return s_table.count; }

// Returns null for negative ids, ids past the end and freed slots, so callers can pass a failed
// creator's -1 straight in.
TexturePage* Texture_GetIfUsed(int32_t id) {
    if (id < 0 || id >= s_table.count) return nullptr;
    TexturePage* page = s_table.pages[id];
    return page != nullptr && page->inUse ? page : nullptr;
}

// Tries the page's own texture first, then the fallback sprite, then the embedded image. A page
// returned here may therefore be borrowed; code that writes to or keeps the texture must check the
// flag. Null means the id is not in use or no fallback could be lent.
TexturePage* Texture_Get(int32_t id, bool assumeLoaded, bool force, bool sync, bool groupLoad) {
    TexturePage* page = Texture_GetIfUsed(id);
    if (page == nullptr) return nullptr;
    if (Texture_EnsureLoaded(id, assumeLoaded, force, sync, groupLoad)) return page;
    if (Resident(page)) {
        LogConsole.Output("State error for texture %d\n", id);
        return page;
    }
    // The fallback sprite's first frame.
    const int32_t sprite = TextureLoadManager::FallbackSprite();
    if (sprite >= 0) {
        const int32_t fallback = Sprite_FirstFrameTexture(sprite);
        Texture_EnsureLoaded(fallback, true, true, false, false);
        // Borrow decides here, whatever the load above returned; if the sprite has no texture to
        // lend, the embedded image is tried.
        if (Borrow(page, fallback)) return page;
    }
    // The embedded "fallbacktexture" image.
    const EmbeddedImage* image = EmbeddedImage_Fallback();
    if (image != nullptr && image->entry != nullptr) {
        const int32_t fallback = reinterpret_cast<const TPE*>(image->entry)->texture;
        if (Texture_EnsureLoaded(fallback, false, true, false, false) && Borrow(page, fallback)) return page;
    }
    return nullptr;
}

GPUTexture* Texture_GetGPUTexture(int32_t id) {
    TexturePage* page = Texture_Get(id, false, false, false, true);
    return page == nullptr || page->borrowed ? nullptr : page->texture;
}

void Texture_Preload(int32_t id) {
    if (!Texture_EnsureLoaded(id, false, false, false, true)) return;
    TexturePage* page = Texture_Get(id, false, true, false, true);
    // The platform's preload step does nothing here: the upload stays lazy.
    (void)page;
}

void Texture_SetPriority(int32_t id) {
    // The platform's priority step does nothing here.
    (void)Texture_Get(id, false, false, false, true);
}

// ---------------------------------------------------------------------------
// Freeing

void Texture_Free(int32_t id) {
    TexturePage* page = Texture_GetIfUsed(id);
    if (page == nullptr) return;
    if (page->texture != nullptr && !page->borrowed) {
        Graphics::FreeTexture(page->texture);
        page->texture = nullptr;
    }
    // The group no longer has all its textures loaded, so its flag must drop, or it would go on
    // claiming so.
    if (TextureGroup* group = TextureGroup_Get(page->group)) group->allLoaded = 0;
    // A page from the game file keeps its slot and sizes, because page entries still hold its id.
    // A texture made at run time gives its slot back, and firstFree moves down to keep every slot
    // below it taken.
    if (page->pageIndex == -1) {
        page->inUse = 0;
        if (id < s_table.firstFree) s_table.firstFree = id;
    }
}

// The order matters: Texture_Free reads the page records, so the GPU textures go before the table
// that lists them.
void Texture_FreeAll() {
    for (int32_t i = 0; i < s_table.count; ++i) Texture_Free(i);
    Texture_ClearTable();
    Surface_FreeAll();
}

// Drops the game file's pages and leaves textures made at run time, whose pageIndex is -1, with
// their ids intact. Texture_Free keeps a file page's slot, so the slot is released here by hand.
void Texture_ReleaseGamePages() {
    for (int32_t i = 0; i < s_table.count; ++i) {
        TexturePage* page = s_table.pages[i];
        if (!page->inUse || page->pageIndex < 0) continue;
        Texture_Free(i);
        page->inUse = 0;
        if (i < s_table.firstFree) s_table.firstFree = i;
    }
}

// Frees the page records but not the GPU textures they point to, so those have to be freed
// beforehand. All ids and TexturePage pointers are dead afterwards.
void Texture_ClearTable() {
    for (int32_t i = 0; i < s_table.count; ++i) MM_FREE(s_table.pages[i]);
    MM_FREE(s_table.pages);
    s_table = TextureTable{};
}

void Texture_FlushAll(int32_t all) {
    for (GPUTexture* t = Graphics::FirstTexture(); t != nullptr; t = t->next) {
        // With all at 0, textures that have a framebuffer are left alone; any other value flushes
        // them too.
        if (all == 0 && t->framebuffer != kNoGLName) continue;
        Graphics::FlushTexture(t);
    }
}

// ---------------------------------------------------------------------------
// Page entries and script texture values

bool Texture_EnsureLoaded(int32_t id) { return Texture_EnsureLoaded(id, false, false, false, true); }

// On false the two outputs are left untouched, so the caller must test the result before using
// them.
bool Texture_GetTexelSize(int32_t id, float* width, float* height) {
    const TexturePage* page = Texture_Get(id, false, false, false, true);
    if (page == nullptr) return false;
    *width = page->texelWidth;
    *height = page->texelHeight;
    return true;
}

namespace {
// The extent is the share of the GPU texture that the image covers: an image 100 wide in a texture
// 128 wide gives 100/128 = 0.78125. No texture, or one that cannot be loaded, gives 1.0.
float Extent(const RValue* value, bool horizontal) {
    const TextureValue texture = TextureValue_Resolve(value);
    const int32_t id = texture.textureId;
    if (texture.kind == TEXTURE_VALUE_NONE) return 1.0f;
    // Asking this first returns 1.0 for a texture that fails to load, before Texture_Get would go
    // looking for a fallback.
    if (!Texture_EnsureLoaded(id, true, false, false, true)) return 1.0f;
    const TexturePage* page = Texture_Get(id, true, false, false, true);
    if (page == nullptr) return 1.0f;
    return horizontal ? page->width * page->texelWidth : page->height * page->texelHeight;
}
}  // namespace

float Texture_GetUExtent(const RValue* value) { return Extent(value, true); }
float Texture_GetVExtent(const RValue* value) { return Extent(value, false); }

// ---------------------------------------------------------------------------
// Debug messages

namespace {
// Textures with a negative textureId are skipped, as the group is looked up by that id.
void LogTexture(GPUTexture* texture, const char* what) {
    if (texture == nullptr || texture->textureId < 0) return;
    const TextureGroup* group = TextureGroup_FindByTexture(texture->textureId);
    if (group != nullptr)
        LogConsole.Output("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what, group->name,
                          texture->textureId, texture->width, texture->height);
    else if (g_TextureDebugMessages >= 2)
        LogConsole.Output("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what,
                          texture->textureId, texture->width, texture->height);
}
}  // namespace

void Texture_LogUnpacked(GPUTexture* texture) {
    if (g_TextureDebugMessages >= 1) LogTexture(texture, "unpacked");
}

void Texture_LogFlushed(GPUTexture* texture) {
    if (g_TextureDebugMessages >= 1) LogTexture(texture, "flushed");
}
