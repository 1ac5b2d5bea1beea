// Helpers of the collector tests: values, structs, function objects that
// count their calls, and a session that sets up the global object and the
// root set the way the game data loader does and shuts down the way the
// runner does.
#pragma once
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecGC.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Base/Run_Main.h"
#include "Runner/Runner_Form.h"
#include "Instance/ScriptObject.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_Struct.h"
#include "MemoryManager.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

namespace gctest {

// Puts the collector's state back to its start-up values.
inline void ResetCollectorState() {
    GC_ReleaseMarkStack();
    MM_FREE(g_GCCollect.m_bitmap);
    g_GC = GCState{};
    g_GCCollect = GCCollectState{};
    for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) GCGeneration::Reset(&g_GCGenerations[i]);
}

inline CObjectBase* NewStruct() { return CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false); }

using testvalues::rv::Number;
using testvalues::rv::ObjectValue;

inline int32_t Slot(const char* name) { return Variable_GetOrAddSlot(nullptr, name); }

// The object a member holds, or null.
inline CObjectBase* Member(CObjectBase* object, const char* name) {
    RValue* cell = object->FindOwnVar(Slot(name));
    return cell && KindOf(*cell) == KIND_OBJECT ? cell->pObj : nullptr;
}

inline void SetMember(CObjectBase* object, const char* name, CObjectBase* value) { object->SetVarObject(name, value, 0); }

inline void ClearMember(CObjectBase* object, const char* name) {
    RValue undefined;
    RValue_SetUndefined(&undefined);
    object->SetVarValue(name, &undefined, 0);
}

// A new array held by the member, with the given structs as elements.
inline void SetArrayMember(CObjectBase* object, const char* name, CObjectBase* const* elements, int32_t count) {
    RValue array;
    RValue_SetUndefined(&array);
    {
        GCContextScope context(object);
        for (int32_t i = 0; i < count; ++i) {
            RValue element = ObjectValue(elements[i]);
            RValue_ArraySet(&array, &element, object, i);
        }
    }
    object->SetVarValue(name, &array, 0);
    RValue_Free(&array);
}

inline RValueArray* ArrayMember(CObjectBase* object, const char* name) {
    RValue* cell = object->FindOwnVar(Slot(name));
    return cell && KindOf(*cell) == KIND_ARRAY ? cell->pArray : nullptr;
}

// A weak reference to the target, registered with it as weak_ref_create does.
inline WeakRef* NewWeakRef(CObjectBase* target) {
    auto* weakRef = new WeakRef();
    weakRef->SetTarget(target);
    target->AddWeakRef(weakRef);
    return weakRef;
}

// Function objects whose calls are counted per self.
struct CallLog {
    int32_t m_calls = 0;
    CObjectBase* m_lastSelf = nullptr;
};
inline CallLog g_CallLog;

inline RValue& CountingFunction(CInstance* self, CInstance*, RValue& result, int32_t, RValue**) {
    ++g_CallLog.m_calls;
    g_CallLog.m_lastSelf = reinterpret_cast<CObjectBase*>(self);
    return result;
}

inline CMethodObject* NewFunction(CompiledScriptFunction function) {
    auto* method = new CMethodObject(0, KIND_UNSET);
    method->m_compiled = function;
    return method;
}

// A run of the collector as the game sees it: the loader makes the global
// object in generation 4 with the root set as its member and starts the
// collector thread; TearDown runs the shutdown steps in the runner's order.
class GCSession : public ::testing::Test {
protected:
    void SetUp() override {
        // Shared prototypes left by other tests are not rooted in this run.
        JS_ForgetObjectPrototype();
        Method_ForgetPrototype();
        Struct_ForgetPrototype();
        // So is the debugger's watch context: the reset below starts the
        // cycle count again, which would make a root kept from before look
        // visited and swept while still held.
        Debug_ReleaseWatchContext();
        ResetCollectorState();
        g_CallLog = CallLog{};
        GC_SetCurrentGeneration(4);
        m_global = NewStruct();
        g_pGlobal = m_global;
        g_pGCRootSet = new GCRootSet();
        m_global->SetVarObject("@@ObjectContainer@@", g_pGCRootSet, 0);
        GCGeneration::AddObject(&g_GCGenerations[4], m_global);
        GC_SetCurrentGeneration(0);
        if (StartThread()) GC_StartThread();
        // Whatever earlier tests in this process left unreachable is swept
        // first, so each run starts with only its own objects.
        if (g_GCObjectTable.m_top > 0) {
            GCGeneration::TrackHandle(&g_GCGenerations[0], 0);
            GCGeneration::TrackHandle(&g_GCGenerations[0], g_GCObjectTable.m_top - 1);
        }
        GC_CollectAll();
        GameRunning = true;
    }

    void TearDown() override {
        GameRunning = false;
        GC_ReleaseGlobals();
        GC_CollectAll();
        GC_ResetGenerations();
        EXPECT_FALSE(GC_ThreadRunning());
        EXPECT_EQ(GCContext_GetDepth(), 0);
        CObjectBase::DrainFreeLists();
        ResetCollectorState();
    }

    virtual bool StartThread() const { return true; }

    // One frame's collection step.
    static void Frame() { GC_Collect(-1); }

    // Collects until a cycle of the generation has finished.
    static void Finish(int32_t generation) { GC_Collect(generation); }

    bool Alive(CObjectBase* object, int32_t handle) const {
        return handle >= 0 && handle < g_GCObjectTable.m_capacity && g_GCObjectTable.m_slots[handle] == object;
    }

    CObjectBase* m_global = nullptr;
};

}  // namespace gctest
