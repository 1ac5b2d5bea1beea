// PNG decoding through libpng: every colour type and bit depth comes out as
// 8-bit RGBA; reads stop at the end of the block.
#include "Graphics_API/JPEG_Main.h"

#include "Base/Debug_Console.h"
#include "MemoryManager.h"

#include <cstring>
#include <png.h>

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Deflate packs at most about 1032:1 and a pixel takes at least one bit, so a
// block this many times smaller than its pixel count cannot hold the image:
// refused before the pixels are allocated.
constexpr uint64_t kMaxPixelsPerByte = 8 * 1100;

struct PngCursor {
    const uint8_t* data;
    uint32_t size;
    uint32_t position;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* cursor = static_cast<PngCursor*>(png_get_io_ptr(png));
    if (count > cursor->size - cursor->position) png_error(png, "read past the end of the image");
    std::memcpy(out, cursor->data + cursor->position, count);
    cursor->position += static_cast<uint32_t>(count);
}

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// One decode: the read structures over a cursor.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    PngCursor cursor{};

    ~PngReader() {
        if (png != nullptr) png_destroy_read_struct(&png, &info, &endInfo);
    }
};

// Signature check, structures, header and the transforms to 8-bit RGBA.
// Returns false on any failure; must be called under the reader's setjmp.
bool SetUp(PngReader* r, const void* data, uint32_t size) {
    r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, &PngWarning);
    if (r->png == nullptr) return false;
    r->info = png_create_info_struct(r->png);
    r->endInfo = png_create_info_struct(r->png);
    if (r->info == nullptr || r->endInfo == nullptr) return false;
    return true;
}

void ReadHeader(PngReader* r, const void* data, uint32_t size) {
    r->cursor = PngCursor{static_cast<const uint8_t*>(data), size, 8};
    png_set_read_fn(r->png, &r->cursor, &ReadBytes);
    png_set_sig_bytes(r->png, 8);
    png_set_user_limits(r->png, kImageMaxSide, kImageMaxSide);
    png_read_info(r->png, r->info);
}

void SetTransforms(PngReader* r) {
    const int colourType = png_get_color_type(r->png, r->info);
    const int bitDepth = png_get_bit_depth(r->png, r->info);
    const bool palette = colourType == PNG_COLOR_TYPE_PALETTE;
    // Only a palette's transparency chunk gives alpha (the expansion takes
    // it); a grey or RGB image's keyed colour stays opaque.
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p key = nullptr;
    const bool paletteAlpha = palette && png_get_tRNS(r->png, r->info, &alphas, &alphaCount, &key) != 0 &&
                              alphaCount > 0;
    if (bitDepth == 16) png_set_strip_16(r->png);
    if (palette) png_set_palette_to_rgb(r->png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(r->png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(r->png);
    if (palette ? !paletteAlpha : (colourType & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_filler(r->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
}

bool HasSignature(const void* data, uint32_t size) {
    return data != nullptr && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool SizeAccepted(uint32_t w, uint32_t h, uint32_t size) {
    if (w == 0 || h == 0 || w > static_cast<uint32_t>(kImageMaxSide) || h > static_cast<uint32_t>(kImageMaxSide))
        return false;
    return static_cast<uint64_t>(w) * h <= static_cast<uint64_t>(size) * kMaxPixelsPerByte;
}

// The full read into a new block; null on failure.
uint8_t* ReadPNGImage(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    *width = *height = -1;
    if (!HasSignature(data, size)) {
        LogConsole.Output("Not a PNG\n");
        LogConsole.Output("ReadPNG :: a PNG error occured\n");
        return nullptr;
    }
    PngReader reader;
    uint8_t* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (!SetUp(&reader, data, size)) return nullptr;
    if (setjmp(png_jmpbuf(reader.png))) {
        MM_FREE(rows);
        MM_FREE(pixels);
        LogConsole.Output("ReadPNG :: a PNG error occured\n");
        return nullptr;
    }
    ReadHeader(&reader, data, size);
    const uint32_t w = png_get_image_width(reader.png, reader.info);
    const uint32_t h = png_get_image_height(reader.png, reader.info);
    if (!SizeAccepted(w, h, size)) png_error(reader.png, "image size refused");
    SetTransforms(&reader);
    if (png_get_rowbytes(reader.png, reader.info) != static_cast<size_t>(w) * 4)
        png_error(reader.png, "unexpected row size");
    pixels = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(w) * h * 4));
    rows = static_cast<png_bytep*>(MM_ALLOC(sizeof(png_bytep) * h));
    for (uint32_t y = 0; y < h; ++y) rows[y] = pixels + static_cast<size_t>(y) * w * 4;
    png_read_image(reader.png, rows);
    png_read_end(reader.png, nullptr);
    MM_FREE(rows);
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return pixels;
}

// The process-wide image of LoadPNGFile (main thread only).
struct PngState {
    uint8_t* pixels = nullptr;
    int32_t width = -1;
    int32_t height = -1;
};
PngState s_png;

}  // namespace

uint8_t* ReadPNG(const void* data, uint32_t size, int32_t* width, int32_t* height, bool shrink) {
    uint8_t* pixels = ReadPNGImage(data, size, width, height);
    if (pixels != nullptr && shrink) Image_ShrinkByTextureScale(pixels, width, height);
    return pixels;
}

uint8_t* LoadPNGFile(const uint8_t* data, int32_t size, int32_t* width, int32_t* height, bool shrink) {
    if (s_png.pixels == nullptr) {
        s_png.pixels = ReadPNG(data, size < 0 ? 0u : static_cast<uint32_t>(size), &s_png.width, &s_png.height, shrink);
        if (s_png.pixels == nullptr) s_png.width = s_png.height = -1;
    }
    *width = s_png.width;
    *height = s_png.height;
    return s_png.pixels;
}

void FreePNGFile() {
    MM_FREE(s_png.pixels);
    s_png = PngState{};
}

bool PNG_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    *width = *height = -1;
    if (!HasSignature(data, size)) {
        LogConsole.Output("Not a PNG\n");
        LogConsole.Output("getTextureInfo :: a PNG error occured\n");
        return false;
    }
    PngReader reader;
    if (!SetUp(&reader, data, size)) return false;
    if (setjmp(png_jmpbuf(reader.png))) {
        LogConsole.Output("getTextureInfo :: a PNG error occured\n");
        return false;
    }
    ReadHeader(&reader, data, size);
    *width = static_cast<int32_t>(png_get_image_width(reader.png, reader.info));
    *height = static_cast<int32_t>(png_get_image_height(reader.png, reader.info));
    return true;
}
