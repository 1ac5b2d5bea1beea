// `NotEnoughTicketsState`, the short prompt shown instead of an unlock
// screen when the tickets fall short: the view darkens, the message slides
// into the middle, the page's machine keeps turning beneath, and "select"
// or "quit" closes it once it has slid in. It changes nothing.
#include "content/Game_Assets.h"
#include "customisation/Customisation.h"
#include "effects/Effects.h"
#include "framework/Framework.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(dt)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(mLeftButton)
ZK_VARIABLE(mRightButton)
ZK_VARIABLE(mJumpButton)
ZK_VARIABLE(mMovementZone)
ZK_VARIABLE(mGachapon)
ZK_VARIABLE(mText)
ZK_VARIABLE(mTextY)
ZK_VARIABLE(mIsTweenDone)
ZK_VARIABLE(mAngle)
ZK_VARIABLE(mColor)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(PopState)
ZK_FUNCTION(is_undefined)
ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(EaseOutBack);
ZK_DECLARE_METHOD(NotEnoughTicketsState, OnEnter);
ZK_DECLARE_METHOD(NotEnoughTicketsState, OnUpdate);
ZK_DECLARE_METHOD(NotEnoughTicketsState, Nothing);
ZK_DECLARE_METHOD(NotEnoughTicketsState, OnEvent);
ZK_DECLARE_METHOD(NotEnoughTicketsState, OnDraw);
ZK_DECLARE_METHOD(NotEnoughTicketsState, SlidIn);

using zk::Value;

namespace {
// The message slides from 30 below the middle to 24 above it in 0.25 s;
// its scale and colour (a red).
constexpr double kTextFrom = 30, kTextTo = -24, kSlideSeconds = 0.25, kTextScale = 0.65, kTextColour = 0x3046C8;
// The machine turns 90 degrees a second under the prompt.
constexpr double kTurnSpeed = 90;
// The dark layer: near-black at 90 %.
constexpr double kDark = 0x1A1A1A, kDarkAlpha = 0.9;

}  // namespace

// OnEnter = function() {
//     trigger_event(39, -4);
//     DoTween(self, EaseOutBack, 0, 0.25, "mTextY", mTextY, -24, function() { mIsTweenDone = true; });
//     mText.Update();
// };
ZK_METHOD(NotEnoughTicketsState, OnEnter) {
    fn.line(2);
    Post(fn, GameEvent::NOT_ENOUGH_TICKETS);
    fn.line(3);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0, kSlideSeconds,
            ZK_STR("mTextY"), fn.self[var::mTextY].Get(), kTextTo, fn.method(zkc_Method_NotEnoughTicketsState_SlidIn));
    fn.line(4);
    fn.callOn(fn.self[var::mText].Get(), var::Update);
}

ZK_METHOD(NotEnoughTicketsState, SlidIn) { fn.self[var::mIsTweenDone] = Value::Bool(true); }

// OnUpdate = function() {
//     mGachapon.mAngle += 90 * dt; mGachapon.Update();
//     mText.offset[1] = mTextY; mText.Update();
//     if (mIsTweenDone && (inputManager.CheckButtonPressed("select") || inputManager.CheckButtonPressed("quit")))
//         gameStateManager.PopState();
//     if (mJumpButton != undefined) mJumpButton.Update();
// };
ZK_METHOD(NotEnoughTicketsState, OnUpdate) {
    fn.line(2);
    const Value machine = fn.self[var::mGachapon];
    zk::On(machine)[var::mAngle] += kTurnSpeed * zk::global[var::dt].Get();
    fn.callOn(machine, var::Update);
    fn.line(3);
    const Value text = fn.self[var::mText];
    Value offset = zk::On(text)[var::offset];
    zk::Store(offset, 1, fn.self[var::mTextY].Get());
    zk::On(text)[var::offset] = offset;
    fn.callOn(text, var::Update);
    fn.line(4);
    if (fn.self[var::mIsTweenDone].Get() && (Pressed(fn, "select") || Pressed(fn, "quit"))) {
        fn.line(5);
        fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
    }
    // Also in the step that closes the prompt: a touch on the jump button then still counts.
    fn.line(6);
    const Value jump = fn.self[var::mJumpButton];
    if (!fn.call(fun::is_undefined, jump)) fn.callOn(jump, var::Update);
}

ZK_METHOD(NotEnoughTicketsState, Nothing) {}

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(NotEnoughTicketsState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.line(3);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
}

// OnDraw = function() {
//     draw_fullscreen_quad(0x1A1A1A, 0.9);
//     mText.Draw();
//     if (mJumpButton != undefined) mJumpButton.Draw();
// };
ZK_METHOD(NotEnoughTicketsState, OnDraw) {
    fn.line(2);
    fn.call(zkc_Script_draw_fullscreen_quad, kDark, kDarkAlpha);
    fn.line(3);
    fn.callOn(fn.self[var::mText].Get(), var::Draw);
    fn.line(4);
    const Value jump = fn.self[var::mJumpButton];
    if (!fn.call(fun::is_undefined, jump)) fn.callOn(jump, var::Draw);
}

// function NotEnoughTicketsState(gachapon, left, right, jump, zone) : GameState() constructor {
//     mLeftButton = left; mRightButton = right; mJumpButton = jump; mMovementZone = zone; mGachapon = gachapon;
//     mText = new UIText(get_text("not_enough_tickets"), 0.65, 1, 1, true);
//     mText.hAnchor = 1; mText.vAnchor = 1; mText.mColor = 0x3046C8;
//     mTextY = 30; mIsTweenDone = false;
// }
ZK_CONSTRUCTOR(NotEnoughTicketsState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_NotEnoughTicketsState_OnEnter},
                                               {var::OnUpdate, zkc_Method_NotEnoughTicketsState_OnUpdate},
                                               {var::OnExit, zkc_Method_NotEnoughTicketsState_Nothing},
                                               {var::OnPause, zkc_Method_NotEnoughTicketsState_Nothing},
                                               {var::OnResume, zkc_Method_NotEnoughTicketsState_Nothing},
                                               {var::OnEvent, zkc_Method_NotEnoughTicketsState_OnEvent},
                                               {var::OnDraw, zkc_Method_NotEnoughTicketsState_OnDraw}});
    fn.line(2);
    fn.self[var::mLeftButton] = fn.arg(1);
    fn.self[var::mRightButton] = fn.arg(2);
    fn.self[var::mJumpButton] = fn.arg(3);
    fn.self[var::mMovementZone] = fn.arg(4);
    fn.self[var::mGachapon] = fn.arg(0);
    fn.line(3);
    const Value text = zk::New(fn, zkc_Script_UIText_code, fn.call(zkc_Script_get_text, ZK_STR("not_enough_tickets")), kTextScale,
                               1.0, 1.0, Value::Bool(true));
    fn.self[var::mText] = text;
    fn.line(4);
    zk::On(text)[var::hAnchor] = zk::Int64(1);
    zk::On(text)[var::vAnchor] = zk::Int64(1);
    zk::On(text)[var::mColor] = kTextColour;
    fn.line(5);
    fn.self[var::mTextY] = kTextFrom;
    fn.self[var::mIsTweenDone] = Value::Bool(false);
}
