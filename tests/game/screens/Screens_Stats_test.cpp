// The statistics screen over the menu: the rank ladder of the best score,
// the locked phantom page's nearer requirement, page labels, the wrap from
// the rank page to the menu page, leaving once when "select" and "quit"
// come together, the menu music followed on the leaving step, and lists and
// maps flat over many visits.
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

ZK_VARIABLE(Update)
ZK_VARIABLE(OnEvent)

namespace {
int g_statsMusicUpdates = 0;
}
ZK_SCRIPT(test_stats_music_update) { ++g_statsMusicUpdates; }
ZK_SCRIPT(test_stats_music_event) {}
// test_stats_music_stub(): a menu music manager that counts its updates.
ZK_SCRIPT(test_stats_music_stub) {
    fn.ret(zk::Struct{{var::Update, zk::MakeMethod(zkc_Script_test_stats_music_update)},
                      {var::OnEvent, zk::MakeMethod(zkc_Script_test_stats_music_event)}});
}

using testsupport::GameHarness;
using zk::Value;

namespace {

constexpr double vk_space = 32, vk_backspace = 8, vk_left = 37;

std::string Text(const Value& v) { return v.Kind() == KIND_STRING ? v.pRefString->m_text : "?"; }

struct Stats {
    testsupport::TempDir dir{"zentrik_stats"};
    GameHarness game{
        {{"ZENTRIK_START_STATE", "MenuState"}, {"ZENTRIK_SAVE_DIR", dir.c_str()}, {"ZENTRIK_BUS_LOG", "1"}},
        "-noaudio"};
    Value States() { return game.Member(game.Global("gameStateManager"), "mStates"); }
    int32_t Depth() { return game.Call("ds_list_size", {States()}).Int(); }
    Value Top() { return game.Call("ds_list_find_value", {States(), Value(Depth() - 1.0)}); }
    std::string TopName() { return Text(game.Call("instanceof", {Top()})); }
    void Set(const char* name, double value) {
        game.Call("variable_struct_set", {game.Global("saveData"), Value::String(name), Value(value)});
    }
    Value Pages(const Value& stats) { return game.Member(game.Member(stats, "mPages"), "mPages"); }
    Value Page(const Value& stats, int i) { return game.Call("ds_list_find_value", {Pages(stats), Value(i * 1.0)}); }
    Value Element(const Value& page, int i) {
        return game.Call("ds_list_find_value", {game.Member(page, "elements"), Value(i * 1.0)});
    }
    int Elements(const Value& page) { return game.Call("ds_list_size", {game.Member(page, "elements")}).Int(); }
    void Press(std::initializer_list<double> keys) {
        for (double key : keys) game.Call("keyboard_key_press", {Value(key)});
        game.Frames(1);
        for (double key : keys) game.Call("keyboard_key_release", {Value(key)});
        game.Frames(1);
    }
    double Count(const char* member) {
        const Value counts = game.Call("debug_event", {Value::String("ResourceCounts"), Value::Bool(true)});
        return game.Member(counts, member).Real();
    }
};

TEST(HarnessScreensStats, PagesFromTheSaveRecordAndOneLeavePerStep) {
    Stats s;
    ASSERT_TRUE(s.game.Started()) << s.game.Error();
    // No leaderboard service: the menu's sign-in request starts no cloud
    // fetch, whose answers would come and go while the lists are counted.
    s.game.SetGlobal("leaderboard", Value::Undefined());
    ASSERT_TRUE(s.game.Frames(3));
    ASSERT_EQ(s.TopName(), "MenuState");
    s.Set("highscore", 39);
    s.Set("totalSaws", 1000);
    s.Set("barrageHighscore", 57);
    s.Set("unlockedModes", 1);  // classic only: phantom and barrage locked
    ASSERT_TRUE(s.game.PushState("StatsState"));
    s.game.Frames(1);
    const Value stats = s.Top();
    ASSERT_EQ(s.TopName(), "StatsState");
    EXPECT_EQ(s.game.Call("ds_list_size", {s.Pages(stats)}).Real(), 6);
    // The rank ladder is built with the best of the three high scores.
    EXPECT_EQ(s.game.Member(s.Element(s.Page(stats, 0), 0), "mHighScore").Real(), 57);
    // Phantom locked, classic best under 40 with 1000 saws: the nearer text
    // ("phantom_mode_requirement", in English).
    const Value phantom = s.Page(stats, 2);
    EXPECT_EQ(Text(s.game.Member(s.Element(phantom, 0), "mText")), "SCORE 40 IN CLASSIC\nTO UNLOCK");
    EXPECT_EQ(s.Elements(phantom), 5) << "requirement, heading, label and two arrows";
    // Barrage locked, 1000 classic saws < 2000: "barrage_mode_requirement2".
    EXPECT_EQ(Text(s.game.Member(s.Element(s.Page(stats, 3), 0), "mText")), "JUMP 2000 SAWS AND\nSCORE 55 TO UNLOCK");
    EXPECT_EQ(Text(s.game.Member(s.Element(s.Page(stats, 0), 2), "mText")), "PAGE 1/6");
    EXPECT_EQ(Text(s.game.Member(s.Element(s.Page(stats, 4), 5), "mText")), "PAGE 5/6");
    EXPECT_EQ(s.game.Member(s.Page(stats, 4), "hAnchor").Real(), 1) << "the totals page is centred";
    // Left from the rank page wraps to the menu page; Space there leaves.
    s.Press({vk_left});
    EXPECT_EQ(s.game.Member(s.game.Member(stats, "mPages"), "mPageIndex").Real(), 5);
    s.Press({vk_space});
    EXPECT_EQ(s.TopName(), "MenuState");
    EXPECT_NE(s.game.Log().find(" event 33 "), std::string::npos);
    // Space with Backspace on the menu page: one leave, the menu stays.
    const int32_t depth = s.Depth();
    ASSERT_TRUE(s.game.PushState("StatsState"));
    s.game.Frames(1);
    s.Press({vk_left});
    s.Press({vk_space, vk_backspace});
    EXPECT_EQ(s.Depth(), depth);
    EXPECT_EQ(s.TopName(), "MenuState");
    // A hundred visits leave no lists or maps behind.
    const double lists = s.Count("listCount"), maps = s.Count("mapCount");
    for (int visit = 0; visit < 100; ++visit) {
        ASSERT_TRUE(s.game.PushState("StatsState"));
        s.game.Frames(1);
        s.Press({vk_backspace});
    }
    EXPECT_EQ(s.TopName(), "MenuState");
    EXPECT_EQ(s.Count("listCount"), lists);
    EXPECT_EQ(s.Count("mapCount"), maps);
}

// The menu below is not updated on the step the screen is left, so the
// screen itself keeps the menu music's beats on time then: one music update
// on the leaving step, whichever way it leaves, and one leave only.
TEST(HarnessScreensStats, TheMenuMusicIsFollowedOnTheLeavingStep) {
    Stats s;
    ASSERT_TRUE(s.game.Started()) << s.game.Error();
    s.game.SetGlobal("leaderboard", Value::Undefined());
    ASSERT_TRUE(s.game.Frames(3));
    ASSERT_EQ(s.TopName(), "MenuState");
    const int32_t depth = s.Depth();
    Value stub = Value::Undefined();
    zkc_Script_test_stats_music_stub(nullptr, nullptr, stub, 0, nullptr);
    const Value music = s.game.Global("titleMusicManager");
    s.game.SetGlobal("titleMusicManager", stub);
    struct Case {
        const char* how;
        bool menuPage;
        std::initializer_list<double> keys;
    } cases[] = {
        {"quit", false, {vk_backspace}},
        {"the menu option", true, {vk_space}},
        {"the option and quit together", true, {vk_space, vk_backspace}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(s.game.PushState("StatsState"));
        s.game.Frames(1);
        if (c.menuPage) { s.Press({vk_left}); }
        ASSERT_EQ(s.TopName(), "StatsState") << c.how;
        g_statsMusicUpdates = 0;
        for (double key : c.keys) s.game.Call("keyboard_key_press", {Value(key)});
        s.game.Frames(1);
        EXPECT_EQ(g_statsMusicUpdates, 1) << c.how;
        EXPECT_EQ(s.Depth(), depth) << c.how;
        for (double key : c.keys) s.game.Call("keyboard_key_release", {Value(key)});
        s.game.Frames(1);
    }
    s.game.SetGlobal("titleMusicManager", music);
}

}  // namespace
