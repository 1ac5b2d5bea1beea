// The tag manager: a map from tag text to its canonical pointer, and a map
// from asset key ((type << 24) | index) to the asset's tag record. Tags of the
// tags chunk are texts inside the game data image; tags added at run time are
// managed copies.
#include "Tags/TagManager.h"

#include "Particle/Particle_Main.h"

#include "Background/Background_Main.h"
#include "Code/Code_StrHashMap.h"
#include "Base/Debug_Console.h"
#include "Font/Font_Main.h"
#include "HashMapInt.h"
#include "MemoryManager.h"
#include "Object/Object_Main.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Class.h"
#include "Shader/Shader_Main.h"
#include "Sound/Audio_Interface.h"
#include "Sprite/Sprite_Class.h"
#include "TimeLine/TimeLine_Main.h"

#include <cstring>

namespace {

constexpr uint32_t kTagsVersion = 1;

// All tag state hangs off one heap object, so a load can start afresh and a failed load can be
// undone by replacing it whole. Tags are matched by address: TagManager_Intern turns caller texts
// into the pointers kept in names, and the record searches then compare pointers instead of
// characters. A text that skipped interning can fail to match even when its characters are equal.
struct TagState {
    // Only the keys matter here: inserts pass 0 as the value, and Canonical reads back the key
    // pointer.
    StrHashMap names;
    // Asset key -> index into records.
    HashMapInt assets;
    // Records are reached by index because push_back can move the whole vector, which would leave
    // stored pointers dangling. Records are not erased one by one, so an index stays good as long
    // as this object lives.
    std::vector<TagRecord> records;
    // Owns just the texts duplicated at run time. Texts from the chunk point into the game data
    // image and must not be added here, since the destructor frees every entry.
    std::vector<char*> copies;
    ~TagState() {
        for (TagRecord& r : records) MemoryManager::Free(r.m_tags);
        for (char* c : copies) MemoryManager::Free(c);
    }
};

// Null until the first load or the first call that creates tags, so the read paths test it before
// use.
TagState* s_tags = nullptr;

// Packs the type into the top 8 bits and the index into the low 24: type 1, index 5 gives
// 0x01000005. The shift is done unsigned so that a large type cannot overflow a signed integer. A
// negative index would be masked into some other asset's key, which is why the public functions
// reject it first.
int32_t KeyOf(int32_t index, int32_t type) {
    return static_cast<int32_t>((static_cast<uint32_t>(type) << 24) | (static_cast<uint32_t>(index) & 0xFFFFFF));
}

// The returned pointer goes into the records vector, so it holds only until the next record is
// appended or the state is replaced.
TagRecord* FindRecord(int32_t index, int32_t type) {
    if (s_tags == nullptr) return nullptr;
    int32_t* slot = s_tags->assets.Find(KeyOf(index, type));
    return slot ? &s_tags->records[static_cast<size_t>(*slot)] : nullptr;
}

// Looks up by characters but returns the map's own pointer, which is the one that records can be
// searched for. Null means the text is unknown.
const char* Canonical(const char* text) {
    if (s_tags == nullptr || text == nullptr) return nullptr;
    const StrHashMap::Element* e = s_tags->names.FindElement(text);
    return e ? e->k : nullptr;
}

// Compares addresses, so the tag must already be canonical.
bool Holds(const TagRecord& record, const char* tag) {
    for (int32_t i = 0; i < record.m_count; ++i)
        if (record.m_tags[i] == tag) return true;
    return false;
}

bool HoldsAny(const TagRecord& record, const char* const* tags, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (Holds(record, tags[i])) return true;
    return false;
}

}  // namespace

// Every pointer to a record or a run-time tag handed out earlier is dead after this call.
void TagManager_Free() {
    delete s_tags;
    s_tags = nullptr;
}

bool TagManager_LoadChunk(uint8_t* body, uint32_t size, uint8_t*) { return TagManager_Load(body, size); }

bool TagManager_Load(uint8_t* body, uint32_t size) {
    using FormView::CountFits;
    using FormView::U32;
    TagManager_Free();
    // A fresh state exists before the first check, so the early failures below leave empty maps
    // rather than a null pointer.
    s_tags = new TagState();
    if (size < 8) {
        GameFile_Error("Damaged game file: tags chunk of %u bytes has no counts", size);
        return false;
    }
    const uint32_t version = U32(body);
    if (version != kTagsVersion) {
        DebugConsole->Output("unknown TAGS_VERSION:%d expected:%d\n", static_cast<int>(version), static_cast<int>(kTagsVersion));
        return false;
    }
    const uint32_t tagCount = U32(body + 4);
    // The first test must pass before the subtraction in the second, which would otherwise wrap.
    // The second keeps four bytes for the asset count: with a size of 20, two tags leave 20 - 8 -
    // 8 = 4 bytes and pass, while three tags fill the chunk, leave 0 and fail.
    if (!CountFits(tagCount, 4, size - 8) || size - 8 - 4ull * tagCount < 4) {
        GameFile_Error("Damaged game file: %u tags do not fit in the tags chunk (%u bytes)", tagCount, size);
        TagManager_Free();
        s_tags = new TagState();
        return false;
    }
    // Cannot overflow, as the check above bounds tagCount by the chunk size. Two tags put the
    // asset count at 8 + 8 = 16.
    const uint32_t assetsAt = 8 + 4 * tagCount;
    const uint32_t assetCount = U32(body + assetsAt);
    bool ok = CountFits(assetCount, 4, size - assetsAt - 4);
    if (!ok) GameFile_Error("Damaged game file: %u tagged assets do not fit in the tags chunk (%u bytes)", assetCount, size);
    // Both loops also test ok, so after any damage the rest is skipped and control falls through
    // to the shared cleanup at the end.
    for (uint32_t i = 0; i < tagCount && ok; ++i)
        if (const char* text = GameFile_Text(U32(body + 8 + 4 * i), "tag", &ok)) s_tags->names.Insert(text, 0);
    for (uint32_t i = 0; i < assetCount && ok; ++i) {
        // The chunk lists only offsets. The entries themselves are addressed from the start of the
        // game data image, so each is range-checked against the image and not against this chunk.
        const uint32_t offset = U32(body + assetsAt + 4 + 4 * i);
        if (!GameFile_CheckRange(offset, 8, "tagged asset")) {
            ok = false;
            break;
        }
        const uint8_t* entry = g_pGameFileBase + offset;
        const uint32_t n = U32(entry + 4);
        // The entry's fixed part is a packed key and a tag count; the tag text offsets follow. The
        // 64-bit arithmetic keeps a huge count from wrapping round to a small length that would
        // pass.
        if (!GameFile_CheckRange(offset + 8ull, 4ull * n, "tagged asset's tags")) {
            ok = false;
            break;
        }
        TagRecord record{static_cast<int32_t>(n), static_cast<int32_t>(n), nullptr};
        // An asset with no tags still gets one element, so the request is never for zero bytes.
        record.m_tags = static_cast<const char**>(
            MemoryManager::Alloc(sizeof(char*) * (n ? n : 1), __FILE__, __LINE__, true));
        for (uint32_t t = 0; t < n && ok; ++t) record.m_tags[t] = GameFile_Text(U32(entry + 8 + 4 * t), "tag", &ok);
        // The record is stored even when one of its texts was bad, because from here on the state
        // owns the array and the cleanup below frees it.
        s_tags->records.push_back(record);
        // The key is stored as read, so the file must already hold it in the form KeyOf builds.
        s_tags->assets.Insert(static_cast<int32_t>(U32(entry)), static_cast<int32_t>(s_tags->records.size() - 1));
    }
    if (!ok) {
        // Drops whatever was read before the damage, so callers see no half-loaded tags.
        TagManager_Free();
        s_tags = new TagState();
        return false;
    }
    return true;
}

// Rewrites the caller's array, packing the kept pointers at the front. If only A and C are known,
// {A, B, C} becomes {A, C, C} with a result of 2, and entries from the result onwards are
// leftovers to ignore. Repeated texts are kept as repeats.
int32_t TagManager_Intern(const char** tags, int32_t count, bool create) {
    if (create && s_tags == nullptr) s_tags = new TagState();
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* canonical = Canonical(tags[i]);
        // Null and empty texts never create a tag; they are dropped unless the map already has
        // them.
        if (canonical == nullptr && create && tags[i] != nullptr && tags[i][0] != '\0') {
            char* copy = MemoryManager::StrDup(tags[i]);
            // The copy is recorded as owned and also used as the map key, so it has to live as
            // long as the map does.
            s_tags->copies.push_back(copy);
            s_tags->names.Insert(copy, 0);
            canonical = copy;
        }
        if (canonical != nullptr) tags[kept++] = canonical;
    }
    return kept;
}

std::vector<int32_t> TagManager_GetAssetIds(const char** tags, int32_t count, int32_t type) {
    std::vector<int32_t> ids;
    // From here on count is the number of known tags. Unknown ones cannot be held by any record,
    // so dropping them does not change an any-of search.
    count = TagManager_Intern(tags, count, false);
    if (count == 0 || s_tags == nullptr) return ids;
    const HashMapInt& map = s_tags->assets;
    // Walks the raw slots of the hash map, so the order follows the hashing and not the asset
    // index. A hash of 0 marks a slot without an entry.
    for (int32_t slot = 0; slot < map.capacity; ++slot) {
        const HashMapIntEntry& e = map.entries[slot];
        if (e.hash == 0) continue;
        // Made unsigned before shifting, so the type comes out without sign extension. Key
        // 0x01000005 splits back into type 1 and index 5.
        const auto key = static_cast<uint32_t>(e.key);
        if (type != -1 && static_cast<int32_t>(key >> 24) != type) continue;
        if (HoldsAny(s_tags->records[static_cast<size_t>(e.value)], tags, count))
            ids.push_back(static_cast<int32_t>(key & 0xFFFFFF));
    }
    return ids;
}

std::vector<const char*> TagManager_GetAssets(const char** tags, int32_t count) {
    std::vector<const char*> names;
    count = TagManager_Intern(tags, count, false);
    if (count == 0 || s_tags == nullptr) return names;
    const HashMapInt& map = s_tags->assets;
    for (int32_t slot = 0; slot < map.capacity; ++slot) {
        const HashMapIntEntry& e = map.entries[slot];
        if (e.hash == 0 || !HoldsAny(s_tags->records[static_cast<size_t>(e.value)], tags, count)) continue;
        const auto key = static_cast<uint32_t>(e.key);
        // An asset that has tags but no name to report is left out, so the result can be shorter
        // than the number of matching records.
        if (const char* name = Asset_GetName(static_cast<int>(key & 0xFFFFFF), static_cast<int>(key >> 24)))
            names.push_back(name);
    }
    return names;
}

const TagRecord* TagManager_GetTags(int32_t index, int32_t type) { return index < 0 ? nullptr : FindRecord(index, type); }

// The tags array is interned in place, so callers must not rely on its contents afterwards. An
// asset without a record gives false even when all is set and no tags are asked for.
bool TagManager_HasTags(int32_t index, int32_t type, const char** tags, int32_t count, bool all) {
    const TagRecord* record = TagManager_GetTags(index, type);
    if (record == nullptr) return false;
    const int32_t known = TagManager_Intern(tags, count, false);
    // A shortfall means that at least one requested tag is unknown, so no asset can hold it and
    // the all-of test has already failed.
    if (all && known != count) return false;
    // With all set this is reached only when count was 0, and an empty requirement is met. Without
    // it there is nothing left to match, so the answer is false.
    if (known == 0) return all;
    for (int32_t i = 0; i < known; ++i) {
        const bool held = Holds(*record, tags[i]);
        if (all && !held) return false;
        if (!all && held) return true;
    }
    return all;
}

// Returns true only if at least one tag was new to the asset. The record is created before the
// tags are looked at, so it stays, empty, even when none is added.
bool TagManager_AddTags(int32_t index, int32_t type, const char** tags, int32_t count) {
    if (index < 0) return false;
    if (s_tags == nullptr) s_tags = new TagState();
    TagRecord* record = FindRecord(index, type);
    if (record == nullptr) {
        s_tags->records.push_back(TagRecord{0, 0, nullptr});
        s_tags->assets.Insert(KeyOf(index, type), static_cast<int32_t>(s_tags->records.size() - 1));
        record = &s_tags->records.back();
    }
    count = TagManager_Intern(tags, count, true);
    // Sized for the case where no tag is a duplicate: a full record of 2 that is given 3 tags
    // grows to 5, even if some turn out to be held already. The loop below can therefore append
    // without further checks.
    if (count + record->m_count > record->m_capacity) {
        const int32_t capacity = count + record->m_count;
        auto** grown = static_cast<const char**>(
            MemoryManager::Alloc(sizeof(char*) * static_cast<size_t>(capacity), __FILE__, __LINE__, true));
        if (record->m_count > 0) std::memcpy(grown, record->m_tags, sizeof(char*) * static_cast<size_t>(record->m_count));
        // The old array is released only after its pointers have been copied. The tag texts are
        // not owned by the record and stay.
        MemoryManager::Free(record->m_tags);
        record->m_tags = grown;
        record->m_capacity = capacity;
    }
    const int32_t before = record->m_count;
    // Holds sees the tags appended earlier in this same loop, so a tag passed twice is added once.
    for (int32_t i = 0; i < count; ++i)
        if (tags[i] != nullptr && !Holds(*record, tags[i])) record->m_tags[record->m_count++] = tags[i];
    return record->m_count > before;
}

bool TagManager_RemoveTags(int32_t index, int32_t type, const char** tags, int32_t count) {
    if (index < 0) return false;
    TagRecord* record = FindRecord(index, type);
    if (record == nullptr) return false;
    count = TagManager_Intern(tags, count, false);
    bool removed = false;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t t = 0; t < record->m_count; ++t) {
            if (record->m_tags[t] != tags[i]) continue;
            // The last tag fills the gap, so order is not kept: removing A from {A, B, C} leaves
            // {C, B}. The break matters, as it stops the scan after one removal per requested tag.
            record->m_tags[t] = record->m_tags[--record->m_count];
            removed = true;
            break;
        }
    }
    return removed;
}

bool TagManager_ClearTags(int32_t index, int32_t type) {
    if (index < 0) return false;
    TagRecord* record = FindRecord(index, type);
    if (record == nullptr) return false;
    // The array and its capacity stay for later additions. The record stays too, so
    // TagManager_GetTags then returns an empty record and not null, and clearing again still gives
    // true.
    record->m_count = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Asset lookups across kinds

namespace {

constexpr int32_t ASSET_TYPE_OBJECT = 0;

constexpr int32_t ASSET_TYPE_SPRITE = 1;
constexpr int32_t ASSET_TYPE_SOUND = 2;
constexpr int32_t ASSET_TYPE_ROOM = 3;
constexpr int32_t ASSET_TYPE_PATH = 4;
constexpr int32_t ASSET_TYPE_FONT = 6;
constexpr int32_t ASSET_TYPE_TIMELINE = 7;
constexpr int32_t ASSET_TYPE_SHADER = 8;
constexpr int32_t ASSET_TYPE_SEQUENCE = 9;
constexpr int32_t ASSET_TYPE_ANIMCURVE = 10;
constexpr int32_t ASSET_TYPE_TILESET = 13;
constexpr int32_t ASSET_TYPE_PARTICLESYSTEM = 11;

// Sprites, sounds, rooms, tile sets, paths, time lines, fonts, shaders,
// sequences, animation curves and particle systems answer from their tables.
int32_t AssetOwner_FindByName(int32_t type, const char* name) {
    // Objects and scripts have no case here because Asset_FindByName handles them itself; through
    // this switch they would give -1.
    switch (type) {
    case ASSET_TYPE_SPRITE: return Sprite_Find(name);
    case ASSET_TYPE_SOUND: return Audio_FindSoundByName(name);
    case ASSET_TYPE_ROOM: return Room_Find(name);
    case ASSET_TYPE_TILESET: return Background_Find(name);
    case ASSET_TYPE_FONT: return Font_Find(name);
    case ASSET_TYPE_SHADER: return Shader_Find(name);
    case ASSET_TYPE_PATH: return Path_Find(name);
    case ASSET_TYPE_TIMELINE: return Timeline_Find(name);
    case ASSET_TYPE_SEQUENCE: return SequenceAssets::FindSequenceIndex(name);
    case ASSET_TYPE_ANIMCURVE: return AnimCurve_Find(name);
    case ASSET_TYPE_PARTICLESYSTEM: return ParticleSystemAsset_Find(name);
    default: return -1;
    }
}
// The name of an asset of each kind, null when there is none.
const char* AssetOwner_GetName(int32_t type, int32_t index) {
    switch (type) {
    case ASSET_TYPE_SPRITE: return Sprite_Exists(index) ? Sprite_GetName(index) : nullptr;
    case ASSET_TYPE_ROOM: return Room_Exists(index) ? Room_GetName(index) : nullptr;
    case ASSET_TYPE_TILESET: return Background_Exists(index) ? Background_GetName(index) : nullptr;
    case ASSET_TYPE_SHADER: return Shader_Exists(index) ? Shader_GetName(index) : nullptr;
    case ASSET_TYPE_SOUND: {
        if (index < 0 || index >= 100000) return nullptr;
        std::vector<int32_t> ids;
        Audio_GetSoundIds(&ids);
        // A sound index counts only if the audio side lists it, so each name lookup costs a pass
        // over all the sound ids.
        for (int32_t id : ids)
            if (id == index) return Audio_GetSoundName(index);
        return nullptr;
    }
    case ASSET_TYPE_FONT: return Font_Exists(index) ? Font_GetName(index) : nullptr;
    case ASSET_TYPE_PATH: return Path_Exists(index) ? Path_GetName(index) : nullptr;
    case ASSET_TYPE_TIMELINE: return Timeline_Exists(index) ? Timeline_GetName(index) : nullptr;
    case ASSET_TYPE_SEQUENCE: return SequenceAssets::GetSequenceName(index);
    case ASSET_TYPE_ANIMCURVE: return AnimCurve_Exists(index) ? AnimCurve_GetName(index) : nullptr;
    case ASSET_TYPE_PARTICLESYSTEM:
        return ParticleSystemAsset_Exists(index) ? ParticleSystemAsset_Get(index)->name : nullptr;
    default: return nullptr;
    }
}
// The valid indexes of each kind.
void AssetOwner_CollectIds(int32_t type, std::vector<int32_t>* ids) {
    switch (type) {
    case ASSET_TYPE_SPRITE:
        for (int32_t i = 0; i < Sprite_TableSize(); ++i)
            if (Sprite_Exists(i)) ids->push_back(i);
        return;
    case ASSET_TYPE_SOUND: Audio_GetSoundIds(ids); return;
    case ASSET_TYPE_ROOM: {
        // The extra element keeps the buffer non-empty when there are no rooms. Only the first n
        // entries are copied, so the spare one never reaches the caller.
        std::vector<int32_t> found(static_cast<size_t>(Room_GetCount() > 0 ? Room_GetCount() : 0) + 1);
        const int32_t n = Room_GetAllIndices(found.data());
        ids->insert(ids->end(), found.begin(), found.begin() + n);
        return;
    }
    case ASSET_TYPE_TILESET: Background_CollectIndices(ids); return;
    case ASSET_TYPE_SHADER: {
        std::vector<int32_t> found(static_cast<size_t>(Shader_Count()) + 1);
        int32_t n = 0;
        Shader_ListIndices(found.data(), &n);
        ids->insert(ids->end(), found.begin(), found.begin() + n);
        return;
    }
    case ASSET_TYPE_FONT: Font_GetIds(ids); return;
    case ASSET_TYPE_PATH: Path_GetIds(ids); return;
    case ASSET_TYPE_TIMELINE: Timeline_GetIds(ids); return;
    case ASSET_TYPE_SEQUENCE: SequenceAssets::ListSequences(ids); return;
    case ASSET_TYPE_ANIMCURVE: AnimCurve_GetIds(ids); return;
    case ASSET_TYPE_PARTICLESYSTEM:
        for (int32_t i = 0; i < ParticleSystemAsset_Count(); ++i)
            if (ParticleSystemAsset_Exists(i)) ids->push_back(i);
        return;
    default: return;
    }
}

bool IsAssetType(int32_t type) { return (type >= 0 && type <= 11) || type == 13; }

}  // namespace

int Asset_FindByName(const char* name, int* type) {
    // The order decides which kind wins when assets share a name: a script (5) is tried before a
    // room (3), so the script is returned.
    static constexpr int32_t kOrder[] = {0, 1, 2, 13, 4, 6, 7, 5, 3, 8, 9, 10, 11};
    if (name == nullptr) return -1;
    for (int32_t kind : kOrder) {
        const int32_t index = kind == ASSET_TYPE_SCRIPT   ? Script_FindIndex(name)
                              : kind == ASSET_TYPE_OBJECT ? Object_Find(name)
                                                          : AssetOwner_FindByName(kind, name);
        // Index 0 is a valid asset, so only negative results count as a miss. On a complete miss
        // *type is left untouched.
        if (index >= 0) {
            if (type) *type = kind;
            return index;
        }
    }
    return -1;
}

const char* Asset_GetName(int index, int type) {
    if (!IsAssetType(type)) return nullptr;
    if (type == ASSET_TYPE_SCRIPT) return Script_Exists(index) ? Script_GetName(index) : nullptr;
    if (type == ASSET_TYPE_OBJECT) return Object_Exists(index) ? Object_GetName(index) : nullptr;
    return AssetOwner_GetName(type, index);
}

void Asset_CollectIds(int type, std::vector<int32_t>* ids) {
    // An unknown type leaves the caller's list as it was.
    if (!IsAssetType(type)) return;
    if (type == ASSET_TYPE_SCRIPT) {
        Script_CollectIds(ids);
    } else if (type == ASSET_TYPE_OBJECT) {
        std::vector<int32_t> indexes(static_cast<size_t>(ObjectCount > 0 ? ObjectCount : 0) + 1);
        const int32_t n = Object_GetAllIndices(indexes.data());
        ids->insert(ids->end(), indexes.begin(), indexes.begin() + n);
    } else
        AssetOwner_CollectIds(type, ids);
}
