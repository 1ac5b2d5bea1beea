// The input state: keys, the keyboard text and ten pointer devices (device 0
// is also the mouse), the key queue that key sources fill between frames,
// and the per-frame step that turns raw input into the tables the game step
// and the built-ins read. Main thread only.
#pragma once
#include <cstdint>

class IniFile;

// Reads the key "CLICK_ON_TAP" of section "IPAD_OPTIONS" (integer, default 0).
void IO_ApplyIniOptions(IniFile* ini);
extern int g_ClickOnTap;

constexpr int32_t IO_KEY_COUNT = 256;
constexpr int32_t IO_DEVICE_COUNT = 10;
constexpr int32_t IO_BUTTON_COUNT = 5;
// The keyboard text holds at most this many code points.
constexpr int32_t IO_TEXT_MAX = 1024;
// Bits of a device's raw button word: buttons 1..5 in bits 0..4, and the
// press came from a touch.
constexpr int32_t POINTER_BUTTON_BITS = 0x1f;
constexpr int32_t POINTER_TOUCH_BIT = 0x40000000;
// A second touch press within this many microseconds of a counted first one
// on the same device is a double click.
constexpr int64_t DoubleClickInterval = 300000;

// The pseudo keys and the left/right keys they stand for.
enum : int32_t {
    KEY_BACKSPACE = 8,
    KEY_SHIFT = 16,
    KEY_CONTROL = 17,
    KEY_ALT = 18,
    KEY_LSHIFT = 160,
    KEY_RSHIFT = 161,
    KEY_LCONTROL = 162,
    KEY_RCONTROL = 163,
    KEY_LALT = 164,
    KEY_RALT = 165,
};

enum : int32_t { KEY_EVENT_DOWN = 0, KEY_EVENT_UP = 1 };

// One event of the key queue; the key code has passed through the key map.
struct KeyEvent {
    KeyEvent* next;
    int32_t kind;
    int32_t key;
    uint32_t character;  // 0 for none
};

struct InputState {
    uint32_t lastChar;
    uint32_t keyboardText[IO_TEXT_MAX + 1];
    int32_t lastKey;
    int32_t currentKey;
    uint8_t keyDown[IO_KEY_COUNT];
    uint8_t keyReleased[IO_KEY_COUNT];
    uint8_t keyPressed[IO_KEY_COUNT];
    // Set by events whose key code is 0 or past the tables (256 and above).
    uint8_t codelessPressed, codelessReleased, codelessHeld;
    int32_t lastButton[IO_DEVICE_COUNT];
    int32_t currentButton[IO_DEVICE_COUNT];
    uint8_t buttonDown[IO_DEVICE_COUNT][IO_BUTTON_COUNT];
    uint8_t buttonReleased[IO_DEVICE_COUNT][IO_BUTTON_COUNT];
    uint8_t buttonPressed[IO_DEVICE_COUNT][IO_BUTTON_COUNT];
    uint8_t wheelUp[IO_DEVICE_COUNT];
    uint8_t wheelDown[IO_DEVICE_COUNT];
    int32_t mouseX, mouseY;  // device 0, window pixels
    int32_t deviceX[IO_DEVICE_COUNT], deviceY[IO_DEVICE_COUNT];
    // The raw button word of each device (`PointerDeviceState`) and what the
    // last key-queue step saw of it.
    int32_t deviceState[IO_DEVICE_COUNT];
    int32_t previousDeviceState[IO_DEVICE_COUNT];
    int32_t keyMap[IO_KEY_COUNT];
    KeyEvent* queueHead;
    KeyEvent* queueTail;
    KeyEvent* freeList;
    uint8_t keySeen[IO_KEY_COUNT];
    int32_t previousKey;
    uint32_t workingText[IO_TEXT_MAX + 1];
    int32_t workingLength;
    bool workingTextCopied;
    float wheelAccumulator;
    bool doubleClickEnabled;
    int64_t lastPressTime[IO_DEVICE_COUNT];
    int32_t doubleClickPrevious[IO_DEVICE_COUNT];
};
extern InputState IO_State;

// Start-up: clears everything, the key map becomes the identity.
void IO_Init();
// Shutdown: gamepads, the record or playback file, the virtual keys.
void IO_End();
// Clears the keyboard state and device 0's mouse state (see the .cpp).
void IO_Clear();
// The per-frame step: edges cleared, then playback or the live input.
void IO_Update();
void IO_ReadLiveInput();
void IO_ProcessKeyQueue();

// Key tables (codes outside 0..255 are in no table).
bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
void IO_KeyClear(int32_t key);
// Code 0: no key held; 1: any key held; else the key's held entry.
bool IO_KeyboardCheck(int32_t code);
// keyboard_check_pressed / _released: 1 any key, 0 no key, 2..255 the key.
bool IO_KeyEdge(int32_t code, bool pressed);
// Button tables (button 1..5, device 0..9).
bool IO_ButtonDown(int32_t button, int32_t device);
bool IO_ButtonPressed(int32_t button, int32_t device);
bool IO_ButtonReleased(int32_t button, int32_t device);
void IO_ButtonClear(int32_t button, int32_t device);
bool IO_WheelUp(int32_t device);
bool IO_WheelDown(int32_t device);
// The window position of pointer device 0..9; 0 for other numbers.
int32_t IO_GetDeviceWindowX(int32_t device);
int32_t IO_GetDeviceWindowY(int32_t device);
// Window pixels to GUI coordinates through the current window-to-GUI
// matrix, without rounding.
void IO_WindowToGUI(float x, float y, float* gx, float* gy);

// The built-in variables' accessors.
uint32_t IO_GetLastChar();
void IO_SetLastChar(uint32_t character);
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);  // only 0..255
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
int32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t device, int32_t button);  // only 1..5 on devices 0..9
int32_t IO_GetMouseLastButton(int32_t device);
void IO_SetMouseLastButton(int32_t device, int32_t button);
// The keyboard text as UTF-8, in a buffer the next call overwrites.
const char* IO_GetKeyboardString();
// Decodes UTF-8 into the keyboard and working texts (at most 1024 code
// points); null empties them.
void IO_SetKeyboardString(const char* text);

// The key map, applied when a key event is queued.
int32_t IO_KeyMapGet(int32_t key);
void IO_KeyMapSet(int32_t key, int32_t value);
void IO_KeyMapReset();

// Queues a key event for the next key-queue step; the code goes through the
// key map. A character above 0x10FFFF or a surrogate is dropped.
void IO_QueueKeyEvent(int32_t kind, int32_t key, uint32_t character);
// The on-screen keyboard's text replaces the working text (called by the
// keyboard controller); the keyboard text follows at the next step.
void IO_SetKeyboardTextFromView(const uint32_t* codePoints, int32_t count);

// A pointer device's position in window pixels; device 0 is also the mouse.
void IO_UpdateMousePos(int32_t device, int32_t x, int32_t y);
// A device's position in room coordinates (0 for devices outside 0..9).
int32_t Mouse_GetRoomX(int32_t device);
int32_t Mouse_GetRoomY(int32_t device);

// The overlay's named key for an engine key code, null for none.
const char* IO_OverlayKeyFor(int32_t key);
// The per-room reset at room end.
void IO_ResetRoomState();

// Every event of the key queue is first shown to this hook, which returns
// true when it takes the key for itself (the game then never sees it). The
// debug overlay registers it when its library starts; null passes every key
// to the game.
using IO_OverlayKeyHookFn = bool (*)(const KeyEvent& event);
void IO_SetOverlayKeyHook(IO_OverlayKeyHookFn hook);
