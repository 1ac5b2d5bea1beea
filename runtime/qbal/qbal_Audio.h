// The library's audio system: sound and emitter records, the voice record with
// its play request, the completion tracker that turns finished voices into
// playback-ended records, and the one audio-system state.
#pragma once
#include "qbal/qbal_Bus.h"

#include <deque>
#include <map>
#include <string>
#include <unordered_map>

namespace qbal {

struct AudioVoice;

struct SoundAsset {
    std::string name;
    GainFade gain;
    float pitch = 1.0f;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    const uint8_t* data = nullptr;  // u32 size, then the bytes
    int32_t bufferId = 0;           // engine buffer of a buffer sound
    int32_t groupIndex = 0;
    int32_t mixerBuffer = -1;
    uint8_t streamed = 0;
    uint8_t compressed = 0;
    uint8_t decompressOnLoad = 0;
    uint8_t streamClosing = 0;
    const uint8_t* compressedData = nullptr;
    uint32_t compressedSize = 0;
    std::string fileName;
    // Written by the stream threads when they open the sound's stream.
    std::atomic<float> length{-1.0f};
    std::atomic<int32_t> sampleRate{0};
    std::atomic<int32_t> channels{1};
    std::atomic<int64_t> totalSamples{0};
    float startPosition = 0.0f;
    int32_t group = -1;
    int32_t bytesPerSample = 0;
    int32_t channelLayout = 0;
    AudioVoice* queueVoice = nullptr;
    uint8_t isQueue = 0;
    uint8_t postsQueueEvents = 0;
    SoundAsset() { gain.Init(1.0f); }
    ~SoundAsset() { gain.Unregister(); }
};

struct AudioEmitter {
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
    uint8_t inUse = 0;
    float falloffReference = 100.0f;
    float falloffMaximum = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    HookVector<AudioVoice*> voices;
    MixerBus* bus = nullptr;
};

// Points the emitter and its voices' sources at the bus.
void AudioEmitter_SetBus(AudioEmitter* emitter, MixerBus* bus);

struct PlayRequest {
    int32_t mode = 0;  // 0 plain, 1 at a position, 2 on an emitter
    float x = 0, y = 0, z = 0;
    float falloffReference = 0, falloffMaximum = 0, falloffFactor = 0;
    SoundAsset* sound = nullptr;
    int32_t soundId = 0;
    AudioEmitter* emitter = nullptr;
    int32_t emitterIndex = -1;
    float priority = 1.0f;
    uint8_t loop = 0;
    float gain = 1.0f;
    float startOffset = 0.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
};

constexpr int32_t kVoiceIdBase = 400000;
constexpr int32_t kQueueIdBase = 200000;

struct AudioVoice {
    std::atomic<uint8_t> state{0};  // bit 0: active
    int32_t stopCountdown = 0;
    uint8_t streamed = 0;
    uint8_t stopIssued = 0;
    int32_t sourceSlot = -1;
    uint32_t voiceId = 0;
    uint32_t soundId = 0;
    float priority = 1.0f;
    uint8_t loop = 0;
    GainFade gain;
    float startOffset = 0.0f;
    float pitch = 1.0f;
    uint32_t listenerMask;
    AudioEmitter* emitter = nullptr;
    double loopStart = 0.0;
    double loopEnd = 0.0;

    AudioVoice();
    ~AudioVoice();
    bool IsActive() const { return (state.load(std::memory_order_acquire) & 1) != 0; }
    // Active, no soft stop pending and bound to a source.
    bool IsUsable() const { return IsActive() && stopCountdown <= 0 && sourceSlot != -1; }
    void Start(const PlayRequest& request);
    void ApplyToSource(const PlayRequest& request);
    bool IsLooping() const;
    void SetLoop(bool loop);
    double GetLoopStart() const;
    double GetLoopEnd() const;
    void SetLoopStart(double seconds);
    void SetLoopEnd(double seconds);
    // The mixer source of the voice's slot (0 without one).
    uint32_t Source() const;
};

struct VoiceEndRecord {
    int32_t voiceId;
    int32_t soundId;
    uint8_t stopped;
};

class VoiceCompletionTracker {
public:
    VoiceCompletionTracker();
    void RegisterVoice(int32_t sourceSlot, int32_t voiceId, int32_t soundId);
    void MarkStopped(int32_t sourceSlot);
    void SourcesFinished(const uint32_t* names, int32_t count);
    void CollectFinished();
    void FlushAll();
    bool Pop(VoiceEndRecord* out);

private:
    using RecordQueue = std::deque<VoiceEndRecord, HookAllocator<VoiceEndRecord>>;
    QBMutex m_lock;
    std::map<uint32_t, RecordQueue, std::less<uint32_t>, HookAllocator<std::pair<const uint32_t, RecordQueue>>>
        m_records;
    std::deque<uint32_t, HookAllocator<uint32_t>> m_finished;
    RecordQueue m_output;
};

// A play-queue range handed back: the queue, the engine buffer that held the
// data (-1 when unknown) and whether the queue's stop or deletion returned it.
struct QueueEvent {
    int32_t queueId;
    int32_t bufferId;
    uint8_t shutdown;
};

// An audio group: its sounds' data arrive in one block (a group file) when it
// is loaded; a load thread prepares their mixer buffers.
struct AudioGroup {
    int32_t state = 0;  // 0 unloaded, 1 loading, 2 loaded, 3 unloading
    int32_t id = 0;
    int32_t progress = 0;
    std::atomic<int32_t> progressCounter{0};
    uint8_t loadStarted = 0;
    int32_t ticksLoading = 0;  // group ticks since the load started
    std::atomic<uint8_t> loadDone{0};
    uint8_t* data = nullptr;  // the group file's bytes while loaded
    std::string name;
    QBThread loadThread;
    HookVector<SoundAsset*> sounds;
    GainFade gain;
    AudioGroup() { gain.Init(1.0f); }
    ~AudioGroup() { gain.Unregister(); }
};

struct AudioGroupManager {
    HookVector<AudioGroup*> groups;  // index = group id
    HookVector<int32_t> completed;     // ids of groups whose load completed, oldest first
    HookVector<uint8_t*> freedData;    // data blocks of unloaded groups, for the engine to free
};

struct AudioListener {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float orientation[6] = {0, 0, -1, 0, 0, 1};  // look-at, then up
    float gain = 1.0f;
};

// The library's one audio-system state.
struct AudioSystem {
    int32_t sourceCount = 128;
    int32_t voiceLimit = 127;
    HookVector<uint32_t> sourceNames;
    HookVector<AudioVoice*> voices;
    HookVector<AudioEmitter*> emitters;
    uint32_t defaultListenerMask = 1;
    float defaultMaxDistance = 100000.0f;
    int32_t falloffModel = 0;
    VoiceCompletionTracker* tracker = nullptr;
    AudioListener* listener = nullptr;
    HookVector<SoundAsset*> sounds[4];  // assets, buffer sounds, play queues, streams
    HookVector<std::string> soundNames;  // entry i: the name of asset i
    std::unordered_map<std::string, int32_t, std::hash<std::string>, std::equal_to<std::string>,
                       HookAllocator<std::pair<const std::string, int32_t>>>
        soundIndex;
    AudioGroupManager groupManager;
    HookVector<QueueEvent> queueEvents;
    bool suspended = false;
    bool running = false;  // between start-up and shutdown
};
AudioSystem& Audio();

// The next voice id (400001 for the first voice of the run; never reset).
uint32_t Voice_NextId();

// Pops the oldest playback-ended record: 0, or 1 when there is none (or out is null).
int32_t Audio_PopVoiceEnd(VoiceEndRecord* out);

// ---- what the voice asks of the engine side of the audio system
float Audio_VoiceGain(const AudioVoice* voice);
float Audio_VoicePitch(const AudioVoice* voice);
// The distance model the current falloff model selects.
int32_t Audio_FalloffDistanceModel();
void Emitter_AddVoice(AudioEmitter* emitter, AudioVoice* voice);
SoundAsset* Audio_GetSound(int32_t soundId);
float Sound_LengthSeconds(SoundAsset* sound);
void Stream_SetLoop(AudioVoice* voice, bool loop);
void Stream_SetLoopPoints(AudioVoice* voice);
void Stream_SetListenerMask(AudioVoice* voice);  // the mask a resume on the stream thread gives the source

}  // namespace qbal
