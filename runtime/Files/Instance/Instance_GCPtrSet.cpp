/*
 * Keeps object pointers in a power-of-two array: the hash picks an entry's home slot, and
 * collisions move along to the next slot, wrapping at the end. An entry far from home displaces a
 * nearer one, and lookup and removal rely on that order to stop early. Insertion past the load
 * threshold and shrinking both place the old entries again in a new array.
 */
#include "Instance/Instance_GCPtrSet.h"
#include "MemoryManager.h"
#include <cstring>
#include <utility>

namespace {

// Truncates, so a capacity of 8 gives 4: the insert that finds five entries used doubles the array
// first.
inline int32_t Threshold(int32_t capacity) { return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f); }

// Steps from the entry's home slot to `index`, wrapped by the mask: with size 8, home 6 and index
// 1, 7 & (8 + 1 - 6) = 3.
inline int32_t Distance(const PtrHashSet* set, int32_t index, int32_t hash) {
    return set->m_curMask & (set->m_curSize + index - (set->m_curMask & hash));
}

void SetEntries(PtrHashSet* set, int32_t capacity) {
    set->m_curSize = capacity;
    set->m_curMask = capacity - 1;
    set->m_growThreshold = Threshold(capacity);
    set->m_elements =
        static_cast<PtrHashSet::Element*>(MM_CALLOC(static_cast<size_t>(capacity) * sizeof(PtrHashSet::Element)));
}

void Place(PtrHashSet* set, PtrHashSet::Element entry) {
    int32_t i = entry.hash & set->m_curMask;
    int32_t distance = 0;
    for (;;) {
        PtrHashSet::Element& e = set->m_elements[i];
        if (e.hash == 0) {
            e = entry;
            ++set->m_numUsed;
            return;
        }
        int32_t existing = Distance(set, i, e.hash);
        if (existing < distance) {
            // The displaced entry is carried on in turn, counting from its own distance.
            std::swap(e, entry);
            distance = existing;
        } else if (existing == distance && e.hash == entry.hash && e.k == entry.k) {
            // The object is already present: its entry is replaced and the count stays the same.
            if (set->m_release) set->m_release(e.v);
            e = entry;
            return;
        }
        i = (i + 1) & set->m_curMask;
        ++distance;
    }
}

// Re-inserts every used entry of `old` (index order) into the set's new array.
void Rehash(PtrHashSet* set, PtrHashSet::Element* old, int32_t oldSize, int32_t capacity, bool release) {
    SetEntries(set, capacity);
    set->m_numUsed = 0;
    for (int32_t i = 0; i < oldSize; ++i) {
        if (old[i].hash == 0) continue;
        Place(set, old[i]);
        if (release && set->m_release) set->m_release(old[i].v);
    }
    MM_FREE(old);
}

int32_t FindIndex(const PtrHashSet* set, const void* object) {
    int32_t hash = PtrHashSet::HashOf(object);
    auto key = static_cast<int64_t>(reinterpret_cast<intptr_t>(object));
    int32_t i = hash & set->m_curMask;
    for (int32_t steps = 0;; ++steps) {
        const PtrHashSet::Element& e = set->m_elements[i];
        // An entry nearer its home than the steps taken would have been displaced by this key, so
        // the key cannot lie further on.
        if (e.hash == 0 || Distance(set, i, e.hash) < steps) return -1;
        if (e.hash == hash && e.k == key) return i;
        i = (i + 1) & set->m_curMask;
    }
}

}  // namespace

int32_t PtrHashSet::HashOf(const void* pointer) {
    auto p = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
    return static_cast<int32_t>(static_cast<uint32_t>((p >> 6) * 7 + 1) & 0x7fffffffu);
}

PtrHashSet* PtrHashSet::Create(int32_t capacity) {
    auto* set = static_cast<PtrHashSet*>(MM_CALLOC(sizeof(PtrHashSet)));
    SetEntries(set, capacity);
    return set;
}

void PtrHashSet::Destroy(PtrHashSet* set) {
    if (!set) return;
    MM_FREE(set->m_elements);
    MM_FREE(set);
}

void PtrHashSet::Insert(CObjectBase* object) {
    if (m_numUsed > m_growThreshold) Rehash(this, m_elements, m_curSize, m_curSize * 2, false);
    Place(this, Element{object, static_cast<int64_t>(reinterpret_cast<intptr_t>(object)), HashOf(object)});
}

bool PtrHashSet::Remove(CObjectBase* object) {
    int32_t i = FindIndex(this, object);
    if (i < 0) return false;
    if (m_release) m_release(m_elements[i].v);
    // Shifts the following entries back one slot, up to an empty one or one already at home, since
    // a gap would end later probes too soon.
    for (;;) {
        int32_t next = (i + 1) & m_curMask;
        Element& n = m_elements[next];
        if (n.hash == 0 || Distance(this, next, n.hash) == 0) break;
        m_elements[i] = n;
        i = next;
    }
    m_elements[i] = Element{};
    --m_numUsed;
    return true;
}

bool PtrHashSet::Contains(const CObjectBase* object) const { return FindIndex(this, object) >= 0; }

void PtrHashSet::Shrink(int32_t minimumCapacity) {
    auto n = static_cast<int32_t>(static_cast<float>(m_numUsed) * 1.6666666f);
    // Subtracting one keeps an exact power of two from doubling. 20 used entries give n = 33 and m
    // = 32, smeared to 63: capacity 64.
    int32_t m = n < minimumCapacity + 1 ? minimumCapacity - 1 : n - 1;
    m |= m >> 1;
    m |= m >> 2;
    m |= m >> 4;
    m |= m >> 8;
    m |= m >> 16;
    if (m >= m_curSize) return;
    Rehash(this, m_elements, m_curSize, m + 1, true);
}
