// ListOrder: a compact array of a linked list's entries, in list order, for
// the walks that visit every entry each frame. A walk along the links waits
// for each entry to arrive from memory before it learns the next one; over
// the array it knows the entries ahead and fetches them into the cache while
// it works on the current one, so a list larger than the caches costs about
// its bandwidth instead of one memory latency per entry.
//
// Appends keep the array; every other change of the list marks it stale, and
// the next walk rebuilds it from the links. `changes` counts every change, so
// a walk can tell that a visit changed the list and go on along the links
// exactly as a walk along the links would.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <utility>

template <class T>
struct ListOrder {
    T** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    bool stale = true;
    uint32_t changes = 0;

    ListOrder() = default;
    ListOrder(const ListOrder&) = delete;
    ListOrder& operator=(const ListOrder&) = delete;
    ListOrder(ListOrder&& other) noexcept { Take(other); }
    ListOrder& operator=(ListOrder&& other) noexcept {
        if (this != &other) {
            std::free(items);
            Take(other);
        }
        return *this;
    }
    ~ListOrder() { std::free(items); }

    void Appended(T* item) {
        ++changes;
        if (stale) return;
        if (count == capacity && !Reserve(capacity ? capacity * 2 : 64)) {
            stale = true;
            return;
        }
        items[count++] = item;
    }
    // Any change but an append at the end.
    void Changed() {
        ++changes;
        stale = true;
    }

    // Rebuilds a stale array from the links (`count` entries from `first`);
    // false when it cannot (no memory, or the links disagree with the count).
    template <class Next>
    bool Refresh(T* first, int32_t listCount, Next next) {
        if (!stale) return true;
        if (listCount > capacity && !Reserve(listCount)) return false;
        int32_t n = 0;
        for (T* item = first; item; item = next(item)) {
            if (n == listCount) return false;
            items[n++] = item;
        }
        if (n != listCount) return false;
        count = n;
        stale = false;
        return true;
    }

private:
    bool Reserve(int32_t wanted) {
        if (wanted <= capacity) return true;
        void* grown = std::realloc(items, sizeof(T*) * static_cast<size_t>(wanted));
        if (!grown) return false;
        items = static_cast<T**>(grown);
        capacity = wanted;
        return true;
    }
    void Take(ListOrder& other) {
        items = std::exchange(other.items, nullptr);
        count = std::exchange(other.count, 0);
        capacity = std::exchange(other.capacity, 0);
        stale = std::exchange(other.stale, true);
        changes = other.changes;
    }
};

// How far ahead of the visited entry the walk fetches.
constexpr int32_t kListOrderAhead = 16;

// Visits every entry from `first` in list order as a walk along the links
// that reads each entry's next link before visiting it: `next(e)` is that
// link. `warm(e)` fetches what a visit reads of the entry, kListOrderAhead
// entries ahead; `warmFar(e)`, twice as far ahead, what `warm` reads (an
// entry that only points to what the visit reads). The array is used while
// it is good; from a visit that changed the list on, the walk goes on along
// the links from the next link it read before that visit.
template <class T, class Next, class WarmFar, class Warm, class Visit>
void ListOrder_Walk(ListOrder<T>& order, T* first, int32_t listCount, Next next, WarmFar warmFar, Warm warm,
                    Visit visit) {
    T* rest = first;
    if (order.Refresh(first, listCount, next)) {
        const uint32_t changes = order.changes;
        T** items = order.items;
        const int32_t n = order.count;
        for (int32_t i = 0; i < n && i < 2 * kListOrderAhead; ++i) warmFar(items[i]);
        for (int32_t i = 0; i < n && i < kListOrderAhead; ++i) warm(items[i]);
        rest = nullptr;
        for (int32_t i = 0; i < n; ++i) {
            if (i + 2 * kListOrderAhead < n) warmFar(items[i + 2 * kListOrderAhead]);
            if (i + kListOrderAhead < n) warm(items[i + kListOrderAhead]);
            T* item = items[i];
            T* following = i + 1 < n ? items[i + 1] : nullptr;
            visit(item);
            if (order.changes != changes) {
                rest = following;
                break;
            }
        }
    }
    for (T* item = rest; item;) {
        T* following = next(item);
        visit(item);
        item = following;
    }
}
