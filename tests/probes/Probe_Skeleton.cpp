// The skeleton probe: figures of the fixture skeleton, for the headless test
// that captures its frames (`zentrik_probe_pack --skeleton-probe`). One is
// posed by image_index (swing at 0.25 s, then at 0.5 s from step 5), one is
// turned by image_angle 90, one has its flag slot coloured (1, 0.5, 1) at
// alpha 0.5 and its bounds drawn; the controller draws a fourth with slot
// blend modes enabled. The posed figure logs its animation update (58) and
// animation event (59) events; in 59 it destroys event_data and makes a map of
// its own, which must outlive the event. The game ends after 12 steps.
#include "Code/ZK_Kit.h"

ZK_BUILTIN_VARIABLE(image_index)
ZK_BUILTIN_VARIABLE(image_speed)
ZK_BUILTIN_VARIABLE(image_angle)
ZK_BUILTIN_VARIABLE(event_data)
ZK_VARIABLE(mSteps)
ZK_VARIABLE(mScriptMap)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_skeleton)
ZK_FUNCTION(draw_enable_skeleton_blendmodes)
ZK_FUNCTION(skeleton_slot_colour_set)
ZK_FUNCTION(skeleton_collision_draw_set)
ZK_FUNCTION(skeleton_animation_get)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_exists)

namespace {
constexpr double kLastStep = 12;
constexpr double kPink = 0xFF7FFF;  // red 255, green 127, blue 255 (0xBBGGRR)
constexpr double kDsTypeMap = 1;

// " key=<value of event_data[? key]>".
zk::Value EventKey(zk::Call& fn, const zk::Value& key) {
    return ZK_STR(" ") + key + ZK_STR("=") +
           fn.call(fun::string, fn.call(fun::ds_map_find_value, fn.builtin(var::event_data), key));
}
}  // namespace

// image_speed = 0; image_index = 15;   // swing at 0.25 s: the arm at 45 degrees
ZK_EVENT(o_fig_pose, Create) {
    fn.self[var::mSteps] = 0;
    fn.self[var::mScriptMap] = -1;
    fn.self[var::image_speed] = 0;
    fn.self[var::image_index] = 15;
}

// if (++mSteps == 5) image_index = 30;  // 0.5 s: the arm straight up
ZK_EVENT(o_fig_pose, Step) {
    fn.self[var::mSteps] += 1;
    if (fn.self[var::mSteps] == 5.0) fn.self[var::image_index] = 30;
}

// show_debug_message("skeletonprobe: 58 step " + string(mSteps));
ZK_EVENT(o_fig_pose, AnimationUpdate) {
    fn.call(fun::show_debug_message, ZK_STR("skeletonprobe: 58 step ") + fn.call(fun::string, fn.self[var::mSteps]));
}

// show_debug_message("skeletonprobe: 59 step " + string(mSteps) + " name=" + ...);
// ds_map_destroy(event_data); if (mScriptMap < 0) mScriptMap = ds_map_create();   // may take its index
ZK_EVENT(o_fig_pose, (zk::EventId{EVENT_OTHER, 59})) {
    fn.call(fun::show_debug_message, ZK_STR("skeletonprobe: 59 step ") + fn.call(fun::string, fn.self[var::mSteps]) +
                                         EventKey(fn, ZK_STR("name")) + EventKey(fn, ZK_STR("track")) +
                                         EventKey(fn, ZK_STR("integer")) + EventKey(fn, ZK_STR("float")) +
                                         EventKey(fn, ZK_STR("string")));
    fn.call(fun::ds_map_destroy, fn.builtin(var::event_data));
    if (fn.self[var::mScriptMap] < 0.0) fn.self[var::mScriptMap] = fn.call(fun::ds_map_create);
}

// if (mScriptMap >= 0) { log event_data and whether the script's map lives; ds_map_destroy(mScriptMap); }
ZK_EVENT(o_fig_pose, EndStep) {
    if (fn.self[var::mScriptMap] < 0.0) return;
    fn.call(fun::show_debug_message,
            ZK_STR("skeletonprobe: after 59 event_data=") + fn.call(fun::string, fn.builtin(var::event_data)) +
                ZK_STR(" script map kept=") +
                fn.call(fun::string, fn.call(fun::ds_exists, fn.self[var::mScriptMap], kDsTypeMap)));
    fn.call(fun::ds_map_destroy, fn.self[var::mScriptMap]);
    fn.self[var::mScriptMap] = -1;
}

// image_speed = 0; image_angle = 90;
ZK_EVENT(o_fig_turned, Create) {
    fn.self[var::image_speed] = 0;
    fn.self[var::image_angle] = 90;
}

// image_speed = 0;
// skeleton_slot_colour_set("flag", make_colour_rgb(255, 127, 255), 0.5);
// skeleton_collision_draw_set(true);
ZK_EVENT(o_fig_tinted, Create) {
    fn.self[var::image_speed] = 0;
    fn.call(fun::skeleton_slot_colour_set, ZK_STR("flag"), kPink, 0.5);
    fn.call(fun::skeleton_collision_draw_set, 1.0);
}

// mSteps = 0; draw_set_colour(c_lime);   // the bounds' colour
ZK_EVENT(o_skel_probe, Create) {
    fn.self[var::mSteps] = 0;
    fn.call(fun::draw_set_colour, c_lime);
}

// draw_enable_skeleton_blendmodes(true);
// draw_skeleton(s_figure, "swing", "default", 0, 240, 200, 1, 1, 0, c_white, 1);
// draw_enable_skeleton_blendmodes(false);
ZK_EVENT(o_skel_probe, Draw) {
    fn.call(fun::draw_enable_skeleton_blendmodes, 1.0);
    fn.call(fun::draw_skeleton, fn.call(fun::asset_get_index, ZK_STR("s_figure")), ZK_STR("swing"), ZK_STR("default"),
            0.0, 240.0, 200.0, 1.0, 1.0, 0.0, c_white, 1.0);
    fn.call(fun::draw_enable_skeleton_blendmodes, 0.0);
}

// show_debug_message("skeletonprobe: step " + string(++mSteps)); if (mSteps >= 12) game_end();
ZK_EVENT(o_skel_probe, EndStep) {
    fn.self[var::mSteps] += 1;
    fn.call(fun::show_debug_message, ZK_STR("skeletonprobe: step ") + fn.call(fun::string, fn.self[var::mSteps]));
    if (kLastStep <= fn.self[var::mSteps]) fn.call(fun::game_end, 0.0);
}
