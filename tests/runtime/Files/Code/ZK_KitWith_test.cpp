// With blocks, dotted writes on instances and try blocks of compiled code,
// run through the kit against the runtime in the room of
// VM_ExecWithTestSupport.h.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

#include "Code/Code_Function.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Code/VM_ExecWith.h"
#include "Instance/Instance_GC.h"
#include "runtime/Files/Code/VM_ExecWithTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using kit::Text;
using zk::Value;

namespace {

using namespace withtest;

std::vector<std::string> Elements(const RValue& value) {
    std::vector<std::string> out;
    if (KindOf(value) != KIND_ARRAY || !value.pArray) return out;
    for (int32_t i = 0; i < value.pArray->m_length; ++i) out.push_back(Text(value.pArray->m_pArray[i]));
    return out;
}

Value Member(const RValue& object, const char* name) {
    Value out;
    if (KindOf(object) == KIND_OBJECT)
        Variable_GetValueDirect(object.pObj, kit::KitFixture::SlotOf(name), ARRAY_INDEX_WHOLE, &out, false, false);
    return out;
}

// The room of VM_ExecWithTestSupport.h; compiled code runs with caller as
// self and callerOther as other.
struct WithFixture : WithWorld {
    Value Call(CompiledScriptFunction function, std::initializer_list<Value> args) {
        std::vector<RValue*> pointers;
        for (const Value& arg : args) pointers.push_back(const_cast<Value*>(&arg));
        Value result = Value::Undefined();
        function(caller, callerOther, result, static_cast<int32_t>(pointers.size()), pointers.data());
        return result;
    }
};

Value Id(double id) { return Value(id); }

}  // namespace

// ---------------------------------------------------------------------------
// with over every kind of target

TEST_F(WithFixture, EveryKindOfTargetDesignatesItsInstancesInTheRuntimesOrder) {
    Value instanceValue = zk::ObjectValue(p2);
    Value destroyedValue = zk::ObjectValue(k2);
    RValue int32Id;
    int32Id.v64 = k1->i_id;
    int32Id.flags = 0;
    int32Id.kind = KIND_INT32;
    struct Row {
        const char* label;
        Value target;
        int32_t begin;                    // what VM_WithBegin answers
        std::vector<std::string> visits;  // self<other for each run of the body
    };
    std::vector<Row> rows;
    rows.push_back({"self", Id(-1), 1, {"caller<caller"}});
    rows.push_back({"self, second code", Id(-6), 1, {"caller<caller"}});
    rows.push_back({"other", Id(-2), 1, {"callerOther<caller"}});
    // The active list's selectable instances (k2 is destroyed, p3 and k3 are
    // in the deactivated list), last first.
    rows.push_back({"all", Id(-3), 6,
                    {"callerOther<caller", "caller<caller", "p4<caller", "p2<caller", "k1<caller", "p1<caller"}});
    rows.push_back({"noone", Id(-4), -1, {}});
    rows.push_back({"global", Id(-5), -1, {}});
    rows.push_back({"local", Id(-7), -1, {}});
    rows.push_back({"undefined", Value::Undefined(), -1, {}});
    rows.push_back({"the stack marker, which compiled code never has", Id(-9), -1, {}});
    rows.push_back({"another negative number", Id(-8), 0, {}});
    // The object's list with its descendants' (p1, k1, p2, p4; k2 destroyed),
    // then the changed-object list (p4 again, moved to the end), then the
    // instances being activated (k3); last first.
    rows.push_back({"an object index with descendants", Id(kParent), 5,
                    {"k3<caller", "p4<caller", "p2<caller", "k1<caller", "p1<caller"}});
    rows.push_back({"a child object index", Id(kChild), 3, {"k3<caller", "p4<caller", "k1<caller"}});
    rows.push_back({"an object without instances", Id(kLonely), 0, {}});
    rows.push_back({"an index no object has", Id(77), 0, {}});
    rows.push_back({"an instance id", Id(p2->i_id), 1, {"p2<caller"}});
    rows.push_back({"an instance id as an int32", Value(int32Id), 1, {"k1<caller"}});
    rows.push_back({"a destroyed instance's id", Id(k2->i_id), 0, {}});
    rows.push_back({"a deactivated instance's id", Id(p3->i_id), 0, {}});
    rows.push_back({"an id no instance has", Id(199999), 0, {}});
    rows.push_back({"a struct", zk::ObjectValue(point), 1, {"point<caller"}});
    rows.push_back({"an instance value", instanceValue, 1, {"p2<caller"}});
    // A value designates its object whatever state it is in.
    rows.push_back({"a destroyed instance's value", destroyedValue, 1, {"k2<caller"}});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The entries as compiled code calls them.
        CInstance* self = caller;
        CInstance* other = callerOther;
        WithState state;
        EXPECT_EQ(VM_WithBegin(&state, &self, &other, &row.target), row.begin);
        int32_t visited = 0;
        if (row.begin > 0) {
            do {
                ++visited;
                EXPECT_EQ(other, caller);
            } while (VM_WithNext(&state, &self));
        }
        EXPECT_EQ(visited, row.begin > 0 ? row.begin : 0);
        EXPECT_FALSE(VM_WithNext(&state, &self));  // stays exhausted
        VM_WithEnd(&state, &self, &other);
        EXPECT_EQ(self, caller);
        EXPECT_EQ(other, callerOther);
        EXPECT_EQ(state.m_list, nullptr);
        WithIterator_Free(&state);  // after the end: nothing left to free

        // The same block in compiled code, which names what it visits.
        std::vector<std::string> expected = row.visits;
        expected.push_back("after caller<callerOther");
        EXPECT_EQ(Elements(Call(zkc_Script_with_visit, {row.target})), expected);
        EXPECT_EQ(InstanceScratchList_Count(), 0);
    }
    EXPECT_EQ(GCContext_GetDepth(), 0);
}

TEST_F(WithFixture, TargetsOfOtherKindsAreRefused) {
    Value array = zk::NewArray();
    RValue unset;
    unset.v64 = 0;
    unset.flags = 0;
    unset.kind = KIND_UNSET;
    const RValue* targets[] = {&array, &unset};
    for (const RValue* target : targets) {
        try {
            Call(zkc_Script_with_visit, {Value(*target)});
            ADD_FAILURE() << "no error for kind " << KindOf(*target);
        } catch (const QBZKCException& e) {
            EXPECT_STREQ(e.Message(), "invalid with reference");
        }
        EXPECT_EQ(zk::g_pCallFrames, nullptr);
    }
    // Silenced, the target designates nothing.
    g_SilentErrors = 1;
    CInstance* self = caller;
    CInstance* other = callerOther;
    WithState state;
    EXPECT_EQ(VM_WithBegin(&state, &self, &other, &array), -1);
    EXPECT_EQ(g_EvaluationFailed, 1);
    EXPECT_EQ(self, caller);
    g_SilentErrors = 0;
    g_EvaluationFailed = 0;
}

// target.x = value reaches the built-in of every instance the target
// designates, through its setter, as a with block over the target would; a
// user variable is written silently where nothing is designated, a
// built-in's write that finds no instance is an error.
TEST_F(WithFixture, DottedWritesReachBuiltInVariablesOfTheInstancesATargetDesignates) {
    const int32_t x = Variable_BuiltIn_Find("x"), id = Variable_BuiltIn_Find("id");
    const int32_t name = kit::KitFixture::SlotOf("mName");
    ASSERT_GE(x, 0);
    RValue int32Id;
    int32Id.v64 = k1->i_id;
    int32Id.flags = 0;
    int32Id.kind = KIND_INT32;
    struct Row {
        const char* label;
        Value target;
        std::vector<CInstance*> written;
    };
    const std::vector<Row> rows = {
        {"instance id", Id(p1->i_id), {p1}},
        {"int32 id", Value(int32Id), {k1}},
        {"instance value", zk::ObjectValue(p2), {p2}},
        {"object index", Id(kCaller), {caller, callerOther}},
        {"a destroyed instance's id", Id(k2->i_id), {}},
    };
    CInstance* const all[] = {p1, k1, p2, k2, p3, k3, p4, caller, callerOther};
    float next = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<float> before;
        for (CInstance* instance : all) before.push_back(instance->i_x);
        zk::TargetMember(row.target, x) = Value(next);
        for (size_t i = 0; i < std::size(all); ++i) {
            const bool designated = std::find(row.written.begin(), row.written.end(), all[i]) != row.written.end();
            EXPECT_EQ(all[i]->i_x, designated ? next : before[i]) << NameOf(all[i]);
        }
        ++next;
    }

    // A user variable through an id lands in the instance's own cell, and
    // where nothing is designated nothing happens.
    zk::TargetMember(Id(p1->i_id), name) = Value::String("renamed");
    EXPECT_EQ(Text(Member(zk::ObjectValue(p1), "mName")), "renamed");
    EXPECT_NO_THROW(zk::TargetMember(Id(999999), name) = Value::String("nobody"));
    EXPECT_NO_THROW(zk::TargetMember(Id(kLonely), name) = Value::String("nobody"));

    struct Failure {
        Value target;
        int32_t slot;
        const char* message;
    } const failures[] = {
        {Id(999999), x, "Unable to find any instance for object index '999999'"},
        {Id(kLonely), x, "Unable to find any instance for object index '2' name 'o_Lonely'"},
        {Id(p1->i_id), id, "unable to set built in variable id"},
    };
    for (const Failure& f : failures) {
        try {
            zk::TargetMember(f.target, f.slot) = Value(1.0);
            ADD_FAILURE() << "no error: " << f.message;
        } catch (const QBZKCException& e) {
            EXPECT_NE(std::string(e.Message()).find(f.message), std::string::npos) << e.Message();
        }
    }
    EXPECT_EQ(p1->i_x, 10);
}

TEST_F(WithFixture, BreakReturnAndNestedBlocksLeaveSelfAndOtherAsTheyWere) {
    // A break leaves at the first visit (the last gathered) and restores self.
    EXPECT_EQ(Text(Call(zkc_Script_with_first, {Id(kParent)})), "k3 then caller");
    EXPECT_EQ(Text(Call(zkc_Script_with_first, {Id(-4)})), "none then caller");
    // A return from inside the body frees the block's list.
    EXPECT_EQ(Text(Call(zkc_Script_with_find, {Id(kParent), Value::String("k1")})), "found k1");
    EXPECT_EQ(Text(Call(zkc_Script_with_find, {Id(-3), Value::String("k2")})), "missing");
    // Inside an inner block, other is the outer block's instance.
    EXPECT_EQ(Elements(Call(zkc_Script_with_nested, {Id(k1->i_id), Id(kChild)})),
              (std::vector<std::string>{"k1>k3", "k1>p4", "k1>k1"}));
    EXPECT_EQ(zk::g_pCallFrames, nullptr);
}

TEST_F(WithFixture, LeavingByAnExceptionFreesTheList) {
    CInstance* self = caller;
    CInstance* other = callerOther;
    WithState state;
    Value target = Id(kParent);
    ASSERT_EQ(VM_WithBegin(&state, &self, &other, &target), 5);
    // The exception path: only the free, self and other stay where the body left them.
    EXPECT_EQ(WithIterator_Free(&state), &state);
    EXPECT_EQ(state.m_list, nullptr);
    EXPECT_EQ(self, k3);
    EXPECT_EQ(state.m_savedSelf, caller);
    EXPECT_FALSE(VM_WithNext(&state, &self));
}

// ---------------------------------------------------------------------------
// try and catch

TEST_F(WithFixture, ACatchBlockRunsInTheStateItsTryBlockStartedIn) {
    const int32_t depth = GCContext_GetDepth();
    const char* kMessage = "abs argument 1 incorrect type (string) expecting a Number (QBGR)";
    struct Row {
        int32_t depth;
        const char* script;  // the innermost compiled function when it was raised
        const char* where;
    } rows[] = {
        {0, "zkc_Script_fail_at", "in the built-in"},
        {1, "zkc_Script_fail_at", "in a with block, part-way through its visits"},
        {2, "zkc_Script_fail_at", "a call deeper, under a nested store, in a with block"},
        {3, "zkc_Script_Failing", "in a constructor run by new"},
        {4, "zkc_Script_catch_at", "in a with block of the catching function"},
    };
    // how: called directly, from inside a with block, from a constructor run by new.
    for (int32_t how = 0; how < 3; ++how) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.where) + ", how " + std::to_string(how));
            kit::g_TryStates.clear();
            Value e = Call(zkc_Script_catch_from, {Value(how), Value(row.depth), Id(kParent)});
            ASSERT_TRUE(QBZKCException_IsReport(e));
            EXPECT_EQ(Text(Member(e, "message")), kMessage);
            EXPECT_EQ(Text(Member(e, "script")), row.script);
            EXPECT_EQ(Member(e, "line").val, 0);
            // The catch block saw the frame chain, the context stack, the
            // current built-in, self and other as they were at its try.
            ASSERT_EQ(kit::g_TryStates.size(), 1u);
            const kit::RuntimeState& entry = kit::g_TryStates[0].first;
            const kit::RuntimeState& inCatch = kit::g_TryStates[0].second;
            EXPECT_TRUE(entry == inCatch);
            EXPECT_STREQ(entry.frameName, "zkc_Script_catch_at");
            EXPECT_EQ(entry.self, how == 1 ? k3 : how == 2 ? entry.self : caller);
            EXPECT_EQ(entry.builtin != nullptr, how == 2);
            EXPECT_EQ(entry.contextDepth, depth + (how == 2 ? 1 : 0));
            // And the caller gets everything back too.
            EXPECT_EQ(GCContext_GetDepth(), depth);
            EXPECT_EQ(g_pCurrentBuiltin, nullptr);
            EXPECT_EQ(zk::g_pCallFrames, nullptr);
            EXPECT_EQ(InstanceScratchList_Count(), 0);
        }
    }
}

TEST_F(WithFixture, AThrownValueIsCaughtAsItself) {
    Value text = Value::String("oops");
    Value caught = Call(zkc_Script_catch_thrown, {text});
    EXPECT_EQ(caught.pRefString, text.pRefString);
    Value made = zk::ObjectValue(point);
    EXPECT_EQ(Call(zkc_Script_catch_thrown, {made}).pObj, point);
    EXPECT_EQ(Call(zkc_Script_catch_thrown, {42}).val, 42);
    // Uncaught, it reaches the caller as the same value.
    try {
        Call(zkc_Script_throw_value, {text});
        ADD_FAILURE() << "nothing thrown";
    } catch (const QBZKCException& e) {
        EXPECT_EQ(e.GetValue().pRefString, text.pRefString);
        EXPECT_STREQ(e.Message(), "oops");
    }
    EXPECT_EQ(zk::g_pCallFrames, nullptr);
}
