// The drawing built-ins of the shapes, the draw colour and alpha, clears and
// user primitives: each reads its arguments (script colours take the current
// draw alpha) and calls the drawing entries of Graphics_Draw.h.
#include "Function/Function_GraphicsBuiltins.h"

#include "Base/Code_Value.h"
#include "Base/Function_Result.h"
#include "Base/VM_ExecError.h"
#include "Code/Code_FunctionArgs.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"

// Reads script arguments by position and passes them to the GR_Draw calls, which hold the current
// colour, alpha, circle precision and open primitive. Shapes without colour arguments use the
// current draw colour for every corner or end; most coloured forms take script colours through
// GR_Draw_WithAlpha instead. The colours come before the outline flag, so the flag's index differs
// between the two forms of a shape. User primitives need an order of calls: begin, then the
// vertices, then end.
void F_DrawSetColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_Draw_SetColour(QBGetInt32(argc, args, 0));
}
void F_DrawSetAlpha(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_Draw_SetAlpha(QBGetFloat(argc, args, 0));
}
void F_DrawGetColour(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The draw colour carries alpha in its top byte. The mask leaves the 24 colour bits, so the
    // script reads alpha through F_DrawGetAlpha alone.
    Result_SetReal(result, static_cast<double>(GR_Draw_GetColour() & 0xFFFFFF));
}
void F_DrawGetAlpha(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, static_cast<double>(GR_Draw_GetAlpha()));
}

void F_DrawClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Clears with full alpha whatever the current draw alpha is: 0x0000FF is passed as 0xFF0000FF.
    GR_Draw_Clear(static_cast<uint32_t>(QBGetInt32(argc, args, 0)) | 0xFF000000u);
}
void F_DrawClearAlpha(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const auto colour = static_cast<uint32_t>(QBGetInt32(argc, args, 0));
    // The shift binds tighter than the OR, so the alpha byte moves to the top first and is then
    // joined to the colour: byte 0x80 with colour 0x0000FF gives 0x800000FF. The alpha is the
    // script's own argument, not the draw alpha.
    GR_Draw_Clear(colour | AlphaToByte(QBGetFloat(argc, args, 1)) << 24);
}

void F_DrawPoint(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The current colour is passed whole, with its alpha byte, so it must not go through the mask
    // used in F_DrawGetColour.
    GR_Draw_Point(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), GR_Draw_GetColour());
}
void F_DrawPointColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    GR_Draw_Point(x, y, GR_Draw_WithAlpha(QBGetInt32(argc, args, 2)));
}

void F_DrawLine(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const uint32_t c = GR_Draw_GetColour();
    // The same colour is given for both ends, which makes the line uniform.
    GR_Draw_Line(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                 QBGetFloat(argc, args, 3), c, c);
}
void F_DrawLineColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const uint32_t c1 = GR_Draw_WithAlpha(QBGetInt32(argc, args, 4)), c2 = GR_Draw_WithAlpha(QBGetInt32(argc, args, 5));
    GR_Draw_Line(x1, y1, x2, y2, c1, c2);
}
void F_DrawLineWidth(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const uint32_t c = GR_Draw_GetColour();
    GR_Draw_LineWidth(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                      QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4), c, c);
}
void F_DrawLineWidthColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const float w = QBGetFloat(argc, args, 4);
    // The width takes argument 4, so the colours sit at 5 and 6, one place later than in
    // F_DrawLineColour.
    const uint32_t c1 = GR_Draw_WithAlpha(QBGetInt32(argc, args, 5)), c2 = GR_Draw_WithAlpha(QBGetInt32(argc, args, 6));
    GR_Draw_LineWidth(x1, y1, x2, y2, w, c1, c2);
}

void F_DrawRectangle(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const bool outline = QBGetBool(argc, args, 4);
    const uint32_t c = GR_Draw_GetColour();
    GR_Draw_Rectangle(x1, y1, x2, y2, c, c, c, c, outline);
}
void F_DrawRectangleColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    uint32_t c[4];
    // Arguments 4 to 7 are the four colours, in the order the rectangle call takes them; the last
    // round reads 4 + 3 = 7, which is why the outline flag is argument 8.
    for (int i = 0; i < 4; ++i) c[i] = GR_Draw_WithAlpha(QBGetInt32(argc, args, 4 + i));
    GR_Draw_Rectangle(x1, y1, x2, y2, c[0], c[1], c[2], c[3], QBGetBool(argc, args, 8));
}

namespace {
// Reads a flag as a number that must be above zero: 0.3 and 1 are true, 0 and -1 are false.
// F_DrawRoundrectExt and F_DrawTriangle use it for their outline, while their coloured forms use
// QBGetBool, so check values such as -1 before replacing one test by the other.
bool NumberTest(int argc, RValue* args, int index) { return QBGetFloat(argc, args, index) > 0.0f; }
}  // namespace

void F_DrawRoundrect(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const bool outline = QBGetBool(argc, args, 4);
    const uint32_t c = GR_Draw_GetColour();
    // The plain form has no size arguments for the corners and uses a fixed 10 by 10;
    // F_DrawRoundrectExt takes both from the script.
    GR_Draw_RoundRect(x1, y1, x2, y2, 10.0f, 10.0f, c, c, outline);
}
void F_DrawRoundrectExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const float xs = QBGetFloat(argc, args, 4), ys = QBGetFloat(argc, args, 5);
    const bool outline = NumberTest(argc, args, 6);
    const uint32_t c = GR_Draw_GetColour();
    GR_Draw_RoundRect(x1, y1, x2, y2, xs, ys, c, c, outline);
}
void F_DrawRoundrectColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const uint32_t c1 = GR_Draw_WithAlpha(QBGetInt32(argc, args, 4)), c2 = GR_Draw_WithAlpha(QBGetInt32(argc, args, 5));
    // The same fixed 10 by 10 as in F_DrawRoundrect. The two must change together, or the plain
    // and coloured forms would differ in shape.
    GR_Draw_RoundRect(x1, y1, x2, y2, 10.0f, 10.0f, c1, c2, QBGetBool(argc, args, 6));
}
void F_DrawRoundrectColourExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const float xs = QBGetFloat(argc, args, 4), ys = QBGetFloat(argc, args, 5);
    // The two corner sizes come before the colours and push these to 6 and 7, and the outline flag
    // to 8.
    const uint32_t c1 = GR_Draw_WithAlpha(QBGetInt32(argc, args, 6)), c2 = GR_Draw_WithAlpha(QBGetInt32(argc, args, 7));
    GR_Draw_RoundRect(x1, y1, x2, y2, xs, ys, c1, c2, QBGetBool(argc, args, 8));
}

void F_DrawTriangle(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    float p[6];
    // The six values are three x, y pairs: p[0], p[1] is the first corner and p[4], p[5] the last.
    for (int i = 0; i < 6; ++i) p[i] = QBGetFloat(argc, args, i);
    const bool outline = NumberTest(argc, args, 6);
    const uint32_t c = GR_Draw_GetColour();
    GR_Draw_Triangle(p[0], p[1], p[2], p[3], p[4], p[5], c, c, c, outline);
}
void F_DrawTriangleColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    float p[6];
    for (int i = 0; i < 6; ++i) p[i] = QBGetFloat(argc, args, i);
    uint32_t c[3];
    // One colour for each corner, from arguments 6 to 8, in the same order as the corners; the
    // outline flag follows at 9.
    for (int i = 0; i < 3; ++i) c[i] = GR_Draw_WithAlpha(QBGetInt32(argc, args, 6 + i));
    GR_Draw_Triangle(p[0], p[1], p[2], p[3], p[4], p[5], c[0], c[1], c[2], QBGetBool(argc, args, 9));
}

void F_DrawCircle(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1), r = QBGetFloat(argc, args, 2);
    const bool outline = QBGetBool(argc, args, 3);
    const uint32_t c = GR_Draw_GetColour();
    // The circle is drawn as an ellipse in its bounding box. Centre (100, 50) with radius 20 gives
    // the box from (80, 30) to (120, 70). A negative radius is not stopped here and swaps the two
    // corners.
    GR_Draw_Ellipse(x - r, y - r, x + r, y + r, c, c, outline);
}
void F_DrawCircleColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1), r = QBGetFloat(argc, args, 2);
    const uint32_t c1 = GR_Draw_WithAlpha(QBGetInt32(argc, args, 3)), c2 = GR_Draw_WithAlpha(QBGetInt32(argc, args, 4));
    // The same box as in F_DrawCircle, with two script colours in place of the current one.
    GR_Draw_Ellipse(x - r, y - r, x + r, y + r, c1, c2, QBGetBool(argc, args, 5));
}
// Takes the two corners of the bounding box directly, where F_DrawCircle works them out from a
// centre and a radius.
void F_DrawEllipse(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const bool outline = QBGetBool(argc, args, 4);
    const uint32_t c = GR_Draw_GetColour();
    GR_Draw_Ellipse(x1, y1, x2, y2, c, c, outline);
}
void F_DrawEllipseColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const uint32_t c1 = GR_Draw_WithAlpha(QBGetInt32(argc, args, 4)), c2 = GR_Draw_WithAlpha(QBGetInt32(argc, args, 5));
    GR_Draw_Ellipse(x1, y1, x2, y2, c1, c2, QBGetBool(argc, args, 6));
}

void F_DrawArrow(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_Draw_Arrow(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                  QBGetFloat(argc, args, 3), QBGetFloat(argc, args, 4));
}
void F_DrawButton(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // No colour is passed, so it cannot be set through this call; argument 4 is a flag, not a size
    // as in F_DrawArrow.
    GR_Draw_Button(QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                   QBGetFloat(argc, args, 3), QBGetBool(argc, args, 4));
}
void F_DrawHealthbar(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x1 = QBGetFloat(argc, args, 0), y1 = QBGetFloat(argc, args, 1);
    const float x2 = QBGetFloat(argc, args, 2), y2 = QBGetFloat(argc, args, 3);
    const float amount = QBGetFloat(argc, args, 4);
    // The three colours go on as read, without GR_Draw_WithAlpha, unlike those of the other
    // coloured shapes. Putting the draw alpha in here would change what GR_Draw_Healthbar
    // receives.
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
    // A missing path reports an error and draws nothing; the return keeps the Draw calls below
    // from using a null pointer.
    if (!path) {
        RuntimeError_Printf("Trying to drawn non-existing path.");
        return;
    }
    // With absolute set, x and y are still read but have no effect, and zeros are passed in their
    // place.
    if (absolute)
        path->Draw(true, 0.0f, 0.0f);
    else
        path->Draw(false, x, y);
}

void F_DrawGetCirclePrecision(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, GR_Draw_GetCirclePrecision());
}
void F_DrawSetCirclePrecision(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Applies no limit of its own; the number is handed on as read.
    GR_Draw_SetCirclePrecision(QBGetInt32(argc, args, 0));
}

// Opens a primitive without a texture. The kind is passed on unchecked, and the vertex functions
// then add points until F_DrawPrimitiveEnd.
void F_DrawPrimitiveBegin(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    GR_Draw_PrimitiveBegin(QBGetInt32(argc, args, 0));
}

// The texture is a texture id the loader accepts, or a known page entry
// (through the one look-up of script texture values); -1 is none.
void F_DrawPrimitiveBeginTexture(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The primitive is begun before the texture is looked at, so it has already been started when
    // the texture turns out to be refused, and nothing here ends it.
    GR_Draw_PrimitiveBegin(QBGetInt32(argc, args, 0));
    const RValue* arg = QBGetArgument(argc, args, 1);
    if (GR_Draw_PrimitiveSetTexture(TextureValue_Resolve(arg))) return;
    // Reached only when no texture was set. A value of -1 asked for none and passes silently; any
    // other value is reported.
    if (QBGetPtrOrInt(argc, args, 1) != -1) RuntimeError_Printf("Illegal texture supplied.");
}

void F_DrawVertex(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    // The zeros fill the texture coordinates, and the final false says that none were given. The
    // vertex takes the draw colour current at this call, so changing that colour between vertices
    // colours them differently.
    GR_Draw_PrimitiveVertex(x, y, GR_Draw_GetColour(), 0.0f, 0.0f, false);
}
void F_DrawVertexColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    const auto colour = static_cast<uint32_t>(QBGetInt32(argc, args, 2));
    // The vertex has its own alpha argument, which is joined to the colour in place of the current
    // draw alpha.
    const uint32_t alpha = AlphaToByte(QBGetFloat(argc, args, 3));
    GR_Draw_PrimitiveVertex(x, y, ColourWithAlpha(colour, alpha), 0.0f, 0.0f, false);
}
void F_DrawVertexTexture(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    const float u = QBGetFloat(argc, args, 2), v = QBGetFloat(argc, args, 3);
    // The final true marks u and v as given, so that even a pair of 0, 0 counts as a real texture
    // position, unlike the filler in F_DrawVertex.
    GR_Draw_PrimitiveVertex(x, y, GR_Draw_GetColour(), u, v, true);
}
void F_DrawVertexTextureColour(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const float x = QBGetFloat(argc, args, 0), y = QBGetFloat(argc, args, 1);
    const float u = QBGetFloat(argc, args, 2), v = QBGetFloat(argc, args, 3);
    const auto colour = static_cast<uint32_t>(QBGetInt32(argc, args, 4));
    // The texture coordinates take arguments 2 and 3, so colour and alpha move to 4 and 5, against
    // 2 and 3 in F_DrawVertexColour.
    const uint32_t alpha = AlphaToByte(QBGetFloat(argc, args, 5));
    GR_Draw_PrimitiveVertex(x, y, ColourWithAlpha(colour, alpha), u, v, true);
}
void F_DrawPrimitiveEnd(RValue&, CInstance*, CInstance*, int, RValue*) { GR_Draw_PrimitiveEnd(); }

void F_ShaderEnableCornerId(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Only stores a global switch; it stays as set for later drawing until it is changed again.
    g_CornerIdEnabled = QBGetBool(argc, args, 0);
}
