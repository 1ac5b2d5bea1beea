/*
 * Checks how variable names turn into slots and how the table of local names is read from a file
 * image. Built-in names resolve to their index; other names take slots from VARIABLE_SLOT_USER
 * upwards, by way of a name map and lists of names. These tables are process-wide, so the
 * VariableNames fixture builds them anew before each test, and g_NewCodeLayout decides which list
 * a slot's name comes from. The CodeLocals tests write small images in memory, some of them
 * damaged, and load them.
 */
#include "Code/Code_Variable.h"

#include "Code/Code_StrHashMap.h"
#include "Runner/Runner_Form.h"
#include "Variable/Variable_BuiltIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// "v26295" and "v101645" share their 31-bit hash.
constexpr const char* kBuiltInTwin = "v26295";
constexpr const char* kUserTwin = "v101645";

// Looks the name up before adding it, so the calls that the fixture repeats for each test do not
// register it again.
int32_t BuiltIn(const char* name) {
    int32_t index = Variable_BuiltIn_Find(name);
    if (index < 0) {
        Variable_BuiltIn_Add(name, nullptr, nullptr, false);
        index = Variable_BuiltIn_Find(name);
    }
    return index;
}

struct VariableNames : ::testing::Test {
    void SetUp() override {
        BuiltIn("x");
        BuiltIn("y");
        BuiltIn(kBuiltInTwin);
        // Small sizes, so that the tests soon make the lists grow.
        Variable_InitTables(2, 2);
        Variable_OldFormatNames().Reset(8);
        g_NewCodeLayout = true;
    }
    // One test switches to the old layout; this puts the flag back even when that test stops
    // early.
    void TearDown() override { g_NewCodeLayout = true; }

    // What the binding does with each name of the compiled game.
    int32_t Bind(const char* name) {
        // The look-up gives a new user name its slot, so a second bind of that name finds the same
        // one. Append runs on each bind, also for built-in names.
        int32_t slot = FindVariableSlot(name);
        Variable_BoundNames().Append(name);
        return slot;
    }
};

TEST_F(VariableNames, BoundUserNamesTakeSlotsInOrderAndListsGrow) {
    const char* names[] = {"zeta", "alpha", "mid", "beta", "omega"};
    // Slots follow the order of binding and not the alphabet, so "zeta" comes first.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Bind(names[i]), VARIABLE_SLOT_USER + i) << names[i];
    EXPECT_EQ(Variable_UserNames().m_count, 5);
    EXPECT_GE(Variable_UserNames().m_capacity, 5);
    EXPECT_EQ(Variable_BoundNames().m_count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(Variable_GetName(-1, VARIABLE_SLOT_USER + i), names[i]);
        EXPECT_EQ(Variable_FindSlot(nullptr, names[i]), VARIABLE_SLOT_USER + i);
    }
}

TEST_F(VariableNames, BuiltInNamesBindToTheirIndexAndAreNotInTheUserMap) {
    const int32_t x = BuiltIn("x");
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 500);
    EXPECT_EQ(Bind("x"), x);
    EXPECT_EQ(Variable_UserNames().m_count, 0);
    // Variable_FindSlot does not report built-in names, while Variable_GetOrAddSlot does and so
    // adds no user entry for "x".
    EXPECT_EQ(Variable_FindSlot(nullptr, "x"), -1);
    EXPECT_EQ(Variable_GetOrAddSlot(nullptr, "x"), x);
    EXPECT_STREQ(Variable_GetName(-1, x), "x");
    // A negative slot gives a placeholder text and not null.
    EXPECT_STREQ(Variable_GetName(-1, -1), "<unknown built-in variable>");
}

TEST_F(VariableNames, ANameBoundTwiceKeepsTheSlotOfItsFirstOccurrence) {
    EXPECT_EQ(Bind("a"), VARIABLE_SLOT_USER);
    EXPECT_EQ(Bind("b"), VARIABLE_SLOT_USER + 1);
    EXPECT_EQ(Bind("a"), VARIABLE_SLOT_USER);
    EXPECT_EQ(Bind("y"), BuiltIn("y"));
    EXPECT_EQ(Bind("y"), BuiltIn("y"));
    // Neither the second "a" nor the built-in "y" adds a user name.
    EXPECT_EQ(Variable_UserNames().m_count, 2);
}

TEST_F(VariableNames, RunTimeNamesAreAddedAfterTheBoundOnes) {
    Bind("a");
    Bind("b");
    // The count is also the offset of the next free slot: with "a" and "b" bound it is 2.
    const int32_t before = Variable_UserNames().m_count;
    EXPECT_STREQ(Variable_GetName(-1, VARIABLE_SLOT_USER + before), "<unknown variable>");
    // Looking a name up does not add it, so the slot is still free for the call below.
    EXPECT_EQ(Variable_FindSlot(nullptr, "fresh"), -1);

    const int32_t slot = Variable_GetOrAddSlot(nullptr, "fresh");
    EXPECT_EQ(slot, VARIABLE_SLOT_USER + before);
    EXPECT_STREQ(Variable_GetName(-1, slot), "fresh");
    EXPECT_EQ(Variable_FindSlot(nullptr, "fresh"), slot);
    EXPECT_EQ(Variable_GetOrAddSlot(nullptr, "fresh"), slot);
    EXPECT_EQ(Variable_GetOrAddSlot(nullptr, "a"), VARIABLE_SLOT_USER);

    // Many more than the list was sized for.
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("member" + std::to_string(i));
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(Variable_GetOrAddSlot(nullptr, names[i].c_str()), slot + 1 + i);
    }
    for (int i = 0; i < 300; ++i) EXPECT_EQ(Variable_GetName(-1, slot + 1 + i), names[i]);
    // "fresh" sits at slot and the 300 members at slot + 1 to slot + 300, so this is the first
    // slot without a name.
    EXPECT_STREQ(Variable_GetName(-1, slot + 301), "<unknown variable>");
}

TEST_F(VariableNames, NamesAreMatchedByTextNotByHash) {
    ASSERT_EQ(StrHashMap::HashOf(kBuiltInTwin), StrHashMap::HashOf(kUserTwin));
    const int32_t twin = BuiltIn(kBuiltInTwin);
    // The built-in twin keeps its index, and the user twin must not be taken for it although both
    // hash alike.
    EXPECT_EQ(Variable_GetOrAddSlot(nullptr, kBuiltInTwin), twin);
    const int32_t user = Variable_GetOrAddSlot(nullptr, kUserTwin);
    EXPECT_EQ(user, VARIABLE_SLOT_USER);
    EXPECT_STREQ(Variable_GetName(-1, user), kUserTwin);
    EXPECT_EQ(FindVariableSlot(kUserTwin), user);

}

TEST_F(VariableNames, AddToMapEntersOrReplacesASlot) {
    Variable_AddToMap("score", VARIABLE_SLOT_USER + 7);
    EXPECT_EQ(Variable_FindSlot(nullptr, "score"), VARIABLE_SLOT_USER + 7);
    Variable_AddToMap("score", VARIABLE_SLOT_USER + 9);
    EXPECT_EQ(Variable_FindSlot(nullptr, "score"), VARIABLE_SLOT_USER + 9);
    // FindVariableSlot consults the same map: it returns the slot entered by hand and does not
    // hand out a new one.
    EXPECT_EQ(FindVariableSlot("score"), VARIABLE_SLOT_USER + 9);
}

TEST_F(VariableNames, InitTablesStartsAnEmptyMapAndEmptyLists) {
    Bind("a");
    Variable_GetOrAddSlot(nullptr, "b");
    Variable_InitTables(0, 0);
    EXPECT_EQ(Variable_FindSlot(nullptr, "a"), -1);
    EXPECT_EQ(Variable_FindSlot(nullptr, "b"), -1);
    EXPECT_EQ(Variable_UserNames().m_count, 0);
    EXPECT_EQ(Variable_BoundNames().m_count, 0);
    EXPECT_STREQ(Variable_GetName(-1, VARIABLE_SLOT_USER), "<unknown variable>");
    EXPECT_EQ(Bind("b"), VARIABLE_SLOT_USER);  // capacity 0 grows too
}

// Start-up makes the lists; the name map comes with the variable tables.
// Before them, look-ups find nothing and names added at run time make it.
TEST_F(VariableNames, TheNameMapComesWithTheTables) {
    // Goes back to the state before the tables exist: lists but no name map.
    Variable_FreeTables();
    Code_Variable_StaticInit();
    EXPECT_FALSE(Variable_NameMapExists());
    EXPECT_EQ(Variable_FindSlot(nullptr, "early"), -1);
    EXPECT_EQ(Variable_GetOrAddSlot(nullptr, "early"), VARIABLE_SLOT_USER);
    EXPECT_TRUE(Variable_NameMapExists());
    EXPECT_EQ(Variable_FindSlot(nullptr, "early"), VARIABLE_SLOT_USER);

    // Binding and Variable_AddToMap must each create the map when it is absent, so both rounds
    // start without one.
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry == 0 ? "binding" : "added to the map");
        Variable_FreeTables();
        Code_Variable_StaticInit();
        if (entry == 0) {
            EXPECT_EQ(Bind("first"), VARIABLE_SLOT_USER);
        } else {
            Variable_AddToMap("first", VARIABLE_SLOT_USER + 4);
        }
        EXPECT_TRUE(Variable_NameMapExists());
        // The two rounds give different slots, VARIABLE_SLOT_USER and four above it, so only the
        // lower bound is checked.
        EXPECT_GE(Variable_FindSlot(nullptr, "first"), VARIABLE_SLOT_USER);
    }

    Variable_FreeTables();
    Code_Variable_StaticInit();
    Variable_InitTables(2, 2);
    EXPECT_TRUE(Variable_NameMapExists());
}

TEST_F(VariableNames, OldLayoutNamesComeFromTheOldFormatList) {
    g_NewCodeLayout = false;
    EXPECT_EQ(Variable_RegisterName("first"), VARIABLE_SLOT_USER);
    EXPECT_EQ(Variable_RegisterName("second"), VARIABLE_SLOT_USER + 1);
    EXPECT_EQ(Variable_RegisterName("first"), VARIABLE_SLOT_USER);
    EXPECT_EQ(Variable_RegisterName("x"), BuiltIn("x"));
    EXPECT_STREQ(Variable_GetName(-1, VARIABLE_SLOT_USER + 1), "second");
    EXPECT_STREQ(Variable_GetName(-1, VARIABLE_SLOT_USER + 2), "<unknown variable>");
    // Registered names are not in the map; the user list is not consulted.
    EXPECT_EQ(Variable_FindSlot(nullptr, "first"), -1);
    // This name enters the user list, yet with the old layout the first user slot still reads
    // "first" from the old-format list.
    Variable_GetOrAddSlot(nullptr, "newer");
    EXPECT_STREQ(Variable_GetName(-1, VARIABLE_SLOT_USER), "first");
}

TEST_F(VariableNames, BindingFillsListsByIndex) {
    // The second binding step places names at the index their slot gives.
    VariableNameList& old = Variable_OldFormatNames();
    old.Reset(3, 3);
    old.SetAt(2, "c");
    // The list was empty, so setting index 2 raises its count to 3 and leaves 0 and 1 without
    // names.
    Variable_UserNames().SetAt(2, "c");
    Variable_AddToMap("c", VARIABLE_SLOT_USER + 2);
    EXPECT_EQ(Variable_UserNames().m_count, 3);
    EXPECT_STREQ(Variable_GetName(-1, VARIABLE_SLOT_USER + 2), "c");
    EXPECT_STREQ(Variable_GetName(-1, VARIABLE_SLOT_USER + 1), "<unknown variable>");  // gap
    // The old-format list was reset to three entries, so the next registered name gets index 3.
    EXPECT_EQ(Variable_RegisterName("d"), VARIABLE_SLOT_USER + 3);
    old.SetAt(40, "far");
    EXPECT_EQ(old.m_count, 41);
    EXPECT_STREQ(old.Get(40), "far");
    // An index at or past the count gives null.
    EXPECT_EQ(old.Get(41), nullptr);
}

// ---------------------------------------------------------------------------

// A file image with texts and a locals table built at its end.
struct FileImage {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(4, 0);  // offset 0 is never a text
    size_t tableStart = 0;

    // Appends the text with its terminator and returns its offset from the start of the image,
    // which is what the table rows store.
    uint32_t Text(const char* text) {
        uint32_t offset = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return offset;
    }
    // Writes the low byte first whatever the byte order of the host: 2 becomes 02 00 00 00.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void BeginTable() { tableStart = bytes.size(); }
    // Passes the range of the table, then that of the whole image, from whose start text offsets
    // count. dropFromEnd shortens both ranges to imitate a cut-off file. The addresses are taken
    // only now, because adding bytes may move the vector.
    bool Load(size_t dropFromEnd = 0) {
        const uint8_t* base = bytes.data();
        return CodeLocals_Load(base + tableStart, base + bytes.size() - dropFromEnd, base,
                               base + bytes.size() - dropFromEnd);
    }
};

FileImage TwoRowImage() {
    FileImage f;
    // The texts go first because the rows need their offsets. The table is a row count, then for
    // each row the number of locals, the offset of the code name and, for each local, an index and
    // a name offset: nine 32-bit words here.
    uint32_t step = f.Text("o_player_Step");
    uint32_t dx = f.Text("dx");
    uint32_t dy = f.Text("dy");
    uint32_t init = f.Text("init_code");
    f.BeginTable();
    f.U32(2);
    f.U32(2);
    f.U32(step);
    f.U32(0);
    f.U32(dx);
    f.U32(1);
    f.U32(dy);
    f.U32(0);
    f.U32(init);
    return f;
}

TEST(CodeLocals, RowsHoldCopiesOfTheNames) {
    FileImage f = TwoRowImage();
    ASSERT_TRUE(f.Load());
    ASSERT_EQ(CodeLocals_Count(), 2);
    const CodeLocals* row = CodeLocals_Get(0);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->m_codeName, "o_player_Step");
    ASSERT_EQ(row->m_count, 2);
    EXPECT_STREQ(row->m_names[0], "dx");
    EXPECT_STREQ(row->m_names[1], "dy");
    const char* text = row->m_names[0];
    const char* image = reinterpret_cast<const char*>(f.bytes.data());
    // The name must lie outside the image, so that it stays valid once the file buffer is gone.
    EXPECT_FALSE(text >= image && text < image + f.bytes.size());
    row = CodeLocals_Get(1);
    EXPECT_STREQ(row->m_codeName, "init_code");
    EXPECT_EQ(row->m_count, 0);
    EXPECT_EQ(CodeLocals_Get(2), nullptr);
    EXPECT_EQ(CodeLocals_Get(-1), nullptr);

    // A table with no rows is valid and replaces the one loaded before.
    FileImage empty;
    empty.BeginTable();
    empty.U32(0);
    ASSERT_TRUE(empty.Load());
    EXPECT_EQ(CodeLocals_Count(), 0);
}

TEST(CodeLocals, NullOffsetsGiveNullNames) {
    FileImage f;
    f.BeginTable();
    f.U32(1);
    f.U32(1);
    // Offset 0 stands for a missing name, here for the code entry and for its one local.
    f.U32(0);
    f.U32(0);
    f.U32(0);
    ASSERT_TRUE(f.Load());
    ASSERT_EQ(CodeLocals_Count(), 1);
    EXPECT_EQ(CodeLocals_Get(0)->m_codeName, nullptr);
    EXPECT_EQ(CodeLocals_Get(0)->m_names[0], nullptr);
}

TEST(CodeLocals, DamagedTablesAreRefusedAndThePreviousTableStays) {
    // The image is a temporary that ends with this statement, so the checks at the end of the test
    // also rely on copied names.
    ASSERT_TRUE(TwoRowImage().Load());

    FileImage truncated = TwoRowImage();
    // Cuts off the last word, the name offset of the second row.
    EXPECT_FALSE(truncated.Load(4));

    FileImage hugeCount = TwoRowImage();
    // Sets the top byte of the row count, turning 2 into 0x7F000002, far more rows than the image
    // has bytes.
    hugeCount.bytes[hugeCount.tableStart + 3] = 0x7F;
    EXPECT_FALSE(hugeCount.Load());

    FileImage hugeLocals = TwoRowImage();
    // The same for the number of locals in the first row; 0xFF000002 would be negative as a signed
    // 32-bit number.
    hugeLocals.bytes[hugeLocals.tableStart + 4 + 3] = 0xFF;
    EXPECT_FALSE(hugeLocals.Load());

    FileImage outside = TwoRowImage();
    outside.bytes[outside.tableStart + 8 + 2] = 0x10;  // a name offset far past the end
    EXPECT_FALSE(outside.Load());

    FileImage unterminated;
    unterminated.BeginTable();
    unterminated.U32(1);
    unterminated.U32(0);
    // The size is taken before this word is written: 12, plus 4 for the word itself, gives 16, the
    // offset of the 'a' added next. The image ends right after that letter, with no terminator.
    unterminated.U32(static_cast<uint32_t>(unterminated.bytes.size() + 4));
    unterminated.bytes.push_back('a');
    EXPECT_FALSE(unterminated.Load());

    FileImage tooShort;
    tooShort.BeginTable();
    // A single byte is too short even for the row count.
    tooShort.bytes.push_back(1);
    EXPECT_FALSE(tooShort.Load());

    // None of the refused loads may have touched the table from the first one.
    ASSERT_EQ(CodeLocals_Count(), 2);
    EXPECT_STREQ(CodeLocals_Get(0)->m_names[1], "dy");
}

}  // namespace
