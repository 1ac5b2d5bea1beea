// The particle probe: a room whose asset layer places a particle system
// asset (a delayed burst emitter and a stream emitter), and a controller
// that makes shape, additive and animated-sprite types, a global-space and
// a local system moved by part_system_position, and effects below and above
// (the star shape replaced by an embedded image). Every particle stands
// still, so the captured frames have fixed colours at fixed points. Each End
// Step logs the particle counts; the game ends after 12 steps.
#include "Code/ZK_Kit.h"

ZK_VARIABLE(mSteps)
ZK_VARIABLE(mLocal)
ZK_VARIABLE(mGlobal)
ZK_VARIABLE(mShapes)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(part_system_create)
ZK_FUNCTION(part_system_position)
ZK_FUNCTION(part_system_global_space)
ZK_FUNCTION(part_type_create)
ZK_FUNCTION(part_type_shape)
ZK_FUNCTION(part_type_size)
ZK_FUNCTION(part_type_life)
ZK_FUNCTION(part_type_colour1)
ZK_FUNCTION(part_type_blend)
ZK_FUNCTION(part_type_sprite)
ZK_FUNCTION(part_particles_create)
ZK_FUNCTION(part_particles_create_colour)
ZK_FUNCTION(part_particles_count)
ZK_FUNCTION(effect_create_below)
ZK_FUNCTION(effect_create_above)

namespace {
constexpr double kSquare = 2, kLastStep = 12;

// A still square type of the given size factor (64 pixels at 1).
zk::Value Square(zk::Call& fn, double size) {
    zk::Value t = fn.call(fun::part_type_create);
    fn.call(fun::part_type_shape, t, kSquare);
    fn.call(fun::part_type_size, t, size, size, 0.0, 0.0);
    fn.call(fun::part_type_life, t, 1000.0, 1000.0);
    return t;
}
}  // namespace

ZK_EVENT(o_particle_probe, Create) {
    fn.self[var::mSteps] = 0;
    zk::Value shapes = fn.call(fun::part_system_create);
    fn.self[var::mShapes] = shapes;
    zk::Value blue = Square(fn, 0.25);
    fn.call(fun::part_type_colour1, blue, c_blue);
    fn.call(fun::part_particles_create, shapes, 40.0, 40.0, blue, 1.0);
    // Two additive squares overlap in yellow.
    zk::Value glow = Square(fn, 0.25);
    fn.call(fun::part_type_blend, glow, 1.0);
    fn.call(fun::part_particles_create_colour, shapes, 100.0, 40.0, glow, c_red, 1.0);
    fn.call(fun::part_particles_create_colour, shapes, 110.0, 40.0, glow, c_lime, 1.0);
    // A sprite of two frames, one image further each draw.
    zk::Value frames = fn.call(fun::part_type_create);
    fn.call(fun::part_type_sprite, frames, fn.call(fun::asset_get_index, ZK_STR("s_particle_frames")), 1.0, 0.0, 0.0);
    fn.call(fun::part_type_life, frames, 1000.0, 1000.0);
    fn.call(fun::part_particles_create, shapes, 160.0, 40.0, frames, 1.0);
    // The same point in a local and a global-space system, both moved down.
    zk::Value still = Square(fn, 0.25);
    zk::Value local = fn.call(fun::part_system_create);
    zk::Value global = fn.call(fun::part_system_create);
    fn.call(fun::part_system_global_space, global, 1.0);
    fn.call(fun::part_particles_create_colour, local, 40.0, 120.0, still, c_fuchsia, 1.0);
    fn.call(fun::part_particles_create_colour, global, 40.0, 120.0, still, c_orange, 1.0);
    fn.call(fun::part_system_position, local, 0.0, 60.0);
    fn.call(fun::part_system_position, global, 0.0, 60.0);
    fn.self[var::mLocal] = local;
    fn.self[var::mGlobal] = global;
    // A ring below everything, a large star (the embedded image) above.
    fn.call(fun::effect_create_below, 1.0, 260.0, 200.0, 1.0, c_yellow);
    fn.call(fun::effect_create_above, 6.0, 260.0, 120.0, 2.0, c_white);
}

ZK_EVENT(o_particle_probe, EndStep) {
    fn.self[var::mSteps] += 1;
    fn.call(fun::show_debug_message,
            ZK_STR("particleprobe: step ") + fn.call(fun::string, fn.self[var::mSteps]) + ZK_STR(" asset ") +
                fn.call(fun::string, fn.call(fun::part_particles_count, 0.0)) + ZK_STR(" shapes ") +
                fn.call(fun::string, fn.call(fun::part_particles_count, fn.self[var::mShapes])) + ZK_STR(" local ") +
                fn.call(fun::string, fn.call(fun::part_particles_count, fn.self[var::mLocal])));
    if (kLastStep <= fn.self[var::mSteps]) fn.call(fun::game_end, 0.0);
}
