// Calling the general built-ins through a full Math table with a small
// compiled game behind them: scripts whose compiled functions log their calls
// and answer through a test-given body, a root set of the test's own (so that
// cached methods are kept as the game keeps them), and calls by name.
#pragma once
#include "runtime/Files/Function/Function_TestCall.h"

#include "Code/Code_Function.h"
#include "Code/VM_ExecCompiled.h"
#include "Function/Function_Math.h"
#include "Function/Function_MathMethod.h"
#include "Base/Random.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Instance/ScriptObject.h"
#include "Runner/Runner_FormCompiled.h"
#include "Script/Script_Main.h"
#include "support/BuiltinCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace scripttest {

using fntest::A;
using fntest::Show;
using fntest::Undef;

// What the logging function saw, one entry per call: the arguments' Show()
// forms joined by "," in parentheses.
inline std::vector<std::string> g_Log;
inline CInstance* g_LastSelf = nullptr;
// The answer of the logging function (undefined when empty).
inline std::function<void(RValue& result, int32_t argc, RValue** args)> g_Body;

inline void Answer(RValue& result, double number) {
    RValue_Free(&result);
    result.val = number;
    result.flags = 0;
    result.kind = KIND_NUMBER;
}

inline void AnswerBool(RValue& result, bool value) {
    RValue_Free(&result);
    result.val = value ? 1 : 0;
    result.flags = 0;
    result.kind = KIND_BOOL;
}

inline RValue& Logged(CInstance* self, CInstance*, RValue& result, int32_t argc, RValue** args) {
    RValue_Free(&result);
    RValue_SetUndefined(&result);
    std::string entry;
    for (int32_t i = 0; i < argc; ++i) entry += (i ? "," : "") + Show(*args[i]);
    g_Log.push_back("(" + entry + ")");
    g_LastSelf = self;
    if (g_Body) g_Body(result, argc, args);
    return result;
}

inline double Number(const RValue* value) { return KindOf(*value) == KIND_NUMBER ? value->val : 0; }

// (a, b) -> a + b; (a, b, c) -> a + b (an accumulator and an element).
inline RValue& Add(CInstance*, CInstance*, RValue& result, int32_t argc, RValue** args) {
    Answer(result, (argc > 0 ? Number(args[0]) : 0) + (argc > 1 ? Number(args[1]) : 0));
    return result;
}

// (a, b) -> a - b: an ascending comparator on numbers.
inline RValue& Subtract(CInstance*, CInstance*, RValue& result, int32_t argc, RValue** args) {
    Answer(result, (argc > 0 ? Number(args[0]) : 0) - (argc > 1 ? Number(args[1]) : 0));
    return result;
}

inline RValue& IsEven(CInstance*, CInstance*, RValue& result, int32_t argc, RValue** args) {
    AnswerBool(result, argc > 0 && static_cast<int64_t>(Number(args[0])) % 2 == 0);
    return result;
}

inline RValue& Nothing(CInstance*, CInstance*, RValue& result, int32_t, RValue**) { return result; }

// Script indexes of the test game (5 and 6 are empty entries).
enum ScriptIndex : int32_t { LOGGED = 0, ADD = 1, SUBTRACT = 2, IS_EVEN = 3, POINT = 4, SEVENTH = 7 };

struct ScriptedMath : fntest::BuiltinTest {
    testbuiltins::BuiltinTableSwap builtinTable;
    RandomState savedRandom{};
    GCRootSet* savedRoots = nullptr;
    CompiledGameDescriptor* savedGame = nullptr;
    std::vector<CompiledFunctionEntry> entries;
    CompiledGameDescriptor game{};

    void SetUp() override {
        BuiltinTest::SetUp();
        builtinTable.Empty();
        Math_InitFunctions();
        Random_SaveState(&savedRandom);
        g_Log.clear();
        g_LastSelf = nullptr;
        g_Body = nullptr;
        // The shared prototypes are made first: they join no test's root set.
        Method_GetPrototype();
        JS_CreateObjectPrototype();
        savedRoots = g_pGCRootSet;
        g_pGCRootSet = new GCRootSet();
        Method_ForgetCache();

        struct Row {
            int32_t index;
            const char* name;
            CompiledScriptFunction function;
            bool constructor;
        } rows[] = {
            {LOGGED, "zkc_Script_logged", Logged, false},    {ADD, "zkc_Script_add", Add, false},
            {SUBTRACT, "zkc_Script_subtract", Subtract, false}, {IS_EVEN, "zkc_Script_is_even", IsEven, false},
            {POINT, "zkc_Script_Point", Nothing, true},      {SEVENTH, "zkc_Script_seventh", Nothing, false},
        };
        entries.clear();
        for (const Row& row : rows) {
            CompiledFunctionEntry entry{};
            entry.m_name = row.name;
            entry.m_script = row.function;
            entries.push_back(entry);
        }
        game = CompiledGameDescriptor{};
        game.m_codeCount = static_cast<int32_t>(entries.size());
        game.m_functions = entries.data();
        savedGame = g_pCompiledGame;
        g_pCompiledGame = &game;
        Script_Init();
        for (size_t code = 0; code < std::size(rows); ++code) {
            auto* script = new Script_Class(rows[code].name);
            script->m_codeIndex = static_cast<int32_t>(code | (rows[code].constructor ? SCRIPT_CODE_CONSTRUCTOR : 0));
            Script_Store(rows[code].index, script);
            script->Prepare();
        }
    }

    void TearDown() override {
        Method_ForgetCache();
        Script_Free();
        g_pCompiledGame = savedGame;
        GC_FreeObject(g_pGCRootSet, 0);
        g_pGCRootSet = savedRoots;
        g_Body = nullptr;
        BuiltinTest::TearDown();
        Random_RestoreState(&savedRandom);
        builtinTable.Restore();
    }

    static int RowOf(const char* name) {
        int id = -1;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name << " is not registered";
        return id;
    }
    static A Script(int32_t index) { return A(FUNCTION_ID_SCRIPT_BASE + index); }
    static A Builtin(const char* name) { return A(RowOf(name)); }
    static A Value(const RValue& value) {
        A a;
        a.raw = value;
        return a;
    }

    // A new plain struct, freed at the end of the test.
    CObjectBase* Struct() {
        CObjectBase* object = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
        objects.push_back(object);
        return object;
    }
    // An object value of an object freed elsewhere (a struct from Struct()).
    static A Object(CObjectBase* object) { return A::Kind(KIND_OBJECT, reinterpret_cast<intptr_t>(object)); }

    // Calls the built-in through its table row with the given cells; the
    // result lives until the end of the test. Errors propagate.
    RValue& CallRow(const char* name, RValue* args, int argc, CInstance* self = nullptr, CInstance* other = nullptr) {
        RValue* result = Keep(RValue{});
        RValue_SetUndefined(result);
        int row = RowOf(name);
        if (row >= 0) CallBuiltinRow(row, *result, self, other, argc, args);
        return *result;
    }
    RValue& CallNamed(const char* name, const std::vector<A>& list, CInstance* self = nullptr) {
        return CallRow(name, Args(list), static_cast<int>(list.size()), self, self);
    }
    // The readable result, or "error: <message>".
    std::string RunNamed(const char* name, const std::vector<A>& list) {
        try {
            return Show(CallNamed(name, list));
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
    }
    // The result and what the first argument holds afterwards.
    std::string RunOn(const char* name, RValue* args, int argc) {
        try {
            std::string result = Show(CallRow(name, args, argc));
            return argc > 0 ? result + " | " + Show(args[0]) : result;
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
    }

    static bool IsRoot(const CObjectBase* object) { return g_pGCRootSet->m_set->Contains(object); }
};

inline std::string Joined(const std::vector<std::string>& log) {
    std::string text;
    for (const std::string& entry : log) text += (text.empty() ? "" : " ") + entry;
    return text;
}

}  // namespace scripttest
