// The debug overlay's renderer and input feed (see the header).
//
// Sections: the font texture; render state; covered parts; drawing; the
// input feed.
#include "Graphics_API/CommonOpenGL/ImGuiGfx.h"

#include "Debug/Debug_Overlay.h"
#include "Debug/ImGuiAdapter.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "IO/IO_Main.h"
#include "Base/Run_Frame.h"
#include "Shader/Shader_Main.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The renderer's record: the atlas texture and the matrices in force before
// the overlay drew.
struct ImGuiGfxState {
    GPUTexture* fontTexture = nullptr;
    Matrix savedWorld, savedView, savedProjection;
};
ImGuiGfxState s_gfx;

// The overlay's window-pixel set-up, without saving what it replaces (a
// reset asked for mid-list must not save the overlay's own matrices).
void ApplyRenderState() {
    const int32_t w = DisplayWidth, h = DisplayHeight;
    Matrix identity, view, projection;
    Matrix_Identity(&identity);
    Matrix_Identity(&view);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    view.m[12] = static_cast<float>(-(w / 2)) - (w != 0 ? 1.0f / fw : 0.0f);
    view.m[13] = static_cast<float>(-(h / 2)) + (h != 0 ? 1.0f / fh : 0.0f);
    view.m[14] = 16000.0f;
    Matrix_BuildProjectionOrtho(&projection, fw, -fh, 1.0f, 32000.0f);
    GR_SetMatrices(&identity, &view, &projection);
    RenderStateManager& rs = g_RenderStates;
    rs.SetRenderState(RS_CULLMODE, 0);
    rs.SetRenderState(RS_ZTESTENABLE, 0);
    rs.SetRenderState(RS_LIGHTING, 0);
    rs.SetRenderState(RS_FOGENABLE, 0);
    rs.SetRenderState(RS_BLENDENABLE, 1);
}

// ---------------------------------------------------------------------------
// Covered parts
//
// Where a later opaque rectangle (alpha 255 on the atlas's white texel) is
// drawn over the alpha-over blend, whatever was drawn under it beforehand
// leaves no trace: the source times one plus the destination times zero.
// The large plain fills (where the pixels cost) are then drawn only outside
// the opaque rectangles still to come, their rectangles cut round them; the
// rest is drawn as it stands. A callback may change the blend, so the
// rectangles after it do not reach back over it, unless it is declared to
// set sampler states only.

// Pixels [x0, x1) x [y0, y1) in the overlay's window coordinates.
struct PixelBox {
    int32_t x0, y0, x1, y1;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    PixelBox Within(const PixelBox& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

struct OpaqueRect {
    PixelBox box;     // the pixels it surely covers, within its scissor box
    int32_t command;  // the command's number in the drawing order
    int32_t at;       // its first index in the command
    int32_t segment;  // the stretch between blend-changing callbacks
};

constexpr int32_t kLeastHole = 1024;  // pixels; smaller ones are not worth the cut
constexpr size_t kMostBoxes = 24;

ImDrawCallback s_samplerCallbacks[8] = {};

bool SamplerOnly(ImDrawCallback callback) {
    if (callback == ImDrawCallback_ResetRenderState) return true;
    for (ImDrawCallback c : s_samplerCallbacks)
        if (c == callback) return true;
    return false;
}

// Whether an opaque draw now writes its colour whatever lies under it: the
// built-in programs, 8-bit colour, no alpha or stencil test, and the colour
// blended source alpha over inverse source alpha (the alpha channel with a
// source factor that does not read the destination and a destination factor
// that is zero at full alpha).
bool OpaqueOverwrites() {
    const RenderStateManager& r = g_RenderStates;
    if (Shader_GetPending() != nullptr || Shader_GetCurrent() >= 0 || g_CornerIdEnabled ||
        GLProgram_Get(GLProgram_GetCurrent()) != nullptr)
        return false;
    if (r.GetRenderState(RS_BLENDENABLE) == 0 || r.GetRenderState(RS_ALPHATESTENABLE) != 0 ||
        r.GetRenderState(RS_STENCILENABLE) != 0 || Graphics::CurrentTargetFormat() != SURFACE_RGBA8UNORM)
        return false;
    if (r.GetRenderState(RS_SRCBLEND) != BLEND_SRCALPHA || r.GetRenderState(RS_DESTBLEND) != BLEND_INVSRCALPHA ||
        GR_GLBlendEquation(static_cast<int32_t>(r.GetRenderState(RS_BLENDEQUATION))) != GL_FUNC_ADD ||
        GR_GLBlendEquation(static_cast<int32_t>(r.GetRenderState(RS_BLENDEQUATIONALPHA))) != GL_FUNC_ADD)
        return false;
    // GL blends alpha with the recorded alpha factors whether or not separate
    // alpha is on.
    const uint32_t as = GR_GLBlendFactor(static_cast<int32_t>(r.GetRenderState(RS_SRCBLENDALPHA)), true);
    const uint32_t ad = GR_GLBlendFactor(static_cast<int32_t>(r.GetRenderState(RS_DESTBLENDALPHA)), true);
    return (as == GL_ZERO || as == GL_ONE || as == GL_SRC_ALPHA || as == GL_ONE_MINUS_SRC_ALPHA) &&
           (ad == GL_ZERO || ad == GL_ONE_MINUS_SRC_ALPHA);
}

// The scissor box of a command's clip, as GR_SetScissor takes it; false for
// an empty clip.
bool ScissorBox(const ImDrawCmd& cmd, ImVec2 origin, ImVec2 scale, PixelBox* out) {
    const float left = (cmd.ClipRect.x - origin.x) * scale.x;
    const float top = (cmd.ClipRect.y - origin.y) * scale.y;
    const float right = (cmd.ClipRect.z - origin.x) * scale.x;
    const float bottom = (cmd.ClipRect.w - origin.y) * scale.y;
    if (right <= left || bottom <= top) return false;
    const auto x = static_cast<int32_t>(left), y = static_cast<int32_t>(top);
    *out = {x, y, x + static_cast<int32_t>(right - left), y + static_cast<int32_t>(bottom - top)};
    return true;
}

// Whether the two triangles from index k cover one axis-aligned rectangle
// (*x0, *y0)-(*x1, *y1) in list units: every corner of it, each triangle on
// three of them, the two missing corners opposite, so that they share a
// diagonal.
bool RectangleAt(const ImDrawVert* base, const ImDrawIdx* index, int32_t k, float* x0, float* y0, float* x1,
                 float* y1) {
    *x0 = *x1 = base[index[k]].pos.x;
    *y0 = *y1 = base[index[k]].pos.y;
    for (int32_t i = k + 1; i < k + 6; ++i) {
        const ImVec2& p = base[index[i]].pos;
        *x0 = std::min(*x0, p.x), *x1 = std::max(*x1, p.x), *y0 = std::min(*y0, p.y), *y1 = std::max(*y1, p.y);
    }
    int32_t missing[2];
    for (int32_t t = 0; t < 2; ++t) {
        int32_t seen = 0;
        for (int32_t i = k + 3 * t; i < k + 3 * t + 3; ++i) {
            const ImVec2& p = base[index[i]].pos;
            if ((p.x != *x0 && p.x != *x1) || (p.y != *y0 && p.y != *y1)) return false;
            seen |= 1 << ((p.x == *x1 ? 1 : 0) | (p.y == *y1 ? 2 : 0));
        }
        // Three corners: one bit of the four clear, the missing corner.
        const int32_t gap = ~seen & 15;
        if (gap == 0 || (gap & (gap - 1)) != 0) return false;
        missing[t] = gap == 1 ? 0 : gap == 2 ? 1 : gap == 4 ? 2 : 3;
    }
    return (missing[0] ^ missing[1]) == 3 && *x1 > *x0 && *y1 > *y0;
}

// Whether the two triangles from index k are one opaque rectangle on
// `solid`; the pixels it surely covers in *box. On a viewport of the
// display's even size the matrices move the corners by less than a
// sixteenth of a pixel: a pixel whose centre lies a quarter inside every
// edge is covered. Otherwise one pixel in from each edge is.
bool OpaqueRectAt(const ImDrawVert* base, const ImDrawIdx* index, int32_t k, ImVec2 solid, ImVec2 scale, bool fine,
                  PixelBox* box) {
    for (int32_t i = k; i < k + 6; ++i) {
        const ImDrawVert& v = base[index[i]];
        if ((v.col >> IM_COL32_A_SHIFT & 0xFFu) != 0xFFu || v.uv.x != solid.x || v.uv.y != solid.y) return false;
    }
    float x0, y0, x1, y1;
    if (!RectangleAt(base, index, k, &x0, &y0, &x1, &y1)) return false;
    const float in = fine ? -0.25f : 1.0f;
    *box = {static_cast<int32_t>(std::ceil(x0 * scale.x + in)), static_cast<int32_t>(std::ceil(y0 * scale.y + in)),
            static_cast<int32_t>(std::floor(x1 * scale.x - in)), static_cast<int32_t>(std::floor(y1 * scale.y - in))};
    return !box->Empty();
}

// The opaque rectangles of the draw data in drawing order (none when the
// display is offset: its clips and positions would not share a grid).
void FindOpaqueRects(const ImDrawData* d, std::vector<OpaqueRect>* rects) {
    rects->clear();
    if (d->DisplayPos.x != 0.0f || d->DisplayPos.y != 0.0f) return;
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    int32_t vx, vy, vw, vh;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    const bool fine = vx == 0 && vy == 0 && vw == DisplayWidth && vh == DisplayHeight && vw >= 16 && vh >= 16 &&
                      vw % 2 == 0 && vh % 2 == 0;
    int32_t command = 0, segment = 0;
    for (int32_t n = 0; n < d->CmdListsCount; ++n) {
        const ImDrawList* list = d->CmdLists[n];
        for (int32_t c = 0; c < list->CmdBuffer.Size; ++c, ++command) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            PixelBox scissor;
            if (cmd.UserCallback != nullptr) {
                if (!SamplerOnly(cmd.UserCallback)) ++segment;
                continue;
            }
            if (cmd.TextureId != atlas->TexID || !ScissorBox(cmd, d->DisplayPos, d->FramebufferScale, &scissor))
                continue;
            const ImDrawVert* base = list->VtxBuffer.Data + cmd.VtxOffset;
            const ImDrawIdx* index = list->IdxBuffer.Data + cmd.IdxOffset;
            const auto count = static_cast<int32_t>(cmd.ElemCount);
            for (int32_t k = 0; k + 6 <= count; k += 3) {
                PixelBox box;
                if (!OpaqueRectAt(base, index, k, atlas->TexUvWhitePixel, d->FramebufferScale, fine, &box)) continue;
                box = box.Within(scissor);
                const int64_t area = static_cast<int64_t>(box.x1 - box.x0) * (box.y1 - box.y0);
                if (!box.Empty() && area >= kLeastHole) rects->push_back({box, command, k, segment});
                k += 3;
            }
        }
    }
}

// The scissor box less the holes: disjoint boxes, band by band from the
// top, a band's box joined to the one above it when their columns agree.
void Subtract(const PixelBox& s, const std::vector<PixelBox>& holes, std::vector<PixelBox>* out) {
    static std::vector<int32_t> ys;
    static std::vector<std::pair<int32_t, int32_t>> spans;
    ys.assign({s.y0, s.y1});
    for (const PixelBox& h : holes) ys.insert(ys.end(), {h.y0, h.y1});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    out->clear();
    for (size_t b = 0; b + 1 < ys.size(); ++b) {
        const int32_t top = ys[b], bottom = ys[b + 1];
        spans.clear();
        for (const PixelBox& h : holes)
            if (h.y0 <= top && h.y1 >= bottom) spans.emplace_back(h.x0, h.x1);
        std::sort(spans.begin(), spans.end());
        int32_t x = s.x0;
        auto open = [&](int32_t from, int32_t to) {
            for (PixelBox& o : *out)
                if (o.y1 == top && o.x0 == from && o.x1 == to) {
                    o.y1 = bottom;
                    return;
                }
            out->push_back({from, top, to, bottom});
        };
        for (const auto& span : spans) {
            if (span.first > x) open(x, span.first);
            x = std::max(x, span.second);
        }
        if (x < s.x1) open(x, s.x1);
    }
}

// The later opaque rectangles over a piece of a command, and its scissor box.
struct Cover {
    PixelBox scissor;
    const OpaqueRect* first;
    const OpaqueRect* last;
};

void EmitPlain(const ImDrawVert* base, const ImDrawIdx* index, int32_t n, ImVec2 scale) {
    auto* out = static_cast<Vertex16*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutColour, n));
    for (int32_t i = 0; i < n; ++i) {
        const ImDrawVert& v = base[index[i]];
        out[i] = Vertex16{v.pos.x * scale.x, v.pos.y * scale.y, 0.0f, v.col};
    }
}

// A run of large plain fills whose rectangles of one colour are drawn only
// outside the later opaque rectangles that cover a good part of them: cut
// into the boxes the covered pixels leave. The cuts lie on pixel edges,
// half a pixel from any centre, and the rectangle's own edges stay where
// they were: each pixel is drawn by one piece as before, or not at all.
void EmitPlainUncovered(const ImDrawVert* base, const ImDrawIdx* index, int32_t count, ImVec2 scale,
                        const Cover& cover) {
    static std::vector<PixelBox> holes, boxes;
    int32_t from = 0, k = 0;
    while (k < count) {
        float x0, y0, x1, y1;
        const ImU32 colour = base[index[k]].col;
        bool uniform = k + 6 <= count && RectangleAt(base, index, k, &x0, &y0, &x1, &y1);
        for (int32_t i = k + 1; uniform && i < k + 6; ++i) uniform = base[index[i]].col == colour;
        if (!uniform) {
            k += 3;
            continue;
        }
        x0 *= scale.x, x1 *= scale.x, y0 *= scale.y, y1 *= scale.y;
        // Every pixel it may touch, a pixel spare on each side.
        const PixelBox reach =
            PixelBox{static_cast<int32_t>(std::floor(x0)) - 1, static_cast<int32_t>(std::floor(y0)) - 1,
                     static_cast<int32_t>(std::ceil(x1)) + 1, static_cast<int32_t>(std::ceil(y1)) + 1}
                .Within(cover.scissor);
        holes.clear();
        for (const OpaqueRect* r = cover.first; r < cover.last && !reach.Empty(); ++r) {
            const PixelBox h = r->box.Within(reach);
            if (!h.Empty() && static_cast<int64_t>(h.x1 - h.x0) * (h.y1 - h.y0) >= kLeastHole) holes.push_back(h);
        }
        if (!holes.empty()) Subtract(reach, holes, &boxes);
        if (holes.empty() || boxes.size() > kMostBoxes) {
            k += 6;
            continue;
        }
        if (k > from) EmitPlain(base, index + from, k - from, scale);
        for (const PixelBox& b : boxes) {
            const float left = std::max(x0, static_cast<float>(b.x0)), right = std::min(x1, static_cast<float>(b.x1));
            const float top = std::max(y0, static_cast<float>(b.y0)), bottom = std::min(y1, static_cast<float>(b.y1));
            if (right <= left || bottom <= top) continue;
            auto* out = static_cast<Vertex16*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutColour, 6));
            out[0] = Vertex16{left, top, 0.0f, colour};
            out[1] = Vertex16{right, top, 0.0f, colour};
            out[2] = Vertex16{right, bottom, 0.0f, colour};
            out[3] = out[0];
            out[4] = out[2];
            out[5] = Vertex16{left, bottom, 0.0f, colour};
        }
        k += 6;
        from = k;
    }
    if (count > from) EmitPlain(base, index + from, count - from, scale);
}

// Triangles of a command into the batch: runs of plain fills (every corner
// at `solid`, the atlas's white texel) untextured, the rest with the texture.
// Small fills stay with the texture (the same pixels): each switch of
// program ends a batch, which costs more than they save. With a cover, the
// runs of plain fills leave out what its rectangles hide.
void DrawTriangles(const ImDrawVert* base, const ImDrawIdx* index, int32_t count, GPUTexture* texture,
                   ImVec2 scale, ImVec2 solid, const Cover* cover) {
    constexpr float kLeastArea = 2048.0f;  // twice the triangle's area, in list units
    auto plain = [&](int32_t k) {
        for (int32_t i = k; i < k + 3; ++i) {
            const ImVec2& uv = base[index[i]].uv;
            if (uv.x != solid.x || uv.y != solid.y) return false;
        }
        const ImVec2 &a = base[index[k]].pos, &b = base[index[k + 1]].pos, &c = base[index[k + 2]].pos;
        return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) >= kLeastArea;
    };
    int32_t k = 0;
    while (k < count) {
        const bool run = k + 3 <= count && plain(k);
        int32_t end = k + 3;
        while (end + 3 <= count && plain(end) == run) end += 3;
        if (end > count) end = count;
        const int32_t n = end - k;
        if (run && cover != nullptr) {
            EmitPlainUncovered(base, index + k, n, scale, *cover);
        } else if (run) {
            EmitPlain(base, index + k, n, scale);
        } else {
            auto* out = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, texture, kLayoutTextured, n));
            for (int32_t i = 0; i < n; ++i) {
                const ImDrawVert& v = base[index[k + i]];
                out[i] = Vertex24{v.pos.x * scale.x, v.pos.y * scale.y, 0.0f, v.col, v.uv.x, v.uv.y};
            }
        }
        k = end;
    }
}

void SaveMatrices() {
    GR_GetMatrix(MATRIX_WORLD, &s_gfx.savedWorld);
    GR_GetMatrix(MATRIX_VIEW, &s_gfx.savedView);
    GR_GetMatrix(MATRIX_PROJECTION, &s_gfx.savedProjection);
}

}  // namespace

// ---------------------------------------------------------------------------
// The font texture

bool ImGuiGfx_CreateFontsTexture() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    s_gfx.fontTexture = Graphics::CreateTextureFromPixels(pixels, width * height * 4, width, height, nullptr, nullptr,
                                                          SURFACE_RGBA8UNORM, 0);
    io.Fonts->SetTexID(static_cast<ImTextureID>(s_gfx.fontTexture));
    return true;
}

GPUTexture* ImGuiGfx_FontTexture() { return s_gfx.fontTexture; }

void ImGuiGfx_FreeFontsTexture() {
    if (s_gfx.fontTexture == nullptr) return;
    if (ImGui::GetCurrentContext() != nullptr) ImGui::GetIO().Fonts->SetTexID(nullptr);
    Graphics::FreeTexture(s_gfx.fontTexture);
    s_gfx.fontTexture = nullptr;
}


void ImGuiGfx_DeclareSamplerCallback(ImDrawCallback callback) {
    for (ImDrawCallback& c : s_samplerCallbacks) {
        if (c == callback) return;
        if (c == nullptr) {
            c = callback;
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Render state

void ImGuiGfx_SetupRenderState() {
    SaveMatrices();
    ApplyRenderState();
}

// ---------------------------------------------------------------------------
// Drawing

void ImGuiGfx_RenderDrawData(ImDrawData* d) {
    if (d == nullptr) return;
    const int32_t fbWidth = static_cast<int32_t>(d->DisplaySize.x * d->FramebufferScale.x);
    const int32_t fbHeight = static_cast<int32_t>(d->DisplaySize.y * d->FramebufferScale.y);
    if (fbWidth == 0 || fbHeight == 0) return;

    RenderStateManager& rs = g_RenderStates;
    rs.SaveState();
    const bool ztest = rs.GetRenderState(RS_ZTESTENABLE) != 0;
    const bool lighting = rs.GetRenderState(RS_LIGHTING) != 0;
    const bool fog = rs.GetRenderState(RS_FOGENABLE) != 0;
    const uint32_t cull = rs.GetRenderState(RS_CULLMODE);
    ImGuiGfx_SetupRenderState();

    const ImVec2 origin = d->DisplayPos;
    const ImVec2 scale = d->FramebufferScale;
    // Under the built-in programs the plain fills of the atlas's commands
    // (every corner on its white texel) go without the texture: the same
    // colours, a cheaper pass per pixel on a software rasteriser. The
    // program in force is asked after each flush (a flush applies a
    // pending one).
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    static std::vector<OpaqueRect> rects;
    FindOpaqueRects(d, &rects);
    size_t next = 0;  // the first rectangle of this command or a later one
    int32_t command = 0, segment = 0, checked = -1;
    bool overwrites = false;
    for (int32_t n = 0; n < d->CmdListsCount; ++n) {
        const ImDrawList* list = d->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (int32_t c = 0; c < list->CmdBuffer.Size; ++c, ++command) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback != nullptr) {
                if (!SamplerOnly(cmd.UserCallback)) ++segment;
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState) ApplyRenderState();
                else cmd.UserCallback(list, &cmd);
                continue;
            }
            PixelBox scissor;
            if (!ScissorBox(cmd, origin, scale, &scissor)) continue;
            VertexBatch_Flush();
            GR_SetScissor(scissor.x0, scissor.y0, scissor.x1 - scissor.x0, scissor.y1 - scissor.y0);
            const int32_t count = static_cast<int32_t>(cmd.ElemCount);
            if (count <= 0) continue;
            // Lists past 65535 vertices are drawn in parts, each with its
            // vertex offset (the renderer announces it handles them).
            const ImDrawVert* base = vertices + cmd.VtxOffset;
            const ImDrawIdx* index = indices + cmd.IdxOffset;
            const bool builtin = GLProgram_Get(GLProgram_GetCurrent()) == nullptr;
            const ImVec2 solid = builtin && cmd.TextureId == atlas->TexID ? atlas->TexUvWhitePixel : ImVec2(-1.0f, -1.0f);
            auto* texture = static_cast<GPUTexture*>(cmd.TextureId);
            if (checked != segment) {
                checked = segment;
                overwrites = OpaqueOverwrites();
            }
            while (next < rects.size() && rects[next].command < command) ++next;
            size_t own = next, end = next;
            while (own < rects.size() && rects[own].command == command) ++own;
            while (end < rects.size() && rects[end].segment == segment) ++end;
            if (!overwrites || next == end) {
                DrawTriangles(base, index, count, texture, scale, solid, nullptr);
                continue;
            }
            // In pieces at this command's own rectangles: each piece under
            // the rectangles after its start.
            int32_t from = 0;
            for (size_t r = next; r <= own; ++r) {
                const int32_t to = r < own ? rects[r].at : count;
                const Cover cover{scissor, rects.data() + r, rects.data() + end};
                if (to > from) DrawTriangles(base, index + from, to - from, texture, scale, solid, &cover);
                from = to;
            }
        }
    }

    rs.SetRenderState(RS_CULLMODE, cull);
    rs.SetRenderState(RS_ZTESTENABLE, ztest ? 1u : 0u);
    rs.SetRenderState(RS_LIGHTING, lighting ? 1u : 0u);
    rs.SetRenderState(RS_FOGENABLE, fog ? 1u : 0u);
    rs.SetRenderState(RS_BLENDENABLE, 1);
    GR_SetMatrices(&s_gfx.savedWorld, &s_gfx.savedView, &s_gfx.savedProjection);
    rs.RestoreState(false);
    VertexBatch_Flush();
    GR_SetScissor(0, 0, DisplayWidth, DisplayHeight);
}

// ---------------------------------------------------------------------------
// The input feed

void ImGuiGfx_NewFrame() {
    ImGuiIO& io = ImGui::GetIO();
    const float s = DebugOverlay_Scale > 0.0f ? DebugOverlay_Scale : 1.0f;
    io.DisplaySize = ImVec2(static_cast<float>(DisplayWidth) / s, static_cast<float>(DisplayHeight) / s);
    // The library refuses a frame without time: a frame whose delta is not
    // positive (the first, or a fixed clock standing still) counts as 1/60 s.
    const float seconds = static_cast<float>(Run_DeltaTime) / 1000000.0f;
    io.DeltaTime = seconds > 0.0f ? seconds : 1.0f / 60.0f;
    io.MousePos = ImVec2(static_cast<float>(IO_State.mouseX) / s, static_cast<float>(IO_State.mouseY) / s);
    for (int32_t b = 0; b < 3; ++b) io.MouseDown[b] = IO_ButtonDown(b + 1, 0);

    // The modifiers are sent every frame, so that one released while no
    // other key is held does not stay down in the library.
    OverlayInput::SetModifiers(io, IO_KeyDown(17), IO_KeyDown(16), IO_KeyDown(18), IO_KeyDown(91) || IO_KeyDown(92));
    for (int32_t k = 0; k < 256; ++k) OverlayInput::SetKeyHeld(io, OverlayInput::KeyForCode(k), IO_KeyDown(k));
    OverlayInput::EndKeyFeed();
}
