// GIF decoding through giflib: the first image, placed at its offset on the
// logical screen and clipped to it; indexes outside the colour map and the
// graphics-control block's transparent index give transparent pixels. The
// whole file must read to its trailer: the images after the first are
// decoded a row at a time into one line and dropped. The work is bounded by
// the data: a screen or image larger than the file could fill is refused
// before anything is allocated, and an image whose data ends stops the
// decode.
#include "Graphics_API/JPEG_Main.h"

#include "Base/Debug_Console.h"
#include "MemoryManager.h"

#include <cstring>
#include <gif_lib.h>

namespace {

struct GifCursor {
    const uint8_t* data;
    uint32_t size;
    uint32_t position;
};

// Copies the bytes asked for only when that many remain.
int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
    auto* cursor = static_cast<GifCursor*>(gif->UserData);
    if (count < 0 || static_cast<uint32_t>(count) > cursor->size - cursor->position) return 0;
    std::memcpy(out, cursor->data + cursor->position, static_cast<size_t>(count));
    cursor->position += static_cast<uint32_t>(count);
    return count;
}

GifFileType* Open(GifCursor* cursor, const void* data, uint32_t size) {
    if (data == nullptr || size < 6) return nullptr;
    *cursor = GifCursor{static_cast<const uint8_t*>(data), size, 0};
    int error = 0;
    return DGifOpen(cursor, &ReadBytes, &error);
}

void Close(GifFileType* gif) {
    int error = 0;
    DGifCloseFile(gif, &error);
}

bool SideAccepted(int side) { return side > 0 && side <= kImageMaxSide; }

// An LZW code of at most 12 bits stands for at most 4096 pixels, so a byte of
// image data gives fewer than 4096 x 8 / 12 pixels. A screen or image of more
// pixels than 4096 per byte of the whole file cannot be covered by its data.
constexpr int64_t kMaxPixelsPerByte = 4096;

bool AreaAccepted(int width, int height, uint32_t size) {
    return static_cast<int64_t>(width) * height <= kMaxPixelsPerByte * size;
}

// Gives each transparent pixel the average colour of its opaque neighbours.
void Bleed(uint8_t* pixels, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
            if (p[3] != 0) continue;
            int32_t r = 0, g = 0, b = 0, n = 0;
            for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
                if (ny < 0 || ny >= h) continue;
                for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || nx >= w) continue;
                    const uint8_t* q = pixels + (static_cast<size_t>(ny) * w + nx) * 4;
                    if (q[3] == 0) continue;
                    r += q[0], g += q[1], b += q[2], ++n;
                }
            }
            if (n == 0) continue;
            p[0] = static_cast<uint8_t>(r / n), p[1] = static_cast<uint8_t>(g / n), p[2] = static_cast<uint8_t>(b / n);
        }
    }
}

// Reads records up to the first image's descriptor, keeping the transparent
// index of the graphics-control blocks before it. False when there is none.
bool FindFirstImage(GifFileType* gif, int32_t* transparent) {
    *transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) == GIF_OK;
        if (type != EXTENSION_RECORD_TYPE) return false;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
        bool first = true;
        while (block != nullptr) {
            if (first && code == GRAPHICS_EXT_FUNC_CODE && block[0] == 4 && (block[1] & 1) != 0)
                *transparent = block[4];
            first = false;
            if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
        }
    }
}

// Decodes the current image's rows into one line, dropping them.
bool SkipImage(GifFileType* gif, uint32_t size) {
    const int32_t w = gif->Image.Width, h = gif->Image.Height;
    if (!SideAccepted(w) || !SideAccepted(h) || !AreaAccepted(w, h, size)) return false;
    auto* line = static_cast<GifPixelType*>(MM_ALLOC(static_cast<size_t>(w)));
    bool ok = true;
    for (int32_t row = 0; row < h && ok; ++row) ok = DGifGetLine(gif, line, w) == GIF_OK;
    MM_FREE(line);
    return ok;
}

// Reads the records after the first image up to the trailer; false on any
// damage on the way, as reading the whole file would meet it.
bool ReadToTrailer(GifFileType* gif, uint32_t size) {
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        if (type == TERMINATE_RECORD_TYPE) return true;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK || !SkipImage(gif, size)) return false;
            continue;
        }
        if (type != EXTENSION_RECORD_TYPE) return false;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
        while (block != nullptr)
            if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    }
}

}  // namespace

uint8_t* ReadGIF(const void* data, uint32_t size, int32_t* width, int32_t* height, bool, bool bleed) {
    *width = *height = -1;
    GifCursor cursor;
    GifFileType* gif = Open(&cursor, data, size);
    int32_t transparent = -1;
    if (gif == nullptr || !SideAccepted(gif->SWidth) || !SideAccepted(gif->SHeight) ||
        !AreaAccepted(gif->SWidth, gif->SHeight, size) || !FindFirstImage(gif, &transparent) ||
        !SideAccepted(gif->Image.Width) || !SideAccepted(gif->Image.Height) ||
        !AreaAccepted(gif->Image.Width, gif->Image.Height, size)) {
        if (gif != nullptr) Close(gif);
        LogConsole.Output("ReadGIF :: a GIF error occured\n");
        return nullptr;
    }
    const int32_t w = gif->SWidth, h = gif->SHeight;
    auto* pixels = static_cast<uint8_t*>(MM_CALLOC(static_cast<size_t>(w) * h * 4));
    const ColorMapObject* map = gif->SColorMap != nullptr ? gif->SColorMap : gif->Image.ColorMap;
    if (map == nullptr) {
        // Nothing to colour with: the block stays zero once the file reads whole.
        const bool whole = SkipImage(gif, size) && ReadToTrailer(gif, size);
        Close(gif);
        if (!whole) {
            MM_FREE(pixels);
            LogConsole.Output("ReadGIF :: a GIF error occured\n");
            return nullptr;
        }
        *width = w;
        *height = h;
        return pixels;
    }
    const GifImageDesc image = gif->Image;
    auto* line = static_cast<GifPixelType*>(MM_ALLOC(static_cast<size_t>(image.Width)));
    // Rows arrive in the interlaced order when the image is interlaced.
    static const int32_t kStart[4] = {0, 4, 2, 1};
    static const int32_t kStep[4] = {8, 8, 4, 2};
    const int32_t passes = image.Interlace ? 4 : 1;
    bool ok = true;
    for (int32_t pass = 0; pass < passes && ok; ++pass) {
        const int32_t start = image.Interlace ? kStart[pass] : 0, step = image.Interlace ? kStep[pass] : 1;
        for (int32_t row = start; row < image.Height; row += step) {
            if (DGifGetLine(gif, line, image.Width) != GIF_OK) {
                ok = false;
                break;
            }
            const int32_t y = image.Top + row;
            if (y < 0 || y >= h) continue;
            for (int32_t col = 0; col < image.Width; ++col) {
                const int32_t x = image.Left + col;
                if (x < 0 || x >= w) continue;
                const int32_t index = line[col];
                uint8_t* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
                if (index == transparent || index >= map->ColorCount) {
                    p[0] = p[1] = p[2] = p[3] = 0;
                    if (index < map->ColorCount) {
                        const GifColorType& c = map->Colors[index];
                        p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
                    }
                    continue;
                }
                const GifColorType& c = map->Colors[index];
                p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
            }
        }
    }
    MM_FREE(line);
    ok = ok && ReadToTrailer(gif, size);
    Close(gif);
    if (!ok) {
        MM_FREE(pixels);
        LogConsole.Output("ReadGIF :: a GIF error occured\n");
        return nullptr;
    }
    if (bleed) Bleed(pixels, w, h);
    *width = w;
    *height = h;
    return pixels;
}

bool ReadGIFSize(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    *width = *height = -1;
    GifCursor cursor;
    GifFileType* gif = Open(&cursor, data, size);
    if (gif == nullptr) return false;
    *width = gif->SWidth;
    *height = gif->SHeight;
    Close(gif);
    return true;
}

void FreeGIF(void* pixels) { MM_FREE(pixels); }
