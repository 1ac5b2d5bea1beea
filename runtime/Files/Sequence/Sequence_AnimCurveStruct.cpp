// Script-visible animation curves: the constructors that bind curves,
// channels and points to their shared prototypes, and the accessor properties
// (curve: name, channels; channel: name, type, iterations, points; point:
// posx, value).
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_GC.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Keyframe.h"
#include "Sequence/Sequence_Property.h"

#include <iterator>

namespace {

using namespace seqprop;

// One slot per class, shared by all its objects. The constructors pass the slot's address to
// InitNativeStruct.
struct Prototypes {
    CObjectBase* curve = nullptr;
    CObjectBase* channel = nullptr;
    CObjectBase* point = nullptr;
};
Prototypes s_prototypes;

// Setting a name always marks the object as named, even when the value yields no text and the name
// becomes empty.
void SetName(std::string* name, bool* named, const RValue* value) {
    const char* text = QBGetString(1, value, 0);
    *name = text ? text : "";
    *named = true;
}

// A list read whole (a new array of the objects) or by index.
template <class T>
void GetList(RValue& result, const std::vector<T*>& list, int64_t index) {
    const auto count = static_cast<int32_t>(list.size());
    // The index is checked at its full 64 bits and narrowed only for the message. With 3 entries,
    // 0 to 2 are valid; otherwise the error is raised and the result stays as it came in.
    if (!Whole(index) && (index < 0 || index >= count)) {
        RuntimeError_Printf("Trying to access entry %d in an array with %d elements", static_cast<int32_t>(index), count);
        return;
    }
    ListResult(result, list, index);
}

// The objects of an array value, each of the wanted kind. False (after the
// error, or silently for a value that is not an array) leaves the list as it is.
template <class T>
bool ReadList(const RValue* value, int32_t kind, const char* invalidArray, const char* badEntry,
              std::vector<T*>* out) {
    if (KindOf(*value) != KIND_ARRAY || !value->pArray) return false;
    const RValueArray* array = value->pArray;
    // An array of length 0 may have no storage and reads as an empty list; only a positive length
    // without storage is an error.
    if (array->m_length > 0 && !array->m_pArray) {
        RuntimeError_Printf("%s", invalidArray);
        return false;
    }
    for (int32_t i = 0; i < array->m_length; ++i) {
        const RValue& cell = array->m_pArray[i];
        // The kind has to match before the static_cast below, which checks nothing itself. One bad
        // entry rejects the whole array; entries already gathered sit in the caller's local list,
        // which is then dropped.
        if (KindOf(cell) != KIND_OBJECT || !cell.pObj || cell.pObj->m_objectKind != kind) {
            RuntimeError_Printf(badEntry, i);
            return false;
        }
        out->push_back(static_cast<T*>(cell.pObj));
    }
    return true;
}

// The accessors share this signature. A getter finds the index in args[0]; a setter finds the new
// value there and the index in args[1].
#define PROPERTY(name) RValue& name(CInstance* self, CInstance*, RValue& result, int32_t, RValue** args)

// ---- CurvePoint

PROPERTY(GetPosX) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Self<CurvePoint>(self)->m_x);
    return result;
}
// A point does not know its channel. Touch marks it as changed, and the channel notices that in
// UpdateSamples and rebuilds at its next evaluation.
PROPERTY(SetPosX) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    CurvePoint* point = Self<CurvePoint>(self);
    point->m_x = static_cast<float>(RValue_ToReal(args[0]));
    point->Touch();
    return result;
}
PROPERTY(GetValue) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Self<CurvePoint>(self)->m_value);
    return result;
}
PROPERTY(SetValue) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    CurvePoint* point = Self<CurvePoint>(self);
    point->m_value = static_cast<float>(RValue_ToReal(args[0]));
    point->Touch();
    return result;
}

// ---- AnimationCurveChannel

PROPERTY(GetChannelName) {
    if (!RefuseIndex(IndexOf(args, 0))) RValue_SetString(&result, Self<AnimationCurveChannel>(self)->m_name.c_str());
    return result;
}
PROPERTY(SetChannelName) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    auto* channel = Self<AnimationCurveChannel>(self);
    SetName(&channel->m_name, &channel->m_named, args[0]);
    // This must come before Touch. Point changes are judged against the channel's own stamp, so
    // moving that stamp first could hide a point edit not yet sampled.
    channel->UpdateSamples();
    channel->Touch();
    return result;
}
PROPERTY(GetType) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Self<AnimationCurveChannel>(self)->m_type);
    return result;
}
// The number is stored as given, and one that is no known type samples as linear. Clearing the
// samples forces a rebuild at the next use whatever the stamps say, so no UpdateSamples is needed
// before Touch.
PROPERTY(SetType) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    auto* channel = Self<AnimationCurveChannel>(self);
    channel->m_type = RValue_ToInt32(args[0]);
    channel->m_samples.clear();
    channel->Touch();
    return result;
}
PROPERTY(GetIterations) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Self<AnimationCurveChannel>(self)->m_iterations);
    return result;
}
// Any integer is accepted: 0 or less leaves a curved channel with its last point alone, and a
// count that needs too many samples leaves it with none.
PROPERTY(SetIterations) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    auto* channel = Self<AnimationCurveChannel>(self);
    channel->m_iterations = RValue_ToInt32(args[0]);
    channel->m_samples.clear();
    channel->Touch();
    return result;
}
PROPERTY(GetPoints) {
    GetList(result, Self<AnimationCurveChannel>(self)->m_points, IndexOf(args, 0));
    return result;
}
// The new list is gathered apart and handed over only when all entries are points, so a refused
// array leaves the channel's points and samples untouched.
PROPERTY(SetPoints) {
    if (!Whole(IndexOf(args, 1))) {
        RuntimeError_Printf("Can't currently set an individual element of the points property");
        return result;
    }
    std::vector<CurvePoint*> points;
    if (!ReadList(args[0], OBJECT_KIND_CURVE_POINT, "Invalid array passed to points property",
                  "Entry %d in array passed to points property is not a point", &points))
        return result;
    auto* channel = Self<AnimationCurveChannel>(self);
    channel->SetPoints(std::move(points));
    channel->m_samples.clear();
    channel->Touch();
    return result;
}

// ---- AnimationCurve

PROPERTY(GetCurveName) {
    if (!RefuseIndex(IndexOf(args, 0))) RValue_SetString(&result, Self<AnimationCurve>(self)->m_name.c_str());
    return result;
}
PROPERTY(SetCurveName) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    auto* curve = Self<AnimationCurve>(self);
    SetName(&curve->m_name, &curve->m_named, args[0]);
    curve->IsChangedSince(curve->m_changeStamp);
    curve->Touch();
    return result;
}
PROPERTY(GetChannels) {
    GetList(result, Self<AnimationCurve>(self)->m_channels, IndexOf(args, 0));
    return result;
}
// Only whole arrays of channels are taken, and a refused one leaves the curve as it was. No
// samples are cleared, because each channel keeps its own and they do not depend on the curve.
PROPERTY(SetChannels) {
    if (!Whole(IndexOf(args, 1))) {
        RuntimeError_Printf("Can't currently set an individual element of the channels property");
        return result;
    }
    std::vector<AnimationCurveChannel*> channels;
    if (!ReadList(args[0], OBJECT_KIND_ANIMCURVE_CHANNEL, "Invalid array passed to channels property",
                  "Entry %d in array passed to channels property is not an animation curve channel", &channels))
        return result;
    auto* curve = Self<AnimationCurve>(self);
    curve->SetChannels(std::move(channels));
    curve->IsChangedSince(curve->m_changeStamp);
    curve->Touch();
    return result;
}

#undef PROPERTY

// Each row gives the script name, the getter and the setter. The constructors take the row count
// from the array, so a further property needs only its accessors and a row here.
const NativeMethodRow kPointRows[] = {{"posx", GetPosX, SetPosX}, {"value", GetValue, SetValue}};
const NativeMethodRow kChannelRows[] = {{"name", GetChannelName, SetChannelName},
                                        {"type", GetType, SetType},
                                        {"iterations", GetIterations, SetIterations},
                                        {"points", GetPoints, SetPoints}};
const NativeMethodRow kCurveRows[] = {{"name", GetCurveName, SetCurveName}, {"channels", GetChannels, SetChannels}};

}  // namespace

// The address of the shared slot is passed, not its value, so InitNativeStruct works on the one
// pointer that all points have in common.
CurvePoint::CurvePoint() : SequenceBaseObject(OBJECT_KIND_CURVE_POINT) {
    InitNativeStruct(&s_prototypes.point, "CurvePoint", "CurvePointPrototype", kPointRows,
                     static_cast<int32_t>(std::size(kPointRows)));
    Touch();
}

AnimationCurveChannel::AnimationCurveChannel() : SequenceBaseObject(OBJECT_KIND_ANIMCURVE_CHANNEL) {
    InitNativeStruct(&s_prototypes.channel, "AnimationCurveChannel", "AnimationCurveChannelPrototype", kChannelRows,
                     static_cast<int32_t>(std::size(kChannelRows)));
    Touch();
}

AnimationCurve::AnimationCurve() : SequenceBaseObject(OBJECT_KIND_ANIMCURVE) {
    InitNativeStruct(&s_prototypes.curve, "AnimationCurve", "AnimationCurvePrototype", kCurveRows,
                     static_cast<int32_t>(std::size(kCurveRows)));
    Touch();
}

// The module's other classes forget theirs with the curves'.
void AnimCurve_ForgetPrototypes() {
    // Only the pointers are dropped; nothing is freed here. An object built afterwards hands
    // InitNativeStruct a null slot again, as at the start of the run.
    s_prototypes = Prototypes{};
    Sequence_ForgetPrototypes();
}
