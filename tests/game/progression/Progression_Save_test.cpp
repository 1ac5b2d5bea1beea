// The save record and "save.dat": initial values, the round trip, the
// upgrade of older versions, the bus event after a save, cheats, damaged
// files moved aside at start-up and the sanitiser's repairs.
#include "game/progression/ProgressionTestSupport.h"

namespace {

using namespace progressiontest;

struct HarnessProgressionSave : ::testing::Test {
    TempDir dir;
    std::unique_ptr<GameHarness> game;
    void Start() {
        game = std::make_unique<GameHarness>(
            std::initializer_list<GameHarness::Setting>{{"ZENTRIK_START_STATE", StartSetting().c_str()},
                                                        {"ZENTRIK_BUS_LOG", "1"},
                                                        {"ZENTRIK_SAVE_DIR", dir.path.c_str()}},
            "-noaudio");
        ASSERT_TRUE(game->Started()) << game->Error();
        game->Frames(2);
        Messages().clear();
    }
    // A new record, kept from the collector while the game runs frames.
    Value Fresh() { return Keep(*game, entitiestest::New(zkc_Script_GameSaveData_code)); }
    int Posted(int32_t evt) {
        game->Frames(1);
        return static_cast<int>(entitiestest::MessagesOf(evt).size());
    }
};

TEST_F(HarnessProgressionSave, ANewRecordHoldsTheInitialValuesAndComesBackEqualFromTheFile) {
    Start();
    GameHarness& g = *game;
    const Value record = Fresh();
    struct Case {
        const char* member;
        const char* json;
    } cases[] = {{"version", "4"}, {"unlockedModes", "1"}, {"barrageHighscore", "1"}, {"tickets", "10"},
                 {"playMusic", "true"}, {"playedTutorial", "false"}, {"backgroundIndex", "-1"},
                 {"unlockedCharacters", "[0]"}, {"unlockedVudirivud", "[0]"}, {"unlockedBackgrounds", "[0]"},
                 {"excludedCharacters", "[]"}, {"camShakeAmt", "1"}, {"useHaptics", "true"},
                 {"zaDiruzivUduzadOvive", "false"}, {"raVirarivAzIdarur", "false"}, {"display", "0"}};
    for (const Case& c : cases) EXPECT_EQ(Json(g, record, c.member), c.json) << c.member;
    EXPECT_EQ(g.Call("array_length", {g.Call("variable_struct_get_names", {record})}).Real(), 52);
    // The device's locale is an integer member, written as a JSON integer.
    EXPECT_EQ(entitiestest::Text(g.Call("typeof", {g.Member(record, "locale")})), "int64");

    // Saved without notice: one line of JSON, no bus event; loaded into a new
    // record, every member compares equal.
    entitiestest::Set(g, record, "tickets", Value(12.5));
    SetJson(g, record, "unlockedCharacters", "[0,5,9]");
    SaveRecord(record, false);
    EXPECT_EQ(Posted(84), 0);
    const std::string text = dir.Read("save.dat");
    EXPECT_EQ(Count(text, "\n"), 0u) << text;
    EXPECT_EQ(text.front(), '{');
    const size_t locale = text.find("\"locale\":");
    ASSERT_NE(locale, std::string::npos) << text;
    const std::string localeValue = text.substr(locale + 9, text.find_first_of(",}", locale) - locale - 9);
    EXPECT_EQ(localeValue.find_first_not_of("0123456789"), std::string::npos) << localeValue;
    const Value back = Fresh();
    LoadRecord(back);
    const Value names = g.Call("variable_struct_get_names", {record});
    const int32_t n = g.Call("array_length", {names}).Int();
    for (int32_t i = 0; i < n; ++i) {
        const std::string name = entitiestest::Text(zk::At(names, i));
        EXPECT_EQ(Json(g, back, name.c_str()), Json(g, record, name.c_str())) << name;
    }
    // Saved with notice (no argument or true): bus event 84 once each.
    SaveRecord(record);
    EXPECT_EQ(Posted(84), 1);
    SaveRecord(record, true);
    EXPECT_EQ(Posted(84), 2);

    // Cheats on: neither written nor posted, nor read.
    g.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), obj::o_ArcadeCheats.AsValue()});
    std::filesystem::remove(dir.File("save.dat"));
    SaveRecord(record);
    EXPECT_EQ(Posted(84), 2);
    EXPECT_FALSE(dir.Exists("save.dat"));
    dir.Write("save.dat", "{\"tickets\":99}");
    const Value cheating = Fresh();
    LoadRecord(cheating);
    EXPECT_EQ(g.Member(cheating, "tickets").Real(), 10);
}

TEST_F(HarnessProgressionSave, OlderVersionsAreUpgradedToFour) {
    Start();
    GameHarness& g = *game;
    struct Case {
        const char* file;
        double version, locale, display, highscore;
    } cases[] = {
        // display is set again from the tablet test (no tablet here) by the step from 3 to 4
        {"{\"version\":1,\"locale\":5,\"display\":1,\"highscore\":50}", 4, 0, 0, 50},
        {"{\"version\":2,\"locale\":5,\"display\":1}", 4, 5, 0, 0},
        {"{\"version\":3,\"locale\":5,\"display\":1}", 4, 5, 0, 0},
        {"{\"version\":4,\"locale\":5,\"display\":1}", 4, 5, 1, 0},
        // a newer version than the game's own loads as it stands; a key the
        // record does not declare is dropped
        {"{\"version\":5,\"locale\":5,\"display\":1,\"highscore\":50,\"mFutureKey\":7}", 5, 5, 1, 50},
        // the names of the record's methods are no members: dropped too
        {"{\"version\":4,\"locale\":5,\"display\":1,\"SaveToFile\":131,\"LoadFromFile\":132}", 4, 5, 1, 0},
        // a mark earlier builds wrote after a console command: dropped
        {"{\"version\":4,\"locale\":5,\"display\":1,\"highscore\":7,\"consoleEdited\":true}", 4, 5, 1, 7},
    };
    for (const Case& c : cases) {
        dir.Write("save.dat", c.file);
        const std::string before = g.Log();
        const Value record = Fresh();
        LoadRecord(record);
        Script(zkc_Script_HandleSaveDataVersionUpgrade, {record});
        EXPECT_EQ(g.Member(record, "version").Real(), c.version) << c.file;
        EXPECT_EQ(g.Member(record, "locale").Real(), c.locale) << c.file;
        EXPECT_EQ(g.Member(record, "display").Real(), c.display) << c.file;
        EXPECT_EQ(g.Member(record, "highscore").Real(), c.highscore) << c.file;
        EXPECT_EQ(g.Member(record, "tickets").Real(), 10) << c.file;
        EXPECT_FALSE(g.Call("variable_struct_exists", {record, Value::String("mFutureKey")})) << c.file;
        EXPECT_FALSE(g.Call("variable_struct_exists", {record, Value::String("consoleEdited")})) << c.file;
        EXPECT_EQ(g.Call("array_length", {g.Call("variable_struct_get_names", {record})}).Real(), 52) << c.file;
        EXPECT_TRUE(g.Call("is_method", {g.Member(record, "SaveToFile")})) << c.file;
        EXPECT_TRUE(g.Call("is_method", {g.Member(record, "LoadFromFile")})) << c.file;
        EXPECT_EQ(Count(g.Log().substr(before.size()), "moved aside"), 0u) << c.file;
        EXPECT_EQ(dir.Read("save.dat"), c.file);
    }
    // A file naming the methods: its data loads and the methods still save
    // and load (a number in their place would be called as a function).
    dir.Write("save.dat", R"({"version":4,"tickets":25,"SaveToFile":131,"LoadFromFile":1})");
    const Value record = Fresh();
    LoadRecord(record);
    EXPECT_EQ(g.Member(record, "tickets").Real(), 25);
    entitiestest::Set(g, record, "tickets", Value(26.0));
    SaveRecord(record, false);
    const std::string saved = dir.Read("save.dat");
    EXPECT_NE(saved.find("\"tickets\":26"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("SaveToFile"), std::string::npos) << saved;
    const Value again = Fresh();
    LoadRecord(again);
    EXPECT_EQ(g.Member(again, "tickets").Real(), 26);
}

TEST_F(HarnessProgressionSave, TheSanitiserKeepsEveryMemberToItsKindAndRange) {
    Start();
    GameHarness& g = *game;
    struct Case {
        const char* member;
        const char* stored;
        const char* kept;
    } cases[] = {
        {"tickets", "\"lots\"", "10"},
        {"tickets", "1e999", "10"},
        {"tickets", "-3", "0"},
        {"tickets", "12.345", "12.3"},
        {"totalSaws", "-1", "0"},
        {"playMusic", "\"yes\"", "true"},
        {"playMusic", "[1]", "true"},
        {"highscore", "{}", "0"},
        {"unlockedModes", "4", "5"},
        {"unlockedModes", "2.5", "3"},
        {"characterIndex", "60", "44"},
        {"sawbladeIndex", "-3", "-2"},
        {"gameBackgroundIndex", "\"x\"", "0"},
        {"backgroundIndex", "9", "4"},
        {"locale", "12", "11"},
        {"unlockedCharacters", "[3,3,43,1.5,-1,\"7\",7,0]", "[3,7,0]"},
        {"unlockedCharacters", "[5]", "[0,5]"},
        {"unlockedCharacters", "7", "[0]"},
        {"unlockedVudirivud", "[0,44,45]", "[0,44]"},
        {"unlockedBackgrounds", "[0,21,22]", "[0,21]"},
        {"excludedCharacters", "[43,5,0,0,44]", "[43,0,44]"},  // 5 is locked
        {"excludedBackgrounds", "[1,0]", "[0]"},
        {"excludedVudirivud", "null", "[]"},
    };
    for (const Case& c : cases) {
        const Value record = Fresh();
        SetJson(g, record, c.member, (std::string("[") + c.stored + "]").c_str());
        entitiestest::Set(g, record, c.member, zk::At(g.Member(record, c.member), 0));
        const std::string before = g.Log();
        Script(zkc_Script_sanitise_savedata, {record});
        EXPECT_EQ(Json(g, record, c.member), c.kept) << c.member << " " << c.stored;
        EXPECT_EQ(Count(g.Log().substr(before.size()), "save record: "), 1u) << c.member << " " << c.stored;
    }
    // A good record passes without a line.
    const std::string before = g.Log();
    Script(zkc_Script_sanitise_savedata, {Fresh()});
    EXPECT_EQ(Count(g.Log().substr(before.size()), "save record: "), 0u);
}

// Damaged files at start-up: the game starts on the initial values, the file
// lies beside under a free name, and a good file loads on the next start.
TEST_F(HarnessProgressionSave, ADamagedFileIsMovedAsideAndStartUpGoesOn) {
    const char* damaged[] = {"", "{\"tickets\":3", "[1,2]", "5"};
    const char* aside[] = {"save.dat.bad", "save.dat.bad1", "save.dat.bad2", "save.dat.bad3"};
    for (int i = 0; i < 4; ++i) {
        dir.Write("save.dat", damaged[i]);
        Start();
        EXPECT_EQ(game->Member(Save(*game), "tickets").Real(), 10) << damaged[i];
        EXPECT_EQ(game->Member(Save(*game), "sessionCount").Real(), 1) << damaged[i];
        EXPECT_EQ(Count(game->Log(), "moved aside to " + std::string(aside[i])), 1u) << game->Log();
        EXPECT_EQ(dir.Read(aside[i]), damaged[i]);
        game.reset();
        if (i == 1) break;  // the other two shapes in-process below, to keep the suite short
    }
    game.reset();
    Start();
    for (int i = 2; i < 4; ++i) {
        dir.Write("save.dat", damaged[i]);
        const Value record = Fresh();
        LoadRecord(record);
        EXPECT_EQ(game->Member(record, "tickets").Real(), 10);
        EXPECT_EQ(dir.Read(aside[i]), damaged[i]);
        EXPECT_FALSE(dir.Exists("save.dat"));
    }
    game.reset();
    // Progress kept across runs: the first start wrote nothing here (the
    // file was moved), a good file with wrong members loads, fixed.
    dir.Write("save.dat", "{\"sessionCount\":1,\"tickets\":\"x\",\"unlockedCharacters\":[0,5,5,99],\"characterIndex\":5}");
    Start();
    EXPECT_EQ(game->Member(Save(*game), "sessionCount").Real(), 2);
    EXPECT_EQ(Json(*game, Save(*game), "unlockedCharacters"), "[0,5]");
    EXPECT_EQ(game->Member(Save(*game), "tickets").Real(), 10);
    EXPECT_EQ(game->Member(Save(*game), "characterIndex").Real(), 5);
    EXPECT_EQ(Count(game->Log(), "save record: "), 2u) << game->Log();
}

}  // namespace
