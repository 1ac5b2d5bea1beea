/*
 * Pins the conversions of script values to numbers, 32-bit integers, texts, bools and primitives,
 * and the equality and less-than comparisons built on them. Most tests walk a table of value
 * descriptions: a Cell turns a description into a live value for one pass of the loop, and the
 * description also labels a failed check. Objects carry native callbacks as "valueOf" or
 * "toString", so the result shows which one a conversion used. The global g_SilentErrors switches
 * failures from raised errors to return codes, and g_JSUnwinding marks an exception in flight, so
 * tests that change them depend on the order of their steps.
 */
#include "ScriptObjectTestSupport.h"

#include "Code/Code_FunctionArgs.h"
#include "support/TestValues.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace sotest;
using testvalues::Bool;
using testvalues::Cell;
using testvalues::Describe;
using testvalues::I32;
using testvalues::I64;
using testvalues::NoText;
using testvalues::Other;
using testvalues::Ref;
using testvalues::Str;
using testvalues::Undef;
using testvalues::Unset;
using testvalues::ValueDesc;

// NaN is unequal to itself, so rows expecting it are recognised with isnan and not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Real already names the helper that builds an RValue, so the description of a real gets a name of
// its own.
ValueDesc R(double d) { return testvalues::Real(d); }
ValueDesc NullV() { return Other(KIND_NULL); }

struct ScriptObjectConvert : ScriptObjects {
    // A struct whose member `name` is a native function.
    CObjectBase* WithMethod(const char* name, NativeFunction function) {
        CObjectBase* object = Struct();
        // The attribute travels in the flags of the value that is handed to the define call.
        RValue method = ObjectValue(Native(function), JS_ATTR_METHOD);
        // The define call answers 1 on success. EXPECT is required here, because ASSERT returns
        // void and does not compile in a function that returns a pointer.
        EXPECT_EQ(JS_DefaultDefineOwnProperty(object, name, &method, false), 1);
        return object;
    }
};

// ---------------------------------------------------------------------------
// Numbers

struct NumberRow {
    ValueDesc value;
    // Passed on as the last argument of JS_ToNumber. With it, the text "0x10" becomes an int64 16;
    // without it, "0x1F" becomes the real 31, though "0xFFFFFFFF" is an int64 even then.
    bool int64Allowed;
    uint32_t kind;
    double real;  // or the int64 for int64 results
};

TEST_F(ScriptObjectConvert, ToNumberOfPrimitives) {
    // Surrounding blanks are dropped, and the rest must be a number to its last character: "12abc"
    // gives NaN, while an empty or blank text gives 0. Undefined also gives 0 here, not NaN. A
    // reference gives its index, so the one with index 7 becomes 7.
    const NumberRow rows[] = {
        {Str(" 0x1F "), false, KIND_NUMBER, 31},
        {Str("0X1f"), false, KIND_NUMBER, 31},
        {Str("0x"), false, KIND_NUMBER, kNaN},
        {Str("0xg"), false, KIND_NUMBER, kNaN},
        {Str("0x1g"), false, KIND_NUMBER, kNaN},
        {Str("0xFFFFFFFF"), false, KIND_INT64, 4294967295.0},
        {Str("0x10"), true, KIND_INT64, 16},
        {Str("12abc"), false, KIND_NUMBER, kNaN},
        {Str("abc"), false, KIND_NUMBER, kNaN},
        {Str(""), false, KIND_NUMBER, 0},
        {Str(" \t\r\n\v\f"), false, KIND_NUMBER, 0},
        {NoText(), false, KIND_NUMBER, 0},
        {Str("-Infinity"), false, KIND_NUMBER, -kInf},
        {Str(" +Infinity "), false, KIND_NUMBER, kInf},
        {Str("Infinity"), false, KIND_NUMBER, kInf},
        {Str("Infinityx"), false, KIND_NUMBER, kNaN},
        {Str("1e3"), false, KIND_NUMBER, 1000},
        {Str(".5"), false, KIND_NUMBER, 0.5},
        {Str("-2.5  "), false, KIND_NUMBER, -2.5},
        {Str("+"), false, KIND_NUMBER, kNaN},
        {Str("\xc2\xa0" "7" "\xe3\x80\x80"), false, KIND_NUMBER, 7},   // no-break and ideographic spaces
        {Str("\xe2\x80\xa8" "8" "\xe2\x80\x83"), false, KIND_NUMBER, 8},  // line separator, em space
        {Str("\xc2\xa1" "8"), false, KIND_NUMBER, kNaN},                   // an inverted mark is no space
        {Undef(), false, KIND_NUMBER, 0},
        {NullV(), false, KIND_NUMBER, 0},
        {Bool(1), false, KIND_NUMBER, 1},
        {I32(-5), false, KIND_NUMBER, -5},
        {I64(1ll << 40), false, KIND_NUMBER, 1099511627776.0},
        {Ref(0x01000001, 7), false, KIND_NUMBER, 7},
        {R(-0.25), false, KIND_NUMBER, -0.25},
    };
    for (const NumberRow& row : rows) {
        Cell value(row.value);
        // The preset 42 exposes a conversion that reports success without writing a result.
        RValue result = Real(42);
        SCOPED_TRACE(Describe(row.value));
        EXPECT_EQ(JS_ToNumber(&result, &value.v, row.int64Allowed), JS_OK);
        ASSERT_EQ(KindOf(result), row.kind);
        if (row.kind == KIND_INT64) {
            // The expected int64 values are far below 2 to the 53rd, so the comparison as doubles
            // is exact.
            EXPECT_EQ(static_cast<double>(result.v64), row.real);
        } else if (std::isnan(row.real)) {
            // Compares the bits, because == fails on NaN. This also pins the exact NaN pattern:
            // each bit set except the sign.
            EXPECT_EQ(static_cast<uint64_t>(result.v64), 0x7fffffffffffffffull);
        } else {
            EXPECT_EQ(result.val, row.real);
        }
    }
    // Kinds without a number leave the result as it was.
    for (uint32_t kind : {KIND_ARRAY, KIND_PTR, KIND_VEC3, KIND_ACCESSOR, KIND_ITERATOR, KIND_UNSET}) {
        RValue value = Bits(kind);
        RValue result = Real(42);
        // The answer is JS_OK although nothing was written, so a caller must give the result a
        // sensible value beforehand.
        EXPECT_EQ(JS_ToNumber(&result, &value, false), JS_OK);
        EXPECT_EQ(result.val, 42) << kind;
    }
}

TEST_F(ScriptObjectConvert, ToInt32AndToUint32WrapModulo2To32) {
    // The fraction is cut off toward zero before the wrap: 4294967295.5 becomes 4294967295, which
    // is -1 as int32. 1e10 less twice 4294967296 leaves 1410065408, below 2 to the 31st, so both
    // columns agree. NaN and the infinities give 0.
    const struct {
        ValueDesc value;
        double int32;
        double uint32;
    } rows[] = {
        {R(4294967295.5), -1, 4294967295.0},
        {R(-0.7), 0, 0},
        {R(2147483648.0), -2147483648.0, 2147483648.0},
        {R(2147483647.9), 2147483647.0, 2147483647.0},
        {R(-1), -1, 4294967295.0},
        {R(-4294967297.0), -1, 4294967295.0},
        {R(1e10), 1410065408.0, 1410065408.0},
        {R(kNaN), 0, 0},
        {R(kInf), 0, 0},
        {R(-kInf), 0, 0},
        {Str("0xFFFFFFFF"), -1, 4294967295.0},
        {Str("12"), 12, 12},
        {Undef(), 0, 0},
    };
    for (const auto& row : rows) {
        Cell value(row.value);
        SCOPED_TRACE(Describe(row.value));
        // Starting from undefined makes the kind check prove that a real was written.
        RValue result = Undefined();
        EXPECT_EQ(JS_ToInt32(&result, &value.v), JS_OK);
        EXPECT_EQ(KindOf(result), KIND_NUMBER);
        EXPECT_EQ(result.val, row.int32);
        // Cutting -0.7 gives negative zero, which == cannot tell from 0, so the sign bit is
        // checked as well.
        EXPECT_FALSE(result.val == 0 && std::signbit(result.val));  // no negative zero
        EXPECT_EQ(JS_ToUint32(&result, &value.v), JS_OK);
        EXPECT_EQ(result.val, row.uint32);
        // An unsigned result has no negative values, so here the sign bit must be clear whatever
        // the number.
        EXPECT_FALSE(std::signbit(result.val));
    }
    EXPECT_TRUE(Real_IsNonFinite(kNaN));
    EXPECT_TRUE(Real_IsNonFinite(-kInf));
    // 1e308 lies just below the largest double, so it must still count as finite.
    EXPECT_FALSE(Real_IsNonFinite(1e308));
}

// ---------------------------------------------------------------------------
// Texts and bools

TEST_F(ScriptObjectConvert, ToStringOfPrimitives) {
    // Negative zero loses its sign in the text, and a reference prints its index alone. Kinds
    // without a text form still succeed, with "[[unknown]]" as their text.
    const struct {
        ValueDesc value;
        const char* text;
    } rows[] = {
        {R(1e21), "1e+21"},      {R(-0.0), "0"},         {R(0.0), "0"},
        {R(kNaN), "NaN"},        {R(kInf), "Infinity"},  {R(-kInf), "-Infinity"},
        {R(0.1), "0.1"},         {R(-123.5), "-123.5"},  {R(1e-7), "1e-7"},
        {I32(-7), "-7"},         {I64(1ll << 40), "1099511627776"},
        {Ref(0x01000001, 12), "12"},
        {Str("s"), "s"},         {NoText(), ""},         {Undef(), "undefined"},
        {NullV(), "null"},       {Bool(1), "true"},      {Bool(0), "false"},
        {Other(KIND_ARRAY), "[[unknown]]"},              {Unset(), "[[unknown]]"},
    };
    for (const auto& row : rows) {
        Cell value(row.value);
        SCOPED_TRACE(Describe(row.value));
        Owned result;
        EXPECT_EQ(JS_ToString(&result.v, &value.v), JS_OK);
        EXPECT_EQ(Text(result.v), row.text);
    }
    // A string is shared, not copied; the value may be its own result.
    Owned text("shared");
    Owned copy;
    JS_ToString(&copy.v, &text.v);
    EXPECT_EQ(copy.v.pRefString, text.v.pRefString);
    // The two references are text and copy.
    EXPECT_EQ(text.v.pRefString->m_refCount, 2);
    RValue number = Real(2.5);
    // With the same value as input and output, the number must be read before the result is
    // written, or 2.5 would be lost.
    JS_ToString(&number, &number);
    EXPECT_EQ(Text(number), "2.5");
    // number is a plain RValue that now holds a string, so its reference has to be released by
    // hand.
    RValue_Free(&number);
}

TEST_F(ScriptObjectConvert, ToBoolean) {
    // Texts are judged by length, not by number: "0" is true although it converts to 0. For
    // numbers, zero of either sign and NaN are false, and a reference with index 0 is false too.
    const struct {
        ValueDesc value;
        bool expected;
    } rows[] = {
        {R(0), false}, {R(-0.0), false}, {R(kNaN), false}, {R(0.5), true},  {I32(0), false},
        {I32(3), true}, {I64(0), false}, {I64(-1), true},  {Ref(1, 0), false}, {Undef(), false},
        {NullV(), false}, {Str(""), false}, {NoText(), false}, {Str("0"), true}, {Bool(0), false},
        {Bool(1), true},
    };
    for (const auto& row : rows) {
        Cell value(row.value);
        EXPECT_EQ(JS_ToBoolean(&value.v), row.expected) << Describe(row.value);
    }
    RValue object = ObjectValue(Struct());
    EXPECT_TRUE(JS_ToBoolean(&object));
    RValue array = Bits(KIND_ARRAY);
    EXPECT_EQ(ErrorOf([&] { JS_ToBoolean(&array); }), "unhandled type (2) for JS_ToBoolean");
    // With errors silenced, the same array no longer raises and is answered with false.
    g_SilentErrors = 1;
    EXPECT_FALSE(JS_ToBoolean(&array));
}

// ---------------------------------------------------------------------------
// Objects

void ValueOfFive(RValue& result, CInstance*, CInstance*, int, RValue*) { result = Real(5); }
void ToStringT(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetString(&result, "T"); }
// Answers an object, which is not a primitive, so a conversion cannot accept it and has to look
// further.
void ReturnsSelf(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    result = ObjectValue(reinterpret_cast<CObjectBase*>(self));
}
// Sets the flag without throwing a C++ exception and leaves the result unwritten, so the caller
// can notice the unwinding by the flag alone.
void Unwinds(RValue&, CInstance*, CInstance*, int, RValue*) { g_JSUnwinding = 1; }

TEST_F(ScriptObjectConvert, ObjectsConvertThroughValueOfAndToString) {
    RValue five = ObjectValue(WithMethod("valueOf", ValueOfFive));
    RValue result = Real(0);
    EXPECT_EQ(JS_ToNumber(&result, &five, false), JS_OK);
    EXPECT_EQ(result.val, 5);
    // The argument getters read objects through the same conversion.
    EXPECT_EQ(QBGetInt32(1, &five, 0), 5);
    EXPECT_EQ(QBGetReal(1, &five, 0), 5.0);

    // No "valueOf", or one that answers an object: NaN with the number hint.
    RValue plain = ObjectValue(Struct());
    RValue selfish = ObjectValue(WithMethod("valueOf", ReturnsSelf));
    // Having no usable number is not a failure: the code is JS_OK and the result is NaN.
    for (const RValue* value : {&plain, &selfish}) {
        EXPECT_EQ(JS_ToNumber(&result, value, false), JS_OK);
        EXPECT_TRUE(std::isnan(result.val));
    }
    // A null object reference takes the same way out and must not be dereferenced.
    RValue none = ObjectValue(nullptr);
    EXPECT_EQ(JS_ToNumber(&result, &none, false), JS_OK);
    EXPECT_TRUE(std::isnan(result.val));

    // The string hint tries "toString", then "valueOf".
    CObjectBase* both = WithMethod("toString", ToStringT);
    Owned text;
    RValue bothValue = ObjectValue(both);
    EXPECT_EQ(JS_ToString(&text.v, &bothValue), JS_OK);
    EXPECT_EQ(Text(text.v), "T");
    CObjectBase* valueOnly = WithMethod("valueOf", ValueOfFive);
    // This "toString" is callable but answers the object itself, so the conversion moves on to
    // "valueOf", and its 5 becomes the text "5".
    RValue selfText = ObjectValue(Native(ReturnsSelf), JS_ATTR_METHOD);
    JS_DefaultDefineOwnProperty(valueOnly, "toString", &selfText, false);
    RValue valueOnlyValue = ObjectValue(valueOnly);
    EXPECT_EQ(JS_ToString(&text.v, &valueOnlyValue), JS_OK);
    EXPECT_EQ(Text(text.v), "5");

    // Neither callable: the string conversion fails.
    CObjectBase* bare = Track(CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false));
    // A struct from the helper would find "toString" on the object prototype. This object is
    // allocated directly instead and given the lookup function by hand.
    bare->m_getOwnProperty = JS_DefaultGetOwnProperty;
    Owned before("kept");
    RValue bareValue = ObjectValue(bare);
    EXPECT_EQ(JS_ToString(&text.v, &bareValue), JS_FAILED);
    EXPECT_EQ(JS_Object_DefaultValue(bare, &before.v, JS_HINT_STRING), JS_FAILED);
    // A failed conversion must leave the earlier contents of the result in place.
    EXPECT_EQ(Text(before.v), "kept");
}

TEST_F(ScriptObjectConvert, HintsOtherThanNumberOrStringDependOnTheClass) {
    // The object has both methods, so the kind of the result tells which was asked first: a number
    // comes from "valueOf", a string from "toString".
    CObjectBase* object = WithMethod("valueOf", ValueOfFive);
    RValue text = ObjectValue(Native(ToStringT), JS_ATTR_METHOD);
    JS_DefaultDefineOwnProperty(object, "toString", &text, false);
    Owned result;
    // The class decides for hint 5: "Object" gives the number and "Date" the text. For "Object",
    // hint 1 gives the text while 0, 7 and 10 give the number.
    const struct {
        int32_t hint;
        const char* className;
        uint32_t kind;
    } rows[] = {
        {0, "Object", KIND_NUMBER}, {7, "Object", KIND_NUMBER}, {10, "Object", KIND_NUMBER},
        {1, "Object", KIND_STRING}, {5, "Object", KIND_NUMBER}, {5, "Date", KIND_STRING},
    };
    for (const auto& row : rows) {
        // The class name is kept as a bare pointer. It stays valid after the loop because the rows
        // point at string literals.
        object->m_class = row.className;
        EXPECT_EQ(JS_Object_DefaultValue(object, &result.v, row.hint), JS_OK);
        EXPECT_EQ(KindOf(result.v), row.kind) << row.hint << " " << row.className;
    }
}

TEST_F(ScriptObjectConvert, ConversionFailuresAndPropagatingExceptions) {
    CObjectBase* object = Struct();
    RValue array = Bits(KIND_ARRAY);
    // A member holding an array makes the callability check raise from inside the conversion,
    // hence the message naming JS_IsCallable.
    JS_DefaultDefineOwnProperty(object, "valueOf", &array, false);
    RValue value = ObjectValue(object);
    RValue result = Real(0);
    EXPECT_EQ(ErrorOf([&] { JS_ToNumber(&result, &value, false); }), "unhandled type for JS_IsCallable 2");
    RValue vec = Bits(KIND_VEC3);
    EXPECT_EQ(ErrorOf([&] { F_JS_ToPrimitive(&result, &vec, 0); }), "unhandled type for F_JS_ToPrimitive (4)");
    // From here the same inputs answer with codes. The primitive conversion reports JS_FAILED, but
    // JS_ToNumber turns the failure into NaN and JS_OK.
    g_SilentErrors = 1;
    EXPECT_EQ(F_JS_ToPrimitive(&result, &vec, 0), JS_FAILED);
    EXPECT_EQ(JS_ToNumber(&result, &value, false), JS_OK);
    EXPECT_TRUE(std::isnan(result.val));
    // Raising must be on again, or the empty error text expected below could just mean that an
    // error was silenced.
    g_SilentErrors = 0;

    // A "toString" of such a kind is not a function, no error: "valueOf" is
    // tried next (none here), and the conversion fails.
    CObjectBase* textless = Struct();
    JS_DefaultDefineOwnProperty(textless, "toString", &array, false);
    RValue textlessValue = ObjectValue(textless);
    RValue text = Bits(KIND_UNDEFINED);
    // Stays at -1 if an error leaves the lambda before the assignment.
    int32_t code = -1;
    EXPECT_EQ(ErrorOf([&] { code = JS_ToString(&text, &textlessValue); }), "");
    EXPECT_EQ(code, JS_FAILED);
    RValue_Free(&text);
    // With the string hint a "valueOf" of such a kind still raises.
    JS_DefaultDefineOwnProperty(textless, "valueOf", &array, false);
    // The value was released above, so it is set to undefined again before being used as a result
    // once more.
    text = Bits(KIND_UNDEFINED);
    EXPECT_EQ(ErrorOf([&] { JS_ToString(&text, &textlessValue); }), "unhandled type for JS_IsCallable 2");
    RValue_Free(&text);

    // A call that leaves an exception propagating answers 2, result untouched.
    RValue unwinding = ObjectValue(WithMethod("valueOf", Unwinds));
    // The 9 must survive, since a call that unwinds may not write the result.
    result = Real(9);
    EXPECT_EQ(JS_ToNumber(&result, &unwinding, false), JS_EXCEPTION);
    EXPECT_EQ(result.val, 9);
    RValue equal = Real(0);
    RValue number = Real(1);
    // The exception code must come through from either side: the unwinding operand is on the right
    // here and on the left in the next check.
    EXPECT_EQ(JS_LooseEquals(&equal, &number, &unwinding), JS_EXCEPTION);
    EXPECT_EQ(JS_LessThan(&equal, &unwinding, &number, true), JS_EXCEPTION);
    // The flag is global; left at 1 it would make later calls look as if an exception were still
    // in flight.
    g_JSUnwinding = 0;
}

// ---------------------------------------------------------------------------
// Comparisons

struct CompareRow {
    ValueDesc left;
    ValueDesc right;
    int expected;  // 1 true, 0 false, -1 undefined (less-than only)
};

TEST_F(ScriptObjectConvert, LooseEqualityOfPrimitives) {
    // Null and undefined equal each other but not 0, although both convert to 0, so they are
    // settled before any number conversion. A bool and a text meet as numbers: true and "1" are
    // both 1. References also compare their type part: Ref(1, 2) and Ref(2, 2) differ despite the
    // same index.
    const CompareRow rows[] = {
        {Undef(), NullV(), 1},        {NullV(), Undef(), 1},        {Undef(), Undef(), 1},
        {NullV(), R(0), 0},           {Undef(), R(0), 0},           {NullV(), Bool(0), 0},
        {Str("12"), R(12), 1},        {R(12), Str("12"), 1},        {Str("0x10"), R(16), 1},
        {Str(""), R(0), 1},           {Str("abc"), R(0), 0},        {Str("a"), Str("a"), 1},
        {Str("a"), Str("b"), 0},      {Bool(1), R(1), 1},           {R(1), Bool(1), 1},
        {Bool(1), Str("1"), 1},       {Bool(0), Str(""), 1},        {Bool(1), Bool(1), 1},
        {R(kNaN), R(kNaN), 0},        {R(0), R(-0.0), 1},           {I32(3), R(3), 1},
        {R(3), I32(3), 1},            {I64(5), I64(5), 1},          {I64(5), I32(5), 1},
        {Ref(1, 2), Ref(1, 2), 1},    {Ref(1, 2), Ref(2, 2), 0},    {Str("3"), I32(3), 1},
        {Other(KIND_ARRAY), Other(KIND_ARRAY), 0},                  {NullV(), Str("null"), 0},
    };
    for (const CompareRow& row : rows) {
        Cell left(row.left);
        Cell right(row.right);
        RValue result = Undefined();
        EXPECT_EQ(JS_LooseEquals(&result, &left.v, &right.v), JS_OK);
        // The answer is the real 1 or 0, not a bool value.
        EXPECT_EQ(KindOf(result), KIND_NUMBER);
        EXPECT_EQ(result.val, row.expected) << Describe(row.left) << " == " << Describe(row.right);
    }
}

TEST_F(ScriptObjectConvert, LooseEqualityOfObjectsConvertsThemToPrimitives) {
    RValue five = ObjectValue(WithMethod("valueOf", ValueOfFive));
    RValue other = ObjectValue(Struct());
    Cell number(R(5));
    Cell text(Str("5"));
    Cell null(NullV());
    // The rows point at the values above and do not copy them. For "5" against five, the object
    // first becomes 5, then the text becomes 5 as well. Null is not equal to an object, whatever
    // its "valueOf" answers.
    const struct {
        const RValue* left;
        const RValue* right;
        bool equal;
    } rows[] = {
        {&five, &number.v, true}, {&number.v, &five, true}, {&text.v, &five, true}, {&five, &text.v, true},
        {&five, &five, true},     {&five, &other, false},   {&five, &null.v, false}, {&other, &number.v, false},
    };
    for (const auto& row : rows) {
        RValue result = Undefined();
        EXPECT_EQ(JS_LooseEquals(&result, row.left, row.right), JS_OK);
        EXPECT_EQ(result.val, row.equal ? 1.0 : 0.0);
    }
}

TEST_F(ScriptObjectConvert, StrictEquality) {
    // Number kinds and bools still compare by value, so real 1 equals both int32 1 and true. Texts
    // are not converted, so 1 and "1" differ, and undefined and null, loosely equal, differ here.
    const CompareRow rows[] = {
        {R(1), R(1), 1},          {R(1), Bool(1), 1},        {R(1), I32(1), 1},          {Bool(1), R(1), 1},
        {I32(2), I32(2), 1},      {I32(2), R(2), 1},         {I64(7), I64(7), 1},        {Ref(1, 3), Ref(1, 3), 1},
        {R(kNaN), R(kNaN), 0},    {R(0), R(-0.0), 1},        {Str("a"), Str("a"), 1},    {Str("a"), Str("b"), 0},
        {R(1), Str("1"), 0},      {Str("1"), R(1), 0},       {Undef(), Undef(), 1},      {NullV(), NullV(), 1},
        {Undef(), NullV(), 0},    {Other(KIND_ARRAY), Other(KIND_ARRAY), 0},
    };
    for (const CompareRow& row : rows) {
        Cell left(row.left);
        Cell right(row.right);
        EXPECT_EQ(JS_StrictEquals(&left.v, &right.v), row.expected == 1)
            << Describe(row.left) << " === " << Describe(row.right);
    }
    // Two structs without members of their own show that objects compare by identity, not by
    // contents.
    RValue a = ObjectValue(Struct());
    RValue b = ObjectValue(Struct());
    EXPECT_TRUE(JS_StrictEquals(&a, &a));
    EXPECT_FALSE(JS_StrictEquals(&a, &b));
}

TEST_F(ScriptObjectConvert, LessThan) {
    // Two texts compare as texts, so "2" is not before "10", but "2" against the real 10 compares
    // as numbers. The U+FF41 row rules out ordering by UTF-16 units, where U+1F600 starts with
    // 0xD83D and would come first. A NaN on either side, also from "abc", makes the result
    // undefined.
    const CompareRow rows[] = {
        {Str("ab"), Str("abc"), 1},    {Str("abc"), Str("ab"), 0},   {Str("ab"), Str("ab"), 0},
        {Str(""), Str("a"), 1},        {Str("abd"), Str("abc"), 0},  {Str("abc"), Str("abd"), 1},
        {Str("z"), Str("\xc3\xa9"), 1}, {Str("\xc3\xa9"), Str("z"), 0},
        {Str("\xef\xbd\x81"), Str("\xf0\x9f\x98\x80"), 1},  // U+FF41 before U+1F600
        {Str("2"), Str("10"), 0},      {Str("2"), R(10), 1},         {R(1), R(2), 1},
        {R(2), R(1), 0},               {R(1), R(1), 0},              {R(0), R(-0.0), 0},
        {R(kNaN), R(1), -1},           {R(1), R(kNaN), -1},          {Str("abc"), R(1), -1},
        {R(kInf), R(kInf), 0},         {R(-kInf), R(-kInf), 0},      {R(kInf), R(1), 0},
        {R(1), R(kInf), 1},            {R(1), R(-kInf), 0},          {R(-kInf), R(1), 1},
        {Undef(), R(1), 1},            {NullV(), R(1), 1},           {Bool(1), R(2), 1},
        {I32(-3), I64(2), 1},
    };
    for (const CompareRow& row : rows) {
        Cell left(row.left);
        Cell right(row.right);
        // 7 is neither of the two answers, so a result left unwritten fails the check.
        RValue result = Real(7);
        EXPECT_EQ(JS_LessThan(&result, &left.v, &right.v, true), JS_OK);
        if (row.expected < 0) {
            EXPECT_EQ(KindOf(result), KIND_UNDEFINED) << Describe(row.left) << " < " << Describe(row.right);
        } else {
            EXPECT_EQ(KindOf(result), KIND_NUMBER);
            EXPECT_EQ(result.val, row.expected) << Describe(row.left) << " < " << Describe(row.right);
        }
    }
}

std::vector<CObjectBase*> g_converted;
// Answers its position in the call order: the first object converted gives 1, the second 2. The
// comparison result therefore depends on the order too.
void RecordsValueOf(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    g_converted.push_back(reinterpret_cast<CObjectBase*>(self));
    result = Real(static_cast<double>(g_converted.size()));
}

TEST_F(ScriptObjectConvert, LessThanConvertsInTheOrderAskedAndReportsBadOperands) {
    RValue a = ObjectValue(WithMethod("valueOf", RecordsValueOf));
    RValue b = ObjectValue(WithMethod("valueOf", RecordsValueOf));
    RValue result = Undefined();
    // Restarts the numbering at 1 and keeps entries of earlier comparisons out of the list.
    g_converted.clear();
    EXPECT_EQ(JS_LessThan(&result, &a, &b, true), JS_OK);
    EXPECT_EQ(g_converted, (std::vector<CObjectBase*>{a.pObj, b.pObj}));
    EXPECT_EQ(result.val, 1.0);  // 1 < 2
    g_converted.clear();
    // The last argument changes which side is converted first, not the question asked: b is
    // converted first and gets 1, a gets 2, and a < b is false.
    EXPECT_EQ(JS_LessThan(&result, &a, &b, false), JS_OK);
    EXPECT_EQ(g_converted, (std::vector<CObjectBase*>{b.pObj, a.pObj}));
    EXPECT_EQ(result.val, 0.0);  // 2 < 1

    RValue array = Bits(KIND_ARRAY);
    RValue one = Real(1);
    EXPECT_EQ(ErrorOf([&] { JS_LessThan(&result, &one, &array, true); }), "unhandled type for F_JS_ToPrimitive (2)");
    g_SilentErrors = 1;
    // Cleared first, so that the 1 seen below must come from this comparison.
    g_EvaluationFailed = 0;
    // With errors silenced, a bad operand is reported twice: by the return code and by the global
    // flag.
    EXPECT_EQ(JS_LessThan(&result, &one, &array, true), JS_FAILED);
    EXPECT_EQ(g_EvaluationFailed, 1);
}

}  // namespace
