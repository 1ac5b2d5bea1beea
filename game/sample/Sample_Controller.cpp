// The sample game's controller: a persistent object that reports the events
// it receives, counts steps, shows its room visits in the sample's digits,
// plays a sound when a room starts, drives a room change through the `room` variable with an alarm, and ends the game. Its
// content entry is in content/Sample.def; each event below registers itself
// with it.
#include "Code/ZK_Kit.h"
#include "sample/Sample_Assets.h"

// The sample is a game of its own: its events join its own content.
#undef ZK_EVENT_GROUP
#define ZK_EVENT_GROUP "sample"

ZK_BUILTIN_VARIABLE(room)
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
ZK_FUNCTION(audio_play_sound)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_text)

namespace {
// Reports what happened, with the room and the controller's step count.
void Say(zk::Call& fn, const char* what) {
    fn.call(fun::show_debug_message, ZK_STR("sample: ") + zk::Value::String(what) + ZK_STR(" (room ") +
                                         fn.call(fun::string, fn.call(fun::real, fn.builtin(var::room))) + ZK_STR(", step ") +
                                         fn.call(fun::string, fn.self[var::mSteps]) + ZK_STR(")"));
}
// The first two steps of each visit report their phases; later ones are quiet.
bool Chatty(zk::Call& fn) { return fn.self[var::mSteps] < 2; }
}  // namespace

// mSteps = 0; mVisits = 0;
// game_set_speed(60, gamespeed_fps);
ZK_EVENT(o_Controller, Create) {
    fn.self[var::mSteps] = 0;
    fn.self[var::mVisits] = 0;
    fn.call(fun::game_set_speed, 60.0, gamespeed_fps);
    Say(fn, "controller created");
    fn.call(fun::show_debug_message,
            ZK_STR("sample: game speed ") + fn.call(fun::string, fn.call(fun::game_get_speed, gamespeed_fps)));
}

// mVisits += 1; mSteps = 0; alarm_set(0, 3);
// audio_play_sound(snd_Bounce, 10, false);
ZK_EVENT(o_Controller, RoomStart) {
    fn.self[var::mVisits] += 1;
    fn.self[var::mSteps] = 0;
    fn.call(fun::alarm_set, 0.0, 3.0);
    Say(fn, "room start");
    fn.call(fun::show_debug_message,
            ZK_STR("sample: blades in the room ") + fn.call(fun::string, fn.call(fun::instance_number, sample::obj::o_Blade)));
    fn.call(fun::audio_play_sound, sample::snd::snd_Bounce, 10.0, zk::Value::Bool(false));
}

ZK_EVENT(o_Controller, BeginStep) {
    if (Chatty(fn)) Say(fn, "begin step");
}

ZK_EVENT(o_Controller, Step) {
    if (Chatty(fn)) Say(fn, "step");
}

ZK_EVENT(o_Controller, EndStep) {
    if (Chatty(fn)) Say(fn, "end step");
    fn.self[var::mSteps] += 1;
}

// The first visit moves to the next room by setting `room`; the second ends
// the game.
ZK_EVENT(o_Controller, Alarm(0)) {
    Say(fn, "alarm 0");
    if (fn.self[var::mVisits] < 2) {
        fn.builtin(var::room) = fn.call(fun::room_next, fn.builtin(var::room));
    } else {
        fn.call(fun::game_end, 0.0);
    }
}

ZK_EVENT(o_Controller, Draw) {
    if (fn.self[var::mSteps] < 2) Say(fn, "draw");
}

// draw_set_font(fnt_Digits); draw_set_colour(c_white);
// draw_text(16, 16, string(mVisits));
ZK_EVENT(o_Controller, DrawGui) {
    if (fn.self[var::mSteps] < 2) Say(fn, "draw gui");
    fn.call(fun::draw_set_font, sample::fnt::fnt_Digits);
    fn.call(fun::draw_set_colour, c_white);
    fn.call(fun::draw_text, 16.0, 16.0, fn.call(fun::string, fn.self[var::mVisits]));
}

ZK_EVENT(o_Controller, RoomEnd) { Say(fn, "room end"); }

ZK_EVENT(o_Controller, GameStart) { Say(fn, "game start"); }

ZK_EVENT(o_Controller, GameEnd) { Say(fn, "game end"); }
