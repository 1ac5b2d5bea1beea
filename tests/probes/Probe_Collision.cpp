// The collision probe: a room of small scenes that meet in the collision
// event phase, for the headless test that reads its log
// (`zentrik_probe_pack --collision-probe`). Two balls pass through each other,
// two resting squares overlap, a two-frame precise sprite blinks over a
// resting target, a small probe crosses a square turned by 45 degrees, and
// two runners meet solid walls (one turns back, one keeps pushing), and two
// fallers drop onto precise tiles of a tilemap (one of them flipped). Every
// Collision event logs "hit <frame> <self id> <other id> <x> <y> <image>";
// every instance logs "pos <frame> <id> <x> <y> <image>" at the end of each
// step. The game ends after kLastFrame steps.
#include "Code/ZK_Kit.h"
#include "Probe_Collision.h"

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(hspeed)
ZK_BUILTIN_VARIABLE(vspeed)
ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_VARIABLE(gCollisionFrame)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)
ZK_FUNCTION(place_meeting)
ZK_FUNCTION(layer_get_id)
ZK_FUNCTION(layer_tilemap_get_id)

namespace {

constexpr double kLastFrame = 60;

zk::Value Frame() { return zk::global[var::gCollisionFrame]; }

void Line(zk::Call& fn, const char* what, const zk::Value& rest) {
    fn.call(fun::show_debug_message, ZK_STR("collprobe: ") + zk::Value::String(what) + ZK_STR(" ") +
                                         fn.call(fun::string, Frame()) + rest);
}

zk::Value Words(zk::Call& fn, std::initializer_list<zk::Value> values) {
    zk::Value text = ZK_STR("");
    for (const zk::Value& value : values) text = text + ZK_STR(" ") + fn.call(fun::string, value);
    return text;
}

// The Collision event of any probe object: who met whom, and where self stands.
void Hit(zk::Call& fn) {
    Line(fn, "hit",
         Words(fn, {fn.self[var::id], fn.other[var::id], fn.self[var::x], fn.self[var::y], fn.self[var::image_index]}));
}

// The end of each step: where self stands.
void Where(zk::Call& fn) {
    Line(fn, "pos", Words(fn, {fn.self[var::id], fn.self[var::x], fn.self[var::y], fn.self[var::image_index]}));
}

}  // namespace

// The controller counts the steps and ends the game at the start of the
// step after the last (so that the last one runs whole).
ZK_EVENT(o_coll_controller, Create) { zk::global[var::gCollisionFrame] = 0; }
ZK_EVENT(o_coll_controller, BeginStep) {
    zk::global[var::gCollisionFrame] += 1.0;
    if (Frame() > kLastFrame) fn.call(fun::game_end);
}

// Balls meet balls (the left one moves right, the right one left); resting
// squares meet resting squares.
ZK_EVENT(o_coll_ball, Create) { fn.self[var::hspeed] = fn.self[var::x] < 120.0 ? 1.0 : -1.0; }
ZK_EVENT(o_coll_ball, Collision(o_coll_ball)) { Hit(fn); }
ZK_EVENT(o_coll_ball, EndStep) { Where(fn); }
ZK_EVENT(o_coll_rest, Collision(o_coll_rest)) { Hit(fn); }
ZK_EVENT(o_coll_rest, EndStep) { Where(fn); }
// The blinker (two precise frames, one a step) meets the target.
ZK_EVENT(o_coll_blinker, Create) { fn.self[var::image_speed] = 1.0; }
ZK_EVENT(o_coll_blinker, Collision(o_coll_target)) { Hit(fn); }
ZK_EVENT(o_coll_blinker, EndStep) { Where(fn); }
// The small probe crosses the turned square along its diagonal.
ZK_EVENT(o_coll_probe, Create) {
    fn.self[var::hspeed] = -1.0;
    fn.self[var::vspeed] = 1.0;
}
ZK_EVENT(o_coll_probe, Collision(o_coll_turned)) { Hit(fn); }
ZK_EVENT(o_coll_probe, EndStep) { Where(fn); }
ZK_EVENT(o_coll_turned, EndStep) { Where(fn); }
// The runner turns back at a solid wall.
ZK_EVENT(o_coll_runner, Create) { fn.self[var::hspeed] = 2.0; }
ZK_EVENT(o_coll_runner, Collision(o_coll_wall)) {
    Hit(fn);
    fn.self[var::hspeed] = -fn.self[var::hspeed];
}
ZK_EVENT(o_coll_runner, EndStep) { Where(fn); }
// The pusher keeps its speed against a solid wall.
ZK_EVENT(o_coll_pusher, Create) { fn.self[var::hspeed] = 2.0; }
ZK_EVENT(o_coll_pusher, Collision(o_coll_wall)) { Hit(fn); }
ZK_EVENT(o_coll_pusher, EndStep) { Where(fn); }
// A faller drops a pixel a step until the tilemap's solid pixels lie
// right under it.
ZK_EVENT(o_coll_faller, Step) {
    const zk::Value map = fn.call(fun::layer_tilemap_get_id, fn.call(fun::layer_get_id, ZK_STR("Tiles")));
    if (!fn.call(fun::place_meeting, fn.self[var::x], fn.self[var::y] + 1.0, map))
        fn.self[var::y] += 1.0;
}
ZK_EVENT(o_coll_faller, EndStep) { Where(fn); }
