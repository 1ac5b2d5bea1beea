// Sound records and audio groups: declaring sounds and groups, attaching
// their data, preparing mixer buffers, group loads on a thread of their own,
// unloads that wait for the group's voices, and the group manager's tick.
//
// Sections: sounds, groups, group tick, teardown.
#include "qbal/qbal_System.h"

namespace qbal {

namespace {
// Each data entry opens with its payload size in four bytes, in the machine's own byte order. The
// copy through memcpy keeps the read valid when the entry isn't aligned for a uint32_t.
uint32_t EntrySize(const uint8_t* entry) {
    uint32_t size;
    std::memcpy(&size, entry, 4);
    return size;
}

// Deletes the sound's mixer buffer, if it has one.
void ReleaseBuffer(SoundAsset* sound) {
    // Both 0 and -1 stand for "no buffer", so the id is tested as a signed value before the cast.
    // The -1 stored at the end makes a second call do nothing.
    if (sound->mixerBuffer > 0 && qbalIsBuffer(static_cast<uint32_t>(sound->mixerBuffer))) {
        const uint32_t id = static_cast<uint32_t>(sound->mixerBuffer);
        qbalDeleteBuffers(1, &id);
    }
    sound->mixerBuffer = -1;
}
}  // namespace

// ---------------------------------------------------------------- sounds
int32_t Audio_AddSound(const SoundDescription& d) {
    AudioSystem& audio = Audio();
    auto* sound = Hook_New<SoundAsset>();
    sound->name = d.name ? d.name : "";
    if (d.fileName) sound->fileName = d.fileName;
    sound->gain.Init(d.volume);
    sound->groupIndex = d.groupIndex;
    sound->group = d.group;
    sound->mixerBuffer = 0;
    // Kinds 1 to 100 stream, 102 stays compressed in memory and 103 is decoded when it is
    // prepared. Other values, such as 0 or 101, leave the three flags alone, and
    // Audio_PrepareSoundBuffer then takes the data as a WAV image.
    const int32_t kind = d.kind;
    if (kind == 100 || (kind > 0 && kind < 100)) {
        sound->streamed = 1;
        sound->compressed = 1;
    } else if (kind == 102) {
        sound->compressed = 1;
    } else if (kind == 103) {
        sound->decompressOnLoad = 1;
    }
    HookVector<SoundAsset*>& table = audio.sounds[0];
    int32_t slot = -1;
    // An empty slot is filled before the table grows, so the ids of the other sounds don't move:
    // with sounds in slots 0 and 2 and nothing in 1, the new sound gets id 1.
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) {
            slot = static_cast<int32_t>(i);
            break;
        }
    if (slot >= 0) {
        table[static_cast<size_t>(slot)] = sound;
        // soundNames is indexed by the same id as the table but can be shorter, so it is grown up
        // to the slot first.
        if (audio.soundNames.size() <= static_cast<size_t>(slot)) audio.soundNames.resize(static_cast<size_t>(slot) + 1);
        audio.soundNames[static_cast<size_t>(slot)] = sound->name;
    } else {
        slot = static_cast<int32_t>(table.size());
        table.push_back(sound);
        audio.soundNames.push_back(sound->name);
    }
    audio.soundIndex.emplace(sound->name, slot);  // the first sound of a name keeps it
    // The group may not exist yet. The sound then joins it later, when AudioGroup_Create scans the
    // table for its id.
    if (AudioGroup* group = AudioGroup_Find(sound->group)) AudioGroup_AddSound(group, sound);
    return slot;
}

// Finds the sound by its group and its index within that group, not by its id, and stops at the
// first match. Only the pointer is kept, so the data must outlive its use by the sound. A buffer
// made from earlier data is deleted, and the new one isn't built here: Audio_PrepareSoundBuffer
// has to run afterwards.
void Audio_SetSoundData(int32_t group, int32_t index, const uint8_t* data) {
    for (SoundAsset* sound : Audio().sounds[0]) {
        if (!sound || sound->group != group || sound->groupIndex != index) continue;
        if (sound->mixerBuffer > 0 && qbalIsBuffer(static_cast<uint32_t>(sound->mixerBuffer))) {
            const uint32_t id = static_cast<uint32_t>(sound->mixerBuffer);
            qbalDeleteBuffers(1, &id);
            sound->mixerBuffer = -1;
        }
        sound->data = data;
        return;
    }
}

// Turns attached data into what playback needs: a mixer buffer for WAV and decompress-on-load
// sounds, or a pointer and size for compressed ones. Streamed sounds and sounds without data are
// left as they are, so it may be called before the data arrives.
void Audio_PrepareSoundBuffer(SoundAsset* sound) {
    if (!sound->data || sound->streamed) return;
    const uint32_t size = EntrySize(sound->data);
    // The payload follows the size field: for a size of 1000 it takes bytes 4 to 1003 of the
    // entry.
    const uint8_t* bytes = sound->data + 4;
    if (sound->decompressOnLoad) {
        // The decoder is handed nothing but the sound, so the pointer and size must be set before
        // the call.
        sound->compressedData = bytes;
        sound->compressedSize = size;
        const uint32_t buffer = Ogg_DecompressToBuffer(sound);
        if (buffer != 0) {
            sound->mixerBuffer = static_cast<int32_t>(buffer);
            qbalBufferOwnData(buffer);
        }
        return;
    }
    if (sound->compressed) {
        // No copy is made. These pointers lead into the group's data block, which is why
        // DropGroupData has to clear them before the block is given up.
        sound->compressedData = bytes;
        sound->compressedSize = size;
        return;
    }
    // The loader takes a signed size, so one above 0x7fffffff is passed as 0 rather than turning
    // negative.
    const uint32_t buffer = QBAL_CreateBufferFromWAV(bytes, static_cast<int32_t>(size > 0x7fffffffu ? 0 : size));
    if (qbalGetError() != QBAL_NO_ERROR || buffer == 0) {
        std::printf("Error: Failed to create AL buffer from file image");
        return;
    }
    sound->mixerBuffer = static_cast<int32_t>(buffer);
}

// The group tick passes over group 0 and AudioGroup_Unload refuses it, so its sounds are prepared
// here, on the caller's thread, without the load states.
void Audio_PrepareGroupZero() {
    for (SoundAsset* sound : Audio().sounds[0])
        if (sound && sound->group == 0) Audio_PrepareSoundBuffer(sound);
}

// The sound tables, the name index and the group's list keep their pointers to the sound, so the
// caller must drop them, as Sounds_DeleteAll does by clearing the tables.
void Audio_DestroySound(SoundAsset* sound) {
    if (!sound) return;
    ReleaseBuffer(sound);
    sound->queueVoice = nullptr;
    Hook_Delete(sound);  // its gain leaves the running fades
}

void Sounds_DeleteAll() {
    AudioSystem& audio = Audio();
    for (auto& table : audio.sounds) {
        for (SoundAsset* sound : table) Audio_DestroySound(sound);
        table.clear();
        table.shrink_to_fit();
    }
    audio.soundNames.clear();
    audio.soundNames.shrink_to_fit();
    // Swapping with an empty temporary gives back the index's storage too, which clear() need not
    // do.
    decltype(audio.soundIndex)().swap(audio.soundIndex);
}

int32_t Audio_FindSoundByName(const char* name) {
    if (!name) return -1;
    const auto& index = Audio().soundIndex;
    auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

// ---------------------------------------------------------------- groups
AudioGroup* AudioGroup_Find(int32_t id) {
    // A group's id is its position in this list, so the range check is all the lookup needs.
    const auto& groups = Audio().groupManager.groups;
    if (id < 0 || static_cast<size_t>(id) >= groups.size()) return nullptr;
    return groups[static_cast<size_t>(id)];
}

int32_t AudioGroup_Count() { return static_cast<int32_t>(Audio().groupManager.groups.size()); }

int32_t AudioGroup_Create(const char* name) {
    AudioGroupManager& manager = Audio().groupManager;
    auto* group = Hook_New<AudioGroup>();
    if (!group) return -1;
    group->id = static_cast<int32_t>(manager.groups.size());
    group->name = name ? name : "";
    manager.groups.push_back(group);
    // Picks up sounds that were declared before their group existed.
    for (SoundAsset* sound : Audio().sounds[0])
        if (sound && sound->group == group->id) AudioGroup_AddSound(group, sound);
    return group->id;
}

// States run 0 unloaded, 1 loading, 2 loaded, 3 unloading. A sound that joins in state 1 or 2 is
// prepared at once, because the group's load may already be past it. In state 0 it waits for the
// next load.
void AudioGroup_AddSound(AudioGroup* group, SoundAsset* sound) {
    if (group->state == 1 || group->state == 2) Audio_PrepareSoundBuffer(sound);
    group->sounds.push_back(sound);
}

namespace {
// Walks the main sound table rather than the group's own list, whose size serves just as the total
// for the percentage. With three sounds the counter shows 33, 66 and 100.
void* LoadThread(void* argument) {
    auto* group = static_cast<AudioGroup*>(argument);
    const size_t total = group->sounds.size();
    size_t done = 0;
    for (SoundAsset* sound : Audio().sounds[0]) {
        if (!sound || sound->group != group->id) continue;
        Audio_PrepareSoundBuffer(sound);
        ++done;
        // A percentage, for progress bars.
        const size_t percent = total ? (done * 100) / total : 100;
        group->progressCounter.store(static_cast<int32_t>(percent), std::memory_order_relaxed);
    }
    // The release store pairs with the acquire load in the tick: whoever sees 1 here also sees the
    // buffers and pointers written above.
    group->loadDone.store(1, std::memory_order_release);
    return nullptr;
}

void PrintGroupState(int32_t id, const char* text) { std::printf("Audio group %d -> %s\n", id, text); }
}  // namespace

// Accepted only in state 0 and for a group that has sounds. The group holds the data pointer until
// DropGroupData queues it for freeing. State 2 is set by a later tick, even when the load ran on
// this thread.
bool AudioGroup_Load(int32_t id, uint8_t* data) {
    AudioGroup* group = AudioGroup_Find(id);
    if (!group || group->sounds.empty() || group->state != 0) return false;
    group->state = 1;
    PrintGroupState(id, "Loading...");
    group->data = data;
    group->progress = 0;
    group->progressCounter.store(0);
    group->loadStarted = 0;
    group->ticksLoading = 0;
    group->loadDone.store(0);
    // The previous thread has to be finished before its object is used again. The flag is cleared
    // before the new thread starts, or the tick could take an earlier load's 1 for this one.
    group->loadThread.Stop();
    if (!group->loadThread.Create(&LoadThread, group)) LoadThread(group);  // no thread: load here
    group->loadStarted = 1;
    return true;
}

bool AudioGroup_Unload(int32_t id) {
    AudioGroup* group = id == 0 ? nullptr : AudioGroup_Find(id);
    if (!group || group->state != 2) return false;
    group->state = 3;
    PrintGroupState(id, "Unloading...");
    // Voices are asked to stop, but the data stays: one may still be active after this loop, so
    // the tick drops the data once none is.
    for (AudioVoice* voice : Audio().voices) {
        if (!voice->IsActive()) continue;
        const SoundAsset* sound = Audio_FindSound(static_cast<int32_t>(voice->soundId));
        if (sound && sound->group == id) Audio_StopVoice(voice, false);
    }
    return true;
}

float Audio_GroupGain(const SoundAsset* sound) {
    const AudioGroup* group = sound ? AudioGroup_Find(sound->group) : nullptr;
    return group ? group->gain.Get() : 1.0f;
}

// Completed loads come out oldest first, one for each call, and -1 means there are none waiting.
int32_t AudioGroup_PopCompleted() {
    auto& fifo = Audio().groupManager.completed;
    if (fifo.empty()) return -1;
    const int32_t id = fifo.front();
    fifo.erase(fifo.begin());
    if (fifo.empty()) fifo.shrink_to_fit();
    return id;
}

// The caller takes over the block and must free it. The group's sounds have already lost their
// pointers into it. Null groups of data aren't queued, so nullptr means the queue is empty.
uint8_t* AudioGroup_PopFreedData() {
    auto& fifo = Audio().groupManager.freedData;
    if (fifo.empty()) return nullptr;
    uint8_t* data = fifo.front();
    fifo.erase(fifo.begin());
    if (fifo.empty()) fifo.shrink_to_fit();
    return data;
}

// ---------------------------------------------------------------- group tick
namespace {
bool GroupHasActiveVoice(int32_t id) {
    for (AudioVoice* voice : Audio().voices) {
        if (!voice->IsActive()) continue;
        const SoundAsset* sound = Audio_FindSound(static_cast<int32_t>(voice->soundId));
        if (sound && sound->group == id) return true;
    }
    return false;
}

// The group's sounds lose their buffers and every pointer into its data,
// which goes to the engine to be freed.
void DropGroupData(AudioGroup* group) {
    for (SoundAsset* sound : group->sounds) {
        ReleaseBuffer(sound);
        sound->data = nullptr;
        sound->compressedData = nullptr;
        sound->compressedSize = 0;
    }
    if (group->data) Audio().groupManager.freedData.push_back(group->data);
    group->data = nullptr;
}
}  // namespace

namespace {
bool g_AwaitLoads = false;
}  // namespace

void AudioGroup_AwaitLoads(bool await) { g_AwaitLoads = await; }

void AudioGroupManager_Tick() {
    AudioGroupManager& manager = Audio().groupManager;
    for (AudioGroup* group : manager.groups) {
        group->gain.Update();
        if (group->id == 0) continue;
        // Awaited, a load takes one whole frame, however soon its thread ends:
        // the second tick after its start waits for the thread to run to its end.
        if (group->state == 1 && g_AwaitLoads) {
            // Awaited, the first tick counts to 1 and moves on. The second counts to 2, waits in
            // Stop, and then finds loadDone set, so the group becomes loaded in that same tick.
            if (++group->ticksLoading < 2) continue;
            group->loadThread.Stop();
        }
        if (group->state == 1 && group->loadDone.load(std::memory_order_acquire)) {
            group->state = 2;
            PrintGroupState(group->id, "Loaded");
            group->loadThread.Stop();
            manager.completed.push_back(group->id);
        } else if (group->state == 3 && !GroupHasActiveVoice(group->id)) {
            DropGroupData(group);
            group->state = 0;
            PrintGroupState(group->id, "Unloaded");
        }
    }
}

// ---------------------------------------------------------------- teardown
void AudioGroups_DeleteAll() {
    // Must run before Sounds_DeleteAll while a group still holds data, because DropGroupData goes
    // through the group's sound pointers.
    AudioGroupManager& manager = Audio().groupManager;
    for (AudioGroup* group : manager.groups) {
        // The thread writes to the sounds, so it has to end before their buffers and pointers are
        // dropped.
        group->loadThread.Stop();
        if (group->data) DropGroupData(group);
        Hook_Delete(group);
    }
    manager.groups.clear();
    manager.groups.shrink_to_fit();
    // Only the completed list is emptied. Blocks just queued in freedData stay there for
    // AudioGroup_PopFreedData.
    manager.completed.clear();
    manager.completed.shrink_to_fit();
}

}  // namespace qbal
