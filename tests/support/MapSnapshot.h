// A ds_map's entries with every value as text, for tests that compare what a
// map held: strings as they are, numbers printed with the given format.
#pragma once
#include "Base/Code_Value.h"
#include "Support/Support_Data_StructuresMap.h"

#include <cstdio>
#include <map>
#include <string>

namespace testsupport {

inline std::map<std::string, std::string> MapSnapshot(int32_t index, const char* numberFormat = "%g") {
    std::map<std::string, std::string> out;
    CDS_Map* map = DS_MapGet(index);
    if (map == nullptr) return out;
    for (CHashEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->m_key)) {
        const std::string key = e->m_key.pRefString ? e->m_key.pRefString->m_text : "";
        if (KindOf(e->m_value) == KIND_STRING) {
            out[key] = e->m_value.pRefString ? e->m_value.pRefString->m_text : "";
        } else {
            char number[64];
            std::snprintf(number, sizeof number, numberFormat, e->m_value.val);
            out[key] = number;
        }
    }
    return out;
}

}  // namespace testsupport
