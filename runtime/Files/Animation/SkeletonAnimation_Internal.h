// What the skeleton files share among themselves: ds_list and ds_map
// filling (under DsMutex) and the angle constants of drawing and bounds.
#pragma once
#include "Base/Code_Value.h"
#include "Support/Support_Data_StructuresList.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Data_StructuresRegistry.h"

#include <string>

namespace SkeletonDS {
// π as the single-precision constant the angle conversions use.
constexpr float Pi = 3.1415927f;

inline void ListAddString(CDS_List* list, const char* text) {
    RValue v{};
    RValue_InitString(&v, text);
    list->Add(&v);
    RValue_Free(&v);
}
inline void ListAddNumber(CDS_List* list, double number) {
    RValue v{};
    v.kind = KIND_NUMBER;
    v.val = number;
    list->Add(&v);
}
inline void MapPutNumber(CDS_Map* map, const char* key, double number) {
    RValue k{}, v{};
    RValue_InitString(&k, key);
    v.kind = KIND_NUMBER;
    v.val = number;
    map->Replace(&k, &v);
    RValue_Free(&k);
}
inline void MapPutString(CDS_Map* map, const char* key, const char* text) {
    RValue k{}, v{};
    RValue_InitString(&k, key);
    RValue_InitString(&v, text);
    map->Replace(&k, &v);
    RValue_Free(&k);
    RValue_Free(&v);
}
// The number under the key; false when absent or not a number.
bool MapGetNumber(CDS_Map* map, const char* key, double* out);
}  // namespace SkeletonDS

namespace skel {
struct SkeletonBounds;
}
// Turns every polygon about (cx, cy) by the angle in degrees and recomputes
// the box from the turned vertices.
void SkeletonBounds_Rotate(skel::SkeletonBounds* bounds, float angle, float cx, float cy);
