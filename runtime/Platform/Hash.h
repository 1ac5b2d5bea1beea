// The hash table behind maps: a fixed number of buckets (it never changes
// after construction), each a doubly linked chain of nodes in insertion order.
// Entries are visited bucket by bucket from bucket 0, and within a bucket from
// the first node to the last.
//
// The nodes live in one open-addressed array, placed by their key's full
// 32-bit hash (linear probing), each holding its entry in place. Beside it
// run a compact array of the slots' hashes (4 bytes a slot, what a lookup
// probes), a bit per slot saying which slots hold a node, and the chain links
// (slot numbers), which only adding, removing and visiting read. A lookup
// probes the bits and hashes, which stay in the nearer caches, and reads one
// entry. The arrays double when four fifths full; growing and
// removing move nodes between slots (their chain places stay), so a node or
// entry pointer is good only until the next Append or RemoveNode. Nodes of
// one hash sit in the probe order in the order they were appended, as they
// do in their chain, so a lookup answers the first match in chain order.
#pragma once
#include <cstddef>
#include <cstdint>

// What a node carries: a map's key and value, defined by the maps that use
// the table (Support/Support_Data_StructuresMap.h), at most kHashEntryBytes
// and aligned to 8. The table only stores the bytes and has the map release
// them.
struct CHashEntry;
using CHashEntryRelease = void (*)(CHashEntry* entry);
constexpr size_t kHashEntryBytes = 32;

// A slot's entry.
struct CHashNode {
    alignas(8) unsigned char m_bytes[kHashEntryBytes];

    CHashEntry* Entry() { return reinterpret_cast<CHashEntry*>(m_bytes); }
    const CHashEntry* Entry() const { return reinterpret_cast<const CHashEntry*>(m_bytes); }
};

// A slot's neighbours in its chain, as slot numbers; -1 for none.
struct CHashLinks {
    int32_t m_prev;
    int32_t m_next;
};

struct CHashBucket {
    // Slot numbers of the chain's ends; -1 while the bucket is empty.
    int32_t m_first;
    int32_t m_last;
};

struct CHash {
    CHashBucket* m_buckets;
    // Bucket count - 1; a key's bucket is its hash & m_mask.
    int32_t m_mask;
    int32_t m_count;
    // Per slot: the node's hash (meaningless while the slot is free), and one
    // bit per slot, set while the slot holds a node. The four arrays share one
    // block (null until the first Append), which starts with the hashes; slot
    // count - 1.
    uint32_t* m_meta = nullptr;
    uint64_t* m_used = nullptr;
    CHashLinks* m_links = nullptr;
    CHashNode* m_slots = nullptr;
    uint32_t m_slotMask = 0;
    // 32 - log2(slot count): a hash's home slot is its mixed top bits.
    uint32_t m_shift = 32;

    // An empty table of bucketCount buckets (at least 1).
    static CHash* Create(int32_t bucketCount);
    // ClearAll, then frees the buckets and the table.
    static void Destroy(CHash* hash, CHashEntryRelease release);

    // A new node with that hash appended to the end of its bucket, its entry
    // zeroed and left for the caller to fill (entrySize at most kHashEntryBytes).
    CHashNode* Append(uint32_t hash, size_t entrySize);
    // Unlinks the node, releases its entry and frees its slot.
    void RemoveNode(CHashNode* node, CHashEntryRelease release);
    // Removes every entry (buckets from the last to the first); count 0.
    void ClearAll(CHashEntryRelease release);

    CHashNode* First() const;
    CHashNode* Next(const CHashNode* node) const;
    CHashNode* Last() const;
    // The node's key hash.
    uint32_t HashOf(const CHashNode* node) const { return m_meta[SlotOf(node)]; }

    // The first node in chain order with that hash for which match(node)
    // holds, or null.
    template <typename Match>
    CHashNode* FindFirst(uint32_t hash, Match&& match) const {
        if (!m_meta) return nullptr;
        const uint32_t home = Home(hash);
        // The entries a probe of a few slots ends on are fetched beside the
        // hash words: whether the home slot holds the key is known only when
        // its hash word arrives, and in a large table that is a miss of its
        // own, which the entry's miss would otherwise follow.
        __builtin_prefetch(&m_slots[home]);
        __builtin_prefetch(reinterpret_cast<const char*>(&m_slots[home]) + 64);
        for (uint32_t slot = home;; slot = (slot + 1) & m_slotMask) {
            if (!Used(slot)) return nullptr;
            if (m_meta[slot] == hash && match(&m_slots[slot])) return &m_slots[slot];
        }
    }

private:
    bool Used(uint32_t slot) const { return (m_used[slot >> 6] >> (slot & 63)) & 1u; }
    void SetUsed(uint32_t slot) { m_used[slot >> 6] |= uint64_t{1} << (slot & 63); }
    void ClearUsed(uint32_t slot) { m_used[slot >> 6] &= ~(uint64_t{1} << (slot & 63)); }
    uint32_t Home(uint32_t hash) const { return (hash * 0x9E3779B1u) >> m_shift; }
    int32_t SlotOf(const CHashNode* node) const { return static_cast<int32_t>(node - m_slots); }
    // A free slot for the hash (the table has room).
    uint32_t FreeSlot(uint32_t hash) const;
    // Relinks the chain neighbours of the node now in slot `slot`.
    void Relink(uint32_t slot);
    // Doubles the slots, moving every node in chain order.
    bool Grow();
};
