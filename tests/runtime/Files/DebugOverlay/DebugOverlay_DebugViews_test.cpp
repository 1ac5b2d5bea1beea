// Debug references and the debug-view model through the built-ins: names,
// reads and writes through structs and arrays (in place, whoever owns the
// array), references over a room's instances and the global object, copy
// and paste as JSON, the drop-down choice list, the default view and
// section, and the refusals.
#include "DebugOverlay/DebugOverlay_DebugViews.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainConvert.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_Variable.h"
#include "Debug/Debug_Overlay.h"
#include "Variable/Variable_BuiltIn.h"
#include "runtime/Files/Object/ObjectTestSupport.h"
#include "support/GameBundle.h"

#include <functional>
#include <vector>

namespace {

// Views, references and the overlay flags are shared by the whole process, so TearDown resets all
// three. The tests rely on that starting state: one expects the first widget to create the default
// view, another expects no view at all.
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
        // The struct is handed over, not copied: v takes the bits, and r.v is then set undefined
        // without a free, so r no longer refers to what the caller receives.
        RValue_SetUndefined(&r.v);
        return v;
    }
    static DbgRef* RefOf(const testbuiltins::Result& r) {
        EXPECT_EQ(KindOf(r.v), KIND_REF);
        // The low 32 bits of a reference value are its index in the reference table. The bits
        // above carry the kind of reference, as RefValue below shows when it encodes one.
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
    // The name is built from the base's name, "@" and the index. The member "items" leaves no
    // trace in it, so player.items[2] becomes "player@2".
    EXPECT_EQ(RefOf(item)->name, "player@2");
    EXPECT_EQ(Read(RefOf(hp)), 5.0);
    EXPECT_EQ(Read(RefOf(item)), 30.0);
    // An element of an array member, indexed by another reference.
    testbuiltins::Result items = Call("ref_create", {player.v, String("items")});
    testbuiltins::Result byHp = Call("ref_create", {items.v, hp.v});
    RValue one = testvalues::rv::Number(1);
    // hp changes from 5 to 1 after byHp was made, and the read below gives 20, which is items[1].
    // The index reference is therefore read at each access and not fixed at creation, when it
    // would have been 5, past the end of the three items.
    ASSERT_TRUE(DbgRef_Set(RefOf(hp), &one));
    EXPECT_EQ(Read(RefOf(byHp)), 20.0);
    // A member takes its base's name: only indexes extend it.
    EXPECT_EQ(RefOf(hp)->name, "player");
    // An index that is itself a reference adds its name, not its value. hp is named "player",
    // hence "player@player" whatever number hp holds.
    EXPECT_EQ(RefOf(byHp)->name, "player@player");
}

// An element written through a reference lands in the game's array even
// when the array belongs to another owner under copy-on-write.
TEST_F(DebugViews, AnElementWriteChangesTheArrayItselfUnderCopyOnWrite) {
    // Both globals steer array writes everywhere, so their values are kept here and put back
    // before the last check.
    const bool copyOnWrite = g_ArrayCopyOnWrite;
    const int64_t owner = g_CurrentArrayOwner;
    g_ArrayCopyOnWrite = true;
    const RValue game = Game();
    testbuiltins::Result player = Call("ref_create", {game, String("player")});
    testbuiltins::Result items = Call("ref_create", {player.v, String("items")});
    testbuiltins::Result second = Call("ref_create", {items.v, Number(1)});
    RValue array;
    RValue_SetUndefined(&array);
    // This read hands out the struct's own array, not a copy. That is why the owner set through
    // the local value below still holds after the local is freed.
    ASSERT_TRUE(DbgRef_Get(RefOf(items), &array));
    ASSERT_EQ(KindOf(array), KIND_ARRAY);
    // Made under one owner, written under another.
    array.pArray->m_owner = 1;
    g_CurrentArrayOwner = 2;
    RValue_Free(&array);
    RValue ninetyNine = testvalues::rv::Number(99);
    // The current owner is 2 and the array's is 1, the case in which copy-on-write would normally
    // write to a fresh copy. EXPECT lets a failed write still reach the lines that restore the
    // globals.
    EXPECT_TRUE(DbgRef_Set(RefOf(second), &ninetyNine));
    g_ArrayCopyOnWrite = copyOnWrite;
    g_CurrentArrayOwner = owner;
    // Reading through the reference again starts from the struct. Had the write gone to a private
    // copy, this would still give 20.
    EXPECT_EQ(Read(RefOf(second)), 99.0);
}

TEST_F(DebugViews, CopyWritesTheSectionsValuesAsJsonAndPasteWritesThemBack) {
    const RValue game = Game();
    testbuiltins::Result player = Call("ref_create", {game, String("player")});
    testbuiltins::Result hp = Call("ref_create", {player.v, String("hp")});
    // The order of these calls matters: the section goes into the view made last and the slider
    // into the section made last, which is how the slider's value turns up in the text copied from
    // s.
    Call("dbg_view", {String("Tuning"), Number(1)});
    testbuiltins::Result section = Call("dbg_section", {String("Player")});
    Call("dbg_slider", {hp.v, Number(0), Number(10)});
    auto* s = static_cast<DebugSection*>(section.v.ptr);
    const std::string copied = DebugSection_CopyText(s);
    // Keyed by the reference's name, which a member shares with its base.
    EXPECT_NE(copied.find("\"player\":5"), std::string::npos) << copied;
    // Only keys that match a widget's reference name are written. "player" sets hp to 8, while
    // "unknown" matches nothing and does not stop the rest.
    DebugSection_PasteText(s, "{\"player\": 8, \"unknown\": 3}");
    EXPECT_EQ(Read(RefOf(hp)), 8.0);
    // Text that does not parse changes nothing, so hp keeps the 8 from the paste before.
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
    // dbg_watch was given no label, so the widget shows the name of its reference.
    EXPECT_EQ(view->first->first->label, "player");
    testbuiltins::Result pointer = Call("dbg_view", {String("Second"), Number(1)});
    // The same pointer is looked up before and after the deletion. Afterwards the test only passes
    // it on for the lookup and reads nothing through it.
    EXPECT_TRUE(Num("dbg_view_exists", {pointer.v}));
    Call("dbg_view_delete", {pointer.v});
    EXPECT_FALSE(DebugViews_ViewExists(static_cast<DebugView*>(pointer.v.ptr)));
}

TEST_F(DebugViews, TheDropDownChoicesGiveNamesValuesAndTheSelection) {
    std::vector<std::string> names;
    std::vector<int64_t> values;
    // A choice without a number takes the previous value plus one, starting from 0: Low is 0, Mid
    // states 5 and High follows with 6.
    DebugViews_ParseChoices("Low,Mid:5,High", &names, &values);
    EXPECT_EQ(names, (std::vector<std::string>{"Low", "Mid", "High"}));
    EXPECT_EQ(values, (std::vector<int64_t>{0, 5, 6}));
    const struct {
        double value;
        int32_t selection;
    } cases[] = {{6, 2}, {5, 1}, {0, 0}, {3, 0}};  // a value not offered selects the first
    // The result is a position in the list, not a value: 6 is found at position 2, and 3 is not
    // offered, so it gives position 0.
    for (const auto& c : cases) EXPECT_EQ(DebugViews_Selection(values, c.value), c.selection) << c.value;
}

TEST_F(DebugViews, TheSpritePreviewWrapsItsFrameIntoTheFrameCount) {
    const struct {
        int32_t frame, count, wrapped;
    } cases[] = {{0, 4, 0}, {5, 4, 1}, {-1, 4, 3}, {-8, 4, 0}, {3, 0, 0}};
    // C++'s % keeps the sign of the left side, so -1 % 4 is -1 where the preview needs frame 3. A
    // count of 0 must give 0 without dividing.
    for (const auto& c : cases) EXPECT_EQ(DebugViews_WrapFrame(c.frame, c.count), c.wrapped) << c.frame;
}

TEST_F(DebugViews, RefusalsRaiseTheirMessagesAndCreateNothing) {
    const RValue game = Game();
    testbuiltins::Result player = Call("ref_create", {game, String("player")});
    // The argument number in the message counts from 0, so argument 1 is the 99999 after the
    // label.
    EXPECT_EQ(ErrorOf("dbg_button", {String("Go"), Number(99999)}), "argument 1 needs to be function");
    EXPECT_EQ(ErrorOf("ref_create", {Call("asset_get_index", {String("no such thing")}).v, String("x")}),
              "Unable to create a ref");
    // An accepted widget would have created the default view, so a null first view shows that the
    // refused button left nothing behind.
    EXPECT_EQ(DebugViews_First(), nullptr);
    // Counted after the player reference is made, so an equal count afterwards means the refused
    // call added no entry. The wording of that error is left open; it only has to be non-empty.
    const int32_t before = DbgRef_Count();
    EXPECT_NE(ErrorOf("ref_create", {player.v, Call("ds_list_create").v}), "");
    EXPECT_EQ(DbgRef_Count(), before);
}

// References over a room: an instance o_thing with hp 5, mp 6 and ap 8, a
// struct {target: that instance, list: [1, 2, 3]} and global.score = 3.
class DebugRefsInARoom : public objtest::World {
protected:
    void SetUp() override {
        objtest::World::SetUp();
        Pack::Object thing;
        thing.name = "o_thing";
        ASSERT_TRUE(LoadObjects({thing}));
        ObjectLists();
        // 0 is the index of o_thing, the only object loaded. The row that passes Number(0) to
        // ref_create relies on the same index.
        m_instance = Place(0);
        for (const auto& [name, value] : {std::pair{"hp", 5.0}, {"mp", 6.0}, {"ap", 8.0}}) Store(Instance(), name, value);
        m_struct = NewStruct();
        // The struct holds the instance as a reference value carrying its id, not as a pointer, so
        // a debug reference through "target" has to look the instance up.
        RValue target = testvalues::rv::Bits(KIND_REF, RefType_Encode(REFTYPE_INSTANCE, static_cast<uint32_t>(m_instance->i_id)));
        Variable_SetValueDirect(m_struct, Slot("target"), ARRAY_INDEX_WHOLE, &target);
        RValueArray* list = Array_New(3);
        for (int32_t i = 0; i < 3; ++i) list->m_pArray[i] = testvalues::rv::Number(i + 1);
        RValue listValue;
        RValue_SetUndefined(&listValue);
        Array_SetResult(listValue, list);
        Variable_SetValueDirect(m_struct, Slot("list"), ARRAY_INDEX_WHOLE, &listValue);
        // This gives up only the local hold on the array. The struct keeps its own, and the test
        // reads the list through it later.
        RValue_Free(&listValue);
        Store(g_pGlobal, "score", 3.0);
    }
    void TearDown() override {
        // The references reach into the world's instance and structs, so they go before the world
        // does.
        DbgRef_FreeAll();
        objtest::World::TearDown();
    }
    CObjectBase* Instance() const { return reinterpret_cast<CObjectBase*>(m_instance); }
    // A slot number belongs to the name and not to one object, so the same lookup serves the
    // instance, the struct and the global object. A name not seen before is added.
    static int32_t Slot(const char* name) { return Variable_GetOrAddSlot(nullptr, name); }
    static void Store(CObjectBase* object, const char* name, double value) {
        RValue v = testvalues::rv::Number(value);
        Variable_SetValueDirect(object, Slot(name), ARRAY_INDEX_WHOLE, &v);
    }
    static double Load(CObjectBase* object, const char* name, int32_t index = ARRAY_INDEX_WHOLE) {
        RValue v;
        RValue_SetUndefined(&v);
        Variable_GetValueDirect(object, Slot(name), index, &v, false, false);
        const double d = RValue_ToReal(&v);
        RValue_Free(&v);
        return d;
    }
    // ref_create with the instance as self; the reference made, or null.
    DbgRef* RefCreate(std::vector<RValue> args) {
        // The built-in is called directly so that m_instance can be passed as both self and other.
        // An error fails the test here, and a result that is not a reference comes back as null
        // for the caller to report.
        testbuiltins::Result r;
        const std::string error = testbuiltins::ErrorOf(
            [&] { F_RefCreate(r.v, m_instance, m_instance, static_cast<int>(args.size()), args.data()); });
        EXPECT_EQ(error, "");
        if (KindOf(r.v) != KIND_REF) return nullptr;
        return DbgRef_Find(static_cast<int32_t>(r.v.v64 & 0xFFFFFFFF));
    }
    static RValue RefValue(const DbgRef* ref) {
        // A DbgRef is found by index, so turning a pointer back into a script value means
        // searching the table for its position. If it is not there, the result is undefined.
        for (int32_t i = 0; i < DbgRef_Count(); ++i)
            if (DbgRef_Find(i) == ref) return testvalues::rv::Bits(KIND_REF, RefType_Encode(REFTYPE_DBGREF, static_cast<uint32_t>(i)));
        return testvalues::rv::Bits(KIND_UNDEFINED, 0);
    }

    CInstance* m_instance = nullptr;
    CObjectBase* m_struct = nullptr;
};

TEST_F(DebugRefsInARoom, ReferencesReachInstancesHeldByValuesArrayBasesTheGlobalObjectAndAll) {
    using testvalues::rv::Number;
    using testvalues::rv::Str;
    const RValue s = testvalues::rv::ObjectValue(m_struct);
    // Each row makes its reference only when the loop reaches it. "stored" reads the variable
    // directly, without the reference, so a write that only the reference could see would fail.
    // The rows touch five different variables, so one row's write cannot upset the next row's
    // expected read.
    const struct {
        const char* what;
        std::function<DbgRef*()> make;
        double read;
        std::function<double()> stored;
    } rows[] = {
        {"a member of an instance a struct holds",
         [&] { return RefCreate({RefValue(RefCreate({s, Str("target")})), Str("hp")}); }, 5,
         [&] { return Load(Instance(), "hp"); }},
        {"a member reference over an array reads the record's index",
         [&] { return RefCreate({RefValue(RefCreate({s, Str("list")})), Str("hp"), Number(1)}); }, 2,
         [&] { return Load(m_struct, "list", 1); }},
        {"global", [&] { return RefCreate({Number(-5), Str("score")}); }, 3,
         [&] { return Load(g_pGlobal, "score"); }},
        {"all", [&] { return RefCreate({Number(-3), Str("mp")}); }, 6, [&] { return Load(Instance(), "mp"); }},
        {"an object's first instance", [&] { return RefCreate({Number(0), Str("ap")}); }, 8,
         [&] { return Load(Instance(), "ap"); }},
    };
    double written = 40;
    for (const auto& row : rows) {
        DbgRef* ref = row.make();
        if (ref == nullptr) {
            ADD_FAILURE() << row.what << ": no reference";
            continue;
        }
        RValue v;
        RValue_SetUndefined(&v);
        const bool read = DbgRef_Get(ref, &v);
        EXPECT_TRUE(read) << row.what;
        if (read) { EXPECT_EQ(RValue_ToReal(&v), row.read) << row.what; }
        RValue_Free(&v);
        // The rows write 41, 42, 43, 44 and 45 in turn. Every value is new, so a match cannot come
        // from an earlier row or from the starting values.
        const RValue value = Number(++written);
        EXPECT_TRUE(DbgRef_Set(ref, &value)) << row.what;
        EXPECT_EQ(row.stored(), written) << row.what;
    }
}

}  // namespace
