// Gamepads: the readings of a pad (threshold, dead zones, axis halves,
// inverted axes, buttons as axes, codes out of range), the constants of each
// slot, the arcade stick, and SDL virtual controllers read by the real poll:
// discovery, loss, a full table, restart, and values that follow the device.
#include "runtime/Files/IO/GamepadTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace padtest {
namespace {

// A pad as a controller slot is: 26 buttons, 4 axes, connected.
struct PadValues {
    CGamepad pad{GAMEPAD_EXTENDED_BUTTONS, GAMEPAD_EXTENDED_AXES};
    float buttons[GAMEPAD_EXTENDED_BUTTONS] = {};
    float axes[GAMEPAD_EXTENDED_AXES] = {};
    // The pad keeps the values of the previous update beside the new ones, so a press or release
    // shows only across two calls.
    void Frame() { pad.Update(buttons, axes); }
};

TEST(GamepadReadings, AxisValuesFollowTheDeadZoneInversionAndCode) {
    struct Row {
        // Beyond the dead zone the rest of the range is stretched back to 0..1 and the sign is
        // kept: with zone 0.25, an axis at 0.625 gives (0.625 - 0.25) / 0.75 = 0.5. With a zone of
        // 1 that divisor is 0, and the rows expect just full deflection to count. The invert bit
        // negates the scaled result.
        float deadZone, axis;
        int32_t code;
        float expected;
    } rows[] = {
        {0.0f, 0.3f, 1, 0.3f},
        {0.25f, 0.2f, 1, 0.0f},
        {0.25f, 0.625f, 1, 0.5f},
        {0.25f, -0.625f, 1, -0.5f},
        {0.25f, -1.0f, 1, -1.0f},
        {0.25f, 0.25f, 1, 0.0f},          // at the dead zone: the scaled value starts at 0
        {1.0f, 1.0f, 1, 1.0f},
        {1.0f, -1.0f, 1, -1.0f},
        {1.0f, 0.99f, 1, 0.0f},
        {0.0f, 0.3f, 1 | GAMEPAD_CODE_INVERT, -0.3f},
        {0.25f, 0.625f, 1 | GAMEPAD_CODE_INVERT, -0.5f},
        {0.0f, 0.3f, 4, 0.0f},            // beyond the axis count
        {0.0f, 0.3f, 4 | GAMEPAD_CODE_INVERT, 0.0f},
        {0.0f, 0.3f, -1, 0.0f},
        {0.0f, 0.3f, GAMEPAD_CODE_AXIS_HALF | 2, 0.75f},  // button 2 read as an axis
        {0.0f, 0.3f, GAMEPAD_CODE_AXIS_HALF | 40, 0.0f},
    };
    for (const Row& row : rows) {
        PadValues p;
        p.axes[1] = row.axis;
        // Differs from the axis values in the table, so a result of 0.75 can come from nothing but
        // button 2.
        p.buttons[2] = 0.75f;
        p.Frame();
        // Set after the frame, so the row also shows that the zone is applied when the value is
        // read, not when the pad is updated.
        p.pad.m_axisDeadZone = row.deadZone;
        EXPECT_FLOAT_EQ(p.pad.AxisValue(row.code), row.expected)
            << "dead zone " << row.deadZone << " axis " << row.axis << " code " << row.code;
    }
}

TEST(GamepadReadings, ButtonsAndAxisHalvesCrossTheThreshold) {
    // In a code such as 0x3000 | 1, the 0x1000 bit selects half of an axis, the 0x2000 bit picks
    // its negative side and the low part is the axis number. The half reads as a positive button
    // value, or 0 when the stick is on the other side. "Half leaving" goes from 0.8 to 0.1 across
    // the threshold 0.5, so it is not down, not pressed and released: "001 0.1".
    struct Row {
        const char* what;
        float threshold, deadZone, axisBefore, axisNow, buttonBefore, buttonNow;
        int32_t code;
        const char* expected;  // down, pressed, released, then the value
    } rows[] = {
        {"stick fully up reads the negative half", 0.5f, 0.0f, 0.0f, -1.0f, 0, 0, 0x3000 | 1, "110 1"},
        {"the positive half of an upward stick", 0.5f, 0.0f, 0.0f, -1.0f, 0, 0, 0x1000 | 1, "000 0"},
        {"half below the threshold", 0.5f, 0.0f, 0.0f, -0.4f, 0, 0, 0x3000 | 1, "000 0.4"},
        {"half inside the dead zone", 0.5f, 0.7f, 0.0f, 0.6f, 0, 0, 0x1000 | 1, "000 0"},
        {"half leaving", 0.5f, 0.0f, 0.8f, 0.1f, 0, 0, 0x1000 | 1, "001 0.1"},
        {"the spare bit is ignored", 0.5f, 0.0f, 0.0f, 0.9f, 0, 0, 0x5000 | 1, "110 0.9"},
        {"half of an axis the pad lacks", 0.5f, 0.0f, -1.0f, 1.0f, 0, 0, 0x1000 | 9, "000 0"},
        {"a button at the threshold", 0.5f, 0.0f, 0, 0, 0.0f, 0.5f, 0, "110 0.5"},
        {"a button held", 0.5f, 0.0f, 0, 0, 1.0f, 1.0f, 0, "100 1"},
        {"a button let go", 0.5f, 0.0f, 0, 0, 1.0f, 0.2f, 0, "001 0.2"},
        {"a raised threshold", 0.9f, 0.0f, 0, 0, 0.0f, 0.8f, 0, "000 0.8"},
        {"a button beyond the count", 0.5f, 0.0f, 0, 0, 0, 0, 26, "000 0"},
        {"a negative code", 0.5f, 0.0f, 0, 0, 1.0f, 1.0f, -1, "000 0"},
    };
    for (const Row& row : rows) {
        PadValues p;
        p.axes[1] = row.axisBefore;
        p.buttons[0] = row.buttonBefore;
        // The first frame makes the "before" values the pad's previous state. Without it "a button
        // held" would be compared with 0 and read as a new press, "110" in place of "100".
        p.Frame();
        p.axes[1] = row.axisNow;
        p.buttons[0] = row.buttonNow;
        p.Frame();
        // Threshold and dead zone change after both frames, so the readings must compare the
        // stored values with the settings in force at the time of the call.
        p.pad.m_buttonThreshold = row.threshold;
        p.pad.m_axisDeadZone = row.deadZone;
        char value[32];
        // %g rounds to six significant digits, so a float such as 0.4f prints as "0.4" and can be
        // compared as text.
        std::snprintf(value, sizeof value, " %g", static_cast<double>(p.pad.ButtonValue(row.code)));
        const std::string seen = std::to_string(p.pad.ButtonDown(row.code)) + std::to_string(p.pad.ButtonPressed(row.code)) +
                                 std::to_string(p.pad.ButtonReleased(row.code)) + value;
        EXPECT_EQ(seen, row.expected) << row.what;
    }
}

TEST(GamepadReadings, CountsOnlyWhileConnectedAndResizeKeepsValues) {
    PadValues p;
    p.buttons[3] = 1.0f;
    p.axes[2] = -0.5f;
    p.Frame();
    // The counts depend on m_connected, which an update does not set.
    EXPECT_EQ(p.pad.ButtonCount(), 0);
    EXPECT_TRUE(p.pad.ButtonDown(3));  // read all the same
    p.pad.m_connected = true;
    EXPECT_EQ(p.pad.ButtonCount(), 26);
    EXPECT_EQ(p.pad.AxisCount(), 4);
    EXPECT_EQ(p.pad.HatCount(), 0);
    // Shrinking to 21 keeps buttons 0 to 20, so button 3 survives. With no axes left, axis 2 is
    // out of range and reads 0.
    p.pad.Resize(21, 0);
    EXPECT_EQ(p.pad.ButtonCount(), 21);
    EXPECT_TRUE(p.pad.ButtonDown(3));
    EXPECT_EQ(p.pad.AxisValue(2), 0.0f);
    // Axis 2 held -0.5 before the shrink, so reading 0 after this shows that growth does not bring
    // old values back.
    p.pad.Resize(26, 4);
    EXPECT_EQ(p.pad.ButtonValue(25), 0.0f);
    EXPECT_EQ(p.pad.AxisValue(2), 0.0f);  // growth is zeroed
    // Each motor strength is clamped to 0..1, so 1.5 becomes 1 and -2 becomes 0.
    p.pad.SetVibration(1.5f, -2.0f);
    EXPECT_EQ(p.pad.m_vibration[0], 1.0f);
    EXPECT_EQ(p.pad.m_vibration[1], 0.0f);
    p.pad.SetDescription("Pad");
    // A null description leaves the present text alone.
    p.pad.SetDescription(nullptr);
    EXPECT_STREQ(p.pad.m_description, "Pad");
    const std::string longText(700, 'x');
    p.pad.SetDescription(longText.c_str());
    // Longer text is cut to 511 characters, not refused.
    EXPECT_EQ(std::string(p.pad.m_description), longText.substr(0, 511));
}

TEST(GamepadConstants, EachSlotMapsTheConstantsItHas) {
    // A result of -1 means the slot has no such control. Plain numbers such as 5 or 12 pass
    // through unchanged, even for a slot of no kind, while named constants depend on the slot and
    // the kind of its controller.
    struct Row {
        int32_t slot, kind, constant, button, axis;
    } rows[] = {
        {0, 0, GP_FACE1, 0, -1},        {0, 0, GP_SHOULDERRB, 7, -1},   {0, 0, GP_SELECT, -1, -1},
        {0, 0, GP_AXISLH, -1, 0},       {0, 0, GP_AXISLV, -1, 0x8001},  {0, 0, GP_AXISRH, -1, -1},
        {0, 0, 12, 12, 12},             {1, 2, GP_FACE1, 11, -1},       {1, 2, GP_FACE4, 14, -1},
        {1, 2, GP_SHOULDERLB, 21, -1},  {1, 2, GP_SHOULDERRB, 22, -1},  {1, 2, GP_SELECT, 25, -1},
        {1, 2, GP_START, 6, -1},        {1, 2, GP_STICKL, 24, -1},      {1, 2, GP_STICKR, 23, -1},
        {1, 2, GP_PADU, 17, -1},        {1, 2, GP_PADR, 20, -1},        {1, 2, GP_AXISLH, -1, 0},
        {1, 2, GP_AXISRV, -1, 3},       {1, 2, 32789, -1, -1},          {2, 1, GP_SHOULDERLB, -1, -1},
        {2, 1, GP_FACE2, 12, -1},       {2, 1, GP_AXISLH, -1, -1},      {3, 0, GP_FACE1, -1, -1},
        {3, 0, 5, 5, 5},                {5, 2, GP_FACE1, -1, -1},       {-1, 2, GP_FACE1, -1, -1},
    };
    for (const Row& row : rows) {
        for (int32_t& kind : GamepadControllerKind) kind = GAMEPAD_KIND_NONE;
        // Slots 0, 5 and -1 have no controller entry of their own to set, so the whole table takes
        // the row's kind instead. Slots 5 and -1 must then give -1 although every entry holds a
        // kind that has GP_FACE1.
        if (row.slot >= 1 && row.slot < GAMEPAD_SLOT_COUNT) GamepadControllerKind[row.slot] = row.kind;
        else for (int32_t& kind : GamepadControllerKind) kind = row.kind;
        EXPECT_EQ(Gamepad_MapButton(row.slot, row.constant), row.button) << row.slot << " " << row.constant;
        EXPECT_EQ(Gamepad_MapAxis(row.slot, row.constant), row.axis) << row.slot << " " << row.constant;
    }
    // The table is global, so it is left with no kinds for the tests that follow.
    for (int32_t& kind : GamepadControllerKind) kind = GAMEPAD_KIND_NONE;
}

struct Gamepads : ::testing::Test {
    VirtualPads pads;
    // Gamepad_Init is left to the tests, because some attach controllers before it. Stop() calls
    // Gamepad_Final only while slots exist, so a test may also shut down by itself.
    void SetUp() override { pads.Start(); }
    void TearDown() override { pads.Stop(); }
    // The frame's live input step, which reads the pads.
    static void Frame() { IO_Update(); }
    // Slot 0 is the arcade stick and slots 1 to 4 take controllers. The pointer is null once the
    // table has been emptied.
    static CGamepad* Slot(int32_t slot) { return Gamepad_Get(slot); }
    // The parentheses of this call keep the commas of a braced list from splitting the arguments
    // of EXPECT_EQ.
    static std::vector<std::string> Events(std::initializer_list<const char*> list) {
        return std::vector<std::string>(list.begin(), list.end());
    }
};

TEST_F(Gamepads, TheArcadeStickFillsSlotZero) {
    Gamepad_Init();
    // An event sets or clears one bit that stays held until its release event, and the next frame
    // turns the bits into readings. Bits 1 and 4 drive the vertical axis, 2 the horizontal one, 32
    // is read as GP_FACE1 and 2048 as GP_SHOULDERRB.
    Gamepad_ArcadeStickEvent(1, true);
    Gamepad_ArcadeStickEvent(4, true);
    Gamepad_ArcadeStickEvent(32, true);
    Gamepad_ArcadeStickEvent(3, true);  // not a reader bit: nothing
    Frame();
    CGamepad* stick = Slot(0);
    EXPECT_EQ(stick->AxisValue(Gamepad_MapAxis(0, GP_AXISLV)), 0.0f);  // up and down cancel
    EXPECT_TRUE(stick->ButtonDown(Gamepad_MapButton(0, GP_FACE1)));
    EXPECT_TRUE(stick->ButtonPressed(Gamepad_MapButton(0, GP_FACE1)));
    EXPECT_EQ(stick->ButtonCount(), 0);  // never connected
    // Bit 1 is still held from the first frame, so letting go of 4 leaves up alone.
    Gamepad_ArcadeStickEvent(4, false);
    Gamepad_ArcadeStickEvent(2, true);
    Frame();
    EXPECT_EQ(stick->AxisValue(Gamepad_MapAxis(0, GP_AXISLV)), -1.0f);  // bit 1 alone reads up
    EXPECT_EQ(stick->AxisValue(Gamepad_MapAxis(0, GP_AXISLH)), 1.0f);
    // Bit 32 has been held since the frame before, so it no longer counts as a new press.
    EXPECT_FALSE(stick->ButtonPressed(Gamepad_MapButton(0, GP_FACE1)));
    Gamepad_ArcadeStickEvent(1, false);
    Gamepad_ArcadeStickEvent(4, true);
    Gamepad_ArcadeStickEvent(2048, true);
    Frame();
    EXPECT_EQ(stick->AxisValue(Gamepad_MapAxis(0, GP_AXISLV)), 1.0f);  // bit 4 alone reads down
    EXPECT_TRUE(stick->ButtonDown(Gamepad_MapButton(0, GP_SHOULDERRB)));
    EXPECT_TRUE(TakePadEvents().empty());
}

TEST_F(Gamepads, ControllersAreDiscoveredBoundAndLostSlotBySlot) {
    const int first = pads.Attach("First Pad");
    const int second = pads.Attach("Second Pad");
    Gamepad_Init();  // the controllers were there before start-up
    // Start-up posts nothing by itself. Controllers are found by the poll in the first frame.
    EXPECT_TRUE(TakePadEvents().empty());
    Frame();
    // Taking the events also empties the queue, so each check sees just what was posted since the
    // one before.
    EXPECT_EQ(TakePadEvents(), Events({"gamepad discovered 1", "gamepad discovered 2"}));
    EXPECT_TRUE(Slot(1)->m_connected);
    EXPECT_STREQ(Slot(1)->m_description, "First Pad");
    EXPECT_STREQ(Slot(2)->m_description, "Second Pad");
    EXPECT_EQ(GamepadControllerKind[1], GAMEPAD_KIND_EXTENDED);
    EXPECT_EQ(Slot(1)->ButtonCount(), 26);
    EXPECT_EQ(Slot(1)->AxisCount(), 4);
    Frame();
    EXPECT_TRUE(TakePadEvents().empty());

    // Values follow the device; the vertical stick grows downwards.
    pads.Button(first, SDL_CONTROLLER_BUTTON_A, true);
    pads.Axis(first, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    // The trigger is an axis to SDL but is read here as a button: full travel gives GP_SHOULDERLB
    // the value 1.
    pads.Axis(first, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pads.Button(second, SDL_CONTROLLER_BUTTON_START, true);
    Frame();
    EXPECT_TRUE(Slot(1)->ButtonDown(Gamepad_MapButton(1, GP_FACE1)));
    EXPECT_TRUE(Slot(1)->ButtonPressed(Gamepad_MapButton(1, GP_FACE1)));
    EXPECT_EQ(Slot(1)->ButtonValue(0), 1.0f);  // the A value as well as its press
    EXPECT_EQ(Slot(1)->AxisValue(Gamepad_MapAxis(1, GP_AXISLV)), 1.0f);
    EXPECT_EQ(Slot(1)->ButtonValue(Gamepad_MapButton(1, GP_SHOULDERLB)), 1.0f);
    EXPECT_TRUE(Slot(2)->ButtonDown(Gamepad_MapButton(2, GP_START)));
    EXPECT_FALSE(Slot(2)->ButtonDown(Gamepad_MapButton(2, GP_FACE1)));
    pads.Button(first, SDL_CONTROLLER_BUTTON_A, false);
    // The device range is lopsided, yet -32768 must read as exactly -1, just as 32767 reads as 1.
    pads.Axis(first, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    Frame();
    EXPECT_TRUE(Slot(1)->ButtonReleased(Gamepad_MapButton(1, GP_FACE1)));
    EXPECT_EQ(Slot(1)->AxisValue(Gamepad_MapAxis(1, GP_AXISLV)), -1.0f);
    EXPECT_TRUE(Slot(1)->ButtonDown(GAMEPAD_CODE_AXIS_HALF | GAMEPAD_CODE_NEGATIVE | 1));

    // Slot 1 goes; slot 2 stays; the next controller takes slot 1.
    pads.Button(first, SDL_CONTROLLER_BUTTON_A, true);
    // Gives the slot a button value of 1 before the controller goes. Otherwise the zero readings
    // after the loss would prove nothing.
    Frame();
    pads.Detach(first);
    // The loss is noticed by the poll, so the event and the cleared slot appear only after a
    // frame.
    Frame();
    EXPECT_EQ(TakePadEvents(), Events({"gamepad lost 1"}));
    EXPECT_FALSE(Slot(1)->m_connected);
    EXPECT_EQ(Slot(1)->ButtonValue(Gamepad_MapButton(1, GP_FACE1)), 0.0f);
    EXPECT_EQ(Slot(1)->ButtonValue(0), 0.0f);
    EXPECT_EQ(Slot(1)->AxisValue(1), 0.0f);
    EXPECT_STREQ(Slot(1)->m_description, "");
    EXPECT_EQ(GamepadControllerKind[1], GAMEPAD_KIND_NONE);
    // Losing slot 1 does not move the other controllers down; slot numbers stay fixed for as long
    // as a controller is connected.
    EXPECT_TRUE(Slot(2)->m_connected);
    EXPECT_TRUE(Slot(2)->ButtonDown(Gamepad_MapButton(2, GP_START)));
    pads.Attach("Third Pad");
    Frame();
    EXPECT_EQ(TakePadEvents(), Events({"gamepad discovered 1"}));
    EXPECT_STREQ(Slot(1)->m_description, "Third Pad");
    EXPECT_STREQ(Slot(2)->m_description, "Second Pad");

    // A restart announces every connected pad again.
    Gamepad_PostDiscoveredEvents();
    // The events are posted by the call itself, with no frame in between.
    EXPECT_EQ(TakePadEvents(), Events({"gamepad discovered 1", "gamepad discovered 2"}));
}

TEST_F(Gamepads, AHeadlessRunReadsControllersWithoutAFocusedWindow) {
    // A headless run's hidden window never has the focus; SDL's default
    // would drop controller input for that.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    // SDL picks its video driver when the subsystem starts, so this has to come before
    // SDL_InitSubSystem. The offscreen driver needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL holds back background joystick input when the program has a window and none of its
    // windows has the focus, so the window must exist for this case to be tested.
    SDL_Window* window = SDL_CreateWindow("hidden", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    const int pad = pads.Attach();
    Gamepad_Init();
    Frame();
    pads.Button(pad, SDL_CONTROLLER_BUTTON_Y, true);
    Frame();
    EXPECT_TRUE(Slot(1)->ButtonDown(Gamepad_MapButton(1, GP_FACE4)));
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(Gamepads, PausePressesStayInsideTheControllerList) {
    const int pad = pads.Attach();
    Gamepad_Init();
    Frame();
    pads.Button(pad, SDL_CONTROLLER_BUTTON_START, true);  // the pause handler's press
    Frame();
    // Player numbers below and far above the possible range must be ignored, not used as an index.
    // The frame that follows would show any harm done to slot 1.
    for (int32_t player : {-1, 1, 4, 1000}) Gamepad_OnControllerPaused(player);
    Frame();
    EXPECT_TRUE(Slot(1)->ButtonDown(Gamepad_MapButton(1, GP_START)));  // the menu button reads itself
}

TEST_F(Gamepads, AFifthControllerWaitsForAFreeSlot) {
    int attached[5];
    for (int& pad : attached) pad = pads.Attach();
    Gamepad_Init();
    Frame();
    EXPECT_EQ(TakePadEvents(), Events({"gamepad discovered 1", "gamepad discovered 2", "gamepad discovered 3",
                                       "gamepad discovered 4"}));
    pads.Button(attached[4], SDL_CONTROLLER_BUTTON_B, true);
    Frame();
    // The fifth controller has no slot yet, so its held button must not show up in any of the
    // four.
    for (int32_t slot = 1; slot <= 4; ++slot) EXPECT_FALSE(Slot(slot)->ButtonDown(Gamepad_MapButton(slot, GP_FACE2)));
    // Controllers took the slots in attach order, so index 2 is the one in slot 3.
    pads.Detach(attached[2]);
    Frame();
    EXPECT_EQ(TakePadEvents(), Events({"gamepad lost 3"}));
    // The frame that reports the loss does not refill the slot; the waiting controller gets it one
    // frame later.
    Frame();
    EXPECT_EQ(TakePadEvents(), Events({"gamepad discovered 3"}));
    // The button went down before this controller had a slot. It reads as down at once because the
    // values come from the device's present state, not from press events.
    EXPECT_TRUE(Slot(3)->ButtonDown(Gamepad_MapButton(3, GP_FACE2)));
}

TEST_F(Gamepads, AJoystickWithoutAControllerLayoutIsUnrecognisedAndFrozen) {
    const int wheel = pads.Attach("Wheel", false);
    Gamepad_Init();
    Frame();
    EXPECT_EQ(TakePadEvents(), Events({"gamepad discovered 1"}));
    EXPECT_STREQ(Slot(1)->m_description, "Unrecognised Controller");
    // The slot is connected but has no kind, so named constants map to -1 for it.
    EXPECT_EQ(GamepadControllerKind[1], GAMEPAD_KIND_NONE);
    EXPECT_EQ(Gamepad_MapButton(1, GP_FACE1), -1);
    // Pressed by raw joystick number, since this device has no controller layout. The slot's value
    // must stay 0 all the same.
    SDL_JoystickSetVirtualButton(pads.sticks[static_cast<size_t>(wheel)], 0, 1);
    Frame();
    EXPECT_EQ(Slot(1)->ButtonValue(0), 0.0f);
    pads.Detach(wheel);
    Frame();
    EXPECT_EQ(TakePadEvents(), Events({"gamepad lost 1"}));
}

TEST_F(Gamepads, ShutdownEmptiesTheTableAndAFrameWithoutSlotsReadsNothing) {
    pads.Attach();
    Gamepad_Init();
    // The arcade stick's slot and four controller slots.
    EXPECT_EQ(g_GamepadCount, 5);
    Frame();
    // Drops the discovery event, so that the last check covers only what happens after the
    // shutdown.
    TakePadEvents();
    Gamepad_Final();
    EXPECT_EQ(g_GamepadCount, 0);
    EXPECT_EQ(Gamepad_Get(0), nullptr);
    // The virtual controller is still attached to SDL here, but with no slots to fill the step
    // must neither touch the table nor announce anything.
    Frame();  // the input step without gamepads
    EXPECT_TRUE(TakePadEvents().empty());
}

}  // namespace
}  // namespace padtest
