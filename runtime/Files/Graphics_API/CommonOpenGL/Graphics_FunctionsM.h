// The OpenGL ES device layer: the render-state manager and its stack, the
// device (start-up, capabilities, frames, viewport, clears, read-back), the
// matrices and projection builders, and the translation of render and
// sampler states into GL calls with the lights beside it.
//
// Everything here runs on the main thread with the GL context current. Every
// render-state, matrix, viewport, clear and frame call does nothing until
// GR_D3D_Init has set the ready flag.
#pragma once
#include <cstdint>
#include <string>

struct GPUTexture;

// ---------------------------------------------------------------------------
// Render states (ids of RenderStateManager::SetRenderState). The ids without
// a name here are held only and never reach GL.

enum RenderStateId : int32_t {
    RS_ZTESTENABLE = 1,
    RS_ZWRITEENABLE = 4,
    RS_ALPHATESTENABLE = 5,
    RS_SRCBLEND = 6,
    RS_DESTBLEND = 7,
    RS_CULLMODE = 8,
    RS_ZFUNC = 9,
    RS_ALPHATESTREF = 10,
    RS_ALPHATESTFUNC = 11,
    RS_BLENDENABLE = 12,
    RS_FOGENABLE = 13,
    RS_FOGCOLOR = 15,
    RS_FOGSTART = 17,
    RS_FOGEND = 18,
    RS_LIGHTING = 21,
    RS_COLORWRITEENABLE = 24,
    RS_STENCILENABLE = 25,
    RS_STENCILFAIL = 26,
    RS_STENCILZFAIL = 27,
    RS_STENCILPASS = 28,
    RS_STENCILFUNC = 29,
    RS_STENCILREF = 30,
    RS_STENCILREADMASK = 31,
    RS_STENCILWRITEMASK = 32,
    RS_SEPALPHAENABLE = 33,
    RS_SRCBLENDALPHA = 34,
    RS_DESTBLENDALPHA = 35,
    RS_BLENDEQUATION = 36,
    RS_BLENDEQUATIONALPHA = 37,
};
constexpr int32_t kRenderStateCount = 38;

// Sampler states, the same for each of the 8 texture stages.
enum SamplerStateId : int32_t {
    SS_MAGFILTER = 0,
    SS_MINFILTER = 1,
    SS_ADDRESSU = 2,
    SS_ADDRESSV = 3,
    SS_MIPFILTER = 4,
    SS_MIPMIP = 5,  // float bits
    SS_MAXMIP = 6,  // float bits
    SS_MIPBIAS = 7, // float bits
    SS_MAXANISO = 8,
    SS_MIPENABLE = 9,
};
constexpr int32_t kSamplerStateCount = 10;
constexpr int32_t kTextureStageCount = 8;
constexpr int32_t kGPUStateStackSize = 31;

// Blend factors, comparisons and stencil ops as render-state values.
enum BlendFactor : int32_t {
    BLEND_ZERO = 1, BLEND_ONE, BLEND_SRCCOLOR, BLEND_INVSRCCOLOR, BLEND_SRCALPHA, BLEND_INVSRCALPHA,
    BLEND_DESTALPHA, BLEND_INVDESTALPHA, BLEND_DESTCOLOR, BLEND_INVDESTCOLOR, BLEND_SRCALPHASAT
};
enum CompareFunc : int32_t {
    CMP_NEVER = 1, CMP_LESS, CMP_EQUAL, CMP_LESSEQUAL, CMP_GREATER, CMP_NOTEQUAL, CMP_GREATEREQUAL, CMP_ALWAYS
};
enum StencilOp : int32_t {
    STENCILOP_KEEP = 1, STENCILOP_ZERO, STENCILOP_REPLACE, STENCILOP_INCR, STENCILOP_DECR, STENCILOP_INVERT,
    STENCILOP_INCRSAT, STENCILOP_DECRSAT
};

// One saved level of the GPU state stack.
struct GPUStateEntry {
    uint32_t renderStates[kRenderStateCount];
    uint32_t samplerStates[kTextureStageCount * kSamplerStateCount];
    GPUTexture* stageTextures[kTextureStageCount];
};

// Every fixed GPU state that drawing depends on, recorded here and sent to GL
// lazily: a state whose current value differs from the value GL was last
// given is pending until the next Flush (the vertex batch's flush calls it).
class RenderStateManager {
public:
    RenderStateManager();

    // Records a state; touches neither GL nor the vertex batch.
    void SetRenderState(int32_t id, uint32_t value);
    uint32_t GetRenderState(int32_t id) const;          // 0 above 37
    uint32_t GetAppliedRenderState(int32_t id) const;   // what GL was last given
    void SetSamplerState(int32_t stage, int32_t id, uint32_t value);  // ignored out of range
    uint32_t GetSamplerState(int32_t stage, int32_t id) const;
    uint32_t GetAppliedSamplerState(int32_t stage, int32_t id) const;  // what GL was last given
    void SetStageTexture(int32_t stage, GPUTexture* texture);
    GPUTexture* GetStageTexture(int32_t stage) const;
    // Removes every reference to a texture being destroyed, from the stages
    // and from every saved level.
    void ForgetTexture(GPUTexture* texture);

    // The stack of saved levels: a push beyond 31 levels and a pop below the
    // bottom are logged and carry on (the pop restores entry 0 again).
    void SaveState();
    void RestoreState(bool rebindTextures);
    uint32_t PeekPrevState(int32_t id) const;
    int32_t StackDepth() const { return m_depth; }
    // Drops every saved level: a game that ends leaves the stack empty for
    // the next start, which saves its own base levels.
    void ClearStack() { m_depth = 0; }

    // Sends every pending state to GL.
    void Flush();
    // Marks everything pending and flushes.
    void ForceAll();
    // The defaults, everything pending; states 0, 36 and 37 keep what GL holds.
    void SetDefaults();
    // Writes render states 1..37 as 37 32-bit values (148 bytes) into out;
    // returns 37.
    int32_t WriteStates(void* out) const;

    // Zero exactly when nothing is pending (the vertex batch reads it).
    uint64_t AnyPending() const { return m_anyPending; }
    uint64_t RenderPendingMask() const { return m_renderPending; }
    uint64_t SamplerPendingMask(int32_t word) const { return m_samplerPending[word & 1]; }

private:
    void UpdateAnyPending();

    uint64_t m_renderPending;
    uint64_t m_samplerPending[2];
    uint32_t m_sentRender[kRenderStateCount];
    uint32_t m_sentSampler[kTextureStageCount * kSamplerStateCount];
    GPUTexture* m_stageTextures[kTextureStageCount];
    uint32_t m_render[kRenderStateCount];
    uint32_t m_sampler[kTextureStageCount * kSamplerStateCount];
    uint64_t m_anyPending;
    GPUStateEntry m_stack[kGPUStateStackSize];
    int32_t m_depth;
};
extern RenderStateManager g_RenderStates;

// The start-up reset: white texture on stage 0, blending on, texture
// interpolation from the start-up option, everything sent again.
void GR_ResetRenderState();

// The 2-D drawing depth (z of every 2-D vertex) and the quad corner colours.
extern float GR_Depth;
void GR_SetDepth(float depth);          // clamped to -16000..16000
float GR_ClampDepth(float depth);
// Four corner colours (top-left, top-right, bottom-right, bottom-left) for a
// 24-bit colour and an alpha; valid until the next call.
const uint32_t* GR_GetQuadColours(uint32_t colour, float alpha);
extern bool g_CornerIdEnabled;          // shader_enable_corner_id's flag
uint32_t MakeColour(int32_t red, int32_t green, int32_t blue);
uint32_t AlphaToByte(float alpha);
uint32_t ColourWithAlpha(uint32_t colour, uint32_t alphaByte);

// ---------------------------------------------------------------------------
// The device.

struct GraphicsCaps {
    int32_t major = 1, minor = 0;
    char* glslVersion = nullptr;  // "0" until probed (null reads as "0")
    int32_t maxTextureSize = 2048;
    bool bufferObjects = true;
    bool npot = false;
    bool depth24 = false;
    bool packedDepthStencil = false;
    bool stencil8 = false;
    bool minMaxBlend = false;
    bool halfFloat4 = false, halfFloat12 = false;  // 4-channel, 1- and 2-channel half-float surfaces
    bool float4 = false, float12 = false;
    bool int8_12 = false;                            // 8-bit 1- and 2-channel surfaces
    bool sizedHalfFloat = false, sizedFloat = false, sizedInt8 = false;
    bool standardDerivatives = false;
    bool anisotropic = false;
    int32_t maxAniso = 1;
    bool astc = false;  // GL_KHR_texture_compression_astc_ldr
};
extern GraphicsCaps g_GraphicsCaps;

struct GraphicsDevice {
    bool ready = false;
    int32_t backBufferWidth = 0, backBufferHeight = 0;
    int32_t fullTargetWidth = 0, fullTargetHeight = 0;  // of the framebuffer bound
    int32_t verticalFlip = 1;                           // 1 back buffer, -1 render target
    int32_t viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    int32_t whiteTextureId = -1;
    bool textureInterpolation = false;  // start-up flags bit 3
    bool keepAspect = false;            // start-up flags bit 4
    bool quadClear = false;             // -intel: clears draw a quad
    int32_t defaultTarget = 1;          // 1 while drawing goes to the default target, -1 otherwise
    int32_t inFrame = 0;
    int64_t presentTime = 0;
    bool vsync = true;
};
extern GraphicsDevice g_Graphics;

// Display globals (the platform writes them).
extern int32_t DisplayWidth, DisplayHeight;          // the drawable size
extern int32_t RenderTargetWidth, RenderTargetHeight;  // the default target's size
extern uint32_t g_DefaultFramebuffer;                // the framebuffer the engine draws into
extern bool FrameFlipped;                            // a finished frame may be presented

// Surface formats.
enum SurfaceFormat : int32_t {
    SURFACE_RGBA8UNORM = 6,
    SURFACE_R16FLOAT = 9,
    SURFACE_R32FLOAT = 10,
    SURFACE_RGBA4UNORM = 11,
    SURFACE_R8UNORM = 12,
    SURFACE_RG8UNORM = 13,
    SURFACE_RGBA16FLOAT = 14,
    SURFACE_RGBA32FLOAT = 15,
};
int32_t GR_SurfaceFormatBytes(int32_t format);

bool GR_D3D_Init(void* window, int32_t width, int32_t height, uint32_t flags, int32_t, int32_t);
// Probes the current context's version and extensions into g_GraphicsCaps.
void GR_ProbeCapabilities();
// The context's extensions as one space-separated text (a current context).
std::string GR_GetExtensionsText();
// The probe's decisions from a version text and an extension text (null: none).
void GR_ProbeFromTexts(const char* version, const char* extensions);
// True when the extension text holds the name as a whole name.
bool GR_ExtensionTextContains(const char* extensions, const char* name);
bool GR_IsSurfaceFormatSupported(int32_t format);
bool GR_ShadersSupported();
void GR_RestoreAfterReset();
void GR_D3D_Finish();
void GR_ReleaseGLResources();
void GR_SetVSync(bool on);
int32_t GR_Display_GetWidth();
int32_t GR_Display_GetHeight();
const char* GR_PrepareDialogText(const char* text);

bool Start_Frame();
bool End_Frame(bool present);

void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void GR_GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
void GR_SetScissor(int32_t x, int32_t y, int32_t width, int32_t height);
void GR_SetBackBufferSize(int32_t width, int32_t height);
void GR_GetBackBufferSize(int32_t* width, int32_t* height);

// Clears the current target: flags bit 0 colour, bit 1 depth and stencil.
// The colour has red in the low byte and alpha in the top byte. A clear of
// the whole window waits until the window is next drawn into, read, resized
// or shown (GR_ResolvePendingClear), and a copy over all of it before then
// makes its colour needless.
void GR_Clear(uint32_t colour, int32_t stencil, uint32_t flags, float depth);
// Makes the clear of the window still waiting, if any; called before any
// other GL work that writes or reads the window's framebuffer, or replaces
// its buffers. `onlyWhenBound`: only when that framebuffer is the one bound
// for drawing (the engine's own draws, clears and reads of the bound target).
// `needed`: only the buffers in it (GL's clear bits); the rest wait on.
void GR_ResolvePendingClear(bool onlyWhenBound = false, uint32_t needed = 0xFFFFFFFFu);
// Forgets the buffers in `mask` (GL's clear bits) of a clear of
// `framebuffer` still waiting: what follows overwrites or discards them all.
void GR_DropPendingClear(uint32_t framebuffer, uint32_t mask);
// A blend-free, shader-free draw of the blank render target `texture` as the
// quad x0,y0 to x1,y1 at depth z writes transparent black over the viewport
// when the quad covers it: done here as a clear of the viewport, which is
// the same pixels for far less fill. False (nothing done) when the texture is
// not blank, the quad does not cover the viewport under the current matrices
// or the scissor box is not the viewport: the caller draws.
bool GR_ClearForBlankCover(GPUTexture* texture, float x0, float y0, float x1, float y1, float z);
// Whether a draw of the quad x0,y0 to x1,y1 at depth z made now writes every
// pixel of the current render target (a surface): the viewport is the whole
// target and the quad covers it (as above), every channel is written, and no
// depth or stencil test, alpha test or culling can keep a pixel back.
bool GR_QuadWritesWholeTarget(float x0, float y0, float x1, float y1, float z);
// Whether a fragment of alpha 0 leaves its pixel as it was under the blend
// and tests of the draw state: blending on, adding the source scaled by zero
// or source alpha to the destination scaled by one or one minus source
// alpha, for colour and alpha alike, and no depth or stencil test, which
// could still write. `applied`: the states last sent to GL; else the states
// set for the next draw.
bool GR_ZeroAlphaLeavesPixels(bool applied);
// Narrows the scissor box to the pixels the world rectangle x0,y0 to x1,y1
// at the 2-D depth can reach under the current matrices and viewport, a
// pixel more on every side, inside the box it had; the batch is drawn first.
// `saved` keeps what GR_RestoreScissor puts back (which draws the batch
// first too). False, nothing changed, when the projection is not affine.
bool GR_NarrowScissor(float x0, float y0, float x1, float y1, int32_t saved[5]);
void GR_RestoreScissor(const int32_t saved[5]);
// The pixels a quad x0,y0 to x1,y1 at the 2-D depth surely covers under the
// current matrices and viewport, in GL's window pixels (left, bottom, width,
// height): the whole pixels inside its projected rectangle less one on every
// side (a pixel whose centre lies on an edge may go either way). False when
// the projection is not affine, turns or shears, or nothing is left.
bool GR_InnerPixelRect(float x0, float y0, float x1, float y1, int32_t rect[4]);
// The box the draws have (the scissor's, else the viewport's) less a pixel
// rectangle: up to four parts (the rows below the hole, the rows above it,
// then its own rows left and right of it) that hold every pixel of the box
// outside the hole once, and the scissor to put back (GR_RestoreScissor).
struct GR_OutsideParts {
    int32_t saved[5];
    int32_t parts[4][4];
    int32_t count;
};
void GR_PartsOutside(const int32_t hole[4], GR_OutsideParts* out);
// Draws the batch, then narrows the scissor to part i.
void GR_ScissorToPart(const GR_OutsideParts& parts, int32_t i);
// A blend-free, shader-free draw of the render target `source` (w x h) as one
// quad over a w x h target whose viewport is the whole target, texel onto
// pixel, is a copy of its texels: done here as a framebuffer blit, which
// skips the rasteriser's shading of every pixel. False (nothing done) when
// anything of the draw state could make the draw differ from the copy (a
// shader, blending, alpha test, fog, lighting, depth or stencil, a partial
// colour mask, another format or size, more colour attachments, a viewport
// or scissor box short of the target): the caller draws.
bool GR_CopyForCover(GPUTexture* source, int32_t w, int32_t h);
// What keeps draws as pixels in textures of its own (the text runs, a layer
// above this one) hears here of the frame's end, of a texture being freed
// and of the graphics objects going. Set once by it; unset until then, when
// it holds nothing.
struct GR_KeptPixelsHooks {
    void (*endFrame)() = nullptr;
    void (*forgetTexture)(const GPUTexture* texture) = nullptr;
    void (*freeAll)() = nullptr;
};
extern GR_KeptPixelsHooks g_KeptPixelsHooks;
// Copies a source over the whole current target, of its own size and
// format, by a blit: the source drawn unturned in white at full alpha, its
// texels landing one to a pixel with blending off, corners[] its left, first
// row, right and last row in the target's pixels (the first row's edge on 0
// or on the height). `blendingOff`: blending is off in GL for the draw, and
// the source may have any alpha; else the source must be known opaque (the
// caller knows blending may be turned off for it). The same rules on state
// as GR_CopyForCover, blending aside; false leaves the drawing to the caller.
// The target is opaque after it when the source is.
bool GR_BlitCover(GPUTexture* source, const float corners[4], bool blendingOff);
// The same for a source known opaque over part of a target of its format,
// the right way up (corners[] left, first row, right and last row, the first
// row's edge the lower in GL's terms, in the pixels of a viewport that
// starts at the target's corner), inside the viewport and the scissor box:
// the rasteriser's copy of rows for a texel-for-pixel draw of it.
bool GR_BlitOpaqueInto(GPUTexture* source, const float corners[4]);
// The same copy for a source opaque outside its translucent box
// (GPUTexture::opaqueOutside) under a blend that gives an opaque source's
// pixels as they stand: made only outside the box's pixels in the target, a
// waiting clear of the target made first; `inner` gets the box in the
// target's pixels (x0, y0, x1, y1), where the caller's blended draw goes.
bool GR_BlitCoverAround(GPUTexture* source, const float corners[4], int32_t inner[4]);
// Holds the rasteriser to the target pixels x0, y0 to x1, y1 (inside the box
// it had), as GR_NarrowScissor does; GR_RestoreScissor puts it back.
void GR_ScissorToPixels(const int32_t box[4], int32_t saved[5]);
// Whether drawing `texture` now with draw alpha `alpha` leaves the same
// pixels with blending off: the texture is known opaque (GPUTexture::opaque),
// the alpha full, no shader set, no alpha test, fog or lighting, and the
// blend adds the source scaled by source alpha or one to the destination
// (its colour scaled by one minus source alpha or zero, its alpha by any
// factor: the sum clamps to one), which at full alpha is the source as it
// stands. Blending off lets the rasteriser skip reading the target and
// drop what a covering draw hides.
bool GR_OpaqueDrawNeedsNoBlend(const GPUTexture* texture, float alpha);
// The same for a source known opaque by other means (texels sampled only
// from a rectangle of full alpha): the draw state's half of the test.
bool GR_OpaqueSourceNeedsNoBlend(float alpha);

// Pixels of the current target, top row first, in a new block the caller frees.
uint8_t* GR_ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height, int32_t* outFormat);
struct RValue;
bool GR_GetPixel(int32_t x, int32_t y, RValue* result);
// Converts one pixel of a surface format into a script value: 1 when
// converted, -1 for a format without a conversion (the result stays 0).
int32_t PixelToValue(RValue* result, const uint8_t* pixel, int32_t format);
// Pixels of a texture or render target in GL row order (row y first), in a
// new block; null when there is nothing to read.
uint8_t* GR_Texture_ReadPixels(GPUTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
uint8_t* GR_Surface_ReadPixels(GPUTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
void GR_Texture_UpdateRegion(const uint8_t* pixels, GPUTexture* texture, int32_t x, int32_t y, int32_t width,
                             int32_t height);
void GR_Surface_Copy(GPUTexture* dst, int32_t dx, int32_t dy, GPUTexture* src, int32_t sx, int32_t sy, int32_t width,
                     int32_t height);

// ---------------------------------------------------------------------------
// Matrices: 16 floats row by row, row vectors, left-handed, depth 0..1.

enum MatrixIndex : int32_t {
    MATRIX_VIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_WORLD = 2,
    MATRIX_WORLD_VIEW = 3,
    MATRIX_WORLD_VIEW_PROJECTION = 4,
};
struct Matrix {
    float m[16];
};
extern Matrix g_Matrices[5];       // the layout of the uniform zk_Matrices
extern uint32_t g_MatrixChangeCount;
extern bool g_FrustumDirty;
struct ViewFrustum {
    float planes[6][4];
};
struct ViewRect {
    float x, y, width, height, angle;
};
extern ViewRect g_ViewRect;
struct CullBounds {
    float left, top, right, bottom;
};
extern CullBounds g_CullBounds;
extern bool g_SpriteCullingOff;

void GR_GetMatrix(int32_t index, Matrix* out);
void GR_SetMatrix(int32_t index, const Matrix& matrix);
void GR_SetMatrices(const Matrix* world, const Matrix* view, const Matrix* projection);
const ViewFrustum* GR_GetViewFrustum();
void GR_FlagViewChanged();
void GR_SetView2D(float x, float y, float width, float height, float angle);
void GR_SetTargetView2D(float x, float y, float width, float height, float angle);
void GR_ComputeViewBounds(float x, float y, float width, float height, float angle);
void GR_UpdateViewFromMatrices(const Matrix& view, const Matrix& projection, const Matrix* inverseView,
                               const Matrix* inverseViewProjection);
// The standard 2-D view and projection for a rectangle and angle (degrees)
// with the current target's vertical flip.
void GR_BuildView2D(float x, float y, float width, float height, float angle, Matrix* view, Matrix* projection);

void Matrix_Identity(Matrix* out);
void Matrix_Multiply(Matrix* out, const Matrix& a, const Matrix& b);  // out distinct from a and b
Matrix Matrix_MultiplyValue(const Matrix& a, const Matrix& b);
bool Matrix_Invert(Matrix* m);
void Matrix_BuildLookAt(Matrix* out, const float eye[3], const float at[3], const float up[3]);
void Matrix_BuildRotationZ(Matrix* out, float degrees);
void Matrix_BuildProjectionOrtho(Matrix* out, float width, float height, float znear, float zfar);
void Matrix_BuildProjectionPerspective(Matrix* out, float width, float height, float znear, float zfar);
void Matrix_BuildProjectionPerspectiveFov(Matrix* out, float fov, float aspect, float znear, float zfar);

// ---------------------------------------------------------------------------
// Blending, depth, stencil, samplers and lights.

// What the render-state translation recorded: inputs of the generated
// programs and of the cull re-send.
struct RenderStateValues {
    bool alphaTest = false;
    int32_t alphaRef = 0;
    bool fog = false;
    float fogColour[4] = {0, 0, 0, 0};
    float fogStart = 0.0f, fogEnd = 1.0f;
    bool lighting = false;
    int32_t cullMode = 0;
    uint32_t blendFactors[4];    // GL enums: colour source, colour dest, alpha source, alpha dest
    uint32_t blendEquations[2];  // GL enums: colour, alpha
    int32_t stencilFunc = CMP_ALWAYS, stencilRef = 0, stencilReadMask = -1;
    int32_t stencilOps[3] = {STENCILOP_KEEP, STENCILOP_KEEP, STENCILOP_KEEP};  // fail, depth fail, pass
};
extern RenderStateValues g_RenderValues;
// Per-stage sampler settings as last sent (ids 0..8).
extern uint32_t g_SamplerSettings[9][kTextureStageCount];
extern uint32_t g_SamplerGeneration;

struct Light {
    float colour[4];
    float position[4];  // direction (w 0) or position (w 1)
    float range;
    int32_t type;       // 0 directional, 1 point
};
struct LightState {
    float ambient[4];
    Light lights[8];
    uint32_t enableMask;
    int32_t directionalCount, pointCount, count;
};
extern LightState g_Lights;

void GR_ApplyRenderState(int32_t id, uint32_t value);
void GR_ApplySamplerState(int32_t stage, int32_t id, uint32_t value);
void GR_SetBlendFactors(int32_t source, int32_t destination);
void GR_SetBlendFactorsSeparate(int32_t source, int32_t destination, int32_t alphaSource, int32_t alphaDestination);
void GR_SetBlendMode(int32_t mode);
void GR_SetLighting(bool on);
void GR_SetTextureInterpolation(int32_t on);
bool GR_GetTextureInterpolation();
void GR_SetAmbientLight(uint32_t colour);
void GR_DefineDirectionalLight(int32_t index, uint32_t colour, float x, float y, float z);
void GR_DefinePointLight(int32_t index, uint32_t colour, float x, float y, float z, float range);
void GR_EnableLight(int32_t index, bool on);

// GL value of a blend-factor, comparison, stencil-op or equation state value.
uint32_t GR_GLBlendFactor(int32_t value, bool alpha);
uint32_t GR_GLCompare(int32_t value);
uint32_t GR_GLStencilOp(int32_t value);
uint32_t GR_GLBlendEquation(int32_t value);

// All render states sent again; a pending display reset applied; the default
// render states.
void GR_ForceAllRenderStates();
void GR_ResetDisplay();
void RenderState_SetDefaults();
