// The audio system's life and the voice controls it relies on: start-up, the
// per-frame tick, the device reopen, the number of sources, suspend, resume,
// shutdown, sound lookup, and stopping and releasing voices.
#pragma once
#include "qbal/qbal_Audio.h"

#include <cstring>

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

// ---- what the system asks of parts not built yet
void Ogg_Init(int32_t threads, int32_t sources);
void Ogg_Update();
void Ogg_Shutdown();
void Ogg_SuspendAll();
void Ogg_ResumeAll();
void Ogg_Stop(int32_t sourceSlot);
void Audio_PrepareGroupZero();
void AudioGroupManager_Tick();
void AudioGroups_DeleteAll();
void Sounds_DeleteAll();
void Audio_ProcessQueues();
void Audio_ReturnQueueBuffers(AudioVoice* voice);
float Audio_GroupGain(const SoundAsset* sound);
void Recorders_CloseAll();

}  // namespace qbal
