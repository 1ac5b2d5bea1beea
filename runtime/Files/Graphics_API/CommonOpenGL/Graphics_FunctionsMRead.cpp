// Read-back and upload: pixels of the current target, of textures and of
// render targets, the conversion of a pixel of any surface format into a
// script value, rectangles written into textures, and the copy of one
// texture into a render target.
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include "Base/Code_Value.h"
#include "Base/Function_Result.h"
#include "Code/Code_MainArray.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"

#include <GLES3/gl3.h>
#include <cstring>

namespace {

// Read-back blocks start cleared: GL leaves the pixels of a rectangle that
// lie outside the target unwritten, and those read 0.
uint8_t* AllocPixels(int64_t bytes) {
    // At least one byte is requested, so an empty size still asks for a real block. The caller
    // owns it and releases it with MemoryManager::Free.
    return static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(bytes > 0 ? bytes : 1), __FILE__, __LINE__,
                                                      true));
}

// Reads a rectangle of the framebuffer now bound, in GL row order.
void ReadBound(int32_t x, int32_t y, int32_t w, int32_t h, int32_t format, uint8_t* out) {
    uint32_t internal, glFormat, glType;
    Graphics::GetGLFormat(format, &internal, &glFormat, &glType);
    // A clear that is still held back has to reach the framebuffer before its pixels are read.
    GR_ResolvePendingClear(true);
    glReadPixels(x, y, w, h, glFormat, glType, out);
}

// Whether every one of `count` RGBA pixels has alpha 255.
bool AllAlphaFull(const uint8_t* pixels, int64_t count) {
    // ANDing the alphas keeps 255 only if every one is 255. A count of zero gives true.
    uint8_t all = 0xFF;
    for (int64_t i = 0; i < count; ++i) all &= pixels[i * 4 + 3];
    return all == 0xFF;
}

}  // namespace

namespace {

// Copies the bytes because p may not be aligned for T, as with a pixel in the middle of a byte
// buffer.
template <typename T>
T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Widens a 4-bit channel to 8 bits, so 0 stays 0 and 15 becomes 255.
uint32_t Expand4(uint32_t v) {
    const auto e = static_cast<uint32_t>(static_cast<float>(v) / 15.0f * 255.0f);
    return e > 255 ? 255 : e;
}

}  // namespace

// Integer formats give one packed number, and float formats give an array of four reals with
// absent channels 0. An unknown format returns -1 with the result left at the 0 set first.
int32_t PixelToValue(RValue* result, const uint8_t* p, int32_t format) {
    Result_SetReal(*result, 0.0);
    switch (format) {
    case SURFACE_RGBA8UNORM:
        // On a little-endian machine the first byte, red, becomes the lowest: bytes 255, 128, 0,
        // 255 read as 0xFF0080FF.
        Result_SetReal(*result, Load<uint32_t>(p));
        return 1;
    case SURFACE_R8UNORM:
        Result_SetReal(*result, p[0]);
        return 1;
    case SURFACE_RG8UNORM:
        Result_SetReal(*result, Load<uint16_t>(p));
        return 1;
    case SURFACE_RGBA4UNORM: {
        // The word holds alpha in its top four bits, then red, green and blue, and is repacked
        // with red lowest to match the RGBA8 case. For example, 0xFF00 has full alpha and red and
        // gives 0xFF0000FF.
        const uint32_t w = Load<uint16_t>(p);
        const uint32_t red = Expand4(w >> 8 & 0xF), green = Expand4(w >> 4 & 0xF), blue = Expand4(w & 0xF),
                       alpha = Expand4(w >> 12 & 0xF);
        Result_SetReal(*result, red | green << 8 | blue << 16 | alpha << 24);
        return 1;
    }
    case SURFACE_R16FLOAT: {
        const double v[4] = {Half_ToFloat(Load<uint16_t>(p)), 0, 0, 0};
        RValue_CreateRealArray(result, 4, v);
        return 1;
    }
    case SURFACE_R32FLOAT: {
        const double v[4] = {Load<float>(p), 0, 0, 0};
        RValue_CreateRealArray(result, 4, v);
        return 1;
    }
    case SURFACE_RGBA16FLOAT: {
        double v[4];
        for (int i = 0; i < 4; ++i) v[i] = Half_ToFloat(Load<uint16_t>(p + 2 * i));
        RValue_CreateRealArray(result, 4, v);
        return 1;
    }
    case SURFACE_RGBA32FLOAT: {
        double v[4];
        for (int i = 0; i < 4; ++i) v[i] = Load<float>(p + 4 * i);
        RValue_CreateRealArray(result, 4, v);
        return 1;
    }
    default:
        return -1;
    }
}

// Returns a tightly packed block, top row first, which the caller must free with
// MemoryManager::Free; an empty rectangle gives null. outFormat may be null.
uint8_t* GR_ReadBackBuffer(int32_t x, int32_t y, int32_t w, int32_t h, int32_t* outFormat) {
    if (w <= 0 || h <= 0) return nullptr;
    // Batched vertices have not been drawn yet and would be missing from the pixels.
    VertexBatch_Flush();
    const int32_t format = Graphics::GetEnclosingTargetFormat();
    const int64_t b = GR_SurfaceFormatBytes(format);
    const int64_t row = b * w;
    uint8_t* result = AllocPixels(row * h);
    if (g_Graphics.verticalFlip != 1) {
        // A render target is drawn unflipped: its GL row y is row y of what
        // was drawn, so the rows come top row first as they are.
        ReadBound(x, y, w, h, format, result);
    } else {
        uint8_t* scratch = AllocPixels(row * h);
        // GL counts rows from the bottom of the window: with a height of 600, y = 10 and h = 20,
        // reading starts at GL row 570.
        ReadBound(x, Window_GetHeight() - y - h, w, h, format, scratch);
        // GL gives the back buffer's bottom row first; the result starts with the top row.
        for (int32_t r = 0; r < h; ++r)
            std::memcpy(result + row * r, scratch + row * (h - 1 - r), static_cast<size_t>(row));
        MemoryManager::Free(scratch);
    }
    if (outFormat) *outFormat = format;
    return result;
}

// A position outside the target still returns true with zero channels, because the block starts
// cleared. What kind of value comes back depends on the target's format, as PixelToValue decides.
bool GR_GetPixel(int32_t x, int32_t y, RValue* result) {
    int32_t format = SURFACE_RGBA8UNORM;
    uint8_t* pixel = GR_ReadBackBuffer(x, y, 1, 1, &format);
    if (pixel == nullptr) {
        Result_SetReal(*result, 0.0);
        return false;
    }
    PixelToValue(result, pixel, format);
    MemoryManager::Free(pixel);
    return true;
}

uint8_t* GR_Texture_ReadPixels(GPUTexture* texture, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (texture == nullptr || w <= 0 || h <= 0) return nullptr;
    const int64_t b = GR_SurfaceFormatBytes(texture->format);
    // A texture that is no render target is decoded from its source when it has no GL texture yet,
    // or when the texture scale means GL may hold a different size. Render targets skip this,
    // since what was drawn into them exists only in GL.
    if (texture->framebuffer == kNoGLName && (g_TextureScale != 1 || texture->glTexture == kNoGLName)) {
        Graphics::DecodedBy decoder = Graphics::DECODED_NONE;
        int32_t dw = 0, dh = 0;
        uint8_t* decoded = Graphics::DecodeTexturePixels(texture, &decoder, &dw, &dh);
        if (decoded == nullptr) return nullptr;
        // The decoded image may differ in size from the record (texture scale,
        // a clamped size): rows are read with the decoded width as stride and
        // the rectangle is clipped to it, zero outside.
        uint8_t* out = AllocPixels(b * w * h);
        for (int32_t r = 0; r < h; ++r) {
            const int32_t sy = y + r;
            if (sy < 0 || sy >= dh) continue;
            for (int32_t c = 0; c < w; ++c) {
                const int32_t sx = x + c;
                if (sx < 0 || sx >= dw) continue;
                std::memcpy(out + (static_cast<int64_t>(r) * w + c) * b,
                            decoded + (static_cast<int64_t>(sy) * dw + sx) * b, static_cast<size_t>(b));
            }
        }
        // The decoder reported by DecodeTexturePixels goes back with the block, so that it is
        // released in the way that matches how it was made.
        Graphics::FreeDecodedPixels(decoded, decoder);
        return out;
    }
    if (texture->glTexture == kNoGLName) return nullptr;
    VertexBatch_Flush();
    glFlush();
    GLuint framebuffer = 0;
    // glReadPixels reads from a framebuffer and not from a texture, so the texture is attached to
    // a temporary one.
    glGenFramebuffers(1, &framebuffer);
    Graphics::BindFramebuffer(framebuffer, "Graphics_FunctionsM", __LINE__);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->glTexture, 0);
    uint8_t* out = AllocPixels(b * w * h);
    glFlush();
    ReadBound(x, y, w, h, texture->format, out);
    glDeleteFramebuffers(1, &framebuffer);
    // Deleting the bound framebuffer makes GL fall back to framebuffer 0, so the current target
    // must be bound again before further drawing.
    Graphics::BindFramebuffer(Graphics::CurrentFramebuffer(), "Graphics_FunctionsM", __LINE__);
    return out;
}

// Reads through the target's own framebuffer, so texture must be a render target. Rows need no
// reversing because targets are drawn unflipped. The caller frees the block.
uint8_t* GR_Surface_ReadPixels(GPUTexture* texture, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (texture == nullptr || w <= 0 || h <= 0) return nullptr;
    VertexBatch_Flush();
    glFlush();
    const int64_t b = GR_SurfaceFormatBytes(texture->format);
    uint8_t* out = AllocPixels(b * w * h);
    Graphics::BindFramebuffer(texture->framebuffer, "Graphics_FunctionsM", __LINE__);
    glFlush();
    ReadBound(x, y, w, h, texture->format, out);
    Graphics::BindFramebuffer(Graphics::CurrentFramebuffer(), "Graphics_FunctionsM", __LINE__);
    return out;
}

void GR_Texture_UpdateRegion(const uint8_t* pixels, GPUTexture* texture, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (texture == nullptr || pixels == nullptr) return;
    // Quads already batched with this texture must be drawn with its old pixels.
    VertexBatch_Flush();
    // Clips the rectangle to the texture: x = -3 with w = 10 starts at column 0 with width 7, and
    // skipX later drops the first 3 source pixels of each row.
    const int32_t x0 = x > 0 ? x : 0;
    const int32_t y0 = y > 0 ? y : 0;
    int32_t width = w + (x < 0 ? x : 0);
    if (x0 + width > texture->width) width = texture->width - x0;
    int32_t height = h + (y < 0 ? y : 0);
    if (y0 + height > texture->height) height = texture->height - y0;
    if (width < 1 || height < 1 || texture->glTexture == kNoGLName) return;
    texture->blank = false;
    Graphics::ForgetTexelAlpha(texture);
    // A whole upload of 8-bit pixels, every alpha full, leaves the texture
    // opaque; any other write leaves that unknown.
    texture->opaque = x == 0 && y == 0 && w == texture->width && h == texture->height &&
                      texture->format == SURFACE_RGBA8UNORM && AllAlphaFull(pixels, static_cast<int64_t>(w) * h);
    texture->opaqueOutside = false;
    glBindTexture(GL_TEXTURE_2D, texture->glTexture);
    // The bind above went straight to GL, so the texture tracking has to be told that the stage no
    // longer holds what it recorded.
    Graphics::MarkStageDirty();
    uint32_t internal, glFormat, glType;
    Graphics::GetGLFormat(texture->format, &internal, &glFormat, &glType);
    const int64_t b = GR_SurfaceFormatBytes(texture->format);
    if (x >= 0 && y >= 0 && width == w && height == h) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, w, h, glFormat, glType, pixels);
        return;
    }
    const int32_t skipX = x < 0 ? -x : 0;
    const int32_t skipY = y < 0 ? -y : 0;
    // A clipped rectangle is sent row by row because the source rows are still w pixels apart,
    // while only width pixels of each are wanted.
    for (int32_t r = 0; r < height; ++r) {
        // With w = 10, skipX = 3, skipY = 0 and 4 bytes per pixel, row 2 starts at byte 12 + 80 =
        // 92.
        const uint8_t* row = pixels + b * (skipX + static_cast<int64_t>(w) * skipY) + static_cast<int64_t>(r) * w * b;
        glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0 + r, width, 1, glFormat, glType, row);
    }
}

// Copies by drawing a textured quad, so dst must be a render target, while src only has to be
// usable as a texture. The source size is checked first because the texture coordinates divide by
// it.
void GR_Surface_Copy(GPUTexture* dst, int32_t dx, int32_t dy, GPUTexture* src, int32_t sx, int32_t sy, int32_t w,
                     int32_t h) {
    if (dst == nullptr || src == nullptr || src->width <= 0 || src->height <= 0) return;
    VertexBatch_Flush();
    dst->blank = dst->opaque = dst->opaqueOutside = false;
    Graphics::ForgetTexelAlpha(dst);
    // The current matrices are kept aside because the target view set below replaces view and
    // projection.
    Matrix world, view, projection;
    GR_GetMatrix(MATRIX_WORLD, &world);
    GR_GetMatrix(MATRIX_VIEW, &view);
    GR_GetMatrix(MATRIX_PROJECTION, &projection);

    Graphics::BindFramebuffer(dst->framebuffer, "Graphics_FunctionsM", __LINE__);
    const int32_t flip = g_Graphics.verticalFlip;
    // Makes the projection unflipped, so that row y of the copy lands in GL row y of the target.
    // The real value must be back before GR_SetMatrices restores the matrices, since the front
    // face depends on it.
    g_Graphics.verticalFlip = -1;
    GR_SetTargetView2D(0.0f, 0.0f, static_cast<float>(dst->width), static_cast<float>(dst->height), 0.0f);
    glViewport(0, 0, dst->width, dst->height);
    glScissor(0, 0, dst->width, dst->height);
    g_Graphics.verticalFlip = flip;

    // One textured quad of the source, corners top-left, top-right,
    // bottom-right, bottom-right, bottom-left, top-left as a triangle list.
    const float x0 = static_cast<float>(dx), y0 = static_cast<float>(dy);
    const float x1 = static_cast<float>(dx + w), y1 = static_cast<float>(dy + h);
    // Texture coordinates are fractions of the source size: sx = 32 and w = 64 in a source 128
    // wide give 0.25 and 0.75.
    const float u0 = static_cast<float>(sx) / static_cast<float>(src->width);
    const float v0 = static_cast<float>(sy) / static_cast<float>(src->height);
    const float u1 = static_cast<float>(sx + w) / static_cast<float>(src->width);
    const float v1 = static_cast<float>(sy + h) / static_cast<float>(src->height);
    const float z = GR_Depth;
    auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, src, kLayoutTextured, 6));
    v[0] = {x0, y0, z, 0xFFFFFFFFu, u0, v0};
    v[1] = {x1, y0, z, 0xFFFFFFFFu, u1, v0};
    v[2] = {x1, y1, z, 0xFFFFFFFFu, u1, v1};
    v[3] = {x1, y1, z, 0xFFFFFFFFu, u1, v1};
    v[4] = {x0, y1, z, 0xFFFFFFFFu, u0, v1};
    v[5] = {x0, y0, z, 0xFFFFFFFFu, u0, v0};
    // The quad must be drawn while dst is still bound with its own viewport and matrices.
    VertexBatch_Flush();

    GR_SetMatrices(&world, &view, &projection);
    const GraphicsDevice& d = g_Graphics;
    // Viewport y is kept from the top, but GL wants it from the bottom of the window: height 600,
    // y = 0 and viewport height 450 give 150. A render target uses y unchanged.
    const int32_t gy = d.verticalFlip == 1 ? Window_GetHeight() - d.viewportY - d.viewportHeight : d.viewportY;
    glViewport(d.viewportX, gy, d.viewportWidth, d.viewportHeight);
    glScissor(d.viewportX, gy, d.viewportWidth, d.viewportHeight);
    glEnable(GL_SCISSOR_TEST);
    Graphics::BindFramebuffer(Graphics::CurrentFramebuffer(), "Graphics_FunctionsM", __LINE__);
}
