// The screen layout in the running game: the resize check over the worked
// display shapes (phone and tablet, tate on and off, desktop windows) with
// the display's size answered from a table, its order of notification and
// the checks that do nothing; the layout values per build and window
// aspect; the option list's navigation, meters and drawing; bitmap digits;
// the rank staircase and the title's shadow (drawing recorded, not drawn).
#include "game/widgets/WidgetsTestSupport.h"
#include "content/Game_Assets.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

// Runs the game's own layout scripts and compares what they store, announce and draw with worked
// numbers. The tests all start from a LayoutGame, which puts fakes in place of the size, surface
// and button calls; a test then sets g_display, g_window or g_held, calls a script method by name
// and reads members, g_notified or g_drawn. Those variables are shared by the whole file and the
// recordings only grow, so they must be cleared just before the step being measured. The build
// target comes from an environment variable, which the fixture removes at both ends of its life.
ZK_VARIABLE(mName)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(CheckButton)
ZK_VARIABLE(textManager)
ZK_VARIABLE(mLocale)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_BUILTIN_VARIABLE(view_wport)
ZK_BUILTIN_VARIABLE(view_hport)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)

namespace {
// What the resize probes saw, one line per notification.
std::vector<std::string> g_notified;
// The display and window sizes the fakes answer.
double g_display[2] = {540, 960}, g_window[2] = {540, 960};
// The logical buttons held.
std::map<std::string, bool> g_held;

// Tenths as a whole number keep the expected strings short and hide floating-point noise: a camera
// width of 568.888 becomes 5689, and 180 becomes 1800.
std::string Rounded(double v) { return std::to_string(static_cast<int64_t>(std::lround(v * 10))); }
}  // namespace

// A listener or a state that notes its name and the camera and port it sees.
ZK_METHOD(LayoutTestProbe, OnResize) {
    // The camera and port are read at the moment of the call, so a recorded line also proves that
    // the new layout was in place before the notification went out.
    const zk::Value camera = fn.builtin(var::view_camera)[0];
    g_notified.push_back(widgetstest::Text(fn.self[var::mName]) + " " +
                         Rounded(fn.call(fun::camera_get_view_width, camera).Real()) + "x" +
                         Rounded(fn.call(fun::camera_get_view_height, camera).Real()) + " " +
                         Rounded(fn.builtin(var::view_wport)[0].Get().Real()) + "x" +
                         Rounded(fn.builtin(var::view_hport)[0].Get().Real()));
}
// OnResize is registered as a method of the struct, so the resizer can call the probe like any
// other listener. The single argument becomes the name that starts its lines.
ZK_CONSTRUCTOR(LayoutTestProbe) {
    fn.constructor({{var::OnResize, zkc_Method_LayoutTestProbe_OnResize}});
    fn.self[var::mName] = fn.arg(0);
}
// Builds on the game's own state constructor, so it can be pushed on the real state stack, and
// shares the probe's OnResize. The numeric argument is cut to an integer to give "state 1",
// without decimals.
ZK_CONSTRUCTOR(LayoutTestState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnResize, zkc_Method_LayoutTestProbe_OnResize}});
    fn.self[var::mName] = zk::Value::String(("state " + std::to_string(static_cast<int>(fn.arg(0).Real()))).c_str());
}
// A button missing from the map is created as false, so a test lists only the buttons it cares
// about.
ZK_SCRIPT(layout_test_check_button) { fn.ret(zk::Value::Bool(g_held[widgetstest::Text(fn.arg(0))])); }

namespace {

using namespace widgetstest;

Value Num(double v) { return Value(v); }
Value Str(const char* text) { return Value::String(text); }

// The four size fakes read the globals on each call, so a test can change the screen after the
// game has started, without installing anything again.
void DisplayW(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, g_display[0]); }
void DisplayH(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, g_display[1]); }
void WindowW(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, g_window[0]); }
void WindowH(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, g_window[1]); }
#define LAYOUTTEST_RECORDER(fname)                                                          \
    void Rec_##fname(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {          \
        detail::Record(#fname, argc, args);                                                 \
        Result_SetReal(r, 0);                                                               \
    }
LAYOUTTEST_RECORDER(surface_resize)
LAYOUTTEST_RECORDER(display_set_gui_size)
LAYOUTTEST_RECORDER(draw_sprite)
#undef LAYOUTTEST_RECORDER

// The game with the display's and window's sizes, the surface and GUI
// sizing, the plain sprite drawing and the logical buttons faked.
struct LayoutGame : Game {
    // The base Game is constructed before this body runs, so the inputManager global can already
    // be used here.
    LayoutGame() {
        detail::Replace("display_get_width", DisplayW);
        detail::Replace("display_get_height", DisplayH);
        detail::Replace("window_get_width", WindowW);
        detail::Replace("window_get_height", WindowH);
        detail::Replace("surface_resize", Rec_surface_resize);
        detail::Replace("display_set_gui_size", Rec_display_set_gui_size);
        detail::Replace("draw_sprite", Rec_draw_sprite);
        // Only this instance's CheckButton member is replaced; scripts that ask the input manager
        // for a button then get the answer from g_held.
        zk::On(zk::global[var::inputManager].Get())[var::CheckButton] =
            zk::MakeMethod(zkc_Script_layout_test_check_button);
        // These globals outlive a test, so whatever an earlier one left in them has to go.
        g_held.clear();
        g_notified.clear();
        // The environment belongs to the whole process. Without this, a desktop setting from
        // elsewhere would change the phone and tablet results.
        unsetenv("ZENTRIK_TARGET");
    }
    ~LayoutGame() { unsetenv("ZENTRIK_TARGET"); }
    Value Resizer() { return game.Find(obj::o_ScreenResizer.index); }
    void Set(const Value& holder, const char* name, const Value& v) {
        game.Call("variable_instance_set", {holder, Str(name), v});
    }
    // The resize check, as the resizer's Begin Step runs it.
    void Check() {
        // The method value is fetched from the instance and called with null instances, so it
        // works on the instance it is bound to.
        Value callee = game.Member(Resizer(), "OnResize");
        Value result = Value::Undefined();
        CallMethodValue(nullptr, nullptr, &result, 0, &callee, nullptr);
    }
    // Messages queued on the game's bus; the last one's id.
    Value Queue() { return game.Member(game.Member(game.Find(obj::o_GameManager.index), "mMessageBus"), "mEventQueue"); }
    // Tests compare this count before and after a call; the difference is the number of events
    // that call posted.
    double Queued() { return game.Call("ds_queue_size", {Queue()}).Real(); }
    double LastEvent() { return game.Member(game.Call("ds_queue_tail", {Queue()}), "evt").Real(); }
};

TEST(HarnessWidgetsLayout, TheResizeCheckLaysOutEveryWorkedShape) {
    LayoutGame g;
    const Value info = g.game.Global("osInfo");
    // The view is at least 180 wide and 320 high: 540 x 1170 gives 180 x 390, and 1920 x 1080
    // gives 568.9 x 320. In the phone and tablet rows the port is three times the view before
    // rounding. The surface has the port's sides swapped for a phone with tate on and for the
    // tablet with tate off: 750 x 1334 in tate has a 1707 x 960 port on a 960 x 1707 surface.
    struct Case {
        const char* what;
        double w, h;
        bool tablet, tate, desktop;
        const char* seen;  // camera and port, in tenths, as a state sees them
        double surface[2];
        bool longScreen;
    } cases[] = {
        {"phone 9:16", 540, 960, false, false, false, "1800x3200 5400x9600", {540, 960}, false},
        {"phone 9:19.5", 540, 1170, false, false, false, "1800x3900 5400x11700", {540, 1170}, true},
        {"phone 16:9", 1920, 1080, false, false, false, "5689x3200 17070x9600", {1707, 960}, false},
        {"phone, tate", 750, 1334, false, true, false, "5692x3200 17070x9600", {960, 1707}, false},
        {"tablet", 768, 1024, true, false, false, "4267x3200 12800x9600", {960, 1280}, false},
        {"tablet, tate", 768, 1024, true, true, false, "2400x3200 7200x9600", {720, 960}, false},
        {"aspect 0.46", 46, 100, false, false, false, "1800x3913 5400x11740", {540, 1174}, true},
        {"tall, tate", 540, 1170, false, true, false, "6933x3200 20800x9600", {960, 2080}, false},
        // Ports are stored rounded, a half to the even neighbour: 640.5 and 641.5.
        {"half down", 1281, 1920, false, false, false, "2135x3200 6400x9600", {640, 960}, false},
        {"half up", 1283, 1920, false, false, false, "2138x3200 6420x9600", {642, 960}, false},
        // Desktop: the window, scaled to its height (or, when long, its width).
        {"desktop 16:10", 1280, 800, false, false, true, "5120x3200 12800x8000", {1280, 800}, false},
        {"desktop long", 360, 1000, false, false, true, "1800x5000 3600x10000", {360, 1000}, true},
    };
    // One state serves all the rows, so each check that goes through adds one "state 1" line.
    ASSERT_TRUE(g.game.PushState("LayoutTestState", {1}));
    for (const Case& c : cases) {
        // Display and window get the same size, so a row holds whichever of the two the build
        // reads.
        g_display[0] = g_window[0] = c.w;
        g_display[1] = g_window[1] = c.h;
        if (c.desktop) setenv("ZENTRIK_TARGET", "desktop", 1);
        else unsetenv("ZENTRIK_TARGET");
        g.game.Call("ds_map_set", {info, Str("uiIdiom"), Num(c.tablet ? 1 : 0)});
        g.Set(g.Resizer(), "mTateMode", Value::Bool(c.tate));
        // A stored aspect of 0 matches no row, which forces a layout. Otherwise "tablet, tate"
        // would be skipped, because it has the same 768 x 1024 display as the row before it.
        g.Set(g.Resizer(), "mAspect", Num(0));
        g_notified.clear();
        g_drawn.clear();
        g.Check();
        // Must stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(g_notified.empty()) << c.what;
        EXPECT_EQ(g_notified.back(), std::string("state 1 ") + c.seen) << c.what;
        // One surface_resize and one display_set_gui_size are expected; the loop below holds both
        // to the same size.
        ASSERT_EQ(g_drawn.size(), 2u) << c.what;
        for (const Drawn& d : g_drawn) {
            // surface_resize takes the surface as its first argument, so its width is at index 1;
            // display_set_gui_size starts with the width.
            const size_t first = d.name == "surface_resize" ? 1 : 0;
            EXPECT_EQ(d.args[first], c.surface[0]) << c.what << " " << d.name;
            EXPECT_EQ(d.args[first + 1], c.surface[1]) << c.what << " " << d.name;
        }
        EXPECT_EQ(static_cast<bool>(g.game.Member(g.Resizer(), "mIsLongScreen")), c.longScreen) << c.what;
        // The stored aspect is that of the size as reported, even when tate turns the view: 750 /
        // 1334 stays about 0.562.
        EXPECT_NEAR(g.game.Member(g.Resizer(), "mAspect").Real(), c.w / c.h, 1e-12) << c.what;
    }
}

TEST(HarnessWidgetsLayout, ListenersHearFirstThenTheStatesFromTheBottomOnlyAfterAChange) {
    LayoutGame g;
    // The listener goes straight into the resizer's callback list, while the states below are
    // reached through the state stack.
    g.game.Call("ds_list_add", {g.game.Member(g.Resizer(), "mResizeCallbacks"),
                                New(zkc_Script_LayoutTestProbe_code, {Str("listener")})});
    // Pushed first, so state 1 is the lower of the two and is expected to hear before state 2.
    ASSERT_TRUE(g.game.PushState("LayoutTestState", {1}));
    ASSERT_TRUE(g.game.PushState("LayoutTestState", {2}));
    g_display[0] = 540;
    g_display[1] = 960;
    g.Set(g.Resizer(), "mAspect", Num(0));
    g_notified.clear();
    g.Check();
    g.Check();  // the same shape again: nobody hears
    const std::vector<std::string> once = {"listener 1800x3200 5400x9600", "state 1 1800x3200 5400x9600",
                                           "state 2 1800x3200 5400x9600"};
    EXPECT_EQ(g_notified, once);
    // A zero size is no shape: nothing changes, nobody hears.
    for (auto [w, h] : {std::pair{0.0, 960.0}, {540.0, 0.0}}) {
        g_display[0] = w;
        g_display[1] = h;
        g_notified.clear();
        g_drawn.clear();
        g.Check();
        EXPECT_TRUE(g_notified.empty()) << w << "x" << h;
        EXPECT_TRUE(g_drawn.empty()) << w << "x" << h;
        // This is 540 / 960 from the last accepted shape. The check after set_tate_mode depends on
        // it: with the same size back, the aspect has not changed.
        EXPECT_EQ(g.game.Member(g.Resizer(), "mAspect").Real(), 0.5625);
    }
    // set_tate_mode stores its argument and lays nothing out.
    g_display[0] = 540;
    g_display[1] = 960;
    g_notified.clear();
    Script(zkc_Script_set_tate_mode, {Value::Bool(true)});
    EXPECT_TRUE(static_cast<bool>(g.game.Member(g.Resizer(), "mTateMode")));
    // The aspect still matches, so the check stops early even though the tate flag is new. This is
    // why the table test above resets mAspect for each row.
    g.Check();
    EXPECT_TRUE(g_notified.empty());
    // The controls' update does nothing for a screen without them.
    Script(zkc_Script_update_basic_buttons, {Value::Undefined(), Num(1), Num(2), Num(3)});
}

TEST(HarnessWidgetsLayout, LayoutValuesFollowTheBuildAndTheWindowShape) {
    LayoutGame g;
    const Value mobile = g.game.Global("uiLayoutConfigManager");
    // Values are looked up by a string key; an unknown key gives undefined, not an error.
    auto get = [&](const Value& manager, const char* name) { return Method(g.game, manager, "GetValue", {Str(name)}); };
    EXPECT_EQ(get(mobile, "MenuStateContainerY").Real(), 40);
    EXPECT_EQ(get(mobile, "GamePlaySettingsStateOffsetY").Real(), -80);
    EXPECT_EQ(get(mobile, "CharacterSelectStateAnimOffset").Real(), 20);
    // The kind is checked as well as the value, because an int64 or a bool would compare equal to
    // a plain real.
    EXPECT_EQ(get(mobile, "MenuStateContainerHAnchor").Kind(), static_cast<uint32_t>(KIND_INT64));
    EXPECT_EQ(get(mobile, "BackgroundSelectStateDrawLabel").Kind(), static_cast<uint32_t>(KIND_BOOL));
    EXPECT_TRUE(Undefined(get(mobile, "SteamLeaderboardStateOffsetX")));
    EXPECT_TRUE(Undefined(get(mobile, "GameOverStateOffsetY")));  // stored with "State" twice
    EXPECT_EQ(get(mobile, "GameOverStateStateOffsetY").Real(), 0);
    g_window[0] = 1920;
    g_window[1] = 1080;
    Method(g.game, mobile, "OnResize");
    EXPECT_EQ(get(mobile, "MenuStateContainerX").Real(), 0);  // a phone's values never change
    // The target is set before the second manager is constructed; the first was made by the game
    // without it and keeps the phone values.
    setenv("ZENTRIK_TARGET", "desktop", 1);
    const Value desktop = New(zkc_Script_UILayoutConfigManager_code);
    // An aspect of 1.6 or more selects the wide values. 1599.995 / 1000 falls short by 0.000005
    // and still counts as wide; 1599.9 / 1000 falls short by 0.0001 and does not.
    struct Case {
        double w, h;
        double x, anchor, steam;
    } cases[] = {
        {1024, 768, 10, 2, 40},      {1920, 1080, 150, 1, -100},     {1600, 1000, 150, 1, -100},
        {1599.995, 1000, 150, 1, -100},  // within the comparison's tolerance of 1.6
        {1599.9, 1000, 10, 2, 40},
    };
    for (const Case& c : cases) {
        g_window[0] = c.w;
        g_window[1] = c.h;
        Method(g.game, desktop, "OnResize");
        EXPECT_EQ(get(desktop, "MenuStateContainerX").Real(), c.x) << c.w;
        EXPECT_EQ(get(desktop, "MenuStateContainerHAnchor").Real(), c.anchor) << c.w;
        EXPECT_EQ(get(desktop, "SteamLeaderboardStateOffsetX").Real(), c.steam) << c.w;
        EXPECT_EQ(get(desktop, "MenuStateContainerY").Real(), 55) << c.w;
    }
    EXPECT_EQ(get(desktop, "GameOverStateStateOffsetY").Real(), 16);
    EXPECT_FALSE(static_cast<bool>(get(desktop, "BackgroundSelectStateDrawLabel")));
}

TEST(HarnessWidgetsLayout, TheHighlightWrapsToTheFarEndAndEveryMovePostsTheEvent) {
    LayoutGame g;
    const Value list = New(zkc_Script_SelectableOptionsContainer_code, {Num(100), Num(200)});
    // The second option has an empty tag on purpose. It shares that tag with the untagged fourth
    // one, which the lookup further down makes use of.
    for (const char* tag : {"a", "", "c"}) {
        EXPECT_TRUE(Undefined(Method(g.game, list, "AddOption", {Str(tag), Value::Undefined(), Str(tag)})));
    }
    Method(g.game, list, "AddOption", {Str("d"), Value::Undefined()});  // no tag: ""
    // Gives one character per option, top to bottom, so "1000" also proves that no second option
    // is lit. The loop expects exactly four options.
    auto highlighted = [&] {
        std::string out;
        const Value elements = g.game.Member(list, "elements");
        for (int i = 0; i < 4; ++i)
            out += static_cast<bool>(g.game.Member(g.game.Call("ds_list_find_value", {elements, Num(i)}),
                                                   "mIsHighlighted")) ? '1' : '0';
        return out;
    };
    EXPECT_EQ(highlighted(), "1000");  // the first option, when added
    // A move past an end lands on the opposite end and does not carry the remainder: from 3 by 2
    // gives 0, where a modulo of 4 would give 1.
    struct Case {
        double from, step, to;
    } cases[] = {{3, 1, 0}, {0, -1, 3}, {3, 2, 0}, {2, 2, 0}, {1, 1, 2}, {1, -1, 0}};
    for (const Case& c : cases) {
        // The starting option is set before the queue is counted, so only events from NextOption
        // enter the difference.
        Method(g.game, list, "SetOption", {Num(c.from)});
        const double before = g.Queued();
        Method(g.game, list, "NextOption", {Num(c.step)});
        EXPECT_EQ(g.game.Member(list, "mIndex").Real(), c.to) << c.from << " by " << c.step;
        EXPECT_EQ(g.Queued(), before + 1) << c.from << " by " << c.step;
        EXPECT_EQ(g.LastEvent(), 26);
    }
    EXPECT_EQ(highlighted(), "1000");
    // Options stack down 22 apart; the tag "" finds the first untagged one.
    const Value second = Method(g.game, list, "GetOptionByTag", {Str("")});
    EXPECT_EQ(Text(g.game.Member(second, "mText")), "");
    EXPECT_EQ(g.game.Call("array_get", {g.game.Member(second, "offset"), Num(1)}).Real(), 22);
    EXPECT_TRUE(Undefined(Method(g.game, list, "GetOptionByTag", {Str("zz")})));
    // A list of one: the same option loses and regains the highlight, and the event is posted.
    const Value one = New(zkc_Script_SelectableOptionsContainer_code, {Num(100), Num(200)});
    Method(g.game, one, "AddOption", {Str("only")});
    const double before = g.Queued();
    // With one option, index 0 plus 1 wraps back to 0, so the option left and the option entered
    // are the same. Clearing the highlight after setting it would leave it dark.
    Method(g.game, one, "NextOption", {Num(1)});
    EXPECT_EQ(g.Queued(), before + 1);
    EXPECT_TRUE(static_cast<bool>(g.game.Member(Method(g.game, one, "GetOptionByTag", {Str("")}), "mIsHighlighted")));
    // The options are kept in a ds_list, which the runtime does not collect by itself, so the test
    // ends with an explicit Cleanup.
    Method(g.game, list, "Cleanup");
    Method(g.game, one, "Cleanup");
}

TEST(HarnessWidgetsLayout, AHighlightedMeterSweepsWithTheUnpausedClock) {
    LayoutGame g;
    const Value list = New(zkc_Script_SelectableOptionsContainer_code, {Num(120), Num(200)});
    const Value meter = Method(g.game, list, "AddMeterOption", {Str("VOLUME"), Num(0.5), Str("vol")});
    Method(g.game, list, "AddOption", {Str("BACK")});
    const Value back = g.game.Call("ds_list_find_value", {g.game.Member(list, "elements"), Num(1)});
    // Progress moves by dt2 in the held direction: 0.5 with right held for 0.1 gives 0.6, and both
    // buttons cancel out. Highlight 0 is the meter and 1 is BACK. In the paused row dt is 0 but
    // dt2 is 0.25, so the meter still moves to 0.75.
    struct Case {
        const char* what;
        bool left, right;
        double start, dt, dt2;
        int highlight;
        double end;
    } cases[] = {
        {"right", false, true, 0.5, 0.1, 0.1, 0, 0.6},
        {"left", true, false, 0.5, 0.1, 0.1, 0, 0.4},
        {"both", true, true, 0.5, 0.1, 0.1, 0, 0.5},
        {"right at 1", false, true, 1, 0.1, 0.1, 0, 1},
        {"paused", false, true, 0.5, 0, 0.25, 0, 0.75},
        {"not highlighted", false, true, 0.5, 0.1, 0.1, 1, 0.5},
        {"out of range", false, false, 1.5, 0.1, 0.1, 0, 1},  // clamped on a highlighted step
    };
    for (const Case& c : cases) {
        // The whole map is replaced, so no button stays held from the row before.
        g_held = {{"left", c.left}, {"right", c.right}};
        Method(g.game, list, "SetOption", {Num(c.highlight)});
        g.Set(meter, "mProgress", Num(c.start));
        g.game.SetGlobal("dt", Num(c.dt));
        g.game.SetGlobal("dt2", Num(c.dt2));
        // The clock runs on from row to row, so only its growth can be compared. It grows by dt
        // and therefore stands still in the paused row.
        const double elapsed = g.game.Member(meter, "mElapsed").Real();
        Method(g.game, list, "Update");
        EXPECT_NEAR(g.game.Member(meter, "mProgress").Real(), c.end, 1e-9) << c.what;
        EXPECT_NEAR(g.game.Member(meter, "mElapsed").Real(), elapsed + c.dt, 1e-9) << c.what;  // the wobble's clock
    }
    // The meter keeps its tag; the text option ignores the buttons; a meter
    // has nothing to select.
    EXPECT_EQ(Method(g.game, list, "GetOptionByTag", {Str("vol")}).pObj, meter.pObj);
    EXPECT_TRUE(Undefined(g.game.Member(meter, "OnSelected")));
    // Selecting the meter must be harmless although its OnSelected is undefined; BACK's unchanged
    // scale shows that the selection did not reach the other option either.
    Method(g.game, list, "SetOption", {Num(0)});
    Method(g.game, list, "SelectCurrentOption");
    EXPECT_EQ(g.game.Member(back, "mScale").Real(), 1);
    Method(g.game, list, "Cleanup");
}

TEST(HarnessWidgetsLayout, CaptionsSitInTheViewAndMetersAtTheOptionsOwnPosition) {
    LayoutGame g;
    // The view is moved off the origin so that the two kinds of position differ: something placed
    // in the view appears at x 170, something at the option's own position at 70.
    g.game.Call("camera_set_view_pos", {g.Camera(), Num(100), Num(50)});
    const Value list = New(zkc_Script_SelectableOptionsContainer_code, {Num(120), Num(200)});
    // Fills both coordinates with 10, which gives the container's left and top.
    g.Set(list, "offset", g.game.Call("array_create", {Num(2), Num(10)}));
    Method(g.game, list, "AddOption", {Str("PLAY")});
    const Value meter = Method(g.game, list, "AddMeterOption", {Str("VOLUME"), Num(0.5)});
    // Both clocks stand still, so time-driven movement cannot shift the positions compared below.
    g.game.SetGlobal("dt", Num(0));
    g.game.SetGlobal("dt2", Num(0));
    Method(g.game, list, "Update");
    g_drawn.clear();
    Method(g.game, list, "Draw");
    // Option x: the container's left (10) plus half its width (60); meter y: top 10 plus 22.
    const double x = 70, my = 32;
    EXPECT_EQ(g.game.Member(meter, "x").Real(), x);
    EXPECT_EQ(g.game.Member(meter, "y").Real(), my);
    const std::vector<Drawn> sprites = Calls("draw_sprite");
    ASSERT_EQ(sprites.size(), 2u);  // bar and knob
    EXPECT_EQ(sprites[0].args[0], spr::s_MeterBar.index);
    // The bar starts 48 left of the option's x, so it begins at 22.
    EXPECT_EQ(sprites[0].args[2], x - 48);
    EXPECT_EQ(sprites[0].args[3], my + 22);
    EXPECT_EQ(sprites[1].args[0], spr::s_MeterKnob.index);
    // The track begins 2 inside the bar and is 92 long. At progress 0.5 the knob is at 70 - 48 + 2
    // + 46 = 70, the option's own x.
    EXPECT_EQ(sprites[1].args[2], x - 48 + 2 + 0.5 * 92);
    EXPECT_EQ(sprites[1].args[3], my + 4 + 22);
    const std::vector<Drawn> ext = Calls("draw_sprite_ext");
    // Two arrows (the highlighted text option), then the fill.
    ASSERT_EQ(ext.size(), 3u);
    EXPECT_EQ(ext[0].args[0], spr::s_OptionArrow.index);
    // Argument 4 is the horizontal scale; -1 mirrors the second arrow so that the pair faces
    // opposite ways.
    EXPECT_EQ(ext[0].args[4], 1);
    EXPECT_EQ(ext[1].args[4], -1);
    EXPECT_GT(ext[0].args[2], 100);  // in the moved view
    EXPECT_EQ(ext[2].args[0], spr::s_Pixel.index);
    EXPECT_EQ(ext[2].args[2], x - 48 + 2);
    // Here the horizontal scale carries the length of the fill: half of 92 is 46.
    EXPECT_EQ(ext[2].args[4], 0.5 * 92);
    // Every text is drawn in the view: x 100 + 70.
    const std::vector<Drawn> texts = Calls("draw_text_transformed_color");
    ASSERT_FALSE(texts.empty());
    for (const Drawn& t : texts) EXPECT_NEAR(t.args[0], 170, 3);
    Method(g.game, list, "Cleanup");
}

TEST(HarnessWidgetsLayout, DigitSlotsAdvanceByTheUnscaledWidth) {
    LayoutGame g;
    const Value digits = New(zkc_Script_BitmapDigits_code);
    const double w = 7;  // the digit sprite's width
    // Frames are the decimal digits, highest first, and zero still draws one digit. 120 from x 10
    // puts digits at 10, 17 and 24 and returns 31, at scale 2 as well as at scale 1.
    struct Case {
        double value, scale;
        std::vector<double> frames;
    } cases[] = {{0, 1, {0}}, {120, 1, {1, 2, 0}}, {120, 2, {1, 2, 0}}, {0, 2, {0}}};
    // Colour and opacity are set to recognisable values, so the full argument comparison below
    // shows that both reach the draw call.
    g.Set(digits, "color", Num(255));
    g.Set(digits, "alpha", Num(0.5));
    for (const Case& c : cases) {
        g.Set(digits, "scale", Num(c.scale));
        g_drawn.clear();
        const Value end = Method(g.game, digits, "Draw", {Num(c.value), Num(10), Num(20)});
        EXPECT_EQ(end.Real(), 10 + w * c.frames.size()) << c.value << " at " << c.scale;
        const std::vector<Drawn> drawn = Calls("draw_sprite_ext");
        ASSERT_EQ(drawn.size(), c.frames.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            // In the order of draw_sprite_ext: sprite, frame, x, y, both scales, rotation, colour
            // and opacity.
            const std::vector<double> expected = {static_cast<double>(spr::s_TimerDigits.index), c.frames[i],
                                                  10 + w * i, 20, c.scale, c.scale, 0, 255, 0.5};
            EXPECT_EQ(drawn[i].args, expected) << c.value << " digit " << i;
        }
    }
}

TEST(HarnessWidgetsLayout, TheStaircaseShowsEveryEarnedRank) {
    LayoutGame g;
    // The first title comes at 5 points and another at each full ten: 57 earns 1 + 5 = 6. The
    // marker stands on the highest step, (6 - 1) * 10 = 50 to the right and 50 up, since y grows
    // downwards. Below 5 points there is no marker and the character waits in front of the stairs;
    // at 100 the marker has another frame and the character stands 18 beyond it.
    struct Case {
        double score;
        int titles;
        double marker[3];  // frame, dx, dy; frame -1: none
        double character[2];
    } cases[] = {
        {4, 0, {-1, 0, 0}, {-10, 10}},
        {5, 1, {0, 0, 0}, {0, 0}},
        {57, 6, {0, 50, -50}, {50, -50}},
        {100, 11, {1, 100, -100}, {118, -100}},
    };
    const double x = 30, y = 200;
    for (const Case& c : cases) {
        const Value rank = New(zkc_Script_RankDisplay_code, {Num(c.score)});
        g.Set(rank, "x", Num(x));
        g.Set(rank, "y", Num(y));
        g_drawn.clear();
        Method(g.game, rank, "Draw");
        const std::vector<Drawn> titles = Calls("draw_text_transformed");
        ASSERT_EQ(static_cast<int>(titles.size()), c.titles) << c.score;
        for (int i = 0; i < c.titles; ++i) {
            // Title i sits i steps up: the sixth, at i = 5, is at x 30 + 1 + 50 = 81 and y 200 + 8
            // - 50 = 158.
            EXPECT_EQ(titles[i].args[0], x + 1 + 10 * i) << c.score;
            EXPECT_EQ(titles[i].args[1], y + 8 - 10 * i) << c.score;
            EXPECT_EQ(titles[i].args[3], 0.225) << c.score;
        }
        // Colours: earned titles in copper, the highest in near-black, then white.
        std::vector<double> colours;
        for (const Drawn& d : Calls("draw_set_colour")) colours.push_back(d.args[0]);
        // One colour is set per title and the last entry is replaced by the highest title's. White
        // follows even when there are no titles, so a score of 4 expects white alone.
        std::vector<double> expected(c.titles, 3175624);
        if (c.titles) expected.back() = 1710618;
        expected.push_back(16777215);
        EXPECT_EQ(colours, expected) << c.score;
        const std::vector<Drawn> sprites = Calls("draw_sprite");
        // The board and the character are drawn for every score here, the marker only from the
        // first rank on.
        ASSERT_EQ(sprites.size(), c.marker[0] < 0 ? 2u : 3u) << c.score;
        // Order matters because later sprites cover earlier ones: the board comes first, then the
        // marker, then the character.
        EXPECT_EQ(sprites.front().args[0], spr::s_RankBoard.index);
        if (c.marker[0] >= 0) {
            EXPECT_EQ(sprites[1].args[0], spr::s_RankMarker.index);
            EXPECT_EQ(sprites[1].args[1], c.marker[0]) << c.score;
            EXPECT_EQ(sprites[1].args[2], x + c.marker[1]) << c.score;
            EXPECT_EQ(sprites[1].args[3], y + c.marker[2]) << c.score;
        }
        EXPECT_EQ(sprites.back().args[0], g.game.Call("asset_get_index", {Str("s_GeneralGingerIdle")}).Real());
        EXPECT_EQ(sprites.back().args[2], x + c.character[0]) << c.score;
        EXPECT_EQ(sprites.back().args[3], y + c.character[1]) << c.score;
    }
}

TEST(HarnessWidgetsLayout, TheTitlesShadowOnlyInTheFirstLocaleAndNothingWhenHidden) {
    LayoutGame g;
    const Value title = New(zkc_Script_TitleDisplay_code);
    EXPECT_EQ(Text(g.game.Member(title, "mText")), "DEFAULT");
    const Value manager = zk::global[var::textManager];
    // A shadow is recognised by its opacity of 0.25, the last argument of the call; the title's
    // other text draws are not counted.
    auto shadows = [&] {
        int n = 0;
        for (const Drawn& d : Calls("draw_text_transformed_color")) n += d.args.back() == 0.25;
        return n;
    };
    for (auto [locale, count] : {std::pair{0.0, 1}, {2.0, 0}, {9.0, 0}}) {
        zk::On(manager)[var::mLocale] = locale;
        g_drawn.clear();
        Method(g.game, title, "Draw");
        EXPECT_EQ(shadows(), count) << locale;
        EXPECT_FALSE(g_drawn.empty()) << locale;
    }
    // Back to the locale that does draw a shadow, so an empty recording can only come from the
    // title being hidden.
    zk::On(manager)[var::mLocale] = 0.0;
    g.Set(title, "visible", Value::Bool(false));
    g.game.SetGlobal("dt2", Num(0.5));
    g_drawn.clear();
    Method(g.game, title, "Draw");
    EXPECT_TRUE(g_drawn.empty());
    // The sway advances even while the title is hidden. One step of 0.5 on a new title gives the
    // angles 1.0 and 1.12, so the offsets are about 1.683 and 1.620.
    Method(g.game, title, "PostUpdate");
    const Value sway = g.game.Member(title, "mSway");
    EXPECT_NEAR(g.game.Call("array_get", {sway, Num(0)}).Real(), std::sin(1.0) * 2, 1e-9);
    EXPECT_NEAR(g.game.Call("array_get", {sway, Num(1)}).Real(), std::sin(1.12) * 1.8, 1e-9);
}

}  // namespace
