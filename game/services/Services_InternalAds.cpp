// The house promotion banner, shown in place of a network ad: it fades in
// over 0.8 s, scrolls its artwork upward, and after the fade offers a close
// button in the top right corner; a touch elsewhere opens the developer's
// page. Closing ends the ad it replaces (sound back, bus event 74, or 76
// with the reward earned). "quit" closes it too: the keyboard player's way
// back out.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

#include <algorithm>
#include <cmath>

// Step does the timing and input, and DrawGui paints from the fields Step left behind: scale,
// alpha, elapsed time and button corner. Input is ignored until alpha reaches 1, the same test
// that makes the button visible. After that a step closes the banner, opens the page with the
// banner still up, or does neither. Both ways of closing go through Close, which posts one event,
// restores the sound and destroys the instance.
ZK_VARIABLE(isRewarded)
ZK_VARIABLE(mAlpha)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mCloseBtnPos)
ZK_VARIABLE(mScrollSpd)
ZK_VARIABLE(mAdScale)
ZK_VARIABLE(reward)
ZK_VARIABLE(dt2)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(CheckButtonPressed)
ZK_BUILTIN_VARIABLE(depth)
ZK_FUNCTION(display_get_gui_width)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(sprite_get_height)
ZK_FUNCTION(device_mouse_check_button)
ZK_FUNCTION(device_mouse_check_button_pressed)
ZK_FUNCTION(device_mouse_x_to_gui)
ZK_FUNCTION(device_mouse_y_to_gui)
ZK_FUNCTION(point_in_rectangle)
ZK_FUNCTION(audio_master_gain)
ZK_FUNCTION(instance_destroy)
ZK_FUNCTION(url_open)
ZK_FUNCTION(draw_sprite_tiled_ext)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(array_create)
ZK_FUNCTION(is_struct)

namespace {
using zk::Value;
// The developer's page (configuration).
constexpr const char* kPage = "https://zentrik.example/";
constexpr double kScrollSpeed = -40, kFadeRate = 1.25, kCloseAlpha = 0.75;

double GuiWidth(const zk::Call& fn) { return fn.call(fun::display_get_gui_width).Real(); }
double Width(const zk::Call& fn, zk::SpriteId sprite) { return fn.call(fun::sprite_get_width, sprite).Real(); }
double Height(const zk::Call& fn, zk::SpriteId sprite) { return fn.call(fun::sprite_get_height, sprite).Real(); }

// The end of the ad the banner stands for.
void Close(zk::Call& fn) {
    if (fn.self[var::isRewarded].Get())
        Post(fn, GameEvent::REWARDED_AD_CLOSED, zk::Struct{{var::reward, Value::Bool(true)}});
    else Post(fn, GameEvent::AD_CLOSED);
    fn.call(fun::audio_master_gain, 1.0);
    fn.call(fun::instance_destroy);
}

bool KeyPressed(zk::Call& fn, const char* button) {
    const Value input = zk::global[var::inputManager].Get();
    // Without an input manager struct the key counts as not pressed, and touch remains the way to
    // close.
    if (!fn.call(fun::is_struct, input)) return false;
    return static_cast<bool>(fn.callOn(input, var::CheckButtonPressed, Value::String(button)));
}
}  // namespace

ZK_EVENT(o_InternalAds, Create) {
    fn.builtin(var::depth) = -1000.0;
    // Create resets this to false, so code that opens a rewarded banner must set it after
    // creation; Close reads it.
    fn.self[var::isRewarded] = Value::Bool(false);
    fn.self[var::mAlpha] = 0.0;
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mCloseBtnPos] = fn.call(fun::array_create, 2.0, 0.0);
    fn.self[var::mCloseBtnPos][0] = GuiWidth(fn);
    fn.self[var::mScrollSpd] = kScrollSpeed;
    fn.self[var::mAdScale] = GuiWidth(fn) / Width(fn, spr::s_AdBanner);
}

ZK_EVENT(o_InternalAds, Step) {
    fn.self[var::mAdScale] = GuiWidth(fn) / Width(fn, spr::s_AdBanner);
    fn.self[var::mCloseBtnPos] = fn.call(fun::array_create, 2.0, 0.0);
    fn.self[var::mCloseBtnPos][0] = GuiWidth(fn);
    const double dt2 = zk::global[var::dt2].Get().Real();
    // A dt2 of 0.016 adds 0.02, about 50 steps for the whole fade. The clamp makes alpha land on
    // exactly 1, which the tests below and in DrawGui wait for.
    fn.self[var::mAlpha] = std::min(1.0, fn.self[var::mAlpha].Get().Real() + dt2 * kFadeRate);
    fn.self[var::mElapsed] += dt2;
    // Keep the scroll offset within one tile of the artwork.
    const double scale = fn.self[var::mAdScale].Get().Real();
    const double tile = Height(fn, spr::s_AdBanner) * scale;
    const double offset = fn.self[var::mElapsed].Get().Real() * fn.self[var::mScrollSpd].Get().Real();
    // With a tile height of 400 the offset passes -400 after 10 s; taking 400 / 40 = 10 s off the
    // clock shifts the picture by one whole tile, which the tiled drawing hides. This holds while
    // mScrollSpd equals kScrollSpeed.
    if (std::fabs(offset) > tile) fn.self[var::mElapsed] -= tile / std::fabs(kScrollSpeed);
    if (fn.self[var::mAlpha].Get().Real() < 1) return;

    const double closeX = fn.self[var::mCloseBtnPos][0].Get().Real();
    const double closeY = fn.self[var::mCloseBtnPos][1].Get().Real();
    // The stored point is the top right corner, so the touch area runs left and down from it: a
    // GUI width of 1080 and a scaled button width of 120 give x from 960 to 1080.
    const double closeW = Width(fn, spr::s_AdCloseButton) * scale;
    const double closeH = Height(fn, spr::s_AdCloseButton) * scale;
    bool touched = false;
    for (double device = 0; device <= 4; ++device) {
        if (!fn.call(fun::device_mouse_check_button, device, 1.0)) continue;
        const Value x = fn.call(fun::device_mouse_x_to_gui, device);
        const Value y = fn.call(fun::device_mouse_y_to_gui, device);
        const bool inside =
            static_cast<bool>(fn.call(fun::point_in_rectangle, x, y, closeX - closeW, closeY, closeX, closeY + closeH));
        const bool pressed = static_cast<bool>(fn.call(fun::device_mouse_check_button_pressed, device, 1.0));
        // The return matters: instance_destroy does not stop the running event, and going on could
        // post a second closing event or open the page.
        if (inside && pressed) return Close(fn);
        // Only noted here, so that a press on the button by a later device in the same step still
        // closes the banner without opening the page.
        if (pressed) touched = true;
    }
    if (KeyPressed(fn, "quit")) return Close(fn);
    if (touched) fn.call(fun::url_open, Value::String(kPage));
}

// An empty Draw event keeps the engine from drawing the instance's own sprite by default.
ZK_EVENT(o_InternalAds, Draw) {}

ZK_EVENT(o_InternalAds, DrawGui) {
    const double scale = fn.self[var::mAdScale].Get().Real();
    const double alpha = fn.self[var::mAlpha].Get().Real();
    fn.call(fun::draw_sprite_tiled_ext, spr::s_AdBanner, 0.0, 0.0,
            fn.self[var::mElapsed].Get().Real() * fn.self[var::mScrollSpd].Get().Real(), scale, scale, c_white, alpha);
    if (alpha >= 1)
        fn.call(fun::draw_sprite_ext, spr::s_AdCloseButton, 0.0, fn.self[var::mCloseBtnPos][0].Get(),
                fn.self[var::mCloseBtnPos][1].Get(), scale, scale, 0.0, c_white, kCloseAlpha);
}
