// The sequence and animation-curve built-ins: curves and sequences looked
// up, made, destroyed and evaluated; channels, points, tracks, keyframes and
// keyframe data made; the objects a sequence instantiates; and the override
// of an instance track's object. Every result starts as
// -1 (0 for animcurve_channel_evaluate) and is overwritten on success.
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_Resource.h"
#include "Base/Function_Result.h"
#include "Code/Code_MainArray.h"
#include "Object/Object_Main.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Main.h"
#include "Sequence/Sequence_Track.h"

#include <algorithm>
#include <vector>

#include <cstring>

namespace {

// Stores the pointer as it is given, without a null test, so the callers that can get a null check
// it first. The old value of the result is released before the payload is overwritten; in the
// other order a string or array held there would no longer be reachable to release.
void SetStruct(RValue& result, CObjectBase* object) {
    RValue_Free(&result);
    result.v64 = 0;
    result.pObj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

// Null stands for two cases: the argument is no struct, or it is a struct value without an object.
// The type of the object is not looked at, so a caller must compare m_objectKind before it casts.
// The index must lie below argc, which the callers make sure of by testing argc first.
CObjectBase* StructArg(const RValue* args, int index) {
    return KindOf(args[index]) == KIND_OBJECT ? args[index].pObj : nullptr;
}

// A curve argument: a struct must be a curve; anything else is a curve
// reference or number inside the table (QBGetRef raises its own errors).
AnimationCurve* CurveArg(int argc, RValue* args, int index) {
    // The static_cast does no check of its own, so the m_objectKind test has to stand before it: a
    // sequence struct passed here gives null instead of being read as a curve.
    if (KindOf(args[index]) == KIND_OBJECT) {
        CObjectBase* object = args[index].pObj;
        return object && object->m_objectKind == OBJECT_KIND_ANIMCURVE ? static_cast<AnimationCurve*>(object)
                                                                      : nullptr;
    }
    // A number that passes the range test can still lead to an empty slot, so callers test the
    // pointer for null as well.
    return AnimCurve_Get(QBGetRef(argc, args, index, REFTYPE_ANIMCURVE, AnimCurveManager::Capacity(), nullptr, 0, 0));
}

// Gives every built-in of this file the same signature. The two instances stay unnamed because
// nothing here reads them; a new built-in that needs one has to be written out in full or the
// macro changed.
#define RESOURCE_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int argc, RValue* args)

// Turns a curve number into the curve's struct. The struct is the curve itself and not a copy, so
// what a script changes through it changes the curve that others see under the same number.
RESOURCE_BUILTIN(F_AnimcurveGet) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("animcurve_get() - requires a curve ID");
        return;
    }
    AnimationCurve* curve = CurveArg(argc, args, 0);
    if (!curve) {
        RuntimeError_Printf("animcurve_get() - specified curve not valid");
        return;
    }
    SetStruct(result, curve);
}

// Accepts the curve as a struct or a number, and the channel as a name or an index. The kind of
// the second argument decides the search: a string goes through the names, anything else is
// converted to an integer.
RESOURCE_BUILTIN(F_AnimcurveGetChannel) {
    Result_SetReal(result, -1);
    if (argc != 2) {
        RuntimeError_Printf("animcurve_get_channel() - wrong number of arguments");
        return;
    }
    AnimationCurve* curve = nullptr;
    if (KindOf(args[0]) == KIND_OBJECT) {
        CObjectBase* object = args[0].pObj;
        if (!object || object->m_objectKind != OBJECT_KIND_ANIMCURVE) {
            RuntimeError_Printf(
                "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");
            return;
        }
        curve = static_cast<AnimationCurve*>(object);
    } else {
        // Unlike CurveArg, this path reads a plain integer. When no curve is found under it, the
        // result stays -1 and no message is raised.
        curve = AnimCurve_Get(QBGetInt32(argc, args, 0));
    }
    if (!curve) return;
    if (KindOf(args[1]) == KIND_STRING) {
        // A string value without text is compared as an empty string, so strcmp gets a real
        // pointer in both cases.
        const char* name = args[1].pRefString && args[1].pRefString->m_text ? args[1].pRefString->m_text : "";
        for (AnimationCurveChannel* channel : curve->m_channels) {
            // Slots may be null and channels may have no name; both are passed over. The first
            // match wins, so with two channels of one name the later one can be had by index
            // alone.
            if (channel && channel->m_named && std::strcmp(channel->m_name.c_str(), name) == 0) {
                SetStruct(result, channel);
                return;
            }
        }
        // A name that matches nothing is answered with -1 and no error, while an index out of
        // range raises one. Scripts can thus probe for a name.
        return;
    }
    const int32_t index = QBGetInt32(argc, args, 1);
    // The size is cast to a signed number to be compared with the signed index. Negative values
    // are refused first, as the later cast to size_t would turn -1 into a huge index. With 3
    // channels, 0 to 2 pass and 3 is refused.
    if (index < 0 || index >= static_cast<int32_t>(curve->m_channels.size())) {
        RuntimeError_Printf("animcurve_get_channel() - specified channel index out of range");
        return;
    }
    AnimationCurveChannel* channel = curve->m_channels[static_cast<size_t>(index)];
    if (!channel) {
        RuntimeError_Printf("animcurve_get_channel() - specified channel is invalid");
        return;
    }
    SetStruct(result, channel);
}

// Searches the names as animcurve_get_channel does, but answers the position. A second argument
// that is no string is an error here, since an index would have nothing to look up.
RESOURCE_BUILTIN(F_AnimcurveGetChannelIndex) {
    Result_SetReal(result, -1);
    if (argc != 2) {
        RuntimeError_Printf("animcurve_get_channel_index() - wrong number of arguments");
        return;
    }
    AnimationCurve* curve = CurveArg(argc, args, 0);
    if (!curve) {
        RuntimeError_Printf("animcurve_get() - specified curve not valid");
        return;
    }
    if (KindOf(args[1]) != KIND_STRING) {
        RuntimeError_Printf("animcurve_get_channel() - second parameter must be channel name");
        return;
    }
    const char* name = args[1].pRefString && args[1].pRefString->m_text ? args[1].pRefString->m_text : "";
    for (size_t i = 0; i < curve->m_channels.size(); ++i) {
        const AnimationCurveChannel* channel = curve->m_channels[i];
        if (channel && channel->m_named && std::strcmp(channel->m_name.c_str(), name) == 0) {
            // The position counts all slots, null and unnamed ones included, so it can be handed
            // straight to animcurve_get_channel. With a null slot first and the wanted channel
            // second, the answer is 1.
            Result_SetReal(result, static_cast<double>(i));
            return;
        }
    }
}

// Takes the channel as a struct; a channel number has no meaning without its curve and is refused.
// The 0 set at the start is also what a refused call answers, so it cannot be told from a curve
// value of 0.
RESOURCE_BUILTIN(F_AnimcurveChannelEvaluate) {
    Result_SetReal(result, 0);
    if (argc != 2) {
        RuntimeError_Printf("animcurvechannel_evaluate() - wrong number of arguments");
        return;
    }
    CObjectBase* object = StructArg(args, 0);
    if (!object || object->m_objectKind != OBJECT_KIND_ANIMCURVE_CHANNEL) {
        RuntimeError_Printf("animcurvechannel_evaluate() - first parameter is not valid animation curve channel");
        return;
    }
    const float x = QBGetFloat(argc, args, 1);
    Result_SetReal(result, static_cast<AnimationCurveChannel*>(object)->Evaluate(x));
}

// The curve comes from AnimCurveManager, the same place animcurve_destroy gives it back to.
// Arguments are not looked at.
RESOURCE_BUILTIN(F_AnimcurveCreate) {
    Result_SetReal(result, -1);
    SetStruct(result, AnimCurveManager::AddCurve());
}

// The result stays -1 after a curve has been freed too, so a script must use animcurve_exists to
// learn whether it is gone.
RESOURCE_BUILTIN(F_AnimcurveDestroy) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("animcurve_destroy() - requires a curve ID or object");
        return;
    }
    AnimationCurve* curve = CurveArg(argc, args, 0);
    if (!curve) {
        RuntimeError_Printf("animcurve_destroy() - specified curve not valid");
        return;
    }
    // Curves that came with the data file are refused here, which leaves the ones made at run
    // time. The test must precede FreeCurve, as the curve may not be read after it.
    if (curve->m_fromDataFile) {
        RuntimeError_Printf("animcurve_destroy() - can't delete a curve created in the IDE");
        return;
    }
    AnimCurveManager::FreeCurve(curve);
}

RESOURCE_BUILTIN(F_AnimcurveExists) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("animcurve_exists() - requires an animcurve ID or struct");
        return;
    }
    bool exists;
    // A struct is looked up by its pointer: having the curve kind is not enough, the manager must
    // still hold it. A number is looked up in the table, and an empty slot answers 0 rather than
    // an error.
    if (KindOf(args[0]) == KIND_OBJECT) {
        CObjectBase* object = args[0].pObj;
        exists = object && object->m_objectKind == OBJECT_KIND_ANIMCURVE &&
                 AnimCurveManager::ContainsCurve(static_cast<AnimationCurve*>(object));
    } else {
        exists = AnimCurve_Get(QBGetRefValue(argc, args, 0, REFTYPE_ANIMCURVE, 1)) != nullptr;
    }
    Result_SetReal(result, exists ? 1 : 0);
}

// Channels and points are plain new objects that are not entered in AnimCurveManager here; the
// result is the one holder this code gives them. A channel becomes findable by
// animcurve_get_channel once it stands in a curve's m_channels.
RESOURCE_BUILTIN(F_AnimcurveChannelNew) { SetStruct(result, new AnimationCurveChannel()); }
RESOURCE_BUILTIN(F_AnimcurvePointNew) { SetStruct(result, new CurvePoint()); }

// A sequence argument: a name, a sequence struct, or a sequence reference or
// number inside the table (QBGetRef raises its own errors).
CSequence* SequenceArg(int argc, RValue* args, int index) { return Sequence_FromArgument(argc, args, index); }

RESOURCE_BUILTIN(F_SequenceCreate) {
    Result_SetReal(result, -1);
    CSequence* sequence = SequenceAssets::CreateSequence();
    if (!sequence) {
        RuntimeError_Printf("sequence_create() - could not create new sequence");
        return;
    }
    SetStruct(result, sequence);
}
// Follows the same order as animcurve_destroy: find the sequence, refuse one from the data file,
// then free it. The result stays -1 on success as well.
RESOURCE_BUILTIN(F_SequenceDestroy) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("sequence_destroy() - requires a sequence ID or object");
        return;
    }
    CSequence* sequence = SequenceArg(argc, args, 0);
    if (!sequence) {
        RuntimeError_Printf("sequence_destroy() - specified sequence not valid");
        return;
    }
    if (sequence->m_fromDataFile) {
        RuntimeError_Printf("sequence_destroy() - can't delete a sequence created in the IDE");
        return;
    }
    SequenceAssets::FreeSequence(sequence);
}
// Brings a name, a number or a struct to one form, the sequence's own struct. A struct passed in
// comes back as the same object.
RESOURCE_BUILTIN(F_SequenceGet) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("sequence_get() - requires a sequence ID");
        return;
    }
    CSequence* sequence = SequenceArg(argc, args, 0);
    if (!sequence) {
        RuntimeError_Printf("sequence_get() - specified sequence not valid");
        return;
    }
    SetStruct(result, sequence);
}
RESOURCE_BUILTIN(F_SequenceExists) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("sequence_exists() - requires a sequence ID or struct");
        return;
    }
    bool exists;
    if (KindOf(args[0]) == KIND_OBJECT) {
        CSequence* sequence = Sequence_FromObject(args[0].pObj);
        // The index stored in the struct must lead back to the same pointer. A struct with m_index
        // 5 answers 0 when slot 5 is empty or holds another sequence, so a stale struct does not
        // count as existing because its number was used again.
        exists = sequence && SequenceManager_GetSequence(sequence->m_index) == sequence;
    } else {
        exists = SequenceManager_GetSequence(QBGetRefValue(argc, args, 0, REFTYPE_SEQUENCE, 1)) != nullptr;
    }
    Result_SetReal(result, exists ? 1 : 0);
}

// The three constructors by type; false for a type of no row.
bool TrackType(int32_t type) { return (type >= 1 && type <= 11) || type == 13 || type == 14 || (type >= 17 && type <= 19); }
// The keyframe types differ from the track types: 8 to 11 and 19 are accepted for tracks but not
// for keyframes, 15 and 16 for keyframes but not for tracks, and 0 and 12 for neither. A new type
// may need a place in one list or in both.
bool KeyframeType(int32_t type) {
    return (type >= 1 && type <= 7) || type == 13 || type == 14 || type == 15 || type == 16 || type == 17 || type == 18;
}

RESOURCE_BUILTIN(F_SequenceKeyframeNew) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("sequencekeyframe_new() - requires a type parameter");
        return;
    }
    const int32_t type = QBGetInt32(argc, args, 0);
    // The type is tested before the constructor is called, so an unknown number and a constructor
    // that gives null end in the same error.
    SequenceKeyframe* key = KeyframeType(type) ? SequenceKeyframe_Create(type) : nullptr;
    if (!key) {
        RuntimeError_Printf("Unsupported keyframe type");
        return;
    }
    SetStruct(result, key);
}
RESOURCE_BUILTIN(F_SequenceKeyframedataNew) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("sequencekeyframedata_new() - requires a type parameter");
        return;
    }
    const int32_t type = QBGetInt32(argc, args, 0);
    // Uses the same list as sequence_keyframe_new, so the two built-ins accept the same types and
    // a keyframe can be matched with data of its type.
    SequenceKeyframeData* data = KeyframeType(type) ? SequenceKeyframeData_Create(type) : nullptr;
    if (!data) {
        RuntimeError_Printf("Unsupported keyframe type");
        return;
    }
    SetStruct(result, data);
}
RESOURCE_BUILTIN(F_SequenceTrackNew) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("sequencetrack_new() - requires a type parameter");
        return;
    }
    const int32_t type = QBGetInt32(argc, args, 0);
    SequenceTrack* track = TrackType(type) ? SequenceTrack_Create(type) : nullptr;
    if (!track) {
        RuntimeError_Printf("Unsupported track type");
        return;
    }
    SetStruct(result, track);
}

// Every distinct object index the instance tracks name, in walk order; a
// sequence already on the way is not entered again. Only instance and
// sequence tracks count, as in playback, whatever data a script put in
// another track's keyframes.
void CollectObjects(SequenceTrack* first, std::vector<int32_t>* out, std::vector<const CSequence*>* path) {
    // Siblings are walked by the loop and children by recursion, so the depth of the calls follows
    // the nesting of tracks and sequences and not the length of a track list.
    for (SequenceTrack* track = first; track; track = track->m_next) {
        // A linked track takes its keyframes from the end of its link chain, but the type that
        // decides whether they count is the track's own.
        SequenceKeyframeStore* store = track->LinkChainEnd()->m_store;
        const int32_t type = track->m_type;
        // Clearing the store skips the keyframe loop and nothing else: the children below are
        // still walked, so an instance track inside a track of another type is found.
        if (type != SEQ_TRACK_INSTANCE && type != SEQ_TRACK_SEQUENCE) store = nullptr;
        for (int32_t k = 0; store && k < store->GetKeyframeCount(); ++k) {
            store->At(k)->m_channels.ForEach([&](int32_t, SequenceKeyframeData* data) {
                // Data of another type than the track is passed over. The two static_casts below
                // rely on this test, since they do not check what they are given.
                if (!data || data->m_type != type) return;
                if (data->m_type == SEQ_TRACK_INSTANCE) {
                    const int32_t object = static_cast<SequenceInstanceKeyframeData*>(data)->m_objectIndex;
                    // An index of -1 names no object and is left out. The search keeps first-seen
                    // order without duplicates: keyframes naming 4, -1, 7, 4 give the list 4, 7.
                    if (object != -1 && std::find(out->begin(), out->end(), object) == out->end())
                        out->push_back(object);
                } else if (data->m_type == SEQ_TRACK_SEQUENCE) {
                    const CSequence* nested = SequenceManager_GetSequence(
                        static_cast<SequenceSequenceKeyframeData*>(data)->m_sequenceIndex);
                    // The path holds the sequences from the root down to this one, not all that
                    // were visited. A sequence nested in itself is stopped here; one used on two
                    // separate tracks is walked twice, and the second walk adds no new object. The
                    // return leaves the lambda for this data, not the whole walk.
                    if (!nested || std::find(path->begin(), path->end(), nested) != path->end()) return;
                    // The push and the pop must enclose the recursion. Without the pop, a sequence
                    // would count as being on the way after its walk had ended, and the path would
                    // no longer describe the current nesting.
                    path->push_back(nested);
                    CollectObjects(nested->m_trackHead, out, path);
                    path->pop_back();
                }
            });
        }
        if (track->m_childHead) CollectObjects(track->m_childHead, out, path);
    }
}

RESOURCE_BUILTIN(F_SequenceGetObjects) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("sequence_get_objects() - wrong number of arguments");
        return;
    }
    CSequence* sequence = SequenceArg(argc, args, 0);
    // A sequence that cannot be found leaves -1, while a sequence without objects answers an empty
    // array. The two cases can be told apart.
    if (!sequence) return;
    std::vector<int32_t> objects;
    // The path starts with the root, so a sequence that nests itself directly is not entered a
    // second time.
    std::vector<const CSequence*> path{sequence};
    CollectObjects(sequence->m_trackHead, &objects, &path);
    RValueArray* array = Array_New(static_cast<int32_t>(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        RValue* cell = &array->m_pArray[i];
        // The cells hold object references and not plain numbers, so the payload is encoded with
        // its type and the kind must be KIND_REF to match.
        cell->v64 = RefType_Encode(REFTYPE_OBJECT, static_cast<uint32_t>(objects[i]));
        cell->flags = 0;
        cell->kind = KIND_REF;
    }
    Array_SetResult(result, array);
}
// Replaces one object by another in a single sequence instance. The sequence supplies the tracks
// to walk; the setup is called on the instance. The result stays -1, also after the override was
// made.
RESOURCE_BUILTIN(F_SequenceInstanceOverrideObject) {
    Result_SetReal(result, -1);
    if (argc != 3) {
        RuntimeError_Printf("sequence_instance_override_object() - wrong number of arguments");
        return;
    }
    CObjectBase* object = StructArg(args, 0);
    if (!object || object->m_objectKind != OBJECT_KIND_SEQUENCE_INSTANCE) {
        RuntimeError_Printf("sequence_instance_override_object() - specified sequence instance is not valid");
        return;
    }
    auto* instance = static_cast<CSequenceInstance*>(object);
    // The instance knows its sequence by number, so the sequence is looked up anew on each call
    // and may be gone; the call then ends without an error.
    CSequence* sequence = SequenceManager_GetSequence(instance->m_sequenceIndex);
    if (!sequence) return;
    const int32_t target = QBGetRef(argc, args, 1, REFTYPE_OBJECT, ObjectCount, nullptr, 0, 0);
    const int32_t replacement = QBGetInt32(argc, args, 2);
    // The scope is a named variable so that it lives until SetupInstanceTracks has returned.
    // Written as an unnamed temporary it would end at its own semicolon, before the walk began.
    PathScope scope(sequence);
    instance->SetupInstanceTracks(sequence->m_trackHead, target, replacement, -1);
}

#undef RESOURCE_BUILTIN

}  // namespace

// Makes the functions of the unnamed namespace reachable by their script names. The last argument
// is the number of arguments and agrees with the argc test in each function that has one; change
// both together.
void Function_ResourceSequence_Register() {
    RegisterBuiltinFunction("animcurve_get", F_AnimcurveGet, 1);
    RegisterBuiltinFunction("animcurve_get_channel", F_AnimcurveGetChannel, 2);
    RegisterBuiltinFunction("animcurve_get_channel_index", F_AnimcurveGetChannelIndex, 2);
    RegisterBuiltinFunction("animcurve_channel_evaluate", F_AnimcurveChannelEvaluate, 2);
    RegisterBuiltinFunction("sequence_create", F_SequenceCreate, 0);
    RegisterBuiltinFunction("sequence_destroy", F_SequenceDestroy, 1);
    RegisterBuiltinFunction("sequence_get", F_SequenceGet, 1);
    RegisterBuiltinFunction("sequence_exists", F_SequenceExists, 1);
    RegisterBuiltinFunction("animcurve_create", F_AnimcurveCreate, 0);
    RegisterBuiltinFunction("animcurve_destroy", F_AnimcurveDestroy, 1);
    RegisterBuiltinFunction("animcurve_exists", F_AnimcurveExists, 1);
    RegisterBuiltinFunction("animcurve_channel_new", F_AnimcurveChannelNew, 0);
    RegisterBuiltinFunction("animcurve_point_new", F_AnimcurvePointNew, 0);
    RegisterBuiltinFunction("sequence_keyframe_new", F_SequenceKeyframeNew, 1);
    RegisterBuiltinFunction("sequence_keyframedata_new", F_SequenceKeyframedataNew, 1);
    RegisterBuiltinFunction("sequence_track_new", F_SequenceTrackNew, 1);
    RegisterBuiltinFunction("sequence_get_objects", F_SequenceGetObjects, 1);
    RegisterBuiltinFunction("sequence_instance_override_object", F_SequenceInstanceOverrideObject, 3);
}
