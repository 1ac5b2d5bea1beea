/*
 * Packs the state of the local devices into a compact bit record and turns synchronized records
 * back into named values for game code. A definition ties labels to key codes and fixes the record
 * size. Rollback_PackLocalInput writes live values in definition order, and
 * Rollback_GetPlayerInput reads them at the same positions and widths. In between, the current
 * block is filled with the players' records and Rollback_SplitInputs deals them out, keeping the
 * previous frame for press and release tests. All of them share one static table, so define the
 * inputs first, then size the tables, then split or read.
 */
#include "multiplayer/Rollback_Input.h"

#include "multiplayer/Rollback_Frames.h"

#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_View.h"
#include "IO/Gamepad_Class.h"
#include "IO/IO_Main.h"
#include "Instance/Instance_Object.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

// Widths in bits. An axis is packed as 0 to 500, which fits 9 bits (up to 511), and a trigger as 0
// to 250, which fits 8 (up to 255). The record size is computed from these when a definition is
// installed, so change them before that, and read a record with the widths it was packed with.
int32_t g_RollbackAxisBits = 9;
int32_t g_RollbackTriggerBits = 8;
int32_t g_RollbackWindowBits = 14;

namespace {

constexpr int32_t kMouseRoomX = 40960, kMouseRoomY = 40961, kMouseWindowX = 40962, kMouseWindowY = 40963;
constexpr int32_t kWheelUp = 40964, kWheelDown = 40965;

// The order of definition is the bit layout of a record. current and previous hold the players'
// records back to back, and playerCurrent and playerPrevious hold them split up: with 3-byte
// records and 2 players, current has 6 bytes.
struct Tables {
    std::vector<RollbackInputEntry> definition;
    int32_t inputSize = 0;
    std::unordered_map<int32_t, std::vector<RollbackInputEntry>> mocks;
    std::vector<uint8_t> local;
    std::vector<uint8_t> current, previous;
    std::vector<std::vector<uint8_t>> playerCurrent, playerPrevious;
    int32_t players = 0;
};

Tables& T() {
    static Tables tables;
    return tables;
}

// The gap at 32775 and 32776 is deliberate in effect: those codes carry an analog value and belong
// to IsTrigger, so a key falls into one class and gets one width.
bool IsGamepadButton(int32_t key) { return (key >= 32769 && key <= 32774) || (key >= 32777 && key <= 32784); }
bool IsTrigger(int32_t key) { return key == 32775 || key == 32776; }
bool IsAxis(int32_t key) { return key >= 32785 && key <= 32788; }
bool IsMouseButton(int32_t key) { return key >= 1 && key <= 5; }

CGamepad* Pad() { return g_GamepadCount > 0 ? Gamepad_Get(0) : nullptr; }

float PadButtonValue(int32_t key) {
    CGamepad* pad = Pad();
    // The code stays -1 without a pad, so the null pointer is not followed below. A missing pad
    // and an unmapped button both read as 0.
    const int32_t code = pad ? Gamepad_MapButton(0, key) : -1;
    return code >= 0 ? pad->ButtonValue(code) : 0.0f;
}
bool PadButtonDown(int32_t key) {
    CGamepad* pad = Pad();
    const int32_t code = pad ? Gamepad_MapButton(0, key) : -1;
    return code >= 0 && pad->ButtonDown(code);
}
float PadAxis(int32_t key) {
    CGamepad* pad = Pad();
    const int32_t code = pad ? Gamepad_MapAxis(0, key) : -1;
    return code >= 0 ? pad->AxisValue(code) : 0.0f;
}

float RoomX() {
    float x = 0.0f, y = 0.0f;
    GR_WindowToRoom(static_cast<float>(IO_State.mouseX), 0.0f, &x, &y);
    return x;
}
float RoomY() {
    float x = 0.0f, y = 0.0f;
    GR_WindowToRoom(0.0f, static_cast<float>(IO_State.mouseY), &x, &y);
    return y;
}

// The live value of a definition entry as it is packed.
uint32_t PackedValue(int32_t key) {
    if (IsMouseButton(key)) return IO_ButtonDown(key, 0) ? 1u : 0u;
    if (IsGamepadButton(key)) return PadButtonDown(key) ? 1u : 0u;
    // Analog values become whole numbers, with the fraction cut off. A trigger at 0.5 gives 125;
    // an axis at -1, 0 and 1 gives 0, 250 and 500. Rollback_GetPlayerInput undoes these scales, so
    // the two must change together.
    if (IsTrigger(key)) return static_cast<uint32_t>(PadButtonValue(key) * 250.0f);
    if (IsAxis(key)) return static_cast<uint32_t>((PadAxis(key) + 1.0f) * 500.0f * 0.5f);
    switch (key) {
        // Goes through int32_t because a room position can be negative, and converting a float
        // such as -5 straight to an unsigned type is undefined. Here -5 becomes 0xFFFFFFFB, which
        // the reader casts back to -5.
        case kMouseRoomX: return static_cast<uint32_t>(static_cast<int32_t>(RoomX()));
        case kMouseRoomY: return static_cast<uint32_t>(static_cast<int32_t>(RoomY()));
        case kMouseWindowX: return static_cast<uint32_t>(IO_State.mouseX);
        case kMouseWindowY: return static_cast<uint32_t>(IO_State.mouseY);
        case kWheelUp: return IO_WheelUp(0) ? 1u : 0u;
        case kWheelDown: return IO_WheelDown(0) ? 1u : 0u;
        default: return IO_KeyDown(key) ? 1u : 0u;
    }
}

const char* Label(const ObjectMemberMap::Element& element) {
    return Variable_GetName(-1, static_cast<int32_t>(element.k));
}

// Visits the slots in table order and passes over those without a positive hash or a value. fn
// cannot stop the walk, so callers keep a failed flag and return early once it is set.
template <typename Fn>
void ForEachMember(CObjectBase* object, Fn fn) {
    const ObjectMemberMap* map = object->m_members;
    for (int32_t i = 0; i < map->m_curSize; ++i) {
        const ObjectMemberMap::Element& element = map->m_elements[i];
        if (element.hash > 0 && element.v) fn(Label(element), element.v);
    }
}

void SetReal(CObjectBase* object, const std::string& name, double value) {
    object->SetVarReal(name.c_str(), value, 0);
}
void SetBool(CObjectBase* object, const std::string& name, bool value) {
    object->SetVarBool(name.c_str(), value ? 1u : 0u, 0);
}

}  // namespace

int32_t Rollback_InputWidth(int32_t key) {
    if (IsTrigger(key)) return g_RollbackTriggerBits;
    if (IsAxis(key)) return g_RollbackAxisBits;
    if (key == kMouseRoomX || key == kMouseRoomY) return 32;
    if (key == kMouseWindowX || key == kMouseWindowY) return g_RollbackWindowBits;
    return 1;
}

// Takes the value's high bit first but fills each byte from its low bit. Value 5 (binary 101) with
// width 3 at position 6 sets bit 6 of byte 0, clears bit 7 and sets bit 0 of byte 1. Value bits
// above the width are dropped, and a position outside the record ends the writing.
void Rollback_PackBits(uint8_t* bytes, int32_t length, int32_t position, int32_t width, uint32_t value) {
    for (int32_t i = 0; i < width; ++i) {
        const int32_t p = position + i;
        if (p < 0 || p / 8 >= length) return;
        const uint8_t mask = static_cast<uint8_t>(1u << (p % 8));
        if ((value >> (width - 1 - i)) & 1u)
            bytes[p / 8] |= mask;
        else
            bytes[p / 8] &= static_cast<uint8_t>(~mask);
    }
}

// Reads in the order Rollback_PackBits writes, so bits 1, 0, 1 come back as 5. A bit outside the
// record counts as 0 and the loop goes on, which keeps the bits already read in their proper
// places.
uint32_t Rollback_UnpackBits(const uint8_t* bytes, int32_t length, int32_t position, int32_t width) {
    uint32_t value = 0;
    for (int32_t i = 0; i < width; ++i) {
        const int32_t p = position + i;
        const bool bit = p >= 0 && p / 8 < length && ((bytes[p / 8] >> (p % 8)) & 1u);
        value = (value << 1) | (bit ? 1u : 0u);
    }
    return value;
}

void Rollback_DefineInputs(CObjectBase* definition) {
    if (!definition || !definition->m_members) {
        RuntimeError_Printf("Empty input definition.");
        return;
    }
    // Built aside, installed only when every member was good (an error may
    // return when errors are silenced; the old definition then stays too).
    std::vector<RollbackInputEntry> entries;
    std::set<int32_t> keys;
    int32_t bits = 0;
    bool failed = false;
    auto push = [&](const char* label, double real) {
        const int32_t key = static_cast<int32_t>(real);
        // The set spans the whole definition, so a key is refused the second time even when it
        // stands under another label.
        if (!keys.insert(key).second) {
            RuntimeError_Printf("Input definition contains constant %d twice which is not allowed.", key);
            failed = true;
            return;
        }
        bits += Rollback_InputWidth(key);
        Console_Output("Pushing '%s' with keycode '%d' to input definition, size %d bits.\n", label, key, bits);
        entries.push_back(RollbackInputEntry{label, key});
    };
    auto refuse = [&](const char* label) {
        RuntimeError_Printf("Input definition with label %s is not a real value or array of reals.", label);
        failed = true;
    };
    ForEachMember(definition, [&](const char* label, RValue* value) {
        if (failed) return;
        const uint32_t kind = KindOf(*value);
        if (kind == KIND_NUMBER) {
            push(label, value->val);
            return;
        }
        if (kind != KIND_ARRAY || !value->pArray) {
            refuse(label);
            return;
        }
        const int32_t n = RValueArray_Length(value->pArray);
        // The elements are all checked before the first push, so an array with a bad one adds
        // nothing. The keys of a good array share one label, and Rollback_GetPlayerInput merges
        // them.
        for (int32_t i = 0; i < n; ++i)
            if (KindOf(*RValueArray_ElementAt(value->pArray, i)) != KIND_NUMBER) {
                refuse(label);
                return;
            }
        for (int32_t i = 0; i < n && !failed; ++i) push(label, RValueArray_ElementAt(value->pArray, i)->val);
    });
    if (failed) return;
    // An entry's place in this list decides its bit position. Sorting by key makes the layout
    // independent of the struct's slot order, so two machines defining the same keys agree on it.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RollbackInputEntry& a, const RollbackInputEntry& b) { return a.key < b.key; });
    T().definition = std::move(entries);
    // Rounded up to whole bytes: an axis, a trigger and a key take 9 + 8 + 1 = 18 bits, and (18 +
    // 7) / 8 gives 3 bytes.
    T().inputSize = (bits + 7) / 8;
}

// Mock entries are read from the live devices and take no room in the record, so there is no size,
// sorting or duplicate test, and arrays are refused. A good definition replaces the player's
// former one as a whole; a failed one leaves it alone.
void Rollback_DefineMockInputs(int32_t player, CObjectBase* definition) {
    if (!definition || !definition->m_members) {
        RuntimeError_Printf("Empty mock input definition for player_id %d.", player);
        return;
    }
    std::vector<RollbackInputEntry> entries;
    bool failed = false;
    ForEachMember(definition, [&](const char* label, RValue* value) {
        if (failed) return;
        if (KindOf(*value) != KIND_NUMBER) {
            RuntimeError_Printf("Mock definition contains non-real value.");
            failed = true;
            return;
        }
        const int32_t key = static_cast<int32_t>(value->val);
        Console_Output("Pushing '%s' with keycode '%d' to mock input definition for player_id %d.\n", label, key,
                       player);
        entries.push_back(RollbackInputEntry{label, key});
    });
    if (failed) return;
    T().mocks[player] = std::move(entries);
}

void Rollback_DefaultInputs() {
    Tables& t = T();
    // An installed definition wins over the defaults. The default list is written in ascending key
    // order, as Rollback_DefineInputs would sort it, and holds one-bit keys, so the entry count is
    // the bit count: (12 + 7) / 8 = 2 bytes.
    if (!t.definition.empty()) return;
    t.definition = {{"space", 32}, {"left", 37}, {"up", 38}, {"right", 39}, {"down", 40}, {"a", 65},
                    {"c", 67},     {"d", 68},    {"s", 83},  {"w", 87},     {"x", 88},    {"z", 90}};
    t.inputSize = (static_cast<int32_t>(t.definition.size()) + 7) / 8;
}

int32_t Rollback_GetInputSize() { return T().inputSize; }
const std::vector<RollbackInputEntry>& Rollback_GetInputDefinition() { return T().definition; }
int32_t Rollback_GetInputPlayers() { return T().players; }

namespace {
// A record or block whose length changes starts again from zeros (its old
// bytes were laid out for another size); one of the same length is kept.
void Fit(std::vector<uint8_t>* bytes, size_t length) {
    if (bytes->size() != length) bytes->assign(length, 0);
}
}  // namespace

// Takes the record length from inputSize, so it has to run after the definition is settled, and
// again when the number of players changes. With 3-byte records and 4 players each block gets 12
// bytes. A negative count is treated as 0.
void Rollback_ResizeInputTables(int32_t players) {
    Tables& t = T();
    if (players < 0) players = 0;
    const size_t size = static_cast<size_t>(t.inputSize);
    t.players = players;
    Fit(&t.local, size);
    t.playerCurrent.resize(static_cast<size_t>(players));
    t.playerPrevious.resize(static_cast<size_t>(players));
    for (auto& record : t.playerCurrent) Fit(&record, size);
    for (auto& record : t.playerPrevious) Fit(&record, size);
    Fit(&t.current, size * static_cast<size_t>(players));
    Fit(&t.previous, size * static_cast<size_t>(players));
}

const std::vector<uint8_t>& Rollback_PackLocalInput() {
    Tables& t = T();
    // Starting from zeros keeps the unused bits after the last entry the same in each record. The
    // returned reference is to the shared record, which the next call overwrites.
    t.local.assign(static_cast<size_t>(t.inputSize), 0);
    int32_t position = 0;
    for (const RollbackInputEntry& entry : t.definition) {
        const int32_t width = Rollback_InputWidth(entry.key);
        Rollback_PackBits(t.local.data(), t.inputSize, position, width, PackedValue(entry.key));
        position += width;
    }
    return t.local;
}

std::vector<uint8_t>& Rollback_GetCurrentInputBlock() { return T().current; }
std::vector<uint8_t>& Rollback_GetPreviousInputBlock() { return T().previous; }

// Player i owns bytes i * size up to (i + 1) * size of a block; with 3-byte records player 1 has
// bytes 3 to 5. Call it once per simulated frame, after the current block is filled: a second call
// would make previous equal to current, and presses and releases would vanish.
void Rollback_SplitInputs() {
    Tables& t = T();
    const size_t size = static_cast<size_t>(t.inputSize);
    for (size_t i = 0; i < t.playerCurrent.size(); ++i) {
        // Stops at the first player whose record would reach past the end of either block.
        if ((i + 1) * size > t.current.size() || (i + 1) * size > t.previous.size()) break;
        std::copy_n(t.previous.begin() + static_cast<std::ptrdiff_t>(i * size), size, t.playerPrevious[i].begin());
        std::copy_n(t.current.begin() + static_cast<std::ptrdiff_t>(i * size), size, t.playerCurrent[i].begin());
    }
    t.previous = t.current;
}

CObjectBase* Rollback_GetPlayerInput(int32_t player, bool withMocks) {
    Tables& t = T();
    if (player < 0 || player >= t.players) {
        RuntimeError_Printf("Input player_id %d is out of range.", player);
        return nullptr;
    }
    CObjectBase* result = Rollback_CreateStruct();
    const std::vector<uint8_t>& current = t.playerCurrent[static_cast<size_t>(player)];
    const std::vector<uint8_t>& previous = t.playerPrevious[static_cast<size_t>(player)];
    const int32_t length = static_cast<int32_t>(current.size());
    std::map<std::string, float> seen;
    // A name keeps the first non-zero value it was given.
    auto put = [&](const std::string& name, float value) {
        // Matters when several keys share a label. If key 32 is up and 32769 is down, the 0 is
        // replaced by 1; if 32 is down, its 1 stays whatever 32769 says.
        auto it = seen.find(name);
        if (it != seen.end() && it->second != 0.0f) return;
        seen[name] = value;
        SetReal(result, name, static_cast<double>(value));
    };
    int32_t position = 0;
    for (const RollbackInputEntry& entry : t.definition) {
        const int32_t width = Rollback_InputWidth(entry.key);
        const uint32_t read = Rollback_UnpackBits(current.data(), length, position, width);
        if (entry.key >= kMouseRoomX && entry.key <= kMouseWindowY) {
            // A 32-bit room coordinate gets its sign back here. A window coordinate stays
            // unsigned, up to 16383 at 14 bits.
            put(entry.label, width == 32 ? static_cast<float>(static_cast<int32_t>(read)) : static_cast<float>(read));
        } else if (IsTrigger(entry.key)) {
            put(entry.label, static_cast<float>(read) / 250.0f);
        } else if (IsAxis(entry.key)) {
            // Undoes the packing: 0 gives -1, 250 gives 0 and 500 gives 1.
            put(entry.label, static_cast<float>(read) / 500.0f * 2.0f - 1.0f);
        } else if (width == 1) {
            const bool now = read != 0;
            // The same bit position in the record of the frame before. Up then down sets _pressed,
            // down then up sets _released, and an unchanged key sets neither.
            const bool before = Rollback_UnpackBits(previous.data(), length, position, 1) != 0;
            put(entry.label, now ? 1.0f : 0.0f);
            put(entry.label + "_pressed", now && !before ? 1.0f : 0.0f);
            put(entry.label + "_released", before && !now ? 1.0f : 0.0f);
        }
        // Has to happen for each entry, whichever branch took it, or the entries after it would be
        // read from the wrong bits.
        position += width;
    }
    auto mock = t.mocks.find(player);
    // Mock values are written after the record's and bypass put, so a mock with the same label
    // overrides the synchronized value, even with zero. They show this machine's devices at the
    // time of the call.
    if (withMocks && mock != t.mocks.end()) {
        for (const RollbackInputEntry& entry : mock->second) {
            const int32_t key = entry.key;
            const std::string& label = entry.label;
            if (IsGamepadButton(key)) {
                CGamepad* pad = Pad();
                if (!pad) continue;
                // A button slot 0 does not map (-1) reads as up.
                const int32_t code = Gamepad_MapButton(0, key);
                SetBool(result, label, pad->ButtonDown(code));
                SetBool(result, label + "_pressed", pad->ButtonPressed(code));
                SetBool(result, label + "_released", pad->ButtonReleased(code));
            } else if (IsAxis(key)) {
                if (Pad()) SetReal(result, label, PadAxis(key));
            } else if (IsTrigger(key)) {
                // Not packed, so the value is not rounded to steps of 1/250 as a recorded trigger
                // is. Without a pad the label keeps whatever the record gave it.
                if (Pad()) SetReal(result, label, PadButtonValue(key));
            } else if (key == kMouseRoomX) {
                SetReal(result, label, RoomX());
            } else if (key == kMouseRoomY) {
                SetReal(result, label, RoomY());
            } else if (key == kMouseWindowX) {
                SetReal(result, label, IO_State.mouseX);
            } else if (key == kMouseWindowY) {
                SetReal(result, label, IO_State.mouseY);
            } else if (IsMouseButton(key)) {
                SetBool(result, label, IO_ButtonDown(key, 0));
                SetBool(result, label + "_pressed", IO_ButtonPressed(key, 0));
                SetBool(result, label + "_released", IO_ButtonReleased(key, 0));
            } else {
                SetBool(result, label, IO_KeyDown(key));
                SetBool(result, label + "_pressed", IO_KeyPressed(key));
                SetBool(result, label + "_released", IO_KeyReleased(key));
            }
        }
    }
    return result;
}

// The definition and inputSize stay for a later game. With players at 0, Rollback_GetPlayerInput
// refuses any id until the tables are sized again.
void Rollback_ClearInputTables() {
    Tables& t = T();
    t.mocks.clear();
    t.playerCurrent.clear();
    t.playerPrevious.clear();
    t.players = 0;
}
