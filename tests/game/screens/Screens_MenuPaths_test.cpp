// Paths of the menu screens off the usual walk: the credits with a text file
// that does not open, a save record whose background is out of range, the
// unlock indicator while its own entry is highlighted, a hundred pauses of
// a round leaving nothing behind, and a restart from the pause menu meeting
// a due ad break.
#include "content/Game_Assets.h"
#include "framework/Framework.h"
#include "game/screens/Screens_Walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char* g_pWorkingDirectory;

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mUnlockIndicator)
ZK_VARIABLE(UpdateVisibility)
ZK_VARIABLE(PopState)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)

// test_walk_indicator_refresh(): the top menu's indicator asked again whether it shows.
ZK_SCRIPT(test_walk_indicator_refresh) {
    const zk::Value states = zk::On(zk::global[var::gameStateManager].Get())[var::mStates];
    const zk::Value top = fn.call(fun::ds_list_find_value, states, fn.call(fun::ds_list_size, states) - 1.0);
    fn.callOn(zk::On(top)[var::mUnlockIndicator].Get(), var::UpdateVisibility);
}

// test_walk_pop(): the top state leaves the stack.
ZK_SCRIPT(test_walk_pop) { fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState); }

using namespace screenswalk;

namespace {

// The credits opened while the bundle's files are read from a folder that
// holds only some of them: each missing one is said once, reads as empty,
// and the screen scrolls and goes back as ever.
TEST(HarnessScreensCredits, ATextFileThatDoesNotOpenReadsAsEmpty) {
    Walk t("MenuState");
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    ASSERT_TRUE(t.Until("MenuState"));
    t.game.Frames(2);
    const std::filesystem::path bundle = g_pWorkingDirectory;
    struct Row {
        bool credits, testers;
    };
    for (const Row& row : {Row{false, true}, Row{true, false}, Row{false, false}}) {
        const std::string name = std::string(row.credits ? "credits" : "-") + "/" + (row.testers ? "testers" : "-");
        testsupport::TempDir folder("zentrik_credits");
        size_t expected = 0;
        for (const auto& [file, present] : {std::pair{"credits.txt", row.credits}, std::pair{"testers.txt", row.testers}}) {
            if (!present) continue;
            std::filesystem::copy_file(bundle / file, folder / file);
            std::ifstream in(folder / file);
            for (std::string line; std::getline(in, line);) ++expected;
        }
        const size_t said = t.Count("did not open");
        const std::string working = folder.String() + "/";
        char* saved = g_pWorkingDirectory;
        g_pWorkingDirectory = const_cast<char*>(working.c_str());
        const bool pushed = t.game.PushState("CreditsState");
        g_pWorkingDirectory = saved;
        ASSERT_TRUE(pushed) << name;
        EXPECT_EQ(t.Count("did not open"), said + (row.credits ? 0 : 1) + (row.testers ? 0 : 1)) << name;
        EXPECT_EQ(t.game.Call("ds_list_size", {t.game.Member(t.Top(), "mLines")}).Real(), expected) << name;
        t.game.Frames(30);
        ASSERT_EQ(t.Stack(), "MenuState,") << name;  // the credits have an empty name
        t.Press({kBackspace});
        EXPECT_EQ(t.Stack(), "MenuState") << name;
    }
}

// A background out of the catalogue's range in save.dat is brought within
// it on loading, so the menu's tile comes from the last background.
TEST(HarnessScreensMenu, ABackgroundBeyondTheCatalogueInTheSaveFileOpensTheMenuOnTheLastOne) {
    testsupport::TempDir saves("zentrik_menu_background");
    std::ofstream(saves / "save.dat") << R"({"backgroundIndex":7,"playedTutorial":true})";
    Walk t("MenuState", {}, saves.c_str());
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    ASSERT_TRUE(t.Until("MenuState"));
    t.game.Frames(10);
    EXPECT_EQ(t.Stack(), "MenuState");
    EXPECT_EQ(t.game.Member(t.game.Global("saveData"), "backgroundIndex").Real(), 4);
    const Value tiles = t.game.Member(t.game.Call("array_get", {t.game.Global("backgrounds"), Value(4.0)}),
                                      "checkeredSprites");
    bool found = false;
    for (int32_t i = 0; i < t.game.Call("array_length", {tiles}).Int(); ++i)
        found |= t.game.Call("array_get", {tiles, Value(static_cast<double>(i))}).Real() ==
                 t.game.Global("backgroundTile").Real();
    EXPECT_TRUE(found) << "the menu's tile is one of the last background's";
}

// The indicator beside the customisation entry is drawn (its clock runs)
// while another entry is highlighted, and not while its own is.
TEST(HarnessScreensMenu, TheUnlockIndicatorIsHiddenWhileItsEntryIsHighlighted) {
    Walk t("MenuState");
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    ASSERT_TRUE(t.Until("MenuState"));
    t.SetSave("playedTutorial", Value::Bool(true));
    t.SetSave("tickets", Value(100000.0));
    Value none;
    zkc_Script_test_walk_indicator_refresh(nullptr, nullptr, none, 0, nullptr);
    const Value indicator = t.game.Member(t.Top(), "mUnlockIndicator");
    ASSERT_TRUE(static_cast<bool>(t.game.Member(indicator, "visible")));
    auto clock = [&] { return t.game.Member(indicator, "mElapsed").Real(); };
    struct Row {
        double key;
        bool drawn;  // the customisation entry not highlighted
    };
    for (const Row& row : {Row{kUp, true}, Row{kDown, true}, Row{kDown, false}, Row{kDown, true}}) {
        t.Press({row.key});
        const double before = clock();
        t.game.Frames(5);
        EXPECT_EQ(clock() > before, row.drawn) << row.key;
    }
}

// Surfaces, lists and camera objects stay flat over a hundred pauses of a
// round (every tenth one drawn over the round for a frame).
TEST(HarnessScreensPause, AHundredPausesLeaveNothingBehind) {
    Walk t("GamePlayState 0");
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    ASSERT_TRUE(t.Until("GamePlayState"));
    t.Press({kBackspace});
    ASSERT_EQ(t.Stack(), "GamePlayState,") << "the round's own pause";
    t.Press({kBackspace});
    ASSERT_EQ(t.Stack(), "GamePlayState");
    std::vector<double> first;
    for (int visit = 0; visit < 100; ++visit) {
        ASSERT_TRUE(t.game.PushState("PauseState"));
        if (visit % 10 == 0) t.game.Frames(1);
        Value none;
        zkc_Script_test_walk_pop(nullptr, nullptr, none, 0, nullptr);
        ASSERT_EQ(t.Stack(), "GamePlayState") << visit;
        if (visit == 4) first = t.Resources();
    }
    EXPECT_EQ(t.Resources(), first);
    EXPECT_EQ(first[2], 1) << "one camera object";
}

// Restart from the pause menu when an ad break is due (a minute in the play
// room and the round's score of 12, online): the break the save's ad mode
// names comes first; with a lower score the round restarts at once.
TEST(HarnessScreensPause, RestartMeetsTheAdBreakOfTheAdModeWhenOneIsDue) {
    struct Row {
        double adMode, score;
        const char* next;
    };
    for (const Row& row : {Row{0, 12, "SponsorState"}, Row{1, 12, "SponsorAutoState"}, Row{0, 11, "GamePlayState"}}) {
        SCOPED_TRACE(row.next);
        Walk t("GamePlayState 0", {{"ZENTRIK_NETWORK", "connected"}});
        ASSERT_TRUE(t.game.Started()) << t.game.Error();
        ASSERT_TRUE(t.Until("GamePlayState"));
        // The ad controller comes a quarter of a second after the other managers.
        for (int32_t f = 0; f < 60 && t.game.Count(obj::o_AdController.index) == 0; ++f) t.game.Frames(1);
        ASSERT_EQ(t.game.Count(obj::o_AdController.index), 1);
        t.Press({kBackspace});
        ASSERT_EQ(t.Stack(), "GamePlayState,") << "the round's own pause";
        t.game.Call("variable_struct_set", {t.Top(), Value::String("mScore"), Value(row.score)});
        t.SetSave("adMode", Value(row.adMode));
        const Value controller = t.game.Find(obj::o_AdController.index);
        t.game.Call("variable_instance_set", {controller, Value::String("mElapsed"), Value(60.0)});
        t.game.Call("variable_instance_set", {controller, Value::String("mAdShownCount"), Value(0.0)});
        t.Press({kDown});
        t.Press({kSpace});
        // The wipe out, then the state in the round's place alone once the wipe in is done.
        auto bottom = [&] { return t.Depth() == 1 ? Walk::Text(t.game.Call("instanceof", {t.State(0)})) : ""; };
        for (int32_t f = 0; f < 300 && bottom() != row.next; ++f) t.game.Frames(1);
        EXPECT_EQ(bottom(), row.next) << t.Stack() << " " << Walk::Text(t.game.Call("instanceof", {t.Top()}));
    }
}

}  // namespace
