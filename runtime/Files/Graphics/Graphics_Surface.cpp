// The surface table, the target slots and the surface stack, surface
// drawing and read-back, and the application surface's state.
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_AppSurface.h"

#include "Camera/Camera_Manager.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Shader/Shader_Main.h"
#include "MemoryManager.h"
#include "Graphics/Graphics_View.h"
#include "Base/GameFile.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Maps surface ids through a hash table to records that name a texture, and builds targets,
// drawing and read-back on that lookup. Setting slot 0 pushes the viewport, camera view and all
// four target slots on a fixed-size stack, and a reset puts them back, so sets and resets have to
// pair up. The surface draws go through DrawSurface, which picks between a blit, a draw with
// cheaper state and a plain draw. Batched vertices share the GL state, so they are flushed before
// a texture is freed or read and before state changes. g_ApplicationSurface holds its own copy of
// one surface's size, which creating and resizing keep in step.
ApplicationSurfaceState g_ApplicationSurface;
bool g_SurfaceDepthEnabled = true;
// Where the search for a new id starts. Creation moves it past the id handed out and freeing does
// not lower it, so a script's stale id does not soon name another surface.
int32_t Surface_NextId = 0;

namespace {

constexpr int32_t kBuckets = 128;
constexpr float kDegToRad = 0.017453292f;

// One surface in a bucket's doubly linked list. The key repeats the record's id, and the node owns
// the record: Remove and Clear delete both.
struct Node {
    int32_t key;
    Surface* record;
    Node* next;
    Node* prev;
};

// A chained table of exactly 128 buckets; a new entry goes to its bucket's tail.
struct SurfaceMap {
    Node* heads[kBuckets] = {};
    // The last node of each bucket, so that Append need not walk the list. Head and tail are both
    // null when the bucket is empty.
    Node* tails[kBuckets] = {};
    int32_t count = 0;

    ~SurfaceMap() { Clear(); }
    Node* Find(int32_t id) const {
        // Masking with 127 picks the bucket, so ids 5 and 133 share bucket 5. A negative id also
        // lands in range (-1 gives 127) and then simply finds no key.
        for (Node* n = heads[id & (kBuckets - 1)]; n; n = n->next)
            if (n->key == id) return n;
        return nullptr;
    }
    // Takes ownership of the record. No check is made for an id already present; Surface_Create
    // calls it with an id that Find has just missed.
    void Append(Surface* record) {
        const int32_t b = record->id & (kBuckets - 1);
        auto* n = new Node{record->id, record, nullptr, tails[b]};
        if (tails[b]) tails[b]->next = n;
        else heads[b] = n;
        tails[b] = n;
        ++count;
    }
    // Deletes the record with its node, so a pointer from Surface_Get is dead afterwards. The
    // texture is not touched: the caller frees it first. An unknown id is ignored.
    void Remove(int32_t id) {
        Node* n = Find(id);
        if (!n) return;
        const int32_t b = id & (kBuckets - 1);
        if (n->prev) n->prev->next = n->next;
        else heads[b] = n->next;
        if (n->next) n->next->prev = n->prev;
        else tails[b] = n->prev;
        delete n->record;
        delete n;
        --count;
    }
    void Clear() {
        for (int32_t b = 0; b < kBuckets; ++b) {
            for (Node* n = heads[b]; n;) {
                // Read before the delete, since the node cannot be asked for its successor
                // afterwards.
                Node* next = n->next;
                delete n->record;
                delete n;
                n = next;
            }
            heads[b] = tails[b] = nullptr;
        }
        count = 0;
    }
};

// Built on first use, so it is ready even for a call made while other globals are still being
// constructed.
SurfaceMap& Map() {
    static SurfaceMap map;
    return map;
}

// The surface ids bound to the four target slots, -1 for a slot with none.
int32_t s_targets[4] = {-1, -1, -1, -1};
SurfaceStackEntry s_stack[kSurfaceStackSize];
// Entries 0 to s_depth - 1 of the stack are live; the top one holds the state from before the
// latest set of slot 0.
int32_t s_depth = 0;

// Indexed by format - 6, so 6 gives the first name, 9 gives "surface_r16float" and 15 the last.
// The two unknown names hold the places of 7 and 8, which Surface_IsFormatValid refuses.
const char* const kFormatNames[] = {"surface_rgba8unorm",  "surface_unknown",    "surface_unknown",
                                    "surface_r16float",    "surface_r32float",   "surface_rgba4unorm",
                                    "surface_r8unorm",     "surface_rg8unorm",   "surface_rgba16float",
                                    "surface_rgba32float"};

// The marker is ruled out first, so that while there is no application surface an id equal to the
// marker is not taken for one.
bool IsApplicationSurface(int32_t id) {
    return g_ApplicationSurface.id != kApplicationSurfaceNone && id == g_ApplicationSurface.id;
}

int32_t TextureOf(int32_t id) {
    const Surface* s = Surface_Get(id);
    return s ? s->textureId : -1;
}

void SetSurfaceView(float x, float y, float w, float h) {
    // The default camera (or the scratch camera) shows the whole surface.
    Camera_SetDefaultToRectangle(x, y, w, h, 0.0f);
}

}  // namespace

bool Surface_IsFormatValid(int32_t format) { return format == 6 || (format >= 9 && format <= 15); }

const char* Surface_GetFormatName(int32_t format) {
    if (!Surface_IsFormatValid(format)) return "surface_unknown";
    return kFormatNames[format - 6];
}

// A negative id makes a new record; any other id must already have one, which gets a new texture
// under the same id. When no texture can be made the record is removed in both cases, so a failed
// resize ends the surface and its id.
int32_t Surface_Create(int32_t width, int32_t height, int32_t id, int32_t format) {
    SurfaceMap& map = Map();
    Surface* record = nullptr;
    if (id < 0) {
        // Starts at the next id and steps over those in use: with 5 and 6 taken and the next id 5,
        // the surface gets 7 and the next search starts at 8.
        id = Surface_NextId;
        while (map.Find(id)) ++id;
        Surface_NextId = id + 1;
        record = new Surface{id, -1, 0, 0};
        map.Append(record);
    } else {
        Node* n = map.Find(id);
        if (!n || !n->record) return -1;
        record = n->record;
    }
    int32_t texture = -1;
    // A width or height below 1 leaves the texture at -1 and so takes the same path as a failed
    // creation.
    if (width > 0 && height > 0) texture = Texture_CreateRenderTarget(width, height, true, false, format, g_SurfaceDepthEnabled);
    if (texture >= 0) {
        record->textureId = texture;
        record->width = width;
        record->height = height;
        if (IsApplicationSurface(id)) {
            g_ApplicationSurface.width = width;
            g_ApplicationSurface.height = height;
        }
        return id;
    }
    // The stored size falls back to 1 by 1, not 0, so code that reads the application surface's
    // size still gets a positive number.
    if (IsApplicationSurface(id)) g_ApplicationSurface.width = g_ApplicationSurface.height = 1;
    map.Remove(id);
    return -1;
}

Surface* Surface_Get(int32_t id) {
    Node* n = Map().Find(id);
    return n ? n->record : nullptr;
}

bool Surface_Exists(int32_t id) { return Surface_Get(id) != nullptr; }

// The application surface answers with its stored size, also while there is
// none (its id is then the marker), as surface_resize takes it.
int32_t Surface_GetWidth(int32_t id) {
    if (id == g_ApplicationSurface.id) return g_ApplicationSurface.width;
    const Surface* s = Surface_Get(id);
    return s ? s->width : -1;
}

int32_t Surface_GetHeight(int32_t id) {
    if (id == g_ApplicationSurface.id) return g_ApplicationSurface.height;
    const Surface* s = Surface_Get(id);
    return s ? s->height : -1;
}

int32_t Surface_GetTexture(int32_t id) { return TextureOf(id); }

GPUTexture* Surface_GetGPUTexture(int32_t id) {
    const int32_t texture = TextureOf(id);
    return texture >= 0 ? Texture_GetGPUTexture(texture) : nullptr;
}

int32_t Surface_GetFormat(int32_t id) {
    // A surface without a texture answers 0, which Surface_GetFormatName turns into
    // "surface_unknown".
    const GPUTexture* t = Surface_GetGPUTexture(id);
    return t ? t->format : 0;
}

int32_t Surface_Count() { return Map().count; }

// Looks at the bound slots and at the slots saved in the live stack entries, since a surface saved
// there becomes a target again when the stack is popped.
bool Surface_IsInUse(int32_t id) {
    for (int32_t t : s_targets)
        if (t == id) return true;
    for (int32_t i = 0; i < s_depth; ++i)
        for (int32_t t : s_stack[i].targets)
            if (t == id) return true;
    return false;
}

// Swaps the texture under an unchanged id. The contents are lost and the new texture is rgba8
// whatever the old format was. If the new one cannot be made, Surface_Create removes the record
// and the id names nothing.
bool Surface_Resize(int32_t id, int32_t width, int32_t height) {
    if (Surface_IsInUse(id)) {
        RuntimeError_Printf(
            "Surface in use via surface_set_target(). It can not be resized until it has been removed from the surface stack.");
        return false;
    }
    // Vertices still in the batch may draw from the texture that is about to be freed.
    VertexBatch_Flush();
    Surface* s = Surface_Get(id);
    if (!s) return false;
    if (s->textureId >= 0) Texture_Free(s->textureId);
    s->textureId = -1;
    s->width = s->height = 0;
    if (IsApplicationSurface(id)) g_ApplicationSurface.width = g_ApplicationSurface.height = 1;
    return Surface_Create(width, height, id, SURFACE_RGBA8UNORM) >= 0;
}

void Surface_Free(int32_t id, bool force) {
    // An unforced call leaves the application surface alone; Surface_FreeAll forces it.
    if (!force && IsApplicationSurface(id)) return;
    VertexBatch_Flush();
    Surface* s = Surface_Get(id);
    if (!s) return;
    for (int32_t t : s_targets)
        if (t == id) {
            // Pops one stack level for a surface found in a target slot. The loop has to stop here
            // because the reset has just rewritten the array it walks.
            Surface_ResetTarget();
            break;
        }
    // The texture goes first, while the record that names it still exists; Remove then deletes the
    // record and s dangles.
    if (s->textureId >= 0) Texture_Free(s->textureId);
    Map().Remove(id);
}

void Surface_FreeAll() {
    if (g_KeptPixelsHooks.freeAll) g_KeptPixelsHooks.freeAll();
    SurfaceMap& map = Map();
    // The ids are gathered before anything is freed, because Surface_Free deletes the nodes that
    // the walk follows.
    std::vector<int32_t> ids;
    for (Node* head : map.heads)
        for (Node* n = head; n; n = n->next) ids.push_back(n->key);
    for (int32_t id : ids) Surface_Free(id, true);
    map.Clear();
    g_ApplicationSurface.id = kApplicationSurfaceNone;
}

// ---------------------------------------------------------------------------
// Targets and the stack

bool Surface_SetTarget(int32_t slot, int32_t id) {
    if (slot < 0 || slot > 3) return false;
    // Setting a surface that is already bound needs no flush or rebinding. For slot 0 it still
    // pushes a stack entry further down, so that every successful set has its own reset.
    const bool repeat = s_targets[slot] == id;
    if (!repeat) {
        if (!g_Graphics.ready) return false;
        VertexBatch_Flush();
    }
    Surface* s = Surface_Get(id);
    if (!s) {
        RuntimeError_Printf("Trying to set a surface target that does not exist.");
        return false;
    }
    GPUTexture* texture = s->textureId >= 0 ? Texture_GetGPUTexture(s->textureId) : nullptr;
    if (!texture) return false;
    if (s_depth >= kSurfaceStackSize) {
        RuntimeError_Printf(
            "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    // Slots 1 to 3 push nothing. The entries saved by slot 0 hold all four slots, so the reset of
    // the enclosing set is what puts these back.
    if (slot > 0) {
        if (repeat) return true;
        s_targets[slot] = id;
        return Graphics::SetRenderTargetSlot(slot, texture);
    }
    // The entry takes the state as it is before the change, which is why it is filled in before
    // the target, viewport and view are touched.
    SurfaceStackEntry& e = s_stack[s_depth];
    GR_GetViewport(&e.viewport[0], &e.viewport[1], &e.viewport[2], &e.viewport[3]);
    if (CCamera* camera = CCameraManager::GetActiveCamera()) {
        e.viewX = camera->m_viewX;
        e.viewY = camera->m_viewY;
        e.viewWidth = camera->m_viewWidth;
        e.viewHeight = camera->m_viewHeight;
        e.viewAngle = camera->m_viewAngle;
        e.view = camera->m_view;
        e.projection = camera->m_proj;
        e.cameraId = camera->m_id;
    } else {
        e.viewX = g_ViewRect.x;
        e.viewY = g_ViewRect.y;
        e.viewWidth = g_ViewRect.width;
        e.viewHeight = g_ViewRect.height;
        e.viewAngle = g_ViewRect.angle;
        Matrix_Identity(&e.view);
        Matrix_Identity(&e.projection);
        // Marks that no camera was active. The identity matrices above are then placeholders, and
        // the reset rebuilds the view from the saved rectangle instead.
        e.cameraId = -1;
    }
    e.spriteCullingOff = g_SpriteCullingOff;
    std::memcpy(e.targets, s_targets, sizeof(s_targets));
    ++s_depth;
    // With the same target on top, the viewport and view stay as they are and no GL target is
    // pushed; Surface_ResetTarget sees equal slots and pops none.
    if (repeat) return true;
    if (!Graphics::PushRenderTarget()) {
        RuntimeError_Printf(
            "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (!Graphics::SetRenderTargetSlot(0, texture)) return false;
    GR_SetViewport(0, 0, s->width, s->height);
    SetSurfaceView(0.0f, 0.0f, static_cast<float>(s->width), static_cast<float>(s->height));
    s_targets[0] = id;
    GR_FlagViewChanged();
    return true;
}

bool Surface_ResetTarget() {
    if (s_depth < 1) {
        RuntimeError_Printf("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    const SurfaceStackEntry& e = s_stack[s_depth - 1];
    // Equal slots mean a repeated set. After setting A twice, the first reset compares A with A
    // and just lowers the depth; the second compares -1 with A and pops the GL target.
    const bool changed = std::memcmp(e.targets, s_targets, sizeof(s_targets)) != 0;
    if (changed) {
        // Leaves before the depth is lowered, so the entry stays on the stack when the pop cannot
        // be done.
        if (!g_Graphics.ready) return false;
        VertexBatch_Flush();
        if (!Graphics::PopRenderTarget()) return false;
    }
    --s_depth;
    std::memcpy(s_targets, e.targets, sizeof(s_targets));
    g_SpriteCullingOff = e.spriteCullingOff;
    // Back at the bottom of the stack during the GUI pass, GUI_BeginPass takes over and the saved
    // viewport and camera are not put back.
    if (g_GUIPass && s_depth == 0) {
        GUI_BeginPass();
        if (changed) GR_FlagViewChanged();
        return true;
    }
    if (!changed) return true;
    GR_SetViewport(e.viewport[0], e.viewport[1], e.viewport[2], e.viewport[3]);
    // Looked up by id, not kept as a pointer, because the camera may have been destroyed since the
    // set. The negative markers skip the lookup.
    CCamera* saved = e.cameraId >= 0 ? CCameraManager::GetCamera(e.cameraId) : nullptr;
    if (saved) {
        CCameraManager::SetActiveCamera(saved->m_id);
        saved->SetViewMat(e.view);
        saved->SetProjMat(e.projection);
        saved->ApplyMatrices();
        // Another camera needs just its matrices. The default one goes on below, because setting
        // the target may have pointed it at the surface and its view rectangle has to be restored
        // as well.
        if (saved->m_id != g_DefaultCameraId) {
            GR_FlagViewChanged();
            return true;
        }
    }
    if (CCamera* active = CCameraManager::GetActiveCamera()) {
        // The saved view, its matrices rebuilt and applied; saved matrices
        // (a camera was active at the set) then take their place.
        Camera_SetToRectangle(active, e.viewX, e.viewY, e.viewWidth, e.viewHeight, e.viewAngle);
        // True for -2 as well: that camera is gone, but the matrices saved from it still describe
        // the view. With -1 the matrices are identity placeholders and are left out.
        if (e.cameraId != -1) {
            active->SetViewMat(e.view);
            active->SetProjMat(e.projection);
            active->ApplyMatrices();
        }
    }
    GR_FlagViewChanged();
    return true;
}

int32_t Surface_GetTarget() { return s_targets[0]; }

// Gives the surface's own size and its texture's size separately, as they come from two records.
// With no target in slot 0, or no texture behind it, the answer is false and the outputs are left
// unwritten.
bool Surface_GetBoundTargetSize(int32_t* width, int32_t* height, int32_t* textureWidth, int32_t* textureHeight) {
    const Surface* s = s_targets[0] >= 0 ? Surface_Get(s_targets[0]) : nullptr;
    const GPUTexture* t = s ? Surface_GetGPUTexture(s->id) : nullptr;
    if (!t) return false;
    *width = s->width;
    *height = s->height;
    *textureWidth = t->width;
    *textureHeight = t->height;
    return true;
}
int32_t Surface_GetTargetExt(int32_t slot) { return slot >= 0 && slot <= 3 ? s_targets[slot] : -1; }
int32_t Surface_StackDepth() { return s_depth; }

// Marks entries that saved this camera with -2, so a reset does not look up an id that may since
// name another camera. -1 would not do: it means no camera was active, and the reset would then
// drop the saved matrices.
void Surface_ForgetCamera(int32_t cameraId) {
    for (int32_t i = 0; i < s_depth; ++i)
        if (s_stack[i].cameraId == cameraId) s_stack[i].cameraId = -2;
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// Whether a surface drawn unturned from (x, y), each texel sx by sy room
// units, puts every texel's centre on a pixel's centre of the target: the
// transform is a plain scale and shift, a texel spans exactly one pixel and
// the corner falls on a pixel corner. Linear filtering then reads each texel
// alone, so sampling the nearest texel gives the same picture without the
// four reads a filtered sample costs.
bool TexelsLandOnPixels(float x, float y, float sx, float sy) {
    const float* m = g_Matrices[MATRIX_WORLD_VIEW_PROJECTION].m;
    // Zero in 1 and 4 rules out turning and shear, in 8 and 9 a shift by depth. Zero in 3, 7 and
    // 11 with 1 in 15 keeps w at 1, so no perspective division is needed here or in
    // BlitOverTarget.
    if (m[1] != 0.0f || m[4] != 0.0f || m[3] != 0.0f || m[7] != 0.0f || m[8] != 0.0f || m[9] != 0.0f ||
        m[11] != 0.0f || m[15] != 1.0f)
        return false;
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    if (vw <= 0 || vh <= 0) return false;
    const double halfW = vw * 0.5, halfH = vh * 0.5;
    auto whole = [](double v) { return std::fabs(v - std::nearbyint(v)) < 1e-3; };
    // The size of a texel in pixels. With a 1280-pixel viewport showing 1280 units, m[0] is 2/1280
    // and halfW 640, so scale 1 gives exactly 1. The absolute value lets a flipped axis through.
    const double texelW = std::fabs(static_cast<double>(sx) * m[0] * halfW);
    const double texelH = std::fabs(static_cast<double>(sy) * m[5] * halfH);
    // The error adds up across the surface: at 1e-4 a texel, 1000 texels drift by a tenth of a
    // pixel.
    if (std::fabs(texelW - 1.0) > 1e-4 || std::fabs(texelH - 1.0) > 1e-4) return false;
    // Clip space -1 to 1 becomes pixels, offset by the viewport's corner. In the 1280-unit view
    // with m[12] at -1, x = 10 lands on pixel 10 and passes, while x = 10.5 fails.
    return whole(vx + (static_cast<double>(x) * m[0] + m[12] + 1.0) * halfW) &&
           whole(vy + (static_cast<double>(y) * m[5] + m[13] + 1.0) * halfH);
}

// Copies surface `id`, drawn in white at full alpha from x, y at scale sx by
// sy with its texels landing one to a pixel, over the whole target by a blit
// (GR_BlitCover: the same bytes), when it covers the target so; false (nothing
// done) otherwise. `blendingOff`: blending is off in GL for the draw, so a
// source of any alpha may be copied; else only one known opaque.
// `inner`: for a surface opaque outside a box, the copy is made around the
// box, whose pixels in the target go to `inner` for the blended draw there
// (GR_BlitCoverAround).
bool BlitOverTarget(int32_t id, float x, float y, float sx, float sy, bool blendingOff, int32_t* inner = nullptr) {
    // Refuses mirrored and empty draws; written as a negated test so that a NaN scale is refused
    // too.
    if (!(sx > 0.0f && sy > 0.0f)) return false;
    const float* m = g_Matrices[MATRIX_WORLD_VIEW_PROJECTION].m;
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    const float x1 = x + sx * static_cast<float>(Surface_GetWidth(id));
    const float y1 = y + sy * static_cast<float>(Surface_GetHeight(id));
    // The surface's two opposite corners in pixels from the viewport's corner. In the 1280-unit
    // view, a 1280-wide surface at x = 0 gives 0 and 1280. Under a projection that flips y, the
    // second y is the smaller one.
    const float corners[4] = {(x * m[0] + m[12] + 1.0f) * 0.5f * static_cast<float>(vw),
                              (y * m[5] + m[13] + 1.0f) * 0.5f * static_cast<float>(vh),
                              (x1 * m[0] + m[12] + 1.0f) * 0.5f * static_cast<float>(vw),
                              (y1 * m[5] + m[13] + 1.0f) * 0.5f * static_cast<float>(vh)};
    // Every corner inside the depth range, so the draw is not clipped.
    for (const float cx : {x, x1})
        for (const float cy : {y, y1}) {
            // Not divided by w, which is 1 here because callers have TexelsLandOnPixels pass
            // first.
            const float nz = m[2] * cx + m[6] * cy + m[10] * GR_Depth + m[14];
            if (!(nz >= -1.0f && nz <= 1.0f)) return false;
        }
    GPUTexture* texture = Surface_GetGPUTexture(id);
    if (inner != nullptr) return GR_BlitCoverAround(texture, corners, inner);
    // With blending on, GR_BlitOpaqueInto is tried when GR_BlitCover refuses. With blending off,
    // the one refusal is final.
    return GR_BlitCover(texture, corners, blendingOff) || (!blendingOff && GR_BlitOpaqueInto(texture, corners));
}

// Draws a surface through `draw`; a surface known opaque drawn at full alpha
// with the plain source-over blend goes alone with blending off, which gives
// the same pixels (see GR_OpaqueDrawNeedsNoBlend). Drawn with linear
// filtering and no shader of the game's, a surface whose texels land on
// pixels (scale sx by sy from x, y; 0 when the draw turns or cuts it) is
// sampled nearest, which gives the same pixels too.
//
// Drawn in white, such a surface known opaque that covers the whole target
// texel for pixel is copied by a blit (BlitOverTarget): the same bytes. One
// opaque outside a box is copied around the box and drawn, blended, only
// inside it: outside, the blend gives the opaque texels as they stand.
template <typename Draw>
bool DrawSurface(int32_t id, uint32_t colour, float alpha, float x, float y, float sx, float sy, Draw draw) {
    GPUTexture* texture = Surface_GetGPUTexture(id);
    const bool noBlend = GR_OpaqueDrawNeedsNoBlend(texture, alpha);
    const uint32_t mag = g_RenderStates.GetSamplerState(0, SS_MAGFILTER);
    const uint32_t min = g_RenderStates.GetSamplerState(0, SS_MINFILTER);
    // A scale of 0 tells that the draw is turned, cut or tiled, which rules out both blits and
    // nearest sampling. So does a pending game shader, which may sample the texture in its own
    // way.
    const bool onPixels = sx != 0.0f && Shader_GetPending() == nullptr && TexelsLandOnPixels(x, y, sx, sy);
    const bool white = (colour & 0xFFFFFFu) == 0xFFFFFFu;
    // Comes before any state change, so a completed copy returns with nothing to restore.
    if (noBlend && onPixels && white && BlitOverTarget(id, x, y, sx, sy, false)) return true;
    int32_t inner[4], saved[5];
    // BlitOverTarget stands last because it does the copying: it may run only once the other
    // conditions hold. Only when it succeeds is inner filled, and only then is the scissor
    // narrowed.
    const bool around = !noBlend && onPixels && white && texture != nullptr && texture->opaqueOutside &&
                        GR_OpaqueSourceNeedsNoBlend(alpha) && BlitOverTarget(id, x, y, sx, sy, false, inner);
    // Stays false when both filters are 0 already, which spares the flushes and state changes
    // below.
    const bool nearest = (mag != 0 || min != 0) && onPixels;
    if (around) GR_ScissorToPixels(inner, saved);
    // No state has to change, so the quad can join the current batch without a flush.
    if (!noBlend && !nearest) {
        const bool drawn = draw();
        if (around) GR_RestoreScissor(saved);
        return drawn;
    }
    // Sends what was batched earlier under the state it was queued with, before blending or
    // filtering changes.
    VertexBatch_Flush();
    const uint32_t blend = g_RenderStates.GetRenderState(RS_BLENDENABLE);
    if (noBlend) {
        g_RenderStates.SetRenderState(RS_BLENDENABLE, 0);
        g_OpaqueSourceDraw = true;
    }
    if (nearest) {
        g_RenderStates.SetSamplerState(0, SS_MAGFILTER, 0);
        g_RenderStates.SetSamplerState(0, SS_MINFILTER, 0);
    }
    const bool drawn = draw();
    // The quad may still sit in the batch; it has to go out before the old state returns, or it
    // would be drawn with blending and filtering as they were.
    VertexBatch_Flush();
    if (around) GR_RestoreScissor(saved);
    g_OpaqueSourceDraw = false;
    g_RenderStates.SetRenderState(RS_BLENDENABLE, blend);
    if (nearest) {
        g_RenderStates.SetSamplerState(0, SS_MAGFILTER, mag);
        g_RenderStates.SetSamplerState(0, SS_MINFILTER, min);
    }
    return drawn;
}

}  // namespace

bool Surface_Draw(int32_t id, float x, float y) {
    const int32_t texture = TextureOf(id);
    return texture >= 0 &&
           DrawSurface(id, 0xFFFFFF, 1.0f, x, y, 1.0f, 1.0f,
                       [&] { return GR_Texture_Draw(texture, 0xFFFFFF, 0, 0, x, y, 1, 1, 0, 1.0f); });
}

bool Surface_DrawExt(int32_t id, uint32_t colour, float x, float y, float xscale, float yscale, float angle,
                     float alpha) {
    // A missing surface gives -1, and the draw is answered with false and no error.
    const int32_t texture = TextureOf(id);
    const bool unturned = angle == 0.0f;
    // An angle other than exactly 0 is passed on as scale 0, which switches off the tests for
    // texels on pixels; the draw itself still gets the real scales.
    return texture >= 0 && DrawSurface(id, colour, alpha, x, y, unturned ? xscale : 0.0f, unturned ? yscale : 0.0f, [&] {
               return GR_Texture_Draw(texture, colour, 0, 0, x, y, xscale, yscale, angle * kDegToRad, alpha);
           });
}

bool Surface_DrawStretched(int32_t id, uint32_t colour, float x, float y, float width, float height, float alpha) {
    const Surface* s = Surface_Get(id);
    if (!s || s->textureId < 0 || s->width <= 0 || s->height <= 0) return false;
    // The scale follows from the wanted size: a 320-wide surface drawn 640 wide gets 2. The check
    // above keeps the divisor from being 0.
    const float sx = width / static_cast<float>(s->width), sy = height / static_cast<float>(s->height);
    return DrawSurface(id, colour, alpha, x, y, sx, sy, [&] {
        return GR_Texture_Draw(s->textureId, colour, 0, 0, x, y, sx, sy, 0, alpha);
    });
}

// Copies by blit or does nothing: there is no fallback to a draw, and false means the target was
// not touched. As blending is off, the surface need not be opaque.
bool Surface_CopyStretchedBlendingOff(int32_t id, float x, float y, float width, float height) {
    const Surface* s = Surface_Get(id);
    if (!s || s->textureId < 0 || s->width <= 0 || s->height <= 0) return false;
    // A state still to be sent would be sent by the draw, over the caller's.
    if (Shader_GetPending() != nullptr || g_RenderStates.RenderPendingMask() != 0) return false;
    const float sx = width / static_cast<float>(s->width), sy = height / static_cast<float>(s->height);
    return TexelsLandOnPixels(x, y, sx, sy) && BlitOverTarget(id, x, y, sx, sy, true);
}

// Answers whether drawing the surface would replace the pixels under it, without drawing anything.
// That takes an opaque source and state that lets every fragment write its full colour; hole gets
// its pixel box from GR_InnerPixelRect.
bool Surface_DrawOverwrites(int32_t id, float x, float y, float sx, float sy, int32_t hole[4]) {
    const Surface* s = Surface_Get(id);
    if (!s || s->textureId < 0 || s->width <= 0 || s->height <= 0 || !(sx > 0.0f && sy > 0.0f)) return false;
    const RenderStateManager& r = g_RenderStates;
    // All four colour channels must be written, and no depth test, stencil test or culling may be
    // on that could drop part of the quad.
    if ((r.GetRenderState(RS_COLORWRITEENABLE) & 15u) != 15u || r.GetRenderState(RS_ZTESTENABLE) != 0 ||
        r.GetRenderState(RS_STENCILENABLE) != 0 || r.GetRenderState(RS_CULLMODE) != 0)
        return false;
    if (!GR_OpaqueDrawNeedsNoBlend(Surface_GetGPUTexture(id), 1.0f)) return false;
    return GR_InnerPixelRect(x, y, x + sx * static_cast<float>(s->width), y + sy * static_cast<float>(s->height), hole);
}

bool Surface_DrawPart(int32_t id, uint32_t colour, float left, float top, float width, float height, float x, float y,
                      float xscale, float yscale, float alpha) {
    const int32_t texture = TextureOf(id);
    // Raises an error for a missing surface, where the other draws just answer false.
    if (texture < 0) {
        RuntimeError_Printf("Trying to use non-existing surface.");
        return false;
    }
    // The zero scales keep a cut-out from being taken for the whole surface. An opaque surface
    // still goes without blending.
    return DrawSurface(id, colour, alpha, x, y, 0.0f, 0.0f, [&] {
        return GR_Texture_DrawPart(texture, colour, left, top, width, height, x, y, xscale, yscale, 0, alpha);
    });
}

bool Surface_DrawGeneral(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                         float width, float height, float x, float y, float xscale, float yscale, float angle,
                         float alpha) {
    const int32_t texture = TextureOf(id);
    // c1 can stand for all four corner colours here: with scale 0 the colour decides nothing in
    // DrawSurface, and the draw gets the real four.
    return texture >= 0 && DrawSurface(id, c1, alpha, x, y, 0.0f, 0.0f, [&] {
               return GR_Texture_DrawGeneral(texture, c1, c2, c3, c4, left, top, width, height, x, y, xscale, yscale,
                                             angle * kDegToRad, alpha);
           });
}

bool Surface_DrawTiled(int32_t id, uint32_t colour, float x, float y, float xscale, float yscale, float alpha,
                       float areaLeft, float areaTop, float areaWidth, float areaHeight) {
    const int32_t texture = TextureOf(id);
    // The zero scales rule out a blit, which would copy the surface once instead of repeating it
    // over the area.
    return texture >= 0 && DrawSurface(id, colour, alpha, x, y, 0.0f, 0.0f, [&] {
               return GR_Texture_DrawTiled(texture, true, true, colour, 0, 0, x, y, xscale, yscale, areaLeft, areaTop,
                                           areaWidth, areaHeight, alpha);
           });
}

// ---------------------------------------------------------------------------
// Read-back

CBitmap32* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!g_Graphics.ready) return nullptr;
    // Sizes come from scripts: nothing is made for an empty or negative one.
    if (w < 1 || h < 1) return nullptr;
    // Draws still in the batch have to reach the surface before its pixels are read.
    VertexBatch_Flush();
    GPUTexture* t = Surface_GetGPUTexture(id);
    if (!t) return nullptr;
    if (t->format != SURFACE_RGBA8UNORM) {
        Console_Output("GR_Surface_Screenshot_Part - can't add surface with format %s, must be %s\n",
                       Surface_GetFormatName(t->format), "surface_rgba8unorm");
        return nullptr;
    }
    const int64_t rowBytes = static_cast<int64_t>(w) * 4;
    uint8_t* pixels = nullptr;
    // The sums are made in 64 bits, since a large x from a script plus w could overflow 32 and
    // pass for a position inside.
    if (x >= 0 && y >= 0 && static_cast<int64_t>(x) + w <= t->width && static_cast<int64_t>(y) + h <= t->height) {
        pixels = GR_Surface_ReadPixels(t, x, y, w, h);
    } else {
        Console_Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x, y, w,
                       h);
        pixels = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(rowBytes * h), __FILE__, __LINE__, true));
        // What lies outside the surface stays zero, transparent black. With no overlap at all the
        // caller still gets a bitmap, wholly zero.
        std::memset(pixels, 0, static_cast<size_t>(rowBytes * h));
        const int32_t sx = std::max(x, 0), sy = std::max(y, 0);
        // The overlap's width: what is left of the request after its part before 0, cut at the
        // surface's edge. On a 100-wide surface, x = -10 and w = 50 give min(40, 100) = 40, while
        // x = 80 and w = 50 give min(50, 20) = 20.
        const int64_t cw = std::min<int64_t>(static_cast<int64_t>(w) - std::max(-static_cast<int64_t>(x), int64_t{0}),
                                             static_cast<int64_t>(t->width) - sx);
        const int64_t ch = std::min<int64_t>(static_cast<int64_t>(h) - std::max(-static_cast<int64_t>(y), int64_t{0}),
                                             static_cast<int64_t>(t->height) - sy);
        if (cw > 0 && ch > 0) {
            uint8_t* part = GR_Surface_ReadPixels(t, sx, sy, static_cast<int32_t>(cw), static_cast<int32_t>(ch));
            if (part) {
                // Where the overlap begins inside the result: 10 columns in for x = -10, 0 for any
                // x inside the surface.
                const int64_t dx = sx - static_cast<int64_t>(x), dy = sy - static_cast<int64_t>(y);
                // Copied row by row because the strides differ: a row of the part has cw pixels, a
                // row of the result w.
                for (int64_t r = 0; r < ch; ++r)
                    std::memcpy(pixels + (dy + r) * rowBytes + dx * 4, part + r * cw * 4, static_cast<size_t>(cw * 4));
                MemoryManager::Free(part);
            }
        }
    }
    // Null when the direct read failed. A failed read of a clipped part leaves the zeroed block
    // instead and still gives a bitmap.
    if (!pixels) return nullptr;
    // The bitmap has storage of its own, so the pixels are copied in and their block is freed
    // here. The caller owns the bitmap.
    auto* bitmap = new CBitmap32(w, h, 0);
    int32_t length = 0;
    uint8_t* out = bitmap->GetData(&length);
    if (out && length >= rowBytes * h) std::memcpy(out, pixels, static_cast<size_t>(rowBytes * h));
    MemoryManager::Free(pixels);
    return bitmap;
}

// ---------------------------------------------------------------------------
// The application surface

// No size until the data file's header gives one (a size below 1 left there
// makes the room draw create the surface at the window's size).
void AppSurface_SetDefaults() {
    g_ApplicationSurface = ApplicationSurfaceState{};
    g_ApplicationSurface.width = g_ApplicationSurface.height = -1;
    g_ApplicationSurface.rememberedWidth = g_ApplicationSurface.rememberedHeight = -1;
}

void AppSurface_SetDrawEnabled(bool on) { g_ApplicationSurface.drawEnabled = on; }

void AppSurface_SetEnabled(bool on) {
    ApplicationSurfaceState& a = g_ApplicationSurface;
    // The size to re-create it with when it is turned on again.
    if (a.enabled && !on && a.width > 0 && a.height > 0) {
        a.rememberedWidth = a.width;
        a.rememberedHeight = a.height;
    }
    a.enabled = on;
}

bool AppSurface_IsEnabled() { return g_ApplicationSurface.enabled; }

// Needs a live surface, unlike Surface_GetWidth, which answers with the stored size even without
// one. On false the outputs are not written.
bool AppSurface_GetSize(int32_t* width, int32_t* height) {
    const ApplicationSurfaceState& a = g_ApplicationSurface;
    if (a.id == kApplicationSurfaceNone || !Surface_Exists(a.id)) return false;
    *width = a.width;
    *height = a.height;
    return true;
}

// ---------------------------------------------------------------------------
// A draw made later under the state it had.

namespace {
// Asks GL itself for the viewport and scissor box, so the values are the ones in force. The fifth
// scissor value tells whether the test is on.
void ReadTargetBox(int32_t viewport[4], int32_t scissor[5]) {
    GLint v[4], b[4];
    glGetIntegerv(GL_VIEWPORT, v);
    glGetIntegerv(GL_SCISSOR_BOX, b);
    for (int i = 0; i < 4; ++i) {
        viewport[i] = v[i];
        scissor[i] = b[i];
    }
    scissor[4] = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE ? 1 : 0;
}
}  // namespace

// Takes a snapshot of the state a draw depends on. The framebuffer, viewport and scissor are kept
// for comparison; GR_SwapHeldDrawState does not put them back.
void GR_HoldDrawState(GR_HeldDrawState* held) {
    for (int32_t id = 0; id < kRenderStateCount; ++id) held->render[id] = g_RenderStates.GetRenderState(id);
    for (int32_t stage = 0; stage < kTextureStageCount; ++stage)
        for (int32_t id = 0; id < kSamplerStateCount; ++id)
            held->sampler[stage * kSamplerStateCount + id] = g_RenderStates.GetSamplerState(stage, id);
    held->shader = Shader_GetPending();
    for (int32_t i = 0; i < 3; ++i) GR_GetMatrix(i, &held->matrices[i]);
    held->depth = GR_Depth;
    held->framebuffer = Graphics::CurrentFramebuffer();
    ReadTargetBox(held->viewport, held->scissor);
}

bool GR_HeldDrawTargetIsCurrent(const GR_HeldDrawState& held) {
    int32_t viewport[4], scissor[5];
    ReadTargetBox(viewport, scissor);
    // The scissor box counts even while the test is off, so a false answer can come from a box
    // that has no effect.
    return held.framebuffer == Graphics::CurrentFramebuffer() && std::memcmp(viewport, held.viewport, sizeof viewport) == 0 &&
           std::memcmp(scissor, held.scissor, sizeof scissor) == 0;
}

bool GR_HeldDrawStateIsCurrent(const GR_HeldDrawState& held) {
    GR_HeldDrawState now;
    GR_HoldDrawState(&now);
    // Compared byte by byte, so a matrix holding -0.0 where the other has 0.0 counts as different,
    // although both would draw alike.
    return GR_HeldDrawTargetIsCurrent(held) && std::memcmp(now.render, held.render, sizeof now.render) == 0 &&
           std::memcmp(now.sampler, held.sampler, sizeof now.sampler) == 0 && now.shader == held.shader &&
           std::memcmp(now.matrices, held.matrices, sizeof now.matrices) == 0 && now.depth == held.depth;
}

// Exchanges the current state with the held one, so a second call with the same object undoes the
// first: swap, draw, swap. The second call's flush sends the draw while the held state is still in
// force. The target is not switched, so GR_HeldDrawTargetIsCurrent has to be true for the draw to
// land where it was meant to.
void GR_SwapHeldDrawState(GR_HeldDrawState* held) {
    VertexBatch_Flush();
    GR_HeldDrawState now;
    // Read before anything is set. It lets the code below set only what differs, and it becomes
    // the held state at the end.
    GR_HoldDrawState(&now);
    for (int32_t id = 0; id < kRenderStateCount; ++id)
        if (now.render[id] != held->render[id]) g_RenderStates.SetRenderState(id, held->render[id]);
    for (int32_t stage = 0; stage < kTextureStageCount; ++stage)
        for (int32_t id = 0; id < kSamplerStateCount; ++id) {
            const int32_t at = stage * kSamplerStateCount + id;
            if (now.sampler[at] != held->sampler[at]) g_RenderStates.SetSamplerState(stage, id, held->sampler[at]);
        }
    if (now.shader != held->shader) {
        Shader_SetPending(held->shader);
        Shader_Apply();
    }
    if (std::memcmp(now.matrices, held->matrices, sizeof now.matrices) != 0)
        GR_SetMatrices(&held->matrices[MATRIX_WORLD], &held->matrices[MATRIX_VIEW], &held->matrices[MATRIX_PROJECTION]);
    GR_Depth = held->depth;
    // The state found on entry goes into held, ready for the swap back. Its framebuffer and boxes
    // keep their old values, as they were not exchanged.
    std::memcpy(held->render, now.render, sizeof now.render);
    std::memcpy(held->sampler, now.sampler, sizeof now.sampler);
    held->shader = now.shader;
    std::memcpy(held->matrices, now.matrices, sizeof now.matrices);
    held->depth = now.depth;
}
