// The skeleton runtime's bounds (bounding-box polygons in world space with
// point and segment tests) and clipping of triangles by a clipping polygon,
// convex or concave (cut into triangles first).
//   ---- Bounds
//   ---- Clipping
#include "Animation/SkeletonRuntime.h"

#include <algorithm>
#include <cmath>

namespace skel {

// ---- Bounds

void SkeletonBounds::Update(const Skeleton& skeleton, bool updateAabb) {
    // Rebuilds both lists from the slots that now show a bounding box. Entry i of one list belongs
    // to entry i of the other, so they must be filled together. Pointers handed out earlier by
    // ContainsPoint or IntersectsSegment point into polygons and must not be kept across this
    // call.
    boundingBoxes.clear();
    size_t used = 0;
    for (const Slot& slot : skeleton.slots) {
        if (!slot.attachment || slot.attachment->type != ATTACHMENT_BOUNDING_BOX) continue;
        auto* box = static_cast<BoundingBoxAttachment*>(slot.attachment);
        boundingBoxes.push_back(box);
        // The vectors of the previous call are refilled rather than freed, so a steady number of
        // boxes reuses their storage; the resize after the loop drops the surplus.
        if (polygons.size() <= used) polygons.emplace_back();
        std::vector<float>& polygon = polygons[used++];
        polygon.resize(static_cast<size_t>(box->worldVerticesLength));
        box->ComputeWorldVertices(slot, polygon.data());
    }
    polygons.resize(used);
    // Without the flag the box keeps the values of an earlier call, though the polygons have
    // changed.
    if (!updateAabb) return;
    minX = minY = 1e30f;
    maxX = maxY = -1e30f;
    for (const std::vector<float>& polygon : polygons)
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            minX = std::min(minX, polygon[i]), maxX = std::max(maxX, polygon[i]);
            minY = std::min(minY, polygon[i + 1]), maxY = std::max(maxY, polygon[i + 1]);
        }
    // With no polygon the inverted start values would remain, so the box collapses to the origin.
    if (polygons.empty()) minX = minY = maxX = maxY = 0;
}

// Even-odd test: counts the edges crossed to the left of the point, an odd count meaning inside.
// For the square (0,0), (4,0), (4,4), (0,4) and the point (2,2), the edge at x = 0 flips the
// result and the one at x = 4 does not, giving true.
bool PolygonContainsPoint(const std::vector<float>& polygon, float x, float y) {
    const size_t n = polygon.size() / 2;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = polygon[2 * i], yi = polygon[2 * i + 1];
        const float xj = polygon[2 * j], yj = polygon[2 * j + 1];
        // The strict comparison on both ends puts a vertex lying exactly at y on one side only, so
        // the two edges sharing it are not miscounted. It also skips horizontal edges, which keeps
        // yj - yi from being zero in the division.
        if ((yi < y) != (yj < y) && xi + (y - yi) / (yj - yi) * (xj - xi) < x) inside = !inside;
    }
    return inside;
}

namespace {
float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Each d tells on which side of one segment an end of the other lies. Opposite signs in both pairs
// mean a true crossing; a zero means the end is on the line, and then the range check decides. For
// (0,0)-(4,0) against (2,0)-(2,3), d1 = 6, d2 = -6, d3 = 0 and d4 = 12, so only the touch test on
// d3 reports the hit.
bool SegmentsCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    const float d1 = Cross(x4 - x3, y4 - y3, x1 - x3, y1 - y3);
    const float d2 = Cross(x4 - x3, y4 - y3, x2 - x3, y2 - y3);
    const float d3 = Cross(x2 - x1, y2 - y1, x3 - x1, y3 - y1);
    const float d4 = Cross(x2 - x1, y2 - y1, x4 - x1, y4 - y1);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto on = [](float ax, float ay, float bx, float by, float px, float py, float d) {
        return d == 0 && std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py &&
               py <= std::max(ay, by);
    };
    return on(x3, y3, x4, y4, x1, y1, d1) || on(x3, y3, x4, y4, x2, y2, d2) || on(x1, y1, x2, y2, x3, y3, d3) ||
           on(x1, y1, x2, y2, x4, y4, d4);
}
}  // namespace

// Tests the outline only: a segment lying wholly inside the polygon gives false.
bool PolygonIntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2) {
    const size_t n = polygon.size() / 2;
    if (n < 2) return false;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        if (SegmentsCross(polygon[2 * j], polygon[2 * j + 1], polygon[2 * i], polygon[2 * i + 1], x1, y1, x2, y2))
            return true;
    return false;
}

const std::vector<float>* SkeletonBounds::ContainsPoint(float x, float y) const {
    for (const std::vector<float>& polygon : polygons)
        if (polygon.size() >= 6 && PolygonContainsPoint(polygon, x, y)) return &polygon;
    return nullptr;
}

const std::vector<float>* SkeletonBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const {
    for (const std::vector<float>& polygon : polygons)
        if (PolygonIntersectsSegment(polygon, x1, y1, x2, y2)) return &polygon;
    return nullptr;
}

// ---- Clipping

namespace {
// Shoelace sum, signed by the winding: (0,0), (4,0), (4,4) gives 8, and the same corners reversed
// give -8.
float Area(const std::vector<float>& p) {
    float area = 0;
    const size_t n = p.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) area += p[2 * j] * p[2 * i + 1] - p[2 * i] * p[2 * j + 1];
    return area / 2;
}

// Ear clipping of a simple polygon with positive area into triangles.
std::vector<std::vector<float>> Triangulate(const std::vector<float>& p) {
    std::vector<std::vector<float>> out;
    std::vector<size_t> index;
    for (size_t i = 0; i < p.size() / 2; ++i) index.push_back(i);
    // X and Y take positions in the list of remaining vertices, not in p, so their meaning shifts
    // after each erase.
    auto X = [&](size_t i) { return p[2 * index[i]]; };
    auto Y = [&](size_t i) { return p[2 * index[i] + 1]; };
    size_t guard = 0;
    while (index.size() > 3 && guard++ < 10000) {
        const size_t n = index.size();
        bool clipped = false;
        for (size_t i = 0; i < n && !clipped; ++i) {
            const size_t a = (i + n - 1) % n, b = i, c = (i + 1) % n;
            if (Cross(X(b) - X(a), Y(b) - Y(a), X(c) - X(b), Y(c) - Y(b)) <= 0) continue;  // reflex
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                if (k == a || k == b || k == c) continue;
                const float px = X(k), py = Y(k);
                // A vertex on the border counts as inside and blocks the ear. For (0,0), (4,0),
                // (1,1), (0,4) the corner (0,0) is refused because (1,1) lies within its triangle;
                // (4,0) is cut off next, leaving (0,0), (1,1), (0,4).
                if (Cross(X(b) - X(a), Y(b) - Y(a), px - X(a), py - Y(a)) >= 0 &&
                    Cross(X(c) - X(b), Y(c) - Y(b), px - X(b), py - Y(b)) >= 0 &&
                    Cross(X(a) - X(c), Y(a) - Y(c), px - X(c), py - Y(c)) >= 0)
                    empty = false;
            }
            if (!empty) continue;
            out.push_back({X(a), Y(a), X(b), Y(b), X(c), Y(c)});
            // Must follow the push, which still reads the corner through index.
            index.erase(index.begin() + static_cast<std::ptrdiff_t>(b));
            clipped = true;
        }
        if (!clipped) break;  // degenerate: what is left stays uncut
    }
    if (index.size() == 3) out.push_back({X(0), Y(0), X(1), Y(1), X(2), Y(2)});
    return out;
}

// Expects counter-clockwise order, as a right turn at any corner fails it; collinear corners pass.
bool Convex(const std::vector<float>& p) {
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n, k = (i + 2) % n;
        if (Cross(p[2 * j] - p[2 * i], p[2 * j + 1] - p[2 * i + 1], p[2 * k] - p[2 * j], p[2 * k + 1] - p[2 * j + 1]) < 0)
            return false;
    }
    return true;
}

// Sutherland-Hodgman: the polygon cut by a convex, counter-clockwise clip.
std::vector<float> ClipConvex(std::vector<float> polygon, const std::vector<float>& clip) {
    const size_t n = clip.size() / 2;
    // Each clip edge keeps what lies on its left and hands the result to the next edge. Fewer than
    // three vertices end the loop early, so callers must check the size of the result.
    for (size_t e = 0; e < n && polygon.size() >= 6; ++e) {
        const float ax = clip[2 * e], ay = clip[2 * e + 1];
        const float bx = clip[2 * ((e + 1) % n)], by = clip[2 * ((e + 1) % n) + 1];
        std::vector<float> out;
        const size_t m = polygon.size() / 2;
        for (size_t i = 0; i < m; ++i) {
            const float px = polygon[2 * i], py = polygon[2 * i + 1];
            const float qx = polygon[2 * ((i + 1) % m)], qy = polygon[2 * ((i + 1) % m) + 1];
            const float sp = Cross(bx - ax, by - ay, px - ax, py - ay);
            const float sq = Cross(bx - ax, by - ay, qx - ax, qy - ay);
            if (sp >= 0) out.insert(out.end(), {px, py});
            if ((sp >= 0) != (sq >= 0)) {
                // The sides differ here, so sp - sq is not zero. With sp = 3 and sq = -1, t is
                // 0.75, three quarters of the way from p to q.
                const float t = sp / (sp - sq);
                out.insert(out.end(), {px + (qx - px) * t, py + (qy - py) * t});
            }
        }
        polygon = std::move(out);
    }
    return polygon;
}
}  // namespace

void SkeletonClipping::ClipStart(const Slot& slot, const ClippingAttachment* clip) {
    // While a clip is active a further one is ignored, so clips do not nest; fewer than three
    // vertices start no clip.
    if (m_clipAttachment || !clip || clip->worldVerticesLength < 6) return;
    std::vector<float> polygon(static_cast<size_t>(clip->worldVerticesLength));
    clip->ComputeWorldVertices(slot, polygon.data());
    // Convex, Triangulate and ClipConvex all rely on positive area, and a mirroring transform can
    // turn the winding round, so this has to come before them.
    if (Area(polygon) < 0) {
        // Reverse into counter-clockwise order.
        const size_t n = polygon.size() / 2;
        for (size_t i = 0; i < n / 2; ++i) {
            std::swap(polygon[2 * i], polygon[2 * (n - 1 - i)]);
            std::swap(polygon[2 * i + 1], polygon[2 * (n - 1 - i) + 1]);
        }
    }
    m_convex.clear();
    if (Convex(polygon)) m_convex.push_back(polygon);
    else m_convex = Triangulate(polygon);
    m_clipAttachment = clip;
}

void SkeletonClipping::ClipEnd(const Slot& slot) {
    // A clip without an end slot matches no slot that has data and lasts until the overload
    // without arguments is called.
    if (m_clipAttachment && m_clipAttachment->endSlot == slot.data) ClipEnd();
}

void SkeletonClipping::ClipEnd() {
    m_clipAttachment = nullptr;
    m_convex.clear();
}

// Replaces the three output lists on each call. indexCount counts indices, so 6 means two
// triangles. With no active clip m_convex is empty and so is the output; check IsClipping first.
void SkeletonClipping::ClipTriangles(const float* vertices, const uint16_t* triangles, int32_t indexCount,
                                     const float* uvs) {
    clippedVertices.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
    for (int32_t t = 0; t + 2 < indexCount; t += 3) {
        const uint16_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        const float x0 = vertices[2 * i0], y0 = vertices[2 * i0 + 1];
        const float x1 = vertices[2 * i1], y1 = vertices[2 * i1 + 1];
        const float x2 = vertices[2 * i2], y2 = vertices[2 * i2 + 1];
        // Twice the signed area of the triangle and the divisor of the weights below, so flat
        // triangles are skipped.
        const float det = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
        if (det == 0) continue;
        for (const std::vector<float>& convex : m_convex) {
            std::vector<float> tri = {x0, y0, x1, y1, x2, y2};
            // Only the copy is reordered, so the pieces all wind the same way; the weights below
            // still use the source order of the corners.
            if (Area(tri) < 0) std::swap(tri[2], tri[4]), std::swap(tri[3], tri[5]);
            const std::vector<float> cut = ClipConvex(std::move(tri), convex);
            const size_t count = cut.size() / 2;
            // Indices are 16-bit: a piece that would take the total beyond 65535 vertices is left
            // out whole.
            if (count < 3 || clippedVertices.size() / 2 + count > 65535) continue;
            const uint16_t base = static_cast<uint16_t>(clippedVertices.size() / 2);
            for (size_t k = 0; k < count; ++k) {
                const float px = cut[2 * k], py = cut[2 * k + 1];
                // Barycentric texture coordinates from the source triangle.
                const float a = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / det;
                // For (0,0), (4,0), (0,4), det is 16, and the point (2,0) gets a = 0.5, b = 0.5
                // and c = 0, the middle of the first two corners' coordinates.
                const float b = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / det;
                const float c = 1 - a - b;
                clippedVertices.insert(clippedVertices.end(), {px, py});
                clippedUVs.push_back(uvs[2 * i0] * a + uvs[2 * i1] * b + uvs[2 * i2] * c);
                clippedUVs.push_back(uvs[2 * i0 + 1] * a + uvs[2 * i1 + 1] * b + uvs[2 * i2 + 1] * c);
            }
            // The piece is convex, so a fan from its first vertex covers it: five vertices give
            // the triangles 0-1-2, 0-2-3 and 0-3-4, counted from base.
            for (size_t k = 1; k + 1 < count; ++k)
                clippedTriangles.insert(clippedTriangles.end(), {base, static_cast<uint16_t>(base + k),
                                                                  static_cast<uint16_t>(base + k + 1)});
        }
    }
}

}  // namespace skel
