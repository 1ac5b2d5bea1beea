// `CharNavigationArrow`, the arrow beside a selection that bobs sideways to
// invite browsing; the mirrored one points left and bobs as the mirror
// image of the other. Its place comes from its anchors and its owner.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mMirrored)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(sin)
ZK_FUNCTION(draw_sprite_ext)

namespace {
// The bob: 1.5 pixels, five radians a second.
constexpr double kBobPixels = 1.5, kBobRate = 5;
}  // namespace

// PostUpdate = function() { mElapsed += dt2; };
// In a desktop window a click on the arrow is a press of the way it points
// ("right", or "left" for the mirrored one).
ZK_METHOD(CharNavigationArrow, PostUpdate) {
    fn.line(2);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    const bool mirrored = static_cast<bool>(fn.self[var::mMirrored].Get());
    if (widgets::ClickedOn(fn, spr::s_NavArrow, fn.self[var::x].Get().Real(), fn.self[var::y].Get().Real(),
                           mirrored ? -1.0 : 1.0))
        input::ClickPress(mirrored ? "left" : "right");
}

// Draw = function() {
//     var d = mMirrored ? -1 : 1;
//     draw_sprite_ext(s_NavArrow, 0, x + sin(mElapsed * 5) * 1.5 * d, y, d, 1, 0, c_white, 1);
// };
ZK_METHOD(CharNavigationArrow, Draw) {
    fn.line(2);
    const double d = fn.self[var::mMirrored].Get() ? -1.0 : 1.0;
    fn.line(3);
    const zk::Value bob = fn.call(fun::sin, fn.self[var::mElapsed].Get() * kBobRate) * kBobPixels * d;
    fn.call(fun::draw_sprite_ext, spr::s_NavArrow, 0.0, fn.self[var::x].Get() + bob, fn.self[var::y].Get(), d, 1.0,
            0.0, c_white, 1.0);
}

// function CharNavigationArrow(mirrored) : UIElement() constructor { mElapsed = 0; mMirrored = mirrored; }
ZK_CONSTRUCTOR(CharNavigationArrow) {
    fn.constructor(zkc_Script_UIElement_code, {{var::PostUpdate, zkc_Method_CharNavigationArrow_PostUpdate},
                                               {var::Draw, zkc_Method_CharNavigationArrow_Draw}});
    fn.line(2);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mMirrored] = fn.arg(0);
}
