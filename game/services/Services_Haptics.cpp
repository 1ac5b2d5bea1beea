// Haptic feedback: a light selection tap whenever a UI button or a half of
// the movement zone is pressed (bus event 51), on a device with full haptic
// support and with haptics switched on in the save record. The object owns
// the extension's selection generator; it subscribes to the bus at each
// start of the room after the title screen.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(haptics_init)
ZK_VARIABLE(haptics_tick)
ZK_VARIABLE(haptics_destroy)
ZK_VARIABLE(isHapticsSupported)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(saveData)
ZK_VARIABLE(useHaptics)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(room)
ZK_FUNCTION(instance_create_depth)
ZK_FUNCTION(TapticEngine_SelectionFeedbackGenerator_init)
ZK_FUNCTION(TapticEngine_SelectionFeedbackGenerator_prepare)
ZK_FUNCTION(TapticEngine_SelectionFeedbackGenerator_selectionChanged)
ZK_FUNCTION(TapticEngine_SelectionFeedbackGenerator_release)
ZK_DECLARE_SCRIPT(is_haptics_supported);

// function haptics_init() { instance_create_depth(0, 0, 0, o_Haptics); }
ZK_SCRIPT(haptics_init) { fn.call(fun::instance_create_depth, 0.0, 0.0, 0.0, obj::o_Haptics); }

// One tap, then the generator is made ready for the next.
ZK_SCRIPT(haptics_tick) {
    fn.call(fun::TapticEngine_SelectionFeedbackGenerator_selectionChanged);
    fn.call(fun::TapticEngine_SelectionFeedbackGenerator_prepare);
}

ZK_SCRIPT(haptics_destroy) { fn.call(fun::TapticEngine_SelectionFeedbackGenerator_release); }

// useHaptics is read at each press, so the setting takes effect at once.
ZK_METHOD(o_Haptics, OnEvent) {
    const zk::Value message = fn.arg(0);
    zk::On(message)[var::parameters].Get();
    if (zk::On(message)[var::evt].Get() != zk::Event(GameEvent::BUTTON_TOUCHED)) return;
    if (fn.self[var::isHapticsSupported].Get() && zk::On(zk::global[var::saveData].Get())[var::useHaptics].Get())
        fn.call(zkc_Script_haptics_tick);
}

ZK_EVENT(o_Haptics, Create) {
    fn.self[var::isHapticsSupported] = fn.call(zkc_Script_is_haptics_supported);
    if (fn.self[var::isHapticsSupported].Get()) {
        fn.call(fun::TapticEngine_SelectionFeedbackGenerator_init);
        fn.call(fun::TapticEngine_SelectionFeedbackGenerator_prepare);
    }
    fn.self[var::OnEvent] = fn.method(zkc_Method_o_Haptics_OnEvent);
}

ZK_EVENT(o_Haptics, Destroy) { fn.call(zkc_Script_haptics_destroy); }

// Every start of room 2 subscribes again; the bus keeps duplicates.
ZK_EVENT(o_Haptics, RoomStart) {
    if (fn.builtin(var::room).Get() == 2) fn.call(zkc_Script_message_bus_subscribe, fn.builtin(var::id));
}

// The global code: each script under its global name.
ZK_GLOBAL_SCRIPT(haptics_init) {
    fn.line(1);
    zk::global[var::haptics_init] = zk::MakeMethod(zkc_Script_haptics_init);
}
ZK_GLOBAL_SCRIPT(haptics_tick) {
    fn.line(1);
    zk::global[var::haptics_tick] = zk::MakeMethod(zkc_Script_haptics_tick);
}
ZK_GLOBAL_SCRIPT(haptics_destroy) {
    fn.line(1);
    zk::global[var::haptics_destroy] = zk::MakeMethod(zkc_Script_haptics_destroy);
}
