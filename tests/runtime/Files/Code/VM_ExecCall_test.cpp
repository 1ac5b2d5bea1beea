/*
 * Checks how calls by index, by id and by method value reach built-ins and compiled scripts, and
 * what the callee sees on arrival. Before each test the fixture swaps the global built-in table
 * and compiled game for small ones of its own, and afterwards it puts the old ones back. Echo and
 * Compiled record their arguments in g_Seen and give different results, so a test can tell which
 * of them ran. Errors are expected as exceptions unless a test sets g_SilentErrors.
 */
#include "Code/VM_ExecCall.h"

#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "MainThread.h"
#include "Runner/Runner_FormCompiled.h"
#include "Script/Script_Main.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

using testvalues::rv::Number;
using testvalues::rv::ObjectValue;

// What the last call saw.
struct Seen {
    int calls = 0;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    // Starts at -1 so that a call with no arguments, which stores 0, differs from no call at all.
    int argc = -1;
    uint32_t resultKind = 0;
    // Holds no reference of its own, so a string seen here is valid only while the test's own
    // value lives.
    RValue first{};
    const BuiltinFunctionEntry* current = nullptr;
} g_Seen;

// Returns the argument count as its result: one argument gives 1, which can't be mistaken for the
// 42 of Compiled.
void Echo(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    ++g_Seen.calls;
    g_Seen.self = self;
    g_Seen.other = other;
    g_Seen.argc = argc;
    // Must be read before the result is written below, or it would show the kind of the new
    // number.
    g_Seen.resultKind = KindOf(result);
    g_Seen.first = argc > 0 ? args[0] : RValue{};
    g_Seen.current = g_pCurrentBuiltin;
    result = Number(argc);
}

void Throws(RValue&, CInstance*, CInstance*, int, RValue*) { RuntimeError_Printf("thrown by a built-in"); }

// Takes an array of pointers to values, where Echo gets the values side by side; hence the extra
// dereference for the first argument.
RValue& Compiled(CInstance* self, CInstance* other, RValue& result, int32_t argc, RValue** args) {
    ++g_Seen.calls;
    g_Seen.self = self;
    g_Seen.other = other;
    g_Seen.argc = argc;
    g_Seen.resultKind = KindOf(result);
    g_Seen.first = argc > 0 ? *args[0] : RValue{};
    result = Number(42);
    return result;
}

// Turns a thrown script error into its text. A call that doesn't throw gives a marker string, so a
// missing error shows up as a plain mismatch; other exception types pass through.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const QBZKCException& e) {
        return e.Message();
    }
    return "<no error>";
}

struct Calls : ::testing::Test {
    BuiltinFunctionEntry* savedRows = nullptr;
    int32_t savedCount = 0, savedCapacity = 0;
    CompiledGameDescriptor* savedGame = nullptr;
    // The id 100000 belongs to script slot 0, filled in SetUp, so 100001 is an id with no script
    // behind it.
    CompiledIdCell cell{"zkc_Script_compiled", 100000};
    CompiledFunctionEntry entry{};
    CompiledGameDescriptor game{};
    int32_t echo = -1, throws = -1;
    // Structs handed out by Struct(), freed in TearDown; tests must not free them themselves.
    std::vector<CObjectBase*> made;

    void SetUp() override {
        Thread_MarkMainThread();
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        g_Seen = Seen{};
        savedRows = g_BuiltinFunctions;
        savedCount = g_BuiltinFunctionCount;
        savedCapacity = g_BuiltinFunctionCapacity;
        // Registration starts from an empty table, which leaves the saved rows untouched.
        g_BuiltinFunctions = nullptr;
        g_BuiltinFunctionCount = g_BuiltinFunctionCapacity = 0;
        g_pCurrentBuiltin = nullptr;
        RegisterBuiltinFunction("kit_first", Echo, 0);
        RegisterBuiltinFunction("kit_echo", Echo, -1);
        RegisterBuiltinFunction("kit_throws", Throws, 0);
        // The ids are looked up by name, so tests don't depend on the registration order for them.
        FindFunctionId("kit_echo", &echo);
        FindFunctionId("kit_throws", &throws);
        // One compiled script, id 100000.
        entry.m_name = "zkc_Script_compiled";
        entry.m_script = Compiled;
        entry.m_idCell = &cell;
        game.m_codeCount = 1;
        game.m_functions = &entry;
        savedGame = g_pCompiledGame;
        g_pCompiledGame = &game;
        Script_Init();
        // Carries the same name as the compiled entry, and the game descriptor is already
        // installed when Prepare runs.
        auto* script = new Script_Class("zkc_Script_compiled");
        Script_Store(0, script);
        script->Prepare();
    }
    void TearDown() override {
        for (CObjectBase* object : made) GC_FreeObject(object, 0);
        Script_Free();
        g_pCompiledGame = savedGame;
        // Has to run while the globals still point at the test's table; after the restore below it
        // would act on the saved rows.
        FreeBuiltinFunctions();
        g_BuiltinFunctions = savedRows;
        g_BuiltinFunctionCount = savedCount;
        g_BuiltinFunctionCapacity = savedCapacity;
        g_pCurrentBuiltin = nullptr;
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
    }
    CObjectBase* Struct() {
        made.push_back(CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false));
        return made.back();
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Built-ins by index

TEST_F(Calls, ABuiltInSeesAnUndefinedResultAndTheCallersPayloads) {
    RValue result;
    // The result starts as a string so the test can show that the old value is gone, and the kind
    // undefined, by the time the callee runs.
    RValue_InitString(&result, "released before the call");
    RValue text;
    RValue_InitString(&text, "argument");
    RefString* string = text.pRefString;
    RValue* args[] = {&text};
    auto* self = reinterpret_cast<CInstance*>(Struct());
    CallBuiltinByIndex(self, nullptr, &result, 1, echo, args);
    EXPECT_EQ(g_Seen.resultKind, KIND_UNDEFINED);
    EXPECT_EQ(g_Seen.self, self);
    EXPECT_EQ(g_Seen.first.pRefString, string);  // a bitwise copy
    EXPECT_EQ(string->m_refCount, 1);           // no reference taken or dropped
    // The current built-in is set to the called row during the call, and returns to its earlier
    // null afterwards.
    EXPECT_EQ(g_Seen.current, &g_BuiltinFunctions[echo]);
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
    EXPECT_EQ(result.val, 1);
    RValue_Free(&text);
}

TEST_F(Calls, TheCurrentBuiltInIsPutBackWhenABuiltInThrows) {
    BuiltinFunctionEntry* outer = &g_BuiltinFunctions[0];
    // A non-null value tells restoring apart from merely clearing: an unwinding path that reset
    // the pointer to null would fail here.
    g_pCurrentBuiltin = outer;
    RValue result = Number(1);
    EXPECT_EQ(ErrorOf([&] { CallBuiltinByIndex(nullptr, nullptr, &result, 0, throws, nullptr); }),
              "thrown by a built-in");
    EXPECT_EQ(g_pCurrentBuiltin, outer);
}

// ---------------------------------------------------------------------------
// Calls of values

TEST_F(Calls, FunctionIdsAreWrappedAndCalled) {
    RValue result = Number(0);
    RValue builtIn;
    // The whole 64-bit payload is cleared first, since the 32-bit write below fills only part of
    // it.
    builtIn.v64 = 0;
    builtIn.v32 = echo;
    builtIn.flags = 0;
    builtIn.kind = KIND_INT32;
    RValue arg = Number(7);
    RValue* args[] = {&arg};
    CallMethodValue(nullptr, nullptr, &result, 1, &builtIn, args);
    EXPECT_EQ(g_Seen.calls, 1);
    EXPECT_EQ(result.val, 1);

    RValue script;
    // A reference packs its type and the id into one 64-bit payload, so the script is called here
    // without a plain number.
    script.v64 = RefType_Encode(REFTYPE_SCRIPT, 100000);
    script.flags = 0;
    script.kind = KIND_REF;
    auto* self = reinterpret_cast<CInstance*>(Struct());
    CallMethodValue(self, nullptr, &result, 1, &script, args);
    EXPECT_EQ(g_Seen.calls, 2);
    EXPECT_EQ(g_Seen.self, self);  // an unbound method keeps the caller's self
    EXPECT_EQ(g_Seen.first.val, 7);
    EXPECT_EQ(result.val, 42);
}

TEST_F(Calls, InvalidIdsAndNonFunctionsAreReported) {
    RValue result = Number(5);
    // 99999 and 100001 lie on either side of the only script id, and both are far beyond the few
    // built-ins.
    RValue id = Number(99999);
    EXPECT_EQ(ErrorOf([&] { CallMethodValue(nullptr, nullptr, &result, 0, &id, nullptr); }),
              "attempting to call invalid function with script index 99999");
    RValue missingScript = Number(100001);
    EXPECT_EQ(ErrorOf([&] { CallMethodValue(nullptr, nullptr, &result, 0, &missingScript, nullptr); }),
              "attempting to call invalid function with script index 100001");
    RValue plain = ObjectValue(Struct());
    EXPECT_EQ(ErrorOf([&] { CallMethodValue(nullptr, nullptr, &result, 0, &plain, nullptr); }),
              "argument is not a method, unable to call");
    // Silenced, both reports return and the result stays as it was.
    g_SilentErrors = 1;
    CallMethodValue(nullptr, nullptr, &result, 0, &id, nullptr);
    // With errors silenced, this flag is the only sign that the call failed.
    EXPECT_EQ(g_EvaluationFailed, 1);
    EXPECT_EQ(result.val, 5);
    // Covers the whole test: none of the rejected values reached a callee.
    EXPECT_EQ(g_Seen.calls, 0);
}

TEST_F(Calls, ABoundCompiledMethodRunsOnItsStruct) {
    CObjectBase* bound = Struct();
    RValue method;
    // Gives the target a valid kind first, because making a method replaces whatever value is
    // there.
    RValue_SetUndefined(&method);
    VM_MakeMethod(&method, Compiled, bound);
    RValue result = Number(0);
    auto* caller = reinterpret_cast<CInstance*>(Struct());
    // The caller is passed as both self and other. The bound struct takes over as self, and the
    // caller is still what arrives as other.
    CallMethodValue(caller, caller, &result, 0, &method, nullptr);
    EXPECT_EQ(g_Seen.self, reinterpret_cast<CInstance*>(bound));
    EXPECT_EQ(g_Seen.other, caller);
    EXPECT_EQ(g_Seen.resultKind, KIND_UNDEFINED);
}

TEST_F(Calls, ANativeFunctionObjectGetsCopiesOfTheArguments) {
    RValue function = ObjectValue(JS_CreateNativeFunction(Echo, 1, false));
    RValue text;
    RValue_InitString(&text, "shared");
    RValue* args[] = {&text};
    RValue result = Number(0);
    CallMethodValue(nullptr, nullptr, &result, 1, &function, args);
    EXPECT_EQ(g_Seen.calls, 1);
    // Copying a string value shares the same string object and counts a reference; the text isn't
    // duplicated.
    EXPECT_EQ(g_Seen.first.pRefString, text.pRefString);
    // The copy's reference was dropped after the call.
    EXPECT_EQ(text.pRefString->m_refCount, 1);
    RValue_Free(&text);
}

TEST_F(Calls, WhatIsCallable) {
    // An empty method object with no function set: its object kind alone is enough to count as
    // callable.
    RValue method = ObjectValue(new CMethodObject(0, KIND_UNSET));
    RValue plain = ObjectValue(Struct());
    RValue text;
    // Text that would read as the valid index 0, to show that strings aren't converted to numbers
    // here.
    RValue_InitString(&text, "0");
    RValue scriptRef;
    scriptRef.v64 = RefType_Encode(REFTYPE_SCRIPT, 100000);
    scriptRef.flags = 0;
    scriptRef.kind = KIND_REF;
    // Same number as the script reference but another type, so the type has to be checked as well
    // as the id.
    RValue otherRef = scriptRef;
    otherRef.v64 = RefType_Encode(REFTYPE_SPRITE, 100000);
    // SetUp registers three built-ins, so the count itself, 3, is the first index past the table
    // and must be refused, as must -1. Only NaN ends up as a valid index, 0.
    struct Row {
        const char* name;
        RValue value;
        bool callable;
    } rows[] = {
        {"method", method, true},
        {"struct", plain, false},
        {"built-in index", Number(echo), true},
        {"past the built-ins", Number(g_BuiltinFunctionCount), false},
        {"negative", Number(-1), false},
        {"script", Number(100000), true},
        {"missing script", Number(100001), false},
        {"script reference", scriptRef, true},
        {"sprite reference", otherRef, false},
        {"huge", Number(1e300), false},
        {"NaN converts to built-in 0", Number(std::numeric_limits<double>::quiet_NaN()), true},
        {"string", text, false},
    };
    for (const Row& row : rows) EXPECT_EQ(IsCallable(&row.value), row.callable) << row.name;
    RValue_Free(&text);
}

TEST_F(Calls, ExtensionIdsWithoutARouteCallNothing) {
    RValue result = Number(3);
    RValue text;
    RValue_InitString(&text, "kept");
    RValue* args[] = {&text};
    // The id 500000 has nothing behind it: the call returns without an error, leaving the result
    // at 3 and the argument's reference count at 1.
    Extension_CallById(nullptr, nullptr, &result, 1, 500000, args);
    EXPECT_EQ(result.val, 3);
    EXPECT_EQ(text.pRefString->m_refCount, 1);
    RValue_Free(&text);
}

TEST_F(Calls, TheCallableArgumentGetter) {
    // One argument of each sort: a method, a function index to be wrapped, and a number that is
    // neither.
    RValue args[3] = {ObjectValue(new CMethodObject(0, KIND_UNSET)), Number(echo), Number(-2)};
    // A method comes back as the caller's own argument, not as a copy.
    EXPECT_EQ(QBGetMethod(3, args, 0, nullptr, nullptr), &args[0]);
    RValue* wrapped = QBGetMethod(3, args, 1, nullptr, nullptr);
    ASSERT_NE(wrapped, nullptr);
    ASSERT_EQ(KindOf(*wrapped), KIND_OBJECT);
    // The index was turned into a method object that holds the built-in's function pointer.
    EXPECT_EQ(static_cast<CMethodObject*>(wrapped->pObj)->m_native, Echo);
    // The error text starts with the name of the current built-in, so one has to be set before the
    // failing calls.
    g_pCurrentBuiltin = &g_BuiltinFunctions[echo];
    EXPECT_EQ(ErrorOf([&] { QBGetMethod(3, args, 2, nullptr, nullptr); }),
              "kit_echo :: argument 2 is neither a method or a function");
    // Position 3 is past the end of three arguments and gives the same error as a wrong value.
    EXPECT_EQ(ErrorOf([&] { QBGetMethod(3, args, 3, nullptr, nullptr); }),
              "kit_echo :: argument 3 is neither a method or a function");
}
