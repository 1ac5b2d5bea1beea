// `SponsorState`, the ad break the player starts by choice, in the ad-break
// room: the heading "sponsor", the prompt, a list with the one option
// "play_ad" and the on-screen buttons slide in while the player's character
// runs to and fro with one to three of the player's saw blades rolling behind
// it (`RunningCharacter`, at the end). Choosing the option clears all but the
// heading, which eases down before the interstitial is asked for (bus event
// 73); its end (bus event 74) wipes over to the state the break was handed.
//   ---- The break
//   ---- Running character
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "progression/Progression.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(saveData)
ZK_VARIABLE(characters)
ZK_VARIABLE(characterIndex)
ZK_VARIABLE(sawbladeIndex)
ZK_VARIABLE(dt)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mParam)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mNextState)
ZK_VARIABLE(mAdTriggered)
ZK_VARIABLE(UI_CONTAINER_Y)
ZK_VARIABLE(DESCRIPTION_Y)
ZK_VARIABLE(mDescriptionY)
ZK_VARIABLE(mUIContainer)
ZK_VARIABLE(mUIContainerY)
ZK_VARIABLE(mIsElementsTweenedIn)
ZK_VARIABLE(mPreAdDuration)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mRunningChar)
ZK_VARIABLE(LEFT)
ZK_VARIABLE(RIGHT)
ZK_VARIABLE(mDirection)
ZK_VARIABLE(mNumSaws)
ZK_VARIABLE(mSprite)
ZK_VARIABLE(mAnimationElapsed)
ZK_VARIABLE(mSawElapsed)
ZK_VARIABLE(mSawbladeIdx)
ZK_VARIABLE(mSawSprite)
ZK_VARIABLE(height)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(evt)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnTweenFinished)
ZK_VARIABLE(StartAd)
ZK_VARIABLE(AddOption)
ZK_VARIABLE(NextOption)
ZK_VARIABLE(SelectCurrentOption)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(PushState)
ZK_BUILTIN_VARIABLE(x)
ZK_BUILTIN_VARIABLE(y)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(draw_sprite_ext)
ZK_FUNCTION(sprite_get_number)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(floor)
ZK_FUNCTION(sin)
ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(MovementInputZone);
ZK_DECLARE_SCRIPT(init_basic_buttons);
ZK_DECLARE_SCRIPT(is_rendering_in_mfi_controller_mode);
ZK_DECLARE_SCRIPT(is_desktop);
ZK_DECLARE_SCRIPT(can_show_internal_ad);
ZK_DECLARE_SCRIPT(RunningCharacter);
ZK_DECLARE_METHOD(SponsorState, OnTweenFinished);
ZK_DECLARE_METHOD(SponsorState, StartAd);
ZK_DECLARE_METHOD(SponsorState, RequestAd);
ZK_DECLARE_METHOD(SponsorState, OnCovered);

using zk::Value;

namespace {
constexpr double kAdRoom = 6;
constexpr double kLightGrey = 0xE3E3E3;
// The list: its size, its rest offset, and its gap below the view at first.
constexpr double kListWidth = 160, kListHeight = 60, kListRestY = 65, kListBelowGap = 10;
// The slide-ins: 30 units up, the prompt from 0.35 s and the list from 0.5 s.
constexpr double kRise = 30, kPromptDelay = 0.35, kListDelay = 0.5, kSlideSeconds = 0.25;
// The heading's raise above the centre (100 units times the factor), eased
// to half when the ad is asked for.
constexpr double kHeadingRaise = 100, kHeadingRaiseAtAd = 0.5, kHeadingEaseSeconds = 0.25;
// The runner: its line above the centre, turning lines outside the view,
// speed, animation rate, and the saws' spacing behind it and lift.
constexpr double kRunnerAbove = 40, kTurnMargin = 20, kRunSpeed = 50, kSpeedPerSaw = 0.2, kRunFps = 16;
constexpr double kFirstSawGap = 30, kSawGap = 20, kSawLift = 9, kMaxSaws = 3;
// The saw's turn per second before its own speed factor: 720 in 800.
constexpr double kSawTurn = 720, kSawTurnDivisor = 800;

Value Manager() { return zk::global[var::gameStateManager]; }
Value Save() { return zk::global[var::saveData]; }
}  // namespace

// ---- The break

ZK_METHOD(SponsorState, Nothing) {}

// OnEnter = function() { room_goto(rm_sponsor); };
ZK_METHOD(SponsorState, OnEnter) {
    fn.line(2);
    fn.call(fun::room_goto, kAdRoom);
}

// OnRoomStart = function() {
//     DoTween(self, EaseOutBack, 0.35, 0.25, "mDescriptionY", mDescriptionY, DESCRIPTION_Y);
//     DoTween(self, EaseOutBack, 0.5, 0.25, "mUIContainerY", UI_CONTAINER_Y + 30, UI_CONTAINER_Y, OnTweenFinished);
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mUIContainer.AddOption(get_text("play_ad"), method(self, StartAd));
//     mUIContainer.Update();
// };
ZK_METHOD(SponsorState, OnRoomStart) {
    const Value ease = zk::FunctionRef(zkc_Script_EaseOutBack_code);
    fn.line(2);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), ease, kPromptDelay, kSlideSeconds, ZK_STR("mDescriptionY"),
            fn.self[var::mDescriptionY].Get(), fn.self[var::DESCRIPTION_Y].Get());
    fn.line(3);
    const Value rest = fn.self[var::UI_CONTAINER_Y];
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), ease, kListDelay, kSlideSeconds, ZK_STR("mUIContainerY"),
            rest + kRise, rest, fn.method(zkc_Method_SponsorState_OnTweenFinished));
    fn.line(4);
    fn.call(zkc_Script_init_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(5);
    const Value list = fn.self[var::mUIContainer];
    fn.callOn(list, var::AddOption, fn.call(zkc_Script_get_text, ZK_STR("play_ad")),
              fn.method(zkc_Method_SponsorState_StartAd));
    fn.line(6);
    fn.callOn(list, var::Update);
}

// OnUpdate = function() {
//     mElapsed += dt;
//     mUIContainer.offset[1] = mUIContainerY; mUIContainer.Update();
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     if (mIsElementsTweenedIn && !mAdTriggered) {
//         if (inputManager.CheckButtonPressed("up")) mUIContainer.NextOption(-1);
//         else if (inputManager.CheckButtonPressed("down")) mUIContainer.NextOption(1);
//         if (inputManager.CheckButtonPressed("select")) mUIContainer.SelectCurrentOption();
//     }
//     mRunningChar.Update();
// };
ZK_METHOD(SponsorState, OnUpdate) {
    fn.line(2);
    fn.self[var::mElapsed] += zk::global[var::dt].Get();
    fn.line(3);
    const Value list = fn.self[var::mUIContainer];
    zk::On(list)[var::offset][1] = fn.self[var::mUIContainerY].Get();
    fn.callOn(list, var::Update);
    fn.line(4);
    fn.call(zkc_Script_update_basic_buttons, fn.self[var::mLeftButton].Get(), fn.self[var::mRightButton].Get(),
            fn.self[var::mJumpButton].Get(), fn.self[var::mMovementZone].Get());
    fn.line(5);
    if (fn.self[var::mIsElementsTweenedIn].Get() && !fn.self[var::mAdTriggered].Get()) {
        fn.line(6);
        if (Pressed(fn, "up"))
            fn.callOn(list, var::NextOption, -1.0);
        else if (Pressed(fn, "down"))
            fn.line(7), fn.callOn(list, var::NextOption, 1.0);
        fn.line(8);
        if (Pressed(fn, "select")) fn.callOn(list, var::SelectCurrentOption);
    }
    fn.line(10);
    fn.callOn(fn.self[var::mRunningChar].Get(), var::Update);
}

// The heading has eased down: the interstitial is asked for; a desktop
// target with no promotion to stand in ends the break at once.
ZK_METHOD(SponsorState, RequestAd) {
    fn.line(2);
    Post(fn, GameEvent::SHOW_INTERSTITIAL_AD);
    fn.line(3);
    if (fn.call(zkc_Script_is_desktop) && !fn.call(zkc_Script_can_show_internal_ad)) Post(fn, GameEvent::AD_CLOSED);
}

// StartAd = function() {
//     mAdTriggered = true;
//     trigger_event(32, -4);
//     DoTween(self, EaseInOutQuad, 0, 0.25, "mPreAdDuration", mPreAdDuration, 0.5, function() {...});
// };
ZK_METHOD(SponsorState, StartAd) {
    fn.line(2);
    fn.self[var::mAdTriggered] = Value::Bool(true);
    fn.line(3);
    Post(fn, GameEvent::OPTION_SELECTED);
    fn.line(4);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseInOutQuad_code), 0.0,
            kHeadingEaseSeconds, ZK_STR("mPreAdDuration"), fn.self[var::mPreAdDuration].Get(), kHeadingRaiseAtAd,
            fn.method(zkc_Method_SponsorState_RequestAd));
}

// OnTweenFinished = function() { mIsElementsTweenedIn = true; };
ZK_METHOD(SponsorState, OnTweenFinished) {
    fn.line(2);
    fn.self[var::mIsElementsTweenedIn] = Value::Bool(true);
}

// The wipe has covered the screen: the next state in this one's place.
ZK_METHOD(SponsorState, OnCovered) {
    fn.line(2);
    const Value next = fn.call(fun::NewZKCObject, fn.self[var::mNextState].Get(), fn.self[var::mParam].Get());
    fn.callOn(Manager(), var::ChangeState, next);
}

// OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (message.evt == 74) gameStateManager.PushState(new TransitOutState(function() {...}));
// };
ZK_METHOD(SponsorState, OnEvent) {
    const Value message = fn.arg(0);
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, message);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, message);
    fn.line(3);
    if (zk::On(message)[var::evt].Get() == zk::Event(GameEvent::AD_CLOSED))
        fn.callOn(Manager(), var::PushState,
                  zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_SponsorState_OnCovered)));
}

// OnDraw = function() {
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_middle);
//     draw_outline_text_ext_localized(get_text("sponsor"), ...);               (heading, always)
//     if (mElapsed > 0 && !mAdTriggered) draw_outline_text_ext_localized(...);  (prompt)
//     if (!mAdTriggered && mIsElementsTweenedIn && !is_rendering_in_mfi_controller_mode())
//         { mLeftButton.Draw(); mRightButton.Draw(); mJumpButton.Draw(); }
//     if (!mAdTriggered) { mRunningChar.Draw(); mUIContainer.Draw(); }
// };
ZK_METHOD(SponsorState, OnDraw) {
    fn.line(2);
    fn.call(zkc_Script_draw_set_font_localized);
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 1.0);
    const Value t = fn.self[var::mElapsed];
    const Value cx = fn.call(zkc_Script_get_screen_center_x);
    const bool triggered = static_cast<bool>(fn.self[var::mAdTriggered].Get());
    fn.line(3);
    const Value headingY = fn.call(zkc_Script_get_screen_center_y) - fn.self[var::mPreAdDuration].Get() * kHeadingRaise +
                           fn.call(fun::sin, t * 1.75) * 3.0;
    fn.call(zkc_Script_draw_outline_text_ext_localized, cx, headingY, fn.call(zkc_Script_get_text, ZK_STR("sponsor")),
            30.0, 400.0, 0.425, kLightGrey, 1.5);
    fn.line(4);
    if (t > 0.0 && !triggered) {
        const Value promptY =
            fn.self[var::mDescriptionY].Get() + fn.call(fun::sin, t) * 2.0 + fn.call(fun::sin, t * 1.75) * 1.25;
        fn.call(zkc_Script_draw_outline_text_ext_localized, cx, promptY,
                fn.call(zkc_Script_get_text, ZK_STR("sponsor_prompt")), 30.0, 600.0, 0.25, kLightGrey, 1.0);
    }
    if (triggered) return;
    fn.line(6);
    if (fn.self[var::mIsElementsTweenedIn].Get() && !fn.call(zkc_Script_is_rendering_in_mfi_controller_mode)) {
        fn.callOn(fn.self[var::mLeftButton].Get(), var::Draw);
        fn.callOn(fn.self[var::mRightButton].Get(), var::Draw);
        fn.callOn(fn.self[var::mJumpButton].Get(), var::Draw);
    }
    fn.line(8);
    fn.callOn(fn.self[var::mRunningChar].Get(), var::Draw);
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Draw);
}

// OnExit = function() { mUIContainer.Cleanup(); mUIContainer = undefined; mRunningChar = undefined; };
ZK_METHOD(SponsorState, OnExit) {
    fn.line(2);
    fn.callOn(fn.self[var::mUIContainer].Get(), var::Cleanup);
    fn.self[var::mUIContainer] = Value::Undefined();
    fn.self[var::mRunningChar] = Value::Undefined();
}

// function SponsorState(nextState, param = undefined) : GameState() constructor
ZK_CONSTRUCTOR(SponsorState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnRoomStart, zkc_Method_SponsorState_OnRoomStart},
                                               {var::OnEnter, zkc_Method_SponsorState_OnEnter},
                                               {var::OnUpdate, zkc_Method_SponsorState_OnUpdate},
                                               {var::OnExit, zkc_Method_SponsorState_OnExit},
                                               {var::OnPause, zkc_Method_SponsorState_Nothing},
                                               {var::OnResume, zkc_Method_SponsorState_Nothing},
                                               {var::OnEvent, zkc_Method_SponsorState_OnEvent},
                                               {var::OnDraw, zkc_Method_SponsorState_OnDraw},
                                               {var::OnTweenFinished, zkc_Method_SponsorState_OnTweenFinished},
                                               {var::StartAd, zkc_Method_SponsorState_StartAd}});
    fn.line(2);
    fn.self[var::mParam] = fn.arg(1);
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mNextState] = fn.arg(0);
    fn.self[var::mAdTriggered] = Value::Bool(false);
    fn.self[var::UI_CONTAINER_Y] = kListRestY;
    fn.line(7);
    fn.self[var::DESCRIPTION_Y] = fn.call(zkc_Script_get_screen_center_y) + 5.0;
    fn.self[var::mDescriptionY] = fn.self[var::DESCRIPTION_Y].Get() + kRise;
    fn.line(9);
    const Value list = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kListWidth, kListHeight);
    fn.self[var::mUIContainer] = list;
    fn.line(10);
    const Value viewHeight = fn.call(zkc_Script_get_screen_bottom) - fn.call(zkc_Script_get_screen_top);
    fn.self[var::mUIContainerY] = viewHeight / 2.0 + zk::On(list)[var::height].Get() / 2.0 + kListBelowGap;
    fn.line(11);
    zk::On(list)[var::vAnchor] = 1.0;
    zk::On(list)[var::hAnchor] = 1.0;
    zk::On(list)[var::offset] = widgets::Array({0.0, fn.self[var::mUIContainerY].Get()});
    fn.line(14);
    fn.self[var::mIsElementsTweenedIn] = Value::Bool(false);
    fn.self[var::mPreAdDuration] = 1.0;
    fn.line(16);
    const Value left = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonLeft, spr::s_ButtonLeftDown);
    const Value right = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonRight, spr::s_ButtonRightDown);
    fn.self[var::mLeftButton] = left;
    fn.self[var::mRightButton] = right;
    fn.self[var::mJumpButton] = zk::New(fn, zkc_Script_UIButton_code, spr::s_ButtonJump, spr::s_ButtonJumpDown);
    fn.self[var::mMovementZone] = zk::New(fn, zkc_Script_MovementInputZone_code, 0.0, 0.0, left, right);
    fn.line(21);
    fn.self[var::mRunningChar] =
        zk::New(fn, zkc_Script_RunningCharacter_code, fn.call(zkc_Script_get_screen_center_y) - kRunnerAbove);
}

// ---- Running character

// Update = function() {
//     mAnimationElapsed += 16 * dt2;
//     mSawElapsed += (720 * dt2 / 800) * get_sawblade_rotation_speed(mSawbladeIdx);
//     x += 50 * (1 + 0.2 * (mNumSaws - 1)) * mDirection * dt2;
//     var tail = x - mDirection * (30 + 20 * (mNumSaws - 1));
//     if (mDirection == 1 ? tail > RIGHT : tail < LEFT) {
//         mDirection = -mDirection;
//         mNumSaws += 1; if (mNumSaws >= 4) mNumSaws = 1;
//     }
// };
ZK_METHOD(RunningCharacter, Update) {
    const Value d = zk::global[var::dt2];
    fn.line(2);
    fn.self[var::mAnimationElapsed] += d * kRunFps;
    fn.line(3);
    fn.self[var::mSawElapsed] +=
        d * kSawTurn / kSawTurnDivisor * fn.call(zkc_Script_get_sawblade_rotation_speed, fn.self[var::mSawbladeIdx].Get());
    const Value saws = fn.self[var::mNumSaws], direction = fn.self[var::mDirection];
    fn.line(4);
    fn.self[var::x] += (1.0 + (saws - 1.0) * kSpeedPerSaw) * kRunSpeed * direction * d;
    fn.line(5);
    const Value tail = fn.self[var::x].Get() - direction * ((saws - 1.0) * kSawGap + kFirstSawGap);
    fn.line(6);
    const bool turn = direction == 1.0 ? tail > fn.self[var::RIGHT].Get() : tail < fn.self[var::LEFT].Get();
    if (!turn) return;
    fn.line(7);
    fn.self[var::mDirection] = -direction;
    fn.line(8);
    fn.self[var::mNumSaws] = saws + 1.0 > kMaxSaws ? Value(1.0) : saws + 1.0;
}

// Draw = function() {
//     draw_sprite_ext(mSprite, floor(mAnimationElapsed) % sprite_get_number(mSprite), x, y, mDirection, 1, 0, c_white, 1);
//     for (var i = 0; i < mNumSaws; i++)
//         draw_sprite_ext(mSawSprite, 0, x - mDirection * (30 + 20 * i), y - 9, mDirection, 1,
//                         -mDirection * mSawElapsed, c_white, 1);
// };
ZK_METHOD(RunningCharacter, Draw) {
    const Value sprite = fn.self[var::mSprite], direction = fn.self[var::mDirection];
    const Value x = fn.self[var::x], y = fn.self[var::y];
    fn.line(2);
    const Value frame = fn.call(fun::floor, fn.self[var::mAnimationElapsed].Get()) % fn.call(fun::sprite_get_number, sprite);
    fn.call(fun::draw_sprite_ext, sprite, frame, x, y, direction, 1.0, 0.0, c_white, 1.0);
    fn.line(3);
    const Value saws = fn.self[var::mNumSaws];
    for (double i = 0; Value(i) < saws; ++i)
        fn.line(4), fn.call(fun::draw_sprite_ext, fn.self[var::mSawSprite].Get(), 0.0,
                            x - direction * (kFirstSawGap + kSawGap * i), y - kSawLift, direction, 1.0,
                            -direction * fn.self[var::mSawElapsed].Get(), c_white, 1.0);
}

// function RunningCharacter(lineY) constructor {
//     LEFT = get_screen_left() - 20; RIGHT = get_screen_right() + 20;
//     mDirection = 1; mNumSaws = 1; x = LEFT; y = lineY;
//     var index = saveData.characterIndex == -1 ? character_get_random_unlocked() : saveData.characterIndex;
//     mSprite = asset_get_index("s_" + characters[index][0] + "Run");
//     mAnimationElapsed = 0; mSawElapsed = 0;
//     mSawbladeIdx = saveData.sawbladeIndex; mSawSprite = get_sawblade_sprite(mSawbladeIdx);
//     if (mSawSprite == -4) { mSawbladeIdx = sawblade_get_random_unlocked(); mSawSprite = get_sawblade_sprite(mSawbladeIdx); }
// }
ZK_CONSTRUCTOR(RunningCharacter) {
    fn.constructor({{var::Update, zkc_Method_RunningCharacter_Update}, {var::Draw, zkc_Method_RunningCharacter_Draw}});
    fn.line(2);
    fn.self[var::LEFT] = fn.call(zkc_Script_get_screen_left) - kTurnMargin;
    fn.self[var::RIGHT] = fn.call(zkc_Script_get_screen_right) + kTurnMargin;
    fn.line(3);
    fn.self[var::mDirection] = 1.0;
    fn.self[var::mNumSaws] = 1.0;
    fn.self[var::x] = fn.self[var::LEFT].Get();
    fn.self[var::y] = fn.arg(0);
    fn.line(5);
    const Value record = Save();
    const auto save = zk::On(record);
    Value index = save[var::characterIndex];
    if (index == -1.0) index = fn.call(zkc_Script_character_get_random_unlocked);
    fn.line(6);
    const Value key = zk::At(zk::At(zk::global[var::characters].Get(), index.Int()), 0);
    fn.self[var::mSprite] = fn.call(fun::asset_get_index, ZK_STR("s_") + key + ZK_STR("Run"));
    fn.line(7);
    fn.self[var::mAnimationElapsed] = 0.0;
    fn.self[var::mSawElapsed] = 0.0;
    fn.line(8);
    fn.self[var::mSawbladeIdx] = save[var::sawbladeIndex].Get();
    fn.self[var::mSawSprite] = fn.call(zkc_Script_get_sawblade_sprite, fn.self[var::mSawbladeIdx].Get());
    fn.line(9);
    if (fn.self[var::mSawSprite].Get() == noone) {
        fn.self[var::mSawbladeIdx] = fn.call(zkc_Script_sawblade_get_random_unlocked);
        fn.self[var::mSawSprite] = fn.call(zkc_Script_get_sawblade_sprite, fn.self[var::mSawbladeIdx].Get());
    }
}
