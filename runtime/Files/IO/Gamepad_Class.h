// Gamepads: five slots, slot 0 the arcade stick and slots 1..4 the game
// controllers of the platform's controller list (SDL game controllers here),
// read once a frame by Gamepad_Update and queried through button and axis
// codes; and the controller-mapping lines, parsed, listed and written back
// (stored and reported only: no reading goes through them). Main thread only.
#pragma once
#include <cstdint>

#include "Base/Code_Value.h"

// The engine's gamepad constants (gp_face1 .. gp_axisrv).
enum : int32_t {
    GP_FACE1 = 32769,
    GP_FACE2 = 32770,
    GP_FACE3 = 32771,
    GP_FACE4 = 32772,
    GP_SHOULDERL = 32773,
    GP_SHOULDERR = 32774,
    GP_SHOULDERLB = 32775,
    GP_SHOULDERRB = 32776,
    GP_SELECT = 32777,
    GP_START = 32778,
    GP_STICKL = 32779,
    GP_STICKR = 32780,
    GP_PADU = 32781,
    GP_PADD = 32782,
    GP_PADL = 32783,
    GP_PADR = 32784,
    GP_AXISLH = 32785,
    GP_AXISLV = 32786,
    GP_AXISRH = 32787,
    GP_AXISRV = 32788,
};
// Constants at and above this are mapped per slot; smaller codes pass through.
constexpr int32_t GAMEPAD_CONSTANT_BASE = 32768;

// Code bits. A button code with GAMEPAD_CODE_AXIS_HALF reads half of an axis
// (the negative half with GAMEPAD_CODE_NEGATIVE); an axis code with
// GAMEPAD_CODE_AXIS_HALF reads a button's value, with GAMEPAD_CODE_INVERT the
// axis negated.
constexpr int32_t GAMEPAD_CODE_AXIS_HALF = 0x1000;
constexpr int32_t GAMEPAD_CODE_NEGATIVE = 0x2000;
constexpr int32_t GAMEPAD_CODE_HALF_SPARE = 0x4000;
constexpr int32_t GAMEPAD_CODE_INVERT = 0x8000;

// What a controller slot holds.
enum : int32_t { GAMEPAD_KIND_NONE = 0, GAMEPAD_KIND_STANDARD = 1, GAMEPAD_KIND_EXTENDED = 2 };
constexpr int32_t GAMEPAD_SLOT_COUNT = 5;
constexpr int32_t GAMEPAD_EXTENDED_BUTTONS = 26;
constexpr int32_t GAMEPAD_EXTENDED_AXES = 4;
constexpr int32_t GAMEPAD_STANDARD_BUTTONS = 21;
constexpr int32_t GAMEPAD_ARCADE_BUTTONS = 8;
constexpr int32_t GAMEPAD_ARCADE_AXES = 2;
constexpr int32_t GAMEPAD_DESCRIPTION_SIZE = 512;
// A slot bound to no controller.
constexpr int64_t GAMEPAD_NO_CONTROLLER = -1;

struct GamepadMapping;

struct GamepadOption {
    char* name;
    RValue value;
    uint8_t set;
};

class CGamepad {
public:
    CGamepad(int32_t buttons, int32_t axes);
    ~CGamepad();
    CGamepad(const CGamepad&) = delete;
    CGamepad& operator=(const CGamepad&) = delete;

    // Stores the flag; a change posts "gamepad discovered" or "gamepad lost"
    // (system event 75) and a pad now disconnected is reset.
    void SetConnected(bool connected);
    // Null changes nothing; else replaces the description (at most 511 bytes).
    void SetDescription(const char* text);
    // Zeroes current and previous values and clears the options.
    void Reset();
    // Reallocates the arrays whose count changes, keeping entries, zeroing growth.
    void Resize(int32_t buttons, int32_t axes);
    // Current values become the previous ones; the given arrays (non-null)
    // become the current ones.
    void Update(const float* buttons, const float* axes);

    // The counts while connected, else 0.
    int32_t ButtonCount() const;
    int32_t AxisCount() const;
    int32_t HatCount() const;
    // Readings by code (see the code bits); they ignore the connected flag.
    bool ButtonDown(int32_t code) const;
    bool ButtonPressed(int32_t code) const;
    bool ButtonReleased(int32_t code) const;
    float ButtonValue(int32_t code) const;
    float AxisValue(int32_t code) const;
    int32_t HatValue(int32_t index) const;

    // Each clamped to 0..1 and stored (nothing drives a motor here).
    void SetVibration(float left, float right);
    void SetColour(int32_t colour);

    // Mappings and options (Gamepad_ClassMapping.cpp).
    void RemoveMapping();
    // The current mapping (unless list-owned) is deleted and replaced by the
    // parse of the text, or by none.
    void TestMapping(const char* text);
    // The mapping written as a line (new text, MemoryManager::Free), or null.
    char* GetMappingText() const;
    const char* GetGUID() const { return m_guid; }
    GamepadOption* FindOption(const char* name);
    // True when an option of that name exists; it takes a copy of the value.
    bool SetOption(const char* name, const RValue* value);

    bool m_connected = false;
    int64_t m_controller = GAMEPAD_NO_CONTROLLER;
    int32_t m_buttonCount = 0;
    int32_t m_axisCount = 0;
    int32_t m_hatCount = 0;
    float* m_previousButtons = nullptr;
    float* m_buttons = nullptr;
    float* m_axes = nullptr;
    float* m_previousAxes = nullptr;
    int32_t* m_hats = nullptr;
    int32_t* m_previousHats = nullptr;
    GamepadMapping* m_mapping = nullptr;
    char* m_guid = nullptr;
    float m_buttonThreshold = 0.5f;
    float m_axisDeadZone = 0.0f;
    float m_vibration[2] = {0.0f, 0.0f};
    char m_description[GAMEPAD_DESCRIPTION_SIZE] = {};
    GamepadOption* m_options = nullptr;
    int32_t m_optionCount = 0;

private:
    // The half of an axis a code reads (0 for an axis the pad lacks).
    float HalfValue(int32_t code, const float* axes) const;
    bool Crossed(int32_t code, bool wentDown) const;
};

// The slot table and what each controller slot holds.
extern CGamepad** g_Gamepads;
extern int32_t g_GamepadCount;
extern int32_t GamepadControllerKind[GAMEPAD_SLOT_COUNT];
// The arcade stick's source values (slot 0).
struct ArcadeStickSource {
    float buttons[GAMEPAD_ARCADE_BUTTONS];
    float axes[GAMEPAD_ARCADE_AXES];
};
extern ArcadeStickSource ArcadeStickState;

// Start-up (after the audio start): five slots, none connected; opens the
// platform's controller list.
void Gamepad_Init();
// Shutdown: every slot destroyed, the count 0, the controller list closed.
void Gamepad_Final();
// Logs the request; a different count resizes the table (new entries null).
void Gamepad_SetCount(int32_t count);
// "gamepad discovered" for every connected slot, in slot order (game restart).
void Gamepad_PostDiscoveredEvents();
// The frame's read: slot 0 from the arcade stick, then the controller poll.
void Gamepad_Update();
void Gamepad_PollControllers();
// One arcade-stick reader bit pressed (true) or released.
void Gamepad_ArcadeStickEvent(int32_t bit, bool pressed);
// A controller's pause button: raises the pause flag of its player index.
void Gamepad_OnControllerPaused(int32_t playerIndex);
// The pad of a slot, null outside the table.
CGamepad* Gamepad_Get(int32_t slot);

// Engine constants to codes for a slot; -1 reads nothing.
int32_t Gamepad_MapButton(int32_t slot, int32_t constant);
int32_t Gamepad_MapAxis(int32_t slot, int32_t constant);
int32_t Gamepad_MapControllerButton(int32_t slot, int32_t constant);
int32_t Gamepad_MapControllerAxis(int32_t slot, int32_t constant);

// ---- controller mappings (Gamepad_ClassMapping.cpp)

constexpr int32_t GAMEPAD_MAPPING_ELEMENTS = 40;
enum : int32_t { MAPPING_NONE = 0, MAPPING_AXIS = 1, MAPPING_BUTTON = 2, MAPPING_HAT = 3 };
enum : int32_t { MAPPING_FLAG_POSITIVE = 1, MAPPING_FLAG_NEGATIVE = 2, MAPPING_FLAG_INVERT = 4 };
// The platform numbers a mapping names; this platform answers as iOS.
enum : int32_t {
    MAPPING_PLATFORM_WINDOWS = 0,
    MAPPING_PLATFORM_MACOS = 1,
    MAPPING_PLATFORM_IOS = 3,
    MAPPING_PLATFORM_ANDROID = 4,
    MAPPING_PLATFORM_LINUX = 6,
};

struct GamepadMappingBinding {
    int32_t kind;
    int32_t index;
    int32_t hatMask;  // -1 when the value gives none
    int32_t flags;
};

struct GamepadMapping {
    GamepadMapping* next;
    char* guid;
    char* name;
    int32_t platform;
    uint8_t listOwned;
    GamepadMappingBinding bindings[GAMEPAD_MAPPING_ELEMENTS];
};

extern const char* const GamepadMappingElementNames[GAMEPAD_MAPPING_ELEMENTS];
// Newest first; records here are list-owned.
extern GamepadMapping* HardwareMappingList;

// A new record (not list-owned) from one mapping line, or null without two commas.
GamepadMapping* GamepadMapping_Parse(const char* text);
void GamepadMapping_Delete(GamepadMapping* mapping);
// The record as a mapping line ending in ","; new text (MemoryManager::Free).
char* GamepadMapping_ToText(const GamepadMapping* mapping);
// Adds every parsed line of the text to the list; the number added.
int32_t GamepadMapping_AddLines(const char* text, int32_t length);
// Parses one line and, when it parses, adds it to the list; false otherwise.
bool GamepadMapping_AddLine(const char* text);
// The start-up mappings: the built-in text, "gamecontrollerdb.txt" from the
// save area or else the bundle, and "SDL_GAMECONTROLLERCONFIG".
void GamepadMapping_LoadStartupMappings();
// Adds the lines of a file from the save area, else the bundle; the number added.
int32_t GamepadMapping_AddFile(const char* name);
// Empties the list (tests; the runtime keeps it for the whole run).
void GamepadMapping_FreeList();

// ---- the platform's controller list (Gamepad_ClassSDL.cpp)

// One listed controller as the poll reads it. Digital buttons read 0 or 1 as
// value and pressed alike; sticks -1..1 with the vertical axes positive
// downwards; triggers 0..1.
struct GamepadControllerReading {
    int64_t id;           // stays the same while the controller is listed
    int32_t profile;      // GAMEPAD_KIND_*
    const char* name;     // null when the platform has none
    bool hasPauseHandler;
    float a, b, x, y;
    bool aPressed, bPressed, xPressed, yPressed;
    float leftShoulder, rightShoulder;
    bool leftShoulderPressed, rightShoulderPressed;
    float up, down, left, right;
    bool upPressed, downPressed, leftPressed, rightPressed;
    float leftTrigger, rightTrigger;
    float menu;
    bool hasOptions;
    float options;
    bool hasLeftThumbstickButton, hasRightThumbstickButton;
    float leftThumbstickButton, rightThumbstickButton;
    float leftX, leftY, rightX, rightY;
};

// Opens and closes the list (nothing to read while closed).
void GamepadList_Open();
void GamepadList_Close();
// Which controllers are listed: every one (a window runs), or only the
// platform's virtual ones (headless, the default), so that a device plugged
// into the machine never changes a headless run.
void GamepadList_SetPhysicalControllers(bool listed);
// Brings the list up to date (new controllers opened, gone ones closed) and
// reads their state; the number listed, in the platform's device order.
int32_t GamepadList_Refresh();
// The controller at a position of the last refresh; false outside the list.
bool GamepadList_Read(int32_t position, GamepadControllerReading* reading);
// Gives the controller its player index and its pause handler: from then on
// its pause (start) button going down calls Gamepad_OnControllerPaused.
void GamepadList_InstallPauseHandler(int32_t position, int32_t playerIndex);
