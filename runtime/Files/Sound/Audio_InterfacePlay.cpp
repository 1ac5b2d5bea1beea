// Playing sounds on the engine side: play parameters (also read from a
// script struct), the one-time check of a streamed sound's file, and the
// voice and sound controls forwarded to the library.
#include "Sound/Audio_Interface.h"
#include "Sound/Audio_InterfaceInternal.h"

#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_AssetUse.h"
#include "Base/LoadSave.h"
#include "Instance/ScriptObject.h"
#include "qbal/qbal_System.h"

#include <unordered_set>

namespace {
// Sound ids whose file was found in the bundle, or that are streams.
std::unordered_set<int32_t> s_checkedStreams;

// Reads a member; false when it is unset or undefined.
bool Member(CObjectBase* object, const char* name, RValue* out) {
    RValue_SetUndefined(out);
    // Marked unset before the lookup, so a lookup that writes nothing is recognised below as a
    // missing member.
    out->kind = KIND_UNSET;
    JS_GetNativeProperty(object, out, name);
    const uint32_t kind = KindOf(*out);
    if (kind == KIND_UNSET || kind == KIND_UNDEFINED) {
        RValue_Free(out);
        return false;
    }
    // On true the caller owns the value and must free it, as ReadMember does.
    return true;
}

// A number as it is, any other kind converted to a real.
double RealOf(const RValue& value) {
    return KindOf(value) == KIND_NUMBER ? value.val : RValue_ToReal(&value);
}

// Runs the callback only for a member that has a value, so a missing one leaves the parameter's
// default untouched. The value is freed right after the callback, which must therefore copy what
// it needs and keep no pointer from it.
template <class Fn>
void ReadMember(CObjectBase* object, const char* name, Fn use) {
    RValue value;
    if (!Member(object, name, &value)) return;
    use(value);
    RValue_Free(&value);
}
}  // namespace

// Starts from the defaults, so nothing survives from an earlier use of the same object, and a null
// struct yields plain defaults. The order of the reads matters: emitter decides whether position
// is looked at, and listener_mask comes last.
void SoundPlayParams::FromStruct(CObjectBase* object) {
    *this = SoundPlayParams();
    if (!object) return;
    ReadMember(object, "sound", [&](const RValue& v) { sound = RValue_ToInt32(&v); });
    ReadMember(object, "priority", [&](const RValue& v) { priority = RealOf(v); });
    ReadMember(object, "loop", [&](const RValue& v) { loop = RValue_ToBool(&v); });
    ReadMember(object, "gain", [&](const RValue& v) { gain = RealOf(v); });
    ReadMember(object, "offset", [&](const RValue& v) { offset = RealOf(v); });
    ReadMember(object, "pitch", [&](const RValue& v) { pitch = RealOf(v); });
    bool onEmitter = false;
    ReadMember(object, "emitter", [&](const RValue& v) {
        onEmitter = true;
        mode = 2;
        emitter = RValue_ToInt32(&v);
        // An emitter that does not exist keeps the default mask; the play then fails on it.
        if (!Audio_IsOff() && Audio_EmitterExists(emitter)) listenerMask = Audio_GetEmitterListenerMask(emitter);
    });
    // An emitter wins over a position: a struct with both plays in mode 2, and its position is not
    // read.
    if (!onEmitter) {
        ReadMember(object, "position", [&](const RValue& v) {
            mode = 1;
            // A position that is not an object still selects mode 1, with the coordinates and
            // falloff left at their defaults.
            if (KindOf(v) != KIND_OBJECT || !v.pObj) return;
            CObjectBase* position = v.pObj;
            ReadMember(position, "x", [&](const RValue& m) { x = static_cast<float>(RealOf(m)); });
            ReadMember(position, "y", [&](const RValue& m) { y = static_cast<float>(RealOf(m)); });
            ReadMember(position, "z", [&](const RValue& m) { z = static_cast<float>(RealOf(m)); });
            ReadMember(position, "falloff_ref", [&](const RValue& m) { falloffReference = static_cast<float>(RealOf(m)); });
            ReadMember(position, "falloff_max", [&](const RValue& m) { falloffMaximum = static_cast<float>(RealOf(m)); });
            ReadMember(position, "falloff_fac", [&](const RValue& m) { falloffFactor = static_cast<float>(RealOf(m)); });
        });
    }
    // Read after the emitter so that an explicit mask replaces the one taken from it: emitter 3
    // with listener_mask 1 plays with mask 1. The cast keeps the bit pattern, so -1 sets all 32
    // bits.
    ReadMember(object, "listener_mask", [&](const RValue& v) { listenerMask = static_cast<uint32_t>(RValue_ToInt32(&v)); });
}

// Audio_CreateStream marks its ids here because it has already found the file, possibly in the
// save area, which the bundle test in Audio_PlaySound does not cover. Removing an id makes the
// next play under it test the file again.
void Audio_SetStreamChecked(int32_t soundId, bool checked) {
    if (checked) s_checkedStreams.insert(soundId);
    else s_checkedStreams.erase(soundId);
}

// Turns the parameters into a library request and returns the library's answer, or -1 with audio
// off. The sound's use is noted before the audio test, so it is recorded even when nothing plays.
int32_t Audio_PlaySound(const SoundPlayParams& params) {
    AssetUse_Note(kAssetUseSound, params.sound);
    if (Audio_IsOff()) return -1;
    qbal::SoundAsset* sound = qbal::Audio_FindSound(params.sound);
    // Only sounds with a file name are tested, and a found file is tested just once. A missing one
    // is not remembered, so the next play looks for it again.
    if (sound && !sound->fileName.empty() && !s_checkedStreams.count(params.sound)) {
        if (LoadSave_BundleFileExists(sound->fileName.c_str()))
            s_checkedStreams.insert(params.sound);
        else
            RuntimeError_Printf("Failed to find streamed sound with path '%s'\n", sound->fileName.c_str());
    }
    qbal::PlayRequest request;
    request.mode = params.mode;
    request.x = params.x;
    request.y = params.y;
    request.z = params.z;
    request.falloffReference = params.falloffReference;
    request.falloffMaximum = params.falloffMaximum;
    request.falloffFactor = params.falloffFactor;
    // May be null for an unknown id; the request is still passed on, with soundId naming what was
    // asked for.
    request.sound = sound;
    request.soundId = params.sound;
    request.emitterIndex = params.emitter;
    // Looked up whatever the mode is; mode tells the library whether the play is tied to an
    // emitter (2) or a position (1).
    request.emitter = qbal::Audio_FindEmitter(params.emitter);
    request.priority = static_cast<float>(params.priority);
    request.loop = params.loop ? 1 : 0;
    request.gain = static_cast<float>(params.gain);
    request.startOffset = static_cast<float>(params.offset);
    request.pitch = static_cast<float>(params.pitch);
    request.listenerMask = params.listenerMask;
    return qbal::Audio_PlayRequest(request);
}

void Audio_StopSound(int32_t id) {
    if (!Audio_IsOff()) qbal::Audio_StopSound(id);
}

void Audio_StopAll(bool hard) {
    if (Audio_IsOff()) return;
    // Goes through the whole voice list without the IsActive test that Audio_StopGroup makes, and
    // hands each voice the caller's hard flag.
    for (qbal::AudioVoice* voice : qbal::Audio().voices) qbal::Audio_StopVoice(voice, hard);
}

void Audio_PauseSound(int32_t id) {
    if (!Audio_IsOff()) qbal::Audio_PauseSound(id);
}
void Audio_ResumeSound(int32_t id) {
    if (!Audio_IsOff()) qbal::Audio_ResumeSound(id);
}
bool Audio_IsPlaying(int32_t id) { return !Audio_IsOff() && qbal::Audio_IsPlaying(id); }
bool Audio_IsPaused(int32_t id) { return !Audio_IsOff() && qbal::Audio_IsPaused(id); }
bool Audio_SoundExists(int32_t id) { return !Audio_IsOff() && qbal::Audio_SoundExists(id); }
// With audio off the getters answer fixed values: 0 for gain, mask and positions, false for the
// yes-or-no queries.
float Audio_GetSoundGain(int32_t id) { return Audio_IsOff() ? 0.0f : qbal::Audio_GetSoundGain(id); }
void Audio_SetSoundGain(int32_t id, float gain, int32_t milliseconds) {
    if (!Audio_IsOff()) qbal::Audio_SetSoundGain(id, gain, milliseconds);
}
// Audio off answers 1.0 here, the unchanged pitch, rather than 0.
float Audio_GetSoundPitch(int32_t id) { return Audio_IsOff() ? 1.0f : qbal::Audio_GetSoundPitch(id); }
void Audio_SetSoundPitch(int32_t id, float pitch) {
    if (!Audio_IsOff()) qbal::Audio_SetSoundPitch(id, pitch);
}
uint32_t Audio_GetSoundListenerMask(int32_t id) { return Audio_IsOff() ? 0u : qbal::Audio_GetSoundListenerMask(id); }
void Audio_SetSoundListenerMask(int32_t id, uint32_t mask) {
    if (!Audio_IsOff()) qbal::Audio_SetSoundListenerMask(id, mask);
}
float Audio_GetTrackPosition(int32_t id) { return Audio_IsOff() ? 0.0f : qbal::Audio_GetTrackPosition(id); }
void Audio_SetTrackPosition(int32_t id, float seconds) {
    if (!Audio_IsOff()) qbal::Audio_SetTrackPosition(id, seconds);
}
bool Audio_GetSoundLoop(int32_t id) { return !Audio_IsOff() && qbal::Audio_GetSoundLoop(id); }
void Audio_SetSoundLoop(int32_t id, bool loop) {
    if (!Audio_IsOff()) qbal::Audio_SetSoundLoop(id, loop);
}
double Audio_GetLoopStart(int32_t id) { return Audio_IsOff() ? 0.0 : qbal::Audio_GetLoopStart(id); }
double Audio_GetLoopEnd(int32_t id) { return Audio_IsOff() ? 0.0 : qbal::Audio_GetLoopEnd(id); }
void Audio_SetLoopStart(int32_t id, double seconds) {
    if (!Audio_IsOff()) qbal::Audio_SetLoopStart(id, seconds);
}
void Audio_SetLoopEnd(int32_t id, double seconds) {
    if (!Audio_IsOff()) qbal::Audio_SetLoopEnd(id, seconds);
}
// Audio off answers -1, which cannot be mistaken for the length of an empty sound.
float Audio_GetSoundLength(int32_t id) { return Audio_IsOff() ? -1.0f : qbal::Audio_GetSoundLength(id); }
