// `MenuVaraduv`, the main menu's mascot on the desktop target: one sprite
// floating gently left of the screen's centre that swells a little on every
// beat of the menu music. It is a plain struct, drawn in room coordinates;
// its float and swell advance only as it is drawn. A narrow window keeps it
// whole inside the view's left edge, or, with no room for it beside the
// entries, does not draw it.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(POS_Y)
ZK_VARIABLE(mSprite)
ZK_VARIABLE(mScale)
ZK_VARIABLE(_size)
ZK_VARIABLE(_elapsed)
ZK_VARIABLE(UpdateX)
ZK_VARIABLE(Draw)
ZK_VARIABLE(OnEvent)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_BUILTIN_VARIABLE(evt)
ZK_FUNCTION(sin)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(gpu_set_texfilter)
ZK_FUNCTION(sprite_get_xoffset)
ZK_FUNCTION(max)

using zk::Value;

namespace {
// The resting place: 60 below and 160 left of the visible area's centre, but
// in a narrow window (a square one, or taller) no nearer the left edge than
// kEdgeMargin, so that the whole sprite stays in view.
constexpr double kBelowCentre = 60, kLeftOfCentre = 160, kEdgeMargin = 8;
// A view narrower than this (a window taller than 4:5) has no room for it
// left of the menu's entries and pages: it is not drawn there.
constexpr double kRoomWidth = 256;
// The float: 2.5 pixels, a radian a second.
constexpr double kFloatPixels = 2.5;
// The size at rest and right after a beat, and how fast a swell settles.
constexpr double kRestSize = 0.3, kBeatSize = 0.305, kSettleRate = 10;
}  // namespace

// UpdateX = function() { x = get_screen_center_x() - 160; };
// The sprite's left edge, at its resting size, kept kEdgeMargin inside the view.
ZK_METHOD(MenuVaraduv, UpdateX) {
    fn.line(2);
    const Value inside = fn.call(zkc_Script_get_screen_left) + kEdgeMargin +
                         fn.call(fun::sprite_get_xoffset, fn.self[var::mSprite].Get()) * kRestSize * fn.self[var::mScale];
    fn.self[var::x] = fn.call(fun::max, fn.call(zkc_Script_get_screen_center_x) - kLeftOfCentre, inside);
}

// Draw = function() {
//     _elapsed += dt2; y = POS_Y + sin(_elapsed) * 2.5; UpdateX();
//     _size += (0.3 - _size) * dt2 * 10;
//     gpu_set_texfilter(true);
//     draw_sprite_ext(mSprite, 0, x, y, _size * mScale, _size * mScale, 0, c_white, 1);
//     gpu_set_texfilter(false);
// };
ZK_METHOD(MenuVaraduv, Draw) {
    const Value step = zk::global[var::dt2];
    fn.line(2);
    fn.self[var::_elapsed] += step;
    fn.line(3);
    fn.self[var::y] = fn.self[var::POS_Y].Get() + fn.call(fun::sin, fn.self[var::_elapsed].Get()) * kFloatPixels;
    fn.line(4);
    fn.callValue(fn.self[var::UpdateX]);
    fn.line(5);
    fn.self[var::_size] += (kRestSize - fn.self[var::_size].Get()) * step * kSettleRate;
    if (fn.call(zkc_Script_get_screen_right) - fn.call(zkc_Script_get_screen_left) < zk::Value(kRoomWidth)) return;
    fn.line(6);
    fn.call(fun::gpu_set_texfilter, Value::Bool(true));
    fn.line(7);
    const Value scale = fn.self[var::_size].Get() * fn.self[var::mScale];
    fn.call(fun::draw_sprite_ext, fn.self[var::mSprite].Get(), 0.0, fn.self[var::x].Get(), fn.self[var::y].Get(), scale,
            scale, 0.0, c_white, 1.0);
    fn.line(8);
    fn.call(fun::gpu_set_texfilter, Value::Bool(false));
}

// OnEvent = function(message) { if (message.evt == 54) _size = 0.305; };
ZK_METHOD(MenuVaraduv, OnEvent) {
    fn.line(2);
    if (zk::On(fn.arg(0))[var::evt].Get() == zk::Event(GameEvent::BEAT)) fn.self[var::_size] = kBeatSize;
}

// function MenuVaraduv(sprite = s_MascotVaraduv) constructor
ZK_CONSTRUCTOR(MenuVaraduv) {
    fn.constructor({{var::Draw, zkc_Method_MenuVaraduv_Draw}, {var::OnEvent, zkc_Method_MenuVaraduv_OnEvent}});
    fn.line(2);
    const Value sprite = widgets::ArgOr(fn, 0, spr::s_MascotVaraduv);
    fn.line(3);
    fn.self[var::POS_Y] = fn.call(zkc_Script_get_screen_center_y) + kBelowCentre;
    fn.self[var::x] = 0.0;
    fn.self[var::y] = fn.self[var::POS_Y].Get();
    fn.self[var::mSprite] = sprite;
    fn.self[var::mScale] = 1.0;
    fn.self[var::_size] = kRestSize;
    fn.self[var::_elapsed] = 0.0;
    fn.self[var::UpdateX] = fn.method(zkc_Method_MenuVaraduv_UpdateX);
    fn.line(12);
    fn.callValue(fn.self[var::UpdateX]);
}
