// The engine's open-addressing hash map with Robin Hood probing, as object
// resources use it for their children and their events. A stored hash of 0
// marks an empty slot; the capacity is a power of two; an insertion that
// finds more entries than 0.6 x capacity doubles the capacity first.
// Inserting a key that is present replaces its value.
#pragma once
#include "MemoryManager.h"

#include <cstdint>
#include <cstring>
#include <utility>

template <class Key, class Value, uint32_t (*HashOf)(Key)>
class ObjectHashMap {
public:
    struct Element {
        Value v;
        Key k;
        uint32_t hash;
    };

    explicit ObjectHashMap(int32_t capacity) { SetCapacity(capacity); }
    ~ObjectHashMap() { MemoryManager::Free(m_elements); }
    ObjectHashMap(const ObjectHashMap&) = delete;
    ObjectHashMap& operator=(const ObjectHashMap&) = delete;

    int32_t Count() const { return m_numUsed; }
    int32_t Capacity() const { return m_curSize; }
    // Slot i of the table (empty when its hash is 0); walks go from 0 to Capacity() - 1.
    const Element& Slot(int32_t i) const { return m_elements[i]; }

    Value* Find(Key key) {
        uint32_t hash = HashOf(key);
        // Most lookups of absent keys stop at the presence mask.
        if (!((m_present >> (hash & 63u)) & 1u)) return nullptr;
        int32_t i = static_cast<int32_t>(hash) & m_curMask;
        for (int32_t distance = 0;; ++distance) {
            Element& e = m_elements[i];
            if (e.hash == 0 || Distance(i, e.hash) < distance) return nullptr;
            if (e.hash == hash && e.k == key) return &e.v;
            i = (i + 1) & m_curMask;
        }
    }

    void Insert(Key key, Value value) {
        if (m_numUsed > m_growThreshold) Grow();
        if (Place(key, HashOf(key), value)) ++m_numUsed;
    }

    // Empties the map, keeping its capacity.
    void Clear() {
        std::memset(static_cast<void*>(m_elements), 0, sizeof(Element) * static_cast<size_t>(m_curSize));
        m_numUsed = 0;
        m_present = 0;
    }

private:
    int32_t Distance(int32_t index, uint32_t hash) const {
        return m_curMask & (m_curSize + index - (m_curMask & static_cast<int32_t>(hash)));
    }

    void SetCapacity(int32_t capacity) {
        m_curSize = capacity;
        m_curMask = capacity - 1;
        m_growThreshold = static_cast<int32_t>(static_cast<float>(capacity) * 0.6f);
        m_elements = static_cast<Element*>(
            MemoryManager::Alloc(sizeof(Element) * static_cast<size_t>(capacity), __FILE__, __LINE__, true));
    }

    // True when a new entry was made, false when the key's value was replaced.
    bool Place(Key key, uint32_t hash, Value value) {
        m_present |= uint64_t{1} << (hash & 63u);
        int32_t i = static_cast<int32_t>(hash) & m_curMask;
        int32_t distance = 0;
        for (;;) {
            Element& e = m_elements[i];
            if (e.hash == 0) {
                e.v = value;
                e.k = key;
                e.hash = hash;
                return true;
            }
            if (e.hash == hash && e.k == key) {
                e.v = value;
                return false;
            }
            int32_t existing = Distance(i, e.hash);
            if (existing < distance) {
                std::swap(e.v, value);
                std::swap(e.k, key);
                std::swap(e.hash, hash);
                distance = existing;
            }
            i = (i + 1) & m_curMask;
            ++distance;
        }
    }

    void Grow() {
        Element* old = m_elements;
        int32_t oldSize = m_curSize;
        SetCapacity(oldSize * 2);
        for (int32_t i = 0; i < oldSize; ++i)
            if (old[i].hash != 0) Place(old[i].k, old[i].hash, old[i].v);
        MemoryManager::Free(old);
    }

    Element* m_elements = nullptr;
    // Bit (hash & 63) is set for every key placed since the last Clear: a
    // clear bit means no key of such a hash is present.
    uint64_t m_present = 0;
    int32_t m_curSize = 0;
    int32_t m_curMask = 0;
    int32_t m_numUsed = 0;
    int32_t m_growThreshold = 0;
};
