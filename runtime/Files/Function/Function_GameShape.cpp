// The point-in-shape built-ins. The rectangle and circle tests read and
// compute in single precision, the triangle tests in double precision (the
// separating-axis step in single precision).
#include "Function/Function_GameShape.h"

#include "Code/Code_FunctionArgs.h"
#include "Base/Code_Value.h"
#include "Base/Function_Result.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers whether points and rectangles lie in rectangles, triangles and circles. The handlers
// read plain coordinates and touch neither self nor other, so a result depends on the arguments
// alone. The rectangle tests first look at corners or at the nearest point, and only then settle
// the cases where no corner is inside but the shapes still cross. Edges count as inside for boxes
// and circles; the triangle tests are stricter.
inline bool InBox(float x, float y, float left, float top, float right, float bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

// Left squared so that F_RectangleInCircle can compare with the squared radius and needs no root.
inline float DistanceSquared(float x, float y, float cx, float cy) {
    float dx = x - cx;
    float dy = y - cy;
    return dx * dx + dy * dy;
}

// Whether the projections of the triangle and the rectangle's corners on the
// axis are apart (touching counts as apart).
bool SeparatedOnAxis(float ax, float ay, const float* tx, const float* ty, const float* rx, const float* ry) {
    float triMin = tx[0] * ax + ty[0] * ay;
    // Starting from the first vertex rather than from 0 keeps the range right when all projections
    // are above or below 0.
    float triMax = triMin;
    for (int i = 1; i < 3; ++i) {
        float p = tx[i] * ax + ty[i] * ay;
        triMin = std::min(triMin, p);
        triMax = std::max(triMax, p);
    }
    float rectMin = rx[0] * ax + ry[0] * ay;
    float rectMax = rectMin;
    for (int i = 1; i < 4; ++i) {
        float p = rx[i] * ax + ry[i] * ay;
        rectMin = std::min(rectMin, p);
        rectMax = std::max(rectMax, p);
    }
    // Because of <=, a triangle range of 0 to 10 and a rectangle range of 10 to 20 are apart: 10
    // <= 10.
    return rectMax <= triMin || triMax <= rectMin;
}

}  // namespace

// Writes the point as the first vertex plus u times one edge and v times the other, solved from
// dot products. For (0,0), (4,0), (0,4) and the point (1,1): aa and bb are 16, ab is 0, aw and bw
// are 4, so u and v are both 64/256 = 0.25 and the point is inside. The winding order of the
// vertices does not matter.
bool Shape_PointInTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3, double y3) {
    double ax = x2 - x1, ay = y2 - y1;
    double bx = x3 - x1, by = y3 - y1;
    double wx = px - x1, wy = py - y1;
    double aa = ax * ax + ay * ay;
    double ab = ax * bx + ay * by;
    double aw = ax * wx + ay * wy;
    double bb = bx * bx + by * by;
    double bw = bx * wx + by * wy;
    double inv = 1.0 / (aa * bb - ab * ab);
    // Vertices on one line make the divisor 0 and inv infinite; this test turns that into false
    // before u and v are computed.
    if (!std::isfinite(inv)) return false;
    double u = (bb * aw - ab * bw) * inv;
    double v = (aa * bw - ab * aw) * inv;
    // The strict < leaves out the far edge: in the example above (2,2) gives 0.5 + 0.5 = 1 and is
    // outside, while u = 0 or v = 0 still counts.
    return u >= 0.0 && v >= 0.0 && u + v < 1.0;
}

void F_PointInRectangle(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float px = QBGetFloat(argc, args, 0);
    float py = QBGetFloat(argc, args, 1);
    float x1 = QBGetFloat(argc, args, 2);
    float y1 = QBGetFloat(argc, args, 3);
    float x2 = QBGetFloat(argc, args, 4);
    float y2 = QBGetFloat(argc, args, 5);
    // The corners are used as given, without sorting, so the caller must pass left and top first;
    // with x1 above x2 no point matches.
    Result_SetReal(result, InBox(px, py, x1, y1, x2, y2) ? 1.0 : 0.0);
}

void F_RectangleInRectangle(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float v[8];
    for (int i = 0; i < 8; ++i) v[i] = QBGetFloat(argc, args, i);
    // Both rectangles are sorted first, so any two opposite corners may be given in either order.
    float sl = std::min(v[0], v[2]), sr = std::max(v[0], v[2]);
    float st = std::min(v[1], v[3]), sb = std::max(v[1], v[3]);
    float dl = std::min(v[4], v[6]), dr = std::max(v[4], v[6]);
    float dt = std::min(v[5], v[7]), db = std::max(v[5], v[7]);
    int inside = static_cast<int>(InBox(sl, st, dl, dt, dr, db)) + static_cast<int>(InBox(sr, st, dl, dt, dr, db)) +
                 static_cast<int>(InBox(sr, sb, dl, dt, dr, db)) + static_cast<int>(InBox(sl, sb, dl, dt, dr, db));
    // No corner inside does not yet mean apart. A source from (0,0) to (10,10) around a target
    // from (2,2) to (4,4) has none inside, yet answers 2. Rectangles that only share an edge
    // answer 2 as well, since the comparisons for apart are strict.
    double answer;
    if (inside == 4)
        answer = 1.0;
    else if (inside > 0)
        answer = 2.0;
    else
        answer = (sr < dl || sl > dr || sb < dt || st > db) ? 0.0 : 2.0;
    Result_SetReal(result, answer);
}

void F_PointInTriangle(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double v[8];
    for (int i = 0; i < 8; ++i) v[i] = QBGetReal(argc, args, i);
    Result_SetReal(result, Shape_PointInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) ? 1.0 : 0.0);
}

void F_RectangleInTriangle(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double v[10];
    for (int i = 0; i < 10; ++i) v[i] = QBGetReal(argc, args, i);
    // The corners are built from two opposite points, so the order of those points does not change
    // the answer.
    const double cornerX[4] = {v[0], v[2], v[2], v[0]};
    const double cornerY[4] = {v[1], v[1], v[3], v[3]};
    int inside = 0;
    for (int i = 0; i < 4; ++i)
        inside += Shape_PointInTriangle(cornerX[i], cornerY[i], v[4], v[5], v[6], v[7], v[8], v[9]) ? 1 : 0;
    if (inside == 4) {
        Result_SetReal(result, 1.0);
        return;
    }
    if (inside > 0) {
        Result_SetReal(result, 2.0);
        return;
    }
    // No corner inside: apart unless no axis separates them.
    float rx[4], ry[4];
    for (int i = 0; i < 4; ++i) {
        rx[i] = static_cast<float>(cornerX[i]);
        ry[i] = static_cast<float>(cornerY[i]);
    }
    const float tx[3] = {static_cast<float>(v[4]), static_cast<float>(v[6]), static_cast<float>(v[8])};
    const float ty[3] = {static_cast<float>(v[5]), static_cast<float>(v[7]), static_cast<float>(v[9])};
    // The two axes of the rectangle and the normals of the three triangle edges. Their lengths are
    // not normalised, as both shapes are scaled alike. Two equal vertices give a zero axis on
    // which everything projects to 0, which counts as apart.
    const float axes[5][2] = {
        {0.0f, 1.0f},
        {1.0f, 0.0f},
        {-(ty[1] - ty[0]), tx[1] - tx[0]},
        {-(ty[2] - ty[1]), tx[2] - tx[1]},
        {-(ty[0] - ty[2]), tx[0] - tx[2]},
    };
    // For convex shapes one separating axis is proof enough, so the first one found ends the
    // search.
    for (const auto& axis : axes) {
        if (SeparatedOnAxis(axis[0], axis[1], tx, ty, rx, ry)) {
            Result_SetReal(result, 0.0);
            return;
        }
    }
    // Reached, for example, when the triangle lies wholly within the rectangle.
    Result_SetReal(result, 2.0);
}

void F_PointInCircle(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float px = QBGetFloat(argc, args, 0);
    float py = QBGetFloat(argc, args, 1);
    float cx = QBGetFloat(argc, args, 2);
    float cy = QBGetFloat(argc, args, 3);
    float radius = QBGetFloat(argc, args, 4);
    // The root is never below 0, so a negative radius holds no point.
    Result_SetReal(result, std::sqrt(DistanceSquared(px, py, cx, cy)) <= radius ? 1.0 : 0.0);
}

void F_RectangleInCircle(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float rx1 = QBGetFloat(argc, args, 0);
    float ry1 = QBGetFloat(argc, args, 1);
    float rx2 = QBGetFloat(argc, args, 2);
    float ry2 = QBGetFloat(argc, args, 3);
    float cx = QBGetFloat(argc, args, 4);
    float cy = QBGetFloat(argc, args, 5);
    float radius = QBGetFloat(argc, args, 6);
    float r2 = radius * radius;
    // The rectangle's point nearest the centre.
    float nx = std::min(rx2, std::max(cx, rx1));
    // Clamping the centre to the rectangle gives the nearest point, provided the first corner is
    // the smaller one. For a rectangle from (0,0) to (10,10) and a centre at (15,5) it is (10,5),
    // with a squared distance of 25: a radius of 5 just touches.
    float ny = std::min(ry2, std::max(cy, ry1));
    // Written as a negated <= so that a comparison with NaN also answers 0.
    if (!(DistanceSquared(nx, ny, cx, cy) <= r2)) {
        Result_SetReal(result, 0.0);
        return;
    }
    // A circle is convex, so four corners inside mean that the whole rectangle is inside.
    bool all = DistanceSquared(rx1, ry1, cx, cy) <= r2 && DistanceSquared(rx2, ry1, cx, cy) <= r2 &&
               DistanceSquared(rx2, ry2, cx, cy) <= r2 && DistanceSquared(rx1, ry2, cx, cy) <= r2;
    Result_SetReal(result, all ? 1.0 : 2.0);
}
