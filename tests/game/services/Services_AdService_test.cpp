// The ads end to end with the local ad service answering from a file:
// tracking authorised, consent settled, an interstitial loaded and due
// without a network, shown (sound off) and dismissed (sound back, event 74);
// failed shows ended as closes. And the promotion banner's touches, with the
// touch devices answered from the test's table and the page requests counted.
#include "game/entities/EntitiesTestSupport.h"

#include "Code/Code_Function.h"
#include "Base/Function_Result.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

ZK_DECLARE_SCRIPT(should_show_interstitial_ad);

ZK_VARIABLE(OnEvent)
ZK_VARIABLE(adServiceTestReward)

// The ad controller's reward callback: keeps the flag it is called with.
ZK_SCRIPT(ad_service_test_reward) { zk::global[var::adServiceTestReward] = fn.arg(0); }

// A screen that does nothing, so that the ads run alone.
ZK_METHOD(AdServiceTestState, OnEvent) {}
ZK_CONSTRUCTOR(AdServiceTestState) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEvent, zkc_Method_AdServiceTestState_OnEvent}});
}

namespace {

using namespace entitiestest;

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct AnswersFile {
    testsupport::TempDir dir{"zentrik_ads"};
    std::string path = (dir / "answers.txt").string();
    explicit AnswersFile(const char* text) { std::ofstream(path) << text; }
};

struct HarnessServicesAdService : ::testing::Test {
    AnswersFile answers{
        "tracking_available = 1\n"
        "tracking_status = 1   # authorised\n"
        "consent_status = 1\n"
        "interstitial_loads = ok\n"
        "interstitial_shows = ok fail\n"
        "rewarded_loads = ok\n"
        "rewarded_shows = fail\n"
        "dismiss_frames = 30\n"};
    GameHarness game{{{"ZENTRIK_START_STATE", "AdServiceTestState"},
                      {"ZENTRIK_BUS_LOG", "1"},
                      {"ZENTRIK_AUDIO_DEVICE", "null"},
                      {"ZENTRIK_ADS_ANSWERS", answers.path.c_str()}}};
    Value controller, ads;
    void SetUp() override {
        unsetenv("ZENTRIK_NETWORK");  // no network: only a loaded network ad can be due
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(20);
        ASSERT_EQ(game.Count(obj::o_AdController.index), 1);
        controller = game.Find(obj::o_AdController.index);
        ads = game.Member(controller, "mAdController");
        game.Frames(3);
    }
    double Gain() { return game.Call("audio_get_master_gain", {Value(0.0)}).Real(); }
    size_t Logged(const char* what) { return Occurrences(game.Log(), what); }
    void Post(double evt) { Script(zkc_Script_trigger_event, {Value(evt), Value(-4.0)}); }
};

// The reward of each rewarded ad's end (bus event 76) reaches this global.
void WatchRewards(GameHarness& game, const Value& controller) {
    Set(game, controller, "mRewardCallback",
        game.Call("method", {Value::Undefined(), zk::FunctionRef(zkc_Script_ad_service_test_reward_code)}));
    game.SetGlobal("adServiceTestReward", Value::Undefined());
}

TEST_F(HarnessServicesAdService, AnAnsweredServiceSettlesConsentAndShowsLoadedInterstitialsUntilDismissed) {
    // Tracking authorised: the controller is initialised, consent (status 1)
    // is granted and an interstitial loaded.
    EXPECT_EQ(Logged("AppTrackingTransparency ASYNC: Authorized"), 1u);
    EXPECT_NE(Text(game.Member(ads, "mAppID")), "");
    EXPECT_EQ(game.Member(ads, "consentGranted"), Value::Bool(true));
    EXPECT_EQ(Method(game, ads, "IsInterstitialLoaded"), Value::Bool(true));
    // Each function logs its first call only, however often it is asked.
    EXPECT_EQ(Logged("AdService: AdService_TrackingStatus answers 1"), 1u);
    EXPECT_EQ(Logged("AdService: AdService_InterstitialReady answers 1"), 1u);

    // Due without a network once time and score permit.
    struct Row {
        double elapsed, score;
        bool due;
    } rows[] = {{59.9, 12, false}, {60, 11, false}, {60, 12, true}};
    for (const Row& r : rows) {
        Set(game, controller, "mElapsed", Value(r.elapsed));
        Set(game, controller, "mScore", Value(r.score));
        EXPECT_EQ(static_cast<bool>(Script(zkc_Script_should_show_interstitial_ad)), r.due) << r.elapsed << " " << r.score;
    }

    // The request shows the network ad, not the banner; the sound stays off
    // until the dismissal 30 frames later.
    Post(73);
    game.Frames(2);
    EXPECT_EQ(game.Count(obj::o_InternalAds.index), 0);
    EXPECT_EQ(Gain(), 0);
    game.Frames(25);
    EXPECT_EQ(Gain(), 0);
    EXPECT_EQ(Logged(" event 74 "), 0u);
    game.Frames(6);
    EXPECT_EQ(Gain(), 1);
    EXPECT_EQ(Logged(" event 74 "), 1u);
    EXPECT_EQ(Method(game, ads, "IsInterstitialLoaded"), Value::Bool(false));  // the show used it up
}

TEST_F(HarnessServicesAdService, FailedShowsEndTheAdAsACloseDoes) {
    // The second interstitial show fails: the ad ends at once, sound back.
    Post(73);
    game.Frames(40);
    ASSERT_EQ(Logged(" event 74 "), 1u);
    Method(game, ads, "LoadInterstitial");
    Post(73);
    game.Frames(3);
    EXPECT_EQ(game.Count(obj::o_InternalAds.index), 0);
    EXPECT_EQ(Gain(), 1);
    EXPECT_EQ(Logged(" event 74 "), 2u);
    EXPECT_EQ(Logged(">>>>AdMob_Interstitial_OnShowFailed"), 1u);
    EXPECT_EQ(Method(game, ads, "IsInterstitialLoaded"), Value::Bool(true));  // reloaded

    // A rewarded ad whose show fails ends with no reward.
    WatchRewards(game, controller);
    Set(game, ads, "doRewardedAds", Value::Bool(true));
    Method(game, ads, "LoadRewarded");
    Post(75);
    game.Frames(3);
    EXPECT_EQ(game.Count(obj::o_InternalAds.index), 0);
    EXPECT_EQ(Gain(), 1);
    EXPECT_EQ(Logged(" event 76 "), 1u);
    EXPECT_EQ(game.Global("adServiceTestReward"), Value::Bool(false));
    EXPECT_EQ(Logged(">>>>AdMob_RewardedVideo_OnShowFailed"), 1u);
}

TEST(HarnessServicesAdServiceConsent, AConsentFormIsLoadedShownOnceInTheMenuAndSettlesConsent) {
    // Status 2 asks for the form; once it is shown the status still reads 2,
    // which grants consent.
    AnswersFile answers{"tracking_available = 1\ntracking_status = 1\nconsent_status = 2\ninterstitial_loads = ok\n"};
    GameHarness game{{{"ZENTRIK_START_STATE", "MenuState"},
                      {"ZENTRIK_BUS_LOG", "1"},
                      {"ZENTRIK_ADS_ANSWERS", answers.path.c_str()}},
                     "-noaudio"};
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(40);
    ASSERT_EQ(game.Count(obj::o_AdController.index), 1);
    const Value controller = game.Find(obj::o_AdController.index);
    const Value ads = game.Member(controller, "mAdController");
    EXPECT_EQ(game.Member(controller, "mConsentShown"), Value::Bool(true));
    EXPECT_EQ(Occurrences(game.Log(), " event 77 "), 1u);
    EXPECT_EQ(Occurrences(game.Log(), " event 78 "), 1u);
    EXPECT_EQ(game.Member(ads, "consentLoaded"), Value::Bool(false));
    EXPECT_EQ(game.Member(ads, "consentGranted"), Value::Bool(true));
    EXPECT_EQ(Method(game, ads, "IsInterstitialLoaded"), Value::Bool(true));
}

// ---- The banner's touches

struct Devices {
    double x[5] = {}, y[5] = {};
    bool held[5] = {}, pressed[5] = {};
};
Devices g_devices;
std::vector<std::string> g_opened;

int32_t Device(int argc, RValue* args) {
    const int32_t d = argc > 0 ? static_cast<int32_t>(zk::As(args[0]).Real()) : -1;
    return d >= 0 && d < 5 ? d : -1;
}
void Held(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t d = Device(argc, args);
    Result_SetReal(r, d >= 0 && g_devices.held[d]);
}
void Pressed(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t d = Device(argc, args);
    Result_SetReal(r, d >= 0 && g_devices.pressed[d]);
}
void GuiX(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t d = Device(argc, args);
    Result_SetReal(r, d >= 0 ? g_devices.x[d] : 0);
}
void GuiY(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t d = Device(argc, args);
    Result_SetReal(r, d >= 0 ? g_devices.y[d] : 0);
}
void Open(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    g_opened.push_back(argc > 0 ? Text(zk::As(args[0])) : "");
    Result_SetReal(r, 1);
}
void Replace(const char* name, BuiltinFunction function) {
    int id = -1;
    ASSERT_TRUE(FindFunctionId(name, &id)) << name;
    g_BuiltinFunctions[id].m_function = function;
}

TEST(HarnessServicesBanner, TouchesCloseOnTheButtonOpenThePageOncePerStepAndWaitForTheFade) {
    GameHarness game{{{"ZENTRIK_START_STATE", "AdServiceTestState"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(2);
    Replace("device_mouse_check_button", Held);
    Replace("device_mouse_check_button_pressed", Pressed);
    Replace("device_mouse_x_to_gui", GuiX);
    Replace("device_mouse_y_to_gui", GuiY);
    Replace("url_open", Open);
    UseTestInput(game);
    ASSERT_EQ(game.Count(obj::o_AdController.index), 0);
    game.Frames(20);
    WatchRewards(game, game.Find(obj::o_AdController.index));

    // The close area: the button's sprite at the banner's scale, hanging from
    // the top right corner of the GUI.
    const double gui = game.Call("display_get_gui_width").Real();
    const double scale = gui / game.Call("sprite_get_width", {Value(double(spr::s_AdBanner.index))}).Real();
    const double closeW = game.Call("sprite_get_width", {Value(double(spr::s_AdCloseButton.index))}).Real() * scale;
    const double closeH = game.Call("sprite_get_height", {Value(double(spr::s_AdCloseButton.index))}).Real() * scale;
    const double inX = gui - closeW / 2, inY = closeH / 2, artX = gui / 2, artY = 200;

    struct Touch {
        int device;
        double x, y;
        bool pressed;  // began this step; else held from before
    };
    struct Case {
        const char* what;
        bool faded, rewarded;
        std::vector<Touch> touches;
        bool closed;
        size_t opened;
        const char* key = nullptr;  // pressed in the same step
    } cases[] = {
        {"a press on the button during the fade-in", false, false, {{0, inX, inY, true}}, false, 0},
        {"a press on the artwork during the fade-in", false, false, {{0, artX, artY, true}}, false, 0},
        {"a press on the button", true, false, {{0, inX, inY, true}}, true, 0},
        {"the button's far corner is inside", true, false, {{2, gui - closeW, closeH, true}}, true, 0},
        {"a pixel below it is not", true, false, {{2, gui - closeW, closeH + 1, true}}, false, 1},
        {"the button wins over the artwork pressed first", true, false,
         {{0, artX, artY, true}, {1, inX, inY, true}}, true, 0},
        {"three presses on the artwork open the page once", true, false,
         {{0, artX, artY, true}, {1, artX, 40, true}, {4, 10, 300, true}}, false, 1},
        {"a held touch on the button", true, false, {{0, inX, inY, false}}, false, 0},
        {"a held touch on the artwork", true, false, {{3, artX, artY, false}}, false, 0},
        {"the rewarded banner reports the reward", true, true, {{0, inX, inY, true}}, true, 0},
        {"select with a press on the artwork opens the page", true, false, {{0, artX, artY, true}}, false, 1,
         "select"},
    };
    for (const Case& c : cases) {
        const Value banner = Create(game, obj::o_InternalAds, 0, 0);
        Set(game, banner, "isRewarded", Value::Bool(c.rewarded));
        Set(game, banner, "mAlpha", Value(c.faded ? 1.0 : 0.0));
        const char* end = c.rewarded ? " event 76 " : " event 74 ";
        const size_t closes = Occurrences(game.Log(), end);
        game.SetGlobal("adServiceTestReward", Value::Undefined());
        g_devices = Devices{};
        g_opened.clear();
        for (const Touch& t : c.touches) {
            g_devices.x[t.device] = t.x;
            g_devices.y[t.device] = t.y;
            g_devices.held[t.device] = true;
            g_devices.pressed[t.device] = t.pressed;
        }
        if (c.key != nullptr) TestButtons().pressed = {c.key};
        game.Frames(1);
        TestButtons().pressed = {};
        g_devices = Devices{};
        game.Frames(2);
        EXPECT_EQ(game.Count(obj::o_InternalAds.index), c.closed ? 0 : 1) << c.what;
        EXPECT_EQ(Occurrences(game.Log(), end), closes + c.closed) << c.what;
        if (c.rewarded) { EXPECT_EQ(game.Global("adServiceTestReward"), Value::Bool(true)) << c.what; }
        EXPECT_EQ(g_opened.size(), c.opened) << c.what;
        if (c.opened > 0) { EXPECT_EQ(g_opened[0].rfind("https://", 0), 0u) << c.what; }
        if (!c.closed) game.Call("instance_destroy", {banner});
    }
}

}  // namespace
