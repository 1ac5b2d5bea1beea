// Library start-up, the hook tables and their wrappers, the ring buffer, gain
// fades, the error word, the time stamps and the WAV reader.
//
// Sections: hooks, time and errors, ring buffer, gain fades, start-up, WAV images.
#include "qbal/qbal_Internal.h"

#include "Timing.h"

#include <cstring>

namespace qbal {

// ---------------------------------------------------------------- hooks
namespace {
AllocatorFunctions g_Allocator{};
FilesystemFunctions g_Files{};
MutexFunctions g_Mutex{};
ThreadFunctions g_Thread{};

// Reads the table as a plain array of pointers, so a table type may hold nothing but pointer-sized
// entries; a field of another kind would be misread as a hook.
template <class Table>
bool Complete(const Table* table) {
    if (!table) return false;
    void* const* entries = reinterpret_cast<void* const*>(table);
    for (size_t i = 0; i < sizeof(Table) / sizeof(void*); ++i)
        if (!entries[i]) return false;
    return true;
}
// All or nothing: a null table or one with a null entry returns 1 and leaves the slot as it was,
// so a slot is either wholly empty or wholly filled.
template <class Table>
int32_t Install(Table* slot, const Table* table) {
    if (!Complete(table)) return 1;
    *slot = *table;
    return 0;
}
}  // namespace

int32_t QBAL_SetAllocatorFunctions(const AllocatorFunctions* table) { return Install(&g_Allocator, table); }
int32_t QBAL_SetFilesystemFunctions(const FilesystemFunctions* table) { return Install(&g_Files, table); }
int32_t QBAL_SetMutexFunctions(const MutexFunctions* table) { return Install(&g_Mutex, table); }
int32_t QBAL_SetThreadFunctions(const ThreadFunctions* table) { return Install(&g_Thread, table); }
const FilesystemFunctions* QBAL_Filesystem() { return &g_Files; }

// Testing one entry is enough, because Install accepts complete tables only.
bool Hook_HasAllocator() { return g_Allocator.allocate != nullptr; }
// Calls straight through the table, so the allocator hooks must be installed before the first
// allocation.
void* Hook_Alloc(size_t bytes) { return g_Allocator.allocate(bytes); }
void Hook_Free(void* block) {
    if (block) g_Allocator.free(block);
}
void* Hook_MutexCreate() { return g_Mutex.create(); }
void Hook_MutexDestroy(void* mutex) {
    if (mutex) g_Mutex.destroy(mutex);
}
void Hook_Lock(void* mutex) { g_Mutex.lock(mutex); }
void Hook_Unlock(void* mutex) { g_Mutex.unlock(mutex); }
void Hook_Sleep(int32_t ms) { g_Thread.sleep(ms); }

// Success needs both a zero result and a handle, since the other methods take a null handle to
// mean that there is no thread.
bool QBThread::Create(ThreadEntryFn entry, void* argument) {
    m_handle = nullptr;
    return g_Thread.create(&m_handle, entry, argument) == 0 && m_handle != nullptr;
}
int QBThread::Stop() {
    if (!m_handle) return 0;
    int result = g_Thread.stop(m_handle);
    // Cleared only after the stop hook returns: until then ShouldStop on this holder still asks
    // the hook, while with a null handle it would answer false. A second Stop then returns 0.
    m_handle = nullptr;
    return result;
}
bool QBThread::ShouldStop() const { return m_handle ? g_Thread.shouldStop(m_handle) : false; }

// ---------------------------------------------------------------- time and errors
namespace {
std::atomic<int32_t> g_Error{0};
std::atomic<int64_t> g_TickTime{0};
// While this holds kNoPassYet, the mixing pass doesn't delay a source's start relative to the
// previous pass.
std::atomic<int64_t> g_LastPassEnd{kNoPassYet};
std::atomic<bool> g_ReopenRequested{false};
}  // namespace

// The result is in nanoseconds: the fades below count 1,000,000 of these units to a millisecond.
int64_t QBAL_Now() { return Timing_Time() * 1000; }
void QBAL_SetTickTime(int64_t ns) { g_TickTime.store(ns); }
int64_t QBAL_TickTime() { return g_TickTime.load(); }
int64_t QBAL_LastPassEnd() { return g_LastPassEnd.load(); }
void QBAL_SetLastPassEnd(int64_t ns) { g_LastPassEnd.store(ns); }
void QBAL_ResetLastPassEnd() { g_LastPassEnd.store(kNoPassYet); }
void QBAL_RequestDeviceReopen() { g_ReopenRequested.store(true); }
// The exchange reads and clears in one step, so a request is taken once, and several made before
// the take count as one.
bool QBAL_TakeDeviceReopen() { return g_ReopenRequested.exchange(false); }

// A newer error replaces an unread one. The context may be null; then only the library-wide word
// is set.
void SetError(MixerContext* context, int32_t error) {
    g_Error.store(error);
    if (context) context->lastError = error;
}

// Reading resets the library-wide word to 0 but leaves the context's lastError alone.
int32_t qbalGetError() { return g_Error.exchange(0); }

// ---------------------------------------------------------------- ring buffer
bool RingBuffer::Create(int64_t bytes) {
    lock = Hook_New<QBMutex>();
    storage = static_cast<uint8_t*>(Hook_Alloc(static_cast<size_t>(bytes)));
    if (!storage) {
        // Without its lock the buffer counts as not created: Fill, Write and Read all return 0.
        Hook_Delete(lock);
        lock = nullptr;
        return false;
    }
    capacity = bytes;
    readPos = writePos = 0;
    return true;
}

// No other thread may still be using the buffer, as the lock itself is deleted here.
void RingBuffer::Destroy() {
    Hook_Free(storage);
    storage = nullptr;
    Hook_Delete(lock);
    lock = nullptr;
    capacity = 0;
    readPos = writePos = 0;
}

int64_t RingBuffer::Fill() {
    if (!lock) return 0;
    QBLock held(*lock);
    // Adding the capacity first keeps the sum positive once the writer has wrapped: with capacity
    // 8, readPos 6 and writePos 2 it gives (8 + 2 - 6) % 8 = 4.
    return (capacity + writePos - readPos) % capacity;
}

// Stores what fits and returns that count, which may be less than asked or 0.
int64_t RingBuffer::Write(const void* source, int64_t bytes) {
    if (!lock || bytes <= 0) return 0;
    int64_t space;
    {
        QBLock held(*lock);
        // The 1 taken off is the byte that stays free; if it were filled, both positions would be
        // equal and a full buffer would look empty. Capacity 8, readPos 6, writePos 2: 11 % 8 = 3
        // free beside the 4 held.
        space = (capacity + readPos - writePos - 1) % capacity;
    }
    QBLock held(*lock);
    if (bytes > space) bytes = space;
    const uint8_t* from = static_cast<const uint8_t*>(source);
    // The part up to the end of storage; the rest goes to the front. With capacity 8 and writePos
    // 6, 4 bytes split into 2 and 2, and writePos becomes 2.
    int64_t first = capacity - writePos < bytes ? capacity - writePos : bytes;
    std::memcpy(storage + writePos, from, static_cast<size_t>(first));
    if (bytes > first) std::memcpy(storage, from + first, static_cast<size_t>(bytes - first));
    writePos = static_cast<uint32_t>((writePos + bytes) % capacity);
    return bytes;
}

int64_t RingBuffer::Read(void* destination, int64_t bytes) {
    if (!lock || bytes <= 0) return 0;
    // Fill takes the lock itself, so it is called before this method locks.
    int64_t fill = Fill();
    QBLock held(*lock);
    if (bytes > fill) bytes = fill;
    uint8_t* to = static_cast<uint8_t*>(destination);
    int64_t first = capacity - readPos < bytes ? capacity - readPos : bytes;
    std::memcpy(to, storage + readPos, static_cast<size_t>(first));
    if (bytes > first) std::memcpy(to + first, storage, static_cast<size_t>(bytes - first));
    readPos = static_cast<uint32_t>((readPos + bytes) % capacity);
    return bytes;
}

// ---------------------------------------------------------------- gain fades
namespace {
GainFade* g_ActiveFades = nullptr;  // newest first
}

void GainFade::Init(float value) {
    current = start = target = value;
    delta = 0.0f;
    startTime = endTime = 0;
    inverseDuration = 0.0f;
}

// Walks by the address of each link, so the head needs no special case. It must run before a fade
// is linked again, or the list could loop back on itself.
void GainFade::Unregister() {
    for (GainFade** link = &g_ActiveFades; *link;) {
        if (*link == this) {
            *link = nextActive;
        } else {
            link = &(*link)->nextActive;
        }
    }
    nextActive = nullptr;
}

// A time of zero or less jumps to the target and stays off the running list. Otherwise the fade
// starts from the current value, so replacing a half-finished fade causes no jump.
void GainFade::Set(float milliseconds, float targetValue) {
    Unregister();
    int64_t now = QBAL_Now();
    if (milliseconds <= 0.0f) {
        current = target = targetValue;
        endTime = now;
        return;
    }
    start = current;
    target = targetValue;
    delta = targetValue - start;
    startTime = now;
    double durationNs = static_cast<double>(milliseconds) * 1000000.0;
    endTime = now + static_cast<int64_t>(durationNs);
    inverseDuration = static_cast<float>(1.0 / durationNs);
    nextActive = g_ActiveFades;
    g_ActiveFades = this;
}

bool GainFade::Update() {
    int64_t now = QBAL_Now();
    if (now < endTime) {
        // From 1 to 0 over 500 ms, 250 ms in: t = 0.5 and current = 1 + (-1 * 0.5) = 0.5.
        float t = inverseDuration * static_cast<float>(now - startTime);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        current = start + delta * t;
        return true;
    }
    // Lands on the exact target, free of rounding from the interpolation. The false result tells
    // GainFade_UpdateActive to unlink the fade.
    current = target;
    return false;
}

void GainFade_UpdateActive() {
    for (GainFade** link = &g_ActiveFades; *link;) {
        GainFade* fade = *link;
        if (fade->Update()) {
            link = &fade->nextActive;
        } else {
            *link = fade->nextActive;
            // The link already points at the successor, so it isn't moved on; doing so would skip
            // a fade.
            fade->nextActive = nullptr;
        }
    }
}

int32_t GainFade_ActiveEntries(const GainFade* fade) {
    int32_t n = 0;
    for (GainFade* f = g_ActiveFades; f; f = f->nextActive) n += f == fade;
    return n;
}

void GainFade_ClearActive() {
    while (g_ActiveFades) {
        GainFade* fade = g_ActiveFades;
        g_ActiveFades = fade->nextActive;
        fade->nextActive = nullptr;
    }
}

// ---------------------------------------------------------------- start-up
namespace {
bool g_Initialised = false;
MixerContext* g_InitContext = nullptr;
}  // namespace

// Returns 1 only when this call did the start-up; a repeat call returns 0, as a failure does. argc
// and argv must be both null or both given. Each failing step undoes the earlier ones in reverse
// order.
int32_t QBAL_Init(int* argc, char** argv) {
    if (g_Initialised) return 0;
    if ((argc == nullptr) != (argv == nullptr)) return 0;
    ALCdevice_struct* device = qbalcOpenDevice();
    if (!device) return 0;
    MixerContext* context = qbalcCreateContext(device);
    if (!context) {
        qbalcCloseDevice(device);
        return 0;
    }
    if (!qbalcMakeContextCurrent(context)) {
        qbalcDestroyContext(context);
        qbalcCloseDevice(device);
        return 0;
    }
    g_Initialised = true;
    g_InitContext = context;
    return 1;
}

MixerContext* QBAL_InitContext() { return g_InitContext; }
// Drops the records only, so that QBAL_Init can run again; the context and device are not closed
// here.
void QBAL_ForgetInit() {
    g_Initialised = false;
    g_InitContext = nullptr;
}

// ---------------------------------------------------------------- WAV images
namespace {
// The top byte is widened to unsigned first, since shifting it as an int could reach the sign bit.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

// Walks the chunks up to the first "data" chunk and returns the new buffer's id, or 0 on failure.
// Chunks of other kinds are skipped.
uint32_t QBAL_CreateBufferFromWAV(const void* image, int32_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    if (!bytes || size < 12) return 0;
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return 0;
    bool haveFormat = false;
    uint32_t channels = 0, rate = 0, bits = 0;
    int64_t at = 12;
    const int64_t end = size;
    while (at + 8 <= end) {
        const uint8_t* header = bytes + at;
        int64_t chunkSize = ReadU32(header + 4);
        int64_t body = at + 8;
        // The sums are 64-bit, so a huge chunk size can't wrap around and pass this test.
        if (body + chunkSize > end) return 0;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (chunkSize < 16) return 0;
            // Format tag 1 is plain PCM; other encodings are refused.
            if (ReadU16(bytes + body) != 1) return 0;
            channels = ReadU16(bytes + body + 2);
            rate = ReadU32(bytes + body + 4);
            bits = ReadU16(bytes + body + 14);
            // A rate of 0 would never advance the voice; refuse it like any malformed image.
            if (rate == 0 || rate > 0x7FFFFFFFu) return 0;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            // The sample layout comes from "fmt ", so that chunk has to precede the data.
            if (!haveFormat) return 0;
            int32_t format = 0;
            if (bits == 8 && channels == 1) format = QBAL_FORMAT_MONO8;
            else if (bits == 16 && channels == 1) format = QBAL_FORMAT_MONO16;
            else if (bits == 8 && channels == 2) format = QBAL_FORMAT_STEREO8;
            else if (bits == 16 && channels == 2) format = QBAL_FORMAT_STEREO16;
            else return 0;
            // Clears any earlier error, so the checks below see only those raised here; a pending
            // error is lost to the caller.
            qbalGetError();
            uint32_t id = 0;
            qbalGenBuffers(1, &id);
            if (qbalGetError() != QBAL_NO_ERROR || id == 0) return 0;
            qbalBufferData(id, format, bytes + body, static_cast<int32_t>(chunkSize), static_cast<int32_t>(rate));
            if (qbalGetError() != QBAL_NO_ERROR) {
                qbalDeleteBuffers(1, &id);
                return 0;
            }
            return id;
        }
        // Chunks are padded to even length: a body at 44 with size 5 puts the next header at 50.
        at = body + chunkSize + (chunkSize & 1);
    }
    return 0;
}

}  // namespace qbal
