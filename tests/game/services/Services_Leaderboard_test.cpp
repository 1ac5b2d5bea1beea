// The leaderboard side of the online services: the Game Center service's
// answers, the achievement rules and their batches, the controller's bus
// table (with the offline test service and signed out), and scores and
// achievements reaching the local Game Center store.
#include "game/services/ServicesTestSupport.h"

#include <algorithm>
#include <set>

namespace {

using namespace servicestest;

using HarnessServicesLeaderboard = HarnessServices;

TEST_F(HarnessServicesLeaderboard, GameCenterAnswersBecomeBusEventsAndSignInIsAskedOnce) {
    const Value service = Keep(game, New(zkc_Script_IOSLeaderboard_code));
    struct Case {
        const char* type;
        double success;
        int32_t evt;  // -1: nothing posted
    } cases[] = {{"GameCenter_Leaderboard_Submit", 1, 62},    {"GameCenter_Achievement_Load", 1, 68},
                 {"GameCenter_Achievement_Report", 0, 67},    {"GameCenter_Achievement_ResetAll", 1, -1},
                 {"GameCenter_PresentView_DidFinish", 1, 72}, {"GameCenter_SavedGames_Fetch", 1, -1},
                 {"", 1, -1}};
    for (const Case& c : cases) {
        Messages().clear();
        const Value map = *c.type ? Map({{"type", S(c.type)}, {"success", Value(c.success)}})
                                  : Map({{"success", Value(c.success)}});
        Method(game, service, "OnAsyncEvent", {map});
        game.Frames(1);
        std::vector<int32_t> seen;
        for (const auto& m : Messages())
            if (m.evt >= 60 && m.evt <= 72) seen.push_back(m.evt);
        EXPECT_EQ(seen, c.evt < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.evt}) << c.type;
        if (c.evt >= 60 && c.evt != 72) {
            EXPECT_EQ(Fields(game, MessagesOf(c.evt)[0], {"success"}), c.success ? "1" : "0") << c.type;
        }
    }
    EXPECT_FALSE(static_cast<bool>(game.Member(service, "signInPrompted")));

    // A failed sign-in still ends the prompting; the type's value stays false.
    Messages().clear();
    Method(game, service, "OnAsyncEvent", {Map({{"type", S("GameCenter_Authenticate")}, {"success", Value(0.0)}})});
    game.Frames(1);
    ASSERT_EQ(MessagesOf(60).size(), 1u);
    EXPECT_EQ(Fields(game, MessagesOf(60)[0], {"success"}), "0");
    EXPECT_TRUE(static_cast<bool>(game.Member(service, "signInPrompted")));
    EXPECT_FALSE(static_cast<bool>(game.Member(Keep(game, New(zkc_Script_IOSLeaderboard_code)), "signInPrompted")));

    // Asked again, it makes no call; a new service asks the local player once.
    Messages().clear();
    Method(game, service, "AutheticateUser");
    game.Frames(3);
    EXPECT_TRUE(MessagesOf(60).empty());
    Method(game, Keep(game, New(zkc_Script_IOSLeaderboard_code)), "AutheticateUser");
    game.Frames(3);
    ASSERT_EQ(MessagesOf(60).size(), 1u);
    EXPECT_EQ(Fields(game, MessagesOf(60)[0], {"success"}), "1");

    // The bare interface answers undefined to everything.
    const Value bare = Keep(game, New(zkc_Script_ILeaderboardManager_code));
    for (const char* method : {"IsUserAutheticated", "Update", "SubmitScore", "ShowDefaultView"})
        EXPECT_EQ(Method(game, bare, method).Kind(), static_cast<uint32_t>(KIND_UNDEFINED)) << method;
}

// A tracker with the controller's 28 rules, open again.
struct Tracker {
    GameHarness& game;
    Value tracker;
    explicit Tracker(GameHarness& g) : game(g) {
        const Value controller = game.Find(obj::o_Leaderboard.index);
        const Value rules = game.Member(game.Member(controller, "mAchievementTracker"), "mAchievements");
        tracker = Keep(game, New(zkc_Script_AchievementTracker_code));
        const int32_t n = game.Call("array_length", {rules}).Int();
        for (int32_t i = 0; i < n; ++i) {
            const Value profile = zk::At(rules, i);
            Method(game, tracker, "AddAchievement", {game.Member(profile, "idString"), game.Member(profile, "OnEvent")});
        }
    }
    void Send(double evt, const Value& params = Value(-4.0)) {
        Method(game, tracker, "OnEvent", {New(zkc_Script_Message_code, {Value(evt), params})});
    }
    // The achievements a flush reports, by identifier.
    std::set<std::string> Flush() {
        Messages().clear();
        Send(69, zk::NewStruct());
        game.Frames(1);
        std::set<std::string> out;
        for (const auto& m : MessagesOf(66)) {
            const Value payload = game.Call("json_parse", {Value::String(m.text.c_str())});
            EXPECT_EQ(game.Member(payload, "percent").Real(), 100);
            out.insert(entitiestest::Text(game.Member(payload, "achievementID")));
        }
        return out;
    }
};

TEST_F(HarnessServicesLeaderboard, AchievementRulesEarnOnTheirEventsAndReportInOneBatch) {
    EXPECT_EQ(game.Call("array_length", {game.Member(game.Member(game.Find(obj::o_Leaderboard.index), "mAchievementTracker"),
                                                     "mAchievements")})
                  .Int(),
              28);
    struct Case {
        const char* what;
        double evt;
        const char* params;  // JSON, or null for none
        const char* save;    // members of the save record to set first (JSON object)
        std::set<std::string> earned;
    } cases[] = {
        {"combo of 3", 10, R"({"array":[1,2,3]})", nullptr, {"grp.combo_3_vudirivud"}},
        {"combo of 4", 10, R"({"array":[1,2,3,4]})", nullptr, {"grp.combo_4_vudirivud"}},
        {"combo of 7", 10, R"({"array":[1,2,3,4,5,6,7]})", nullptr, {"grp.combo_5_vudirivud"}},
        {"no array", 10, R"({"array":3})", nullptr, {}},
        {"time up", 21, nullptr, nullptr, {"grp.sudden_death"}},
        {"night", 25, R"({"charIndex":33,"sawbladeIndex":18,"bgIndex":14})", nullptr, {"grp.night_of_horrors"}},
        {"night, wrong place", 25, R"({"charIndex":33,"sawbladeIndex":18,"bgIndex":13})", nullptr, {}},
        {"fetch", 25, R"({"charIndex":37,"sawbladeIndex":3,"bgIndex":13})", nullptr, {"grp.playing_fetch"}},
        {"sweet", 25, R"({"charIndex":0,"sawbladeIndex":26,"bgIndex":12})", nullptr, {"grp.sweet_tooth"}},
        {"two at once", 25, R"({"charIndex":24,"sawbladeIndex":16,"bgIndex":0})", nullptr, {"grp.fast_food_combo"}},
        {"game over, 100 saws", 61, "{}", R"({"totalSaws":60,"phantomTotalSaws":30,"barrageTotalSaws":10})",
         {"grp.total_100_vudirivud"}},
        {"game over, best 100", 61, "{}", R"({"highscore":100,"barrageHighscore":120})",
         {"grp.ultimate_being", "grp.ultimate_barrage"}},
        {"unlock, best 100", 70, "{}", R"({"phantomHighscore":100})", {"grp.ultimate_phantom"}},
        {"13 items", 44, nullptr,
         R"({"unlockedCharacters":[0,1,2,3,4],"unlockedVudirivud":[0,1,2,3],"unlockedBackgrounds":[0,1,2,3]})",
         {"grp.unlocked_10_skins"}},
        {"totals on another event", 44, nullptr, R"({"totalSaws":10000})", {}},
    };
    for (const Case& c : cases) {
        Tracker t(game);
        const Value fresh = New(zkc_Script_GameSaveData_code);
        game.SetGlobal("saveData", fresh);
        if (c.save) {
            const Value members = game.Call("json_parse", {S(c.save)});
            const Value names = game.Call("variable_struct_get_names", {members});
            for (int32_t i = 0; i < game.Call("array_length", {names}).Int(); ++i)
                game.Call("variable_struct_set", {fresh, zk::At(names, i), game.Call("variable_struct_get", {members, zk::At(names, i)})});
        }
        t.Send(c.evt, c.params ? game.Call("json_parse", {S(c.params)}) : Value(-4.0));
        EXPECT_EQ(t.Flush(), c.earned) << c.what;
    }

    // Earned twice before a flush: reported once; then no longer looked at.
    Tracker t(game);
    t.Send(21);
    t.Send(21);
    EXPECT_EQ(t.Flush(), std::set<std::string>{"grp.sudden_death"});
    t.Send(21);
    EXPECT_TRUE(t.Flush().empty());
}

TEST_F(HarnessServicesLeaderboard, TheControllerServesScoresViewsAndNoticesOverTheBus) {
    const Value real = Keep(game, game.Global("leaderboard"));
    game.SetGlobal("leaderboard", New(zkc_Script_TestLeaderboard_code));
    const Value service = game.Global("leaderboard");
    EXPECT_FALSE(static_cast<bool>(Method(game, service, "IsUserAutheticated")));
    game.Frames(66);  // one second, then the bus delivers the answer
    EXPECT_TRUE(static_cast<bool>(Method(game, service, "IsUserAutheticated")));
    EXPECT_EQ(MessagesOf(60).size(), 1u);

    // Game over: both of the mode's leaderboards, then the batch of achievements.
    Messages().clear();
    Script(zkc_Script_trigger_event, {Value(61.0), game.Call("json_parse", {S(R"({"gameScore":42,"mode":1})")})});
    game.Frames(2);
    std::vector<int32_t> order;
    for (const auto& m : Messages())
        if (m.evt == 62 || m.evt == 69) order.push_back(m.evt);
    EXPECT_EQ(order, (std::vector<int32_t>{62, 62, 69}));

    // A shown leaderboard waits over the screen until its view closes: at
    // once here, in the same delivery of the bus.
    const size_t closed = Count(Log(), " event 72 ");
    Script(zkc_Script_trigger_event, {Value(63.0), game.Call("json_parse", {S(R"({"mode":0,"index":1,"showall":false})")})});
    game.Frames(2);
    EXPECT_EQ(Count(Log(), " event 72 "), closed + 1);
    EXPECT_EQ(Top(), "TestEntitiesState");
    // The achievements view never closes with this service: the wait stays.
    Script(zkc_Script_trigger_event, {Value(65.0), zk::NewStruct()});
    game.Frames(3);
    EXPECT_EQ(Top(), "LeaderboardState");
    Script(zkc_Script_trigger_event, {Value(72.0), Value(-4.0)});
    game.Frames(2);
    EXPECT_EQ(Top(), "TestEntitiesState");

    // Signed out (the Game Center service before any sign-in): the notice
    // for two seconds of step time (120 frames).
    game.SetGlobal("leaderboard", real);
    Messages().clear();
    Script(zkc_Script_trigger_event, {Value(61.0), game.Call("json_parse", {S(R"({"gameScore":5,"mode":0})")})});
    Script(zkc_Script_trigger_event, {Value(71.0), Value(-4.0)});
    game.Frames(2);
    EXPECT_TRUE(MessagesOf(69).empty());
    EXPECT_EQ(Top(), "NotSignedInState");
    EXPECT_EQ(Count(Log(), " event 58 "), 1u);
    game.Frames(110);
    EXPECT_EQ(Top(), "NotSignedInState");
    game.Frames(10);
    EXPECT_EQ(Top(), "TestEntitiesState");
}

// The controller hands the tracker the messages its rules answer to, posted
// on the bus among play messages it passes over: each one's achievement
// waits in the tracker's report queue.
TEST_F(HarnessServicesLeaderboard, TheBusBringsTheTrackerTheMessagesItsRulesAnswer) {
    const Value queue = game.Member(game.Member(game.Find(obj::o_Leaderboard.index), "mAchievementTracker"),
                                    "mAchievementsToReport");
    game.Call("ds_map_clear", {queue});
    const struct {
        double evt;
        const char* params;
        const char* earned;
    } cases[] = {{10, R"({"array":[1,2,3]})", "grp.combo_3_vudirivud"},
                 {21, "{}", "grp.sudden_death"},
                 {25, R"({"charIndex":33,"sawbladeIndex":18,"bgIndex":14})", "grp.night_of_horrors"}};
    for (const auto& c : cases) {
        Script(zkc_Script_trigger_event, {Value(7.0), Value(-4.0)});
        Script(zkc_Script_trigger_event, {Value(c.evt), game.Call("json_parse", {S(c.params)})});
    }
    game.Frames(2);
    for (const auto& c : cases)
        EXPECT_TRUE(static_cast<bool>(game.Call("ds_map_exists", {queue, S(c.earned)}))) << c.earned;
    EXPECT_EQ(game.Call("ds_map_size", {queue}).Int(), 3);
}

// Signed in to the local Game Center: game-over scores reach its store (the
// best kept), and the 100-saw achievement is reported once in the run.
TEST_F(HarnessServicesLeaderboard, ScoresAndAchievementsReachTheLocalGameCenter) {
    Script(zkc_Script_trigger_event, {Value(59.0), Value(-4.0)});
    game.Frames(4);
    ASSERT_TRUE(static_cast<bool>(Method(game, game.Global("leaderboard"), "IsUserAutheticated")));
    entitiestest::Set(game, Save(game), "totalSaws", Value(100.0));
    for (double score : {14.0, 9.0}) {
        Value params = zk::NewStruct();
        entitiestest::Set(game, params, "gameScore", Value(score));
        entitiestest::Set(game, params, "mode", Value(0.0));
        Script(zkc_Script_trigger_event, {Value(61.0), params});
        game.Frames(4);
    }
    // Each leaderboard keeps the round's scores; its best is 14.
    const std::string boards = dir.Read("gamecenter/leaderboards.json");
    const Value all = game.Call("json_parse", {S(boards.c_str())});
    for (const char* id : {"grp.vudirivud_all_time_highscore", "grp.vudirivud_daily_highscores"}) {
        const Value scores = game.Call("variable_struct_get", {all, S(id)});
        double best = -1;
        for (int32_t i = 0; i < game.Call("array_length", {scores}).Int(); ++i)
            best = std::max(best, game.Member(zk::At(scores, i), "score").Real());
        EXPECT_EQ(best, 14) << id << " " << boards;
    }
    const std::string achievements = dir.Read("gamecenter/achievements.json");
    EXPECT_NE(achievements.find("grp.total_100_vudirivud"), std::string::npos) << achievements;
    EXPECT_EQ(Count(Log(), " event 66 "), 1u);  // the one achievement, reported once
}

}  // namespace
