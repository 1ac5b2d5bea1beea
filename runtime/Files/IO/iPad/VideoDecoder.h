// The one adapter over the media libraries (FFmpeg's libavformat, libavcodec,
// libswscale, libswresample): a file probed, demuxed and decoded into RGBA
// pictures at the video track's natural size and 16-bit stereo sound at
// kVideoAudioRate. One decoder belongs to one thread at a time.
//
// A decoder reads only what its source gives it: an open file through its
// descriptor (the libraries open nothing by name, not even a file the
// container refers to). Only the MP4 and QuickTime family of containers is
// read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kVideoAudioRate = 44100;
// Pictures larger than this a side are refused, as images are.
constexpr int32_t kVideoMaxSide = 16384;

struct VideoPicture {
    int64_t pts = 0;  // microseconds from the start of the file
    std::vector<uint8_t> rgba;  // width x height x 4, rows top to bottom
};

struct VideoSound {
    int64_t pts = 0;
    std::vector<int16_t> samples;  // interleaved left, right
};

// What a decoder reads: an open regular file (owned: closed with the source
// or the decoder that takes it), else nothing (with the reason).
struct VideoSource {
    int fd = -1;
    std::string refusal;

    VideoSource() = default;
    VideoSource(VideoSource&& other) noexcept;
    VideoSource& operator=(VideoSource&& other) noexcept;
    ~VideoSource();
    // The engine's own file (the splash video): opened read-only as a
    // regular file, or nothing with the reason.
    static VideoSource OpenPath(const char* path);
};

class VideoDecoder {
public:
    // Opens and probes the source; null with the reason in error when it
    // cannot be read or holds nothing this decoder can play.
    static VideoDecoder* Open(VideoSource source, std::string* error);
    static VideoDecoder* Open(const char* path, std::string* error) { return Open(VideoSource::OpenPath(path), error); }
    virtual ~VideoDecoder() = default;

    // 0 and 0 without a video track.
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual bool HasVideo() const = 0;
    virtual bool HasAudio() const = 0;
    // The file's duration in microseconds (0 when unknown).
    virtual int64_t Duration() const = 0;
    // One picture between two pictures, from the track's frame rate (microseconds).
    virtual int64_t FrameInterval() const = 0;

    enum Step { kPicture, kSound, kNothing, kEnd, kFailed };
    // Decodes on: a picture or some sound (into the given record), nothing yet
    // (call again), the end of the file, or a failure (error says why).
    virtual Step Next(VideoPicture* picture, VideoSound* sound, std::string* error) = 0;
    // Moves to the first picture at or after the time (microseconds).
    virtual bool Seek(int64_t time) = 0;
};
