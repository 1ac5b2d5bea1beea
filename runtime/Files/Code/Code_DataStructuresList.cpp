// Lists.
#include "Support/Support_Data_StructuresList.h"

#include "Base/VM_ExecError.h"
#include "Base/Random.h"
#include "Instance/Instance_GC.h"
#include "Support/Support_Data_Structures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

// The sort's direction and a runtime error raised inside the comparison:
// qsort is left with "equal" answers and the error is raised again after it.
int32_t g_SortDirection = 1;
bool g_SortFailed = false;
std::exception_ptr g_SortError;

int SortCompare(const void* a, const void* b) {
    if (g_SortFailed) return 0;
    try {
        return RValue_Compare(static_cast<const RValue*>(a), static_cast<const RValue*>(b), false, DS_Precision) *
               g_SortDirection;
    } catch (...) {
        g_SortError = std::current_exception();
        g_SortFailed = true;
        return 0;
    }
}

}  // namespace

CDS_List::CDS_List() : m_serial(DS_NextSerial()) {}

CDS_List::~CDS_List() {
    for (int32_t i = 0; i < m_count; ++i) RValue_Free(&m_values[i]);
    MM_FREE(m_values);
    m_values = nullptr;
    m_count = m_capacity = 0;
    DS_DetachWrapper(&m_wrapper);
    DS_NestedLinks_Free(&m_nested);
}

bool CDS_List::Reserve(int64_t capacity) {
    if (!DS_ResizeCells(&m_values, m_capacity, capacity)) return false;
    m_capacity = static_cast<int32_t>(capacity);
    return true;
}

void CDS_List::Add(const RValue* value) {
    if (m_count >= m_capacity && !Reserve(static_cast<int64_t>(m_capacity) + std::max(16, m_capacity / 8))) return;
    DS_WrapperFor(&m_wrapper, DS_KIND_LIST, this, value);
    DS_StoreCell(&m_values[m_count], value, m_wrapper);
    ++m_count;
}

void CDS_List::Insert(int32_t position, const RValue* value) {
    if (position < 0 || position > m_count) return;
    if (m_count >= m_capacity && !Reserve(static_cast<int64_t>(m_count) + 16)) return;
    DS_WrapperFor(&m_wrapper, DS_KIND_LIST, this, value);
    std::memmove(&m_values[position + 1], &m_values[position],
                 static_cast<size_t>(m_count - position) * sizeof(RValue));
    RValue* cell = &m_values[position];
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = KIND_UNSET;
    DS_StoreCell(cell, value, m_wrapper);
    ++m_count;
}

void CDS_List::Set(int32_t position, const RValue* value, RValue* out) {
    if (position < 0) {
        RuntimeError_Printf("DS_LIST index is negative (%d)\n", position);
        return;
    }
    int64_t count = std::max<int64_t>(m_count, static_cast<int64_t>(position) + 1);
    if (count >= m_capacity && !Reserve(count + 16)) return;
    m_count = static_cast<int32_t>(count);
    RValue* cell = &m_values[position];
    if (out) DS_CopyOut(out, cell);
    RValue_Free(cell);
    DS_WrapperFor(&m_wrapper, DS_KIND_LIST, this, value);
    DS_StoreCell(cell, value, m_wrapper);
}

void CDS_List::Replace(int32_t position, const RValue* value) {
    if (position < 0 || position >= m_count) {
        RuntimeError_Printf("ds_list_replace :: Trying to access an out-of-bounds index [| %d]", position);
        return;
    }
    RValue* cell = &m_values[position];
    DS_ReleaseCell(cell);
    DS_WrapperFor(&m_wrapper, DS_KIND_LIST, this, value);
    DS_StoreCell(cell, value, m_wrapper);
}

void CDS_List::Delete(int32_t position) {
    if (position < 0 || position >= m_count) return;
    RValue_Free(&m_values[position]);
    std::memmove(&m_values[position], &m_values[position + 1],
                 static_cast<size_t>(m_count - position - 1) * sizeof(RValue));
    DS_ZeroCell(&m_values[m_count - 1]);
    --m_count;
}

int32_t CDS_List::FindIndex(const RValue* value) const {
    for (int32_t i = 0; i < m_count; ++i)
        if (RValue_Compare(&m_values[i], value, false, DS_Precision) == 0) return i;
    return -1;
}

RValue* CDS_List::Get(int32_t position) const {
    return (position >= 0 && position < m_count) ? &m_values[position] : nullptr;
}

void CDS_List::Sort(bool ascending) {
    if (m_count < 2) return;
    g_SortDirection = ascending ? 1 : -1;
    g_SortFailed = false;
    g_SortError = nullptr;
    std::qsort(m_values, static_cast<size_t>(m_count), sizeof(RValue), SortCompare);
    if (g_SortFailed) {
        std::exception_ptr error = g_SortError;
        g_SortError = nullptr;
        g_SortFailed = false;
        std::rethrow_exception(error);
    }
}

void CDS_List::Shuffle() {
    int64_t swaps = static_cast<int64_t>(m_count) * 8;
    for (int64_t i = 0; i < swaps; ++i) {
        uint32_t a = Random_Int(m_count);
        uint32_t b = Random_Int(m_count);
        std::swap(m_values[a], m_values[b]);
    }
}

void CDS_List::Clear(bool reuse) {
    DS_LockGuard lock;
    DS_FlagScope clearing(&m_clearing);
    // Cells holding nothing are left for the zeroing below, and a list that
    // is deleted next is not written at all; a clear stopped by an error
    // still leaves every cell before the failing one undefined.
    int32_t i = 0;
    try {
        for (; i < m_count; ++i) {
            RValue* cell = &m_values[i];
            if (cell->kind & DS_MARKS) {
                DS_DestroyNested(&m_nested, cell);
                DS_ReleaseCell(cell);
            } else if (KindIsOwning(cell->kind)) {
                DS_ReleaseCell(cell);
            }
        }
    } catch (...) {
        for (int32_t j = 0; j < i; ++j) RValue_SetUndefined(&m_values[j]);
        throw;
    }
    // (cells from the count on hold 0 already)
    if (reuse)
        for (int32_t j = 0; j < m_count; ++j) DS_ZeroCell(&m_values[j]);
    m_count = 0;
    // The wrapper stays until the list is destroyed: a list emptied every
    // step and filled again with structs would otherwise make a new managed
    // object each step. Empty, it marks nothing.
    DS_NestedLinks_Clear(&m_nested);
}

void CDS_List::Copy(const CDS_List* source) {
    if (!source) {
        Clear();
        return;
    }
    // A list copied onto itself stays as it is.
    if (source == this) return;
    if (!Reserve(source->m_capacity)) return;
    m_count = source->m_count;
    if (source->m_wrapper) DS_EnsureWrapper(&m_wrapper, DS_KIND_LIST, this);
    DS_StoreScope scope(m_wrapper, m_wrapper != nullptr);
    for (int32_t i = 0; i < m_capacity; ++i) {
        RValue_Free(&m_values[i]);
        RValue_Copy(&m_values[i], &source->m_values[i]);
    }
    DS_NestedLinks_Copy(&m_nested, &source->m_nested);
}

bool CDS_List::MarkCell(int32_t position, uint32_t mark) {
    RValue* cell = Get(position);
    if (!cell) return false;
    // A mark may nest the list inside itself: clearing skips a structure
    // already being cleared and the destroy stamps let each go once.
    cell->kind |= mark;
    DS_NestedLinks_Record(&m_nested, cell);
    return true;
}

void CDS_List::MarkValues(CObjectBase* wrapper) const {
    for (int32_t i = 0; i < m_count; ++i) GC_MarkValue(&m_values[i], wrapper);
}
