// GIF capture. Sections: the fixed palette, the GIF table, frames, saving.
#include "Graphics/Graphics_Gif.h"

#include "Base/NeuQuant.h"
#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "MemoryManager.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cstring>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// The fixed palette

void Gif_FixedPaletteColour(uint8_t index, uint8_t out[3]) {
    const int32_t r = index >> 5, g = (index >> 2) & 7, b = index & 3;
    out[0] = static_cast<uint8_t>((r + 0.5) * 255 * 0.125);
    out[1] = static_cast<uint8_t>((g + 0.5) * 255 * 0.125);
    out[2] = static_cast<uint8_t>((b + 0.5) * 255 * 0.25);
}

namespace {

ColorMapObject* MakeFixedPalette() {
    GifColorType colours[256];
    for (int32_t i = 0; i < 256; ++i) {
        uint8_t c[3];
        Gif_FixedPaletteColour(static_cast<uint8_t>(i), c);
        colours[i] = GifColorType{c[0], c[1], c[2]};
    }
    return GifMakeMapObject(256, colours);
}

// ---------------------------------------------------------------------------
// The GIF table

struct GifTable {
    // Slots indexed by GIF id; null when empty. Grows by doubling.
    std::vector<GifFileType*> slots;
};
GifTable s_Gifs;

GifFileType* GifAt(int32_t id) {
    if (id < 0 || id >= static_cast<int32_t>(s_Gifs.slots.size())) return nullptr;
    return s_Gifs.slots[static_cast<size_t>(id)];
}

int32_t TakeSlot() {
    for (size_t i = 0; i < s_Gifs.slots.size(); ++i)
        if (s_Gifs.slots[i] == nullptr) return static_cast<int32_t>(i);
    const size_t first = s_Gifs.slots.size();
    s_Gifs.slots.resize(first == 0 ? 1 : first * 2, nullptr);
    return static_cast<int32_t>(first);
}

int32_t BufferOf(const GifFileType* gif) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(gif->UserData));
}

// giflib's output: the bytes go to the end of the GIF's buffer. A buffer a
// script has deleted meanwhile takes nothing, and giflib reports the write
// as failed (no error may be raised through giflib's frames).
int GifWriteCallback(GifFileType* gif, const GifByteType* bytes, int count) {
    IBuffer* buffer = Buffer_Get(BufferOf(gif));
    if (buffer == nullptr || count < 0) return 0;
    return buffer->WriteArray(BUFFER_U8, bytes, count) == BUFFER_WRITE_OK ? count : 0;
}

// Closes a handle that was not encoded. giflib's closing leaves the frames
// to the caller.
void CloseUnwritten(GifFileType* gif) {
    GifFreeSavedImages(gif);
    int error = 0;
    EGifCloseFile(gif, &error);
}

// Encodes and closes the handle; true when the whole GIF was written. On
// success the handle is gone, and what its closing leaves (the frames, and
// the global colour map, which writing the screen replaced by a copy) is
// freed here; on failure the still-open handle is closed the same way.
bool SpewAndClose(GifFileType* gif, const char* who) {
    SavedImage* frames = gif->SavedImages;
    const int frameCount = gif->ImageCount;
    ColorMapObject* global = gif->SColorMap;
    if (EGifSpew(gif) == GIF_OK) {
        GifFileType left{};
        left.SavedImages = frames;
        left.ImageCount = frameCount;
        GifFreeSavedImages(&left);
        GifFreeMapObject(global);
        return true;
    }
    const char* why = GifErrorString(gif->Error);
    LogConsole.Output("%s: the GIF could not be encoded (%s)\n", who, why ? why : "unknown error");
    if (gif->SColorMap != global) GifFreeMapObject(global);
    CloseUnwritten(gif);
    return false;
}

// Empties the slot, encodes the GIF into its buffer and closes the handle.
// The buffer id, or -1 (logged) when encoding failed, the buffer then freed.
int32_t Encode(int32_t id, const char* who) {
    GifFileType* gif = GifAt(id);
    s_Gifs.slots[static_cast<size_t>(id)] = nullptr;
    const int32_t buffer = BufferOf(gif);
    if (!SpewAndClose(gif, who)) {
        Buffer_Delete(buffer);
        return -1;
    }
    if (Buffer_Get(buffer) == nullptr) {
        LogConsole.Output("%s: the GIF's buffer was deleted before it was saved\n", who);
        return -1;
    }
    return buffer;
}

}  // namespace

int32_t Gif_Open(int32_t width, int32_t height, bool hasBackground, uint32_t colour) {
    if (width < 1 || width > GIF_MAX_SIZE || height < 1 || height > GIF_MAX_SIZE) return -1;
    const int32_t id = TakeSlot();
    const int32_t buffer = Buffer_Create(16384, BUFFER_GROW, 1);
    int error = 0;
    GifFileType* gif = EGifOpen(reinterpret_cast<void*>(static_cast<intptr_t>(buffer)), GifWriteCallback, &error);
    if (gif == nullptr) {
        Buffer_Delete(buffer);
        return -1;
    }
    gif->SWidth = width;
    gif->SHeight = height;
    gif->SColorResolution = 8;
    gif->SBackGroundColor = hasBackground
                                ? Gif_FixedPaletteIndex(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)
                                : 0;
    gif->SColorMap = MakeFixedPalette();
    if (gif->SColorMap == nullptr) {
        CloseUnwritten(gif);
        Buffer_Delete(buffer);
        return -1;
    }
    s_Gifs.slots[static_cast<size_t>(id)] = gif;
    return id;
}

// ---------------------------------------------------------------------------
// Frames

namespace {

// What a frame holds until the GIF takes it over; freed on every other way
// out, a runtime error included. giflib frees both with free().
struct FrameParts {
    ColorMapObject* map = nullptr;
    GifByteType* raster = nullptr;
    ~FrameParts() {
        GifFreeMapObject(map);
        std::free(raster);
    }
};

struct PixelsFree {
    void operator()(uint8_t* p) const { MemoryManager::Free(p); }
};

bool AddExtensions(SavedImage* image, int32_t delay) {
    // Loop forever: the application block and its sub-block.
    static const GifByteType kLoop[3] = {1, 0, 0};
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType controlBytes[4];
    const size_t controlLength = EGifGCBToExtension(&control, controlBytes);
    return GifAddExtensionBlock(&image->ExtensionBlockCount, &image->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE, 11,
                                reinterpret_cast<unsigned char*>(const_cast<char*>("NETSCAPE2.0"))) == GIF_OK &&
           GifAddExtensionBlock(&image->ExtensionBlockCount, &image->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE, 3,
                                const_cast<GifByteType*>(kLoop)) == GIF_OK &&
           GifAddExtensionBlock(&image->ExtensionBlockCount, &image->ExtensionBlocks, GRAPHICS_EXT_FUNC_CODE,
                                static_cast<unsigned int>(controlLength), controlBytes) == GIF_OK;
}

}  // namespace

bool Gif_QuantiseFrame(const uint8_t* rgba, int64_t count, uint8_t colourMap[256][3], uint8_t* indices) {
    auto quantiser = std::make_unique<NeuQuant>();
    if (!NeuQuant_Init(quantiser.get(), 30)) return false;
    if (!NeuQuant_Prepare(quantiser.get(), rgba, count)) return false;
    NeuQuant_Finish(quantiser.get());
    NeuQuant_GetColourMap(quantiser.get(), colourMap);
    // Runs of one colour are common in captured frames: the last answer is
    // reused while the colour stays the same.
    uint32_t last = 0;
    uint8_t lastIndex = 0;
    bool haveLast = false;
    const uint8_t* p = rgba;
    for (int64_t i = 0; i < count; ++i, p += 4) {
        const uint32_t colour = p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
        if (!haveLast || colour != last) {
            lastIndex = static_cast<uint8_t>(NeuQuant_Map(quantiser.get(), p[0], p[1], p[2]));
            last = colour;
            haveLast = true;
        }
        indices[i] = lastIndex;
    }
    return true;
}

namespace {

int32_t AddFrame(int32_t id, int32_t surface, int32_t delay, int32_t xoffset, int32_t yoffset, bool quantise) {
    GifFileType* gif = GifAt(id);
    if (gif == nullptr || !Surface_Exists(surface) || !g_Graphics.ready) return -1;
    GPUTexture* texture = Surface_GetGPUTexture(surface);
    if (texture == nullptr) return -1;
    if (texture->format != SURFACE_RGBA8UNORM) {
        LogConsole.Output("gif_add_surface - can't add surface with format %s, must be %s\n",
                          Surface_GetFormatName(texture->format), "surface_rgba8unorm");
        return -1;
    }
    const int32_t width = gif->SWidth, height = gif->SHeight;
    const int64_t count = static_cast<int64_t>(width) * height;

    FrameParts frame;
    frame.raster = static_cast<GifByteType*>(std::malloc(static_cast<size_t>(count)));
    if (frame.raster == nullptr) throw std::bad_alloc();
    std::memset(frame.raster, gif->SBackGroundColor, static_cast<size_t>(count));

    // Row 0 of the read-back is the surface's top row.
    const int32_t surfaceWidth = Surface_GetWidth(surface), surfaceHeight = Surface_GetHeight(surface);
    std::unique_ptr<uint8_t, PixelsFree> pixels(GR_Surface_ReadPixels(texture, 0, 0, surfaceWidth, surfaceHeight));
    if (!pixels) return -1;
    // The frame's rectangle within the surface; other frame pixels keep the
    // background (fixed palette) or are black (quantised).
    const int64_t x0 = std::max<int64_t>(0, -static_cast<int64_t>(xoffset));
    const int64_t y0 = std::max<int64_t>(0, -static_cast<int64_t>(yoffset));
    const int64_t x1 = std::min<int64_t>(width, static_cast<int64_t>(surfaceWidth) - xoffset);
    const int64_t y1 = std::min<int64_t>(height, static_cast<int64_t>(surfaceHeight) - yoffset);
    auto source = [&](int64_t x, int64_t y) {
        return pixels.get() + ((y + yoffset) * surfaceWidth + (x + xoffset)) * 4;
    };

    if (!quantise) {
        frame.map = MakeFixedPalette();
        if (frame.map == nullptr) return -1;
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x) {
                const uint8_t* p = source(x, y);
                frame.raster[static_cast<size_t>(y * width + x)] = Gif_FixedPaletteIndex(p[0], p[1], p[2]);
            }
    } else {
        std::vector<uint8_t> rgba(static_cast<size_t>(count) * 4, 0);
        for (int64_t y = y0; x1 > x0 && y < y1; ++y)
            std::memcpy(rgba.data() + (y * width + x0) * 4, source(x0, y), static_cast<size_t>((x1 - x0) * 4));
        pixels.reset();
        uint8_t map[NEUQUANT_ENTRIES][3];
        if (!Gif_QuantiseFrame(rgba.data(), count, map, frame.raster)) return -1;
        GifColorType colours[NEUQUANT_ENTRIES];
        for (int32_t i = 0; i < NEUQUANT_ENTRIES; ++i) colours[i] = GifColorType{map[i][0], map[i][1], map[i][2]};
        frame.map = GifMakeMapObject(NEUQUANT_ENTRIES, colours);
        if (frame.map == nullptr) return -1;
    }

    // The GIF takes the frame over as it is: a new empty image gets the
    // colour map, raster and blocks (nothing is copied).
    SavedImage* image = GifMakeSavedImage(gif, nullptr);
    if (image == nullptr) return -1;
    *image = SavedImage{};
    image->ImageDesc.Left = 0;
    image->ImageDesc.Top = 0;
    image->ImageDesc.Width = width;
    image->ImageDesc.Height = height;
    image->ImageDesc.Interlace = false;
    image->ImageDesc.ColorMap = frame.map;
    image->RasterBits = frame.raster;
    frame.map = nullptr;
    frame.raster = nullptr;
    return AddExtensions(image, delay) ? 0 : -1;
}

}  // namespace

int32_t Gif_AddSurface(int32_t id, int32_t surface, int32_t delay, int32_t xoffset, int32_t yoffset, bool quantise) {
    // A GIF may be up to 65535 x 65535: a frame that size may not fit in memory.
    try {
        return AddFrame(id, surface, delay, xoffset, yoffset, quantise);
    } catch (const std::bad_alloc&) {
        LogConsole.Output("gif_add_surface: not enough memory for a %d x %d frame\n", GifAt(id)->SWidth,
                          GifAt(id)->SHeight);
        return -1;
    }
}

// ---------------------------------------------------------------------------
// Saving

int32_t Gif_Save(int32_t id, const char* name) {
    if (GifAt(id) == nullptr) return -1;
    const int32_t buffer = Encode(id, "gif_save");
    if (buffer < 0) return -1;
    IBuffer* bytes = Buffer_Get(buffer);
    const bool written = bytes->Save(name, 0, -1);
    Buffer_Delete(buffer);
    if (!written) {
        LogConsole.Output("gif_save: could not write %s\n", name ? name : "");
        return -1;
    }
    return 0;
}

int32_t Gif_SaveBuffer(int32_t id) {
    if (GifAt(id) == nullptr) return -1;
    return Encode(id, "gif_save_buffer");
}

int32_t Gif_CountOpen() {
    int32_t count = 0;
    for (GifFileType* gif : s_Gifs.slots) count += gif != nullptr;
    return count;
}

int32_t Gif_Capacity() { return static_cast<int32_t>(s_Gifs.slots.size()); }

void Gif_FreeAll() {
    for (GifFileType*& gif : s_Gifs.slots) {
        if (gif == nullptr) continue;
        const int32_t buffer = BufferOf(gif);
        CloseUnwritten(gif);
        Buffer_Delete(buffer);
        gif = nullptr;
    }
    s_Gifs.slots.clear();
    s_Gifs.slots.shrink_to_fit();
}
