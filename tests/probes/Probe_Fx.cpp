// The layer-effects probe: a room whose layers carry effects, for the
// headless test that captures its frames (`zentrik_probe_pack --fx-probe`).
// A single-layer filter from a room effect record tints its layer blue over
// the red layer below; a layer named filter_fx_probe gets the full-target
// filter of that name, which takes the red out of everything drawn before
// it; an effect layer's struct, made by the constructor below, logs the
// calls it receives. The game ends after 8 steps.
#include "Code/ZK_Kit.h"

ZK_VARIABLE(room_start)
ZK_VARIABLE(step)
ZK_VARIABLE(layer_begin)
ZK_VARIABLE(layer_end)
ZK_VARIABLE(room_end)
ZK_VARIABLE(mSteps)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)

namespace {
constexpr double kLastStep = 8;

void Say(zk::Call& fn, const char* what) { fn.call(fun::show_debug_message, ZK_STR("fxprobe: ") + zk::Value::String(what)); }
void SayLayer(zk::Call& fn, const char* what, const zk::Value& id) {
    fn.call(fun::show_debug_message, ZK_STR("fxprobe: ") + zk::Value::String(what) + ZK_STR(" ") + fn.call(fun::string, id));
}
}  // namespace

// function effect_probe_logger() constructor {
//     room_start = function() { show_debug_message("fxprobe: room_start"); };
//     step = function() { show_debug_message("fxprobe: step"); };
//     layer_begin = function(id) { show_debug_message("fxprobe: layer_begin " + string(id)); };
//     layer_end = function(id) { show_debug_message("fxprobe: layer_end " + string(id)); };
//     room_end = function() { show_debug_message("fxprobe: room_end"); };
// }
ZK_METHOD(effect_probe_logger, room_start, 2) {
    fn.line(2);
    Say(fn, "room_start");
}
ZK_METHOD(effect_probe_logger, step, 3) {
    fn.line(3);
    Say(fn, "step");
}
ZK_METHOD(effect_probe_logger, layer_begin, 4) {
    fn.line(4);
    SayLayer(fn, "layer_begin", fn.arg(0));
}
ZK_METHOD(effect_probe_logger, layer_end, 5) {
    fn.line(5);
    SayLayer(fn, "layer_end", fn.arg(0));
}
ZK_METHOD(effect_probe_logger, room_end, 6) {
    fn.line(6);
    Say(fn, "room_end");
}
ZK_CONSTRUCTOR(effect_probe_logger) {
    fn.constructor();
    fn.line(2);
    fn.self[var::room_start] = fn.method(zkc_Method_effect_probe_logger_room_start);
    fn.line(3);
    fn.self[var::step] = fn.method(zkc_Method_effect_probe_logger_step);
    fn.line(4);
    fn.self[var::layer_begin] = fn.method(zkc_Method_effect_probe_logger_layer_begin);
    fn.line(5);
    fn.self[var::layer_end] = fn.method(zkc_Method_effect_probe_logger_layer_end);
    fn.line(6);
    fn.self[var::room_end] = fn.method(zkc_Method_effect_probe_logger_room_end);
}

// mSteps = 0;
ZK_EVENT(o_fx_probe_controller, Create) { fn.self[var::mSteps] = 0; }

// mSteps += 1; if (mSteps >= 8) game_end();
ZK_EVENT(o_fx_probe_controller, EndStep) {
    fn.self[var::mSteps] += 1;
    if (kLastStep <= fn.self[var::mSteps]) fn.call(fun::game_end, 0.0);
}
