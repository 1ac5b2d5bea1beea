// Names of value kinds and reference types, and asset references by name.
#include "Code/Code_Function.h"
#include "Base/Code_Value.h"
#include "Instance/Instance_Object.h"
#include "Tags/TagManager.h"
#include <cstring>

namespace {
// Translates between the numbers that mark a value's kind or reference type and their names, and
// looks up assets by name. Kind names are read by position, while one table of reference types is
// searched row by row in both directions. Asset_GetRefByName packs the type and index it finds
// into a single reference value.
const char* const kKindNames[] = {
    "number", "string", "array", "ptr", "vec3", "undefined", "struct", "int32",
    "vec4", "vec44", "int64", "accessor", "null", "bool", "iterator", "ref",
};
// A name's position has to equal the number of its kind. With 16 names, kinds 0 to 15 have one and
// anything from 16 up reads as "unknown".
constexpr uint32_t kKindNameCount = sizeof(kKindNames) / sizeof(kKindNames[0]);

struct RefTypeRow {
    const char* name;
    int32_t id;
};
// The reference types in their fixed order.
constexpr RefTypeRow kRefTypes[] = {
    {"instance", REFTYPE_INSTANCE},
    {"ds_list", REFTYPE_DS_LIST},
    {"ds_map", REFTYPE_DS_MAP},
    {"ds_grid", REFTYPE_DS_GRID},
    {"ds_queue", REFTYPE_DS_QUEUE},
    {"ds_stack", REFTYPE_DS_STACK},
    {"ds_priority", REFTYPE_DS_PRIORITY},
    {"object", REFTYPE_OBJECT},
    {"sprite", REFTYPE_SPRITE},
    {"sound", REFTYPE_SOUND},
    {"room", REFTYPE_ROOM},
    {"path", REFTYPE_PATH},
    {"script", REFTYPE_SCRIPT},
    {"font", REFTYPE_FONT},
    {"timeline", REFTYPE_TIMELINE},
    {"shader", REFTYPE_SHADER},
    {"sequence", REFTYPE_SEQUENCE},
    {"animcurve", REFTYPE_ANIMCURVE},
    {"particle_system_resource", REFTYPE_PARTICLE_SYSTEM_RESOURCE},
    {"dbgref", REFTYPE_DBGREF},
    {"particle_system_instance", REFTYPE_PARTICLE_SYSTEM_INSTANCE},
    {"particle_emitter", REFTYPE_PARTICLE_EMITTER},
    {"particle_type", REFTYPE_PARTICLE_TYPE},
    {"buffer", REFTYPE_BUFFER},
    {"vertex_buffer", REFTYPE_VERTEX_BUFFER},
    {"vertex_format", REFTYPE_VERTEX_FORMAT},
    {"surface", REFTYPE_SURFACE},
    {"time_source", REFTYPE_TIME_SOURCE},
    {"layer", REFTYPE_LAYER},
    {"tilemap", REFTYPE_TILEMAP},
    {"tileset", REFTYPE_TILESET},
};
// A row added to the table needs this figure raised with it.
static_assert(sizeof(kRefTypes) / sizeof(kRefTypes[0]) == 31);
}  // namespace

const char* RValue_KindName(const RValue* value) {
    uint32_t kind = KindOf(*value);
    if (kind >= kKindNameCount) return "unknown";
    // A method is KIND_OBJECT too and would read as "struct" from the table, so it is picked out
    // first.
    if (kind == KIND_OBJECT && ObjectBase_GetObjectKind(value->pObj) == OBJECT_KIND_METHOD) return "method";
    return kKindNames[kind];
}

const char* RefType_GetName(int32_t type) {
    for (const RefTypeRow& row : kRefTypes)
        if (row.id == type) return row.name;
    return "unknown";
}

int32_t RefType_FromName(const char* name) {
    // The match is exact and case-sensitive: "Sprite" finds nothing and gives -1.
    for (const RefTypeRow& row : kRefTypes)
        if (std::strcmp(row.name, name) == 0) return row.id;
    return -1;
}

bool Asset_GetRefByName(const char* name, RValue* out) {
    int type = -1;
    int index = Asset_FindByName(name, &type);
    if (index < 0) {
        // out is overwritten without a release, so it must not own anything on entry. Failure
        // leaves the plain number -1 in it, not a reference.
        out->val = -1.0;
        out->flags = 0;
        out->kind = KIND_NUMBER;
        return false;
    }
    out->v64 = RefType_Encode(REFTYPE_ASSET_FAMILY | type, static_cast<uint32_t>(index));
    out->flags = 0;
    out->kind = KIND_REF;
    return true;
}
