// Emitters, the listener and the falloff model on the engine side: every
// emitter operation on an emitter that does not exist raises the emitter
// error; listener operations take listener 0 only.
#include "Sound/Audio_Interface.h"

#include "Base/VM_ExecError.h"
#include "Sound/Audio_InterfaceInternal.h"
#include "Support/Support_Data_StructuresMap.h"
#include "qbal/qbal_System.h"

// Calls into the library, so callers test Audio_IsOff first. The false result matters because
// execution can continue after the error is raised; the caller must then leave the emitter alone.
bool Audio_CheckEmitter(int32_t id) {
    if (qbal::Audio_FindEmitter(id)) return true;
    RuntimeError_Printf("Audio emitter with index %d does not exist!\n", id);
    return false;
}

namespace {
// The emitter, or null after raising the emitter error.
qbal::AudioEmitter* EmitterOrError(int32_t id) {
    // The check yields only a bool, so the emitter is looked up a second time to get its pointer.
    return Audio_CheckEmitter(id) ? qbal::Audio_FindEmitter(id) : nullptr;
}
}  // namespace

int32_t Audio_CreateEmitter() { return Audio_IsOff() ? -1 : qbal::Audio_CreateEmitter(); }

void Audio_FreeEmitter(int32_t id) {
    if (Audio_IsOff()) return;
    if (Audio_CheckEmitter(id)) qbal::Audio_FreeEmitter(id);
}

// A plain query: a missing emitter answers false here and raises no error.
bool Audio_EmitterExists(int32_t id) { return !Audio_IsOff() && qbal::Audio_FindEmitter(id) != nullptr; }

// The outputs are zeroed before any check, so audio off or a missing emitter leaves 0, 0, 0. All
// three pointers are written unconditionally and must be valid.
void Audio_GetEmitterPosition(int32_t id, float* x, float* y, float* z) {
    *x = *y = *z = 0.0f;
    if (Audio_IsOff()) return;
    if (qbal::AudioEmitter* e = EmitterOrError(id)) *x = e->x, *y = e->y, *z = e->z;
}

void Audio_SetEmitterPosition(int32_t id, float x, float y, float z) {
    if (Audio_IsOff()) return;
    // Position and velocity are written straight into the emitter's fields, while falloff, gain,
    // pitch and mask go through library setters. The commas keep all three assignments under the
    // one condition.
    if (qbal::AudioEmitter* e = EmitterOrError(id)) e->x = x, e->y = y, e->z = z;
}

void Audio_GetEmitterVelocity(int32_t id, float* vx, float* vy, float* vz) {
    *vx = *vy = *vz = 0.0f;
    if (Audio_IsOff()) return;
    if (qbal::AudioEmitter* e = EmitterOrError(id)) *vx = e->vx, *vy = e->vy, *vz = e->vz;
}

void Audio_SetEmitterVelocity(int32_t id, float vx, float vy, float vz) {
    if (Audio_IsOff()) return;
    if (qbal::AudioEmitter* e = EmitterOrError(id)) e->vx = vx, e->vy = vy, e->vz = vz;
}

void Audio_SetEmitterFalloff(int32_t id, float reference, float maximum, float factor) {
    if (Audio_IsOff()) return;
    if (Audio_CheckEmitter(id)) qbal::Audio_SetEmitterFalloff(id, reference, maximum, factor);
}

// Audio off and a missing emitter give the same fallback: 0 for gain, and in the getters below 1
// for pitch and 1 for the mask. Only the missing emitter raises an error.
float Audio_GetEmitterGain(int32_t id) {
    if (Audio_IsOff()) return 0.0f;
    qbal::AudioEmitter* e = EmitterOrError(id);
    return e ? e->gain : 0.0f;
}

void Audio_SetEmitterGain(int32_t id, float gain) {
    if (Audio_IsOff()) return;
    if (Audio_CheckEmitter(id)) qbal::Audio_SetEmitterGain(id, gain);
}

float Audio_GetEmitterPitch(int32_t id) {
    if (Audio_IsOff()) return 1.0f;
    qbal::AudioEmitter* e = EmitterOrError(id);
    return e ? e->pitch : 1.0f;
}

void Audio_SetEmitterPitch(int32_t id, float pitch) {
    if (Audio_IsOff()) return;
    if (Audio_CheckEmitter(id)) qbal::Audio_SetEmitterPitch(id, pitch);
}

uint32_t Audio_GetEmitterListenerMask(int32_t id) {
    if (Audio_IsOff()) return 1;
    qbal::AudioEmitter* e = EmitterOrError(id);
    return e ? e->listenerMask : 1;
}

void Audio_SetEmitterListenerMask(int32_t id, uint32_t mask) {
    if (Audio_IsOff()) return;
    if (Audio_CheckEmitter(id)) qbal::Audio_SetEmitterListenerMask(id, mask);
}

// ---- the listener
namespace {
// The gate for the listener calls below. The off test comes before qbal::Audio(), so the mixer's
// state is not touched when audio is off. Null makes the setters do nothing and raises no error,
// unlike the emitter calls.
qbal::AudioListener* Listener(int32_t index) {
    return index == 0 && !Audio_IsOff() ? qbal::Audio().listener : nullptr;
}
}  // namespace

void Audio_SetListenerPosition(int32_t index, float x, float y, float z) {
    if (qbal::AudioListener* l = Listener(index)) l->position[0] = x, l->position[1] = y, l->position[2] = z;
}

void Audio_SetListenerVelocity(int32_t index, float vx, float vy, float vz) {
    if (qbal::AudioListener* l = Listener(index)) l->velocity[0] = vx, l->velocity[1] = vy, l->velocity[2] = vz;
}

void Audio_SetListenerOrientation(int32_t index, float lx, float ly, float lz, float ux, float uy, float uz) {
    qbal::AudioListener* l = Listener(index);
    if (!l) return;
    // The look-at vector fills slots 0 to 2 and the up vector slots 3 to 5; Audio_GetListenerData
    // reads them back in that order. Values are stored as given, without normalising.
    const float values[6] = {lx, ly, lz, ux, uy, uz};
    for (int i = 0; i < 6; ++i) l->orientation[i] = values[i];
}

int32_t Audio_GetListenerData(int32_t index) {
    qbal::AudioListener* l = Listener(index);
    if (!l) return -1;
    // Each entry is three arguments: key, number, text, with null text for a numeric value. The
    // leading 12 must match the number of entries, so adding a key means raising it too.
    return DS_MapCreateFromPairs(12, "x", double{l->position[0]}, nullptr, "y", double{l->position[1]}, nullptr, "z",
                                 double{l->position[2]}, nullptr, "vx", double{l->velocity[0]}, nullptr, "vy",
                                 double{l->velocity[1]}, nullptr, "vz", double{l->velocity[2]}, nullptr, "lookat_x",
                                 double{l->orientation[0]}, nullptr, "lookat_y", double{l->orientation[1]}, nullptr,
                                 "lookat_z", double{l->orientation[2]}, nullptr, "up_x", double{l->orientation[3]},
                                 nullptr, "up_y", double{l->orientation[4]}, nullptr, "up_z",
                                 double{l->orientation[5]}, nullptr);
}

double Audio_GetMasterGain(int32_t index) {
    qbal::AudioListener* l = Listener(index);
    return l ? l->gain : 0.0;
}

void Audio_SetMasterGain(int32_t index, float gain) {
    // The listener pointer serves only as the check for index and audio-off; the gain itself goes
    // through the library's setter, not into the field.
    if (Listener(index)) qbal::Audio_SetMasterGain(gain);
}

// Answers 0 when audio is off, whereas the emitter mask getter falls back to 1.
uint32_t Audio_GetListenerMask() { return Audio_IsOff() ? 0u : qbal::Audio().defaultListenerMask; }

void Audio_SetListenerMask(uint32_t mask) {
    if (!Audio_IsOff()) qbal::Audio().defaultListenerMask = mask;
}

// Builds a new map from constants on each successful call; -1 stands for no map when audio is off
// or the index is not 0.
int32_t Audio_GetListenerInfo(int32_t index) {
    if (Audio_IsOff() || index != 0) return -1;
    return DS_MapCreateFromPairs(3, "name", 0.0, "default", "mask", 1.0, nullptr, "index", 0.0, nullptr);
}

// Agrees with Listener, which accepts index 0 alone: a loop from 0 to this count visits just that
// one, or none when audio is off.
int32_t Audio_GetListenerCount() { return Audio_IsOff() ? 0 : 1; }

void Audio_SetFalloffModel(int32_t model) {
    if (!Audio_IsOff()) qbal::Audio_SetFalloffModel(model);
}
