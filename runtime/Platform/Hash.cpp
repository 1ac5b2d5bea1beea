#include "Hash.h"

#include "MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace {

// The first arrays' slot count; they double when four fifths full.
constexpr uint32_t kMinimumSlots = 8;

// What one slot takes in the shared block: entry, links, hash word and tag
// (the tags' copies of the first slots come on top).
constexpr size_t kSlotBytes = sizeof(CHashNode) + sizeof(CHashLinks) + sizeof(uint32_t) + sizeof(uint8_t);

// Blocks from this size on sit on huge pages where the system grants them: a
// lookup lands anywhere in the arrays, and with small pages nearly every
// lookup in a large map missed the address translation cache too.
constexpr size_t kHugePage = size_t{2} << 20;

// The block for `slots` slots, every slot free (all tags and hashes 0).
void* AllocBlock(uint32_t slots) {
    const size_t bytes = slots * kSlotBytes + CHash::kTagGroup;
    if (bytes < kHugePage) return MM_CALLOC(bytes);
    void* block = MemoryManager::AllocAligned(bytes, kHugePage, __FILE__, __LINE__);
    if (!block) return nullptr;
    // Asked before the pages are first touched, so the clearing faults them in whole.
    madvise(block, (bytes + kHugePage - 1) & ~(kHugePage - 1), MADV_HUGEPAGE);
    std::memset(block, 0, bytes);
    return block;
}

// Whether one more node keeps the slots at most four fifths full (linear
// probes stay short; the arrays stay small enough to keep in cache).
inline bool HasRoom(uint32_t count, uint32_t slotCount) { return count + 1 <= slotCount / 5 * 4; }

}  // namespace

uint32_t CHash::FreeSlot(uint32_t hash) const {
    uint32_t slot = Home(hash);
    while (Used(slot)) slot = (slot + 1) & m_slotMask;
    return slot;
}

void CHash::Relink(uint32_t slot) {
    const CHashLinks& links = m_links[slot];
    CHashBucket& bucket = m_buckets[m_meta[slot] & static_cast<uint32_t>(m_mask)];
    if (links.m_prev >= 0) m_links[links.m_prev].m_next = static_cast<int32_t>(slot);
    else bucket.m_first = static_cast<int32_t>(slot);
    if (links.m_next >= 0) m_links[links.m_next].m_prev = static_cast<int32_t>(slot);
    else bucket.m_last = static_cast<int32_t>(slot);
}

bool CHash::Grow() {
    const uint32_t slots = m_meta ? (m_slotMask + 1) * 2 : kMinimumSlots;
    void* block = AllocBlock(slots);
    if (!block) return false;
    const uint32_t* oldMeta = m_meta;
    const CHashLinks* oldLinks = m_links;
    CHashNode* oldSlots = m_slots;
    // Entries first: the block's alignment puts two of them in each line.
    m_slots = static_cast<CHashNode*>(block);
    m_links = reinterpret_cast<CHashLinks*>(m_slots + slots);
    m_meta = reinterpret_cast<uint32_t*>(m_links + slots);
    m_tags = reinterpret_cast<uint8_t*>(m_meta + slots);
    m_slotMask = slots - 1;
    m_shift = 32;
    for (uint32_t n = slots; n > 1; n >>= 1) --m_shift;
    if (!oldSlots) return true;
    // Chain by chain, so nodes of one hash keep their order in the probes.
    for (int32_t b = 0; b <= m_mask; ++b) {
        CHashBucket& bucket = m_buckets[b];
        int32_t previous = -1;
        for (int32_t from = bucket.m_first; from >= 0; from = oldLinks[from].m_next) {
            const uint32_t slot = FreeSlot(oldMeta[from]);
            m_meta[slot] = oldMeta[from];
            SetTag(slot, Tag(oldMeta[from]));
            std::memcpy(&m_slots[slot], &oldSlots[from], sizeof(CHashNode));
            m_links[slot] = CHashLinks{previous, -1};
            if (previous >= 0) m_links[previous].m_next = static_cast<int32_t>(slot);
            else bucket.m_first = static_cast<int32_t>(slot);
            previous = static_cast<int32_t>(slot);
        }
        bucket.m_last = previous;
    }
    MM_FREE(oldSlots);
    return true;
}

CHash* CHash::Create(int32_t bucketCount) {
    if (bucketCount < 1) bucketCount = 1;
    auto* buckets = static_cast<CHashBucket*>(MM_ALLOC(static_cast<size_t>(bucketCount) * sizeof(CHashBucket)));
    if (!buckets) {
        // The allocator refused (and reported) the size; a one-bucket table still works.
        bucketCount = 1;
        buckets = static_cast<CHashBucket*>(MM_ALLOC(sizeof(CHashBucket)));
    }
    // Every slot number -1: all bytes set.
    std::memset(buckets, 0xFF, static_cast<size_t>(bucketCount) * sizeof(CHashBucket));
    auto* hash = static_cast<CHash*>(MM_ALLOC(sizeof(CHash)));
    hash->m_buckets = buckets;
    hash->m_mask = bucketCount - 1;
    hash->m_count = 0;
    hash->m_tags = nullptr;
    hash->m_meta = nullptr;
    hash->m_links = nullptr;
    hash->m_slots = nullptr;
    hash->m_slotMask = 0;
    hash->m_shift = 32;
    return hash;
}

void CHash::Destroy(CHash* hash, CHashEntryRelease release) {
    if (!hash) return;
    hash->ClearAll(release);
    MM_FREE(hash->m_buckets);
    MM_FREE(hash);
}

CHashNode* CHash::Append(uint32_t hash, size_t entrySize) {
    (void)entrySize;
    if (!HasRoom(static_cast<uint32_t>(m_count), m_slots ? m_slotMask + 1 : 0) && !Grow()) {
        // No room for larger arrays (the allocator reported it): fill the ones
        // there are, keeping one slot free to end the probes.
        if (!m_slots || static_cast<uint32_t>(m_count) >= m_slotMask) std::abort();
    }
    const uint32_t slot = FreeSlot(hash);
    CHashBucket& bucket = m_buckets[hash & static_cast<uint32_t>(m_mask)];
    m_meta[slot] = hash;
    SetTag(slot, Tag(hash));
    m_links[slot] = CHashLinks{bucket.m_last, -1};
    if (bucket.m_last >= 0) m_links[bucket.m_last].m_next = static_cast<int32_t>(slot);
    else bucket.m_first = static_cast<int32_t>(slot);
    bucket.m_last = static_cast<int32_t>(slot);
    ++m_count;
    CHashNode& node = m_slots[slot];
    std::memset(node.m_bytes, 0, sizeof node.m_bytes);
    return &node;
}

void CHash::RemoveNode(CHashNode* node, CHashEntryRelease release) {
    uint32_t hole = static_cast<uint32_t>(SlotOf(node));
    const CHashLinks links = m_links[hole];
    CHashBucket& bucket = m_buckets[m_meta[hole] & static_cast<uint32_t>(m_mask)];
    if (links.m_prev >= 0) m_links[links.m_prev].m_next = links.m_next;
    else bucket.m_first = links.m_next;
    if (links.m_next >= 0) m_links[links.m_next].m_prev = links.m_prev;
    else bucket.m_last = links.m_prev;
    // The entry is released once the table is whole again.
    CHashNode entry;
    std::memcpy(&entry, node, sizeof entry);
    --m_count;
    // Backward shift: later nodes of the run move into the hole unless their
    // home lies after it, so every node stays reachable from its home and
    // nodes of one hash keep their order.
    for (uint32_t next = (hole + 1) & m_slotMask; Used(next); next = (next + 1) & m_slotMask) {
        const uint32_t home = Home(m_meta[next]);
        if (((next - home) & m_slotMask) < ((next - hole) & m_slotMask)) continue;
        m_meta[hole] = m_meta[next];
        SetTag(hole, m_tags[next]);
        m_links[hole] = m_links[next];
        std::memcpy(&m_slots[hole], &m_slots[next], sizeof(CHashNode));
        Relink(hole);
        hole = next;
    }
    SetTag(hole, 0);
    m_meta[hole] = 0;
    release(entry.Entry());
}

void CHash::ClearAll(CHashEntryRelease release) {
    for (int32_t b = m_mask; b >= 0 && m_count > 0; --b) {
        CHashBucket& bucket = m_buckets[b];
        for (int32_t slot = bucket.m_first; slot >= 0;) {
            const int32_t next = m_links[slot].m_next;
            SetTag(static_cast<uint32_t>(slot), 0);
            --m_count;
            release(m_slots[slot].Entry());
            slot = next;
        }
        bucket.m_first = bucket.m_last = -1;
    }
    m_count = 0;
    MM_FREE(m_slots);
    m_tags = nullptr;
    m_meta = nullptr;
    m_links = nullptr;
    m_slots = nullptr;
    m_slotMask = 0;
    m_shift = 32;
}

CHashNode* CHash::First() const {
    if (m_count == 0) return nullptr;
    for (int32_t b = 0; b <= m_mask; ++b)
        if (m_buckets[b].m_first >= 0) return &m_slots[m_buckets[b].m_first];
    return nullptr;
}

CHashNode* CHash::Next(const CHashNode* node) const {
    const int32_t slot = SlotOf(node);
    if (m_links[slot].m_next >= 0) return &m_slots[m_links[slot].m_next];
    for (int32_t b = static_cast<int32_t>(m_meta[slot] & static_cast<uint32_t>(m_mask)) + 1;
         b <= m_mask; ++b)
        if (m_buckets[b].m_first >= 0) return &m_slots[m_buckets[b].m_first];
    return nullptr;
}

CHashNode* CHash::Last() const {
    if (m_count == 0) return nullptr;
    for (int32_t b = m_mask; b >= 0; --b)
        if (m_buckets[b].m_last >= 0) return &m_slots[m_buckets[b].m_last];
    return nullptr;
}
