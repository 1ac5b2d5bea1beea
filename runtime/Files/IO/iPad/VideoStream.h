// The stream under the video player (and the splash video): a file decoded
// on a thread of its own by the media adapter.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "IO/iPad/VideoDecoder.h"

// A file decoded on a thread of its own into a short queue of pictures and a
// queue of sound. The thread only fills the queues and raises flags; every
// member function is for the main thread.
class VideoStream {
public:
    explicit VideoStream(VideoSource source);
    // The engine's own file (the splash video).
    explicit VideoStream(const char* path) : VideoStream(VideoSource::OpenPath(path)) {}
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    enum Probe { kProbing, kProbeReady, kProbeFailed };
    Probe ProbeState();
    // Valid once the probe is ready.
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool HasVideo() const { return m_hasVideo; }
    bool HasAudio() const { return m_hasAudio; }
    int64_t Duration() const { return m_duration; }
    // True (with the reason) once opening or decoding failed.
    bool Failed(std::string* error);
    // Copies the picture due at the position (microseconds), waiting a little
    // for the decoder when it is behind; false when there is none or it does
    // not fit in size bytes. With `shown`, a picture of that time stamp is
    // not copied again (false), and a copied one's time stamp is stored there.
    bool CopyDue(int64_t position, uint8_t* destination, int64_t size, int64_t* shown = nullptr);
    // Moves the decoded sound out.
    void TakeSound(std::vector<VideoSound>* out);
    // Drops what is queued and decodes from the time (microseconds) on.
    void Seek(int64_t time);
    // True once the file is decoded to its end and the position is past it.
    bool AtEnd(int64_t position);

private:
    void Run();
    // Drops the pictures a later one has replaced by the position; locked.
    void DropPassed(int64_t position);

    VideoSource m_source;  // handed to the decoder by the thread
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<VideoPicture> m_pictures;
    std::vector<VideoSound> m_sounds;
    size_t m_soundSamples = 0;
    std::string m_error;
    Probe m_probe = kProbing;
    int32_t m_width = 0, m_height = 0;
    bool m_hasVideo = false, m_hasAudio = false;
    int64_t m_duration = 0, m_interval = 40000, m_lastPts = 0;
    bool m_ended = false, m_failed = false, m_quit = false;
    bool m_seekPending = false;
    int64_t m_seekTarget = 0;
    uint64_t m_generation = 0;
    std::thread m_thread;
};
