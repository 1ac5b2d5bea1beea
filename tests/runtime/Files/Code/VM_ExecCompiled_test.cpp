/*
 * Checks the values that compiled code builds through the runtime: structs, methods with their
 * statics and constructor flag, names and prototypes, and the call stack array. The fixture
 * installs a game with one function and a matching constructor script under id 100000. It also
 * points g_ppScriptCallFrames at its own head pointer, so a test sets the stack by linking local
 * frames and assigning head.
 */
#include "Code/VM_ExecCompiled.h"

#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "MainThread.h"
#include "Runner/Runner_FormCompiled.h"
#include "Script/Script_Main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

RValue& Constructor(CInstance*, CInstance*, RValue& result, int32_t, RValue**) { return result; }
// Same body as Constructor but absent from the game's function table; the tests tell the two apart
// by address alone.
RValue& Loose(CInstance*, CInstance*, RValue& result, int32_t, RValue**) { return result; }

// Flattens an array for comparison: strings stay as they are and other entries become "#" plus the
// number cut to an integer, so 0 reads "#0". A value that isn't an array gives an empty list.
std::vector<std::string> Texts(const RValue& array) {
    std::vector<std::string> out;
    if (KindOf(array) != KIND_ARRAY) return out;
    for (int32_t i = 0; i < array.pArray->m_length; ++i) {
        const RValue& e = array.pArray->m_pArray[i];
        out.push_back(KindOf(e) == KIND_STRING ? e.pRefString->m_text : "#" + std::to_string(static_cast<int>(e.val)));
    }
    return out;
}

struct Compiled : ::testing::Test {
    CompiledIdCell cell{"zkc_Script_Maker", 100000};
    CompiledFunctionEntry entry{};
    CompiledGameDescriptor game{};
    CompiledGameDescriptor* savedGame = nullptr;
    ScriptCallFrame* head = nullptr;

    void SetUp() override {
        Thread_MarkMainThread();
        entry.m_name = "zkc_Script_Maker";
        entry.m_script = Constructor;
        entry.m_idCell = &cell;
        game.m_codeCount = 1;
        game.m_functions = &entry;
        savedGame = g_pCompiledGame;
        g_pCompiledGame = &game;
        Script_Init();
        auto* script = new Script_Class("zkc_Script_Maker");
        // Marks the script as a constructor; methods made from its function take their constructor
        // flag from this.
        script->m_codeIndex = static_cast<int32_t>(SCRIPT_CODE_CONSTRUCTOR);
        Script_Store(0, script);
        script->Prepare();
        g_ppScriptCallFrames = &head;
    }
    void TearDown() override {
        // The global points into this fixture, so it must be cleared before the fixture goes away.
        g_ppScriptCallFrames = nullptr;
        Script_Free();
        g_pCompiledGame = savedGame;
    }
    // An empty list means a call with no arguments, which is different from a limit of 0. The
    // caller frees the returned array.
    RValue Callstack(std::initializer_list<double> maximum) {
        std::vector<RValue> args;
        for (double m : maximum) {
            RValue v;
            v.val = m;
            v.flags = 0;
            v.kind = KIND_NUMBER;
            args.push_back(v);
        }
        RValue result;
        RValue_SetUndefined(&result);
        F_DebugGetCallstack(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result;
    }
};

}  // namespace

TEST_F(Compiled, MakersReleaseTheOldValue) {
    RValue value;
    RValue_InitString(&value, "old");
    RefString* old = value.pRefString;
    // A second reference keeps the string alive after the value lets go of it, so the count can be
    // read: 2 before, 1 after.
    RefString_AddRef(old);
    RValue_NewStruct(&value);
    EXPECT_EQ(old->m_refCount, 1);
    RefString_Release(old);
    ASSERT_EQ(KindOf(value), KIND_OBJECT);
    EXPECT_EQ(value.pObj->m_objectKind, OBJECT_KIND_STRUCT);
    EXPECT_EQ(value.pObj->m_prototype, nullptr);
    // Remembered because the next call overwrites the value; replacing it doesn't free the struct,
    // which is done by hand at the end.
    CObjectBase* made = value.pObj;
    VM_NewFunctionObject(&value);
    EXPECT_EQ(value.pObj->m_objectKind, OBJECT_KIND_METHOD);
    EXPECT_EQ(value.pObj->m_prototype, Method_GetPrototype());
    GC_FreeObject(made, 0);
}

TEST_F(Compiled, MethodsOfScriptsTakeTheirStaticsAndConstructorFlag) {
    CObjectBase* self = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    RValue method;
    RValue_SetUndefined(&method);
    VM_MakeMethod(&method, Constructor, self);
    auto* function = static_cast<CMethodObject*>(method.pObj);
    EXPECT_EQ(function->m_compiled, Constructor);
    EXPECT_EQ(KindOf(function->m_boundSelf), KIND_OBJECT);
    EXPECT_EQ(function->m_boundSelf.pObj, self);
    EXPECT_NE(function->m_flags & OBJECT_FLAG_CONSTRUCTOR, 0u);
    // The method shares the script's own static object rather than getting a new one.
    EXPECT_EQ(function->m_static, Script_GetStatic(100000));
    EXPECT_STREQ(function->m_static->m_class, "zkc_Script_Maker");

    // A function that is no script's entry gives a plain, unbound method.
    VM_MakeMethod(&method, Loose, nullptr);
    function = static_cast<CMethodObject*>(method.pObj);
    // A null self leaves the binding unset, not an object value with a null pointer.
    EXPECT_EQ(KindOf(function->m_boundSelf), KIND_UNSET);
    EXPECT_EQ(function->m_flags & OBJECT_FLAG_CONSTRUCTOR, 0u);
    EXPECT_EQ(function->m_static, nullptr);
    GC_FreeObject(self, 0);
}

TEST_F(Compiled, ConstructorNamesAreSetOnceAndPrototypesPlainly) {
    CObjectBase* object = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    CObjectBase::SetConstructorName(object, "zkc_Script_First");
    // The second name is ignored: once set, a constructor name stays.
    CObjectBase::SetConstructorName(object, "zkc_Script_Second");
    EXPECT_STREQ(object->m_class, "zkc_Script_First");
    // A null object is accepted and nothing happens.
    CObjectBase::SetConstructorName(nullptr, "ignored");
    CObjectBase::SetPrototype(object, Script_GetStatic(100000));
    EXPECT_EQ(object->m_prototype, Script_GetStatic(100000));
    // Unlike the name, the prototype can be replaced and also cleared with null.
    CObjectBase::SetPrototype(object, nullptr);
    EXPECT_EQ(object->m_prototype, nullptr);
    GC_FreeObject(object, 0);
}

TEST_F(Compiled, TheCallstackListsTheFramesInnermostFirst) {
    ScriptCallFrame outer{nullptr, "outer", -1};
    ScriptCallFrame middle{&outer, "middle", 0};
    ScriptCallFrame inner{&middle, "f", 12};
    head = &inner;
    // The limit counts frames from the innermost: 2 drops "outer", 0 and -3 list none, and 10
    // gives just the three that exist. The closing number 0 is added in every case and isn't
    // counted.
    struct Row {
        std::initializer_list<double> maximum;
        std::vector<std::string> expected;
    } rows[] = {
        {{}, {"f:13", "middle:1", "outer", "#0"}},
        {{2}, {"f:13", "middle:1", "#0"}},
        {{0}, {"#0"}},
        {{-3}, {"#0"}},
        {{10}, {"f:13", "middle:1", "outer", "#0"}},
    };
    for (const Row& row : rows) {
        RValue result = Callstack(row.maximum);
        EXPECT_EQ(Texts(result), row.expected);
        RValue_Free(&result);
    }
    // Two forms of an empty stack: first a null head, then no head pointer at all. Both still give
    // an array with the closing 0.
    head = nullptr;
    RValue empty = Callstack({});
    EXPECT_EQ(Texts(empty), std::vector<std::string>{"#0"});
    RValue_Free(&empty);
    g_ppScriptCallFrames = nullptr;
    empty = Callstack({});
    EXPECT_EQ(Texts(empty), std::vector<std::string>{"#0"});
    RValue_Free(&empty);
}
