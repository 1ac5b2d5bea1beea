// The game-over state over a test round: the round recorded by mode and
// saved, the tickets, the options and their pages under the list's
// slide-in, the beat pulse and the flicker, and leaving by restart and quit.
#include "game/modes/ModesTestSupport.h"

#include "Code/Code_Function.h"
#include "Platform/Timing.h"
#include "modes/Modes_GameOver.h"
#include "services/Services.h"

#include <cmath>
#include <string>
#include <vector>

ZK_SCRIPT(modes_test_ticket_text) { fn.ret(gameover::TicketText(fn, fn.arg(0))); }
// A leaderboard service whose player is signed in.
ZK_SCRIPT(modes_test_signed_in) { fn.ret(zk::Value::Bool(true)); }

namespace {

using namespace modestest;

// The texts drawn in the values' grey at the corners' grown size (1.5 x
// 0.25), each with its x. A text drawn the same way again is composited from
// its kept pixels, so each is seen once.
struct Drawn {
    std::string text;
    double x;
};
std::vector<Drawn> g_values;
BuiltinFunction g_drawText = nullptr;
void RecordValue(RValue& r, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (argc >= 7 && zk::As(args[6]).Real() == 14935011 && zk::As(args[3]).Real() == 0.375)
        g_values.push_back({entitiestest::Text(zk::As(args[2])), zk::As(args[0]).Real()});
    g_drawText(r, self, other, argc, args);
}

struct HarnessGameOver : ::testing::Test {
    Round round;
    GameHarness& game = round.game;
    void SetUp() override {
        ASSERT_TRUE(game.Started()) << game.Error();
        ASSERT_TRUE(round.Start()) << round.Stack();
        round.Clear();
    }
    void TearDown() override { Timing_SetDate(nullptr); }
    double Get(const Value& holder, const char* name) { return game.Member(holder, name).Real(); }
    double PayloadMember(int32_t evt, const char* name) {
        const Value payload = game.Call("json_parse", {Value::String(LastPayload(evt).c_str())});
        return game.Member(payload, name).Real();
    }
    // The highlighted option of a list, by index.
    double Selected(const Value& list) { return Get(list, "mIndex"); }
    // A press in one frame; the next frame delivers what it posted.
    void Press(const char* button) {
        entitiestest::TestButtons().pressed = {button};
        game.Frames(1);
        entitiestest::TestButtons().pressed.clear();
        game.Frames(1);
    }
};

// The save record's members a round of each mode counts into, as the
// record's table names them ("" where the mode has none).
struct ModeMembers {
    const char *saws, *deaths, *highscore, *suddenDeaths;
};
const ModeMembers kMembers[] = {
    {"totalSaws", "totalDeaths", "highscore", "suddenDeathCount"},
    {"phantomTotalSaws", "phantomTotalDeaths", "phantomHighscore", "phantomSuddenDeathCount"},
    {"barrageTotalSaws", "barrageTotalDeaths", "barrageHighscore", ""},
};

TEST_F(HarnessGameOver, TheRoundIsRecordedInItsModesMembersAndSaved) {
    struct Row {
        double mode, score, jumped;
        bool suddenDeath;
        double best, bestAfter;
        bool confetti, announced;
        const char* what;
    } rows[] = {
        {0, 12, 3, true, 10, 12, true, true, "a new best of 5 or more is celebrated"},
        {0, 12, 3, false, 12, 12, false, true, "an equal score keeps the highscore"},
        {1, 4, 2, true, 1, 4, false, true, "a new best of 1 to 4 is stored without confetti"},
        {1, 5, 2, false, 4.99999, 4.99999, false, true, "within the tolerance is no higher score"},
        {0, 0, 2, false, 0, 0, false, false, "a score of 0 is not announced and still counts"},
        {2, 30, 5, true, 40, 40, false, true, "barrage never counts a sudden death"},
        {2, 41, 5, true, 40, 41, true, true, "a barrage best"},
        {3, 20, 5, true, 7, 7, false, true, "another mode records nothing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const ModeMembers& m : kMembers) {
            round.SetSave(m.saws, 100);
            round.SetSave(m.deaths, 10);
            round.SetSave(m.highscore, 7);
            if (*m.suddenDeaths) round.SetSave(m.suddenDeaths, 3);
        }
        const int32_t mode = static_cast<int32_t>(r.mode);
        if (mode < 3) round.SetSave(kMembers[mode].highscore, r.best);
        round.SetSave("tickets", 0);
        round.RemoveSaved();
        round.Clear();

        const Value state = round.PushGameOver(r.score, r.jumped, r.suddenDeath, r.mode);
        game.Frames(1);
        EXPECT_EQ(round.Stack(), "TestRoundState GameOverState ");
        for (int32_t k = 0; k < 3; ++k) {
            const ModeMembers& m = kMembers[k];
            const bool counted = k == mode;
            EXPECT_EQ(round.SaveNumber(m.saws), counted ? 100 + r.jumped : 100) << m.saws;
            EXPECT_EQ(round.SaveNumber(m.deaths), counted ? 11 : 10) << m.deaths;
            EXPECT_EQ(round.SaveNumber(m.highscore), counted ? r.bestAfter : 7) << m.highscore;
            if (*m.suddenDeaths) {
                EXPECT_EQ(round.SaveNumber(m.suddenDeaths), counted && r.suddenDeath ? 4 : 3) << m.suddenDeaths;
            }
            // Saved every round, as the record stands.
            EXPECT_EQ(round.Saved(m.deaths), round.SaveNumber(m.deaths)) << m.deaths;
        }
        EXPECT_EQ(round.Saved("tickets"), r.score / 10);
        EXPECT_EQ(game.Member(state, "mConfettiRenderer").Kind() != KIND_UNDEFINED, r.confetti);
        EXPECT_EQ(round.Ids() == "61 ", r.announced) << round.Ids();
        if (r.announced) {
            EXPECT_EQ(PayloadMember(61, "gameScore"), r.score);
            EXPECT_EQ(PayloadMember(61, "mode"), r.mode);
        }
        round.Pop();
    }
}

TEST_F(HarnessGameOver, TicketsAreSummedInTenthsAndWrittenWithADecimalOnlyWhenTheyHaveOne) {
    struct Row {
        const char* date;
        double stored, score, mode, total;
        const char* what;
    } rows[] = {
        {"2024-06-01T12:00:00", 12.3, 47, 0, 17.0, "12.3 and 4.7 make exactly 17"},
        {"2024-10-31T12:00:00", 0, 37, 1, 7.4, "phantom earns double at Halloween"},
        {"2024-10-31T12:00:00", 0, 37, 0, 3.7, "classic does not"},
        {"2024-11-01T00:00:01", 0.1, 37, 1, 3.8, "after Halloween the single rate"},
        {"2024-06-01T12:00:00", 5.5, 0, 2, 5.5, "a score of 0 adds nothing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(Timing_SetDate(r.date));
        round.SetSave("tickets", r.stored);
        round.PushGameOver(r.score, 0, false, r.mode);
        EXPECT_EQ(round.SaveNumber("tickets"), r.total);
        round.Pop();
    }
    struct Form {
        double count;
        const char* text;
    } forms[] = {{3.7, "3.7"}, {4, "4"}, {12.0, "12"}, {17.0, "17"}, {0.1, "0.1"}, {123.4, "123.4"}};
    for (const Form& f : forms)
        EXPECT_EQ(Text(Script(zkc_Script_modes_test_ticket_text, {Value(f.count)})), f.text) << f.count;

    // With the cheat object the score is neither announced nor saved; the
    // record in memory and the tickets still count.
    const Value cheats = game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), obj::o_ArcadeCheats.AsValue()});
    round.RemoveSaved();
    round.SetSave("highscore", 0);
    round.SetSave("tickets", 0);
    game.Frames(1);
    round.Clear();
    round.PushGameOver(25, 4, false, 0);
    game.Frames(1);
    EXPECT_EQ(round.Ids(), "");
    EXPECT_TRUE(std::isnan(round.Saved("highscore"))) << "nothing written";
    EXPECT_EQ(round.SaveNumber("highscore"), 25);
    EXPECT_EQ(round.SaveNumber("tickets"), 2.5);
    round.Pop();
    game.Call("instance_destroy", {cheats});
}

// The ticket corners as drawn once their texts have grown in: the round's
// reward at the right (the one grey value there), the total first at the
// left, each in tenths only when it has some; the first two rows are two
// rounds of score 1 from no tickets, one after the other.
TEST_F(HarnessGameOver, TheTicketCornerDrawsTheRewardInTenths) {
    int id = -1;
    ASSERT_TRUE(FindFunctionId("draw_text_transformed_color", &id));
    g_drawText = g_BuiltinFunctions[id].m_function;
    g_BuiltinFunctions[id].m_function = RecordValue;
    struct Row {
        double stored, score;
        const char *reward, *total;
    } rows[] = {{0, 1, "0.1", "0.1"}, {0.1, 1, "0.1", "0.2"}, {5, 37, "3.7", "8.7"}, {0.5, 40, "4", "4.5"}};
    ASSERT_TRUE(Timing_SetDate("2024-06-01T12:00:00"));
    const double middle = Script(zkc_Script_get_screen_center_x).Real();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.reward);
        round.SetSave("tickets", r.stored);
        g_values.clear();
        round.PushGameOver(r.score, 0, false, 0);
        game.Frames(150);
        // Each text once per side, in drawing order.
        std::string right = " ", left = " ";
        for (const Drawn& d : g_values) {
            std::string& side = d.x > middle ? right : left;
            if (side.find(" " + d.text + " ") == std::string::npos) side += d.text + " ";
        }
        EXPECT_EQ(right, " " + std::string(r.reward) + " ");
        EXPECT_EQ(left.rfind(" " + std::string(r.total) + " ", 0), 0u) << left;
        round.Pop();
    }
    g_BuiltinFunctions[id].m_function = g_drawText;
}

TEST_F(HarnessGameOver, OptionsTakeInputOnlyOnceSlidInAndTheLeaderboardOptionHasThreeRoads) {
    entitiestest::UseTestInput(game);
    round.SetSave("highscore", 100);
    const Value jump = game.Member(round.Top(), "mJumpButton");
    const Value state = round.PushGameOver(8, 2, false, 1);
    const Value list = game.Member(state, "mUIContainer");
    const Value boards = game.Member(state, "mLeaderboardContainer");
    const Value option = game.Call("ds_list_find_value", {game.Member(list, "elements"), Value(1.0)});
    // Not signed in: the unavailable colours.
    game.Frames(1);
    EXPECT_EQ(Get(option, "mDefaultColor"), 6908272);
    EXPECT_EQ(Get(option, "mHighlightColor"), 4010395);

    // "select" and "down" are ignored while the list slides in (pressed at
    // 0.5 s); a touch on the list (event 30) at 1 s makes the round's buttons
    // flicker, also while it slides in.
    const Value flicker = game.Member(state, "mUIFlickerBehavior");
    int32_t frames = 1;
    for (; frames < 240 && !static_cast<bool>(game.Member(state, "mIsElementsTweenedIn")); ++frames) {
        entitiestest::TestButtons().pressed.clear();
        if (frames == 30) entitiestest::TestButtons().pressed = {"select", "down"};
        if (frames == 60) Script(zkc_Script_trigger_event, {zk::Event(GameEvent::CONTAINER_TOUCHED), Value(-4.0)});
        if (frames == 70) {
            EXPECT_GT(Get(flicker, "mFlickerDuration"), 0);
            EXPECT_FALSE(static_cast<bool>(game.Member(jump, "visible"))) << "toggled after 0.1 s";
        }
        game.Frames(1);
    }
    entitiestest::TestButtons().pressed.clear();
    EXPECT_EQ(round.Stack(), "TestRoundState GameOverState ");
    EXPECT_EQ(Selected(list), 0);
    EXPECT_GE(frames, 108) << "1.85 s";
    EXPECT_LE(frames, 114) << "1.85 s";
    EXPECT_EQ(Get(state, "mUIContainerY"), 30);
    EXPECT_EQ(zk::At(game.Member(list, "offset"), 1).Real(), 30);

    // Not signed in, the option active: the all-time board is asked for
    // (with no service there, nothing answers with the notice).
    game.SetGlobal("leaderboard", Value::Undefined());
    round.Clear();
    Press("down");
    EXPECT_EQ(Selected(list), 1);
    Press("select");
    EXPECT_EQ(round.Ids(), "63 ");
    EXPECT_EQ(PayloadMember(63, "index"), 0);
    EXPECT_EQ(PayloadMember(63, "mode"), 1);
    EXPECT_EQ(Get(state, "mPageIndex"), 0);

    // Signed in: the option's available colours, and the second page.
    const Value board = New(zkc_Script_ILeaderboardManager_code);
    Set(game, board, "IsUserAutheticated", zk::MakeMethod(zkc_Script_modes_test_signed_in));
    game.SetGlobal("leaderboard", board);
    game.Frames(1);
    EXPECT_EQ(Get(option, "mDefaultColor"), 11255459);
    EXPECT_EQ(Get(option, "mHighlightColor"), 2411485);
    round.Clear();
    Press("select");
    EXPECT_EQ(round.Ids(), "32 ");
    EXPECT_EQ(Get(state, "mPageIndex"), 1);
    EXPECT_EQ(Selected(boards), 0);
    // "daily" asks for index 1 and returns to the standard page at once
    // (the service taken away, so that the leaderboard controller's waiting
    // screen does not cover the round).
    game.SetGlobal("testKeptBoard", board);
    game.SetGlobal("leaderboard", Value::Undefined());
    Press("down");
    round.Clear();
    Press("select");
    EXPECT_EQ(round.Ids(), "63 ");
    EXPECT_EQ(PayloadMember(63, "index"), 1);
    EXPECT_EQ(PayloadMember(63, "showall"), 0);
    EXPECT_EQ(Get(state, "mPageIndex"), 0);
    // "back" from the second page.
    game.SetGlobal("leaderboard", board);
    Press("select");
    Press("down");
    Press("down");
    round.Clear();
    Press("select");
    EXPECT_EQ(round.Ids(), "33 ");
    EXPECT_EQ(Get(state, "mPageIndex"), 0);

    // An inactive option opens the prompt with "work_in_progress".
    Set(game, option, "active", Value::Bool(false));
    entitiestest::TestButtons().pressed = {"select"};
    game.Frames(1);
    entitiestest::TestButtons().pressed.clear();
    EXPECT_EQ(round.Stack(), "TestRoundState GameOverState NotSignedInState ");
    EXPECT_EQ(Text(game.Member(game.Member(round.Top(), "mText"), "mText")),
              Text(Script(zkc_Script_get_text, {Value::String("work_in_progress")})));
    EXPECT_EQ(Get(option, "mDefaultColor"), 6908272);
}

TEST_F(HarnessGameOver, ABeatPulsesTheScoreWhichRelaxesByDt2) {
    const Value state = round.PushGameOver(3, 0, false, 0);
    game.Frames(1);
    Script(zkc_Script_trigger_event, {zk::Event(GameEvent::BEAT), game.Call("json_parse", {Value::String("{\"beat\":1}")})});
    game.Frames(1);
    EXPECT_NEAR(Get(state, "mScoreScaleAdditional"), 1.1, 0.01);
    game.Frames(60);
    // About 63 % of the excess is gone after 1 s.
    EXPECT_NEAR((Get(state, "mScoreScaleAdditional") - 1) / 0.1, std::exp(-1.0), 0.02);
}

TEST_F(HarnessGameOver, RestartAndQuitLeaveThroughTheWipe) {
    // The test's buttons choose; the game's input manager is back for the
    // screens that follow (the menu's controller check asks it).
    const Value input = game.Global("inputManager");
    game.SetGlobal("modesTestGameInput", input);  // (a C++ local is no root of the collector)
    struct Row {
        double tile;
        bool restart;
    } rows[] = {{-1, true}, {3, true}, {-1, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.restart ? "restart" : "quit");
        round.SetSave("backgroundIndex", r.tile);
        const Value tileBefore = game.Global("backgroundTile");
        const Value state = round.PushGameOver(6, 1, false, 2);
        Set(game, state, "mIsElementsTweenedIn", Value::Bool(true));  // (the slide-in has its own test)
        game.Frames(1);
        round.Clear();
        entitiestest::UseTestInput(game);
        if (!r.restart) {
            Press("up");
        }
        Press("select");
        EXPECT_EQ(round.Ids(), r.restart ? "28 " : "28 29 ");
        EXPECT_EQ(round.Stack(), "TestRoundState GameOverState TransitOutState ");
        game.SetGlobal("inputManager", input);
        // The wipe covers the screen in 0.35 s, pops itself and calls back,
        // then uncovers the next screen.
        for (int32_t f = 0; f < 60 && round.Stack().find("GameOverState") != std::string::npos; ++f) game.Frames(1);
        EXPECT_NE(round.Stack().find("TransitInState"), std::string::npos) << round.Stack();
        game.Frames(30);
        EXPECT_EQ(game.Member(state, "mUIContainer").Kind(), KIND_UNDEFINED) << "exited";
        const Value tiles = game.Member(zk::At(game.Global("backgrounds"), 0), "checkeredSprites");
        if (!r.restart) {
            EXPECT_EQ(round.Stack(), "MenuState ");
            EXPECT_EQ(game.Global("backgroundTile").Real(), tileBefore.Real()) << "quitting keeps the tile";
            continue;
        }
        EXPECT_EQ(round.Stack(), "GamePlayState ");
        EXPECT_EQ(Get(round.Top(), "mMode"), 2);
        if (r.tile == 3) {
            EXPECT_EQ(game.Global("backgroundTile").Real(), zk::At(tiles, 3).Real());
        } else {
            EXPECT_NE(game.Global("backgroundTile").Real(), tileBefore.Real());
        }
        // The next row starts on a test round again.
        Method(game, game.Global("gameStateManager"), "ChangeState", {New(zkc_Script_TestRoundState_code)});
    }
}

TEST_F(HarnessGameOver, RanksAndBoundingBoxHelpers) {
    struct Rank {
        double score;
        const char* key;
    } ranks[] = {
        {-3, "rank_none"},          {0, "rank_none"},           {4, "rank_none"},
        {5, "rank_first_steps"},    {9, "rank_first_steps"},    {9.5, "rank_none"},
        {10, "rank_greenhorn"},     {69, "rank_superhuman"},    {70, "rank_overlord"},
        {99, "rank_beyond_godlike"}, {99.5, "rank_none"},       {100, "rank_ultimate_being"},
        {1000, "rank_ultimate_being"},
    };
    for (const Rank& r : ranks)
        EXPECT_EQ(Text(Script(zkc_Script_get_rank, {Value(r.score)})),
                  Text(Script(zkc_Script_get_text, {Value::String(r.key)})))
            << r.score;

    const Value wall = game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), obj::o_Wall.AsValue()});
    struct Box {
        double x, y;
        double left, top;  // the real edges minus the built-in ones
    } boxes[] = {
        {10, 20, 0, 0}, {10.25, 20.75, 0.25, -0.25}, {10.5, 20.5, 0.5, 0.5}, {11.5, 21.5, -0.5, -0.5}, {-3.25, -3.5, -0.25, 0.5},
    };
    for (const Box& b : boxes) {
        Set(game, wall, "x", Value(b.x));
        Set(game, wall, "y", Value(b.y));
        const double l = Get(wall, "bbox_left"), r = Get(wall, "bbox_right");
        const double t = Get(wall, "bbox_top"), bottom = Get(wall, "bbox_bottom");
        EXPECT_EQ(Script(zkc_Script_bbox_left_real, {wall}).Real(), l + b.left) << b.x;
        EXPECT_EQ(Script(zkc_Script_bbox_right_real, {wall}).Real(), r + 1 + b.left) << b.x;
        EXPECT_EQ(Script(zkc_Script_bbox_top_real, {wall}).Real(), t + b.top) << b.y;
        EXPECT_EQ(Script(zkc_Script_bbox_bottom_real, {wall}).Real(), bottom + 1 + b.top) << b.y;
    }
    for (const char* name : {"bbox_left_real", "bbox_right_real", "bbox_top_real", "bbox_bottom_real", "GameOverState"})
        EXPECT_TRUE(static_cast<bool>(game.Call("is_method", {game.Global(name)}))) << name;
}

}  // namespace
