// Image decoding shared parts and JPEG.
//
// Sections: recognising encodings; JPEG; DDS header; resampling; decoding any
// encoding; decode jobs. PNG, GIF and the QOI-style format have files of
// their own beside this one.
#include "Graphics_API/JPEG_Main.h"

#include "Base/VM_ExecError.h"
#include "Graphics/Graphics_Texture.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Base/Run_Options.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

// ---------------------------------------------------------------------------
// Recognising encodings

namespace {
// Tells an image's encoding from its leading bytes, then hands the block to the matching reader,
// either for a full decode or just for its size. JPEG is decoded here by running libjpeg over a
// source held in memory, with fatal errors jumping back into the calling reader, which owns the
// cleanup. Decoded pixels can then be averaged down in place according to the global texture
// scale. The asynchronous entry points pack a decoder, its input and a callback into one heap
// record, which the job manager's worker runs and then frees.
uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
}  // namespace

ImageFormat Image_Recognise(const void* data, uint32_t size) {
    // Word reads four bytes, so anything shorter is rejected before the first read.
    if (data == nullptr || size < 4) return IMAGE_UNKNOWN;
    const auto* p = static_cast<const uint8_t*>(data);
    const uint32_t w = Word(p);
    // Word puts the lowest byte first, so the constants look reversed: the file bytes 89 50 4E 47
    // give 0x474E5089.
    if (w == 0x474E5089u) return IMAGE_PNG;
    // Only three bytes are fixed at the start of a JPEG. The fourth belongs to the next marker and
    // varies, so the mask drops it.
    if ((w & 0xFFFFFFu) == 0xFFD8FFu) return IMAGE_JPEG;
    if (w == 0x38464947u) return IMAGE_GIF;
    if (w == 0x716F6966u) return IMAGE_QOIF;
    if (w == 0x716F7A32u) return IMAGE_QOIF_PACKED;
    if (w == 0x20534444u) return IMAGE_DDS;
    if (w == 0x5CA1AB13u) return IMAGE_ASTC;
    if (w == 0x20574152u) return IMAGE_RAW;
    // This mark sits at bytes 44 to 47 instead of at the start, so it needs its own length check.
    if (size >= 48 && Word(p + 44) == 0x21525650u) return IMAGE_PVR;
    return IMAGE_UNKNOWN;
}

// ---------------------------------------------------------------------------
// JPEG

namespace {

// libjpeg's fatal errors come back here instead of ending the program: the
// handler keeps libjpeg's text, and the decoder frees everything, then
// raises it as a runtime error (ReadJPEG) or fails (the size probe).
// ended is set when libjpeg asked for bytes past the end of the block.
struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to it, and the handlers cast that
    // pointer to the whole JpegError.
    jpeg_error_mgr base;
    jmp_buf jump;
    bool ended;
    char text[JMSG_LENGTH_MAX];
};

// libjpeg requires that this never returns. The text is formatted before the jump, while the error
// details are still in place.
void JpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->text);
    std::longjmp(error->jump, 1);
}

// Replaces libjpeg's default, which prints to stderr, so warnings about damaged data stay silent.
void JpegOutputMessage(j_common_ptr) {}

// The whole block is the source. A stream that ends early gets an end marker,
// so libjpeg stops instead of reading on, and is marked: no partial image is
// given out.
const JOCTET kJpegEnd[2] = {0xFF, JPEG_EOI};

// Nothing to prepare: JpegOpen has already pointed the source at the whole block.
void JpegInitSource(j_decompress_ptr) {}
// libjpeg calls this when the buffer is empty, which here means the block has run out. TRUE says
// that bytes are available; FALSE would ask libjpeg to suspend and wait for more input.
boolean JpegFillInput(j_decompress_ptr info) {
    reinterpret_cast<JpegError*>(info->err)->ended = true;
    info->src->next_input_byte = kJpegEnd;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}
// Skips may run past the end of the block. With 4 bytes left and a count of 10, the count drops to
// 6, then each refill of 2 takes it to 4 and 2, and the last 2 are stepped over below. A skip that
// ends exactly at the end of the block does not set ended.
void JpegSkipInput(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = info->src;
    while (static_cast<size_t>(count) > src->bytes_in_buffer) {
        count -= static_cast<long>(src->bytes_in_buffer);
        JpegFillInput(info);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}
void JpegTermSource(j_decompress_ptr) {}

// info keeps pointers to error and source beside it, so a reader must not be copied or moved once
// it is set up.
struct JpegReader {
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_source_mgr source;
};

// Sets up the decompressor over the block and reads the header; false on
// any failure (the caller's setjmp is already armed).
bool JpegOpen(JpegReader* r, const void* data, uint32_t size) {
    // Keeps the err pointer set by JpegInitError, which therefore has to run first: even this call
    // can report a fatal error.
    jpeg_create_decompress(&r->info);
    r->source.init_source = &JpegInitSource;
    r->source.fill_input_buffer = &JpegFillInput;
    r->source.skip_input_data = &JpegSkipInput;
    r->source.resync_to_restart = &jpeg_resync_to_restart;
    r->source.term_source = &JpegTermSource;
    r->source.next_input_byte = static_cast<const JOCTET*>(data);
    r->source.bytes_in_buffer = size;
    r->info.src = &r->source;
    int result;
    do result = jpeg_read_header(&r->info, TRUE);
    while (result == JPEG_HEADER_TABLES_ONLY);
    // libjpeg may accept a header completed by the inserted end marker, so ended is tested as well
    // as the result.
    if (result != JPEG_HEADER_OK || r->error.ended) return false;
    // Fills output_width and output_height without starting the decode, which is what lets
    // ReadJPEGSize stop after the header.
    jpeg_calc_output_dimensions(&r->info);
    return true;
}

// jpeg_std_error fills in every handler, so the replacements have to be assigned after it.
void JpegInitError(JpegReader* r) {
    r->info.err = jpeg_std_error(&r->error.base);
    r->error.base.error_exit = &JpegErrorExit;
    r->error.base.output_message = &JpegOutputMessage;
}

}  // namespace

// The unnamed last parameter is ignored, so the image always comes back at full size. It is there
// so the function matches the Decoder type used by the jobs.
uint8_t* ReadJPEG(const void* data, uint32_t size, int32_t* width, int32_t* height, bool) {
    *width = *height = -1;
    if (data == nullptr || size < 3) return nullptr;
    JpegReader reader;
    // Zeroing clears ended and leaves info in a state that jpeg_destroy_decompress accepts even if
    // creation fails early.
    std::memset(&reader, 0, sizeof reader);
    JpegInitError(&reader);
    // Touched between setjmp and longjmp, so volatile.
    uint8_t* volatile pixels = nullptr;
    uint8_t* volatile row = nullptr;
    // Returns 0 when armed, and nonzero when JpegErrorExit jumps back from any libjpeg call below.
    // It has to come before the first of those calls.
    if (setjmp(reader.error.jump)) {
        jpeg_destroy_decompress(&reader.info);
        MM_FREE(row);
        MM_FREE(pixels);
        // Everything is freed before the error leaves (off the main thread
        // it is logged and flagged, and the decode fails).
        RuntimeError_Printf("%s", reader.error.text);
        return nullptr;
    }
    if (!JpegOpen(&reader, data, size)) {
        jpeg_destroy_decompress(&reader.info);
        return nullptr;
    }
    // The source never suspends, so this either succeeds or jumps to the handler. For a
    // progressive file it reads all the scans, so ended may already be set before the first row.
    jpeg_start_decompress(&reader.info);
    const int32_t w = static_cast<int32_t>(reader.info.output_width);
    const int32_t h = static_cast<int32_t>(reader.info.output_height);
    const int32_t components = reader.info.output_components;
    // Checked before the blocks below are allocated. At the limit, 16384 x 16384 x 4 is 1 GiB, and
    // the row loop expands only 1, 3 or 4 components.
    if (w <= 0 || h <= 0 || w > kImageMaxSide || h > kImageMaxSide ||
        (components != 1 && components != 3 && components != 4)) {
        jpeg_destroy_decompress(&reader.info);
        return nullptr;
    }
    // One row as libjpeg delivers it: 100 pixels of 3 components take 300 bytes here and 400 in
    // pixels.
    row = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(w) * components));
    pixels = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(w) * h * 4));
    while (reader.info.output_scanline < reader.info.output_height && !reader.error.ended) {
        // Taken before the read, because reading moves output_scanline on. With a width of 10, row
        // 3 starts at byte 120.
        uint8_t* out = pixels + static_cast<size_t>(reader.info.output_scanline) * w * 4;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&reader.info, rows, 1) != 1) break;
        const uint8_t* in = row;
        if (components == 1) {
            // Grey is copied to the three colours: a sample of 90 becomes 90, 90, 90, 255.
            for (int32_t x = 0; x < w; ++x, out += 4) out[0] = out[1] = out[2] = in[x], out[3] = 255;
        } else if (components == 3) {
            for (int32_t x = 0; x < w; ++x, out += 4, in += 3) out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
        } else {
            std::memcpy(out, in, static_cast<size_t>(w) * 4);
        }
    }
    // Cut short: the rows from the inserted end marker on would be made up.
    const bool cut = reader.error.ended;
    // Finishing with rows still unread is a fatal error that goes to the handler above, so a cut
    // stream skips it and is only destroyed. cut is read beforehand, so an end of data first met
    // here, after all the rows, does not drop the image.
    if (!cut) jpeg_finish_decompress(&reader.info);
    jpeg_destroy_decompress(&reader.info);
    MM_FREE(row);
    if (cut) {
        MM_FREE(pixels);
        return nullptr;
    }
    *width = w;
    *height = h;
    return pixels;
}

// Reads no pixels and raises nothing: a fatal error just gives false. The kImageMaxSide limit is
// not applied, so a size reported here may still be refused by ReadJPEG.
bool ReadJPEGSize(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    *width = *height = -1;
    if (data == nullptr || size < 3) return false;
    JpegReader reader;
    std::memset(&reader, 0, sizeof reader);
    JpegInitError(&reader);
    if (setjmp(reader.error.jump)) {
        jpeg_destroy_decompress(&reader.info);
        return false;
    }
    const bool ok = JpegOpen(&reader, data, size);
    if (ok) {
        *width = static_cast<int32_t>(reader.info.output_width);
        *height = static_cast<int32_t>(reader.info.output_height);
    }
    // Needed on success too, since the header alone makes libjpeg allocate.
    jpeg_destroy_decompress(&reader.info);
    return ok;
}

void FreeJPEG(void* pixels) { MM_FREE(pixels); }

// ---------------------------------------------------------------------------
// DDS header

bool ReadDDSHeader(const void* data, uint32_t size, int32_t* width, int32_t* height, int32_t* format) {
    *width = *height = -1;
    *format = 0;
    const auto* p = static_cast<const uint8_t*>(data);
    // The last field read by the checks that follow is the word at byte 84, hence 88 bytes. The
    // word at byte 4 is the header's own size, fixed at 124 by the format. The leading mark is
    // left to Image_Recognise.
    if (p == nullptr || size < 88 || Word(p + 4) != 124) return false;
    *height = static_cast<int32_t>(Word(p + 12));
    *width = static_cast<int32_t>(Word(p + 16));
    // The pixel format block must state its size of 32 and have only the flag for a four-character
    // code set. The sides are already stored by now, so they remain set when this fails.
    if (Word(p + 76) != 32 || Word(p + 80) != 4) return false;
    const uint32_t code = Word(p + 84);
    if (code == 0x35545844u) {  // "DXT5"
        *format = 5;
        return true;
    }
    // This code means a further header follows at byte 128, and its first word is the format, so
    // the block must reach 132 bytes.
    if (code == 0x30315844u && size >= 132 && Word(p + 128) == 98) {  // "DX10"
        *format = 16;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Resampling

void Image_Downsample(int32_t dstWidth, int32_t dstHeight, uint8_t* dst, int32_t srcWidth, int32_t srcHeight,
                      const uint8_t* src) {
    // Also guards the divisions below against zero.
    if (dstWidth <= 0 || dstHeight <= 0) return;
    // Steps are 16.16 fixed point: 640 to 320 gives 131072, or 2.0, and 5 to 2 gives 163840, or
    // 2.5, so column 1 samples from source column 2. Rounding down keeps the last index inside the
    // source.
    const uint32_t stepX = static_cast<uint32_t>((static_cast<uint64_t>(srcWidth) << 16) / dstWidth);
    const uint32_t stepY = static_cast<uint32_t>((static_cast<uint64_t>(srcHeight) << 16) / dstHeight);
    const size_t stride = static_cast<size_t>(srcWidth) * 4;
    uint32_t fy = 0;
    for (int32_t y = 0; y < dstHeight; ++y, fy += stepY) {
        const int32_t sy = static_cast<int32_t>(fy >> 16);
        // The neighbours below and to the right stay inside the source.
        const size_t below = sy + 1 < srcHeight ? stride : 0;
        uint32_t fx = 0;
        uint8_t* out = dst + static_cast<size_t>(y) * dstWidth * 4;
        // When halving in place, the write position never passes the pixels still to be read,
        // which depends on going left to right and top to bottom.
        for (int32_t x = 0; x < dstWidth; ++x, fx += stepX, out += 4) {
            const int32_t sx = static_cast<int32_t>(fx >> 16);
            const uint8_t* p = src + static_cast<size_t>(sy) * stride + static_cast<size_t>(sx) * 4;
            // In the last source column the pixel stands in for its missing neighbour. Sums reach
            // at most 1020, so the shift by 2 always fits a byte and rounds down.
            const size_t right = sx + 1 < srcWidth ? 4 : 0;
            for (int32_t c = 0; c < 4; ++c)
                out[c] = static_cast<uint8_t>((p[c] + p[c + right] + p[c + below] + p[c + below + right]) >> 2);
        }
    }
}

// Halves once for a scale of 2 or 3, twice for 4 to 7, and so on: at 4, 1024 x 512 becomes 256 x
// 128. The block keeps its allocated size; only the reported sides change.
void Image_ShrinkByTextureScale(uint8_t* pixels, int32_t* width, int32_t* height) {
    int32_t scale = g_TextureScale;
    if (pixels == nullptr || scale <= 1) return;
    // Stops before a side would become 0: 8 x 2 at scale 4 ends as 4 x 1 after one halving.
    while (*width > 1 && *height >= 2) {
        const int32_t w = *width / 2, h = *height / 2;
        Image_Downsample(w, h, pixels, *width, *height, pixels);
        *width = w;
        *height = h;
        if (scale <= 3) break;
        scale /= 2;
    }
}

// ---------------------------------------------------------------------------
// Decoding any encoding

uint8_t* Image_Decode(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    switch (Image_Recognise(data, size)) {
    case IMAGE_PNG: return ReadPNG(data, size, width, height, false);
    case IMAGE_JPEG: return ReadJPEG(data, size, width, height, false);
    case IMAGE_GIF: return ReadGIF(data, size, width, height, false, true);
    case IMAGE_QOIF:
    case IMAGE_QOIF_PACKED: return ReadQOIF(data, size, width, height, false);
    // Also taken by DDS, ASTC, RAW and PVR, which are recognised but have no decoder here.
    default: *width = *height = -1; return nullptr;
    }
}

bool Image_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    // Filled only by the DDS probe and then dropped.
    int32_t format;
    switch (Image_Recognise(data, size)) {
    case IMAGE_PNG: return PNG_GetSize(data, size, width, height);
    case IMAGE_JPEG: return ReadJPEGSize(data, size, width, height);
    case IMAGE_GIF: return ReadGIFSize(data, size, width, height);
    case IMAGE_QOIF:
    case IMAGE_QOIF_PACKED: return ReadQOIFSize(data, size, width, height);
    case IMAGE_DDS: return ReadDDSHeader(data, size, width, height, &format);
    default: *width = *height = -1; return false;
    }
}

// ---------------------------------------------------------------------------
// Decode jobs

namespace {

using Decoder = uint8_t* (*)(const void* data, uint32_t size, int32_t* width, int32_t* height, bool shrink);

// Carries a request to the worker. data is borrowed from the caller, not copied.
struct DecodeJob {
    const void* data;
    uint32_t size;
    int32_t flag;
    Decoder decoder;
    ImageDecodedFn callback;
    intptr_t user;
};

// The PNG job probes the header first (a header it cannot read fails as the
// size probe does), then reads the whole image.
uint8_t* DecodePNGJob(const void* data, uint32_t size, int32_t* width, int32_t* height, bool shrink) {
    // The sides found here are provisional: ReadPNG writes them again.
    if (!PNG_GetSize(data, size, width, height)) return nullptr;
    return ReadPNG(data, size, width, height, shrink);
}

// Fits ReadGIF, which takes an extra bleed argument, to the Decoder type.
uint8_t* DecodeGIFWithBleed(const void* data, uint32_t size, int32_t* width, int32_t* height, bool shrink) {
    return ReadGIF(data, size, width, height, shrink, true);
}

void RunDecodeJob(void* argument) {
    auto* job = static_cast<DecodeJob*>(argument);
    int32_t width = -1, height = -1;
    uint8_t* pixels = job->decoder(job->data, job->size, &width, &height, job->flag != 0);
    // Guarantees the callback sees -1, -1 on failure, whatever the decoder left in the sides.
    if (pixels == nullptr) width = height = -1;
    job->callback(pixels, width, height, job->user);
    // The record belongs to this function once the job is accepted, and is freed only after the
    // callback has received user from it.
    MM_FREE(job);
}

bool SubmitDecode(Decoder decoder, const void* data, uint32_t size, ImageDecodedFn callback, intptr_t user,
                  int32_t taskToken, int32_t flag) {
    // Only missing input is refused here. A short or damaged block is still queued, and its
    // failure arrives through the callback.
    if (data == nullptr || size == 0 || callback == nullptr || g_pJobManager == nullptr) return false;
    auto* job = static_cast<DecodeJob*>(MM_ALLOC(sizeof(DecodeJob)));
    *job = DecodeJob{data, size, flag, decoder, callback, user};
    // A negative result means the job was not taken, so the record is still ours to free. After
    // acceptance it must not be touched, since the worker may already have freed it.
    if (g_pJobManager->SubmitJob(&RunDecodeJob, job, taskToken, nullptr, 0, false) < 0) {
        MM_FREE(job);
        return false;
    }
    return true;
}

}  // namespace

bool ReadPNGAsync(const void* data, uint32_t size, ImageDecodedFn callback, intptr_t user, int32_t taskToken,
                  int32_t flag) {
    // flag reaches ReadPNG as shrink; any nonzero value counts as true.
    return SubmitDecode(&DecodePNGJob, data, size, callback, user, taskToken, flag);
}
bool ReadJPEGAsync(const void* data, uint32_t size, ImageDecodedFn callback, intptr_t user, int32_t taskToken,
                   int32_t) {
    // The caller's flag is ignored and 0 is stored, as for GIF and QOIF below.
    return SubmitDecode(&ReadJPEG, data, size, callback, user, taskToken, 0);
}
bool ReadGIFAsync(const void* data, uint32_t size, ImageDecodedFn callback, intptr_t user, int32_t taskToken,
                  int32_t) {
    return SubmitDecode(&DecodeGIFWithBleed, data, size, callback, user, taskToken, 0);
}
bool ReadQOIFAsync(const void* data, uint32_t size, ImageDecodedFn callback, intptr_t user, int32_t taskToken,
                   int32_t) {
    return SubmitDecode(&ReadQOIF, data, size, callback, user, taskToken, 0);
}
