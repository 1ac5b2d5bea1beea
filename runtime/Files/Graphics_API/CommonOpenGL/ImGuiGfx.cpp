// The debug overlay's renderer and input feed (see the header).
//
// Sections: the font texture; render state; drawing; the input feed.
#include "Graphics_API/CommonOpenGL/ImGuiGfx.h"

#include "Debug/Debug_Overlay.h"
#include "Debug/ImGuiAdapter.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "IO/IO_Main.h"
#include "Base/Run_Frame.h"

#include <cmath>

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

// Triangles of a command into the batch: runs of plain fills (every corner
// at `solid`, the atlas's white texel) untextured, the rest with the texture.
// Small fills stay with the texture (the same pixels): each switch of
// program ends a batch, which costs more than they save.
void DrawTriangles(const ImDrawVert* base, const ImDrawIdx* index, int32_t count, GPUTexture* texture,
                   ImVec2 scale, ImVec2 solid) {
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
        if (run) {
            auto* out = static_cast<Vertex16*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutColour, n));
            for (int32_t i = 0; i < n; ++i) {
                const ImDrawVert& v = base[index[k + i]];
                out[i] = Vertex16{v.pos.x * scale.x, v.pos.y * scale.y, 0.0f, v.col};
            }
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
    for (int32_t n = 0; n < d->CmdListsCount; ++n) {
        const ImDrawList* list = d->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (int32_t c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback != nullptr) {
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState) ApplyRenderState();
                else cmd.UserCallback(list, &cmd);
                continue;
            }
            const float left = (cmd.ClipRect.x - origin.x) * scale.x;
            const float top = (cmd.ClipRect.y - origin.y) * scale.y;
            const float right = (cmd.ClipRect.z - origin.x) * scale.x;
            const float bottom = (cmd.ClipRect.w - origin.y) * scale.y;
            if (right <= left || bottom <= top) continue;
            VertexBatch_Flush();
            GR_SetScissor(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                          static_cast<int32_t>(bottom - top));
            const int32_t count = static_cast<int32_t>(cmd.ElemCount);
            if (count <= 0) continue;
            // Lists past 65535 vertices are drawn in parts, each with its
            // vertex offset (the renderer announces it handles them).
            const ImDrawVert* base = vertices + cmd.VtxOffset;
            const ImDrawIdx* index = indices + cmd.IdxOffset;
            const bool builtin = GLProgram_Get(GLProgram_GetCurrent()) == nullptr;
            const ImVec2 solid = builtin && cmd.TextureId == atlas->TexID ? atlas->TexUvWhitePixel : ImVec2(-1.0f, -1.0f);
            DrawTriangles(base, index, count, static_cast<GPUTexture*>(cmd.TextureId), scale, solid);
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
