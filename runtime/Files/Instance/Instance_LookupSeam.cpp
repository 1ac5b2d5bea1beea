// Stands in for the instance and object tables until instances exist: no
// instance, no object, empty run-loop lists, no instance built-in variables.
#include "Instance/Instance_Lookup.h"

CInstance* Instance_FindById(int32_t) { return nullptr; }
uint32_t Instance_GetFlags(const CInstance*) { return 0; }
int32_t Instance_GetObjectIndex(const CInstance*) { return -1; }
bool Instance_IsOfObject(const CInstance*, int32_t) { return false; }

bool Object_Exists(int32_t) { return false; }
const char* Object_GetName(int32_t) { return "<undefined>"; }

CInstance* ObjectInstances_First(int32_t, ObjectInstanceWalk* walk) {
    walk->m_node = nullptr;
    return nullptr;
}
CInstance* ObjectInstances_Next(ObjectInstanceWalk*) { return nullptr; }

InstanceList g_ChangedObjectInstances = {nullptr, 0};
InstanceList g_ActivationChangeInstances = {nullptr, 0};

void Instance_RegisterBuiltinVariables() {}
