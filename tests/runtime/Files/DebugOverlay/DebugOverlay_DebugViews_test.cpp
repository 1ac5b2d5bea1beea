// Debug references and the debug-view model through the built-ins: names,
// reads and writes through instance-less structs and arrays, copy and paste
// as JSON, the drop-down choice list, the default view and section, and
// the refusals.
#include "DebugOverlay/DebugOverlay_DebugViews.h"

#include "Code/Code_MainConvert.h"
#include "Code/Code_MainArray.h"
#include "Debug/Debug_Overlay.h"
#include "support/GameBundle.h"

namespace {

class DebugViews : public testsupport::GameBundleTest {
protected:
    void TearDown() override {
        DebugViews_Clear();
        DbgRef_FreeAll();  // the references the test made, so later tests find the table empty
        DebugOverlay_Flags = 0;
    }
    // A struct {player: {hp: 5, items: [10, 20, 30]}} made by json_parse.
    static RValue Game() {
        testbuiltins::Result r = Call("json_parse", {String("{\"player\":{\"hp\":5,\"items\":[10,20,30]}}")});
        RValue v = r.v;
        RValue_SetUndefined(&r.v);
        return v;
    }
    static DbgRef* RefOf(const testbuiltins::Result& r) {
        EXPECT_EQ(KindOf(r.v), KIND_REF);
        return DbgRef_Find(static_cast<int32_t>(r.v.v64 & 0xFFFFFFFF));
    }
    static double Read(const DbgRef* ref) {
        RValue v;
        RValue_SetUndefined(&v);
        EXPECT_TRUE(DbgRef_Get(ref, &v)) << ref->name;
        const double d = RValue_ToReal(&v);
        RValue_Free(&v);
        return d;
    }
};

TEST_F(DebugViews, ReferencesNameAndReachMembersAndElementsOfTheirBase) {
    const RValue game = Game();
    testbuiltins::Result player = Call("ref_create", {game, String("player")});
    DbgRef* p = RefOf(player);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, "player");
    testbuiltins::Result hp = Call("ref_create", {player.v, String("hp")});
    testbuiltins::Result item = Call("ref_create", {player.v, String("items"), Number(2)});
    EXPECT_EQ(RefOf(item)->name, "player@2");
    EXPECT_EQ(Read(RefOf(hp)), 5.0);
    EXPECT_EQ(Read(RefOf(item)), 30.0);
    // An element of an array member, indexed by another reference.
    testbuiltins::Result items = Call("ref_create", {player.v, String("items")});
    testbuiltins::Result byHp = Call("ref_create", {items.v, hp.v});
    RValue one = testvalues::rv::Number(1);
    ASSERT_TRUE(DbgRef_Set(RefOf(hp), &one));
    EXPECT_EQ(Read(RefOf(byHp)), 20.0);
    // A member takes its base's name: only indexes extend it.
    EXPECT_EQ(RefOf(hp)->name, "player");
    EXPECT_EQ(RefOf(byHp)->name, "player@player");
}

TEST_F(DebugViews, CopyWritesTheSectionsValuesAsJsonAndPasteWritesThemBack) {
    const RValue game = Game();
    testbuiltins::Result player = Call("ref_create", {game, String("player")});
    testbuiltins::Result hp = Call("ref_create", {player.v, String("hp")});
    Call("dbg_view", {String("Tuning"), Number(1)});
    testbuiltins::Result section = Call("dbg_section", {String("Player")});
    Call("dbg_slider", {hp.v, Number(0), Number(10)});
    auto* s = static_cast<DebugSection*>(section.v.ptr);
    const std::string copied = DebugSection_CopyText(s);
    // Keyed by the reference's name, which a member shares with its base.
    EXPECT_NE(copied.find("\"player\":5"), std::string::npos) << copied;
    DebugSection_PasteText(s, "{\"player\": 8, \"unknown\": 3}");
    EXPECT_EQ(Read(RefOf(hp)), 8.0);
    DebugSection_PasteText(s, "not json");
    EXPECT_EQ(Read(RefOf(hp)), 8.0);
    EXPECT_EQ(DebugOverlay_Flags & (kOverlayShown | kOverlayDebugView), kOverlayShown | kOverlayDebugView);
}

TEST_F(DebugViews, AWidgetBeforeAnyViewLandsInViewDefaultSectionDefault) {
    const RValue game = Game();
    testbuiltins::Result player = Call("ref_create", {game, String("player")});
    Call("dbg_watch", {player.v});
    DebugView* view = DebugViews_First();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->name, "Default");
    ASSERT_NE(view->first, nullptr);
    EXPECT_EQ(view->first->name, "Default");
    ASSERT_NE(view->first->first, nullptr);
    EXPECT_EQ(view->first->first->label, "player");
    testbuiltins::Result pointer = Call("dbg_view", {String("Second"), Number(1)});
    EXPECT_TRUE(Num("dbg_view_exists", {pointer.v}));
    Call("dbg_view_delete", {pointer.v});
    EXPECT_FALSE(DebugViews_ViewExists(static_cast<DebugView*>(pointer.v.ptr)));
}

TEST_F(DebugViews, TheDropDownChoicesGiveNamesValuesAndTheSelection) {
    std::vector<std::string> names;
    std::vector<int64_t> values;
    DebugViews_ParseChoices("Low,Mid:5,High", &names, &values);
    EXPECT_EQ(names, (std::vector<std::string>{"Low", "Mid", "High"}));
    EXPECT_EQ(values, (std::vector<int64_t>{0, 5, 6}));
    const struct {
        double value;
        int32_t selection;
    } cases[] = {{6, 2}, {5, 1}, {0, 0}, {3, 0}};  // a value not offered selects the first
    for (const auto& c : cases) EXPECT_EQ(DebugViews_Selection(values, c.value), c.selection) << c.value;
}

TEST_F(DebugViews, TheSpritePreviewWrapsItsFrameIntoTheFrameCount) {
    const struct {
        int32_t frame, count, wrapped;
    } cases[] = {{0, 4, 0}, {5, 4, 1}, {-1, 4, 3}, {-8, 4, 0}, {3, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(DebugViews_WrapFrame(c.frame, c.count), c.wrapped) << c.frame;
}

TEST_F(DebugViews, RefusalsRaiseTheirMessagesAndCreateNothing) {
    const RValue game = Game();
    testbuiltins::Result player = Call("ref_create", {game, String("player")});
    EXPECT_EQ(ErrorOf("dbg_button", {String("Go"), Number(99999)}), "argument 1 needs to be function");
    EXPECT_EQ(ErrorOf("ref_create", {Call("asset_get_index", {String("no such thing")}).v, String("x")}),
              "Unable to create a ref");
    EXPECT_EQ(DebugViews_First(), nullptr);
    const int32_t before = DbgRef_Count();
    EXPECT_NE(ErrorOf("ref_create", {player.v, Call("ds_list_create").v}), "");
    EXPECT_EQ(DbgRef_Count(), before);
}

}  // namespace
