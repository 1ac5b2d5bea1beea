/*
 * Checks the map from strings to integers: growth, replacement, look-up by text, equal hashes and
 * the empty key. An entry holds the caller's key pointer and not a copy, so each test keeps its
 * key strings alive while it uses the map.
 */
#include "Code/Code_StrHashMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two keys whose hashes agree in their low 31 bits.
constexpr const char* kCollideA = "v26295";
constexpr const char* kCollideB = "v101645";

TEST(StrHashMap, StartsWithEightEntriesAndDoublesOnTheSixthKey) {
    StrHashMap map;
    EXPECT_EQ(map.m_curSize, 8);
    EXPECT_EQ(map.m_curMask, 7);
    EXPECT_EQ(map.m_growThreshold, 4);
    const char* keys[] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 5; ++i) map.Insert(keys[i], i);
    EXPECT_EQ(map.m_curSize, 8);
    EXPECT_EQ(map.m_numUsed, 5);
    // Five keys may already exceed the threshold of 4; it is the next insert that doubles the
    // table.
    map.Insert(keys[5], 5);
    EXPECT_EQ(map.m_curSize, 16);
    EXPECT_EQ(map.m_curMask, 15);
    EXPECT_EQ(map.m_growThreshold, 9);
    EXPECT_EQ(map.m_numUsed, 6);
    // The mask went from 7 to 15, so each key must still be found in the larger table.
    for (int i = 0; i < 6; ++i) {
        int32_t v = -1;
        EXPECT_TRUE(map.Find(keys[i], &v));
        EXPECT_EQ(v, i);
    }
}

std::vector<std::pair<std::string, int32_t>> g_replaced;
void RecordReplace(const char* key, int32_t value) { g_replaced.emplace_back(key, value); }

TEST(StrHashMap, ExistingKeyIsReplacedWithoutChangingTheCount) {
    StrHashMap map;
    map.m_replace = &RecordReplace;
    g_replaced.clear();
    // Equal text at two addresses, so the last check can tell which pointer the entry holds.
    std::string first = "speed", second = "speed";
    map.Insert(first.c_str(), 1);
    map.Insert("other", 2);
    map.Insert(second.c_str(), 3);
    EXPECT_EQ(map.m_numUsed, 2);
    ASSERT_EQ(g_replaced.size(), 1u);
    EXPECT_EQ(g_replaced[0].first, "speed");
    // The callback receives the value being replaced, not the new one.
    EXPECT_EQ(g_replaced[0].second, 1);
    const StrHashMap::Element* e = map.FindElement("speed");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->v, 3);
    EXPECT_EQ(e->k, second.c_str());  // the entry holds the new key
}

TEST(StrHashMap, ManyKeysAreAllFoundAndAbsentKeysAreNot) {
    StrHashMap map;
    std::vector<std::string> keys;
    for (int i = 0; i < 2000; ++i) keys.push_back("name" + std::to_string(i * 7919));
    for (int i = 0; i < 2000; ++i) map.Insert(keys[i].c_str(), i);
    EXPECT_EQ(map.m_numUsed, 2000);
    // Thresholds of 4 for 8 and 9 for 16 match 0.6 x size rounded down. By that measure 2048
    // entries allow 1228 keys and 4096 allow 2457.
    EXPECT_EQ(map.m_curSize, 4096);
    for (int i = 0; i < 2000; ++i) {
        int32_t v = -1;
        ASSERT_TRUE(map.Find(keys[i].c_str(), &v)) << keys[i];
        EXPECT_EQ(v, i);
    }
    int32_t v;
    // Not among the keys, since 1 is no multiple of 7919.
    EXPECT_FALSE(map.Find("name1", &v));
    EXPECT_FALSE(map.Find("", &v));
}

TEST(StrHashMap, KeysWithTheSameHashAreTwoEntries) {
    // Guards the premise: if the hash changed, the test would stop here instead of passing without
    // a collision.
    ASSERT_EQ(StrHashMap::HashOf(kCollideA), StrHashMap::HashOf(kCollideB));
    StrHashMap map;
    map.Insert(kCollideA, 1);
    map.Insert(kCollideB, 2);
    EXPECT_EQ(map.m_numUsed, 2);
    int32_t v = 0;
    ASSERT_TRUE(map.Find(kCollideA, &v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(map.Find(kCollideB, &v));
    EXPECT_EQ(v, 2);
}

TEST(StrHashMap, EmptyKeyIsStoredAndFound) {
    EXPECT_EQ(HashMapStringKey_Hash(""), 0u);
    EXPECT_NE(StrHashMap::HashOf(""), 0);
    StrHashMap map;
    map.Insert("", 7);
    map.Insert("", 8);
    EXPECT_EQ(map.m_numUsed, 1);
    int32_t v = 0;
    ASSERT_TRUE(map.Find("", &v));
    EXPECT_EQ(v, 8);
}

TEST(StrHashMap, KeyEqualityIsByText) {
    EXPECT_TRUE(HashMapStringKey_Equals("abc", std::string("abc").c_str()));
    EXPECT_FALSE(HashMapStringKey_Equals("abc", "abd"));
    EXPECT_FALSE(HashMapStringKey_Equals("abc", "ab"));
}

}  // namespace
