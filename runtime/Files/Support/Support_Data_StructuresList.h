// Lists: growable arrays of values addressed by position from 0. A cell can be
// marked as holding a nested map or list, which then goes with the list.
#pragma once
#include "Support/Support_Data_StructuresRegistry.h"
#include <cstdint>

class CDS_List {
public:
    CDS_List();
    // Releases whatever is left; destroying a list runs Clear first.
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    // Appends a copy; the array grows by the larger of 16 and capacity / 8.
    void Add(const RValue* value);
    // Inserts before the position when 0 <= position <= count; else nothing.
    void Insert(int32_t position, const RValue* value);
    // Sets the cell, extending the list past its end with zeros. A negative
    // position is the runtime error "DS_LIST index is negative (%d)\n". With
    // out, the cell's old value (marks cut) is copied into it.
    void Set(int32_t position, const RValue* value, RValue* out);
    // Replaces the cell, or the runtime error
    // "ds_list_replace :: Trying to access an out-of-bounds index [| %d]".
    void Replace(int32_t position, const RValue* value);
    // Removes the cell when 0 <= position < count; else nothing.
    void Delete(int32_t position);
    // First position whose value compares equal (data-structure precision), or -1.
    int32_t FindIndex(const RValue* value) const;
    // The cell when 0 <= position < count, else null.
    RValue* Get(int32_t position) const;
    // Sorts the cells (not stable) by the value comparison, ascending or not.
    void Sort(bool ascending);
    // 8 x count swaps of two cells drawn with the random generator.
    void Shuffle();
    // Destroys marked nested structures and empties the list; the collector
    // wrapper stays (the destructor detaches it). Without reuse (the list is
    // deleted next) the released cells are not cleared.
    void Clear(bool reuse = true);
    // Takes the source's cells (marks included); a null source clears.
    void Copy(const CDS_List* source);
    // Sets a mark on the cell (DS_MARK_MAP or DS_MARK_LIST) and records the
    // structure it names. False, with nothing changed, when the position is
    // outside the list.
    bool MarkCell(int32_t position, uint32_t mark);
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Marks every value for the collector, as held by the wrapper.
    void MarkValues(CObjectBase* wrapper) const;
    // The text form (a new MemoryManager block the caller frees) and the
    // rebuilding from one: false, the content kept, for a text of another
    // kind or a damaged one (then `problem` says what was wrong).
    void WriteToString(char** out) const;
    bool ReadFromString(const char* text, bool legacy, const char** problem = nullptr);

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    // Cells from m_count on hold the number 0.
    RValue* m_values = nullptr;
    uint32_t m_destroyStamp = 0;
    CDS_CollectorWrapper* m_wrapper = nullptr;
    // Identity, the structures its marks stand for, and a guard set while
    // Clear runs (a structure being cleared is never destroyed from inside).
    uint64_t m_serial;
    DS_NestedLinks m_nested;
    bool m_clearing = false;

private:
    // Grows the array to `capacity` cells; false when that is too many.
    bool Reserve(int64_t capacity);
};
