// The collision tree (an R-tree with the quadratic split).
//   ---- Node pool
//   ---- Insertion and the split
//   ---- Searches
//   ---- Removal
#include "Instance/Instance_CollisionTree.h"

#include "Instance/Instance_Types.h"
#include "MemoryManager.h"

#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline float Area(const RTreeRect& r) { return (r.maxX - r.minX) * (r.maxY - r.minY); }

inline RTreeRect Union(const RTreeRect& a, const RTreeRect& b) {
    return RTreeRect{a.minX < b.minX ? a.minX : b.minX, a.minY < b.minY ? a.minY : b.minY,
                     a.maxX > b.maxX ? a.maxX : b.maxX, a.maxY > b.maxY ? a.maxY : b.maxY};
}

RTreeRect Cover(const RTreeNode* node) {
    RTreeRect r = node->Rect(0);
    for (int32_t i = 1; i < node->count; ++i) r = Union(r, node->Rect(i));
    return r;
}

// Bit i set when entry i's box overlaps the rectangle: unless the rectangle
// lies wholly past one of its sides (touching boxes overlap).
inline uint32_t OverlapMask(const RTreeNode* node, const RTreeRect& q) {
    const uint32_t live = (1u << node->count) - 1u;
#if defined(__SSE2__)
    const __m128 qMinX = _mm_set1_ps(q.minX), qMinY = _mm_set1_ps(q.minY);
    const __m128 qMaxX = _mm_set1_ps(q.maxX), qMaxY = _mm_set1_ps(q.maxY);
    // Entries 0 to 3, then 2 to 5.
    const auto apart = [&](int32_t at) {
        const __m128 x = _mm_or_ps(_mm_cmpgt_ps(qMinX, _mm_loadu_ps(node->maxX + at)),
                                   _mm_cmpgt_ps(_mm_loadu_ps(node->minX + at), qMaxX));
        const __m128 y = _mm_or_ps(_mm_cmpgt_ps(qMinY, _mm_loadu_ps(node->maxY + at)),
                                   _mm_cmpgt_ps(_mm_loadu_ps(node->minY + at), qMaxY));
        return static_cast<uint32_t>(_mm_movemask_ps(_mm_or_ps(x, y)));
    };
    static_assert(RTREE_MAX_ENTRIES == 6, "two groups of four cover the entries");
    return ~(apart(0) | (apart(2) << 2)) & live;
#else
    uint32_t mask = 0;
    for (int32_t i = 0; i < RTREE_MAX_ENTRIES; ++i)
        mask |= static_cast<uint32_t>(!(q.minX > node->maxX[i] || node->minX[i] > q.maxX || q.minY > node->maxY[i] ||
                                        node->minY[i] > q.maxY))
                << i;
    return mask & live;
#endif
}

constexpr int32_t kWarmFromLevel = RTREE_LARGE_FROM_LEVEL;

// Starts fetching the lines of an instance that a collision test reads.
inline void WarmInstance(const CInstance* instance) {
    __builtin_prefetch(Instance_HotLine(instance));
    __builtin_prefetch(&instance->i_bbox);
    __builtin_prefetch(&instance->i_maskindex);
}

inline int32_t LowestBit(uint32_t mask) { return __builtin_ctz(mask); }

// Moves the last entry into the freed slot.
inline void Disconnect(RTreeNode* node, int32_t i) {
    const int32_t last = node->count - 1;
    node->minX[i] = node->minX[last];
    node->minY[i] = node->minY[last];
    node->maxX[i] = node->maxX[last];
    node->maxY[i] = node->maxY[last];
    node->ref[i] = node->ref[last];
    --node->count;
}

}  // namespace

// ---------------------------------------------------------------------------
// Node pool

namespace {
uint32_t s_treeSerial = 0;
}  // namespace

RTree::RTree() : m_serial(++s_treeSerial) {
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
        m_pool.freeList = node->parent;
    } else {
        static_assert(alignof(RTreeNode) == 64 && sizeof(RTreeNode) == 192, "nodes fill three cache lines");
        if (m_pool.blockCount == 0 || m_pool.usedInLast == m_pool.nodesPerBlock) {
            auto** blocks = static_cast<void**>(
                MM_REALLOC(m_pool.blocks, sizeof(void*) * static_cast<size_t>(m_pool.blockCount + 1)));
            m_pool.blocks = blocks;
            blocks[m_pool.blockCount++] =
                MM_ALLOC(sizeof(RTreeNode) * static_cast<size_t>(m_pool.nodesPerBlock) + alignof(RTreeNode));
            m_pool.usedInLast = 0;
        }
        const auto base = reinterpret_cast<uintptr_t>(m_pool.blocks[m_pool.blockCount - 1]);
        auto* first = reinterpret_cast<RTreeNode*>((base + alignof(RTreeNode) - 1) & ~(alignof(RTreeNode) - 1));
        node = first + m_pool.usedInLast++;
    }
    std::memset(static_cast<void*>(node), 0, sizeof(RTreeNode));
    node->level = -1;
    return node;
}

void RTree::FreeNode(RTreeNode* node) {
    // A freed node reads as an empty node that is no leaf.
    node->count = 0;
    node->level = -1;
    node->parent = m_pool.freeList;
    m_pool.freeList = node;
}

// Adds an entry at the end of the node; a child learns its parent and the
// hook its instance's leaf (unless the entry was in this node already).
void RTree::Append(RTreeNode* node, const RTreeBranch& branch, bool moved) {
    const int32_t i = node->count++;
    node->SetRect(i, branch.rect);
    if (node->level > 0) {
        node->ref[i].child = branch.child;
        if (moved) branch.child->parent = node;
    } else {
        node->ref[i].data = branch.data;
        if (m_placed && moved) m_placed(branch.data, node, m_serial);
    }
}

RTreeRect RTree::RootCover() const {
    return m_root->count > 0 ? Cover(m_root) : RTreeRect{0.0f, 0.0f, 0.0f, 0.0f};
}

// ---------------------------------------------------------------------------
// Insertion and the split

void RTree::Insert(const RTreeBranch& branch, int32_t level) {
    const RTreeRect& r = branch.rect;
    if (!(r.minX == r.minX && r.minY == r.minY && r.maxX == r.maxX && r.maxY == r.maxY)) m_unordered = true;
    RTreeNode* newNode = nullptr;
    if (!InsertRec(m_root, branch, level, &newNode, 0)) return;
    RTreeNode* root = NewNode();
    root->level = m_root->level + 1;
    Append(root, RTreeBranch{Cover(m_root), m_root, nullptr});
    Append(root, RTreeBranch{Cover(newNode), newNode, nullptr});
    m_root = root;
}

bool RTree::InsertRec(RTreeNode* node, const RTreeBranch& branch, int32_t level, RTreeNode** newNode,
                      int32_t depth) {
    m_path[depth] = node;
    if (node->level > level) {
        // The entry whose box grows least, then the smaller box, then the earlier.
        float area[RTREE_MAX_ENTRIES], increase[RTREE_MAX_ENTRIES];
        const RTreeRect& b = branch.rect;
        for (int32_t i = 0; i < RTREE_MAX_ENTRIES; ++i) {
            const float w = node->maxX[i] - node->minX[i], h = node->maxY[i] - node->minY[i];
            const float uw = (node->maxX[i] > b.maxX ? node->maxX[i] : b.maxX) -
                             (node->minX[i] < b.minX ? node->minX[i] : b.minX);
            const float uh = (node->maxY[i] > b.maxY ? node->maxY[i] : b.maxY) -
                             (node->minY[i] < b.minY ? node->minY[i] : b.minY);
            area[i] = w * h;
            increase[i] = uw * uh - area[i];
        }
        int32_t best = 0;
        for (int32_t i = 1; i < node->count; ++i)
            if (increase[i] < increase[best] || (increase[i] == increase[best] && area[i] < area[best])) best = i;
        RTreeNode* split = nullptr;
        RTreeNode* child = node->ref[best].child;
        if (!InsertRec(child, branch, level, &split, depth + 1)) {
            node->SetRect(best, Union(node->Rect(best), b));
            return false;
        }
        node->SetRect(best, Cover(child));
        return AddBranch(node, RTreeBranch{Cover(split), split, nullptr}, newNode);
    }
    if (node->level == 0)
        for (int32_t k = 0; k < 3; ++k) node->above[k] = depth >= k + 2 ? m_path[depth - k - 2] : nullptr;
    return AddBranch(node, branch, newNode);
}

bool RTree::AddBranch(RTreeNode* node, const RTreeBranch& branch, RTreeNode** newNode) {
    if (node->count < RTREE_MAX_ENTRIES) {
        Append(node, branch);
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
    std::memcpy(other->above, node->above, sizeof(node->above));
    node->count = 0;
    for (int32_t i = 0; i < kTotal; ++i)
        Append(group[i] == 0 ? node : other, buffer[i], group[i] != 0 || i == RTREE_MAX_ENTRIES);
    *newNode = other;
}

// ---------------------------------------------------------------------------
// Searches

int RTree::Search(RTreeNode* node, const RTreeRect& rect, int32_t* count, RTreeCallback callback, void* context) {
    // The tree does not change during a walk: the overlapping entries are
    // known before any of them is visited.
    uint32_t mask = OverlapMask(node, rect);
    if (node->level > 0) {
        for (uint32_t m = mask & (mask - 1); m; m &= m - 1) __builtin_prefetch(node->ref[LowestBit(m)].child);
        for (; mask; mask &= mask - 1)
            if (!Search(node->ref[LowestBit(mask)].child, rect, count, callback, context)) return 0;
        return 1;
    }
    for (; mask; mask &= mask - 1) {
        ++*count;
        if (callback && !callback(node->ref[LowestBit(mask)].data, context)) return 0;
    }
    return 1;
}

int RTree::SearchLine(RTreeNode* node, float x0, float y0, float dx, float dy, int32_t* count,
                      RTreeCallback callback, void* context) {
    const float x1 = x0 + dx;
    for (int32_t i = 0; i < node->count; ++i) {
        const RTreeRect r = node->Rect(i);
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
            if (!SearchLine(node->ref[i].child, x0, y0, dx, dy, count, callback, context)) return 0;
        } else {
            ++*count;
            if (callback && !callback(node->ref[i].data, context)) return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Removal

bool RTree::RemoveRec(RTreeNode* node, const RTreeRect& rect, CInstance* instance, RTreeNode** reinsert,
                      int32_t* reinsertCount) {
    if (node->level > 0) {
        for (uint32_t mask = OverlapMask(node, rect); mask; mask &= mask - 1) {
            const int32_t i = LowestBit(mask);
            RTreeNode* child = node->ref[i].child;
            if (!RemoveRec(child, rect, instance, reinsert, reinsertCount)) continue;
            if (child->count >= RTREE_MIN_FILL) {
                node->SetRect(i, Cover(child));
            } else {
                reinsert[(*reinsertCount)++] = child;
                Disconnect(node, i);
            }
            return true;
        }
        return false;
    }
    for (int32_t i = 0; i < node->count; ++i)
        if (node->ref[i].data == instance) {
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
    Reinsert(reinsert, reinsertCount);
    return true;
}

// The walk from the leaf up does what the walk down does on the way back:
// the entry's path is the same, the instance having one entry.
bool RTree::RemoveFromLeaf(RTreeNode* leaf, CInstance* instance) {
    if (leaf->level != 0 || leaf->count < 0 || leaf->count > RTREE_MAX_ENTRIES) return false;
    int32_t at = 0;
    while (at < leaf->count && leaf->ref[at].data != instance) ++at;
    if (at == leaf->count) return false;
    if (m_root->level >= kWarmFromLevel) {
        // A query mostly follows a move and meets the entries near the moved
        // one: start reading their instances now, while the tree is updated.
        const RTreeRect r = leaf->Rect(at);
        const float w = r.maxX - r.minX, h = r.maxY - r.minY;
        const uint32_t near = OverlapMask(leaf, RTreeRect{r.minX - w, r.minY - h, r.maxX + w, r.maxY + h});
        for (uint32_t m = near & ~(1u << at); m; m &= m - 1) WarmInstance(leaf->ref[LowestBit(m)].data);
    }
    // An insertion follows most removals, and a moved entry's new path
    // mostly runs through its old leaf's ancestors: fetch them together
    // rather than one after another on the way down.
    for (const RTreeNode* up : {leaf->parent, leaf->above[0], leaf->above[1], leaf->above[2]})
        if (up) RTree_Prefetch(up);
    RTreeNode* reinsert[64];
    int32_t reinsertCount = 0;
    // A parent's entry holds its child's cover, so once a node keeps its
    // entries and its cover every box above it stays as it is: the walk
    // stops there without reading the parent (unless a box with NaN ever
    // entered the tree, whose unions depend on their order).
    RTreeRect before = Cover(leaf);
    Disconnect(leaf, at);
    for (RTreeNode* node = leaf; RTreeNode* parent = node->parent; node = parent) {
        if (node->count >= RTREE_MIN_FILL) {
            const RTreeRect after = Cover(node);
            if (!m_unordered && after.minX == before.minX && after.minY == before.minY &&
                after.maxX == before.maxX && after.maxY == before.maxY)
                break;
            int32_t i = 0;
            while (parent->ref[i].child != node) ++i;
            before = Cover(parent);
            parent->SetRect(i, after);
        } else {
            int32_t i = 0;
            while (parent->ref[i].child != node) ++i;
            before = Cover(parent);
            reinsert[reinsertCount++] = node;
            Disconnect(parent, i);
        }
    }
    Reinsert(reinsert, reinsertCount);
    return true;
}

// Entries of the dissolved nodes go back in (the list's front, the node
// dissolved last, is the highest one); a root left with one child gives way
// to it.
void RTree::Reinsert(RTreeNode* const* reinsert, int32_t count) {
    for (int32_t n = count - 1; n >= 0; --n) {
        RTreeNode* node = reinsert[n];
        for (int32_t i = 0; i < node->count; ++i) Insert(node->branch[i], node->level);
        FreeNode(node);
    }
    if (m_root->count == 1 && m_root->level > 0) {
        RTreeNode* old = m_root;
        m_root = old->ref[0].child;
        m_root->parent = nullptr;
        FreeNode(old);
    }
}
