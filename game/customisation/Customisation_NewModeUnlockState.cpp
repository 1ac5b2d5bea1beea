// `NewModeUnlockState`, the screen that announces a game mode that has just
// become available, in the menu's room: a flash and a fading shake, a
// wobbling panel with a golden heading, the mode's animated panel, its
// flickering name and its description, over the sudden-death image of the
// chosen background. The base leaves by nothing: each mode's subclass
// overrides `OnSelectPressed` to record the unlock and go.
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "customisation/Customisation_Hub.h"
#include "entities/Entities.h"
#include "framework/Framework.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

// Builds and runs an announcement panel inside the menu's room, with the text and the optional
// mode panel supplied by the constructor's caller or by a subclass. The constructor makes the
// container, heading and buttons, entering switches the room, and the room start fills the
// container and sets the background. From then on the update step moves the elements by writing
// their offsets from one running clock, and drawing shows the result. Room start has to run before
// the first update, because it creates the name element that the update recolours.
ZK_VARIABLE(dt2)
ZK_VARIABLE(inputManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(backgrounds)
ZK_VARIABLE(backgroundIndex)
ZK_VARIABLE(suddenDeathSprite)
ZK_VARIABLE(locale)
ZK_VARIABLE(lastSelectedMode)
ZK_VARIABLE(mUIContainer)
ZK_VARIABLE(mTitle)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mShakeAmt)
ZK_VARIABLE(mContainerY)
ZK_VARIABLE(mModePanel)
ZK_VARIABLE(mNameDisplay)
ZK_VARIABLE(mModeName)
ZK_VARIABLE(mModeDescription)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mText)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mAmplitude)
ZK_VARIABLE(mOutlineOffset)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(OnSelectPressed)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(CheckButtonPressed)
ZK_FUNCTION(sin)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(layer_get_id)
ZK_FUNCTION(layer_background_get_id)
ZK_FUNCTION(layer_background_change)
ZK_FUNCTION(is_undefined)
ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(EaseLinear);
ZK_DECLARE_SCRIPT(MovementInputZone);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(adjust_button_margin);
ZK_DECLARE_METHOD(NewModeUnlockState, Nothing);
ZK_DECLARE_METHOD(NewModeUnlockState, OnRoomStart);
ZK_DECLARE_METHOD(NewModeUnlockState, OnEnter);
ZK_DECLARE_METHOD(NewModeUnlockState, OnUpdate);
ZK_DECLARE_METHOD(NewModeUnlockState, OnExit);
ZK_DECLARE_METHOD(NewModeUnlockState, OnEvent);
ZK_DECLARE_METHOD(NewModeUnlockState, OnDraw);

using zk::Value;

namespace {
// The panel: 160 square, resting 12 above the middle; the heading 26 above
// its top at 0.85, golden; the description at 0.4 below, light grey, 4
// higher in Japanese and Korean; the mode's panel 10 up; the name 38 down.
constexpr double kPanelSide = 160, kContainerY = -12;
// Colours are in GameMaker's blue-green-red order: 0x24CBDD is red 0xDD, green 0xCB, blue 0x24,
// which gives the gold.
constexpr double kTitleScale = 0.85, kTitleSep = 28, kTitleY = -26, kTitleColour = 0x24CBDD;
constexpr double kDescriptionScale = 0.4, kDescriptionSep = 26, kDescriptionY = 7, kDescriptionYTall = 3, kDescriptionColour = 0xE3E3E3;
// These are compared with the `locale` number held in the save data, so they must stay in step
// with the numbers stored there.
constexpr double kLocaleJapanese = 9, kLocaleKorean = 10;
constexpr double kModePanelY = -10, kNameY = 38, kNameScale = 0.825, kNameWave = 1;
// The opening: a 1.5 s fading shake from 0.015, a full light flash over 2 s.
constexpr double kShakeFrom = 0.015, kShakeSeconds = 1.5, kShakeStep = 0.1, kFlash = 0xE3E3E3, kFlashSeconds = 2;
// The wobble: the heading 1.125 across at 11.2 and 1 up and down at 10
// radians a second; the panel 4 up and down at 1.
constexpr double kTitleSway = 1.125, kTitleSwayRate = 11.2, kTitleBobRate = 10, kPanelBob = 4;
// The menu's room.
constexpr double kMenuRoom = 3;

// Takes the offset array out, replaces one entry and writes the array back, so the other axis
// keeps its value. Axis 0 is sideways, axis 1 is up and down, with larger values lower on the
// screen.
void SetOffset(const Value& element, int32_t axis, const Value& value) {
    Value offset = zk::On(element)[var::offset];
    zk::Store(offset, axis, value);
    zk::On(element)[var::offset] = offset;
}
// Fixes an element to a point of its parent and sets its vertical distance from there; the
// sideways offset stays as it was. For `v`, 0 is the top edge, 1 the middle and 2 the bottom edge,
// so (1, 0, -26) lies centred above the top. The anchors are stored as integers although they are
// passed as doubles.
void Anchor(const Value& element, double h, double v, const Value& y) {
    zk::On(element)[var::hAnchor] = zk::Int64(static_cast<int64_t>(h));
    zk::On(element)[var::vAnchor] = zk::Int64(static_cast<int64_t>(v));
    SetOffset(element, 1, y);
}
}  // namespace

// Shared empty body for pausing, resuming and the default `OnSelectPressed`, so these calls find a
// method even where nothing has to happen.
ZK_METHOD(NewModeUnlockState, Nothing) {}

// OnEnter = function() { room_goto(rm_Menu); };
ZK_METHOD(NewModeUnlockState, OnEnter) {
    fn.line(2);
    // GameMaker changes rooms after the running event has ended, so work that needs the new room,
    // such as finding its background layer, waits for `OnRoomStart`.
    fn.call(fun::room_goto, kMenuRoom);
}

// OnRoomStart = function() {
//     global.lastSelectedMode = 0;
//     DoTween(self, EaseLinear, 0, 1.5, "mShakeAmt", mShakeAmt, 0);
//     instance_create(0, 0, o_CameraMan); camera_flash(1, 2, 0xE3E3E3);
//     (the panel: heading, description, mode panel, name), mUIContainer.Update(0);
//     init_basic_buttons(...); adjust_button_margin(mMovementZone, mJumpButton);
//     trigger_event(48, -4);
//     layer_background_change(layer_background_get_id(layer_get_id("Background")),
//                             backgrounds[max(saveData.backgroundIndex, 0)].suddenDeathSprite);
// };
ZK_METHOD(NewModeUnlockState, OnRoomStart) {
    fn.line(2);
    zk::global[var::lastSelectedMode] = zk::Int64(0);
    fn.line(3);
    // The tween reaches the field through its name, so the string must match the field. With
    // linear easing the shake is down to 0.0075 after 0.75 s and reaches 0 at 1.5 s; `OnUpdate`
    // passes the current value on to the camera.
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseLinear_code), 0.0, kShakeSeconds,
            ZK_STR("mShakeAmt"), fn.self[var::mShakeAmt].Get(), 0.0);
    fn.line(4);
    fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_CameraMan);
    fn.call(zkc_Script_camera_flash, 1.0, kFlashSeconds, kFlash);
    const Value panel = fn.self[var::mUIContainer];
    fn.line(5);
    Anchor(panel, 1, 1, fn.self[var::mContainerY].Get());
    fn.line(6);
    const Value title = fn.self[var::mTitle];
    // `OnUpdate` bobs the heading around this same `kTitleY`, so it starts moving from here
    // without a jump.
    Anchor(title, 1, 0, kTitleY);
    zk::On(title)[var::mColor] = kTitleColour;
    fn.callOn(panel, var::AddElement, title);
    fn.line(7);
    // The text is read here and not in the constructor because a subclass may set it after the
    // base constructor has run: `PhantomModeUnlockState` passes empty strings first and fills in
    // the real ones afterwards.
    const Value description = zk::New(fn, zkc_Script_UITextExt_code, fn.self[var::mModeDescription].Get(), kDescriptionScale,
                                      kDescriptionSep, kPanelSide, 1.0, 1.0, Value::Bool(true));
    const Value locale = zk::On(zk::global[var::saveData].Get())[var::locale];
    // Measured from the panel's bottom edge: 7 below it in general, 3 below it for the two taller
    // scripts.
    Anchor(description, 1, 2, Value(locale == kLocaleJapanese || locale == kLocaleKorean ? kDescriptionYTall : kDescriptionY));
    zk::On(description)[var::mOutlineOffset] = 1.0;
    zk::On(description)[var::mColor] = kDescriptionColour;
    fn.callOn(panel, var::AddElement, description);
    fn.line(8);
    const Value modePanel = fn.self[var::mModePanel];
    // The mode panel is optional. `PhantomModeUnlockState` leaves it undefined when its
    // constructor can't be found by name, and the screen then goes without it.
    if (!fn.call(fun::is_undefined, modePanel)) {
        Anchor(modePanel, 1, 1, kModePanelY);
        fn.callOn(panel, var::AddElement, modePanel);
    }
    fn.line(9);
    const Value name = zk::New(fn, zkc_Script_NameDisplay_code);
    // Kept in a field as well as in the container, since `OnUpdate` gives it a new colour on each
    // step.
    fn.self[var::mNameDisplay] = name;
    Anchor(name, 1, 1, kNameY);
    zk::On(name)[var::mText] = fn.self[var::mModeName].Get();
    // Changes entry 1 of the amplitude array and leaves entry 0 as `NameDisplay` set it.
    Value wave = zk::On(name)[var::mAmplitude];
    zk::Store(wave, 1, kNameWave);
    zk::On(name)[var::mAmplitude] = wave;
    zk::On(name)[var::mScale] = kNameScale;
    fn.callOn(panel, var::AddElement, name);
    fn.line(10);
    // Comes after the last `AddElement`, so this first update covers the complete panel.
    fn.callOn(panel, var::Update, 0.0);
    fn.line(11);
    fn.call(zkc_Script_init_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.call(zkc_Script_adjust_button_margin, fn.self[var::mMovementZone].Get(), fn.self[var::mJumpButton].Get());
    fn.line(12);
    Post(fn, GameEvent::MODE_UNLOCKED);
    fn.line(13);
    Value index = zk::On(zk::global[var::saveData].Get())[var::backgroundIndex];
    // A negative saved index falls back to the first background: -1 becomes 0 and picks row 0.
    if (index < 0.0) index = 0.0;
    const Value row = zk::At(zk::global[var::backgrounds].Get(), index.Int());
    // The layer is looked up by its name, so the menu's room must keep a background layer called
    // "Background".
    fn.call(fun::layer_background_change, fn.call(fun::layer_background_get_id, fn.call(fun::layer_get_id, ZK_STR("Background"))),
            zk::On(row)[var::suddenDeathSprite].Get());
}

// OnUpdate = function() {
//     mNameDisplay.mColor = make_colour_rgb(irandom_range(150, 210), irandom_range(150, 210), irandom_range(150, 210));
//     camera_shake(mShakeAmt, 0.1, true);
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mElapsed += dt2;
//     mTitle.offset[0] = 1.125 * sin(11.2 * mElapsed); mTitle.offset[1] = -26 + sin(10 * mElapsed);
//     mUIContainer.offset[1] = mContainerY + 4 * sin(mElapsed);
//     mUIContainer.Update();
//     if (inputManager.CheckButtonPressed("select")) OnSelectPressed();
// };
ZK_METHOD(NewModeUnlockState, OnUpdate) {
    fn.line(2);
    // A fresh random light colour on each step is what makes the name flicker.
    zk::On(fn.self[var::mNameDisplay].Get())[var::mColor] = custom::LightColour(fn);
    fn.line(3);
    fn.call(zkc_Script_camera_shake, fn.self[var::mShakeAmt].Get(), kShakeStep, Value::Bool(true));
    fn.line(4);
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(5);
    // The clock moves on before it is read, so the offsets below belong to the current step.
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    const Value t = fn.self[var::mElapsed];
    fn.line(6);
    const Value title = fn.self[var::mTitle];
    // The rates are in radians a second: 11.2 gives a sway of about 0.56 s, 10 a bob of about 0.63
    // s. The two slightly different periods keep the heading from tracing one fixed line. Its y
    // runs between -27 and -25.
    SetOffset(title, 0, kTitleSway * fn.call(fun::sin, kTitleSwayRate * t));
    SetOffset(title, 1, kTitleY + fn.call(fun::sin, kTitleBobRate * t));
    fn.line(8);
    const Value panel = fn.self[var::mUIContainer];
    // Computed afresh from the resting height instead of being added up, so the panel can't drift.
    // With -12 at rest it moves between -16 and -8, once in about 6.3 s.
    SetOffset(panel, 1, fn.self[var::mContainerY].Get() + kPanelBob * fn.call(fun::sin, t));
    fn.line(9);
    // Follows the offset changes, so the container is updated with this step's positions.
    fn.callOn(panel, var::Update);
    fn.line(10);
    // The handler is called through the object's own variable, so a subclass's override runs in
    // place of the empty base method. It comes last because an override may change the state
    // stack.
    if (fn.callOn(zk::global[var::inputManager].Get(), var::CheckButtonPressed, ZK_STR("select")))
        fn.callOn(fn.self.AsValue(), var::OnSelectPressed);
}

// OnExit = function() { mUIContainer.Cleanup(); mUIContainer = undefined; };
ZK_METHOD(NewModeUnlockState, OnExit) {
    fn.line(2);
    // Clearing the field after the clean-up makes a second exit harmless and lets `OnDraw` skip a
    // panel that is gone.
    if (!fn.call(fun::is_undefined, fn.self[var::mUIContainer].Get())) fn.callOn(fn.self[var::mUIContainer].Get(), var::Cleanup);
    fn.self[var::mUIContainer] = Value::Undefined();
}

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(NewModeUnlockState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
}

// OnDraw = function() { mUIContainer.Draw(); mJumpButton.Draw(); };
ZK_METHOD(NewModeUnlockState, OnDraw) {
    fn.line(2);
    if (!fn.call(fun::is_undefined, fn.self[var::mUIContainer].Get())) fn.callOn(fn.self[var::mUIContainer].Get(), var::Draw);
    // The jump button isn't an element of the panel, so it needs its own draw call.
    fn.callOn(fn.self[var::mJumpButton].Get(), var::Draw);
}

// function NewModeUnlockState(name, description, panel) : GameState() constructor
ZK_CONSTRUCTOR(NewModeUnlockState) {
    // A subclass passes its own table and replaces just the entries it names; the phantom mode's
    // screen changes `OnSelectPressed` and keeps the others.
    fn.constructor(zkc_Script_GameState_code, {{var::OnSelectPressed, zkc_Method_NewModeUnlockState_Nothing},
                                               {var::OnRoomStart, zkc_Method_NewModeUnlockState_OnRoomStart},
                                               {var::OnEnter, zkc_Method_NewModeUnlockState_OnEnter},
                                               {var::OnUpdate, zkc_Method_NewModeUnlockState_OnUpdate},
                                               {var::OnExit, zkc_Method_NewModeUnlockState_OnExit},
                                               {var::OnPause, zkc_Method_NewModeUnlockState_Nothing},
                                               {var::OnResume, zkc_Method_NewModeUnlockState_Nothing},
                                               {var::OnEvent, zkc_Method_NewModeUnlockState_OnEvent},
                                               {var::OnDraw, zkc_Method_NewModeUnlockState_OnDraw}});
    fn.line(2);
    // Stays empty until `OnRoomStart` adds the elements. The heading and description below use the
    // same 160 as their width, so changing the side affects them too.
    fn.self[var::mUIContainer] = zk::New(fn, zkc_Script_UIContainer_code, kPanelSide, kPanelSide);
    fn.self[var::mTitle] = zk::New(fn, zkc_Script_UITextExt_code, fn.call(zkc_Script_get_text, ZK_STR("new_mode_unlock")),
                                   kTitleScale, kTitleSep, kPanelSide, 1.0, 1.0, Value::Bool(true));
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mShakeAmt] = kShakeFrom;
    fn.self[var::mContainerY] = kContainerY;
    fn.self[var::mModePanel] = fn.arg(2);
    fn.self[var::mNameDisplay] = Value::Undefined();
    fn.self[var::mModeName] = fn.arg(0);
    fn.self[var::mModeDescription] = fn.arg(1);
    fn.line(11);
    const Value left = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonLeft, spr::s_ButtonLeftDown);
    const Value right = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonRight, spr::s_ButtonRightDown);
    fn.self[var::mLeftButton] = left;
    fn.self[var::mRightButton] = right;
    fn.self[var::mJumpButton] = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonJump, spr::s_ButtonJumpDown);
    // The zone gets the same two buttons that the fields hold, so both must be created before it.
    fn.self[var::mMovementZone] = zk::New(fn, zkc_Script_MovementInputZone_code, 0.0, 0.0, left, right);
}
