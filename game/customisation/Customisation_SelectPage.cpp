// The select pages' one screen (see Customisation_SelectPage.h): the entry
// list in its order, the counter between two arrows, the change to an entry
// with its preview and name, the confirm option, the include-in-random
// checkbox, the spiked frame, the slides in and out, and the save on leaving.
//   ---- Entries
//   ---- Entering and the checkbox
//   ---- The step
//   ---- Leaving
//   ---- Drawing, layout and the constructor
#include "customisation/Customisation_SelectPage.h"

#include "content/Game_Assets.h"
#include "customisation/Customisation_Hub.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(characterTimeStamp)
ZK_VARIABLE(dt2)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mConfirmButton)
ZK_VARIABLE(mUIContainer)
ZK_VARIABLE(mTopBorderY)
ZK_VARIABLE(mBottomBorderY)
ZK_VARIABLE(mAnimProgress)
ZK_VARIABLE(mMulAnimProgress)
ZK_VARIABLE(mArrows)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mTriggerSave)
ZK_VARIABLE(mRandomChkBox)
ZK_VARIABLE(mKeyRepeater)
ZK_VARIABLE(mChoiceOnEntry)
ZK_VARIABLE(mText)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mOutlineOffset)
ZK_VARIABLE(mPanelOffsetY)
ZK_VARIABLE(isSelected)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(visible)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnResize)
ZK_VARIABLE(OnSelect)
ZK_VARIABLE(SetSelected)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(Update)
ZK_VARIABLE(PostUpdate)
ZK_VARIABLE(Draw)
ZK_VARIABLE(PopState)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(SaveToFile)
ZK_FUNCTION(array_length)
ZK_FUNCTION(array_push)
ZK_FUNCTION(array_delete)
ZK_FUNCTION(string)
ZK_FUNCTION(date_current_datetime)
ZK_FUNCTION(variable_struct_exists)
ZK_DECLARE_SCRIPT(GameState);
ZK_DECLARE_SCRIPT(KeyRepeater);
ZK_DECLARE_SCRIPT(CharNavigationArrow);
ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(EaseOutBack);
ZK_DECLARE_SCRIPT(EaseInBack);
ZK_DECLARE_SCRIPT(camera_flash);
ZK_DECLARE_SCRIPT(draw_basic_buttons);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);

using zk::Value;

namespace custom {

namespace {
// The random entry, always last in the list.
constexpr double kRandom = -1;
// The counter's container rises from -32 to -16.
constexpr double kContainerFrom = -32, kContainerTo = -16;
// The arrows pull in by up to 120 × (1 − pulse) units; they sit 32 above the middle.
constexpr double kArrowPull = 120, kArrowY = -32;
// The pulse after a change, its relaxation rate; the name's rest scale and rate.
constexpr double kPulse = 0.9, kPulseRate = 5, kNameRest = 0.65, kNameRate = 10;
// The checkbox's inset; the counter's scale and rise.
constexpr double kCheckboxInset = 15, kCounterScale = 0.35, kCounterY = -4;
// The slide's length in seconds; the confirm flash.
constexpr double kSlide = 0.25, kFlashAlpha = 0.5, kFlashFade = 0.5;
constexpr double kPanelWidth = 160, kPanelHeight = 200, kOptionHeight = 24;

Value Save() { return SaveRecord(); }
Value List(zk::Call& fn, const SelectPage& page) { return fn.self[page.list]; }
double ListLength(zk::Call& fn, const SelectPage& page) { return fn.call(fun::array_length, List(fn, page)).Real(); }
Value Entry(zk::Call& fn, const SelectPage& page, const Value& i) { return zk::At(List(fn, page), i.Int()); }
bool IsLast(zk::Call& fn, const SelectPage& page) {
    return fn.self[page.index].Get().Real() == ListLength(fn, page) - 1.0;
}
double MapRange(double p, double from, double to) { return from + (to - from) * p; }
void Tween(zk::Call& fn, const zk::Code& ease, const char* member, const Value& from, const Value& to,
           const Value& done = Value::Undefined()) {
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(ease), 0.0, kSlide, Value::String(member),
            from, to, done);
}
void CheckboxVisibility(zk::Call& fn, const SelectPage& page, bool checkUnlock = true) {
    const Value box = fn.self[var::mRandomChkBox];
    bool shown = !IsLast(fn, page);
    if (shown)
        shown = (!checkUnlock || fn.call(page.isUnlocked, Entry(fn, page, fn.self[page.index]))) &&
                fn.call(fun::array_length, zk::On(Save())[page.unlocked].Get()) > 1.0;
    zk::On(box)[var::visible] = Value::Bool(shown);
}
Value NumberText(zk::Call& fn, const SelectPage& page) {
    return fn.callOn(fn.self.AsValue(), page.numberString, fn.self[page.index].Get());
}
bool Excluded(zk::Call& fn, const SelectPage& page) {
    return static_cast<bool>(fn.callOn(fn.self.AsValue(), page.isExcluded));
}
}  // namespace

// ---- Entries

// GetBgNumberString / GetCharNumberString = function(index) {
//     var m = array_length(mBackgroundSelectArray) - 1;   (mCharSelectArray)
//     if (index >= m) index = -1;
//     return string(index + 1) + "/" + string(m);
// };
void SelectNumberString(zk::Call& fn, const SelectPage& page) {
    fn.line(2);
    const double m = ListLength(fn, page) - 1.0;
    fn.line(3);
    const double index = fn.arg(0).Real() >= m ? -1.0 : fn.arg(0).Real();
    fn.line(4);
    fn.ret(fn.call(fun::string, index + 1.0) + ZK_STR("/") + fn.call(fun::string, m));
}

// IsBackgroundExcluded / IsCharacterExcluded = function() {
//     return array_find_index(saveData.excludedBackgrounds, (the saved choice)) != -1;   (excludedCharacters)
// };
void SelectIsExcluded(zk::Call& fn, const SelectPage& page) {
    fn.line(2);
    const Value excluded = zk::On(Save())[page.excluded];
    const Value current = zk::On(Save())[page.saved];
    const double n = fn.call(fun::array_length, excluded).Real();
    for (int32_t i = 0; i < n; ++i)
        if (zk::At(excluded, i) == current) return fn.ret(Value::Bool(true));
    fn.ret(Value::Bool(false));
}

// ChangeBackground / ChangeCharacter = function(index) {
//     trigger_event(31, -4); mMulAnimProgress = 0.9; mArrows[0].mElapsed = 0; mArrows[1].mElapsed = 0;
//     (name).mScale = 1; (counter).mText = (the number string)(index in the list);
//     if (index == -1) { mTriggerSave = true; (preview shows -1, playable);
//                        (name).mText = get_text("random"); mConfirmButton.visible = true; }
//     else { (preview shows index);
//            if (is unlocked(index)) { mTriggerSave = true; (preview playable);
//                (name).mText = (display name)(index); mConfirmButton.visible = true; }
//            else { (preview hidden); (name).mText = "???"; mConfirmButton.visible = false; } }
// };
// The background preview shows with SetBackground and hides by mHideBg, the
// character preview with SetSprite and turns black (c_white when playable).
void SelectChange(zk::Call& fn, const SelectPage& page) {
    const Value index = fn.arg(0);
    const Value preview = fn.self[page.preview], name = fn.self[page.name];
    fn.line(2);
    Post(fn, GameEvent::SELECTION_CHANGED);
    fn.line(3);
    fn.self[var::mMulAnimProgress] = kPulse;
    fn.line(4);
    for (int32_t i = 0; i < 2; ++i) zk::On(zk::At(fn.self[var::mArrows].Get(), i))[var::mElapsed] = 0.0;
    fn.line(5);
    zk::On(name)[var::mScale] = 1.0;
    fn.line(6);
    zk::On(fn.self[page.counter].Get())[var::mText] = NumberText(fn, page);
    const Value confirm = fn.self[var::mConfirmButton];
    fn.line(7);
    if (index == kRandom) {
        fn.self[var::mTriggerSave] = Value::Bool(true);
        fn.callOn(preview, page.showEntry, kRandom);
        page.reveal(preview, true);
        zk::On(name)[var::mText] = Text(fn, "random");
        zk::On(confirm)[var::visible] = Value::Bool(true);
        return;
    }
    fn.line(9);
    fn.callOn(preview, page.showEntry, index);
    if (fn.call(page.isUnlocked, index)) {
        fn.line(10);
        fn.self[var::mTriggerSave] = Value::Bool(true);
        page.reveal(preview, true);
        zk::On(name)[var::mText] = fn.call(page.displayName, index);
        zk::On(confirm)[var::visible] = Value::Bool(true);
    } else {
        fn.line(12);
        page.reveal(preview, false);
        zk::On(name)[var::mText] = ZK_STR("???");
        zk::On(confirm)[var::visible] = Value::Bool(false);
    }
}

// ---- Entering and the checkbox

// OnEnter = function() { (the list built; its position found; event 35; the slide-in tweens; the confirm
//     option, the arrows, the counter's container and the checkbox set up) };
void SelectOnEnter(zk::Call& fn, const SelectPage& page) {
    fn.line(2);
    Value list = fn.self[page.list];
    for (int32_t i = 0; i < page.firstCount; ++i) fn.call(fun::array_push, list, page.first[i]);
    for (bool unlocked : {true, false})
        for (double c = 1; c <= page.lastListed; ++c)
            if (static_cast<bool>(fn.call(page.isUnlocked, c)) == unlocked) fn.call(fun::array_push, list, c);
    fn.call(fun::array_push, list, kRandom);
    fn.line(3);
    // A choice not in the list (the sanitiser prevents it) opens on the first entry.
    const Value current = zk::On(Save())[page.saved];
    double at = 0;
    for (int32_t i = 0; i < ListLength(fn, page); ++i)
        if (zk::At(list, i) == current) {
            at = i;
            break;
        }
    fn.self[page.index] = at;
    fn.self[var::mChoiceOnEntry] = current;
    fn.line(4);
    Post(fn, GameEvent::SELECT_SCREEN_ENTERED);
    fn.line(5);
    const Value previewRise = Layout(fn, page.previewRiseKey);
    const Value nameRise = page.nameRiseKey == nullptr ? previewRise : Layout(fn, page.nameRiseKey);
    const Value previewY = fn.self[page.initialPreviewY], nameY = fn.self[page.initialNameY];
    Tween(fn, zkc_Script_EaseOutBack_code, page.previewYText, previewY, previewY + previewRise);
    Tween(fn, zkc_Script_EaseOutBack_code, page.nameYText, nameY, nameY + nameRise);
    Tween(fn, zkc_Script_EaseOutBack_code, "mAnimProgress", 0.0, 1.0);
    fn.line(6);
    const Value confirm = fn.self[var::mConfirmButton];
    fn.callOn(confirm, var::AddOption, Text(fn, "confirm"), fn.method(page.slideOut));
    zk::On(confirm)[var::offset] = widgets::Array({Layout(fn, "ModeSelectionStateOffsetX"), page.confirmFrom});
    fn.callOn(confirm, var::Update);
    fn.line(7);
    const Value arrows = fn.self[var::mArrows];
    for (int32_t i = 0; i < 2; ++i) {
        const Value arrow = zk::At(arrows, i);
        zk::On(arrow)[var::hAnchor] = i == 0 ? 2.0 : 0.0;
        zk::On(arrow)[var::vAnchor] = 1.0;
        SetOffset(arrow, 1, kArrowY);
    }
    fn.line(8);
    const Value box = zk::New(fn, zkc_Script_UIContainer_code, kPanelWidth, kPanelHeight);
    zk::On(box)[var::hAnchor] = Layout(fn, "SelectStateHAnchor");
    zk::On(box)[var::vAnchor] = 1.0;
    zk::On(box)[var::offset] = widgets::Array(
        {Layout(fn, "ModeSelectionStateOffsetX"),
         MapRange(fn.self[var::mAnimProgress].Get().Real(), kContainerFrom, kContainerTo)});
    fn.self[var::mUIContainer] = box;
    fn.line(9);
    const Value counter = zk::New(fn, zkc_Script_UIText_code, NumberText(fn, page), kCounterScale, 1.0, 1.0);
    zk::On(counter)[var::mOutlineOffset] = 1.0;
    zk::On(counter)[var::hAnchor] = 1.0;
    zk::On(counter)[var::vAnchor] = 0.0;
    SetOffset(counter, 1, kCounterY);
    fn.self[page.counter] = counter;
    fn.line(10);
    fn.callOn(box, var::AddElement, counter);
    fn.callOn(box, var::AddElement, zk::At(arrows, 0));
    fn.callOn(box, var::AddElement, zk::At(arrows, 1));
    fn.callOn(box, var::Update);
    fn.line(11);
    const Value check = fn.self[var::mRandomChkBox];
    zk::On(check)[var::hAnchor] = Layout(fn, "SelectStateCheckboxHAnchor");
    zk::On(check)[var::vAnchor] = 0.0;
    zk::On(check)[var::offset] = widgets::Array(
        {kCheckboxInset, (fn.call(zkc_Script_get_offset_y) + kCheckboxInset) * fn.self[var::mAnimProgress].Get()});
    fn.callOn(check, var::SetSelected, Value::Bool(!Excluded(fn, page)));
    CheckboxVisibility(fn, page, page.entryChecksUnlock);
    fn.callOn(check, var::Update);
    zk::On(check)[var::OnSelect] = fn.method(page.toggleRandom);
}

// The checkbox's action, after it flipped: the shown entry joins or leaves
// the random pick's exclusions (in memory: they are saved on leaving).
void SelectToggleRandom(zk::Call& fn, const SelectPage& page) {
    if (page.toggleSaves) {
        fn.line(2);
        fn.self[var::mTriggerSave] = Value::Bool(true);
    }
    const bool ticked = static_cast<bool>(zk::On(fn.self[var::mRandomChkBox].Get())[var::isSelected].Get());
    fn.line(3);
    Post(fn, ticked ? GameEvent::CHECKBOX_CHECKED : GameEvent::CHECKBOX_UNCHECKED);
    Value excluded = zk::On(Save())[page.excluded];
    const Value current = zk::On(Save())[page.saved];
    fn.line(4);
    if (ticked) {
        const double n = fn.call(fun::array_length, excluded).Real();
        for (int32_t i = 0; i < n; ++i)
            if (zk::At(excluded, i) == current) {
                fn.call(fun::array_delete, excluded, static_cast<double>(i), 1.0);
                break;
            }
    } else {
        fn.line(6);
        fn.call(fun::array_push, excluded, current);
    }
}

// ---- The step

namespace {
// Left or right: the next entry, wrapping, becomes the saved choice.
void Step(zk::Call& fn, const SelectPage& page, double by) {
    const double n = ListLength(fn, page);
    double i = fn.self[page.index].Get().Real() + by;
    if (i < 0) i = n - 1;
    if (i >= n) i = 0;
    fn.self[page.index] = i;
    zk::On(Save())[page.saved] = Entry(fn, page, i);
    fn.callOn(fn.self[var::mRandomChkBox].Get(), var::SetSelected, Value::Bool(!Excluded(fn, page)));
    fn.callOn(fn.self.AsValue(), page.change, zk::On(Save())[page.saved].Get());
}
// The desktop form's back: the choice the screen opened on is the saved one
// again (and shown, when the player browsed away from it), and the screen
// slides out as on a confirmed entry.
void Back(zk::Call& fn, const SelectPage& page) {
    const Value had = fn.self[var::mChoiceOnEntry];
    if (zk::On(Save())[page.saved].Get() != had) {
        double at = 0;
        for (int32_t i = 0; i < ListLength(fn, page); ++i)
            if (Entry(fn, page, i) == had) {
                at = i;
                break;
            }
        fn.self[page.index] = at;
        zk::On(Save())[page.saved] = had;
        fn.callOn(fn.self[var::mRandomChkBox].Get(), var::SetSelected, Value::Bool(!Excluded(fn, page)));
        fn.callOn(fn.self.AsValue(), page.change, had);
    }
    Post(fn, GameEvent::BACK_SELECTED);
    const Value confirm = fn.self[var::mConfirmButton];
    fn.callOn(confirm, var::SelectCurrentOption);
    zk::On(confirm)[var::visible] = Value::Bool(false);
    fn.self[page.selected] = Value::Bool(true);
}
}  // namespace

// OnUpdate = function() { (clocks, the preview and name, the arrows, container and confirm option placed;
//     left, right or select; (backgrounds) titleMusicManager.Update();
//     the checkbox shown, placed and toggled) };
// At most one of left, right, select and (desktop form) back acts in a step.
void SelectOnUpdate(zk::Call& fn, const SelectPage& page) {
    const Value dt = zk::global[var::dt2];
    fn.line(2);
    fn.self[var::mElapsed] += dt;
    fn.line(3);
    fn.self[var::mMulAnimProgress] += (1.0 - fn.self[var::mMulAnimProgress].Get()) * dt * kPulseRate;
    fn.line(4);
    fn.callOn(fn.self[var::mKeyRepeater].Get(), var::Update);
    fn.line(5);
    const Value preview = fn.self[page.preview];
    if (page.panel) {
        const Value scale = zk::On(preview)[var::mScale];
        zk::On(preview)[var::mScale] = scale + (page.previewRest - scale) * page.previewRate * dt;
        zk::On(preview)[var::mPanelOffsetY] = fn.self[page.previewY].Get();
    } else {
        SetOffset(preview, 1, fn.self[page.previewY].Get());
    }
    fn.callOn(preview, var::Update);
    fn.callOn(preview, var::PostUpdate);
    fn.line(6);
    const Value name = fn.self[page.name];
    SetOffset(name, 1, fn.self[page.nameY].Get());
    zk::On(name)[var::mScale] =
        zk::On(name)[var::mScale].Get() + (kNameRest - zk::On(name)[var::mScale].Get()) * dt * kNameRate;
    zk::On(name)[var::mColor] = LightColour(fn);
    fn.callOn(name, var::Update);
    fn.callOn(name, var::PostUpdate);
    fn.line(7);
    const Value pull = kArrowPull * (1.0 - fn.self[var::mMulAnimProgress].Get());
    for (int32_t i = 0; i < 2; ++i) SetOffset(zk::At(fn.self[var::mArrows].Get(), i), 0, pull);
    const double p = fn.self[var::mAnimProgress].Get().Real();
    fn.line(8);
    SetOffset(fn.self[var::mUIContainer].Get(), 1, MapRange(p, kContainerFrom, kContainerTo));
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Update);
    fn.line(9);
    const Value confirm = fn.self[var::mConfirmButton];
    SetOffset(confirm, 1, MapRange(p, page.confirmFrom, page.confirmTo));
    fn.callOn(confirm, var::Update);
    fn.line(10);
    const bool selected = static_cast<bool>(fn.self[page.selected].Get());
    if (Pressed(fn, "left") && !selected) {
        Step(fn, page, -1);
    } else if (Pressed(fn, "right") && !selected) {
        fn.line(11);
        Step(fn, page, 1);
    } else if (Pressed(fn, "select") && p == 1.0 && zk::On(confirm)[var::visible].Get()) {
        fn.line(12);
        fn.call(zkc_Script_camera_flash, kFlashAlpha, kFlashFade, kLightGrey);
        Post(fn, GameEvent::SELECTION_CONFIRMED);
        fn.callOn(confirm, var::SelectCurrentOption);
        zk::On(confirm)[var::visible] = Value::Bool(false);
        fn.self[page.selected] = Value::Bool(true);
    } else if (p == 1.0 && !selected && ListBackPressed(fn)) {
        Back(fn, page);
    }
    if (page.followsBeats) {
        fn.line(13);
        const Value music = zk::global[var::titleMusicManager];
        if (fn.call(fun::variable_struct_exists, music, ZK_STR("Update"))) fn.callOn(music, var::Update);
    }
    fn.line(14);
    const Value check = fn.self[var::mRandomChkBox];
    CheckboxVisibility(fn, page);
    fn.line(15);
    SetOffset(check, 1, (fn.call(zkc_Script_get_offset_y) + kCheckboxInset) * p);
    fn.callOn(check, var::Update);
    fn.line(16);
    if (zk::On(check)[var::visible].Get() && Pressed(fn, "includeinrandom")) {
        fn.callOn(check, var::SetSelected, Value::Bool(!zk::On(check)[var::isSelected].Get()));
        fn.callOn(check, var::OnSelect);
    }
}

// ---- Leaving

// The confirm option's action: the slide-out, whose last tween pops the screen.
void SelectSlideOut(zk::Call& fn, const SelectPage& page) {
    fn.line(2);
    Tween(fn, zkc_Script_EaseInBack_code, "mAnimProgress", 1.0, 0.0);
    Tween(fn, zkc_Script_EaseInBack_code, page.previewYText, fn.self[page.previewY].Get(),
          fn.self[page.initialPreviewY].Get());
    Tween(fn, zkc_Script_EaseInBack_code, page.nameYText, fn.self[page.nameY].Get(), fn.self[page.initialNameY].Get(),
          fn.method(page.leave));
}
// The background panel takes the slide's last offset before the pop.
void SelectLeave(zk::Call& fn, const SelectPage& page) {
    fn.line(2);
    if (page.panel) zk::On(fn.self[page.preview].Get())[var::mPanelOffsetY] = fn.self[page.previewY].Get();
    fn.callOn(Manager(), var::PopState);
}

// OnExit = function() {
//     if (mTriggerSave) { saveData.characterTimeStamp = date_current_datetime(); saveData.SaveToFile(); }
//     (the character preview's offset[1] put back); (name).offset[1] = (its initial y);
//     mRandomChkBox = undefined;
// };
void SelectOnExit(zk::Call& fn, const SelectPage& page) {
    fn.line(2);
    if (fn.self[var::mTriggerSave].Get()) {
        zk::On(Save())[var::characterTimeStamp] = fn.call(fun::date_current_datetime);
        fn.callOn(Save(), var::SaveToFile);
    }
    fn.line(3);
    if (!page.panel) SetOffset(fn.self[page.preview].Get(), 1, fn.self[page.initialPreviewY].Get());
    SetOffset(fn.self[page.name].Get(), 1, fn.self[page.initialNameY].Get());
    fn.line(4);
    fn.self[var::mRandomChkBox] = Value::Undefined();
    // The confirm option's and the counter container's lists go with the screen.
    fn.callOn(fn.self[var::mConfirmButton].Get(), var::Cleanup);
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Cleanup);
}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); (the background panel).OnEvent(message);
// };
void SelectOnEvent(zk::Call& fn, const SelectPage& page) {
    fn.line(2);
    ForwardToSound(fn, fn.arg(0));
    if (page.panel) fn.callOn(fn.self[page.preview].Get(), var::OnEvent, fn.arg(0));
}

// ---- Drawing, layout and the constructor

// OnDraw = function() { (the spiked frame, the checkbox and its label, the confirm option, the buttons,
//     the counter and arrows, the key repeater) };
void SelectOnDraw(zk::Call& fn, const SelectPage& page) {
    fn.line(2);
    DrawSpikeFrame(fn, {fn.self[var::mTopBorderY].Get().Real(), fn.self[var::mBottomBorderY].Get().Real(),
                        fn.self[var::mAnimProgress].Get().Real(), fn.self[var::mMulAnimProgress].Get().Real(),
                        fn.self[var::mElapsed].Get().Real(), Layout(fn, page.spikeTopKey).Real()});
    fn.line(3);
    if (Defined(fn, fn.self[var::mRandomChkBox])) DrawCheckboxWithLabel(fn, fn.self[var::mRandomChkBox]);
    SelectDrawControls(fn, 4);
}

void SelectDrawControls(zk::Call& fn, int32_t line) {
    fn.line(line);
    fn.callOn(fn.self[var::mConfirmButton].Get(), var::Draw);
    fn.line(line + 1);
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode))
        fn.call(zkc_Script_draw_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                fn.self[var::mJumpButton].Get());
    fn.line(line + 2);
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Draw);
    fn.line(line + 3);
    fn.callOn(fn.self[var::mKeyRepeater].Get(), var::Draw);
}

// OnResize = function() { (the confirm option's and the container's anchor and x offset read again) };
void SelectOnResize(zk::Call& fn, const SelectPage&) {
    fn.line(2);
    for (const zk::VariableName* member : {&var::mConfirmButton, &var::mUIContainer}) {
        const Value element = fn.self[*member];
        zk::On(element)[var::hAnchor] = Layout(fn, "SelectStateHAnchor");
        SetOffset(element, 0, Layout(fn, "ModeSelectionStateOffsetX"));
    }
}

void SelectConstruct(zk::Call& fn, const SelectPage& page) {
    fn.constructor(zkc_Script_GameState_code,
                   {{page.numberString, page.numberStringCode},
                    {page.isExcluded, page.isExcludedCode},
                    {page.change, page.changeCode},
                    {var::OnEnter, page.onEnter},
                    {var::OnUpdate, page.onUpdate},
                    {var::OnExit, page.onExit},
                    {var::OnEvent, page.onEvent},
                    {var::OnDraw, page.onDraw},
                    {var::OnResize, page.onResize}});
    fn.line(2);
    fn.self[page.list] = zk::NewArray();
    fn.self[page.index] = 0.0;
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.self[page.preview] = fn.arg(4);
    fn.self[page.name] = fn.arg(5);
    const Value previewY = page.panel ? Value(zk::On(fn.arg(4))[var::mPanelOffsetY]) : OffsetOf(fn.arg(4), 1);
    const Value nameY = OffsetOf(fn.arg(5), 1);
    fn.self[page.previewY] = previewY;
    fn.self[page.nameY] = nameY;
    fn.self[page.initialPreviewY] = previewY;
    fn.self[page.initialNameY] = nameY;
    fn.line(8);
    const Value confirm = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kPanelWidth, kOptionHeight);
    zk::On(confirm)[var::hAnchor] = Layout(fn, "SelectStateHAnchor");
    zk::On(confirm)[var::vAnchor] = 1.0;
    fn.self[var::mConfirmButton] = confirm;
    fn.self[var::mUIContainer] = noone;
    fn.self[page.counter] = noone;
    fn.line(10);
    const double offsetY = fn.call(zkc_Script_get_offset_y).Real();
    fn.self[var::mTopBorderY] = page.topBorder + offsetY;
    fn.self[var::mBottomBorderY] = page.bottomBorder - offsetY;
    fn.self[var::mAnimProgress] = 0.0;
    fn.self[var::mMulAnimProgress] = 1.0;
    fn.self[var::mArrows] = widgets::Array({zk::New(fn, zkc_Script_CharNavigationArrow_code, Value::Bool(false)),
                                            zk::New(fn, zkc_Script_CharNavigationArrow_code, Value::Bool(true))});
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mTriggerSave] = Value::Bool(false);
    fn.self[page.selected] = Value::Bool(false);
    fn.self[var::mRandomChkBox] = zk::New(fn, zkc_Script_UICheckbox_code, spr::s_CheckboxEmpty, spr::s_CheckboxTicked);
    fn.self[var::mKeyRepeater] = zk::New(fn, zkc_Script_KeyRepeater_code, fn.arg(0), fn.arg(1), fn.arg(2), fn.arg(3));
}

}  // namespace custom
