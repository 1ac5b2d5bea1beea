// Buffer sounds and play queues on the engine side: the argument checks, and
// the reference each range takes on its engine buffer so that the buffer's
// bytes (which the mixer reads in place) outlive the sound.
#include "Sound/Audio_Interface.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Run_Async.h"
#include "Sound/Audio_InterfaceInternal.h"
#include "Support/Support_Data_StructuresMap.h"
#include "qbal/qbal_System.h"

namespace {
// Private to this file: Audio_Interface.cpp gives the same name the value 80 for its voice-ended
// events, so the two cannot be merged into one shared constant.
constexpr int32_t kEventAudioPlayback = 74;

// Gives back one reference taken by a successful Audio_CreateBufferSoundFromBuffer or
// Audio_QueueSound. The console line only reports an unbalanced release; the count still drops.
void LowerReference(IBuffer* buffer) {
    if (buffer->m_RefCount <= 0) LogConsole.Output("Decrementing buffer ref count to less than zero\n");
    --buffer->m_RefCount;
}

// offset + length within the used size, summed wide so a large offset cannot wrap it.
bool RangeFits(const IBuffer* buffer, int32_t offset, int32_t length) {
    // With 1000 bytes used, offset 600 allows a length up to 400; 401 sums to 1001 and fails. A
    // negative length can pass here, so callers test for length <= 0 themselves.
    return static_cast<int64_t>(offset) + static_cast<int64_t>(length) <= static_cast<int64_t>(buffer->m_UsedSize);
}

bool ChannelsValid(int32_t channels) { return channels >= 0 && channels <= 2; }
bool RateValid(int32_t rate) { return rate >= 8000 && rate <= 48000; }
bool FormatValid(int32_t format) { return format == BUFFER_U8 || format == BUFFER_S16; }
}  // namespace

// Takes the mixer's pending queue events and posts one async event for each. Runs every frame from
// Audio_Update and also from Audio_FreePlayQueue.
void Audio_DeliverQueueEvents() {
    qbal::HookVector<qbal::QueueEvent> events;
    qbal::Audio_TakeQueueEvents(&events);
    for (const qbal::QueueEvent& event : events) {
        // Returns the reference Audio_QueueSound took for this range. If the buffer id no longer
        // resolves there is no count to lower, but the script still gets its event.
        if (IBuffer* buffer = Buffer_Get(event.bufferId)) LowerReference(buffer);
        const int32_t map = DS_MapCreateFromPairs(3, "queue_id", static_cast<double>(event.queueId), nullptr,
                                                  "buffer_id", static_cast<double>(event.bufferId), nullptr,
                                                  "queue_shutdown", static_cast<double>(event.shutdown), nullptr);
        PostAsyncEvent(map, kEventAudioPlayback);
    }
}

int32_t Audio_CreateBufferSoundFromBuffer(int32_t bufferId, int32_t format, int32_t rate, int32_t offset,
                                          int32_t length, int32_t channels) {
    IBuffer* buffer = Buffer_Get(bufferId);
    // The checks form one chain, so only the first failure is reported. Messages that carry
    // numbers are raised on the spot; fixed texts go through this pointer to the shared exit
    // below.
    const char* error = nullptr;
    // Must come first, as every later check reads through the buffer pointer.
    if (!buffer) {
        RuntimeError_Printf("audio_create_buffer_sound: invalid buffer id: %d\n", bufferId);
        return -1;
    }
    if (buffer->m_Type == BUFFER_GROW) error = "audio_create_buffer_sound: unsupported buffer type (buffer_grow)\n";
    else if (buffer->m_UsedSize == 0) {
        RuntimeError_Printf("audio_create_buffer_sound: buffer with index %d is empty\n", bufferId);
        return -1;
    } else if (!FormatValid(format))
        error = "audio_create_buffer_sound: unsupported format (use buffer_u8 or buffer_s16)\n";
    else if (!RateValid(rate))
        error = "audio_create_buffer_sound: unsupported sample rate (use a value between 8kHz and 48kHz)\n";
    else if (offset < 0)
        error = "audio_create_buffer_sound: offset cannot be a negative value\n";
    else if (!RangeFits(buffer, offset, length)) {
        RuntimeError_Printf(
            "audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d", offset,
            length);
        return -1;
    } else if (!ChannelsValid(channels))
        error = "audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d";
    else if (length <= 0)
        error = "audio_create_buffer_sound: length must be greater than zero";
    if (error) {
        RuntimeError_Printf("%s", error);
        return -1;
    }
    const int32_t id = qbal::Audio_CreateBufferSound(buffer->m_pData, bufferId, format == BUFFER_U8 ? 1 : 2, rate,
                                                     offset, length, channels);
    // The reference is taken only once the library has given out an id, so a refused sound leaves
    // the count unchanged. Audio_FreeBufferSound gives it back.
    if (id != -1) ++buffer->m_RefCount;
    return id;
}

bool Audio_FreeBufferSound(int32_t id) {
    // The library answers with the id of the buffer behind the sound, which is how the right
    // reference is found; -1 means nothing was deleted and no count may change.
    const int32_t bufferId = qbal::Audio_DeleteBufferSound(id);
    if (bufferId == -1) return false;
    if (IBuffer* buffer = Buffer_Get(bufferId)) LowerReference(buffer);
    return true;
}

int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels) {
    const char* error = nullptr;
    // Channels are tested before rate and format, so with several bad arguments the channel
    // message is the one raised.
    if (!ChannelsValid(channels))
        error = "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d";
    else if (!RateValid(rate))
        error = "audio_create_play_queue: unsupported sample rate (use a value between 8kHz and 48kHz)\n";
    else if (!FormatValid(format))
        error = "audio_create_play_queue: unsupported format (use buffer_u8 or buffer_s16)";
    if (error) {
        RuntimeError_Printf("%s", error);
        return -1;
    }
    return qbal::Audio_NewPlayQueue(format == BUFFER_U8 ? 1 : 2, rate, channels, true);
}

bool Audio_FreePlayQueue(int32_t id) {
    const int32_t result = qbal::Audio_DeletePlayQueue(id);
    // Events raised by the deletion go out now, so their buffer references are returned within
    // this call instead of at the next frame update.
    Audio_DeliverQueueEvents();
    return result != 0;
}

int32_t Audio_QueueSound(int32_t queue, int32_t bufferId, int32_t offset, int32_t length) {
    IBuffer* buffer = Buffer_Get(bufferId);
    if (!buffer) {
        RuntimeError_Printf("audio_queue_sound: invalid buffer id: %d\n", bufferId);
        return -1;
    }
    if (buffer->m_Type == BUFFER_GROW) {
        RuntimeError_Printf("audio_queue_sound: unsupported buffer type (buffer_grow)\n");
        return -1;
    }
    if (buffer->m_UsedSize == 0) {
        RuntimeError_Printf("audio_queue_sound: buffer with index %d is empty\n", bufferId);
        return -1;
    }
    if (offset < 0) {
        RuntimeError_Printf("audio_queue_sound: offset cannot be a negative value\n");
        return -1;
    }
    if (!RangeFits(buffer, offset, length)) {
        RuntimeError_Printf("audio_queue_sound: not enough data in buffer to queue sound with offset %d and length %d",
                            offset, length);
        return -1;
    }
    if (length <= 0) {
        RuntimeError_Printf("audio_queue_sound: length must be greater than zero");
        return -1;
    }
    const int32_t voice = qbal::audio_queue_buffer_sound(queue, buffer->m_pData, bufferId, offset, length);
    // One reference per queued range: queueing the same buffer twice holds two, and each is
    // released when Audio_DeliverQueueEvents handles an event naming that buffer.
    if (voice != -1) ++buffer->m_RefCount;
    return voice;
}
