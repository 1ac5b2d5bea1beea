/*
 * Checks the geometry built-ins, the math epsilon, the type name functions and the weak
 * references, together with their places in the function table. The fixture makes the objects and
 * arrays that the tests need, keeps them in two lists, and frees them after each test along with
 * putting the changed globals back. Calls go through the function rows by name, and small helpers
 * turn a result or an exception into text, so one table can hold true, false and undefined
 * outcomes side by side. A test that frees a kept object itself first has to take it off the list.
 */
#include "Function/Function_MathGeometry.h"

#include "Code/Code_MainArith.h"
#include "Code/Code_MainArray.h"
#include "Instance/Instance_Types.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Object/Object_Main.h"
#include "Runner/Runner_Form.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_Struct.h"
#include "runtime/Files/Function/Function_MathTestCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using mathtest::Args;
using mathtest::Result;
using testvalues::I32;
using testvalues::I64;
using testvalues::Other;
using testvalues::Pointer;
using testvalues::Real;
using testvalues::Str;
using testvalues::Undef;
using testvalues::Unset;
using testvalues::ValueDesc;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Wraps a raw object pointer as an argument of the object kind. Null is accepted, which lets the
// tests pass an object value that has no object behind it.
ValueDesc Obj(CObjectBase* object) { return Pointer(KIND_OBJECT, object); }

// The general built-ins with objects and arrays made for the test; the math
// epsilon, the script names and the global object are put back afterwards.
struct GeometryTest : mathtest::MathBuiltins {
    // These copies are taken when the fixture is built. GoogleTest builds a new one for each test,
    // so they hold the values from before the test body ran.
    double savedEpsilon = g_MathEpsilon;
    char** savedNames = Script_Main_names;
    int32_t savedScriptCount = Script_Main_number;
    CObjectBase* savedGlobal = g_pGlobal;
    // Everything in this list is freed in TearDown. An object freed earlier by a test must be
    // erased from it first, or it would be freed twice.
    std::vector<CObjectBase*> objects;
    // A deque, because NewArray hands out pointers to its elements: adding at the end of a deque
    // leaves the existing elements where they are, while a growing vector would move them.
    std::deque<RValue> arrays;

    void TearDown() override {
        // The holders are gathered before the arrays are freed, since they can only be reached
        // through the array. A set keeps a holder shared by several arrays from being deleted
        // twice.
        std::set<CObjectBase*> holders;
        for (const RValue& value : arrays)
            if (KindOf(value) == KIND_ARRAY && value.pArray) holders.insert(value.pArray->m_pHolder);
        bool savedSwitch = g_ArrayCopyOnWrite;
        // The switch is off only while the values are freed and gets its old value back below, so
        // a test's own setting does not affect the clean-up.
        g_ArrayCopyOnWrite = false;
        for (RValue& value : arrays) RValue_Free(&value);
        for (CObjectBase* holder : holders) delete holder;
        g_ArrayCopyOnWrite = savedSwitch;
        for (CObjectBase* object : objects) {
            // Plain objects of the instance and prototype types stand for
            // derived classes that delete themselves when freed.
            int32_t type = object->m_objectKind;
            // The kind was copied beforehand because the object may no longer exist after this
            // call; it decides whether the plain delete below is still needed.
            GC_FreeObject(object, 0);
            if (type == OBJECT_KIND_INSTANCE || type == OBJECT_KIND_PROTOTYPE) delete object;
        }
        g_MathEpsilon = savedEpsilon;
        Script_Main_names = savedNames;
        Script_Main_number = savedScriptCount;
        g_pGlobal = savedGlobal;
        // The base class is torn down last, after everything that this fixture made has been
        // released.
        MathBuiltins::TearDown();
    }

    // Hands the object to the fixture, which frees it after the test, and returns it so that the
    // call can be used inside an expression.
    CObjectBase* Keep(CObjectBase* object) {
        objects.push_back(object);
        return object;
    }
    // Makes an object of the given kind. The class text and the prototype are set by hand, because
    // these two fields are what the type name tests vary.
    CObjectBase* NewObject(int32_t type, const char* className = nullptr, CObjectBase* prototype = nullptr) {
        CObjectBase* object = Keep(CObjectBase::Alloc(0, KIND_UNSET, type, false));
        object->m_class = className;
        object->m_prototype = prototype;
        return object;
    }
    CObjectBase* NewStruct(const char* className = nullptr, CObjectBase* prototype = nullptr) {
        return NewObject(OBJECT_KIND_STRUCT, className, prototype);
    }
    // Unlike NewStruct, this also runs the set-up for plain structs, which works on a value and
    // not on a bare object, hence the temporary. The difference shows in instanceof: this one is
    // named "struct", a bare one "<unknown>".
    CObjectBase* NewPlainStruct() {
        RValue value;
        value.pObj = NewStruct();
        value.flags = 0;
        value.kind = KIND_OBJECT;
        InitPlainStruct(&value);
        return value.pObj;
    }
    CMethodObject* NewMethod() { return static_cast<CMethodObject*>(Keep(new CMethodObject(0, KIND_UNSET))); }

    // A weak reference made by the built-in, freed with the test.
    WeakRef* NewWeakRef(CObjectBase* target) {
        // Goes through the built-in and not the constructor, so the reference is also registered
        // with its target.
        Result r = Call("weak_ref_create", {Obj(target)});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_OBJECT));
        auto* weakRef = dynamic_cast<WeakRef*>(r.v.pObj);
        EXPECT_NE(weakRef, nullptr);
        // A result that is no weak reference has already failed the check above; the null is
        // returned but not kept, so callers that go on to use the pointer check it first.
        if (weakRef) Keep(weakRef);
        return weakRef;
    }

    // An array value holding the given values.
    RValue* NewArray(const std::vector<ValueDesc>& elements) {
        arrays.emplace_back();
        RValue* value = &arrays.back();
        // The value starts as undefined and becomes an array with the first element written to it.
        RValue_SetUndefined(value);
        for (size_t i = 0; i < elements.size(); ++i) {
            // The cell holds the element for one round of the loop, while it is written into the
            // array.
            testvalues::Cell cell(elements[i]);
            RValue_ArraySet(value, &cell.v, nullptr, static_cast<int32_t>(i));
        }
        // With no elements the loop never writes, so this call is what makes the value an array.
        // Without it the value would still be undefined, and the test for an empty array would
        // meet the error for a value that is no array.
        if (elements.empty()) RValue_PrepareArrayWrite(value, -1);
        return value;
    }

    // Calls a built-in with an array value first and numbers after it.
    static Result CallOnArray(const char* name, const RValue* array, const std::vector<double>& more) {
        Args args({});
        RValue copy;
        // The call gets its own copy as first argument, since one test array serves several rows
        // of a table.
        RValue_Copy(&copy, array);
        args.values.push_back(copy);
        for (double n : more) {
            RValue number;
            number.val = n;
            number.flags = 0;
            number.kind = KIND_NUMBER;
            args.values.push_back(number);
        }
        return CallWith(name, args);
    }
    // Returns the message of the exception, or an empty text when nothing was thrown, in which no
    // expected part can be found.
    static std::string ErrorOnArray(const char* name, const RValue* array) {
        Args args({});
        RValue copy;
        RValue_Copy(&copy, array);
        args.values.push_back(copy);
        Result result;
        try {
            CallBuiltinRow(RowOf(name), result.v, nullptr, nullptr, args.Count(), args.Data());
        } catch (const QBZKCException& e) {
            return e.Message();
        }
        return "";
    }

    static std::string TextOf(const char* name, std::initializer_list<ValueDesc> args) {
        Result r = Call(name, args);
        // The brackets tell an undefined result apart from the string "undefined", which typeof
        // returns as a proper answer.
        if (r.Kind() == KIND_UNDEFINED) return "<undefined>";
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_STRING)) << name;
        return r.Text() ? r.Text() : "<no text>";
    }
    // "true", "false" or "undefined", or the kind number.
    static std::string BoolOf(Result r) {
        if (r.Kind() == KIND_UNDEFINED) return "undefined";
        if (r.Kind() == KIND_BOOL) return r.v.val != 0 ? "true" : "false";
        return "kind " + std::to_string(r.Kind());
    }
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// ---------------------------------------------------------------------------
// Registration

TEST_F(GeometryTest, RegistrarAddsTheRowsInTheirPlaces) {
    // Each pair is a name and its registered argument count. The count -1 stands with
    // weak_ref_any_alive, which takes from one to three arguments.
    const std::pair<const char*, int> typeNames[] = {{"typeof", 1}, {"instanceof", 1}, {"is_instanceof", 2}};
    const std::pair<const char*, int> geometry[] = {
        {"point_distance", 4},          {"point_direction", 4},           {"lengthdir_x", 2},
        {"lengthdir_y", 2},             {"point_distance_3d", 6},         {"dot_product", 4},
        {"dot_product_normalised", 4},  {"dot_product_normalized", 4},    {"dot_product_3d", 6},
        {"dot_product_3d_normalised", 6}, {"dot_product_3d_normalized", 6}, {"math_set_epsilon", 1},
        {"math_get_epsilon", 0},        {"angle_difference", 1},          {"weak_ref_create", 1},
        {"weak_ref_alive", 1},          {"weak_ref_any_alive", -1},
    };
    // Checks that the rows stand next to each other in the given order. The parameter is a
    // reference to the array so that std::size can count lists of different lengths. A failed
    // ASSERT leaves only this lambda, so the second list is still checked.
    auto expectRun = [](const auto& rows) {
        int first = RowOf(rows[0].first);
        ASSERT_GE(first, 0);
        for (size_t i = 0; i < std::size(rows); ++i) {
            // Keeps the read below inside the table when a run is shorter than expected.
            ASSERT_LT(first + static_cast<int>(i), g_BuiltinFunctionCount);
            const BuiltinFunctionEntry& row = g_BuiltinFunctions[first + static_cast<int>(i)];
            EXPECT_STREQ(row.m_name, rows[i].first);
            EXPECT_EQ(row.m_argCount, rows[i].second) << rows[i].first;
        }
    };
    expectRun(typeNames);
    expectRun(geometry);
    // The type names come before the random numbers, the geometry rows last.
    EXPECT_LT(RowOf("is_instanceof"), RowOf("random"));
    EXPECT_EQ(RowOf("weak_ref_any_alive"), g_BuiltinFunctionCount - 1);
    // Both spellings have to lead to the same function and not merely to equal results.
    EXPECT_EQ(g_BuiltinFunctions[RowOf("dot_product_normalized")].m_function,
              g_BuiltinFunctions[RowOf("dot_product_normalised")].m_function);
    EXPECT_EQ(g_BuiltinFunctions[RowOf("dot_product_3d_normalized")].m_function,
              g_BuiltinFunctions[RowOf("dot_product_3d_normalised")].m_function);
}

// ---------------------------------------------------------------------------
// Geometry

TEST_F(GeometryTest, PointDirectionMeasuresCounterClockwiseWithYDown) {
    // Each row has the start point, the end point and the angle in degrees. With y growing
    // downwards, the step from (0, 0) to (0, -1) points up and gives 90. Two equal points give 0.
    const double rows[][5] = {
        {0, 0, 1, 0, 0},    {0, 0, 0, -1, 90}, {0, 0, -1, 0, 180}, {0, 0, 0, 1, 270},
        {0, 0, 1, 1, 315},  {5, 5, 5, 5, 0},   {0, 0, 1, -1, 45},  {0, 0, -1, 1, 225},
        {10, 10, 10, 20, 270},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(RealOf("point_direction", {Real(r[0]), Real(r[1]), Real(r[2]), Real(r[3])}), r[4])
            << r[0] << "," << r[1] << " -> " << r[2] << "," << r[3];
        // The direct entry works with floats, and these angles are exact in both types, so the
        // same row serves both calls.
        EXPECT_EQ(point_direction_Direct(float(r[0]), float(r[1]), float(r[2]), float(r[3])), float(r[4]));
    }
    // A step of 1 to the right and 0.5 up gives about 26.57 degrees, which has no exact form, so
    // the last digits show the precision used.
    double d = RealOf("point_direction", {Real(0), Real(0), Real(1), Real(-0.5)});
    EXPECT_EQ(d, static_cast<double>(std::atan2(0.5f, 1.0f) * 180.0f / 3.1415927f));  // single precision
}

TEST_F(GeometryTest, LengthDirSnapsTinyFractions) {
    // The vertical part is negative for angles between 0 and 180, because y grows downwards.
    struct Row {
        const char* name;
        double length, direction, expected;
    };
    // In single precision the cosine of 90 degrees is not quite zero, so ten times it leaves a
    // tiny fraction, which is dropped. The cut goes only towards the whole part: 2.00003 becomes 2
    // and -1.00002 becomes -1, but 1.99998 has a fraction close to one and stays as it is.
    const Row rows[] = {
        {"lengthdir_x", 10, 90, 0},        {"lengthdir_y", 10, 90, -10},   {"lengthdir_x", 10, 180, -10},
        {"lengthdir_y", 10, 270, 10},      {"lengthdir_x", 10, 0, 10},     {"lengthdir_y", 10, 0, 0},
        {"lengthdir_x", 10, 360, 10},      {"lengthdir_y", 7, 180, 0},
        {"lengthdir_x", 2.00003, 0, 2},    // fraction below 0.0001: the whole part
        {"lengthdir_x", -1.00002, 0, -1},
        {"lengthdir_x", 1.99998, 0, static_cast<double>(1.99998f)},  // not snapped up
    };
    for (const Row& row : rows)
        EXPECT_EQ(RealOf(row.name, {Real(row.length), Real(row.direction)}), row.expected)
            << row.name << "(" << row.length << ", " << row.direction << ")";
    // These results are computed in single precision, so they are compared with a tolerance.
    EXPECT_NEAR(RealOf("lengthdir_x", {Real(1), Real(60)}), 0.5, 1e-6);
    EXPECT_NEAR(RealOf("lengthdir_y", {Real(2), Real(30)}), -1.0, 1e-6);
    EXPECT_EQ(lengthdir_x_Direct(10, 90), 0.0f);
    EXPECT_EQ(lengthdir_y_Direct(10, 90), -10.0f);
}

TEST_F(GeometryTest, AngleDifferenceIsSignedWithinHalfATurn) {
    // The result is the first angle minus the second, brought into the range from -180 up to but
    // not including 180. For 10 and 350 that is -340 + 360 = 20, and for 1000 and 10 it is 990 -
    // 1080 = -90. Half a turn gives -180 in both directions, as the rows with 180 and 0 show.
    const double rows[][3] = {
        {10, 350, 20}, {350, 10, -20}, {180, 0, -180}, {0, 180, -180}, {720, 0, 0},
        {90, 0, 90},   {0, 90, -90},   {-30, 30, -60}, {1000, 10, -90},
    };
    for (const auto& r : rows)
        EXPECT_EQ(RealOf("angle_difference", {Real(r[0]), Real(r[1])}), r[2]) << r[0] << " - " << r[1];
}

TEST_F(GeometryTest, DistancesAndDotProducts) {
    struct Row {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    // Points and vectors are passed one after the other, so the dot product of (1, 2) and (3, 4)
    // is 3 + 8 = 11. The normalised forms divide by both lengths: (3, 4) and (6, 8) give 50 / (5 *
    // 10) = 1. The distances are exact roots, such as 4 + 9 + 36 = 49 for 7.
    const Row rows[] = {
        {"point_distance", {0, 0, 3, 4}, 5},
        {"point_distance", {1, 1, 1, 1}, 0},
        {"point_distance", {0, 0, 0.1, 0}, static_cast<double>(0.1f)},  // single precision
        {"point_distance_3d", {0, 0, 0, 2, 3, 6}, 7},
        {"point_distance_3d", {1, 2, 3, 1, 2, 3}, 0},
        {"dot_product", {1, 2, 3, 4}, 11},
        {"dot_product", {0.1, 0, 0.1, 0}, 0.1 * 0.1},  // double precision
        {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
        {"dot_product_normalised", {1, 0, 0, 1}, 0},
        {"dot_product_normalised", {3, 4, 6, 8}, 1},
        {"dot_product_normalized", {1, 0, -5, 0}, -1},
        {"dot_product_3d_normalised", {1, 0, 0, 0, 0, 1}, 0},
        {"dot_product_3d_normalized", {0, 0, 2, 0, 0, -3}, -1},
    };
    for (const Row& row : rows) {
        std::vector<ValueDesc> descs;
        // The rows hold plain numbers, which become real arguments here.
        for (double n : row.args) descs.push_back(Real(n));
        Args args(descs);
        Result r = CallWith(row.name, args);
        EXPECT_EQ(r.v.val, row.expected) << row.name;
    }
    // A zero-length vector gives the float result of the division.
    EXPECT_TRUE(std::isnan(RealOf("dot_product_normalised", {Real(0), Real(0), Real(1), Real(0)})));
    // Zero divided by a zero length is NaN, and no error is raised for it.
    EXPECT_TRUE(
        std::isnan(RealOf("dot_product_3d_normalised", {Real(0), Real(0), Real(0), Real(1), Real(0), Real(0)})));
    EXPECT_TRUE(std::isnan(RealOf("point_distance", {Real(kNaN), Real(0), Real(0), Real(0)})));
}

// ---------------------------------------------------------------------------
// The math epsilon

TEST_F(GeometryTest, EpsilonAcceptsValuesFromZeroToBelowOne) {
    // A known starting value, so that the ignored calls below can be seen to leave it unchanged.
    g_MathEpsilon = 0.00001;
    EXPECT_EQ(RealOf("math_get_epsilon", {}), 0.00001);
    // 1 itself is outside the range, and so is NaN. Such values are dropped without an error.
    const double ignored[] = {1, -0.1, 2, kNaN, std::numeric_limits<double>::infinity()};
    for (double x : ignored) {
        Call("math_set_epsilon", {Real(x)});
        EXPECT_EQ(g_MathEpsilon, 0.00001) << x;
    }
    Call("math_set_epsilon", {Real(0)});
    // Zero is accepted but stored as 1e-11, so the tolerance set through the built-in does not
    // become exactly zero.
    EXPECT_EQ(RealOf("math_get_epsilon", {}), 1e-11);
    Call("math_set_epsilon", {Real(0.5)});
    EXPECT_EQ(g_MathEpsilon, 0.5);
    // The argument is taken as a number whatever its kind, so an int32 zero acts like the real
    // one.
    Call("math_set_epsilon", {I32(0)});
    EXPECT_EQ(g_MathEpsilon, 1e-11);
}

// ---------------------------------------------------------------------------
// Type names

TEST_F(GeometryTest, TypeOfNamesEveryKind) {
    // Structs and instances are both called "struct", and only a method object gets a name of its
    // own, so each of the three is needed.
    CObjectBase* structObject = NewPlainStruct();
    CObjectBase* instance = NewObject(OBJECT_KIND_INSTANCE);
    CMethodObject* method = NewMethod();
    struct Row {
        ValueDesc value;
        const char* expected;
    };
    const Row rows[] = {
        {Real(1.5), "number"},         {Str("x"), "string"},        {Other(KIND_ARRAY), "array"},
        {Other(KIND_PTR), "ptr"},      {Other(KIND_VEC3), "vec3"},  {Undef(), "undefined"},
        {Obj(structObject), "struct"}, {Obj(instance), "struct"},   {Obj(method), "method"},
        {I32(3), "int32"},             {Other(KIND_VEC4), "vec4"},  {Other(KIND_VEC44), "vec44"},
        {I64(3), "int64"},             {Other(KIND_ACCESSOR), "accessor"},
        {Other(KIND_NULL), "null"},    {testvalues::Bool(1), "bool"},
        {Other(KIND_ITERATOR), "iterator"}, {testvalues::Ref(REFTYPE_SPRITE, 1), "ref"},
    };
    for (const Row& row : rows) EXPECT_EQ(TextOf("typeof", {row.value}), row.expected);
    // A missing argument is answered with the name "undefined", while a value that is unset raises
    // the error checked next.
    EXPECT_EQ(TextOf("typeof", {}), "undefined");
    EXPECT_TRUE(Contains(ErrorOf("typeof", {Unset()}), "typeof : argument is unset"));
}

TEST_F(GeometryTest, InstanceOfNamesStructClassesAndObjectTypes) {
    // These stand in as prototypes. The name comes from the prototype's class text where there is
    // one, and from the object's own text only when it has no prototype.
    CObjectBase* enemyStatic = NewStruct("zkc_Script_Enemy");
    CObjectBase* literalStatic = NewStruct("zkc_Script____struct___12");
    CObjectBase* unnamedStatic = NewStruct();
    CObjectBase* target = NewStruct();
    struct Row {
        CObjectBase* object;
        const char* expected;
    };
    // A class text that starts with "zkc_Script" loses that and the one character after it, so
    // "zkc_Script_Enemy" becomes "Enemy". A text without the prefix, such as "Vector", is used
    // whole. What remains of the literal's text begins with the marker "___struct___", which makes
    // its name plain "struct". Kinds other than struct have fixed names and ignore the class text.
    const Row rows[] = {
        {NewPlainStruct(), "struct"},
        {NewStruct(nullptr, enemyStatic), "Enemy"},
        {NewStruct(nullptr, literalStatic), "struct"},
        {NewStruct("zkc_Script_Own", unnamedStatic), "<unknown>"},  // the prototype's text counts
        {NewStruct(nullptr, NewStruct("Vector")), "Vector"},
        {NewStruct("zkc_Script_Point"), "Point"},                   // no prototype: its own text
        {NewStruct("zkc_ScriptXPoint"), "Point"},                   // only ten characters are tested
        {NewStruct("zkc_Script"), ""},                              // never read past the text
        {NewStruct(), "<unknown>"},
        {NewObject(OBJECT_KIND_INSTANCE), "instance"},
        {NewObject(OBJECT_KIND_ACCESSOR), "accessor"},
        {NewMethod(), "function"},
        {NewWeakRef(target), "weakref"},
        {NewObject(OBJECT_KIND_PROTOTYPE, "Object"), "<undefined>"},
    };
    for (const Row& row : rows) EXPECT_EQ(TextOf("instanceof", {Obj(row.object)}), row.expected);

    CObjectBase* global = NewStruct();
    // The global object is known by its address, so the same bare struct that would be "<unknown>"
    // is now named "global". TearDown puts the old pointer back.
    g_pGlobal = global;
    EXPECT_EQ(TextOf("instanceof", {Obj(global)}), "global");
    EXPECT_EQ(TextOf("instanceof", {Real(5)}), "<undefined>");
    EXPECT_EQ(TextOf("instanceof", {Obj(nullptr)}), "<undefined>");
    EXPECT_EQ(TextOf("instanceof", {Str("x")}), "<undefined>");
    EXPECT_TRUE(Contains(ErrorOf("instanceof", {Real(1), Real(2)}), "too many arguments to instanceof"));
    // Any count tested other than one gives this text, including no argument at all.
    EXPECT_TRUE(Contains(ErrorOf("instanceof", {}), "too many arguments to instanceof"));
}

TEST_F(GeometryTest, IsInstanceOfWalksThePrototypeChain) {
    // The names are writable arrays because the script table holds plain char pointers, to which a
    // string literal does not convert.
    char base[] = "zkc_Script_Base";
    char derived[] = "zkc_Script_Derived";
    char accessor[] = "accessor";
    char function[] = "function";
    char weakref[] = "weakref";
    // An instance of the internal object matches the script of the object's name.
    Object_CreateInternal();
    const int32_t objectIndex = InternalObjectIndex;
    std::string objectName = Object_GetName(objectIndex);
    // These two are not handed to Keep, so the test deletes them itself at the end.
    auto* instance = new CInstance(100123, objectIndex, false, 0.0f, 0.0f);
    auto* stranger = new CInstance(100124, objectIndex + 1, false, 0.0f, 0.0f);
    // A script's slot is its number less 100000: base is 100000, derived 100001, and the object's
    // name 100006. The last entry points into objectName, which must not change while the table is
    // in use.
    char* names[] = {base, derived, nullptr, accessor, function, weakref, objectName.data()};
    Script_Main_names = names;
    // Has to match the number of entries above, as 100007 is used below as the first number past
    // the table.
    Script_Main_number = 7;

    // The chain runs from derivedObject to derivedStatic to baseStatic, and baseObject joins it at
    // baseStatic. ownNameOnly has the right class text but no prototype.
    CObjectBase* baseStatic = NewStruct(base);
    CObjectBase* derivedStatic = NewStruct(derived, baseStatic);
    CObjectBase* derivedObject = NewStruct(derived, derivedStatic);
    CObjectBase* baseObject = NewStruct(nullptr, baseStatic);
    CObjectBase* ownNameOnly = NewStruct(base);
    CObjectBase* typeofStatic = NewStruct("typeof");
    CObjectBase* typeofObject = NewStruct(nullptr, typeofStatic);
    CMethodObject* method = NewMethod();
    method->m_class = derived;

    struct Row {
        ValueDesc value;
        ValueDesc constructor;
        const char* expected;
    };
    // A constructor may also be a built-in, given by its row in the function table instead of a
    // script number.
    const double typeofRow = RowOf("typeof");
    // An object matches when the constructor's name equals the class text of some prototype on its
    // chain. Accessors, methods and weak references match scripts called "accessor", "function"
    // and "weakref" instead, and an instance matches the name of its object. A constructor number
    // that leads to no name gives false and no error, as does a value that is not an object.
    const Row rows[] = {
        {Obj(derivedObject), Real(100001), "true"},
        {Obj(derivedObject), Real(100000), "true"},  // the parent's prototype is on the chain
        {Obj(baseObject), Real(100000), "true"},
        {Obj(baseObject), Real(100001), "false"},
        {Obj(ownNameOnly), Real(100000), "false"},   // the walk starts at the prototype
        {Obj(derivedObject), Real(100002), "false"},  // empty script slot
        {Obj(derivedObject), Real(100007), "false"},  // past the script table
        {Obj(derivedObject), Real(-1), "false"},
        {Obj(derivedObject), Real(0x1000000 + 100000), "false"},
        {Obj(typeofObject), Real(typeofRow), "true"},  // a built-in's name
        {Obj(NewObject(OBJECT_KIND_ACCESSOR)), Real(100003), "true"},
        {Obj(NewMethod()), Real(100004), "true"},
        {Obj(NewWeakRef(baseObject)), Real(100005), "true"},
        {Obj(NewMethod()), Real(100005), "false"},
        {Obj(instance), Real(100006), "true"},
        {Obj(instance), Real(100000), "false"},
        {Obj(stranger), Real(100006), "false"},  // its object does not exist
        {Real(5), Real(100000), "false"},
        {Obj(nullptr), Real(100000), "false"},
        {Obj(derivedObject), Obj(derivedStatic), "false"},  // an object constructor must be a method
        {Obj(derivedObject), Obj(nullptr), "false"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BoolOf(Call("is_instanceof", {row.value, row.constructor})), row.expected)
            << testvalues::Describe(row.value) << " / " << testvalues::Describe(row.constructor);
    // A method whose script cannot be named names no constructor.
    EXPECT_EQ(BoolOf(Call("is_instanceof", {Obj(derivedObject), Obj(method)})), "false");
    // Both instances go before the objects are freed, since they were made from an object index.
    delete instance;
    delete stranger;
    Object_Free();
}

// ---------------------------------------------------------------------------
// Weak references

TEST_F(GeometryTest, WeakRefCreateRegistersWithTheTarget) {
    CObjectBase* target = NewPlainStruct();
    WeakRef* weakRef = NewWeakRef(target);
    // The pointer is used directly below, and the helper returns null when the result was no weak
    // reference.
    ASSERT_NE(weakRef, nullptr);
    EXPECT_EQ(weakRef->m_objectKind, OBJECT_KIND_WEAK_REF);
    EXPECT_EQ(weakRef->m_target, target);
    // The link is kept on both sides: the reference knows its target, and the target lists its
    // references, so the collector can find and clear them.
    ASSERT_EQ(target->m_weakRefCount, 1u);
    EXPECT_EQ(target->m_weakRefs[0], weakRef);
    // Any object may be a target.
    for (CObjectBase* other : {static_cast<CObjectBase*>(NewMethod()), static_cast<CObjectBase*>(weakRef),
                               NewObject(OBJECT_KIND_INSTANCE)}) {
        WeakRef* second = NewWeakRef(other);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->m_target, other);
    }

    // Too few and too many arguments share one message, while a single argument that is no object,
    // or an object value holding null, gets another.
    EXPECT_TRUE(Contains(ErrorOf("weak_ref_create", {}), "incorrect number of arguments to weak_ref_create"));
    EXPECT_TRUE(Contains(ErrorOf("weak_ref_create", {Obj(target), Obj(target)}),
                         "incorrect number of arguments to weak_ref_create"));
    EXPECT_TRUE(Contains(ErrorOf("weak_ref_create", {Real(3)}), "invalid argument passed to weak_ref_create"));
    EXPECT_TRUE(Contains(ErrorOf("weak_ref_create", {Obj(nullptr)}), "invalid argument passed to weak_ref_create"));
}

TEST_F(GeometryTest, WeakRefAliveUntilTheTargetIsCollected) {
    CObjectBase* target = NewStruct();
    WeakRef* weakRef = NewWeakRef(target);
    EXPECT_EQ(BoolOf(Call("weak_ref_alive", {Obj(weakRef)})), "true");
    // The target is freed by hand on the next line, so it leaves the fixture's list first.
    objects.erase(std::find(objects.begin(), objects.end(), target));
    GC_FreeObject(target, 0);  // the collector clears the target's weak references
    EXPECT_EQ(BoolOf(Call("weak_ref_alive", {Obj(weakRef)})), "false");

    // A number, an object that is no weak reference and a null object are not errors; the answer
    // is undefined, which differs from the false of a dead reference.
    EXPECT_EQ(BoolOf(Call("weak_ref_alive", {Real(1)})), "undefined");
    EXPECT_EQ(BoolOf(Call("weak_ref_alive", {Obj(NewStruct())})), "undefined");
    EXPECT_EQ(BoolOf(Call("weak_ref_alive", {Obj(nullptr)})), "undefined");
    EXPECT_TRUE(Contains(ErrorOf("weak_ref_alive", {}), "incorrect number of arguments to weak_ref_alive"));
    EXPECT_TRUE(Contains(ErrorOf("weak_ref_alive", {Obj(weakRef), Real(0)}),
                         "incorrect number of arguments to weak_ref_alive"));
}

TEST_F(GeometryTest, WeakRefAnyAliveOverARange) {
    CObjectBase* live = NewStruct();
    CObjectBase* doomed = NewStruct();
    WeakRef* toLive = NewWeakRef(live);
    WeakRef* toDead = NewWeakRef(doomed);
    // Both references were made while their targets existed. Freeing this target now turns one of
    // them into a dead reference.
    objects.erase(std::find(objects.begin(), objects.end(), doomed));
    GC_FreeObject(doomed, 0);

    RValue* liveAndNumber = NewArray({Obj(toLive), Real(5)});
    RValue* deadOnly = NewArray({Obj(toDead)});
    RValue* deadThenLive = NewArray({Obj(toDead), Obj(toLive)});
    RValue* numberThenLive = NewArray({Real(5), Obj(toLive)});
    // The range holds the start and the length, each of which may be left out.
    struct Row {
        const RValue* array;
        std::vector<double> range;
        const char* expected;
    };
    // The answer is true when a reference in the range is alive, false when all are dead, and
    // undefined when the range is empty or holds something else. A negative start moves to 0 and
    // takes the same amount off the length: -1 with length 2 leaves 2 - 1 = 1 element, the dead
    // one, and -2 over two elements leaves none. Elements outside the range do not matter, so the
    // array with a number still gives true for its first element.
    const Row rows[] = {
        {liveAndNumber, {}, "undefined"},  // any element that is no weak reference
        {deadOnly, {}, "false"},
        {deadThenLive, {}, "true"},
        {numberThenLive, {}, "undefined"},  // the walk does not stop at the live one
        {deadThenLive, {0, 1}, "false"},
        {deadThenLive, {1}, "true"},
        {deadThenLive, {1, 5}, "true"},    // the length is cut to the array
        {liveAndNumber, {0, 1}, "true"},
        {numberThenLive, {1, 1}, "true"},
        {deadThenLive, {2}, "undefined"},  // start past the end
        {deadThenLive, {0, 0}, "undefined"},
        {deadThenLive, {0, -3}, "undefined"},
        {deadThenLive, {-1}, "false"},     // start 0, length shortened to 1
        {deadThenLive, {-1, 2}, "false"},
        {deadThenLive, {-2}, "undefined"},
    };
    for (const Row& row : rows) {
        std::string range;
        // The range is written out as text so that a failing row can be told from the others.
        for (double n : row.range) range += std::to_string(static_cast<int>(n)) + " ";
        EXPECT_EQ(BoolOf(CallOnArray("weak_ref_any_alive", row.array, row.range)), row.expected) << range;
    }

    // An empty array raises an error, while an empty range within a filled array only gives
    // undefined.
    EXPECT_TRUE(Contains(ErrorOnArray("weak_ref_any_alive", NewArray({})),
                         "array passed to weak_ref_any_alive is invalid"));
    EXPECT_TRUE(Contains(ErrorOf("weak_ref_any_alive", {Real(1)}),
                         "first argument to weak_ref_any_alive is not an array"));
    EXPECT_TRUE(Contains(ErrorOf("weak_ref_any_alive", {}), "incorrect number of arguments to weak_ref_any_alive"));
    // Four arguments are one more than the array, start and length, and are refused with the same
    // message as none.
    EXPECT_TRUE(Contains(ErrorOf("weak_ref_any_alive", {Real(1), Real(2), Real(3), Real(4)}),
                         "incorrect number of arguments to weak_ref_any_alive"));
}

}  // namespace
