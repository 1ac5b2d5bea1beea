// The mode selection's panels and its bonus line drawn in the running game,
// their draws recorded instead of drawn: the saws the classic and barrage
// panels take from the saw-blade catalogue, and the bonus line's clock.
#include "Platform/Timing.h"
#include "content/Game_Assets.h"
#include "game/widgets/WidgetsTestSupport.h"

#include <vector>

ZK_DECLARE_SCRIPT(ClassicModePanel);
ZK_DECLARE_SCRIPT(BarrageModePanel);
ZK_DECLARE_SCRIPT(EventBonusDescription);

namespace {

using widgetstest::Calls;
using widgetstest::Method;
using widgetstest::New;
using zk::Value;

size_t SpriteDraws(double sprite) {
    size_t n = 0;
    for (const auto& d : Calls("draw_sprite_ext")) n += d.args[0] == sprite;
    return n;
}

// With the catalogue's first entry given the second entry's sprite, each
// panel draws its saws with that sprite and none with the usual blade.
TEST(HarnessScreensModePanels, ThePanelsDrawTheSawOfTheCataloguesFirstEntry) {
    widgetstest::Game g;
    const Value catalogue = g.game.Global("vudirivud");
    const Value first = g.game.Call("array_get", {catalogue, Value(0.0)});
    const Value other = g.game.Call("array_get", {g.game.Call("array_get", {catalogue, Value(1.0)}), Value(1.0)});
    ASSERT_NE(other.Real(), spr::s_SawSawblade.index);
    g.game.Call("array_set", {first, Value(1.0), other});
    struct Row {
        const char* what;
        const zk::Code& panel;
        size_t saws;
    };
    for (const Row& row : {Row{"classic", zkc_Script_ClassicModePanel_code, 2},
                           Row{"barrage", zkc_Script_BarrageModePanel_code, 3}}) {
        const Value panel = New(row.panel);
        widgetstest::g_drawn.clear();
        Method(g.game, panel, "Draw");
        EXPECT_EQ(SpriteDraws(other.Real()), row.saws) << row.what;
        EXPECT_EQ(SpriteDraws(spr::s_SawSawblade.index), 0u) << row.what;
    }
    g.game.Call("array_set", {first, Value(1.0), spr::s_SawSawblade.AsValue()});
}

// The bonus line bobs on the unscaled clock: a draw adds dt2, whatever the
// scaled dt is (stopped while the game is paused).
TEST(HarnessScreensModePanels, TheBonusLineAdvancesItsClockByTheUnscaledFrameTime) {
    widgetstest::Game g;
    ASSERT_TRUE(Timing_SetDate("2024-10-28T12:00:00"));
    const Value line = New(zkc_Script_EventBonusDescription_code, {Value(1.0)});
    Timing_SetDate(nullptr);
    ASSERT_FALSE(widgetstest::Text(g.game.Member(line, "mText")).empty()) << "the phantom mode's event is on";
    struct Row {
        double dt, dt2;
    };
    double elapsed = 0;
    for (const Row& row : {Row{0, 1.0 / 60}, Row{0.01, 1.0 / 30}, Row{1.0 / 60, 1.0 / 60}}) {
        g.game.SetGlobal("dt", Value(row.dt));
        g.game.SetGlobal("dt2", Value(row.dt2));
        Method(g.game, line, "Draw");
        elapsed += row.dt2;
        EXPECT_DOUBLE_EQ(g.game.Member(line, "mElapsed").Real(), elapsed) << row.dt << " " << row.dt2;
    }
}

}  // namespace
