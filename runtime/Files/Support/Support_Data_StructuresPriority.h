// Priority queues: pairs of a value and a priority in two parallel arrays in
// storage order. Every query answers as a linear scan with the value
// comparison would; a removed pair's place is filled with the last pair.
// Minimum and maximum queries on a queue of more than a few pairs read a
// tournament tree over the storage positions instead of scanning, whenever
// that gives the scan's answer (see BestIndex).
#pragma once
#include "Support/Support_Data_StructuresRegistry.h"
#include <cstdint>

class CDS_Priority {
public:
    CDS_Priority() = default;
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    // Appends the pair; both arrays grow by 16 cells, or by half once that is
    // more, when full.
    void Add(const RValue* value, const RValue* priority);
    // The first pair whose value equals gets the new priority; else nothing.
    void ChangePriority(const RValue* value, const RValue* priority);
    // The priority cell of the first pair whose value equals, or null.
    RValue* FindPriority(const RValue* value) const;
    // Removes the first pair whose value equals; else nothing.
    void DeleteValue(const RValue* value);
    // Moves the value of the pair with the lowest (highest) priority into
    // result and removes the pair; the number 0 when empty. Among equal
    // priorities the first in storage order wins.
    void DeleteMin(RValue* result);
    void DeleteMax(RValue* result);
    // The value cell of that pair, or null when empty.
    RValue* FindMin() const;
    RValue* FindMax() const;
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Releases every pair, frees both arrays and detaches the wrapper.
    void Clear();
    // Takes the source's pairs; a null source clears.
    void Copy(const CDS_Priority* source);
    void MarkValues(CObjectBase* wrapper) const;
    // The text form (a new MemoryManager block the caller frees) and the
    // rebuilding from one: false, the content kept, for a text of another
    // kind or a damaged one (then `problem` says what was wrong).
    void WriteToString(char** out) const;
    bool ReadFromString(const char* text, bool legacy, const char** problem = nullptr);

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    RValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    RValue* m_priorities = nullptr;
    CDS_CollectorWrapper* m_wrapper = nullptr;

    // A tournament tree node: the lowest and highest finite number priority
    // below it with the lowest storage position holding each, the nearest
    // distinct values beyond them, and how many priorities below it are not
    // finite numbers.
    struct TreeNode {
        double m_min, m_nextMin, m_max, m_nextMax;
        int32_t m_minAt, m_maxAt, m_others;
    };

private:
    // The tree, heap-ordered from node 1, leaves from node m_treeLeaves; null
    // until a query needs it.
    TreeNode* m_tree = nullptr;
    int32_t m_treeLeaves = 0;
    void TreeBuild();
    void TreeDrop();
    // Refreshes the leaf of storage position index and the nodes above it.
    void TreeUpdate(int32_t index);
    TreeNode TreeLeaf(int32_t index) const;

    int32_t BestIndex(bool lowest) const;
    int32_t IndexOf(const RValue* value) const;
    // Releases pair i and moves the last pair into its place.
    void RemoveAt(int32_t index);
};
