// Stand-ins for the audio parts not built yet: streams and sync groups.
// Each answers what it answers with audio off.
#include "Runner/Runner_Form.h"
#include "Sound/Audio_Interface.h"
#include "Sound/Audio_InterfaceInternal.h"

#include <cstdio>

namespace {
// Says once that scripts asked for something these stand-ins cannot make.
void SayNotBuilt(bool& said, const char* what) {
    if (said) return;
    said = true;
    std::printf("%s cannot be made yet: none is created\n", what);
}
}  // namespace

// Stands in for sync groups and streams: none can be made.
int32_t Audio_CreateSyncGroup(bool) {
    static bool said = false;
    SayNotBuilt(said, "Sync groups");
    return -1;
}
void Audio_DestroySyncGroup(int32_t) {}
int32_t Audio_PlayInSyncGroup(int32_t, int32_t) { return -1; }
void Audio_StartSyncGroup(int32_t) {}
void Audio_StopSyncGroup(int32_t) {}
void Audio_PauseSyncGroup(int32_t) {}
void Audio_ResumeSyncGroup(int32_t) {}
double Audio_GetSyncGroupTrackPos(int32_t) { return 0.0; }
bool Audio_IsSyncGroupPlaying(int32_t) { return false; }
bool Audio_IsSyncGroupPaused(int32_t) { return false; }
void Audio_SetSyncGroupDebug(int32_t group) {
    if (!Audio_IsOff()) g_RuntimeDebugFlags = group == -1 ? 0u : 0x40000020u;
}
int32_t Audio_CreateStream(const char*) {
    static bool said = false;
    SayNotBuilt(said, "Audio streams");
    return -1;
}
// Stands in for the sync groups' debug text: no sync group to describe.
void Audio_DrawSyncDebug() {}
int32_t Audio_DestroyStream(int32_t) { return -1; }
