// The texture layer's records: GL formats of the surface formats, creating,
// flushing and freeing records, the upload of stored data (dispatched on its
// leading word), the image loaders, the CPU mip chain, copies into the pixel
// store, and decoding and probing stored data.
//
// Sections: formats; records; upload; loaders; mipmaps; copies; decoding
// and probing.
#include "Graphics_API/CommonOpenGL/TexturesM.h"

#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesMInternal.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/JPEG_Main.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Sprite/Sprite_EmbeddedImage.h"
#include "Sprite/Sprite_TextureGroup.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cstring>

namespace {

// NewRecord pushes at the head and FreeTexture unlinks, so a record is on this list for as long as
// its memory exists. Code outside this unit walks it from FirstTexture through next.
GPUTexture* s_textures = nullptr;  // the texture list, newest first

// Clearing the lowest set bit leaves zero for a power of two: 64 & 63 is 0, while 96 & 95 is 64.
// The n > 0 test is needed because 0 would pass the bit test.
bool IsPow2(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// Copying through memcpy allows reads at addresses that are not four-byte aligned. On a
// little-endian host the first byte in memory becomes the lowest byte of the word, which is what
// the JPEG test relies on when it masks off the top byte.
uint32_t ReadWord(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

void SetNpotFlag(GPUTexture* t) {
    if (!IsPow2(t->width) || !IsPow2(t->height)) t->flags |= GPUTEX_NPOT;
}

// Fields not set here, such as flags, width and the data pointers, rely on the block arriving
// zeroed. GL names start at kNoGLName, which means no object has been made yet; 0 is kept for
// records that have nothing to upload. CopySurface tells the two apart when it decides on a first
// upload.
GPUTexture* NewRecord(int32_t format) {
    auto* t = static_cast<GPUTexture*>(MemoryManager::Alloc(sizeof(GPUTexture), __FILE__, __LINE__, true));
    t->format = format;
    t->textureId = -1;
    t->glTexture = t->framebuffer = t->depthBuffer = t->stencilBuffer = kNoGLName;
    for (int32_t& c : t->samplerCache) c = -1;
    t->samplerDirty = 1;
    t->samplerStamp = -1;
    t->next = s_textures;
    s_textures = t;
    return t;
}

// Stages let go of the record before the name is deleted, because GL may hand the same name out
// again for another texture. Both empty values, kNoGLName and 0, are skipped, so a second call
// does nothing.
void DeleteGLTexture(GPUTexture* t) {
    if (t->glTexture != kNoGLName && t->glTexture != 0) {
        TexturesInternal::ForgetStagesHolding(t);
        glDeleteTextures(1, &t->glTexture);
    }
    t->glTexture = kNoGLName;
}

// Each name is tested on its own, since a target may have a framebuffer without a depth or stencil
// buffer. Resetting all three lets FlushTexture be followed by FreeTexture without deleting
// anything twice.
void DeleteTargetObjects(GPUTexture* t) {
    if (t->framebuffer != kNoGLName && t->framebuffer != 0) glDeleteFramebuffers(1, &t->framebuffer);
    if (t->depthBuffer != kNoGLName && t->depthBuffer != 0) glDeleteRenderbuffers(1, &t->depthBuffer);
    if (t->stencilBuffer != kNoGLName && t->stencilBuffer != 0) glDeleteRenderbuffers(1, &t->stencilBuffer);
    t->framebuffer = t->depthBuffer = t->stencilBuffer = kNoGLName;
}

// Resident state follows the GL texture and keeps the group's status current.
void MarkNotResident(GPUTexture* t) {
    // Leaving early when the flag is already clear keeps the log line and the group update to one
    // per change from resident to not resident.
    if ((t->flags & GPUTEX_RESIDENT) == 0) return;
    t->flags &= ~GPUTEX_RESIDENT;
    if (g_TextureDebugMessages != 0) Texture_LogFlushed(t);
    TextureGroup_UpdateStatus(t->textureId);
}

// After an RGBA8 upload: mode 1 always builds mips, mode 2 when the page asked.
void MipsByModeRule(GPUTexture* t, int32_t mode, int32_t width, int32_t height, const uint8_t* pixels) {
    // The level images go to whatever texture is bound, so this must run while the texture just
    // uploaded is still bound. Other modes, such as the -1 that CopySurface passes, build no mips.
    if (mode == 1 || (mode == 2 && (t->flags & GPUTEX_WANTMIPS) != 0))
        Graphics::GenerateMipmaps(t, width, height, 4, pixels);
}

// The ASTC internal formats by block size, in GL's order from 0x93B0.
int32_t AstcFormatIndex(int32_t bw, int32_t bh) {
    // The position in this table is added to 0x93B0 to give the GL enum, so the order must not
    // change. A 6 x 6 block is at index 4 and yields 0x93B4.
    static const int8_t kBlocks[14][2] = {{4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 6}, {8, 5}, {8, 6},
                                          {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};
    for (int32_t i = 0; i < 14; ++i)
        if (kBlocks[i][0] == bw && kBlocks[i][1] == bh) return i;
    return -1;
}

// Uploads an ASTC file image to a new GL texture; 0 when the context has no
// ASTC support or the data is shorter than its header says.
uint32_t UploadAstc(GPUTexture* t, const uint8_t* data, int64_t size) {
    // The magic word is not tested here: LoadTextureFromASTC is reached after UploadTexture has
    // matched it, while NewTexture passes its bytes on the strength of the create flag alone. The
    // log argument checks pointer and size again because either may be what failed.
    if (!g_GraphicsCaps.astc || data == nullptr || size < kAstcHeaderBytes) {
        LogConsole.Output("FAILED: Unknown texture format. %08x\n", data != nullptr && size >= 4 ? ReadWord(data) : 0u);
        return 0;
    }
    // Bytes 4 to 6 hold the block's sides, followed by width, height and depth as 24-bit
    // little-endian numbers. The bytes 00 02 00 therefore read as 512.
    const int32_t bw = data[4], bh = data[5], bd = data[6];
    auto read24 = [data](int32_t at) {
        return static_cast<int32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16);
    };
    const int32_t w = read24(7), h = read24(10), d = read24(13);
    int32_t index = AstcFormatIndex(bw, bh);
    if (index < 0) {
        LogConsole.Output("Unknown astc format found\n");
        index = 13;
    }
    // Partly filled blocks at the edges count as whole ones. A 100 x 60 image in 8 x 8 blocks has
    // 13 x 8 blocks, and at 16 bytes a block needs 1664 bytes. A block side of 0 gives 0 blocks
    // instead of a division by zero.
    auto blocks = [](int32_t n, int32_t b) -> int64_t { return b == 0 ? 0 : (n + b - 1) / b; };
    const int64_t imageSize = blocks(w, bw) * blocks(h, bh) * blocks(d, bd) * 16;
    // GL reads imageSize bytes from the pointer it is given, so the size is compared with what
    // follows the header first. Testing before GenerateAndBind also means a rejected image leaves
    // no unused GL name behind.
    if (imageSize > size - kAstcHeaderBytes) {
        LogConsole.Output("LoadTextureFromASTC :: %d x %d needs %lld bytes of blocks, the data holds %lld\n", w, h,
                          static_cast<long long>(imageSize), static_cast<long long>(size - kAstcHeaderBytes));
        return 0;
    }
    const uint32_t name = TexturesInternal::GenerateAndBind();
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(0x93B0 + index), w, h, 0,
                           static_cast<GLsizei>(imageSize), data + kAstcHeaderBytes);
    // The record takes the size from the file header and the RGBA8 format. NewTexture puts its own
    // values back afterwards; LoadTextureFromASTC leaves these in place.
    t->glTexture = name;
    t->width = w;
    t->height = h;
    t->format = SURFACE_RGBA8UNORM;
    return name;
}

// The RAW header's size and type when the data holds every pixel it
// announces; false (logged) otherwise.
bool ReadRawHeader(const GPUTexture* t, int32_t* w, int32_t* h, int32_t* type) {
    // The three outputs are written before the size test, so they may hold rejected values when
    // this returns false; callers use them only on true.
    if (t->dataSize < kRawHeaderBytes) {
        LogConsole.Output("FAILED: RAW texture data of %d bytes has no header\n", t->dataSize);
        return false;
    }
    *w = static_cast<int32_t>(ReadWord(t->data + 4));
    *h = static_cast<int32_t>(ReadWord(t->data + 8));
    *type = static_cast<int32_t>(ReadWord(t->data + 12));
    // Type 1 has two bytes a pixel and every other type four. A 64 x 32 image needs 4096 bytes
    // after the header for type 1 and 8192 otherwise.
    const int64_t bytes = static_cast<int64_t>(*w) * *h * (*type == 1 ? 2 : 4);
    if (*w <= 0 || *h <= 0 || *w > kImageMaxSide || *h > kImageMaxSide || bytes > t->dataSize - kRawHeaderBytes) {
        LogConsole.Output("FAILED: RAW texture of %d x %d does not fit its %d bytes\n", *w, *h, t->dataSize);
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Formats.

namespace Graphics {

// The outputs are preset to plain RGBA bytes before the switch, and a case that returns false for
// a missing capability does so before changing them. Callers may therefore ignore the result and
// still pass GL a valid combination, as NewTexture does for render targets.
bool GetGLFormat(int32_t format, uint32_t* internalFormat, uint32_t* glFormat, uint32_t* glType) {
    const GraphicsCaps& c = g_GraphicsCaps;
    *internalFormat = GL_RGBA;
    *glFormat = GL_RGBA;
    *glType = GL_UNSIGNED_BYTE;
    switch (format) {
        case SURFACE_RGBA8UNORM: return true;
        case SURFACE_R16FLOAT:
            // A single-channel half float needs both capabilities, while RGBA16F below needs just
            // the first. The internal format and the type have to be chosen together, because
            // GL_HALF_FLOAT and GL_HALF_FLOAT_OES are different enum values and the unsized
            // formats go with the OES one.
            if (!(c.halfFloat4 && c.halfFloat12)) return false;
            *internalFormat = c.sizedHalfFloat ? GL_R16F : GL_RED_EXT;
            *glFormat = GL_RED_EXT;
            *glType = c.sizedHalfFloat ? GL_HALF_FLOAT : GL_HALF_FLOAT_OES;
            return true;
        case SURFACE_R32FLOAT:
            if (!(c.float4 && c.float12)) return false;
            *internalFormat = c.sizedFloat ? GL_R32F : GL_RED_EXT;
            *glFormat = GL_RED_EXT;
            *glType = GL_FLOAT;
            return true;
        // No capability is tested, since four-bit RGBA belongs to core OpenGL ES. The pixel format
        // stays at the preset GL_RGBA.
        case SURFACE_RGBA4UNORM:
            *internalFormat = GL_RGBA4;
            *glType = GL_UNSIGNED_SHORT_4_4_4_4;
            return true;
        case SURFACE_R8UNORM:
            if (!c.int8_12) return false;
            *internalFormat = c.sizedInt8 ? GL_R8 : GL_RED_EXT;
            *glFormat = GL_RED_EXT;
            return true;
        case SURFACE_RG8UNORM:
            if (!c.int8_12) return false;
            *internalFormat = c.sizedInt8 ? GL_RG8 : GL_RG_EXT;
            *glFormat = GL_RG_EXT;
            return true;
        case SURFACE_RGBA16FLOAT:
            if (!c.halfFloat4) return false;
            *internalFormat = c.sizedHalfFloat ? GL_RGBA16F : GL_RGBA;
            *glType = c.sizedHalfFloat ? GL_HALF_FLOAT : GL_HALF_FLOAT_OES;
            return true;
        case SURFACE_RGBA32FLOAT:
            if (!c.float4) return false;
            *internalFormat = c.sizedFloat ? GL_RGBA32F : GL_RGBA;
            *glType = GL_FLOAT;
            return true;
        default:
            return format > SURFACE_RGBA32FLOAT;  // above 15: as format 6
    }
}

int32_t ClampTextureSize(int32_t n) { return n < g_GraphicsCaps.maxTextureSize ? n : g_GraphicsCaps.maxTextureSize; }

GPUTexture* FirstTexture() { return s_textures; }

// ---------------------------------------------------------------------------
// Records.

GPUTexture* NewTexture(int32_t width, int32_t height, int32_t mipCount, uint32_t createFlags, int32_t format,
                       const uint8_t* data, int32_t dataSize) {
    // An empty size still gives the caller a record, with 0 for its GL names. The delete helpers
    // skip 0, and CopySurface returns at once because the width and height are 0.
    if (width <= 0 || height <= 0) {
        GPUTexture* t = NewRecord(format);
        t->glTexture = t->framebuffer = t->depthBuffer = t->stencilBuffer = 0;
        t->mipCount = mipCount;
        return t;
    }
    // GL holds no side above the maximum texture size, with or without
    // non-power-of-two support.
    width = ClampTextureSize(width);
    height = ClampTextureSize(height);
    // Each side is halved at most once, after the clamp: 4096 becomes 2048 and 3000 becomes 1500.
    // The record may thus be smaller than requested, so callers should read the size back from it.
    if (!g_GraphicsCaps.npot) {
        if (width > 2048) width >>= 1;
        if (height > 2048) height >>= 1;
    }
    GPUTexture* t = NewRecord(format);
    t->width = width;
    t->height = height;
    t->mipCount = mipCount;
    TexturesInternal::BindWhiteFirst();

    if ((createFlags & NEWTEX_ASTC) != 0) {
        // The result is not needed: if the upload is refused, glTexture simply stays at kNoGLName.
        // A successful one overwrites size and format with the header's, hence the three
        // assignments that follow.
        UploadAstc(t, data, dataSize);
        t->width = width;  // the record keeps the requested size and format
        t->height = height;
        t->format = format;
        return t;
    }
    if ((createFlags & NEWTEX_RENDERTARGET) != 0) {
        // The depth flags are set before CreateTargetBuffers is given the record. This path leaves
        // t->pixels null, and UploadTexture later takes a record with neither data nor pixels to
        // be a render target and builds its buffers again.
        if ((createFlags & NEWTEX_DEPTH) != 0) t->flags |= GPUTEX_DEPTH | GPUTEX_DEPTH2;
        uint32_t internal, glFormat, glType;
        GetGLFormat(format, &internal, &glFormat, &glType);
        t->glTexture = TexturesInternal::GenerateAndBind();
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, glFormat, glType, nullptr);
        SetNpotFlag(t);
        TexturesInternal::CreateTargetBuffers(t, width, height);
        return t;
    }
    // The product is formed in 64 bits, as 16384 x 16384 at 16 bytes a pixel is 2^32. The store is
    // not cleared and no GL texture is made yet; CopySurface fills the store and does the first
    // upload.
    const int64_t bytes = static_cast<int64_t>(width) * height * GR_SurfaceFormatBytes(format);
    t->pixels = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(bytes), __FILE__, __LINE__, false));
    return t;
}

GPUTexture* CreateTextureFromPixels(const uint8_t* pixels, int32_t size, int32_t width, int32_t height,
                                    int32_t* outWidth, int32_t* outHeight, int32_t format, uint32_t createFlags) {
    // The sizes limited here only shape the record. CopySurface still receives the original width,
    // because that is the distance between rows in the source, and it crops whatever does not fit.
    const int32_t w = g_GraphicsCaps.npot ? width : ClampTextureSize(width);
    const int32_t h = g_GraphicsCaps.npot ? height : ClampTextureSize(height);
    GPUTexture* t = NewTexture(w, h, 0, createFlags, format, pixels, size);
    // An ASTC record was uploaded inside NewTexture and has no pixel store to copy into.
    if ((createFlags & NEWTEX_ASTC) == 0) CopySurface(t, width, height, pixels, size, format);
    if (outWidth != nullptr) *outWidth = t->width;
    if (outHeight != nullptr) *outHeight = t->height;
    return t;
}

GPUTexture* CreateTextureFromFile(const uint8_t* data, int32_t size, int32_t* width, int32_t* height, int32_t format,
                                  bool scaled) {
    // The bytes are referenced, not copied, so they must outlive the record or be handed over by
    // setting ownsData, which this function does not do. Just the header is read here; decoding
    // waits for UploadTexture. Data that ProbeTextureData does not recognise leaves the size as
    // NewRecord made it.
    GPUTexture* t = NewRecord(format);
    t->data = data;
    t->dataSize = size;
    if (!scaled) t->flags |= GPUTEX_NOSCALE;
    ProbeTextureData(t);
    if (width != nullptr) *width = t->width;
    if (height != nullptr) *height = t->height;
    return t;
}

void FreeTexture(GPUTexture* t) {
    if (t == nullptr) return;
    // Everything that may still point at the record is told to forget it before its GL objects and
    // memory go. The record itself is freed last, since each step in between reads its fields.
    Graphics::ForgetTarget(t);
    g_RenderStates.ForgetTexture(t);
    VertexBatch_ForgetTexture(t);
    if (g_KeptPixelsHooks.forgetTexture) g_KeptPixelsHooks.forgetTexture(t);
    TexturesInternal::ForgetStagesHolding(t);
    MarkNotResident(t);
    DeleteGLTexture(t);
    DeleteTargetObjects(t);
    // Bytes inside the game data image or the built-in image block are never freed here.
    if (t->ownsData && !GameData_Contains(t->data) && !BuiltinImage_Contains(t->data))
        MemoryManager::Free(const_cast<uint8_t*>(t->data));
    MemoryManager::Free(t->pixels);
    ForgetTexelAlpha(t);
    // Walking the address of each link, not the records, lets the head and a middle entry be
    // removed by the same assignment.
    for (GPUTexture** at = &s_textures; *at != nullptr; at = &(*at)->next) {
        if (*at == t) {
            *at = t->next;
            break;
        }
    }
    // If this was the shared white texture, the pointer kept for it is dropped before the memory
    // behind it is freed.
    if (t == WhiteTexture()) TexturesInternal::ForgetWhite();
    MemoryManager::Free(t);
}

// Data and pixels stay on the record, so UploadTexture can build the GL side again from them. The
// mip flag goes because the next upload may use a mode without mips, and the sampler marks are
// reset because a new GL texture starts with default parameters.
void FlushTexture(GPUTexture* t) {
    if (t == nullptr) return;
    MarkNotResident(t);
    t->flags &= ~GPUTEX_HASMIPS;
    DeleteGLTexture(t);
    DeleteTargetObjects(t);
    t->samplerDirty = 1;
    t->samplerStamp = -1;
}

// ---------------------------------------------------------------------------
// Upload.

void UploadTexture(GPUTexture* t, bool rebindWhite, int32_t mode, const uint8_t* pixels, int32_t width,
                   int32_t height) {
    // The source is chosen in this order: pixels passed in, then stored file data, then the
    // record's own pixel store, and failing all of these an empty render target. The old GL name
    // is overwritten, not deleted, so a record that has one must go through FlushTexture first, as
    // the callers here do.
    if (t == nullptr) return;
    // What was known about the old texels no longer holds. Of the paths below, the decoded image
    // formats record their alpha anew through LoadDecoded.
    t->blank = t->opaque = t->opaqueOutside = false;
    ForgetTexelAlpha(t);
    if (rebindWhite) TexturesInternal::BindWhiteFirst();
    uint32_t internal, glFormat, glType;
    const bool supported = GetGLFormat(t->format, &internal, &glFormat, &glType);

    if (t->data == nullptr && pixels == nullptr) {
        t->glTexture = TexturesInternal::GenerateAndBind();
        if (t->pixels != nullptr) {
            // A format the device cannot hold gets an RGBA8 texture of the
            // same size; its store has other pixels, so none are sent.
            const bool sendable = supported || GR_SurfaceFormatBytes(t->format) == 4;
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), t->width, t->height, 0, glFormat, glType,
                         sendable ? t->pixels : nullptr);
            // Mips are limited to RGBA8 because GenerateMipmaps averages single bytes and uploads
            // them as RGBA bytes; half floats or packed four-bit channels would come out wrong.
            if (t->format == SURFACE_RGBA8UNORM) {
                t->flags |= GPUTEX_DECODED;
                MipsByModeRule(t, mode, t->width, t->height, t->pixels);
            }
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), t->width, t->height, 0, glFormat, glType,
                         nullptr);
            TexturesInternal::CreateTargetBuffers(t, t->width, t->height);
        }
    } else if (pixels != nullptr) {
        // The pixels are taken as four bytes each, and their size and format replace the record's,
        // even when the record also holds file data.
        t->width = width;
        t->height = height;
        t->format = SURFACE_RGBA8UNORM;
        t->glTexture = TexturesInternal::GenerateAndBind();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        t->flags |= GPUTEX_DECODED;
        MipsByModeRule(t, mode, width, height, pixels);
    } else {
        // Data shorter than a word reads as 0, so nothing is read past its end. JPEG is matched on
        // three bytes because the fourth differs between JPEG variants.
        const uint32_t m = t->dataSize >= 4 ? ReadWord(t->data) : 0u;
        int32_t w, h, type;
        if (m == TEXMAGIC_PNG) {
            LoadTextureFromPNG(t, mode);
        } else if (m == TEXMAGIC_QOIF || m == TEXMAGIC_QOIF_PACKED) {
            LoadTextureFromQOIF(t, mode);
        } else if (m == TEXMAGIC_GIF) {
            LoadTextureFromGIF(t, mode);
        } else if ((m & 0xFFFFFFu) == TEXMAGIC_JPEG && t->dataSize >= 3) {
            LoadTextureFromJPEG(t, mode);
        } else if (m == TEXMAGIC_RAW) {
            if (ReadRawHeader(t, &w, &h, &type)) {
                t->width = w;
                t->height = h;
                t->glTexture = TexturesInternal::GenerateAndBind();
                const uint8_t* p = t->data + kRawHeaderBytes;
                // RAW pixels go to GL straight from the stored data, with no decoded copy. Type 1
                // packs a pixel into 16 bits, so it gets neither mips nor the decoded flag.
                if (type == 1) {
                    t->format = SURFACE_RGBA4UNORM;
                    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, p);
                } else {
                    t->format = SURFACE_RGBA8UNORM;
                    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, p);
                    t->flags |= GPUTEX_DECODED;
                    MipsByModeRule(t, mode, w, h, p);
                }
            }
        } else if (m == TEXMAGIC_DDS) {
            // Recognised, never uploaded.
        } else if (m == TEXMAGIC_ASTC) {
            LoadTextureFromASTC(t, mode);
        } else {
            // PVR data (recognised by "PVR!" at word 11) is among these: there
            // is no PVRTC on this platform.
            LogConsole.Output("FAILED: Unknown texture format. %08x\n", m);
        }
    }

    // This is the counterpart of MarkNotResident: the flag guards the log line and the group
    // update, so uploading again without a flush in between does not repeat them.
    if ((t->flags & GPUTEX_RESIDENT) == 0) {
        t->flags |= GPUTEX_RESIDENT;
        if (g_TextureDebugMessages != 0) Texture_LogUnpacked(t);
        TextureGroup_UpdateStatus(t->textureId);
    }
    SetNpotFlag(t);
    t->samplerDirty = 1;
    t->samplerStamp = -1;
}

void PrepareTexture(GPUTexture* t) {
    if (t == nullptr) return;
    // The mip mode of stage 0 decides, whichever stage the texture will be used on. When
    // NeedsRebuild says no, the GL texture is left untouched, which makes repeated calls cheap.
    const int32_t mode = TexturesInternal::StageMipMode(0);
    if (!TexturesInternal::NeedsRebuild(t, mode)) return;
    FlushTexture(t);
    UploadTexture(t, true, mode, nullptr, 0, 0);
}

// The pixels are used only when a rebuild is due; otherwise they are ignored, so changed contents
// do not reach GL through this call until the record is flushed.
void PrepareTextureWithPixels(GPUTexture* t, const uint8_t* pixels, int32_t width, int32_t height) {
    if (t == nullptr) return;
    const int32_t mode = TexturesInternal::StageMipMode(0);
    if (!TexturesInternal::NeedsRebuild(t, mode)) return;
    FlushTexture(t);
    UploadTexture(t, true, mode, pixels, width, height);
}

}  // namespace Graphics

// ---------------------------------------------------------------------------
// Loaders.

namespace {

using DecodeFn = uint8_t* (*)(const GPUTexture*, int32_t*, int32_t*, bool);
using ReleaseFn = void (*)(uint8_t*);

// The shared path of the four decoded formats, which differ in their decode and release functions
// and in the message. A failed decode returns before the record or GL is touched. On success the
// record takes the decoder's size, which may differ from the probed one when scaling is allowed.
uint32_t LoadDecoded(GPUTexture* t, int32_t mode, DecodeFn decode, ReleaseFn release, const char* failure) {
    int32_t w = 0, h = 0;
    uint8_t* pixels = decode(t, &w, &h, (t->flags & GPUTEX_NOSCALE) == 0);
    if (pixels == nullptr) {
        LogConsole.Output("%s", failure);
        return 0;
    }
    TexturesInternal::BindWhiteFirst();
    t->width = w;
    t->height = h;
    t->glTexture = TexturesInternal::GenerateAndBind();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    t->flags |= GPUTEX_DECODED;
    MipsByModeRule(t, mode, w, h, pixels);
    // The bitmaps are laid out for w x h, the same size just stored on the record, and the later
    // texel queries compute their row length from t->width. Both this and the mip step read the
    // pixels, so the release has to come after them.
    Graphics::RecordTexelAlpha(t, pixels, w, h);
    release(pixels);
    t->format = SURFACE_RGBA8UNORM;
    return t->glTexture;
}

// A negative size becomes 0; converted directly to unsigned, -1 would turn into 4294967295 bytes.
uint32_t DataSize(const GPUTexture* t) { return t->dataSize > 0 ? static_cast<uint32_t>(t->dataSize) : 0u; }

}  // namespace

// FreePNGFile takes no pointer, so the PNG loader itself keeps track of the image to release, and
// the lambda ignores its argument.
uint32_t LoadTextureFromPNG(GPUTexture* t, int32_t mode) {
    return LoadDecoded(
        t, mode,
        [](const GPUTexture* x, int32_t* w, int32_t* h, bool scale) {
            return LoadPNGFile(x->data, static_cast<int32_t>(DataSize(x)), w, h, scale);
        },
        [](uint8_t*) { FreePNGFile(); }, "LoadTextureFromPNG :: a PNG error occured");
}

uint32_t LoadTextureFromQOIF(GPUTexture* t, int32_t mode) {
    return LoadDecoded(
        t, mode,
        [](const GPUTexture* x, int32_t* w, int32_t* h, bool scale) { return ReadQOIF(x->data, DataSize(x), w, h, scale); },
        [](uint8_t* p) { FreeQOIF(p); }, "LoadTextureFromQOIF :: a QOIF error occured");
}

uint32_t LoadTextureFromGIF(GPUTexture* t, int32_t mode) {
    return LoadDecoded(
        t, mode,
        [](const GPUTexture* x, int32_t* w, int32_t* h, bool scale) {
            return ReadGIF(x->data, DataSize(x), w, h, scale, true);
        },
        [](uint8_t* p) { FreeGIF(p); }, "LoadTextureFromGIF :: a GIF error occured");
}

uint32_t LoadTextureFromJPEG(GPUTexture* t, int32_t mode) {
    return LoadDecoded(
        t, mode,
        [](const GPUTexture* x, int32_t* w, int32_t* h, bool scale) { return ReadJPEG(x->data, DataSize(x), w, h, scale); },
        [](uint8_t* p) { FreeJPEG(p); }, "LoadTextureFromJPEG :: a JPEG error occured");
}

// The mode is ignored, since block-compressed data cannot go through the byte averaging of
// GenerateMipmaps; level 0 is all that is uploaded.
uint32_t LoadTextureFromASTC(GPUTexture* t, int32_t) { return UploadAstc(t, t->data, t->dataSize); }

// ---------------------------------------------------------------------------
// Mipmaps.

namespace Graphics {

// Level 0 must already be uploaded and its texture still bound, because the levels go to the
// current binding. The record is used just for the flag at the end and may be null.
void GenerateMipmaps(GPUTexture* t, int32_t width, int32_t height, int32_t bpp, const uint8_t* pixels) {
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    // Two scratch blocks used in turn; a side of 1 stays 1, so each holds at
    // least one pixel in that direction.
    const int64_t scratchBytes =
        static_cast<int64_t>(width > 1 ? width / 2 : 1) * (height > 1 ? height / 2 : 1) * bpp;
    uint8_t* scratch[2] = {
        static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(scratchBytes), __FILE__, __LINE__, false)),
        static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(scratchBytes), __FILE__, __LINE__, false))};
    const uint8_t* src = pixels;
    int32_t sw = width, sh = height;
    // Each side halves, rounding down, until both are 1: 5 x 2 gives 2 x 1, then 1 x 1. With an
    // odd side the last column or row is left out, so here column 4 is never sampled.
    for (int32_t level = 1; sw > 1 || sh > 1; ++level) {
        const int32_t dw = sw == 1 ? 1 : sw / 2;
        const int32_t dh = sh == 1 ? 1 : sh / 2;
        // Level 1 writes block 1, level 2 reads it and writes block 0, and so on. Source and
        // destination never overlap, the caller's pixels are never written, and the blocks suffice
        // because level 1 is the largest.
        uint8_t* dst = scratch[level & 1];
        for (int32_t y = 0; y < dh; ++y) {
            for (int32_t x = 0; x < dw; ++x) {
                uint8_t* out = dst + (static_cast<int64_t>(y) * dw + x) * bpp;
                for (int32_t c = 0; c < bpp; ++c) {
                    auto at = [&](int32_t sx, int32_t sy) {
                        return static_cast<uint32_t>(src[(static_cast<int64_t>(sy) * sw + sx) * bpp + c]);
                    };
                    // The average rounds down: 10, 20, 30 and 41 sum to 101 and give 25. Once one
                    // side has shrunk to 1, two texels along the other side are averaged instead,
                    // as a second row or column would lie outside the image.
                    if (sw > 1 && sh > 1)
                        out[c] = static_cast<uint8_t>(
                            (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) >> 2);
                    else if (sh == 1)
                        out[c] = static_cast<uint8_t>((at(2 * x, 0) + at(2 * x + 1, 0)) >> 1);
                    else
                        out[c] = static_cast<uint8_t>((at(0, 2 * y) + at(0, 2 * y + 1)) >> 1);
                }
            }
        }
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, dw, dh, 0, GL_RGBA, GL_UNSIGNED_BYTE, dst);
        src = dst;
        sw = dw;
        sh = dh;
    }
    if (t != nullptr) t->flags |= GPUTEX_HASMIPS;
    MemoryManager::Free(scratch[0]);
    MemoryManager::Free(scratch[1]);
}

// ---------------------------------------------------------------------------
// Copies.

bool CopySurface(GPUTexture* t, int32_t w, int32_t h, const uint8_t* source, int32_t length, int32_t format) {
    // An empty source or destination counts as success, as there is nothing to copy. From here on
    // false means the store was not changed.
    if (t == nullptr || t->width == 0 || t->height == 0 || w <= 0 || h <= 0) return true;
    if (format != t->format) {
        LogConsole.Output("Graphics::CopySurface - source buffer does not match format of destination texture\n");
        return false;
    }
    const int64_t bpp = GR_SurfaceFormatBytes(format);
    const int32_t rows = t->height < h ? t->height : h;
    // Only the rows that will be copied have to be present. For a 100 x 80 source going into a 64
    // x 64 texture at four bytes a pixel, that is 100 x 4 x 64, or 25600 bytes.
    if (source == nullptr || length < static_cast<int64_t>(w) * bpp * rows) {
        LogConsole.Output(
            "Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
        return false;
    }
    if (t->pixels == nullptr) return false;  // a render target keeps no pixel store
    if (w < t->width || h < t->height)
        std::memset(t->pixels, 0, static_cast<size_t>(static_cast<int64_t>(t->width) * t->height * bpp));
    // Rows are copied one by one because the two sides differ in row length: the destination steps
    // by t->width and the source by w. Extra source columns are skipped.
    const int32_t cols = t->width < w ? t->width : w;
    const uint8_t* src = source;
    for (int32_t r = 0; r < rows; ++r)
        std::memcpy(t->pixels + static_cast<int64_t>(r) * t->width * bpp, src + static_cast<int64_t>(r) * w * bpp,
                    static_cast<size_t>(cols * bpp));
    // The first copy creates the GL texture, with mode -1 so that no mips are built. When one
    // exists already, just the store changes here, and UpdateTextureRegion is what sends a changed
    // part to GL.
    if (t->glTexture == kNoGLName) {
        FlushTexture(t);
        UploadTexture(t, true, -1, nullptr, 0, 0);
    }
    return true;
}

bool UpdateTextureRegion(GPUTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (t == nullptr || t->pixels == nullptr) return false;
    // Success without any GL call: a texture that has not been created yet will receive the whole
    // store at its upload.
    if (t->glTexture == kNoGLName || t->glTexture == 0) return true;
    // The rectangle is clipped to the texture. With x -10 and w 30 on a texture 64 wide, x0 is 0
    // and x1 is 20, so 20 columns are sent.
    int32_t x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
    int32_t x1 = x + w < t->width ? x + w : t->width;
    int32_t y1 = y + h < t->height ? y + h : t->height;
    if (x1 <= x0 || y1 <= y0) return true;
    t->blank = t->opaque = t->opaqueOutside = false;
    ForgetTexelAlpha(t);
    TexturesInternal::BindWhiteFirst();
    glBindTexture(GL_TEXTURE_2D, t->glTexture);
    // The bind above went straight to GL, past the layer's record of what each stage holds, so the
    // stage has to be marked for binding again.
    MarkStageDirty();
    uint32_t internal, glFormat, glType;
    GetGLFormat(t->format, &internal, &glFormat, &glType);
    const int64_t bpp = GR_SurfaceFormatBytes(t->format);
    // The row length makes GL step by the full store width while reading a narrower rectangle. It
    // is context-wide state, so it goes back to 0 afterwards; other uploads here pass tightly
    // packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, t->width);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, glFormat, glType,
                    t->pixels + (static_cast<int64_t>(y0) * t->width + x0) * bpp);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

// ---------------------------------------------------------------------------
// Texel alpha of decoded pages.

namespace {
// Every row starts on a fresh word, so the row length is rounded up: 64 texels take one word and
// 100 take two.
int64_t AlphaWordsPerRow(int32_t width) { return (static_cast<int64_t>(width) + 63) / 64; }
}  // namespace

// Clearing the pointers prevents a second free and also makes the texel queries answer false,
// because a null fullAlpha means nothing is recorded.
void ForgetTexelAlpha(GPUTexture* t) {
    MemoryManager::Free(t->fullAlpha);
    MemoryManager::Free(t->opaqueWhite);
    MemoryManager::Free(t->partAlpha);
    t->fullAlpha = nullptr;
    t->opaqueWhite = nullptr;
    t->partAlpha = nullptr;
}

// One bit per texel in up to three bitmaps. fullAlpha is made whenever the size is valid, while
// the other two are made at the first texel that needs them, so a null one beside a valid
// fullAlpha means there is no such texel. For a 1024 x 1024 page each bitmap takes 131072 bytes.
void RecordTexelAlpha(GPUTexture* t, const uint8_t* pixels, int32_t width, int32_t height) {
    ForgetTexelAlpha(t);
    if (width <= 0 || height <= 0) return;
    const int64_t words = AlphaWordsPerRow(width);
    const size_t bytes = static_cast<size_t>(words * height) * sizeof(uint64_t);
    auto* bits = static_cast<uint64_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
    uint64_t *white = nullptr, *part = nullptr;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<int64_t>(y) * width * 4;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + x * 4;
            const uint64_t bit = uint64_t{1} << (x % 64);
            if (p[3] != 0xFF) {
                // A fully transparent texel is entered in no bitmap, which is how
                // TexelsAlphaNoneOrFull tells it from a partly transparent one.
                if (p[3] == 0) continue;
                if (part == nullptr) part = static_cast<uint64_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
                part[y * words + x / 64] |= bit;
                continue;
            }
            bits[y * words + x / 64] |= bit;
            // The AND of the three colour bytes is 0xFF only when each of them is 0xFF.
            if ((p[0] & p[1] & p[2]) != 0xFF) continue;
            if (white == nullptr) white = static_cast<uint64_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
            white[y * words + x / 64] |= bit;
        }
    }
    t->fullAlpha = bits;
    t->opaqueWhite = white;
    t->partAlpha = part;
}

namespace {
// Whether every bit of the rectangle is set in a texture's texel bitmap.
bool AllSet(const GPUTexture* t, const uint64_t* bits, int32_t x, int32_t y, int32_t w, int32_t h) {
    // An empty rectangle, one that leaves the texture, or a missing bitmap answers false, so
    // callers treat unknown texels as not opaque.
    if (t == nullptr || bits == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > t->width || y + h > t->height)
        return false;
    const int64_t words = AlphaWordsPerRow(t->width);
    for (int32_t r = y; r < y + h; ++r) {
        const uint64_t* row = bits + r * words;
        for (int32_t c = x; c < x + w;) {
            // Bits are tested a word at a time. For x 60 and w 10, the first pass takes the 4 top
            // bits of word 0 and the second the 6 low bits of word 1. A full word needs its own
            // mask, because shifting a 64-bit value by 64 is undefined.
            const int32_t bit = c % 64, take = std::min(64 - bit, x + w - c);
            const uint64_t mask = (take == 64 ? ~uint64_t{0} : (uint64_t{1} << take) - 1) << bit;
            if ((row[c / 64] & mask) != mask) return false;
            c += take;
        }
    }
    return true;
}
}  // namespace

bool TexelsOpaque(const GPUTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    return t != nullptr && AllSet(t, t->fullAlpha, x, y, w, h);
}

bool TexelsOpaqueWhite(const GPUTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    return t != nullptr && AllSet(t, t->opaqueWhite, x, y, w, h);
}

bool TexelsAlphaNoneOrFull(const GPUTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (t == nullptr || t->fullAlpha == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > t->width ||
        y + h > t->height)
        return false;
    // fullAlpha was tested above, so a null partAlpha here means the page was recorded and has no
    // partly transparent texel at all.
    if (t->partAlpha == nullptr) return true;
    const int64_t words = AlphaWordsPerRow(t->width);
    for (int32_t r = y; r < y + h; ++r) {
        const uint64_t* row = t->partAlpha + r * words;
        for (int32_t c = x; c < x + w;) {
            const int32_t bit = c % 64, take = std::min(64 - bit, x + w - c);
            const uint64_t mask = (take == 64 ? ~uint64_t{0} : (uint64_t{1} << take) - 1) << bit;
            // The test is the reverse of the one in AllSet: a single set bit within the rectangle
            // is enough to fail.
            if ((row[c / 64] & mask) != 0) return false;
            c += take;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Decoding and probing.

uint8_t* DecodeTexturePixels(GPUTexture* t, DecodedBy* decoder, int32_t* width, int32_t* height) {
    *decoder = DECODED_NONE;
    if (t == nullptr) return nullptr;
    // Without file data the record's own store is returned, in the record's format. The decoder
    // stays DECODED_NONE, so FreeDecodedPixels leaves the store alone; the pointer is good only as
    // long as the record keeps it.
    if (t->data == nullptr) {
        if (t->pixels == nullptr) return nullptr;
        *width = t->width;
        *height = t->height;
        return t->pixels;
    }
    const uint32_t size = t->dataSize > 0 ? static_cast<uint32_t>(t->dataSize) : 0u;
    const uint32_t m = size >= 4 ? ReadWord(t->data) : 0u;
    uint8_t* pixels = nullptr;
    if (m == TEXMAGIC_PNG) {
        // The decoders are asked for the unscaled image whatever GPUTEX_NOSCALE says, so the size
        // returned may differ from that of the uploaded texture.
        pixels = LoadPNGFile(t->data, static_cast<int32_t>(size), width, height, false);
        *decoder = DECODED_PNG;
    } else if (m == TEXMAGIC_QOIF || m == TEXMAGIC_QOIF_PACKED) {
        pixels = ReadQOIF(t->data, size, width, height, false);
        *decoder = DECODED_QOIF;
    } else if (m == TEXMAGIC_GIF) {
        pixels = ReadGIF(t->data, size, width, height, false, true);
        *decoder = DECODED_GIF;
    } else if ((m & 0xFFFFFFu) == TEXMAGIC_JPEG && size >= 3) {
        pixels = ReadJPEG(t->data, size, width, height, false);
        *decoder = DECODED_JPEG;
    } else if (m == TEXMAGIC_RAW) {
        int32_t w, h, type;
        // Type 1 is refused because its pixels are 16 bits wide. Other RAW pixels are returned in
        // place, inside the record's data, and again with DECODED_NONE so that nobody frees them.
        if (!ReadRawHeader(t, &w, &h, &type) || type == 1) return nullptr;
        *width = w;
        *height = h;
        return const_cast<uint8_t*>(t->data + kRawHeaderBytes);
    } else if (size >= 48 && ReadWord(t->data + 44) == TEXMAGIC_PVR) {
        return nullptr;
    } else {
        LogConsole.Output("FAILED\n");
        return nullptr;
    }
    // After a failed decode the PNG loader still gets its release call, which needs no pointer.
    // Resetting the decoder then makes a later FreeDecodedPixels do nothing instead of releasing a
    // second time.
    if (pixels == nullptr) {
        if (*decoder == DECODED_PNG) FreePNGFile();
        *decoder = DECODED_NONE;
    }
    return pixels;
}

// The decoder value must be the one DecodeTexturePixels returned with these pixels, as each format
// has its own release function. The default case covers pixels that still belong to the record.
void FreeDecodedPixels(uint8_t* pixels, DecodedBy decoder) {
    switch (decoder) {
        case DECODED_PNG: FreePNGFile(); break;
        case DECODED_QOIF: FreeQOIF(pixels); break;
        case DECODED_GIF: FreeGIF(pixels); break;
        case DECODED_JPEG: FreeJPEG(pixels); break;
        default: break;
    }
}

// Fills in size and format from the header alone, so a record can report its size before anything
// is decoded. Data that is not recognised, or whose reader fails, leaves the record as it was.
void ProbeTextureData(GPUTexture* t) {
    if (t == nullptr || t->data == nullptr) return;
    const uint32_t size = t->dataSize > 0 ? static_cast<uint32_t>(t->dataSize) : 0u;
    const uint32_t m = size >= 4 ? ReadWord(t->data) : 0u;
    int32_t w = -1, h = -1, format = SURFACE_RGBA8UNORM;
    bool known = false;
    if (m == TEXMAGIC_PNG) {
        known = PNG_GetSize(t->data, size, &w, &h);
    } else if (m == TEXMAGIC_QOIF || m == TEXMAGIC_QOIF_PACKED) {
        known = ReadQOIFSize(t->data, size, &w, &h);
    } else if (m == TEXMAGIC_GIF) {
        known = ReadGIFSize(t->data, size, &w, &h);
    } else if ((m & 0xFFFFFFu) == TEXMAGIC_JPEG && size >= 3) {
        known = ReadJPEGSize(t->data, size, &w, &h);
    } else if (m == TEXMAGIC_RAW && size >= kRawHeaderBytes) {
        w = static_cast<int32_t>(ReadWord(t->data + 4));
        h = static_cast<int32_t>(ReadWord(t->data + 8));
        format = ReadWord(t->data + 12) == 1 ? SURFACE_RGBA4UNORM : SURFACE_RGBA8UNORM;
        known = true;
    } else if (m == TEXMAGIC_DDS) {
        // The size starts at -1, so finding both sides at 0 or above shows that the header reader
        // stored them. The size is then kept even if the reader returned false.
        known = ReadDDSHeader(t->data, size, &w, &h, &format) || (w >= 0 && h >= 0);
    } else if (m == TEXMAGIC_ASTC && size >= kAstcHeaderBytes) {
        w = t->data[7] | t->data[8] << 8 | t->data[9] << 16;
        h = t->data[10] | t->data[11] << 8 | t->data[12] << 16;
        known = true;
    } else if (size >= kPvrHeaderBytes && ReadWord(t->data + 44) == TEXMAGIC_PVR) {
        // A PVR header stores the height before the width, hence the swapped order. UploadTexture
        // does not load this format; the probe merely lets the record report its size.
        h = static_cast<int32_t>(ReadWord(t->data + 4));
        w = static_cast<int32_t>(ReadWord(t->data + 8));
        known = true;
    }
    if (!known) return;
    t->format = format;
    t->width = w;
    t->height = h;
}

}  // namespace Graphics
