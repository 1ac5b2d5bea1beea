// The platform devices on SDL2 audio: output as 32-bit float at the device's
// own rate and channel count through a pull callback, and capture as signed
// 16-bit mono at the device's rate into the ring buffer.
#include "qbal/qbal_Internal.h"

#include <SDL.h>

#include <cstring>

// Returns 0, which openRecording reads as permission to go on; a nonzero result would make it
// return before touching SDL.
int32_t Audio_SetPlayAndRecordCategory() { return 0; }

namespace qbal {

namespace {
// SDL counts initialisations of a subsystem, so each success here must be matched by one
// SDL_QuitSubSystem. The devices record that debt in their subsystem flag.
bool InitAudioSubsystem() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::printf("Error: SDL_InitSubSystem (audio) failed: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

// Playback comes up in three steps: openPlayback takes the audio subsystem, resetPlayback opens a
// paused device, and startPlayback lets the callback run. closePlayback undoes all three.
struct ALCdevice_sdl : ALCdevice_struct {
    SDL_AudioDeviceID id = 0;
    bool subsystem = false;

    // Closing here stops the callback, which holds a raw pointer to this object, before the
    // members are destroyed.
    ~ALCdevice_sdl() override { closePlayback(); }

    static void Callback(void* user, Uint8* stream, int length) {
        auto* device = static_cast<ALCdevice_sdl*>(user);
        // A sample is a 4-byte float, so a stereo frame is 8 bytes and a stream of 8192 bytes
        // holds 1024 frames. A format without channels yields 0 frames instead of a division by
        // zero.
        const int32_t frameBytes = 4 * FormatChannels(device->format);
        const int32_t frames = frameBytes > 0 ? length / frameBytes : 0;
        MixSources(device, stream, frames, 1);
        AdvanceSources(device, frames);
    }

    // Ignores the device name and opens no device yet. A repeated call keeps the subsystem
    // reference already held instead of taking a second one.
    bool openPlayback(const char*) override {
        if (!subsystem) subsystem = InitAudioSubsystem();
        return subsystem;
    }
    void closePlayback() override {
        // The device goes before the subsystem it belongs to. Clearing both fields lets this run
        // again without effect, as when the destructor follows suspend.
        if (id) SDL_CloseAudioDevice(id);
        id = 0;
        if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem = false;
    }
    bool Open(int32_t channels, int allowed) {
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = 1024;
        want.callback = &ALCdevice_sdl::Callback;
        want.userdata = this;
        // A null name and a 0 select the default playback device. SDL may change only what the
        // allowed flags list; the sample format is in neither caller's flags, so the callback can
        // rely on 4-byte floats.
        id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
        if (id == 0) {
            std::printf("Error: resetPlayback : SDL_OpenAudioDevice failed: %s\n", SDL_GetError());
            return false;
        }
        // The obtained values count here, not the wanted ones. SDL opens devices paused, so the
        // callback can't see the format before it is set.
        frequency = have.freq;
        format = FloatFormatForChannels(have.channels);
        if (format == 0) {
            std::printf("Warning: unhandled channel count %d, using Stereo\n", have.channels);
            SDL_CloseAudioDevice(id);
            id = 0;
            // This retry doesn't allow a channel change, so SDL has to deliver 2 channels and
            // convert for the hardware. The recursion ends provided that FloatFormatForChannels
            // accepts stereo.
            return Open(2, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        }
        return true;
    }
    // Replaces any open device and leaves the new one paused until startPlayback.
    bool resetPlayback() override {
        if (id) SDL_CloseAudioDevice(id);
        id = 0;
        // The device's own channel count when SDL knows it, else stereo.
        int32_t channels = 2;
        SDL_AudioSpec preferred{};
        if (SDL_GetDefaultAudioInfo(nullptr, &preferred, 0) == 0 && preferred.channels > 0)
            channels = preferred.channels;
        return Open(channels, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    }
    bool startPlayback() override {
        if (!id) return false;
        SDL_PauseAudioDevice(id, 0);
        return true;
    }
    // Pausing takes the device's lock: no callback runs once it returns.
    void stopPlayback() override {
        if (id) SDL_PauseAudioDevice(id, 1);
    }
    void suspend() override { closePlayback(); }
    // Since suspend gives up both device and subsystem, everything is acquired again. If the
    // subsystem or the device can't be had, playback stays stopped.
    void resume() override {
        stopPlayback();
        if (!openPlayback("null")) return;
        ComputeDevicePanning(this);
        if (resetPlayback()) startPlayback();
    }
};

// SDL's audio thread fills the ring through the callback and captureSamples drains it, with block
// as scratch space for the conversion.
struct ALCdevice_capture_sdl : ALCdevice_struct {
    SDL_AudioDeviceID id = 0;
    bool subsystem = false;
    // Atomic because the audio thread reads it while another thread starts or stops the recording.
    std::atomic<bool> capturing{false};
    RingBuffer ring;
    int16_t* block = nullptr;
    int32_t blockBytes = 0;
    // Hardware frames per requested frame: 3.0 when the device runs at 48000 and the caller asked
    // for 16000.
    float ratio = 1.0f;
    int32_t bufferFrames = 0;
    int32_t hardwareRate = 0;
    double requestedRate = 0.0;

    ~ALCdevice_capture_sdl() override { closeRecording(); }

    static void Callback(void* user, Uint8* stream, int length) {
        auto* device = static_cast<ALCdevice_capture_sdl*>(user);
        if (device->capturing.load() && device->ring.storage) device->ring.Write(stream, length);
    }

    // On success the device is open but still paused, so the ring can be built after it without
    // the callback writing into it. A failure after the subsystem is up ends in closeRecording,
    // which leaves id at 0 for startRecording to test.
    void openRecording(double f, int32_t b) override {
        if (Audio_SetPlayAndRecordCategory() != 0) {
            std::printf("Error: AudioComponentSetProperty unable to find a default audio output device");
            return;
        }
        if (!subsystem) subsystem = InitAudioSubsystem();
        if (!subsystem) return;
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = 48000;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &ALCdevice_capture_sdl::Callback;
        want.userdata = this;
        // The 1 asks for a capture device. Only the rate may differ from the request, so the data
        // stays 16-bit mono and the 2 bytes per frame used below hold.
        id = SDL_OpenAudioDevice(nullptr, 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (id == 0) {
            std::printf("Error : openRecording : SDL_OpenAudioDevice failed: %s\n", SDL_GetError());
            closeRecording();
            return;
        }
        requestedRate = f;
        hardwareRate = have.freq;
        ratio = static_cast<float>(hardwareRate / f);
        frequency = static_cast<int32_t>(f);
        bufferFrames = b;
        // One second of audio at the hardware rate: 48000 frames make 96000 bytes. The ring takes
        // 32 such blocks, 3072000 bytes or 32 seconds.
        blockBytes = 2 * hardwareRate;
        block = static_cast<int16_t*>(Hook_Alloc(static_cast<size_t>(blockBytes)));
        if (!block || !ring.Create(static_cast<int64_t>(blockBytes) * 32)) closeRecording();
    }
    void closeRecording() override {
        if (capturing.load()) stopRecording();
        // The device must be closed before the ring is destroyed, because the callback writes into
        // the ring's storage.
        if (id) SDL_CloseAudioDevice(id);
        id = 0;
        ring.Destroy();
        Hook_Free(block);
        block = nullptr;
        if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem = false;
    }
    void startRecording() override {
        // Each start begins with a new device and an empty ring, at 16000 frames per second
        // whatever rate was opened earlier.
        closeRecording();
        openRecording(16000, 32000);
        if (!id) return;
        // The flag is raised before the device is released; otherwise the callback could drop the
        // first block.
        capturing.store(true);
        SDL_PauseAudioDevice(id, 0);
    }
    void stopRecording() override {
        capturing.store(false);
        if (id) SDL_PauseAudioDevice(id, 1);
    }
    bool isCapturing() const override { return capturing.load(); }
    void captureSamples(void* destination, int32_t frames) override {
        // Without an open recording the caller gets silence, and a negative frame count clears
        // nothing.
        if (!block) {
            std::memset(destination, 0, sizeof(int16_t) * static_cast<size_t>(frames > 0 ? frames : 0));
            return;
        }
        CaptureConvert(&ring, block, blockBytes, ratio, static_cast<int16_t*>(destination), frames);
    }
    int32_t availableSamples() override {
        // Converts the fill in bytes to frames at the requested rate: at a ratio of 3, 96000 bytes
        // are 96000 / 6 = 16000 samples.
        return ring.storage ? static_cast<int32_t>(static_cast<double>(ring.Fill()) / (ratio * 2.0f)) : 0;
    }
};
}  // namespace

ALCdevice_struct* CreateSDLDevice() { return Hook_New<ALCdevice_sdl>(); }
ALCdevice_struct* CreateSDLCaptureDevice() { return Hook_New<ALCdevice_capture_sdl>(); }

}  // namespace qbal
