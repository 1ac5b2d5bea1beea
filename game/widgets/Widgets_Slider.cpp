// `UISlider`: a bar, a fill of mProgress × the track's length and a knob
// that a fresh press inside its circle picks up and drags along the track.
#include "content/Game_Assets.h"
#include "widgets/Widgets.h"

#include <cmath>

// Keeps one value, mProgress, and derives the knob's place and the fill's length from it.
// PostUpdate places the knob, then either looks for a touch device to hold it or lets the holding
// device rewrite the progress. Draw uses the knob position PostUpdate stored, so PostUpdate has to
// run first; until then the knob is at 0, 0.
ZK_VARIABLE(mProgress)
ZK_VARIABLE(mProgressColor)
ZK_VARIABLE(mBaseSprite)
ZK_VARIABLE(mBaseOffsetX)
ZK_VARIABLE(mSlideOffset)
ZK_VARIABLE(mSlideWidth)
ZK_VARIABLE(mKnobSprite)
ZK_VARIABLE(mKnobOffsetY)
ZK_VARIABLE(mKnobPos)
ZK_VARIABLE(mKnobRadius)
ZK_VARIABLE(mInputIndex)
ZK_VARIABLE(IsSliding)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(device_mouse_check_button)
ZK_FUNCTION(device_mouse_check_button_pressed)
ZK_FUNCTION(clamp)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)

namespace {
// The fill's colour (red 215, green 171, blue 39).
constexpr double kFillColour = 2599895;
// The fill's height in pixels.
constexpr double kFillHeight = 4;

// The track's left end.
zk::Value TrackLeft(zk::Call& fn) {
    return fn.self[var::x].Get() + fn.self[var::mSlideOffset][0] + fn.self[var::mBaseOffsetX];
}
}  // namespace

// mInputIndex is the device holding the knob, or -1 when it is free. This turns true in the step
// of the press and false in the step that finds the button up.
ZK_METHOD(UISlider, IsSliding) { fn.ret(zk::Value::Bool(fn.self[var::mInputIndex].Get() != -1.0)); }

ZK_METHOD(UISlider, PostUpdate) {
    const zk::Value tl = TrackLeft(fn);
    const zk::Value width = fn.self[var::mSlideWidth];
    fn.line(2);
    // Recomputed from mProgress in every step, so a progress or position set from outside moves
    // the knob too. On a track 96 wide, progress 0.25 puts it 24 pixels from the left end.
    fn.self[var::mKnobPos][0] = tl + fn.self[var::mProgress].Get() * width;
    fn.self[var::mKnobPos][1] = fn.self[var::y].Get() + fn.self[var::mKnobOffsetY];
    const zk::Value radius = fn.self[var::mKnobRadius];
    if (fn.self[var::mInputIndex].Get() == -1.0) {
        // The lowest-numbered device with a fresh press inside the circle wins. A finger that was
        // already down and slides onto the knob doesn't take it.
        for (int32_t d = 0; d < widgets::kTouchDevices; ++d) {
            const zk::Value i = static_cast<double>(d);
            fn.line(6);
            if (!fn.call(fun::device_mouse_check_button_pressed, i, 1.0)) continue;
            const zk::Value distance = fn.call(zkc_Script_point_distance_sq, widgets::TouchAt(fn, i, 0),
                                               widgets::TouchAt(fn, i, 1), fn.self[var::mKnobPos][0],
                                               fn.self[var::mKnobPos][1]);
            // Both sides are squared, which avoids a root. With radius 8, a press 7 across and 3
            // down counts (58 < 64), while one exactly 8 away doesn't.
            if (distance < radius * radius) {
                fn.self[var::mInputIndex] = i;
                break;
            }
        }
        // The step that picks up the knob leaves the progress alone; dragging starts with the next
        // one.
        return;
    }
    const zk::Value holder = fn.self[var::mInputIndex];
    fn.line(14);
    if (fn.call(fun::device_mouse_check_button, holder, 1.0)) {
        const zk::Value mx = widgets::TouchAt(fn, holder, 0);
        // The knob's centre goes to the touch itself, so an off-centre grab snaps to the finger.
        // Only x matters during a drag, and the clamp keeps the progress within 0 to 1.
        fn.self[var::mKnobPos][0] = fn.call(fun::clamp, mx, tl, tl + width);
        fn.self[var::mProgress] = (fn.self[var::mKnobPos][0].Get() - tl) / width;
    } else {
        // Letting go frees the knob for any device and keeps the last progress.
        fn.self[var::mInputIndex] = -1.0;
    }
}

ZK_METHOD(UISlider, Draw) {
    const zk::Value tl = TrackLeft(fn);
    fn.line(2);
    fn.call(fun::draw_sprite, fn.self[var::mBaseSprite], 0.0, fn.self[var::x].Get() + fn.self[var::mBaseOffsetX],
            fn.self[var::y]);
    fn.line(3);
    // The sprite is stretched by progress × track length, so 0.5 on a track of 96 gives an x scale
    // of 48. The knob is drawn afterwards, on top of the fill's end.
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, tl, fn.self[var::y].Get() + fn.self[var::mSlideOffset][1],
            fn.self[var::mProgress].Get() * fn.self[var::mSlideWidth], kFillHeight, 0.0, fn.self[var::mProgressColor],
            1.0);
    fn.line(4);
    fn.call(fun::draw_sprite, fn.self[var::mKnobSprite], 0.0, fn.self[var::mKnobPos][0], fn.self[var::mKnobPos][1]);
}

ZK_CONSTRUCTOR(UISlider) {
    fn.constructor(zkc_Script_UIElement_code, {{var::IsSliding, zkc_Method_UISlider_IsSliding},
                                               {var::PostUpdate, zkc_Method_UISlider_PostUpdate},
                                               {var::Draw, zkc_Method_UISlider_Draw}});
    fn.self[var::mProgress] = 1.0;
    fn.self[var::mProgressColor] = kFillColour;
    fn.self[var::mBaseSprite] = spr::s_MeterBar;
    const zk::Value barWidth = fn.call(fun::sprite_get_width, spr::s_MeterBar);
    fn.self[var::mBaseOffsetX] = -(barWidth * 0.5);
    fn.self[var::mSlideOffset] = widgets::Array({2.0, 2.0});
    // Takes the left inset off both ends: a bar 100 wide leaves a track of 96, from x - 48 to x +
    // 48. PostUpdate divides by this length, so the bar must be wider than 4 pixels.
    fn.self[var::mSlideWidth] = barWidth - fn.self[var::mSlideOffset][0].Get() * 2.0;
    fn.self[var::mKnobSprite] = spr::s_MeterKnob;
    fn.self[var::mKnobOffsetY] = 4.0;
    fn.self[var::mKnobPos] = widgets::Array({0.0, 0.0});
    // Half the knob's width rounded up, so a knob 15 wide gets a radius of 8.
    fn.self[var::mKnobRadius] = std::ceil(fn.call(fun::sprite_get_width, spr::s_MeterKnob).Real() * 0.5);
    fn.self[var::mInputIndex] = -1.0;
}
