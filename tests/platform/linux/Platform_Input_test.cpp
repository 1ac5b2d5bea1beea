// The window's input end to end in-process: SDL events pushed on the
// offscreen video driver, pumped and polled as the shell's tick does, then a
// whole frame under a fixed clock. Each case is a table of pumps with the
// input tables and the Keyboard and Mouse events each frame saw.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/VM_ExecGC.h"
#include "IO/IO_Keyboard.h"
#include "IO/IO_Main.h"
#include "IO/IO_Touch.h"
#include "Base/Utf8.h"
#include "Platform_Input.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Run/Run_StartUp.h"
#include "Sprite/Sprite_Class.h"
#include "Timing.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace objtest {
namespace {

// Each case builds SDL events, hands them to Tick, and then reads two results: the input tables as
// the frame left them, and the log of events that the frame ran on the one loaded instance. Time
// comes from this counter alone, in microseconds, so a frame's length and the gap between two
// clicks are exactly what the case adds to it. State carries over from one Tick to the next, which
// is how a release or a double click can span several rows. Cases that need a fresh start reset
// the input modules themselves.
std::atomic<int64_t> g_now{0};
int64_t FixedClock() { return g_now.load(); }

// SDL events as the cases write them.
SDL_Event Key(SDL_Scancode scancode, bool down, bool repeat = false) {
    // Zeroed first, so a field the builder leaves unset reads as 0. The cases identify keys by
    // scancode alone, as the keycode is never filled in.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event Text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the array holds; the zeroed event supplies the terminator
    // even when the text is cut.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}
SDL_Event Button(uint8_t button, bool down, int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    // Mouse positions are window pixels, while Finger below takes fractions of the window.
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event Motion(int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event Wheel(int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    // SDL carries the wheel's travel both as a whole number and as a float; both are set so that
    // they agree whichever one is read.
    e.wheel.preciseY = static_cast<float>(y);
    return e;
}
SDL_Event Finger(uint32_t type, int64_t id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // Fractions from 0 to 1: x = 0.05 in the 640 pixel window is pixel 32.
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Fixture that puts the runner's global clock, frame rate, window size and input state into a
// known condition for each case. SDL's video subsystem is started once for the whole suite.
struct WindowInput : World {
    static void SetUpTestSuite() {
        // Must be set before the video subsystem starts, since SDL picks its driver at that
        // moment. The final 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    void SetUp() override {
        World::SetUp();
        g_now = 1000000;
        // Installed before the frame timing is reset below, so that the reset already happens
        // under the fixed clock.
        Timing_SetClock(&FixedClock);
        m_savedFps = FrameClock_GetSetFPS();
        FrameClock_SetFPS(60);
        Run_ResetFrameTiming();
        // The clock does not move while a frame runs, so both switches that concern waiting are
        // turned off and a frame does not depend on real time.
        g_FrameWaitDisabled = true;
        g_FrameTiming.waitEnabled = false;
        // Saved and switched off for the case; TearDown puts the old setting back.
        m_savedAutomatic = g_GCCollect.m_automatic;
        g_GCCollect.m_automatic = false;
        GameRunning = true;
        m_savedWidth = g_WindowWidth;
        m_savedHeight = g_WindowHeight;
        g_WindowWidth = 640;
        g_WindowHeight = 480;
        // Drops whatever is still queued from starting the video driver or from an earlier case;
        // the first Tick would otherwise poll it along with its own events.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        IO_Init();
        Touch_Reset();
        Keyboard_Reset();
        Input_Init();
    }
    void TearDown() override {
        GameRunning = false;
        g_FrameWaitDisabled = false;
        g_GCCollect.m_automatic = m_savedAutomatic;
        FrameClock_SetFPS(m_savedFps);
        Timing_SetClock(nullptr);
        g_WindowWidth = m_savedWidth;
        g_WindowHeight = m_savedHeight;
        Touch_Reset();
        IO_Init();
        World::TearDown();
    }

    // o_I: every Keyboard, Key Press, Key Release and Mouse event the cases
    // look at runs hook A; one instance with a 32 x 32 box at (100, 100).
    CInstance* LoadInput() {
        Pack::Object object;
        object.name = "o_I";
        // As the cases below show, 1 runs while some key is active, 0 when none is, and 65 is the
        // A key.
        for (int32_t k : {0, 1, 65}) {
            object.events.push_back(Event(EVENT_KEYBOARD, k, CodeA()));
            object.events.push_back(Event(EVENT_KEYPRESS, k, CodeA()));
            object.events.push_back(Event(EVENT_KEYRELEASE, k, CodeA()));
        }
        // The log keeps the order in which events ran, so the expected strings in the cases fix
        // that order as well as the set.
        for (int32_t m : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 50, 51, 52, 53, 54, 55, 56, 57, 58, 60, 61})
            object.events.push_back(Event(EVENT_MOUSE, m, CodeA()));
        EXPECT_TRUE(LoadObjects({object}));
        ObjectLists();
        CSprite* sprite = Sprite_Data(Sprite_AddEmpty());
        sprite->m_numb = 1;
        sprite->m_width = sprite->m_height = 32;
        // The box's right and bottom are inclusive: 32 pixels run from 0 to 31, so the instance at
        // (100, 100) covers 100 to 131 on both axes.
        sprite->m_bboxRight = sprite->m_bboxBottom = 31;
        CInstance* instance = Place(0, 100, 100);
        instance->i_spriteindex = 0;
        // The sprite is assigned directly to the field, so the bounding box is marked stale to be
        // worked out again from the new sprite.
        instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
        // The window the fingers report fractions of (the header set its own).
        g_WindowWidth = 640;
        g_WindowHeight = 480;
        return instance;
    }

    // One tick: the pushed events polled as the display's pump polls them,
    // then the input pump, the touch poll and one frame. The events of the
    // frame, as "type:subtype" words.
    std::string Tick(const std::vector<SDL_Event>& events) {
        // The loop copies each event because SDL_PushEvent takes a non-const pointer. It returns 1
        // when the event was queued and 0 when a filter dropped it.
        for (SDL_Event e : events) EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        SDL_Event polled;
        while (SDL_PollEvent(&polled)) Input_CollectEvent(polled);
        // Runs only after the queue is drained, so all events given to one Tick fall into the same
        // pump, even a press and its release.
        Input_PumpEvents();
        Touch_Poll();
        // Cleared just before the frame, so that the result holds only what Runner_Frame ran.
        m_log.clear();
        // One frame at 60 per second: 1000000 / 60 is 16666 whole microseconds.
        g_now += 16666;
        Runner_Frame();
        std::string out;
        for (const Ran& ran : m_log) {
            if (!out.empty()) out += ' ';
            out += std::to_string(ran.eventType) + ':' + std::to_string(ran.eventNumber);
        }
        return out;
    }
    // Only the events of one type.
    static std::string OfType(const std::string& events, int32_t type) {
        std::string out;
        // The colon is part of the prefix so that type 1 does not match type 10: from "1:4 10:2
        // 1:7", type 1 gives "4 7".
        const std::string prefix = std::to_string(type) + ':';
        size_t at = 0;
        while (at < events.size()) {
            size_t end = events.find(' ', at);
            if (end == std::string::npos) end = events.size();
            const std::string word = events.substr(at, end - at);
            // rfind with position 0 can match only at the start of the word, which makes it a
            // prefix test.
            if (word.rfind(prefix, 0) == 0) out += (out.empty() ? "" : " ") + word.substr(prefix.size());
            at = end + 1;
        }
        return out;
    }
    // The key tables of one key: "held pressed released".
    static std::string KeyRow(int32_t key) {
        // "110" is a key that went down this frame, "100" one still held, "001" one just let go.
        return std::to_string(IO_KeyDown(key)) + std::to_string(IO_KeyPressed(key)) + std::to_string(IO_KeyReleased(key));
    }
    // Button 1 is the left and 2 the right. Device 0 is the one that moves the mouse; further
    // fingers have their own devices.
    static std::string ButtonRow(int32_t button, int32_t device = 0) {
        return std::to_string(IO_ButtonDown(button, device)) + std::to_string(IO_ButtonPressed(button, device)) +
               std::to_string(IO_ButtonReleased(button, device));
    }
    static std::string LastChar() {
        // A UTF-8 character takes at most four bytes, so the zeroed buffer always keeps a
        // terminator. No last character gives the empty string.
        char text[8] = {};
        char* cursor = text;
        if (IO_GetLastChar() != 0) UTF8_Encode(&cursor, IO_GetLastChar());
        return text;
    }

    // Globals that outlive a case: SetUp stores them here and TearDown writes them back.
    double m_savedFps = 0.0;
    bool m_savedAutomatic = true;
    int32_t m_savedWidth = 0, m_savedHeight = 0;
};

TEST_F(WindowInput, KeyStrokesAsTablesOfPumps) {
    LoadInput();
    // One Tick and what must hold after it. A press and release in one pump still show as "110",
    // and the release waits for the next frame, so a quick stroke is not lost.
    struct Pump {
        std::vector<SDL_Event> events;
        int32_t key;
        const char* row;  // held pressed released of the key
        const char* text;
        // Kept apart from the text: in the shift case the last character becomes empty once the
        // keys are let go, while the text stays "A".
        const char* lastChar;
    };
    struct Case {
        const char* name;
        std::vector<Pump> pumps;
    } cases[] = {
        {"down and up in one pump: pressed, released next frame, one character",
         {{{Key(SDL_SCANCODE_A, true), Text("a"), Key(SDL_SCANCODE_A, false)}, 65, "110", "a", "a"},
          {{}, 65, "001", "a", "a"}}},
        {"shift and a",
         {{{Key(SDL_SCANCODE_LSHIFT, true), Key(SDL_SCANCODE_A, true), Text("A")}, 16, "110", "A", "A"},
          {{Key(SDL_SCANCODE_A, false), Key(SDL_SCANCODE_LSHIFT, false)}, 160, "001", "A", ""},
          {{}, 16, "000", "A", ""}}},
        {"minus is codeless and types its character",
         {{{Key(SDL_SCANCODE_MINUS, true), Text("-"), Key(SDL_SCANCODE_MINUS, false)}, 0, "000", "-", "-"}}},
        {"keypad 5",
         {{{Key(SDL_SCANCODE_KP_5, true), Text("5")}, 101, "110", "5", "5"}}},
        {"backspace on empty text",
         {{{Key(SDL_SCANCODE_BACKSPACE, true)}, 8, "110", "", ""}}},
        {"a repeated key-down types and presses nothing",
         {{{Key(SDL_SCANCODE_B, true), Text("b")}, 66, "110", "b", "b"},
          {{Key(SDL_SCANCODE_B, true, true), Text("b")}, 66, "100", "b", "b"}}},
        {"text without a key-down is a codeless stroke",
         {{{Text("\xc3\xa9")}, 0, "000", "\xc3\xa9", "\xc3\xa9"}}},
    };
    for (const Case& c : cases) {
        // Starts each case with empty text; without it the second case would read "aA" instead of
        // "A".
        IO_Init();
        int frame = 0;
        for (const Pump& pump : c.pumps) {
            Tick(pump.events);
            ++frame;
            EXPECT_EQ(KeyRow(pump.key), pump.row) << c.name << ", frame " << frame;
            EXPECT_STREQ(IO_GetKeyboardString(), pump.text) << c.name << ", frame " << frame;
            EXPECT_EQ(LastChar(), pump.lastChar) << c.name << ", frame " << frame;
        }
    }
}

TEST_F(WindowInput, TypingPastTheTextLimitRestartsFromTheLastCharacter) {
    LoadInput();
    // The text is filled to 1023 characters, so the b no longer fits. Only the last x is kept and
    // the b follows it, giving "xb".
    IO_SetKeyboardString(std::string(1023, 'x').c_str());
    Tick({Key(SDL_SCANCODE_B, true), Text("b"), Key(SDL_SCANCODE_B, false)});
    EXPECT_STREQ(IO_GetKeyboardString(), "xb");
}

TEST_F(WindowInput, AnyKeyAndNoKeyRunEveryFrame) {
    LoadInput();
    // The rows are consecutive frames of one run, so their order matters: A goes down in the
    // second, is held through the third and released in the fourth. In each column 0 runs exactly
    // when 1 does not. The codeless minus fires 1 in all three columns within a single frame,
    // since its release is not held back.
    struct Row {
        std::vector<SDL_Event> events;
        const char* keyboard;
        const char* press;
        const char* release;
    } rows[] = {
        {{}, "0", "0", "0"},
        {{Key(SDL_SCANCODE_A, true), Text("a")}, "65 1", "65 1", "0"},
        {{}, "65 1", "0", "0"},
        {{Key(SDL_SCANCODE_A, false)}, "0", "0", "65 1"},
        {{Key(SDL_SCANCODE_MINUS, true), Text("-"), Key(SDL_SCANCODE_MINUS, false)}, "1", "1", "1"},
    };
    int frame = 0;
    for (const Row& row : rows) {
        const std::string events = Tick(row.events);
        ++frame;
        EXPECT_EQ(OfType(events, EVENT_KEYBOARD), row.keyboard) << "frame " << frame;
        EXPECT_EQ(OfType(events, EVENT_KEYPRESS), row.press) << "frame " << frame;
        EXPECT_EQ(OfType(events, EVENT_KEYRELEASE), row.release) << "frame " << frame;
    }
}

TEST_F(WindowInput, MouseButtonsAsTablesOfPumps) {
    struct Pump {
        std::vector<SDL_Event> events;
        int32_t button;
        const char* row;
        const char* mouse;  // the Mouse events of the frame
        // Left at -1, the position is not checked. The cases that give 110 prove that an event at
        // x = 300 did not move the mouse.
        int32_t x = -1;     // device 0's x when given
    };
    struct Case {
        const char* name;
        std::vector<Pump> pumps;
    } cases[] = {
        {"a click in one pump",
         {{{Button(SDL_BUTTON_LEFT, true, 110, 110), Button(SDL_BUTTON_LEFT, false, 110, 110)}, 1, "110",
           "4 12 53 0 50"},
          {{}, 1, "001", "3 7 13 56"},
          {{}, 1, "000", "3"}}},
        {"right button",
         {{{Button(SDL_BUTTON_RIGHT, true, 110, 110)}, 2, "110", "5 12 54 1 51"},
          {{}, 2, "100", "1 51"},
          {{Button(SDL_BUTTON_RIGHT, false, 110, 110)}, 2, "001", "3 8 13 57"}}},
        {"a press away from the instance runs only the global events",
         {{{Button(SDL_BUTTON_LEFT, true, 10, 10)}, 1, "110", "12 53 50 11"},
          {{Button(SDL_BUTTON_LEFT, false, 10, 10)}, 1, "001", "13 56"}}},
        {"a double click reports the right button",
         {{{Button(SDL_BUTTON_LEFT, true, 110, 110), Button(SDL_BUTTON_LEFT, false, 110, 110)}, 1, "110",
           "4 12 53 0 50"},
          {{}, 1, "001", "3 7 13 56"},
          {{Button(SDL_BUTTON_LEFT, true, 110, 110), Button(SDL_BUTTON_LEFT, false, 110, 110)}, 2, "110",
           "5 12 54 1 51"}}},
        {"wheel",
         {{{Wheel(1)}, 1, "000", "3 60"}, {{Wheel(-2)}, 1, "000", "3 61"}}},
        {"a left press with the right button down is a pointer-button press: no move",
         {{{Button(SDL_BUTTON_RIGHT, true, 110, 110)}, 2, "110", "5 12 54 1 51", 110},
          {{Button(SDL_BUTTON_LEFT, true, 300, 20)}, 1, "000", "1 51", 110},
          {{Button(SDL_BUTTON_LEFT, false, 300, 20), Button(SDL_BUTTON_RIGHT, false, 300, 20)}, 2, "001", "3 8 13 57", 110}}},
        {"motion with only the right button down moves nothing",
         {{{Button(SDL_BUTTON_RIGHT, true, 110, 110)}, 2, "110", "5 12 54 1 51", 110},
          {{Motion(300, 20)}, 2, "100", "1 51", 110},
          {{Button(SDL_BUTTON_RIGHT, false, 300, 20)}, 2, "001", "3 8 13 57", 110}}},
    };
    LoadInput();
    for (const Case& c : cases) {
        IO_Init();
        Touch_Reset();
        Input_Init();
        // Uses up the enter event (10) in a frame that is not compared, so the first row of a case
        // lists only what its own events cause.
        Tick({Motion(110, 110)});  // the mouse is over the instance
        int frame = 0;
        for (const Pump& pump : c.pumps) {
            const std::string events = Tick(pump.events);
            ++frame;
            EXPECT_EQ(ButtonRow(pump.button), pump.row) << c.name << ", frame " << frame;
            EXPECT_EQ(OfType(events, EVENT_MOUSE), pump.mouse) << c.name << ", frame " << frame;
            if (pump.x >= 0) {
                EXPECT_EQ(IO_State.mouseX, pump.x) << c.name << ", frame " << frame;
            }
        }
        // The double-click case presses again two frames, about 33 milliseconds, after its first
        // click; a full second keeps the next case's first press from counting as such a second
        // click.
        g_now += 1000000;  // no double click across cases
    }
}

TEST_F(WindowInput, HoverMovesTheMouseAndEnterAndLeaveRunOnce) {
    CInstance* instance = LoadInput();
    // The instance covers 100 to 131, so only the second and third positions hit it. Entering adds
    // 10 once, leaving gives 11 once, and with the mouse elsewhere not even the no-button event 3
    // runs.
    struct Row {
        std::vector<SDL_Event> events;
        const char* mouse;
        int32_t x;
    } rows[] = {
        {{Motion(10, 20)}, "", 10},
        {{Motion(105, 120)}, "3 10", 105},
        {{Motion(106, 121)}, "3", 106},
        {{Motion(300, 20)}, "11", 300},
        {{}, "", 300},
    };
    int frame = 0;
    for (const Row& row : rows) {
        const std::string events = Tick(row.events);
        ++frame;
        EXPECT_EQ(OfType(events, EVENT_MOUSE), row.mouse) << "frame " << frame;
        EXPECT_EQ(Mouse_GetRoomX(0), row.x) << "frame " << frame;
    }
    // Looks at the low two bits only, after a quiet frame has followed the leave event; higher
    // bits are not checked.
    EXPECT_EQ(instance->m_nMouseOver & 3, 2);
}

TEST_F(WindowInput, FingersTakeTheLowestFreeDevices) {
    LoadInput();
    // Finger n lies at x = 0.05n, which is pixel 32n, so each position tells which finger it came
    // from. All share y = 0.5, pixel 240.
    std::vector<SDL_Event> down;
    for (int64_t finger = 1; finger <= 11; ++finger)
        down.push_back(Finger(SDL_FINGERDOWN, finger, 0.05f * static_cast<float>(finger), 0.5f));
    // Two fingers: devices 0 and 1, device 0 moving the mouse.
    Tick({down[0], down[1]});
    EXPECT_EQ(ButtonRow(1, 0), "110");
    EXPECT_EQ(ButtonRow(1, 1), "110");
    EXPECT_EQ(IO_State.mouseX, 32);  // 0.05 of 640
    EXPECT_EQ(IO_State.deviceX[1], 64);
    EXPECT_EQ(IO_State.mouseY, 240);
    // Nine more: the eleventh takes a record but no device.
    Tick(std::vector<SDL_Event>(down.begin() + 2, down.end()));
    for (int32_t d = 0; d < 10; ++d) EXPECT_TRUE(IO_ButtonDown(1, d)) << d;
    // (The frame's virtual-key step has consumed this frame's touch points:
    // the records tell.)
    int32_t unbound = 0;
    // Compares addresses: a record counts as bound when one of the device bindings points to it.
    // Eleven touching fingers and ten devices leave one over.
    for (const TouchRecord& r : g_TouchRecords) {
        bool bound = false;
        for (const TouchRecord* b : g_TouchDeviceBinding) bound = bound || b == &r;
        if (r.hasTouch && !bound) ++unbound;
    }
    EXPECT_EQ(unbound, 1);
    // The first lifts; a twelfth finger takes device 0 again (later than a
    // double click).
    Tick({Finger(SDL_FINGERUP, 1, 0.05f, 0.5f)});
    EXPECT_EQ(ButtonRow(1, 0), "001");
    // 0.4 seconds, so that the new touch on device 0 reads as a plain press of button 1.
    g_now += 400000;
    Tick({Finger(SDL_FINGERDOWN, 12, 0.5f, 0.25f)});
    EXPECT_EQ(ButtonRow(1, 0), "110");
    // 0.25 of 480. The eleventh finger, still down without a device, lies at 240, so 120 shows
    // that the twelfth finger got device 0 and not the waiting one.
    EXPECT_EQ(IO_State.mouseY, 120);
}

}  // namespace
}  // namespace objtest
