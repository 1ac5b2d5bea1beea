// Script arrays: the record an array value points at. The record is owned by
// its collected holder object (RValueArrayHolder, Instance/Instance_Object.h).
#pragma once
#include <cstdint>

class CObjectBase;
struct RValue;

struct RValueArray {
    // The collected RValueArrayHolder object that owns this record.
    CObjectBase* m_pHolder;
    // The element vector (capacity * 16 bytes), null when empty.
    RValue* m_pArray;
    // Copy-on-write owner stamp; 0 = none.
    int64_t m_owner;
    // Values holding the array (kept only while copy-on-write is on).
    int32_t m_refCount;
    // Bit 0: immutable.
    uint32_t m_flags;
    // Number of elements.
    int32_t m_length;
    // Cells allocated in the element vector, at least the length. Cells from
    // the length up to the capacity are kept cleared (the number 0), so growth
    // into them needs no clearing; whatever shortens an array clears them.
    int32_t m_capacity = 0;
};

// Flag bits of an array record.
constexpr uint32_t ARRAY_FLAG_IMMUTABLE = 1u << 0;

// The longest array there can be: its element vector's byte size must fit the
// allocator's 32-bit block length. Writes past it are refused as bad indexes.
constexpr int32_t ARRAY_MAX_LENGTH = 0x0FFFFFFF;

// Left by an element access with a bad index for the caller to report
// ("Variable Index [%d] out of range [%d] ...").
struct ArrayIndexError {
    uint8_t m_set;
    int32_t m_index;
    int32_t m_secondIndex;  // 0
    int32_t m_length;       // 0 when the value was not an array
    int32_t m_last;         // -1
};
extern ArrayIndexError g_ArrayIndexError;
// The outer array's holder when RValue_ArrayGet last handed out an element
// for a chained write; null after a plain read.
extern CObjectBase* g_pArrayElementHolder;

// A new empty array with its holder; counted once while copy-on-write is on.
RValueArray* RValueArray_Create();
// A new array of count elements (0x7FFFFFFF: the source's whole length) copied
// from source element first on, stamped with owner; cells outside the source
// stay 0. With copy-on-write on, the source loses the caller's count.
RValueArray* RValueArray_CopyRange(RValueArray* source, int64_t owner, int32_t first, int32_t count);

// Makes value a new array of the given numbers, owned by the current owner.
void RValue_SetRealArray(RValue* value, int32_t count, const double* values);
// The result becomes a new array of n reals (unowned, filled from the first).
void RValue_CreateRealArray(RValue* result, int32_t n, const double* values);
// Appends a copy of the value to an array value; anything else is left alone.
void RValue_ArrayPush(RValue* array, const RValue* value);

// Makes value an array that the current owner may write at index (cloning or
// creating it) and returns the cell, or null for a bad index.
RValue* RValue_PrepareArrayWrite(RValue* value, int32_t index);
// The same, then the array's holder is pushed on the collector's context
// stack; the caller stores into the cell and pops one entry.
RValue* RValue_PrepareArrayWritePush(RValue* value, int32_t index);
// target[index] = source, or the whole value for ARRAY_INDEX_WHOLE.
void RValue_ArraySet(RValue* target, const RValue* source, CObjectBase* self, int32_t index);
// The element store on an array value that is already prepared.
void RValueArray_SetElement(RValue* value, const RValue* source, CObjectBase* self, int32_t index);
// result = value[index] (or the whole value for ARRAY_INDEX_WHOLE); with
// create, result instead points at the element for a chained write (grow:
// the array may grow to reach it). False, result 0 and the pending index
// error for an index outside the array.
bool RValue_ArrayGet(RValue* result, RValue* value, CObjectBase* self, int32_t index, bool create, bool grow);
// The interpreter's element access of a plain value, each doing exactly
// what RValue_ArrayGet and RValue_ArraySet do in that case and refusing
// (null, false: nothing changed) everything else for the general path.
// The element of an array value at an index inside it, when it holds a
// value with no reference that is set (the read's stamps done).
const RValue* RValueArray_PlainElement(RValue* value, int32_t index);
// value[index] = source for a source and an old element holding no
// reference, into an array value the running owner may write in place
// (growing it when the index lies past its end).
bool RValueArray_StorePlain(RValue* value, const RValue* source, int32_t index);
// The element cell; errors for a non-array or an index outside the array.
RValue* RValue_GetArrayElement(RValue* value, int32_t index);
// The element cell, or null with no error for a non-array or a bad index
// (an unset value is an error).
RValue* RValueArray_ElementPtr(RValue* value, int32_t index);

// The elements a range covers: count elements from start, stepping by step
// (+1, or -1 for a negative length, which walks backwards from start).
struct ArrayRange {
    int32_t start;
    int32_t count;
    int32_t step;
};
// The range rule over `length` elements. Offset: from the start when >= 0,
// from the end when < 0 (-1 is the last element). Count: at most what lies
// between the start and the end in the walk's direction. Reals are truncated
// toward zero, NaN reads as 0. The walk never leaves 0 to length - 1: an
// offset at or beyond the end with a negative length starts at the last element.
ArrayRange Array_GetRange(int32_t length, double offset, double count);
// The range rule with the offset read from argument `offsetIndex` (default 0)
// and the count from the next argument (default the length), each with
// QBGetReal and only when passed.
ArrayRange Array_ReadRange(int argc, RValue* args, int offsetIndex, int32_t length);

// A new array of `length` elements (the number 0), stamped with the current owner.
RValueArray* Array_New(int32_t length);
// Makes the result an array value holding the record (whose count it takes).
void Array_SetResult(RValue& result, RValueArray* array);
// Sets the length. A negative length counts as 0. Cells past the new length are
// released and the storage shrinks to the new length; growth adds cells
// holding the number 0.
void RValueArray_SetLength(RValueArray* array, int32_t length);

// Direct entries of compiled code.
// array_get with the create flag given directly; a first argument that is not
// an array (after following a reference) gives undefined instead of an error.
void array_get_Direct(RValue* result, RValue* array, int32_t index, bool create);
// array_set without an argument count.
void array_set_Direct(RValue* array, int32_t index, const RValue* value);
