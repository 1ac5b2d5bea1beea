// The script properties of sequence instances: the played sequence, the head
// and its direction, speed scale, volume, the paused and finished flags, the
// evaluated top-level nodes, the element playing it, and the event maps.
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Room/Room_Types.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Main.h"
#include "Sequence/Sequence_Property.h"
#include "Base/Debug_Console.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Backs the script properties of a playing sequence with a name table of getter and setter pairs,
// each working directly on the instance's fields. Getters look for an array index in argument 0;
// setters take the value there and look for the index in argument 1, and nearly all leave when
// RefuseIndex turns the index down. Setters normalise numbers before storing them, so the playback
// code reads a bounded head and a direction of 1 or -1. The element lookup also keeps a cached id
// on the instance, rechecked at each read.
extern int32_t g_AsyncLoadMapIndex;

namespace {

using namespace seqprop;
using Instance = CSequenceInstance;

// Gives the sequence object when the stored index resolves, else the bare index as a number.
SEQ_PROPERTY(GetSequence) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    const Instance* instance = Self<Instance>(self);
    if (CSequence* sequence = SequenceManager_GetSequence(instance->m_sequenceIndex)) SetObject(result, sequence);
    else Result_SetReal(result, instance->m_sequenceIndex);
    return result;
}

// Takes a sequence object or an index. A refused value leaves the instance as it was, and an
// accepted one changes the index alone: head, direction and flags keep their values.
SEQ_PROPERTY(SetSequence) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    Instance* instance = Self<Instance>(self);
    const RValue* value = args[0];
    int32_t index;
    if (KindOf(*value) == KIND_OBJECT) {
        if (!value->pObj) {
            Console_Output("sequence property - invalid sequence specified\n");
            return result;
        }
        if (value->pObj->m_objectKind != OBJECT_KIND_SEQUENCE) {
            Console_Output("sequence property - specified object is not a sequence\n");
            return result;
        }
        index = static_cast<CSequence*>(value->pObj)->m_index;
    } else {
        index = RValue_ToInt32(value);
        if (!SequenceManager_GetSequence(index)) {
            Console_Output("sequence property - specified sequence does not exist\n");
            return result;
        }
    }
    instance->m_sequenceIndex = index;
    // The instance holds an index, not a pointer, so the barrier is what tells the collector about
    // the new link.
    if (CSequence* sequence = SequenceManager_GetSequence(index)) GC_WriteBarrier(instance, sequence);
    Console_Output("setting sequence ID %d!!!\n", index);
    return result;
}

// The field is a template argument, so each row of kRows gets its own plain function pointer
// without a separate getter being written.
template <float Instance::*F>
SEQ_PROPERTY(GetFloat) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Self<Instance>(self)->*F);
    return result;
}

template <bool Instance::*F>
SEQ_PROPERTY(GetFlag) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Self<Instance>(self)->*F ? 1.0 : 0.0);
    return result;
}

SEQ_PROPERTY(SetHead) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    Instance* instance = Self<Instance>(self);
    float head = ToFloat(args[0]);
    // NaN needs its own test because std::max and std::min would both pass it through. With a
    // length of 60, -5 becomes 0 and 75 becomes 60; without a sequence just the lower bound
    // applies.
    head = std::isnan(head) ? 0.0f : std::max(head, 0.0f);
    if (CSequence* sequence = SequenceManager_GetSequence(instance->m_sequenceIndex))
        head = std::min(head, sequence->m_length);
    // Setting both positions leaves no distance between the last head and the current one after a
    // jump.
    instance->m_headPosition = instance->m_lastHeadPosition = head;
    return result;
}

// Keeps just the sign: 0.25 stores 1 and -3 stores -1. Zero and NaN fail both tests and leave the
// direction alone.
SEQ_PROPERTY(SetDirection) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    const float direction = ToFloat(args[0]);
    if (direction > 0.0f) Self<Instance>(self)->m_headDirection = 1.0f;
    if (direction < 0.0f) Self<Instance>(self)->m_headDirection = -1.0f;
    return result;
}

SEQ_PROPERTY(SetSpeedScale) {
    if (!RefuseIndex(IndexOf(args, 1))) Self<Instance>(self)->m_speedScale = ToFloat(args[0]);
    return result;
}

SEQ_PROPERTY(SetVolume) {
    if (RefuseIndex(IndexOf(args, 1))) return result;
    const float volume = ToFloat(args[0]);
    // Written as a test for greater than zero so that NaN becomes 0 along with negatives; there is
    // no upper limit.
    Self<Instance>(self)->m_volume = volume > 0.0f ? volume : 0.0f;
    return result;
}

SEQ_PROPERTY(GetActiveTracks) {
    std::vector<SequenceEvalNode*> nodes;
    for (SequenceEvalNode* node = Self<Instance>(self)->m_root; node; node = node->m_next) nodes.push_back(node);
    ListResult(result, nodes, IndexOf(args, 0));
    return result;
}

// The type test must come before the cast, since other element kinds have no instance index. A
// null element is simply no match.
bool PlaysInstance(CLayerElementBase* e, int32_t slot) {
    return e && e->m_type == LAYER_ELEMENT_SEQUENCE && static_cast<CLayerSequenceElement*>(e)->m_instanceIndex == slot;
}

SEQ_PROPERTY(GetElementId) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    Instance* instance = Self<Instance>(self);
    Result_SetReal(result, -1);
    CRoom* room = Run_Room;
    if (!room) {
        instance->m_elementIdCache = -1;
        return result;
    }
    // Element ids can outlive their use, so the cached one counts only while its element still
    // plays this instance; otherwise the layers are searched again.
    if (instance->m_elementIdCache != -1 &&
        PlaysInstance(CLayerManager::GetElementFromID(room, instance->m_elementIdCache), instance->m_id)) {
        Result_SetReal(result, instance->m_elementIdCache);
        return result;
    }
    instance->m_elementIdCache = -1;
    for (CLayer* layer = room->m_pFirstLayer; layer; layer = layer->m_pNext) {
        for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
            if (!PlaysInstance(e, instance->m_id)) continue;
            instance->m_elementIdCache = e->m_id;
            Result_SetReal(result, e->m_id);
            return result;
        }
    }
    return result;
}

SEQ_PROPERTY(GetAsyncLoad) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, g_AsyncLoadMapIndex);
    return result;
}

SEQ_PROPERTY(GetEventData) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, g_EventDataMap);
    return result;
}

// Each row is name, getter, setter; a null setter marks a property without one.
const NativeMethodRow kRows[] = {
    {"sequence", GetSequence, SetSequence},
    {"headPosition", GetFloat<&Instance::m_headPosition>, SetHead},
    {"headDirection", GetFloat<&Instance::m_headDirection>, SetDirection},
    {"speedScale", GetFloat<&Instance::m_speedScale>, SetSpeedScale},
    {"volume", GetFloat<&Instance::m_volume>, SetVolume},
    {"paused", GetFlag<&Instance::m_paused>, nullptr},
    {"finished", GetFlag<&Instance::m_finished>, nullptr},
    {"activeTracks", GetActiveTracks, nullptr},
    {"elementID", GetElementId, nullptr},
    {"async_load", GetAsyncLoad, nullptr},
    {"event_data", GetEventData, nullptr},
};

}  // namespace

const NativeMethodRow* SequenceInstance_Rows(int32_t* count) {
    *count = static_cast<int32_t>(std::size(kRows));
    return kRows;
}
