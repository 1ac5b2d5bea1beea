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
#include <type_traits>
#include <utility>

// What a walk visits for an entry: the entry itself.
struct ListOrderSelf {
    template <class T>
    static T* Of(T* item) {
        return item;
    }
};

// `Project::Of(entry)` names what a visit works on (an object list's node
// names its instance); when that is not the entry itself the array keeps it
// beside each entry, so a walk reaches it without reading the entry. It must
// not change while the entry is in the list.
template <class T, class Project = ListOrderSelf>
struct ListOrder {
    using Target = std::remove_pointer_t<decltype(Project::Of(static_cast<T*>(nullptr)))>;
    static constexpr bool kSeparate = !std::is_same_v<T, Target>;

    T** items = nullptr;
    // Project::Of of each entry (the same array as `items` when the entry
    // is what is visited).
    Target** targets = nullptr;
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
            Release();
            Take(other);
        }
        return *this;
    }
    ~ListOrder() { Release(); }

    void Appended(T* item) {
        ++changes;
        if (stale) return;
        if (count == capacity && !Reserve(capacity ? capacity * 2 : 64)) {
            stale = true;
            return;
        }
        if constexpr (kSeparate) targets[count] = Project::Of(item);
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
            if constexpr (kSeparate) targets[n] = Project::Of(item);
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
        if constexpr (kSeparate) {
            void* grownTargets = std::realloc(targets, sizeof(Target*) * static_cast<size_t>(wanted));
            // The entries kept their place; the capacity stays that of both.
            if (!grownTargets) return false;
            targets = static_cast<Target**>(grownTargets);
        } else {
            targets = items;
        }
        capacity = wanted;
        return true;
    }
    void Release() {
        if constexpr (kSeparate) std::free(targets);
        std::free(items);
    }
    void Take(ListOrder& other) {
        items = std::exchange(other.items, nullptr);
        targets = std::exchange(other.targets, nullptr);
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

// The same walk over the entries' targets (ListOrder's Project): `warm(t)`
// fetches what a visit reads of a target kListOrderAhead entries ahead, and
// `visit(t)` visits it; the entries themselves are read only along the links,
// from a visit that changed the list on.
template <class T, class Project, class Next, class Warm, class Visit>
void ListOrder_WalkTargets(ListOrder<T, Project>& order, T* first, int32_t listCount, Next next, Warm warm,
                           Visit visit) {
    T* rest = first;
    if (order.Refresh(first, listCount, next)) {
        const uint32_t changes = order.changes;
        T** items = order.items;
        auto** targets = order.targets;
        const int32_t n = order.count;
        for (int32_t i = 0; i < n && i < kListOrderAhead; ++i) warm(targets[i]);
        rest = nullptr;
        for (int32_t i = 0; i < n; ++i) {
            if (i + kListOrderAhead < n) warm(targets[i + kListOrderAhead]);
            T* following = i + 1 < n ? items[i + 1] : nullptr;
            visit(targets[i]);
            if (order.changes != changes) {
                rest = following;
                break;
            }
        }
    }
    for (T* item = rest; item;) {
        T* following = next(item);
        visit(Project::Of(item));
        item = following;
    }
}
