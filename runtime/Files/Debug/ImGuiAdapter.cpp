// The overlay library's key arrays fed from named keys (see the header).
#include "Debug/ImGuiAdapter.h"

#include <cstring>

namespace {

// Merges two kinds of key input, events and polled state, into the overlay library's KeysDown
// array, and translates key codes and names to OverlayKey. The enum's value is the index
// everywhere: in the name table, the source arrays, KeysDown and the KeyMap entries that
// SetupKeyMap fills. AddKeyEvent and SetKeyHeld each record their own source and recompute that
// one key. EndKeyFeed belongs after a frame has read the keys, since it drops the latches that
// keep short presses visible. Modifier flags take a separate path through SetModifiers.
constexpr int32_t kKeyCount = static_cast<int32_t>(OverlayKey::Count);

// Names in OverlayKey order.
const char* const kNames[] = {
    "",
    "Backspace", "Tab", "Enter", "Pause", "Escape", "Space", "PageUp", "PageDown", "End", "Home",
    "LeftArrow", "UpArrow", "RightArrow", "DownArrow", "PrintScreen", "Insert", "Delete",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "LeftSuper", "RightSuper",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadMultiply", "KeypadAdd", "KeypadSubtract", "KeypadDecimal", "KeypadDivide",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "Semicolon", "Equal", "Comma", "Minus", "Period", "Slash", "GraveAccent",
    "LeftBracket", "Backslash", "RightBracket", "Apostrophe",
};
// This catches a missing or extra name but not two swapped ones, so a new key goes at the same
// position in both the enum and the table.
static_assert(sizeof kNames / sizeof kNames[0] == kKeyCount, "one name per key");

// Works only while the enum keeps each run (digits, letters, keypad digits, function keys)
// contiguous and in order.
OverlayKey Offset(OverlayKey first, int32_t n) {
    return static_cast<OverlayKey>(static_cast<int32_t>(first) + n);
}

// Each key's holders: the last event, the scan, and a down event not yet
// seen by a frame.
struct KeySources {
    bool event[kKeyCount] = {};
    bool held[kKeyCount] = {};
    bool latched[kKeyCount] = {};
};
// One set for the whole program, whichever ImGuiIO is passed in.
KeySources s_keys;

// Any one source keeps the key down, so a release event does not lift a key that the scan still
// reports as held.
void Compose(ImGuiIO& io, int32_t index) {
    io.KeysDown[index] = s_keys.event[index] || s_keys.held[index] || s_keys.latched[index];
}

}  // namespace

namespace OverlayInput {

void SetupKeyMap(ImGuiIO& io) {
    // The library takes -1 as "not mapped", so entries without a line below stay inactive instead
    // of pointing at index 0.
    for (int& entry : io.KeyMap) entry = -1;
    auto map = [&io](ImGuiKey libraryKey, OverlayKey key) { io.KeyMap[libraryKey] = static_cast<int>(key); };
    map(ImGuiKey_Tab, OverlayKey::Tab);
    map(ImGuiKey_LeftArrow, OverlayKey::LeftArrow);
    map(ImGuiKey_RightArrow, OverlayKey::RightArrow);
    map(ImGuiKey_UpArrow, OverlayKey::UpArrow);
    map(ImGuiKey_DownArrow, OverlayKey::DownArrow);
    map(ImGuiKey_PageUp, OverlayKey::PageUp);
    map(ImGuiKey_PageDown, OverlayKey::PageDown);
    map(ImGuiKey_Home, OverlayKey::Home);
    map(ImGuiKey_End, OverlayKey::End);
    map(ImGuiKey_Insert, OverlayKey::Insert);
    map(ImGuiKey_Delete, OverlayKey::Delete);
    map(ImGuiKey_Backspace, OverlayKey::Backspace);
    map(ImGuiKey_Space, OverlayKey::Space);
    map(ImGuiKey_Enter, OverlayKey::Enter);
    map(ImGuiKey_Escape, OverlayKey::Escape);
    map(ImGuiKey_A, OverlayKey::A);
    map(ImGuiKey_C, OverlayKey::C);
    map(ImGuiKey_V, OverlayKey::V);
    map(ImGuiKey_X, OverlayKey::X);
    map(ImGuiKey_Y, OverlayKey::Y);
    map(ImGuiKey_Z, OverlayKey::Z);
}

// A release clears the event source but leaves the latch. Down and up arriving before one frame
// give event false and latched true, so that frame still sees the press.
void AddKeyEvent(ImGuiIO& io, OverlayKey key, bool down) {
    const int32_t index = static_cast<int32_t>(key);
    // Index 0 is the nameless entry; it and out-of-range values are dropped before they can reach
    // the arrays.
    if (index <= 0 || index >= kKeyCount) return;
    s_keys.event[index] = down;
    if (down) s_keys.latched[index] = true;
    Compose(io, index);
}

// Needed for each polled key even when it is up: this call is also what recomputes KeysDown after
// a latch has been cleared.
void SetKeyHeld(ImGuiIO& io, OverlayKey key, bool held) {
    const int32_t index = static_cast<int32_t>(key);
    if (index <= 0 || index >= kKeyCount) return;
    s_keys.held[index] = held;
    Compose(io, index);
}

// KeysDown itself is not touched. A briefly tapped key stays true there until the next AddKeyEvent
// or SetKeyHeld for it composes the sources again.
void EndKeyFeed() {
    for (bool& l : s_keys.latched) l = false;
}

// The library reads these flags apart from KeysDown, so feeding LeftCtrl as a key does not set
// KeyCtrl.
void SetModifiers(ImGuiIO& io, bool ctrl, bool shift, bool alt, bool super) {
    io.KeyCtrl = ctrl;
    io.KeyShift = shift;
    io.KeyAlt = alt;
    io.KeySuper = super;
}

// Reads the composed array, so a latched press counts as held too.
bool KeyHeld(const ImGuiIO& io, OverlayKey key) {
    const int32_t index = static_cast<int32_t>(key);
    return index > 0 && index < kKeyCount && io.KeysDown[index];
}

// Codes follow the Windows virtual-key numbering. The runs are mapped by distance from their first
// code: 53 is 5 past 48 and gives the digit 5, and 114 is 2 past 112 and gives F3.
OverlayKey KeyForCode(int32_t code) {
    if (code >= 48 && code <= 57) return Offset(OverlayKey::Digit0, code - 48);
    if (code >= 65 && code <= 90) return Offset(OverlayKey::A, code - 65);
    if (code >= 96 && code <= 105) return Offset(OverlayKey::Keypad0, code - 96);
    if (code >= 112 && code <= 123) return Offset(OverlayKey::F1, code - 112);
    switch (code) {
        case 8: return OverlayKey::Backspace;
        case 9: return OverlayKey::Tab;
        case 13: return OverlayKey::Enter;
        case 19: return OverlayKey::Pause;
        case 27: return OverlayKey::Escape;
        case 32: return OverlayKey::Space;
        case 33: return OverlayKey::PageUp;
        case 34: return OverlayKey::PageDown;
        case 35: return OverlayKey::End;
        case 36: return OverlayKey::Home;
        case 37: return OverlayKey::LeftArrow;
        case 38: return OverlayKey::UpArrow;
        case 39: return OverlayKey::RightArrow;
        case 40: return OverlayKey::DownArrow;
        case 44: return OverlayKey::PrintScreen;
        case 45: return OverlayKey::Insert;
        case 46: return OverlayKey::Delete;
        case 91: return OverlayKey::LeftSuper;
        case 92: return OverlayKey::RightSuper;
        case 106: return OverlayKey::KeypadMultiply;
        case 107: return OverlayKey::KeypadAdd;
        case 109: return OverlayKey::KeypadSubtract;
        case 110: return OverlayKey::KeypadDecimal;
        case 111: return OverlayKey::KeypadDivide;
        // Only the sided modifier codes are mapped; the general Shift, Ctrl and Alt codes 16 to 18
        // fall through to None.
        case 160: return OverlayKey::LeftShift;
        case 161: return OverlayKey::RightShift;
        case 162: return OverlayKey::LeftCtrl;
        case 163: return OverlayKey::RightCtrl;
        case 164: return OverlayKey::LeftAlt;
        case 165: return OverlayKey::RightAlt;
        case 186: return OverlayKey::Semicolon;
        case 187: return OverlayKey::Equal;
        case 188: return OverlayKey::Comma;
        case 189: return OverlayKey::Minus;
        case 190: return OverlayKey::Period;
        case 191: return OverlayKey::Slash;
        case 192: return OverlayKey::GraveAccent;
        case 219: return OverlayKey::LeftBracket;
        case 220: return OverlayKey::Backslash;
        case 221: return OverlayKey::RightBracket;
        case 222: return OverlayKey::Apostrophe;
        default: return OverlayKey::None;
    }
}

// The match is exact and case-sensitive: "PageUp" is found, "pageup" gives None. The search starts
// at 1 because entry 0 is the empty name.
OverlayKey KeyFromName(const char* name) {
    if (name == nullptr || *name == 0) return OverlayKey::None;
    for (int32_t i = 1; i < kKeyCount; ++i)
        if (std::strcmp(kNames[i], name) == 0) return static_cast<OverlayKey>(i);
    return OverlayKey::None;
}

// The returned text is a literal that the caller must not free, and it is never null; KeyFromName
// turns a non-empty one back into the same key.
const char* KeyName(OverlayKey key) {
    const int32_t index = static_cast<int32_t>(key);
    return index > 0 && index < kKeyCount ? kNames[index] : "";
}

}  // namespace OverlayInput
