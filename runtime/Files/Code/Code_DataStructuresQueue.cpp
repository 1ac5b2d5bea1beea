// Stacks and queues.
#include "Support/Support_Data_StructuresQueue.h"

#include "Instance/Instance_GC.h"

#include <cstring>

namespace {

// Moves a cell's value (and its reference) into result, leaving the number 0.
void MoveOut(RValue* result, RValue* cell) {
    // The result's old value is released first. The cell is then copied bit for bit without taking
    // a new reference, and zeroing it leaves the reference with one owner.
    RValue_Free(result);
    *result = *cell;
    DS_ZeroCell(cell);
}

// The destination takes the source's array of `capacity` cells, each copied
// with its own reference; the cells past the new size are released first.
bool CopyCells(RValue** cells, int32_t* capacity, const RValue* source, int32_t sourceCapacity,
               CDS_CollectorWrapper* wrapper) {
    // On failure the callers return before touching their counts.
    if (!DS_ResizeCells(cells, *capacity, sourceCapacity)) return false;
    *capacity = sourceCapacity;
    DS_StoreScope scope(wrapper, wrapper != nullptr);
    for (int32_t i = 0; i < sourceCapacity; ++i) {
        RValue_Free(&(*cells)[i]);
        RValue_Copy(&(*cells)[i], &source[i]);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Stack

CDS_Stack::~CDS_Stack() { Clear(); }

void CDS_Stack::Push(const RValue* value) {
    if (m_count >= m_capacity) {
        // If the array cannot grow, the value is not pushed and the stack stays as it was.
        if (!DS_ResizeCells(&m_values, m_capacity, static_cast<int64_t>(m_count) + 16)) return;
        m_capacity = m_count + 16;
    }
    DS_WrapperFor(&m_wrapper, DS_KIND_STACK, this, value);
    DS_StoreCell(&m_values[m_count], value, m_wrapper);
    ++m_count;
}

void CDS_Stack::Pop(RValue* result) {
    if (m_count == 0) {
        RValue_Free(result);
        RValue_SetUndefined(result);
        return;
    }
    // The count drops first, so it now names the top cell. MoveOut leaves that cell as the number
    // 0, ready for the next Push.
    --m_count;
    MoveOut(result, &m_values[m_count]);
}

void CDS_Stack::Clear() {
    // Cells past m_count need no release, since Pop has already moved their values out.
    for (int32_t i = 0; i < m_count; ++i) RValue_Free(&m_values[i]);
    MM_FREE(m_values);
    m_values = nullptr;
    m_count = m_capacity = 0;
    DS_DetachWrapper(&m_wrapper);
}

void CDS_Stack::Copy(const CDS_Stack* source) {
    if (!source) {
        Clear();
        return;
    }
    // A stack copied onto itself stays as it is.
    if (source == this) return;
    // The source has a wrapper when one of its values needed it, so the copies need one here too,
    // before CopyCells opens its store scope.
    if (source->m_wrapper) DS_EnsureWrapper(&m_wrapper, DS_KIND_STACK, this);
    if (!CopyCells(&m_values, &m_capacity, source->m_values, source->m_capacity, m_wrapper)) return;
    m_count = source->m_count;
}

void CDS_Stack::MarkValues(CObjectBase* wrapper) const {
    for (int32_t i = 0; i < m_count; ++i) GC_MarkValue(&m_values[i], wrapper);
}

// ---------------------------------------------------------------------------
// Queue

CDS_Queue::~CDS_Queue() {
    for (int32_t i = 0; i < m_capacity; ++i) RValue_Free(&m_values[i]);
    MM_FREE(m_values);
    m_values = nullptr;
    m_end = m_head = m_capacity = 0;
    DS_DetachWrapper(&m_wrapper);
}

void CDS_Queue::Enqueue(const RValue* value) {
    if (m_end >= m_capacity) {
        // Growth counts from m_end, not from the number of waiting values: slots in front of
        // m_head are reused only after Dequeue has shifted the rest down.
        if (!DS_ResizeCells(&m_values, m_capacity, static_cast<int64_t>(m_end) + 16)) return;
        m_capacity = m_end + 16;
    }
    DS_WrapperFor(&m_wrapper, DS_KIND_QUEUE, this, value);
    DS_StoreCell(&m_values[m_end], value, m_wrapper);
    ++m_end;
}

void CDS_Queue::Dequeue(RValue* result) {
    // Equal head and end mean empty, at whatever slot they meet; the result becomes undefined.
    if (m_head == m_end) {
        RValue_Free(result);
        RValue_SetUndefined(result);
        return;
    }
    int32_t h = m_head;
    MoveOut(result, &m_values[h]);
    m_head = h + 1;
    // Shifts the rest down once at least 17 slots are spent and they make up about half of those
    // used. No more cells move than were dequeued since the last shift, so the cost per value
    // stays constant. With m_end 40 and h 20, slots 21 to 39 move to 0 to 18, and m_end becomes
    // 19.
    if (h >= 16 && h >= m_end / 2) {
        int32_t remaining = m_end - (h + 1);
        if (remaining > 0)
            std::memmove(&m_values[0], &m_values[h + 1], static_cast<size_t>(remaining) * sizeof(RValue));
        // The moved cells' old places still hold the same bits. They are zeroed, not freed,
        // because the references went along with the move.
        for (int32_t i = remaining; i < m_end; ++i) DS_ZeroCell(&m_values[i]);
        m_end = remaining;
        m_head = 0;
    }
}

void CDS_Queue::Clear() {
    m_end = m_head = 0;
    // Every slot must be released here: with the capacity set to 0 below, neither the destructor
    // nor a resize would visit these cells again.
    for (int32_t i = 0; i < m_capacity; ++i) DS_ReleaseCell(&m_values[i]);
    // The block stays allocated; the next enqueue resizes it from here.
    m_capacity = 0;
    DS_DetachWrapper(&m_wrapper);
}

void CDS_Queue::Copy(const CDS_Queue* source) {
    if (!source) {
        Clear();
        return;
    }
    // A queue copied onto itself stays as it is.
    if (source == this) return;
    if (source->m_wrapper) DS_EnsureWrapper(&m_wrapper, DS_KIND_QUEUE, this);
    if (!CopyCells(&m_values, &m_capacity, source->m_values, source->m_capacity, m_wrapper)) return;
    // Head and end are taken over unchanged because CopyCells keeps each value at its source slot,
    // spent slots included.
    m_end = source->m_end;
    m_head = source->m_head;
}

void CDS_Queue::MarkValues(CObjectBase* wrapper) const {
    // Slots before m_head hold nothing to mark, as Dequeue has moved their values out.
    for (int32_t i = m_head; i < m_end; ++i) GC_MarkValue(&m_values[i], wrapper);
}
