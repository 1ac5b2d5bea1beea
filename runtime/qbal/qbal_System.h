// The audio system's life and the voice controls it relies on: start-up, the
// per-frame tick, the device reopen, the number of sources, suspend, resume,
// shutdown, sound lookup, and stopping and releasing voices.
#pragma once
#include "qbal/qbal_Audio.h"

#include <cstring>
#include <string>
#include <vector>

namespace qbal {

// Reads and clears the mixer's error; prints it with the text (or without) when set.
int32_t Audio_CheckError(const char* text);

void Audio_Init();
void Audio_Tick();
void Audio_ReopenDevice();
void Audio_SetChannelCount(int32_t n);
void Audio_LibSuspend();
void Audio_LibResume();
void Audio_Shutdown();
void AudioListener_Push();

// The record an id names in the four sound tables, or null.
SoundAsset* Audio_FindSound(int32_t id);
// Stops a voice: hard at once, or soft (silent now, hard-stopped two ticks later).
void Audio_StopVoice(AudioVoice* voice, bool hard);
void Audio_ReleaseVoice(AudioVoice* voice);
void Emitter_RemoveVoice(AudioEmitter* emitter, AudioVoice* voice);

// ---- playing
AudioVoice* Audio_FindVoice(int32_t voiceId);
bool Audio_VoiceLive(const AudioVoice* voice);
bool Audio_VoicePaused(const AudioVoice* voice);
bool Audio_CheckPlayRequest(const PlayRequest& request);  // true when it fails
AudioVoice* Audio_AllocVoice(int32_t soundId, float priority);
bool Audio_StartVoice(SoundAsset* sound, AudioVoice* voice);
int32_t Audio_PlayRequest(const PlayRequest& request);  // the voice id or -1
void Audio_PauseVoice(AudioVoice* voice);
void Audio_ResumeVoice(AudioVoice* voice);
void Audio_StopSound(int32_t id);
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
void Audio_PauseAllVoices();
void Audio_ResumeAllVoices();
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
bool Audio_SoundExists(int32_t id);
float Audio_GetSoundGain(int32_t id);
void Audio_SetSoundGain(int32_t id, float gain, int32_t milliseconds);
float Audio_GetSoundPitch(int32_t id);
void Audio_SetSoundPitch(int32_t id, float pitch);
uint32_t Audio_GetSoundListenerMask(int32_t id);
void Audio_SetSoundListenerMask(int32_t id, uint32_t mask);
bool Audio_GetSoundLoop(int32_t id);
void Audio_SetSoundLoop(int32_t id, bool loop);
void Audio_SetTrackPosition(int32_t id, float seconds);
float Audio_GetTrackPosition(int32_t id);
void Audio_SetLoopStart(int32_t id, double seconds);
void Audio_SetLoopEnd(int32_t id, double seconds);
double Audio_GetLoopStart(int32_t id);
double Audio_GetLoopEnd(int32_t id);
float Audio_GetSoundLength(int32_t id);

// ---- emitters, the listener and falloff
AudioEmitter* Audio_FindEmitter(int32_t id);
int32_t Audio_CreateEmitter();
// False when the emitter does not exist.
bool Audio_FreeEmitter(int32_t id);
void AudioEmitter_Reset(AudioEmitter* emitter);
bool Audio_SetEmitterFalloff(int32_t id, float reference, float maximum, float factor);
bool Audio_SetEmitterGain(int32_t id, float gain);
bool Audio_SetEmitterPitch(int32_t id, float pitch);
bool Audio_SetEmitterListenerMask(int32_t id, uint32_t mask);
void Audio_SetFalloffModel(int32_t model);
void Audio_SetMasterGain(float gain);

// ---- the debug view
struct SourceDebugInfo {
    uint32_t sourceId = 0;
    int32_t bufferId = -1;
    std::string bufferName;
    int32_t buffersProcessed = 0;
    int32_t buffersQueued = 0;
    int32_t gain = 0;  // x 65535, truncated
    uint32_t position = 0;
    float seconds = 0.0f;
    int32_t state = 0;  // 0 initial, 1 playing, 2 paused, 3 stopped
};
// One record per source of the current context, in list order (empty without one).
std::vector<SourceDebugInfo> Audio_SnapshotSources();

// ---- sounds and audio groups
struct SoundDescription {
    const char* name = nullptr;
    const char* fileName = nullptr;  // kind 100 only
    int32_t kind = 101;
    float volume = 1.0f;
    int32_t group = -1;
    int32_t groupIndex = -1;
};
// Declares a sound in the first free asset slot; returns the slot.
int32_t Audio_AddSound(const SoundDescription& description);
// The data (u32 size, then the bytes) of the first asset with that group and index.
void Audio_SetSoundData(int32_t group, int32_t index, const uint8_t* data);
void Audio_PrepareSoundBuffer(SoundAsset* sound);
void Audio_PrepareGroupZero();
void Audio_DestroySound(SoundAsset* sound);
void Sounds_DeleteAll();
int32_t Audio_FindSoundByName(const char* name);
AudioGroup* AudioGroup_Find(int32_t id);
int32_t AudioGroup_Count();
int32_t AudioGroup_Create(const char* name);
void AudioGroup_AddSound(AudioGroup* group, SoundAsset* sound);
// Starts loading a group from its file's data (owned by the group from then on).
bool AudioGroup_Load(int32_t id, uint8_t* data);
bool AudioGroup_Unload(int32_t id);
void AudioGroupManager_Tick();
// With true, the second group tick after a load's start waits for the
// group's thread to finish, so the load completes at that tick whatever the
// machine's load (runs under a fixed clock then repeat exactly).
void AudioGroup_AwaitLoads(bool await);
void AudioGroups_DeleteAll();
float Audio_GroupGain(const SoundAsset* sound);
// The id of a group whose load completed (-1 when none), oldest first.
int32_t AudioGroup_PopCompleted();
// A data block of an unloaded group for the engine to free (null when none).
uint8_t* AudioGroup_PopFreedData();

// ---- buffer sounds and play queues
// A sound playing length bytes of data + offset (not copied); the id or -1.
int32_t Audio_CreateBufferSound(const uint8_t* data, int32_t bufferId, int32_t bytesPerSample, int32_t rate,
                                int32_t offset, int32_t length, int32_t layout);
// The engine buffer id the deleted buffer sound came from, or -1.
int32_t Audio_DeleteBufferSound(int32_t id);
int32_t Audio_NewPlayQueue(int32_t bytesPerSample, int32_t rate, int32_t layout, bool postsEvents);
// 1 when the queue existed; its ranges are handed back as queue events.
int32_t Audio_DeletePlayQueue(int32_t id);
// Appends a range to the queue; the queue's voice id or -1.
int32_t audio_queue_buffer_sound(int32_t queueId, const uint8_t* data, int32_t bufferId, int32_t offset,
                                 int32_t length);
// The same for bytes the mixer takes over (from Hook_Alloc): freed with the
// range's buffer once played or dropped. The queue's voice id or -1 (the
// bytes are freed then too).
int32_t audio_queue_owned_sound(int32_t queueId, uint8_t* data, int32_t length);
void Audio_ProcessQueueBuffers(AudioVoice* voice, int32_t queueId, bool shutdown);
// Moves the pending queue events to out (emptying the list).
void Audio_TakeQueueEvents(HookVector<QueueEvent>* out);

// ---- Ogg sounds: stream threads, their channels and whole decodes (qbal_Ogg.cpp)
void Ogg_Init(int32_t threads, int32_t sources);
void Ogg_Update();
void Ogg_Shutdown();
void Ogg_SuspendAll();
void Ogg_ResumeAll();
void Ogg_Stop(int32_t sourceSlot);
void Ogg_Pause(int32_t sourceSlot);
void Ogg_Resume(int32_t sourceSlot, AudioVoice* voice);
int32_t Ogg_Status(int32_t sourceSlot);  // 2 while paused
void Ogg_SetPosition(int32_t sourceSlot, float seconds);
float Ogg_TrackPosition(SoundAsset* sound, AudioVoice* voice);
void Ogg_EnsureSoundInfo(SoundAsset* sound);
int32_t Ogg_PlaySound(SoundAsset* sound, AudioVoice* voice);  // -1 when it cannot start
uint32_t Ogg_DecompressToBuffer(SoundAsset* sound);
// The ranges every play queue's voice finished; those a released voice still held.
void Audio_ProcessQueues();
void Audio_ReturnQueueBuffers(AudioVoice* voice);
void Recorders_CloseAll();

}  // namespace qbal
