// `HypeMeter`, the barrage mode's bar: it fills with barrage pick-ups, asks
// for hype mode (bus event 22) every step while it is full and the player
// stands or runs, marks the player and its overlay when hype mode is switched
// on or off, jumps when shaken and blinks when nearly full or in hype mode.
#include "content/Game_Assets.h"
#include "entities/Entities.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(isHypeMode)
ZK_VARIABLE(mAmt)
ZK_VARIABLE(mOffsetY)
ZK_VARIABLE(_innerWidth)
ZK_VARIABLE(_maxAmt)
ZK_VARIABLE(_elapsed)
ZK_VARIABLE(mIsHypeMode)
ZK_VARIABLE(mHyperEmitter)
ZK_VARIABLE(mFSM)
ZK_VARIABLE(mState)
ZK_VARIABLE(IsHypeMode)
ZK_VARIABLE(AddHype)
ZK_VARIABLE(Shake)
ZK_VARIABLE(GetHeadPosition)
ZK_VARIABLE(ActivateHype)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(SetActive)
ZK_VARIABLE(SetVisible)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(min)
ZK_FUNCTION(max)
ZK_FUNCTION(sin)

namespace {
// The fill's frames for amounts of 15 and more blink slowly (about two
// blinks a second); in hype mode the frame blinks about four times.
constexpr double kBlinkFrom = 15, kSlowBlink = 12, kFastBlink = 25;
// The offset a shake gives, and its decay rate per second of game time.
constexpr double kShakeOffset = 2, kShakeDecay = 8;

zk::Value Scale(const zk::Call& fn, int32_t i) {
    return fn.call(fun::is_undefined, fn.arg(i)) ? zk::Value(1.0) : fn.arg(i);
}
}  // namespace

// IsHypeMode = function() { return isHypeMode; };
ZK_METHOD(HypeMeter, IsHypeMode) { fn.ret(fn.self[var::isHypeMode].Get()); }

// AddHype = function(amount) { if (isHypeMode) return; mAmt = min(mAmt + amount, _maxAmt); };
ZK_METHOD(HypeMeter, AddHype) {
    fn.line(1);
    if (fn.self[var::isHypeMode].Get()) return;
    fn.line(2);
    fn.self[var::mAmt] = fn.call(fun::min, fn.self[var::mAmt].Get() + fn.arg(0), fn.self[var::_maxAmt].Get());
}

// Shake = function() { mOffsetY = 2; };
ZK_METHOD(HypeMeter, Shake) { fn.self[var::mOffsetY] = kShakeOffset; }

// GetHeadPosition = function(scale = 1) { return x + mAmt / _maxAmt * _innerWidth * scale; };
ZK_METHOD(HypeMeter, GetHeadPosition) {
    fn.line(1);
    fn.ret(fn.self[var::x].Get() +
           fn.self[var::mAmt].Get() / fn.self[var::_maxAmt].Get() * fn.self[var::_innerWidth].Get() * Scale(fn, 0));
}

// ActivateHype = function(on) {
//     isHypeMode = on;
//     if (isHypeMode) {
//         o_Player.mIsHypeMode = true; mAmt = _maxAmt;
//         o_Player.mHyperEmitter.SetActive(true); o_Player.mHyperEmitter.SetVisible(true);
//     } else {
//         o_Player.mIsHypeMode = false;
//         o_Player.mHyperEmitter.SetActive(false); o_Player.mHyperEmitter.SetVisible(false);
//         mAmt = 0;
//     }
// };
ZK_METHOD(HypeMeter, ActivateHype) {
    fn.line(2);
    fn.self[var::isHypeMode] = fn.arg(0);
    const zk::Value player = obj::o_Player.AsValue();
    const bool on = static_cast<bool>(fn.self[var::isHypeMode].Get());
    fn.line(on ? 4 : 7);
    zk::On(player)[var::mIsHypeMode] = zk::Value::Bool(on);
    if (on) fn.self[var::mAmt] = fn.self[var::_maxAmt].Get();
    zk::Value emitter = zk::On(player)[var::mHyperEmitter];
    fn.line(on ? 5 : 8);
    fn.callOn(emitter, var::SetActive, zk::Value::Bool(on));
    fn.callOn(emitter, var::SetVisible, zk::Value::Bool(on));
    if (!on) {
        fn.line(9);
        fn.self[var::mAmt] = 0.0;
    }
}

// Update = function() {
//     mOffsetY -= dt * 8 * mOffsetY; mOffsetY = max(0, mOffsetY);
//     if (mAmt >= _maxAmt && !isHypeMode) {
//         var state = o_Player.mFSM.mState;
//         if (state == "IDLE" || state == "RUN") trigger_event(22, {});
//     }
//     _elapsed += dt2;
// };
ZK_METHOD(HypeMeter, Update) {
    fn.line(2);
    fn.self[var::mOffsetY] -= zk::global[var::dt].Get() * kShakeDecay * fn.self[var::mOffsetY].Get();
    fn.self[var::mOffsetY] = fn.call(fun::max, 0.0, fn.self[var::mOffsetY].Get());
    fn.line(3);
    if (fn.self[var::mAmt].Get() >= fn.self[var::_maxAmt].Get() && !fn.self[var::isHypeMode].Get()) {
        fn.line(4);
        const zk::Value state = zk::On(zk::On(obj::o_Player.AsValue())[var::mFSM].Get())[var::mState];
        fn.line(5);
        if (state == ZK_STR("IDLE") || state == ZK_STR("RUN"))
            Post(fn, GameEvent::HYPE_MODE_STARTED, zk::NewStruct());
    }
    fn.line(7);
    fn.self[var::_elapsed] += zk::global[var::dt2].Get();
}

// Draw = function(scale = 1) {
//     var m = 1 + (mOffsetY / 2) * 0.05, u = _innerWidth * (m - 1) / 2;
//     draw_sprite_ext(246, 0, x - u + 4, y + mOffsetY + 5, m * scale, m * scale, 0, c_black, 0.15);
//     var lit = 0;
//     if (isHypeMode) lit = sin(_elapsed * 25) >= 0 ? 1 : 0;
//     else if (mAmt >= 15) lit = sin(_elapsed * 12) >= 0 ? 1 : 0;
//     draw_sprite_ext(246, lit, x - u, y + mOffsetY, m * scale, m * scale, 0, c_white, 1);
//     draw_sprite_ext(247, mAmt, x - u, y + mOffsetY, m * scale, m * scale, 0, c_white, 1);
// };
ZK_METHOD(HypeMeter, Draw) {
    const zk::Value s = Scale(fn, 0);
    fn.line(2);
    const zk::Value m = 1.0 + (fn.self[var::mOffsetY].Get() / 2.0) * 0.05;
    const zk::Value u = fn.self[var::_innerWidth].Get() * (m - 1.0) / 2.0;
    const zk::Value left = fn.self[var::x].Get() - u, top = fn.self[var::y].Get() + fn.self[var::mOffsetY].Get();
    fn.line(3);
    fn.call(fun::draw_sprite_ext, spr::s_HypeMeterFrame, 0.0, left + 4.0, top + 5.0, m * s, m * s, 0.0, c_black, 0.15);
    fn.line(4);
    zk::Value lit = 0.0;
    const zk::Value elapsed = fn.self[var::_elapsed];
    if (fn.self[var::isHypeMode].Get()) lit = fn.call(fun::sin, elapsed * kFastBlink) >= 0.0 ? 1.0 : 0.0;
    else if (fn.self[var::mAmt].Get() >= kBlinkFrom) lit = fn.call(fun::sin, elapsed * kSlowBlink) >= 0.0 ? 1.0 : 0.0;
    fn.line(7);
    fn.call(fun::draw_sprite_ext, spr::s_HypeMeterFrame, lit, left, top, m * s, m * s, 0.0, c_white, 1.0);
    fn.line(8);
    fn.call(fun::draw_sprite_ext, spr::s_HypeMeterFill, fn.self[var::mAmt].Get(), left, top, m * s, m * s, 0.0, c_white,
            1.0);
}

// function HypeMeter(x, y) constructor {
//     static IsHypeMode = ...; (AddHype, Shake, GetHeadPosition, ActivateHype, Update, Draw)
//     self.x = x; self.y = y; isHypeMode = false; mAmt = 0; mOffsetY = 0;
//     _innerWidth = sprite_get_width(247) - 4; _maxAmt = 20; _elapsed = 0;
// }
ZK_CONSTRUCTOR(HypeMeter) {
    fn.constructor({{var::IsHypeMode, zkc_Method_HypeMeter_IsHypeMode},
                    {var::AddHype, zkc_Method_HypeMeter_AddHype},
                    {var::Shake, zkc_Method_HypeMeter_Shake},
                    {var::GetHeadPosition, zkc_Method_HypeMeter_GetHeadPosition},
                    {var::ActivateHype, zkc_Method_HypeMeter_ActivateHype},
                    {var::Update, zkc_Method_HypeMeter_Update},
                    {var::Draw, zkc_Method_HypeMeter_Draw}});
    fn.line(3);
    fn.self[var::x] = fn.arg(0);
    fn.self[var::y] = fn.arg(1);
    fn.self[var::isHypeMode] = zk::Value::Bool(false);
    fn.self[var::mAmt] = 0.0;
    fn.self[var::mOffsetY] = 0.0;
    fn.line(4);
    fn.self[var::_innerWidth] = fn.call(fun::sprite_get_width, spr::s_HypeMeterFill) - 4.0;
    fn.self[var::_maxAmt] = 20.0;
    fn.self[var::_elapsed] = 0.0;
}
