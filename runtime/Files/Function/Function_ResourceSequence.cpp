// The sequence and animation-curve built-ins: curves looked up, made,
// destroyed and evaluated, channels and points made. Every result starts as
// -1 (0 for animcurve_channel_evaluate) and is overwritten on success.
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/VM_ExecError.h"
#include "Function/Function_Resource.h"
#include "Function/Function_Result.h"
#include "Sequence/Sequence_AnimCurve.h"

#include <cstring>

namespace {

void SetStruct(RValue& result, CObjectBase* object) {
    RValue_Free(&result);
    result.v64 = 0;
    result.pObj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

CObjectBase* StructArg(const RValue* args, int index) {
    return KindOf(args[index]) == KIND_OBJECT ? args[index].pObj : nullptr;
}

// A curve argument: a struct must be a curve; anything else is a curve
// reference or number inside the table (QBGetRef raises its own errors).
AnimationCurve* CurveArg(int argc, RValue* args, int index) {
    if (KindOf(args[index]) == KIND_OBJECT) {
        CObjectBase* object = args[index].pObj;
        return object && object->m_objectKind == OBJECT_KIND_ANIMCURVE ? static_cast<AnimationCurve*>(object)
                                                                      : nullptr;
    }
    return AnimCurve_Get(QBGetRef(argc, args, index, REFTYPE_ANIMCURVE, AnimCurveManager::Capacity(), nullptr, 0, 0));
}

#define RESOURCE_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int argc, RValue* args)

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
        curve = AnimCurve_Get(QBGetInt32(argc, args, 0));
    }
    if (!curve) return;
    if (KindOf(args[1]) == KIND_STRING) {
        const char* name = args[1].pRefString && args[1].pRefString->m_text ? args[1].pRefString->m_text : "";
        for (AnimationCurveChannel* channel : curve->m_channels) {
            if (channel && channel->m_named && std::strcmp(channel->m_name.c_str(), name) == 0) {
                SetStruct(result, channel);
                return;
            }
        }
        return;
    }
    const int32_t index = QBGetInt32(argc, args, 1);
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
            Result_SetReal(result, static_cast<double>(i));
            return;
        }
    }
}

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

RESOURCE_BUILTIN(F_AnimcurveCreate) {
    Result_SetReal(result, -1);
    SetStruct(result, AnimCurveManager::AddCurve());
}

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
    if (KindOf(args[0]) == KIND_OBJECT) {
        CObjectBase* object = args[0].pObj;
        exists = object && object->m_objectKind == OBJECT_KIND_ANIMCURVE &&
                 AnimCurveManager::ContainsCurve(static_cast<AnimationCurve*>(object));
    } else {
        exists = AnimCurve_Get(QBGetRefValue(argc, args, 0, REFTYPE_ANIMCURVE, 1)) != nullptr;
    }
    Result_SetReal(result, exists ? 1 : 0);
}

RESOURCE_BUILTIN(F_AnimcurveChannelNew) { SetStruct(result, new AnimationCurveChannel()); }
RESOURCE_BUILTIN(F_AnimcurvePointNew) { SetStruct(result, new CurvePoint()); }

// The sequence built-ins stand in until sequences exist: they answer as if
// there were no sequence (and so no sequence instance) at all.
RESOURCE_BUILTIN(F_SequenceCreate) {
    Result_SetReal(result, -1);
    RuntimeError_Printf("sequence_create() - could not create new sequence");
}
RESOURCE_BUILTIN(F_SequenceDestroy) {
    Result_SetReal(result, -1);
    RuntimeError_Printf(argc != 1 ? "sequence_destroy() - requires a sequence ID or object"
                                  : "sequence_destroy() - specified sequence not valid");
}
RESOURCE_BUILTIN(F_SequenceGet) {
    Result_SetReal(result, -1);
    RuntimeError_Printf(argc != 1 ? "sequence_get() - requires a sequence ID" : "sequence_get() - specified sequence not valid");
}
RESOURCE_BUILTIN(F_SequenceExists) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("sequence_exists() - requires a sequence ID or struct");
        return;
    }
    Result_SetReal(result, 0);
}
RESOURCE_BUILTIN(F_SequenceKeyframeNew) {
    Result_SetReal(result, -1);
    RuntimeError_Printf(argc != 1 ? "sequencekeyframe_new() - requires a type parameter" : "Unsupported keyframe type");
}
RESOURCE_BUILTIN(F_SequenceKeyframedataNew) {
    Result_SetReal(result, -1);
    RuntimeError_Printf(argc != 1 ? "sequencekeyframedata_new() - requires a type parameter"
                                  : "Unsupported keyframe type");
}
RESOURCE_BUILTIN(F_SequenceTrackNew) {
    Result_SetReal(result, -1);
    RuntimeError_Printf(argc != 1 ? "sequencetrack_new() - requires a type parameter" : "Unsupported track type");
}
RESOURCE_BUILTIN(F_SequenceGetObjects) {
    Result_SetReal(result, -1);
    if (argc != 1) RuntimeError_Printf("sequence_get_objects() - wrong number of arguments");
}
RESOURCE_BUILTIN(F_SequenceInstanceOverrideObject) {
    Result_SetReal(result, -1);
    RuntimeError_Printf(argc != 3 ? "sequence_instance_override_object() - wrong number of arguments"
                                  : "sequence_instance_override_object() - specified sequence instance is not valid");
}

#undef RESOURCE_BUILTIN

}  // namespace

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
