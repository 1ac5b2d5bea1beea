#include "Hash.h"
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>

namespace {

int32_t IdOf(const CHashNode* node) {
    int32_t id;
    std::memcpy(&id, node->m_entry, sizeof id);
    return id;
}

void NoRelease(CHashEntry*) {}

// The answer of a plain walk of the key's chain: the first node of that hash
// whose id passes the filter.
CHashNode* WalkChain(const CHash* hash, uint32_t keyHash, int32_t minimumId) {
    for (CHashNode* node = hash->BucketOf(keyHash); node; node = node->m_next)
        if (node->m_hash == keyHash && IdOf(node) >= minimumId) return node;
    return nullptr;
}

}  // namespace

// Many nodes in few buckets, with hashes repeating (as equal keys' would) and
// spread, added and removed in random order: every lookup through the key
// index answers what the chain walk answers, including which of several nodes
// of one hash comes first, and the visiting order stays the chains'.
TEST(HashTest, KeyIndexAnswersAsTheChainsDo) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        CHash* hash = CHash::Create(4);
        std::vector<CHashNode*> live;
        int32_t nextId = 0;
        auto hashFor = [&rng]() { return rng() % 3 ? rng() % 40 : rng(); };
        for (int round = 0; round < 3000; ++round) {
            if (live.empty() || rng() % 3) {
                CHashNode* node = hash->Append(hashFor(), sizeof(int32_t));
                std::memcpy(node->m_entry, &nextId, sizeof nextId);
                ++nextId;
                live.push_back(node);
            } else {
                size_t victim = rng() % live.size();
                hash->RemoveNode(live[victim], &NoRelease);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(victim));
            }
            if (round % 97 == 0 || round == 2999) {
                ASSERT_EQ(hash->m_count, static_cast<int32_t>(live.size()));
                for (CHashNode* node : live) {
                    int32_t minimumId = IdOf(node) - static_cast<int32_t>(rng() % 50);
                    auto match = [minimumId](const CHashNode* n) { return IdOf(n) >= minimumId; };
                    ASSERT_EQ(hash->FindFirst(node->m_hash, match), WalkChain(hash, node->m_hash, minimumId));
                }
                EXPECT_EQ(hash->FindFirst(41u, [](const CHashNode*) { return true; }), WalkChain(hash, 41u, 0));
            }
        }
        EXPECT_NE(hash->m_index, nullptr);
        // Visiting order: bucket by bucket, each chain in append order.
        std::vector<int32_t> visited, expected;
        for (CHashNode* node = hash->First(); node; node = hash->Next(node)) visited.push_back(IdOf(node));
        for (uint32_t b = 0; b < 4; ++b)
            for (CHashNode* node = hash->m_buckets[b].m_first; node; node = node->m_next) expected.push_back(IdOf(node));
        EXPECT_EQ(visited, expected);
        hash->ClearAll(&NoRelease);
        EXPECT_EQ(hash->m_index, nullptr);
        EXPECT_EQ(hash->FindFirst(1u, [](const CHashNode*) { return true; }), nullptr);
        CHash::Destroy(hash, &NoRelease);
    }
}
