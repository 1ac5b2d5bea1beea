// Voices under control: the sound an id names, the gain and pitch chains, the
// emitter's voice list, and the hard and soft stop with the release of a voice.
#include "qbal/qbal_System.h"

namespace qbal {

SoundAsset* Audio_FindSound(int32_t id) {
    if (id < 0) return nullptr;
    int32_t table = id / 100000;
    const int32_t slot = id % 100000;
    if (table < 1 || table > 3) table = 0;
    const HookVector<SoundAsset*>& sounds = Audio().sounds[table];
    if (static_cast<size_t>(slot) >= sounds.size()) return nullptr;
    SoundAsset* sound = sounds[slot];
    if (sound && table == 3 && sound->streamClosing) return nullptr;
    return sound;
}

SoundAsset* Audio_GetSound(int32_t soundId) { return Audio_FindSound(soundId); }

float Audio_VoiceGain(const AudioVoice* voice) {
    const SoundAsset* sound = Audio_FindSound(static_cast<int32_t>(voice->soundId));
    const float soundGain = sound ? sound->gain.Get() : 1.0f;
    const float emitterGain = voice->emitter ? voice->emitter->gain : 1.0f;
    return soundGain * emitterGain * Audio_GroupGain(sound) * voice->gain.Get();
}

float Audio_VoicePitch(const AudioVoice* voice) {
    const SoundAsset* sound = Audio_FindSound(static_cast<int32_t>(voice->soundId));
    const float emitterPitch = voice->emitter ? voice->emitter->pitch : 1.0f;
    return (sound ? sound->pitch : 1.0f) * voice->pitch * emitterPitch;
}

void Emitter_AddVoice(AudioEmitter* emitter, AudioVoice* voice) {
    for (AudioVoice*& entry : emitter->voices)
        if (!entry || !entry->IsActive()) {
            entry = voice;
            return;
        }
    emitter->voices.push_back(voice);
}

void Emitter_RemoveVoice(AudioEmitter* emitter, AudioVoice* voice) {
    for (AudioVoice*& entry : emitter->voices)
        if (entry == voice) {
            entry = nullptr;
            voice->emitter = nullptr;
            return;
        }
}

namespace {
bool IsQueueId(uint32_t id) { return id >= static_cast<uint32_t>(kQueueIdBase) && id < kQueueIdBase + 100000u; }
}

void Audio_ReleaseVoice(AudioVoice* voice) {
    voice->state.store(0, std::memory_order_release);
    voice->stopCountdown = 0;
    voice->stopIssued = 0;
    if (voice->emitter) Emitter_RemoveVoice(voice->emitter, voice);
    Audio_ReturnQueueBuffers(voice);
    qbalSourcei(voice->Source(), QBAL_BUFFER, 0);
}

void Audio_StopVoice(AudioVoice* voice, bool hard) {
    if (!voice) return;
    const bool queue = IsQueueId(voice->soundId);
    if (!voice->IsActive() && !queue) return;
    VoiceCompletionTracker* tracker = Audio().tracker;
    if (hard) {
        if (!queue && voice->stopCountdown <= 0 && tracker) tracker->MarkStopped(voice->sourceSlot);
        voice->stopIssued = 1;
        SoundAsset* sound = Audio_FindSound(static_cast<int32_t>(voice->soundId));
        if (!sound) return;
        if (sound->streamed || sound->compressed) {
            Ogg_Stop(voice->sourceSlot);
            return;
        }
        qbalSourceStop(voice->Source());
        if (int32_t error = qbalGetError())
            std::printf("Error stopping sound %d error code %d\n", static_cast<int32_t>(voice->soundId), error);
        Audio_ReleaseVoice(voice);
        return;
    }
    if (voice->stopCountdown != 0) return;
    voice->stopCountdown = 1;
    voice->gain.Set(0.0f, 0.0f);
    voice->priority = -1.0e9f;
    qbalSourcef(voice->Source(), QBAL_GAIN, Audio_VoiceGain(voice));
    if (!queue && tracker) tracker->MarkStopped(voice->sourceSlot);
}

}  // namespace qbal

namespace qbal {

int32_t Audio_FalloffDistanceModel() {
    static const int32_t kModels[] = {QBAL_NONE,
                                      QBAL_INVERSE_DISTANCE,
                                      QBAL_INVERSE_DISTANCE_CLAMPED,
                                      QBAL_LINEAR_DISTANCE,
                                      QBAL_LINEAR_DISTANCE_CLAMPED,
                                      QBAL_EXPONENT_DISTANCE,
                                      QBAL_EXPONENT_DISTANCE_CLAMPED,
                                      QBAL_INVERSE_DISTANCE_CLAMPED_FADE,
                                      QBAL_EXPONENT_DISTANCE_CLAMPED_FADE};
    const int32_t model = Audio().falloffModel;
    if (model < 0 || model > 8) {
        std::printf("Audio falloff is an unknown model");
        return -1;
    }
    return kModels[model];
}

}  // namespace qbal
