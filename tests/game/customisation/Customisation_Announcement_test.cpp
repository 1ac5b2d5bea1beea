// The phantom mode earned from the main menu in the running game: the start
// entry shows the announcement (flash, wobbling panel, flickering name, its
// tint's channels drawn red, green, blue in turn),
// "select" saves the mode as unlocked before the wipe and ends on the menu,
// paused beneath the mode selection when that screen exists.
#include "game/support/GameHarness.h"
#include "game/widgets/WidgetsTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using testsupport::GameHarness;
using zk::Value;

namespace {

constexpr double kSpace = 32;

struct Menu {
    testsupport::TempDir dir{"zentrik_announcement"};
    GameHarness game{{{"ZENTRIK_SAVE_DIR", dir.c_str()}, {"ZENTRIK_START_STATE", "MenuState"}, {"ZENTRIK_BUS_LOG", "1"}},
                     "-noaudio"};
    Value States() { return game.Member(game.Global("gameStateManager"), "mStates"); }
    int32_t Depth() { return game.Call("ds_list_size", {States()}).Int(); }
    Value State(int32_t at) { return game.Call("ds_list_find_value", {States(), Value(static_cast<double>(at))}); }
    Value Top() { return State(Depth() - 1); }
    bool Has(const Value& s, const char* member) {
        return game.Call("variable_struct_exists", {s, Value::String(member)}).Real() != 0;
    }
    void Press(double key) {
        game.Call("keyboard_key_press", {Value(key)});
        game.Frames(1);
        game.Call("keyboard_key_release", {Value(key)});
        game.Frames(1);
    }
    void SetSave(const char* name, const Value& value) {
        game.Call("variable_struct_set", {game.Global("saveData"), Value::String(name), value});
    }
    std::string SaveFile() const {
        std::ifstream in(dir.String() + "/save.dat", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    double Brightness() {
        const GameHarness::Frame f = game.Capture();
        double sum = 0;
        for (size_t i = 0; i < f.rgba.size(); i += 4) sum += f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2];
        return sum / (f.rgba.size() / 4);
    }
};

TEST(HarnessCustomisationAnnouncement, AHighScoreOfFortyAndAThousandSawsEarnThePhantomMode) {
    Menu t;
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    for (int i = 0; i < 120 && !(t.Depth() == 1 && t.Has(t.Top(), "mUnlockIndicator")); ++i) t.game.Frames(1);
    t.game.Frames(5);
    t.SetSave("highscore", 40.0);
    t.SetSave("totalSaws", 1000.0);
    t.SetSave("playedTutorial", Value::Bool(true));
    t.SetSave("unlockedModes", Value(5.0));  // classic and barrage: the barrage bit survives
    t.Press(kSpace);
    t.game.Frames(2);
    ASSERT_TRUE(t.Has(t.Top(), "mModeName")) << "the announcement replaces the menu";
    const Value screen = t.Top();
    EXPECT_EQ(t.Depth(), 1);
    EXPECT_NE(t.game.Log().find(" event 48 "), std::string::npos);

    // The flash fades over two seconds; the name flickers; the panel wobbles.
    const double flashed = t.Brightness();
    const Value name = t.game.Member(screen, "mNameDisplay");
    const double colour = t.game.Member(name, "mColor").Real();
    const Value panel = t.game.Member(screen, "mUIContainer");
    const double panelY = t.game.Call("array_get", {t.game.Member(panel, "offset"), Value(1.0)}).Real();
    t.game.Frames(90);
    EXPECT_LT(t.Brightness(), flashed - 20) << "the flash fades";
    EXPECT_NE(t.game.Member(name, "mColor").Real(), colour);
    EXPECT_NE(t.game.Call("array_get", {t.game.Member(panel, "offset"), Value(1.0)}).Real(), panelY);
    EXPECT_EQ(t.game.Member(screen, "mShakeAmt").Real(), 0) << "the shake is over after 1.5 s";
    // The name's tint draws its channels red, green, blue in turn.
    t.game.Call("random_set_seed", {Value(17.0)});
    const Value r = t.game.Call("irandom_range", {Value(150.0), Value(210.0)});
    const Value g = t.game.Call("irandom_range", {Value(150.0), Value(210.0)});
    const Value b = t.game.Call("irandom_range", {Value(150.0), Value(210.0)});
    t.game.Call("random_set_seed", {Value(17.0)});
    widgetstest::Method(t.game, screen, "OnUpdate");
    EXPECT_EQ(t.game.Member(name, "mColor").Real(), t.game.Call("make_colour_rgb", {r, g, b}).Real());

    // "select": saved at once, before the wipe; the menu takes over.
    t.Press(kSpace);
    EXPECT_EQ(t.game.Member(t.game.Global("saveData"), "unlockedModes").Real(), 7);
    EXPECT_NE(t.SaveFile().find("\"unlockedModes\":7"), std::string::npos);
    for (int i = 0; i < 120 && !t.Has(t.State(0), "mUnlockIndicator"); ++i) t.game.Frames(1);
    ASSERT_TRUE(t.Has(t.State(0), "mUnlockIndicator")) << "the menu at the bottom";
    t.game.Frames(40);
    const bool selection = t.game.Call("asset_get_index", {Value::String("ModeSelectionState")}).Real() >= 0;
    EXPECT_EQ(t.Depth(), selection ? 2 : 1);
    EXPECT_EQ(static_cast<bool>(t.game.Member(t.State(0), "mPaused")), selection);
}

}  // namespace
