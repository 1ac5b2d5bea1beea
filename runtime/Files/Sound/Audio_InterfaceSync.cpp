// Sync groups and streams on the engine side: each operation answers as audio
// off would when the audio-off flag is set, and otherwise forwards to the
// library; a stream's file name is mapped into the save area or the bundle.
#include "Base/VM_ExecError.h"
#include "Base/LoadSave.h"
#include "Base/GameFile.h"
#include "Sound/Audio_Interface.h"
#include "Sound/Audio_InterfaceInternal.h"
#include "qbal/qbal_Ogg.h"

// Forwards sync group calls to the qbal library and opens and closes streams by file name. With
// audio off, creating and playing answer -1, queries answer 0 or false, and the rest do nothing.
// Streams also share state with Audio_PlaySound: creating one marks its id as checked, and
// destroying it removes the mark.
int32_t Audio_CreateSyncGroup(bool looping) { return Audio_IsOff() ? -1 : qbal::QBAL_SyncGroupCreate(looping); }
void Audio_DestroySyncGroup(int32_t id) {
    if (!Audio_IsOff()) qbal::QBAL_SyncGroupDestroy(id);
}
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t sound) {
    return Audio_IsOff() ? -1 : qbal::QBAL_SyncGroupPlay(group, sound);
}
void Audio_StartSyncGroup(int32_t group) {
    if (!Audio_IsOff()) qbal::QBAL_SyncGroupStart(group);
}
void Audio_StopSyncGroup(int32_t group) {
    if (!Audio_IsOff()) qbal::QBAL_SyncGroupStop(group);
}
void Audio_PauseSyncGroup(int32_t group) {
    if (!Audio_IsOff()) qbal::QBAL_SyncGroupPause(group);
}
void Audio_ResumeSyncGroup(int32_t group) {
    if (!Audio_IsOff()) qbal::QBAL_SyncGroupResume(group);
}
double Audio_GetSyncGroupTrackPos(int32_t group) {
    return Audio_IsOff() ? 0.0 : qbal::QBAL_SyncGroupGetTrackPos(group);
}
bool Audio_IsSyncGroupPlaying(int32_t group) { return !Audio_IsOff() && qbal::QBAL_SyncGroupIsPlaying(group); }
bool Audio_IsSyncGroupPaused(int32_t group) { return !Audio_IsOff() && qbal::QBAL_SyncGroupIsPaused(group); }

void Audio_SetSyncGroupDebug(int32_t group) {
    if (Audio_IsOff()) return;
    // Group -1 turns the view off. The whole flag word is assigned, so this and Audio_SetDebug
    // replace each other's setting.
    g_RuntimeDebugFlags = group == -1 ? 0u : 0x40000020u;
    qbal::QBAL_SyncGroupSetDebug(group);
}

int32_t Audio_CreateStream(const char* path) {
    if (Audio_IsOff()) return -1;
    char mapped[1024] = {};
    // The save area is tried first, so a saved file hides a bundled one of the same name. A null
    // path fails both tests and is reported as an empty name.
    if (path && LoadSave_SaveFileExists(path)) {
        LoadSave_SaveFileName(mapped, sizeof(mapped), path);
    } else if (path && LoadSave_BundleFileExists(path)) {
        LoadSave_BundleFileName(mapped, sizeof(mapped), path);
    } else {
        RuntimeError_Printf("audio_create_stream: could not find file '%s'\n", path ? path : "");
        return -1;
    }
    const int32_t id = qbal::QBAL_CreateStream(mapped);
    Audio_SetStreamChecked(id, true);
    return id;
}

int32_t Audio_DestroyStream(int32_t id) {
    if (Audio_IsOff()) return -1;
    const int32_t result = qbal::QBAL_DestroyStream(id);
    // Only a result of 1 removes the mark; after any other result the id stays checked.
    if (result == 1) Audio_SetStreamChecked(id, false);
    return result;
}
