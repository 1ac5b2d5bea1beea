// `GamePanel`, the play area's panel: everything inside it is drawn into a
// surface at three times the panel's size, which is then shown on the
// screen at the panel's position and scale, between a soft drop shadow and a
// frame with an optional border flash. The newest panel is the global
// `gamePanel`.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "modes/Modes.h"

#include "Code/Code_FunctionArgs.h"
#include "Graphics/Graphics_Surface.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(gamePanel)
ZK_VARIABLE(width)
ZK_VARIABLE(height)
ZK_VARIABLE(mSurface)
ZK_VARIABLE(mBorderFlash)
ZK_VARIABLE(DrawPanel)
ZK_VARIABLE(Flash)
ZK_VARIABLE(Update)
ZK_VARIABLE(BeginDraw)
ZK_VARIABLE(EndDraw)
ZK_VARIABLE(Cleanup)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(max)
ZK_FUNCTION(surface_exists)
ZK_FUNCTION(surface_create)
ZK_FUNCTION(surface_set_target)
ZK_FUNCTION(surface_reset_target)
ZK_FUNCTION(surface_free)
ZK_FUNCTION(draw_clear_alpha)
ZK_FUNCTION(draw_surface_ext)

namespace {
// The frame's dark grey and the flash's light grey.
constexpr double kFrameColour = 1710618, kFlashColour = 14935011;

zk::Value Or(const zk::Call& fn, int32_t i, const zk::Value& fallback) {
    return fn.call(fun::is_undefined, fn.arg(i)) ? fallback : fn.arg(i);
}

// The shadow BeginDraw kept for EndDraw: draw_sprite_ext's place and scale,
// and the draw state it had then.
struct KeptShadow {
    bool kept = false;
    zk::Value x, y, xscale, yscale;
    GR_HeldDrawState state;
};
KeptShadow s_shadow;
bool s_holdShadow = false;

// DrawPanel's draw_sprite_ext for the shadow: DrawPanel(5, 8, c_black, 0.15, s_PanelShape, scale).
constexpr double kShadowDx = 5, kShadowDy = 8, kShadowAlpha = 0.15;
void DrawShadow(zk::Call& fn, const KeptShadow& shadow) {
    fn.call(fun::draw_sprite_ext, spr::s_PanelShape.AsValue(), 0.0, shadow.x, shadow.y, shadow.xscale, shadow.yscale,
            0.0, c_black, kShadowAlpha);
}

// The panel's surface, drawn next by EndDraw at x, y at scale / 3 in white,
// overwrites what is under it: `hole` the pixels it surely covers.
bool SurfaceOverwrites(zk::Call& fn, const zk::Value& scale, int32_t hole[4]) {
    const zk::Value surface = fn.self[var::mSurface];
    const int32_t id = QBGetRefValue(1, &surface, 0, REFTYPE_SURFACE, 1);
    const float s = static_cast<float>((scale / 3.0).Real());
    return id >= 0 &&
           Surface_DrawOverwrites(id, static_cast<float>(fn.self[var::x].Get().Real()),
                                  static_cast<float>(fn.self[var::y].Get().Real()), s, s, hole);
}
}  // namespace

void modes::HoldPanelShadow(bool on) { s_holdShadow = on; }

// DrawPanel = function(dx = 0, dy = 0, col = c_white, alpha = 1, spr = s_PanelShape, scale = 1) {
//     draw_sprite_ext(spr, 0, x + (dx - 3) * scale, y + (dy - 3) * scale,
//                     (width + 6) / 16 * scale, (height + 6) / 16 * scale, 0, col, alpha);
// };
ZK_METHOD(GamePanel, DrawPanel) {
    const zk::Value dx = Or(fn, 0, 0.0), dy = Or(fn, 1, 0.0), colour = Or(fn, 2, c_white), alpha = Or(fn, 3, 1.0);
    const zk::Value sprite = Or(fn, 4, spr::s_PanelShape.AsValue()), scale = Or(fn, 5, 1.0);
    fn.line(2);
    fn.call(fun::draw_sprite_ext, sprite, 0.0, fn.self[var::x].Get() + (dx - 3.0) * scale,
            fn.self[var::y].Get() + (dy - 3.0) * scale, (fn.self[var::width].Get() + 6.0) / 16.0 * scale,
            (fn.self[var::height].Get() + 6.0) / 16.0 * scale, 0.0, colour, alpha);
}
// Flash = function() { mBorderFlash = 1; };
ZK_METHOD(GamePanel, Flash) { fn.self[var::mBorderFlash] = 1.0; }
// Update = function() { mBorderFlash = max(0, mBorderFlash - dt * 100); };
ZK_METHOD(GamePanel, Update) {
    fn.line(1);
    fn.self[var::mBorderFlash] =
        fn.call(fun::max, 0.0, fn.self[var::mBorderFlash].Get() - zk::global[var::dt].Get() * 100.0);
}
// BeginDraw = function(scale = 1) {
//     DrawPanel(5, 8, c_black, 0.15, s_PanelShape, scale);
//     if (!surface_exists(mSurface)) mSurface = surface_create(width * 3, height * 3);
//     surface_set_target(mSurface);
//     draw_clear_alpha(c_black, 0);
// };
ZK_METHOD(GamePanel, BeginDraw) {
    const zk::Value scale = Or(fn, 0, 1.0);
    fn.line(2);
    if (s_holdShadow) {
        // Kept for EndDraw, which draws it where the surface leaves it seen.
        s_shadow.x = fn.self[var::x].Get() + (kShadowDx - 3.0) * scale;
        s_shadow.y = fn.self[var::y].Get() + (kShadowDy - 3.0) * scale;
        s_shadow.xscale = (fn.self[var::width].Get() + 6.0) / 16.0 * scale;
        s_shadow.yscale = (fn.self[var::height].Get() + 6.0) / 16.0 * scale;
        GR_HoldDrawState(&s_shadow.state);
        s_shadow.kept = true;
    } else {
        s_shadow.kept = false;
        fn.callOn(fn.self.AsValue(), var::DrawPanel, kShadowDx, kShadowDy, c_black, kShadowAlpha,
                  spr::s_PanelShape.AsValue(), scale);
    }
    fn.line(3);
    if (!fn.call(fun::surface_exists, fn.self[var::mSurface].Get()))
        fn.self[var::mSurface] =
            fn.call(fun::surface_create, fn.self[var::width].Get() * 3.0, fn.self[var::height].Get() * 3.0);
    fn.line(4);
    fn.call(fun::surface_set_target, fn.self[var::mSurface].Get());
    fn.line(5);
    fn.call(fun::draw_clear_alpha, c_black, 0.0);
}
// EndDraw = function(scale = 1) {
//     surface_reset_target();
//     if (scale > 1) DrawPanel(0, 0, 1710618, 1, s_PanelBacking, scale);
//     draw_surface_ext(mSurface, x, y, scale / 3, scale / 3, 0, c_white, 1);
//     DrawPanel(0, 0, 1710618, 1, s_PanelBorder, scale);
//     DrawPanel(0, 0, 14935011, posterize([0, 0.5], mBorderFlash), s_PanelBorder, scale);
// };
ZK_METHOD(GamePanel, EndDraw) {
    const zk::Value scale = Or(fn, 0, 1.0);
    const zk::Value self = fn.self.AsValue();
    fn.line(2);
    fn.call(fun::surface_reset_target);
    // Where the surface drawn below overwrites what is under it, the shadow
    // and the backing leave it out: the same pixels for less fill.
    int32_t hole[4];
    const bool overwrites = SurfaceOverwrites(fn, scale, hole);
    const auto drawn = [&](auto draw) {
        if (overwrites)
            GR_DrawOutside(hole, draw);
        else
            draw();
    };
    if (s_shadow.kept) {
        s_shadow.kept = false;
        // Drawn under the state it had (that state put in for it and taken
        // out again when another is current), on the target it was for.
        if (GR_HeldDrawTargetIsCurrent(s_shadow.state)) {
            const bool swap = !GR_HeldDrawStateIsCurrent(s_shadow.state);
            if (swap) GR_SwapHeldDrawState(&s_shadow.state);
            drawn([&] { DrawShadow(fn, s_shadow); });
            if (swap) GR_SwapHeldDrawState(&s_shadow.state);
        } else {
            DrawShadow(fn, s_shadow);
        }
    }
    fn.line(3);
    if (scale > 1.0)
        drawn([&] { fn.callOn(self, var::DrawPanel, 0.0, 0.0, kFrameColour, 1.0, spr::s_PanelBacking.AsValue(), scale); });
    fn.line(4);
    fn.call(fun::draw_surface_ext, fn.self[var::mSurface].Get(), fn.self[var::x].Get(), fn.self[var::y].Get(),
            scale / 3.0, scale / 3.0, 0.0, c_white, 1.0);
    fn.line(5);
    fn.callOn(self, var::DrawPanel, 0.0, 0.0, kFrameColour, 1.0, spr::s_PanelBorder.AsValue(), scale);
    fn.line(6);
    zk::Value levels = zk::NewArray();
    zk::Store(levels, 0, 0.0);
    zk::Store(levels, 1, 0.5);
    const zk::Value alpha = fn.call(zkc_Script_posterize, levels, fn.self[var::mBorderFlash].Get());
    fn.callOn(self, var::DrawPanel, 0.0, 0.0, kFlashColour, alpha, spr::s_PanelBorder.AsValue(), scale);
}
// Cleanup = function() { if (surface_exists(mSurface)) surface_free(mSurface); };
ZK_METHOD(GamePanel, Cleanup) {
    fn.line(1);
    if (fn.call(fun::surface_exists, fn.self[var::mSurface].Get())) fn.call(fun::surface_free, fn.self[var::mSurface].Get());
}

// function GamePanel(x, y, width, height) constructor {
//     static DrawPanel = ...; (Flash, Update, BeginDraw, EndDraw, Cleanup)
//     global.gamePanel = self;
//     self.width = width; self.height = height; self.x = x; self.y = y;
//     mSurface = noone; mBorderFlash = 0;
// }
ZK_CONSTRUCTOR(GamePanel) {
    fn.constructor({{var::DrawPanel, zkc_Method_GamePanel_DrawPanel},
                    {var::Flash, zkc_Method_GamePanel_Flash},
                    {var::Update, zkc_Method_GamePanel_Update},
                    {var::BeginDraw, zkc_Method_GamePanel_BeginDraw},
                    {var::EndDraw, zkc_Method_GamePanel_EndDraw},
                    {var::Cleanup, zkc_Method_GamePanel_Cleanup}});
    fn.line(3);
    zk::global[var::gamePanel] = fn.self.AsValue();
    fn.line(4);
    fn.self[var::width] = fn.arg(2);
    fn.self[var::height] = fn.arg(3);
    fn.self[var::x] = fn.arg(0);
    fn.self[var::y] = fn.arg(1);
    fn.line(5);
    fn.self[var::mSurface] = noone;
    fn.self[var::mBorderFlash] = 0.0;
}
