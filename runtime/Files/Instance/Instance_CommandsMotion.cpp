// The place and move commands. Each works on the calling instance through
// the motion setters and the placement queries, so the collision tree learns
// every move.
//
// Sections: helpers; grid and random places; contact, outside and bounce;
// wrap, motion and distances; move and collide.
#include "Instance/Instance_Motion.h"

#include "Code/Code_MainArith.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Random.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_Iterator.h"
#include "Room/Room_Types.h"
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// ---------------------------------------------------------------------------
// Helpers

namespace {

bool IsInstance(const CInstance* self) { return self != nullptr && self->m_objectKind == OBJECT_KIND_INSTANCE; }

// For commands that report a wrong self instead of ignoring it: the snap, contact, outside and
// bounce commands stop when this returns false. The others test IsInstance and return without a
// message.
bool CheckSelf(const CInstance* self) {
    if (IsInstance(self)) return true;
    RuntimeError_Printf("current self is not an instance");
    return false;
}

// Free of solid instances, or of any instance with all.
bool Free(CInstance* self, bool all, float x, float y) {
    return all ? Command_PlaceEmpty(self, -3, x, y) : Command_PlaceFree(self, x, y);
}

// A rounded count or coordinate as an integer; out-of-range values saturate
// rather than converting undefined.
int64_t ToInteger(double value) {
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, so it becomes 0
    // first.
    if (std::isnan(value)) return 0;
    // Just below the largest 64-bit integer (about 9.22e18), so the clamped value always fits the
    // cast.
    constexpr double kLimit = 9.0e18;
    return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

// Steps of the contact and outside searches: the rounded maximum, 1000 when
// the maximum is 0 or less.
int64_t StepCount(float maxDistance) {
    // Rounding comes after the test for a positive maximum, so 0.4 gives 0 steps, not 1000. A NaN
    // maximum fails the comparison and gives 1000.
    return maxDistance > 0.0f ? ToInteger(std::nearbyint(static_cast<double>(maxDistance))) : 1000;
}

// Must run before i_bbox is read: while the dirty flag is set, the stored box may belong to an
// earlier position or shape.
void UpToDate(CInstance* instance) {
    if (instance->m_Instflags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Grid and random places

void Motion_MoveRandom(CInstance* self, int32_t hsnap, int32_t vsnap) {
    CRoom* room = Run_Room;
    if (!room || !IsInstance(self)) return;
    // Without a sprite or mask there is no box to keep inside, so the origin may fall anywhere in
    // the room.
    int64_t xl = 0, yl = 0, xh = room->m_width, yh = room->m_height;
    if (Sprite_Exists(self->i_spriteindex) || Sprite_Exists(self->i_maskindex)) {
        UpToDate(self);
        const InstanceBBox& box = self->i_bbox;
        const double x = self->i_x, y = self->i_y, w = room->m_width, h = room->m_height;
        // The range of origins that keeps the whole box in the room. With the origin at 100, a box
        // from 90 to 120 and a room 640 wide, xl is 10 (left edge at 0) and xh is 620 (right edge
        // at 640).
        xl = ToInteger(std::nearbyint(x - box.left));
        xh = ToInteger(std::nearbyint(x + w - box.right));
        yl = ToInteger(std::nearbyint(y - box.top));
        yh = ToInteger(std::nearbyint(y + h - box.bottom));
    }
    // After 100 blocked places the search gives up and the instance stays where it was.
    for (int tries = 0; tries < 100; ++tries) {
        // The spans are taken on 32 bits, as the generator takes its bound.
        double x = static_cast<double>(xl + static_cast<int32_t>(Random_Int(static_cast<int32_t>(xh - xl))));
        double y = static_cast<double>(yl + static_cast<int32_t>(Random_Int(static_cast<int32_t>(yh - yl))));
        // Snapping rounds down to a grid line: 75 with a spacing of 32 becomes 64. It comes before
        // the placement test, so the place tested is the place taken.
        if (hsnap > 0) x = hsnap * std::floor(x / hsnap);
        if (vsnap > 0) y = vsnap * std::floor(y / vsnap);
        if (Command_PlaceFree(self, static_cast<float>(x), static_cast<float>(y))) {
            self->SetPosition(static_cast<float>(x), static_cast<float>(y));
            return;
        }
    }
}

// An axis with a spacing of 0 or less is not tested, and something that is not an instance counts
// as snapped. The tolerance absorbs float error: 64.0005 on a grid of 32 is 0.0005 off its line
// and passes.
bool Motion_PlaceSnapped(CInstance* self, double hsnap, double vsnap) {
    if (!IsInstance(self)) return true;
    const double x = self->i_x, y = self->i_y;
    if (hsnap > 0 && std::fabs(x - hsnap * std::round(x / hsnap)) >= 0.001) return false;
    if (vsnap > 0 && std::fabs(y - vsnap * std::round(y / vsnap)) >= 0.001) return false;
    return true;
}

void Command_MoveSnap(CInstance* self, int32_t hsnap, int32_t vsnap) {
    if (!CheckSelf(self)) return;
    float x = self->i_x, y = self->i_y;
    // Goes to the nearest grid line, unlike the rounding down in Motion_MoveRandom: 50 with a
    // spacing of 32 is 1.56 cells and becomes 64. A spacing of 0 or less leaves the axis alone,
    // which also avoids dividing by zero.
    if (hsnap > 0) x = static_cast<float>(std::nearbyint(static_cast<double>(x) / hsnap) * hsnap);
    if (vsnap > 0) y = static_cast<float>(std::nearbyint(static_cast<double>(y) / vsnap) * vsnap);
    self->SetPosition(x, y);
}

void Command_MoveTowardsPoint(CInstance* self, float x, float y, float speed) {
    if (!IsInstance(self)) return;
    // The offset to the point serves as a temporary velocity that gives the direction. SetSpeed
    // comes last, so the wanted speed replaces the length of that offset.
    self->SetHspeed(x - self->i_x);
    self->SetVspeed(y - self->i_y);
    self->SetSpeed(speed);
}

// ---------------------------------------------------------------------------
// Contact, outside and bounce

void Command_MoveContact(CInstance* self, bool all, float direction, float maxDistance) {
    if (!CheckSelf(self)) return;
    const int64_t n = StepCount(maxDistance);
    const float angle = direction * INSTANCE_DEG_TO_RAD;
    // A step of length one. The sine is negated because y grows downwards in the room: direction
    // 90 gives uy = -1, which is up.
    const float ux = std::cos(angle), uy = -std::sin(angle);
    // An instance that already touches something is not moved at all; getting it free is the work
    // of Command_MoveOutside.
    if (!Free(self, all, self->i_x, self->i_y)) return;
    for (int64_t i = 0; i < n; ++i) {
        const float x = self->i_x + ux, y = self->i_y + uy;
        // The next place is tested before the move, so the instance ends on the last free one.
        // With a maximum of 5 and the third step blocked, it moves two steps.
        if (!Free(self, all, x, y)) return;
        self->SetPosition(x, y);
    }
}

void Command_MoveOutside(CInstance* self, bool all, float direction, float maxDistance) {
    if (!CheckSelf(self)) return;
    const int64_t n = StepCount(maxDistance);
    const float angle = direction * INSTANCE_DEG_TO_RAD;
    const float ux = std::cos(angle), uy = -std::sin(angle);
    // The current place is tested first, so a free instance does not move. When the steps run out,
    // the instance stays where the search ended, even if that place is still not free.
    for (int64_t steps = 0; steps < n && !Free(self, all, self->i_x, self->i_y); ++steps)
        self->SetPosition(self->i_x + ux, self->i_y + uy);
}

void Command_MoveBounce(CInstance* self, bool advanced, bool all) {
    if (!CheckSelf(self)) return;
    bool forced = false;
    // Already in contact: the bounce is worked out from the previous position. The forced mark
    // also keeps the advanced branch from leaving the direction as it is.
    if (!Free(self, all, self->i_x, self->i_y)) {
        self->SetPosition(self->i_xprevious, self->i_yprevious);
        forced = true;
    }
    const float x0 = self->i_x, y0 = self->i_y;
    if (advanced) {
        const float speed = self->i_speed;
        const auto freeAt = [&](float degrees) {
            const float r = degrees * INSTANCE_DEG_TO_RAD;
            return Free(self, all, x0 + speed * std::cos(r), y0 - speed * std::sin(r));
        };
        // The scans start from the heading rounded to tens of degrees and look one step of the
        // current speed ahead. The rounded heading itself is not tested, only those to either side
        // of it.
        const float d = std::nearbyint(self->GetDirection() / 10.0f) * 10.0f;
        float a = d;
        // Turns clockwise in steps of 10 degrees to the first free heading. Each blocked one sets
        // forced, which shows that there is something to bounce off.
        for (int i = 0; i < 35; ++i) {
            a -= 10.0f;
            if (freeAt(a)) break;
            forced = true;
        }
        float b = d;
        bool found = false;
        for (int i = 0; i < 35 && !found; ++i) {
            b += 10.0f;
            found = freeAt(b);
            if (!found) forced = true;
        }
        // Both neighbouring headings were free at the first try and the start was free, so nothing
        // is in the way and the direction stays.
        if (found && !forced) return;
        // Mirrors the reversed heading about the middle of the two free ones, which stand for the
        // line of the surface. Moving at 0 into an upright wall with a = -90 and b = 90 gives 180,
        // straight back. With a = -20 and b = 130 it gives 290.
        self->SetDirection(a + b + 180.0f - d);
        return;
    }
    const float hs = self->i_hspeed, vs = self->i_vspeed;
    // Each axis is tried alone and then both together, all before a speed changes. A wall to the
    // right blocks h only and reverses hspeed only.
    const bool h = Free(self, all, x0 + hs, y0);
    const bool v = Free(self, all, x0, y0 + vs);
    const bool c = Free(self, all, x0 + hs, y0 + vs);
    // Both axes are free alone but the diagonal is not: the instance meets a corner, and both
    // speeds turn round.
    const bool reverseH = !h || (h && v && !c);
    const bool reverseV = !v || (h && v && !c);
    if (reverseH) self->SetHspeed(-self->i_hspeed);
    if (reverseV) self->SetVspeed(-self->i_vspeed);
}

// ---------------------------------------------------------------------------
// Wrap, motion and distances

void Motion_MoveWrap(CInstance* self, bool horizontal, bool vertical, float margin) {
    CRoom* room = Run_Room;
    if (!room || !IsInstance(self)) return;
    const float w = static_cast<float>(room->m_width), h = static_cast<float>(room->m_height);
    if (horizontal) {
        // The shift is the room width plus both margins. With a width of 640 and a margin of 20,
        // -21 becomes 659, still within 660, so the next test does not send it back. One call
        // shifts by one span at most.
        if (self->i_x < -margin) self->SetPosition(self->i_x + w + 2.0f * margin, self->i_y);
        if (self->i_x > w + margin) self->SetPosition(self->i_x - w - 2.0f * margin, self->i_y);
    }
    if (vertical) {
        if (self->i_y < -margin) self->SetPosition(self->i_x, self->i_y + h + 2.0f * margin);
        if (self->i_y > h + margin) self->SetPosition(self->i_x, self->i_y - h - 2.0f * margin);
    }
}

void Motion_Set(CInstance* self, float direction, float speed) {
    if (!IsInstance(self)) return;
    self->SetDirection(direction);
    self->SetSpeed(speed);
}

void Motion_Add(CInstance* self, float direction, float speed) {
    if (IsInstance(self)) self->AddMotion(direction, speed);
}

// Measured from the nearest edge of the box, not from the origin; a point inside gives 0. With a
// box from 10 to 20 on both axes, the point (23, 24) is 3 and 4 away, which gives 5.
double Motion_DistanceToPoint(CInstance* self, double x, double y) {
    if (!IsInstance(self)) return 0.0;
    UpToDate(self);
    const InstanceBBox& b = self->i_bbox;
    const double dx = x < b.left ? x - b.left : x > b.right ? x - b.right : 0.0;
    const double dy = y < b.top ? y - b.top : y > b.bottom ? y - b.bottom : 0.0;
    return std::sqrt(dx * dx + dy * dy);
}

// The gap between the nearest box edges, 0 when the boxes touch or overlap. The starting value of
// 1000000 is returned when no other live instance matches, and is also the upper limit of the
// result.
double Motion_DistanceToObject(CInstance* self, CInstance* other, int32_t target) {
    float best = 1000000.0f;
    if (!IsInstance(self)) return best;
    UpToDate(self);
    InstanceIterator it;
    InstanceIterator::Begin(&it, target, self, other, false);
    for (CInstance* i = InstanceIterator::Current(&it); i; InstanceIterator::Next(&it), i = InstanceIterator::Current(&it)) {
        // The target may include self, whose distance of 0 would hide the others.
        if (i == self || (i->m_Instflags & INSTANCE_SKIP_EVENTS)) continue;
        UpToDate(i);
        const InstanceBBox& a = self->i_bbox;
        const InstanceBBox& o = i->i_bbox;
        const float dx = o.left > a.right ? o.left - a.right : o.right < a.left ? o.right - a.left : 0.0f;
        const float dy = o.top > a.bottom ? o.top - a.bottom : o.bottom < a.top ? o.bottom - a.top : 0.0f;
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
    }
    return best;
}

// ---------------------------------------------------------------------------
// Move and collide

namespace {

// The handles met, each once, in the order first met.
struct Met {
    RValue* array;
    // Handles are equal when both kind and 64-bit payload agree. An array without storage yet has
    // nothing to compare, so the hit is pushed at once.
    void Record(const RValue& hit) {
        const RValueArray* a = array->pArray;
        for (int32_t i = 0; a && i < a->m_length; ++i)
            if (KindOf(a->m_pArray[i]) == KindOf(hit) && a->m_pArray[i].v64 == hit.v64) return;
        RValue_ArrayPush(array, &hit);
    }
};

}  // namespace

// Moves in up to iterations steps and slides round what it meets, collecting the handles in
// result. Self is read without a test, so the caller must pass an instance.
void Motion_MoveAndCollide(CInstance* self, const RValue& target, float dx, float dy, int32_t iterations,
                           float xslide, float yslide, float maxXMove, float maxYMove, RValue* result) {
    Met met{result};
    RValue hit;
    RValue_SetUndefined(&hit);
    // Every query releases the previous hit, so a hit has to be recorded before the next call of
    // meets.
    const auto meets = [&](float x, float y) {
        RValue_Free(&hit);
        RValue_SetUndefined(&hit);
        return Collision_PlaceTarget(self, target, x, y, &hit);
    };
    const float x0 = self->i_x, y0 = self->i_y;
    // The limits count from the starting position, not from each step, and a negative maximum
    // means no limit. Starting at 100 with a maximum of 8, x stays between 92 and 108.
    const auto clampX = [&](float x) { return maxXMove >= 0.0f ? std::clamp(x, x0 - maxXMove, x0 + maxXMove) : x; };
    const auto clampY = [&](float y) { return maxYMove >= 0.0f ? std::clamp(y, y0 - maxYMove, y0 + maxYMove) : y; };
    // An instance that overlaps the target at the start does not move, and that hit is not
    // recorded. The other two tests keep the divisions by length and by iterations below from
    // dividing by zero.
    const bool stop = meets(x0, y0) || (std::fabs(dx) < g_MathEpsilon && std::fabs(dy) < g_MathEpsilon) ||
                      iterations < 1;
    if (stop) {
        RValue_Free(&hit);
        return;
    }
    // A slide vector of zero has no direction to normalise; it selects the search to both sides of
    // the motion instead.
    const bool slides = !(xslide == 0.0f && yslide == 0.0f);
    float nx = 0.0f, ny = 0.0f;
    if (slides) {
        const float n = std::sqrt(xslide * xslide + yslide * yslide);
        nx = xslide / n;
        ny = yslide / n;
    }
    const float length = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / length, uy = dy / length;
    const float step = length / static_cast<float>(iterations);
    float remaining = length;
    for (int32_t i = 0; i < iterations; ++i) {
        if (remaining <= 0.0f) break;
        // Slides can use up uneven amounts, so the last step is cut to what is left.
        const float s = std::min(step, remaining);
        const float x = self->i_x, y = self->i_y;
        float cx = clampX(x + ux * s), cy = clampY(y + uy * s);
        if (!meets(cx, cy)) {
            self->SetPosition(cx, cy);
            remaining -= s;
            continue;
        }
        met.Record(hit);
        // One over the square root of two: for k = 1 a step forward plus an equal one sideways is
        // again s long.
        const float c = 0.70710677f * s;
        bool moved = false;
        // Each try goes further sideways with the same forward part. Later steps get fewer tries:
        // with 4 iterations the first step may try k up to 4, the last only k = 1.
        for (int32_t k = 1; k <= iterations - i && !moved; ++k) {
            const float fk = static_cast<float>(k);
            float tries[2][2];
            int count;
            if (slides) {
                tries[0][0] = x + c * (ux + fk * nx);
                tries[0][1] = y + c * (uy + fk * ny);
                count = 1;
            } else {
                // The two perpendiculars of the motion. Moving right with s = 3, c is about 2.12:
                // k = 1 tries 2.12 ahead and 2.12 up, then the same down; k = 2 tries 4.24 up and
                // down.
                tries[0][0] = x + c * (ux + fk * uy);
                tries[0][1] = y + c * (uy - fk * ux);
                tries[1][0] = x + c * (ux - fk * uy);
                tries[1][1] = y + c * (uy + fk * ux);
                count = 2;
            }
            for (int t = 0; t < count && !moved; ++t) {
                cx = clampX(tries[t][0]);
                cy = clampY(tries[t][1]);
                if (meets(cx, cy)) {
                    met.Record(hit);
                    continue;
                }
                self->SetPosition(cx, cy);
                // A wider slide costs more of the distance. This can take remaining below zero,
                // which ends the outer loop.
                remaining -= s * fk;
                moved = true;
            }
        }
        // No sideways place was free, so further steps from the same position are given up. The
        // hits met so far stay in result.
        if (!moved) break;
    }
    RValue_Free(&hit);
}
