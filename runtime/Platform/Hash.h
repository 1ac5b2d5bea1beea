// The hash table behind maps: a fixed number of buckets (it never changes
// after construction), each a doubly linked chain of nodes in insertion order.
// Entries are visited bucket by bucket from bucket 0, and within a bucket from
// the first node to the last.
//
// The nodes live in one open-addressed array, placed by their key's full
// 32-bit hash (linear probing), each holding its entry in place. Beside it
// run a byte per slot (0 while the slot is free, else a tag of 7 bits of the
// node's hash: what a lookup probes, 1 byte a slot so that the probed array of
// a large map stays in the core's own cache), the slots' full hashes and the
// chain links (slot numbers), which adding, removing and visiting read, and a
// lookup only for a node whose key is not the one looked up by its bits. A
// lookup of a key stored as it is given reads the tags and one entry line. The arrays
// double when four fifths full; growing and removing move nodes between slots
// (their chain places stay), so a node or entry pointer is good only until the
// next Append or RemoveNode. Nodes of one hash sit in the probe order in the
// order they were appended, as they do in their chain, so a lookup answers the
// first match in chain order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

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
    // Per slot: its tag (0 while the slot is free), the node's hash
    // (meaningless while the slot is free), its links and its entry. The four
    // arrays share one block (null until the first Append), which starts with
    // the entries; slot count - 1.
    uint8_t* m_tags = nullptr;
    uint32_t* m_meta = nullptr;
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
    // holds, or null. The node's hash is compared before match is called.
    template <typename Match>
    CHashNode* FindFirst(uint32_t hash, Match&& match) const {
        return FindFirst(hash, [](const CHashNode*) { return false; }, match);
    }

    // The same, where same(node) says, from the node alone, that the node's
    // key is the one looked up (a key that settles its own hash, such as the
    // very record stored): such a node is the answer without its hash being
    // read. Other nodes are matched as above.
    template <typename Same, typename Match>
    CHashNode* FindFirst(uint32_t hash, Same&& same, Match&& match) const {
        if (!m_tags) return nullptr;
        const uint32_t home = Home(hash);
        const __m128i tag = _mm_set1_epi8(static_cast<char>(Tag(hash)));
        // The home slot's entry is asked for with its tags: in a large table
        // both are misses, and most keys sit at home.
        __builtin_prefetch(&m_slots[home]);
        // Sixteen slots' tags at a time (those after the last slot repeat the
        // first ones): the slots to compare are found from the tags without a
        // branch on each, so a key away from home costs no wrong guess.
        for (uint32_t group = home;; group = (group + kTagGroup) & m_slotMask) {
            const __m128i tags = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_tags + group));
            const uint32_t free = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(tags, _mm_setzero_si128())));
            uint32_t candidates = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(tags, tag)));
            // Only the slots before the probe's end.
            if (free) candidates &= (free & (0u - free)) - 1;
            for (; candidates; candidates &= candidates - 1) {
                const uint32_t slot = (group + static_cast<uint32_t>(__builtin_ctz(candidates))) & m_slotMask;
                CHashNode* node = &m_slots[slot];
                if (same(node) || (m_meta[slot] == hash && match(node))) return node;
            }
            if (free) return nullptr;
        }
    }

    // Asks for the hash words around the hash's home slot, which removing a
    // node there reads, so that they come in beside the lookup's own lines.
    void PrefetchHashes(uint32_t hash) const {
        if (m_meta) __builtin_prefetch(&m_meta[Home(hash)]);
    }

    // Slots whose tags a lookup reads at once; the tag array holds this many
    // more, repeating the first slots' (every slot's in a smaller table).
    static constexpr uint32_t kTagGroup = 16;

private:
    // 0x80 and 7 bits of the hash below those the home slots use in tables of
    // up to 2^24 slots, so that nodes sharing a home rarely share a tag.
    static uint8_t Tag(uint32_t hash) { return static_cast<uint8_t>(0x80u | ((hash * 0x9E3779B1u) >> 1 & 0x7Fu)); }
    bool Used(uint32_t slot) const { return m_tags[slot] != 0; }
    void SetTag(uint32_t slot, uint8_t tag) {
        m_tags[slot] = tag;
        for (uint32_t copy = slot + m_slotMask + 1; copy < m_slotMask + 1 + kTagGroup; copy += m_slotMask + 1)
            m_tags[copy] = tag;
    }
    uint32_t Home(uint32_t hash) const { return (hash * 0x9E3779B1u) >> m_shift; }
    int32_t SlotOf(const CHashNode* node) const { return static_cast<int32_t>(node - m_slots); }
    // A free slot for the hash (the table has room).
    uint32_t FreeSlot(uint32_t hash) const;
    // Relinks the chain neighbours of the node now in slot `slot`.
    void Relink(uint32_t slot);
    // Doubles the slots, moving every node in chain order.
    bool Grow();
};
