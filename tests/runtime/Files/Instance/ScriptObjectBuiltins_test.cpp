/*
 * Calls the script-object built-ins through their table rows, found by name, and checks both
 * results and error texts. The fixture gives each test a table with just these functions, an own
 * root set and an own global object, and puts the previous ones back afterwards. Errors are turned
 * into text by ErrorOf, so one table of rows can cover many failing inputs. Objects a built-in
 * creates are passed to Track, because the test did not make them itself. The pending exception
 * and the unhandled-exception handler are global state that several calls in one test build on.
 */
#include "ScriptObjectTestSupport.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Instance/Instance_GCPtrSet.h"
#include "Runner/Runner_Form.h"
#include "Script/Script_Main.h"
#include "support/BuiltinCall.h"

#include <cstring>
#include <string>

namespace {

using namespace sotest;

// Each test runs with a table holding only the script-object built-ins.
struct ScriptObjectBuiltins : ScriptObjects {
    // Emptied in SetUp and restored in TearDown, so row numbers start at 0 for the functions under
    // test.
    testbuiltins::BuiltinTableSwap builtinTable;
    GCRootSet* savedRoots = nullptr;
    CObjectBase* savedGlobal = nullptr;

    // The order matters: registration needs the emptied table, and the replacement global object
    // is made after the new root set is in place.
    void SetUp() override {
        ScriptObjects::SetUp();
        builtinTable.Empty();
        JS_RegisterBuiltins();
        // The shared prototypes are made first: they join no test's root set.
        JS_CreateObjectPrototype();
        savedRoots = g_pGCRootSet;
        // A fresh set lets a test check for exact membership, down to an empty set at the end.
        g_pGCRootSet = new GCRootSet();
        savedGlobal = g_pGlobal;
        g_pGlobal = Struct();
    }
    // The base class cleans up first, while the test's root set and global object are still
    // installed; the saved ones return after that.
    void TearDown() override {
        ScriptObjects::TearDown();
        g_pGlobal = savedGlobal;
        GC_FreeObject(g_pGCRootSet, 0);
        g_pGCRootSet = savedRoots;
        builtinTable.Restore();
    }

    // A missing name is reported as a failure and answered with row 0, so the caller still has a
    // valid index to go on with.
    static int Index(const char* name) {
        for (int i = 0; i < g_BuiltinFunctionCount; ++i)
            if (std::strcmp(g_BuiltinFunctions[i].m_name, name) == 0) return i;
        ADD_FAILURE() << name << " is not registered";
        return 0;
    }
    // Calls a built-in through the table; the result starts undefined.
    static void Call(const char* name, RValue* result, std::vector<RValue> args = {}, CObjectBase* self = nullptr,
                     CObjectBase* other = nullptr) {
        // The arguments are the vector's own copies: what a built-in does to them is not seen by
        // the caller, and strings must be kept alive by the Owned values they came from.
        CallBuiltinRow(Index(name), *result, reinterpret_cast<CInstance*>(self), reinterpret_cast<CInstance*>(other),
                       static_cast<int>(args.size()), args.data());
    }
    // The kind is checked first because the pointer field has meaning for objects alone.
    static bool IsRoot(const RValue& value) {
        return KindOf(value) == KIND_OBJECT && g_pGCRootSet->m_set->Contains(value.pObj);
    }
};

// Position is part of the contract, since a built-in can be named by its row number: the handler
// test below passes 0 and gets the first entry.
TEST_F(ScriptObjectBuiltins, TheRegistrarAddsEveryEntryInOrder) {
    const struct {
        const char* name;
        int args;
    } expected[] = {
        {"@@NewZKCObject@@", 0}, {"@@NewZKCArray@@", 0}, {"@@This@@", 0},
        {"@@Global@@", 0},       {"@@try_hook@@", 2},    {"@@try_unhook@@", 0},
        {"@@throw@@", 1},        {"@@finish_catch@@", 0}, {"@@finish_finally@@", 0},
        {"$PRINT", 1},           {"$FAIL", 1},           {"$ERROR", 1},
        {"ERROR", 1},            {"testFailed", 1},      {"@@typeof@@", 1},
        {"@@new@@", 1},          {"@@delete@@", 1},      {"exception_unhandled_handler", 1},
        {"@@instanceof@@", 2},   {"@@Null@@", 0},        {"@@NullObject@@", 0},
        {"@@Other@@", 0},        {"@@GetInstance@@", 1}, {"@@GlobalScope@@", 0},
        {"@@NewObject@@", 0},    {"@@NewProperty@@", 0}, {"@@CopyStatic@@", 1},
    };
    // Stops the test on a different size; the loop indexes the expected list by the table's count
    // and could otherwise run past its end.
    ASSERT_EQ(g_BuiltinFunctionCount, static_cast<int32_t>(std::size(expected)));
    for (int i = 0; i < g_BuiltinFunctionCount; ++i) {
        EXPECT_STREQ(g_BuiltinFunctions[i].m_name, expected[i].name);
        EXPECT_EQ(g_BuiltinFunctions[i].m_argCount, expected[i].args) << expected[i].name;
    }
}

TEST_F(ScriptObjectBuiltins, TypeOf) {
    CObjectBase* object = Struct();
    Owned text("s");
    // Four numeric kinds share one answer, and unset reads as undefined. A callable object is a
    // function, any other object as well as null is an object, and kinds without a script name
    // give the unknown marker.
    const struct {
        RValue value;
        const char* name;
    } rows[] = {
        {Real(1), "number"},
        {Bits(KIND_INT32, 1), "number"},
        {Bits(KIND_INT64, 1), "number"},
        {Bits(KIND_REF, 1), "number"},
        {text.v, "string"},
        {Undefined(), "undefined"},
        {Unset(), "undefined"},
        {ObjectValue(Native(nullptr)), "function"},
        {ObjectValue(object), "object"},
        {Null(), "object"},
        {Bool(false), "boolean"},
        {Bits(KIND_ARRAY), "[[unknown]]"},
        {Bits(KIND_PTR), "[[unknown]]"},
    };
    for (const auto& row : rows) {
        Owned result;
        Call("@@typeof@@", &result.v, {row.value});
        EXPECT_EQ(Text(result.v), row.name);
    }
}

// The arguments are read as name and value pairs, each becoming a member of the new object.
TEST_F(ScriptObjectBuiltins, NewObjectSetsEachPairWithAllAttributes) {
    Owned text("value");
    Owned name("member");
    Owned result;
    // The temporary that holds "count" lives until the end of this full expression, so its text
    // stays valid for the whole call.
    Call("@@NewObject@@", &result.v, {name.v, text.v, Owned("count").v, Real(2)});
    CObjectBase* object = Track(result.v.pObj);
    EXPECT_EQ(object->m_prototype, JS_CreateObjectPrototype());
    EXPECT_EQ(Text(*Member(object, "member")), "value");
    EXPECT_EQ(Member(object, "member")->flags, JS_ATTR_ALL);
    EXPECT_EQ(Member(object, "count")->val, 2);
    // One reference for the test's value and one for the new member, so the text is shared and not
    // duplicated.
    EXPECT_EQ(text.v.pRefString->m_refCount, 2);
}

TEST_F(ScriptObjectBuiltins, NewZKCArrayHoldsTheArgumentsInOrder) {
    Owned text("two");
    // An arbitrary value set beforehand, to show that building the array leaves the current owner
    // as it found it.
    g_CurrentArrayOwner = 77;
    Owned result;
    Call("@@NewZKCArray@@", &result.v, {Real(1), text.v, Real(3)});
    EXPECT_EQ(g_CurrentArrayOwner, 77);
    ASSERT_EQ(KindOf(result.v), KIND_ARRAY);
    RValueArray* array = result.v.pArray;
    // The array is released through its holder object, so that is what gets tracked.
    Track(array->m_pHolder);
    ASSERT_EQ(array->m_length, 3);
    EXPECT_EQ(array->m_pArray[0].val, 1);
    EXPECT_EQ(Text(array->m_pArray[1]), "two");
    EXPECT_EQ(array->m_pArray[2].val, 3);
    // Raised by one over the count a new array has.
    EXPECT_EQ(array->m_refCount, 2);
    EXPECT_EQ(text.v.pRefString->m_refCount, 2);
    g_CurrentArrayOwner = 0;
}

void GetterSeven(RValue& result, CInstance*, CInstance*, int, RValue*) { result = Real(7); }
double g_setTo = 0;
// Records the value it is given, or -1 when called without one, so a call with missing arguments
// differs from a proper one.
void SetterStores(RValue&, CInstance*, CInstance*, int argc, RValue* args) { g_setTo = argc > 0 ? args[0].val : -1; }

// Arguments and slots run in opposite order: the setter is passed first, but slot 0 holds the
// getter and slot 1 the setter.
TEST_F(ScriptObjectBuiltins, NewPropertyMakesAnAccessorPairOfSetterAndGetter) {
    RValue setter = ObjectValue(Native(SetterStores));
    RValue getter = ObjectValue(Native(GetterSeven));
    Owned pair;
    Call("@@NewProperty@@", &pair.v, {setter, getter});
    CObjectBase* accessor = Track(pair.v.pObj);
    EXPECT_EQ(accessor->m_objectKind, OBJECT_KIND_ACCESSOR);
    EXPECT_EQ(KindOf(accessor->m_slots[0]), KIND_ACCESSOR);
    EXPECT_EQ(accessor->m_slots[0].pObj, getter.pObj);
    EXPECT_EQ(accessor->m_slots[1].pObj, setter.pObj);

    CObjectBase* object = Struct();
    // Defining the pair as a member is what brings the functions to life: reading prop then gives
    // 7 from the getter, and writing 3 reaches the setter.
    RValue member = pair.v;
    member.flags = JS_ATTR_ALL;
    ASSERT_EQ(JS_DefaultDefineOwnProperty(object, "prop", &member, false), 1);
    Owned read;
    JS_Get(object, &read.v, "prop");
    EXPECT_EQ(read.v.val, 7);
    RValue value = Real(3);
    JS_Put(object, &value, "prop", false);
    EXPECT_EQ(g_setTo, 3);

    Owned getterOnly;
    // An undefined setter is accepted and stays undefined in its slot, which gives a property that
    // can be read but has no setter to call.
    Call("@@NewProperty@@", &getterOnly.v, {Undefined(), getter});
    Track(getterOnly.v.pObj);
    EXPECT_EQ(KindOf(getterOnly.v.pObj->m_slots[1]), KIND_UNDEFINED);
}

// Leaves its first argument and its caller as members of the new object, so the test can see what
// the construction passed on.
void ConstructorBody(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    auto* object = reinterpret_cast<CObjectBase*>(self);
    object->SetVarReal("made", argc > 0 ? args[0].val : -1, 0);
    object->SetVarObject("maker", reinterpret_cast<CObjectBase*>(other), 0);
    result = Real(99);  // not the construction's result
}

// The new object takes the function's static struct as prototype, runs the function on itself and
// is the result, whatever the function returned.
TEST_F(ScriptObjectBuiltins, NewZKCObjectConstructsWithTheFunctionsStaticStruct) {
    CObjectBase* caller = Struct();
    CObjectBase* statics = Struct();
    CMethodObject* constructor = Native(ConstructorBody);
    // Without this flag the same function is refused, as the second half of the test shows.
    constructor->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    constructor->m_static = statics;
    Owned result;
    // The function comes first and is not passed on, so the constructor sees 4 as its first
    // argument. The caller is self here and arrives in the constructor as other.
    Call("@@NewZKCObject@@", &result.v, {ObjectValue(constructor), Real(4)}, caller);
    ASSERT_EQ(KindOf(result.v), KIND_OBJECT);
    CObjectBase* object = Track(result.v.pObj);
    EXPECT_EQ(object->m_prototype, statics);
    EXPECT_EQ(Member(object, "made")->val, 4);
    EXPECT_EQ(Member(object, "maker")->pObj, caller);
    // The construction also binds the function to the object it has just made.
    EXPECT_EQ(constructor->m_boundSelf.pObj, object);

    constructor->m_flags &= ~OBJECT_FLAG_CONSTRUCTOR;
    Owned refused;
    EXPECT_EQ(ErrorOf([&] { Call("@@NewZKCObject@@", &refused.v, {ObjectValue(constructor)}); }),
              "target function for 'new' must be a constructor");
    // The result is tracked after the refusal too, so an object put there before the error is
    // still released.
    Track(refused.v.pObj);
    Owned notFunction;
    EXPECT_EQ(ErrorOf([&] { Call("@@NewZKCObject@@", &notFunction.v, {Real(3)}); }),
              "Trying to construct something that isn't a function");
    Track(notFunction.v.pObj);
}

// A script id minus FUNCTION_ID_SCRIPT_BASE is an index into the script names, and the name
// without its zkc_Script_ prefix is the global member to construct with: index 0 gives Maker.
TEST_F(ScriptObjectBuiltins, NewZKCObjectOfAScriptIdUsesTheGlobalMemberNamedAfterIt) {
    // Writable arrays, because the name table holds pointers to non-const characters.
    char maker[] = "zkc_Script_Maker";
    char fresh[] = "zkc_Script_FreshMaker";
    char* names[] = {maker, fresh};
    // The script table is global, so the old one is kept here and put back at the end of the test.
    char** savedNames = Script_Main_names;
    int32_t savedNumber = Script_Main_number;
    Script_Main_names = names;
    Script_Main_number = 2;

    CMethodObject* constructor = Native(ConstructorBody);
    constructor->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    CObjectBase* global = g_pGlobal;
    global->SetVarObject("Maker", constructor, 0);
    Owned result;
    Call("@@NewZKCObject@@", &result.v, {Real(FUNCTION_ID_SCRIPT_BASE), Real(6)});
    Track(result.v.pObj);
    EXPECT_EQ(Member(result.v.pObj, "made")->val, 6);

    // A script with no global member yet gets one made for it first.
    EXPECT_EQ(Member(global, "FreshMaker"), nullptr);
    Owned second;
    // The outcome of the construction is ignored; what counts is the global member that must exist
    // afterwards.
    ErrorOf([&] { Call("@@NewZKCObject@@", &second.v, {Real(FUNCTION_ID_SCRIPT_BASE + 1)}); });
    Track(second.v.pObj);
    EXPECT_NE(Member(global, "FreshMaker"), nullptr);

    Script_Main_names = savedNames;
    Script_Main_number = savedNumber;
}

// Unlike the built-in tested before, this one relies on the function's construct hook, and the
// object it makes gets the common object prototype.
TEST_F(ScriptObjectBuiltins, NewRunsTheConstructHook) {
    CMethodObject* constructible = Native(nullptr, 0, true);
    Owned result;
    Call("@@new@@", &result.v, {ObjectValue(constructible)});
    ASSERT_EQ(KindOf(result.v), KIND_OBJECT);
    Track(result.v.pObj);
    EXPECT_EQ(result.v.pObj->m_prototype, JS_CreateObjectPrototype());

    // Three different refusals: an object that is no function, a function without the hook, and a
    // value that is no object at all.
    const struct {
        RValue constructor;
        const char* error;
    } rows[] = {
        {ObjectValue(Struct()), "Trying to construct something that isn't a function"},
        {ObjectValue(Native(nullptr)), "Trying to construct something that does not have a constructor"},
        {Real(1), "Trying to construct something which isn't an object"},
    };
    for (const auto& row : rows) {
        Owned refused;
        EXPECT_EQ(ErrorOf([&] { Call("@@new@@", &refused.v, {row.constructor}); }), row.error);
    }
}

TEST_F(ScriptObjectBuiltins, InstanceOf) {
    CMethodObject* function = Native(nullptr);
    // Key 0 of a function holds the prototype its instances are recognised by. The instance below
    // links to it and matches; a plain number is simply no instance and raises no error.
    CObjectBase* prototype = Struct();
    *function->GetOwnVar(0) = ObjectValue(prototype);
    CObjectBase* instance = Struct();
    instance->m_prototype = prototype;
    const struct {
        RValue value;
        bool expected;
    } rows[] = {{ObjectValue(instance), true}, {ObjectValue(Struct()), false}, {Real(1), false}};
    for (const auto& row : rows) {
        Owned result;
        // The function is the first argument and the tested value the second, the reverse of how
        // the operator is written in a script.
        Call("@@instanceof@@", &result.v, {ObjectValue(function), row.value});
        EXPECT_EQ(KindOf(result.v), KIND_BOOL);
        EXPECT_EQ(result.v.val, row.expected ? 1.0 : 0.0);
    }

    CMethodObject* noHook = Native(nullptr);
    noHook->m_hasInstance = nullptr;
    // Here the instance stays the same and the constructor varies. The last row is a proper
    // function with nothing stored under key 0, so there is no prototype to compare with.
    const struct {
        RValue constructor;
        const char* error;
    } errors[] = {
        {Real(1), "Trying to look for instances of something which isn't an object"},
        {ObjectValue(Struct()), "Trying to find instances of something which isn't a function (2)"},
        {ObjectValue(noHook), "Trying to find instances of something which isn't a function (1)"},
        {ObjectValue(Native(nullptr)), "Left-hand side of instanceof is not an object"},
    };
    for (const auto& row : errors) {
        Owned result;
        EXPECT_EQ(ErrorOf([&] { Call("@@instanceof@@", &result.v, {row.constructor, ObjectValue(instance)}); }),
                  row.error);
    }
}

// An operand that is unset, as for a name that does not exist, raises an error object with name
// and message, not just a text.
TEST_F(ScriptObjectBuiltins, ReferenceErrorsAreThrownAsErrorObjects) {
    Owned result;
    std::string message =
        ErrorOf([&] { Call("@@instanceof@@", &result.v, {ObjectValue(Native(nullptr)), Unset()}); });
    // No interpreter handler takes it: it is raised with the error's members.
    EXPECT_EQ(message.rfind("Unable to find a handler for exception { ", 0), 0u) << message;
    // The members are searched one by one, so their order in the listing does not matter.
    EXPECT_NE(message.find("message : lhs of instanceof does not exist"), std::string::npos) << message;
    EXPECT_NE(message.find("name : ReferenceError"), std::string::npos) << message;

    // Nothing has caught the error, so it stays pending and can be examined here.
    EXPECT_TRUE(g_JSExceptionPending);
    ASSERT_EQ(KindOf(g_JSPendingException), KIND_OBJECT);
    CObjectBase* error = g_JSPendingException.pObj;
    ASSERT_NE(error, nullptr);
    Track(error);
    // The error carries a second object under key 0, its constructor, which has to be released as
    // well.
    Track(error->FindOwnVar(0)->pObj);
    EXPECT_STREQ(error->m_class, "Error");
    EXPECT_EQ(error->m_prototype, g_JSErrorPrototype);
    EXPECT_EQ(Text(*Member(error, "name")), "ReferenceError");

    // The first argument is the right-hand operand, so leaving that one unset changes the message
    // from lhs to rhs.
    message = ErrorOf([&] { Call("@@instanceof@@", &result.v, {Unset(), Real(1)}); });
    EXPECT_NE(message.find("rhs of instanceof does not exist"), std::string::npos) << message;
    // This call made a new error that replaced the pending one, so it needs its own tracking.
    Track(g_JSPendingException.pObj);
    Track(g_JSPendingException.pObj->FindOwnVar(0)->pObj);
}

// Error and constructor point at each other: the error holds the constructor under key 0, and the
// constructor's member leads back to the error.
TEST_F(ScriptObjectBuiltins, CreateErrorBuildsTheMessageNameAndConstructor) {
    CObjectBase* prototype = Struct();
    Owned message("went wrong");
    Owned result;
    JS_CreateError("TypeError", prototype, &result.v, 1, &message.v);
    CObjectBase* error = Track(result.v.pObj);
    EXPECT_STREQ(error->m_class, "Error");
    EXPECT_TRUE(error->IsAlive());
    EXPECT_EQ(error->m_prototype, prototype);
    EXPECT_EQ(Text(*Member(error, "message")), "went wrong");
    EXPECT_EQ(Text(*Member(error, "name")), "TypeError");
    // No script is running in this test, so the call stack is present but empty.
    EXPECT_EQ(Text(*Member(error, "callstack")), "");
    RValue* inner = error->FindOwnVar(0);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->flags, JS_ATTR_METHOD);
    CObjectBase* constructor = Track(inner->pObj);
    EXPECT_EQ(constructor->m_prototype, JS_CreateObjectPrototype());
    EXPECT_EQ(Member(constructor, "constructor")->pObj, error);
    EXPECT_EQ(Member(constructor, "constructor")->flags, JS_ATTR_METHOD);

    Owned empty;
    // Without arguments the message member still exists, as an empty text, and a null prototype is
    // accepted.
    JS_CreateError("Error", nullptr, &empty.v, 0, nullptr);
    Track(empty.v.pObj);
    Track(empty.v.pObj->FindOwnVar(0)->pObj);
    EXPECT_EQ(Text(*Member(empty.v.pObj, "message")), "");
}

// Follows a thrown value when no script handler exists: it is stored as pending and then leaves as
// a native exception whose text describes it.
TEST_F(ScriptObjectBuiltins, ThrowWithoutAHandlerIsRaisedNatively) {
    Owned boom("boom");
    Owned result;
    EXPECT_EQ(ErrorOf([&] { Call("@@throw@@", &result.v, {boom.v}); }),
              "Unable to find a handler for exception boom\n");
    EXPECT_TRUE(g_JSExceptionPending);
    EXPECT_EQ(g_JSUnwinding, 0);
    EXPECT_EQ(g_JSPendingException.pRefString, boom.v.pRefString);  // held with a reference
    // One reference for the test and one for the pending exception, which keeps the text alive
    // after the caller drops it.
    EXPECT_EQ(boom.v.pRefString->m_refCount, 2);

    // A runtime error's exception struct is thrown as the native exception.
    CObjectBase* exception = Struct();
    // The class name together with these members makes the throw rebuild a native exception with
    // message, script and line, without the text about a missing handler.
    exception->m_class = "QBZKCException";
    exception->SetVarString("message", "native message", 0);
    exception->SetVarString("script", "zkc_Script_x", 0);
    exception->SetVarReal("line", 7, 0);
    try {
        Call("@@throw@@", &result.v, {ObjectValue(exception)});
        ADD_FAILURE() << "nothing thrown";
    } catch (const QBZKCException& e) {
        EXPECT_STREQ(e.Message(), "native message");
        EXPECT_STREQ(e.Script(), "zkc_Script_x");
        EXPECT_EQ(e.Line(), 7);
    }

    // A struct with a call stack names it after its text.
    CObjectBase* withStack = Struct();
    // The stack appears twice in the result: once in the listing of members, once on a line of its
    // own after it.
    withStack->SetVarString("callstack", "at top", 0);
    EXPECT_EQ(ErrorOf([&] { Call("@@throw@@", &result.v, {ObjectValue(withStack)}); }),
              "Unable to find a handler for exception { callstack : at top }\nat top\n");

    // The catch end clears the pending flag; a finally end rethrows only while pending.
    Call("@@finish_catch@@", &result.v);
    EXPECT_FALSE(g_JSExceptionPending);
    // With the flag cleared this must return quietly; an exception here would fail the test.
    Call("@@finish_finally@@", &result.v);
    // Setting the flag by hand is enough for a rethrow, since clearing it in the catch end left
    // the stored value in place. The text is therefore that of the last throw.
    g_JSExceptionPending = true;
    EXPECT_EQ(ErrorOf([&] { Call("@@finish_finally@@", &result.v); }),
              "Unable to find a handler for exception { callstack : at top }\nat top\n");
}

// With no interpreter running there is no frame to change, so these calls have to return without
// an error.
TEST_F(ScriptObjectBuiltins, TryHooksNeedAnInterpreterFrame) {
    Owned result;
    Call("@@try_hook@@", &result.v, {Real(8), Real(-1)});
    Call("@@try_unhook@@", &result.v);
    Call("@@CopyStatic@@", &result.v, {Real(FUNCTION_ID_SCRIPT_BASE)});
    EXPECT_EQ(KindOf(result.v), KIND_UNDEFINED);
}

// The negative numbers stand for fixed targets: -1 is self, -2 is other, -5 is the global object,
// and -4 gives null.
TEST_F(ScriptObjectBuiltins, SelfOtherGlobalAndNulls) {
    CObjectBase* self = Struct();
    CObjectBase* other = Struct();
    // The two null functions differ in kind: one gives the null value, the other an object value
    // with a null pointer, which code testing the kind alone takes for an object.
    const struct {
        const char* name;
        std::vector<RValue> args;
        uint32_t kind;
        CObjectBase* object;
    } rows[] = {
        {"@@This@@", {}, KIND_OBJECT, self},
        {"@@Other@@", {}, KIND_OBJECT, other},
        {"@@Global@@", {}, KIND_OBJECT, g_pGlobal},
        {"@@GlobalScope@@", {}, KIND_OBJECT, g_pGlobal},
        {"@@GetInstance@@", {Real(-5)}, KIND_OBJECT, g_pGlobal},
        {"@@Null@@", {}, KIND_NULL, nullptr},
        {"@@NullObject@@", {}, KIND_OBJECT, nullptr},
        {"@@GetInstance@@", {Real(-1)}, KIND_OBJECT, self},
        {"@@GetInstance@@", {Real(-2)}, KIND_OBJECT, other},
        {"@@GetInstance@@", {Real(-4)}, KIND_NULL, nullptr},
    };
    for (const auto& row : rows) {
        Owned result;
        Call(row.name, &result.v, row.args, self, other);
        EXPECT_EQ(KindOf(result.v), row.kind) << row.name;
        // The pointer is compared for object results alone, since the other kinds do not use it.
        if (row.kind == KIND_OBJECT) {
            EXPECT_EQ(result.v.pObj, row.object) << row.name;
        }
    }
    // The same lookup called directly; a missing other does no harm when self is asked for.
    EXPECT_EQ(Instance_ResolveTarget(reinterpret_cast<CInstance*>(self), nullptr, -1),
              reinterpret_cast<CInstance*>(self));
}

TEST_F(ScriptObjectBuiltins, DeleteReleasesItsArgument) {
    Owned text("dropped");
    // The row is called directly here and not through Call, whose copy of the arguments would hide
    // the change made to args[0].
    RValue args[] = {text.v};
    RValue_CopyOwnedPayload(&args[0], &text.v);  // the argument holds its own reference
    Owned result;
    CallBuiltinRow(Index("@@delete@@"), result.v, nullptr, nullptr, 1, args);
    EXPECT_EQ(KindOf(args[0]), KIND_UNDEFINED);
    EXPECT_EQ(KindOf(result.v), KIND_UNDEFINED);
    // The count was 2 with the argument's own reference, so 1 means that exactly that one was
    // released.
    EXPECT_EQ(text.v.pRefString->m_refCount, 1);
}

// The text must not be taken as a format: the percent signs in it would otherwise read arguments
// that do not exist.
TEST_F(ScriptObjectBuiltins, FailAndPrintUseTheTextAsItIs) {
    Owned message("100% %s done");
    // A longer text is cut to the 1023 characters of a runtime error's message.
    const std::string text(2000, 'x');
    Owned longMessage(text.c_str());
    Owned result;
    for (const char* name : {"$FAIL", "$ERROR", "ERROR", "testFailed"}) {
        EXPECT_EQ(ErrorOf([&] { Call(name, &result.v, {message.v}); }), "100% %s done") << name;
        const std::string cut = ErrorOf([&] { Call(name, &result.v, {longMessage.v}); });
        EXPECT_EQ(cut.size(), 1023u) << name;
        // The cut text must be the beginning of the original, not merely have the right length.
        EXPECT_EQ(text.compare(0, cut.size(), cut), 0) << name;
    }
    // Printing raises nothing, for which ErrorOf gives an empty text.
    EXPECT_EQ(ErrorOf([&] { Call("$PRINT", &result.v, {message.v}); }), "");
}

// Does nothing when called; the tests compare its method objects by address.
void Handler(RValue&, CInstance*, CInstance*, int, RValue*) {}

// Setting a handler returns the one before it and moves the root entry along, so the current
// handler cannot be collected and a replaced one can.
TEST_F(ScriptObjectBuiltins, TheUnhandledExceptionHandlerIsKeptAsARoot) {
    RValue first = ObjectValue(Native(Handler));
    RValue second = ObjectValue(Native(Handler));
    Owned result;
    Call("exception_unhandled_handler", &result.v, {first});
    EXPECT_EQ(KindOf(result.v), KIND_UNSET);
    EXPECT_TRUE(IsRoot(first));

    Owned previous;
    Call("exception_unhandled_handler", &previous.v, {second});
    EXPECT_EQ(previous.v.pObj, first.pObj);
    EXPECT_FALSE(IsRoot(first));
    EXPECT_TRUE(IsRoot(second));
    EXPECT_EQ(JS_GetUnhandledExceptionHandler()->pObj, second.pObj);

    // A built-in index becomes a method; undefined clears the handler.
    Owned byIndex;
    // Row 0 is wrapped in a new method object. The test did not create it, so it is tracked below
    // through the stored handler.
    Call("exception_unhandled_handler", &byIndex.v, {Real(0)});
    EXPECT_FALSE(IsRoot(second));
    const RValue* handler = JS_GetUnhandledExceptionHandler();
    ASSERT_TRUE(JS_IsCallable(handler));
    Track(handler->pObj);
    EXPECT_TRUE(IsRoot(*handler));
    // Copied before clearing, because the pointer refers to the live handler, which the next call
    // overwrites.
    RValue method = *handler;
    Owned cleared;
    Call("exception_unhandled_handler", &cleared.v, {Undefined()});
    EXPECT_EQ(cleared.v.pObj, method.pObj);
    EXPECT_EQ(KindOf(*JS_GetUnhandledExceptionHandler()), KIND_UNDEFINED);
    EXPECT_FALSE(IsRoot(method));
    // With the handler cleared nothing may stay behind in the set, which was empty when the test
    // began.
    EXPECT_EQ(g_pGCRootSet->m_set->m_numUsed, 0);
}

TEST_F(ScriptObjectBuiltins, TheUnhandledExceptionHandlerMustBeCallable) {
    Owned text("name");
    // Numbers are taken as function indices and fail when nothing is found there: 5000 lies far
    // beyond the 27 registered rows, and 100000 is the first script id. Other values fail as not
    // callable, and an array is a kind the check itself does not handle.
    const struct {
        RValue value;
        const char* error;
    } rows[] = {
        {Real(-1), "attempting to call invalid function with script index -1"},
        {Real(FUNCTION_ID_SCRIPT_BASE), "attempting to call invalid function with script index 100000"},
        {Bits(KIND_INT32, 5000), "attempting to call invalid function with script index 5000"},
        {text.v, "argument needs to be callable"},
        {Null(), "argument needs to be callable"},
        {Unset(), "argument needs to be callable"},
        {ObjectValue(Struct()), "argument needs to be callable"},
        {Bits(KIND_ARRAY), "unhandled type for JS_IsCallable 2"},
    };
    for (const auto& row : rows) {
        Owned result;
        EXPECT_EQ(ErrorOf([&] { Call("exception_unhandled_handler", &result.v, {row.value}); }), row.error);
    }
    // With errors silenced the same bad argument raises no exception and sets the failure flag,
    // which is cleared first so that the change is visible.
    g_SilentErrors = 1;
    g_EvaluationFailed = 0;
    Owned result;
    Call("exception_unhandled_handler", &result.v, {Bits(KIND_ARRAY)});
    EXPECT_EQ(g_EvaluationFailed, 1);
    // None of the refused values was stored, so the handler is still as unset as at the start.
    EXPECT_EQ(KindOf(*JS_GetUnhandledExceptionHandler()), KIND_UNSET);
}

}  // namespace
