// Stands in until textures and render targets exist: stage bindings are only
// recorded, no GL texture is made, there is no white texture, no target
// stack (the default target is the only one) and no stored image to decode.
#include "Graphics_API/CommonOpenGL/TexturesM.h"

#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include <GLES3/gl3.h>

namespace {
// Starts at 0 because a new GL context has GL_TEXTURE0 active, so a first request for stage 0
// needs no call.
int32_t s_activeStage = 0;
uint32_t s_framebuffer = 0;
int32_t s_format = SURFACE_RGBA8UNORM;
}  // namespace

namespace Graphics {

void SetTexture(int32_t stage, GPUTexture* texture) { g_RenderStates.SetStageTexture(stage, texture); }

void SetActiveStage(int32_t stage) {
    // A request made before the device is ready returns without updating s_activeStage, so the
    // same stage asked for again later still reaches GL.
    if (stage == s_activeStage || !g_Graphics.ready) return;
    s_activeStage = stage;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
}

void ApplySamplerState() {}
void RebindCurrentStage() {}
void MarkStageDirty() {}
void CreateWhiteTexture() {}
void FreeWhiteTexture() {}
GPUTexture* WhiteTexture() { return nullptr; }

// On a null texture or one without pixels, width and height are left as the caller had them; only
// the decoder is written.
uint8_t* DecodeTexturePixels(GPUTexture* texture, DecodedBy* decoder, int32_t* width, int32_t* height) {
    *decoder = DECODED_NONE;
    if (texture == nullptr || texture->pixels == nullptr) return nullptr;
    *width = texture->width;
    *height = texture->height;
    // This is the record's own block, not a copy. It stays valid until FreeTexture, and the empty
    // FreeDecodedPixels leaves it alone.
    return texture->pixels;
}

void FreeDecodedPixels(uint8_t*, DecodedBy) {}

// The name and format are kept beside the bind so that CurrentFramebuffer and CurrentTargetFormat
// can answer without querying GL.
void SetRenderTarget(uint32_t framebuffer, int32_t width, int32_t height, int32_t format) {
    BindFramebuffer(framebuffer, "TexturesM", __LINE__);
    s_framebuffer = framebuffer;
    s_format = format;
    g_Graphics.fullTargetWidth = width;
    g_Graphics.fullTargetHeight = height;
}

int32_t GetEnclosingTargetFormat() { return SURFACE_RGBA8UNORM; }
uint32_t CurrentFramebuffer() { return s_framebuffer; }
int32_t CurrentTargetFormat() { return s_format; }

}  // namespace Graphics

// Texture records stand in until the GPU texture layer exists: records are
// made, listed, flushed and freed, but no GL texture is ever made; preparing
// one only marks it resident (logged once).
#include "Debug/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/JPEG_Main.h"
#include "MemoryManager.h"
#include "Sprite/Sprite_TextureGroup.h"

#include <cstring>

namespace {
// Head of a singly linked list through next, newest record first. NewRecord adds to it and
// FreeTexture unlinks.
GPUTexture* s_textures = nullptr;

int32_t BytesPerPixel(int32_t format) {
    switch (format) {
    case SURFACE_RGBA8UNORM: case SURFACE_R32FLOAT: return 4;
    case SURFACE_R16FLOAT: case SURFACE_RGBA4UNORM: case SURFACE_RG8UNORM: return 2;
    case SURFACE_RGBA16FLOAT: return 8;
    case SURFACE_RGBA32FLOAT: return 16;
    default: return 1;
    }
}

// Fields not set here rely on the zeroed allocation: pixels and data start null, flags empty, and
// ownsData false.
GPUTexture* NewRecord(int32_t width, int32_t height, int32_t format) {
    auto* t = static_cast<GPUTexture*>(MM_CALLOC(sizeof(GPUTexture)));
    t->format = format;
    t->width = width;
    t->height = height;
    t->textureId = -1;
    // kNoGLName marks a name not yet made. Zero would not do, since it is GL's default framebuffer
    // and NewTexture stores it for render targets.
    t->glTexture = t->framebuffer = t->depthBuffer = t->stencilBuffer = kNoGLName;
    for (int32_t& s : t->samplerCache) s = -1;
    t->samplerDirty = 1;
    t->samplerStamp = -1;
    t->next = s_textures;
    s_textures = t;
    return t;
}

void MarkResident(GPUTexture* texture) {
    static bool s_logged = false;
    if (!s_logged) {
        s_logged = true;
        LogConsole.Output("PrepareTexture: no GL texture is made yet; the texture is only marked resident\n");
    }
    // Only the change to resident logs and updates the group, so preparing a resident texture
    // again has no further effect.
    if ((texture->flags & GPUTEX_RESIDENT) == 0) {
        texture->flags |= GPUTEX_RESIDENT;
        if (g_TextureDebugMessages != 0) Texture_LogUnpacked(texture);
        TextureGroup_UpdateStatus(texture->textureId);
    }
}
}  // namespace

namespace Graphics {

// The initial pixels are ignored. A plain texture with a positive size gets a zeroed block, while
// a render target gets none, so CopySurface into a target of non-zero size returns false.
GPUTexture* NewTexture(int32_t width, int32_t height, int32_t mipCount, uint32_t flags, int32_t format,
                       const uint8_t*) {
    GPUTexture* t = NewRecord(width, height, format);
    t->mipCount = mipCount;
    if ((flags & NEWTEX_RENDERTARGET) != 0) {
        if ((flags & NEWTEX_DEPTH) != 0) t->flags |= GPUTEX_DEPTH | GPUTEX_DEPTH2;
        t->framebuffer = 0;
    } else if (width > 0 && height > 0) {
        // For example, 64 by 32 in SURFACE_R16FLOAT takes 64 * 32 * 2 = 4096 bytes.
        t->pixels = static_cast<uint8_t*>(
            MM_CALLOC(static_cast<size_t>(width) * static_cast<size_t>(height) * BytesPerPixel(format)));
    }
    return t;
}

// Reads only the image's size and decodes nothing. The record keeps the caller's pointer without
// setting ownsData, so FreeTexture will not free it and the caller must keep the data alive.
// Unrecognised data still yields a record, sized 0 by 0.
GPUTexture* CreateTextureFromFile(const uint8_t* data, int32_t size, int32_t* width, int32_t* height, int32_t format,
                                  bool scaled) {
    GPUTexture* t = NewRecord(0, 0, format);
    t->data = data;
    t->dataSize = size;
    if (!scaled) t->flags |= GPUTEX_NOSCALE;
    int32_t w = 0, h = 0;
    // The 16-byte minimum covers the two sizes read below, which end at byte 12.
    if (data != nullptr && size >= 16 && Image_Recognise(data, static_cast<uint32_t>(size)) == IMAGE_RAW) {
        std::memcpy(&t->width, data + 4, 4);
        std::memcpy(&t->height, data + 8, 4);
    } else if (data != nullptr && size > 0 && Image_GetSize(data, static_cast<uint32_t>(size), &w, &h)) {
        t->width = w;
        t->height = h;
    }
    if (width != nullptr) *width = t->width;
    if (height != nullptr) *height = t->height;
    return t;
}

GPUTexture* CreateTextureFromPixels(const uint8_t* pixels, int32_t size, int32_t width, int32_t height,
                                    int32_t* outWidth, int32_t* outHeight, int32_t format, uint32_t flags) {
    GPUTexture* t = NewTexture(width, height, 0, 0, format, nullptr);
    // Without a copy, or when CopySurface refuses it for a short source, the block keeps its zeros
    // and the record is still returned.
    if ((flags & 0x80) == 0 && pixels != nullptr) CopySurface(t, width, height, pixels, size, format);
    if (outWidth != nullptr) *outWidth = width;
    if (outHeight != nullptr) *outHeight = height;
    return t;
}

void FreeTexture(GPUTexture* texture) {
    if (texture == nullptr) return;
    // Walking the address of each link lets the head be removed like any other record. Unlinking
    // comes before the free, or the list would keep a dangling pointer.
    for (GPUTexture** link = &s_textures; *link != nullptr; link = &(*link)->next)
        if (*link == texture) {
            *link = texture->next;
            break;
        }
    // The log and the group update need the record, so they run before it is freed, with the flag
    // already cleared.
    if ((texture->flags & GPUTEX_RESIDENT) != 0) {
        texture->flags &= ~GPUTEX_RESIDENT;
        if (g_TextureDebugMessages != 0) Texture_LogFlushed(texture);
        TextureGroup_UpdateStatus(texture->textureId);
    }
    if (texture->ownsData) MM_FREE(const_cast<uint8_t*>(texture->data));
    MM_FREE(texture->pixels);
    MM_FREE(texture);
}

// Pixels and data stay, so a flushed texture can be prepared again.
void FlushTexture(GPUTexture* texture) {
    if (texture == nullptr) return;
    if ((texture->flags & GPUTEX_RESIDENT) != 0) {
        texture->flags &= ~GPUTEX_RESIDENT;
        if (g_TextureDebugMessages != 0) Texture_LogFlushed(texture);
        TextureGroup_UpdateStatus(texture->textureId);
    }
    texture->flags &= ~GPUTEX_HASMIPS;
}

void PrepareTexture(GPUTexture* texture) {
    if (texture != nullptr) MarkResident(texture);
}

void PrepareTextureWithPixels(GPUTexture* texture, const uint8_t*, int32_t width, int32_t height) {
    if (texture == nullptr) return;
    texture->width = width;
    texture->height = height;
    MarkResident(texture);
}

// Copies the overlap of source and texture from the top left corner, without scaling or
// converting. With a 4 by 4 RGBA8 texture and a 2 by 3 source, rows is 3, columns is 2, length
// must be at least 2 * 4 * 3 = 24, and each row moves 8 bytes from source offset y * 8 to y * 16.
bool CopySurface(GPUTexture* texture, int32_t width, int32_t height, const uint8_t* source, int32_t length,
                 int32_t format) {
    // An empty side counts as success, because there is nothing to copy.
    if (texture->width == 0 || texture->height == 0 || width == 0 || height == 0) return true;
    if (format != texture->format || texture->pixels == nullptr) return false;
    const int32_t bpp = BytesPerPixel(format);
    const int32_t rows = texture->height < height ? texture->height : height;
    // Only the rows that will be copied must be present, so a source taller than the texture may
    // end early.
    if (length < width * bpp * rows) return false;
    // Clears what a smaller source leaves uncovered; a source covering the texture overwrites
    // every byte anyway.
    if (width < texture->width || height < texture->height)
        std::memset(texture->pixels, 0, static_cast<size_t>(texture->width) * texture->height * bpp);
    const int32_t columns = texture->width < width ? texture->width : width;
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(texture->pixels + static_cast<size_t>(y) * texture->width * bpp,
                    source + static_cast<size_t>(y) * width * bpp, static_cast<size_t>(columns) * bpp);
    return true;
}

// Callers walk on through next, and must read it before freeing a record.
GPUTexture* FirstTexture() { return s_textures; }

}  // namespace Graphics
