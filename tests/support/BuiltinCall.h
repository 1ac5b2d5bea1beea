// Built-in tables, results and errors for tests: a swap that gives a test an
// empty built-in table of its own and puts the previous one back, a built-in's
// result that releases what it holds, and the message a call raises.
#pragma once
#include "Code/Code_Function.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecException.h"
#include "support/TestValues.h"

#include <cstdint>
#include <string>

namespace testbuiltins {

// Empty() saves the process's built-in table and starts an empty one;
// Restore() frees the test's table and puts the saved one back.
struct BuiltinTableSwap {
    BuiltinFunctionEntry* rows = nullptr;
    int32_t count = 0, capacity = 0;

    void Empty() {
        rows = g_BuiltinFunctions;
        count = g_BuiltinFunctionCount;
        capacity = g_BuiltinFunctionCapacity;
        g_BuiltinFunctions = nullptr;
        g_BuiltinFunctionCount = g_BuiltinFunctionCapacity = 0;
    }
    void Restore() {
        FreeBuiltinFunctions();
        g_BuiltinFunctions = rows;
        g_BuiltinFunctionCount = count;
        g_BuiltinFunctionCapacity = capacity;
    }
};

// A built-in's result; releases what it holds.
struct Result {
    RValue v{};
    Result() { RValue_SetUndefined(&v); }
    Result(Result&& other) noexcept : v(other.v) { RValue_SetUndefined(&other.v); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result& operator=(Result&& other) noexcept {
        if (this != &other) {
            RValue_Free(&v);
            v = other.v;
            RValue_SetUndefined(&other.v);
        }
        return *this;
    }
    ~Result() { RValue_Free(&v); }

    uint32_t Kind() const { return KindOf(v); }
    const char* Text() const { return testvalues::TextOf(v); }
    int32_t Index() const { return v.v32; }
};

// The message of the runtime error an action raises, "" when it raises none.
template <typename F>
std::string ErrorOf(F&& action) {
    try {
        action();
    } catch (const QBZKCException& e) {
        return e.Message();
    }
    return "";
}

}  // namespace testbuiltins
