// What the voice record asks of the engine side of the audio system: the gain
// and pitch chains, the falloff model, emitter voice lists, the sound tables,
// sound lengths and stream channels. Each stands in until the audio engine and
// the Ogg streams exist.
#include "qbal/qbal_Audio.h"

namespace qbal {

// Stands in for the gain chain: the voice's own gain only.
float Audio_VoiceGain(const AudioVoice* voice) { return voice->gain.Get(); }
// Stands in for the pitch chain: the voice's own pitch only.
float Audio_VoicePitch(const AudioVoice* voice) { return voice->pitch; }
// Stands in for the falloff model: no distance attenuation.
int32_t Audio_FalloffDistanceModel() { return QBAL_NONE; }
// Stands in for the emitter's voice list: the voice is appended.
void Emitter_AddVoice(AudioEmitter* emitter, AudioVoice* voice) { emitter->voices.push_back(voice); }
// Stands in for the sound tables: no sound is found by id.
SoundAsset* Audio_GetSound(int32_t) { return nullptr; }
// Stands in for the length query: an unknown length, which limits no loop point.
float Sound_LengthSeconds(SoundAsset*) { return 3.4028235e38f; }
// Stands in for the stream channels' loop setters: no stream plays.
void Stream_SetLoop(AudioVoice*, bool) {}
void Stream_SetLoopPoints(AudioVoice*) {}

}  // namespace qbal
