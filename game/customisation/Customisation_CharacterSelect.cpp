// `CharacterSelectState`, the screen on which the player steps through every
// character (0, 43, 44, the other unlocked ones, the locked ones, then the
// random entry) and confirms one that can be played. It moves and retints
// the hub's character preview and name while on top, draws the spiked frame,
// a position counter between two arrows, the confirm option and the
// include-in-random checkbox, and saves on leaving when something changed.
#include "content/Game_Assets.h"
#include "customisation/Customisation_Hub.h"
#include "progression/Progression.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(saveData)
ZK_VARIABLE(characterIndex)
ZK_VARIABLE(excludedCharacters)
ZK_VARIABLE(unlockedCharacters)
ZK_VARIABLE(characterTimeStamp)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mName)
ZK_VARIABLE(mCharSelectArray)
ZK_VARIABLE(mCharSelectIndex)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mCharDisplay)
ZK_VARIABLE(mCharName)
ZK_VARIABLE(mCharDisplayOffsetY)
ZK_VARIABLE(mCharNameOffsetY)
ZK_VARIABLE(mInitialCharDisplayOffsetY)
ZK_VARIABLE(mInitialCharNameOffsetY)
ZK_VARIABLE(mConfirmButton)
ZK_VARIABLE(mUIContainer)
ZK_VARIABLE(mCharNumber)
ZK_VARIABLE(mTopBorderY)
ZK_VARIABLE(mBottomBorderY)
ZK_VARIABLE(mAnimProgress)
ZK_VARIABLE(mMulAnimProgress)
ZK_VARIABLE(mArrows)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mTriggerSave)
ZK_VARIABLE(mCharacterSelected)
ZK_VARIABLE(mRandomChkBox)
ZK_VARIABLE(mKeyRepeater)
ZK_VARIABLE(mText)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mOutlineOffset)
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
ZK_VARIABLE(GetCharNumberString)
ZK_VARIABLE(IsCharacterExcluded)
ZK_VARIABLE(ChangeCharacter)
ZK_VARIABLE(SetSprite)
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
ZK_VARIABLE(titleMusicManager)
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
ZK_DECLARE_METHOD(CharacterSelectState, SlideOut);
ZK_DECLARE_METHOD(CharacterSelectState, Leave);
ZK_DECLARE_METHOD(CharacterSelectState, ToggleRandom);

using zk::Value;

namespace {
// The list: characters 0, 43 and 44 first (43 and 44 count as unlocked for
// everyone), then 1 to 42; -1 is the random entry, always last.
constexpr double kFirstFree = 43, kSecondFree = 44, kLastListed = 42, kRandom = -1;
// The borders' full distances from the edges, before the view's offset.
constexpr double kTopBorder = 50, kBottomBorder = -130;
// The confirm option rises from 70 to 60; the counter's container from -32 to -16.
constexpr double kConfirmFrom = 70, kConfirmTo = 60, kContainerFrom = -32, kContainerTo = -16;
// The arrows pull in by up to 120 × (1 − pulse) units; they sit 32 above the middle.
constexpr double kArrowPull = 120, kArrowY = -32;
// The pulse after a change, its relaxation rate; the name's rest scale and rate.
constexpr double kPulse = 0.9, kPulseRate = 5, kNameRest = 0.65, kNameRate = 10;
// The checkbox's inset; the counter's scale and rise.
constexpr double kCheckboxInset = 15, kCounterScale = 0.35, kCounterY = -4;
// The slide's length in seconds; the confirm flash.
constexpr double kSlide = 0.25, kFlashAlpha = 0.5, kFlashFade = 0.5;
constexpr double kPanelWidth = 160, kPanelHeight = 200, kOptionHeight = 24;

Value Save() { return custom::SaveRecord(); }
Value List(zk::Call& fn) { return fn.self[var::mCharSelectArray]; }
double ListLength(zk::Call& fn) { return fn.call(fun::array_length, List(fn)).Real(); }
Value Entry(zk::Call& fn, const Value& i) { return zk::At(List(fn), i.Int()); }
bool IsLast(zk::Call& fn) { return fn.self[var::mCharSelectIndex].Get().Real() == ListLength(fn) - 1.0; }
double MapRange(double p, double from, double to) { return from + (to - from) * p; }
void Tween(zk::Call& fn, const zk::Code& ease, const char* member, const Value& from, const Value& to,
           const Value& done = Value::Undefined()) {
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(ease), 0.0, kSlide, Value::String(member),
            from, to, done);
}
void CheckboxVisibility(zk::Call& fn) {
    const Value box = fn.self[var::mRandomChkBox];
    bool shown = !IsLast(fn);
    if (shown)
        shown = fn.call(zkc_Script_is_character_unlocked, Entry(fn, fn.self[var::mCharSelectIndex])) &&
                fn.call(fun::array_length, zk::On(Save())[var::unlockedCharacters].Get()) > 1.0;
    zk::On(box)[var::visible] = Value::Bool(shown);
}
}  // namespace

// GetCharNumberString = function(index) {
//     var m = array_length(mCharSelectArray) - 1;
//     if (index >= m) index = -1;
//     return string(index + 1) + "/" + string(m);
// };
ZK_METHOD(CharacterSelectState, GetCharNumberString) {
    fn.line(2);
    const double m = ListLength(fn) - 1.0;
    fn.line(3);
    const double index = fn.arg(0).Real() >= m ? -1.0 : fn.arg(0).Real();
    fn.line(4);
    fn.ret(fn.call(fun::string, index + 1.0) + ZK_STR("/") + fn.call(fun::string, m));
}

// IsCharacterExcluded = function() {
//     return array_find_index(saveData.excludedCharacters, (the saved character)) != -1;
// };
ZK_METHOD(CharacterSelectState, IsCharacterExcluded) {
    fn.line(2);
    const Value excluded = zk::On(Save())[var::excludedCharacters];
    const Value current = zk::On(Save())[var::characterIndex];
    const double n = fn.call(fun::array_length, excluded).Real();
    for (int32_t i = 0; i < n; ++i)
        if (zk::At(excluded, i) == current) return fn.ret(Value::Bool(true));
    fn.ret(Value::Bool(false));
}

// ChangeCharacter = function(index) {
//     trigger_event(31, -4); mMulAnimProgress = 0.9; mArrows[0].mElapsed = 0; mArrows[1].mElapsed = 0;
//     mCharName.mScale = 1; mCharNumber.mText = GetCharNumberString(mCharSelectIndex);
//     if (index == -1) { mTriggerSave = true; mCharDisplay.SetSprite(-1); mCharDisplay.mColor = c_white;
//                        mCharName.mText = get_text("random"); mConfirmButton.visible = true; }
//     else { mCharDisplay.SetSprite(index);
//            if (is_character_unlocked(index)) { mTriggerSave = true; mCharDisplay.mColor = c_white;
//                mCharName.mText = get_character_display_name(index); mConfirmButton.visible = true; }
//            else { mCharDisplay.mColor = c_black; mCharName.mText = "???"; mConfirmButton.visible = false; } }
// };
ZK_METHOD(CharacterSelectState, ChangeCharacter) {
    const Value index = fn.arg(0);
    const Value display = fn.self[var::mCharDisplay], name = fn.self[var::mCharName];
    fn.line(2);
    Post(fn, GameEvent::SELECTION_CHANGED);
    fn.line(3);
    fn.self[var::mMulAnimProgress] = kPulse;
    fn.line(4);
    for (int32_t i = 0; i < 2; ++i) zk::On(zk::At(fn.self[var::mArrows].Get(), i))[var::mElapsed] = 0.0;
    fn.line(5);
    zk::On(name)[var::mScale] = 1.0;
    fn.line(6);
    zk::On(fn.self[var::mCharNumber].Get())[var::mText] =
        fn.callOn(fn.self.AsValue(), var::GetCharNumberString, fn.self[var::mCharSelectIndex].Get());
    const Value confirm = fn.self[var::mConfirmButton];
    fn.line(7);
    if (index == kRandom) {
        fn.self[var::mTriggerSave] = Value::Bool(true);
        fn.callOn(display, var::SetSprite, kRandom);
        zk::On(display)[var::mColor] = c_white;
        zk::On(name)[var::mText] = custom::Text(fn, "random");
        zk::On(confirm)[var::visible] = Value::Bool(true);
        return;
    }
    fn.line(9);
    fn.callOn(display, var::SetSprite, index);
    if (fn.call(zkc_Script_is_character_unlocked, index)) {
        fn.line(10);
        fn.self[var::mTriggerSave] = Value::Bool(true);
        zk::On(display)[var::mColor] = c_white;
        zk::On(name)[var::mText] = fn.call(zkc_Script_get_character_display_name, index);
        zk::On(confirm)[var::visible] = Value::Bool(true);
    } else {
        fn.line(12);
        zk::On(display)[var::mColor] = c_black;
        zk::On(name)[var::mText] = ZK_STR("???");
        zk::On(confirm)[var::visible] = Value::Bool(false);
    }
}

// OnEnter = function() { (the list built; its position found; event 35; the slide-in tweens; the confirm
//     option, the arrows, the counter's container and the checkbox set up) };
ZK_METHOD(CharacterSelectState, OnEnter) {
    fn.line(2);
    Value list = fn.self[var::mCharSelectArray];
    for (double c : {0.0, kFirstFree, kSecondFree}) fn.call(fun::array_push, list, c);
    for (bool unlocked : {true, false})
        for (double c = 1; c <= kLastListed; ++c)
            if (static_cast<bool>(fn.call(zkc_Script_is_character_unlocked, c)) == unlocked)
                fn.call(fun::array_push, list, c);
    fn.call(fun::array_push, list, kRandom);
    fn.line(3);
    // A choice not in the list (the sanitiser prevents it) opens on the first entry.
    const Value current = zk::On(Save())[var::characterIndex];
    double at = 0;
    for (int32_t i = 0; i < ListLength(fn); ++i)
        if (zk::At(list, i) == current) {
            at = i;
            break;
        }
    fn.self[var::mCharSelectIndex] = at;
    fn.line(4);
    Post(fn, GameEvent::SELECT_SCREEN_ENTERED);
    fn.line(5);
    const Value a = custom::Layout(fn, "CharacterSelectStateAnimOffset");
    const Value displayY = fn.self[var::mInitialCharDisplayOffsetY], nameY = fn.self[var::mInitialCharNameOffsetY];
    Tween(fn, zkc_Script_EaseOutBack_code, "mCharDisplayOffsetY", displayY, displayY + a);
    Tween(fn, zkc_Script_EaseOutBack_code, "mCharNameOffsetY", nameY, nameY + a);
    Tween(fn, zkc_Script_EaseOutBack_code, "mAnimProgress", 0.0, 1.0);
    fn.line(6);
    const Value confirm = fn.self[var::mConfirmButton];
    fn.callOn(confirm, var::AddOption, custom::Text(fn, "confirm"), fn.method(zkc_Method_CharacterSelectState_SlideOut));
    zk::On(confirm)[var::offset] = widgets::Array({custom::Layout(fn, "ModeSelectionStateOffsetX"), kConfirmFrom});
    fn.callOn(confirm, var::Update);
    fn.line(7);
    const Value arrows = fn.self[var::mArrows];
    for (int32_t i = 0; i < 2; ++i) {
        const Value arrow = zk::At(arrows, i);
        zk::On(arrow)[var::hAnchor] = i == 0 ? 2.0 : 0.0;
        zk::On(arrow)[var::vAnchor] = 1.0;
        custom::SetOffset(arrow, 1, kArrowY);
    }
    fn.line(8);
    const Value box = zk::New(fn, zkc_Script_UIContainer_code, kPanelWidth, kPanelHeight);
    zk::On(box)[var::hAnchor] = custom::Layout(fn, "SelectStateHAnchor");
    zk::On(box)[var::vAnchor] = 1.0;
    zk::On(box)[var::offset] = widgets::Array(
        {custom::Layout(fn, "ModeSelectionStateOffsetX"),
         MapRange(fn.self[var::mAnimProgress].Get().Real(), kContainerFrom, kContainerTo)});
    fn.self[var::mUIContainer] = box;
    fn.line(9);
    const Value counter = zk::New(fn, zkc_Script_UIText_code,
                                  fn.callOn(fn.self.AsValue(), var::GetCharNumberString, fn.self[var::mCharSelectIndex].Get()),
                                  kCounterScale, 1.0, 1.0);
    zk::On(counter)[var::mOutlineOffset] = 1.0;
    zk::On(counter)[var::hAnchor] = 1.0;
    zk::On(counter)[var::vAnchor] = 0.0;
    custom::SetOffset(counter, 1, kCounterY);
    fn.self[var::mCharNumber] = counter;
    fn.line(10);
    fn.callOn(box, var::AddElement, counter);
    fn.callOn(box, var::AddElement, zk::At(arrows, 0));
    fn.callOn(box, var::AddElement, zk::At(arrows, 1));
    fn.callOn(box, var::Update);
    fn.line(11);
    const Value check = fn.self[var::mRandomChkBox];
    zk::On(check)[var::hAnchor] = custom::Layout(fn, "SelectStateCheckboxHAnchor");
    zk::On(check)[var::vAnchor] = 0.0;
    zk::On(check)[var::offset] = widgets::Array(
        {kCheckboxInset, (fn.call(zkc_Script_get_offset_y) + kCheckboxInset) * fn.self[var::mAnimProgress].Get()});
    fn.callOn(check, var::SetSelected, Value::Bool(!fn.callOn(fn.self.AsValue(), var::IsCharacterExcluded)));
    CheckboxVisibility(fn);
    fn.callOn(check, var::Update);
    zk::On(check)[var::OnSelect] = fn.method(zkc_Method_CharacterSelectState_ToggleRandom);
}

// The checkbox's action, after it flipped: the shown character joins or
// leaves the random choice's exclusions.
ZK_METHOD(CharacterSelectState, ToggleRandom) {
    fn.line(2);
    fn.self[var::mTriggerSave] = Value::Bool(true);
    const bool ticked = static_cast<bool>(zk::On(fn.self[var::mRandomChkBox].Get())[var::isSelected].Get());
    fn.line(3);
    Post(fn, ticked ? GameEvent::CHECKBOX_CHECKED : GameEvent::CHECKBOX_UNCHECKED);
    Value excluded = zk::On(Save())[var::excludedCharacters];
    const Value current = zk::On(Save())[var::characterIndex];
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

// The step's input: at most one of left, right and select acts.
namespace {
void Step(zk::Call& fn, double by) {
    const double n = ListLength(fn);
    double i = fn.self[var::mCharSelectIndex].Get().Real() + by;
    if (i < 0) i = n - 1;
    if (i >= n) i = 0;
    fn.self[var::mCharSelectIndex] = i;
    zk::On(Save())[var::characterIndex] = Entry(fn, i);
    fn.callOn(fn.self[var::mRandomChkBox].Get(), var::SetSelected,
              Value::Bool(!fn.callOn(fn.self.AsValue(), var::IsCharacterExcluded)));
    fn.callOn(fn.self.AsValue(), var::ChangeCharacter, zk::On(Save())[var::characterIndex].Get());
}
}  // namespace

// OnUpdate = function() { (clocks, the preview and name, the arrows, container and confirm option placed;
//     left, right or select; the checkbox shown, placed and toggled) };
ZK_METHOD(CharacterSelectState, OnUpdate) {
    const Value dt = zk::global[var::dt2];
    fn.line(2);
    fn.self[var::mElapsed] += dt;
    fn.line(3);
    fn.self[var::mMulAnimProgress] += (1.0 - fn.self[var::mMulAnimProgress].Get()) * dt * kPulseRate;
    fn.line(4);
    fn.callOn(fn.self[var::mKeyRepeater].Get(), var::Update);
    fn.line(5);
    const Value display = fn.self[var::mCharDisplay];
    custom::SetOffset(display, 1, fn.self[var::mCharDisplayOffsetY].Get());
    fn.callOn(display, var::Update);
    fn.callOn(display, var::PostUpdate);
    fn.line(6);
    const Value name = fn.self[var::mCharName];
    custom::SetOffset(name, 1, fn.self[var::mCharNameOffsetY].Get());
    zk::On(name)[var::mScale] = zk::On(name)[var::mScale].Get() + (kNameRest - zk::On(name)[var::mScale].Get()) * dt * kNameRate;
    zk::On(name)[var::mColor] = custom::LightColour(fn);
    fn.callOn(name, var::Update);
    fn.callOn(name, var::PostUpdate);
    fn.line(7);
    const Value pull = kArrowPull * (1.0 - fn.self[var::mMulAnimProgress].Get());
    for (int32_t i = 0; i < 2; ++i) custom::SetOffset(zk::At(fn.self[var::mArrows].Get(), i), 0, pull);
    const double p = fn.self[var::mAnimProgress].Get().Real();
    fn.line(8);
    custom::SetOffset(fn.self[var::mUIContainer].Get(), 1, MapRange(p, kContainerFrom, kContainerTo));
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Update);
    fn.line(9);
    const Value confirm = fn.self[var::mConfirmButton];
    custom::SetOffset(confirm, 1, MapRange(p, kConfirmFrom, kConfirmTo));
    fn.callOn(confirm, var::Update);
    fn.line(10);
    const bool selected = static_cast<bool>(fn.self[var::mCharacterSelected].Get());
    if (Pressed(fn, "left") && !selected) {
        Step(fn, -1);
    } else if (Pressed(fn, "right") && !selected) {
        fn.line(11);
        Step(fn, 1);
    } else if (Pressed(fn, "select") && p == 1.0 && zk::On(confirm)[var::visible].Get()) {
        fn.line(12);
        fn.call(zkc_Script_camera_flash, kFlashAlpha, kFlashFade, custom::kLightGrey);
        Post(fn, GameEvent::SELECTION_CONFIRMED);
        fn.callOn(confirm, var::SelectCurrentOption);
        zk::On(confirm)[var::visible] = Value::Bool(false);
        fn.self[var::mCharacterSelected] = Value::Bool(true);
    }
    fn.line(14);
    const Value check = fn.self[var::mRandomChkBox];
    CheckboxVisibility(fn);
    fn.line(15);
    custom::SetOffset(check, 1, (fn.call(zkc_Script_get_offset_y) + kCheckboxInset) * p);
    fn.callOn(check, var::Update);
    fn.line(16);
    if (zk::On(check)[var::visible].Get() && Pressed(fn, "includeinrandom")) {
        fn.callOn(check, var::SetSelected, Value::Bool(!zk::On(check)[var::isSelected].Get()));
        fn.callOn(check, var::OnSelect);
    }
}

// The confirm option's action: the slide-out, whose last tween pops the screen.
ZK_METHOD(CharacterSelectState, SlideOut) {
    fn.line(2);
    Tween(fn, zkc_Script_EaseInBack_code, "mAnimProgress", 1.0, 0.0);
    Tween(fn, zkc_Script_EaseInBack_code, "mCharDisplayOffsetY", fn.self[var::mCharDisplayOffsetY].Get(),
          fn.self[var::mInitialCharDisplayOffsetY].Get());
    Tween(fn, zkc_Script_EaseInBack_code, "mCharNameOffsetY", fn.self[var::mCharNameOffsetY].Get(),
          fn.self[var::mInitialCharNameOffsetY].Get(), fn.method(zkc_Method_CharacterSelectState_Leave));
}
ZK_METHOD(CharacterSelectState, Leave) {
    fn.line(2);
    fn.callOn(custom::Manager(), var::PopState);
}

// OnExit = function() {
//     if (mTriggerSave) { saveData.characterTimeStamp = date_current_datetime(); saveData.SaveToFile(); }
//     mCharDisplay.offset[1] = mInitialCharDisplayOffsetY; mCharName.offset[1] = mInitialCharNameOffsetY;
//     mRandomChkBox = undefined;
// };
ZK_METHOD(CharacterSelectState, OnExit) {
    fn.line(2);
    if (fn.self[var::mTriggerSave].Get()) {
        zk::On(Save())[var::characterTimeStamp] = fn.call(fun::date_current_datetime);
        fn.callOn(Save(), var::SaveToFile);
    }
    fn.line(3);
    custom::SetOffset(fn.self[var::mCharDisplay].Get(), 1, fn.self[var::mInitialCharDisplayOffsetY].Get());
    custom::SetOffset(fn.self[var::mCharName].Get(), 1, fn.self[var::mInitialCharNameOffsetY].Get());
    fn.line(4);
    fn.self[var::mRandomChkBox] = Value::Undefined();
    // The confirm option's and the counter container's lists go with the screen.
    fn.callOn(fn.self[var::mConfirmButton].Get(), var::Cleanup);
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Cleanup);
}

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(CharacterSelectState, OnEvent) {
    fn.line(2);
    custom::ForwardToSound(fn, fn.arg(0));
}

// OnDraw = function() { (the spiked frame, the checkbox and its label, the confirm option, the buttons,
//     the counter and arrows, the key repeater) };
ZK_METHOD(CharacterSelectState, OnDraw) {
    fn.line(2);
    custom::DrawSpikeFrame(fn, {fn.self[var::mTopBorderY].Get().Real(), fn.self[var::mBottomBorderY].Get().Real(),
                                fn.self[var::mAnimProgress].Get().Real(), fn.self[var::mMulAnimProgress].Get().Real(),
                                fn.self[var::mElapsed].Get().Real(),
                                custom::Layout(fn, "CharacterSelectStateSpikeTopOffset").Real()});
    fn.line(3);
    if (custom::Defined(fn, fn.self[var::mRandomChkBox])) custom::DrawCheckboxWithLabel(fn, fn.self[var::mRandomChkBox]);
    fn.line(4);
    fn.callOn(fn.self[var::mConfirmButton].Get(), var::Draw);
    fn.line(5);
    if (!fn.call(zkc_Script_is_rendering_in_mfi_controller_mode))
        fn.call(zkc_Script_draw_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
                fn.self[var::mJumpButton].Get());
    fn.line(6);
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Draw);
    fn.line(7);
    fn.callOn(fn.self[var::mKeyRepeater].Get(), var::Draw);
}

// OnResize = function() { (the confirm option's and the container's anchor and x offset read again) };
ZK_METHOD(CharacterSelectState, OnResize) {
    fn.line(2);
    for (const zk::VariableName* member : {&var::mConfirmButton, &var::mUIContainer}) {
        const Value element = fn.self[*member];
        zk::On(element)[var::hAnchor] = custom::Layout(fn, "SelectStateHAnchor");
        custom::SetOffset(element, 0, custom::Layout(fn, "ModeSelectionStateOffsetX"));
    }
}

// function CharacterSelectState(left, right, jump, zone, display, name) : GameState() constructor { (members) }
ZK_CONSTRUCTOR(CharacterSelectState) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::GetCharNumberString, zkc_Method_CharacterSelectState_GetCharNumberString},
                    {var::IsCharacterExcluded, zkc_Method_CharacterSelectState_IsCharacterExcluded},
                    {var::ChangeCharacter, zkc_Method_CharacterSelectState_ChangeCharacter},
                    {var::OnEnter, zkc_Method_CharacterSelectState_OnEnter},
                    {var::OnUpdate, zkc_Method_CharacterSelectState_OnUpdate},
                    {var::OnExit, zkc_Method_CharacterSelectState_OnExit},
                    {var::OnEvent, zkc_Method_CharacterSelectState_OnEvent},
                    {var::OnDraw, zkc_Method_CharacterSelectState_OnDraw},
                    {var::OnResize, zkc_Method_CharacterSelectState_OnResize}});
    fn.line(2);
    fn.self[var::mName] = ZK_STR("CharacterSelectState");
    fn.self[var::mCharSelectArray] = zk::NewArray();
    fn.self[var::mCharSelectIndex] = 0.0;
    fn.self[var::mLeftButton] = fn.arg(0);
    fn.self[var::mRightButton] = fn.arg(1);
    fn.self[var::mJumpButton] = fn.arg(2);
    fn.self[var::mMovementZone] = fn.arg(3);
    fn.self[var::mCharDisplay] = fn.arg(4);
    fn.self[var::mCharName] = fn.arg(5);
    const Value displayY = custom::OffsetOf(fn.arg(4), 1), nameY = custom::OffsetOf(fn.arg(5), 1);
    fn.self[var::mCharDisplayOffsetY] = displayY;
    fn.self[var::mCharNameOffsetY] = nameY;
    fn.self[var::mInitialCharDisplayOffsetY] = displayY;
    fn.self[var::mInitialCharNameOffsetY] = nameY;
    fn.line(8);
    const Value confirm = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kPanelWidth, kOptionHeight);
    zk::On(confirm)[var::hAnchor] = custom::Layout(fn, "SelectStateHAnchor");
    zk::On(confirm)[var::vAnchor] = 1.0;
    fn.self[var::mConfirmButton] = confirm;
    fn.self[var::mUIContainer] = noone;
    fn.self[var::mCharNumber] = noone;
    fn.line(10);
    const double offsetY = fn.call(zkc_Script_get_offset_y).Real();
    fn.self[var::mTopBorderY] = kTopBorder + offsetY;
    fn.self[var::mBottomBorderY] = kBottomBorder - offsetY;
    fn.self[var::mAnimProgress] = 0.0;
    fn.self[var::mMulAnimProgress] = 1.0;
    fn.self[var::mArrows] = widgets::Array({zk::New(fn, zkc_Script_CharNavigationArrow_code, Value::Bool(false)),
                                            zk::New(fn, zkc_Script_CharNavigationArrow_code, Value::Bool(true))});
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mTriggerSave] = Value::Bool(false);
    fn.self[var::mCharacterSelected] = Value::Bool(false);
    fn.self[var::mRandomChkBox] = zk::New(fn, zkc_Script_UICheckbox_code, spr::s_CheckboxEmpty, spr::s_CheckboxTicked);
    fn.self[var::mKeyRepeater] = zk::New(fn, zkc_Script_KeyRepeater_code, fn.arg(0), fn.arg(1), fn.arg(2), fn.arg(3));
}
