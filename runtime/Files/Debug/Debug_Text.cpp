// The engine's debug text: lines drawn in window pixels with the built-in
// debug font (built-in image 15 and its glyph table), between
// DebugText_BeginDraw and DebugText_EndDraw, which set up and undo the
// screen-space drawing (the virtual keys draw between them too).
//   ---- Screen-space set-up
//   ---- Text and quads
//   ---- Colours
#include "Debug/Debug_Overlay.h"

#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Sprite/Sprite_EmbeddedImage.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Turns strings into textured triangles, six vertices per visible character, and queues them in
// the shared vertex batch. One file-level record holds the font texture and the render state found
// at the start, so the set-up does not nest. DebugText_BeginDraw flushes earlier geometry,
// switches to pixel coordinates and makes the texture when it is still absent; text and quads then
// just add vertices, and DebugText_EndDraw flushes them before the old state returns. Drawing and
// measuring read the same glyph table. The colour helpers at the end work on packed values and
// touch none of this state.
constexpr int32_t kDebugFontImage = 15;
constexpr int32_t kTabWidth = 64;
constexpr float kSheetWidth = 256.0f, kSheetHeight = 128.0f;
// The view shifts depth by 16000, so text lands at 16000.7, inside the projection's range of 1 to
// 32000.
constexpr float kTextDepth = 0.7f;

struct DebugTextState {
    GPUTexture* texture = nullptr;  // image 15, made once
    // A second begin or a stray end returns at once, so the saved state is not overwritten with
    // the text's own settings.
    bool drawing = false;
    // What BeginDraw found, put back by EndDraw.
    bool ztest = false, lighting = false, fog = false;
    uint32_t cull = 0;
    Matrix view, projection;
    int32_t viewport[4] = {};
};
DebugTextState s_text;

// The fallback sizes also keep DebugText_BeginDraw from dividing by zero when the display size is
// not set.
int32_t WindowWidth() { return DisplayWidth > 0 ? DisplayWidth : 1024; }
int32_t WindowHeight() { return DisplayHeight > 0 ? DisplayHeight : 768; }

// The glyph of a character, null outside the table (those characters
// advance by the space's width and draw nothing).
const uint8_t* Glyph(unsigned char c) {
    if (c < kDebugFontFirst || c > kDebugFontLast) return nullptr;
    return g_DebugFontGlyphs[c - kDebugFontFirst];
}
int32_t Advance(unsigned char c) {
    const uint8_t* g = Glyph(c);
    return g != nullptr ? g[2] : g_DebugFontGlyphs[0][2];
}

}  // namespace

// ---------------------------------------------------------------------------
// Screen-space set-up

void DebugText_CreateTexture() {
    if (s_text.texture != nullptr) return;
    // The built-in table may not be installed yet when graphics start.
    if (BuiltinImage_Count() <= kDebugFontImage) BuiltinImage_InstallTable(g_BuiltinImageTable);
    // If this yields null, the pointer stays null and the next call tries again.
    s_text.texture = BuiltinImage_CreateTexture(kDebugFontImage);
}

GPUTexture* DebugText_Texture() { return s_text.texture; }

void DebugText_BeginDraw() {
    if (s_text.drawing) return;
    s_text.drawing = true;
    // Vertices already queued belong to the old matrices and states, so they go out before any of
    // those change.
    VertexBatch_Flush();
    RenderStateManager& rs = g_RenderStates;
    rs.SaveState();
    s_text.ztest = rs.GetRenderState(RS_ZTESTENABLE) != 0;
    s_text.cull = rs.GetRenderState(RS_CULLMODE);
    s_text.lighting = rs.GetRenderState(RS_LIGHTING) != 0;
    s_text.fog = rs.GetRenderState(RS_FOGENABLE) != 0;
    GR_GetMatrix(MATRIX_PROJECTION, &s_text.projection);
    GR_GetMatrix(MATRIX_VIEW, &s_text.view);
    GR_GetViewport(&s_text.viewport[0], &s_text.viewport[1], &s_text.viewport[2], &s_text.viewport[3]);

    const int32_t w = WindowWidth(), h = WindowHeight();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    Matrix world, view, projection;
    Matrix_Identity(&world);
    Matrix_Identity(&view);
    // Puts the window's left edge at the left of a projection centred on zero: at width 1024, x =
    // 0 becomes -512 - 1/1024. The halving is on integers, so an odd width of 1023 shifts by 511.
    view.m[12] = static_cast<float>(-(w / 2)) - 1.0f / fw;
    view.m[13] = static_cast<float>(-(h / 2)) + 1.0f / fh;
    view.m[14] = 16000.0f;
    // The negative height flips the vertical axis: y = 0 is the top of the window and y grows
    // downwards.
    Matrix_BuildProjectionOrtho(&projection, fw, -fh, 1.0f, 32000.0f);
    GR_SetViewport(0, 0, w, h);
    GR_SetMatrices(&world, &view, &projection);
    rs.SetRenderState(RS_CULLMODE, 0);
    rs.SetRenderState(RS_ZTESTENABLE, 0);
    rs.SetRenderState(RS_LIGHTING, 0);
    rs.SetRenderState(RS_FOGENABLE, 0);
    rs.SetRenderState(RS_BLENDENABLE, 1);
    DebugText_CreateTexture();
    Graphics::SetTexture(0, s_text.texture);
}

void DebugText_EndDraw() {
    if (!s_text.drawing) return;
    s_text.drawing = false;
    // Text still queued needs the pixel matrices and the font states, so this comes before the
    // first restore.
    VertexBatch_Flush();
    Graphics::SetTexture(0, nullptr);
    RenderStateManager& rs = g_RenderStates;
    rs.SetRenderState(RS_CULLMODE, s_text.cull);
    rs.SetRenderState(RS_ZTESTENABLE, s_text.ztest ? 1u : 0u);
    rs.SetRenderState(RS_LIGHTING, s_text.lighting ? 1u : 0u);
    rs.SetRenderState(RS_FOGENABLE, s_text.fog ? 1u : 0u);
    rs.SetRenderState(RS_BLENDENABLE, 1);
    GR_SetMatrices(nullptr, &s_text.view, &s_text.projection);
    GR_SetViewport(s_text.viewport[0], s_text.viewport[1], s_text.viewport[2], s_text.viewport[3]);
    rs.RestoreState(false);
}

// The at sign's glyph is 13 high, so lines are 15 apart.
float DebugText_LineHeight() { return static_cast<float>(g_DebugFontGlyphs['@' - kDebugFontFirst][3]) + 2.0f; }

// ---------------------------------------------------------------------------
// Text and quads

int32_t DebugText_Draw(uint32_t colour, const char* text, int32_t maxChars, float x, float y, float xscale,
                       float yscale) {
    if (text == nullptr) return 0;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    // With a 5-character string, a limit of 3 gives 3, a limit of 9 gives 5 and a limit of -1
    // gives 0.
    const int32_t count = maxChars < length ? (maxChars < 0 ? 0 : maxChars) : length;
    // Only the start is cut to whole pixels; a fractional xscale can still leave later glyphs
    // between pixels.
    const float startX = std::trunc(x), top = std::trunc(y);
    float pen = startX;
    if (count == 0) return 0;
    // Reserves for the worst case, every character visible; what blanks leave over is handed back
    // after the loop.
    auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, s_text.texture, kLayoutTextured, count * 6));
    if (v == nullptr) return 0;  // more than one reservation holds
    int32_t unused = 0;
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const uint8_t* g = Glyph(c);
        if (c == '\t') {
            // Moves to the next multiple of 64 pixels from the start of the text, whatever xscale
            // is. An offset of 70 gives floor(70 / 64 + 1) * 64 = 128; an offset of exactly 64
            // also goes on to 128, so a tab always advances.
            pen = std::floor((pen - startX) / kTabWidth + 1.0f) * kTabWidth + startX;
            unused += 6;
            continue;
        }
        if (c == ' ' || g == nullptr) {
            pen += static_cast<float>(Advance(c)) * xscale;
            unused += 6;
            continue;
        }
        const float w = g[2] * xscale, h = g[3] * yscale;
        // The first two glyph bytes are its corner in the sheet, the next two its size. A glyph at
        // column 64 and 8 wide runs from u 0.25 to 0.28125.
        const float u0 = g[0] / kSheetWidth, v0 = g[1] / kSheetHeight;
        const float u1 = (g[0] + g[2]) / kSheetWidth, v1 = (g[1] + g[3]) / kSheetHeight;
        *v++ = {pen, top, kTextDepth, colour, u0, v0};
        *v++ = {pen + w, top, kTextDepth, colour, u1, v0};
        *v++ = {pen + w, top + h, kTextDepth, colour, u1, v1};
        *v++ = {pen + w, top + h, kTextDepth, colour, u1, v1};
        *v++ = {pen, top + h, kTextDepth, colour, u0, v1};
        *v++ = {pen, top, kTextDepth, colour, u0, v0};
        pen += w;
    }
    // The write pointer moves only for visible glyphs, so the unwritten vertices are all at the
    // tail. For "a b", 18 are reserved, 12 written and 6 returned.
    if (unused > 0) VertexBatch_Unalloc(unused);
    return static_cast<int32_t>(pen - startX);
}

// Adds up table widths without any scale, so the result fits text drawn with an xscale of 1.
int32_t DebugText_Width(const char* text, int32_t maxChars) {
    if (text == nullptr) return 0;
    int32_t width = 0;
    for (int32_t i = 0; text[i] != '\0' && i < maxChars; ++i) width += Advance(static_cast<unsigned char>(text[i]));
    return width;
}

int32_t DebugText_DrawOutlined(uint32_t outlineColour, uint32_t textColour, float x, float y, const char* format,
                               ...) {
    if (format == nullptr) return 0;
    char text[2048];
    va_list args;
    va_start(args, format);
    // Longer results are cut to 2047 characters and still end in a null.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const float offsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // Depth testing is off between begin and end, so order decides what shows: the four diagonal
    // copies go first and the text covers them.
    for (const auto& o : offsets) DebugText_Draw(outlineColour, text, kDebugTextNoLimit, x + o[0], y + o[1], 1, 1);
    // The extra 2 counts the outline's pixel on each side: text 40 wide returns 42.
    return DebugText_Draw(textColour, text, kDebugTextNoLimit, x, y, 1, 1) + 2;
}

void DebugDraw_Quad(uint32_t colour, float x, float y, float width, float height) {
    // Two triangles of a list: strips in one batch would join each other.
    auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutTextured, 6));
    if (v == nullptr) return;
    // Both triangles share the diagonal from top left to bottom right and wind the same way.
    const float corners[6][2] = {{x, y + height}, {x, y}, {x + width, y + height},
                                 {x + width, y + height}, {x, y}, {x + width, y}};
    for (const auto& c : corners) *v++ = {c[0], c[1], 0.0f, colour, 0.0f, 0.0f};
}

// ---------------------------------------------------------------------------
// Colours

uint32_t Colour_SetAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha & 0xFFu) << 24; }

// Blends the three low bytes separately and leaves the top byte zero; Colour_SetAlpha can fill it.
// Nothing clamps t, so callers keep it within 0 to 1.
uint32_t Colour_Lerp(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const float ca = static_cast<float>(a >> shift & 0xFFu), cb = static_cast<float>(b >> shift & 0xFFu);
        // Halves round to the even number in the default rounding mode: 0 and 255 at t = 0.5 give
        // 127.5, stored as 128, while 0 and 5 give 2.
        out |= static_cast<uint32_t>(std::nearbyint(ca * (1.0f - t) + cb * t)) << shift;
    }
    return out;
}
