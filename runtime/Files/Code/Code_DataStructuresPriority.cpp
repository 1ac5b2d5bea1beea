// Priority queues.
#include "Support/Support_Data_StructuresPriority.h"

#include "Instance/Instance_GC.h"
#include "Support/Support_Data_Structures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Queues this small are scanned: the tree would not pay for itself.
constexpr int32_t kTreeMinimum = 32;
// Stands for "no value yet": any finite priority beats it as a minimum and beats its negative as a
// maximum, so Join needs no special case for empty leaves.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

using TreeNode = CDS_Priority::TreeNode;

// Joins two neighbouring subtrees, the left one holding the lower positions,
// so on equal values the left side's position is kept.
TreeNode Join(const TreeNode& l, const TreeNode& r) {
    TreeNode n;
    if (l.m_min <= r.m_min) {
        n.m_min = l.m_min;
        n.m_minAt = l.m_minAt;
    } else {
        n.m_min = r.m_min;
        n.m_minAt = r.m_minAt;
    }
    // The next minimum is the nearest value strictly above the minimum, so repeats of the minimum
    // do not count. On a tie both sides' next values compete: minimum 3 with next 5 and minimum 3
    // with next 4 give 4. Otherwise the losing side's minimum competes: minimum 2 with next 6
    // against minimum 4 gives 4.
    if (l.m_min == r.m_min) n.m_nextMin = std::fmin(l.m_nextMin, r.m_nextMin);
    else if (l.m_min < r.m_min) n.m_nextMin = std::fmin(l.m_nextMin, r.m_min);
    else n.m_nextMin = std::fmin(r.m_nextMin, l.m_min);
    if (l.m_max >= r.m_max) {
        n.m_max = l.m_max;
        n.m_maxAt = l.m_maxAt;
    } else {
        n.m_max = r.m_max;
        n.m_maxAt = r.m_maxAt;
    }
    // The mirror of the minimum: maximum 9 with next 6 against maximum 8 gives 9 with next 8.
    if (l.m_max == r.m_max) n.m_nextMax = std::fmax(l.m_nextMax, r.m_nextMax);
    else if (l.m_max > r.m_max) n.m_nextMax = std::fmax(l.m_nextMax, r.m_max);
    else n.m_nextMax = std::fmax(r.m_nextMax, l.m_max);
    n.m_others = l.m_others + r.m_others;
    return n;
}

}  // namespace

// Reads the live arrays, so m_count and the priority cell must already be up to date when a leaf
// is computed.
CDS_Priority::TreeNode CDS_Priority::TreeLeaf(int32_t index) const {
    // A position past the end gets the neutral leaf: it wins no comparison against a finite value,
    // names no position and adds nothing to m_others.
    TreeNode leaf{kInfinity, kInfinity, -kInfinity, -kInfinity, -1, -1, 0};
    if (index >= m_count) return leaf;
    const RValue& priority = m_priorities[index];
    uint32_t kind = KindOf(priority);
    // NaN, infinities and other kinds are only counted in m_others. One such entry makes the
    // root's count nonzero, and BestIndex then scans instead of trusting the tree.
    if ((kind == KIND_NUMBER || kind == KIND_BOOL) && std::isfinite(priority.val)) {
        leaf.m_min = leaf.m_max = priority.val;
        leaf.m_minAt = leaf.m_maxAt = index;
    } else {
        leaf.m_others = 1;
    }
    return leaf;
}

void CDS_Priority::TreeBuild() {
    // At least twice as many leaves as entries, in a power of two, so the queue can grow for a
    // while before the tree is outgrown: 32 entries get 64 leaves, 100 get 256.
    int32_t leaves = 64;
    while (leaves < m_count * 2) leaves *= 2;
    auto* tree = static_cast<TreeNode*>(MM_ALLOC(static_cast<size_t>(leaves) * 2 * sizeof(TreeNode)));
    // Without room for the tree the queries scan.
    if (!tree) return;
    m_tree = tree;
    m_treeLeaves = leaves;
    for (int32_t i = 0; i < leaves; ++i) m_tree[leaves + i] = TreeLeaf(i);
    // Heap layout: node 1 is the root, node n has children 2n and 2n + 1, and entry i sits at
    // leaves + i. Going downwards in n means both children are ready before their parent; node 0
    // is not used.
    for (int32_t n = leaves - 1; n >= 1; --n) m_tree[n] = Join(m_tree[2 * n], m_tree[2 * n + 1]);
}

void CDS_Priority::TreeDrop() {
    MM_FREE(m_tree);
    m_tree = nullptr;
    m_treeLeaves = 0;
}

// Must run after every change to a position, once the cell and m_count are final. Without a tree
// there is nothing to keep in step, since TreeBuild reads everything afresh.
void CDS_Priority::TreeUpdate(int32_t index) {
    if (!m_tree) return;
    if (index >= m_treeLeaves) {
        // Outgrown: built again, larger, by the next query.
        TreeDrop();
        return;
    }
    int32_t n = m_treeLeaves + index;
    m_tree[n] = TreeLeaf(index);
    // Only the ancestors of the leaf change. With 64 leaves, entry 5 is node 69, and nodes 34, 17,
    // 8, 4, 2 and 1 are joined again.
    for (n /= 2; n >= 1; n /= 2) m_tree[n] = Join(m_tree[2 * n], m_tree[2 * n + 1]);
}

CDS_Priority::~CDS_Priority() { Clear(); }

void CDS_Priority::Add(const RValue* value, const RValue* priority) {
    if (m_count >= m_valueCapacity || m_count >= m_priorityCapacity) {
        // 16 more cells, or half as many again once that is more: every growth
        // copies both arrays, so fixed steps would make filling quadratic.
        int64_t capacity = static_cast<int64_t>(m_count) + std::max<int64_t>(16, m_count / 2);
        // The two capacities are recorded separately because the second resize can fail after the
        // first succeeded. The next Add then asks for the same capacity, and the values array,
        // already that large, is left alone.
        if (!DS_ResizeCells(&m_values, m_valueCapacity, capacity)) return;
        m_valueCapacity = static_cast<int32_t>(capacity);
        if (!DS_ResizeCells(&m_priorities, m_priorityCapacity, capacity)) return;
        m_priorityCapacity = static_cast<int32_t>(capacity);
    }
    // The wrapper has to exist before the cells are stored, because DS_StoreCell is handed
    // m_wrapper.
    DS_WrapperFor(&m_wrapper, DS_KIND_PRIORITY, this, value);
    DS_WrapperFor(&m_wrapper, DS_KIND_PRIORITY, this, priority);
    DS_StoreCell(&m_values[m_count], value, m_wrapper);
    DS_StoreCell(&m_priorities[m_count], priority, m_wrapper);
    ++m_count;
    TreeUpdate(m_count - 1);
}

// A linear search in which numbers match within DS_Precision. When a value was added twice, the
// lowest position is found, so the methods that look up by value act on that entry alone.
int32_t CDS_Priority::IndexOf(const RValue* value) const {
    for (int32_t i = 0; i < m_count; ++i)
        if (RValue_Compare(&m_values[i], value, false, DS_Precision) == 0) return i;
    return -1;
}

int32_t CDS_Priority::BestIndex(bool lowest) const {
    if (m_count == 0) return -1;
    if (m_count >= kTreeMinimum) {
        // The tree is a cache built by the first query that wants it, so this const method can
        // write to the queue.
        if (!m_tree) const_cast<CDS_Priority*>(this)->TreeBuild();
        // The scan below keeps its pair until one compares beyond it by more
        // than the precision. When every priority is a finite number and the
        // nearest value to the extreme one lies beyond twice the precision,
        // the scan can only end on the first position holding the extreme
        // value, which the tree names. Otherwise the scan answers.
        if (m_tree && m_tree[1].m_others == 0) {
            const TreeNode& root = m_tree[1];
            // Say the precision is 0.5 and the priorities start 3.4, 3 with all the others far
            // above. The scan stays on position 0, as 3 is not lower by more than 0.5, while the
            // tree would name position 1. The gap 0.4 is not above 1.0, so the scan decides.
            double margin = 2.0 * DS_Precision;
            if (lowest ? root.m_nextMin - root.m_min > margin : root.m_max - root.m_nextMax > margin)
                return lowest ? root.m_minAt : root.m_maxAt;
        }
    }
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i) {
        int32_t order = RValue_Compare(&m_priorities[i], &m_priorities[best], false, DS_Precision);
        // An unordered pair (-2) counts as lower, never as higher.
        if (lowest ? order < 0 : order > 0) best = i;
    }
    return best;
}

// The last entry fills the hole, so positions are not insertion order: removing B from A, B, C, D
// leaves A, D, C. The index must be that of a live entry.
void CDS_Priority::RemoveAt(int32_t index) {
    int32_t last = m_count - 1;
    RValue_Free(&m_values[index]);
    RValue_Free(&m_priorities[index]);
    m_values[index] = m_values[last];
    m_priorities[index] = m_priorities[last];
    // The references now belong to the cells at index, so the old cells are overwritten without
    // being freed. When index is the last position, this clears the cells just freed.
    DS_ZeroCell(&m_values[last]);
    DS_ZeroCell(&m_priorities[last]);
    m_count = last;
    // Both leaves changed, and m_count is lowered first so that the leaf for the old last position
    // comes out empty.
    TreeUpdate(index);
    TreeUpdate(last);
}

void CDS_Priority::ChangePriority(const RValue* value, const RValue* priority) {
    int32_t index = IndexOf(value);
    if (index < 0) return;
    RValue_Free(&m_priorities[index]);
    DS_WrapperFor(&m_wrapper, DS_KIND_PRIORITY, this, priority);
    DS_StoreCell(&m_priorities[index], priority, m_wrapper);
    TreeUpdate(index);
}

// The pointer leads into the priority array itself, so adding, removing or clearing can make it
// stale. Null means the value was not found.
RValue* CDS_Priority::FindPriority(const RValue* value) const {
    int32_t index = IndexOf(value);
    return index < 0 ? nullptr : &m_priorities[index];
}

void CDS_Priority::DeleteValue(const RValue* value) {
    int32_t index = IndexOf(value);
    if (index >= 0) RemoveAt(index);
}

namespace {

void SetZero(RValue* result) {
    RValue_Free(result);
    DS_ZeroCell(result);
}

}  // namespace

void CDS_Priority::DeleteMin(RValue* result) {
    // On an empty queue the result therefore stays the number 0.
    SetZero(result);
    int32_t best = BestIndex(true);
    if (best < 0) return;
    // Copied out before RemoveAt frees the cell.
    DS_CopyOut(result, &m_values[best]);
    RemoveAt(best);
}

void CDS_Priority::DeleteMax(RValue* result) {
    SetZero(result);
    int32_t best = BestIndex(false);
    if (best < 0) return;
    DS_CopyOut(result, &m_values[best]);
    RemoveAt(best);
}

RValue* CDS_Priority::FindMin() const {
    int32_t best = BestIndex(true);
    return best < 0 ? nullptr : &m_values[best];
}

RValue* CDS_Priority::FindMax() const {
    int32_t best = BestIndex(false);
    return best < 0 ? nullptr : &m_values[best];
}

void CDS_Priority::Clear() {
    // Walks the whole capacity, not just the live entries, because Copy fills the spare cells as
    // well.
    for (int32_t i = 0; i < m_valueCapacity; ++i) RValue_Free(&m_values[i]);
    for (int32_t i = 0; i < m_priorityCapacity; ++i) RValue_Free(&m_priorities[i]);
    MM_FREE(m_values);
    MM_FREE(m_priorities);
    m_values = m_priorities = nullptr;
    m_count = m_valueCapacity = m_priorityCapacity = 0;
    DS_DetachWrapper(&m_wrapper);
    TreeDrop();
}

void CDS_Priority::Copy(const CDS_Priority* source) {
    if (!source) {
        Clear();
        return;
    }
    // A priority queue copied onto itself stays as it is.
    if (source == this) return;
    // The tree describes the old priorities; the next query on a large enough queue builds a new
    // one.
    TreeDrop();
    // Done before the copying so that the scope below has a wrapper to make current.
    if (source->m_wrapper) DS_EnsureWrapper(&m_wrapper, DS_KIND_PRIORITY, this);
    if (!DS_ResizeCells(&m_values, m_valueCapacity, source->m_valueCapacity)) return;
    m_valueCapacity = source->m_valueCapacity;
    if (!DS_ResizeCells(&m_priorities, m_priorityCapacity, source->m_priorityCapacity)) return;
    m_priorityCapacity = source->m_priorityCapacity;
    m_count = source->m_count;
    DS_StoreScope scope(m_wrapper, m_wrapper != nullptr);
    for (int32_t i = 0; i < m_valueCapacity; ++i) {
        RValue_Free(&m_values[i]);
        RValue_Copy(&m_values[i], &source->m_values[i]);
    }
    for (int32_t i = 0; i < m_priorityCapacity; ++i) {
        RValue_Free(&m_priorities[i]);
        RValue_Copy(&m_priorities[i], &source->m_priorities[i]);
    }
}

void CDS_Priority::MarkValues(CObjectBase* wrapper) const {
    // Priorities can hold collected values too, so both arrays are marked.
    for (int32_t i = 0; i < m_count; ++i) {
        GC_MarkValue(&m_values[i], wrapper);
        GC_MarkValue(&m_priorities[i], wrapper);
    }
}
