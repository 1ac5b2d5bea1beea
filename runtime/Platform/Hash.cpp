#include "Hash.h"

#include "MemoryManager.h"

namespace {

// A node and its entry share one block: the entry follows the node, aligned
// for any value.
constexpr size_t kEntryOffset = (sizeof(CHashNode) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                alignof(std::max_align_t);

// The index is kept while the table holds more nodes than buckets (and at
// least this many); below that the chains are short enough on their own.
constexpr int32_t kIndexMinimum = 16;

}  // namespace

void CHash::IndexInsert(CHashNode* node) {
    uint32_t slot = IndexHome(node->m_hash);
    while (m_index[slot].m_node) slot = (slot + 1) & m_indexMask;
    m_index[slot].m_node = node;
    m_index[slot].m_hash = node->m_hash;
}

void CHash::IndexRemove(const CHashNode* node) {
    uint32_t hole = IndexHome(node->m_hash);
    while (m_index[hole].m_node != node) {
        if (!m_index[hole].m_node) return;
        hole = (hole + 1) & m_indexMask;
    }
    // Backward shift: later slots of the run move into the hole unless their
    // home lies after it, so every node stays reachable from its home and
    // nodes of one hash keep their order.
    for (uint32_t next = (hole + 1) & m_indexMask; m_index[next].m_node; next = (next + 1) & m_indexMask) {
        uint32_t home = IndexHome(m_index[next].m_hash);
        if (((next - home) & m_indexMask) >= ((next - hole) & m_indexMask)) {
            m_index[hole] = m_index[next];
            hole = next;
        }
    }
    m_index[hole].m_node = nullptr;
}

void CHash::IndexRebuild() {
    uint32_t slots = 64;
    while (slots < static_cast<uint32_t>(m_count) * 2u + 2u) slots *= 2;
    auto* index = static_cast<CHashSlot*>(MM_CALLOC(slots * sizeof(CHashSlot)));
    IndexFree();
    // Without room for an index the chains still answer every lookup.
    if (!index) return;
    m_index = index;
    m_indexMask = slots - 1;
    for (CHashNode* node = First(); node; node = Next(node)) IndexInsert(node);
}

void CHash::IndexFree() {
    MM_FREE(m_index);
    m_index = nullptr;
    m_indexMask = 0;
}

CHash* CHash::Create(int32_t bucketCount) {
    if (bucketCount < 1) bucketCount = 1;
    auto* buckets = static_cast<CHashBucket*>(MM_CALLOC(static_cast<size_t>(bucketCount) * sizeof(CHashBucket)));
    if (!buckets) {
        // The allocator refused (and reported) the size; a one-bucket table still works.
        bucketCount = 1;
        buckets = static_cast<CHashBucket*>(MM_CALLOC(sizeof(CHashBucket)));
    }
    auto* hash = static_cast<CHash*>(MM_ALLOC(sizeof(CHash)));
    hash->m_buckets = buckets;
    hash->m_mask = bucketCount - 1;
    hash->m_count = 0;
    hash->m_index = nullptr;
    hash->m_indexMask = 0;
    return hash;
}

void CHash::Destroy(CHash* hash, CHashEntryRelease release) {
    if (!hash) return;
    hash->ClearAll(release);
    hash->IndexFree();
    MM_FREE(hash->m_buckets);
    MM_FREE(hash);
}

CHashNode* CHash::Append(uint32_t hash, size_t entrySize) {
    auto* block = static_cast<uint8_t*>(MM_ALLOC(kEntryOffset + entrySize));
    auto* node = reinterpret_cast<CHashNode*>(block);
    CHashBucket& bucket = m_buckets[hash & static_cast<uint32_t>(m_mask)];
    node->m_prev = bucket.m_last;
    node->m_next = nullptr;
    node->m_hash = hash;
    node->m_entry = reinterpret_cast<CHashEntry*>(block + kEntryOffset);
    if (bucket.m_last) bucket.m_last->m_next = node;
    else bucket.m_first = node;
    bucket.m_last = node;
    ++m_count;
    if (m_index) {
        if (static_cast<uint32_t>(m_count) * 2u > m_indexMask) IndexRebuild();
        else IndexInsert(node);
    } else if (m_count > m_mask + 1 && m_count >= kIndexMinimum) {
        IndexRebuild();
    }
    return node;
}

void CHash::RemoveNode(CHashNode* node, CHashEntryRelease release) {
    CHashBucket& bucket = m_buckets[node->m_hash & static_cast<uint32_t>(m_mask)];
    if (node->m_prev) node->m_prev->m_next = node->m_next;
    else bucket.m_first = node->m_next;
    if (node->m_next) node->m_next->m_prev = node->m_prev;
    else bucket.m_last = node->m_prev;
    if (m_index) IndexRemove(node);
    release(node->m_entry);
    MM_FREE(node);
    --m_count;
}

void CHash::ClearAll(CHashEntryRelease release) {
    for (int32_t b = m_mask; b >= 0 && m_count > 0; --b) {
        CHashNode* node = m_buckets[b].m_first;
        while (node) {
            CHashNode* next = node->m_next;
            release(node->m_entry);
            MM_FREE(node);
            --m_count;
            node = next;
        }
        m_buckets[b].m_first = m_buckets[b].m_last = nullptr;
    }
    m_count = 0;
    IndexFree();
}

CHashNode* CHash::First() const {
    if (m_count == 0) return nullptr;
    for (int32_t b = 0; b <= m_mask; ++b)
        if (m_buckets[b].m_first) return m_buckets[b].m_first;
    return nullptr;
}

CHashNode* CHash::Next(const CHashNode* node) const {
    if (node->m_next) return node->m_next;
    for (int32_t b = static_cast<int32_t>(node->m_hash & static_cast<uint32_t>(m_mask)) + 1; b <= m_mask; ++b)
        if (m_buckets[b].m_first) return m_buckets[b].m_first;
    return nullptr;
}

CHashNode* CHash::Last() const {
    if (m_count == 0) return nullptr;
    for (int32_t b = m_mask; b >= 0; --b)
        if (m_buckets[b].m_last) return m_buckets[b].m_last;
    return nullptr;
}
