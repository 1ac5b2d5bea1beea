// The cheat object: placed only in the debug content's rooms, its presence
// keeps the save file untouched and scores unposted; it fills the save
// record with everything unlocked when the splash room starts, labels the
// title screen with a version and the menu with a god-mode switch.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "tools/Tools.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(saveData)
ZK_VARIABLE(debugGodMode)
ZK_VARIABLE(mGodModeEnabled)
ZK_VARIABLE(sessionCount)
ZK_VARIABLE(unlockedModes)
ZK_VARIABLE(playedTutorial)
ZK_VARIABLE(totalDeaths)
ZK_VARIABLE(highscore)
ZK_VARIABLE(unlockedCharacters)
ZK_VARIABLE(unlockedVudirivud)
ZK_VARIABLE(unlockedBackgrounds)
ZK_BUILTIN_VARIABLE(room)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(image_xscale)
ZK_BUILTIN_VARIABLE(image_yscale)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(variable_global_exists)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)

using zk::Value;

namespace {
constexpr double kTitleRoom = 2, kMenuRoom = 3, kSplashRoom = 5;
constexpr double kLabelColour = 11255459;  // red 163, green 190, blue 171
constexpr double kAlignLeft = 0, kAlignRight = 2, kAlignTop = 0;

}  // namespace

// function is_god_mode_enabled() -> a cheat object exists with god mode on.
// The round tests switch it on alone through the global `debugGodMode` (a
// test setting: no shipped code sets it), keeping saves and scores live.
ZK_SCRIPT(is_god_mode_enabled) {
    if (fn.call(fun::variable_global_exists, ZK_STR("debugGodMode")) &&
        static_cast<bool>(zk::global[var::debugGodMode].Get()))
        return fn.ret(Value::Bool(true));
    fn.ret(Value::Bool(fn.call(fun::instance_exists, obj::o_ArcadeCheats) &&
                       static_cast<bool>(zk::On(obj::o_ArcadeCheats)[var::mGodModeEnabled].Get())));
}

ZK_EVENT(o_ArcadeCheats, Create) {
    fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_ScreenCapture);
    fn.self[var::mGodModeEnabled] = Value::Bool(false);
    fn.builtin(var::x) = Value(0.0);
    fn.builtin(var::y) = Value(0.0);
    fn.builtin(var::image_yscale) = Value(50.0);
}

// A press in the menu room toggles god mode.
ZK_EVENT(o_ArcadeCheats, Mouse(4)) {
    if (fn.builtin(var::room).Get() == kMenuRoom)
        fn.self[var::mGodModeEnabled] = Value::Bool(!static_cast<bool>(fn.self[var::mGodModeEnabled].Get()));
}

ZK_EVENT(o_ArcadeCheats, RoomStart) {
    if (fn.builtin(var::room).Get() != kSplashRoom) return;
    const Value save = zk::global[var::saveData];
    zk::On(save)[var::sessionCount] = 2.0;
    zk::On(save)[var::unlockedModes] = 3.0;
    zk::On(save)[var::playedTutorial] = Value::Bool(true);
    zk::On(save)[var::totalDeaths] = 1000.0;
    zk::On(save)[var::highscore] = 40.0;
    for (int32_t i = 0; i < 45; ++i) zk::On(save)[var::unlockedCharacters][i] = Value(static_cast<double>(i));
    for (int32_t i = 0; i < 45; ++i) zk::On(save)[var::unlockedVudirivud][i] = Value(static_cast<double>(i));
    for (int32_t i = 0; i < 22; ++i) zk::On(save)[var::unlockedBackgrounds][i] = Value(static_cast<double>(i));
}

// The version label on the title screen, the god-mode switch on the menu.
ZK_EVENT(o_ArcadeCheats, Draw) {
    const Value here = fn.builtin(var::room);
    if (here == kTitleRoom) {
        fn.call(fun::draw_set_font, 1.0);
        fn.call(fun::draw_set_halign, kAlignLeft);
        fn.call(fun::draw_set_valign, kAlignTop);
        fn.call(zkc_Script_draw_outline_text, fn.call(zkc_Script_get_screen_left) + Value(4.0),
                fn.call(zkc_Script_get_screen_top) + fn.call(zkc_Script_get_offset_y) * Value(0.35) + Value(4.0),
                ZK_STR("v1.28.0_DEBUG"), 0.25, kLabelColour, 1.0);
    } else if (here == kMenuRoom) {
        fn.builtin(var::image_xscale) = fn.call(zkc_Script_get_screen_right) - fn.call(zkc_Script_get_screen_left);
        fn.call(fun::draw_set_font, 1.0);
        fn.call(fun::draw_set_halign, kAlignRight);
        fn.call(fun::draw_set_valign, kAlignTop);
        const Value label = static_cast<bool>(fn.self[var::mGodModeEnabled].Get()) ? Value::String("GOD MODE: ON")
                                                                                    : Value::String("GOD MODE: OFF");
        fn.call(zkc_Script_draw_outline_text, fn.call(zkc_Script_get_screen_right) - Value(5.0),
                fn.call(zkc_Script_get_offset_y) * Value(0.5) + Value(4.0),
                label, 0.3, kLabelColour, 1.0);
    }
}
