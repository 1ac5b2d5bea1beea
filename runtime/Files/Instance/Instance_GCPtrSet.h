// The collector's pointer set: Robin Hood open addressing over object
// pointers (remembered sets, the root set).
#pragma once
#include <cstdint>

class CObjectBase;

struct PtrHashSet {
    struct Element {
        CObjectBase* v;
        int64_t k;
        int32_t hash;  // 0 marks an empty entry
    };
    using ReleaseFn = void (*)(CObjectBase* entry);

    int32_t m_curSize;
    int32_t m_numUsed;
    int32_t m_curMask;
    int32_t m_growThreshold;
    Element* m_elements;
    ReleaseFn m_release;

    // A new set of `capacity` entries (a power of two).
    static PtrHashSet* Create(int32_t capacity);
    static void Destroy(PtrHashSet* set);
    void Insert(CObjectBase* object);
    // Removes the object; false when absent.
    bool Remove(CObjectBase* object);
    bool Contains(const CObjectBase* object) const;
    // Rebuilds the set smaller when it is sparse: to the smallest power of two
    // not below count * 5/3, and not below the minimum (8 for the root set, 16
    // for the remembered sets).
    void Shrink(int32_t minimumCapacity = 8);

    static int32_t HashOf(const void* pointer);
};
