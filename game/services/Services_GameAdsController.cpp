// The game's ads controller over the ad service: it hands the service the
// game's identifiers, runs the consent flow, loads and shows interstitial
// and rewarded ads, turns the service's answers (social asynchronous maps
// keyed by "type") into state and bus events, mutes the game while an ad is
// up, and shows the house promotion banner whenever no network ad can be
// shown. The service is the local one: unless a test gives it answers, it
// answers 0 and "" and posts nothing, so every show is the banner.
#include "content/Game_Assets.h"
#include "framework/Framework.h"

#include <array>

// Drives network ads from consent to close. Init passes the identifiers to the service and asks
// for consent info; the answers then arrive one at a time in AsyncUpdate, which updates the
// consent fields, requests loads and reports closed ads on the bus. The show methods turn the
// master gain down to 0 and the two closed handlers turn it back up to 1, so each path that ends a
// network ad has to reach one of them. consentGranted gates loads as well as shows, and
// doRewardedAds gates the loading of rewarded ads.
ZK_VARIABLE(GameAdsController)
ZK_VARIABLE(mAppID)
ZK_VARIABLE(mInterstitialID)
ZK_VARIABLE(mRewardedID)
ZK_VARIABLE(consentLoaded)
ZK_VARIABLE(shouldReward)
ZK_VARIABLE(consentGranted)
ZK_VARIABLE(consentType)
ZK_VARIABLE(doRewardedAds)
ZK_VARIABLE(attAuthorized)
ZK_VARIABLE(isRewarded)
ZK_VARIABLE(reward)
ZK_VARIABLE(Init)
ZK_VARIABLE(LoadInterstitial)
ZK_VARIABLE(LoadRewarded)
ZK_VARIABLE(UpdateConsent)
ZK_VARIABLE(AsyncUpdate)
ZK_VARIABLE(ShowInterstitial)
ZK_VARIABLE(ShowRewarded)
ZK_VARIABLE(IsInterstitialLoaded)
ZK_VARIABLE(IsRewardedLoaded)
ZK_VARIABLE(OnInterstitialClosed)
ZK_VARIABLE(OnRewardedClosed)
ZK_VARIABLE(ShowConsent)
ZK_VARIABLE(ShouldShowConsent)
ZK_VARIABLE(UseTestAds)
ZK_FUNCTION(show_debug_message)
ZK_FUNCTION(audio_master_gain)
ZK_FUNCTION(ds_map_exists)
ZK_FUNCTION(ds_map_find_value)
ZK_FUNCTION(json_encode)
ZK_FUNCTION(string)
ZK_FUNCTION(AdService_Initialise)
ZK_FUNCTION(AdService_RequestConsentInfo)
ZK_FUNCTION(AdService_SetInterstitialUnit)
ZK_FUNCTION(AdService_SetRewardedUnit)
ZK_FUNCTION(AdService_LoadInterstitial)
ZK_FUNCTION(AdService_LoadRewarded)
ZK_FUNCTION(AdService_ConsentStatus)
ZK_FUNCTION(AdService_ConsentType)
ZK_FUNCTION(AdService_LoadConsentForm)
ZK_FUNCTION(AdService_ShowConsentForm)
ZK_FUNCTION(AdService_ShowInterstitial)
ZK_FUNCTION(AdService_ShowRewarded)
ZK_FUNCTION(AdService_InterstitialReady)
ZK_FUNCTION(AdService_RewardedReady)
ZK_FUNCTION(AdService_UseTestAds)
ZK_DECLARE_SCRIPT(IAdsController);
ZK_DECLARE_SCRIPT(is_desktop);

namespace {
using zk::Value;

void Log(const zk::Call& fn, const Value& text) { fn.call(fun::show_debug_message, text); }
// Reads a field of the current instance by its truth value, so it suits the flags but not
// consentType, whose starting value is -1.
bool Is(const zk::Call& fn, const zk::VariableName& name) { return static_cast<bool>(fn.self[name].Get()); }

// The answers the service posts, in the order AsyncUpdate tests them.
constexpr std::array<const char*, 20> kTypes = {
    "AdMob_Consent_OnRequestInfoUpdated", "AdMob_Consent_OnRequestInfoUpdateFailed",
    "AdMob_Consent_OnLoaded",             "AdMob_Consent_OnLoadFailed",
    "AdMob_Consent_OnShown",              "AdMob_Consent_OnShowFailed",
    "AdMob_OnInitialized",                "AdMob_Banner_OnLoaded",
    "AdMob_Banner_OnLoadFailed",          "AdMob_Interstitial_OnLoaded",
    "AdMob_Interstitial_OnLoadFailed",    "AdMob_Interstitial_OnFullyShown",
    "AdMob_Interstitial_OnShowFailed",    "AdMob_Interstitial_OnDismissed",
    "AdMob_RewardedVideo_OnLoaded",       "AdMob_RewardedVideo_OnLoadFailed",
    "AdMob_RewardedVideo_OnFullyShown",   "AdMob_RewardedVideo_OnShowFailed",
    "AdMob_RewardedVideo_OnDismissed",    "AdMob_RewardedVideo_OnReward"};
}  // namespace

// doRewardedAds must be set before this runs: the rewarded identifier is stored in either case,
// but it is handed to the service only if the flag is on at this moment. Nothing is loaded here;
// the first loads wait for the consent answer in AsyncUpdate.
ZK_METHOD(GameAdsController, Init) {
    fn.self[var::mAppID] = fn.arg(0);
    fn.self[var::mInterstitialID] = fn.arg(1);
    fn.self[var::mRewardedID] = fn.arg(2);
    fn.call(fun::AdService_Initialise);
    fn.call(fun::AdService_RequestConsentInfo, 3.0);
    fn.call(fun::AdService_SetInterstitialUnit, fn.self[var::mInterstitialID].Get());
    if (Is(fn, var::doRewardedAds)) fn.call(fun::AdService_SetRewardedUnit, fn.self[var::mRewardedID].Get());
}

ZK_METHOD(GameAdsController, LoadInterstitial) {
    // Without consent the request is dropped, not queued. AsyncUpdate therefore asks again once
    // consent has been granted.
    if (!Is(fn, var::consentGranted)) return;
    Log(fn, ZK_STR(">>>>>>>Load Interstitial"));
    fn.call(fun::AdService_LoadInterstitial);
}

ZK_METHOD(GameAdsController, LoadRewarded) {
    // Both flags are tested here, which lets OnRewardedClosed call this without a check of its
    // own.
    if (!Is(fn, var::doRewardedAds) || !Is(fn, var::consentGranted)) return;
    Log(fn, ZK_STR(">>>>>>>Load Rewarded"));
    fn.call(fun::AdService_LoadRewarded);
}

// Status 3 asks for the consent type (1 and 2 grant); any other status grants.
ZK_METHOD(GameAdsController, UpdateConsent) {
    // Examples: status 3 with type 2 grants, status 3 with type 0 refuses, and status 1 grants
    // without asking for a type. In that last case consentType keeps its earlier value, -1 if no
    // type was ever read.
    const Value status = fn.call(fun::AdService_ConsentStatus);
    if (status == 3) {
        const Value type = fn.call(fun::AdService_ConsentType);
        Log(fn, ZK_STR("=====CONSENT TYPE====="));
        Log(fn, ZK_STR(">") + fn.call(fun::string, type));
        fn.self[var::consentType] = type;
        fn.self[var::consentGranted] = Value::Bool(type == 2 || type == 1);
    } else {
        fn.self[var::consentGranted] = Value::Bool(true);
    }
}

ZK_METHOD(GameAdsController, AsyncUpdate) {
    const bool att = static_cast<bool>(zk::global[var::attAuthorized].Get());
    const Value map = fn.arg(0);
    // A map without a "type" key is not an ad answer and is ignored.
    if (!fn.call(fun::ds_map_exists, map, ZK_STR("type"))) return;
    const Value type = fn.call(fun::ds_map_find_value, map, ZK_STR("type"));
    // Stays -1 when no name matches, so an unknown type falls to the default case and changes
    // nothing.
    int row = -1;
    for (size_t i = 0; i < kTypes.size() && row < 0; ++i)
        if (type == Value::String(kTypes[i])) row = static_cast<int>(i);
    const bool rewarded = Is(fn, var::doRewardedAds);
    // The case numbers are positions in kTypes, counted from 0, so inserting or reordering names
    // there means renumbering the cases here. For example "AdMob_Interstitial_OnDismissed" is the
    // fourteenth name and so case 13. Names without a case, such as row 9, are recognised but need
    // no action.
    switch (row) {
    case 0:
        // At status 2 consent is left as it is and the form is loaded, provided tracking is
        // authorised; ads are not loaded until the form has been shown. Any other status can be
        // settled at once.
        if (fn.call(fun::AdService_ConsentStatus) == 2) {
            if (att) fn.call(fun::AdService_LoadConsentForm);
        } else {
            fn.callOn(fn.self.AsValue(), var::UpdateConsent);
            // Read again because UpdateConsent has just rewritten it.
            if (Is(fn, var::consentGranted)) {
                fn.callOn(fn.self.AsValue(), var::LoadInterstitial);
                if (rewarded) fn.callOn(fn.self.AsValue(), var::LoadRewarded);
            }
        }
        break;
    // Only marks the form as available. Showing it is left to a caller, which can ask
    // ShouldShowConsent first.
    case 2: fn.self[var::consentLoaded] = Value::Bool(true); break;
    case 4:
        // Cleared so that ShouldShowConsent does not offer the same form again.
        fn.self[var::consentLoaded] = Value::Bool(false);
        // Posted before UpdateConsent, so a listener that runs inside the post still sees the
        // consent values from before the form.
        Post(fn, GameEvent::CONSENT_LOADED);
        fn.callOn(fn.self.AsValue(), var::UpdateConsent);
        if (Is(fn, var::consentGranted)) {
            // Consent may have been granted before the form was shown, so an ad can be ready
            // already; a load is requested only when none is.
            if (!fn.callOn(fn.self.AsValue(), var::IsInterstitialLoaded))
                fn.callOn(fn.self.AsValue(), var::LoadInterstitial);
            if (rewarded && !fn.callOn(fn.self.AsValue(), var::IsRewardedLoaded))
                fn.callOn(fn.self.AsValue(), var::LoadRewarded);
        }
        break;
    case 10:
    case 15:
        // Two cases share this body, and row picks the matching name. It is 10 or 15 here, so the
        // index is within the array.
        Log(fn, ZK_STR(">>>>") + Value::String(kTypes[row]));
        Log(fn, ZK_STR(">>>>>>>>>") + fn.call(fun::json_encode, map));
        break;
    // A failed show reloads, then ends the ad as a close would, so that the
    // game's sound comes back and a screen waiting for the end goes on.
    case 12:
        fn.callOn(fn.self.AsValue(), var::LoadInterstitial);
        Log(fn, ZK_STR(">>>>AdMob_Interstitial_OnShowFailed"));
        fn.callOn(fn.self.AsValue(), var::OnInterstitialClosed);
        break;
    case 17:
        if (rewarded) fn.callOn(fn.self.AsValue(), var::LoadRewarded);
        Log(fn, ZK_STR(">>>>AdMob_RewardedVideo_OnShowFailed"));
        // The reward is false whatever shouldReward holds: an ad that could not be shown earns
        // nothing.
        fn.callOn(fn.self.AsValue(), var::OnRewardedClosed, Value::Bool(false));
        break;
    case 13: fn.callOn(fn.self.AsValue(), var::OnInterstitialClosed); break;
    case 18:
        // Passes on what row 19 recorded. The reward answer has to come before the dismissal to
        // count, since the flag is read at this point.
        fn.callOn(fn.self.AsValue(), var::OnRewardedClosed, fn.self[var::shouldReward].Get());
        if (rewarded) fn.callOn(fn.self.AsValue(), var::LoadRewarded);
        break;
    // Only remembered here; the game hears of the reward when the ad is dismissed, through
    // OnRewardedClosed.
    case 19: fn.self[var::shouldReward] = Value::Bool(true); break;
    default: break;
    }
}

ZK_METHOD(GameAdsController, ShowInterstitial) {
    Log(fn, ZK_STR(">>>>ShowInterstitial"));
    // Muted before the choice below, so the sound is off for the network ad and the house banner
    // alike.
    fn.call(fun::audio_master_gain, 0.0);
    if (Is(fn, var::consentGranted) && fn.callOn(fn.self.AsValue(), var::IsInterstitialLoaded))
        fn.call(fun::AdService_ShowInterstitial);
    else fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_InternalAds);
}

ZK_METHOD(GameAdsController, ShowRewarded) {
    Log(fn, ZK_STR(">>>>ShowRewarded"));
    // Cleared for each show, so that a reward earned in an earlier ad cannot be paid out again
    // when this one closes.
    fn.self[var::shouldReward] = Value::Bool(false);
    fn.call(fun::audio_master_gain, 0.0);
    if (Is(fn, var::consentGranted) && fn.callOn(fn.self.AsValue(), var::IsRewardedLoaded)) {
        fn.call(fun::AdService_ShowRewarded);
    } else {
        const Value banner = fn.call(zkc_Script_instance_create, 0.0, 0.0, obj::o_InternalAds);
        // Marks the banner as standing in for a rewarded ad; the one created by ShowInterstitial
        // is left unmarked.
        zk::On(banner)[var::isRewarded] = Value::Bool(true);
    }
}

// Ready when the service says so, or on a desktop build with consent.
ZK_METHOD(GameAdsController, IsInterstitialLoaded) {
    // The service is asked on each call and nothing is cached. The desktop test runs only if the
    // service answers 0.
    const bool ready = fn.call(fun::AdService_InterstitialReady) != 0 || (fn.call(zkc_Script_is_desktop) && Is(fn, var::consentGranted));
    fn.ret(Value::Bool(ready));
}
ZK_METHOD(GameAdsController, IsRewardedLoaded) {
    const bool ready = fn.call(fun::AdService_RewardedReady) != 0 || (fn.call(zkc_Script_is_desktop) && Is(fn, var::consentGranted));
    fn.ret(Value::Bool(ready));
}

ZK_METHOD(GameAdsController, OnInterstitialClosed) {
    Log(fn, ZK_STR(">>>>>>>Interstitial Closed"));
    // Sound is restored before the event goes out, so listeners that run inside the post already
    // have it back.
    fn.call(fun::audio_master_gain, 1.0);
    Post(fn, GameEvent::AD_CLOSED);
}

ZK_METHOD(GameAdsController, OnRewardedClosed) {
    Log(fn, ZK_STR(">>>>>>>Rewarded Closed"));
    fn.call(fun::audio_master_gain, 1.0);
    // The argument travels as the event's reward field: the shouldReward flag after a dismissal,
    // false after a failed show.
    Post(fn, GameEvent::REWARDED_AD_CLOSED, zk::Struct{{var::reward, fn.arg(0)}});
    // Requests the next rewarded ad once listeners have been told.
    fn.callOn(fn.self.AsValue(), var::LoadRewarded);
}

ZK_METHOD(GameAdsController, ShowConsent) { fn.call(fun::AdService_ShowConsentForm); }
ZK_METHOD(GameAdsController, ShouldShowConsent) {
    // Both must hold: a form has loaded and not been shown since, and tracking is authorised.
    fn.ret(Value::Bool(Is(fn, var::consentLoaded) && zk::global[var::attAuthorized].Get()));
}
ZK_METHOD(GameAdsController, UseTestAds) { fn.call(fun::AdService_UseTestAds); }

ZK_CONSTRUCTOR(GameAdsController) {
    // The parent constructor goes first, so the fields and methods assigned below replace any it
    // set under the same names.
    fn.constructor(zkc_Script_IAdsController_code, {});
    fn.self[var::mAppID] = ZK_STR("");
    fn.self[var::mInterstitialID] = ZK_STR("");
    fn.self[var::mRewardedID] = ZK_STR("");
    fn.self[var::consentLoaded] = Value::Bool(false);
    fn.self[var::shouldReward] = Value::Bool(false);
    // A desktop build starts with consent granted, so loads and shows pass the gate before any
    // answer arrives. Elsewhere it starts refused and waits for UpdateConsent.
    fn.self[var::consentGranted] = Value::Bool(static_cast<bool>(fn.call(zkc_Script_is_desktop)));
    // Matches neither granting type, 1 or 2, so it reads as no type received yet.
    fn.self[var::consentType] = -1.0;
    // Rewarded loads are skipped until outside code turns this on.
    fn.self[var::doRewardedAds] = Value::Bool(false);
    fn.self[var::Init] = fn.method(zkc_Method_GameAdsController_Init);
    fn.self[var::LoadInterstitial] = fn.method(zkc_Method_GameAdsController_LoadInterstitial);
    fn.self[var::LoadRewarded] = fn.method(zkc_Method_GameAdsController_LoadRewarded);
    fn.self[var::UpdateConsent] = fn.method(zkc_Method_GameAdsController_UpdateConsent);
    fn.self[var::AsyncUpdate] = fn.method(zkc_Method_GameAdsController_AsyncUpdate);
    fn.self[var::ShowInterstitial] = fn.method(zkc_Method_GameAdsController_ShowInterstitial);
    fn.self[var::ShowRewarded] = fn.method(zkc_Method_GameAdsController_ShowRewarded);
    fn.self[var::IsInterstitialLoaded] = fn.method(zkc_Method_GameAdsController_IsInterstitialLoaded);
    fn.self[var::IsRewardedLoaded] = fn.method(zkc_Method_GameAdsController_IsRewardedLoaded);
    fn.self[var::OnInterstitialClosed] = fn.method(zkc_Method_GameAdsController_OnInterstitialClosed);
    fn.self[var::OnRewardedClosed] = fn.method(zkc_Method_GameAdsController_OnRewardedClosed);
    fn.self[var::ShowConsent] = fn.method(zkc_Method_GameAdsController_ShowConsent);
    fn.self[var::ShouldShowConsent] = fn.method(zkc_Method_GameAdsController_ShouldShowConsent);
    fn.self[var::UseTestAds] = fn.method(zkc_Method_GameAdsController_UseTestAds);
}

// The unit's global code: the constructor under its global name.
ZK_GLOBAL_SCRIPT(GameAdsController) {
    fn.line(1);
    zk::global[var::GameAdsController] = zk::MakeMethod(zkc_Script_GameAdsController);
}
