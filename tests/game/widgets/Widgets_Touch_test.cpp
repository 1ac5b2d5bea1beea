// The widget types in the running game, with the touch devices answered
// from the test's table (exact positions) and the text built-ins recorded:
// anchors and the container's passes, button presses over the ten devices
// (and two real fingers through the platform's input pump), the scroll box's
// drag, cancel, throw and limits, the container's touch event, the text
// button's caption, the flicker, the checkbox's area and toggles, the
// prompt's label, page turns, the slider's track and the name display at
// its start.
#include "game/widgets/WidgetsTestSupport.h"

#include "content/Game_Assets.h"

#include "IO/IO_Touch.h"
#include "Platform_Input.h"

#include <SDL.h>

#include <cmath>
#include <functional>

// Puts widgets into chosen states, runs their member functions directly and checks positions,
// flags, posted events and draws. Touches come from `g_devices`, which a step fills before it
// calls `Update`, `PostUpdate` or `DoDrag`. The hook scripts bound to widgets write short tokens
// to `g_log` or count in `g_clicks`, so one string shows both the calls and their order. These
// globals are shared by all the tests and have to be cleared before the calls they measure. One
// test leaves the table aside and runs real frames, with a game state that updates the button.
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(visible)
ZK_VARIABLE(active)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(OnClick)
ZK_VARIABLE(OnSelect)
ZK_VARIABLE(OnPageTurn)
ZK_VARIABLE(OnPageUpdate)
ZK_VARIABLE(triggerOnRelease)
ZK_VARIABLE(activateOnDrag)
ZK_VARIABLE(scale)
ZK_VARIABLE(state)
ZK_VARIABLE(isDown)
ZK_VARIABLE(isSelected)
ZK_VARIABLE(targetOffsetY)
ZK_VARIABLE(mPageIndex)
ZK_VARIABLE(mBaseOffsetX)
ZK_VARIABLE(mSlideWidth)
ZK_VARIABLE(mProgress)
ZK_VARIABLE(mSpriteScale)
ZK_VARIABLE(mSprite)
ZK_VARIABLE(dt2)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(room_height)

namespace {
std::string g_log;
int g_clicks = 0;
// Runs once, inside the next hooked update, to change a container while it is passing over its
// children.
std::function<void()> g_duringUpdate;
// Writes the letter, the number of arguments and a "u" if the first argument is undefined: "U1u "
// is an update called with one undefined argument, "U1 " one called with a real value.
void Note(const char* what, zk::Call& fn) {
    g_log += what + std::to_string(fn.argCount()) +
             (fn.argCount() > 0 && KindOf(fn.arg(0)) == KIND_UNDEFINED ? "u" : "") + " ";
}
}  // namespace

// Hooks and member functions the tests put on widgets: each notes its call.
ZK_SCRIPT(widgets_test_update) {
    Note("U", fn);
    // The callback is taken out before it runs, so a later update in the same pass does not run it
    // again.
    if (g_duringUpdate) std::exchange(g_duringUpdate, nullptr)();
}
ZK_SCRIPT(widgets_test_post_update) { Note("P", fn); }
ZK_SCRIPT(widgets_test_draw) { Note("D", fn); }
ZK_SCRIPT(widgets_test_click) { ++g_clicks; }
// The number is the argument the hook was given, which tells a step from a page index.
ZK_SCRIPT(widgets_test_turn) { g_log += "T" + std::to_string(fn.arg(0).Int()) + " "; }
ZK_SCRIPT(widgets_test_page_update) { g_log += "O "; }
// The checkbox's OnSelect: the value screens read and the state drawn.
ZK_SCRIPT(widgets_test_select) {
    // "S10 " means that `isSelected` is already true while `state` is 0 at the moment the hook
    // runs.
    g_log += "S" + std::to_string(static_cast<bool>(fn.self[var::isSelected].Get())) +
             std::to_string(fn.self[var::state].Get().Int()) + " ";
}
ZK_SCRIPT(widgets_test_room_height) { fn.builtin(var::room_height) = fn.arg(0); }

// A screen that updates the button the test keeps in the global
// `widgetsProbeButton` every step.
ZK_VARIABLE(widgetsProbeButton)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnEvent)
ZK_METHOD(WidgetsProbeState, OnUpdate) { fn.callOn(zk::global[var::widgetsProbeButton].Get(), var::Update); }
// Does nothing, so events that reach the state leave the button under test alone.
ZK_METHOD(WidgetsProbeState, OnEvent) {}
ZK_CONSTRUCTOR(WidgetsProbeState) {
    // Hands both member functions to the `GameState` constructor, which makes this a state that
    // `PushState` can start by name.
    fn.constructor(zkc_Script_GameState_code, {{var::OnUpdate, zkc_Method_WidgetsProbeState_OnUpdate},
                                               {var::OnEvent, zkc_Method_WidgetsProbeState_OnEvent}});
}

namespace {

using namespace widgetstest;

Value Num(double v) { return Value(v); }
Value Pair(double a, double b) { return widgets::Array({a, b}); }
// A member function of the test on a widget.
void Hook(const Value& widget, const zk::VariableName& member, CompiledScriptFunction function) {
    // Binds the function to the widget, so that `fn.self` inside the hook is that widget; the
    // checkbox's hook reads its fields that way.
    zk::On(widget)[member] = zk::MakeMethod(function, widget.pObj);
}
double Get(Game& g, const Value& v, const char* name) { return g.game.Member(v, name).Real(); }
// An element with a horizontal anchor (0 left, 1 centre, 2 right) and no vertical offset. Its `x`
// holds the resolved place only after an `Update`.
Value Element(double dx, int64_t hAnchor) {
    Value e = New(zkc_Script_UIElement_code);
    zk::On(e)[var::hAnchor] = zk::Int64(hAnchor);
    zk::On(e)[var::offset] = Pair(dx, 0);
    return e;
}

TEST(HarnessWidgetsTouch, ElementsResolveByAnchorsAndContainersPassOverTheirChildren) {
    Game g;
    g.game.Call("camera_set_view_size", {g.Camera(), Num(1136), Num(640)});
    struct Case {
        const char* what;
        int64_t hAnchor;
        // In a view 1136 wide the centre gives 568 - 20 = 548. From the right edge the offset
        // counts inwards: 1136 - 10 = 1126.
        double dx, x;
    } cases[] = {{"left", 0, 7, 7}, {"centre", 1, -20, 548}, {"right", 2, 10, 1126}, {"3 acts as right", 3, 10, 1126}};
    for (const Case& c : cases) {
        Value e = Element(c.dx, c.hAnchor);
        Method(g.game, e, "Update");
        EXPECT_EQ(Get(g, e, "x"), c.x) << c.what;
    }
    Value bottom = New(zkc_Script_UIElement_code);
    zk::On(bottom)[var::vAnchor] = zk::Int64(2);
    zk::On(bottom)[var::offset] = Pair(0, 10);
    Method(g.game, bottom, "Update");
    // The bottom anchor counts inwards as well: 640 - 10 = 630.
    EXPECT_EQ(Get(g, bottom, "y"), 630);
    // A centred container 200 wide in a view 1000 wide, and its children.
    g.game.Call("camera_set_view_size", {g.Camera(), Num(1000), Num(640)});
    Value box = New(zkc_Script_UIContainer_code, {Num(200), Num(100)});
    zk::On(box)[var::hAnchor] = zk::Int64(1);
    Value centred = Element(0, 1), right = Element(0, 2);
    Method(g.game, box, "AddElement", {centred});
    Method(g.game, box, "AddElement", {right});
    // One update resolves the container first and then its children, so both children can be read
    // straight after it.
    Method(g.game, box, "Update");
    // The left edge is 500 - 200 / 2 = 400; the children then stand at 400 + 100 = 500 and 400 +
    // 200 = 600.
    EXPECT_EQ(Method(g.game, box, "GetGlobalLeft").Real(), 400);
    EXPECT_EQ(Get(g, centred, "x"), 500);
    EXPECT_EQ(Get(g, right, "x"), 600);
    // Moved, it takes its children along at their next update; right-anchored, it keeps its offset inside.
    zk::On(box)[var::hAnchor] = zk::Int64(2);
    zk::On(box)[var::offset] = Pair(10, 0);
    Method(g.game, box, "Update");
    // 1000 - 10 - 200 = 790, and the right-anchored child stands at 790 + 200 = 990.
    EXPECT_EQ(Method(g.game, box, "GetGlobalLeft").Real(), 790);
    EXPECT_EQ(Get(g, right, "x"), 990);

    // Without an argument each child gets one undefined argument, Update first;
    // a child added during the pass waits for the next; twice added, twice updated.
    Value list = New(zkc_Script_UIContainer_code, {Num(100), Num(100)});
    Value a = New(zkc_Script_UIElement_code), b = New(zkc_Script_UIElement_code);
    // Both children get the same hooks, so the log shows the phase and the arguments of a call,
    // not which child it went to.
    for (const Value& child : {a, b}) {
        Hook(child, var::Update, zkc_Script_widgets_test_update);
        Hook(child, var::PostUpdate, zkc_Script_widgets_test_post_update);
        Hook(child, var::Draw, zkc_Script_widgets_test_draw);
        Method(g.game, list, "AddElement", {child});
    }
    g_log.clear();
    g_duringUpdate = [&] { Method(g.game, list, "AddElement", {a}); };
    Method(g.game, list, "Update");
    // Two children and no third token, in either phase: the child added during the first update
    // gets no `PostUpdate` in this pass either.
    EXPECT_EQ(g_log, "U1u U1u P1u P1u ");
    g_log.clear();
    Method(g.game, list, "Update", {Num(0.5)});
    // The list now holds a, b and a again, which makes three calls a phase, and the argument 0.5
    // is handed on to each.
    EXPECT_EQ(g_log, "U1 U1 U1 P1 P1 P1 ");
    // Hidden, it draws nothing but still updates.
    zk::On(list)[var::visible] = Value::Bool(false);
    g_log.clear();
    Method(g.game, list, "Draw");
    Method(g.game, list, "Update");
    EXPECT_EQ(g_log, "U1u U1u U1u P1u P1u P1u ");
    // Cleaned up, the children still resolve through it.
    Method(g.game, box, "Cleanup");
    // The same 990 as before the cleanup, so the child still finds its container's place.
    EXPECT_EQ(Method(g.game, right, "GetGlobalLeft").Real(), 990);
}

// The bus's queued messages (the frames that deliver them do not run here).
double Queued(Game& g) {
    const Value bus = g.game.Member(g.game.Find(obj::o_GameManager.index), "mMessageBus");
    // The queue only grows here, so callers compare two readings instead of expecting a fixed
    // size.
    return g.game.Call("ds_queue_size", {g.game.Member(bus, "mEventQueue")}).Real();
}

TEST(HarnessWidgetsTouch, ButtonsPressOnTheFirstHeldDeviceAndReleaseWhenNoneIsOver) {
    Game g;
    // A touch: device, where (i inside, o outside, e the far corner, E just past it), p fresh / h held.
    struct Touch {
        // With the button at (100, 100), 'i' is its origin and 'o' is (300, 300); 'e' and 'E' are
        // worked out from `GetMaxPt`.
        int device;
        char where, kind;
    };
    struct Step {
        std::vector<Touch> touches;
        // Reads as state, flags, clicks and posted events: "s1 P D T c1 e1" is state 1, pressed,
        // down and touched, with one click and one event so far. The last two add up over the
        // steps of a case, so "c1" on a later step means no further click.
        const char* want;
    };
    struct Case {
        const char* what;
        bool onRelease, onDrag;
        std::vector<Step> steps;
    } cases[] = {
        {"a fresh touch presses once",
         false,
         false,
         {{{{0, 'i', 'p'}}, "s1 P D T c1 e1"}, {{{0, 'i', 'h'}}, "s1 D T c1 e1"}, {{}, "s0 R c1 e1"}}},
        {"a click on release",
         true,
         false,
         {{{{0, 'i', 'p'}}, "s1 P D T c0 e1"}, {{{0, 'i', 'h'}}, "s1 D T c0 e1"}, {{}, "s0 R c1 e1"}}},
        {"sliding off releases", true, false, {{{{0, 'i', 'p'}}, "s1 P D T c0 e1"}, {{{0, 'o', 'h'}}, "s0 R c1 e1"}}},
        {"sliding on only touches", false, false, {{{{0, 'o', 'p'}}, "s0 c0 e0"}, {{{0, 'i', 'h'}}, "s0 T c0 e0"}}},
        {"sliding on presses with activateOnDrag",
         false,
         true,
         {{{{0, 'o', 'p'}}, "s0 c0 e0"}, {{{0, 'i', 'h'}}, "s1 P D T c1 e1"}}},
        {"device 0 held over hides device 1", false, false, {{{{0, 'i', 'h'}, {1, 'i', 'p'}}, "s0 T c0 e0"}}},
        {"device 0 held outside does not", false, false, {{{{0, 'o', 'h'}, {1, 'i', 'p'}}, "s1 P D T c1 e1"}}},
        {"the far corner is inside", false, false, {{{{3, 'e', 'p'}}, "s1 P D T c1 e1"}}},
        {"a pixel past it is not", false, false, {{{{3, 'E', 'p'}}, "s0 c0 e0"}}},
    };
    for (const Case& c : cases) {
        // A new button for each case, so no state is carried over from the case before.
        Value button = New(zkc_Script_UIButton_code, {spr::s_ButtonJump, spr::s_ButtonJumpDown});
        zk::On(button)[var::offset] = Pair(100, 100);
        zk::On(button)[var::triggerOnRelease] = Value::Bool(c.onRelease);
        zk::On(button)[var::activateOnDrag] = Value::Bool(c.onDrag);
        Hook(button, var::OnClick, zkc_Script_widgets_test_click);
        g_clicks = 0;
        g_devices = Devices{};
        // An update without touches places the button first; the corner read next and the hits of
        // the steps depend on that place.
        Method(g.game, button, "Update");
        const Value max = Method(g.game, button, "GetMaxPt");
        const double events = Queued(g);
        int n = 0;
        for (const Step& step : c.steps) {
            // Emptied at each step, so a device that the step does not list is up. That is how
            // `{}` stands for letting go.
            g_devices = Devices{};
            for (const Touch& t : step.touches) {
                const double px = t.where == 'i'   ? 100
                                  : t.where == 'o' ? 300
                                                   : zk::At(max, 0).Real() + (t.where == 'E');
                const double py = t.where == 'i'   ? 100
                                  : t.where == 'o' ? 300
                                                   : zk::At(max, 1).Real() + (t.where == 'E');
                g_devices.Hold(t.device, px, py, t.kind == 'p');
            }
            Method(g.game, button, "Update");
            std::string flags = "s" + std::to_string(g.game.Member(button, "state").Int());
            // isPressed, isDown, isReleased, isTouched as P, D, R, T.
            for (const char* f : {"isPressed", "isDown", "isReleased", "isTouched"})
                if (static_cast<bool>(g.game.Member(button, f))) flags += std::string(" ") + f[2];
            flags += " c" + std::to_string(g_clicks) + " e" + std::to_string(static_cast<int>(Queued(g) - events));
            EXPECT_EQ(flags, step.want) << c.what << ", step " << ++n;
        }
    }
    // The press posts event 51 with a new empty struct each time.
    const Value bus = g.game.Member(g.game.Find(obj::o_GameManager.index), "mMessageBus");
    // The tail is the newest message, the one posted by the last press above.
    const Value message = g.game.Call("ds_queue_tail", {g.game.Member(bus, "mEventQueue")});
    EXPECT_EQ(g.game.Member(message, "evt").Real(), 51);
    EXPECT_EQ(g.game.Call("is_struct", {g.game.Member(message, "parameters")}).Real(), 1);
    EXPECT_EQ(g.game.Call("variable_struct_names_count", {g.game.Member(message, "parameters")}).Real(), 0);
    // Scale 2 doubles the area about the origin; an inactive button follows
    // its layout but keeps its state and flags.
    Value button = New(zkc_Script_UIButton_code, {spr::s_ButtonJump, spr::s_ButtonJumpDown});
    zk::On(button)[var::offset] = Pair(100, 100);
    Method(g.game, button, "Update");
    const double right = zk::At(Method(g.game, button, "GetMaxPt"), 0).Real();
    zk::On(button)[var::scale] = 2.0;
    // The origin stays at 100 and the distance from it doubles: an edge at 110 would move to 120.
    EXPECT_EQ(zk::At(Method(g.game, button, "GetMaxPt"), 0).Real(), 100 + 2 * (right - 100));
    g_devices = Devices{};
    g_devices.Hold(0, 100, 100, true);
    Method(g.game, button, "Update");
    zk::On(button)[var::active] = Value::Bool(false);
    zk::On(button)[var::offset] = Pair(120, 100);
    // No device is down any more, which would release an active button. The inactive one moves to
    // 120 but stays in state 1 with `isPressed` set.
    g_devices = Devices{};
    Method(g.game, button, "Update");
    EXPECT_EQ(Get(g, button, "x"), 120);
    EXPECT_EQ(Get(g, button, "state"), 1);
    EXPECT_TRUE(static_cast<bool>(g.game.Member(button, "isPressed")));
}

// The text button centres its caption, then puts back the alignment and
// the colour it found (white) for whatever is drawn after it.
TEST(HarnessWidgetsTouch, TheTextButtonsCaptionLeavesTheAlignmentAsItFoundIt) {
    Game g;
    const Value button = New(zkc_Script_UITextButton_code,
                             {fnt::fnt_main, Value::String("NEXT"), spr::s_ButtonRight, spr::s_ButtonRightDown});
    struct Row {
        double halign, valign;
    };
    // The rows with 0 and 2 differ between the two axes, so putting them back swapped would fail.
    // Row 1, 1 sets 1 on both axes before the draw.
    for (const Row& row : {Row{0, 0}, Row{2, 2}, Row{0, 2}, Row{1, 1}}) {
        g.game.Call("draw_set_halign", {Num(row.halign)});
        g.game.Call("draw_set_valign", {Num(row.valign)});
        g_drawn.clear();
        Method(g.game, button, "Draw");
        EXPECT_EQ(Calls("draw_text_ext_transformed").size(), 1u) << row.halign << " " << row.valign;
        EXPECT_EQ(g.game.Call("draw_get_halign").Real(), row.halign);
        EXPECT_EQ(g.game.Call("draw_get_valign").Real(), row.valign);
        // Must hold before `back()` below, which is undefined on an empty vector.
        ASSERT_FALSE(Calls("draw_set_colour").empty());
        EXPECT_EQ(Calls("draw_set_colour").back().args[0], c_white);
    }
}

// Fingers as the window reports them, fed through the platform's input pump:
// each finger takes the lowest free touch device.
SDL_Event Finger(uint32_t type, int64_t id, float x, float y) {
    // The event starts zeroed, so fields not set here are 0. Finger positions are fractions of the
    // window, from 0 to 1, not pixels.
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(HarnessWidgetsTouch, RealFingersOnTwoDevicesMeetTheButtonsScan) {
    testsupport::GameHarness game({}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    // Lets the game run before its camera is read and moved.
    game.Frames(2);
    // A button three times its size in the middle of the view.
    const Value camera = game.Call("view_get_camera", {Num(0)});
    game.Call("camera_set_view_pos", {camera, Num(0), Num(0)});
    Value button = New(zkc_Script_UIButton_code, {spr::s_ButtonJump, spr::s_ButtonJumpDown});
    zk::On(button)[var::hAnchor] = zk::Int64(1);
    zk::On(button)[var::vAnchor] = zk::Int64(1);
    zk::On(button)[var::scale] = 3.0;
    // The probe state reads this global at every step, so it has to be set before the state is
    // pushed.
    game.SetGlobal("widgetsProbeButton", button);
    ASSERT_TRUE(game.PushState("WidgetsProbeState"));
    struct Step {
        const char* what;
        std::vector<SDL_Event> events;
        // Checked apart from the button, to show that the fingers really landed on these two
        // devices.
        int device0, device1;  // held: 1, not: 0
        const char* want;
    } steps[] = {
        {"device 0 down in a corner", {Finger(SDL_FINGERDOWN, 1, 0.02f, 0.02f)}, 1, 0, "s0"},
        {"device 0 slides on", {Finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f)}, 1, 0, "s0 T"},
        {"device 1 touches down on it: the scan stopped at device 0", {Finger(SDL_FINGERDOWN, 2, 0.52f, 0.5f)}, 1, 1, "s0 T"},
        {"device 0 slides off, device 1 lifts", {Finger(SDL_FINGERMOTION, 1, 0.02f, 0.02f), Finger(SDL_FINGERUP, 2, 0.52f, 0.5f)}, 1, 0, "s0"},
        {"device 1 touches down again: pressed", {Finger(SDL_FINGERDOWN, 3, 0.52f, 0.5f)}, 1, 1, "s1 P D T"},
    };
    // The steps build on each other: finger 1 stays down from the first to the last, and finger 3
    // takes device 1, which finger 2 gave up.
    for (const Step& step : steps) {
        // Events go in first, the poll turns them into device states, and the frame then lets the
        // state update the button; in another order the button would see the touches of the step
        // before.
        Input_HandleEvents(step.events.data(), step.events.size());
        Touch_Poll();
        game.Frames(1);
        EXPECT_EQ(static_cast<int>(game.Call("device_mouse_check_button", {Num(0), Num(1)}).Real()), step.device0)
            << step.what;
        EXPECT_EQ(static_cast<int>(game.Call("device_mouse_check_button", {Num(1), Num(1)}).Real()), step.device1)
            << step.what;
        std::string flags = "s" + std::to_string(game.Member(button, "state").Int());
        for (const char* f : {"isPressed", "isDown", "isReleased", "isTouched"})
            if (static_cast<bool>(game.Member(button, f))) flags += std::string(" ") + f[2];
        EXPECT_EQ(flags, step.want) << step.what;
    }
    // Fingers 1 and 3 are never lifted, so the touch devices are cleared here for what runs next.
    Touch_Reset();
}

TEST(HarnessWidgetsTouch, TheScrollBoxDragsCancelsThrowsAndKeepsItsLimits) {
    Game g;
    // A room 1000 high gives the throw below round numbers.
    Script(zkc_Script_widgets_test_room_height, {Num(1000)});
    auto box = [&](double height, int64_t vAnchor) {
        Value b = New(zkc_Script_UIVerticalScrollBox_code, {Num(100), Num(height)});
        zk::On(b)[var::vAnchor] = zk::Int64(vAnchor);
        return b;
    };
    auto target = [&](const Value& b) { return Get(g, b, "targetOffsetY"); };
    // Held still, then 2 and 3 pixels a step: only the 3-pixel step cancels the button.
    Value scroll = box(2000, 0);
    Value button = New(zkc_Script_UIButton_code, {spr::s_ButtonJump, spr::s_ButtonJumpDown});
    Method(g.game, scroll, "AddElement", {button});
    // Put into the pressed state by hand, since only `DoDrag` runs here and the button itself gets
    // no update.
    zk::On(button)[var::state] = zk::Int64(1);
    zk::On(button)[var::isDown] = Value::Bool(true);
    struct Step {
        double y;
        bool fresh;
        // `target` adds up the whole drag, 2 + 3 = 5, while `drag` is the last step alone. The
        // button is cancelled by that single step, not by the sum.
        double target, drag, buttonState;
    } steps[] = {{500, true, 0, 0, 1}, {502, false, 2, 2, 1}, {505, false, 5, 3, 0}};
    for (const Step& s : steps) {
        g_devices = Devices{};
        g_devices.Hold(0, 50, s.y, s.fresh);
        Method(g.game, scroll, "DoDrag", {Num(0)});
        EXPECT_EQ(target(scroll), s.target) << s.y;
        EXPECT_EQ(Get(g, scroll, "dragAmt"), s.drag) << s.y;
        EXPECT_EQ(Get(g, button, "state"), s.buttonState) << s.y;
    }
    // Bottom-anchored content moves down with the finger.
    Value bottom = box(600, 2);
    g_devices = Devices{};
    // The fresh press fixes the start at 500; the second call then measures 10 pixels from it.
    g_devices.Hold(0, 50, 500, true);
    Method(g.game, bottom, "DoDrag", {Num(0)});
    g_devices.Hold(0, 50, 510, false);
    Method(g.game, bottom, "DoDrag", {Num(0)});
    // An offset from the bottom counts upwards, so moving down by 10 takes 10 away.
    EXPECT_EQ(target(bottom), -10);
    // The throw on release: the cube of twice the lag over the room height.
    struct Throw {
        // From rest at 0 the lag is the target itself. 100 gives 100 + 100 * 0.2^3 = 100.8, and
        // -500 gives -500 - 500 * 1^3 = -1000. A throw alone would bring the last row to 50.05;
        // its limit makes that 100.
        double height, target, want;
    } throws[] = {{2000, 0, 0}, {2000, 100, 100.8}, {2000, -500, -1000}, {100, 50, 100}};  // the last: the soft limit
    for (const Throw& t : throws) {
        Value b = box(t.height, 0);
        zk::On(b)[var::targetOffsetY] = t.target;
        g_devices = Devices{};
        // The throw belongs to the step in which device 0 is let go, so a lifted device is set up
        // instead of a held one.
        g_devices.Lift(0);
        Method(g.game, b, "DoDrag", {Num(0)});
        EXPECT_NEAR(target(b), t.want, 1e-9) << t.target;
    }
    // Easing at 60 steps a second covers a sixth of the way.
    Value eased = box(2000, 0);
    zk::On(eased)[var::targetOffsetY] = 60.0;
    g_devices = Devices{};
    Method(g.game, eased, "Update", {Num(1.0 / 60)});
    // From 0 towards 60, a sixth of the way is 10.
    EXPECT_NEAR(zk::At(g.game.Member(eased, "offset"), 1).Real(), 10, 1e-9);
    // Sets the room height to 320 again, away from the 1000 used for the scroll box.
    Script(zkc_Script_widgets_test_room_height, {Num(320)});

    // The container's touch event: a press of device 0 that begins inside, edges included.
    Value watched = New(zkc_Script_UIContainer_code, {Num(100), Num(50)});
    // The container covers x from 10 to 110 and y from 20 to 70; the second and third cases lie on
    // its far corner and one pixel past it.
    zk::On(watched)[var::offset] = Pair(10, 20);
    Value touch = New(zkc_Script_UIContainerTouchBehavior_code, {watched});
    struct Case {
        int device;
        double x, y;
        bool fresh, posts;
    } cases[] = {{0, 10, 20, true, true},
                 {0, 110, 70, true, true},
                 {0, 111, 70, true, false},
                 {0, 50, 40, false, false},
                 {1, 50, 40, true, false}};
    for (const Case& c : cases) {
        g_devices = Devices{};
        g_devices.Hold(c.device, c.x, c.y, c.fresh);
        const double before = Queued(g);
        Method(g.game, touch, "Update");
        // The difference is taken around this one update, so events of earlier cases do not count.
        EXPECT_EQ(Queued(g) - before, c.posts ? 1 : 0) << c.x << ", " << c.y;
    }
}

TEST(HarnessWidgetsTouch, AFlickerTogglesTenTimesInASecondAndEndsShown) {
    Game g;
    Value a = New(zkc_Script_UIElement_code), b = New(zkc_Script_UIElement_code);
    Value flicker = New(zkc_Script_UIFlickerBehavior_code, {widgets::Array({a, b})});
    // `Update` is called without an argument below; the behaviour takes its step time from this
    // global, so sixty updates make up one second.
    zk::global[var::dt2] = 1.0 / 60;
    Method(g.game, flicker, "Flicker");
    EXPECT_TRUE(static_cast<bool>(Method(g.game, flicker, "IsFlickering")));
    int toggles = 0;
    bool shown = true;
    for (int step = 0; step < 60; ++step) {
        Method(g.game, flicker, "Update");
        const bool now = static_cast<bool>(g.game.Member(a, "visible"));
        // Counts changes of visibility, not hidden steps, starting from shown.
        toggles += now != shown;
        shown = now;
        EXPECT_EQ(now, static_cast<bool>(g.game.Member(b, "visible")));
    }
    // Ten toggles in sixty steps are one every six; an even number of them ends on shown.
    EXPECT_EQ(toggles, 10);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(static_cast<bool>(Method(g.game, flicker, "IsFlickering")));
    // Stopped in the middle, everything shows at once.
    Method(g.game, flicker, "Flicker");
    // Seven steps are past the first toggle and before the second, so the elements are hidden when
    // the flicker is stopped.
    for (int step = 0; step < 7; ++step) Method(g.game, flicker, "Update");
    EXPECT_FALSE(static_cast<bool>(g.game.Member(a, "visible")));
    Method(g.game, flicker, "StopFlickering");
    EXPECT_TRUE(static_cast<bool>(g.game.Member(a, "visible")));
}

TEST(HarnessWidgetsTouch, TheCheckboxTogglesOnTheFirstHeldDeviceInsideItsArea) {
    Game g;
    auto make = [&] {
        Value box = New(zkc_Script_UICheckbox_code, {spr::s_CheckboxEmpty, spr::s_CheckboxTicked});
        zk::On(box)[var::offset] = Pair(100, 50);
        zk::On(box)[var::scale] = 4.0;
        Hook(box, var::OnSelect, zkc_Script_widgets_test_select);
        // Devices are emptied so that this first update only places the box. A case has to set its
        // touches after calling this, or they would be lost.
        g_devices = Devices{};
        Method(g.game, box, "Update");
        return box;
    };
    Value box = make();
    const Value min = Method(g.game, box, "GetMinPt"), max = Method(g.game, box, "GetMaxPt");
    // The area reaches 32 pixels from the offset (100, 50) to each side at scale 4: 68 to 132
    // across and 18 to 82 down.
    EXPECT_EQ(zk::At(min, 0).Real(), 68);
    EXPECT_EQ(zk::At(min, 1).Real(), 18);
    EXPECT_EQ(zk::At(max, 0).Real(), 132);
    EXPECT_EQ(zk::At(max, 1).Real(), 82);
    struct Case {
        const char* what;
        std::function<void()> touches;
        const char* log;
    } cases[] = {
        {"a press inside", [] { g_devices.Hold(0, 100, 50, true); }, "S10 "},
        {"a press on the far corner", [] { g_devices.Hold(2, 132, 82, true); }, "S10 "},
        {"device 0 held inside hides device 1",
         [] { g_devices.Hold(0, 100, 50, false), g_devices.Hold(1, 90, 40, true); }, ""},
        {"device 0 held outside does not", [] { g_devices.Hold(0, 10, 10, false), g_devices.Hold(1, 90, 40, true); },
         "S10 "},
    };
    for (const Case& c : cases) {
        // A new box for each case, because a press that counts would leave the box ticked for the
        // next.
        Value fresh = make();
        c.touches();
        g_log.clear();
        Method(g.game, fresh, "Update");
        EXPECT_EQ(g_log, c.log) << c.what;
    }
    // Held on, nothing more; SetSelected sets both silently.
    g_log.clear();
    g_devices = Devices{};
    g_devices.Hold(0, 100, 50, true);
    Method(g.game, box, "Update");
    // From here the same finger is no longer a fresh press, and the second update adds nothing to
    // the log.
    g_devices.Settle();
    Method(g.game, box, "Update");
    EXPECT_EQ(g_log, "S10 ");
    // `state` takes the truth of the value, where 0.7 is true and 0.3 false, while `isSelected`
    // keeps the number as it was given.
    for (auto [value, state] : {std::pair{0.7, 1.0}, {0.3, 0.0}}) {
        Method(g.game, box, "SetSelected", {Num(value)});
        EXPECT_EQ(Get(g, box, "state"), state);
        EXPECT_EQ(Get(g, box, "isSelected"), value);
    }
    EXPECT_EQ(g_log, "S10 ");
}

TEST(HarnessWidgetsTouch, PromptsPagesSlidersAndTheNameDisplay) {
    Game g;
    // The prompt's label ends 4 pixels left of its icon's width; centred without an icon at x + 6.
    struct Prompt {
        int64_t hAnchor;
        bool icon;
        size_t labelDraws;
        // With the icon scaled to 32 pixels the label ends at 500 - 32 - 4 = 464. The
        // left-anchored prompt draws no label, so its `labelX` is not compared.
        double labelX;
    } prompts[] = {{2, true, 9, 464}, {1, false, 9, 506}, {0, true, 0, 0}};
    for (const Prompt& p : prompts) {
        Value prompt = New(zkc_Script_UIButtonPrompt_code, {spr::s_GamepadButtons, Value::String("A")});
        if (!p.icon) zk::On(prompt)[var::mSprite] = Value::Undefined();
        zk::On(prompt)[var::mSpriteScale] = 32.0 / 24;
        zk::On(prompt)[var::hAnchor] = zk::Int64(p.hAnchor);
        // Set directly, and no update follows that would work out `x` from the anchor again.
        zk::On(prompt)[var::x] = 500.0;
        g_drawn.clear();
        Method(g.game, prompt, "Draw");
        const std::vector<Drawn> label = Calls("draw_text_transformed_color");
        ASSERT_EQ(label.size(), p.labelDraws) << p.hAnchor;
        // The last of the nine passes is the text itself, at the position without an outline
        // offset.
        if (!label.empty()) { EXPECT_NEAR(label.back().args[0], p.labelX, 1e-9) << p.hAnchor; }
    }
    // Page turns wrap to the far end; every page runs, its hook first; only the current one draws.
    Value turner = New(zkc_Script_UIPageTurner_code);
    std::vector<Value> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(Method(g.game, turner, "AddPage", {Num(100), Num(50), zk::Int64(0), zk::Int64(0), Pair(0, 0)}));
        Hook(pages.back(), var::Update, zkc_Script_widgets_test_update);
        Hook(pages.back(), var::Draw, zkc_Script_widgets_test_draw);
    }
    Hook(turner, var::OnPageTurn, zkc_Script_widgets_test_turn);
    Hook(turner, var::OnPageUpdate, zkc_Script_widgets_test_page_update);
    // The pages were added without a tag, and such a page answers to -1.
    EXPECT_TRUE(static_cast<bool>(Method(g.game, turner, "CompareCurrentPageTag", {Num(-1)})));
    struct Turn {
        // 1 + 2 = 3 is past the last page and gives 0; 1 - 2 = -1 is before the first and gives 2.
        double from, step, to;
    } turns[] = {{2, 1, 0}, {0, -1, 2}, {1, 2, 0}, {1, -2, 2}, {0, 1, 1}};
    for (const Turn& t : turns) {
        zk::On(turner)[var::mPageIndex] = t.from;
        g_log.clear();
        Method(g.game, turner, "NextPage", {Num(t.step)});
        EXPECT_EQ(Get(g, turner, "mPageIndex"), t.to) << t.from << " by " << t.step;
        // The hook is given the step as it was asked for, not the page that was reached.
        EXPECT_EQ(g_log, "T" + std::to_string(static_cast<int>(t.step)) + " ");
    }
    g_log.clear();
    Method(g.game, turner, "Update");
    Method(g.game, turner, "Draw");
    // Three pages are updated and one is drawn. The zeros show that pages are called without
    // arguments, unlike a container's children, which get one undefined argument.
    EXPECT_EQ(g_log, "O U0 O U0 O U0 D0 ");

    // A bar 200 wide: the track is 196 long and starts 98 left of x.
    Value slider = New(zkc_Script_UISlider_code);
    zk::On(slider)[var::offset] = Pair(300, 100);
    zk::On(slider)[var::mBaseOffsetX] = -100.0;
    zk::On(slider)[var::mSlideWidth] = 196.0;
    g_devices = Devices{};
    // `Update` places the slider and `PostUpdate` then places the knob and handles the drag, so
    // both have to run once before the knob is read.
    Method(g.game, slider, "Update");
    Method(g.game, slider, "PostUpdate");
    EXPECT_FALSE(static_cast<bool>(Method(g.game, slider, "IsSliding")));
    // The track starts at 300 - 98 = 202 and the slider starts full: 202 + 196 = 398.
    EXPECT_EQ(zk::At(g.game.Member(slider, "mKnobPos"), 0).Real(), 398);
    // The rows run in order on the same slider. The knob's radius is 8 and the edge does not
    // count: 406 is 8 away from 398, 405 is 7.
    struct Drag {
        const char* what;
        double x, y;
        char kind;  // p fresh, h held, r lifted
        bool sliding;
        double progress;
    } drags[] = {
        {"a press on the radius", 406, 104, 'p', false, 1},
        {"a press one pixel closer", 405, 104, 'p', true, 1},
        {"to x", 300, 200, 'h', true, 0.5},
        {"past the right end", 900, 104, 'h', true, 1},
        {"past the left end", 0, 104, 'h', true, 0},
        {"released", 0, 104, 'r', false, 0},
    };
    for (const Drag& d : drags) {
        g_devices = Devices{};
        if (d.kind == 'r')
            g_devices.Lift(0);
        else
            g_devices.Hold(0, d.x, d.y, d.kind == 'p');
        Method(g.game, slider, "PostUpdate");
        EXPECT_EQ(static_cast<bool>(Method(g.game, slider, "IsSliding")), d.sliding) << d.what;
        EXPECT_NEAR(Get(g, slider, "mProgress"), d.progress, 1e-9) << d.what;
    }
    zk::On(slider)[var::mProgress] = 1.5;
    Method(g.game, slider, "PostUpdate");
    // A progress set from outside is not clamped: 1.5 puts the knob at 202 + 294 = 496, beyond the
    // track.
    EXPECT_EQ(zk::At(g.game.Member(slider, "mKnobPos"), 0).Real(), 202 + 1.5 * 196);

    // The name display at e = 0: the main text and the newest echo.
    Value name = New(zkc_Script_NameDisplay_code);
    EXPECT_EQ(Text(g.game.Member(name, "mText")), "DEFAULT");
    // Placed by hand, and only `Draw` is called, so no time passes before the values below are
    // read.
    zk::On(name)[var::x] = 90.0;
    zk::On(name)[var::y] = 100.0;
    g_drawn.clear();
    Method(g.game, name, "Draw");
    const std::vector<Drawn> echoes = Calls("draw_text_transformed");
    ASSERT_EQ(echoes.size(), 4u);
    // The echo swings on the same curve as the main text, 0.3 behind it; at -0.3 this gives about
    // 88.41.
    EXPECT_NEAR(echoes[3].args[0], 90 + 3 * std::sin(2.2 * -0.3 + 0.1), 1e-9);
    EXPECT_NEAR(Calls("draw_set_alpha")[3].args[0], 0.8, 1e-9);
    EXPECT_NEAR(Calls("make_color_hsv")[3].args[0], 0.32, 0.005);
    const std::vector<Drawn> main = Calls("draw_text_transformed_color");
    ASSERT_EQ(main.size(), 9u);
    // The main text is the last of nine outline passes, at 90 + 3 * sin(0.1) = 90.2995.
    EXPECT_NEAR(main.back().args[0], 90.2995, 1e-4);
    EXPECT_NEAR(main.back().args[1], 100, 1e-9);
    EXPECT_NEAR(main.back().args[5], -4.987, 1e-3);
    EXPECT_NEAR(main.back().args[3], 0.65, 1e-9);
}

}  // namespace
