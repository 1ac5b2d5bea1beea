// The particle built-ins: thin wrappers that read and check their arguments
// (strict, typed or quiet reads of handles), call one particle function and
// set the result; and the description structs of assets and systems.
#include "Particle/Particle_Main.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Function/Function_SpriteArgs.h"
#include "Instance/Instance_Object.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Room/Room_Types.h"
#include "Sequence/Sequence_Struct.h"

#include <utility>
#include <vector>

namespace {

using Args = RValue*;
// Exposes the particle functions to scripts through a table of names, functions and argument
// counts that Particle_InitFunctions registers. A wrapper reads its handle first, in a mode that
// selects how QBGetRef checks it, then the plain values, and passes them on to the particle code.
// Emitters are numbered within their system, so the system is read before the emitter. The
// functions at the end describe a live system or an asset as nested script structs: system,
// emitters, and the particle type of each emitter.
enum Mode { kStrict, kTyped, kQuiet };

// Asked at run time because one wrapper can serve several script names, such as part_emitter_delay
// and part_emitter_interval; a fixed text in an error would name the wrong one.
const char* Name() { return Function_GetName(g_pCurrentBuiltin); }

// The mode picks the last three arguments of QBGetRef: strict passes the slot table with 0 and 0,
// typed no table with 1 and 0, quiet no table with 1 and 1. Only a strict read can therefore look
// at the slot itself and not just at the count.
int32_t TypeArg(int argc, Args args, int i, Mode m = kStrict) {
    return QBGetRef(argc, args, i, REFTYPE_PARTICLE_TYPE, ParticleType_GetCount(),
                    m == kStrict ? ParticleType_Slots() : nullptr, m == kStrict ? 0 : 1, m == kQuiet ? 1 : 0);
}
// The same mapping of modes as TypeArg, over the table of live systems.
int32_t SystemArg(int argc, Args args, int i, Mode m = kStrict) {
    return QBGetRef(argc, args, i, REFTYPE_PARTICLE_SYSTEM_INSTANCE, ParticleSystem_GetCount(),
                    m == kStrict ? ParticleSystem_Slots() : nullptr, m == kStrict ? 0 : 1, m == kQuiet ? 1 : 0);
}
// The range is the emitter count of the given system, so `system` must be read first. A system
// that does not exist gives a count of 0. No slot table is passed in any mode.
int32_t EmitterArg(int argc, Args args, int i, int32_t system, Mode m = kStrict) {
    const ParticleSystem* s = ParticleSystem_Get(system);
    return QBGetRef(argc, args, i, REFTYPE_PARTICLE_EMITTER, s ? s->emitterCount : 0, nullptr, m == kStrict ? 0 : 1,
                    m == kQuiet ? 1 : 0);
}
// Exists to have the plain function shape that QBGetRefChecked takes as its test.
bool AssetValid(int32_t index) { return ParticleSystemAsset_Exists(index); }
// Strict and typed are the same here, since both flags depend only on kQuiet.
int32_t AssetArg(int argc, Args args, int i, Mode m = kStrict) {
    return QBGetRefChecked(argc, args, i, REFTYPE_PARTICLE_SYSTEM_RESOURCE, &AssetValid, m == kQuiet ? 1 : 0,
                           m == kQuiet ? 1 : 0);
}

// A layer of the target room by name or by reference or id.
CLayer* Particle_GetLayerArg(int argc, Args args, int i) {
    CRoom* room = CLayerManager::GetTargetRoom();
    const RValue* v = QBGetArgument(argc, args, i);
    // The mask drops the top byte of the kind and leaves the value type. A string is looked up as
    // a name; whatever else comes is read as a layer reference or id.
    if ((v->kind & 0xFFFFFF) == KIND_STRING) {
        const char* name = QBGetString(argc, args, i);
        CLayer* layer = CLayerManager::GetLayerFromName(room, name ? name : "");
        if (!layer) RuntimeError_Printf("%s invalid argument %d layer name (%s) does not exist", Name(), i + 1, name);
        return layer;
    }
    const int32_t id = QBGetRefValue(argc, args, i, REFTYPE_LAYER, 0);
    CLayer* layer = CLayerManager::GetLayerFromID(room, id);
    // Reported and then returned as null, so callers have to test the layer. The message counts
    // arguments from 1: i = 0 is shown as argument 1.
    if (!layer) RuntimeError_Printf("%s invalid argument %d layer ID (%d) does not exist", Name(), i + 1, id);
    return layer;
}

// Releases the old value before overwriting it. The encoded word carries the type in its upper 32
// bits, which F_ParticleGetInfo reads back to tell an instance from an asset.
void SetRef(RValue& result, int32_t type, int32_t index) {
    RValue_Free(&result);
    result.v64 = RefType_Encode(type, static_cast<uint32_t>(index));
    result.flags = 0;
    result.kind = KIND_REF;
}

// Argument positions count from 0, so 1 is the first value after a handle at 0.
float F(int argc, Args args, int i) { return QBGetFloat(argc, args, i); }
int32_t I(int argc, Args args, int i) { return QBGetInt32(argc, args, i); }
bool B(int argc, Args args, int i) { return QBGetBool(argc, args, i); }

// The signature that the table's function pointers need. The two instance parameters are unnamed
// because no wrapper here uses them.
#define BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int argc, Args args)
// Marks a function that sets no result: what the caller put there stays.
#define UNUSED_RESULT (void)result

// ---- types
BUILTIN(F_TypeCreate) {
    (void)argc, (void)args;
    SetRef(result, REFTYPE_PARTICLE_TYPE, ParticleType_Create());
}
BUILTIN(F_TypeDestroy) { UNUSED_RESULT; ParticleType_Destroy(TypeArg(argc, args, 0)); }
// A quiet read, as the function exists to ask about handles that may no longer be good.
BUILTIN(F_TypeExists) { Result_SetReal(result, ParticleType_Exists(TypeArg(argc, args, 0, kQuiet)) ? 1.0 : 0.0); }
BUILTIN(F_TypeClear) { UNUSED_RESULT; ParticleType_Clear(TypeArg(argc, args, 0)); }
BUILTIN(F_TypeShape) {
    UNUSED_RESULT;
    // The handle gets a statement of its own, here and in the wrappers below: C++ leaves the order
    // in which call arguments are evaluated open, and this way the handle is checked before the
    // other values are read.
    const int32_t t = TypeArg(argc, args, 0);
    ParticleType_SetShape(t, I(argc, args, 1));
}
BUILTIN(F_TypeSprite) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    // Also read ahead of the call, so a bad sprite is dealt with before the three switches.
    const int32_t sprite = SpriteArg(argc, args, 1, SpriteArgMode::Strict);
    ParticleType_SetSprite(t, sprite, B(argc, args, 2), B(argc, args, 3), B(argc, args, 4));
}
BUILTIN(F_TypeSubimage) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    ParticleType_SetSubimage(t, I(argc, args, 1));
}

// One body for the setters that take four floats. The setter is a template argument, not a
// run-time one, so every instantiation is a plain function that fits a table row.
template <void (*Set)(int32_t, float, float, float, float)>
BUILTIN(F_TypeFour) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    Set(t, F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4));
}
BUILTIN(F_TypeScale) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    ParticleType_SetScale(t, F(argc, args, 1), F(argc, args, 2));
}
BUILTIN(F_TypeLife) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    // Whole numbers here, while the emitter records hold the same limits as floats.
    ParticleType_SetLife(t, I(argc, args, 1), I(argc, args, 2));
}
// Serves step and death, which differ only in the setter. Scripts pass the type, the number and
// then the type to spawn.
template <void (*Set)(int32_t, int32_t, int32_t)>
BUILTIN(F_TypeSpawn) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    const int32_t n = I(argc, args, 1);
    // Typed, not strict, so the spawned type is not looked up in the slot table as the first type
    // is.
    Set(t, n, TypeArg(argc, args, 2, kTyped));
}
BUILTIN(F_TypeOrientation) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    // Four floats and a switch, which is why this cannot share F_TypeFour.
    ParticleType_SetOrientation(t, F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                                B(argc, args, 5));
}
BUILTIN(F_TypeGravity) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    ParticleType_SetGravity(t, F(argc, args, 1), F(argc, args, 2));
}
BUILTIN(F_TypeColourMix) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    ParticleType_SetColourMix(t, I(argc, args, 1), I(argc, args, 2));
}
// Serves the RGB and HSV forms, which both take six whole numbers after the type and pass them on
// in script order.
template <void (*Set)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>
BUILTIN(F_TypeColourSix) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    Set(t, I(argc, args, 1), I(argc, args, 2), I(argc, args, 3), I(argc, args, 4), I(argc, args, 5),
        I(argc, args, 6));
}
// The one, two and three colour forms are separate functions with fixed argument counts, so none
// has to look at argc.
BUILTIN(F_TypeColour1) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    ParticleType_SetColour1(t, I(argc, args, 1));
}
BUILTIN(F_TypeColour2) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    ParticleType_SetColour2(t, I(argc, args, 1), I(argc, args, 2));
}
BUILTIN(F_TypeColour3) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    ParticleType_SetColour3(t, I(argc, args, 1), I(argc, args, 2), I(argc, args, 3));
}
// Alphas are read as floats, unlike the colours above.
BUILTIN(F_TypeAlpha1) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    ParticleType_SetAlpha1(t, F(argc, args, 1));
}
BUILTIN(F_TypeAlpha2) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    ParticleType_SetAlpha2(t, F(argc, args, 1), F(argc, args, 2));
}
BUILTIN(F_TypeAlpha3) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    ParticleType_SetAlpha3(t, F(argc, args, 1), F(argc, args, 2), F(argc, args, 3));
}
BUILTIN(F_TypeBlend) {
    UNUSED_RESULT;
    const int32_t t = TypeArg(argc, args, 0);
    ParticleType_SetBlend(t, B(argc, args, 1));
}

// ---- descriptions and systems
BUILTIN(F_ParticleGetInfo) {
    // The raw value is inspected before any handle is read, because its reference type decides
    // which reader applies. A plain number counts as an asset: 3 describes asset 3, not live
    // system 3.
    const RValue* v = QBGetArgument(argc, args, 0);
    const bool instance = (v->kind & 0xFFFFFF) == KIND_REF &&
                          static_cast<int32_t>(v->v64 >> 32) == REFTYPE_PARTICLE_SYSTEM_INSTANCE;
    const int32_t index = instance ? SystemArg(argc, args, 0) : AssetArg(argc, args, 0);
    Particle_GetInfo(result, index, instance);
}
// Asks about system assets; part_system_exists is the one for live systems.
BUILTIN(F_ParticleExists) { Result_SetBool(result, ParticleSystemAsset_Exists(AssetArg(argc, args, 0, kQuiet))); }
BUILTIN(F_SystemCreate) {
    // Registered with a count of -1, so the function looks at argc itself. Both forms pass layer
    // -1 and create a persistent system; the asset only adds its emitters and settings.
    if (argc < 1) {
        SetRef(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, ParticleSystem_CreateOnLayer(-1, true));
        return;
    }
    const int32_t asset = AssetArg(argc, args, 0);
    SetRef(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, ParticleSystem_Create(asset, -1, true, nullptr));
}
// Typed read: the slot table is not consulted before the destroy.
BUILTIN(F_SystemDestroy) { UNUSED_RESULT; ParticleSystem_Destroy(SystemArg(argc, args, 0, kTyped)); }
// Quiet read for the same reason as in F_TypeExists.
BUILTIN(F_SystemExists) {
    Result_SetReal(result, ParticleSystem_Exists(SystemArg(argc, args, 0, kQuiet)) ? 1.0 : 0.0);
}
BUILTIN(F_SystemClear) { UNUSED_RESULT; ParticleSystem_Clear(SystemArg(argc, args, 0), true); }
BUILTIN(F_SystemDrawOrder) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    ParticleSystem_SetDrawOrder(s, B(argc, args, 1));
}
BUILTIN(F_SystemDepth) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    ParticleSystem_SetDepth(s, F(argc, args, 1));
}
BUILTIN(F_SystemColour) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    ParticleSystem_SetColour(s, I(argc, args, 1), F(argc, args, 2));
}
BUILTIN(F_SystemPosition) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    ParticleSystem_SetPosition(s, F(argc, args, 1), F(argc, args, 2));
}
BUILTIN(F_SystemAngle) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    ParticleSystem_SetAngle(s, F(argc, args, 1));
}
// One body for the yes-or-no settings of a system: automatic update, automatic draw and global
// space.
template <void (*Set)(int32_t, bool)>
BUILTIN(F_SystemFlag) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    Set(s, B(argc, args, 1));
}
BUILTIN(F_SystemUpdate) { UNUSED_RESULT; ParticleSystem_Update(SystemArg(argc, args, 0)); }
// The last two values are fixed, so a script cannot choose them in this call.
BUILTIN(F_SystemDrawit) { UNUSED_RESULT; ParticleSystem_Draw(SystemArg(argc, args, 0), 0xFFFFFF, 1.0f); }
BUILTIN(F_SystemCreateLayer) {
    CLayer* layer = Particle_GetLayerArg(argc, args, 0);
    // The missing layer has been reported already; the result stays as it was and no system is
    // created.
    if (!layer) return;
    // A missing second argument means not persistent, the opposite of what F_SystemCreate uses.
    const bool persistent = argc >= 2 && B(argc, args, 1);
    if (argc < 3) {
        SetRef(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, ParticleSystem_CreateOnLayer(layer->m_id, persistent));
        return;
    }
    // The asset is the third argument, so a script that wants one has to give the persistent
    // switch too.
    const int32_t asset = AssetArg(argc, args, 2);
    SetRef(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, ParticleSystem_Create(asset, layer->m_id, persistent, nullptr));
}
BUILTIN(F_SystemGetLayer) { Result_SetReal(result, ParticleSystem_GetLayer(SystemArg(argc, args, 0))); }
BUILTIN(F_SystemLayer) {
    UNUSED_RESULT;
    // The system is read before the layer, so a bad system comes up first. When the layer is not
    // found the system stays where it is.
    const int32_t s = SystemArg(argc, args, 0);
    CLayer* layer = Particle_GetLayerArg(argc, args, 1);
    if (layer) ParticleSystem_SetLayer(s, layer->m_id);
}
// The argument counts as a live system even when it is a plain number, unlike in
// particle_get_info.
BUILTIN(F_SystemGetInfo) { Particle_GetInfo(result, SystemArg(argc, args, 0), true); }

// ---- particles, emitters and effects
BUILTIN(F_ParticlesCreate) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    // Scripts give the position before the type, the particle function takes it last; reading into
    // locals keeps the script's order for the checks.
    const float x = F(argc, args, 1), y = F(argc, args, 2);
    const int32_t t = TypeArg(argc, args, 3);
    ParticleSystem_CreateParticles(s, t, I(argc, args, 4), x, y);
}
BUILTIN(F_ParticlesCreateColour) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    const float x = F(argc, args, 1), y = F(argc, args, 2);
    const int32_t t = TypeArg(argc, args, 3);
    // Read before the call, so that the colour is handled ahead of the count.
    const int32_t colour = I(argc, args, 4);
    ParticleSystem_CreateParticlesColour(s, t, colour, I(argc, args, 5), x, y);
}
BUILTIN(F_ParticlesBurst) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    const float x = F(argc, args, 1), y = F(argc, args, 2);
    // The asset is the last value read; ParticleSystem_BurstAsset checks for itself that system
    // and asset exist.
    ParticleSystem_BurstAsset(s, AssetArg(argc, args, 3), x, y);
}
BUILTIN(F_ParticlesClear) { UNUSED_RESULT; ParticleSystem_ClearParticles(SystemArg(argc, args, 0)); }
BUILTIN(F_ParticlesCount) { Result_SetReal(result, ParticleSystem_CountParticles(SystemArg(argc, args, 0))); }
BUILTIN(F_EmitterCreate) {
    // The reference holds only the emitter's index, without its system, which is why the emitter
    // functions ask for both.
    SetRef(result, REFTYPE_PARTICLE_EMITTER, ParticleEmitter_Create(SystemArg(argc, args, 0)));
}
BUILTIN(F_EmitterDestroy) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0, kTyped);
    // Takes the index out of the reference without the emitter count of the system, so the range
    // is not tested in this wrapper.
    ParticleEmitter_Destroy(s, QBGetRefValue(argc, args, 1, REFTYPE_PARTICLE_EMITTER, 0));
}
BUILTIN(F_EmitterDestroyAll) { UNUSED_RESULT; ParticleEmitter_DestroyAll(SystemArg(argc, args, 0)); }
BUILTIN(F_EmitterEnable) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    // Has to follow the system, whose emitter count bounds this index.
    const int32_t e = EmitterArg(argc, args, 1, s);
    ParticleEmitter_Enable(s, e, B(argc, args, 2));
}
BUILTIN(F_EmitterExists) {
    // Both reads are quiet. When the system is gone its emitter count is taken as 0, and the
    // question is still put to ParticleEmitter_Exists.
    const int32_t s = SystemArg(argc, args, 0, kQuiet);
    const int32_t e = EmitterArg(argc, args, 1, s, kQuiet);
    Result_SetReal(result, ParticleEmitter_Exists(s, e) ? 1.0 : 0.0);
}
BUILTIN(F_EmitterClear) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    ParticleEmitter_Clear(s, EmitterArg(argc, args, 1, s));
}
BUILTIN(F_EmitterRegion) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    const int32_t e = EmitterArg(argc, args, 1, s);
    // Four floats for the region, then two whole numbers.
    ParticleEmitter_SetRegion(s, e, F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5),
                              I(argc, args, 6), I(argc, args, 7));
}
// Serves burst and stream, which take the same arguments and differ only in the function called.
template <void (*Act)(int32_t, int32_t, int32_t, float)>
BUILTIN(F_EmitterEmit) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    const int32_t e = EmitterArg(argc, args, 1, s);
    const int32_t t = TypeArg(argc, args, 2);
    // The number is read as a float, passed through Particle_Trunc and handed on as a float, the
    // type that both functions expect.
    Act(s, e, t, static_cast<float>(Particle_Trunc(F(argc, args, 3))));
}
// Serves delay and interval: a lower and an upper bound and the unit they are given in.
template <void (*Set)(int32_t, int32_t, double, double, int32_t)>
BUILTIN(F_EmitterTime) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    const int32_t e = EmitterArg(argc, args, 1, s);
    const double lo = F(argc, args, 2), hi = F(argc, args, 3);
    const int32_t unit = I(argc, args, 4);
    // Tested before Set is called, so a bad unit leaves the emitter as it was. The message says 5
    // because it counts from 1, while the unit is read at position 4.
    if (unit != 0 && unit != 1) {
        RuntimeError_Printf("%s invalid argument %d expecting a time source unit", Name(), 5);
        return;
    }
    Set(s, e, lo, hi, unit);
}
BUILTIN(F_EmitterRelative) {
    UNUSED_RESULT;
    const int32_t s = SystemArg(argc, args, 0);
    const int32_t e = EmitterArg(argc, args, 1, s);
    ParticleEmitter_SetRelative(s, e, B(argc, args, 2));
}

// The template argument picks one of two shared effect systems, the one above or the one below.
template <bool Above>
BUILTIN(F_EffectCreate) {
    UNUSED_RESULT;
    const int32_t kind = I(argc, args, 0);
    const float x = F(argc, args, 1), y = F(argc, args, 2);
    const int32_t size = I(argc, args, 3), colour = I(argc, args, 4);
    // An index of -1 means that the shared system has not been made yet, so the first effect
    // prepares it.
    if ((Above ? g_ParticleEffectAbove : g_ParticleEffectBelow) == -1) ParticleEffect_Prepare();
    // The global is read again, not kept from the test, because the preparation may just have set
    // it. Size and colour move ahead of the position in this call.
    ParticleEffect_Create(Above ? g_ParticleEffectAbove : g_ParticleEffectBelow, kind, size, colour, x, y);
}
BUILTIN(F_EffectCreateLayer) {
    UNUSED_RESULT;
    // Without the layer nothing is created; the error is already reported by then.
    CLayer* layer = Particle_GetLayerArg(argc, args, 0);
    if (!layer) return;
    ParticleEffect_CreateOnLayer(layer->m_id, I(argc, args, 1), F(argc, args, 2), F(argc, args, 3), I(argc, args, 4),
                                 I(argc, args, 5));
}
BUILTIN(F_EffectCreateDepth) {
    UNUSED_RESULT;
    const int32_t depth = I(argc, args, 0);
    CRoom* room = CLayerManager::GetTargetRoom();
    if (!room) return;
    // Uses a layer that is already at this depth and adds a dynamic one only when there is none. A
    // missing room, or a layer that could not be added, ends the call without a message.
    CLayer* layer = CLayerManager::GetLayerFromDepth(room, depth, true);
    if (!layer) layer = CLayerManager::AddDynamicLayer(room, depth);
    if (!layer) return;
    ParticleEffect_CreateOnLayer(layer->m_id, I(argc, args, 1), F(argc, args, 2), F(argc, args, 3), I(argc, args, 4),
                                 I(argc, args, 5));
}
BUILTIN(F_EffectClear) {
    UNUSED_RESULT;
    (void)argc, (void)args;
    ParticleEffect_ClearAll();
}

// One registration: script name, wrapper and number of arguments, with -1 for a wrapper that
// checks argc itself.
struct Row {
    const char* name;
    BuiltinFunction function;
    int args;
};

// The count includes the handles: part_emitter_region has 8, made of system, emitter, four floats
// and two whole numbers. Both spellings of colour point to the same wrapper, so a change to one
// name's row belongs in the other too.
const Row kRows[] = {
    {"part_type_create", F_TypeCreate, 0},
    {"part_type_destroy", F_TypeDestroy, 1},
    {"part_type_exists", F_TypeExists, 1},
    {"part_type_clear", F_TypeClear, 1},
    {"part_type_shape", F_TypeShape, 2},
    {"part_type_sprite", F_TypeSprite, 5},
    {"part_type_subimage", F_TypeSubimage, 2},
    {"part_type_size", F_TypeFour<ParticleType_SetSize>, 5},
    {"part_type_size_x", F_TypeFour<ParticleType_SetSizeX>, 5},
    {"part_type_size_y", F_TypeFour<ParticleType_SetSizeY>, 5},
    {"part_type_scale", F_TypeScale, 3},
    {"part_type_life", F_TypeLife, 3},
    {"part_type_step", F_TypeSpawn<ParticleType_SetStep>, 3},
    {"part_type_death", F_TypeSpawn<ParticleType_SetDeath>, 3},
    {"part_type_speed", F_TypeFour<ParticleType_SetSpeed>, 5},
    {"part_type_direction", F_TypeFour<ParticleType_SetDirection>, 5},
    {"part_type_orientation", F_TypeOrientation, 6},
    {"part_type_gravity", F_TypeGravity, 3},
    {"part_type_color_mix", F_TypeColourMix, 3},
    {"part_type_color_rgb", F_TypeColourSix<ParticleType_SetColourRGB>, 7},
    {"part_type_color_hsv", F_TypeColourSix<ParticleType_SetColourHSV>, 7},
    {"part_type_color1", F_TypeColour1, 2},
    {"part_type_color2", F_TypeColour2, 3},
    {"part_type_color3", F_TypeColour3, 4},
    {"part_type_colour_mix", F_TypeColourMix, 3},
    {"part_type_colour_rgb", F_TypeColourSix<ParticleType_SetColourRGB>, 7},
    {"part_type_colour_hsv", F_TypeColourSix<ParticleType_SetColourHSV>, 7},
    {"part_type_colour1", F_TypeColour1, 2},
    {"part_type_colour2", F_TypeColour2, 3},
    {"part_type_colour3", F_TypeColour3, 4},
    {"part_type_alpha1", F_TypeAlpha1, 2},
    {"part_type_alpha2", F_TypeAlpha2, 3},
    {"part_type_alpha3", F_TypeAlpha3, 4},
    {"part_type_blend", F_TypeBlend, 2},
    {"particle_get_info", F_ParticleGetInfo, 1},
    {"particle_exists", F_ParticleExists, 1},
    {"part_system_create", F_SystemCreate, -1},
    {"part_system_destroy", F_SystemDestroy, 1},
    {"part_system_exists", F_SystemExists, 1},
    {"part_system_clear", F_SystemClear, 1},
    {"part_system_draw_order", F_SystemDrawOrder, 2},
    {"part_system_depth", F_SystemDepth, 2},
    {"part_system_color", F_SystemColour, 3},
    {"part_system_colour", F_SystemColour, 3},
    {"part_system_position", F_SystemPosition, 3},
    {"part_system_angle", F_SystemAngle, 2},
    {"part_system_automatic_update", F_SystemFlag<ParticleSystem_SetAutoUpdate>, 2},
    {"part_system_automatic_draw", F_SystemFlag<ParticleSystem_SetAutoDraw>, 2},
    {"part_system_update", F_SystemUpdate, 1},
    {"part_system_drawit", F_SystemDrawit, 1},
    {"part_system_create_layer", F_SystemCreateLayer, -1},
    {"part_system_get_layer", F_SystemGetLayer, 1},
    {"part_system_layer", F_SystemLayer, 2},
    {"part_system_global_space", F_SystemFlag<ParticleSystem_SetGlobalSpace>, 2},
    {"part_system_get_info", F_SystemGetInfo, 1},
    {"part_particles_create", F_ParticlesCreate, 5},
    {"part_particles_create_color", F_ParticlesCreateColour, 6},
    {"part_particles_create_colour", F_ParticlesCreateColour, 6},
    {"part_particles_burst", F_ParticlesBurst, 4},
    {"part_particles_clear", F_ParticlesClear, 1},
    {"part_particles_count", F_ParticlesCount, 1},
    {"part_emitter_create", F_EmitterCreate, 1},
    {"part_emitter_destroy", F_EmitterDestroy, 2},
    {"part_emitter_destroy_all", F_EmitterDestroyAll, 1},
    {"part_emitter_enable", F_EmitterEnable, 3},
    {"part_emitter_exists", F_EmitterExists, 2},
    {"part_emitter_clear", F_EmitterClear, 2},
    {"part_emitter_region", F_EmitterRegion, 8},
    {"part_emitter_burst", F_EmitterEmit<ParticleEmitter_Burst>, 4},
    {"part_emitter_stream", F_EmitterEmit<ParticleEmitter_Stream>, 4},
    {"part_emitter_delay", F_EmitterTime<ParticleEmitter_SetDelay>, 5},
    {"part_emitter_interval", F_EmitterTime<ParticleEmitter_SetInterval>, 5},
    {"part_emitter_relative", F_EmitterRelative, 3},
    {"effect_create_below", F_EffectCreate<false>, 5},
    {"effect_create_above", F_EffectCreate<true>, 5},
    {"effect_create_layer", F_EffectCreateLayer, 6},
    {"effect_create_depth", F_EffectCreateDepth, 6},
    {"effect_clear", F_EffectClear, 0},
};
// Fails the build when a row is added or lost, so the number must be changed together with the
// table.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 78, "the particle built-ins are 78 rows");

// ---- descriptions
void Num(CObjectBase* s, const char* name, double v) { s->SetVarReal(name, v, 7); }
// Stores a script boolean, where Num stores a real; whole-number fields become doubles on their
// way through Num.
void Flag(CObjectBase* s, const char* name, bool v) { s->SetVarBool(name, v ? 1 : 0, 7); }

// Fills the holder without releasing what was in it, so callers pass a fresh or freed one. The
// pointer returned belongs to the holder.
CObjectBase* NewStruct(RValue* holder) {
    RValue_NewStruct(holder);
    InitPlainStruct(holder);
    return holder->pObj;
}

void DescribeType(CObjectBase* out, int32_t index) {
    const ParticleType* t = ParticleType_Get(index);
    if (!t) return;  // "parttype" stays undefined for a type that is gone
    RValue holder{};
    CObjectBase* s = NewStruct(&holder);
    Num(s, "ind", index);
    Num(s, "sprite", t->sprite);
    Num(s, "frame", t->frame);
    Flag(s, "animate", t->animate);
    Flag(s, "stretch", t->stretch);
    Flag(s, "random", t->random);
    Num(s, "shape", t->shape);
    // Pairs of script name and value, with ints widened to double so that one array and one loop
    // cover both kinds of field.
    const std::pair<const char*, double> numbers[] = {
        {"size_xmin", t->size_xmin},   {"size_xmax", t->size_xmax},       {"size_ymin", t->size_ymin},
        {"size_ymax", t->size_ymax},   {"size_xincr", t->size_xincr},     {"size_yincr", t->size_yincr},
        {"size_xwiggle", t->size_xwiggle}, {"size_ywiggle", t->size_ywiggle}, {"xscale", t->xscale},
        {"yscale", t->yscale},         {"life_min", t->life_min},         {"life_max", t->life_max},
        {"death_type", t->death_type}, {"death_number", t->death_number}, {"step_type", t->step_type},
        {"step_number", t->step_number}, {"speed_min", t->speed_min},     {"speed_max", t->speed_max},
        {"speed_incr", t->speed_incr}, {"speed_wiggle", t->speed_wiggle}, {"dir_min", t->dir_min},
        {"dir_max", t->dir_max},       {"dir_incr", t->dir_incr},         {"dir_wiggle", t->dir_wiggle},
        {"grav_amount", t->grav_amount}, {"grav_dir", t->grav_dir},       {"ang_min", t->ang_min},
        {"ang_max", t->ang_max},       {"ang_incr", t->ang_incr},         {"ang_wiggle", t->ang_wiggle}};
    for (const auto& [name, value] : numbers) Num(s, name, value);
    Flag(s, "ang_relative", t->ang_relative);
    // Script names count from 1, the array from 0: color1 is colour[0].
    Num(s, "color1", t->colour[0]);
    Num(s, "color2", t->colour[1]);
    Num(s, "color3", t->colour[2]);
    Num(s, "alpha1", t->alpha1);
    Num(s, "alpha2", t->alpha2);
    Num(s, "alpha3", t->alpha3);
    Flag(s, "additive", t->additive);
    out->SetVarValue("parttype", &holder, 7);
    // Ends this function's own hold on the struct, so `s` must not be used past this point.
    RValue_Free(&holder);
}

// Builds the struct directly in the given array element. A missing name is shown as an empty
// string.
void DescribeEmitter(RValue* cell, const ParticleEmitter* e) {
    CObjectBase* s = NewStruct(cell);
    s->SetVarString("name", e->name ? e->name : "", 7);
    Num(s, "mode", e->mode);
    Num(s, "number", e->number);
    Flag(s, "relative", e->relative);
    Num(s, "delay_min", e->delayMin);
    Num(s, "delay_max", e->delayMax);
    Num(s, "delay_unit", e->delayUnit);
    Num(s, "interval_min", e->intervalMin);
    Num(s, "interval_max", e->intervalMax);
    Num(s, "interval_unit", e->intervalUnit);
    Num(s, "xmin", e->xmin);
    Num(s, "xmax", e->xmax);
    Num(s, "ymin", e->ymin);
    Num(s, "ymax", e->ymax);
    Num(s, "distribution", e->distribution);
    Num(s, "shape", e->shape);
    Flag(s, "enabled", e->enabled);
    // Nests the type under "parttype"; the emitter itself holds only the type's index.
    DescribeType(s, e->type);
}

}  // namespace

// Collects everything into locals first and touches the result only when the index is known to be
// good, so an unknown system or asset leaves the result unchanged.
void Particle_GetInfo(RValue& result, int32_t index, bool instance) {
    std::vector<const ParticleEmitter*> emitters;
    const char* name = "";
    double x = 0, y = 0;
    bool oldToNew = true, global = false;
    if (instance) {
        const ParticleSystem* s = ParticleSystem_Get(index);
        if (!s) return;
        // A live system takes its name from the asset it was made from; one without an asset has
        // an empty name.
        if (const ParticleSystemAsset* a = ParticleSystemAsset_Get(s->asset)) name = a->name ? a->name : "";
        x = s->x;
        y = s->y;
        oldToNew = s->oldToNew;
        global = s->globalSpace;
        // Live order, which for a system made from an asset is the reverse of the asset's list:
        // asset emitters 4 and 7 are described as 7, then 4.
        for (int32_t i = 0; i < s->emitterCount; ++i) emitters.push_back(s->emitters[i]);
    } else {
        const ParticleSystemAsset* a = ParticleSystemAsset_Get(index);
        if (!a) return;
        name = a->name ? a->name : "";
        x = a->xorigin;
        y = a->yorigin;
        // The same rule as in ParticleSystem_Create: a draw order of 0 means old to new.
        oldToNew = a->drawOrder == 0;
        global = a->globalSpace;
        // Entries without an emitter asset are left out, so the array can be shorter than the
        // asset's emitter count.
        for (int32_t i = 0; i < a->emitterCount; ++i)
            if (const ParticleEmitter* e = ParticleEmitterAsset_Get(a->emitters[i])) emitters.push_back(e);
    }
    RValue_Free(&result);
    CObjectBase* info = NewStruct(&result);
    info->SetVarString("name", name, 7);
    Num(info, "xorigin", x);
    Num(info, "yorigin", y);
    Flag(info, "oldtonew", oldToNew);
    Flag(info, "global_space", global);
    RValue list{};
    // Sized from the collected list, so the loop below stays within the array; with no emitters
    // the script gets an empty one.
    list.pArray = Array_New(static_cast<int32_t>(emitters.size()));
    list.flags = 0;
    list.kind = KIND_ARRAY;
    for (size_t i = 0; i < emitters.size(); ++i) DescribeEmitter(&list.pArray->m_pArray[i], emitters[i]);
    info->SetVarValue("emitters", &list, 7);
    // Drops the local hold on the array once the struct has been given the value.
    RValue_Free(&list);
}

// The table is the single source: a built-in added as a row needs no further registration code
// here.
void Particle_InitFunctions() {
    for (const Row& row : kRows) RegisterBuiltinFunction(row.name, row.function, row.args);
}
