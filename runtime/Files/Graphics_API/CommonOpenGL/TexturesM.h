// The OpenGL ES texture layer: GPU texture records with their lazily made GL
// textures, the eight texture stages with their sampler state, the default
// white texture, the CPU mip chain and the render-target stack.
//
// Everything here runs on the main thread with the GL context current.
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

// The leading words of encoded texture data.
enum TextureMagic : uint32_t {
    TEXMAGIC_PNG = 0x474E5089u,
    TEXMAGIC_QOIF = 0x716F6966u,         // "fioq"
    TEXMAGIC_QOIF_PACKED = 0x716F7A32u,  // "2zoq"
    TEXMAGIC_GIF = 0x38464947u,          // "GIF8"
    TEXMAGIC_JPEG = 0x00FFD8FFu,         // the low three bytes
    TEXMAGIC_RAW = 0x20574152u,          // "RAW "
    TEXMAGIC_DDS = 0x20534444u,          // "DDS "
    TEXMAGIC_ASTC = 0x5CA1AB13u,
    TEXMAGIC_PVR = 0x21525650u,          // "PVR!" in word 11
};
constexpr int32_t kRawHeaderBytes = 16;   // magic, width, height, type
constexpr int32_t kAstcHeaderBytes = 16;
constexpr int32_t kPvrHeaderBytes = 52;

// The GPU side of one texture.
struct GPUTexture {
    int32_t format;
    int32_t width, height;
    int32_t mipCount;
    int32_t textureId;          // the owning texture-table slot, -1 for none
    uint32_t flags;
    uint32_t glTexture;         // kNoGLName when none
    uint32_t framebuffer;       // render targets only, kNoGLName when none
    uint32_t depthBuffer, stencilBuffer;
    int32_t samplerCache[6];    // mag, min, mip filter, wrap u, wrap v, max aniso; -1 nothing sent
    uint8_t samplerDirty;
    int32_t samplerStamp;
    uint8_t* pixels;            // the CPU pixel store, or null
    const uint8_t* data;        // encoded image bytes, or null
    int32_t dataSize;
    bool ownsData;              // the encoded bytes are freed with the record
    bool blank;                 // a render target holding only its creation clear (transparent black)
    bool opaque;                // every texel's alpha full: its last write was a whole upload of opaque pixels
    uint64_t* fullAlpha;        // decoded pages: one bit a texel, row by row, set where alpha is full; or null
    uint64_t* opaqueWhite;      // the same for texels of full white and alpha; null also when there is none
    uint64_t* partAlpha;        // the same for texels of alpha neither 0 nor full; null also when there is none
    // Render targets not opaque: every texel's alpha is full outside the box
    // `translucent` (x0, y0, x1, y1 in its pixels, GL's origin), where draws
    // since it was opaque may have lowered it.
    bool opaqueOutside;
    int32_t translucent[4];
    GPUTexture* next;
};
constexpr uint32_t kNoGLName = 0xFFFFFFFFu;

// The render-target stack.
constexpr int32_t kRenderTargetStackSize = 100;
struct RenderTargetEntry {
    uint32_t framebuffer;
    uint32_t attachments[3];  // GL textures at colour attachments 1..3, 0 none
    int32_t formats[4];
    int32_t width, height;
    GPUTexture* texture;  // the render-target texture at attachment 0, null for the engine's framebuffer
};

// Binds counted by SetTexture and the white texture's rebinding.
extern int32_t g_TextureSwitchCount;

namespace Graphics {

// GL internal format, pixel format and type of a surface format; false (and
// GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE) when the device cannot hold it.
bool GetGLFormat(int32_t format, uint32_t* internalFormat, uint32_t* glFormat, uint32_t* glType);

// ---- Records and GL objects.

// A new record of width x height (each at most the maximum texture size;
// without non-power-of-two support halved once above 2048). Without
// NEWTEX_RENDERTARGET and NEWTEX_ASTC it gets an uninitialised pixel store;
// with NEWTEX_ASTC, data (of dataSize bytes) is an ASTC file image uploaded now.
GPUTexture* NewTexture(int32_t width, int32_t height, int32_t mipCount, uint32_t createFlags, int32_t format,
                       const uint8_t* data, int32_t dataSize = 0);
// A record holding encoded bytes in place (not copied; owned only when the
// caller sets ownsData), size probed from the header and reported in width
// and height; scaled: the global texture scale may halve it when decoded.
GPUTexture* CreateTextureFromFile(const uint8_t* data, int32_t size, int32_t* width, int32_t* height, int32_t format,
                                  bool scaled);
// A record of raw pixels of a surface format, copied in with CopySurface
// (unless NEWTEX_ASTC is set, when they are an ASTC file image uploaded now);
// the size made is reported in outWidth and outHeight.
GPUTexture* CreateTextureFromPixels(const uint8_t* pixels, int32_t size, int32_t width, int32_t height,
                                    int32_t* outWidth, int32_t* outHeight, int32_t format, uint32_t createFlags);
void FreeTexture(GPUTexture* texture);
// Releases the GL objects; the next bind re-creates them from stored data.
void FlushTexture(GPUTexture* texture);
void UploadTexture(GPUTexture* texture, bool rebindWhite, int32_t mipMode, const uint8_t* pixels, int32_t width,
                   int32_t height);
void PrepareTexture(GPUTexture* texture);
void PrepareTextureWithPixels(GPUTexture* texture, const uint8_t* pixels, int32_t width, int32_t height);
// Sets format, width and height from the encoded data's header.
void ProbeTextureData(GPUTexture* texture);
// True when copied (or nothing to copy), false when the source does not fit.
bool CopySurface(GPUTexture* texture, int32_t width, int32_t height, const uint8_t* source, int32_t length,
                 int32_t format);
bool UpdateTextureRegion(GPUTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// The mip levels 1.. of RGBA8 level-0 pixels, averaged on the CPU.
void GenerateMipmaps(GPUTexture* texture, int32_t width, int32_t height, int32_t bytesPerPixel,
                     const uint8_t* pixels);
int32_t ClampTextureSize(int32_t n);
// The texture list, newest first.
GPUTexture* FirstTexture();

// Whether every texel of the rectangle has full alpha, as the texture's image
// was decoded and uploaded (false when unknown: not a decoded image, written
// since, or the rectangle not inside it).
bool TexelsOpaque(const GPUTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// The same for every texel white at full alpha (all four bytes 255).
bool TexelsOpaqueWhite(const GPUTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// The same for every texel's alpha 0 or full.
bool TexelsAlphaNoneOrFull(const GPUTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// Records which texels of the texture's freshly decoded RGBA8 pixels have
// full alpha, which are white too, and which have alpha neither 0 nor full;
// ForgetTexelAlpha drops them (the texture's pixels change).
void RecordTexelAlpha(GPUTexture* texture, const uint8_t* pixels, int32_t width, int32_t height);
void ForgetTexelAlpha(GPUTexture* texture);

// Decoded RGBA8 pixels of a texture's stored image for reading; the out flag
// names the decoder whose release function frees them (none: the pixels
// belong to the texture).
enum DecodedBy { DECODED_NONE, DECODED_PNG, DECODED_QOIF, DECODED_GIF, DECODED_JPEG };
uint8_t* DecodeTexturePixels(GPUTexture* texture, DecodedBy* decoder, int32_t* width, int32_t* height);
void FreeDecodedPixels(uint8_t* pixels, DecodedBy decoder);

// ---- Binding and sampling.

// Binds a texture to a stage (null binds the white texture).
void SetTexture(int32_t stage, GPUTexture* texture);
// The forced-rebind flag: while set, SetTexture binds even what is in place.
void SetForcedRebind(bool on);
void SetActiveStage(int32_t stage);
int32_t ActiveStage();
void ApplySamplerState();
void RebindCurrentStage();
void MarkStageDirty();
// Re-binds (forced) the recorded texture of every stage below count that this
// layer used for its own purposes since, then clears the marks.
void RebindMarkedStages(int32_t count);
// The texture GL holds on a stage as this layer last bound it.
GPUTexture* BoundTexture(int32_t stage);
void CreateWhiteTexture();
void FreeWhiteTexture();
GPUTexture* WhiteTexture();

// ---- Render targets.

bool PushRenderTarget();
bool PopRenderTarget();
bool SetRenderTargetSlot(int32_t slot, GPUTexture* texture);
void SetRenderTarget(uint32_t framebuffer, int32_t width, int32_t height, int32_t format);
// Framebuffer binds record where they were made; binding kNoGLName logs it.
void BindFramebuffer(uint32_t name, const char* file, int32_t line);
void InitRenderTargetStack();
int32_t GetEnclosingTargetFormat();
uint32_t CurrentFramebuffer();
int32_t CurrentTargetFormat();
int32_t RenderTargetIndex();
const RenderTargetEntry& CurrentRenderTarget();
// Render-target blankness: a draw or clear outside the vertex batch counts
// as a write to the current target; a target written since its creation
// clear stops being blank (TargetIsBlank); a freed texture is forgotten.
void CountTargetWrite();
// Render-target opacity (GPUTexture::opaque): a clear of the whole target at
// full alpha makes an 8-bit target opaque (MarkTargetOpaque); each draw into
// it is told before it is made (NoteTargetDraw) and keeps it opaque only when
// it cannot lower any pixel's alpha; any other write ends it.
void NoteTargetDraw();
void MarkTargetOpaque();
// Settles the current target's writes now (before the batch count restarts).
void SettleTargetWrites();
bool TargetIsBlank(GPUTexture* texture);
void ForgetTarget(const GPUTexture* texture);

}  // namespace Graphics

// Set around a draw with blending off whose every fragment has full alpha
// (an opaque texture at full alpha through an engine program): it keeps an
// opaque target opaque.
extern bool g_OpaqueSourceDraw;

// Image loaders: the GL texture name, 0 when the data did not decode.
uint32_t LoadTextureFromPNG(GPUTexture* texture, int32_t mipMode);
uint32_t LoadTextureFromQOIF(GPUTexture* texture, int32_t mipMode);
uint32_t LoadTextureFromGIF(GPUTexture* texture, int32_t mipMode);
uint32_t LoadTextureFromJPEG(GPUTexture* texture, int32_t mipMode);
uint32_t LoadTextureFromASTC(GPUTexture* texture, int32_t mipMode);

// Empties the texture stages (program start).
void Texture_ResetStages();
