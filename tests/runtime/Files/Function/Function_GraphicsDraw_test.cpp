// The draw colour and alpha, the circle table, each shape's vertices as the
// batch receives them, user primitives, and pixels of a drawn scene read
// back from the device.
#include "runtime/Files/Function/Function_GraphicsTest.h"

#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"

#include <cmath>

namespace {

using drawtest::A;
using drawtest::At;
using Draw = drawtest::DrawTest;

// Shapes are checked at two depths. Record runs one built-in and returns what the vertex batch
// received, so primitive kinds, counts, positions and colours can be compared without drawing; the
// last test flushes the batch and reads finished pixels back. Colour and alpha are separate
// settings that stay until changed, so the order of calls decides how a shape looks. Colours hold
// red in the low byte and, inside vertices, alpha in the top byte.
constexpr uint32_t kBlack = 0xFF000000u;

TEST_F(Draw, AlphaIsKeptAsAByteAndTheColourNeverCarriesIt) {
    struct Case {
        double alpha, expected;
    };
    // The fraction is cut, not rounded: 0.5 * 255 = 127.5 is kept as 127 and reads back as about
    // 0.498. Values beyond 0 and 1 are clamped.
    for (const Case& c : {Case{0.5, 127.0 / 255.0}, Case{2, 1}, Case{-1, 0}, Case{1, 1}}) {
        Named("draw_set_alpha", {c.alpha});
        EXPECT_FLOAT_EQ(static_cast<float>(Number("draw_get_alpha")), static_cast<float>(c.expected)) << c.alpha;
    }
    Named("draw_set_alpha", {0.5});
    Named("draw_set_colour", {0xFFFFFF});
    EXPECT_EQ(GR_Draw_GetColour(), 0x7FFFFFFFu);
    EXPECT_EQ(Number("draw_get_color"), 0xFFFFFF);
    // The top byte 0x12 is thrown away, so a colour argument cannot change the alpha set above.
    Named("draw_set_color", {0x12345678});
    EXPECT_EQ(Number("draw_get_colour"), 0x345678);
}

TEST_F(Draw, CirclePrecisionIsAMultipleOfFourFromFourToSixtyFour) {
    EXPECT_EQ(Number("draw_get_circle_precision"), 24);
    // Values are rounded down to a multiple of four and held within the limits: 63 gives 60 and 30
    // gives 28, while 1 would give 0 and is raised to 4.
    for (const auto& [n, expected] : std::vector<std::pair<int, int>>{{1, 4}, {63, 60}, {64, 64}, {1000, 64}, {30, 28}}) {
        Named("draw_set_circle_precision", {n});
        EXPECT_EQ(Number("draw_get_circle_precision"), expected) << n;
    }
}

TEST_F(Draw, ShapesWriteTheirExactVertices) {
    // The listed points are compared with the first vertices of a record and may be fewer than its
    // count, as with the filled circle, which lists 2 of 72.
    struct Expected {
        int32_t kind, layout;
        std::vector<std::pair<float, float>> points;  // empty: only the count below matters
        int32_t count;
    };
    struct Case {
        const char* name;
        std::vector<A> args;
        std::vector<Expected> records;
    };
    // The small offset that many shapes add to their coordinates. A filled rectangle keeps its
    // first corner at 0 and ends at 10 + 1 + 0.01 = 11.01. A line of width 4 along y = 0 reaches 2
    // to each side, which gives y = 2.01 and y = -1.99.
    const float n = 0.01f;
    // Counts follow from the circle precision of 24. A filled circle has 24 triangles, so 72
    // vertices; an outline has 24 points and one more to close it. A rounded rectangle needs 4
    // extra points as each corner has both its ends: 28 + 1 = 29 for the outline, 28 * 3 = 84
    // filled. The arrow head of size 9 starts at 30 - 9 = 21 and is 9 / 3 = 3 wide to each side.
    // Lines and arrows of no length record nothing.
    const std::vector<Case> cases = {
        {"draw_point", {3, 4}, {{PRIM_POINTLIST, 16, {{3 + n, 4 + n}}, 1}}},
        {"draw_line", {1, 2, 5, 6}, {{PRIM_LINELIST, 16, {{1 + n, 2 + n}, {5 + n, 6 + n}}, 2}}},
        // A filled rectangle covers its second corner's column and row.
        {"draw_rectangle",
         {0, 0, 10, 10, 0},
         {{PRIM_TRIANGLELIST, 24, {{0, 0}, {11.01f, 0}, {11.01f, 11.01f}, {11.01f, 11.01f}, {0, 11.01f}, {0, 0}}, 6}}},
        {"draw_rectangle",
         {0, 0, 10, 10, 1},
         {{PRIM_LINESTRIP, 24, {{n, n}, {10 + n, n}, {10 + n, 10 + n}, {n, 10 + n}, {n, n}}, 5},
          {PRIM_POINTLIST, 24, {{n, n}, {10 + n, n}, {10 + n, 10 + n}, {n, 10 + n}}, 4}}},
        {"draw_line_width",
         {0, 0, 10, 0, 4},
         {{PRIM_TRIANGLELIST, 16, {{n, 2 + n}, {10 + n, 2 + n}, {10 + n, n - 2}, {10 + n, n - 2}, {n, n - 2}, {n, 2 + n}}, 6}}},
        {"draw_line_width", {5, 5, 5, 5, 4}, {}},
        {"draw_triangle",
         {0, 0, 10, 0, 0, 10, 1},
         {{PRIM_LINESTRIP, 24, {{n, n}, {10 + n, n}, {n, 10 + n}, {n, n}}, 4}}},
        {"draw_triangle", {0, 0, 10, 0, 0, 10, 0}, {{PRIM_TRIANGLELIST, 24, {{n, n}, {10 + n, n}, {n, 10 + n}}, 3}}},
        {"draw_circle", {50, 50, 10, 0}, {{PRIM_TRIANGLELIST, 16, {{50, 50}, {60, 50}}, 72}}},
        {"draw_circle", {50, 50, 10, 1}, {{PRIM_LINESTRIP, 16, {{60, 50}}, 25}}},
        {"draw_ellipse", {0, 0, 20, 10, 1}, {{PRIM_LINESTRIP, 16, {{20, 5}}, 25}}},
        {"draw_roundrect", {0, 0, 40, 40, 1}, {{PRIM_LINESTRIP, 24, {}, 29}}},
        {"draw_roundrect", {0, 0, 40, 40, 0}, {{PRIM_TRIANGLELIST, 24, {}, 84}}},
        {"draw_arrow",
         {0, 0, 30, 0, 9},
         {{PRIM_LINELIST, 16, {{n, n}, {30 + n, n}}, 2},
          {PRIM_TRIANGLELIST, 24, {{21 + n, 3 + n}, {30 + n, n}, {21 + n, n - 3}}, 3}}},
        {"draw_arrow", {4, 4, 4, 4, 9}, {}},
        {"draw_button",
         {0, 0, 10, 10, 1},
         {{PRIM_TRIANGLELIST, 24, {{n, n}, {10 + n, n}, {n, 10 + n}}, 3},
          {PRIM_TRIANGLELIST, 24, {{n, 10 + n}, {10 + n, n}, {10 + n, 10 + n}}, 3},
          {PRIM_TRIANGLELIST, 24, {{2, 2}, {9.01f, 2}}, 6}}},
        // Amount 0: the back and one border, no bar.
        {"draw_healthbar",
         {0, 0, 100, 10, 0, 0xFF, 0xFF00, 0xFF0000, 0, 1, 1},
         {{PRIM_TRIANGLELIST, 24, {}, 6}, {PRIM_LINESTRIP, 24, {}, 5}, {PRIM_POINTLIST, 24, {}, 4}}},
        // Direction 5 counts as 0: the bar fills to x2 at 100.
        {"draw_healthbar",
         {0, 0, 100, 10, 100, 0xFF, 0xFF00, 0xFF0000, 5, 0, 0},
         {{PRIM_TRIANGLELIST, 24, {{0, 0}, {101.01f, 0}}, 6}}},
    };
    for (const Case& c : cases) {
        const auto& got = Record(c.name, c.args);
        // Sizes are asserted, not just expected, because the loops below index both lists by them.
        ASSERT_EQ(got.size(), c.records.size()) << c.name;
        for (size_t r = 0; r < got.size(); ++r) {
            const Expected& e = c.records[r];
            EXPECT_EQ(got[r].kind, e.kind) << c.name << " record " << r;
            EXPECT_EQ(got[r].layout, e.layout) << c.name << " record " << r;
            ASSERT_EQ(got[r].count, e.count) << c.name << " record " << r;
            for (size_t i = 0; i < e.points.size(); ++i) {
                EXPECT_NEAR(At(got[r], static_cast<int32_t>(i)).x, e.points[i].first, 1e-4) << c.name << " " << r << ":" << i;
                EXPECT_NEAR(At(got[r], static_cast<int32_t>(i)).y, e.points[i].second, 1e-4) << c.name << " " << r << ":" << i;
            }
            // Each vertex must be opaque at alpha 1, even where the colour arguments, such as 0xFF
            // for the health bar, carry no alpha of their own.
            for (int32_t i = 0; i < got[r].count; ++i) EXPECT_EQ(At(got[r], i).colour >> 24, 0xFFu) << c.name;
        }
    }
}

TEST_F(Draw, ColourFormsGiveEachEndItsColourWithTheCurrentAlpha) {
    // This alpha becomes the byte 0x7F, which then tops each vertex colour below.
    Named("draw_set_alpha", {0.5});
    auto& line = Record("draw_line_colour", {0, 0, 10, 10, 0x0000FF, 0x00FF00});
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(At(line[0], 0).colour, 0x7F0000FFu);
    EXPECT_EQ(At(line[0], 1).colour, 0x7F00FF00u);
    auto& circle = Record("draw_circle_colour", {10, 10, 5, 0x111111, 0x222222, 0});
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_EQ(At(circle[0], 0).colour, 0x7F111111u);  // centre
    EXPECT_EQ(At(circle[0], 1).colour, 0x7F222222u);  // rim
    auto& rect = Record("draw_rectangle_colour", {0, 0, 4, 4, 1, 2, 3, 4, 0});
    ASSERT_EQ(rect.size(), 1u);
    // The four colours go round the corners, and the two triangles take corners 1, 2, 3 and 3, 4,
    // 1, so the first and third colours appear twice.
    const uint32_t want[6] = {1, 2, 3, 3, 4, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(At(rect[0], i).colour, 0x7F000000u | want[i]);
}

TEST_F(Draw, RoundRectCornersNeverExceedTheBox) {
    // A box 6 wide: the corner ellipse is 6 wide, so the rim spans the box.
    auto& r = Record("draw_roundrect", {0, 0, 6, 40, 1});
    ASSERT_EQ(r.size(), 1u);
    float minX = 1e9f, maxX = -1e9f;
    // The height of 40 leaves plenty of room, so the width is what limits the corners here. The
    // extremes over all vertices show whether a corner sticks out.
    for (int32_t i = 0; i < r[0].count; ++i) {
        minX = std::min(minX, At(r[0], i).x);
        maxX = std::max(maxX, At(r[0], i).x);
    }
    EXPECT_NEAR(minX, 0.0f, 1e-4);
    // The right edge carries the 0.01 offset while the left edge stays at 0.
    EXPECT_NEAR(maxX, 6.01f, 1e-4);
}

TEST_F(Draw, ListPrimitivesSubmitOnlyWholePrimitives) {
    struct Case {
        int kind, vertices, submitted;
    };
    // Left-over vertices are dropped from lists: 7 make two triangles and 5 make two lines. Strips
    // and fans keep what they have once there is enough for one primitive, so a triangle strip of
    // 2 or a line strip of 1 submits nothing. The unknown kind 9 submits nothing either.
    for (const Case& c : {Case{PRIM_TRIANGLELIST, 7, 6}, Case{PRIM_LINELIST, 5, 4}, Case{PRIM_POINTLIST, 3, 3},
                          Case{PRIM_TRIANGLESTRIP, 2, 0}, Case{PRIM_TRIANGLEFAN, 4, 4}, Case{PRIM_LINESTRIP, 1, 0},
                          Case{9, 6, 0}}) {
        Named("draw_primitive_begin", {c.kind});
        // Vertex i lies at x = i, so the x of the last submitted vertex tells that the surplus was
        // cut from the end.
        for (int i = 0; i < c.vertices; ++i) Named("draw_vertex", {i, i * 2});
        auto& got = Record("draw_primitive_end", {});
        // Nothing to submit means no record at all, not a record with a count of 0.
        if (c.submitted == 0) {
            EXPECT_TRUE(got.empty()) << c.kind;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << c.kind;
        EXPECT_EQ(got[0].count, c.submitted) << c.kind;
        EXPECT_EQ(got[0].layout, 24);
        EXPECT_EQ(At(got[0], c.submitted - 1).x, static_cast<float>(c.submitted - 1));  // not nudged
    }
    // A second end submits the same vertices again; the store holds 1001.
    Named("draw_primitive_begin", {PRIM_POINTLIST});
    // Four vertices more than the store holds; the surplus raises no error and is not counted.
    for (int i = 0; i < 1005; ++i) Named("draw_vertex_colour", {i, 0, 0x0000FF, 0.5});
    EXPECT_EQ(Record("draw_primitive_end", {})[0].count, 1001);
    EXPECT_EQ(At(Record("draw_primitive_end", {})[0], 0).colour, 0x7F0000FFu);
}

TEST_F(Draw, ATexturedPrimitiveRefusesANumberThatNamesNoTexture) {
    EXPECT_EQ(Error("draw_primitive_begin_texture", {PRIM_TRIANGLELIST, 1e12}), "Illegal texture supplied.");
    // -1 stands for no texture and is accepted, which Error reports as an empty text.
    EXPECT_EQ(Error("draw_primitive_begin_texture", {PRIM_TRIANGLELIST, -1}), "");
    // A pointer that is no known page entry is refused, never read.
    static const char notAnEntry[32] = {};
    EXPECT_EQ(Error("draw_primitive_begin_texture", {PRIM_TRIANGLELIST, A::Kind(KIND_PTR, reinterpret_cast<int64_t>(notAnEntry))}),
              "Illegal texture supplied.");
    EXPECT_EQ(Error("draw_path", {0, 0, 0, 1}), "Trying to drawn non-existing path.");
}

TEST_F(Draw, ASceneReadsBackWithItsColours) {
    Named("draw_clear", {0x000000});
    Named("draw_set_colour", {0x0000FF});  // red
    Named("draw_rectangle", {10, 10, 29, 29, 0});
    Named("draw_set_colour", {0x00FF00});
    Named("draw_rectangle", {40, 10, 59, 29, 1});
    Named("draw_circle_colour", {100, 100, 20, 0xFF0000, 0xFF0000, 0});
    Named("draw_set_colour", {0xFFFFFF});
    // A width of 6 around y = 200 covers 197 to 203, so row 202 is white below and row 205 is
    // still black.
    Named("draw_line_width", {0, 200, 100, 200, 6});
    Named("draw_triangle_colour", {200, 200, 260, 200, 200, 260, 0x0000FF, 0x00FF00, 0xFF0000, 0});
    // Alpha blended over the red rectangle.
    Named("draw_set_alpha", {0.5});
    Named("draw_set_colour", {0xFF0000});
    Named("draw_rectangle", {20, 20, 29, 29, 0});
    Named("draw_set_alpha", {1});
    // Shapes may still be waiting in the batch; they must reach the device before the pixels are
    // read.
    VertexBatch_Flush();
    auto pixel = [&](int x, int y) { return Named("draw_getpixel", {x, y}).val; };
    // A pixel is covered when its centre is. The rectangle runs from 10 to 29 + 1.01 = 30.01, so
    // column 29 with its centre at 29.5 is inside and column 30 at 30.5 is outside.
    EXPECT_EQ(pixel(15, 15), 0x0000FF);  // filled rectangle, both corners inside
    EXPECT_EQ(pixel(10, 10), 0x0000FF);
    EXPECT_EQ(pixel(29, 12), 0x0000FF);
    EXPECT_EQ(pixel(30, 12), 0x000000);   // one past the second corner
    EXPECT_EQ(pixel(40, 20), 0x00FF00);   // outline's left edge
    EXPECT_EQ(pixel(59, 29), 0x00FF00);   // its corner pixel
    EXPECT_EQ(pixel(50, 20), 0x000000);   // hollow
    EXPECT_EQ(pixel(100, 100), 0xFF0000);  // circle centre
    EXPECT_EQ(pixel(100, 125), 0x000000);
    EXPECT_EQ(pixel(50, 202), 0xFFFFFF);   // thick line
    EXPECT_EQ(pixel(50, 205), 0x000000);
    // The pixel centre is 1.5 away from both edges of a triangle with sides of 60. Green and blue
    // thus weigh 1.5 / 60 = 2.5% each and red 95%, about 242 of 255.
    const auto corner = static_cast<uint32_t>(pixel(201, 201));  // vertex colours: near the red corner
    EXPECT_GT(corner & 0xFF, 230u);
    EXPECT_LT(corner >> 8 & 0xFF, 20u);
    const double blended = pixel(25, 25);
    const uint32_t b = static_cast<uint32_t>(blended);
    // Alpha 0.5 is held as 127, so blue arrives as 255 * 127 / 255 = 127 and red keeps the
    // remaining 128. The tolerance of 2 allows for rounding on the device.
    EXPECT_NEAR(static_cast<int>(b & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(b >> 16 & 0xFF), 127, 2);
    // The whole pixel, alpha included.
    EXPECT_GT(Named("draw_getpixel_ext", {15, 15}).val, 0xFFFFFF);
}

}  // namespace
