// Gesture recognition: presses of button 1 on the pointer devices become
// gesture events (event type 13): tap, double tap, drag start, dragging,
// drag end and flick from one touch; pinch and rotate from two. Each event
// carries a data map that scripts read through `event_data`; the local
// variant goes to the instances under the gesture's point, the global one
// (subtype + 64) to every instance that has it. Thresholds are physical:
// inches through the display's dots per inch, microseconds of the engine
// clock. Main thread only, inside the game step's mouse phase.
#pragma once
#include <cstdint>
#include <vector>

enum GestureSubtype : int32_t {
    GESTURE_TAP = 0,
    GESTURE_DOUBLE_TAP = 1,
    GESTURE_DRAG_START = 2,
    GESTURE_DRAGGING = 3,
    GESTURE_DRAG_END = 4,
    GESTURE_FLICK = 5,
    GESTURE_PINCH_START = 6,
    GESTURE_PINCH_IN = 7,
    GESTURE_PINCH_OUT = 8,
    GESTURE_PINCH_END = 9,
    GESTURE_ROTATE_START = 10,
    GESTURE_ROTATING = 11,
    GESTURE_ROTATE_END = 12,
    GESTURE_SUBTYPE_COUNT = 13,
    GESTURE_GLOBAL = 64,  // added to a subtype for its global variant
};

struct GestureSettings {
    int64_t dragTime = 160000;        // microseconds
    float dragDistance = 0.1f;        // inches
    float flickSpeed = 2.0f;          // inches per second
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f;  // degrees
    float pinchAngleAway = 45.0f;
    float pinchOppositionAngle = 45.0f;
    int64_t rotateTime = 160000;
    float rotateAngle = 5.0f;         // degrees
    bool tapCounting = true;
};
extern GestureSettings g_GestureSettings;

// One step of the recognisers (the mouse phase, before the mouse events).
void Gesture_Process();
// Deletes every recogniser, tracker and pending event with its map and
// forgets whether the game has gesture events (the game's end).
void Gesture_Reset();
// The gesture built-ins.
void Gesture_RegisterBuiltins();

// ---- shared by the one-touch and two-touch recognisers

// A recogniser: its id (one counter for all kinds), kind (0 press, 1 tap,
// 2 double tap, 3 drag, 4 pinch, 5 rotate), the instances its events go to,
// its state (-1 finished) and times.
class GestureRecognizer {
public:
    GestureRecognizer(int32_t kind, int64_t now);
    virtual ~GestureRecognizer() = default;
    virtual void Update(int64_t now) = 0;
    virtual bool UsesDevice(int32_t device) const = 0;
    virtual bool UsesTracker(int32_t tracker) const = 0;
    virtual int32_t TouchCount() const = 0;

    int32_t id;
    int32_t kind;
    std::vector<int32_t> instances;
    int32_t state = 0;
    int64_t startTime;
    int64_t lastUpdateTime;
};
constexpr int32_t GESTURE_FINISHED = -1;

// Window pixels to inches, one axis.
float Gesture_ToInches(float pixels);
// Adds a recogniser at the end of the list (it runs later in the same walk).
void Gesture_Add(GestureRecognizer* recognizer);
// Queues an event with its map and a copy of the instance list.
void Gesture_Post(int32_t subtype, int32_t map, const std::vector<int32_t>& instances);
// The instances under a window point whose objects have event (13, subtype),
// added to the list (emptied first unless appending; when appending, ids
// already in it are not added twice).
void Gesture_CollectInstances(int32_t subtype, float windowX, float windowY, bool append, std::vector<int32_t>* list);
// A window point in room coordinates through the view (or, for -1, the view
// under the point).
void Gesture_WindowToRoom(int32_t view, float windowX, float windowY, float* roomX, float* roomY);
// The recognisers in creation order.
const std::vector<GestureRecognizer*>& Gesture_Recognizers();

// Two-touch recognition (IO_GestureTwoTouch.cpp).
void Gesture_UpdateTrackers(int64_t now);
void Gesture_CreatePinchRecognizers(int64_t now);
void Gesture_CreateRotateRecognizers(int64_t now);
void Gesture_FreeTrackers();
