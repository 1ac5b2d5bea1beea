// The keyboard and mouse phases of the game step: this frame's input tables
// turned into Keyboard, Key Press, Key Release and Mouse events, and the
// mouse-over word of each instance for Mouse Enter and Mouse Leave.
#include "IO/IO_Main.h"
#include "Debug/Profiler.h"
#include "Instance/Instance_Collision.h"
#include "Debug/Debug_Overlay.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Gesture.h"
#include "Run/Run_Step.h"
#include "Object/Object_Event.h"
#include "Run/Run_StepWalk.h"

#include <utility>

// Mouse event subtypes.
enum MouseEventSubtype : int32_t {
    MOUSE_LEFT_BUTTON = 0,
    MOUSE_NO_BUTTON = 3,
    MOUSE_LEFT_PRESSED = 4,
    MOUSE_LEFT_RELEASED = 7,
    MOUSE_ENTER = 10,
    MOUSE_LEAVE = 11,
    MOUSE_ANY_PRESSED = 12,
    MOUSE_ANY_RELEASED = 13,
    MOUSE_GLOBAL_LEFT_BUTTON = 50,
    MOUSE_GLOBAL_LEFT_PRESSED = 53,
    MOUSE_GLOBAL_LEFT_RELEASED = 56,
    MOUSE_WHEEL_UP = 60,
    MOUSE_WHEEL_DOWN = 61,
};

// Bits of the mouse-over word: the state (1 over, 2 not over) and, shifted
// by two, the bits that changed at the last update.
constexpr int16_t MOUSE_OVER_ENTERED = 0b0101;
constexpr int16_t MOUSE_OVER_LEFT = 0b1010;

namespace {

// The mouse position of the phase, room coordinates of device 0.
int32_t s_mouseX = 0, s_mouseY = 0;

void RunOnAll(int32_t type, int32_t subtype) {
    const int64_t stamp = Run_TakeStepStamp();
    Run_WalkEventInstances(type, subtype, stamp,
                           [type, subtype](CInstance* instance) { PerformEventOnInstance(instance, instance, type, subtype); });
}

bool UnderMouse(CInstance* instance) {
    return Instance_CollisionPoint(instance, static_cast<float>(s_mouseX), static_cast<float>(s_mouseY), true);
}

// The dispatch helpers: each takes a new stamp and runs one event on every
// eligible instance of the objects that have it.
void Input_KeyEvent(int32_t key) { RunOnAll(EVENT_KEYBOARD, key); }
void Input_KeyPressEvent(int32_t key) { RunOnAll(EVENT_KEYPRESS, key); }
void Input_KeyReleaseEvent(int32_t key) { RunOnAll(EVENT_KEYRELEASE, key); }
void Input_MouseGlobalEvent(int32_t subtype) { RunOnAll(EVENT_MOUSE, subtype); }

void Input_MouseLocalEvent(int32_t subtype) {
    const int64_t stamp = Run_TakeStepStamp();
    Run_WalkEventInstances(EVENT_MOUSE, subtype, stamp, [subtype](CInstance* instance) {
        if (UnderMouse(instance)) PerformEventOnInstance(instance, instance, EVENT_MOUSE, subtype);
    });
}

}  // namespace

void HandleKeyboard() {
    if (DebugOverlay_WantsKeyboard()) return;
    const InputState& s = IO_State;
    bool anyDown = s.codelessHeld || s.codelessPressed;
    bool anyPressed = s.codelessPressed;
    bool anyReleased = s.codelessReleased;
    for (int32_t k = 8; k < IO_KEY_COUNT; ++k) {
        if (IO_KeyDown(k) || IO_KeyPressed(k)) {
            Input_KeyEvent(k);
            if (IO_KeyPressed(k)) {
                Input_KeyPressEvent(k);
                anyPressed = true;
            }
            anyDown = true;
        }
        if (IO_KeyReleased(k)) {
            Input_KeyReleaseEvent(k);
            anyReleased = true;
        }
    }
    Input_KeyEvent(anyDown ? 1 : 0);
    Input_KeyPressEvent(anyPressed ? 1 : 0);
    Input_KeyReleaseEvent(anyReleased ? 1 : 0);
}

void HandleMouse() {
    ProfileScope profile(kProfHandleMouse);
    if (!Window_GetVisible() || DebugOverlay_WantsMouse()) return;
    Gesture_Process();
    s_mouseX = Mouse_GetRoomX(0);
    s_mouseY = Mouse_GetRoomY(0);

    for (int32_t b = 0; b < 3; ++b) {
        if (!IO_ButtonPressed(b + 1, 0)) continue;
        Input_MouseLocalEvent(MOUSE_LEFT_PRESSED + b);
        RunOnAll(EVENT_MOUSE, MOUSE_ANY_PRESSED);
        Input_MouseGlobalEvent(MOUSE_GLOBAL_LEFT_PRESSED + b);
    }
    bool anyDown = false;
    for (int32_t b = 0; b < 3; ++b) {
        if (!IO_ButtonDown(b + 1, 0) && !IO_ButtonPressed(b + 1, 0)) continue;
        anyDown = true;
        Input_MouseLocalEvent(MOUSE_LEFT_BUTTON + b);
        Input_MouseGlobalEvent(MOUSE_GLOBAL_LEFT_BUTTON + b);
    }
    if (!anyDown) Input_MouseLocalEvent(MOUSE_NO_BUTTON);
    for (int32_t b = 0; b < 3; ++b) {
        if (!IO_ButtonReleased(b + 1, 0)) continue;
        Input_MouseLocalEvent(MOUSE_LEFT_RELEASED + b);
        RunOnAll(EVENT_MOUSE, MOUSE_ANY_RELEASED);
        Input_MouseGlobalEvent(MOUSE_GLOBAL_LEFT_RELEASED + b);
    }

    // Enter and leave: every instance with either event updates its word
    // once, then the two events run on the instances whose word changed.
    const int64_t update = Run_TakeStepStamp();
    for (int32_t subtype : {MOUSE_ENTER, MOUSE_LEAVE}) {
        const ObjectEventList* list = ObjectLists_Get(EVENT_MOUSE, subtype);
        if (!list) continue;
        for (int32_t i = 0; i < list->m_count; ++i) {
            CGameObject* object = Object_Data(list->m_objects[i]);
            if (!object) continue;
            for (ObjectInstanceNode* node = object->m_instances.m_pFirst; node; node = node->m_pNext) {
                CInstance* instance = node->m_pInstance;
                if ((instance->m_Instflags & INSTANCE_SKIP_EVENTS) || instance->m_CreateCounter >= update) continue;
                instance->m_CreateCounter = update;
                const int16_t over = UnderMouse(instance) ? 1 : 2;
                instance->m_nMouseOver = static_cast<int16_t>(over | ((over ^ (instance->m_nMouseOver & 3)) << 2));
            }
        }
    }
    const std::pair<int32_t, int16_t> passes[] = {{MOUSE_ENTER, MOUSE_OVER_ENTERED}, {MOUSE_LEAVE, MOUSE_OVER_LEFT}};
    for (const auto& pass : passes) {
        const int32_t subtype = pass.first;
        const int16_t bits = pass.second;
        const int64_t stamp = Run_TakeStepStamp();
        Run_WalkEventInstances(EVENT_MOUSE, subtype, stamp, [subtype, bits](CInstance* instance) {
            if ((instance->m_nMouseOver & bits) == bits) PerformEventOnInstance(instance, instance, EVENT_MOUSE, subtype);
        });
    }

    if (IO_WheelUp(0)) RunOnAll(EVENT_MOUSE, MOUSE_WHEEL_UP);
    if (IO_WheelDown(0)) RunOnAll(EVENT_MOUSE, MOUSE_WHEEL_DOWN);
}
