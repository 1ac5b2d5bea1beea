// The platform and build-target tests: which build this is (the arcade
// mobile build, or the desktop build in a window on a desktop; the setting
// ZENTRIK_TARGET chooses either), and what device it runs on (the device facts, the screen
// resizer's layout flags, the haptics extension). Results keep their kinds:
// some are numbers, some bools.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(osInfo)
ZK_VARIABLE(mTateMode)
ZK_VARIABLE(mIsLongScreen)
ZK_VARIABLE(is_desktop)
ZK_VARIABLE(is_mobile)
ZK_VARIABLE(is_targeting_arcade)
ZK_VARIABLE(is_targeting_steam)
ZK_VARIABLE(is_targeting_desktop)
ZK_VARIABLE(is_haptics_supported)
ZK_VARIABLE(is_ipad)
ZK_VARIABLE(is_tablet)
ZK_VARIABLE(is_tate_mode)
ZK_VARIABLE(is_long_screen)
ZK_VARIABLE(should_rotate_display)
ZK_BUILTIN_VARIABLE(os_device)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(TapticEngine_isSupported)

namespace {
bool Desktop() { return framework::TargetDesktopSetting(); }
zk::Value Resizer() { return obj::o_ScreenResizer.AsValue(); }
}  // namespace

// function is_desktop() { return DESKTOP_BUILD ? 1 : 0; }
ZK_SCRIPT(is_desktop) { fn.ret(Desktop() ? 1.0 : 0.0); }
// function is_mobile() { return DESKTOP_BUILD ? 0 : 1; }
ZK_SCRIPT(is_mobile) { fn.ret(Desktop() ? 0.0 : 1.0); }
// function is_targeting_arcade() { return DESKTOP_BUILD ? 0 : 1; }
ZK_SCRIPT(is_targeting_arcade) { fn.ret(Desktop() ? 0.0 : 1.0); }
// function is_targeting_steam() { return 0; }
ZK_SCRIPT(is_targeting_steam) { fn.ret(0.0); }
// function is_targeting_desktop() { return bool(DESKTOP_BUILD); }
ZK_SCRIPT(is_targeting_desktop) { fn.ret(zk::Value::Bool(Desktop())); }

// function is_haptics_supported() { return TapticEngine_isSupported() == 2; }
ZK_SCRIPT(is_haptics_supported) {
    fn.line(1);
    fn.ret(zk::Value::Bool(fn.call(fun::TapticEngine_isSupported) == 2));
}

// function is_ipad() { return ds_map_find_value(osInfo, "uiIdiom") != 0; }
ZK_SCRIPT(is_ipad) {
    fn.line(1);
    fn.ret(zk::Value::Bool(fn.call(fun::ds_map_find_value, zk::global[var::osInfo], ZK_STR("uiIdiom")) != 0));
}

// function is_tablet() {
//     if (is_desktop()) return false;
//     return os_device == 2 || os_device == 3;
// }
ZK_SCRIPT(is_tablet) {
    fn.line(2);
    if (fn.call(zkc_Script_is_desktop)) return fn.ret(zk::Value::Bool(false));
    fn.line(3);
    zk::Value device = fn.builtin(var::os_device);
    fn.ret(zk::Value::Bool(device == 2 || device == 3));
}

// function is_tate_mode() { return o_ScreenResizer.mTateMode; }
ZK_SCRIPT(is_tate_mode) { fn.ret(zk::On(Resizer())[var::mTateMode]); }
// function is_long_screen() { return o_ScreenResizer.mIsLongScreen; }
ZK_SCRIPT(is_long_screen) { fn.ret(zk::On(Resizer())[var::mIsLongScreen]); }

// function should_rotate_display() {
//     if (is_ipad()) return !o_ScreenResizer.mTateMode;
//     return o_ScreenResizer.mTateMode;
// }
ZK_SCRIPT(should_rotate_display) {
    fn.line(2);
    if (fn.call(zkc_Script_is_ipad)) {
        zk::Value tate = zk::On(Resizer())[var::mTateMode];
        return fn.ret(zk::Value::Bool(!tate));
    }
    fn.line(3);
    fn.ret(zk::On(Resizer())[var::mTateMode]);
}

// The units' global code: each test under its global name. is_tablet binds
// is_ipad too, is_targeting_desktop is_targeting_steam, is_tate_mode
// should_rotate_display.
ZK_GLOBAL_SCRIPT(is_desktop) {
    fn.line(1);
    zk::global[var::is_desktop] = zk::MakeMethod(zkc_Script_is_desktop);
}
ZK_GLOBAL_SCRIPT(is_haptics_supported) {
    fn.line(1);
    zk::global[var::is_haptics_supported] = zk::MakeMethod(zkc_Script_is_haptics_supported);
}
ZK_GLOBAL_SCRIPT(is_long_screen) {
    fn.line(1);
    zk::global[var::is_long_screen] = zk::MakeMethod(zkc_Script_is_long_screen);
}
ZK_GLOBAL_SCRIPT(is_mobile) {
    fn.line(1);
    zk::global[var::is_mobile] = zk::MakeMethod(zkc_Script_is_mobile);
}
ZK_GLOBAL_SCRIPT(is_tablet) {
    fn.line(1);
    zk::global[var::is_tablet] = zk::MakeMethod(zkc_Script_is_tablet);
    zk::global[var::is_ipad] = zk::MakeMethod(zkc_Script_is_ipad);
}
ZK_GLOBAL_SCRIPT(is_targeting_arcade) {
    fn.line(1);
    zk::global[var::is_targeting_arcade] = zk::MakeMethod(zkc_Script_is_targeting_arcade);
}
ZK_GLOBAL_SCRIPT(is_targeting_desktop) {
    fn.line(1);
    zk::global[var::is_targeting_desktop] = zk::MakeMethod(zkc_Script_is_targeting_desktop);
    zk::global[var::is_targeting_steam] = zk::MakeMethod(zkc_Script_is_targeting_steam);
}
ZK_GLOBAL_SCRIPT(is_tate_mode) {
    fn.line(1);
    zk::global[var::is_tate_mode] = zk::MakeMethod(zkc_Script_is_tate_mode);
    zk::global[var::should_rotate_display] = zk::MakeMethod(zkc_Script_should_rotate_display);
}
