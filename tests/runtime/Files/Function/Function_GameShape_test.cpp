/*
 * Checks the six built-ins that test a point or a rectangle against a rectangle, triangle or
 * circle, calling them by name through the built-in table. Most tests list rows of name, arguments
 * and expected answer, which RunRows passes one by one to ShapeTest::Test. Point tests answer 0 or
 * 1, while rectangle tests answer 0 for no contact, 1 for a source wholly inside and 2 for a
 * partial overlap. The arguments give the tested point or rectangle first and the containing shape
 * after it.
 */
#include "Function/Function_Game.h"
#include "Function/Function_GameShape.h"
#include "runtime/Files/Function/Function_MathTestCall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mathtest::Args;
using testvalues::Real;
using testvalues::Str;
using testvalues::ValueDesc;

// The shape built-ins called through a table filled by the game registrar.
struct ShapeTest : mathtest::MathBuiltins {
    void SetUp() override {
        MathBuiltins::SetUp();
        Game_InitFunctions();
    }
    // Static so that RunRows, which is outside the fixture, can call it. The kind is checked as
    // well as the value, so a bool answer would fail even if it read as 1.
    static double Test(const char* name, const std::vector<double>& numbers) {
        std::vector<ValueDesc> descs;
        for (double n : numbers) descs.push_back(Real(n));
        mathtest::Args args(descs);
        mathtest::Result r = CallWith(name, args);
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_NUMBER)) << name;
        return r.v.val;
    }
};

struct Row {
    const char* name;
    std::vector<double> args;
    double expected;
};

std::string Describe(const Row& row) {
    std::string text = row.name;
    text += "(";
    // std::to_string prints six decimals, so 10.000000001 shows as 10.000000 in a failure message.
    for (size_t i = 0; i < row.args.size(); ++i) text += (i ? ", " : "") + std::to_string(row.args[i]);
    return text + ")";
}

void RunRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) EXPECT_EQ(ShapeTest::Test(row.name, row.args), row.expected) << Describe(row);
}

TEST_F(ShapeTest, RegistrarAddsTheShapeRowsInOrder) {
    const std::pair<const char*, int> expected[] = {
        {"point_in_rectangle", 6},     {"point_in_triangle", 8},     {"point_in_circle", 5},
        {"rectangle_in_rectangle", 8}, {"rectangle_in_triangle", 10}, {"rectangle_in_circle", 7},
    };
    // RowOf finds the first name, and the two assertions keep the loop's six reads inside the
    // filled part of the table. The counts are the sums of the shapes' numbers: a rectangle's 4
    // and a triangle's 6 make 10.
    int first = RowOf(expected[0].first);
    ASSERT_GE(first, 0);
    ASSERT_LE(first + 6, g_BuiltinFunctionCount);
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(g_BuiltinFunctions[first + i].m_name, expected[i].first);
        EXPECT_EQ(g_BuiltinFunctions[first + i].m_argCount, expected[i].second);
    }
}

// With corners given as 10, 10, 0, 0, x would have to be at least 10 and at most 0, so nothing is
// inside. Near 10 neighbouring floats are about 0.000001 apart, so 10.001 stays outside while an
// excess of 1e-9 is lost.
TEST_F(ShapeTest, PointInRectangleIncludesEdgesAndIsNotNormalised) {
    RunRows({
        {"point_in_rectangle", {10, 10, 0, 0, 10, 10}, 1},
        {"point_in_rectangle", {0, 0, 0, 0, 10, 10}, 1},
        {"point_in_rectangle", {5, 5, 10, 10, 0, 0}, 0},
        {"point_in_rectangle", {10.001, 5, 0, 0, 10, 10}, 0},
        {"point_in_rectangle", {5, -0.5, 0, 0, 10, 10}, 0},
        // Compared in single precision: 10 + 1e-9 is 10.
        {"point_in_rectangle", {10.000000001, 5, 0, 0, 10, 10}, 1},
    });
}

// Containment counts one way only: a source that surrounds the destination gives 2, not 1. In the
// crossing row neither rectangle has a corner inside the other, so a test of corners alone would
// miss the overlap.
TEST_F(ShapeTest, RectangleInRectangle) {
    RunRows({
        {"rectangle_in_rectangle", {0, 0, 5, 5, 5, 0, 10, 5}, 2},  // touching edges overlap
        {"rectangle_in_rectangle", {1, 1, 2, 2, 0, 0, 10, 10}, 1},
        {"rectangle_in_rectangle", {1, 1, 2, 2, 10, 10, 0, 0}, 1},   // destination normalised
        {"rectangle_in_rectangle", {2, 2, 1, 1, 0, 0, 10, 10}, 1},   // source normalised
        {"rectangle_in_rectangle", {0, 0, 20, 20, 5, 5, 6, 6}, 2},   // source around the destination
        {"rectangle_in_rectangle", {0, 0, 1, 1, 2, 2, 3, 3}, 0},
        {"rectangle_in_rectangle", {-5, 4, 15, 6, 0, 0, 10, 10}, 2}, // crossing, no corner inside
        {"rectangle_in_rectangle", {8, 8, 12, 12, 0, 0, 10, 10}, 2},
        {"rectangle_in_rectangle", {0, 11, 10, 12, 0, 0, 10, 10}, 0},
    });
}

TEST_F(ShapeTest, PointInTriangleOwnsTheFirstVertexAndItsEdges) {
    // The far edge is the line x + y = 10. The point (4.9, 5) sums to 9.9 and is inside, while (5,
    // 5) lies on the line and is outside.
    const std::vector<double> triangle = {0, 0, 10, 0, 0, 10};
    struct Point {
        double x, y, expected;
    };
    const Point points[] = {
        {0, 0, 1}, {5, 0, 1}, {0, 5, 1}, {2, 2, 1},     // first vertex and its edges are inside
        {10, 0, 0}, {0, 10, 0}, {5, 5, 0},              // the far edge and its vertices are outside
        {-0.001, 1, 0}, {6, 6, 0}, {4.9, 5, 1},
    };
    for (const Point& p : points) {
        std::vector<double> args = {p.x, p.y};
        args.insert(args.end(), triangle.begin(), triangle.end());
        EXPECT_EQ(Test("point_in_triangle", args), p.expected) << p.x << ", " << p.y;
    }
    // The vertex order does not flip the sides; a degenerate triangle holds nothing.
    RunRows({
        {"point_in_triangle", {2, 2, 0, 0, 0, 10, 10, 0}, 1},
        {"point_in_triangle", {5, 5, 0, 0, 5, 5, 10, 10}, 0},
        {"point_in_triangle", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
    });
}

// For the square from 4 to 6, corner (4, 4) sums to 8 and is inside, but (6, 6) sums to 12 and is
// not, hence 2. The band has no corner in the triangle and holds none of its vertices, so only
// crossing edges reveal it.
TEST_F(ShapeTest, RectangleInTriangle) {
    RunRows({
        {"rectangle_in_triangle", {-5, -5, 30, 30, 0, 0, 10, 0, 0, 10}, 2},   // around the triangle
        {"rectangle_in_triangle", {10, 0, 12, 5, 0, 0, 10, 0, 0, 10}, 0},     // touches at a vertex only
        {"rectangle_in_triangle", {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
        {"rectangle_in_triangle", {-1, -1, 1, 1, 0, 0, 10, 0, 0, 10}, 2},     // some corners inside
        {"rectangle_in_triangle", {6, 6, 8, 8, 0, 0, 10, 0, 0, 10}, 0},       // beyond the far edge
        {"rectangle_in_triangle", {4, 4, 6, 6, 0, 0, 10, 0, 0, 10}, 2},
        {"rectangle_in_triangle", {-3, 2, 20, 3, 0, 0, 10, 0, 0, 10}, 2},     // a band crossing it
        {"rectangle_in_triangle", {20, 20, 30, 30, 0, 0, 10, 0, 0, 10}, 0},
    });
}

// The circle includes its rim: 3 and 4 give 9 + 16 = 25, exactly 5 squared. A radius of 0 still
// holds its own centre.
TEST_F(ShapeTest, PointInCircle) {
    RunRows({
        {"point_in_circle", {3, 4, 0, 0, 5}, 1},
        {"point_in_circle", {3, 4.001, 0, 0, 5}, 0},
        {"point_in_circle", {0, 0, 0, 0, 0}, 1},
        {"point_in_circle", {0, 0, 0, 0, -1}, 0},  // a negative radius holds nothing
        {"point_in_circle", {13, 14, 10, 10, 5}, 1},
    });
}

// What decides is the nearest point of the rectangle and its farthest corner. With the centre at x
// 20 the nearest point is (10, 5), at distance 10, so touching counts as 2; at x 25 the distance
// is 15 and the answer 0.
TEST_F(ShapeTest, RectangleInCircle) {
    RunRows({
        {"rectangle_in_circle", {-1, -1, 1, 1, 0, 0, 2}, 1},
        {"rectangle_in_circle", {-1, -1, 1, 1, 0, 0, -2}, 1},  // the radius enters squared
        {"rectangle_in_circle", {0, 0, 10, 10, 20, 5, 10}, 2},
        {"rectangle_in_circle", {0, 0, 10, 10, 25, 5, 10}, 0},
        {"rectangle_in_circle", {-10, -10, 10, 10, 0, 0, 1}, 2},  // circle inside the rectangle
        {"rectangle_in_circle", {0, 0, 3, 4, 0, 0, 5}, 1},        // far corner on the circle
    });
}

TEST_F(ShapeTest, ArgumentsAreReadThroughTheGetters) {
    // A numeric string is read as its number; other texts are refused.
    Args args({Str("10"), Real(10), Real(0), Real(0), Real(10), Real(10)});
    mathtest::Result r = CallWith("point_in_rectangle", args);
    EXPECT_EQ(r.v.val, 1);
    // Only the presence of an error is checked here, not its wording.
    EXPECT_NE(ErrorOf("point_in_circle", {Str("abc"), Real(0), Real(0), Real(0), Real(1)}), "");
}

}  // namespace
