// Gamepads: the pad record and its readings, the slot table, the mapping of
// the engine's constants, the arcade stick, and the per-frame poll of the
// platform's controller list.
//
// Sections: the pad; readings; slots; constants; arcade stick; the poll.
#include "IO/Gamepad_Class.h"

#include "Base/Debug_Console.h"
#include "MemoryManager.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"

#include <cmath>
#include <cstring>
#include <vector>

// Gamepads live in a table of slots: slot 0 takes its values from the arcade stick state, and the
// slots from 1 up are bound to the controllers the platform lists. Each frame Gamepad_Update feeds
// slot 0 and then polls the controllers, and CGamepad::Update moves the current values to the
// previous ones, so presses and releases come from comparing two frames. The Gamepad_Map functions
// turn an engine constant into a code for one slot, and the CGamepad readings take that code.
// Gamepad_Init has to run first, since it builds the table and opens the controller list that the
// poll reads.
CGamepad** g_Gamepads = nullptr;
int32_t g_GamepadCount = 0;
// Indexed by slot, with a fixed size that does not follow g_GamepadCount; that is why code using a
// slot here also checks it against GAMEPAD_SLOT_COUNT.
int32_t GamepadControllerKind[GAMEPAD_SLOT_COUNT] = {};
ArcadeStickSource ArcadeStickState = {};

namespace {

// The asynchronous system event subtype.
constexpr int32_t ASYNC_SYSTEM_EVENT = 75;

// Pause flags by controller position; grown with the list, never shrunk, so
// a player index given at an earlier position stays inside them.
std::vector<uint8_t> s_pauseFlags;

template <typename T>
T* NewArray(int32_t count) {
    // A count of zero gives a null array, so users of these arrays test the count before they
    // touch the pointer.
    if (count <= 0) return nullptr;
    return static_cast<T*>(MemoryManager::Alloc(sizeof(T) * static_cast<size_t>(count), __FILE__, __LINE__, true));
}

// A new block of `count` entries holding the first entries of the old one;
// the growth zeroed, the old block freed.
template <typename T>
T* ResizeArray(T* old, int32_t oldCount, int32_t count) {
    T* block = NewArray<T>(count);
    // Shrinking from 26 entries to 21 keeps the first 21; growing from 21 to 26 keeps all 21. With
    // a new count of 0 nothing is copied and the old block is still freed.
    const int32_t kept = oldCount < count ? oldCount : count;
    if (block && old && kept > 0) std::memcpy(block, old, sizeof(T) * static_cast<size_t>(kept));
    MemoryManager::Free(old);
    return block;
}

void Zero(float* values, int32_t count) {
    if (values && count > 0) std::memset(values, 0, sizeof(float) * static_cast<size_t>(count));
}

// A pad that is not in the table gives -1, which would then be the pad_index of its event.
int32_t SlotOf(const CGamepad* pad) {
    for (int32_t i = 0; i < g_GamepadCount; ++i)
        if (g_Gamepads[i] == pad) return i;
    return -1;
}

// The event map holds a text entry, event_type, and a numeric one, pad_index.
void PostPadEvent(const char* type, int32_t slot) {
    const int32_t map = DS_MapCreateFromPairs(2, "event_type", 0.0, type, "pad_index", static_cast<double>(slot),
                                              static_cast<const char*>(nullptr));
    PostAsyncEvent(map, ASYNC_SYSTEM_EVENT);
}

}  // namespace

// ---------------------------------------------------------------------------
// The pad

CGamepad::CGamepad(int32_t buttons, int32_t axes) {
    m_buttonCount = buttons > 0 ? buttons : 0;
    m_axisCount = axes > 0 ? axes : 0;
    m_buttons = NewArray<float>(m_buttonCount);
    // The previous arrays always have the same length as the current ones; Update and Crossed use
    // one count for both.
    m_previousButtons = NewArray<float>(m_buttonCount);
    m_axes = NewArray<float>(m_axisCount);
    m_previousAxes = NewArray<float>(m_axisCount);
}

CGamepad::~CGamepad() {
    MemoryManager::Free(m_buttons);
    MemoryManager::Free(m_previousButtons);
    MemoryManager::Free(m_axes);
    MemoryManager::Free(m_previousAxes);
    MemoryManager::Free(m_hats);
    MemoryManager::Free(m_previousHats);
    MemoryManager::Free(m_guid);
    for (int32_t i = 0; i < m_optionCount; ++i) {
        // The pad owns the option names and values, so they go before the array that holds them.
        MemoryManager::Free(m_options[i].name);
        RValue_Free(&m_options[i].value);
    }
    MemoryManager::Free(m_options);
    // A mapping marked listOwned belongs to a list and outlives the pad; any other is deleted with
    // it.
    if (m_mapping && !m_mapping->listOwned) GamepadMapping_Delete(m_mapping);
}

// Posts an event only when the state changes, so calling it again with the same value does
// nothing. The pad must already be in its slot, because the event's index is looked up in the
// table.
void CGamepad::SetConnected(bool connected) {
    const bool changed = connected != m_connected;
    m_connected = connected;
    if (!changed) return;
    PostPadEvent(connected ? "gamepad discovered" : "gamepad lost", SlotOf(this));
    // Clearing both the current and the previous values means a button held when the pad is lost
    // does not show up as a release afterwards.
    if (!connected) Reset();
}

void CGamepad::SetDescription(const char* text) {
    if (text == nullptr || std::strcmp(text, m_description) == 0) return;
    std::strncpy(m_description, text, GAMEPAD_DESCRIPTION_SIZE - 1);
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    m_description[GAMEPAD_DESCRIPTION_SIZE - 1] = '\0';
}

// Options keep their names and their place in the array; only their values return to undefined and
// their set marks to 0.
void CGamepad::Reset() {
    Zero(m_buttons, m_buttonCount);
    Zero(m_previousButtons, m_buttonCount);
    Zero(m_axes, m_axisCount);
    Zero(m_previousAxes, m_axisCount);
    for (int32_t i = 0; i < m_hatCount; ++i) {
        if (m_hats) m_hats[i] = 0;
        if (m_previousHats) m_previousHats[i] = 0;
    }
    for (int32_t i = 0; i < m_optionCount; ++i) {
        RValue_Free(&m_options[i].value);
        RValue_SetUndefined(&m_options[i].value);
        m_options[i].set = 0;
    }
}

// Readings within the new size survive, and an unchanged count leaves its arrays alone, so this
// can be called on every poll without losing the previous frame. Negative counts are taken as 0.
void CGamepad::Resize(int32_t buttons, int32_t axes) {
    if (buttons < 0) buttons = 0;
    if (axes < 0) axes = 0;
    if (buttons != m_buttonCount) {
        m_buttons = ResizeArray(m_buttons, m_buttonCount, buttons);
        m_previousButtons = ResizeArray(m_previousButtons, m_buttonCount, buttons);
        m_buttonCount = buttons;
    }
    if (axes != m_axisCount) {
        m_axes = ResizeArray(m_axes, m_axisCount, axes);
        m_previousAxes = ResizeArray(m_previousAxes, m_axisCount, axes);
        m_axisCount = axes;
    }
}

// Call this once a frame: the current values become the previous ones before the new ones arrive,
// and the other order would hide every press. A null source leaves the current values in place, so
// they show no change. A source that is given must hold at least as many floats as the pad's
// count.
void CGamepad::Update(const float* buttons, const float* axes) {
    if (m_buttonCount > 0) std::memcpy(m_previousButtons, m_buttons, sizeof(float) * static_cast<size_t>(m_buttonCount));
    if (m_axisCount > 0) std::memcpy(m_previousAxes, m_axes, sizeof(float) * static_cast<size_t>(m_axisCount));
    if (buttons && m_buttonCount > 0) std::memcpy(m_buttons, buttons, sizeof(float) * static_cast<size_t>(m_buttonCount));
    if (axes && m_axisCount > 0) std::memcpy(m_axes, axes, sizeof(float) * static_cast<size_t>(m_axisCount));
}

// A lost pad reports no buttons although its arrays remain allocated for the next connection.
int32_t CGamepad::ButtonCount() const { return m_connected ? m_buttonCount : 0; }
int32_t CGamepad::AxisCount() const { return m_connected ? m_axisCount : 0; }
int32_t CGamepad::HatCount() const { return m_connected ? m_hatCount : 0; }

void CGamepad::SetVibration(float left, float right) {
    // Clamped to 0 through 1: -0.2 becomes 0 and 1.5 becomes 1.
    m_vibration[0] = left < 0.0f ? 0.0f : (left > 1.0f ? 1.0f : left);
    m_vibration[1] = right < 0.0f ? 0.0f : (right > 1.0f ? 1.0f : right);
}

// No light to colour on this platform.
void CGamepad::SetColour(int32_t) {}

// ---------------------------------------------------------------------------
// Readings

float CGamepad::HalfValue(int32_t code, const float* axes) const {
    const bool negative = (code & GAMEPAD_CODE_NEGATIVE) != 0;
    // The flags are stripped to leave the bare axis index, which is then checked against the pad's
    // count.
    const int32_t axis = code & ~(GAMEPAD_CODE_AXIS_HALF | GAMEPAD_CODE_HALF_SPARE | GAMEPAD_CODE_NEGATIVE);
    // An axis the pad lacks reads 0: neither down nor crossing.
    if (axis >= m_axisCount || axes == nullptr) return 0.0f;
    const float value = axes[axis];
    // Only the chosen direction counts, and the value is not rescaled past the dead zone. With a
    // dead zone of 0.2 and an axis at -0.5, the negative half reads 0.5 and the positive half 0.
    if (negative) return value < -m_axisDeadZone ? std::fabs(value) : 0.0f;
    return value > m_axisDeadZone ? value : 0.0f;
}

bool CGamepad::ButtonDown(int32_t code) const {
    // The mapping functions return -1 for a constant the pad does not have. It must be turned away
    // before the flag test, since -1 has every bit set and would pass for an axis half.
    if (code < 0) return false;
    if (code & GAMEPAD_CODE_AXIS_HALF) return HalfValue(code, m_axes) >= m_buttonThreshold;
    if (code >= m_buttonCount) return false;
    return m_buttons[code] >= m_buttonThreshold;
}

bool CGamepad::Crossed(int32_t code, bool wentDown) const {
    if (code < 0) return false;
    float now = 0.0f, before = 0.0f;
    if (code & GAMEPAD_CODE_AXIS_HALF) {
        now = HalfValue(code, m_axes);
        // The earlier value goes through the same dead zone as the current one, so both sides of
        // the comparison are on the same scale.
        before = HalfValue(code, m_previousAxes);
    } else {
        if (code >= m_buttonCount) return false;
        now = m_buttons[code];
        before = m_previousButtons[code];
    }
    const float threshold = m_buttonThreshold;
    // With a threshold of 0.5, going from 0.3 to 0.7 is a press, 0.7 to 0.8 is nothing, and 0.8 to
    // 0.4 is a release.
    return wentDown ? (now >= threshold && before < threshold) : (now < threshold && before >= threshold);
}

bool CGamepad::ButtonPressed(int32_t code) const { return Crossed(code, true); }
bool CGamepad::ButtonReleased(int32_t code) const { return Crossed(code, false); }

float CGamepad::ButtonValue(int32_t code) const {
    if (code < 0) return 0.0f;
    if (code & GAMEPAD_CODE_AXIS_HALF) return HalfValue(code, m_axes);
    return code < m_buttonCount ? m_buttons[code] : 0.0f;
}

float CGamepad::AxisValue(int32_t code) const {
    if (code < 0) return 0.0f;
    if (code & GAMEPAD_CODE_AXIS_HALF) {
        // In an axis code this flag means the reverse of what it means in a button code: the axis
        // is read from a button, and the rest of the code is that button's index.
        const int32_t button = code & ~GAMEPAD_CODE_AXIS_HALF;
        return button < m_buttonCount ? m_buttons[button] : 0.0f;
    }
    const int32_t axis = code & ~GAMEPAD_CODE_INVERT;
    if (axis >= m_axisCount) return 0.0f;
    const float a = m_axes[axis];
    const float dz = m_axisDeadZone;
    float value = a;
    if (dz > 0.0f) {
        const float size = std::fabs(a);
        const float sign = a >= 0.0f ? 1.0f : -1.0f;
        if (size < dz) value = 0.0f;
        else if (dz >= 1.0f) value = sign;
        else value = sign * (size - dz) / (1.0f - dz);
    }
    return (code & GAMEPAD_CODE_INVERT) ? -value : value;
}

int32_t CGamepad::HatValue(int32_t index) const {
    return index >= 0 && index < m_hatCount && m_hats ? m_hats[index] : 0;
}

// ---------------------------------------------------------------------------
// Slots

CGamepad* Gamepad_Get(int32_t slot) { return slot >= 0 && slot < g_GamepadCount ? g_Gamepads[slot] : nullptr; }

// Only pointers move to the new table. Pads beyond a smaller count are not deleted here, so the
// caller deletes them first, as Gamepad_Final does.
void Gamepad_SetCount(int32_t count) {
    LogConsole.Output("Attempting to set gamepadcount to %d\n", count);
    if (count < 0 || count == g_GamepadCount) return;
    CGamepad** table = nullptr;
    if (count > 0) {
        table = static_cast<CGamepad**>(
            MemoryManager::Alloc(sizeof(CGamepad*) * static_cast<size_t>(count), __FILE__, __LINE__, true));
        for (int32_t i = 0; i < count && i < g_GamepadCount; ++i) table[i] = g_Gamepads[i];
    }
    MemoryManager::Free(g_Gamepads);
    g_Gamepads = table;
    g_GamepadCount = count;
}

void Gamepad_Init() {
    Gamepad_SetCount(GAMEPAD_SLOT_COUNT);
    for (int32_t i = 0; i < g_GamepadCount; ++i) {
        // On a repeated call the count is unchanged and the table still holds the earlier pads,
        // which are freed here before being replaced.
        delete g_Gamepads[i];
        g_Gamepads[i] = i == 0 ? new CGamepad(GAMEPAD_ARCADE_BUTTONS, GAMEPAD_ARCADE_AXES)
                               : new CGamepad(GAMEPAD_EXTENDED_BUTTONS, GAMEPAD_EXTENDED_AXES);
        g_Gamepads[i]->SetConnected(false);
    }
    for (int32_t& kind : GamepadControllerKind) kind = GAMEPAD_KIND_NONE;
    ArcadeStickState = {};
    s_pauseFlags.clear();
    GamepadList_Open();
}

void Gamepad_Final() {
    for (int32_t i = 0; i < g_GamepadCount; ++i) {
        delete g_Gamepads[i];
        g_Gamepads[i] = nullptr;
    }
    Gamepad_SetCount(0);
    GamepadList_Close();
}

// SetConnected posts only on a change, so pads that are already connected are announced again from
// here directly.
void Gamepad_PostDiscoveredEvents() {
    for (int32_t i = 0; i < g_GamepadCount; ++i)
        if (g_Gamepads[i] && g_Gamepads[i]->m_connected) PostPadEvent("gamepad discovered", i);
}

void Gamepad_Update() {
    if (CGamepad* stick = Gamepad_Get(0)) stick->Update(ArcadeStickState.buttons, ArcadeStickState.axes);
    Gamepad_PollControllers();
}

// ---------------------------------------------------------------------------
// Constants

int32_t Gamepad_MapControllerButton(int32_t slot, int32_t constant) {
    // Values below the base are taken as raw codes already and pass through unchanged, whatever
    // the slot.
    if (constant < GAMEPAD_CONSTANT_BASE) return constant;
    if (slot < 1 || slot >= GAMEPAD_SLOT_COUNT || GamepadControllerKind[slot] == GAMEPAD_KIND_NONE) return -1;
    const bool extended = GamepadControllerKind[slot] == GAMEPAD_KIND_EXTENDED;
    switch (constant) {
    // Indices 11 to 20 are the pressed flags, stored as exactly 0 or 1 by ReadExtended and
    // ReadStandard; the same buttons' analogue values sit in 0 to 5 and 7 to 10. These numbers
    // must stay in step with both functions.
    case GP_FACE1: return 11;
    case GP_FACE2: return 12;
    case GP_FACE3: return 13;
    case GP_FACE4: return 14;
    case GP_SHOULDERL: return 15;
    case GP_SHOULDERR: return 16;
    // The triggers are filled in only by ReadExtended, so other kinds have no code for them.
    case GP_SHOULDERLB: return extended ? 21 : -1;
    case GP_SHOULDERRB: return extended ? 22 : -1;
    case GP_SELECT: return 25;
    case GP_START: return 6;
    case GP_STICKL: return 24;
    case GP_STICKR: return 23;
    case GP_PADU: return 17;
    case GP_PADD: return 18;
    case GP_PADL: return 19;
    case GP_PADR: return 20;
    default: return -1;
    }
}

int32_t Gamepad_MapControllerAxis(int32_t slot, int32_t constant) {
    if (constant < GAMEPAD_CONSTANT_BASE) return constant;
    if (slot < 1 || slot >= GAMEPAD_SLOT_COUNT || GamepadControllerKind[slot] != GAMEPAD_KIND_EXTENDED) return -1;
    // The offset from GP_AXISLH must match the order of the axes array in ReadExtended: left x,
    // left y, right x, right y.
    if (constant >= GP_AXISLH && constant <= GP_AXISRV) return constant - GP_AXISLH;
    return -1;
}

int32_t Gamepad_MapButton(int32_t slot, int32_t constant) {
    if (constant < GAMEPAD_CONSTANT_BASE) return constant;
    if (slot == 0) return constant >= GP_FACE1 && constant <= GP_SHOULDERRB ? constant - GP_FACE1 : -1;
    return Gamepad_MapControllerButton(slot, constant);
}

int32_t Gamepad_MapAxis(int32_t slot, int32_t constant) {
    if (constant < GAMEPAD_CONSTANT_BASE) return constant;
    if (slot == 0) {
        if (constant == GP_AXISLH) return 0;
        // The invert flag makes AxisValue negate the reading of axis 1.
        if (constant == GP_AXISLV) return 1 | GAMEPAD_CODE_INVERT;
        return -1;
    }
    return Gamepad_MapControllerAxis(slot, constant);
}

// ---------------------------------------------------------------------------
// Arcade stick

void Gamepad_ArcadeStickEvent(int32_t bit, bool pressed) {
    const float step = pressed ? 1.0f : -1.0f;
    const float level = pressed ? 1.0f : 0.0f;
    float* axes = ArcadeStickState.axes;
    float* buttons = ArcadeStickState.buttons;
    switch (bit) {
    // Directions add to the axis instead of setting it, so opposite ones cancel: pressing 1 gives
    // 1, pressing 4 as well gives 0, and letting go of 1 leaves -1. This relies on each press
    // being matched by one release; a repeated press would shift the axis.
    case 1: axes[1] += step; break;
    case 2: axes[0] += step; break;
    case 4: axes[1] -= step; break;
    case 8: axes[0] -= step; break;
    case 16: buttons[2] = level; break;
    case 32: buttons[0] = level; break;
    case 64: buttons[3] = level; break;
    case 128: buttons[1] = level; break;
    case 256: buttons[4] = level; break;
    case 512: buttons[5] = level; break;
    case 1024: buttons[6] = level; break;
    case 2048: buttons[7] = level; break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// The poll

void Gamepad_OnControllerPaused(int32_t playerIndex) {
    // An index outside the flags is ignored; the poll grows them to the length of the controller
    // list.
    if (playerIndex >= 0 && static_cast<size_t>(playerIndex) < s_pauseFlags.size())
        s_pauseFlags[static_cast<size_t>(playerIndex)] = 1;
}

namespace {

void LoseSlot(int32_t slot) {
    CGamepad* pad = g_Gamepads[slot];
    GamepadControllerKind[slot] = GAMEPAD_KIND_NONE;
    pad->m_description[0] = '\0';
    // Posts the lost event and clears the readings, while the slot's kind is already none.
    pad->SetConnected(false);
    pad->m_controller = GAMEPAD_NO_CONTROLLER;
}

// The slot bound to the controller, else a free one it is bound to now; -1
// when every slot is taken.
int32_t SlotFor(int64_t id) {
    int32_t free = -1;
    for (int32_t slot = 1; slot < g_GamepadCount; ++slot) {
        CGamepad* pad = g_Gamepads[slot];
        if (pad == nullptr) continue;
        if (pad->m_connected) {
            // A connected match wins even when a free slot was passed earlier, so the whole table
            // is searched before a free one is taken.
            if (pad->m_controller == id) return slot;
        } else if (free < 0) {
            free = slot;
        }
    }
    if (free >= 0) g_Gamepads[free]->m_controller = id;
    return free;
}

void Connect(CGamepad* pad, const char* description, const char* name) {
    if (pad->m_connected) return;
    pad->SetDescription(description);
    // SetDescription ignores null, so a controller without a name keeps the general description.
    // Both calls come before SetConnected so that the text is in place when the event is posted.
    pad->SetDescription(name);
    pad->SetConnected(true);
}

// The menu button reads itself on this system: the pause press is not used.
void ReadExtended(CGamepad* pad, const GamepadControllerReading& r) {
    float buttons[GAMEPAD_EXTENDED_BUTTONS];
    // Starts from the pad's present values, so an optional button the controller does not report,
    // 23, 24 or 25, keeps its last value instead of holding whatever was on the stack.
    for (int32_t i = 0; i < GAMEPAD_EXTENDED_BUTTONS; ++i) buttons[i] = i < pad->m_buttonCount ? pad->m_buttons[i] : 0.0f;
    auto pressed = [](bool p) { return p ? 1.0f : 0.0f; };
    buttons[0] = r.a;
    buttons[1] = r.b;
    buttons[2] = r.x;
    buttons[3] = r.y;
    buttons[4] = r.leftShoulder;
    buttons[5] = r.rightShoulder;
    buttons[21] = r.leftTrigger;
    buttons[22] = r.rightTrigger;
    buttons[6] = r.menu;
    if (r.hasOptions) buttons[25] = r.options;
    buttons[7] = r.up;
    buttons[8] = r.down;
    buttons[9] = r.left;
    buttons[10] = r.right;
    buttons[11] = pressed(r.aPressed);
    buttons[12] = pressed(r.bPressed);
    buttons[13] = pressed(r.xPressed);
    buttons[14] = pressed(r.yPressed);
    buttons[15] = pressed(r.leftShoulderPressed);
    buttons[16] = pressed(r.rightShoulderPressed);
    buttons[17] = pressed(r.upPressed);
    buttons[18] = pressed(r.downPressed);
    buttons[19] = pressed(r.leftPressed);
    buttons[20] = pressed(r.rightPressed);
    const float axes[GAMEPAD_EXTENDED_AXES] = {r.leftX, r.leftY, r.rightX, r.rightY};
    if (r.hasRightThumbstickButton) buttons[23] = r.rightThumbstickButton;
    if (r.hasLeftThumbstickButton) buttons[24] = r.leftThumbstickButton;
    pad->Update(buttons, axes);
}

void ReadStandard(CGamepad* pad, const GamepadControllerReading& r, float pausePress) {
    float buttons[GAMEPAD_STANDARD_BUTTONS];
    auto pressed = [](bool p) { return p ? 1.0f : 0.0f; };
    // The order gives the indices, which match ReadExtended from 0 to 20, except that index 6
    // holds the pause press in place of the menu button.
    const float values[GAMEPAD_STANDARD_BUTTONS] = {
        r.a, r.b, r.x, r.y, r.leftShoulder, r.rightShoulder, pausePress, r.up, r.down, r.left, r.right,
        pressed(r.aPressed), pressed(r.bPressed), pressed(r.xPressed), pressed(r.yPressed),
        pressed(r.leftShoulderPressed), pressed(r.rightShoulderPressed), pressed(r.upPressed),
        pressed(r.downPressed), pressed(r.leftPressed), pressed(r.rightPressed)};
    std::memcpy(buttons, values, sizeof buttons);
    // Standard pads are resized to no axes, so there is nothing to pass.
    pad->Update(buttons, nullptr);
}

}  // namespace

void Gamepad_PollControllers() {
    const int32_t count = GamepadList_Refresh();
    if (static_cast<size_t>(count) > s_pauseFlags.size()) s_pauseFlags.resize(static_cast<size_t>(count), 0);
    // Which slots saw their controller this frame.
    bool listed[GAMEPAD_SLOT_COUNT] = {};
    for (int32_t position = 0; position < count; ++position) {
        GamepadControllerReading reading{};
        // A controller that cannot be read is not marked as listed, so a slot it held is lost at
        // the end of this poll.
        if (!GamepadList_Read(position, &reading)) continue;
        const int32_t slot = SlotFor(reading.id);
        if (slot < 0) continue;  // every slot taken: unread this frame
        if (slot < GAMEPAD_SLOT_COUNT) listed[slot] = true;
        CGamepad* pad = g_Gamepads[slot];
        if (!reading.hasPauseHandler) GamepadList_InstallPauseHandler(position, position);
        const float pausePress = s_pauseFlags[static_cast<size_t>(position)] ? 1.0f : 0.0f;
        // Cleared as soon as it is read, whatever the profile, so one pause press lasts a single
        // frame.
        s_pauseFlags[static_cast<size_t>(position)] = 0;
        if (slot >= GAMEPAD_SLOT_COUNT) continue;
        if (reading.profile == GAMEPAD_KIND_EXTENDED) {
            GamepadControllerKind[slot] = GAMEPAD_KIND_EXTENDED;
            // Must come before the read: Update copies as many floats as the pad's counts say, and
            // the local arrays in ReadExtended have exactly this size.
            pad->Resize(GAMEPAD_EXTENDED_BUTTONS, GAMEPAD_EXTENDED_AXES);
            Connect(pad, "iOS Extended Controller", reading.name);
            ReadExtended(pad, reading);
        } else if (reading.profile == GAMEPAD_KIND_STANDARD) {
            GamepadControllerKind[slot] = GAMEPAD_KIND_STANDARD;
            pad->Resize(GAMEPAD_STANDARD_BUTTONS, 0);
            Connect(pad, "iOS Standard Controller", reading.name);
            ReadStandard(pad, reading, pausePress);
        } else {
            GamepadControllerKind[slot] = GAMEPAD_KIND_NONE;
            if (!pad->m_connected) {
                pad->SetDescription("Unrecognised Controller");
                // Every profile leaves its pad connected before the next position is handled, so
                // SlotFor cannot give the same free slot to two new controllers. With the kind at
                // none, engine constants map to -1 for this pad.
                pad->SetConnected(true);
            }
        }
    }
    // Starts at 1 because slot 0 is the arcade stick, which is never in the controller list.
    for (int32_t slot = 1; slot < g_GamepadCount && slot < GAMEPAD_SLOT_COUNT; ++slot) {
        CGamepad* pad = g_Gamepads[slot];
        if (pad && pad->m_connected && !listed[slot]) LoseSlot(slot);
    }
}
