// Path computation: straight and smooth, open and closed, precision, the
// position lookup, the transformations about the centre and point editing.
#include "Path/Path_Class.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A bare position, so that expected points can be written as short lists.
struct P {
    float x, y;
};

// Copies positions only; the speed and distance of the computed points are left out.
std::vector<P> Computed(const CPath& path) {
    std::vector<P> out;
    for (int32_t i = 0; i < path.GetComputedCount(); ++i) out.push_back({path.GetComputed()[i].x, path.GetComputed()[i].y});
    return out;
}

// Writes the points as text, so that a whole curve is compared in one string. %g keeps six
// significant digits, which hides differences in a float's last bits. No points give an empty
// string.
std::string Show(const std::vector<P>& points) {
    std::string s;
    char buffer[64];
    for (const P& p : points) {
        std::snprintf(buffer, sizeof buffer, "(%g,%g)", p.x, p.y);
        s += buffer;
    }
    return s;
}

struct ComputeCase {
    const char* name;
    uint32_t kind;
    bool closed;
    int32_t precision;
    std::vector<P> points;
    const char* computed;
    // A negative length means that it is not checked.
    float length;
};

TEST(PathCompute, ComputedPointsAndLengthFollowKindClosureAndPrecision) {
    // A smooth piece is a quadratic curve between side midpoints with the corner as its control
    // point. For the corner (100,0) between (50,0) and (100,50), its middle is x = 0.25 * 50 + 0.5
    // * 100 + 0.25 * 100 = 87.5 and y = 0.25 * 50 = 12.5. Closing a straight path adds the way
    // back, so 100 becomes 200.
    const ComputeCase cases[] = {
        {"straight closed", 0, true, 4, {{0, 0}, {100, 0}}, "(0,0)(100,0)(0,0)", 200},
        {"straight open", 0, false, 4, {{0, 0}, {100, 0}, {100, 50}}, "(0,0)(100,0)(100,50)", 150},
        {"smooth open two points", 1, false, 4, {{0, 0}, {100, 0}}, "(0,0)(100,0)", 100},
        {"smooth open one point", 1, false, 4, {{7, 8}}, "(7,8)(7,8)", 0},
        {"smooth open precision 1", 1, false, 1, {{0, 0}, {100, 0}, {100, 100}}, "(0,0)(87.5,12.5)(100,100)", -1},
        {"smooth closed precision 0 stays empty", 1, true, 0, {{0, 0}, {100, 0}, {100, 100}}, "", 0},
        {"short legs are not split however deep", 1, false, 8, {{0, 0}, {2, 0}, {2, 2}}, "(0,0)(1.75,0.25)(2,2)", -1},
        {"a kind other than 1 is straight", 7, false, 4, {{0, 0}, {3, 4}}, "(0,0)(3,4)", 5},
        {"empty", 1, false, 4, {}, "", 0},
    };
    for (const ComputeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A point takes 12 bytes in the record: x, y and speed as floats. For the empty case the
        // buffer has no elements, so its pointer may be null and goes in with a count of 0.
        std::vector<uint8_t> bytes(c.points.size() * 12);
        for (size_t i = 0; i < c.points.size(); ++i) {
            const float point[3] = {c.points[i].x, c.points[i].y, 100.0f};
            std::memcpy(&bytes[i * 12], point, 12);
        }
        CPath path;
        path.LoadFromRecord(static_cast<int32_t>(c.kind), c.closed, c.precision, bytes.data(),
                            static_cast<int32_t>(c.points.size()));
        EXPECT_EQ(Show(Computed(path)), c.computed);
        if (c.length >= 0) { EXPECT_FLOAT_EQ(path.GetLength(), c.length); }
    }
}

TEST(PathCompute, ASmoothClosedLoopJoinsTheMidpointsOfItsSides) {
    CPath path;
    path.SetKind(PATH_KIND_SMOOTH);
    for (P p : {P{0, 0}, P{100, 0}, P{100, 100}, P{0, 100}}) path.AddPoint(p.x, p.y, 100);
    const auto points = Computed(path);
    // An assertion that stops the test, because front() and back() below need a list that is not
    // empty.
    ASSERT_GT(points.size(), 8u);
    // Closed: the last computed point repeats the first, and no piece end (a
    // side midpoint such as (50, 0)) is itself a computed point.
    EXPECT_EQ(points.front().x, points.back().x);
    EXPECT_EQ(points.front().y, points.back().y);
    for (const P& p : points) EXPECT_FALSE(p.x == 50 && p.y == 0);
    // Each point lies inside the square and away from its corners.
    for (const P& p : points) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 100);
        EXPECT_FALSE((p.x == 0 || p.x == 100) && (p.y == 0 || p.y == 100));
    }
    // Precision 4 gives at most 15 points a piece.
    EXPECT_LE(points.size(), 4u * 15u + 1u);
}

// A new path is closed, straight and of precision 4. Kinds above 1 read back as 0, including -1,
// which is a huge number once unsigned. Precision is held to 0..8 instead of being refused.
TEST(PathCompute, SettersKeepKindAndPrecisionInRange) {
    CPath path;
    EXPECT_TRUE(path.GetClosed());
    EXPECT_EQ(path.GetKind(), 0u);
    EXPECT_EQ(path.GetPrecision(), 4);
    path.SetKind(2);
    EXPECT_EQ(path.GetKind(), 0u);
    path.SetKind(static_cast<uint32_t>(-1));
    EXPECT_EQ(path.GetKind(), 0u);
    path.SetKind(1);
    EXPECT_EQ(path.GetKind(), 1u);
    path.SetPrecision(12);
    EXPECT_EQ(path.GetPrecision(), 8);
    path.SetPrecision(-3);
    EXPECT_EQ(path.GetPrecision(), 0);
}

TEST(PathPosition, LookupInterpolatesClampsAndAnswersEmptyPaths) {
    CPath empty;
    float x, y, speed;
    // With no points there is nothing to interpolate; the answer is the origin at speed 100.
    empty.GetPosition(0.5f, &x, &y, &speed);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(speed, 100);

    CPath path;  // closed: (0,0) (100,0) (0,0), length 200
    path.AddPoint(0, 0, 50);
    path.AddPoint(100, 0, 150);
    // 0.75 of the length 200 is 150, halfway along the way back from 100 to 0, hence 50. For the
    // speed, 0.25 is halfway from 50 to 150.
    EXPECT_FLOAT_EQ(path.XPosition(0.75f), 50);
    EXPECT_FLOAT_EQ(path.SpeedPosition(0.25f), 100);
    EXPECT_FLOAT_EQ(path.XPosition(0.5f), 100);  // exactly on a point: the segment that starts there
    EXPECT_EQ(path.XPosition(-3), 0);
    // A position past 1 is held at the end, which on a closed path is the first point again. Once
    // the path is opened the same position gives 100.
    EXPECT_EQ(path.XPosition(7), 0);
    path.SetClosed(false);
    EXPECT_EQ(path.XPosition(7), 100);

    // Coincident points: a position on them belongs to the segment that
    // starts at the later one.
    CPath twice;
    twice.SetClosed(false);
    twice.AddPoint(0, 0, 1);
    twice.AddPoint(10, 0, 2);
    twice.AddPoint(10, 0, 3);
    twice.AddPoint(20, 0, 4);
    // The distances are 0, 10, 10 and 20, so 0.5 falls on both middle points. The speed tells them
    // apart: 3 belongs to the later one.
    EXPECT_FLOAT_EQ(twice.XPosition(0.5f), 10);
    EXPECT_FLOAT_EQ(twice.SpeedPosition(0.5f), 3);
}

// Recomputes each answer with a plain walk over the computed points, using the distance stored in
// them.
TEST(PathPosition, BisectionFindsTheSameSegmentAsAWalkOnALongPath) {
    CPath path;
    path.SetKind(PATH_KIND_SMOOTH);
    path.SetPrecision(8);
    for (int i = 0; i < 40; ++i) path.AddPoint(static_cast<float>(i * 37 % 200), static_cast<float>(i * 53 % 170), 100);
    const PathCurvePoint* p = path.GetComputed();
    const int32_t n = path.GetComputedCount();
    for (int k = 1; k < 200; ++k) {
        const float t = static_cast<float>(k) / 200.0f;
        const float l = t * path.GetLength();
        // The last segment is the answer when no later point lies beyond l. Otherwise it is the
        // segment before the first point that does.
        int32_t i = n - 2;
        for (int32_t j = 1; j <= n - 2; ++j)
            if (l < p[j].distance) {
                i = j - 1;
                break;
            }
        // Coincident points give a span of 0, which must not be divided by.
        const float span = p[i + 1].distance - p[i].distance;
        const float expected = span == 0 ? p[i].x : p[i].x + (l - p[i].distance) * (p[i + 1].x - p[i].x) / span;
        // Compared exactly, so the expected value has to be computed in the same order,
        // multiplying before dividing.
        EXPECT_EQ(path.XPosition(t), expected) << t;
    }
}

// Lookups that start from a segment hint (any hint, including ones far from
// the answer, before the first or past the last segment) give exactly the
// bisection's answer, and leave a segment that holds the position; so does a
// follower's lookup from any segment in range. Positions fall on computed
// points, just either side of them and just below the end.
TEST(PathPosition, EverySegmentHintGivesTheBisectionsAnswer) {
    CPath coincident;  // open, with a segment of length 0
    coincident.SetClosed(false);
    for (auto [x, s] : {std::pair{0.0f, 1.0f}, {10, 2}, {10, 3}, {20, 4}, {35, 5}}) coincident.AddPoint(x, 0, s);
    CPath circle;  // smooth and closed, segments of a few units
    circle.SetKind(PATH_KIND_SMOOTH);
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 3.1415927f / 6.0f;
        circle.AddPoint(320.0f + 200.0f * std::cos(a), 240.0f + 200.0f * std::sin(a), i % 2 ? 50.0f : 100.0f);
    }
    CPath single;  // one segment
    single.SetClosed(false);
    single.AddPoint(3, 4, 10);
    single.AddPoint(-5, 9, 70);
    for (const CPath* path : {&coincident, &circle, &single}) {
        // Segment i runs from point i to point i + 1, so the last one is the count less 2. For the
        // path with one segment that is 0.
        const int32_t last = path->GetComputedCount() - 2;
        const PathCurvePoint* p = path->GetComputed();
        std::vector<float> ts = {std::nextafter(1.0f, 0.0f), 1e-7f, 0.5f, 0.3f};
        for (int32_t j = 0; j <= last + 1; ++j) {
            const float t = p[j].distance / path->GetLength();
            // The neighbouring floats on either side of a point's position are where a wrong
            // comparison would pick the wrong segment.
            for (float u : {std::nextafter(t, 0.0f), t, std::nextafter(t, 1.0f)})
                if (u > 0.0f && u < 1.0f) ts.push_back(u);
        }
        for (float t : ts) {
            float x, y, speed;
            path->GetPosition(t, &x, &y, &speed);
            const float l = t * path->GetLength();
            // A segment holds its start but not its end. The first has no lower bound and the last
            // no upper one, so that rounding cannot leave a position without a segment. A segment
            // of length 0 between others holds nothing.
            auto holds = [&](int32_t i) {
                return i >= 0 && i <= last && (i == 0 || l >= p[i].distance) && (i == last || l < p[i + 1].distance);
            };
            for (int32_t hint = -1; hint <= last + 3; ++hint) {
                int32_t segment = hint;
                float hx, hy, hs;
                path->GetPosition(t, &hx, &hy, &hs, &segment);
                // Bits are compared, not values, so that +0 and -0 count as different.
                ASSERT_EQ(std::bit_cast<uint32_t>(hx), std::bit_cast<uint32_t>(x)) << t << " from " << hint;
                ASSERT_EQ(std::bit_cast<uint32_t>(hy), std::bit_cast<uint32_t>(y)) << t << " from " << hint;
                ASSERT_EQ(std::bit_cast<uint32_t>(hs), std::bit_cast<uint32_t>(speed)) << t << " from " << hint;
                ASSERT_TRUE(holds(segment)) << t << " from " << hint;
                // The follower's lookup takes a starting segment in range only, so hints outside
                // 0..last are kept from it.
                if (hint < 0 || hint > last) continue;
                // The call above has overwritten the hint with its answer, so it is set again.
                segment = hint;
                const PathSample found = path->GetFollowerPosition(t, &segment);
                ASSERT_EQ(std::bit_cast<uint32_t>(found.x), std::bit_cast<uint32_t>(x)) << t << " from " << hint;
                ASSERT_EQ(std::bit_cast<uint32_t>(found.y), std::bit_cast<uint32_t>(y)) << t << " from " << hint;
                ASSERT_EQ(std::bit_cast<uint32_t>(found.speed), std::bit_cast<uint32_t>(speed)) << t << " from " << hint;
                ASSERT_TRUE(holds(segment)) << t << " from " << hint;
            }
        }
    }
}

TEST(PathTransform, MirrorFlipRotateAndScaleTurnAboutTheCentre) {
    CPath path;
    path.SetClosed(false);
    path.AddPoint(10, 0, 5);
    path.AddPoint(30, 8, 6);
    // The centre is the middle of the points' extent: x 10 and 30 swap about 20, and below y 0 and
    // 8 swap about 4. Speeds stay with their points.
    path.Mirror();
    EXPECT_EQ(path.GetPoint(0).x, 30);
    EXPECT_EQ(path.GetPoint(1).x, 10);
    path.Flip();
    EXPECT_EQ(path.GetPoint(0).y, 8);
    EXPECT_EQ(path.GetPoint(1).y, 0);
    EXPECT_EQ(path.GetPoint(0).speed, 5);

    CPath turn;
    turn.AddPoint(0, 0, 1);
    turn.AddPoint(10, 0, 1);
    // About the centre (5, 0), the left point goes to (5, 5) and the right one to (5, -5). With y
    // growing downwards this is a counter-clockwise turn on the screen.
    turn.Rotate(90);
    EXPECT_NEAR(turn.GetPoint(0).x, 5, 1e-5);
    EXPECT_NEAR(turn.GetPoint(0).y, 5, 1e-5);
    EXPECT_NEAR(turn.GetPoint(1).x, 5, 1e-5);
    EXPECT_NEAR(turn.GetPoint(1).y, -5, 1e-5);
    turn.Scale(2, 3);
    // Scaling keeps the centre too: the offset of 5 in y becomes 5 * 3 = 15.
    EXPECT_NEAR(turn.GetPoint(0).y, 15, 1e-5);
    turn.Shift(1, 2);
    EXPECT_NEAR(turn.GetPoint(1).x, 6, 1e-5);
}

TEST(PathPoints, EditingOutsideTheRangeDoesNothingAndAppendingItselfDoubles) {
    CPath path;
    path.SetClosed(false);
    for (int i = 0; i < 7; ++i) path.AddPoint(static_cast<float>(i), 0, 100);  // grows past the first 6
    path.InsertPoint(8, 99, 99, 1);
    path.InsertPoint(-1, 99, 99, 1);
    path.ChangePoint(7, 99, 99, 1);
    path.DeletePoint(7);
    EXPECT_EQ(path.GetCount(), 7);
    // Seven points one unit apart; an edit that slipped through at 99 would lengthen the path.
    EXPECT_FLOAT_EQ(path.GetLength(), 6);
    path.InsertPoint(0, -1, 0, 100);
    path.DeletePoint(3);
    EXPECT_EQ(path.GetPoint(0).x, -1);
    // After the insertion the points are -1, 0, 1, 2, 3 and so on, so deleting index 3 removes the
    // 2 and the 3 moves into its place.
    EXPECT_EQ(path.GetPoint(3).x, 3);
    // Reading outside the range gives a default point, with x 0 and speed 1.
    EXPECT_EQ(path.GetPoint(99).speed, 1);
    EXPECT_EQ(path.GetPoint(-1).x, 0);
    // Source and target are the same array here, so the number of points to copy must be fixed
    // before it grows. The copy starts at index 7 with the old first point.
    path.Append(&path);
    EXPECT_EQ(path.GetCount(), 14);
    EXPECT_EQ(path.GetPoint(7).x, -1);
    path.Append(nullptr);
    path.Reverse();
    EXPECT_EQ(path.GetPoint(0).x, 6);
    path.Clear();
    EXPECT_EQ(path.GetCount(), 0);
    EXPECT_EQ(path.GetLength(), 0);
    // A cleared path can be filled again.
    path.AddPoint(1, 2, 3);
    EXPECT_EQ(path.GetCount(), 1);
}

}  // namespace
