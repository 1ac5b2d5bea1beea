// The audio built-ins: each reads its arguments, calls the engine's audio
// interface and turns the answer into a script value. With audio off the
// interface answers its neutral values, which the built-ins pass on.
//
// Sections: results and readers, listener, emitters, playing, sound controls,
// system and music, groups, buffer sounds and queues, recording, sync groups
// and streams, buses and levels, registration.
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_Object.h"
#include "Run/Run_Registrars.h"
#include "Base/Run_Options.h"
#include "Sound/Audio_Interface.h"

#include <cmath>
#include <vector>

namespace {

// ---------------------------------------------------------------- results and readers
void SetInt32(RValue& result, int32_t value) {
    RValue_Free(&result);
    // The payload fields share storage, so clearing all 64 bits first leaves no old bits beside
    // the 32-bit integer.
    result.v64 = 0;
    result.v32 = value;
    result.flags = 0;
    result.kind = KIND_INT32;
}

void SetRef(RValue& result, int32_t type, int32_t index) {
    RValue_Free(&result);
    // The cast keeps an index of -1 as the 32-bit pattern 0xFFFFFFFF, so a failed creation is
    // still a reference of the right type, holding index -1.
    result.v64 = RefType_Encode(type, static_cast<uint32_t>(index));
    result.flags = 0;
    result.kind = KIND_REF;
}

// A null object is allowed and still gets the object kind. That is the form in which
// audio_bus_create answers with audio off, and BusArg recognises it.
void SetObject(RValue& result, CObjectBase* object) {
    RValue_Free(&result);
    result.pObj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

// The result becomes a complete array before the loop, because RValue_ArraySet stores its elements
// through it. An empty list therefore gives an empty array, not undefined.
void SetIdArray(RValue& result, const std::vector<int32_t>& ids, bool asReals) {
    RValue_Free(&result);
    RValueArray* array = RValueArray_Create();
    array->m_owner = g_CurrentArrayOwner;
    result.pArray = array;
    result.flags = 0;
    result.kind = KIND_ARRAY;
    for (size_t i = 0; i < ids.size(); ++i) {
        RValue element;
        element.v64 = 0;
        element.flags = 0;
        // The caller picks the element kind: group assets are stored as 32-bit integers, the
        // emitters of a bus as reals.
        if (asReals) {
            element.val = ids[i];
            element.kind = KIND_NUMBER;
        } else {
            element.v32 = ids[i];
            element.kind = KIND_INT32;
        }
        RValue_ArraySet(&result, &element, nullptr, static_cast<int32_t>(i));
    }
}

// A sound argument, strict: undefined, objects and other references raise the
// reader's error; with validation a number naming no sound raises too.
// Validation is skipped with audio off, where no sound exists.
int32_t SoundArg(int argc, RValue* args, int index, bool validated) {
    // The existence test is handed to the reader as a function pointer, and null means that the
    // number is not looked up. The type check stays in force either way.
    const bool check = validated && !Audio_IsOff();
    return QBGetRefChecked(argc, args, index, REFTYPE_SOUND, check ? &Audio_SoundExists : nullptr, 0, 0);
}

// A sound argument, lenient: anything that is not a sound or number is -1.
int32_t SoundArgLenient(int argc, RValue* args, int index) {
    return QBGetRefValue(argc, args, index, REFTYPE_SOUND, 1);
}

// The function name comes from the built-in that is running, so this may be called only from
// within one. Positions are counted from 1 in the text: index 1 is reported as argument 2.
void RaiseIncorrectType(int index, const RValue& value, const char* expected) {
    RuntimeError_Printf("%s argument %d incorrect type (%s) expecting a %s", Function_GetName(g_pCurrentBuiltin),
                        index + 1, RValue_KindName(&value), expected);
}

// A struct argument; other values raise the type error (null after it).
CObjectBase* StructArg(int argc, RValue* args, int index) {
    const RValue* value = QBGetArgument(argc, args, index);
    // The object kind covers more than structs, so the object's own kind is tested too. The null
    // test has to come before it, since the pointer is handed on.
    if (KindOf(*value) == KIND_OBJECT && value->pObj &&
        ObjectBase_GetObjectKind(value->pObj) == OBJECT_KIND_STRUCT)
        return value->pObj;
    RaiseIncorrectType(index, *value, "Struct");
    return nullptr;
}

// An AudioBus struct argument; anything else raises the type error. With audio
// off the null struct that audio_bus_main reads as is "no bus" (null, no error).
CObjectBase* BusArg(int argc, RValue* args, int index) {
    const RValue* value = QBGetArgument(argc, args, index);
    // An object counts as a bus when the audio interface finds a bus id for it; a struct that
    // merely resembles one does not pass.
    if (KindOf(*value) == KIND_OBJECT && value->pObj && Audio_BusIdOf(value->pObj) >= 0) return value->pObj;
    // Callers get null both here and after the error below, and treat the two alike by leaving the
    // audio state alone.
    if (KindOf(*value) == KIND_OBJECT && !value->pObj && Audio_IsOff()) return nullptr;
    RaiseIncorrectType(index, *value, "AudioBus");
    return nullptr;
}

// ---------------------------------------------------------------- listener
void F_ListenerPosition(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // This form has no listener argument and acts on listener 0. Script reals are narrowed to
    // single precision for the interface.
    Audio_SetListenerPosition(0, static_cast<float>(QBGetReal(argc, args, 0)), static_cast<float>(QBGetReal(argc, args, 1)),
                              static_cast<float>(QBGetReal(argc, args, 2)));
}
void F_ListenerVelocity(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    Audio_SetListenerVelocity(0, static_cast<float>(QBGetReal(argc, args, 0)), static_cast<float>(QBGetReal(argc, args, 1)),
                              static_cast<float>(QBGetReal(argc, args, 2)));
}
// Shared by both orientation built-ins. The six components start at first, which is 0 when no
// listener is passed and 1 when the listener index comes before them.
void ListenerOrientation(int32_t listener, int argc, RValue* args, int first) {
    float v[6];
    for (int i = 0; i < 6; ++i) v[i] = static_cast<float>(QBGetReal(argc, args, first + i));
    Audio_SetListenerOrientation(listener, v[0], v[1], v[2], v[3], v[4], v[5]);
}
void F_ListenerOrientation(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    ListenerOrientation(0, argc, args, 0);
}
void F_ListenerSetPosition(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The index is read in its own statement so that it comes first: C++ leaves open the order in
    // which the arguments of one call are evaluated. Other built-ins here read their ids apart for
    // the same effect.
    const int32_t listener = QBGetInt32(argc, args, 0);
    Audio_SetListenerPosition(listener, static_cast<float>(QBGetReal(argc, args, 1)),
                              static_cast<float>(QBGetReal(argc, args, 2)), static_cast<float>(QBGetReal(argc, args, 3)));
}
void F_ListenerSetVelocity(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t listener = QBGetInt32(argc, args, 0);
    Audio_SetListenerVelocity(listener, static_cast<float>(QBGetReal(argc, args, 1)),
                              static_cast<float>(QBGetReal(argc, args, 2)), static_cast<float>(QBGetReal(argc, args, 3)));
}
void F_ListenerSetOrientation(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    ListenerOrientation(QBGetInt32(argc, args, 0), argc, args, 1);
}
// The answer is stored as a 32-bit integer, while the count and info built-ins below answer with
// reals.
void F_ListenerGetData(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetInt32(result, Audio_GetListenerData(QBGetInt32(argc, args, 0)));
}
void F_GetListenerCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, Audio_GetListenerCount());
}
void F_GetListenerInfo(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_GetListenerInfo(QBGetInt32(argc, args, 0)));
}
void F_GetListenerMask(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The mask is unsigned but script integers are signed, so the bits are kept and the sign may
    // change: a mask of 0x80000000 reads as -2147483648.
    SetInt32(result, static_cast<int32_t>(Audio_GetListenerMask()));
}
void F_SetListenerMask(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Read as unsigned, so that bit 31 can be used for a listener like the other bits.
    Audio_SetListenerMask(QBGetUint32(argc, args, 0));
}
void F_MasterGain(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Sets the gain of listener 0; audio_set_master_gain takes the listener as an argument.
    Audio_SetMasterGain(0, static_cast<float>(QBGetReal(argc, args, 0)));
}
void F_SetMasterGain(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t listener = QBGetInt32(argc, args, 0);
    Audio_SetMasterGain(listener, static_cast<float>(QBGetReal(argc, args, 1)));
}
void F_GetMasterGain(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_GetMasterGain(QBGetInt32(argc, args, 0)));
}
void F_FalloffSetModel(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The model number goes to the interface as it is, with no range check here.
    Audio_SetFalloffModel(QBGetInt32(argc, args, 0));
}

// ---------------------------------------------------------------- emitters
void F_EmitterCreate(RValue& result, CInstance*, CInstance*, int, RValue*) { SetInt32(result, Audio_CreateEmitter()); }
void F_EmitterFree(RValue&, CInstance*, CInstance*, int argc, RValue* args) { Audio_FreeEmitter(QBGetInt32(argc, args, 0)); }
void F_EmitterExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, Audio_EmitterExists(QBGetInt32(argc, args, 0)));
}
void F_EmitterPosition(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = QBGetInt32(argc, args, 0);
    // The id is passed on without an existence test, so an unknown emitter is left for the
    // interface to handle. The same holds for the other emitter setters.
    Audio_SetEmitterPosition(id, static_cast<float>(QBGetReal(argc, args, 1)), static_cast<float>(QBGetReal(argc, args, 2)),
                             static_cast<float>(QBGetReal(argc, args, 3)));
}
void F_EmitterVelocity(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = QBGetInt32(argc, args, 0);
    Audio_SetEmitterVelocity(id, static_cast<float>(QBGetReal(argc, args, 1)), static_cast<float>(QBGetReal(argc, args, 2)),
                             static_cast<float>(QBGetReal(argc, args, 3)));
}
void F_EmitterFalloff(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = QBGetInt32(argc, args, 0);
    Audio_SetEmitterFalloff(id, static_cast<float>(QBGetReal(argc, args, 1)), static_cast<float>(QBGetReal(argc, args, 2)),
                            static_cast<float>(QBGetReal(argc, args, 3)));
}
void F_EmitterGain(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = QBGetInt32(argc, args, 0);
    // The gain is not clamped here, unlike the optional gain of the play built-ins, which goes
    // through OptionalLevel.
    Audio_SetEmitterGain(id, static_cast<float>(QBGetReal(argc, args, 1)));
}
void F_EmitterPitch(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = QBGetInt32(argc, args, 0);
    Audio_SetEmitterPitch(id, static_cast<float>(QBGetReal(argc, args, 1)));
}
// One body serves the x, y and z getters: the interface delivers the whole position and Axis picks
// a component. As a template argument it gives each getter its own plain function for the
// registration table. Axis must be 0, 1 or 2.
template <int Axis>
void F_EmitterGetPosition(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float p[3];
    Audio_GetEmitterPosition(QBGetInt32(argc, args, 0), &p[0], &p[1], &p[2]);
    Result_SetReal(result, p[Axis]);
}
// Works like the position getter, with Axis 0, 1 and 2 serving the vx, vy and vz built-ins.
template <int Axis>
void F_EmitterGetVelocity(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float v[3];
    Audio_GetEmitterVelocity(QBGetInt32(argc, args, 0), &v[0], &v[1], &v[2]);
    Result_SetReal(result, v[Axis]);
}
void F_EmitterGetGain(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_GetEmitterGain(QBGetInt32(argc, args, 0)));
}
void F_EmitterGetPitch(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_GetEmitterPitch(QBGetInt32(argc, args, 0)));
}
void F_EmitterGetListenerMask(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The mask keeps its bits but may read as negative, as with audio_get_listener_mask.
    SetInt32(result, static_cast<int32_t>(Audio_GetEmitterListenerMask(QBGetInt32(argc, args, 0))));
}
void F_EmitterSetListenerMask(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = QBGetInt32(argc, args, 0);
    Audio_SetEmitterListenerMask(id, QBGetUint32(argc, args, 1));
}
void F_EmitterBus(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = QBGetInt32(argc, args, 0);
    // The emitter keeps its bus when the argument is refused, and also when it is the null struct
    // of a runtime with audio off.
    if (CObjectBase* bus = BusArg(argc, args, 1)) Audio_SetEmitterBus(id, bus);
}
void F_EmitterGetBus(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Hands the script the bus object itself, the kind of value that audio_emitter_bus takes.
    SetObject(result, Audio_GetEmitterBus(QBGetInt32(argc, args, 0)));
}

// ---------------------------------------------------------------- playing
// Gain, offset and pitch as given, rounded to single precision; negative or NaN is 0.
double OptionalLevel(int argc, RValue* args, int index) {
    // The value is narrowed before the test, so 0.1 comes back as about 0.100000001. The test is
    // written as >= because a comparison with NaN is false, which sends NaN to 0 together with the
    // negatives.
    const float value = static_cast<float>(QBGetReal(argc, args, index));
    return value >= 0.0f ? static_cast<double>(value) : 0.0;
}

// The optional trailing arguments at p..p+3, read only when the count lies in p+1..p+4.
void ReadOptional(SoundPlayParams& params, int argc, RValue* args, int p) {
    // Beyond the upper limit every optional argument is ignored, not just the surplus. For
    // audio_play_sound p is 3, so 4 to 7 arguments are read, while a call with 8 plays with the
    // defaults.
    if (argc < p + 1 || argc > p + 4) return;
    // An undefined argument counts as absent and keeps the value already in params, so a script
    // can skip the gain and still set the pitch. The index is compared with argc first to avoid
    // reading past the arguments.
    auto present = [&](int index) { return index < argc && KindOf(args[index]) != KIND_UNDEFINED; };
    if (present(p)) params.gain = OptionalLevel(argc, args, p);
    if (present(p + 1)) params.offset = OptionalLevel(argc, args, p + 1);
    if (present(p + 2)) params.pitch = OptionalLevel(argc, args, p + 2);
    // The mask is a set of bits, so it is read as unsigned and does not pass through
    // OptionalLevel.
    if (present(p + 3)) params.listenerMask = QBGetUint32(argc, args, p + 3);
}

// Registered with a variable count, so the minimum is checked here before any argument is read.
// Too few arguments raise an error and leave the result untouched.
void F_PlaySound(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 3) {
        RuntimeError_Printf("audio_play_sound requires at least 3 arguments");
        return;
    }
    SoundPlayParams params;
    // The mode tells Audio_PlaySound which fields count: 0 plays without a place, 1 at the
    // coordinates in params and 2 on an emitter.
    params.mode = 0;
    params.sound = SoundArg(argc, args, 0, true);
    params.priority = QBGetReal(argc, args, 1);
    params.loop = QBGetBool(argc, args, 2);
    // The three required arguments take indices 0 to 2, so the optional ones start at 3.
    ReadOptional(params, argc, args, 3);
    Result_SetReal(result, Audio_PlaySound(params));
}

// The emitter comes first here, and loop comes before priority, the reverse of audio_play_sound.
void F_PlaySoundOn(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 4) {
        RuntimeError_Printf("audio_play_sound_on requires at least 4 arguments");
        return;
    }
    SoundPlayParams params;
    params.mode = 2;
    params.emitter = QBGetInt32(argc, args, 0);
    // Read without validation, so a number that names no sound raises nothing here and goes on to
    // Audio_PlaySound.
    params.sound = SoundArg(argc, args, 1, false);
    params.loop = QBGetBool(argc, args, 2);
    params.priority = QBGetReal(argc, args, 3);
    // The emitter's mask has to be set before the optional arguments are read, so that a mask
    // passed by the script replaces it. An id without an emitter keeps the default mask.
    if (Audio_EmitterExists(params.emitter)) params.listenerMask = Audio_GetEmitterListenerMask(params.emitter);
    ReadOptional(params, argc, args, 4);
    Result_SetReal(result, Audio_PlaySound(params));
}

// Argument order is sound, x, y, z, falloff reference, maximum and factor, loop, priority. These
// nine fill indices 0 to 8, so the optional ones start at 9 and up to 13 arguments are read.
void F_PlaySoundAt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 9) {
        RuntimeError_Printf("audio_play_sound_at requires at least 9 arguments");
        return;
    }
    SoundPlayParams params;
    params.mode = 1;
    params.sound = SoundArg(argc, args, 0, true);
    params.loop = QBGetBool(argc, args, 7);
    params.priority = QBGetReal(argc, args, 8);
    params.x = static_cast<float>(QBGetReal(argc, args, 1));
    params.y = static_cast<float>(QBGetReal(argc, args, 2));
    params.z = static_cast<float>(QBGetReal(argc, args, 3));
    params.falloffReference = static_cast<float>(QBGetReal(argc, args, 4));
    params.falloffMaximum = static_cast<float>(QBGetReal(argc, args, 5));
    params.falloffFactor = static_cast<float>(QBGetReal(argc, args, 6));
    ReadOptional(params, argc, args, 9);
    Result_SetReal(result, Audio_PlaySound(params));
}

// Takes its settings from one object instead of a list of arguments, so no mode is set here and
// FromStruct has to fill in what the play call needs.
void F_PlaySoundExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* value = QBGetArgument(argc, args, 0);
    // Both tests come before FromStruct, since a value can have the object kind and still hold a
    // null pointer.
    if (KindOf(*value) != KIND_OBJECT || !value->pObj) {
        RuntimeError_Printf("Error: audio_play_sound_ext -> argument must be a struct");
        return;
    }
    SoundPlayParams params;
    params.FromStruct(value->pObj);
    Result_SetReal(result, Audio_PlaySound(params));
}

// ---------------------------------------------------------------- sound controls
int32_t Id(int argc, RValue* args) { return QBGetInt32(argc, args, 0); }

void F_StopSound(RValue&, CInstance*, CInstance*, int argc, RValue* args) { Audio_StopSound(Id(argc, args)); }
void F_PauseSound(RValue&, CInstance*, CInstance*, int argc, RValue* args) { Audio_PauseSound(Id(argc, args)); }
void F_ResumeSound(RValue&, CInstance*, CInstance*, int argc, RValue* args) { Audio_ResumeSound(Id(argc, args)); }
void F_StopAll(RValue&, CInstance*, CInstance*, int, RValue*) { Audio_StopAll(false); }
void F_PauseAll(RValue&, CInstance*, CInstance*, int, RValue*) { Audio_PauseAll(); }
void F_ResumeAll(RValue&, CInstance*, CInstance*, int, RValue*) { Audio_ResumeAll(); }
void F_IsPlaying(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Answers 1 or 0 as a number, as do the paused, exists and playable queries. The loop query
    // further down answers with a bool value instead.
    Result_SetReal(result, Audio_IsPlaying(Id(argc, args)) ? 1.0 : 0.0);
}
void F_IsPaused(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_IsPaused(Id(argc, args)) ? 1.0 : 0.0);
}
void F_Exists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Uses the lenient reader so that asking about undefined or an object answers 0 instead of
    // raising. That lets scripts use it to test a value of unknown origin.
    Result_SetReal(result, Audio_SoundExists(SoundArgLenient(argc, args, 0)) ? 1.0 : 0.0);
}
void F_SoundIsPlayable(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Asks the same question as audio_exists but reads the id with the plain integer reader, so
    // the two can differ for arguments that are not numbers.
    Result_SetReal(result, Audio_SoundExists(Id(argc, args)) ? 1.0 : 0.0);
}
void F_GetType(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_GetSoundType(Id(argc, args)));
}
void F_GetName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // A name is stored with the string setter, since the shared setters cover only numbers and
    // bools.
    RValue_SetString(&result, Audio_GetSoundName(Id(argc, args)));
}
void F_SoundLength(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_GetSoundLength(Id(argc, args)));
}
void F_SoundGain(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = Id(argc, args);
    // Id and gain are read in separate statements, which fixes the order in which the arguments
    // are examined: left to right, with the third one read last.
    const float gain = QBGetFloat(argc, args, 1);
    Audio_SetSoundGain(id, gain, QBGetInt32(argc, args, 2));
}
void F_SoundGetGain(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_GetSoundGain(Id(argc, args)));
}
void F_SoundPitch(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = Id(argc, args);
    // The pitch is narrowed to single precision, so a value read back can differ slightly from the
    // one the script passed.
    Audio_SetSoundPitch(id, QBGetFloat(argc, args, 1));
}
void F_SoundGetPitch(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_GetSoundPitch(Id(argc, args)));
}
void F_SoundSetTrackPosition(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = Id(argc, args);
    // The position is passed on unchecked; it is not compared with the length of the sound here.
    Audio_SetTrackPosition(id, QBGetFloat(argc, args, 1));
}
void F_SoundGetTrackPosition(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_GetTrackPosition(Id(argc, args)));
}
void F_SoundLoop(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = Id(argc, args);
    // The flag is read as a bool, so it follows the script's own rules for truth.
    Audio_SetSoundLoop(id, QBGetBool(argc, args, 1));
}
void F_SoundGetLoop(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, Audio_GetSoundLoop(Id(argc, args)));
}
void F_SoundLoopStart(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = Id(argc, args);
    // Loop points are passed on as doubles, while gain, pitch and track position are narrowed to
    // float. Start and end are set by separate calls and are not compared with each other here.
    Audio_SetLoopStart(id, QBGetReal(argc, args, 1));
}
void F_SoundGetLoopStart(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_GetLoopStart(Id(argc, args)));
}
void F_SoundLoopEnd(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = Id(argc, args);
    // Can be called before or after the start is set, as far as this layer is concerned, since
    // neither call looks at the other point.
    Audio_SetLoopEnd(id, QBGetReal(argc, args, 1));
}
void F_SoundGetLoopEnd(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_GetLoopEnd(Id(argc, args)));
}
void F_SoundGetListenerMask(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Converted bit for bit like the other masks, so a mask with bit 31 set reads as a negative
    // integer.
    SetInt32(result, static_cast<int32_t>(Audio_GetSoundListenerMask(Id(argc, args))));
}
void F_SoundSetListenerMask(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = Id(argc, args);
    Audio_SetSoundListenerMask(id, QBGetUint32(argc, args, 1));
}

// ---------------------------------------------------------------- system and music
void F_System(RValue& result, CInstance*, CInstance*, int, RValue*) { SetInt32(result, Audio_GetSystem()); }
void F_SystemIsAvailable(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetBool(result, Audio_IsAvailable());
}
// Answers true without asking the interface, so it says nothing about whether audio is on;
// audio_system_is_available does ask.
void F_SystemIsInitialised(RValue& result, CInstance*, CInstance*, int, RValue*) { Result_SetBool(result, true); }
// The count is the first argument, so the id reader serves here too although the number is no id.
void F_ChannelNum(RValue&, CInstance*, CInstance*, int argc, RValue* args) { Audio_SetChannelCount(Id(argc, args)); }
void F_Debug(RValue&, CInstance*, CInstance*, int argc, RValue* args) { Audio_SetDebug(QBGetBool(argc, args, 0)); }
// The music built-ins stay registered so that scripts calling them still run. Each writes a notice
// to the console, ignores its arguments and changes nothing in the audio engine.
void F_PlayMusic(RValue&, CInstance*, CInstance*, int, RValue*) {
    LogConsole.Output("audio_play_music :: deprecated function\n");
}
void F_StopMusic(RValue&, CInstance*, CInstance*, int, RValue*) {
    LogConsole.Output("audio_stop_music :: deprecated function\n");
}
void F_PauseMusic(RValue&, CInstance*, CInstance*, int, RValue*) {
    LogConsole.Output("audio_pause_music :: deprecated function\n");
}
void F_ResumeMusic(RValue&, CInstance*, CInstance*, int, RValue*) {
    LogConsole.Output("audio_resume_music :: deprecated function\n");
}
void F_MusicIsPlaying(RValue& result, CInstance*, CInstance*, int, RValue*) {
    LogConsole.Output("audio_music_is_playing :: deprecated function\n");
    // This one is a query, so it also stores a definite false for scripts that branch on the
    // answer.
    Result_SetBool(result, false);
}
void F_MusicGain(RValue&, CInstance*, CInstance*, int, RValue*) {
    LogConsole.Output("audio_music_gain :: deprecated function\n");
}

// ---------------------------------------------------------------- groups
void F_GroupLoad(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The bool is the interface's answer to the request. Whether the group is loaded, and how far
    // it has come, are separate queries below.
    Result_SetBool(result, Audio_LoadGroup(Id(argc, args)));
}
void F_GroupUnload(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, Audio_UnloadGroup(Id(argc, args)));
}
void F_GroupIsLoaded(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, Audio_IsGroupLoaded(Id(argc, args)));
}
void F_GroupLoadProgress(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The progress is passed on unchanged, in whatever range the interface uses.
    Result_SetReal(result, Audio_GetGroupLoadProgress(Id(argc, args)));
}
void F_GroupName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_SetString(&result, Audio_GetGroupName(Id(argc, args)));
}
void F_GroupStopAll(RValue&, CInstance*, CInstance*, int argc, RValue* args) { Audio_StopGroup(Id(argc, args)); }
void F_GroupSetGain(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = Id(argc, args);
    // Takes its arguments in the order of audio_sound_gain: id, gain as a float, then an integer.
    const float gain = QBGetFloat(argc, args, 1);
    Audio_SetGroupGain(id, gain, QBGetInt32(argc, args, 2));
}
void F_GroupGetGain(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_GetGroupGain(Id(argc, args)));
}
void F_GroupGetAssets(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The elements are plain 32-bit integers, not sound references, so they suit the built-ins
    // that read ids as integers.
    SetIdArray(result, Audio_GetGroupSounds(Id(argc, args)), false);
}
void F_SoundGetAudioGroup(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    SetInt32(result, Audio_GetSoundGroup(Id(argc, args)));
}

// ---------------------------------------------------------------- buffer sounds and queues
void F_CreateBufferSound(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t a[6];
    // The arguments are read before the test for audio off, so a wrong type is reported the same
    // way whether audio is on or not. The built-ins below keep to that order.
    for (int i = 0; i < 6; ++i) a[i] = QBGetInt32(argc, args, i);
    const int32_t id = Audio_IsOff() ? -1 : Audio_CreateBufferSoundFromBuffer(a[0], a[1], a[2], a[3], a[4], a[5]);
    // With audio off the script gets a sound reference holding -1, so the type of the answer does
    // not depend on the audio state.
    SetRef(result, REFTYPE_SOUND, id);
}
void F_FreeBufferSound(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The test for audio off comes first and cuts the expression short, so the interface is not
    // called and the answer is false. The other && answers in these sections work the same way.
    Result_SetBool(result, !Audio_IsOff() && Audio_FreeBufferSound(Id(argc, args)));
}
void F_CreatePlayQueue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Each argument is read in its own statement, since reading them inside the call would leave
    // their order to the compiler.
    const int32_t format = QBGetInt32(argc, args, 0);
    const int32_t rate = QBGetInt32(argc, args, 1);
    const int32_t channels = QBGetInt32(argc, args, 2);
    // A play queue is answered as a plain integer, whereas a buffer sound is answered as a sound
    // reference. With audio off it is -1.
    SetInt32(result, Audio_IsOff() ? -1 : Audio_CreatePlayQueue(format, rate, channels));
}
void F_FreePlayQueue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, !Audio_IsOff() && Audio_FreePlayQueue(Id(argc, args)));
}
void F_QueueSound(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The four integers are passed on in script order; their meaning and limits are left to the
    // interface.
    int32_t a[4];
    for (int i = 0; i < 4; ++i) a[i] = QBGetInt32(argc, args, i);
    SetInt32(result, Audio_IsOff() ? -1 : Audio_QueueSound(a[0], a[1], a[2], a[3]));
}

// ---------------------------------------------------------------- recording
void F_StartRecording(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t device = Id(argc, args);
    // With audio off the answer is -1, and the device number has still been read and type-checked.
    SetInt32(result, Audio_IsOff() ? -1 : Audio_StartRecording(device));
}
void F_StopRecording(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t handle = Id(argc, args);
    SetInt32(result, Audio_IsOff() ? -1 : Audio_StopRecording(handle));
}
void F_GetRecorderCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The || is evaluated before the ?:, so either wallpaper mode or audio off gives 0 and the
    // recorders are not counted.
    SetInt32(result, g_RunnerOptions.wallpaper || Audio_IsOff() ? 0 : Audio_GetRecorderCount());
}
void F_GetRecorderInfo(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t index = Id(argc, args);
    // The answer is a reference to a ds_map, holding -1 with audio off. A script has to check for
    // that before reading the map.
    SetRef(result, REFTYPE_DS_MAP, Audio_IsOff() ? -1 : Audio_GetRecorderInfo(index));
}

// ---------------------------------------------------------------- sync groups and streams
void F_CreateSyncGroup(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The flag is read as an integer and compared with 0, so 1 loops while 0 and negative numbers
    // do not.
    const bool loop = QBGetInt32(argc, args, 0) > 0;
    SetInt32(result, Audio_IsOff() ? -1 : Audio_CreateSyncGroup(loop));
}
void F_DestroySyncGroup(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t group = Id(argc, args);
    // There is no result to store, so with audio off the call ends once its argument has been
    // read.
    if (!Audio_IsOff()) Audio_DestroySyncGroup(group);
}
void F_PlayInSyncGroup(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t group = Id(argc, args);
    // With audio on, a number that names no sound raises here. With audio off that check is
    // skipped and the answer below is -1.
    const int32_t sound = SoundArg(argc, args, 1, true);
    SetInt32(result, Audio_IsOff() ? -1 : Audio_PlayInSyncGroup(group, sound));
}
// One body serves start, stop, pause and resume. The interface function is a template argument, so
// each use in the table is a distinct plain function with the signature registration needs, and
// all four share the same test for audio off.
template <void (*Op)(int32_t)>
void F_SyncGroupOp(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t group = Id(argc, args);
    if (!Audio_IsOff()) Op(group);
}
void F_SyncGroupGetTrackPos(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t group = Id(argc, args);
    // A silent runtime answers 0, the same as a group standing at its beginning, so a script
    // cannot tell the two apart from this value.
    Result_SetReal(result, Audio_IsOff() ? 0.0 : Audio_GetSyncGroupTrackPos(group));
}
void F_SyncGroupIsPlaying(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t group = Id(argc, args);
    // False covers both a group that is not playing and audio being off.
    Result_SetBool(result, !Audio_IsOff() && Audio_IsSyncGroupPlaying(group));
}
void F_SyncGroupIsPaused(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t group = Id(argc, args);
    Result_SetBool(result, !Audio_IsOff() && Audio_IsSyncGroupPaused(group));
}
void F_SyncGroupDebug(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Calls the interface without testing for audio off, then stores 0 so that the script gets a
    // defined number.
    Audio_SetSyncGroupDebug(Id(argc, args));
    Result_SetReal(result, 0.0);
}
void F_CreateStream(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The path is used straight from the argument and is not copied here. It is read even with
    // audio off, so a wrong type still raises.
    const char* path = QBGetString(argc, args, 0);
    SetRef(result, REFTYPE_SOUND, Audio_IsOff() ? -1 : Audio_CreateStream(path));
}
void F_DestroyStream(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = Id(argc, args);
    // Answers with the interface's number, or -1 with audio off, so the answer is a real and not a
    // bool.
    Result_SetReal(result, Audio_IsOff() ? -1.0 : Audio_DestroyStream(id));
}

// ---------------------------------------------------------------- buses and levels
void F_BusCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // With audio off the result is an object value with a null pointer. BusArg accepts exactly
    // that form, so scripts can pass it to the other bus built-ins without an error.
    SetObject(result, Audio_IsOff() ? nullptr : Audio_CreateBus());
}
void F_EffectCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The count is variable because the parameter struct is optional, so the one required argument
    // is checked here.
    if (argc < 1) {
        RuntimeError_Printf("audio_effect_create requires at least 1 argument");
        return;
    }
    const int32_t type = QBGetInt32(argc, args, 0);
    CObjectBase* parameters = nullptr;
    // An undefined second argument is treated as missing, and the effect is created with null
    // parameters. Any other value must be a struct. The comparison with argc has to come first, as
    // args[1] may not exist.
    if (argc >= 2 && KindOf(args[1]) != KIND_UNDEFINED) {
        parameters = StructArg(argc, args, 1);
        // After the type error nothing is created and the result stays untouched, so a bad struct
        // is not mistaken for a missing one.
        if (!parameters) return;
    }
    SetObject(result, Audio_IsOff() ? nullptr : Audio_CreateEffect(type, parameters));
}
void F_BusGetEmitters(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CObjectBase* bus = BusArg(argc, args, 0);
    // A null bus gives an empty array, so a script can loop over the answer with audio off. The
    // ids are stored as reals here, unlike the group assets.
    SetIdArray(result, bus ? Audio_GetBusEmitters(bus) : std::vector<int32_t>(), true);
}
void F_BusClearEmitters(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // A null bus, whether from the type error or from audio being off, is skipped.
    if (CObjectBase* bus = BusArg(argc, args, 0)) Audio_BusClearEmitters(bus);
}
void F_LinToDb(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The conversion is done in double precision and needs no sound or bus; this one and its
    // inverse below pass the argument on without a range check.
    Result_SetReal(result, Audio_LinearToDb(QBGetReal(argc, args, 0)));
}
void F_DbToLin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, Audio_DbToLinear(QBGetReal(argc, args, 0)));
}

}  // namespace

// ---------------------------------------------------------------- registration
void Audio_InitFunctions() {
    // A row ties the script name to its function and argument count. A count of -1 means variable,
    // and such a function must check argc itself before relying on an argument.
    struct Row {
        const char* name;
        BuiltinFunction function;
        int args;
    };
    static const Row kRows[] = {
        {"audio_listener_position", &F_ListenerPosition, 3},
        {"audio_listener_velocity", &F_ListenerVelocity, 3},
        {"audio_listener_orientation", &F_ListenerOrientation, 6},
        {"audio_listener_set_position", &F_ListenerSetPosition, 4},
        {"audio_listener_set_velocity", &F_ListenerSetVelocity, 4},
        {"audio_listener_set_orientation", &F_ListenerSetOrientation, 7},
        {"audio_listener_get_data", &F_ListenerGetData, 1},
        {"audio_get_listener_count", &F_GetListenerCount, 0},
        {"audio_get_listener_info", &F_GetListenerInfo, 1},
        {"audio_get_listener_mask", &F_GetListenerMask, 0},
        {"audio_set_listener_mask", &F_SetListenerMask, 1},
        {"audio_master_gain", &F_MasterGain, 1},
        {"audio_set_master_gain", &F_SetMasterGain, 2},
        {"audio_get_master_gain", &F_GetMasterGain, 1},
        {"audio_falloff_set_model", &F_FalloffSetModel, 1},
        {"audio_emitter_create", &F_EmitterCreate, 0},
        {"audio_emitter_free", &F_EmitterFree, 1},
        {"audio_emitter_exists", &F_EmitterExists, 1},
        {"audio_emitter_position", &F_EmitterPosition, 4},
        {"audio_emitter_velocity", &F_EmitterVelocity, 4},
        {"audio_emitter_falloff", &F_EmitterFalloff, 4},
        {"audio_emitter_gain", &F_EmitterGain, 2},
        {"audio_emitter_pitch", &F_EmitterPitch, 2},
        {"audio_emitter_get_x", &F_EmitterGetPosition<0>, 1},
        {"audio_emitter_get_y", &F_EmitterGetPosition<1>, 1},
        {"audio_emitter_get_z", &F_EmitterGetPosition<2>, 1},
        {"audio_emitter_get_vx", &F_EmitterGetVelocity<0>, 1},
        {"audio_emitter_get_vy", &F_EmitterGetVelocity<1>, 1},
        {"audio_emitter_get_vz", &F_EmitterGetVelocity<2>, 1},
        {"audio_emitter_get_gain", &F_EmitterGetGain, 1},
        {"audio_emitter_get_pitch", &F_EmitterGetPitch, 1},
        {"audio_emitter_get_listener_mask", &F_EmitterGetListenerMask, 1},
        {"audio_emitter_set_listener_mask", &F_EmitterSetListenerMask, 2},
        {"audio_emitter_bus", &F_EmitterBus, 2},
        {"audio_emitter_get_bus", &F_EmitterGetBus, 1},
        {"audio_play_sound", &F_PlaySound, -1},
        {"audio_play_sound_on", &F_PlaySoundOn, -1},
        {"audio_play_sound_at", &F_PlaySoundAt, -1},
        {"audio_play_sound_ext", &F_PlaySoundExt, 1},
        {"audio_stop_sound", &F_StopSound, 1},
        {"audio_pause_sound", &F_PauseSound, 1},
        {"audio_resume_sound", &F_ResumeSound, 1},
        {"audio_stop_all", &F_StopAll, 0},
        {"audio_pause_all", &F_PauseAll, 0},
        {"audio_resume_all", &F_ResumeAll, 0},
        {"audio_is_playing", &F_IsPlaying, 1},
        {"audio_is_paused", &F_IsPaused, 1},
        {"audio_exists", &F_Exists, 1},
        {"audio_sound_is_playable", &F_SoundIsPlayable, 1},
        {"audio_get_type", &F_GetType, 1},
        {"audio_get_name", &F_GetName, 1},
        {"audio_sound_length", &F_SoundLength, 1},
        {"audio_sound_gain", &F_SoundGain, 3},
        {"audio_sound_get_gain", &F_SoundGetGain, 1},
        {"audio_sound_pitch", &F_SoundPitch, 2},
        {"audio_sound_get_pitch", &F_SoundGetPitch, 1},
        {"audio_sound_set_track_position", &F_SoundSetTrackPosition, 2},
        {"audio_sound_get_track_position", &F_SoundGetTrackPosition, 1},
        {"audio_sound_loop", &F_SoundLoop, 2},
        {"audio_sound_get_loop", &F_SoundGetLoop, 1},
        {"audio_sound_loop_start", &F_SoundLoopStart, 2},
        {"audio_sound_get_loop_start", &F_SoundGetLoopStart, 1},
        {"audio_sound_loop_end", &F_SoundLoopEnd, 2},
        {"audio_sound_get_loop_end", &F_SoundGetLoopEnd, 1},
        {"audio_sound_get_listener_mask", &F_SoundGetListenerMask, 1},
        {"audio_sound_set_listener_mask", &F_SoundSetListenerMask, 2},
        {"audio_system", &F_System, 0},
        {"audio_system_is_available", &F_SystemIsAvailable, 0},
        {"audio_system_is_initialised", &F_SystemIsInitialised, 0},
        {"audio_channel_num", &F_ChannelNum, 1},
        {"audio_debug", &F_Debug, 1},
        {"audio_play_music", &F_PlayMusic, 2},
        {"audio_stop_music", &F_StopMusic, 0},
        {"audio_pause_music", &F_PauseMusic, 0},
        {"audio_resume_music", &F_ResumeMusic, 0},
        {"audio_music_is_playing", &F_MusicIsPlaying, 0},
        {"audio_music_gain", &F_MusicGain, 2},
        {"audio_group_load", &F_GroupLoad, 1},
        {"audio_group_unload", &F_GroupUnload, 1},
        {"audio_group_is_loaded", &F_GroupIsLoaded, 1},
        {"audio_group_load_progress", &F_GroupLoadProgress, 1},
        {"audio_group_name", &F_GroupName, 1},
        {"audio_group_stop_all", &F_GroupStopAll, 1},
        {"audio_group_set_gain", &F_GroupSetGain, 3},
        {"audio_group_get_gain", &F_GroupGetGain, 1},
        {"audio_group_get_assets", &F_GroupGetAssets, 1},
        {"audio_sound_get_audio_group", &F_SoundGetAudioGroup, 1},
        {"audio_create_buffer_sound", &F_CreateBufferSound, 6},
        {"audio_free_buffer_sound", &F_FreeBufferSound, 1},
        {"audio_create_play_queue", &F_CreatePlayQueue, 3},
        {"audio_free_play_queue", &F_FreePlayQueue, 1},
        {"audio_queue_sound", &F_QueueSound, 4},
        {"audio_start_recording", &F_StartRecording, 1},
        {"audio_stop_recording", &F_StopRecording, 1},
        {"audio_get_recorder_count", &F_GetRecorderCount, 0},
        {"audio_get_recorder_info", &F_GetRecorderInfo, 1},
        {"audio_create_sync_group", &F_CreateSyncGroup, 1},
        {"audio_destroy_sync_group", &F_DestroySyncGroup, 1},
        {"audio_play_in_sync_group", &F_PlayInSyncGroup, 4},
        {"audio_start_sync_group", &F_SyncGroupOp<&Audio_StartSyncGroup>, 1},
        {"audio_stop_sync_group", &F_SyncGroupOp<&Audio_StopSyncGroup>, 1},
        {"audio_pause_sync_group", &F_SyncGroupOp<&Audio_PauseSyncGroup>, 1},
        {"audio_resume_sync_group", &F_SyncGroupOp<&Audio_ResumeSyncGroup>, 1},
        {"audio_sync_group_get_track_pos", &F_SyncGroupGetTrackPos, 1},
        {"audio_sync_group_is_playing", &F_SyncGroupIsPlaying, 1},
        {"audio_sync_group_is_paused", &F_SyncGroupIsPaused, 1},
        {"audio_sync_group_debug", &F_SyncGroupDebug, 1},
        {"audio_create_stream", &F_CreateStream, 1},
        {"audio_destroy_stream", &F_DestroyStream, 1},
        {"audio_bus_create", &F_BusCreate, 0},
        {"audio_effect_create", &F_EffectCreate, -1},
        {"audio_bus_get_emitters", &F_BusGetEmitters, 1},
        {"audio_bus_clear_emitters", &F_BusClearEmitters, 1},
        {"lin_to_db", &F_LinToDb, 1},
        {"db_to_lin", &F_DbToLin, 1},
    };
    // Adding or removing a row stops the build until this number is changed too, so a row cannot
    // be lost unnoticed in an edit.
    static_assert(sizeof(kRows) / sizeof(kRows[0]) == 115, "the audio area registers 115 built-ins");
    // Scripts can use these built-ins once this loop has run. The names are string literals and so
    // stay valid for the whole run of the program.
    for (const Row& row : kRows) RegisterBuiltinFunction(row.name, row.function, row.args);
}
