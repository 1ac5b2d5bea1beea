// Precise collision tests: whether set mask pixels of a placed sprite frame
// meet another placed frame, a point, a rectangle, an ellipse or a line, and
// the tests of a shape or a placed frame against one tile through its tile
// set's mask. Two arithmetic styles: pixel centres scanned in floats, and
// whole pixels (the integer-collision option).
//   ---- Scans and placements
//   ---- Sprite against sprite
//   ---- Point, rectangle, ellipse and line
//   ---- Tiles
#include "Sprite/Sprite_Class.h"

#include "Code/Code_MainArith.h"
#include "Debug/Profiler.h"
#include "Instance/Instance_Types.h"

#include <algorithm>
#include <cmath>

namespace {

// ---------------------------------------------------------------------------
// Scans and placements

// Room coordinates beyond this are refused rather than scanned.
constexpr double kScanLimit = 1e15;
// Single precision on purpose of the formula: every angle here is turned to radians as a float
// expression, angle * -kPi / 180.
constexpr float kPi = 3.1415927f;

// Pixel centres k + 0.5 for k in [first, end): from floor(lo) + 0.5 while
// below ceil(hi). True floor and ceil, never through a narrower integer.
bool CentreRange(float lo, float hi, int64_t* first, int64_t* end) {
    // Rounding outwards takes in every pixel the span touches: lo 2.3 and hi 5.1 give first 2 and
    // end 6, so the centres 2.5 to 5.5. Some of these can lie just outside the span, as 2.5 does
    // not, but 5.5 does.
    const double f = std::floor(static_cast<double>(lo));
    const double c = std::ceil(static_cast<double>(hi));
    // Written as a negated test so that a NaN bound, which fails every comparison, is refused as
    // well. The check must come before the casts to int64_t.
    if (!(f >= -kScanLimit && c <= kScanLimit)) return false;
    *first = static_cast<int64_t>(f);
    *end = static_cast<int64_t>(c);
    // Callers pass the larger of two lows and the smaller of two highs, so boxes that lie apart
    // arrive reversed: lo 10 and hi 7 give 10 < 7, an empty range, and the caller reports no hit.
    return *first < *end;
}

// Whole pixels from (int)lo to (int)hi inclusive.
bool IntRange(float lo, float hi, int64_t* first, int64_t* last) {
    // Truncation goes towards zero on both sides of it: lo 2.9 becomes 2, while lo -0.9 becomes 0.
    const double a = std::trunc(static_cast<double>(lo));
    const double b = std::trunc(static_cast<double>(hi));
    if (!(a >= -kScanLimit && b <= kScanLimit)) return false;
    *first = static_cast<int64_t>(a);
    *last = static_cast<int64_t>(b);
    // The end is inclusive, unlike CentreRange, so equal bounds still give one pixel.
    // CollisionLineInt needs this for the rectangles without width or height that it builds.
    return *first <= *last;
}

// The half is added in double and then narrowed. From 8388608 upwards a float has no bit left for
// the half, so such a centre becomes a whole number.
inline float Centre(int64_t k) { return static_cast<float>(static_cast<double>(k) + 0.5); }

// A mask coordinate as a pixel index; anything far outside every frame is -1.
inline int32_t PixelIndex(double v) { return v >= -1.0 && v < 1073741824.0 ? static_cast<int32_t>(v) : -1; }
// Truncating and flooring differ just below zero: -0.3 becomes index 0 here, but -1 in FloorIndex.
// Swapping one for the other changes which room pixels read the first row or column of a mask.
inline int32_t TruncIndex(float v) { return PixelIndex(std::trunc(static_cast<double>(v))); }
inline int32_t FloorIndex(float v) { return PixelIndex(std::floor(static_cast<double>(v))); }

// The angle is not wrapped, so 360 counts as rotated and takes the slower path.
inline bool Rotated(float angle) { return std::fabs(angle) > g_MathEpsilon; }
// A mirrored scale of -1 is below the lower bound and therefore counts as scaled.
inline bool Scaled(float scale) { return scale < 1.0 - g_MathEpsilon || scale > 1.0 + g_MathEpsilon; }

// A frame placed by an instance: room points to mask coordinates.
struct Placement {
    const CSprite* sprite;
    // Borrowed from the sprite and not released here, so a Placement must not outlive the sprite's
    // mask data. It lives for one collision call.
    const uint8_t* mask;
    float x, y, xscale, yscale;
    float sn, cs;
    // Chooses the mapping: when false, mask x depends on room x alone and mask y on room y alone,
    // which lets callers use MapX and MapY separately.
    bool rotated;
    float ox, oy;
    // Mask-space limits [l, r) x [t, b).
    float l, t, r, b;

    // clampToFrame: a precise sprite's limits also keep inside its frame
    // (the sprite and tile tests; the rectangle test keeps to the box alone).
    Placement(const CSprite* s, int32_t frame, float px, float py, float xs, float ys, float angle, bool turn,
              bool clampToFrame = true)
        : sprite(s), mask(s->GetMaskData(frame)), x(px), y(py), xscale(xs), yscale(ys), rotated(turn) {
        // The minus sign makes a positive angle turn the frame's right side towards smaller room
        // y. At 90 degrees sn is -1 and cs about 0, so a room point with dy = -10 maps to mask x =
        // ox + 10.
        const float a = angle * -kPi / 180.0f;
        sn = std::sin(a);
        cs = std::cos(a);
        ox = static_cast<float>(s->m_xOrigin);
        oy = static_cast<float>(s->m_yOrigin);
        l = s->m_bboxLeft;
        t = s->m_bboxTop;
        // The box's right and bottom name the last pixel that belongs to it, so one is added for a
        // half-open limit: left 4 and right 11 become [4, 12), twelve minus four being 8 columns.
        r = s->m_bboxRight + 1.0f;
        b = s->m_bboxBottom + 1.0f;
        // The box may reach past the image; clamping keeps the limits within the frame's own
        // pixels for this kind of sprite.
        if (clampToFrame && s->m_collisionKind == SPRITE_COLLISION_PRECISE) {
            l = std::max(l, 0.0f);
            t = std::max(t, 0.0f);
            r = std::min(r, static_cast<float>(s->m_width));
            b = std::min(b, static_cast<float>(s->m_height));
        }
    }
    // Holds only for an unrotated frame and a scale other than zero; the callers refuse zero
    // scales before they build a Placement. With x 100, scale 2 and origin 8, room 110 maps to 10
    // / 2 + 8 = 13.
    float MapX(float X) const { return (X - x) / xscale + ox; }
    float MapY(float Y) const { return (Y - y) / yscale + oy; }
    // Undoes the placement in reverse: take off the position, turn back, divide by the scale, then
    // add the origin. Dividing before turning back would give wrong pixels whenever the two scales
    // differ.
    void Map(float X, float Y, float* mx, float* my) const {
        const float dx = X - x, dy = Y - y;
        if (!rotated) {
            *mx = dx / xscale + ox;
            *my = dy / yscale + oy;
        } else {
            *mx = (cs * dx + sn * dy) / xscale + ox;
            *my = (cs * dy - sn * dx) / yscale + oy;
        }
    }
    // Half-open, and a NaN coordinate fails it.
    bool InX(float mx) const { return mx >= l && mx < r; }
    bool InY(float my) const { return my >= t && my < b; }
    // Once the limits have been clamped to the frame the coordinates are not negative, and
    // truncating equals flooring. Test InX and InY first, since truncation would pull -0.5 into
    // pixel 0.
    bool Solid(float mx, float my) const { return sprite->TestMaskPixel(TruncIndex(mx), TruncIndex(my), mask); }
    // Whether the room point is a counting pixel (limits, then the mask).
    bool Counts(float X, float Y) const {
        float mx, my;
        Map(X, Y, &mx, &my);
        return InX(mx) && InY(my) && Solid(mx, my);
    }
};

// The full transform of an offset from the position (rotation and scale).
inline void Transform(float dx, float dy, float sn, float cs, float xs, float ys, float ox, float oy, float* mx,
                      float* my) {
    *mx = (cs * dx + sn * dy) / xs + ox;
    *my = (cs * dy - sn * dx) / ys + oy;
}

// Uses the same sign as Placement, so that both arithmetic styles turn a frame the same way.
inline void Angle(float angle, float* sn, float* cs) {
    const float a = angle * -kPi / 180.0f;
    *sn = std::sin(a);
    *cs = std::cos(a);
}

// Under the default rounding mode ties go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
inline int32_t Round(float v) {
    const float r = std::nearbyintf(v);
    // 2147483520 is the largest float below 2^31, so whatever passes fits the cast. Larger values
    // and NaN become 0.
    return r >= -2147483520.0f && r <= 2147483520.0f ? static_cast<int32_t>(r) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Sprite against sprite

bool CSprite::CollisionSprite(int32_t frame, const InstanceBBox& box, const CSprite* other, int32_t otherFrame,
                              const InstanceBBox& otherBox, float x, float y, float xscale, float yscale, float angle,
                              float otherX, float otherY, float otherXscale, float otherYscale,
                              float otherAngle) const {
    ProfileScope profile(kProfPreciseCollision);
    // The mapping divides by each scale, so zero has to be refused before the placements are used.
    if (!other || xscale == 0.0f || yscale == 0.0f || otherXscale == 0.0f || otherYscale == 0.0f) return false;
    const Placement a(this, frame, x, y, xscale, yscale, angle, Rotated(angle));
    const Placement b(other, otherFrame, otherX, otherY, otherXscale, otherYscale, otherAngle, Rotated(otherAngle));
    int64_t i0, i1, j0, j1;
    // Only the overlap of the two boxes is scanned, as a hit needs both frames at one room point.
    // Boxes spanning 10 to 20 and 15 to 30 leave the centres 15.5 to 19.5.
    if (!CentreRange(std::max(box.left, otherBox.left), std::min(box.right, otherBox.right), &i0, &i1)) return false;
    if (!CentreRange(std::max(box.top, otherBox.top), std::min(box.bottom, otherBox.bottom), &j0, &j1)) return false;
    for (int64_t i = i0; i < i1; ++i) {
        const float X = Centre(i);
        // An unrotated frame is tested once per column.
        const float ax = a.MapX(X), bx = b.MapX(X);
        // A rotated frame has no single mask column for a room column, so its limits can't reject
        // the column here; Counts checks them for each point instead.
        if ((!a.rotated && !a.InX(ax)) || (!b.rotated && !b.InX(bx))) continue;
        for (int64_t j = j0; j < j1; ++j) {
            const float Y = Centre(j);
            // The unrotated case reuses ax, whose limits the column test has already passed, and
            // has only y left to check. The order matters: Solid is asked only after InY.
            const bool hitA = a.rotated ? a.Counts(X, Y) : (a.InY(a.MapY(Y)) && a.Solid(ax, a.MapY(Y)));
            if (!hitA) continue;
            const bool hitB = b.rotated ? b.Counts(X, Y) : (b.InY(b.MapY(Y)) && b.Solid(bx, b.MapY(Y)));
            if (hitB) return true;
        }
    }
    return false;
}

// Both frames are read at the same whole room pixel, over the inclusive overlap of their boxes.
// One of three mappings is chosen for the pair: plain offsets, scale only, or the full transform.
// Unlike CollisionSprite, the collision box of the sprites is not applied again in mask space.
bool CSprite::CollisionSpriteInt(int32_t frame, const InstanceBBox& box, const CSprite* other, int32_t otherFrame,
                                 const InstanceBBox& otherBox, float x, float y, float xscale, float yscale,
                                 float angle, float otherX, float otherY, float otherXscale, float otherYscale,
                                 float otherAngle) const {
    ProfileScope profile(kProfPreciseCollision);
    if (!other || m_numb <= 0 || other->m_numb <= 0) return false;
    if (xscale == 0.0f || yscale == 0.0f || otherXscale == 0.0f || otherYscale == 0.0f) return false;
    int64_t i0, i1, j0, j1;
    if (!IntRange(std::max(box.left, otherBox.left), std::min(box.right, otherBox.right), &i0, &i1)) return false;
    if (!IntRange(std::max(box.top, otherBox.top), std::min(box.bottom, otherBox.bottom), &j0, &j1)) return false;
    const uint8_t* maskA = GetMaskData(frame);
    const uint8_t* maskB = other->GetMaskData(otherFrame);
    // If either frame is rotated or scaled, both take the more general path, since each loop below
    // handles the two frames with one kind of mapping.
    const bool rotated = Rotated(angle) || Rotated(otherAngle);
    const bool scaled = Scaled(xscale) || Scaled(yscale) || Scaled(otherXscale) || Scaled(otherYscale);
    const float oxA = static_cast<float>(m_xOrigin), oyA = static_cast<float>(m_yOrigin);
    const float oxB = static_cast<float>(other->m_xOrigin), oyB = static_cast<float>(other->m_yOrigin);

    if (!rotated && !scaled) {
        // Positions are rounded here but keep their fraction in the paths below.
        const int32_t xa = Round(x), ya = Round(y), xb = Round(otherX), yb = Round(otherY);
        for (int64_t i = i0; i <= i1; ++i)
            for (int64_t j = j0; j <= j1; ++j) {
                // The position is subtracted in 64-bit integers before the origin is added: pixel
                // 105 with position 100 and origin 8 reads index 13.
                const auto pa = [&](int64_t v, float o, int32_t p) { return PixelIndex(static_cast<double>(o) + static_cast<double>(v - p)); };
                if (TestMaskPixel(pa(i, oxA, xa), pa(j, oyA, ya), maskA) &&
                    other->TestMaskPixel(pa(i, oxB, xb), pa(j, oyB, yb), maskB))
                    return true;
            }
        return false;
    }
    // Positions move back a pixel on an axis whose scale is negative.
    const float ax = xscale < 0.0f ? x - 1.0f : x, ay = yscale < 0.0f ? y - 1.0f : y;
    // Mirrored, the origin's pixel lies on the other side of the position. With scale -1 and
    // position 100 the shifted value is 99, and room pixel 99 gives 0 / -1 + origin, the origin's
    // own column.
    const float bx = otherXscale < 0.0f ? otherX - 1.0f : otherX, by = otherYscale < 0.0f ? otherY - 1.0f : otherY;
    if (!rotated) {
        for (int64_t i = i0; i <= i1; ++i) {
            const float I = static_cast<float>(i);
            // Without rotation the mask column is the same for the whole room column, so it is
            // worked out once outside the inner loop.
            const int32_t mxA = TruncIndex((I - ax) / xscale + oxA), mxB = TruncIndex((I - bx) / otherXscale + oxB);
            for (int64_t j = j0; j <= j1; ++j) {
                const float J = static_cast<float>(j);
                if (TestMaskPixel(mxA, TruncIndex((J - ay) / yscale + oyA), maskA) &&
                    other->TestMaskPixel(mxB, TruncIndex((J - by) / otherYscale + oyB), maskB))
                    return true;
            }
        }
        return false;
    }
    float snA, csA, snB, csB;
    // A frame that is not turned also goes through this path when the other one is; its sine is 0
    // and its cosine 1, which leaves the scale and offset alone.
    Angle(angle, &snA, &csA);
    Angle(otherAngle, &snB, &csB);
    // Turned, a frame counts only within its own pixels, mask or not.
    const auto counts = [](const CSprite* s, const uint8_t* mask, float mx, float my) {
        // The bounds come before the mask because a frame without one counts as solid throughout,
        // and only this test gives it an edge. The negation also refuses NaN.
        if (!(mx >= 0.0f && mx < static_cast<float>(s->m_width) && my >= 0.0f && my < static_cast<float>(s->m_height)))
            return false;
        return !mask || s->TestMaskPixel(TruncIndex(mx), TruncIndex(my), mask);
    };
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j) {
            const float I = static_cast<float>(i), J = static_cast<float>(j);
            float mx, my;
            Transform(I - ax, J - ay, snA, csA, xscale, yscale, oxA, oyA, &mx, &my);
            // The same mx and my are reused for the second frame, so the first must be judged
            // before the next transform overwrites them.
            if (!counts(this, maskA, mx, my)) continue;
            Transform(I - bx, J - by, snB, csB, otherXscale, otherYscale, oxB, oyB, &mx, &my);
            if (counts(other, maskB, mx, my)) return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// Point, rectangle, ellipse and line

bool CSprite::CollisionPoint(int32_t frame, int32_t x, int32_t y, float xscale, float yscale, float angle, float px,
                             float py) const {
    // No box is passed in and a zero scale is not refused: the division then gives infinity or
    // NaN, which FloorIndex turns into -1.
    const float dx = px - static_cast<float>(x), dy = py - static_cast<float>(y);
    const float ox = static_cast<float>(m_xOrigin), oy = static_cast<float>(m_yOrigin);
    float mx, my;
    // A fixed threshold, not g_MathEpsilon as in Rotated, so the two can disagree on whether a
    // tiny angle counts.
    if (std::fabs(angle) < 1e-4f) {
        mx = dx / xscale + ox;
        my = dy / yscale + oy;
    } else {
        float sn, cs;
        Angle(angle, &sn, &cs);
        Transform(dx, dy, sn, cs, xscale, yscale, ox, oy, &mx, &my);
    }
    const uint8_t* mask = GetMaskData(frame);
    // Without a mask the answer is true for any point at all, so it has meaning only once the
    // point is known to lie in the instance's box.
    if (!mask) return true;
    return TestMaskPixel(FloorIndex(mx), FloorIndex(my), mask);
}

bool CSprite::CollisionPointInt(int32_t frame, int32_t x, int32_t y, int32_t px, int32_t py, float xscale,
                                float yscale, float angle) const {
    // Taking half a pixel off the position measures from the middle of pixel px: px 103 and x 100
    // give 3.5, and with scale 2 and origin 8 that is 9.75, column 9.
    const float dx = static_cast<float>(px) - (static_cast<float>(x) - 0.5f);
    const float dy = static_cast<float>(py) - (static_cast<float>(y) - 0.5f);
    const float ox = static_cast<float>(m_xOrigin), oy = static_cast<float>(m_yOrigin);
    float mx, my;
    if (std::fabs(angle) < 1e-4f) {
        mx = dx / xscale + ox;
        my = dy / yscale + oy;
    } else {
        float sn, cs;
        Angle(angle, &sn, &cs);
        Transform(dx, dy, sn, cs, xscale, yscale, ox, oy, &mx, &my);
    }
    const uint8_t* mask = GetMaskData(frame);
    if (!mask) return true;
    return TestMaskPixel(FloorIndex(mx), FloorIndex(my), mask);
}

bool CSprite::CollisionRectangle(int32_t frame, const InstanceBBox& box, const InstanceBBox& rect, float x, float y,
                                 float xscale, float yscale, float angle) const {
    const uint8_t* mask = GetMaskData(frame);
    // This comes before the scale and overlap checks, so a frame without a mask hits even when the
    // boxes do not meet. The caller's box test has to come first.
    if (!mask) return true;
    if (m_numb <= 0 || xscale == 0.0f || yscale == 0.0f) return false;
    // The last argument leaves the limits at the collision box, even where it reaches past the
    // frame.
    const Placement p(this, frame, x, y, xscale, yscale, angle, Rotated(angle), false);
    int64_t i0, i1, j0, j1;
    if (!CentreRange(std::max(box.left, rect.left), std::min(box.right, rect.right), &i0, &i1)) return false;
    if (!CentreRange(std::max(box.top, rect.top), std::min(box.bottom, rect.bottom), &j0, &j1)) return false;
    for (int64_t i = i0; i < i1; ++i) {
        const float X = Centre(i);
        // CentreRange rounds outwards, so its end centres may miss the rectangle. For 2.6 to 5.2
        // it yields 2.5 to 5.5, and both ends are dropped here. A rectangle from 2.6 to 2.9 holds
        // no centre and cannot hit.
        if (X < rect.left || X > rect.right) continue;
        const float mx = p.MapX(X);
        if (!p.rotated && !p.InX(mx)) continue;
        for (int64_t j = j0; j < j1; ++j) {
            const float Y = Centre(j);
            if (Y < rect.top || Y > rect.bottom) continue;
            if (p.rotated ? p.Counts(X, Y) : (p.InY(p.MapY(Y)) && p.Solid(mx, p.MapY(Y)))) return true;
        }
    }
    return false;
}

namespace {

// The whole-pixel mapping of the rectangle and ellipse tests: unscaled and
// unturned, a plain offset; otherwise the full transform, floored. A zero
// scale maps to an infinite or undefined coordinate, which lies outside
// every frame: only a sprite without a mask then counts.
struct IntMapping {
    const CSprite* s;
    float A, B;  // the position less half a pixel
    float ox, oy, xs, ys, sn, cs;
    bool plain;
    IntMapping(const CSprite* sprite, int32_t x, int32_t y, float xscale, float yscale, float angle)
        : s(sprite), A(static_cast<float>(x) - 0.5f), B(static_cast<float>(y) - 0.5f),
          ox(static_cast<float>(sprite->m_xOrigin)), oy(static_cast<float>(sprite->m_yOrigin)), xs(xscale),
          ys(yscale) {
        // The scales are compared exactly, so 1.00001 already takes the full transform.
        // CollisionEllipse reads this flag too, to choose its own offset.
        plain = xscale == 1.0f && yscale == 1.0f && std::fabs(angle) < 1e-4f;
        Angle(angle, &sn, &cs);
    }
    bool Solid(int64_t i, int64_t j, const uint8_t* mask) const {
        // A and B carry the half pixel, so this measures from the pixel's middle: i 103, position
        // 100 and origin 8 give 3.5 + 8 = 11.5, index 11.
        const float dx = static_cast<float>(i) - A, dy = static_cast<float>(j) - B;
        if (plain) return s->TestMaskPixel(TruncIndex(dx + ox), TruncIndex(dy + oy), mask);
        float mx, my;
        Transform(dx, dy, sn, cs, xs, ys, ox, oy, &mx, &my);
        return s->TestMaskPixel(FloorIndex(mx), FloorIndex(my), mask);
    }
};

}  // namespace

// The overlap is checked before the mask is looked at, so boxes that lie apart give false even for
// a frame without a mask, which differs from CollisionRectangle. A rectangle of zero width still
// scans one column.
bool CSprite::CollisionRectangleInt(int32_t frame, const InstanceBBox& box, int32_t x, int32_t y,
                                    const InstanceBBox& rect, float xscale, float yscale, float angle) const {
    int64_t i0, i1, j0, j1;
    if (!IntRange(std::max(box.left, rect.left), std::min(box.right, rect.right), &i0, &i1)) return false;
    if (!IntRange(std::max(box.top, rect.top), std::min(box.bottom, rect.bottom), &j0, &j1)) return false;
    const uint8_t* mask = GetMaskData(frame);
    const IntMapping m(this, x, y, xscale, yscale, angle);
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j)
            if (m.Solid(i, j, mask)) return true;
    return false;
}

bool CSprite::CollisionEllipse(int32_t frame, const InstanceBBox& box, int32_t x, int32_t y, const InstanceBBox& rect,
                               float xscale, float yscale, float angle) const {
    int64_t i0, i1, j0, j1;
    if (!IntRange(std::max(box.left, rect.left), std::min(box.right, rect.right), &i0, &i1)) return false;
    if (!IntRange(std::max(box.top, rect.top), std::min(box.bottom, rect.bottom), &j0, &j1)) return false;
    // The ellipse is the one inscribed in rect, taken from the whole rectangle and not from the
    // clipped scan range: 10 to 20 by 0 to 6 gives centre (15, 3) and radii 5 and 3.
    const double cx = (static_cast<double>(rect.left) + rect.right) / 2.0;
    const double cy = (static_cast<double>(rect.top) + rect.bottom) / 2.0;
    const double rx = (static_cast<double>(rect.right) - rect.left) / 2.0;
    const double ry = (static_cast<double>(rect.bottom) - rect.top) / 2.0;
    const uint8_t* mask = GetMaskData(frame);
    // Unscaled and unturned the pixel maps straight: (i + origin - x).
    const IntMapping m(this, x, y, xscale, yscale, angle);
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j) {
            // The pixel's whole coordinates are tested, not its middle, and before the mask is
            // read.
            if (!Ellipse_Holds(static_cast<double>(i) - cx, static_cast<double>(j) - cy, rx, ry)) continue;
            // Whole offsets leave no fraction to drop: with origin 8 and position 100, pixel 103
            // reads 103 + 8 - 100 = 11, and pixel 91, just left of the frame, gives -1.
            const bool solid = m.plain ? TestMaskPixel(PixelIndex(static_cast<double>(i) + m_xOrigin - x),
                                                       PixelIndex(static_cast<double>(j) + m_yOrigin - y), mask)
                                       : m.Solid(i, j, mask);
            if (solid) return true;
        }
    return false;
}

namespace {

// Steps the segment one unit at a time along its longer axis, within
// [lo, hi] of that axis, the other coordinate interpolated from the end with
// the smaller stepped coordinate. Stops at the first point `visit` accepts.
template <typename Visit>
bool StepLine(float x1, float y1, float x2, float y2, float loX, float hiX, float loY, float hiY, Visit visit) {
    // Stepping the longer axis keeps the slope between -1 and 1, so the other coordinate moves by
    // at most one unit a step. Equal lengths go along x.
    const bool alongX = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
    float a1 = alongX ? x1 : y1, b1 = alongX ? y1 : x1, a2 = alongX ? x2 : y2, b2 = alongX ? y2 : x2;
    // The loop counts upwards, so the ends are put in order. Both coordinates must be swapped
    // together, or the line would be mirrored.
    if (a2 < a1) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    // Only the stepped axis is clipped. The other coordinate may leave the box, so `visit` has to
    // cope with points outside it.
    const double from = std::max(static_cast<double>(alongX ? loX : loY), static_cast<double>(a1));
    const double to = std::min(static_cast<double>(alongX ? hiX : hiY), static_cast<double>(a2));
    // Within this limit a double still tells whole numbers apart, so adding 1.0 always moves on
    // and the loop ends. NaN is refused too.
    if (!(from >= -kScanLimit && to <= kScanLimit)) return false;
    const double slope = a2 > a1 ? (static_cast<double>(b2) - b1) / (static_cast<double>(a2) - a1) : 0.0;
    // From (0, 0) to (10, 5) clipped to x 4 to 8, the points are (4, 2), (5, 2.5) up to (8, 4).
    // The far end is met only if it lies a whole number of steps from the start: 0.5 to 3.2 stops
    // at 2.5.
    for (double a = from; a <= to; a += 1.0) {
        const auto A = static_cast<float>(a);
        // Worked out afresh from the end point each time, so rounding errors do not add up along
        // the line.
        const auto B = static_cast<float>(b1 + (a - a1) * slope);
        // The pair is put back into x, y order for the visitor.
        if (alongX ? visit(A, B) : visit(B, A)) return true;
    }
    return false;
}

}  // namespace

bool CSprite::CollisionLine(int32_t frame, const InstanceBBox& box, float x, float y, float xscale, float yscale,
                            float angle, float x1, float y1, float x2, float y2) const {
    const uint8_t* mask = GetMaskData(frame);
    // True for any line, before the box or the scales are considered, so the caller must already
    // know that the line meets the box.
    if (!mask) return true;
    if (m_numb <= 0 || xscale == 0.0f || yscale == 0.0f) return false;
    // A line of no length is a point test. CollisionPoint takes a whole position, so the fraction
    // is dropped (100.7 becomes 100), and the clamp keeps large values within the cast's range.
    if (x1 == x2 && y1 == y2)
        return CollisionPoint(frame, static_cast<int32_t>(std::clamp(x, -2e9f, 2e9f)),
                              static_cast<int32_t>(std::clamp(y, -2e9f, 2e9f)), xscale, yscale, angle, x1, y1);
    float sn, cs;
    Angle(angle, &sn, &cs);
    const float ox = static_cast<float>(m_xOrigin), oy = static_cast<float>(m_yOrigin);
    return StepLine(x1, y1, x2, y2, box.left, box.right, box.top, box.bottom, [&](float X, float Y) {
        float mx, my;
        Transform(X - x, Y - y, sn, cs, xscale, yscale, ox, oy, &mx, &my);
        return TestMaskPixel(FloorIndex(mx), FloorIndex(my), mask);
    });
}

bool CSprite::CollisionLineInt(int32_t frame, const InstanceBBox& box, int32_t x, int32_t y, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2, float xscale, float yscale, float angle) const {
    // Upright, level and single-point lines become a thin rectangle: (3, 9) to (3, 5) gives left
    // and right 3, top 5 and bottom 9, and the inclusive scan visits column 3. Only slanted lines
    // go on to be stepped.
    if (x1 == x2 || y1 == y2) {
        const InstanceBBox rect{static_cast<float>(std::min(x1, x2)), static_cast<float>(std::min(y1, y2)),
                                static_cast<float>(std::max(x1, x2)), static_cast<float>(std::max(y1, y2))};
        return CollisionRectangleInt(frame, box, x, y, rect, xscale, yscale, angle);
    }
    const uint8_t* mask = GetMaskData(frame);
    if (!mask) return true;
    if (m_numb <= 0 || xscale == 0.0f || yscale == 0.0f) return false;
    float sn, cs;
    Angle(angle, &sn, &cs);
    const float ox = static_cast<float>(m_xOrigin), oy = static_cast<float>(m_yOrigin);
    // The same half-pixel shift as in CollisionPointInt, so that a point on the line reads the
    // middle of its pixel.
    const float A = static_cast<float>(x) - 0.5f, B = static_cast<float>(y) - 0.5f;
    return StepLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                    box.left, box.right, box.top, box.bottom, [&](float X, float Y) {
                        float mx, my;
                        Transform(X - A, Y - B, sn, cs, xscale, yscale, ox, oy, &mx, &my);
                        return TestMaskPixel(FloorIndex(mx), FloorIndex(my), mask);
                    });
}

// ---------------------------------------------------------------------------
// Tiles

namespace {

// Room points to tile set image positions, affine over the tile's corners.
struct TileMapping {
    const CSprite* tileset;
    const uint8_t* mask;
    // u0 and v0 are the image position at the tile's top left corner; the four others say how far
    // u and v move per room unit along x and y.
    float left, top, u0, v0, dudx, dvdx, dudy, dvdy;
    float uMin, uMax, vMin, vMax;
    bool valid;

    TileMapping(const CSprite* set, const TileRoomRecord& room, const TileSourceRecord& src)
        : tileset(set), mask(set ? set->GetMaskData(0) : nullptr), left(room.left), top(room.top), u0(src.u[0]),
          v0(src.v[0]) {
        // Corner 0 is top left, 1 top right and 3 bottom left. For a tile 32 wide whose u runs
        // from 0 to 16, dudx is 0.5, and a point 16 units in reads u 8. A flipped tile has a
        // negative step, a transposed one moves u along y.
        const float w = room.topRightX - room.left, h = room.bottomLeftY - room.top;
        // A tile without width or height would divide by zero, so its steps are set to 0 and every
        // user checks `valid` before calling Counts.
        valid = w != 0.0f && h != 0.0f;
        dudx = valid ? (src.u[1] - src.u[0]) / w : 0.0f;
        dvdx = valid ? (src.v[1] - src.v[0]) / w : 0.0f;
        dudy = valid ? (src.u[3] - src.u[0]) / h : 0.0f;
        dvdy = valid ? (src.v[3] - src.v[0]) / h : 0.0f;
        // Corner 2 lies opposite corner 0, so it supplies the other extreme even when u changes
        // only along y.
        uMin = std::min({src.u[0], src.u[1], src.u[2]});
        uMax = std::max({src.u[0], src.u[1], src.u[2]});
        vMin = std::min({src.v[0], src.v[1], src.v[2]});
        vMax = std::max({src.v[0], src.v[1], src.v[2]});
    }
    // Within the tile's image and, with a mask, on a set pixel of it. Mask
    // bits are read only inside the tile set's frame.
    bool Counts(float X, float Y) const {
        const float u = u0 + (X - left) * dudx + (Y - top) * dudy;
        const float v = v0 + (X - left) * dvdx + (Y - top) * dvdy;
        // Both edges are included, and NaN is refused.
        if (!(u >= uMin && u <= uMax && v >= vMin && v <= vMax)) return false;
        if (!mask) return true;
        // A point on the image's far edge reads the image's last pixel, not
        // the first one of its neighbour.
        const int32_t pu = std::min(TruncIndex(u), static_cast<int32_t>(std::ceil(uMax)) - 1);
        // With vMax 32, a point at v 32 would read row 32; the cap brings it to 31.
        const int32_t pv = std::min(TruncIndex(v), static_cast<int32_t>(std::ceil(vMax)) - 1);
        return tileset->TestMaskPixel(pu, pv, mask);
    }
};

inline bool InEllipse(double X, double Y, double cx, double cy, double rx, double ry) {
    // With a zero radius this divides by zero and gives infinity or NaN, so the comparison fails
    // and a flat ellipse holds no point.
    const double u = (X - cx) / rx, v = (Y - cy) / ry;
    return u * u + v * v <= 1.0;
}

// Whole-number positions of an ellipse scan over [lo, hi]: from
// trunc(floor(lo) + 0.5) to ceil(hi) inclusive.
bool EllipseRange(float lo, float hi, int64_t* first, int64_t* last) {
    // The two rounding steps differ by sign: lo 2.3 floors to 2 and starts at 2, while lo -2.3
    // floors to -3 and -2.5 truncates to a start of -2.
    const double f = std::floor(static_cast<double>(lo)), c = std::ceil(static_cast<double>(hi));
    if (!(f >= -kScanLimit && c <= kScanLimit)) return false;
    *first = static_cast<int64_t>(std::trunc(f + 0.5));
    *last = static_cast<int64_t>(c);
    return *first <= *last;
}

template <typename Test>
bool EllipseScan(const TileRoomRecord& room, float x1, float y1, float x2, float y2, Test test) {
    // The corners may come in any order; sorting them here also keeps the radii from being
    // negative.
    const float l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    int64_t i0, i1, j0, j1;
    if (!EllipseRange(std::max(l, room.left), std::min(r, room.right), &i0, &i1)) return false;
    if (!EllipseRange(std::max(t, room.top), std::min(b, room.bottom), &j0, &j1)) return false;
    // Uses the unclipped corners, so a tile that cuts into the ellipse does not change its shape.
    const double cx = (static_cast<double>(l) + r) / 2.0, cy = (static_cast<double>(t) + b) / 2.0;
    const double rx = (static_cast<double>(r) - l) / 2.0, ry = (static_cast<double>(b) - t) / 2.0;
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j)
            if (InEllipse(static_cast<double>(i), static_cast<double>(j), cx, cy, rx, ry) &&
                test(static_cast<float>(i), static_cast<float>(j)))
                return true;
    return false;
}

}  // namespace

bool CSprite::CollisionTile(int32_t frame, const InstanceBBox& box, const TileRoomRecord& room,
                            const TileSourceRecord& source, const CSprite* tileset, float x, float y, float xscale,
                            float yscale, float angle) const {
    ProfileScope profile(kProfPreciseCollision);
    if (xscale == 0.0f || yscale == 0.0f) return false;
    const TileMapping tile(tileset, room, source);
    if (!tile.valid) return false;
    // Clamping is left at its default, so a precise sprite counts only inside its frame.
    const Placement p(this, frame, x, y, xscale, yscale, angle, Rotated(angle));
    int64_t i0, i1, j0, j1;
    if (!CentreRange(std::max(box.left, room.left), std::min(box.right, room.right), &i0, &i1)) return false;
    if (!CentreRange(std::max(box.top, room.top), std::min(box.bottom, room.bottom), &j0, &j1)) return false;
    for (int64_t i = i0; i < i1; ++i) {
        const float X = Centre(i);
        for (int64_t j = j0; j < j1; ++j) {
            const float Y = Centre(j);
            // Both must be solid at the same pixel centre; the tile's mask is read only where the
            // sprite counts.
            if (p.Counts(X, Y) && tile.Counts(X, Y)) return true;
        }
    }
    return false;
}

bool Tile_CollisionRectangle(const CSprite* tileset, const TileRoomRecord& room, const TileSourceRecord& source,
                             float left, float top, float right, float bottom) {
    ProfileScope profile(kProfPreciseCollision);
    const TileMapping tile(tileset, room, source);
    if (!tile.valid) return false;
    int64_t i0, i1, j0, j1;
    // The corners are sorted first, then clipped to the tile. The centres are not compared with
    // the rectangle again as CollisionRectangle does, so 2.6 to 2.9 still tests centre 2.5.
    if (!CentreRange(std::max(std::min(left, right), room.left), std::min(std::max(left, right), room.right), &i0,
                     &i1))
        return false;
    if (!CentreRange(std::max(std::min(top, bottom), room.top), std::min(std::max(top, bottom), room.bottom), &j0,
                     &j1))
        return false;
    for (int64_t i = i0; i < i1; ++i)
        for (int64_t j = j0; j < j1; ++j)
            if (tile.Counts(Centre(i), Centre(j))) return true;
    return false;
}

bool Tile_CollisionEllipse(const CSprite* tileset, const TileRoomRecord& room, const TileSourceRecord& source,
                           float x1, float y1, float x2, float y2) {
    ProfileScope profile(kProfPreciseCollision);
    const TileMapping tile(tileset, room, source);
    if (!tile.valid) return false;
    return EllipseScan(room, x1, y1, x2, y2, [&](float X, float Y) { return tile.Counts(X, Y); });
}

// Needs no tile set: any whole position within the ellipse and the tile's range is a hit.
bool Tile_CollisionEllipseBox(const TileRoomRecord& room, float x1, float y1, float x2, float y2) {
    ProfileScope profile(kProfPreciseCollision);
    return EllipseScan(room, x1, y1, x2, y2, [](float, float) { return true; });
}

bool Tile_CollisionLine(const CSprite* tileset, const TileRoomRecord& room, const TileSourceRecord& source, float x1,
                        float y1, float x2, float y2) {
    const TileMapping tile(tileset, room, source);
    if (!tile.valid) return false;
    const auto inside = [&](float X, float Y) {
        // StepLine clips one axis only, so the tile's own limits are tested here on both. The far
        // edges are included, and TileMapping reads the last pixel there.
        return X >= room.left && X <= room.right && Y >= room.top && Y <= room.bottom && tile.Counts(X, Y);
    };
    if (x1 == x2 && y1 == y2) return inside(x1, y1);
    return StepLine(x1, y1, x2, y2, room.left, room.right, room.top, room.bottom, inside);
}

bool Tile_CollisionLineBox(const TileRoomRecord& room, float x1, float y1, float x2, float y2) {
    // A single point uses half-open edges, so a point at x 32 belongs to the tile from 32 to 64
    // and not to the one from 0 to 32. The stepped line below includes both edges.
    if (x1 == x2 && y1 == y2) return x1 >= room.left && x1 < room.right && y1 >= room.top && y1 < room.bottom;
    return StepLine(x1, y1, x2, y2, room.left, room.right, room.top, room.bottom, [&](float X, float Y) {
        return X >= room.left && X <= room.right && Y >= room.top && Y <= room.bottom;
    });
}
