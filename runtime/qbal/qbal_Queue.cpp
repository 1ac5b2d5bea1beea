// Buffer sounds (a mixer buffer over a byte range the engine owns) and play
// queues (a voice playing a chain of such ranges, each handed back as a queue
// event once played).
#include "qbal/qbal_System.h"

namespace qbal {

namespace {
// Each sound here is a SoundAsset in one of two tables, and its id is that table's base plus its
// slot. Queueing a range wraps it in a new buffer sound and adds that sound's mixer buffer to the
// queue's voice, starting a voice first when none is playing for the queue. Audio_ProcessQueues
// later unqueues the buffers the mixer reports as processed, destroys their buffer sounds and, for
// queues that post events, records the caller's bufferId. Ranges given back by a stop or a
// deletion carry the shutdown mark, and Audio_TakeQueueEvents drains the events.
constexpr int32_t kBufferSoundBase = 100000;

HookVector<SoundAsset*>& BufferSounds() { return Audio().sounds[1]; }
HookVector<SoundAsset*>& PlayQueues() { return Audio().sounds[2]; }

// Reuses the lowest empty slot before growing the table. The slot is still null on return, so the
// caller must fill it before calling again or it gets the same one.
int32_t FreeSlot(HookVector<SoundAsset*>& table) {
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) return static_cast<int32_t>(i);
    table.push_back(nullptr);
    return static_cast<int32_t>(table.size() - 1);
}

SoundAsset* TableEntry(HookVector<SoundAsset*>& table, int32_t id, int32_t base) {
    if (id < base) return nullptr;
    const size_t slot = static_cast<size_t>(id - base);
    return slot < table.size() ? table[slot] : nullptr;
}

void HardStopSound(int32_t soundId) {
    for (AudioVoice* voice : Audio().voices)
        if (voice->IsActive() && voice->soundId == static_cast<uint32_t>(soundId)) Audio_StopVoice(voice, true);
}

// The slot is emptied rather than erased, because erasing would shift later sounds and change
// their ids. It must hold a sound on entry.
void DestroySlot(HookVector<SoundAsset*>& table, int32_t slot) {
    Audio_DestroySound(table[static_cast<size_t>(slot)]);
    table[static_cast<size_t>(slot)] = nullptr;
}

// The buffer-sound slot whose mixer buffer is the given one, or -1.
int32_t SlotOfMixerBuffer(uint32_t buffer) {
    HookVector<SoundAsset*>& table = BufferSounds();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] && table[i]->mixerBuffer == static_cast<int32_t>(buffer)) return static_cast<int32_t>(i);
    return -1;
}

// The queue's voice while it still plays for that queue (a released voice may serve another sound since).
AudioVoice* QueueVoice(SoundAsset* queue, int32_t queueId) {
    AudioVoice* voice = queue->queueVoice;
    return voice && voice->soundId == static_cast<uint32_t>(queueId) ? voice : nullptr;
}
}  // namespace

// The record enters the table before the calls that can fail, so each failure path needs just
// DestroySlot to undo everything. The offset and length count bytes.
int32_t Audio_CreateBufferSound(const uint8_t* data, int32_t bufferId, int32_t bytesPerSample, int32_t rate,
                                int32_t offset, int32_t length, int32_t layout) {
    HookVector<SoundAsset*>& table = BufferSounds();
    const int32_t slot = FreeSlot(table);
    SoundAsset* sound = Hook_New<SoundAsset>();
    sound->group = 0;  // made at run time: always playable, like the default group's sounds
    table[static_cast<size_t>(slot)] = sound;
    uint32_t buffer = 0;
    qbalGenBuffers(1, &buffer);
    if (Audio_CheckError("Audio_CreateBufferSound(1)") != 0) {
        DestroySlot(table, slot);
        return -1;
    }
    sound->mixerBuffer = static_cast<int32_t>(buffer);  // deleted with the record should the fill fail
    const bool stereo = layout == 1;
    // Counts on the four formats being consecutive: mono 8, mono 16, stereo 8, stereo 16. Two-byte
    // stereo adds 1 and 2, giving QBAL_FORMAT_MONO8 + 3.
    const int32_t format = QBAL_FORMAT_MONO8 + (bytesPerSample == 2 ? 1 : 0) + (stereo ? 2 : 0);
    qbalBufferData(buffer, format, data + offset, length, rate);
    if (Audio_CheckError("Audio_CreateBufferSound(2)") != 0) {
        DestroySlot(table, slot);
        std::printf("audio_create_buffer_sound: can't create buffer from this data - please check the parameters");
        return -1;
    }
    sound->channels = stereo ? 2 : 1;
    sound->sampleRate = rate;
    // Length in seconds: whole frames over the rate, with a trailing partial frame dropped by the
    // integer division. 176400 bytes of 16-bit stereo at 44100 give 176400 / 4 = 44100 frames, or
    // 1.0.
    sound->length = static_cast<float>(length / (bytesPerSample * sound->channels)) / static_cast<float>(rate);
    sound->bufferId = bufferId;
    const int32_t id = kBufferSoundBase + slot;
    char name[32];
    std::snprintf(name, sizeof name, "buffer sound: %d", id);
    sound->name = name;
    return id;
}

// Returns the bufferId given at creation, read before the record goes away. A result of -1 can
// mean an unknown id or a sound made with bufferId -1, as owned ranges are.
int32_t Audio_DeleteBufferSound(int32_t id) {
    SoundAsset* sound = TableEntry(BufferSounds(), id, kBufferSoundBase);
    if (!sound) return -1;
    HardStopSound(id);
    const int32_t bufferId = sound->bufferId;
    DestroySlot(BufferSounds(), id - kBufferSoundBase);
    return bufferId;
}

int32_t Audio_NewPlayQueue(int32_t bytesPerSample, int32_t rate, int32_t layout, bool postsEvents) {
    HookVector<SoundAsset*>& table = PlayQueues();
    const int32_t slot = FreeSlot(table);
    SoundAsset* queue = Hook_New<SoundAsset>();
    queue->mixerBuffer = -1;
    queue->group = 0;
    queue->sampleRate = rate;
    queue->channels = 1;
    queue->length = 0.0f;
    queue->bytesPerSample = bytesPerSample;
    queue->channelLayout = layout;
    queue->isQueue = 1;
    queue->postsQueueEvents = postsEvents ? 1 : 0;
    table[static_cast<size_t>(slot)] = queue;
    std::printf("create queue %d\n", kQueueIdBase + slot);
    return kQueueIdBase + slot;
}

namespace {
// Queues a range; with owned set, its mixer buffer frees the bytes once
// done with them (and on failure they are freed at once).
int32_t QueueRange(int32_t queueId, const uint8_t* data, int32_t bufferId, int32_t offset, int32_t length,
                   bool owned) {
    // Covers the early returns below: while armed, leaving the function frees the caller's bytes,
    // even when the queue id is invalid. For ranges that are not owned it is never armed.
    struct FreeOnFailure {
        const uint8_t* data;
        bool armed;
        ~FreeOnFailure() {
            if (armed) Hook_Free(const_cast<uint8_t*>(data));
        }
    } guard{data, owned};
    SoundAsset* queue = TableEntry(PlayQueues(), queueId, kQueueIdBase);
    if (!queue) {
        std::printf("audio_queue_buffer_sound: Invalid queue id: %d\n", queueId);
        return -1;
    }
    const int32_t soundId = Audio_CreateBufferSound(data, bufferId, queue->bytesPerSample, queue->sampleRate, offset,
                                                    length, queue->channelLayout);
    SoundAsset* sound = soundId < 0 ? nullptr : Audio_FindSound(soundId);
    if (!sound) {
        std::printf("audio_queue_buffer_sound: Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    if (owned) {
        // Ownership moves only once the buffer exists, and the guard is disarmed with it;
        // otherwise the bytes would be freed twice. From here a failure to get a voice frees them
        // through Audio_DeleteBufferSound.
        qbalBufferOwnData(static_cast<uint32_t>(sound->mixerBuffer));
        guard.armed = false;  // deleting the range's buffer frees the bytes from here on
    }
    AudioVoice* voice = QueueVoice(queue, queueId);
    // A voice that is soft-stopping will hand its ranges back as a shutdown, so a new range gets a
    // fresh voice instead of joining it. A voice still playing normally takes the range at the end
    // of its chain.
    if (!voice || voice->stopCountdown > 0) {
        PlayRequest request;
        request.soundId = queueId;
        request.sound = queue;
        request.priority = 10.0f;
        request.startOffset = -1.0f;
        request.falloffFactor = 1.0f;
        request.falloffMaximum = 1.0f;
        voice = Audio_AllocVoice(queueId, 10.0f);
        if (!voice) {
            std::printf("audio_queue_buffer_sound: Failed to find free voice");
            Audio_DeleteBufferSound(soundId);  // no range is held, so no reference is kept for it
            return -1;
        }
        int32_t held = 0;
        qbalGetSourcei(voice->Source(), QBAL_BUFFERS_QUEUED, &held);
        if (held == 0) qbalSourcei(voice->Source(), QBAL_BUFFER, 0);  // nothing left over from an earlier sound
        voice->Start(request);
        queue->queueVoice = voice;
    }
    const uint32_t buffer = static_cast<uint32_t>(sound->mixerBuffer);
    qbalSourceQueueBuffers(voice->Source(), 1, &buffer);
    Audio_CheckError("audio_queue_buffer_sound (queueing buffer)");
    // As in OpenAL, a looping source does not report its buffers as processed, so looping would
    // keep ranges from coming back.
    qbalSourcei(voice->Source(), QBAL_LOOPING, 0);
    return static_cast<int32_t>(voice->voiceId);
}
}  // namespace

int32_t audio_queue_buffer_sound(int32_t queueId, const uint8_t* data, int32_t bufferId, int32_t offset,
                                 int32_t length) {
    return QueueRange(queueId, data, bufferId, offset, length, false);
}

int32_t audio_queue_owned_sound(int32_t queueId, uint8_t* data, int32_t length) {
    return QueueRange(queueId, data, -1, 0, length, true);
}

void Audio_ProcessQueueBuffers(AudioVoice* voice, int32_t queueId, bool shutdown) {
    if (!voice) return;
    int32_t processed = 0;
    qbalGetSourcei(voice->Source(), QBAL_BUFFERS_PROCESSED, &processed);
    SoundAsset* owner = Audio_FindSound(static_cast<int32_t>(voice->soundId));
    const bool posts = owner && owner->isQueue && owner->postsQueueEvents;
    for (int32_t i = 0; i < processed; ++i) {
        uint32_t buffer = 0;
        qbalSourceUnqueueBuffers(voice->Source(), 1, &buffer);
        int32_t bufferId = -1;
        const int32_t slot = SlotOfMixerBuffer(buffer);
        if (slot >= 0) {
            // The buffer has left the source by now, so it can be deleted. Other voices playing
            // the same sound are stopped first, and bufferId is read before the record is
            // destroyed.
            HardStopSound(kBufferSoundBase + slot);
            bufferId = BufferSounds()[static_cast<size_t>(slot)]->bufferId;
            DestroySlot(BufferSounds(), slot);
        }
        if (posts) Audio().queueEvents.push_back({queueId, bufferId, static_cast<uint8_t>(shutdown ? 1 : 0)});
    }
}

void Audio_ProcessQueues() {
    HookVector<SoundAsset*>& table = PlayQueues();
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) continue;
        const int32_t id = kQueueIdBase + static_cast<int32_t>(i);
        // A soft-stopping voice keeps its ranges until its hard stop hands them all back as a shutdown.
        AudioVoice* voice = QueueVoice(table[i], id);
        if (voice && voice->stopCountdown == 0) Audio_ProcessQueueBuffers(voice, id, false);
    }
}

// Acts only on voices whose sound id lies in the queue range, the 100000 ids from kQueueIdBase up.
// It must run while voice->soundId still names the queue.
void Audio_ReturnQueueBuffers(AudioVoice* voice) {
    const int32_t id = static_cast<int32_t>(voice->soundId);
    if (id >= kQueueIdBase && id < kQueueIdBase + 100000) Audio_ProcessQueueBuffers(voice, id, true);
}

int32_t Audio_DeletePlayQueue(int32_t id) {
    SoundAsset* queue = TableEntry(PlayQueues(), id, kQueueIdBase);
    if (!queue) return 0;
    if (AudioVoice* voice = QueueVoice(queue, id)) {
        const uint32_t source = voice->Source();
        // As in OpenAL, stopping a source that was never started does nothing, so it is played
        // first to make the stop take effect.
        qbalSourcePlay(source);
        qbalSourceStop(source);  // every queued range now counts as processed
        int32_t processed = 0;
        qbalGetSourcei(source, QBAL_BUFFERS_PROCESSED, &processed);
        for (int32_t i = 0; i < processed; ++i) {
            uint32_t buffer = 0;
            qbalSourceUnqueueBuffers(source, 1, &buffer);
            const int32_t slot = SlotOfMixerBuffer(buffer);
            const int32_t bufferId = slot >= 0 ? Audio_DeleteBufferSound(kBufferSoundBase + slot) : -1;
            if (queue->postsQueueEvents) Audio().queueEvents.push_back({id, bufferId, 1});
        }
        Audio_StopVoice(voice, true);
    }
    DestroySlot(PlayQueues(), id - kQueueIdBase);
    return 1;
}

// Clearing before the swap leaves the engine with an empty list; otherwise the caller's old events
// would be queued again.
void Audio_TakeQueueEvents(HookVector<QueueEvent>* out) {
    out->clear();
    out->swap(Audio().queueEvents);
}

}  // namespace qbal
