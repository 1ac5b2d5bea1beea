// The walk over a list's compact order visits exactly what a walk along the
// links visits (each next link read before its visit), whatever a visit does
// to the list.
#include "Instance/Instance_ListOrder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

struct Item {
    int id;
    Item* next = nullptr;
    Item* prev = nullptr;
};

struct List {
    std::deque<Item> store;
    Item* first = nullptr;
    Item* last = nullptr;
    int32_t count = 0;
    ListOrder<Item> order;

    Item* Make(int id) { return &store.emplace_back(Item{id}); }
    void Append(Item* item) {
        item->next = nullptr;
        item->prev = last;
        (last ? last->next : first) = item;
        last = item;
        ++count;
        order.Appended(item);
    }
    void Prepend(Item* item) {
        item->prev = nullptr;
        item->next = first;
        (first ? first->prev : last) = item;
        first = item;
        ++count;
        order.Changed();
    }
    void Unlink(Item* item) {
        (item->prev ? item->prev->next : first) = item->next;
        (item->next ? item->next->prev : last) = item->prev;
        item->next = item->prev = nullptr;
        --count;
        order.Changed();
    }
};

enum class Action { None, AppendNew, PrependNew, UnlinkSelf, UnlinkNext, UnlinkFirst };

// A list 0..n-1 (the array built by a first walk when warm), then a walk
// that acts at the visit of `at`; answers the ids visited.
std::vector<int> Walk(bool linksOnly, bool warm, int n, int at, Action action) {
    List list;
    for (int i = 0; i < n; ++i) list.Append(list.Make(i));
    const auto next = [](Item* item) { return item->next; };
    if (warm) ListOrder_Walk(list.order, list.first, list.count, next, [](Item*) {}, [](Item*) {}, [](Item*) {});
    std::vector<int> seen;
    int made = 100;
    const auto visit = [&](Item* item) {
        seen.push_back(item->id);
        if (item->id != at) return;
        switch (action) {
            case Action::None: break;
            case Action::AppendNew: list.Append(list.Make(made++)); break;
            case Action::PrependNew: list.Prepend(list.Make(made++)); break;
            case Action::UnlinkSelf: list.Unlink(item); break;
            case Action::UnlinkNext:
                if (item->next) list.Unlink(item->next);
                break;
            case Action::UnlinkFirst: list.Unlink(list.first); break;
        }
    };
    if (linksOnly) {
        for (Item* item = list.first; item;) {
            Item* following = item->next;
            visit(item);
            item = following;
        }
    } else {
        ListOrder_Walk(list.order, list.first, list.count, next, [](Item*) {}, [](Item*) {}, visit);
    }
    return seen;
}

std::string Text(const std::vector<int>& ids) {
    std::string s;
    for (int id : ids) s += std::to_string(id) + " ";
    return s;
}

TEST(InstanceListOrder, WalkVisitsWhatTheLinksWalkVisits) {
    const struct {
        int n, at;
        Action action;
    } cases[] = {
        {0, 0, Action::None},        {1, 0, Action::None},       {40, -1, Action::None},
        {40, 5, Action::AppendNew},  {40, 39, Action::AppendNew}, {40, 5, Action::PrependNew},
        {40, 5, Action::UnlinkSelf}, {40, 5, Action::UnlinkNext}, {40, 38, Action::UnlinkNext},
        {40, 0, Action::UnlinkFirst}, {3, 2, Action::AppendNew},
    };
    for (const auto& c : cases)
        for (const bool warm : {false, true}) {
            SCOPED_TRACE("n=" + std::to_string(c.n) + " at=" + std::to_string(c.at) + " action=" +
                         std::to_string(static_cast<int>(c.action)) + (warm ? " warm" : " cold"));
            EXPECT_EQ(Text(Walk(false, warm, c.n, c.at, c.action)), Text(Walk(true, warm, c.n, c.at, c.action)));
        }
}

TEST(InstanceListOrder, ArrayFollowsAppendsAndRebuildsAfterOtherChanges) {
    List list;
    std::vector<Item*> items;
    for (int i = 0; i < 5; ++i) items.push_back(list.Make(i));
    const auto next = [](Item* item) { return item->next; };
    const auto ids = [&] {
        std::vector<int> seen;
        ListOrder_Walk(list.order, list.first, list.count, next, [](Item*) {}, [](Item*) {},
                       [&](Item* item) { seen.push_back(item->id); });
        return Text(seen);
    };
    for (Item* item : items) list.Append(item);
    EXPECT_EQ(ids(), "0 1 2 3 4 ");
    EXPECT_FALSE(list.order.stale);
    list.Append(list.Make(5));
    EXPECT_FALSE(list.order.stale);
    EXPECT_EQ(ids(), "0 1 2 3 4 5 ");
    list.Unlink(items[2]);
    list.Prepend(items[2]);
    EXPECT_TRUE(list.order.stale);
    EXPECT_EQ(ids(), "2 0 1 3 4 5 ");
    EXPECT_FALSE(list.order.stale);
}

}  // namespace
