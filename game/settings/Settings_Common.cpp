// The helpers the settings screens share (Settings.h).
//   ---- Buttons, messages, texts and the stack
//   ---- The menus' background and language entries
//   ---- The camera preview
//   ---- Slider captions and score display ranges
#include "settings/Settings.h"

#include <vector>

// Gives the settings pages their common steps: reading layout values and the state stack, stepping
// the background and language choices, shaking the preview and converting score display values to
// meter progress. The functions keep no state of their own beyond a constant table; they work on
// the save record, the global managers and the fields of fn.self. A page using the preview must
// therefore have mElapsed and the three mShake fields set before ShakeStep or PreviewFrame runs.
// Choices change only the record in memory here; the pages call SaveToFile in OnExit.
ZK_VARIABLE(backgrounds)
ZK_VARIABLE(backgroundTile)
ZK_VARIABLE(backgroundIndex)
ZK_VARIABLE(checkeredSprites)
ZK_VARIABLE(checkeredSpriteNames)
ZK_VARIABLE(locale)
ZK_VARIABLE(mLocale)
ZK_VARIABLE(SetToNextLocale)
ZK_VARIABLE(SetToPreviousLocale)
ZK_VARIABLE(mShakeDuration)
ZK_VARIABLE(mShakeOffsetX)
ZK_VARIABLE(mShakeOffsetY)
ZK_VARIABLE(camShakeAmt)
ZK_VARIABLE(scoreDisplayOffsetX)
ZK_VARIABLE(scoreDisplayOffsetY)
ZK_VARIABLE(scoreDisplaySize)
ZK_FUNCTION(array_length)
ZK_FUNCTION(layer_get_id)
ZK_FUNCTION(layer_background_get_id)
ZK_FUNCTION(layer_background_change)
ZK_FUNCTION(random)
ZK_FUNCTION(floor)
ZK_FUNCTION(sprite_get_number)
ZK_DECLARE_SCRIPT(map_range);

using zk::Value;

namespace settings {

// ---- Buttons, messages, texts and the stack

Value Switch(zk::Call& fn, const char* key, bool on) { return Text(fn, key) + Value::String(on ? ": ON" : ": OFF"); }

Value Layout(zk::Call& fn, const char* key) {
    return fn.callOn(zk::global[var::uiLayoutConfigManager].Get(), var::GetValue, Value::String(key));
}

// The stack's top is the last entry of mStates, so with three states on it index 2 is read.
Value Top(zk::Call& fn) {
    const Value states = zk::On(Manager())[var::mStates];
    return fn.call(fun::ds_list_find_value, states, fn.call(fun::ds_list_size, states) - 1.0);
}

bool OnTop(zk::Call& fn) { return Top(fn) == fn.self.AsValue(); }

// Changes one entry and leaves the other as it was. The array is stored back into the element, so
// the element holds the result even if Store had to make a new array.
void SetOffset(const Value& element, int32_t index, const Value& value) {
    Value offset = zk::On(element)[var::offset];
    zk::Store(offset, index, value);
    zk::On(element)[var::offset] = offset;
}

// Builds a screen or widget from its name at run time, so callers must be ready for undefined when
// the name isn't found. It takes none, one or two arguments; the default branch reads exactly two.
Value NewNamed(zk::Call& fn, const char* name, std::initializer_list<Value> args) {
    const Value constructor = fn.call(fun::asset_get_index, Value::String(name));
    // asset_get_index gives -1 for an unknown name, and that is ruled out before script_exists is
    // asked.
    if (!(constructor >= 0) || !fn.call(fun::script_exists, constructor)) {
        fn.call(fun::show_debug_message, Value::String("Settings: no screen or widget named ") + Value::String(name));
        return Value::Undefined();
    }
    std::vector<Value> values(args);
    switch (values.size()) {
        case 0: return fn.call(fun::NewZKCObject, constructor);
        case 1: return fn.call(fun::NewZKCObject, constructor, values[0]);
        default: return fn.call(fun::NewZKCObject, constructor, values[0], values[1]);
    }
}

void PassToManagers(zk::Call& fn, const Value& message) {
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, message);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, message);
}

// ---- The menus' background and language entries

Value BackgroundLabel(zk::Call& fn) {
    // The index is kept in range by the length of checkeredSprites but is used here on
    // checkeredSpriteNames, so the two arrays must stay parallel.
    const Value index = Saved(var::backgroundIndex);
    const Value name = index == -1.0
                           ? Text(fn, "random")
                           : zk::At(zk::On(zk::At(zk::global[var::backgrounds].Get(), 0))[var::checkeredSpriteNames].Get(),
                                    index.Int());
    return Text(fn, "background") + ZK_STR(": ") + name;
}

namespace {
// The background now chosen (its index stepped) shown on the room's layer at
// once; posts 32.
void ShowBackground(zk::Call& fn) {
    fn.line(4);
    const Value background = fn.call(fun::layer_background_get_id, fn.call(fun::layer_get_id, ZK_STR("Background")));
    fn.line(5);
    if (Saved(var::backgroundIndex).Get() == -1.0)
        fn.call(zkc_Script_change_background_tile, Value::Undefined());
    else
        fn.line(6), fn.call(zkc_Script_change_background_tile_specific, 0.0, Saved(var::backgroundIndex).Get());
    fn.line(7);
    // Has to follow the tile scripts above, since the layer takes whatever the global
    // backgroundTile holds at this point.
    fn.call(fun::layer_background_change, background, zk::global[var::backgroundTile].Get());
    fn.line(8);
    Post(fn, GameEvent::OPTION_SELECTED);
}
}  // namespace

// saveData.backgroundIndex += 1;
// if (saveData.backgroundIndex >= array_length(backgrounds[0].checkeredSprites)) saveData.backgroundIndex = -1;
// var bg = layer_background_get_id(layer_get_id("Background"));
// if (saveData.backgroundIndex == -1) change_background_tile();
// else change_background_tile_specific(0, saveData.backgroundIndex);
// layer_background_change(bg, backgroundTile);
// trigger_event(32, -4);
void NextBackground(zk::Call& fn) {
    fn.line(2);
    Saved(var::backgroundIndex) += 1.0;
    fn.line(3);
    const Value tiles = zk::On(zk::At(zk::global[var::backgrounds].Get(), 0))[var::checkeredSprites];
    // Random is one more stop in the cycle: with 5 tiles the index runs 3, 4, then 5 becomes -1,
    // then 0. With no tiles, 0 >= 0 puts it straight back to -1.
    if (Saved(var::backgroundIndex).Get() >= fn.call(fun::array_length, tiles)) Saved(var::backgroundIndex) = -1.0;
    ShowBackground(fn);
}

// The desktop form's step back: -1 (random) goes round to the last tile.
void PreviousBackground(zk::Call& fn) {
    Saved(var::backgroundIndex) -= 1.0;
    const Value tiles = zk::On(zk::At(zk::global[var::backgrounds].Get(), 0))[var::checkeredSprites];
    // With 5 tiles, 0 steps to -1 and stays there as random; the next step gives -2, which becomes
    // 4. With no tiles the result is -1 again.
    if (Saved(var::backgroundIndex).Get() < -1.0)
        Saved(var::backgroundIndex) = fn.call(fun::array_length, tiles) - 1.0;
    ShowBackground(fn);
}

// trigger_event(32, -4); textManager.SetToNextLocale(); saveData.locale = textManager.mLocale;
void NextLanguage(zk::Call& fn) {
    fn.line(2);
    Post(fn, GameEvent::OPTION_SELECTED);
    fn.line(3);
    const Value texts = zk::global[var::textManager];
    fn.callOn(texts, var::SetToNextLocale);
    fn.line(4);
    // Read after the step, so the record gets the locale the manager has arrived at, not the one
    // it left.
    Saved(var::locale) = zk::On(texts)[var::mLocale].Get();
}

// The desktop form's step back: the same with the locale before.
void PreviousLanguage(zk::Call& fn) {
    Post(fn, GameEvent::OPTION_SELECTED);
    const Value texts = zk::global[var::textManager];
    fn.callOn(texts, var::SetToPreviousLocale);
    Saved(var::locale) = zk::On(texts)[var::mLocale].Get();
}

// ---- The camera preview

// if (mShakeDuration > 0) {
//     mShakeDuration -= dt2;
//     if (mShakeDuration <= 0) { mShakeOffsetX = 0; mShakeOffsetY = 0; }
//     else {
//         var s = saveData.camShakeAmt * 0.0065;
//         mShakeOffsetX = s * random(1) * 180 * 2 - s * 180;
//         mShakeOffsetY = s * random(1) * 320 * 2 - s * 320;
//     }
// }
void ShakeStep(zk::Call& fn) {
    // The desktop camera page restarts the duration on every beat. From 0.175 with steps of 1/60
    // s, ten steps shake and the eleventh brings the preview to rest.
    if (!(fn.self[var::mShakeDuration].Get() > 0.0)) return;
    fn.self[var::mShakeDuration] -= zk::global[var::dt2].Get();
    if (fn.self[var::mShakeDuration].Get() <= 0.0) {
        // Without this reset the preview would stay at its last random offset between shakes.
        fn.self[var::mShakeOffsetX] = 0.0;
        fn.self[var::mShakeOffsetY] = 0.0;
        return;
    }
    const Value s = Saved(var::camShakeAmt).Get() * kPreviewIntensity;
    // The offset lies between -s * 180 and s * 180. At strength 1, s is 0.0065 and the limit 1.17;
    // a random value of 0.25 gives 0.585 - 1.17 = -0.585. Strength 0 gives no movement at all.
    fn.self[var::mShakeOffsetX] = s * fn.call(fun::random, 1.0) * kShakeHalfWidth * 2.0 - s * kShakeHalfWidth;
    fn.self[var::mShakeOffsetY] = s * fn.call(fun::random, 1.0) * kShakeHalfHeight * 2.0 - s * kShakeHalfHeight;
}

// Plays ten frames a second and loops: at 2.35 s, floor(23.5) is 23, which in an eight-frame
// sprite is frame 7.
Value PreviewFrame(zk::Call& fn) {
    return fn.call(fun::floor, fn.self[var::mElapsed].Get() * 10.0) %
           fn.call(fun::sprite_get_number, spr::s_GeneralGingerIdle);
}

// ---- Slider captions and score display ranges

// draw_outline_text_localized(slider.x + 0.5 * sin(10 * mElapsed), slider.y - rise + 0.5 * sin(5 * mElapsed),
//                             get_text(key), scale, 14935011, outline, 1710618);
void SliderCaption(zk::Call& fn, const Value& slider, const char* key, double rise, double scale, double outline,
                   double phaseX, double phaseY) {
    // The caption sways by at most half a unit each way, twice as fast across as up and down.
    // Different phases keep several captions from moving in step, and a larger rise puts the
    // caption higher, as y grows downwards.
    const Value t = fn.self[var::mElapsed];
    fn.call(zkc_Script_draw_outline_text_localized,
            zk::On(slider)[var::x].Get() + fn.call(fun::sin, t * 10.0 + phaseX) * 0.5,
            zk::On(slider)[var::y].Get() - rise + fn.call(fun::sin, t * 5.0 + phaseY) * 0.5, Text(fn, key), scale,
            kCaptionColour, outline, widgets::kOutlineColour);
}

const Range (&ScoreRanges())[3] {
    // The order is fixed: the desktop score page pairs rows 0, 1 and 2 with its x, y and size
    // handlers by index.
    static const Range ranges[3] = {{var::scoreDisplayOffsetX, -70, 70, "pos_x"},
                                    {var::scoreDisplayOffsetY, -80, 90, "pos_y"},
                                    {var::scoreDisplaySize, 0.2, 1.5, "size"}};
    return ranges;
}

// Maps a saved value to the meter's 0 to 1: for "pos_x", -70 becomes 0 and 70 becomes 1.
Value ToProgress(zk::Call& fn, const Range& range, const Value& value) {
    return fn.call(zkc_Script_map_range, range.lo, range.hi, 0.0, 1.0, value);
}
// The inverse of ToProgress, with the two ranges swapped: for "size", 0 gives 0.2 and 1 gives 1.5.
// Both must use the same row, or a meter would open at a different place from where it was left.
Value FromProgress(zk::Call& fn, const Range& range, const Value& progress) {
    return fn.call(zkc_Script_map_range, 0.0, 1.0, range.lo, range.hi, progress);
}

}  // namespace settings
