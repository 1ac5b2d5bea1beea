// Two-touch gestures: a tracker samples each held pointer device every step;
// pairs whose touches move towards or away from each other start a pinch,
// pairs whose connecting line turns far enough within the rotate time start a
// rotation.
//
// Sections: trackers; pinch; rotate.
#include "IO/IO_Gesture.h"

#include "IO/IO_Main.h"
#include "Graphics/Graphics_View.h"
#include "Support/Support_Data_StructuresMap.h"

#include <cmath>

// ---------------------------------------------------------------------------
// Trackers

namespace {

// Samples each held device into a TouchTracker and looks at pairs of trackers to start, follow and
// end pinches and rotations. Gesture_UpdateTrackers has to run first in a step, because the
// recognisers and the two create functions work from its samples. Recognisers refer to trackers by
// id and look them up on each use, so a tracker can be deleted while a gesture still names it. The
// create functions compare the touches' movements and add a GesturePinch or GestureRotate to the
// shared recogniser list, where it gets its first update in the next step.
constexpr int32_t kRingSize = 64;  // one slot stays free: at most 63 samples
constexpr float kPi = 3.14159265358979f;
// 180 divided by π: degrees divided by this give radians, and radians times this give degrees.
constexpr float kDegreesPerRadian = 57.295776f;

struct TouchSample {
    int64_t time = 0;
    int32_t rawX = 0, rawY = 0;
    float x = 0.0f, y = 0.0f;    // inches
    float vx = 0.0f, vy = 0.0f;  // inches per second
};

// The recent history of one touch, from press to release. The id is separate from the device, so a
// second press on the same device is a new touch and is not mistaken for the old one. At 60 steps
// a second the ring holds about the last second.
struct TouchTracker {
    int32_t device = 0;
    int32_t id = 0;
    // Where the touch began. It is kept apart from the ring, which overwrites its oldest samples,
    // because a pinch is judged by the movement since the press.
    TouchSample startSample;
    TouchSample ring[kRingSize];
    int32_t head = 0;  // next slot
    int32_t tail = 0;  // oldest slot
    bool released = false;
    int64_t releaseTime = 0;

    // Equal head and tail mean empty, which is why one slot has to stay free. With head 3 and tail
    // 60 the count is (3 - 60 + 64) % 64 = 7.
    int32_t Count() const { return (head - tail + kRingSize) % kRingSize; }
    // The k-th newest sample (0 the latest); k < Count().
    const TouchSample& Newest(int32_t k) const { return ring[(head - 1 - k + 2 * kRingSize) % kRingSize]; }

    void AddSample(int64_t now, int32_t x, int32_t y) {
        TouchSample& s = ring[head];
        s = TouchSample{};
        s.time = now;
        s.rawX = x;
        s.rawY = y;
        s.x = Gesture_ToInches(static_cast<float>(x));
        s.y = Gesture_ToInches(static_cast<float>(y));
        head = (head + 1) % kRingSize;
        // The ring is full, so the oldest sample is dropped: with tail 0, when head wraps from 63
        // to 0 the tail moves to 1 and 63 samples remain.
        if (head == tail) tail = (tail + 1) % kRingSize;
        if (Count() >= 2) {
            const TouchSample& before = Newest(1);
            const float seconds = static_cast<float>(now - before.time) / 1000000.0f;
            if (seconds != 0.0f) {
                s.vx = (s.x - before.x) / seconds;
                s.vy = (s.y - before.y) / seconds;
            }
        }
    }
};

// Owns the trackers. Ids are not reused, even after Gesture_FreeTrackers, so an old id can't match
// a new touch.
struct TrackerState {
    std::vector<TouchTracker*> trackers;  // creation order
    int32_t nextId = 0;
};
TrackerState s_trackers;

// Returns null once the tracker has been deleted, which the callers take as a touch that has
// ended.
TouchTracker* FindTracker(int32_t id) {
    for (TouchTracker* t : s_trackers.trackers)
        if (t->id == id) return t;
    return nullptr;
}

// Angle of the vector between two touches: 0..2π, measured from +y.
float AngleOf(float dx, float dy) {
    // The caller must pass two different points, since a zero length would divide by zero. The
    // angle grows from +y towards +x: (1, 0) gives π/2 and (-1, 0), through the mirror below,
    // 3π/2.
    const float length = std::sqrt(dx * dx + dy * dy);
    float a = std::acos(dy / length);
    if (dx < 0.0f) a = 2.0f * kPi - a;
    return a;
}
// A change of angle brought into -π..π.
float Wrap(float change) {
    // One correction is enough because two angles in 0..2π differ by at most 2π. Going from 6.2 to
    // 0.1 is a change of -6.1, which becomes about 0.18: a small step across the zero line, not
    // almost a full turn back.
    if (change > kPi) change -= 2.0f * kPi;
    else if (change < -kPi) change += 2.0f * kPi;
    return change;
}

// Whether a two-touch recogniser of the kind uses both trackers, or any
// two-touch recogniser exactly one of them: such a pair gets no new one.
bool PairTaken(int32_t kind, int32_t a, int32_t b) {
    for (const GestureRecognizer* r : Gesture_Recognizers()) {
        if (r->TouchCount() != 2) continue;
        // With a pinch on touches 1 and 2, the pair (1, 2) can still start a rotation but not
        // another pinch, and the pair (1, 3) can start neither.
        const bool ua = r->UsesTracker(a), ub = r->UsesTracker(b);
        if (ua && ub && r->kind == kind) return true;
        if (ua != ub) return true;
    }
    return false;
}

}  // namespace

void Gesture_UpdateTrackers(int64_t now) {
    std::vector<TouchTracker*>& list = s_trackers.trackers;
    std::vector<TouchTracker*> kept;
    for (TouchTracker* t : list) {
        // A released tracker is kept for the rest of the step in which the release was noticed, so
        // the recognisers can still read its last position for their end events. It goes at the
        // start of the next step.
        if (t->released) delete t;
        else kept.push_back(t);
    }
    list.swap(kept);
    for (TouchTracker* t : list) {
        if (IO_ButtonDown(1, t->device)) {
            t->AddSample(now, IO_GetDeviceWindowX(t->device), IO_GetDeviceWindowY(t->device));
        } else {
            // No sample is added on release, so the newest one stays the last position with the
            // button held.
            t->released = true;
            t->releaseTime = now;
        }
    }
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) {
        if (!IO_ButtonDown(1, d)) continue;
        bool tracked = false;
        for (const TouchTracker* t : list) tracked = tracked || t->device == d;
        if (tracked) continue;
        auto* t = new TouchTracker();
        t->device = d;
        // A device pressed again after a release gets a new tracker with a new id here; gestures
        // naming the old id do not pick it up.
        t->id = s_trackers.nextId++;
        t->AddSample(now, IO_GetDeviceWindowX(d), IO_GetDeviceWindowY(d));
        t->startSample = t->Newest(0);
        list.push_back(t);
    }
}

void Gesture_FreeTrackers() {
    for (TouchTracker* t : s_trackers.trackers) delete t;
    s_trackers.trackers.clear();
}

// ---------------------------------------------------------------------------
// The two-touch recognisers' shared part

namespace {

enum : int32_t { KIND_PINCH = 4, KIND_ROTATE = 5 };

// Base of the pinch and the rotation. It holds the two touches by id, the centre fixed at the
// start, and the building of the event map.
class TwoTouch : public GestureRecognizer {
public:
    TwoTouch(int32_t kindValue, int64_t now, int32_t a, int32_t b) : GestureRecognizer(kindValue, now), tracker1(a), tracker2(b) {}
    bool UsesDevice(int32_t d) const override {
        // When a tracker is gone its device is no longer claimed, so a new press on it can be
        // recognised.
        const TouchTracker* a = FindTracker(tracker1);
        const TouchTracker* b = FindTracker(tracker2);
        return (a != nullptr && a->device == d) || (b != nullptr && b->device == d);
    }
    bool UsesTracker(int32_t t) const override { return t == tracker1 || t == tracker2; }
    int32_t TouchCount() const override { return 2; }

    // A tracker that is gone counts as released.
    bool EitherReleased() const {
        const TouchTracker* a = FindTracker(tracker1);
        const TouchTracker* b = FindTracker(tracker2);
        return a == nullptr || b == nullptr || a->released || b->released;
    }
    // A tracker that is gone gives a sample of zeros, so event code can still be given a full map.
    static TouchSample Latest(const TouchTracker* t) { return t != nullptr && t->Count() > 0 ? t->Newest(0) : TouchSample{}; }

    // The keys both maps share: the touches, and the centre under the given
    // names (room, raw and GUI).
    int32_t MakeMap(const char* const centreKeys[6]) const {
        // The two touches are given where they are now, while the centre stays where Begin put it.
        // The centre keys come in the order room x, y, raw x, y, GUI x, y.
        const TouchTracker* trackers[2] = {FindTracker(tracker1), FindTracker(tracker2)};
        const int32_t map = DS_NewMap();
        DS_MapPutNumber(map, "gesture", id);
        static const char* const kKeys[2][7] = {
            {"touch1", "posX1", "posY1", "rawposX1", "rawposY1", "guiposX1", "guiposY1"},
            {"touch2", "posX2", "posY2", "rawposX2", "rawposY2", "guiposX2", "guiposY2"}};
        for (int32_t i = 0; i < 2; ++i) {
            const TouchSample s = Latest(trackers[i]);
            float rx = 0, ry = 0, gx = 0, gy = 0;
            Gesture_WindowToRoom(view, static_cast<float>(s.rawX), static_cast<float>(s.rawY), &rx, &ry);
            IO_WindowToGUI(static_cast<float>(s.rawX), static_cast<float>(s.rawY), &gx, &gy);
            // Scripts get the device number, not the tracker id, and -1 for a touch whose tracker
            // is gone.
            DS_MapPutNumber(map, kKeys[i][0], trackers[i] != nullptr ? trackers[i]->device : -1);
            DS_MapPutNumber(map, kKeys[i][1], rx);
            DS_MapPutNumber(map, kKeys[i][2], ry);
            DS_MapPutNumber(map, kKeys[i][3], s.rawX);
            DS_MapPutNumber(map, kKeys[i][4], s.rawY);
            DS_MapPutNumber(map, kKeys[i][5], gx);
            DS_MapPutNumber(map, kKeys[i][6], gy);
        }
        float rx = 0, ry = 0, gx = 0, gy = 0;
        Gesture_WindowToRoom(view, centreX, centreY, &rx, &ry);
        IO_WindowToGUI(centreX, centreY, &gx, &gy);
        DS_MapPutNumber(map, centreKeys[0], rx);
        DS_MapPutNumber(map, centreKeys[1], ry);
        DS_MapPutNumber(map, centreKeys[2], centreX);
        DS_MapPutNumber(map, centreKeys[3], centreY);
        DS_MapPutNumber(map, centreKeys[4], gx);
        DS_MapPutNumber(map, centreKeys[5], gy);
        return map;
    }

    // The centre, the instances under it for the subtypes in order, and the
    // view under it: fixed at the gesture's start.
    void Begin(float x, float y, std::initializer_list<int32_t> subtypes) {
        centreX = x;
        centreY = y;
        // The first subtype empties the list and the others add to it without repeats, so one list
        // serves every event of the gesture.
        bool append = false;
        for (int32_t subtype : subtypes) {
            Gesture_CollectInstances(subtype, x, y, append, &instances);
            append = true;
        }
        // Must be set before the start event is posted, because MakeMap converts through it. A
        // midpoint of 150.5 is looked up at pixel 150.
        view = View_FindAtWindowPos(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }

    int32_t tracker1, tracker2;
    float centreX = 0.0f, centreY = 0.0f;  // raw, window pixels
    int32_t view = -1;
};

// ---------------------------------------------------------------------------
// Pinch

const char* const kMidpointKeys[6] = {"midpointX", "midpointY", "rawmidpointX", "rawmidpointY", "guimidpointX", "guimidpointY"};

// Posts a start, then pinch in or out whenever the distance between the touches changes, then an
// end.
class GesturePinch final : public TwoTouch {
public:
    GesturePinch(int64_t now, int32_t a, int32_t b) : TwoTouch(KIND_PINCH, now, a, b) {}

    void Update(int64_t) override {
        const TouchTracker* a = FindTracker(tracker1);
        const TouchTracker* b = FindTracker(tracker2);
        const TouchSample p1 = Latest(a), p2 = Latest(b);
        // The start is posted even if a touch was let go right after the pinch was recognised, so
        // an end event does not come without a start; the end then follows in the next step.
        if (state == 0) {
            Begin((static_cast<float>(p1.rawX) + static_cast<float>(p2.rawX)) / 2.0f,
                  (static_cast<float>(p1.rawY) + static_cast<float>(p2.rawY)) / 2.0f,
                  {GESTURE_PINCH_IN, GESTURE_PINCH_OUT, GESTURE_PINCH_START, GESTURE_PINCH_END});
            startDistance = lastDistance = Distance(p1, p2);
            Post(GESTURE_PINCH_START, 1.0f, 1.0f);
            state = 1;
            return;
        }
        if (EitherReleased()) {
            Post(GESTURE_PINCH_END, 1.0f, 1.0f);
            state = GESTURE_FINISHED;
            return;
        }
        // Without this, two resting fingers would be measured again each step; one moving finger
        // is enough to go on.
        if (!Moved(a) && !Moved(b)) return;
        const float d = Distance(p1, p2);
        if (!(lastDistance > 0.0f)) return;
        // If the touches started 2 inches apart, were 3 apart at the last change and are 3.3 now,
        // the relative scale is 1.1 and the absolute scale 1.65.
        const float relative = d / lastDistance;
        const float absolute = startDistance > 0.0f ? d / startDistance : 1.0f;
        lastDistance = d;
        // A relative scale of exactly 1 posts nothing: the fingers moved but kept their distance,
        // as when both slide the same way.
        if (relative > 1.0f) Post(GESTURE_PINCH_OUT, relative, absolute);
        else if (relative < 1.0f) Post(GESTURE_PINCH_IN, relative, absolute);
    }

private:
    static bool Moved(const TouchTracker* t) {
        if (t == nullptr || t->Count() < 2) return false;
        return t->Newest(0).rawX != t->Newest(1).rawX || t->Newest(0).rawY != t->Newest(1).rawY;
    }
    static float Distance(const TouchSample& p1, const TouchSample& p2) {
        // Subtracting in whole pixels before converting gives exactly the same distance for
        // fingers that move in parallel.
        const float dx = Gesture_ToInches(static_cast<float>(p2.rawX - p1.rawX));
        const float dy = Gesture_ToInches(static_cast<float>(p2.rawY - p1.rawY));
        return std::sqrt(dx * dx + dy * dy);
    }
    void Post(int32_t subtype, float relative, float absolute) {
        const int32_t map = MakeMap(kMidpointKeys);
        DS_MapPutNumber(map, "relativescale", relative);
        DS_MapPutNumber(map, "absolutescale", absolute);
        Gesture_Post(subtype, map, instances);
    }

    float startDistance = 0.0f, lastDistance = 0.0f;  // inches
};

// ---------------------------------------------------------------------------
// Rotate

const char* const kPivotKeys[6] = {"pivotX", "pivotY", "rawpivotX", "rawpivotY", "guipivotX", "guipivotY"};

// Follows the direction of the line from the first touch to the second and posts each change of
// it, in degrees.
class GestureRotate final : public TwoTouch {
public:
    GestureRotate(int64_t now, int32_t a, int32_t b) : TwoTouch(KIND_ROTATE, now, a, b) {}

    void Update(int64_t) override {
        const TouchSample p1 = Latest(FindTracker(tracker1)), p2 = Latest(FindTracker(tracker2));
        const float dx = p2.x - p1.x, dy = p2.y - p1.y;
        // Two touches on the same point have no direction, and AngleOf must not be called for
        // them.
        const bool apart = dx != 0.0f || dy != 0.0f;
        if (state == 0) {
            Begin((static_cast<float>(p1.rawX) + static_cast<float>(p2.rawX)) / 2.0f,
                  (static_cast<float>(p1.rawY) + static_cast<float>(p2.rawY)) / 2.0f,
                  {GESTURE_ROTATING, GESTURE_ROTATE_START, GESTURE_ROTATE_END});
            if (apart) startAngle = lastAngle = AngleOf(dx, dy);
            Post(GESTURE_ROTATE_START, 0.0f, 0.0f);
            state = 1;
            return;
        }
        if (EitherReleased()) {
            // The end event repeats the total turn, with a relative angle of 0.
            Post(GESTURE_ROTATE_END, 0.0f, totalAngle * kDegreesPerRadian);
            state = GESTURE_FINISHED;
            return;
        }
        if (!apart) return;
        const float angle = AngleOf(dx, dy);
        if (angle == lastAngle) return;
        const float change = Wrap(angle - lastAngle);
        // Adding up wrapped changes lets the total pass a full turn: two turns the same way give
        // 720 degrees, not 0. This holds as long as the line turns less than half a turn between
        // updates.
        totalAngle += change;
        lastAngle = angle;
        Post(GESTURE_ROTATING, change * kDegreesPerRadian, totalAngle * kDegreesPerRadian);
    }

private:
    void Post(int32_t subtype, float relative, float absolute) {
        const int32_t map = MakeMap(kPivotKeys);
        DS_MapPutNumber(map, "relativeangle", relative);
        DS_MapPutNumber(map, "absoluteangle", absolute);
        Gesture_Post(subtype, map, instances);
    }

    float startAngle = 0.0f, lastAngle = 0.0f, totalAngle = 0.0f;  // radians
};

// The unit vector of v, or zero for a zero vector; its length out.
void Unit(float vx, float vy, float* ux, float* uy, float* length) {
    *length = std::sqrt(vx * vx + vy * vy);
    *ux = *length > 0.0f ? vx / *length : 0.0f;
    *uy = *length > 0.0f ? vy / *length : 0.0f;
}

}  // namespace

void Gesture_CreatePinchRecognizers(int64_t now) {
    const GestureSettings& g = g_GestureSettings;
    // The angles become cosines so they can be compared directly with dot products of unit
    // vectors. 45 degrees gives about 0.707, and a smaller angle gives a larger cosine and so a
    // stricter test.
    const float towards = std::cos(g.pinchAngleTowards / kDegreesPerRadian);
    const float away = std::cos(g.pinchAngleAway / kDegreesPerRadian);
    const float opposed = std::cos(g.pinchOppositionAngle / kDegreesPerRadian);
    // Towards or away: a unit movement m against a direction d.
    auto passes = [towards, away](float mx, float my, float dx, float dy) {
        const float dot = mx * dx + my * dy;
        // With 45 degrees on both, a movement along the line scores 1 and passes as towards, one
        // against it scores -1 and passes as away, and one at right angles scores 0 and fails.
        return dot > towards || dot < -away;
    };
    const std::vector<TouchTracker*>& list = s_trackers.trackers;
    for (size_t i = 0; i < list.size(); ++i) {
        const TouchTracker* q = list[i];
        if (q->released) continue;
        for (size_t j = i + 1; j < list.size(); ++j) {
            const TouchTracker* s = list[j];
            if (s->released || PairTaken(KIND_PINCH, q->id, s->id)) continue;
            const TouchSample lq = q->Count() > 0 ? q->Newest(0) : q->startSample;
            const TouchSample ls = s->Count() > 0 ? s->Newest(0) : s->startSample;
            float gx, gy, gl, lx, ly, ll;
            // The whole movement since the press is used, not the last step, so a slow pinch adds
            // up until it counts.
            Unit(lq.x - q->startSample.x, lq.y - q->startSample.y, &gx, &gy, &gl);
            Unit(ls.x - s->startSample.x, ls.y - s->startSample.y, &lx, &ly, &ll);
            // One touch past the distance is enough; the other may be resting.
            if (!(gl > g.pinchDistance || ll > g.pinchDistance)) continue;
            float ux, uy, ul;
            // Points from the first touch to the second, so the second touch's movement is tested
            // against the reverse direction.
            Unit(ls.x - lq.x, ls.y - lq.y, &ux, &uy, &ul);
            bool start;
            // Below 0.001 inches a touch counts as still and its direction means nothing. If both
            // moved, they must go roughly opposite ways and at least one along the line; if one is
            // still, the other decides. First touch still, second moving 0.2 inches straight away
            // from it: the dot product is -1 and the pinch starts.
            if (gl >= 0.001f && ll >= 0.001f) {
                start = gx * lx + gy * ly < -opposed && (passes(gx, gy, ux, uy) || passes(lx, ly, -ux, -uy));
            } else if (ll < 0.001f) {
                start = passes(gx, gy, ux, uy);
            } else {
                start = passes(lx, ly, -ux, -uy);
            }
            // The new pinch is in the list at once, so PairTaken refuses later pairs in this loop
            // that share one of its touches. With three fingers the pair found first wins.
            if (start) Gesture_Add(new GesturePinch(now, q->id, s->id));
        }
    }
}

void Gesture_CreateRotateRecognizers(int64_t now) {
    const GestureSettings& g = g_GestureSettings;
    // Start of the time span that counts: with the default rotateTime, 0.16 seconds before now.
    const int64_t window = now - g.rotateTime;
    const float threshold = g.rotateAngle / kDegreesPerRadian;
    const std::vector<TouchTracker*>& list = s_trackers.trackers;
    for (size_t i = 0; i < list.size(); ++i) {
        const TouchTracker* q = list[i];
        if (q->released || q->Count() == 0) continue;
        for (size_t j = i + 1; j < list.size(); ++j) {
            const TouchTracker* s = list[j];
            if (s->released || s->Count() == 0 || PairTaken(KIND_ROTATE, q->id, s->id)) continue;
            // Back through both histories from the newest samples: the turn
            // of the line between them, stopping where it changes direction.
            int32_t kq = 0, ks = 0;
            float turn = 0.0f, previous = 0.0f;
            bool haveAngle = false;
            int64_t t = 0;
            for (;;) {
                const TouchSample& a = q->Newest(kq);
                const TouchSample& b = s->Newest(ks);
                // The older of the two samples compared; after the loop it tells how far back the
                // comparison got.
                t = a.time < b.time ? a.time : b.time;
                if (a.time < window && b.time < window) break;
                if (a.x != b.x || a.y != b.y) {
                    const float angle = AngleOf(b.x - a.x, b.y - a.y);
                    if (haveAngle) {
                        // The walk goes backwards, so the sum has the opposite sign to the real
                        // turn; only its size is tested below.
                        const float next = turn + Wrap(angle - previous);
                        // Stops when the sum would pass from one side of zero to the other and
                        // leaves turn as it was. A small turn back that does not cross zero only
                        // makes the sum smaller.
                        if ((next > 0.0f && turn < 0.0f) || (next < 0.0f && turn > 0.0f)) break;
                        turn = next;
                    }
                    previous = angle;
                    haveAngle = true;
                }
                // Steps back on whichever side is newer, and on both when the times are equal, so
                // the samples compared stay close in time even if one touch began later.
                const bool stepQ = a.time >= b.time, stepS = b.time >= a.time;
                if (stepQ) ++kq;
                if (stepS) ++ks;
                if (kq >= q->Count() || ks >= s->Count()) break;
            }
            // The turn must be large enough and the walk must have reached the start of the time
            // span, so both touches need that much history. Turning 1 degree every 16 milliseconds
            // gives 10 degrees over 0.16 seconds, above the default 5, and a rotation starts.
            if (std::fabs(turn) > threshold && t <= window) Gesture_Add(new GestureRotate(now, q->id, s->id));
        }
    }
}
