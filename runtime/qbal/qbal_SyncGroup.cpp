// Sync groups and streams: a group's thread decodes every track in the same
// 16 KB steps and adds them, with a per-track gain ramp, into the blocks of one
// source, so the tracks never drift apart; the manager's group table with the
// position and debug queries; the library's sync-group and stream calls.
//
// Sections: group, group thread, mixing, manager, library interface, streams.
#include "qbal/qbal_Ogg.h"

#include <cstdarg>

namespace qbal {

// ---------------------------------------------------------------- group
SyncGroup::SyncGroup() : lock(Hook_New<QBMutex>()) {}

// The lock goes last, since Shutdown takes it. Shutdown returns at once when it has run before, so
// DestroySyncGroup may call it ahead of the delete.
SyncGroup::~SyncGroup() {
    Shutdown();
    Hook_Delete(lock);
}

void* SyncGroup::Entry(void* argument) {
    static_cast<SyncGroup*>(argument)->RunLoop();
    return nullptr;
}

// Sets up the source, its two buffers and all track slots before the thread starts, because the
// thread uses them without further checks.
bool SyncGroup::Start(int32_t id, int32_t limit) {
    trackLimit = limit > 0 ? limit : 0;
    // Raw storage for at least one slot, so a limit of 0 still asks for a real block. Only
    // trackLimit slots are constructed in it below.
    tracks = static_cast<SOggChannel*>(Hook_Alloc(sizeof(SOggChannel) * static_cast<size_t>(trackLimit ? trackLimit : 1)));
    hasError = failed = quitRequested = 0;
    groupId = id;
    // The extra 127 bytes leave room to move the start up to a multiple of 128. An address 16 past
    // such a multiple moves up by 112, and an aligned one by 0, thanks to the outer remainder.
    mixStorage = static_cast<uint8_t*>(Hook_Alloc(2 * kOggBlockBytes + 127));
    const auto base = reinterpret_cast<uintptr_t>(mixStorage);
    half[0] = mixStorage + ((128 - base % 128) % 128);
    half[1] = half[0] + kOggBlockBytes;
    qbalGenSources(1, &source);
    // The source stays silent until StartSequence has filled both buffers and raises the gain to
    // 1.
    qbalSourcef(source, QBAL_GAIN, 0.0f);
    qbalSourcei(source, QBAL_DISTANCE_MODEL, QBAL_NONE);
    qbalSourcei(source, QBAL_NON_POSITIONAL, 1);
    qbalGenBuffers(2, buffers);
    currentHalf = 0;
    for (int32_t i = 0; i < trackLimit; ++i) {
        // The storage is raw, so each slot is constructed in place, and Shutdown has to call the
        // destructors by hand.
        new (&tracks[i]) SOggChannel();
        tracks[i].Bind(0xFFFFFFFFu);  // no source of its own
        tracks[i].voiceSlot = -1;
    }
    alive.store(1);
    Register();
    if (!thread.Create(&SyncGroup::Entry, this)) {
        alive.store(0);
        Unregister();
    }
    started = 1;
    return true;
}

// Returns the track's index, or -1 when the group is full. The first sound with a known rate and
// the first track's channel count set the values that QBAL_SyncGroupPlay compares later sounds
// with.
int32_t SyncGroup::AddTrack(SoundAsset* sound) {
    QBLock held(*lock);
    if (trackCount >= trackLimit) {
        std::printf("Warning: Audio sync groups cannot contain more than %d tracks.\n", trackLimit);
        return -1;
    }
    const int32_t index = trackCount++;
    if (sampleRate == 0) sampleRate = sound->sampleRate.load();
    if (format == 0) format = sound->channels.load() == 1 ? QBAL_FORMAT_MONO16 : QBAL_FORMAT_STEREO16;
    SOggChannel& track = tracks[index];
    track.requestedSeconds = 0.0f;
    // The sound waits here until StartSequence copies it to track.sound, so the group thread
    // doesn't have its sound changed in the middle of a block.
    track.pendingSound = sound;
    track.inUse = 1;
    track.listenerMask = 1;
    track.buffersPlayed = 0;
    return index;
}

void SyncGroup::PushCommand(int32_t command) {
    QBLock held(*lock);
    commands.push_back(command);
}

// Tells the state the group will be in once its queued commands have run, so callers needn't wait
// for the thread. Only the last command counts: 1 (start) and 32 (resume) give 1 for playing, 16
// (pause) gives 2 for paused, and 8 (stop) gives 0. With 1 and 16 queued on a stopped group the
// answer is 2.
int32_t SyncGroup::ExpectedState() {
    QBLock held(*lock);
    if (commands.empty()) return playState;
    const int32_t last = commands.back();
    if (last == 1 || last == 32) return 1;
    return last == 16 ? 2 : 0;
}

void SyncGroup::QueueStart() {
    // The lock is held over both the test and the push, so two callers can't both queue a start.
    // ExpectedState and PushCommand take it again on the same thread, so the mutex must allow
    // nested locking.
    QBLock held(*lock);
    if (trackCount > 0 && ExpectedState() == 0) PushCommand(1);
}
void SyncGroup::QueueStop() {
    // Stops a playing or a paused group. On one that is stopped, or about to be, nothing is
    // queued.
    QBLock held(*lock);
    if (ExpectedState() != 0) PushCommand(8);
}
void SyncGroup::QueuePause() {
    QBLock held(*lock);
    if (ExpectedState() == 1) PushCommand(16);
}
void SyncGroup::QueueResume() {
    QBLock held(*lock);
    if (ExpectedState() == 2) PushCommand(32);
}

// Adds to the text until FlushErrors or Shutdown prints it, so the group thread needn't print. One
// message is cut at 254 characters.
void SyncGroup::AppendError(const char* format, ...) {
    char text[255];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    QBLock held(*lock);
    hasError = 1;
    const size_t have = std::strlen(errorText);
    // One byte is kept back for the terminator. Once the text is full n is 0 and further messages
    // are dropped.
    const size_t n = std::min(sizeof(errorText) - 1 - have, std::strlen(text));
    std::memcpy(errorText + have, text, n);
    errorText[have + n] = '\0';
}

// Prints and clears what has gathered, but returns whether a start has failed. A read error on one
// track is printed and still gives false.
bool SyncGroup::FlushErrors() {
    QBLock held(*lock);
    if (hasError) {
        std::printf("Error (thread index %d): ", groupId);
        std::printf("%s", errorText);
        errorText[0] = '\0';
        hasError = 0;
    }
    return failed != 0;
}

// Looks at the sound in use and at the one waiting for the next start. A stopped group still holds
// its sounds, as stopping clears neither pointer.
bool SyncGroup::HoldsSound(const SoundAsset* sound) {
    QBLock held(*lock);
    for (int32_t i = 0; i < trackCount; ++i)
        if (tracks[i].sound == sound || tracks[i].pendingSound == sound) return true;
    return false;
}

void SyncGroup::Shutdown() {
    if (!started) return;
    {
        // The lock is let go before thread.Stop below. Pass needs it to read quitRequested, so
        // waiting while holding it would never end.
        QBLock held(*lock);
        quitRequested = 1;
    }
    quitFlag.store(1);
    Wake();
    // From here on the thread no longer runs, so the tracks, the source and the mix memory can be
    // taken down.
    thread.Stop();
    Unregister();
    {
        QBLock held(*lock);
        // Prints errors added since the last flush, since the text goes away with the group.
        if (hasError) {
            std::printf("%s", errorText);
            errorText[0] = '\0';
            hasError = 0;
        }
    }
    if (mixStorage) {
        qbalDeleteBuffers(2, buffers);
        qbalDeleteSources(1, &source);
    }
    for (int32_t i = trackLimit; i-- > 0;) tracks[i].~SOggChannel();
    Hook_Free(tracks);
    tracks = nullptr;
    Hook_Free(mixStorage);
    mixStorage = nullptr;
    started = 0;
}

// ---------------------------------------------------------------- group thread
void SyncGroup::UnqueueAll() {
    // As in OpenAL, stopping marks all queued buffers as processed, and only processed buffers can
    // be unqueued.
    qbalSourceStop(source);
    int32_t queued = 0;
    qbalGetSourcei(source, QBAL_BUFFERS_QUEUED, &queued);
    for (int32_t i = 0; i < queued; ++i) {
        uint32_t id = 0;
        qbalSourceUnqueueBuffers(source, 1, &id);
    }
}

void SyncGroup::CloseTrack(SOggChannel& track) {
    track.ClearDecoder();
    track.state = 0;
    track.buffersPlayed = 0;
    QBLock held(*lock);
    track.inUse = 0;
}

// Closes the decoders but keeps trackCount and the sound pointers, so the next start plays the
// same tracks from the beginning.
void SyncGroup::CloseTracks() {
    QBLock held(*lock);
    for (int32_t i = 0; i < trackLimit; ++i) {
        SOggChannel& track = tracks[i];
        if (track.state == 0) continue;
        track.ClearDecoder();
        track.state = 0;
        track.buffersPlayed = 0;
        track.inUse = 0;
    }
}

int64_t SyncGroup::LongestTrack() {
    QBLock held(*lock);
    int64_t longest = 0;
    for (int32_t i = 0; i < trackCount; ++i)
        if (tracks[i].syncLength > longest) longest = tracks[i].syncLength;
    return longest;
}

// The group's position is that of its furthest track, held to the longest length. Looping tracks
// wrap at their own lengths, so a short one may be back near 0 while a long one carries the
// position.
void SyncGroup::UpdateSyncPosition() {
    const int64_t longest = LongestTrack();
    QBLock held(*lock);
    int64_t furthest = 0;
    for (int32_t i = 0; i < trackCount; ++i)
        if (tracks[i].syncPosition > furthest) furthest = tracks[i].syncPosition;
    syncPosition = furthest < longest ? furthest : longest;
}

// Opens the tracks, fills both blocks and starts the source. Runs on the group thread with the
// source initial or stopped. One track that can't be opened fails the whole group.
bool SyncGroup::StartSequence() {
    // MixTrack adds to what a block already holds, so both must begin as silence.
    std::memset(half[0], 0, kOggBlockBytes);
    std::memset(half[1], 0, kOggBlockBytes);
    int32_t count;
    {
        QBLock held(*lock);
        count = trackCount;
        // Sounds are taken over from AddTrack under the lock. Without a pending sound the track
        // keeps the one it had. All positions go back to 0 together, which is what lines the
        // tracks up.
        for (int32_t i = 0; i < count; ++i) {
            if (tracks[i].pendingSound) tracks[i].sound = tracks[i].pendingSound;
            tracks[i].syncPosition = 0;
        }
        syncPosition = 0;
    }
    currentHalf = 0;
    for (int32_t i = 0; i < count; ++i) {
        SOggChannel& track = tracks[i];
        if (!track.sound) continue;
        // The ramp starts from the sound's gain as it is now, so the first block doesn't slide in
        // from a gain left by an earlier run.
        track.trackGain = track.sound->gain.Get();
        bool opened;
        track.ClearDecoder();
        if (track.sound->streamed) {
            // A streamed sound reports its result through the state: 1 is set here, and only 2
            // after the call counts as opened. The memory decoder returns 0 for success instead.
            track.state = 1;
            Ogg_OpenChannelFile(&track, false);
            opened = track.state == 2;
        } else {
            opened = Ogg_OpenMemoryDecoder(&track) == 0;
        }
        if (!opened) {
            track.state = 0;
            AppendError("failed to open stream file!");
            // Setting failed makes Pass close everything and end the thread in its next round.
            QBLock held(*lock);
            failed = 1;
            return false;
        }
        track.state = loop ? 4 : 3;
        track.info = ov_info(&track.decoder, -1);
        track.buffersPlayed = 0;
        const int64_t total = ov_pcm_total(&track.decoder, -1);
        {
            QBLock held(*lock);
            track.inUse = 1;
            track.syncLength = total;
        }
        track.currentHalf = 0;
        // The first block is built track by track as each one opens. A track that gives no data is
        // closed at once and is skipped in the second block.
        if (MixTrack(track, half[0]) == 0) CloseTrack(track);
    }
    {
        // The mix's format follows track 0 while it is open, else what the first track added set.
        QBLock held(*lock);
        SOggChannel& first = tracks[0];
        if (count > 0 && first.decoderOpen && first.info) {
            format = first.info->channels == 1 ? QBAL_FORMAT_MONO16 : QBAL_FORMAT_STEREO16;
            sampleRate = static_cast<int32_t>(first.info->rate);
        }
    }
    UpdateSyncPosition();
    int32_t fmt, rate;
    {
        // Read after the tracks are open, since track 0 may just have changed the format and rate.
        QBLock held(*lock);
        fmt = format;
        rate = sampleRate;
    }
    qbalBufferData(buffers[0], fmt, half[0], kOggBlockBytes, rate);
    currentHalf = 1;
    MixTracks(half[1]);
    qbalBufferData(buffers[1], fmt, half[1], kOggBlockBytes, rate);
    // Both blocks are queued before playback begins, so one is sounding while the other waits. In
    // 16-bit stereo a block is 4096 frames, about 93 ms at 44100 Hz, which is the time the thread
    // has to refill one.
    qbalSourceQueueBuffers(source, 2, buffers);
    qbalSourcef(source, QBAL_GAIN, 1.0f);
    qbalSourcePlay(source);
    currentHalf = 0;
    QBLock held(*lock);
    playState = 1;
    return true;
}

// One round of the group thread: true means the thread is to end, false that there is nothing more
// to do for now. The loop repeats while commands are left, so a run of them is carried out before
// any refill.
bool SyncGroup::Pass() {
    for (;;) {
        const uint8_t suspended = OggStreamsSuspended.load(std::memory_order_acquire);
        // The acknowledgement is written before this round does any work, so it tells which
        // suspend value the round goes by.
        suspendedAck.store(suspended, std::memory_order_release);
        bool quit, hasFailed;
        int32_t command = 0;
        {
            QBLock held(*lock);
            quit = quitRequested != 0;
            hasFailed = failed != 0;
            // The command is only looked at here and is popped after it has been carried out.
            // Popped earlier, ExpectedState could see an empty queue and a playState not yet
            // updated.
            if (!commands.empty()) command = commands.front();
        }
        // While suspended a group does no work, but a quit request still ends it.
        if (suspended && !quit) return false;
        int32_t st = 0;
        qbalGetSourcei(source, QBAL_SOURCE_STATE, &st);
        if (quit || hasFailed) {
            // Takes the buffers off the source on the way out. Shutdown deletes them after the
            // thread has ended.
            UnqueueAll();
            CloseTracks();
            return true;
        }
        switch (command) {
        case 16:
            if (st == QBAL_PLAYING) {
                qbalSourcePause(source);
                QBLock held(*lock);
                playState = 2;
            }
            break;
        case 8: {
            UnqueueAll();
            CloseTracks();
            QBLock held(*lock);
            // A stop also rewinds, so position queries start again from 0.
            for (int32_t i = 0; i < trackLimit; ++i) tracks[i].syncPosition = 0;
            syncPosition = 0;
            playState = 0;
            break;
        }
        case 1:
            if ((st == QBAL_INITIAL || st == QBAL_STOPPED) && !StartSequence()) continue;  // failed: ends now
            break;
        case 32:
            if (st == QBAL_PAUSED) {
                qbalSourcePlay(source);
                QBLock held(*lock);
                playState = 1;
            }
            break;
        default: break;
        }
        bool remain;
        int32_t state;
        {
            QBLock held(*lock);
            if (!commands.empty()) commands.pop_front();
            remain = !commands.empty();
            state = playState;
        }
        if (remain) continue;
        if (state != 1) {
            // With the mark cleared, the first qbalSourcePlay after a start or resume isn't
            // counted as a restart.
            restartMark = false;
            return false;
        }
        bool active = false;
        {
            QBLock held(*lock);
            for (int32_t i = 0; i < trackCount && !active; ++i) active = tracks[i].IsActive();
        }
        int32_t processed = 0;
        qbalGetSourcei(source, QBAL_BUFFERS_PROCESSED, &processed);
        // While a track is active, each block the source has finished is cleared, mixed again and
        // put back at the end of the queue.
        if (active) {
            int32_t fmt, rate;
            {
                QBLock held(*lock);
                fmt = format;
                rate = sampleRate;
            }
            for (int32_t i = 0; i < processed; ++i) {
                uint32_t id = 0;
                qbalSourceUnqueueBuffers(source, 1, &id);
                if (id == 0) continue;
                // The buffer's id tells which half of the mix memory belongs to it, so the choice
                // doesn't depend on the order in which buffers come back.
                uint8_t* out = id == buffers[1] ? half[1] : half[0];
                std::memset(out, 0, kOggBlockBytes);
                MixTracks(out);
                qbalBufferData(id, fmt, out, kOggBlockBytes, rate);
                qbalSourceQueueBuffers(source, 1, &id);
                currentHalf ^= 1;
            }
            // st was read at the top of the round. Right after a start or resume it still holds
            // the old state, so this plays once more and just sets the mark. If the source is
            // found not playing in a later round, it ran dry before the refill: it is started
            // again and restartCount goes up.
            if (st != QBAL_PLAYING) {
                if (restartMark) {
                    QBLock held(*lock);
                    ++restartCount;
                }
                qbalSourcePlay(source);
                restartMark = true;
            }
            return false;
        }
        for (int32_t i = 0; i < processed; ++i) qbalSourceUnqueueBuffers(source, 1, nullptr);
        int32_t queued = 0;
        qbalGetSourcei(source, QBAL_BUFFERS_QUEUED, &queued);
        // With all tracks at their end, the blocks still queued play out first. Only an empty
        // queue turns the state to stopped, so the tail isn't cut off.
        if (queued == 0) {
            QBLock held(*lock);
            playState = 0;
        }
        return false;
    }
}

// ---------------------------------------------------------------- mixing
void SyncGroup::MixTracks(uint8_t* out) {
    int32_t count;
    {
        QBLock held(*lock);
        count = trackCount;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Goes on to the next track when one is closed, so a short track can end while the others
        // play on.
        SOggChannel& track = tracks[i];
        int64_t position, length;
        {
            QBLock held(*lock);
            if (!track.inUse) continue;
            position = track.syncPosition;
            length = track.syncLength;
        }
        ++track.buffersPlayed;
        // syncPosition decides where a track reads. The decoder is moved only if it stands
        // elsewhere, which saves a seek on each block of normal playback.
        if (track.decoderOpen && ov_pcm_tell(&track.decoder) != position && position <= length)
            ov_pcm_seek(&track.decoder, position);
        if (MixTrack(track, out) == 0) CloseTrack(track);
    }
    UpdateSyncPosition();
}

// Decodes up to one block of a track and adds it to the mix. Returns the bytes added. On 0 the
// callers close the track, whether it has ended or failed.
int32_t SyncGroup::MixTrack(SOggChannel& track, uint8_t* out) {
    uint8_t* destination = track.half[track.currentHalf];
    int32_t filled = 0;
    int32_t emptyJumps = 0;
    bool failedRead = false;
    int64_t length;
    {
        QBLock held(*lock);
        length = track.syncLength;
    }
    // ov_read may return fewer bytes than asked for, so it is called until the block is full or
    // the data ends.
    while (destination && filled < kOggBlockBytes) {
        int bitstream = 0;
        const long n =
            ov_read(&track.decoder, reinterpret_cast<char*>(destination + filled), kOggBlockBytes - filled, &bitstream);
        if (n > 0) {
            filled += static_cast<int32_t>(n);
            emptyJumps = 0;
            continue;
        }
        if (n < 0) {
            AppendError("ov_read returned %d -> %s\n", static_cast<int32_t>(n), OggResultText(static_cast<int32_t>(n)));
            failedRead = true;
            break;
        }
        // The end of the data: without loop the track stops; a looping track of
        // length 0 (or one that reads nothing after its jump) has ended too.
        if (!loop || length <= 0 || ++emptyJumps > 1) break;
        // At the end of a loop the decoder's position equals the length, so the remainder gives 0
        // and reading goes on from the start within the same block. That leaves no gap at the loop
        // point.
        const int32_t code = ov_pcm_seek(&track.decoder, ov_pcm_tell(&track.decoder) % length);
        if (code != 0) {
            AppendError("ov_pcm_seek returned %d -> %s\n", code, OggResultText(code));
            break;
        }
    }
    // After a read error the part already decoded is dropped and the track ends. After a failed
    // seek, what was read before it is still mixed.
    if (failedRead || filled == 0 || !track.info) {
        track.currentHalf ^= 1;
        return 0;
    }
    const int32_t channels = track.info->channels == 1 ? 1 : 2;
    // Cuts the data to whole frames, 4 bytes in stereo and 2 in mono: 16383 bytes in stereo become
    // 16380. A partial frame would put the two channels out of step.
    filled -= filled % (2 * channels);
    const float g0 = track.trackGain;
    const float g1 = track.sound ? track.sound->gain.Get() : 1.0f;
    const int32_t count = filled / 2;
    const auto* in = reinterpret_cast<const int16_t*>(destination);
    auto* mix = reinterpret_cast<int16_t*>(out);
    for (int32_t i = 0; i < count; ++i) {
        // The gain moves in a straight line from the last block's value to the present one, so a
        // volume change doesn't click. From 0 to 1 over 8192 samples, sample 4096 gets 0.5. The
        // next block starts from g1, which is stored below.
        const float gain = g0 + (g1 - g0) * static_cast<float>(i) / static_cast<float>(count);
        float v = static_cast<float>(mix[i]) + static_cast<float>(in[i]) * gain;
        // Sums beyond the 16-bit range are held at its edge, so 30000 plus 10000 gives 32767 and
        // doesn't wrap to a negative value.
        v = v > 32767.0f ? 32767.0f : (v < -32767.0f ? -32767.0f : v);
        mix[i] = static_cast<int16_t>(v);
    }
    track.trackGain = g1;
    {
        QBLock held(*lock);
        // Counts frames, not bytes: a full stereo block adds 4096. A loop of 10000 frames at
        // position 8192 goes to 12288 and wraps to 2288, which is also where the decoder stands
        // after its jump, so the next block needs no seek.
        track.syncPosition += filled / (2 * channels);
        if (loop && track.syncLength > 0) track.syncPosition %= track.syncLength;
    }
    track.currentHalf ^= 1;
    return filled;
}

// ---------------------------------------------------------------- manager
SyncGroup* COggAudio::Group(int32_t id) {
    if (id < 0 || static_cast<size_t>(id) >= syncGroups.size()) return nullptr;
    return syncGroups[static_cast<size_t>(id)];
}

// Takes the first empty slot or adds one, and returns its index as the group's id.
int32_t COggAudio::CreateSyncGroup(bool loop) {
    auto* group = Hook_New<SyncGroup>();
    // Set before Start, because the thread reads it without the lock.
    group->loop = loop ? 1 : 0;
    int32_t id = -1;
    for (size_t i = 0; i < syncGroups.size(); ++i)
        if (!syncGroups[i]) {
            id = static_cast<int32_t>(i);
            syncGroups[i] = group;
            break;
        }
    if (id < 0) {
        id = static_cast<int32_t>(syncGroups.size());
        syncGroups.push_back(group);
    }
    // Each group gets an even share of the channels as its track limit: 128 channels over 4
    // threads allow 32 tracks. Without threads the limit is 0 and AddTrack refuses all sounds.
    group->Start(id, threadCount > 0 ? channelTotal / threadCount : 0);
    return id;
}

void COggAudio::DestroySyncGroup(int32_t id) {
    SyncGroup* group = Group(id);
    if (!group) return;
    group->Shutdown();
    Hook_Delete(group);
    // The slot is emptied rather than erased, so the other groups keep their ids. CreateSyncGroup
    // may hand this id out again.
    syncGroups[static_cast<size_t>(id)] = nullptr;
}

void COggAudio::StartSyncGroup(int32_t id) {
    if (SyncGroup* group = Group(id)) group->QueueStart();
}
void COggAudio::StopSyncGroup(int32_t id) {
    if (SyncGroup* group = Group(id)) group->QueueStop();
}
void COggAudio::PauseSyncGroup(int32_t id) {
    if (SyncGroup* group = Group(id)) group->QueuePause();
}
void COggAudio::ResumeSyncGroup(int32_t id) {
    if (SyncGroup* group = Group(id)) group->QueueResume();
}
// A paused group counts as playing. The answer includes commands still queued, so it is true right
// after a start request.
bool COggAudio::IsSyncGroupPlaying(int32_t id) {
    SyncGroup* group = Group(id);
    const int32_t state = group ? group->ExpectedState() : 0;
    return state == 1 || state == 2;
}
bool COggAudio::IsSyncGroupPaused(int32_t id) {
    SyncGroup* group = Group(id);
    return group && group->ExpectedState() == 2;
}

// Gives -1 for an unknown group and 0 while no track has set a rate. QBAL_SyncGroupPlay therefore
// tests for at least 1 before it compares.
int32_t COggAudio::GetSyncGroupSampleRate(int32_t id) {
    SyncGroup* group = Group(id);
    if (!group) return -1;
    QBLock held(*group->lock);
    return group->sampleRate;
}

int32_t COggAudio::GetSyncGroupChannels(int32_t id) {
    SyncGroup* group = Group(id);
    if (!group) return -1;
    QBLock held(*group->lock);
    return group->format == QBAL_FORMAT_MONO16 ? 1 : (group->format == QBAL_FORMAT_STEREO16 ? 2 : 0);
}

// Estimates what is being heard, in seconds. Returns -1 without a group, or before a rate and
// format are known.
double COggAudio::GetSyncGroupTrackPos(int32_t id) {
    SyncGroup* group = Group(id);
    if (!group) return -1.0;
    int32_t rate, format;
    int64_t sync;
    {
        QBLock held(*group->lock);
        rate = group->sampleRate;
        format = group->format;
        sync = group->syncPosition;
    }
    int32_t channels = 0;
    if (format == QBAL_FORMAT_MONO8 || format == QBAL_FORMAT_MONO16) channels = 1;
    if (format == QBAL_FORMAT_STEREO8 || format == QBAL_FORMAT_STEREO16) channels = 2;
    if (rate < 1 || channels == 0) return -1.0;
    int32_t offset = 0, queued = 0, processed = 0;
    qbalGetSourcei(group->source, QBAL_SAMPLE_OFFSET, &offset);
    qbalGetSourcei(group->source, QBAL_BUFFERS_QUEUED, &queued);
    qbalGetSourcei(group->source, QBAL_BUFFERS_PROCESSED, &processed);
    const int32_t pending = queued - processed > 0 ? queued - processed : 0;
    // syncPosition is where decoding has got to, so the blocks not yet played are taken off and
    // the offset into them is added. A block is 8192 samples, or 4096 stereo frames. With sync at
    // 40960, two blocks pending and an offset of 1000, the position is 33768, about 0.77 s at
    // 44100 Hz.
    int64_t position = sync + offset - static_cast<int64_t>(pending) * (8192 / channels);
    // Just after a loop wraps, decoding is at the start while the end is still sounding. With sync
    // at 2288, an offset of 1000 and two stereo blocks pending the sum is -4904, which a length of
    // 10000 turns into 5096.
    if (group->loop && position < 0) position += group->LongestTrack();
    return static_cast<double>(position) / rate;
}

int32_t COggAudio::GetDebugTrackCount() {
    SyncGroup* group = Group(debugGroup);
    if (!group) return 0;
    QBLock held(*group->lock);
    return group->trackCount;
}

// Fills the record for the group chosen by QBAL_SyncGroupSetDebug. Returns 1 when there is no such
// group, having written just the group count, and 0 otherwise.
int32_t COggAudio::GetDebugInfo(SyncGroupDebugInfo* record) {
    record->groupCount = static_cast<int32_t>(syncGroups.size());
    SyncGroup* group = Group(debugGroup);
    if (!group) return 1;
    int32_t queued = 0, state = 0, offset = 0;
    qbalGetSourcei(group->source, QBAL_BUFFERS_QUEUED, &queued);
    qbalGetSourcei(group->source, QBAL_SOURCE_STATE, &state);
    qbalGetSourcei(group->source, QBAL_SAMPLE_OFFSET, &offset);
    const bool sounding = state == QBAL_PLAYING || state == QBAL_PAUSED || state == QBAL_STOPPED;
    QBLock held(*group->lock);
    record->groupId = debugGroup;
    if (state >= QBAL_INITIAL && state <= QBAL_STOPPED) record->sourceState = state - QBAL_INITIAL;
    record->restartCount = group->restartCount;
    record->buffersQueued = queued;
    record->syncPosition = group->syncPosition;
    // trackCount works both ways: on entry it is the room in the caller's array, on return the
    // group's real count. With room for 4 and 6 tracks, 4 are filled and 6 is reported. The entry
    // value must be used before it is overwritten.
    const int32_t count = record->tracks ? (record->trackCount < group->trackCount ? record->trackCount : group->trackCount)
                                         : 0;
    record->trackCount = group->trackCount;
    SoundAsset* first = group->trackCount > 0 ? group->tracks[0].sound : nullptr;
    const int32_t firstChannels = first ? first->channels.load() : 1;
    // The offset in frames times 2 bytes times the channels, as a share of the block: 1024 stereo
    // frames are 4096 of 16384 bytes, or 0.25.
    record->bufferProgress =
        queued > 0 ? static_cast<float>(offset) * 2.0f * static_cast<float>(firstChannels) / kOggBlockBytes : 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const SOggChannel& track = group->tracks[i];
        SyncGroupTrackInfo& out = record->tracks[i];
        out = SyncGroupTrackInfo();
        out.trackIndex = i;
        SoundAsset* sound = track.sound;  // the copy taken at the last start (none before the first)
        if (sound) {
            if (sound->sampleRate.load() <= 0) EnsureSoundInfo(sound);
            // Points into the sound's own string, so the caller may use it only while that sound
            // exists and keeps its name.
            out.soundName = sound->name.c_str();
            out.channels = sound->channels.load();
            out.sampleRate = sound->sampleRate.load();
            out.muted = sound->gain.Get() == 0.0f ? 1 : 0;
        }
        // The track's length as its sync length holds it while open (never the decoder, which the thread owns).
        const bool known = track.syncLength != INT64_MAX;
        out.totalSamples = sounding && known ? track.syncLength : 0;
        out.syncLength = track.syncLength;
    }
    return 0;
}

// ---------------------------------------------------------------- library interface
int32_t QBAL_SyncGroupCreate(bool loop) {
    const int32_t id = OggAudio().CreateSyncGroup(loop);
    // An error is only reported. The group stays in the table and its id is returned all the same.
    if (const int32_t error = qbalGetError()) std::printf("OpenAL error: %d (%s)\n", error, "QBAL_SyncGroupCreate");
    return id;
}
void QBAL_SyncGroupDestroy(int32_t id) { OggAudio().DestroySyncGroup(id); }
void QBAL_SyncGroupStart(int32_t id) { OggAudio().StartSyncGroup(id); }
void QBAL_SyncGroupStop(int32_t id) { OggAudio().StopSyncGroup(id); }
void QBAL_SyncGroupPause(int32_t id) { OggAudio().PauseSyncGroup(id); }
void QBAL_SyncGroupResume(int32_t id) { OggAudio().ResumeSyncGroup(id); }
float QBAL_SyncGroupGetTrackPos(int32_t id) { return static_cast<float>(OggAudio().GetSyncGroupTrackPos(id)); }
bool QBAL_SyncGroupIsPlaying(int32_t id) { return OggAudio().IsSyncGroupPlaying(id); }
bool QBAL_SyncGroupIsPaused(int32_t id) { return OggAudio().IsSyncGroupPaused(id); }
void QBAL_SyncGroupSetDebug(int32_t id) { OggAudio().SetDebugSyncGroup(id); }
int32_t QBAL_SyncGroupGetDebugTrackCount() { return OggAudio().GetDebugTrackCount(); }
int32_t QBAL_SyncGroupGetDebugInfo(SyncGroupDebugInfo* record) { return OggAudio().GetDebugInfo(record); }

namespace {
// The name the messages show: the asset's entry in the sound-name list, else the record's own name.
const char* MessageName(int32_t soundId, const SoundAsset* sound) {
    const AudioSystem& audio = Audio();
    if (soundId >= 0 && static_cast<size_t>(soundId) < audio.soundNames.size())
        return audio.soundNames[static_cast<size_t>(soundId)].c_str();
    return sound->name.c_str();
}
}  // namespace

// Adds a sound to a group as a new track, after checks that print the reason for a refusal and
// return -1. It doesn't start the group.
int32_t QBAL_SyncGroupPlay(int32_t id, int32_t soundId) {
    SoundAsset* sound = Audio_FindSound(soundId);
    if (!sound) {
        std::printf("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    // Tracks are fed by the Ogg decoder, so a sound held as plain samples has nothing for it to
    // read.
    if (!sound->streamed && !sound->compressed) {
        std::printf("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    const AudioGroup* audioGroup = AudioGroup_Find(sound->group);
    // Sounds of group 0 need no load. Those of another group need it in state 2, since before that
    // their data may not be attached.
    if (sound->group != 0 && (!audioGroup || audioGroup->state != 2)) {
        int32_t nameId = soundId;
        // The id may belong to a voice rather than a sound. It is then turned into the voice's
        // sound id, so that the message can show the asset's name.
        if (soundId >= kVoiceIdBase)
            for (AudioVoice* voice : Audio().voices)
                if (voice->IsActive() && voice->stopCountdown <= 0 && voice->voiceId == static_cast<uint32_t>(soundId))
                    nameId = static_cast<int32_t>(voice->soundId);
        std::printf("%s: Audio Group %d is not loaded\n", MessageName(nameId, sound), sound->group);
        return -1;
    }
    COggAudio& ogg = OggAudio();
    const int32_t rate = ogg.GetSyncGroupSampleRate(id);
    if (sound->sampleRate.load() <= 0) ogg.EnsureSoundInfo(sound);
    const int32_t soundRate = sound->sampleRate.load();
    const int32_t channels = ogg.GetSyncGroupChannels(id);
    if (sound->channels.load() <= 0) ogg.EnsureSoundInfo(sound);
    const int32_t soundChannels = sound->channels.load();
    // The blocks are added sample by sample without resampling, so all tracks must share one rate.
    // A group without tracks reports 0 and takes any rate. The channel count is checked the same
    // way below.
    if (rate >= 1 && rate != soundRate) {
        std::printf("Error: Cannot mix assets of differing sample rates in a sync group.\nNote: Sync group %d uses "
                    "assets with a sample rate of %dHz, but asset %s has a sample rate of %dHz\n",
                    id, rate, MessageName(soundId, sound), soundRate);
        return -1;
    }
    if (channels >= 1 && channels != soundChannels) {
        std::printf("Error: Cannot mix assets of differing channel formats in a sync group.\nNote: Sync group %d uses "
                    "assets with %d channel(s), but asset %s has %d channel(s)\n",
                    id, channels, MessageName(soundId, sound), soundChannels);
        return -1;
    }
    // Group -1 would mean "no group" to PlaySound (a voice's own channel): nothing plays.
    if (id == -1) return -1;
    return ogg.PlaySound(sound, nullptr, id);
}

// ---------------------------------------------------------------- streams
int32_t QBAL_CreateStream(const char* path) {
    // Streams have a table of their own, and their ids are the table index plus 300000, which
    // keeps them apart from the sounds: slot 2 becomes 300002.
    HookVector<SoundAsset*>& streams = Audio().sounds[3];
    auto* stream = Hook_New<SoundAsset>();
    stream->name = path ? path : "";
    stream->fileName = stream->name;
    stream->streamed = 1;
    stream->compressed = 1;
    stream->mixerBuffer = 0;
    stream->length.store(0.0f);
    stream->group = 0;
    // An index equal to the table's size means no empty slot was found, and the stream is then
    // added at the end.
    size_t index = streams.size();
    for (size_t i = 0; i < streams.size(); ++i)
        if (!streams[i]) {
            index = i;
            break;
        }
    if (index == streams.size()) streams.push_back(stream);
    else streams[index] = stream;
    return 300000 + static_cast<int32_t>(index);
}

int32_t QBAL_DestroyStream(int32_t id) {
    // Stream ids lie from 300000 up to, but not including, kVoiceIdBase, so sound and voice ids
    // are refused here.
    if (id < 300000 || id >= kVoiceIdBase) {
        std::printf("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    HookVector<SoundAsset*>& streams = Audio().sounds[3];
    const auto index = static_cast<size_t>(id - 300000);
    // A stream already closing is refused, so a second call for it returns -1.
    if (index >= streams.size() || !streams[index] || streams[index]->streamClosing) return -1;
    for (AudioVoice* voice : Audio().voices)
        if (voice->soundId == static_cast<uint32_t>(id)) Audio_StopVoice(voice, true);
    // The record is only marked and stays in its slot, so QBAL_CreateStream can't give the id to a
    // new stream yet.
    streams[index]->streamClosing = 1;
    return 1;
}

}  // namespace qbal
