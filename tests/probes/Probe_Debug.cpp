// The debug probe: a game for the overlay's end-to-end run under -debug. Its
// Create starts two looping stereo tones and pauses the second, so the
// Audio window plots a two-channel mix and lists one playing and one paused
// source; every frame is reported ("probe: step (frame N)") for the driver
// that clicks through the overlay, and the game ends after 40 frames.
#include "Code/ZK_Kit.h"

ZK_VARIABLE(mFrame)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(audio_play_sound)
ZK_FUNCTION(audio_pause_sound)
ZK_FUNCTION(device_mouse_dbclick_enable)

ZK_EVENT(o_debug_probe, Create) {
    fn.self[var::mFrame] = 0;
    // The driver's clicks come quicker than a double click's interval.
    fn.call(fun::device_mouse_dbclick_enable, false);
    fn.call(fun::audio_play_sound, fn.call(fun::asset_get_index, ZK_STR("snd_probe_low")), 0.0, true);
    zk::Value paused = fn.call(fun::audio_play_sound, fn.call(fun::asset_get_index, ZK_STR("snd_probe_high")), 0.0, true);
    fn.call(fun::audio_pause_sound, paused);
}

ZK_EVENT(o_debug_probe, BeginStep) {
    fn.call(fun::show_debug_message,
            ZK_STR("probe: step (frame ") + fn.call(fun::string, fn.self[var::mFrame]) + ZK_STR(")"));
}

ZK_EVENT(o_debug_probe, EndStep) {
    fn.self[var::mFrame] += 1;
    if (40.0 <= fn.self[var::mFrame]) fn.call(fun::game_end, 0.0);
}
