// Stands in until JSON parsing exists: the value is the text itself.
#include "Support/Support_Json.h"

#include "Code/Code_Value.h"

void JSON_ParseText(RValue* out, const char* text) { RValue_InitString(out, text ? text : ""); }

#include "MemoryManager.h"
#include "Support/Support_Data_StructuresServices.h"

// Stands in until JSON conversion exists: a map's text is the empty object.
void JSON_DsMapToText(int32_t mapIndex, char** text) {
    if (DS_MapGet(mapIndex) == nullptr) return;
    MemoryManager::Free(*text);
    *text = MemoryManager::StrDup("{ }");
}

// Stands in until JSON conversion exists: the text gives an empty map.
int32_t JSON_TextToDsMap(const char* text, int32_t mapIndex) {
    if (text == nullptr || mapIndex >= 0) return -1;
    return DS_NewMap();
}
