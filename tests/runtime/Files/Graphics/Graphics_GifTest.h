// Reading GIFs back in tests with giflib's own decoder, from bytes in memory.
#pragma once
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace giftest {

// A decoded GIF (giflib's own reader over bytes in memory).
struct Decoded {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    GifFileType* gif = nullptr;

    explicit Decoded(std::vector<uint8_t> data) : bytes(std::move(data)) {
        int error = 0;
        gif = DGifOpen(this, Read, &error);
        if (gif && DGifSlurp(gif) != GIF_OK) {
            DGifCloseFile(gif, &error);
            gif = nullptr;
        }
    }
    ~Decoded() {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
    static int Read(GifFileType* gif, GifByteType* out, int count) {
        auto* self = static_cast<Decoded*>(gif->UserData);
        const size_t n = std::min<size_t>(static_cast<size_t>(count), self->bytes.size() - self->at);
        std::memcpy(out, self->bytes.data() + self->at, n);
        self->at += n;
        return static_cast<int>(n);
    }
    // The colour of a frame's pixel through the frame's colour map.
    void Colour(int32_t frame, int32_t x, int32_t y, int32_t out[3]) const {
        const SavedImage& image = gif->SavedImages[frame];
        const GifByteType index = image.RasterBits[y * image.ImageDesc.Width + x];
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        out[0] = map->Colors[index].Red;
        out[1] = map->Colors[index].Green;
        out[2] = map->Colors[index].Blue;
    }
    GifByteType Index(int32_t frame, int32_t x, int32_t y) const {
        const SavedImage& image = gif->SavedImages[frame];
        return image.RasterBits[y * image.ImageDesc.Width + x];
    }
};

}  // namespace giftest
