// The mode selection over the menu in the running game: its pages by the
// unlocked modes, the turns with their wrap, the backdrops and the flash
// once per visit, the one leave per step, the confirm through the wipe to a
// round of the page's mode, the bonus line by the calendar, the panels'
// beat and the barrage saws' bounce, the desktop mascot, and what a hundred
// visits leave behind.
#include "Platform/Timing.h"
#include "framework/Framework.h"
#include "game/screens/Screens_Walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

ZK_VARIABLE(backgrounds)
ZK_VARIABLE(checkeredSprites)
ZK_VARIABLE(suddenDeathSprite)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(PopState)

// test_post_beat(): the menu music's beat on the bus.
ZK_SCRIPT(test_post_beat) { fn.call(zkc_Script_trigger_event, zk::Event(GameEvent::BEAT), -4.0); }

// test_selection_pop(): the top state leaves the stack.
ZK_SCRIPT(test_selection_pop) { fn.callOn(zk::global[var::gameStateManager].Get(), var::PopState); }

using namespace screenswalk;

namespace {

// The stack with the mode selection over the menu: the selection, like
// every screen no other code looks for by name, has an empty name.
constexpr const char* kOverMenu = "MenuState,";

struct Selection : Walk {
    using Walk::Walk;
    // The menu with every mode unlocked and the tutorial played, then the
    // mode selection opened from its start entry.
    bool Open(double modes = 7) {
        if (!Until("MenuState")) return false;
        game.Frames(2);
        SetSave("playedTutorial", Value::Bool(true));
        SetSave("unlockedModes", Value(modes));
        Press({kSpace});
        return Stack() == kOverMenu;
    }
    Value Pages() { return game.Member(Top(), "mPages"); }
    double Page() { return game.Member(Pages(), "mPageIndex").Real(); }
    double PageCount() { return game.Call("ds_list_size", {game.Member(Pages(), "mPages")}).Real(); }
    Value PageAt(double i) { return game.Call("ds_list_find_value", {game.Member(Pages(), "mPages"), Value(i)}); }
    Value Backdrop() {
        const Value layer = game.Call("layer_get_id", {Value::String("Background")});
        return game.Call("layer_background_get_sprite", {game.Call("layer_background_get_id", {layer})});
    }
    double LastSelected() { return game.Global("lastSelectedMode").Real(); }
};

TEST(HarnessScreensModeSelection, PagesTurnAndWrapTheBackdropsFollowAndEachFirstShowingFlashesOnce) {
    Selection t("MenuState", {{"ZENTRIK_BUS_LOG", "1"}});
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    const Value menuTile = t.game.Global("backgroundTile");
    ASSERT_TRUE(t.Open()) << t.Stack();
    ASSERT_EQ(t.PageCount(), 4) << "classic, phantom, barrage and the return page";
    EXPECT_EQ(t.Page(), 0);
    EXPECT_EQ(t.Backdrop().Real(), menuTile.Real());

    const Value phantomArt = t.game.Member(
        t.game.Call("array_get", {t.game.Global("backgrounds"), Value(0.0)}), "suddenDeathSprite");
    const Value tiles =
        t.game.Member(t.game.Call("array_get", {t.game.Global("backgrounds"), Value(0.0)}), "checkeredSprites");
    struct Step {
        double key;
        double page;
        int phantomFlashes, barrageFlashes;
        const char* backdrop;  // "menu", "phantom" or "barrage"
        bool confirmShown;
    };
    const std::vector<Step> steps = {
        {kRight, 1, 1, 0, "phantom", true},  {kLeft, 0, 1, 0, "menu", true},     // back to classic: the menu's tile
        {kRight, 1, 1, 0, "phantom", true},                                      // no second flash
        {kRight, 2, 1, 1, "barrage", true},  {kRight, 3, 1, 1, "menu", false},  // the return page
        {kRight, 0, 1, 1, "menu", true},                                         // wraps to classic
        {kLeft, 3, 1, 1, "menu", false},                                         // and back to the last page
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        t.Press({s.key});
        EXPECT_EQ(t.Page(), s.page) << "step " << i;
        EXPECT_EQ(t.Count(" event 37 "), static_cast<size_t>(s.phantomFlashes)) << "step " << i;
        EXPECT_EQ(t.Count(" event 38 "), static_cast<size_t>(s.barrageFlashes)) << "step " << i;
        const std::string backdrop = s.backdrop;
        if (backdrop == "menu") { EXPECT_EQ(t.Backdrop().Real(), menuTile.Real()) << "step " << i; }
        if (backdrop == "phantom") { EXPECT_EQ(t.Backdrop().Real(), phantomArt.Real()) << "step " << i; }
        if (backdrop == "barrage") {
            EXPECT_NE(t.Backdrop().Real(), menuTile.Real()) << "step " << i;
            EXPECT_EQ(t.Backdrop().Real(),
                      t.game.Call("array_get", {tiles, t.game.Member(t.Top(), "mBarrageModeBgIndex")}).Real());
        }
        EXPECT_EQ(static_cast<bool>(t.game.Member(t.game.Member(t.Top(), "mConfirmButton"), "visible")), s.confirmShown)
            << "step " << i;
        EXPECT_EQ(static_cast<bool>(t.game.Member(t.game.Member(t.Top(), "mArrowContainer"), "visible")),
                  s.confirmShown)
            << "step " << i;
    }
    EXPECT_EQ(t.Count(" event 34 "), steps.size()) << "one page-turn cue a turn";
}

// Every way out leaves once in its step: the return option and "quit"
// together, a confirm and "quit" together, and "quit" alone; the menu stays.
TEST(HarnessScreensModeSelection, EveryLeaveTakesOnlyTheScreenAndTheConfirmLeadsToARoundOfThePagesMode) {
    Selection t("MenuState", {{"ZENTRIK_BUS_LOG", "1"}});
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    ASSERT_TRUE(t.Open());

    t.Press({kLeft});
    ASSERT_EQ(t.Page(), 3);
    t.game.SetGlobal("lastSelectedMode", Value(2.0));
    t.Press({kSpace, kBackspace});
    EXPECT_EQ(t.Stack(), "MenuState") << "the return page";
    EXPECT_EQ(t.LastSelected(), 0) << "the return option asks for classic next time";

    t.Press({kSpace});
    ASSERT_EQ(t.Stack(), kOverMenu);
    t.Press({kRight});
    t.Press({kSpace, kBackspace});
    EXPECT_EQ(t.Stack(), "MenuState") << "a mode page";
    EXPECT_EQ(t.Count(" event 28 "), 0u) << "no round begun";
    t.game.Frames(60);
    EXPECT_EQ(t.Stack(), "MenuState");
    EXPECT_EQ(t.LastSelected(), 0) << "quit keeps the last choice";

    // Opened again at the phantom page chosen before: it flashes at once.
    t.game.SetGlobal("lastSelectedMode", Value(1.0));
    const size_t flashes = t.Count(" event 37 ");
    t.Press({kSpace});
    ASSERT_EQ(t.Stack(), kOverMenu);
    EXPECT_EQ(t.Page(), 1);
    EXPECT_EQ(t.Count(" event 37 "), flashes + 1);

    // Confirm on barrage: the cues, the screen kept beneath the wipe, then the round.
    t.Press({kRight});
    t.Press({kEnter});
    EXPECT_EQ(t.Stack(), "MenuState,,TransitOutState");
    EXPECT_EQ(t.LastSelected(), 2);
    const std::string log = t.game.Log();
    const size_t cue = log.rfind(" event 28 ");
    ASSERT_NE(cue, std::string::npos);
    EXPECT_NE(log.find(" event 3 ", cue), std::string::npos) << "28, then 3";
    ASSERT_TRUE(t.Until("GamePlayState")) << t.Stack();
    EXPECT_EQ(t.game.Member(t.Top(), "mMode").Real(), 2);
}

// With barrage locked: three pages, and a last choice of barrage opens on
// the return page.
TEST(HarnessScreensModeSelection, WithBarrageLockedThereAreThreePagesAndBarrageOpensOnTheReturnPage) {
    Selection t("MenuState");
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    t.game.SetGlobal("lastSelectedMode", Value(2.0));
    ASSERT_TRUE(t.Open(3));
    EXPECT_EQ(t.PageCount(), 3);
    EXPECT_EQ(t.Page(), 2);
    EXPECT_FALSE(static_cast<bool>(t.game.Member(t.game.Member(t.Top(), "mConfirmButton"), "visible")));
    EXPECT_EQ(t.game.Member(t.Top(), "mBarragePanel").Kind(), KIND_UNDEFINED);
}

// The bonus line under the phantom page: shown 94 units below the page's
// centre during the seasonal event, empty the day before it begins.
TEST(HarnessScreensModeSelection, ThePhantomPageTellsOfTheBonusEventOnlyWhileItRuns) {
    Selection t("MenuState");
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    ASSERT_TRUE(t.Until("MenuState"));
    struct Row {
        const char* date;
        bool shown;
    };
    for (const Row& row : {Row{"2024-10-28T12:00:00", true}, Row{"2024-10-26T12:00:00", false}}) {
        ASSERT_TRUE(Timing_SetDate(row.date));
        ASSERT_TRUE(t.game.PushState("ModeSelectionState"));
        t.game.Frames(1);
        const Value page = t.PageAt(1);
        const Value elements = t.game.Member(page, "elements");
        ASSERT_EQ(t.game.Call("ds_list_size", {elements}).Int(), 4) << row.date;
        const Value bonus = t.game.Call("ds_list_find_value", {elements, Value(3.0)});
        EXPECT_EQ(Walk::Text(t.game.Member(bonus, "mText")).empty(), !row.shown) << row.date;
        const double centre = t.game.Member(t.game.Call("ds_list_find_value", {elements, Value(1.0)}), "y").Real() + 10;
        EXPECT_DOUBLE_EQ(t.game.Member(bonus, "y").Real() - centre, 94) << row.date;
        t.Press({kBackspace});
        ASSERT_EQ(t.Stack(), "MenuState");
    }
    Timing_SetDate(nullptr);
}

// The panels: the classic and phantom ones pulse on a beat and settle, the
// barrage one never hears it; a barrage saw reaching the box's side turns
// back from exactly that side.
TEST(HarnessScreensModeSelection, PanelsPulseOnTheBeatAndTheBarrageSawsBounceOffTheirBox) {
    Selection t("MenuState");
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    ASSERT_TRUE(t.Open());
    t.Press({kRight});
    t.Press({kRight});
    ASSERT_EQ(t.Page(), 2);
    const Value classic = t.game.Member(t.Top(), "mClassicPanel");
    const Value phantom = t.game.Member(t.Top(), "mPhantomPanel");
    const Value barrage = t.game.Member(t.Top(), "mBarragePanel");

    Value none;
    zkc_Script_test_post_beat(nullptr, nullptr, none, 0, nullptr);
    t.game.Frames(1);  // the bus delivers in the step
    for (const Value& panel : {classic, phantom}) {
        EXPECT_GT(t.game.Member(panel, "mScaleOffset").Real(), 0.8);
        EXPECT_EQ(t.game.Member(panel, "mBeatCount").Real(), 1);
    }
    EXPECT_EQ(t.game.Member(barrage, "mBeatCount").Real(), 0) << "the barrage panel hears no beat";
    t.game.Frames(30);
    EXPECT_LT(t.game.Member(classic, "mScaleOffset").Real(), 0.05) << "settled within half a second";

    // The first saw just short of the right side, moving right.
    const Value xs = t.game.Member(barrage, "mSawPosX"), vx = t.game.Member(barrage, "mSawVelX");
    const double speed = std::fabs(t.game.Call("array_get", {vx, Value(0.0)}).Real());
    EXPECT_NEAR(speed, 113.137, 0.001);
    t.game.Call("array_set", {xs, Value(0.0), Value(39.5)});
    t.game.Call("array_set", {vx, Value(0.0), Value(speed)});
    t.game.Frames(1);
    EXPECT_EQ(t.game.Call("array_get", {t.game.Member(barrage, "mSawPosX"), Value(0.0)}).Real(), 40);
    EXPECT_LT(t.game.Call("array_get", {t.game.Member(barrage, "mSawVelX"), Value(0.0)}).Real(), 0);
    t.game.Frames(1);
    EXPECT_LT(t.game.Call("array_get", {t.game.Member(barrage, "mSawPosX"), Value(0.0)}).Real(), 40);
}

// Surfaces, lists and camera objects stay flat over a hundred visits (every
// tenth one run and drawn for a frame, its page turned).
TEST(HarnessScreensModeSelection, AHundredVisitsLeaveNothingBehind) {
    Selection t("MenuState");
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    ASSERT_TRUE(t.Until("MenuState"));
    t.SetSave("unlockedModes", Value(7.0));
    std::vector<double> first;
    for (int visit = 0; visit < 100; ++visit) {
        ASSERT_TRUE(t.game.PushState("ModeSelectionState"));
        if (visit % 10 == 0) t.Press({kLeft});
        Value none;
        zkc_Script_test_selection_pop(nullptr, nullptr, none, 0, nullptr);
        ASSERT_EQ(t.Stack(), "MenuState") << visit;
        if (visit == 4) first = t.Resources();
    }
    EXPECT_EQ(t.Resources(), first);
    EXPECT_EQ(first[2], 1) << "one camera object";
}

// On the desktop target the menu keeps a mascot at rest size 0.3 left of
// the centre (inside the view's left edge); a beat, also through the mode selection, swells it to exactly
// 0.305 (swells do not add up), and it settles back.
TEST(HarnessScreensModeSelection, TheDesktopMascotSwellsOnTheBeatThroughTheScreenOnTop) {
    Selection t("MenuState", {{"ZENTRIK_TARGET", "desktop"}});
    ASSERT_TRUE(t.game.Started()) << t.game.Error();
    ASSERT_TRUE(t.Until("MenuState"));
    t.game.Frames(2);
    const Value mascot = t.game.Member(t.Top(), "mMenuVaraduv");
    ASSERT_NE(mascot.Kind(), KIND_UNDEFINED);
    EXPECT_NEAR(t.game.Member(mascot, "_size").Real(), 0.3, 1e-9);
    const double view = t.game.Call("camera_get_view_width", {t.game.Call("view_get_camera", {Value(0.0)})}).Real();
    // 160 left of the centre, its left edge kept 8 inside the view's.
    const double xoffset = t.game.Call("sprite_get_xoffset", {t.game.Member(mascot, "mSprite")}).Real();
    EXPECT_NEAR(t.game.Member(mascot, "x").Real(), std::max(view / 2 - 160, 8 + 0.3 * xoffset), 1);

    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.game.Member(t.Top(), "mMenuVaraduv").Kind(), mascot.Kind()) << "handed on";
    Value none;
    zkc_Script_test_post_beat(nullptr, nullptr, none, 0, nullptr);
    zkc_Script_test_post_beat(nullptr, nullptr, none, 0, nullptr);
    t.game.Frames(1);  // both delivered, then one draw's settling
    const double step = t.game.Global("dt2").Real();
    EXPECT_NEAR(t.game.Member(mascot, "_size").Real(), 0.305 + (0.3 - 0.305) * step * 10, 1e-9);
    t.game.Frames(60);
    EXPECT_NEAR(t.game.Member(mascot, "_size").Real(), 0.3, 1e-5);
}

}  // namespace
