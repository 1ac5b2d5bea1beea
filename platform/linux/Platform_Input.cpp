// The window's input: SDL events turned into the touches, hover, wheel and
// key events of the input state, once per tick before the touch poll.
//
// The left mouse button and fingers are touches; a press with the right,
// middle or an extra button down is a pointer-button press; motion with no
// button down is device 0's hover. Window points reach the input state as
// frame pixels, through the rectangle the frame is shown in. A key's
// character is the first code point of the text event that follows its
// key-down in the same pump; text without a key-down (input methods, dead
// keys) becomes a codeless key stroke carrying it.
#include "Platform_Input.h"

#include "IO/IO_Keyboard.h"
#include "IO/IO_Main.h"
#include "IO/IO_Touch.h"
#include "Base/Utf8.h"
#include "Runner/Runner_Form.h"

#include <SDL.h>

#include <vector>

namespace {

// The touch ids of the mouse buttons, apart from any finger id.
constexpr int64_t kMouseTouchBase = INT64_MIN;
int64_t MouseTouch(int32_t sdlButton) { return kMouseTouchBase + sdlButton; }

// SDL's button numbers to the engine's pointer-button bits: right 2,
// middle 4, X1 8, X2 16.
int32_t ButtonBit(int32_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 4;
        case SDL_BUTTON_X1: return 8;
        case SDL_BUTTON_X2: return 16;
        default: return 0;
    }
}

struct InputPump {
    bool window = false;                        // a window delivers input
    int32_t heldButtons = 0;                    // engine bits of the mouse buttons down
    uint32_t downCharacter[SDL_NUM_SCANCODES];  // the character each held key typed
    std::vector<SDL_Event> events;
};
InputPump s_pump{};

uint32_t FirstCodePoint(const char* text) {
    const char* cursor = text;
    return *cursor ? UTF8_Decode(&cursor) : 0;
}

void QueueKey(const SDL_KeyboardEvent& key, uint32_t chars) {
    const SDL_Scancode scancode = key.keysym.scancode;
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
    const bool down = key.type == SDL_KEYDOWN;
    if (down) s_pump.downCharacter[scancode] = chars;
    else chars = s_pump.downCharacter[scancode];
    int32_t code = 0;
    uint32_t character = 0;
    if (Key_FromPlatformKey(static_cast<int32_t>(scancode), chars, &code, &character))
        IO_QueueKeyEvent(down ? KEY_EVENT_DOWN : KEY_EVENT_UP, code, character);
}

// Text that no key-down claimed: one codeless stroke per code point.
void LooseText(const char* text) {
    for (const char* cursor = text; *cursor;) {
        const uint32_t character = UTF8_Decode(&cursor);
        IO_QueueKeyEvent(KEY_EVENT_DOWN, 0, character);
        IO_QueueKeyEvent(KEY_EVENT_UP, 0, character);
    }
}

void FingerPoint(const SDL_TouchFingerEvent& finger, double* x, double* y) {
    int32_t width = 0, height = 0;
    Platform_WindowSize(&width, &height);
    *x = static_cast<double>(finger.x) * width;
    *y = static_cast<double>(finger.y) * height;
    Platform_WindowToFrame(x, y);
}

}  // namespace

void Input_Init() {
    s_pump.window = true;
    // Mouse and touch stay apart: no synthetic events either way.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    s_pump.heldButtons = 0;
    for (uint32_t& c : s_pump.downCharacter) c = 0;
}

void Input_HandleEvents(const SDL_Event* events, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const SDL_Event& e = events[i];
        const SDL_Event* next = i + 1 < count ? &events[i + 1] : nullptr;
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                uint32_t chars = 0;
                if (e.type == SDL_KEYDOWN && next && next->type == SDL_TEXTINPUT) {
                    chars = FirstCodePoint(next->text.text);
                    ++i;  // the text belongs to this key
                }
                // A held key's repeats type nothing and press nothing.
                if (e.type == SDL_KEYDOWN && e.key.repeat) break;
                QueueKey(e.key, chars);
                break;
            }
            case SDL_TEXTINPUT:
                LooseText(e.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const int32_t bit = ButtonBit(e.button.button);
                if (bit == 0) break;
                // Every button down goes with the press: a left press while
                // another button is held is a pointer-button press too.
                s_pump.heldButtons |= bit;
                double x = e.button.x, y = e.button.y;
                Platform_WindowToFrame(&x, &y);
                Touch_Began(MouseTouch(e.button.button), x, y, s_pump.heldButtons);
                break;
            }
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const int32_t bit = ButtonBit(e.button.button);
                if (bit == 0) break;
                s_pump.heldButtons &= ~bit;
                Touch_Ended(MouseTouch(e.button.button));
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                double x = e.motion.x, y = e.motion.y;
                Platform_WindowToFrame(&x, &y);
                // Left held: the touch moves; no button: hover; other
                // buttons alone move nothing.
                if (s_pump.heldButtons & 1) Touch_Moved(MouseTouch(SDL_BUTTON_LEFT), x, y);
                else if (s_pump.heldButtons == 0) Touch_Hover(x, y);
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                float y = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                IO_State.wheelAccumulator += y;
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                double x = 0.0, y = 0.0;
                FingerPoint(e.tfinger, &x, &y);
                const int64_t touch = static_cast<int64_t>(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN) Touch_Began(touch, x, y, 1);
                else if (e.type == SDL_FINGERMOTION) Touch_Moved(touch, x, y);
                else Touch_Ended(touch);
                break;
            }
            default:
                break;
        }
    }
}

void Input_CollectEvent(const SDL_Event& event) {
    if (s_pump.window) s_pump.events.push_back(event);
}

void Input_PumpEvents() {
    Input_HandleEvents(s_pump.events.data(), s_pump.events.size());
    s_pump.events.clear();
}
