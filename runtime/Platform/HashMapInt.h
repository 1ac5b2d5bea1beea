// The engine's integer-keyed Robin Hood map (32-bit keys and values), and the
// hash of its 64-bit-keyed relatives.
#pragma once
#include <cstdint>

struct HashMapIntEntry {
    int32_t value;
    int32_t key;
    int32_t hash;  // stored hash; 0 marks an empty entry
};

// Called with (address of the key, address of the entry) before an entry is
// replaced or removed.
using HashMapIntReleaseFn = void (*)(int32_t* key, HashMapIntEntry* entry);

struct HashMapInt {
    int32_t capacity;   // a power of two
    int32_t count;
    int32_t mask;       // capacity - 1
    int32_t threshold;  // the map doubles before an insert when count exceeds it
    HashMapIntEntry* entries;
    HashMapIntReleaseFn release = nullptr;

    explicit HashMapInt(int32_t initialCapacity = 8);
    ~HashMapInt();
    HashMapInt(const HashMapInt&) = delete;
    HashMapInt& operator=(const HashMapInt&) = delete;

    // Inserts the key, or replaces the value of a key already present.
    void Insert(int32_t key, int32_t value);
    // Removes the key; a missing key does nothing.
    void Remove(int32_t key);
    // The value stored for the key, or null.
    int32_t* Find(int32_t key);

    // The non-zero hash stored for a key.
    static int32_t StoredHash(int32_t key);

private:
    int32_t IndexOf(int32_t key) const;
    void Place(HashMapIntEntry entry);
    void Grow();
};

// Hash of a 64-bit key: the upper half of key x 0x9E3779B97F4A7C55, plus 1.
uint32_t HashInt64(int64_t key);
