// The hash table behind maps: a fixed number of buckets (it never changes
// after construction), each a doubly linked chain of nodes in insertion order.
// A node keeps its key's full 32-bit hash, so a lookup compares values only
// for the nodes whose hash matches. Entries are visited bucket by bucket from
// bucket 0, and within a bucket from the first node to the last.
//
// Once the table holds more nodes than buckets it also keeps a key index: an
// open-addressed table of every node by its full hash, so a lookup stays one
// or two probes however long the chains grow. The index never changes which
// node a lookup answers or the visiting order: nodes of equal hash sit in the
// index in the order they were appended, as they do in their chain.
#pragma once
#include <cstddef>
#include <cstdint>

// What a node carries: a map's key and value, defined by the maps that use
// the table (Support/Support_Data_StructuresMap.h). The table only sizes an
// entry and has the map release it.
struct CHashEntry;
using CHashEntryRelease = void (*)(CHashEntry* entry);

struct CHashNode {
    CHashNode* m_prev;
    CHashNode* m_next;
    uint32_t m_hash;
    CHashEntry* m_entry;
};

struct CHashBucket {
    CHashNode* m_first;
    CHashNode* m_last;
};

// A key index slot: a node and its hash (no node: the slot is free).
struct CHashSlot {
    CHashNode* m_node;
    uint32_t m_hash;
};

struct CHash {
    CHashBucket* m_buckets;
    // Bucket count - 1; a key's bucket is its hash & m_mask.
    int32_t m_mask;
    int32_t m_count;
    // The key index (null while the chains are short); slot count - 1.
    CHashSlot* m_index = nullptr;
    uint32_t m_indexMask = 0;

    // An empty table of bucketCount buckets (at least 1).
    static CHash* Create(int32_t bucketCount);
    // ClearAll, then frees the buckets and the table.
    static void Destroy(CHash* hash, CHashEntryRelease release);

    // A new node with that hash appended to the end of its bucket, with room
    // for an entry of entrySize bytes that is left for the caller to fill.
    CHashNode* Append(uint32_t hash, size_t entrySize);
    // Unlinks the node, releases its entry and frees it.
    void RemoveNode(CHashNode* node, CHashEntryRelease release);
    // Removes every entry (buckets from the last to the first); count 0.
    void ClearAll(CHashEntryRelease release);

    CHashNode* First() const;
    CHashNode* Next(const CHashNode* node) const;
    CHashNode* Last() const;
    // The first node of the key's bucket (walk it with m_next).
    CHashNode* BucketOf(uint32_t hash) const { return m_buckets[hash & static_cast<uint32_t>(m_mask)].m_first; }

    // The first node in chain order with that hash for which match(node)
    // holds, or null.
    template <typename Match>
    CHashNode* FindFirst(uint32_t hash, Match&& match) const {
        if (m_index) {
            for (uint32_t slot = IndexHome(hash);; slot = (slot + 1) & m_indexMask) {
                const CHashSlot& entry = m_index[slot];
                if (!entry.m_node) return nullptr;
                if (entry.m_hash == hash && match(entry.m_node)) return entry.m_node;
            }
        }
        for (CHashNode* node = BucketOf(hash); node; node = node->m_next)
            if (node->m_hash == hash && match(node)) return node;
        return nullptr;
    }

private:
    uint32_t IndexHome(uint32_t hash) const { return (hash * 0x9E3779B1u >> 7) & m_indexMask; }
    void IndexInsert(CHashNode* node);
    void IndexRemove(const CHashNode* node);
    // Builds the index at twice the slots for count nodes, from the chains.
    void IndexRebuild();
    void IndexFree();
};
