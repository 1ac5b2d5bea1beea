// The linear and potential planners: steps of the calling instance toward a
// goal, tested against the obstacles the place tests see, and the same steps
// recorded into a path with the instance put back afterwards.
#include "Motion/Motion_Grid.h"

#include "Instance/Instance_Types.h"
#include "Instance/Instance_Collision.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"

#include <algorithm>
#include <cmath>

// Moves an instance toward a goal one step per call, or repeats those steps in a loop to fill a
// path. A step tests the place first and moves the instance only when it is free, so a blocked one
// keeps its position. A true result means the goal was within one step, not that the instance now
// stands on it. The path functions drive the real instance through the steps, record where it
// lands and put it back from a Saved copy. Potential steps and paths share g_PotentialSettings.
PotentialSettings g_PotentialSettings;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kPathPointSpeed = 100.0f;
// Steps in a row that may leave a potential path's length unchanged.
constexpr int32_t kPotentialStallLimit = 100;

// checkAll matters only when obj is -3, where it picks between the two place tests. With another
// obj it is ignored, and a meeting with that obj makes the place not free.
bool IsFree(CInstance* instance, int32_t obj, bool checkAll, float x, float y) {
    if (obj == -3) return checkAll ? Command_PlaceEmpty(instance, -3, x, y) : Command_PlaceFree(instance, x, y);
    return !Command_PlaceMeeting(instance, obj, x, y);
}

// Degrees from the instance toward the point: 0 right, 90 up.
float DirectionTo(const CInstance* instance, float x, float y) {
    const float dx = x - instance->i_x, dy = y - instance->i_y;
    if (dx == 0.0f) return dy > 0.0f ? 270.0f : (dy < 0.0f ? 90.0f : 0.0f);
    // y grows downward, so atan2 gives a positive angle for a point below, and the sign is turned
    // round. With dx 1 and dy 1, a is 45 and the result 315; with dy -1, a is -45 and the result
    // 45.
    const float a = std::atan2(dy, dx) * 180.0f / kPi;
    return a > 0.0f ? 360.0f - a : -a;
}

float DistanceTo(const CInstance* instance, float x, float y) {
    const float dx = x - instance->i_x, dy = y - instance->i_y;
    return std::sqrt(dx * dx + dy * dy);
}

void Face(CInstance* instance, float direction) { instance->SetDirection(direction); }

// Where the instance stood and faced before a path planner ran.
struct Saved {
    float x, y, direction;
    explicit Saved(const CInstance* instance) : x(instance->i_x), y(instance->i_y), direction(instance->GetDirection()) {}
    void Restore(CInstance* instance) const {
        instance->SetPosition(x, y);
        Face(instance, direction);
    }
};

void StartPath(CPath* path, const CInstance* instance) {
    path->Clear();
    path->SetKind(0);
    path->SetClosed(false);
    path->AddPoint(instance->i_x, instance->i_y, kPathPointSpeed);
}

// Tries one heading and moves the instance along it if the turn is small enough and both places
// tested are free. On false neither position nor direction has changed, so the caller can go
// straight on to the next heading.
bool TryDirection(CInstance* instance, int32_t obj, bool checkAll, float dir, float stepSize) {
    const PotentialSettings& s = g_PotentialSettings;
    float d = dir;
    while (d <= 0.0f) d += 360.0f;
    while (d >= 360.0f) d -= 360.0f;
    // The caller passes headings such as 10 - 30 = -20, and Face hands them on as they are, so the
    // current direction is brought into 0 to 360 as well before the two are compared.
    float current = instance->GetDirection();
    while (current < 0.0f) current += 360.0f;
    while (current >= 360.0f) current -= 360.0f;
    float turn = std::fabs(current - d);
    // Takes the shorter way round: from 350 to 10 the difference is 340, which becomes a turn of
    // 20.
    if (turn > 180.0f) turn = 360.0f - turn;
    if (turn > s.maxRotation) return false;
    const float radians = dir * kPi / 180.0f;
    const float c = std::cos(radians), sn = std::sin(radians);
    // The farther place is tested first, ahead steps away. Places between it and the landing place
    // are not tested. With ahead at 1 both tests look at the same place.
    if (!IsFree(instance, obj, checkAll, instance->i_x + s.ahead * stepSize * c, instance->i_y - s.ahead * stepSize * sn))
        return false;
    const float x = instance->i_x + stepSize * c, y = instance->i_y - stepSize * sn;
    if (!IsFree(instance, obj, checkAll, x, y)) return false;
    Face(instance, dir);
    instance->SetPosition(x, y);
    return true;
}

}  // namespace

bool MP_LinearStep(CInstance* instance, int32_t obj, bool checkAll, float xgoal, float ygoal, float stepSize) {
    if (instance->i_x == xgoal && instance->i_y == ygoal) return true;
    const float d = DistanceTo(instance, xgoal, ygoal);
    // Within one step the target is the goal itself, so the last step lands on it exactly instead
    // of overshooting. It also keeps a zero distance out of the division below.
    const bool reached = d <= stepSize;
    float x = xgoal, y = ygoal;
    if (!reached) {
        // From (0, 0) to (30, 40) with a step of 5, d is 50 and the next place is (3, 4).
        x = instance->i_x + (xgoal - instance->i_x) * stepSize / d;
        y = instance->i_y + (ygoal - instance->i_y) * stepSize / d;
    }
    // A blocked goal within reach still gives true, with the instance left where it was.
    if (!IsFree(instance, obj, checkAll, x, y)) return reached;
    // Must come before SetPosition, because the direction is measured from the old position.
    Face(instance, DirectionTo(instance, x, y));
    instance->SetPosition(x, y);
    return reached;
}

bool MP_PotentialStep(CInstance* instance, int32_t obj, bool checkAll, float xgoal, float ygoal, float stepSize) {
    if (instance->i_x == xgoal && instance->i_y == ygoal) return true;
    if (DistanceTo(instance, xgoal, ygoal) <= stepSize) {
        if (IsFree(instance, obj, checkAll, xgoal, ygoal)) {
            Face(instance, DirectionTo(instance, xgoal, ygoal));
            instance->SetPosition(xgoal, ygoal);
        }
        return true;
    }
    const PotentialSettings& s = g_PotentialSettings;
    const float h = DirectionTo(instance, xgoal, ygoal);
    // Searches outward from the goal's direction, the smaller angle first. With a rotationStep of
    // 30 the headings are h, then h - 30, h + 30, up to 150 either way. A rotationStep of zero
    // would never end this loop, hence the lower bound of 1 in MP_PotentialSettings.
    for (float turn = 0.0f; turn < 180.0f; turn += s.rotationStep) {
        if (TryDirection(instance, obj, checkAll, h - turn, stepSize)) return false;
        if (TryDirection(instance, obj, checkAll, h + turn, stepSize)) return false;
    }
    // Turning on the spot brings headings within maxRotation that were too far round this time, so
    // a later step may get out.
    if (s.onSpot) Face(instance, instance->GetDirection() + s.maxRotation);
    return false;
}

void MP_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot) {
    g_PotentialSettings.maxRotation = std::max(maxRotation, 1.0f);
    g_PotentialSettings.rotationStep = std::max(rotationStep, 1.0f);
    g_PotentialSettings.ahead = std::max(ahead, 1.0f);
    g_PotentialSettings.onSpot = onSpot;
}

bool MP_LinearPath(CInstance* instance, int32_t pathIndex, int32_t obj, bool checkAll, float xgoal, float ygoal,
                   float stepSize) {
    CPath* path = Path_GetData(pathIndex);
    if (!(stepSize > 0.0f) || !path) return false;
    const Saved saved(instance);
    StartPath(path, instance);
    for (;;) {
        const float x = instance->i_x, y = instance->i_y;
        if (MP_LinearStep(instance, obj, checkAll, xgoal, ygoal, stepSize)) break;
        // An unchanged position means the step was blocked, or too small to alter the float
        // coordinates. Repeating it would give the same result for ever.
        if (instance->i_x == x && instance->i_y == y) {
            saved.Restore(instance);
            return false;
        }
        path->AddPoint(instance->i_x, instance->i_y, kPathPointSpeed);
    }
    // MP_LinearStep also returns true for a blocked goal, so the path ends at the goal even if the
    // instance did not get there.
    path->AddPoint(xgoal, ygoal, kPathPointSpeed);
    saved.Restore(instance);
    return true;
}

bool MP_PotentialPath(CInstance* instance, int32_t pathIndex, int32_t obj, bool checkAll, float xgoal, float ygoal,
                      float stepSize, float factor) {
    CPath* path = Path_GetData(pathIndex);
    if (!(stepSize > 0.0f) || !path || factor < 1.0f) return false;
    const Saved saved(instance);
    StartPath(path, instance);
    // With the goal 100 away and a factor of 4, the path fails once it is longer than 400.
    const float limit = DistanceTo(instance, xgoal, ygoal) * factor;
    float previous = path->GetLength();
    int32_t stalls = 0;
    while (!MP_PotentialStep(instance, obj, checkAll, xgoal, ygoal, stepSize)) {
        path->AddPoint(instance->i_x, instance->i_y, kPathPointSpeed);
        const float length = path->GetLength();
        bool fail = length > limit;
        if (length != previous) {
            // A blocked instance may be turning on the spot, so some steps without progress are
            // allowed. The 101st in a row fails the path.
            stalls = 0;
        } else if (++stalls > kPotentialStallLimit) {
            fail = true;
        }
        if (fail) {
            saved.Restore(instance);
            return false;
        }
        previous = length;
    }
    path->AddPoint(xgoal, ygoal, kPathPointSpeed);
    saved.Restore(instance);
    return true;
}
