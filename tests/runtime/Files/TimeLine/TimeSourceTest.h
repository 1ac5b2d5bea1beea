// Shared by the time-source tests: the built-ins in the kit's table with a
// probe built-in as the callback (it records its calls and runs the test's
// action), console capture, and calls by name whose readable result or
// runtime error a row compares.
#pragma once
#include "Code/Code_Function.h"
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "Run/Run_Registrars.h"
#include "TimeLine/TimeSource.h"
#include "runtime/Files/Function/Function_TestCall.h"

#include <functional>
#include <string>
#include <vector>

namespace tstest {

// The probe's calls, as "probe(a,b)" with its arguments.
inline std::vector<std::string> g_calls;
// Run inside the probe, after recording.
inline std::function<void()> g_action;
inline std::vector<std::string> g_lines;

inline void Probe(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    std::string call = "probe(";
    for (int i = 0; i < argc; ++i) call += (i ? "," : "") + fntest::Show(args[i]);
    g_calls.push_back(call + ")");
    RValue_SetUndefined(&result);
    if (g_action) g_action();
}

inline void CaptureLine(const char* line) { g_lines.emplace_back(line); }

// The built-ins, the probe, an empty tree and the console captured.
inline void Begin() {
    Time_InitFunctions();
    RegisterBuiltinFunction("ts_probe", Probe, -1);
    TimeSource_FreeAll();
    g_calls.clear();
    g_lines.clear();
    g_action = nullptr;
    Console_SetSystemLog(&CaptureLine);
}

inline void End() {
    Console_SetSystemLog(nullptr);
    g_action = nullptr;
    TimeSource_FreeAll();
}

// The probe's id, as scripts pass a function.
inline int ProbeId() {
    int id = -1;
    FindFunctionId("ts_probe", &id);
    return id;
}

inline std::string Lines() {
    std::string out;
    for (const std::string& line : g_lines) out += line + "|";
    g_lines.clear();
    return out;
}

// A built-in by name with table arguments: its readable result, or
// "error: <message>".
inline std::string Call(const char* name, const std::vector<fntest::A>& list, fntest::BuiltinTest* values) {
    int id = -1;
    EXPECT_TRUE(FindFunctionId(name, &id)) << name;
    RValue* result = values->Keep(RValue{});
    RValue_SetUndefined(result);
    try {
        CallBuiltinRow(id, *result, nullptr, nullptr, static_cast<int>(list.size()), values->Args(list));
    } catch (const QBZKCException& e) {
        return std::string("error: ") + e.Message();
    }
    if (KindOf(*result) == KIND_REF)
        return "ref " + std::to_string(static_cast<int32_t>(result->v64 & 0xFFFFFFFF));
    return fntest::Show(*result);
}

}  // namespace tstest
