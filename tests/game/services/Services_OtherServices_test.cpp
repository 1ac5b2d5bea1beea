// The services that only tests construct: the Steam leaderboard's answers
// (the padded table of 301 entries), the Play services leaderboard's sign-in
// answers and its cloud save's snapshot answers, the file-backed cloud save
// on its own and the offline test leaderboard; the service units' globals.
#include "game/services/ServicesTestSupport.h"

// Used by TheServiceUnitsBindTheirNamesToGlobals: entities_test_new performs `new` on a
// constructor held in a value, and the rest are scripts whose global bindings that test compares.
ZK_DECLARE_SCRIPT(entities_test_new);
ZK_DECLARE_SCRIPT(IAdsController);
ZK_DECLARE_SCRIPT(GameAdsController);
ZK_DECLARE_SCRIPT(SigningInState);
ZK_DECLARE_SCRIPT(WaitingState);
ZK_DECLARE_SCRIPT(GooglePlayState);
ZK_DECLARE_SCRIPT(haptics_init);
ZK_DECLARE_SCRIPT(haptics_tick);
ZK_DECLARE_SCRIPT(haptics_destroy);

// Holds the game's bus while the raising one stands in for it. It must be set before the swap,
// because test_bus_raising_on_85 reads it for every post it passes on.
ZK_VARIABLE(testRealBus)
ZK_VARIABLE(Notify)

// A bus whose Notify raises for event 85 and hands every other post to the
// game's bus.
ZK_SCRIPT(test_bus_raising_on_85) {
    // The throw leaves before the forwarding call, so an 85 never reaches the game's bus. The 88
    // posted in answer to the error takes the other path and still arrives.
    if (fn.arg(0) == 85.0) zk::Throw(ZK_STR("the bus is down"));
    fn.callOn(zk::global[var::testRealBus].Get(), var::Notify, fn.arg(0), fn.arg(1));
}

namespace {

using namespace servicestest;

using HarnessServicesOther = HarnessServices;

// Lists the wanted events in the order they were delivered, not in the order of the arguments, and
// keeps repeats. Comparing the result therefore checks order and count together: asking for {60,
// 62, 67, 72} after two 62s and a 72 gives {62, 62, 72}.
std::vector<int32_t> Seen(std::initializer_list<int32_t> of) {
    std::vector<int32_t> out;
    for (const auto& m : Messages())
        for (int32_t evt : of)
            if (m.evt == evt) out.push_back(evt);
    return out;
}

// The cases share one service, so the tables carry over from one download to the next and the
// order of the calls matters.
TEST_F(HarnessServicesOther, SteamDownloadsFillAPaddedTableAndUploadsAreAnswered) {
    const Value steam = Keep(game, New(zkc_Script_SteamLeaderboard_code));
    EXPECT_FALSE(static_cast<bool>(game.Member(steam, "statsReady")));
    // The request ids are set by hand, since no request is made here. An answer is matched to its
    // table by id: 7 is the global one, 8 the friends' one, and 9 belongs to neither.
    entitiestest::Set(game, steam, "scoreRequestGlobalID", Value(7.0));
    entitiestest::Set(game, steam, "scoreRequestFriendsID", Value(8.0));
    const char* three = R"({"entries":[{"rank":1,"name":"me","score":55,"userID":42},)"
                        R"({"rank":2,"name":"b","score":50,"userID":2},{"rank":3,"name":"c","score":40,"userID":3}]})";
    // Clears the messages first, so the count returned is the number of 64s this one answer
    // caused. The frame is needed because the bus delivers posts on a step, not during the call.
    auto download = [&](double id, const char* entries) {
        Messages().clear();
        Method(game, steam, "OnAsyncEvent",
               {Map({{"event_type", S("leaderboard_download")}, {"id", Value(id)}, {"entries", S(entries)}})});
        game.Frames(1);
        return Seen({64}).size();
    };
    auto entry = [&](int32_t i, const char* member) {
        return Show(game, game.Member(zk::At(game.Member(steam, "mScoreGlobalEntries"), i), member));
    };
    EXPECT_EQ(download(9, three), 0u);  // no request of ours
    // Still empty rather than padded: the filler rows come with an accepted answer, not with the
    // service or with a stranger's answer.
    EXPECT_EQ(game.Call("array_length", {game.Member(steam, "mScoreGlobalEntries")}).Int(), 0);
    EXPECT_EQ(download(7, three), 1u);
    EXPECT_EQ(game.Call("array_length", {game.Member(steam, "mScoreGlobalEntries")}).Int(), 301);
    // The members are joined without separators, and the quotes come from Show on a string: rank
    // 1, the quoted filler name, then the digits of score and userID run together.
    EXPECT_EQ(entry(0, "rank") + entry(0, "name") + entry(0, "score") + entry(0, "userID"), "1\"test name\"10000");
    // Ranks run one ahead of the index, so index 200 holds rank 201. The downloaded "me" arrived
    // with rank 1 but sits here under rank 201. Of the three downloaded entries the table grows by
    // one row: 300 fillers and this one make 301.
    EXPECT_EQ(entry(200, "rank") + entry(200, "name") + entry(200, "userID"), "201\"me\"42");
    EXPECT_EQ(entry(300, "rank") + entry(300, "score"), "30110");
    // The friends' list keeps its download; the global table is made again.
    EXPECT_EQ(download(8, three), 1u);
    EXPECT_EQ(game.Call("array_length", {game.Member(steam, "mScoreFriendsEntries")}).Int(), 3);
    EXPECT_EQ(game.Call("array_length", {game.Member(steam, "mScoreGlobalEntries")}).Int(), 301);
    // A cut download changes nothing; an empty one leaves no rank 201.
    EXPECT_EQ(download(7, R"({"entries":[{"rank")"), 0u);
    EXPECT_EQ(download(7, R"({"entries":[]})"), 1u);
    // 300 fillers and no downloaded row. The drop from 301 also shows that the table was built
    // anew and not left over from the download before.
    EXPECT_EQ(game.Call("array_length", {game.Member(steam, "mScoreGlobalEntries")}).Int(), 300);

    // An upload answer has two effects to check: the log lines, where the doubles 5.0, 42.0 and
    // 1.0 appear as whole numbers, and a single 62 on the bus.
    Messages().clear();
    Method(game, steam, "OnAsyncEvent",
           {Map({{"event_type", S("leaderboard_upload")}, {"post_id", Value(5.0)},
                 {"lb_name", S("grp.vudirivud_all_time_highscore")}, {"success", Value(1.0)},
                 {"score", Value(42.0)}, {"updated", Value(1.0)}})});
    game.Frames(1);
    EXPECT_NE(Log().find("leaderboard post ID:5 to lb:grp.vudirivud_all_time_highscore with score:42 updated=1"),
              std::string::npos);
    EXPECT_NE(Log().find("- Succeeded"), std::string::npos);
    ASSERT_EQ(MessagesOf(62).size(), 1u);
    EXPECT_EQ(Fields(game, MessagesOf(62)[0], {"success"}), "1");
    // Statistics never ready here: every poll says signed in again.
    Messages().clear();
    Method(game, steam, "Update");
    Method(game, steam, "Update");
    game.Frames(1);
    // Two polls before one frame give two messages, so repeated sign-in posts are neither dropped
    // nor merged on the way.
    EXPECT_EQ(MessagesOf(60).size(), 2u);
}

// An answer counts as a sign-in when both success and isAuthenticated are set. A query that finds
// nobody signed in stays silent and leaves the prompt open, while a refused sign-in posts a
// failure and ends the prompting.
TEST_F(HarnessServicesOther, PlayServicesSignInAnswersSetTheFlagsOnce) {
    struct Case {
        const char* what;
        const char* type;
        double success, authenticated;
        // Compared as exact text, so the form matters: sign-in answers carry a boolean, while the
        // score answer carries the number from the map and shows as 1.0.
        std::vector<std::string> posted;  // payloads of events 60 and 62
        bool prompted, signedIn;
    } cases[] = {
        {"query, signed in", "GooglePlayServices_IsAuthenticated", 1, 1, {R"({"success":true})"}, true, true},
        {"query, signed out", "GooglePlayServices_IsAuthenticated", 1, 0, {}, false, false},
        {"query failed", "GooglePlayServices_IsAuthenticated", 0, 1, {}, false, false},
        {"sign-in refused", "GooglePlayServices_SignIn", 1, 0, {R"({"success":false})"}, true, false},
        {"sign-in", "GooglePlayServices_SignIn", 1, 1, {R"({"success":true})"}, true, true},
        {"score failed", "GooglePlayServices_Leaderboard_SubmitScore", 0, 0, {}, false, false},
        {"score", "GooglePlayServices_Leaderboard_SubmitScore", 1, 0, {"{\"success\":1.0}"}, false, false},
        {"another service", "GameCenter_Authenticate", 1, 1, {}, false, false},
    };
    for (const Case& c : cases) {
        // A new service for every row, so both flags start false and an earlier row's sign-in
        // cannot make a later one pass.
        const Value play = Keep(game, New(zkc_Script_GooglePlayLeaderboard_code));
        Messages().clear();
        Method(game, play, "OnAsyncEvent",
               {Map({{"type", S(c.type)}, {"success", Value(c.success)}, {"isAuthenticated", Value(c.authenticated)}})});
        game.Frames(1);
        std::vector<std::string> posted;
        for (const auto& m : Messages())
            if (m.evt == 60 || m.evt == 62) posted.push_back(m.text);
        EXPECT_EQ(posted, c.posted) << c.what;
        EXPECT_EQ(static_cast<bool>(game.Member(play, "signInPrompted")), c.prompted) << c.what;
        EXPECT_EQ(static_cast<bool>(Method(game, play, "IsUserAutheticated")), c.signedIn) << c.what;
    }
}

// One service goes through the whole sequence, so its status, copy and open slot carry over
// between steps. The bad records must come before the good one, because they check that no copy
// has been taken yet.
TEST_F(HarnessServicesOther, PlayServicesSnapshotsLoadOpenAndTellBadData) {
    const Value play = Keep(game, New(zkc_Script_GooglePlayCloudSave_code));
    // Sends one answer with a single extra member. Passing a key such as "x" leaves "data" out of
    // the map altogether, which is a different case from an empty or damaged "data".
    auto answer = [&](const char* type, double success, const char* key, const char* value) {
        Messages().clear();
        Method(game, play, "OnAsyncEvent", {Map({{"type", S(type)}, {"success", Value(success)}, {key, S(value)}})});
        game.Frames(1);
        return Seen({85, 87, 88});
    };
    // Nothing answers a fetch here: the status stays 0 and saves write nothing.
    Method(game, play, "FetchSaveData");
    game.Frames(2);
    EXPECT_EQ(game.Member(play, "mDataLoadedStatus").Real(), 0);
    EXPECT_EQ(answer("GooglePlayServices_SavedGames_Load", 0, "snapshots", "[]"), std::vector<int32_t>{87});
    // A failed load and a list without this game's snapshot both post 87, so the status is what
    // tells them apart: 0 means still unknown, -1 means the load succeeded but there is no cloud
    // copy.
    EXPECT_EQ(game.Member(play, "mDataLoadedStatus").Real(), 0);
    EXPECT_EQ(answer("GooglePlayServices_SavedGames_Load", 1, "snapshots", R"([{"uniqueName":"other"}])"),
              std::vector<int32_t>{87});
    EXPECT_EQ(game.Member(play, "mDataLoadedStatus").Real(), -1);
    // A text that is no record: 88 with the parse error's own message, or
    // this back end's when the JSON holds no record; nothing is opened.
    struct Bad {
        const char* key;
        const char* data;
        // Compared as a prefix, because the rest of a parse error's text is not spelled out here.
        std::string msg;  // its beginning
    } bad[] = {
        {"data", R"({"version":4,"ti)", R"({"msg":"JSON parse error : )"},
        {"x", "", R"({"msg":"json_parse : expects a string argument"})"},
        {"data", "[]", R"({"msg":"Cloud save: the saved game is damaged and was not loaded."})"},
    };
    for (const Bad& row : bad) {
        EXPECT_EQ(answer("GooglePlayServices_SavedGames_Open", 1, row.key, row.data), std::vector<int32_t>{88}) << row.data;
        const std::vector<std::string> posted = Payloads(88);
        // The expectation above does not stop the test, so without this guard a row that posted
        // nothing would index an empty vector.
        if (!posted.empty()) { EXPECT_EQ(posted[0].substr(0, row.msg.size()), row.msg) << posted[0]; }
        EXPECT_EQ(game.Member(play, "mCloudData").Kind(), static_cast<uint32_t>(KIND_UNDEFINED)) << row.data;
        EXPECT_FALSE(static_cast<bool>(game.Member(play, "mIsSlotOpened"))) << row.data;
    }
    // A good record is still accepted after three bad ones: a refused answer does not block the
    // next open.
    EXPECT_EQ(answer("GooglePlayServices_SavedGames_Open", 1, "data", R"({"version":4,"totalSaws":3})"),
              std::vector<int32_t>{85});
    EXPECT_TRUE(static_cast<bool>(game.Member(play, "mIsSlotOpened")));
    // A save into the open snapshot merges the record into the copy.
    entitiestest::Set(game, Save(game), "totalSaws", Value(9.0));
    Method(game, play, "SaveGame", {Save(game)});
    // The copy came from the cloud with totalSaws 3; the save brings the record's 9 into it.
    EXPECT_EQ(Json(game, game.Member(play, "mCloudData"), "totalSaws"), "9");
    answer("GooglePlayServices_SavedGames_CommitAndClose", 1, "x", "");
    // The commit's answer closes the slot, so the next part has to fetch and open again.
    EXPECT_FALSE(static_cast<bool>(game.Member(play, "mIsSlotOpened")));

    // An error in a later step of the open answer, here posting 85, is
    // caught too: 88 carries its message.
    Method(game, play, "FetchSaveData");
    // Posts go to the bus held in the manager's mMessageBus, so replacing that member redirects
    // them. The real bus is stored in the global first, before the member is overwritten.
    const Value manager = game.Find(obj::o_GameManager.index);
    const Value bus = game.Member(manager, "mMessageBus");
    game.SetGlobal("testRealBus", bus);
    const Value raising = game.Call("json_parse", {S("{}")});
    entitiestest::Set(game, raising, "Notify", zk::MakeMethod(zkc_Script_test_bus_raising_on_85));
    entitiestest::Set(game, manager, "mMessageBus", raising);
    Messages().clear();
    Method(game, play, "OnAsyncEvent",
           {Map({{"type", S("GooglePlayServices_SavedGames_Open")}, {"success", Value(1.0)}, {"data", S("{}")}})});
    entitiestest::Set(game, manager, "mMessageBus", bus);
    game.Frames(1);
    EXPECT_EQ(Seen({85, 87, 88}), std::vector<int32_t>{88});
    // The payload's message is the thrown string itself, with nothing added around it.
    EXPECT_EQ(Payloads(88), std::vector<std::string>{R"({"msg":"the bus is down"})"});
}

// With no cloud copy each commit writes the record as it is then: the
// record itself is the copy, not one taken at the first commit, whose
// settings (kept by a merge into it) would go stale.
TEST_F(HarnessServicesOther, PlayServicesCommitsWithoutACloudCopyWriteTheRecordAsItIs) {
    const Value play = Keep(game, New(zkc_Script_GooglePlayCloudSave_code));
    Method(game, play, "OnAsyncEvent",
           {Map({{"type", S("GooglePlayServices_SavedGames_Load")}, {"success", Value(1.0)}, {"snapshots", S("[]")}})});
    game.Frames(1);
    // A successful load with an empty list gives -1. The test stops otherwise, since the commits
    // below are about this state alone.
    ASSERT_EQ(game.Member(play, "mDataLoadedStatus").Real(), -1);
    // Sets three members, saves, and tells whether the service's copy and the record show the same
    // text. It compares content and not identity, so one call cannot tell a shared record from a
    // fresh copy.
    auto commit = [&](double tickets, double haptics, double display) {
        entitiestest::Set(game, Save(game), "tickets", Value(tickets));
        entitiestest::Set(game, Save(game), "useHaptics", Value(haptics));
        entitiestest::Set(game, Save(game), "display", Value(display));
        Method(game, play, "SaveGame", {Save(game)});
        return Show(game, game.Member(play, "mCloudData")) == Show(game, Save(game));
    };
    EXPECT_TRUE(commit(3, 1, 1));
    // This second commit is the telling one. A copy taken at the first commit would have matched
    // then, but would keep useHaptics and display at 1 now that the record has 0.
    EXPECT_TRUE(commit(12, 0, 0));
    EXPECT_EQ(Json(game, game.Member(play, "mCloudData"), "useHaptics") + " " +
                  Json(game, game.Member(play, "mCloudData"), "display"),
              "0 0");
    EXPECT_EQ(Json(game, Save(game), "tickets"), "12");  // merged into itself, unchanged
}

// The leaderboard services nothing in the game makes are reached through
// their global names, bound at start-up.
TEST_F(HarnessServicesOther, TheSteamAndOfflineLeaderboardsAreBoundUnderTheirNames) {
    // Nothing else in the game refers to these constructors, so a missing binding would show up
    // here and not in play.
    const struct {
        const char* name;
        const zk::Code& code;
    } bound[] = {{"SteamLeaderboard", zkc_Script_SteamLeaderboard_code},
                 {"TestLeaderboard", zkc_Script_TestLeaderboard_code}};
    for (const auto& b : bound) {
        const Value name = S(b.name);
        ASSERT_TRUE(static_cast<bool>(game.Call("variable_global_exists", {name}))) << b.name;
        const Value value = game.Call("variable_global_get", {name});
        // Wraps the expected code in a method of its own. The two methods are separate values, so
        // their function indexes are compared, not the methods themselves.
        const Value constructor = game.Call("method", {Value::Undefined(), zk::FunctionRef(b.code)});
        EXPECT_EQ(game.Call("method_get_index", {value}).v64, game.Call("method_get_index", {constructor}).v64) << b.name;
        EXPECT_EQ(game.Call("method_get_self", {value}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED)) << b.name;
    }
    // Goes through the global's value as `new` would, which proves that the binding can construct
    // and not just that it exists.
    const Value steam = Keep(game, game.Call("@@NewZKCObject@@", {game.Global("SteamLeaderboard")}));
    EXPECT_FALSE(static_cast<bool>(game.Member(steam, "statsReady")));
    EXPECT_EQ(game.Call("array_length", {game.Member(steam, "mScoreGlobalEntries")}).Int(), 0);

    // The offline service signs in once, a second after it is made, however
    // often it is asked to.
    Messages().clear();
    const Value offline = Keep(game, game.Call("@@NewZKCObject@@", {game.Global("TestLeaderboard")}));
    int32_t frames = 0, signedInAt = -1;
    // The flag is read before the step and the event arrives with the step. If the flag is first
    // seen at frame 60, that pass delivers the 60 and the loop ends with frames at 61. The limit
    // of 120 ends the loop if no event comes.
    for (; frames < 120 && MessagesOf(60).empty(); ++frames) {
        if (signedInAt < 0 && static_cast<bool>(Method(game, offline, "IsUserAutheticated"))) signedInAt = frames;
        // Asks three times in every frame, so a service that started a sign-in per request would
        // post many 60s.
        for (int32_t i = 0; i < 3; ++i) Method(game, offline, "AutheticateUser");
        game.Frames(1);
    }
    // One second is 60 steps, with three to spare either way. If the flag was never seen,
    // signedInAt is still -1 and this fails too.
    EXPECT_NEAR(signedInAt, 60, 3);
    EXPECT_EQ(frames, signedInAt + 1);  // the event is delivered on the next step
    // Two more seconds, long enough for a sign-in started by one of the later requests to show up
    // as a second 60.
    game.Frames(120);
    EXPECT_EQ(Payloads(60), std::vector<std::string>{R"({"success":true})"});
}

TEST_F(HarnessServicesOther, TheFileCloudSaveAndTheOfflineLeaderboard) {
    const Value file = Keep(game, New(zkc_Script_TestCloudSave_code));
    game.Frames(1);
    // Making the file-backed service is enough to post a sign-in; nobody asks for it.
    EXPECT_EQ(MessagesOf(60).size(), 1u);
    Method(game, file, "SaveGame", {Save(game)});
    EXPECT_FALSE(dir.Exists("cloudsavegame"));  // nothing before a fetch
    Messages().clear();
    Method(game, file, "FetchSaveData");
    game.Frames(1);
    // No file yet, so the fetch reports 87, that there is no copy. The fetch also opens the way
    // for saving: the same SaveGame call that wrote nothing before now creates the file.
    EXPECT_EQ(Seen({85, 87, 88}), std::vector<int32_t>{87});
    Method(game, file, "SaveGame", {Save(game)});
    EXPECT_TRUE(dir.Exists("cloudsavegame"));
    dir.Write("cloudsavegame", R"({"version":4,"tot)");
    Messages().clear();
    Method(game, file, "FetchSaveData");
    game.Frames(1);
    EXPECT_EQ(Seen({85, 87, 88}), std::vector<int32_t>{88});
    // The fetch that reports 88 leaves the damaged file exactly as it was, so the player's data is
    // not replaced by the failed read.
    EXPECT_EQ(dir.Read("cloudsavegame"), R"({"version":4,"tot)");

    const Value offline = Keep(game, New(zkc_Script_TestLeaderboard_code));
    Messages().clear();
    for (const char* method : {"SubmitScore", "SubmitScore", "ShowDefaultView", "ShowAchievements", "SubmitAchievement"})
        Method(game, offline, method);
    Method(game, offline, "ShowLeaderboard", {S("id")});
    game.Frames(1);
    // Two scores give two 62s, and the three calls that show a view give a single 72 between them.
    // The achievement gives no 67, and there is no 60 because one frame is far short of the second
    // a sign-in takes.
    EXPECT_EQ(Seen({60, 62, 67, 72}), (std::vector<int32_t>{62, 62, 72}));
}

// Each service unit's global code binds its scripts and constructors to
// globals of their names, as methods bound to no one; `new` of a
// constructor's global makes that type.
TEST_F(HarnessServicesOther, TheServiceUnitsBindTheirNamesToGlobals) {
    const struct {
        const char* name;
        CompiledScriptFunction function;
        const char* member;  // one the constructor sets (a method is called); none for a script
        const char* shown;
    } rows[] = {
        {"IAdsController", zkc_Script_IAdsController, "IsInterstitialLoaded", "false"},
        {"GameAdsController", zkc_Script_GameAdsController, "consentType", "-1"},
        {"SigningInState", zkc_Script_SigningInState, "mTextY", "30"},
        {"NotSignedInState", zkc_Script_NotSignedInState, "mTextY", "30"},
        {"WaitingState", zkc_Script_WaitingState, "mDuration", "3"},
        {"LeaderboardState", zkc_Script_LeaderboardState, "mBlocking", "true"},
        {"GooglePlayState", zkc_Script_GooglePlayState, "mStartY", "-18"},
        {"haptics_init", zkc_Script_haptics_init, nullptr, nullptr},
        {"haptics_tick", zkc_Script_haptics_tick, nullptr, nullptr},
        {"haptics_destroy", zkc_Script_haptics_destroy, nullptr, nullptr},
        {"GooglePlayLeaderboard", zkc_Script_GooglePlayLeaderboard, "isSignedIn", "false"},
    };
    for (const auto& row : rows) {
        const Value name = S(row.name);
        const bool exists = static_cast<bool>(game.Call("variable_global_exists", {name}));
        EXPECT_TRUE(exists) << row.name;
        // A missing name is reported and skipped, so the remaining rows are still checked. A
        // global that is not a method ends the test instead.
        if (!exists) continue;
        const Value global = game.Call("variable_global_get", {name});
        ASSERT_TRUE(static_cast<bool>(game.Call("is_method", {global}))) << row.name;
        EXPECT_EQ(game.Call("method_get_index", {global}).v64,
                  game.Call("method_get_index", {zk::MakeMethod(row.function)}).v64)
            << row.name;
        EXPECT_EQ(game.Call("method_get_self", {global}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED)) << row.name;
        // Plain scripts have no member to look at and are not constructors, so they stop after the
        // binding checks.
        if (row.member == nullptr) continue;
        Value made = Value::Undefined();
        // The script takes its arguments as pointers to modifiable values, so the constructor is
        // copied out of the const global. It is the single argument, and the new object comes back
        // in made.
        Value callee = global;
        RValue* args[] = {&callee};
        zkc_Script_entities_test_new(nullptr, nullptr, made, 1, args);
        made = Keep(game, made);
        EXPECT_EQ(entitiestest::Text(game.Call("instanceof", {made})), row.name);
        Value member = game.Member(made, row.member);
        // IsInterstitialLoaded is a method, so its answer is shown; the other rows name plain
        // members, which are shown as the constructor left them.
        if (static_cast<bool>(game.Call("is_method", {member}))) member = Method(game, made, row.member);
        EXPECT_EQ(Show(game, member), row.shown) << row.name;
    }
}

}  // namespace
