// Binding a compiled game's names to variable slots and function ids.
#include "Runner_FormTestSupport.h"

#include "Code/Code_Variable.h"
#include "Instance/Instance_Object.h"
#include "Runner/Runner_FormCompiled.h"
#include "Script/Script_Main.h"
#include "Variable/Variable_BuiltIn.h"

namespace {

using namespace formtest;

// Builds a small compiled game by hand and checks which slots and ids its names receive. SetUp
// fills a descriptor that points at the fixture's own arrays, so binding writes its results
// straight into the members the tests read. CompiledGame_BindGlobals runs first and gives slots to
// the leading variables up to the global count; CompiledGame_Bind then resolves the remaining
// variables and the functions.
class Binding : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        // Registered just when absent, so an "x" already in the built-in table keeps its slot.
        if (Variable_BuiltIn_Find("x") < 0) Variable_BuiltIn_Add("x", nullptr, nullptr, false);
        RegisterBuiltinFunction("zkc_Script_zero", &TestBuiltin, 0);  // built-in row 0
        RegisterBuiltinFunction("bind_builtin", &TestBuiltin, 0);
        Script_Init();
        Script_Store(0, new Script_Class("zkc_Script_bound"));
        // Each cell starts at a distinct script id. The one stored script has index 0 but its cell
        // starts at base + 1, so a rebound cell differs from an untouched one.
        for (int i = 0; i < 3; ++i) m_cells[i].m_id = FUNCTION_ID_SCRIPT_BASE + i;
        m_game.m_globalCount = 2;
        m_game.m_userCount = 4;
        m_game.m_codeCount = 3;
        m_game.m_variables = m_variables;
        m_game.m_functionNames = m_names;
        m_game.m_functions = m_functions;
        g_pCompiledGame = &m_game;
        m_savedGlobal = g_pGlobal;
        g_pGlobal = nullptr;
        g_VariGlobalCount = 0;
        g_VariInstanceCount = 0;
    }
    void TearDown() override {
        Script_Init();
        g_pGlobal = m_savedGlobal;
        LoaderTest::TearDown();
    }

    // A slot of -1 marks a variable as not yet bound.
    CompiledVariable m_g1{"bind_g1", -1}, m_g2{"bind_g2", -1}, m_x{"x", -1}, m_late{"bind_late", -1};
    CompiledVariable* m_variables[5] = {&m_g1, &m_g2, &m_x, &m_late, nullptr};
    CompiledFunctionName m_builtin{"bind_builtin", 0}, m_missing{"bind_missing", 0};
    CompiledFunctionName* m_names[3] = {&m_builtin, &m_missing, nullptr};
    CompiledIdCell m_cells[3] = {{"zkc_Script_zero", 0}, {"zkc_Script_bound", 0}, {"zkc_Script_unknown", 0}};
    // The entries point into m_cells. Unlike the two name lists this array has no null at its end,
    // so m_codeCount has to equal its length.
    CompiledFunctionEntry m_functions[3] = {{"zkc_Script_zero", {nullptr}, &m_cells[0]},
                                            {"zkc_Script_bound", {nullptr}, &m_cells[1]},
                                            {"zkc_Script_unknown", {nullptr}, &m_cells[2]}};
    CompiledGameDescriptor m_game{};
    CObjectBase* m_savedGlobal = nullptr;
};

TEST_F(Binding, GlobalsFirstThenBuiltInsAndTheRest) {
    CompiledGame_BindGlobals();
    EXPECT_EQ(g_VariGlobalCount, 2);
    EXPECT_EQ(g_VariInstanceCount, 4);
    EXPECT_EQ(m_g1.m_slot, VARIABLE_SLOT_USER);
    EXPECT_EQ(m_g2.m_slot, VARIABLE_SLOT_USER + 1);
    // Third in the list, past the global count of 2, so it waits for CompiledGame_Bind.
    EXPECT_EQ(m_x.m_slot, -1);
    ASSERT_EQ(Variable_BoundNames().m_count, 2);
    EXPECT_STREQ(Variable_BoundNames().Get(1), "bind_g2");

    CompiledGame_Bind();
    EXPECT_EQ(m_x.m_slot, Variable_BuiltIn_Find("x"));
    EXPECT_EQ(m_late.m_slot, VARIABLE_SLOT_USER + 4);  // after the user count's empty entries
    EXPECT_STREQ(Variable_OldFormatNames().Get(1), "bind_g2");
    EXPECT_EQ(Variable_FindSlot(nullptr, "bind_g1"), VARIABLE_SLOT_USER);
    EXPECT_STREQ(Variable_GetName(-1, VARIABLE_SLOT_USER + 1), "bind_g2");

    // Second built-in registered in SetUp, hence row 1; the missing name goes from 0 to -1, since
    // 0 is a valid row.
    EXPECT_EQ(m_builtin.m_id, 1);
    EXPECT_EQ(m_missing.m_id, -1);
    // Every function found binds its cell, the built-in at row 0 included;
    // one found nowhere keeps the compiler's id.
    EXPECT_EQ(m_cells[0].m_id, 0);
    EXPECT_EQ(m_cells[1].m_id, FUNCTION_ID_SCRIPT_BASE + 0);
    EXPECT_EQ(m_cells[2].m_id, FUNCTION_ID_SCRIPT_BASE + 2);
}

TEST_F(Binding, GlobalCountComesFromTheFileWhenTheGameGivesNoneOrOnALaterLoad) {
    m_game.m_globalCount = 0;
    g_VariGlobalCount = 1;  // as a variable chunk left it
    CompiledGame_BindGlobals();
    EXPECT_EQ(Variable_BoundNames().m_count, 1);
    EXPECT_EQ(m_g2.m_slot, -1);

    // A later load (the global object exists) keeps the first load's count.
    m_game.m_globalCount = 2;
    g_pGlobal = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    // Clears the first pass's results, so a slot seen afterwards comes from the second call.
    m_g1.m_slot = m_g2.m_slot = -1;
    CompiledGame_BindGlobals();
    EXPECT_EQ(g_VariGlobalCount, 1);
    EXPECT_EQ(m_g2.m_slot, -1);
    // The count stayed 1 although the descriptor now says 2, so bind_g2 was left out again.
    g_pGlobal = nullptr;
}

TEST_F(Binding, NothingHappensWithoutACompiledGame) {
    g_pCompiledGame = nullptr;
    Variable_InitTables(3, 3);
    CompiledGame_BindGlobals();
    CompiledGame_Bind();
    EXPECT_EQ(m_g1.m_slot, -1);
    // Still its initial 0; binding would have made it 1.
    EXPECT_EQ(m_builtin.m_id, 0);
    // The capacity of 3 set above shows that the tables were not built anew.
    EXPECT_EQ(Variable_BoundNames().m_capacity, 3);
}

}  // namespace
