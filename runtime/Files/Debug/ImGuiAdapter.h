// The one place that knows which version of the overlay library is linked
// (1.86, which has no key events yet): the overlay speaks of named keys and
// modifier states, and this adapter turns them into that version's key
// arrays (io.KeysDown indexed by our own key numbers, io.KeyMap naming the
// keys the library itself reads, io.KeyCtrl and its siblings). That version
// reads the arrays once per frame, so the adapter keeps what a queue of key
// events would have told it.
//
// Only files whose names contain "ImGui" include this header: they alone are
// compiled with the library's include path.
#pragma once
#include <imgui.h>

#include <cstdint>

// The keys the overlay can send, numbered for io.KeysDown (None is ignored).
enum class OverlayKey : int32_t {
    None = 0,
    Backspace, Tab, Enter, Pause, Escape, Space, PageUp, PageDown, End, Home,
    LeftArrow, UpArrow, RightArrow, DownArrow, PrintScreen, Insert, Delete,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    LeftSuper, RightSuper,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadMultiply, KeypadAdd, KeypadSubtract, KeypadDecimal, KeypadDivide,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Semicolon, Equal, Comma, Minus, Period, Slash, GraveAccent,
    LeftBracket, Backslash, RightBracket, Apostrophe,
    Count
};
static_assert(static_cast<int32_t>(OverlayKey::Count) <= 512, "the library holds 512 key states");

namespace OverlayInput {

// Points the library's own keys (Tab, arrows, editing keys, the letters of
// its shortcuts) at our key numbers; once per context.
void SetupKeyMap(ImGuiIO& io);
// A key going down or up (the key queue's events).
void AddKeyEvent(ImGuiIO& io, OverlayKey key, bool down);
// Whether the input state holds the key (the per-frame scan). The library
// sees a key down while either source holds it, and for one frame after a
// down event whatever came after it, so a tap between two frames is a press.
void SetKeyHeld(ImGuiIO& io, OverlayKey key, bool held);
// The frame's keys were fed: down events seen so far no longer hold keys.
void EndKeyFeed();
// The modifier keys' states.
void SetModifiers(ImGuiIO& io, bool ctrl, bool shift, bool alt, bool super);
// Whether the library holds the key down (tests).
bool KeyHeld(const ImGuiIO& io, OverlayKey key);

// The named key of an engine key code (Windows virtual-key numbering);
// None for codes without one, below 8 and above 222.
OverlayKey KeyForCode(int32_t code);
// The key of a name ("Backspace", "LeftArrow", "A", "F5", ...); None for
// null and unknown names.
OverlayKey KeyFromName(const char* name);
// The name of a key; "" for None.
const char* KeyName(OverlayKey key);

}  // namespace OverlayInput
