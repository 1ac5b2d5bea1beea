// The persistent ad controller object: it asks for tracking authorisation,
// owns the game's ads controller, initialises it once the tracking answer is
// known, shows the consent form once in the menu room, counts the seconds
// spent in the gameplay room, answers the bus's ad requests and decides when
// an interstitial is due (the pacing rule).
#include "content/Game_Assets.h"
#include "framework/Framework.h"

#include <algorithm>

// Drives ads from two directions, the step loop and the message bus. Create settles the first
// tracking flag, builds the controller, binds the methods as instance variables and subscribes.
// From then on Step runs OnUpdate, which polls for the tracking answer until the controller is
// initialised and afterwards handles consent; the controller's mAppID tells these phases apart
// here, in AsyncSocial and in RoomStart. Bus messages enter through OnEvent and pass on to
// OnCustomEvent, which keeps the counters that ShouldShowInterstitial weighs.
ZK_VARIABLE(mRewardCallback)
ZK_VARIABLE(attAuthorized)
ZK_VARIABLE(mAdController)
ZK_VARIABLE(mConsentShown)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(CanShowInterstitial)
ZK_VARIABLE(CanShowRewarded)
ZK_VARIABLE(mElapsed)
ZK_VARIABLE(mScore)
ZK_VARIABLE(mAdShownCount)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnCustomEvent)
ZK_VARIABLE(ShouldShowInterstitial)
ZK_VARIABLE(mAppID)
ZK_VARIABLE(Init)
ZK_VARIABLE(AsyncUpdate)
ZK_VARIABLE(ShowInterstitial)
ZK_VARIABLE(ShowRewarded)
ZK_VARIABLE(IsInterstitialLoaded)
ZK_VARIABLE(IsRewardedLoaded)
ZK_VARIABLE(LoadInterstitial)
ZK_VARIABLE(ShouldShowConsent)
ZK_VARIABLE(ShowConsent)
ZK_VARIABLE(evt)
ZK_VARIABLE(parameters)
ZK_VARIABLE(reward)
ZK_VARIABLE(gameScore)
ZK_VARIABLE(saveData)
ZK_VARIABLE(totalDeaths)
ZK_VARIABLE(dt2)
ZK_BUILTIN_VARIABLE(id)
ZK_BUILTIN_VARIABLE(room)
ZK_BUILTIN_VARIABLE(async_load)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(string)
ZK_FUNCTION(instance_exists)
ZK_FUNCTION(audio_master_gain)
ZK_FUNCTION(AdService_TrackingAvailable)
ZK_FUNCTION(AdService_TrackingStatus)
ZK_FUNCTION(AdService_RequestTracking)
ZK_DECLARE_SCRIPT(GameAdsController);
ZK_DECLARE_SCRIPT(is_desktop);
ZK_DECLARE_SCRIPT(get_app_id);
ZK_DECLARE_SCRIPT(get_interstitial_id);
ZK_DECLARE_SCRIPT(get_rewarded_id);
ZK_DECLARE_SCRIPT(can_show_internal_ad);

namespace {
using zk::Value;
constexpr double kMenuRoom = 3, kGameplayRoom = 1;
// The tracking-authorisation calls (the local ad service answers 0 unless a
// test gives it answers).
Value TrackingAvailable(const zk::Call& fn) { return fn.call(fun::AdService_TrackingAvailable); }
// OnUpdate reads 0 as no answer yet, 1 as authorised and anything else as denied. While it stays 0
// the controller is not initialised.
Value TrackingStatus(const zk::Call& fn) { return fn.call(fun::AdService_TrackingStatus); }
Value Controller(const zk::Call& fn) { return fn.self[var::mAdController].Get(); }
void Log(const zk::Call& fn, const Value& text) { fn.call(fun::show_debug_message, text); }
}  // namespace

// Desktop answers true without asking the controller, so there ShouldShowInterstitial never
// reaches its house banner check.
ZK_METHOD(o_AdController, CanShowInterstitial) {
    if (fn.call(zkc_Script_is_desktop)) return fn.ret(Value::Bool(true));
    fn.ret(Value::Bool(static_cast<bool>(fn.callOn(Controller(fn), var::IsInterstitialLoaded))));
}
ZK_METHOD(o_AdController, CanShowRewarded) {
    if (fn.call(zkc_Script_is_desktop)) return fn.ret(Value::Bool(true));
    fn.ret(Value::Bool(static_cast<bool>(fn.callOn(Controller(fn), var::IsRewardedLoaded))));
}

// The pacing rule is not consulted here: whoever posts SHOW_INTERSTITIAL_AD has already decided.
// Every message, ad-related or not, ends in OnCustomEvent.
ZK_METHOD(o_AdController, OnEvent) {
    const Value message = fn.arg(0);
    const Value evt = zk::On(message)[var::evt].Get();
    const bool desktop = static_cast<bool>(fn.call(zkc_Script_is_desktop));
    if (evt == zk::Event(GameEvent::SHOW_INTERSTITIAL_AD)) {
        fn.callOn(Controller(fn), var::ShowInterstitial);
    } else if (evt == zk::Event(GameEvent::AD_CLOSED)) {
        if (desktop) fn.call(fun::audio_master_gain, 1.0);
    } else if (evt == zk::Event(GameEvent::SHOW_REWARDED_AD)) {
        // A request with no rewarded ad ready is dropped silently: nothing is shown and the reward
        // callback does not run from here.
        if (fn.callOn(fn.self.AsValue(), var::CanShowRewarded)) fn.callOn(Controller(fn), var::ShowRewarded);
    } else if (evt == zk::Event(GameEvent::REWARDED_AD_CLOSED)) {
        if (desktop) fn.call(fun::audio_master_gain, 1.0);
        // Undefined means nobody waits for the reward. The callback stays set after the call, so
        // it runs again at the next close unless it is replaced.
        const Value callback = fn.self[var::mRewardCallback].Get();
        if (callback.Kind() != KIND_UNDEFINED)
            fn.callValue(callback, zk::On(zk::On(message)[var::parameters].Get())[var::reward].Get());
    }
    fn.callOn(fn.self.AsValue(), var::OnCustomEvent, message);
}

ZK_METHOD(o_AdController, OnCustomEvent) {
    const Value parameters = zk::On(fn.arg(0))[var::parameters].Get();
    const Value evt = zk::On(fn.arg(0))[var::evt].Get();
    if (evt == zk::Event(GameEvent::SHOW_INTERSTITIAL_AD)) {
        // The wait restarts at the request, whether or not an ad really appeared, and the count
        // makes the next wait longer. mScore is kept, so the last round's score still counts until
        // another ROUND_OVER.
        fn.self[var::mElapsed] = 0.0;
        fn.self[var::mAdShownCount] += 1;
    } else if (evt == zk::Event(GameEvent::ROUND_OVER)) {
        fn.self[var::mScore] = zk::On(parameters)[var::gameScore].Get();
    }
}

ZK_METHOD(o_AdController, OnUpdate) {
    const Value controller = Controller(fn);
    if (zk::On(controller)[var::mAppID].Get() == ZK_STR("")) {
        // Polled on each step because the player may answer the prompt at any time; this branch
        // ends only when mAppID changes.
        const Value status = TrackingStatus(fn);
        if (status != 0) {
            const bool authorised = status == 1;
            Log(fn, authorised ? ZK_STR("AppTrackingTransparency ASYNC: Authorized")
                               : ZK_STR("AppTrackingTransparency ASYNC: Denied"));
            // Stored before Init, so that code run from Init already sees the player's answer.
            zk::global[var::attAuthorized] = Value::Bool(authorised);
            fn.callOn(controller, var::Init, fn.call(zkc_Script_get_app_id), fn.call(zkc_Script_get_interstitial_id),
                      fn.call(zkc_Script_get_rewarded_id));
        }
    } else if (fn.builtin(var::room).Get() == kMenuRoom && fn.callOn(controller, var::ShouldShowConsent) &&
               !fn.self[var::mConsentShown].Get()) {
        // Posted before the form is requested, so the notice precedes the form.
        Post(fn, GameEvent::CONSENT_SHOWN);
        fn.callOn(controller, var::ShowConsent);
        // The flag lives only as long as this instance, since Create clears it.
        fn.self[var::mConsentShown] = Value::Bool(true);
    }
    // Stands outside the branches above, so play time also counts while the tracking answer is
    // pending.
    if (fn.builtin(var::room).Get() == kGameplayRoom) fn.self[var::mElapsed] += zk::global[var::dt2];
}

// Due after min(60 + 30 x requests, 300) gameplay-room seconds, the last
// round scoring at least 12 (6 once 20 classic rounds have ended), with a
// network ad ready or the house banner allowed.
ZK_METHOD(o_AdController, ShouldShowInterstitial) {
    const double deaths = zk::On(zk::global[var::saveData].Get())[var::totalDeaths].Get().Real();
    // The count is inclusive: 19 deaths still need 12 points, 20 need only 6.
    const double scoreNeeded = deaths >= 20 ? 6 : 12;
    // With 0 requests the wait is 60 s, with 3 it is 150 s, and from 8 on it stays at 300 s.
    const double timeNeeded = std::min(60.0 + 30.0 * fn.self[var::mAdShownCount].Get().Real(), 300.0);
    if (fn.self[var::mElapsed].Get().Real() < timeNeeded) return fn.ret(Value::Bool(false));
    if (fn.self[var::mScore].Get().Real() < scoreNeeded) return fn.ret(Value::Bool(false));
    if (fn.callOn(fn.self.AsValue(), var::CanShowInterstitial)) return fn.ret(Value::Bool(true));
    fn.ret(Value::Bool(static_cast<bool>(fn.call(zkc_Script_can_show_internal_ad))));
}

ZK_EVENT(o_AdController, Create) {
    fn.self[var::mRewardCallback] = Value::Undefined();
    // Stands where no tracking prompt is available; the checks below only ever lower it.
    zk::global[var::attAuthorized] = Value::Bool(true);
    Log(fn, ZK_STR(">>>>>ATTAvail") + fn.call(fun::string, TrackingAvailable(fn)));
    if (TrackingAvailable(fn)) {
        const Value status = TrackingStatus(fn);
        Log(fn, ZK_STR(">>>>STATUS: ") + fn.call(fun::string, status));
        if (status == 0) {
            Log(fn, ZK_STR(">>>>Request ATT"));
            zk::global[var::attAuthorized] = Value::Bool(false);
            fn.call(fun::AdService_RequestTracking);  // ask the player
        } else if (status == 2) {
            // Another nonzero status, such as 3, leaves the flag true here, until OnUpdate's
            // tracking branch sets it to false.
            zk::global[var::attAuthorized] = Value::Bool(false);
        }
    }
    fn.self[var::mAdController] = zk::New(fn, zkc_Script_GameAdsController_code);
    fn.self[var::mConsentShown] = Value::Bool(false);
    fn.self[var::OnEvent] = fn.method(zkc_Method_o_AdController_OnEvent);
    fn.self[var::CanShowInterstitial] = fn.method(zkc_Method_o_AdController_CanShowInterstitial);
    fn.self[var::CanShowRewarded] = fn.method(zkc_Method_o_AdController_CanShowRewarded);
    fn.call(zkc_Script_message_bus_subscribe, fn.builtin(var::id));
    fn.self[var::mElapsed] = 0.0;
    fn.self[var::mScore] = 0.0;
    fn.self[var::mAdShownCount] = 0.0;
    fn.self[var::OnUpdate] = fn.method(zkc_Method_o_AdController_OnUpdate);
    fn.self[var::OnCustomEvent] = fn.method(zkc_Method_o_AdController_OnCustomEvent);
    fn.self[var::ShouldShowInterstitial] = fn.method(zkc_Method_o_AdController_ShouldShowInterstitial);
}

ZK_EVENT(o_AdController, Step) { fn.callOn(fn.self.AsValue(), var::OnUpdate); }

// The async_load map is valid only during this event, so the controller has to read it within the
// call.
ZK_EVENT(o_AdController, AsyncSocial) {
    const Value controller = Controller(fn);
    if (zk::On(controller)[var::mAppID].Get() != ZK_STR(""))
        fn.callOn(controller, var::AsyncUpdate, fn.builtin(var::async_load).Get());
}

// Gives a missing interstitial another load at each room change, but not before the controller is
// initialised.
ZK_EVENT(o_AdController, RoomStart) {
    const Value controller = Controller(fn);
    if (zk::On(controller)[var::mAppID].Get() != ZK_STR("") && !fn.callOn(controller, var::IsInterstitialLoaded))
        fn.callOn(controller, var::LoadInterstitial);
}

// function should_show_interstitial_ad() {
//     return instance_exists(o_AdController) ? o_AdController.ShouldShowInterstitial() : false;
// }
ZK_SCRIPT(should_show_interstitial_ad) {
    // Callers may ask before the controller object exists; the answer is then simply no.
    if (!fn.call(fun::instance_exists, obj::o_AdController)) return fn.ret(Value::Bool(false));
    fn.ret(Value::Bool(static_cast<bool>(fn.callOn(obj::o_AdController.AsValue(), var::ShouldShowInterstitial))));
}
