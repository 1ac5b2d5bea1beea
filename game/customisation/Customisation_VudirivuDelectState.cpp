// `VudirivuDelectState`, the screen on which the player chooses the saw
// blade that flies in play. It has no preview of its own: it moves, scales,
// tints and updates the hub's preview and name while the player steps
// through every saw blade (saw blade 0, the other unlocked ones, the locked
// ones as black "???" silhouettes), then "everything" and "random". Spike
// borders close in from the top and the bottom; a checkbox takes the shown
// saw blade in or out of the random choices. It saves when it is left,
// once a selectable entry has been shown.
//   ---- Entry list and counter
//   ---- Entering
//   ---- Browsing
//   ---- Confirming, the checkbox and leaving
//   ---- Drawing
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "customisation/Customisation_Hub.h"
#include "customisation/Customisation_SelectPage.h"
#include "entities/Entities.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "screens/Screens.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

// Runs the saw blade screen from its construction to its exit, working on a list of entry numbers
// and a position in that list. OnEnter fills the list, finds the saved choice in it and starts the
// slide-in; OnUpdate then eases the layout, reads the input and hands each step through the list
// to ChangeSawblade. The shown entry is written to the save record at every step, so the record in
// memory follows the browsing, while the file is written in OnExit. Confirming and going back both
// play the same slide-out, whose last tween pops the state. The preview and the name belong to the
// hub and are borrowed: their y offsets are noted in the constructor and put back in OnExit.
ZK_VARIABLE(dt2)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(uiLayoutConfigManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(sawbladeIndex)
ZK_VARIABLE(unlockedVudirivud)
ZK_VARIABLE(excludedVudirivud)
ZK_VARIABLE(characterTimeStamp)
ZK_VARIABLE(evt)
ZK_VARIABLE(mSawSelectArray)
ZK_VARIABLE(mSawSelectIndex)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mSawDisplay)
ZK_VARIABLE(mSawName)
ZK_VARIABLE(mSawDisplayOffsetY)
ZK_VARIABLE(mSawNameOffsetY)
ZK_VARIABLE(mInitialSawDisplayOffsetY)
ZK_VARIABLE(mInitialSawNameOffsetY)
ZK_VARIABLE(mConfirmButton)
ZK_VARIABLE(mUIContainer)
ZK_VARIABLE(mSawNumber)
ZK_VARIABLE(mTopBorderY)
ZK_VARIABLE(mBottomBorderY)
ZK_VARIABLE(mAnimProgress)
ZK_VARIABLE(mMulAnimProgress)
ZK_VARIABLE(mArrows)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mTriggerSave)
ZK_VARIABLE(mVudirivuDelected)
ZK_VARIABLE(mChoiceOnEntry)
ZK_VARIABLE(mRandomChkBox)
ZK_VARIABLE(mKeyRepeater)
ZK_VARIABLE(mOutlineOffset)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mText)
ZK_VARIABLE(isSelected)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(visible)
ZK_VARIABLE(GetSawNumberString)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(IsSawbladeExcluded)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(ChangeSawblade)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(OnSelect)
ZK_VARIABLE(OnBeat)
ZK_VARIABLE(SetSprite)
ZK_VARIABLE(SetSelected)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_VARIABLE(PopState)
ZK_VARIABLE(SaveToFile)
ZK_VARIABLE(GetValue)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(array_length)
ZK_FUNCTION(array_push)
ZK_FUNCTION(array_delete)
ZK_FUNCTION(string)
ZK_FUNCTION(sin)
ZK_FUNCTION(ceil)
ZK_FUNCTION(abs)
ZK_FUNCTION(date_current_datetime)
ZK_FUNCTION(sprite_get_width)
ZK_FUNCTION(draw_sprite)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(draw_set_colour)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(EaseOutBack);
ZK_DECLARE_SCRIPT(EaseInBack);
ZK_DECLARE_SCRIPT(KeyRepeater);
ZK_DECLARE_SCRIPT(CharNavigationArrow);
ZK_DECLARE_SCRIPT(draw_basic_buttons);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_METHOD(VudirivuDelectState, GetSawNumberString);
ZK_DECLARE_METHOD(VudirivuDelectState, OnEnter);
ZK_DECLARE_METHOD(VudirivuDelectState, IsSawbladeExcluded);
ZK_DECLARE_METHOD(VudirivuDelectState, OnUpdate);
ZK_DECLARE_METHOD(VudirivuDelectState, ChangeSawblade);
ZK_DECLARE_METHOD(VudirivuDelectState, OnExit);
ZK_DECLARE_METHOD(VudirivuDelectState, Nothing);
ZK_DECLARE_METHOD(VudirivuDelectState, OnEvent);
ZK_DECLARE_METHOD(VudirivuDelectState, OnDraw);
ZK_DECLARE_METHOD(VudirivuDelectState, OnResize);
ZK_DECLARE_METHOD(VudirivuDelectState, Confirm);
ZK_DECLARE_METHOD(VudirivuDelectState, Leave);
ZK_DECLARE_METHOD(VudirivuDelectState, CheckboxSelected);

using zk::Value;

namespace {
// The catalogue's saw blades and the two special entries.
constexpr int32_t kSawbladeCount = 45;
// Negative, so neither can collide with a saw blade's number (0 to 44). FindIndex also returns -1,
// but as a place in an array, not as an entry: the random entry is found at place 46, and -1 there
// means that nothing was found.
constexpr double kEverything = -2, kRandom = -1;
// Slides: 0.25 s in and out.
constexpr double kSlideSeconds = 0.25;
// The confirm option's list, the counter's panel, the counter's text scale.
constexpr double kConfirmWidth = 160, kConfirmHeight = 24, kPanelWidth = 160, kPanelHeight = 200, kCounterScale = 0.35;
// Where things rest: the arrows 32 up, the panel from -32 to -16, the
// confirm option from 70 to 60 as the screen comes in.
constexpr double kArrowY = -32, kPanelOut = -32, kPanelIn = -16, kConfirmOut = 70, kConfirmIn = 60, kCounterY = -4;
// The change pulse: back to 1 at 5 a second; the arrows move 120 × (1 - pulse).
constexpr double kPulse = 0.9, kPulseRate = 5, kArrowPull = 120;
// The name eases to 0.65 at 10 a second; the preview to 3.
constexpr double kNameRest = 0.65, kNameRate = 10, kPreviewRest = 3, kPreviewRate = 10;
// The spike borders' travel; the wobble (2 units, 5 radians a second).
constexpr double kTopTravel = 50, kBottomTravel = -130, kWobble = 2, kWobbleRate = 5;
// The checkbox 15 in from its corner; its label 14 beside it, 8 up, at 0.35.
constexpr double kCheckboxInset = 15, kLabelBeside = 14, kLabelUp = 8, kLabelScale = 0.35, kLabelColour = 0xE3E3E3;
// Both are greys with three equal bytes, so they read the same in red-first and blue-first order.
constexpr double kBand = 0x1A1A1A, kFlash = 0xE3E3E3;

// Fetched from the global at each use, not kept, so a caller works on the record that is current
// at that moment.
Value SaveRecord() { return zk::global[var::saveData]; }
Value Save(const zk::VariableName& name) { return zk::On(SaveRecord())[name]; }
// Asks the layout manager anew on each call. OnResize relies on this to pick up values that differ
// after the view has changed.
Value Layout(zk::Call& fn, const char* key) {
    return fn.callOn(zk::global[var::uiLayoutConfigManager].Get(), var::GetValue, Value::String(key));
}
// array_find_index(array, function(e) { return e == value; }).
int32_t FindIndex(zk::Call& fn, const Value& array, const Value& value) {
    // Returns the place of the first match, so duplicates after it go unseen. An empty array gives
    // -1. The length is read once, so the array must not change during the search.
    const auto n = static_cast<int32_t>(fn.call(fun::array_length, array).Real());
    for (int32_t i = 0; i < n; ++i)
        if (zk::At(array, i) == value) return i;
    return -1;
}
// element.offset[axis] = value.
void SetOffset(const Value& element, int32_t axis, const Value& value) {
    // The array is taken out, changed on one axis and stored back, which leaves the other axis as
    // it was. Storing it back makes the result independent of whether the fetched value shares the
    // element's own array.
    Value offset = zk::On(element)[var::offset];
    zk::Store(offset, axis, value);
    zk::On(element)[var::offset] = offset;
}
Value OffsetOf(const Value& element, int32_t axis) { return zk::At(zk::On(element)[var::offset].Get(), axis); }
void Tween(zk::Call& fn, const zk::Code& ease, const char* member, const Value& from, const Value& to,
           const Value& onFinish = Value::Undefined()) {
    // With no callback, DoTween gets seven arguments and no undefined eighth one. The member goes
    // as text, so a renamed member must be changed in these strings as well as in its declaration.
    if (onFinish.Kind() == KIND_UNDEFINED)
        fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(ease), 0.0, kSlideSeconds, Value::String(member), from, to);
    else
        fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(ease), 0.0, kSlideSeconds, Value::String(member), from, to,
                onFinish);
}
}  // namespace

// ---- Entry list and counter

// GetSawNumberString = function(position) {
//     if (position >= 45) position = -1;
//     return string(position + 1) + "/" + string(45);
// };
ZK_METHOD(VudirivuDelectState, GetSawNumberString) {
    // Turns a place in the list, counted from 0, into the text shown. It numbers places, not saw
    // blades: if 0, 5 and 9 are unlocked, saw blade 9 sits at place 2 and reads "3/45". Places 45
    // and 46 (everything and random) become -1 and read "0/45", as does a choice that was not
    // found.
    fn.line(2);
    Value position = fn.arg(0);
    if (position >= kSawbladeCount) position = -1.0;
    fn.line(3);
    fn.ret(fn.call(fun::string, position + 1.0) + ZK_STR("/") + fn.call(fun::string, static_cast<double>(kSawbladeCount)));
}

// IsSawbladeExcluded = function() {
//     return array_find_index(saveData.excludedVudirivud, function(e) { return e == saveData.sawbladeIndex; }) != -1;
// };
ZK_METHOD(VudirivuDelectState, IsSawbladeExcluded) {
    // Asks about the choice in the save record, not about the place in the list. A caller that has
    // just moved must therefore write the new entry to the record before calling this.
    fn.line(2);
    fn.ret(Value::Bool(FindIndex(fn, Save(var::excludedVudirivud), Save(var::sawbladeIndex)) != -1));
}

// ---- Entering

// OnEnter = function() {
//     array_push(mSawSelectArray, 0);
//     for (var i = 1; i < 45; i++) if (is_sawblade_unlocked(i)) array_push(mSawSelectArray, i);
//     for (var i = 1; i < 45; i++) if (!is_sawblade_unlocked(i)) array_push(mSawSelectArray, i);
//     array_push(mSawSelectArray, -2); array_push(mSawSelectArray, -1);
//     mSawSelectIndex = array_find_index(mSawSelectArray, function(e) { return e == saveData.sawbladeIndex; });
//     trigger_event(35, -4);
//     var shift = uiLayoutConfigManager.GetValue("CharacterSelectStateAnimOffset");
//     DoTween(self, EaseOutBack, 0, 0.25, "mSawDisplayOffsetY", mInitialSawDisplayOffsetY, mInitialSawDisplayOffsetY + shift);
//     DoTween(self, EaseOutBack, 0, 0.25, "mSawNameOffsetY", mInitialSawNameOffsetY, mInitialSawNameOffsetY + shift);
//     DoTween(self, EaseOutBack, 0, 0.25, "mAnimProgress", 0, 1);
//     mConfirmButton.AddOption(get_text("confirm"), Confirm);
//     mConfirmButton.offset = [GetValue("ModeSelectionStateOffsetX"), 70]; mConfirmButton.Update();
//     (the arrows, the panel with the counter and arrows, the checkbox)
// };
ZK_METHOD(VudirivuDelectState, OnEnter) {
    // Builds what depends on the saved choice and starts the slide-in. It must run once for each
    // constructed state: the list is only added to, so a second run would append all 47 entries
    // again.
    fn.line(2);
    Value list = fn.self[var::mSawSelectArray];
    // Saw blade 0 goes in without an unlock query, so it holds place 0 whatever the player has
    // unlocked.
    fn.call(fun::array_push, list, 0.0);
    fn.line(3);
    // Pass 0 takes the unlocked saw blades and pass 1 the locked ones, each in rising order. With
    // only 3 and 7 unlocked besides 0, the list starts 0, 3, 7 and goes on 1, 2, 4. Each number
    // matches in one pass only, so none is missed or doubled.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 1; i < kSawbladeCount; ++i)
            if (static_cast<bool>(fn.call(zkc_Script_is_sawblade_unlocked, static_cast<double>(i))) == (pass == 0))
                fn.call(fun::array_push, list, static_cast<double>(i));
    fn.line(5);
    // The order matters: the random entry must come last, because the checkbox's visibility is
    // decided by comparing the place with the last one.
    fn.call(fun::array_push, list, kEverything);
    fn.call(fun::array_push, list, kRandom);
    fn.line(6);
    // A saved number that is not in the list leaves the place at -1. The later code allows for
    // that: the counter reads "0/45", a step right goes to place 0 and a step left wraps to the
    // end.
    fn.self[var::mSawSelectIndex] = static_cast<double>(FindIndex(fn, list, Save(var::sawbladeIndex)));
    // Kept because browsing overwrites the record's choice; the back action needs this copy to
    // restore it.
    fn.self[var::mChoiceOnEntry] = Save(var::sawbladeIndex);
    fn.line(7);
    Post(fn, GameEvent::SELECT_SCREEN_ENTERED);
    fn.line(8);
    const Value shift = Layout(fn, "CharacterSelectStateAnimOffset");
    fn.line(9);
    const Value displayFrom = fn.self[var::mInitialSawDisplayOffsetY], nameFrom = fn.self[var::mInitialSawNameOffsetY];
    // The tweens write to this screen's members, not to the hub's elements. OnUpdate copies the
    // members into the elements' offsets at each step.
    Tween(fn, zkc_Script_EaseOutBack_code, "mSawDisplayOffsetY", displayFrom, displayFrom + shift);
    Tween(fn, zkc_Script_EaseOutBack_code, "mSawNameOffsetY", nameFrom, nameFrom + shift);
    Tween(fn, zkc_Script_EaseOutBack_code, "mAnimProgress", 0.0, 1.0);
    fn.line(12);
    const Value confirm = fn.self[var::mConfirmButton];
    // Confirm becomes the option's action, so both the select and the back branches of OnUpdate
    // reach it through SelectCurrentOption.
    fn.callOn(confirm, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("confirm")),
              fn.method(zkc_Method_VudirivuDelectState_Confirm));
    fn.line(13);
    // Starts at the outer position, which is what OnUpdate computes for progress 0, so the option
    // does not jump on the first step.
    zk::On(confirm)[var::offset] = widgets::Array({Layout(fn, "ModeSelectionStateOffsetX"), kConfirmOut});
    fn.callOn(confirm, var::Update);
    fn.line(14);
    const Value arrows = fn.self[var::mArrows];
    for (int32_t i = 0; i < 2; ++i) {
        const Value arrow = zk::At(arrows, i);
        // The first arrow gets horizontal anchor 2 and the second 0, opposite ends of the panel
        // that holds them. OnUpdate later moves both by the same x offset.
        zk::On(arrow)[var::hAnchor] = zk::Int64(i == 0 ? 2 : 0);
        zk::On(arrow)[var::vAnchor] = zk::Int64(1);
        SetOffset(arrow, 1, kArrowY);
    }
    fn.line(17);
    const Value panel = zk::New(fn, zkc_Script_UIContainer_code, kPanelWidth, kPanelHeight);
    fn.self[var::mUIContainer] = panel;
    zk::On(panel)[var::hAnchor] = Layout(fn, "SelectStateHAnchor");
    zk::On(panel)[var::vAnchor] = zk::Int64(1);
    // map_range carries progress 0 to 1 over to -32 to -16, so progress 0.5 gives -24. OnUpdate
    // repeats the same mapping for the y part.
    zk::On(panel)[var::offset] =
        widgets::Array({Layout(fn, "ModeSelectionStateOffsetX"),
                        fn.call(zkc_Script_map_range, 0.0, 1.0, kPanelOut, kPanelIn, fn.self[var::mAnimProgress].Get())});
    fn.line(20);
    // Made after the place has been found, since its first text is computed from that place.
    const Value counter = zk::New(fn, zkc_Script_UIText_code,
                                  fn.callOn(fn.self.AsValue(), var::GetSawNumberString, fn.self[var::mSawSelectIndex].Get()),
                                  kCounterScale, 1.0, 1.0);
    fn.self[var::mSawNumber] = counter;
    zk::On(counter)[var::mOutlineOffset] = 1.0;
    zk::On(counter)[var::hAnchor] = zk::Int64(1);
    zk::On(counter)[var::vAnchor] = zk::Int64(0);
    SetOffset(counter, 1, kCounterY);
    fn.line(23);
    fn.callOn(panel, var::AddElement, counter);
    fn.callOn(panel, var::AddElement, zk::At(arrows, 0));
    fn.callOn(panel, var::AddElement, zk::At(arrows, 1));
    fn.callOn(panel, var::Update);
    fn.line(25);
    const Value box = fn.self[var::mRandomChkBox];
    zk::On(box)[var::hAnchor] = Layout(fn, "SelectStateCheckboxHAnchor");
    zk::On(box)[var::vAnchor] = zk::Int64(0);
    // The y part is scaled by the progress, so the checkbox starts at 0 and slides down to its
    // inset. With a view offset of 10 and progress 0.5 it stands at (10 + 15) × 0.5 = 12.5.
    zk::On(box)[var::offset] = widgets::Array(
        {kCheckboxInset, (fn.call(zkc_Script_get_offset_y) + kCheckboxInset) * fn.self[var::mAnimProgress].Get()});
    fn.line(27);
    // The tick means "included", the reverse of the question asked, hence the negation.
    fn.callOn(box, var::SetSelected, Value::Bool(!fn.callOn(fn.self.AsValue(), var::IsSawbladeExcluded)));
    fn.line(28);
    const double last = fn.call(fun::array_length, list).Real() - 1;
    // Hidden on the random entry, and when a single saw blade is unlocked, as there is then
    // nothing to choose among. OnUpdate works this out afresh at each step and also asks whether
    // the entry is unlocked.
    zk::On(box)[var::visible] = Value::Bool(fn.self[var::mSawSelectIndex].Get() != last &&
                                            fn.call(fun::array_length, Save(var::unlockedVudirivud)) > 1.0);
    fn.callOn(box, var::Update);
    fn.line(30);
    // The action works on the choice in the save record, so it needs no argument and holds for
    // whichever entry is shown when it runs.
    zk::On(box)[var::OnSelect] = fn.method(zkc_Method_VudirivuDelectState_CheckboxSelected);
}

// ---- Browsing

// OnUpdate = function() { ... } (steps 1 to 14 of the screen's step: the
// pulse, the key repeater, the preview and name, the arrows, panel and
// confirm option, then left, right or select, the music, the checkbox).
ZK_METHOD(VudirivuDelectState, OnUpdate) {
    // One step of the screen. The layout is eased and placed first, then the input is read, so a
    // change of entry made here shows in the pulse and the scales from the next step on.
    const Value dt2 = zk::global[var::dt2];
    fn.line(2);
    fn.self[var::mElapsed] += dt2;
    fn.line(3);
    // Closes a share of the gap to 1 at each step and so slows as it nears it. From 0.9 with dt2
    // at 0.02, it gains 0.1 × 0.02 × 5 = 0.01 and reaches 0.91.
    fn.self[var::mMulAnimProgress] += (1.0 - fn.self[var::mMulAnimProgress].Get()) * dt2 * kPulseRate;
    fn.line(4);
    fn.callOn(fn.self[var::mKeyRepeater].Get(), var::Update);
    fn.line(5);
    const Value display = fn.self[var::mSawDisplay], name = fn.self[var::mSawName];
    // Set before Update and PostUpdate, so that both work with this step's tweened offset.
    SetOffset(display, 1, fn.self[var::mSawDisplayOffsetY].Get());
    fn.callOn(display, var::Update);
    fn.callOn(display, var::PostUpdate);
    fn.line(8);
    SetOffset(name, 1, fn.self[var::mSawNameOffsetY].Get());
    const auto nameOn = zk::On(name);
    // ChangeSawblade sets this scale to 1, which makes a new name pop and then shrink. With dt2 at
    // 0.02 the first step goes from 1 to 1 - 0.35 × 0.2 = 0.93.
    nameOn[var::mScale] = nameOn[var::mScale].Get() + (kNameRest - nameOn[var::mScale].Get()) * dt2 * kNameRate;
    nameOn[var::mColor] = custom::LightColour(fn);
    fn.callOn(name, var::Update);
    fn.callOn(name, var::PostUpdate);
    fn.line(13);
    const auto displayOn = zk::On(display);
    // Nothing in this screen resets the preview's scale, so it eases from whatever the hub left to
    // 3 and then stays there.
    displayOn[var::mScale] = displayOn[var::mScale].Get() + kPreviewRate * dt2 * (kPreviewRest - displayOn[var::mScale].Get());
    fn.line(14);
    const Value arrows = fn.self[var::mArrows];
    // At rest the pulse is 1 and the pull is 0. At 0.91, just after a change, both arrows stand
    // 120 × 0.09 = 10.8 units to the side and glide back.
    for (int32_t i = 0; i < 2; ++i) SetOffset(zk::At(arrows, i), 0, kArrowPull * (1.0 - fn.self[var::mMulAnimProgress].Get()));
    // Read once and used for the rest of the step, so the panel, the confirm option, the input
    // checks and the checkbox agree on one value.
    const Value progress = fn.self[var::mAnimProgress];
    fn.line(15);
    const Value panel = fn.self[var::mUIContainer];
    SetOffset(panel, 1, fn.call(zkc_Script_map_range, 0.0, 1.0, kPanelOut, kPanelIn, progress));
    fn.callOn(panel, var::Update);
    fn.line(16);
    const Value confirm = fn.self[var::mConfirmButton];
    SetOffset(confirm, 1, fn.call(zkc_Script_map_range, 0.0, 1.0, kConfirmOut, kConfirmIn, progress));
    fn.callOn(confirm, var::Update);
    fn.line(17);
    const Value list = fn.self[var::mSawSelectArray];
    const double length = fn.call(fun::array_length, list).Real();
    bool moved = false;
    // The branches form one chain, so a step carries out one action at most, and left wins over
    // right. Browsing is allowed while the screen still slides in, but not once the choice is
    // made: the slide-out must not change the saved entry.
    if (Pressed(fn, "left") && !fn.self[var::mVudirivuDelected].Get()) {
        fn.line(18);
        fn.self[var::mSawSelectIndex] -= 1.0;
        // Wraps from the first entry to the last. It also catches a place that was -1 and is now
        // -2.
        if (fn.self[var::mSawSelectIndex].Get() < 0.0) fn.self[var::mSawSelectIndex] = length - 1;
        moved = true;
    } else if (Pressed(fn, "right") && !fn.self[var::mVudirivuDelected].Get()) {
        fn.line(21);
        // The remainder wraps the end to the start: from place 46 in a list of 47, 47 mod 47 gives
        // 0.
        fn.self[var::mSawSelectIndex] = std::fmod(fn.self[var::mSawSelectIndex].Get().Real() + 1, length);
        moved = true;
    } else if (Pressed(fn, "select") && progress == 1.0 && zk::On(confirm)[var::visible].Get()) {
        // Reached only when the slide-in has ended exactly at 1, since Confirm starts its own
        // tween from 1, and only while the confirm option is visible, which ChangeSawblade denies
        // to locked entries.
        fn.line(24);
        fn.call(zkc_Script_camera_flash, 0.5, 0.5, kFlash);
        Post(fn, GameEvent::SELECTION_CONFIRMED);
        fn.line(25);
        fn.callOn(confirm, var::SelectCurrentOption);
        // Hiding the option stops a second press from confirming again, and the flag freezes left,
        // right and back while the screen slides out.
        zk::On(confirm)[var::visible] = Value::Bool(false);
        fn.self[var::mVudirivuDelected] = Value::Bool(true);
    } else if (progress == 1.0 && !fn.self[var::mVudirivuDelected].Get() && custom::ListBackPressed(fn)) {
        // The desktop form's back: the saw blade the screen opened on is the
        // saved one again (shown, when the player browsed away from it), and
        // the screen slides out as on a confirmed entry.
        const Value had = fn.self[var::mChoiceOnEntry];
        const int32_t at = FindIndex(fn, list, had);
        // Compared before the record is restored below, because afterwards the two would always be
        // equal. If the old choice is not in the list, the record is still restored but the shown
        // entry stays.
        if (Save(var::sawbladeIndex) != had && at >= 0) {
            fn.self[var::mSawSelectIndex] = static_cast<double>(at);
            moved = true;
        }
        zk::On(SaveRecord())[var::sawbladeIndex] = had;
        Post(fn, GameEvent::BACK_SELECTED);
        fn.callOn(confirm, var::SelectCurrentOption);
        // Set before the shared block below runs. If that block shows the old entry again,
        // ChangeSawblade may make the confirm option visible, and the check after it hides the
        // option once more.
        fn.self[var::mVudirivuDelected] = Value::Bool(true);
    }
    const Value box = fn.self[var::mRandomChkBox];
    if (moved) {
        fn.line(28);
        const Value entry = zk::At(list, fn.self[var::mSawSelectIndex].Get().Int());
        // Written first because IsSawbladeExcluded reads the choice from the record. Locked
        // entries are written too while they are shown; the back action replaces them with the
        // choice held on entry.
        zk::On(SaveRecord())[var::sawbladeIndex] = entry;
        fn.callOn(box, var::SetSelected, Value::Bool(!fn.callOn(fn.self.AsValue(), var::IsSawbladeExcluded)));
        fn.callOn(fn.self.AsValue(), var::ChangeSawblade, entry);
    }
    // Must come after the block above, since ChangeSawblade sets the option's visibility from the
    // entry alone and knows nothing of the confirmed state.
    if (fn.self[var::mVudirivuDelected].Get()) zk::On(confirm)[var::visible] = Value::Bool(false);
    fn.line(31);
    screens::UpdateTitleMusic(fn);
    fn.line(32);
    // Read again here because the input above may have moved the place.
    const double shown = fn.self[var::mSawSelectIndex].Get().Real();
    bool boxVisible = shown != length - 1;
    if (boxVisible) {
        // The place can still be -1 when the saved number was not in the list. The random entry's
        // number then stands in, so that the list is not read before its start.
        const Value entry = shown >= 0 ? zk::At(list, static_cast<int32_t>(shown)) : Value(kRandom);
        boxVisible = static_cast<bool>(fn.call(zkc_Script_is_sawblade_unlocked, entry)) &&
                     fn.call(fun::array_length, Save(var::unlockedVudirivud)) > 1.0;
    }
    zk::On(box)[var::visible] = Value::Bool(boxVisible);
    fn.line(35);
    SetOffset(box, 1, (fn.call(zkc_Script_get_offset_y) + kCheckboxInset) * progress);
    fn.callOn(box, var::Update);
    fn.line(37);
    // Tied to the visibility just computed, so the key does nothing on entries that show no
    // checkbox.
    if (boxVisible && Pressed(fn, "includeinrandom")) {
        // The flip comes before the action, because CheckboxSelected reads the new state to decide
        // between adding and removing.
        fn.callOn(box, var::SetSelected, Value::Bool(!zk::On(box)[var::isSelected].Get()));
        fn.callValue(zk::On(box)[var::OnSelect].Get());
    }
}

// ChangeSawblade = function(entry) {
//     trigger_event(31, -4);
//     mMulAnimProgress = 0.9; mArrows[0].mElapsed = 0; mArrows[1].mElapsed = 0;
//     mSawName.mScale = 1;
//     mSawNumber.mText = GetSawNumberString(mSawSelectIndex);
//     (by entry: random, everything, unlocked or locked; see the table of the screen)
// };
ZK_METHOD(VudirivuDelectState, ChangeSawblade) {
    // Shows the given entry and lets the screen react to it. The caller must already have set
    // mSawSelectIndex, because the counter's text comes from the place and not from the argument.
    const Value entry = fn.arg(0);
    fn.line(2);
    Post(fn, GameEvent::SELECTION_CHANGED);
    fn.line(3);
    // Dropping the factor to 0.9 pushes the arrows aside and draws the spike borders back by a
    // tenth; OnUpdate then eases both home.
    fn.self[var::mMulAnimProgress] = kPulse;
    const Value arrows = fn.self[var::mArrows];
    for (int32_t i = 0; i < 2; ++i) zk::On(zk::At(arrows, i))[var::mElapsed] = 0.0;
    fn.line(4);
    const Value nameValue = fn.self[var::mSawName];
    const auto name = zk::On(nameValue);
    name[var::mScale] = 1.0;
    fn.line(5);
    zk::On(fn.self[var::mSawNumber].Get())[var::mText] =
        fn.callOn(fn.self.AsValue(), var::GetSawNumberString, fn.self[var::mSawSelectIndex].Get());
    const Value display = fn.self[var::mSawDisplay];
    const Value confirmValue = fn.self[var::mConfirmButton];
    const auto confirm = zk::On(confirmValue);
    fn.line(6);
    // Runs for locked entries as well: the real sprite is set, and the black tint below turns it
    // into a silhouette.
    fn.callOn(display, var::SetSprite, entry);
    // Tested first so that the two special entries count as selectable without an unlock query.
    const bool special = entry == kRandom || entry == kEverything;
    if (special || fn.call(zkc_Script_is_sawblade_unlocked, entry)) {
        fn.line(7);
        // Never cleared again, so passing over one selectable entry is enough for OnExit to save,
        // even if locked ones follow.
        fn.self[var::mTriggerSave] = Value::Bool(true);
        // White undoes the black that a locked entry shown before this one has left on the
        // preview.
        zk::On(display)[var::mColor] = c_white;
        name[var::mText] = entry == kRandom       ? fn.call(zkc_Script_get_text, ZK_STR("random"))
                           : entry == kEverything ? fn.call(zkc_Script_get_text, ZK_STR("everything"))
                                                  : fn.call(zkc_Script_get_sawblade_display_name, entry);
        confirm[var::visible] = Value::Bool(true);
    } else {
        fn.line(12);
        zk::On(display)[var::mColor] = c_black;
        name[var::mText] = ZK_STR("???");
        confirm[var::visible] = Value::Bool(false);
    }
}

// ---- Confirming, the checkbox and leaving

// Confirm = function() {
//     DoTween(self, EaseInBack, 0, 0.25, "mAnimProgress", 1, 0);
//     DoTween(self, EaseInBack, 0, 0.25, "mSawDisplayOffsetY", mSawDisplayOffsetY, mInitialSawDisplayOffsetY);
//     DoTween(self, EaseInBack, 0, 0.25, "mSawNameOffsetY", mSawNameOffsetY, mInitialSawNameOffsetY,
//             function() { gameStateManager.PopState(); });
// };
ZK_METHOD(VudirivuDelectState, Confirm) {
    // Plays the slide-in backwards. It is the confirm option's action and serves both a confirmed
    // entry and going back; what differs between them is settled in OnUpdate beforehand.
    fn.line(2);
    // The fixed start of 1 fits because both callers wait until the progress is exactly 1.
    Tween(fn, zkc_Script_EaseInBack_code, "mAnimProgress", 1.0, 0.0);
    fn.line(3);
    Tween(fn, zkc_Script_EaseInBack_code, "mSawDisplayOffsetY", fn.self[var::mSawDisplayOffsetY].Get(),
          fn.self[var::mInitialSawDisplayOffsetY].Get());
    fn.line(4);
    // The three tweens last equally long, so the callback hangs on one of them alone. That pops
    // the state once, at the end of the slide.
    Tween(fn, zkc_Script_EaseInBack_code, "mSawNameOffsetY", fn.self[var::mSawNameOffsetY].Get(),
          fn.self[var::mInitialSawNameOffsetY].Get(), fn.method(zkc_Method_VudirivuDelectState_Leave));
}

ZK_METHOD(VudirivuDelectState, Leave) { fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState); }

// mRandomChkBox.OnSelect = function() {
//     trigger_event(mRandomChkBox.isSelected ? 49 : 50, -4);
//     if (mRandomChkBox.isSelected) {
//         var i = array_find_index(saveData.excludedVudirivud, function(e) { return e == saveData.sawbladeIndex; });
//         if (i != -1) array_delete(saveData.excludedVudirivud, i, 1);
//     } else array_push(saveData.excludedVudirivud, saveData.sawbladeIndex);
// };
ZK_METHOD(VudirivuDelectState, CheckboxSelected) {
    // Expects isSelected to hold the new state already. Ticked means included, so a tick removes
    // the entry from the excluded list and an untick adds it.
    const bool ticked = static_cast<bool>(zk::On(fn.self[var::mRandomChkBox].Get())[var::isSelected].Get());
    fn.line(2);
    Post(fn, ticked ? GameEvent::CHECKBOX_CHECKED : GameEvent::CHECKBOX_UNCHECKED);
    // Changed in place by the calls below and not stored back, so this has to be the record's own
    // array and not a copy.
    const Value excluded = Save(var::excludedVudirivud);
    if (ticked) {
        fn.line(4);
        const int32_t i = FindIndex(fn, excluded, Save(var::sawbladeIndex));
        // The check matters because an entry that is not in the list gives -1, which is no place
        // to delete from.
        if (i != -1) fn.call(fun::array_delete, excluded, static_cast<double>(i), 1.0);
    } else {
        fn.line(6);
        // No search for a duplicate is made. The tick is set from IsSawbladeExcluded whenever the
        // entry changes, so an untick normally starts from an entry that is not in the list.
        fn.call(fun::array_push, excluded, Save(var::sawbladeIndex));
    }
}

// OnExit = function() {
//     if (mTriggerSave) { saveData.characterTimeStamp = date_current_datetime(); saveData.SaveToFile(); }
//     mSawDisplay.offset[1] = mInitialSawDisplayOffsetY; mSawName.offset[1] = mInitialSawNameOffsetY;
//     mRandomChkBox = undefined;
// };
ZK_METHOD(VudirivuDelectState, OnExit) {
    // Expects OnEnter to have run, because the panel cleaned up at the end is made there.
    fn.line(2);
    // ChangeSawblade alone sets this flag, so a visit without a step to another entry writes no
    // file.
    if (fn.self[var::mTriggerSave].Get()) {
        zk::On(SaveRecord())[var::characterTimeStamp] = fn.call(fun::date_current_datetime);
        fn.callOn(SaveRecord(), var::SaveToFile);
    }
    fn.line(3);
    // The hub goes on using these two elements, so they are set to the noted offsets directly and
    // do not depend on where a tween stopped.
    SetOffset(fn.self[var::mSawDisplay].Get(), 1, fn.self[var::mInitialSawDisplayOffsetY].Get());
    SetOffset(fn.self[var::mSawName].Get(), 1, fn.self[var::mInitialSawNameOffsetY].Get());
    fn.line(4);
    // From here on OnUpdate and OnDraw can no longer run on this state, as both use the checkbox
    // without a check.
    fn.self[var::mRandomChkBox] = Value::Undefined();
    // The confirm option's and the counter container's lists go with the screen.
    fn.callOn(fn.self[var::mConfirmButton].Get(), var::Cleanup);
    // Besides the counter, this container was also given the two arrows as elements.
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Cleanup);
}

// One empty body serves both OnPause and OnResume.
ZK_METHOD(VudirivuDelectState, Nothing) {}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (message.evt == 54) mSawDisplay.OnBeat();
// };
ZK_METHOD(VudirivuDelectState, OnEvent) {
    // The sound and music managers get every message, whatever its kind; only the beat is also
    // passed to the preview, which is what makes it respond to the music.
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(3);
    if (zk::On(fn.arg(0))[var::evt].Get() == static_cast<double>(GameEvent::BEAT))
        fn.callOn(fn.self[var::mSawDisplay].Get(), var::OnBeat);
}

// OnResize = function() {
//     mConfirmButton.hAnchor = GetValue("SelectStateHAnchor"); mConfirmButton.offset[0] = GetValue("ModeSelectionStateOffsetX");
//     mUIContainer.hAnchor = GetValue("SelectStateHAnchor"); mUIContainer.offset[0] = GetValue("ModeSelectionStateOffsetX");
// };
ZK_METHOD(VudirivuDelectState, OnResize) {
    // Only the horizontal placing is renewed here. The vertical offsets are left alone because
    // OnUpdate computes them from the progress at each step.
    for (const zk::VariableName* member : {&var::mConfirmButton, &var::mUIContainer}) {
        const Value element = fn.self[*member];
        // Until OnEnter has run, the panel member holds noone, so a resize in between has to skip
        // it.
        if (element.Kind() != KIND_OBJECT) continue;
        zk::On(element)[var::hAnchor] = Layout(fn, "SelectStateHAnchor");
        SetOffset(element, 0, Layout(fn, "ModeSelectionStateOffsetX"));
    }
}

// ---- Drawing

// OnDraw = function() { (the spike rows and bands, the checkbox and its
// label, the confirm option, the on-screen buttons, the panel, the key
// repeater's gauge) };
ZK_METHOD(VudirivuDelectState, OnDraw) {
    // Draws from back to front: the spike rows, the bands, the checkbox with its label, and the
    // controls last, so that the borders never cover them.
    fn.line(2);
    const Value w = fn.call(fun::sprite_get_width, spr::s_SpikeStrip);
    const Value left = fn.call(zkc_Script_get_screen_left), top = fn.call(zkc_Script_get_screen_top);
    const Value bottom = fn.call(zkc_Script_get_screen_bottom);
    const Value viewWidth = fn.call(zkc_Script_get_screen_right) - left;
    // Rounded up so that the row covers the whole width, with the surplus split between both
    // sides. For a strip of 64 and a view of 300, n is 5, the row is 320 wide and starts 10 left
    // of the edge.
    const Value n = fn.call(fun::ceil, viewWidth / w);
    const Value shift = (w * n - viewWidth) / 2.0;
    // Added to the top row and subtracted from the bottom one, so the two borders close in and
    // draw back together instead of swaying the same way.
    const Value wobble = fn.call(fun::sin, fn.self[var::mElapsed].Get() * kWobbleRate) * kWobble;
    const Value spikeTop = Layout(fn, "CharacterSelectStateSpikeTopOffset");
    // The product of the slide and the pulse: the borders come in with the screen and give way
    // briefly at each change. With a border distance of 50 and a pulse of 0.9, the top row stands
    // at 45.
    const Value travel = fn.self[var::mAnimProgress].Get() * fn.self[var::mMulAnimProgress].Get();
    const Value topRow = wobble + top + fn.self[var::mTopBorderY].Get() * travel + spikeTop;
    const Value bottomRow = -wobble + bottom + fn.self[var::mBottomBorderY].Get() * travel;
    fn.line(3);
    for (Value i = 0.0; i < n; i += 1.0) {
        const Value x = left + i * w - shift;
        fn.call(fun::draw_sprite, spr::s_SpikeStrip, 0.0, x, topRow);
        // The vertical scale of -1 mirrors the strip, so one sprite serves both borders with the
        // spikes facing each other.
        fn.call(fun::draw_sprite_ext, spr::s_SpikeStrip, 0.0, x, bottomRow, 1.0, -1.0, 0.0, c_white, 1.0);
    }
    fn.line(6);
    // Fills the space between the view's edge and the spike row, and its height follows the row,
    // wobble included.
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, left, top, viewWidth, topRow - top, 0.0, kBand, 1.0);
    fn.line(7);
    // The height leaves out the pulse. At a distance of -130, pulse 0.9 and wobble 2, the row is
    // 119 above the edge and the band 132 high, so it runs 13 past the edge and leaves no gap.
    fn.call(fun::draw_sprite_ext, spr::s_Pixel, 0.0, left, bottomRow, viewWidth,
            wobble + fn.self[var::mAnimProgress].Get() * fn.call(fun::abs, fn.self[var::mBottomBorderY].Get()), 0.0, kBand, 1.0);
    fn.line(8);
    const Value box = fn.self[var::mRandomChkBox];
    if (zk::On(box)[var::visible].Get()) {
        fn.callOn(box, var::Draw);
        fn.line(9);
        fn.call(zkc_Script_draw_set_font_localized);
        fn.call(fun::draw_set_colour, kLabelColour);
        // The layout decides the side on which the checkbox stands. The label starts 14 to its
        // right or ends 14 to its left, so it always runs away from the box.
        const bool leftAnchored = zk::On(box)[var::hAnchor].Get() == 0.0;
        fn.call(fun::draw_set_halign, leftAnchored ? fa_left : fa_right);
        fn.call(fun::draw_set_valign, fa_top);
        const Value bx = zk::On(box)[var::x], by = zk::On(box)[var::y];
        fn.line(10);
        fn.call(zkc_Script_draw_text_ext_transformed_localized, leftAnchored ? bx + kLabelBeside : bx - kLabelBeside,
                by - kLabelUp, fn.call(zkc_Script_get_text, ZK_STR("include_in_random")), 0.0, 1000.0, kLabelScale, kLabelScale,
                0.0);
    }
    custom::SelectDrawControls(fn, 12);
}

// function VudirivuDelectState(left, right, jump, zone, sawDisplay, sawName) : GameState() constructor
ZK_CONSTRUCTOR(VudirivuDelectState) {
    // The table installs the methods that are called by name, including the two,
    // GetSawNumberString and ChangeSawblade, that the screen calls on itself. Confirm, Leave and
    // CheckboxSelected are not in it, since they are handed out as callbacks.
    fn.constructor(zkc_Script_GameState_code, {{var::GetSawNumberString, zkc_Method_VudirivuDelectState_GetSawNumberString},
                                               {var::OnEnter, zkc_Method_VudirivuDelectState_OnEnter},
                                               {var::IsSawbladeExcluded, zkc_Method_VudirivuDelectState_IsSawbladeExcluded},
                                               {var::OnUpdate, zkc_Method_VudirivuDelectState_OnUpdate},
                                               {var::ChangeSawblade, zkc_Method_VudirivuDelectState_ChangeSawblade},
                                               {var::OnExit, zkc_Method_VudirivuDelectState_OnExit},
                                               {var::OnPause, zkc_Method_VudirivuDelectState_Nothing},
                                               {var::OnResume, zkc_Method_VudirivuDelectState_Nothing},
                                               {var::OnEvent, zkc_Method_VudirivuDelectState_OnEvent},
                                               {var::OnDraw, zkc_Method_VudirivuDelectState_OnDraw},
                                               {var::OnResize, zkc_Method_VudirivuDelectState_OnResize}});
    fn.line(2);
    fn.self[var::mSawSelectArray] = zk::NewArray();
    fn.self[var::mSawSelectIndex] = 0.0;
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.self[var::mSawDisplay] = fn.arg(4);
    fn.self[var::mSawName] = fn.arg(5);
    fn.line(10);
    // The offsets are read twice: one pair is moved by the tweens, the other stays as the resting
    // position for the slide-out and OnExit. The hub's elements should therefore be at rest when
    // this runs.
    fn.self[var::mSawDisplayOffsetY] = OffsetOf(fn.arg(4), 1);
    fn.self[var::mSawNameOffsetY] = OffsetOf(fn.arg(5), 1);
    fn.self[var::mInitialSawDisplayOffsetY] = OffsetOf(fn.arg(4), 1);
    fn.self[var::mInitialSawNameOffsetY] = OffsetOf(fn.arg(5), 1);
    fn.line(14);
    const Value confirm = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kConfirmWidth, kConfirmHeight);
    zk::On(confirm)[var::hAnchor] = Layout(fn, "SelectStateHAnchor");
    zk::On(confirm)[var::vAnchor] = zk::Int64(1);
    fn.self[var::mConfirmButton] = confirm;
    // Placeholders until OnEnter, which needs the saved choice's place to write the counter's
    // text.
    fn.self[var::mUIContainer] = noone;
    fn.self[var::mSawNumber] = noone;
    fn.line(18);
    // The view's offset is taken in here once, so both distances keep the value from construction.
    // The bottom one is negative because it is measured upwards: an offset of 10 gives 60 and
    // -140.
    fn.self[var::mTopBorderY] = kTopTravel + fn.call(zkc_Script_get_offset_y);
    fn.self[var::mBottomBorderY] = kBottomTravel - fn.call(zkc_Script_get_offset_y);
    fn.self[var::mAnimProgress] = 0.0;
    // Starts at rest, so the screen opens without a change pulse.
    fn.self[var::mMulAnimProgress] = 1.0;
    fn.self[var::mArrows] = widgets::Array({zk::New(fn, zkc_Script_CharNavigationArrow_code, Value::Bool(false)),
                                            zk::New(fn, zkc_Script_CharNavigationArrow_code, Value::Bool(true))});
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mTriggerSave] = Value::Bool(false);
    fn.self[var::mVudirivuDelected] = Value::Bool(false);
    fn.line(26);
    fn.self[var::mRandomChkBox] = zk::New(fn, zkc_Script_UICheckbox_code, spr::s_CheckboxEmpty, spr::s_CheckboxTicked);
    fn.self[var::mKeyRepeater] = zk::New(fn, zkc_Script_KeyRepeater_code, fn.arg(0), fn.arg(1), fn.arg(2), fn.arg(3));
}
