// What the audio system asks of the parts not built yet: Ogg streams and
// decoding. Each stands in, doing nothing, until
// its part exists.
#include "qbal/qbal_System.h"

namespace qbal {

// Stands in for the Ogg stream threads: there are none.
void Ogg_Init(int32_t, int32_t) {}
void Ogg_Update() {}
void Ogg_Shutdown() {}
void Ogg_SuspendAll() {}
void Ogg_ResumeAll() {}
void Ogg_Stop(int32_t) {}
void Ogg_Pause(int32_t) {}
void Ogg_Resume(int32_t, AudioVoice*) {}
int32_t Ogg_Status(int32_t) { return 0; }
void Ogg_SetPosition(int32_t, float) {}
float Ogg_TrackPosition(SoundAsset*, AudioVoice*) { return 0.0f; }
// Stands in for reading a compressed sound's stream information: its length stays unknown.
void Ogg_EnsureSoundInfo(SoundAsset*) {}
// Stands in for the stream channels: a streamed or compressed sound fails to play.
int32_t Ogg_PlaySound(SoundAsset*, AudioVoice*) {
    static bool logged = false;
    if (!logged) std::printf("Streamed and compressed sounds cannot play yet: no stream channels\n");
    logged = true;
    return -1;
}
// Stands in for decoding a whole Ogg image into a buffer: no buffer.
uint32_t Ogg_DecompressToBuffer(SoundAsset*) { return 0; }

}  // namespace qbal
