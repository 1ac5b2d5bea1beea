// The draw colour and alpha, clears and the untextured shapes: each shape is
// a fixed list of vertices written straight into the vertex batch on the
// white texture at the 2-D depth. Also the user primitive built vertex by
// vertex. The drawing built-ins (Function_GraphicsDraw.cpp) read their
// arguments and call these.
//
// Sections: state and circle table; shapes; user primitives.
#include "Graphics/Graphics_Draw.h"

#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// State and circle table

namespace {

// Vertices 0 to 1000 fit. A full store still ends on a whole primitive: as a triangle list it
// submits 999 of its 1001 vertices, as a line list 1000.
constexpr int32_t kPrimitiveStoreSize = 1001;
// Small offset in pixels that moves whole coordinates off exact pixel boundaries, where the
// rasteriser's tie rules would decide which pixel is lit.
constexpr float kNudge = 0.01f;

// The one user primitive being built. It stays as it is after GR_Draw_PrimitiveEnd; the next
// GR_Draw_PrimitiveBegin empties it.
struct PrimitiveBuilder {
    int32_t kind = 0;
    // Any negative id means untextured: GR_Draw_PrimitiveEnd then submits with a null texture.
    int32_t textureId = -1;
    const TPE* entry = nullptr;  // set when begun with a page entry
    // Divisors for page-entry coordinates. They are read only while entry is set, and are filled
    // in together with it.
    float pageWidth = 1.0f, pageHeight = 1.0f;
    int32_t count = 0;
    Vertex24 store[kPrimitiveStoreSize];
};

struct DrawState {
    uint32_t colour = 0xFF000000u;  // alpha << 24 | blue << 16 | green << 8 | red
    int32_t precision = 24;
    // One entry more than the largest precision, because index n holds the closing angle. Loops
    // can then read i + 1 without wrapping.
    float cosTable[kCirclePrecisionMax + 1];
    float sinTable[kCirclePrecisionMax + 1];
    PrimitiveBuilder builder;
};
// Must stay above s_circleTableFilled: initialisers within one source file run from top to bottom,
// and that one writes into this object.
DrawState g_DrawState;

uint32_t CurrentAlphaByte() { return g_DrawState.colour >> 24; }
// A script colour with the current alpha.
uint32_t WithAlpha(int32_t colour) { return ColourWithAlpha(static_cast<uint32_t>(colour), CurrentAlphaByte()); }

bool IsWhole(float v) { return v == std::floor(v); }

// Writes n + 1 entries from angle 0 to a full turn, so entry n repeats entry 0 up to rounding. n
// must be 1 to kCirclePrecisionMax: it is a divisor and bounds the writes. For n = 24 the step is
// 15 degrees and entry 6 is a quarter turn.
void FillCircleTable(int32_t n) {
    DrawState& s = g_DrawState;
    s.precision = n;
    for (int32_t i = 0; i <= n; ++i) {
        const float angle = 2.0f * 3.1415927f * static_cast<float>(i) / static_cast<float>(n);
        s.cosTable[i] = std::cos(angle);
        s.sinTable[i] = std::sin(angle);
    }
}

// The table is ready for 24 before any start-up step runs.
const bool s_circleTableFilled = (FillCircleTable(24), true);

// The layout passed to the batch must match the vertex struct of the cast. The caller has to fill
// all n vertices, since nothing here initialises them.
Vertex16* Alloc16(int32_t kind, int32_t n) {
    return static_cast<Vertex16*>(VertexBatch_Alloc(kind, Graphics::WhiteTexture(), kLayoutColour, n));
}
Vertex24* Alloc24(int32_t kind, int32_t n) {
    return static_cast<Vertex24*>(VertexBatch_Alloc(kind, Graphics::WhiteTexture(), kLayoutTextured, n));
}
// The depth is read when the vertex is written, so a later change of GR_Depth does not move shapes
// already in the batch.
void Put(Vertex16* v, float x, float y, uint32_t colour) { *v = {x, y, GR_Depth, colour}; }
void Put(Vertex24* v, float x, float y, uint32_t colour) { *v = {x, y, GR_Depth, colour, 0.0f, 0.0f}; }

}  // namespace

// The old alpha is read out of the colour word before the word is replaced. With 0x80000000
// current, setting 0x0000FF gives 0x800000FF.
void GR_Draw_SetColour(int32_t colour) { g_DrawState.colour = WithAlpha(colour); }

void GR_Draw_SetAlpha(float alpha) { g_DrawState.colour = ColourWithAlpha(g_DrawState.colour, AlphaToByte(alpha)); }

uint32_t GR_Draw_GetColour() { return g_DrawState.colour; }

uint32_t GR_Draw_WithAlpha(int32_t colour) { return WithAlpha(colour); }

// Does not return exactly what was set, because the alpha is held as a byte: 0.5 is stored as 127
// and reads back as about 0.498.
float GR_Draw_GetAlpha() { return static_cast<float>(CurrentAlphaByte()) / 255.0f; }

// The stored vertices and page size are left alone: a count of 0 and a null entry keep them from
// being read.
void GR_Draw_ResetState() {
    g_DrawState.colour = 0xFF000000u;
    g_DrawState.builder.count = 0;
    g_DrawState.builder.kind = 0;
    g_DrawState.builder.textureId = -1;
    g_DrawState.builder.entry = nullptr;
    g_CornerIdEnabled = false;
    FillCircleTable(24);
}

void GR_Draw_SetCirclePrecision(int32_t n) {
    if (n <= 4) n = 4;
    if (n > kCirclePrecisionMax) n = kCirclePrecisionMax;
    // The limits 4 and 64 are themselves multiples of 4, so rounding down after clamping cannot
    // leave the range: 30 becomes 28, 100 becomes 64. GR_Draw_RoundRect relies on the multiple of
    // 4 to split the table into quarters.
    FillCircleTable(n & ~3);
}

int32_t GR_Draw_GetCirclePrecision() { return g_DrawState.precision; }

// The runner's early start-up fills the table for 24.
void GR_InitUnitCircle(int32_t segments) { GR_Draw_SetCirclePrecision(segments); }

// ---------------------------------------------------------------------------
// Draws that change no pixel outside a rectangle

GR_DrawClip GR_Draw_ClipTo(float x0, float y0, float x1, float y1) {
    GR_DrawClip clip;
    // The scissor is touched only if the first test passes. When either call returns false, on
    // stays false and GR_Draw_EndClip restores nothing.
    clip.on = GR_ZeroAlphaLeavesPixels(false) && GR_NarrowScissor(x0, y0, x1, y1, clip.saved);
    return clip;
}

void GR_Draw_EndClip(const GR_DrawClip& clip) {
    if (clip.on) GR_RestoreScissor(clip.saved);
}

// ---------------------------------------------------------------------------
// Shapes

void GR_Draw_Clear(uint32_t colour) {
    // The clear does not pass through the vertex batch, so shapes still waiting there must go out
    // first. Otherwise they would be drawn on top of the cleared target.
    VertexBatch_Flush();
    // A surface whose texture is larger than the surface itself: the clear
    // takes one more row and column (where filtering may read) but no more.
    int32_t sw = 0, sh = 0, tw = 0, th = 0;
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    // Applies only when the viewport covers the bound surface exactly. With a viewport over part
    // of the surface the plain clear below runs and the viewport is left as it is.
    if (Surface_GetBoundTargetSize(&sw, &sh, &tw, &th) && vx == 0 && vy == 0 && vw == sw && vh == sh &&
        (tw > sw || th > sh)) {
        // Capped at the texture's size: a 100 x 64 surface in a 128 x 64 texture is cleared
        // through a 101 x 64 viewport.
        GR_SetViewport(0, 0, std::min(sw + 1, tw), std::min(sh + 1, th));
        GR_Clear(colour, 0, 7, 1.0f);
        GR_SetViewport(vx, vy, vw, vh);
        return;
    }
    GR_Clear(colour, 0, 7, 1.0f);
}

void GR_Draw_Point(float x, float y, uint32_t colour) {
    Put(Alloc16(PRIM_POINTLIST, 1), x + kNudge, y + kNudge, colour);
}

void GR_Draw_Line(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
    Vertex16* v = Alloc16(PRIM_LINELIST, 2);
    Put(&v[0], x1 + kNudge, y1 + kNudge, c1);
    Put(&v[1], x2 + kNudge, y2 + kNudge, c2);
}

// Builds a quad of two triangles around the line, without end caps. The offset (px, py) is the
// line's direction turned by 90 degrees and scaled to half the width. From (0,0) to (10,0) with
// width 4 it is (0, 2), so the quad spans 2 above and 2 below the line.
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // A line without length has no direction, and the division below would be by zero. Returning
    // before the allocation leaves no unwritten vertices in the batch.
    if (length == 0.0f) return;
    const float sx = x1 + kNudge, sy = y1 + kNudge, ex = x2 + kNudge, ey = y2 + kNudge;
    const float h = width / 2.0f;
    const float px = -(ey - sy) * h / length, py = (ex - sx) * h / length;
    Vertex16* v = Alloc16(PRIM_TRIANGLELIST, 6);
    Put(&v[0], sx + px, sy + py, c1);
    Put(&v[1], ex + px, ey + py, c2);
    Put(&v[2], ex - px, ey - py, c2);
    Put(&v[3], ex - px, ey - py, c2);
    Put(&v[4], sx - px, sy - py, c1);
    Put(&v[5], sx + px, sy + py, c1);
}

namespace {

// The min/max box with 0.01 added to a whole right or bottom edge.
struct Box {
    float l, t, r, b;
};
// Corners may come in either order. The colours used with the box belong to its sorted sides, so
// swapping x1 and x2 does not swap the colours.
Box MakeBox(float x1, float y1, float x2, float y2) {
    Box box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (IsWhole(box.r)) box.r += kNudge;
    if (IsWhole(box.b)) box.b += kNudge;
    return box;
}

// Two triangles that share the top-left to bottom-right diagonal. Its two ends are written twice
// with the same colour, so a gradient meets along it.
void FilledBox(const Box& k, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) {
    Vertex24* v = Alloc24(PRIM_TRIANGLELIST, 6);
    Put(&v[0], k.l, k.t, c1);
    Put(&v[1], k.r, k.t, c2);
    Put(&v[2], k.r, k.b, c3);
    Put(&v[3], k.r, k.b, c3);
    Put(&v[4], k.l, k.b, c4);
    Put(&v[5], k.l, k.t, c1);
}

// The outline and its four corner points, so the corner pixels are lit.
void OutlineBox(const Box& k, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) {
    Vertex24* v = Alloc24(PRIM_LINESTRIP, 5);
    Put(&v[0], k.l, k.t, c1);
    Put(&v[1], k.r, k.t, c2);
    Put(&v[2], k.r, k.b, c3);
    Put(&v[3], k.l, k.b, c4);
    Put(&v[4], k.l, k.t, c1);
    // The strip is fully written by now, so v can be pointed at the second block.
    v = Alloc24(PRIM_POINTLIST, 4);
    Put(&v[0], k.l, k.t, c1);
    Put(&v[1], k.r, k.t, c2);
    Put(&v[2], k.r, k.b, c3);
    Put(&v[3], k.l, k.b, c4);
}

// A filled rectangle includes its right and bottom pixels, hence the + 1: 10 to 19 becomes 10 to
// 20.01 and covers ten columns. An outline runs along the given coordinates themselves, moved by
// the nudge.
void Rectangle(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
               bool outline) {
    if (outline)
        OutlineBox(MakeBox(x1 + kNudge, y1 + kNudge, x2 + kNudge, y2 + kNudge), c1, c2, c3, c4);
    else
        FilledBox(MakeBox(x1, y1, x2 + 1.0f, y2 + 1.0f), c1, c2, c3, c4);
}

}  // namespace

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                       bool outline) {
    Rectangle(x1, y1, x2, y2, c1, c2, c3, c4, outline);
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float xsize, float ysize, uint32_t centre,
                       uint32_t edge, bool outline) {
    const DrawState& s = g_DrawState;
    const Box k = MakeBox(x1, y1, x2, y2);
    const float w = std::fabs(k.r - k.l), h = std::fabs(k.b - k.t);
    // xsize and ysize are the full width and height of the corner ellipse. Holding them to the box
    // keeps ax and ay from going negative, which would cross the arc centres over.
    const float kx = std::min(xsize, w), ky = std::min(ysize, h);
    const float cx = (k.l + k.r) / 2.0f, cy = (k.t + k.b) / 2.0f;
    // Distance from the middle to the arc centres. With w = 100 and xsize = 20, ax is 40, and the
    // arc's radius of 10 then reaches the side at 50.
    const float ax = w / 2.0f - kx / 2.0f, ay = h / 2.0f - ky / 2.0f;
    const int32_t n = s.precision, q = n / 4;

    // Four arcs, each with both end angles, then the first point again.
    float rim[kCirclePrecisionMax + 5][2];
    // Ends at 4 * (q + 1) + 1 = n + 5, which is 29 for precision 24 and exactly fills rim at the
    // maximum precision.
    int32_t count = 0;
    // The order follows the signs of cosine and sine in the four quarters of the table, beginning
    // with (+, +). Reordering the centres would attach arcs to the wrong corners.
    const float centres[4][2] = {{cx + ax, cy + ay}, {cx - ax, cy + ay}, {cx - ax, cy - ay}, {cx + ax, cy - ay}};
    for (int32_t arc = 0; arc < 4; ++arc) {
        const int32_t last = arc == 3 ? n : (arc + 1) * q;
        // Neighbouring arcs both use the angle where they meet, but around different centres. The
        // step between those two points forms the straight side.
        for (int32_t i = arc * q; i <= last; ++i) {
            rim[count][0] = centres[arc][0] + kx / 2.0f * s.cosTable[i];
            rim[count][1] = centres[arc][1] + ky / 2.0f * s.sinTable[i];
            ++count;
        }
    }
    rim[count][0] = rim[0][0];
    rim[count][1] = rim[0][1];
    ++count;

    if (outline) {
        Vertex24* v = Alloc24(PRIM_LINESTRIP, count);
        for (int32_t i = 0; i < count; ++i) Put(&v[i], rim[i][0], rim[i][1], edge);
        return;
    }
    // One triangle from the centre for each pair of neighbouring rim points, straight sides
    // included: n = 24 gives 28 triangles, 84 vertices.
    Vertex24* v = Alloc24(PRIM_TRIANGLELIST, 3 * (count - 1));
    for (int32_t i = 0; i + 1 < count; ++i) {
        Put(&v[3 * i], cx, cy, centre);
        Put(&v[3 * i + 1], rim[i][0], rim[i][1], edge);
        Put(&v[3 * i + 2], rim[i + 1][0], rim[i + 1][1], edge);
    }
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                      uint32_t c3, bool outline) {
    // The parameters are nudged in place, so the outline and the filled form use the same corners.
    x1 += kNudge, y1 += kNudge, x2 += kNudge, y2 += kNudge, x3 += kNudge, y3 += kNudge;
    if (outline) {
        Vertex24* v = Alloc24(PRIM_LINESTRIP, 4);
        Put(&v[0], x1, y1, c1);
        Put(&v[1], x2, y2, c2);
        Put(&v[2], x3, y3, c3);
        Put(&v[3], x1, y1, c1);
        return;
    }
    Vertex24* v = Alloc24(PRIM_TRIANGLELIST, 3);
    Put(&v[0], x1, y1, c1);
    Put(&v[1], x2, y2, c2);
    Put(&v[2], x3, y3, c3);
}

// The middle and the absolute half sizes make the order of the corners irrelevant. Unlike the
// other shapes, no nudge is added here.
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    const DrawState& s = g_DrawState;
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    const float rx = std::fabs(x1 - x2) / 2.0f, ry = std::fabs(y1 - y2) / 2.0f;
    const int32_t n = s.precision;
    if (outline) {
        Vertex16* v = Alloc16(PRIM_LINESTRIP, n + 1);
        for (int32_t i = 0; i <= n; ++i) Put(&v[i], cx + rx * s.cosTable[i], cy + ry * s.sinTable[i], edge);
        return;
    }
    Vertex16* v = Alloc16(PRIM_TRIANGLELIST, 3 * n);
    for (int32_t i = 0; i < n; ++i) {
        Put(&v[3 * i], cx, cy, centre);
        Put(&v[3 * i + 1], cx + rx * s.cosTable[i], cy + ry * s.sinTable[i], edge);
        // In the last triangle i + 1 is n, the closing table entry, so the rim meets its start.
        Put(&v[3 * i + 2], cx + rx * s.cosTable[i + 1], cy + ry * s.sinTable[i + 1], edge);
    }
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) return;
    const uint32_t c = g_DrawState.colour;
    GR_Draw_Line(x1, y1, x2, y2, c, c);
    // The head is never longer than the line, so its base does not fall behind the start point.
    const float s = std::min(size, length);
    const float bx = x2 - dx * s / length, by = y2 - dy * s / length;
    // The direction turned by 90 degrees at a third of the head's length. From (0,0) to (10,0)
    // with size 6, the base is at (4,0), the offset is (0,2), and the head is (4,2), (10,0),
    // (4,-2) before the nudge.
    const float ox = dy * s / length / 3.0f, oy = dx * s / length / 3.0f;
    Vertex24* v = Alloc24(PRIM_TRIANGLELIST, 3);
    Put(&v[0], bx - ox + kNudge, by + oy + kNudge, c);
    Put(&v[1], x2 + kNudge, y2 + kNudge, c);
    Put(&v[2], bx + ox + kNudge, by - oy + kNudge, c);
}

// Two triangles split the button from bottom left to top right, one light and one dark, and up
// decides which is which. The face is drawn last and covers all but a thin rim, which is what
// remains as the bevel.
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up) {
    const uint32_t light = WithAlpha(0xFFFFFF), dark = WithAlpha(0x808080);
    const float l = x1 + kNudge, t = y1 + kNudge, r = x2 + kNudge, b = y2 + kNudge;
    Vertex24* v = Alloc24(PRIM_TRIANGLELIST, 3);
    Put(&v[0], l, t, up ? light : dark);
    Put(&v[1], r, t, up ? light : dark);
    Put(&v[2], l, b, up ? light : dark);
    v = Alloc24(PRIM_TRIANGLELIST, 3);
    Put(&v[0], l, b, up ? dark : light);
    Put(&v[1], r, t, up ? dark : light);
    Put(&v[2], r, b, up ? dark : light);
    const uint32_t c = g_DrawState.colour;
    // Calls FilledBox directly, without the extra pixel that Rectangle adds: a button from 0 to
    // 100 gets a face from 2 to 99.01.
    FilledBox(MakeBox(x1 + 2.0f, y1 + 2.0f, x2 - 1.0f, y2 - 1.0f), c, c, c, c);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t backColour, int32_t minColour,
                       int32_t maxColour, int32_t direction, bool showBack, bool showBorder) {
    // Black with the current alpha, since the three colour bytes stay zero.
    const uint32_t border = CurrentAlphaByte() << 24;
    const uint32_t mid = Colour_Merge(static_cast<uint32_t>(minColour), static_cast<uint32_t>(maxColour), 0.5f);
    if (showBack) {
        const uint32_t c = WithAlpha(backColour);
        Rectangle(x1, y1, x2, y2, c, c, c, c, false);
        // Drawn here as well as at the end because an amount of 0 returns early. The later one
        // puts the border back over the bar.
        if (showBorder) Rectangle(x1, y1, x2, y2, border, border, border, border, true);
    }
    amount = std::clamp(amount, 0.0f, 100.0f);
    if (amount <= 0.0f) return;
    const float f = amount / 100.0f;
    float bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
    // Selects the side that stays fixed: 1 right, 2 top, 3 bottom, any other value left. With x
    // from 0 to 200 and amount 25, direction 1 fills 150 to 200 and the default 0 to 50.
    switch (direction) {
    case 1: bx1 = x2 - f * (x2 - x1); break;
    case 2: by2 = y1 + f * (y2 - y1); break;
    case 3: by1 = y2 - f * (y2 - y1); break;
    default: bx2 = x1 + f * (x2 - x1); break;
    }
    // Two blends that meet at mid: an amount of 25 lies halfway from the minimum colour to mid, 75
    // halfway from mid to the maximum colour.
    const uint32_t bar =
        amount <= 50.0f ? Colour_Merge(static_cast<uint32_t>(minColour), mid, amount / 50.0f)
                        : Colour_Merge(mid, static_cast<uint32_t>(maxColour), (amount - 50.0f) / 50.0f);
    const uint32_t c = WithAlpha(static_cast<int32_t>(bar));
    Rectangle(bx1, by1, bx2, by2, c, c, c, c, false);
    if (showBorder) Rectangle(x1, y1, x2, y2, border, border, border, border, true);
}

// ---------------------------------------------------------------------------
// User primitives

void GR_Draw_PrimitiveBegin(int32_t kind) {
    PrimitiveBuilder& b = g_DrawState.builder;
    b.count = 0;
    b.kind = kind;
    b.textureId = -1;
    b.entry = nullptr;
}

// Call it before adding vertices: entry coordinates are mapped as each vertex is added, so earlier
// vertices keep their raw u and v.
bool GR_Draw_PrimitiveSetTexture(const TextureValue& t) {
    PrimitiveBuilder& b = g_DrawState.builder;
    if (t.kind == TEXTURE_VALUE_ID && Texture_EnsureLoaded(t.textureId)) {
        b.textureId = t.textureId;
        return true;
    }
    if (t.kind == TEXTURE_VALUE_ENTRY) {
        TexturePage* page = Texture_Get(t.textureId, false, false, false, true);
        if (page != nullptr) {
            b.textureId = t.textureId;
            // The pointer is kept, not a copy, so the entry must stay valid while vertices are
            // being added.
            b.entry = reinterpret_cast<const TPE*>(t.entry);
            // A page without a known size counts as 1, which avoids a division by zero in
            // GR_Draw_PrimitiveVertex.
            b.pageWidth = page->gpuWidth > 0 ? static_cast<float>(page->gpuWidth) : 1.0f;
            b.pageHeight = page->gpuHeight > 0 ? static_cast<float>(page->gpuHeight) : 1.0f;
            return true;
        }
    }
    return false;
}

void GR_Draw_PrimitiveVertex(float x, float y, uint32_t colour, float u, float v, bool textured) {
    PrimitiveBuilder& b = g_DrawState.builder;
    if (b.count > kPrimitiveStoreSize - 1) return;  // the store is full: dropped
    if (textured && b.entry != nullptr) {
        // Turns 0..1 within the entry into 0..1 within the page. For an entry 64 wide at x = 128
        // on a 512 page, u = 0.5 becomes (32 + 128) / 512 = 0.3125.
        u = (u * static_cast<float>(b.entry->width) + static_cast<float>(b.entry->x)) / b.pageWidth;
        v = (v * static_cast<float>(b.entry->height) + static_cast<float>(b.entry->y)) / b.pageHeight;
    }
    b.store[b.count++] = {x, y, GR_Depth, colour, u, v};
}

namespace {

// How many of the stored vertices make whole primitives of the kind: a list
// ends at its last whole primitive, so a stray vertex never shifts later
// primitives of the same draw. 0 when not even one primitive is complete.
int32_t SubmittableVertices(int32_t kind, int32_t count) {
    switch (kind) {
    case PRIM_POINTLIST: return count;
    case PRIM_LINELIST: return count - count % 2;
    case PRIM_LINESTRIP: return count >= 2 ? count : 0;
    case PRIM_TRIANGLELIST: return count - count % 3;
    case PRIM_TRIANGLESTRIP:
    case PRIM_TRIANGLEFAN: return count >= 3 ? count : 0;
    // An unknown kind submits nothing.
    default: return 0;
    }
}

}  // namespace

void GR_Draw_PrimitiveEnd() {
    const PrimitiveBuilder& b = g_DrawState.builder;
    const int32_t n = SubmittableVertices(b.kind, b.count);
    if (n < 1) return;
    GPUTexture* texture = nullptr;
    if (b.textureId >= 0) {
        // The page is looked up again by id at submission. If it is not found, the primitive is
        // drawn with a null texture instead of being dropped.
        TexturePage* page = Texture_Get(b.textureId, false, false, false, true);
        texture = page != nullptr ? page->texture : nullptr;
    }
    void* out = VertexBatch_Alloc(b.kind, texture, kLayoutTextured, n);
    // The store already holds vertices in the textured layout, so the first n are copied unchanged
    // and any incomplete tail is left behind.
    std::memcpy(out, b.store, sizeof(Vertex24) * static_cast<size_t>(n));
}
