// The input subsystem's tables in the running game: each button map's
// sources and their edges across PostUpdate, consumption, the key
// repeater's schedule, the movement zone, rotated touch coordinates, the
// virtual joystick's worked example and the desktop prompts of each top
// state. Keys come through the keyboard built-ins, touches through the
// runtime's touch layer (as the platform pump feeds it), sticks and hats
// through readers the tests add to the manager.
#include "game/input/InputTestSupport.h"

#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "IO/IO_Touch.h"

#include <cmath>

// Eight tests, each starting its own game, set inputs by hand and compare the input code's answers
// with short strings. The scripts at the top build what a test needs inside the game: a manager,
// the controls, a layout source or a repeater. These scripts and the C++ tests share game globals:
// a test writes a reading into one, and the test's reader returns whatever it holds when asked.
// Installing a manager replaces the global one, so the tests look it up again afterwards. The
// layout source must be in place before the controls are built, and new touches need a poll before
// the frame that is to see them.
ZK_VARIABLE(testStick)
ZK_VARIABLE(testHat)
ZK_VARIABLE(testClicks)
ZK_VARIABLE(testKept)
ZK_VARIABLE(testConfig)
ZK_VARIABLE(GetConfig)
ZK_VARIABLE(buttonConfigManager)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(DefineJoyStick)
ZK_VARIABLE(DefineHat)
ZK_VARIABLE(DetectGamepads)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_add)
ZK_FUNCTION(ds_map_destroy)

ZK_DECLARE_SCRIPT(InputManager);
ZK_DECLARE_SCRIPT(set_up_input);
ZK_DECLARE_SCRIPT(set_up_input_desktop);
ZK_DECLARE_SCRIPT(UIButton);
ZK_DECLARE_SCRIPT(MovementInputZone);
ZK_DECLARE_SCRIPT(KeyRepeater);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(device_mouse_x_ext);
ZK_DECLARE_SCRIPT(adjust_button_margin);
ZK_DECLARE_SCRIPT(reset_button_margin);
ZK_DECLARE_SCRIPT(device_mouse_y_ext);
ZK_DECLARE_SCRIPT(should_switch_to_mfi_controller_mode);
ZK_DECLARE_SCRIPT(should_undo_mfi_controller_mode);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_SCRIPT(get_mfi_controller_screen_display_mode);

// Returns the global as it stands at the moment of the call, so a test moves the stick by writing
// testStick and needs no new install.
ZK_SCRIPT(test_input_stick) { fn.ret(zk::global[var::testStick]); }
ZK_SCRIPT(test_input_hat) { fn.ret(zk::global[var::testHat]); }
// Adds to the global without creating it, so a test sets testClicks to 0 before the first click
// can arrive.
ZK_SCRIPT(test_input_click) { zk::global[var::testClicks] += 1.0; }

// A fresh manager with the map (desktop when the argument is true), a pad
// listed at index 3 (none is attached there: its buttons read up), and the
// test's stick and hat readers.
ZK_SCRIPT(test_input_install) {
    // Both readings go back to rest on each install: the stick to the pair [0, 0], the hat to 0. A
    // case therefore writes its own readings after installing.
    zk::Value still = zk::NewArray();
    zk::Store(still, 0, 0.0);
    zk::Store(still, 1, 0.0);
    zk::global[var::testStick] = still;
    zk::global[var::testHat] = 0.0;
    zk::global[var::inputManager] = zk::New(fn, zkc_Script_InputManager_code);
    if (fn.arg(0)) fn.call(zkc_Script_set_up_input_desktop);
    else fn.call(zkc_Script_set_up_input);
    zk::Value manager = zk::global[var::inputManager];
    // The event is a ds_map, which the runtime does not collect, so this script creates it, lends
    // it to DetectGamepads and destroys it afterwards.
    zk::Value event = fn.call(fun::ds_map_create);
    fn.call(fun::ds_map_add, event, ZK_STR("event_type"), ZK_STR("gamepad discovered"));
    fn.call(fun::ds_map_add, event, ZK_STR("pad_index"), 3.0);
    fn.callOn(manager, var::DetectGamepads, event);
    fn.call(fun::ds_map_destroy, event);
    // The test's readers are added after the map's own set-up has run, so they join whatever
    // sources that set-up defined.
    fn.callOn(manager, var::DefineJoyStick, zk::MakeMethod(zkc_Script_test_input_stick));
    fn.callOn(manager, var::DefineHat, zk::MakeMethod(zkc_Script_test_input_hat));
}

// The controls of a screen: [left, right, jump, zone], laid out.
ZK_SCRIPT(test_input_controls) {
    // The arrows are made before the zone because its constructor takes them. The zone starts at
    // 0, 0 and gets its real place from init_basic_buttons.
    zk::Value left = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonLeft, spr::s_ButtonLeftDown);
    zk::Value right = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonRight, spr::s_ButtonRightDown);
    zk::Value jump = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonJump, spr::s_ButtonJumpDown);
    zk::Value zone = zk::New(fn, zkc_Script_MovementInputZone_code, 0.0, 0.0, left, right);
    fn.call(zkc_Script_init_basic_buttons, left, right, jump, zone);
    zk::Value all = zk::NewArray();
    zk::Store(all, 0, left);
    zk::Store(all, 1, right);
    zk::Store(all, 2, jump);
    zk::Store(all, 3, zone);
    zk::global[var::testKept] = all;  // kept from the collector
    fn.ret(all);
}
// A layout manager whose layout is the test's testConfig.
ZK_SCRIPT(test_input_config) { fn.ret(zk::global[var::testConfig]); }
ZK_SCRIPT(test_input_layouts) {
    // Has to run before the controls are built. GetConfig returns testConfig as it is when asked,
    // so one install serves a whole table of layouts as long as testConfig is rewritten before
    // each build.
    zk::global[var::buttonConfigManager] = zk::Struct{{var::GetConfig, zk::MakeMethod(zkc_Script_test_input_config)}};
}

ZK_SCRIPT(test_input_repeater) {
    zk::global[var::testKept] = zk::New(fn, zkc_Script_KeyRepeater_code);  // kept from the collector
    fn.ret(zk::global[var::testKept]);
}

namespace {

using namespace inputtest;

// Touches are fed in window points while the expected positions are in view units, so the view
// point (37, 280) is sent as (111, 840).
constexpr double kScale = 3;  // window points per view unit

struct Game {
    GameHarness game{{}, "-noaudio"};
    Game() {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // start is recorded as a failure and the test body still runs.
        EXPECT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
    }
    // Looks the global up on every call, because test_input_install puts a new manager there and a
    // handle taken earlier would still refer to the old one.
    Value Manager() { return game.Global("inputManager"); }
    // Runs one frame after the change, so on return the key's press or release edge belongs to the
    // current step. One more frame makes that edge pass.
    void Key(double key, bool down) {
        game.Call(down ? "keyboard_key_press" : "keyboard_key_release", {Value(key)});
        game.Frames(1);
    }
};

TEST(HarnessInputTables, EachMapReadsItsSourcesInTheirOrder) {
    Game g;
    // The expected text lists the buttons that answer true to anything, each with H for held, P
    // for pressed and R for released; a button with three false answers is left out. An empty
    // string means that no button reacted at all, so a row also catches a source that drives a
    // button it should not.
    struct Case {
        bool desktop;
        double key;              // held down this step (0: none)
        // An edge comes from comparing the two pairs against the 0.3 threshold. From 0 to -0.31
        // crosses it and gives left held and pressed; from -0.5 to -0.2 falls back inside it and
        // gives left released.
        double px, py, x, y;     // the stick before and now
        // The hat is a set of bits, 1 for up and 8 for left in these rows. Going from 8 to 9 keeps
        // left held without a new press and adds up as pressed; going from 8 to 0 releases left.
        double hatBefore, hat;
        bool leftRepeat;
        bool onScreenLeft;       // the on-screen left button went down
        const char* expected;
    } cases[] = {
        {false, 0, 0, 0, -0.31, 0, 0, 0, false, false, "left:HP-"},
        {false, 0, 0, 0, -0.3, 0, 0, 0, false, false, ""},         // on the threshold
        {false, 0, 0, 0, -0.300009, 0, 0, 0, false, false, ""},    // within the epsilon of it
        {false, 0, -0.5, 0, -0.2, 0, 0, 0, false, false, "left:--R"},
        {false, 0, 0, 0, 0.31, 0, 0, 0, false, false, "right:HP-"},
        {false, 0, 0, 0, 0, -0.31, 0, 0, false, false, "up:HP-"},
        {false, 0, 0, 0, 0, 0.31, 0, 0, false, false, "down:HP-"},
        {false, 0, 0, 0, 0, 0, 0, 8, false, false, "left:HP-"},
        {false, 0, 0, 0, 0, 0, 8, 9, false, false, "left:H-- up:HP-"},
        {false, 0, 0, 0, 0, 0, 8, 0, false, false, "left:--R"},
        {false, 0, 0, 0, 0, 0, 0, 0, true, false, "left:-P-"},
        {false, 0, 0, 0, 0, 0, 0, 0, false, true, "left:HP- up:HP-"},
        {false, 65, 0, 0, 0, 0, 0, 0, false, false, "left:HP-"},
        {false, 87, 0, 0, 0, 0, 0, 0, false, false, "up:HP- jump:HP-"},
        {false, 32, 0, 0, 0, 0, 0, 0, false, false, "jump:HP- select:HP- any:HP-"},
        {false, 13, 0, 0, 0, 0, 0, 0, false, false, "select:HP- any:HP-"},
        {false, 8, 0, 0, 0, 0, 0, 0, false, false, "pause:HP- quit:HP-"},  // Backspace
        {false, 9, 0, 0, 0, 0, 0, 0, false, false, ""},                    // Tab: never "includeinrandom"
        {false, 27, 0, 0, 0, 0, 0, 0, false, false, ""},
        {true, 27, 0, 0, 0, 0, 0, 0, false, false, "pause:HP- quit:HP-"},  // Escape
        {true, 8, 0, 0, 0, 0, 0, 0, false, false, ""},
        {true, 9, 0, 0, 0, 0, 0, 0, false, false, "includeinrandom:HP-"},
        {true, 32, 0, 0, 0, 0, 0, 0, false, false, "jump:HP- select:HP- any:HP-"},
        {true, 13, 0, 0, 0, 0, 0, 0, false, false, "select:HP- any:HP-"},
        {true, 0, 0, 0, -0.31, 0, 0, 0, false, false, "left:HP-"},
        {true, 0, 0, 0, -0.3, 0, 0, 0, false, false, ""},
        {true, 0, 0, 0, 0, 0, 8, 9, false, false, "left:H-- up:HP-"},
        {true, 0, 0, 0, 0, 0, 0, 0, true, false, "left:-P-"},
        {true, 0, 0, 0, 0, 0, 0, 0, false, true, ""},  // no on-screen buttons on desktop
    };
    for (const Case& c : cases) {
        // A new manager for each row keeps stored readings and consumed buttons of the row before
        // from leaking into this one.
        Script(zkc_Script_test_input_install, {Value::Bool(c.desktop)});
        // The key goes down before the readings are written because Key runs a frame. No frame
        // comes between setting the previous values below and asking for the buttons, so nothing
        // can overwrite them.
        if (c.key != 0) g.Key(c.key, true);
        Value manager = g.Manager();
        g.game.SetGlobal("testStick", Pair(c.x, c.y));
        g.game.SetGlobal("testHat", Value(c.hat));
        Set(g.game, manager, "mJoystickPrevValues", Pair(c.px, c.py));
        Set(g.game, manager, "mHatPrevValue", Value(c.hatBefore));
        g.game.SetGlobal("leftRepeatPress", Value::Bool(c.leftRepeat));
        Value button = Value::Undefined();
        if (c.onScreenLeft) {
            button = zk::NewStruct();
            Set(g.game, button, "isDown", Value::Bool(true));
            Set(g.game, button, "isPressed", Value::Bool(true));
            Set(g.game, button, "isReleased", Value::Bool(false));
        }
        // Rows without an on-screen press store undefined here, which also covers the map's
        // behaviour when the screen has no such button.
        g.game.SetGlobal("leftButton", button);
        EXPECT_EQ(Buttons(g.game), c.expected) << (c.desktop ? "desktop" : "mobile") << " key " << c.key << " stick "
                                               << c.x << ", " << c.y << " hat " << c.hatBefore << " -> " << c.hat;
        g.game.SetGlobal("leftRepeatPress", Value::Bool(false));
        g.game.SetGlobal("leftButton", Value::Undefined());
        if (c.key != 0) g.Key(c.key, false);
        // Key has already run the frame that carries the release edge. This further frame lets the
        // edge pass, or the next row could report the key's button as released.
        g.game.Frames(1);
    }
}

TEST(HarnessInputTables, StickAndHatEdgesLastOneStepAcrossPostUpdate) {
    Game g;
    Script(zkc_Script_test_input_install, {Value::Bool(false)});
    // Each reading is given twice in a row: the first time shows the edge, the second shows that
    // it is gone. The first four steps move only the stick, the last four only the hat, where 2 is
    // right.
    struct Step {
        double x, hat;
        const char* expected;
    } steps[] = {
        {-0.5, 0, "left:HP-"}, {-0.5, 0, "left:H--"}, {-0.2, 0, "left:--R"}, {-0.2, 0, ""},
        {0, 2, "right:HP-"},   {0, 2, "right:H--"},   {0, 0, "right:--R"},   {0, 0, ""},
    };
    for (const Step& s : steps) {
        g.game.SetGlobal("testStick", Pair(s.x, 0));
        g.game.SetGlobal("testHat", Value(s.hat));
        EXPECT_EQ(Buttons(g.game), s.expected) << s.x << " " << s.hat;
        // No frame runs in this loop, so this call alone turns the current readings into the
        // previous ones. Without it the second -0.5 would count as a press again.
        Method(g.game, g.Manager(), "PostUpdate");
    }
    // The strongest reading wins, the earlier one on a tie.
    g.game.SetGlobal("testStick", Pair(0.2, 0));
    Script(zkc_Script_test_input_install, {Value::Bool(false)});  // a second test reader after the first
    // The hat reader doubles as a second stick here: testHat holds a pair instead of hat bits, and
    // only GetJoystickValue is asked while it does.
    Method(g.game, g.Manager(), "DefineJoyStick", {zk::MakeMethod(zkc_Script_test_input_hat)});
    g.game.SetGlobal("testHat", Pair(0, -0.5));
    Value best = Method(g.game, g.Manager(), "GetJoystickValue");
    EXPECT_EQ(zk::At(best, 1).Real(), -0.5);
    g.game.SetGlobal("testStick", Pair(0.5, 0));
    g.game.SetGlobal("testHat", Pair(0, 0.5));
    best = Method(g.game, g.Manager(), "GetJoystickValue");
    // Both sticks now read 0.5, the first along x and the second along y. An x of 0.5 shows that
    // the pair came from the reader defined first.
    EXPECT_EQ(zk::At(best, 0).Real(), 0.5);
}

TEST(HarnessInputTables, AConsumedButtonStaysSilentUntilLetGoOrAskedForItsRelease) {
    Game g;
    Script(zkc_Script_test_input_install, {Value::Bool(false)});
    // Asks only for held and pressed. Asking for the release would itself end a consumption, as
    // the later lines show, and so change what is being tested.
    auto left = [&] {
        std::string out;
        out += Method(g.game, g.Manager(), "CheckButton", {Value::String("left")}) ? 'H' : '-';
        out += Method(g.game, g.Manager(), "CheckButtonPressed", {Value::String("left")}) ? 'P' : '-';
        return out;
    };
    auto consume = [&] { Method(g.game, g.Manager(), "ConsumeInput", {Value::String("left")}); };
    g.Key(65, true);
    EXPECT_EQ(left(), "HP");
    consume();
    consume();  // twice is once
    EXPECT_EQ(left(), "--");
    g.game.Frames(3);  // held through three Begin Steps
    EXPECT_EQ(left(), "--");
    g.Key(65, false);  // the Begin Step after the key is let go frees it
    g.Key(65, true);
    // Lets the new press edge pass before the button is consumed, so that the answer after the
    // consumption ends is held without pressed.
    g.game.Frames(1);
    consume();
    EXPECT_EQ(left(), "--");
    EXPECT_FALSE(Method(g.game, g.Manager(), "CheckButtonReleased", {Value::String("left")}));
    EXPECT_EQ(left(), "H-");  // asking for the release ended the consumption
    // A name never defined answers false and is ignored.
    Method(g.game, g.Manager(), "ConsumeInput", {Value::String("sideways")});
    EXPECT_FALSE(Method(g.game, g.Manager(), "CheckButton", {Value::String("sideways")}));
    g.game.Frames(1);
    // The A key is still down, so an empty map shows that left's consumption really ended with the
    // release question, and that the unknown name has no entry either.
    EXPECT_EQ(g.game.Call("ds_map_size", {g.game.Member(g.Manager(), "mConsumed")}).Real(), 0);
}

TEST(HarnessInputTables, TheRepeaterFiresAtItsIntervalsOncePerStep) {
    Game g;
    Value repeater = Script(zkc_Script_test_input_repeater);
    // Steps of 1/60 s from the press (step 0) on: the steps that repeated,
    // and which flag each raised.
    auto hold = [&](std::initializer_list<double> keys, int32_t steps) {
        for (double key : keys) g.game.Call("keyboard_key_press", {Value(key)});
        std::string fired;
        for (int32_t step = 0; step < steps; ++step) {
            g.game.Frames(1);
            // Written after the frame and just before Update, so the repeater counts exactly 1/60
            // s a step, whatever the frame itself left in dt2.
            g.game.SetGlobal("dt2", Value(1.0 / 60));
            Method(g.game, repeater, "Update");
            const bool left = static_cast<bool>(g.game.Global("leftRepeatPress"));
            const bool right = static_cast<bool>(g.game.Global("rightRepeatPress"));
            if (left || right) fired += std::to_string(step) + (left ? "L " : "R ");
        }
        for (double key : keys) g.game.Call("keyboard_key_release", {Value(key)});
        g.game.Frames(1);
        g.game.SetGlobal("dt2", Value(1.0 / 60));
        Method(g.game, repeater, "Update");  // a step with nothing held resets the schedule
        return fired;
    };
    // 0.4, 0.65, 0.85, 1.05 s, then every 0.1 s.
    EXPECT_EQ(hold({68}, 82), "24R 39R 51R 63R 69R 75R 81R ");
    // Twenty steps come to a third of a second, so the first interval is never reached.
    EXPECT_EQ(hold({68}, 20), "");                     // a tap shorter than 0.4 s
    EXPECT_EQ(hold({65, 68}, 40), "24L 39L ");         // both held: only left repeats
    EXPECT_EQ(hold({65}, 25), "24L ");                 // the schedule starts anew
}

TEST(HarnessInputTables, TheZoneDownsTheArrowOfTheFirstTouchInsideIt) {
    Game g;
    Value controls = Script(zkc_Script_test_input_controls);
    Value left = zk::At(controls, 0), right = zk::At(controls, 1), zone = zk::At(controls, 3);
    g.game.SetGlobal("testClicks", Value(0.0));
    // Both arrows share one handler, so testClicks counts the presses of the two together.
    for (const Value& arrow : {left, right}) Set(g.game, arrow, "OnClick", zk::MakeMethod(zkc_Script_test_input_click));
    const double zx = g.game.Member(zone, "x").Real(), zy = g.game.Member(zone, "y").Real();
    // The touches below are placed relative to this centre but also at fixed heights such as 100
    // and 300, so the test stops here if the zone lies elsewhere.
    ASSERT_EQ(zx, 47);
    ASSERT_EQ(zy, 280);
    // Gives the state number followed by D, P and R for down, pressed and released, so "1DP-" is
    // an arrow that went down in this step.
    auto arrow = [&](const Value& b) {
        std::string s = std::to_string(g.game.Member(b, "state").Int());
        s += g.game.Member(b, "isDown") ? 'D' : '-';
        s += g.game.Member(b, "isPressed") ? 'P' : '-';
        s += g.game.Member(b, "isReleased") ? 'R' : '-';
        return s;
    };
    int64_t next = 1;
    // Every touch gets a new id, which is returned so that later rows can move or end that same
    // touch.
    auto begin = [&](double x, double y) { Touch_Began(next++, x * kScale, y * kScale, 1); return next - 1; };
    // The order matters: the poll hands the queued touches over, the frame makes them the step's
    // input, and only then does the zone read them and set its arrows.
    auto step = [&] {
        Touch_Poll();  // as the platform's frame does before each frame
        g.game.Frames(1);
        Method(g.game, zone, "Update");
        return "L" + arrow(left) + " R" + arrow(right);
    };
    struct Act {
        const char* what;
        std::function<void()> act;
        const char* expected;
    };
    // The rows' functions capture these by reference, since the ids are still 0 when the table is
    // built and are filled in by one row for later ones to use.
    int64_t a = 0, far = 0;
    std::vector<int64_t> many;
    // The rows are one continuous story and cannot be reordered: each acts on the touches and
    // settings left by those before it, and each takes exactly one step. A touch that began
    // outside is ignored when it slides in unless activateOnDrag is set.
    const Act acts[] = {
        {"no touch", [] {}, "L0--- R0---"},
        {"a touch left of the centre", [&] { a = begin(zx - 10, zy); }, "L1DP- R0---"},
        {"held", [] {}, "L1D-- R0---"},
        {"slid right", [&] { Touch_Moved(a, (zx + 10) * kScale, zy * kScale); }, "L0--R R1DP-"},
        {"on the centre line", [&] { Touch_Moved(a, zx * kScale, zy * kScale); }, "L0--- R1D--"},
        {"slid left again", [&] { Touch_Moved(a, (zx - 10) * kScale, zy * kScale); }, "L1DP- R0--R"},
        {"lifted", [&] { Touch_Ended(a); }, "L0--R R0---"},
        {"a touch begun above the zone", [&] { far = begin(zx, 100); }, "L0--- R0---"},
        {"dragged in", [&] { Touch_Moved(far, (zx + 10) * kScale, zy * kScale); }, "L0--- R0---"},
        {"with activateOnDrag", [&] { Set(g.game, zone, "activateOnDrag", Value::Bool(true)); }, "L0--- R1DP-"},
        {"lifted", [&] { Touch_Ended(far); Set(g.game, zone, "activateOnDrag", Value::Bool(false)); }, "L0--- R0--R"},
        {"devices 2 and 5 in the zone",
         [&] {
             // Six touches begin together, so they take devices 0 to 5. Device 2 lands on the left
             // half, device 5 on the right and the others above the zone; the lower device
             // decides, so only the left arrow goes down.
             for (int i = 0; i < 6; ++i)
                 many.push_back(i == 2 ? begin(zx - 10, zy) : i == 5 ? begin(zx + 10, zy) : begin(zx, 50));
         },
         "L1DP- R0---"},
        {"all lifted", [&] { for (int64_t t : many) Touch_Ended(t); }, "L0--R R0---"},
        {"a touch in the cut strip",
         [&] {
             Value margin = g.game.Member(zone, "hitboxMargin");
             // Entry 3 is the bottom margin. The zone reaches from 205 to 355, and -60 raises its
             // lower edge to 295, so a touch at 300 is outside and one at 290 inside.
             zk::Store(margin, 3, -60.0);
             Set(g.game, zone, "hitboxMargin", margin);
             a = begin(zx - 10, 300);
         },
         "L0--- R0---"},
        {"slid above the cut", [&] { Touch_Moved(a, (zx - 10) * kScale, 290 * kScale); Set(g.game, zone, "activateOnDrag", Value::Bool(true)); }, "L1DP- R0---"},
        {"slid back into the cut strip", [&] { Touch_Moved(a, (zx - 10) * kScale, 300 * kScale); }, "L0--R R0---"},
    };
    for (const Act& act : acts) {
        act.act();
        EXPECT_EQ(step(), act.expected) << act.what;
    }
    Touch_Ended(a);
    Touch_Poll();
    // One click (and one bus event 51) per press.
    EXPECT_EQ(g.game.Global("testClicks").Real(), 6);
}

TEST(HarnessInputTables, TouchesTurnWithTheDisplay) {
    Game g;
    // This one touch stays where it is for the whole table. Only the device kind and tate mode
    // change, so any difference in the answers comes from the turning.
    Touch_Began(1, 100 * kScale, 40 * kScale, 1);
    Touch_Poll();
    g.game.Frames(1);
    Value info = g.game.Global("osInfo");
    Value resizer = g.game.Find(obj::o_ScreenResizer.index);
    // Coordinates turn only when the display is not in the device's usual position, which is tate
    // off for a phone and tate on for a tablet. With the touch at (100, 40), a phone in tate mode
    // reads (40, 80) and a tablet out of it (280, 100).
    struct Case {
        bool tablet, tate;
        double x, y;
    } cases[] = {
        {false, false, 100, 40},
        {false, true, 40, 180 - 100},  // a phone turns (X, Y) to (Y, W - X)
        {true, false, 320 - 40, 100},  // a tablet to (H - Y, X)
        {true, true, 100, 40},
    };
    for (const Case& c : cases) {
        g.game.Call("ds_map_replace", {info, Value::String("uiIdiom"), Value(c.tablet ? 1.0 : 0.0)});
        g.game.Call("variable_instance_set", {resizer, Value::String("mTateMode"), Value::Bool(c.tate)});
        EXPECT_EQ(Script(zkc_Script_device_mouse_x_ext, {Value(0.0)}).Real(), c.x) << c.tablet << c.tate;
        EXPECT_EQ(Script(zkc_Script_device_mouse_y_ext, {Value(0.0)}).Real(), c.y) << c.tablet << c.tate;
    }
    Touch_Ended(1);
    Touch_Poll();
}

TEST(HarnessInputTables, TheButtonsAreLaidOutByModeLayoutAndTateMode) {
    Game g;
    Script(zkc_Script_test_input_layouts);
    Value save = g.game.Global("saveData");
    Value resizer = g.game.Find(obj::o_ScreenResizer.index);
    // Checking the last row by hand in the 180 by 320 view: size 2 doubles the arrows' distance
    // from 42 to 84, and the x offset of 3 moves both, giving 29 and 113. The zone sits midway at
    // 71 and at 320 - 45 = 275, with twice its usual 47 by 150. Layout B mirrors the positions, so
    // the zone's 47 becomes 180 - 47 = 133.
    struct Case {
        double controls;
        bool tate;
        double size, space, arrowX, jumpX, yOffset;
        const char* expected;  // anchor, offsets of left, right, jump; the zone
    } cases[] = {
        {0, false, 1, 0, 0, 0, 0, "L 0 26 40 R 0 68 40 J 2 40 40 zone 47 280 47x150"},
        {1, false, 1, 0, 0, 0, 0, "L 2 68 40 R 2 26 40 J 0 40 40 zone 133 280 47x150"},
        {2, false, 1, 0, 0, 0, 0, "L 2 68 40 R 2 26 40 J 0 40 40 zone 133 280 47x150"},  // any other value is B
        {0, false, 1, 10, 0, 0, 0, "L 0 16 40 R 0 78 40 J 2 40 40 zone 47 280 47x150"},
        {1, false, 1, 10, 0, 0, 0, "L 2 78 40 R 2 16 40 J 0 40 40 zone 133 280 47x150"},
        {0, true, 1, 0, 0, 0, 5, "L 0 26 85 R 0 68 85 J 2 40 85 zone 47 235 47x150"},  // tate: base 80
        {0, false, 2, 0, 3, 4, 5, "L 0 29 45 R 0 113 45 J 2 44 45 zone 71 275 94x300"},
    };
    for (const Case& c : cases) {
        Value config = zk::NewStruct();
        for (auto [name, v] : {std::pair{"buttonSize", c.size}, {"buttonSpace", c.space}, {"buttonArrowXOffset", c.arrowX},
                               {"buttonJumpXOffset", c.jumpX}, {"buttonYOffset", c.yOffset}})
            Set(g.game, config, name, Value(v));
        g.game.SetGlobal("testConfig", config);
        Set(g.game, save, "controls", Value(c.controls));
        g.game.Call("variable_instance_set", {resizer, Value::String("mTateMode"), Value::Bool(c.tate)});
        // The controls are built again for each row, after the layout, the save and tate mode are
        // set, because the layout is worked out while they are being built.
        Value controls = Script(zkc_Script_test_input_controls);
        std::string got;
        const char* labels[] = {"L", "R", "J"};
        // Rounds to whole units, so the comparison as text does not hang on how a fraction is
        // printed.
        auto number = [](const Value& v) { return std::to_string(static_cast<int>(std::lround(v.Real()))); };
        for (int i = 0; i < 3; ++i) {
            Value button = zk::At(controls, i), offset = g.game.Member(button, "offset");
            got += std::string(labels[i]) + " " + number(g.game.Member(button, "hAnchor")) + " " +
                   number(zk::At(offset, 0)) + " " + number(zk::At(offset, 1)) + " ";
        }
        Value zone = zk::At(controls, 3);
        got += "zone " + number(g.game.Member(zone, "x")) + " " + number(g.game.Member(zone, "y")) + " " +
               number(g.game.Member(zone, "mButtonWidth")) + "x" + number(g.game.Member(zone, "mButtonHeight"));
        EXPECT_EQ(got, c.expected) << c.controls << " " << c.tate << " " << c.size << " " << c.space;
        // The arrows leave their touches to the zone; the jump button takes its own.
        EXPECT_TRUE(g.game.Member(zk::At(controls, 0), "ignoreInput"));
        EXPECT_FALSE(g.game.Member(zk::At(controls, 2), "ignoreInput"));
    }

    // The bottom margins: the zone's touch area (down to 355) ends at the
    // view's bottom less 16 (30 on a long screen); the jump button moves by
    // as much; in tate mode they stay.
    Set(g.game, save, "controls", Value(0.0));
    g.game.Call("variable_instance_set", {resizer, Value::String("mTateMode"), Value::Bool(false)});
    Value config = zk::NewStruct();
    for (const char* name : {"buttonSpace", "buttonArrowXOffset", "buttonJumpXOffset", "buttonYOffset"})
        Set(g.game, config, name, Value(0.0));
    Set(g.game, config, "buttonSize", Value(1.0));
    g.game.SetGlobal("testConfig", config);
    Value controls = Script(zkc_Script_test_input_controls);
    Value zone = zk::At(controls, 3), jump = zk::At(controls, 2);
    auto margins = [&] {
        return std::to_string(zk::At(g.game.Member(zone, "hitboxMargin"), 3).Int()) + " " +
               std::to_string(zk::At(g.game.Member(jump, "hitboxMargin"), 3).Int());
    };
    Script(zkc_Script_adjust_button_margin, {zone, jump});
    // The view ends at 320, so the limit is 320 - 16 = 304 and the margin 304 - 355 = -51. On a
    // long screen it is 290 - 355 = -65.
    EXPECT_EQ(margins(), "-51 -51");
    g.game.Call("variable_instance_set", {resizer, Value::String("mIsLongScreen"), Value::Bool(true)});
    Script(zkc_Script_adjust_button_margin, {zone, jump});
    EXPECT_EQ(margins(), "-65 -65");
    g.game.Call("variable_instance_set", {resizer, Value::String("mTateMode"), Value::Bool(true)});
    Script(zkc_Script_adjust_button_margin, {zone, jump});
    // Tate mode keeps the margins already there instead of clearing them; going back to 0 takes
    // reset_button_margin.
    EXPECT_EQ(margins(), "-65 -65");
    Script(zkc_Script_reset_button_margin, {zone, jump});
    EXPECT_EQ(margins(), "0 0");
    Script(zkc_Script_adjust_button_margin, {zone, Value::Undefined()});
    g.game.Call("variable_instance_set", {resizer, Value::String("mTateMode"), Value::Bool(false)});
    g.game.Call("variable_instance_set", {resizer, Value::String("mIsLongScreen"), Value::Bool(false)});
}

TEST(HarnessInputTables, TheControllerDisplayRulesCompareTheThreeSettings) {
    Game g;
    Value info = g.game.Global("osInfo"), save = g.game.Global("saveData"), manager = g.Manager();
    Value resizer = g.game.Find(obj::o_ScreenResizer.index);
    // A new record: the controller setting on, the player's the device's idiom.
    EXPECT_TRUE(g.game.Member(save, "backboneControllerScreenDisplay"));
    EXPECT_EQ(g.game.Member(save, "display").Real(), 0);
    // In these rows a phone switches when a controller is attached and tate mode differs from the
    // controller's setting, and counts as rendering in controller mode once they agree. With no
    // controller, it undoes the mode when tate differs from the player's own display setting.
    struct Case {
        bool tablet, attached, tate, display, controller;
        const char* expected;  // switch, undo, rendering in controller mode
    } cases[] = {
        {false, true, false, false, true, "S--"},
        {false, true, true, false, true, "--R"},   // already in the controller's mode
        {false, false, true, false, true, "-U-"},
        {false, false, false, false, true, "---"},  // already the player's own
        {false, true, true, true, false, "S--"},
        {true, true, false, false, true, "---"},    // tablets never switch
        {true, false, true, false, true, "---"},
    };
    for (const Case& c : cases) {
        g.game.Call("ds_map_replace", {info, Value::String("uiIdiom"), Value(c.tablet ? 1.0 : 0.0)});
        // The flag is written straight into the manager, so the rules are tested without any
        // controller and without a frame that might update it.
        Set(g.game, manager, "_MFiControllerAttached", Value::Bool(c.attached));
        g.game.Call("variable_instance_set", {resizer, Value::String("mTateMode"), Value::Bool(c.tate)});
        Set(g.game, save, "display", Value(c.display ? 1.0 : 0.0));
        Set(g.game, save, "backboneControllerScreenDisplay", Value::Bool(c.controller));
        std::string got;
        got += Script(zkc_Script_should_switch_to_mfi_controller_mode) ? 'S' : '-';
        got += Script(zkc_Script_should_undo_mfi_controller_mode) ? 'U' : '-';
        got += Script(zkc_Script_is_rendering_in_mfi_controller_mode) ? 'R' : '-';
        EXPECT_EQ(got, c.expected) << c.tablet << c.attached << c.tate << c.display << c.controller;
        // This answer follows the controller setting alone: it stays the same whether or not a
        // controller is attached, and on tablets too.
        EXPECT_EQ(static_cast<bool>(Script(zkc_Script_get_mfi_controller_screen_display_mode)), c.controller);
    }
    Set(g.game, manager, "_MFiControllerAttached", Value::Bool(false));
}

}  // namespace
