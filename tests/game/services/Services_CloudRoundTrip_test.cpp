// The save record's round trip through the local Game Center between two
// save areas: run A buys a character and saves, which writes the saved game
// "savegame"; run B, on a later date with other progress of its own (and a
// saved game of another name beside it), fetches the copy and merges it into
// its record, writes "save.dat" without sending it back, and its next save
// writes the merged record to the store.
#include "game/services/ServicesTestSupport.h"

#include "IO/iPad/GameCenter.h"

#include <filesystem>

namespace {

using namespace servicestest;

std::string Start() { return StartSetting(); }

// Signs the local player in and lets the fetch half a second later end.
void SignInAndFetch(GameHarness& game) {
    Script(zkc_Script_trigger_event, {Value(59.0), Value(-4.0)});
    game.Frames(50);
    ASSERT_TRUE(static_cast<bool>(Method(game, game.Global("leaderboard"), "IsUserAutheticated")));
}

TEST(HarnessServicesRoundTrip, TheCloudCopyMergesIntoAnotherDeviceAndGoesBackOnItsNextSave) {
    TempDir a, b;
    const std::string start = Start();
    const std::string store = GameCenter_SavedGameFile("savegame");
    {
        GameHarness game({{"ZENTRIK_START_STATE", start.c_str()},
                          {"ZENTRIK_SAVE_DIR", a.path.c_str()},
                          {"ZENTRIK_DATE", "2025-03-01T10:00:00"}},
                         "-noaudio");
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
        SignInAndFetch(game);
        EXPECT_NE(game.Log().find(">>>Save Slots: 0"), std::string::npos);
        const Value save = Save(game);
        SetJson(game, save, "unlockedCharacters", "[0,5]");
        SetJson(game, save, "characterIndex", "5");
        entitiestest::Set(game, save, "characterTimeStamp", game.Call("date_current_datetime"));
        SetJson(game, save, "totalSaws", "300");
        SaveRecord(save);  // a bought character, saved with a cloud sync
        game.Frames(3);
        ASSERT_TRUE(a.Exists(store));
    }
    std::filesystem::create_directories(b.File("gamecenter/saves"));
    std::filesystem::copy_file(a.File(store), b.File(store));
    b.Write(GameCenter_SavedGameFile("cloudsavegame"), R"({"name":"cloudsavegame","data":"{}"})");
    b.Write("save.dat", R"({"version":4,"unlockedCharacters":[0,7],"unlockedModes":3,"totalSaws":100,)"
                        R"("totalDeaths":20,"characterIndex":7,"characterTimeStamp":45000,"cloudSave":true})");
    const std::string copied = b.Read(store);
    {
        GameHarness game({{"ZENTRIK_START_STATE", start.c_str()},
                          {"ZENTRIK_SAVE_DIR", b.path.c_str()},
                          {"ZENTRIK_DATE", "2025-03-05T10:00:00"}},
                         "-noaudio");
        ASSERT_TRUE(game.Started()) << game.Error();
        game.Frames(2);
        SignInAndFetch(game);
        const Value controller = game.Find(obj::o_CloudSaveController.index);
        EXPECT_TRUE(static_cast<bool>(game.Member(controller, "mCloudSaveLoaded"))) << game.Log();
        // Union of unlocks, modes or-ed, larger counters, the later selection.
        const std::string saved = b.Read("save.dat");
        const Value record = game.Call("json_parse", {Value::String(saved.c_str())});
        EXPECT_EQ(Json(game, record, "unlockedCharacters"), "[0,7,5]");
        EXPECT_EQ(Json(game, record, "unlockedModes"), "3");
        EXPECT_EQ(Json(game, record, "totalSaws") + " " + Json(game, record, "totalDeaths"), "300 20");
        EXPECT_EQ(Json(game, record, "characterIndex"), "5");
        EXPECT_EQ(b.Read(store), copied);  // not sent back
        EXPECT_EQ(game.Log().find(">>>GLOBAL_EVENTS.SAVE_GAME"), std::string::npos);

        SaveRecord(Save(game));
        game.Frames(3);
        const std::string written = b.Read(store);
        // (the cloud copy's order first, then what this device adds)
        EXPECT_NE(written.find("unlockedCharacters\\\":[0.0,5.0,7.0]"), std::string::npos) << written;
        EXPECT_NE(written.find("unlockedModes\\\":3.0"), std::string::npos) << written;
    }
}

}  // namespace
