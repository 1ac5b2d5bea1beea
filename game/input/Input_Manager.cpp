// The input manager: the one place the game asks about input. Logical
// buttons ("jump", "left" ...) are lists of bindings (`ButtonObject`: held,
// pressed and released checks) that a button map defines; the manager adds
// consumption, the strongest of its joystick readers, the previous step's
// stick and hat readings, and the list of connected gamepads with the
// tracking of an attached MFi controller.
//   ---- ButtonObject
//   ---- Definitions and checks
//   ---- Sticks and hats
//   ---- Gamepads
//   ---- The frame and the end
#include "framework/Framework.h"

ZK_VARIABLE(inputManager)
ZK_VARIABLE(CheckButton)
ZK_VARIABLE(CheckButtonPressed)
ZK_VARIABLE(CheckButtonReleased)
ZK_VARIABLE(mButtons)
ZK_VARIABLE(mJoysticks)
ZK_VARIABLE(mHat)
ZK_VARIABLE(mConsumed)
ZK_VARIABLE(mGamepadIDs)
ZK_VARIABLE(_toRemove)
ZK_VARIABLE(mJoystickPrevValues)
ZK_VARIABLE(mHatPrevValue)
ZK_VARIABLE(_MFiControllerAttached)
ZK_VARIABLE(_MFiControllerID)
ZK_VARIABLE(DefineButton)
ZK_VARIABLE(DefineJoyStick)
ZK_VARIABLE(DefineHat)
ZK_VARIABLE(ConsumeInput)
ZK_VARIABLE(GetJoystickValue)
ZK_VARIABLE(GetHatValue)
ZK_VARIABLE(GetGamepadID)
ZK_VARIABLE(IsGamepadConnected)
ZK_VARIABLE(IsMFiControllerAttached)
ZK_VARIABLE(DetectGamepads)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Destroy)
ZK_FUNCTION(ds_map_create)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_add)
ZK_FUNCTION(ds_map_delete)
ZK_FUNCTION(ds_map_empty)
ZK_FUNCTION(ds_map_size)
ZK_FUNCTION(ds_map_find_first)
ZK_FUNCTION(ds_map_find_next)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(ds_map_destroy)
ZK_FUNCTION(ds_list_create)
ZK_FUNCTION(ds_list_add)
ZK_FUNCTION(ds_list_clear)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_empty)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(ds_list_find_index)
ZK_FUNCTION(ds_list_delete)
ZK_FUNCTION(ds_list_destroy)
ZK_FUNCTION(gamepad_get_description)
ZK_FUNCTION(string_lower)
ZK_FUNCTION(is_undefined)

using zk::Value;

// ---- ButtonObject

// function ButtonObject(check, pressed, released) constructor {
//     CheckButton = check; CheckButtonPressed = pressed; CheckButtonReleased = released;
// }
ZK_CONSTRUCTOR(ButtonObject) {
    fn.constructor();
    fn.line(2);
    fn.self[var::CheckButton] = fn.arg(0);
    fn.line(3);
    fn.self[var::CheckButtonPressed] = fn.arg(1);
    fn.line(4);
    fn.self[var::CheckButtonReleased] = fn.arg(2);
}

// ---- Definitions and checks

// DefineButton = function(name, button) {
//     if (!ds_map_exists(mButtons, name)) ds_map_add(mButtons, name, ds_list_create());
//     ds_list_add(mButtons[? name], button);
// };
ZK_METHOD(InputManager, DefineButton) {
    fn.line(2);
    if (!fn.call(fun::ds_map_exists, fn.self[var::mButtons], fn.arg(0)))
        fn.call(fun::ds_map_add, fn.self[var::mButtons], fn.arg(0), fn.call(fun::ds_list_create));
    fn.line(3);
    fn.call(fun::ds_list_add, fn.call(fun::ds_map_find_value, fn.self[var::mButtons], fn.arg(0)), fn.arg(1));
}

namespace {
// Whether some binding of the name answers true to the check: the bindings
// in their order, stopping at the first true. A name never defined has none.
bool AnyBinding(zk::Call& fn, const Value& name, const zk::VariableName& check) {
    Value list = fn.call(fun::ds_map_find_value, fn.self[var::mButtons], name);
    if (fn.call(fun::is_undefined, list)) return false;
    Value n = fn.call(fun::ds_list_size, list);
    for (Value i = 0; i < n; ++i)
        if (fn.callOn(fn.call(fun::ds_list_find_value, list, i), check)) return true;
    return false;
}
bool Consumed(zk::Call& fn, const Value& name) {
    return static_cast<bool>(fn.call(fun::ds_map_exists, fn.self[var::mConsumed], name));
}
}  // namespace

// CheckButton = function(name) {
//     if (ds_map_exists(mConsumed, name)) return false;
//     var buttons = mButtons[? name];
//     for (var i = 0; i < ds_list_size(buttons); i++) if (buttons[| i].CheckButton()) return true;
//     return false;
// };
ZK_METHOD(InputManager, CheckButton) {
    fn.line(2);
    if (Consumed(fn, fn.arg(0))) return fn.ret(Value::Bool(false));
    fn.line(3);
    fn.ret(Value::Bool(AnyBinding(fn, fn.arg(0), var::CheckButton)));
}

// ---- Clicks standing for presses
//
// In a desktop window a click on what stands for a logical button answers as
// that button's press (see input::ClickPress).
namespace {
// The logical button names both button maps define.
const zk::Value& ButtonName(int i) {
    switch (i) {
        case 0: return ZK_STR("left");
        case 1: return ZK_STR("right");
        case 2: return ZK_STR("up");
        case 3: return ZK_STR("down");
        case 4: return ZK_STR("jump");
        case 5: return ZK_STR("select");
        case 6: return ZK_STR("pause");
        case 7: return ZK_STR("quit");
        case 8: return ZK_STR("includeinrandom");
        default: return ZK_STR("any");
    }
}
constexpr int kButtonNames = 10;

// Clicked buttons (bits by ButtonName's index): those clicked in this state
// update, those of the previous one that no check answered (the arrows are
// updated after their screen reads the presses), and those answered here.
struct Clicks {
    uint32_t made = 0, carried = 0, answered = 0;
};
Clicks s_clicks;

bool ClickedPress(const Value& name) {
    const uint32_t live = s_clicks.made | s_clicks.carried;
    for (int i = 0; live != 0 && i < kButtonNames; ++i)
        if ((live & (1u << i)) != 0 && name == ButtonName(i)) {
            s_clicks.answered |= 1u << i;
            return true;
        }
    return false;
}
}  // namespace

namespace input {
void ClickPress(const char* button) {
    for (int i = 0; i < kButtonNames; ++i)
        if (ButtonName(i) == Value::String(button)) s_clicks.made |= 1u << i;
}

// A click no check answered in its own update is kept for the next one.
void EndStateUpdate() { s_clicks = Clicks{0, s_clicks.made & ~s_clicks.answered, 0}; }
}  // namespace input

// CheckButtonPressed: the same with each binding's CheckButtonPressed, or a
// click standing for the button.
ZK_METHOD(InputManager, CheckButtonPressed) {
    fn.line(2);
    if (Consumed(fn, fn.arg(0))) return fn.ret(Value::Bool(false));
    fn.line(3);
    fn.ret(Value::Bool(ClickedPress(fn.arg(0)) || AnyBinding(fn, fn.arg(0), var::CheckButtonPressed)));
}

bool Pressed(const zk::Call& fn, const Value& button) {
    return static_cast<bool>(fn.callOn(zk::global[var::inputManager].Get(), var::CheckButtonPressed, button));
}
bool Pressed(const zk::Call& fn, const char* button) { return Pressed(fn, Value::String(button)); }

// CheckButtonReleased = function(name) {
//     if (ds_map_exists(mConsumed, name)) ds_map_delete(mConsumed, name);
//     (the bindings' CheckButtonReleased, as above)
// };
ZK_METHOD(InputManager, CheckButtonReleased) {
    fn.line(2);
    if (Consumed(fn, fn.arg(0))) fn.call(fun::ds_map_delete, fn.self[var::mConsumed], fn.arg(0));
    fn.line(3);
    fn.ret(Value::Bool(AnyBinding(fn, fn.arg(0), var::CheckButtonReleased)));
}

// ConsumeInput = function(name) { if (!ds_map_exists(mConsumed, name)) ds_map_add(mConsumed, name, true); };
ZK_METHOD(InputManager, ConsumeInput) {
    fn.line(1);
    if (!Consumed(fn, fn.arg(0))) fn.call(fun::ds_map_add, fn.self[var::mConsumed], fn.arg(0), Value::Bool(true));
}

// ---- Sticks and hats

// DefineJoyStick = function(reader) { ds_list_add(mJoysticks, reader); };
ZK_METHOD(InputManager, DefineJoyStick) {
    fn.line(1);
    fn.call(fun::ds_list_add, fn.self[var::mJoysticks], fn.arg(0));
}

// DefineHat = function(reader) { mHat = reader; };
ZK_METHOD(InputManager, DefineHat) {
    fn.line(1);
    fn.self[var::mHat] = fn.arg(0);
}

// GetJoystickValue = function() {
//     var best = [0, 0];
//     for (var i = 0; i < ds_list_size(mJoysticks); i++) {
//         var value = mJoysticks[| i]();
//         if (point_distance_sq(0, 0, best[0], best[1]) < point_distance_sq(0, 0, value[0], value[1])) best = value;
//     }
//     return best;
// };
ZK_METHOD(InputManager, GetJoystickValue) {
    fn.line(2);
    Value best = zk::NewArray();
    zk::Store(best, 0, 0.0);
    zk::Store(best, 1, 0.0);
    fn.line(3);
    Value n = fn.call(fun::ds_list_size, fn.self[var::mJoysticks]);
    for (Value i = 0; i < n; ++i) {
        fn.line(4);
        Value value = fn.callValue(fn.call(fun::ds_list_find_value, fn.self[var::mJoysticks], i));
        fn.line(5);
        if (fn.call(zkc_Script_point_distance_sq, 0.0, 0.0, zk::At(best, 0), zk::At(best, 1)) <
            fn.call(zkc_Script_point_distance_sq, 0.0, 0.0, zk::At(value, 0), zk::At(value, 1)))
            best = value;
    }
    fn.line(7);
    fn.ret(best);
}

// GetHatValue = function() { if (mHat != undefined) return mHat(); return 0; };
ZK_METHOD(InputManager, GetHatValue) {
    fn.line(1);
    Value hat = fn.self[var::mHat];
    if (!fn.call(fun::is_undefined, hat)) return fn.ret(fn.callValue(hat));
    fn.ret(0.0);
}

// ---- Gamepads

// GetGamepadID = function(position = 0) {
//     if (ds_list_empty(mGamepadIDs)) return -1;
//     return mGamepadIDs[| position];
// };
ZK_METHOD(InputManager, GetGamepadID) {
    Value position = fn.call(fun::is_undefined, fn.arg(0)) ? Value(0.0) : fn.arg(0);
    fn.line(2);
    if (fn.call(fun::ds_list_empty, fn.self[var::mGamepadIDs])) return fn.ret(-1.0);
    fn.line(3);
    fn.ret(fn.call(fun::ds_list_find_value, fn.self[var::mGamepadIDs], position));
}

// IsGamepadConnected = function() { return !ds_list_empty(mGamepadIDs); };
ZK_METHOD(InputManager, IsGamepadConnected) {
    fn.ret(Value::Bool(!fn.call(fun::ds_list_empty, fn.self[var::mGamepadIDs])));
}

// IsMFiControllerAttached = function() { return _MFiControllerAttached; };
ZK_METHOD(InputManager, IsMFiControllerAttached) { fn.ret(fn.self[var::_MFiControllerAttached]); }

// DetectGamepads = function(event) {
//     switch (event[? "event_type"]) {
//     case "gamepad discovered":
//         var pad = event[? "pad_index"];
//         ds_list_add(mGamepadIDs, pad);
//         var isMFi = string_lower(gamepad_get_description(pad)) == "mfi";
//         if (isMFi) _MFiControllerID = pad;
//         if (!_MFiControllerAttached && isMFi) trigger_event(GameEvent.GAMEPAD_CONNECTED, noone);
//         _MFiControllerAttached = isMFi;
//         break;
//     case "gamepad lost":
//         var pad = event[? "pad_index"];
//         var at = ds_list_find_index(mGamepadIDs, pad);
//         if (at >= 0) ds_list_delete(mGamepadIDs, at);
//         if (_MFiControllerAttached && pad == _MFiControllerID) {
//             trigger_event(GameEvent.GAMEPAD_LOST, noone);
//             _MFiControllerAttached = false;
//             _MFiControllerID = -1;
//         }
//         break;
//     }
// };
ZK_METHOD(InputManager, DetectGamepads) {
    fn.line(2);
    Value type = fn.call(fun::ds_map_find_value, fn.arg(0), ZK_STR("event_type"));
    if (type == ZK_STR("gamepad discovered")) {
        fn.line(4);
        Value pad = fn.call(fun::ds_map_find_value, fn.arg(0), ZK_STR("pad_index"));
        fn.line(5);
        fn.call(fun::ds_list_add, fn.self[var::mGamepadIDs], pad);
        fn.line(6);
        const bool isMFi = fn.call(fun::string_lower, fn.call(fun::gamepad_get_description, pad)) == ZK_STR("mfi");
        fn.line(7);
        if (isMFi) fn.self[var::_MFiControllerID] = pad;
        fn.line(8);
        if (!fn.self[var::_MFiControllerAttached].Get() && isMFi)
            Post(fn, GameEvent::GAMEPAD_CONNECTED);
        fn.line(9);
        fn.self[var::_MFiControllerAttached] = Value::Bool(isMFi);
    } else if (type == ZK_STR("gamepad lost")) {
        fn.line(12);
        Value pad = fn.call(fun::ds_map_find_value, fn.arg(0), ZK_STR("pad_index"));
        fn.line(13);
        Value at = fn.call(fun::ds_list_find_index, fn.self[var::mGamepadIDs], pad);
        fn.line(14);
        if (at >= 0) fn.call(fun::ds_list_delete, fn.self[var::mGamepadIDs], at);
        fn.line(15);
        if (fn.self[var::_MFiControllerAttached].Get() && pad == fn.self[var::_MFiControllerID].Get()) {
            fn.line(16);
            Post(fn, GameEvent::GAMEPAD_LOST);
            fn.line(17);
            fn.self[var::_MFiControllerAttached] = Value::Bool(false);
            fn.line(18);
            fn.self[var::_MFiControllerID] = -1.0;
        }
    }
}

// ---- The frame and the end

// Update = function() {
//     if (ds_map_empty(mConsumed)) return;
//     ds_list_clear(_toRemove);
//     var name = ds_map_find_first(mConsumed);
//     repeat (ds_map_size(mConsumed)) {
//         (name is released unless one of its bindings' CheckButton is true)
//         if (released) ds_list_add(_toRemove, name);
//         name = ds_map_find_next(mConsumed, name);
//     }
//     for (var i = 0; i < ds_list_size(_toRemove); i++) ds_map_delete(mConsumed, _toRemove[| i]);
// };
ZK_METHOD(InputManager, Update) {
    fn.line(2);
    if (fn.call(fun::ds_map_empty, fn.self[var::mConsumed])) return;
    fn.line(3);
    fn.call(fun::ds_list_clear, fn.self[var::_toRemove]);
    fn.line(4);
    Value name = fn.call(fun::ds_map_find_first, fn.self[var::mConsumed]);
    Value n = fn.call(fun::ds_map_size, fn.self[var::mConsumed]);
    for (Value k = 0; k < n; ++k) {
        fn.line(6);
        if (!AnyBinding(fn, name, var::CheckButton)) fn.call(fun::ds_list_add, fn.self[var::_toRemove], name);
        fn.line(8);
        name = fn.call(fun::ds_map_find_next, fn.self[var::mConsumed], name);
    }
    fn.line(10);
    Value removed = fn.self[var::_toRemove];
    Value m = fn.call(fun::ds_list_size, removed);
    for (Value i = 0; i < m; ++i)
        fn.call(fun::ds_map_delete, fn.self[var::mConsumed], fn.call(fun::ds_list_find_value, removed, i));
}

// PostUpdate = function() { mJoystickPrevValues = GetJoystickValue(); mHatPrevValue = GetHatValue(); };
ZK_METHOD(InputManager, PostUpdate) {
    fn.line(1);
    fn.self[var::mJoystickPrevValues] = fn.callOn(fn.self.AsValue(), var::GetJoystickValue);
    fn.self[var::mHatPrevValue] = fn.callOn(fn.self.AsValue(), var::GetHatValue);
}

// Destroy = function() {
//     var name = ds_map_find_first(mButtons);
//     repeat (ds_map_size(mButtons)) { ds_list_destroy(mButtons[? name]); name = ds_map_find_next(mButtons, name); }
//     ds_map_destroy(mButtons); ds_list_destroy(mJoysticks); ds_map_destroy(mConsumed);
//     ds_list_destroy(mGamepadIDs); ds_list_destroy(_toRemove);
// };
ZK_METHOD(InputManager, Destroy) {
    fn.line(2);
    Value name = fn.call(fun::ds_map_find_first, fn.self[var::mButtons]);
    Value n = fn.call(fun::ds_map_size, fn.self[var::mButtons]);
    for (Value k = 0; k < n; ++k) {
        fn.line(3);
        fn.call(fun::ds_list_destroy, fn.call(fun::ds_map_find_value, fn.self[var::mButtons], name));
        name = fn.call(fun::ds_map_find_next, fn.self[var::mButtons], name);
    }
    fn.line(5);
    fn.call(fun::ds_map_destroy, fn.self[var::mButtons]);
    fn.call(fun::ds_list_destroy, fn.self[var::mJoysticks]);
    fn.call(fun::ds_map_destroy, fn.self[var::mConsumed]);
    fn.line(6);
    fn.call(fun::ds_list_destroy, fn.self[var::mGamepadIDs]);
    fn.call(fun::ds_list_destroy, fn.self[var::_toRemove]);
}

// function InputManager() constructor {
//     mButtons = ds_map_create(); mJoysticks = ds_list_create(); mHat = undefined;
//     mConsumed = ds_map_create(); mGamepadIDs = ds_list_create(); _toRemove = ds_list_create();
//     mJoystickPrevValues = [0, 0]; mHatPrevValue = 0;
//     _MFiControllerAttached = false; _MFiControllerID = -1;
//     (the methods above)
// }
ZK_CONSTRUCTOR(InputManager) {
    fn.constructor({{var::DefineButton, zkc_Method_InputManager_DefineButton},
                    {var::DefineJoyStick, zkc_Method_InputManager_DefineJoyStick},
                    {var::DefineHat, zkc_Method_InputManager_DefineHat},
                    {var::CheckButton, zkc_Method_InputManager_CheckButton},
                    {var::CheckButtonPressed, zkc_Method_InputManager_CheckButtonPressed},
                    {var::CheckButtonReleased, zkc_Method_InputManager_CheckButtonReleased},
                    {var::ConsumeInput, zkc_Method_InputManager_ConsumeInput},
                    {var::GetJoystickValue, zkc_Method_InputManager_GetJoystickValue},
                    {var::GetHatValue, zkc_Method_InputManager_GetHatValue},
                    {var::GetGamepadID, zkc_Method_InputManager_GetGamepadID},
                    {var::IsGamepadConnected, zkc_Method_InputManager_IsGamepadConnected},
                    {var::IsMFiControllerAttached, zkc_Method_InputManager_IsMFiControllerAttached},
                    {var::DetectGamepads, zkc_Method_InputManager_DetectGamepads},
                    {var::Update, zkc_Method_InputManager_Update},
                    {var::PostUpdate, zkc_Method_InputManager_PostUpdate},
                    {var::Destroy, zkc_Method_InputManager_Destroy}});
    fn.line(2);
    fn.self[var::mButtons] = fn.call(fun::ds_map_create);
    fn.self[var::mJoysticks] = fn.call(fun::ds_list_create);
    fn.self[var::mHat] = Value::Undefined();
    fn.line(3);
    fn.self[var::mConsumed] = fn.call(fun::ds_map_create);
    fn.self[var::mGamepadIDs] = fn.call(fun::ds_list_create);
    fn.self[var::_toRemove] = fn.call(fun::ds_list_create);
    fn.line(4);
    Value previous = zk::NewArray();
    zk::Store(previous, 0, 0.0);
    zk::Store(previous, 1, 0.0);
    fn.self[var::mJoystickPrevValues] = previous;
    fn.self[var::mHatPrevValue] = 0.0;
    fn.line(5);
    fn.self[var::_MFiControllerAttached] = Value::Bool(false);
    fn.self[var::_MFiControllerID] = -1.0;
}
