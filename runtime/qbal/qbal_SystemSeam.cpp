// What the audio system asks of the parts not built yet: Ogg streams, audio
// groups, sound records from the data file, play queues and recorders. Each
// stands in, doing nothing, until its part exists.
#include "qbal/qbal_System.h"

namespace qbal {

// Stands in for the Ogg stream threads: there are none.
void Ogg_Init(int32_t, int32_t) {}
void Ogg_Update() {}
void Ogg_Shutdown() {}
void Ogg_SuspendAll() {}
void Ogg_ResumeAll() {}
void Ogg_Stop(int32_t) {}
// Stands in for the audio groups: no sound data to prepare, no group to tick.
void Audio_PrepareGroupZero() {}
void AudioGroupManager_Tick() {}
void AudioGroups_DeleteAll() {}
float Audio_GroupGain(const SoundAsset*) { return 1.0f; }
// Stands in for the sound records of the data file: the tables are emptied.
void Sounds_DeleteAll() {
    for (auto& table : Audio().sounds) {
        for (SoundAsset* sound : table) delete sound;
        table.clear();
    }
}
// Stands in for play queues: no finished buffers to hand back.
void Audio_ProcessQueues() {}
void Audio_ReturnQueueBuffers(AudioVoice*) {}
// Stands in for recording: no recorder is open.
void Recorders_CloseAll() {}

}  // namespace qbal
