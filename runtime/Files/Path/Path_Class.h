// Paths: control points with a relative speed, and the computed points that
// are followed, measured and drawn, rebuilt after every change. A smooth path
// is made of quadratic pieces through the midpoints of its sides.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

struct PathPoint {
    float x;
    float y;
    float speed;  // percent of the follower's own path speed
};

struct PathCurvePoint {
    float x;
    float y;
    float speed;
    float distance;  // along the computed polyline from its first point
};

// A position on the path with the speed there.
struct PathSample {
    float x;
    float y;
    float speed;
};

constexpr uint32_t PATH_KIND_STRAIGHT = 0;
constexpr uint32_t PATH_KIND_SMOOTH = 1;
constexpr int32_t PATH_MAX_PRECISION = 8;

class CPath {
public:
    // No points, straight, closed, precision 4.
    CPath() = default;
    ~CPath();
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;

    // Copies kind, closed flag, precision and the points of a path record
    // the reader has checked (points: count x {x, y, speed} floats).
    void LoadFromRecord(int32_t kind, bool closed, int32_t precision, const uint8_t* points, int32_t count);
    // Takes kind, closed flag, precision and the control points of source.
    void Assign(const CPath& source);
    // Frees both point lists.
    void Clear();

    void SetKind(uint32_t kind);  // anything but 0 or 1 becomes 0
    void SetClosed(bool closed);
    void SetPrecision(int32_t precision);  // clamped to 0..8

    // The control point; outside 0..count-1 a shared default point (0, 0, 1).
    const PathPoint& GetPoint(int32_t index) const;
    // Appends a control point; answers its index.
    int32_t AddPoint(float x, float y, float speed);
    // Appends the points in order, growing the control array once to hold
    // them all, and recomputes once (routes of many points).
    void AddPoints(const PathPoint* points, int32_t count);
    // Replaces every control point, as Clear, SetKind, SetClosed and
    // AddPoints would, but keeps both arrays: fill(points) writes at most
    // `most` points into the control array and answers how many it wrote.
    // A route that replaces a route of no more points allocates nothing.
    template <typename Fill>
    void ReplacePoints(uint32_t kind, bool closed, int32_t most, Fill&& fill) {
        m_kind = kind <= PATH_KIND_SMOOTH ? kind : PATH_KIND_STRAIGHT;
        m_closed = closed ? 1 : 0;
        m_controlCount = 0;
        GrowControl(most);
        m_controlCount = most > 0 ? fill(m_pControl) : 0;
        Compute();
    }
    // Each does nothing for an index outside its range (0..count to insert,
    // 0..count-1 to change or delete).
    void InsertPoint(int32_t index, float x, float y, float speed);
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    // Appends other's control points (its kind, closed flag and precision
    // are ignored); other may be this path or null.
    void Append(const CPath* other);
    void Reverse();
    void Shift(float dx, float dy);
    // About the centre of the control points' box; speeds stay.
    void Mirror();
    void Flip();
    void Rotate(float degrees);
    void Scale(float xscale, float yscale);

    // x, y and speed at position t (clamped to 0..1); an empty path answers (0, 0, 100).
    void GetPosition(float t, float* x, float* y, float* speed) const;
    // The same answer, the segment search starting from *segment (the one a
    // follower found last; any value will do, a negative one bisects at
    // once) and leaving the one found there.
    // Inline when that segment or one of the next two holds the position.
    void GetPosition(float t, float* x, float* y, float* speed, int32_t* segment) const {
        const int32_t i = *segment;
        const int32_t last = m_computedCount - 2;
        if (last >= 0 && m_length != 0.0f && t > 0.0f && t < 1.0f && i >= 0 && i <= last) {
            const float l = t * m_length;
            const PathCurvePoint* p = m_pComputed;
            // Segment j holds l when l is at or past its start (or j is the
            // first) and before its end (or j is the last): exactly the
            // segment a bisection finds, as the distances never decrease.
            // The walk on from i counts the ends l has passed without
            // branching (how far a follower moved is anybody's guess): the
            // distances never decrease, so passing the second end means
            // passing the first. A length that is not a number passes none.
            const bool pass1 = (i < last) & (l >= p[i + 1].distance);
            const bool pass2 = (i + 1 < last) & (l >= p[std::min(i + 2, last + 1)].distance);
            const int32_t j = i + static_cast<int32_t>(pass1) + static_cast<int32_t>(pass2);
            if ((i == 0 || l >= p[i].distance) && (j == last || l < p[j + 1].distance)) {
                *segment = j;
                const PathSample found = Interpolate(p + j, l);
                *x = found.x;
                *y = found.y;
                *speed = found.speed;
                return;
            }
        }
        GetPositionSearch(t, x, y, speed, segment);
    }
    // For a follower that found *segment on this path as it is now (the
    // path has a segment and a length above 0, *segment lies in range) at a
    // distance l = t * length with 0 < t < 1, none of which is checked again:
    // the first point of the segment holding l, which *segment becomes, or
    // null when that segment lies further on (then GetPosition answers).
    [[gnu::always_inline]] const PathCurvePoint* FollowerSegment(float l, int32_t* segment) const {
        const PathCurvePoint* p = m_pComputed + *segment;
        const int32_t after = m_computedCount - 2 - *segment;  // segments after this one
        // The ends l has passed among the next two, counted without
        // branching (how far a follower moved is anybody's guess): as the
        // distances never decrease, passing the second means passing the
        // first. The end mark stands after the last point; the last
        // segment holds everything beyond it.
        const int32_t on =
            std::min(static_cast<int32_t>(l >= p[1].distance) + static_cast<int32_t>(l >= p[2].distance), after);
        const PathCurvePoint* found = p + on;
        if ((p == m_pComputed || l >= p->distance) && (on == after || l < found[1].distance)) {
            *segment += on;
            return found;
        }
        return nullptr;
    }
    // GetPosition's answer for such a follower at t.
    PathSample GetFollowerPosition(float t, int32_t* segment) const {
        const float l = t * m_length;
        if (const PathCurvePoint* found = FollowerSegment(l, segment)) return Interpolate(found, l);
        return SearchPosition(t, segment);
    }
    PathSample SearchPosition(float t, int32_t* segment) const;
    // The position at t = 0: the first computed point, (0, 0) without one.
    void GetStart(float* x, float* y) const {
        *x = m_computedCount > 0 ? m_pComputed[0].x : 0.0f;
        *y = m_computedCount > 0 ? m_pComputed[0].y : 0.0f;
    }
    // Changes with every recomputation, and differs between paths: what a
    // follower remembers of this path is still good while it is unchanged.
    uint64_t GetVersion() const { return m_version; }
    float XPosition(float t) const;
    float YPosition(float t) const;
    float SpeedPosition(float t) const;

    float GetLength() const { return m_length; }
    int32_t GetCount() const { return m_controlCount; }
    uint32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed != 0; }
    int32_t GetPrecision() const { return m_precision; }
    int32_t GetComputedCount() const { return m_computedCount; }
    const PathCurvePoint* GetComputed() const { return m_pComputed; }

    // A line strip of points about 4 units apart in the current colour at
    // the current depth; moved so that the start lies at (x, y) unless absolute.
    void Draw(bool absolute, float x, float y) const;

private:
    void Compute();
    void ComputeStraight();
    void ComputeDistances();
    void ComputeCurved();
    void HandlePiece(int32_t depth, const PathPoint& s, const PathPoint& k, const PathPoint& e);
    void ReserveComputed(int32_t needed);
    void AppendComputed(float x, float y, float speed);
    void GrowControl(int32_t needed);
    void Centre(float* cx, float* cy) const;

    int32_t m_controlCapacity = 0;
    PathPoint* m_pControl = nullptr;
    int32_t m_computedCapacity = 0;
    PathCurvePoint* m_pComputed = nullptr;
    int32_t m_controlCount = 0;
    uint32_t m_kind = PATH_KIND_STRAIGHT;
    uint8_t m_closed = 1;
    int32_t m_precision = 4;
    int32_t m_computedCount = 0;
    float m_length = 0.0f;
    uint64_t m_version = NextVersion();

    static uint64_t NextVersion();
    // The segment holding distance l (count >= 2, length a number).
    int32_t FindSegment(float l) const;
    void GetPositionSearch(float t, float* x, float* y, float* speed, int32_t* segment) const;

public:
    // x, y and speed at distance l on the segment from p to p + 1.
    static PathSample Interpolate(const PathCurvePoint* p, float l) {
        const float span = p[1].distance - p->distance;
        if (span == 0.0f) return PathSample{p->x, p->y, p->speed};
        const float along = l - p->distance;
        return PathSample{p->x + along * (p[1].x - p->x) / span, p->y + along * (p[1].y - p->y) / span,
                          p->speed + along * (p[1].speed - p->speed) / span};
    }
};

static_assert(sizeof(PathPoint) == 12, "a control point is the 12-byte point of the path record");
static_assert(sizeof(PathCurvePoint) == 16 && offsetof(PathCurvePoint, y) == 4 && offsetof(PathCurvePoint, speed) == 8 &&
                  offsetof(PathCurvePoint, distance) == 12,
              "a computed point is x, y, speed and distance side by side");
