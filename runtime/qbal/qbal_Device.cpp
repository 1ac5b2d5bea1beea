// Output and capture devices without hardware: the null device that mixes on
// its own thread at the clock's pace and discards, the file device that mixes
// when asked and writes a float WAV at close, the capture device fed from a WAV
// at the clock's pace, the choice of device from the settings, and the capture
// conversion to the requested rate.
//
// Settings: ZENTRIK_AUDIO_DEVICE = "sdl", "null" or "file:PATH[,rate[,channels]]";
// ZENTRIK_AUDIO_CAPTURE = "file:PATH" (a 16-bit PCM WAV).
//
// Sections: null device, file device, file capture, device choice, capture conversion.
#include "qbal/qbal_Internal.h"
#include "qbal/qbal_Ogg.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace qbal {

// Both playback devices here work out how many frames the clock says are due, call MixSources for
// a block, then AdvanceSources by the same count. The null device does this from MixThread; the
// file device does it in render, which pump calls to catch up, and keeps the result in memory
// until closePlayback writes it. Capture runs the other way: Feed moves loaded input into a ring
// buffer as time passes, and CaptureConvert drains it at the requested rate. Environment settings
// pick the device, ahead of the preferNull flag.
ALCdevice_struct* CreateSDLDevice();
ALCdevice_struct* CreateSDLCaptureDevice();

// Returns 0 for a count with no matching format, such as 3 or 5; resetPlayback relies on that to
// fall back to stereo.
int32_t FloatFormatForChannels(int32_t channels) {
    switch (channels) {
    case 1: return QBAL_FORMAT_MONO_FLOAT32;
    case 2: return QBAL_FORMAT_STEREO_FLOAT32;
    case 4: return QBAL_FORMAT_QUAD32;
    case 6: return QBAL_FORMAT_51CHN32;
    case 7: return QBAL_FORMAT_61CHN32;
    case 8: return QBAL_FORMAT_71CHN32;
    default: return 0;
    }
}

// ---------------------------------------------------------------- null device
ALCdevice_null::~ALCdevice_null() {
    // The thread mixes into block, so it has to end before the block is freed.
    thread.Stop();
    Hook_Free(block);
    block = nullptr;
}

bool ALCdevice_null::startPlayback() {
    QBThread previous;
    previous.Swap(thread);
    // The clock starts here, not when the thread first runs: time that passes
    // before it is scheduled is still owed its blocks.
    playStart = QBAL_Now();
    // The mixing block is made here, on the caller's thread, so what the
    // engine has allocated does not depend on when the thread first runs.
    if (!block) {
        const size_t bytes = static_cast<size_t>(FormatBytes(format)) * FormatChannels(format) * updateSize;
        block = static_cast<uint8_t*>(Hook_Alloc(bytes));
    }
    thread.Create(&ALCdevice_null::MixThread, this);
    previous.Stop();
    return true;
}

void ALCdevice_null::stopPlayback() { thread.Stop(); }

void* ALCdevice_null::MixThread(void* argument) {
    auto* device = static_cast<ALCdevice_null*>(argument);
    int64_t start = device->playStart;
    // Length of one block in nanoseconds, cut to whole microseconds: 1024 frames at 48000 Hz give
    // 21333000.
    const int64_t period =
        static_cast<int64_t>(static_cast<double>(device->updateSize) / device->frequency * 1000000.0) * 1000;
    while (!device->thread.ShouldStop()) {
        // Frames owed since start. After 50 ms at 48000 Hz that is 2400; with 1024-frame blocks,
        // two are mixed and 352 frames stay owed.
        int64_t due = static_cast<int64_t>(static_cast<double>(QBAL_Now() - start) / 1e9 * device->frequency);
        if (due < device->updateSize) {
            Hook_Sleep(1);
            continue;
        }
        // Catches up on every whole block after a late wake-up. Moving start on by a period per
        // block, instead of setting it to the present time, carries the leftover part of a block
        // into the next check.
        while (due >= device->updateSize) {
            MixSources(device, device->block, device->updateSize, 1);
            AdvanceSources(device, device->updateSize);
            due -= device->updateSize;
            start += period;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- file device
namespace {
// Stores the value lowest byte first whatever the host's byte order, as WAV headers need:
// 0x01020304 becomes 04 03 02 01.
void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v >> 16),
    p[3] = static_cast<uint8_t>(v >> 24);
}
void PutU16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); }

// Writes interleaved floats as a WAV file whole: a temporary file renamed over the target.
bool WriteFloatWav(const std::string& path, const float* samples, int64_t count, int32_t channels, int32_t rate) {
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(count * 4);
    uint8_t header[44];
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes, hence 36 and not 44 header bytes plus the data.
    PutU32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutU32(header + 16, 16);
    PutU16(header + 20, 3);  // IEEE float
    PutU16(header + 22, static_cast<uint16_t>(channels));
    PutU32(header + 24, static_cast<uint32_t>(rate));
    PutU32(header + 28, static_cast<uint32_t>(rate * channels * 4));
    PutU16(header + 32, static_cast<uint16_t>(channels * 4));
    PutU16(header + 34, 32);
    std::memcpy(header + 36, "data", 4);
    PutU32(header + 40, dataBytes);
    bool ok = std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
    if (ok && count > 0) ok = std::fwrite(samples, 4, static_cast<size_t>(count), file) == static_cast<size_t>(count);
    // fclose comes first in the expression so the file is closed even after a failed write, and an
    // error while flushing the last bytes also counts as failure.
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

struct ALCdevice_file : ALCdevice_struct {
    std::string path;
    int32_t wantRate = 48000;
    int32_t wantChannels = 2;
    float* samples = nullptr;  // everything rendered, interleaved
    // Counts floats, not frames: 1024 stereo frames add 2048.
    int64_t sampleCount = 0;
    int64_t sampleCapacity = 0;
    int64_t startTime = 0;
    // Frames since the last startPlayback, compared with the clock in pump. It restarts at zero
    // there while sampleCount goes on, so audio after a resume is appended to what was already
    // rendered.
    int64_t framesRendered = 0;
    bool written = false;

    // Splits "out.wav,44100,6" into path, rate 44100 and 6 channels. The first comma ends the
    // path, so a path cannot contain one. Missing fields keep their defaults, and a rate that does
    // not parse to a positive number becomes 48000.
    explicit ALCdevice_file(const char* spec) {
        std::string text = spec;
        size_t comma = text.find(',');
        path = text.substr(0, comma);
        if (comma != std::string::npos) {
            std::string rest = text.substr(comma + 1);
            wantRate = std::atoi(rest.c_str());
            size_t second = rest.find(',');
            if (second != std::string::npos) wantChannels = std::atoi(rest.c_str() + second + 1);
        }
        if (wantRate <= 0) wantRate = 48000;
        Ogg_SetDeviceDrivesPasses(true);
    }
    ~ALCdevice_file() override {
        Ogg_SetDeviceDrivesPasses(false);
        // Writes the WAV if nobody closed the device earlier; it must run before samples is freed.
        closePlayback();
        Hook_Free(samples);
    }
    bool openPlayback(const char*) override { return !path.empty(); }
    bool resetPlayback() override {
        frequency = wantRate;
        format = FloatFormatForChannels(wantChannels);
        if (format == 0) {
            std::printf("Warning: unhandled channel count %d, using Stereo\n", wantChannels);
            format = QBAL_FORMAT_STEREO_FLOAT32;
        }
        return true;
    }
    bool startPlayback() override {
        startTime = QBAL_Now();
        framesRendered = 0;
        return true;
    }
    void closePlayback() override {
        // The file is written once only. From then on render returns 0, so nothing is added that
        // the file would lack.
        if (written || path.empty()) return;
        written = true;
        if (!WriteFloatWav(path, samples, sampleCount, FormatChannels(format), frequency))
            std::printf("Error: could not write the audio output file %s\n", path.c_str());
    }
    void resume() override {
        ComputeDevicePanning(this);
        resetPlayback();
        startPlayback();
    }
    int64_t render(int32_t frames) override {
        if (frames <= 0 || written) return 0;
        const int32_t channels = FormatChannels(format);
        const int64_t need = sampleCount + static_cast<int64_t>(frames) * channels;
        if (need > sampleCapacity) {
            // Takes the larger of double the capacity and the need, which keeps copying rare over
            // a long recording. With 1024-frame stereo blocks the capacity goes 2048, 4096, then
            // 8192 floats.
            int64_t grown = sampleCapacity * 2 > need ? sampleCapacity * 2 : need;
            auto* bigger = static_cast<float*>(Hook_Alloc(sizeof(float) * static_cast<size_t>(grown)));
            // The old buffer and its counts are untouched at this point, so a failed allocation
            // loses no earlier audio.
            if (!bigger) return 0;
            if (samples) std::memcpy(bigger, samples, sizeof(float) * static_cast<size_t>(sampleCount));
            Hook_Free(samples);
            samples = bigger;
            sampleCapacity = grown;
        }
        // Stream threads and sync groups feed their sources before each block, not on their timer.
        Ogg_RunDevicePasses();
        MixSources(this, samples + sampleCount, frames, 1);
        AdvanceSources(this, frames);
        sampleCount = need;
        framesRendered += frames;
        return frames;
    }
    // Renders whole blocks up to the clock, as the null device's thread would.
    int64_t pump() override {
        // Frames rendered through direct render calls are already in framesRendered, so pump does
        // not produce them a second time.
        const int64_t due = static_cast<int64_t>(static_cast<double>(QBAL_Now() - startTime) / 1e9 * frequency);
        int64_t done = 0;
        while (due - framesRendered >= updateSize) done += render(updateSize);
        return done;
    }
};

// ---------------------------------------------------------------- file capture
struct ALCdevice_capture_file : ALCdevice_struct {
    std::string path;
    int16_t* input = nullptr;  // the file's samples (first channel)
    int64_t inputFrames = 0;
    int32_t hardwareRate = 0;
    float ratio = 1.0f;
    double requestedRate = 0.0;
    int32_t bufferFrames = 0;
    RingBuffer ring;
    int16_t* block = nullptr;
    int32_t blockBytes = 0;
    bool capturing = false;
    int64_t startTime = 0;
    int64_t fed = 0;

    explicit ALCdevice_capture_file(const char* file) : path(file) {}
    ~ALCdevice_capture_file() override {
        closeRecording();
        Hook_Free(input);
    }

    // Reads the file once and keeps it: later calls return at once, so reopening the recording
    // does not touch the disk. Only the first channel is kept.
    bool LoadInput() {
        if (input) return true;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            std::printf("Error: could not open the capture input %s\n", path.c_str());
            return false;
        }
        std::fseek(file, 0, SEEK_END);
        long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        auto* bytes = static_cast<uint8_t*>(Hook_Alloc(size > 0 ? static_cast<size_t>(size) : 1));
        // More than 12 bytes are needed because the RIFF and WAVE marks are compared before any
        // chunk is looked at.
        bool ok = size > 12 && std::fread(bytes, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
        std::fclose(file);
        int32_t channels = 0, bits = 0;
        const uint8_t* data = nullptr;
        int64_t dataBytes = 0;
        if (ok && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0) {
            for (int64_t at = 12; at + 8 <= size;) {
                int64_t chunk = bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) |
                                (static_cast<int64_t>(bytes[at + 7]) << 24);
                // A chunk that claims to run past the end of the file stops the scan, so a data
                // chunk cut short is refused, not partly used.
                if (at + 8 + chunk > size) break;
                if (std::memcmp(bytes + at, "fmt ", 4) == 0 && chunk >= 16) {
                    channels = bytes[at + 10] | (bytes[at + 11] << 8);
                    hardwareRate = bytes[at + 12] | (bytes[at + 13] << 8) | (bytes[at + 14] << 16);
                    bits = bytes[at + 22] | (bytes[at + 23] << 8);
                } else if (std::memcmp(bytes + at, "data", 4) == 0) {
                    data = bytes + at + 8;
                    dataBytes = chunk;
                    // The scan ends at the data chunk, so the "fmt " chunk has to come before it
                    // or bits stays 0 and the file is rejected.
                    break;
                }
                // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
                at += 8 + chunk + (chunk & 1);
            }
        }
        if (!data || bits != 16 || channels < 1 || hardwareRate <= 0) {
            std::printf("Error: the capture input %s is not a 16-bit PCM WAV file\n", path.c_str());
            Hook_Free(bytes);
            return false;
        }
        // Two bytes per channel per frame: 4000 bytes of stereo make 1000 frames.
        inputFrames = dataBytes / (2 * channels);
        input = static_cast<int16_t*>(Hook_Alloc(sizeof(int16_t) * static_cast<size_t>(inputFrames > 0 ? inputFrames : 1)));
        for (int64_t i = 0; i < inputFrames; ++i) std::memcpy(&input[i], data + i * 2 * channels, 2);
        Hook_Free(bytes);
        return true;
    }

    void openRecording(double f, int32_t b) override {
        if (Audio_SetPlayAndRecordCategory() != 0) {
            std::printf("Error: AudioComponentSetProperty unable to find a default audio output device");
            return;
        }
        if (!LoadInput()) return;
        requestedRate = f;
        // Input frames per output frame: 48000 Hz input asked for at 16000 Hz gives 3.
        ratio = static_cast<float>(hardwareRate / f);
        frequency = static_cast<int32_t>(f);
        bufferFrames = b;
        // One second of 16-bit mono input; the ring below holds 32 such blocks. At 48000 Hz these
        // are 96000 and 3072000 bytes.
        blockBytes = 2 * hardwareRate;
        block = static_cast<int16_t*>(Hook_Alloc(static_cast<size_t>(blockBytes)));
        if (!block || !ring.Create(static_cast<int64_t>(blockBytes) * 32)) closeRecording();
    }
    void closeRecording() override {
        if (capturing) stopRecording();
        ring.Destroy();
        Hook_Free(block);
        block = nullptr;
    }
    void startRecording() override {
        // Frees the previous block and ring first, since openRecording allocates new ones over
        // them.
        closeRecording();
        openRecording(16000, 32000);
        // openRecording returns nothing, so a block that is still null is the sign that it failed.
        capturing = block != nullptr;
        startTime = QBAL_Now();
        fed = 0;
    }
    // Only stops Feed. The ring and block stay, so input already buffered can still be read.
    void stopRecording() override { capturing = false; }
    bool isCapturing() const override { return capturing; }
    // Hands the ring buffer the input the clock has reached since recording started.
    void Feed() {
        if (!capturing || !ring.storage) return;
        // Input frames the clock has reached: half a second at 48000 Hz is 24000. If 20000 were
        // fed before, the next 4000 go in as 8000 bytes. Past the end of the file due stays at
        // inputFrames and nothing more is written.
        int64_t due = static_cast<int64_t>(static_cast<double>(QBAL_Now() - startTime) / 1e9 * hardwareRate);
        if (due > inputFrames) due = inputFrames;
        if (due > fed) ring.Write(input + fed, (due - fed) * 2);
        if (due > fed) fed = due;
    }
    void captureSamples(void* destination, int32_t frames) override {
        Feed();
        // Without an open recording the caller still gets a fully written buffer, of silence.
        if (!block) {
            std::memset(destination, 0, sizeof(int16_t) * static_cast<size_t>(frames > 0 ? frames : 0));
            return;
        }
        CaptureConvert(&ring, block, blockBytes, ratio, static_cast<int16_t*>(destination), frames);
    }
    int32_t availableSamples() override {
        Feed();
        // Turns buffered input bytes into output frames: 96000 bytes at ratio 3 are 48000 samples
        // in, 16000 out.
        return ring.storage ? static_cast<int32_t>(static_cast<double>(ring.Fill()) / (ratio * 2.0f)) : 0;
    }
};

const char* Setting(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return value && value[0] ? value : nullptr;
}

bool g_PreferNull = false;
}  // namespace

// ---------------------------------------------------------------- device choice
void QBAL_SetPreferNullDevice(bool preferNull) { g_PreferNull = preferNull; }

// An explicit setting wins over the preferNull flag. The flag decides when the setting is absent
// or not recognised, and it is read at this call, so it must be set before the device is created.
ALCdevice_struct* CreatePlatformDevice() {
    const char* setting = Setting("ZENTRIK_AUDIO_DEVICE");
    if (setting && std::strncmp(setting, "file:", 5) == 0) return Hook_New<ALCdevice_file>(setting + 5);
    if (setting && std::strcmp(setting, "null") == 0) return Hook_New<ALCdevice_null>();
    if (setting && std::strcmp(setting, "sdl") == 0) return CreateSDLDevice();
    return g_PreferNull ? Hook_New<ALCdevice_null>() : CreateSDLDevice();
}

ALCdevice_struct* CreateCaptureDevice() {
    const char* setting = Setting("ZENTRIK_AUDIO_CAPTURE");
    if (setting && std::strncmp(setting, "file:", 5) == 0) return Hook_New<ALCdevice_capture_file>(setting + 5);
    return CreateSDLCaptureDevice();
}

int64_t QBAL_PumpDevice() {
    MixerContext* context = qbalcGetCurrentContext();
    return context && context->device ? context->device->pump() : 0;
}

int64_t QBAL_RenderFrames(ALCdevice_struct* device, int32_t frames) { return device ? device->render(frames) : 0; }

// ---------------------------------------------------------------- capture conversion
void CaptureConvert(RingBuffer* ring, int16_t* block, int32_t blockBytes, float ratio, int16_t* destination,
                    int32_t frames) {
    if (frames <= 0) return;
    const int32_t blockSamples = blockBytes / 2;
    // Ratio as fixed point with 14 fraction bits: 3.0 becomes 49152, so acc >> 14 is the input
    // index.
    const uint32_t step = static_cast<uint32_t>(ratio * 16384.0f);
    // Outputs per chunk: the input they cover must fit the block.
    int32_t chunk = ratio > 0.0f ? static_cast<int32_t>((blockSamples - 1) / ratio) : frames;
    // At least one output per pass, or the loop below would never advance. With 48000 block
    // samples and ratio 3 a chunk is 15999, so 16000 frames take two passes.
    if (chunk < 1) chunk = 1;
    for (int32_t done = 0; done < frames;) {
        const int32_t n = frames - done < chunk ? frames - done : chunk;
        // Bytes of input for n outputs, rounded down to even so a 16-bit sample is never split: 27
        // becomes 26.
        int64_t want = static_cast<int64_t>(ratio * n * 2.0f) & ~int64_t{1};
        if (want > blockBytes) want = blockBytes & ~1;
        const int64_t got = ring ? ring->Read(block, want) : 0;
        // What the input could not fill is silence.
        std::memset(reinterpret_cast<uint8_t*>(block) + got, 0, static_cast<size_t>(blockBytes - got));
        uint64_t acc = 0;
        int32_t read = 0;
        for (int32_t i = 0; i < n; ++i) {
            int32_t end = static_cast<int32_t>(acc >> 14);
            if (end >= blockSamples) end = blockSamples - 1;
            int32_t c = block[read];
            // A running average over the input since the last output, with later samples weighing
            // more: 0, 8, 8, 8 goes 4, 6, 7. When end has not moved, as when raising the rate, the
            // loop is skipped and block[read] is repeated.
            for (int32_t k = read + 1; k <= end; ++k) c = (c + block[k]) >> 1;
            if (end > read) read = end;
            destination[done + i] = static_cast<int16_t>(c);
            acc += step;
        }
        done += n;
    }
}

}  // namespace qbal
