// The physics probe: a physics room (scale 0.1, gravity (0, 10)) where a
// ball (a circle off its origin), a turned block (a polygon) and a child of
// the ball fall onto a static ground, and a ghost without Collision events
// falls through it; the room is left after kLastFrame steps and entered
// again for as many (`zentrik_probe_pack --physics-probe`). Every Collision
// event logs "hit <visit> <frame> <self object> <other object> <points>
// <x> <y> <normal x> <normal y>" (the first point); every body logs "pos
// <visit> <frame> <object> <x> <y> <image_angle>" at the end of each step.
#include "Code/ZK_Kit.h"
#include "Probe_Physics.h"

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(object_index)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(phy_collision_points)
ZK_BUILTIN_VARIABLE(phy_collision_x)
ZK_BUILTIN_VARIABLE(phy_collision_y)
ZK_BUILTIN_VARIABLE(phy_col_normal_x)
ZK_BUILTIN_VARIABLE(phy_col_normal_y)
ZK_VARIABLE(gPhyFrame)
ZK_VARIABLE(gPhyVisit)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string_format)
ZK_FUNCTION(game_end)
ZK_FUNCTION(room_goto)

namespace {

constexpr double kLastFrame = 150;

zk::Value Text(zk::Call& fn, const zk::Value& v) { return fn.call(fun::string_format, v, 1.0, 6.0); }

void Line(zk::Call& fn, const char* what, std::initializer_list<zk::Value> values) {
    zk::Value text = ZK_STR("phyprobe: ") + zk::Value::String(what);
    text = text + ZK_STR(" ") + Text(fn, zk::global[var::gPhyVisit]) + ZK_STR(" ") + Text(fn, zk::global[var::gPhyFrame]);
    for (const zk::Value& value : values) text = text + ZK_STR(" ") + Text(fn, value);
    fn.call(fun::show_debug_message, text);
}

// A Collision event: who met whom, and the contact's first point and normal.
void Hit(zk::Call& fn) {
    Line(fn, "hit",
         {fn.self[var::object_index], fn.other[var::object_index], fn.self[var::phy_collision_points],
          fn.self[var::phy_collision_x][0], fn.self[var::phy_collision_y][0], fn.self[var::phy_col_normal_x][0],
          fn.self[var::phy_col_normal_y][0]});
}

// The end of each step: where the body put self.
void Where(zk::Call& fn) {
    Line(fn, "pos", {fn.self[var::object_index], fn.self[var::x], fn.self[var::y], fn.self[var::image_angle]});
}

}  // namespace

// The first room sets the counters up and goes to the physics room.
ZK_EVENT(o_phy_start, Create) {
    zk::global[var::gPhyVisit] = 0.0;
    zk::global[var::gPhyFrame] = 0.0;
    fn.call(fun::room_goto, 1.0);
}
// The controller counts the visits and the steps of each; after the last
// step of the first visit it leaves for the other room, after the second it
// ends the game.
ZK_EVENT(o_phy_controller, Create) {
    zk::global[var::gPhyVisit] += 1.0;
    zk::global[var::gPhyFrame] = 0.0;
}
ZK_EVENT(o_phy_controller, BeginStep) {
    zk::global[var::gPhyFrame] += 1.0;
    if (zk::global[var::gPhyFrame] > kLastFrame) {
        if (zk::global[var::gPhyVisit] < 2.0)
            fn.call(fun::room_goto, 2.0);
        else
            fn.call(fun::game_end);
    }
}
// The other room goes straight back.
ZK_EVENT(o_phy_away, Create) { fn.call(fun::room_goto, 1.0); }

ZK_EVENT(o_phy_ground, EndStep) { Where(fn); }
ZK_EVENT(o_phy_ball, Collision(o_phy_ground)) { Hit(fn); }
ZK_EVENT(o_phy_ball, EndStep) { Where(fn); }
ZK_EVENT(o_phy_block, Collision(o_phy_ground)) { Hit(fn); }
ZK_EVENT(o_phy_block, EndStep) { Where(fn); }
ZK_EVENT(o_phy_ghost, EndStep) { Where(fn); }
