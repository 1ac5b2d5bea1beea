// The path class: control points, the computed points (straight or smooth,
// open or closed) with their running distances, the position lookup, the
// transformations about the centre and drawing.
//
// Sections: points; computation; position; transformations; drawing.
#include "Path/Path_Class.h"

#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
const PathPoint kDefaultPoint = {0.0f, 0.0f, 1.0f};

// A larger array holding the first `keep` elements of the old one, which is
// freed. Nothing is zero-filled: only the elements below the count are read.
template <typename T>
T* Regrow(T* old, int32_t keep, int32_t capacity) {
    auto* fresh = static_cast<T*>(
        MemoryManager::Alloc(sizeof(T) * static_cast<size_t>(capacity), __FILE__, __LINE__, false));
    if (keep > 0) std::memcpy(fresh, old, sizeof(T) * static_cast<size_t>(keep));
    MemoryManager::Free(old);
    return fresh;
}
}  // namespace

CPath::~CPath() {
    MemoryManager::Free(m_pControl);
    MemoryManager::Free(m_pComputed);
}

// ---------------------------------------------------------------------------
// Points

void CPath::GrowControl(int32_t needed) {
    if (needed <= m_controlCapacity) return;
    m_pControl = Regrow(m_pControl, m_controlCount, needed);
    m_controlCapacity = needed;
}

void CPath::LoadFromRecord(int32_t kind, bool closed, int32_t precision, const uint8_t* points, int32_t count) {
    m_kind = static_cast<uint32_t>(kind);
    m_closed = closed ? 1 : 0;
    m_precision = precision;
    MemoryManager::Free(m_pControl);
    m_pControl = nullptr;
    m_controlCapacity = 0;
    m_controlCount = 0;
    GrowControl(count);
    if (count > 0) std::memcpy(m_pControl, points, sizeof(PathPoint) * static_cast<size_t>(count));
    m_controlCount = count;
    Compute();
}

void CPath::Assign(const CPath& source) {
    if (&source == this) return;
    m_kind = source.m_kind;
    m_closed = source.m_closed;
    m_precision = source.m_precision;
    MemoryManager::Free(m_pControl);
    m_pControl = nullptr;
    m_controlCapacity = 0;
    m_controlCount = 0;
    GrowControl(source.m_controlCount);
    if (source.m_controlCount > 0)
        std::memcpy(m_pControl, source.m_pControl, sizeof(PathPoint) * static_cast<size_t>(source.m_controlCount));
    m_controlCount = source.m_controlCount;
    Compute();
}

void CPath::Clear() {
    MemoryManager::Free(m_pControl);
    MemoryManager::Free(m_pComputed);
    m_pControl = nullptr;
    m_pComputed = nullptr;
    m_controlCapacity = m_controlCount = 0;
    m_computedCapacity = m_computedCount = 0;
    Compute();
}

void CPath::SetKind(uint32_t kind) {
    m_kind = kind <= PATH_KIND_SMOOTH ? kind : PATH_KIND_STRAIGHT;
    Compute();
}

void CPath::SetClosed(bool closed) {
    m_closed = closed ? 1 : 0;
    Compute();
}

void CPath::SetPrecision(int32_t precision) {
    m_precision = std::clamp(precision, 0, PATH_MAX_PRECISION);
    Compute();
}

const PathPoint& CPath::GetPoint(int32_t index) const {
    return index >= 0 && index < m_controlCount ? m_pControl[index] : kDefaultPoint;
}

int32_t CPath::AddPoint(float x, float y, float speed) {
    InsertPoint(m_controlCount, x, y, speed);
    return m_controlCount - 1;
}

void CPath::AddPoints(const PathPoint* points, int32_t count) {
    if (count <= 0) return;
    GrowControl(m_controlCount + count);
    std::memcpy(m_pControl + m_controlCount, points, sizeof(PathPoint) * static_cast<size_t>(count));
    m_controlCount += count;
    Compute();
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || index > m_controlCount) return;
    if (m_controlCount >= m_controlCapacity) GrowControl(m_controlCount + 6);
    std::memmove(m_pControl + index + 1, m_pControl + index,
                 sizeof(PathPoint) * static_cast<size_t>(m_controlCount - index));
    m_pControl[index] = PathPoint{x, y, speed};
    ++m_controlCount;
    Compute();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || index >= m_controlCount) return;
    m_pControl[index] = PathPoint{x, y, speed};
    Compute();
}

void CPath::DeletePoint(int32_t index) {
    if (index < 0 || index >= m_controlCount) return;
    std::memmove(m_pControl + index, m_pControl + index + 1,
                 sizeof(PathPoint) * static_cast<size_t>(m_controlCount - index - 1));
    --m_controlCount;
    Compute();
}

void CPath::Append(const CPath* other) {
    if (other == nullptr || other->m_controlCount == 0) return;
    const int32_t added = other->m_controlCount;  // read first: other may be this path
    GrowControl(m_controlCount + added);
    std::memmove(m_pControl + m_controlCount, other->m_pControl, sizeof(PathPoint) * static_cast<size_t>(added));
    m_controlCount += added;
    Compute();
}

void CPath::Reverse() {
    if (m_controlCount < 2) return;
    std::reverse(m_pControl, m_pControl + m_controlCount);
    Compute();
}

// ---------------------------------------------------------------------------
// Computation

void CPath::ReserveComputed(int32_t needed) {
    if (needed <= m_computedCapacity) return;
    // Point by point the array grows 11 entries at a time; a whole list of
    // known size at once.
    // One entry more than the capacity holds the end mark.
    const int32_t capacity = std::max(needed, m_computedCapacity + 11);
    m_pComputed = Regrow(m_pComputed, m_computedCount, capacity + 1);
    m_computedCapacity = capacity;
}

void CPath::AppendComputed(float x, float y, float speed) {
    if (m_computedCount >= m_computedCapacity) ReserveComputed(m_computedCount + 1);
    m_pComputed[m_computedCount++] = PathCurvePoint{x, y, speed, 0.0f};
}

uint64_t CPath::NextVersion() {
    // Main thread only, as every path change is.
    static uint64_t s_version = 0;
    return ++s_version;
}

void CPath::Compute() {
    m_version = NextVersion();
    if (m_kind == PATH_KIND_SMOOTH) {
        ComputeCurved();
        ComputeDistances();
    } else {
        ComputeStraight();
    }
    // The end mark after the last point, which a follower's lookup may read.
    if (m_pComputed)
        m_pComputed[m_computedCount] = PathCurvePoint{0.0f, 0.0f, 0.0f, std::numeric_limits<float>::infinity()};
}

// Each distance is the previous one plus the step from the previous point,
// summed in single precision; the length is the last.
void CPath::ComputeDistances() {
    m_length = 0.0f;
    if (m_computedCount == 0) return;
    PathCurvePoint* p = m_pComputed;
    const int32_t count = m_computedCount;
    // The running sum stays in a register rather than being read back from
    // the point just written.
    float distance = 0.0f;
    p[0].distance = 0.0f;
    for (int32_t i = 1; i < count; ++i) {
        const float dx = p[i].x - p[i - 1].x;
        const float dy = p[i].y - p[i - 1].y;
        distance = distance + std::sqrt(dx * dx + dy * dy);
        p[i].distance = distance;
    }
    m_length = distance;
}

// The control points in order, and the first again when closed, with the
// distances filled in the same pass.
void CPath::ComputeStraight() {
    const int32_t n = m_controlCount;
    const int32_t total = n + (m_closed && n > 0 ? 1 : 0);
    m_computedCount = 0;
    m_length = 0.0f;
    if (total == 0) return;
    ReserveComputed(total);
    const PathPoint* c = m_pControl;
    PathCurvePoint* p = m_pComputed;
    // The previous point and the running sum stay in registers rather than
    // being read back from the point just written.
    float distance = 0.0f, px = c[0].x, py = c[0].y;
    p[0] = PathCurvePoint{px, py, c[0].speed, 0.0f};
    for (int32_t i = 1; i < total; ++i) {
        const PathPoint& point = c[i < n ? i : 0];
        const float dx = point.x - px;
        const float dy = point.y - py;
        distance = distance + std::sqrt(dx * dx + dy * dy);
        p[i] = PathCurvePoint{point.x, point.y, point.speed, distance};
        px = point.x;
        py = point.y;
    }
    m_computedCount = total;
    m_length = distance;
}

namespace {
PathPoint Mid(const PathPoint& a, const PathPoint& b) {
    return PathPoint{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.speed + b.speed) * 0.5f};
}
}  // namespace

void CPath::ComputeCurved() {
    m_computedCount = 0;
    const int32_t n = m_controlCount;
    if (n == 0) return;
    const PathPoint* p = m_pControl;
    int32_t pieces;
    if (m_closed) {
        pieces = n;
    } else {
        AppendComputed(p[0].x, p[0].y, p[0].speed);
        pieces = n - 2;
    }
    for (int32_t i = 0; i < pieces; ++i) {
        const PathPoint& a = p[i % n];
        const PathPoint& k = p[(i + 1) % n];
        const PathPoint& b = p[(i + 2) % n];
        HandlePiece(m_precision, Mid(a, k), k, Mid(k, b));
    }
    // A closed path without subdivision points has nothing to repeat: it stays empty.
    if (m_closed) {
        if (m_computedCount > 0) {
            const PathCurvePoint first = m_pComputed[0];
            AppendComputed(first.x, first.y, first.speed);
        }
    } else {
        AppendComputed(p[n - 1].x, p[n - 1].y, p[n - 1].speed);
    }
}

void CPath::HandlePiece(int32_t depth, const PathPoint& s, const PathPoint& k, const PathPoint& e) {
    if (depth == 0) return;
    const PathPoint m{((s.x + k.x) + k.x + e.x) * 0.25f, ((s.y + k.y) + k.y + e.y) * 0.25f,
                      ((s.speed + k.speed) + k.speed + e.speed) * 0.25f};
    if ((k.x - s.x) * (k.x - s.x) + (k.y - s.y) * (k.y - s.y) > 16.0f) HandlePiece(depth - 1, s, Mid(s, k), m);
    AppendComputed(m.x, m.y, m.speed);
    if ((k.x - e.x) * (k.x - e.x) + (k.y - e.y) * (k.y - e.y) > 16.0f) HandlePiece(depth - 1, m, Mid(k, e), e);
}

// ---------------------------------------------------------------------------
// Position

int32_t CPath::FindSegment(float l) const {
    // The first j in 1..count-2 with l < distance[j] gives j - 1, none gives
    // count - 2; the distances never decrease, so a bisection finds it.
    const PathCurvePoint* p = m_pComputed;
    const PathCurvePoint* first = p + 1;
    const PathCurvePoint* last = p + (m_computedCount - 1);
    const PathCurvePoint* found =
        std::upper_bound(first, last, l, [](float value, const PathCurvePoint& point) { return value < point.distance; });
    return found == last ? m_computedCount - 2 : static_cast<int32_t>(found - p) - 1;
}

void CPath::GetPosition(float t, float* x, float* y, float* speed) const {
    int32_t segment = -1;  // no hint: bisect
    GetPosition(t, x, y, speed, &segment);
}

void CPath::GetPositionSearch(float t, float* x, float* y, float* speed, int32_t* segment) const {
    *x = 0.0f;
    *y = 0.0f;
    *speed = 100.0f;
    if (m_computedCount == 0) return;
    const PathCurvePoint* p = m_pComputed;
    auto take = [&](const PathCurvePoint& point) {
        *x = point.x;
        *y = point.y;
        *speed = point.speed;
    };
    if (m_computedCount == 1 || m_length == 0.0f) return take(p[0]);
    if (t <= 0.0f) return take(p[0]);
    if (t >= 1.0f) return take(p[m_computedCount - 1]);
    const float l = t * m_length;
    // Segment i holds l when l is at or past its start (or i is the first)
    // and before its end (or i is the last): exactly the segment the
    // bisection finds, as the distances never decrease. A length that is not
    // a number (a point that is not) leaves the distances unordered: bisect.
    const int32_t lastSegment = m_computedCount - 2;
    auto holds = [&](int32_t i) {
        return i >= 0 && i <= lastSegment && (i == 0 || l >= p[i].distance) &&
               (i == lastSegment || l < p[i + 1].distance);
    };
    int32_t i = *segment;
    if (i < 0 || std::isnan(l)) {
        i = FindSegment(l);
    } else if (!holds(i)) {
        // A follower moves a little each step: the next segment or the one
        // before are the likely ones.
        if (holds(i + 1))
            i = i + 1;
        else if (holds(i - 1))
            i = i - 1;
        else
            i = FindSegment(l);
    }
    *segment = i;
    const PathSample found = Interpolate(p + i, l);
    *x = found.x;
    *y = found.y;
    *speed = found.speed;
}

PathSample CPath::SearchPosition(float t, int32_t* segment) const {
    PathSample found;
    GetPositionSearch(t, &found.x, &found.y, &found.speed, segment);
    return found;
}

float CPath::XPosition(float t) const {
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return x;
}

float CPath::YPosition(float t) const {
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return y;
}

float CPath::SpeedPosition(float t) const {
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return speed;
}

// ---------------------------------------------------------------------------
// Transformations

void CPath::Shift(float dx, float dy) {
    for (int32_t i = 0; i < m_controlCount; ++i) {
        m_pControl[i].x += dx;
        m_pControl[i].y += dy;
    }
    Compute();
}

void CPath::Centre(float* cx, float* cy) const {
    float minX = 100000000.0f, maxX = -100000000.0f, minY = 100000000.0f, maxY = -100000000.0f;
    for (int32_t i = 0; i < m_controlCount; ++i) {
        minX = std::min(minX, m_pControl[i].x);
        maxX = std::max(maxX, m_pControl[i].x);
        minY = std::min(minY, m_pControl[i].y);
        maxY = std::max(maxY, m_pControl[i].y);
    }
    *cx = (minX + maxX) * 0.5f;
    *cy = (minY + maxY) * 0.5f;
}

void CPath::Mirror() {
    float cx, cy;
    Centre(&cx, &cy);
    for (int32_t i = 0; i < m_controlCount; ++i) m_pControl[i].x = cx - (m_pControl[i].x - cx);
    Compute();
}

void CPath::Flip() {
    float cx, cy;
    Centre(&cx, &cy);
    for (int32_t i = 0; i < m_controlCount; ++i) m_pControl[i].y = cy - (m_pControl[i].y - cy);
    Compute();
}

void CPath::Rotate(float degrees) {
    float cx, cy;
    Centre(&cx, &cy);
    const float theta = degrees * 3.1415927f / 180.0f;
    const float c = std::cos(theta), s = std::sin(theta);
    for (int32_t i = 0; i < m_controlCount; ++i) {
        const float dx = m_pControl[i].x - cx, dy = m_pControl[i].y - cy;
        m_pControl[i].x = cx + dx * c + dy * s;
        m_pControl[i].y = cy + dy * c - dx * s;
    }
    Compute();
}

void CPath::Scale(float xscale, float yscale) {
    float cx, cy;
    Centre(&cx, &cy);
    for (int32_t i = 0; i < m_controlCount; ++i) {
        m_pControl[i].x = cx + (m_pControl[i].x - cx) * xscale;
        m_pControl[i].y = cy + (m_pControl[i].y - cy) * yscale;
    }
    Compute();
}

// ---------------------------------------------------------------------------
// Drawing

void CPath::Draw(bool absolute, float x, float y) const {
    float x0, y0, unused;
    GetPosition(0.0f, &x0, &y0, &unused);
    const float ox = absolute ? 0.0f : x0;
    const float oy = absolute ? 0.0f : y0;
    const float quarter = std::nearbyint(m_length * 0.25f);
    // One reservation holds the strip: a longer path is drawn with fewer,
    // longer segments rather than converting an out-of-range count.
    const float most = static_cast<float>(VertexBatch_MaxVerts() - 1);
    if (!(quarter > 0.0f)) return;
    const int32_t n = static_cast<int32_t>(std::min(quarter, most));
    const int32_t v = m_closed ? n + 1 : n;
    auto* vertex = static_cast<Vertex16*>(VertexBatch_Alloc(PRIM_LINESTRIP, nullptr, kLayoutColour, v));
    const uint32_t colour = GR_Draw_GetColour();
    const float step = 1.0f / static_cast<float>(v);
    float t = 0.0f;
    for (int32_t k = 0; k < v; ++k) {
        float px, py;
        GetPosition(t, &px, &py, &unused);
        vertex[k] = Vertex16{x - ox + px, y - oy + py, GR_Depth, colour};
        t += step;
    }
}
