// The exact collision tests of an instance: against another instance, a
// point, a rectangle, an ellipse and a segment. Each compares bounding boxes
// first (with the integer-collision option's margins), then refines by the
// collision sprite's kind: turned boxes, the sprite's masks, or a
// skeleton's bounding-box polygons.
//   ---- Helpers
//   ---- Instance against instance
//   ---- Shapes
//   ---- Turned boxes
#include "Instance/Instance_Types.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Debug/Profiler.h"
#include "Instance/Instance_Collision.h"

#include "Base/Debug_Console.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>

namespace {

// ---------------------------------------------------------------------------
// Helpers

constexpr uint32_t kGone = INSTANCE_DESTROYED | INSTANCE_DESTROY_PENDING;

inline float Floor(float v) { return std::floor(v); }
// nearbyintf follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5 gives
// 4. Floor(v + 0.5f) gives 3 for 2.5, so the two are not interchangeable.
inline float RoundEven(float v) { return std::nearbyintf(v); }

// 2147483520 is the largest float below 2^31, so the clamp keeps the cast inside int32_t. A NaN
// fails c == c and becomes 0.
inline int32_t ToInt(float v) {
    const float c = std::clamp(v, -2147483520.0f, 2147483520.0f);
    return c == c ? static_cast<int32_t>(c) : 0;
}
inline int32_t RoundInt(float v) { return ToInt(RoundEven(v)); }
// The frame of image_index, truncated toward zero.
inline int32_t Frame(const CInstance* instance) { return ToInt(std::trunc(instance->i_imageindex)); }

// The collision sprite when it exists and has frames.
const CSprite* ShapeSprite(const CInstance* instance) {
    // The tests below treat a null result as no collision, so an instance without a usable
    // collision sprite is not met even when the boxes overlap.
    const CSprite* sprite = Sprite_Data(Instance_CollisionSprite(instance));
    return sprite && sprite->m_numb > 0 ? sprite : nullptr;
}

// Recomputes the box only while its dirty flag is set. Code that reads i_bbox directly must run
// this, or RefreshCollisionShape, first.
inline void RefreshBox(CInstance* instance) {
    if (instance->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, true);
}

// The skeleton test's pose: image_index and the wrap carry (used up), or 0
// for a skeleton mask; the instance's transform.
struct SkeletonPose {
    float frame, x, y, xscale, yscale, angle;
};
// Since GetSkeletonFrame(true) uses up the carry, each test takes the pose once per instance, and
// only after the cheap box tests have passed.
SkeletonPose PoseOf(CInstance* instance) {
    return {instance->GetSkeletonFrame(true), instance->i_x, instance->i_y, instance->i_imagescalex,
            instance->i_imagescaley, instance->i_imageangle};
}

}  // namespace

// ---------------------------------------------------------------------------
// Instance against instance

bool Collision_Skeleton(CInstance* a, CInstance* b, bool precise) {
    // Here a is the skeleton side and b may be of any kind; Collision_Instance swaps its arguments
    // to keep this order. Both shapes are refreshed before either box is read.
    a->RefreshCollisionShape(true);
    b->RefreshCollisionShape(true);
    // With the option, B.left may equal A.right and still pass: 10 >= 11 is false. Without it the
    // margin is slightly negative, so touching there is a miss. The right and bottom edges of B
    // get one extra pixel in both modes: B.right 9.5 against A.left 10 passes, as 10.5 <= 10 is
    // false.
    const float m = g_IntegerCollision ? 1.0f : -0.00001f;
    const InstanceBBox &A = a->i_bbox, &B = b->i_bbox;
    if (B.left >= A.right + m || B.right + 1.0f <= A.left || B.top >= A.bottom + m || B.bottom + 1.0f <= A.top)
        return false;
    // Only b must have a sprite with frames; a is judged by its skeleton further down. This also
    // guarantees that sb below is not null, since it comes from the same lookup.
    if (!ShapeSprite(b)) return false;
    if (!precise) return true;
    CSkeletonInstance* skeleton = a->GetCollisionSkeleton();
    if (!skeleton) return false;
    const SkeletonPose p = PoseOf(a);
    // Two skeletons are compared pose against pose, so b's mask and frame number play no part in
    // this branch.
    if (b->HasSkeletonCollision()) {
        CSkeletonInstance* other = b->GetCollisionSkeleton();
        const SkeletonPose q = PoseOf(b);
        return other && skeleton->CollideSkeleton(other, p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, q.frame,
                                                  q.x, q.y, q.xscale, q.yscale, q.angle);
    }
    // Only a precise mask refines it: against a box or a turned box the
    // boxes meeting is the collision.
    CSprite* sb = Sprite_Data(Instance_CollisionSprite(b));
    if (sb->m_collisionKind != SPRITE_COLLISION_PRECISE) return true;
    // The mask side keeps its own frame, box and transform; the skeleton's pose comes first in the
    // argument list.
    return skeleton->CollideMask(sb, B, Frame(b), p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, b->i_x, b->i_y,
                                 b->i_imagescalex, b->i_imagescaley, b->i_imageangle);
}

// Runs from cheap to costly: identity and destroyed flags, skeletons, upright boxes, turned boxes,
// masks. With refreshBoxes false the caller must have brought both boxes up to date, because they
// are read as they stand; the skeleton route refreshes them regardless.
bool Collision_Instance(CInstance* a, CInstance* b, bool refreshBoxes) {
    ProfileScope profile(kProfCollisionInstance);
    if (a == b || (a->m_Instflags & kGone) || (b->m_Instflags & kGone)) return false;
    if (a->HasSkeletonCollision()) return Collision_Skeleton(a, b, true);
    // The arguments are swapped so that the skeleton instance comes first. When both have
    // skeletons, the line above has already taken the pair in its original order.
    if (b->HasSkeletonCollision()) return Collision_Skeleton(b, a, true);
    if (refreshBoxes) {
        RefreshBox(b);
        RefreshBox(a);
    }
    // Boxes 0..10 and 10..20 are apart without the option (10 >= 10) but go on to the later tests
    // with it (10 >= 11 is false).
    const float m = g_IntegerCollision ? 1.0f : 0.0f;
    const InstanceBBox &A = a->i_bbox, &B = b->i_bbox;
    if (B.left >= A.right + m || A.left >= B.right + m || B.top >= A.bottom + m || A.top >= B.bottom + m)
        return false;
    const CSprite* sa = ShapeSprite(a);
    const CSprite* sb = ShapeSprite(b);
    if (!sa || !sb) return false;
    const int32_t ka = sa->m_collisionKind, kb = sb->m_collisionKind;
    const bool precise = ka == SPRITE_COLLISION_PRECISE || kb == SPRITE_COLLISION_PRECISE;
    const bool turned = a->i_imageangle != 0.0f || b->i_imageangle != 0.0f;
    // A rotated-rectangle kind on either side needs the turned boxes, since the upright box of a
    // turned shape covers empty corners. For precise masks this is only a cheap rejection ahead of
    // the pixel test, and it is skipped when both angles are 0.
    if ((ka == SPRITE_COLLISION_ROTATED_RECT || kb == SPRITE_COLLISION_ROTATED_RECT || (precise && turned)) &&
        !a->OrientedBoxesOverlap(b))
        return false;
    if (precise) {
        // Both members take the same arguments, so the option only selects which one runs. It is
        // called on a's sprite, and each side's frame, box and transform must stay paired with its
        // own sprite.
        const auto test = g_IntegerCollision ? &CSprite::CollisionSpriteInt : &CSprite::CollisionSprite;
        return (sa->*test)(Frame(a), A, sb, Frame(b), B, a->i_x, a->i_y, a->i_imagescalex, a->i_imagescaley,
                           a->i_imageangle, b->i_x, b->i_y, b->i_imagescalex, b->i_imagescaley, b->i_imageangle);
    }
    // In integer mode the one-pixel margin above has already decided, so touching boxes collide.
    if (g_IntegerCollision) return true;
    // Boxes that share less than a pixel column or row after rounding do not collide.
    const float left = std::max(A.left, B.left), right = std::min(A.right, B.right);
    const float top = std::max(A.top, B.top), bottom = std::min(A.bottom, B.bottom);
    // A shared span of 9.6 to 10.2 gives floor(10.09999) = 10 and floor(10.7) = 10, so there is no
    // collision; 9.4 to 10.2 gives 9 and 10, so there is one. The smaller 0.49999 keeps a left
    // edge at exactly 9.5 in column 9, while a right edge at 9.5 rounds up to 10.
    return Floor(left + 0.49999f) != Floor(right + 0.5f) && Floor(top + 0.49999f) != Floor(bottom + 0.5f);
}

// ---------------------------------------------------------------------------
// Shapes

bool CInstance::CollisionPoint(bool precise, float x, float y) {
    RefreshCollisionShape(true);
    const InstanceBBox& box = i_bbox;
    // Left and top edges are inside. Right and bottom edges are outside unless the option adds its
    // pixel: for a box 0..10, x = 10 is met only with the option.
    const float m = g_IntegerCollision ? 1.0f : 0.0f;
    if (x >= box.right + m || x < box.left || y >= box.bottom + m || y < box.top || (m_Instflags & kGone))
        return false;
    const CSprite* sprite = ShapeSprite(this);
    if (!sprite) return false;
    // The turned box gives the final answer for this kind, whatever precise says, so neither
    // skeleton nor mask is consulted.
    if (sprite->m_collisionKind == SPRITE_COLLISION_ROTATED_RECT) return OrientedBoxContainsPoint(x, y);
    // The skeleton is asked for only in a precise test. Without one, control falls through to the
    // sprite's mask.
    if (CSkeletonInstance* skeleton = precise ? GetCollisionSkeleton() : nullptr) {
        const SkeletonPose p = PoseOf(this);
        return skeleton->CollidePoint(p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, x, y);
    }
    if (!precise || sprite->m_collisionKind != SPRITE_COLLISION_PRECISE) return true;
    // The modes place the sprite differently: i_x = 1.7 becomes 2 by rounding here but 1 by
    // truncation below, and -1.5 becomes -2 here but -1 below. The tested point is rounded here
    // and passed as a float below.
    if (g_IntegerCollision)
        return sprite->CollisionPointInt(Frame(this), RoundInt(i_x), RoundInt(i_y), RoundInt(x), RoundInt(y),
                                         i_imagescalex, i_imagescaley, i_imageangle);
    return sprite->CollisionPoint(Frame(this), ToInt(std::trunc(i_x)), ToInt(std::trunc(i_y)), i_imagescalex,
                                  i_imagescaley, i_imageangle, x, y);
}

bool CInstance::CollisionRectangle(bool precise, float x1, float y1, float x2, float y2) {
    RefreshCollisionShape(true);
    const InstanceBBox& box = i_bbox;
    // Callers may give the corners in any order; the box tests use the sorted values.
    const float minx = std::min(x1, x2), maxx = std::max(x1, x2), miny = std::min(y1, y2), maxy = std::max(y1, y2);
    const float m = g_IntegerCollision ? 1.0f : 0.0f;
    if (minx >= box.right + m || maxx < box.left || miny >= box.bottom + m || maxy < box.top || (m_Instflags & kGone))
        return false;
    const CSprite* sprite = ShapeSprite(this);
    if (!sprite) return false;
    // The unsorted corners do no harm, because projecting them onto an axis takes the minimum and
    // maximum anyway. Passing this test does not end the work: the precise or rounded tests below
    // still decide.
    if (sprite->m_collisionKind == SPRITE_COLLISION_ROTATED_RECT && !OrientedBoxOverlapsRectangle(x1, y1, x2, y2))
        return false;
    // The instance's own flag gates the fine test here, not the sprite's collision kind as in
    // CollisionPoint.
    if (precise && (m_Instflags & INSTANCE_PRECISE)) {
        // With the option the rectangle is whole pixels for either test.
        const InstanceBBox rect{RoundEven(minx), RoundEven(miny), RoundEven(maxx), RoundEven(maxy)};
        if (CSkeletonInstance* skeleton = GetCollisionSkeleton()) {
            const SkeletonPose p = PoseOf(this);
            if (g_IntegerCollision)
                return skeleton->CollideRectangle(p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, rect.left, rect.top,
                                                  rect.right, rect.bottom);
            // Without the option the skeleton receives the corners exactly as the caller gave
            // them, neither sorted nor rounded.
            return skeleton->CollideRectangle(p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, x1, y1, x2, y2);
        }
        if (g_IntegerCollision) {
            return sprite->CollisionRectangleInt(Frame(this), box, RoundInt(i_x), RoundInt(i_y), rect, i_imagescalex,
                                                 i_imagescaley, i_imageangle);
        }
        // Unlike the integer form above, this one keeps the fractions of both the rectangle and
        // the instance position.
        return sprite->CollisionRectangle(Frame(this), box, InstanceBBox{minx, miny, maxx, maxy}, i_x, i_y,
                                          i_imagescalex, i_imagescaley, i_imageangle);
    }
    if (g_IntegerCollision) return true;
    // The shared span must cross a rounded pixel boundary on both axes. From 9.6 to 10.2 both ends
    // floor to 10 and miss; from 9.4 to 10.2 they give 9 and 10 and hit. A rectangle of zero width
    // has equal ends, so it misses here although integer mode accepts it.
    return Floor(std::max(minx, box.left) + 0.5f) != Floor(std::min(maxx, box.right) + 0.5f) &&
           Floor(std::max(miny, box.top) + 0.5f) != Floor(std::min(maxy, box.bottom) + 0.5f);
}

bool CInstance::CollisionEllipse(bool precise, float x1, float y1, float x2, float y2) {
    RefreshCollisionShape(true);
    const InstanceBBox& box = i_bbox;
    const float minx = std::min(x1, x2), maxx = std::max(x1, x2), miny = std::min(y1, y2), maxy = std::max(y1, y2);
    // The slightly negative margin turns away an ellipse that only touches the right or bottom
    // edge when the option is off.
    const float m = g_IntegerCollision ? 1.0f : -0.00001f;
    if (minx >= box.right + m || maxx < box.left || miny >= box.bottom + m || maxy < box.top || (m_Instflags & kGone))
        return false;
    // A one-pixel-wide ellipse is a rectangle.
    if (RoundEven(x1) == RoundEven(x2) || RoundEven(y1) == RoundEven(y2))
        return CollisionRectangle(precise, x1, y1, x2, y2);
    // The ellipse is fitted to whole pixels. The branch above has dealt with equal rounded sides,
    // so rx and ry are at least 0.5 and inside() cannot divide by zero: 3.2 to 4.4 gives 3 and 4,
    // centre 3.5, radius 0.5.
    const float rl = RoundEven(minx), rr = RoundEven(maxx), rt = RoundEven(miny), rb = RoundEven(maxy);
    const double cx = (static_cast<double>(rl) + rr) / 2.0, cy = (static_cast<double>(rt) + rb) / 2.0;
    const double rx = (static_cast<double>(rr) - rl) / 2.0, ry = (static_cast<double>(rb) - rt) / 2.0;
    const bool centreInColumn = cx >= box.left && cx <= box.right;
    const bool centreInRow = cy >= box.top && cy <= box.bottom;
    // With the centre in the box's columns or rows, overlapping bounds are enough. Otherwise a
    // corner must lie inside the ellipse. For a box 0..10 on both axes and an ellipse 9..19 on
    // both, the centre is 14 and the radius 5, so corner (10, 10) gives 0.64 + 0.64 = 1.28 and
    // misses; an ellipse 7..17 gives 0.16 + 0.16 = 0.32 and goes on.
    if (!centreInColumn && !centreInRow) {
        const auto inside = [&](double px, double py) {
            const double u = (px - cx) / rx, v = (py - cy) / ry;
            return u * u + v * v <= 1.0;
        };
        if (!inside(box.left, box.top) && !inside(box.left, box.bottom) && !inside(box.right, box.top) &&
            !inside(box.right, box.bottom))
            return false;
    }
    const CSprite* sprite = ShapeSprite(this);
    if (!sprite) return false;
    if (sprite->m_collisionKind == SPRITE_COLLISION_ROTATED_RECT) {
        // Works on the caller's unrounded ellipse; only the skeleton and mask tests below use the
        // rounded one.
        if (!OrientedBoxOverlapsEllipse((x1 + x2) / 2.0f, (y1 + y2) / 2.0f, std::fabs(x1 - x2) / 2.0f,
                                        std::fabs(y2 - y1) / 2.0f))
            return false;
        if (!precise) return true;
    }
    if (!precise || !(m_Instflags & INSTANCE_PRECISE)) return true;
    if (CSkeletonInstance* skeleton = GetCollisionSkeleton()) {
        // Placed at its rounded position, as the mask test places it.
        const SkeletonPose p = PoseOf(this);
        const float ellipse[4] = {rl, rt, rr, rb};
        return skeleton->CollideEllipse(ellipse, p.frame, RoundEven(p.x), RoundEven(p.y), p.xscale, p.yscale, p.angle);
    }
    // The mask test has a single form for both settings, so the position and the ellipse are
    // rounded even with the option off.
    return sprite->CollisionEllipse(Frame(this), box, RoundInt(i_x), RoundInt(i_y), InstanceBBox{rl, rt, rr, rb},
                                    i_imagescalex, i_imagescaley, i_imageangle);
}

bool CInstance::CollisionLine(bool precise, float x1, float y1, float x2, float y2) {
    RefreshCollisionShape(true);
    const InstanceBBox& box = i_bbox;
    const float minx = std::min(x1, x2), maxx = std::max(x1, x2), miny = std::min(y1, y2), maxy = std::max(y1, y2);
    const float m = g_IntegerCollision ? 1.0f : 0.0f;
    if (minx >= box.right + m || maxx < box.left || miny >= box.bottom + m || maxy < box.top || (m_Instflags & kGone))
        return false;
    // Both coordinates are swapped together, so the line itself is unchanged. The clipping below
    // relies on x1 <= x2.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Clipped to the box's columns (a vertical segment needs no clipping).
    if (x1 < box.left && x2 != x1) {
        // y1 must be moved before x1 is overwritten, since the slope needs the old x1. With
        // box.left 10, the segment (0, 0) to (20, 10) gains 10 * 10 / 20 = 5 and now starts at
        // (10, 5).
        y1 += (y2 - y1) * (box.left - x1) / (x2 - x1);
        x1 = box.left;
    }
    // The last column reachable: one pixel further with the option, just short of the excluded
    // right edge without it.
    const float r = g_IntegerCollision ? box.right + 1.0f : box.right - 0.00001f;
    if (x2 > r && x2 != x1) {
        // Uses the already clipped start, which lies on the same line. Continuing the example with
        // r = 15, y2 = 10 + 5 * (15 - 20) / 10 = 7.5. The x2 != x1 guard also covers a segment
        // that the left clip reduced to one column.
        y2 += (y2 - y1) * (r - x2) / (x2 - x1);
        x2 = r;
    }
    // After clipping, the segment lies within the box's columns, so it misses only if both ends
    // are above or both below. One end above and one below means that it crosses the box.
    if (y1 < box.top && y2 < box.top) return false;
    if (g_IntegerCollision ? (y1 >= box.bottom + 1.0f && y2 >= box.bottom + 1.0f)
                           : (y1 > box.bottom && y2 > box.bottom))
        return false;
    const CSprite* sprite = ShapeSprite(this);
    if (!sprite) return false;
    if (sprite->m_collisionKind == SPRITE_COLLISION_ROTATED_RECT) {
        // This test and the ones after it receive the clipped, left-to-right segment, not the
        // caller's original end points.
        if (!OrientedBoxOverlapsLine(x1, y1, x2, y2)) return false;
        if (!precise) return true;
    }
    if (!precise || !(m_Instflags & INSTANCE_PRECISE)) return true;
    if (CSkeletonInstance* skeleton = GetCollisionSkeleton()) {
        const SkeletonPose p = PoseOf(this);
        return skeleton->CollideLine(p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, x1, y1, x2, y2);
    }
    // Integer mode rounds the position and the clipped ends to pixels; the other form takes them
    // all as floats.
    if (g_IntegerCollision)
        return sprite->CollisionLineInt(Frame(this), box, RoundInt(i_x), RoundInt(i_y), RoundInt(x1), RoundInt(y1),
                                        RoundInt(x2), RoundInt(y2), i_imagescalex, i_imagescaley, i_imageangle);
    return sprite->CollisionLine(Frame(this), box, i_x, i_y, i_imagescalex, i_imagescaley, i_imageangle, x1, y1, x2,
                                 y2);
}

// Forwards to the member with precise moved from last place to first. The instance must not be
// null.
bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise) {
    return instance->CollisionPoint(precise, x, y);
}

// ---------------------------------------------------------------------------
// Turned boxes

namespace {

// The range of the corners' projections on the axis (nx, ny).
void Project(const float* xs, const float* ys, int32_t n, float nx, float ny, float* lo, float* hi) {
    *lo = *hi = xs[0] * nx + ys[0] * ny;
    // The range starts from corner 0, so n must be at least 1. For a single point lo and hi stay
    // equal.
    for (int32_t i = 1; i < n; ++i) {
        const float p = xs[i] * nx + ys[i] * ny;
        *lo = std::min(*lo, p);
        *hi = std::max(*hi, p);
    }
}

// The unit normal of the edge from corner i to corner i + 1.
void Axis(const OrientedBox& box, int32_t i, float* nx, float* ny) {
    // There is no wrap-around, so i may be at most 2. The callers use 0 and 1, since the other two
    // sides are parallel to these. An edge (3, 4) long gives the normal (-0.8, 0.6). An edge of
    // zero length gives (0, 0), on which everything projects to 0 and nothing is found apart.
    const float dx = box.x[i + 1] - box.x[i], dy = box.y[i + 1] - box.y[i];
    const float len = std::sqrt(dx * dx + dy * dy);
    *nx = len > 0.0f ? -dy / len : 0.0f;
    *ny = len > 0.0f ? dx / len : 0.0f;
}

// True when a gap on this axis separates the shapes. The comparison is strict, so ranges 0..10 and
// 10..20 count as touching and not apart.
bool Apart(const float* ax, const float* ay, int32_t an, const float* bx, const float* by, int32_t bn, float nx,
           float ny) {
    float alo, ahi, blo, bhi;
    Project(ax, ay, an, nx, ny, &alo, &ahi);
    Project(bx, by, bn, nx, ny, &blo, &bhi);
    return ahi < blo || bhi < alo;
}

}  // namespace

// Separating axis test: two convex four-sided shapes are disjoint exactly when an edge normal of
// one of them shows a gap. Two normals from each box suffice as opposite sides are parallel, and
// the first gap ends the test.
bool OrientedBox_Overlap(const OrientedBox& a, const OrientedBox& b) {
    const OrientedBox* boxes[2] = {&a, &b};
    for (const OrientedBox* owner : boxes)
        for (int32_t i = 0; i < 2; ++i) {
            float nx, ny;
            Axis(*owner, i, &nx, &ny);
            if (Apart(a.x, a.y, 4, b.x, b.y, 4, nx, ny)) return false;
        }
    return true;
}

// Treats the point as a shape with one corner, so a point exactly on an edge is contained.
bool OrientedBox_ContainsPoint(const OrientedBox& box, float x, float y) {
    for (int32_t i = 0; i < 2; ++i) {
        float nx, ny;
        Axis(box, i, &nx, &ny);
        if (Apart(box.x, box.y, 4, &x, &y, 1, nx, ny)) return false;
    }
    return true;
}

bool OrientedBox_OverlapSegment(const OrientedBox& box, float x1, float y1, float x2, float y2) {
    const float sx[2] = {x1, x2}, sy[2] = {y1, y2};
    for (int32_t i = 0; i < 2; ++i) {
        float nx, ny;
        Axis(box, i, &nx, &ny);
        if (Apart(box.x, box.y, 4, sx, sy, 2, nx, ny)) return false;
    }
    // The segment's own normal is needed as a third axis. For a box 0..10 and the segment (9, 14)
    // to (14, 9), both box axes overlap, but on the diagonal the box ends at 14.14 and the segment
    // lies at 16.26. A segment of zero length has no normal and is judged as a point by the loop
    // above.
    const float dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
    if (len > 0.0f && Apart(box.x, box.y, 4, sx, sy, 2, -dy / len, dx / len)) return false;
    return true;
}

bool OrientedBox_OverlapEllipse(const OrientedBox& box, float cx, float cy, float rx, float ry) {
    // A flat ellipse is its segment.
    if (rx == 0.0f) return OrientedBox_OverlapSegment(box, cx, cy - ry, cx, cy + ry);
    // Stretched along x, the ellipse becomes a circle of radius |ry|.
    const float k = std::fabs(ry / rx), r = std::fabs(ry);
    // Scales a copy, as the caller's box is const. With rx 10 and ry 5, k is 0.5: box corners at x
    // 20 and 30 move to 10 and 15, and the circle has radius 5.
    OrientedBox scaled = box;
    for (float& x : scaled.x) x *= k;
    const float ccx = cx * k;
    for (int32_t i = 0; i < 2; ++i) {
        float nx, ny;
        // Normals come from the scaled box, because squeezing x changes the direction of a turned
        // edge.
        Axis(scaled, i, &nx, &ny);
        float lo, hi;
        Project(scaled.x, scaled.y, 4, nx, ny, &lo, &hi);
        // On a unit axis the circle covers its centre's projection plus and minus r. Touching the
        // box's range still counts as meeting.
        const float c = ccx * nx + cy * ny;
        if (c + r < lo || c - r > hi) return false;
    }
    return true;
}

// Built from the sprite and the current transform, not from i_bbox, so a stale bounding box does
// not affect it. Without a sprite all four corners fall on the instance's position.
void CInstance::GetOrientedBox(OrientedBox* box) {
    float lx0 = 0.0f, lx1 = 0.0f, ly0 = 0.0f, ly1 = 0.0f;
    if (const CSprite* sprite = Sprite_Data(Instance_CollisionSprite(this))) {
        if (sprite->NineSliceEnabled()) {
            sprite->GetScaledBBox(i_imagescalex, i_imagescaley, &lx0, &ly0, &lx1, &ly1);
        } else {
            const float ox = static_cast<float>(sprite->m_xOrigin), oy = static_cast<float>(sprite->m_yOrigin);
            lx0 = i_imagescalex * (std::min(sprite->m_bboxLeft, sprite->m_bboxRight) - ox);
            // The sprite's right edge names the last pixel inside, hence the + 1. With edges 2 and
            // 13, origin 8 and scale 2, the extent runs from -12 to 12, which is 12 pixels
            // doubled. A negative scale reverses the two ends, which the projections tolerate.
            lx1 = i_imagescalex * (std::max(sprite->m_bboxLeft, sprite->m_bboxRight) - ox + 1.0f);
            ly0 = i_imagescaley * (std::min(sprite->m_bboxTop, sprite->m_bboxBottom) - oy);
            ly1 = i_imagescaley * (std::max(sprite->m_bboxTop, sprite->m_bboxBottom) - oy + 1.0f);
        }
    }
    // The sign is flipped because y grows downward: an angle of 90 takes the local corner (10, 0)
    // to (0, -10), which is upward.
    const float t = -i_imageangle * 3.1415927f / 180.0f;
    const float c = std::cos(t), s = std::sin(t);
    // The corners go round the box in order. Axis depends on this, as it takes corners i and i + 1
    // to be the ends of one edge.
    const float lx[4] = {lx0, lx1, lx1, lx0}, ly[4] = {ly0, ly0, ly1, ly1};
    for (int32_t i = 0; i < 4; ++i) {
        box->x[i] = i_x + lx[i] * c - ly[i] * s;
        box->y[i] = i_y + lx[i] * s + ly[i] * c;
    }
}

bool CInstance::OrientedBoxesOverlap(CInstance* other) {
    OrientedBox a, b;
    GetOrientedBox(&a);
    other->GetOrientedBox(&b);
    return OrientedBox_Overlap(a, b);
}

bool CInstance::OrientedBoxContainsPoint(float x, float y) {
    OrientedBox box;
    GetOrientedBox(&box);
    return OrientedBox_ContainsPoint(box, x, y);
}

bool CInstance::OrientedBoxOverlapsRectangle(float x1, float y1, float x2, float y2) {
    // The upright rectangle is written as a box with its corners in the same circular order, so
    // the general overlap test serves for both.
    OrientedBox box, rect{{x1, x2, x2, x1}, {y1, y1, y2, y2}};
    GetOrientedBox(&box);
    return OrientedBox_Overlap(box, rect);
}

bool CInstance::OrientedBoxOverlapsEllipse(float cx, float cy, float rx, float ry) {
    OrientedBox box;
    GetOrientedBox(&box);
    return OrientedBox_OverlapEllipse(box, cx, cy, rx, ry);
}

bool CInstance::OrientedBoxOverlapsLine(float x1, float y1, float x2, float y2) {
    OrientedBox box;
    GetOrientedBox(&box);
    return OrientedBox_OverlapSegment(box, x1, y1, x2, y2);
}
