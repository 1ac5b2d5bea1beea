// `SigningInState`, the wait for the game service's sign-in before play:
// the game dimmed and "signing_in" rising into view, for at least half a
// second of unscaled time and until the service has answered its sign-in
// request. Then play starts as the mode selection starts it (bus events 28
// and 3), and under the wipe this screen and the one beneath it give way to
// the first tutorial step, or to the round for a player who has played it.
#include "effects/Effects.h"
#include "framework/Framework.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(SigningInState)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(leaderboard)
ZK_VARIABLE(saveData)
ZK_VARIABLE(playedTutorial)
ZK_VARIABLE(signInPrompted)
ZK_VARIABLE(dt2)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mText)
ZK_VARIABLE(mTextY)
ZK_VARIABLE(mColor)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(Update)
ZK_VARIABLE(Draw)
ZK_VARIABLE(PopState)
ZK_VARIABLE(PushState)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)

ZK_DECLARE_SCRIPT(DoTween);
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(GamePlayState);
ZK_DECLARE_SCRIPT(Tutorial1State);

using zk::Value;

namespace {
constexpr double kTextColour = 3163848;  // red 0xC8, green 0x46, blue 0x30
constexpr double kDimColour = 1710618;   // 0x1A1A1A
constexpr double kMinSeconds = 0.5;
Value Manager() { return zk::global[var::gameStateManager]; }
}  // namespace

ZK_METHOD(SigningInState, Nothing) {}

// OnEnter = function() { DoTween(self, EaseOutBack, 0, 0.25, "mTextY", mTextY, -24); mText.Update(); };
ZK_METHOD(SigningInState, OnEnter) {
    fn.line(2);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0, 0.25,
            ZK_STR("mTextY"), fn.self[var::mTextY].Get(), -24.0);
    fn.line(3);
    fn.callOn(fn.self[var::mText].Get(), var::Update);
}

// The wipe has covered the screen (the transition is off the stack): this
// screen and the one beneath it leave, and play starts.
ZK_METHOD(SigningInState, OnCovered) {
    fn.line(2);
    fn.callOn(Manager(), var::PopState);
    fn.callOn(Manager(), var::PopState);
    fn.line(3);
    const bool played = static_cast<bool>(zk::On(zk::global[var::saveData].Get())[var::playedTutorial].Get());
    fn.callOn(Manager(), var::ChangeState,
              zk::New(fn, played ? zkc_Script_GamePlayState_code : zkc_Script_Tutorial1State_code));
}

// OnUpdate = function() {
//     mText.offset[1] = mTextY; mText.Update();
//     mElapsed += dt2;
//     if (mElapsed >= 0.5 && leaderboard.signInPrompted) {
//         trigger_event(28, -4); trigger_event(3, -4);
//         gameStateManager.PushState(new TransitOutState(function() {...}));
//     }
// };
ZK_METHOD(SigningInState, OnUpdate) {
    fn.line(2);
    const Value text = fn.self[var::mText];
    zk::On(text)[var::offset][1] = fn.self[var::mTextY].Get();
    fn.callOn(text, var::Update);
    fn.line(3);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    fn.line(4);
    if (!(fn.self[var::mElapsed].Get() >= kMinSeconds)) return;
    if (!zk::On(zk::global[var::leaderboard].Get())[var::signInPrompted].Get()) return;
    fn.line(5);
    Post(fn, GameEvent::TRANSITION_STARTED);
    Post(fn, GameEvent::LEAVING_MENUS);
    fn.line(6);
    fn.callOn(Manager(), var::PushState,
              zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_SigningInState_OnCovered)));
}

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(SigningInState, OnEvent) {
    fn.line(2);
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
}

// OnDraw = function() { draw_fullscreen_quad(0x1A1A1A, 0.9); mText.Draw(); };
ZK_METHOD(SigningInState, OnDraw) {
    fn.line(2);
    fn.call(zkc_Script_draw_fullscreen_quad, kDimColour, 0.9);
    fn.callOn(fn.self[var::mText].Get(), var::Draw);
}

// function SigningInState() : GameState() constructor {
//     mElapsed = 0;
//     mText = new UIText(get_text("signing_in"), 0.65, 1, 1);
//     mText.hAnchor = int64(1); mText.vAnchor = int64(1); mText.mColor = 3163848;
//     mTextY = 30;
// }
ZK_CONSTRUCTOR(SigningInState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_SigningInState_OnEnter},
                                               {var::OnUpdate, zkc_Method_SigningInState_OnUpdate},
                                               {var::OnExit, zkc_Method_SigningInState_Nothing},
                                               {var::OnPause, zkc_Method_SigningInState_Nothing},
                                               {var::OnResume, zkc_Method_SigningInState_Nothing},
                                               {var::OnEvent, zkc_Method_SigningInState_OnEvent},
                                               {var::OnDraw, zkc_Method_SigningInState_OnDraw}});
    fn.line(2);
    fn.self[var::mElapsed] = 0.0;
    fn.line(3);
    const Value text = zk::New(fn, zkc_Script_UIText_code, fn.call(zkc_Script_get_text, ZK_STR("signing_in")), 0.65, 1.0, 1.0);
    fn.self[var::mText] = text;
    fn.line(4);
    zk::On(text)[var::hAnchor] = zk::Int64(1);
    zk::On(text)[var::vAnchor] = zk::Int64(1);
    zk::On(text)[var::mColor] = kTextColour;
    fn.line(5);
    fn.self[var::mTextY] = 30.0;
}

// The unit's global code: the constructor under its global name.
ZK_GLOBAL_SCRIPT(SigningInState) {
    fn.line(1);
    zk::global[var::SigningInState] = zk::MakeMethod(zkc_Script_SigningInState);
}
