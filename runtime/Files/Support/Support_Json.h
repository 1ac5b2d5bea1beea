// JSON text to values and maps, and maps to JSON text.
#pragma once
#include <cstdint>

struct RValue;

// Parses the text into a new value in out.
void JSON_ParseText(RValue* out, const char* text);
// Replaces *text (a managed text or null) with the JSON of the map; nothing
// when the index names no map.
void JSON_DsMapToText(int32_t mapIndex, char** text);
// A negative index: a new map from the text, its index (-1 when the text
// holds no JSON object). Else the members are added to that map; -1.
int32_t JSON_TextToDsMap(const char* text, int32_t mapIndex);
