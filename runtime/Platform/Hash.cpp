#include "Hash.h"

#include "MemoryManager.h"

namespace {

// A node and its entry share one block: the entry follows the node, aligned
// for any value.
constexpr size_t kEntryOffset = (sizeof(CHashNode) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                alignof(std::max_align_t);

}  // namespace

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
    return hash;
}

void CHash::Destroy(CHash* hash, CHashEntryRelease release) {
    if (!hash) return;
    hash->ClearAll(release);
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
    return node;
}

void CHash::RemoveNode(CHashNode* node, CHashEntryRelease release) {
    CHashBucket& bucket = m_buckets[node->m_hash & static_cast<uint32_t>(m_mask)];
    if (node->m_prev) node->m_prev->m_next = node->m_next;
    else bucket.m_first = node->m_next;
    if (node->m_next) node->m_next->m_prev = node->m_prev;
    else bucket.m_last = node->m_prev;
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
