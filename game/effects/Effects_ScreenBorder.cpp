// The screen border, `o_ScreenBorder`: two glowing strips of diamonds at the
// left and right edges of the visible area, fading in when play starts and
// out when it ends, turning the warning colour when the player is hit, and
// keeping the curved-screen pass's edge colour in step with their own. The
// strips are drawn in room coordinates by `Draw`, so the post-processing
// passes see them; the object's own Draw event draws nothing.
#include "content/Game_Assets.h"
#include "effects/Effects.h"
#include "framework/Framework.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(evt)
ZK_VARIABLE(mDiamondSurface)
ZK_VARIABLE(mSurface)
ZK_VARIABLE(mAdditionalHeight)
ZK_VARIABLE(mBorderColor)
ZK_VARIABLE(mT)
ZK_VARIABLE(mTweenDir)
ZK_VARIABLE(curveScreen)
ZK_VARIABLE(edgeColor)
ZK_VARIABLE(Reset)
ZK_VARIABLE(FadeIn)
ZK_VARIABLE(FadeOut)
ZK_VARIABLE(Update)
ZK_VARIABLE(DrawDiamondsToSurface)
ZK_VARIABLE(DrawToSurface)
ZK_VARIABLE(Draw)
ZK_VARIABLE(OnEvent)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(view_wport)
ZK_BUILTIN_VARIABLE(view_hport)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(surface_get_width)
ZK_FUNCTION(surface_get_height)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(draw_surface)
ZK_FUNCTION(draw_surface_ext)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_rectangle_colour)
ZK_FUNCTION(gpu_get_blendmode)
ZK_FUNCTION(gpu_set_blendmode)
ZK_FUNCTION(gpu_set_blendmode_ext)
ZK_FUNCTION(gpu_set_tex_filter)
ZK_FUNCTION(shader_set)
ZK_FUNCTION(shader_reset)
ZK_FUNCTION(camera_get_view_height)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(clamp)
ZK_FUNCTION(ceil)
ZK_FUNCTION(lerp)
ZK_FUNCTION(is_undefined)

ZK_DECLARE_SCRIPT(get_screen_left);
ZK_DECLARE_SCRIPT(get_screen_right);
ZK_DECLARE_SCRIPT(get_screen_top);

namespace {
// The strip: its share of the port's width; the diamond cell in port pixels
// and the diamond sprite's scale; the glow copies' alpha; the fade's speed per
// second.
constexpr double kStripWidth = 0.075, kCell = 12, kDiamondScale = 0.25, kGlowAlpha = 0.15, kFadeSpeed = 1.5;
// The colour of a hit (0xBBGGRR).
constexpr double kHitColour = 0x2638A0;
// gpu_set_blendmode_ext's factors: the destination's colour, and zero.
constexpr double bm_dest_colour = 9, bm_zero = 1;

zk::Value PostProcessing() { return obj::o_PostProcessing.AsValue(); }
// When o_PostProcessing exists: o_PostProcessing.curveScreen.edgeColor = colour;
void SetEdgeColour(zk::Call& fn, const zk::Value& colour) {
    if (!fn.call(fun::instance_exists, PostProcessing())) return;
    const zk::Value pass = zk::On(PostProcessing())[var::curveScreen];
    zk::On(pass)[var::edgeColor] = colour;
}
// surface_create(ceil(0.075 * view_wport[0]), view_hport[0] + mAdditionalHeight)
zk::Value MakeStripSurface(zk::Call& fn) {
    return fn.call(fun::surface_create, fn.call(fun::ceil, kStripWidth * fn.builtin(var::view_wport)[0].Get()),
                   fn.builtin(var::view_hport)[0].Get() + fn.self[var::mAdditionalHeight].Get());
}
bool Exists(zk::Call& fn, const zk::Value& surface) {
    return !fn.call(fun::is_undefined, surface) && static_cast<bool>(fn.call(fun::surface_exists, surface));
}
}  // namespace

// Reset = function() { mT = 0; mTweenDir = 0; DrawToSurface(); };
ZK_METHOD(o_ScreenBorder, Reset) {
    fn.line(1);
    fn.self[var::mT] = 0.0;
    fn.self[var::mTweenDir] = 0.0;
    fn.callOn(fn.self.AsValue(), var::DrawToSurface);
}
// FadeIn = function() { mTweenDir = 1; };
ZK_METHOD(o_ScreenBorder, FadeIn) {
    fn.line(1);
    fn.self[var::mTweenDir] = 1.0;
}
// FadeOut = function() { mTweenDir = -1; mBorderColor = 0x1A1A1A; (edge colour) };
ZK_METHOD(o_ScreenBorder, FadeOut) {
    fn.line(1);
    fn.self[var::mTweenDir] = -1.0;
    fn.self[var::mBorderColor] = effects::kDark;
    fn.line(2);
    SetEdgeColour(fn, fn.self[var::mBorderColor]);
}
// Update = function() {
//     var old = mT;
//     mT = clamp(mT + dt2 * mTweenDir * 1.5, 0, 1);
//     if (mT != old) DrawToSurface();
// };
ZK_METHOD(o_ScreenBorder, Update) {
    fn.line(2);
    const zk::Value old = fn.self[var::mT];
    fn.line(3);
    fn.self[var::mT] += zk::global[var::dt2].Get() * fn.self[var::mTweenDir].Get() * kFadeSpeed;
    fn.line(4);
    fn.self[var::mT] = fn.call(fun::clamp, fn.self[var::mT].Get(), 0.0, 1.0);
    fn.line(5);
    if (!(fn.self[var::mT].Get() == old)) fn.callOn(fn.self.AsValue(), var::DrawToSurface);
}
// DrawDiamondsToSurface = function() {
//     var w = surface_get_width(mDiamondSurface), h = surface_get_height(mDiamondSurface);
//     surface_set_target(mDiamondSurface); draw_clear_alpha(c_black, 0);
//     var bm = gpu_get_blendmode(); gpu_set_blendmode(bm_add);
//     for (var i = 0; i <= ceil(h / 12); i++) for (var j = 0; j <= ceil(w / 12); j++)
//         draw_sprite_ext(s_BorderDiamond, 0, j * 12, i * 12 + (j % 2 == 0 ? 0 : 6), 0.25, 0.25, 0, c_white, 1);
//     gpu_set_blendmode(bm); surface_reset_target();
// };
ZK_METHOD(o_ScreenBorder, DrawDiamondsToSurface) {
    const zk::Value surface = fn.self[var::mDiamondSurface];
    fn.line(2);
    const zk::Value w = fn.call(fun::surface_get_width, surface), h = fn.call(fun::surface_get_height, surface);
    fn.line(3);
    fn.call(fun::surface_set_target, surface);
    fn.call(fun::draw_clear_alpha, c_black, 0.0);
    fn.line(4);
    const zk::Value saved = fn.call(fun::gpu_get_blendmode);
    fn.call(fun::gpu_set_blendmode, bm_add);
    fn.line(5);
    const int32_t rows = fn.call(fun::ceil, h / kCell).Int(), columns = fn.call(fun::ceil, w / kCell).Int();
    for (int32_t i = 0; i <= rows; ++i) {
        for (int32_t j = 0; j <= columns; ++j) {
            fn.line(6);
            const double offset = j % 2 == 0 ? 0.0 : kCell / 2;
            fn.call(fun::draw_sprite_ext, spr::s_BorderDiamond.AsValue(), 0.0, j * kCell, i * kCell + offset,
                    kDiamondScale, kDiamondScale, 0.0, c_white, 1.0);
        }
    }
    fn.line(7);
    fn.call(fun::gpu_set_blendmode, saved);
    fn.call(fun::surface_reset_target);
}
// DrawToSurface = function() {
//     if (!surface_exists(mDiamondSurface)) { mDiamondSurface = surface_create(strip size); DrawDiamondsToSurface(); }
//     var w = surface_get_width(mSurface), h = surface_get_height(mSurface);
//     surface_set_target(mSurface); draw_clear_alpha(c_black, 0);
//     var bm = gpu_get_blendmode(); gpu_set_blendmode(bm_add);
//     draw_surface(mDiamondSurface, 0, 0);
//     draw_rectangle_colour(0, 0, w * 0.5, h, c_white, c_black, c_black, c_white, false);
//     gpu_set_blendmode_ext(bm_dest_colour, bm_zero);
//     var e = mTweenDir > 0 ? 1 - power(1 - mT, 3) : mT * mT;
//     draw_rectangle_colour(lerp(-100, w * 0.5, e), 0, w, h, c_white, c_black, c_black, c_white, false);
//     gpu_set_blendmode(bm); surface_reset_target();
// };
// Before the first Draw has made the strip surface there is nothing to draw
// into: Draw makes it and draws it first.
ZK_METHOD(o_ScreenBorder, DrawToSurface) {
    fn.line(2);
    if (!Exists(fn, fn.self[var::mDiamondSurface])) {
        fn.self[var::mDiamondSurface] = MakeStripSurface(fn);
        fn.callOn(fn.self.AsValue(), var::DrawDiamondsToSurface);
    }
    const zk::Value surface = fn.self[var::mSurface];
    if (!Exists(fn, surface)) return;
    fn.line(3);
    const zk::Value w = fn.call(fun::surface_get_width, surface), h = fn.call(fun::surface_get_height, surface);
    fn.line(4);
    fn.call(fun::surface_set_target, surface);
    fn.call(fun::draw_clear_alpha, c_black, 0.0);
    fn.line(5);
    const zk::Value saved = fn.call(fun::gpu_get_blendmode);
    fn.call(fun::gpu_set_blendmode, bm_add);
    fn.line(6);
    fn.call(fun::draw_surface, fn.self[var::mDiamondSurface].Get(), 0.0, 0.0);
    fn.line(7);
    const zk::Value off = zk::Value::Bool(false);
    fn.call(fun::draw_rectangle_colour, 0.0, 0.0, w * 0.5, h, c_white, c_black, c_black, c_white, off);
    fn.line(8);
    fn.call(fun::gpu_set_blendmode_ext, bm_dest_colour, bm_zero);
    fn.line(9);
    const double t = fn.self[var::mT].Get().Real();
    const double e = fn.self[var::mTweenDir].Get() > 0.0 ? 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t) : t * t;
    fn.line(10);
    fn.call(fun::draw_rectangle_colour, fn.call(fun::lerp, -100.0, w * 0.5, e), 0.0, w, h, c_white, c_black, c_black,
            c_white, off);
    fn.line(11);
    fn.call(fun::gpu_set_blendmode, saved);
    fn.call(fun::surface_reset_target);
}
// Draw = function() {
//     gpu_set_tex_filter(true);
//     if (!surface_exists(mSurface)) { mSurface = surface_create(strip size); DrawToSurface(); }
//     var s = camera_get_view_height(view_camera[0]) / view_hport[0], o = mAdditionalHeight * 0.5 * s;
//     shader_set(sh_BorderStrip);
//     var l = get_screen_left(), r = get_screen_right(), t = get_screen_top();
//     draw_surface_ext(mSurface, l + o, t, s, s, 0, mBorderColor, 0.15);
//     draw_surface_ext(mSurface, r + o, t, -s, s, 0, mBorderColor, 0.15);
//     draw_surface_ext(mSurface, l, t - o, s, s, 0, mBorderColor, 1);
//     draw_surface_ext(mSurface, r, t - o, -s, s, 0, mBorderColor, 1);
//     shader_reset(); gpu_set_tex_filter(false);
// };
ZK_METHOD(o_ScreenBorder, Draw) {
    fn.line(2);
    fn.call(fun::gpu_set_tex_filter, zk::Value::Bool(true));
    fn.line(3);
    if (!Exists(fn, fn.self[var::mSurface])) {
        fn.self[var::mSurface] = MakeStripSurface(fn);
        fn.callOn(fn.self.AsValue(), var::DrawToSurface);
    }
    fn.line(4);
    const zk::Value port = fn.builtin(var::view_hport)[0];
    const zk::Value s = port == 0.0 ? zk::Value(1.0)
                                    : fn.call(fun::camera_get_view_height, fn.builtin(var::view_camera)[0].Get()) / port;
    const zk::Value o = fn.self[var::mAdditionalHeight].Get() * 0.5 * s;
    fn.line(5);
    fn.call(fun::shader_set, shd::sh_BorderStrip);
    fn.line(6);
    const zk::Value l = fn.call(zkc_Script_get_screen_left), r = fn.call(zkc_Script_get_screen_right),
                    t = fn.call(zkc_Script_get_screen_top);
    const zk::Value surface = fn.self[var::mSurface], colour = fn.self[var::mBorderColor];
    fn.line(7);
    fn.call(fun::draw_surface_ext, surface, l + o, t, s, s, 0.0, colour, kGlowAlpha);
    fn.call(fun::draw_surface_ext, surface, r + o, t, -s, s, 0.0, colour, kGlowAlpha);
    fn.line(9);
    fn.call(fun::draw_surface_ext, surface, l, t - o, s, s, 0.0, colour, 1.0);
    fn.call(fun::draw_surface_ext, surface, r, t - o, -s, s, 0.0, colour, 1.0);
    fn.line(11);
    fn.call(fun::shader_reset);
    fn.call(fun::gpu_set_tex_filter, zk::Value::Bool(false));
}
// OnEvent = function(msg) {
//     if (msg.evt != 13) return;
//     mBorderColor = 0x2638A0; (edge colour)
// };
ZK_METHOD(o_ScreenBorder, OnEvent) {
    fn.line(2);
    if (!(zk::On(fn.arg(0))[var::evt].Get() == static_cast<double>(GameEvent::PLAYER_DIED))) return;
    fn.line(3);
    fn.self[var::mBorderColor] = kHitColour;
    SetEdgeColour(fn, fn.self[var::mBorderColor]);
}

// mDiamondSurface = undefined; mSurface = undefined; mAdditionalHeight = 10; mBorderColor = 0x1A1A1A;
// mT = 0; mTweenDir = 0; (methods); message_bus_subscribe(id);
ZK_EVENT(o_ScreenBorder, Create) {
    fn.line(1);
    fn.self[var::mDiamondSurface] = zk::Value::Undefined();
    fn.self[var::mSurface] = zk::Value::Undefined();
    fn.self[var::mAdditionalHeight] = 10.0;
    fn.self[var::mBorderColor] = effects::kDark;
    fn.self[var::mT] = 0.0;
    fn.self[var::mTweenDir] = 0.0;
    fn.line(2);
    fn.self[var::Reset] = fn.method(zkc_Method_o_ScreenBorder_Reset);
    fn.self[var::FadeIn] = fn.method(zkc_Method_o_ScreenBorder_FadeIn);
    fn.self[var::FadeOut] = fn.method(zkc_Method_o_ScreenBorder_FadeOut);
    fn.self[var::Update] = fn.method(zkc_Method_o_ScreenBorder_Update);
    fn.self[var::DrawDiamondsToSurface] = fn.method(zkc_Method_o_ScreenBorder_DrawDiamondsToSurface);
    fn.self[var::DrawToSurface] = fn.method(zkc_Method_o_ScreenBorder_DrawToSurface);
    fn.self[var::Draw] = fn.method(zkc_Method_o_ScreenBorder_Draw);
    fn.self[var::OnEvent] = fn.method(zkc_Method_o_ScreenBorder_OnEvent);
    fn.line(3);
    fn.call(zkc_Script_message_bus_subscribe, fn.self[var::id].Get());
}
// When o_PostProcessing exists: o_PostProcessing.curveScreen.edgeColor = 0x1A1A1A;
ZK_EVENT(o_ScreenBorder, RoomStart) {
    fn.line(1);
    SetEdgeColour(fn, effects::kDark);
}
// (draws nothing)
ZK_EVENT(o_ScreenBorder, Draw) {}
