// Rollback inputs: the bit layout of packed records, input definitions and
// their refusals (a refused definition leaves the previous one whole), the
// values rollback_get_input reads from the synchronised records, label
// repeats, tables resized for another layout, mock inputs and the player
// range.
#include "multiplayer/Rollback_Input.h"

#include "runtime/Files/Code/kit_samples/KitSamples.h"
#include "support/BuiltinCall.h"

#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCompiled.h"
#include "IO/Gamepad_Class.h"
#include "IO/IO_Main.h"
#include "Instance/Instance_Object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Member = std::pair<const char*, std::vector<double>>;  // one key: a real; more: an array

// Input definitions, record blocks and IO_State are global, so the fixture resets them around each
// test. The usual order in a test is Define, Rollback_ResizeInputTables for the player count, one
// Frame per step, then Rollback_GetPlayerInput and Read on the struct it returns.
struct RollbackInput : kit::KitFixture {
    void SetUp() override {
        kit::KitFixture::SetUp();
        std::memset(IO_State.keyDown, 0, sizeof(IO_State.keyDown));
        std::memset(IO_State.keyPressed, 0, sizeof(IO_State.keyPressed));
        std::memset(IO_State.keyReleased, 0, sizeof(IO_State.keyReleased));
    }
    void TearDown() override {
        // Drops the definition and the blocks, so the next test cannot read this one's previous
        // frame and miss a press.
        Rollback_ClearInputTables();
        std::memset(IO_State.keyDown, 0, sizeof(IO_State.keyDown));
        kit::KitFixture::TearDown();
    }

    // Builds a definition struct from label and key pairs, in both accepted forms: {"space", {32}}
    // stores the real 32, while {"jump", {32, 87}} stores an array of two reals.
    CObjectBase* Definition(const std::vector<Member>& members) {
        CObjectBase* object = NewStruct();
        for (const Member& m : members) {
            if (m.second.size() == 1) {
                object->SetVarReal(m.first, m.second[0], 0);
                continue;
            }
            RValue array;
            RValue_SetUndefined(&array);
            RValue_SetRealArray(&array, static_cast<int32_t>(m.second.size()), m.second.data());
            object->SetVarValue(m.first, &array, 0);
            RValue_Free(&array);
        }
        return object;
    }
    void Define(const std::vector<Member>& members) { Rollback_DefineInputs(Definition(members)); }

    // One frame for one player: the live keys packed, synchronised and split.
    static void Frame(std::initializer_list<int> held) {
        // The held list is the complete keyboard state of the frame: a key left out counts as up,
        // which is how the tests produce releases.
        std::memset(IO_State.keyDown, 0, sizeof(IO_State.keyDown));
        for (int key : held) IO_State.keyDown[key] = 1;
        const std::vector<uint8_t>& local = Rollback_PackLocalInput();
        std::vector<uint8_t>& block = Rollback_GetCurrentInputBlock();
        // Fills only the start of the block, which is player 0's record; further records keep
        // their bytes. The block must be at least as long as the local record, so the tables have
        // to be sized before the first Frame.
        std::copy(local.begin(), local.end(), block.begin());
        // Splitting also turns the current block into the previous one, so successive calls to
        // Frame are compared with each other.
        Rollback_SplitInputs();
    }
    static double Read(CObjectBase* input, const char* name) {
        RValue* cell = input->FindOwnVar(Variable_GetOrAddSlot(input, name));
        // No expectation uses -99, so a member that was never written fails its check instead of
        // passing as zero.
        return cell ? RValue_ToReal(cell) : -99.0;
    }
};

// Twelve labels of one key each, one bit per key, listed in ascending key order, which is also the
// order of their bits in the record.
std::vector<Member> DefaultKeys() {
    return {{"space", {32}}, {"left", {37}}, {"up", {38}}, {"right", {39}}, {"down", {40}}, {"a", {65}},
            {"c", {67}},     {"d", {68}},    {"s", {83}},  {"w", {87}},     {"x", {88}},    {"z", {90}}};
}

TEST(RollbackBits, ValuesGoMostSignificantBitFirstFromTheLowBitOfEachByte) {
    const struct {
        int32_t position, width;
        uint32_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, 1, 1, {0x01, 0x00}},
        {7, 1, 1, {0x80, 0x00}},
        {0, 9, 250, {0xBE, 0x00}},  // 0 1111 1010: positions 1-5 and 7
        {0, 9, 500, {0x5F, 0x00}},  // 1 1111 0100: positions 0-4 and 6
        {3, 8, 250, {0xF8, 0x02}},
        {0, 14, 16383, {0xFF, 0x3F}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(2, 0);
        // Worked case: 250 is 1111 1010, and at position 3 its first five bits fill positions 3 to
        // 7 of byte 0 (0xF8). The remaining 0, 1, 0 go to positions 8 to 10, setting bit 1 of byte
        // 1 (0x02).
        Rollback_PackBits(bytes.data(), 2, c.position, c.width, c.value);
        EXPECT_EQ(bytes, c.bytes) << c.position << " " << c.width << " " << c.value;
        EXPECT_EQ(Rollback_UnpackBits(bytes.data(), 2, c.position, c.width), c.value);
    }
    // Never past the record: a value reaching beyond it loses its tail.
    uint8_t one = 0;
    // Positions 4 to 11 are asked for but the record ends at 7, so four of the eight ones are
    // stored and the rest are dropped.
    Rollback_PackBits(&one, 1, 4, 8, 0xFF);
    EXPECT_EQ(one, 0xF0);
}

TEST_F(RollbackInput, DefaultKeysPackSpaceAtBitZeroAndDAtBitSeven) {
    Define(DefaultKeys());
    // Twelve bits round up to two bytes.
    EXPECT_EQ(Rollback_GetInputSize(), 2);
    Rollback_ResizeInputTables(1);
    IO_State.keyDown[32] = IO_State.keyDown[68] = 1;
    const std::vector<uint8_t>& local = Rollback_PackLocalInput();
    // Sorted by key, 32 is bit 0 and 68 comes eighth, at bit 7: 0x01 + 0x80 = 0x81.
    EXPECT_EQ(local, (std::vector<uint8_t>{0x81, 0x00}));
}

TEST_F(RollbackInput, PressedAndReleasedCompareWithThePreviousFrame) {
    Define(DefaultKeys());
    Rollback_ResizeInputTables(1);
    const struct {
        std::initializer_list<int> held;
        double space, pressed, released, d;
    } frames[] = {
        {{32, 68}, 1, 1, 0, 1},
        {{32, 68}, 1, 0, 0, 1},
        {{68}, 0, 0, 1, 1},
        {{}, 0, 0, 0, 0},
    };
    int n = 0;
    // The frames form one sequence and cannot be reordered. Space is pressed in frame 0 because
    // the previous block starts as zeros, released in frame 2, and no longer released in frame 3
    // because it was already up before.
    for (const auto& f : frames) {
        Frame(f.held);
        CObjectBase* input = Rollback_GetPlayerInput(0, false);
        m_made.push_back(input);
        EXPECT_EQ(Read(input, "space"), f.space) << "frame " << n;
        EXPECT_EQ(Read(input, "space_pressed"), f.pressed) << "frame " << n;
        EXPECT_EQ(Read(input, "space_released"), f.released) << "frame " << n;
        EXPECT_EQ(Read(input, "d"), f.d) << "frame " << n;
        ++n;
    }
}

TEST_F(RollbackInput, ALabelOfSeveralKeysTakesTheFirstNonZeroValue) {
    Define({{"jump", {32, 87}}});
    Rollback_ResizeInputTables(1);
    const struct {
        std::initializer_list<int> held;
        double jump, pressed, released;
    } frames[] = {
        {{87}, 1, 1, 0},
        {{87, 32}, 1, 1, 0},  // space went down while w is held
        {{87}, 1, 0, 1},      // space went up
        {{}, 0, 0, 1},
    };
    // Each of the three members is searched over the keys separately, so they can come from
    // different keys. In the third frame w keeps jump at 1 while space supplies the release, so
    // jump and jump_released are both 1.
    for (const auto& f : frames) {
        Frame(f.held);
        CObjectBase* input = Rollback_GetPlayerInput(0, false);
        m_made.push_back(input);
        EXPECT_EQ(Read(input, "jump"), f.jump);
        EXPECT_EQ(Read(input, "jump_pressed"), f.pressed);
        EXPECT_EQ(Read(input, "jump_released"), f.released);
    }
}

TEST_F(RollbackInput, WideValuesReadBackScaled) {
    // An axis, a trigger and the window coordinates, packed by hand into
    // player 1's record of a two-player block.
    Define({{"axis", {32785}}, {"trigger", {32775}}, {"wx", {40962}}});
    EXPECT_EQ(Rollback_GetInputSize(), 4);  // 8 + 9 + 14 = 31 bits
    Rollback_ResizeInputTables(2);
    const struct {
        uint32_t axis, trigger, wx;
        double axisValue, triggerValue;
    } cases[] = {{250, 250, 16383, 0.0, 1.0}, {0, 0, 5, -1.0, 0.0}, {500, 125, 0, 1.0, 0.5}};
    for (const auto& c : cases) {
        std::vector<uint8_t>& block = Rollback_GetCurrentInputBlock();
        std::fill(block.begin(), block.end(), 0);
        // Records lie one after another, four bytes each, so player 1 starts at byte 4. Player 0's
        // record stays zero.
        uint8_t* record = block.data() + 4;
        Rollback_PackBits(record, 4, 0, 8, c.trigger);  // sorted by key: trigger, axis, window x
        Rollback_PackBits(record, 4, 8, 9, c.axis);
        Rollback_PackBits(record, 4, 17, 14, c.wx);
        Rollback_SplitInputs();
        CObjectBase* input = Rollback_GetPlayerInput(1, false);
        m_made.push_back(input);
        // The axis reads as value / 250 - 1, so 0, 250 and 500 give -1, 0 and 1. The trigger reads
        // as value / 250, so 125 gives 0.5. The window coordinate comes back unscaled.
        EXPECT_FLOAT_EQ(Read(input, "axis"), c.axisValue);
        EXPECT_FLOAT_EQ(Read(input, "trigger"), c.triggerValue);
        EXPECT_EQ(Read(input, "wx"), c.wx);
    }
    // Window coordinates keep their low 14 bits.
    Rollback_ResizeInputTables(1);
    // 16384 is 2 to the 14th, one bit above the field, so only the 7 remains after packing.
    IO_State.mouseX = 16384 + 7;
    const std::vector<uint8_t>& local = Rollback_PackLocalInput();
    EXPECT_EQ(Rollback_UnpackBits(local.data(), 4, 17, 14), 7u);
    // The fixture does not reset mouseX, so the test does it here. The check above is an EXPECT,
    // which does not return early, so this line is reached even when it fails.
    IO_State.mouseX = 0;
}

TEST_F(RollbackInput, ARefusedDefinitionLeavesThePreviousOneWhole) {
    Define({{"fire", {32}}});
    ASSERT_EQ(Rollback_GetInputSize(), 1);
    CObjectBase* text = NewStruct();
    text->SetVarReal("a", 65, 0);
    // A valid key sits beside the string, so the definition is refused as a whole even though part
    // of it is usable.
    text->SetVarString("name", "x", 0);
    // The repeat is across two labels: a key may appear once in the entire definition, not once
    // per label.
    CObjectBase* twice = Definition({{"left", {65}}, {"right", {65}}});
    CObjectBase* wide = Definition({{"a", {65}}, {"mx", {40960}}, {"my", {40961}}});
    const struct {
        CObjectBase* definition;
        const char* message;
    } cases[] = {
        {text, "Input definition with label name is not a real value or array of reals."},
        {twice, "Input definition contains constant 65 twice which is not allowed."},
        {NewStruct(), "Empty input definition."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testbuiltins::ErrorOf([&] { Rollback_DefineInputs(c.definition); }), c.message);
        // ASSERT rather than EXPECT, because the next line indexes element 0 and must not run on
        // an empty definition.
        ASSERT_EQ(Rollback_GetInputDefinition().size(), 1u);
        EXPECT_EQ(Rollback_GetInputDefinition()[0].label, "fire");
        EXPECT_EQ(Rollback_GetInputSize(), 1);
    }
    Rollback_DefineInputs(wide);
    // One bit for the key and 64 for the two mouse values make 65, which needs a ninth byte. It
    // also shows that a valid definition is still accepted after the refusals.
    EXPECT_EQ(Rollback_GetInputSize(), 9);  // 65 bits
    EXPECT_EQ(Rollback_GetInputDefinition()[0].key, 65);
}

// Blocks and records whose length changes start from zeros; those of the
// same length keep their bytes.
TEST_F(RollbackInput, TablesWhoseLengthChangesStartFromZeros) {
    Define({{"fire", {32}}});
    Rollback_ResizeInputTables(1);
    Frame({32});  // the previous block now holds the key
    ASSERT_EQ(Rollback_GetPreviousInputBlock(), (std::vector<uint8_t>{1}));
    Rollback_ResizeInputTables(1);
    EXPECT_EQ(Rollback_GetPreviousInputBlock(), (std::vector<uint8_t>{1}));
    // A second player doubles the block from one byte to two, and this change of length is what
    // discards the held key.
    Rollback_ResizeInputTables(2);
    EXPECT_EQ(Rollback_GetPreviousInputBlock(), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(Rollback_GetCurrentInputBlock(), (std::vector<uint8_t>{0, 0}));
    // Held from the first frame of the new layout, the key is pressed.
    std::vector<uint8_t>& block = Rollback_GetCurrentInputBlock();
    block[0] = 1;
    Rollback_SplitInputs();
    CObjectBase* input = Rollback_GetPlayerInput(0, false);
    m_made.push_back(input);
    // Had the old byte survived the resize, the key would look held since the previous frame and
    // fire_pressed would be 0.
    EXPECT_EQ(Read(input, "fire_pressed"), 1.0);
}

TEST_F(RollbackInput, MockLabelsFollowThisMachineAndPlayersStayInRange) {
    Define({{"left", {37}}});
    CObjectBase* mock = Definition({{"left", {37}}});
    Rollback_DefineMockInputs(1, mock);
    Rollback_ResizeInputTables(2);
    std::fill(Rollback_GetCurrentInputBlock().begin(), Rollback_GetCurrentInputBlock().end(), 0);
    Rollback_SplitInputs();
    // Set after the split and never packed, so player 1's record still says up. Only a read of the
    // live keyboard can give 1, which tells the mock path from the synchronised one.
    IO_State.keyDown[37] = 1;
    CObjectBase* withMocks = Rollback_GetPlayerInput(1, true);
    CObjectBase* without = Rollback_GetPlayerInput(1, false);
    m_made.push_back(withMocks);
    m_made.push_back(without);
    EXPECT_EQ(Read(withMocks, "left"), 1.0);
    EXPECT_EQ(Read(without, "left"), 0.0);
    // With a pad in slot 0, a button the slot does not map reads as up, with
    // every member written.
    Gamepad_Init();
    ASSERT_LT(Gamepad_MapButton(0, 32777), 0);
    // Replaces player 1's earlier mock definition, so the next read is for the label sel.
    Rollback_DefineMockInputs(1, Definition({{"sel", {32777}}}));
    CObjectBase* unmapped = Rollback_GetPlayerInput(1, true);
    m_made.push_back(unmapped);
    // Closed before the loop, whose ASSERT can leave the test early; the struct already holds the
    // values to check.
    Gamepad_Final();
    for (const char* name : {"sel", "sel_pressed", "sel_released"}) {
        RValue* cell = unmapped->FindOwnVar(Variable_GetOrAddSlot(unmapped, name));
        ASSERT_NE(cell, nullptr) << name;
        // The kind is checked as well as the value, since an up button must read as a boolean
        // false and not as a real 0 or undefined.
        EXPECT_EQ(KindOf(*cell), KIND_BOOL) << name;
        EXPECT_EQ(RValue_ToReal(cell), 0.0) << name;
    }
    EXPECT_EQ(testbuiltins::ErrorOf([] { Rollback_GetPlayerInput(4, false); }), "Input player_id 4 is out of range.");
    EXPECT_EQ(testbuiltins::ErrorOf([] { Rollback_GetPlayerInput(-1, false); }), "Input player_id -1 is out of range.");
    CObjectBase* bad = NewStruct();
    bad->SetVarString("left", "x", 0);
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Rollback_DefineMockInputs(1, bad); }), "Mock definition contains non-real value.");
    // Player 2 lies outside the two-player tables sized above, yet the message concerns the empty
    // struct: mock definitions are not refused here for the player id.
    EXPECT_EQ(testbuiltins::ErrorOf([&] { Rollback_DefineMockInputs(2, NewStruct()); }),
              "Empty mock input definition for player_id 2.");
}

}  // namespace
