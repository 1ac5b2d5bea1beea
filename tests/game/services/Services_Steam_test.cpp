// The Steam objects, made as a Steam build would make them: the service
// object's two calls, and the leaderboard table screen with the bundle's
// font, its rows filled from the Steam service's padded table around the
// player, the player's row in gold, scrolling and its clamp, long names cut,
// and quit leaving with the waiting screen beneath. Steam's answers are the
// stub built-in's, which the test makes answer the player's identifier.
#include "game/services/ServicesTestSupport.h"

#include "support/GameBundle.h"

#include "BuildPaths.h"
#include "Code/Code_Function.h"
#include "Base/Function_Result.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

ZK_DECLARE_SCRIPT(SteamLeaderboardState);

namespace {

using namespace servicestest;
using entitiestest::TestButtons;
using entitiestest::UseTestInput;

constexpr double kPlayer = 7;  // Steam's identifier of the player, and every request's number

void SteamAnswer(RValue& r, CInstance*, CInstance*, int, RValue*) { Result_SetReal(r, kPlayer); }
int g_steamCalls = 0;
void CountingAnswer(RValue& r, CInstance*, CInstance*, int, RValue*) {
    ++g_steamCalls;
    Result_SetReal(r, 0);
}

// The rows' texts as drawn, with their colours (shadows left out).
struct DrawnText {
    std::string text;
    double colour;
};
std::vector<DrawnText> g_drawn;
BuiltinFunction g_drawText = nullptr;
void RecordText(RValue& r, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (argc >= 4 && zk::As(args[3]).Real() != 0x1A1A1A) g_drawn.push_back({entitiestest::Text(zk::As(args[2])), zk::As(args[3]).Real()});
    g_drawText(r, self, other, argc, args);
}
BuiltinFunction Replace(const char* name, BuiltinFunction function) {
    int id = -1;
    EXPECT_TRUE(FindFunctionId(name, &id)) << name;
    if (id < 0) return nullptr;
    const BuiltinFunction old = g_BuiltinFunctions[id].m_function;
    g_BuiltinFunctions[id].m_function = function;
    return old;
}

struct HarnessServicesSteam : HarnessServices {
    Value steam, state, props;
    void SetUp() override {
        HarnessServices::SetUp();
        Replace("extension_stubfunc_real", SteamAnswer);
        g_drawText = Replace("draw_text_color", RecordText);
        // The bundle's font beside the test's game data, as a Steam build
        // adds its own at start-up.
        const std::filesystem::path font = testsupport::GameBundleFolder() / "dejavusans.ttf";
        if (!std::filesystem::exists(font)) {
            const std::filesystem::path copy = font.string() + "." + std::to_string(getpid());
            std::filesystem::copy_file(ZENTRIK_BUNDLE_FONT, copy, std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(copy, font);
        }
        const Value added = game.Call("font_add", {S("dejavusans.ttf"), Value(13.0), Value::Bool(false),
                                                   Value::Bool(false), Value(32.0), Value(128.0)});
        ASSERT_GE(added.Real(), 0);
        game.SetGlobal("dynamicFont", added);
        steam = New(zkc_Script_SteamLeaderboard_code);
        game.SetGlobal("leaderboard", steam);
        ASSERT_TRUE(game.PushState("GameState"));  // the waiting screen beneath
        Value ids = zk::NewArray();
        zk::Store(ids, 0, S("grp.vudirivud_all_time_highscore"));
        state = New(zkc_Script_SteamLeaderboardState_code, {ids});
        Method(game, game.Global("gameStateManager"), "PushState", {state});
        game.Frames(2);
        props = game.Member(state, "mTableProperties");
    }
    // The rows' ranks, "196..205" when they run on by one.
    std::string Ranks() {
        const Value rows = game.Member(state, "mEntries");
        std::string first = Show(game, game.Member(zk::At(rows, 0), "mRank"));
        std::string last = Show(game, game.Member(zk::At(rows, 9), "mRank"));
        for (int32_t i = 1; i < 10; ++i)
            if (game.Member(zk::At(rows, i), "mRank").Real() != game.Member(zk::At(rows, i - 1), "mRank").Real() + 1)
                return "not consecutive at row " + std::to_string(i);
        return first + ".." + last;
    }
    double Offset() { return game.Member(props, "offset").Real(); }
    void Scroll(double by) {
        entitiestest::Set(game, props, "offset", Value(Offset() + by));
        Method(game, state, "PopulateTable", {props});
    }
};

TEST_F(HarnessServicesSteam, TheTableCentresOnThePlayerInGoldScrollsAndClampsAtTheEnds) {
    // A download of three entries, the player's first: the padded table puts
    // it at rank 201, index 200 of 301.
    Method(game, steam, "OnAsyncEvent",
           {Map({{"event_type", S("leaderboard_download")},
                 {"id", Value(kPlayer)},
                 {"entries", S(R"({"entries":[{"rank":1,"name":"me","score":55,"userID":7},)"
                               R"({"rank":2,"name":"b","score":50,"userID":2},{"rank":3,"name":"c","score":40,"userID":3}]})")}})});
    game.Frames(2);
    EXPECT_EQ(Ranks(), "196..205");
    g_drawn.clear();
    game.Frames(1);
    std::string gold;
    size_t plain = 0;
    for (const DrawnText& d : g_drawn) {
        if (d.colour == 0x24CBDD) gold += d.text + " ";
        else if (d.colour == 0xE3E3E3) ++plain;
    }
    EXPECT_EQ(gold, "201. me 55 ");
    EXPECT_EQ(plain, 27u);  // nine rows of three texts

    // Down held for a step scrolls one row at once.
    UseTestInput(game);
    TestButtons().held = {"down"};
    game.Frames(1);
    TestButtons().held = {};
    EXPECT_EQ(Ranks(), "197..206");
    EXPECT_EQ(Offset(), 1);

    // Pushed past the end: the window stops at ranks 292..301 and the offset
    // gives back what it could not move, so the way back moves at once.
    for (int i = 0; i < 99; ++i) Scroll(1);
    EXPECT_EQ(Ranks(), "292..301");
    EXPECT_EQ(Offset(), 96);
    Scroll(-1);
    EXPECT_EQ(Ranks(), "291..300");
    Scroll(-300);
    EXPECT_EQ(Ranks(), "1..10");
    EXPECT_EQ(Offset(), -195);
}

TEST_F(HarnessServicesSteam, ShortAndEmptyListsFillWhatTheyHaveAndLongNamesAreCut) {
    const struct {
        const char* what;
        const char* entries;
        double scroll;
        const char* rows;  // the ten rows' ranks
        double offset;
    } cases[] = {
        {"an empty list fills nothing and keeps the offset", "[]", 1, "1 1 1 1 1 1 1 1 1 1", 0},
        {"three entries fill three rows from the first, whatever the offset",
         R"([{"rank":1,"name":"abcdefghijklmnopq","score":9,"userID":1},{"rank":2,"name":"b","score":8,"userID":2},)"
         R"({"rank":3,"name":"c","score":7,"userID":3}])",
         4, "1 2 3 1 1 1 1 1 1 1", 0},
    };
    for (const auto& c : cases) {
        entitiestest::Set(game, steam, "mScoreGlobalEntries", game.Call("json_parse", {S(c.entries)}));
        entitiestest::Set(game, props, "offset", Value(0.0));
        Scroll(c.scroll);
        std::string rows;
        for (int32_t i = 0; i < 10; ++i)
            rows += (i ? " " : "") + Show(game, game.Member(zk::At(game.Member(state, "mEntries"), i), "mRank"));
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(Offset(), c.offset) << c.what;
    }
    // Seventeen characters: the first sixteen and "..".
    g_drawn.clear();
    game.Frames(1);
    bool cut = false;
    for (const DrawnText& d : g_drawn) cut = cut || d.text == "abcdefghijklmnop..";
    EXPECT_TRUE(cut);
}

TEST_F(HarnessServicesSteam, QuitLeavesWithTheWaitingScreenAndResizeMovesEveryPage) {
    // Two pages: both take the layout's anchor and offset (this build has no
    // desktop layout; its narrow window places the page 40 from the left).
    const Value pages = game.Member(state, "mPages");
    Method(game, pages, "AddPage", {Value(10.0), Value(10.0), zk::Int64(1), Value(0.0), zk::NewArray()});
    Value second = game.Member(game.Call("ds_list_find_value", {game.Member(pages, "mPages"), Value(1.0)}), "offset");
    zk::Store(second, 0, 5.0);
    Method(game, state, "OnResize");
    for (double i : {0.0, 1.0}) {
        const Value page = game.Call("ds_list_find_value", {game.Member(pages, "mPages"), Value(i)});
        EXPECT_EQ(Show(game, game.Member(page, "hAnchor")), "0") << i;
        EXPECT_EQ(zk::At(game.Member(page, "offset"), 0).Real(), 40) << i;
    }
    UseTestInput(game);
    EXPECT_EQ(Top(), "SteamLeaderboardState");
    TestButtons().pressed = {"quit"};
    game.Frames(1);
    TestButtons().pressed = {};
    game.Frames(2);
    EXPECT_NE(game.Log().find(" event 72 "), std::string::npos);
    EXPECT_EQ(Top(), "TestEntitiesState");
}

TEST_F(HarnessServicesSteam, WithoutAServiceTheScreenShowsNoTableAndStillLeaves) {
    Method(game, game.Global("gameStateManager"), "PopState");
    game.SetGlobal("leaderboard", Value::Undefined());
    Value ids = zk::NewArray();
    zk::Store(ids, 0, S("grp.vudirivud_all_time_highscore"));
    state = New(zkc_Script_SteamLeaderboardState_code, {ids});
    Method(game, game.Global("gameStateManager"), "PushState", {state});
    UseTestInput(game);
    TestButtons().held = {"down"};
    game.Frames(3);
    TestButtons().held = {};
    EXPECT_EQ(game.Call("array_length", {game.Member(state, "mEntries")}).Int(), 0);
    TestButtons().pressed = {"quit"};
    game.Frames(1);
    TestButtons().pressed = {};
    game.Frames(2);
    EXPECT_EQ(Top(), "TestEntitiesState");
}

TEST_F(HarnessServicesSteam, TheServiceObjectCallsSteamOnceEachStep) {
    Replace("extension_stubfunc_real", CountingAnswer);
    auto callsOverThreeFrames = [&] {
        const int before = g_steamCalls;
        game.Frames(3);
        return g_steamCalls - before;
    };
    const int without = callsOverThreeFrames();
    const Value object = entitiestest::Create(game, obj::o_Steamworks, 0, 0);
    EXPECT_EQ(callsOverThreeFrames() - without, 3);
    game.Call("instance_destroy", {object});
}

}  // namespace
