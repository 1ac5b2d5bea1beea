// Writing MP4 clips: the pictures through the MPEG-4 part 2 encoder (scaled
// from RGBA to the encoder's YUV 4:2:0), the tone through the AAC encoder,
// both interleaved by the MP4 muxer.
#include "Pack_Video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <unistd.h>

namespace Pack {

namespace {

// Encodes a clip's pictures, and a sine tone if asked for, into an MP4 file. WriteVideoClip sets
// up the muxer and encoders, writes the header, runs WritePictures and then WriteTone, and closes
// with the trailer. Both pass their frames through Drain, which moves finished packets from the
// encoder to the muxer. EncodeVideoClip wraps this in a temporary file to return bytes. This rate
// is shared by the encoder setup and the tone generator, which must agree for the pitch and length
// to come out right.
constexpr int32_t kToneRate = 44100;

// Sends a frame (null: the end) and writes every packet it gives back.
bool Drain(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    // A null frame puts the encoder into flushing mode, after which it takes no more frames, so it
    // has to be the last call for a stream.
    if (avcodec_send_frame(codec, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    for (;;) {
        const int r = avcodec_receive_packet(codec, packet);
        // Both codes are normal ends: EAGAIN means the encoder wants another frame first, and EOF
        // means it has been flushed completely.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
        if (r < 0) {
            ok = false;
            break;
        }
        // The encoder counts in its own time base, while the muxer may have chosen another for the
        // stream when the header was written. Time 3 in units of 1/10 s becomes 3072 in units of
        // 1/10240 s.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The call takes over the packet's data and leaves the packet blank, so the same one can
        // be filled again. After a failed write the loop still empties the encoder.
        if (av_interleaved_write_frame(format, packet) < 0) ok = false;
    }
    av_packet_free(&packet);
    return ok;
}

// A paint function takes precedence, and colours is then ignored.
int32_t PictureCount(const VideoClip& clip) {
    return clip.paint ? clip.pictures : static_cast<int32_t>(clip.colours.size());
}

void DrawPicture(const VideoClip& clip, int32_t index, Image* picture) {
    if (clip.paint) {
        *picture = Image(clip.width, clip.height, 0xFF000000u);
        clip.paint(index, *picture);
        return;
    }
    // Orange 0xFF8000 becomes 0xFF0080FF: red and blue change places, green stays, and alpha is
    // opaque.
    const uint32_t c = clip.colours[static_cast<size_t>(index)];
    // 0xRRGGBB to the image's 0xAABBGGRR.
    *picture = Image(clip.width, clip.height, 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
}

bool WritePictures(const VideoClip& clip, AVFormatContext* format, AVCodecContext* video, AVStream* stream) {
    // Source and target have the same size, so this changes the pixel format and not the
    // dimensions.
    SwsContext* scaler = sws_getContext(clip.width, clip.height, AV_PIX_FMT_RGBA, clip.width, clip.height,
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = clip.width;
    frame->height = clip.height;
    bool ok = scaler != nullptr && av_frame_get_buffer(frame, 0) >= 0;
    Image picture;
    for (int32_t i = 0; ok && i < PictureCount(clip); ++i) {
        DrawPicture(clip, i, &picture);
        // The encoder may still hold the buffer of the previous picture. This call gives the frame
        // its own buffer in that case, so that drawing does not alter a picture in use.
        av_frame_make_writable(frame);
        const uint8_t* source[1] = {picture.rgba.data()};
        const int stride[1] = {clip.width * 4};
        sws_scale(scaler, source, stride, 0, clip.height, frame->data, frame->linesize);
        // With a time base of 1/fps the timestamp is simply the picture index: picture 7 at 10
        // pictures a second is shown at 0.7 s.
        frame->pts = i;
        ok = Drain(format, video, stream, frame);
    }
    ok = ok && Drain(format, video, stream, nullptr);
    av_frame_free(&frame);
    sws_freeContext(scaler);
    return ok;
}

bool WriteTone(const VideoClip& clip, AVFormatContext* format, AVCodecContext* audio, AVStream* stream) {
    AVFrame* sound = av_frame_alloc();
    sound->format = AV_SAMPLE_FMT_FLTP;
    sound->sample_rate = kToneRate;
    av_channel_layout_default(&sound->ch_layout, 2);
    // The encoder sets frame_size when it is opened, so the audio context must be open before this
    // point.
    sound->nb_samples = audio->frame_size;
    bool ok = av_frame_get_buffer(sound, 0) >= 0;
    // 25 pictures at 10 a second need 110250 samples. Whole frames are sent, so with a frame size
    // of 1024 the loop writes 108 of them, or 110592 samples, and the sound runs slightly past the
    // pictures.
    const int64_t total = static_cast<int64_t>(PictureCount(clip)) * kToneRate / clip.fps;
    for (int64_t at = 0; ok && at < total; at += audio->frame_size) {
        av_frame_make_writable(sound);
        // The format is planar, with one plane per channel, and both get the same wave. The phase
        // comes from at + s, so the sine continues without a jump from frame to frame.
        for (int ch = 0; ch < 2; ++ch) {
            auto* out = reinterpret_cast<float*>(sound->data[ch]);
            for (int s = 0; s < audio->frame_size; ++s)
                out[s] = 0.5f * static_cast<float>(
                                    std::sin(2 * std::numbers::pi * clip.toneHz * static_cast<double>(at + s) / kToneRate));
        }
        sound->pts = at;
        ok = Drain(format, audio, stream, sound);
    }
    ok = ok && Drain(format, audio, stream, nullptr);
    av_frame_free(&sound);
    return ok;
}

}  // namespace

bool WriteVideoClip(const std::string& path, const VideoClip& clip) {
    // A rate of zero would also make the time base invalid and divide by zero in WriteTone.
    if (clip.width < 1 || clip.height < 1 || clip.fps < 1) return false;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) return false;
    bool ok = true;
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* videoStream = avformat_new_stream(format, nullptr);
    AVCodecContext* video = avcodec_alloc_context3(videoCodec);
    video->width = clip.width;
    video->height = clip.height;
    video->time_base = AVRational{1, clip.fps};
    video->framerate = AVRational{clip.fps, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->gop_size = 5;
    // Fixed quality in place of a target bit rate: the quantiser is held at 2, scaled to the
    // library's lambda units.
    video->flags |= AV_CODEC_FLAG_QSCALE;
    video->global_quality = FF_QP2LAMBDA * 2;
    // MP4 keeps the codec's setup data in the file header and not in the packets. The flag has to
    // be set before the encoder is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = ok && avcodec_open2(video, videoCodec, nullptr) >= 0;
    ok = ok && avcodec_parameters_from_context(videoStream->codecpar, video) >= 0;
    videoStream->time_base = video->time_base;
    AVCodecContext* audio = nullptr;
    AVStream* audioStream = nullptr;
    if (ok && clip.toneHz > 0) {
        const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        audioStream = avformat_new_stream(format, nullptr);
        audio = avcodec_alloc_context3(audioCodec);
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = kToneRate;
        av_channel_layout_default(&audio->ch_layout, 2);
        audio->bit_rate = 128000;
        audio->time_base = AVRational{1, kToneRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = ok && avcodec_open2(audio, audioCodec, nullptr) >= 0;
        ok = ok && avcodec_parameters_from_context(audioStream->codecpar, audio) >= 0;
        audioStream->time_base = audio->time_base;
    }
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    AVDictionary* options = nullptr;
    if (clip.faststart) av_dict_set(&options, "movflags", "faststart", 0);
    ok = ok && avformat_write_header(format, &options) >= 0;
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed
    // whether or not the call succeeded.
    av_dict_free(&options);
    if (ok) {
        ok = WritePictures(clip, format, video, videoStream);
        if (ok && audio != nullptr) ok = WriteTone(clip, format, audio, audioStream);
        // Once the header is written the trailer is attempted even after a failed track. The call
        // stands before ok so that it is not skipped.
        ok = av_write_trailer(format) >= 0 && ok;
    }
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format->pb != nullptr) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

std::vector<uint8_t> EncodeVideoClip(const VideoClip& clip) {
    // The muxer seeks back to write the index, so the clip goes through a file.
    std::string path = (std::filesystem::temp_directory_path() / "zentrik-clip-XXXXXX.mp4").string();
    // The 4 is the length of ".mp4", which lets mkstemps find the X characters before it. It
    // creates the file to reserve the name; the descriptor is closed because the muxer opens the
    // path itself.
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0) return {};
    close(fd);
    std::vector<uint8_t> bytes;
    if (WriteVideoClip(path, clip)) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(path.c_str());
    return bytes;
}

// Two colours with picturesEach = 3 give six pictures. Size and rate keep the defaults of
// VideoClip.
VideoClip ColourClip(std::initializer_list<uint32_t> colours, int32_t picturesEach, double toneHz) {
    VideoClip clip;
    for (uint32_t c : colours)
        for (int32_t i = 0; i < picturesEach; ++i) clip.colours.push_back(c);
    clip.toneHz = toneHz;
    return clip;
}

}  // namespace Pack
