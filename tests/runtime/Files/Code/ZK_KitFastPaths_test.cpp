// The kit's inline paths give what the runtime's routines give: numbers
// worked and compared inline against the runtime's comparison, the other
// kinds handed to the runtime on copies of the value (including a value
// added to itself and an error that leaves the value as it was), members
// read and written straight in their own cells only where nothing else
// decides, and method values over compiled functions called directly on
// their bound self.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

#include "Code/Code_MainObject.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecException.h"
#include "Instance/Instance_ObjectPool.h"
#include "Support/Support_Data_Structures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using kit::KitFixture;
using kit::Text;
using zk::Value;

ZK_VARIABLE(mKitTag)

// function kit_self_tag() { return self.mKitTag; }
ZK_SCRIPT(kit_self_tag) { fn.ret(fn.self[var::mKitTag]); }

namespace {

int32_t Slot(const char* name) { return Variable_GetOrAddSlot(nullptr, name); }

double g_PropertyStored = 0;
RValue& PropertyGet(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    result.val = 11;
    result.flags = 0;
    result.kind = KIND_NUMBER;
    return result;
}
RValue& PropertySet(CInstance*, CInstance*, RValue& result, int32_t, RValue** args) {
    g_PropertyStored = args[0]->val;
    return result;
}

}  // namespace

TEST(KitValues, NumbersCompareInlineAsTheRuntimeComparesThem) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The start's epsilon, a wide one, and two that scripts cannot set (the
    // inline less-than's other way).
    const double saved = g_MathEpsilon;
    for (const double eps : {saved, 0.25, 0.0, -0.5}) {
        g_MathEpsilon = eps;
        const double pairs[][2] = {{1, 2},       {2, 1},      {1, 1},         {1, 1 + eps / 2}, {1, 1 + eps * 2},
                                   {-0.0, 0.0},  {inf, inf},  {-inf, inf},    {inf, 5},         {nan, 1},
                                   {1, nan},     {nan, nan},  {inf, nan},     {-1e300, 1e300},  {0, eps},
                                   {1 + eps, 1}, {-inf, -inf}, {-inf, 3},     {3, -inf},        {nan, -inf}};
        for (const auto& pair : pairs) {
            const Value a = pair[0], b = pair[1];
            const int32_t order = RValue_Compare(&a, &b, true, g_MathEpsilon);
            const int32_t equal = RValue_Compare(&a, &b, false, g_MathEpsilon);
            const std::string where = std::to_string(pair[0]) + " " + std::to_string(pair[1]) + " within " +
                                      std::to_string(eps);
            EXPECT_EQ(a < b, order == -1) << where;
            EXPECT_EQ(a <= b, order == -1 || order == 0) << where;
            EXPECT_EQ(a > b, order > 0) << where;
            EXPECT_EQ(a >= b, order >= 0) << where;
            EXPECT_EQ(a == b, equal == 0) << where;
            EXPECT_EQ(a != b, equal != 0) << where;
            EXPECT_EQ(a < pair[1], RValue_LessReal(&a, pair[1])) << where;
            EXPECT_EQ(a <= pair[1], RValue_LessEqualReal(&a, pair[1])) << where;
            EXPECT_EQ(a >= pair[1], RValue_GreaterEqualReal(&a, pair[1])) << where;
            // A plain number on the left stays the left operand.
            EXPECT_EQ(pair[0] < b, order == -1) << where;
            EXPECT_EQ(pair[0] <= b, order == -1 || order == 0) << where;
            EXPECT_EQ(pair[0] > b, order > 0) << where;
            EXPECT_EQ(pair[0] >= b, order >= 0) << where;
        }
    }
    g_MathEpsilon = saved;
    // 5 against NaN orders after it whichever side NaN is on.
    EXPECT_FALSE(5.0 < Value(nan));
    EXPECT_FALSE(5.0 <= Value(nan));
    EXPECT_TRUE(5.0 > Value(nan));
    EXPECT_TRUE(5.0 >= Value(nan));
    // A number on the left against a value that is not a number: the order is
    // the runtime's with the number as the left operand.
    const struct {
        double left;
        Value right;
    } mixed[] = {{nan, Value::Bool(true)}, {5, Value::String("nan")}, {nan, Value::String("5")},
                 {1, Value::Bool(false)},  {2, Value::String("3")},   {3, Value::String("3")}};
    for (const auto& row : mixed) {
        const Value a = row.left;
        const int32_t order = RValue_Compare(&a, &row.right, true, g_MathEpsilon);
        const std::string where = std::to_string(row.left) + " " + Text(row.right);
        EXPECT_EQ(row.left < row.right, order == -1) << where;
        EXPECT_EQ(row.left <= row.right, order == -1 || order == 0) << where;
        EXPECT_EQ(row.left > row.right, order > 0) << where;
        EXPECT_EQ(row.left >= row.right, order >= 0) << where;
    }
    // Other kinds still go to the runtime: a string against a string, a bool.
    EXPECT_TRUE(Value::String("abc") < Value::String("abd"));
    EXPECT_TRUE(Value::Bool(true) == Value(1.0));
    EXPECT_TRUE(Value::Bool(false) < 0.5);
}

TEST_F(KitFixture, OtherKindsGoToTheRuntimeOnCopiesOfTheValue) {
    // A string added to itself, in place and as a new value.
    Value s = Value::String("ab");
    s += s;
    EXPECT_EQ(Text(s), "abab");
    EXPECT_EQ(s.pRefString->m_refCount, 1);
    Value t = s + s;
    EXPECT_EQ(Text(t), "abababab");
    EXPECT_EQ(Text(ZK_STR("x") + s), "xabab");
    // An error leaves the value as it was, holding its one reference.
    EXPECT_THROW(s += 1.0, QBZKCException);
    EXPECT_EQ(Text(s), "abab");
    EXPECT_EQ(s.pRefString->m_refCount, 1);
    EXPECT_THROW(s -= Value(1.0), QBZKCException);
    EXPECT_EQ(Text(s), "abab");
    // A comparison's error is the runtime's own, raised from the comparison
    // (handed back from the out-of-line call and raised again), the values
    // left as they were.
    const Value unset;
    for (int form = 0; form < 3; ++form) {
        std::string message;
        try {
            const bool less = form == 0 ? unset < Value(1.0) : form == 1 ? unset < 1.0 : unset >= 1.0;
            ADD_FAILURE() << "no error, answer " << less;
        } catch (const QBZKCException& e) {
            message = e.Message();
        }
        EXPECT_NE(message.find("Cannot compare unset variables"), std::string::npos) << form << ": " << message;
    }
    EXPECT_EQ(unset.Kind(), KIND_UNSET);
    EXPECT_TRUE(s < Value::String("b"));
    EXPECT_EQ(s.pRefString->m_refCount, 1);
    // Numeric text and bools step and add as the runtime's routines do.
    Value text = Value::String("5");
    ++text;
    EXPECT_EQ(text.Kind(), KIND_NUMBER);
    EXPECT_EQ(text.val, 6);
    Value flag = Value::Bool(true);
    Value old = flag++;
    EXPECT_EQ(old.Kind(), KIND_BOOL);
    EXPECT_EQ(flag.Kind(), KIND_NUMBER);
    EXPECT_EQ(flag.val, 2);
    EXPECT_EQ((Value::Bool(true) + 1.0).val, 2);
    EXPECT_EQ(Text(2.0 * Value::String("ab")), "abab");  // a number times text repeats it
    // Numbers keep the left value's flags, as the routines leave them.
    Value flagged = 3.0;
    flagged.flags = 4;
    EXPECT_EQ((flagged + Value(1.0)).flags, 4u);
    flagged += Value(2.0);
    EXPECT_EQ(flagged.flags, 4u);
    EXPECT_EQ(flagged.val, 5);
}

TEST_F(KitFixture, MembersAreReadAndWrittenInTheirOwnCellsWhateverTheTablesShape) {
    CObjectBase* object = NewStruct();
    // Enough members for the table to grow and for keys to share probe runs.
    constexpr int kCount = 40;
    int32_t slots[kCount];
    for (int i = 0; i < kCount; ++i) {
        slots[i] = Slot(("mKitFast" + std::to_string(i)).c_str());
        zk::Member(object, slots[i]) = static_cast<double>(i);
    }
    for (int i = 0; i < kCount; ++i) {
        zk::Member(object, slots[i]) += Value(0.5);
        EXPECT_EQ(zk::Member(object, slots[i]).Get().val, i + 0.5) << i;
    }
    // Removing members shifts the others along the table; each is still found.
    for (int i = 0; i < kCount; i += 2) ASSERT_TRUE(ObjectBase_RemoveOwnVar(object, slots[i]));
    for (int i = 0; i < kCount; ++i) {
        const Value read = zk::Member(object, slots[i]);
        if (i % 2) {
            EXPECT_EQ(read.val, i + 0.5) << i;
        } else {
            EXPECT_EQ(read.Kind(), KIND_UNSET) << i;
        }
    }
    // A member added back after the removals, written with -=, *= and /=.
    zk::Member(object, slots[4]) = 8.0;
    zk::Member(object, slots[4]) -= Value(2.0);
    zk::Member(object, slots[4]) *= Value(3.0);
    zk::Member(object, slots[4]) /= Value(4.0);
    EXPECT_EQ(zk::Member(object, slots[4]).Get().val, 4.5);

    // A struct of another shape at the same access: the same slot sits
    // elsewhere in its table.
    CObjectBase* other = NewStruct();
    zk::Member(other, slots[4]) = 1.0;
    EXPECT_EQ(zk::Member(other, slots[4]).Get().val, 1);
    EXPECT_EQ(zk::Member(object, slots[4]).Get().val, 4.5);
}

TEST_F(KitFixture, MembersThatAreNotPlainOwnCellsGoTheFullWay) {
    CObjectBase* base = NewStruct();
    CObjectBase* derived = NewStruct();
    derived->m_prototype = base;
    const int32_t inherited = Slot("mKitInherited"), property = Slot("mKitProperty");
    const int32_t text = Slot("mKitText"), list = Slot("mKitList");
    zk::Member(base, inherited) = 10.0;

    // Read through the prototype; += then makes the struct's own cell.
    EXPECT_EQ(zk::Member(derived, inherited).Get().val, 10);
    zk::Member(derived, inherited) += Value(1.0);
    EXPECT_EQ(derived->FindOwnVar(inherited)->val, 11);
    EXPECT_EQ(base->FindOwnVar(inherited)->val, 10);

    // A property in the struct's own cell: its getter and setter run.
    RValue made;
    made.pObj = Property_Create(nullptr, PropertyGet, PropertySet);
    made.flags = 0;
    made.kind = KIND_OBJECT;
    RValue_Assign(derived->GetOwnVar(property), &made);
    EXPECT_EQ(zk::Member(derived, property).Get().val, 11);
    zk::Member(derived, property) = 3.0;
    EXPECT_EQ(g_PropertyStored, 3);
    zk::Member(derived, property) += Value(1.0);
    EXPECT_EQ(g_PropertyStored, 12);
    EXPECT_EQ(KindOf(*derived->FindOwnVar(property)), KIND_OBJECT);

    // A string member adds as text; a string written whole holds its reference.
    zk::Member(derived, text) = Value::String("a");
    zk::Member(derived, text) += Value::String("b");
    EXPECT_EQ(Text(zk::Member(derived, text).Get()), "ab");
    EXPECT_EQ(derived->FindOwnVar(text)->pRefString->m_refCount, 1);

    // An array member is read as the same array.
    Value array = zk::NewArray();
    zk::Store(array, 0, 7.0);
    zk::Member(derived, list) = array;
    const Value read = zk::Member(derived, list);
    EXPECT_EQ(read.pArray, array.pArray);
    EXPECT_EQ(zk::Member(derived, list)[0].Get().val, 7);
}

TEST_F(KitFixture, MethodValuesOfCompiledFunctionsRunOnTheirBoundSelf) {
    CObjectBase* bound = NewStruct();
    CObjectBase* caller = NewStruct();
    zk::Member(bound, var::mKitTag.Slot()) = 1.0;
    zk::Member(caller, var::mKitTag.Slot()) = 2.0;
    Value result = Value::Undefined();
    zk::Call fn(zkc_Script_kit_self_tag_code, zk::AsInstance(caller), nullptr, result, 0, nullptr);
    EXPECT_EQ(fn.callValue(zk::MakeMethod(zkc_Script_kit_self_tag, bound)).val, 1);
    // Unbound: the caller's self.
    EXPECT_EQ(fn.callValue(zk::MakeMethod(zkc_Script_kit_self_tag)).val, 2);
    // The function's id as a number goes the full way, on the caller's self.
    EXPECT_EQ(fn.callValue(Value(static_cast<double>(zkc_Script_kit_self_tag_code.Id()))).val, 2);
    EXPECT_THROW(fn.callValue(Value::String("kit_self_tag")), QBZKCException);
}

// Element reads and dotted reads taken directly give what the runtime's full
// read gives, value or error, and the cases they cannot take fall back to it.
TEST_F(KitFixture, DirectReadsMatchTheFullReadOrFallBackToIt) {
    CObjectBase* base = NewStruct();
    CObjectBase* object = NewStruct();
    object->m_prototype = base;
    const int32_t list = Slot("mKitReadList"), inherited = Slot("mKitReadInherited");
    const int32_t own = Slot("mKitReadOwn"), missing = Slot("mKitReadMissing");
    Value array = zk::NewArray();
    zk::Store(array, 0, 5.0);
    zk::Store(array, 1, Value::String("six"));
    RValue property;
    property.pObj = Property_Create(nullptr, PropertyGet, PropertySet);
    property.flags = 0;
    property.kind = KIND_OBJECT;
    zk::Store(array, 2, Value(property));
    zk::Member(object, list) = array;
    zk::Member(object, own) = 3.0;
    zk::Member(base, inherited) = Value::String("base");
    zk::Member(base, list) = 1.0;  // shadowed by the object's own array

    struct Case {
        int32_t slot;
        int32_t index;
    } const cases[] = {{list, 0},  {list, 1},      {list, 2},        {list, 3},          {list, -1},
                       {own, 0},   {list, ARRAY_INDEX_WHOLE},         {own, ARRAY_INDEX_WHOLE},
                       {inherited, ARRAY_INDEX_WHOLE}, {missing, ARRAY_INDEX_WHOLE}};
    const Value target = zk::ObjectValue(object);
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.slot) + "[" + std::to_string(c.index) + "]";
        Value full;
        bool fullThrew = false;
        try {
            Variable_GetOnTarget(&target, c.slot, c.index, &full, false, false);
        } catch (const QBZKCException&) {
            fullThrew = true;
        }
        for (int way = 0; way < 2; ++way) {
            Value direct;
            bool threw = false;
            try {
                direct = way == 0 ? zk::Value(zk::TargetMember(target, c.slot, c.index))
                                  : zk::Value(zk::Member(object, c.slot, c.index));
            } catch (const QBZKCException&) {
                threw = true;
            }
            // The plain member read reports nothing for a miss: it reads unset.
            if (way == 1 && c.slot == missing) {
                EXPECT_EQ(direct.Kind(), KIND_UNSET) << where;
                continue;
            }
            ASSERT_EQ(threw, fullThrew) << where << " way " << way;
            if (threw) continue;
            EXPECT_EQ(direct.Kind(), full.Kind()) << where << " way " << way;
            if (full.Kind() == KIND_NUMBER) { EXPECT_EQ(direct.val, full.val) << where; }
            if (full.Kind() == KIND_STRING) { EXPECT_EQ(Text(direct), Text(full)) << where; }
            if (full.Kind() == KIND_ARRAY) { EXPECT_EQ(direct.pArray, full.pArray) << where; }
        }
    }
}
