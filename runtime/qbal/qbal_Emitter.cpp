// Emitters and the listener: emitter records handed out and reused, their
// falloff, gain, pitch and listener mask pushed to their voices' sources, the
// master gain and the falloff model.
#include "qbal/qbal_System.h"

namespace qbal {

// An id is an index into the emitter table. -1 stands for no emitter and gives null quietly; other
// ids outside the table also print a warning. A freed emitter yields null without one.
AudioEmitter* Audio_FindEmitter(int32_t id) {
    if (id == -1) return nullptr;
    const auto& emitters = Audio().emitters;
    if (id < 0 || static_cast<size_t>(id) >= emitters.size()) {
        std::printf("Warning: Invalid audio emitter index (%d)\n", id);
        return nullptr;
    }
    AudioEmitter* emitter = emitters[static_cast<size_t>(id)];
    return emitter && emitter->inUse ? emitter : nullptr;
}

// Restores the defaults and leaves the record marked as free, so the caller must set inUse
// afterwards. The main bus is attached only if a bus manager exists.
void AudioEmitter_Reset(AudioEmitter* emitter) {
    emitter->x = emitter->y = emitter->z = 0.0f;
    emitter->vx = emitter->vy = emitter->vz = 0.0f;
    emitter->inUse = 0;
    emitter->falloffReference = 100.0f;
    emitter->falloffMaximum = 100000.0f;
    emitter->falloffFactor = 1.0f;
    emitter->gain = 1.0f;
    emitter->pitch = 1.0f;
    emitter->listenerMask = Audio().defaultListenerMask;
    emitter->voices.clear();
    if (MixerBusManager* manager = BusManager()) manager->AttachEmitter(emitter, manager->GetMainBus());
}

// Reuses the lowest free record before adding one, so the id of a freed emitter can come back for
// a new one. With records 0 to 2 and 1 free, the result is 1; with none free, it is 3.
int32_t Audio_CreateEmitter() {
    auto& emitters = Audio().emitters;
    for (size_t i = 0; i < emitters.size(); ++i) {
        if (emitters[i]->inUse) continue;
        AudioEmitter_Reset(emitters[i]);
        emitters[i]->inUse = 1;
        return static_cast<int32_t>(i);
    }
    AudioEmitter* emitter = Hook_New<AudioEmitter>();
    emitters.push_back(emitter);
    AudioEmitter_Reset(emitter);
    emitter->inUse = 1;
    return static_cast<int32_t>(emitters.size() - 1);
}

namespace {
// Runs fn on every voice of the emitter that is active, not stopping and on a source.
template <class Fn>
void ForUsableVoices(AudioEmitter* emitter, Fn fn) {
    for (AudioVoice* voice : emitter->voices)
        if (voice && voice->IsUsable()) fn(voice);
}
}  // namespace

// Stops the voices and returns the emitter to the main bus, but keeps its record in the table so
// that other ids stay valid. Freeing the same id again returns false.
bool Audio_FreeEmitter(int32_t id) {
    AudioEmitter* emitter = Audio_FindEmitter(id);
    if (!emitter) return false;
    ForUsableVoices(emitter, [](AudioVoice* voice) { Audio_StopVoice(voice, false); });
    if (MixerBusManager* manager = BusManager()) manager->AttachEmitter(emitter, manager->GetMainBus());
    emitter->inUse = 0;
    return true;
}

// Stores the values as given, without clamping, and passes them to the sources already playing.
bool Audio_SetEmitterFalloff(int32_t id, float reference, float maximum, float factor) {
    AudioEmitter* emitter = Audio_FindEmitter(id);
    if (!emitter) return false;
    emitter->falloffReference = reference;
    emitter->falloffMaximum = maximum;
    emitter->falloffFactor = factor;
    ForUsableVoices(emitter, [&](AudioVoice* voice) {
        qbalSourcef(voice->Source(), QBAL_REFERENCE_DISTANCE, reference);
        qbalSourcef(voice->Source(), QBAL_MAX_DISTANCE, maximum);
        qbalSourcef(voice->Source(), QBAL_ROLLOFF_FACTOR, factor);
    });
    return true;
}

bool Audio_SetEmitterGain(int32_t id, float gain) {
    AudioEmitter* emitter = Audio_FindEmitter(id);
    if (!emitter) return false;
    // Negative gains become 0, and so does NaN, because the comparison fails for it.
    emitter->gain = gain > 0.0f ? gain : 0.0f;
    // Sources receive the result of Audio_VoiceGain, not the bare emitter gain. The new gain is
    // stored first so that this call can take it into account; the pitch setter works the same
    // way.
    ForUsableVoices(emitter, [](AudioVoice* voice) { qbalSourcef(voice->Source(), QBAL_GAIN, Audio_VoiceGain(voice)); });
    return true;
}

bool Audio_SetEmitterPitch(int32_t id, float pitch) {
    AudioEmitter* emitter = Audio_FindEmitter(id);
    if (!emitter) return false;
    emitter->pitch = pitch > 0.0f ? pitch : 0.0f;
    ForUsableVoices(emitter,
                    [](AudioVoice* voice) { qbalSourcef(voice->Source(), QBAL_PITCH, Audio_VoicePitch(voice)); });
    return true;
}

// The mask is held by the emitter, each usable voice and its source, and all three are updated
// together.
bool Audio_SetEmitterListenerMask(int32_t id, uint32_t mask) {
    AudioEmitter* emitter = Audio_FindEmitter(id);
    if (!emitter) return false;
    emitter->listenerMask = mask;
    ForUsableVoices(emitter, [&](AudioVoice* voice) {
        voice->listenerMask = mask;
        qbalSourceListenerMask(voice->Source(), mask);
        // This call gets only the voice, so voice->listenerMask has to be set before it.
        if (voice->streamed) Stream_SetListenerMask(voice);
    });
    return true;
}

void Audio_SetFalloffModel(int32_t model) {
    Audio().falloffModel = model;
    // Models 0 to 8 reach the mixer; any other value leaves its distance model unchanged.
    if (model < 0 || model > 8) {
        std::printf("Attempting to set audio falloff to unknown model");
        return;
    }
    // Audio_FalloffDistanceModel takes no argument, which is why the model is stored before this
    // call.
    qbalDistanceModel(Audio_FalloffDistanceModel());
}

// Does nothing until a listener exists. Negative values and NaN turn into 0, and the mixer
// receives the clamped gain.
void Audio_SetMasterGain(float gain) {
    AudioListener* listener = Audio().listener;
    if (!listener) return;
    listener->gain = gain > 0.0f ? gain : 0.0f;
    qbalListenerf(QBAL_GAIN, listener->gain);
}

}  // namespace qbal
