// The desktop button prompts `o_DesktopButtonPromptHandler`: desktop
// builds have no on-screen buttons, so the screens show at the bottom
// which key or gamepad button does what, chosen from the state on top of
// the stack (or the one at its bottom). A gamepad icon with a caption while
// the player uses a gamepad; the caption and the key's name in brackets
// after a key press. A click on a back prompt is a press of Escape's button.
//   ---- The three ways to draw a prompt
//   ---- The prompts of each screen
//   ---- Create
//   ---- Choosing the style
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "input/Input_Codes.h"
#include "widgets/Widgets.h"

#include <cstring>

ZK_VARIABLE(inputManager)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mShowTitle)
ZK_VARIABLE(mMode)
ZK_VARIABLE(mCenterPrompt)
ZK_VARIABLE(mCornerPrompts)
ZK_VARIABLE(mSprite)
ZK_VARIABLE(mSpriteImgIndex)
ZK_VARIABLE(mSpriteScale)
ZK_VARIABLE(mText)
ZK_VARIABLE(mTextScale)
ZK_VARIABLE(mOutlineOffset)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(IsGamepadConnected)
ZK_VARIABLE(GetGamepadID)
ZK_VARIABLE(GetJoystickValue)
ZK_VARIABLE(GetHatValue)
ZK_VARIABLE(DrawGamepadDetails)
ZK_VARIABLE(DrawKeyboardDetails)
ZK_VARIABLE(DrawDetails)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(room)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(instanceof)
ZK_FUNCTION(string)
ZK_FUNCTION(abs)
ZK_FUNCTION(gamepad_button_check)
ZK_FUNCTION(is_undefined)

ZK_DECLARE_SCRIPT(UIButtonPrompt);
ZK_DECLARE_SCRIPT(get_text);

using zk::Value;

// ---- The three ways to draw a prompt

namespace {
enum PromptStyle { kGamepadStyle = 0, kKeyboardStyle = 1 };
// The style the connected devices suggest: gamepad when one is connected.
Value StyleByDevices(zk::Call& fn) {
    return zk::Int64(fn.callOn(zk::global[var::inputManager].Get(), var::IsGamepadConnected) ? kGamepadStyle
                                                                                            : kKeyboardStyle);
}
Value Pair(const Value& a, const Value& b) {
    Value pair = zk::NewArray();
    zk::Store(pair, 0, a);
    zk::Store(pair, 1, b);
    return pair;
}
// A prompt with the icon sprite and no text, at half size.
Value NewPrompt(zk::Call& fn, double hAnchor, const Value& offset) {
    Value prompt = zk::New(fn, zkc_Script_UIButtonPrompt_code, spr::s_GamepadButtons, ZK_STR(""));
    zk::On(prompt)[var::mSpriteScale] = 0.5;
    zk::On(prompt)[var::mTextScale] = 0.4;
    zk::On(prompt)[var::mOutlineOffset] = 1.0;
    zk::On(prompt)[var::hAnchor] = hAnchor;
    zk::On(prompt)[var::vAnchor] = 2.0;
    zk::On(prompt)[var::offset] = offset;
    return prompt;
}
Value Prompts(zk::Call& fn, const Value& given) {
    return fn.call(fun::is_undefined, given) ? fn.self[var::mCornerPrompts].Get() : given;
}
void Show(zk::Call& fn, const Value& prompt) {
    fn.callOn(prompt, var::Update);
    fn.callOn(prompt, var::Draw);
}
}  // namespace

// DrawGamepadDetails = function(index, text, image, prompts = mCornerPrompts) {
//     var prompt = prompts[index];
//     prompt.mText = text; prompt.mSprite = s_GamepadButtons; prompt.mSpriteImgIndex = image;
//     prompt.Update(); prompt.Draw();
// };
ZK_ANONYMOUS(o_DesktopButtonPromptHandler_Create, 1) {
    fn.line(2);
    Value prompt = zk::At(Prompts(fn, fn.arg(3)), fn.arg(0).Int());
    fn.line(3);
    zk::On(prompt)[var::mText] = fn.arg(1);
    zk::On(prompt)[var::mSprite] = spr::s_GamepadButtons;
    zk::On(prompt)[var::mSpriteImgIndex] = fn.arg(2);
    fn.line(4);
    Show(fn, prompt);
}
// DrawKeyboardDetails = function(index, text, key, prompts = mCornerPrompts) {
//     var prompt = prompts[index];
//     prompt.mText = string("{0} [{1}]", text, key); prompt.mSprite = undefined;
//     prompt.Update(); prompt.Draw();
// };
ZK_ANONYMOUS(o_DesktopButtonPromptHandler_Create, 2) {
    fn.line(2);
    Value prompt = zk::At(Prompts(fn, fn.arg(3)), fn.arg(0).Int());
    fn.line(3);
    zk::On(prompt)[var::mText] = fn.call(fun::string, ZK_STR("{0} [{1}]"), fn.arg(1), fn.arg(2));
    zk::On(prompt)[var::mSprite] = Value::Undefined();
    fn.line(4);
    Show(fn, prompt);
}
// DrawDetails = function(index, text, image, key, prompts = mCornerPrompts) {
//     if (mMode == 0) DrawGamepadDetails(index, text, image, prompts);
//     else if (mMode == 1) DrawKeyboardDetails(index, text, key, prompts);
// };
ZK_ANONYMOUS(o_DesktopButtonPromptHandler_Create, 3) {
    fn.line(2);
    Value mode = fn.self[var::mMode];
    Value prompts = Prompts(fn, fn.arg(4));
    if (mode == kGamepadStyle) fn.callOn(fn.self.AsValue(), var::DrawGamepadDetails, fn.arg(0), fn.arg(1), fn.arg(2), prompts);
    else if (mode == kKeyboardStyle)
        fn.callOn(fn.self.AsValue(), var::DrawKeyboardDetails, fn.arg(0), fn.arg(1), fn.arg(3), prompts);
}

// ---- The prompts of each screen

namespace {
struct Prompt {
    int32_t index;      // 0 to 2
    const char* text;   // a text key
    double image;       // frame of the icon sprite
    const char* key;    // the key's name
    bool centre;        // the centre prompt instead of a corner one
};
// The states whose name decides, first row first: by the top state's name,
// then by the bottom one's.
struct Row {
    const char* names[3];
    bool byBottom;
    Prompt prompts[3];
    int32_t count;
};
const Row kRows[] = {
    {{"TransitInState", "TransitOutState", "CharacterUnlockState"}, false, {}, 0},
    {{"SawbladeUnlockState", "BackgroundUnlockState"}, false, {}, 0},
    {{"MenuState"}, false, {{0, "confirm", 0, "SPACE", false}}, 1},
    {{"Tutorial2State", "Tutorial3State"}, false, {{0, "jump", 0, "SPACE / W / UP", true}}, 1},
    {{"SteamLeaderboardState"}, false, {{0, "back", 1, "ESC", false}}, 1},
    {{"CharacterSelectState", "VudirivuDelectState", "BackgroundSelectState"},
     false,
     {{0, "include_in_random", 2, "TAB", false},
      {1, "confirm", 0, "SPACE", false},
      {2, "back", 1, "ESC", false}},
     3},
    {{"MenuState"}, true, {{0, "back", 1, "ESC", false}, {1, "confirm", 0, "SPACE", false}}, 2},
};
bool Named(const Row& row, const Value& name) {
    for (const char* candidate : row.names)
        if (candidate && name == Value::String(candidate)) return true;
    return false;
}
}  // namespace

// Draw = function() {
//     var states = gameStateManager.mStates;
//     var top = states[| ds_list_size(states) - 1], bottom = states[| 0];
//     switch (instanceof(top)) { (the rows above) }
//     if (instanceof(bottom) == "MenuState") { (back, ESC; confirm, SPACE) }
//     else if (instanceof(bottom) == "TitleState" && bottom.mShowTitle)
//         DrawDetails(0, get_text("start_game"), 0, "SPACE", mCenterPrompt);
// };
ZK_ANONYMOUS(o_DesktopButtonPromptHandler_Create, 4) {
    fn.line(2);
    Value states = zk::On(zk::global[var::gameStateManager].Get())[var::mStates];
    Value n = fn.call(fun::ds_list_size, states);
    if (!(n > 0)) return;
    fn.line(3);
    Value top = fn.call(fun::ds_list_find_value, states, n - 1.0);
    Value bottom = fn.call(fun::ds_list_find_value, states, 0.0);
    Value topName = fn.call(fun::instanceof, top), bottomName = fn.call(fun::instanceof, bottom);
    fn.line(4);
    for (const Row& row : kRows) {
        if (!Named(row, row.byBottom ? bottomName : topName)) continue;
        for (int32_t i = 0; i < row.count; ++i) {
            const Prompt& p = row.prompts[i];
            const Value prompts = p.centre ? fn.self[var::mCenterPrompt].Get() : fn.self[var::mCornerPrompts].Get();
            fn.callOn(fn.self.AsValue(), var::DrawDetails, static_cast<double>(p.index),
                      fn.call(zkc_Script_get_text, Value::String(p.text)), p.image, Value::String(p.key), prompts);
            // The screen reads the click as Escape in its next update.
            if (std::strcmp(p.key, "ESC") == 0 && widgets::ButtonPromptClicked(fn, zk::At(prompts, p.index)))
                input::ClickPress("quit");
        }
        return;
    }
    fn.line(20);
    if (bottomName == ZK_STR("TitleState") && zk::On(bottom)[var::mShowTitle].Get())
        fn.callOn(fn.self.AsValue(), var::DrawDetails, 0.0, fn.call(zkc_Script_get_text, ZK_STR("start_game")), 0.0,
                  ZK_STR("SPACE"), fn.self[var::mCenterPrompt].Get());
}

// ---- Create

// mMode = inputManager.IsGamepadConnected() ? int64(0) : int64(1);
// mCenterPrompt = [new UIButtonPrompt(s_GamepadButtons, "")]   (centre, bottom, offset [0, 50])
// mCornerPrompts = [three prompts]   (right, bottom, offsets [5, 10], [5, 25] and [5, 40]; the third
//     only on the selection lists, whose Escape closes them in a window)
// (each at sprite scale 0.5, text scale 0.4, outline 1; then the four methods)
ZK_EVENT(o_DesktopButtonPromptHandler, Create) {
    fn.line(1);
    fn.self[var::mMode] = StyleByDevices(fn);
    fn.line(2);
    Value centre = zk::NewArray();
    zk::Store(centre, 0, NewPrompt(fn, 1.0, Pair(0.0, 50.0)));
    fn.self[var::mCenterPrompt] = centre;
    fn.line(3);
    Value corners = zk::NewArray();
    for (int32_t i = 0; i < 3; ++i) zk::Store(corners, i, NewPrompt(fn, 2.0, Pair(5.0, 10.0 + 15.0 * i)));
    fn.self[var::mCornerPrompts] = corners;
    fn.line(4);
    fn.self[var::DrawGamepadDetails] = fn.method(zkc_Anon_1_o_DesktopButtonPromptHandler_Create);
    fn.self[var::DrawKeyboardDetails] = fn.method(zkc_Anon_2_o_DesktopButtonPromptHandler_Create);
    fn.self[var::DrawDetails] = fn.method(zkc_Anon_3_o_DesktopButtonPromptHandler_Create);
    fn.self[var::Draw] = fn.method(zkc_Anon_4_o_DesktopButtonPromptHandler_Create);
}

// ---- Choosing the style

// if (inputManager.IsGamepadConnected()) {
//     var pad = inputManager.GetGamepadID(0);
//     if (gamepad_button_check(pad, gp_face1) || ... gp_padd
//         || abs(inputManager.GetJoystickValue()[0]) > 0.3 || inputManager.GetHatValue() != 0) mMode = int64(0);
// }
ZK_EVENT(o_DesktopButtonPromptHandler, Step) {
    static constexpr double kButtons[] = {gp_face1, gp_face2, gp_face3, gp_face4, gp_padl, gp_padr, gp_padu, gp_padd};
    Value manager = zk::global[var::inputManager];
    fn.line(1);
    if (!fn.callOn(manager, var::IsGamepadConnected)) return;
    fn.line(2);
    Value pad = fn.callOn(manager, var::GetGamepadID, 0.0);
    fn.line(3);
    bool used = false;
    for (double button : kButtons)
        if (!used && fn.call(fun::gamepad_button_check, pad, button)) used = true;
    if (!used) used = fn.call(fun::abs, zk::At(fn.callOn(manager, var::GetJoystickValue), 0)) > 0.3;
    if (!used) used = fn.callOn(manager, var::GetHatValue) != 0;
    fn.line(5);
    if (used) fn.self[var::mMode] = zk::Int64(kGamepadStyle);
}

// Key Press, any key: mMode = int64(1);
ZK_EVENT(o_DesktopButtonPromptHandler, KeyPress(static_cast<int32_t>(vk_anykey))) {
    fn.line(1);
    fn.self[var::mMode] = zk::Int64(kKeyboardStyle);
}

// Room Start: if (room == rm_title) mMode = inputManager.IsGamepadConnected() ? int64(0) : int64(1);
ZK_EVENT(o_DesktopButtonPromptHandler, RoomStart) {
    fn.line(1);
    if (fn.builtin(var::room) == rm::rm_title) fn.self[var::mMode] = StyleByDevices(fn);
}
