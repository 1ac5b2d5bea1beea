// Ogg Vorbis sounds in the mixer library: the stream channel that decodes a
// sound into two alternating 16 KB buffers of a source, the stream threads
// that own the channels of a fixed set of source slots, sync groups that mix
// several tracks into one source, and the manager that maps source slots onto
// threads and keeps the sync-group and stream tables.
#pragma once
#include "qbal/qbal_System.h"

#include <tremor/ivorbisfile.h>

#include <deque>

namespace qbal {

// Set while the platform's audio is interrupted: stream and sync-group threads do no work.
extern std::atomic<uint8_t> OggStreamsSuspended;

// The text of a decoder result code.
const char* OggResultText(int32_t code);

constexpr int32_t kOggBlockBytes = 16384;

// ---- passes driven by a device without a thread of its own (the file device)
// A worker (stream thread or sync group) runs a pass when the device asks,
// once before each block it mixes, instead of on its 16 ms timer; suspension
// and quit still reach it at once.
class PassWorker {
public:
    virtual ~PassWorker() = default;
    // One pass; true when the thread must end.
    virtual bool Pass() = 0;
    // The thread's body: passes on the timer, or on the device's requests.
    void RunLoop();
    // Wakes a worker waiting for a request (quit, suspension).
    void Wake();
    void Register();
    void Unregister();

    std::atomic<uint8_t> quitFlag{0};      // mirrors the quit request for the waiting loop
    std::atomic<uint8_t> suspendedAck{0};  // every pass copies OggStreamsSuspended here
    std::atomic<uint32_t> requested{0};
    std::atomic<uint32_t> served{0};
    std::atomic<uint32_t> wake{0};
    std::atomic<uint8_t> alive{0};
};
// True while the current output device drives the passes.
bool Ogg_DeviceDrivesPasses();
void Ogg_SetDeviceDrivesPasses(bool on);
// Runs one pass of every live worker and waits for them (the file device, before each block).
void Ogg_RunDevicePasses();

class OggStreamThread;

struct OggMarker {
    int64_t frame;   // frame index within the buffer
    int64_t sample;  // decoder sample position at that frame
};
using OggMarkerList = HookVector<OggMarker>;

struct SOggChannel {
    OggStreamThread* owner = nullptr;
    OggVorbis_File decoder{};
    uint8_t decoderOpen = 0;
    vorbis_info* info = nullptr;
    uint8_t* storage = nullptr;
    uint8_t* half[2] = {nullptr, nullptr};
    int32_t currentHalf = 0;
    uint32_t buffers[2] = {0, 0};
    uint32_t source = 0xFFFFFFFFu;  // none
    int32_t voiceSlot = -1;
    SoundAsset* sound = nullptr;
    uint32_t memoryPosition = 0;
    int32_t state = 0;  // 0 idle, 1 opening, 2 opened, 3 playing, 4 playing with loop, 5 draining
    uint8_t loop = 0;
    int32_t startMs = 0;
    int64_t decoderPosition = 0;
    int64_t totalLength = 0;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    std::deque<OggMarkerList, HookAllocator<OggMarkerList>> markers;
    uint8_t buffersGenerated = 0;
    uint8_t inUse = 0;
    int32_t playState = 0;  // 0 stopped, 1 playing, 2 paused
    std::deque<uint8_t, HookAllocator<uint8_t>> commands;
    int64_t commandsToHandle = 0;
    int32_t pendingPlays = 0;  // play commands queued and not yet taken
    SoundAsset* pendingSound = nullptr;
    uint32_t listenerMask = 1;
    int32_t buffersPlayed = 0;
    uint8_t loopChanged = 0;   // the loop flag changed: the thread applies it to the state
    int32_t lockedRate = 0;    // the stream's rate while open, for the loop-point setters
    int32_t requestedMs = 0;
    float requestedSeconds = 0.0f;
    // Loop points in seconds as the voice last set them (copied under the lock).
    double wantedLoopStart = 0.0;
    double wantedLoopEnd = 0.0;
    // Sync-group tracks.
    float trackGain = 1.0f;
    int64_t syncPosition = 0;
    int64_t syncLength = INT64_MAX;

    SOggChannel() = default;
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    bool Bind(uint32_t sourceName);
    void SetLoop(bool flag);
    void SetLoopStartSeconds(double seconds);
    void SetLoopEndSeconds(double seconds);
    int64_t EffectiveLoopEnd() const { return loopEnd > 0 ? loopEnd : totalLength; }
    bool InLoopRange(int64_t position) const { return loopStart <= position && position < EffectiveLoopEnd(); }
    bool IsActive() const { return state >= 1 && state <= 4; }
    bool OpenMemory();
    // Opens the decoder over a file of the filesystem hook; state 2 on success.
    bool OpenFile(void* file);
    void StartPlayback();
    int32_t Fill(uint32_t buffer, bool withLoop);
    void Close();
    void ClearDecoder();
    void StoreSoundInfo();
    // The half of the storage that belongs to a buffer.
    uint8_t* HalfOf(uint32_t buffer) const { return buffer == buffers[1] ? half[1] : half[0]; }

    void Lock();
    void Unlock();
    void AppendError(const char* format, ...);
};

// The decoder callbacks over a sound's Ogg data in memory (the channel is the data source).
size_t OggMemRead(void* destination, size_t size, size_t count, void* channel);
int OggMemSeek(void* channel, ogg_int64_t offset, int whence);
int OggMemClose(void* channel);
long OggMemTell(void* channel);
// Opens a channel's decoder over its sound's data in memory; the decoder's result.
int32_t Ogg_OpenMemoryDecoder(SOggChannel* channel);
// Opens a file through the filesystem hook; the channel's state is 2 when it opened.
void Ogg_OpenChannelFile(SOggChannel* channel, bool startPlayback);

class OggStreamThread : public PassWorker {
public:
    char errorText[2048] = {};
    uint8_t hasError = 0;
    uint8_t quitRequested = 0;
    uint8_t started = 0;
    SOggChannel* channels = nullptr;
    int32_t channelCount = 0;
    int32_t index = -1;
    QBMutex* lock = nullptr;
    QBThread thread;

    OggStreamThread();
    ~OggStreamThread() override;
    bool Start(int32_t first, int32_t stride, int32_t count);
    void Shutdown();
    void QueuePlay(int32_t row, SoundAsset* sound, AudioVoice* voice);
    void PushCommand(int32_t row, uint8_t command);
    void PauseResume(int32_t row, bool pause);
    int32_t ExpectedState(int32_t row);
    void StopChannel(int32_t row);
    void SetPosition(int32_t row, float seconds);
    void SetLoop(int32_t row, bool flag);
    void SetListenerMask(int32_t row, uint32_t mask);
    void SetLoopStart(int32_t row, double seconds);
    void SetLoopEnd(int32_t row, double seconds);
    void AppendError(const char* format, ...);
    void AppendErrorText(const char* text);
    void FlushErrors();
    void WaitSuspended();
    bool Pass() override;

private:
    void HandleCommand(SOggChannel& channel, uint8_t command);
    void ServiceBuffers(SOggChannel& channel);
    static void* Entry(void* argument);
};

class SyncGroup;

// The mixer library's manager of Ogg sounds.
class COggAudio {
public:
    OggStreamThread* threads = nullptr;
    HookVector<SyncGroup*> syncGroups;
    int32_t threadCount = 0;
    int32_t channelTotal = 0;
    int32_t debugGroup = -1;

    void Init(int32_t threadCount, int32_t sources);
    void Shutdown();
    int32_t PlaySound(SoundAsset* sound, AudioVoice* voice, int32_t syncGroup);
    OggStreamThread* GetThread(int32_t slot, int32_t* row);
    void Stop(int32_t slot);
    void SetPosition(int32_t slot, float seconds);
    void Pause(int32_t slot);
    void Resume(int32_t slot, AudioVoice* voice);
    int32_t Status(int32_t slot);
    void SetLoop(int32_t slot, bool flag);
    void SetListenerMask(int32_t slot, uint32_t mask);
    void SetLoopStart(int32_t slot, double seconds);
    void SetLoopEnd(int32_t slot, double seconds);
    SOggChannel* FindChannel(int32_t slot, int32_t syncGroup);
    void SuspendAll();
    void ResumeAll();
    void Update();
    void EnsureSoundInfo(SoundAsset* sound);
    // True while a started stream channel in use or a sync-group track refers to the sound.
    bool SoundInUse(SoundAsset* sound);

    // Sync groups.
    SyncGroup* Group(int32_t id);
    int32_t CreateSyncGroup(bool loop);
    void DestroySyncGroup(int32_t id);
    void StartSyncGroup(int32_t id);
    void StopSyncGroup(int32_t id);
    void PauseSyncGroup(int32_t id);
    void ResumeSyncGroup(int32_t id);
    double GetSyncGroupTrackPos(int32_t id);
    bool IsSyncGroupPlaying(int32_t id);
    bool IsSyncGroupPaused(int32_t id);
    int32_t GetSyncGroupSampleRate(int32_t id);
    int32_t GetSyncGroupChannels(int32_t id);
    void SetDebugSyncGroup(int32_t id) { debugGroup = id; }
    int32_t GetDebugTrackCount();
    int32_t GetDebugInfo(struct SyncGroupDebugInfo* record);
};
COggAudio& OggAudio();

// Reads a sound's rate, channels, total samples and length from its stream.
void ProbeOggInfo(SoundAsset* sound);
// Decodes a whole in-memory sound into a new mixer buffer; 0 when nothing was made.
uint32_t DecompressOgg(SoundAsset* sound);

// ---- sync groups
struct SyncGroupTrackInfo {
    int32_t trackIndex = 0;
    const char* soundName = "NULL";
    int32_t channels = 1;
    int32_t sampleRate = 44100;
    int64_t totalSamples = 0;
    int64_t syncLength = 0;
    uint8_t muted = 0;
};
struct SyncGroupDebugInfo {
    int32_t groupCount = 0;
    int32_t groupId = -1;
    int32_t sourceState = 0;
    int64_t syncPosition = 0;
    int32_t buffersQueued = 0;
    int32_t restartCount = 0;
    float bufferProgress = 0.0f;
    int32_t trackCount = 0;
    SyncGroupTrackInfo* tracks = nullptr;
};

class SyncGroup : public PassWorker {
public:
    char errorText[2048] = {};
    uint8_t hasError = 0;
    uint8_t failed = 0;
    uint8_t quitRequested = 0;
    uint8_t started = 0;
    SOggChannel* tracks = nullptr;
    int32_t trackLimit = 0;
    int32_t trackCount = 0;
    int32_t groupId = -1;
    int64_t syncPosition = 0;
    int32_t restartCount = 0;
    int32_t sampleRate = 0;
    int32_t format = 0;
    QBMutex* lock = nullptr;
    QBThread thread;
    int32_t playState = 0;
    std::deque<int32_t, HookAllocator<int32_t>> commands;
    uint8_t loop = 0;
    uint8_t* mixStorage = nullptr;
    uint8_t* half[2] = {nullptr, nullptr};
    uint32_t buffers[2] = {0, 0};
    uint32_t source = 0;
    int32_t currentHalf = 0;
    bool restartMark = false;

    SyncGroup();
    ~SyncGroup() override;
    bool Start(int32_t id, int32_t limit);
    int32_t AddTrack(SoundAsset* sound);
    void QueueStart();
    void QueueStop();
    void QueuePause();
    void QueueResume();
    void PushCommand(int32_t command);
    int32_t ExpectedState();
    bool Pass() override;
    // Decodes one block of a track and adds it into out; the bytes decoded.
    int32_t MixTrack(SOggChannel& track, uint8_t* out);
    void MixTracks(uint8_t* out);
    void CloseTracks();
    void CloseTrack(SOggChannel& track);
    int64_t LongestTrack();
    void UpdateSyncPosition();
    void AppendError(const char* format, ...);
    bool FlushErrors();
    void Shutdown();
    // True when a track holds the sound (as its sound or the one it plays next).
    bool HoldsSound(const SoundAsset* sound);

private:
    bool StartSequence();  // false when a track could not be opened
    void UnqueueAll();
    static void* Entry(void* argument);
};

// The library interface of sync groups and streams.
int32_t QBAL_SyncGroupCreate(bool loop);
void QBAL_SyncGroupDestroy(int32_t id);
int32_t QBAL_SyncGroupPlay(int32_t id, int32_t soundId);
void QBAL_SyncGroupStart(int32_t id);
void QBAL_SyncGroupStop(int32_t id);
void QBAL_SyncGroupPause(int32_t id);
void QBAL_SyncGroupResume(int32_t id);
float QBAL_SyncGroupGetTrackPos(int32_t id);
bool QBAL_SyncGroupIsPlaying(int32_t id);
bool QBAL_SyncGroupIsPaused(int32_t id);
void QBAL_SyncGroupSetDebug(int32_t id);
int32_t QBAL_SyncGroupGetDebugTrackCount();
int32_t QBAL_SyncGroupGetDebugInfo(SyncGroupDebugInfo* record);
int32_t QBAL_CreateStream(const char* path);
int32_t QBAL_DestroyStream(int32_t id);

}  // namespace qbal
