// The engine's audio interface: every operation checks the audio-off flag
// (-noaudio) first and answers its neutral value then; otherwise it forwards
// to the mixer library's audio system.
#pragma once
#include <cstdint>

// Audio is off for the whole run (-noaudio): no library code runs.
bool Audio_IsOff();

// Start-up, once from the game's preparation: hooks, the library, the main bus.
void Audio_InitInterface();
// Once per frame before the frame starts: the library's tick, then the
// playback-ended, play-queue, group-load and recording events.
void Audio_Update();
// After every update phase of the game step: the library has no work for it.
void Audio_Housekeeping();
// Shutdown, from the runner's finalisation.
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
// Every voice stops: hard at once, or soft (silent now, stopped two ticks later).
void Audio_StopAll(bool hard);
void Audio_PauseAll();
void Audio_ResumeAll();
// An audio-session interruption begins or ends (the output device lost and back).
void Audio_InterruptionBegan();
void Audio_InterruptionEnded();
