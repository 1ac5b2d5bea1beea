// `GameTimer`, the round's countdown bar under the play panel: 60 units at
// full, 1.8 units a second of game time, the time left in digits, a shake
// and white flash when time is added, a blinking frame at 20 units and
// below (until 25 again) and a time-up frame. It posts event 20 the first
// time it falls to 20 and event 21 when it reaches 0.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(enabled)
ZK_VARIABLE(mOffsetY)
ZK_VARIABLE(mFlashAmt)
ZK_VARIABLE(mTime)
ZK_VARIABLE(mDigits)
ZK_VARIABLE(mTimeLimitAnim)
ZK_VARIABLE(mWarningTriggered)
ZK_VARIABLE(_maxTime)
ZK_VARIABLE(_innerWidth)
ZK_VARIABLE(_elapsed)
ZK_VARIABLE(color)
ZK_VARIABLE(scale)
ZK_VARIABLE(SetTime)
ZK_VARIABLE(AddTime)
ZK_VARIABLE(Shake)
ZK_VARIABLE(GetHeadPosition)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(clamp)
ZK_FUNCTION(max)
ZK_FUNCTION(sin)
ZK_FUNCTION(round)
ZK_FUNCTION(ceil)

namespace {
// The bar's fill colour (red 221, green 203, blue 36) and the digits' grey.
constexpr double kFillColour = 2411485, kDigitColour = 14935011;
// Units a second of game time; the warning and the blink's end.
constexpr double kUnitsPerSecond = 1.8, kWarnAt = 20, kBlinkEndsAt = 25;

zk::Value ScaleArg(const zk::Call& fn) { return fn.call(fun::is_undefined, fn.arg(0)) ? zk::Value(1.0) : fn.arg(0); }
}  // namespace

// SetTime = function(time) { mTime = time; };
ZK_METHOD(GameTimer, SetTime) { fn.self[var::mTime] = fn.arg(0); }
// AddTime = function(amount) { if (enabled) mTime += amount; };
ZK_METHOD(GameTimer, AddTime) {
    fn.line(1);
    if (fn.self[var::enabled].Get()) fn.self[var::mTime] += fn.arg(0);
}
// Shake = function() { mOffsetY = 2; mFlashAmt = 1; };
ZK_METHOD(GameTimer, Shake) {
    fn.line(1);
    fn.self[var::mOffsetY] = 2.0;
    fn.self[var::mFlashAmt] = 1.0;
}
// GetHeadPosition = function(scale = 1) { return x + mTime / _maxTime * _innerWidth * scale; };
ZK_METHOD(GameTimer, GetHeadPosition) {
    fn.line(1);
    fn.ret(fn.self[var::x].Get() +
           fn.self[var::mTime].Get() / fn.self[var::_maxTime].Get() * fn.self[var::_innerWidth].Get() * ScaleArg(fn));
}

// Update = function() {
//     mOffsetY -= dt * 8 * mOffsetY; mOffsetY = max(0, mOffsetY);
//     mFlashAmt -= dt * 3; mFlashAmt = max(0, mFlashAmt);
//     if (enabled) {
//         mTime -= dt * 1.8; mTime = clamp(mTime, 0, _maxTime);
//         if (mTime == 0) { enabled = false; trigger_event(21, noone); }
//     }
//     if (!mTimeLimitAnim && mTime <= 20) {
//         mTimeLimitAnim = true;
//         if (!mWarningTriggered) { mWarningTriggered = true; trigger_event(20, noone); }
//     } else if (mTimeLimitAnim && mTime >= 25) mTimeLimitAnim = false;
//     _elapsed += dt2;
// };
ZK_METHOD(GameTimer, Update) {
    const zk::Value dt = zk::global[var::dt];
    fn.line(2);
    fn.self[var::mOffsetY] -= dt * 8.0 * fn.self[var::mOffsetY].Get();
    fn.self[var::mOffsetY] = fn.call(fun::max, 0.0, fn.self[var::mOffsetY].Get());
    fn.line(3);
    fn.self[var::mFlashAmt] -= dt * 3.0;
    fn.self[var::mFlashAmt] = fn.call(fun::max, 0.0, fn.self[var::mFlashAmt].Get());
    fn.line(4);
    if (fn.self[var::enabled].Get()) {
        fn.line(5);
        fn.self[var::mTime] -= dt * kUnitsPerSecond;
        fn.self[var::mTime] = fn.call(fun::clamp, fn.self[var::mTime].Get(), 0.0, fn.self[var::_maxTime].Get());
        fn.line(6);
        if (fn.self[var::mTime].Get() == 0.0) {
            fn.self[var::enabled] = zk::Value::Bool(false);
            Post(fn, GameEvent::TIME_UP);
        }
    }
    fn.line(8);
    if (!fn.self[var::mTimeLimitAnim].Get() && fn.self[var::mTime].Get() <= kWarnAt) {
        fn.line(9);
        fn.self[var::mTimeLimitAnim] = zk::Value::Bool(true);
        fn.line(10);
        if (!fn.self[var::mWarningTriggered].Get()) {
            fn.self[var::mWarningTriggered] = zk::Value::Bool(true);
            Post(fn, GameEvent::TIME_LOW);
        }
    } else if (fn.self[var::mTimeLimitAnim].Get() && fn.self[var::mTime].Get() >= kBlinkEndsAt) {
        fn.line(12);
        fn.self[var::mTimeLimitAnim] = zk::Value::Bool(false);
    }
    fn.line(13);
    fn.self[var::_elapsed] += zk::global[var::dt2].Get();
}

// Draw = function(scale = 1) {
//     var grow = 1 + mOffsetY / 2 * 0.05, shift = _innerWidth * (grow - 1) / 2;
//     var blink = mTimeLimitAnim ? round(sin(_elapsed * 5) * 0.5 + 0.5) : 0;
//     var timeUp = mTime <= 0, frame = timeUp ? 2 : blink;
//     draw_sprite_ext(s_TimerFrame, frame, x - shift + 4, y + mOffsetY + 5, grow * scale, grow * scale, 0, c_black, 0.15);
//     draw_sprite_ext(s_TimerFrame, frame, x - shift, y + mOffsetY, grow * scale, grow * scale, 0, c_white, 1);
//     var fill = mTime / _maxTime * _innerWidth * grow * scale;
//     draw_sprite_ext(s_TimerFill, 0, x - shift, y + mOffsetY, fill, grow * scale, 0, 2411485, 1);
//     draw_sprite_ext(s_TimerFill, 0, x - shift, y + mOffsetY, fill, grow * scale, 0, c_white, mFlashAmt);
//     mDigits.scale = scale;
//     if (!timeUp) mDigits.Draw(ceil(mTime), x + 11 - shift, y + 5 * scale + mOffsetY);
// };
ZK_METHOD(GameTimer, Draw) {
    const zk::Value s = ScaleArg(fn);
    fn.line(2);
    const zk::Value offsetY = fn.self[var::mOffsetY];
    const zk::Value grow = 1.0 + offsetY / 2.0 * 0.05;
    const zk::Value shift = fn.self[var::_innerWidth].Get() * (grow - 1.0) / 2.0;
    fn.line(3);
    const zk::Value blink = fn.self[var::mTimeLimitAnim].Get()
                                ? fn.call(fun::round, fn.call(fun::sin, fn.self[var::_elapsed].Get() * 5.0) * 0.5 + 0.5)
                                : zk::Value(0.0);
    fn.line(4);
    const zk::Value time = fn.self[var::mTime];
    const bool timeUp = time <= 0.0;
    const zk::Value frame = timeUp ? zk::Value(2.0) : blink;
    const zk::Value left = fn.self[var::x].Get() - shift, top = fn.self[var::y].Get() + offsetY;
    fn.line(5);
    fn.call(fun::draw_sprite_ext, spr::s_TimerFrame, frame, left + 4.0, top + 5.0, grow * s, grow * s, 0.0, c_black, 0.15);
    fn.line(6);
    fn.call(fun::draw_sprite_ext, spr::s_TimerFrame, frame, left, top, grow * s, grow * s, 0.0, c_white, 1.0);
    fn.line(7);
    const zk::Value fill = time / fn.self[var::_maxTime].Get() * fn.self[var::_innerWidth].Get() * grow * s;
    fn.call(fun::draw_sprite_ext, spr::s_TimerFill, 0.0, left, top, fill, grow * s, 0.0, kFillColour, 1.0);
    fn.line(8);
    fn.call(fun::draw_sprite_ext, spr::s_TimerFill, 0.0, left, top, fill, grow * s, 0.0, c_white,
            fn.self[var::mFlashAmt].Get());
    fn.line(9);
    const zk::Value digits = fn.self[var::mDigits];
    zk::On(digits)[var::scale] = s;
    fn.line(10);
    if (!timeUp)
        fn.callOn(digits, var::Draw, fn.call(fun::ceil, time), fn.self[var::x].Get() + 11.0 - shift,
                  fn.self[var::y].Get() + 5.0 * s + offsetY);
}

// function GameTimer(x, y) constructor {
//     static SetTime = ...; (AddTime, Shake, GetHeadPosition, Update, Draw)
//     self.x = x; self.y = y; enabled = true; mOffsetY = 0; mFlashAmt = 0; mTime = 0;
//     mDigits = new BitmapDigits(); mDigits.color = 14935011;
//     mTimeLimitAnim = false; mWarningTriggered = false;
//     _maxTime = 60; _innerWidth = sprite_get_width(s_TimerFrame) - 4; _elapsed = 0;
// }
ZK_CONSTRUCTOR(GameTimer) {
    fn.constructor({{var::SetTime, zkc_Method_GameTimer_SetTime},
                    {var::AddTime, zkc_Method_GameTimer_AddTime},
                    {var::Shake, zkc_Method_GameTimer_Shake},
                    {var::GetHeadPosition, zkc_Method_GameTimer_GetHeadPosition},
                    {var::Update, zkc_Method_GameTimer_Update},
                    {var::Draw, zkc_Method_GameTimer_Draw}});
    fn.line(3);
    fn.self[var::x] = fn.arg(0);
    fn.self[var::y] = fn.arg(1);
    fn.self[var::enabled] = zk::Value::Bool(true);
    fn.self[var::mOffsetY] = 0.0;
    fn.self[var::mFlashAmt] = 0.0;
    fn.self[var::mTime] = 0.0;
    fn.line(4);
    zk::Value digits = zk::New(fn, zkc_Script_BitmapDigits_code);
    zk::On(digits)[var::color] = kDigitColour;
    fn.self[var::mDigits] = digits;
    fn.line(5);
    fn.self[var::mTimeLimitAnim] = zk::Value::Bool(false);
    fn.self[var::mWarningTriggered] = zk::Value::Bool(false);
    fn.line(6);
    fn.self[var::_maxTime] = 60.0;
    fn.self[var::_innerWidth] = fn.call(fun::sprite_get_width, spr::s_TimerFrame) - 4.0;
    fn.self[var::_elapsed] = 0.0;
}
