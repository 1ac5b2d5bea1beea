// The pointer-keyed open-addressing maps of the interpreter (Robin Hood
// probing; a stored hash of 0 marks an empty entry): code buffers by their
// bytes, line tables by their script text.
#pragma once
#include <cstdint>
#include <cstdlib>

// Find, Remove and Place walk from a key's home slot, hash & m_mask, and Place lets an entry
// farther from home take the slot of a nearer one. That order lets a search stop early, and Remove
// keeps it by shifting. Insert grows the table first, so Place has an empty slot to end on. No
// method locks, so threads sharing a map need a lock outside it.
template <typename Value>
class VMPtrMap {
public:
    explicit VMPtrMap(uint32_t (*hash)(const void*)) : m_hash(hash) { Allocate(8); }
    // Frees raw memory: no destructor of Value runs, so what the values point to is left to the
    // map's user.
    ~VMPtrMap() { std::free(m_entries); }
    VMPtrMap(const VMPtrMap&) = delete;
    VMPtrMap& operator=(const VMPtrMap&) = delete;

    // The result points into the table and holds only until the next Insert or Remove, which may
    // move entries.
    Value* Find(const void* key) {
        const uint32_t h = m_hash(key);
        for (uint32_t slot = h & m_mask, steps = 0;; slot = (slot + 1) & m_mask, ++steps) {
            Entry& e = m_entries[slot];
            // Place would have put the key ahead of an entry nearer its home than steps, so the
            // key is absent.
            if (e.hash == 0 || steps > Distance(slot, e.hash)) return nullptr;
            if (e.hash == h && e.key == key) return &e.value;
        }
    }
    void Insert(const void* key, Value value) {
        if (m_count > m_threshold) Grow();
        ++m_count;
        Place(key, value, m_hash(key));
    }
    bool Remove(const void* key) {
        const uint32_t h = m_hash(key);
        for (uint32_t slot = h & m_mask, steps = 0;; slot = (slot + 1) & m_mask, ++steps) {
            Entry& e = m_entries[slot];
            if (e.hash == 0 || steps > Distance(slot, e.hash)) return false;
            if (e.hash != h || e.key != key) continue;
            // Backward shift: the entries after it move one slot closer to home.
            for (uint32_t next = (slot + 1) & m_mask;; slot = next, next = (next + 1) & m_mask) {
                Entry& n = m_entries[next];
                // In 8 slots, hashes 3, 11 and 4 lie in slots 3, 4 and 5; removing 3 moves 11 to
                // slot 3 and 4 to slot 4, then empties slot 5.
                if (n.hash == 0 || Distance(next, n.hash) == 0) {
                    m_entries[slot].hash = 0;
                    break;
                }
                m_entries[slot] = n;
            }
            --m_count;
            return true;
        }
    }
    uint32_t Count() const { return m_count; }

private:
    struct Entry {
        Value value;
        const void* key;
        uint32_t hash;
    };
    // Wraps past the end: of 8 slots, hash 7 in slot 1 is (1 + 8 - 7) & 7 = 2 from home.
    uint32_t Distance(uint32_t slot, uint32_t hash) const { return (slot + m_capacity - (hash & m_mask)) & m_mask; }
    // The mask needs a power of two. Capacity 8 gives threshold 4, so a sixth key doubles the
    // table.
    void Allocate(uint32_t capacity) {
        m_capacity = capacity;
        m_mask = capacity - 1;
        m_threshold = static_cast<uint32_t>(capacity * 0.6);
        m_entries = static_cast<Entry*>(std::calloc(capacity, sizeof(Entry)));
    }
    void Grow() {
        Entry* old = m_entries;
        const uint32_t capacity = m_capacity;
        Allocate(capacity * 2);
        for (uint32_t i = 0; i < capacity; ++i)
            if (old[i].hash != 0) Place(old[i].key, old[i].value, old[i].hash);
        std::free(old);
    }
    void Place(const void* key, Value value, uint32_t h) {
        Entry incoming{value, key, h};
        for (uint32_t slot = h & m_mask, travelled = 0;; slot = (slot + 1) & m_mask, ++travelled) {
            Entry& e = m_entries[slot];
            if (e.hash == 0) {
                e = incoming;
                return;
            }
            const uint32_t distance = Distance(slot, e.hash);
            if (e.hash == incoming.hash && distance == travelled && e.key == incoming.key) {
                e.value = incoming.value;
                // Insert counted the key as new; replacing a value takes that back.
                --m_count;
                return;
            }
            if (travelled > distance) {
                Entry displaced = e;
                e = incoming;
                incoming = displaced;
                travelled = distance;
            }
        }
    }

    uint32_t (*m_hash)(const void*);
    Entry* m_entries = nullptr;
    uint32_t m_capacity = 0, m_mask = 0, m_threshold = 0, m_count = 0;
};

// The hash of a code address: (low 32 bits + 1) & 0x7fffffff.
inline uint32_t VM_HashCodeAddress(const void* p) {
    return (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)) + 1) & 0x7FFFFFFFu;
}
// The common pointer hash: (address >> 8) + 1, kept to 31 bits.
inline uint32_t HashPtr(const void* p) {
    // Addresses in the same 256 bytes share a hash, so lookups compare the key too.
    return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(p) >> 8) + 1) & 0x7FFFFFFFu;
}
