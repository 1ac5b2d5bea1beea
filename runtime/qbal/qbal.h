// The mixer library's interface: devices, contexts, sources, buffers, the
// listener, start-up with the engine's hook tables, and WAV images. Numbers
// (formats, parameters, states, errors) are those of the OpenAL 1.1 interface
// and its multichannel and float format extensions. Everything lives in the
// namespace qbal: several names match script built-ins.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qbal {

// ---- errors
constexpr int32_t QBAL_NO_ERROR = 0;
constexpr int32_t QBAL_INVALID_NAME = 0xA001;
constexpr int32_t QBAL_INVALID_ENUM = 0xA002;
constexpr int32_t QBAL_INVALID_VALUE = 0xA003;

// ---- source states and type
constexpr int32_t QBAL_INITIAL = 0x1011;
constexpr int32_t QBAL_PLAYING = 0x1012;
constexpr int32_t QBAL_PAUSED = 0x1013;
constexpr int32_t QBAL_STOPPED = 0x1014;
constexpr int32_t QBAL_UNDETERMINED = 0x1030;

// ---- source, listener and buffer parameters
constexpr int32_t QBAL_SOURCE_RELATIVE = 0x202;
constexpr int32_t QBAL_CONE_INNER_ANGLE = 0x1001;
constexpr int32_t QBAL_CONE_OUTER_ANGLE = 0x1002;
constexpr int32_t QBAL_PITCH = 0x1003;
constexpr int32_t QBAL_POSITION = 0x1004;
constexpr int32_t QBAL_DIRECTION = 0x1005;
constexpr int32_t QBAL_VELOCITY = 0x1006;
constexpr int32_t QBAL_LOOPING = 0x1007;
constexpr int32_t QBAL_BUFFER = 0x1009;
constexpr int32_t QBAL_GAIN = 0x100A;
constexpr int32_t QBAL_MIN_GAIN = 0x100D;
constexpr int32_t QBAL_MAX_GAIN = 0x100E;
constexpr int32_t QBAL_ORIENTATION = 0x100F;
constexpr int32_t QBAL_SOURCE_STATE = 0x1010;
constexpr int32_t QBAL_BUFFERS_QUEUED = 0x1015;
constexpr int32_t QBAL_BUFFERS_PROCESSED = 0x1016;
constexpr int32_t QBAL_LOOP_START = 0x1018;
constexpr int32_t QBAL_LOOP_END = 0x1019;
constexpr int32_t QBAL_REFERENCE_DISTANCE = 0x1020;
constexpr int32_t QBAL_ROLLOFF_FACTOR = 0x1021;
constexpr int32_t QBAL_CONE_OUTER_GAIN = 0x1022;
constexpr int32_t QBAL_MAX_DISTANCE = 0x1023;
constexpr int32_t QBAL_SEC_OFFSET = 0x1024;
constexpr int32_t QBAL_SAMPLE_OFFSET = 0x1025;
constexpr int32_t QBAL_BYTE_OFFSET = 0x1026;
constexpr int32_t QBAL_SOURCE_TYPE = 0x1027;
constexpr int32_t QBAL_SOURCE_DOPPLER = 0xC000;
constexpr int32_t QBAL_DISTANCE_MODEL = 0xD000;
constexpr int32_t QBAL_NON_POSITIONAL = 0xE000;
constexpr int32_t QBAL_FREQUENCY = 0x2001;
constexpr int32_t QBAL_BITS = 0x2002;
constexpr int32_t QBAL_CHANNELS = 0x2003;
constexpr int32_t QBAL_SIZE = 0x2004;

// ---- distance models
constexpr int32_t QBAL_NONE = 0;
constexpr int32_t QBAL_INVERSE_DISTANCE = 0xD001;
constexpr int32_t QBAL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr int32_t QBAL_LINEAR_DISTANCE = 0xD003;
constexpr int32_t QBAL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr int32_t QBAL_EXPONENT_DISTANCE = 0xD005;
constexpr int32_t QBAL_EXPONENT_DISTANCE_CLAMPED = 0xD006;
constexpr int32_t QBAL_INVERSE_DISTANCE_CLAMPED_FADE = 0xD007;
constexpr int32_t QBAL_EXPONENT_DISTANCE_CLAMPED_FADE = 0xD008;

// ---- device queries
constexpr int32_t QBAL_DEVICE_SPECIFIER = 0x1005;
constexpr int32_t QBAL_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr int32_t QBAL_CAPTURE_SAMPLES = 0x312;

// ---- sample formats
constexpr int32_t QBAL_FORMAT_MONO8 = 0x1100;
constexpr int32_t QBAL_FORMAT_MONO16 = 0x1101;
constexpr int32_t QBAL_FORMAT_STEREO8 = 0x1102;
constexpr int32_t QBAL_FORMAT_STEREO16 = 0x1103;
constexpr int32_t QBAL_FORMAT_QUAD8 = 0x1204;
constexpr int32_t QBAL_FORMAT_QUAD16 = 0x1205;
constexpr int32_t QBAL_FORMAT_QUAD32 = 0x1206;
constexpr int32_t QBAL_FORMAT_51CHN8 = 0x120A;
constexpr int32_t QBAL_FORMAT_51CHN16 = 0x120B;
constexpr int32_t QBAL_FORMAT_51CHN32 = 0x120C;
constexpr int32_t QBAL_FORMAT_61CHN8 = 0x120D;
constexpr int32_t QBAL_FORMAT_61CHN16 = 0x120E;
constexpr int32_t QBAL_FORMAT_61CHN32 = 0x120F;
constexpr int32_t QBAL_FORMAT_71CHN8 = 0x1210;
constexpr int32_t QBAL_FORMAT_71CHN16 = 0x1211;
constexpr int32_t QBAL_FORMAT_71CHN32 = 0x1212;
constexpr int32_t QBAL_FORMAT_QUAD8_LOKI = 0x10004;
constexpr int32_t QBAL_FORMAT_QUAD16_LOKI = 0x10005;
constexpr int32_t QBAL_FORMAT_MONO_FLOAT32 = 0x10010;
constexpr int32_t QBAL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr int32_t QBAL_FORMAT_MONO_DOUBLE = 0x10012;
constexpr int32_t QBAL_FORMAT_STEREO_DOUBLE = 0x10013;

// Channels and bytes per sample of a format; 0 for an unknown format.
int32_t FormatChannels(int32_t format);
int32_t FormatBytes(int32_t format);

struct ALCdevice_struct;
struct MixerContext;
class MixerBus;

// ---- hook tables the engine lends the library (every entry required)
struct AllocatorFunctions {
    void* (*allocate)(size_t bytes);
    void* (*allocateAligned)(size_t alignment, size_t bytes);
    void (*free)(void* block);
};
using FileOpenedFn = void* (*)(void* file, void* context);
using FileFailedFn = void* (*)(void* context);
struct FilesystemFunctions {
    void* (*open)(const char* path, void* context, FileOpenedFn onOpened, FileFailedFn onFailed);
    int (*close)(void* file);
    size_t (*read)(void* buffer, size_t size, size_t count, void* file);
    int (*seek)(void* file, int64_t offset, int origin);
    long (*tell)(void* file);
};
struct MutexFunctions {
    void* (*create)();
    void (*destroy)(void* mutex);
    void (*lock)(void* mutex);
    void (*unlock)(void* mutex);
};
using ThreadEntryFn = void* (*)(void* argument);
struct ThreadFunctions {
    int (*create)(void** outThread, ThreadEntryFn entry, void* argument);
    int (*stop)(void* thread);
    void (*sleep)(int32_t milliseconds);
    bool (*shouldStop)(void* thread);
};

// Each returns 0 when installed, 1 (nothing installed) for a null table or entry.
int32_t QBAL_SetAllocatorFunctions(const AllocatorFunctions* table);
int32_t QBAL_SetFilesystemFunctions(const FilesystemFunctions* table);
int32_t QBAL_SetMutexFunctions(const MutexFunctions* table);
int32_t QBAL_SetThreadFunctions(const ThreadFunctions* table);
const FilesystemFunctions* QBAL_Filesystem();

// Opens the output device and makes a current context for it: 1, or 0 when
// already initialised, when exactly one argument is null, or a step fails.
int32_t QBAL_Init(int* argc, char** argv);
// The context QBAL_Init made (null before); clears the initialised mark.
MixerContext* QBAL_InitContext();
void QBAL_ForgetInit();

// Reads a RIFF/WAVE image of 8- or 16-bit PCM (mono or stereo) into a new buffer
// that points into the image; 0 for any malformed or unsupported image.
uint32_t QBAL_CreateBufferFromWAV(const void* image, int32_t size);

// ---- library-wide error and time stamps (steady clock, nanoseconds of the time base)
int32_t qbalGetError();
int64_t QBAL_Now();
void QBAL_SetTickTime(int64_t ns);
int64_t QBAL_TickTime();
// The end of the last mixing pass; kNoPassYet before the first (the time base starts at 0).
constexpr int64_t kNoPassYet = INT64_MIN;
int64_t QBAL_LastPassEnd();
void QBAL_SetLastPassEnd(int64_t ns);
void QBAL_ResetLastPassEnd();

// ---- devices and contexts
ALCdevice_struct* qbalcOpenDevice();
int32_t qbalcCloseDevice(ALCdevice_struct* device);
MixerContext* qbalcCreateContext(ALCdevice_struct* device);
int32_t qbalcMakeContextCurrent(MixerContext* context);
int32_t qbalcDestroyContext(MixerContext* context);
MixerContext* qbalcGetCurrentContext();
ALCdevice_struct* qbalcGetContextsDevice(MixerContext* context);
void qbalcSetContextsDevice(MixerContext* context, ALCdevice_struct* device);
void qbalcResumeDevice();
void qbalcGetIntegerv(ALCdevice_struct* device, int32_t param, int32_t size, int32_t* out);
const char* qbalcGetString(ALCdevice_struct* device, int32_t param);
ALCdevice_struct* qbalcCaptureOpenDevice(const char* name, uint32_t frequency, int32_t format);
void qbalcCaptureStart(ALCdevice_struct* device);
int32_t qbalcCaptureCloseDevice(ALCdevice_struct* device);
void qbalcCaptureSamples(ALCdevice_struct* device, void* destination, int32_t frames);

// ---- buffers
void qbalGenBuffers(int32_t n, uint32_t* ids);
void qbalDeleteBuffers(int32_t n, const uint32_t* ids);
bool qbalIsBuffer(uint32_t id);
void qbalBufferData(uint32_t id, int32_t format, const void* data, int32_t size, int32_t frequency);
void qbalBufferOwnData(uint32_t id);
void qbalBufferName(uint32_t id, const char* name);
void qbalGetBufferi(uint32_t id, int32_t param, int32_t* out);

// ---- sources
void qbalGenSources(int32_t n, uint32_t* ids);
void qbalDeleteSources(int32_t n, const uint32_t* ids);
void qbalSourcePlay(uint32_t id);
void qbalSourcePause(uint32_t id);
void qbalSourceStop(uint32_t id);
void qbalSourcef(uint32_t id, int32_t param, float value);
void qbalSourcei(uint32_t id, int32_t param, int32_t value);
void qbalSource3f(uint32_t id, int32_t param, float x, float y, float z);
void qbalSourced(uint32_t id, int32_t param, double seconds);
void qbalGetSourcei(uint32_t id, int32_t param, int32_t* out);
void qbalGetSourcef(uint32_t id, int32_t param, float* out);
void qbalSourceQueueBuffers(uint32_t id, int32_t n, const uint32_t* buffers);
void qbalSourceUnqueueBuffers(uint32_t id, int32_t n, uint32_t* buffers);
void qbalSourceListenerMask(uint32_t id, uint32_t mask);
void qbalSourceBus(uint32_t id, MixerBus* bus);

// ---- listener and context settings
void qbalListenerf(int32_t param, float value);
void qbalListener3f(int32_t param, float x, float y, float z);
void qbalListenerfv(int32_t param, const float* values);
void qbalDistanceModel(int32_t model);
void qbalSetListenerMask(uint32_t mask);

// ---- output device choice and the test devices
// The engine's choice when no setting names a device: the platform device
// (windowed runs) or the null device (headless runs).
void QBAL_SetPreferNullDevice(bool preferNull);
// Renders up to the clock on a file device (one with no thread of its own);
// other devices mix themselves. Returns the frames rendered.
int64_t QBAL_PumpDevice();
// Renders exactly n frames on a file device (0 on any other device).
int64_t QBAL_RenderFrames(ALCdevice_struct* device, int32_t frames);
// The reopen flag the frame update reads and clears in one exchange.
void QBAL_RequestDeviceReopen();
bool QBAL_TakeDeviceReopen();
// A source format the mixing pass met and could not mix (it is skipped), for
// the main thread to report: true once, the first such format.
bool QBAL_TakeUnmixableFormat(int32_t* channels, int32_t* bytes);

}  // namespace qbal

// The platform's audio category switch; Linux has no categories: answers 0.
int32_t Audio_SetPlayAndRecordCategory();
