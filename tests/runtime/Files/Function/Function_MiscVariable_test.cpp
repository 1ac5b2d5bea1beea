/*
 * Checks the built-ins that clone values and reach variables by name, on structs, globals and
 * prototypes. Most tests build objects with the fixture, call a built-in by name and then look at
 * the object's own cells, so both the answer and the stored state are compared. Some clone tests
 * call the function directly, because they need to compare array pointers. Objects made here or
 * returned by a call must enter the fixture's set, which frees them when the test ends. Member
 * names resolve to slot numbers, and the hash built-ins expose these numbers.
 */
#include "Function/Function_MiscVariable.h"

#include "runtime/Files/Function/Function_MiscTest.h"

#include "Code/Code_MainArray.h"
#include "Instance/ScriptObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using fntest::A;
using misctest::MiscBuiltins;
using fntest::Show;

namespace {

using testvalues::rv::Number;
using testvalues::rv::ObjectValue;

// Filled by LogMember, which as a plain function has nowhere else to keep its record. A test
// clears it before use.
std::vector<std::string> g_Visited;

// A callback of struct_foreach: logs "name=value".
void LogMember(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // A missing value is logged as a question mark, so a callback given only the name shows up in
    // the comparison and doesn't read past the arguments.
    g_Visited.push_back(std::string(args[0].pRefString->m_text) + "=" +
                        (argc > 1 ? fntest::Show(args[1]) : "?"));
}

// Its address alone matters: the method test compares it to see that a copied method keeps its
// native function.
void Nothing(RValue&, CInstance*, CInstance*, int, RValue*) {}

}  // namespace

// ---------------------------------------------------------------------------
// variable_clone

TEST_F(MiscBuiltins, CloneOfAStructThatHoldsItselfHoldsTheClone) {
    CObjectBase* source = New();
    // Makes a cycle. A copy that followed members without remembering what it had already cloned
    // would never finish.
    SetMember(source, "me", ObjectValue(source));
    SetMember(source, "n", Number(5));
    RValue& clone = CallNamed("variable_clone", {Obj(source)});
    Adopt(clone);
    ASSERT_EQ(KindOf(clone), KIND_OBJECT);
    CObjectBase* copy = clone.pObj;
    EXPECT_NE(copy, source);
    ASSERT_NE(Member(copy, "me"), nullptr);
    // The inner reference has to lead to the new struct; pointing at the source would tie the
    // clone to the original.
    EXPECT_EQ(Member(copy, "me")->pObj, copy);
    EXPECT_EQ(Show(*Member(copy, "n")), "5");
    EXPECT_EQ(Member(source, "me")->pObj, source);
}

TEST_F(MiscBuiltins, CloneDepthDecidesHowFarArraysAreCopied) {
    RValue* source = Make(A::Arr({A::Arr({1, 2}), 3}));
    // Kept as a bare pointer, because identity decides here: a shared and a copied inner array
    // both print as [1,2].
    RValueArray* inner = source->pArray->m_pArray[0].pArray;

    // Depth 1 copies the outer array and shares what is inside it. Without a depth the inner array
    // is copied too, and a negative depth such as -3 copies nothing and hands back the very same
    // array.
    RValue args[2] = {*source, Number(1)};
    RValue& one = CallOn(F_VariableClone, args, 2);
    ASSERT_EQ(KindOf(one), KIND_ARRAY);
    EXPECT_NE(one.pArray, source->pArray);
    EXPECT_EQ(one.pArray->m_pArray[0].pArray, inner);
    EXPECT_EQ(Show(one), "[[1,2],3]");

    RValue& deep = CallOn(F_VariableClone, source, 1);
    EXPECT_NE(deep.pArray->m_pArray[0].pArray, inner);
    EXPECT_EQ(Show(deep), "[[1,2],3]");

    RValue none[2] = {*source, Number(-3)};
    EXPECT_EQ(CallOn(F_VariableClone, none, 2).pArray, source->pArray);
}

TEST_F(MiscBuiltins, ArraysMetTwiceAreCopiedOnce) {
    RValue* shared = Make(A::Arr({7}));
    // Both elements refer to one inner array. The clone must keep that sharing, so a write through
    // one of its elements is seen through the other, yet it must not share with the source.
    RValueArray* outer = Array_New(2);
    RValue_Copy(&outer->m_pArray[0], shared);
    RValue_Copy(&outer->m_pArray[1], shared);
    RValue* source = Keep(testvalues::rv::ArrayValue(outer));
    RValue& clone = CallOn(F_VariableClone, source, 1);
    ASSERT_EQ(KindOf(clone), KIND_ARRAY);
    EXPECT_NE(clone.pArray->m_pArray[0].pArray, shared->pArray);
    EXPECT_EQ(clone.pArray->m_pArray[0].pArray, clone.pArray->m_pArray[1].pArray);
}

TEST_F(MiscBuiltins, AMethodBoundToTheClonedStructIsBoundToTheClone) {
    CObjectBase* source = New();
    CObjectBase* stranger = New();
    CMethodObject* own = JS_CreateNativeFunction(Nothing, 0, false);
    CMethodObject* foreign = JS_CreateNativeFunction(Nothing, 0, false);
    made.insert(own);
    made.insert(foreign);
    // One method is bound to the struct being cloned, the other to an unrelated one. Only the
    // first is rebound to the clone; the second keeps its stranger.
    own->m_boundSelf = ObjectValue(source);
    foreign->m_boundSelf = ObjectValue(stranger);
    SetMember(source, "own", ObjectValue(own));
    SetMember(source, "foreign", ObjectValue(foreign));

    RValue& clone = CallNamed("variable_clone", {Obj(source)});
    Adopt(clone);
    CObjectBase* copy = clone.pObj;
    auto* ownCopy = static_cast<CMethodObject*>(Member(copy, "own")->pObj);
    auto* foreignCopy = static_cast<CMethodObject*>(Member(copy, "foreign")->pObj);
    // Adopt took in the clone itself but not what its members refer to, so the copied methods are
    // added by hand.
    made.insert(ownCopy);
    made.insert(foreignCopy);
    EXPECT_NE(ownCopy, own);
    EXPECT_EQ(ownCopy->m_boundSelf.pObj, copy);
    EXPECT_EQ(ownCopy->m_native, &Nothing);
    EXPECT_EQ(foreignCopy->m_boundSelf.pObj, stranger);
    // Rebinding happens on the copy; the source's method still belongs to the source.
    EXPECT_EQ(own->m_boundSelf.pObj, source);
}

TEST_F(MiscBuiltins, CloneRefusesStaticStructuresAndUnsetValues) {
    CObjectBase* statics = New(OBJECT_KIND_PROTOTYPE);
    EXPECT_EQ(RunNamed("variable_clone", {Obj(statics)}), "error: variable_clone(): Unable to clone a static structure");
    statics->m_objectKind = OBJECT_KIND_STRUCT;  // freed as the test's other objects
    // An unset value raises an error, a string comes back as it is, and a kind with no copy of its
    // own, here a vector, answers undefined.
    EXPECT_EQ(RunNamed("variable_clone", {A::Kind(KIND_UNSET)}), "error: STRING argument is unset");
    EXPECT_EQ(RunNamed("variable_clone", {"text"}), "'text'");
    EXPECT_EQ(RunNamed("variable_clone", {A::Kind(KIND_VEC3)}), "undefined");
}

// ---------------------------------------------------------------------------
// Structs and instances by name

TEST_F(MiscBuiltins, StructMembersAreSetReadTestedCountedListedAndRemoved) {
    // The struct_, variable_struct_ and variable_instance_ names work on the same members, so the
    // calls are mixed on purpose: a value set under one name is read under another.
    CObjectBase* s = New();
    CallNamed("struct_set", {Obj(s), "alpha", 1});
    CallNamed("variable_struct_set", {Obj(s), "beta", "two"});
    EXPECT_EQ(RunNamed("struct_get", {Obj(s), "alpha"}), "1");
    EXPECT_EQ(RunNamed("variable_instance_get", {Obj(s), "beta"}), "'two'");
    EXPECT_EQ(RunNamed("struct_get", {Obj(s), "never_named_here"}), "undefined");
    EXPECT_EQ(RunNamed("struct_exists", {Obj(s), "alpha"}), "true");
    EXPECT_EQ(RunNamed("variable_struct_exists", {Obj(s), "gamma"}), "false");
    EXPECT_EQ(RunNamed("struct_names_count", {Obj(s)}), "2");
    std::string names = RunNamed("struct_get_names", {Obj(s)});
    // The order of the names isn't promised, so both are accepted.
    EXPECT_TRUE(names == "['alpha','beta']" || names == "['beta','alpha']") << names;

    CallNamed("struct_remove", {Obj(s), "alpha"});
    EXPECT_EQ(RunNamed("struct_exists", {Obj(s), "alpha"}), "false");
    EXPECT_EQ(RunNamed("variable_struct_names_count", {Obj(s)}), "1");
    // Removing a name the struct doesn't have is quietly ignored, and the count stays at 1.
    CallNamed("struct_remove", {Obj(s), "not_a_member"});
    EXPECT_EQ(RunNamed("struct_names_count", {Obj(s)}), "1");

    // Nothing designated: -1 and an empty array.
    EXPECT_EQ(RunNamed("variable_instance_names_count", {123456}), "-1");
    EXPECT_EQ(RunNamed("variable_instance_get_names", {123456}), "[]");
    EXPECT_EQ(RunNamed("variable_instance_exists", {123456, "alpha"}), "false");
}

TEST_F(MiscBuiltins, AMemberOfThePrototypeExistsAndReads) {
    CObjectBase* base = New();
    CObjectBase* s = New();
    CObjectBase::SetPrototype(s, base);
    SetMember(base, "shared", Number(9));
    EXPECT_EQ(RunNamed("struct_exists", {Obj(s), "shared"}), "true");
    EXPECT_EQ(RunNamed("struct_get", {Obj(s), "shared"}), "9");
    // Existence and reading follow the prototype, but the count covers the struct's own members
    // only.
    EXPECT_EQ(RunNamed("struct_names_count", {Obj(s)}), "0");
}

TEST_F(MiscBuiltins, SetNamesAreChecked) {
    CObjectBase* s = New();
    // The texts differ by built-in: the set and post forms put variable_struct_set in front of the
    // empty-name message, the pre form doesn't. The message for names that begin with @@ has no
    // prefix in either row.
    struct Row {
        const char* builtin;
        const char* name;
        const char* message;
    } rows[] = {
        {"variable_struct_set", "", "variable_struct_set: illegal to use empty names"},
        {"struct_set", "@@x", "illegal to use internal names (names that start with @@)"},
        {"variable_struct_set_post", "", "variable_struct_set: illegal to use empty names"},
        {"variable_struct_set_pre", "", "illegal to use empty names"},
        {"variable_struct_set_pre", "@@y", "illegal to use internal names (names that start with @@)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RunNamed(row.builtin, {Obj(s), row.name, 1}), std::string("error: ") + row.message)
            << row.builtin << " '" << row.name << "'";
}

// Starting from 3, the post form stores 4 and answers 3, then the pre form stores 5 and answers 5.
TEST_F(MiscBuiltins, SetPostAnswersTheOldValueAndSetPreTheNewOne) {
    CObjectBase* s = New();
    SetMember(s, "count", Number(3));
    EXPECT_EQ(RunNamed("variable_struct_set_post", {Obj(s), "count", 4}), "3");
    EXPECT_EQ(RunNamed("variable_struct_set_pre", {Obj(s), "count", 5}), "5");
    EXPECT_EQ(Show(*Member(s, "count")), "5");
    // A new member's old value is its unset cell, handed back as it is.
    EXPECT_EQ(KindOf(CallNamed("variable_struct_set_post", {Obj(s), "fresh_post_member", 1})), KIND_UNSET);
    // The call before stored 1 in the new cell, so now there is an old value to answer.
    EXPECT_EQ(RunNamed("variable_struct_set_post", {Obj(s), "fresh_post_member", 2}), "1");
}

// Counts of getter and setter runs, set back to 0 by the test before its first call.
int g_PropertyReads = 0, g_PropertyWrites = 0;
RValue& CountRead(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    ++g_PropertyReads;
    return result;
}
RValue& CountWrite(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    ++g_PropertyWrites;
    return result;
}

// The pre form only writes: a property's getter does not run.
TEST_F(MiscBuiltins, SetPreWritesWithoutReadingTheOldValue) {
    // The property sits on the fixture's own global object, which is freed after the test, so it
    // doesn't reach the real one.
    g_pGlobal->AddNativeMethod("pre_property", true, CountRead, CountWrite, 0);
    g_PropertyReads = g_PropertyWrites = 0;
    EXPECT_EQ(RunNamed("variable_struct_set_pre", {Obj(g_pGlobal), "pre_property", 5}), "5");
    EXPECT_EQ(g_PropertyWrites, 1);
    EXPECT_EQ(g_PropertyReads, 0);
    CallNamed("variable_struct_set_post", {Obj(g_pGlobal), "pre_property", 6});
    // The post form needs the old value, so it runs the getter once and adds the second write.
    EXPECT_EQ(g_PropertyReads, 1);
    EXPECT_EQ(g_PropertyWrites, 2);
}

TEST_F(MiscBuiltins, HashesNameSlotsAndReachMembers) {
    // An internal name gets no hash but -1. For an ordinary name the hash is the slot number
    // itself, held as a number, and lies at or above VARIABLE_SLOT_USER.
    EXPECT_EQ(RunNamed("variable_get_hash", {"@@Dispose@@"}), "-1");
    RValue& hash = CallNamed("variable_get_hash", {"hashed_member"});
    ASSERT_EQ(KindOf(hash), KIND_NUMBER);
    EXPECT_GE(hash.val, VARIABLE_SLOT_USER);
    EXPECT_EQ(hash.val, Slot("hashed_member"));

    CObjectBase* s = New();
    CallNamed("struct_set_from_hash", {Obj(s), hash.val, "v"});
    EXPECT_EQ(RunNamed("struct_get", {Obj(s), "hashed_member"}), "'v'");
    EXPECT_EQ(RunNamed("struct_get_from_hash", {Obj(s), hash.val}), "'v'");
    // The slot exists but this struct has no cell for it, which reads as undefined; compare the
    // unset cell below.
    EXPECT_EQ(RunNamed("struct_get_from_hash", {Obj(s), Slot("other_hashed")}), "undefined");
    // A member whose cell exists but is unset reads back unset.
    s->GetOwnVar(Slot("unset_hashed"));
    EXPECT_EQ(KindOf(CallNamed("struct_get_from_hash", {Obj(s), Slot("unset_hashed")})), KIND_UNSET);
}

// ---------------------------------------------------------------------------
// Globals

TEST_F(MiscBuiltins, GlobalVariablesAreSetTestedAndRead) {
    EXPECT_EQ(RunNamed("variable_global_exists", {"global_score_here"}), "false");
    EXPECT_EQ(RunNamed("variable_global_get", {"global_score_here"}), "undefined");
    CallNamed("variable_global_set", {"global_score_here", 42});
    EXPECT_EQ(RunNamed("variable_global_exists", {"global_score_here"}), "true");
    EXPECT_EQ(RunNamed("variable_global_get", {"global_score_here"}), "42");
    // Looks past the built-ins into the global object, where the value must sit under the slot of
    // its name.
    EXPECT_EQ(Show(*g_pGlobal->FindOwnVar(Slot("global_score_here"))), "42");
}

// ---------------------------------------------------------------------------
// struct_foreach

TEST_F(MiscBuiltins, ForeachVisitsEveryMemberWithNameAndValue) {
    CObjectBase* s = New();
    SetMember(s, "a", Number(1));
    SetMember(s, "b", Number(2));
    CMethodObject* callback = JS_CreateNativeFunction(LogMember, 2, false);
    made.insert(callback);
    g_Visited.clear();
    EXPECT_EQ(RunNamed("struct_foreach", {Obj(s), Obj(callback)}), "undefined");
    // Members may be visited in a different order than they were set, so the log is sorted before
    // it is compared.
    std::sort(g_Visited.begin(), g_Visited.end());
    EXPECT_EQ(g_Visited, (std::vector<std::string>{"a=1", "b=2"}));

    // A number is refused as the first argument, before the callback is run.
    EXPECT_EQ(RunNamed("struct_foreach", {3, Obj(callback)}),
              "error: struct_foreach :: argument 0 should be of type struct");
}

// ---------------------------------------------------------------------------
// Statics

TEST_F(MiscBuiltins, StaticsAreReadAndSetWithoutLoops) {
    CObjectBase* base = New();
    CObjectBase* child = New();
    CallNamed("static_set", {Obj(child), Obj(base)});
    // The statics of a struct are its prototype, so static_set writes that link and static_get
    // returns the same object, not a copy.
    EXPECT_EQ(child->m_prototype, base);
    RValue& got = CallNamed("static_get", {Obj(child)});
    ASSERT_EQ(KindOf(got), KIND_OBJECT);
    EXPECT_EQ(got.pObj, base);

    // The child already leads to base, so linking base to the child would close a ring that a
    // prototype lookup could never leave.
    EXPECT_EQ(RunNamed("static_set", {Obj(base), Obj(child)}),
              "error: static_set :: infinite loop detected, unable to set");
    // The refusal comes before the link is written, so base still has no prototype.
    EXPECT_EQ(base->m_prototype, nullptr);
    // The shortest ring, an object as its own prototype, is refused in the same way.
    EXPECT_EQ(RunNamed("static_set", {Obj(base), Obj(base)}),
              "error: static_set :: infinite loop detected, unable to set");
    // A value that is no struct has no statics, which gives undefined and not an error.
    EXPECT_EQ(RunNamed("static_get", {99}), "undefined");
}
