// Maps for engine code (the data of asynchronous events, info maps), built,
// filled, looked up and destroyed by index, and the freeing of every data
// structure at the end of the game. Any thread may build a map with
// DS_MapCreateFromPairs or DS_NewMap and fill it with the put functions.
#pragma once
#include <cstdint>

struct RValue;
class CDS_Map;

// A new map of 256 buckets, as ds_map_create makes it; its index.
int32_t DS_NewMap();
// ds_map_add with the index, a new string key and the value.
void DS_MapPutInt(int32_t index, const char* key, int32_t value);
void DS_MapPutNumber(int32_t index, const char* key, double value);
void DS_MapPutString(int32_t index, const char* key, const char* value);
void DS_MapPutValue(int32_t index, const char* key, const RValue* value);
// A new map of `count` pairs, each given as three arguments: the key text
// (const char*), a number (double) and a value text (const char*, null to
// store the number). A repeated key keeps its first value. Built unseen,
// published under DsMutex; its index.
int32_t DS_MapCreateFromPairs(int32_t count, ...);
// The map, or null when the index is outside the table.
CDS_Map* DS_MapGet(int32_t index);
// Adds key -> number to a live map; 0 for a null key or a bad index, else 1.
int32_t DS_MapAddNumberChecked(int32_t index, const char* key, double number);
// Destroys the map when the index names a live one; else nothing.
void DS_MapDestroyIndex(int32_t index);
// Destroys every structure of every kind (maps, lists, stacks, queues, grids,
// priority queues, in that order) and clears the async_load index.
void DS_FreeAll();
