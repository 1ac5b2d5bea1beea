// `FlavorText`, the praise word of a multi-saw landing, and its twin
// `ScoreMultiplierText`, the points line of a multiplied landing (which
// stays longer and has a brighter face): shown, each rises with an
// overshooting ease while it grows, wobbles, flickers through pale hues and
// hides after its show time. Both types share this one implementation.
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(SHOW_DURATION)
ZK_VARIABLE(TWEEN_DURATION)
ZK_VARIABLE(yStart)
ZK_VARIABLE(yEnd)
ZK_VARIABLE(mText)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mIsShowing)
ZK_VARIABLE(mHueShift)
ZK_VARIABLE(Show)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(min)
ZK_FUNCTION(sin)
ZK_FUNCTION(floor)
ZK_FUNCTION(make_color_hsv)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)

namespace {
// The shadow's and the outline's dark grey.
constexpr double kShadow = 0x313131;

// Show = function(text) { mIsShowing = true; mText = text; mElapsed = 0; y = yStart; };
void Show(zk::Call& fn) {
    fn.line(1);
    fn.self[var::mIsShowing] = zk::Value::Bool(true);
    fn.self[var::mText] = fn.arg(0);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::y] = fn.self[var::yStart].Get();
}

// Update = function() {
//     if (!mIsShowing) return;
//     mElapsed += dt2;
//     y = EaseOutBack(min(mElapsed, TWEEN_DURATION), yStart, yEnd - yStart, TWEEN_DURATION);
//     if (mElapsed >= SHOW_DURATION) mIsShowing = false;
//     mHueShift += dt2 * 2000;
// };
void Update(zk::Call& fn) {
    fn.line(2);
    if (!fn.self[var::mIsShowing].Get()) return;
    const zk::Value dt2 = zk::global[var::dt2];
    fn.line(3);
    fn.self[var::mElapsed] += dt2;
    fn.line(4);
    const zk::Value tween = fn.self[var::TWEEN_DURATION], start = fn.self[var::yStart];
    fn.self[var::y] = fn.call(zkc_Script_EaseOutBack, fn.call(fun::min, fn.self[var::mElapsed].Get(), tween), start,
                              fn.self[var::yEnd].Get() - start, tween);
    fn.line(5);
    if (fn.self[var::mElapsed].Get() >= fn.self[var::SHOW_DURATION].Get()) fn.self[var::mIsShowing] = zk::Value::Bool(false);
    fn.line(6);
    fn.self[var::mHueShift] += dt2 * 2000.0;
}

// Draw = function(scale = 3) {
//     if (!mIsShowing) return;
//     draw_set_font(fnt_main); draw_set_halign(fa_center); draw_set_valign(fa_middle);
//     var wx = sin(mElapsed * 5) * 3, wy = sin(mElapsed * 5.25) * 3;
//     var s = map_range(yStart, yEnd, 0.5, 1.75, y) + sin(mElapsed * 10) * 0.02;
//     draw_outline_text(x * scale + wx, y * scale + wy, mText, s, 0x313131, 4, 0x313131);
//     draw_outline_text(x * scale + wx, (y - 2) * scale + wy, mText, s,
//                       make_color_hsv(floor(mHueShift) % 256, 50, value), 4, 0x313131, 0);
// };
void Draw(zk::Call& fn, double value) {
    const zk::Value scale = fn.call(fun::is_undefined, fn.arg(0)) ? zk::Value(3.0) : fn.arg(0);
    fn.line(2);
    if (!fn.self[var::mIsShowing].Get()) return;
    fn.line(3);
    fn.call(fun::draw_set_font, 1.0);
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 1.0);
    fn.line(4);
    const zk::Value elapsed = fn.self[var::mElapsed];
    const zk::Value wx = fn.call(fun::sin, elapsed * 5.0) * 3.0, wy = fn.call(fun::sin, elapsed * 5.25) * 3.0;
    fn.line(5);
    const zk::Value y = fn.self[var::y];
    const zk::Value s = fn.call(zkc_Script_map_range, fn.self[var::yStart].Get(), fn.self[var::yEnd].Get(), 0.5, 1.75, y) +
                        fn.call(fun::sin, elapsed * 10.0) * 0.02;
    const zk::Value x = fn.self[var::x].Get() * scale + wx;
    const zk::Value text = fn.self[var::mText];
    fn.line(6);
    fn.call(zkc_Script_draw_outline_text, x, y * scale + wy, text, s, kShadow, 4.0, kShadow);
    fn.line(7);
    const zk::Value hue = fn.call(fun::floor, fn.self[var::mHueShift].Get()) % zk::Value(256.0);
    fn.call(zkc_Script_draw_outline_text, x, (y - 2.0) * scale + wy, text, s,
            fn.call(fun::make_color_hsv, hue, 50.0, value), 4.0, kShadow, 0.0);
}

// The constructor's members, in order, with the type's show time.
void Construct(zk::Call& fn, double showDuration) {
    fn.line(2);
    fn.self[var::SHOW_DURATION] = showDuration;
    fn.self[var::TWEEN_DURATION] = 0.25;
    fn.line(3);
    fn.self[var::x] = fn.arg(0);
    fn.self[var::yStart] = fn.arg(1);
    fn.self[var::yEnd] = fn.arg(2);
    fn.self[var::y] = fn.self[var::yStart].Get();
    fn.line(4);
    fn.self[var::mText] = ZK_STR("DEFAULT");
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mIsShowing] = zk::Value::Bool(false);
    fn.self[var::mHueShift] = 0.0;
}
}  // namespace

ZK_METHOD(FlavorText, Show) { Show(fn); }
ZK_METHOD(FlavorText, Update) { Update(fn); }
ZK_METHOD(FlavorText, Draw) { Draw(fn, 200.0); }

// function FlavorText(x, yStart, yEnd) constructor {
//     static Show = ...; (Update, Draw)
//     SHOW_DURATION = 1.0; TWEEN_DURATION = 0.25; self.x = x; self.yStart = yStart; self.yEnd = yEnd;
//     y = yStart; mText = "DEFAULT"; mElapsed = 0; mIsShowing = false; mHueShift = 0;
// }
ZK_CONSTRUCTOR(FlavorText) {
    fn.constructor({{var::Show, zkc_Method_FlavorText_Show},
                    {var::Update, zkc_Method_FlavorText_Update},
                    {var::Draw, zkc_Method_FlavorText_Draw}});
    Construct(fn, 1.0);
}

ZK_METHOD(ScoreMultiplierText, Show) { Show(fn); }
ZK_METHOD(ScoreMultiplierText, Update) { Update(fn); }
ZK_METHOD(ScoreMultiplierText, Draw) { Draw(fn, 250.0); }

// function ScoreMultiplierText(x, yStart, yEnd) constructor: as FlavorText, SHOW_DURATION = 1.65.
ZK_CONSTRUCTOR(ScoreMultiplierText) {
    fn.constructor({{var::Show, zkc_Method_ScoreMultiplierText_Show},
                    {var::Update, zkc_Method_ScoreMultiplierText_Update},
                    {var::Draw, zkc_Method_ScoreMultiplierText_Draw}});
    Construct(fn, 1.65);
}
