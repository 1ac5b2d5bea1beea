// The writer's image encoders: texture pages and test fixtures as PNG, the
// engine's QOI-style format (plain or packed with bzip2), JPEG and GIF.
// Pixels are 8-bit RGBA, rows top first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Pack {

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4

    Image() = default;
    Image(int32_t w, int32_t h, uint32_t fill = 0);
    uint8_t* At(int32_t x, int32_t y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* At(int32_t x, int32_t y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    // Colour as 0xAABBGGRR (red in the low byte, as the engine stores pixels).
    void Set(int32_t x, int32_t y, uint32_t colour);
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
};

// PNG of the given bit depth and colour type (libpng's PNG_COLOR_TYPE_*
// values); the default is 8-bit RGBA. Other types are made from the RGBA
// pixels (grey from red, palette from the distinct colours).
std::vector<uint8_t> EncodePNG(const Image& image, int bitDepth = 8, int colourType = 6, bool interlaced = false);
// The QOI-style op stream behind a 12-byte header; packed wraps it in bzip2.
std::vector<uint8_t> EncodeQOIF(const Image& image, bool packed = false);
// Baseline JPEG, RGB (or grey when grey is set).
std::vector<uint8_t> EncodeJPEG(const Image& image, int quality = 95, bool grey = false);
// GIF of the pixels' distinct colours (at most 256); pixels of alpha 0 use
// the transparent index when transparentIndex >= 0. The image sits at
// (left, top) of a screen of screenWidth x screenHeight (0: the image's size).
std::vector<uint8_t> EncodeGIF(const Image& image, int transparentIndex = -1, int screenWidth = 0,
                               int screenHeight = 0, int left = 0, int top = 0);

}  // namespace Pack
