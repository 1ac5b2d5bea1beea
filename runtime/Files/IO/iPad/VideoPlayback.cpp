// The video player behind the video built-ins, and the stream it plays: a
// thread that probes, demuxes and decodes a file into a short queue of RGBA
// pictures and a queue of sound, and only raises flags; the main thread
// turns the flags into states and events once a frame (Video_Update).
//
// Pictures are due by the engine's time base: the player's clock is
// Timing_Time while it plays, so under the fixed clock a run sees the same
// pictures every time. When the picture due now is not decoded yet, the copy
// waits for the decoder (at most kCatchUpMicros).
//
// Sections: the stream; the player's state; opening, closing and the end;
// the frame update; the flat functions.
#include "IO/iPad/VideoPlayback.h"

#include "Base/Debug_Console.h"
#include "Base/LoadSave.h"
#include "Base/Run_Options.h"
#include "IO/iPad/FileReach.h"
#include "IO/iPad/VideoDecoder.h"
#include "IO/iPad/VideoStream.h"
#include "Base/Run_Async.h"
#include "Base/GameFile.h"
#include "Sound/Audio_Interface.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Timing.h"
#include "qbal/qbal_System.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

// ---- the stream

namespace {

constexpr size_t kMaxPictures = 6;
// About two seconds of sound decoded ahead at most.
constexpr size_t kMaxSoundSamples = static_cast<size_t>(kVideoAudioRate) * 2 * 2;
constexpr int64_t kCatchUpMicros = 250000;
constexpr int32_t kSocialSubtype = 70;

}  // namespace

VideoStream::VideoStream(VideoSource source) : m_source(std::move(source)) {
    m_thread = std::thread([this] { Run(); });
}

VideoStream::~VideoStream() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void VideoStream::Run() {
    std::string error;
    std::unique_ptr<VideoDecoder> decoder(VideoDecoder::Open(std::move(m_source), &error));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (decoder == nullptr) {
            m_error = error;
            m_probe = kProbeFailed;
        } else {
            m_width = decoder->Width();
            m_height = decoder->Height();
            m_hasVideo = decoder->HasVideo();
            m_hasAudio = decoder->HasAudio();
            m_duration = decoder->Duration();
            m_interval = decoder->FrameInterval();
            m_probe = kProbeReady;
        }
    }
    m_wake.notify_all();
    if (decoder == nullptr || !m_hasVideo) return;  // nothing to show: nothing is decoded
    VideoPicture picture;
    VideoSound sound;
    for (;;) {
        uint64_t generation;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] {
                return m_quit || m_seekPending ||
                       (!m_ended && !m_failed && m_pictures.size() < kMaxPictures && m_soundSamples < kMaxSoundSamples);
            });
            if (m_quit) return;
            if (m_seekPending) {
                m_seekPending = false;
                const int64_t target = m_seekTarget;
                lock.unlock();
                if (!decoder->Seek(target)) {
                    lock.lock();
                    m_error = "the file cannot be positioned";
                    m_failed = true;
                    m_wake.notify_all();
                    continue;
                }
                continue;
            }
            generation = m_generation;
        }
        const VideoDecoder::Step step = decoder->Next(&picture, &sound, &error);
        std::lock_guard<std::mutex> lock(m_mutex);
        // A seek while decoding makes what was decoded stale.
        if (generation != m_generation || m_seekPending) continue;
        switch (step) {
            case VideoDecoder::kPicture:
                m_lastPts = std::max(m_lastPts, picture.pts);
                m_pictures.push_back(std::move(picture));
                picture = VideoPicture();
                break;
            case VideoDecoder::kSound:
                m_soundSamples += sound.samples.size();
                m_sounds.push_back(std::move(sound));
                sound = VideoSound();
                break;
            case VideoDecoder::kEnd: m_ended = true; break;
            case VideoDecoder::kFailed:
                m_error = error;
                m_failed = true;
                break;
            case VideoDecoder::kNothing: break;
        }
        if (step != VideoDecoder::kNothing) m_wake.notify_all();
    }
}

VideoStream::Probe VideoStream::ProbeState() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_probe;
}

bool VideoStream::Failed(std::string* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (error != nullptr) *error = m_error;
    return m_failed;
}

void VideoStream::DropPassed(int64_t position) {
    bool dropped = false;
    while (m_pictures.size() >= 2 && m_pictures[1].pts <= position) {
        m_pictures.pop_front();
        dropped = true;
    }
    if (dropped) m_wake.notify_all();
}

bool VideoStream::CopyDue(int64_t position, uint8_t* destination, int64_t size, int64_t* shown) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(kCatchUpMicros);
    for (;;) {
        DropPassed(position);
        // Sure of the due picture once a later one is decoded or none will come.
        const bool sure = m_ended || m_failed || (!m_pictures.empty() && m_pictures.back().pts > position);
        if (sure || m_probe != kProbeReady) break;
        if (m_wake.wait_until(lock, deadline) == std::cv_status::timeout) break;
    }
    if (m_pictures.empty() || m_pictures.front().pts > position) return false;
    const VideoPicture& picture = m_pictures.front();
    if (shown != nullptr && picture.pts == *shown) return false;
    if (destination == nullptr || size < static_cast<int64_t>(picture.rgba.size())) return false;
    std::memcpy(destination, picture.rgba.data(), picture.rgba.size());
    if (shown != nullptr) *shown = picture.pts;
    return true;
}

void VideoStream::TakeSound(std::vector<VideoSound>* out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (VideoSound& sound : m_sounds) out->push_back(std::move(sound));
    m_sounds.clear();
    m_soundSamples = 0;
    m_wake.notify_all();
}

void VideoStream::Seek(int64_t time) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pictures.clear();
        m_sounds.clear();
        m_soundSamples = 0;
        m_ended = false;
        m_seekPending = true;
        m_seekTarget = time < 0 ? 0 : time;
        m_lastPts = 0;
        ++m_generation;
    }
    m_wake.notify_all();
}

bool VideoStream::AtEnd(int64_t position) {
    std::unique_lock<std::mutex> lock(m_mutex);
    DropPassed(position);
    if (m_duration > 0 && position < m_duration) return false;
    // Past the announced length the decoder is waited for, so the end comes on
    // the same frame every run.
    if (m_duration > 0 && !m_ended && !m_failed)
        m_wake.wait_for(lock, std::chrono::microseconds(kCatchUpMicros),
                        [this] { return m_ended || m_failed || m_quit; });
    if (!m_ended) return false;
    return position >= std::max(m_duration, m_lastPts + m_interval);
}

// ---- the player's state

namespace {

struct VideoPlayerState {
    VideoStream* stream = nullptr;  // the open video; null when closed
    int32_t state = 0;              // 0 closed, 1 opening, 2 playing, 3 paused
    int32_t status = -2;            // 0 while ready and playing
    bool loop = false;
    double volume = 1.0;
    bool started = false;           // "video_start" was posted
    bool unplayable = false;        // the file could not be opened: waits for video_close
    int64_t shown = -1;             // the time stamp of the picture last copied, -1 none
    // The clock: the position when it last stopped or moved, and while it
    // runs the time base reading it started from.
    int64_t base = 0;
    int64_t startedAt = 0;
    bool running = false;
    // The sound's play queue in the mixer and its voice.
    int32_t queue = -1;
    int32_t voice = -1;  // the playing queue's sound id
};
VideoPlayerState g_Video;

void PostVideoEvent(const char* type) {
    PostAsyncEvent(DS_MapCreateFromPairs(1, "type", 0.0, type), kSocialSubtype);
}

int64_t Position() {
    return g_Video.running ? g_Video.base + (Timing_Time() - g_Video.startedAt) : g_Video.base;
}

void StopClock() {
    g_Video.base = Position();
    g_Video.running = false;
}

void StartClock() {
    g_Video.startedAt = Timing_Time();
    g_Video.running = true;
}

bool AudioOn() { return !Audio_IsOff() && Audio_IsAvailable(); }

void DropSound() {
    if (g_Video.queue >= 0 && AudioOn()) qbal::Audio_DeletePlayQueue(g_Video.queue);
    g_Video.queue = -1;
    g_Video.voice = -1;
}

// Hands the decoded sound to the mixer's play queue at the video's volume.
void FeedSound() {
    std::vector<VideoSound> sounds;
    g_Video.stream->TakeSound(&sounds);
    if (sounds.empty() || !AudioOn()) return;
    if (g_Video.queue < 0) g_Video.queue = qbal::Audio_NewPlayQueue(2, kVideoAudioRate, 1, false);
    for (const VideoSound& sound : sounds) {
        const auto bytes = static_cast<int32_t>(sound.samples.size() * sizeof(int16_t));
        if (bytes <= 0) continue;
        // The mixer's buffer owns the copy and frees it once played.
        auto* copy = static_cast<uint8_t*>(qbal::Hook_Alloc(static_cast<size_t>(bytes)));
        std::memcpy(copy, sound.samples.data(), static_cast<size_t>(bytes));
        const int32_t voice = qbal::audio_queue_owned_sound(g_Video.queue, copy, bytes);
        if (voice < 0 || voice == g_Video.voice) continue;
        // A queue sounds once it is played, as a script plays one with
        // audio_play_sound (which moves it to the voice it answers); a queue
        // that ran dry and got a voice of its own again is played again.
        SoundPlayParams params;
        params.sound = g_Video.queue;
        params.priority = 10.0;
        params.gain = g_Video.volume;
        g_Video.voice = Audio_PlaySound(params);
    }
}

// ---- opening, closing and the end

// What a script's name reaches: files only (any name, also one that looks
// like an address, is a file name). A relative name is looked for from the
// bundle's root, then from the game's folder; an absolute one is also the
// save area's file of that name. Each goes through the mapping every file of
// its area goes through (the bundle's lower-cases the name below the game's
// folder and refuses a hidden component there, so a data file in a home
// folder cannot reach its ".ssh"); the first that opens as a regular file
// lying in the game's folders is read through its descriptor. A name that
// reaches nothing is logged and plays as a file that cannot be played.
VideoSource Resolve(const char* name) {
    const std::string text = name != nullptr ? name : "";
    VideoSource source;
    std::vector<std::string> candidates;
    auto add = [&candidates](int mapped, const char* path) {
        if (mapped == 0 && path[0] != '\0' && (candidates.empty() || candidates.back() != path))
            candidates.push_back(path);
    };
    const bool absolute = !text.empty() && (text[0] == '/' || text[0] == '\\');
    char path[LOADSAVE_PATH_SIZE];
    if (!text.empty() && !absolute) {
        std::string fromRoot = GetBundleDirectory();
        if (fromRoot.empty() || fromRoot.back() != '/') fromRoot += '/';
        fromRoot += text;
        add(LoadSave_BundleFileName(path, sizeof path, fromRoot.c_str()), path);
    }
    if (!text.empty()) add(LoadSave_BundleFileName(path, sizeof path, text.c_str()), path);
    if (absolute) add(LoadSave_SaveFileName(path, sizeof path, text.c_str()), path);
    std::string why = "the file does not exist or cannot be read";
    for (const std::string& path : candidates) {
        std::string reason;
        source.fd = FileReach_OpenRead(path.c_str(), kReachAll, nullptr, &reason);
        if (source.fd >= 0) return source;
        if (reason != std::strerror(ENOENT)) why = reason;
    }
    source.refusal = why;
    LogConsole.Output("Error reaching video resource %s error:%s\n", candidates.empty() ? text.c_str() : candidates.back().c_str(),
                      why.c_str());
    return source;
}

void CloseVideo() {
    g_Video.state = 0;
    if (g_Video.stream == nullptr) return;
    DropSound();
    delete g_Video.stream;
    g_Video.stream = nullptr;
    g_Video.started = false;
    g_Video.unplayable = false;
    g_Video.shown = -1;
    g_Video.running = false;
    g_Video.base = 0;
    PostVideoEvent("video_end");
}

// The end of a video without looping; also what a failure during playback
// comes to.
void EndWithoutLoop() {
    g_Video.status = -2;
    CloseVideo();
    PostVideoEvent("video_end");
}

void BecomeReady() {
    if (!g_Video.stream->HasVideo()) return;  // no picture to show: no output, no event
    LogConsole.Output("Ready to play, adding output to item\n");
    g_Video.started = true;
    g_Video.status = 0;
    g_Video.state = 2;
    g_Video.base = 0;
    StartClock();
    PostVideoEvent("video_start");
}

}  // namespace

// ---- the frame update

void Video_Update() {
    if (g_Video.stream == nullptr) return;
    VideoStream* stream = g_Video.stream;
    if (g_Video.unplayable) return;
    if (!g_Video.started) {
        const VideoStream::Probe probe = stream->ProbeState();
        if (probe == VideoStream::kProbeFailed) {
            // Nothing is posted: the player stays open (status -2) until
            // video_close, which posts its one "video_end".
            std::string error;
            stream->Failed(&error);
            LogConsole.Output("Error attempting to play media\n");
            LogConsole.Output("The video cannot be played: %s\n", error.c_str());
            g_Video.unplayable = true;
            return;
        }
        if (probe == VideoStream::kProbeReady) BecomeReady();
        if (!g_Video.started) return;
    }
    std::string error;
    if (stream->Failed(&error)) {
        LogConsole.Output("Error attempting to play media (%s)\n", error.c_str());
        EndWithoutLoop();
        return;
    }
    if (g_Video.state == 2) {
        FeedSound();
        if (stream->AtEnd(Position())) {
            if (g_Video.loop) {
                stream->Seek(0);
                g_Video.shown = -1;
                g_Video.base = 0;
                StartClock();
            } else {
                EndWithoutLoop();
            }
        }
    }
}

// ---- the flat functions

void Video_Open(const char* path) {
    if (g_Video.state != 0) {
        LogConsole.Output("Please close video player before attempting to play a new one current status %d\n",
                          g_Video.state);
        return;
    }
    g_Video.status = -2;
    if (g_Video.stream != nullptr) CloseVideo();
    g_Video.stream = new VideoStream(Resolve(path));
    g_Video.state = 1;
}

void Video_Close() { CloseVideo(); }

void Video_SetVolume(double volume) {
    g_Video.volume = volume;
    if (g_Video.voice >= 0 && AudioOn()) Audio_SetSoundGain(g_Video.voice, static_cast<float>(volume), 0);
}

double Video_GetVolume() { return g_Video.volume; }

void Video_Pause() {
    if (g_Video.stream == nullptr || g_Video.state == 3) return;
    g_Video.state = 3;
    StopClock();
    if (g_Video.voice >= 0 && AudioOn()) Audio_PauseSound(g_Video.voice);
}

void Video_Resume() {
    if (g_Video.stream == nullptr) return;
    g_Video.state = 2;
    if (!g_Video.running) StartClock();
    if (g_Video.voice >= 0 && AudioOn()) Audio_ResumeSound(g_Video.voice);
}

void Video_SetLoop(bool loop) { g_Video.loop = loop; }
bool Video_IsLooping() { return g_Video.loop; }

void Video_SeekTo(double milliseconds) {
    if (g_Video.stream == nullptr) return;
    const auto target = static_cast<int64_t>(milliseconds * 1000.0);
    g_Video.stream->Seek(target);
    g_Video.shown = -1;
    DropSound();
    g_Video.base = target < 0 ? 0 : target;
    if (g_Video.running) StartClock();
}

double Video_GetDuration() {
    if (g_Video.stream == nullptr || g_Video.stream->ProbeState() != VideoStream::kProbeReady) return 0;
    return static_cast<float>(static_cast<double>(g_Video.stream->Duration()) / 1000000.0) * 1000.0f;
}

double Video_GetPosition() {
    if (g_Video.stream == nullptr) return 0;
    return static_cast<float>(static_cast<double>(Position()) / 1000.0);
}

int32_t Video_GetState() { return g_Video.state; }
int32_t Video_GetStatus() { return g_Video.stream != nullptr ? g_Video.status : -2; }
int32_t Video_GetFormat() { return 0; }

int32_t Video_GetWidth() {
    if (g_Video.stream == nullptr || g_Video.stream->ProbeState() != VideoStream::kProbeReady) return 0;
    return g_Video.stream->Width();
}

int32_t Video_GetHeight() {
    if (g_Video.stream == nullptr || g_Video.stream->ProbeState() != VideoStream::kProbeReady) return 0;
    return g_Video.stream->Height();
}

bool Video_Draw(uint8_t* buffer, int64_t size) {
    if (g_Video.stream == nullptr || !g_Video.started) return false;
    return g_Video.stream->CopyDue(Position(), buffer, size, &g_Video.shown);
}

void Video_Shutdown() {
    DropSound();
    delete g_Video.stream;
    g_Video = VideoPlayerState();
}
