// The library's interface over one current context: devices and contexts,
// buffers, sources, the listener and the error word.
//
// Sections: formats, devices and contexts, buffers, sources, source queries,
// queues, listener.
#include "qbal/qbal_Internal.h"

#include "qbal/qbal_Bus.h"

#include <cmath>
#include <cstring>

namespace qbal {

// ---------------------------------------------------------------- formats
int32_t FormatChannels(int32_t format) {
    // An unknown format gives 0, as it does in FormatBytes. The product of the two is the size of
    // a frame: 16-bit stereo is 2 x 2 = 4 bytes. Code that divides by it must rule out unknown
    // formats first.
    switch (format) {
    case QBAL_FORMAT_MONO8: case QBAL_FORMAT_MONO16: case QBAL_FORMAT_MONO_FLOAT32: case QBAL_FORMAT_MONO_DOUBLE:
        return 1;
    case QBAL_FORMAT_STEREO8: case QBAL_FORMAT_STEREO16: case QBAL_FORMAT_STEREO_FLOAT32:
    case QBAL_FORMAT_STEREO_DOUBLE:
        return 2;
    case QBAL_FORMAT_QUAD8: case QBAL_FORMAT_QUAD16: case QBAL_FORMAT_QUAD32: case QBAL_FORMAT_QUAD8_LOKI:
    case QBAL_FORMAT_QUAD16_LOKI:
        return 4;
    case QBAL_FORMAT_51CHN8: case QBAL_FORMAT_51CHN16: case QBAL_FORMAT_51CHN32: return 6;
    case QBAL_FORMAT_61CHN8: case QBAL_FORMAT_61CHN16: case QBAL_FORMAT_61CHN32: return 7;
    case QBAL_FORMAT_71CHN8: case QBAL_FORMAT_71CHN16: case QBAL_FORMAT_71CHN32: return 8;
    default: return 0;
    }
}

int32_t FormatBytes(int32_t format) {
    switch (format) {
    case QBAL_FORMAT_MONO8: case QBAL_FORMAT_STEREO8: case QBAL_FORMAT_QUAD8: case QBAL_FORMAT_51CHN8:
    case QBAL_FORMAT_61CHN8: case QBAL_FORMAT_71CHN8: case QBAL_FORMAT_QUAD8_LOKI:
        return 1;
    case QBAL_FORMAT_MONO16: case QBAL_FORMAT_STEREO16: case QBAL_FORMAT_QUAD16: case QBAL_FORMAT_51CHN16:
    case QBAL_FORMAT_61CHN16: case QBAL_FORMAT_71CHN16: case QBAL_FORMAT_QUAD16_LOKI:
        return 2;
    case QBAL_FORMAT_QUAD32: case QBAL_FORMAT_51CHN32: case QBAL_FORMAT_61CHN32: case QBAL_FORMAT_71CHN32:
    case QBAL_FORMAT_MONO_FLOAT32: case QBAL_FORMAT_STEREO_FLOAT32:
        return 4;
    case QBAL_FORMAT_MONO_DOUBLE: case QBAL_FORMAT_STEREO_DOUBLE: return 8;
    default: return 0;
    }
}

namespace {
std::atomic<MixerContext*> g_Current{nullptr};

// Admits formats by two ranges of constants, so it depends on their numeric order. A format let in
// here must be known to both FormatChannels and FormatBytes, since qbalBufferData divides by their
// product. The quad and larger layouts are not listed in the ranges by name, although the two size
// functions know them.
bool BufferFormatAccepted(int32_t format) {
    return (format >= QBAL_FORMAT_MONO8 && format <= QBAL_FORMAT_STEREO16) ||
           (format >= QBAL_FORMAT_MONO_FLOAT32 && format <= QBAL_FORMAT_STEREO_DOUBLE);
}

// Holds the current context's lock for a call's whole run.
struct ContextCall {
    // Keeps the context that was locked, so the destructor unlocks that same one even if another
    // context is made current during the call. With no current context nothing is locked, and
    // callers must test the pointer before use.
    MixerContext* context;
    ContextCall() : context(g_Current.load()) {
        if (context) context->lock->Lock();
    }
    ~ContextCall() {
        if (context) context->lock->Unlock();
    }
};
}  // namespace

// Searches the live list only, so the id of a deleted source, whose record waits on the free list,
// is not found. The caller must hold the context's lock.
MixerSource* FindSourceLocked(MixerContext* context, uint32_t id) {
    for (MixerSource* s = context->sourceHead; s; s = s->next)
        if (s->id == id) return s;
    return nullptr;
}

MixerBuffer* FindBufferLocked(MixerContext* context, uint32_t id) {
    // Id 0 stands for no buffer.
    if (id == 0) return nullptr;
    for (MixerBuffer* b = context->bufferHead; b; b = b->next)
        if (b->id == id) return b;
    return nullptr;
}

// ---------------------------------------------------------------- devices and contexts
bool Device_BringUp(ALCdevice_struct* device) {
    // The steps depend on their order: open, compute the panning for the opened device, reset,
    // start. The first failing step ends the bring-up with false, and cleaning up is left to the
    // caller.
    if (!device->openPlayback("null")) return false;
    ComputeDevicePanning(device);
    return device->resetPlayback() && device->startPlayback();
}

ALCdevice_struct* qbalcOpenDevice() {
    ALCdevice_struct* device = CreatePlatformDevice();
    if (device && Device_BringUp(device)) return device;
    if (device) {
        // Stop and close are called whichever step failed, so a device class must accept them even
        // when it never opened or started.
        device->stopPlayback();
        device->closePlayback();
        Hook_Delete(device);
    }
    std::printf("Could not initialize audio output device.  Falling back to use dummy output.\n");
    ALCdevice_null* null = Hook_New<ALCdevice_null>();
    // The result is not looked at: the dummy device is returned whether or not it came up, so
    // callers get an object to work with instead of a failure.
    Device_BringUp(null);
    return null;
}

int32_t qbalcCloseDevice(ALCdevice_struct* device) {
    if (!device) return 1;
    // Playback is stopped before the device is closed and freed. Contexts hold their own pointer
    // to the device and it is not cleared here, so they must be given another device or destroyed
    // rather than used with this one.
    device->stopPlayback();
    device->closePlayback();
    Hook_Delete(device);
    return 1;
}

MixerContext* qbalcCreateContext(ALCdevice_struct* device) {
    MixerContext* context = Hook_New<MixerContext>();
    if (!context) return nullptr;
    context->lock = Hook_New<QBMutex>();
    // The context borrows the device: qbalcDestroyContext does not close it, so the caller has to
    // close it separately.
    context->device = device;
    return context;
}

int32_t qbalcMakeContextCurrent(MixerContext* context) {
    // Null is accepted and leaves no current context; calls made through ContextCall then return
    // without doing anything.
    g_Current.store(context);
    return 1;
}

int32_t qbalcDestroyContext(MixerContext* context) {
    if (!context) return 0;
    // The context stops being current before its records are freed, so calls that start later do
    // not pick it up.
    if (g_Current.load() == context) g_Current.store(nullptr);
    // The records go with the context: nothing can reach them afterwards.
    Context_FreeSources(context);
    for (MixerBuffer* b = context->bufferHead; b;) {
        MixerBuffer* next = b->next;
        // Only sample data flagged as owned is freed. Other data still belongs to whoever passed
        // it to qbalBufferData. The next pointer was read above because the record is about to go.
        if (b->flags & kBufferOwnsData) Hook_Free(const_cast<uint8_t*>(b->data));
        Hook_Free(b->name);
        Hook_Delete(b);
        b = next;
    }
    Hook_Delete(context->lock);
    Hook_Delete(context);
    return 1;
}

MixerContext* qbalcGetCurrentContext() { return g_Current.load(); }
ALCdevice_struct* qbalcGetContextsDevice(MixerContext* context) { return context ? context->device : nullptr; }
void qbalcSetContextsDevice(MixerContext* context, ALCdevice_struct* device) {
    if (context) context->device = device;
}

void qbalcResumeDevice() {
    MixerContext* context = g_Current.load();
    if (context && context->device) context->device->resume();
}

void qbalcGetIntegerv(ALCdevice_struct* device, int32_t param, int32_t size, int32_t* out) {
    // Other parameters are reported on the console and leave the output untouched. For the
    // supported one, a null device counts as having 0 samples.
    if (param != QBAL_CAPTURE_SAMPLES) {
        std::printf("QBOpenAl qbalcGetIntegerv currently does not support parameter %d\n", param);
        return;
    }
    if (size > 0 && out) *out = device ? device->availableSamples() : 0;
}

const char* qbalcGetString(ALCdevice_struct* device, int32_t param) {
    if (param == QBAL_DEVICE_SPECIFIER) return device ? "QBOpenAL Device" : nullptr;
    if (param == QBAL_CAPTURE_DEVICE_SPECIFIER) {
        if (!device) return "default\0";  // a list of names, ended by an empty one
        std::printf("QBOpenAl qbalcGetString currently does not support getting the name of a device");
        return nullptr;
    }
    std::printf("QBOpenAl qbalcGetString currently does not support parameter %d\n", param);
    return nullptr;
}

namespace {
ALCdevice_struct* g_Capture = nullptr;
}

ALCdevice_struct* qbalcCaptureOpenDevice(const char*, uint32_t, int32_t) {
    // There is one capture device, made on the first open and shared by later ones; the name, rate
    // and format arguments are not used. Closing it does not delete it, so opening again returns
    // the same object.
    if (!g_Capture) g_Capture = CreateCaptureDevice();
    return g_Capture;
}
// A device whose input did not come up (no microphone, a missing input file)
// is reported through the error word, so a start is not taken for a recording.
void qbalcCaptureStart(ALCdevice_struct* device) {
    if (!device) return;
    device->startRecording();
    if (!device->isCapturing()) SetError(g_Current.load(), QBAL_INVALID_NAME);
}
int32_t qbalcCaptureCloseDevice(ALCdevice_struct* device) {
    if (device) {
        device->stopRecording();
        device->closeRecording();
    }
    return 1;
}
void qbalcCaptureSamples(ALCdevice_struct* device, void* destination, int32_t frames) {
    if (device) device->captureSamples(destination, frames);
}

// ---------------------------------------------------------------- buffers
void qbalGenBuffers(int32_t n, uint32_t* ids) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c || !ids) return;
    for (int32_t i = 0; i < n; ++i) {
        // New records go to the tail of the list, so it stays in order of creation. The id is
        // written out for the caller, who uses it from then on in place of the pointer.
        MixerBuffer* b = Hook_New<MixerBuffer>();
        b->id = c->nextBufferId++;
        b->prev = c->bufferTail;
        if (c->bufferTail) c->bufferTail->next = b;
        else c->bufferHead = b;
        c->bufferTail = b;
        ids[i] = b->id;
    }
}

namespace {
// Takes a buffer about to be deleted away from a source: as its current buffer
// it is cleared and the source stopped; in its queue it is unlinked with the
// queued (and, when already played, processed) count lowered.
void DetachBufferLocked(MixerSource* s, MixerBuffer* b) {
    int32_t index = 0;
    bool queued = false;
    // The links are stored in the buffer, not in the source, so the queue is searched first to
    // make sure that the buffer belongs to this source. Unlinking without that check could alter
    // the ends and counts of the wrong queue. The index is the buffer's position from the head.
    for (MixerBuffer* q = s->queueHead; q; q = q->queueNext, ++index)
        if (q == b) {
            queued = true;
            break;
        }
    if (queued) {
        if (b->queuePrev) b->queuePrev->queueNext = b->queueNext;
        else s->queueHead = b->queueNext;
        if (b->queueNext) b->queueNext->queuePrev = b->queuePrev;
        else s->queueTail = b->queuePrev;
        b->queueNext = b->queuePrev = nullptr;
        --s->buffersQueued;
        // Played buffers are the ones at the front of the queue, so the position tells whether
        // this one was counted. With 2 processed, removing index 1 leaves 1 processed, while
        // removing index 3 leaves 2.
        if (index < s->buffersProcessed) --s->buffersProcessed;
    }
    // Tested apart from the queue, because a buffer set through qbalSourcei is current without
    // being queued.
    if (s->buffer == b) {
        s->buffer = nullptr;
        s->state = QBAL_STOPPED;
        s->playPosition = 0;
        s->playFraction = 0;
    }
}
}  // namespace

void qbalDeleteBuffers(int32_t n, const uint32_t* ids) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c || !ids) return;
    for (MixerBuffer* b = c->bufferHead; b;) {
        MixerBuffer* next = b->next;
        bool listed = false;
        // The walk goes over the buffers and looks each one up in the ids. An id given twice
        // therefore deletes its buffer once, and an unknown id is ignored.
        for (int32_t i = 0; i < n && !listed; ++i) listed = ids[i] == b->id;
        if (listed) {
            for (MixerSource* s = c->sourceHead; s; s = s->next) DetachBufferLocked(s, b);
            // Deleted sources keep their buffer and queue pointers while they wait for reuse, so
            // they are detached as well. Otherwise a reused source could come back with a pointer
            // to a freed buffer.
            for (MixerSource* s = c->freeSources; s; s = s->next) DetachBufferLocked(s, b);
            if (b->prev) b->prev->next = b->next;
            else c->bufferHead = b->next;
            if (b->next) b->next->prev = b->prev;
            else c->bufferTail = b->prev;
            if (b->flags & kBufferOwnsData) Hook_Free(const_cast<uint8_t*>(b->data));
            Hook_Free(b->name);
            Hook_Delete(b);
        }
        b = next;
    }
}

bool qbalIsBuffer(uint32_t id) {
    ContextCall call;
    return call.context && FindBufferLocked(call.context, id) != nullptr;
}

void qbalBufferData(uint32_t id, int32_t format, const void* data, int32_t size, int32_t frequency) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    MixerBuffer* b = FindBufferLocked(c, id);
    if (!b || size <= 0) return SetError(c, QBAL_INVALID_VALUE);
    // This must come before the remainder below: an unknown format has a frame size of 0, and
    // dividing by it is undefined.
    if (!BufferFormatAccepted(format)) return SetError(c, QBAL_INVALID_ENUM);
    int32_t frameBytes = FormatBytes(format) * FormatChannels(format);
    // Only whole frames are accepted. For 16-bit stereo, with 4 bytes a frame, 4000 bytes make
    // 1000 frames and 4002 bytes are an error.
    if (size % frameBytes != 0) return SetError(c, QBAL_INVALID_VALUE);
    // The samples are not copied. The caller must keep the memory alive for as long as the buffer
    // refers to it, or hand it over with qbalBufferOwnData.
    b->data = static_cast<const uint8_t*>(data);
    b->size = b->sizeCopy = size;
    b->format = b->formatCopy = format;
    b->frequency = frequency;
    b->bytesPerFrame = frameBytes;
    b->frameCount = static_cast<uint32_t>(size / frameBytes);
    // New data resets the loop to the whole buffer, so loop points have to be set after the data.
    b->loopStart = 0;
    b->loopEnd = b->frameCount;
}

void qbalBufferOwnData(uint32_t id) {
    ContextCall call;
    if (!call.context) return;
    // From here on the data is released with Hook_Free when the buffer or its context is deleted,
    // so it must have come from the hook allocator and the caller must not free it.
    if (MixerBuffer* b = FindBufferLocked(call.context, id)) b->flags |= kBufferOwnsData;
}

void qbalBufferName(uint32_t id, const char* name) {
    ContextCall call;
    if (!call.context || !name) return;
    MixerBuffer* b = FindBufferLocked(call.context, id);
    if (!b) return;
    size_t length = std::strlen(name);
    // The copy is made before the old name is freed, so passing in the buffer's own current name
    // works.
    char* copy = static_cast<char*>(Hook_Alloc(length + 1));
    std::memcpy(copy, name, length + 1);
    Hook_Free(b->name);
    b->name = copy;
}

void qbalGetBufferi(uint32_t id, int32_t param, int32_t* out) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    if (!out) return SetError(c, QBAL_INVALID_VALUE);
    MixerBuffer* b = FindBufferLocked(c, id);
    if (!b) return SetError(c, QBAL_INVALID_NAME);
    switch (param) {
    case QBAL_FREQUENCY: *out = b->frequency; break;
    case QBAL_BITS: *out = FormatBytes(b->format) * 8; break;
    case QBAL_CHANNELS: *out = FormatChannels(b->format); break;
    case QBAL_SIZE: *out = b->size; break;
    default: SetError(c, QBAL_INVALID_ENUM);
    }
}

// ---------------------------------------------------------------- sources
void qbalGenSources(int32_t n, uint32_t* ids) {
    MixerContext* c = g_Current.load();
    if (!c || !ids) return;
    QBLock held(*c->lock);
    for (int32_t i = 0; i < n; ++i) {
        // Records of deleted sources are used before new ones are made, and a reused record keeps
        // its id. An id can therefore refer to a new source after the old one was deleted.
        MixerSource* s = c->freeSources;
        if (s) {
            c->freeSources = s->next;
        } else {
            s = Hook_New<MixerSource>();
            s->id = c->nextSourceId++;
        }
        s->next = nullptr;
        s->prev = c->sourceTail;
        if (c->sourceTail) c->sourceTail->next = s;
        else c->sourceHead = s;
        c->sourceTail = s;
        ids[i] = s->id;
    }
}

void qbalDeleteSources(int32_t n, const uint32_t* ids) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c || !ids) return;
    for (int32_t i = 0; i < n; ++i) {
        MixerSource* s = FindSourceLocked(c, ids[i]);
        if (!s) continue;
        // The source is unlinked from both neighbours, or from the list ends, before its next
        // pointer is reused for the free list. That list is linked one way only, hence the null
        // prev. An id given twice is not found the second time and is skipped.
        if (s->prev) s->prev->next = s->next;
        else c->sourceHead = s->next;
        if (s->next) s->next->prev = s->prev;
        else c->sourceTail = s->prev;
        s->prev = nullptr;
        s->next = c->freeSources;
        c->freeSources = s;
    }
}

// Frees every source record of a context (at shutdown, after the sources were deleted).
void Context_FreeSources(MixerContext* c) {
    // The two heads are copied into the loop's list before anything is freed. Live and waiting
    // records are on separate lists, so each is deleted once.
    for (MixerSource* list : {c->sourceHead, c->freeSources})
        for (MixerSource* s = list; s;) {
            MixerSource* next = s->next;
            Hook_Delete(s);
            s = next;
        }
    c->sourceHead = c->sourceTail = c->freeSources = nullptr;
}

void qbalSourcePlay(uint32_t id) {
    ContextCall call;
    if (!call.context) return;
    MixerSource* s = FindSourceLocked(call.context, id);
    if (!s) return;
    s->state = QBAL_PLAYING;
    // Takes the context's mask at each start, replacing one set on the source earlier. A mask
    // meant for this source alone has to be set with qbalSourceListenerMask after the play call.
    // The play position is left as it is, so a paused source goes on from where it stopped.
    s->listenerMask = call.context->listenerMask;
    s->startTime = QBAL_TickTime();
    s->justStarted = 1;
    s->framesMixed = 0;
}

void qbalSourcePause(uint32_t id) {
    ContextCall call;
    if (!call.context) return;
    if (MixerSource* s = FindSourceLocked(call.context, id)) s->state = QBAL_PAUSED;
}

void qbalSourceStop(uint32_t id) {
    ContextCall call;
    if (!call.context) return;
    if (MixerSource* s = FindSourceLocked(call.context, id)) {
        s->state = QBAL_STOPPED;
        // All queued buffers count as played after a stop, which lets qbalSourceUnqueueBuffers
        // take back the whole queue.
        s->buffersProcessed = s->buffersQueued;
    }
}

void qbalSourcef(uint32_t id, int32_t param, float value) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    // An unknown source ignores the call before its value or parameter is judged.
    MixerSource* s = FindSourceLocked(c, id);
    if (!s) return;
    // Both bounds are inclusive, and the upper one may be infinity. On failure the error is
    // recorded and the field keeps its old value.
    auto inRange = [&](float lo, float hi) {
        if (value >= lo && value <= hi) return true;  // NaN fails both tests
        SetError(c, QBAL_INVALID_VALUE);
        return false;
    };
    const float inf = std::numeric_limits<float>::infinity();
    float* target = nullptr;
    float lo = 0.0f, hi = inf;
    switch (param) {
    case QBAL_CONE_INNER_ANGLE: target = &s->coneInnerAngle; hi = 360.0f; break;
    case QBAL_CONE_OUTER_ANGLE: target = &s->coneOuterAngle; hi = 360.0f; break;
    case QBAL_PITCH:
        // A pitch of 0 is valid input but is stored as 0.001, so the stored pitch does not drop to
        // zero.
        if (inRange(0.0f, inf)) s->pitch = value < 0.001f ? 0.001f : value;
        return;
    case QBAL_GAIN: target = &s->gain; break;
    case QBAL_MIN_GAIN: target = &s->minGain; hi = 1.0f; break;
    case QBAL_MAX_GAIN: target = &s->maxGain; hi = 1.0f; break;
    case QBAL_REFERENCE_DISTANCE: target = &s->referenceDistance; break;
    case QBAL_ROLLOFF_FACTOR: target = &s->rolloffFactor; break;
    case QBAL_CONE_OUTER_GAIN: target = &s->coneOuterGain; hi = 1.0f; break;
    case QBAL_MAX_DISTANCE: target = &s->maxDistance; break;
    case QBAL_SOURCE_DOPPLER: target = &s->dopplerFactor; hi = 1.0f; break;
    case QBAL_SEC_OFFSET:
        if (inRange(0.0f, inf) && s->buffer) {
            double frames = static_cast<double>(value) * s->buffer->frequency;
            // The limit is tested before the cast because converting a double too large for the
            // integer is undefined. At 44100 Hz, 0.5 seconds is frame 22050; an offset past the
            // end stops at frameCount.
            uint32_t at = frames >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(frames);
            s->playPosition = at < s->buffer->frameCount ? at : s->buffer->frameCount;
        }
        return;
    case QBAL_SAMPLE_OFFSET:
        if (inRange(0.0f, inf) && s->buffer) {
            // As a float the constant rounds up to 4294967296, so values below it fit in 32 bits
            // when cast.
            uint32_t at = value >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
            s->playPosition = at < s->buffer->frameCount ? at : s->buffer->frameCount;
        }
        return;
    // The value is checked for range, but the position does not change.
    case QBAL_BYTE_OFFSET: inRange(0.0f, inf); return;
    default: return SetError(c, QBAL_INVALID_ENUM);
    }
    // Shared end for the plain fields: the switch chose the field and its bounds, and the value is
    // written only if it lies within them.
    if (inRange(lo, hi)) *target = value;
}

void qbalSourcei(uint32_t id, int32_t param, int32_t value) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    MixerSource* s = FindSourceLocked(c, id);
    if (!s) return;  // ignored, whatever the parameter and value
    switch (param) {
    case QBAL_SOURCE_RELATIVE:
    case QBAL_LOOPING:
        if (value != 0 && value != 1) return SetError(c, QBAL_INVALID_VALUE);
        (param == QBAL_LOOPING ? s->looping : s->relative) = static_cast<uint8_t>(value);
        return;
    case QBAL_BUFFER:
        // The buffer cannot be exchanged while the source is playing or paused; it has to be
        // stopped first.
        if (s->state == QBAL_PLAYING || s->state == QBAL_PAUSED) return SetError(c, QBAL_INVALID_VALUE);
        if (MixerBuffer* b = FindBufferLocked(c, static_cast<uint32_t>(value))) {
            s->buffer = b;
            s->playPosition = 0;
        } else {
            // Id 0 and unknown ids both clear the buffer, and no error is recorded.
            s->buffer = nullptr;
            s->playPosition = 0;
            s->buffersProcessed = 0;
        }
        return;
    case QBAL_DISTANCE_MODEL: s->distanceModel = value; return;
    case QBAL_NON_POSITIONAL: s->nonPositional = value != 0; return;
    default: return SetError(c, QBAL_INVALID_ENUM);
    }
}

void qbalSource3f(uint32_t id, int32_t param, float x, float y, float z) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    MixerSource* s = FindSourceLocked(c, id);
    if (!s) return;  // ignored, whatever the parameter
    float* target;
    switch (param) {
    case QBAL_POSITION: target = s->position; break;
    case QBAL_DIRECTION: target = s->direction; break;
    case QBAL_VELOCITY: target = s->velocity; break;
    // Returns before the writes below, so they run only with a target that was set.
    default: return SetError(c, QBAL_INVALID_ENUM);
    }
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

namespace {
uint32_t SecondsToFrames(double seconds, int32_t frequency) {
    double frames = seconds * frequency;
    // Written as a negated test so that NaN gives 0 along with zero and negative times. Times too
    // long for 32 bits give the largest value instead.
    if (!(frames > 0.0)) return 0;
    return frames >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(frames);
}
}  // namespace

void qbalSourced(uint32_t id, int32_t param, double seconds) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    MixerSource* s = FindSourceLocked(c, id);
    if (!s) return;  // ignored, whatever the parameter
    if (param != QBAL_LOOP_START && param != QBAL_LOOP_END) return SetError(c, QBAL_INVALID_ENUM);
    // Loop points are stored in the buffer, so they need one to be attached and apply to all
    // sources that share it.
    if (!s->buffer) return;
    MixerBuffer* b = s->buffer;
    uint32_t n = b->frameCount;
    uint32_t v = SecondsToFrames(seconds, b->frequency);
    if (param == QBAL_LOOP_START) {
        uint32_t e = b->loopEnd != 0 ? b->loopEnd : n;
        // The start is held at least one frame before the end: with an end of 500, a start of 600
        // becomes 499. To move a loop from 0..500 to 600..800, set the end first; the other way
        // round gives 499..800.
        uint32_t limit = (e > 1 ? e : 1) - 1;
        b->loopStart = v < limit ? v : limit;
    } else {
        // An end of 0 means the end of the buffer. Otherwise the end is held at least one frame
        // after the start and at most at the frame count: with a start of 600, an end of 300
        // becomes 601. To move a loop to an earlier place, set the start first.
        if (v == 0) v = n;
        uint32_t floor = b->loopStart + 1 < n ? b->loopStart + 1 : n;
        uint32_t end = v > floor ? v : floor;
        b->loopEnd = end < n ? end : n;
    }
}

// ---------------------------------------------------------------- source queries
namespace {
// The value of a float-valued query, or false when the query has none.
bool SourceFloat(const MixerSource* s, int32_t param, float* out, bool integer) {
    // Offsets are reported only while the source is playing or paused, and read as 0 in other
    // states.
    bool active = s->state == QBAL_PLAYING || s->state == QBAL_PAUSED;
    switch (param) {
    case QBAL_CONE_INNER_ANGLE: *out = s->coneInnerAngle; return true;
    case QBAL_CONE_OUTER_ANGLE: *out = s->coneOuterAngle; return true;
    case QBAL_REFERENCE_DISTANCE: *out = s->referenceDistance; return true;
    case QBAL_ROLLOFF_FACTOR: *out = s->rolloffFactor; return true;
    case QBAL_MAX_DISTANCE: *out = s->maxDistance; return true;
    case QBAL_SOURCE_DOPPLER: *out = s->dopplerFactor; return true;
    case QBAL_SEC_OFFSET:
        *out = active && s->buffer ? static_cast<float>(static_cast<double>(s->playPosition) / s->buffer->frequency)
                                   : 0.0f;
        return true;
    case QBAL_SAMPLE_OFFSET: *out = active ? static_cast<float>(s->playPosition) : 0.0f; return true;
    case QBAL_BYTE_OFFSET: *out = 0.0f; return true;
    default: break;
    }
    // Pitch and the gains below are not available to integer queries, so qbalGetSourcei reports an
    // invalid parameter for them.
    if (integer) return false;
    switch (param) {
    case QBAL_PITCH: *out = s->pitch; return true;
    // This reads appliedGain, not the gain field that qbalSourcef writes, so the two can differ.
    case QBAL_GAIN: *out = s->appliedGain; return true;
    case QBAL_MIN_GAIN: *out = s->minGain; return true;
    case QBAL_MAX_GAIN: *out = s->maxGain; return true;
    case QBAL_CONE_OUTER_GAIN: *out = s->coneOuterGain; return true;
    default: return false;
    }
}

int32_t Truncate(float v) {
    // Out-of-range floats are limited before the cast, which would be undefined for them. The
    // negated test also catches NaN, which becomes 0. An infinite distance reads as INT32_MAX, and
    // 359.9 as 359.
    if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}
}  // namespace

void qbalGetSourcei(uint32_t id, int32_t param, int32_t* out) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    if (!out) return SetError(c, QBAL_INVALID_VALUE);
    MixerSource* s = FindSourceLocked(c, id);
    // Queries report an unknown source as an error, unlike the setters, which ignore it.
    if (!s) return SetError(c, QBAL_INVALID_NAME);
    switch (param) {
    case QBAL_SOURCE_RELATIVE: *out = s->relative; return;
    case QBAL_LOOPING: *out = s->looping; return;
    // Tells whether a buffer is attached, as 1 or 0; it is not the buffer's id.
    case QBAL_BUFFER: *out = s->buffer ? 1 : 0; return;
    case QBAL_SOURCE_STATE: *out = s->state; return;
    case QBAL_BUFFERS_QUEUED: *out = s->buffersQueued; return;
    case QBAL_BUFFERS_PROCESSED: *out = s->buffersProcessed; return;
    case QBAL_SOURCE_TYPE: *out = s->sourceType; return;
    case QBAL_DISTANCE_MODEL: *out = s->distanceModel; return;
    // Answered here from the integer position and not through SourceFloat, as a float cannot hold
    // every whole number above 16777216.
    case QBAL_SAMPLE_OFFSET:
        *out = (s->state == QBAL_PLAYING || s->state == QBAL_PAUSED) ? static_cast<int32_t>(s->playPosition) : 0;
        return;
    default: break;
    }
    float value;
    if (!SourceFloat(s, param, &value, true)) return SetError(c, QBAL_INVALID_ENUM);
    *out = Truncate(value);
}

void qbalGetSourcef(uint32_t id, int32_t param, float* out) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    if (!out) return SetError(c, QBAL_INVALID_VALUE);
    MixerSource* s = FindSourceLocked(c, id);
    if (!s) return SetError(c, QBAL_INVALID_NAME);
    // The output is written only for a known parameter, so it keeps its old value when the error
    // is set.
    if (!SourceFloat(s, param, out, false)) SetError(c, QBAL_INVALID_ENUM);
}

// ---------------------------------------------------------------- queues
namespace {
// Whether the buffer sits in some source's queue: linked to a neighbour, or
// the one buffer of a queue (no links, but that queue's head).
bool QueuedLocked(MixerContext* c, const MixerBuffer* b) {
    if (b->queuePrev || b->queueNext) return true;
    // Sources waiting for reuse are searched too, because deleting a source does not empty its
    // queue.
    for (MixerSource* list : {c->sourceHead, c->freeSources})
        for (MixerSource* s = list; s; s = s->next)
            if (s->queueHead == b) return true;
    return false;
}
}  // namespace

void qbalSourceQueueBuffers(uint32_t id, int32_t n, const uint32_t* buffers) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c || !buffers) return;
    MixerSource* s = FindSourceLocked(c, id);
    if (!s) return;
    for (int32_t i = 0; i < n; ++i) {
        MixerBuffer* b = FindBufferLocked(c, buffers[i]);
        if (!b) continue;
        // A buffer sits in one queue at a time: one already queued is left where it is.
        if (QueuedLocked(c, b)) continue;
        b->queuePrev = s->queueTail;
        b->queueNext = nullptr;
        // Joins the buffer to the old tail, or makes it the head of an empty queue. It then counts
        // as queued at once, so an id repeated in the same call is skipped the second time.
        if (s->queueTail) s->queueTail->queueNext = b;
        else s->queueHead = b;
        s->queueTail = b;
        ++s->buffersQueued;
    }
    // A source without a current buffer takes the head of its queue; one that already has a buffer
    // keeps it.
    if (!s->buffer) s->buffer = s->queueHead;
}

void qbalSourceUnqueueBuffers(uint32_t id, int32_t n, uint32_t* buffers) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    MixerSource* s = FindSourceLocked(c, id);
    if (!s) return;
    // Only played buffers can be taken back, and asking for too many removes none. With 4 queued
    // and 2 processed, 3 is an error, while 2 leaves 2 queued and 0 processed.
    if (n > s->buffersProcessed) return SetError(c, QBAL_INVALID_VALUE);
    for (int32_t i = 0; i < n && s->queueHead; ++i) {
        MixerBuffer* b = s->queueHead;
        s->queueHead = b->queueNext;
        if (s->queueHead) s->queueHead->queuePrev = nullptr;
        else s->queueTail = nullptr;
        b->queueNext = b->queuePrev = nullptr;
        --s->buffersQueued;
        --s->buffersProcessed;
        // The source must not keep the removed buffer as its current one, since the caller may now
        // refill it or delete it.
        if (s->buffer == b) s->buffer = nullptr;
        // Ids come out in the order in which the buffers were queued. The array may be null when
        // the caller does not need them.
        if (buffers) buffers[i] = b->id;
    }
}

void qbalSourceListenerMask(uint32_t id, uint32_t mask) {
    ContextCall call;
    if (!call.context) return;
    // Lasts until the next qbalSourcePlay, which puts the context's mask back.
    if (MixerSource* s = FindSourceLocked(call.context, id)) s->listenerMask = mask;
}

void qbalSourceBus(uint32_t id, MixerBus* bus) {
    ContextCall call;
    if (!call.context) return;
    // Only the pointer is stored, so the bus must outlive its use here or be replaced before it is
    // deleted.
    if (MixerSource* s = FindSourceLocked(call.context, id)) s->bus = bus;
}

// ---------------------------------------------------------------- listener
void qbalListenerf(int32_t param, float value) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    if (param != QBAL_GAIN) return SetError(c, QBAL_INVALID_ENUM);
    if (value < 0.0f) return SetError(c, QBAL_INVALID_VALUE);
    c->listenerGain = value;
}

void qbalListener3f(int32_t param, float x, float y, float z) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    float* target;
    if (param == QBAL_POSITION) target = c->listenerPosition;
    else if (param == QBAL_VELOCITY) target = c->listenerVelocity;
    else return SetError(c, QBAL_INVALID_ENUM);
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

void qbalListenerfv(int32_t param, const float* values) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    if (!values) return SetError(c, QBAL_INVALID_VALUE);
    switch (param) {
    case QBAL_POSITION: std::memcpy(c->listenerPosition, values, sizeof(float) * 3); return;
    case QBAL_VELOCITY: std::memcpy(c->listenerVelocity, values, sizeof(float) * 3); return;
    case QBAL_GAIN:
        if (values[0] < 0.0f) return SetError(c, QBAL_INVALID_VALUE);
        c->listenerGain = values[0];
        return;
    case QBAL_ORIENTATION:
        // Orientation needs six floats: the facing vector, then the up vector. Position and
        // velocity need three, and gain one.
        std::memcpy(c->listenerFacing, values, sizeof(float) * 3);
        std::memcpy(c->listenerUp, values + 3, sizeof(float) * 3);
        return;
    default: return SetError(c, QBAL_INVALID_ENUM);
    }
}

void qbalDistanceModel(int32_t model) {
    ContextCall call;
    MixerContext* c = call.context;
    if (!c) return;
    // Apart from QBAL_NONE, models are accepted as one range of constants, so a new model must be
    // numbered inside it or the test must be extended.
    if (model != QBAL_NONE && (model < QBAL_INVERSE_DISTANCE || model > QBAL_EXPONENT_DISTANCE_CLAMPED_FADE))
        return SetError(c, QBAL_INVALID_VALUE);
    c->distanceModel = model;
}

void qbalSetListenerMask(uint32_t mask) {
    ContextCall call;
    // Applies to sources started from now on, as each takes its copy in qbalSourcePlay; those
    // already playing keep theirs.
    if (call.context) call.context->listenerMask = mask;
}

}  // namespace qbal
