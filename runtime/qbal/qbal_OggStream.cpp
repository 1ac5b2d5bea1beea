// Ogg streaming: the stream channel (decoder over a file or memory, two
// alternating 16 KB buffers of its source, loop points with position markers
// per buffer), the stream threads that own the channels of a fixed set of
// source slots and serve their command FIFOs, and the passes a device without
// a thread of its own drives.
//
// Sections: result texts, passes, memory callbacks, channel, stream thread.
#include "qbal/qbal_Ogg.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <thread>

namespace qbal {

// Decodes Ogg Vorbis data block by block and keeps a mixer source fed from two buffers. Callers on
// other threads store requests and push command bytes under the stream thread's lock; the thread's
// Pass copies those requests, runs the commands, then refills the buffers the source has played. A
// play command opens a decoder, from memory at once or from a file through callbacks, and
// StartPlayback fills both buffers before starting the source. Fill makes loops by seeking the
// decoder, and its return of 0 leads to draining and then Close. The channel's state belongs to
// the stream thread, while playState, inUse, the commands and the loop points are shared under the
// lock.
std::atomic<uint8_t> OggStreamsSuspended{0};

// ---------------------------------------------------------------- result texts
const char* OggResultText(int32_t code) {
    // The numbers are the negative OV_ results of the Vorbis library. Codes without a case, such
    // as 0 or -2, get the default text, so callers can print the result without a null check.
    switch (code) {
    case -1: return "The call returned a 'false' status.";
    case -3:
        return "There was an interruption in the data (one of: garbage between pages, loss of sync followed by "
               "recapture, or a corrupt page)";
    case -128: return "A read from media returned an error.";
    case -129: return "Internal logic fault; indicates a bug or heap/stack corruption.";
    case -130: return "The bitstream makes use of a feature not implemented in this library version.";
    case -131: return "Invalid argument value.";
    case -132: return "Bitstream/page/packet is not Vorbis data.";
    case -133: return "Invalid Vorbis bitstream header.";
    case -134: return "Vorbis version mismatch.";
    case -135: return "Packet data submitted to vorbis_synthesis is not audio data.";
    case -136: return "Invalid packet submitted to vorbis_synthesis.";
    case -137: return "Invalid stream section supplied to libvorbis/libvorbisfile, or the requested link is corrupt.";
    case -138: return "Bitstream is not seekable.";
    default: return "Unknown return/error code.";
    }
}

// ---------------------------------------------------------------- passes
namespace {
// A count rather than a flag, so overlapping users nest: on, on, off leaves 1 and passes stay
// device-driven. Each call with true needs one matching call with false.
std::atomic<int32_t> g_DeviceDriven{0};
// Registered workers; touched on the engine's main thread only (thread starts
// and shutdowns, and the file device's render).
HookVector<PassWorker*> g_Workers;

// The steady clock keeps pass timing unaffected by changes to the system time.
int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
constexpr int64_t kPassPeriodNs = 16000000;
}  // namespace

bool Ogg_DeviceDrivesPasses() { return g_DeviceDriven.load(std::memory_order_acquire) > 0; }

void Ogg_SetDeviceDrivesPasses(bool on) {
    // The count changes before the wake-ups, so a woken worker that checks it again already sees
    // the new value.
    g_DeviceDriven.fetch_add(on ? 1 : -1, std::memory_order_acq_rel);
    // Workers waiting for a request go back to their timer.
    if (!on)
        for (PassWorker* worker : g_Workers) worker->Wake();
}

void PassWorker::Wake() {
    // The counter must change before the notify: an atomic wait sleeps only while the value equals
    // the one the waiter loaded, so a worker about to sleep on the old value returns at once.
    wake.fetch_add(1, std::memory_order_acq_rel);
    wake.notify_all();
}

void PassWorker::Register() { g_Workers.push_back(this); }

void PassWorker::Unregister() {
    for (size_t i = 0; i < g_Workers.size(); ++i)
        if (g_Workers[i] == this) {
            g_Workers.erase(g_Workers.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    // Asks the vector to release its storage once the last worker has gone, so the empty global
    // list need not hold memory until exit.
    if (g_Workers.empty()) g_Workers.shrink_to_fit();
}

// Requests are posted to all live workers first and awaited afterwards, so their passes can run
// side by side. Workers answer requests only in device-driven mode; a timer pass does not advance
// served, so that mode must be on before this is called.
void Ogg_RunDevicePasses() {
    for (PassWorker* worker : g_Workers) {
        if (!worker->alive.load(std::memory_order_acquire)) continue;
        worker->requested.fetch_add(1, std::memory_order_acq_rel);
        worker->Wake();
    }
    for (PassWorker* worker : g_Workers) {
        for (;;) {
            // served is loaded before the checks. If the worker finishes in between, served no
            // longer equals seen and the wait returns at once instead of missing the notify.
            const uint32_t seen = worker->served.load(std::memory_order_acquire);
            if (!worker->alive.load(std::memory_order_acquire) ||
                seen == worker->requested.load(std::memory_order_acquire))
                break;
            worker->served.wait(seen);
        }
    }
}

void PassWorker::RunLoop() {
    int64_t t0 = SteadyNs();
    bool end = false;
    while (!end) {
        if (Ogg_DeviceDrivesPasses()) {
            uint32_t want = 0;
            for (;;) {
                // wake is loaded before the conditions are tested, so a Wake that arrives after
                // the tests changes the value and wake.wait(w) does not sleep through it.
                const uint32_t w = wake.load(std::memory_order_acquire);
                want = requested.load(std::memory_order_acquire);
                if (want != served.load(std::memory_order_acquire) || quitFlag.load(std::memory_order_acquire)) break;
                // A suspension is acknowledged at once; the resume waits for the next request.
                if (OggStreamsSuspended.load(std::memory_order_acquire) && !suspendedAck.load()) break;
                if (!Ogg_DeviceDrivesPasses()) break;
                wake.wait(w);
            }
            end = Pass();
            // Publishes the request number read before the pass, not the current one. With
            // requested 5 and served 4, want is 5; if request 6 arrives during the pass, served
            // becomes 5 and the loop runs once more for 6. The release store also makes the pass's
            // work visible to the waiting device.
            served.store(want, std::memory_order_release);
            served.notify_all();
            t0 = SteadyNs();
            continue;
        }
        end = Pass();
        if (end) break;
        // Sleeps for what is left of the 16 ms period, rounded down to whole milliseconds: a pass
        // of 5.4 ms leaves 10.6 ms and sleeps 10. A pass longer than the period gets no sleep, and
        // since t0 restarts afterwards, lost time is not caught up.
        const int64_t wait = t0 + kPassPeriodNs - SteadyNs();
        if (wait >= 1) Hook_Sleep(static_cast<int32_t>(wait / 1000000));
        t0 = SteadyNs();
    }
    // Releases a device still waiting in Ogg_RunDevicePasses: alive goes to 0 first, then served
    // catches up with requested and the notify wakes the waiter, which finds both exit conditions
    // met.
    alive.store(0, std::memory_order_release);
    served.store(requested.load(std::memory_order_acquire), std::memory_order_release);
    served.notify_all();
}

// ---------------------------------------------------------------- memory callbacks
size_t OggMemRead(void* destination, size_t size, size_t count, void* data) {
    auto* channel = static_cast<SOggChannel*>(data);
    const SoundAsset* sound = channel->sound;
    if (!sound || !sound->compressedData) return 0;
    // The position is clamped to the size so the unsigned subtraction cannot wrap. With 1000 bytes
    // of data, position 990 and a request for 100, 10 bytes are copied.
    const uint64_t left = sound->compressedSize - std::min<uint64_t>(channel->memoryPosition, sound->compressedSize);
    const uint64_t want = static_cast<uint64_t>(size) * count;
    const uint64_t n = want < left ? want : left;
    if (n > 0) std::memcpy(destination, sound->compressedData + channel->memoryPosition, static_cast<size_t>(n));
    channel->memoryPosition += static_cast<uint32_t>(n);
    return static_cast<size_t>(n);
}

// whence follows fseek: 0 from the start, 1 from the current position, 2 from the end. A position
// equal to the size is valid, as the library seeks to the end to measure the stream; beyond it the
// position stops at the end and the call fails.
int OggMemSeek(void* data, ogg_int64_t offset, int whence) {
    auto* channel = static_cast<SOggChannel*>(data);
    const int64_t size = channel->sound ? channel->sound->compressedSize : 0;
    int64_t position;
    switch (whence) {
    case 0: position = offset; break;
    case 1: position = static_cast<int64_t>(channel->memoryPosition) + offset; break;
    case 2: position = size + offset; break;
    default: return -1;
    }
    if (position < 0) return -1;
    if (position > size) {
        channel->memoryPosition = static_cast<uint32_t>(size);
        return -1;
    }
    channel->memoryPosition = static_cast<uint32_t>(position);
    return 0;
}

// Nothing to release: the bytes belong to the sound, and the channel serves only as the read
// cursor over them.
int OggMemClose(void*) { return 0; }
long OggMemTell(void* data) { return static_cast<long>(static_cast<SOggChannel*>(data)->memoryPosition); }

// Drops a decoder that is still open before ov_open_callbacks overwrites its structure, and
// rewinds the read position, as opening starts at the first byte. decoderOpen is set only on
// success, so ClearDecoder does not call ov_clear on a decoder that failed to open.
int32_t Ogg_OpenMemoryDecoder(SOggChannel* channel) {
    channel->ClearDecoder();
    channel->memoryPosition = 0;
    const ov_callbacks callbacks{&OggMemRead, &OggMemSeek, &OggMemClose, &OggMemTell};
    const int32_t result = ov_open_callbacks(channel, &channel->decoder, nullptr, 0, callbacks);
    if (result == 0) channel->decoderOpen = 1;
    return result;
}

namespace {
size_t FileRead(void* destination, size_t size, size_t count, void* file) {
    return QBAL_Filesystem()->read(destination, size, count, file);
}
int FileSeek(void* file, ogg_int64_t offset, int whence) { return QBAL_Filesystem()->seek(file, offset, whence); }
int FileClose(void* file) { return QBAL_Filesystem()->close(file); }
long FileTell(void* file) { return QBAL_Filesystem()->tell(file); }

// The context is the channel passed to the filesystem hook's open. When OpenFile fails it has
// already closed the file, set state 0 and recorded the error, so nothing is left to do here.
void* OnFileOpenedStart(void* file, void* context) {
    auto* channel = static_cast<SOggChannel*>(context);
    if (channel->OpenFile(file)) channel->StartPlayback();
    return nullptr;
}
void* OnFileOpenedOnly(void* file, void* context) {
    static_cast<SOggChannel*>(context)->OpenFile(file);
    return nullptr;
}
void* OnFileFailed(void* context) {
    auto* channel = static_cast<SOggChannel*>(context);
    channel->state = 0;
    channel->Lock();
    // playState is written under the lock because ExpectedState reads it from callers' threads;
    // state is the stream side's own and needs none.
    channel->playState = 0;
    channel->Unlock();
    if (channel->owner) channel->AppendError("Failed to open %s\n", channel->sound->fileName.c_str());
    return nullptr;
}
}  // namespace

// The result arrives through the callbacks, not a return value. Until one of them runs, a channel
// in state 1 is skipped by Pass. With startPlayback false the channel stops at state 2, which a
// stream thread's pass turns into playback.
void Ogg_OpenChannelFile(SOggChannel* channel, bool startPlayback) {
    channel->ClearDecoder();
    QBAL_Filesystem()->open(channel->sound->fileName.c_str(), channel,
                            startPlayback ? &OnFileOpenedStart : &OnFileOpenedOnly, &OnFileFailed);
}

// ---------------------------------------------------------------- channel
SOggChannel::~SOggChannel() {
    if (buffersGenerated) qbalDeleteBuffers(2, buffers);
    Hook_Free(storage);
    ClearDecoder();
}

// A channel without an owner has no mutex, so Lock and Unlock do nothing and its user must prevent
// concurrent access.
void SOggChannel::Lock() {
    if (owner) owner->lock->Lock();
}
void SOggChannel::Unlock() {
    if (owner) owner->lock->Unlock();
}

void SOggChannel::AppendError(const char* format, ...) {
    if (!owner) return;
    char text[255];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    owner->AppendErrorText(text);
}

bool SOggChannel::Bind(uint32_t sourceName) {
    source = sourceName;
    if (source != 0xFFFFFFFFu) {
        Audio_CheckError("SOggChannel before qbalGenBuffers");
        qbalGenBuffers(2, buffers);
        Audio_CheckError("SOggChannel qbalGenBuffers");
        buffersGenerated = 1;
    }
    // One allocation of 32768 bytes serves both buffers, the second half starting at byte 16384.
    // Only storage may be freed; half[0] and half[1] point into it. This block is allocated even
    // when the channel has no source.
    storage = static_cast<uint8_t*>(Hook_Alloc(2 * kOggBlockBytes));
    half[0] = storage;
    half[1] = storage ? storage + kOggBlockBytes : nullptr;
    return storage != nullptr;
}

// Can be called repeatedly, since decoderOpen guards ov_clear. For a file stream ov_clear also
// closes the file through FileClose. info points into the decoder, so it must be dropped along
// with it.
void SOggChannel::ClearDecoder() {
    if (decoderOpen) ov_clear(&decoder);
    decoderOpen = 0;
    info = nullptr;
}

void SOggChannel::SetLoop(bool flag) {
    loop = flag ? 1 : 0;
    // The setter leaves state alone because the stream thread owns it; the next Pass turns this
    // mark into state 3 or 4.
    loopChanged = 1;
}

// The caller holds the lock. The start is limited to between 0 and one sample before the loop end,
// so the range keeps at least one sample. At rate 44100 with the end at 100000, 1.5 s gives 66150
// and 3 s gives 99999. To move a range beyond its present end, set the end first, or the start is
// cut to the old one.
void SOggChannel::SetLoopStartSeconds(double seconds) {
    // No rate means no open stream, so seconds cannot become samples yet; StartPlayback applies
    // the wanted values later.
    if (lockedRate < 1) return;
    const auto n = static_cast<int64_t>(std::floor(lockedRate * seconds));
    const int64_t end = EffectiveLoopEnd();
    const int64_t limit = (end > 1 ? end : 1) - 1;
    const int64_t wanted = n > 0 ? n : 0;
    loopStart = limit < wanted ? limit : wanted;
}

void SOggChannel::SetLoopEndSeconds(double seconds) {
    if (lockedRate < 1) return;
    auto n = static_cast<int64_t>(std::floor(lockedRate * seconds));
    // A loop end of 0 stands for the end of the sound.
    if (n == 0) n = totalLength;
    // The end stays above the start but within the sound: with length 100000 and start 66150, a
    // wanted end of 1 s at 44100 is sample 44100 and is raised to 66151.
    const int64_t lower = totalLength < loopStart + 1 ? totalLength : loopStart + 1;
    const int64_t wanted = lower > n ? lower : n;
    loopEnd = totalLength < wanted ? totalLength : wanted;
}

bool SOggChannel::OpenMemory() {
    const int32_t result = Ogg_OpenMemoryDecoder(this);
    if (result == 0) {
        state = 2;
        return true;
    }
    // state is not changed on failure here, unlike in OpenFile; HandleCommand sets it back to 0.
    AppendError("ov_open_callbacks returned %d -> %s\n", result, OggResultText(result));
    return false;
}

// Takes over the file. On success the decoder owns it and closes it in ClearDecoder; when opening
// fails the library leaves the file open, so it is closed here.
bool SOggChannel::OpenFile(void* file) {
    ClearDecoder();
    const ov_callbacks callbacks{&FileRead, &FileSeek, &FileClose, &FileTell};
    const int32_t result = ov_open_callbacks(file, &decoder, nullptr, 0, callbacks);
    if (result == 0) {
        decoderOpen = 1;
        state = 2;
        return true;
    }
    QBAL_Filesystem()->close(file);
    state = 0;
    AppendError("ov_open_callbacks returned %d -> %s\n", result, OggResultText(result));
    return false;
}

void SOggChannel::StoreSoundInfo() {
    if (!info || !sound) return;
    const int64_t total = ov_pcm_total(&decoder, -1);
    sound->sampleRate.store(static_cast<int32_t>(info->rate));
    sound->channels.store(info->channels);
    sound->totalSamples.store(total);
    // An unseekable stream has no known total and a rate of 0 would divide by zero; both give
    // length 0. Otherwise 441000 samples at 44100 give 10 seconds.
    sound->length.store(total == OV_EINVAL || info->rate <= 0
                            ? 0.0f
                            : static_cast<float>(total) / static_cast<float>(info->rate));
}

void SOggChannel::StartPlayback() {
    state = loop ? 4 : 3;
    info = ov_info(&decoder, -1);
    StoreSoundInfo();
    buffersPlayed = 0;
    if (source != 0xFFFFFFFFu) {
        // A source must have no buffer attached before buffers can be queued on it. Its own
        // looping is switched off as well, because Fill makes the loop by seeking in the decoder.
        qbalSourcei(source, QBAL_BUFFER, 0);
        if (int32_t e = qbalGetError()) AppendError("AL Error %x detaching buffer", e);
        qbalSourcei(source, QBAL_LOOPING, 0);
        if (int32_t e = qbalGetError()) AppendError("AL Error %x set looping to false", e);
    }
    // Tremor's time calls use milliseconds. A start at or past the end, such as 5000 ms in a 3000
    // ms sound, goes to the raw end of the data; Fill then finds nothing to read and the channel
    // closes below.
    if (startMs >= 1) {
        const int64_t totalMs = ov_time_total(&decoder, -1);
        const int64_t start = startMs < totalMs ? startMs : totalMs;
        if (start < totalMs) ov_time_seek(&decoder, start);
        else ov_raw_seek(&decoder, ov_raw_total(&decoder, -1));
    }
    decoderPosition = ov_pcm_tell(&decoder);
    const int64_t total = ov_pcm_total(&decoder, -1);
    Lock();
    totalLength = total;
    lockedRate = info ? static_cast<int32_t>(info->rate) : 0;
    // The full range is set before the wanted points are applied: the start is clamped against
    // this sound's end rather than the previous sound's, and the end is then clamped against the
    // new start.
    loopStart = 0;
    loopEnd = totalLength;
    SetLoopStartSeconds(wantedLoopStart);
    SetLoopEndSeconds(wantedLoopEnd);
    Unlock();
    currentHalf = 0;
    // A sound that fits one block leaves the second buffer empty, and only the first is queued. A
    // mono sound of 5000 frames, for example, is 10000 bytes of the 16384.
    if (Fill(buffers[0], loop != 0) > 0) {
        const int32_t second = Fill(buffers[1], loop != 0);
        qbalSourceQueueBuffers(source, second > 0 ? 2 : 1, buffers);
        qbalSetListenerMask(listenerMask);
        qbalSourcePlay(source);
        return;
    }
    // Nothing could be decoded, so the channel is released here, unless another play is already
    // queued and still needs it.
    Close();
    Lock();
    if (pendingPlays == 0) inUse = 0;
    Unlock();
}

// Decodes up to one block into the half that belongs to the buffer and uploads it; the caller does
// the queueing. Returns the bytes uploaded, or 0 at the end of the sound or after a read error,
// which callers treat alike.
int32_t SOggChannel::Fill(uint32_t buffer, bool withLoop) {
    uint8_t* destination = HalfOf(buffer);
    if (!info || !destination) {
        currentHalf ^= 1;
        return 0;
    }
    // Samples are 16 bits wide, so a mono frame takes 2 bytes and a stereo frame 4: a block holds
    // 8192 or 4096 frames.
    const int32_t frameBytes = (info->channels == 1 ? 1 : 2) * 2;
    const int64_t framesPerBuffer = kOggBlockBytes / frameBytes;
    int64_t position = decoderPosition;
    Lock();
    // Both loop points are copied under one lock, so the whole block uses a consistent range even
    // if a setter changes it meanwhile.
    const int64_t start = loopStart;
    const int64_t end = EffectiveLoopEnd();
    Unlock();
    OggMarkerList marks;
    // Links frame 0 of the buffer to its decoder position. Each jump adds another marker, since
    // positions stop running on evenly there.
    marks.push_back({0, decoderPosition});
    int32_t filled = 0;
    int32_t emptyJumps = 0;  // a loop that reads nothing after its jump has nothing to loop
    bool failed = false;
    // Where this block's bytes from the loop start begin (-1: none yet). Once
    // a whole pass round a loop shorter than the block lies there, the rest
    // of the block repeats it instead of seeking once per pass: a loop of a
    // few samples would otherwise cost thousands of seeks a block.
    int32_t passFrom = -1;
    const int64_t passBytes = frameBytes * (end - start);
    auto jump = [&]() {
        const int32_t code = ov_pcm_seek(&decoder, start);
        position = ov_pcm_tell(&decoder);
        marks.push_back({filled / frameBytes, position});
        if (code != 0) {
            AppendError("ov_pcm_seek returned %d -> %s\n", code, OggResultText(code));
            return false;
        }
        // The position is read back after the seek; the pass can be copied only if the decoder
        // landed exactly on the loop start.
        passFrom = position == start ? filled : -1;
        return true;
    };
    // Fills the block with copies of the pass, then leaves the decoder where
    // the last copy ends (one seek).
    auto repeatPass = [&]() {
        // Starting at passBytes covers a pass that already fills the block: no copy is made and
        // decoding resumes at the loop start.
        int64_t last = passBytes;
        while (filled < kOggBlockBytes) {
            last = std::min<int64_t>(passBytes, kOggBlockBytes - filled);
            std::memmove(destination + filled, destination + passFrom, static_cast<size_t>(last));
            marks.push_back({filled / frameBytes, start});
            filled += static_cast<int32_t>(last);
        }
        // A partial last copy decides where the next block goes on. For a stereo loop from 100 to
        // 110, passBytes is 40; with 40 bytes filled, 16344 remain, which is 408 full copies and
        // 24 bytes. Those are 6 frames, so the decoder resumes at 106.
        const int64_t resume = last == passBytes ? start : start + last / frameBytes;
        const int32_t code = ov_pcm_seek(&decoder, resume);
        position = ov_pcm_tell(&decoder);
        if (code != 0) AppendError("ov_pcm_seek returned %d -> %s\n", code, OggResultText(code));
    };
    while (filled < kOggBlockBytes) {
        const bool inRange = start <= position && position < end;
        int64_t request = kOggBlockBytes - filled;
        if (withLoop && inRange) {
            // Inside the loop a read is cut at the loop end. With 2048 of 4096 stereo frames
            // filled and 500 frames left in the loop, it asks for 500 frames, or 2000 bytes.
            // ov_read may return less than requested, hence the outer loop.
            const int64_t frames = std::min<int64_t>(framesPerBuffer - filled / frameBytes, end - position);
            request = frameBytes * frames;
        }
        int bitstream = 0;
        const long n = ov_read(&decoder, reinterpret_cast<char*>(destination + filled), static_cast<int>(request),
                               &bitstream);
        if (n > 0) {
            const int64_t next = ov_pcm_tell(&decoder);
            filled += static_cast<int32_t>(n);
            emptyJumps = 0;
            // Tests for crossing the end rather than meeting it, because a read that began before
            // the loop start is not cut and may run past it. A position already beyond the loop
            // end does not jump; the sound plays on to its end.
            if (withLoop && position < end && end <= next) {
                if (passFrom >= 0 && filled - passFrom == passBytes) {
                    repeatPass();
                    break;
                }
                if (!jump()) break;
                continue;
            }
            position = next;
        } else if (n == 0) {
            // End of data inside the loop range also jumps back, but a second empty read in a row
            // ends the block, so a range without data cannot spin here.
            if (!(withLoop && inRange) || ++emptyJumps > 1) break;
            if (!jump()) break;
        } else {
            AppendError("ov_read returned %d -> %s\n", static_cast<int32_t>(n), OggResultText(static_cast<int32_t>(n)));
            failed = true;
            break;
        }
    }
    // A read error discards the whole block, whereas a failed jump keeps what was decoded before
    // it.
    if (failed) filled = 0;
    filled -= filled % frameBytes;
    if (filled > 0) {
        const int32_t format = info->channels == 1 ? QBAL_FORMAT_MONO16 : QBAL_FORMAT_STEREO16;
        // The upload, the position and the markers change together under the lock. One marker list
        // is added for each filled buffer and an empty one adds none, which keeps the list in step
        // with the source's queue.
        Lock();
        qbalBufferData(buffer, format, destination, filled, static_cast<int32_t>(info->rate));
        decoderPosition = ov_pcm_tell(&decoder);
        markers.push_back(std::move(marks));
        Unlock();
    }
    currentHalf ^= 1;
    return filled;
}

// Does nothing when already idle. It resets the decoder side but leaves inUse and playState to the
// caller, who knows whether another play is waiting.
void SOggChannel::Close() {
    if (state == 0) return;
    if (source != 0xFFFFFFFFu) {
        // The stop must come first: buffers of a stopped source count as processed, and only
        // processed buffers can be unqueued.
        qbalSourceStop(source);
        int32_t queued = 0;
        qbalGetSourcei(source, QBAL_BUFFERS_QUEUED, &queued);
        Lock();
        for (int32_t i = 0; i < queued; ++i) {
            uint32_t id = 0;
            qbalSourceUnqueueBuffers(source, 1, &id);
        }
        markers.clear();
        Unlock();
    }
    ClearDecoder();
    Lock();
    // With the rate at 0 the loop-point setters do nothing until the next stream is open.
    lockedRate = 0;
    Unlock();
    state = 0;
    buffersPlayed = 0;
}

// ---------------------------------------------------------------- stream thread
OggStreamThread::OggStreamThread() : lock(Hook_New<QBMutex>()) {}

OggStreamThread::~OggStreamThread() {
    Shutdown();
    Hook_Delete(lock);
}

void* OggStreamThread::Entry(void* argument) {
    static_cast<OggStreamThread*>(argument)->RunLoop();
    return nullptr;
}

bool OggStreamThread::Start(int32_t first, int32_t stride, int32_t count) {
    if (started) return true;
    // The slots run from first in steps of stride: 1, 4 and 3 give slots 1, 5 and 9. The last one
    // must exist in the source table, or nothing is allocated.
    if (count < 1 || first + stride * (count - 1) >= Audio().sourceCount ||
        static_cast<size_t>(first + stride * (count - 1)) >= Audio().sourceNames.size())
        return false;
    // Raw memory with placement new, because the channels come from the hook allocator; their
    // destructors must therefore be called by hand before Hook_Free.
    channels = static_cast<SOggChannel*>(Hook_Alloc(sizeof(SOggChannel) * static_cast<size_t>(count)));
    if (!channels) return false;
    channelCount = count;
    for (int32_t k = 0; k < count; ++k) {
        new (&channels[k]) SOggChannel();
        channels[k].owner = this;
        channels[k].voiceSlot = first + k * stride;
        channels[k].Bind(Audio().sourceNames[static_cast<size_t>(first + k * stride)]);
    }
    hasError = 0;
    quitRequested = 0;
    quitFlag.store(0);
    suspendedAck.store(0);
    index = first;
    // Set before the thread exists. Set afterwards, it could overwrite the 0 that RunLoop stores
    // when it ends, and the waiters would take a finished worker for a live one.
    alive.store(1);
    Register();
    if (!thread.Create(&OggStreamThread::Entry, this)) {
        alive.store(0);
        Unregister();
        for (int32_t k = 0; k < count; ++k) channels[k].~SOggChannel();
        Hook_Free(channels);
        channels = nullptr;
        channelCount = 0;
        return false;
    }
    started = 1;
    return true;
}

void OggStreamThread::Shutdown() {
    if (!started) return;
    lock->Lock();
    // Two marks for one request: Pass reads quitRequested under the lock, while RunLoop reads the
    // atomic quitFlag when waiting for a device request. The Wake that follows makes it look.
    quitRequested = 1;
    lock->Unlock();
    quitFlag.store(1);
    Wake();
    thread.Stop();
    Unregister();
    // The last pass still closes the channels, so they are destroyed after the thread has been
    // stopped.
    for (int32_t k = 0; k < channelCount; ++k) channels[k].~SOggChannel();
    Hook_Free(channels);
    channels = nullptr;
    channelCount = 0;
    started = 0;
}

void OggStreamThread::QueuePlay(int32_t row, SoundAsset* sound, AudioVoice* voice) {
    if (row < 0 || row >= channelCount) return;
    SOggChannel& c = channels[row];
    QBLock held(*lock);
    c.listenerMask = voice->listenerMask;
    // An offset of -1 means none was given, and the sound's own start position applies.
    c.requestedSeconds = voice->startOffset == -1.0f ? sound->startPosition : voice->startOffset;
    c.wantedLoopStart = voice->loopStart;
    c.wantedLoopEnd = voice->loopEnd;
    // A play command is a set of bits: 1 plays, 2 loops, 4 starts at the requested position, so a
    // looped play from an offset is 7. The others stand alone: 4 seeks, 8 stops, 16 pauses, 32
    // resumes.
    uint8_t command = 1;
    if (c.requestedSeconds > 0.0f) command |= 4;
    if (voice->loop) command |= 2;
    c.pendingSound = sound;
    // Marked in use at once, before the thread takes the command, so the channel does not look
    // free in between. pendingPlays keeps an earlier stop or failed open from clearing it.
    c.inUse = 1;
    c.buffersPlayed = 0;
    ++c.pendingPlays;
    c.commands.push_back(command);
    qbalBufferName(c.buffers[0], sound->name.c_str());
    qbalBufferName(c.buffers[1], sound->name.c_str());
}

void OggStreamThread::PushCommand(int32_t row, uint8_t command) {
    if (row < 0 || row >= channelCount) return;
    // Several callers already hold this lock when they get here, as they do for ExpectedState, so
    // the mutex must allow locking again by the same thread.
    QBLock held(*lock);
    channels[row].commands.push_back(command);
}

int32_t OggStreamThread::ExpectedState(int32_t row) {
    if (row < 0 || row >= channelCount) return 0;
    QBLock held(*lock);
    const SOggChannel& c = channels[row];
    // Commands still in the FIFO outrank playState, and the last one decides: after play and then
    // pause the answer is 2 although the thread has done neither yet.
    if (c.commands.empty()) return c.playState;
    const uint8_t last = c.commands.back();
    if ((last & 1) || last == 32) return 1;
    return last == 16 ? 2 : 0;
}

void OggStreamThread::PauseResume(int32_t row, bool pause) {
    if (row < 0 || row >= channelCount) return;
    QBLock held(*lock);
    // Check and push happen under one lock, so no other command can slip between them. A second
    // pause in a row is not queued.
    const int32_t expected = ExpectedState(row);
    if (pause && expected == 1) PushCommand(row, 16);
    else if (!pause && expected == 2) PushCommand(row, 32);
}

void OggStreamThread::StopChannel(int32_t row) {
    if (row < 0 || row >= channelCount) return;
    QBLock held(*lock);
    if (ExpectedState(row) != 0) PushCommand(row, 8);
}

void OggStreamThread::SetPosition(int32_t row, float seconds) {
    if (row < 0 || row >= channelCount) return;
    QBLock held(*lock);
    if (ExpectedState(row) == 0) return;
    // Just one position is kept, so of several seeks queued before a pass the latest value applies
    // to them all.
    channels[row].requestedSeconds = seconds;
    PushCommand(row, 4);
}

void OggStreamThread::SetLoop(int32_t row, bool flag) {
    if (row < 0 || row >= channelCount) return;
    QBLock held(*lock);
    channels[row].SetLoop(flag);
}

void OggStreamThread::SetListenerMask(int32_t row, uint32_t mask) {
    if (row < 0 || row >= channelCount) return;
    QBLock held(*lock);
    channels[row].listenerMask = mask;
}

void OggStreamThread::SetLoopStart(int32_t row, double seconds) {
    if (row < 0 || row >= channelCount) return;
    QBLock held(*lock);
    // Kept for the next StartPlayback as well as applied now, since a closed stream has no rate to
    // convert with.
    channels[row].wantedLoopStart = seconds;
    channels[row].SetLoopStartSeconds(seconds);
}

void OggStreamThread::SetLoopEnd(int32_t row, double seconds) {
    if (row < 0 || row >= channelCount) return;
    QBLock held(*lock);
    channels[row].wantedLoopEnd = seconds;
    channels[row].SetLoopEndSeconds(seconds);
}

void OggStreamThread::AppendErrorText(const char* text) {
    QBLock held(*lock);
    const size_t have = std::strlen(errorText);
    // Leaves room for the terminator and cuts what does not fit: with 2040 characters held, 7 more
    // are taken.
    const size_t room = sizeof(errorText) - 1 - have;
    const size_t n = std::min(room, std::strlen(text));
    std::memcpy(errorText + have, text, n);
    errorText[have + n] = '\0';
    hasError = 1;
}

void OggStreamThread::AppendError(const char* format, ...) {
    char text[255];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    AppendErrorText(text);
}

void OggStreamThread::FlushErrors() {
    QBLock held(*lock);
    if (!hasError) return;
    std::printf("Error (thread index %d): ", index);
    std::printf("%s", errorText);
    errorText[0] = '\0';
    hasError = 0;
}

// OggStreamsSuspended must be set before this is called, or the acknowledgement does not come and
// the loop keeps spinning. Wake reaches a worker waiting for a device request; one on its timer
// answers after its sleep.
void OggStreamThread::WaitSuspended() {
    if (!started) return;
    while (!suspendedAck.load(std::memory_order_acquire) && alive.load(std::memory_order_acquire)) {
        Wake();
        std::this_thread::yield();
    }
    std::printf("Ogg thread %d suspended\n", index);
}

bool OggStreamThread::Pass() {
    const uint8_t suspended = OggStreamsSuspended.load(std::memory_order_acquire);
    suspendedAck.store(suspended, std::memory_order_release);
    bool quit;
    {
        QBLock held(*lock);
        quit = quitRequested != 0;
        // A quit request is honoured while suspended too: shutdown never waits for a resume.
        if (suspended && !quit) return false;
        for (int32_t k = 0; k < channelCount; ++k) {
            SOggChannel& c = channels[k];
            // Fixes how many commands this pass handles. Later ones wait for the next pass,
            // because the sound and position they need are copied here, in the same locked step.
            c.commandsToHandle = static_cast<int64_t>(c.commands.size());
            c.sound = c.pendingSound;
            c.requestedMs = static_cast<int32_t>(c.requestedSeconds * 1000.0f);
            if (c.loopChanged) {
                // Only a playing channel switches. An opening one reads the flag in StartPlayback,
                // and a draining one has already run out of data.
                if (c.state == 3 || c.state == 4) c.state = c.loop ? 4 : 3;
                c.loopChanged = 0;
            }
        }
    }
    if (quit) {
        QBLock held(*lock);
        for (int32_t k = 0; k < channelCount; ++k) {
            if (channels[k].state != 0) channels[k].Close();
            channels[k].inUse = 0;
        }
        return true;
    }
    for (int32_t k = 0; k < channelCount; ++k) {
        SOggChannel& c = channels[k];
        // The file is still being opened; queued commands stay in the FIFO until a callback
        // changes the state.
        if (c.state == 1) continue;
        if (c.state == 2) {
            c.StartPlayback();
            continue;
        }
        while (c.commandsToHandle > 0) {
            uint8_t command = 0;
            {
                QBLock held(*lock);
                // The command is only read here and removed after it has been handled, so
                // ExpectedState keeps seeing it until playState has been updated.
                if (!c.commands.empty()) command = c.commands.front();
            }
            HandleCommand(c, command);
            {
                QBLock held(*lock);
                if (!c.commands.empty()) c.commands.pop_front();
            }
            --c.commandsToHandle;
        }
        if (c.state != 0) ServiceBuffers(c);
    }
    return false;
}

void OggStreamThread::HandleCommand(SOggChannel& c, uint8_t command) {
    const bool play = (command & 1) != 0;
    // A new play also closes the old stream, so its buffers are off the source before fresh ones
    // are filled.
    if ((play || command == 8) && c.state != 0) c.Close();
    if (command == 8) {
        QBLock held(*lock);
        // A play queued behind the stop keeps the channel in use.
        if (c.pendingPlays == 0) c.inUse = 0;
        c.playState = 0;
        return;
    }
    if (play) {
        {
            QBLock held(*lock);
            if (c.pendingPlays > 0) --c.pendingPlays;
            c.loop = (command & 2) ? 1 : 0;
            c.loopChanged = 0;
        }
        c.state = 1;
        c.startMs = (command & 4) ? c.requestedMs : 0;
        if (!c.sound) {
            c.state = 0;
        } else if (c.sound->streamed) {
            Ogg_OpenChannelFile(&c, true);
        } else if (c.OpenMemory() && c.state == 2) {
            c.StartPlayback();
        } else {
            c.state = 0;
        }
        QBLock held(*lock);
        // State 1 counts as playing too: a file still being opened leaves the voice alive until
        // its callback decides.
        if (c.state != 0) {
            c.playState = 1;
        } else if (c.pendingPlays == 0) {
            // A failed open (or nothing to play) ends the voice: the next update releases it.
            c.inUse = 0;
        }
        return;
    }
    const uint32_t source = c.source;
    if (command == 4 && c.state != 0) {
        // Remembered because the seek restarts the source; a paused source is paused again once
        // the new buffers are in place.
        int32_t previous = 0;
        qbalGetSourcei(source, QBAL_SOURCE_STATE, &previous);
        qbalSourceStop(source);
        int32_t queued = 0;
        qbalGetSourcei(source, QBAL_BUFFERS_QUEUED, &queued);
        {
            QBLock held(*lock);
            // What is queued belongs to the old position, so the buffers are taken off and their
            // markers dropped together under the lock.
            for (int32_t i = 0; i < queued; ++i) {
                uint32_t id = 0;
                qbalSourceUnqueueBuffers(source, 1, &id);
            }
            c.buffersPlayed = 0;
            c.markers.clear();
        }
        ov_time_seek(&c.decoder, c.requestedMs);
        c.decoderPosition = ov_pcm_tell(&c.decoder);
        c.currentHalf = 0;
        if (c.Fill(c.buffers[0], c.state == 4) == 0) {
            c.Close();
            QBLock held(*lock);
            if (c.pendingPlays == 0) c.inUse = 0;
            return;
        }
        // A seek back from the drained end plays on.
        if (c.state == 5) c.state = c.loop ? 4 : 3;
        const int32_t second = c.Fill(c.buffers[1], c.state == 4);
        qbalSourceQueueBuffers(source, second > 0 ? 2 : 1, c.buffers);
        qbalSetListenerMask(c.listenerMask);
        qbalSourcePlay(source);
        qbalSourcef(source, QBAL_SAMPLE_OFFSET, 0.0f);
        if (previous == QBAL_PAUSED) qbalSourcePause(source);
        return;
    }
    if (command == 16) {
        int32_t st = 0;
        qbalGetSourcei(source, QBAL_SOURCE_STATE, &st);
        // Acts on what the source is really doing: one that has stopped is not recorded as paused,
        // and resume likewise needs a paused source.
        if (st != QBAL_PLAYING) return;
        qbalSourcePause(source);
        QBLock held(*lock);
        c.playState = 2;
        return;
    }
    if (command == 32) {
        int32_t st = 0;
        qbalGetSourcei(source, QBAL_SOURCE_STATE, &st);
        if (st != QBAL_PAUSED) return;
        uint32_t mask;
        {
            QBLock held(*lock);
            mask = c.listenerMask;
        }
        qbalSetListenerMask(mask);
        qbalSourcePlay(source);
        QBLock held(*lock);
        c.playState = 1;
    }
}

void OggStreamThread::ServiceBuffers(SOggChannel& c) {
    const uint32_t source = c.source;
    int32_t processed = 0;
    qbalGetSourcei(source, QBAL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i) {
        uint32_t id = 0;
        {
            QBLock held(*lock);
            qbalSourceUnqueueBuffers(source, 1, &id);
            // The front marker list describes the oldest queued buffer, which is the one just
            // taken off.
            if (!c.markers.empty()) c.markers.pop_front();
            ++c.buffersPlayed;
        }
        if (id == 0) continue;
        // An empty fill starts draining, but the other buffer may still be playing, so the channel
        // closes below only after the source has stopped.
        if (c.Fill(id, c.state == 4) > 0) qbalSourceQueueBuffers(source, 1, &id);
        else c.state = 5;
    }
    int32_t st = 0;
    qbalGetSourcei(source, QBAL_SOURCE_STATE, &st);
    if (st != QBAL_STOPPED) return;
    if (c.state == 5) {
        // Played out: the main thread's update releases the voice once it sees the channel free.
        c.Close();
        QBLock held(*lock);
        if (c.pendingPlays == 0) c.inUse = 0;
        c.playState = 0;
        return;
    }
    // Stopped without draining means the source ran dry before its buffers were refilled; they are
    // queued again by now, so it is started once more.
    uint32_t mask;
    {
        QBLock held(*lock);
        mask = c.listenerMask;
    }
    qbalSetListenerMask(mask);
    qbalSourcePlay(source);
}

}  // namespace qbal
