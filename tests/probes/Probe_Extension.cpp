// The extension probe: an object that calls the platform's extension
// functions as the game's services do and logs every social answer it gets
// as JSON, for the end-to-end tests of extensions and the local Game Center
// service. The packing tool writes a game of one room holding it, with the
// extensions declared (`zentrik_probe_pack --extension-probe`); it ends the game
// after 10 frames. Its extension's initialisation and finalisation
// functions are scripts that log their run.
#include "Code/ZK_Kit.h"

ZK_BUILTIN_VARIABLE(async_load)
ZK_VARIABLE(mFrame)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(json_encode)
ZK_FUNCTION(string)
ZK_FUNCTION(game_end)
ZK_FUNCTION(extension_get_option_value)
ZK_FUNCTION(GameCenter_LocalPlayer_Authenticate)
ZK_FUNCTION(GameCenter_Leaderboard_Submit)
ZK_FUNCTION(GameCenter_Leaderboard_LoadGlobal)
ZK_FUNCTION(GameCenter_Achievement_Report)
ZK_FUNCTION(GameCenter_Achievement_Load)
ZK_FUNCTION(GameCenter_SavedGames_Save)
ZK_FUNCTION(GameCenter_SavedGames_Fetch)
ZK_FUNCTION(GameCenter_SavedGames_GetData)
ZK_FUNCTION(TapticEngine_isSupported)
ZK_FUNCTION(MobileReview_Show)
ZK_FUNCTION(DeviceOrientationPortrait)

namespace {
constexpr double kProbeFrames = 10;

void Say(zk::Call& fn, const zk::Value& what) { fn.call(fun::show_debug_message, ZK_STR("extension probe: ") + what); }
}  // namespace

// function ext_probe_init() { show_debug_message("extension probe: init ran"); }
ZK_SCRIPT(ext_probe_init) {
    fn.line(1);
    Say(fn, ZK_STR("init ran"));
}

// function ext_probe_final() { show_debug_message("extension probe: final ran"); }
ZK_SCRIPT(ext_probe_final) {
    fn.line(1);
    Say(fn, ZK_STR("final ran"));
}

// Create
ZK_EVENT(o_extension_probe, Create) { fn.self[var::mFrame] = 0; }

// Step: sign in first; then what the game's services ask of Game Center,
// reading before writing, so that a second run shows what the first kept.
ZK_EVENT(o_extension_probe, Step) {
    if (fn.self[var::mFrame] == 0.0) {
        Say(fn, ZK_STR("haptics ") + fn.call(fun::string, fn.call(fun::TapticEngine_isSupported)));
        Say(fn, ZK_STR("option ") + fn.call(fun::string, fn.call(fun::extension_get_option_value, ZK_STR("GameCenter"),
                                                                 ZK_STR("label"))));
        fn.call(fun::MobileReview_Show);
        fn.call(fun::DeviceOrientationPortrait);
        fn.call(fun::GameCenter_LocalPlayer_Authenticate);
    }
    if (fn.self[var::mFrame] == 2.0) {
        fn.call(fun::GameCenter_SavedGames_GetData, ZK_STR("savegame"));
        fn.call(fun::GameCenter_Achievement_Load);
        Say(fn, ZK_STR("load ") + fn.call(fun::string, fn.call(fun::GameCenter_Leaderboard_LoadGlobal,
                                                                ZK_STR("grp.classic.alltime"), 2.0, 1.0, 10.0)));
        fn.call(fun::GameCenter_Leaderboard_Submit, ZK_STR("grp.classic.alltime"), 12.0, -4.0);
        fn.call(fun::GameCenter_Leaderboard_Submit, ZK_STR("grp.classic.alltime"), 30.0, -4.0);
        Say(fn, ZK_STR("load ") + fn.call(fun::string, fn.call(fun::GameCenter_Leaderboard_LoadGlobal,
                                                                ZK_STR("grp.classic.alltime"), 2.0, 1.0, 10.0)));
        fn.call(fun::GameCenter_Achievement_Report, ZK_STR("ach.first_round"), 100.0, 1.0);
        fn.call(fun::GameCenter_SavedGames_Save, ZK_STR("savegame"), ZK_STR("{\"tickets\":5}"));
        fn.call(fun::GameCenter_SavedGames_Fetch);
    }
    fn.self[var::mFrame] += 1;
    if (kProbeFrames <= fn.self[var::mFrame]) fn.call(fun::game_end, 0.0);
}

// Async - Social: every answer, as its map's JSON.
ZK_EVENT(o_extension_probe, AsyncSocial) {
    Say(fn, ZK_STR("social ") + fn.call(fun::json_encode, fn.builtin(var::async_load)));
}
