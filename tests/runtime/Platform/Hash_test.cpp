#include "Hash.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

int32_t IdOf(const CHashNode* node) {
    int32_t id;
    std::memcpy(&id, node->Entry(), sizeof id);
    return id;
}

std::vector<int32_t> g_Released;
void Record(CHashEntry* entry) {
    int32_t id;
    std::memcpy(&id, entry, sizeof id);
    g_Released.push_back(id);
}

// The table as plain chains: per bucket, (hash, id) in append order.
using Model = std::vector<std::vector<std::pair<uint32_t, int32_t>>>;

int32_t ModelFind(const Model& model, uint32_t keyHash, int32_t minimumId) {
    for (const auto& [h, id] : model[keyHash % model.size()])
        if (h == keyHash && id >= minimumId) return id;
    return -1;
}

CHashNode* NodeOf(const CHash* hash, uint32_t keyHash, int32_t id) {
    return hash->FindFirst(keyHash, [id](const CHashNode* n) { return IdOf(n) == id; });
}

}  // namespace

// Nodes in few and many buckets, with hashes repeating (as equal keys' would)
// and spread, added and removed in random order while the slots grow and
// shift: every lookup answers what a walk of the chains answers, including
// which of several nodes of one hash comes first; the visiting order, both
// ends and what a clear releases stay the chains'.
TEST(HashTest, LookupsAndOrderFollowTheChains) {
    for (int32_t buckets : {1, 4, 256}) {
        for (uint32_t seed : {1u, 2u}) {
            std::mt19937 rng(seed);
            CHash* hash = CHash::Create(buckets);
            Model model(static_cast<size_t>(buckets));
            int32_t nextId = 0;
            std::vector<uint32_t> hashOf;  // by id
            auto hashFor = [&rng]() { return rng() % 3 ? rng() % 40 : rng(); };
            for (int round = 0; round < 3000; ++round) {
                int32_t live = hash->m_count;
                if (live == 0 || rng() % 3) {
                    uint32_t h = hashFor();
                    CHashNode* node = hash->Append(h, sizeof(int32_t));
                    std::memcpy(node->Entry(), &nextId, sizeof nextId);
                    hashOf.push_back(h);
                    model[h % static_cast<uint32_t>(buckets)].emplace_back(h, nextId++);
                } else {
                    auto& chain = model[rng() % model.size()];
                    if (chain.empty()) continue;
                    size_t victim = rng() % chain.size();
                    g_Released.clear();
                    hash->RemoveNode(NodeOf(hash, chain[victim].first, chain[victim].second), &Record);
                    ASSERT_EQ(g_Released, std::vector<int32_t>{chain[victim].second});
                    chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(victim));
                }
                if (round % 97 == 0 || round == 2999) {
                    std::vector<int32_t> expected;
                    for (const auto& chain : model)
                        for (const auto& [h, id] : chain) {
                            expected.push_back(id);
                            int32_t minimumId = id - static_cast<int32_t>(rng() % 50);
                            CHashNode* found =
                                hash->FindFirst(h, [minimumId](const CHashNode* n) { return IdOf(n) >= minimumId; });
                            ASSERT_NE(found, nullptr);
                            ASSERT_EQ(IdOf(found), ModelFind(model, h, minimumId));
                            // Some nodes recognised from themselves, the rest
                            // by hash and match.
                            CHashNode* settled = hash->FindFirst(
                                h,
                                [&](const CHashNode* n) {
                                    const int32_t nodeId = IdOf(n);
                                    return nodeId >= minimumId && nodeId % 2 &&
                                           hashOf[static_cast<size_t>(nodeId)] == h;
                                },
                                [minimumId](const CHashNode* n) { return IdOf(n) >= minimumId; });
                            ASSERT_EQ(settled, found);
                        }
                    ASSERT_EQ(hash->m_count, static_cast<int32_t>(expected.size()));
                    EXPECT_EQ(hash->FindFirst(41u, [](const CHashNode*) { return true; }) != nullptr,
                              ModelFind(model, 41u, 0) >= 0);
                    std::vector<int32_t> visited;
                    for (CHashNode* node = hash->First(); node; node = hash->Next(node)) visited.push_back(IdOf(node));
                    ASSERT_EQ(visited, expected);
                    if (!expected.empty()) { EXPECT_EQ(IdOf(hash->Last()), expected.back()); }
                }
            }
            // A clear releases the buckets from the last to the first, each
            // chain from its first node.
            std::vector<int32_t> expected;
            for (auto chain = model.rbegin(); chain != model.rend(); ++chain)
                for (const auto& node : *chain) expected.push_back(node.second);
            g_Released.clear();
            hash->ClearAll(&Record);
            EXPECT_EQ(g_Released, expected);
            EXPECT_EQ(hash->m_count, 0);
            EXPECT_EQ(hash->First(), nullptr);
            EXPECT_EQ(hash->FindFirst(1u, [](const CHashNode*) { return true; }), nullptr);
            CHash::Destroy(hash, &Record);
        }
    }
}

// Nodes of one hash whose home is the last slot run on from slot 0: lookups
// read the tags past the end (a group is larger than the smallest tables) and
// find every node of the run, before and after one in the middle goes, and no
// node for another hash.
TEST(HashTest, ProbesWrapPastTheLastSlot) {
    for (int32_t count : {4, 12, 40}) {
        SCOPED_TRACE(count);
        uint32_t slots = 8;
        while (static_cast<uint32_t>(count) > slots / 5 * 4) slots *= 2;
        uint32_t shift = 32;
        for (uint32_t n = slots; n > 1; n >>= 1) --shift;
        uint32_t h = 0;
        while ((h * 0x9E3779B1u) >> shift != slots - 1) ++h;
        CHash* hash = CHash::Create(4);
        for (int32_t id = 0; id < count; ++id) std::memcpy(hash->Append(h, sizeof id)->Entry(), &id, sizeof id);
        ASSERT_EQ(hash->m_slotMask + 1, slots);
        for (int32_t id = 0; id < count; ++id) {
            CHashNode* node = NodeOf(hash, h, id);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(IdOf(node), id);
        }
        g_Released.clear();
        hash->RemoveNode(NodeOf(hash, h, 1), &Record);
        EXPECT_EQ(g_Released, std::vector<int32_t>{1});
        EXPECT_EQ(NodeOf(hash, h, 1), nullptr);
        for (int32_t id = 0; id < count; ++id)
            if (id != 1) { EXPECT_NE(NodeOf(hash, h, id), nullptr) << id; }
        EXPECT_EQ(hash->FindFirst(h, [](const CHashNode* n) { return IdOf(n) >= 2; }), NodeOf(hash, h, 2));
        EXPECT_EQ(hash->FindFirst(h + 1, [](const CHashNode*) { return true; }), nullptr);
        EXPECT_EQ(hash->FindFirst(h + 1, [](const CHashNode*) { return false; }, [](const CHashNode*) { return true; }),
                  nullptr);
        CHash::Destroy(hash, &Record);
    }
}
