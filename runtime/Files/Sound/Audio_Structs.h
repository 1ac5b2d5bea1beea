// Script-visible audio buses and effects. An AudioBus struct is the script's
// handle on one mixer bus (gain, bypass, eight effect slots); an effect struct
// holds one effect type's parameter values and the ids of the mixer instances
// made for its placements in bus slots, and sends every parameter change to
// all of them. Both are made, changed and freed on the main thread; the
// mixer's side goes when the collector finds them dead (on the main thread,
// before the collector thread frees their memory).
#pragma once
#include "Instance/Instance_Object.h"

#include <cstdint>
#include <vector>

// Object types of the two structs.
constexpr int32_t OBJECT_KIND_AUDIO_BUS = 26;
constexpr int32_t OBJECT_KIND_AUDIO_EFFECT = 27;

// One row of a script-visible audio parameter table.
struct AudioParamDesc {
    const char* name;
    double min;
    double max;
    double defaultValue;
    int32_t integer;  // 1: the value is rounded down
};

// Effect types, as the mixer's factory numbers them.
enum AudioEffectType : int32_t {
    AUDIO_EFFECT_BITCRUSHER = 0,
    AUDIO_EFFECT_DELAY = 1,
    AUDIO_EFFECT_GAIN = 2,
    AUDIO_EFFECT_HPF2 = 3,
    AUDIO_EFFECT_LPF2 = 4,
    AUDIO_EFFECT_REVERB1 = 5,
    AUDIO_EFFECT_TREMOLO = 6,
    AUDIO_EFFECT_PEAKEQ = 7,
    AUDIO_EFFECT_HISHELF = 8,
    AUDIO_EFFECT_LOSHELF = 9,
    AUDIO_EFFECT_EQ = 10,
    AUDIO_EFFECT_COMPRESSOR = 11,
};
constexpr int32_t AUDIO_EFFECT_TYPE_COUNT = 12;
constexpr int32_t AUDIO_EQ_BAND_COUNT = 8;
constexpr int32_t AUDIO_BUS_SLOT_COUNT = 8;

class AudioEffectStruct : public CObjectBase {
public:
    // A new struct of the type with the initial values (null: the defaults);
    // null for a type outside 0..11.
    static AudioEffectStruct* Create(int32_t type, CObjectBase* initialValues);
    ~AudioEffectStruct() override;

    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;
    // The collector found the struct dead: its mixer instances are deleted here,
    // on the main thread.
    void ClearWeakRefs() override;

    // Has the mixer make one instance with the current values; its id (-1
    // without a mixer) joins the instance list.
    virtual int32_t CreateInstance();
    // Clamps, stores and sends parameter i to every instance.
    virtual void SetParam(int32_t index, double value);
    // Deletes the instance and drops it from the list; an id not listed changes nothing.
    virtual void RemoveInstance(int32_t instanceId);

    const AudioParamDesc* GetParamTable(int32_t* rows) const;
    const std::vector<double>& GetParams() const { return m_params; }
    const std::vector<int32_t>& GetInstances() const { return m_instances; }
    int32_t GetType() const { return m_type; }

protected:
    explicit AudioEffectStruct(int32_t type);
    // Stores the value and sends it to every instance.
    void StoreParam(int32_t index, double value);
    // Deletes every listed instance (once).
    virtual void ReleaseInstances();

    int32_t m_type;
    std::vector<double> m_params;
    std::vector<int32_t> m_instances;
    bool m_released = false;
};

// The eight-band equaliser: its bands are effect structs of their own.
class EQEffectStruct : public AudioEffectStruct {
public:
    EQEffectStruct();
    ~EQEffectStruct() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    int32_t CreateInstance() override;
    // Removing a placement also deletes the band instances made for it.
    void RemoveInstance(int32_t instanceId) override;
    AudioEffectStruct* GetBand(int32_t band) const {
        return band >= 0 && band < AUDIO_EQ_BAND_COUNT ? m_bands[band] : nullptr;
    }

    AudioEffectStruct* m_bands[AUDIO_EQ_BAND_COUNT] = {};

protected:
    void ReleaseInstances() override;

private:
    // The band instance ids made for each equaliser instance, in instance order.
    std::vector<int32_t> m_bandInstances;

    friend AudioEffectStruct* EQEffect_CreateStruct(CObjectBase* initialValues);
};

class AudioBus : public CObjectBase {
public:
    explicit AudioBus(int32_t mixerBusId);
    ~AudioBus() override;

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(uint32_t flags) override;
    void FreeDeferred(uint32_t flags, GCReleaseList* list) override;
    // The collector found the bus dead: its mixer bus is deleted here, on the main thread.
    void ClearWeakRefs() override;

    int32_t GetMixerId() const { return m_mixerId; }
    // The struct in slot 0..7; null for an empty slot and any other slot number.
    AudioEffectStruct* GetEffect(int32_t slot) const;
    // Replaces slot 0..7 (null clears it); other slot numbers do nothing.
    void SetEffect(int32_t slot, AudioEffectStruct* effect);
    // Parameter 0 bypass, 1 gain: clamped to the table, stored and sent to the mixer.
    void SetParam(int32_t index, double value);
    static const AudioParamDesc* GetParamTable(int32_t* rows);
    const std::vector<double>& GetParams() const { return m_params; }

private:
    void Release();

    int32_t m_mixerId;
    std::vector<double> m_params;
    AudioEffectStruct* m_effects[AUDIO_BUS_SLOT_COUNT] = {};
    bool m_released = false;
};

// Audio start-up, with audio on: the struct of the mixer's main bus, rooted for the run.
void Audio_CreateMainBus();
// The main bus struct; null before start-up and with audio off.
AudioBus* Audio_GetMainBus();
// Audio shutdown: the main bus struct is no longer rooted or answered.
void Audio_ReleaseMainBus();
// The bus's mixer parameter (0 with audio off or when the mixer has no such bus).
double Audio_GetBusParam(AudioBus* bus, int32_t index);
void Audio_SetBusParam(AudioBus* bus, int32_t index, double value);
// The bus's mixer bus goes and the struct leaves the id map.
void Audio_DeleteBus(AudioBus* bus);
// The number of bus structs in the id map (the main bus not counted).
int32_t Audio_CountBusStructs();
// The shared prototype held at *holder, made on first binding; one that is no
// longer in the object table under its class name (the collector's roots
// were replaced and it was freed) is made again.
void Audio_BindPrototype(CObjectBase* object, CObjectBase** holder, int32_t* handle, const char* className,
                         const char* prototypeName, const NativeMethodRow* rows, int32_t count);

// The constructors of the twelve effect struct types (initial values may be null).
AudioEffectStruct* BitcrusherEffect_CreateStruct(CObjectBase* initialValues);
AudioEffectStruct* DelayEffect_CreateStruct(CObjectBase* initialValues);
AudioEffectStruct* GainEffect_CreateStruct(CObjectBase* initialValues);
AudioEffectStruct* HPF2Effect_CreateStruct(CObjectBase* initialValues);
AudioEffectStruct* LPF2Effect_CreateStruct(CObjectBase* initialValues);
AudioEffectStruct* Reverb1Effect_CreateStruct(CObjectBase* initialValues);
AudioEffectStruct* TremoloEffect_CreateStruct(CObjectBase* initialValues);
AudioEffectStruct* PeakEQEffect_CreateStruct(CObjectBase* initialValues);
AudioEffectStruct* HiShelfEffect_CreateStruct(CObjectBase* initialValues);
AudioEffectStruct* LoShelfEffect_CreateStruct(CObjectBase* initialValues);
AudioEffectStruct* EQEffect_CreateStruct(CObjectBase* initialValues);
AudioEffectStruct* CompressorEffect_CreateStruct(CObjectBase* initialValues);
