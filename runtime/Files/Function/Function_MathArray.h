// Array access and shape built-ins (array_get, array_set and their forms,
// array_create, array_copy, array_push, array_insert, array_delete, ...), the
// range rule shared by every built-in that takes an offset and a length, and
// the direct entries compiled code calls.
#pragma once
#include <cstdint>

struct RValue;
struct RValueArray;
class CInstance;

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

void F_ArrayLength(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayLength2D(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayHeight2D(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySetPre(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySetPost(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayGet2D(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySet2D(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySet2DPre(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySet2DPost(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayEquals(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayCopy(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayResize(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayPush(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayPop(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayShift(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayInsert(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayDelete(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayFirst(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayLast(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayReverse(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayReverseExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayConcat(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySetOwner(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Rows of the Math registrar, each group at its place in the registrar's order:
// array_length ... array_delete.
void Function_MathArray_RegisterAccess();
// array_first, array_last.
void Function_MathArray_RegisterFirstLast();
// array_reverse, array_reverse_ext, array_concat.
void Function_MathArray_RegisterReverseConcat();
// @@array_set_owner@@.
void Function_MathArray_RegisterOwner();
