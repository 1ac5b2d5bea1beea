// Test clips made at test time with libavcodec's own encoders: MPEG-4 part 2
// pictures of known colours (one colour per picture) in an MP4 file, with an
// optional AAC sine tone.
#pragma once
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace videotest {

// Playing time is the number of colours divided by fps, so 20 colours at the default 10 pictures a
// second last 2 seconds.
struct Clip {
    int width = 32, height = 24, fps = 10;
    std::vector<uint32_t> colours;  // one 0xRRGGBB per picture
    double toneHz = 0;              // 0: no sound track
    bool faststart = false;         // the index before the pictures (read in one pass, as a stream is)
};

namespace detail {

// Feeds one frame to the encoder, then writes out whatever packets it has ready, which may be none
// or several. A null frame flushes the encoder, so it must be the last one sent to that codec.
inline bool Drain(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    for (;;) {
        const int r = avcodec_receive_packet(codec, packet);
        // Both codes are normal ends: EAGAIN means the encoder wants another frame first, EOF that
        // a flush has handed over its last packet.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
        if (r < 0) {
            ok = false;
            break;
        }
        // The encoder counts in its own time base, while the muxer may pick another for the stream
        // when the header is written. With 1/10 and 1/10240, picture 3 goes from 3 to 3072.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves the packet blank for reuse. It orders
        // packets by time across streams, which lets WriteClip encode all pictures before any
        // sound.
        if (av_interleaved_write_frame(format, packet) < 0) ok = false;
    }
    av_packet_free(&packet);
    return ok;
}

}  // namespace detail

// Writes the clip; false when any step fails.
inline bool WriteClip(const std::string& path, const Clip& clip) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) return false;
    bool ok = true;
    // Pictures.
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* videoStream = avformat_new_stream(format, nullptr);
    AVCodecContext* video = avcodec_alloc_context3(videoCodec);
    video->width = clip.width;
    video->height = clip.height;
    video->time_base = AVRational{1, clip.fps};
    video->framerate = AVRational{clip.fps, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    // A key picture comes at least every 5 pictures, so a seek has few pictures to decode through.
    video->gop_size = 5;
    video->flags |= AV_CODEC_FLAG_QSCALE;
    // With the QSCALE flag this fixes the quantiser at 2, fine enough to keep the colours close to
    // those asked for.
    video->global_quality = FF_QP2LAMBDA * 2;
    // MP4 keeps the codec's setup data in the file header. The flag has to be set before the
    // encoder is opened, and the parameters copied after, to carry that data.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = ok && avcodec_open2(video, videoCodec, nullptr) >= 0;
    ok = ok && avcodec_parameters_from_context(videoStream->codecpar, video) >= 0;
    videoStream->time_base = video->time_base;
    // Sound.
    AVCodecContext* audio = nullptr;
    AVStream* audioStream = nullptr;
    // Without a tone, audio stays null, which later skips the sound loop. The stream has to be
    // added here, before the header is written.
    if (ok && clip.toneHz > 0) {
        const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        audioStream = avformat_new_stream(format, nullptr);
        audio = avcodec_alloc_context3(audioCodec);
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = 44100;
        av_channel_layout_default(&audio->ch_layout, 2);
        audio->bit_rate = 128000;
        audio->time_base = AVRational{1, 44100};
        if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = ok && avcodec_open2(audio, audioCodec, nullptr) >= 0;
        ok = ok && avcodec_parameters_from_context(audioStream->codecpar, audio) >= 0;
        audioStream->time_base = audio->time_base;
    }
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    AVDictionary* options = nullptr;
    if (clip.faststart) av_dict_set(&options, "movflags", "faststart", 0);
    ok = ok && avformat_write_header(format, &options) >= 0;
    av_dict_free(&options);
    if (ok) {
        SwsContext* scaler = sws_getContext(clip.width, clip.height, AV_PIX_FMT_RGBA, clip.width, clip.height,
                                            AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = clip.width;
        frame->height = clip.height;
        av_frame_get_buffer(frame, 0);
        std::vector<uint8_t> rgba(static_cast<size_t>(clip.width) * clip.height * 4);
        for (size_t i = 0; ok && i < clip.colours.size(); ++i) {
            const uint32_t c = clip.colours[i];
            for (size_t p = 0; p < rgba.size(); p += 4) {
                rgba[p] = static_cast<uint8_t>(c >> 16);
                rgba[p + 1] = static_cast<uint8_t>(c >> 8);
                rgba[p + 2] = static_cast<uint8_t>(c);
                rgba[p + 3] = 255;
            }
            // The encoder may still hold a reference to the last picture's buffer; this gives the
            // frame its own copy before it is overwritten.
            av_frame_make_writable(frame);
            const uint8_t* source[1] = {rgba.data()};
            const int stride[1] = {clip.width * 4};
            sws_scale(scaler, source, stride, 0, clip.height, frame->data, frame->linesize);
            // Time stamps count pictures: number 15 at 10 a second is shown at 1.5 s.
            frame->pts = static_cast<int64_t>(i);
            ok = detail::Drain(format, video, videoStream, frame);
        }
        ok = ok && detail::Drain(format, video, videoStream, nullptr);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        if (ok && audio != nullptr) {
            AVFrame* sound = av_frame_alloc();
            sound->format = AV_SAMPLE_FMT_FLTP;
            sound->sample_rate = 44100;
            av_channel_layout_default(&sound->ch_layout, 2);
            // The encoder sets frame_size when it is opened, and each full frame must hold that
            // many samples.
            sound->nb_samples = audio->frame_size;
            av_frame_get_buffer(sound, 0);
            // 20 pictures at 10 a second need 88200 samples. The loop sends whole frames, so with
            // 1024 samples each it sends 87, or 89088 samples, slightly longer than the pictures.
            const int64_t total = static_cast<int64_t>(clip.colours.size()) * 44100 / clip.fps;
            for (int64_t at = 0; ok && at < total; at += audio->frame_size) {
                av_frame_make_writable(sound);
                for (int ch = 0; ch < 2; ++ch) {
                    auto* out = reinterpret_cast<float*>(sound->data[ch]);
                    for (int s = 0; s < audio->frame_size; ++s)
                        out[s] = 0.5f * static_cast<float>(std::sin(2 * M_PI * clip.toneHz * (at + s) / 44100.0));
                }
                sound->pts = at;
                ok = detail::Drain(format, audio, audioStream, sound);
            }
            ok = ok && detail::Drain(format, audio, audioStream, nullptr);
            av_frame_free(&sound);
        }
        // The trailer is written even after a failed picture or sound, since the header already
        // was; testing ok last keeps the call from being skipped.
        ok = av_write_trailer(format) >= 0 && ok;
    }
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // Freeing the format context does not close the file, so it is closed first; pb is null if it
    // was never opened.
    if (format->pb != nullptr) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

// The clip of n pictures of each colour in turn.
inline Clip Colours(std::initializer_list<uint32_t> colours, int picturesEach, double toneHz) {
    Clip clip;
    for (uint32_t c : colours)
        for (int i = 0; i < picturesEach; ++i) clip.colours.push_back(c);
    clip.toneHz = toneHz;
    return clip;
}

}  // namespace videotest
