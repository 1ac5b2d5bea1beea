/*
 * Exercises native and compiled function objects, the shared object prototype, and the
 * callability, same-value and instance checks. Two recorder callbacks, one for each calling form,
 * store what they receive in the global g_seen and answer a number derived from argc, so a test
 * makes a call and then reads g_seen to see which self, other and arguments arrived. Another
 * callback raises an error, to show what an exception leaves on the context stack. g_seen keeps
 * its contents until the next recorded call, so its checks must directly follow the call they are
 * about.
 */
#include "ScriptObjectTestSupport.h"

#include "Script/Script_Main.h"

#include <cmath>
#include <limits>

namespace {

using namespace sotest;

struct ScriptObjectCalls : ScriptObjects {};

// The pointers own nothing and are compared by identity. The arguments are copied out as doubles,
// so they can be checked after the call has returned.
struct Seen {
    CObjectBase* self = nullptr;
    CObjectBase* other = nullptr;
    std::vector<double> args;
};
Seen g_seen;

// The native form gets its arguments as one contiguous array. Answering argc lets the caller's
// result confirm the count.
void Record(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    g_seen.self = reinterpret_cast<CObjectBase*>(self);
    g_seen.other = reinterpret_cast<CObjectBase*>(other);
    // Without the clear, arguments of earlier calls would pile up in front of the new ones.
    g_seen.args.clear();
    // Reads the real field without looking at the kind, so arguments must be reals. With argc 0
    // args is not touched and may be null.
    for (int i = 0; i < argc; ++i) g_seen.args.push_back(args[i].val);
    result = Real(argc);
}

// The compiled form gets an array of pointers and also returns the result by reference. The offset
// of 100 tells the two recorders apart: one argument gives 101 here and 1 from Record.
RValue& RecordCompiled(CInstance* self, CInstance* other, RValue& result, int32_t argc, RValue** args) {
    g_seen.self = reinterpret_cast<CObjectBase*>(self);
    g_seen.other = reinterpret_cast<CObjectBase*>(other);
    g_seen.args.clear();
    for (int i = 0; i < argc; ++i) g_seen.args.push_back(args[i]->val);
    result = Real(100 + argc);
    return result;
}

// Leaves the result unwritten; the formatted text "raised 7" is what the tests compare.
void Raise(RValue&, CInstance*, CInstance*, int, RValue*) { RuntimeError_Printf("raised %d", 7); }

TEST_F(ScriptObjectCalls, NativeFunctionObjectsCarryTheirFields) {
    CMethodObject* plain = Native(Record, 2);
    EXPECT_EQ(plain->m_objectKind, OBJECT_KIND_METHOD);
    EXPECT_STREQ(plain->m_class, "Function");
    EXPECT_TRUE(plain->IsAlive());
    EXPECT_EQ(plain->m_prototype, Method_GetPrototype());
    EXPECT_EQ(plain->m_native, Record);
    EXPECT_EQ(plain->m_getOwnProperty, JS_DefaultGetOwnProperty);
    EXPECT_EQ(plain->m_deleteProperty, JS_DefaultDeleteProperty);
    EXPECT_EQ(plain->m_defineOwnProperty, JS_DefaultDefineOwnProperty);
    EXPECT_EQ(plain->m_hasInstance, JS_OrdinaryHasInstance);
    EXPECT_EQ(plain->m_construct, nullptr);
    RValue* length = Member(plain, "length");
    ASSERT_NE(length, nullptr);
    // The count given to Native shows up as the "length" member.
    EXPECT_EQ(length->val, 2);
    EXPECT_EQ(length->flags, 0u);
    // The third argument asks for a constructor; the plain function above has a null m_construct.
    EXPECT_EQ(Native(Record, 0, true)->m_construct, JS_ConstructObject);
}

TEST_F(ScriptObjectCalls, TheObjectPrototypeIsSharedAndPrintsStructs) {
    CObjectBase* prototype = JS_CreateObjectPrototype();
    EXPECT_EQ(JS_CreateObjectPrototype(), prototype);
    EXPECT_EQ(prototype->m_objectKind, OBJECT_KIND_PROTOTYPE);
    EXPECT_STREQ(prototype->m_class, "Object");
    // A null prototype ends the chain here, so a walk up from a struct stops at this object.
    EXPECT_EQ(prototype->m_prototype, nullptr);
    RValue* toString = Member(prototype, "toString");
    ASSERT_NE(toString, nullptr);
    EXPECT_EQ(toString->flags, JS_ATTR_METHOD);
    ASSERT_TRUE(JS_IsCallable(toString));
    EXPECT_EQ(static_cast<CMethodObject*>(toString->pObj)->m_native, JS_Object_ToString);

    CObjectBase* object = Struct();
    EXPECT_EQ(object->m_prototype, prototype);
    EXPECT_STREQ(object->m_class, "Object");
    object->SetVarReal("shown", 1.5, JS_ATTR_ALL);
    // The members print in the value text form: reals with two decimals at the top level.
    Owned text;
    // The struct is given no "toString" of its own, so the conversion relies on the one found on
    // the prototype.
    RValue objectValue = ObjectValue(object);
    EXPECT_EQ(JS_ToString(&text.v, &objectValue), JS_OK);
    EXPECT_EQ(Text(text.v), "{ shown : 1.50 }");
}

TEST_F(ScriptObjectCalls, FunctionObjectsRunWithSelfOtherAndArguments) {
    CObjectBase* self = Struct();
    CObjectBase* other = Struct();
    CObjectBase* bound = Struct();
    RValue args[] = {Real(1), Real(2)};
    auto* selfI = reinterpret_cast<CInstance*>(self);
    auto* otherI = reinterpret_cast<CInstance*>(other);

    CMethodObject* native = Native(Record);
    Owned result;
    EXPECT_EQ(JS_CallFunctionObject(selfI, otherI, &result.v, native, 2, args), JS_OK);
    EXPECT_EQ(result.v.val, 2);
    EXPECT_EQ(g_seen.self, self);
    EXPECT_EQ(g_seen.other, other);
    EXPECT_EQ(g_seen.args, (std::vector<double>{1, 2}));

    // With no native callback the compiled one has to run, which the result 100 + 1 confirms.
    CMethodObject* compiled = Native(nullptr);
    compiled->m_compiled = RecordCompiled;
    compiled->m_boundSelf = ObjectValue(bound);  // a bound self replaces self
    EXPECT_EQ(JS_CallFunctionObject(selfI, otherI, &result.v, compiled, 1, args), JS_OK);
    EXPECT_EQ(result.v.val, 101);
    EXPECT_EQ(g_seen.self, bound);
    EXPECT_EQ(g_seen.other, other);
    EXPECT_EQ(g_seen.args, std::vector<double>{1});

    RValue function = ObjectValue(native);
    // This form takes no other, and self is passed in both roles.
    EXPECT_EQ(JS_CallFunctionValue(selfI, &result.v, &function, 0, nullptr), JS_OK);
    EXPECT_EQ(g_seen.other, self);
    EXPECT_EQ(JS_CallFunctionValueWithOther(selfI, otherI, &result.v, &function, 0, nullptr), JS_OK);
    EXPECT_EQ(g_seen.other, other);
    // A number, a plain struct, a null object reference and undefined are refused with a return
    // code, not with a raised error.
    const RValue notFunctions[] = {Real(1), ObjectValue(self), ObjectValue(nullptr), Undefined()};
    for (const RValue& value : notFunctions) {
        EXPECT_EQ(JS_CallFunctionValue(selfI, &result.v, &value, 0, nullptr), JS_FAILED);
        EXPECT_EQ(JS_CallFunctionValueWithOther(selfI, otherI, &result.v, &value, 0, nullptr), JS_FAILED);
    }
}

TEST_F(ScriptObjectCalls, AnExceptionLeavesTheCallWithEveryGuardUndone) {
    CObjectBase* self = Struct();
    CMethodObject* raising = Native(Raise);
    Owned result;
    EXPECT_EQ(ErrorOf([&] {
                  JS_CallFunctionObject(reinterpret_cast<CInstance*>(self), nullptr, &result.v, raising, 0, nullptr);
              }),
              "raised 7");
    // An entry left on the stack here would mean the exception skipped the cleanup of the call.
    EXPECT_EQ(GCContext_Top(), nullptr);
    // The same through a conversion that calls "valueOf".
    RValue method = ObjectValue(raising, JS_ATTR_METHOD);
    ASSERT_EQ(JS_DefaultDefineOwnProperty(self, "valueOf", &method, false), 1);
    RValue selfValue = ObjectValue(self);
    // The exception now crosses two layers, the call and the conversion around it.
    EXPECT_EQ(ErrorOf([&] { JS_ToNumber(&result.v, &selfValue, false); }), "raised 7");
    EXPECT_EQ(GCContext_Top(), nullptr);
}

TEST_F(ScriptObjectCalls, CallabilityAndSameValue) {
    CObjectBase* object = Struct();
    CMethodObject* function = Native(Record);
    Owned text("f");
    const struct {
        RValue value;
        bool callable;
    } callables[] = {
        {Real(1), false},  {text.v, false}, {Undefined(), false}, {Bits(KIND_INT32, 1), false},
        {Null(), false},   {Bool(true), false},   {Unset(), false},     {ObjectValue(object), false},
        {ObjectValue(nullptr), false}, {ObjectValue(function), true},
    };
    for (const auto& row : callables) EXPECT_EQ(JS_IsCallable(&row.value), row.callable);
    // An array is not answered with false like the kinds above: it raises, and the message ends in
    // the kind number.
    RValue array = Bits(KIND_ARRAY);
    EXPECT_EQ(ErrorOf([&] { JS_IsCallable(&array); }), "unhandled type for JS_IsCallable 2");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // a and b are built separately from equal text, so their row tests equality of contents.
    Owned a("text");
    Owned b("text");
    Owned c("other");
    const struct {
        RValue left;
        RValue right;
        bool same;
    } rows[] = {
        {Real(1), Real(1), true},
        {Real(nan), Real(nan), false},
        {Real(1), Bits(KIND_INT32, 1), false},  // kinds differ
        {Bits(KIND_INT32, 4), Bits(KIND_INT32, 4), true},
        {Bits(KIND_INT64, 1ll << 40), Bits(KIND_INT64, 1ll << 40), true},
        {a.v, b.v, true},
        {a.v, c.v, false},
        {Undefined(), Undefined(), true},
        {Null(), Null(), true},
        {Bool(true), Bool(true), false},  // bools are not among the compared kinds
        {Bool(true), Bool(false), false},
        {ObjectValue(object), ObjectValue(object), true},
        {ObjectValue(object), ObjectValue(function), false},
        {Bits(KIND_ARRAY, 8), Bits(KIND_ARRAY, 8), false},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(JS_SameValue(&rows[i].left, &rows[i].right), rows[i].same) << "row " << i;
}

TEST_F(ScriptObjectCalls, OrdinaryHasInstanceFollowsTheValuesPrototypeChain) {
    CMethodObject* function = Native(Record);
    CObjectBase* prototype = Struct();
    CObjectBase* direct = Struct();
    CObjectBase* indirect = Struct();
    // Builds the chain indirect, direct, prototype, so the walk needs one step for direct and two
    // for indirect.
    direct->m_prototype = prototype;
    indirect->m_prototype = direct;
    RValue directValue = ObjectValue(direct);
    RValue indirectValue = ObjectValue(indirect);
    RValue prototypeValue = ObjectValue(prototype);
    RValue number = Real(1);

    EXPECT_EQ(JS_OrdinaryHasInstance(function, &directValue), 2);  // no prototype object yet
    // A value that is no object answers 0 even while the function still lacks a prototype object,
    // so that check comes first.
    EXPECT_EQ(JS_OrdinaryHasInstance(function, &number), 0);
    *function->GetOwnVar(0) = ObjectValue(prototype);
    // The function's own slot 0 is where the check finds the prototype object; filling it turns
    // the earlier 2 into 1.
    EXPECT_EQ(JS_OrdinaryHasInstance(function, &directValue), 1);
    EXPECT_EQ(JS_OrdinaryHasInstance(function, &indirectValue), 1);
    // The walk starts at the value's prototype, not at the value, so the prototype object is no
    // instance of its own function.
    EXPECT_EQ(JS_OrdinaryHasInstance(function, &prototypeValue), 0);
}

TEST_F(ScriptObjectCalls, ConstructedObjectsAreStructsWithTheObjectPrototype) {
    // Starting from a real shows that construction replaces both the kind and the payload.
    Owned result(Real(3));
    JS_ConstructObject(&result.v);
    CObjectBase* object = Track(result.v.pObj);
    ASSERT_EQ(KindOf(result.v), KIND_OBJECT);
    EXPECT_EQ(object->m_objectKind, OBJECT_KIND_STRUCT);
    EXPECT_EQ(object->m_prototype, JS_CreateObjectPrototype());
    EXPECT_STREQ(object->m_class, "Object");
    EXPECT_TRUE(object->IsAlive());
    EXPECT_EQ(object->m_getOwnProperty, JS_DefaultGetOwnProperty);
}

}  // namespace
