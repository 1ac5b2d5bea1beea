// The cheat object in the running game: its presence switches cheats on
// (no save written), entering the splash room fills the record with every
// unlock (again on a second entry), god mode follows its member, and the
// localisation walk's instance keeps the save file untouched as well.
#include "content/Game_Assets.h"
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::GameHarness;
using zk::Value;

namespace {

struct CheatRun {
    testsupport::TempDir dir{"zentrik_cheats"};
    GameHarness game;
    CheatRun() : game({{"ZENTRIK_SAVE_DIR", dir.c_str()}, {"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio") {
        game.Frames(3);
    }
    // The save file, removed (the start-up writes one).
    void RemoveSave() { std::filesystem::remove(std::filesystem::path(dir.c_str()) / "save.dat"); }
    bool SaveExists() { return std::filesystem::exists(std::filesystem::path(dir.c_str()) / "save.dat"); }
    void Save() { game.Call("method_call", {game.Member(game.Global("saveData"), "SaveToFile"), zk::NewArray()}); }
    Value Create(int32_t object) {
        return game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0), Value(static_cast<double>(object))});
    }
    bool Script(const char* name) {
        return static_cast<bool>(game.Call("script_execute", {game.Call("asset_get_index", {Value::String(name)})}));
    }
    int32_t Length(const char* member) {
        return game.Call("array_length", {game.Member(game.Global("saveData"), member)}).Int();
    }
};

TEST(HarnessCheats, PresenceFillsTheRecordAndKeepsTheSaveFileUntouched) {
    CheatRun r;
    ASSERT_TRUE(r.game.Started()) << r.game.Error();
    EXPECT_FALSE(r.Script("is_cheats_enabled"));
    EXPECT_FALSE(r.Script("is_god_mode_enabled"));
    const Value cheats = r.Create(obj::o_ArcadeCheats.index);
    EXPECT_EQ(r.game.Count(obj::o_ScreenCapture.index), 1) << "the screenshot tool comes along";
    r.RemoveSave();
    EXPECT_TRUE(r.Script("is_cheats_enabled"));
    EXPECT_FALSE(r.Script("is_god_mode_enabled"));
    r.game.Call("variable_instance_set", {cheats, Value::String("mGodModeEnabled"), Value::Bool(true)});
    EXPECT_TRUE(r.Script("is_god_mode_enabled"));
    for (int entry = 0; entry < 2; ++entry) {
        r.game.Call("room_goto", {Value(5.0)});
        r.game.Frames(2);
        EXPECT_EQ(r.Length("unlockedCharacters"), 45);
        EXPECT_EQ(r.Length("unlockedVudirivud"), 45);
        EXPECT_EQ(r.Length("unlockedBackgrounds"), 22);
        EXPECT_EQ(r.game.Member(r.game.Global("saveData"), "highscore").Real(), 40);
    }
    r.Save();
    EXPECT_FALSE(r.SaveExists()) << "cheats on: nothing written";
}

TEST(HarnessCheats, TheLocalisationWalkWritesNoSave) {
    CheatRun r;
    ASSERT_TRUE(r.game.Started()) << r.game.Error();
    const Value walk = r.Create(obj::o_LocalizationTest.index);
    r.RemoveSave();
    r.Save();
    EXPECT_FALSE(r.SaveExists());
    r.game.Call("instance_destroy", {walk});
    r.Save();
    EXPECT_TRUE(r.SaveExists()) << "without the walk the record is written";
}

}  // namespace
