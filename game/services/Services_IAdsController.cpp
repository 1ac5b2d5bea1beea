// The ads controller interface: thirteen methods through which the ad
// controller object drives an ad service. Each default does nothing; the two
// readiness questions answer false. Implementations run this constructor
// first and then assign their own methods over the defaults.
#include "framework/Framework.h"

ZK_VARIABLE(IAdsController)
ZK_VARIABLE(Init)
ZK_VARIABLE(LoadInterstitial)
ZK_VARIABLE(LoadRewarded)
ZK_VARIABLE(AsyncUpdate)
ZK_VARIABLE(ShowInterstitial)
ZK_VARIABLE(ShowRewarded)
ZK_VARIABLE(IsInterstitialLoaded)
ZK_VARIABLE(IsRewardedLoaded)
ZK_VARIABLE(OnInterstitialClosed)
ZK_VARIABLE(OnRewardedClosed)
ZK_VARIABLE(ShouldShowConsent)
ZK_VARIABLE(ShowConsent)
ZK_VARIABLE(UseTestAds)

ZK_METHOD(IAdsController, Nothing) {}
ZK_METHOD(IAdsController, NotLoaded) { fn.ret(zk::Value::Bool(false)); }

ZK_CONSTRUCTOR(IAdsController) {
    fn.constructor();
    const zk::Value nothing = fn.method(zkc_Method_IAdsController_Nothing);
    const zk::Value notLoaded = fn.method(zkc_Method_IAdsController_NotLoaded);
    fn.self[var::Init] = nothing;
    fn.self[var::LoadInterstitial] = nothing;
    fn.self[var::LoadRewarded] = nothing;
    fn.self[var::AsyncUpdate] = nothing;
    fn.self[var::ShowInterstitial] = nothing;
    fn.self[var::ShowRewarded] = nothing;
    fn.self[var::IsInterstitialLoaded] = notLoaded;
    fn.self[var::IsRewardedLoaded] = notLoaded;
    fn.self[var::OnInterstitialClosed] = nothing;
    fn.self[var::OnRewardedClosed] = nothing;
    fn.self[var::ShouldShowConsent] = nothing;
    fn.self[var::ShowConsent] = nothing;
    fn.self[var::UseTestAds] = nothing;
}

// The unit's global code: the constructor under its global name.
ZK_GLOBAL_SCRIPT(IAdsController) {
    fn.line(1);
    zk::global[var::IAdsController] = zk::MakeMethod(zkc_Script_IAdsController);
}
