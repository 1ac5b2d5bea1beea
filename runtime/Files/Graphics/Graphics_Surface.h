// Surfaces: off-screen render targets scripts create, target, draw, read
// back and copy; the table of live surfaces (ids never reused), the four
// current target slots, the 17-entry surface stack that saves the drawing
// state around each set / reset pair, and the application surface the room
// is drawn into.
#pragma once
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include <cstdint>

class CBitmap32;

constexpr int32_t kApplicationSurfaceNone = static_cast<int32_t>(0xFEEEDEADu);
constexpr int32_t kSurfaceStackSize = 17;

struct Surface {
    int32_t id;
    int32_t textureId;  // -1 while being re-created
    int32_t width, height;
};

struct SurfaceStackEntry {
    int32_t viewport[4];
    float viewX, viewY, viewWidth, viewHeight, viewAngle;
    Matrix view, projection;
    int32_t cameraId;  // -1 none active, -2 destroyed since
    bool spriteCullingOff;
    int32_t targets[4];
};

struct ApplicationSurfaceState {
    bool enabled = true;
    bool enabledThisFrame = true;
    int32_t id = kApplicationSurfaceNone;
    int32_t width = -1, height = -1;
    int32_t rememberedWidth = -1, rememberedHeight = -1;
    bool pendingResize = false;
    int32_t pendingWidth = 0, pendingHeight = 0;
    int32_t createdWidth = 0, createdHeight = 0;
    bool drawEnabled = true;
};
extern ApplicationSurfaceState g_ApplicationSurface;
// Keeps or refuses depth buffers for surfaces created from now on.
extern bool g_SurfaceDepthEnabled;

// The counter new surface ids are taken from.
extern int32_t Surface_NextId;

bool Surface_IsFormatValid(int32_t format);
const char* Surface_GetFormatName(int32_t format);
// A new surface (id < 0) or the re-created target of an existing id; the id,
// or -1 on failure (a failed creation leaves no entry).
int32_t Surface_Create(int32_t width, int32_t height, int32_t id, int32_t format);
Surface* Surface_Get(int32_t id);
bool Surface_Exists(int32_t id);
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
int32_t Surface_GetTexture(int32_t id);
int32_t Surface_GetFormat(int32_t id);
GPUTexture* Surface_GetGPUTexture(int32_t id);
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
void Surface_Free(int32_t id, bool force);
// Frees every surface (display reset, graphics shutdown).
void Surface_FreeAll();
int32_t Surface_Count();
bool Surface_IsInUse(int32_t id);
bool Surface_SetTarget(int32_t slot, int32_t id);
bool Surface_ResetTarget();
int32_t Surface_GetTarget();
int32_t Surface_GetTargetExt(int32_t slot);
int32_t Surface_StackDepth();
// A destroyed camera is never made active again by a reset.
void Surface_ForgetCamera(int32_t cameraId);

// Drawing (angles in degrees); a missing surface draws nothing.
bool Surface_Draw(int32_t id, float x, float y);
bool Surface_DrawExt(int32_t id, uint32_t colour, float x, float y, float xscale, float yscale, float angle,
                     float alpha);
bool Surface_DrawStretched(int32_t id, uint32_t colour, float x, float y, float width, float height, float alpha);
// The same draw in white at full alpha with blending off in GL (the caller
// turned it off), done as a blit when the surface's texels land one to a
// pixel over the whole target: a draw with blending off writes every texel
// as it stands, whatever its alpha. False (nothing done) when it does not
// cover the target so or any state is still to be sent: the caller draws.
bool Surface_CopyStretchedBlendingOff(int32_t id, float x, float y, float width, float height);
// Whether Surface_DrawExt of surface `id` made now in white at full alpha
// from x, y at scale sx by sy, unturned, writes the surface's own texels over
// every pixel it covers whatever the target held there: the surface known
// opaque, drawn with blending off (GR_OpaqueDrawNeedsNoBlend), every channel
// written, no depth, stencil or culling test. `hole` then receives the
// pixels it surely covers (GR_InnerPixelRect): what draws into the target
// before it put there is overwritten, so they may leave the hole out.
bool Surface_DrawOverwrites(int32_t id, float x, float y, float sx, float sy, int32_t hole[4]);
// Makes `draw` once for each part of the target's box outside the pixel
// rectangle `hole` (GR_PartsOutside), scissored to it: every pixel outside
// the hole as the draw alone gives it, the hole left as it was.
template <typename Draw>
void GR_DrawOutside(const int32_t hole[4], Draw draw) {
    GR_OutsideParts parts;
    GR_PartsOutside(hole, &parts);
    for (int32_t i = 0; i < parts.count; ++i) {
        GR_ScissorToPart(parts, i);
        draw();
    }
    GR_RestoreScissor(parts.saved);
}
// Raises "Trying to use non-existing surface." for a missing surface.
bool Surface_DrawPart(int32_t id, uint32_t colour, float left, float top, float width, float height, float x, float y,
                      float xscale, float yscale, float alpha);
bool Surface_DrawGeneral(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                         float width, float height, float x, float y, float xscale, float yscale, float angle,
                         float alpha);
bool Surface_DrawTiled(int32_t id, uint32_t colour, float x, float y, float xscale, float yscale, float alpha,
                       float areaLeft, float areaTop, float areaWidth, float areaHeight);

// ---- a draw made later under the state it had

// What a draw into the current target depends on besides its vertices: the
// render and sampler states, the shader, the matrices and 2-D depth; and
// the target, viewport and scissor it goes to.
struct CShader;
struct GR_HeldDrawState {
    uint32_t render[kRenderStateCount];
    uint32_t sampler[kTextureStageCount * kSamplerStateCount];
    CShader* shader;
    Matrix matrices[3];  // world, view, projection
    float depth;
    uint32_t framebuffer;
    int32_t viewport[4];
    int32_t scissor[5];
};
void GR_HoldDrawState(GR_HeldDrawState* held);
// Whether the target, viewport and scissor are the held ones; and whether
// everything else is too.
bool GR_HeldDrawTargetIsCurrent(const GR_HeldDrawState& held);
bool GR_HeldDrawStateIsCurrent(const GR_HeldDrawState& held);
// Exchanges the current render and sampler states, shader, matrices and
// 2-D depth with the held ones, the batch drawn first: a second exchange
// puts everything back.
void GR_SwapHeldDrawState(GR_HeldDrawState* held);

// A new w x h bitmap of the surface's pixels (zero outside it), or null:
// no graphics, no surface, a format other than rgba8, or a size below 1.
CBitmap32* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);

// The application surface's defaults (start-up, game restart).
void AppSurface_SetDefaults();
// While a surface is the render target: its size and its GPU texture's size.
// False while drawing goes elsewhere.
bool Surface_GetBoundTargetSize(int32_t* width, int32_t* height, int32_t* textureWidth, int32_t* textureHeight);
// The rectangle of the window the application surface is drawn into.
void GR_GetApplicationSurfaceRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
