/*
 * Keeps int32 keys and values in one open-addressed array with Robin Hood probing: an entry far
 * from its home index takes the place of one nearer its own. Insert grows the array if needed and
 * hands the entry to Place, while Find and Remove both locate keys through IndexOf. Lookups stop
 * early because Place and Remove keep probe distances in order without leaving deletion marks.
 */
#include "HashMapInt.h"
#include "MemoryManager.h"
#include <utility>

namespace {
// Truncates, so capacity 8 gives 4 and the array doubles before an insert that finds 5 entries.
int32_t ThresholdFor(int32_t capacity) { return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f); }
}  // namespace

HashMapInt::HashMapInt(int32_t initialCapacity) {
    int32_t cap = 2;
    while (cap < initialCapacity) cap *= 2;
    capacity = cap;
    count = 0;
    mask = cap - 1;
    threshold = ThresholdFor(cap);
    entries = static_cast<HashMapIntEntry*>(MM_CALLOC(sizeof(HashMapIntEntry) * static_cast<size_t>(cap)));
}

// Frees the array only; release is not called for entries still stored.
HashMapInt::~HashMapInt() { MM_FREE(entries); }

int32_t HashMapInt::StoredHash(int32_t key) {
    // Clearing the top bit keeps the stored hash non-negative, so masking it gives a valid index.
    // Key 1 gives 0x1E3779B2, whose home in a table of 8 is index 2.
    uint32_t h = (static_cast<uint32_t>(key) * 0x9E3779B1u + 1u) & 0x7FFFFFFFu;
    // 0 marks an empty entry, so the one key class hashing to 0 is stored as 1.
    return h != 0 ? static_cast<int32_t>(h) : 1;
}

void HashMapInt::Insert(int32_t key, int32_t value) {
    if (count > threshold) Grow();
    Place(HashMapIntEntry{value, key, StoredHash(key)});
}

// Walks the entry from its home index, displacing residents closer to their
// own home; an entry with the same key is replaced.
void HashMapInt::Place(HashMapIntEntry walker) {
    ++count;
    int32_t index = walker.hash & mask;
    int32_t distance = 0;
    for (;;) {
        HashMapIntEntry& e = entries[index];
        if (e.hash == 0) {
            e = walker;
            return;
        }
        // Distance from home, wrapping at the end: in a table of 8, an entry at index 1 with home
        // 7 is (1 + 8 - 7) & 7 = 2 steps away.
        int32_t residentDistance = (index + capacity - (e.hash & mask)) & mask;
        if (e.hash == walker.hash && residentDistance == distance && e.key == walker.key) {
            if (release) release(&e.key, &e);
            e = walker;
            // Undoes the increment at the top, as a replacement adds no key.
            --count;
            return;
        }
        if (residentDistance < distance) {
            std::swap(e, walker);
            distance = residentDistance;
        }
        index = (index + 1) & mask;
        ++distance;
    }
}

void HashMapInt::Grow() {
    HashMapIntEntry* old = entries;
    int32_t oldCapacity = capacity;
    capacity *= 2;
    mask = capacity - 1;
    threshold = ThresholdFor(capacity);
    entries = static_cast<HashMapIntEntry*>(MM_CALLOC(sizeof(HashMapIntEntry) * static_cast<size_t>(capacity)));
    count = 0;
    for (int32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash != 0) Place(old[i]);
    MM_FREE(old);
}

int32_t HashMapInt::IndexOf(int32_t key) const {
    int32_t hash = StoredHash(key);
    int32_t index = hash & mask;
    for (int32_t steps = 0; steps < capacity; ++steps) {
        const HashMapIntEntry& e = entries[index];
        if (e.hash == 0) return -1;
        int32_t residentDistance = (index + capacity - (e.hash & mask)) & mask;
        // Place would have put the key here ahead of a resident closer to home, so the key is
        // absent.
        if (residentDistance < steps) return -1;
        if (e.hash == hash && e.key == key) return index;
        index = (index + 1) & mask;
    }
    return -1;
}

int32_t* HashMapInt::Find(int32_t key) {
    int32_t index = IndexOf(key);
    return index < 0 ? nullptr : &entries[index].value;
}

void HashMapInt::Remove(int32_t key) {
    int32_t index = IndexOf(key);
    if (index < 0) return;
    if (release) release(&entries[index].key, &entries[index]);
    // Shift the following displaced entries back by one place.
    for (;;) {
        int32_t next = (index + 1) & mask;
        const HashMapIntEntry& n = entries[next];
        if (n.hash == 0) break;
        // An entry already at home must not move back, or a lookup starting at its home would miss
        // it.
        if (((next + capacity - (n.hash & mask)) & mask) == 0) break;
        entries[index] = n;
        index = next;
    }
    entries[index] = HashMapIntEntry{0, 0, 0};
    --count;
}

uint32_t HashInt64(int64_t key) {
    // The multiplication wraps modulo 2^64; key 0 gives 1.
    uint64_t product = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C55ull;
    return static_cast<uint32_t>(product >> 32) + 1u;
}
