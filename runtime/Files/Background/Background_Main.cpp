// Backgrounds: the BGND reader (the whole chunk is checked before anything
// is made: records, names, page entries and tile frame tables must lie in
// the chunk or the file), the background table and each background's
// texture and page entry.
#include "Background/Background_Main.h"

#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"

#include <cstring>

using FormView::CountFits;
using FormView::Fits;
using FormView::I32;
using FormView::U32;
using FormView::U64;

namespace {
// The two lists run in parallel: one index serves both, and they are resized and cleared together.
// A null background marks an unused index.
struct BackgroundTable {
    std::vector<CBackground*> backgrounds;
    std::vector<char*> names;
};

BackgroundTable& Table() {
    static BackgroundTable table;
    return table;
}

// Just an entry made by InitTPE is freed, after it is taken off the runtime list. One set by
// LoadFromChunk points into the file's data and is merely dropped.
void FreeOwnedEntry(CBackground* b) {
    if (b->m_entryOwned && b->m_pEntry != nullptr) {
        TextureEntry_RemoveRuntime(b->m_pEntry);
        MemoryManager::Free(b->m_pEntry);
    }
    b->m_pEntry = nullptr;
    b->m_entryOwned = false;
}
}  // namespace

// ---------------------------------------------------------------------------
// CBackground

CBackground::CBackground() = default;

CBackground::~CBackground() { Reset(); }

// Serves both the destructor and LoadFromChunk, so it must release what is owned and also leave
// values a fresh load can build on.
void CBackground::Reset() {
    delete m_pBitmap;
    m_pBitmap = nullptr;
    m_width = m_height = 0;
    m_transparent = m_smooth = m_preload = false;
    m_collisionSprite = -1;
    FreeOwnedEntry(this);
    FreeTexture();
    m_tileWidth = m_tileHeight = 0;
    m_separatorH = m_separatorV = 0;
    m_tileColumns = 0;
    m_framesPerTile = m_tileCount = 0;
    m_frameLength = 0;
    m_pFrameTable = nullptr;
}

// Reads the record without checks of its own, so CheckRecord must have passed it. The page entry
// and frame table are pointers into the file's data, which must stay loaded as long as the
// background uses them.
void CBackground::LoadFromChunk(const uint8_t* record, const uint8_t* fileBase) {
    using namespace BgndRecord;
    Reset();
    // An offset from the start of the file; 0 means no page entry, and the size then stays 0.
    const uint32_t entry = U32(record + Entry);
    m_pEntry = entry != 0 ? reinterpret_cast<TPE*>(const_cast<uint8_t*>(fileBase) + entry) : nullptr;
    if (m_pEntry != nullptr) {
        m_width = m_pEntry->frameWidth;
        m_height = m_pEntry->frameHeight;
    }
    m_transparent = U32(record + Transparent) != 0;
    m_smooth = U32(record + Smooth) != 0;
    m_preload = U32(record + Preload) != 0;
    // Older records end before the tile fields. Their backgrounds keep the values from Reset, such
    // as a tile count of 0, for which TileFrames returns null.
    if (U32(record + Version) >= 2) {
        m_tileWidth = I32(record + TileWidth);
        m_tileHeight = I32(record + TileHeight);
        m_separatorH = I32(record + SeparatorH);
        m_separatorV = I32(record + SeparatorV);
        m_tileColumns = I32(record + TileColumns);
        m_framesPerTile = I32(record + FramesPerTile);
        m_tileCount = I32(record + TileCount);
        m_collisionSprite = I32(record + CollisionSprite);
        m_frameLength = static_cast<int64_t>(U64(record + FrameLength));
        m_pFrameTable = record + FrameTable;
    }
}

// The result is either the address of a page entry or a texture index, the entry taking
// precedence; a caller must be able to tell the two apart.
intptr_t CBackground::GetTexture() const {
    return m_pEntry != nullptr ? reinterpret_cast<intptr_t>(m_pEntry) : m_texture;
}

void CBackground::DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float width,
                              float height, float x, float y, float xscale, float yscale, float rotation,
                              float alpha) {
    // Callers pass degrees and the draw calls get radians: 90 becomes about 1.571.
    const float radians = rotation * 3.1415927f / 180.0f;
    if (m_pEntry != nullptr)
        GR_TPE_DrawGeneral(m_pEntry, c1, c2, c3, c4, left, top, width, height, x, y, xscale, yscale, radians, alpha);
    else
        GR_Texture_DrawGeneral(m_texture, c1, c2, c3, c4, left, top, width, height, x, y, xscale, yscale, radians,
                               alpha);
}

void CBackground::CreateTexture() {
    // Releases the earlier texture first, as its index is overwritten next.
    FreeTexture();
    m_texture = m_pBitmap != nullptr ? Texture_CreateFromBitmap(m_pBitmap) : -1;
    if (m_preload && m_texture >= 0) Texture_Preload(m_texture);
}

void CBackground::FreeTexture() {
    if (m_texture >= 0) Texture_Free(m_texture);
    // The -1 makes a repeated call do nothing, which Background_Free relies on when the destructor
    // frees again.
    m_texture = -1;
}

void CBackground::InitTPE() {
    // An entry from the file is kept as it is; one made here earlier is rebuilt, to pick up the
    // present bitmap size and texture.
    if (m_pEntry != nullptr && !m_entryOwned) return;
    FreeOwnedEntry(this);
    auto* entry = static_cast<TPE*>(MemoryManager::Alloc(sizeof(TPE), __FILE__, __LINE__, true));
    const auto w = static_cast<int16_t>(m_pBitmap != nullptr ? m_pBitmap->GetWidth() : 0);
    const auto h = static_cast<int16_t>(m_pBitmap != nullptr ? m_pBitmap->GetHeight() : 0);
    entry->width = entry->targetWidth = entry->frameWidth = w;
    entry->height = entry->targetHeight = entry->frameHeight = h;
    // Copies the index as it is now, so the texture must be created before this runs.
    entry->texture = static_cast<int16_t>(m_texture);
    m_pEntry = entry;
    m_entryOwned = true;
    TextureEntry_AddRuntime(entry);
}

const uint32_t* CBackground::TileFrames(int32_t tile) const {
    if (m_pFrameTable == nullptr || tile < 0 || tile >= m_tileCount || m_framesPerTile <= 0) return nullptr;
    // The table holds one row of m_framesPerTile numbers for each tile: with 4 frames, tile 3
    // starts at number 12, which is byte 48. The caller may read m_framesPerTile numbers from
    // there.
    return reinterpret_cast<const uint32_t*>(m_pFrameTable) + static_cast<size_t>(tile) * m_framesPerTile;
}

// ---------------------------------------------------------------------------
// The chunk

namespace {
// Returns false in every case, so a check can report and fail in one statement.
bool Damage(uint32_t index, const char* what) {
    GameFile_Error("Damaged game file: background %u: %s", index, what);
    return false;
}

// Checks one record against the chunk [start, end) and the file.
bool CheckRecord(const uint8_t* fileBase, uint64_t start, uint64_t end, uint32_t index, uint32_t offset) {
    using namespace BgndRecord;
    // The start is compared first because the unsigned subtraction would wrap for a smaller
    // offset. For a chunk from 1000 to 1500, a 40-byte item at 1480 is refused: 480 + 40 exceeds
    // 500.
    const auto inChunk = [&](uint64_t at, uint64_t length) {
        return at >= start && Fits(at - start, length, end - start);
    };
    // The first part of the record must be known to fit before the entry and version are read from
    // it.
    if (!inChunk(offset, V1Size)) return Damage(index, "record lies outside the chunk");
    const uint8_t* r = fileBase + offset;
    const uint32_t entry = U32(r + Entry);
    // Page entries may lie outside this chunk, so they are measured against the whole file.
    if (entry != 0 && !Fits(entry, sizeof(TPE), g_GameFileSize)) return Damage(index, "page entry lies outside the file");
    if (U32(r + Version) < 2) return true;
    if (!inChunk(offset, FrameTable)) return Damage(index, "tile fields lie outside the chunk");
    const int32_t tiles = I32(r + TileCount), frames = I32(r + FramesPerTile);
    // A negative count would turn into a huge one in the unsigned product below.
    if (tiles < 0 || frames < 0) return Damage(index, "negative tile or frame count");
    // The frame table is read in place: every entry must lie in the chunk.
    const uint64_t table = uint64_t{offset} + FrameTable;
    // Multiplied in 64 bits, where the product of two 32-bit counts can't overflow.
    const uint64_t entries = uint64_t(tiles) * uint64_t(frames);
    // The first test keeps end - table from wrapping below zero.
    if (table > end || !CountFits(entries, 4, end - table)) return Damage(index, "tile frame table lies outside the chunk");
    return true;
}
}  // namespace

bool Background_Load(uint8_t* body, uint32_t size, uint8_t* fileBase) {
    // The size is tested before the count is read, and so that size - 4 can't wrap. A chunk of 20
    // bytes has room for at most 4 offsets.
    if (size < 4 || !CountFits(U32(body), 4, size - 4)) {
        GameFile_Error("Damaged game file: background count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = U32(body);
    const uint64_t start = static_cast<uint64_t>(body - fileBase);
    // Loading takes two passes: this one checks the records and gathers the names, the next one
    // builds. A damaged record thus returns with the table still as it was.
    std::vector<const char*> names(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + 4 + 4 * i);
        if (offset == 0) continue;
        if (!CheckRecord(fileBase, start, start + size, i, offset)) return false;
        bool ok = true;
        names[i] = GameFile_Text(U32(fileBase + offset + BgndRecord::Name), "background name", &ok);
        if (!ok) return false;
        if (names[i] == nullptr) names[i] = "";
    }
    BackgroundTable& t = Table();
    // When the new count is smaller, the surplus backgrounds and names are freed here, because
    // resize would just drop their pointers.
    for (size_t i = count; i < t.backgrounds.size(); ++i) {
        delete t.backgrounds[i];
        MemoryManager::Free(t.names[i]);
    }
    t.backgrounds.resize(count, nullptr);
    t.names.resize(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + 4 + 4 * i);
        // A zero offset leaves this index as the table has it, which is null for a newly added
        // one.
        if (offset == 0) continue;
        delete t.backgrounds[i];
        auto* background = new CBackground();
        background->LoadFromChunk(fileBase + offset, fileBase);
        t.backgrounds[i] = background;
        MemoryManager::Free(t.names[i]);
        // The table keeps its own copy, since it later releases each name through
        // MemoryManager::Free.
        t.names[i] = MemoryManager::StrDup(names[i]);
    }
    return true;
}

void Background_DeleteAll() {
    BackgroundTable& t = Table();
    for (CBackground* b : t.backgrounds) delete b;
    for (char* name : t.names) MemoryManager::Free(name);
    t.backgrounds.clear();
    t.names.clear();
}

void Background_Free() {
    for (CBackground* b : Table().backgrounds)
        if (b != nullptr) b->FreeTexture();
    Background_DeleteAll();
}

void Tileset_InitTextures() {
    for (CBackground* b : Table().backgrounds) {
        if (b == nullptr) continue;
        // The order matters: InitTPE copies the texture index that CreateTexture sets.
        b->CreateTexture();
        b->InitTPE();
    }
}

bool Background_Exists(int32_t index) { return Background_Get(index) != nullptr; }

CBackground* Background_Get(int32_t index) {
    const auto& list = Table().backgrounds;
    // Gives null both for an index out of range and for an unused one, so callers need a single
    // test. The sign is checked before the cast, which would turn -1 into a huge index.
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
}

const char* Background_GetName(int32_t index) {
    if (!Background_Exists(index)) return "<undefined>";
    // The string belongs to the table and is valid until the background is reloaded or deleted.
    const char* name = Table().names[static_cast<size_t>(index)];
    return name != nullptr ? name : "<undefined>";
}

int32_t Background_Find(const char* name) {
    if (name == nullptr) return -1;
    const BackgroundTable& t = Table();
    // The match is exact, including case, and the lowest index wins when names repeat.
    for (size_t i = 0; i < t.backgrounds.size(); ++i)
        if (t.backgrounds[i] != nullptr && t.names[i] != nullptr && std::strcmp(t.names[i], name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

// Appends in ascending order and leaves what the list already holds.
void Background_CollectIndices(std::vector<int32_t>* list) {
    const auto& b = Table().backgrounds;
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i] != nullptr) list->push_back(static_cast<int32_t>(i));
}

// Counts unused indices too: five slots with two of them null give 5, so it is a bound for
// indices, not a number of backgrounds.
int32_t Background_Count() { return static_cast<int32_t>(Table().backgrounds.size()); }
