// The ad break that starts by itself: the heading "sponsor" bobbing above
// the view's centre, an interstitial asked for in the first step past two
// seconds of game time, and on its end (bus event 74) the wipe out to the
// state it was handed.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "widgets/Widgets.h"

// Control passes through the handlers in a chain: the constructor keeps the next state's
// constructor and its argument, the update step counts game time and posts the ad request once,
// and the closing event pushes the transition. The callback given to that transition then builds
// the next state. The elapsed time serves both the wait and the heading's bob.
ZK_VARIABLE(mParam)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mNextState)
ZK_VARIABLE(mAdTriggered)
ZK_VARIABLE(OnRoomStart)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(PushState)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(sfxManager)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(evt)
ZK_VARIABLE(dt)
ZK_FUNCTION(room_goto)
ZK_FUNCTION(draw_set_halign)
ZK_FUNCTION(draw_set_valign)
ZK_FUNCTION(sin)
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(is_desktop);

namespace {
using zk::Value;
// The grey has 0xE3 in all three channels, so it reads the same in red-first or blue-first order.
constexpr double kAdRoom = 6, kWait = 2, kHeadingGrey = 0xE3E3E3;
}  // namespace

ZK_METHOD(SponsorAutoState, Nothing) {}

ZK_METHOD(SponsorAutoState, OnEnter) { fn.call(fun::room_goto, kAdRoom); }

ZK_METHOD(SponsorAutoState, OnUpdate) {
    fn.self[var::mElapsed] += zk::global[var::dt];
    // The comparison is strict: with steps of 0.5 s the fourth reaches 2.0 and does nothing, and
    // the fifth, at 2.5, posts. The time keeps growing afterwards, so the flag is what stops a
    // second request.
    if (fn.self[var::mElapsed].Get().Real() > kWait && !fn.self[var::mAdTriggered].Get()) {
        fn.self[var::mAdTriggered] = Value::Bool(true);
        Post(fn, GameEvent::SHOW_INTERSTITIAL_AD);
        // On the desktop build the closing event follows the request directly, so the break ends
        // without waiting for an ad to report back.
        if (fn.call(zkc_Script_is_desktop)) Post(fn, GameEvent::AD_CLOSED);
    }
}

// The wipe has covered the screen: the next state in this one's place.
ZK_METHOD(SponsorAutoState, OnCovered) {
    // The next state is created only here, so its constructor does not run while the break is
    // still showing.
    const Value next = fn.call(fun::NewZKCObject, fn.self[var::mNextState].Get(), fn.self[var::mParam].Get());
    fn.callOn(zk::global[var::gameStateManager].Get(), var::ChangeState, next);
}

ZK_METHOD(SponsorAutoState, OnEvent) {
    const Value message = fn.arg(0);
    // Both sound managers get each message before the test, the closing event included.
    fn.callOn(zk::global[var::sfxManager].Get(), var::OnEvent, message);
    fn.callOn(zk::global[var::titleMusicManager].Get(), var::OnEvent, message);
    if (zk::On(message)[var::evt].Get() == zk::Event(GameEvent::AD_CLOSED))
        fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState,
                  zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_SponsorAutoState_OnCovered)));
}

ZK_METHOD(SponsorAutoState, OnDraw) {
    fn.call(zkc_Script_draw_set_font_localized);
    fn.call(fun::draw_set_halign, 1.0);
    fn.call(fun::draw_set_valign, 1.0);
    const Value t = fn.self[var::mElapsed].Get();
    const Value y = fn.call(zkc_Script_get_screen_center_y) - 30.0 + fn.call(fun::sin, t * 1.75) * 3.0;
    fn.call(zkc_Script_draw_outline_text_ext_localized, fn.call(zkc_Script_get_screen_center_x), y,
            fn.call(zkc_Script_get_text, ZK_STR("sponsor")), 30.0, 425.0, 0.4, kHeadingGrey, 1.5);
}

ZK_CONSTRUCTOR(SponsorAutoState) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnRoomStart, zkc_Method_SponsorAutoState_Nothing},
                    {var::OnEnter, zkc_Method_SponsorAutoState_OnEnter},
                    {var::OnUpdate, zkc_Method_SponsorAutoState_OnUpdate},
                    {var::OnExit, zkc_Method_SponsorAutoState_Nothing},
                    {var::OnPause, zkc_Method_SponsorAutoState_Nothing},
                    {var::OnResume, zkc_Method_SponsorAutoState_Nothing},
                    {var::OnEvent, zkc_Method_SponsorAutoState_OnEvent},
                    {var::OnDraw, zkc_Method_SponsorAutoState_OnDraw}});
    fn.self[var::mParam] = fn.arg(1);
    fn.self[var::mElapsed] = 0.0;
    // This holds a constructor, not a finished state.
    fn.self[var::mNextState] = fn.arg(0);
    fn.self[var::mAdTriggered] = Value::Bool(false);
}
