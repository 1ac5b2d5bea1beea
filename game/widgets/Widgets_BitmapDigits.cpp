// `BitmapDigits`: a whole number drawn with the digit sprite (frame n shows
// the digit n), left to right from a point, tinted, faded and scaled. The
// slots advance by the sprite's unscaled width whatever the scale, so a
// scale grows each digit about its own origin without moving the slots.
#include "content/Game_Assets.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(color)
ZK_VARIABLE(alpha)
ZK_VARIABLE(scale)
ZK_VARIABLE(Draw)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(string)
ZK_FUNCTION(string_length)
ZK_FUNCTION(string_char_at)
ZK_FUNCTION(real)
ZK_FUNCTION(draw_sprite_ext)

// Draw(value, x, y): the x just after the last digit.
ZK_METHOD(BitmapDigits, Draw) {
    const zk::Value w = fn.call(fun::sprite_get_width, spr::s_TimerDigits);
    const zk::Value s = fn.call(fun::string, fn.arg(0));
    const zk::Value n = fn.call(fun::string_length, s);
    for (zk::Value i = 0; i < n; ++i) {
        const zk::Value d = fn.call(fun::real, fn.call(fun::string_char_at, s, i + 1.0));
        fn.call(fun::draw_sprite_ext, spr::s_TimerDigits, d, fn.arg(1) + w * i, fn.arg(2), fn.self[var::scale],
                fn.self[var::scale], 0.0, fn.self[var::color], fn.self[var::alpha]);
    }
    fn.ret(fn.arg(1) + n * w);
}

ZK_CONSTRUCTOR(BitmapDigits) {
    fn.constructor({{var::Draw, zkc_Method_BitmapDigits_Draw}});
    fn.self[var::color] = c_white;
    fn.self[var::alpha] = 1.0;
    fn.self[var::scale] = 1.0;
}
