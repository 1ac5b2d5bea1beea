// Calling the data-structure built-ins by name in tests: a fixture with a
// fresh built-in table filled by the data-structure registrar. At the end of
// each test every structure is freed, and the objects the collector would
// reclaim (detached wrappers, arrays) are freed as it would free them.
#pragma once
#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Function/Function_Data_Structures.h"
#include "Base/Random.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "MainThread.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_StructuresRegistry.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Code/Code_DataStructuresWrapper.h"
#include "support/TestValues.h"
#include "support/BuiltinCall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace dstest {

inline RValue N(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}
inline RValue B(bool b) {
    RValue v = N(b ? 1.0 : 0.0);
    v.kind = KIND_BOOL;
    return v;
}
inline RValue I32(int32_t i) {
    RValue v;
    v.v64 = 0;
    v.v32 = i;
    v.flags = 0;
    v.kind = KIND_INT32;
    return v;
}
inline RValue I64(int64_t i) {
    RValue v;
    v.v64 = i;
    v.flags = 0;
    v.kind = KIND_INT64;
    return v;
}
inline RValue U() {
    RValue v;
    RValue_SetUndefined(&v);
    return v;
}
// A new string; the call it is passed to releases it.
inline RValue S(const char* text) {
    RValue v;
    RValue_InitString(&v, text);
    return v;
}
inline RValue Handle(int32_t type, int32_t index) {
    RValue v;
    v.v64 = RefType_Encode(type, static_cast<uint32_t>(index));
    v.flags = 0;
    v.kind = KIND_REF;
    return v;
}
// A copy holding its own reference (for passing a held value again).
inline RValue Copy(const RValue& value) {
    RValue v;
    RValue_Copy(&v, &value);
    return v;
}

// A built-in's result; passed on as an argument it gives a copy with its own
// reference.
struct Result : testbuiltins::Result {
    operator RValue() const { return Copy(v); }
};

inline std::string Show(const RValue& v) { return testvalues::Describe(v); }

struct DsTest : ::testing::Test {
    testbuiltins::BuiltinTableSwap builtinTable;
    BuiltinFunctionEntry* savedCurrent = nullptr;
    RandomState savedRandom{};
    std::set<CObjectBase*> objectsBefore;

    // Every structure freed and the tables handed out from slot 0 again, so
    // each test sees the indices, counts and capacities of a fresh run (also
    // after a game run in the same process grew a table).
    template <typename T>
    static void EmptyTable(DS_HandleTable<T>* table) {
        MM_FREE(table->m_entries);
        table->m_entries = nullptr;
        table->m_count = table->m_capacity = 0;
    }
    static void ResetTables() {
        DS_FreeAll();
        EmptyTable(&g_DSMaps);
        EmptyTable(&g_DSLists);
        EmptyTable(&g_DSStacks);
        EmptyTable(&g_DSQueues);
        EmptyTable(&g_DSGrids);
        EmptyTable(&g_DSPriorities);
    }

    void SetUp() override {
        Thread_MarkMainThread();
        ResetTables();
        savedCurrent = g_pCurrentBuiltin;
        builtinTable.Empty();
        g_pCurrentBuiltin = nullptr;
        DS_InitFunctions();
        Random_SaveState(&savedRandom);
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        for (int32_t i = 0; i < g_GCObjectTable.m_capacity; ++i)
            if (g_GCObjectTable.m_slots[i]) objectsBefore.insert(g_GCObjectTable.m_slots[i]);
    }

    void TearDown() override {
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        ResetTables();
        DS_SetPrecision(1e-08);
        // What the collector would reclaim: the reports of the runtime errors
        // the test raised (first: they hold arrays of their own), detached
        // wrappers and the arrays the test made.
        std::vector<CObjectBase*> dead;
        for (int32_t i = 0; i < g_GCObjectTable.m_capacity; ++i) {
            CObjectBase* object = g_GCObjectTable.m_slots[i];
            if (!object || objectsBefore.count(object)) continue;
            RValue value;
            value.pObj = object;
            value.flags = 0;
            value.kind = KIND_OBJECT;
            if (QBZKCException_IsReport(value)) dead.insert(dead.begin(), object);
        }
        for (int32_t i = 0; i < g_GCObjectTable.m_capacity; ++i) {
            CObjectBase* object = g_GCObjectTable.m_slots[i];
            if (!object || objectsBefore.count(object)) continue;
            auto* wrapper = dynamic_cast<CDS_CollectorWrapper*>(object);
            if ((wrapper && wrapper->m_kind == -1) || object->m_objectKind == OBJECT_KIND_ARRAY_HOLDER)
                dead.push_back(object);
        }
        bool savedSwitch = g_ArrayCopyOnWrite;
        g_ArrayCopyOnWrite = false;  // freeing one holder never touches another's record
        for (CObjectBase* object : dead) GC_FreeObject(object, 0);
        g_ArrayCopyOnWrite = savedSwitch;
        Random_RestoreState(&savedRandom);
        builtinTable.Restore();
        g_pCurrentBuiltin = savedCurrent;
    }

    static int RowOf(const char* name) {
        for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
            if (std::string(g_BuiltinFunctions[i].m_name) == name) return i;
        ADD_FAILURE() << name << " is not registered";
        return -1;
    }

    // Calls the built-in through its table row; the arguments are released
    // afterwards. With expectError, the message raised ("" for none) goes there;
    // otherwise a raised error fails the test.
    static Result Run(const char* name, std::vector<RValue> args, std::string* error) {
        Result result;
        int row = RowOf(name);
        if (row >= 0) {
            try {
                CallBuiltinRow(row, result.v, nullptr, nullptr, static_cast<int>(args.size()), args.data());
                if (error) *error = "";
            } catch (const QBZKCException& e) {
                if (error) *error = e.Message();
                else ADD_FAILURE() << name << " raised \"" << e.Message() << "\"";
            }
        }
        for (RValue& v : args) RValue_Free(&v);
        return result;
    }
    static Result Call(const char* name, std::initializer_list<RValue> args = {}) {
        return Run(name, std::vector<RValue>(args), nullptr);
    }
    static std::string ErrorOf(const char* name, std::initializer_list<RValue> args = {}) {
        std::string error;
        Run(name, std::vector<RValue>(args), &error);
        return error;
    }
    // The number a call returns; NaN (and a failure) for another kind.
    static double Num(const char* name, std::initializer_list<RValue> args = {}) {
        Result r = Run(name, std::vector<RValue>(args), nullptr);
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(KIND_NUMBER)) << name << " gave " << Show(r.v);
        return r.Kind() == KIND_NUMBER ? r.v.val : std::nan("");
    }
};

}  // namespace dstest
