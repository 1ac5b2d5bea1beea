// The engine's string-keyed map: open addressing with Robin Hood probing,
// 8 entries at first, doubled when the count passes 60 percent of the
// capacity. Keys are texts owned by the caller; the map stores the pointers.
#pragma once
#include <cstdint>

// 32-bit hash of a zero-terminated key (MurmurHash3 of its bytes, seed 0).
uint32_t HashMapStringKey_Hash(const char* key);
// True when the two keys are the same text.
bool HashMapStringKey_Equals(const char* a, const char* b);

struct StrHashMap {
    struct Element {
        int32_t v;
        const char* k;
        int32_t hash;  // low 31 bits of the key's hash; 0 marks an empty entry
    };
    // Called with the old key and value before an existing key's entry is
    // overwritten, so the owner can release the old key.
    using ReplaceFn = void (*)(const char* key, int32_t value);

    int32_t m_curSize;        // capacity, a power of two
    int32_t m_numUsed;        // count
    int32_t m_curMask;        // capacity - 1
    int32_t m_growThreshold;  // capacity * 0.6, truncated
    Element* m_elements;
    ReplaceFn m_replace;

    StrHashMap();
    ~StrHashMap();
    StrHashMap(const StrHashMap&) = delete;
    StrHashMap& operator=(const StrHashMap&) = delete;

    // Adds key -> value; an existing equal key gets the new key pointer and value.
    void Insert(const char* key, int32_t value);
    // The entry holding key, or nullptr.
    const Element* FindElement(const char* key) const;
    // True and *value set when key is present.
    bool Find(const char* key, int32_t* value) const;
    // Removes key's entry (the key text is the caller's); false when absent.
    bool Remove(const char* key);
    // Empties the map, keeping its capacity.
    void Clear();

    // The stored hash of a key: never 0, which marks an empty entry.
    static int32_t HashOf(const char* key);
};
