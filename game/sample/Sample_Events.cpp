// The sample game's compiled events: a persistent controller that reports
// the events it receives, counts steps, drives a room change through the
// `room` variable with an alarm, and ends the game; blades that move.
#include "Code/ZK_Kit.h"

ZK_BUILTIN_VARIABLE(room)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(hspeed)
ZK_BUILTIN_VARIABLE(id)
ZK_VARIABLE(mSteps)
ZK_VARIABLE(mVisits)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(alarm_set)
ZK_FUNCTION(game_set_speed)
ZK_FUNCTION(game_get_speed)
ZK_FUNCTION(game_end)
ZK_FUNCTION(instance_number)
ZK_FUNCTION(room_next)
ZK_FUNCTION(real)

namespace {
constexpr double kBladeObject = 1;
constexpr double kGamespeedFps = 0;

// Reports what happened, with the room and the controller's step count.
void Say(zk::Call& fn, const char* what) {
    fn.call(fun::show_debug_message, ZK_STR("sample: ") + zk::Value::String(what) + ZK_STR(" (room ") +
                                         fn.call(fun::string, fn.call(fun::real, fn.builtin(var::room))) + ZK_STR(", step ") +
                                         fn.call(fun::string, fn.self[var::mSteps]) + ZK_STR(")"));
}
// The first two steps of each visit report their phases; later ones are quiet.
bool Chatty(zk::Call& fn) { return fn.self[var::mSteps] < 2; }
}  // namespace

// Create: start counting, set the game speed and the first alarm.
ZK_EVENT(o_controller, Create, 0) {
    fn.self[var::mSteps] = 0;
    fn.self[var::mVisits] = 0;
    fn.call(fun::game_set_speed, 60.0, kGamespeedFps);
    Say(fn, "controller created");
    fn.call(fun::show_debug_message,
            ZK_STR("sample: game speed ") + fn.call(fun::string, fn.call(fun::game_get_speed, kGamespeedFps)));
}

// Room Start: count the visit, restart the step count and arm the alarm.
ZK_EVENT(o_controller, Other, 4) {
    fn.self[var::mVisits] += 1;
    fn.self[var::mSteps] = 0;
    fn.call(fun::alarm_set, 0.0, 3.0);
    Say(fn, "room start");
    fn.call(fun::show_debug_message,
            ZK_STR("sample: blades in the room ") + fn.call(fun::string, fn.call(fun::instance_number, kBladeObject)));
}

ZK_EVENT(o_controller, Step, 1) {
    if (Chatty(fn)) Say(fn, "begin step");
}

ZK_EVENT(o_controller, Step, 0) {
    if (Chatty(fn)) Say(fn, "step");
}

ZK_EVENT(o_controller, Step, 2) {
    if (Chatty(fn)) Say(fn, "end step");
    fn.self[var::mSteps] += 1;
}

// Alarm 0: the first visit moves to the next room by setting `room`; the
// second ends the game.
ZK_EVENT(o_controller, Alarm, 0) {
    Say(fn, "alarm 0");
    if (fn.self[var::mVisits] < 2) {
        fn.builtin(var::room) = fn.call(fun::room_next, fn.builtin(var::room));
    } else {
        fn.call(fun::game_end, 0.0);
    }
}

ZK_EVENT(o_controller, Draw, 0) {
    if (fn.self[var::mSteps] < 2) Say(fn, "draw");
}

ZK_EVENT(o_controller, Draw, 64) {
    if (fn.self[var::mSteps] < 2) Say(fn, "draw gui");
}

ZK_EVENT(o_controller, Other, 5) { Say(fn, "room end"); }

ZK_EVENT(o_controller, Other, 2) { Say(fn, "game start"); }

ZK_EVENT(o_controller, Other, 3) { Say(fn, "game end"); }

// A blade moves along its row each step.
ZK_EVENT(o_blade, Create, 0) { fn.self[var::hspeed] = 4; }

ZK_EVENT(o_blade, Step, 0) { fn.self[var::x] += fn.self[var::hspeed]; }
