/*
 * Checks the text a value gets when it is appended to a string builder, for structs above all. The
 * tests build objects, pass them through TextOf and compare the whole string, so spacing, quoting
 * and member order all count. The fixture remakes the shared prototypes before each test and frees
 * what Struct() made afterwards; functions and bare objects made elsewhere are freed by the test
 * that made them. Where more than one of an object's members prints, PlaceNames must run before
 * the first of them is set, because the order follows the slots their names received.
 */
#include "Instance/ScriptObject.h"

#include "Code/Code_Main.h"
#include "Code/Code_MainObject.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_Struct.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using testvalues::rv::Number;
using testvalues::rv::ObjectValue;

// A builder that received nothing may have no buffer at all, so a null m_text reads as an empty
// string. The text is copied before the builder is freed, since m_text belongs to it.
std::string TextOf(const RValue& value) {
    StringBuilder builder;
    StringBuilder_AppendValue(&builder, &value);
    std::string text = builder.m_text ? builder.m_text : "";
    StringBuilder_Free(&builder);
    return text;
}

// Plain structs made as built-ins make them, freed at the end of each test.
struct StructText : ::testing::Test {
    // Holds each struct once, in creation order, however the structs refer to one another, so a
    // cycle between them cannot lead to a second free.
    std::vector<CObjectBase*> made;
    // The shared prototypes are made anew under the current name map (a
    // test may have started a new one since they were made).
    void SetUp() override {
        JS_ForgetObjectPrototype();
        Method_ForgetPrototype();
        Struct_ForgetPrototype();
    }
    CObjectBase* Struct() {
        RValue value = ObjectValue(CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false));
        InitPlainStruct(&value);
        made.push_back(value.pObj);
        return value.pObj;
    }
    void TearDown() override {
        for (auto it = made.rbegin(); it != made.rend(); ++it) GC_FreeObject(*it, 0);
    }
    // Members print in member-map order, which follows the slot ids modulo
    // the map size: the names get consecutive new slots from a multiple of 8
    // on, whatever names the process registered before.
    static void PlaceNames(std::initializer_list<const char*> names) {
        // Static, so filler names do not repeat from one test to the next; a known name would get
        // its old slot back and move nothing on.
        static int fillers = 0;
        for (;;) {
            std::string filler = "textFiller" + std::to_string(fillers++);
            // With ids handed out one after another, one in eight fillers meets this condition, so
            // the loop ends soon.
            if ((Variable_GetOrAddSlot(nullptr, filler.c_str()) + 2) % 8 == 0) break;
        }
        // The list order becomes the print order, provided the names are new to the process: a
        // name registered earlier keeps its old slot.
        for (const char* name : names) Variable_GetOrAddSlot(nullptr, name);
    }
};

TEST_F(StructText, PlainStructsPrintTheirMembers) {
    PlaceNames({"textA", "textB", "textC"});
    CObjectBase* object = Struct();
    EXPECT_STREQ(object->m_class, "Object");
    ASSERT_NE(object->m_prototype, nullptr);
    EXPECT_STREQ(object->m_prototype->m_class, "___struct___");
    EXPECT_EQ(TextOf(ObjectValue(object)), "{  }");

    object->SetVarReal("textA", 1, 0);
    object->SetVarString("textB", "two", 0);
    // A member set to undefined on purpose is printed, unlike one that was merely created by a
    // lookup and never set.
    RValue undefined;
    RValue_SetUndefined(&undefined);
    object->SetVarValue("textC", &undefined, 0);
    EXPECT_EQ(TextOf(ObjectValue(object)), "{ textA : 1, textB : \"two\", textC : undefined }");
}

TEST_F(StructText, HiddenAndUnsetMembersAreSkipped) {
    CObjectBase* object = Struct();
    // Three entries that must not show: a name with the @@ prefix, a member left unset, and a
    // value put straight into a slot for which the test registers no name.
    object->SetVarReal("@@hidden@@", 1, 0);
    object->GetVariable("textUnset");  // created unset
    *object->GetOwnVar(99999) = Number(1);
    // Only this member prints, so its slot position does not matter and PlaceNames is not needed.
    object->SetVarReal("textShown", 5, 0);
    EXPECT_EQ(TextOf(ObjectValue(object)), "{ textShown : 5 }");
}

TEST_F(StructText, NestedStructsPrintInsideAndRecursionIsCut) {
    PlaceNames({"textChild", "textName", "textBack", "textSelf"});
    CObjectBase* outer = Struct();
    CObjectBase* inner = Struct();
    inner->SetVarString("textName", "in", 0);
    outer->SetVarObject("textChild", inner, 0);
    EXPECT_EQ(TextOf(ObjectValue(outer)), "{ textChild : { textName : \"in\" } }");

    // Closes the cycle outer, inner, outer. The text is cut where outer would open a second time,
    // so inner still prints in full.
    inner->SetVarObject("textBack", outer, 0);
    EXPECT_EQ(TextOf(ObjectValue(outer)),
              "{ textChild : { textName : \"in\", textBack : \"Warning: recursive struct found\" } }");
    outer->SetVarObject("textSelf", outer, 0);
    EXPECT_EQ(TextOf(ObjectValue(outer)),
              "{ textChild : { textName : \"in\", textBack : \"Warning: recursive struct found\" }, "
              "textSelf : \"Warning: recursive struct found\" }");
    // Printing must take outer out of the visited set again, or a later print could mistake it for
    // a recursion.
    EXPECT_FALSE(VisitedSet_Contains(outer));
}

void ReturnsS(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetString(&result, "S"); }
void ReturnsNumber(RValue& result, CInstance*, CInstance*, int, RValue*) { result = Number(3); }

TEST_F(StructText, OwnToStringDecidesTheText) {
    CObjectBase* object = Struct();
    object->SetVarReal("textOther", 1, 0);
    CMethodObject* function = JS_CreateNativeFunction(ReturnsS, 0, false);
    RValue member = ObjectValue(function);
    object->SetVarValue("toString", &member, 6);
    EXPECT_EQ(TextOf(ObjectValue(object)), "S");

    // Swapping the native function leaves the member itself untouched. The empty result also shows
    // that there is no fallback to the member list, which would have given textOther.
    function->m_native = ReturnsNumber;  // a non-string result adds nothing
    EXPECT_EQ(TextOf(ObjectValue(object)), "");
    GC_FreeObject(function, 0);
}

// The getter is a plain function and can capture nothing, so the function it hands out travels
// through this global. It must be set before the object is printed.
CMethodObject* g_ToStringFunction = nullptr;
RValue& GivesToString(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    result = ObjectValue(g_ToStringFunction);
    return result;
}

// The member is read as a variable read reads it: a property's getter runs
// and the function it gives is the one called.
TEST_F(StructText, AToStringPropertyIsReadThroughItsGetter) {
    CObjectBase* object = Struct();
    g_ToStringFunction = JS_CreateNativeFunction(ReturnsS, 0, false);
    object->AddNativeMethod("toString", true, GivesToString, nullptr, 6);
    EXPECT_EQ(TextOf(ObjectValue(object)), "S");
    GC_FreeObject(g_ToStringFunction, 0);
    g_ToStringFunction = nullptr;
}

TEST_F(StructText, ObjectsWithoutToStringPrintNothing) {
    // Allocated without InitPlainStruct, so it lacks the setup that Struct() gives; its data
    // member does not make it print.
    CObjectBase* bare = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
    bare->SetVarReal("textBare", 1, 0);
    EXPECT_EQ(TextOf(ObjectValue(bare)), "");
    RValue null = ObjectValue(nullptr);
    EXPECT_EQ(TextOf(null), "null");
    GC_FreeObject(bare, 0);
}

RValue& FortyTwo(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    result = Number(42);
    return result;
}

TEST_F(StructText, PropertiesPrintTheirValueAlsoFromPrototypes) {
    CObjectBase* prototype = Struct();
    CObjectBase* object = Struct();
    prototype->AddNativeMethod("textAnswer", true, FortyTwo, nullptr, 0);
    prototype->SetVarReal("textPlain", 7, 0);  // prototype data members are not printed
    // Takes the place of the prototype that InitPlainStruct gave. The object's own textOwn is
    // expected first although textAnswer was added earlier, and textPlain shows that only
    // properties are taken from a prototype.
    object->m_prototype = prototype;
    object->AddNativeMethod("textOwn", false, FortyTwo, nullptr, 0);
    EXPECT_EQ(TextOf(ObjectValue(object)), "{ textOwn : 42, textAnswer : 42 }");
}

}  // namespace
