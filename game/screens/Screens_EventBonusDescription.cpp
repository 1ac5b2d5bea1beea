// `EventBonusDescription`, the line beneath a mode page that tells of a
// ticket bonus event in force for that mode (a seasonal one, say): fixed
// when the page is built, drawn bobbing in flickering pale colours, and
// nothing at all outside an event.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt2)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mBonusEvent)
ZK_VARIABLE(mText)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(Draw)
ZK_VARIABLE(GetDescription)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(sin)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(make_colour_rgb)

using zk::Value;

namespace {
// The text's scale, line separation, wrap width in page units and outline.
constexpr double kScale = 0.4, kLineSep = 24, kWrapWidth = 150, kOutline = 1.5;
// The place below the page's centre.
constexpr double kBelowCentre = 94;
// Each colour channel is drawn afresh from this range every frame.
constexpr double kPaleLow = 150, kPaleHigh = 210;
}  // namespace

// Draw = function() {
//     if (mText == "") return;
//     mElapsed += dt2;
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     var scale = 0.4, colour = make_colour_rgb(irandom_range(150, 210), ...);
//     draw_outline_text_ext_localized(x, y + sin(mElapsed), mText, 24, 150 / scale, scale, colour, 1.5);
// };
ZK_METHOD(EventBonusDescription, Draw) {
    fn.line(2);
    if (fn.self[var::mText].Get() == ZK_STR("")) return;
    fn.line(3);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    fn.line(4);
    fn.call(zkc_Script_draw_set_font_localized);
    fn.call(fun::draw_set_halign, fa_center);
    fn.call(fun::draw_set_valign, fa_top);
    fn.line(5);
    const Value red = fn.call(fun::irandom_range, kPaleLow, kPaleHigh);
    const Value green = fn.call(fun::irandom_range, kPaleLow, kPaleHigh);
    const Value blue = fn.call(fun::irandom_range, kPaleLow, kPaleHigh);
    const Value colour = fn.call(fun::make_colour_rgb, red, green, blue);
    fn.line(6);
    fn.call(zkc_Script_draw_outline_text_ext_localized, fn.self[var::x].Get(),
            fn.self[var::y].Get() + fn.call(fun::sin, fn.self[var::mElapsed].Get()), fn.self[var::mText].Get(),
            kLineSep, kWrapWidth / kScale, kScale, colour, kOutline);
}

// function EventBonusDescription(mode) : UIElement() constructor
ZK_CONSTRUCTOR(EventBonusDescription) {
    fn.constructor(zkc_Script_UIElement_code, {{var::Draw, zkc_Method_EventBonusDescription_Draw}});
    fn.line(2);
    fn.self[var::mElapsed] = 0.0;
    fn.line(3);
    const Value event = fn.call(zkc_Script_get_ticket_bonus_event, fn.arg(0));
    fn.self[var::mBonusEvent] = event;
    fn.line(4);
    fn.self[var::mText] = fn.call(fun::is_undefined, event) ? ZK_STR("") : fn.callOn(event, var::GetDescription);
    fn.line(5);
    fn.self[var::hAnchor] = zk::Int64(1);
    fn.self[var::vAnchor] = zk::Int64(1);
    fn.line(6);
    fn.self[var::offset][1] = kBelowCentre;
}
