// The key repeater of the selection screens: while "left" or "right" is
// held it raises `leftRepeatPress` or `rightRepeatPress` for one step each
// time a repeat interval has passed (0.4 s, 0.25 s, 0.2 s, 0.2 s, then
// every 0.1 s; the remainder carries over), and until the fastest rate it
// draws a gauge above the on-screen left button filling toward the next
// repeat.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

ZK_VARIABLE(inputManager)
ZK_VARIABLE(leftRepeatPress)
ZK_VARIABLE(rightRepeatPress)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mRepeatInterval)
ZK_VARIABLE(mRepeatIndex)
ZK_VARIABLE(CheckButton)
ZK_VARIABLE(sprites)
ZK_VARIABLE(scale)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(array_length)
ZK_FUNCTION(min)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(sprite_get_height)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)

ZK_DECLARE_SCRIPT(update_basic_buttons);

using zk::Value;

namespace {
constexpr double kRepeatIntervals[] = {0.4, 0.25, 0.2, 0.2, 0.1};
// The gauge: a frame, and a one-pixel fill stretched up to 52 wide and 3
// tall, 3 pixels inside the frame's corner, 10 above the left button.
constexpr double kGaugeLength = 52;
constexpr double kGaugeInset = 3;
constexpr double kGaugeFillHeight = 3;
constexpr double kGaugeColour = 7446877;  // red 93, green 161, blue 113
constexpr double kGaugeGap = 10;

bool Held(zk::Call& fn, const Value& name) {
    return static_cast<bool>(fn.callOn(zk::global[var::inputManager].Get(), var::CheckButton, name));
}
Value LastIndex(zk::Call& fn) { return fn.call(fun::array_length, fn.self[var::mRepeatInterval]) - 1.0; }
}  // namespace

// Update = function() {
//     leftRepeatPress = false; rightRepeatPress = false;
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     if (inputManager.CheckButtonPressed("left") || inputManager.CheckButtonPressed("right")) return;
//     if (!inputManager.CheckButton("left") && !inputManager.CheckButton("right")) {
//         mRepeatIndex = 0; mElapsed = 0; return;
//     }
//     mElapsed += dt2;
//     if (mElapsed >= mRepeatInterval[mRepeatIndex]) {
//         mElapsed -= mRepeatInterval[mRepeatIndex];
//         mRepeatIndex = min(mRepeatIndex + 1, array_length(mRepeatInterval) - 1);
//         if (inputManager.CheckButton("left")) leftRepeatPress = true;
//         else if (inputManager.CheckButton("right")) rightRepeatPress = true;
//     }
// };
ZK_METHOD(KeyRepeater, Update) {
    fn.line(2);
    zk::global[var::leftRepeatPress] = Value::Bool(false);
    zk::global[var::rightRepeatPress] = Value::Bool(false);
    fn.line(3);
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton], fn.self[var::mRightButton],
            fn.self[var::mJumpButton], fn.self[var::mMovementZone]);
    fn.line(4);
    if (Pressed(fn, ZK_STR("left")) || Pressed(fn, ZK_STR("right"))) return;
    fn.line(5);
    if (!Held(fn, ZK_STR("left")) && !Held(fn, ZK_STR("right"))) {
        fn.line(6);
        fn.self[var::mRepeatIndex] = 0.0;
        fn.self[var::mElapsed] = 0.0;
        return;
    }
    fn.line(8);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    fn.line(9);
    Value interval = zk::At(fn.self[var::mRepeatInterval], fn.self[var::mRepeatIndex].Get().Int());
    if (fn.self[var::mElapsed].Get() >= interval) {
        fn.line(10);
        fn.self[var::mElapsed] -= interval;
        fn.line(11);
        fn.self[var::mRepeatIndex] = fn.call(fun::min, fn.self[var::mRepeatIndex].Get() + 1.0, LastIndex(fn));
        fn.line(12);
        if (Held(fn, ZK_STR("left"))) zk::global[var::leftRepeatPress] = Value::Bool(true);
        else if (Held(fn, ZK_STR("right"))) zk::global[var::rightRepeatPress] = Value::Bool(true);
    }
}

// Draw = function() {
//     if ((!inputManager.CheckButton("left") && !inputManager.CheckButton("right"))
//         || mRepeatIndex == array_length(mRepeatInterval) - 1) return;
//     if (mLeftButton == undefined) return;
//     var halfWidth = sprite_get_width(s_RepeatGauge) / 2;
//     var lift = sprite_get_height(mLeftButton.sprites[0]) / 2 * mLeftButton.scale + 10;
//     var gx = mMovementZone.x - halfWidth, gy = mLeftButton.y - lift;
//     draw_sprite(s_RepeatGauge, 0, gx, gy);
//     var fill = map_range(0, mRepeatInterval[mRepeatIndex], 0, 52, mElapsed);
//     draw_sprite_ext(s_Pixel, 0, gx + 3, gy + 3, fill, 3, 0, 7446877, 1);
// };
ZK_METHOD(KeyRepeater, Draw) {
    fn.line(2);
    if ((!Held(fn, ZK_STR("left")) && !Held(fn, ZK_STR("right"))) || fn.self[var::mRepeatIndex].Get() == LastIndex(fn)) return;
    fn.line(4);
    Value left = fn.self[var::mLeftButton];
    if (fn.call(fun::is_undefined, left)) return;
    fn.line(5);
    Value halfWidth = fn.call(fun::sprite_get_width, spr::s_RepeatGauge) / 2.0;
    fn.line(6);
    Value lift = fn.call(fun::sprite_get_height, zk::At(zk::On(left)[var::sprites].Get(), 0)) / 2.0 *
                     zk::On(left)[var::scale].Get() + kGaugeGap;
    fn.line(7);
    Value gx = zk::On(fn.self[var::mMovementZone].Get())[var::x].Get() - halfWidth;
    Value gy = zk::On(left)[var::y].Get() - lift;
    fn.line(8);
    fn.call(fun::draw_sprite, spr::s_RepeatGauge, 0.0, gx, gy);
    fn.line(9);
    Value fill = fn.call(zkc_Script_map_range, 0.0,
                         zk::At(fn.self[var::mRepeatInterval], fn.self[var::mRepeatIndex].Get().Int()), 0.0,
                         kGaugeLength, fn.self[var::mElapsed]);
    fn.line(10);
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, gx + kGaugeInset, gy + kGaugeInset, fill, kGaugeFillHeight, 0.0,
            kGaugeColour, 1.0);
}

// function KeyRepeater(left, right, jump, zone) constructor {
//     mLeftButton = left; mRightButton = right; mJumpButton = jump; mMovementZone = zone;
//     mElapsed = 0; mRepeatInterval = [0.4, 0.25, 0.2, 0.2, 0.1]; mRepeatIndex = 0;
// }
ZK_CONSTRUCTOR(KeyRepeater) {
    fn.constructor({{var::Update, zkc_Method_KeyRepeater_Update}, {var::Draw, zkc_Method_KeyRepeater_Draw}});
    fn.line(2);
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.line(3);
    fn.self[var::mElapsed] = 0.0;
    Value intervals = zk::NewArray();
    for (int32_t i = 0; i < 5; ++i) zk::Store(intervals, i, kRepeatIntervals[i]);
    fn.self[var::mRepeatInterval] = intervals;
    fn.self[var::mRepeatIndex] = 0.0;
}
