// Calls from compiled code: frames, the makers of structs and method values,
// static structs, and debug_get_callstack.
#include "Code/VM_ExecCompiled.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Base/Debug_Console.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "HashMapInt.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Script/Script_Main.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <pthread.h>

// Supports compiled script code at run time: it checks that a call still has room on the C stack,
// reports nesting that is too deep, builds structs and method values, and lists the open calls.
// Method values and the static-struct lookup both ask the script table for a script's static
// struct. Only the lookup by id keeps its answers in a cache, which stays valid until the statics
// are forgotten. The callstack listing walks the linked frames from the head outward and changes
// none of them.
ScriptCallFrame** g_ppScriptCallFrames = nullptr;

int32_t g_ScriptCallDepth = 0;
// The starting value is above every real address, so a thread's first test fails the quick
// comparison in ScriptCall_Fits and reaches the lookup.
__thread uintptr_t t_ScriptStackFloor = UINTPTR_MAX;

bool ScriptCall_StackRoomAt(uintptr_t here) {
    if (t_ScriptStackFloor == UINTPTR_MAX) {
        // The room kept below the floor: a report's buffers and the unwinding
        // of its exception, with the sanitizers' red zones around them.
        constexpr size_t kReserve = 512 * 1024;
        // Set before the lookup, so a failed query leaves 0: every address then passes and the
        // query is not repeated on this thread.
        t_ScriptStackFloor = 0;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            void* low = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attributes, &low, &size) == 0 && low != nullptr && size > 0)
                t_ScriptStackFloor = reinterpret_cast<uintptr_t>(low) + std::min(kReserve, size / 4);
            pthread_attr_destroy(&attributes);
        }
    }
    // The stack grows downward, so an address at or above the floor still has the whole reserve
    // beneath it. An 8 MiB stack keeps 512 KiB, while a 1 MiB stack keeps a quarter, 256 KiB.
    return here >= t_ScriptStackFloor;
}

void ScriptCall_TooDeepMessage(char* text, size_t size, const char* name) {
    std::snprintf(text, size, "Stopped %s: script calls nest too deep (%d open)", name ? name : "<unknown>",
                  g_ScriptCallDepth);
}

void ScriptCall_TooDeep(const char* name) {
    char text[512];
    ScriptCall_TooDeepMessage(text, sizeof text, name);
    RuntimeError_Print(text);
    // Silenced (a debugger's evaluation) or shown without unwinding: the
    // function must not run all the same.
    throw QBZKCException(text, name ? name : "", 0);
}

namespace {

inline void SetObject(RValue* value, CObjectBase* object) {
    RValue_Free(value);
    value->pObj = object;
    value->flags = 0;
    value->kind = KIND_OBJECT;
}

// Static-struct cache: function id - 100000 -> index into s_staticObjects
// (-1 for an id that has none).
HashMapInt* s_staticCache = nullptr;
CObjectBase** s_staticObjects = nullptr;
int32_t s_staticCount = 0;
int32_t s_staticCapacity = 0;

// Returns an index rather than an address, because growing the array (8, 16, 32 and so on) may
// move it. Null takes no slot and gives -1.
int32_t RememberStatic(CObjectBase* object) {
    if (!object) return -1;
    if (s_staticCount == s_staticCapacity) {
        s_staticCapacity = s_staticCapacity ? s_staticCapacity * 2 : 8;
        s_staticObjects = static_cast<CObjectBase**>(
            MM_REALLOC(s_staticObjects, static_cast<size_t>(s_staticCapacity) * sizeof(CObjectBase*)));
    }
    s_staticObjects[s_staticCount] = object;
    return s_staticCount++;
}

}  // namespace

void RValue_NewStruct(RValue* value) {
    SetObject(value, CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false));
}

void VM_NewFunctionObject(RValue* value) { SetObject(value, new CMethodObject(0, KIND_UNSET)); }

RValue* VM_MakeMethod(RValue* value, CompiledScriptFunction function, CObjectBase* self) {
    VM_NewFunctionObject(value);
    auto* method = static_cast<CMethodObject*>(value->pObj);
    if (self) {
        method->m_boundSelf.pObj = self;
        method->m_boundSelf.flags = 0;
        method->m_boundSelf.kind = KIND_OBJECT;
        // The method now refers to self, so the collector is told of the new reference; the static
        // struct below needs the same.
        GC_WriteBarrier(method, self);
    }
    method->m_compiled = function;
    Script_Class* script = Script_FindByFunction(function);
    // A function that belongs to no script still gives a working method value, only without static
    // struct or constructor flag.
    if (!script) return value;
    if (script->IsConstructor()) method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    method->m_static = script->GetStatic();
    if (method->m_static) GC_WriteBarrier(method, method->m_static);
    return value;
}

CObjectBase* Script_GetStatic(int32_t id) {
    if (id < FUNCTION_ID_SCRIPT_BASE) return nullptr;
    int32_t index = id - FUNCTION_ID_SCRIPT_BASE;
    if (!s_staticCache) s_staticCache = new HashMapInt(8);
    if (int32_t* cached = s_staticCache->Find(index)) return *cached >= 0 ? s_staticObjects[*cached] : nullptr;
    // Runtime functions outside the script table have no record yet, so only
    // scripts have static structs.
    Script_Class* script = Script_GetByIndex(index);
    CObjectBase* statics = script ? script->GetStatic() : nullptr;
    // A null answer is cached too, as -1, so id 100003 (index 3) without a static struct is not
    // looked up again until Script_ForgetStatics.
    s_staticCache->Insert(index, RememberStatic(statics));
    return statics;
}

uint32_t g_ScriptStaticsGeneration = 1;

void Script_ForgetStatics() {
    // When the counter wraps round it skips 0, which must never count as current.
    if (++g_ScriptStaticsGeneration == 0) g_ScriptStaticsGeneration = 1;
    delete s_staticCache;
    s_staticCache = nullptr;
    MM_FREE(s_staticObjects);
    s_staticObjects = nullptr;
    s_staticCount = 0;
    s_staticCapacity = 0;
}

void F_DebugGetCallstack(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t maximum = argc > 0 ? QBGetInt32(argc, args, 0) : 100;
    // A negative depth lists no frames.
    if (maximum < 0) maximum = 0;
    int32_t frames = 0;
    for (ScriptCallFrame* frame = ScriptCallFrame_Head(); frame; frame = frame->m_pPrev) ++frames;
    int32_t listed = frames < maximum ? frames : maximum;

    RValue zero;
    zero.val = 0.0;
    zero.flags = 0;
    zero.kind = KIND_NUMBER;
    RValue_Free(&result);
    RValue_SetUndefined(&result);
    // The last element first: the array is made at its full length at once.
    RValue_ArraySet(&result, &zero, nullptr, listed);
    ScriptCallFrame* frame = ScriptCallFrame_Head();
    for (int32_t k = 0; k < listed; ++k, frame = frame->m_pPrev) {
        const char* name = frame->m_pName ? frame->m_pName : "";
        RValue text;
        if (frame->m_line < 0) {
            RValue_InitString(&text, name);
        } else {
            // Frames store lines from 0, so a stored 0 is shown as ":1".
            char digits[16];
            IntToString(frame->m_line + 1, digits, 10);
            // The 2 extra bytes hold the colon and the terminator.
            char* joined = static_cast<char*>(MM_ALLOC(std::strlen(name) + std::strlen(digits) + 2));
            std::sprintf(joined, "%s:%s", name, digits);
            RValue_InitString(&text, joined);
            MM_FREE(joined);
        }
        RValue_ArraySet(&result, &text, nullptr, k);
        RValue_Free(&text);
    }
}
