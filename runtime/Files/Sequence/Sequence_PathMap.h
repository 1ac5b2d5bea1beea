// The maps a playing sequence keeps per track path (the objects met on the
// way from the sequence down to one keyframe's data): open addressing with Robin
// Hood probing over a hash of the path, a power-of-two capacity that doubles
// (Grow) when the count passes 60 percent of it.
#pragma once
#include "HashMapInt.h"

#include <cstdint>
#include <utility>
#include <vector>

using SeqTrackPath = std::vector<const void*>;

template <class V>
class SeqTrackPathMap {
public:
    struct Entry {
        SeqTrackPath key;
        V value{};
        uint32_t hash = 0;  // 0 marks an empty slot
    };

    explicit SeqTrackPathMap(int32_t capacity = 8) {
        int32_t cap = 1;
        while (cap < capacity) cap *= 2;
        m_entries.resize(static_cast<size_t>(cap));
        m_threshold = Threshold(cap);
    }

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return static_cast<int32_t>(m_entries.size()); }

    // Inserts the path, or replaces the value of a path already present.
    void Insert(const SeqTrackPath& path, V value) {
        if (m_count > m_threshold) Grow();
        Place(Entry{path, std::move(value), Hash(path)});
    }
    V* Find(const SeqTrackPath& path) {
        const int32_t at = IndexOf(path);
        return at < 0 ? nullptr : &m_entries[static_cast<size_t>(at)].value;
    }
    // Removes the path's entry, shifting the displaced entries after it back.
    bool Erase(const SeqTrackPath& path) {
        const int32_t found = IndexOf(path);
        if (found < 0) return false;
        const uint32_t mask = Mask();
        auto at = static_cast<uint32_t>(found);
        for (;;) {
            const uint32_t next = (at + 1) & mask;
            Entry& n = m_entries[next];
            if (n.hash == 0 || ((next - n.hash) & mask) == 0) break;
            m_entries[at] = std::move(n);
            at = next;
        }
        m_entries[at] = Entry{};
        --m_count;
        return true;
    }
    template <class F>
    void ForEach(F&& f) {
        for (Entry& e : m_entries)
            if (e.hash != 0) f(e.key, e.value);
    }
    void Clear() {
        for (Entry& e : m_entries) e = Entry{};
        m_count = 0;
    }
    // Doubles the capacity and places every entry again under a copy of its key.
    void Grow() {
        std::vector<Entry> old = std::move(m_entries);
        m_entries.clear();
        m_entries.resize(old.size() * 2);
        m_threshold = Threshold(Capacity());
        m_count = 0;
        for (Entry& e : old)
            if (e.hash != 0) Place(Entry{SeqTrackPath(e.key), std::move(e.value), e.hash});
    }

private:
    int32_t IndexOf(const SeqTrackPath& path) const {
        const uint32_t hash = Hash(path);
        const uint32_t mask = Mask();
        uint32_t at = hash & mask;
        for (uint32_t steps = 0; steps < m_entries.size(); ++steps) {
            const Entry& e = m_entries[at];
            if (e.hash == 0 || ((at - e.hash) & mask) < steps) return -1;
            if (e.hash == hash && e.key == path) return static_cast<int32_t>(at);
            at = (at + 1) & mask;
        }
        return -1;
    }
    static int32_t Threshold(int32_t capacity) { return static_cast<int32_t>(0.6 * capacity); }
    uint32_t Mask() const { return static_cast<uint32_t>(m_entries.size()) - 1; }
public:
    // The XOR of each pointer's low word turned by its place, as 31 bits
    // that are never 0.
    static uint32_t Hash(const SeqTrackPath& path) {
        uint32_t h = 0;
        for (size_t i = 0; i < path.size(); ++i) {
            const auto v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(path[i]));
            const uint32_t s = static_cast<uint32_t>(i + 7) % 32u;
            h ^= (v >> s) | (v << (31u - s));
        }
        h &= 0x7FFFFFFFu;
        return h != 0 ? h : 1;
    }

private:
    void Place(Entry walker) {
        const uint32_t mask = Mask();
        uint32_t at = walker.hash & mask;
        uint32_t distance = 0;
        for (;;) {
            Entry& e = m_entries[at];
            if (e.hash == 0) {
                e = std::move(walker);
                ++m_count;
                return;
            }
            if (e.hash == walker.hash && e.key == walker.key) {
                e.value = std::move(walker.value);
                return;
            }
            const uint32_t resident = (at - e.hash) & mask;
            if (resident < distance) {
                std::swap(e, walker);
                distance = resident;
            }
            at = (at + 1) & mask;
            ++distance;
        }
    }

    std::vector<Entry> m_entries;
    int32_t m_count = 0;
    int32_t m_threshold = 0;
};
