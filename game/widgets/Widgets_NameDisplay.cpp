// `NameDisplay`: a title that floats on two slow sine waves and tilts, with
// four hue-cycling echoes that lag it and add light beneath, then the text
// outlined on top. Its clock runs on dt2, so a pause does not stop it.
#include "content/Game_Assets.h"
#include "widgets/Widgets.h"

#include <cmath>

ZK_VARIABLE(mText)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mAmplitude)
ZK_VARIABLE(dt2)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(draw_set_font)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_set_alpha)
ZK_FUNCTION(draw_text_transformed)
ZK_FUNCTION(gpu_set_blendmode)
ZK_FUNCTION(gpu_set_blendmode_ext_sepalpha)
ZK_FUNCTION(make_color_hsv)

namespace {
// Blend modes and factors: additive; source alpha, inverse source alpha,
// source-alpha-saturate.
constexpr double kBlendAdd = 1;
constexpr double kSrcAlpha = 5;
constexpr double kInvSrcAlpha = 6;
constexpr double kSrcAlphaSaturate = 11;
// Seconds each echo lags the one before.
constexpr double kEchoLag = 0.3;
}  // namespace

ZK_METHOD(NameDisplay, PostUpdate) { fn.self[var::mElapsed] += zk::global[var::dt2].Get(); }

ZK_METHOD(NameDisplay, Draw) {
    const double e = fn.self[var::mElapsed].Get().Real();
    const zk::Value ax = fn.self[var::mAmplitude][0], ay = fn.self[var::mAmplitude][1];
    const zk::Value x = fn.self[var::x], y = fn.self[var::y];
    const zk::Value text = fn.self[var::mText], scale = fn.self[var::mScale];
    fn.line(2);
    fn.call(fun::draw_set_font, fnt::fnt_main);
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 1.0);
    fn.line(3);
    fn.call(fun::gpu_set_blendmode, kBlendAdd);
    for (int32_t i = 4; i >= 1; --i) {
        fn.line(5);
        const double t = e - kEchoLag * i;
        const double hue = 127.5 * std::sin(5 * t) + 127.5;
        fn.call(fun::draw_set_colour, fn.call(fun::make_color_hsv, hue, 200.0, 100.0));
        fn.call(fun::draw_set_alpha, 1 - 0.2 * i);
        fn.line(8);
        fn.call(fun::draw_text_transformed, x + std::sin(2.2 * t + 0.1) * ax, y + std::sin(2 * t) * ay, text, scale,
                scale, std::sin(5 * e) * 5);
    }
    fn.line(10);
    fn.call(fun::gpu_set_blendmode_ext_sepalpha, kSrcAlpha, kInvSrcAlpha, kSrcAlpha, kSrcAlphaSaturate);
    fn.call(fun::draw_set_colour, c_white);
    fn.call(fun::draw_set_alpha, 1.0);
    fn.line(13);
    fn.call(zkc_Script_draw_outline_text, x + std::sin(2.2 * e + 0.1) * ax, y + std::sin(2 * e) * ay, text, scale,
            fn.self[var::mColor], 2.0, widgets::kOutlineColour, std::sin(5 * (e - kEchoLag)) * 5);
}

ZK_CONSTRUCTOR(NameDisplay) {
    fn.constructor(zkc_Script_UIElement_code, {{var::PostUpdate, zkc_Method_NameDisplay_PostUpdate},
                                               {var::Draw, zkc_Method_NameDisplay_Draw}});
    fn.self[var::mText] = ZK_STR("DEFAULT");
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mScale] = 0.65;
    fn.self[var::mColor] = c_white;
    fn.self[var::mAmplitude] = widgets::Array({3.0, 3.0});
}
