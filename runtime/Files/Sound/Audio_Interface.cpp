// The engine side of audio start-up, the frame update, shutdown, suspend and
// resume, the number of sources, the system-status event and stopping every voice.
#include "Sound/Audio_Interface.h"
#include "Debug/Profiler.h"

#include "Base/Run_Async.h"
#include "Base/Run_Main.h"
#include "Base/Run_Options.h"
#include "Sound/Audio_Hooks.h"
#include "Sound/Audio_InterfaceInternal.h"
#include "Sound/Audio_Structs.h"
#include "Support/Support_Data_StructuresMap.h"
#include "qbal/qbal_Audio.h"
#include "qbal/qbal_System.h"

#include <cstdlib>

namespace {
constexpr int32_t kEventAudioPlayback = 80;
constexpr int32_t kEventSystem = 75;
constexpr int32_t kEventGroupLoad = 72;
}  // namespace

bool Audio_IsOff() { return g_RunnerOptions.noAudio; }

void Audio_EnsureLibraryHooks() {
    static bool installed = false;
    if (!installed) Audio_InstallLibraryHooks();
    installed = true;
}

void Audio_InitInterface() {
    if (Audio_IsOff()) return;
    // A run that ends without the runner's finalisation (an uncaught error)
    // still stops the device's thread before the statics go. The mixer's
    // state is made first, so that it is destroyed after the hook has run.
    static bool exitHook = (qbal::Audio(), std::atexit(&Audio_Quit) == 0);
    (void)exitHook;
    Audio_InstallLibraryHooks();
    // Headless runs mix on the null device; a setting may name another.
    qbal::QBAL_SetPreferNullDevice(g_RunnerHeadless);
    qbal::Audio_Init();
    Audio_CreateMainBus();
}

void Audio_Update() {
    ProfileScope profile(kProfSoundTick);
    if (Audio_IsOff()) return;
    qbal::Audio_Tick();
    qbal::VoiceEndRecord record;
    while (qbal::Audio_PopVoiceEnd(&record) == 0) {
        const int32_t map = DS_MapCreateFromPairs(3, "sound_id", static_cast<double>(record.voiceId), nullptr,
                                                  "asset_id", static_cast<double>(record.soundId), nullptr,
                                                  "was_stopped", static_cast<double>(record.stopped), nullptr);
        PostAsyncEvent(map, kEventAudioPlayback);
    }
    Audio_DeliverQueueEvents();
    Audio_ProcessLoadedGroups();
    for (int32_t id = qbal::AudioGroup_PopCompleted(); id != -1; id = qbal::AudioGroup_PopCompleted()) {
        const int32_t map = DS_MapCreateFromPairs(2, "type", 0.0, "audiogroup_load", "group_id",
                                                  static_cast<double>(id), nullptr);
        PostAsyncEvent(map, kEventGroupLoad);
    }
    Audio_FreeUnloadedGroupData();
    Audio_DeliverRecordings();
}

void Audio_Housekeeping() {}

void Audio_Quit() {
    if (Audio_IsOff()) return;
    Audio_ReleaseMainBus();
    qbal::Audio_Shutdown();
    Audio_FreeUnloadedGroupData();
}

void Audio_Suspend() {
    if (!Audio_IsOff()) qbal::Audio_LibSuspend();
}
void Audio_Resume() {
    if (!Audio_IsOff()) qbal::Audio_LibResume();
}
void Audio_RestartDevice() {
    if (!Audio_IsOff()) qbal::qbalcResumeDevice();
}
void Audio_SetChannelCount(int32_t n) {
    if (!Audio_IsOff()) qbal::Audio_SetChannelCount(n);
}

void Audio_PostSystemStatus() {
    const char* status = !Audio_IsOff() && Audio_IsAvailable() ? "available" : "unavailable";
    const int32_t map = DS_MapCreateFromPairs(2, "event_type", 0.0, "audio_system_status", "status", 0.0, status);
    PostAsyncEvent(map, kEventSystem);
}

int32_t Audio_GetSystem() { return 1; }
bool Audio_IsAvailable() { return !Audio_IsOff(); }

void Audio_PauseAll() {
    if (!Audio_IsOff()) qbal::Audio_PauseAllVoices();
}

void Audio_ResumeAll() {
    if (!Audio_IsOff()) qbal::Audio_ResumeAllVoices();
}

void Audio_InterruptionBegan() {
    Audio_PauseAll();
    Audio_Suspend();
}

void Audio_InterruptionEnded() {
    Audio_RestartDevice();
    Audio_Resume();
    Audio_ResumeAll();
}
