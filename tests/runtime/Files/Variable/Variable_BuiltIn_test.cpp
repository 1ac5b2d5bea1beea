/*
 * Checks a table of built-in variables and the functions that read and write variables by table
 * index, on objects, on numeric target ids and on the global object. The fixture empties the table
 * before each test, registers three entries backed by one shared number, g_X, and detaches the
 * global object until a test makes its own. Because the accessors touch g_X while ordinary members
 * live in the object's own cells, a test can tell which path a call took. Out values are preset to
 * a known number where a test must show that a call left them alone.
 */
#include "Variable/Variable_BuiltIn.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainObject.h"
#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Code/VM_ExecInternal.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Instance/Instance_Types.h"
#include "MainThread.h"
#include "Runner/Runner_Form.h"
#include "support/BuiltinCall.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

double g_X = 0;
int g_Getters = 0;

// Ignores the instance and the array index, so tests may pass a null instance. It fills val, flags
// and kind, since the caller's value arrives unset.
bool GetX(CInstance*, int32_t, RValue* out) {
    ++g_Getters;
    out->val = g_X;
    out->flags = 0;
    out->kind = KIND_NUMBER;
    return true;
}
// Reads val without looking at the kind, so callers must pass a number.
bool SetX(CInstance*, int32_t, RValue* value) {
    g_X = value->val;
    return true;
}
// Reports success but writes nothing; whatever the caller then finds in its out value was put
// there by Variable_BuiltIn_Get.
bool GetNothing(CInstance*, int32_t, RValue*) { return true; }

// Global because the log sink is a plain function pointer and can carry no state. Its content
// survives between tests, so a test clears it before capturing.
std::vector<std::string> g_Log;
void Capture(const char* line) { g_Log.emplace_back(line); }

using testvalues::rv::Number;
using testvalues::rv::ObjectValue;

// A value released at the end of its scope.
struct Out {
    RValue v;
    // The destructor frees v, so v needs a valid kind even when nothing is ever written to it.
    Out() { RValue_SetUndefined(&v); }
    // A preset number works as a marker: if it is still there after a call, the call did not
    // write.
    explicit Out(double d) : v(Number(d)) {}
    ~Out() { RValue_Free(&v); }
};

// Runs the action and turns a thrown QBZKCException into its message, so that the full text can be
// compared. If the action returns normally the marker text makes the comparison fail visibly;
// other exception types pass through.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const QBZKCException& e) {
        return e.Message();
    }
    return "<no error>";
}

// Formats the pointer with %p, to match an object's address as it appears inside an error message.
std::string Address(const void* pointer) {
    char text[64];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

// The table holds two instance built-ins (kx, kid) and one global (kglobal).
struct Variables : ::testing::Test {
    // Objects the fixture must free, in order of creation. Struct, Instance and MakeGlobal all add
    // to it, so tests never free these objects themselves.
    std::vector<CObjectBase*> made;
    CObjectBase* savedGlobal = nullptr;
    // Table indexes of kx, kid and kglobal. Some tests also pass them as slot numbers, to see when
    // a slot is treated as a built-in.
    int32_t x = -1, id = -1, global = -1;

    void SetUp() override {
        Thread_MarkMainThread();
        // With errors silenced, a failed read answers false instead of throwing, and the message
        // checks would see no error.
        g_SilentErrors = 0;
        // Starts from an empty table, so that the entries below get indexes 0, 1 and 2.
        Variable_BuiltIn_Free();
        Variable_BuiltIn_Add("kx", GetX, SetX, false);
        // The null setter makes kid read-only, although its fourth argument is true.
        Variable_BuiltIn_Add("kid", GetX, nullptr, true);
        // The count is 2 at this point, so indexes 0 and 1 count as instance built-ins and index 2
        // as a global one. Moving this line among the registrations would shift that border.
        g_BuiltinVariableFirstGlobal = g_BuiltinVariableCount;  // globals begin here
        Variable_BuiltIn_Add("kglobal", GetX, SetX, false);
        x = Variable_BuiltIn_Find("kx");
        id = Variable_BuiltIn_Find("kid");
        global = Variable_BuiltIn_Find("kglobal");
        g_X = 0;
        g_Getters = 0;
        savedGlobal = g_pGlobal;
        // Tests begin without a global object; those that need one call MakeGlobal.
        g_pGlobal = nullptr;
    }
    void TearDown() override {
        // Newest first: in the prototype tests the derived object is made after its base, so it
        // goes before the prototype it points to.
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            (*it)->m_objectKind = OBJECT_KIND_STRUCT;  // test instances are freed as plain objects
            GC_FreeObject(*it, 0);
        }
        // The test's own global object is in the list freed above, so the pointer must be replaced
        // here.
        g_pGlobal = savedGlobal;
        Variable_BuiltIn_Free();
        g_SilentErrors = 0;
    }
    CObjectBase* Struct() {
        made.push_back(CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false));
        return made.back();
    }
    // An object of the instance type: the table's getters and setters apply to it.
    CObjectBase* Instance() {
        // Only the kind tag changes; the memory is still a plain CObjectBase. Code that reads
        // CInstance fields must not be run on it.
        CObjectBase* object = Struct();
        object->m_objectKind = OBJECT_KIND_INSTANCE;
        return object;
    }
    // Creates the global object with the given number of slots and installs it in g_pGlobal. With
    // zero slots, global reads and writes do nothing, as GlobalsNeedAGlobalObjectWithSlots shows.
    CObjectBase* MakeGlobal(int32_t slots) {
        made.push_back(CObjectBase::Alloc(slots, KIND_UNSET, OBJECT_KIND_STRUCT, false));
        g_pGlobal = made.back();
        return g_pGlobal;
    }
    // Maps a name to its slot number, adding the name at first use. Tests rely on a repeated call
    // with the same name giving the same number.
    static int32_t Slot(const char* name) { return Variable_GetOrAddSlot(nullptr, name); }
};

}  // namespace

// ---------------------------------------------------------------------------
// The table

TEST_F(Variables, EntriesAreFoundByNameAndNamedByIndex) {
    // Indexes follow the order of registration in SetUp.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(global, 2);
    EXPECT_EQ(g_BuiltinVariableFirstGlobal, 2);
    EXPECT_EQ(Variable_BuiltIn_Find("missing"), -1);
    EXPECT_STREQ(Variable_BuiltIn_GetName(id), "kid");
    // Both ends are tried: -1 lies below the table, and the count, 3 here, is one past the last
    // valid index 2.
    EXPECT_STREQ(Variable_BuiltIn_GetName(-1), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_BuiltIn_GetName(g_BuiltinVariableCount), "<unknown built-in variable>");
    // Can-set follows the setter alone, whatever the fourth argument says.
    EXPECT_TRUE(g_BuiltinVariables[x].m_canSet);
    EXPECT_FALSE(g_BuiltinVariables[id].m_canSet);
}

TEST_F(Variables, TheFiveHundredAndFirstRegistrationIsRefused) {
    Console_SetSystemLog(&Capture);
    g_Log.clear();
    // The fixture has used three entries, so the names run v3, v4 and so on, each unique.
    while (g_BuiltinVariableCount < BUILTIN_VARIABLE_MAX)
        Variable_BuiltIn_Add(("v" + std::to_string(g_BuiltinVariableCount)).c_str(), GetX, nullptr, false);
    // Filling the last free entry must not log; only the next registration does.
    EXPECT_TRUE(g_Log.empty());
    Variable_BuiltIn_Add("one_too_many", GetX, nullptr, false);
    // The sink is removed before the ASSERT below, which could leave the test early with Capture
    // still installed.
    Console_SetSystemLog(nullptr);
    EXPECT_EQ(g_BuiltinVariableCount, BUILTIN_VARIABLE_MAX);
    EXPECT_EQ(Variable_BuiltIn_Find("one_too_many"), -1);
    ASSERT_EQ(g_Log.size(), 1u);
    EXPECT_EQ(g_Log[0], "Zentrik: INTERNAL ERROR: Adding too many variables");
}

TEST_F(Variables, GetAndSetByIndexStayWithinTheTable) {
    g_X = 4;
    // The 9 differs from g_X, so reading 4 afterwards proves that the getter wrote.
    Out out(9);
    EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, x, ARRAY_INDEX_WHOLE, &out.v));
    EXPECT_EQ(out.v.val, 4);
    // The out value is unset before the getter runs.
    Variable_BuiltIn_Add("knothing", GetNothing, nullptr, false);
    // The out value still holds the number 4 from the read above and GetNothing leaves it alone,
    // so the unset kind comes from Variable_BuiltIn_Get itself.
    EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find("knothing"), ARRAY_INDEX_WHOLE, &out.v));
    EXPECT_EQ(KindOf(out.v), KIND_UNSET);
    // Indexes that name no entry call nothing.
    Out untouched(7);
    // With knothing added the count is 4, so the valid indexes are 0 to 3 and 4 is the first one
    // refused.
    for (int32_t index : {-1, g_BuiltinVariableCount, 9999, 10000}) {
        EXPECT_FALSE(Variable_BuiltIn_Get(nullptr, index, ARRAY_INDEX_WHOLE, &untouched.v)) << index;
        EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, index, ARRAY_INDEX_WHOLE, &untouched.v)) << index;
    }
    EXPECT_EQ(untouched.v.val, 7);
    RValue five = Number(5);
    EXPECT_TRUE(Variable_BuiltIn_Set(nullptr, x, ARRAY_INDEX_WHOLE, &five));
    EXPECT_EQ(g_X, 5);
    // A missing setter raises an error, unlike a bad index, which only answers false. The message
    // ends with a newline.
    EXPECT_EQ(ErrorOf([&] { Variable_BuiltIn_Set(nullptr, id, ARRAY_INDEX_WHOLE, &five); }),
              "unable to set built in variable kid\n");
}

// ---------------------------------------------------------------------------
// On an object

TEST_F(Variables, StructMembersAreReadAlongThePrototypeChain) {
    CObjectBase* base = Struct();
    CObjectBase* derived = Struct();
    derived->m_prototype = base;
    const int32_t speed = Slot("speed");
    RValue three = Number(3);
    ASSERT_TRUE(Variable_SetValueDirect(base, speed, ARRAY_INDEX_WHOLE, &three));

    Out out;
    // The fifth argument is the create flag. While it is false, a read never adds a member to the
    // object.
    EXPECT_TRUE(Variable_GetValueDirect(derived, speed, ARRAY_INDEX_WHOLE, &out.v, false, false));
    EXPECT_EQ(out.v.val, 3);
    // A write makes an own member; the prototype keeps its value.
    RValue four = Number(4);
    // The prototype holds a plain value here, so the write shadows it. A property in the same
    // place would take the write instead, as the next test shows.
    Variable_SetValueDirect(derived, speed, ARRAY_INDEX_WHOLE, &four);
    EXPECT_EQ(derived->FindOwnVar(speed)->val, 4);
    EXPECT_EQ(base->FindOwnVar(speed)->val, 3);
    // A member nothing has: false and unset, and no member is made.
    EXPECT_FALSE(Variable_GetValueDirect(derived, Slot("absent"), ARRAY_INDEX_WHOLE, &out.v, false, false));
    EXPECT_EQ(KindOf(out.v), KIND_UNSET);
    EXPECT_EQ(derived->FindOwnVar(Slot("absent")), nullptr);
    // With create it becomes an empty array.
    EXPECT_TRUE(Variable_GetValueDirect(derived, Slot("list"), ARRAY_INDEX_WHOLE, &out.v, true, false));
    EXPECT_EQ(KindOf(*derived->FindOwnVar(Slot("list"))), KIND_ARRAY);
    // The shared holder pointer is null again after these calls, so it does not keep pointing at
    // an object that TearDown frees.
    EXPECT_EQ(g_pCurrentVariableHolder, nullptr);
}

namespace {
double g_PropertyWritten = 0;
// The constant 11 matches no value written by the tests, so reading 11 proves that the getter ran
// and no stored number was returned.
RValue& PropertyGet(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    result = Number(11);
    return result;
}
// The new value arrives as args[0]. Recording it in a global lets the test see that the setter was
// called, and with what.
RValue& PropertySet(CInstance*, CInstance*, RValue& result, int32_t, RValue** args) {
    g_PropertyWritten = args[0]->val;
    return result;
}
}  // namespace

TEST_F(Variables, APropertyOnTheImmediatePrototypeTakesTheWrite) {
    CObjectBase* base = Struct();
    CObjectBase* derived = Struct();
    derived->m_prototype = base;
    const int32_t size = Slot("size");
    RValue property = ObjectValue(Property_Create(nullptr, PropertyGet, PropertySet));
    // Puts the property object straight into the base's cell. GetOwnVar supplies the cell even
    // though the member does not exist yet, where FindOwnVar would give null.
    RValue_Assign(base->GetOwnVar(size), &property);
    RValue eight = Number(8);
    ASSERT_TRUE(Variable_SetValueDirect(derived, size, ARRAY_INDEX_WHOLE, &eight));
    EXPECT_EQ(g_PropertyWritten, 8);
    // The setter consumed the write, so derived gained no member of its own to hide the property.
    EXPECT_EQ(derived->FindOwnVar(size), nullptr);
    Out out;
    EXPECT_TRUE(Variable_GetValueDirect(derived, size, ARRAY_INDEX_WHOLE, &out.v, false, false));
    EXPECT_EQ(out.v.val, 11);
}

TEST_F(Variables, ANumberStoredWholeIntoOwnMembersReplacesOrGoesThroughTheirProperty) {
    CObjectBase* object = Struct();
    const int32_t size = Slot("size"), label = Slot("label"), list = Slot("items");
    RValue property = ObjectValue(Property_Create(nullptr, PropertyGet, PropertySet));
    RValue_Assign(object->GetOwnVar(size), &property);
    Out text;
    RValue_InitString(&text.v, "held twice");
    RValue_Assign(object->GetOwnVar(label), &text.v);
    // One reference is held by text and one by the label member. Keeping text alive lets the test
    // watch the count fall when the member is overwritten.
    ASSERT_EQ(text.v.pRefString->m_refCount, 2);
    Out out;
    // Reading with create set is used here to turn the missing member into an array.
    ASSERT_TRUE(Variable_GetValueDirect(object, list, ARRAY_INDEX_WHOLE, &out.v, true, false));
    ASSERT_EQ(KindOf(*object->FindOwnVar(list)), KIND_ARRAY);

    RValue five = Number(5);
    // Clears what an earlier test's setter call may have left, so that the 5 must come from this
    // write.
    g_PropertyWritten = 0;
    // An own property takes the write through its setter and stays in place.
    ASSERT_TRUE(Variable_SetValueDirect(object, size, ARRAY_INDEX_WHOLE, &five));
    EXPECT_EQ(g_PropertyWritten, 5);
    // The cell still holds the property object; storing the number over it would have made the
    // kind KIND_NUMBER.
    EXPECT_EQ(KindOf(*object->FindOwnVar(size)), KIND_OBJECT);
    // A string member lets go of its text; an array member becomes the number.
    ASSERT_TRUE(Variable_SetValueDirect(object, label, ARRAY_INDEX_WHOLE, &five));
    EXPECT_EQ(object->FindOwnVar(label)->val, 5);
    // The count goes from 2 to 1: the member dropped its reference exactly once, and text releases
    // the last one at the end of its scope.
    EXPECT_EQ(text.v.pRefString->m_refCount, 1);
    ASSERT_TRUE(Variable_SetValueDirect(object, list, ARRAY_INDEX_WHOLE, &five));
    EXPECT_EQ(KindOf(*object->FindOwnVar(list)), KIND_NUMBER);
    EXPECT_EQ(object->FindOwnVar(list)->val, 5);
}

TEST_F(Variables, InstanceBuiltInsRunTheirAccessorsOnInstancesOnly) {
    CObjectBase* instance = Instance();
    CObjectBase* plain = Struct();
    RValue six = Number(6);
    // On an instance: the setter and getter.
    EXPECT_TRUE(Variable_SetValueDirect(instance, x, ARRAY_INDEX_WHOLE, &six));
    EXPECT_EQ(g_X, 6);
    // The setter took the value, so no member was stored under the built-in's slot.
    EXPECT_EQ(instance->FindOwnVar(x), nullptr);
    Out out;
    EXPECT_TRUE(Variable_GetValueDirect(instance, x, ARRAY_INDEX_WHOLE, &out.v, false, false));
    EXPECT_EQ(out.v.val, 6);
    EXPECT_EQ(ErrorOf([&] { Variable_SetValueDirect(instance, id, ARRAY_INDEX_WHOLE, &six); }),
              "unable to set built in variable kid\n");
    // A global built-in's slot on an instance, and any built-in slot on a
    // struct, are ordinary members.
    EXPECT_TRUE(Variable_SetValueDirect(instance, global, ARRAY_INDEX_WHOLE, &six));
    ASSERT_NE(instance->FindOwnVar(global), nullptr);
    // g_X still holds 6 from the instance write; clearing it shows that the struct write never
    // reaches the setter.
    g_X = 0;
    EXPECT_TRUE(Variable_SetValueDirect(plain, x, ARRAY_INDEX_WHOLE, &six));
    EXPECT_EQ(g_X, 0);
    EXPECT_EQ(plain->FindOwnVar(x)->val, 6);
}

// ---------------------------------------------------------------------------
// Targets

TEST_F(Variables, ReadsOnIdsThatNameNothingToRead) {
    // The row for -5 needs a global object; without one that read fails, as
    // FailedReadsNameTheirCause checks.
    MakeGlobal(4);
    const int32_t score = Slot("score");
    RValue ten = Number(10);
    Variable_Global_Set(score, ARRAY_INDEX_WHOLE, &ten);
    // The result and the out kind are listed apart because true does not mean that a value was
    // written: target 100005 answers true and leaves the preset 1 in place.
    struct Row {
        double target;
        bool ok;
        uint32_t kind;  // of the out value, preset to the number 1
    } rows[] = {
        {-4, true, KIND_UNDEFINED},  // noone
        {-5, true, KIND_NUMBER},     // global: 10
        {100005, true, KIND_NUMBER}, // a missing instance: untouched
        {3, true, KIND_NUMBER},      // an object without instances: untouched
        {-3, false, KIND_NUMBER},    // all, without a room
    };
    for (const Row& row : rows) {
        Out out(1);
        RValue target = Number(row.target);
        EXPECT_EQ(Variable_GetOnTarget(&target, score, ARRAY_INDEX_WHOLE, &out.v, false, false), row.ok) << row.target;
        EXPECT_EQ(KindOf(out.v), row.kind) << row.target;
        if (row.target == -5) {
            EXPECT_EQ(out.v.val, 10);
        } else if (row.kind == KIND_NUMBER) {
            EXPECT_EQ(out.v.val, 1) << row.target;
        }
    }
}

TEST_F(Variables, FailedReadsNameTheirCause) {
    CObjectBase* object = Struct();
    const int32_t name = Slot("name");
    const int32_t list = Slot("list");
    Out out;
    RValue target = ObjectValue(object);
    EXPECT_EQ(ErrorOf([&] { Variable_GetOnTarget(&target, name, ARRAY_INDEX_WHOLE, &out.v, false, false); }),
              "Unable to get variable name from object " + Address(object) + "\n");
    RValue element = Number(1);
    // Writing element 1 of a missing member creates an array of length 2, which is the [2] in the
    // message below. Index 5 lies outside it.
    Variable_SetValueDirect(object, list, 1, &element);  // list = [0, 1]
    EXPECT_EQ(ErrorOf([&] { Variable_GetOnTarget(&target, list, 5, &out.v, false, false); }),
              "Variable Index [5] out of range [2] - -1." + std::to_string(list) + "(" + std::to_string(list) + ",5)");
    RValue minusSeven = Number(-7);
    // The second number in the brackets is the array index that was passed; ARRAY_INDEX_WHOLE
    // prints as -2147483648.
    EXPECT_EQ(ErrorOf([&] { Variable_GetOnTarget(&minusSeven, name, ARRAY_INDEX_WHOLE, &out.v, false, false); }),
              "Variable Get -7 (" + std::to_string(name) + ", -2147483648)");
    // Self (-1) is named by the id of the interpreter frame's self instance.
    RValue minusOne = Number(-1);
    EXPECT_EQ(ErrorOf([&] { Variable_GetOnTarget(&minusOne, name, ARRAY_INDEX_WHOLE, &out.v, false, false); }),
              "Variable Get -1 (" + std::to_string(name) + ", -2147483648)");
    auto* self = new CInstance(100123, 0, false, 0.0f, 0.0f);
    VMFrame frame;
    frame.m_self = self;
    VMFrame* savedFrame = g_VM.frame;
    // The frame is a local variable and self is deleted below, so the saved frame has to be put
    // back before either of them goes away.
    g_VM.frame = &frame;
    EXPECT_EQ(ErrorOf([&] { Variable_GetOnTarget(&minusOne, name, ARRAY_INDEX_WHOLE, &out.v, false, false); }),
              "Variable Get 100123 (" + std::to_string(name) + ", -2147483648)");
    g_VM.frame = savedFrame;
    delete self;
    // -5 without a global object.
    RValue global = Number(-5);
    // The fixture set g_pGlobal to null and this test makes no global object, so the target cannot
    // be resolved.
    EXPECT_EQ(ErrorOf([&] { Variable_GetOnTarget(&global, name, ARRAY_INDEX_WHOLE, &out.v, false, false); }),
              "Variable Get -5 (" + std::to_string(name) + ", -2147483648)");
    // While errors are silent the read answers false.
    g_SilentErrors = 1;
    // The same read threw at the top of the test; only the silent flag differs. TearDown clears
    // the flag.
    EXPECT_FALSE(Variable_GetOnTarget(&target, name, ARRAY_INDEX_WHOLE, &out.v, false, false));
}

TEST_F(Variables, ReadsOnSelfAndOther) {
    CObjectBase* self = Struct();
    CObjectBase* other = Struct();
    RValue one = Number(1), two = Number(2);
    Variable_SetValueDirect(self, Slot("v"), ARRAY_INDEX_WHOLE, &one);
    Variable_SetValueDirect(other, Slot("v"), ARRAY_INDEX_WHOLE, &two);
    // These are plain structs passed as instances. That is enough here, since the reads only look
    // up their members.
    auto* selfInstance = reinterpret_cast<CInstance*>(self);
    auto* otherInstance = reinterpret_cast<CInstance*>(other);
    Out out;
    RValue minusOne = Number(-1), minusTwo = Number(-2);
    // Target -1 picks the self argument and -2 the other one; the distinct values 1 and 2 show
    // which object was read.
    EXPECT_TRUE(Variable_GetOnTargetSelfOther(&minusOne, Slot("v"), ARRAY_INDEX_WHOLE, &out.v, selfInstance, otherInstance));
    EXPECT_EQ(out.v.val, 1);
    EXPECT_TRUE(Variable_GetOnTargetSelfOther(&minusTwo, Slot("v"), ARRAY_INDEX_WHOLE, &out.v, selfInstance, otherInstance));
    EXPECT_EQ(out.v.val, 2);
    RValue text;
    RValue_InitString(&text, "x");
    // A string is not accepted as a target. The call answers false and throws nothing, since an
    // exception would escape and fail the test.
    EXPECT_FALSE(Variable_GetOnTargetSelfOther(&text, Slot("v"), ARRAY_INDEX_WHOLE, &out.v, selfInstance, otherInstance));
    RValue_Free(&text);
}

TEST_F(Variables, WritesOnTargets) {
    CObjectBase* object = Struct();
    RValue target = ObjectValue(object);
    RValue five = Number(5);
    EXPECT_TRUE(Variable_SetOnTarget(&target, Slot("w"), ARRAY_INDEX_WHOLE, &five));
    EXPECT_EQ(object->FindOwnVar(Slot("w"))->val, 5);
    EXPECT_TRUE(Variable_SetOnTargetChecked(&target, Slot("w2"), ARRAY_INDEX_WHOLE, &five));
    EXPECT_EQ(object->FindOwnVar(Slot("w2"))->val, 5);
    // Ids that designate no instance.
    EXPECT_TRUE(Variable_SetOnId(-3, Slot("w"), ARRAY_INDEX_WHOLE, &five));
    EXPECT_FALSE(Variable_SetOnId(-1, Slot("w"), ARRAY_INDEX_WHOLE, &five));
    EXPECT_TRUE(Variable_SetOnId(100005, Slot("w"), ARRAY_INDEX_WHOLE, &five));
    EXPECT_TRUE(Variable_SetOnId(3, Slot("w"), ARRAY_INDEX_WHOLE, &five));
    EXPECT_FALSE(Variable_SetOnIdChecked(-3, Slot("w"), ARRAY_INDEX_WHOLE, &five));
    EXPECT_EQ(ErrorOf([&] { Variable_SetOnIdChecked(100005, Slot("w"), ARRAY_INDEX_WHOLE, &five); }),
              "Unable to find any instance for object index '100005'");
    // For a small object index the message adds a name part, which the message for 100005 lacks.
    EXPECT_EQ(ErrorOf([&] { Variable_SetOnIdChecked(7, Slot("w"), ARRAY_INDEX_WHOLE, &five); }),
              "Unable to find any instance for object index '7' name '(null)'");
    RValue text;
    RValue_InitString(&text, "7");
    // The text is not converted to a number: the id 7 would have raised the error above, while the
    // string just gives false.
    EXPECT_FALSE(Variable_SetOnTargetChecked(&text, Slot("w"), ARRAY_INDEX_WHOLE, &five));
    RValue_Free(&text);
    EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(Instance_FindByIdOrObject(3), nullptr); }),
              "Unable to find any instance for object index '3' name '(null)'");
}

TEST_F(Variables, TargetTypeNames) {
    CObjectBase* object = Struct();
    auto* self = reinterpret_cast<CInstance*>(object);
    // Three cases: the prefix zkc_Script_ is cut off, a name starting with ___struct___ shows as
    // struct, and any other name is shown as it is.
    struct Row {
        const char* className;
        const char* shown;
    } rows[] = {{"zkc_Script_Counter", "Counter"}, {"___struct___12", "struct"}, {"Locals", "Locals"}};
    for (const Row& row : rows) {
        object->m_class = row.className;
        // Cleared for each row, so that the zero checked below belongs to this lookup alone.
        g_VariableNotFound = 0;
        EXPECT_STREQ(Variable_TargetTypeName(-1, self, nullptr), row.shown);
        EXPECT_EQ(g_VariableNotFound, 0);
    }
    // Without a class name the placeholder is returned and g_VariableNotFound becomes 1.
    object->m_class = nullptr;
    EXPECT_STREQ(Variable_TargetTypeName(-1, self, nullptr), "<unknown_object>");
    EXPECT_EQ(g_VariableNotFound, 1);
    EXPECT_STREQ(Variable_TargetTypeName(100005, self, nullptr), "<unknown_object>");
}

// ---------------------------------------------------------------------------
// The global object

TEST_F(Variables, GlobalsNeedAGlobalObjectWithSlots) {
    const int32_t slot = Slot("gValue");
    RValue one = Number(1);
    Out out(5);
    // With no global object the write is dropped quietly, and the read after it answers false.
    Variable_Global_Set(slot, ARRAY_INDEX_WHOLE, &one);
    EXPECT_FALSE(Variable_Global_Get(slot, ARRAY_INDEX_WHOLE, &out.v, false));
    MakeGlobal(0);
    Variable_Global_Set(slot, ARRAY_INDEX_WHOLE, &one);
    EXPECT_FALSE(Variable_Global_Get(slot, ARRAY_INDEX_WHOLE, &out.v, false));
    EXPECT_EQ(g_pGlobal->FindOwnVar(slot), nullptr);
    // None of the failed reads wrote to the out value, which keeps its preset 5.
    EXPECT_EQ(out.v.val, 5);
}

TEST_F(Variables, GlobalWritesMarkNewCellsAndKeepFlagsAfterwards) {
    CObjectBase* globalObject = MakeGlobal(8);
    const int32_t slot = Slot("gScore");
    RValue one = Number(1);
    one.flags = 3;
    Variable_Global_Set(slot, ARRAY_INDEX_WHOLE, &one);
    // A newly made cell takes the value's flags and gains the bit 4: 3 | 4 = 7.
    EXPECT_EQ(globalObject->FindOwnVar(slot)->flags, 7u);
    // Set by hand to a value that neither write would produce, so that finding 2 again shows that
    // an existing cell keeps its flags.
    globalObject->FindOwnVar(slot)->flags = 2;
    RValue two = Number(2);
    Variable_Global_Set(slot, ARRAY_INDEX_WHOLE, &two);
    EXPECT_EQ(globalObject->FindOwnVar(slot)->flags, 2u);
    Out out;
    EXPECT_TRUE(Variable_Global_Get(slot, ARRAY_INDEX_WHOLE, &out.v, false));
    EXPECT_EQ(out.v.val, 2);
    // Element writes and reads, and create making an array.
    Variable_Global_Set(Slot("gList"), 2, &two);
    EXPECT_TRUE(Variable_Global_Get(Slot("gList"), 2, &out.v, false));
    EXPECT_EQ(out.v.val, 2);
    EXPECT_TRUE(Variable_Global_Get(Slot("gFresh"), ARRAY_INDEX_WHOLE, &out.v, true));
    EXPECT_EQ(KindOf(*globalObject->FindOwnVar(Slot("gFresh"))), KIND_ARRAY);
}

namespace {
// The test compares only the address of this function and does not call it.
void KitBuiltin(RValue& result, CInstance*, CInstance*, int, RValue*) { result = Number(99); }
}  // namespace

TEST_F(Variables, AnUnsetGlobalNamedLikeABuiltInReadsAsItsMethod) {
    testbuiltins::BuiltinTableSwap builtinTable;
    // Leaves the function table holding just the one function registered next, so the second name
    // below cannot match anything.
    builtinTable.Empty();
    RegisterBuiltinFunction("kit_global_function", KitBuiltin, 0);

    MakeGlobal(8);
    Out out;
    // The global was never written. The read falls back to the function with the slot's name and
    // wraps it in a method object.
    EXPECT_TRUE(Variable_Global_Get(Slot("kit_global_function"), ARRAY_INDEX_WHOLE, &out.v, false));
    ASSERT_EQ(KindOf(out.v), KIND_OBJECT);
    auto* method = static_cast<CMethodObject*>(out.v.pObj);
    EXPECT_EQ(method->m_objectKind, OBJECT_KIND_METHOD);
    EXPECT_EQ(method->m_native, KitBuiltin);
    // Any other unset global reads as unset.
    Variable_Global_Get(Slot("kit_not_a_function"), ARRAY_INDEX_WHOLE, &out.v, false);
    EXPECT_EQ(KindOf(out.v), KIND_UNSET);

    builtinTable.Restore();
}

TEST_F(Variables, GlobalSetFlags) {
    Variable_Global_Init();
    EXPECT_EQ(g_GlobalSetFlagCount, 10000);
    // Ids are offset by 100000, so 100003 stands for flag 3.
    EXPECT_FALSE(Variable_Global_IsSet(100003));
    g_GlobalSetFlags[3] = 1;
    EXPECT_TRUE(Variable_Global_IsSet(100003));
    // An id below the offset is never set, even though flag 3 itself is 1.
    EXPECT_FALSE(Variable_Global_IsSet(3));
    // 110000 would be flag 10000, one past the last index 9999, and answers false.
    EXPECT_FALSE(Variable_Global_IsSet(100000 + 10000));
    // A second call clears flags that were already set.
    Variable_Global_Init();
    EXPECT_FALSE(Variable_Global_IsSet(100003));
}
