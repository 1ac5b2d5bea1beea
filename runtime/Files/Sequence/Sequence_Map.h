// The sequence module's int-keyed maps of object pointers (keyframe channels,
// track modifiers, the track-id map, event functions): open addressing with
// Robin Hood probing, a power-of-two capacity that doubles past 60 percent
// load. A walk visits the occupied slots in slot order, so a keyframe's
// first channel is the occupied slot with the lowest slot number.
#pragma once
#include "HashMapInt.h"

#include <cstdint>
#include <utility>
#include <vector>

template <class V>
class SeqIntMap {
public:
    struct Entry {
        V value{};
        int32_t key = 0;
        int32_t hash = 0;  // 0 marks an empty slot
    };

    explicit SeqIntMap(int32_t capacity = 1) {
        int32_t cap = 1;
        while (cap < capacity) cap *= 2;
        m_entries.assign(static_cast<size_t>(cap), Entry{});
        m_threshold = Threshold(cap);
    }

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return static_cast<int32_t>(m_entries.size()); }
    const std::vector<Entry>& Entries() const { return m_entries; }

    // Inserts the key, or replaces the value of a key already present.
    void Insert(int32_t key, V value) {
        if (m_count > m_threshold) Grow();
        Place(Entry{value, key, HashMapInt::StoredHash(key)});
    }

    V* Find(int32_t key) {
        const int32_t at = IndexOf(key);
        return at < 0 ? nullptr : &m_entries[static_cast<size_t>(at)].value;
    }
    bool Contains(int32_t key) const { return IndexOf(key) >= 0; }
    V Get(int32_t key) const {
        const int32_t at = IndexOf(key);
        return at < 0 ? V{} : m_entries[static_cast<size_t>(at)].value;
    }

    void Remove(int32_t key) {
        int32_t at = IndexOf(key);
        if (at < 0) return;
        const int32_t mask = Capacity() - 1;
        for (;;) {
            const int32_t next = (at + 1) & mask;
            const Entry& n = m_entries[static_cast<size_t>(next)];
            if (n.hash == 0 || ((next - n.hash) & mask) == 0) break;
            m_entries[static_cast<size_t>(at)] = n;
            at = next;
        }
        m_entries[static_cast<size_t>(at)] = Entry{};
        --m_count;
    }

    // The value of the occupied slot with the lowest slot number.
    V First() const {
        for (const Entry& e : m_entries)
            if (e.hash != 0) return e.value;
        return V{};
    }

    template <class F>
    void ForEach(F&& f) const {
        for (const Entry& e : m_entries)
            if (e.hash != 0) f(e.key, e.value);
    }

private:
    static int32_t Threshold(int32_t capacity) { return static_cast<int32_t>(0.6 * capacity); }

    int32_t IndexOf(int32_t key) const {
        const int32_t hash = HashMapInt::StoredHash(key);
        const int32_t mask = Capacity() - 1;
        int32_t at = hash & mask;
        for (int32_t steps = 0; steps < Capacity(); ++steps) {
            const Entry& e = m_entries[static_cast<size_t>(at)];
            if (e.hash == 0 || ((at - e.hash) & mask) < steps) return -1;
            if (e.hash == hash && e.key == key) return at;
            at = (at + 1) & mask;
        }
        return -1;
    }

    void Place(Entry walker) {
        const int32_t mask = Capacity() - 1;
        int32_t at = walker.hash & mask;
        int32_t distance = 0;
        for (;;) {
            Entry& e = m_entries[static_cast<size_t>(at)];
            if (e.hash == 0) {
                e = walker;
                ++m_count;
                return;
            }
            const int32_t resident = (at - e.hash) & mask;
            if (e.hash == walker.hash && e.key == walker.key) {
                e.value = walker.value;
                return;
            }
            if (resident < distance) {
                std::swap(e, walker);
                distance = resident;
            }
            at = (at + 1) & mask;
            ++distance;
        }
    }

    void Grow() {
        std::vector<Entry> old = std::move(m_entries);
        m_entries.assign(old.size() * 2, Entry{});
        m_threshold = Threshold(Capacity());
        m_count = 0;
        for (const Entry& e : old)
            if (e.hash != 0) Place(e);
    }

    std::vector<Entry> m_entries;
    int32_t m_count = 0;
    int32_t m_threshold = 0;
};
