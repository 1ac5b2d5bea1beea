// Code objects: the code table, running compiled and constant code, code
// read from the data file, and the debugger's variable lookups.
#include "Code/Code_MainCodeObject.h"

#include "Code/Code_Main.h"
#include "Code/Code_Variable.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_Object.h"
#include "Runner/Runner_FormCompiled.h"
#include "Variable/Variable_BuiltIn.h"
#include "runtime/Files/Runner/Runner_FormTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace formtest;

// Plain globals, because the compiled functions are reached through bare function pointers that
// carry no test object. SetUp resets them, so a count speaks for one test alone.
int g_scriptCalls = 0;
int g_eventCalls = 0;
// Holds -1 until a script has run, so a recorded 0 proves that the script was called with no
// arguments.
int32_t g_lastArgc = -1;

// Script convention: the value goes out through the result parameter, and the same reference is
// returned. The event convention below has neither result nor arguments, which is why the two
// kinds of entry need separate function pointers.
RValue& ScriptBody(CInstance*, CInstance*, RValue& result, int32_t argc, RValue**) {
    ++g_scriptCalls;
    g_lastArgc = argc;
    result.val = 42.0;
    result.kind = KIND_NUMBER;
    return result;
}

void EventBody(CInstance*, CInstance*) { ++g_eventCalls; }

// A compiled game of three functions.
struct TinyGame {
    // Cells and functions are matched by position in the constructor, so both tables must list the
    // names in the same order. The function table and the descriptor hold pointers into this same
    // object, so a copied TinyGame would still point at the one it was copied from.
    CompiledIdCell cells[3] = {{"zkc_Script_Go", 100000}, {"zkc_Object_o_Saw_Step_0", 100001},
                               {"zkc_GlobalScript_Go", 100002}};
    CompiledFunctionEntry functions[3] = {};
    CompiledGameDescriptor descriptor{};
    TinyGame() {
        functions[0].m_name = "zkc_Script_Go";
        functions[0].m_script = &ScriptBody;
        functions[1].m_name = "zkc_Object_o_Saw_Step_0";
        functions[1].m_event = &EventBody;
        functions[2].m_name = "zkc_GlobalScript_Go";
        functions[2].m_script = &ScriptBody;
        for (int i = 0; i < 3; ++i) functions[i].m_idCell = &cells[i];
        descriptor.m_codeCount = 3;
        descriptor.m_functions = functions;
    }
};

// Each test gets its own TinyGame and can alter the entries without touching another test. A test
// that wants a compiled game must point g_pCompiledGame at it before building code objects, since
// the entry is looked up at construction.
class CodeObjects : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        g_scriptCalls = g_eventCalls = 0;
        g_lastArgc = -1;
        // The list of code objects is global and may already hold some, so tests compare against
        // this starting count and not against zero.
        m_listCount = g_CodeObjectListCount;
    }
    void TearDown() override {
        // The execution switch is global too. One test leaves it off, and without this line code
        // would stay disabled for the tests that follow.
        g_CodeExecutionEnabled = true;
        LoaderTest::TearDown();
    }
    TinyGame m_game;
    int32_t m_listCount = 0;
};

TEST_F(CodeObjects, CompiledEntriesRunByTheirConvention) {
    g_pCompiledGame = &m_game.descriptor;
    // The first argument picks the function-table entry, and true as the second gives the second
    // run form. The two entries with m_script end up with script flag 1, the one with m_event with
    // 0.
    CCode script(0, false), event(1, true), global(2, false);
    EXPECT_STREQ(script.m_name, "zkc_Script_Go");
    EXPECT_EQ(script.m_scriptFlag, 1);
    EXPECT_EQ(event.m_scriptFlag, 0);
    EXPECT_EQ(global.m_scriptFlag, 1);
    EXPECT_EQ(event.m_kind, CODE_KIND_RUN_SECOND_FORM);
    EXPECT_STREQ(script.m_source, "");
    EXPECT_EQ(g_CodeObjectListCount, m_listCount + 3);

    RValue result;
    RValue_SetUndefined(&result);
    // The trailing 3 does not reach the script as an argument count: ScriptBody records 0.
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &script, &result, 3));
    EXPECT_EQ(g_scriptCalls, 1);
    EXPECT_EQ(g_lastArgc, 0);
    EXPECT_EQ(result.val, 42.0);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &event, &result, 0));
    EXPECT_EQ(g_eventCalls, 1);

    // With execution switched off the call still returns true but the counter stays at 1, so a
    // true result does not prove that anything ran.
    g_CodeExecutionEnabled = false;
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &script, &result, 0));
    EXPECT_EQ(g_scriptCalls, 1);
}

TEST_F(CodeObjects, IndexOutsideTheFunctionTableHasNoEntry) {
    g_pCompiledGame = &m_game.descriptor;
    // The table has three entries, so index 7 finds none. The object is still built, with a null
    // name and entry, and executing it succeeds without calling anything.
    CCode code(7, false);
    EXPECT_EQ(code.m_pCompiled, nullptr);
    EXPECT_EQ(code.m_name, nullptr);
    RValue result;
    RValue_SetUndefined(&result);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &code, &result, 0));
    EXPECT_EQ(g_scriptCalls + g_eventCalls, 0);
}

// A function-table entry without a function (and no bytecode for its
// index) runs nothing, by either convention.
TEST_F(CodeObjects, AnEntryWithoutAFunctionRunsNothing) {
    m_game.functions[0].m_script = nullptr;
    m_game.functions[1].m_event = nullptr;
    g_pCompiledGame = &m_game.descriptor;
    CCode script(0, false), event(1, true);
    RValue result;
    RValue_SetUndefined(&result);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &script, &result, 0));
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &event, &result, 0));
    EXPECT_EQ(result.kind, KIND_UNDEFINED);
}

TEST_F(CodeObjects, DetachedObjectsStayOffTheListAndLiveOnesLeaveIt) {
    g_pCompiledGame = &m_game.descriptor;
    {
        // Bit 31 marks the object as detached and the remaining bits are the index, so 0x80000001
        // gives index 1.
        CCode detached(static_cast<int32_t>(0x80000001u), false);
        EXPECT_EQ(detached.m_index, 1);
        EXPECT_EQ(detached.m_flags & CODE_INDEX_DETACHED_BIT, CODE_INDEX_DETACHED_BIT);
        EXPECT_EQ(detached.m_flags, CODE_FLAG_CONSTRUCTOR) << "the index's bit 31 is the constructor flag";
        EXPECT_EQ(g_CodeObjectListCount, m_listCount);
        // Allocated on the heap so that it can be deleted while the detached object still exists.
        // A new listed object becomes the head of the list.
        auto* live = new CCode(1, false);
        EXPECT_EQ(g_pFirstCode, live);
        EXPECT_EQ(g_CodeObjectListCount, m_listCount + 1);
        delete live;
    }
    // The detached object has been destroyed by now. It was never counted, so its destruction must
    // not lower the count either.
    EXPECT_EQ(g_CodeObjectListCount, m_listCount);
}

TEST_F(CodeObjects, ConstantCodeHandsOutItsValue) {
    CCode code(0, false);
    code.m_kind = CODE_KIND_CONSTANT;
    RValue_InitString(&code.m_value, "constant");
    RValue result;
    RValue_SetUndefined(&result);
    Code_Execute(nullptr, nullptr, &code, &result, 0);
    ASSERT_EQ(result.kind, KIND_STRING);
    // The string is shared, not duplicated: one reference belongs to the code object and one to
    // the result, hence the count of 2. Freeing the result gives back only its own.
    EXPECT_EQ(result.pRefString, code.m_value.pRefString);
    EXPECT_EQ(code.m_value.pRefString->m_refCount, 2);
    RValue_Free(&result);
}

TEST_F(CodeObjects, TableHoldsNullForMinusOneAndWithoutCode) {
    // A null entry still takes up a slot, so the next add returns none + 1 and later indices stay
    // in step.
    const int32_t none = Code_AddCodeObject(-1, false);
    EXPECT_EQ(Code_GetCodeObject(none), nullptr);
    // Neither a code chunk nor a compiled game: nothing to build from.
    const int32_t noGame = Code_AddCodeObject(0, false);
    EXPECT_EQ(noGame, none + 1);
    EXPECT_EQ(Code_GetCodeObject(noGame), nullptr);
    g_pCompiledGame = &m_game.descriptor;
    const int32_t slot = Code_AddCodeObject(2, false);
    ASSERT_NE(Code_GetCodeObject(slot), nullptr);
    EXPECT_STREQ(Code_GetCodeObject(slot)->m_name, "zkc_GlobalScript_Go");
    // The count is one past the last valid slot, and asking for it must give null.
    EXPECT_EQ(Code_GetCodeObject(g_CodeObjectCount), nullptr);
    delete Code_GetCodeObject(slot);
    // Clears the slot so that the global table keeps no pointer to the deleted object.
    g_ppCodeObjects[slot] = nullptr;
}

TEST_F(CodeObjects, BytecodeEntriesComeFromTheCodeChunk) {
    Pack::Game game;
    Pack::Code code;
    code.name = "zkc_Script_tick";
    code.bytecode.assign(24, 0);
    code.locals = 4;
    // The word packs two fields: the argument count in the low bits and the flags from bit 13 up.
    // Here 5 * 8192 + 2 = 40962, which reads back as flags 5 and 2 arguments.
    code.argumentWord = (5u << 13) | 2u;
    game.code.push_back(code);
    ASSERT_TRUE(Load(Write(game))) << Error();
    CCode object(0, false);
    EXPECT_STREQ(object.m_name, "zkc_Script_tick");
    ASSERT_NE(object.m_pBytecode, nullptr);
    EXPECT_EQ(object.m_pBytecode->m_length, 24u);
    // The bytecode pointer leads into the loaded game data, so it is valid only as long as that
    // data stays loaded.
    EXPECT_TRUE(GameData_Contains(object.m_pBytecode->m_bytecode));
    EXPECT_EQ(object.m_locals, 4);
    EXPECT_EQ(object.m_argCount, 2);
    EXPECT_EQ(object.m_flags, 5u);
    EXPECT_EQ(object.m_source, nullptr);
    // The chunk holds one entry, so index 1 is the first one past its end.
    CCode beyond(1, false);
    EXPECT_EQ(beyond.m_name, nullptr);
    EXPECT_EQ(beyond.m_pBytecode, nullptr);
}

TEST_F(CodeObjects, MethodObjectIsMadeOnceAndNamedForMethods) {
    CCode code(0, false);
    CObjectBase* method = CCode::GetMethodObject(&code);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(CCode::GetMethodObject(&code), method);
    EXPECT_STREQ(method->m_class, "[[Method]]");
    EXPECT_TRUE(method->IsAlive());
}

TEST(VariableLookups, DebuggerFindsBuiltInsFirstAndUserNamesForSomeTypes) {
    // The built-in table outlives a single test, so "x" is added only when it is not there yet.
    if (Variable_BuiltIn_Find("x") < 0) Variable_BuiltIn_Add("x", nullptr, nullptr, false);
    const int32_t user = Variable_GetOrAddSlot(nullptr, "debug_lookup_name");
    EXPECT_EQ(Variable_FindSlotByName("debug_lookup_name"), user);
    EXPECT_EQ(Variable_FindSlotByName("never_seen_name"), -1);
    // Type 3 finds the built-in "x" although the same type gives -1 for a user name below, so the
    // built-in lookup does not depend on the type passing the user-name check.
    EXPECT_EQ(Variable_FindSlotForDebug("x", 3), Variable_BuiltIn_Find("x"));
    for (int32_t type : {0, 1, 2, 4}) EXPECT_EQ(Variable_FindSlotForDebug("debug_lookup_name", type), user);
    for (int32_t type : {3, 5, 9}) EXPECT_EQ(Variable_FindSlotForDebug("debug_lookup_name", type), -1);
}

}  // namespace
