// The helpers the hub, its pages and the screens it pushes share
// (Customisation_Hub.h).
#include "customisation/Customisation_Hub.h"
#include "content/Game_Assets.h"
#include "input/Input_Codes.h"
#include "widgets/Widgets.h"

#include <cmath>

// Gives the customisation pages and screens their way to the global managers, and draws the frame
// and checkbox they have in common. The managers and the save record are read from globals at the
// moment of each call, so nothing is cached here and those globals must be set first. A screen
// found by name may come back undefined, and that value can go straight to the push helper, which
// reports false. The drawing helpers work out their positions afresh on each call and keep no
// state between frames.
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(uiLayoutConfigManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(offset)
ZK_VARIABLE(visible)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_VARIABLE(mStates)
ZK_VARIABLE(GetValue)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(PushState)
ZK_FUNCTION(is_undefined)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(script_exists)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(make_colour_rgb)
ZK_FUNCTION(irandom_range)
ZK_FUNCTION(keyboard_check_pressed)
ZK_DECLARE_SCRIPT(is_targeting_desktop);

namespace custom {

namespace {
// The light colour's channel range.
constexpr double kLightLow = 150, kLightHigh = 210;
// The frame's wave: 5 radians a second.
constexpr double kWaveRate = 5;
// The checkbox label: 14 beside the box, 8 above its centre, at scale 0.35.
constexpr double kLabelGap = 14, kLabelRise = 8, kLabelWrap = 1000, kLabelScale = 0.35;
}  // namespace

zk::Value Manager() { return zk::global[var::gameStateManager]; }
zk::Value SaveRecord() { return zk::global[var::saveData]; }
// Only undefined fails this test; zero, false and noone count as defined.
bool Defined(const zk::Call& fn, const zk::Value& value) { return !fn.call(fun::is_undefined, value); }

zk::Value Layout(zk::Call& fn, const char* key) {
    return fn.callOn(zk::global[var::uiLayoutConfigManager].Get(), var::GetValue, zk::Value::String(key));
}

zk::Value Text(zk::Call& fn, const char* key) { return fn.call(zkc_Script_get_text, zk::Value::String(key)); }

zk::Value LightColour(zk::Call& fn) {
    // The channels are drawn in separate statements because C++ leaves the evaluation order of
    // call arguments open; nested calls could take the random numbers in another order.
    const zk::Value r = fn.call(fun::irandom_range, kLightLow, kLightHigh);
    const zk::Value g = fn.call(fun::irandom_range, kLightLow, kLightHigh);
    const zk::Value b = fn.call(fun::irandom_range, kLightLow, kLightHigh);
    return fn.call(fun::make_colour_rgb, r, g, b);
}

zk::Value OffsetOf(const zk::Value& element, int32_t index) {
    return zk::On(element)[var::offset][index];
}

void SetOffset(const zk::Value& element, int32_t index, const zk::Value& value) {
    // The pair is read, changed at one index and assigned back, so the other component keeps its
    // value: setting index 1 to 16 on [3, 0] gives [3, 16].
    zk::Value pair = zk::On(element)[var::offset];
    zk::Store(pair, index, value);
    zk::On(element)[var::offset] = pair;
}

void ForwardToSound(zk::Call& fn, const zk::Value& message) {
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, message);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, message);
}

zk::Value ConstructorNamed(zk::Call& fn, const char* name) {
    const zk::Value constructor = fn.call(fun::asset_get_index, zk::Value::String(name));
    // An unknown name gives a negative index, and a name may also belong to an asset that is not a
    // script, so both tests must pass.
    if (constructor >= 0 && fn.call(fun::script_exists, constructor)) return constructor;
    fn.call(fun::show_debug_message, ZK_STR("Customisation: no type named ") + zk::Value::String(name) + ZK_STR(" yet"));
    return zk::Value::Undefined();
}

bool IsTopState(zk::Call& fn) {
    const zk::Value states = zk::On(Manager())[var::mStates];
    const zk::Value n = fn.call(fun::ds_list_size, states);
    // An empty stack has no top, and the lookup below would ask for index -1.
    if (n < 1.0) return false;
    // The top is the last entry, index 2 of 3. It is compared with the caller's self, so this must
    // be called from the state's own method.
    return static_cast<bool>(fn.call(fun::ds_list_find_value, states, n - 1.0) == fn.self.AsValue());
}

bool ListBackPressed(zk::Call& fn) {
    if (!fn.call(zkc_Script_is_targeting_desktop)) return false;
    return Pressed(fn, "quit") || static_cast<bool>(fn.call(fun::keyboard_check_pressed, vk_backspace));
}

void DrawSpikeFrame(zk::Call& fn, const SpikeFrame& f) {
    const double left = fn.call(zkc_Script_get_screen_left).Real();
    const double top = fn.call(zkc_Script_get_screen_top).Real();
    const double bottom = fn.call(zkc_Script_get_screen_bottom).Real();
    const double width = fn.call(zkc_Script_get_screen_right).Real() - left;
    const double w = fn.call(fun::sprite_get_width, spr::s_SpikeStrip).Real();
    // Rounding up covers the whole view, and the excess is split between both sides. With a width
    // of 500 and strips of 64, n is 8 and pad is 6, so the row runs from 6 before the left edge to
    // 6 past the right.
    const double n = std::ceil(width / w);
    const double pad = (n * w - width) / 2.0;
    const double wave = 2.0 * std::sin(kWaveRate * f.elapsed);
    const double topY = top + wave + f.topBorder * f.p * f.m + f.spikeTop;
    // The wave is subtracted here and added at the top, so both rows move inward together. A
    // negative bottomBorder raises this row: with -40, p and m at 1 and a wave of 2, it stands 42
    // above the bottom edge.
    const double bottomY = bottom - wave + f.bottomBorder * f.p * f.m;
    for (double i = 0; i < n; ++i) {
        const double x = left + i * w - pad;
        fn.call(fun::draw_sprite, spr::s_SpikeStrip, 0.0, x, topY);
        // The vertical scale of -1 flips the strip, so the lower row mirrors the upper one.
        fn.call(fun::draw_sprite_ext, spr::s_SpikeStrip, 0.0, x, bottomY, 1.0, -1.0, 0.0, c_white, 1.0);
    }
    // The band's height equals topY minus top, so it ends exactly where the spikes are placed; a
    // term added to one must be added to the other.
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, left, top, width, wave + f.topBorder * f.p * f.m + f.spikeTop, 0.0,
            kDarkGrey, 1.0);
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, left, bottomY, width, wave + f.p * std::fabs(f.bottomBorder), 0.0,
            kDarkGrey, 1.0);
}

void DrawCheckboxWithLabel(zk::Call& fn, const zk::Value& checkbox) {
    // A hidden checkbox hides its label too.
    if (!zk::On(checkbox)[var::visible].Get()) return;
    fn.callOn(checkbox, var::Draw);
    fn.call(zkc_Script_draw_set_font_localized);
    fn.call(fun::draw_set_colour, kLightGrey);
    fn.call(fun::draw_set_halign, 0.0);
    fn.call(fun::draw_set_valign, 0.0);
    const zk::Value x = zk::On(checkbox)[var::x], y = zk::On(checkbox)[var::y];
    // Any anchor but 0 puts the label on the left, right-aligned so that it grows away from the
    // box: for x at 100 the text starts at 114 or ends at 86.
    const bool fromLeft = zk::On(checkbox)[var::hAnchor].Get() == 0.0;
    fn.call(fun::draw_set_halign, fromLeft ? 0.0 : 2.0);
    fn.call(zkc_Script_draw_text_ext_transformed_localized, fromLeft ? x + kLabelGap : x - kLabelGap, y - kLabelRise,
            Text(fn, "include_in_random"), 0.0, kLabelWrap, kLabelScale, kLabelScale, 0.0);
}

bool PushScreen(zk::Call& fn, const zk::Value& screen) {
    // An undefined screen leaves the state stack untouched.
    if (!Defined(fn, screen)) return false;
    fn.callOn(Manager(), var::PushState, screen);
    return true;
}

}  // namespace custom
