// The mixer library's records and helpers shared by its files: the hook
// wrappers, the ring buffer, gain fades, contexts, sources, buffers, devices,
// mixing and panning.
#pragma once
#include "qbal/qbal.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace qbal {

// ---- hooks
void* Hook_Alloc(size_t bytes);
void Hook_Free(void* block);
void* Hook_MutexCreate();
void Hook_MutexDestroy(void* mutex);
void Hook_Lock(void* mutex);
void Hook_Unlock(void* mutex);
void Hook_Sleep(int32_t ms);
bool Hook_HasAllocator();

// A record of type T made in hook memory, and its release.
template <class T, class... Args>
T* Hook_New(Args&&... args) {
    void* block = Hook_Alloc(sizeof(T));
    return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}
template <class T>
void Hook_Delete(T* object) {
    if (!object) return;
    object->~T();
    Hook_Free(object);
}

// An allocator over the hooks, for the library's containers.
template <class T>
struct HookAllocator {
    using value_type = T;
    HookAllocator() = default;
    template <class U>
    HookAllocator(const HookAllocator<U>&) {}
    T* allocate(size_t n) {
        void* block = Hook_Alloc(n * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, size_t) { Hook_Free(p); }
    template <class U>
    bool operator==(const HookAllocator<U>&) const { return true; }
};

// A lock made through the mutex hook.
class QBMutex {
public:
    QBMutex() : m_handle(Hook_MutexCreate()) {}
    ~QBMutex() { Hook_MutexDestroy(m_handle); }
    QBMutex(const QBMutex&) = delete;
    QBMutex& operator=(const QBMutex&) = delete;
    void Lock() { Hook_Lock(m_handle); }
    void Unlock() { Hook_Unlock(m_handle); }

private:
    void* m_handle;
};
struct QBLock {
    explicit QBLock(QBMutex& m) : mutex(m) { mutex.Lock(); }
    ~QBLock() { mutex.Unlock(); }
    QBMutex& mutex;
};

// A thread made through the thread hook; an empty holder does nothing.
class QBThread {
public:
    bool Create(ThreadEntryFn entry, void* argument);
    int Stop();
    bool ShouldStop() const;
    void Swap(QBThread& other) { std::swap(m_handle, other.m_handle); }
    bool Empty() const { return m_handle == nullptr; }

private:
    void* m_handle = nullptr;
};

// ---- ring buffer (a byte FIFO with a lock; one byte always stays free)
struct RingBuffer {
    QBMutex* lock = nullptr;
    uint8_t* storage = nullptr;
    int64_t capacity = 0;
    uint32_t readPos = 0;
    uint32_t writePos = 0;

    bool Create(int64_t bytes);
    void Destroy();
    int64_t Fill();
    int64_t Write(const void* source, int64_t bytes);
    int64_t Read(void* destination, int64_t bytes);
};

// ---- gain fades (engine thread only)
struct GainFade {
    std::atomic<float> current{1.0f};  // read by the sync-group threads
    float start = 1.0f, target = 1.0f, delta = 0.0f;
    int64_t startTime = 0, endTime = 0;
    float inverseDuration = 0.0f;
    GainFade* nextActive = nullptr;  // link in ActiveGainFades

    void Init(float value);
    float Get() const { return current.load(std::memory_order_relaxed); }
    void Set(float milliseconds, float targetValue);
    bool Update();
    void Unregister();
};
// Updates every running fade and unlinks the finished ones.
void GainFade_UpdateActive();
// How many entries of the running list are this fade.
int32_t GainFade_ActiveEntries(const GainFade* fade);
// Frees the list's links at exit (the fades belong to their owners).
void GainFade_ClearActive();

// ---- buffers, sources, contexts
struct MixerBuffer {
    MixerBuffer* next = nullptr;
    MixerBuffer* prev = nullptr;
    MixerBuffer* queueNext = nullptr;
    MixerBuffer* queuePrev = nullptr;
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t format = 0;
    int32_t frequency = 0;
    int32_t formatCopy = 0;
    int32_t sizeCopy = 0;
    int32_t bytesPerFrame = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t frameCount = 0;
    uint32_t flags = 0;  // bit 0: owns its data
    uint32_t id = 0;
    char* name = nullptr;
};
constexpr uint32_t kBufferOwnsData = 1;

struct MixerSource {
    MixerSource* next = nullptr;
    MixerSource* prev = nullptr;
    MixerBuffer* queueHead = nullptr;
    MixerBuffer* queueTail = nullptr;
    int32_t buffersQueued = 0;
    int32_t buffersProcessed = 0;
    uint32_t listenerMask = 1;
    uint32_t id = 0;
    int32_t state = QBAL_INITIAL;
    uint8_t justStarted = 0;
    uint8_t nonPositional = 0;
    float mixGains[9] = {};
    float mixPitch = 0.0f;
    int64_t startTime = 0;
    int32_t framesMixed = 0;
    float pitch = 1.0f;
    float appliedGain = 1.0f;
    float gain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = std::numeric_limits<float>::max();
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    uint8_t relative = 0;
    uint8_t looping = 0;
    int32_t distanceModel = QBAL_INVERSE_DISTANCE_CLAMPED;
    uint32_t playPosition = 0;
    uint32_t playFraction = 0;
    float dopplerFactor = 1.0f;
    MixerBuffer* buffer = nullptr;
    int32_t sourceType = QBAL_UNDETERMINED;
    float pitchFactor = 1.0f;
    MixerBus* bus = nullptr;
};

struct MixerContext {
    int32_t lastError = 0;
    int32_t distanceModel = QBAL_INVERSE_DISTANCE_CLAMPED;
    float listenerPosition[3] = {0, 0, 0};
    float listenerVelocity[3] = {0, 0, 0};
    float listenerUp[3] = {0, 1, 0};
    float listenerFacing[3] = {0, 0, -1};
    float listenerGain = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    uint32_t listenerMask = 1;
    QBMutex* lock = nullptr;
    MixerSource* sourceHead = nullptr;
    MixerSource* sourceTail = nullptr;
    uint32_t nextSourceId = 1;
    MixerSource* freeSources = nullptr;
    MixerBuffer* bufferHead = nullptr;
    MixerBuffer* bufferTail = nullptr;
    uint32_t nextBufferId = 1;
    ALCdevice_struct* device = nullptr;
};

// Stores an error in the library-wide word and the context.
void SetError(MixerContext* context, int32_t error);
MixerSource* FindSourceLocked(MixerContext* context, uint32_t id);
MixerBuffer* FindBufferLocked(MixerContext* context, uint32_t id);
// Frees every source record of a context, listed or free.
void Context_FreeSources(MixerContext* context);

// ---- devices
constexpr int32_t kSpeakerFL = 0, kSpeakerFR = 1, kSpeakerFC = 2, kSpeakerLFE = 3, kSpeakerBL = 4,
                  kSpeakerBR = 5, kSpeakerBC = 6, kSpeakerSL = 7, kSpeakerSR = 8;
constexpr int32_t kPanSteps = 512;

struct ALCdevice_struct {
    int32_t format = QBAL_FORMAT_STEREO16;
    int32_t frequency = 48000;
    int32_t updateSize = 1600;
    uint32_t deviceMask = 1;
    int32_t panChannels = 2;
    int32_t speakers[9] = {};
    float panning[kPanSteps][9] = {};
    std::atomic<int64_t> passCount{0};  // passes mixed, for tests and the debug view

    virtual ~ALCdevice_struct() = default;
    virtual void setChannelMap();
    virtual bool openPlayback(const char* name) { return true; }
    virtual void closePlayback() {}
    virtual bool resetPlayback() { return true; }
    virtual bool startPlayback() { return true; }
    virtual void stopPlayback() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void openRecording(double frequency, int32_t bufferFrames) {}
    virtual void closeRecording() {}
    virtual void startRecording() {}
    virtual void stopRecording() {}
    // Whether a capture device's input came up and is capturing.
    virtual bool isCapturing() const { return false; }
    virtual void captureSamples(void* destination, int32_t frames) {}
    virtual int32_t availableSamples() { return 0; }
    // A device without a thread of its own renders when asked (file device).
    virtual int64_t pump() { return 0; }
    virtual int64_t render(int32_t frames) { return 0; }
};

// The dummy output: mixes on its own thread at the clock's pace and discards.
struct ALCdevice_null : ALCdevice_struct {
    QBThread thread;
    uint8_t* block = nullptr;
    int64_t playStart = 0;  // the clock when playback started
    ~ALCdevice_null() override;
    bool startPlayback() override;
    void stopPlayback() override;
    static void* MixThread(void* argument);
};

// Makes the platform output device (SDL), the file device of a setting, or null.
ALCdevice_struct* CreatePlatformDevice();
ALCdevice_struct* CreateCaptureDevice();
bool Device_BringUp(ALCdevice_struct* device);
// The float format for a channel count (0 for counts without one).
int32_t FloatFormatForChannels(int32_t channels);

// ---- mixing and panning
void MixSources(ALCdevice_struct* device, void* output, int32_t frames, int32_t panning);
void AdvanceSources(ALCdevice_struct* device, int32_t frames);
struct SourceParams {
    float gains[9];
    float pitchFactor;
};
void ComputeSourceParams(const MixerSource* source, const MixerContext* context, const ALCdevice_struct* device,
                         SourceParams* out, int32_t panning, float gain);
void ComputeDevicePanning(ALCdevice_struct* device);
float DistanceAttenuation(int32_t model, float distance, float reference, float maximum, float rolloff);
// The step of a source in 14-bit fixed point.
uint32_t SourceStep(const MixerSource* source, const MixerBuffer* buffer, const ALCdevice_struct* device);

// Output history read by the debug view.
struct OutputRecord {
    void* output;
    int32_t frames;
    int32_t channels;
    int32_t bytesPerSample;
};
int32_t OutputHistory_Largest();
const OutputRecord* OutputHistory_Records();
// A copy of the records up to the largest count with their samples, taken
// under the bus lock: what another thread may read while passes run.
struct OutputCopy {
    int32_t frames = 0;
    int32_t channels = 0;
    int32_t bytesPerSample = 0;
    std::vector<uint8_t> samples;
};
std::vector<OutputCopy> OutputHistory_Snapshot();

// Sources that ran out of data, handed to the completion tracker.
void Voice_SourcesFinished(const uint32_t* names, int32_t count);

// Capture device: the conversion of 16-bit mono input at the hardware rate to
// the requested rate (in chunks no larger than the conversion block).
void CaptureConvert(RingBuffer* ring, int16_t* block, int32_t blockBytes, float ratio, int16_t* destination,
                    int32_t frames);

}  // namespace qbal
