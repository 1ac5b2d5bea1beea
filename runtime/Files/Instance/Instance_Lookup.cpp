// What the runtime core reads of instances and objects.
#include "Instance/Instance_Lookup.h"

#include "Instance/Instance_Types.h"
#include "Instance/Instance_Iterator.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"

uint32_t Instance_GetFlags(const CInstance* instance) { return instance->m_Instflags; }

int32_t Instance_GetObjectIndex(const CInstance* instance) { return instance->i_objectindex; }

int32_t Instance_GetId(const CInstance* instance) { return instance->i_id; }

bool Instance_IsOfObject(const CInstance* instance, int32_t objectIndex) {
    const CGameObject* object = instance->m_pObject;
    // An instance with no object matches no index at all, not even a negative one.
    if (!object) return false;
    return object->m_index == objectIndex || object->IsDerivedFrom(objectIndex);
}

CInstance* ObjectInstances_First(int32_t objectIndex, ObjectInstanceWalk* walk) {
    CGameObject* object = Object_Data(objectIndex);
    // An index without an object and an object with an empty list look alike: a null node, which
    // also makes a following ObjectInstances_Next return null.
    ObjectInstanceNode* node = object ? object->m_instancesWithDescendants.m_pFirst : nullptr;
    walk->m_node = node;
    return node ? node->m_pInstance : nullptr;
}

CInstance* ObjectInstances_Next(ObjectInstanceWalk* walk) {
    auto* node = static_cast<ObjectInstanceNode*>(walk->m_node);
    // The link is read from the node returned last, so that node must still be allocated at this
    // call. Once the end is reached the walk holds null and further calls keep returning null.
    node = node ? node->m_pNext : nullptr;
    walk->m_node = node;
    return node ? node->m_pInstance : nullptr;
}
