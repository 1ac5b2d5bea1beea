// The sample compiled scripts run through the kit against the runtime.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

#include "Code/Code_Function.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "IO/IO_Main.h"

ZK_DECLARE_SCRIPT(arrow_direction);
#include "Instance/Instance_GC.h"
#include "Script/Script_Main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Names the samples use, declared here too: one record each.
ZK_FUNCTION(abs)
ZK_FUNCTION(kit_no_such_function)
ZK_BUILTIN_VARIABLE(kit_level)

using kit::KitFixture;
using kit::Text;
using zk::Value;

namespace {

// The elements of an array value as texts (numbers as "#<n>").
std::vector<std::string> Elements(const RValue& value) {
    std::vector<std::string> out;
    if (KindOf(value) != KIND_ARRAY || !value.pArray) return out;
    for (int32_t i = 0; i < value.pArray->m_length; ++i) {
        const RValue& element = value.pArray->m_pArray[i];
        out.push_back(KindOf(element) == KIND_STRING ? Text(element) : "#" + std::to_string(element.val));
    }
    return out;
}

Value ArrayOf(std::initializer_list<double> numbers) {
    Value array = zk::NewArray();
    int32_t i = 0;
    for (double n : numbers) zk::Store(array, i++, n);
    return array;
}

std::string ErrorOf(CompiledScriptFunction function, std::initializer_list<Value> args, KitFixture& fixture) {
    try {
        fixture.Run(function, nullptr, args);
    } catch (const QBZKCException& e) {
        return e.Message();
    }
    return "<no error>";
}

Value Member(CObjectBase* object, const char* name) {
    Value out;
    Variable_GetValueDirect(object, KitFixture::SlotOf(name), ARRAY_INDEX_WHOLE, &out, false, false);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Values, arguments and returns

TEST_F(KitFixture, ScriptsCompareAndReturnConstantStrings) {
    struct Row {
        double score;
        const char* rank;
    } rows[] = {{150, "A"}, {100, "A"}, {100 - 0.000005, "A"}, {99.9, "B"}, {50, "B"}, {49, "C"}, {-1, "C"}};
    for (const Row& row : rows) EXPECT_EQ(Text(Run(zkc_Script_sample_rank, nullptr, {row.score})), row.rank) << row.score;
    // The constant text is shared, never copied: every result points at it.
    Value a = Run(zkc_Script_sample_rank, nullptr, {200});
    Value b = Run(zkc_Script_sample_rank, nullptr, {300});
    EXPECT_EQ(a.pRefString, b.pRefString);
    EXPECT_NE(a.pRefString->m_size & REFSTRING_CONST_BIT, 0u);
}

TEST_F(KitFixture, ArithmeticFollowsTheValueRoutines) {
    EXPECT_EQ(Run(zkc_Script_sum_three, nullptr, {1, 2, 3.5}).val, 6.5);
    Value text = Run(zkc_Script_sum_three, nullptr, {Value::String("a"), Value::String("b"), Value::String("c")});
    EXPECT_EQ(Text(text), "abc");
    EXPECT_EQ(Text(Run(zkc_Script_greet, nullptr, {Value::String("Ann")})), "Hello, Ann!");
    // Adding a number to a string is the runtime's error.
    EXPECT_EQ(ErrorOf(zkc_Script_sum_three, {Value::String("a"), 1, 2}, *this), "unable to add a number to string");
    // Negation gives the negated real value of any kind that reads as one.
    struct Negated {
        const char* what;
        Value value;
        double expected;
    };
    for (const Negated& n : {Negated{"a number", Value(3.0), -3}, {"a numeric text", Value::String("5"), -5},
                             {"a decimal text", Value::String("2.5"), -2.5}, {"true", Value::Bool(true), -1}}) {
        const Value negated = -n.value;
        EXPECT_EQ(negated.Kind(), KIND_NUMBER) << n.what;
        if (negated.Kind() == KIND_NUMBER) { EXPECT_EQ(negated.Real(), n.expected) << n.what; }
    }
}

TEST_F(KitFixture, OperatorsAndComparisonsWithConstantsOnEitherSide) {
    EXPECT_EQ(Elements(Run(zkc_Script_number_facts, nullptr, {7, 2})),
              (std::vector<std::string>{"#5.000000", "#14.000000", "#3.500000", "#1.000000", "#-7.000000",
                                        "#3.000000", "#0.000000", "#0.000000"}));
    EXPECT_EQ(Elements(Run(zkc_Script_number_facts, nullptr, {100, 200})),
              (std::vector<std::string>{"#-100.000000", "#20000.000000", "#0.500000", "#100.000000",
                                        "#-100.000000", "#-90.000000", "#1.000000", "#1.000000"}));
}

TEST_F(KitFixture, MissingArgumentsReadAsUndefinedAndExtraOnesOnlyThroughTheList) {
    // given * 100 + argument_count; the list is padded to the 2 parameters.
    EXPECT_EQ(Run(zkc_Script_count_arguments, nullptr, {}).val, 0 * 100 + 0);
    EXPECT_EQ(Run(zkc_Script_count_arguments, nullptr, {7}).val, 1 * 100 + 1);
    EXPECT_EQ(Run(zkc_Script_count_arguments, nullptr, {7, 8, 9}).val, 3 * 100 + 3);
    // sum_three(1): the missing parameters are undefined.
    EXPECT_NE(ErrorOf(zkc_Script_sum_three, {1}, *this), "<no error>");
}

TEST_F(KitFixture, ArraysAndBuiltInsByIndex) {
    EXPECT_EQ(Elements(Run(zkc_Script_squares, nullptr, {4})),
              (std::vector<std::string>{"#0.000000", "#1.000000", "#4.000000", "#9.000000"}));
    EXPECT_EQ(Run(zkc_Script_absolute_sum, nullptr, {ArrayOf({-1, 2, -3.5})}).val, 6.5);
    EXPECT_EQ(Run(zkc_Script_absolute_sum, nullptr, {zk::NewArray()}).val, 0);
    // The built-in ran through its table row: the current built-in is put back.
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
}

TEST_F(KitFixture, MethodValuesAndFunctionIdsAreCalled) {
    EXPECT_EQ(Run(zkc_Script_apply_double, nullptr, {21}).val, 42);
    // An anonymous function made into a method value.
    Value doubler = Run(zkc_Script_make_doubler, nullptr, {});
    EXPECT_EQ(Run(zkc_Script_apply, nullptr, {doubler, 2.5}).val, 5);
    // A built-in's index as a number is a callable value.
    int abs = -1;
    ASSERT_TRUE(FindFunctionId("abs", &abs));
    EXPECT_EQ(Run(zkc_Script_apply, nullptr, {static_cast<double>(abs), -5}).val, 5);
    // So is a script's id.
    EXPECT_EQ(Run(zkc_Script_apply, nullptr, {static_cast<double>(zkc_Script_double_it_code.Id()), 4}).val, 8);
    EXPECT_EQ(ErrorOf(zkc_Script_apply, {Value::String("abs"), 1}, *this),
              "argument is not a method, unable to call");
}

// ---------------------------------------------------------------------------
// Errors and the call-frame chain

TEST_F(KitFixture, UnboundFunctionNamesReportTheInvalidId) {
    EXPECT_EQ(fun::kit_no_such_function.Id(), -1);
    EXPECT_EQ(ErrorOf(zkc_Script_call_unknown, {}, *this), "attempting to call invalid function with script index -1");
    EXPECT_EQ(zk::g_pCallFrames, nullptr);
}

TEST_F(KitFixture, AnExceptionUnwindsTheFramesToTheCatchingFunction) {
    // Thrown three calls deep, caught in catch_deep at its line 3.
    Value stack = Run(zkc_Script_catch_deep, nullptr, {});
    EXPECT_EQ(Elements(stack), (std::vector<std::string>{"zkc_Script_catch_deep:4", "#0.000000"}));
    EXPECT_EQ(zk::g_pCallFrames, nullptr);
    EXPECT_EQ(ErrorOf(zkc_Script_fail_deep, {3}, *this), "attempting to call invalid function with script index -1");
    EXPECT_EQ(zk::g_pCallFrames, nullptr);
}

// A call puts the array owner back as it found it, whether it returns or
// an exception passes through it.
TEST_F(KitFixture, CallsRestoreTheArrayOwner) {
    g_CurrentArrayOwner = 5;
    EXPECT_EQ(Run(zkc_Script_owner_after_calls, nullptr, {11, 22}).val, 11);
    EXPECT_EQ(g_CurrentArrayOwner, 5);
    EXPECT_EQ(ErrorOf(zkc_Script_set_owner, {33, 1}, *this), "attempting to call invalid function with script index -1");
    EXPECT_EQ(g_CurrentArrayOwner, 5);
    g_CurrentArrayOwner = 0;
}

// Calls that nest past the bound (or the C stack's room) raise the runtime
// error naming the function; the frames and the count of open calls are
// as they were, and a recursion of a real game's depth runs.
TEST_F(KitFixture, AnEndlessRecursionStopsWithARuntimeError) {
    EXPECT_EQ(ErrorOf(zkc_Script_recurse, {-1}, *this).rfind("Stopped zkc_Script_recurse: script calls nest too deep (", 0),
              0u);
    EXPECT_EQ(zk::g_pCallFrames, nullptr);
    EXPECT_EQ(g_ScriptCallDepth, 0);
    // Silenced (a debugger's evaluation), the call still does not begin.
    g_SilentErrors = 1;
    EXPECT_NE(ErrorOf(zkc_Script_recurse, {-1}, *this), "<no error>");
    g_SilentErrors = 0;
    g_EvaluationFailed = 0;
    EXPECT_EQ(g_ScriptCallDepth, 0);
    EXPECT_EQ(Run(zkc_Script_recurse, nullptr, {2000}).Real(), 2000);
}

TEST_F(KitFixture, TheCallStackListsFramesWithTheirLines) {
    EXPECT_EQ(Elements(Run(zkc_Script_report_stack, nullptr, {2, 100})),
              (std::vector<std::string>{"zkc_Script_report_stack:4", "zkc_Script_report_stack:3",
                                        "zkc_Script_report_stack:3", "#0.000000"}));
    EXPECT_EQ(Elements(Run(zkc_Script_report_stack, nullptr, {2, 1})),
              (std::vector<std::string>{"zkc_Script_report_stack:4", "#0.000000"}));
    EXPECT_EQ(Elements(Run(zkc_Script_report_stack, nullptr, {2, 0})), (std::vector<std::string>{"#0.000000"}));
}

// ---------------------------------------------------------------------------
// Structs, statics and methods

TEST_F(KitFixture, AConstructorFillsItsStaticsOnceAndLinksSelfToThem) {
    CObjectBase* counter = NewStruct();
    Run(zkc_Script_Counter, counter, {5});
    CObjectBase* statics = Script_GetStatic(zkc_Script_Counter_code.Id());
    ASSERT_NE(statics, nullptr);
    EXPECT_EQ(counter->m_prototype, statics);
    EXPECT_STREQ(statics->m_class, "zkc_Script_Counter");
    EXPECT_EQ(Member(counter, "mCount").val, 0);
    EXPECT_EQ(Member(counter, "mStep").val, 5);

    // The static method lives on the static struct and is read through the prototype.
    RValue* described = statics->FindOwnVar(SlotOf("Describe"));
    ASSERT_NE(described, nullptr);
    ASSERT_EQ(KindOf(*described), KIND_OBJECT);
    CObjectBase* method = described->pObj;
    Value self = zk::ObjectValue(counter);
    Value inherited;
    ASSERT_TRUE(Variable_GetOnTarget(&self, SlotOf("Describe"), ARRAY_INDEX_WHOLE, &inherited, false, false));
    EXPECT_EQ(inherited.pObj, method);
    Value text = Value::Undefined();
    CallMethodValue(zk::AsInstance(counter), nullptr, &text, 0, &inherited, nullptr);
    EXPECT_EQ(Text(text), "Counter");
    EXPECT_EQ(Run(zkc_Script_count_twice, nullptr, {self}).val, 10);
    EXPECT_EQ(Member(counter, "mCount").val, 10);

    // A second construction keeps the statics made by the first.
    CObjectBase* other = NewStruct();
    Run(zkc_Script_Counter, other, {1});
    EXPECT_EQ(other->m_prototype, statics);
    EXPECT_EQ(statics->FindOwnVar(SlotOf("Describe"))->pObj, method);
}

// The static methods are made on a constructor's first run in each script
// table: one the script removed stays removed until the table is rebuilt.
TEST_F(KitFixture, StaticMethodsAreMadeOnceForEachScriptTable) {
    Run(zkc_Script_Counter, NewStruct(), {1});
    CObjectBase* statics = Script_GetStatic(zkc_Script_Counter_code.Id());
    ASSERT_NE(statics, nullptr);
    ASSERT_NE(statics->FindOwnVar(SlotOf("Describe")), nullptr);
    int remove = -1;
    ASSERT_TRUE(FindFunctionId("variable_struct_remove", &remove));
    Value staticsValue = zk::ObjectValue(statics);
    Value name = Value::String("Describe");
    RValue* args[] = {&staticsValue, &name};
    Value removed = Value::Undefined();
    CallBuiltinByIndex(nullptr, nullptr, &removed, 2, remove, args);
    ASSERT_EQ(statics->FindOwnVar(SlotOf("Describe")), nullptr);

    Run(zkc_Script_Counter, NewStruct(), {2});
    EXPECT_EQ(statics->FindOwnVar(SlotOf("Describe")), nullptr);

    Script_ForgetStatics();  // what emptying the script table does
    Run(zkc_Script_Counter, NewStruct(), {3});
    CObjectBase* again = Script_GetStatic(zkc_Script_Counter_code.Id());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->FindOwnVar(SlotOf("Describe")), nullptr);
}

TEST_F(KitFixture, MethodMembersAreBoundToTheirStruct) {
    CObjectBase* a = NewStruct();
    CObjectBase* b = NewStruct();
    Run(zkc_Script_Counter, a, {2});
    Run(zkc_Script_Counter, b, {100});
    // a's method, called with b as self, still counts on a.
    Value increment = Member(a, "Increment");
    Value result = Value::Undefined();
    CallMethodValue(zk::AsInstance(b), zk::AsInstance(b), &result, 0, &increment, nullptr);
    EXPECT_EQ(result.val, 2);
    EXPECT_EQ(Member(a, "mCount").val, 2);
    EXPECT_EQ(Member(b, "mCount").val, 0);
}

TEST_F(KitFixture, AChildConstructorRunsItsParentAndChainsTheStatics) {
    CObjectBase* limited = NewStruct();
    Run(zkc_Script_LimitedCounter, limited, {3, 7});
    CObjectBase* own = Script_GetStatic(zkc_Script_LimitedCounter_code.Id());
    CObjectBase* parent = Script_GetStatic(zkc_Script_Counter_code.Id());
    EXPECT_EQ(limited->m_prototype, own);
    EXPECT_EQ(own->m_prototype, parent);
    EXPECT_STREQ(limited->m_class, "zkc_Script_LimitedCounter");
    EXPECT_STREQ(own->m_class, "zkc_Script_LimitedCounter");

    Value self = zk::ObjectValue(limited);
    EXPECT_EQ(Run(zkc_Script_count_twice, nullptr, {self}).val, 6);
    EXPECT_EQ(Run(zkc_Script_count_twice, nullptr, {self}).val, 7);  // min(9, 7), then 7 again
    EXPECT_EQ(Member(limited, "mStep").val, 3);
}

TEST_F(KitFixture, NewRunsTheConstructorOnANewStruct) {
    Value counter = Run(zkc_Script_make_counter, nullptr, {4});
    ASSERT_EQ(counter.Kind(), KIND_OBJECT);
    EXPECT_EQ(counter.pObj->m_prototype, Script_GetStatic(zkc_Script_Counter_code.Id()));
    EXPECT_EQ(Member(counter.pObj, "mStep").val, 4);
    EXPECT_EQ(Run(zkc_Script_count_twice, nullptr, {counter}).val, 8);
    // Each `new` gives a struct of its own.
    Value second = Run(zkc_Script_make_counter, nullptr, {1});
    EXPECT_NE(second.pObj, counter.pObj);
    EXPECT_EQ(Member(counter.pObj, "mCount").val, 8);
}

TEST_F(KitFixture, StructLiteralsStoreTheirMembersUnderTheStructsContext) {
    const int32_t depth = GCContext_GetDepth();
    Value text = Value::String("label");
    Value point = Run(zkc_Script_make_point, nullptr, {3, text});
    EXPECT_EQ(GCContext_GetDepth(), depth);
    ASSERT_EQ(point.Kind(), KIND_OBJECT);
    EXPECT_EQ(Member(point.pObj, "px").val, 3);
    EXPECT_EQ(Text(Member(point.pObj, "py")), "label");
    EXPECT_EQ(text.pRefString->m_refCount, 2);  // the local and the member
}

TEST_F(KitFixture, MethodsOfAConstructorShareItsStaticStruct) {
    Value method = zk::MakeMethod(zkc_Script_Counter);
    auto* function = static_cast<CMethodObject*>(method.pObj);
    EXPECT_NE(function->m_flags & OBJECT_FLAG_CONSTRUCTOR, 0u);
    EXPECT_EQ(function->m_static, Script_GetStatic(zkc_Script_Counter_code.Id()));
    Value plain = zk::MakeMethod(zkc_Script_double_it);
    EXPECT_EQ(static_cast<CMethodObject*>(plain.pObj)->m_flags & OBJECT_FLAG_CONSTRUCTOR, 0u);
}

// ---------------------------------------------------------------------------
// Globals, built-in variables and events

TEST_F(KitFixture, GlobalVariablesByBoundSlot) {
    Run(zkc_GlobalScript_Scores, nullptr, {});
    EXPECT_EQ(Run(zkc_Script_record_score, nullptr, {10}).val, 10);
    EXPECT_EQ(Run(zkc_Script_record_score, nullptr, {5}).val, 10);
    Value out;
    ASSERT_TRUE(Variable_Global_Get(SlotOf("gHighScore"), ARRAY_INDEX_WHOLE, &out, false));
    EXPECT_EQ(out.val, 10);
}

TEST_F(KitFixture, ScriptsReadKeysThroughTheKeyboardBuiltIn) {
    IO_Init();
    IO_QueueKeyEvent(KEY_EVENT_DOWN, 39, 0);
    IO_Update();
    EXPECT_EQ(Run(zkc_Script_arrow_direction, nullptr, {}).val, 1);
    IO_QueueKeyEvent(KEY_EVENT_DOWN, 37, 0);
    IO_Update();
    EXPECT_EQ(Run(zkc_Script_arrow_direction, nullptr, {}).val, 0);
    IO_Init();
}

TEST_F(KitFixture, GlobalBuiltInVariablesRunTheirGetterAndSetter) {
    kit::g_KitLevel = 4;
    EXPECT_EQ(Run(zkc_Script_next_level, nullptr, {}).val, 5);
    EXPECT_EQ(kit::g_KitLevel, 5);
    EXPECT_EQ(var::kit_level.Slot(), Variable_BuiltIn_Find("kit_level"));
}

TEST_F(KitFixture, EventsWorkOnTheirSelf) {
    CObjectBase* self = NewStruct();
    Value zero = 0;
    Variable_SetValueDirect(self, SlotOf("mTicks"), ARRAY_INDEX_WHOLE, &zero);
    for (int i = 0; i < 3; ++i) {
        zkc_Object_o_Sample_Step_0(zk::AsInstance(self), nullptr);
        EXPECT_EQ(Member(self, "mDone").Kind(), i < 2 ? KIND_UNSET : KIND_BOOL);
    }
    EXPECT_EQ(Member(self, "mTicks").val, 3);
    EXPECT_EQ(Elements(Member(self, "mHistory")), (std::vector<std::string>{"#1.000000", "#2.000000", "#3.000000"}));
}

// ---------------------------------------------------------------------------
// The descriptor

TEST_F(KitFixture, TheDescriptorGathersEveryDeclaredName) {
    const CompiledGameDescriptor& d = m_descriptor;
    EXPECT_EQ(d.m_callFrames, &zk::g_pCallFrames);
    EXPECT_EQ(d.m_embeddedData, nullptr);
    EXPECT_EQ(d.m_globalCount, zk::VariableName::UserList().count);
    EXPECT_EQ(d.m_userCount, zk::VariableName::UserList().count);
    // User names first, then built-in names; each name once.
    std::vector<std::string> names;
    for (CompiledVariable** v = d.m_variables; *v; ++v) names.emplace_back((*v)->m_name);
    ASSERT_EQ(static_cast<int32_t>(names.size()),
              zk::VariableName::UserList().count + zk::VariableName::BuiltinList().count);
    auto position = [&](const char* name) {
        return static_cast<int32_t>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    EXPECT_LT(position("mCount"), d.m_globalCount);
    EXPECT_GE(position("kit_level"), d.m_globalCount);
    EXPECT_EQ(std::count(names.begin(), names.end(), "mCount"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "kit_level"), 1);
    // Function names, bound to built-in indexes.
    int abs = -1;
    FindFunctionId("abs", &abs);
    EXPECT_EQ(fun::abs.Id(), abs);
    // The function table is in code-index order and every entry has its id cell.
    for (int32_t i = 0; i < d.m_codeCount; ++i) ASSERT_NE(d.m_functions[i].m_idCell, nullptr);
    const zk::Code& counter = zkc_Script_Counter_code;
    EXPECT_STREQ(d.m_functions[counter.CodeIndex()].m_name, "zkc_Script_Counter");
    EXPECT_EQ(d.m_functions[counter.CodeIndex()].m_script, zkc_Script_Counter);
    // Scripts bind to their script id; methods keep the compiler's id.
    EXPECT_EQ(counter.Id(), FUNCTION_ID_SCRIPT_BASE + Script_Find("zkc_Script_Counter"));
    const zk::Code& describe = zkc_Method_Counter_Describe_code;
    EXPECT_STREQ(describe.Name(), "zkc_Script_Describe@anon@52@Counter@Counter");
    EXPECT_EQ(describe.Id(), FUNCTION_ID_SCRIPT_BASE + describe.CodeIndex());
    EXPECT_STREQ(zkc_Object_o_Sample_Step_0_code.Name(), "zkc_Object_o_Sample_Step_0");
}
