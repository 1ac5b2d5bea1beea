/*
 * Checks the script table through a small compiled game built in memory. The fixture points
 * g_pCompiledGame at two function entries, and the tests then fill the table by hand, so a
 * script's code index selects one of those entries when it is prepared. Lookups by name, index and
 * function are checked against the same table, as are the static structs made for its scripts. The
 * table and g_pCompiledGame are shared globals, so each test starts from Script_Init and ends by
 * freeing the table and restoring the pointer.
 */
#include "Script/Script_Main.h"

#include "Base/Code_Value.h"
#include "Code/VM_ExecCompiled.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "Runner/Runner_FormCompiled.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The three functions matter only as distinct addresses for Script_FindByFunction; Unlisted is
// left out of the entries on purpose so that a lookup can miss.
RValue& First(CInstance*, CInstance*, RValue& result, int32_t, RValue**) { return result; }
RValue& Second(CInstance*, CInstance*, RValue& result, int32_t, RValue**) { return result; }
RValue& Unlisted(CInstance*, CInstance*, RValue& result, int32_t, RValue**) { return result; }

struct Scripts : ::testing::Test {
    CompiledIdCell cells[2] = {{"zkc_Script_first", 100000}, {"zkc_Script_second", 100001}};
    CompiledFunctionEntry entries[2] = {};
    CompiledGameDescriptor game{};
    CompiledGameDescriptor* savedGame = nullptr;

    void SetUp() override {
        Script_Init();
        entries[0].m_name = "zkc_Script_first";
        entries[0].m_script = First;
        entries[0].m_idCell = &cells[0];
        entries[1].m_name = "zkc_Script_second";
        entries[1].m_script = Second;
        entries[1].m_idCell = &cells[1];
        game.m_codeCount = 2;
        game.m_functions = entries;
        savedGame = g_pCompiledGame;
        g_pCompiledGame = &game;
    }
    void TearDown() override {
        Script_Free();
        g_pCompiledGame = savedGame;
    }
    // The returned pointer is for inspection while the script sits in the table; tests do not
    // delete it.
    static Script_Class* Store(int32_t index, const char* name, int32_t codeIndex = 0) {
        auto* script = new Script_Class(name);
        script->m_codeIndex = codeIndex;
        Script_Store(index, script);
        return script;
    }
};

}  // namespace

TEST_F(Scripts, LookupsByNameAndIndex) {
    Store(0, "zkc_Script_alpha");
    // A null entry is a hole that still takes up an index, which is why the count below is 4 and
    // not 3.
    Script_Store(1, nullptr);
    Store(2, "beta");
    Store(3, "zkc_Script_beta");
    EXPECT_EQ(Script_Count(), 4);
    EXPECT_EQ(Script_Find("beta"), 2);
    EXPECT_EQ(Script_Find("zkc_Script_alpha"), 0);
    EXPECT_EQ(Script_Find("alpha"), -1);
    // The bare name finds either form; the higher index wins.
    EXPECT_EQ(Script_FindIndex("alpha"), 100000);
    // Entries 2 and 3 both answer to this name, so the result is 100000 + 3.
    EXPECT_EQ(Script_FindIndex("beta"), 100003);
    EXPECT_EQ(Script_FindIndex("gamma"), -1);
    // An id works with or without the 100000 offset: 100000 and 0 both reach entry 0. 100001 is
    // the hole and 100004 is one past the end.
    struct Row {
        int32_t id;
        bool exists;
        const char* name;
    } rows[] = {{100000, true, "alpha"}, {0, true, "alpha"},        {2, true, "beta"},
                {100001, false, "<undefined>"}, {100004, false, "<undefined>"}, {-1, false, "<undefined>"}};
    for (const Row& row : rows) {
        EXPECT_EQ(Script_Exists(row.id), row.exists) << row.id;
        EXPECT_STREQ(Script_GetName(row.id), row.name) << row.id;
    }
    EXPECT_EQ(Script_GetByIndex(1), nullptr);
    EXPECT_EQ(Script_GetByIndex(4), nullptr);
    EXPECT_EQ(Script_Main_names[1], nullptr);
}

TEST_F(Scripts, StoringAgainReplacesTheEntryAndInitEmptiesTheTable) {
    Store(0, "zkc_Script_old");
    Store(0, "zkc_Script_new");
    EXPECT_STREQ(Script_Main_names[0], "zkc_Script_new");
    EXPECT_EQ(Script_Find("zkc_Script_old"), -1);

    Script_Init();
    EXPECT_EQ(Script_Count(), 0);
    EXPECT_EQ(Script_GetByIndex(0), nullptr);
    EXPECT_EQ(Script_Main_names, nullptr);
}

TEST_F(Scripts, PrepareTakesTheFunctionTableEntryOfTheCodeIndex) {
    Script_Class* plain = Store(0, "zkc_Script_first", 0);
    Script_Class* constructor =
        Store(1, "zkc_Script_second", static_cast<int32_t>(1u | SCRIPT_CODE_CONSTRUCTOR));
    // Code index 2 equals m_codeCount, the first value out of range, so Prepare must fail.
    Script_Class* beyond = Store(2, "zkc_Script_beyond", 2);
    EXPECT_EQ(Script_FindByFunction(First), nullptr);  // not prepared yet
    ASSERT_TRUE(plain->Prepare());
    ASSERT_TRUE(constructor->Prepare());
    EXPECT_FALSE(beyond->Prepare());
    EXPECT_EQ(plain->m_pCompiled, &entries[0]);
    EXPECT_EQ(constructor->m_pCompiled, &entries[1]);
    EXPECT_FALSE(plain->IsConstructor());
    EXPECT_TRUE(constructor->IsConstructor());
    EXPECT_EQ(constructor->CodeIndex(), 1);
    EXPECT_EQ(Script_FindByFunction(First), plain);
    EXPECT_EQ(Script_FindByFunction(Second), constructor);
    EXPECT_EQ(Script_FindByFunction(Unlisted), nullptr);
    EXPECT_EQ(Script_FindByFunction(Unlisted), nullptr);

    g_pCompiledGame = nullptr;
    EXPECT_FALSE(Store(3, "zkc_Script_third", 0)->Prepare());
}

TEST_F(Scripts, StaticStructsAreMadeOnceAndNamedAfterTheScript) {
    Script_Class* script = Store(0, "zkc_Script_first");
    CObjectBase* statics = Script_GetStatic(100000);
    ASSERT_NE(statics, nullptr);
    EXPECT_EQ(statics, script->GetStatic());
    EXPECT_EQ(Script_GetStatic(100000), statics);
    EXPECT_STREQ(statics->m_class, "zkc_Script_first");
    EXPECT_EQ(statics->m_prototype, JS_CreateObjectPrototype());
    EXPECT_EQ(Script_GetStatic(99999), nullptr);
    EXPECT_EQ(Script_GetStatic(100001), nullptr);
    // A new table gives new static structs.
    Script_Init();
    Store(0, "zkc_Script_first");
    // The old pointer is compared as an address only, never dereferenced once the table has been
    // reset.
    EXPECT_NE(Script_GetStatic(100000), nullptr);
    EXPECT_NE(Script_GetStatic(100000), statics);
}
