// Gesture recognition: the recogniser list and its step, the one-touch
// recognisers (press, tap, double tap, drag), event maps, instance
// collection and dispatch, and the gesture built-ins.
//
// Sections: state; shared services; one-touch recognisers; the step and
// dispatch; the built-ins.
#include "IO/IO_Gesture.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/Function_Result.h"
#include "IO/IO_Main.h"
#include "Graphics/Graphics_View.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_Lookup.h"
#include "Object/Object_Event.h"
#include "Run/Run_StepWalk.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Timing.h"
#include "Variable/Variable_BuiltIn.h"
#include "IO/iPad/SystemServices.h"

#include <algorithm>
#include <cmath>

// Turns held pointer devices into a queue of gesture events and runs their event code, one step
// per call of Gesture_Process. A held device starts with a GesturePress, which gives way to a
// GestureDrag or a GestureTap; a tap can lead on to a GestureDoubleTap or a drag. The recognisers,
// the queued events and the id counter live in s_gestures, which owns the recognisers and the
// events' maps. Recognisers queue events while they update; dispatch follows once the whole list
// has run, and finished recognisers are deleted after that. The maps of one step stay until the
// next step clears them or Gesture_Reset runs.
GestureSettings g_GestureSettings;

// ---------------------------------------------------------------------------
// State

namespace {

// One queued event. It holds instance ids, not pointers, because event code run earlier in the
// same dispatch may remove an instance; DispatchEvents looks each id up again.
struct GestureEvent {
    int32_t subtype;
    int32_t map;  // -1 for none
    std::vector<int32_t> instances;
};

// Owns the recognisers through raw pointers: Gesture_Process deletes the finished ones and
// Gesture_Reset the rest, so whatever enters the list must come from new.
struct GestureState {
    std::vector<GestureRecognizer*> recognizers;  // creation order
    std::vector<GestureEvent> pending;            // posting order
    // Counts on through Gesture_Reset, so an id is not handed out again to a later gesture.
    int32_t nextId = 0;
    int32_t anyEvents = -1;  // -1 not worked out yet, else 0 or 1
};
GestureState s_gestures;

bool Held(int32_t device) { return IO_ButtonDown(1, device); }

// Length in inches of a pixel vector. It serves speeds as well: pixels per second in gives inches
// per second out.
float InchLength(float dxPixels, float dyPixels) {
    const float x = Gesture_ToInches(dxPixels), y = Gesture_ToInches(dyPixels);
    return std::sqrt(x * x + y * y);
}

}  // namespace

// Takes the next id from the shared counter. With lastUpdateTime set to now, a recogniser added
// during the walk sees an elapsed time of 0 in its first update, which the speed divisions have to
// guard against.
GestureRecognizer::GestureRecognizer(int32_t kindValue, int64_t now)
    : id(s_gestures.nextId++), kind(kindValue), startTime(now), lastUpdateTime(now) {}

// The live list, not a copy: a recogniser added while a caller loops over pairs of touches is seen
// by that caller's next look.
const std::vector<GestureRecognizer*>& Gesture_Recognizers() { return s_gestures.recognizers; }

// ---------------------------------------------------------------------------
// Shared services

float Gesture_ToInches(float pixels) { return pixels / GetDisplayDPI(); }

// Hands ownership to the list. The append may move the vector's storage, so no iterator into the
// list may be held across a call that can reach this.
void Gesture_Add(GestureRecognizer* recognizer) { s_gestures.recognizers.push_back(recognizer); }

// The map now belongs to the queue and is destroyed by DeletePending, so each event needs a map of
// its own. The list is copied, so the recogniser can change its instances afterwards without
// touching events already queued.
void Gesture_Post(int32_t subtype, int32_t map, const std::vector<int32_t>& instances) {
    s_gestures.pending.push_back(GestureEvent{subtype, map, instances});
}

void Gesture_WindowToRoom(int32_t view, float windowX, float windowY, float* roomX, float* roomY) {
    if (view >= 0) View_WindowToRoom(view, windowX, windowY, roomX, roomY);
    else GR_WindowToRoom(windowX, windowY, roomX, roomY);
}

// Walks the instances that have the event and keeps those the point hits. Repeated calls with
// append build one list for several subtypes: if the first call found 7 and 9 and the next finds 9
// and 12, only 12 is added.
void Gesture_CollectInstances(int32_t subtype, float windowX, float windowY, bool append, std::vector<int32_t>* list) {
    if (!append) list->clear();
    // Only the ids present on entry are searched for duplicates, so the length is taken before the
    // walk starts to add.
    const size_t before = list->size();
    float x = 0.0f, y = 0.0f;
    GR_WindowToRoom(windowX, windowY, &x, &y);
    const int64_t stamp = Run_TakeStepStamp();
    Run_WalkEventInstances(EVENT_GESTURE, subtype, stamp, [&](CInstance* instance) {
        if (!Instance_CollisionPoint(instance, x, y, true)) return;
        const int32_t id = instance->i_id;
        if (append && std::find(list->begin(), list->begin() + static_cast<long>(before), id) !=
                          list->begin() + static_cast<long>(before))
            return;
        list->push_back(id);
    });
}

// ---------------------------------------------------------------------------
// One-touch recognisers

namespace {

enum GestureKind : int32_t { KIND_PRESS = 0, KIND_TAP = 1, KIND_DOUBLE_TAP = 2, KIND_DRAG = 3 };

// A position or a movement in whole window pixels.
struct Point {
    int32_t x = 0, y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// Base of the recognisers that follow one device. It keeps the touch's current, previous and start
// positions and builds the events' maps; the subclasses decide when to post and when to hand over
// to another recogniser.
class OneTouch : public GestureRecognizer {
public:
    OneTouch(int32_t kindValue, int64_t now, int32_t deviceValue, Point at, Point from)
        : GestureRecognizer(kindValue, now), device(deviceValue), current(at), start(from) {}
    bool UsesDevice(int32_t d) const override { return d == device; }
    bool UsesTracker(int32_t) const override { return false; }
    int32_t TouchCount() const override { return 1; }

    // While button 1 is held: the position moves on, with the speed since
    // the last update and the view under it once one is found.
    void TrackPosition(int64_t now) {
        // After release the positions and the movement stay as the last held step left them, which
        // is what lets a tap report where the finger was and a drag work out its flick.
        if (!Held(device)) return;
        previous = current;
        current = Point{IO_GetDeviceWindowX(device), IO_GetDeviceWindowY(device)};
        movement = Point{current.x - previous.x, current.y - previous.y};
        // Gesture_Process writes lastUpdateTime after Update returns, so here it is still the time
        // of the previous update.
        const int64_t elapsed = now - lastUpdateTime;
        if (elapsed >= 1) speed = InchLength(static_cast<float>(movement.x), static_cast<float>(movement.y)) /
                                  (static_cast<float>(elapsed) / 1000000.0f);
        if (view == -1) view = View_FindAtWindowPos(current.x, current.y);
    }
    // Movement of the last held step only, not the distance from the start. A finger creeping 0.05
    // inches a step stays under a dragDistance of 0.1 however far it gets; then only dragTime can
    // turn it into a drag.
    float MovedInches() const { return InchLength(static_cast<float>(movement.x), static_cast<float>(movement.y)); }

    // The one-touch event map of a point and the point before it.
    int32_t MakeEventMap(Point at, Point before) const {
        float rx = 0, ry = 0, px = 0, py = 0, sx = 0, sy = 0;
        // Each point is converted first and the differences are taken afterwards, so diffX is in
        // room units, guidiffX in GUI units and rawdiffX in window pixels. The viewstartpos keys
        // hold the start point in room coordinates.
        Gesture_WindowToRoom(view, static_cast<float>(at.x), static_cast<float>(at.y), &rx, &ry);
        Gesture_WindowToRoom(view, static_cast<float>(before.x), static_cast<float>(before.y), &px, &py);
        Gesture_WindowToRoom(view, static_cast<float>(start.x), static_cast<float>(start.y), &sx, &sy);
        float gx = 0, gy = 0, gpx = 0, gpy = 0, gsx = 0, gsy = 0;
        IO_WindowToGUI(static_cast<float>(at.x), static_cast<float>(at.y), &gx, &gy);
        IO_WindowToGUI(static_cast<float>(before.x), static_cast<float>(before.y), &gpx, &gpy);
        IO_WindowToGUI(static_cast<float>(start.x), static_cast<float>(start.y), &gsx, &gsy);
        // A new map for each call. The caller may add keys and must then pass it to Gesture_Post,
        // which sees to its destruction.
        const int32_t map = DS_NewMap();
        DS_MapPutNumber(map, "gesture", id);
        DS_MapPutNumber(map, "touch", device);
        DS_MapPutNumber(map, "posX", rx);
        DS_MapPutNumber(map, "posY", ry);
        DS_MapPutNumber(map, "rawposX", at.x);
        DS_MapPutNumber(map, "rawposY", at.y);
        DS_MapPutNumber(map, "guiposX", gx);
        DS_MapPutNumber(map, "guiposY", gy);
        DS_MapPutNumber(map, "diffX", rx - px);
        DS_MapPutNumber(map, "diffY", ry - py);
        DS_MapPutNumber(map, "rawdiffX", at.x - before.x);
        DS_MapPutNumber(map, "rawdiffY", at.y - before.y);
        DS_MapPutNumber(map, "guidiffX", gx - gpx);
        DS_MapPutNumber(map, "guidiffY", gy - gpy);
        DS_MapPutNumber(map, "rawstartposX", start.x);
        DS_MapPutNumber(map, "rawstartposY", start.y);
        DS_MapPutNumber(map, "guistartposX", gsx);
        DS_MapPutNumber(map, "guistartposY", gsy);
        DS_MapPutNumber(map, "viewstartposX", sx);
        DS_MapPutNumber(map, "viewstartposY", sy);
        return map;
    }

    // A tap event at a point, with instances collected there.
    void PostTap(Point at, int32_t count) {
        const int32_t map = MakeEventMap(at, previous);
        DS_MapPutNumber(map, "tapcount", count);
        Gesture_CollectInstances(GESTURE_TAP, static_cast<float>(at.x), static_cast<float>(at.y), false, &instances);
        Gesture_Post(GESTURE_TAP, map, instances);
    }

    // Hands the touch over. The new recogniser goes to the end of the list and gets its first
    // update in this same step; this one stays allocated until the events have been dispatched.
    void Replace(GestureRecognizer* next) {
        Gesture_Add(next);
        state = GESTURE_FINISHED;
    }

    int32_t device;
    // Looked up while the touch is held and kept once found, so later points of this recogniser
    // convert through the same view even if the finger leaves it. A successor starts again at -1.
    int32_t view = -1;
    Point current, previous, start;  // a new recogniser's previous position is (0, 0)
    Point movement;
    float speed = 0.0f;
    int32_t tapCount = 0;
};

// Posts a drag start, a dragging event for each step in which the touch moved, then a drag end
// with an optional flick. It is created while the device is held, and its first update posts only
// the start.
class GestureDrag final : public OneTouch {
public:
    GestureDrag(int64_t now, int32_t d, Point from) : OneTouch(KIND_DRAG, now, d, from, from) {}
    void Update(int64_t now) override {
        TrackPosition(now);
        if (state == 0) {
            // One list at the start point serves every event of the drag.
            const float x = static_cast<float>(start.x), y = static_cast<float>(start.y);
            // The list is the union of the instances that have any of the four drag subtypes, so
            // some of them may lack the one being posted; DispatchEvents checks for that.
            Gesture_CollectInstances(GESTURE_DRAG_START, x, y, false, &instances);
            for (int32_t subtype : {GESTURE_DRAGGING, GESTURE_DRAG_END, GESTURE_FLICK})
                Gesture_CollectInstances(subtype, x, y, true, &instances);
            Gesture_Post(GESTURE_DRAG_START, MakeEventMap(start, start), instances);
            state = 1;
            return;
        }
        if (Held(device)) {
            // A finger at rest posts nothing. The comparison is in whole pixels, so the smallest
            // drag step is one pixel on one axis.
            if (!(current == previous)) Gesture_Post(GESTURE_DRAGGING, MakeEventMap(current, previous), instances);
            return;
        }
        // Released: the last step's movement over the time since the last
        // update, in whole pixels per second. No time passed is no movement.
        const int64_t elapsed = now - lastUpdateTime;
        float vx = 0.0f, vy = 0.0f;
        if (elapsed > 0) {
            const double seconds = static_cast<double>(elapsed) / 1000000.0;
            // For example, 10 pixels in 16667 microseconds is 599.99 pixels per second, cut to
            // 599. At 96 dots per inch that is about 6.2 inches per second, above the default
            // flickSpeed of 2, so it is a flick.
            vx = static_cast<float>(std::trunc(static_cast<double>(current.x - previous.x) / seconds));
            vy = static_cast<float>(std::trunc(static_cast<double>(current.y - previous.y) / seconds));
        }
        const bool flick = InchLength(vx, vy) > g_GestureSettings.flickSpeed;
        const int32_t map = MakeEventMap(current, previous);
        DS_MapPutNumber(map, "isflick", flick ? 1 : 0);
        Gesture_Post(GESTURE_DRAG_END, map, instances);
        if (flick) {
            // Adds the instances under the release point to those from the start point, so a flick
            // reaches both. The drag end queued above has its own copy of the list and does not
            // gain them.
            Gesture_CollectInstances(GESTURE_FLICK, static_cast<float>(current.x), static_cast<float>(current.y), true,
                                     &instances);
            Gesture_Post(GESTURE_FLICK, MakeEventMap(current, previous), instances);
        }
        state = GESTURE_FINISHED;
    }
};

// Watches the second press of a double tap. A release in time posts the double tap; holding or
// moving too far means the press is a drag after all.
class GestureDoubleTap final : public OneTouch {
public:
    GestureDoubleTap(int64_t now, int32_t d, Point at) : OneTouch(KIND_DOUBLE_TAP, now, d, at, at) {}
    void Update(int64_t now) override {
        TrackPosition(now);
        const GestureSettings& g = g_GestureSettings;
        if (Held(device)) {
            if (now - startTime <= g.dragTime && MovedInches() <= g.dragDistance) return;
            // Without tap counting this recogniser replaced the GestureTap, so the first tap is
            // still owed and the drag must be started here. With tap counting the GestureTap is
            // still running and does both, and doing it here too would give two drags.
            if (!g.tapCounting) {
                // The drag is only added here and updates later in the walk, so the tap posted on
                // the next line still comes before the drag start in the queue.
                Gesture_Add(new GestureDrag(now, device, start));
                PostTap(start, 1);
            }
            state = GESTURE_FINISHED;
            return;
        }
        const int32_t map = MakeEventMap(current, previous);
        Gesture_CollectInstances(GESTURE_DOUBLE_TAP, static_cast<float>(current.x), static_cast<float>(current.y), false,
                                 &instances);
        Gesture_Post(GESTURE_DOUBLE_TAP, map, instances);
        state = GESTURE_FINISHED;
    }
};

// Runs from the first release. With tap counting it reports each tap at once with a running count;
// without it, a tap is held back until it is clear that no second press follows.
class GestureTap final : public OneTouch {
public:
    GestureTap(int64_t now, int32_t d, Point at, Point from) : OneTouch(KIND_TAP, now, d, at, from) {}
    void Update(int64_t now) override {
        TrackPosition(now);
        const GestureSettings& g = g_GestureSettings;
        const bool held = Held(device);
        // Measured from the first press, since start does not change over a series of taps. The
        // limit itself is already too far.
        const bool near = InchLength(static_cast<float>(current.x - start.x), static_cast<float>(current.y - start.y)) <
                          g.doubleTapDistance;
        if (!g.tapCounting) {
            // With the default of 100000 microseconds a lone tap is posted at the first update
            // more than 0.1 seconds after the release. A near press before that turns it into a
            // double tap and no tap event is posted for it.
            if (now - startTime <= g.doubleTapTime) {
                if (!held) return;
                if (near) {
                    Replace(new GestureDoubleTap(now, device, current));
                    return;
                }
            }
            PostTap(current, 1);
            state = GESTURE_FINISHED;
            return;
        }
        // States: 0 the first tap has just ended, 1 waiting for another press, 2 that press is
        // down. Three quick taps go 0, 1, 2, 1, 2, 1 and post tap counts 1, 2 and 3, with one
        // double tap event alongside the second.
        switch (state) {
            case 0:
                tapCount = 1;
                PostTap(current, tapCount);
                // The time limit runs afresh from each press and release, so a series of taps can
                // go on for as long as no single gap is too long.
                startTime = now;
                state = 1;
                break;
            case 1:
                if (now - startTime > g.doubleTapTime) {
                    state = GESTURE_FINISHED;
                } else if (held) {
                    if (!near) {
                        // Too far away to belong to the series. Once this recogniser is deleted at
                        // the end of the step, the device is free and the held touch gets a new
                        // GesturePress in the same step.
                        state = GESTURE_FINISHED;
                    } else {
                        startTime = now;
                        state = 2;
                        // Only the second press starts a double tap; the third and later ones find
                        // a higher count and go on as plain taps. This recogniser carries on
                        // beside the new one.
                        if (tapCount == 1) Gesture_Add(new GestureDoubleTap(now, device, current));
                    }
                }
                break;
            case 2:
                if (!held) {
                    ++tapCount;
                    PostTap(current, tapCount);
                    startTime = now;
                    state = 1;
                } else if (now - startTime > g.dragTime || MovedInches() > g.dragDistance) {
                    Replace(new GestureDrag(now, device, start));
                }
                break;
            default: break;
        }
    }
};

// First stage of every one-touch gesture. With the defaults, a release within 0.16 seconds leads
// to a tap, while holding longer, or moving over 0.1 inches in one step, leads to a drag from the
// press point.
class GesturePress final : public OneTouch {
public:
    GesturePress(int64_t now, int32_t d, Point at) : OneTouch(KIND_PRESS, now, d, at, at) {}
    void Update(int64_t now) override {
        TrackPosition(now);
        const GestureSettings& g = g_GestureSettings;
        if (Held(device)) {
            if (now - startTime > g.dragTime || MovedInches() > g.dragDistance)
                Replace(new GestureDrag(now, device, start));
        } else {
            Replace(new GestureTap(now, device, current, start));
        }
    }
};

void CreatePressRecognizers(int64_t now) {
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) {
        if (!Held(d)) continue;
        bool used = false;
        // Two-touch recognisers count as well: while a pinch or rotation holds the device, a touch
        // whose own recogniser has ended gets no new press.
        for (const GestureRecognizer* r : s_gestures.recognizers) used = used || r->UsesDevice(d);
        if (!used) Gesture_Add(new GesturePress(now, d, Point{IO_GetDeviceWindowX(d), IO_GetDeviceWindowY(d)}));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The step and dispatch

namespace {

bool AnyGestureEvents() {
    // The answer is worked out once and kept until Gesture_Reset, so gesture events that appear in
    // between do not change it.
    if (s_gestures.anyEvents < 0) {
        bool any = false;
        for (int32_t s = 0; s < GESTURE_SUBTYPE_COUNT && !any; ++s) {
            // Each subtype is looked up in both variants, for example tap as 0 and as 64.
            for (int32_t subtype : {s, s + GESTURE_GLOBAL}) {
                const ObjectEventList* list = ObjectLists_Get(EVENT_GESTURE, subtype);
                any = any || (list != nullptr && list->m_count > 0);
            }
        }
        s_gestures.anyEvents = any ? 1 : 0;
    }
    return s_gestures.anyEvents == 1;
}

void DeletePending() {
    for (GestureEvent& e : s_gestures.pending) DS_MapDestroyIndex(e.map);
    s_gestures.pending.clear();
}

void DispatchEvents() {
    for (size_t i = 0; i < s_gestures.pending.size(); ++i) {
        // Copied: an event's code may not add events, but keep the record safe.
        const GestureEvent e = s_gestures.pending[i];
        // Scripts read the map through this while the event runs. It goes back to -1 after each
        // event, so code outside a gesture event finds no map.
        g_EventDataMap = e.map;
        Run_TakeStepStamp();
        for (int32_t id : e.instances) {
            if (id < 0) continue;
            CInstance* instance = Instance_FindById(id);
            if (instance == nullptr || (instance->m_Instflags & INSTANCE_SKIP_EVENTS)) continue;
            // Needed because a recogniser's list may have been collected for several subtypes
            // together.
            if (instance->m_pObject == nullptr || !instance->m_pObject->HasEvent(EVENT_GESTURE, e.subtype)) continue;
            PerformEventOnInstance(instance, instance, EVENT_GESTURE, e.subtype);
        }
        // The global variant goes to instances wherever they are, after the local ones and with
        // the same map: a drag start is first 2, then 66.
        const int32_t global = e.subtype + GESTURE_GLOBAL;
        Run_WalkEventInstances(EVENT_GESTURE, global, Run_TakeStepStamp(), [global](CInstance* instance) {
            PerformEventOnInstance(instance, instance, EVENT_GESTURE, global);
        });
        g_EventDataMap = -1;
    }
}

}  // namespace

// The order matters. Last step's maps go first, trackers are sampled before the two-touch
// recognisers read them, and new recognisers are made only after the finished ones are gone,
// because a finished one would still claim its device or touches.
void Gesture_Process() {
    const int64_t now = Timing_Time();
    if (!AnyGestureEvents()) return;
    DeletePending();
    Gesture_UpdateTrackers(now);
    std::vector<GestureRecognizer*>& list = s_gestures.recognizers;
    // By index: a recogniser may append another, which runs later in this walk.
    for (size_t i = 0; i < list.size(); ++i) {
        GestureRecognizer* r = list[i];
        r->Update(now);
        r->lastUpdateTime = now;
    }
    DispatchEvents();
    std::vector<GestureRecognizer*> kept;
    for (GestureRecognizer* r : list) {
        // Deletion waits until here because the walk above still writes lastUpdateTime after an
        // update that finished the recogniser.
        if (r->state == GESTURE_FINISHED) delete r;
        else kept.push_back(r);
    }
    list.swap(kept);
    // Recognisers made from here on have missed this step's walk; their first update comes in the
    // next step.
    CreatePressRecognizers(now);
    Gesture_CreatePinchRecognizers(now);
    Gesture_CreateRotateRecognizers(now);
}

// Clearing anyEvents makes the next Gesture_Process search the event lists again. The settings
// keep the values the scripts gave them.
void Gesture_Reset() {
    for (GestureRecognizer* r : s_gestures.recognizers) delete r;
    s_gestures.recognizers.clear();
    DeletePending();
    Gesture_FreeTrackers();
    s_gestures.anyEvents = -1;
}

// ---------------------------------------------------------------------------
// The built-ins

namespace {

// Seconds to whole microseconds, saturating: NaN gives 0, huge values and
// infinities the 64-bit limits.
int64_t Micros(double seconds) { return Real_TruncateToInt64(seconds * 1000000.0); }

// The setters store the value as given, and recognisers already running follow it from their next
// update. Scripts use seconds where the settings hold microseconds: 0.5 is stored as 500000.
void F_DragTime(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_GestureSettings.dragTime = Micros(QBGetReal(argc, args, 0));
}
void F_DragDistance(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_GestureSettings.dragDistance = QBGetFloat(argc, args, 0);
}
void F_FlickSpeed(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_GestureSettings.flickSpeed = QBGetFloat(argc, args, 0);
}
void F_DoubleTapTime(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_GestureSettings.doubleTapTime = Micros(QBGetReal(argc, args, 0));
}
void F_DoubleTapDistance(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_GestureSettings.doubleTapDistance = QBGetFloat(argc, args, 0);
}
void F_PinchDistance(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_GestureSettings.pinchDistance = QBGetFloat(argc, args, 0);
}
void F_PinchAngleTowards(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_GestureSettings.pinchAngleTowards = QBGetFloat(argc, args, 0);
}
void F_PinchAngleAway(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_GestureSettings.pinchAngleAway = QBGetFloat(argc, args, 0);
}
void F_RotateTime(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_GestureSettings.rotateTime = Micros(QBGetReal(argc, args, 0));
}
void F_RotateAngle(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_GestureSettings.rotateAngle = QBGetFloat(argc, args, 0);
}
// Chooses how GestureTap works: on gives counted taps at once, off holds a tap back for a possible
// double tap.
void F_TapCount(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_GestureSettings.tapCounting = QBGetBool(argc, args, 0);
}

// The inverse of Micros, so the getters return times in the unit the setters take.
double Seconds(int64_t micros) { return static_cast<double>(micros) / 1000000.0; }

void F_GetDragTime(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, Seconds(g_GestureSettings.dragTime)); }
void F_GetDragDistance(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, g_GestureSettings.dragDistance); }
void F_GetFlickSpeed(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, g_GestureSettings.flickSpeed); }
void F_GetDoubleTapTime(RValue& r, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(r, Seconds(g_GestureSettings.doubleTapTime));
}
void F_GetDoubleTapDistance(RValue& r, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(r, g_GestureSettings.doubleTapDistance);
}
void F_GetPinchDistance(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, g_GestureSettings.pinchDistance); }
void F_GetPinchAngleTowards(RValue& r, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(r, g_GestureSettings.pinchAngleTowards);
}
void F_GetPinchAngleAway(RValue& r, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(r, g_GestureSettings.pinchAngleAway);
}
void F_GetRotateTime(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, Seconds(g_GestureSettings.rotateTime)); }
void F_GetRotateAngle(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, g_GestureSettings.rotateAngle); }
void F_GetTapCount(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, g_GestureSettings.tapCounting ? 1 : 0); }

}  // namespace

// Setters are registered with 1 because they read argument 0, getters with 0. No built-in here
// changes pinchOppositionAngle.
void Gesture_RegisterBuiltins() {
    RegisterBuiltinFunction("gesture_drag_time", F_DragTime, 1);
    RegisterBuiltinFunction("gesture_drag_distance", F_DragDistance, 1);
    RegisterBuiltinFunction("gesture_flick_speed", F_FlickSpeed, 1);
    RegisterBuiltinFunction("gesture_double_tap_time", F_DoubleTapTime, 1);
    RegisterBuiltinFunction("gesture_double_tap_distance", F_DoubleTapDistance, 1);
    RegisterBuiltinFunction("gesture_pinch_distance", F_PinchDistance, 1);
    RegisterBuiltinFunction("gesture_pinch_angle_towards", F_PinchAngleTowards, 1);
    RegisterBuiltinFunction("gesture_pinch_angle_away", F_PinchAngleAway, 1);
    RegisterBuiltinFunction("gesture_rotate_time", F_RotateTime, 1);
    RegisterBuiltinFunction("gesture_rotate_angle", F_RotateAngle, 1);
    RegisterBuiltinFunction("gesture_tap_count", F_TapCount, 1);
    RegisterBuiltinFunction("gesture_get_drag_time", F_GetDragTime, 0);
    RegisterBuiltinFunction("gesture_get_drag_distance", F_GetDragDistance, 0);
    RegisterBuiltinFunction("gesture_get_flick_speed", F_GetFlickSpeed, 0);
    RegisterBuiltinFunction("gesture_get_double_tap_time", F_GetDoubleTapTime, 0);
    RegisterBuiltinFunction("gesture_get_double_tap_distance", F_GetDoubleTapDistance, 0);
    RegisterBuiltinFunction("gesture_get_pinch_distance", F_GetPinchDistance, 0);
    RegisterBuiltinFunction("gesture_get_pinch_angle_towards", F_GetPinchAngleTowards, 0);
    RegisterBuiltinFunction("gesture_get_pinch_angle_away", F_GetPinchAngleAway, 0);
    RegisterBuiltinFunction("gesture_get_rotate_time", F_GetRotateTime, 0);
    RegisterBuiltinFunction("gesture_get_rotate_angle", F_GetRotateAngle, 0);
    RegisterBuiltinFunction("gesture_get_tap_count", F_GetTapCount, 0);
}
