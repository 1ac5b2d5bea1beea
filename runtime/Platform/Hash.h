// The hash table behind maps: a fixed number of buckets (it never changes
// after construction), each a doubly linked chain of nodes in insertion order.
// Entries are visited bucket by bucket from bucket 0, and within a bucket from
// the first node to the last.
//
// The nodes themselves live in one open-addressed array, placed by their
// key's full 32-bit hash (linear probing), each holding its entry in place:
// a lookup reads the slot its hash names and the few after it, and finds the
// hash, the key and the value together. The chains link slots by number. The
// array doubles when half full; growing and removing move nodes between
// slots (their chain places stay), so a node or entry pointer is good only
// until the next Append or RemoveNode. Nodes of one hash sit in the probe
// order in the order they were appended, as they do in their chain, so a
// lookup answers the first match in chain order.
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

struct CHashNode {
    uint32_t m_hash;
    // Neighbours in the chain, as slot numbers; -1 for none.
    int32_t m_prev;
    int32_t m_next;
    // Nonzero while the slot holds a node.
    uint32_t m_live;
    alignas(8) unsigned char m_bytes[kHashEntryBytes];

    CHashEntry* Entry() { return reinterpret_cast<CHashEntry*>(m_bytes); }
    const CHashEntry* Entry() const { return reinterpret_cast<const CHashEntry*>(m_bytes); }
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
    // The node slots (null until the first Append); slot count - 1.
    CHashNode* m_slots = nullptr;
    uint32_t m_slotMask = 0;
    // 32 - log2(slot count): a hash's home slot is its mixed top bits.
    uint32_t m_shift = 32;

    // An empty table of bucketCount buckets (at least 1).
    static CHash* Create(int32_t bucketCount);
    // ClearAll, then frees the buckets and the table.
    static void Destroy(CHash* hash, CHashEntryRelease release);

    // A new node with that hash appended to the end of its bucket, its entry
    // left for the caller to fill (entrySize at most kHashEntryBytes).
    CHashNode* Append(uint32_t hash, size_t entrySize);
    // Unlinks the node, releases its entry and frees its slot.
    void RemoveNode(CHashNode* node, CHashEntryRelease release);
    // Removes every entry (buckets from the last to the first); count 0.
    void ClearAll(CHashEntryRelease release);

    CHashNode* First() const;
    CHashNode* Next(const CHashNode* node) const;
    CHashNode* Last() const;
    // The next node of the node's chain, or null.
    CHashNode* ChainNext(const CHashNode* node) const { return node->m_next < 0 ? nullptr : &m_slots[node->m_next]; }
    // The first node of the key's bucket (walk it with ChainNext).
    CHashNode* BucketOf(uint32_t hash) const {
        int32_t first = m_buckets[hash & static_cast<uint32_t>(m_mask)].m_first;
        return first < 0 ? nullptr : &m_slots[first];
    }

    // The first node in chain order with that hash for which match(node)
    // holds, or null.
    template <typename Match>
    CHashNode* FindFirst(uint32_t hash, Match&& match) const {
        if (!m_slots) return nullptr;
        for (uint32_t slot = Home(hash);; slot = (slot + 1) & m_slotMask) {
            CHashNode& node = m_slots[slot];
            if (!node.m_live) return nullptr;
            if (node.m_hash == hash && match(&node)) return &node;
        }
    }

private:
    uint32_t Home(uint32_t hash) const { return (hash * 0x9E3779B1u) >> m_shift; }
    int32_t SlotOf(const CHashNode* node) const { return static_cast<int32_t>(node - m_slots); }
    // A free slot for the hash (the table has room).
    uint32_t FreeSlot(uint32_t hash) const;
    // Doubles the slots, moving every node in chain order.
    bool Grow();
};
