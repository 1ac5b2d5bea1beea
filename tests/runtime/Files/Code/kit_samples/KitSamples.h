// Sample compiled scripts written with the compiled-code kit, and the
// fixture that binds them as the runtime binds the compiled game: built-ins
// registered, names bound to slots and ids, scripts in the script table, a
// global object, the call-frame chain known to the runtime.
#pragma once
#include "Code/ZK_Kit.h"

#include <gtest/gtest.h>

#include <string>

// The samples (kit_samples/*.cpp).
ZK_DECLARE_SCRIPT(get_rank);
ZK_DECLARE_SCRIPT(sum_three);
ZK_DECLARE_SCRIPT(greet);
ZK_DECLARE_SCRIPT(count_arguments);
ZK_DECLARE_SCRIPT(squares);
ZK_DECLARE_SCRIPT(absolute_sum);
ZK_DECLARE_SCRIPT(apply);
ZK_DECLARE_SCRIPT(double_it);
ZK_DECLARE_SCRIPT(apply_double);
ZK_DECLARE_SCRIPT(call_unknown);
ZK_DECLARE_SCRIPT(fail_deep);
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
ZK_DECLARE_GLOBAL_SCRIPT(Scores);
ZK_DECLARE_EVENT(o_Sample, Step, 0);

namespace kit {

// A global built-in variable the samples read and write ("kit_level").
extern double g_KitLevel;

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
