// The OpenGL ES texture layer: GPU texture records with their lazily made GL
// textures, the eight texture stages, the default white texture and the
// render-target stack.
#pragma once
#include <cstdint>

// GPUTexture flags.
enum GPUTextureFlags : uint32_t {
    GPUTEX_DEPTH = 0x01,        // a render target with depth (and stencil) buffers; set with GPUTEX_DEPTH2
    GPUTEX_NOSCALE = 0x02,      // exempt from the global texture scale
    GPUTEX_NPOT = 0x04,         // width or height not a power of two
    GPUTEX_DEPTH2 = 0x08,
    GPUTEX_WANTMIPS = 0x10,     // the data file asked for mipmaps
    GPUTEX_HASMIPS = 0x20,      // the GL texture has a full mip chain
    GPUTEX_DECODED = 0x40,      // uploaded from a decoded image or RGBA8 pixels
    GPUTEX_RESIDENT = 0x80,     // the GL texture exists and is counted in its group
};

// Creation flags of Graphics::NewTexture.
enum NewTextureFlags : uint32_t {
    NEWTEX_RENDERTARGET = 0x02,
    NEWTEX_DEPTH = 0x04,
    NEWTEX_ASTC = 0x80,
};

// The GPU side of one texture.
struct GPUTexture {
    int32_t format;
    int32_t width, height;
    int32_t mipCount;
    int32_t textureId;          // the owning texture-table slot, -1 for none
    uint32_t flags;
    uint32_t glTexture;         // (uint32_t)-1 when none
    uint32_t framebuffer;       // render targets only, -1 when none
    uint32_t depthBuffer, stencilBuffer;
    int32_t samplerCache[6];    // mag, min, mip filter, wrap u, wrap v, max aniso; -1 nothing sent
    uint8_t samplerDirty;
    int32_t samplerStamp;
    uint8_t* pixels;            // the CPU pixel store, or null
    const uint8_t* data;        // encoded image bytes, or null
    int32_t dataSize;
    bool ownsData;
    GPUTexture* next;
};
constexpr uint32_t kNoGLName = 0xFFFFFFFFu;

namespace Graphics {

// GL internal format, pixel format and type of a surface format; false (and
// GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE) when the device cannot hold it.
bool GetGLFormat(int32_t format, uint32_t* internalFormat, uint32_t* glFormat, uint32_t* glType);

// Binds a texture to a stage (null binds the white texture).
void SetTexture(int32_t stage, GPUTexture* texture);
void SetActiveStage(int32_t stage);
void ApplySamplerState();
void RebindCurrentStage();
void MarkStageDirty();
void CreateWhiteTexture();
void FreeWhiteTexture();
GPUTexture* WhiteTexture();

// Decoded RGBA8 pixels of a texture's stored image for reading; the out flag
// names the decoder whose release function frees them (none: the pixels
// belong to the texture).
enum DecodedBy { DECODED_NONE, DECODED_PNG, DECODED_QOIF, DECODED_GIF, DECODED_JPEG };
uint8_t* DecodeTexturePixels(GPUTexture* texture, DecodedBy* decoder, int32_t* width, int32_t* height);
void FreeDecodedPixels(uint8_t* pixels, DecodedBy decoder);

// Texture records. NewTexture: creation flags NEWTEX_*; without a render
// target the record gets a pixel store of width x height. The other creators
// report the size they made in width and height out.
GPUTexture* NewTexture(int32_t width, int32_t height, int32_t mipCount, uint32_t flags, int32_t format,
                       const uint8_t* data);
// Holds encoded image bytes in place (not copied, not owned), size probed from
// the header; scaled: the global texture scale may halve it when decoded.
GPUTexture* CreateTextureFromFile(const uint8_t* data, int32_t size, int32_t* width, int32_t* height, int32_t format,
                                  bool scaled);
// Raw pixels of a surface format; copied unless flags bit 7.
GPUTexture* CreateTextureFromPixels(const uint8_t* pixels, int32_t size, int32_t width, int32_t height,
                                    int32_t* outWidth, int32_t* outHeight, int32_t format, uint32_t flags);
void FreeTexture(GPUTexture* texture);
// Releases the GL objects only; the next bind makes them again.
void FlushTexture(GPUTexture* texture);
// Makes the GL texture now (from the stored data, or from given RGBA pixels).
void PrepareTexture(GPUTexture* texture);
void PrepareTextureWithPixels(GPUTexture* texture, const uint8_t* pixels, int32_t width, int32_t height);
bool CopySurface(GPUTexture* texture, int32_t width, int32_t height, const uint8_t* source, int32_t length,
                 int32_t format);
// The first record of the list of every GPU texture (linked through next).
GPUTexture* FirstTexture();

// Render targets.
void BindFramebuffer(uint32_t name, const char* file, int32_t line);
void SetRenderTarget(uint32_t framebuffer, int32_t width, int32_t height, int32_t format);
int32_t GetEnclosingTargetFormat();
uint32_t CurrentFramebuffer();
int32_t CurrentTargetFormat();

}  // namespace Graphics
