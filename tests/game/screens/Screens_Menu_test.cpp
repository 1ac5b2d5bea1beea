// The main menu, the pause menu and the black screen in the running game:
// the menu's entries and its unlock indicator, the start entry through the
// wipe to a round, the pause menu's dim, its options and the one leave per
// step, the black screen's five updates and its fill, and the review prompt
// asked for once per save record.
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mStates)
ZK_VARIABLE(mUnlockIndicator)
ZK_VARIABLE(UpdateVisibility)
ZK_VARIABLE(visible)
ZK_VARIABLE(Update)
ZK_FUNCTION(ds_list_size)
ZK_FUNCTION(ds_list_find_value)
ZK_DECLARE_SCRIPT(get_unlock_cost);

// test_menu_indicator(): the top menu's indicator asked again; yields whether it shows.
ZK_SCRIPT(test_menu_indicator) {
    const zk::Value states = zk::On(zk::global[var::gameStateManager].Get())[var::mStates];
    const zk::Value top = fn.call(fun::ds_list_find_value, states, fn.call(fun::ds_list_size, states) - 1.0);
    const zk::Value indicator = zk::On(top)[var::mUnlockIndicator];
    fn.callOn(indicator, var::UpdateVisibility);
    fn.ret(zk::On(indicator)[var::visible].Get());
}

// test_count_music(): stands in for the title music's Update and counts the calls.
static int g_musicUpdates = 0;
ZK_SCRIPT(test_count_music) { ++g_musicUpdates; }

using testsupport::GameHarness;
using zk::Value;

namespace {

constexpr double kBackspace = 8, kEnter = 13, kSpace = 32, kDown = 40;

struct Menu {
    testsupport::TempDir dir{"zentrik_menu"};
    GameHarness game;
    explicit Menu(const char* start, const char* saves = nullptr)
        : game({{"ZENTRIK_SAVE_DIR", saves ? saves : dir.c_str()}, {"ZENTRIK_START_STATE", start}}, "-noaudio") {}
    Value States() { return game.Member(game.Global("gameStateManager"), "mStates"); }
    int32_t Depth() { return game.Call("ds_list_size", {States()}).Int(); }
    Value State(int32_t at) { return game.Call("ds_list_find_value", {States(), Value(static_cast<double>(at))}); }
    Value Top() { return State(Depth() - 1); }
    static std::string Text(const Value& v) { return v.Kind() == KIND_STRING ? v.pRefString->m_text : "?"; }
    // The names on the stack, bottom first (the pause menu has none).
    std::string Stack() {
        std::string names;
        for (int32_t i = 0; i < Depth(); ++i) names += (i ? "," : "") + Text(game.Member(State(i), "mName"));
        return names;
    }
    // The frames until the stack reads so (at most `limit`); whether it did.
    bool Until(const std::string& stack, int32_t limit = 120) {
        for (int32_t i = 0; i < limit && Stack() != stack; ++i) game.Frames(1);
        return Stack() == stack;
    }
    // Keys pressed together in one step, then released.
    void Press(std::initializer_list<double> keys) {
        for (double key : keys) game.Call("keyboard_key_press", {Value(key)});
        game.Frames(1);
        for (double key : keys) game.Call("keyboard_key_release", {Value(key)});
        game.Frames(1);
    }
    void SetSave(const char* name, const Value& value) {
        game.Call("variable_struct_set", {game.Global("saveData"), Value::String(name), value});
    }
    size_t Count(const std::string& text) {
        const std::string log = game.Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
};

double Brightness(const GameHarness::Frame& f, int32_t x, int32_t y) {
    const uint8_t* p = f.At(x, y);
    return p[0] + p[1] + p[2];
}

TEST(HarnessScreensMenu, TheMenuShowsItsEntriesAndTheIndicatorAndStartsARoundBehindTheWipe) {
    Menu t("MenuState");
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    ASSERT_TRUE(t.Until("MenuState"));
    t.game.Frames(2);
    const Value list = t.game.Member(t.Top(), "mUIContainer");
    EXPECT_EQ(t.game.Call("ds_list_size", {t.game.Member(list, "elements")}).Int(), 6) << "six entries on a phone";

    // The indicator: hidden before the tutorial, shown with exactly the
    // next character's cost in tickets, hidden with none.
    struct Row {
        bool played;
        bool enough;
        bool shows;
    };
    for (const Row& row : std::vector<Row>{{false, true, false}, {true, true, true}, {true, false, false}}) {
        t.SetSave("playedTutorial", Value::Bool(row.played));
        t.SetSave("tickets", Value(0.0));
        Value cost = Value::Undefined();
        zkc_Script_get_unlock_cost(nullptr, nullptr, cost, 0, nullptr);
        t.SetSave("tickets", row.enough ? cost : Value(0.0));
        Value shows = Value::Undefined();
        zkc_Script_test_menu_indicator(nullptr, nullptr, shows, 0, nullptr);
        EXPECT_EQ(static_cast<bool>(shows), row.shows) << row.played << row.enough;
    }

    // The start entry with only classic unlocked and the tutorial played:
    // the wipe covers the menu, and a classic round takes its place.
    t.SetSave("playedTutorial", Value::Bool(true));
    t.SetSave("unlockedModes", Value(1.0));
    t.Press({kSpace});
    EXPECT_EQ(t.Stack(), "MenuState,TransitOutState");
    ASSERT_TRUE(t.Until("GamePlayState")) << t.Stack();
    EXPECT_EQ(t.game.Member(t.Top(), "mMode").Real(), 0);
}

// A round of barrage paused: the dim, "select" and "pause" in one step
// leaving only once, restart keeping the mode, return leading to the menu,
// and the black screen over that menu.
TEST(HarnessScreensPause, ThePauseMenuDimsLeavesOnceAStepAndCarriesOutItsOptions) {
    Menu t("GamePlayState 2");
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    ASSERT_TRUE(t.Until("GamePlayState"));
    t.game.Frames(90);
    const GameHarness::Frame before = t.game.Capture();
    t.Press({kBackspace});
    ASSERT_EQ(t.Stack(), "GamePlayState,");
    const GameHarness::Frame dimmed = t.game.Capture();
    ASSERT_EQ(before.width, dimmed.width);
    const int32_t x = 3, y = before.height / 2;
    ASSERT_GT(Brightness(before, x, y), 90);
    EXPECT_NEAR(Brightness(dimmed, x, y) / Brightness(before, x, y), 0.35, 0.03);

    t.Press({kSpace, kBackspace});
    EXPECT_EQ(t.Stack(), "GamePlayState") << "one leave in the step";

    t.Press({kBackspace});
    t.Press({kDown});
    t.Press({kEnter});
    EXPECT_EQ(t.Stack(), "GamePlayState,,TransitOutState");
    ASSERT_TRUE(t.Until("GamePlayState"));
    EXPECT_EQ(t.game.Member(t.Top(), "mMode").Real(), 2) << "restart keeps the mode";

    t.game.Frames(30);
    t.Press({kBackspace});
    ASSERT_EQ(t.Stack(), "GamePlayState,");
    t.Press({kDown});
    t.Press({kDown});
    t.Press({kSpace});
    ASSERT_TRUE(t.Until("MenuState")) << t.Stack();

    // The black screen: five updates, the menu frozen beneath, the fill
    // over the world pass.
    t.game.Frames(5);
    const double elapsed = t.game.Member(t.Top(), "mElapsed").Real();
    ASSERT_TRUE(t.game.PushState("BlackScreenState"));
    t.game.Frames(4);
    EXPECT_EQ(t.Stack(), "MenuState,BlackScreenState");
    EXPECT_EQ(t.game.Member(t.State(0), "mElapsed").Real(), elapsed) << "the menu not updated";
    const GameHarness::Frame black = t.game.Capture();
    for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(black.At(black.width / 2, black.height / 2)[k], 26, 2);
    t.game.Frames(1);
    EXPECT_EQ(t.Stack(), "MenuState");
}

// The credits over the menu: rows 32 units higher a second later, "select"
// and "quit" in one step leaving once, and visits leaving no
// surface, list or camera object behind (counted from the fifth visit on).
TEST(HarnessScreensCredits, TheCreditsScrollLeaveOnceAndReleaseWhatTheyMade) {
    Menu t("MenuState");
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    // No leaderboard service: the menu's sign-in request starts no cloud
    // fetch, whose answers would come and go while the lists are counted.
    t.game.SetGlobal("leaderboard", Value::Undefined());
    ASSERT_TRUE(t.Until("MenuState"));
    t.game.Frames(2);
    auto counts = [&] {
        const Value census = t.game.Call("debug_event", {Value::String("ResourceCounts"), Value::Bool(true)});
        return std::vector<double>{t.game.Member(census, "surfaceCount").Real(), t.game.Member(census, "listCount").Real(),
                                   t.game.Call("instance_number", {Value(9.0)}).Real()};
    };
    std::vector<double> first;
    for (int visit = 0; visit < 24; ++visit) {
        ASSERT_TRUE(t.game.PushState("CreditsState"));
        t.game.Frames(visit == 0 ? 20 : 2);
        ASSERT_EQ(t.Stack(), "MenuState,") << "the credits have an empty name";
        if (visit == 0) {
            const double offset = t.game.Member(t.Top(), "mCreditsOffset").Real();
            EXPECT_GT(t.game.Call("ds_list_size", {t.game.Member(t.Top(), "mLines")}).Real(), 5);
            t.game.Frames(60);
            EXPECT_NEAR(offset - t.game.Member(t.Top(), "mCreditsOffset").Real(), 32, 0.01);
            t.Press({kSpace, kBackspace});
            EXPECT_EQ(t.Stack(), "MenuState") << "one leave in the step";
            continue;
        }
        t.Press({kBackspace});
        ASSERT_EQ(t.Stack(), "MenuState");
        if (visit == 4) {  // after the tween pools have grown, with no tween in flight
            t.game.Frames(60);
            first = counts();
        }
    }
    t.game.Frames(60);
    EXPECT_EQ(counts(), first);
    EXPECT_EQ(first[2], 1) << "one camera object";
}

// Every way out of the credits (the back option, "quit", both in one step)
// leaves once and still updates the title music in its step.
TEST(HarnessScreensCredits, EveryLeaveStillUpdatesTheTitleMusicInItsStep) {
    Menu t("MenuState");
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    ASSERT_TRUE(t.Until("MenuState"));
    t.game.Frames(2);
    const Value music = t.game.Global("titleMusicManager");
    zk::On(music)[var::Update] = zk::MakeMethod(zkc_Script_test_count_music, music.pObj);
    struct Row {
        const char* what;
        std::vector<double> keys;
    };
    for (const Row& row : {Row{"back", {kSpace}}, Row{"quit", {kBackspace}}, Row{"back and quit", {kSpace, kBackspace}}}) {
        ASSERT_TRUE(t.game.PushState("CreditsState"));
        for (int i = 0; i < 60 && !static_cast<bool>(t.game.Member(t.Top(), "mIsElementsTweenedIn")); ++i)
            t.game.Frames(1);
        ASSERT_TRUE(static_cast<bool>(t.game.Member(t.Top(), "mIsElementsTweenedIn"))) << row.what;
        g_musicUpdates = 0;
        t.game.Frames(1);
        EXPECT_EQ(g_musicUpdates, 1) << row.what << ": a plain step";
        for (double key : row.keys) t.game.Call("keyboard_key_press", {Value(key)});
        g_musicUpdates = 0;
        t.game.Frames(1);
        EXPECT_EQ(g_musicUpdates, 1) << row.what;
        EXPECT_EQ(t.Stack(), "MenuState") << row.what;
        for (double key : row.keys) t.game.Call("keyboard_key_release", {Value(key)});
        t.game.Frames(1);
    }
}

// A high score of 35 on a phone asks once for a review, saved at once: a
// second run with the same save asks no more.
TEST(HarnessScreensMenu, TheReviewIsAskedForOncePerSaveRecord) {
    testsupport::TempDir saves("zentrik_menu_review");
    {
        Menu t("MenuState", saves.c_str());
        ASSERT_TRUE(t.game.Started()) << t.game.Error();
        ASSERT_TRUE(t.Until("MenuState"));
        t.game.Frames(3);
        EXPECT_EQ(t.Count("review requested"), 0u);
        t.SetSave("highscore", Value(35.0));
        t.game.Frames(3);
        EXPECT_EQ(t.Count("review requested"), 1u);
        EXPECT_TRUE(static_cast<bool>(t.game.Member(t.game.Global("saveData"), "askedForRating")));
    }
    Menu again("MenuState", saves.c_str());
    ASSERT_TRUE(again.game.Started()) << again.game.Error();
    ASSERT_TRUE(again.Until("MenuState"));
    again.game.Frames(3);
    EXPECT_EQ(again.Count("review requested"), 0u);
    EXPECT_EQ(again.game.Member(again.game.Global("saveData"), "highscore").Real(), 35);
}

}  // namespace
