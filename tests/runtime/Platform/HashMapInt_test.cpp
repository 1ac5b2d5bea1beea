/*
 * Compares the integer hash map with a std::map under seeded random inserts and removals, then
 * checks its growth, release hook and hash values with chosen keys. The hook appends released
 * entries to a shared list, which a test must clear before relying on its contents.
 */
#include "HashMapInt.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {
std::vector<HashMapIntEntry> g_released;
void Record(int32_t* key, HashMapIntEntry* entry) {
    EXPECT_EQ(key, &entry->key);
    // Stored by value: after a replacement the slot holds the new value, and a kept pointer would
    // no longer show the released one.
    g_released.push_back(*entry);
}

void ExpectSameContents(HashMapInt& map, const std::map<int32_t, int32_t>& expected) {
    EXPECT_EQ(map.count, static_cast<int32_t>(expected.size()));
    for (const auto& [key, value] : expected) {
        int32_t* found = map.Find(key);
        // Stops before the null dereference below, but leaves only this helper; the calling test
        // carries on.
        ASSERT_NE(found, nullptr) << "key " << key;
        EXPECT_EQ(*found, value) << "key " << key;
    }
}
}  // namespace

// 100 distinct keys inserted, then 50 of them removed, in an order given by
// each seed; every remaining key stays findable and every removed one is gone.
class HashMapIntRandomOrder : public ::testing::TestWithParam<uint32_t> {};

TEST_P(HashMapIntRandomOrder, KeysStayFindableAfterInsertsAndRemovals) {
    std::mt19937 rng(GetParam());
    std::vector<int32_t> keys;
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    // Small keys crowd the low bits of the hash; large ones spread out.
    while (keys.size() < 100) {
        // Even positions take keys from -100 to 99, odd ones from the full range. The cast comes
        // before the subtraction, as the unsigned result would otherwise wrap instead of going
        // negative.
        int32_t k = keys.size() % 2 ? any(rng) : static_cast<int32_t>(rng() % 200) - 100;
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    }
    HashMapInt map;
    std::map<int32_t, int32_t> expected;
    for (int32_t k : keys) {
        int32_t v = static_cast<int32_t>(rng());
        map.Insert(k, v);
        expected[k] = v;
    }
    ExpectSameContents(map, expected);

    // Makes the removal order independent of the insertion order.
    std::shuffle(keys.begin(), keys.end(), rng);
    for (int i = 0; i < 50; ++i) {
        map.Remove(keys[i]);
        expected.erase(keys[i]);
        ASSERT_EQ(map.Find(keys[i]), nullptr);
    }
    ExpectSameContents(map, expected);
    // A capacity that is a power of two shares no bit with itself minus one, for example 16 & 15 =
    // 0.
    EXPECT_EQ((map.capacity & map.mask), 0);
    EXPECT_EQ(map.mask, map.capacity - 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HashMapIntRandomOrder, ::testing::Values(1u, 7u, 42u, 2024u, 99991u));

TEST(HashMapInt, GrowsByDoublingOnceCountExceedsSixtyPercent) {
    HashMapInt map;
    EXPECT_EQ(map.capacity, 8);
    EXPECT_EQ(map.threshold, 4);
    for (int32_t k = 0; k < 5; ++k) map.Insert(k, k);
    EXPECT_EQ(map.capacity, 8);  // 5 entries: the check comes before the insert
    // This insert finds 5 entries, above the threshold of 4 (60% of 8 is 4.8, cut to 4), so the
    // table doubles first. The new threshold is 9, from 9.6.
    map.Insert(5, 5);
    EXPECT_EQ(map.capacity, 16);
    EXPECT_EQ(map.threshold, 9);
    for (int32_t k = 0; k < 6; ++k) ASSERT_NE(map.Find(k), nullptr);
}

TEST(HashMapInt, ReleaseHookRunsOnReplaceAndRemoveOnly) {
    g_released.clear();
    HashMapInt map;
    map.release = &Record;
    map.Insert(10, 100);
    map.Insert(11, 110);
    EXPECT_TRUE(g_released.empty());

    // Replacing hands the old pair (10, 100) to the hook and leaves the count at 2.
    map.Insert(10, 101);
    ASSERT_EQ(g_released.size(), 1u);
    EXPECT_EQ(g_released[0].key, 10);
    EXPECT_EQ(g_released[0].value, 100);
    EXPECT_EQ(map.count, 2);
    EXPECT_EQ(*map.Find(10), 101);

    map.Remove(12);  // missing: nothing happens
    EXPECT_EQ(g_released.size(), 1u);
    EXPECT_EQ(map.count, 2);

    map.Remove(11);
    ASSERT_EQ(g_released.size(), 2u);
    EXPECT_EQ(g_released[1].key, 11);
    EXPECT_EQ(g_released[1].value, 110);
    EXPECT_EQ(map.count, 1);
    EXPECT_EQ(map.Find(11), nullptr);
}

// k x 0x9E3779B1 + 1 is 0 (mod 2^32) for -244002641 and 0x80000000 for
// 1903481007: both would hash to the empty marker. Key 0 hashes to 1.
TEST(HashMapInt, KeysWhoseHashIsZeroAreStoredAndFound) {
    const int32_t keys[] = {-244002641, 1903481007, 0};
    // With one shared hash the three keys collide, so lookups have to tell them apart by the key
    // itself.
    for (int32_t k : keys) EXPECT_EQ(HashMapInt::StoredHash(k), 1) << k;

    HashMapInt map;
    for (int32_t i = 0; i < 3; ++i) map.Insert(keys[i], i + 1);
    EXPECT_EQ(map.count, 3);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(map.Find(keys[i]), nullptr);
        EXPECT_EQ(*map.Find(keys[i]), i + 1);
    }
    map.Insert(keys[0], 9);
    EXPECT_EQ(map.count, 3);
    // Removing one of the colliding keys must not cut off the search for the other two.
    map.Remove(keys[1]);
    EXPECT_EQ(map.Find(keys[1]), nullptr);
    EXPECT_EQ(*map.Find(keys[0]), 9);
    EXPECT_EQ(*map.Find(keys[2]), 3);
}

TEST(HashMapInt, HashInt64IsTheUpperHalfOfTheProductPlusOne) {
    struct Case {
        int64_t key;
        uint32_t hash;
    } cases[] = {
        {0, 1u},
        {1, 0x9E3779B9u + 1u},
        {-1, 0x61C88646u + 1u},  // upper half of -0x9E3779B97F4A7C55 mod 2^64
        {0x100000000LL, 0x7F4A7C55u + 1u},
    };
    // For the key 2^32 the product is shifted up by 32 bits, so its upper half is the constant's
    // lower half, 0x7F4A7C55.
    for (const Case& c : cases) EXPECT_EQ(HashInt64(c.key), c.hash) << c.key;
}
