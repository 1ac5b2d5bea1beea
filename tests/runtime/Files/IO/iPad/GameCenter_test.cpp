// The local Game Center service through the extension bridge: sign-in,
// scores, leaderboard loads, achievements and saved games answered as
// social events; a second session finds the files; a damaged store file is
// reported once and kept aside, a saved game's device name that is no text
// is none; nothing is served before sign-in; a view shows the store until
// the player closes it.
#include "runtime/Files/IO/FileAreaTest.h"

#include "Base/IniFile.h"
#include "Base/Debug_Console.h"
#include "Base/Date.h"
#include "IO/iPad/ExtensionBridge.h"
#include "IO/iPad/ExtensionClass.h"
#include "IO/iPad/GameCenter.h"
#include "Base/Run_Async.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Json.h"
#include "Timing.h"

#include <json-c/json.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Plays the game's part against the local Game Center service. Call sends a request through the
// extension bridge and returns what comes back at once; the outcome follows as a pending async
// event that carries a map. Answers turns those maps into JSON and empties the queue, so a test
// sees what was posted since it last looked and has to drain answers it does not want to count.
// Scores, achievements and saved games lie in files under the test's save folder, which lets
// NewSession replace the extension objects and still find them. Views are read from the shown page
// and closed as a player would.
std::vector<std::string> g_Log;
void CaptureLog(const char* line) { g_Log.emplace_back(line); }

// Global because the walk over pending events takes a plain function, which has no other place to
// leave the map handles for Answers.
std::vector<int32_t> g_Maps;
void CollectMap(HTTP_REQ_CONTEXT* record) {
    const auto* event = static_cast<const AsyncEventRecord*>(record->m_pUserData);
    // Events of another subtype are passed over here, yet Answers frees them along with the rest.
    if (event != nullptr && event->m_subtype == 70) g_Maps.push_back(event->m_map);
}

struct Arg {
    bool text;
    double number;
    // Owned, so a text built on the spot stays valid while Call passes out a pointer to it.
    std::string chars;
};
Arg N(double d) { return {false, d, ""}; }
Arg T(const std::string& t) { return {true, 0, t}; }

// One answer: the map's members as a JSON object.
struct Answer {
    // Borrowed from m_trees, which holds it until TearDown. An Answer can thus be copied and still
    // be read after a later call of Answers.
    json_object* tree = nullptr;
    std::string Text(const char* key) const {
        json_object* v = nullptr;
        return json_object_object_get_ex(tree, key, &v) ? json_object_get_string(v) : "(absent)";
    }
    double Number(const char* key) const {
        json_object* v = nullptr;
        // An absent member gives a number no check here expects, since 0 and -1 are both real
        // answers of the service.
        return json_object_object_get_ex(tree, key, &v) ? json_object_get_double(v) : -99999;
    }
};

class GameCenterService : public filetest::FileArea {
protected:
    void SetUp() override {
        FileArea::SetUp();
        g_Log.clear();
        Console_SetSystemLog(&CaptureLog);
        // Saved before NewSession puts the test's own options in the global; afterwards the former
        // pointer would be lost.
        m_saved = g_pOptionsIni;
        NewSession();
    }
    // Events, maps and extension objects go first, then the parsed trees. The options global is
    // put back before m_ini is destroyed with the fixture, and the base class, set up first, is
    // torn down last.
    void TearDown() override {
        Async_FreeAll();
        DS_FreeAll();
        Extension_FreeObjects();
        for (json_object* t : m_trees) json_object_put(t);
        g_pOptionsIni = m_saved;
        Console_SetSystemLog(nullptr);
        FileArea::TearDown();
    }
    // A new game load: new extension objects, nobody signed in.
    void NewSession() {
        // The save folder is left alone, so whatever a new session still knows must have come from
        // the store files.
        m_ini = std::make_unique<IniFile>();
        m_ini->LoadFromText("[iOS]\nQBNumExtensionClasses=1\nQBExtensionClass0=GameCenter\n");
        g_pOptionsIni = m_ini.get();
        SetupExtensions();
    }
    // The number is the method's direct result, not the outcome of the request: a submit returns 1
    // even when its answer later reports a failure. A call without a text result gives an empty
    // string.
    std::pair<double, std::string> Call(const char* fn, const std::vector<Arg>& args = {}) {
        std::vector<const char*> texts;
        std::vector<double> numbers;
        std::vector<int32_t> kinds;
        for (const Arg& a : args) {
            texts.push_back(a.text ? a.chars.c_str() : nullptr);
            numbers.push_back(a.number);
            kinds.push_back(a.text ? 1 : 2);
        }
        double number = 0;
        const char* text = nullptr;
        Extension_InvokeMethod({"GameCenter", fn, 0, static_cast<int32_t>(args.size()), texts.data(), numbers.data(),
                                kinds.data(), &number, &text});
        return {number, text ? text : ""};
    }
    // The answers posted since the last look, oldest first, logged as JSON.
    std::vector<Answer> Answers() {
        // Handles are gathered first and converted afterwards, in the order the walk met them, so
        // a test can index the answers by the order of its calls. The text of each map belongs to
        // this function and is freed once parsed.
        g_Maps.clear();
        Async_ForEachPending(&CollectMap);
        std::vector<Answer> answers;
        for (auto it = g_Maps.begin(); it != g_Maps.end(); ++it) {
            char* text = nullptr;
            JSON_DsMapToText(*it, &text);
            std::printf("answer: %s\n", text ? text : "");
            json_object* tree = JSON_Parse(text ? text : "{}", nullptr);
            MemoryManager::Free(text);
            m_trees.push_back(tree);
            answers.push_back({tree});
        }
        // This ends every pending event and every map, not just those collected, so the handles in
        // g_Maps are dead from here on and tests work with the JSON copies.
        Async_FreeAll();
        DS_FreeAll();
        return answers;
    }
    bool Logged(const std::string& text) const {
        for (const std::string& line : g_Log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<IniFile> m_ini;
    IniFile* m_saved = nullptr;
    std::vector<json_object*> m_trees;
};

TEST_F(GameCenterService, ASessionIsAnsweredAndTheNextFindsItsFiles) {
    // Before sign-in every request fails with a code and a message.
    EXPECT_EQ(Call("GameCenter_Leaderboard_Submit", {T("grp.classic"), N(12), N(-4)}).first, 1);
    std::vector<Answer> a = Answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].Number("success"), 0);
    // The same code comes back for any request made while signed out, while a declined sign-in has
    // a code of its own.
    EXPECT_EQ(a[0].Number("error_code"), 6);
    EXPECT_NE(a[0].Text("error_message"), "(absent)");
    EXPECT_EQ(Call("GameCenter_LocalPlayer_IsAuthenticated").first, 0);

    EXPECT_EQ(Call("GameCenter_LocalPlayer_Authenticate").first, 1);
    a = Answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].Text("type"), "GameCenter_Authenticate");
    EXPECT_EQ(a[0].Text("authentication_state"), "authenticated");
    EXPECT_EQ(Call("GameCenter_LocalPlayer_IsAuthenticated").first, 1);
    const std::string info = Call("GameCenter_LocalPlayer_GetInfo").second;
    EXPECT_NE(info.find("\"gamePlayerID\":\"A:_"), std::string::npos) << info;
    EXPECT_NE(info.find("\"playerID\":\"\""), std::string::npos) << info;

    // The best score stands: 30 replaces 12, and the later 20 changes nothing. The load below
    // therefore finds one entry with score 30 and the context 7 sent along with it.
    Call("GameCenter_Leaderboard_Submit", {T("grp.classic"), N(12), N(-4)});
    Call("GameCenter_Leaderboard_Submit", {T("grp.classic"), N(30), N(7)});
    Call("GameCenter_Leaderboard_Submit", {T("grp.classic"), N(20), N(7)});
    EXPECT_EQ(Call("GameCenter_Leaderboard_LoadGlobal", {T("grp.classic"), N(2), N(1), N(10)}).first, 0);
    EXPECT_EQ(Call("GameCenter_Leaderboard_LoadFriendsOnly", {T("grp.none"), N(0), N(1), N(10)}).first, 1);
    a = Answers();
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[0].Text("type"), "GameCenter_Leaderboard_Submit");
    EXPECT_EQ(a[2].Number("success"), 1);
    const Answer& board = a[3];
    EXPECT_EQ(board.Text("type"), "GameCenter_Leaderboard_Load");
    EXPECT_EQ(board.Number("id"), 0);
    EXPECT_EQ(board.Number("success"), 1);
    EXPECT_EQ(board.Number("entries"), 1);
    EXPECT_EQ(board.Number("entry_score_0"), 30);
    EXPECT_EQ(board.Number("entry_rank_0"), 1);
    EXPECT_EQ(board.Number("entry_context_0"), 7);
    EXPECT_EQ(board.Text("entry_formatted_score_0"), "30");
    EXPECT_EQ(board.Number("local_score"), 30);
    // A leaderboard without scores: the defaults, no entries, success.
    const Answer& none = a[4];
    EXPECT_EQ(none.Number("id"), 1);
    EXPECT_EQ(none.Number("player_scope"), 1);
    EXPECT_EQ(none.Number("entries"), 0);
    EXPECT_EQ(none.Number("local_rank"), -1);
    EXPECT_EQ(none.Text("local_info"), "{}");
    EXPECT_EQ(none.Number("success"), 1);
    // Ranks from 11 on hold nobody.
    Call("GameCenter_Leaderboard_LoadGlobal", {T("grp.classic"), N(0), N(11), N(10)});
    a = Answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].Number("entries"), 0);
    // The player's own score is reported even when the ranks asked for do not include it.
    EXPECT_EQ(a[0].Number("local_score"), 30);

    // Progress of 100 makes an achievement completed, 50 does not, so the loaded list must hold
    // one of each.
    Call("GameCenter_Achievement_Report", {T("ach.first"), N(100), N(1)});
    Call("GameCenter_Achievement_Report", {T("ach.half"), N(50), N(0)});
    EXPECT_EQ(Call("GameCenter_Achievement_Load").first, 0);
    a = Answers();
    ASSERT_EQ(a.size(), 3u);
    const std::string achievements = a[2].Text("data");
    EXPECT_NE(achievements.find("\"identifier\":\"ach.first\""), std::string::npos) << achievements;
    EXPECT_NE(achievements.find("\"isCompleted\":true"), std::string::npos) << achievements;
    EXPECT_NE(achievements.find("\"isCompleted\":false"), std::string::npos) << achievements;

    Call("GameCenter_SavedGames_Save", {T("savegame"), T("{\"tickets\":5}")});
    Call("GameCenter_SavedGames_Fetch");
    Call("GameCenter_SavedGames_GetData", {T("savegame")});
    Call("GameCenter_SavedGames_GetData", {T("nothing")});  // no saved game: no answer
    a = Answers();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].Text("name"), "savegame");
    EXPECT_NE(a[0].Text("slot").find("\"name\":\"savegame\""), std::string::npos);
    EXPECT_NE(a[1].Text("slots").find("\"name\":\"savegame\""), std::string::npos);
    EXPECT_EQ(a[2].Text("data"), "{\"tickets\":5}");

    // The next session finds all of it once signed in.
    NewSession();
    // Signing in does not carry over to a new session. Its own answer is a[0], so the stored data
    // starts at a[1].
    Call("GameCenter_LocalPlayer_Authenticate");
    Call("GameCenter_SavedGames_GetData", {T("savegame")});
    Call("GameCenter_Leaderboard_LoadGlobal", {T("grp.classic"), N(2), N(1), N(10)});
    Call("GameCenter_Achievement_Load");
    a = Answers();
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[1].Text("data"), "{\"tickets\":5}");
    EXPECT_EQ(a[2].Number("id"), 0);  // ids count per object
    EXPECT_EQ(a[2].Number("entry_score_0"), 30);
    EXPECT_NE(a[3].Text("data").find("ach.half"), std::string::npos);
}

// The shown page as one text: title, player, then "heading: label=value;".
std::string ShownText() {
    const GameCenterViewPage* page = GameCenterView_Shown();
    if (page == nullptr) return "(no view)";
    std::string text = page->title + " | " + page->player;
    for (const GameCenterViewSection& s : page->sections) {
        text += " | " + s.heading + ":";
        for (const GameCenterViewRow& r : s.rows) text += " " + r.label + "=" + r.value + ";";
        // A section without rows shows its notice instead, as in "Today - Everyone: No scores
        // yet."
        if (s.rows.empty()) text += " " + s.empty;
    }
    return text;
}

// ZENTRIK_GAMECENTER=signed-out: every sign-in is declined (its answer
// fails as a closed sign-in sheet does) and the player stays signed out, so
// requests keep failing as not signed in.
TEST_F(GameCenterService, ASignedOutPlayerIsDeclinedEverySignIn) {
    setenv("ZENTRIK_GAMECENTER", "signed-out", 1);
    // A failed ASSERT leaves the test at once, so the setting is removed by a destructor; left
    // behind, it would decline the sign-ins of later tests.
    struct Unset {
        ~Unset() { unsetenv("ZENTRIK_GAMECENTER"); }
    } unset;
    // The second round shows that a declined sign-in can be tried again and gets a full answer
    // each time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(Call("GameCenter_LocalPlayer_Authenticate").first, 1);
        const std::vector<Answer> a = Answers();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].Text("type"), "GameCenter_Authenticate");
        EXPECT_EQ(a[0].Number("success"), 0);
        EXPECT_EQ(a[0].Text("authentication_state"), "unknown");
        EXPECT_EQ(a[0].Number("error_code"), 2);
        EXPECT_NE(a[0].Text("error_message"), "(absent)");
        EXPECT_EQ(Call("GameCenter_LocalPlayer_IsAuthenticated").first, 0);
    }
    Call("GameCenter_SavedGames_Fetch");
    const std::vector<Answer> a = Answers();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].Number("success"), 0);
    EXPECT_EQ(a[0].Number("error_code"), 6);
    EXPECT_TRUE(Logged("not signed in"));
}

TEST_F(GameCenterService, AViewShowsTheStoreUntilThePlayerClosesIt) {
    struct Case {
        const char* method;
        std::vector<Arg> args;
        std::vector<const char*> shows;
    };
    // Titles are built from the identifiers: "grp.vudirivud_all_time_highscore" loses its group,
    // its underscores become spaces and its words get capitals, giving "Vudirivud All Time
    // Highscore". The two numbers pick the heading: 2 and 1 give "All Time - Friends", 0 and 0
    // give "Today - Everyone". The scores 12 and 30 are submitted before the loop, so the board
    // shows 30.
    const std::vector<Case> cases = {
        {"GameCenter_PresentView_Leaderboard", {T("grp.vudirivud_all_time_highscore"), N(2), N(1)},
         {"Vudirivud All Time Highscore | Signed in as ", "All Time - Friends: 1.  ", "=30;"}},
        // The board of a group by its name outside the group.
        {"GameCenter_PresentView_Leaderboard", {T("vudirivud_all_time_highscore"), N(2), N(1)},
         {"Vudirivud All Time Highscore | ", "All Time - Friends: 1.  ", "=30;"}},
        {"GameCenter_PresentView_Leaderboard", {T("grp.vudirivud_daily_highscores"), N(0), N(0)},
         {"Today - Everyone: No scores yet."}},
        {"GameCenter_PresentView_Leaderboards", {}, {"Leaderboards: Vudirivud All Time Highscore=best 30, today 30;"}},
        {"GameCenter_PresentView_Achievements", {}, {"Achievements (1 completed): Ultimate Being=Completed; Half=50%;"}},
        {"GameCenter_PresentView_Achievement:", {T("grp.half")}, {"Achievements: Half=50%;"}},
        {"GameCenter_PresentView_Default", {}, {"Game Center | ", "Leaderboards: Vudirivud", "Achievements (1 completed)"}},
    };
    // Before sign-in a view opens and says so.
    EXPECT_EQ(Call("GameCenter_PresentView_Default").first, 1);
    EXPECT_NE(ShownText().find("Not signed in | Leaderboards: Sign in"), std::string::npos) << ShownText();
    GameCenterView_Close();
    // Thrown away, so that the counts in the loop below start from an empty queue.
    Answers();

    Call("GameCenter_LocalPlayer_Authenticate");
    Call("GameCenter_Leaderboard_Submit", {T("grp.vudirivud_all_time_highscore"), N(12), N(0)});
    Call("GameCenter_Leaderboard_Submit", {T("grp.vudirivud_all_time_highscore"), N(30), N(0)});
    Call("GameCenter_Achievement_Report", {T("grp.ultimate_being"), N(100), N(1)});
    Call("GameCenter_Achievement_Report", {T("grp.half"), N(50), N(1)});
    Answers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(Call(c.method, c.args).first, 1);
        for (const char* text : c.shows) EXPECT_NE(ShownText().find(text), std::string::npos) << ShownText();
        // Open, it answers nothing; a second view cannot be made meanwhile.
        EXPECT_TRUE(Answers().empty());
        // The refusal is the 0 returned here; it must post nothing either, or the single answer
        // expected after closing would become two.
        EXPECT_EQ(Call("GameCenter_PresentView_Leaderboards").first, 0);
        GameCenterView_Close();
        const std::vector<Answer> a = Answers();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].Text("type"), "GameCenter_PresentView_DidFinish");
        EXPECT_EQ(a[0].Number("success"), 1);
        EXPECT_EQ(GameCenterView_Shown(), nullptr);
    }
    // A view open when the service goes (a new game load) goes unanswered.
    Call("GameCenter_PresentView_Default");
    NewSession();
    EXPECT_EQ(GameCenterView_Shown(), nullptr);
    EXPECT_TRUE(Answers().empty());
}

// A load that fails (signed out) or finds no board answers -1 for the
// board's type, duration and player count; a board that holds a score is a
// classic one of the local player.
TEST_F(GameCenterService, ALoadWithoutABoardAnswersTheDefaults) {
    // The rows run in order on one save folder. A board made by a submit stays in the files for
    // the rows after it, so the row that submits has to be last, or "no such board" would find
    // one.
    struct Case {
        const char* what;
        bool signIn, submit;
        double success, type, duration, total;
    };
    const Case cases[] = {
        {"signed out", false, false, 0, -1, -1, -1},
        {"no such board", true, false, 1, -1, -1, -1},
        {"a board with a score", true, true, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sign-in lasts as long as the session, so each row needs a new one to start signed out.
        NewSession();
        if (c.signIn) Call("GameCenter_LocalPlayer_Authenticate");
        if (c.submit) Call("GameCenter_Leaderboard_Submit", {T("grp.x"), N(5), N(0)});
        Answers();
        Call("GameCenter_Leaderboard_LoadGlobal", {T("grp.x"), N(2), N(1), N(10)});
        const std::vector<Answer> a = Answers();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].Number("success"), c.success);
        EXPECT_EQ(a[0].Number("leaderboard_type"), c.type);
        EXPECT_EQ(a[0].Number("leaderboard_duration"), c.duration);
        EXPECT_EQ(a[0].Number("total_players_count"), c.total);
        // Holds for all three rows: even a board that was found has no start date.
        EXPECT_EQ(a[0].Number("leaderboard_start_date"), -1);
    }
}

// The access point opens the view on the page of its state (0 leaderboards,
// 1 achievements, any other the default page) and is presenting while that
// view is up; closing it answers nothing.
TEST_F(GameCenterService, TheAccessPointOpensTheViewOfItsState) {
    struct Case {
        const char* method;
        std::vector<Arg> args;
        const char* title;
    };
    const Case cases[] = {
        {"GameCenter_AccessPoint_PresentWithState", {N(0)}, "Leaderboards | "},
        {"GameCenter_AccessPoint_PresentWithState", {N(1)}, "Achievements | "},
        {"GameCenter_AccessPoint_PresentWithState", {N(4)}, "Game Center | "},
        {"GameCenter_AccessPoint_PresentWithState", {N(9)}, "Game Center | "},
        {"GameCenter_AccessPoint_Present", {}, "Game Center | "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Asked at the top of each round too, so a view left over from the round before would be
        // noticed.
        EXPECT_EQ(Call("GameCenter_AccessPoint_IsPresentingGameCenter").first, 0);
        EXPECT_EQ(Call(c.method, c.args).first, 1);
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a test of how the page begins.
        EXPECT_EQ(ShownText().rfind(c.title, 0), 0u) << ShownText();
        EXPECT_EQ(Call("GameCenter_AccessPoint_IsPresentingGameCenter").first, 1);
        GameCenterView_Close();
        // A view opened by a PresentView method posts GameCenter_PresentView_DidFinish at this
        // point; one opened by the access point stays silent.
        EXPECT_TRUE(Answers().empty());
        EXPECT_EQ(Call("GameCenter_AccessPoint_IsPresentingGameCenter").first, 0);
    }
    // A view of the service's own is not the access point's.
    Call("GameCenter_PresentView_Default");
    EXPECT_EQ(Call("GameCenter_AccessPoint_IsPresentingGameCenter").first, 0);
    GameCenterView_Close();
}

// The time in microseconds that the service is given while TestClock is installed. It stands still
// until the test moves it.
int64_t g_ClockMicros = 0;
int64_t TestClock() { return g_ClockMicros; }

TEST_F(GameCenterService, ScoresAndSavedGamesAreDatedByTheCalendar) {
    // Puts the real date and clock back even when a failed ASSERT ends the test early, so later
    // tests do not run on the frozen time.
    struct CalendarGuard {
        ~CalendarGuard() {
            Timing_SetDate(nullptr);
            Timing_SetClock(nullptr);
        }
    } calendar;
    g_ClockMicros = 0;
    Timing_SetClock(&TestClock);
    // The clock is installed and at 0 when the date is set, so noon UTC on that day belongs to
    // reading 0 and later readings count on from there. In Unix seconds that moment is 1709294400,
    // the value of start.
    ASSERT_TRUE(Timing_SetDate("2024-03-01T12:00:00Z"));
    const int64_t start = 1709294400;
    constexpr int64_t kDay = 86400000000;

    Call("GameCenter_LocalPlayer_Authenticate");
    Call("GameCenter_Leaderboard_Submit", {T("grp.classic"), N(10), N(0)});
    Call("GameCenter_SavedGames_Save", {T("savegame"), T("a")});
    std::vector<Answer> a = Answers();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_NE(a[2].Text("slot").find("\"modificationDate\":" + std::to_string(start)), std::string::npos)
        << a[2].Text("slot");

    // The best of each scope (0 today, 1 this week, 2 all time) as the calendar moves on.
    struct Row {
        int64_t after;
        int scope;
        double score;
    };
    // One score of 10, submitted at the start, is looked up from later days. After two days it has
    // left today's scope (-1) but is still in the week's; after eight days the week has lost it
    // too and all time alone keeps it.
    const Row rows[] = {{0, 0, 10}, {2 * kDay, 0, -1}, {2 * kDay, 1, 10}, {8 * kDay, 1, -1}, {8 * kDay, 2, 10}};
    for (const Row& row : rows) {
        // Set, not added: each row counts from the start, not from the row before.
        g_ClockMicros = row.after;
        Call("GameCenter_Leaderboard_LoadGlobal", {T("grp.classic"), N(row.scope), N(1), N(10)});
        a = Answers();
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].Number("local_score"), row.score) << row.after << " scope " << row.scope;
        if (row.score > 0) {
            // The date must stay that of the submit, however far the clock has moved by the time
            // of the load.
            EXPECT_EQ(a[0].Number("local_date"), Date_FromSeconds(start)) << row.after;
        }
    }
}

TEST_F(GameCenterService, SavedGameNamesStayInTheFolderAndSeveralMakeAConflict) {
    // Each byte of the name is written as two hex digits: a dot is 2e, a slash 2f and x is 78. No
    // separator of the name survives, so the path cannot leave the saves folder.
    EXPECT_EQ(GameCenter_SavedGameFile("../../x"), "gamecenter/saves/2e2e2f2e2e2f78.json");
    Call("GameCenter_LocalPlayer_Authenticate");
    Call("GameCenter_SavedGames_Save", {T("../outside"), T("a")});
    Call("GameCenter_SavedGames_Save", {T("savegame"), T("b")});
    Answers();
    EXPECT_FALSE(Exists(save / "outside"));
    EXPECT_FALSE(Exists(save / "gamecenter" / "outside"));
    Call("GameCenter_SavedGames_Fetch");
    std::vector<Answer> a = Answers();
    // One Fetch gives two answers here: the list itself, then the conflict, because two saved
    // games exist. The conflict event carries an index and no success member.
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].Text("type"), "GameCenter_SavedGames_HasConflict");
    EXPECT_EQ(a[1].Number("conflict_ind"), 0);
    EXPECT_EQ(a[1].Text("success"), "(absent)");
    Call("GameCenter_SavedGames_ResolveConflict", {N(1), T("resolved")});
    Call("GameCenter_SavedGames_GetData", {T("savegame")});
    Call("GameCenter_SavedGames_Delete", {T("../outside")});
    Call("GameCenter_SavedGames_Fetch");
    a = Answers();
    // Four calls, four answers: the last Fetch raises no further conflict now that the conflict is
    // resolved and one of the two saved games is deleted.
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].Number("success"), 1);
    EXPECT_EQ(a[1].Text("data"), "resolved");
    EXPECT_EQ(a[3].Text("slots").find("outside"), std::string::npos);
}

TEST_F(GameCenterService, ASavedGameWhoseDeviceNameIsNoTextIsServedWithoutOne) {
    // The file is named 61 because that is the hex byte of "a", the name asked for below. Its
    // device name is null and its date is a word; the data must still be served, with the device
    // name listed as an empty text.
    Put(save / "gamecenter" / "saves" / "61.json",
        R"({"name":"a","data":"kept","deviceName":null,"modificationDate":"soon"})");
    Call("GameCenter_LocalPlayer_Authenticate");
    Call("GameCenter_SavedGames_GetData", {T("a")});
    Call("GameCenter_SavedGames_Fetch");
    std::vector<Answer> a = Answers();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1].Text("data"), "kept");
    EXPECT_NE(a[2].Text("slots").find(R"("deviceName":"")"), std::string::npos) << a[2].Text("slots");
}

TEST_F(GameCenterService, ADamagedStoreFileIsReportedOnceAndKeptAside) {
    const auto file = save / "gamecenter" / "leaderboards.json";
    // The text breaks off inside the array, so it cannot be parsed. A new store takes its place,
    // which is why the second submit finds a readable file and adds no second report.
    Put(file, "{\"grp.classic\": [ {\"score\": 1");
    Call("GameCenter_LocalPlayer_Authenticate");
    Call("GameCenter_Leaderboard_Submit", {T("grp.classic"), N(5), N(0)});
    Call("GameCenter_Leaderboard_Submit", {T("grp.classic"), N(6), N(0)});
    std::vector<Answer> a = Answers();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[2].Number("success"), 1);
    int reports = 0;
    // The comparison adds 1 for a line that has the words and 0 for any other.
    for (const std::string& line : g_Log) reports += line.find("is damaged") != std::string::npos;
    EXPECT_EQ(reports, 1);
    // The copy kept aside must hold the damaged text unchanged, so nothing the player had in it is
    // lost.
    EXPECT_EQ(Get(save / "gamecenter" / "leaderboards.json.damaged"), "{\"grp.classic\": [ {\"score\": 1");
    EXPECT_NE(Get(file).find("\"score\":6"), std::string::npos);
}

}  // namespace
