// Maps: hash tables from keys to values, both dynamic values. Keys hash by
// CRC-32 chosen by their kind and match when the hashes are equal and the
// values compare equal; iteration order is the bucket order of the table. A
// value can carry a mark naming a nested map or list that goes with the map.
// Callers hold DsMutex unless said otherwise.
#pragma once
#include "Support/Support_Data_StructuresRegistry.h"
#include <cstdint>

struct CHash;

// A map's entry, which its hash table node carries: the key, then the value.
struct CHashEntry {
    RValue m_key;
    RValue m_value;
};

// Buckets of a map made without a size.
constexpr int32_t DS_MAP_DEFAULT_BUCKETS = 256;

// The 32-bit hash of a key: CRC-32 of a string's text, of a number's 8 bytes
// or of a reference payload's 8 bytes; 0 for undefined and unset; other kinds
// by their number (a kind that does not convert raises its error).
uint32_t DS_MapKeyHash(const RValue* key);

class CDS_Map {
public:
    // 256 buckets.
    CDS_Map();
    // bucketCount buckets; a count below 1 gets 1.
    explicit CDS_Map(int32_t bucketCount);
    // Releases whatever is left; destroying a map runs Clear first.
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    CHashEntry* Find(const RValue* key) const;
    // Adds the pair unless the key is present (then false, nothing changed).
    bool Add(const RValue* key, const RValue* value);
    // Sets or adds. The kinds vec3, vec4, vec44, accessor, null, iterator,
    // unset and those above 15 are refused as keys with the runtime error
    // "Illegal key type for ds_map". With out, it receives the key's previous
    // value, or the new value when the key was new. A present key's stored
    // key is overwritten by the given one. False when the key was refused.
    bool Set(const RValue* key, const RValue* value, RValue* out);
    // Replaces the value of a present key, keeping the stored key (true),
    // else adds the pair (false).
    bool Replace(const RValue* key, const RValue* value);
    // Removes the key's entry; a nested structure it names stays alive.
    void Delete(const RValue* key);
    // Destroys marked nested structures, removes every entry and detaches the
    // wrapper; the bucket count stays.
    void Clear();
    // Replaces the entries with copies of the source's (marks included),
    // without destroying what the old entries marked.
    void Copy(const CDS_Map* source);
    int32_t Size() const;
    bool Empty() const { return Size() == 0; }
    bool Exists(const RValue* key) const { return Find(key) != nullptr; }
    // Entries in iteration order, or null.
    CHashEntry* FindFirst() const;
    CHashEntry* FindLast() const;
    // The entry after the key's (which must match by hash too), or null.
    CHashEntry* FindNext(const RValue* key) const;
    // The entry before the first one whose key compares equal, or null.
    CHashEntry* FindPrevious(const RValue* key) const;
    // Adds a string key with a string value (when text is given) or a number.
    // Takes no lock: for maps nobody else can see yet.
    bool AddKeyValue(const char* key, const char* text, double number);
    // Records the structure a marked value stored in this map names.
    void RecordNested(const RValue* marked) { DS_NestedLinks_Record(&m_nested, marked); }
    void MarkValues(CObjectBase* wrapper) const;
    // The text form (a new MemoryManager block the caller frees) and the
    // rebuilding from one, also from the compact text. The map is emptied
    // first in every case; false for a text of another kind or a damaged one
    // (then `problem` says what was wrong). The text holds the pairs in
    // iteration order, those whose key hashes by address (arrays, structs)
    // last in the order of their bytes: the same map writes the same text.
    void WriteToString(char** out) const;
    bool ReadFromString(const char* text, const char** problem = nullptr);

    CHash* m_hash;
    uint32_t m_destroyStamp = 0;
    CDS_CollectorWrapper* m_wrapper = nullptr;
    uint64_t m_serial;
    DS_NestedLinks m_nested;
    bool m_clearing = false;

private:
    void AppendEntry(uint32_t hash, const RValue* key, const RValue* value);
};

// ds_map_add by map index for compiled scripts, under DsMutex: the runtime
// error "Data structure with index %d, does not exist" and 0 for a bad index,
// else 1 when added and 0 when the key was present.
int32_t DS_MapAdd(int32_t index, const RValue* key, const RValue* value);
// A string key with a number or string value, under DsMutex (asynchronous
// event data); 0 when the map does not exist or the key was present.
int32_t DS_MapAddKeyNumber(int32_t index, const char* key, double number);
int32_t DS_MapAddKeyString(int32_t index, const char* key, const char* text);

// Maps for engine code (the data of asynchronous events, info maps), built,
// filled, looked up and destroyed by index. Any thread may build a map with
// DS_MapCreateFromPairs or DS_NewMap and fill it with the put functions.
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
