#include "Hash.h"

#include "MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace {

// The first slot array's size; it doubles when four fifths full.
constexpr uint32_t kMinimumSlots = 8;

// Slot arrays from this size on sit on huge pages where the system grants
// them: a lookup lands anywhere in the array, and with small pages nearly
// every lookup in a large map missed the address translation cache too.
constexpr size_t kHugePage = size_t{2} << 20;

// A slot array, every slot free.
CHashNode* AllocSlots(uint32_t slots) {
    const size_t bytes = slots * sizeof(CHashNode);
    if (bytes < kHugePage) return static_cast<CHashNode*>(MM_CALLOC(bytes));
    auto* block = static_cast<CHashNode*>(MemoryManager::AllocAligned(bytes, kHugePage, __FILE__, __LINE__));
    if (!block) return nullptr;
    // Asked before the pages are first touched, so the clearing faults them in whole.
    madvise(block, (bytes + kHugePage - 1) & ~(kHugePage - 1), MADV_HUGEPAGE);
    std::memset(block, 0, bytes);
    return block;
}

// Whether one more node keeps the slots at most four fifths full (linear
// probes stay short; the array stays small enough to keep in cache).
inline bool HasRoom(uint32_t count, uint32_t slotCount) { return count + 1 <= slotCount / 5 * 4; }

}  // namespace

uint32_t CHash::FreeSlot(uint32_t hash) const {
    uint32_t slot = Home(hash);
    while (m_slots[slot].m_live) slot = (slot + 1) & m_slotMask;
    return slot;
}

bool CHash::Grow() {
    uint32_t slots = m_slots ? (m_slotMask + 1) * 2 : kMinimumSlots;
    auto* fresh = AllocSlots(slots);
    if (!fresh) return false;
    CHashNode* old = m_slots;
    m_slots = fresh;
    m_slotMask = slots - 1;
    m_shift = 32;
    for (uint32_t n = slots; n > 1; n >>= 1) --m_shift;
    if (!old) return true;
    // Chain by chain, so nodes of one hash keep their order in the probes.
    for (int32_t b = 0; b <= m_mask; ++b) {
        CHashBucket& bucket = m_buckets[b];
        int32_t previous = -1;
        for (int32_t from = bucket.m_first; from >= 0;) {
            const CHashNode& node = old[from];
            uint32_t slot = FreeSlot(node.m_hash);
            CHashNode& moved = m_slots[slot];
            std::memcpy(&moved, &node, sizeof moved);
            moved.m_prev = previous;
            moved.m_next = -1;
            if (previous >= 0) m_slots[previous].m_next = static_cast<int32_t>(slot);
            else bucket.m_first = static_cast<int32_t>(slot);
            previous = static_cast<int32_t>(slot);
            from = node.m_next;
        }
        bucket.m_last = previous;
    }
    MM_FREE(old);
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
        // No room for a larger array (the allocator reported it): fill the one
        // there is, keeping one slot free to end the probes.
        if (!m_slots || static_cast<uint32_t>(m_count) >= m_slotMask) std::abort();
    }
    int32_t slot = static_cast<int32_t>(FreeSlot(hash));
    CHashNode& node = m_slots[slot];
    CHashBucket& bucket = m_buckets[hash & static_cast<uint32_t>(m_mask)];
    node.m_hash = hash;
    node.m_prev = bucket.m_last;
    node.m_next = -1;
    node.m_live = 1;
    std::memset(node.m_bytes, 0, sizeof node.m_bytes);
    if (bucket.m_last >= 0) m_slots[bucket.m_last].m_next = slot;
    else bucket.m_first = slot;
    bucket.m_last = slot;
    ++m_count;
    return &node;
}

void CHash::RemoveNode(CHashNode* node, CHashEntryRelease release) {
    CHashBucket& bucket = m_buckets[node->m_hash & static_cast<uint32_t>(m_mask)];
    if (node->m_prev >= 0) m_slots[node->m_prev].m_next = node->m_next;
    else bucket.m_first = node->m_next;
    if (node->m_next >= 0) m_slots[node->m_next].m_prev = node->m_prev;
    else bucket.m_last = node->m_prev;
    // The entry is released once the table is whole again.
    alignas(8) unsigned char entry[kHashEntryBytes];
    std::memcpy(entry, node->m_bytes, sizeof entry);
    --m_count;
    // Backward shift: later nodes of the run move into the hole unless their
    // home lies after it, so every node stays reachable from its home and
    // nodes of one hash keep their order.
    uint32_t hole = static_cast<uint32_t>(SlotOf(node));
    for (uint32_t next = (hole + 1) & m_slotMask; m_slots[next].m_live; next = (next + 1) & m_slotMask) {
        uint32_t home = Home(m_slots[next].m_hash);
        if (((next - home) & m_slotMask) < ((next - hole) & m_slotMask)) continue;
        CHashNode& moved = m_slots[hole];
        std::memcpy(&moved, &m_slots[next], sizeof moved);
        CHashBucket& chain = m_buckets[moved.m_hash & static_cast<uint32_t>(m_mask)];
        if (moved.m_prev >= 0) m_slots[moved.m_prev].m_next = static_cast<int32_t>(hole);
        else chain.m_first = static_cast<int32_t>(hole);
        if (moved.m_next >= 0) m_slots[moved.m_next].m_prev = static_cast<int32_t>(hole);
        else chain.m_last = static_cast<int32_t>(hole);
        hole = next;
    }
    m_slots[hole].m_live = 0;
    release(reinterpret_cast<CHashEntry*>(entry));
}

void CHash::ClearAll(CHashEntryRelease release) {
    for (int32_t b = m_mask; b >= 0 && m_count > 0; --b) {
        CHashBucket& bucket = m_buckets[b];
        for (int32_t slot = bucket.m_first; slot >= 0;) {
            CHashNode& node = m_slots[slot];
            slot = node.m_next;
            node.m_live = 0;
            --m_count;
            release(node.Entry());
        }
        bucket.m_first = bucket.m_last = -1;
    }
    m_count = 0;
    MM_FREE(m_slots);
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
    if (node->m_next >= 0) return &m_slots[node->m_next];
    for (int32_t b = static_cast<int32_t>(node->m_hash & static_cast<uint32_t>(m_mask)) + 1; b <= m_mask; ++b)
        if (m_buckets[b].m_first >= 0) return &m_slots[m_buckets[b].m_first];
    return nullptr;
}

CHashNode* CHash::Last() const {
    if (m_count == 0) return nullptr;
    for (int32_t b = m_mask; b >= 0; --b)
        if (m_buckets[b].m_last >= 0) return &m_slots[m_buckets[b].m_last];
    return nullptr;
}
