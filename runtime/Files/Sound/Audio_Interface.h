// The engine's audio interface: every operation checks the audio-off flag
// (-noaudio) first and answers its neutral value then; otherwise it forwards
// to the mixer library's audio system. Ids below 400000 name sounds (id /
// 100000 picks the table: assets, buffer sounds, play queues, streams); ids
// from 400000 up name playing voices.
#pragma once
#include <cstdint>
#include <vector>

class CObjectBase;

// Audio is off for the whole run (-noaudio): no library code runs.
bool Audio_IsOff();

// ---- start-up, frame update and shutdown
// Start-up, once from the game's preparation: hooks, the library, the main bus.
void Audio_InitInterface();
// Once per frame before the frame starts: the library's tick, then the
// playback-ended, play-queue, group-load and recording events.
void Audio_Update();
// After every update phase of the game step: the library has no work for it.
void Audio_Housekeeping();
// Shutdown, from the runner's finalisation: also forgets every sound and group.
void Audio_Quit();
void Audio_Suspend();
void Audio_Resume();
void Audio_RestartDevice();
// Changes the number of sources (audio_channel_num).
void Audio_SetChannelCount(int32_t n);
// The system-status event (75), once after the game has started.
void Audio_PostSystemStatus();
int32_t Audio_GetSystem();
bool Audio_IsAvailable();
// An audio-session interruption begins or ends (the output device lost and back).
void Audio_InterruptionBegan();
void Audio_InterruptionEnded();

// ---- sound assets and audio groups (the data file's SOND, AGRP and AUDO)
bool SOND_Load(uint8_t* body, uint32_t size);
bool AGRP_Load(uint8_t* body, uint32_t size);
bool AUDO_Load(uint8_t* body, uint32_t size);
const char* Audio_GetSoundName(int32_t id);
int32_t Audio_FindSoundByName(const char* name);
// Every sound id: assets, then buffer sounds, play queues and streams.
void Audio_GetSoundIds(std::vector<int32_t>* ids);
int32_t Audio_GetSoundType(int32_t id);
int32_t Audio_GetSoundGroup(int32_t id);
// Reads "audiogroup<id>.dat" from the bundle and starts loading it.
bool Audio_LoadGroup(int32_t id);
bool Audio_UnloadGroup(int32_t id);
bool Audio_IsGroupLoaded(int32_t id);
double Audio_GetGroupLoadProgress(int32_t id);
const char* Audio_GetGroupName(int32_t id);
void Audio_StopGroup(int32_t id);
double Audio_GetGroupGain(int32_t id);
void Audio_SetGroupGain(int32_t id, float gain, int32_t milliseconds);
std::vector<int32_t> Audio_GetGroupSounds(int32_t id);
void Audio_ProcessLoadedGroups();
// Under a fixed clock an audio group's load takes one whole frame: the frame
// after its start waits for it, so it completes at that frame in every run.
void Audio_AwaitGroupLoads(bool await);

// ---- playing sounds
struct SoundPlayParams {
    int32_t mode = 0;  // 0 plain, 1 at a position, 2 on an emitter
    int32_t sound = -1;
    double priority = 0.0;
    bool loop = false;
    double gain = 1.0;
    double offset = -1.0;
    double pitch = 1.0;
    uint32_t listenerMask = 1;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float falloffReference = 0.0f, falloffMaximum = 0.0f, falloffFactor = 1.0f;
    int32_t emitter = -1;

    // The members of a script struct over the defaults.
    void FromStruct(CObjectBase* object);
};
int32_t Audio_PlaySound(const SoundPlayParams& params);
void Audio_StopSound(int32_t id);
// Every voice stops: hard at once, or soft (silent now, stopped two ticks later).
void Audio_StopAll(bool hard);
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
void Audio_PauseAll();
void Audio_ResumeAll();
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
bool Audio_SoundExists(int32_t id);
float Audio_GetSoundGain(int32_t id);
void Audio_SetSoundGain(int32_t id, float gain, int32_t milliseconds);
float Audio_GetSoundPitch(int32_t id);
void Audio_SetSoundPitch(int32_t id, float pitch);
uint32_t Audio_GetSoundListenerMask(int32_t id);
void Audio_SetSoundListenerMask(int32_t id, uint32_t mask);
float Audio_GetTrackPosition(int32_t id);
void Audio_SetTrackPosition(int32_t id, float seconds);
bool Audio_GetSoundLoop(int32_t id);
void Audio_SetSoundLoop(int32_t id, bool loop);
double Audio_GetLoopStart(int32_t id);
double Audio_GetLoopEnd(int32_t id);
void Audio_SetLoopStart(int32_t id, double seconds);
void Audio_SetLoopEnd(int32_t id, double seconds);
float Audio_GetSoundLength(int32_t id);

// ---- emitters, the listener and falloff (an unknown emitter raises an error)
int32_t Audio_CreateEmitter();
void Audio_FreeEmitter(int32_t id);
bool Audio_EmitterExists(int32_t id);
void Audio_GetEmitterPosition(int32_t id, float* x, float* y, float* z);
void Audio_SetEmitterPosition(int32_t id, float x, float y, float z);
void Audio_GetEmitterVelocity(int32_t id, float* vx, float* vy, float* vz);
void Audio_SetEmitterVelocity(int32_t id, float vx, float vy, float vz);
void Audio_SetEmitterFalloff(int32_t id, float reference, float maximum, float factor);
float Audio_GetEmitterGain(int32_t id);
void Audio_SetEmitterGain(int32_t id, float gain);
float Audio_GetEmitterPitch(int32_t id);
void Audio_SetEmitterPitch(int32_t id, float pitch);
uint32_t Audio_GetEmitterListenerMask(int32_t id);
void Audio_SetEmitterListenerMask(int32_t id, uint32_t mask);
CObjectBase* Audio_GetEmitterBus(int32_t id);
void Audio_SetEmitterBus(int32_t id, CObjectBase* bus);
void Audio_SetListenerPosition(int32_t index, float x, float y, float z);
void Audio_SetListenerVelocity(int32_t index, float vx, float vy, float vz);
void Audio_SetListenerOrientation(int32_t index, float lx, float ly, float lz, float ux, float uy, float uz);
int32_t Audio_GetListenerData(int32_t index);
double Audio_GetMasterGain(int32_t index);
void Audio_SetMasterGain(int32_t index, float gain);
uint32_t Audio_GetListenerMask();
void Audio_SetListenerMask(uint32_t mask);
int32_t Audio_GetListenerInfo(int32_t index);
int32_t Audio_GetListenerCount();
void Audio_SetFalloffModel(int32_t model);

// ---- forwarding, levels and debug views
void Audio_SetDebug(bool on);
namespace qbal {
struct SourceDebugInfo;
}
// A snapshot of the mixer's sources for the debug audio window (the flag is
// not consulted; empty without a mixer context).
std::vector<qbal::SourceDebugInfo> Audio_GetSourceDebugInfo();
// The sync groups' debug text over the frame (the debug overlay draws it
// while its audio sync flag is on).
void Audio_DrawSyncDebug();
int32_t Audio_CountEmitters(int32_t* highest, int32_t* tableLength);
double Audio_LinearToDb(double x);
double Audio_DbToLinear(double x);
// Script-visible buses and effects: a bus struct's mixer bus id, -1 for anything else.
int32_t Audio_BusIdOf(CObjectBase* bus);
std::vector<int32_t> Audio_GetBusEmitters(CObjectBase* bus);
void Audio_BusClearEmitters(CObjectBase* bus);
CObjectBase* Audio_CreateBus();
CObjectBase* Audio_CreateEffect(int32_t type, CObjectBase* parameters);
// Buffer sounds, play queues, recording, streams and sync groups.
int32_t Audio_CreateBufferSoundFromBuffer(int32_t buffer, int32_t format, int32_t rate, int32_t offset,
                                          int32_t length, int32_t channels);
bool Audio_FreeBufferSound(int32_t id);
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels);
bool Audio_FreePlayQueue(int32_t id);
int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
int32_t Audio_StartRecording(int32_t device);
int32_t Audio_StopRecording(int32_t handle);
int32_t Audio_GetRecorderCount();
int32_t Audio_GetRecorderInfo(int32_t index);
int32_t Audio_CreateSyncGroup(bool looping);
void Audio_DestroySyncGroup(int32_t id);
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t sound);
void Audio_StartSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
double Audio_GetSyncGroupTrackPos(int32_t group);
bool Audio_IsSyncGroupPlaying(int32_t group);
bool Audio_IsSyncGroupPaused(int32_t group);
void Audio_SetSyncGroupDebug(int32_t group);
int32_t Audio_CreateStream(const char* path);
int32_t Audio_DestroyStream(int32_t id);
