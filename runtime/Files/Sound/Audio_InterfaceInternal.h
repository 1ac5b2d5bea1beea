// What the engine's audio interface files share: the mixer library's hooks
// installed before the data file's sounds are declared, and the freeing of
// unloaded groups' data.
#pragma once
#include <cstdint>

// Lends the library the engine's hooks once (the sound tables live in hook memory).
void Audio_EnsureLibraryHooks();
// Frees the data blocks of groups the library has unloaded.
void Audio_FreeUnloadedGroupData();
// Turns the finished play-queue ranges into events, giving back their buffer references.
void Audio_DeliverQueueEvents();
// Each recorder's captured audio in a new buffer with its recording event.
void Audio_DeliverRecordings();
// Adds a sound id to the checked streamed sounds, or removes it.
void Audio_SetStreamChecked(int32_t soundId, bool checked);
// Raises "Audio emitter with index %d does not exist!" unless the emitter exists.
bool Audio_CheckEmitter(int32_t id);

class CObjectBase;
// The script-visible bus struct of a mixer bus id, null when none.
CObjectBase* Audio_FindBus(int32_t busId);
