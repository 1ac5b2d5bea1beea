// The sequence element built-ins: creating and destroying sequence
// elements, their placement (marked changed for the sequence update), the
// playback state of their sequence instance, and sequence_instance_exists.
#include "Function/Function_Layer.h"

#include "Code/Code_FunctionArgs.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Resource.h"
#include "Layer/Layer_Manager.h"
#include "Room/Room_Types.h"
#include "Sequence/Sequence_Main.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace layerfn;
using Args = RValue*;
using Element = CLayerSequenceElement;

// Properties a script changed since the sequence update last looked.
constexpr uint64_t kChangedAngle = 0x100;
// One bit for both coordinates; the mask does not tell whether x or y moved.
constexpr uint64_t kChangedPosition = 0x4000;
// Likewise shared by the horizontal and the vertical scale.
constexpr uint64_t kChangedScale = 0x8000;
// This is bit 48, so the mask and every variable that carries it must be 64 bits wide.
constexpr uint64_t kChangedHead = 0x1000000000000ull;

// In this family's element built-ins argument 0 is the element. The result is null for an unknown
// id and for an element of another kind.
Element* Find(int argc, Args args) { return ElementOf<Element>(Room(), argc, args, 0, LAYER_ELEMENT_SEQUENCE); }

// Accepts null, so the result of Find can be passed straight in. The element stores an index and
// not a pointer, so the instance is looked up afresh on each call.
CSequenceInstance* InstanceOf(const Element* e) { return e ? SequenceManager::GetInstance(e->m_instanceIndex) : nullptr; }

// Turns a result that already holds a preset into an object value. A null object leaves the preset
// in place; otherwise the old value is released before its storage is overwritten. The pointer is
// stored as it is, with no copy of the object made here.
void SetStruct(RValue& result, CObjectBase* object) {
    if (!object) return;
    RValue_Free(&result);
    result.pObj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

// The arguments are layer, x, y and sequence, in that order.
void F_Create(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 4, "layer_sequence_create")) return;
    CRoom* room = Room();
    CLayer* layer = LayerArg(room, argc, args, 0);
    if (!layer) {
        RuntimeError_Printf("layer_sequence_create() - could not find specified layer in current room");
        return;
    }
    // Both look-ups come before the element is made, so neither failure leaves an element that
    // belongs to no layer.
    CSequence* sequence = Sequence_FromArgument(argc, args, 3);
    if (!sequence) {
        RuntimeError_Printf("layer_sequence_create() - couldn't find specified sequence\n");
        return;
    }
    Element* e = CLayerManager::GetNewSequenceElement();
    e->m_x = static_cast<float>(QBGetReal(argc, args, 1));
    e->m_y = static_cast<float>(QBGetReal(argc, args, 2));
    // The element keeps the sequence's index. No sequence instance is made in this function, so
    // the playback built-ins have nothing to act on until the element's instance index leads to
    // one.
    e->m_sequenceIndex = Sequence_GetIndex(sequence);
    // Comes last, so position and sequence are already set when the element joins the layer.
    Result_SetReal(result, CLayerManager::AddElement(room, layer, e, room == Run_Room));
}

// Does not use the shared DestroyElement alone, because a sequence must get its destroy event
// first, while both the element and its instance still exist.
void F_Destroy(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 1, "layer_sequence_destroy")) return;
    const int32_t id = QBGetInt32(argc, args, 0);
    CRoom* room = Room();
    // The cast comes before the kind is known. That works because only m_type is read until the
    // test below has confirmed a sequence element.
    auto* e = static_cast<Element*>(CLayerManager::GetElementFromID(room, id));
    if (e && e->m_type == LAYER_ELEMENT_SEQUENCE)
        if (CSequenceInstance* instance = InstanceOf(e))
            SequenceManager::CallInstanceEvent(instance, SEQUENCE_EVENT_DESTROY, 0);
    // Runs for an element of any kind and also when there was no instance to notify. It goes by
    // id, so the pointer e is not used again after the event has run.
    CLayerManager::RemoveElement(room, id, true, false);
}

// Looks on the given layer only and returns 0 for a wrong count, an unknown layer, an unknown id
// or another kind of element.
void F_Exists(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!Start(result, argc, 2, "layer_sequence_exists", 0.0)) return;
    CLayer* layer = LayerArg(Room(), argc, args, 0);
    if (!layer) return;
    CLayerElementBase* e = FindOnLayer(layer, QBGetInt32(argc, args, 1));
    if (e && e->m_type == LAYER_ELEMENT_SEQUENCE) Result_SetReal(result, 1.0);
}

// The placement setters log a miss and mark what they changed.
template <typename Apply>
void Place(RValue& result, int argc, Args args, const char* name, uint64_t changed, Apply apply) {
    // A wrong count raises an error, while a missing element below only writes a console line. The
    // script gets -1 in each case, success included.
    if (!Start(result, argc, 2, name)) return;
    Element* e = Find(argc, args);
    if (!e) {
        Console_Output("%s() - invalid sequence element specified", name);
        return;
    }
    apply(e);
    // The bit is added to those already set, so earlier changes are not lost: setting x and then
    // the angle leaves 0x4100. It is set even when the new value equals the old one.
    e->m_changedMask |= changed;
}
// The placement is written to the element and not to the sequence instance, so it can be set
// before an instance exists.
void F_X(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Place(r, argc, args, "layer_sequence_x", kChangedPosition, [&](Element* e) { e->m_x = QBGetFloat(argc, args, 1); });
}
void F_Y(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Place(r, argc, args, "layer_sequence_y", kChangedPosition, [&](Element* e) { e->m_y = QBGetFloat(argc, args, 1); });
}
void F_Angle(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Place(r, argc, args, "layer_sequence_angle", kChangedAngle,
          [&](Element* e) { e->m_angle = QBGetFloat(argc, args, 1); });
}
void F_Xscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Place(r, argc, args, "layer_sequence_xscale", kChangedScale,
          [&](Element* e) { e->m_xscale = QBGetFloat(argc, args, 1); });
}
void F_Yscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Place(r, argc, args, "layer_sequence_yscale", kChangedScale,
          [&](Element* e) { e->m_yscale = QBGetFloat(argc, args, 1); });
}

// The built-ins that act on the element's sequence instance do nothing
// without one (an element of a room not built yet).
template <typename Apply>
void OnInstance(RValue& result, int argc, Args args, const char* name, int wanted, double preset, Apply apply) {
    // One preset serves for a wrong count, a missing element and a missing instance, unlike
    // GetField with its second default.
    if (!Start(result, argc, wanted, name, preset)) return;
    Element* e = Find(argc, args);
    // InstanceOf returns null for a null element, so inside apply both pointers are valid.
    if (CSequenceInstance* instance = InstanceOf(e)) apply(e, instance);
}

void F_Headpos(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    OnInstance(r, argc, args, "layer_sequence_headpos", 2, -1, [&](Element* e, CSequenceInstance* instance) {
        // May be null; the position then has a lower bound only.
        CSequence* sequence = SequenceManager::GetSequence(instance->m_sequenceIndex);
        float p = QBGetFloat(argc, args, 1);
        // NaN needs its own test: it compares false with everything, so std::max(p, 0) would
        // return it unchanged. A negative position such as -3 becomes 0.
        p = std::isnan(p) ? 0.0f : std::max(p, 0.0f);
        // The length itself is allowed: in a sequence of length 60, 75 becomes 60 and 60 stays.
        if (sequence) p = std::min(p, Sequence_GetLength(sequence));
        // Both positions must match before the call counts as no change. If only the current one
        // matched, the last position would still have to be brought into line.
        if (instance->m_headPosition == p && instance->m_lastHeadPosition == p) return;
        // Setting both makes this a jump, with no distance left between the last and the current
        // position.
        instance->m_headPosition = instance->m_lastHeadPosition = p;
        e->m_changedMask |= kChangedHead;
    });
}
// Uses only the sign: 2.5 gives 1 and -0.2 gives -1. Zero and NaN fail both tests and leave the
// direction as it was.
void F_Headdir(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    OnInstance(r, argc, args, "layer_sequence_headdir", 2, -1, [&](Element*, CSequenceInstance* instance) {
        const float direction = QBGetFloat(argc, args, 1);
        if (direction > 0.0f) instance->m_headDirection = 1.0f;
        if (direction < 0.0f) instance->m_headDirection = -1.0f;
    });
}
void F_Pause(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    OnInstance(r, argc, args, "layer_sequence_pause", 1, -1,
               [](Element*, CSequenceInstance* instance) { instance->Pause(); });
}
// A finished instance is rewound: to the start going forward, to its last
// frame going backward.
void F_Play(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    OnInstance(r, argc, args, "layer_sequence_play", 1, -1, [](Element*, CSequenceInstance* instance) {
        // An instance that has not finished goes on from its present head position; the code below
        // is for a finished one only.
        instance->Play();
        if (!instance->m_finished) return;
        // Going backward, a sequence of length 60 restarts at 59. If the sequence is not found the
        // head stays where it is.
        if (instance->m_headDirection < 0.0f) {
            if (CSequence* sequence = SequenceManager::GetSequence(instance->m_sequenceIndex))
                instance->m_headPosition = instance->m_lastHeadPosition = Sequence_GetLength(sequence) - 1.0f;
        } else {
            instance->m_headPosition = instance->m_lastHeadPosition = 0.0f;
        }
        // Cleared on both paths, so a second call to play does not rewind again.
        instance->m_finished = false;
    });
}
void F_Speedscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    OnInstance(r, argc, args, "layer_sequence_speedscale", 2, -1, [&](Element*, CSequenceInstance* instance) {
        // Stored without a limit, so zero and negative values are kept as given.
        instance->m_speedScale = QBGetFloat(argc, args, 1);
    });
}

// Reads the element's own placement, which needs no instance. A wrong count and a missing element
// both give -1, which is also a possible coordinate or angle.
template <typename Read>
void Get(RValue& r, int argc, Args args, const char* name, Read read) {
    GetField<Element>(r, argc, args, name, LAYER_ELEMENT_SEQUENCE, -1, read);
}
void F_GetX(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_sequence_get_x", [](Element* e) { return e->m_x; });
}
void F_GetY(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_sequence_get_y", [](Element* e) { return e->m_y; });
}
void F_GetAngle(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_sequence_get_angle", [](Element* e) { return e->m_angle; });
}
void F_GetXscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_sequence_get_xscale", [](Element* e) { return e->m_xscale; });
}
void F_GetYscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    Get(r, argc, args, "layer_sequence_get_yscale", [](Element* e) { return e->m_yscale; });
}

// The preset is replaced only when the element has an instance, so `preset` is also the answer for
// an element whose instance does not exist.
template <typename Read>
void GetPlayback(RValue& r, int argc, Args args, const char* name, double preset, Read read) {
    OnInstance(r, argc, args, name, 1, preset,
               [&](Element*, CSequenceInstance* instance) { Result_SetReal(r, read(instance)); });
}
void F_GetHeadpos(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    GetPlayback(r, argc, args, "layer_sequence_get_headpos", -1, [](CSequenceInstance* i) { return i->m_headPosition; });
}
// The default is 1, so an element without an instance reads as running forward.
void F_GetHeaddir(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    GetPlayback(r, argc, args, "layer_sequence_get_headdir", 1, [](CSequenceInstance* i) { return i->m_headDirection; });
}
// Three answers are possible: 1 for paused, 0 for not paused and -1 when there is no instance.
void F_IsPaused(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    GetPlayback(r, argc, args, "layer_sequence_is_paused", -1,
                [](CSequenceInstance* i) { return i->m_paused ? 1.0 : 0.0; });
}
// Goes back to 0 once F_Play has rewound the instance.
void F_IsFinished(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    GetPlayback(r, argc, args, "layer_sequence_is_finished", -1,
                [](CSequenceInstance* i) { return i->m_finished ? 1.0 : 0.0; });
}
void F_GetSpeedscale(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    GetPlayback(r, argc, args, "layer_sequence_get_speedscale", -1, [](CSequenceInstance* i) { return i->m_speedScale; });
}

// These three need the instance's sequence asset as well.
void F_GetLength(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    OnInstance(r, argc, args, "layer_sequence_get_length", 1, -1, [&](Element*, CSequenceInstance* instance) {
        // The sequence is found through the instance's index, not through the one stored in the
        // element.
        if (CSequence* sequence = SequenceManager::GetSequence(instance->m_sequenceIndex))
            Result_SetReal(r, Sequence_GetLength(sequence));
    });
}
// Gives the script a struct on success, but the real number -1 on a miss.
void F_GetSequence(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    OnInstance(r, argc, args, "layer_sequence_get_sequence", 1, -1, [&](Element*, CSequenceInstance* instance) {
        if (CSequence* sequence = SequenceManager::GetSequence(instance->m_sequenceIndex))
            SetStruct(r, Sequence_GetObject(sequence));
    });
}
void F_GetInstance(RValue& r, CInstance*, CInstance*, int argc, Args args) {
    OnInstance(r, argc, args, "layer_sequence_get_instance", 1, -1, [&](Element*, CSequenceInstance* instance) {
        // The sequence is looked up only to see that it exists; what is returned is the object of
        // the instance.
        if (SequenceManager::GetSequence(instance->m_sequenceIndex)) SetStruct(r, instance->GetObject());
    });
}

// Checks the count itself instead of calling Start, because its result is a boolean and not a
// real. False is set first, so every early exit returns it.
void F_SequenceInstanceExists(RValue& result, CInstance*, CInstance*, int argc, Args args) {
    Result_SetBool(result, false);
    if (argc != 1) {
        RuntimeError_Printf("sequence_instance_exists() - wrong number of arguments");
        return;
    }
    // A number like any other: 2.5 matches no sequence and a string "-1" reads as -1.
    const float index = QBGetFloat(argc, args, 0);
    CRoom* room = Room();
    // The list is read directly from the room below, so a null room must stop here.
    if (!room) return;
    for (int32_t i = 0; i < room->m_playingSequences.m_count; ++i) {
        // The list holds element ids, so each one is resolved again; an id that no longer leads to
        // an element is skipped.
        auto* e = static_cast<Element*>(CLayerManager::GetElementFromID(room, room->m_playingSequences.m_items[i]));
        // The argument is compared with sequence indices, not with instance indices. The kind is
        // tested before m_sequenceIndex is read, since that field belongs to sequence elements.
        if (e && e->m_type == LAYER_ELEMENT_SEQUENCE && static_cast<float>(e->m_sequenceIndex) == index) {
            Result_SetBool(result, true);
            return;
        }
    }
}

// The registrar reads these names as script function names. sequence_instance_exists is in this
// table although it takes no element.
const LayerBuiltinRow kRows[] = {
    {"layer_sequence_create", F_Create},
    {"layer_sequence_destroy", F_Destroy},
    {"layer_sequence_exists", F_Exists},
    {"layer_sequence_x", F_X},
    {"layer_sequence_y", F_Y},
    {"layer_sequence_angle", F_Angle},
    {"layer_sequence_xscale", F_Xscale},
    {"layer_sequence_yscale", F_Yscale},
    {"layer_sequence_headpos", F_Headpos},
    {"layer_sequence_headdir", F_Headdir},
    {"layer_sequence_pause", F_Pause},
    {"layer_sequence_play", F_Play},
    {"layer_sequence_speedscale", F_Speedscale},
    {"layer_sequence_get_x", F_GetX},
    {"layer_sequence_get_y", F_GetY},
    {"layer_sequence_get_angle", F_GetAngle},
    {"layer_sequence_get_xscale", F_GetXscale},
    {"layer_sequence_get_yscale", F_GetYscale},
    {"layer_sequence_get_headpos", F_GetHeadpos},
    {"layer_sequence_get_headdir", F_GetHeaddir},
    {"layer_sequence_get_sequence", F_GetSequence},
    {"layer_sequence_get_instance", F_GetInstance},
    {"layer_sequence_is_paused", F_IsPaused},
    {"layer_sequence_is_finished", F_IsFinished},
    {"layer_sequence_get_speedscale", F_GetSpeedscale},
    {"layer_sequence_get_length", F_GetLength},
    {"sequence_instance_exists", F_SequenceInstanceExists},
};

}  // namespace

// The size is computed here because the array's length is known only in this file; callers receive
// a bare pointer and the count.
LayerBuiltinFamily LayerSequence_Rows() { return {kRows, static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0]))}; }
