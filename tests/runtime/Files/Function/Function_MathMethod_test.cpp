/*
 * Checks how script code makes function values, binds them to an object, reads back their index
 * and self, and calls them with an array of arguments. Built-ins are run by name: CallNamed hands
 * back the result value, so a test can compare pointers and fields, while RunNamed gives the
 * outcome as text, error messages included. Pointer identity carries much of the proof, since a
 * cached method comes back as the same object and a bound one as a new object. The call tests
 * steer the logged script through g_Body and read g_Log and g_LastSelf afterwards, state that
 * outlives a single call.
 */
#include "Function/Function_MathMethod.h"

#include "runtime/Files/Function/Function_MathScriptsTest.h"

#include "Code/Code_MainArray.h"
#include "Instance/Instance_Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fntest::A;
using scripttest::Joined;
using namespace scripttest;

namespace {

using MethodBuiltins = ScriptedMath;

// A value of another kind gives null after a recorded failure; an object value with a null pointer
// gives null with no failure. The expectation does not end the test, which is why several callers
// follow with ASSERT_NE. The cast is unchecked: the kind says object, not method.
CMethodObject* MethodOf(const RValue& value) {
    EXPECT_EQ(KindOf(value), KIND_OBJECT);
    return KindOf(value) == KIND_OBJECT ? static_cast<CMethodObject*>(value.pObj) : nullptr;
}

// Internal linkage keeps this out of the built-in table, so its address serves as a native
// function that no index names.
void Unrelated(RValue&, CInstance*, CInstance*, int, RValue*) {}

}  // namespace

// ---------------------------------------------------------------------------
// method

TEST_F(MethodBuiltins, AnUnboundMethodOfANumberIsMadeOnceAndKeptAsARoot) {
    CMethodObject* method = MethodOf(CallNamed("method", {Undef(), Script(LOGGED)}));
    ASSERT_NE(method, nullptr);
    // The same pointer from a second call shows that the method was cached, not just built alike.
    EXPECT_EQ(MethodOf(CallNamed("method", {Undef(), Script(LOGGED)})), method);
    EXPECT_TRUE(IsRoot(method));
    EXPECT_STREQ(method->m_class, "method");
    EXPECT_STREQ(method->m_name, "zkc_Script_logged");
    EXPECT_EQ(method->m_compiled, &Logged);
    EXPECT_EQ(method->m_prototype, Method_GetPrototype());
    EXPECT_EQ(method->m_static, Script_GetByIndex(LOGGED)->m_pStatic);
    // Rules out that the two statics pointers matched above only because both were null.
    EXPECT_NE(method->m_static, nullptr);
    EXPECT_NE(KindOf(method->m_boundSelf), KIND_OBJECT);
    EXPECT_EQ(method->m_flags & OBJECT_FLAG_CONSTRUCTOR, 0u);
    // The constructor flag follows the script: LOGGED lacks it and POINT has it, though both
    // methods are made the same way.
    EXPECT_NE(MethodOf(CallNamed("method", {Undef(), Script(POINT)}))->m_flags & OBJECT_FLAG_CONSTRUCTOR, 0u);

    // A built-in's method is a native function object with its function.
    CMethodObject* builtin = MethodOf(CallNamed("method", {Undef(), Builtin("abs")}));
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->m_native, g_BuiltinFunctions[RowOf("abs")].m_function);
    EXPECT_EQ(MethodOf(CallNamed("method", {Undef(), Builtin("abs")})), builtin);
    EXPECT_TRUE(IsRoot(builtin));

    // Once something takes a cached method out of the root set, the collector
    // may free it: the next call makes a new one.
    GC_RemoveRoot(method);
    // From here on only the address of the old method is compared; it is no longer a root, so its
    // fields are not read.
    CMethodObject* remade = MethodOf(CallNamed("method", {Undef(), Script(LOGGED)}));
    EXPECT_NE(remade, method);
    EXPECT_TRUE(IsRoot(remade));
}

TEST_F(MethodBuiltins, ContextsBindTheMethod) {
    CObjectBase* point = Struct();
    CMethodObject* first = MethodOf(CallNamed("method", {Object(point), Script(LOGGED)}));
    CMethodObject* second = MethodOf(CallNamed("method", {Object(point), Script(LOGGED)}));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);  // bound methods are never cached
    EXPECT_FALSE(IsRoot(first));
    EXPECT_EQ(first->m_boundSelf.pObj, point);
    EXPECT_EQ(KindOf(first->m_boundSelf), KIND_OBJECT);
    EXPECT_EQ(first->m_static, second->m_static);  // one statics object per script

    CMethodObject* builtin = MethodOf(CallNamed("method", {Object(point), Builtin("abs")}));
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->m_boundSelf.pObj, point);
    // Binding abs must leave the cached unbound method alone, so the two calls give different
    // objects.
    EXPECT_NE(MethodOf(CallNamed("method", {Undef(), Builtin("abs")})), builtin);

    // Instance ids resolve from the caller's self; -16 finding nothing leaves
    // the method unbound (the cached one), any other id is an error.
    CObjectBase* caller = Struct();
    // The third argument of CallNamed is the calling self. A plain struct can stand there, and id
    // -1 binds exactly that pointer.
    EXPECT_EQ(MethodOf(CallNamed("method", {A(-1), Script(LOGGED)}, reinterpret_cast<CInstance*>(caller)))
                  ->m_boundSelf.pObj,
              caller);
    // Equality with the cached pointer proves the method is unbound without looking at
    // m_boundSelf.
    EXPECT_EQ(MethodOf(CallNamed("method", {A(-16), Script(LOGGED)})),
              MethodOf(CallNamed("method", {Undef(), Script(LOGGED)})));
    EXPECT_EQ(RunNamed("method", {A(100123), Script(LOGGED)}), "error: Unable to find instance for id 100123");
}

TEST_F(MethodBuiltins, MethodValuesAreReboundOrGivenBack) {
    CObjectBase* point = Struct();
    // This reference is still read after later CallNamed calls, so each result needs storage of
    // its own. If calls shared one slot, the inequality below would compare the new object with
    // itself.
    RValue& unbound = CallNamed("method", {Undef(), Script(ADD)});
    CMethodObject* rebound = MethodOf(CallNamed("method", {Object(point), Value(unbound)}));
    ASSERT_NE(rebound, nullptr);
    EXPECT_NE(rebound, unbound.pObj);
    // Rebinding swaps the self and carries the compiled function over.
    EXPECT_EQ(rebound->m_compiled, &Add);
    EXPECT_EQ(rebound->m_boundSelf.pObj, point);
    // Never cached, also when unbound.
    EXPECT_NE(MethodOf(CallNamed("method", {Undef(), Value(unbound)})), unbound.pObj);

    // A method over a built-in comes back unchanged, not rebound.
    RValue& abs = CallNamed("method", {Undef(), Builtin("abs")});
    EXPECT_EQ(CallNamed("method", {Object(point), Value(abs)}).pObj, abs.pObj);
    // The struct passed as context in the call above must not have been written into the shared
    // cached object.
    EXPECT_NE(KindOf(MethodOf(abs)->m_boundSelf), KIND_OBJECT);
    // An object that is not a method gives undefined.
    EXPECT_EQ(KindOf(CallNamed("method", {Undef(), Object(Struct())})), KIND_UNDEFINED);
}

TEST_F(MethodBuiltins, NumbersThatNameNothingOrAMissingScript) {
    // Each number is passed with an undefined context. Masking to 24 bits turns 0x1000000 + 3 into
    // 3 and 0x2000000 + FUNCTION_ID_SCRIPT_BASE + ADD into the plain id of ADD; the same script id
    // with bit 24 set gives undefined instead.
    struct Row {
        double number;
        const char* expected;  // "undefined", "null object" or "method"
    } rows[] = {
        {-1, "undefined"},
        {-5, "undefined"},
        {0x1000000 + FUNCTION_ID_SCRIPT_BASE + ADD, "undefined"},  // bit 24 names no script
        // Only the low 24 bits index.
        {0x1000000 + 3, "method"},
        {0x2000000 + FUNCTION_ID_SCRIPT_BASE + ADD, "method"},
        {FUNCTION_ID_SCRIPT_BASE + 5, "null object"},       // an empty script entry
        {FUNCTION_ID_SCRIPT_BASE + 50, "null object"},
        {5000, "null object"},                              // no script has that code index
    };
    for (const Row& row : rows) {
        RValue& result = CallNamed("method", {Undef(), A(row.number)});
        // A null object is an object by kind, so the pointer has to be tested before the result
        // may count as a method. Other kinds fall through to Show, which makes a mismatch
        // readable.
        std::string seen = KindOf(result) == KIND_UNDEFINED                  ? "undefined"
                           : KindOf(result) == KIND_OBJECT && !result.pObj ? "null object"
                           : KindOf(result) == KIND_OBJECT                 ? "method"
                                                                            : Show(result);
        EXPECT_EQ(seen, row.expected) << row.number;
    }
}

// ---------------------------------------------------------------------------
// method_get_index, method_get_self

TEST_F(MethodBuiltins, GetIndexNamesTheFunction) {
    RValue& seventh = CallNamed("method", {Undef(), Script(SEVENTH)});
    RValue& reference = CallNamed("method_get_index", {Value(seventh)});
    ASSERT_EQ(KindOf(reference), KIND_REF);
    // The whole 64-bit payload is compared, so both the reference type and the index have to
    // match. Method_GetFunctionIndex gives the same index as a bare number.
    EXPECT_EQ(reference.v64, RefType_Encode(REFTYPE_SCRIPT, FUNCTION_ID_SCRIPT_BASE + SEVENTH));
    EXPECT_EQ(Method_GetFunctionIndex(&seventh), FUNCTION_ID_SCRIPT_BASE + SEVENTH);

    // A built-in is numbered by its table row, without the FUNCTION_ID_SCRIPT_BASE offset that
    // scripts have. Binding it to a struct does not change that number.
    int abs = RowOf("abs");
    RValue& builtin = CallNamed("method", {Object(Struct()), A(abs)});
    EXPECT_EQ(CallNamed("method_get_index", {Value(builtin)}).v64, RefType_Encode(REFTYPE_SCRIPT, abs));
    EXPECT_EQ(Method_GetFunctionIndex(&builtin), abs);

    // A function object that is neither gives -1.
    CMethodObject* stranger = JS_CreateNativeFunction(Unrelated, 0, false);
    objects.push_back(stranger);
    RValue value{};
    value.pObj = stranger;
    value.kind = KIND_OBJECT;
    // The missing index -1 appears in the reference as its 32-bit pattern 0xFFFFFFFF, while the
    // C++ call returns it as a signed -1.
    EXPECT_EQ(CallNamed("method_get_index", {Value(value)}).v64, RefType_Encode(REFTYPE_SCRIPT, 0xFFFFFFFFu));
    EXPECT_EQ(Method_GetFunctionIndex(&value), -1);

    EXPECT_EQ(RunNamed("method_get_index", {Script(ADD)}), "undefined");
    EXPECT_EQ(RunNamed("method_get_index", {Object(Struct())}), "undefined");
    EXPECT_EQ(RunNamed("method_get_index", {}), "undefined");
    // Unlike a number or a struct, an array is not turned down with undefined but raises an error.
    EXPECT_EQ(RunNamed("method_get_index", {A::Arr({1})}), "error: unhandled type for JS_IsCallable 2");
    // The number would name ADD if given to method, yet it is not itself a method object, so it
    // has no function index here.
    RValue number = *Make(A(FUNCTION_ID_SCRIPT_BASE + ADD));
    EXPECT_EQ(Method_GetFunctionIndex(&number), -1);
}

TEST_F(MethodBuiltins, GetSelfGivesTheBoundObject) {
    CObjectBase* point = Struct();
    RValue& bound = CallNamed("method", {Object(point), Script(ADD)});
    RValue& self = CallNamed("method_get_self", {Value(bound)});
    EXPECT_EQ(KindOf(self), KIND_OBJECT);
    // The bound object itself comes back, not a copy.
    EXPECT_EQ(self.pObj, point);
    // An unbound method and a plain number both give undefined, so the result alone cannot tell
    // them apart.
    EXPECT_EQ(RunNamed("method_get_self", {Value(CallNamed("method", {Undef(), Script(ADD)}))}), "undefined");
    EXPECT_EQ(RunNamed("method_get_self", {A(3)}), "undefined");
    EXPECT_EQ(RunNamed("method_get_self", {A::Kind(KIND_PTR)}), "error: unhandled type for JS_IsCallable 3");
}

// ---------------------------------------------------------------------------
// method_call

TEST_F(MethodBuiltins, CallPassesTheWalkedElementsInWalkOrder) {
    // The answer encodes the argument count, so four arguments return 400. This checks both the
    // count the callee saw and the way its result travels back.
    g_Body = [](RValue& result, int32_t argc, RValue**) { Answer(result, argc * 100); };
    struct Row {
        // Optional start offset and count. A negative offset counts from the end, so -2 in four
        // elements starts at 'c'; a negative count walks backwards, so 3 and -2 give 'd', 'c'.
        std::vector<A> range;
        const char* log;
        // Elements really passed, which can be fewer than the count asks for: {-5, 3} starts at -5
        // + 4 = -1 and visits -1, 0 and 1, of which two exist.
        int passed;
    } rows[] = {
        {{}, "('a','b','c','d')", 4},
        {{A(1)}, "('b','c','d')", 3},
        {{A(-2)}, "('c','d')", 2},
        {{A(1), A(2)}, "('b','c')", 2},
        {{A(3), A(-2)}, "('d','c')", 2},
        {{A(0), A(-3)}, "('a')", 1},
        {{A(2), A(0)}, "()", 0},
        {{A(9)}, "()", 0},
        // Offsets below minus the length and a backward walk from past the
        // end pass only the elements inside the array.
        {{A(-5), A(3)}, "('a','b')", 2},
        {{A(-10)}, "()", 0},
        {{A(4), A(-2)}, "('d')", 1},
        {{A(9), A(-20)}, "('d','c','b','a')", 4},
    };
    for (const Row& row : rows) {
        // The log grows with each call and is compared as a whole, so entries of the previous row
        // must go first.
        g_Log.clear();
        std::vector<A> args = {Script(LOGGED), A::Arr({"a", "b", "c", "d"})};
        args.insert(args.end(), row.range.begin(), row.range.end());
        RValue& result = CallNamed("method_call", args);
        EXPECT_EQ(Joined(g_Log), row.log);
        EXPECT_EQ(Show(result), std::to_string(row.passed * 100)) << row.log;
    }
}

TEST_F(MethodBuiltins, CallChecksItsArgumentsAndCallsBuiltins) {
    EXPECT_EQ(RunNamed("method_call", {Script(LOGGED)}), "undefined");
    // Without an array the script is not run at all, which the undefined result alone would not
    // show.
    EXPECT_TRUE(g_Log.empty());
    EXPECT_EQ(RunNamed("method_call", {Script(LOGGED), A(1)}), "error: method_call : argument 1 must be an array");
    EXPECT_EQ(RunNamed("method_call", {Builtin("max"), A::Arr({3, 9, 2})}), "9");
    EXPECT_EQ(RunNamed("method_call", {A(-7), A::Arr({})}),
              "error: attempting to call invalid function with script index -7");
    // A bound method runs on its own self.
    CObjectBase* point = Struct();
    RValue& bound = CallNamed("method", {Object(point), Script(LOGGED)});
    CallNamed("method_call", {Value(bound), A::Arr({1})});
    // The logged script's self is the struct bound to the method, although method_call was given
    // no self here.
    EXPECT_EQ(g_LastSelf, reinterpret_cast<CInstance*>(point));
}

TEST_F(MethodBuiltins, ACalleeThatEmptiesTheArrayStillReadsItsArguments) {
    RValue* args = Args({Script(LOGGED), A::Arr({"first", "second"})});
    // The raw pointer is kept so that the body can change the very array being passed as
    // arguments.
    RValueArray* array = args[1].pArray;
    // The body empties the array first, then reads its first argument.
    g_Body = [array](RValue& result, int32_t, RValue** values) {
        RValueArray_SetLength(array, 0);
        RValue_Free(&result);
        // Reading values[0] after the array was emptied works only if the arguments do not depend
        // on the array's own elements staying alive.
        RValue_Copy(&result, values[0]);
    };
    EXPECT_EQ(Show(CallRow("method_call", args, 2)), "'first'");
    EXPECT_EQ(Joined(g_Log), "('first','second')");
    // Confirms that the body did empty this array, so the text above was read after the elements
    // were gone.
    EXPECT_EQ(array->m_length, 0);
}
