// The input state and the per-frame input update.
//
// Sections: start, end and clear; the per-frame step; the key queue; table
// queries; the built-in variables' accessors and the keyboard text; the key
// map and the key sources; pointer positions.
#include "IO/IO_Main.h"

#include "Base/IniFile.h"
#include "Base/Utf8.h"
#include "IO/IO_MainRecord.h"
#include "IO/IO_Platform.h"
#include "Graphics/Graphics_View.h"
#include "IO/Gamepad_Class.h"
#include "IO/IO_Touch.h"
#include "IO/IO_VirtualKeys.h"
#include "MemoryManager.h"
#include "Room/Room_Types.h"
#include "Timing.h"
#include "Run/Run_GUI.h"

#include <cstring>

// Gathers key events, pointer words and wheel motion between frames in one global state and turns
// them into per-frame tables that scripts query. IO_QueueKeyEvent appends events and
// IO_UpdateMousePos stores positions as they come. Once a frame IO_Update clears the edge tables,
// then takes input from playback or from IO_ReadLiveInput, which drains the key queue through
// IO_ProcessKeyQueue. Held flags last from frame to frame, while pressed and released flags last
// one frame. Queries must therefore follow the update to see that frame's edges, and IO_Init must
// run before the first one.
int g_ClickOnTap = 0;
InputState IO_State;

void IO_ApplyIniOptions(IniFile* ini) {
    g_ClickOnTap = ini != nullptr ? ini->GetInt("IPAD_OPTIONS", "CLICK_ON_TAP", 0) : 0;
}

namespace {

inline bool IsKey(int32_t key) { return key >= 0 && key < IO_KEY_COUNT; }
inline bool IsDevice(int32_t device) { return device >= 0 && device < IO_DEVICE_COUNT; }
// Buttons count from 1, so the button tables are indexed with button - 1 and 0 is free to mean no
// button.
inline bool IsButton(int32_t button) { return button >= 1 && button <= IO_BUTTON_COUNT; }

// The UTF-8 form of the keyboard text handed out by IO_GetKeyboardString.
char s_keyboardUtf8[IO_TEXT_MAX * 4 + 1];

// The debug overlay's look at each queued key (IO_SetOverlayKeyHook).
IO_OverlayKeyHookFn s_overlayKeyHook = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// Start, end and clear

void IO_Clear() {
    // Queued key events, the key map and the previous device words are left alone, so an event
    // queued before a clear still takes effect at the next update.
    InputState& s = IO_State;
    s.keyboardText[0] = 0;
    s.workingText[0] = 0;
    s.workingLength = 0;
    s.lastChar = 0;
    s.lastKey = 0;
    s.currentKey = 0;
    s.codelessPressed = s.codelessReleased = s.codelessHeld = 0;
    std::memset(s.keyDown, 0, sizeof s.keyDown);
    std::memset(s.keyPressed, 0, sizeof s.keyPressed);
    std::memset(s.keyReleased, 0, sizeof s.keyReleased);
    // Device 0's mouse state only: device words, positions and the other
    // devices stay, so a touch still down shows as held at the next update.
    s.lastButton[0] = 0;
    s.currentButton[0] = 0;
    // IO_ProcessKeyQueue rebuilds these flags from the device word. As the previous word is kept
    // too, a button held across the clear comes back as down without a second press edge.
    std::memset(s.buttonDown[0], 0, sizeof s.buttonDown[0]);
    std::memset(s.buttonPressed[0], 0, sizeof s.buttonPressed[0]);
    std::memset(s.buttonReleased[0], 0, sizeof s.buttonReleased[0]);
    s.wheelUp[0] = s.wheelDown[0] = 0;
}

void IO_Init() {
    // Nodes of the key queue are kept across runs: put any back on the free list.
    InputState& s = IO_State;
    // The list is gathered in a local because the memset below wipes both list heads, which would
    // lose the nodes.
    KeyEvent* free = s.freeList;
    for (KeyEvent* e = s.queueHead; e;) {
        KeyEvent* next = e->next;
        e->next = free;
        free = e;
        e = next;
    }
    std::memset(&s, 0, sizeof s);
    s.freeList = free;
    s.doubleClickEnabled = true;
    // No press has counted yet: the first one is a first click whenever it comes.
    for (int64_t& t : s.lastPressTime) t = INT64_MIN / 2;
    IO_Clear();
    Touch_ClearPoints();
    // The memset left every map entry at 0, so without this reset each key in range would be
    // queued as code 0.
    IO_KeyMapReset();
    IO_OpenRecordOrPlayback();
    IO_VirtualKeysAllocate();
}

// The key nodes are not released here. They stay linked in the input state, and IO_Init collects
// them for the next run.
void IO_End() {
    Gamepad_Final();
    IO_CloseRecordOrPlayback();
    InputRecorder_Reset();
    IO_VirtualKeysFree();
}

// Run_RoomEnd: the virtual keys of the room go.
void IO_ResetRoomState() { IO_VirtualKeysClearAll(); }

// ---------------------------------------------------------------------------
// The per-frame step

void IO_Update() {
    InputState& s = IO_State;
    // The later steps only raise edge flags for keys and buttons that change, so last frame's
    // flags must go first. The down tables stay, since a held key sends no event to renew it.
    std::memset(s.keyPressed, 0, sizeof s.keyPressed);
    std::memset(s.keyReleased, 0, sizeof s.keyReleased);
    std::memset(s.buttonPressed, 0, sizeof s.buttonPressed);
    std::memset(s.buttonReleased, 0, sizeof s.buttonReleased);
    std::memset(s.wheelUp, 0, sizeof s.wheelUp);
    std::memset(s.wheelDown, 0, sizeof s.wheelDown);
    if (IO_PlaybackOn()) {
        IO_PlaybackReadFrame();
    } else {
        IO_ReadLiveInput();
    }
    // Comes after either source, so the frame's tables are already filled when it runs.
    IO_RecordFrame();
}

void IO_ReadLiveInput() {
    InputState& s = IO_State;
    // Runs ahead of IO_ProcessKeyQueue because it rewrites the device word from which that
    // function takes the button edges. Only touch pointers are changed; a word without the touch
    // bit passes through as it is.
    if (s.doubleClickEnabled) {
        for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) {
            const int32_t state = s.deviceState[d];
            const int32_t previous = s.doubleClickPrevious[d];
            s.doubleClickPrevious[d] = state;
            const bool touchPress = (state & 1) && (state & POINTER_TOUCH_BIT);
            if (!touchPress || ((state ^ previous) & 1) == 0) continue;
            const int64_t now = Timing_Time();
            // IO_Init starts the press times at INT64_MIN / 2, so the first difference is huge and
            // counts as a first click, yet the subtraction does not overflow as it would from
            // INT64_MIN.
            const int64_t since = now - s.lastPressTime[d];
            if (since < 0 || since >= DoubleClickInterval) {
                s.lastPressTime[d] = now;
            } else {
                // The second press reports the right button.
                s.deviceState[d] = static_cast<int32_t>((static_cast<uint32_t>(state) & ~1u) | 2u | 0x80000000u);
            }
        }
    }
    IO_UpdateVirtualKeys();
    IO_ProcessKeyQueue();
    Gamepad_Update();
    IO_RecorderFrame();
}

// ---------------------------------------------------------------------------
// The key queue

namespace {

// The current key after a key-down: the key that was current when it was
// queued, when that is another key still held; else none.
void KeyDownCurrentKey(int32_t key) {
    InputState& s = IO_State;
    const int32_t previous = s.previousKey;
    // The range test must precede the table read, because IO_SetKeyboardTextFromView can leave a
    // code point in the current key. With 65 current and still held, pressing 66 gives 65; with 65
    // let go, it gives 0.
    s.currentKey = previous != key && IsKey(previous) && s.keyDown[previous] ? previous : 0;
}

void KeyText(const KeyEvent* e) {
    InputState& s = IO_State;
    // When the text is full, its last code point moves to the front and typing goes on from there,
    // which keeps room for one more character and the terminator. The one kept lets a following
    // backspace still find something to drop.
    if (s.workingLength >= IO_TEXT_MAX - 1) {
        s.workingText[0] = s.workingText[s.workingLength - 1];
        s.workingLength = 1;
    }
    // A stroke carries its character on both events; only the key-down edits
    // the text, so a character is typed once. The last character follows both.
    const bool edits = e->kind == KEY_EVENT_DOWN;
    // Either sign is enough: the mapped key code, or the character 8 from a key mapped elsewhere.
    const bool backspace = e->key == KEY_BACKSPACE || e->character == KEY_BACKSPACE;
    if (e->character != 0) {
        s.lastChar = e->character;
        // A backspace drops a code point when there is one; otherwise a
        // printable character is typed (a key mapped onto 8 on empty text).
        if (edits) {
            // On "ab" a backspace leaves "a". On empty text a backspace with character 8 falls
            // through to the second test and types nothing, since 8 is below 32.
            if (backspace && s.workingLength > 0) {
                --s.workingLength;
            } else if (e->character >= 32) {
                s.workingText[s.workingLength++] = e->character;
            }
        }
    } else {
        // A key without a character, such as a shift, ends up here: it resets the last character
        // but leaves the text alone unless it is a backspace.
        if (edits && backspace && s.workingLength > 0) --s.workingLength;
        s.lastChar = 0;
    }
    s.workingText[s.workingLength] = 0;
}

}  // namespace

void IO_ProcessKeyQueue() {
    InputState& s = IO_State;
    // Done once after IO_Init. From then on the working text is the master copy, and it overwrites
    // the keyboard text at the end of every pass.
    if (!s.workingTextCopied) {
        std::memcpy(s.workingText, s.keyboardText, sizeof s.workingText);
        s.workingLength = 0;
        while (s.workingLength < IO_TEXT_MAX && s.workingText[s.workingLength] != 0) ++s.workingLength;
        s.workingTextCopied = true;
    }
    std::memset(s.keySeen, 0, sizeof s.keySeen);
    // Keys without a table slot have no lasting state, so even their held flag must be raised
    // again by a key-down in each frame.
    s.codelessPressed = s.codelessReleased = s.codelessHeld = 0;

    KeyEvent* e = s.queueHead;
    // The chain is detached before the walk, so events put off below start a new queue and are not
    // met again in this pass.
    s.queueHead = s.queueTail = nullptr;
    while (e) {
        KeyEvent* next = e->next;
        e->next = nullptr;
        // A hook that returns true consumes the event: it touches neither tables nor text, and its
        // node goes straight to the free list.
        bool done = s_overlayKeyHook != nullptr && s_overlayKeyHook(*e);
        if (!done && e->key >= 1 && e->key < IO_KEY_COUNT) {
            const int32_t k = e->key;
            // A quick tap thus stays visible to scripts: down, up, down of key 65 queued together
            // give a press in this frame, a release in the next and a press in the third. An event
            // that waits also skips KeyText, so its character is not typed twice.
            if (s.keySeen[k]) {
                // One change per key per frame: later events wait, in order.
                if (s.queueTail) s.queueTail->next = e;
                else s.queueHead = e;
                s.queueTail = e;
                e = next;
                continue;
            }
            if (e->kind == KEY_EVENT_UP) {
                // An up for a key not held, for instance after IO_KeyClear, gives no release edge.
                if (s.keyDown[k]) s.keyReleased[k] = 1;
                s.keyDown[k] = 0;
            } else {
                // A repeated down of a held key gives no new press edge, but it still updates the
                // last key and types its character again through KeyText.
                if (!s.keyDown[k]) s.keyPressed[k] = 1;
                s.lastKey = k;
                KeyDownCurrentKey(k);
                s.keyDown[k] = 1;
            }
            s.keySeen[k] = 1;
        } else if (!done && (e->key == 0 || e->key >= IO_KEY_COUNT)) {
            // Keys without a code or past the tables; a negative code (a key
            // mapped onto one) sets no flag but still types.
            if (e->kind == KEY_EVENT_UP) {
                s.codelessReleased = 1;
            } else {
                s.codelessPressed = 1;
                s.codelessHeld = 1;
            }
        }
        if (!done) KeyText(e);
        e->next = s.freeList;
        s.freeList = e;
        e = next;
    }

    // The shift, control and alt pseudo keys follow their left and right keys.
    const int32_t pseudo[3][3] = {{KEY_SHIFT, KEY_LSHIFT, KEY_RSHIFT},
                                  {KEY_CONTROL, KEY_LCONTROL, KEY_RCONTROL},
                                  {KEY_ALT, KEY_LALT, KEY_RALT}};
    // The pseudo key is released only when neither side is held: with both shifts down, letting go
    // of the left one leaves shift down with no release edge. These assignments replace whatever
    // an event carrying the pseudo code itself had set.
    for (const auto& p : pseudo) {
        s.keyDown[p[0]] = s.keyDown[p[1]] | s.keyDown[p[2]];
        s.keyPressed[p[0]] = s.keyPressed[p[1]] | s.keyPressed[p[2]];
        s.keyReleased[p[0]] = (s.keyReleased[p[1]] | s.keyReleased[p[2]]) && !s.keyDown[p[0]];
    }

    std::memcpy(s.keyboardText, s.workingText, sizeof s.keyboardText);

    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) {
        const int32_t state = s.deviceState[d];
        const int32_t previous = s.previousDeviceState[d];
        for (int32_t b = 1; b <= IO_BUTTON_COUNT; ++b) {
            // Button 1 is bit 0 and button 2 is bit 1. A double click that turned the word's low
            // bits from 01 into 10 therefore arrives as a press of button 2.
            const int32_t bit = 1 << (b - 1);
            s.buttonDown[d][b - 1] = (state & bit) ? 1 : 0;
            if (((state ^ previous) & bit) == 0) continue;
            if (state & bit) {
                s.buttonPressed[d][b - 1] = 1;
                // Buttons are walked upwards, so when two go down in one frame the higher number
                // becomes the current and last button.
                s.currentButton[d] = b;
                s.lastButton[d] = b;
            } else {
                s.buttonReleased[d][b - 1] = 1;
                // Letting go of a button that is not the current one leaves the current one in
                // place.
                if (s.currentButton[d] == b) s.currentButton[d] = 0;
            }
        }
        s.previousDeviceState[d] = state;
    }

    // Motion is summed between frames, so equal moves up and down cancel and raise neither flag.
    // The sum is then zeroed so that a notch counts in one frame only.
    s.wheelUp[0] = s.wheelAccumulator > 0.0f;
    s.wheelDown[0] = s.wheelAccumulator < 0.0f;
    s.wheelAccumulator = 0.0f;
}

void IO_SetOverlayKeyHook(IO_OverlayKeyHookFn hook) { s_overlayKeyHook = hook; }

// Takes engine key codes and returns nullptr for a key without a name here, which the caller has
// to expect.
const char* IO_OverlayKeyFor(int32_t key) {
    switch (key) {
        case 8: return "Backspace";
        case 13: return "Enter";
        case 27: return "Escape";
        case 33: return "PageUp";
        case 34: return "PageDown";
        case 35: return "End";
        case 36: return "Home";
        case 37: return "LeftArrow";
        case 38: return "UpArrow";
        case 39: return "RightArrow";
        case 40: return "DownArrow";
        case 45: return "Insert";
        case 46: return "Delete";
        default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Table queries

namespace {

// A script's key check against one table: 1 any key set, 0 no key set,
// 2..255 that key; other codes are in no table.
bool KeyTableCheck(const uint8_t* table, int32_t code) {
    // The scan covers the whole table, pseudo keys included. While a shift is held, code 1 gives
    // true and code 0 gives false; with nothing held it is the other way round.
    if (code == 0 || code == 1) {
        bool any = false;
        for (int32_t k = 0; k < IO_KEY_COUNT && !any; ++k) any = table[k] != 0;
        return code == 1 ? any : !any;
    }
    return code >= 2 && code < IO_KEY_COUNT && table[code] != 0;
}

}  // namespace

bool IO_KeyEdge(int32_t code, bool pressed) {
    return KeyTableCheck(pressed ? IO_State.keyPressed : IO_State.keyReleased, code);
}

int32_t IO_GetDeviceWindowX(int32_t device) {
    return device >= 0 && device < IO_DEVICE_COUNT ? IO_State.deviceX[device] : 0;
}
int32_t IO_GetDeviceWindowY(int32_t device) {
    return device >= 0 && device < IO_DEVICE_COUNT ? IO_State.deviceY[device] : 0;
}

void IO_WindowToGUI(float x, float y, float* gx, float* gy) {
    // The matrix has its translation in elements 12 and 13, and the point is taken at z = 0 with
    // no perspective divide. With m[0] = 0.5, m[4] = 0 and m[12] = 10, x = 100 gives 60.
    const float* m = GUI_WindowToGUIMatrix();
    *gx = m[12] + x * m[0] + y * m[4];
    *gy = m[13] + x * m[1] + y * m[5];
}

// These three read the slot itself, so codes 0 and 1 do not mean "no key" and "any key" as they do
// in IO_KeyboardCheck and IO_KeyEdge.
bool IO_KeyDown(int32_t key) { return IsKey(key) && IO_State.keyDown[key]; }
bool IO_KeyPressed(int32_t key) { return IsKey(key) && IO_State.keyPressed[key]; }
bool IO_KeyReleased(int32_t key) { return IsKey(key) && IO_State.keyReleased[key]; }

void IO_KeyClear(int32_t key) {
    if (!IsKey(key)) return;
    // The key stays up until its next key-down event, which then counts as a new press. A cleared
    // shift, control or alt pseudo key is worked out again from its two sides at the next queue
    // pass.
    IO_State.keyDown[key] = IO_State.keyPressed[key] = IO_State.keyReleased[key] = 0;
}

bool IO_KeyboardCheck(int32_t code) { return KeyTableCheck(IO_State.keyDown, code); }

bool IO_ButtonDown(int32_t button, int32_t device) {
    return IsButton(button) && IsDevice(device) && IO_State.buttonDown[device][button - 1];
}
bool IO_ButtonPressed(int32_t button, int32_t device) {
    return IsButton(button) && IsDevice(device) && IO_State.buttonPressed[device][button - 1];
}
bool IO_ButtonReleased(int32_t button, int32_t device) {
    return IsButton(button) && IsDevice(device) && IO_State.buttonReleased[device][button - 1];
}
void IO_ButtonClear(int32_t button, int32_t device) {
    if (!IsButton(button) || !IsDevice(device)) return;
    // Unlike a cleared key, a button still held in the device word shows as down again after the
    // next queue pass, though without a press edge.
    IO_State.buttonDown[device][button - 1] = 0;
    IO_State.buttonPressed[device][button - 1] = 0;
    IO_State.buttonReleased[device][button - 1] = 0;
}
bool IO_WheelUp(int32_t device) { return IsDevice(device) && IO_State.wheelUp[device]; }
bool IO_WheelDown(int32_t device) { return IsDevice(device) && IO_State.wheelDown[device]; }

// ---------------------------------------------------------------------------
// The built-in variables' accessors and the keyboard text

uint32_t IO_GetLastChar() { return IO_State.lastChar; }
void IO_SetLastChar(uint32_t character) { IO_State.lastChar = character; }
int32_t IO_GetCurrentKey() { return IO_State.currentKey; }
void IO_SetCurrentKey(int32_t key) {
    // 0 is in range, so a script can clear the current key, whereas the mouse button setters below
    // ignore 0.
    if (IsKey(key)) IO_State.currentKey = key;
}
int32_t IO_GetLastKey() { return IO_State.lastKey; }
void IO_SetLastKey(int32_t key) { IO_State.lastKey = key; }
int32_t IO_GetMouseButton(int32_t device) { return IsDevice(device) ? IO_State.currentButton[device] : 0; }
void IO_SetMouseButton(int32_t device, int32_t button) {
    if (IsDevice(device) && IsButton(button)) IO_State.currentButton[device] = button;
}
int32_t IO_GetMouseLastButton(int32_t device) { return IsDevice(device) ? IO_State.lastButton[device] : 0; }
void IO_SetMouseLastButton(int32_t device, int32_t button) {
    if (IsDevice(device) && IsButton(button)) IO_State.lastButton[device] = button;
}

// The result points into one static buffer that the next call overwrites, so a caller that keeps
// the text must copy it. The buffer holds four bytes for each code point, the longest UTF-8 form,
// plus the terminator.
const char* IO_GetKeyboardString() {
    char* cursor = s_keyboardUtf8;
    for (int32_t i = 0; i < IO_TEXT_MAX && IO_State.keyboardText[i] != 0; ++i)
        UTF8_Encode(&cursor, IO_State.keyboardText[i]);
    *cursor = '\0';
    return s_keyboardUtf8;
}

void IO_SetKeyboardString(const char* text) {
    InputState& s = IO_State;
    int32_t n = 0;
    for (const char* p = text; p && *p && n < IO_TEXT_MAX;) s.keyboardText[n++] = UTF8_Decode(&p);
    s.keyboardText[n] = 0;
    // Without this copy the next queue pass would put the old working text back over the new
    // string. A null text empties both.
    std::memcpy(s.workingText, s.keyboardText, sizeof s.workingText);
    s.workingLength = n;
}

void IO_SetKeyboardTextFromView(const uint32_t* codePoints, int32_t count) {
    InputState& s = IO_State;
    // An empty text leaves the last character, last key and current key as they were.
    if (count < 1 || !codePoints) {
        s.workingLength = 0;
        s.workingText[0] = 0;
        return;
    }
    // Text past the limit is cut at the end, so the last character below is the last one kept.
    // Only the working text changes here; IO_GetKeyboardString shows it after the next queue pass.
    const int32_t n = count < IO_TEXT_MAX ? count : IO_TEXT_MAX;
    std::memcpy(s.workingText, codePoints, sizeof(uint32_t) * static_cast<size_t>(n));
    s.workingText[n] = 0;
    s.workingLength = n;
    const uint32_t last = codePoints[n - 1];
    s.lastChar = last;
    // The code point itself is stored as the key, so a typed "a" gives 97 and not the key code 65.
    s.lastKey = static_cast<int32_t>(last);
    s.currentKey = static_cast<int32_t>(last);
}

// ---------------------------------------------------------------------------
// The key map and the key sources

int32_t IO_KeyMapGet(int32_t key) { return IsKey(key) ? IO_State.keyMap[key] : key; }
void IO_KeyMapSet(int32_t key, int32_t value) {
    if (IsKey(key)) IO_State.keyMap[key] = value;
}
void IO_KeyMapReset() {
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k) IO_State.keyMap[k] = k;
}

void IO_QueueKeyEvent(int32_t kind, int32_t key, uint32_t character) {
    InputState& s = IO_State;
    KeyEvent* e = s.freeList;
    if (e) {
        // Nodes are reused, so memory is allocated only when more events wait at once than before.
        s.freeList = e->next;
    } else {
        e = static_cast<KeyEvent*>(MemoryManager::Alloc(sizeof(KeyEvent), __FILE__, __LINE__, true));
    }
    // Surrogates and values past the Unicode range become 0. The key still sets its flags, but
    // KeyText treats it as a key without a character.
    const bool typeable = character <= 0x10FFFF && !(character >= 0xD800 && character <= 0xDFFF);
    e->next = nullptr;
    e->kind = kind;
    // Mapped when queued, so a later map change does not touch waiting events. The character is
    // not mapped: a key 65 mapped onto 66 still types its own character.
    e->key = IO_KeyMapGet(key);
    e->character = typeable ? character : 0;
    // Kept for KeyDownCurrentKey, which runs only when the queue is drained. It is one field for
    // the whole queue, so the latest key-down sets it.
    if (kind == KEY_EVENT_DOWN) s.previousKey = s.currentKey;
    if (s.queueTail) s.queueTail->next = e;
    else s.queueHead = e;
    s.queueTail = e;
}

// ---------------------------------------------------------------------------
// Pointer positions

void IO_UpdateMousePos(int32_t device, int32_t x, int32_t y) {
    if (!IsDevice(device)) return;
    IO_State.deviceX[device] = x;
    IO_State.deviceY[device] = y;
    // Device 0 is also the mouse, so its position is kept in both places and they must change
    // together.
    if (device == 0) {
        IO_State.mouseX = x;
        IO_State.mouseY = y;
    }
}

int32_t Mouse_GetRoomX(int32_t device) {
    if (!IsDevice(device)) return 0;
    // With no current room there is nothing to convert to, and the window position is returned.
    if (!Run_Room) return IO_State.deviceX[device];
    float x = 0.0f, y = 0.0f;
    GR_WindowToRoom(static_cast<float>(IO_State.deviceX[device]), static_cast<float>(IO_State.deviceY[device]), &x, &y);
    return static_cast<int32_t>(x);
}

int32_t Mouse_GetRoomY(int32_t device) {
    if (!IsDevice(device)) return 0;
    if (!Run_Room) return IO_State.deviceY[device];
    float x = 0.0f, y = 0.0f;
    GR_WindowToRoom(static_cast<float>(IO_State.deviceX[device]), static_cast<float>(IO_State.deviceY[device]), &x, &y);
    // The cast drops the fraction towards zero, so 12.9 gives 12 and -0.5 gives 0.
    return static_cast<int32_t>(y);
}
