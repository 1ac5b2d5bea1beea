// Script-visible audio effects: the twelve struct types with their parameter
// tables and properties, construction from a struct of initial values, the
// equaliser's eight band structs, the clamps of SetParam, and the mixer
// instances made for each placement in a bus slot.
//
// Sections: tables, properties, construction, parameters and instances, equaliser.
#include "Sound/Audio_Structs.h"

#include "Code/Code_MainConvert.h"
#include "Code/Code_Variable.h"
#include "Base/Function_Result.h"
#include "Instance/Instance_GC.h"
#include "Instance/ScriptObject.h"
#include "Sound/Audio_Interface.h"
#include "Variable/Variable_BuiltIn.h"
#include "qbal/qbal_Bus.h"

#include <algorithm>
#include <cmath>

namespace {

// ---------------------------------------------------------------- tables
constexpr double kMax = 1.7976931348623157e308;
// SetParam clamps a filter's frequency with this pair and skips the row's own range, so a new
// limit has to be entered here as well as in the filter tables.
constexpr double kFilterFrequencyMax = 20000.0;
constexpr double kFilterFrequencyMin = 10.0;

// A row holds name, minimum, maximum, default and whole-number flag. Its position is the parameter
// index used by SetParam, m_params and the mixer calls, and row 0 is bypass in each table, so
// reordering rows changes what an index means. The name serves both as script property and as
// member of the initial values.
const AudioParamDesc kBitcrusher[] = {{"bypass", 0, 1, 0, 1},   {"gain", 0, kMax, 1, 0}, {"factor", 1, 100, 20, 1},
                                      {"resolution", 2, 16, 8, 1}, {"mix", 0, 1, 0.8, 0}};
const AudioParamDesc kDelay[] = {
    {"bypass", 0, 1, 0, 1}, {"time", 0, 5, 0.2, 0}, {"feedback", 0, 1, 0.5, 0}, {"mix", 0, 1, 0.35, 0}};
const AudioParamDesc kGain[] = {{"bypass", 0, 1, 0, 1}, {"gain", 0, kMax, 0.5, 0}};
const AudioParamDesc kHPF2[] = {{"bypass", 0, 1, 0, 1}, {"cutoff", 10, 20000, 1500, 0}, {"q", 1, 100, 1.5, 0}};
const AudioParamDesc kLPF2[] = {{"bypass", 0, 1, 0, 1}, {"cutoff", 10, 20000, 500, 0}, {"q", 1, 100, 1.5, 0}};
const AudioParamDesc kReverb1[] = {
    {"bypass", 0, 1, 0, 1}, {"size", 0, 1, 0.7, 0}, {"damp", 0, 1, 0.1, 0}, {"mix", 0, 1, 0.35, 0}};
const AudioParamDesc kTremolo[] = {{"bypass", 0, 1, 0, 1},    {"rate", 0, 20, 5, 0}, {"intensity", 0, 1, 1, 0},
                                   {"offset", 0, 1, 0, 0}, {"shape", 0, 4, 0, 1}};
// The gain here is a linear factor with a floor just above zero: writing 0 stores 0.000001.
const AudioParamDesc kPeakEQ[] = {
    {"bypass", 0, 1, 0, 1}, {"freq", 10, 20000, 1500, 0}, {"q", 1, 100, 1, 0}, {"gain", 1e-06, kMax, 0.01, 0}};
const AudioParamDesc kHiShelf[] = {
    {"bypass", 0, 1, 0, 1}, {"freq", 10, 20000, 5000, 0}, {"q", 1, 100, 1, 0}, {"gain", 1e-06, kMax, 0.01, 0}};
const AudioParamDesc kLoShelf[] = {
    {"bypass", 0, 1, 0, 1}, {"freq", 10, 20000, 500, 0}, {"q", 1, 100, 1, 0}, {"gain", 1e-06, kMax, 0.01, 0}};
const AudioParamDesc kEQ[] = {{"bypass", 0, 1, 0, 1}};
const AudioParamDesc kCompressor[] = {{"bypass", 0, 1, 0, 1},         {"ingain", 0, kMax, 1, 0},
                                      {"threshold", 0.001, 1, 0.125, 0}, {"ratio", 1, kMax, 4, 0},
                                      {"attack", 0.001, 0.1, 0.05, 0},   {"release", 0.01, 1, 0.25, 0},
                                      {"outgain", 0, kMax, 1, 0}};

// What the code needs to know of an effect type, found by using the type number as index.
struct EffectTypeInfo {
    const char* className;
    const char* prototypeName;
    const AudioParamDesc* params;
    int32_t rows;
};

// Delay with kDelay, for example, gives "DelayEffect", "DelayEffectPrototype", the table and its 4
// rows, so the row count follows the table by itself.
#define ZK_EFFECT_TYPE(name, table) {#name "Effect", #name "EffectPrototype", table, std::size(table)}
// Rows must stand in the order of the type constants, because kTypes[type] is read without a
// search.
const EffectTypeInfo kTypes[AUDIO_EFFECT_TYPE_COUNT] = {
    ZK_EFFECT_TYPE(Bitcrusher, kBitcrusher), ZK_EFFECT_TYPE(Delay, kDelay),     ZK_EFFECT_TYPE(Gain, kGain),
    ZK_EFFECT_TYPE(HPF2, kHPF2),             ZK_EFFECT_TYPE(LPF2, kLPF2),       ZK_EFFECT_TYPE(Reverb1, kReverb1),
    ZK_EFFECT_TYPE(Tremolo, kTremolo),       ZK_EFFECT_TYPE(PeakEQ, kPeakEQ),   ZK_EFFECT_TYPE(HiShelf, kHiShelf),
    ZK_EFFECT_TYPE(LoShelf, kLoShelf),       ZK_EFFECT_TYPE(EQ, kEQ),           ZK_EFFECT_TYPE(Compressor, kCompressor),
};
#undef ZK_EFFECT_TYPE

// The band number ties together this list, kBandTypes, kBandGetters, the setups in
// EQEffect_CreateStruct and m_bands; a change of order has to be made in all of them.
const char* const kBandNames[AUDIO_EQ_BAND_COUNT] = {"locut", "loshelf", "eq1", "eq2", "eq3", "eq4", "hishelf", "hicut"};
const int32_t kBandTypes[AUDIO_EQ_BAND_COUNT] = {AUDIO_EFFECT_HPF2,   AUDIO_EFFECT_LOSHELF, AUDIO_EFFECT_PEAKEQ,
                                                 AUDIO_EFFECT_PEAKEQ, AUDIO_EFFECT_PEAKEQ,  AUDIO_EFFECT_PEAKEQ,
                                                 AUDIO_EFFECT_HISHELF, AUDIO_EFFECT_LPF2};

// The five biquad types limit their frequency (parameter 1) by the output rate.
bool IsFilterType(int32_t type) {
    // These are the types whose row 1 is a frequency from 10 to 20000; a new type with such a row
    // has to be added here to get the output rate limit.
    return type == AUDIO_EFFECT_HPF2 || type == AUDIO_EFFECT_LPF2 || type == AUDIO_EFFECT_PEAKEQ ||
           type == AUDIO_EFFECT_HISHELF || type == AUDIO_EFFECT_LOSHELF;
}

// The result is a double again but keeps the rounding: 0.35 becomes about 0.34999999404.
inline double ToSingle(double value) { return static_cast<double>(static_cast<float>(value)); }
// 0 dB gives 1, 12 dB about 3.98 and -24 dB about 0.063.
inline double DbToLinear(double db) { return std::pow(10.0, db / 20.0); }

// ---------------------------------------------------------------- properties
CObjectBase* g_Prototypes[AUDIO_EFFECT_TYPE_COUNT] = {};
// The zeros are not read as handles at first use: Audio_BindPrototype tests the prototype pointer
// first, and that is still null.
int32_t g_PrototypeHandles[AUDIO_EFFECT_TYPE_COUNT] = {};

// The kind is tested before the downcast, and any other object gives null, which the properties
// below answer with a neutral value or ignore. Equalisers carry the same kind, so code that needs
// an EQEffectStruct must also test GetType.
inline AudioEffectStruct* EffectOf(CInstance* self) {
    auto* object = reinterpret_cast<CObjectBase*>(self);
    return object && object->m_objectKind == OBJECT_KIND_AUDIO_EFFECT ? static_cast<AudioEffectStruct*>(object)
                                                                       : nullptr;
}

RValue& GetTypeProperty(CInstance* self, CInstance*, RValue& result, int32_t, RValue**) {
    AudioEffectStruct* effect = EffectOf(self);
    RValue_Free(&result);
    // Clears the full 64 bits first, since the next line writes just 32 of them.
    result.v64 = 0;
    result.v32 = effect ? effect->GetType() : -1;
    result.flags = 0;
    result.kind = KIND_INT32;
    return result;
}

RValue& GetBypassProperty(CInstance* self, CInstance*, RValue& result, int32_t, RValue**) {
    AudioEffectStruct* effect = EffectOf(self);
    // Answers from the struct's own stored value, whereas the bus properties ask the mixer. An
    // effect placed in no slot can therefore still be read.
    Result_SetBool(result, effect && effect->GetParams()[0] != 0.0);
    return result;
}

RValue& SetBypassProperty(CInstance* self, CInstance*, RValue& result, int32_t, RValue** args) {
    const bool on = RValue_ToBool(args[0]);
    if (AudioEffectStruct* effect = EffectOf(self)) effect->SetParam(0, on ? 1.0 : 0.0);
    return result;
}

// A property call carries no parameter index, so the index is compiled in: one getter and one
// setter exist for each number listed in kParamGetters and kParamSetters.
template <int I>
RValue& GetParamProperty(CInstance* self, CInstance*, RValue& result, int32_t, RValue**) {
    AudioEffectStruct* effect = EffectOf(self);
    // Types differ in their number of parameters; an index past this effect's values reads as 0
    // instead of running off the vector.
    const bool has = effect && static_cast<size_t>(I) < effect->GetParams().size();
    Result_SetReal(result, has ? effect->GetParams()[I] : 0.0);
    return result;
}

// A written value is rounded to single precision before the clamps.
template <int I>
RValue& SetParamProperty(CInstance* self, CInstance*, RValue& result, int32_t, RValue** args) {
    const double value = ToSingle(RValue_ToReal(args[0]));
    if (AudioEffectStruct* effect = EffectOf(self)) effect->SetParam(I, value);
    return result;
}

template <int B>
RValue& GetBandProperty(CInstance* self, CInstance*, RValue& result, int32_t, RValue**) {
    AudioEffectStruct* effect = EffectOf(self);
    // The type test must come before the cast, because the other effect types share the object
    // kind but have no bands.
    CObjectBase* band = effect && effect->GetType() == AUDIO_EFFECT_EQ ? static_cast<EQEffectStruct*>(effect)->GetBand(B)
                                                                       : nullptr;
    RValue_Free(&result);
    result.pObj = band;
    result.flags = 0;
    result.kind = band ? KIND_OBJECT : KIND_UNDEFINED;
    return result;
}

// Entry 0 is null because bypass has its own boolean pair. The list ends at 6 to suit the
// compressor, the longest table with 7 rows; a longer table needs more entries in both lists, or
// PropertiesOf would index past them.
constexpr CompiledScriptFunction kParamGetters[] = {nullptr,
                                                    GetParamProperty<1>,
                                                    GetParamProperty<2>,
                                                    GetParamProperty<3>,
                                                    GetParamProperty<4>,
                                                    GetParamProperty<5>,
                                                    GetParamProperty<6>};
constexpr CompiledScriptFunction kParamSetters[] = {nullptr,
                                                    SetParamProperty<1>,
                                                    SetParamProperty<2>,
                                                    SetParamProperty<3>,
                                                    SetParamProperty<4>,
                                                    SetParamProperty<5>,
                                                    SetParamProperty<6>};
// Bands have no setters: a script cannot replace a band struct, but it can change the parameters
// of the one it gets.
constexpr CompiledScriptFunction kBandGetters[AUDIO_EQ_BAND_COUNT] = {
    GetBandProperty<0>, GetBandProperty<1>, GetBandProperty<2>, GetBandProperty<3>,
    GetBandProperty<4>, GetBandProperty<5>, GetBandProperty<6>, GetBandProperty<7>};

// The property rows of a type: type, bypass, then one per further parameter
// (the equaliser: its eight bands, read-only).
struct PropertyTable {
    // The equaliser fills all 10 places (type, bypass, eight bands); the compressor uses 8. A type
    // with more than nine parameters would not fit.
    NativeMethodRow rows[2 + AUDIO_EQ_BAND_COUNT];
    int32_t count = 0;
};

const PropertyTable& PropertiesOf(int32_t type) {
    // Static, so the row pointers handed to Audio_BindPrototype stay valid for the rest of the
    // run.
    static PropertyTable tables[AUDIO_EFFECT_TYPE_COUNT];
    static bool made = false;
    // The filling below appends by raising count, so it must run once; a second pass would write
    // beyond the rows.
    if (!made) {
        for (int32_t t = 0; t < AUDIO_EFFECT_TYPE_COUNT; ++t) {
            PropertyTable& table = tables[t];
            table.rows[table.count++] = {"type", GetTypeProperty, nullptr};
            table.rows[table.count++] = {"bypass", GetBypassProperty, SetBypassProperty};
            if (t == AUDIO_EFFECT_EQ) {
                for (int32_t b = 0; b < AUDIO_EQ_BAND_COUNT; ++b)
                    table.rows[table.count++] = {kBandNames[b], kBandGetters[b], nullptr};
                continue;
            }
            // Starts at 1 because row 0, bypass, was added above with its boolean accessors.
            for (int32_t i = 1; i < kTypes[t].rows; ++i)
                table.rows[table.count++] = {kTypes[t].params[i].name, kParamGetters[i], kParamSetters[i]};
        }
        made = true;
    }
    return tables[type];
}

// ---------------------------------------------------------------- construction
// Gives a new object its handle and generation.
void Register(CObjectBase* object) {
    // The handle has to exist before GC_TrackHandle can file it under the generation.
    object->m_handle = GCObjectTable::Add(&g_GCObjectTable, object);
    object->m_generation = GC_GetCurrentGeneration();
    GC_TrackHandle(object->m_generation, object->m_handle);
}

// The named member of the initial values. A struct without property hooks
// (a literal made by compiled code) is read by its variable slot, as a
// script reads it. False when there is no such member.
bool InitialMember(CObjectBase* initial, const char* name, RValue* member, bool native) {
    // Set before any return, so the caller holds a defined value even when the answer is false. On
    // true the caller owns the member and has to free it.
    RValue_SetUndefined(member);
    if (!initial) return false;
    if (native) {
        JS_GetNativeProperty(initial, member, name);
        // An unset result means the native lookup found nothing; control then falls through to the
        // variable slot below.
        if (KindOf(*member) != KIND_UNSET) return true;
    } else if (JS_HasProperty(initial, name)) {
        JS_GetProperty(initial, member, name);
        return true;
    }
    // Releases whatever the native lookup left before the same RValue is filled again.
    RValue_Free(member);
    RValue_SetUndefined(member);
    const int32_t slot = Variable_FindSlot(nullptr, name);
    if (slot < 0 || !Variable_GetValueDirect(initial, slot, ARRAY_INDEX_WHOLE, member, false, false)) {
        RValue_Free(member);
        RValue_SetUndefined(member);
        return false;
    }
    // A slot that can be read but holds an unset value still counts as absent.
    return KindOf(*member) != KIND_UNSET;
}

// The named member of the initial values as a real, or the fallback when absent.
double InitialValue(CObjectBase* initial, const char* name, double fallback) {
    RValue member;
    // The fallback is for an absent member alone. One that is present, even with the value
    // undefined, goes on to the conversion.
    if (!InitialMember(initial, name, &member, false)) return fallback;
    double value = 0.0;
    // The conversion may throw on a value that is no number; the member is released before the
    // error travels on.
    try {
        value = RValue_ToReal(&member);
    } catch (...) {
        RValue_Free(&member);
        throw;
    }
    RValue_Free(&member);
    return value;
}

// Prototype and handle are cached per type, so effects of one type share a prototype for as long
// as Audio_BindPrototype finds it live.
void BindType(AudioEffectStruct* effect, int32_t type) {
    const PropertyTable& properties = PropertiesOf(type);
    Audio_BindPrototype(effect, &g_Prototypes[type], &g_PrototypeHandles[type], kTypes[type].className,
                        kTypes[type].prototypeName, properties.rows, properties.count);
}

}  // namespace

// m_params is still empty after this. Create or EQEffect_CreateStruct must size it before the
// first SetParam, because StoreParam writes by index without growing the vector.
AudioEffectStruct::AudioEffectStruct(int32_t type) : CObjectBase(0, KIND_UNSET), m_type(type) {
    m_objectKind = OBJECT_KIND_AUDIO_EFFECT;
    Register(this);
}

AudioEffectStruct* AudioEffectStruct::Create(int32_t type, CObjectBase* initialValues) {
    if (type < 0 || type >= AUDIO_EFFECT_TYPE_COUNT) return nullptr;
    // An equaliser needs its subclass and its bands. That function calls back into Create for the
    // bands, but kBandTypes contains no equaliser, so the nesting ends after one level.
    if (type == AUDIO_EFFECT_EQ) return EQEffect_CreateStruct(initialValues);
    auto* effect = new AudioEffectStruct(type);
    BindType(effect, type);
    const EffectTypeInfo& info = kTypes[type];
    effect->m_params.assign(static_cast<size_t>(info.rows), 0.0);
    // Through SetParam, so the filters apply their frequency limit; bypass too
    // is rounded down here (an initial 0.7 leaves it off).
    for (int32_t i = 0; i < info.rows; ++i)
        effect->SetParam(i, ToSingle(InitialValue(initialValues, info.params[i].name, info.params[i].defaultValue)));
    return effect;
}

AudioEffectStruct::~AudioEffectStruct() {
    // For an equaliser the derived destructor has already run and set m_released, so nothing is
    // deleted twice.
    if (!m_released) AudioEffectStruct::ReleaseInstances();
}

void AudioEffectStruct::Free(uint32_t flags) {
    // Releases the mixer instances while the object is still whole; the destructor then finds
    // m_released set and leaves them alone.
    ClearWeakRefs();
    FreeVariables(flags, nullptr);
    delete this;
}

void AudioEffectStruct::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    // Unlike Free, this does not call ClearWeakRefs; if the instances have not been released by
    // then, the destructor does it.
    FreeVariables(flags, list);
    delete this;
}

void AudioEffectStruct::ClearWeakRefs() {
    if (!m_released) ReleaseInstances();
    CObjectBase::ClearWeakRefs();
}

const AudioParamDesc* AudioEffectStruct::GetParamTable(int32_t* rows) const {
    // The count is optional. The returned table is static and must not be freed.
    if (rows) *rows = kTypes[m_type].rows;
    return kTypes[m_type].params;
}

// ---------------------------------------------------------------- parameters and instances
void AudioEffectStruct::SetParam(int32_t index, double value) {
    const EffectTypeInfo& info = kTypes[m_type];
    if (index < 0 || index >= info.rows) return;
    if (IsFilterType(m_type) && index == 1) {
        // Half the output rate at most (0 without a device, leaving the minimum).
        const double half = qbal::QBAL_GetSampleRate() * 0.5;
        const double limit = kFilterFrequencyMax < half ? kFilterFrequencyMax : half;
        StoreParam(index, qbal::ClampParam(value, kFilterFrequencyMin, limit));
        return;
    }
    const AudioParamDesc& row = info.params[index];
    value = qbal::ClampParam(value, row.min, row.max);
    // Rounding down after the clamp cannot leave the range, because the bounds of the whole-number
    // rows are whole themselves: a resolution of 8.9 becomes 8, and 1.5 is first raised to 2.
    if (row.integer) value = std::floor(value);
    StoreParam(index, value);
}

void AudioEffectStruct::StoreParam(int32_t index, double value) {
    // The struct keeps the master value and passes it to its live instances. Without instances it
    // simply waits here until CreateInstance hands over the whole array.
    m_params[static_cast<size_t>(index)] = value;
    for (int32_t id : m_instances) qbal::QBAL_EffectSetParam(id, index, value);
}

int32_t AudioEffectStruct::CreateInstance() {
    // The new instance starts with the current values. One struct placed in two slots gets two
    // ids, and later parameter changes reach both.
    const int32_t id = qbal::QBAL_EffectCreate(m_type, m_params.data());
    // A negative id means failure: it is not recorded, but still returned for the caller to test.
    if (id >= 0) m_instances.push_back(id);
    return id;
}

void AudioEffectStruct::RemoveInstance(int32_t instanceId) {
    auto it = std::find(m_instances.begin(), m_instances.end(), instanceId);
    // An id this struct did not make, -1 included, is ignored. EQEffectStruct::RemoveInstance
    // relies on this for bands whose instance could not be created.
    if (it == m_instances.end()) return;
    qbal::QBAL_EffectDelete(instanceId);
    m_instances.erase(it);
}

void AudioEffectStruct::ReleaseInstances() {
    // Tells ClearWeakRefs and the destructors that the release is done.
    m_released = true;
    for (int32_t id : m_instances) qbal::QBAL_EffectDelete(id);
    m_instances.clear();
}

// ---------------------------------------------------------------- equaliser
EQEffectStruct::EQEffectStruct() : AudioEffectStruct(AUDIO_EFFECT_EQ) {}

EQEffectStruct::~EQEffectStruct() {
    // Has to happen here, while m_bandInstances still exists; the base destructor knows nothing of
    // the band instances.
    if (!m_released) EQEffectStruct::ReleaseInstances();
}

bool EQEffectStruct::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!CObjectBase::Mark(bitmap, bitCount)) return false;
    // m_bands holds plain pointers the collector cannot find by itself; without this marking the
    // bands could be collected while the equaliser is in use.
    for (AudioEffectStruct* band : m_bands) GC_MarkObject(band, false, this, nullptr);
    return true;
}

AudioEffectStruct* EQEffect_CreateStruct(CObjectBase* initialValues) {
    auto* eq = new EQEffectStruct();
    BindType(eq, AUDIO_EFFECT_EQ);
    // One value is enough: the equaliser's own table has just the bypass row, and the rest lives
    // in the bands.
    eq->m_params.assign(1, 0.0);
    eq->SetParam(0, ToSingle(InitialValue(initialValues, "bypass", 0.0)));
    CObjectBase* bandValues[AUDIO_EQ_BAND_COUNT] = {};
    if (initialValues) {
        for (int32_t b = 0; b < AUDIO_EQ_BAND_COUNT; ++b) {
            RValue member;
            // A member that is not an object, such as a number, counts as not given, so that band
            // gets the default setup below.
            if (InitialMember(initialValues, kBandNames[b], &member, true) && KindOf(member) == KIND_OBJECT)
                bandValues[b] = member.pObj;
            RValue_Free(&member);
        }
    }
    for (int32_t b = 0; b < AUDIO_EQ_BAND_COUNT; ++b) {
        // Create fills the band from the type's table first; for bands without values the loop
        // further down then overwrites some of these.
        eq->m_bands[b] = AudioEffectStruct::Create(kBandTypes[b], bandValues[b]);
        GC_WriteBarrier(eq, eq->m_bands[b]);
    }
    // Bands given no values of their own are set up as the equaliser's
    // defaults; the shelf and peak gains only when no values were given at all.
    const bool given = initialValues != nullptr;
    struct BandSetup {
        double frequency;
        double db;
    };
    // In band order. The dB figures of the first and last band are not used, as those two types
    // have no gain. The last band asks for 20000, which SetParam lowers when half the output rate
    // is less.
    const BandSetup setups[AUDIO_EQ_BAND_COUNT] = {{10, 0},   {200, 12},  {500, -24}, {1000, 0},
                                                   {2000, 0}, {3000, 0}, {5000, 18}, {kLPF2[1].max, 0}};
    for (int32_t b = 0; b < AUDIO_EQ_BAND_COUNT; ++b) {
        // A band with a struct of its own is left as Create made it: eq1 given just a freq of 800
        // keeps the table's gain of 0.01, not the -24 dB of the setup.
        if (bandValues[b]) continue;
        AudioEffectStruct* band = eq->m_bands[b];
        band->SetParam(1, setups[b].frequency);
        // The two cut filters end at parameter 2, their q, which goes from the table's 1.5 to 1.
        // The other types have their gain at parameter 3: with no values at all loshelf gets about
        // 3.98, while with some values given it gets 1.
        if (kBandTypes[b] == AUDIO_EFFECT_HPF2 || kBandTypes[b] == AUDIO_EFFECT_LPF2)
            band->SetParam(2, 1.0);
        else
            band->SetParam(3, DbToLinear(given ? 0.0 : setups[b].db));
    }
    return eq;
}

int32_t EQEffectStruct::CreateInstance() {
    const int32_t id = AudioEffectStruct::CreateInstance();
    // Leaves before any band entry is added, so m_bandInstances keeps eight entries for each id in
    // m_instances.
    if (id < 0) return id;
    for (int32_t b = 0; b < AUDIO_EQ_BAND_COUNT; ++b) {
        const int32_t bandId = m_bands[b] ? m_bands[b]->CreateInstance() : -1;
        if (bandId >= 0) qbal::QBAL_EQSetBand(id, b, bandId);
        // Stored even when it is -1, because RemoveInstance finds a group of eight by position
        // alone.
        m_bandInstances.push_back(bandId);
    }
    return id;
}

void EQEffectStruct::RemoveInstance(int32_t instanceId) {
    auto it = std::find(m_instances.begin(), m_instances.end(), instanceId);
    if (it == m_instances.end()) return;
    // Must be worked out before the base call below, which erases the id and so invalidates the
    // iterator. The second instance, at position 1, owns entries 8 to 15.
    const size_t first = static_cast<size_t>(it - m_instances.begin()) * AUDIO_EQ_BAND_COUNT;
    AudioEffectStruct::RemoveInstance(instanceId);
    for (int32_t b = 0; b < AUDIO_EQ_BAND_COUNT; ++b)
        if (m_bands[b]) m_bands[b]->RemoveInstance(m_bandInstances[first + static_cast<size_t>(b)]);
    // Removes the whole group, so later groups move down by eight just as their ids moved down by
    // one in m_instances.
    m_bandInstances.erase(m_bandInstances.begin() + static_cast<std::ptrdiff_t>(first),
                          m_bandInstances.begin() + static_cast<std::ptrdiff_t>(first + AUDIO_EQ_BAND_COUNT));
}

// At death the band structs may already be gone (freed in the same sweep):
// the band instances made for this equaliser are deleted by their ids alone.
void EQEffectStruct::ReleaseInstances() {
    AudioEffectStruct::ReleaseInstances();
    // Entries of -1 stand for bands that got no instance and are skipped.
    for (int32_t id : m_bandInstances)
        if (id >= 0) qbal::QBAL_EffectDelete(id);
    m_bandInstances.clear();
}

// ---------------------------------------------------------------- constructors by type
#define ZK_EFFECT_CONSTRUCTOR(name, type) \
    AudioEffectStruct* name##Effect_CreateStruct(CObjectBase* initialValues) { \
        return AudioEffectStruct::Create(type, initialValues); \
    }
// Each line defines a function such as BitcrusherEffect_CreateStruct. The equaliser is absent
// because EQEffect_CreateStruct above is written out by hand.
ZK_EFFECT_CONSTRUCTOR(Bitcrusher, AUDIO_EFFECT_BITCRUSHER)
ZK_EFFECT_CONSTRUCTOR(Delay, AUDIO_EFFECT_DELAY)
ZK_EFFECT_CONSTRUCTOR(Gain, AUDIO_EFFECT_GAIN)
ZK_EFFECT_CONSTRUCTOR(HPF2, AUDIO_EFFECT_HPF2)
ZK_EFFECT_CONSTRUCTOR(LPF2, AUDIO_EFFECT_LPF2)
ZK_EFFECT_CONSTRUCTOR(Reverb1, AUDIO_EFFECT_REVERB1)
ZK_EFFECT_CONSTRUCTOR(Tremolo, AUDIO_EFFECT_TREMOLO)
ZK_EFFECT_CONSTRUCTOR(PeakEQ, AUDIO_EFFECT_PEAKEQ)
ZK_EFFECT_CONSTRUCTOR(HiShelf, AUDIO_EFFECT_HISHELF)
ZK_EFFECT_CONSTRUCTOR(LoShelf, AUDIO_EFFECT_LOSHELF)
ZK_EFFECT_CONSTRUCTOR(Compressor, AUDIO_EFFECT_COMPRESSOR)
#undef ZK_EFFECT_CONSTRUCTOR

CObjectBase* Audio_CreateEffect(int32_t type, CObjectBase* parameters) {
    // Null is also the answer for a type number out of range, so a caller cannot tell the two
    // cases apart by the result.
    if (Audio_IsOff()) return nullptr;
    return AudioEffectStruct::Create(type, parameters);
}
