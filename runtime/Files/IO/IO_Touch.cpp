// Touches and pointer devices: the records, device bindings and the poll.
#include "IO/IO_Touch.h"

#include "IO/IO_Main.h"

#include <cstring>

TouchRecord g_TouchRecords[TOUCH_RECORD_COUNT];
TouchRecord* g_TouchDeviceBinding[IO_DEVICE_COUNT];
TouchPoint g_TouchPoints[TOUCH_POINT_COUNT];
float ContentScale = 1.0f;

namespace {

bool InUse(const TouchRecord& r) { return (r.flags & TOUCH_TAP) || r.hasTouch; }

TouchRecord* FreeRecord() {
    for (TouchRecord& r : g_TouchRecords)
        if (!InUse(r)) return &r;
    return nullptr;
}

int32_t FreeDevice() {
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d)
        if (!g_TouchDeviceBinding[d]) return d;
    return -1;
}

int32_t DeviceOf(const TouchRecord* r) {
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d)
        if (g_TouchDeviceBinding[d] == r) return d;
    return -1;
}

// The live record of a touch. An ended record waits for the poll, and the
// platform may already have given its id to a new touch (one id per mouse
// button), so ended records are passed over.
bool Tracks(const TouchRecord& r, int64_t touch) { return r.hasTouch && !r.ended && r.touch == touch; }

TouchRecord* RecordOf(int64_t touch) {
    for (TouchRecord& r : g_TouchRecords)
        if (Tracks(r, touch)) return &r;
    return nullptr;
}

// Points to pixels, truncated toward zero, the product in double precision.
int32_t Pixels(double points) { return static_cast<int32_t>(points * static_cast<double>(ContentScale)); }
// The move path truncates the point first, then scales as a float.
int32_t MovedPixels(double points) {
    return static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(points)) * ContentScale);
}

void ReleaseDevice(int32_t device) {
    if (device < 0) return;
    g_TouchDeviceBinding[device] = nullptr;
    IO_State.deviceState[device] &= ~POINTER_BUTTON_BITS;
}

}  // namespace

void Touch_ClearPoints() { std::memset(g_TouchPoints, 0, sizeof g_TouchPoints); }

void Touch_Reset() {
    for (TouchRecord& r : g_TouchRecords) r = TouchRecord{};
    for (TouchRecord*& b : g_TouchDeviceBinding) b = nullptr;
}

void Touch_Began(int64_t touch, double x, double y, int32_t buttonMask) {
    TouchRecord* r = FreeRecord();
    if (!r) return;
    *r = TouchRecord{};
    r->touch = touch;
    r->hasTouch = true;
    if (buttonMask >= 2) {
        r->pointerButtons = buttonMask & 0x1e;
        int32_t& state = IO_State.deviceState[0];
        if ((state & POINTER_BUTTON_BITS) == 0) state = (state | r->pointerButtons) & ~POINTER_TOUCH_BIT;
        return;
    }
    r->flags = TOUCH_NEW_TOUCH;
    r->x = x;
    r->y = y;
    const int32_t device = FreeDevice();
    if (device < 0) return;
    g_TouchDeviceBinding[device] = r;
    int32_t& state = IO_State.deviceState[device];
    if ((state & POINTER_BUTTON_BITS) == 0) state |= POINTER_TOUCH_BIT | 1;
    IO_UpdateMousePos(device, Pixels(x), Pixels(y));
}

void Touch_Moved(int64_t touch, double x, double y) {
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) {
        TouchRecord* r = g_TouchDeviceBinding[d];
        if (!r || !Tracks(*r, touch)) continue;
        r->x = x;
        r->y = y;
        IO_UpdateMousePos(d, MovedPixels(x), MovedPixels(y));
    }
}

void Touch_Ended(int64_t touch) {
    TouchRecord* r = RecordOf(touch);
    if (!r) return;
    if ((r->flags & TOUCH_UNSEEN) && !(r->flags & TOUCH_TAP)) {
        // Begun and ended between two polls: the press would be released
        // unseen. As a tap it is reported by one poll and freed by the next.
        r->flags = TOUCH_NEW_TAP;
        r->hasTouch = false;
        return;
    }
    r->ended = true;
}

void Touch_Tap(double x, double y) {
    for (const TouchRecord& r : g_TouchRecords)
        if (InUse(r)) return;
    TouchRecord* r = &g_TouchRecords[0];
    *r = TouchRecord{};
    r->flags = TOUCH_NEW_TAP;
    r->x = x;
    r->y = y;
    const int32_t device = FreeDevice();
    if (device < 0) return;
    g_TouchDeviceBinding[device] = r;
    IO_State.deviceState[device] |= POINTER_TOUCH_BIT | 1;
    IO_UpdateMousePos(device, Pixels(x), Pixels(y));
}

void Touch_Hover(double x, double y) { IO_UpdateMousePos(0, Pixels(x), Pixels(y)); }

void Touch_Poll() {
    int32_t cursor = 0;
    auto writePoint = [&cursor](const TouchRecord& r, int32_t device) {
        if (cursor >= TOUCH_POINT_COUNT) return;
        TouchPoint& p = g_TouchPoints[cursor++];
        p.flags = r.flags | TOUCH_RECORD;
        p.x = MovedPixels(r.x);
        p.y = MovedPixels(r.y);
        p.device = device;
    };
    for (TouchRecord& r : g_TouchRecords) {
        if (r.flags & TOUCH_TAP) {
            const int32_t device = DeviceOf(&r);
            if (r.flags & TOUCH_UNSEEN) {
                r.flags &= ~TOUCH_UNSEEN;
                writePoint(r, device);
            } else {
                ReleaseDevice(device);
                r = TouchRecord{};
            }
        } else if (r.hasTouch && r.pointerButtons != 0) {
            // A pointer-button record ended before any poll waits for one
            // poll, so the frame between sees the press.
            if (r.ended && r.polled) {
                IO_State.deviceState[0] &= ~POINTER_BUTTON_BITS;
                r = TouchRecord{};
            } else {
                r.polled = true;
            }
        } else if (r.hasTouch) {
            const int32_t device = DeviceOf(&r);
            if (r.ended) {
                ReleaseDevice(device);
                r.hasTouch = false;
                r.ended = false;
                r.flags &= ~TOUCH_UNSEEN;
            } else {
                writePoint(r, device);
                r.flags &= ~TOUCH_UNSEEN;
            }
        }
    }
}
