// The two button maps: which physical inputs stand behind each logical
// button. `set_up_input` (phones, tablets and their controllers: on-screen
// buttons, the repeat flags, touches, a hardware keyboard, the first
// gamepad) is installed on this target; `set_up_input_desktop` (keyboard,
// mouse and the first gamepad) on desktop builds. Every check of both maps
// is one family: an OR over its sources, in the order of its table row,
// stopping at the first true source.
//   ---- The sources and the family of checks
//   ---- The mobile and controller map
//   ---- The desktop map
#include "framework/Framework.h"
#include "input/Input_Codes.h"

#include <array>

ZK_VARIABLE(inputManager)
ZK_VARIABLE(leftButton)
ZK_VARIABLE(rightButton)
ZK_VARIABLE(jumpButton)
ZK_VARIABLE(leftRepeatPress)
ZK_VARIABLE(rightRepeatPress)
ZK_VARIABLE(set_up_input_desktop)
ZK_VARIABLE(isDown)
ZK_VARIABLE(isPressed)
ZK_VARIABLE(isReleased)
ZK_VARIABLE(mJoystickPrevValues)
ZK_VARIABLE(mHatPrevValue)
ZK_VARIABLE(GetGamepadID)
ZK_VARIABLE(GetJoystickValue)
ZK_VARIABLE(GetHatValue)
ZK_VARIABLE(DefineButton)
ZK_VARIABLE(DefineJoyStick)
ZK_VARIABLE(DefineHat)
ZK_FUNCTION(keyboard_check)
ZK_FUNCTION(keyboard_check_pressed)
ZK_FUNCTION(keyboard_check_released)
ZK_FUNCTION(mouse_check_button)
ZK_FUNCTION(mouse_check_button_pressed)
ZK_FUNCTION(mouse_check_button_released)
ZK_FUNCTION(gamepad_button_check)
ZK_FUNCTION(gamepad_button_check_pressed)
ZK_FUNCTION(gamepad_button_check_released)
ZK_FUNCTION(gamepad_axis_value)
ZK_FUNCTION(gamepad_hat_value)
ZK_FUNCTION(is_undefined)

ZK_DECLARE_SCRIPT(ButtonObject);
ZK_DECLARE_SCRIPT(is_desktop);

using zk::Value;

// ---- The sources and the family of checks

namespace {

enum class Check { Held, Pressed, Released };

// A stick direction counts as pushed strictly beyond this, with the
// runtime's tolerant comparison.
constexpr double kStickThreshold = 0.3;

// One logical button's sources. The order they are read in: the on-screen
// button, the repeat flag (pressed checks only), the gamepad buttons when
// they come first, the pointer, the keys, the gamepad buttons, the stick
// (these two only with a gamepad, unless `padWithoutPad`), then the hat.
struct Sources {
    const char* name;
    const zk::VariableName* onScreen = nullptr;
    const zk::VariableName* repeat = nullptr;
    bool pointer = false;
    std::array<double, 3> keys{};
    std::array<double, 5> pad{};
    bool padFirst = false;
    bool padWithoutPad = false;
    int32_t stickAxis = -1;  // 0 horizontal, 1 vertical, -1 none
    int32_t stickSign = 0;   // -1 pushed below -threshold, 1 above +threshold
    int32_t hatBit = 0;
};

Value Manager() { return zk::global[var::inputManager]; }

bool Pushed(const Sources& row, const Value& v) {
    return row.stickSign < 0 ? v < -kStickThreshold : v > kStickThreshold;
}

bool Keys(zk::Call& fn, const Sources& row, Check check) {
    static const zk::FunctionName* const kTests[] = {&fun::keyboard_check, &fun::keyboard_check_pressed,
                                                     &fun::keyboard_check_released};
    for (double key : row.keys)
        if (key != 0 && fn.call(*kTests[static_cast<int>(check)], key)) return true;
    return false;
}

bool PadButtons(zk::Call& fn, const Sources& row, Check check, const Value& pad) {
    static const zk::FunctionName* const kTests[] = {&fun::gamepad_button_check, &fun::gamepad_button_check_pressed,
                                                     &fun::gamepad_button_check_released};
    if (!(pad >= 0) && !row.padWithoutPad) return false;
    for (double button : row.pad)
        if (button != 0 && fn.call(*kTests[static_cast<int>(check)], pad, button)) return true;
    return false;
}

// Held: the current reading is pushed. Pressed and released compare the
// reading the manager stored at the last PostUpdate, read first, with the
// current one, fetched only when the previous one passes.
bool Stick(zk::Call& fn, const Sources& row, Check check) {
    if (row.stickAxis < 0) return false;
    if (check == Check::Held) return Pushed(row, zk::At(fn.callOn(Manager(), var::GetJoystickValue), row.stickAxis));
    const bool before = Pushed(row, zk::At(zk::On(Manager())[var::mJoystickPrevValues].Get(), row.stickAxis));
    if (before != (check == Check::Released)) return false;
    const bool now = Pushed(row, zk::At(fn.callOn(Manager(), var::GetJoystickValue), row.stickAxis));
    return now != before;
}

bool Hat(zk::Call& fn, const Sources& row, Check check) {
    if (row.hatBit == 0) return false;
    auto has = [&](const Value& hat) { return (hat.Int() & row.hatBit) != 0; };
    if (check == Check::Held) return has(fn.callOn(Manager(), var::GetHatValue));
    const bool before = has(zk::On(Manager())[var::mHatPrevValue].Get());
    if (before != (check == Check::Released)) return false;
    return has(fn.callOn(Manager(), var::GetHatValue)) != before;
}

bool Evaluate(zk::Call& fn, const Sources& row, Check check) {
    static const zk::VariableName* const kButtonMembers[] = {&var::isDown, &var::isPressed, &var::isReleased};
    if (row.onScreen) {
        Value button = zk::global[*row.onScreen];
        if (!fn.call(fun::is_undefined, button) && zk::On(button)[*kButtonMembers[static_cast<int>(check)]].Get())
            return true;
    }
    if (check == Check::Pressed && row.repeat && zk::global[*row.repeat].Get()) return true;
    Value pad = fn.callOn(Manager(), var::GetGamepadID, 0.0);
    if (row.padFirst && PadButtons(fn, row, check, pad)) return true;
    if (row.pointer) {
        static const zk::FunctionName* const kTests[] = {&fun::mouse_check_button, &fun::mouse_check_button_pressed,
                                                         &fun::mouse_check_button_released};
        if (fn.call(*kTests[static_cast<int>(check)], mb_left)) return true;
    }
    if (Keys(fn, row, check)) return true;
    if (!row.padFirst && PadButtons(fn, row, check, pad)) return true;
    if (pad >= 0 && Stick(fn, row, check)) return true;
    return Hat(fn, row, check);
}

// stick = function() {
//     var pad = inputManager.GetGamepadID(0);
//     if (pad < 0) return [0, 0];
//     return [gamepad_axis_value(pad, gp_axislh), gamepad_axis_value(pad, gp_axislv)];
// };
void ReadStick(zk::Call& fn) {
    fn.line(2);
    Value pad = fn.callOn(Manager(), var::GetGamepadID, 0.0);
    Value reading = zk::NewArray();
    fn.line(3);
    const bool connected = pad >= 0;
    fn.line(4);
    zk::Store(reading, 0, connected ? fn.call(fun::gamepad_axis_value, pad, gp_axislh) : Value(0.0));
    zk::Store(reading, 1, connected ? fn.call(fun::gamepad_axis_value, pad, gp_axislv) : Value(0.0));
    fn.ret(reading);
}

// hat = function() {
//     var pad = inputManager.GetGamepadID(0);
//     if (pad < 0) return 0;
//     return gamepad_hat_value(pad, 0);
// };
void ReadHat(zk::Call& fn) {
    fn.line(2);
    Value pad = fn.callOn(Manager(), var::GetGamepadID, 0.0);
    fn.line(3);
    if (!(pad >= 0)) return fn.ret(0.0);
    fn.line(4);
    fn.ret(fn.call(fun::gamepad_hat_value, pad, 0.0));
}

// The three checks of a button, in the ButtonObject's order.
using Checks = std::array<CompiledScriptFunction, 3>;

// DefineJoyStick(stick); DefineHat(hat); then for each button in order:
// inputManager.DefineButton(name, new ButtonObject(held, pressed, released)).
void Install(zk::Call& fn, CompiledScriptFunction stick, CompiledScriptFunction hat, const Sources* rows,
             const Checks* checks, int32_t count) {
    fn.line(1);
    fn.callOn(Manager(), var::DefineJoyStick, fn.method(stick));
    fn.line(2);
    fn.callOn(Manager(), var::DefineHat, fn.method(hat));
    for (int32_t i = 0; i < count; ++i) {
        fn.line(3 + i);
        Value binding = zk::New(fn, zkc_Script_ButtonObject_code, fn.method(checks[i][0]), fn.method(checks[i][1]),
                                fn.method(checks[i][2]));
        fn.callOn(Manager(), var::DefineButton, Value::String(rows[i].name), binding);
    }
}

// ---- The mobile and controller map

// Each row lists a button's sources; "pause" asks for the menu button even
// without a gamepad (the query then answers false).
const Sources kMobile[] = {
    {"left", &var::leftButton, &var::leftRepeatPress, false, {vk_a, vk_left}, {gp_padl}, false, false, 0, -1, kHatLeft},
    {"right", &var::rightButton, &var::rightRepeatPress, false, {vk_d, vk_right}, {gp_padr}, false, false, 0, 1, kHatRight},
    {"up", &var::leftButton, nullptr, false, {vk_w, vk_up}, {gp_padu}, false, false, 1, -1, kHatUp},
    {"down", &var::rightButton, nullptr, false, {vk_s, vk_down}, {gp_padd}, false, false, 1, 1, kHatDown},
    {"jump", &var::jumpButton, nullptr, false, {vk_w, vk_up, vk_space}, {gp_face1, gp_face2, gp_face3, gp_face4}},
    {"select", &var::jumpButton, nullptr, false, {vk_space, vk_enter}, {gp_face1, gp_face2, gp_face3, gp_face4}},
    {"pause", nullptr, nullptr, false, {vk_backspace}, {gp_start}, false, true},
    {"quit", nullptr, nullptr, false, {vk_backspace}},
    {"includeinrandom"},
    {"any", nullptr, nullptr, true, {vk_space, vk_enter}, {gp_face1, gp_face2, gp_face3, gp_face4}},
};

}  // namespace

// Each check an anonymous function of set_up_input over its row.
#define ZK_MAP_CHECKS_(owner, table, row, held, pressed, released)                 \
    ZK_ANONYMOUS(owner, held) { fn.ret(Value::Bool(Evaluate(fn, table[row], Check::Held))); }         \
    ZK_ANONYMOUS(owner, pressed) { fn.ret(Value::Bool(Evaluate(fn, table[row], Check::Pressed))); }   \
    ZK_ANONYMOUS(owner, released) { fn.ret(Value::Bool(Evaluate(fn, table[row], Check::Released))); }

ZK_ANONYMOUS(set_up_input, 10) { ReadStick(fn); }
ZK_ANONYMOUS(set_up_input, 20) { ReadHat(fn); }
ZK_MAP_CHECKS_(set_up_input, kMobile, 0, 100, 101, 102)
ZK_MAP_CHECKS_(set_up_input, kMobile, 1, 110, 111, 112)
ZK_MAP_CHECKS_(set_up_input, kMobile, 2, 120, 121, 122)
ZK_MAP_CHECKS_(set_up_input, kMobile, 3, 130, 131, 132)
ZK_MAP_CHECKS_(set_up_input, kMobile, 4, 140, 141, 142)
ZK_MAP_CHECKS_(set_up_input, kMobile, 5, 150, 151, 152)
ZK_MAP_CHECKS_(set_up_input, kMobile, 6, 160, 161, 162)
ZK_MAP_CHECKS_(set_up_input, kMobile, 7, 170, 171, 172)
ZK_MAP_CHECKS_(set_up_input, kMobile, 8, 180, 181, 182)
ZK_MAP_CHECKS_(set_up_input, kMobile, 9, 190, 191, 192)

// function set_up_input() {
//     inputManager.DefineJoyStick(stick);
//     inputManager.DefineHat(hat);
//     inputManager.DefineButton("left", new ButtonObject(leftHeld, leftPressed, leftReleased));
//     ... "right", "up", "down", "jump", "select", "pause", "quit", "includeinrandom", "any"
// }
ZK_SCRIPT(set_up_input) {
    static const Checks kChecks[] = {
        {zkc_Anon_100_set_up_input, zkc_Anon_101_set_up_input, zkc_Anon_102_set_up_input},
        {zkc_Anon_110_set_up_input, zkc_Anon_111_set_up_input, zkc_Anon_112_set_up_input},
        {zkc_Anon_120_set_up_input, zkc_Anon_121_set_up_input, zkc_Anon_122_set_up_input},
        {zkc_Anon_130_set_up_input, zkc_Anon_131_set_up_input, zkc_Anon_132_set_up_input},
        {zkc_Anon_140_set_up_input, zkc_Anon_141_set_up_input, zkc_Anon_142_set_up_input},
        {zkc_Anon_150_set_up_input, zkc_Anon_151_set_up_input, zkc_Anon_152_set_up_input},
        {zkc_Anon_160_set_up_input, zkc_Anon_161_set_up_input, zkc_Anon_162_set_up_input},
        {zkc_Anon_170_set_up_input, zkc_Anon_171_set_up_input, zkc_Anon_172_set_up_input},
        {zkc_Anon_180_set_up_input, zkc_Anon_181_set_up_input, zkc_Anon_182_set_up_input},
        {zkc_Anon_190_set_up_input, zkc_Anon_191_set_up_input, zkc_Anon_192_set_up_input},
    };
    Install(fn, zkc_Anon_10_set_up_input, zkc_Anon_20_set_up_input, kMobile, kChecks, 10);
}

// The unit's global script: no screen has on-screen buttons yet, and no
// repeat is raised.
// leftButton = undefined; rightButton = undefined; jumpButton = undefined;
// leftRepeatPress = false; rightRepeatPress = false;
ZK_GLOBAL_SCRIPT(set_up_input) {
    fn.line(1);
    zk::global[var::leftButton] = Value::Undefined();
    zk::global[var::rightButton] = Value::Undefined();
    zk::global[var::jumpButton] = Value::Undefined();
    fn.line(2);
    zk::global[var::leftRepeatPress] = Value::Bool(false);
    zk::global[var::rightRepeatPress] = Value::Bool(false);
}

// ---- The desktop map

namespace {

// "pause" reads the menu button before Escape; "any" has two variants,
// chosen by is_desktop when the map is installed.
const Sources kDesktop[] = {
    {"left", nullptr, &var::leftRepeatPress, false, {vk_a, vk_left}, {gp_padl}, false, false, 0, -1, kHatLeft},
    {"right", nullptr, &var::rightRepeatPress, false, {vk_d, vk_right}, {gp_padr}, false, false, 0, 1, kHatRight},
    {"up", nullptr, nullptr, false, {vk_w, vk_up}, {gp_padu}, false, false, 1, -1, kHatUp},
    {"down", nullptr, nullptr, false, {vk_s, vk_down}, {gp_padd}, false, false, 1, 1, kHatDown},
    {"jump", nullptr, nullptr, false, {vk_w, vk_up, vk_space}, {gp_face1, gp_face2, gp_face3, gp_face4}},
    {"select", nullptr, nullptr, false, {vk_space, vk_enter}, {gp_face1}},
    {"pause", nullptr, nullptr, false, {vk_escape}, {gp_start}, true},
    {"quit", nullptr, nullptr, false, {vk_escape}, {gp_face2}},
    {"includeinrandom", nullptr, nullptr, false, {vk_tab}, {gp_face4}},
    {"any", nullptr, nullptr, true, {vk_space, vk_enter}, {gp_start, gp_face1, gp_face2, gp_face3, gp_face4}},
    {"any", nullptr, nullptr, true, {vk_space, vk_enter}, {gp_face1, gp_face2, gp_face3, gp_face4}},
};

}  // namespace

ZK_ANONYMOUS(set_up_input_desktop, 10) { ReadStick(fn); }
ZK_ANONYMOUS(set_up_input_desktop, 20) { ReadHat(fn); }
ZK_MAP_CHECKS_(set_up_input_desktop, kDesktop, 0, 100, 101, 102)
ZK_MAP_CHECKS_(set_up_input_desktop, kDesktop, 1, 110, 111, 112)
ZK_MAP_CHECKS_(set_up_input_desktop, kDesktop, 2, 120, 121, 122)
ZK_MAP_CHECKS_(set_up_input_desktop, kDesktop, 3, 130, 131, 132)
ZK_MAP_CHECKS_(set_up_input_desktop, kDesktop, 4, 140, 141, 142)
ZK_MAP_CHECKS_(set_up_input_desktop, kDesktop, 5, 150, 151, 152)
ZK_MAP_CHECKS_(set_up_input_desktop, kDesktop, 6, 160, 161, 162)
ZK_MAP_CHECKS_(set_up_input_desktop, kDesktop, 7, 170, 171, 172)
ZK_MAP_CHECKS_(set_up_input_desktop, kDesktop, 8, 180, 181, 182)
ZK_MAP_CHECKS_(set_up_input_desktop, kDesktop, 9, 190, 191, 192)
ZK_MAP_CHECKS_(set_up_input_desktop, kDesktop, 10, 200, 201, 202)

// function set_up_input_desktop() {
//     (as set_up_input, with the desktop sources)
//     if (is_desktop()) inputManager.DefineButton("any", new ButtonObject(anyDesktop ...));
//     else inputManager.DefineButton("any", new ButtonObject(any ...));
// }
ZK_SCRIPT(set_up_input_desktop) {
    static const Checks kChecks[] = {
        {zkc_Anon_100_set_up_input_desktop, zkc_Anon_101_set_up_input_desktop, zkc_Anon_102_set_up_input_desktop},
        {zkc_Anon_110_set_up_input_desktop, zkc_Anon_111_set_up_input_desktop, zkc_Anon_112_set_up_input_desktop},
        {zkc_Anon_120_set_up_input_desktop, zkc_Anon_121_set_up_input_desktop, zkc_Anon_122_set_up_input_desktop},
        {zkc_Anon_130_set_up_input_desktop, zkc_Anon_131_set_up_input_desktop, zkc_Anon_132_set_up_input_desktop},
        {zkc_Anon_140_set_up_input_desktop, zkc_Anon_141_set_up_input_desktop, zkc_Anon_142_set_up_input_desktop},
        {zkc_Anon_150_set_up_input_desktop, zkc_Anon_151_set_up_input_desktop, zkc_Anon_152_set_up_input_desktop},
        {zkc_Anon_160_set_up_input_desktop, zkc_Anon_161_set_up_input_desktop, zkc_Anon_162_set_up_input_desktop},
        {zkc_Anon_170_set_up_input_desktop, zkc_Anon_171_set_up_input_desktop, zkc_Anon_172_set_up_input_desktop},
        {zkc_Anon_180_set_up_input_desktop, zkc_Anon_181_set_up_input_desktop, zkc_Anon_182_set_up_input_desktop},
        {zkc_Anon_190_set_up_input_desktop, zkc_Anon_191_set_up_input_desktop, zkc_Anon_192_set_up_input_desktop},
        {zkc_Anon_200_set_up_input_desktop, zkc_Anon_201_set_up_input_desktop, zkc_Anon_202_set_up_input_desktop},
    };
    // The first nine buttons, then "any" in the variant is_desktop picks.
    Install(fn, zkc_Anon_10_set_up_input_desktop, zkc_Anon_20_set_up_input_desktop, kDesktop, kChecks, 9);
    fn.line(12);
    const int32_t any = fn.call(zkc_Script_is_desktop) ? 9 : 10;
    Value binding = zk::New(fn, zkc_Script_ButtonObject_code, fn.method(kChecks[any][0]), fn.method(kChecks[any][1]),
                            fn.method(kChecks[any][2]));
    fn.callOn(Manager(), var::DefineButton, Value::String(kDesktop[any].name), binding);
}

// The unit's global code: set_up_input_desktop = (the function);
ZK_GLOBAL_SCRIPT(set_up_input_desktop) {
    fn.line(1);
    zk::global[var::set_up_input_desktop] = zk::MakeMethod(zkc_Script_set_up_input_desktop);
}
