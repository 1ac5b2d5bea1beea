// The sprite table: one slot per sprite index (null when empty), the names
// the table owns and the name map. Filled from the SPRT chunk, which is
// checked whole against the chunk and the file before anything is made.
#include "Sprite/Sprite_Main.h"

#include "Animation/Animation_Skeleton.h"
#include "Code/Code_StrHashMap.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/JPEG_Main.h"
#include "Instance/Instance_Collision.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "Sprite/Sprite_Class.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Record.h"
#include "Sprite/Sprite_TextureLoader.h"
#include "Base/LoadSave.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"

#include <cstdio>
#include <strings.h>
#include <cstring>
#include <vector>

using FormView::CountFits;
using FormView::Fits;
using FormView::I32;
using FormView::U32;

namespace {
// The two vectors run in parallel: slot i of both belongs to sprite index i, and they must always
// grow and shrink together. The names are owned here and the sprites' m_pName points into them;
// the map leads from a name back to its index.
struct SpriteTable {
    std::vector<CSprite*> sprites;
    std::vector<char*> names;
    StrHashMap map;
};

SpriteTable& Table() {
    // Built on first use, so the table is ready however early another part of the program asks for
    // it.
    static SpriteTable table;
    return table;
}

void EmptyTable() {
    SpriteTable& t = Table();
    // Sprites go before the names, because each sprite's m_pName points at a string owned by the
    // table. Clearing all three parts together keeps the map from naming slots that are gone.
    for (CSprite* sprite : t.sprites) delete sprite;
    for (char* name : t.names) MemoryManager::Free(name);
    t.sprites.clear();
    t.names.clear();
    t.map.Clear();
}

// A new slot with a run-time name; the sprite is made by the caller.
int32_t Grow() {
    // Appends an empty slot and returns its index, so the sixth slot, index 5, is named
    // __newsprite5. The name is not put in the map here: callers insert it themselves, and those
    // that may fail do so only after loading, which is what lets Shrink drop the slot without
    // touching the map.
    SpriteTable& t = Table();
    const auto index = static_cast<int32_t>(t.sprites.size());
    char name[256];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    t.sprites.push_back(nullptr);
    t.names.push_back(MemoryManager::StrDup(name));
    return index;
}
}  // namespace

SprtLayout SprtRecord_Layout(const uint8_t* record) {
    using namespace SprtRecord;
    // Works out where a record keeps its frame count and entry list. It reads without testing
    // bounds, so the record must have been checked up to those fields first, as
    // RecordChecker::Check does before calling it.
    SprtLayout layout;
    const int32_t field = I32(record + FrameCount);
    // The field has three meanings: -1 marks a versioned record, 0 says that the real count
    // follows the head in four bytes of its own, and any other value is the count itself. In the
    // second case the entry list starts four bytes later.
    if (field != -1) {
        layout.data = HeadSize;
        if (field != 0) {
            layout.frameCount = static_cast<uint32_t>(field);
            layout.entries = HeadSize;
        } else {
            layout.frameCount = U32(record + HeadSize);
            layout.entries = HeadSize + 4;
        }
        return layout;
    }
    layout.versioned = true;
    layout.version = U32(record + Version);
    layout.type = I32(record + Type);
    // The data begin at byte 76, and each of the two optional block offsets, added with versions 2
    // and 3, pushes them on by four. The frame count of a versioned record is not filled in here;
    // Check reads it from the data, since its place depends on the sprite type.
    layout.data = layout.version < 2 ? 76 : layout.version == 2 ? 80 : 84;
    if (layout.version >= 2) layout.sequence = U32(record + SequenceOffset);
    if (layout.version >= 3) layout.nineSlice = U32(record + NineSliceOffset);
    return layout;
}

namespace {
// The TPAG chunk's body in the file, found by walking the container.
struct EntryRange {
    uint64_t start = 0, size = 0;
    bool found = false;
};

EntryRange FindPageEntries(const uint8_t* fileBase, uint64_t fileSize) {
    EntryRange range;
    // The first 8 bytes are the tag and length of the outer container. Each chunk then has a
    // 4-byte tag, a 4-byte length and its body, so a chunk at 8 with a length of 100 is followed
    // by one at 116.
    uint64_t pos = 8;
    while (pos + 8 <= fileSize) {
        const uint32_t tag = U32(fileBase + pos);
        const uint32_t length = U32(fileBase + pos + 4);
        // A chunk that runs past the end of the file stops the walk, so no tag is read from
        // outside it. The 64-bit position cannot wrap when a large length is added.
        if (!Fits(pos + 8, length, fileSize)) break;
        if (tag == FormLayout::Tag::TPAG) {
            range.start = pos + 8;
            range.size = length;
            range.found = true;
            return range;
        }
        pos += 8 + static_cast<uint64_t>(length);
    }
    return range;
}

// Checks one record against the chunk [chunkStart, chunkEnd) and its entries
// against the page entries; fills the layout. Reports and answers false on damage.
class RecordChecker {
public:
    RecordChecker(const uint8_t* fileBase, uint64_t chunkStart, uint64_t chunkEnd, EntryRange entries)
        : m_base(fileBase), m_start(chunkStart), m_end(chunkEnd), m_entries(entries) {}

    bool Check(uint32_t index, uint32_t offset, SprtLayout* out) {
        using namespace SprtRecord;
        // The tests are ordered so that each field is known to lie in the chunk before it is read,
        // and the result is written to out only when all have passed. The index is kept for the
        // error text, the size for working out the mask length in FrameBlock.
        m_index = index;
        if (!InChunk(offset, HeadSize)) return Damage("record lies outside the chunk");
        const uint8_t* r = m_base + offset;
        if (I32(r + Width) < 0 || I32(r + Height) < 0) return Damage("negative size");
        m_width = static_cast<uint32_t>(I32(r + Width));
        m_height = static_cast<uint32_t>(I32(r + Height));
        const int32_t field = I32(r + FrameCount);
        if (field < -1) return Damage("negative frame count");
        // These three tests cover just what SprtRecord_Layout reads beyond the fixed head, so they
        // have to come before that call.
        if (field == 0 && !InChunk(offset + uint64_t{HeadSize}, 4)) return Damage("frame count lies outside the chunk");
        if (field == -1 && !InChunk(offset + uint64_t{Version}, 16)) return Damage("versioned head lies outside the chunk");
        if (field == -1 && U32(r + Version) >= 2 && !InChunk(offset + uint64_t{HeadSize}, U32(r + Version) >= 3 ? 24 : 20))
            return Damage("block offsets lie outside the chunk");
        SprtLayout layout = SprtRecord_Layout(r);
        const uint64_t data = offset + uint64_t{layout.data};
        if (!layout.versioned) {
            if (!FrameBlock(offset + uint64_t{layout.entries}, layout.frameCount)) return false;
        } else if (layout.type == SPRITE_TYPE_BITMAP) {
            if (!InChunk(data, 4)) return Damage("frame count lies outside the chunk");
            // In a versioned bitmap record the count is the first value of the data and the entry
            // list follows it, so the layout is completed here.
            layout.frameCount = U32(m_base + data);
            layout.entries = layout.data + 4;
            if (!FrameBlock(data + 4, layout.frameCount)) return false;
        } else if (layout.type == SPRITE_TYPE_VECTOR) {
            if (!InChunk(data, 4)) return Damage("vector format lies outside the chunk");
            // Only vector formats from 8 on carry a list of page entries. For older ones the
            // layout keeps no list and nothing more is tested here; their vector data are checked
            // when they are read.
            if (U32(m_base + data) >= 8) {
                if (!InChunk(data + 4, 4)) return Damage("vector entry count lies outside the chunk");
                layout.frameCount = U32(m_base + data + 4);
                layout.entries = layout.data + 8;
                if (!EntryList(data + 8, layout.frameCount)) return false;
            }
        } else if (layout.type == SPRITE_TYPE_SKELETON) {
            if (!InChunk(data, 4)) return Damage("skeleton entry count lies outside the chunk");
            layout.frameCount = U32(m_base + data);
            layout.entries = layout.data + 4;
            if (!EntryList(data + 4, layout.frameCount)) return false;
            // The skeleton block starts right behind the count and the list: with 3 entries that
            // is data + 4 + 12.
            if (!SkeletonBlock(data + 4 + 4 * uint64_t{layout.frameCount})) return false;
        }
        // Both offsets count from the start of the file, and 0 means that the sprite has no such
        // block.
        if (layout.sequence != 0 && !InChunk(layout.sequence, 4)) return Damage("sequence block lies outside the chunk");
        if (layout.nineSlice != 0 && !InChunk(layout.nineSlice, NineSliceSize))
            return Damage("nine-slice block lies outside the chunk");
        *out = layout;
        return true;
    }

private:
    bool InChunk(uint64_t offset, uint64_t length) const {
        // The lower bound is tested first because the subtraction is unsigned: an offset before
        // the chunk would otherwise turn into a huge number.
        return offset >= m_start && Fits(offset - m_start, length, m_end - m_start);
    }

    bool Damage(const char* what) const {
        // Always answers false, so that a failed test can report and return in one statement.
        GameFile_Error("Damaged game file: sprite %u: %s", m_index, what);
        return false;
    }

    bool EntryList(uint64_t at, uint32_t count) const {
        // The list must fit between its start and the chunk's end, and a start past the end counts
        // as no room at all. Testing the count before the loop also bounds the number of turns a
        // damaged count could cause.
        if (at < m_start || !CountFits(count, 4, m_end >= at ? m_end - at : 0))
            return Damage("frame list lies outside the chunk");
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t entry = U32(m_base + at + 4 * uint64_t{i});
            // A zero stands for a frame without an entry and is allowed. Any other value is a file
            // offset that needs 22 bytes inside the page entry chunk.
            if (entry == 0) continue;
            if (!m_entries.found || entry < m_entries.start ||
                !Fits(entry - m_entries.start, 22, m_entries.size))
                return Damage("frame entry lies outside the page entries");
        }
        return true;
    }

    bool FrameBlock(uint64_t at, uint32_t count) const {
        // Entry list, then a 4-byte mask count, then the masks. The list has to pass first,
        // because the position of the mask count is worked out from its length.
        if (!EntryList(at, count)) return false;
        const uint64_t masks = at + 4 * uint64_t{count};
        if (!InChunk(masks, 4)) return Damage("mask count lies outside the chunk");
        const uint64_t maskCount = U32(m_base + masks);
        // Masks hold one bit per pixel with rows rounded up to whole bytes: 33 by 10 pixels take 5
        // bytes a row and 50 a mask, so 4 masks need 200. The 64-bit sum cannot overflow, and a
        // sprite of no width or height has masks of no bytes and skips the test.
        const uint64_t maskBytes = uint64_t{m_height} * ((uint64_t{m_width} + 7) / 8);
        if (maskCount > 0 && maskBytes > 0 && !CountFits(maskCount, maskBytes, m_end - (masks + 4)))
            return Damage("masks lie outside the chunk");
        return true;
    }

    bool SkeletonBlock(uint64_t at) const {
        // The block opens with 16 bytes, of which the version at 0 and the two text lengths at 8
        // and 12 are used. Up to version 1 the texts come with 12 more bytes; versions 2 and 3
        // have a page count next, and one fixed-size record per page is added to the space needed.
        if (!InChunk(at, 16)) return Damage("skeleton block lies outside the chunk");
        const uint32_t version = U32(m_base + at);
        const uint64_t json = U32(m_base + at + 8);
        const uint64_t atlas = U32(m_base + at + 12);
        if (version <= 1) {
            if (!InChunk(at + 16, 12 + json + atlas)) return Damage("skeleton data lies outside the chunk");
        } else if (version <= 3) {
            if (!InChunk(at + 16, 4)) return Damage("skeleton page count lies outside the chunk");
            const uint64_t pages = U32(m_base + at + 16);
            if (!InChunk(at + 20, json + atlas + pages * SprtRecord::PageRecordSize))
                return Damage("skeleton data lies outside the chunk");
        }
        return true;
    }

    const uint8_t* m_base;
    uint64_t m_start, m_end;
    EntryRange m_entries;
    uint32_t m_index = 0;
    uint32_t m_width = 0, m_height = 0;
};
}  // namespace

bool Sprite_Load(uint8_t* body, uint32_t size, uint8_t* fileBase) {
    // The size test comes first, so that the count can be read and size - 4 cannot wrap below
    // zero.
    if (size < 4 || !CountFits(U32(body), 4, size - 4)) {
        GameFile_Error("Damaged game file: sprite count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = U32(body);
    const uint64_t chunkStart = static_cast<uint64_t>(body - fileBase);
    const EntryRange entries = FindPageEntries(fileBase, g_GameFileSize);
    RecordChecker checker(fileBase, chunkStart, chunkStart + size, entries);
    std::vector<SprtLayout> layouts(count);
    std::vector<const char*> names(count, nullptr);
    // First pass: every record is checked and its name found before any sprite exists, so damage
    // found here leaves the table as it was. An offset of 0 is an empty slot and stays null. A
    // record without a name gets an empty string, so the second pass can copy it without a test.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + 4 + 4 * i);
        if (offset == 0) continue;
        if (!checker.Check(i, offset, &layouts[i])) return false;
        bool ok = true;
        names[i] = GameFile_Text(U32(fileBase + offset + SprtRecord::Name), "sprite name", &ok);
        if (!ok) return false;
        if (names[i] == nullptr) names[i] = "";
    }

    SpriteTable& t = Table();
    // Growing both vectors to the full count fills the new slots with null, so skipped indices
    // read as missing sprites and keep their place.
    t.sprites.resize(count, nullptr);
    t.names.resize(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + 4 + 4 * i);
        if (offset == 0) continue;
        auto* sprite = new CSprite();
        // The sprite enters the table only after it has loaded. If one fails, it is deleted and
        // loading stops, while sprites made earlier in this pass stay in the table until it is
        // emptied.
        if (!sprite->LoadFromData(fileBase + offset, fileBase)) {
            // Only vector data are checked while they are read.
            GameFile_Error("Damaged game file: sprite %u: vector data are damaged", i);
            delete sprite;
            return false;
        }
        char* name = MemoryManager::StrDup(names[i]);
        t.map.Insert(name, static_cast<int32_t>(i));
        // Whatever the slot held before is released here, so loading into a table that already has
        // entries does not leak them.
        MemoryManager::Free(t.names[i]);
        delete t.sprites[i];
        t.names[i] = name;
        t.sprites[i] = sprite;
        sprite->m_index = static_cast<int32_t>(i);
        sprite->m_pName = name;
    }
    return true;
}

void Sprite_Init() { EmptyTable(); }

void Sprite_Free() { EmptyTable(); }

// Sprites of the data file draw from their page entries; run-time sprites
// get their textures when they are made, so there is nothing to upload here.
void Sprite_InitTextures() {}

bool Sprite_Exists(int32_t index) { return Sprite_Data(index) != nullptr; }

CSprite* Sprite_Data(int32_t index) {
    auto& sprites = Table().sprites;
    // Gives null both for an index outside the table and for an empty slot. Callers can therefore
    // test one result, and a negative index never reaches the cast to an unsigned type.
    return index >= 0 && static_cast<size_t>(index) < sprites.size() ? sprites[static_cast<size_t>(index)] : nullptr;
}

const char* Sprite_GetName(int32_t index) {
    CSprite* sprite = Sprite_Data(index);
    // Always returns a string that can be printed, with a fixed text for a missing sprite or name.
    // The pointer belongs to the table and ends with the slot's name, so it should not be kept
    // past a delete.
    return sprite != nullptr && Table().names[static_cast<size_t>(index)] != nullptr
               ? Table().names[static_cast<size_t>(index)]
               : "<undefined>";
}

int32_t Sprite_Find(const char* name) {
    int32_t index = -1;
    // -1 stands for both a null name and an unknown one. Run-time sprites are found here only once
    // their generated name has been inserted.
    if (name == nullptr || !Table().map.Find(name, &index)) return -1;
    return index;
}

int32_t Sprite_Count() {
    // Counts the sprites that exist, so it can be lower than Sprite_TableSize after deletions or
    // with empty records. Loops over indices need the table size, not this number.
    int32_t n = 0;
    for (CSprite* sprite : Table().sprites) n += sprite != nullptr ? 1 : 0;
    return n;
}

// The pointer is into the vector's own storage and is no longer valid once a new sprite makes the
// table grow. Slots may be null.
CSprite* const* Sprite_Slots() { return Table().sprites.data(); }

int32_t Sprite_TableSize() { return static_cast<int32_t>(Table().sprites.size()); }

bool Sprite_Delete(int32_t index) {
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return false;
    SpriteTable& t = Table();
    const auto slot = static_cast<size_t>(index);
    // Pending file requests for this index are ended while the sprite still exists. The slot
    // itself is kept and set to null, so the indices of the other sprites do not move.
    TextureLoadManager::AbortFileRequests(index);
    delete sprite;
    t.sprites[slot] = nullptr;
    if (t.names[slot] != nullptr) {
        int32_t held = -1;
        // The map may hold the name for another index (a duplicate name in the file).
        if (t.map.Find(t.names[slot], &held) && held == index) t.map.Remove(t.names[slot]);
        MemoryManager::Free(t.names[slot]);
        t.names[slot] = nullptr;
    }
    return true;
}

int32_t Sprite_AddEmpty() {
    const int32_t index = Grow();
    SpriteTable& t = Table();
    auto* sprite = new CSprite();
    sprite->m_index = index;
    // The sprite borrows the table's string. The pointer stays good when the vector grows, since
    // only the array of pointers moves and not the text.
    sprite->m_pName = t.names[static_cast<size_t>(index)];
    t.sprites[static_cast<size_t>(index)] = sprite;
    t.map.Insert(t.names[static_cast<size_t>(index)], index);
    return index;
}

int32_t Sprite_Duplicate(int32_t index) {
    // The source pointer is fetched before Grow and remains usable after it: the table holds
    // pointers, and growing it does not move the sprites themselves.
    CSprite* source = Sprite_Data(index);
    if (source == nullptr) return -1;
    const int32_t at = Grow();
    SpriteTable& t = Table();
    const auto slot = static_cast<size_t>(at);
    t.map.Insert(t.names[slot], at);
    auto* copy = new CSprite();
    t.sprites[slot] = copy;
    copy->Assign(source);
    // After Assign a copy of a data-file sprite still draws from borrowed entries. Its frames are
    // read back here so that it gets textures and entries of its own, which functions that change
    // pixels insist on. If reading fails, the copy simply keeps the borrowed entries.
    if (copy->m_ppBitmaps == nullptr || copy->m_bitmapCount == 0) {
        if (copy->GenerateBitmaps()) {
            // The entries are saved by value, because the list is about to be dropped or replaced
            // and the drawn sizes are needed afterwards. A missing entry is saved as a blank one
            // to keep the positions in step.
            std::vector<TPE> old;
            if (copy->m_ppEntries != nullptr && copy->m_numb > 0) {
                for (int32_t i = 0; i < copy->m_entryCount; ++i)
                    old.push_back(copy->m_ppEntries[i] != nullptr ? *copy->m_ppEntries[i] : TPE{});
                if (!copy->m_entriesOwned) {
                    if (copy->m_entryListOwned) MemoryManager::Free(copy->m_ppEntries);
                    // Dropping the borrowed list is what lets the next two calls work, as both
                    // return early while a sprite has entries it does not own. Only the array is
                    // freed, never the entries. An owned list is left for CreateTPEs to release.
                    copy->m_ppEntries = nullptr;
                    copy->m_entryCount = 0;
                    copy->m_entryListOwned = false;
                }
            }
            copy->CreateTextures(false);
            copy->CreateTPEs();
            // Frames read back from pages packed at a scale are drawn at the
            // size the page entries asked for.
            for (size_t i = 0; i < old.size() && static_cast<int32_t>(i) < copy->m_entryCount; ++i) {
                // Passes over blank entries and avoids dividing by zero in the next line.
                if (old[i].width == 0) continue;
                const auto d = static_cast<int32_t>(static_cast<float>(old[i].targetWidth) / static_cast<float>(old[i].width));
                TPE* e = copy->m_ppEntries[i];
                e->targetWidth = static_cast<int16_t>(e->targetWidth * d);
                e->targetHeight = static_cast<int16_t>(e->targetHeight * d);
                e->frameWidth = e->targetWidth;
                e->frameHeight = e->targetHeight;
            }
            // No masks are made from the frames: the copy keeps the source's
            // masks from the data file and collides as its source does.
        }
    }
    copy->m_index = at;
    copy->m_pName = t.names[slot];
    return at;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
    // Copies one sprite over another that may be an empty slot. Both indices must lie inside the
    // existing table, which is never extended here; an empty destination slot gets a sprite and,
    // if it has none, a generated name.
    SpriteTable& t = Table();
    const auto size = static_cast<int32_t>(t.sprites.size());
    if (source < 0 || source >= size) return false;
    CSprite* from = t.sprites[static_cast<size_t>(source)];
    if (from == nullptr && (destination < 0 || destination >= size)) return false;
    if (destination < 0 || destination >= size) return false;
    const auto slot = static_cast<size_t>(destination);
    if (t.sprites[slot] == nullptr) {
        t.sprites[slot] = new CSprite();
        if (t.names[slot] == nullptr) {
            char name[256];
            std::snprintf(name, sizeof name, "__newsprite%d", destination);
            t.names[slot] = MemoryManager::StrDup(name);
            t.map.Insert(t.names[slot], destination);
        }
    }
    CSprite* to = t.sprites[slot];
    if (from != nullptr) to->Assign(from);
    // Set after the copy, because Assign clears the destination first and does not take these two
    // from the source.
    to->m_index = destination;
    to->m_pName = t.names[slot];
    return true;
}

namespace {
constexpr int32_t kImageLoadedSubtype = 60;

// The comparison is case-sensitive and needs the scheme at the very start; anything else is
// treated as a file path.
bool IsUrl(const char* name) { return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0; }

// Lowers the count again after a failed addition, so the slot is reused.
void Shrink(int32_t index) {
    SpriteTable& t = Table();
    // Only the last slot may be removed, since taking out any other would shift the indices behind
    // it. If another sprite was added in the meantime, the slot is left alone. The name must not
    // be in the map yet, because it is freed here without being removed from there.
    if (index != static_cast<int32_t>(t.sprites.size()) - 1) return;
    delete t.sprites.back();
    MemoryManager::Free(t.names.back());
    t.sprites.pop_back();
    t.names.pop_back();
}

void PostImageLoaded(const char* file, int32_t id, int32_t httpStatus, int32_t status) {
    // Each of the four pairs is a key, a number and a text, where null as the text means that the
    // number is the value. The file name is the one pair that uses its text.
    const int32_t map = DS_MapCreateFromPairs(4, "filename", 0.0, file, "id", static_cast<double>(id), nullptr,
                                              "http_status", static_cast<double>(httpStatus), nullptr, "status",
                                              static_cast<double>(status), nullptr);
    PostAsyncEvent(map, kImageLoadedSubtype);
}

// What a download for sprite_add or sprite_replace carries to its completion.
struct SpriteDownload {
    int32_t index, frames, xOrigin, yOrigin;
    uint32_t flags;  // precise | remove background << 1 | smooth << 2 | spare << 3
};

void ReleaseDownload(HTTP_REQ_CONTEXT* record) {
    delete static_cast<SpriteDownload*>(record->m_pUserData);
    // Cleared so that a second release would delete null, which does nothing.
    record->m_pUserData = nullptr;
}

// The image-loaded event of the download, then its image decoded into the sprite.
int32_t Sprite_AddHttpLoaded(HTTP_REQ_CONTEXT* record, void* user, int32_t* mapIndex) {
    const auto* download = static_cast<const SpriteDownload*>(user);
    // The event map is built before the image is decoded, so its status tells only whether data
    // arrived: -1 for none, 0 otherwise. An answer of 404 with a body therefore has status 0, and
    // http_status carries the failure.
    const char* url = record->m_pURL != nullptr ? record->m_pURL : "";
    const int32_t size = record->m_pData != nullptr ? record->m_size : 0;
    *mapIndex = DS_MapCreateFromPairs(4, "filename", 0.0, url, "id", static_cast<double>(download->index), nullptr,
                                      "http_status", static_cast<double>(record->m_httpStatus), nullptr, "status",
                                      size < 1 ? -1.0 : 0.0, nullptr);
    SpriteTable& t = Table();
    if (record->m_httpStatus != 200 || size < 1 || download->index < 0 ||
        download->index >= static_cast<int32_t>(t.sprites.size()))
        return kImageLoadedSubtype;
    CSprite* sprite = t.sprites[static_cast<size_t>(download->index)];
    // The sprite was deleted during the download. The event is still sent, but there is nothing to
    // decode into.
    if (sprite == nullptr) return kImageLoadedSubtype;
    const bool precise = (download->flags & 1u) != 0, removeBackground = (download->flags & 2u) != 0;
    const bool smooth = (download->flags & 4u) != 0;
    const uint8_t* data = record->m_pData;
    const ImageFormat format = Image_Recognise(data, static_cast<uint32_t>(size));
    const bool known = format == IMAGE_JPEG || format == IMAGE_GIF || format == IMAGE_PNG;
    if (!known || !sprite->LoadFromImageData(data, size, download->frames,
                                             precise ? SPRITE_COLLISION_PRECISE : SPRITE_COLLISION_BOX,
                                             removeBackground, smooth, download->xOrigin, download->yOrigin,
                                             !removeBackground))
        LogConsole.Output("Failed to decode data in Sprite_Add %s\n", url);
    // Loading may clear the sprite, so index and name are set again afterwards, whether or not the
    // image decoded. The instances are refreshed last, when the new size and mask are in place.
    sprite->m_index = download->index;
    sprite->m_pName = t.names[static_cast<size_t>(download->index)];
    Collision_RefreshSpriteInstances(download->index);
    return kImageLoadedSubtype;
}

// The download of sprite_add with the placeholder option.
int32_t Sprite_AddHttpDone(HTTP_REQ_CONTEXT* record, void* user, int32_t* mapIndex) {
    if (record->m_httpStatus == 200) return Sprite_AddHttpLoaded(record, user, mapIndex);
    // Any other answer gives the sprite the placeholder image; no event map.
    const auto* download = static_cast<const SpriteDownload*>(user);
    if (download != nullptr) Sprite_FillPlaceholder(download->index);
    return kImageLoadedSubtype;
}

void StartDownload(const char* url, int32_t index, int32_t frames, int32_t xOrigin, int32_t yOrigin, uint32_t flags,
                   bool placeholder) {
    // The record is on the heap because it has to outlive this call; ReleaseDownload, handed over
    // with it, deletes it.
    auto* download = new SpriteDownload{index, frames, xOrigin, yOrigin, flags};
    LoadSave_HttpGet(url, placeholder ? &Sprite_AddHttpDone : &Sprite_AddHttpLoaded, &ReleaseDownload, download);
}

uint32_t DownloadFlags(bool precise, bool removeBackground, bool smooth, bool spare) {
    // Precise and smooth together give 1 + 4 = 5. Sprite_AddHttpLoaded takes the bits apart again,
    // so the two must change together.
    return (precise ? 1u : 0u) | (removeBackground ? 2u : 0u) | (smooth ? 4u : 0u) | (spare ? 8u : 0u);
}

// The sprite in a new slot with its name in the map.
CSprite* NewIn(int32_t index) {
    // The slot must be null when this is called, as its content is overwritten without being
    // deleted. The name is not inserted here, so that a failed load can still be undone with
    // Shrink.
    SpriteTable& t = Table();
    auto* sprite = new CSprite();
    t.sprites[static_cast<size_t>(index)] = sprite;
    sprite->m_index = index;
    sprite->m_pName = t.names[static_cast<size_t>(index)];
    return sprite;
}

void InsertName(int32_t index) { Table().map.Insert(Table().names[static_cast<size_t>(index)], index); }

bool IsVectorFile(const char* file) {
    const size_t n = std::strlen(file);
    return n >= 4 && strcasecmp(file + n - 4, ".qbs") == 0;
}
}  // namespace

int32_t Sprite_Add(const char* file, int32_t frames, bool precise, bool removeBackground, bool smooth, bool spare,
                   int32_t xOrigin, int32_t yOrigin, bool placeholder) {
    if (file == nullptr) return -1;
    const int32_t index = Grow();
    CSprite* sprite = NewIn(index);
    // A URL returns its index at once with an empty sprite behind it; the image arrives later
    // through the completion. That is why the name is inserted without waiting for the result.
    if (IsUrl(file)) {
        StartDownload(file, index, frames, xOrigin, yOrigin, DownloadFlags(precise, removeBackground, smooth, spare),
                      placeholder);
        InsertName(index);
        return index;
    }
    bool loaded = false;
    try {
        loaded = (LoadSave_SaveFileExists(file) || LoadSave_BundleFileExists(file)) &&
                 (IsVectorFile(file) ? sprite->LoadSWFFile(file, xOrigin, yOrigin)
                                     : sprite->LoadFromFile(file, frames, precise, removeBackground, smooth, spare,
                                                            xOrigin, yOrigin, !removeBackground));
    } catch (...) {
        // A runtime error (an image that does not decode) leaves no slot behind.
        Shrink(index);
        throw;
    }
    if (!loaded) {
        Shrink(index);
        return -1;
    }
    // Loading can clear the index and name that NewIn set, so they are written again before the
    // name goes into the map.
    sprite->m_index = index;
    sprite->m_pName = Table().names[static_cast<size_t>(index)];
    InsertName(index);
    return index;
}

int32_t Sprite_AddExt(const char* file, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch) {
    if (file == nullptr) return -1;
    const int32_t index = Grow();
    CSprite* sprite = NewIn(index);
    if (IsUrl(file)) {
        // The request divides its image by the frame count given here, so a count of 0 or less is
        // raised to 1.
        auto* request = new FileRequest(file, index, frames > 0 ? frames : 1, xOrigin, yOrigin, prefetch);
        // The id is read before the request is handed over, and the download carries that id
        // instead of a pointer to the request.
        const int32_t id = request->id;
        TextureLoadManager::ProcessFileRequest(request, true);
        LoadSave_HttpGet(file, &Sprite_AddExtHttpLoaded, &Sprite_ReleaseExtDownload, new int32_t(id));
        InsertName(index);
        return index;
    }
    // 0 means the load was accepted, -3 that the file is in neither place, and -4 that it was
    // found but could not be loaded. On failure the script gets -1 as the result and an event with
    // this status and the id -1.
    int32_t status = 0;
    const bool inSave = LoadSave_SaveFileExists(file);
    if (!inSave && !LoadSave_BundleFileExists(file))
        status = -3;
    else if (IsVectorFile(file) ? !sprite->LoadSWFFile(file, xOrigin, yOrigin)
                                : !sprite->RequestLoad(file, frames > 0 ? frames : 1, xOrigin, yOrigin, prefetch, !inSave))
        status = -4;
    if (status == 0) {
        InsertName(index);
        return index;
    }
    PostImageLoaded(file, -1, 0, status);
    Shrink(index);
    return -1;
}

bool Sprite_Replace(int32_t index, const char* file, int32_t frames, bool precise, bool removeBackground, bool smooth,
                    bool spare, int32_t xOrigin, int32_t yOrigin) {
    SpriteTable& t = Table();
    if (index < 0 || index >= static_cast<int32_t>(t.sprites.size()) || file == nullptr) return false;
    if (IsUrl(file)) {
        // An empty slot needs a sprite now, because the completion ignores a slot that is still
        // null when the data arrive. An existing sprite keeps its image until then.
        if (t.sprites[static_cast<size_t>(index)] == nullptr) NewIn(index);
        StartDownload(file, index, frames, xOrigin, yOrigin, DownloadFlags(precise, removeBackground, smooth, spare),
                      false);
        return false;
    }
    // Tested before the slot is touched, so a missing file leaves the present sprite as it is.
    if (!LoadSave_SaveFileExists(file) && !LoadSave_BundleFileExists(file)) return false;
    CSprite* sprite = t.sprites[static_cast<size_t>(index)];
    if (sprite == nullptr) sprite = NewIn(index);
    const bool ok = IsVectorFile(file) ? sprite->LoadSWFFile(file, xOrigin, yOrigin)
                                       : sprite->LoadFromFile(file, frames, precise, removeBackground, smooth, spare,
                                                              xOrigin, yOrigin, !removeBackground);
    if (t.names[static_cast<size_t>(index)] == nullptr) {
        char name[256];
        std::snprintf(name, sizeof name, "__newsprite%d", index);
        t.names[static_cast<size_t>(index)] = MemoryManager::StrDup(name);
    }
    // Rewritten even when loading failed, since the loader may have cleared the sprite by then and
    // it stays in its slot either way.
    sprite->m_index = index;
    sprite->m_pName = t.names[static_cast<size_t>(index)];
    InsertName(index);
    return ok;
}

bool Sprite_GetFirstFrameKeyStart(const CSprite* sprite, float* start) {
    SequenceTrack* frames = Sprite_FramesTrack(sprite);
    // Without a frames track or keyframes, start is not written, so the caller must test the
    // result before using it. The count test also ensures there is an element 0 to read.
    if (!frames || frames->GetKeyframeCount() == 0) return false;
    *start = frames->LinkChainEnd()->m_store->At(0)->m_frame;
    return true;
}

SequenceTrack* Sprite_FramesTrack(const CSprite* sprite) {
    // Only the first track of the sprite's sequence is looked at; a frames track further along
    // would not be found. Null covers a missing sprite, sequence or track alike.
    SequenceTrack* first = sprite && sprite->m_pSequence ? sprite->m_pSequence->m_trackHead : nullptr;
    return first && first->m_type == SEQ_TRACK_SPRITEFRAMES ? first : nullptr;
}

int32_t Sprite_FirstFrameTexture(int32_t index) {
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return -1;
    // The page entry is asked first, as data-file sprites have no textures of their own. A sprite
    // without an entry falls back on its first own texture, and -1 means there is neither.
    if (TPE* entry = sprite->GetFrameEntry(0)) return entry->texture;
    return sprite->m_textureCount > 0 ? sprite->m_pTextures[0] : -1;
}

bool Sprite_BuildFromFileRequest(FileRequest* request) {
    // The request names its sprite by index, so one deleted while the file was loading is noticed
    // here and gives false. Instances are refreshed only after a successful load.
    CSprite* sprite = Sprite_Data(request->spriteIndex);
    if (sprite == nullptr || !sprite->LoadFromRequest(request)) return false;
    Collision_RefreshSpriteInstances(request->spriteIndex);
    return true;
}
