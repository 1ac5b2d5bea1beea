// The cloud-save side of the online services: the Game Center back end's
// answers (the conflict pass by injected answer maps, bad answers, saves
// before and after a fetch), the file-backed test back end driven by the
// controller (sign-in, the half-second wait, the merge into the local record
// and the saves after it), the error panel's one pop, and a round trip of
// the record through the local Game Center between two save areas.
#include "game/services/ServicesTestSupport.h"

#include "IO/iPad/GameCenter.h"
#include "Platform/Timing.h"

#include <filesystem>

namespace {

using namespace servicestest;

struct HarnessServicesCloud : HarnessServices {
    Value cloud;
    void SetUp() override {
        HarnessServices::SetUp();
        cloud = Keep(game, New(zkc_Script_IOSCloudSave_code));
    }
    void Answer(std::initializer_list<std::pair<const char*, Value>> entries) {
        Method(game, cloud, "OnAsyncEvent", {Map(entries)});
    }
    void Data(const char* json) {
        Answer({{"type", S("GameCenter_SavedGames_GetData")}, {"success", Value(1.0)}, {"data", S(json)}});
    }
    double Status() { return game.Member(cloud, "mDataLoadedStatus").Real(); }
    std::string Copy(const char* member) { return Json(game, game.Member(cloud, "mCloudData"), member); }
    // A member of the record in the stored saved game "savegame".
    std::string Stored(const char* member) {
        const Value store = game.Call("json_parse", {S(dir.Read(GameCenter_SavedGameFile("savegame")).c_str())});
        return Json(game, game.Call("json_parse", {game.Member(store, "data")}), member);
    }
    // The messages of the bus since the last clear, as "85 88 ".
    std::string Ids(std::initializer_list<int32_t> of = {85, 87, 88}) {
        game.Frames(1);
        std::string out;
        for (const auto& m : Messages())
            for (int32_t evt : of)
                if (m.evt == evt) out += std::to_string(evt) + " ";
        return out;
    }
    std::string LastError() {
        const auto errors = MessagesOf(88);
        return errors.empty() ? "" : entitiestest::Text(game.Member(game.Call("json_parse", {S(errors.back().text.c_str())}), "msg"));
    }
    void SignIn() {
        Script(zkc_Script_trigger_event, {Value(59.0), Value(-4.0)});
        game.Frames(4);
        ASSERT_TRUE(static_cast<bool>(Method(game, game.Global("leaderboard"), "IsUserAutheticated")));
    }
};

constexpr const char* kThreeSlots = R"([{"name":"savegame"},{"name":"savegame"},{"name":"other"},{"name":"savegame"}])";
// The conflict answer as the platform layer sends it: each saved game as its
// JSON text.
constexpr const char* kThreeSlotTexts =
    R"(["{\"name\":\"savegame\",\"deviceName\":\"a\",\"modificationDate\":1}",)"
    R"("{\"name\":\"savegame\",\"deviceName\":\"b\",\"modificationDate\":2}",)"
    R"("{\"name\":\"other\",\"deviceName\":\"a\",\"modificationDate\":3}",)"
    R"("{\"name\":\"savegame\",\"deviceName\":\"c\",\"modificationDate\":4}"])";

TEST_F(HarnessServicesCloud, AConflictPassMergesEveryVersionHandsTheCopyOverThenReplacesTheVersions) {
    SignIn();
    for (const char* conflict : {kThreeSlots, kThreeSlotTexts}) {
        cloud = Keep(game, New(zkc_Script_IOSCloudSave_code));
        std::filesystem::remove(dir.File(GameCenter_SavedGameFile("savegame")));
        const size_t from = Log().size();
        auto Logged = [&] { return Log().substr(from); };
        Messages().clear();
        Answer({{"type", S("GameCenter_SavedGames_Fetch")}, {"success", Value(1.0)}, {"slots", S(kThreeSlots)}});
        Answer({{"type", S("GameCenter_SavedGames_HasConflict")}, {"slots", S(conflict)}});
        EXPECT_NE(Logged().find("Conflicts: 3"), std::string::npos) << conflict;  // the other slot is no version
        Data(R"({"version":4,"tickets":5,"unlockedCharacters":[0,1]})");
        Data(R"({"version":4,"unlockedCharacters":[0,2],"highscore":30})");
        EXPECT_EQ(Ids(), "");
        EXPECT_EQ(Status(), 0);
        EXPECT_EQ(game.Member(cloud, "mConflictSlotIndex").Real(), 1);
        EXPECT_EQ(Logged().find(">>>Deleted conflicted slots."), std::string::npos);
        Data(R"({"version":1,"totalSaws":500,"unlockedModes":3})");  // an old version, brought up to date
        for (const char* line : {">>>Grab first conflicted save", ">>>>1/3", ">>>>2/3", ">>>>3/3"})
            EXPECT_NE(Logged().find(line), std::string::npos) << line;
        // Handed over before anything is deleted.
        EXPECT_EQ(Ids(), "85 ");
        EXPECT_EQ(Status(), 1);
        EXPECT_EQ(Copy("unlockedCharacters"), "[0,1,2]");
        EXPECT_EQ(Copy("highscore") + " " + Copy("totalSaws") + " " + Copy("unlockedModes") + " " + Copy("version"), "30 500 3 4");
        EXPECT_EQ(Logged().find(">>>Deleted conflicted slots."), std::string::npos);

        // The versions deleted, the merged copy saved (the store is the local service's).
        Answer({{"type", S("GameCenter_SavedGames_Delete")}, {"success", Value(1.0)}});
        EXPECT_NE(Logged().find(">>>Saving new data"), std::string::npos);
        EXPECT_EQ(game.Call("array_length", {game.Member(cloud, "mConflictSlots")}).Real(), 0);
        game.Frames(2);
        const std::string stored = dir.Read(GameCenter_SavedGameFile("savegame"));
        EXPECT_NE(stored.find("highscore"), std::string::npos) << stored;
        Messages().clear();
        Answer({{"type", S("GameCenter_SavedGames_Save")}, {"success", Value(1.0)}});
        EXPECT_EQ(Ids(), "");
    }
}

// A failed cloud write is logged and nothing more: the copy was handed over.
TEST_F(HarnessServicesCloud, AFailedDeleteOrSaveIsOnlyLoggedAndTheMergedCopyWaitsForTheNextSave) {
    SignIn();
    struct Case {
        const char* failing;
        const char* logged;
    } cases[] = {{"GameCenter_SavedGames_Delete", ">>>GameCenter_SavedGames_Delete: failed"},
                 {"GameCenter_SavedGames_Save", ">>>GameCenter_SavedGames_Save: failed"}};
    for (const Case& c : cases) {
        cloud = Keep(game, New(zkc_Script_IOSCloudSave_code));
        std::filesystem::remove(dir.File(GameCenter_SavedGameFile("savegame")));
        Answer({{"type", S("GameCenter_SavedGames_Fetch")}, {"success", Value(1.0)}, {"slots", S(kThreeSlots)}});
        Answer({{"type", S("GameCenter_SavedGames_HasConflict")}, {"success", Value(1.0)}, {"slots", S(kThreeSlots)}});
        for (const char* v : {R"({"version":4,"highscore":7})", R"({"version":4,"highscore":9})", R"({"version":4,"highscore":8})"})
            Data(v);
        if (std::string(c.failing) == "GameCenter_SavedGames_Save")
            Answer({{"type", S("GameCenter_SavedGames_Delete")}, {"success", Value(1.0)}});
        Messages().clear();
        const size_t from = Log().size();
        Answer({{"type", S(c.failing)}, {"success", Value(0.0)}});
        EXPECT_EQ(Ids(), "85 ") << c.failing;  // handed over; no error notice
        EXPECT_NE(Log().find(c.logged, from), std::string::npos) << c.failing;
        // The next save merges the local record into the copy and writes it.
        std::filesystem::remove(dir.File(GameCenter_SavedGameFile("savegame")));
        Method(game, cloud, "SaveGame", {Save(game)});
        game.Frames(2);
        const std::string stored = dir.Read(GameCenter_SavedGameFile("savegame"));
        EXPECT_NE(stored.find("highscore\\\":9"), std::string::npos) << c.failing << " " << stored;
    }
}

TEST_F(HarnessServicesCloud, BadAnswersAreToldAndChangeNothing) {
    struct Case {
        const char* what;
        const char* type;
        double success;
        const char* key;
        const char* value;
        std::string seen;
        const char* message;  // part of the message told
    } cases[] = {
        {"cut list", "GameCenter_SavedGames_Fetch", 1, "slots", R"([{"name":"save)", "88 ", "could not be read"},
        {"cut record", "GameCenter_SavedGames_GetData", 1, "data", R"({"tickets":)", "88 ", "damaged"},
        {"no object", "GameCenter_SavedGames_GetData", 1, "data", "[1,2]", "88 ", "damaged"},
        {"no drive", "GameCenter_SavedGames_Fetch", 0, nullptr, nullptr, "88 ", "ICLOUD DRIVE NOT ENABLED"},
        {"coded error", "GameCenter_SavedGames_Fetch", 0, "error_code", "3", "88 ", "Error: 3 - "},
        {"other names only", "GameCenter_SavedGames_Fetch", 1, "slots", R"([{"name":"cloudsavegame"}])", "87 ", ""},
        {"modified", "GameCenter_SavedGames_DidModify", 1, nullptr, nullptr, "", ""},
        {"unknown", "Something_Else", 1, nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        cloud = Keep(game, New(zkc_Script_IOSCloudSave_code));
        Messages().clear();
        if (!c.key) Answer({{"type", S(c.type)}, {"success", Value(c.success)}});
        else if (std::string(c.key) == "error_code")
            Answer({{"type", S(c.type)}, {"success", Value(c.success)}, {"error_code", Value(3.0)}, {"error_message", S("no")}});
        else Answer({{"type", S(c.type)}, {"success", Value(c.success)}, {c.key, S(c.value)}});
        EXPECT_EQ(Ids(), c.seen) << c.what;
        EXPECT_NE(LastError().find(c.message), std::string::npos) << c.what << ": " << LastError();
        EXPECT_EQ(Status(), c.seen == "87 " ? -1 : 0) << c.what;
        EXPECT_EQ(game.Member(cloud, "mCloudData").Kind(), static_cast<uint32_t>(KIND_UNDEFINED)) << c.what;
    }
    // One version of "savegame" beside another name makes no conflict, in
    // either form of the conflict answer.
    for (const char* slots : {R"([{"name":"savegame"},{"name":"cloudsavegame"}])",
                              R"(["{\"name\":\"savegame\"}","{\"name\":\"cloudsavegame\"}"])"}) {
        cloud = Keep(game, New(zkc_Script_IOSCloudSave_code));
        Messages().clear();
        const size_t from = Log().size();
        Answer({{"type", S("GameCenter_SavedGames_HasConflict")}, {"slots", S(slots)}});
        EXPECT_NE(Log().find("Conflicts: 1", from), std::string::npos) << slots;
        Data(R"({"version":4,"tickets":4})");
        EXPECT_EQ(Ids(), "85 ") << slots;
        EXPECT_EQ(Status(), 1) << slots;
    }
}

// With no cloud copy the record itself becomes the copy: every later save
// writes the record as it is then, members the merge keeps from its target
// (useHaptics, display) included.
TEST_F(HarnessServicesCloud, SavesWaitForAFetchThenWriteTheRecordItself) {
    SignIn();
    Method(game, cloud, "SaveGame", {Save(game)});
    game.Frames(2);
    EXPECT_FALSE(dir.Exists(GameCenter_SavedGameFile("savegame")));  // nothing before a fetch
    Answer({{"type", S("GameCenter_SavedGames_Fetch")}, {"success", Value(1.0)}, {"slots", S("[]")}});
    EXPECT_EQ(Status(), -1);
    entitiestest::Set(game, Save(game), "tickets", Value(3.0));
    entitiestest::Set(game, Save(game), "useHaptics", Value(1.0));
    Method(game, cloud, "SaveGame", {Save(game)});
    game.Frames(2);
    EXPECT_EQ(Stored("tickets") + " " + Stored("useHaptics"), "3 1");
    entitiestest::Set(game, Save(game), "tickets", Value(12.0));
    entitiestest::Set(game, Save(game), "useHaptics", Value(0.0));
    SetJson(game, Save(game), "unlockedCharacters", "[0,4]");
    Method(game, cloud, "SaveGame", {Save(game)});
    game.Frames(2);
    EXPECT_EQ(Stored("tickets") + " " + Stored("useHaptics") + " " + Stored("unlockedCharacters"), "12 0 [0,4]");
    // Merged into itself, the record is unchanged.
    EXPECT_EQ(Json(game, Save(game), "tickets") + " " + Json(game, Save(game), "unlockedCharacters"), "12 [0,4]");
}

// The controller with the file-backed back end in place of Game Center's:
// its sign-in answer, the fetch half a second later with the loading ring
// for at least a second, the merge into the local record, then every synced
// save written to the file whole.
TEST_F(HarnessServicesCloud, TheControllerMergesTheFetchedCopyAndHandsOnLaterSaves) {
    dir.Write("cloudsavegame", R"({"version":4,"totalSaws":40,"unlockedCharacters":[0,6],"unlockedModes":3})");
    const Value controller = game.Find(obj::o_CloudSaveController.index);
    const Value handler = New(zkc_Script_TestCloudSave_code);
    entitiestest::Set(game, controller, "mCloudSaveHandler", handler);
    game.Frames(1);
    EXPECT_EQ(MessagesOf(60).size(), 1u);
    EXPECT_TRUE(static_cast<bool>(game.Member(controller, "mAutheticated")));
    game.Frames(28);
    EXPECT_EQ(game.Member(handler, "mDataLoadedStatus").Real(), 0);  // still waiting
    game.Frames(4);
    EXPECT_EQ(game.Member(handler, "mDataLoadedStatus").Real(), 1);
    EXPECT_TRUE(static_cast<bool>(game.Member(controller, "mCloudSaveLoaded")));
    EXPECT_FALSE(static_cast<bool>(game.Member(controller, "mShowLoading")));
    EXPECT_GT(game.Member(controller, "mShowLoadingDuration").Real(), 0.5);  // the ring's least second
    EXPECT_EQ(Json(game, Save(game), "unlockedCharacters"), "[0,6]");
    EXPECT_EQ(Json(game, Save(game), "totalSaws") + " " + Json(game, Save(game), "unlockedModes"), "40 3");
    EXPECT_NE(dir.Read("save.dat").find("\"totalSaws\":40"), std::string::npos);
    EXPECT_TRUE(MessagesOf(84).empty());  // the merge is not sent back

    entitiestest::Set(game, Save(game), "totalSaws", Value(41.0));
    SaveRecord(Save(game));
    game.Frames(2);
    EXPECT_NE(dir.Read("cloudsavegame").find("\"totalSaws\":41"), std::string::npos) << dir.Read("cloudsavegame");

    // An error: the icon's panel opens; asked to close twice, it pops once.
    Script(zkc_Script_trigger_event, {Value(88.0), game.Call("json_parse", {S(R"({"msg":"boom"})")})});
    game.Frames(1);
    EXPECT_TRUE(static_cast<bool>(game.Member(controller, "mHasError")));
    EXPECT_EQ(entitiestest::Text(game.Member(controller, "mErrorMsg")), "boom");
    Method(game, controller, "ShowErrorMessage");
    game.Frames(30);
    EXPECT_EQ(Top(), "CloudErrorState");
    EXPECT_EQ(game.Member(controller, "mErrorT").Real(), 1);
    Method(game, controller, "HideErrorMessage");
    game.Frames(5);
    Method(game, controller, "HideErrorMessage");
    game.Frames(30);
    EXPECT_EQ(Top(), "TestEntitiesState");
    EXPECT_FALSE(static_cast<bool>(game.Member(controller, "mShowingError")));
}

}  // namespace
