// Fuzz target: any bytes as a video file, opened and decoded by the media
// adapter over libav as the video player reads a file (through its
// descriptor, MP4 and QuickTime containers only). Up to 48 decode steps run
// from the start, then a seek to the middle and 16 more. Files whose
// pictures pass 2^20 pixels are opened but not decoded: a picture of the
// largest size allowed (16384 a side) takes 1 GiB. A damaged file must fail
// cleanly; every picture must be its announced size.
#include "FuzzSupport.h"

#include "IO/iPad/VideoDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int64_t kMostPixels = int64_t{1} << 20;

void Decode(VideoDecoder& decoder, int32_t steps) {
    VideoPicture picture;
    VideoSound sound;
    std::string error;
    for (int32_t i = 0; i < steps; ++i) {
        const VideoDecoder::Step step = decoder.Next(&picture, &sound, &error);
        if (step == VideoDecoder::kEnd || step == VideoDecoder::kFailed) return;
        if (step == VideoDecoder::kPicture &&
            picture.rgba.size() != static_cast<size_t>(decoder.Width()) * static_cast<size_t>(decoder.Height()) * 4)
            std::abort();
        if (step == VideoDecoder::kSound && sound.samples.size() % 2 != 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    VideoSource source;
    source.fd = memfd_create("fuzz-video", MFD_CLOEXEC);
    if (source.fd < 0 || write(source.fd, data, size) != static_cast<ssize_t>(size) ||
        lseek(source.fd, 0, SEEK_SET) != 0)
        std::abort();
    std::string error;
    std::unique_ptr<VideoDecoder> decoder(VideoDecoder::Open(std::move(source), &error));
    if (!decoder) return 0;
    if (decoder->HasVideo() && int64_t{decoder->Width()} * decoder->Height() > kMostPixels) return 0;
    Decode(*decoder, 48);
    if (decoder->Seek(decoder->Duration() / 2)) Decode(*decoder, 16);
    return 0;
}
