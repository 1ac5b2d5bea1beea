// Stands in for the path table and path class until paths are built: paths
// added at run time, followed as straight segments (smooth paths are not
// computed).
#include "MemoryManager.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace {
// Keeps run-time paths in one function-local vector, created on first use, whose position is the
// path index. Each change to a path's points or closed flag ends in Compute, which rebuilds the
// polyline with running distances. GetPosition then turns a fraction of the total length into a
// point on that polyline, and XPosition and YPosition go through it. The vector holds owning raw
// pointers, which Path_ResetAll deletes.
std::vector<CPath*>& Table() {
    static std::vector<CPath*> table;
    return table;
}
}  // namespace

CPath::~CPath() {
    MemoryManager::Free(m_pControl);
    MemoryManager::Free(m_pComputed);
}

int32_t CPath::AddPoint(float x, float y, float speed) {
    // Room is added six points at a time, so the array moves on the first, seventh and thirteenth
    // point rather than on each call.
    if (m_controlCount == m_controlCapacity) {
        m_controlCapacity = m_controlCount + 6;
        m_pControl = static_cast<PathPoint*>(MemoryManager::Realloc(
            m_pControl, sizeof(PathPoint) * static_cast<size_t>(m_controlCapacity), __FILE__, __LINE__));
    }
    m_pControl[m_controlCount++] = PathPoint{x, y, speed};
    Compute();
    return m_controlCount - 1;
}

// The points must not lie in this path's own control array, because growing it may move that array
// before they are copied.
void CPath::AddPoints(const PathPoint* points, int32_t count) {
    if (count <= 0) return;
    if (m_controlCount + count > m_controlCapacity) {
        m_controlCapacity = m_controlCount + count;
        m_pControl = static_cast<PathPoint*>(MemoryManager::Realloc(
            m_pControl, sizeof(PathPoint) * static_cast<size_t>(m_controlCapacity), __FILE__, __LINE__));
    }
    for (int32_t i = 0; i < count; ++i) m_pControl[m_controlCount++] = points[i];
    Compute();
}

void CPath::Clear() {
    MemoryManager::Free(m_pControl);
    MemoryManager::Free(m_pComputed);
    m_pControl = nullptr;
    m_pComputed = nullptr;
    m_controlCapacity = m_controlCount = 0;
    m_computedCapacity = m_computedCount = 0;
    // With no points left this allocates nothing; it brings the length back to 0.
    Compute();
}

void CPath::SetKind(uint32_t kind) {
    // The kind is only stored: Compute does not read it, so both kinds give the same polyline.
    m_kind = kind <= 1 ? kind : 0;
    Compute();
}

// The reference points into the control array, so it holds only until that array grows or is
// cleared.
const PathPoint& CPath::GetPoint(int32_t index) const {
    static const PathPoint kDefault{0.0f, 0.0f, 1.0f};
    return index >= 0 && index < m_controlCount ? m_pControl[index] : kDefault;
}

void CPath::SetClosed(bool closed) {
    m_closed = closed ? 1 : 0;
    Compute();
}

void CPath::Compute() {
    // A closed path needs one more computed point to return to its start: three control points
    // give four.
    const int32_t needed = m_controlCount + (m_closed && m_controlCount > 0 ? 1 : 0);
    if (needed > m_computedCapacity) {
        m_computedCapacity = needed + 11;
        m_pComputed = static_cast<PathCurvePoint*>(MemoryManager::Realloc(
            m_pComputed, sizeof(PathCurvePoint) * static_cast<size_t>(m_computedCapacity), __FILE__, __LINE__));
    }
    m_computedCount = 0;
    for (int32_t i = 0; i < m_controlCount; ++i)
        m_pComputed[m_computedCount++] = PathCurvePoint{m_pControl[i].x, m_pControl[i].y, m_pControl[i].speed, 0.0f};
    // The closing point copies the first one's speed too, so the speed also runs back to its
    // starting value along the last side.
    if (m_closed && m_controlCount > 0) m_pComputed[m_computedCount++] = m_pComputed[0];
    m_length = 0.0f;
    if (m_computedCount == 0) return;
    m_pComputed[0].distance = 0.0f;
    // Each distance adds one side to the previous one, so they never decrease. A closed path
    // through (0, 0) and (3, 4) gets 0, 5 and 10, and a length of 10.
    for (int32_t i = 1; i < m_computedCount; ++i) {
        const float dx = m_pComputed[i].x - m_pComputed[i - 1].x;
        const float dy = m_pComputed[i].y - m_pComputed[i - 1].y;
        m_pComputed[i].distance = m_pComputed[i - 1].distance + std::sqrt(dx * dx + dy * dy);
    }
    m_length = m_pComputed[m_computedCount - 1].distance;
}

void CPath::GetPosition(float t, float* x, float* y, float* speed) const {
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
    // One point has no segment to search, and a zero length means that all points coincide, so the
    // first stands for the whole path.
    if (m_computedCount == 1 || m_length == 0.0f) return take(p[0]);
    if (t <= 0.0f) return take(p[0]);
    if (t >= 1.0f) return take(p[m_computedCount - 1]);
    const float l = t * m_length;
    // Starts from the last segment, which is kept if l lies before none of the inner points. With
    // distances 0, 5 and 10, t = 0.75 gives l = 7.5; the one inner point at 5 is passed, so
    // segment 1 holds it, halfway along.
    int32_t i = m_computedCount - 2;
    for (int32_t j = 1; j <= m_computedCount - 2; ++j)
        if (l < p[j].distance) {
            i = j - 1;
            break;
        }
    const float span = p[i + 1].distance - p[i].distance;
    // The span is the divisor below, so a segment without length answers with its first point.
    if (span == 0.0f) return take(p[i]);
    const float along = l - p[i].distance;
    *x = p[i].x + along * (p[i + 1].x - p[i].x) / span;
    *y = p[i].y + along * (p[i + 1].y - p[i].y) / span;
    *speed = p[i].speed + along * (p[i + 1].speed - p[i].speed) / span;
}

// Runs the full search and drops the other two values; a caller that needs several does better
// with one GetPosition call.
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

CPath* Path_GetData(int32_t index) {
    auto& table = Table();
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : nullptr;
}

int32_t Path_CountExisting() {
    int32_t count = 0;
    for (CPath* path : Table()) count += path != nullptr;
    return count;
}

int32_t Path_Add() {
    Table().push_back(new CPath());
    return static_cast<int32_t>(Table().size()) - 1;
}

void Path_ResetAll() {
    // Clearing the vector drops only the pointers, so the paths are deleted first. Indices then
    // start from 0 again, and pointers from Path_GetData no longer hold.
    for (CPath* path : Table()) delete path;
    Table().clear();
}

void Path_FreeAll() { Path_ResetAll(); }
