// `NotSignedInState`, a short notice: the game dimmed and one localised
// message ("not_signed_in" unless another key is given) rising into the
// middle of the view, for two seconds of unscaled time; then it pops itself.
#include "effects/Effects.h"
#include "framework/Framework.h"
#include "services/Services.h"
#include "tween/Tween.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(NotSignedInState)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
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
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)

ZK_DECLARE_SCRIPT(DoTween);

using zk::Value;

namespace {
constexpr double kTextColour = 3163848;   // red 0xC8, green 0x46, blue 0x30
constexpr double kDimColour = 1710618;    // 0x1A1A1A
constexpr double kShownSeconds = 2;
}  // namespace

ZK_METHOD(NotSignedInState, Nothing) {}

// OnEnter = function() {
//     trigger_event(58, -4);
//     DoTween(self, EaseOutBack, 0, 0.25, "mTextY", mTextY, -24);
//     mText.Update();
// };
ZK_METHOD(NotSignedInState, OnEnter) {
    Post(fn, GameEvent::NOT_SIGNED_IN);
    fn.call(zkc_Script_DoTween, fn.self.AsValue(), zk::FunctionRef(zkc_Script_EaseOutBack_code), 0.0, 0.25,
            ZK_STR("mTextY"), fn.self[var::mTextY].Get(), -24.0);
    fn.callOn(fn.self[var::mText].Get(), var::Update);
}

// OnUpdate = function() {
//     mText.offset[1] = mTextY; mText.Update();
//     mElapsed += dt2;
//     if (mElapsed >= 2) gameStateManager.PopState();
// };
ZK_METHOD(NotSignedInState, OnUpdate) {
    const Value text = fn.self[var::mText];
    zk::On(text)[var::offset][1] = fn.self[var::mTextY].Get();
    fn.callOn(text, var::Update);
    fn.self[var::mElapsed] += zk::global[var::dt2].Get();
    if (fn.self[var::mElapsed].Get() >= kShownSeconds) fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState);
}

// OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); };
ZK_METHOD(NotSignedInState, OnEvent) {
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, fn.arg(0));
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, fn.arg(0));
}

// OnDraw = function() { draw_fullscreen_quad(0x1A1A1A, 0.9); mText.Draw(); };
ZK_METHOD(NotSignedInState, OnDraw) {
    fn.call(zkc_Script_draw_fullscreen_quad, kDimColour, 0.9);
    fn.callOn(fn.self[var::mText].Get(), var::Draw);
}

// function NotSignedInState(key = "not_signed_in") : GameState() constructor {
//     mElapsed = 0;
//     mText = new UIText(get_text(key), 0.65, 1, 1, true);
//     mText.hAnchor = int64(1); mText.vAnchor = int64(1); mText.mColor = 3163848;
//     mTextY = 30;
// }
ZK_CONSTRUCTOR(NotSignedInState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_NotSignedInState_OnEnter},
                                               {var::OnUpdate, zkc_Method_NotSignedInState_OnUpdate},
                                               {var::OnExit, zkc_Method_NotSignedInState_Nothing},
                                               {var::OnPause, zkc_Method_NotSignedInState_Nothing},
                                               {var::OnResume, zkc_Method_NotSignedInState_Nothing},
                                               {var::OnEvent, zkc_Method_NotSignedInState_OnEvent},
                                               {var::OnDraw, zkc_Method_NotSignedInState_OnDraw}});
    const Value key = fn.arg(0).Kind() == KIND_UNDEFINED ? Value(ZK_STR("not_signed_in")) : fn.arg(0);
    fn.self[var::mElapsed] = 0.0;
    const Value text =
        zk::New(fn, zkc_Script_UIText_code, fn.call(zkc_Script_get_text, key), 0.65, 1.0, 1.0, Value::Bool(true));
    fn.self[var::mText] = text;
    zk::On(text)[var::hAnchor] = zk::Int64(1);
    zk::On(text)[var::vAnchor] = zk::Int64(1);
    zk::On(text)[var::mColor] = kTextColour;
    fn.self[var::mTextY] = 30.0;
}

// The unit's global code: the constructor under its global name.
ZK_GLOBAL_SCRIPT(NotSignedInState) {
    fn.line(1);
    zk::global[var::NotSignedInState] = zk::MakeMethod(zkc_Script_NotSignedInState);
}
