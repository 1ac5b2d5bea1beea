// The input state through its own feed functions: the key queue and its
// one-change-per-frame rule, the keyboard text, the key map, codes outside
// the tables, pointer devices with touches, taps and the pointer's buttons,
// the double click and what IO_Clear keeps.
#include "IO/IO_Main.h"
#include "IO/IO_Touch.h"

#include "MainThread.h"
#include "Timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

std::atomic<int64_t> g_now{0};
int64_t FakeClock() { return g_now.load(); }

struct InputStateTest : ::testing::Test {
    void SetUp() override {
        Thread_MarkMainThread();
        g_now = 0;
        Timing_SetClock(&FakeClock);
        IO_Init();
        Touch_Reset();
    }
    void TearDown() override {
        Touch_Reset();
        IO_Init();
        Timing_SetClock(nullptr);
    }
    // One tick: the touch poll, then the frame's input step.
    static void Frame() {
        Touch_Poll();
        IO_Update();
        g_now += 16666;
    }
    static std::string Keys(int32_t key) {
        return std::to_string(IO_KeyDown(key)) + std::to_string(IO_KeyPressed(key)) + std::to_string(IO_KeyReleased(key));
    }
    static std::string Buttons(int32_t button, int32_t device = 0) {
        return std::to_string(IO_ButtonDown(button, device)) + std::to_string(IO_ButtonPressed(button, device)) +
               std::to_string(IO_ButtonReleased(button, device));
    }
};

TEST_F(InputStateTest, EachKeyChangesAtMostOncePerFrame) {
    // Down, up and down again between two frames: one change per frame.
    IO_QueueKeyEvent(KEY_EVENT_DOWN, 65, 'a');
    IO_QueueKeyEvent(KEY_EVENT_UP, 65, 'a');
    IO_QueueKeyEvent(KEY_EVENT_DOWN, 65, 'a');
    IO_QueueKeyEvent(KEY_EVENT_DOWN, 66, 'b');
    const char* expected[] = {"110", "001", "110", "100"};
    for (const char* row : expected) {
        Frame();
        EXPECT_EQ(Keys(65), row);
    }
    EXPECT_STREQ(IO_GetKeyboardString(), "aba");
    EXPECT_EQ(IO_GetLastKey(), 65);
}

TEST_F(InputStateTest, TheKeyboardTextFollowsKeyDownsAndTheLastCharacterFollowsEveryEvent) {
    struct Row {
        int32_t kind, key;
        uint32_t character;
        const char* text;
        uint32_t lastChar;
    } rows[] = {
        {KEY_EVENT_DOWN, 72, 'h', "h", 'h'},
        {KEY_EVENT_UP, 72, 'h', "h", 'h'},       // the release types nothing
        {KEY_EVENT_DOWN, 160, 0, "h", 0},        // a key without a character
        {KEY_EVENT_UP, 160, 0, "h", 0},
        {KEY_EVENT_DOWN, 9, 9, "h", 9},          // below 32: not typed
        {KEY_EVENT_DOWN, 0, 0x1F600, "h\xf0\x9f\x98\x80", 0x1F600},
        {KEY_EVENT_DOWN, 8, 0, "h", 0},          // backspace
        {KEY_EVENT_DOWN, 0, 0x110000, "h", 0},   // above the code space: not typed
        {KEY_EVENT_DOWN, 0, 0xD800, "h", 0},     // a surrogate: not typed
        {KEY_EVENT_DOWN, 8, 0, "", 0},
        {KEY_EVENT_DOWN, 8, 0, "", 0},           // backspace on empty text
        {KEY_EVENT_DOWN, 8, 'a', "a", 'a'},      // code 8 with a character: typed on empty text
        {KEY_EVENT_DOWN, 8, 'b', "", 'b'},       // and a backspace on text
    };
    for (const Row& row : rows) {
        IO_QueueKeyEvent(row.kind, row.key, row.character);
        Frame();
        Frame();
        EXPECT_STREQ(IO_GetKeyboardString(), row.text) << row.key << " " << row.character;
        EXPECT_EQ(IO_GetLastChar(), row.lastChar) << row.key << " " << row.character;
    }
}

TEST_F(InputStateTest, CodesOutsideTheTablesTouchNoTable) {
    IO_KeyClear(-1);
    IO_KeyClear(256);
    EXPECT_EQ(IO_KeyMapGet(-1), -1);
    EXPECT_EQ(IO_KeyMapGet(300), 300);
    IO_KeyMapSet(-1, 65);
    IO_KeyMapSet(256, 65);
    EXPECT_FALSE(IO_KeyDown(-1));
    EXPECT_FALSE(IO_KeyboardCheck(-5));
    IO_SetCurrentKey(-1);
    IO_SetCurrentKey(256);
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    // Codes 0 and 256 and above set the codeless flags; a negative code
    // (here a key mapped onto -1) sets none. All of them type.
    struct Row {
        int32_t key;
        uint32_t character;
        uint8_t codeless;
        const char* text;
    } rows[] = {{-5, 'x', 0, "x"}, {300, 'y', 1, "xy"}, {0, 'z', 1, "xyz"}, {65, 'w', 0, "xyzw"}};
    IO_KeyMapSet(65, -1);
    for (const Row& row : rows) {
        IO_QueueKeyEvent(KEY_EVENT_DOWN, row.key, row.character);
        Frame();
        EXPECT_EQ(IO_State.codelessPressed, row.codeless) << row.key;
        EXPECT_EQ(IO_State.codelessHeld, row.codeless) << row.key;
        EXPECT_TRUE(IO_KeyboardCheck(0)) << row.key;  // no key of the tables held
        EXPECT_EQ(IO_GetLastKey(), 0) << row.key;
        EXPECT_STREQ(IO_GetKeyboardString(), row.text) << row.key;
    }
}

TEST_F(InputStateTest, TheKeyMapAppliesWhenAnEventIsQueued) {
    IO_KeyMapSet(65, 66);
    IO_QueueKeyEvent(KEY_EVENT_DOWN, 65, 'a');
    IO_KeyMapReset();
    Frame();
    EXPECT_TRUE(IO_KeyDown(66));
    EXPECT_FALSE(IO_KeyDown(65));
}

TEST_F(InputStateTest, PseudoKeysFollowTheirLeftAndRightKeys) {
    IO_QueueKeyEvent(KEY_EVENT_DOWN, KEY_LSHIFT, 0);
    IO_QueueKeyEvent(KEY_EVENT_DOWN, KEY_RSHIFT, 0);
    Frame();
    EXPECT_EQ(Keys(KEY_SHIFT), "110");
    IO_QueueKeyEvent(KEY_EVENT_UP, KEY_LSHIFT, 0);
    Frame();
    EXPECT_EQ(Keys(KEY_SHIFT), "100");  // the right shift still holds it
    IO_QueueKeyEvent(KEY_EVENT_UP, KEY_RSHIFT, 0);
    Frame();
    EXPECT_EQ(Keys(KEY_SHIFT), "001");
    IO_QueueKeyEvent(KEY_EVENT_DOWN, KEY_RCONTROL, 0);
    IO_QueueKeyEvent(KEY_EVENT_DOWN, KEY_LALT, 0);
    Frame();
    EXPECT_EQ(Keys(KEY_CONTROL) + Keys(KEY_ALT), "110110");
}

TEST_F(InputStateTest, TextPastTheLimitRestartsFromItsLastCharacter) {
    IO_SetKeyboardString(std::string(1030, 'x').c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()).size(), 1024u);
    IO_QueueKeyEvent(KEY_EVENT_DOWN, 0, 'y');
    Frame();
    EXPECT_STREQ(IO_GetKeyboardString(), "xy");
}

TEST_F(InputStateTest, TheOnScreenKeyboardTextReplacesTheTextAtTheNextStep) {
    IO_SetKeyboardString("abc");
    Frame();
    const uint32_t view[] = {'d', 'e'};
    IO_SetKeyboardTextFromView(view, 2);
    EXPECT_STREQ(IO_GetKeyboardString(), "abc");
    Frame();
    EXPECT_STREQ(IO_GetKeyboardString(), "de");
    EXPECT_EQ(IO_GetLastChar(), static_cast<uint32_t>('e'));
    EXPECT_EQ(IO_State.keyDown['e'], 0);  // the view sets no key
}

TEST_F(InputStateTest, TouchesBindTheLowestFreeDevicesAndEndAtThePoll) {
    IO_State.doubleClickEnabled = false;
    ContentScale = 2.0f;
    Touch_Began(1, 10.5, 20.25, 1);
    Touch_Began(2, 30, 40, 1);
    Frame();
    EXPECT_EQ(Buttons(1, 0) + Buttons(1, 1), "110110");
    EXPECT_EQ(IO_State.mouseX, 21);  // 10.5 x 2
    Touch_Moved(1, 10.5, 20.25);
    EXPECT_EQ(IO_State.mouseX, 20);  // the move path truncates before scaling
    Touch_Ended(1);
    Frame();
    EXPECT_EQ(Buttons(1, 0) + Buttons(1, 1), "001100");
    Touch_Began(3, 0, 0, 1);  // device 0 is free again
    Frame();
    EXPECT_EQ(Buttons(1, 0), "110");
    ContentScale = 1.0f;
}

TEST_F(InputStateTest, AnIdReusedBeforeThePollEndsItsOwnTouch) {
    // Up, down and up of one mouse button within a tick: the second press
    // has the first's id while the first still waits for the poll.
    IO_State.doubleClickEnabled = false;
    for (int32_t mask : {1, 2}) {
        Touch_Began(7, 5, 5, mask);
        Frame();
        Touch_Ended(7);
        Touch_Began(7, 9, 9, mask);
        Touch_Moved(7, 12, 12);
        Touch_Ended(7);
        for (int i = 0; i < 3; ++i) Frame();
        for (const TouchRecord& r : g_TouchRecords) EXPECT_FALSE(r.hasTouch || (r.flags & TOUCH_TAP)) << mask;
        for (int32_t d = 0; d < 2; ++d)
            EXPECT_EQ(IO_State.deviceState[d] & POINTER_BUTTON_BITS, 0) << mask << " " << d;
        if (mask == 1) {  // the move went to the second press only
            EXPECT_EQ(IO_State.deviceX[0], 5);
            EXPECT_EQ(IO_State.deviceX[1], 12);
        }
    }
}

TEST_F(InputStateTest, ATouchEndedBeforeAnyPollIsSeenAsATap) {
    IO_State.doubleClickEnabled = false;
    Touch_Began(1, 5, 5, 1);
    Touch_Ended(1);
    Frame();
    EXPECT_EQ(Buttons(1), "110");
    Frame();
    EXPECT_EQ(Buttons(1), "001");
    // The tap recogniser is refused while a touch is tracked.
    Touch_Began(2, 5, 5, 1);
    Touch_Tap(7, 7);
    Frame();
    Touch_Ended(2);
    Frame();
    Frame();
    EXPECT_EQ(Buttons(1), "000");
}

TEST_F(InputStateTest, PointerButtonsGoToDeviceZeroOnlyWhenItHasNoButtonDown) {
    IO_State.doubleClickEnabled = false;
    Touch_Began(1, 0, 0, 1);       // the primary button
    Touch_Began(2, 0, 0, 1 | 2);   // then the secondary
    Frame();
    EXPECT_EQ(Buttons(1) + Buttons(2), "110000");
    Touch_Ended(1);
    Touch_Ended(2);
    Frame();
    Frame();
    Touch_Began(3, 0, 0, 4);  // middle alone, ended before a poll saw it
    Touch_Ended(3);
    Frame();
    EXPECT_EQ(Buttons(3), "110");
    EXPECT_FALSE(IO_State.deviceState[0] & POINTER_TOUCH_BIT);
    Frame();
    EXPECT_EQ(Buttons(3), "001");
}

TEST_F(InputStateTest, AnEleventhTouchTakesNoDeviceAndASixtyFifthIsIgnored) {
    for (int64_t t = 1; t <= 11; ++t) Touch_Began(t, static_cast<double>(t), 0, 1);
    Frame();
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d) EXPECT_EQ(g_TouchPoints[d].device, d);
    EXPECT_EQ(g_TouchPoints[10].device, -1);
    EXPECT_EQ(IO_State.deviceX[9], 10);
    for (int64_t t = 12; t <= 65; ++t) Touch_Began(t, 0, 0, 1);
    int32_t held = 0;
    for (const TouchRecord& r : g_TouchRecords) held += r.hasTouch ? 1 : 0;
    EXPECT_EQ(held, 64);
}

TEST_F(InputStateTest, ASecondTouchWithinThreeTenthsOfASecondIsTheRightButton) {
    g_now = 5000000;
    struct Press {
        int64_t at;
        int32_t button;
    } presses[] = {{0, 1}, {200000, 2}, {250000, 2}, {600000, 1}};
    for (const Press& press : presses) {
        g_now = 5000000 + press.at;
        Touch_Tap(1, 1);
        Frame();
        EXPECT_TRUE(IO_ButtonPressed(press.button, 0)) << press.at;
        EXPECT_FALSE(IO_ButtonPressed(3 - press.button, 0)) << press.at;
        Frame();
    }
}

TEST_F(InputStateTest, ClearKeepsDevicesSoAHeldTouchIsHeldAgainButNotPressed) {
    IO_State.wheelAccumulator = 1.0f;
    Touch_Began(1, 0, 0, 1);
    IO_QueueKeyEvent(KEY_EVENT_DOWN, 65, 'a');
    Frame();
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelUp(1));
    IO_Clear();
    EXPECT_EQ(Buttons(1) + Keys(65), "000000");
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    Frame();
    EXPECT_EQ(Buttons(1), "100");
}

}  // namespace
