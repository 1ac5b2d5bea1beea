// Script-visible audio buses: the AudioBus struct with its bypass, gain and
// effects properties, the slot change that gives every placement of an effect
// struct its own mixer instance, marking, the main bus rooted for the run and
// the map from mixer bus id to bus struct.
//
// Sections: registry, properties, the bus struct, interface operations.
#include "Sound/Audio_Structs.h"

#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_Variable.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_GC.h"
#include "Sound/Audio_Interface.h"
#include "Sound/Audio_InterfaceInternal.h"
#include "qbal/qbal_Bus.h"

#include <cmath>
#include <unordered_map>

namespace {

// ---------------------------------------------------------------- registry
struct AudioBusState {
    // The struct of mixer bus 0, a collector root from start-up to shutdown.
    AudioBus* mainBus = nullptr;
    // Every other bus struct by its mixer bus id; holds no reference.
    std::unordered_map<int32_t, AudioBus*> buses;
    CObjectBase* prototype = nullptr;
    int32_t prototypeHandle = -1;

    AudioBusState() { buses.max_load_factor(1.0f); }
};
AudioBusState g_AudioBuses;

const AudioParamDesc kBusParams[] = {{"bypass", 0, 1, 0, 1}, {"gain", 0, 1.7976931348623157e308, 1, 0}};
constexpr int32_t kBusParamBypass = 0;
constexpr int32_t kBusParamGain = 1;

// ---------------------------------------------------------------- properties
inline AudioBus* BusOf(CInstance* self) {
    auto* object = reinterpret_cast<CObjectBase*>(self);
    return object && object->m_objectKind == OBJECT_KIND_AUDIO_BUS ? static_cast<AudioBus*>(object) : nullptr;
}

// The element index a property call was given (ARRAY_INDEX_WHOLE: none).
inline int64_t IndexArgument(RValue* index) { return index ? index->v64 : ARRAY_INDEX_WHOLE; }

inline void SetStruct(RValue& result, CObjectBase* object) {
    RValue_Free(&result);
    result.v64 = 0;
    result.pObj = object;
    result.flags = 0;
    result.kind = object ? KIND_OBJECT : KIND_UNDEFINED;
}

RValue& GetBypass(CInstance* self, CInstance*, RValue& result, int32_t, RValue**) {
    Result_SetBool(result, Audio_GetBusParam(BusOf(self), kBusParamBypass) != 0.0);
    return result;
}

RValue& SetBypass(CInstance* self, CInstance*, RValue& result, int32_t, RValue** args) {
    const bool on = RValue_ToBool(args[0]);
    if (AudioBus* bus = BusOf(self)) bus->SetParam(kBusParamBypass, on ? 1.0 : 0.0);
    return result;
}

RValue& GetGain(CInstance* self, CInstance*, RValue& result, int32_t, RValue**) {
    Result_SetReal(result, Audio_GetBusParam(BusOf(self), kBusParamGain));
    return result;
}

RValue& SetGain(CInstance* self, CInstance*, RValue& result, int32_t, RValue** args) {
    const double gain = RValue_ToReal(args[0]);
    if (AudioBus* bus = BusOf(self)) bus->SetParam(kBusParamGain, gain);
    return result;
}

// A copy of the slots as a whole, or one slot by index.
RValue& GetEffects(CInstance* self, CInstance*, RValue& result, int32_t, RValue** args) {
    AudioBus* bus = BusOf(self);
    const int64_t index = IndexArgument(args ? args[0] : nullptr);
    if (index == ARRAY_INDEX_WHOLE) {
        RValue_Free(&result);
        RValueArray* array = RValueArray_Create();
        array->m_owner = g_CurrentArrayOwner;
        result.pArray = array;
        result.flags = 0;
        result.kind = KIND_ARRAY;
        for (int32_t slot = 0; slot < AUDIO_BUS_SLOT_COUNT; ++slot) {
            RValue element;
            SetStruct(element, bus ? bus->GetEffect(slot) : nullptr);
            RValue_ArraySet(&result, &element, nullptr, slot);
        }
        return result;
    }
    if (index >= AUDIO_BUS_SLOT_COUNT) {
        RuntimeError_Printf("Invalid index %d for array of size %d.", static_cast<int32_t>(index), AUDIO_BUS_SLOT_COUNT);
        return result;
    }
    SetStruct(result, bus && index >= 0 ? bus->GetEffect(static_cast<int32_t>(index)) : nullptr);
    return result;
}

RValue& SetEffects(CInstance* self, CInstance*, RValue& result, int32_t, RValue** args) {
    const int64_t index = IndexArgument(args[1]);
    if (index == ARRAY_INDEX_WHOLE) {
        RuntimeError_Printf("Cannot overwrite Struct.AudioBus.effects - access elements by index.");
        return result;
    }
    if (index >= AUDIO_BUS_SLOT_COUNT) {
        RuntimeError_Printf("Invalid index %d for array of size %d.", static_cast<int32_t>(index), AUDIO_BUS_SLOT_COUNT);
        return result;
    }
    const RValue* value = args[0];
    AudioEffectStruct* effect = nullptr;
    if (KindOf(*value) == KIND_OBJECT && value->pObj && value->pObj->m_objectKind == OBJECT_KIND_AUDIO_EFFECT) {
        effect = static_cast<AudioEffectStruct*>(value->pObj);
    } else if (KindOf(*value) != KIND_UNDEFINED) {
        RuntimeError_Printf("Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined.");
        return result;
    }
    if (index < 0) return result;
    if (AudioBus* bus = BusOf(self)) bus->SetEffect(static_cast<int32_t>(index), effect);
    return result;
}

const NativeMethodRow kBusProperties[] = {
    {"bypass", GetBypass, SetBypass},
    {"gain", GetGain, SetGain},
    {"effects", GetEffects, SetEffects},
};

}  // namespace

// ---------------------------------------------------------------- the bus struct
AudioBus::AudioBus(int32_t mixerBusId) : CObjectBase(0, KIND_UNSET), m_mixerId(mixerBusId) {
    m_objectKind = OBJECT_KIND_AUDIO_BUS;
    m_handle = GCObjectTable::Add(&g_GCObjectTable, this);
    m_generation = GC_GetCurrentGeneration();
    GC_TrackHandle(m_generation, m_handle);
    Audio_BindPrototype(this, &g_AudioBuses.prototype, &g_AudioBuses.prototypeHandle, "AudioBus",
                        "AudioBusPrototype", kBusProperties, static_cast<int32_t>(std::size(kBusProperties)));
    // A new mixer bus starts with the same values: nothing is sent.
    m_params = {0.0, 1.0};
}

AudioBus::~AudioBus() {
    if (!m_released) Release();
}

void AudioBus::Release() {
    m_released = true;
    Audio_DeleteBus(this);
}

bool AudioBus::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    for (AudioEffectStruct* effect : m_effects) GC_MarkObject(effect, false, this, nullptr);
    return true;
}

void AudioBus::Free(uint32_t flags) {
    ClearWeakRefs();
    FreeVariables(flags, nullptr);
    delete this;
}

void AudioBus::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    FreeVariables(flags, list);
    delete this;
}

void AudioBus::ClearWeakRefs() {
    if (!m_released) Release();
    CObjectBase::ClearWeakRefs();
}

AudioEffectStruct* AudioBus::GetEffect(int32_t slot) const {
    return slot >= 0 && slot < AUDIO_BUS_SLOT_COUNT ? m_effects[slot] : nullptr;
}

// The mixer gives back the instance that held the slot; the struct that made
// it deletes it. A new struct gets an instance of its own for this slot.
void AudioBus::SetEffect(int32_t slot, AudioEffectStruct* effect) {
    if (slot < 0 || slot >= AUDIO_BUS_SLOT_COUNT) return;
    const int32_t old = qbal::QBAL_BusClearEffect(m_mixerId, slot);
    if (old >= 0 && m_effects[slot]) m_effects[slot]->RemoveInstance(old);
    m_effects[slot] = effect;
    if (!effect) return;
    GC_WriteBarrier(this, effect);
    const int32_t id = effect->CreateInstance();
    if (id >= 0) qbal::QBAL_BusSetEffect(m_mixerId, slot, id);
}

void AudioBus::SetParam(int32_t index, double value) {
    if (index < 0 || index >= static_cast<int32_t>(std::size(kBusParams))) return;
    const AudioParamDesc& row = kBusParams[index];
    value = qbal::ClampParam(value, row.min, row.max);
    if (index != kBusParamGain) value = std::floor(value);
    m_params[static_cast<size_t>(index)] = value;
    Audio_SetBusParam(this, index, value);
}

const AudioParamDesc* AudioBus::GetParamTable(int32_t* rows) {
    if (rows) *rows = static_cast<int32_t>(std::size(kBusParams));
    return kBusParams;
}

// ---------------------------------------------------------------- interface operations
void Audio_CreateMainBus() {
    if (Audio_IsOff()) return;
    Audio_ReleaseMainBus();
    qbal::MixerBusManager* manager = qbal::BusManager();
    // Bus ids only grow in a process: after a restart the main bus has another id than 0.
    const int32_t id = manager && manager->GetMainBus() ? manager->GetMainBus()->GetId() : 0;
    g_AudioBuses.mainBus = new AudioBus(id);
    GC_AddRoot(g_AudioBuses.mainBus);
}

AudioBus* Audio_GetMainBus() { return g_AudioBuses.mainBus; }

void Audio_ReleaseMainBus() {
    if (!g_AudioBuses.mainBus) return;
    GC_RemoveRoot(g_AudioBuses.mainBus);
    g_AudioBuses.mainBus = nullptr;
}

CObjectBase* Audio_CreateBus() {
    if (Audio_IsOff()) return nullptr;
    const int32_t id = qbal::QBAL_BusCreate();
    if (id < 0) return nullptr;
    auto* bus = new AudioBus(id);
    g_AudioBuses.buses[id] = bus;
    return bus;
}

CObjectBase* Audio_FindBus(int32_t busId) {
    AudioBus* main = g_AudioBuses.mainBus;
    if (main && main->GetMixerId() == busId) return main;
    auto it = g_AudioBuses.buses.find(busId);
    return it == g_AudioBuses.buses.end() ? nullptr : it->second;
}

int32_t Audio_BusIdOf(CObjectBase* bus) {
    if (!bus || bus->m_objectKind != OBJECT_KIND_AUDIO_BUS) return -1;
    return static_cast<AudioBus*>(bus)->GetMixerId();
}

void Audio_DeleteBus(AudioBus* bus) {
    if (Audio_IsOff() || !bus) return;
    qbal::QBAL_BusDelete(bus->GetMixerId());
    auto it = g_AudioBuses.buses.find(bus->GetMixerId());
    if (it != g_AudioBuses.buses.end() && it->second == bus) g_AudioBuses.buses.erase(it);
    if (g_AudioBuses.mainBus == bus) g_AudioBuses.mainBus = nullptr;
}

double Audio_GetBusParam(AudioBus* bus, int32_t index) {
    if (Audio_IsOff() || !bus) return 0.0;
    double value = 0.0;
    if (qbal::QBAL_BusGetParam(bus->GetMixerId(), index, &value) != 0) return 0.0;
    return value;
}

void Audio_SetBusParam(AudioBus* bus, int32_t index, double value) {
    if (!Audio_IsOff() && bus) qbal::QBAL_BusSetParam(bus->GetMixerId(), index, value);
}

int32_t Audio_CountBusStructs() { return static_cast<int32_t>(g_AudioBuses.buses.size()); }

void Audio_BindPrototype(CObjectBase* object, CObjectBase** holder, int32_t* handle, const char* className,
                         const char* prototypeName, const NativeMethodRow* rows, int32_t count) {
    // The table slot is checked before the prototype itself is read; its
    // properties must still sit at their names' slots (a new name table
    // numbers them anew).
    CObjectBase* held = *holder;
    bool live = held && *handle >= 0 && *handle < g_GCObjectTable.m_capacity &&
                g_GCObjectTable.m_slots[*handle] == held && held->m_class == prototypeName;
    // Every property is checked: a new table may keep one name's slot and move another's.
    for (int32_t i = 0; live && i < count; ++i) {
        const int32_t slot = Variable_FindSlot(nullptr, rows[i].m_name);
        const RValue* cell = slot >= 0 ? held->FindOwnVar(slot) : nullptr;
        live = cell && KindOf(*cell) == KIND_OBJECT && ObjectBase_GetObjectKind(cell->pObj) == OBJECT_KIND_PROPERTY;
    }
    if (!live) *holder = nullptr;
    object->InitNativeStruct(holder, className, prototypeName, rows, count);
    *handle = (*holder)->m_handle;
}
