// The object hash map: every key placed is found through growth, absent keys
// are not, and a cleared map finds nothing until keys are placed again.
#include "Object/Object_HashMap.h"

#include <gtest/gtest.h>

namespace {

uint32_t Hash(int32_t key) { return (1u + static_cast<uint32_t>(key) * 0x9E3779B1u) & 0x7fffffffu; }
using Map = ObjectHashMap<int32_t, int32_t, &Hash>;

TEST(ObjectHashMap, FindsEveryPlacedKeyThroughGrowthAndClear) {
    Map map(4);
    for (int32_t k = 0; k < 300; k += 3) map.Insert(k, k * 2);
    EXPECT_EQ(map.Count(), 100);
    for (int32_t k = 0; k < 300; ++k) {
        int32_t* found = map.Find(k);
        if (k % 3 == 0) {
            ASSERT_NE(found, nullptr) << k;
            EXPECT_EQ(*found, k * 2);
        } else {
            EXPECT_EQ(found, nullptr) << k;
        }
    }
    map.Insert(9, 7);  // a present key is replaced
    EXPECT_EQ(*map.Find(9), 7);
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    for (int32_t k = 0; k < 300; ++k) EXPECT_EQ(map.Find(k), nullptr) << k;
    map.Insert(301, 1);
    ASSERT_NE(map.Find(301), nullptr);
    EXPECT_EQ(map.Find(300), nullptr);
}

}  // namespace
