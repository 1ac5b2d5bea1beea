// Paths as instances follow them: control points with a relative speed, the
// computed points with their running distances, and the position lookup.
#pragma once
#include <cstdint>

struct PathPoint {
    float x;
    float y;
    float speed;
};

struct PathCurvePoint {
    float x;
    float y;
    float speed;
    float distance;
};

class CPath {
public:
    CPath() = default;
    ~CPath();
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;

    // Appends a control point; answers its index.
    int32_t AddPoint(float x, float y, float speed);
    // Appends the points in order, growing the control array once to hold
    // them all, and recomputes once (routes of many points).
    void AddPoints(const PathPoint* points, int32_t count);
    // Frees both point arrays: no points, length 0.
    void Clear();
    // 0 straight, 1 smooth; any other value is taken as 0.
    void SetKind(uint32_t kind);
    void SetClosed(bool closed);
    int32_t GetCount() const { return m_controlCount; }
    uint32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed != 0; }
    // The control point; x 0, y 0, speed 1 for an index outside the points.
    const PathPoint& GetPoint(int32_t index) const;
    // x, y and speed at position t (0..1).
    void GetPosition(float t, float* x, float* y, float* speed) const;
    float XPosition(float t) const;
    float YPosition(float t) const;
    float GetLength() const { return m_length; }

private:
    void Compute();

    int32_t m_controlCapacity = 0;
    PathPoint* m_pControl = nullptr;
    int32_t m_computedCapacity = 0;
    PathCurvePoint* m_pComputed = nullptr;
    int32_t m_controlCount = 0;
    uint32_t m_kind = 0;
    uint8_t m_closed = 1;
    int32_t m_precision = 4;
    int32_t m_computedCount = 0;
    float m_length = 0.0f;
};
