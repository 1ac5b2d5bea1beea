// JSON text to values and maps, and values and maps to JSON text, over
// json-c's object trees. Values JSON cannot hold travel as marked strings:
// "@@nan$$", "@@infinity$$", "@@-infinity$$", "@i64@<hex>$i64$" and
// "@ref <type>(<name or index>)".
//
// json-c has no allocator hooks: its trees use the C allocator, and each tree
// is released as soon as its text or value has been made.
#pragma once
#include <cstdint>
#include <string>

struct RValue;
struct json_object;
class CObjectBase;
class CDS_Map;
struct RValueArray;

// Deepest nesting of arrays and objects a text read may have.
constexpr int32_t JSON_MAX_DEPTH = 128;
// Deepest nesting of containers written, counted over nested conversions (a
// replacer's own json_stringify goes on counting). Only a guard for the
// stack: a level of the writers takes up to about 1 KB of it in the
// sanitizer build, so the deepest nesting takes about 1 MB of the main
// thread's 8 MB, where every conversion runs.
constexpr int32_t JSON_WRITE_MAX_DEPTH = 1000;

// Value to JSON. A new json-c tree the caller releases (null for JSON null).
// The current replacer, when callable, is called with (key, value) first.
// Nesting beyond JSON_WRITE_MAX_DEPTH is a runtime error naming the running
// built-in; a container met again inside itself becomes null.
json_object* JSON_FromValue(const char* key, const RValue* value);
json_object* JSON_FromDsMap(CDS_Map* map);
json_object* JSON_FromArray(RValueArray* array);
json_object* Struct_ToJson(CObjectBase* object);
// The text json-c writes for JSON_FromValue(nullptr, value) with the flags
// (JSON_C_TO_STRING_PLAIN, _SPACED, _PRETTY), written straight from the values.
std::string JSON_WriteText(const RValue* value, int flags);

// JSON to value (marks recognised unless raw strings are on; the current
// reviver, when callable, is called children first).
void JSON_ToValue(RValue* out, const char* key, json_object* json);
// "@ref type(arg)" to a live reference, else undefined.
void JSON_ParseRef(RValue* out, const char* text);

// A JSON object's members into a new map (nested objects and arrays become
// marked maps and lists); its index. Under DsMutex.
int32_t JSON_NewDsMap(json_object* object);
void JSON_ObjectToDsMap(json_object* object, CDS_Map* map);

// Parses the text with the engine's tokener (nesting up to JSON_MAX_DEPTH):
// the tree, or null with the error's description in *error when given.
json_object* JSON_Parse(const char* text, const char** error);

// Parses the text into out: true on success (a null text gives undefined),
// false on a parse error (out undefined).
bool JSON_ParseText(RValue* out, const char* text);
// Replaces *text (a managed text or null) with the spaced JSON of the map;
// nothing when the index names no map.
void JSON_DsMapToText(int32_t mapIndex, char** text);
// A text that holds no JSON object: -1, nothing changed. Else a negative
// index makes a new map (its index); an existing map gets the members added (-1).
int32_t JSON_TextToDsMap(const char* text, int32_t mapIndex);

// Whether the reference (type id, index) designates something that exists
// now, by handle_parse's check (RefType_HandleExists): an asset with a name,
// a live data structure, an index below the bound of its table (compared
// signed, so a negative index passes), a live time source; true for types
// not checked.
bool RefValue_IsLive(int32_t type, int32_t index);
// The first asset with the name over every asset kind, its kind in *type; -1 when none.
int32_t Asset_FindIndexByName(const char* name, int32_t* type);
