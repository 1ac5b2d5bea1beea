// The button layouts and their files in the running game: what a layout
// takes over from each kind of file, the text it writes, a file that cannot
// be written, and which layout the display mode hands out.
#include "game/input/InputTestSupport.h"

#include "framework/Framework.h"
#include "support/TempDir.h"

#include <cmath>
#include <filesystem>
#include <fstream>

ZK_VARIABLE(buttonConfigManager)
ZK_VARIABLE(buttonSize)
ZK_VARIABLE(buttonSpace)
ZK_VARIABLE(Load)
ZK_VARIABLE(Save)

ZK_DECLARE_SCRIPT(ButtonConfig);
ZK_DECLARE_SCRIPT(set_tate_mode);

// A layout whose size and space are not the defaults (1.25 and 3), loaded
// from the file named by the argument.
ZK_SCRIPT(test_layout_loaded) {
    zk::Value config = zk::New(fn, zkc_Script_ButtonConfig_code);
    zk::On(config)[var::buttonSize] = 1.25;
    zk::On(config)[var::buttonSpace] = 3.0;
    fn.callOn(config, var::Load, fn.arg(0));
    fn.ret(config);
}

namespace {

using namespace inputtest;

const char* const kMembers[] = {"buttonYOffset",     "buttonXOffset", "buttonArrowXOffset",
                                "buttonJumpXOffset", "buttonSize",    "buttonSpace"};

// The six members as "Y X A J size space", reals as %g.
std::string Six(GameHarness& game, const Value& config) {
    std::string out;
    for (const char* member : kMembers) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", game.Member(config, member).Real());
        out += (out.empty() ? "" : " ") + std::string(number);
    }
    return out;
}




constexpr char kNoLayout[] = "holds no layout";

TEST(HarnessButtonLayouts, EachKindOfFileLoadsAsItShould) {
    testsupport::TempDir save("zentrik_layouts");
    GameHarness game({{"ZENTRIK_SAVE_DIR", save.String().c_str()}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(2);

    // First start: both layouts at the defaults, and no file yet.
    Value manager = game.Global("buttonConfigManager");
    Value files = game.Member(manager, "mConfigFiles");
    EXPECT_EQ(Six(game, zk::At(files, 0)), "0 -1 0 0 1 0");
    EXPECT_EQ(Six(game, zk::At(files, 1)), "0 -1 0 0 1 0");
    EXPECT_FALSE(std::filesystem::exists(save.Path() / "btn_portrait_config.json"));
    EXPECT_FALSE(std::filesystem::exists(save.Path() / "btn_landscape_config.json"));

    struct Case {
        const char* what;
        const char* text;  // nullptr: no file
        const char* six;   // Y X A J size space
        bool reported;
    };
    const Case cases[] = {
        {"no file", nullptr, "0 -1 0 0 1.25 3", false},
        {"earlier format", R"({"buttonXOffset":12.0})", "0 -1 12 12 1.25 3", false},
        {"earlier format at 0", R"({"buttonArrowXOffset":5.0,"buttonXOffset":0.0})", "0 -1 0 0 1.25 3", false},
        {"extra member, no space, any order",
         R"({"buttonSize":0.59999999999999998,"other":7.0,"buttonYOffset":-4.5,"buttonXOffset":-1.0})",
         "-4.5 -1 0 0 0.6 3", false},
        {"whole layout",
         R"({"buttonYOffset":1.0,"buttonXOffset":-1.0,"buttonArrowXOffset":2.0,)"
         R"("buttonJumpXOffset":3.0,"buttonSize":4.0,"buttonSpace":5.0})",
         "1 -1 2 3 4 5", false},
        {"only the first line is read", "{\"buttonYOffset\":9.0,\n\"buttonSize\":2.0}", "0 -1 0 0 1.25 3", true},
        {"over several lines", "{\n\"buttonYOffset\":9.0\n}", "0 -1 0 0 1.25 3", true},
        {"damaged", R"({"buttonYOffset":9.)", "0 -1 0 0 1.25 3", true},
        {"an array", "[9.0,2.0]", "0 -1 0 0 1.25 3", true},
        {"a number", "9.0", "0 -1 0 0 1.25 3", true},
        {"empty", "", "0 -1 0 0 1.25 3", true},
        {"values that are no numbers",
         R"({"buttonYOffset":"9","buttonSpace":true,"buttonJumpXOffset":[1],"buttonSize":2.0})", "0 -1 0 0 2 3", false},
        {"the markers", R"({"buttonYOffset":"@@nan$$","buttonSize":"@@infinity$$","buttonSpace":"@@-infinity$$"})",
         "nan -1 0 0 inf -inf", false},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = save.Path() / "case.json";
        std::filesystem::remove(file);
        if (c.text) std::ofstream(file, std::ios::binary) << c.text;
        const size_t before = Count(game.Log(), kNoLayout);
        Value config = Script(zkc_Script_test_layout_loaded, {Value::String("case.json")});
        EXPECT_EQ(Six(game, config), c.six) << c.what;
        EXPECT_EQ(Count(game.Log(), kNoLayout) - before, c.reported ? 1u : 0u) << c.what;
    }
    game.Frames(1);
    EXPECT_TRUE(game.Running());
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();
}

TEST(HarnessButtonLayouts, SavesWriteOneCompactLineThatLoadsBackTheSame) {
    testsupport::TempDir save("zentrik_layouts");
    GameHarness game({{"ZENTRIK_SAVE_DIR", save.String().c_str()}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(1);

    // The printed forms: %.17g with ".0" added, the markers for what is not finite.
    Value config = Script(zkc_Script_test_layout_loaded, {Value::String("none.json")});
    Set(game, config, "buttonSize", Value(0.6));
    Set(game, config, "buttonYOffset", Value(std::nan("")));
    Set(game, config, "buttonJumpXOffset", Value(-HUGE_VAL));
    Set(game, config, "buttonArrowXOffset", Value(1e21));
    Method(game, config, "Save", {Value::String("out.json")});
    EXPECT_EQ(JsonMembers(FileText(save.Path() / "out.json")),
              JsonMembers(R"({"buttonYOffset":"@@nan$$","buttonXOffset":-1.0,"buttonArrowXOffset":1e+21,)"
                      R"("buttonJumpXOffset":"@@-infinity$$","buttonSize":0.59999999999999998,"buttonSpace":3.0})"));
    Value back = Script(zkc_Script_test_layout_loaded, {Value::String("out.json")});
    EXPECT_EQ(Six(game, back), "nan -1 1e+21 -inf 0.6 3");

    // A file that cannot be written: one console line, the game goes on,
    // the layout stays in memory. A name the files layer refuses gives no
    // handle; a folder that is a file fails the write when it is closed.
    std::ofstream(save.Path() / "plain") << "a file, not a folder";
    const struct {
        const char* name;
        const char* line;
    } unwritable[] = {{"../outside.json", "cannot write ../outside.json"},
                      {"plain/blocked.json", "plain/blocked.json (Not a directory)"}};
    for (const auto& u : unwritable) {
        Method(game, config, "Save", {Value::String(u.name)});
        EXPECT_EQ(Count(game.Log(), u.line), 1u) << game.Log();
    }
    EXPECT_EQ(game.Member(config, "buttonSize").Real(), 0.6);
    game.Frames(1);
    EXPECT_TRUE(game.Running());
    EXPECT_EQ(game.Log().find("ERROR"), std::string::npos) << game.Log();

    // Reset and SaveConfig write both files with the defaults.
    Value manager = game.Global("buttonConfigManager");
    Set(game, zk::At(game.Member(manager, "mConfigFiles"), 1), "buttonSpace", Value(4.0));
    Method(game, manager, "Reset");
    Method(game, manager, "SaveConfig");
    EXPECT_EQ(JsonMembers(FileText(save.Path() / "btn_portrait_config.json")), JsonMembers(kDefaultLayoutFile));
    EXPECT_EQ(JsonMembers(FileText(save.Path() / "btn_landscape_config.json")), JsonMembers(kDefaultLayoutFile));
}

TEST(HarnessButtonLayouts, TheDisplayModeChoosesTheLayoutOnEveryCall) {
    GameHarness game({}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(1);
    Value manager = game.Global("buttonConfigManager");
    Value files = game.Member(manager, "mConfigFiles");
    for (bool tate : {true, false, true}) {
        Script(zkc_Script_set_tate_mode, {Value::Bool(tate)});
        Value config = Method(game, manager, "GetConfig");
        EXPECT_EQ(config.pObj, zk::At(files, tate ? 1 : 0).pObj) << tate;  // the record itself
    }
}

}  // namespace
