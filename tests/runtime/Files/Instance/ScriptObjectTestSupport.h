// Values, objects and a fixture for the script-object runtime tests.
#pragma once
#include "Code/Code_Main.h"
#include "Base/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "MainThread.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_Struct.h"
#include "support/BuiltinCall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sotest {

inline RValue Bits(uint32_t kind, int64_t payload = 0) {
    RValue v;
    v.v64 = payload;
    v.flags = 0;
    v.kind = kind;
    return v;
}
inline RValue Real(double d, uint32_t flags = 0) {
    RValue v = Bits(KIND_NUMBER);
    v.val = d;
    v.flags = flags;
    return v;
}
inline RValue Bool(bool b) {
    RValue v = Bits(KIND_BOOL);
    v.val = b ? 1.0 : 0.0;
    return v;
}
inline RValue Undefined() { return Bits(KIND_UNDEFINED); }
inline RValue Unset() { return Bits(KIND_UNSET); }
inline RValue Null() { return Bits(KIND_NULL); }
inline RValue ObjectValue(CObjectBase* object, uint32_t flags = 0) {
    RValue v = Bits(KIND_OBJECT);
    v.pObj = object;
    v.flags = flags;
    return v;
}

inline std::string Text(const RValue& value) {
    if (KindOf(value) != KIND_STRING) return "<kind " + std::to_string(KindOf(value)) + ">";
    return value.pRefString && value.pRefString->m_text ? value.pRefString->m_text : "";
}

// A value the test owns, released at the end of its scope.
struct Owned {
    RValue v = Bits(KIND_UNDEFINED);
    Owned() = default;
    explicit Owned(const char* text) { RValue_InitString(&v, text); }
    explicit Owned(const RValue& value) { RValue_Copy(&v, &value); }
    ~Owned() { RValue_Free(&v); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

using testbuiltins::ErrorOf;

// The shared prototypes hold their members under the slots of the name map
// they were made with; a test that starts a new name map leaves them
// unreadable by name, so each test has them made anew.
inline void ForgetSharedPrototypes() {
    JS_ForgetObjectPrototype();
    Method_ForgetPrototype();
    Struct_ForgetPrototype();
}

// Objects made by a test are freed at its end the way the collector frees
// dead ones; the exception state is reset.
struct ScriptObjects : ::testing::Test {
    std::vector<CObjectBase*> made;

    CObjectBase* Track(CObjectBase* object) {
        made.push_back(object);
        return object;
    }
    // A struct with the "Object" prototype and the default hooks.
    CObjectBase* Struct() {
        RValue value = Undefined();
        JS_ConstructObject(&value);
        return Track(value.pObj);
    }
    CMethodObject* Native(NativeFunction function, int32_t arity = 0, bool constructible = false) {
        CMethodObject* object = JS_CreateNativeFunction(function, arity, constructible);
        Track(object);
        return object;
    }
    // An "Array" object whose element holder has the given elements.
    CObjectBase* Array(const std::vector<RValue>& elements) {
        CObjectBase* array = Struct();
        array->m_class = "Array";
        CObjectBase* holder = Track(CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, true));
        *array->GetOwnVar(1) = ObjectValue(holder);
        for (size_t i = 0; i < elements.size(); ++i)
            JS_ArraySetElement(holder, static_cast<int32_t>(i), &elements[i]);
        return array;
    }
    // Member `name` of an object, read directly.
    static RValue* Member(CObjectBase* object, const char* name) {
        int32_t slot = Variable_FindSlot(nullptr, name);
        return slot < 0 ? nullptr : object->FindOwnVar(slot);
    }

    void SetUp() override {
        Thread_MarkMainThread();
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        ForgetSharedPrototypes();
    }
    void TearDown() override {
        g_SilentErrors = 0;
        g_EvaluationFailed = 0;
        JS_ResetExceptionState();
        for (auto it = made.rbegin(); it != made.rend(); ++it) GC_FreeObject(*it, 0);
    }
};

}  // namespace sotest
