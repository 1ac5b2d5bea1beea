/*
 * Tests the table of built-in functions, the search for function ids by name, the call through a
 * table row, and the names of value kinds and reference types. The FunctionTable fixture swaps the
 * global tables for empty ones, so row numbers in its tests start at 0 and follow registration
 * order. The call test records the name behind g_pCurrentBuiltin from inside the called functions
 * and compares that trace with the expected nesting. The value kind and reference type tests run
 * without the fixture.
 */
#include "Code/Code_Function.h"
#include "Base/Code_Value.h"
#include "Script/Script_Main.h"
#include "support/BuiltinCall.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
void FnA(RValue&, CInstance*, CInstance*, int, RValue*) {}
void FnB(RValue&, CInstance*, CInstance*, int, RValue*) {}
void FnC(RValue&, CInstance*, CInstance*, int, RValue*) {}

// Each test starts with an empty built-in table and script table and gets
// the previous ones back afterwards.
struct FunctionTable : ::testing::Test {
    testbuiltins::BuiltinTableSwap builtinTable;
    BuiltinFunctionEntry* savedCurrent = nullptr;
    char** savedScriptNames = nullptr;
    int32_t savedScriptCount = 0;
    // The global script table points straight into these two members: scriptTexts owns the
    // characters and scriptNames the pointer array. Neither may move until TearDown has put the
    // old pointers back.
    std::vector<char*> scriptNames;
    std::vector<std::string> scriptTexts;

    void SetUp() override {
        savedCurrent = g_pCurrentBuiltin;
        savedScriptNames = Script_Main_names;
        savedScriptCount = Script_Main_number;
        builtinTable.Empty();
        g_pCurrentBuiltin = nullptr;
        Script_Main_names = nullptr;
        Script_Main_number = 0;
    }
    // GoogleTest also runs this after a failed ASSERT, so later tests do not inherit pointers into
    // a fixture that is about to be destroyed.
    void TearDown() override {
        builtinTable.Restore();
        g_pCurrentBuiltin = savedCurrent;
        Script_Main_names = savedScriptNames;
        Script_Main_number = savedScriptCount;
    }
    // Script slots by index; null leaves the slot empty.
    void SetScripts(std::initializer_list<const char*> names) {
        scriptTexts.clear();
        // Reserving for the full list, nulls included, keeps the strings from moving while
        // pointers into them are collected. A short string may hold its characters inside the
        // object, so a reallocation would leave earlier entries dangling.
        scriptTexts.reserve(names.size());
        scriptNames.clear();
        for (const char* n : names) {
            if (n == nullptr) {
                scriptNames.push_back(nullptr);
            } else {
                scriptTexts.emplace_back(n);
                scriptNames.push_back(scriptTexts.back().data());
            }
        }
        Script_Main_names = scriptNames.data();
        Script_Main_number = static_cast<int32_t>(scriptNames.size());
    }
    static int Find(const char* name, bool* found = nullptr) {
        // The odd start value shows whether a miss really stores -1 or merely leaves the output
        // alone.
        int id = 12345;
        bool ok = FindFunctionId(name, &id);
        if (found) *found = ok;
        return id;
    }
};
}  // namespace

TEST_F(FunctionTable, RowsAreDenseInRegistrationOrderAndSurviveGrowth) {
    std::vector<std::string> names;
    names.reserve(501);
    // All names exist before the first registration because a row keeps the pointer it was given;
    // a later push that moved the strings would break it.
    for (int i = 0; i < 501; ++i) names.push_back("fn_" + std::to_string(i));

    for (int i = 0; i < 500; ++i)
        RegisterBuiltinFunction(names[i].c_str(), (i % 2) ? FnA : FnB, i % 7 - 1, true);
    EXPECT_EQ(g_BuiltinFunctionCount, 500);
    EXPECT_EQ(g_BuiltinFunctionCapacity, 500);

    // The 501st row no longer fits into 500, so the table grows to 1000, and the loop below checks
    // that the old rows came through intact.
    RegisterBuiltinFunction(names[500].c_str(), FnC, 3, false);
    EXPECT_EQ(g_BuiltinFunctionCount, 501);
    EXPECT_EQ(g_BuiltinFunctionCapacity, 1000);

    for (int i = 0; i < 501; ++i) {
        const char* name = nullptr;
        BuiltinFunction fn = nullptr;
        int argc = -99;
        GetBuiltinFunction(i, &name, &fn, &argc);
        ASSERT_EQ(name, names[i].c_str()) << i;  // the text itself, not a copy
        EXPECT_EQ(fn, i == 500 ? FnC : ((i % 2) ? FnA : FnB)) << i;
        EXPECT_EQ(argc, i == 500 ? 3 : i % 7 - 1) << i;
        EXPECT_EQ(Find(names[i].c_str()), i);
    }
}

TEST_F(FunctionTable, GetOutOfRangeLeavesOutputs) {
    RegisterBuiltinFunction("abs", FnA, 1);
    // With one row, -1 lies below the table, 1 is the first index past the end and 1000 is beyond
    // the capacity too. The outputs are preloaded so that a write shows.
    for (int index : {-1, 1, 1000}) {
        const char* name = "keep";
        BuiltinFunction fn = FnC;
        int argc = 42;
        GetBuiltinFunction(index, &name, &fn, &argc);
        EXPECT_STREQ(name, "keep") << index;
        EXPECT_EQ(fn, FnC) << index;
        EXPECT_EQ(argc, 42) << index;
    }
}

TEST_F(FunctionTable, FindFunctionIdOrderAndMisses) {
    RegisterBuiltinFunction("draw_set_colour", FnA, 1);
    RegisterBuiltinFunction("abs", FnB, 1);
    RegisterBuiltinFunction("draw_set_color", FnA, 1);
    RegisterBuiltinFunction("abs", FnC, 1);  // alias registered later
    // Script ids are 100000 plus the slot, and null slots still count: draw_set_color sits in slot
    // 2 and gives 100002, not built-in row 2. Among duplicates the last script wins but the first
    // built-in does: scr_a in slots 0 and 3 gives 100003, abs in rows 1 and 3 gives 1.
    SetScripts({"scr_a", nullptr, "draw_set_color", "scr_a", nullptr});

    struct Case {
        const char* name;
        bool found;
        int id;
    } cases[] = {
        {nullptr, false, -1},
        {"", false, -1},
        {"nothing", false, -1},
        {"ABS", false, -1},
        {"abs", true, 1},                         // first registration of an alias
        {"draw_set_colour", true, 0},
        {"draw_set_color", true, 100000 + 2},     // a script hides the built-in
        {"scr_a", true, 100000 + 3},              // the last script of a name
    };
    for (const Case& c : cases) {
        bool found = !c.found;
        int id = Find(c.name, &found);
        EXPECT_EQ(found, c.found) << (c.name ? c.name : "(null)");
        EXPECT_EQ(id, c.id) << (c.name ? c.name : "(null)");
    }
}

TEST_F(FunctionTable, ReplaceSwapsFirstMatchOnly) {
    RegisterBuiltinFunction("ds_grid_get", FnA, 3);
    RegisterBuiltinFunction("other", FnA, -1);
    RegisterBuiltinFunction("ds_grid_get", FnA, 5);

    // An unknown name must change nothing and must not add a row, as the count of 3 below
    // confirms. The second call touches row 0 alone, which keeps its argument count of 3, while
    // row 2 with the same name stays on FnA.
    ReplaceBuiltinFunction("not_registered", FnC);
    ReplaceBuiltinFunction("ds_grid_get", FnB);

    const BuiltinFunction expect[] = {FnB, FnA, FnA};
    const int expectArgs[] = {3, -1, 5};
    ASSERT_EQ(g_BuiltinFunctionCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_BuiltinFunctions[i].m_function, expect[i]) << i;
        EXPECT_EQ(g_BuiltinFunctions[i].m_argCount, expectArgs[i]) << i;
    }
}

TEST_F(FunctionTable, FreeEmptiesTheTable) {
    RegisterBuiltinFunction("abs", FnA, 1);
    FreeBuiltinFunctions();
    EXPECT_EQ(g_BuiltinFunctions, nullptr);
    EXPECT_EQ(g_BuiltinFunctionCount, 0);
    EXPECT_EQ(g_BuiltinFunctionCapacity, 0);
    EXPECT_EQ(Find("abs"), -1);

    RegisterBuiltinFunction("sign", FnB, 1);
    EXPECT_EQ(Find("sign"), 0);
    EXPECT_EQ(g_BuiltinFunctionCapacity, 500);
}

TEST_F(FunctionTable, FunctionGetName) {
    EXPECT_STREQ(Function_GetName(nullptr), "Unknown Function");
    RegisterBuiltinFunction("abs", FnA, 1);
    EXPECT_STREQ(Function_GetName(&g_BuiltinFunctions[0]), "abs");
    // Registration does not set the current pointer. It is still null from SetUp, so the fallback
    // text comes back.
    EXPECT_STREQ(Function_GetName(g_pCurrentBuiltin), "Unknown Function");
}

namespace {
RValue MakeValue(uint32_t kind) {
    RValue v;
    v.v64 = 0;
    v.flags = 0;
    v.kind = kind;
    return v;
}
}  // namespace

TEST(ValueKindName, ByKind) {
    // Kind 6 depends on the object's type and is covered with the object base.
    struct Case {
        uint32_t kind;
        const char* name;
    } cases[] = {
        {0, "number"},     {1, "string"},     {2, "array"},      {3, "ptr"},
        {4, "vec3"},       {5, "undefined"},  {7, "int32"},      {8, "vec4"},
        {9, "vec44"},      {10, "int64"},     {11, "accessor"},  {12, "null"},
        {13, "bool"},      {14, "iterator"},  {15, "ref"},       {16, "unknown"},
        {0xFFFFFF, "unknown"},
        {0x80000001, "string"},  // only the low 24 bits are the kind
        {0x01000010, "unknown"},
    };
    for (const Case& c : cases) {
        RValue v = MakeValue(c.kind);
        EXPECT_STREQ(RValue_KindName(&v), c.name) << std::hex << c.kind;
    }
}

TEST(RefTypes, NamesAndIdsBothWays) {
    struct Case {
        const char* name;
        int32_t id;
    } cases[] = {
        {"instance", 0x04000001},
        {"ds_list", 0x02000001},
        {"ds_map", 0x02000002},
        {"ds_grid", 0x02000004},
        {"ds_queue", 0x02000008},
        {"ds_stack", 0x02000010},
        {"ds_priority", 0x02000020},
        {"object", 0x01000000},
        {"sprite", 0x01000001},
        {"sound", 0x01000002},
        {"room", 0x01000003},
        {"path", 0x01000004},
        {"script", 0x01000005},
        {"font", 0x01000006},
        {"timeline", 0x01000007},
        {"shader", 0x01000008},
        {"sequence", 0x01000009},
        {"animcurve", 0x0100000A},
        {"particle_system_resource", 0x0100000B},
        {"dbgref", 0x04000002},
        {"particle_system_instance", 0x04000004},
        {"particle_emitter", 0x04000008},
        {"particle_type", 0x04000010},
        {"buffer", 0x08000001},
        {"vertex_buffer", 0x08000002},
        {"vertex_format", 0x08000003},
        {"surface", 0x08000004},
        {"time_source", 0x08000005},
        {"layer", 0x08000006},
        {"tilemap", 0x0100000C},
        {"tileset", 0x0100000D},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(RefType_GetName(c.id), c.name);
        EXPECT_EQ(RefType_FromName(c.name), c.id) << c.name;
    }
}

TEST(RefTypes, UnknownNamesAndIds) {
    // 0x02000003 combines the ds_list and ds_map bits yet names neither, so ids must match
    // exactly. So must names: a capital or a trailing space fails, and the fallback text does not
    // convert back into an id.
    for (int32_t id : {0x02000003, 0, -1, 0x01000012})
        EXPECT_STREQ(RefType_GetName(id), "unknown") << std::hex << id;
    for (const char* name : {"Buffer", "", "buffer ", "unknown"})
        EXPECT_EQ(RefType_FromName(name), -1) << name;
}

TEST(RefTypes, PayloadEncoding) {
    // The type fills the upper 32 bits and the index the lower 32: sprite 0x01000001 with 12 (0xC)
    // gives 0x010000010000000C. The second case sets all index bits, so a sign extension would
    // corrupt the type half.
    EXPECT_EQ(static_cast<uint64_t>(RefType_Encode(REFTYPE_SPRITE, 12)), 0x010000010000000CULL);
    EXPECT_EQ(static_cast<uint64_t>(RefType_Encode(REFTYPE_LAYER, 0xFFFFFFFFu)), 0x08000006FFFFFFFFULL);
}

TEST(RefTypes, AssetRefOfUnknownNameIsMinusOne) {
    // Kind and flags start out different from what is expected, so the failed lookup has to write
    // a complete number -1 itself.
    RValue v = MakeValue(KIND_UNDEFINED);
    v.flags = 7;
    EXPECT_FALSE(Asset_GetRefByName("no_such_asset", &v));
    EXPECT_EQ(v.kind, static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(v.flags, 0u);
    EXPECT_EQ(v.val, -1.0);
}

namespace {
// What the called built-ins saw.
std::vector<std::string> g_seen;
// Table row that Outer calls; the test sets it to match the order in which it registers the
// functions.
int g_innerIndex = -1;

void Inner(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    g_seen.push_back(Function_GetName(g_pCurrentBuiltin));
    result.kind = KIND_NUMBER;
    result.val = argc > 0 ? args[0].val * 2 : -1;
}
void Outer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    g_seen.push_back(Function_GetName(g_pCurrentBuiltin));
    // result and args pass straight through, so what Inner writes becomes the result of the outer
    // call: 21 goes in and 42 comes out.
    CallBuiltinRow(g_innerIndex, result, self, other, argc, args);
    g_seen.push_back(Function_GetName(g_pCurrentBuiltin));  // the outer name again
}
void Throws(RValue&, CInstance*, CInstance*, int, RValue*) {
    g_seen.push_back(Function_GetName(g_pCurrentBuiltin));
    throw std::runtime_error("raised");
}
}  // namespace

TEST_F(FunctionTable, CallThroughTableSetsAndRestoresCurrentBuiltin) {
    g_seen.clear();
    RegisterBuiltinFunction("outer", Outer, -1);
    RegisterBuiltinFunction("inner", Inner, 1);
    RegisterBuiltinFunction("throws", Throws, 0);
    g_innerIndex = 1;

    RValue args[1] = {MakeValue(KIND_NUMBER)};
    args[0].val = 21;
    RValue result = MakeValue(KIND_UNDEFINED);
    CallBuiltinRow(0, result, nullptr, nullptr, 1, args);
    EXPECT_EQ(result.kind, static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(result.val, 42.0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"outer", "inner", "outer"}));
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);

    // A built-in called directly leaves the pointer alone.
    g_seen.clear();
    Inner(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(g_seen, std::vector<std::string>{"Unknown Function"});

    // An exception leaving the built-in still puts the previous pointer back.
    g_seen.clear();
    // A non-null start value tells restoring from mere clearing. The address stays valid because
    // nothing is registered after it is taken, so the table does not grow and move.
    g_pCurrentBuiltin = &g_BuiltinFunctions[1];
    EXPECT_THROW(CallBuiltinRow(2, result, nullptr, nullptr, 0, nullptr), std::runtime_error);
    EXPECT_EQ(g_seen, std::vector<std::string>{"throws"});
    EXPECT_EQ(g_pCurrentBuiltin, &g_BuiltinFunctions[1]);
}
