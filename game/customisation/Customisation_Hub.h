// What the customisation hub, its pages, previews and the screens it pushes
// share: the managers' lookups, the layout values, widget offsets,
// the flickering light colour and construction of types found by name.
#pragma once
#include "framework/Framework.h"

namespace custom {

// The light grey of flashes, backdrops and labels (red in the low byte).
inline constexpr double kLightGrey = 14935011;
// The near-black of the selection screens' bands and the veils.
inline constexpr double kDarkGrey = 1710618;

zk::Value Manager();
zk::Value SaveRecord();
bool Defined(const zk::Call& fn, const zk::Value& value);
zk::Value Layout(zk::Call& fn, const char* key);
zk::Value Text(zk::Call& fn, const char* key);
// A new light colour, each channel drawn from 150 to 210 (red, green, blue).
zk::Value LightColour(zk::Call& fn);
// element.offset[index], read and written.
zk::Value OffsetOf(const zk::Value& element, int32_t index);
void SetOffset(const zk::Value& element, int32_t index, const zk::Value& value);
// The message handed to the sound manager, then to the menu music manager.
void ForwardToSound(zk::Call& fn, const zk::Value& message);

// A screen found by its constructor's name (one that other work may not
// have built yet): its constructor's id, or undefined with one log line
// naming it.
zk::Value ConstructorNamed(zk::Call& fn, const char* name);
template <typename... Args>
zk::Value NewNamed(zk::Call& fn, const char* name, const Args&... args) {
    const zk::Value constructor = ConstructorNamed(fn, name);
    if (constructor.Kind() == KIND_UNDEFINED) return constructor;
    return fn.call(fun::NewZKCObject, constructor, args...);
}
// The beat bounce of the background preview and the background unlock
// screen: odd beats lift the clouds 6 and give a bounce of 3.25, even beats
// 4 and 2.5. Sets the clouds' offset and returns the bounce.
double BeatBounce(const zk::Value& clouds, const zk::Value& beat);
// Whether the running state is the top of the state stack (a push or pop
// of this step has not moved it away).
bool IsTopState(zk::Call& fn);
// Whether a selection list's back was pressed this step: Escape (the
// "quit" button, a gamepad's second face button) or Backspace, in the
// desktop form only; the phone form's lists close only on a confirmed entry.
bool ListBackPressed(zk::Call& fn);
// The selection screens' frame: rows of spikes hanging from dark bands at
// the top and bottom of the view, slid in by p (the entry progress) times m
// (the change pulse) and waving by 2 units; `spikeTop` lowers the top row.
struct SpikeFrame {
    double topBorder, bottomBorder, p, m, elapsed, spikeTop;
};
void DrawSpikeFrame(zk::Call& fn, const SpikeFrame& frame);
// The include-in-random checkbox and its label, beside it on the side away
// from the nearer edge of the view.
void DrawCheckboxWithLabel(zk::Call& fn, const zk::Value& checkbox);
// The gachapon sequence the unlock screens share (phases 0 to 5): the
// members made with the screen's arguments (machine, pages, controls), the
// entry's tweens, the step (the prize's opening given), and the drawing of
// the backdrop, machine, capsule and rays (true once the prize shows, for
// the screen to draw it over the rays); the ray surface freed on leaving.
void GachaMembers(zk::Call& fn);
void GachaEnter(zk::Call& fn);
void GachaStep(zk::Call& fn, void (*prize)(zk::Call& fn), double revealScale);
bool GachaDraw(zk::Call& fn);
void GachaRelease(zk::Call& fn);
// Pushes the screen on the state stack; false when it is undefined.
bool PushScreen(zk::Call& fn, const zk::Value& screen);

}  // namespace custom
