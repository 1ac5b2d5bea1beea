// Plain script structs and their shared prototype.
#include "Sequence/Sequence_Struct.h"
#include "Instance/ScriptObject.h"
#include "Base/Code_Value.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"

namespace {

CObjectBase* g_StructPrototype = nullptr;

CObjectBase* StructPrototype() {
    if (g_StructPrototype) return g_StructPrototype;
    CObjectBase* prototype = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_PROTOTYPE, false);
    prototype->m_prototype = nullptr;
    prototype->m_class = "___struct___";
    prototype->m_flags |= OBJECT_FLAG_ALIVE;
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    g_StructPrototype = prototype;
    RValue member;
    member.pObj = JS_CreateNativeFunction(JS_Object_ToString, 0, false);
    member.flags = 0;
    member.kind = KIND_OBJECT;
    prototype->SetVarValue("toString", &member, 6);
    GC_AddRoot(prototype);
    return prototype;
}

}  // namespace

// Every built-in that hands scripts a new struct calls this before adding
// members: the object becomes alive, of class "Object", with the default
// property hooks and the shared prototype (made on the first call).
void InitPlainStruct(RValue* value) {
    CObjectBase* object = value->pObj;
    if (!object) return;
    object->m_flags |= OBJECT_FLAG_ALIVE;
    object->m_class = "Object";
    object->m_getOwnProperty = JS_DefaultGetOwnProperty;
    object->m_deleteProperty = JS_DefaultDeleteProperty;
    object->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
    object->m_prototype = StructPrototype();
    GC_WriteBarrier(object, object->m_prototype);
}

void Struct_ForgetPrototype() { g_StructPrototype = nullptr; }
