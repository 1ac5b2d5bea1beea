// Calling the miscellaneous built-ins through their own table: a fixture with
// the miscellaneous registrar's rows, a global object with slots, structs
// that are freed at the end of the test, and calls by name.
#pragma once
#include "runtime/Files/Function/Function_TestCall.h"

#include "Code/Code_Function.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCompiled.h"
#include "Function/Function_Misc.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Runner/Runner_Form.h"
#include "support/BuiltinCall.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace misctest {

using fntest::A;
using fntest::Show;
using fntest::Undef;

struct MiscBuiltins : fntest::BuiltinTest {
    testbuiltins::BuiltinTableSwap builtinTable;
    CObjectBase* savedGlobal = nullptr;
    std::set<CObjectBase*> made;

    void SetUp() override {
        BuiltinTest::SetUp();
        builtinTable.Empty();
        Misc_InitFunctions();
        savedGlobal = g_pGlobal;
        g_pGlobal = New();
        g_pGlobal->m_slotCount = 8;  // a global object that takes variables
    }
    void TearDown() override {
        for (CObjectBase* object : made) GC_FreeObject(object, 0);
        g_pGlobal = savedGlobal;
        BuiltinTest::TearDown();
        builtinTable.Restore();
    }

    // A new plain object of the test.
    CObjectBase* New(int32_t kind = OBJECT_KIND_STRUCT) {
        CObjectBase* object = CObjectBase::Alloc(0, KIND_UNSET, kind, false);
        made.insert(object);
        return object;
    }
    // Objects a built-in made, to be freed with the test's own.
    void Adopt(const RValue& value) {
        if (KindOf(value) == KIND_OBJECT && value.pObj) made.insert(value.pObj);
    }
    static A Obj(CObjectBase* object) { return A::Kind(KIND_OBJECT, reinterpret_cast<intptr_t>(object)); }
    static int32_t Slot(const char* name) { return Variable_GetOrAddSlot(nullptr, name); }

    static void SetMember(CObjectBase* object, const char* name, const RValue& value) {
        RValue_Assign(object->GetOwnVar(Slot(name)), &value);
    }
    static RValue* Member(CObjectBase* object, const char* name) { return object->FindOwnVar(Slot(name)); }

    static int RowOf(const char* name) {
        int id = -1;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name << " is not registered";
        return id;
    }
    RValue& CallNamed(const char* name, const std::vector<A>& list, CInstance* self = nullptr) {
        RValue* result = Keep(RValue{});
        RValue_SetUndefined(result);
        int row = RowOf(name);
        if (row >= 0)
            CallBuiltinRow(row, *result, self, self, static_cast<int>(list.size()), Args(list));
        return *result;
    }
    std::string RunNamed(const char* name, const std::vector<A>& list, CInstance* self = nullptr) {
        try {
            return Show(CallNamed(name, list, self));
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
    }
};

}  // namespace misctest
