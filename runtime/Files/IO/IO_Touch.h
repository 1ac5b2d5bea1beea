// Touches and pointer devices: 64 touch records, each new touch bound to the
// lowest free of the ten pointer devices, and the poll at the start of every
// tick that releases ended touches and lists this frame's touch points. The
// platform's view reports touches here in window points; positions reach the
// input state in window pixels (times `ContentScale`). Main thread only.
#pragma once
#include <cstdint>

constexpr int32_t TOUCH_RECORD_COUNT = 64;
constexpr int32_t TOUCH_POINT_COUNT = 128;

// Flags of a touch record.
constexpr uint32_t TOUCH_UNSEEN = 1u;       // not yet seen by a poll
constexpr uint32_t TOUCH_PRESS = 2u;
constexpr uint32_t TOUCH_TAP = 4u;          // a synthetic record made from a tap
constexpr uint32_t TOUCH_RECORD = 0x80000000u;
constexpr uint32_t TOUCH_NEW_TOUCH = TOUCH_RECORD | TOUCH_PRESS | TOUCH_UNSEEN;        // 0x80000003
constexpr uint32_t TOUCH_NEW_TAP = TOUCH_RECORD | TOUCH_TAP | TOUCH_PRESS | TOUCH_UNSEEN;  // 0x80000007

struct TouchRecord {
    uint32_t flags;
    double x, y;            // in the view, points
    int64_t touch;          // the platform's touch, valid while hasTouch
    bool hasTouch;
    bool ended;             // the touch's phase is ended or cancelled
    bool polled;            // a poll has seen this pointer-button record
    int32_t pointerButtons; // a pointer-button record: buttons 2..5 (mask & 0x1e)
};

struct TouchPoint {
    uint32_t flags;  // the record's flags; bit 31 set
    int32_t x, y;    // window pixels
    int32_t device;  // 0..9, or -1 without a device
};

extern TouchRecord g_TouchRecords[TOUCH_RECORD_COUNT];
extern TouchRecord* g_TouchDeviceBinding[10];
extern TouchPoint g_TouchPoints[TOUCH_POINT_COUNT];
// Window pixels per window point.
extern float ContentScale;

// The view is made: every record's touch and every binding cleared.
void Touch_Reset();
// A touch began at (x, y) in points; `buttonMask` is the pointer's buttons
// (bit 0 primary, bit 1 secondary, bit 2 middle, bits 3 and 4 extra), 1 for
// a finger. A mask of 2 or more makes a pointer-button record on device 0.
void Touch_Began(int64_t touch, double x, double y, int32_t buttonMask);
// A tracked touch moved.
void Touch_Moved(int64_t touch, double x, double y);
// A tracked touch ended or was cancelled; the next poll releases it. A touch
// no poll has seen yet becomes a tap record instead, so that one frame sees
// its press and the next its release.
void Touch_Ended(int64_t touch);
// The tap recogniser: a one-frame press at (x, y), ignored while any record
// is in use.
void Touch_Tap(double x, double y);
// The pointer hovers at (x, y) in points: device 0's position.
void Touch_Hover(double x, double y);
// Called first in every tick, before the frame runs.
void Touch_Poll();

// Empties the touch points (at start-up).
void Touch_ClearPoints();
