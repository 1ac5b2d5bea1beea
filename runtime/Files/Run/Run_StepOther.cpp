// The position-driven Other events of the game step: Outside Room and
// Intersect Boundary against the room's edges, then Outside View k and
// Intersect Boundary of View k against each visible view. A view seen
// through a camera is the rectangle its corners span, and inside it the
// turned view's four edges decide.
//   ---- View shapes
//   ---- The phase
#include "Run/Run_Step.h"
#include "Debug/Profiler.h"

#include "Camera/Camera_Manager.h"
#include "Code/Code_MainConvert.h"
#include "Object/Object_Event.h"
#include "Room/Room_Types.h"
#include "Run/Run_StepWalk.h"

#include <algorithm>

namespace {

constexpr int32_t kViewCount = 8;

// ---------------------------------------------------------------------------
// View shapes

struct ViewPoint {
    float x, y;
};

// What the view events test an instance against: the view's rectangle in
// whole room units and, with a camera, its corners P0..P3 and the edges
// E0..E3 (edge i runs from corner i to the next).
struct ViewShape {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool camera = false;
    ViewPoint corner[4] = {};
    ViewPoint edge[4] = {};

    // Negative on the view's inner side of edge i, positive on its outer side.
    float EdgeValue(int32_t i, float x, float y) const {
        return (x - corner[i].x) * -edge[i].y + (y - corner[i].y) * edge[i].x;
    }
};

// From the camera's inverse view-projection: rows a and b are the room-space
// half extents along the view's x and y, row c its centre.
void ShapeFromCamera(CCamera* camera, ViewShape* shape) {
    camera->Update();
    const float* m = camera->m_invViewProj.m;
    const ViewPoint a{m[0], m[1]}, b{m[4], m[5]}, c{m[12], m[13]};
    shape->corner[0] = {c.x - a.x + b.x, c.y - a.y + b.y};
    shape->corner[1] = {c.x + a.x + b.x, c.y + a.y + b.y};
    shape->corner[2] = {c.x + a.x - b.x, c.y + a.y - b.y};
    shape->corner[3] = {c.x - a.x - b.x, c.y - a.y - b.y};
    float minX = shape->corner[0].x, maxX = minX, minY = shape->corner[0].y, maxY = minY;
    for (int32_t i = 0; i < 4; ++i) {
        const ViewPoint& p = shape->corner[i];
        const ViewPoint& q = shape->corner[(i + 1) & 3];
        shape->edge[i] = {q.x - p.x, q.y - p.y};
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // A camera a script moved beyond the integers (or to NaN) saturates.
    shape->left = Real_TruncateToInt32(minX);
    shape->top = Real_TruncateToInt32(minY);
    shape->right = Real_TruncateToInt32(maxX);
    shape->bottom = Real_TruncateToInt32(maxY);
    shape->camera = true;
}

// The shape of view k of the room (visible views only); a view whose camera
// id names no camera is the single point (0, 0).
void ShapeView(const CRoomView& view, ViewShape* shape) {
    if (CCamera* camera = CCameraManager::GetCamera(view.cameraId)) ShapeFromCamera(camera, shape);
}

// ---------------------------------------------------------------------------
// The phase

bool HasBox(const CInstance* instance) { return instance->i_spriteindex >= 0 || instance->i_maskindex >= 0; }

// The bounding box, brought up to date first.
const InstanceBBox& Box(CInstance* instance) {
    if (instance->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, true);
    return instance->i_bbox;
}

bool OutsideRoom(CInstance* instance, float width, float height) {
    if (!HasBox(instance))
        return instance->i_x < 0.0f || instance->i_x > width || instance->i_y < 0.0f || instance->i_y > height;
    const InstanceBBox& box = Box(instance);
    return box.right < 0.0f || box.left > width || box.bottom < 0.0f || box.top > height;
}

bool CrossesRoomEdge(CInstance* instance, float width, float height) {
    if (!HasBox(instance)) return OutsideRoom(instance, width, height);
    const InstanceBBox& box = Box(instance);
    return box.left < 0.0f || box.right > width || box.top < 0.0f || box.bottom > height;
}

// The box's corners: (left, top), (right, top), (right, bottom), (left, bottom).
void BoxCorners(const InstanceBBox& box, ViewPoint corners[4]) {
    corners[0] = {box.left, box.top};
    corners[1] = {box.right, box.top};
    corners[2] = {box.right, box.bottom};
    corners[3] = {box.left, box.bottom};
}

bool BoxMissesRect(const InstanceBBox& box, const ViewShape& view) {
    return box.right < static_cast<float>(view.left) || box.left > static_cast<float>(view.right) ||
           box.bottom < static_cast<float>(view.top) || box.top > static_cast<float>(view.bottom);
}

bool OutsideView(CInstance* instance, const ViewShape& view) {
    if (!HasBox(instance)) {
        const float x = instance->i_x, y = instance->i_y;
        if (x < static_cast<float>(view.left) || x > static_cast<float>(view.right) ||
            y < static_cast<float>(view.top) || y > static_cast<float>(view.bottom))
            return true;
        if (!view.camera) return false;
        for (int32_t i = 0; i < 4; ++i)
            if (view.EdgeValue(i, x, y) > 0.0f) return true;
        return false;
    }
    const InstanceBBox& box = Box(instance);
    if (BoxMissesRect(box, view)) return true;
    if (!view.camera) return false;
    // Wholly on the outer side of some edge: no corner on its inner side.
    ViewPoint corners[4];
    BoxCorners(box, corners);
    for (int32_t i = 0; i < 4; ++i) {
        bool anyInner = false;
        for (const ViewPoint& p : corners) anyInner = anyInner || view.EdgeValue(i, p.x, p.y) < 0.0f;
        if (!anyInner) return true;
    }
    return false;
}

// For instances with a box only.
bool CrossesViewEdge(CInstance* instance, const ViewShape& view) {
    const InstanceBBox& box = Box(instance);
    if (BoxMissesRect(box, view)) return false;
    if (!view.camera)
        return !(box.right < static_cast<float>(view.right) && box.left > static_cast<float>(view.left) &&
                 box.bottom < static_cast<float>(view.bottom) && box.top > static_cast<float>(view.top));
    // Some corner beyond some edge, and no edge with every corner beyond it.
    ViewPoint corners[4];
    BoxCorners(box, corners);
    bool anyOuter = false;
    for (int32_t i = 0; i < 4; ++i) {
        bool anyInner = false;
        for (const ViewPoint& p : corners) {
            const float value = view.EdgeValue(i, p.x, p.y);
            anyInner = anyInner || value < 0.0f;
            anyOuter = anyOuter || value > 0.0f;
        }
        if (!anyInner) return false;
    }
    return anyOuter;
}

void RunOther(CInstance* instance, int32_t subtype) {
    PerformEventOnInstance(instance, instance, EVENT_OTHER, subtype);
}

}  // namespace

void HandleOther() {
    ProfileScope profile(kProfHandleOther);
    CRoom* room = Run_Room;
    if (!room) return;
    const float width = static_cast<float>(room->m_width);
    const float height = static_cast<float>(room->m_height);

    // Outside Room runs once per departure: the instance remembers that it
    // was outside until it is seen inside again.
    Run_WalkEventInstances(EVENT_OTHER, OTHER_OUTSIDE_ROOM, Run_TakeStepStamp(), [&](CInstance* instance) {
        if (!OutsideRoom(instance, width, height)) {
            instance->m_Instflags &= ~INSTANCE_WAS_OUTSIDE;
            return;
        }
        if (instance->m_Instflags & INSTANCE_WAS_OUTSIDE) return;
        instance->m_Instflags |= INSTANCE_WAS_OUTSIDE;
        RunOther(instance, OTHER_OUTSIDE_ROOM);
    });
    Run_WalkEventInstances(EVENT_OTHER, OTHER_INTERSECT_BOUNDARY, Run_TakeStepStamp(), [&](CInstance* instance) {
        if (CrossesRoomEdge(instance, width, height)) RunOther(instance, OTHER_INTERSECT_BOUNDARY);
    });

    // Each view phase takes a stamp per view whether or not the view is
    // tested, so the stamp advances alike with views on or off.
    bool tested[kViewCount] = {};
    ViewShape shapes[kViewCount];
    if (room->m_enableViews) {
        for (int32_t k = 0; k < kViewCount; ++k) {
            const CRoomView* view = room->m_Views[k];
            tested[k] = view && view->visible;
            if (tested[k]) ShapeView(*view, &shapes[k]);
        }
    }
    for (int32_t k = 0; k < kViewCount; ++k) {
        const int64_t stamp = Run_TakeStepStamp();
        if (!tested[k]) continue;
        const ViewShape& shape = shapes[k];
        const int32_t subtype = OTHER_OUTSIDE_VIEW0 + k;
        Run_WalkEventInstances(EVENT_OTHER, subtype, stamp, [&](CInstance* instance) {
            if (OutsideView(instance, shape)) RunOther(instance, subtype);
        });
    }
    for (int32_t k = 0; k < kViewCount; ++k) {
        const int64_t stamp = Run_TakeStepStamp();
        if (!tested[k]) continue;
        const ViewShape& shape = shapes[k];
        const int32_t subtype = OTHER_BOUNDARY_VIEW0 + k;
        Run_WalkEventInstances(EVENT_OTHER, subtype, stamp, [&](CInstance* instance) {
            if (HasBox(instance) && CrossesViewEdge(instance, shape)) RunOther(instance, subtype);
        });
    }
}
