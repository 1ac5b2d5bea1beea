#include "Script/Script_Main.h"
#include "Code/Code_MainObject.h"
#include "Instance/ScriptObject.h"
#include "Instance/Instance_Object.h"
#include <cstring>

// Stands in for the script table: names only, filled by the loader when it exists.
char** Script_Main_names = nullptr;
int32_t Script_Main_number = 0;

int32_t Script_Find(const char* name) {
    for (int32_t i = Script_Main_number - 1; i >= 0; --i) {
        const char* entry = Script_Main_names[i];
        if (entry != nullptr && std::strcmp(entry, name) == 0) return i;
    }
    return -1;
}

namespace {
CObjectBase* g_MethodPrototype = nullptr;
bool g_MakingMethodPrototype = false;
}  // namespace

CObjectBase* Method_GetPrototype() {
    if (g_MethodPrototype || g_MakingMethodPrototype) return g_MethodPrototype;
    // The prototype is a function object itself; while it is being made its
    // own constructor finds no prototype to link to.
    g_MakingMethodPrototype = true;
    auto* prototype = new CMethodObject(0, KIND_UNSET);
    prototype->m_prototype = nullptr;
    prototype->m_class = "[[Method]]";
    prototype->m_objectKind = OBJECT_KIND_PROTOTYPE;
    prototype->m_flags |= OBJECT_FLAG_ALIVE;
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    g_MethodPrototype = prototype;
    g_MakingMethodPrototype = false;
    RValue member;
    member.pObj = JS_CreateNativeFunction(Method_ToString, 0, false);
    member.flags = 0;
    member.kind = KIND_OBJECT;
    prototype->SetVarValue("toString", &member, 6);
    GC_AddRoot(prototype);
    return prototype;
}

void Method_ForgetPrototype() { g_MethodPrototype = nullptr; }
