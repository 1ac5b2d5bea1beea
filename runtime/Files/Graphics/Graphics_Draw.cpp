// The draw colour and alpha, clears and the untextured shapes: each shape is
// a fixed list of vertices written straight into the vertex batch on the
// white texture at the 2-D depth. Also the user primitive built vertex by
// vertex.
//
// Sections: state and circle table; shapes; user primitives; built-ins.
#include "Graphics/Graphics_Draw.h"
#include "Function/Function_GraphicsBuiltins.h"

#include "Code/Code_FunctionArgs.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_GameColour.h"
#include "Base/Function_Result.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// State and circle table

namespace {

constexpr int32_t kPrimitiveStoreSize = 1001;
constexpr float kNudge = 0.01f;

struct PrimitiveBuilder {
    int32_t kind = 0;
    int32_t textureId = -1;
    const TPE* entry = nullptr;  // set when begun with a page entry
    float pageWidth = 1.0f, pageHeight = 1.0f;
    int32_t count = 0;
    Vertex24 store[kPrimitiveStoreSize];
};

struct DrawState {
    uint32_t colour = 0xFF000000u;  // alpha << 24 | blue << 16 | green << 8 | red
    int32_t precision = 24;
    float cosTable[kCirclePrecisionMax + 1];
    float sinTable[kCirclePrecisionMax + 1];
    PrimitiveBuilder builder;
};
DrawState g_DrawState;

uint32_t CurrentAlphaByte() { return g_DrawState.colour >> 24; }
// A script colour with the current alpha.
uint32_t WithAlpha(int32_t colour) { return ColourWithAlpha(static_cast<uint32_t>(colour), CurrentAlphaByte()); }

bool IsWhole(float v) { return v == std::floor(v); }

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

Vertex16* Alloc16(int32_t kind, int32_t n) {
    return static_cast<Vertex16*>(VertexBatch_Alloc(kind, Graphics::WhiteTexture(), kLayoutColour, n));
}
Vertex24* Alloc24(int32_t kind, int32_t n) {
    return static_cast<Vertex24*>(VertexBatch_Alloc(kind, Graphics::WhiteTexture(), kLayoutTextured, n));
}
void Put(Vertex16* v, float x, float y, uint32_t colour) { *v = {x, y, GR_Depth, colour}; }
void Put(Vertex24* v, float x, float y, uint32_t colour) { *v = {x, y, GR_Depth, colour, 0.0f, 0.0f}; }

}  // namespace

void GR_Draw_SetColour(int32_t colour) { g_DrawState.colour = WithAlpha(colour); }

void GR_Draw_SetAlpha(float alpha) { g_DrawState.colour = ColourWithAlpha(g_DrawState.colour, AlphaToByte(alpha)); }

uint32_t GR_Draw_GetColour() { return g_DrawState.colour; }

float GR_Draw_GetAlpha() { return static_cast<float>(CurrentAlphaByte()) / 255.0f; }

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
    FillCircleTable(n & ~3);
}

int32_t GR_Draw_GetCirclePrecision() { return g_DrawState.precision; }

// The runner's early start-up fills the table for 24.
void GR_InitUnitCircle(int32_t segments) { GR_Draw_SetCirclePrecision(segments); }

// ---------------------------------------------------------------------------
// Shapes

void GR_Draw_Clear(uint32_t colour) {
    VertexBatch_Flush();
    // A surface whose texture is larger than the surface itself: the clear
    // takes one more row and column (where filtering may read) but no more.
    int32_t sw = 0, sh = 0, tw = 0, th = 0;
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    if (Surface_GetBoundTargetSize(&sw, &sh, &tw, &th) && vx == 0 && vy == 0 && vw == sw && vh == sh &&
        (tw > sw || th > sh)) {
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

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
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
Box MakeBox(float x1, float y1, float x2, float y2) {
    Box box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (IsWhole(box.r)) box.r += kNudge;
    if (IsWhole(box.b)) box.b += kNudge;
    return box;
}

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
    v = Alloc24(PRIM_POINTLIST, 4);
    Put(&v[0], k.l, k.t, c1);
    Put(&v[1], k.r, k.t, c2);
    Put(&v[2], k.r, k.b, c3);
    Put(&v[3], k.l, k.b, c4);
}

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
    const float kx = std::min(xsize, w), ky = std::min(ysize, h);
    const float cx = (k.l + k.r) / 2.0f, cy = (k.t + k.b) / 2.0f;
    const float ax = w / 2.0f - kx / 2.0f, ay = h / 2.0f - ky / 2.0f;
    const int32_t n = s.precision, q = n / 4;

    // Four arcs, each with both end angles, then the first point again.
    float rim[kCirclePrecisionMax + 5][2];
    int32_t count = 0;
    const float centres[4][2] = {{cx + ax, cy + ay}, {cx - ax, cy + ay}, {cx - ax, cy - ay}, {cx + ax, cy - ay}};
    for (int32_t arc = 0; arc < 4; ++arc) {
        const int32_t last = arc == 3 ? n : (arc + 1) * q;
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
    Vertex24* v = Alloc24(PRIM_TRIANGLELIST, 3 * (count - 1));
    for (int32_t i = 0; i + 1 < count; ++i) {
        Put(&v[3 * i], cx, cy, centre);
        Put(&v[3 * i + 1], rim[i][0], rim[i][1], edge);
        Put(&v[3 * i + 2], rim[i + 1][0], rim[i + 1][1], edge);
    }
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                      uint32_t c3, bool outline) {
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
        Put(&v[3 * i + 2], cx + rx * s.cosTable[i + 1], cy + ry * s.sinTable[i + 1], edge);
    }
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) return;
    const uint32_t c = g_DrawState.colour;
    GR_Draw_Line(x1, y1, x2, y2, c, c);
    const float s = std::min(size, length);
    const float bx = x2 - dx * s / length, by = y2 - dy * s / length;
    const float ox = dy * s / length / 3.0f, oy = dx * s / length / 3.0f;
    Vertex24* v = Alloc24(PRIM_TRIANGLELIST, 3);
    Put(&v[0], bx - ox + kNudge, by + oy + kNudge, c);
    Put(&v[1], x2 + kNudge, y2 + kNudge, c);
    Put(&v[2], bx + ox + kNudge, by - oy + kNudge, c);
}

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
    FilledBox(MakeBox(x1 + 2.0f, y1 + 2.0f, x2 - 1.0f, y2 - 1.0f), c, c, c, c);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t backColour, int32_t minColour,
                       int32_t maxColour, int32_t direction, bool showBack, bool showBorder) {
    const uint32_t border = CurrentAlphaByte() << 24;
    const uint32_t mid = Colour_Merge(static_cast<uint32_t>(minColour), static_cast<uint32_t>(maxColour), 0.5f);
    if (showBack) {
        const uint32_t c = WithAlpha(backColour);
        Rectangle(x1, y1, x2, y2, c, c, c, c, false);
        if (showBorder) Rectangle(x1, y1, x2, y2, border, border, border, border, true);
    }
    amount = std::clamp(amount, 0.0f, 100.0f);
    if (amount <= 0.0f) return;
    const float f = amount / 100.0f;
    float bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
    switch (direction) {
    case 1: bx1 = x2 - f * (x2 - x1); break;
    case 2: by2 = y1 + f * (y2 - y1); break;
    case 3: by1 = y2 - f * (y2 - y1); break;
    default: bx2 = x1 + f * (x2 - x1); break;
    }
    const uint32_t bar =
        amount <= 50.0f ? Colour_Merge(static_cast<uint32_t>(minColour), mid, amount / 50.0f)
                        : Colour_Merge(mid, static_cast<uint32_t>(maxColour), (amount - 50.0f) / 50.0f);
    const uint32_t c = WithAlpha(static_cast<int32_t>(bar));
    Rectangle(bx1, by1, bx2, by2, c, c, c, c, false);
    if (showBorder) Rectangle(x1, y1, x2, y2, border, border, border, border, true);
}

// ---------------------------------------------------------------------------
// User primitives

namespace {

void BeginPrimitive(int32_t kind) {
    PrimitiveBuilder& b = g_DrawState.builder;
    b.count = 0;
    b.kind = kind;
    b.textureId = -1;
    b.entry = nullptr;
}

void AppendVertex(float x, float y, uint32_t colour, float u, float v, bool textured) {
    PrimitiveBuilder& b = g_DrawState.builder;
    if (b.count > kPrimitiveStoreSize - 1) return;  // the store is full: dropped
    if (textured && b.entry != nullptr) {
        u = (u * static_cast<float>(b.entry->width) + static_cast<float>(b.entry->x)) / b.pageWidth;
        v = (v * static_cast<float>(b.entry->height) + static_cast<float>(b.entry->y)) / b.pageHeight;
    }
    b.store[b.count++] = {x, y, GR_Depth, colour, u, v};
}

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
    default: return 0;
    }
}

void EndPrimitive() {
    const PrimitiveBuilder& b = g_DrawState.builder;
    const int32_t n = SubmittableVertices(b.kind, b.count);
    if (n < 1) return;
    GPUTexture* texture = nullptr;
    if (b.textureId >= 0) {
        TexturePage* page = Texture_Get(b.textureId, false, false, false, true);
        texture = page != nullptr ? page->texture : nullptr;
    }
    void* out = VertexBatch_Alloc(b.kind, texture, kLayoutTextured, n);
    std::memcpy(out, b.store, sizeof(Vertex24) * static_cast<size_t>(n));
}

}  // namespace

// ---------------------------------------------------------------------------
// Built-ins

void F_DrawSetColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_Draw_SetColour(QBGetInt32(argc, args, 0));
}
void F_DrawSetAlpha(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_Draw_SetAlpha(QBGetFloat(argc, args, 0));
}
void F_DrawGetColour(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, static_cast<double>(GR_Draw_GetColour() & 0xFFFFFF));
}
void F_DrawGetAlpha(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, static_cast<double>(GR_Draw_GetAlpha()));
}

void F_DrawClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_Draw_Clear(static_cast<uint32_t>(QBGetInt32(argc, args, 0)) | 0xFF000000u);
}
void F_DrawClearAlpha(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const auto colour = static_cast<uint32_t>(QBGetInt32(argc, args, 0));
    GR_Draw_Clear(colour | AlphaToByte(QBGetFloat(argc, args, 1)) << 24);
}

void F_DrawPoint(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_Draw_Point(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), g_DrawState.colour);
}
void F_DrawPointColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    GR_Draw_Point(x, y, WithAlpha(QBGetInt32(argc, args, 2)));
}

void F_DrawLine(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const uint32_t c = g_DrawState.colour;
    GR_Draw_Line(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                 QBGetFloat(argc, args, 3), c, c);
}
void F_DrawLineColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const uint32_t c1 = WithAlpha(QBGetInt32(argc, args, 4)), c2 = WithAlpha(QBGetInt32(argc, args, 5));
    GR_Draw_Line(x1, y1, x2, y2, c1, c2);
}
void F_DrawLineWidth(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const uint32_t c = g_DrawState.colour;
    GR_Draw_LineWidth(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                      QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4), c, c);
}
void F_DrawLineWidthColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const float w = QBGetFloat(argc, args, 4);
    const uint32_t c1 = WithAlpha(QBGetInt32(argc, args, 5)), c2 = WithAlpha(QBGetInt32(argc, args, 6));
    GR_Draw_LineWidth(x1, y1, x2, y2, w, c1, c2);
}

void F_DrawRectangle(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const bool outline = QBGetBool(argc, args, 4);
    const uint32_t c = g_DrawState.colour;
    GR_Draw_Rectangle(x1, y1, x2, y2, c, c, c, c, outline);
}
void F_DrawRectangleColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    uint32_t c[4];
    for (int i = 0; i < 4; ++i) c[i] = WithAlpha(QBGetInt32(argc, args, 4 + i));
    GR_Draw_Rectangle(x1, y1, x2, y2, c[0], c[1], c[2], c[3], QBGetBool(argc, args, 8));
}

namespace {
bool NumberTest(int argc, RValue* args, int index) { return QBGetFloat(argc, args, index) > 0.0f; }
}  // namespace

void F_DrawRoundrect(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const bool outline = QBGetBool(argc, args, 4);
    const uint32_t c = g_DrawState.colour;
    GR_Draw_RoundRect(x1, y1, x2, y2, 10.0f, 10.0f, c, c, outline);
}
void F_DrawRoundrectExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const float xs = QBGetFloat(argc, args, 4), ys = QBGetFloat(argc, args, 5);
    const bool outline = NumberTest(argc, args, 6);
    const uint32_t c = g_DrawState.colour;
    GR_Draw_RoundRect(x1, y1, x2, y2, xs, ys, c, c, outline);
}
void F_DrawRoundrectColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const uint32_t c1 = WithAlpha(QBGetInt32(argc, args, 4)), c2 = WithAlpha(QBGetInt32(argc, args, 5));
    GR_Draw_RoundRect(x1, y1, x2, y2, 10.0f, 10.0f, c1, c2, QBGetBool(argc, args, 6));
}
void F_DrawRoundrectColourExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const float xs = QBGetFloat(argc, args, 4), ys = QBGetFloat(argc, args, 5);
    const uint32_t c1 = WithAlpha(QBGetInt32(argc, args, 6)), c2 = WithAlpha(QBGetInt32(argc, args, 7));
    GR_Draw_RoundRect(x1, y1, x2, y2, xs, ys, c1, c2, QBGetBool(argc, args, 8));
}

void F_DrawTriangle(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    float p[6];
    for (int i = 0; i < 6; ++i) p[i] = QBGetFloat(argc, args, i);
    const bool outline = NumberTest(argc, args, 6);
    const uint32_t c = g_DrawState.colour;
    GR_Draw_Triangle(p[0], p[1], p[2], p[3], p[4], p[5], c, c, c, outline);
}
void F_DrawTriangleColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    float p[6];
    for (int i = 0; i < 6; ++i) p[i] = QBGetFloat(argc, args, i);
    uint32_t c[3];
    for (int i = 0; i < 3; ++i) c[i] = WithAlpha(QBGetInt32(argc, args, 6 + i));
    GR_Draw_Triangle(p[0], p[1], p[2], p[3], p[4], p[5], c[0], c[1], c[2], QBGetBool(argc, args, 9));
}

void F_DrawCircle(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1), r = QBGetFloat(argc, args, 2);
    const bool outline = QBGetBool(argc, args, 3);
    const uint32_t c = g_DrawState.colour;
    GR_Draw_Ellipse(x - r, y - r, x + r, y + r, c, c, outline);
}
void F_DrawCircleColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1), r = QBGetFloat(argc, args, 2);
    const uint32_t c1 = WithAlpha(QBGetInt32(argc, args, 3)), c2 = WithAlpha(QBGetInt32(argc, args, 4));
    GR_Draw_Ellipse(x - r, y - r, x + r, y + r, c1, c2, QBGetBool(argc, args, 5));
}
void F_DrawEllipse(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const bool outline = QBGetBool(argc, args, 4);
    const uint32_t c = g_DrawState.colour;
    GR_Draw_Ellipse(x1, y1, x2, y2, c, c, outline);
}
void F_DrawEllipseColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const uint32_t c1 = WithAlpha(QBGetInt32(argc, args, 4)), c2 = WithAlpha(QBGetInt32(argc, args, 5));
    GR_Draw_Ellipse(x1, y1, x2, y2, c1, c2, QBGetBool(argc, args, 6));
}

void F_DrawArrow(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_Draw_Arrow(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                  QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4));
}
void F_DrawButton(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_Draw_Button(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                   QBGetFloat(argc, args, 3), QBGetBool(argc, args, 4));
}
void F_DrawHealthbar(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const float amount = QBGetFloat(argc, args, 4);
    const int32_t back = QBGetInt32(argc, args, 5), low = QBGetInt32(argc, args, 6), high = QBGetInt32(argc, args, 7);
    const int32_t direction = QBGetInt32(argc, args, 8);
    const bool showBack = QBGetBool(argc, args, 9), showBorder = QBGetBool(argc, args, 10);
    GR_Draw_Healthbar(x1, y1, x2, y2, amount, back, low, high, direction, showBack, showBorder);
}

// The path as a line strip; at its own coordinates when absolute, else
// moved so that its start lies at (x, y).
void F_DrawPath(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const CPath* path = Path_GetData(QBGetInt32(argc, args, 0));
    const float x = QBGetFloat(argc, args, 1), y = QBGetFloat(argc, args, 2);
    const bool absolute = QBGetBool(argc, args, 3);
    if (!path) {
        RuntimeError_Printf("Trying to drawn non-existing path.");
        return;
    }
    if (absolute)
        path->Draw(true, 0.0f, 0.0f);
    else
        path->Draw(false, x, y);
}

void F_DrawGetCirclePrecision(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, GR_Draw_GetCirclePrecision());
}
void F_DrawSetCirclePrecision(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_Draw_SetCirclePrecision(QBGetInt32(argc, args, 0));
}

void F_DrawPrimitiveBegin(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    BeginPrimitive(QBGetInt32(argc, args, 0));
}

// The texture is a texture id the loader accepts, or a known page entry
// (through the one look-up of script texture values); -1 is none.
void F_DrawPrimitiveBeginTexture(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    BeginPrimitive(QBGetInt32(argc, args, 0));
    PrimitiveBuilder& b = g_DrawState.builder;
    const RValue* arg = QBGetArgument(argc, args, 1);
    const TextureValue t = TextureValue_Resolve(arg);
    if (t.kind == TEXTURE_VALUE_ID && Texture_EnsureLoaded(t.textureId)) {
        b.textureId = t.textureId;
        return;
    }
    if (t.kind == TEXTURE_VALUE_ENTRY) {
        TexturePage* page = Texture_Get(t.textureId, false, false, false, true);
        if (page != nullptr) {
            b.textureId = t.textureId;
            b.entry = reinterpret_cast<const TPE*>(t.entry);
            b.pageWidth = page->gpuWidth > 0 ? static_cast<float>(page->gpuWidth) : 1.0f;
            b.pageHeight = page->gpuHeight > 0 ? static_cast<float>(page->gpuHeight) : 1.0f;
            return;
        }
    }
    if (QBGetPtrOrInt(argc, args, 1) != -1) RuntimeError_Printf("Illegal texture supplied.");
}

void F_DrawVertex(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    AppendVertex(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), g_DrawState.colour, 0.0f, 0.0f, false);
}
void F_DrawVertexColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    const auto colour = static_cast<uint32_t>(QBGetInt32(argc, args, 2));
    const uint32_t alpha = AlphaToByte(QBGetFloat(argc, args, 3));
    AppendVertex(x, y, ColourWithAlpha(colour, alpha), 0.0f, 0.0f, false);
}
void F_DrawVertexTexture(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    const float u = QBGetFloat(argc, args, 2), v = QBGetFloat(argc, args, 3);
    AppendVertex(x, y, g_DrawState.colour, u, v, true);
}
void F_DrawVertexTextureColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    const float u = QBGetFloat(argc, args, 2), v = QBGetFloat(argc, args, 3);
    const auto colour = static_cast<uint32_t>(QBGetInt32(argc, args, 4));
    const uint32_t alpha = AlphaToByte(QBGetFloat(argc, args, 5));
    AppendVertex(x, y, ColourWithAlpha(colour, alpha), u, v, true);
}
void F_DrawPrimitiveEnd(RValue&, CInstance*, CInstance*, int, RValue*) { EndPrimitive(); }

void F_ShaderEnableCornerId(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_CornerIdEnabled = QBGetBool(argc, args, 0);
}
