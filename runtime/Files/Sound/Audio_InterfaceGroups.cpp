// Sound assets and audio groups on the engine side: the data file's SOND,
// AGRP and AUDO chunks, the group files read from the bundle, and the sound
// and group queries.
//
// Sections: chunk readers, sound queries, group files, group queries.
#include "Sound/Audio_Interface.h"

#include "Base/Debug_Console.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"
#include "Sound/Audio_InterfaceInternal.h"
#include "qbal/qbal_System.h"

#include <cstdio>
#include <cstring>

using FormView::CountFits;
using FormView::F32;
using FormView::I32;
using FormView::U32;

namespace {
// Covers the last field SOND_Load reads, the 4 bytes at offset 32, so one range check per record
// is enough.
constexpr uint32_t kSoundRecordSize = 36;
constexpr uint32_t kGroupFileHeader = 20;  // 8 bytes, the tag, the chunk size, the count
constexpr uint32_t kAudoTag = 0x4f445541;  // "AUDO"
const char* const kUndefined = "<undefined>";

// The chunk's count and entry list fit in the chunk.
bool ListFits(const uint8_t* body, uint32_t size, const char* what) {
    // The size test comes first because the count itself takes 4 bytes. A 12-byte chunk leaves 8
    // for the list, so it holds at most 2 entries.
    if (size >= 4 && CountFits(U32(body), 4, size - 4)) return true;
    GameFile_Error("Damaged game file: %s count does not fit in its chunk (%u bytes)", what, size);
    return false;
}

// An audio entry (u32 size, then the bytes) at a file offset lies inside the loaded image.
bool AudioEntryFits(uint32_t offset) {
    if (!GameFile_CheckRange(offset, 4, "audio entry")) return false;
    // The sum is made in 64 bits: in 32 bits an offset near the top of the range would wrap to a
    // small one and pass.
    return GameFile_CheckRange(uint64_t{offset} + 4, U32(g_pGameFileBase + offset), "audio entry data");
}
}  // namespace

// ---------------------------------------------------------------- chunk readers
bool SOND_Load(uint8_t* body, uint32_t size) {
    if (Audio_IsOff()) return false;
    Audio_EnsureLibraryHooks();
    if (!ListFits(body, size, "sound")) return false;
    const uint32_t count = U32(body);
    std::vector<qbal::SoundDescription> sounds(count);
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const uint32_t offset = U32(body + 4 + 4 * i);
        qbal::SoundDescription& d = sounds[i];
        // An empty entry still becomes a placeholder sound, so each list position gets its own
        // Audio_AddSound call.
        if (offset == 0) {
            d.name = "unused";
            d.kind = 102;
            continue;
        }
        if (!GameFile_CheckRange(offset, kSoundRecordSize, "sound record")) return false;
        const uint8_t* r = g_pGameFileBase + offset;
        d.name = GameFile_Text(U32(r), "sound name", &ok);
        d.kind = I32(r + 4);
        // GameFile_Text clears ok on a bad string; the loop condition then ends the pass. Only
        // kind 100 has its file name read from the record.
        if (ok && d.kind == 100) d.fileName = GameFile_Text(U32(r + 12), "sound file name", &ok);
        d.volume = F32(r + 20);
        d.group = I32(r + 28);
        d.groupIndex = I32(r + 32);
    }
    if (!ok) return false;
    char bundled[1024];
    for (qbal::SoundDescription& d : sounds) {
        if (d.fileName) {
            // One buffer serves all the sounds, so d.fileName holds this sound's path only until
            // the next pass overwrites it.
            std::memset(bundled, 0, sizeof(bundled));
            LoadSave_BundleFileName(bundled, sizeof(bundled), d.fileName);
            d.fileName = bundled;
        }
        qbal::Audio_AddSound(d);
    }
    return true;
}

// Names are collected before any group is created, so a damaged record leaves no groups from this
// chunk behind. Zero entries create no group.
bool AGRP_Load(uint8_t* body, uint32_t size) {
    if (Audio_IsOff()) return false;
    Audio_EnsureLibraryHooks();
    if (!ListFits(body, size, "audio group")) return false;
    const uint32_t count = U32(body);
    std::vector<const char*> names;
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const uint32_t offset = U32(body + 4 + 4 * i);
        if (offset == 0) continue;
        if (!GameFile_CheckRange(offset, 4, "audio group record")) return false;
        names.push_back(GameFile_Text(U32(g_pGameFileBase + offset), "audio group name", &ok));
    }
    if (!ok) return false;
    for (const char* name : names) qbal::AudioGroup_Create(name);
    return true;
}

bool AUDO_Load(uint8_t* body, uint32_t size) {
    if (Audio_IsOff()) return false;
    Audio_EnsureLibraryHooks();
    if (!ListFits(body, size, "audio entry")) return false;
    const uint32_t count = U32(body);
    // All entries are checked before the first is handed over, so a damaged chunk sets no sound
    // data at all.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + 4 + 4 * i);
        if (offset != 0 && !AudioEntryFits(offset)) return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + 4 + 4 * i);
        // The data goes to group 0, and the pointer leads into the loaded game file, so that image
        // must stay in memory. A zero entry passes null for its index.
        qbal::Audio_SetSoundData(0, static_cast<int32_t>(i), offset ? g_pGameFileBase + offset : nullptr);
    }
    return true;
}

// ---------------------------------------------------------------- sound queries
namespace {
// A voice id becomes the sound id its voice plays (-1 when no voice has it).
int32_t SoundIdOf(int32_t id) {
    // Ids below the voice base, negative ones too, come back unchanged, so callers must still
    // check the range.
    if (id < qbal::kVoiceIdBase) return id;
    qbal::AudioVoice* voice = qbal::Audio_FindVoice(id);
    return voice ? static_cast<int32_t>(voice->soundId) : -1;
}
}  // namespace

const char* Audio_GetSoundName(int32_t id) {
    if (Audio_IsOff()) return kUndefined;
    id = SoundIdOf(id);
    const auto& names = qbal::Audio().soundNames;
    // An empty name is answered like an unknown id. Otherwise the pointer belongs to the name
    // table and must not be freed.
    if (id < 0 || static_cast<size_t>(id) >= names.size() || names[static_cast<size_t>(id)].empty()) return kUndefined;
    return names[static_cast<size_t>(id)].c_str();
}

int32_t Audio_FindSoundByName(const char* name) {
    if (Audio_IsOff()) return -1;
    return qbal::Audio_FindSoundByName(name);
}

// Appends to the caller's list without clearing it. An id combines table and slot: table 2, slot 7
// gives 200007.
void Audio_GetSoundIds(std::vector<int32_t>* ids) {
    if (Audio_IsOff()) return;
    for (int32_t table = 0; table < 4; ++table) {
        const auto& sounds = qbal::Audio().sounds[table];
        for (size_t slot = 0; slot < sounds.size(); ++slot)
            if (sounds[slot]) ids->push_back(table * 100000 + static_cast<int32_t>(slot));
    }
}

int32_t Audio_GetSoundType(int32_t id) {
    if (Audio_IsOff()) return -1;
    const qbal::SoundAsset* sound = qbal::Audio_FindSound(id);
    return sound ? sound->streamed : -1;
}

int32_t Audio_GetSoundGroup(int32_t id) {
    if (Audio_IsOff()) return -1;
    const qbal::SoundAsset* sound = qbal::Audio_FindSound(SoundIdOf(id));
    return sound ? sound->group : -1;
}

// ---------------------------------------------------------------- group files
namespace {
// Owns both fileName and data until processed. ProcessGroupFile disposes of data, while whoever
// removes the entry from the list frees fileName.
struct PendingGroupFile {
    char* fileName;
    uint8_t* data;
    uint32_t length;
    int32_t groupId;
    bool accepted;
};
std::vector<PendingGroupFile> s_pending;

// Checks a group file's layout: the tag, a chunk size, and every entry inside the file.
bool GroupFileFits(const uint8_t* data, uint32_t length, uint32_t* tag, uint32_t* chunkSize) {
    *tag = length >= 12 ? U32(data + 8) : 0;
    *chunkSize = length >= 16 ? U32(data + 12) : 0;
    // The tag and size are filled in before this test so that the caller can print them on
    // failure; they stay 0 when the file is too short to hold them.
    if (length < kGroupFileHeader || *tag != kAudoTag || *chunkSize == 0) return false;
    const uint32_t count = U32(data + 16);
    // Three entries need 12 bytes after the 20-byte header, so the file must be at least 32 bytes
    // long.
    if (!CountFits(count, 4, length - kGroupFileHeader)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Offsets count from the start of this file, not from the game file base as in AUDO_Load.
        const uint32_t offset = U32(data + kGroupFileHeader + 4 * i);
        if (offset == 0) continue;
        if (!FormView::Fits(offset, 4, length)) return false;
        if (!FormView::Fits(uint64_t{offset} + 4, U32(data + offset), length)) return false;
    }
    return true;
}

// Settles who owns file.data on each path: it is freed on a format error or a refusal, and
// otherwise kept for the group, since the sounds' pointers lead into it.
void ProcessGroupFile(PendingGroupFile& file) {
    uint32_t tag = 0, chunkSize = 0;
    if (!GroupFileFits(file.data, file.length, &tag, &chunkSize)) {
        std::printf("Format error loading %s, id=%08x, size=%08x\n", file.fileName, tag, chunkSize);
        MemoryManager::Free(file.data);
        return;
    }
    const uint32_t count = U32(file.data + 16);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(file.data + kGroupFileHeader + 4 * i);
        qbal::Audio_SetSoundData(file.groupId, static_cast<int32_t>(i), offset ? file.data + offset : nullptr);
    }
    // Set before the group is asked, so a well-formed file counts as accepted even when the group
    // refuses the block.
    file.accepted = true;
    // A group that refuses the block (it has no sounds) leaves it to be freed here.
    if (!qbal::AudioGroup_Load(file.groupId, file.data)) MemoryManager::Free(file.data);
}
}  // namespace

void Audio_ProcessLoadedGroups() {
    std::vector<PendingGroupFile> files;
    // Swapping empties the shared list first, so the loop runs over a private copy and no entry is
    // processed twice.
    files.swap(s_pending);
    for (PendingGroupFile& file : files) {
        ProcessGroupFile(file);
        MemoryManager::Free(file.fileName);
    }
}

void Audio_AwaitGroupLoads(bool await) { qbal::AudioGroup_AwaitLoads(await); }

// Reads, checks and attaches the group's file in one call. Group 0 is turned down because its data
// comes from the game file, and only a group in state 0 can be loaded. A true result means the
// file's layout was accepted.
bool Audio_LoadGroup(int32_t id) {
    if (id == 0 || Audio_IsOff() || id >= qbal::AudioGroup_Count()) return false;
    // An unknown group (a negative id) is reported like one that is not unloaded.
    qbal::AudioGroup* group = qbal::AudioGroup_Find(id);
    if (!group || group->state != 0) {
        LogConsole.Output("audio_group_load() -> Group '%s' is not unloaded\n", Audio_GetGroupName(id));
        return false;
    }
    char name[128];
    std::snprintf(name, sizeof(name), "audiogroup%d.dat", id);
    uint32_t length = 0;
    auto* data = static_cast<uint8_t*>(LoadSave_ReadBundleFile(name, &length));
    if (!data) {
        std::printf("Failed to load %s\n", name);
        return false;
    }
    // The new entry goes to the front so that front() finds it whatever else is waiting.
    s_pending.insert(s_pending.begin(), PendingGroupFile{MemoryManager::StrDup(name), data, length, id, false});
    // The file is processed now: a damaged one answers false.
    PendingGroupFile& mine = s_pending.front();
    ProcessGroupFile(mine);
    // Copied out because erasing the entry ends the reference. The rest of the list is processed
    // only after that, or this file would be handled twice.
    const bool accepted = mine.accepted;
    MemoryManager::Free(mine.fileName);
    s_pending.erase(s_pending.begin());
    Audio_ProcessLoadedGroups();
    return accepted;
}

// The group's file block is not freed here; Audio_FreeUnloadedGroupData collects it from the
// library afterwards.
bool Audio_UnloadGroup(int32_t id) {
    if (Audio_IsOff()) return false;
    return qbal::AudioGroup_Unload(id);
}

// Group 0 counts as loaded whenever audio is on; other groups must have reached state 2.
bool Audio_IsGroupLoaded(int32_t id) {
    if (Audio_IsOff()) return false;
    if (id == 0) return true;
    const qbal::AudioGroup* group = qbal::AudioGroup_Find(id);
    return group && group->state == 2;
}

double Audio_GetGroupLoadProgress(int32_t id) {
    if (Audio_IsOff()) return 0.0;
    if (id == 0) return 100.0;
    const qbal::AudioGroup* group = qbal::AudioGroup_Find(id);
    if (!group) return 0.0;
    if (group->state == 2) return 100.0;
    // State 1 reads a counter that may change meanwhile. Relaxed order is enough for a progress
    // figure, but it says nothing about whether other group data is ready.
    if (group->state == 1) return group->progressCounter.load(std::memory_order_relaxed);
    return 0.0;
}

// ---------------------------------------------------------------- group queries
const char* Audio_GetGroupName(int32_t id) {
    if (Audio_IsOff()) return kUndefined;
    const qbal::AudioGroup* group = qbal::AudioGroup_Find(id);
    return group ? group->name.c_str() : kUndefined;
}

void Audio_StopGroup(int32_t id) {
    if (Audio_IsOff()) return;
    for (qbal::AudioVoice* voice : qbal::Audio().voices) {
        if (!voice->IsActive()) continue;
        // The group is looked up through the voice's sound, so a voice whose sound can no longer
        // be found is left alone.
        const qbal::SoundAsset* sound = qbal::Audio_FindSound(static_cast<int32_t>(voice->soundId));
        if (sound && sound->group == id) qbal::Audio_StopVoice(voice, false);
    }
}

double Audio_GetGroupGain(int32_t id) {
    if (Audio_IsOff()) return 0.0;
    const qbal::AudioGroup* group = qbal::AudioGroup_Find(id);
    // An unknown group answers 1.0, a gain that changes nothing, while audio off answers 0.0.
    return group ? group->gain.Get() : 1.0;
}

void Audio_SetGroupGain(int32_t id, float gain, int32_t milliseconds) {
    if (Audio_IsOff()) return;
    qbal::AudioGroup* group = qbal::AudioGroup_Find(id);
    if (!group) return;
    // A negative time becomes 0. The gain test is written so that NaN fails the comparison and
    // becomes 0 as well, like any negative gain.
    group->gain.Set(static_cast<float>(milliseconds > 0 ? milliseconds : 0), gain > 0.0f ? gain : 0.0f);
}

std::vector<int32_t> Audio_GetGroupSounds(int32_t id) {
    std::vector<int32_t> ids;
    if (Audio_IsOff()) return ids;
    // Only table 0 is searched, where the slot number is also the sound id.
    const auto& sounds = qbal::Audio().sounds[0];
    for (size_t slot = 0; slot < sounds.size(); ++slot)
        if (sounds[slot] && sounds[slot]->group == id) ids.push_back(static_cast<int32_t>(slot));
    return ids;
}

// The library gives up one block per call and null when none is left. Each block came from
// LoadSave_ReadBundleFile in Audio_LoadGroup, so it is released by the engine's allocator.
void Audio_FreeUnloadedGroupData() {
    while (uint8_t* data = qbal::AudioGroup_PopFreedData()) MemoryManager::Free(data);
}
