// draw_path through the path class: the strip's vertex counts, and pixels
// read back on llvmpipe in absolute and relative mode.
#include "runtime/Files/Function/Function_GraphicsTest.h"

#include "Path/Path_Class.h"
#include "Path/Path_Main.h"

namespace drawtest {
namespace {

struct PathDraw : DrawTest {
    void SetUp() override {
        DrawTest::SetUp();
        Path_Init();
    }
    void TearDown() override {
        Path_Init();
        DrawTest::TearDown();
    }
    int32_t Line(float length, bool closed) {
        const int32_t index = Path_Add();
        CPath* path = Path_GetData(index);
        path->SetClosed(closed);
        path->AddPoint(0, 0, 100);
        path->AddPoint(closed ? length / 2 : length, 0, 100);
        return index;
    }
};

TEST_F(PathDraw, AStripOfPointsAboutFourUnitsApart) {
    struct Case {
        float length;
        bool closed;
        int32_t vertices;  // 0: nothing drawn
    } cases[] = {{2, false, 0}, {6, false, 2}, {6, true, 3}, {10, false, 2}, {100, false, 25}, {100, true, 26}};
    for (const Case& c : cases) {
        const int32_t path = Line(c.length, c.closed);
        auto& records = Record("draw_path", {path, 0, 0, 1});
        if (c.vertices == 0) {
            EXPECT_TRUE(records.empty()) << c.length;
            continue;
        }
        ASSERT_EQ(records.size(), 1u) << c.length;
        EXPECT_EQ(records[0].kind, PRIM_LINESTRIP);
        EXPECT_EQ(records[0].count, c.vertices) << c.length << (c.closed ? " closed" : " open");
    }
    // Relative: the start moves to (x, y); the last vertex stops short of the end.
    const int32_t path = Line(100, false);
    auto& records = Record("draw_path", {path, 50, 60, 0});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(At(records[0], 0).x, 50);
    EXPECT_EQ(At(records[0], 0).y, 60);
    EXPECT_NEAR(At(records[0], 24).x, 50 + 96, 1e-3);
}

TEST_F(PathDraw, ASquareReadsBackWhereItWasDrawn) {
    const int32_t square = Path_Add();
    for (auto [x, y] : {std::pair{100, 100}, {200, 100}, {200, 200}, {100, 200}})
        Path_GetData(square)->AddPoint(static_cast<float>(x), static_cast<float>(y), 100);
    Named("draw_clear", {0x000000});
    Named("draw_set_colour", {0x0000FF});
    Named("draw_path", {square, 0, 0, 1});
    Named("draw_set_colour", {0x00FF00});
    Named("draw_path", {square, 300, 250, 0});
    VertexBatch_Flush();
    auto pixel = [&](int x, int y) { return static_cast<uint32_t>(Named("draw_getpixel", {x, y}).val); };
    // A one-pixel line on a whole coordinate lands on one of the two rows
    // (or columns) beside it.
    auto near = [&](int x, int y, bool vertical) {
        return vertical ? pixel(x - 1, y) | pixel(x, y) : pixel(x, y - 1) | pixel(x, y);
    };
    EXPECT_EQ(near(150, 100, false), 0x0000FFu);
    EXPECT_EQ(near(200, 150, true), 0x0000FFu);
    EXPECT_EQ(near(150, 200, false), 0x0000FFu);
    EXPECT_EQ(near(100, 150, true), 0x0000FFu);
    EXPECT_EQ(pixel(150, 150), 0u);
    EXPECT_EQ(near(350, 250, false), 0x00FF00u);
    EXPECT_EQ(near(400, 300, true), 0x00FF00u);
    EXPECT_EQ(pixel(350, 300), 0u);
}

}  // namespace
}  // namespace drawtest
