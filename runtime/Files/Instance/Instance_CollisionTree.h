// The collision tree: a two-dimensional R-tree (quadratic split, at most 6
// and at least 2 entries a node) over the bounding boxes of the instances
// that take part in collisions, with nodes from a pool of 1024-node blocks.
#pragma once
#include <cstddef>
#include <cstdint>

class CInstance;

struct RTreeRect {
    float minX, minY, maxX, maxY;
};

struct RTreeNode;

// One entry of a node: a child in an internal node, an instance in a leaf.
struct RTreeBranch {
    RTreeRect rect;
    RTreeNode* child;
    CInstance* data;
};

constexpr int32_t RTREE_MAX_ENTRIES = 6;
constexpr int32_t RTREE_MIN_FILL = 2;
// From this root level on (some thousands of entries) the tree and its
// instances outgrow the caches, and fetching them ahead pays; below it they
// are cached and the fetches only cost.
constexpr int32_t RTREE_LARGE_FROM_LEVEL = 5;

// A node keeps its entries' boxes by coordinate, in the node's first two
// cache lines, so that a walk tests all of them together; the children (or
// instances) follow in the third.
struct alignas(64) RTreeNode {
    int32_t count;
    int32_t level;  // 0 leaf; -1 fresh from the pool
    float minX[RTREE_MAX_ENTRIES];
    float minY[RTREE_MAX_ENTRIES];
    float maxX[RTREE_MAX_ENTRIES];
    float maxY[RTREE_MAX_ENTRIES];
    union Ref {
        RTreeNode* child;  // internal nodes
        CInstance* data;   // leaves
    } ref[RTREE_MAX_ENTRIES];
    RTreeNode* parent;  // null at the root; the next free node while pooled
    // In a leaf: the nodes two, three and four levels above it when an
    // insertion last reached it (read only to start fetching them, so they
    // may be out of date, or null).
    RTreeNode* above[3];

    RTreeRect Rect(int32_t i) const { return RTreeRect{minX[i], minY[i], maxX[i], maxY[i]}; }
    void SetRect(int32_t i, const RTreeRect& r) {
        minX[i] = r.minX;
        minY[i] = r.minY;
        maxX[i] = r.maxX;
        maxY[i] = r.maxY;
    }

    // Entry i as a branch: node->branch[i] (read only).
    struct Branches {
        RTreeBranch operator[](int32_t i) const;
    };
    Branches branch;
};

inline RTreeBranch RTreeNode::Branches::operator[](int32_t i) const {
    const auto* node =
        reinterpret_cast<const RTreeNode*>(reinterpret_cast<const char*>(this) - offsetof(RTreeNode, branch));
    return node->level > 0 ? RTreeBranch{node->Rect(i), node->ref[i].child, nullptr}
                           : RTreeBranch{node->Rect(i), nullptr, node->ref[i].data};
}

// The node allocator of one tree. Blocks are returned only with the tree.
struct RTreeNodePool {
    int32_t nodesPerBlock = 1024;
    void** blocks = nullptr;  // as allocated; the nodes start at the next 64-byte boundary
    int32_t blockCount = 0;
    int32_t usedInLast = 0;
    RTreeNode* freeList = nullptr;  // linked through the nodes' parent field
};

// Continue with nonzero, stop with 0.
using RTreeCallback = int (*)(CInstance* instance, void* context);
// Told the leaf of every entry placed in a leaf, with the tree's serial.
using RTreePlacedHook = void (*)(CInstance* instance, RTreeNode* leaf, uint32_t serial);

class RTree {
public:
    // A pool with its first block and an empty leaf root.
    RTree();
    // Frees every block, without walking the tree.
    virtual ~RTree();
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    // Inserts the entry at a level (0 for instances); the root grows when it splits.
    void Insert(const RTreeBranch& branch, int32_t level);
    // 1 when the walk completed, 0 when a callback stopped it. `count` grows
    // once for every overlapping leaf entry, before its callback runs;
    // without a callback the walk only counts. Touching rectangles overlap.
    int Search(RTreeNode* node, const RTreeRect& rect, int32_t* count, RTreeCallback callback, void* context);
    // The same for the segment from (x0, y0) with extent (dx, dy), dx >= 0;
    // boxes count one unit wider and taller at their maximum sides.
    int SearchLine(RTreeNode* node, float x0, float y0, float dx, float dy, int32_t* count, RTreeCallback callback,
                   void* context);
    // True when the instance's entry was found under a rectangle overlapping
    // `rect` and removed.
    bool Remove(const RTreeRect& rect, CInstance* instance);
    // The same removal for an entry known to sit in `leaf` (as the placed
    // hook reported): false, with nothing changed, when it is not there.
    bool RemoveFromLeaf(RTreeNode* leaf, CInstance* instance);
    void SetPlacedHook(RTreePlacedHook hook) { m_placed = hook; }
    // Differs between any two trees made by one process.
    uint32_t Serial() const { return m_serial; }
    // The cover of the root's entries.
    RTreeRect RootCover() const;

    RTreeNode* Root() const { return m_root; }

private:
    RTreeNode* NewNode();
    void FreeNode(RTreeNode* node);
    bool InsertRec(RTreeNode* node, const RTreeBranch& branch, int32_t level, RTreeNode** newNode, int32_t depth);
    bool AddBranch(RTreeNode* node, const RTreeBranch& branch, RTreeNode** newNode);
    void SplitNode(RTreeNode* node, const RTreeBranch& branch, RTreeNode** newNode);
    bool RemoveRec(RTreeNode* node, const RTreeRect& rect, CInstance* instance, RTreeNode** reinsert,
                   int32_t* reinsertCount);

    void Append(RTreeNode* node, const RTreeBranch& branch, bool moved = true);
    void Reinsert(RTreeNode* const* reinsert, int32_t count);

    RTreeNodePool m_pool;
    RTreeNode* m_root = nullptr;
    RTreePlacedHook m_placed = nullptr;
    // The nodes an insertion walks through, from the root.
    RTreeNode* m_path[64];
    uint32_t m_serial;
    // Set once a box with NaN entered: covers then depend on the order of
    // their unions, and removal walks to the root.
    bool m_unordered = false;
};

// Starts fetching a node's three cache lines.
inline void RTree_Prefetch(const RTreeNode* node) {
    const auto* bytes = reinterpret_cast<const char*>(node);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + 128);
}

// The rectangle of an instance box, minima and maxima sorted.
inline RTreeRect RTree_Normalise(float left, float top, float right, float bottom) {
    return RTreeRect{left < right ? left : right, top < bottom ? top : bottom, left < right ? right : left,
                     top < bottom ? bottom : top};
}
