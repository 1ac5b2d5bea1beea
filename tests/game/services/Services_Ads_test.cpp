// The ads: the interface's defaults, the game's ads controller answering the
// service's maps, the ad controller object's pacing rule and the house-ad
// gate, and the promotion banner closed by its quit key.
#include "game/entities/EntitiesTestSupport.h"

#include <cstdlib>
#include <string>
#include <utility>

ZK_DECLARE_SCRIPT(IAdsController);
ZK_DECLARE_SCRIPT(GameAdsController);
ZK_DECLARE_SCRIPT(can_show_internal_ad);
ZK_DECLARE_SCRIPT(should_show_interstitial_ad);
ZK_DECLARE_SCRIPT(SponsorAutoState);

ZK_VARIABLE(OnEvent)
ZK_VARIABLE(testReward)
ZK_VARIABLE(testArgument)

// The ad controller's reward callback: keeps the flag it is called with.
ZK_SCRIPT(ads_test_reward) { zk::global[var::testReward] = fn.arg(0); }

// A screen that does nothing, so that keys reach only the banner.
ZK_METHOD(TestAdsState, OnEvent) {}
ZK_CONSTRUCTOR(TestAdsState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEvent, zkc_Method_TestAdsState_OnEvent}});
    zk::global[var::testArgument] = fn.arg(0);
}

namespace {

using namespace entitiestest;

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The network answer is read at each question, so a test can switch it.
struct Network {
    explicit Network(const char* value) {
        if (value) setenv("ZENTRIK_NETWORK", value, 1);
        else unsetenv("ZENTRIK_NETWORK");
    }
    ~Network() { unsetenv("ZENTRIK_NETWORK"); }
};

struct HarnessServicesAds : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestAdsState"}, {"ZENTRIK_BUS_LOG", "1"}, {"ZENTRIK_AUDIO_DEVICE", "null"}}};
    Value controller, ads;
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        EXPECT_EQ(game.Count(obj::o_AdController.index), 0);  // made a quarter of a second later
        game.Frames(20);
        ASSERT_EQ(game.Count(obj::o_AdController.index), 1);
        controller = game.Find(obj::o_AdController.index);
        ads = game.Member(controller, "mAdController");
    }
    bool Due() { return static_cast<bool>(Script(zkc_Script_should_show_interstitial_ad)); }
    double Gain() { return game.Call("audio_get_master_gain", {Value(0.0)}).Real(); }
    // The names of the states on the stack, bottom first.
    std::string Stack() {
        const Value states = game.Member(game.Global("gameStateManager"), "mStates");
        std::string names;
        for (int32_t i = 0; i < game.Call("ds_list_size", {states}).Int(); ++i) {
            const Value state = game.Call("ds_list_find_value", {states, Value(double(i))});
            names += Text(game.Call("instanceof", {state})) + " ";
        }
        return names;
    }
    Value Answer(const char* type) {
        Value map = game.Call("ds_map_create");
        if (type) game.Call("ds_map_add", {map, Value::String("type"), Value::String(type)});
        return map;
    }
};

TEST_F(HarnessServicesAds, TheInterfaceDefaultsAnswerNothingAndNotReady) {
    const Value bare = New(zkc_Script_IAdsController_code);
    EXPECT_EQ(Method(game, bare, "IsInterstitialLoaded"), Value::Bool(false));
    EXPECT_EQ(Method(game, bare, "IsRewardedLoaded"), Value::Bool(false));
    EXPECT_EQ(KindOf(Method(game, bare, "ShouldShowConsent")), KIND_UNDEFINED);
    for (const char* name : {"Init", "LoadInterstitial", "ShowInterstitial", "ShowConsent", "UseTestAds"})
        EXPECT_EQ(KindOf(Method(game, bare, name)), KIND_UNDEFINED) << name;
    EXPECT_EQ(game.Count(obj::o_InternalAds.index), 0);
    // The game's controller on this build: never initialised, no consent.
    EXPECT_EQ(Text(game.Member(ads, "mAppID")), "");
    EXPECT_EQ(game.Member(ads, "consentGranted"), Value::Bool(false));
    EXPECT_EQ(game.Member(ads, "consentType").Real(), -1);
}

TEST_F(HarnessServicesAds, ThePacingRuleWeighsRequestsTimeScoreDeathsAndTheGate) {
    Network network("connected");
    struct Row {
        double requests, elapsed, score, deaths;
        bool due;
    };
    const Row rows[] = {
        {0, 59.9, 12, 0, false}, {0, 60, 12, 0, true},   {0, 60, 11, 0, false}, {0, 60, 6, 20, true},
        {0, 60, 5, 20, false},   {1, 89, 12, 0, false},  {1, 90, 12, 0, true},  {7, 269, 12, 0, false},
        {7, 270, 12, 0, true},   {8, 299, 12, 0, false}, {20, 300, 12, 0, true},
    };
    const Value save = game.Global("saveData");
    for (const Row& r : rows) {
        Set(game, controller, "mAdShownCount", Value(r.requests));
        Set(game, controller, "mElapsed", Value(r.elapsed));
        Set(game, controller, "mScore", Value(r.score));
        Set(game, save, "totalDeaths", Value(r.deaths));
        EXPECT_EQ(Due(), r.due) << r.requests << " " << r.elapsed << " " << r.score << " " << r.deaths;
    }
    // Offline with no network ad ready, nothing is due.
    unsetenv("ZENTRIK_NETWORK");
    EXPECT_FALSE(Due());
}

TEST_F(HarnessServicesAds, TheHouseAdGateNeedsTheNetworkAndConsentNeverGrantedOrOfTypeOne) {
    struct Row {
        const char* network;
        bool granted;
        double type;
        bool open;
    };
    const Row rows[] = {{nullptr, false, -1, false}, {"none", true, 1, false}, {"connected", false, -1, true},
                        {"connected", false, 2, true}, {"connected", true, 1, true}, {"connected", true, 2, false},
                        {"connected", true, -1, false}};
    for (const Row& r : rows) {
        Network network(r.network);
        Set(game, ads, "consentGranted", Value::Bool(r.granted));
        Set(game, ads, "consentType", Value(r.type));
        EXPECT_EQ(static_cast<bool>(Script(zkc_Script_can_show_internal_ad)), r.open)
            << (r.network ? r.network : "unset") << " " << r.granted << " " << r.type;
    }
}

TEST_F(HarnessServicesAds, TheServicesAnswersSettleConsentTheRewardAndEndAFailedShow) {
    // Answers before the row table: no type, or an unknown one, change nothing.
    Method(game, ads, "AsyncUpdate", {Answer(nullptr)});
    Method(game, ads, "AsyncUpdate", {Answer("AdMob_Something_Else")});
    EXPECT_EQ(game.Member(ads, "consentGranted"), Value::Bool(false));
    // The consent information: a status other than 2 (here 0) grants consent
    // and loads an interstitial.
    Method(game, ads, "AsyncUpdate", {Answer("AdMob_Consent_OnRequestInfoUpdated")});
    EXPECT_EQ(game.Member(ads, "consentGranted"), Value::Bool(true));
    EXPECT_EQ(Occurrences(game.Log(), ">>>>>>>Load Interstitial"), 1u);
    Method(game, ads, "AsyncUpdate", {Answer("AdMob_Consent_OnLoaded")});
    EXPECT_EQ(game.Member(ads, "consentLoaded"), Value::Bool(true));
    EXPECT_EQ(Method(game, ads, "ShouldShowConsent"), Value::Bool(true));

    // A rewarded ad dismissed before its reward reports none; after it, one.
    Set(game, controller, "mRewardCallback",
        game.Call("method", {Value::Undefined(), zk::FunctionRef(zkc_Script_ads_test_reward_code)}));
    for (const bool rewardFirst : {false, true}) {
        Method(game, ads, "ShowRewarded");  // not ready: the banner stands in
        EXPECT_EQ(Gain(), 0);
        if (rewardFirst) Method(game, ads, "AsyncUpdate", {Answer("AdMob_RewardedVideo_OnReward")});
        Method(game, ads, "AsyncUpdate", {Answer("AdMob_RewardedVideo_OnDismissed")});
        EXPECT_EQ(Gain(), 1);
        game.SetGlobal("testReward", Value::Undefined());
        game.Frames(1);
        EXPECT_EQ(game.Global("testReward"), Value::Bool(rewardFirst));
    }
    EXPECT_EQ(game.Count(obj::o_InternalAds.index), 2);

    // A failed show reloads and ends the ad as a close does.
    game.Call("audio_master_gain", {Value(0.0)});
    const size_t closed = Occurrences(game.Log(), " event 74 ");
    Method(game, ads, "AsyncUpdate", {Answer("AdMob_Interstitial_OnShowFailed")});
    game.Frames(1);
    EXPECT_EQ(Gain(), 1);
    EXPECT_EQ(Occurrences(game.Log(), " event 74 "), closed + 1);
    EXPECT_EQ(Occurrences(game.Log(), ">>>>AdMob_Interstitial_OnShowFailed"), 1u);
}

TEST_F(HarnessServicesAds, AnInterstitialRequestShowsTheBannerWhichOnlyQuitClosesAfterTheFade) {
    UseTestInput(game);
    Set(game, controller, "mElapsed", Value(42.0));
    Script(zkc_Script_trigger_event, {Value(73.0), Value(-4.0)});
    game.Frames(1);
    EXPECT_EQ(game.Count(obj::o_InternalAds.index), 1);
    EXPECT_EQ(Gain(), 0);
    EXPECT_LT(game.Member(controller, "mElapsed").Real(), 0.1);  // the count restarts at the request
    EXPECT_EQ(game.Member(controller, "mAdShownCount").Real(), 1);
    // During the 0.8 s fade-in the keys do nothing.
    TestButtons().pressed = {"quit"};
    game.Frames(20);
    EXPECT_EQ(game.Count(obj::o_InternalAds.index), 1);
    TestButtons().pressed = {};
    game.Frames(40);
    const Value banner = game.Find(obj::o_InternalAds.index);
    EXPECT_EQ(game.Member(banner, "mAlpha").Real(), 1);
    // After it "select" (the jump and confirm keys) leaves it; "quit" closes it.
    for (auto [key, closes] : {std::pair{"select", false}, {"quit", true}}) {
        const size_t closed = Occurrences(game.Log(), " event 74 ");
        TestButtons().pressed = {key};
        game.Frames(2);
        TestButtons().pressed = {};
        EXPECT_EQ(game.Count(obj::o_InternalAds.index), closes ? 0 : 1) << key;
        EXPECT_EQ(Gain(), closes ? 1 : 0) << key;
        EXPECT_EQ(Occurrences(game.Log(), " event 74 "), closed + closes) << key;
    }
    EXPECT_EQ(Occurrences(game.Log(), "Opening URL"), 0u);
}

TEST_F(HarnessServicesAds, TheAutomaticBreakAsksAfterTwoSecondsOfGameTimeAndLeavesWhenTheBannerCloses) {
    UseTestInput(game);
    const Value next = zk::FunctionRef(zkc_Script_TestAdsState_code);
    Method(game, game.Global("gameStateManager"), "ChangeState",
           {New(zkc_Script_SponsorAutoState_code, {next, Value(7.0)})});
    game.Frames(2);
    const Value state = game.Call("ds_list_find_value",
                                  {game.Member(game.Global("gameStateManager"), "mStates"), Value(0.0)});
    // Exactly two seconds are not enough, and paused (dt 0) they stay two.
    game.SetGlobal("testArgument", Value::Undefined());
    Set(game, state, "mElapsed", Value(2.0));
    game.SetGlobal("dt", Value(0.0));
    Method(game, state, "OnUpdate");
    EXPECT_EQ(game.Member(state, "mAdTriggered"), Value::Bool(false));
    game.Frames(3);  // the first step past two seconds asks, once
    EXPECT_EQ(Occurrences(game.Log(), " event 73 "), 1u);
    game.Frames(60);
    EXPECT_EQ(Occurrences(game.Log(), " event 73 "), 1u);
    ASSERT_EQ(game.Count(obj::o_InternalAds.index), 1);
    EXPECT_EQ(Gain(), 0);
    EXPECT_EQ(Stack(), "SponsorAutoState ");
    TestButtons().pressed = {"quit"};
    game.Frames(2);
    TestButtons().pressed = {};
    game.Frames(90);
    EXPECT_EQ(Gain(), 1);
    EXPECT_EQ(game.Count(obj::o_InternalAds.index), 0);
    EXPECT_EQ(Stack(), "TestAdsState ");
    EXPECT_EQ(game.Global("testArgument").Real(), 7);
}

}  // namespace
