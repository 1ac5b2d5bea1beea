// Image decoding: PNG (libpng), JPEG (libjpeg), GIF (giflib) and the engine's
// QOI-style format, plain ("fioq") or packed with bzip2 ("2zoq"); header
// probes; the 2 x 2 averaging shrink; decode jobs on job-manager workers.
//
// Every decoder returns width x height pixels of 4 bytes (red, green, blue,
// alpha), rows top first, allocated through the memory manager, or null.
// Nothing read from the data is trusted: images over kImageMaxSide pixels a
// side are refused before anything is allocated, reads never pass the end of
// the block, and a damaged block fails the decode without a partial image.
// The decoders keep no shared state (except LoadPNGFile's, main thread only),
// so any number may run at once on any thread. Only a fatal libjpeg error in
// ReadJPEG raises, a runtime error with libjpeg's text once everything is
// freed (off the main thread it is logged and flagged); the header probes
// never raise.
#pragma once
#include <cstdint>

constexpr int32_t kImageMaxSide = 16384;

// The encodings recognised by their leading bytes.
enum ImageFormat : int32_t {
    IMAGE_UNKNOWN = 0,
    IMAGE_PNG,
    IMAGE_JPEG,
    IMAGE_GIF,
    IMAGE_QOIF,         // "fioq"
    IMAGE_QOIF_PACKED,  // "2zoq"
    IMAGE_DDS,
    IMAGE_ASTC,
    IMAGE_RAW,
    IMAGE_PVR,
};
ImageFormat Image_Recognise(const void* data, uint32_t size);

// The process-wide PNG image: a second call before FreePNGFile returns the
// first image again. shrink halves it by the global texture scale. Main
// thread only; the pixels belong to the state.
uint8_t* LoadPNGFile(const uint8_t* data, int32_t size, int32_t* width, int32_t* height, bool shrink);
void FreePNGFile();
// A PNG decoded into a new block the caller frees with FreeQOIF/MM_FREE;
// shrink as LoadPNGFile. Any thread.
uint8_t* ReadPNG(const void* data, uint32_t size, int32_t* width, int32_t* height, bool shrink);
uint8_t* ReadJPEG(const void* data, uint32_t size, int32_t* width, int32_t* height, bool shrink);
uint8_t* ReadGIF(const void* data, uint32_t size, int32_t* width, int32_t* height, bool shrink, bool bleed);
uint8_t* ReadQOIF(const void* data, uint32_t size, int32_t* width, int32_t* height, bool shrink);
// Any encoding above that decodes (PNG without the shared state; GIF with bleed).
uint8_t* Image_Decode(const void* data, uint32_t size, int32_t* width, int32_t* height);
void FreeJPEG(void* pixels);
void FreeGIF(void* pixels);
void FreeQOIF(void* pixels);

// Header probes. On failure width and height are -1.
bool PNG_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height);
bool ReadJPEGSize(const void* data, uint32_t size, int32_t* width, int32_t* height);
bool ReadGIFSize(const void* data, uint32_t size, int32_t* width, int32_t* height);
// The size of bytes 4 and 6 (plain or packed); false for a block shorter than
// the header.
bool ReadQOIFSize(const void* data, uint32_t size, int32_t* width, int32_t* height);
// DDS: true for "DXT5" (format 5) and "DX10" with format 98 (format 16);
// width and height are reported whenever the header is long enough.
bool ReadDDSHeader(const void* data, uint32_t size, int32_t* width, int32_t* height, int32_t* format);
// The size of any recognised encoding's header; false when unknown or damaged.
bool Image_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height);

// 2 x 2 averaging resample; destination may be the source when halving.
void Image_Downsample(int32_t dstWidth, int32_t dstHeight, uint8_t* dst, int32_t srcWidth, int32_t srcHeight,
                      const uint8_t* src);
// Halves a block in place by the global texture scale (see LoadPNGFile).
void Image_ShrinkByTextureScale(uint8_t* pixels, int32_t* width, int32_t* height);

// Decode jobs: the decoder runs on a job-manager worker, then the callback
// gets (pixels or null, width, height, user) on that worker and owns the
// pixels; a failed decode gives (null, -1, -1). The data must stay alive until
// the callback. taskToken: -1 for none. flag: for PNG, shrink by the global
// texture scale. False at once when data, size or callback is missing or the
// job cannot be submitted (the callback is then never called).
using ImageDecodedFn = void (*)(uint8_t* pixels, int32_t width, int32_t height, intptr_t user);
bool ReadPNGAsync(const void* data, uint32_t size, ImageDecodedFn callback, intptr_t user, int32_t taskToken,
                  int32_t flag);
bool ReadJPEGAsync(const void* data, uint32_t size, ImageDecodedFn callback, intptr_t user, int32_t taskToken,
                   int32_t flag);
bool ReadGIFAsync(const void* data, uint32_t size, ImageDecodedFn callback, intptr_t user, int32_t taskToken,
                  int32_t flag);
bool ReadQOIFAsync(const void* data, uint32_t size, ImageDecodedFn callback, intptr_t user, int32_t taskToken,
                   int32_t flag);

// Saves width x height RGBA pixels (rows top first) as a PNG file under the
// name mapped into the save area, creating its directories. True only when
// the whole file was written; on failure an existing file is left as it was.
bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height);
