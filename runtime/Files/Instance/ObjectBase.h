// The object base of structs, instances and methods.
#pragma once
#include <cstdint>

class CObjectBase;

enum ObjectKind : int32_t {
    OBJECT_KIND_STRUCT = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_METHOD = 3,
    OBJECT_KIND_PROPERTY = 4,
    OBJECT_KIND_ARRAY_HOLDER = 5,
    OBJECT_KIND_WEAK_REF = 6,
    OBJECT_KIND_ROOT_SET = 7,
    OBJECT_KIND_SKELETON_DATA = 23,
    OBJECT_KIND_PROTOTYPE = 29,
};

// The object's type word.
int32_t ObjectBase_GetObjectKind(const CObjectBase* object);
