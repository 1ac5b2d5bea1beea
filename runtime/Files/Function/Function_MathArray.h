// Array access and shape built-ins (array_get, array_set and their forms,
// array_create, array_copy, array_push, array_insert, array_delete, ...). The
// range rule they share, the array records' length and the direct entries
// compiled code calls are declared with the array values (Code/Code_MainArray.h).
#pragma once
#include <cstdint>

struct RValue;
struct RValueArray;
class CInstance;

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
