// The input probe: an object that reports the input it sees, frame by frame
// (keys pressed and released, the typed text, mouse presses, holds and
// releases with their positions, taps and drags), for the end-to-end tests
// of recorded, played back and scripted input. The packing tool writes a
// game of one room holding it (`zentrik_probe_pack --input-probe`); it ends the
// game after 90 frames. Key D opens a question and a text dialog, whose
// answers it reports as they arrive.
#include "Code/ZK_Kit.h"

ZK_BUILTIN_VARIABLE(keyboard_lastkey)
ZK_BUILTIN_VARIABLE(keyboard_string)
ZK_BUILTIN_VARIABLE(mouse_x)
ZK_BUILTIN_VARIABLE(mouse_y)
ZK_BUILTIN_VARIABLE(event_data)
ZK_VARIABLE(mFrame)
ZK_VARIABLE(mText)
ZK_VARIABLE(mQuestion)
ZK_BUILTIN_VARIABLE(async_load)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(keyboard_check)
ZK_FUNCTION(show_question_async)
ZK_FUNCTION(get_string_async)

namespace {
constexpr double kProbeFrames = 90;

// "probe: <what> (frame N)".
void Report(zk::Call& fn, const zk::Value& what) {
    fn.call(fun::show_debug_message,
            ZK_STR("probe: ") + what + ZK_STR(" (frame ") + fn.call(fun::string, fn.self[var::mFrame]) + ZK_STR(")"));
}
zk::Value At(zk::Call& fn) {
    return ZK_STR(" at ") + fn.call(fun::string, fn.builtin(var::mouse_x)) + ZK_STR(",") +
           fn.call(fun::string, fn.builtin(var::mouse_y));
}
zk::Value GestureAt(zk::Call& fn) {
    return ZK_STR(" at ") + fn.call(fun::string, fn.call(fun::ds_map_find_value, fn.builtin(var::event_data), ZK_STR("rawposX"))) +
           ZK_STR(",") + fn.call(fun::string, fn.call(fun::ds_map_find_value, fn.builtin(var::event_data), ZK_STR("rawposY")));
}
}  // namespace

// Create: the frame count and the text seen so far.
ZK_EVENT(o_input_probe, Create) {
    fn.self[var::mFrame] = 0;
    fn.self[var::mText] = ZK_STR("");
    fn.self[var::mQuestion] = -1;
}

// Begin Step: every frame is reported, so two logs line up frame by frame.
ZK_EVENT(o_input_probe, BeginStep) { Report(fn, ZK_STR("step")); }

// Key Press, any key: the last key that went down (a codeless key leaves it).
ZK_EVENT(o_input_probe, KeyPress(1)) {
    Report(fn, ZK_STR("key pressed, last key ") + fn.call(fun::string, fn.builtin(var::keyboard_lastkey)));
    if (fn.builtin(var::keyboard_lastkey) == 68.0) {
        fn.self[var::mQuestion] = fn.call(fun::show_question_async, ZK_STR("Go on?"));
        fn.call(fun::get_string_async, ZK_STR("Name?"), ZK_STR("nobody"));
    }
}

// Dialog: which dialog answered, its status and its result.
ZK_EVENT(o_input_probe, AsyncDialog) {
    zk::Value map = fn.builtin(var::async_load);
    const bool question = fn.call(fun::ds_map_find_value, map, ZK_STR("id")) == fn.self[var::mQuestion];
    Report(fn, ZK_STR("dialog ") + (question ? ZK_STR("question") : ZK_STR("text")) + ZK_STR(" status ") +
                   fn.call(fun::string, fn.call(fun::ds_map_find_value, map, ZK_STR("status"))) + ZK_STR(" result ") +
                   fn.call(fun::string, fn.call(fun::ds_map_find_value, map, ZK_STR("result"))));
}

ZK_EVENT(o_input_probe, KeyRelease(1)) { Report(fn, ZK_STR("key released")); }

// Global left pressed, held and released.
ZK_EVENT(o_input_probe, Mouse(53)) { Report(fn, ZK_STR("mouse pressed") + At(fn)); }
ZK_EVENT(o_input_probe, Mouse(50)) { Report(fn, ZK_STR("mouse held") + At(fn)); }
ZK_EVENT(o_input_probe, Mouse(56)) { Report(fn, ZK_STR("mouse released") + At(fn)); }

// Global tap, drag start and drag end.
ZK_EVENT(o_input_probe, Gesture(64)) { Report(fn, ZK_STR("tap") + GestureAt(fn)); }
ZK_EVENT(o_input_probe, Gesture(66)) { Report(fn, ZK_STR("drag start") + GestureAt(fn)); }
ZK_EVENT(o_input_probe, Gesture(68)) { Report(fn, ZK_STR("drag end") + GestureAt(fn)); }

// End Step: the text when it changed, a held key A; then the next frame, and
// the end of the game after the last.
ZK_EVENT(o_input_probe, EndStep) {
    if (!(fn.builtin(var::keyboard_string) == fn.self[var::mText])) {
        fn.self[var::mText] = fn.builtin(var::keyboard_string);
        Report(fn, ZK_STR("text \"") + fn.self[var::mText] + ZK_STR("\""));
    }
    if (fn.call(fun::keyboard_check, 65.0)) Report(fn, ZK_STR("A held"));
    fn.self[var::mFrame] += 1;
    if (kProbeFrames <= fn.self[var::mFrame]) fn.call(fun::game_end, 0.0);
}
