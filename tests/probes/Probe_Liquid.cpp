// The liquid probe: a physics world made by script, a container built from
// edge, chain and box fixtures, nine bodies joined by each joint kind and
// pushed, and a box of liquid particles poured into the container. On one
// step a ds_list polygon deletes a region of the liquid; on a later one the
// particles' positions and colours are exported into a buffer saved as
// "particles.bin", and every Draw draws the shapes and joints, then the
// particles as a sprite frame.
// Logs "liqprobe: joint <kind> <id>", "liqprobe: group <slot> <count>",
// "liqprobe: deleted <count before>", "liqprobe: count <frame> <count>" at
// each End Step and "liqprobe: export <count> <position> <size>"
// (`zentrik_probe_pack --liquid-probe`).
#include "Code/ZK_Kit.h"

ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_VARIABLE(gLiqFrame)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(draw_clear)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(buffer_create)
ZK_FUNCTION(buffer_write)
ZK_FUNCTION(buffer_tell)
ZK_FUNCTION(buffer_get_size)
ZK_FUNCTION(buffer_save)
ZK_FUNCTION(buffer_delete)
ZK_FUNCTION(physics_world_create)
ZK_FUNCTION(physics_world_gravity)
ZK_FUNCTION(physics_world_draw_debug)
ZK_FUNCTION(physics_fixture_create)
ZK_FUNCTION(physics_fixture_set_edge_shape)
ZK_FUNCTION(physics_fixture_set_chain_shape)
ZK_FUNCTION(physics_fixture_set_box_shape)
ZK_FUNCTION(physics_fixture_add_point)
ZK_FUNCTION(physics_fixture_set_density)
ZK_FUNCTION(physics_fixture_bind)
ZK_FUNCTION(physics_fixture_bind_ext)
ZK_FUNCTION(physics_fixture_delete)
ZK_FUNCTION(physics_apply_impulse)
ZK_FUNCTION(physics_joint_distance_create)
ZK_FUNCTION(physics_joint_rope_create)
ZK_FUNCTION(physics_joint_revolute_create)
ZK_FUNCTION(physics_joint_prismatic_create)
ZK_FUNCTION(physics_joint_pulley_create)
ZK_FUNCTION(physics_joint_wheel_create)
ZK_FUNCTION(physics_joint_gear_create)
ZK_FUNCTION(physics_joint_weld_create)
ZK_FUNCTION(physics_joint_friction_create)
ZK_FUNCTION(physics_particle_set_radius)
ZK_FUNCTION(physics_particle_group_begin)
ZK_FUNCTION(physics_particle_group_box)
ZK_FUNCTION(physics_particle_group_end)
ZK_FUNCTION(physics_particle_group_count)
ZK_FUNCTION(physics_particle_count)
ZK_FUNCTION(physics_particle_delete_region_poly)
ZK_FUNCTION(physics_particle_get_data)
ZK_FUNCTION(physics_particle_draw)

namespace {

// Steps (counted at each End Step) of the push, the deletion and the export;
// the engine frame of the export is the same number.
constexpr double kPush = 20;
constexpr double kDelete = 90;
constexpr double kExport = 150;
// The particles' tint (0xBBGGRR): red 0, green 128, blue 255.
constexpr double kTint = 0xFF8000;
// Instance ids as the content places them: the controller, the container,
// then the nine bodies from left to right, 25 pixels apart from x 420.
constexpr double kFirstBody = 100003;
constexpr double kBuffer = 1;  // buffer_grow
constexpr double kU32 = 5;     // buffer_u32

void Log(zk::Call& fn, const char* what, std::initializer_list<zk::Value> values) {
    zk::Value text = ZK_STR("liqprobe: ") + zk::Value::String(what);
    for (const zk::Value& value : values) text = text + ZK_STR(" ") + fn.call(fun::string, value);
    fn.call(fun::show_debug_message, text);
}

double Body(int i) { return kFirstBody + i; }
double BodyX(int i) { return 420.0 + 25.0 * i; }

// The bodies joined pairwise by each kind, the gear over the revolute and
// prismatic joints.
void Joints(zk::Call& fn) {
    const double y = 300;
    Log(fn, "joint distance", {fn.call(fun::physics_joint_distance_create, Body(0), Body(1), BodyX(0), y, BodyX(1), y, false)});
    Log(fn, "joint rope", {fn.call(fun::physics_joint_rope_create, Body(1), Body(2), BodyX(1), y, BodyX(2), y, 30.0, false)});
    const zk::Value revolute = fn.call(fun::physics_joint_revolute_create, Body(2), Body(3), BodyX(2) + 12, y, -30.0,
                                       30.0, true, 10.0, 1.0, true, false);
    Log(fn, "joint revolute", {revolute});
    const zk::Value prismatic = fn.call(fun::physics_joint_prismatic_create, Body(3), Body(4), BodyX(3) + 12, y, 1.0,
                                        0.0, -10.0, 10.0, true, 5.0, 0.0, false, false);
    Log(fn, "joint prismatic", {prismatic});
    Log(fn, "joint pulley", {fn.call(fun::physics_joint_pulley_create, Body(4), Body(5), BodyX(4), 250.0, BodyX(5),
                                     250.0, 0.0, 0.0, 0.0, 0.0, 1.0, false)});
    Log(fn, "joint wheel", {fn.call(fun::physics_joint_wheel_create, Body(5), Body(6), BodyX(6), y, 0.0, 1.0, true,
                                    10.0, 2.0, 4.0, 0.7, false)});
    Log(fn, "joint gear", {fn.call(fun::physics_joint_gear_create, Body(3), Body(4), revolute, prismatic, 1.0)});
    Log(fn, "joint weld", {fn.call(fun::physics_joint_weld_create, Body(6), Body(7), BodyX(6) + 12, y, 0.0, 0.0, 0.0, false)});
    Log(fn, "joint friction",
        {fn.call(fun::physics_joint_friction_create, Body(7), Body(8), BodyX(7) + 12, y, 2.0, 1.0, false)});
}

// A box of liquid above the container's middle.
void Pour(zk::Call& fn) {
    fn.call(fun::physics_particle_set_radius, 4.0);
    fn.call(fun::physics_particle_group_begin, 0.0, 0.0, 200.0, 220.0, 0.0, 0.0, 0.0, 0.0, kTint, 1.0, 1.0, 0.0);
    fn.call(fun::physics_particle_group_box, 80.0, 50.0, 0.0);
    const zk::Value slot = fn.call(fun::physics_particle_group_end);
    Log(fn, "group", {slot, fn.call(fun::physics_particle_group_count, slot)});
}

// A triangle of the liquid's middle, listed x, y, ... with a seventh value
// that is ignored.
void Delete(zk::Call& fn) {
    const zk::Value list = fn.call(fun::ds_list_create);
    fn.call(fun::ds_list_add, list, 120.0, 250.0, 280.0, 250.0, 200.0, 340.0, 999.0);
    Log(fn, "deleted", {fn.call(fun::physics_particle_count)});
    fn.call(fun::physics_particle_delete_region_poly, list);
    fn.call(fun::ds_list_destroy, list);
}

// Positions and colours after a 4-byte mark, saved as the buffer's used bytes.
void Export(zk::Call& fn) {
    const zk::Value buffer = fn.call(fun::buffer_create, 16.0, kBuffer, 1.0);
    fn.call(fun::buffer_write, buffer, kU32, static_cast<double>(0xABCD));
    fn.call(fun::physics_particle_get_data, buffer, 2.0 + 8.0);
    Log(fn, "export", {fn.call(fun::physics_particle_count), fn.call(fun::buffer_tell, buffer),
                       fn.call(fun::buffer_get_size, buffer)});
    fn.call(fun::buffer_save, buffer, ZK_STR("particles.bin"));
    fn.call(fun::buffer_delete, buffer);
}

}  // namespace

ZK_EVENT(o_liq_controller, Create) {
    zk::global[var::gLiqFrame] = 0.0;
    fn.call(fun::physics_world_create, 0.1);
    fn.call(fun::physics_world_gravity, 0.0, 10.0);
}

// Every body exists by the first step.
ZK_EVENT(o_liq_controller, BeginStep) {
    if (!(zk::global[var::gLiqFrame] == 0.0)) return;
    Joints(fn);
    Pour(fn);
}

ZK_EVENT(o_liq_controller, EndStep) {
    zk::global[var::gLiqFrame] += 1.0;
    const zk::Value frame = zk::global[var::gLiqFrame];
    Log(fn, "count", {frame, fn.call(fun::physics_particle_count)});
    if (frame == kDelete) Delete(fn);
    if (frame == kExport) Export(fn);
    if (frame == kExport + 2) fn.call(fun::game_end);
}

ZK_EVENT(o_liq_controller, Draw) {
    fn.call(fun::draw_clear, c_black);
    fn.call(fun::physics_world_draw_debug, 1.0 + 2.0);  // shapes and joints
    fn.call(fun::physics_particle_draw, 1.0, 0.0, fn.call(fun::asset_get_index, ZK_STR("s_liq_drop")), 0.0);
}

// The container: a floor edge, a chain on the left, a box on the right (all
// static on one body at the room's origin), and an edge under the bodies.
ZK_EVENT(o_liq_container, Create) {
    zk::Value f = fn.call(fun::physics_fixture_create);
    fn.call(fun::physics_fixture_set_edge_shape, f, 40.0, 320.0, 360.0, 320.0);
    fn.call(fun::physics_fixture_bind, f, -1.0);
    fn.call(fun::physics_fixture_set_edge_shape, f, 400.0, 330.0, 630.0, 330.0);
    fn.call(fun::physics_fixture_bind, f, -1.0);
    fn.call(fun::physics_fixture_delete, f);
    f = fn.call(fun::physics_fixture_create);
    fn.call(fun::physics_fixture_set_chain_shape, f, false);
    for (const double y : {60.0, 190.0, 320.0}) fn.call(fun::physics_fixture_add_point, f, 40.0, y);
    fn.call(fun::physics_fixture_bind, f, -1.0);
    fn.call(fun::physics_fixture_delete, f);
    f = fn.call(fun::physics_fixture_create);
    fn.call(fun::physics_fixture_set_box_shape, f, 8.0, 130.0);
    fn.call(fun::physics_fixture_bind_ext, f, -1.0, 368.0, 190.0);
    fn.call(fun::physics_fixture_delete, f);
}

ZK_EVENT(o_liq_body, Create) {
    const zk::Value f = fn.call(fun::physics_fixture_create);
    fn.call(fun::physics_fixture_set_box_shape, f, 6.0, 6.0);
    fn.call(fun::physics_fixture_set_density, f, 1.0);
    fn.call(fun::physics_fixture_bind, f, -1.0);
    fn.call(fun::physics_fixture_delete, f);
}

// One push up and to the right.
ZK_EVENT(o_liq_body, Step) {
    if (zk::global[var::gLiqFrame] == kPush)
        fn.call(fun::physics_apply_impulse, fn.self[var::x], fn.self[var::y], 2.0, -4.0);
}
