// The writer's image encoders (see Pack_Image.h).
#include "Pack_Image.h"

#include <bzlib.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <map>
#include <png.h>
#include <stdexcept>

namespace Pack {

// The pixel count is multiplied as size_t, so a large page does not overflow 32 bits. The vector
// starts zeroed and FillRect then paints it whole.
Image::Image(int32_t w, int32_t h, uint32_t fill) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4) {
    FillRect(0, 0, w, h, fill);
}

// There is no bounds check here, so x and y must lie inside the image. FillRect tests each pixel
// before it calls this. The colour 0xFF0000FF is stored as the bytes FF 00 00 FF, opaque red.
void Image::Set(int32_t x, int32_t y, uint32_t colour) {
    uint8_t* p = At(x, y);
    p[0] = colour & 0xFF, p[1] = (colour >> 8) & 0xFF, p[2] = (colour >> 16) & 0xFF, p[3] = colour >> 24;
}

// The rectangle is clipped pixel by pixel, so it may hang over an edge or miss the image entirely.
// On a 4-pixel-wide image, x = -1 and w = 3 paint columns 0 and 1. A zero or negative w or h
// paints nothing.
void Image::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    for (int32_t j = y; j < y + h; ++j)
        for (int32_t i = x; i < x + w; ++i)
            if (i >= 0 && j >= 0 && i < width && j < height) Set(i, j, colour);
}

// ---------------------------------------------------------------------------
// PNG

namespace {

// libpng hands over the file in pieces, in order. The io pointer is the output vector that
// EncodePNG registered with png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// There is nothing to flush in a vector, but the callback must still be supplied: given null,
// libpng falls back to its own flush, which treats the io pointer as a FILE.
void PngFlush(png_structp) {}

// Packs the four bytes with red lowest, the same order Image::Set unpacks. Alpha is widened to
// unsigned before the shift because its top bit would land in the sign bit of an int.
uint32_t PixelWord(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

}  // namespace

std::vector<uint8_t> EncodePNG(const Image& image, int bitDepth, int colourType, bool interlaced) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here instead of returning a code. The write struct is
    // freed and the failure goes on to the caller as an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, &PngWrite, &PngFlush);
    png_set_IHDR(png, info, image.width, image.height, bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Rows in the target layout, built from the RGBA pixels.
    const int channels = colourType == PNG_COLOR_TYPE_RGBA ? 4 : colourType == PNG_COLOR_TYPE_RGB ? 3
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // Stays empty unless the target is a palette image. Entries are distinct and stand in order of
    // first appearance, and the row loop below looks pixels up in this same order.
    std::vector<uint32_t> palette;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        std::map<uint32_t, int> seen;
        for (int32_t i = 0; i < image.width * image.height; ++i) {
            const uint32_t c = PixelWord(image.rgba.data() + i * 4);
            // emplace succeeds just for a colour not met before, so the map and the palette grow
            // together. Pixels A, B, A give the palette A, B. A palette of more than 256 entries
            // is refused by libpng in png_set_PLTE, which takes the error path above.
            if (seen.emplace(c, static_cast<int>(palette.size())).second) palette.push_back(c);
        }
        std::vector<png_color> colours;
        std::vector<png_byte> alphas;
        bool anyAlpha = false;
        for (uint32_t c : palette) {
            colours.push_back(png_color{static_cast<png_byte>(c), static_cast<png_byte>(c >> 8),
                                        static_cast<png_byte>(c >> 16)});
            alphas.push_back(static_cast<png_byte>(c >> 24));
            anyAlpha |= (c >> 24) != 255;
        }
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        // Alphas run parallel to the palette entries. With all colours opaque the chunk is left
        // out, since readers take entries without one as opaque.
        if (anyAlpha) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
    // Writes the chunks that precede the pixel data, so the header, palette and transparency must
    // all be set by now.
    png_write_info(png, info);
    // Samples are scaled from 0..255 to 0..maxValue, rounding down. At 4 bits 128 becomes 128 * 15
    // / 255 = 7; at 16 bits it becomes 32896; at 8 bits it is unchanged.
    const int maxValue = (1 << bitDepth) - 1;
    // A row is padded to a whole byte. Five grey pixels of 2 bits take 10 bits, and (10 + 7) / 8
    // gives 2 bytes.
    const size_t rowBytes = (static_cast<size_t>(image.width) * channels * bitDepth + 7) / 8;
    // The zero fill matters: samples narrower than a byte are ORed into place below.
    std::vector<uint8_t> rows(rowBytes * image.height);
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = rows.data() + rowBytes * y;
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            int values[4];
            int n = 0;
            if (colourType == PNG_COLOR_TYPE_PALETTE) {
                uint32_t c = PixelWord(p);
                // Palette entries are distinct, so exactly one matches and n ends at 1. The index
                // is stored as it is, without the scaling that colour samples get.
                for (size_t i = 0; i < palette.size(); ++i)
                    if (palette[i] == c) values[n++] = static_cast<int>(i);
            } else if (channels >= 3) {
                for (int c = 0; c < channels; ++c) values[n++] = p[c] * maxValue / 255;
            } else {
                values[n++] = p[0] * maxValue / 255;
                if (channels == 2) values[n++] = p[3] * maxValue / 255;
            }
            for (int c = 0; c < n; ++c) {
                // Position of the sample in bits from the start of the row. At depths of 8 and 16
                // it falls on a byte boundary.
                const size_t bit = (static_cast<size_t>(x) * channels + c) * bitDepth;
                if (bitDepth == 16) {
                    // PNG stores 16-bit samples high byte first.
                    row[bit / 8] = static_cast<uint8_t>(values[c] >> 8);
                    row[bit / 8 + 1] = static_cast<uint8_t>(values[c]);
                } else if (bitDepth == 8) {
                    row[bit / 8] = static_cast<uint8_t>(values[c]);
                } else {
                    // The leftmost pixel takes the high bits of a byte. At 2 bits, pixel 1 starts
                    // at bit 2 and is shifted left by 8 - 2 - 2 = 4; pixel 3 is shifted by 0.
                    row[bit / 8] |= static_cast<uint8_t>(values[c] << (8 - bitDepth - bit % 8));
                }
            }
        }
    }
    std::vector<png_bytep> pointers(image.height);
    for (int32_t y = 0; y < image.height; ++y) pointers[y] = rows.data() + rowBytes * y;
    // Takes the whole image at once so that libpng can make the Adam7 passes itself when
    // interlacing is on. The pointers refer into rows, which must not be resized before this call.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---------------------------------------------------------------------------
// QOI-style

namespace {

// Low byte first, whatever the byte order of the host.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The op stream, mirroring the decoder: index and run ops never store into
// the table; difference and explicit ops store the pixel they produce.
std::vector<uint8_t> EncodeOps(const Image& image) {
    std::vector<uint8_t> out;
    // Encoder and decoder must start from the same state: a zeroed table and opaque black as the
    // previous pixel. An image that opens with opaque black therefore opens with a run.
    uint8_t table[64][4] = {};
    uint8_t cur[4] = {0, 0, 0, 255};
    uint32_t run = 0;
    // Emits the pending run, split into ops of at most 8224 pixels. Lengths 1 to 32 fit one byte;
    // longer ones store length - 33 in 13 bits over two bytes. A run of 300 gives 267 = 0x10B,
    // written as 0x61 0x0B. It does nothing when no run is pending.
    auto flushRun = [&]() {
        while (run > 0) {
            const uint32_t n = run > 8224 ? 8224 : run;
            if (n <= 32) {
                out.push_back(static_cast<uint8_t>(0x40 | (n - 1)));
            } else {
                const uint32_t v = n - 33;
                out.push_back(static_cast<uint8_t>(0x60 | (v >> 8)));
                out.push_back(static_cast<uint8_t>(v & 0xFF));
            }
            run -= n;
        }
    };
    const size_t count = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* px = image.rgba.data() + i * 4;
        if (std::memcmp(px, cur, 4) == 0) {
            ++run;
            continue;
        }
        // The run repeats the previous pixel, so it has to be written before any op that changes
        // cur.
        flushRun();
        // The slot is the low six bits of the four channels XORed together. The decoder must
        // compute the same slot when it stores a pixel, or later index ops would fetch the wrong
        // colour.
        const int hash = (px[0] ^ px[1] ^ px[2] ^ px[3]) & 63;
        if (std::memcmp(table[hash], px, 4) == 0) {
            // A slot number is below 64, so the op byte has its top two bits clear, which sets it
            // apart from the other ops.
            out.push_back(static_cast<uint8_t>(hash));
            std::memcpy(cur, px, 4);
            continue;
        }
        int d[4];
        // Differences wrap modulo 256 and are read as signed: going from 255 to 1 counts as +2,
        // not -254. The small ops can thus be used across the wrap.
        for (int c = 0; c < 4; ++c) d[c] = static_cast<int8_t>(static_cast<uint8_t>(px[c] - cur[c]));
        auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
        // The ops are tried from shortest to longest. This one packs three 2-bit two's complement
        // differences into a byte: (1, -1, 0) becomes 0x80 | 0x10 | 0x0C = 0x9C.
        if (d[3] == 0 && in(d[0], -2, 1) && in(d[1], -2, 1) && in(d[2], -2, 1)) {
            out.push_back(static_cast<uint8_t>(0x80 | (d[0] & 3) << 4 | (d[1] & 3) << 2 | (d[2] & 3)));
        } else if (d[3] == 0 && in(d[0], -16, 15) && in(d[1], -8, 7) && in(d[2], -8, 7)) {
            // Two bytes: five bits of red difference in the tag byte, then four each for green and
            // blue.
            out.push_back(static_cast<uint8_t>(0xC0 | (d[0] & 31)));
            out.push_back(static_cast<uint8_t>((d[1] & 15) << 4 | (d[2] & 15)));
        } else if (in(d[0], -16, 15) && in(d[1], -16, 15) && in(d[2], -16, 15) && in(d[3], -16, 15)) {
            // Four 5-bit differences, 20 bits spread over the low half of the tag and two more
            // bytes. Differences (-1, 2, 0, 3) are written as 0xEF 0x88 0x03.
            const uint32_t r = d[0] & 31, g = d[1] & 31, b = d[2] & 31, a = d[3] & 31;
            out.push_back(static_cast<uint8_t>(0xE0 | r >> 1));
            out.push_back(static_cast<uint8_t>((r & 1) << 7 | g << 2 | b >> 3));
            out.push_back(static_cast<uint8_t>((b & 7) << 5 | a));
        } else {
            // The low four bits of the tag flag the channels that changed, red as 8 down to alpha
            // as 1. Their new values follow in full, not as differences. A change in red and alpha
            // gives 0xF9 and two bytes.
            uint8_t tag = 0xF0;
            for (int c = 0; c < 4; ++c)
                if (d[c] != 0) tag |= static_cast<uint8_t>(8 >> c);
            out.push_back(tag);
            for (int c = 0; c < 4; ++c)
                if (d[c] != 0) out.push_back(px[c]);
        }
        std::memcpy(cur, px, 4);
        std::memcpy(table[hash], px, 4);
    }
    // An image that ends in a run leaves it pending when the loop is done.
    flushRun();
    return out;
}

// Twelve bytes: magic, 16-bit width, 16-bit height, size word. Dimensions must stay below 65536,
// since just their low 16 bits are stored.
std::vector<uint8_t> Header(uint32_t magic, const Image& image, uint32_t sizeWord) {
    std::vector<uint8_t> out;
    Put32(out, magic);
    out.push_back(static_cast<uint8_t>(image.width)), out.push_back(static_cast<uint8_t>(image.width >> 8));
    out.push_back(static_cast<uint8_t>(image.height)), out.push_back(static_cast<uint8_t>(image.height >> 8));
    Put32(out, sizeWord);
    return out;
}

}  // namespace

// The size word differs between the two forms. Plain counts the ops without the header; packed
// counts the whole plain form, header included, before compression. With 100 bytes of ops the
// words are 100 and 112.
std::vector<uint8_t> EncodeQOIF(const Image& image, bool packed) {
    const std::vector<uint8_t> ops = EncodeOps(image);
    std::vector<uint8_t> plain = Header(0x716F6966u, image, static_cast<uint32_t>(ops.size()));
    plain.insert(plain.end(), ops.begin(), ops.end());
    if (!packed) return plain;
    // bzip2 asks for room of the input size plus 1% plus 600 bytes to be sure the result fits. The
    // call then replaces length with the size really used, and just that much of body is copied
    // out.
    unsigned int length = static_cast<unsigned int>(plain.size() + plain.size() / 100 + 600);
    std::vector<uint8_t> body(length);
    if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(body.data()), &length, reinterpret_cast<char*>(plain.data()),
                                 static_cast<unsigned int>(plain.size()), 9, 0, 0) != BZ_OK)
        throw std::runtime_error("bzip2 packing failed");
    std::vector<uint8_t> out = Header(0x716F7A32u, image, static_cast<uint32_t>(plain.size()));
    out.insert(out.end(), body.begin(), body.begin() + length);
    return out;
}

// ---------------------------------------------------------------------------
// JPEG

namespace {
// base must stay the first member: libjpeg knows only the jpeg_error_mgr pointer, and JpegFailExit
// casts it back to the whole struct to reach jump.
struct JpegFail {
    jpeg_error_mgr base;
    jmp_buf jump;
};
// libjpeg's own error_exit ends the process, and a replacement must not return to the library,
// hence the jump.
void JpegFailExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFail*>(info->err)->jump, 1); }
}  // namespace

std::vector<uint8_t> EncodeJPEG(const Image& image, int quality, bool grey) {
    jpeg_compress_struct info;
    JpegFail error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = &JpegFailExit;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The jump target has to be set before the first libjpeg call that can fail, as JpegFailExit
    // jumps through it.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw std::runtime_error("JPEG encoding failed");
    }
    jpeg_create_compress(&info);
    // libjpeg allocates the output and replaces it as it grows, so buffer and size hold their
    // final values after jpeg_finish_compress. The memory is the caller's to free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Derives the defaults from in_color_space, which must be set first. Quality comes afterwards,
    // because the defaults include their own quantisation tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Sized for RGB; a grey image uses the first third. Alpha is dropped in both cases.
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
    // next_scanline is advanced by jpeg_write_scanlines, which is what ends the loop.
    while (info.next_scanline < info.image_height) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, static_cast<int32_t>(info.next_scanline));
            if (grey) row[x] = p[0];
            else row[x * 3] = p[0], row[x * 3 + 1] = p[1], row[x * 3 + 2] = p[2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// ---------------------------------------------------------------------------
// GIF

namespace {
// giflib expects the number of bytes taken; any other value counts as a write error. UserData is
// the vector passed to EGifOpen.
int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}
}  // namespace

std::vector<uint8_t> EncodeGIF(const Image& image, int transparentIndex, int screenWidth, int screenHeight,
                               int left, int top) {
    std::vector<uint32_t> colours;
    std::vector<GifPixelType> indices(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < indices.size(); ++i) {
        const uint8_t* p = image.rgba.data() + i * 4;
        // Fully transparent pixels take no colour entry. With no transparent index they are
        // treated as ordinary colours, and alpha is ignored.
        if (p[3] == 0 && transparentIndex >= 0) {
            indices[i] = static_cast<GifPixelType>(transparentIndex);
            continue;
        }
        const uint32_t c = p[0] | p[1] << 8 | p[2] << 16;
        size_t k = 0;
        while (k < colours.size() && colours[k] != c) ++k;
        if (k == colours.size()) colours.push_back(c);
        // The transparent index is kept free for transparent pixels.
        indices[i] = static_cast<GifPixelType>(k);
    }
    // GIF colour tables have a power-of-two size, and this one must also contain the transparent
    // index. Three colours with index 7 need 4 entries, but the size grows to 8.
    int mapSize = 2;
    const int needed = static_cast<int>(colours.size()) + (transparentIndex >= 0 ? 1 : 0);
    while (mapSize < needed || mapSize <= transparentIndex) mapSize *= 2;
    // Thrown before the map and the GIF are allocated, so there is nothing to release. It also
    // stops indices that no longer fit a byte from being used.
    if (mapSize > 256) throw std::runtime_error("GIF: too many colours");
    // Shift colour indices past the transparent index.
    if (transparentIndex >= 0)
        for (size_t i = 0; i < indices.size(); ++i) {
            const uint8_t* p = image.rgba.data() + i * 4;
            // Transparent pixels already hold their final index and must not be shifted. With
            // transparent index 1, colours 0, 1, 2 become 0, 2, 3.
            if (!(p[3] == 0) && indices[i] >= transparentIndex) ++indices[i];
        }
    ColorMapObject* map = GifMakeMapObject(mapSize, nullptr);
    for (size_t k = 0; k < colours.size(); ++k) {
        // Same shift as for the pixels above; the two must agree or the pixels would show a
        // neighbouring colour.
        const size_t slot = transparentIndex >= 0 && static_cast<int>(k) >= transparentIndex ? k + 1 : k;
        map->Colors[slot] = GifColorType{static_cast<GifByteType>(colours[k]), static_cast<GifByteType>(colours[k] >> 8),
                                         static_cast<GifByteType>(colours[k] >> 16)};
    }
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, &GifWrite, &error);
    // Selects GIF89a, which the transparency extension needs. The signature goes out with the
    // screen descriptor, so this must come before it.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screenWidth ? screenWidth : image.width, screenHeight ? screenHeight : image.height, 8, 0,
                      map);
    if (transparentIndex >= 0) {
        // Graphic control block: the flag for a transparent colour, two bytes of zero delay, then
        // the index. It applies to the image that follows, so it precedes the image descriptor.
        const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(transparentIndex)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    // The null map makes the image use the screen's colour table.
    EGifPutImageDesc(gif, left, top, image.width, image.height, false, nullptr);
    for (int32_t y = 0; y < image.height; ++y)
        EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * image.width, image.width);
    // Closing writes the trailer, so out is complete only after this call.
    EGifCloseFile(gif, &error);
    // giflib keeps its own copy of the screen map, so this one is still ours to free.
    GifFreeMapObject(map);
    return out;
}

}  // namespace Pack
