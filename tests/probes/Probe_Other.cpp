// The Other-events probe: a room whose movers leave the room, the views and
// their edges and come back, for the headless test that reads its log
// (`zentrik_probe_pack --other-probe`). Every mover heads for the room edge
// nearest its start, 2 pixels a step: out for six steps, back for six, out
// again for six, then it stays. Points (no sprite or mask) and boxes (an 8 x 8
// sprite or mask) at the room's four edges have the Outside Room and
// Intersect Boundary events; points and boxes around the views have the
// Outside View and Intersect Boundary of View events of views 0 (plain), 1
// (the same rectangle seen through a camera turned by 45 degrees) and 2 (a
// view without a camera). Every event logs "<frame> <id> <event>". The
// game ends after kLastFrame steps.
#include "Code/ZK_Kit.h"

#include <algorithm>

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(xstart)
ZK_BUILTIN_VARIABLE(ystart)
ZK_BUILTIN_VARIABLE(room_width)
ZK_BUILTIN_VARIABLE(room_height)
ZK_VARIABLE(gOtherFrame)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)
ZK_FUNCTION(view_get_camera)
ZK_FUNCTION(view_set_camera)
ZK_FUNCTION(camera_set_view_angle)

namespace {

constexpr double kLastFrame = 24;
constexpr double kSpeed = 2;
constexpr double kTurnedView = 1;
constexpr double kViewWithoutCamera = 2;

zk::Value Frame() { return zk::global[var::gOtherFrame]; }

void Seen(zk::Call& fn, const char* event) {
    fn.call(fun::show_debug_message, ZK_STR("othprobe: ") + fn.call(fun::string, Frame()) + ZK_STR(" ") +
                                         fn.call(fun::string, fn.self[var::id]) + ZK_STR(" ") +
                                         zk::Value::String(event));
}

// Steps taken outward at frame f: 0..6, back to 0, 6 again, then 6 for good.
double Outward(double f) {
    if (f <= 6) return f;
    if (f <= 12) return 12 - f;
    if (f <= 18) return f - 12;
    return 6;
}

// Places self on its way toward the room edge nearest its start.
void Move(zk::Call& fn) {
    const double startX = zk::Value(fn.self[var::xstart]).Real();
    const double startY = zk::Value(fn.self[var::ystart]).Real();
    const double width = zk::Value(fn.builtin(var::room_width)).Real();
    const double height = zk::Value(fn.builtin(var::room_height)).Real();
    const double toLeft = startX, toRight = width - startX, toTop = startY, toBottom = height - startY;
    const double nearest = std::min(std::min(toLeft, toRight), std::min(toTop, toBottom));
    const double d = kSpeed * Outward(Frame().Real());
    if (nearest == toLeft) fn.self[var::x] = startX - d;
    else if (nearest == toRight) fn.self[var::x] = startX + d;
    else if (nearest == toTop) fn.self[var::y] = startY - d;
    else fn.self[var::y] = startY + d;
}

}  // namespace

// The controller counts the steps and ends the game at the start of the
// step after the last. At room start it turns view 1's camera and leaves
// view 2 without one.
ZK_EVENT(o_oth_controller, Create) { zk::global[var::gOtherFrame] = 0; }
ZK_EVENT(o_oth_controller, RoomStart) {
    fn.call(fun::camera_set_view_angle, fn.call(fun::view_get_camera, kTurnedView), 45.0);
    fn.call(fun::view_set_camera, kViewWithoutCamera, -1.0);
}
ZK_EVENT(o_oth_controller, BeginStep) {
    zk::global[var::gOtherFrame] += 1.0;
    if (Frame() > kLastFrame) fn.call(fun::game_end);
}

// The room's movers (the boxes are children of the points).
ZK_EVENT(o_oth_room_point, Step) { Move(fn); }
ZK_EVENT(o_oth_room_point, OutsideRoom) { Seen(fn, "outside_room"); }
ZK_EVENT(o_oth_room_point, IntersectBoundary) { Seen(fn, "boundary"); }

// The views' movers (the boxes are children of the points).
ZK_EVENT(o_oth_view_point, Step) { Move(fn); }
ZK_EVENT(o_oth_view_point, OutsideView(0)) { Seen(fn, "outside_view0"); }
ZK_EVENT(o_oth_view_point, OutsideView(1)) { Seen(fn, "outside_view1"); }
ZK_EVENT(o_oth_view_point, OutsideView(2)) { Seen(fn, "outside_view2"); }
ZK_EVENT(o_oth_view_point, BoundaryView(0)) { Seen(fn, "boundary_view0"); }
ZK_EVENT(o_oth_view_point, BoundaryView(1)) { Seen(fn, "boundary_view1"); }
ZK_EVENT(o_oth_view_point, BoundaryView(2)) { Seen(fn, "boundary_view2"); }
