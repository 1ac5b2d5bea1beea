// The video decoder on FFmpeg: libavformat demuxes, libavcodec decodes (two
// threads for pictures), libswscale turns pictures into RGBA at the track's
// natural size and libswresample turns sound into 16-bit stereo at the
// mixer's rate. Only this file sees the libraries' headers.
//
// A file is read through an I/O context over its descriptor, with every
// further open the demuxer might try refused.
#include "IO/iPad/VideoDecoder.h"

#include "IO/iPad/FileReach.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

// ---- sources

VideoSource::VideoSource(VideoSource&& other) noexcept
    : fd(std::exchange(other.fd, -1)), refusal(std::move(other.refusal)) {}

// A source holds at most one descriptor, so its own is closed before the other's is taken. The
// self check matters: without it a self-move would close the descriptor and go on holding its dead
// number.
VideoSource& VideoSource::operator=(VideoSource&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) close(fd);
        fd = std::exchange(other.fd, -1);
        refusal = std::move(other.refusal);
    }
    return *this;
}

// A moved-from source holds -1, so a descriptor handed on is not closed a second time here.
VideoSource::~VideoSource() {
    if (fd >= 0) close(fd);
}

VideoSource VideoSource::OpenPath(const char* path) {
    VideoSource source;
    source.fd = FileReach_OpenRegular(path, &source.refusal);
    return source;
}

namespace {

// The containers read: the MP4 and QuickTime family (one demuxer).
constexpr const char* kVideoContainers = "mov,mp4,m4a,3gp,3g2,mj2";
constexpr int kFileBufferSize = 64 * 1024;

// Read callback of the I/O context. The opaque pointer leads to the decoder's m_fd. A read broken
// off by a signal is tried again, errors become negative AVERROR codes, and 0 bytes must be turned
// into AVERROR_EOF because libavformat does not take 0 as the end of the file.
int ReadDescriptor(void* opaque, uint8_t* buffer, int size) {
    const int fd = *static_cast<const int*>(opaque);
    for (;;) {
        const ssize_t n = read(fd, buffer, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return AVERROR(errno);
        return n == 0 ? AVERROR_EOF : static_cast<int>(n);
    }
}

// Seek callback of the I/O context. AVSEEK_SIZE is a question about the file's length and must
// leave the position alone; AVSEEK_FORCE is a libavformat hint that lseek does not know, so it is
// masked out of whence.
int64_t SeekDescriptor(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<const int*>(opaque);
    if ((whence & AVSEEK_SIZE) != 0) {
        struct stat info {};
        return fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : AVERROR(errno);
    }
    const off_t at = lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

// A demuxer reading a file may not open anything else (a reference to
// another file, a playlist entry).
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Makes an opened decoder context for one track, or null at whichever step fails. The caller owns
// the context.
AVCodecContext* OpenCodec(AVStream* stream, int threads) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr) return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->thread_count = threads;
    // Gives the decoder the unit of the packets' timestamps, which the copied codec parameters do
    // not carry.
    context->pkt_timebase = stream->time_base;
    // avcodec_free_context also nulls the pointer, so a failed open falls through to returning
    // null.
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
}

// Works as a pull loop: Next empties the codecs, converts what they give, and feeds one more
// packet when they run dry. Both codecs share m_frame and m_packet, so each use must be finished
// before the next begins. Open has to succeed before Next or Seek is called, since they use
// m_format and m_packet unchecked.
class FFmpegDecoder final : public VideoDecoder {
public:
    // Also cleans up after an Open that stopped half way: the library's free functions accept
    // members that are still null. The demuxer goes before m_io and m_fd, because it reads through
    // them.
    ~FFmpegDecoder() override {
        sws_freeContext(m_scaler);
        swr_free(&m_resampler);
        av_frame_free(&m_frame);
        av_frame_free(&m_rgba);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_video);
        avcodec_free_context(&m_audio);
        avformat_close_input(&m_format);
        // The file's I/O context is the caller's to free, not the demuxer's.
        if (m_io != nullptr) av_freep(&m_io->buffer);
        avio_context_free(&m_io);
        if (m_fd >= 0) close(m_fd);
    }

    bool Open(VideoSource source, std::string* error) {
        // The log level belongs to the whole process, so it is set once, however many decoders are
        // opened and from whichever threads.
        static std::once_flag quiet;
        std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
        if (!OpenInput(std::move(source), error)) return false;
        int result = avformat_find_stream_info(m_format, nullptr);
        if (result < 0) {
            *error = ErrorText(result);
            return false;
        }
        // The container's own start time, in microseconds. Microseconds() subtracts it and Seek
        // adds it back: with a start of 80000, a picture stamped 80000 gets time 0, and a seek to
        // 1000000 asks the demuxer for 1080000.
        m_start = m_format->start_time != AV_NOPTS_VALUE ? m_format->start_time : 0;
        m_videoIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_videoIndex >= 0) {
            AVStream* stream = m_format->streams[m_videoIndex];
            const int w = stream->codecpar->width, h = stream->codecpar->height;
            // Checked before a codec is opened. The limit also keeps the packed picture's byte
            // count within an int, as ToPicture needs: 16384 x 16384 x 4 is 1073741824.
            if (w <= 0 || h <= 0 || w > kVideoMaxSide || h > kVideoMaxSide) {
                *error = "picture size out of range";
                return false;
            }
            m_video = OpenCodec(stream, 2);
            if (m_video == nullptr) {
                *error = "no decoder for the video track";
                return false;
            }
            m_width = w;
            m_height = h;
            const AVRational rate = av_guess_frame_rate(m_format, stream, nullptr);
            // The length of one picture is the inverse of the rate: 30000/1001 pictures a second
            // gives 33367 microseconds. With no usable rate the default of 40000 stays.
            if (rate.num > 0 && rate.den > 0) m_interval = av_rescale(1000000, rate.den, rate.num);
        }
        m_audioIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (m_audioIndex >= 0) {
            m_audio = OpenCodec(m_format->streams[m_audioIndex], 1);
            // Sound that cannot be decoded or resampled is dropped and the file plays as if it had
            // none, whereas an undecodable video track above fails the whole open. Freeing nulls
            // m_audio, which is what HasAudio and Next test.
            if (m_audio == nullptr || !MakeResampler()) {
                avcodec_free_context(&m_audio);
                m_audioIndex = -1;
            }
        }
        if (m_video == nullptr && m_audio == nullptr) {
            *error = "no playable track";
            return false;
        }
        if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0) m_duration = m_format->duration;
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        return m_packet != nullptr && m_frame != nullptr;
    }

    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }
    bool HasVideo() const override { return m_video != nullptr; }
    bool HasAudio() const override { return m_audio != nullptr; }
    int64_t Duration() const override { return m_duration; }
    int64_t FrameInterval() const override { return m_interval; }

    // Frames already decoded come first, pictures before sound, and a packet is read only when
    // neither codec has a frame ready. One packet may yield several frames, or none, so the codecs
    // are asked again on each call.
    Step Next(VideoPicture* picture, VideoSound* sound, std::string* error) override {
        for (;;) {
            if (m_video != nullptr && !m_videoEnded) {
                const int result = avcodec_receive_frame(m_video, m_frame);
                if (result == 0) {
                    const bool kept = ToPicture(picture);
                    av_frame_unref(m_frame);
                    if (kept) return kPicture;
                    // The picture was dropped, by a seek's target or a failed conversion; the
                    // codec may hold another, so it is asked again without returning to the
                    // caller.
                    continue;
                }
                // A codec reports its end only after it was sent the null packet and has given out
                // its last frames. EAGAIN just means that it wants more packets.
                if (result == AVERROR_EOF) {
                    m_videoEnded = true;
                } else if (result != AVERROR(EAGAIN)) {
                    *error = ErrorText(result);
                    return kFailed;
                }
            }
            if (m_audio != nullptr && !m_audioEnded) {
                const int result = avcodec_receive_frame(m_audio, m_frame);
                if (result == 0) {
                    const bool kept = ToSound(sound);
                    av_frame_unref(m_frame);
                    if (kept) return kSound;
                    continue;
                }
                if (result == AVERROR_EOF) {
                    m_audioEnded = true;
                } else if (result != AVERROR(EAGAIN)) {
                    *error = ErrorText(result);
                    return kFailed;
                }
            }
            // A missing track counts as finished, so a file with sound alone can still reach kEnd.
            const bool videoDone = m_video == nullptr || m_videoEnded;
            const bool audioDone = m_audio == nullptr || m_audioEnded;
            if (videoDone && audioDone) return kEnd;
            if (m_readEnded) continue;  // the decoders are draining
            const int read = av_read_frame(m_format, m_packet);
            if (read == AVERROR_EOF) {
                // Every decoder is told that no more packets come, and drains.
                m_readEnded = true;
                // Codecs hold frames back for reordering and threading; a null packet makes them
                // release these. Without it the last pictures of the file would be lost.
                if (m_video != nullptr) avcodec_send_packet(m_video, nullptr);
                if (m_audio != nullptr) avcodec_send_packet(m_audio, nullptr);
                continue;
            }
            if (read < 0) {
                *error = ErrorText(read);
                return kFailed;
            }
            // Packets of other tracks, such as subtitles or a sound track dropped in Open, get no
            // target and are discarded.
            AVCodecContext* target = m_packet->stream_index == m_videoIndex && m_video != nullptr   ? m_video
                                     : m_packet->stream_index == m_audioIndex && m_audio != nullptr ? m_audio
                                                                                                     : nullptr;
            int sent = 0;
            if (target != nullptr) sent = avcodec_send_packet(target, m_packet);
            // Released before the result is looked at, so that the failure path does not leak it;
            // the codec keeps its own reference to the data.
            av_packet_unref(m_packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                *error = ErrorText(sent);
                return kFailed;
            }
            // A call reads at most one packet and then hands control back, even when no frame came
            // of it.
            return kNothing;
        }
    }

    // The time counts from the start of the file, as the pts values do. The target is also the
    // upper bound, so the demuxer lands at or before it; if that fails, the older backward seek is
    // tried. When both fail, the codecs and the end flags are left as they were.
    bool Seek(int64_t time) override {
        if (avformat_seek_file(m_format, -1, INT64_MIN, time + m_start, time + m_start, 0) < 0 &&
            av_seek_frame(m_format, -1, time + m_start, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Flushing discards frames from the old position and also takes a codec out of its drained
        // state, so a seek after kEnd can decode again.
        if (m_video != nullptr) avcodec_flush_buffers(m_video);
        if (m_audio != nullptr) {
            avcodec_flush_buffers(m_audio);
            // The resampler keeps a few samples of earlier input, which would otherwise be heard
            // at the new position, so a new one is made.
            swr_free(&m_resampler);
            MakeResampler();
        }
        m_readEnded = m_videoEnded = m_audioEnded = false;
        // The demuxer usually lands on a key picture before the target, and decoding has to start
        // there. ToPicture and ToSound drop what ends by this time: with an interval of 40000 and
        // a target of 1000000, the picture at 960000 is dropped and the one at 970000 is kept.
        m_skipBefore = time;
        m_lastVideoPts = -1;
        return true;
    }

private:
    // Puts the demuxer on top of the source's descriptor. On failure, whatever is already stored
    // in the members is left for the destructor.
    bool OpenInput(VideoSource source, std::string* error) {
        if (source.fd < 0) {
            *error = source.refusal.empty() ? "nothing to read" : source.refusal;
            return false;
        }
        m_format = avformat_alloc_context();
        if (m_format == nullptr) {
            *error = "out of memory";
            return false;
        }
        // Ownership passes to the decoder here; the -1 left behind keeps the source's destructor
        // from closing the descriptor in use.
        m_fd = std::exchange(source.fd, -1);
        auto* buffer = static_cast<uint8_t*>(av_malloc(kFileBufferSize));
        // The context keeps the address of m_fd, so the decoder must stay where it is in memory.
        // The 0 and the null write callback make it read-only.
        m_io = buffer != nullptr ? avio_alloc_context(buffer, kFileBufferSize, 0, &m_fd, &ReadDescriptor, nullptr,
                                                      &SeekDescriptor)
                                 : nullptr;
        if (m_io == nullptr) {
            // The context was not made, so the buffer still belongs to this function.
            av_free(buffer);
            avformat_free_context(m_format);
            m_format = nullptr;
            *error = "out of memory";
            return false;
        }
        // Must be set before avformat_open_input, which then reads through this context instead of
        // opening a file itself.
        m_format->pb = m_io;
        m_format->io_open = &RefuseOpen;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "format_whitelist", kVideoContainers, 0);
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        // A failed open frees the context.
        const int result = avformat_open_input(&m_format, "", nullptr, &options);
        // The open leaves the options it did not use in the dictionary, so it is freed on success
        // and failure alike.
        av_dict_free(&options);
        if (result < 0) {
            *error = ErrorText(result);
            return false;
        }
        return true;
    }

    // Converts from the track's layout, sample format and rate to what VideoSound carries. It
    // reads m_audio, so the codec must be open first.
    bool MakeResampler() {
        AVChannelLayout stereo;
        av_channel_layout_default(&stereo, 2);
        const int made = swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_S16, kVideoAudioRate,
                                             &m_audio->ch_layout, m_audio->sample_fmt, m_audio->sample_rate, 0,
                                             nullptr);
        av_channel_layout_uninit(&stereo);
        return made >= 0 && swr_init(m_resampler) >= 0;
    }

    // From the track's time base to microseconds after the file's start: 180000 in units of
    // 1/90000 is 2000000, less m_start. The result can be negative, which is why both converters
    // raise pts to 0 at the end.
    int64_t Microseconds(int64_t timestamp, int streamIndex) const {
        return av_rescale_q(timestamp, m_format->streams[streamIndex]->time_base, AV_TIME_BASE_Q) - m_start;
    }

    // The decoded picture in RGBA; false when it lies before a seek's target.
    bool ToPicture(VideoPicture* picture) {
        int64_t pts = m_frame->best_effort_timestamp;
        // A picture without a timestamp is placed one interval after the last: 400000 + 40000
        // gives 440000.
        pts = pts != AV_NOPTS_VALUE ? Microseconds(pts, m_videoIndex) : m_lastVideoPts + m_interval;
        // Stored before the drop test, so that dropped pictures still move the estimate on.
        m_lastVideoPts = pts;
        // A picture is shown until the next: the last one before the target stays.
        if (m_skipBefore >= 0 && pts + m_interval <= m_skipBefore) return false;
        // A stream that changes its size mid-way is scaled to the size it announced.
        m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height,
                                        static_cast<AVPixelFormat>(m_frame->format), m_width, m_height,
                                        AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (m_scaler == nullptr) return false;
        // The scaler writes past the rows it is given (a row or more, by the
        // path it takes), so it scales into a frame laid out as the libraries
        // require: aligned rows and spare rows after them. The rows are then
        // packed into the picture.
        if (m_rgba == nullptr) {
            // Made at the first picture and reused, as the output size is fixed once the file is
            // open.
            m_rgba = av_frame_alloc();
            if (m_rgba == nullptr) return false;
            m_rgba->format = AV_PIX_FMT_RGBA;
            m_rgba->width = m_width;
            m_rgba->height = m_height;
            if (av_frame_get_buffer(m_rgba, 0) < 0) {
                // Leaves m_rgba null, so the next picture tries the allocation again instead of
                // scaling into a frame without a buffer.
                av_frame_free(&m_rgba);
                return false;
            }
        }
        if (sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, m_rgba->data,
                      m_rgba->linesize) != m_height)
            return false;
        const size_t size = static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4;
        picture->rgba.resize(size);
        // The alignment of 1 removes the padding between rows: at a width of 1918 each packed row
        // takes exactly 7672 bytes, whatever the frame's line size.
        av_image_copy_to_buffer(picture->rgba.data(), static_cast<int>(size), m_rgba->data, m_rgba->linesize,
                                AV_PIX_FMT_RGBA, m_width, m_height, 1);
        picture->pts = pts < 0 ? 0 : pts;
        return true;
    }

    // Resamples one decoded block into the record; false when it ends by the seek's target or
    // yields no samples.
    bool ToSound(VideoSound* sound) {
        int64_t pts = m_frame->best_effort_timestamp;
        pts = pts != AV_NOPTS_VALUE ? Microseconds(pts, m_audioIndex) : 0;
        // The block's length in microseconds: 1024 samples at 48000 a second last 21333. A block
        // that straddles the target is kept whole, so sound may begin slightly before it.
        const int64_t length = av_rescale(m_frame->nb_samples, 1000000, m_audio->sample_rate > 0 ? m_audio->sample_rate : 1);
        if (m_skipBefore >= 0 && pts + length <= m_skipBefore) return false;
        // An upper bound that includes samples still held in the resampler from earlier blocks.
        const int capacity = swr_get_out_samples(m_resampler, m_frame->nb_samples);
        if (capacity <= 0) return false;
        sound->samples.resize(static_cast<size_t>(capacity) * 2);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound->samples.data())};
        // Counts here are per channel, hence the doubling for stereo in the vector. extended_data
        // is used because it reaches all planes even when there are more channels than data has
        // room for.
        const int made = swr_convert(m_resampler, out, capacity, const_cast<const uint8_t**>(m_frame->extended_data),
                                     m_frame->nb_samples);
        if (made <= 0) return false;
        // Cut from the upper bound to what was really made; the rest would be played as silence.
        sound->samples.resize(static_cast<size_t>(made) * 2);
        sound->pts = pts < 0 ? 0 : pts;
        return true;
    }

    AVFormatContext* m_format = nullptr;
    AVIOContext* m_io = nullptr;  // over m_fd when reading a file
    int m_fd = -1;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    SwsContext* m_scaler = nullptr;
    SwrContext* m_resampler = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    AVFrame* m_rgba = nullptr;  // the scaler's output, m_width x m_height
    // -1 stands for no such track and matches no packet's stream index.
    int m_videoIndex = -1, m_audioIndex = -1;
    int32_t m_width = 0, m_height = 0;
    int64_t m_start = 0, m_duration = 0, m_interval = 40000;
    // -1 in m_skipBefore means that no seek was made, so nothing is dropped.
    int64_t m_skipBefore = -1, m_lastVideoPts = -1;
    bool m_readEnded = false, m_videoEnded = false, m_audioEnded = false;
};

}  // namespace

// The caller owns the decoder and deletes it. The source is used up even on failure: its
// descriptor is closed either with the source or by the decoder's destructor.
VideoDecoder* VideoDecoder::Open(VideoSource source, std::string* error) {
    auto* decoder = new FFmpegDecoder();
    if (!decoder->Open(std::move(source), error)) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}
