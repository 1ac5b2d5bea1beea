// Priority queues.
#include "Support/Support_Data_StructuresPriority.h"

#include "Instance/Instance_GC.h"
#include "Support/Support_Data_Structures.h"

// Keeps value and priority pairs unsorted in two parallel arrays, where cell i of one belongs to
// cell i of the other. Adding appends at the end, so the cost falls on lookups: BestIndex scans
// the priorities for an extreme and IndexOf scans the values for a match, and the public
// operations build on the position these return. Cells from m_count up to each capacity hold the
// number 0, which lets Clear and Copy walk whole arrays. The collector wrapper is made once a
// stored value or priority needs it.
CDS_Priority::~CDS_Priority() { Clear(); }

void CDS_Priority::Add(const RValue* value, const RValue* priority) {
    if (m_count >= m_valueCapacity || m_count >= m_priorityCapacity) {
        // Each capacity is recorded right after its own resize, so if the second resize fails,
        // both still describe their arrays and the pair is simply not added.
        int64_t capacity = static_cast<int64_t>(m_count) + 16;
        if (!DS_ResizeCells(&m_values, m_valueCapacity, capacity)) return;
        m_valueCapacity = static_cast<int32_t>(capacity);
        if (!DS_ResizeCells(&m_priorities, m_priorityCapacity, capacity)) return;
        m_priorityCapacity = static_cast<int32_t>(capacity);
    }
    // The wrapper must exist before the stores below, which pass it as the write-barrier context.
    DS_WrapperFor(&m_wrapper, DS_KIND_PRIORITY, this, value);
    DS_WrapperFor(&m_wrapper, DS_KIND_PRIORITY, this, priority);
    DS_StoreCell(&m_values[m_count], value, m_wrapper);
    DS_StoreCell(&m_priorities[m_count], priority, m_wrapper);
    ++m_count;
}

int32_t CDS_Priority::IndexOf(const RValue* value) const {
    for (int32_t i = 0; i < m_count; ++i)
        if (RValue_Compare(&m_values[i], value, false, DS_Precision) == 0) return i;
    return -1;
}

// Strict comparisons keep the earliest of equal priorities: for 5, 2, 2 the lowest is index 1.
int32_t CDS_Priority::BestIndex(bool lowest) const {
    if (m_count == 0) return -1;
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i) {
        int32_t order = RValue_Compare(&m_priorities[i], &m_priorities[best], false, DS_Precision);
        // An unordered pair (-2) counts as lower, never as higher.
        if (lowest ? order < 0 : order > 0) best = i;
    }
    return best;
}

void CDS_Priority::RemoveAt(int32_t index) {
    int32_t last = m_count - 1;
    RValue_Free(&m_values[index]);
    RValue_Free(&m_priorities[index]);
    // The last pair moves bitwise, so ownership moves with it and its old cells are zeroed without
    // a release. With 3 pairs, removing index 0 puts pair 2 there and leaves a count of 2, so
    // storage order changes.
    m_values[index] = m_values[last];
    m_priorities[index] = m_priorities[last];
    DS_ZeroCell(&m_values[last]);
    DS_ZeroCell(&m_priorities[last]);
    m_count = last;
}

void CDS_Priority::ChangePriority(const RValue* value, const RValue* priority) {
    int32_t index = IndexOf(value);
    if (index < 0) return;
    RValue_Free(&m_priorities[index]);
    DS_WrapperFor(&m_wrapper, DS_KIND_PRIORITY, this, priority);
    DS_StoreCell(&m_priorities[index], priority, m_wrapper);
}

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
    SetZero(result);
    int32_t best = BestIndex(true);
    if (best < 0) return;
    // The result takes its own reference before RemoveAt releases the cell.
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

// The pointer leads into the array itself, so adding, removing or clearing can invalidate it.
RValue* CDS_Priority::FindMin() const {
    int32_t best = BestIndex(true);
    return best < 0 ? nullptr : &m_values[best];
}

RValue* CDS_Priority::FindMax() const {
    int32_t best = BestIndex(false);
    return best < 0 ? nullptr : &m_values[best];
}

void CDS_Priority::Clear() {
    for (int32_t i = 0; i < m_valueCapacity; ++i) RValue_Free(&m_values[i]);
    for (int32_t i = 0; i < m_priorityCapacity; ++i) RValue_Free(&m_priorities[i]);
    MM_FREE(m_values);
    MM_FREE(m_priorities);
    m_values = m_priorities = nullptr;
    m_count = m_valueCapacity = m_priorityCapacity = 0;
    DS_DetachWrapper(&m_wrapper);
}

void CDS_Priority::Copy(const CDS_Priority* source) {
    if (!source) {
        Clear();
        return;
    }
    // A priority queue copied onto itself stays as it is.
    if (source == this) return;
    // Made before the scope below, which takes the wrapper as context for the copies.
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
    // Stopping at m_count is enough, since the spare cells hold only numbers.
    for (int32_t i = 0; i < m_count; ++i) {
        GC_MarkValue(&m_values[i], wrapper);
        GC_MarkValue(&m_priorities[i], wrapper);
    }
}
