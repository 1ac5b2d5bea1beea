// The walk over a list's compact order visits exactly what a walk along the
// links visits (each next link read before its visit), whatever a visit does
// to the list; so does the walk over the entries' targets kept beside them.
#include "Instance/Instance_ListOrder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

struct Item;

// What a visit of an entry works on, apart from the entry (as an object
// list's node and its instance).
struct Target {
    Item* owner = nullptr;
};

struct Item {
    int id;
    Item* next = nullptr;
    Item* prev = nullptr;
    Target target;
};

struct ItemTarget {
    static Target* Of(Item* item) { return &item->target; }
};

struct List {
    std::deque<Item> store;
    Item* first = nullptr;
    Item* last = nullptr;
    int32_t count = 0;
    ListOrder<Item> order;
    ListOrder<Item, ItemTarget> targets;

    Item* Make(int id) {
        Item* item = &store.emplace_back(Item{id});
        item->target.owner = item;
        return item;
    }
    void Append(Item* item) {
        item->next = nullptr;
        item->prev = last;
        (last ? last->next : first) = item;
        last = item;
        ++count;
        order.Appended(item);
        targets.Appended(item);
    }
    void Prepend(Item* item) {
        item->prev = nullptr;
        item->next = first;
        (first ? first->prev : last) = item;
        first = item;
        ++count;
        order.Changed();
        targets.Changed();
    }
    void Unlink(Item* item) {
        (item->prev ? item->prev->next : first) = item->next;
        (item->next ? item->next->prev : last) = item->prev;
        item->next = item->prev = nullptr;
        --count;
        order.Changed();
        targets.Changed();
    }
};

enum class Action { None, AppendNew, PrependNew, UnlinkSelf, UnlinkNext, UnlinkFirst };
enum class Way { Links, Order, Targets };

// A list 0..n-1 (the arrays built by a first walk when warm), then a walk
// that acts at the visit of `at`; answers the ids visited.
std::vector<int> Walk(Way way, bool warm, int n, int at, Action action) {
    List list;
    for (int i = 0; i < n; ++i) list.Append(list.Make(i));
    const auto next = [](Item* item) { return item->next; };
    if (warm) {
        ListOrder_Walk(list.order, list.first, list.count, next, [](Item*) {}, [](Item*) {}, [](Item*) {});
        ListOrder_WalkTargets(list.targets, list.first, list.count, next, [](Target*) {}, [](Target*) {});
    }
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
    switch (way) {
        case Way::Links:
            for (Item* item = list.first; item;) {
                Item* following = item->next;
                visit(item);
                item = following;
            }
            break;
        case Way::Order:
            ListOrder_Walk(list.order, list.first, list.count, next, [](Item*) {}, [](Item*) {}, visit);
            break;
        case Way::Targets:
            ListOrder_WalkTargets(list.targets, list.first, list.count, next, [](Target*) {},
                                  [&](Target* target) { visit(target->owner); });
            break;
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
        // An append in a full array moves it while the walk is over it.
        {64, 10, Action::AppendNew}, {100, 99, Action::AppendNew},
    };
    for (const auto& c : cases)
        for (const bool warm : {false, true}) {
            SCOPED_TRACE("n=" + std::to_string(c.n) + " at=" + std::to_string(c.at) + " action=" +
                         std::to_string(static_cast<int>(c.action)) + (warm ? " warm" : " cold"));
            const std::string links = Text(Walk(Way::Links, warm, c.n, c.at, c.action));
            EXPECT_EQ(Text(Walk(Way::Order, warm, c.n, c.at, c.action)), links);
            EXPECT_EQ(Text(Walk(Way::Targets, warm, c.n, c.at, c.action)), links);
        }
}

TEST(InstanceListOrder, ArrayFollowsAppendsAndRebuildsAfterOtherChanges) {
    List list;
    std::vector<Item*> items;
    for (int i = 0; i < 5; ++i) items.push_back(list.Make(i));
    const auto next = [](Item* item) { return item->next; };
    // The ids in the order's walk; the targets' walk must agree.
    const auto ids = [&] {
        std::vector<int> seen, seenTargets;
        ListOrder_Walk(list.order, list.first, list.count, next, [](Item*) {}, [](Item*) {},
                       [&](Item* item) { seen.push_back(item->id); });
        ListOrder_WalkTargets(list.targets, list.first, list.count, next, [](Target*) {},
                              [&](Target* target) { seenTargets.push_back(target->owner->id); });
        EXPECT_EQ(Text(seenTargets), Text(seen));
        EXPECT_EQ(list.targets.stale, list.order.stale);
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
