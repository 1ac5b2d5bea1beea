#include "Instance/ObjectBase.h"

// Stands in until the object base exists: no method objects can be made yet.
int32_t ObjectBase_GetObjectKind(const CObjectBase*) { return OBJECT_KIND_STRUCT; }
