// Calling the general built-ins by name in tests: a fixture that fills a
// fresh built-in table through the registrar and keeps the random generator
// and error switches as it found them.
#pragma once
#include "Code/Code_Function.h"
#include "support/TestValues.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Function/Function_Math.h"
#include "Base/Random.h"
#include "MainThread.h"
#include "support/BuiltinCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace mathtest {

using testvalues::ValueDesc;

using testbuiltins::Result;

// Argument values laid out as a built-in receives them.
struct Args {
    std::vector<RValue> values;
    explicit Args(std::initializer_list<ValueDesc> descs) : Args(std::vector<ValueDesc>(descs)) {}
    explicit Args(const std::vector<ValueDesc>& descs) {
        for (const ValueDesc& d : descs) {
            testvalues::Cell cell(d);
            RValue copy;
            RValue_Copy(&copy, &cell.v);
            values.push_back(copy);
        }
    }
    ~Args() {
        for (RValue& v : values) RValue_Free(&v);
    }
    int Count() const { return static_cast<int>(values.size()); }
    RValue* Data() { return values.data(); }
    // Pointers to the values, as the direct entries take them.
    std::vector<RValue*> Pointers() {
        std::vector<RValue*> p;
        for (RValue& v : values) p.push_back(&v);
        return p;
    }
};

struct MathBuiltins : ::testing::Test {
    testbuiltins::BuiltinTableSwap builtinTable;
    BuiltinFunctionEntry* savedCurrent = nullptr;
    RandomState savedRandom{};

    void SetUp() override {
        Thread_MarkMainThread();
        savedCurrent = g_pCurrentBuiltin;
        builtinTable.Empty();
        g_pCurrentBuiltin = nullptr;
        Math_InitFunctions();
        Random_SaveState(&savedRandom);
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
    }
    void TearDown() override {
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        Random_RestoreState(&savedRandom);
        builtinTable.Restore();
        g_pCurrentBuiltin = savedCurrent;
    }

    static int RowOf(const char* name) {
        int id = -1;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name << " is not registered";
        return id;
    }

    // Calls the built-in through its table row; a script exception fails the test.
    static Result Call(const char* name, std::initializer_list<ValueDesc> descs) {
        Args args(descs);
        return CallWith(name, args);
    }
    static Result CallWith(const char* name, Args& args) {
        Result result;
        int row = RowOf(name);
        if (row < 0) return result;
        try {
            CallBuiltinRow(row, result.v, nullptr, nullptr, args.Count(), args.Data());
        } catch (const QBZKCException& e) {
            ADD_FAILURE() << name << " raised \"" << e.Message() << "\"";
        }
        return result;
    }
    // The message the call raises, "" when it raises none.
    static std::string ErrorOf(const char* name, std::initializer_list<ValueDesc> descs) {
        Args args(descs);
        Result result;
        int row = RowOf(name);
        if (row < 0) return "<not registered>";
        try {
            CallBuiltinRow(row, result.v, nullptr, nullptr, args.Count(), args.Data());
        } catch (const QBZKCException& e) {
            return e.Message();
        }
        return "";
    }
    // The real a call returns; NaN when it returns another kind.
    static double RealOf(const char* name, std::initializer_list<ValueDesc> descs) {
        Result r = Call(name, descs);
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_NUMBER)) << name;
        return r.Kind() == KIND_NUMBER ? r.v.val : std::nan("");
    }
};

// Exact equality that treats NaN as equal to NaN and tells +0 from -0.
inline bool SameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace mathtest
