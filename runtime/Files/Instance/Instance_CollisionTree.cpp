// The collision tree (an R-tree with the quadratic split).
//   ---- Node pool
//   ---- Insertion and the split
//   ---- Searches
//   ---- Removal
#include "Instance/Instance_CollisionTree.h"

#include "MemoryManager.h"

#include <cstring>

namespace {

inline float Area(const RTreeRect& r) { return (r.maxX - r.minX) * (r.maxY - r.minY); }

inline RTreeRect Union(const RTreeRect& a, const RTreeRect& b) {
    return RTreeRect{a.minX < b.minX ? a.minX : b.minX, a.minY < b.minY ? a.minY : b.minY,
                     a.maxX > b.maxX ? a.maxX : b.maxX, a.maxY > b.maxY ? a.maxY : b.maxY};
}

inline bool Overlap(const RTreeRect& a, const RTreeRect& b) {
    return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
}

RTreeRect Cover(const RTreeNode* node) {
    RTreeRect r = node->branch[0].rect;
    for (int32_t i = 1; i < node->count; ++i) r = Union(r, node->branch[i].rect);
    return r;
}

// Moves the last entry into the freed slot.
inline void Disconnect(RTreeNode* node, int32_t i) {
    node->branch[i] = node->branch[node->count - 1];
    --node->count;
}

}  // namespace

// ---------------------------------------------------------------------------
// Node pool

RTree::RTree() {
    m_root = NewNode();
    m_root->level = 0;
}

RTree::~RTree() {
    for (int32_t i = 0; i < m_pool.blockCount; ++i) MM_FREE(m_pool.blocks[i]);
    MM_FREE(m_pool.blocks);
}

RTreeNode* RTree::NewNode() {
    RTreeNode* node;
    if (m_pool.freeList) {
        node = m_pool.freeList;
        std::memcpy(&m_pool.freeList, node, sizeof(RTreeNode*));
    } else {
        if (m_pool.blockCount == 0 || m_pool.usedInLast == m_pool.nodesPerBlock) {
            auto** blocks = static_cast<RTreeNode**>(
                MM_REALLOC(m_pool.blocks, sizeof(RTreeNode*) * static_cast<size_t>(m_pool.blockCount + 1)));
            m_pool.blocks = blocks;
            blocks[m_pool.blockCount++] =
                static_cast<RTreeNode*>(MM_ALLOC(sizeof(RTreeNode) * static_cast<size_t>(m_pool.nodesPerBlock)));
            m_pool.usedInLast = 0;
        }
        node = m_pool.blocks[m_pool.blockCount - 1] + m_pool.usedInLast++;
    }
    node->count = 0;
    node->level = -1;
    return node;
}

void RTree::FreeNode(RTreeNode* node) {
    std::memcpy(node, &m_pool.freeList, sizeof(RTreeNode*));
    m_pool.freeList = node;
}

RTreeRect RTree::RootCover() const {
    return m_root->count > 0 ? Cover(m_root) : RTreeRect{0.0f, 0.0f, 0.0f, 0.0f};
}

// ---------------------------------------------------------------------------
// Insertion and the split

void RTree::Insert(const RTreeBranch& branch, int32_t level) {
    RTreeNode* newNode = nullptr;
    if (!InsertRec(m_root, branch, level, &newNode)) return;
    RTreeNode* root = NewNode();
    root->level = m_root->level + 1;
    root->branch[0] = RTreeBranch{Cover(m_root), m_root, nullptr};
    root->branch[1] = RTreeBranch{Cover(newNode), newNode, nullptr};
    root->count = 2;
    m_root = root;
}

bool RTree::InsertRec(RTreeNode* node, const RTreeBranch& branch, int32_t level, RTreeNode** newNode) {
    if (node->level > level) {
        int32_t best = 0;
        float bestIncrease = 0.0f, bestArea = 0.0f;
        for (int32_t i = 0; i < node->count; ++i) {
            const RTreeRect& r = node->branch[i].rect;
            const float area = Area(r);
            const float increase = Area(Union(r, branch.rect)) - area;
            if (i == 0 || increase < bestIncrease || (increase == bestIncrease && area < bestArea)) {
                best = i;
                bestIncrease = increase;
                bestArea = area;
            }
        }
        RTreeNode* split = nullptr;
        RTreeBranch& chosen = node->branch[best];
        if (!InsertRec(chosen.child, branch, level, &split)) {
            chosen.rect = Union(chosen.rect, branch.rect);
            return false;
        }
        chosen.rect = Cover(chosen.child);
        return AddBranch(node, RTreeBranch{Cover(split), split, nullptr}, newNode);
    }
    return AddBranch(node, branch, newNode);
}

bool RTree::AddBranch(RTreeNode* node, const RTreeBranch& branch, RTreeNode** newNode) {
    if (node->count < RTREE_MAX_ENTRIES) {
        node->branch[node->count++] = branch;
        return false;
    }
    SplitNode(node, branch, newNode);
    return true;
}

void RTree::SplitNode(RTreeNode* node, const RTreeBranch& branch, RTreeNode** newNode) {
    constexpr int32_t kTotal = RTREE_MAX_ENTRIES + 1;
    constexpr int32_t kGroupLimit = kTotal - RTREE_MIN_FILL;
    RTreeBranch buffer[kTotal];
    for (int32_t i = 0; i < RTREE_MAX_ENTRIES; ++i) buffer[i] = node->branch[i];
    buffer[RTREE_MAX_ENTRIES] = branch;
    RTreeRect cover = buffer[0].rect;
    for (int32_t i = 1; i < kTotal; ++i) cover = Union(cover, buffer[i].rect);
    const float coverArea = Area(cover);

    // Seeds: the pair that would waste the most area together.
    float areas[kTotal];
    for (int32_t i = 0; i < kTotal; ++i) areas[i] = Area(buffer[i].rect);
    float worst = -coverArea - 1.0f;
    int32_t seed0 = 0, seed1 = 1;
    for (int32_t i = 0; i < kTotal - 1; ++i)
        for (int32_t j = i + 1; j < kTotal; ++j) {
            const float waste = Area(Union(buffer[i].rect, buffer[j].rect)) - areas[i] - areas[j];
            if (waste > worst) {
                worst = waste;
                seed0 = i;
                seed1 = j;
            }
        }

    int32_t group[kTotal];
    bool taken[kTotal] = {};
    int32_t groupCount[2] = {0, 0};
    RTreeRect groupCover[2];
    float groupArea[2];
    const auto assign = [&](int32_t i, int32_t g) {
        group[i] = g;
        taken[i] = true;
        groupCover[g] = groupCount[g] == 0 ? buffer[i].rect : Union(groupCover[g], buffer[i].rect);
        groupArea[g] = Area(groupCover[g]);
        ++groupCount[g];
    };
    assign(seed0, 0);
    assign(seed1, 1);

    while (groupCount[0] + groupCount[1] < kTotal && groupCount[0] < kGroupLimit && groupCount[1] < kGroupLimit) {
        float biggest = -1.0f;
        int32_t chosen = -1, better = 0;
        for (int32_t i = 0; i < kTotal; ++i) {
            if (taken[i]) continue;
            const float growth0 = Area(Union(buffer[i].rect, groupCover[0])) - groupArea[0];
            const float growth1 = Area(Union(buffer[i].rect, groupCover[1])) - groupArea[1];
            float diff = growth1 - growth0;
            int32_t g = 0;
            if (diff < 0.0f) {
                g = 1;
                diff = -diff;
            }
            if (diff > biggest) {
                biggest = diff;
                chosen = i;
                better = g;
            } else if (diff == biggest && groupCount[g] < groupCount[better]) {
                chosen = i;
                better = g;
            }
        }
        if (chosen < 0) break;  // only NaN growths left: the rest is placed below
        assign(chosen, better);
    }
    if (groupCount[0] + groupCount[1] < kTotal) {
        const int32_t rest = groupCount[0] >= kGroupLimit ? 1 : 0;
        for (int32_t i = 0; i < kTotal; ++i)
            if (!taken[i]) assign(i, rest);
    }

    RTreeNode* other = NewNode();
    other->level = node->level;
    node->count = 0;
    for (int32_t i = 0; i < kTotal; ++i) {
        RTreeNode* target = group[i] == 0 ? node : other;
        target->branch[target->count++] = buffer[i];
    }
    *newNode = other;
}

// ---------------------------------------------------------------------------
// Searches

int RTree::Search(RTreeNode* node, const RTreeRect& rect, int32_t* count, RTreeCallback callback, void* context) {
    if (node->level > 0) {
        for (int32_t i = 0; i < node->count; ++i)
            if (Overlap(rect, node->branch[i].rect) &&
                !Search(node->branch[i].child, rect, count, callback, context))
                return 0;
        return 1;
    }
    for (int32_t i = 0; i < node->count; ++i) {
        if (!Overlap(rect, node->branch[i].rect)) continue;
        ++*count;
        if (callback && !callback(node->branch[i].data, context)) return 0;
    }
    return 1;
}

int RTree::SearchLine(RTreeNode* node, float x0, float y0, float dx, float dy, int32_t* count,
                      RTreeCallback callback, void* context) {
    const float x1 = x0 + dx;
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeRect& r = node->branch[i].rect;
        if (x0 >= r.maxX + 1.0f || x1 < r.minX) continue;
        float ya = y0, yb = y0 + dy;
        if ((ya < yb ? ya : yb) >= r.maxY + 1.0f || (ya > yb ? ya : yb) < r.minY) continue;
        float sx = x0;
        if (x0 < r.minX) {
            ya = ya + (yb - ya) * (r.minX - x0) / (x1 - x0);
            sx = r.minX;
        }
        // A vertical segment needs no clipping (and must not divide by its zero width).
        if (r.maxX < x1 && x1 > sx) yb = yb + (r.maxX - x1) * (yb - ya) / (x1 - sx);
        if ((ya < r.minY && yb < r.minY) || (ya >= r.maxY + 1.0f && yb >= r.maxY + 1.0f)) continue;
        if (node->level > 0) {
            if (!SearchLine(node->branch[i].child, x0, y0, dx, dy, count, callback, context)) return 0;
        } else {
            ++*count;
            if (callback && !callback(node->branch[i].data, context)) return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Removal

bool RTree::RemoveRec(RTreeNode* node, const RTreeRect& rect, CInstance* instance, RTreeNode** reinsert,
                      int32_t* reinsertCount) {
    if (node->level > 0) {
        for (int32_t i = 0; i < node->count; ++i) {
            RTreeBranch& entry = node->branch[i];
            if (!Overlap(rect, entry.rect)) continue;
            if (!RemoveRec(entry.child, rect, instance, reinsert, reinsertCount)) continue;
            if (entry.child->count >= RTREE_MIN_FILL) {
                entry.rect = Cover(entry.child);
            } else {
                reinsert[(*reinsertCount)++] = entry.child;
                Disconnect(node, i);
            }
            return true;
        }
        return false;
    }
    for (int32_t i = 0; i < node->count; ++i)
        if (node->branch[i].data == instance) {
            Disconnect(node, i);
            return true;
        }
    return false;
}

bool RTree::Remove(const RTreeRect& rect, CInstance* instance) {
    // At most one dissolved node per level; a tree of 2-entry nodes over
    // 2^31 entries is 31 levels deep.
    RTreeNode* reinsert[64];
    int32_t reinsertCount = 0;
    if (!RemoveRec(m_root, rect, instance, reinsert, &reinsertCount)) return false;
    // The list's front is the node dissolved last (the highest one).
    for (int32_t n = reinsertCount - 1; n >= 0; --n) {
        RTreeNode* node = reinsert[n];
        for (int32_t i = 0; i < node->count; ++i) Insert(node->branch[i], node->level);
        FreeNode(node);
    }
    if (m_root->count == 1 && m_root->level > 0) {
        RTreeNode* old = m_root;
        m_root = old->branch[0].child;
        FreeNode(old);
    }
    return true;
}
