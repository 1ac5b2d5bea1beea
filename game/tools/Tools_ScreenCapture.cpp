// Screen captures at three portrait store sizes: `o_ScreenCapture` (P runs
// all three through `ScreenCaptureState`, Page Down sets the next window
// size, End captures at the size set last) and `o_SaveDataRestoration`, the
// debug tag at the left edge.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "tools/Tools.h"
#include "widgets/Widgets.h"

// Sets the window to the proportions of a store size, lets the game lay itself out, then stretches
// the post-processed surface onto an off-screen surface of the full size and saves it. `index` on
// the capturer is shared by the key handlers and the pushed state: it names the next size to set,
// so it may move on only after the window change or capture that reads it. In `ScreenCaptureState`
// a run passes through two flags, with `toUpdate` raised after a resize and `toDraw` raised one
// update later, and the GUI draw makes the capture and clears the flag. The tag drawn by
// `o_SaveDataRestoration` shares no data with the captures.
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mSurface)
ZK_VARIABLE(dimensions)
ZK_VARIABLE(aspects)
ZK_VARIABLE(index)
ZK_VARIABLE(surf)
ZK_VARIABLE(SetupScreen)
ZK_VARIABLE(Capture)
ZK_VARIABLE(counter)
ZK_VARIABLE(elapsed)
ZK_VARIABLE(toUpdate)
ZK_VARIABLE(toDraw)
ZK_VARIABLE(filename)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnDrawGUI)
ZK_VARIABLE(PushState)
ZK_VARIABLE(PopState)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_BUILTIN_VARIABLE(current_time)
ZK_FUNCTION(window_set_size)
ZK_FUNCTION(ceil)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(surface_save)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(draw_surface_stretched)
ZK_FUNCTION(gpu_set_blendmode_ext_sepalpha)
ZK_FUNCTION(keyboard_check_pressed)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(array_length)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_text_color)

using zk::Value;

namespace {
// Width then height in pixels. Row i belongs with entry i of `kAspects`, so a change to one table
// needs the same change in the other.
constexpr double kSizes[3][2] = {{1242, 2688}, {1242, 2208}, {2048, 2732}};
// Width divided by height, for example 1242 / 2208 = 0.5625.
constexpr double kAspects[3] = {0.46205357142857145, 0.5625, 0.7496339677891655};

Value Capturer() { return Value(static_cast<double>(obj::o_ScreenCapture.index)); }

void SetSpeed(zk::Call& fn, double speed) {
    // The with block makes each entity self in turn.
    for ([[maybe_unused]] zk::Self entity : zk::With(fn, obj::o_PhysicsEntity)) fn.builtin(var::image_speed) = Value(speed);
}

// index = (index + 1) mod the number of sizes
void Advance(const zk::Call& fn, const Value& capturer) {
    // The count comes from `aspects`, while `Capture` uses the same index on `dimensions`, so the
    // two arrays must stay equally long. With three sizes the index goes 0, 1, 2 and back to 0.
    const Value count = fn.call(fun::array_length, zk::On(capturer)[var::aspects].Get());
    zk::On(capturer)[var::index] = Value(static_cast<double>(
        (zk::On(capturer)[var::index].Get().Int() + 1) % count.Int()));
}

void LogSize(const zk::Call& fn, const Value& i) {
    fn.call(fun::show_debug_message, ZK_STR("SET SCREEN SIZE ") + fn.call(fun::string, i));
}
}  // namespace

// SetupScreen = function(i) { window_set_size(ceil(aspects[i] * 1024), 1024); };
ZK_METHOD(o_ScreenCapture, SetupScreen) {
    // The height is fixed at 1024 and only the width varies, rounded up to a whole pixel: 0.5625
    // gives 576, and 0.46205 gives 473.14, hence 474.
    const Value aspect = zk::At(fn.self[var::aspects].Get(), fn.arg(0).Int());
    fn.call(fun::window_set_size, fn.call(fun::ceil, aspect * Value(1024.0)), 1024.0);
}

// Capture = function(prefix, i): the post-processed frame stretched to the
// entry's full size, saved as "<prefix>_<i>.png".
ZK_METHOD(o_ScreenCapture, Capture) {
    // The state passes only a prefix and so captures at `index`; the End key passes its own entry
    // because `index` has already moved on.
    const Value i = fn.call(fun::is_undefined, fn.arg(1)) ? fn.self[var::index].Get() : fn.arg(1);
    // `surf` keeps the last capture's surface after saving, so it is released here before the
    // handle is overwritten.
    if (fn.call(fun::surface_exists, fn.self[var::surf].Get())) fn.call(fun::surface_free, fn.self[var::surf].Get());
    const Value size = zk::At(fn.self[var::dimensions].Get(), i.Int());
    const Value w = zk::At(size, 0), h = zk::At(size, 1);
    fn.self[var::surf] = fn.call(fun::surface_create, w, h);
    fn.call(fun::gpu_set_blendmode_ext_sepalpha, 5.0, 6.0, 5.0, 11.0);
    // Drawing goes to `surf` from here until the reset below. The reset has to come before the
    // save and on every path, or later drawing would land in the capture.
    fn.call(fun::surface_set_target, fn.self[var::surf].Get());
    // A new surface has undefined contents, so it is cleared before anything is drawn on it.
    fn.call(fun::draw_clear_alpha, 0.0, 1.0);
    fn.call(fun::draw_surface_stretched, zk::On(obj::o_PostProcessing)[var::mSurface].Get(), 0.0, 0.0, w, h);
    fn.call(fun::surface_reset_target);
    const Value prefix = fn.arg(0) == ZK_STR("") ? Value::String("default") : fn.arg(0);
    fn.call(fun::surface_save, fn.self[var::surf].Get(), prefix + ZK_STR("_") + fn.call(fun::string, i) + ZK_STR(".png"));
}

ZK_EVENT(o_ScreenCapture, Create) {
    Value dimensions = zk::NewArray(), aspects = zk::NewArray();
    // Copies the constant tables into script arrays, so that entry i of `dimensions` and entry i
    // of `aspects` describe the same size.
    for (int32_t i = 0; i < 3; ++i) {
        Value size = zk::NewArray();
        zk::Store(size, 0, Value(kSizes[i][0]));
        zk::Store(size, 1, Value(kSizes[i][1]));
        zk::Store(dimensions, i, size);
        zk::Store(aspects, i, Value(kAspects[i]));
    }
    fn.self[var::dimensions] = dimensions;
    fn.self[var::aspects] = aspects;
    fn.self[var::index] = 0.0;
    // No surface exists yet; the `surface_exists` test in `Capture` keeps this placeholder from
    // being freed.
    fn.self[var::surf] = noone;
    fn.self[var::SetupScreen] = fn.method(zkc_Method_o_ScreenCapture_SetupScreen);
    fn.self[var::Capture] = fn.method(zkc_Method_o_ScreenCapture_Capture);
}

ZK_EVENT(o_ScreenCapture, Step) {
    // True only in the step where the key goes down, so holding it does not push a state every
    // step.
    if (fn.call(fun::keyboard_check_pressed, 80.0))
        fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState, zk::New(fn, zkc_Script_ScreenCaptureState_code));
}

// Page Down: the window takes the current size; the next one comes up.
ZK_EVENT(o_ScreenCapture, KeyPress(34)) {
    LogSize(fn, fn.self[var::index]);
    fn.callOn(fn.self.AsValue(), var::SetupScreen, fn.self[var::index].Get());
    Advance(fn, fn.self.AsValue());
}

// End: a capture at the size Page Down set last.
ZK_EVENT(o_ScreenCapture, KeyPress(35)) {
    // Steps back from the next size to the one before it: index 2 gives 1, and index 0 gives -1,
    // which wraps to the last entry, 2.
    double e = fn.self[var::index].Get().Real() - 1;
    if (e < 0) e = fn.call(fun::array_length, fn.self[var::aspects].Get()).Real() - 1;
    fn.callOn(fn.self.AsValue(), var::Capture, fn.call(fun::string, fn.builtin(var::current_time).Get()), e);
}

// Bound in the constructor to the six events this state ignores.
ZK_METHOD(ScreenCaptureState, Nothing) {}

// Entities stand still; four size changes a little over a quarter second
// apart, the state below refreshed once after each (when there is one),
// then the state pops itself.
ZK_METHOD(ScreenCaptureState, OnUpdate) {
    // Written again on each update, so entities that appear during the run are stopped too.
    SetSpeed(fn, 0.0);
    const Value manager = zk::global[var::gameStateManager];
    // This branch runs one update after a resize, so the state below sees the new window size
    // before the capture. It returns early, so this update adds nothing to `elapsed`.
    if (static_cast<bool>(fn.self[var::toUpdate].Get())) {
        fn.self[var::toUpdate] = Value::Bool(false);
        fn.self[var::toDraw] = Value::Bool(true);
        const Value states = zk::On(manager)[var::mStates];
        const double n = fn.call(fun::ds_list_size, states).Real();
        // The last entry, n - 1, is this state, so n - 2 is the one beneath it. With fewer than
        // two entries there is none to refresh, and the capture still goes ahead.
        if (n >= 2) fn.callOn(fn.call(fun::ds_list_find_value, states, n - 2), var::OnUpdate);
        return;
    }
    fn.self[var::elapsed] = fn.self[var::elapsed].Get() + zk::global[var::dt2].Get();
    // The comparison is strict and the remainder is dropped by the later reset: with `dt2` at 0.1
    // the change comes on the third update, at 0.3, and the next wait starts from 0.
    if (!(fn.self[var::elapsed].Get() > 0.25)) return;
    const Value capturer = Capturer();
    LogSize(fn, zk::On(capturer)[var::index]);
    fn.callOn(capturer, var::SetupScreen, zk::On(capturer)[var::index].Get());
    fn.self[var::toUpdate] = Value::Bool(true);
    const double before = fn.self[var::counter].Get().Real();
    fn.self[var::counter] = before + 1;
    // `before` is the count without this change, so 3 marks the fourth. Starting from index 0 the
    // sizes set are 0, 1, 2, 0: the first three are captured, and the last returns the window to
    // the size the run began with.
    if (before >= 3)
        fn.callOn(manager, var::PopState);
    else
        fn.self[var::elapsed] = 0.0;
}

// Ends the standstill that `OnUpdate` renews, by giving every entity speed 1.
ZK_METHOD(ScreenCaptureState, OnExit) { SetSpeed(fn, 1.0); }

ZK_METHOD(ScreenCaptureState, OnDrawGUI) {
    // Draws come more often than captures; the flag lets through one capture per resize.
    if (!static_cast<bool>(fn.self[var::toDraw].Get())) return;
    const Value capturer = Capturer();
    fn.callOn(capturer, var::Capture, fn.self[var::filename].Get());
    // Must follow `Capture`, which reads `index` both for the size and for the file name. The next
    // resize then picks up the new entry.
    Advance(fn, capturer);
    fn.self[var::toDraw] = Value::Bool(false);
}

// function ScreenCaptureState() : GameState() constructor
ZK_CONSTRUCTOR(ScreenCaptureState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_ScreenCaptureState_Nothing},
                                               {var::OnEnter, zkc_Method_ScreenCaptureState_Nothing},
                                               {var::OnUpdate, zkc_Method_ScreenCaptureState_OnUpdate},
                                               {var::OnExit, zkc_Method_ScreenCaptureState_OnExit},
                                               {var::OnPause, zkc_Method_ScreenCaptureState_Nothing},
                                               {var::OnResume, zkc_Method_ScreenCaptureState_Nothing},
                                               {var::OnEvent, zkc_Method_ScreenCaptureState_Nothing},
                                               {var::OnDraw, zkc_Method_ScreenCaptureState_Nothing},
                                               {var::OnDrawGUI, zkc_Method_ScreenCaptureState_OnDrawGUI}});
    fn.self[var::counter] = 0.0;
    fn.self[var::elapsed] = 0.0;
    fn.self[var::toUpdate] = Value::Bool(false);
    fn.self[var::toDraw] = Value::Bool(false);
    // Read once per run, so the three files share a prefix and differ by index: 81234 gives
    // 81234_0.png, 81234_1.png and 81234_2.png.
    fn.self[var::filename] = fn.call(fun::string, fn.builtin(var::current_time).Get());
}

// The debug tag at the left edge, at the layout's vertical offset.
ZK_EVENT(o_SaveDataRestoration, DrawGuiEnd) {
    // Font and alignment are global draw state left over from earlier drawing, so all three are
    // set before the text.
    fn.call(fun::draw_set_font, 1.0);
    fn.call(fun::draw_set_halign, 0.0);
    fn.call(fun::draw_set_valign, 0.0);
    // The four equal corner colours give an even tint with no gradient, and the final 1.0 is full
    // opacity.
    fn.call(fun::draw_text_color, 0.0, fn.call(zkc_Script_get_offset_y), ZK_STR("DEBUG-SAWMILL"), 255.0, 255.0, 255.0,
            255.0, 1.0);
}
