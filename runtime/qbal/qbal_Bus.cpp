// Mixer buses and the effect factory: the sample buffer, the effect base with
// its smoother and ramp, the gain effect, buses, the bus manager and the
// library entry points over it.
//
// Sections: sample buffer, effect base, gain effect, factory, bus, manager, entry points.
#include "qbal/qbal_Audio.h"
#include "qbal/qbal_Effects.h"

#include <cmath>
#include <cstring>

namespace qbal {

// ---------------------------------------------------------------- sample buffer
AudioBuffer::~AudioBuffer() { Hook_Free(m_data); }

void AudioBuffer::Resize(int32_t channels, int32_t frames) {
    if (channels < 1) channels = 1;
    if (frames < 1) frames = 1;
    // Storage is kept while both capacities cover the request, so calls at a steady block size do
    // not allocate. If either falls short, the block is replaced and both capacities take the new
    // request, which can lower one of them: 8 x 512 asked for 2 x 1024 becomes 2 x 1024. Old
    // samples are not carried over.
    if (m_capacityChannels < channels || m_capacityFrames < frames) {
        Hook_Free(m_data);
        m_data = static_cast<float*>(Hook_Alloc(sizeof(float) * static_cast<size_t>(channels) * frames));
        m_capacityChannels = channels;
        m_capacityFrames = frames;
    }
    m_channels = channels;
    m_frames = frames;
    if (m_data) std::memset(m_data, 0, sizeof(float) * static_cast<size_t>(channels) * frames);
}

float AudioBuffer::GetSample(int32_t channel, int32_t frame) const {
    if (channel >= m_channels || frame >= m_frames) return 0.0f;
    // Samples are interleaved, so the index is frame times channel count plus channel: in stereo,
    // channel 1 of frame 10 is at index 21.
    return m_data[channel + static_cast<size_t>(frame) * m_channels];
}

void AudioBuffer::SetSample(int32_t channel, int32_t frame, float value) {
    if (channel >= m_channels || frame >= m_frames) return;
    m_data[channel + static_cast<size_t>(frame) * m_channels] = value;
}

// ---------------------------------------------------------------- effect base
namespace {
// Effects and buses count separately from 0, so an effect and a bus can carry the same number. Ids
// are taken in the constructors and are not handed back on deletion.
std::atomic<int32_t> g_NextEffectId{0};
std::atomic<int32_t> g_NextBusId{0};
}  // namespace

AudioEffect::AudioEffect() : m_id(g_NextEffectId.fetch_add(1)) {}

void AudioEffect::SetParam(int32_t index, double value) {
    if (index == 0) SetBypass(value);
}

void AudioEffect::SetBypass(double value) {
    m_bypass.store(ClampParam(value, 0.0, 1.0) != 0.0 ? 1 : 0, std::memory_order_relaxed);
}

// Mixes a small part of the target with the rest of the current value. The two constants add up to
// 1, so a value that has reached the target stays there. From 0 towards 1 the results are about
// 0.0258, then 0.0510. The load and store of current are separate steps, so one thread at a time
// should advance a smoother.
double GainSmoother::Next() {
    const double next =
        std::fma(target.load(std::memory_order_relaxed), coefficient, pole * current.load(std::memory_order_relaxed));
    current.store(next, std::memory_order_relaxed);
    return next;
}

void ParamRamp::Reset(double value) {
    target.store(value, std::memory_order_relaxed);
    current.store(value, std::memory_order_relaxed);
    step.store(0.0, std::memory_order_relaxed);
    framesLeft.store(0, std::memory_order_relaxed);
}

// The step is measured from the current value, not from the old target, so a change in mid-ramp
// bends the line without a jump. From 0 to 1 it is 1/720 a frame; sent back to 0 on reaching 0.5,
// it becomes -0.5/720 and takes a full 720 frames again.
void ParamRamp::SetTarget(double value) {
    target.store(value, std::memory_order_relaxed);
    step.store((value - current.load(std::memory_order_relaxed)) / length, std::memory_order_relaxed);
    framesLeft.store(length, std::memory_order_relaxed);
}

double ParamRamp::Next() {
    int32_t left = framesLeft.load(std::memory_order_relaxed);
    double now;
    // With the frames used up the output is the target itself, which drops the rounding error
    // gathered by the repeated additions.
    if (left <= 0) {
        now = target.load(std::memory_order_relaxed);
        step.store(0.0, std::memory_order_relaxed);
        framesLeft.store(0, std::memory_order_relaxed);
    } else {
        now = current.load(std::memory_order_relaxed) + step.load(std::memory_order_relaxed);
        framesLeft.store(left - 1, std::memory_order_relaxed);
    }
    current.store(now, std::memory_order_relaxed);
    return now;
}

// ---------------------------------------------------------------- gain effect
GainEffect::GainEffect(const double* params) {
    // The array must hold at least two values: bypass, then gain.
    SetBypass(params[0]);
    // Reset sets target and current together, so a new effect starts at its gain instead of rising
    // from 0. A negative or NaN gain becomes 0.
    m_gain.Reset(ClampParam(params[1], 0.0, kLargestDouble));
}

void GainEffect::SetParam(int32_t index, double value) {
    if (index == 0) return SetBypass(value);
    if (index == 1) m_gain.Reset(ClampParam(value, 0.0, kLargestDouble));
}

void GainEffect::Process(float* samples, int32_t channels, int32_t frames) {
    if (frames <= 0) return;
    for (int32_t f = 0; f < frames; ++f) {
        // The smoother moves on before the bypass test, so it keeps its place in time while the
        // effect is bypassed.
        const double gain = m_gain.Next();
        if (IsBypassed() || channels <= 0) continue;
        float* frame = samples + static_cast<size_t>(f) * channels;
        for (int32_t c = 0; c < channels; ++c) frame[c] = static_cast<float>(static_cast<double>(frame[c]) * gain);
    }
}

// ---------------------------------------------------------------- factory
namespace {
template <class T, class... Args>
EffectHandle MakeEffect(Args&&... args) {
    // Effects are allocated through the hook allocator, together with the bookkeeping of their
    // shared handle.
    return std::allocate_shared<T>(HookAllocator<T>(), std::forward<Args>(args)...);
}
}  // namespace

EffectHandle CreateAudioEffect(int32_t type, const double* params, const DeviceParams* device) {
    const DeviceParams none = {0, 0};
    // Constructors that take a device get a valid pointer even when the caller has none, with rate
    // and channels of 0. The stand-by struct lives only for this call, so an effect must copy what
    // it needs and not keep the pointer.
    if (!device) device = &none;
    switch (type) {
    case 0: return MakeEffect<BitcrusherEffect>(params);
    case 1: return MakeEffect<DelayEffect>(params, device);
    case 2: return MakeEffect<GainEffect>(params);
    case 3: return MakeEffect<HPF2Effect>(params, device);
    case 4: return MakeEffect<LPF2Effect>(params, device);
    case 5: return MakeEffect<Reverb1Effect>(params);
    case 6: return MakeEffect<TremoloEffect>(params, device);
    case 7: return MakeEffect<PeakEQEffect>(params, device);
    case 8: return MakeEffect<HiShelfEffect>(params, device);
    case 9: return MakeEffect<LoShelfEffect>(params, device);
    case 10: return MakeEffect<EQEffect>(params);
    case 11: return MakeEffect<CompressorEffect>(params, device);
    default: return EffectHandle();
    }
}

// ---------------------------------------------------------------- bus
namespace {
// Parameters for the gain stage of a new bus: not bypassed, gain 1, so samples pass at their own
// level.
const double kUnitGain[2] = {0.0, 1.0};
}

MixerBus::MixerBus(bool isMain) : m_id(g_NextBusId.fetch_add(1)), m_gainStage(kUnitGain), m_isMain(isMain) {}

EffectHandle MixerBus::GetEffect(int32_t slot) const {
    if (slot < 0 || slot > 7) return EffectHandle();
    return m_slots[slot];
}

void MixerBus::SetEffect(int32_t slot, EffectHandle effect) {
    if (slot < 0 || slot > 7) return;
    // The swap is made under the manager's lock when there is a manager, and without a lock
    // otherwise. An empty handle clears the slot.
    MixerBusManager* manager = BusManager();
    if (manager) manager->Lock().Lock();
    m_slots[slot] = std::move(effect);  // the old handle is released inside the lock
    if (manager) manager->Lock().Unlock();
}

void MixerBus::AddEmitter(AudioEmitter* emitter) {
    // An emitter is listed at most once, which lets RemoveEmitter stop at the first match.
    for (AudioEmitter* e : m_emitters)
        if (e == emitter) return;
    m_emitters.push_back(emitter);
}

void MixerBus::RemoveEmitter(AudioEmitter* emitter) {
    for (auto it = m_emitters.begin(); it != m_emitters.end(); ++it)
        if (*it == emitter) {
            m_emitters.erase(it);
            return;
        }
}

void MixerBus::Process(int32_t channels, int32_t frames) {
    if (GetBypass()) return;
    // A bus without emitters has nothing to process. The main bus is exempt because it also
    // carries the sum of the other buses.
    if (!m_isMain && m_emitters.empty()) return;
    float* data = m_buffer.GetData();
    // Effects work in place, from slot 0 to slot 7, each on the output of the one before. The bus
    // gain comes last, so changing it does not change the level the effects receive.
    for (EffectHandle& effect : m_slots)
        if (effect) effect->Process(data, channels, frames);
    m_gainStage.Process(data, channels, frames);
}

// ---------------------------------------------------------------- manager
namespace {
MixerBusManager* g_Manager = nullptr;
}
MixerBusManager* BusManager() { return g_Manager; }
void SetBusManager(MixerBusManager* manager) { g_Manager = manager; }

// The main bus is held apart from m_buses. DeleteBus therefore does not find it, and work meant
// for all buses has to name it separately.
MixerBusManager::MixerBusManager() : m_mainBus(Hook_New<MixerBus>(true)) { m_effects.max_load_factor(1.0f); }

MixerBusManager::~MixerBusManager() {
    for (MixerBus* bus : m_buses) Hook_Delete(bus);
    Hook_Delete(m_mainBus);
    m_effects.clear();
}

MixerBus* MixerBusManager::FindBus(int32_t id) {
    if (m_mainBus && m_mainBus->GetId() == id) return m_mainBus;
    for (MixerBus* bus : m_buses)
        if (bus->GetId() == id) return bus;
    return nullptr;
}

int32_t MixerBusManager::CreateBus() {
    QBLock held(m_lock);
    MixerBus* bus = Hook_New<MixerBus>(false);
    m_buses.push_back(bus);
    return bus->GetId();
}

void MixerBusManager::DeleteBus(MixerBus* bus) {
    QBLock held(m_lock);
    auto it = m_buses.begin();
    while (it != m_buses.end() && *it != bus) ++it;
    if (it == m_buses.end()) return;
    // Emitters move to the main bus before the record is freed; otherwise they would be left
    // pointing at a deleted bus.
    for (AudioEmitter* emitter : bus->Emitters()) {
        m_mainBus->AddEmitter(emitter);
        AudioEmitter_SetBus(emitter, m_mainBus);
    }
    m_buses.erase(it);
    Hook_Delete(bus);
}

void MixerBusManager::AttachEmitter(AudioEmitter* emitter, MixerBus* target) {
    // Moving an emitter to the bus it is already on does nothing. When it has another bus, the
    // target must not be null, as it is used without a test.
    if (!emitter || emitter->bus == target) return;
    QBLock held(m_lock);
    if (emitter->bus) emitter->bus->RemoveEmitter(emitter);
    target->AddEmitter(emitter);
    AudioEmitter_SetBus(emitter, target);
}

int32_t MixerBusManager::CreateEffect(int32_t type, const double* params) {
    DeviceParams device = Audio_GetDeviceFormat();
    EffectHandle effect = CreateAudioEffect(type, params, &device);
    if (!effect) return -1;
    // The id is read before the move empties the handle.
    int32_t id = effect->GetId();
    m_effects[id] = std::move(effect);
    return id;
}

// Drops only the manager's own reference. A bus slot that holds the effect keeps it alive and
// running until the slot is cleared, though its id can no longer be looked up.
void MixerBusManager::DeleteEffect(int32_t id) { m_effects.erase(id); }

EffectHandle MixerBusManager::FindEffect(int32_t id) {
    auto it = m_effects.find(id);
    return it == m_effects.end() ? EffectHandle() : it->second;
}

void MixerBusManager::NotifyDeviceChange(const DeviceParams* params) {
    QBLock held(m_lock);
    for (auto& entry : m_effects) entry.second->OnDeviceChange(params);
}

void MixerBusManager::PrepareBuffers(int32_t maxSourceChannels, int32_t deviceChannels, int32_t frames) {
    // Resize also zeroes the samples, so this must come before anything is mixed into the buses
    // for a block. Without it the previous block would still be there and be added again.
    m_scratch.Resize(maxSourceChannels, frames);
    m_mainBus->GetBuffer().Resize(deviceChannels, frames);
    for (MixerBus* bus : m_buses) bus->GetBuffer().Resize(deviceChannels, frames);
}

void MixerBusManager::MixBuses(float* output, int32_t channels, int32_t frames) {
    // The sizes must fit what PrepareBuffers last set up, since the loops below do not check them
    // against the buffers. A size of zero or less mixes no samples.
    const size_t samples = channels > 0 && frames > 0 ? static_cast<size_t>(channels) * frames : 0;
    float* main = m_mainBus->GetBuffer().GetData();
    for (MixerBus* bus : m_buses) {
        bus->Process(channels, frames);
        const float* data = bus->GetBuffer().GetData();
        for (size_t i = 0; i < samples; ++i) main[i] += data[i];
    }
    // The main bus runs only after the other buses have been summed into it, so its effects and
    // gain act on the whole mix. The result is added to the output, not written over it.
    m_mainBus->Process(channels, frames);
    for (size_t i = 0; i < samples; ++i) output[i] += main[i];
}

DeviceParams Audio_GetDeviceFormat() {
    MixerContext* context = qbalcGetCurrentContext();
    if (!context || !context->device) return {0, 0};
    return {context->device->frequency, FormatChannels(context->device->format)};
}

// ---------------------------------------------------------------- entry points
int32_t QBAL_BusCreate() { return g_Manager ? g_Manager->CreateBus() : -1; }

void QBAL_BusDelete(int32_t busId) {
    if (busId == 0 || !g_Manager) return;
    if (MixerBus* bus = g_Manager->FindBus(busId)) g_Manager->DeleteBus(bus);
}

int32_t QBAL_BusGetParam(int32_t busId, int32_t index, double* out) {
    MixerBus* bus = g_Manager ? g_Manager->FindBus(busId) : nullptr;
    if (!bus) return 1;
    // An index other than 0 or 1 leaves the output as it was and still returns 0; 1 means there is
    // no such bus.
    if (index == 0) *out = bus->GetBypass() ? 1.0 : 0.0;
    else if (index == 1) *out = bus->GetGain();
    return 0;
}

void QBAL_BusSetParam(int32_t busId, int32_t index, double value) {
    MixerBus* bus = g_Manager ? g_Manager->FindBus(busId) : nullptr;
    if (!bus) return;
    if (index == 0) bus->SetBypass(value != 0.0);
    else if (index == 1) bus->SetGain(static_cast<float>(value));
}

void QBAL_BusSetEffect(int32_t busId, int32_t slot, int32_t effectId) {
    MixerBus* bus = g_Manager ? g_Manager->FindBus(busId) : nullptr;
    if (!bus) return;
    EffectHandle effect = g_Manager->FindEffect(effectId);
    // An unknown effect id leaves the slot unchanged. Emptying a slot goes through
    // QBAL_BusClearEffect.
    if (effect) bus->SetEffect(slot, std::move(effect));
}

int32_t QBAL_BusClearEffect(int32_t busId, int32_t slot) {
    MixerBus* bus = g_Manager ? g_Manager->FindBus(busId) : nullptr;
    if (!bus || slot < 0 || slot > 7) return -1;
    EffectHandle old = bus->GetEffect(slot);
    if (!old) return -1;
    int32_t id = old->GetId();
    // Gives up the local reference first, so that if the slot holds the last one, the effect is
    // destroyed inside SetEffect, under the lock.
    old.reset();
    bus->SetEffect(slot, EffectHandle());
    return id;
}

int32_t QBAL_EffectCreate(int32_t type, const double* params) {
    return g_Manager ? g_Manager->CreateEffect(type, params) : -1;
}

void QBAL_EffectDelete(int32_t effectId) {
    if (g_Manager) g_Manager->DeleteEffect(effectId);
}

void QBAL_EffectSetParam(int32_t effectId, int32_t index, double value) {
    if (!g_Manager) return;
    if (EffectHandle effect = g_Manager->FindEffect(effectId)) effect->SetParam(index, value);
}

// The mixing thread runs the bands, so the link changes under the manager's lock.
void QBAL_EQSetBand(int32_t eqId, int32_t band, int32_t effectId) {
    if (!g_Manager || band < 0 || band > 7) return;
    EffectHandle eq = g_Manager->FindEffect(eqId);
    EffectHandle effect = g_Manager->FindEffect(effectId);
    // An unknown id gives an empty handle, and the cast of its null pointer is null, so the test
    // below covers both a missing effect and one of another type.
    auto* equaliser = dynamic_cast<EQEffect*>(eq.get());
    // An equaliser never runs another (or itself) as a band: that would recurse.
    if (!equaliser || !effect || dynamic_cast<EQEffect*>(effect.get())) return;
    QBLock held(g_Manager->Lock());
    equaliser->SetBand(band, effect);
}

namespace {
AudioEmitter* EmitterInUse(int32_t index) {
    AudioSystem& audio = Audio();
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= audio.emitters.size()) return nullptr;
    AudioEmitter* emitter = audio.emitters[index];
    return emitter && emitter->inUse ? emitter : nullptr;
}
}  // namespace

int32_t QBAL_EmitterSetBus(int32_t emitterIndex, int32_t busId) {
    MixerBus* bus = g_Manager ? g_Manager->FindBus(busId) : nullptr;
    AudioEmitter* emitter = EmitterInUse(emitterIndex);
    if (!bus || !emitter) return 1;
    g_Manager->AttachEmitter(emitter, bus);
    return 0;
}

int32_t QBAL_EmitterGetBus(int32_t emitterIndex, int32_t* out) {
    AudioEmitter* emitter = EmitterInUse(emitterIndex);
    if (!emitter) return 1;
    // An emitter without a bus reports 0.
    if (out) *out = emitter->bus ? emitter->bus->GetId() : 0;
    return 0;
}

int32_t QBAL_BusGetEmitterCount(int32_t busId) {
    MixerBus* bus = g_Manager ? g_Manager->FindBus(busId) : nullptr;
    return bus ? static_cast<int32_t>(bus->Emitters().size()) : 0;
}

void QBAL_BusGetEmitters(int32_t busId, int32_t* out) {
    MixerBus* bus = g_Manager ? g_Manager->FindBus(busId) : nullptr;
    if (!bus || !out) return;
    AudioSystem& audio = Audio();
    // Writes indices into the emitter table in rising order. No size is passed in, so the caller
    // must provide room for all emitters in use on this bus.
    int32_t n = 0;
    for (size_t i = 0; i < audio.emitters.size(); ++i) {
        AudioEmitter* emitter = audio.emitters[i];
        if (emitter && emitter->inUse && emitter->bus == bus) out[n++] = static_cast<int32_t>(i);
    }
}

void QBAL_BusClearEmitters(int32_t busId) {
    MixerBus* bus = g_Manager ? g_Manager->FindBus(busId) : nullptr;
    if (!bus || bus == g_Manager->GetMainBus()) return;
    AudioSystem& audio = Audio();
    // Walks the emitter table and not the bus's own list, because AttachEmitter erases from that
    // list and would invalidate an iterator over it.
    for (AudioEmitter* emitter : audio.emitters)
        if (emitter && emitter->bus == bus) g_Manager->AttachEmitter(emitter, g_Manager->GetMainBus());
}

int32_t QBAL_GetSampleRate() { return Audio_GetDeviceFormat().sampleRate; }

}  // namespace qbal
