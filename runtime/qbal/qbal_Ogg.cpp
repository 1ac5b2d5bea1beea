// The Ogg manager: stream threads started on first use of their source slots,
// the voice calls forwarded to a slot's channel, suspension, the per-frame
// update that prints thread errors and releases finished voices, streams and
// failed sync groups; reading a sound's stream information, decoding a whole
// sound into one buffer, and the track position of a streamed voice.
//
// Sections: manager, voice calls, update, stream information, whole decode, the system's calls.
#include "qbal/qbal_Ogg.h"

namespace qbal {

// The one manager lives in a function-local static, built on the first call, and the free
// functions at the end of the file all reach it through here.
COggAudio& OggAudio() {
    static COggAudio manager;
    return manager;
}

// ---------------------------------------------------------------- manager
void COggAudio::Init(int32_t count, int32_t sources) {
    // Calling Init again first tears down the running threads and the sync groups, so no voice or
    // group carries over.
    if (threads) Shutdown();
    threadCount = count > 0 ? count : 1;
    // Rounds the sources down to a whole multiple of the thread count, so that every thread gets
    // the same number of channels. With 30 sources and 4 threads the total is 28, 7 channels each,
    // and slots 28 and 29 are refused by the range checks.
    channelTotal = (sources / threadCount) * threadCount;
    threads = static_cast<OggStreamThread*>(Hook_Alloc(sizeof(OggStreamThread) * static_cast<size_t>(threadCount)));
    // Hook_Alloc returns raw memory, so each object is constructed in place. This does not start a
    // thread; GetThread does that on first use.
    for (int32_t t = 0; t < threadCount; ++t) new (&threads[t]) OggStreamThread();
}

void COggAudio::Shutdown() {
    if (threads) {
        for (int32_t t = 0; t < threadCount; ++t) {
            threads[t].Shutdown();
            // Objects made with placement new need an explicit destructor call before the block is
            // freed.
            threads[t].~OggStreamThread();
        }
        Hook_Free(threads);
        threads = nullptr;
    }
    // channelTotal keeps its old value here, which is why the range checks test the threads
    // pointer as well.
    threadCount = 0;
    for (size_t i = 0; i < syncGroups.size(); ++i) DestroySyncGroup(static_cast<int32_t>(i));
}

// Maps a slot to its thread and to the channel row inside it: the remainder picks the thread, the
// quotient the row. With 4 threads, slot 9 is row 2 of thread 1. Returns null for a slot out of
// range or a thread that will not start, so callers must test the result.
OggStreamThread* COggAudio::GetThread(int32_t slot, int32_t* row) {
    // A slot at or past the channel total has no channel of its own.
    if (!threads || threadCount < 1 || slot < 0 || slot >= channelTotal) return nullptr;
    OggStreamThread& thread = threads[slot % threadCount];
    if (row) *row = slot / threadCount;
    // Any call that comes through here can start the thread, even Stop or Status on a slot that
    // never played.
    if (!thread.started && !thread.Start(slot % threadCount, threadCount, channelTotal / threadCount)) return nullptr;
    return &thread;
}

// A syncGroup of -1 means a plain voice: the play is queued on its slot's thread and the channel
// row is returned, not the slot. Otherwise the sound becomes a track of the group and AddTrack's
// result is returned, or 0 if there is no such group. Refused requests return -1.
int32_t COggAudio::PlaySound(SoundAsset* sound, AudioVoice* voice, int32_t syncGroup) {
    if (sound->streamed && sound->fileName.empty()) {
        std::printf("COggAudio::PlaySound- could not find audio file for sound %s\n", sound->name.c_str());
        return -1;
    }
    if (syncGroup == -1) {
        if (!voice) return -1;
        const int32_t slot = voice->sourceSlot;
        if (!threads || slot < 0 || slot >= channelTotal) return -1;
        int32_t row = slot / threadCount;
        OggStreamThread* thread = GetThread(slot, &row);
        if (!thread) return row;
        thread->QueuePlay(row, sound, voice);
        return row;
    }
    if (SyncGroup* group = Group(syncGroup)) return group->AddTrack(sound);
    return 0;
}

// ---------------------------------------------------------------- voice calls
namespace {
// Checks the slot against the source list itself, not channelTotal, and answers 0 when the slot
// has no source.
uint32_t SlotSource(int32_t slot) {
    const AudioSystem& audio = Audio();
    if (slot < 0 || static_cast<size_t>(slot) >= audio.sourceNames.size()) return 0;
    return audio.sourceNames[static_cast<size_t>(slot)];
}
}  // namespace

void COggAudio::Stop(int32_t slot) {
    int32_t row = 0;
    if (OggStreamThread* thread = GetThread(slot, &row)) thread->StopChannel(row);
}

void COggAudio::SetPosition(int32_t slot, float seconds) {
    int32_t row = 0;
    if (OggStreamThread* thread = GetThread(slot, &row)) thread->SetPosition(row, seconds);
}

// Acts on what the source is doing now. A paused source is left alone, a playing one is paused
// directly, and in any other state there is no playback to pause yet, so the request goes to the
// stream thread.
void COggAudio::Pause(int32_t slot) {
    int32_t row = 0;
    OggStreamThread* thread = GetThread(slot, &row);
    if (!thread) return;
    int32_t state = 0;
    qbalGetSourcei(SlotSource(slot), QBAL_SOURCE_STATE, &state);
    if (state == QBAL_PAUSED) return;
    if (state == QBAL_PLAYING) {
        // Straight on the source: the channel keeps playing state, the source answers paused.
        qbalSourcePause(SlotSource(slot));
        return;
    }
    thread->PauseResume(row, true);
}

// Mirror of Pause: only a source that was paused directly is restarted here, and other states go
// through the thread. The voice is read only in the paused case, but must be valid for it.
void COggAudio::Resume(int32_t slot, AudioVoice* voice) {
    int32_t row = 0;
    OggStreamThread* thread = GetThread(slot, &row);
    if (!thread) return;
    int32_t state = 0;
    qbalGetSourcei(SlotSource(slot), QBAL_SOURCE_STATE, &state);
    if (state == QBAL_PLAYING) return;
    if (state == QBAL_PAUSED) {
        // The mask call names no source, so it has to come before the play call it is meant for.
        qbalSetListenerMask(voice->listenerMask);
        qbalSourcePlay(SlotSource(slot));
        return;
    }
    thread->PauseResume(row, false);
}

// Reports the state the thread expects for the channel rather than asking the source, and 0 when
// the slot has no thread.
int32_t COggAudio::Status(int32_t slot) {
    int32_t row = 0;
    OggStreamThread* thread = GetThread(slot, &row);
    return thread ? thread->ExpectedState(row) : 0;
}

void COggAudio::SetLoop(int32_t slot, bool flag) {
    int32_t row = 0;
    if (OggStreamThread* thread = GetThread(slot, &row)) thread->SetLoop(row, flag);
}
void COggAudio::SetListenerMask(int32_t slot, uint32_t mask) {
    int32_t row = 0;
    if (OggStreamThread* thread = GetThread(slot, &row)) thread->SetListenerMask(row, mask);
}
void COggAudio::SetLoopStart(int32_t slot, double seconds) {
    int32_t row = 0;
    if (OggStreamThread* thread = GetThread(slot, &row)) thread->SetLoopStart(row, seconds);
}
void COggAudio::SetLoopEnd(int32_t slot, double seconds) {
    int32_t row = 0;
    if (OggStreamThread* thread = GetThread(slot, &row)) thread->SetLoopEnd(row, seconds);
}

// Looks a channel up without starting its thread, unlike GetThread, and returns null if the thread
// is not running. In a sync group the track is found by its voiceSlot. No lock is taken, so a
// caller reading fields the stream thread changes must hold that thread's lock.
SOggChannel* COggAudio::FindChannel(int32_t slot, int32_t syncGroup) {
    if (syncGroup == -1) {
        if (!threads || threadCount < 1 || slot < 0 || slot >= channelTotal) return nullptr;
        OggStreamThread& thread = threads[slot % threadCount];
        return thread.started ? &thread.channels[slot / threadCount] : nullptr;
    }
    SyncGroup* group = Group(syncGroup);
    if (!group) return nullptr;
    for (int32_t i = 0; i < group->trackCount; ++i)
        if (group->tracks[i].voiceSlot == slot) return &group->tracks[i];
    return nullptr;
}

void COggAudio::SuspendAll() {
    if (!threads) return;
    // One flag is shared by all the threads. It must be set before the waits below, since a thread
    // not yet told to suspend would have no reason to reach that state.
    OggStreamsSuspended.store(1, std::memory_order_release);
    for (int32_t t = 0; t < threadCount; ++t) threads[t].WaitSuspended();
}

// Only clears the flag; it does not wait for the threads to run again.
void COggAudio::ResumeAll() { OggStreamsSuspended.store(0, std::memory_order_release); }

// ---------------------------------------------------------------- update
bool COggAudio::SoundInUse(SoundAsset* sound) {
    for (int32_t t = 0; threads && t < threadCount; ++t) {
        OggStreamThread& thread = threads[t];
        if (!thread.started) continue;
        // Each thread's lock is held only while its own channels are scanned. A queued sound
        // counts as in use too, otherwise it could be destroyed between the play request and its
        // start.
        QBLock held(*thread.lock);
        for (int32_t k = 0; k < thread.channelCount; ++k) {
            const SOggChannel& c = thread.channels[k];
            if (c.inUse && (c.sound == sound || c.pendingSound == sound)) return true;
        }
    }
    for (SyncGroup* group : syncGroups)
        if (group && group->HoldsSound(sound)) return true;
    return false;
}

// Runs in three passes: finished voices, then closing streams, then sync groups. A stream held by
// a group that fails in this call is therefore still in use during the second pass and is
// destroyed in a later Update at the earliest.
void COggAudio::Update() {
    AudioSystem& audio = Audio();
    for (int32_t t = 0; threads && t < threadCount; ++t) {
        OggStreamThread& thread = threads[t];
        if (!thread.started) continue;
        thread.FlushErrors();
        for (int32_t k = 0; k < thread.channelCount; ++k) {
            const int32_t slot = thread.channels[k].voiceSlot;
            // A channel whose voiceSlot is negative or past the voice list ends the scan of this
            // thread, not just this step.
            if (slot < 0 || static_cast<size_t>(slot) >= audio.voices.size()) break;
            AudioVoice* voice = audio.voices[static_cast<size_t>(slot)];
            if (!voice->IsActive() || !voice->streamed) continue;
            bool inUse;
            {
                // The scope drops the lock before the tracker and Audio_ReleaseVoice are called,
                // so neither runs with the stream thread locked out.
                QBLock held(*thread.lock);
                inUse = thread.channels[k].inUse != 0;
            }
            if (inUse) continue;
            // A voice that ended by itself (played out, or its stream failed) reports its end.
            if (!voice->stopIssued && voice->stopCountdown <= 0 && audio.tracker) {
                // Voices with a stop issued or still counting down skip this report and are only
                // released.
                const uint32_t name = SlotSource(slot);
                audio.tracker->SourcesFinished(&name, 1);
            }
            Audio_ReleaseVoice(voice);
        }
    }
    HookVector<SoundAsset*>& streams = audio.sounds[3];
    for (size_t i = streams.size(); i-- > 0;) {
        SoundAsset* stream = streams[i];
        // The cheap flag test comes first, so SoundInUse takes the thread locks only for streams
        // that are closing.
        if (!stream || !stream->streamClosing || SoundInUse(stream)) continue;
        Audio_DestroySound(stream);
        // The entry is cleared rather than erased, so the other streams keep their indices; empty
        // entries are skipped above.
        streams[i] = nullptr;
    }
    for (size_t i = 0; i < syncGroups.size(); ++i)
        if (syncGroups[i] && syncGroups[i]->FlushErrors()) DestroySyncGroup(static_cast<int32_t>(i));
}

// ---------------------------------------------------------------- stream information
namespace {
void StoreInfo(SOggChannel& channel) {
    // The -1 asks for the current logical bitstream. The result belongs to the decoder, so it is
    // valid only while the decoder is open.
    channel.info = ov_info(&channel.decoder, -1);
    channel.StoreSoundInfo();
}

// The context is the sound that ProbeOggInfo handed to open, so it must outlive the callback. The
// channel is a temporary used only to read the header, and it is closed whether or not the file
// opened as Ogg.
void* OnInfoFileOpened(void* file, void* context) {
    SOggChannel channel;
    channel.sound = static_cast<SoundAsset*>(context);
    if (channel.OpenFile(file)) StoreInfo(channel);
    channel.Close();
    return nullptr;
}

void* OnInfoFileFailed(void* context) {
    std::printf("Failed to open %s\n", static_cast<SoundAsset*>(context)->fileName.c_str());
    return nullptr;
}
}  // namespace

// Streamed sounds are read through the filesystem's callbacks, others directly from memory before
// returning. Nothing is returned on failure, so callers check the sound's fields afterwards, as
// Ogg_TrackPosition does with the sample rate.
void ProbeOggInfo(SoundAsset* sound) {
    if (sound->streamed) {
        QBAL_Filesystem()->open(sound->fileName.c_str(), sound, &OnInfoFileOpened, &OnInfoFileFailed);
        return;
    }
    SOggChannel channel;
    channel.sound = sound;
    if (Ogg_OpenMemoryDecoder(&channel) == 0) StoreInfo(channel);
}

void COggAudio::EnsureSoundInfo(SoundAsset* sound) {
    if (sound->streamed && sound->fileName.empty()) {
        std::printf("Warning: No path found for asset '%s'\n", sound->name.c_str());
        return;
    }
    ProbeOggInfo(sound);
}

// ---------------------------------------------------------------- whole decode
uint32_t DecompressOgg(SoundAsset* sound) {
    // A return of 0 means no buffer on every path out of this function.
    if (!sound->compressedData || sound->compressedSize == 0) return 0;
    std::printf("Decoding ogg %s ...\n", sound->name.c_str());
    SOggChannel channel;
    channel.sound = sound;
    int32_t result = Ogg_OpenMemoryDecoder(&channel);
    const int64_t total = result == 0 ? ov_pcm_total(&channel.decoder, -1) : 0;
    // A total of 0 or less is the decoder's error code: the stream did not open.
    if (result == 0 && total <= 0) result = total < 0 ? static_cast<int32_t>(total) : OV_EINVAL;
    if (result != 0) {
        std::printf("Error %d opening ogg stream for %s\n", result, sound->name.c_str());
        return 0;
    }
    vorbis_info* info = ov_info(&channel.decoder, -1);
    const int32_t channels = info ? info->channels : 1;
    const int32_t format = channels == 1 ? QBAL_FORMAT_MONO16 : QBAL_FORMAT_STEREO16;
    // The total counts sample frames, so it is multiplied by the 16-bit frame size. One second at
    // 44100 Hz takes 88200 bytes in mono and 176400 in stereo.
    const int64_t size = (channels == 1 ? 2 : 4) * total;
    // A buffer holds at most 2 GB; a header claiming more is treated like a failed allocation.
    auto* data = size <= 0x7FFFFFFF ? static_cast<uint8_t*>(Hook_Alloc(static_cast<size_t>(size))) : nullptr;
    if (!data) {
        std::printf("ERROR: failed to allocate buffer of %lld bytes for sound %s\n", static_cast<long long>(size),
                    sound->name.c_str());
        return 0;
    }
    int64_t filled = 0;
    while (filled < size) {
        int bitstream = 0;
        const int64_t want = size - filled;
        // ov_read usually returns far less than asked for, about a packet at a time, so the loop
        // continues until the buffer is full. Zero is the end of the stream and a negative value
        // an error; both stop the loop, and what was decoded so far is still used.
        const long n = ov_read(&channel.decoder, reinterpret_cast<char*>(data + filled),
                               static_cast<int>(want < 0x40000000 ? want : 0x40000000), &bitstream);
        if (n <= 0) {
            if (n < 0) std::printf("ov_read error: %d\n", static_cast<int32_t>(n));
            break;
        }
        filled += n;
    }
    if (filled != size)
        std::printf("Ogg unexpected decompressed size: %d (expected: %lld)\n", static_cast<int32_t>(filled),
                    static_cast<long long>(size));
    const int32_t frameBytes = channels == 1 ? 2 : 4;
    // Cuts a partial frame off the end: in stereo, 1002 bytes become 1000.
    const auto bytes = static_cast<int32_t>(filled - filled % frameBytes);
    uint32_t buffer = 0;
    if (bytes > 0) qbalGenBuffers(1, &buffer);
    if (buffer != 0) {
        // On this path the data block is not freed here; only the branch without a buffer frees
        // it.
        qbalBufferData(buffer, format, data, bytes, info ? static_cast<int32_t>(info->rate) : 0);
        Audio_CheckError("DecompressOgg: qbalBufferData");
    } else {
        Hook_Free(data);  // nothing decoded: no buffer to own it
    }
    return buffer;
}

// ---------------------------------------------------------------- the system's calls
void Ogg_Init(int32_t threads, int32_t sources) { OggAudio().Init(threads, sources); }
void Ogg_Update() { OggAudio().Update(); }
void Ogg_Shutdown() { OggAudio().Shutdown(); }
void Ogg_SuspendAll() { OggAudio().SuspendAll(); }
void Ogg_ResumeAll() { OggAudio().ResumeAll(); }
void Ogg_Stop(int32_t slot) { OggAudio().Stop(slot); }
void Ogg_Pause(int32_t slot) { OggAudio().Pause(slot); }
void Ogg_Resume(int32_t slot, AudioVoice* voice) { OggAudio().Resume(slot, voice); }
int32_t Ogg_Status(int32_t slot) { return OggAudio().Status(slot); }
void Ogg_SetPosition(int32_t slot, float seconds) { OggAudio().SetPosition(slot, seconds); }
void Ogg_EnsureSoundInfo(SoundAsset* sound) { OggAudio().EnsureSoundInfo(sound); }
// The -1 selects the plain voice path of PlaySound.
int32_t Ogg_PlaySound(SoundAsset* sound, AudioVoice* voice) { return OggAudio().PlaySound(sound, voice, -1); }
uint32_t Ogg_DecompressToBuffer(SoundAsset* sound) { return DecompressOgg(sound); }

void Stream_SetLoop(AudioVoice* voice, bool loop) { OggAudio().SetLoop(voice->sourceSlot, loop); }
void Stream_SetListenerMask(AudioVoice* voice) { OggAudio().SetListenerMask(voice->sourceSlot, voice->listenerMask); }
void Stream_SetLoopPoints(AudioVoice* voice) {
    OggAudio().SetLoopStart(voice->sourceSlot, voice->loopStart);
    OggAudio().SetLoopEnd(voice->sourceSlot, voice->loopEnd);
}

// Gives the position in the track in seconds, worked out from the source's sample offset and the
// markers that tie buffer frames to track samples. Returns 0 when the rate, the channel or the
// markers are not available.
float Ogg_TrackPosition(SoundAsset* sound, AudioVoice* voice) {
    COggAudio& ogg = OggAudio();
    if (sound->sampleRate.load() <= 0) ogg.EnsureSoundInfo(sound);
    // Read again because the probe may have failed or not delivered yet; the check below also
    // keeps the final division from dividing by zero.
    const int32_t rate = sound->sampleRate.load();
    SOggChannel* channel = ogg.FindChannel(voice->sourceSlot, -1);
    int32_t row = 0;
    // FindChannel has already shown that the thread runs, so asking for a position never starts
    // one.
    OggStreamThread* thread = channel && rate > 0 ? ogg.GetThread(voice->sourceSlot, &row) : nullptr;
    if (!thread) return 0.0f;
    const uint32_t source = SlotSource(voice->sourceSlot);
    OggMarkerList list;
    int32_t offset = 0, processed = 0;
    size_t count;
    {
        // The processed count and the marker lists must describe the same moment, or the index
        // below would pick the wrong buffer. The list is copied so that the walk can run after the
        // lock is released.
        QBLock held(*thread->lock);
        qbalGetSourcei(source, QBAL_SAMPLE_OFFSET, &offset);
        qbalGetSourcei(source, QBAL_BUFFERS_PROCESSED, &processed);
        count = channel->markers.size();
        if (count == 0) return 0.0f;
        // The processed count is also the index of the first buffer not yet finished. With 3
        // lists, 1 processed picks index 1; with all 3 processed the index is held at 2, the last.
        const size_t k = static_cast<size_t>(processed) < count ? static_cast<size_t>(processed) : count - 1;
        list = channel->markers[k];
    }
    int64_t e = 0;
    // The last marker at or before the offset wins, so markers must be in rising frame order. Take
    // markers (frame 0, sample 90000) and (frame 1000, sample 0), as at a jump back to the start:
    // offset 400 gives sample 90400, while offset 1500 gives -1000 + 1500 = 500.
    for (const OggMarker& marker : list) {
        if (marker.frame > offset) break;
        e = marker.sample - marker.frame;
    }
    // The division is done in double and narrowed last, so large sample counts do not lose
    // precision first.
    return static_cast<float>(static_cast<double>(e + offset) / rate);
}

}  // namespace qbal
