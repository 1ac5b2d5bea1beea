// Stacks (last in, first out) and queues (first in, first out), each one
// growable array of values.
#pragma once
#include "Support/Support_Data_StructuresRegistry.h"
#include <cstdint>

class CDS_Stack {
public:
    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    // Pushes a copy; the array grows by 16 cells when full.
    void Push(const RValue* value);
    // Moves the top value into result (released first); undefined when empty.
    void Pop(RValue* result);
    // The top cell, or null when empty.
    RValue* Top() const { return m_count > 0 ? &m_values[m_count - 1] : nullptr; }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Releases every value, frees the array and detaches the wrapper.
    void Clear();
    // Takes the source's cells; a null source clears.
    void Copy(const CDS_Stack* source);
    void MarkValues(CObjectBase* wrapper) const;
    // The text form (a new MemoryManager block the caller frees) and the
    // rebuilding from one: false, the content kept, for a text of another
    // kind or a damaged one (then `problem` says what was wrong).
    void WriteToString(char** out) const;
    bool ReadFromString(const char* text, bool legacy, const char** problem = nullptr);

    // The top is cell m_count - 1; cells from m_count on hold the number 0.
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_values = nullptr;
    CDS_CollectorWrapper* m_wrapper = nullptr;
};

class CDS_Queue {
public:
    CDS_Queue() = default;
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    // Enqueues a copy at the end; the array grows by 16 cells when full.
    void Enqueue(const RValue* value);
    // Moves the head value into result (released first); undefined when
    // empty. Once at least 16 and at least half of the cells up to the end
    // have been consumed, the rest moves back to the front.
    void Dequeue(RValue* result);
    RValue* Head() const { return m_head < m_end ? &m_values[m_head] : nullptr; }
    RValue* Tail() const { return m_head < m_end ? &m_values[m_end - 1] : nullptr; }
    int32_t Size() const { return m_end - m_head; }
    bool Empty() const { return m_head == m_end; }
    // Releases every value and detaches the wrapper; the block stays for reuse.
    void Clear();
    // Takes the source's whole array, positions included; a null source clears.
    void Copy(const CDS_Queue* source);
    void MarkValues(CObjectBase* wrapper) const;
    // The text form (a new MemoryManager block the caller frees) and the
    // rebuilding from one: false, the content kept, for a text of another
    // kind or a damaged one (then `problem` says what was wrong).
    void WriteToString(char** out) const;
    bool ReadFromString(const char* text, bool legacy, const char** problem = nullptr);

    // Cells m_head to m_end - 1 are queued; 0 <= head <= end <= capacity.
    int32_t m_end = 0;
    int32_t m_head = 0;
    int32_t m_capacity = 0;
    RValue* m_values = nullptr;
    CDS_CollectorWrapper* m_wrapper = nullptr;
};
