// Sprites addressed only by name take the free indexes in name order.
#include "content/Game_Assets.h"

#include <gtest/gtest.h>

namespace {

TEST(GameAssets, NamedSpritesTakeTheFreeIndexesInNameOrder) {
    // Explicit 0, 2 and 3; the named-only ones fill 1, 4, 5 by name,
    // case-insensitively ("b" before "C"), whatever their order in the list.
    static constexpr zk_content::NamedIndex kEntries[] = {
        {"", -2}, {"s_Zed", 0}, {"s_C", ZK_AUTO}, {"s_a", ZK_AUTO}, {"s_Two", 2}, {"s_b", ZK_AUTO}, {"s_Three", 3}};
    constexpr auto sorted = zk_content::AssignAutoIndexes(kEntries);
    struct Case {
        const char* name;
        int32_t index;
    };
    const Case cases[] = {{"s_Zed", 0}, {"s_a", 1}, {"s_Two", 2}, {"s_Three", 3}, {"s_b", 4}, {"s_C", 5}, {"s_None", -1}};
    for (const Case& c : cases) EXPECT_EQ(zk_content::IndexOf(sorted, c.name), c.index) << c.name;
    static_assert(zk_content::IndexOf(sorted, "s_C") == 5);
}

}  // namespace
