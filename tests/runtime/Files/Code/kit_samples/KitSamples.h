// Sample compiled scripts written with the compiled-code kit, and the
// fixture that binds them as the runtime binds the compiled game: built-ins
// registered, names bound to slots and ids, scripts in the script table, a
// global object, the call-frame chain known to the runtime.
#pragma once
#include "Code/ZK_Kit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The samples (kit_samples/*.cpp).
ZK_DECLARE_SCRIPT(sample_rank);
ZK_DECLARE_SCRIPT(sum_three);
ZK_DECLARE_SCRIPT(greet);
ZK_DECLARE_SCRIPT(count_arguments);
ZK_DECLARE_SCRIPT(squares);
ZK_DECLARE_SCRIPT(absolute_sum);
ZK_DECLARE_SCRIPT(apply);
ZK_DECLARE_SCRIPT(double_it);
ZK_DECLARE_SCRIPT(apply_double);
ZK_DECLARE_SCRIPT(call_unknown);
ZK_DECLARE_SCRIPT(set_owner);
ZK_DECLARE_SCRIPT(owner_after_calls);
ZK_DECLARE_SCRIPT(fail_deep);
ZK_DECLARE_SCRIPT(recurse);
ZK_DECLARE_SCRIPT(catch_deep);
ZK_DECLARE_SCRIPT(report_stack);
ZK_DECLARE_SCRIPT(number_facts);
ZK_DECLARE_SCRIPT(make_doubler);
ZK_DECLARE_SCRIPT(Counter);
ZK_DECLARE_SCRIPT(LimitedCounter);
ZK_DECLARE_SCRIPT(count_twice);
ZK_DECLARE_SCRIPT(make_counter);
ZK_DECLARE_SCRIPT(make_point);
ZK_DECLARE_SCRIPT(record_score);
ZK_DECLARE_SCRIPT(next_level);
ZK_DECLARE_METHOD(Counter, Increment);
ZK_DECLARE_METHOD(Counter, Describe);
ZK_DECLARE_METHOD(LimitedCounter, Describe);
ZK_DECLARE_SCRIPT(with_visit);
ZK_DECLARE_SCRIPT(with_first);
ZK_DECLARE_SCRIPT(with_find);
ZK_DECLARE_SCRIPT(with_nested);
ZK_DECLARE_SCRIPT(Failing);
ZK_DECLARE_SCRIPT(fail_at);
ZK_DECLARE_SCRIPT(catch_at);
ZK_DECLARE_SCRIPT(Catcher);
ZK_DECLARE_SCRIPT(catch_from);
ZK_DECLARE_SCRIPT(throw_value);
ZK_DECLARE_SCRIPT(catch_thrown);
ZK_DECLARE_SCRIPT(hurt);
ZK_DECLARE_SCRIPT(exit_three);
ZK_DECLARE_SCRIPT(failing_handler);
ZK_DECLARE_SCRIPT(buffer_every_type);
ZK_DECLARE_SCRIPT(buffer_digests);
ZK_DECLARE_SCRIPT(pad_reading);
ZK_DECLARE_SCRIPT(audio_demo);
ZK_DECLARE_SCRIPT(audio_bus_demo);
ZK_DECLARE_SCRIPT(Shape);
ZK_DECLARE_SCRIPT(Rect);
ZK_DECLARE_SCRIPT(make_shape);
ZK_DECLARE_SCRIPT(measure_safely);
ZK_DECLARE_SCRIPT(shape_facts);
ZK_DECLARE_METHOD(Shape, Area);
ZK_DECLARE_GLOBAL_SCRIPT(Scores);
ZK_DECLARE_EVENT(o_Sample, Step, 0);
ZK_DECLARE_EVENT(o_Player, Step, 0);

namespace kit {

// A global built-in variable the samples read and write ("kit_level").
extern double g_KitLevel;

// What a call changes on its way and must be as it was once an exception
// that passed through it is caught.
struct RuntimeState {
    int32_t contextDepth;
    CObjectBase* contextTop;
    BuiltinFunctionEntry* builtin;
    ScriptCallFrame* frame;
    const char* frameName;
    CInstance* self;
    CInstance* other;
    bool operator==(const RuntimeState&) const = default;
};
RuntimeState CurrentState(const zk::Call& fn);
// catch_at's state at its try and in its catch block, one pair per catch.
extern std::vector<std::pair<RuntimeState, RuntimeState>> g_TryStates;

struct KitFixture : ::testing::Test {
    void SetUp() override;
    void TearDown() override;

    // A struct freed at the end of the test.
    CObjectBase* NewStruct();
    // Runs a compiled function with the given self (null: none) and arguments.
    zk::Value Run(CompiledScriptFunction function, CObjectBase* self, std::initializer_list<zk::Value> args = {});
    // The slot a name was bound to.
    static int32_t SlotOf(const char* name);

    CompiledGameDescriptor m_descriptor{};
    std::vector<CObjectBase*> m_made;

private:
    BuiltinFunctionEntry* m_savedRows = nullptr;
    int32_t m_savedCount = 0;
    int32_t m_savedCapacity = 0;
};

// The text of a string value ("" for other kinds).
std::string Text(const RValue& value);

}  // namespace kit
