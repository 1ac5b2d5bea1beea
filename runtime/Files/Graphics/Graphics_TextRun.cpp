// Runs of text draws kept as pixels. The first time a run is seen its
// passes are drawn as usual; the second time they are drawn and their
// vertices recorded; the third time the recorded vertices are drawn once
// into a texture, and from then on, while the run stays the same, the
// texture is composited over the pixels they cover in place of the passes
// (passes that cost less than waiting for the rasteriser to draw the
// texture are drawn as well that third time, and composited from the next).
//
// The texture reaches from the viewport's corner to the far corner of the
// pixels the passes cover, and they are drawn into it through the target's
// viewport: each pass lands on the pixels and samples the texels it does in
// the target (a pixel font's edges on pixel centres decide by the last bit).
//
// The passes blend colour by alpha over the target, so what they do to a
// pixel is C' = Cs + m C for the target's colour C, where m is the product
// of the passes' (1 - alpha) and Cs what they leave over black: drawn over a
// transparent texture with the colour blend and the alpha blended by (one,
// one minus alpha), the texture holds Cs and 1 - m, and is composited with
// (one, one minus alpha). The target's alpha goes by the caller's own alpha
// factors: (one, one minus alpha) is the same composite; a destination
// factor of one over a target known opaque leaves its alpha at one; else a
// second texture holds the passes' alpha drawn over zero with the caller's
// factors (what they add, K), composited after the first as
// A' = K + m A (or K + A for a destination factor of one). The 8-bit
// rounding of the blends differs from the passes', by a step or two.
//
// A moving text (its place given) has runs keyed without its place: when it
// is drawn at a new place its passes are recorded and kept as above, in a
// texture of their own size, one for each cell of sub-pixel phases of its
// place across which the passes' pixels stay the same (found from the first
// recording), and a cell's texture is composited where the text now is in
// that cell at the angle it was kept at: a shift by whole pixels, texel for
// pixel (the passes' pixels, moved; under a linear filter only at the phase
// it was kept at, the samples changing across a cell). Anywhere else (a
// cell not kept yet, a turn) the passes are drawn, and a text whose cells
// cannot be found exactly (turned, or too many phases) is not kept moving.
//
// What keeping costs is the passes' blending, once per cell: the frame's
// share is a budget of pixels, and a cell that needs more is drawn over
// several frames, its passes in order, so its texture is the same. A text
// first seen moving has its passes held rather than drawn, and is drawn from
// its cell kept at once, else as the passes. A text
// standing wholly outside the view draws nothing (its passes change no
// pixel) and its cell there is kept meanwhile, so it slides into view kept.
//
// A view that moves (a camera's pan or shake) moves a placed text's pixels
// as a move of the text would: its runs are keyed and kept under the first
// view it was seen in, the view's move folded into its place (and into its
// recorded vertices, drawn under that view's matrix), so the text is kept
// and composited as a moving text is.
//   ---- The state a run can be kept in
//   ---- Runs
//   ---- Drawing into the texture and compositing
//   ---- Moving runs
//   ---- The run's entry and exit
#include "Graphics/Graphics_TextRun.h"

#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexBatchRecorder.h"
#include "Shader/Shader_Main.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace text_run {

constexpr uint32_t kUnusedFrames = 30;   // frames a kept run stays without being drawn
constexpr uint32_t kUnkeptFrames = 2;    // the same for a run not kept (text that moves or changes)
constexpr size_t kMaxRuns = 1024;        // runs held at once
constexpr int32_t kMaxPixels = 1 << 20;  // the largest area a run keeps

// ---- The state a run can be kept in

// The drawing state a run's pixels depend on, beside the caller's key.
struct State {
    const void* font;
    int32_t fontIndex, hAlign, vAlign;
    float matrix[16];
    int32_t viewport[4];
    float depth, alpha;
    uint32_t filter, alphaSource, alphaDest;
    uint32_t targetOpaque;  // a target known opaque, under a blend that keeps its alpha at one
};

bool IsAdd(uint32_t equation) { return GR_GLBlendEquation(static_cast<int32_t>(equation)) == GL_FUNC_ADD; }

// The state now, or false when a run cannot be kept in it: a shader, corner
// ids, any test (depth is written only under its test), mask, cull or fog,
// a target other than 8-bit colour, or a colour blend other than alpha over
// the target. The saturate factor scales alpha by one.
bool CurrentState(State* s) {
    const RenderStateManager& r = g_RenderStates;
    if (!g_Graphics.ready || Shader_GetPending() != nullptr || Shader_GetCurrent() >= 0 || g_CornerIdEnabled)
        return false;
    if (r.GetRenderState(RS_BLENDENABLE) == 0 || r.GetRenderState(RS_ALPHATESTENABLE) != 0 ||
        r.GetRenderState(RS_ZTESTENABLE) != 0 || r.GetRenderState(RS_STENCILENABLE) != 0 ||
        r.GetRenderState(RS_FOGENABLE) != 0 || r.GetRenderState(RS_LIGHTING) != 0 ||
        (r.GetRenderState(RS_COLORWRITEENABLE) & 15u) != 15u)
        return false;
    const uint32_t cull = r.GetRenderState(RS_CULLMODE);
    if (cull == 1 || cull == 2) return false;
    if (r.GetRenderState(RS_SRCBLEND) != BLEND_SRCALPHA || r.GetRenderState(RS_DESTBLEND) != BLEND_INVSRCALPHA ||
        !IsAdd(r.GetRenderState(RS_BLENDEQUATION)) || !IsAdd(r.GetRenderState(RS_BLENDEQUATIONALPHA)))
        return false;
    const uint32_t as = GR_GLBlendFactor(static_cast<int32_t>(r.GetRenderState(RS_SRCBLENDALPHA)), true);
    const uint32_t ad = GR_GLBlendFactor(static_cast<int32_t>(r.GetRenderState(RS_DESTBLENDALPHA)), true);
    if (as != GL_ZERO && as != GL_ONE && as != GL_SRC_ALPHA && as != GL_SRC_ALPHA_SATURATE) return false;
    if (ad != GL_ONE_MINUS_SRC_ALPHA && ad != GL_ONE && ad != GL_SRC_ALPHA_SATURATE) return false;
    if (Graphics::CurrentTargetFormat() != SURFACE_RGBA8UNORM) return false;
    std::memset(s, 0, sizeof(*s));
    s->font = GR_Text_Font();
    s->fontIndex = GR_Text_GetFont();
    s->hAlign = GR_Text_GetHAlign();
    s->vAlign = GR_Text_GetVAlign();
    std::memcpy(s->matrix, g_Matrices[MATRIX_WORLD_VIEW_PROJECTION].m, sizeof(s->matrix));
    // The viewport as GL holds it (bottom-left origin on the back buffer).
    const GraphicsDevice& d = g_Graphics;
    s->viewport[0] = d.viewportX;
    s->viewport[1] = d.verticalFlip == 1 ? Window_GetHeight() - d.viewportY - d.viewportHeight : d.viewportY;
    s->viewport[2] = d.viewportWidth;
    s->viewport[3] = d.viewportHeight;
    s->depth = GR_Depth;
    s->alpha = GR_Draw_GetAlpha();
    s->filter = r.GetSamplerState(0, SS_MAGFILTER) | r.GetSamplerState(0, SS_MINFILTER) << 8;
    s->alphaSource = as;
    s->alphaDest = ad;
    const GPUTexture* target = Graphics::CurrentRenderTarget().texture;
    s->targetOpaque = ad != GL_ONE_MINUS_SRC_ALPHA && target != nullptr && target->opaque ? 1u : 0u;
    return true;
}

// ---- Runs

struct Run {
    std::vector<VertexBatchRecord> records;  // the first drawing's vertices, until kept
    // Cs and 1 - m; K in the second texture's alpha when the target's alpha
    // needs it. Both reach from the viewport's corner to the run's far
    // corner: the passes land on the pixels they land on in the target, by
    // the same arithmetic.
    GPUTexture* texture = nullptr;
    GPUTexture* added = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0;  // the pixels covered, in the viewport's GL frame
    int32_t texelX = 0, texelY = 0;  // the texel that holds pixel (x, y)
    bool tight = false;              // the textures hold the covered pixels alone
    uint32_t lastUsed = 0;
    TextPlace at{};        // a moving text: the place it was last drawn at,
    TextPlace recorded{};  // and the place its passes were recorded at
    // A moving text's own run: the sub-pixel phases of its place, along x
    // and y, at which its passes' pixels change (empty until recorded), and
    // the cells kept.
    std::vector<double> edgesX, edgesY;
    std::vector<int32_t> keptCells;
    TextPlace still{};      // where it stood before it moved, kept as a run of that place
    bool hasStill = false;
    bool edged = false;
    bool seen = false;     // drawn once before: the next drawing is recorded
    bool refused = false;  // drawn as passes for good (vertices it cannot keep)
    bool partial = false;  // its textures hold the first keptRecords of its records so far
    size_t keptRecords = 0;
    bool cut = false;          // a cell kept moved into the view from where the text was cut by it
    int32_t keepingCell = -1;  // a moving text's cell being kept over frames, -1 none
    double cellPixels = 1.0;   // a moving text's passes' pixels, what a cell of it costs
    bool outside = false;  // its passes land wholly outside the viewport: nothing is drawn
};

std::unordered_map<std::string, Run> s_runs;
Run* s_recording = nullptr;
int32_t s_openRuns = 0;  // runs open: one inside another (an outline of outlines) is part of it
uint32_t s_frame = 1;

void FreeTexture(Run& run) {
    if (run.texture != nullptr) Graphics::FreeTexture(run.texture);
    if (run.added != nullptr) Graphics::FreeTexture(run.added);
    run.texture = run.added = nullptr;
}

// The pixels the recorded vertices cover, `margin` pixels wider each way,
// inside the viewport; false when they are not all textured triangles or
// cover nothing. shift, when given, takes the whole pixels that would
// bring them and their margin inside the viewport (none when it does not
// cut into them; too wide or tall, still cut). outside, when given, tells
// that they are textured triangles lying wholly outside the viewport.
bool Cover(Run& run, const State& s, int32_t margin = 1, int32_t* shift = nullptr, bool* outside = nullptr) {
    if (outside != nullptr) *outside = false;
    const float* m = s.matrix;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const VertexBatchRecord& r : run.records) {
        if (r.kind != PRIM_TRIANGLELIST || r.layout != kLayoutTextured || r.texture == nullptr) return false;
        const auto* v = reinterpret_cast<const Vertex24*>(r.bytes.data());
        for (int32_t i = 0; i < r.count; ++i) {
            const float cx = v[i].x * m[0] + v[i].y * m[4] + v[i].z * m[8] + m[12];
            const float cy = v[i].x * m[1] + v[i].y * m[5] + v[i].z * m[9] + m[13];
            const float cw = v[i].x * m[3] + v[i].y * m[7] + v[i].z * m[11] + m[15];
            if (!(cw > 0.0f)) return false;
            const float px = (cx / cw + 1.0f) * 0.5f * static_cast<float>(s.viewport[2]);
            const float py = (cy / cw + 1.0f) * 0.5f * static_cast<float>(s.viewport[3]);
            x0 = std::min(x0, px);
            y0 = std::min(y0, py);
            x1 = std::max(x1, px);
            y1 = std::max(y1, py);
        }
    }
    if (x0 > x1) return false;
    const int32_t l = static_cast<int32_t>(std::floor(x0)) - margin, b = static_cast<int32_t>(std::floor(y0)) - margin;
    const int32_t r = static_cast<int32_t>(std::ceil(x1)) + margin, t = static_cast<int32_t>(std::ceil(y1)) + margin;
    if (shift != nullptr) {
        // A pixel more than needed: the move, mapped back, may round either way.
        shift[0] = l < 0 ? 1 - l : (r > s.viewport[2] ? s.viewport[2] - r - 1 : 0);
        shift[1] = b < 0 ? 1 - b : (t > s.viewport[3] ? s.viewport[3] - t - 1 : 0);
    }
    const int32_t left = std::max(0, l), bottom = std::max(0, b);
    const int32_t right = std::min(s.viewport[2], r), top = std::min(s.viewport[3], t);
    if (outside != nullptr) *outside = right <= left || top <= bottom;
    if (right <= left || top <= bottom || (right - left) * (top - bottom) > kMaxPixels) return false;
    run.x = left;
    run.y = bottom;
    run.width = right - left;
    run.height = top - bottom;
    return true;
}

// ---- Drawing into the texture and compositing

// The blend states a run changes while it draws, saved and put back.
constexpr int32_t kBlendStates[] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};

struct SavedBlend {
    uint32_t values[4];
    SavedBlend() {
        for (int32_t i = 0; i < 4; ++i) values[i] = g_RenderStates.GetRenderState(kBlendStates[i]);
    }
    ~SavedBlend() {
        for (int32_t i = 0; i < 4; ++i) g_RenderStates.SetRenderState(kBlendStates[i], values[i]);
    }
};

int32_t FactorOf(uint32_t gl) {
    switch (gl) {
        case GL_ZERO: return BLEND_ZERO;
        case GL_ONE: return BLEND_ONE;
        case GL_SRC_ALPHA: return BLEND_SRCALPHA;
        case GL_SRC_ALPHA_SATURATE: return BLEND_SRCALPHASAT;
        default: return BLEND_INVSRCALPHA;
    }
}

// Draws under the state's matrix while it lives, when the view's is not it
// (a placed text's vertices folded into the first view it was seen in).
class UnderStateMatrix {
public:
    explicit UnderStateMatrix(const State& s) {
        if (std::memcmp(g_Matrices[MATRIX_WORLD_VIEW_PROJECTION].m, s.matrix, sizeof(s.matrix)) == 0) return;
        VertexBatch_Flush();
        m_world = g_Matrices[MATRIX_WORLD];
        m_view = g_Matrices[MATRIX_VIEW];
        m_projection = g_Matrices[MATRIX_PROJECTION];
        Matrix identity, folded;
        Matrix_Identity(&identity);
        std::memcpy(folded.m, s.matrix, sizeof(s.matrix));
        GR_SetMatrices(&identity, &identity, &folded);
        m_set = true;
    }
    ~UnderStateMatrix() {
        if (!m_set) return;
        VertexBatch_Flush();
        GR_SetMatrices(&m_world, &m_view, &m_projection);
    }
    UnderStateMatrix(const UnderStateMatrix&) = delete;
    UnderStateMatrix& operator=(const UnderStateMatrix&) = delete;

private:
    bool m_set = false;
    Matrix m_world, m_view, m_projection;
};

// The recorded vertices drawn as they were given.
void DrawRecords(const Run& run) {
    for (const VertexBatchRecord& r : run.records) {
        void* at = VertexBatch_Alloc(r.kind, r.texture, r.layout, r.count);
        std::memcpy(at, r.bytes.data(), r.bytes.size());
    }
}

// Draws recorded vertices [from, to) into a texture through the target's
// viewport, only the run's pixels drawn (and cleared first, from the start).
void DrawInto(GPUTexture* texture, const Run& run, const State& s, size_t from, size_t to) {
    Graphics::SetRenderTargetSlot(0, texture);
    const int32_t x = run.texelX - run.x, y = run.texelY - run.y;  // the viewport's corner in the texture
    glViewport(x, y, s.viewport[2], s.viewport[3]);
    glScissor(run.texelX, run.texelY, run.width, run.height);
    if (from == 0) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    for (size_t i = from; i < to; ++i) {
        const VertexBatchRecord& r = run.records[i];
        void* at = VertexBatch_Alloc(r.kind, r.texture, r.layout, r.count);
        std::memcpy(at, r.bytes.data(), r.bytes.size());
    }
    VertexBatch_Flush();
}

// The pixels a record's vertices span, the cost of drawing it.
double RecordPixels(const VertexBatchRecord& r, const State& s) {
    if (r.layout != kLayoutTextured || r.bytes.size() < static_cast<size_t>(r.count) * sizeof(Vertex24)) return 0.0;
    const float* m = s.matrix;
    const auto* v = reinterpret_cast<const Vertex24*>(r.bytes.data());
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int32_t i = 0; i < r.count; ++i) {
        const float px = (v[i].x * m[0] + v[i].y * m[4] + m[12]) * 0.5f * static_cast<float>(s.viewport[2]);
        const float py = (v[i].x * m[1] + v[i].y * m[5] + m[13]) * 0.5f * static_cast<float>(s.viewport[3]);
        x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
    }
    return x1 > x0 && y1 > y0 ? static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0) : 0.0;
}

// The pixels a run's textured triangles span, what drawing its passes costs.
double PassesPixels(const Run& run, const State& s) {
    double pixels = 0.0;
    for (const VertexBatchRecord& r : run.records)
        if (r.kind == PRIM_TRIANGLELIST && r.layout == kLayoutTextured) pixels += RecordPixels(r, s);
    return pixels;
}

GPUTexture* NewTarget(int32_t width, int32_t height) {
    GPUTexture* t = Graphics::NewTexture(width, height, 0, NEWTEX_RENDERTARGET, SURFACE_RGBA8UNORM, nullptr);
    if (t != nullptr && (t->width != width || t->height != height)) {
        Graphics::FreeTexture(t);
        return nullptr;
    }
    return t;
}

// Draws the run's passes into its textures: all of them, or with a budget
// of pixels, from where the last call left off until the budget is spent (a
// record at least; run.partial tells whether any are left, in order, so the
// blends are the passes' own). False when the textures cannot be made.
bool Keep(Run& run, const State& s, double* budget = nullptr) {
    const bool added = (s.alphaSource != GL_ONE || s.alphaDest != GL_ONE_MINUS_SRC_ALPHA) && s.targetOpaque == 0;
    if (run.texture == nullptr) {
        run.texelX = run.tight ? 0 : s.viewport[0] + run.x;
        run.texelY = run.tight ? 0 : s.viewport[1] + run.y;
        const int32_t w = run.texelX + run.width, h = run.texelY + run.height;
        run.texture = NewTarget(w, h);
        if (added) run.added = NewTarget(w, h);
        if (run.texture == nullptr || (added && run.added == nullptr)) {
            FreeTexture(run);
            return false;
        }
        run.keptRecords = 0;
    }
    const size_t from = run.keptRecords;
    size_t to = run.records.size();
    if (budget != nullptr) {
        to = from;
        do *budget -= RecordPixels(run.records[to++], s);
        while (to < run.records.size() && *budget > 0.0);
    }
    VertexBatch_Flush();
    GLint scissor[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    {
        const SavedBlend saved;
        Graphics::PushRenderTarget();
        const UnderStateMatrix under(s);
        GR_SetBlendFactorsSeparate(BLEND_SRCALPHA, BLEND_INVSRCALPHA, BLEND_ONE, BLEND_INVSRCALPHA);
        DrawInto(run.texture, run, s, from, to);
        if (added) {
            GR_SetBlendFactorsSeparate(BLEND_SRCALPHA, BLEND_INVSRCALPHA, FactorOf(s.alphaSource),
                                       FactorOf(s.alphaDest));
            DrawInto(run.added, run, s, from, to);
        }
        Graphics::PopRenderTarget();
    }
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    run.keptRecords = to;
    run.partial = to < run.records.size();
    if (!run.partial) {
        run.records.clear();
        run.records.shrink_to_fit();
    }
    return true;
}

bool Ready(const Run& run) { return run.texture != nullptr && !run.partial; }

// Where a texel rectangle of a run's texture lands: its corners in the
// viewport's GL pixel frame, and the rectangle (inside the run's pixels).
struct Placed {
    double corner[4][2];  // bottom-left, bottom-right, top-right, top-left
    int32_t x, y, width, height;
};

// The run's pixels where they were drawn.
Placed InPlace(const Run& run) {
    const auto x0 = static_cast<double>(run.x), x1 = static_cast<double>(run.x + run.width);
    const auto y0 = static_cast<double>(run.y), y1 = static_cast<double>(run.y + run.height);
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, run.x, run.y, run.width, run.height};
}

// A quad of the texture's rectangle at its corners, in clip space.
void Quad(GPUTexture* texture, const Run& run, const Placed& p, const State& s) {
    const double sx = 2.0 / s.viewport[2], sy = 2.0 / s.viewport[3];
    const auto tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
    const auto left = static_cast<float>(run.texelX + p.x - run.x), bottom = static_cast<float>(run.texelY + p.y - run.y);
    const float u0 = left / tw, u1 = (left + static_cast<float>(p.width)) / tw;
    const float v0 = bottom / th, v1 = (bottom + static_cast<float>(p.height)) / th;
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, texture, kLayoutTextured, 6));
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        v[i] = {static_cast<float>(p.corner[k][0] * sx - 1.0), static_cast<float>(p.corner[k][1] * sy - 1.0), 0.0f,
                0xFFFFFFFFu, uv[k][0], uv[k][1]};
    }
}

// The run's textures composited at p, sampled by the filter given (0
// nearest, 1 linear).
void Composite(const Run& run, const State& s, const Placed& p, uint32_t filter) {
    VertexBatch_Flush();
    const Matrix world = g_Matrices[MATRIX_WORLD], view = g_Matrices[MATRIX_VIEW],
                 projection = g_Matrices[MATRIX_PROJECTION];
    Matrix identity;
    Matrix_Identity(&identity);
    GR_SetMatrices(&identity, &identity, &identity);
    const uint32_t mag = g_RenderStates.GetSamplerState(0, SS_MAGFILTER);
    const uint32_t min = g_RenderStates.GetSamplerState(0, SS_MINFILTER);
    g_RenderStates.SetSamplerState(0, SS_MAGFILTER, filter);
    g_RenderStates.SetSamplerState(0, SS_MINFILTER, filter);
    {
        const SavedBlend saved;
        const int32_t scale = s.alphaDest == GL_ONE_MINUS_SRC_ALPHA ? BLEND_INVSRCALPHA : BLEND_ONE;
        if (run.added == nullptr) {
            const int32_t keep = s.targetOpaque != 0 ? BLEND_ZERO : BLEND_ONE;
            GR_SetBlendFactorsSeparate(BLEND_ONE, BLEND_INVSRCALPHA, keep, scale);
            Quad(run.texture, run, p, s);
        } else {
            GR_SetBlendFactorsSeparate(BLEND_ONE, BLEND_INVSRCALPHA, BLEND_ZERO, scale);
            Quad(run.texture, run, p, s);
            GR_SetBlendFactorsSeparate(BLEND_ZERO, BLEND_ONE, BLEND_ONE, BLEND_ONE);
            Quad(run.added, run, p, s);
        }
        VertexBatch_Flush();
    }
    g_RenderStates.SetSamplerState(0, SS_MAGFILTER, mag);
    g_RenderStates.SetSamplerState(0, SS_MINFILTER, min);
    GR_SetMatrices(&world, &view, &projection);
}

std::string FullKey(const std::string& key, const State& s) {
    std::string full(reinterpret_cast<const char*>(&s), sizeof(s));
    full += key;
    return full;
}

// ---- Moving runs

constexpr char kExactTag = 1, kMovingTag = 2;  // the keys of a moving text's two runs
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

bool SamePlace(const TextPlace& a, const TextPlace& b) { return a.x == b.x && a.y == b.y && a.angle == b.angle; }

std::string PlaceKey(const std::string& key, const TextPlace& place) {
    std::string full(1, kExactTag);
    full += key;
    full.append(reinterpret_cast<const char*>(&place), sizeof(place));
    return full;
}

// The pixel a place maps to, in the viewport's GL frame.
void PixelOf(const State& s, const TextPlace& p, double* x, double* y) {
    const float* m = s.matrix;
    const double w = static_cast<double>(m[11]) * s.depth + m[15];
    *x = ((m[0] * p.x + m[4] * p.y + m[8] * s.depth + m[12]) / w + 1.0) * 0.5 * s.viewport[2];
    *y = ((m[1] * p.x + m[5] * p.y + m[9] * s.depth + m[13]) / w + 1.0) * 0.5 * s.viewport[3];
}

double Frac(double v) { return v - std::floor(v); }

// A moving run kept at run.recorded, composited at `to` in the same cell
// (the caller's) where its pixels are the passes' own: at the same angle,
// shifted by the whole pixels between the places, and under a linear filter
// only at the same phase. False, nothing drawn, anywhere else.
bool CompositeMoved(const Run& run, const State& s, const TextPlace& to) {
    if (to.angle != run.recorded.angle) return false;
    double fromX = 0, fromY = 0, toX = 0, toY = 0;
    PixelOf(s, run.recorded, &fromX, &fromY);
    PixelOf(s, to, &toX, &toY);
    const double dx = std::floor(toX) - std::floor(fromX), dy = std::floor(toY) - std::floor(fromY);
    constexpr double kSamePhase = 1e-3;  // pixels: the float places' noise
    if (s.filter != 0 && (std::fabs(toX - fromX - dx) > kSamePhase || std::fabs(toY - fromY - dy) > kSamePhase))
        return false;
    Placed p = InPlace(run);
    for (auto& c : p.corner) c[0] += dx, c[1] += dy;
    Composite(run, s, p, 0);
    return true;
}

enum class Moved { Passes, Recording, Composited };

// The pixels of passes drawn into moving texts' cells in a frame (about a
// millisecond and a half of llvmpipe's blending on two cores): a big text's
// cell is kept over a few frames, its passes drawn meanwhile.
constexpr double kKeepPixelsPerFrame = 1 << 19;
constexpr size_t kMaxEdges = 128;  // phases along one axis beyond which a text is not kept moving
// The pixels of passes one text's cells may take in all: a text whose
// passes cost more keeps fewer cells (two at least), and is drawn as its
// passes elsewhere.
constexpr double kTextPixels = 1 << 22;
constexpr double kPassesOverWait = 1 << 17;  // passes' pixels drawn sooner than their texture waited for
constexpr double kOnPhase = 1e-4;  // pixels: phases this near are one, a place this near one stands on it
double s_keepPixels = kKeepPixelsPerFrame;  // left this frame
std::string s_recordingKey;  // the moving text whose passes are being recorded

// The key of a moving text's own run (cell < 0) or of one of its cells.
std::string CellKey(const std::string& key, int32_t cell, const State& s) {
    std::string full(1, kMovingTag);
    full += cell < 0 ? 'A' : 'c';
    full.append(reinterpret_cast<const char*>(&cell), sizeof(cell));
    full += key;
    return FullKey(full, s);
}

// The phases of the place at which the recorded passes' pixels change: a
// quad's edge or texel boundary at c pixels from the place crosses a pixel
// centre where the place's phase is frac(0.5 - c). Every texel boundary of
// every quad counts; passes turned, or with too many phases, refuse the text.
//
// A big text's passes have tens of thousands of edges, most of them on the
// same phases: they are gathered in buckets of kOnPhase (the least phase of
// each kept), which needs no sort, and a set that fills more buckets than
// its phases could merge into kMaxEdges stops.
class PhaseSet {
public:
    PhaseSet() : m_least(kBuckets, kEmpty) {}
    bool Full() const { return m_full; }
    void Add(double f) {
        if (m_full) return;
        const auto k = std::min(kBuckets - 1, static_cast<size_t>(std::max(0.0, (f + kOnPhase) / kOnPhase)));
        if (m_least[k] == kEmpty) {
            m_touched.push_back(k);
            m_full = m_touched.size() > 2 * kMaxEdges + 2;  // merged, two buckets at most make one
        }
        m_least[k] = std::min(m_least[k], f);
    }
    // The phases in order, those apart by the noise of float vertices one;
    // false when full. The set is emptied.
    bool Take(std::vector<double>& edges) {
        std::sort(m_touched.begin(), m_touched.end());
        edges.clear();
        for (const size_t k : m_touched) {
            if (edges.empty() || m_least[k] - edges.back() >= kOnPhase) edges.push_back(m_least[k]);
            m_least[k] = kEmpty;
        }
        m_touched.clear();
        const bool full = m_full;
        m_full = false;
        return !full && edges.size() <= kMaxEdges;
    }

private:
    static constexpr size_t kBuckets = static_cast<size_t>(1.0 / kOnPhase) + 3;
    static constexpr double kEmpty = 1e30;
    std::vector<double> m_least;
    std::vector<size_t> m_touched;
    bool m_full = false;
};

void FindEdges(Run& base, const State& s) {
    base.edged = true;
    base.edgesX.clear();
    base.edgesY.clear();
    base.cellPixels = 1.0 + PassesPixels(base, s);
    double px = 0, py = 0;
    PixelOf(s, base.recorded, &px, &py);
    const float* m = s.matrix;
    const double hx = 0.5 * s.viewport[2], hy = 0.5 * s.viewport[3];
    static PhaseSet xs, ys;
    // A phase a hair under 1 is one a hair over 0 (the arithmetic's noise).
    const auto add = [](PhaseSet& edges, double c) {
        const double f = Frac(0.5 - c);
        edges.Add(f > 1.0 - kOnPhase ? f - 1.0 : f);
    };
    bool exact = base.recorded.angle == 0.0 && m[1] == 0.0f && m[4] == 0.0f;
    for (const VertexBatchRecord& r : base.records) {
        if (!exact || r.texture == nullptr || r.kind != PRIM_TRIANGLELIST || r.layout != kLayoutTextured) {
            exact = false;
            break;
        }
        if (xs.Full() || ys.Full()) break;
        const auto* v = reinterpret_cast<const Vertex24*>(r.bytes.data());
        for (int32_t i = 0; i + 2 < r.count; i += 3) {
            double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30, u0 = 1e30, u1 = -1e30, v0 = 1e30, v1 = -1e30;
            for (int32_t k = i; k < i + 3; ++k) {
                const double x = (m[0] * v[k].x + m[12] + 1.0) * hx, y = (m[5] * v[k].y + m[13] + 1.0) * hy;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                u0 = std::min<double>(u0, v[k].u), u1 = std::max<double>(u1, v[k].u);
                v0 = std::min<double>(v0, v[k].v), v1 = std::max<double>(v1, v[k].v);
            }
            const double texelX = u1 > u0 ? (x1 - x0) / ((u1 - u0) * r.texture->width) : 0.0;
            const double texelY = v1 > v0 ? (y1 - y0) / ((v1 - v0) * r.texture->height) : 0.0;
            // The texels' boundaries from either edge (the same ones where
            // the quad's texels are whole).
            const auto nx = texelX > 0.0 ? std::lround((u1 - u0) * r.texture->width) : 0L;
            const auto ny = texelY > 0.0 ? std::lround((v1 - v0) * r.texture->height) : 0L;
            for (long j = 0; j <= nx && !xs.Full(); ++j) add(xs, x0 + j * texelX - px), add(xs, x1 - j * texelX - px);
            for (long j = 0; j <= ny && !ys.Full(); ++j) add(ys, y0 + j * texelY - py), add(ys, y1 - j * texelY - py);
        }
    }
    for (auto [set, edges] : {std::make_pair(&xs, &base.edgesX), std::make_pair(&ys, &base.edgesY)})
        exact = set->Take(*edges) && exact;
    if (!exact) base.refused = true;
}

// The cell a place falls in: along each axis, how many of the text's phases
// its own passes (2 k for the span after k of them), or the phase it stands
// on (2 k + 1 for the k-th): there an edge lies on pixel centres and the
// rasteriser's rule decides, so the phase is a cell of its own (a place at
// whole units, say, stands on the same phase each time).
int32_t CellOf(const Run& base, const State& s, const TextPlace& place) {
    double px = 0, py = 0;
    PixelOf(s, place, &px, &py);
    const auto index = [](const std::vector<double>& edges, double v) {
        const double f = Frac(v);
        const auto n = static_cast<int32_t>(edges.size());
        const auto k = static_cast<int32_t>(std::upper_bound(edges.begin(), edges.end(), f) - edges.begin());
        if (k > 0 && f - edges[k - 1] < kOnPhase) return 2 * k - 1;
        if (k < n && edges[k] - f < kOnPhase) return 2 * k + 1;
        if (n > 0 && f + 1.0 - edges[n - 1] < kOnPhase) return 2 * n - 1;  // across the phase's wrap
        if (n > 0 && edges[0] + 1.0 - f < kOnPhase) return 1;
        return 2 * k;
    };
    return index(base.edgesX, px) * static_cast<int32_t>(2 * kMaxEdges + 2) + index(base.edgesY, py);
}

// Whether a cell is one of a place standing on a phase along either axis:
// there the rasteriser's rule decides by the last bit of the vertices, which
// the cell's own texture does not reproduce; such a cell is not kept.
bool OnPhase(int32_t cell) {
    const auto axis = static_cast<int32_t>(2 * kMaxEdges + 2);
    return (cell / axis) % 2 != 0 || (cell % axis) % 2 != 0;
}

// The base's recorded vertices moved (and turned) to `place` as the
// drawers would place them.
void PlaceRecords(Run& run, const Run& base, const TextPlace& place) {
    run.records = base.records;
    const double turn = (place.angle - base.recorded.angle) * kDegToRad;
    const double c = std::cos(turn), sn = std::sin(turn);
    for (VertexBatchRecord& r : run.records) {
        auto* v = reinterpret_cast<Vertex24*>(r.bytes.data());
        for (int32_t i = 0; i < r.count; ++i) {
            const double u = v[i].x - base.recorded.x, w = v[i].y - base.recorded.y;
            v[i].x = static_cast<float>(place.x + (turn == 0.0 ? u : u * c + w * sn));
            v[i].y = static_cast<float>(place.y + (turn == 0.0 ? w : w * c - u * sn));
        }
    }
    run.recorded = place;
}

// Whether a moving text's recorded passes, placed at `place` as the drawers
// place them, land wholly outside the viewport (by Cover's margin of two
// pixels): drawing them changes no pixel.
bool LandsOutside(const Run& base, const TextPlace& place, const State& s) {
    if (base.records.empty()) return false;
    const double turn = (place.angle - base.recorded.angle) * kDegToRad;
    const double c = std::cos(turn), sn = std::sin(turn);
    const float* m = s.matrix;
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (const VertexBatchRecord& r : base.records) {
        if (r.kind != PRIM_TRIANGLELIST || r.layout != kLayoutTextured) return false;
        const auto* v = reinterpret_cast<const Vertex24*>(r.bytes.data());
        for (int32_t i = 0; i < r.count; ++i) {
            const double u = v[i].x - base.recorded.x, w = v[i].y - base.recorded.y;
            const auto x = static_cast<float>(place.x + (turn == 0.0 ? u : u * c + w * sn));
            const auto y = static_cast<float>(place.y + (turn == 0.0 ? w : w * c - u * sn));
            const float cx = x * m[0] + y * m[4] + v[i].z * m[8] + m[12];
            const float cy = x * m[1] + y * m[5] + v[i].z * m[9] + m[13];
            const float cw = x * m[3] + y * m[7] + v[i].z * m[11] + m[15];
            if (!(cw > 0.0f)) return false;
            const double px = (cx / cw + 1.0f) * 0.5 * s.viewport[2], py = (cy / cw + 1.0f) * 0.5 * s.viewport[3];
            x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        }
    }
    return std::ceil(x1) + 2 <= 0 || std::floor(x0) - 2 >= s.viewport[2] || std::ceil(y1) + 2 <= 0 ||
           std::floor(y0) - 2 >= s.viewport[3];
}

// The run of a moving text's cell at `place`, its recorded passes placed
// there to be kept. The texture is drawn through the view, so a place partly
// outside it is kept moved by the whole pixels that bring it inside, in the
// same cell (its pixels the same, moved; the run is cut); when no such place
// is found it has no records (kept at a later place).
Run& PrepareCell(const std::string& key, Run& base, int32_t cell, const TextPlace& place, const State& s) {
    Run& run = s_runs[CellKey(key, cell, s)];
    run.lastUsed = s_frame;
    run.tight = true;
    PlaceRecords(run, base, place);
    int32_t shift[2] = {0, 0};
    bool covered = Cover(run, s, 2, shift);
    run.cut = shift[0] != 0 || shift[1] != 0;
    if (run.cut) {
        // The move in the draw's coordinates: L^-1 of the pixels.
        const float* m = s.matrix;
        const double w = static_cast<double>(m[11]) * s.depth + m[15];
        const double hx = 0.5 * s.viewport[2] / w, hy = 0.5 * s.viewport[3] / w;
        const double l00 = m[0] * hx, l01 = m[4] * hx, l10 = m[1] * hy, l11 = m[5] * hy;
        const double det = l00 * l11 - l01 * l10;
        const double wx = det != 0.0 ? (l11 * shift[0] - l01 * shift[1]) / det : 0.0;
        const double wy = det != 0.0 ? (l00 * shift[1] - l10 * shift[0]) / det : 0.0;
        // The move as found, else rounded to whole units (the matrix's float
        // scale can put it a hair across a phase of the cell).
        covered = false;
        for (int32_t rounded = 0; rounded < 2 && !covered && det != 0.0; ++rounded) {
            const TextPlace inside{place.x + (rounded != 0 ? std::round(wx) : wx),
                                   place.y + (rounded != 0 ? std::round(wy) : wy), place.angle};
            PlaceRecords(run, base, inside);
            covered = CellOf(base, s, inside) == cell && Cover(run, s, 2, shift) && shift[0] == 0 && shift[1] == 0;
        }
        if (!covered) {
            run.records.clear();
            return run;
        }
    }
    if (!covered) {
        run.refused = true;
        run.records.clear();
    }
    return run;
}

// Keeping a moving text's cells goes on where it was left: the cell being
// kept (perhaps of a place the text has left), else the one at `place`,
// drawn within the frame's budget, or whole when `whole` (nothing else of
// the text is kept and its passes would cost as much). The cell's run when
// it was finished by this call, else null.
Run* KeepSome(const std::string& key, Run& base, int32_t cell, const TextPlace& place, const State& s, bool whole) {
    Run* run = nullptr;
    if (base.keepingCell >= 0) {
        const auto found = s_runs.find(CellKey(key, base.keepingCell, s));
        if (found != s_runs.end() && found->second.partial && !found->second.refused) run = &found->second;
        else base.keepingCell = -1;
    }
    if (run == nullptr) {
        const auto found = s_runs.find(CellKey(key, cell, s));
        if (found != s_runs.end() && found->second.partial && !found->second.refused) {
            run = &found->second;  // begun before the text's own run was made anew
        } else {
            if (found != s_runs.end() && (found->second.refused || found->second.texture != nullptr)) return nullptr;
            // Turned from its recording, its passes' offsets turn with the
            // text (PlaceRecords) where the drawers' do not: not kept.
            if (place.angle != base.recorded.angle || OnPhase(cell)) return nullptr;
            if (!base.keptCells.empty() && base.keptCells.size() >= std::max(2.0, kTextPixels / base.cellPixels))
                return nullptr;
            if (!whole && s_keepPixels <= 0.0) return nullptr;
            run = &PrepareCell(key, base, cell, place, s);
            if (run->refused || run->records.empty()) return nullptr;
        }
        base.keepingCell = cell;
    }
    const bool all = whole && !run->cut;  // cut, its passes cost less than its cell
    if (!all && s_keepPixels <= 0.0) return nullptr;
    run->lastUsed = s_frame;
    const int32_t kept = base.keepingCell;
    if (!Keep(*run, s, all ? nullptr : &s_keepPixels)) {
        run->refused = true;
        run->records.clear();
        base.keepingCell = -1;
        return nullptr;
    }
    if (run->partial) return nullptr;
    base.keepingCell = -1;
    if (std::find(base.keptCells.begin(), base.keptCells.end(), kept) == base.keptCells.end())
        base.keptCells.push_back(kept);
    return run;
}

// The run a moving text was kept as where it stood before it first moved
// (its pixels recorded at that place), while that is held; else null.
Run* StillRun(const std::string& key, const Run& base, const State& s) {
    if (!base.hasStill) return nullptr;
    const auto it = s_runs.find(FullKey(PlaceKey(key, base.still), s));
    if (it == s_runs.end() || !Ready(it->second)) return nullptr;
    it->second.lastUsed = s_frame;
    return &it->second;
}

// The moving text's own run (its last place, its passes recorded once, its
// phases and cells) and, once recorded, the cells its places fall in. A
// pixel font's passes round alike across a cell, so a cell's pixels moved
// by whole pixels are the passes' own. The first time the text is drawn at
// a new place its passes are recorded and held (KeepRecorded draws them).
// Where its place's cell is kept it is composited from it; else keeping goes
// on (KeepSome: within the frame's budget while another cell of the text, or
// the run of the place it stood at, is kept) and its passes are drawn (the
// run of the place itself may keep them).
Moved MovingRun(const std::string& key, const TextPlace& place, const State& s) {
    if (s.matrix[3] != 0.0f || s.matrix[7] != 0.0f) return Moved::Passes;  // not an affine map
    auto [baseIt, baseFresh] = s_runs.try_emplace(CellKey(key, -1, s));
    Run& base = baseIt->second;
    base.lastUsed = s_frame;
    const TextPlace before = base.at;
    const bool moved = !baseFresh && !SamePlace(before, place);
    base.at = place;
    if (base.refused) return Moved::Passes;
    // The text's kept cells stay while it is drawn.
    Run* kept = nullptr;
    for (size_t i = 0; i < base.keptCells.size(); ++i) {
        const auto other = s_runs.find(CellKey(key, base.keptCells[i], s));
        if (other == s_runs.end() || !Ready(other->second)) {
            base.keptCells.erase(base.keptCells.begin() + static_cast<std::ptrdiff_t>(i--));
            continue;
        }
        other->second.lastUsed = s_frame;
        if (kept == nullptr) kept = &other->second;
    }
    if (base.edged) {
        if (kept == nullptr) kept = StillRun(key, base, s);
        const int32_t cell = CellOf(base, s, place);
        const std::string cellKey = CellKey(key, cell, s);
        const auto found = s_runs.find(cellKey);
        if (found != s_runs.end() && Ready(found->second)) {
            found->second.lastUsed = s_frame;
            return CompositeMoved(found->second, s, place) ? Moved::Composited : Moved::Passes;
        }
        if (Run* done = KeepSome(key, base, cell, place, s, kept == nullptr)) {
            const auto now = s_runs.find(cellKey);
            if (now != s_runs.end() && &now->second == done && CompositeMoved(*done, s, place))
                return Moved::Composited;
        }
    } else if (moved) {
        base.still = before;
        base.hasStill = true;
        base.recorded = place;
        base.records.clear();
        s_recording = &base;
        s_recordingKey = key;
        VertexBatch_SetRecorder(&base.records, false);
        return Moved::Recording;
    }
    return base.edged && LandsOutside(base, place, s) ? Moved::Composited : Moved::Passes;
}

// The held passes of a moving text recorded: its phases found, the records
// kept for its cells, and the text drawn where it is: from its place's cell
// when that is kept now (within the frame's budget, or whole when nothing
// else of it is kept), else as the passes themselves.
void KeepRecorded(Run& base, const State& s) {
    FindEdges(base, s);
    bool drawable = !base.records.empty() && !base.refused;
    for (const VertexBatchRecord& r : base.records)
        drawable = drawable && r.kind == PRIM_TRIANGLELIST && r.layout == kLayoutTextured && r.texture != nullptr;
    const UnderStateMatrix under(s);
    if (!drawable) {
        DrawRecords(base);
        base.refused = true;
        base.records.clear();
        return;
    }
    Run* still = StillRun(s_recordingKey, base, s);
    const int32_t cell = CellOf(base, s, base.recorded);
    if (Run* done = KeepSome(s_recordingKey, base, cell, base.recorded, s, still == nullptr)) {
        const auto now = s_runs.find(CellKey(s_recordingKey, cell, s));
        if (now != s_runs.end() && &now->second == done && CompositeMoved(*done, s, base.recorded)) return;
    }
    if (!LandsOutside(base, base.recorded, s)) DrawRecords(base);
}

// A text standing wholly outside the view, kept as nothing: its recorded
// passes become its moving run's (phases found), whose cell at that place is
// kept (moved inside the view) within the frames' budget, so that a text
// that slides into view is composited from the first frame it shows.
void KeepOutside(const std::string& key, Run& exact, const TextPlace& place, const State& s) {
    Run& base = s_runs[CellKey(key, -1, s)];
    base.lastUsed = s_frame;
    base.at = place;
    if (!base.edged && !base.refused) {
        base.records = exact.records;
        base.recorded = place;
        FindEdges(base, s);
    }
    exact.records.clear();
    exact.outside = true;
}

// A text kept as nothing outside the view: its moving run's cell there kept
// within the frame's budget; nothing drawn.
void KeepAtRest(const std::string& key, const TextPlace& place, const State& s) {
    const auto found = s_runs.find(CellKey(key, -1, s));
    if (found == s_runs.end()) return;
    Run& base = found->second;
    base.lastUsed = s_frame;
    base.at = place;
    if (!base.edged || base.refused || base.records.empty()) return;
    for (const int32_t kept : base.keptCells) {
        const auto other = s_runs.find(CellKey(key, kept, s));
        if (other != s_runs.end()) other->second.lastUsed = s_frame;
    }
    const int32_t cell = CellOf(base, s, place);
    const auto run = s_runs.find(CellKey(key, cell, s));
    if (run != s_runs.end() && Ready(run->second)) return;
    KeepSome(key, base, cell, place, s, false);
}

// ---- A moving view

// The translation of the first view a placed text was seen in, by its key
// and the state less the translation.
struct Origin {
    float x, y;
    uint32_t lastUsed;
};
std::unordered_map<std::string, Origin> s_origins;
double s_recordShift[2] = {0.0, 0.0};  // the fold of the text being recorded,
float s_recordOrigin[2] = {0.0f, 0.0f};  // and its first view's translation

// A placed text's state and place folded into the first view it was seen
// in (the same linear map): the matrix's translation put back to that
// view's, the view's move since (in the draw's coordinates) added to the
// place; shift takes the move, zero when the view has not moved.
void FoldView(const std::string& key, State* s, TextPlace* place, double shift[2]) {
    shift[0] = shift[1] = 0.0;
    float* m = s->matrix;
    if (m[3] != 0.0f || m[7] != 0.0f) return;  // not an affine map
    const float tx = m[12], ty = m[13];
    m[12] = m[13] = 0.0f;
    Origin& origin = s_origins.try_emplace(FullKey(key, *s), Origin{tx, ty, s_frame}).first->second;
    origin.lastUsed = s_frame;
    m[12] = tx;
    m[13] = ty;
    const double dx = static_cast<double>(tx) - origin.x, dy = static_cast<double>(ty) - origin.y;
    const double det = static_cast<double>(m[0]) * m[5] - static_cast<double>(m[4]) * m[1];
    if ((dx == 0.0 && dy == 0.0) || det == 0.0) return;
    shift[0] = (m[5] * dx - m[4] * dy) / det;
    shift[1] = (m[0] * dy - m[1] * dx) / det;
    m[12] = origin.x;
    m[13] = origin.y;
    place->x += shift[0];
    place->y += shift[1];
}

// A run's recorded vertices moved by a fold; false (left as they are) when
// they are not all textured vertices.
bool ShiftRecords(Run& run, const double shift[2]) {
    for (const VertexBatchRecord& r : run.records)
        if (r.layout != kLayoutTextured || r.bytes.size() < static_cast<size_t>(r.count) * sizeof(Vertex24))
            return false;
    for (VertexBatchRecord& r : run.records) {
        auto* v = reinterpret_cast<Vertex24*>(r.bytes.data());
        for (int32_t i = 0; i < r.count; ++i) {
            v[i].x = static_cast<float>(v[i].x + shift[0]);
            v[i].y = static_cast<float>(v[i].y + shift[1]);
        }
    }
    return true;
}

}  // namespace text_run

// ---- The run's entry and exit

TextRun::TextRun(const std::string& key, const TextPlace* place) {
    using namespace text_run;
    // The graphics layer tells the runs of frames, freed textures and its end.
    if (!g_KeptPixelsHooks.endFrame)
        g_KeptPixelsHooks = {&GR_TextRun_EndFrame, &GR_TextRun_ForgetTexture, &GR_TextRun_FreeAll};
    if (s_openRuns++ > 0 || key.empty() || VertexBatch_IsRecording()) return;
    State s;
    if (!CurrentState(&s) || s_runs.size() + 2 > kMaxRuns) return;
    TextPlace folded{};
    if (place != nullptr) {
        folded = *place;
        FoldView(key, &s, &folded, s_recordShift);
        s_recordOrigin[0] = s.matrix[12];
        s_recordOrigin[1] = s.matrix[13];
        place = &folded;
    } else {
        s_recordShift[0] = s_recordShift[1] = 0.0;
    }
    const std::string exact = FullKey(place != nullptr ? PlaceKey(key, *place) : key, s);
    auto found = s_runs.find(exact);
    // Wholly outside the view: nothing lands, nothing is drawn.
    if (found != s_runs.end() && found->second.outside && place != nullptr) {
        found->second.lastUsed = s_frame;
        KeepAtRest(key, *place, s);
        m_drawn = true;
        return;
    }
    // A moving text: its kept pixels moved, unless it stands where it was
    // kept in place.
    if (place != nullptr && (found == s_runs.end() || found->second.texture == nullptr)) {
        const Moved moved = MovingRun(key, *place, s);
        if (moved == Moved::Composited) {
            m_drawn = true;
            return;
        }
        if (moved == Moved::Recording) {
            m_recording = true;
            return;
        }
    }
    auto [it, fresh] = s_runs.try_emplace(exact);
    Run& run = it->second;
    run.lastUsed = s_frame;
    if (run.refused) return;
    if (fresh) {
        run.seen = true;
        return;
    }
    if (run.seen && run.records.empty()) {
        run.seen = false;
        s_recording = &run;
        m_recording = true;
        VertexBatch_SetRecorder(&run.records);
        return;
    }
    // A placed run keeps the moving runs' margin and its place: a text that
    // stood here and moves on is composited from it until its own are kept.
    if (place != nullptr) run.recorded = *place;
    bool outside = false;
    if (run.texture == nullptr && place != nullptr && !Cover(run, s, 2, nullptr, &outside) && outside) {
        KeepOutside(key, run, *place, s);
        m_drawn = true;
        return;
    }
    if (run.texture == nullptr) {
        const double pixels = PassesPixels(run, s);
        if (!Cover(run, s, place != nullptr ? 2 : 1) || !Keep(run, s)) {
            run.refused = true;
            run.records.clear();
            return;
        }
        // Its texture sampled at once would have the rasteriser finish the
        // frame so far first: passes that cost less than that are drawn
        // this once instead.
        if (pixels <= kPassesOverWait) return;
    }
    Composite(run, s, InPlace(run), 0);
    m_drawn = true;
}

TextRun::~TextRun() {
    using namespace text_run;
    --s_openRuns;
    if (!m_recording) return;
    VertexBatch_SetRecorder(nullptr);
    Run* run = s_recording;
    s_recording = nullptr;
    if (run == nullptr) return;
    // Recorded under a view that has moved: the vertices folded into the
    // first view's frame, as the run's place is.
    const bool folded = (s_recordShift[0] != 0.0 || s_recordShift[1] != 0.0) && ShiftRecords(*run, s_recordShift);
    if (s_recordingKey.empty()) return;
    // A moving text's passes were held: kept and composited, or drawn.
    State s;
    if (CurrentState(&s)) {
        if (folded) {
            s.matrix[12] = s_recordOrigin[0];
            s.matrix[13] = s_recordOrigin[1];
        }
        KeepRecorded(*run, s);
    } else {
        if (folded) {
            const double back[2] = {-s_recordShift[0], -s_recordShift[1]};
            ShiftRecords(*run, back);
        }
        DrawRecords(*run);
        run->records.clear();
    }
    s_recordingKey.clear();
}

void GR_TextRun_EndFrame() {
    using namespace text_run;
    ++s_frame;
    s_keepPixels = kKeepPixelsPerFrame;
    for (auto it = s_origins.begin(); it != s_origins.end();)
        it = s_frame - it->second.lastUsed > kUnusedFrames ? s_origins.erase(it) : std::next(it);
    for (auto it = s_runs.begin(); it != s_runs.end();) {
        const uint32_t stay = it->second.texture != nullptr ? kUnusedFrames : kUnkeptFrames;
        if (s_frame - it->second.lastUsed > stay) {
            FreeTexture(it->second);
            it = s_runs.erase(it);
        } else {
            ++it;
        }
    }
}

void GR_TextRun_FreeAll() {
    using namespace text_run;
    if (s_recording != nullptr) VertexBatch_SetRecorder(nullptr);
    s_recording = nullptr;
    s_recordingKey.clear();
    for (auto& [key, run] : s_runs) FreeTexture(run);
    s_runs.clear();
    s_origins.clear();
}

void GR_TextRun_ForgetTexture(const GPUTexture* texture) {
    for (auto& [key, run] : text_run::s_runs) {
        for (VertexBatchRecord& r : run.records) {
            if (r.texture != texture) continue;
            run.refused = true;
            if (&run != text_run::s_recording) {
                run.records.clear();
                if (run.partial) text_run::FreeTexture(run);
                run.partial = false;
                break;
            }
            // Being recorded (its passes perhaps held): drawn as the batch
            // would draw them, without the texture.
            r.texture = nullptr;
        }
    }
}

int32_t GR_TextRun_Count() { return static_cast<int32_t>(text_run::s_runs.size()); }

int32_t GR_TextRun_KeptCount() {
    int32_t n = 0;
    for (const auto& [key, run] : text_run::s_runs) n += text_run::Ready(run) ? 1 : 0;
    return n;
}
