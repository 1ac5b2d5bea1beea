// The global instance-id table.
#include "Instance/Instance_Main.h"

#include "Instance/Instance_Types.h"
#include "MemoryManager.h"

int32_t Instance_NextId = 100000;
int32_t g_InstanceIdCount = 0;

namespace {

struct IdEntry {
    IdEntry* m_pPrev;
    IdEntry* m_pNext;
    int32_t m_id;
    CInstance* m_pInstance;
};

// An empty bucket has both ends null; Unlink and Instance_AddToIdTable always change the two
// together.
struct IdBucket {
    IdEntry* m_pHead;
    IdEntry* m_pTail;
};

IdBucket s_buckets[INSTANCE_ID_BUCKETS];

// The unsigned cast and the mask keep the index in range for negative ids too. Id 100000 falls in
// bucket 160 (195 * 512 = 99840), and so does 100512.
inline IdBucket& BucketOf(int32_t id) { return s_buckets[static_cast<uint32_t>(id) & (INSTANCE_ID_BUCKETS - 1)]; }

// Each conditional picks the pointer that leads to the entry: the neighbour's link, or the
// bucket's own end. The entry is freed here, so a caller must not read it afterwards.
void Unlink(IdBucket& bucket, IdEntry* entry) {
    (entry->m_pPrev ? entry->m_pPrev->m_pNext : bucket.m_pHead) = entry->m_pNext;
    (entry->m_pNext ? entry->m_pNext->m_pPrev : bucket.m_pTail) = entry->m_pPrev;
    MemoryManager::Free(entry);
    --g_InstanceIdCount;
}

}  // namespace

void Instance_AddToIdTable(CInstance* instance) {
    auto* entry = static_cast<IdEntry*>(MemoryManager::Alloc(sizeof(IdEntry), __FILE__, __LINE__, false));
    entry->m_id = instance->i_id;
    entry->m_pInstance = instance;
    entry->m_pNext = nullptr;
    IdBucket& bucket = BucketOf(instance->i_id);
    entry->m_pPrev = bucket.m_pTail;
    (bucket.m_pTail ? bucket.m_pTail->m_pNext : bucket.m_pHead) = entry;
    bucket.m_pTail = entry;
    ++g_InstanceIdCount;
}

bool Instance_RemoveFromIdTable(CInstance* instance) {
    // The bucket comes from the present i_id, so an instance must keep its id while it is listed.
    IdBucket& bucket = BucketOf(instance->i_id);
    for (IdEntry* entry = bucket.m_pHead; entry; entry = entry->m_pNext) {
        if (entry->m_pInstance != instance) continue;
        Unlink(bucket, entry);
        return true;
    }
    return false;
}

CInstance* Instance_FindById(int32_t id) {
    for (IdEntry* entry = BucketOf(id).m_pHead; entry; entry = entry->m_pNext)
        if (entry->m_id == id) return entry->m_pInstance;
    return nullptr;
}

void Instance_DeleteAll() {
    for (IdBucket& bucket : s_buckets) {
        while (IdEntry* entry = bucket.m_pHead) {
            CInstance* instance = entry->m_pInstance;
            // Unlinked before the delete, so the instance's destructor runs with its entry already
            // gone; the loop then reads the new head.
            Unlink(bucket, entry);
            delete instance;
        }
    }
}
