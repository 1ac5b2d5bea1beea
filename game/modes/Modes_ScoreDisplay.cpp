// `ScoreDisplay`, the large score in the middle of the play panel: it pops
// when the score changes (1.5 times down to normal with an overshooting
// ease), pulses on the music's beats (the owner raises `_additionalScale`,
// which relaxes back) and sways by a few pixels.
#include "framework/Framework.h"
#include "modes/Modes.h"
#include "tween/Tween.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mScoreText)
ZK_VARIABLE(mTextColor)
ZK_VARIABLE(mScale)
ZK_VARIABLE(_elapsed)
ZK_VARIABLE(_scale)
ZK_VARIABLE(_additionalScale)
ZK_VARIABLE(SetDisplay)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(string)
ZK_FUNCTION(sin)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_text_transformed)
ZK_DECLARE_SCRIPT(DoTween);

// SetDisplay = function(score) { mScoreText = string(score); DoTween(self, EaseOutBack, 0, 0.4, "_scale", 1.5, 1); };
ZK_METHOD(ScoreDisplay, SetDisplay) {
    fn.line(1);
    fn.self[var::mScoreText] = fn.call(fun::string, fn.arg(0));
    fn.line(2);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0, 0.4,
            ZK_STR("_scale"), 1.5, 1.0);
}
// Update = function() { _additionalScale += (1 - _additionalScale) * dt2 * 5; };
ZK_METHOD(ScoreDisplay, Update) {
    fn.line(1);
    fn.self[var::_additionalScale] += (1.0 - fn.self[var::_additionalScale].Get()) * zk::global[var::dt2].Get() * 5.0;
}
// Draw = function(x, y, scale = 3) {
//     _elapsed += dt * 2;
//     var sx = sin(_elapsed) * scale, sy = sin((_elapsed + 0.55) * 1.12) * scale;
//     draw_set_font(fnt_main); draw_set_valign(fa_middle); draw_set_halign(fa_center); draw_set_colour(mTextColor);
//     var size = scale * 2.25 * _scale * _additionalScale * mScale;
//     draw_text_transformed(scale * (x + 3) + sx, scale * y + sy, mScoreText, size, size, 0);
//     draw_set_colour(c_white); draw_set_valign(fa_top);
// };
ZK_METHOD(ScoreDisplay, Draw) {
    const zk::Value s = fn.call(fun::is_undefined, fn.arg(2)) ? zk::Value(3.0) : fn.arg(2);
    fn.line(2);
    fn.self[var::_elapsed] += zk::global[var::dt].Get() * 2.0;
    fn.line(3);
    const zk::Value elapsed = fn.self[var::_elapsed];
    const zk::Value sx = fn.call(fun::sin, elapsed) * s, sy = fn.call(fun::sin, (elapsed + 0.55) * 1.12) * s;
    fn.line(4);
    fn.call(fun::draw_set_font, 1.0);
    fn.call(fun::draw_set_valign, 1.0);
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_colour, fn.self[var::mTextColor].Get());
    fn.line(5);
    const zk::Value size = s * 2.25 * fn.self[var::_scale].Get() * fn.self[var::_additionalScale].Get() *
                           fn.self[var::mScale].Get();
    fn.line(6);
    fn.call(fun::draw_text_transformed, s * (fn.arg(0) + 3.0) + sx, s * fn.arg(1) + sy, fn.self[var::mScoreText].Get(),
            size, size, 0.0);
    fn.line(7);
    fn.call(fun::draw_set_colour, c_white);
    fn.call(fun::draw_set_valign, 0.0);
}

// function ScoreDisplay() constructor {
//     static SetDisplay = ...; (Update, Draw)
//     mScoreText = "0"; mTextColor = 0x3046C8; mScale = 1; _elapsed = 0; _scale = 1; _additionalScale = 1;
// }
ZK_CONSTRUCTOR(ScoreDisplay) {
    fn.constructor({{var::SetDisplay, zkc_Method_ScoreDisplay_SetDisplay},
                    {var::Update, zkc_Method_ScoreDisplay_Update},
                    {var::Draw, zkc_Method_ScoreDisplay_Draw}});
    fn.line(3);
    fn.self[var::mScoreText] = ZK_STR("0");
    fn.self[var::mTextColor] = 3163848.0;
    fn.self[var::mScale] = 1.0;
    fn.self[var::_elapsed] = 0.0;
    fn.self[var::_scale] = 1.0;
    fn.self[var::_additionalScale] = 1.0;
}
