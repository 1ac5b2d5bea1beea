// Mixer buses: the float sample buffer, the effect base classes and their
// shared conventions (bypass, gain smoothing, parameter ramps), the gain
// effect, the bus with its eight effect slots and gain stage, the bus manager
// that owns buses and effects, the effect factory and the library entry points
// over them.
#pragma once
#include "qbal/qbal_Internal.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace qbal {

struct AudioEmitter;

constexpr double kLargestDouble = 1.7976931348623157e308;

// min against the upper bound first, then max against the lower: NaN becomes lo.
inline double ClampParam(double v, double lo, double hi) {
    double m = hi < v ? hi : v;
    return lo < m ? m : lo;
}

// Interleaved 32-bit float samples in hook memory.
class AudioBuffer {
public:
    AudioBuffer() = default;
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;
    // Arguments below 1 become 1; storage grows when either capacity is short;
    // the first channels x frames samples are zeroed on every call.
    virtual void Resize(int32_t channels, int32_t frames);
    float* GetData() { return m_data; }
    float GetSample(int32_t channel, int32_t frame) const;
    void SetSample(int32_t channel, int32_t frame, float value);
    int32_t Channels() const { return m_channels; }
    int32_t Frames() const { return m_frames; }
    int32_t CapacityChannels() const { return m_capacityChannels; }
    int32_t CapacityFrames() const { return m_capacityFrames; }

protected:
    float* m_data = nullptr;
    int32_t m_capacityChannels = 0;
    int32_t m_capacityFrames = 0;
    int32_t m_channels = 0;
    int32_t m_frames = 0;
};

struct DeviceParams {
    int32_t sampleRate;
    int32_t channels;
};

class DeviceDependent {
public:
    virtual void OnDeviceChange(const DeviceParams* params) = 0;
    virtual ~DeviceDependent() = default;
};

class AudioEffect : public DeviceDependent {
public:
    AudioEffect();
    void OnDeviceChange(const DeviceParams*) override {}
    virtual void Process(float* samples, int32_t channels, int32_t frames) = 0;
    virtual void SetParam(int32_t index, double value);
    // Clamps to 0..1; any non-zero result bypasses (NaN and negatives do not).
    void SetBypass(double value);
    bool IsBypassed() const { return m_bypass.load(std::memory_order_relaxed) != 0; }
    int32_t GetId() const { return m_id; }

protected:
    int32_t m_id;
    std::atomic<uint8_t> m_bypass{0};
};

// One-pole smoothing of a gain-like parameter, advanced once per frame.
struct GainSmoother {
    std::atomic<double> target{0.0};
    double coefficient = 0.02584021599565367;
    double pole = 0.9741597840043463;
    std::atomic<double> current{0.0};
    void Reset(double value) {
        target.store(value, std::memory_order_relaxed);
        current.store(value, std::memory_order_relaxed);
    }
    double Next();
};

// A parameter moved linearly to its target over 720 frames. The caller's
// SetTarget and the mixing thread's Next share every word, so each is atomic.
struct ParamRamp {
    std::atomic<double> target{0.0};
    std::atomic<double> current{0.0};
    std::atomic<double> step{0.0};
    std::atomic<int32_t> framesLeft{0};
    int32_t length = 720;
    void Reset(double value);
    void SetTarget(double value);
    double Next();
};

class GainEffect : public AudioEffect {
public:
    explicit GainEffect(const double* params);
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    double GetGain() const { return m_gain.target.load(std::memory_order_relaxed); }

private:
    GainSmoother m_gain;
};

using EffectHandle = std::shared_ptr<AudioEffect>;
// A new effect of the type (0..11) made with its parameters, or an empty handle.
EffectHandle CreateAudioEffect(int32_t type, const double* params, const DeviceParams* device);

template <class T>
using HookVector = std::vector<T, HookAllocator<T>>;

class MixerBus {
public:
    explicit MixerBus(bool isMain);
    int32_t GetId() const { return m_id; }
    bool GetBypass() const { return m_bypass.load(std::memory_order_relaxed) != 0; }
    void SetBypass(bool bypass) { m_bypass.store(bypass ? 1 : 0, std::memory_order_relaxed); }
    double GetGain() const { return m_gainStage.GetGain(); }
    void SetGain(double gain) { m_gainStage.SetParam(1, gain); }
    EffectHandle GetEffect(int32_t slot) const;
    void SetEffect(int32_t slot, EffectHandle effect);
    AudioBuffer& GetBuffer() { return m_buffer; }
    void AddEmitter(AudioEmitter* emitter);
    void RemoveEmitter(AudioEmitter* emitter);
    const HookVector<AudioEmitter*>& Emitters() const { return m_emitters; }
    void Process(int32_t channels, int32_t frames);
    bool IsMain() const { return m_isMain; }

private:
    int32_t m_id;
    std::atomic<uint8_t> m_bypass{0};
    GainEffect m_gainStage;
    EffectHandle m_slots[8];
    AudioBuffer m_buffer;
    HookVector<AudioEmitter*> m_emitters;
    bool m_isMain;
};

class MixerBusManager {
public:
    MixerBusManager();
    ~MixerBusManager();
    QBMutex& Lock() { return m_lock; }
    MixerBus* GetMainBus() { return m_mainBus; }
    AudioBuffer& GetScratchBuffer() { return m_scratch; }
    MixerBus* FindBus(int32_t id);
    int32_t CreateBus();
    void DeleteBus(MixerBus* bus);
    void AttachEmitter(AudioEmitter* emitter, MixerBus* target);
    int32_t CreateEffect(int32_t type, const double* params);
    void DeleteEffect(int32_t id);
    EffectHandle FindEffect(int32_t id);
    void NotifyDeviceChange(const DeviceParams* params);
    void PrepareBuffers(int32_t maxSourceChannels, int32_t deviceChannels, int32_t frames);
    void MixBuses(float* output, int32_t deviceChannels, int32_t frames);
    size_t EffectCount() const { return m_effects.size(); }
    const HookVector<MixerBus*>& Buses() const { return m_buses; }

private:
    QBMutex m_lock;
    MixerBus* m_mainBus;
    HookVector<MixerBus*> m_buses;
    AudioBuffer m_scratch;
    std::unordered_map<int32_t, EffectHandle, std::hash<int32_t>, std::equal_to<int32_t>,
                       HookAllocator<std::pair<const int32_t, EffectHandle>>>
        m_effects;
};

// The one bus manager (null before start-up and after shutdown).
MixerBusManager* BusManager();
void SetBusManager(MixerBusManager* manager);

// The sample rate and channel count of the current context's device (0, 0 without).
DeviceParams Audio_GetDeviceFormat();

// ---- library entry points over the bus manager
int32_t QBAL_BusCreate();
void QBAL_BusDelete(int32_t busId);
int32_t QBAL_BusGetParam(int32_t busId, int32_t index, double* out);
void QBAL_BusSetParam(int32_t busId, int32_t index, double value);
void QBAL_BusSetEffect(int32_t busId, int32_t slot, int32_t effectId);
int32_t QBAL_BusClearEffect(int32_t busId, int32_t slot);
int32_t QBAL_EffectCreate(int32_t type, const double* params);
void QBAL_EffectDelete(int32_t effectId);
void QBAL_EffectSetParam(int32_t effectId, int32_t index, double value);
void QBAL_EQSetBand(int32_t eqId, int32_t band, int32_t effectId);
int32_t QBAL_EmitterSetBus(int32_t emitterIndex, int32_t busId);
int32_t QBAL_EmitterGetBus(int32_t emitterIndex, int32_t* out);
int32_t QBAL_BusGetEmitterCount(int32_t busId);
void QBAL_BusGetEmitters(int32_t busId, int32_t* out);
void QBAL_BusClearEmitters(int32_t busId);
int32_t QBAL_GetSampleRate();

}  // namespace qbal
