// Array access and shape built-ins. Every built-in that changes an array
// changes the record it was given, in place; arrays built or extended by
// several writes are sized once, and removals shrink the storage right away.
#include "Function/Function_MathArray.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArith.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Base/Function_Result.h"
#include "Base/VM_ExecError.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "MemoryManager.h"
#include "Support/Support_Data_Structures.h"

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Records

inline void SetZero(RValue* cell) {
    // Writes the whole record without releasing what was there. It is meant for cells whose value
    // has already been released or moved elsewhere; on a live cell the reference it holds would be
    // lost.
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = KIND_NUMBER;
}

// A copy of the cell in the result (references taken).
inline void SetCopy(RValue& result, const RValue* cell) {
    RValue saved = *cell;
    RValue_Free(&result);
    RValue_Copy(&result, &saved);
}

inline CObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<CObjectBase*>(instance); }

// Stores land in the array's holder as far as the collector is concerned.
struct HolderScope {
    // The holder stays pushed until the scope closes, on early returns too. Copying is deleted
    // because each copy would pop once more than was pushed.
    explicit HolderScope(RValueArray* array) { GCContext_Push(array->m_pHolder); }
    ~HolderScope() { GCContext_Pop(1); }
    HolderScope(const HolderScope&) = delete;
    HolderScope& operator=(const HolderScope&) = delete;
};

// The current array owner set to the array's own stamp for the duration of
// its writes, so that what is written goes into the array itself.
struct OwnerScope {
    // The member initialiser runs before the constructor body, so the old owner is saved before
    // the line below replaces it. Scopes can nest, as each one puts back the value it found.
    int64_t saved = g_CurrentArrayOwner;
    explicit OwnerScope(int64_t owner) { g_CurrentArrayOwner = owner; }
    ~OwnerScope() { g_CurrentArrayOwner = saved; }
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;
};

// Resizes the element vector to exactly `length` cells (none when 0); new
// cells are the number 0. Existing cells are moved, not released.
void SetStorage(RValueArray* array, int32_t length) {
    // Before shrinking, callers must have released the cells being cut off, because the
    // reallocation drops them without a call to RValue_Free. RemoveBlock and RValueArray_SetLength
    // both do this first.
    if (length == array->m_capacity) return;
    if (length == 0) {
        MM_FREE(array->m_pArray);
        array->m_pArray = nullptr;
        array->m_capacity = 0;
        return;
    }
    // The block may move, so an RValue pointer into the array taken before a resize must not be
    // used after it. Storage is sized exactly with no spare room, which means that each change of
    // length can move it.
    auto* cells = static_cast<RValue*>(MM_REALLOC(array->m_pArray, static_cast<size_t>(length) * sizeof(RValue)));
    if (length > array->m_capacity)
        std::memset(static_cast<void*>(cells + array->m_capacity), 0,
                    static_cast<size_t>(length - array->m_capacity) * sizeof(RValue));
    // The capacity is updated last because the fill above starts at the old one. Going from 3 to 5
    // cells clears cells 3 and 4 and leaves 0 to 2 alone.
    array->m_pArray = cells;
    array->m_capacity = length;
}

// False, after raising the allocator's failure, when an array cannot be that long.
bool LengthFits(double length) {
    // Lengths arrive as double so that a sum such as old length plus new cells cannot wrap round
    // in 32 bits before it is tested here.
    if (length <= ARRAY_MAX_LENGTH) return true;
    RuntimeError_Printf("Memory allocation failed: Attempting to allocate %llu bytes\n",
                        static_cast<unsigned long long>(length) * sizeof(RValue));
    return false;
}

// Grows the array to at least `length` cells of the number 0.
bool GrowTo(RValueArray* array, double length) {
    // A request at or below the current length counts as success and changes nothing, so this
    // never shortens an array. On false the array is as it was, and the error has already been
    // raised.
    if (length <= array->m_length) return true;
    if (!LengthFits(length)) return false;
    RValueArray_SetLength(array, static_cast<int32_t>(length));
    return true;
}

// Removes `count` cells from `first` on: they are released, the cells behind
// them move down, and the storage shrinks to the new length.
void RemoveBlock(RValueArray* array, int32_t first, int32_t count) {
    // The caller guarantees that first + count stays within the length. Zero and negative counts
    // end here, which lets array_delete pass on an empty block without a test of its own.
    if (count <= 0) return;
    int32_t length = array->m_length;
    for (int32_t i = first; i < first + count; ++i) {
        RValue_Free(&array->m_pArray[i]);
        SetZero(&array->m_pArray[i]);
    }
    // With length 5, first 1 and count 2, cells 3 and 4 move down to 1 and 2. The move is bitwise,
    // so no reference is taken or released.
    std::memmove(static_cast<void*>(array->m_pArray + first), array->m_pArray + first + count,
                 static_cast<size_t>(length - first - count) * sizeof(RValue));
    // After the move the tail still holds the same bits as the cells that were shifted down.
    // Clearing it leaves one owner for each reference before the storage is cut.
    for (int32_t i = length - count; i < length; ++i) SetZero(&array->m_pArray[i]);
    array->m_length = length - count;
    SetStorage(array, array->m_length);
}

inline int32_t Truncate(double d) {
    // Converting a double that is NaN or out of range to int32_t is undefined in C++, so those
    // cases are settled first: NaN gives 0 and larger values stop at the integer limits. Fractions
    // are cut towards zero.
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// The start of the range rule: from the start for o >= 0, from the end for o < 0.
int32_t RangeStart(int32_t length, double offset) {
    if (std::isnan(offset)) offset = 0;
    // With length 5, an offset of -2 gives 3, -7 gives 0 and 9 gives 5. The result can equal the
    // length, one past the last element, and callers have to allow for that.
    double start = offset >= 0 ? std::fmin(offset, length) : std::fmax(offset + length, 0.0);
    return Truncate(start);
}

// Follows a pointer argument to the value cell it points at.
inline RValue* Follow(RValue* value) {
    // Only one level is followed. A null pointer value is returned as it is and then fails the
    // array checks of the callers.
    if (KindOf(*value) == KIND_PTR && value->ptr) return static_cast<RValue*>(value->ptr);
    return value;
}

inline bool IsArray(const RValue* value) { return KindOf(*value) == KIND_ARRAY && value->pArray; }
// Whether argument `index` is an array value (after its getter has reported it when not).
inline bool ArgIsArray(int argc, const RValue* args, int index) {
    // A null pArray still counts as an array here, unlike in IsArray. Callers that pass this test
    // therefore treat a null array as one of length 0.
    return index < argc && KindOf(args[index]) == KIND_ARRAY;
}
inline int32_t LengthOf(const RValue* value) { return IsArray(value) ? value->pArray->m_length : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Range rule and records

ArrayRange Array_GetRange(int32_t length, double offset, double count) {
    if (length < 0) length = 0;
    if (std::isnan(count)) count = 0;
    ArrayRange range;
    range.start = RangeStart(length, offset);
    range.step = count >= 0 ? 1 : -1;
    // Forward, the count is limited to the cells from start to the end: length 5, offset 3 and
    // count 10 give 2. Backward, it is limited to start + 1, the cells from start down to index 0.
    double n = count >= 0 ? std::fmin(count, static_cast<double>(length) - range.start)
                          : std::fmin(-count, static_cast<double>(range.start) + 1);
    range.count = Truncate(n);
    if (range.count < 0) range.count = 0;
    // A backward walk from one past the end starts at the last element instead.
    if (range.step < 0 && range.start >= length) {
        // With length 5, offset 9 and count -10, start is 5 and the count 6; this turns them into
        // start 4 and count 5, walking 4 down to 0. On an empty array start becomes -1 with a
        // count of 0, so start must not be used unless count is above 0.
        range.start = length - 1;
        if (range.count > length) range.count = length;
    }
    return range;
}

ArrayRange Array_ReadRange(int argc, RValue* args, int offsetIndex, int32_t length) {
    double offset = argc > offsetIndex ? QBGetReal(argc, args, offsetIndex) : 0.0;
    // A missing count defaults to the full length and is then clamped by the range rule. An offset
    // of 2 alone on 5 elements therefore covers the last 3, and no range arguments at all cover
    // the whole array.
    double count = argc > offsetIndex + 1 ? QBGetReal(argc, args, offsetIndex + 1) : static_cast<double>(length);
    return Array_GetRange(length, offset, count);
}

RValueArray* Array_New(int32_t length) {
    RValueArray* array = RValueArray_Create();
    // The new array is stamped with the owner current at this moment, which array_set_owner or an
    // OwnerScope may have set.
    array->m_owner = g_CurrentArrayOwner;
    // If the length is refused, the array is still returned, but empty. A caller about to write
    // cells has to compare m_length with what it asked for, or check the length beforehand.
    if (length > 0 && LengthFits(length)) RValueArray_SetLength(array, length);
    return array;
}

void Array_SetResult(RValue& result, RValueArray* array) {
    // The old value of the result is released before it is overwritten. The array is handed over
    // as it stands, and no reference is added here.
    RValue_Free(&result);
    result.pArray = array;
    result.flags = 0;
    result.kind = KIND_ARRAY;
}

void RValueArray_SetLength(RValueArray* array, int32_t length) {
    if (length < 0) length = 0;
    // A refused length raises the error and leaves the array unchanged, so callers that go on to
    // write new cells must test the length first, as GrowTo does.
    if (!LengthFits(length)) return;
    int32_t old = array->m_length;
    if (length == old) return;
    if (length < old) {
        // The cells that fall away are released while they are still part of the storage, since
        // SetStorage would drop them without doing so.
        for (int32_t i = length; i < old; ++i) {
            RValue_Free(&array->m_pArray[i]);
            RValue_SetUndefined(&array->m_pArray[i]);
        }
    }
    SetStorage(array, length);
    array->m_length = length;
}

// ---------------------------------------------------------------------------
// Lengths

void F_ArrayLength(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Anything that is not an array gives 0 without an error. A pointer argument is not followed
    // here, in contrast to the element access built-ins.
    Result_SetReal(result, argc > 0 && args[0].kind == KIND_ARRAY ? LengthOf(&args[0]) : 0);
}

void F_ArrayLength2D(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double length = 0;
    if (argc > 0 && IsArray(&args[0])) {
        int32_t n = QBGetInt32(argc, args, 1);
        RValueArray* array = args[0].pArray;
        // The result stays 0 when the row index is out of range or the row is not an array;
        // neither raises an error.
        if (n >= 0 && n < array->m_length) length = LengthOf(&array->m_pArray[n]);
    }
    Result_SetReal(result, length);
}

void F_ArrayHeight2D(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, argc == 1 ? LengthOf(&args[0]) : 0);
}

// ---------------------------------------------------------------------------
// Element access

namespace {

// The element read takes index 0x80000000 as "the whole value"; a script's
// index never means that, so it is out of range like any other negative one.
constexpr int32_t kWholeValueIndex = INT32_MIN;

void Get(RValue& result, CInstance* self, RValue* array, int32_t index, bool create) {
    // The special index is caught before the read, which would otherwise succeed and hand back the
    // whole array as if it were an element.
    if (index == kWholeValueIndex || !RValue_ArrayGet(&result, array, AsObject(self), index, create, false))
        RuntimeError_Printf("array_get :: Index [%d] out of range [%d]", index, LengthOf(array));
}

// Stores into the array record itself (no copy-on-write copy); a negative
// index, or one no array can reach, raises the index message with the index
// and the length.
bool Store(RValue* array, int32_t index, const RValue* value, CInstance* self, const char* indexMessage) {
    // RValueArray_SetElement reports a bad index only through this flag. It is cleared first
    // because a flag left set by an earlier failure would make a good store look like a bad one.
    g_ArrayIndexError.m_set = 0;
    RValueArray_SetElement(array, value, AsObject(self), index);
    if (!g_ArrayIndexError.m_set) return true;
    RuntimeError_Printf(indexMessage, index, LengthOf(array));
    return false;
}

constexpr const char* kSetIndex = "array_set :: variable Index [%d] out of range [%d]";
constexpr const char* kSetPreIndex = "array_set_pre :: variable Index [%d] out of range [%d]";
constexpr const char* kSetPostIndex = "array_set_post :: variable Index [%d] out of range [%d]";

}  // namespace

void array_get_Direct(RValue* result, RValue* array, int32_t index, bool create) {
    RValue* value = Follow(array);
    if (KindOf(*value) != KIND_ARRAY) {
        // Reading from something that is not an array gives undefined here, whereas array_get
        // raises an error and array_set_Direct does too.
        RValue_Free(result);
        RValue_SetUndefined(result);
        return;
    }
    Get(*result, nullptr, value, index, create);
}

void array_set_Direct(RValue* array, int32_t index, const RValue* value) {
    RValue* target = Follow(array);
    if (!IsArray(target)) {
        RuntimeError_Printf("array_set :: argument 0 is not an array");
        return;
    }
    Store(target, index, value, nullptr, kSetIndex);
}

void F_ArrayGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue* value = argc > 0 ? Follow(&args[0]) : nullptr;
    if (!value || KindOf(*value) != KIND_ARRAY) {
        uint32_t kind = value ? value->kind : KIND_UNDEFINED;
        RuntimeError_Printf("array_get :: argument 0 is not an array %d(%08x)", static_cast<int>(kind), kind);
        return;
    }
    // The third argument is optional and asks the read to create a missing element; without it the
    // read is made with create off.
    bool create = argc >= 3 ? QBGetBool(argc, args, 2) : false;
    Get(result, self, value, QBGetInt32(argc, args, 1), create);
}

void F_ArraySet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue* value = argc > 0 ? Follow(&args[0]) : nullptr;
    // The count test has to come first: with no arguments value is null, and IsArray would
    // dereference it.
    if (argc != 3 || !IsArray(value)) {
        // The message looks at the first argument's own kind.
        RuntimeError_Printf(argc > 0 && KindOf(args[0]) == KIND_ARRAY ? "array_set :: takes 3 arguments"
                                                                       : "array_set :: argument 0 is not an array");
        return;
    }
    Store(value, QBGetInt32(argc, args, 1), &args[2], self, kSetIndex);
}

void F_ArraySetPre(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue* value = argc > 0 ? Follow(&args[0]) : nullptr;
    if (argc != 3 || !IsArray(value)) {
        RuntimeError_Printf(value && KindOf(*value) == KIND_ARRAY ? "array_set_pre :: takes 3 arguments"
                                                                  : "array_set_pre :: argument 0 is not an array");
        return;
    }
    int32_t index = QBGetInt32(argc, args, 1);
    // The element is read back after the store, so storing 6 over 5 gives 6. The cell address is
    // worked out only now because the store may have grown the array and moved its cells.
    if (Store(value, index, &args[2], self, kSetPreIndex)) SetCopy(result, &value->pArray->m_pArray[index]);
}

void F_ArraySetPost(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue* value = argc > 0 ? Follow(&args[0]) : nullptr;
    int32_t index = QBGetInt32(argc, args, 1);
    RValue undefined;
    RValue_SetUndefined(&undefined);
    if (!value) value = &undefined;
    // The old value goes into the result before the store: with 5 in the cell and 6 to write, the
    // result is 5 and the cell ends as 6. If the read fails, nothing is written.
    if (!RValue_ArrayGet(&result, value, AsObject(self), index, false, false)) {
        RuntimeError_Printf(kSetPostIndex, index, LengthOf(value));
        return;
    }
    if (IsArray(value)) Store(value, index, argc > 2 ? &args[2] : &undefined, self, kSetPostIndex);
}

namespace {

// The error texts that let one routine serve several built-ins. The index text is a format string
// and must keep two %d, the index first and the length second; the other three are printed through
// %s.
struct Names2D {
    const char* notArray;
    const char* count;
    const char* rowNotArray;
    const char* index;
};

constexpr Names2D kGet2D = {"array_get_2D :: argument 0 is not an array", "array_get_2D :: takes 3 arguments",
                            "array_get_2D :: first referenced entry is not an array",
                            "array_get_2d :: variable Index [%d] out of range [%d]"};
constexpr Names2D kSet2D = {"array_set_2d :: argument 0 is not an array", "array_set_2d :: takes 4 arguments",
                            "array_set_2D :: first referenced entry is not an array",
                            "array_set_2d :: variable Index [%d] out of range [%d]"};
constexpr Names2D kSet2DPre = {"array_set_2d_pre :: argument 0 is not an array",
                               "array_set_2d_pre :: takes 4 arguments",
                               "array_set_2D_pre :: first referenced entry is not an array",
                               "array_set_2d_pre :: variable Index [%d] out of range [%d]"};
constexpr Names2D kSet2DPost = {"array_set_2d_post :: argument 0 is not an array",
                                "array_set_2d_post :: takes 4 arguments",
                                "array_set_2D_post :: first referenced entry is not an array",
                                "array_set_2d_post :: variable Index [%d] out of range [%d]"};

// A value released when the scope ends.
struct Temporary {
    RValue value;
    Temporary() { RValue_SetUndefined(&value); }
    // Releasing in the destructor covers the early returns of the 2D built-ins. Copying is deleted
    // because two copies would release the same value twice.
    ~Temporary() { RValue_Free(&value); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
};

enum class Set2D { Plain, Pre, Post };

void ArraySet2D(RValue& result, CInstance* self, int argc, RValue* args, Set2D form, const Names2D& names) {
    RValue* outer = argc > 0 ? Follow(&args[0]) : nullptr;
    bool isArray = outer && IsArray(outer);
    // array_set_2D checks the count first, its pre and post forms the kind.
    if (form == Set2D::Plain && argc != 4) {
        RuntimeError_Printf("%s", names.count);
        return;
    }
    if (!isArray) {
        RuntimeError_Printf("%s", names.notArray);
        return;
    }
    if (argc != 4) {
        RuntimeError_Printf("%s", names.count);
        return;
    }
    int32_t i = QBGetInt32(argc, args, 1);
    int32_t j = QBGetInt32(argc, args, 2);
    RValue* row = nullptr;
    {
        Temporary cell;
        // The row is fetched under the outer array's own owner stamp, so that the access works on
        // that array itself. The previous owner is back in place before the element store below.
        OwnerScope owner(outer->pArray->m_owner);
        if (RValue_ArrayGet(&cell.value, outer, AsObject(self), i, true, true) && KindOf(cell.value) == KIND_PTR)
            row = static_cast<RValue*>(cell.value.ptr);
    }
    // The read was asked for a pointer to the row's cell rather than a copy, so the later store
    // reaches the row inside the outer array. That cell may hold a pointer in turn, which is
    // followed once more.
    if (row) row = Follow(row);
    if (!row || !IsArray(row)) {
        RuntimeError_Printf("%s", names.rowNotArray);
        return;
    }
    // Only the post form reads the old element, and it must do so before the store replaces it. A
    // failed read stops here, leaving the row unwritten.
    if (form == Set2D::Post && !RValue_ArrayGet(&result, row, AsObject(self), j, false, false)) {
        RuntimeError_Printf(names.index, j, LengthOf(row));
        return;
    }
    // The pre form copies the stored element into the result once the store has succeeded. The
    // plain form leaves the result untouched.
    if (Store(row, j, &args[3], self, names.index) && form == Set2D::Pre) SetCopy(result, &row->pArray->m_pArray[j]);
}

}  // namespace

void F_ArrayGet2D(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue* outer = argc > 0 ? Follow(&args[0]) : nullptr;
    if (!outer || !IsArray(outer)) {
        RuntimeError_Printf("%s", kGet2D.notArray);
        return;
    }
    if (argc != 3) {
        RuntimeError_Printf("%s", kGet2D.count);
        return;
    }
    int32_t i = QBGetInt32(argc, args, 1);
    int32_t j = QBGetInt32(argc, args, 2);
    // Holds the row for the rest of the call. rowValue may point into it, so the element has to be
    // read before this goes out of scope.
    Temporary row;
    // A row index out of range leaves no row, as a failed read does.
    if (i != kWholeValueIndex) {
        OwnerScope owner(outer->pArray->m_owner);
        RValue_ArrayGet(&row.value, outer, AsObject(self), i, false, false);
    }
    RValue* rowValue = Follow(&row.value);
    if (!IsArray(rowValue)) {
        RuntimeError_Printf("%s", kGet2D.rowNotArray);
        return;
    }
    if (j == kWholeValueIndex || !RValue_ArrayGet(&result, rowValue, AsObject(self), j, false, false))
        RuntimeError_Printf(kGet2D.index, j, LengthOf(rowValue));
}

void F_ArraySet2D(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    ArraySet2D(result, self, argc, args, Set2D::Plain, kSet2D);
}

void F_ArraySet2DPre(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    ArraySet2D(result, self, argc, args, Set2D::Pre, kSet2DPre);
}

void F_ArraySet2DPost(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    ArraySet2D(result, self, argc, args, Set2D::Post, kSet2DPost);
}

void F_ArraySetOwner(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The value stays current until something sets it again. New arrays take it as their stamp,
    // and OwnerScope replaces it only for the length of a write.
    g_CurrentArrayOwner = QBGetInt64(argc, args, 0);
}

// ---------------------------------------------------------------------------
// Creation and copies

void F_ArrayCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t size = argc > 0 ? QBGetInt32(argc, args, 0) : 0;
    RValueArray* array = Array_New(size > 0 ? size : 0);
    Array_SetResult(result, array);
    // The length comparison skips the fill when the requested size was refused; the result is then
    // an empty array. Without a second argument the cells keep the number 0.
    if (size > 0 && argc > 1 && array->m_length == size) {
        HolderScope holder(array);
        for (int32_t i = size - 1; i >= 0; --i) RValue_Copy(&array->m_pArray[i], &args[1]);
    }
}

void F_ArrayCopy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 5) {
        RuntimeError_Printf("array_copy :: takes 5 arguments");
        return;
    }
    RValueArray* dest = QBGetArray(argc, args, 0, true);
    double destIndex = QBGetReal(argc, args, 1);
    RValueArray* src = QBGetArray(argc, args, 2, false);
    if (!dest || !src) return;
    // The range is fixed from the length src has now. When src and dest are the same array, cells
    // added by the growth below are not part of what is copied.
    ArrayRange range = Array_GetRange(src->m_length, QBGetReal(argc, args, 3), QBGetReal(argc, args, 4));
    if (range.count < 1) return;
    double base = std::isnan(destIndex) ? 0 : destIndex;
    double destLength = dest->m_length;
    // A negative position counts from the end of dest and stops at its start: with length 5, -2
    // becomes 3 and -9 becomes 0.
    if (base < -destLength) base = -destLength;
    if (base < 0) base += destLength;
    // Copying from the last element of the range to the first grows dest once;
    // when src is dest this order decides how overlapping ranges come out.
    if (!GrowTo(dest, std::trunc(base + (range.count - 1)) + 1)) return;
    HolderScope holder(dest);
    // With [1,2,3,4] as both arrays, copying 3 cells from 0 to 1 gives [1,1,2,3], while copying 3
    // cells from 1 to 0 gives [4,4,4,4], as each write is read by the next step.
    for (int32_t k = range.count - 1; k >= 0; --k) {
        auto at = static_cast<int32_t>(std::trunc(base + k));
        RValue_Assign(&dest->m_pArray[at], &src->m_pArray[range.start + k * range.step]);
    }
}

void F_ArrayResize(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, true);
    int32_t size = QBGetInt32(argc, args, 1);
    if (!array) return;
    if (size > array->m_length && !LengthFits(size)) return;
    // A negative size empties the array. Added cells are the number 0, and cells cut off are
    // released.
    RValueArray_SetLength(array, size > 0 ? size : 0);
}

void F_ArrayPush(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, true);
    if (!array || argc < 2) return;
    int32_t old = array->m_length;
    if (!GrowTo(array, static_cast<double>(old) + (argc - 1))) return;
    OwnerScope owner(array->m_owner);
    HolderScope holder(array);
    // Argument i lands in cell old + i - 1: with 3 elements and two values, args[1] goes to cell 3
    // and args[2] to cell 4. The array has already been grown once for all of them.
    for (int i = argc - 1; i >= 1; --i) RValue_Assign(&array->m_pArray[old + i - 1], &args[i]);
}

void F_ArrayPop(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, true);
    if (!array || array->m_length == 0) return;
    // The copy takes its own reference, and it must come first because shortening the array
    // releases the cell. An empty array leaves the result as it was.
    SetCopy(result, &array->m_pArray[array->m_length - 1]);
    RValueArray_SetLength(array, array->m_length - 1);
}

void F_ArrayShift(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, true);
    if (!array || array->m_length == 0) return;
    SetCopy(result, &array->m_pArray[0]);
    RemoveBlock(array, 0, 1);
}

void F_ArrayInsert(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 3) {
        RuntimeError_Printf("array_insert :: takes at least 3 arguments.");
        return;
    }
    RValueArray* array = QBGetArray(argc, args, 0, true);
    int32_t index = QBGetInt32(argc, args, 1);
    if (!array) return;
    int32_t count = argc - 2;
    int32_t old = array->m_length;
    // Held in 64 bits so that adding the old length or the value count to an extreme index cannot
    // overflow.
    int64_t at = index;
    if (at < 0) {
        at += old;
        if (at < 0) at = 0;
    }
    // One growth covers both the inserted cells and a position beyond the end
    // (the gap reads as the number 0).
    double length = static_cast<double>(old) + count;
    // With 2 elements, inserting one value at 5 needs 6 cells: 0 and 1 stay, 2 to 4 are the number
    // 0 and 5 takes the value. Inserting at 1 needs only 3.
    if (static_cast<double>(at) + count > length) length = static_cast<double>(at) + count;
    if (!GrowTo(array, length)) return;
    if (at < old) {
        auto p = static_cast<int32_t>(at);
        std::memmove(static_cast<void*>(array->m_pArray + p + count), array->m_pArray + p,
                     static_cast<size_t>(old - p) * sizeof(RValue));
        // The memmove leaves bits here that now belong to the moved cells. They are cleared before
        // the assignments so that the old contents are not handled a second time as the value
        // being replaced.
        for (int32_t i = p; i < p + count; ++i) SetZero(&array->m_pArray[i]);
    }
    OwnerScope owner(array->m_owner);
    HolderScope holder(array);
    for (int32_t k = count - 1; k >= 0; --k) RValue_Assign(&array->m_pArray[at + k], &args[2 + k]);
}

void F_ArrayDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 3) {
        RuntimeError_Printf("array_delete :: takes 3 arguments.");
        return;
    }
    RValueArray* array = QBGetArray(argc, args, 0, true);
    double index = QBGetReal(argc, args, 1);
    double number = QBGetReal(argc, args, 2);
    if (!array) return;
    int32_t length = array->m_length;
    int64_t start = RangeStart(length, index);
    int64_t first, count;
    if (std::isnan(number) || number >= 0) {
        first = start;
        count = std::isnan(number) ? 0 : Truncate(std::fmin(number, static_cast<double>(length - start)));
    } else {
        // A negative number deletes backwards from start, turned here into a forward block: start
        // 4 and number -3 give first 2 and count 3, removing cells 2, 3 and 4.
        count = Truncate(std::fmin(-number, static_cast<double>(start) + 1));
        first = start - count + 1;
    }
    // A block that would pass the end is cut there.
    if (first + count > length) count = length - first;
    // The cut also handles a start one past the end: with length 5, index 9 and number -2, first
    // is 4 and count falls from 2 to 1, so only the last cell goes.
    RemoveBlock(array, static_cast<int32_t>(first), static_cast<int32_t>(count));
}

void F_ArrayFirst(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, false);
    // An empty array raises no error and leaves the result as it came in; array_last does the
    // same.
    if (array && array->m_length > 0) SetCopy(result, &array->m_pArray[0]);
}

void F_ArrayLast(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, false);
    if (array && array->m_length > 0) SetCopy(result, &array->m_pArray[array->m_length - 1]);
}

// ---------------------------------------------------------------------------
// Comparison, concatenation, reversal

namespace {

// Element-wise equality to any depth. Nested arrays are walked with an
// explicit stack, and a pair of arrays met again while it is still being
// compared (an array that contains itself) is taken as equal there, so the
// comparison always ends.
bool ArraysEqual(const RValueArray* a, const RValueArray* b) {
    struct Frame {
        const RValueArray* a;
        const RValueArray* b;
        int32_t next;
    };
    std::vector<Frame> stack;
    std::set<std::pair<const RValueArray*, const RValueArray*>> open;
    auto enter = [&](const RValueArray* x, const RValueArray* y) {
        if (!open.insert({x, y}).second) return true;  // already being compared
        // Lengths are compared once on entry, a null array counting as 0. Equal lengths let the
        // loop below index both arrays with a single counter.
        if ((x ? x->m_length : 0) != (y ? y->m_length : 0)) return false;
        stack.push_back({x, y, 0});
        return true;
    };
    if (!enter(a, b)) return false;
    while (!stack.empty()) {
        Frame& top = stack.back();
        int32_t length = top.a ? top.a->m_length : 0;
        if (top.next >= length) {
            // Only pairs still on the stack are skipped. A pair that has been finished is
            // forgotten and would be compared again if met in a later cell.
            open.erase({top.a, top.b});
            stack.pop_back();
            continue;
        }
        const RValue* x = &top.a->m_pArray[top.next];
        const RValue* y = &top.b->m_pArray[top.next];
        // Must happen before enter: its push_back can move the frames and leave top dangling. x
        // and y stay usable because they point into the arrays, not the stack.
        ++top.next;
        if (KindOf(*x) == KIND_ARRAY && KindOf(*y) == KIND_ARRAY) {
            // Other pairs, including an array against a value that is not one, go to
            // RValue_Compare with the global epsilon. The first difference ends the whole
            // comparison.
            if (!enter(x->pArray, y->pArray)) return false;
        } else if (RValue_Compare(x, y, false, g_MathEpsilon) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

void F_ArrayEquals(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 2) {
        RuntimeError_Printf("array_equals :: takes 2 arguments");
        return;
    }
    RValueArray* a = QBGetArray(argc, args, 0, false);
    RValueArray* b = QBGetArray(argc, args, 1, false);
    // Both getters run before this test, so a wrong second argument is still looked at when the
    // first is wrong too. The result is then left unset.
    if (!ArgIsArray(argc, args, 0) || !ArgIsArray(argc, args, 1)) return;
    Result_SetBool(result, ArraysEqual(a, b));
}

void F_ArrayConcat(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) {
        RuntimeError_Printf("array_concat :: needs at least 2 arguments to operate on");
        return;
    }
    double total = 0;
    for (int i = 0; i < argc; ++i) {
        RValueArray* array = QBGetArray(argc, args, i, false);
        if (!ArgIsArray(argc, args, i)) return;
        // Summed as a double over a full first pass, so the total can be checked before it is
        // narrowed and the joined array sized once.
        total += array ? array->m_length : 0;
    }
    if (!LengthFits(total)) return;
    RValueArray* joined = Array_New(static_cast<int32_t>(total));
    Array_SetResult(result, joined);
    HolderScope holder(joined);
    // Starts one past the last cell and counts down. For lengths 2 and 3 it begins at 5; the
    // second array fills cells 4 to 2, then the first fills 1 and 0, which keeps the arguments in
    // order.
    auto at = static_cast<int32_t>(total);
    for (int i = argc - 1; i >= 0; --i) {
        RValueArray* array = args[i].pArray;
        for (int32_t k = array ? array->m_length - 1 : -1; k >= 0; --k)
            RValue_Copy(&joined->m_pArray[--at], &array->m_pArray[k]);
    }
}

void F_ArrayReverse(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, false);
    if (!ArgIsArray(argc, args, 0)) return;
    // A null array is given length 0, for which the range rule always yields a count of 0, so the
    // loop below never dereferences it. array_reverse_ext relies on the same thing.
    ArrayRange range = Array_ReadRange(argc, args, 1, array ? array->m_length : 0);
    RValueArray* reversed = Array_New(range.count);
    Array_SetResult(result, reversed);
    // The range is written out back to front: [1,2,3,4,5] with offset 1 and count 3 gives [4,3,2].
    // With offset 3 and count -3 the walk is 4, 3, 2 and the result [2,3,4].
    HolderScope holder(reversed);
    for (int32_t k = range.count - 1; k >= 0; --k)
        RValue_Copy(&reversed->m_pArray[range.count - 1 - k], &array->m_pArray[range.start + k * range.step]);
}

void F_ArrayReverseExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, true);
    if (!ArgIsArray(argc, args, 0)) return;
    ArrayRange range = Array_ReadRange(argc, args, 1, array ? array->m_length : 0);
    // Half the count is enough, as each step places two cells; in a range of 5 there are 2 swaps
    // and the middle cell stays put.
    for (int32_t k = 0; k < range.count / 2; ++k) {
        RValue* x = &array->m_pArray[range.start + k * range.step];
        RValue* y = &array->m_pArray[range.start + (range.count - 1 - k) * range.step];
        // Swapped bit by bit: both values stay in the array, so no reference needs to be taken or
        // released.
        RValue swapped = *x;
        *x = *y;
        *y = swapped;
    }
    // Returns the number of elements in the range, not the number of swaps.
    Result_SetReal(result, range.count);
}

// ---------------------------------------------------------------------------
// Registration

void Function_MathArray_RegisterAccess() {
    RegisterBuiltinFunction("array_length", F_ArrayLength, 1);
    // An older style name on the same handler as array_length: called on an array of arrays, it
    // too returns the number of rows.
    RegisterBuiltinFunction("array_length_1d", F_ArrayLength, 1);
    RegisterBuiltinFunction("array_length_2d", F_ArrayLength2D, 2);
    RegisterBuiltinFunction("array_height_2d", F_ArrayHeight2D, 1);
    RegisterBuiltinFunction("array_get", F_ArrayGet, 2);
    RegisterBuiltinFunction("array_set", F_ArraySet, 3);
    RegisterBuiltinFunction("array_set_pre", F_ArraySetPre, 3);
    RegisterBuiltinFunction("array_set_post", F_ArraySetPost, 3);
    RegisterBuiltinFunction("array_get_2D", F_ArrayGet2D, 2);
    RegisterBuiltinFunction("array_set_2D", F_ArraySet2D, 3);
    RegisterBuiltinFunction("array_set_2D_pre", F_ArraySet2DPre, 3);
    RegisterBuiltinFunction("array_set_2D_post", F_ArraySet2DPost, 3);
    RegisterBuiltinFunction("array_equals", F_ArrayEquals, 2);
    // -1 because the fill value is optional; the handler reads argc to see whether it was given.
    RegisterBuiltinFunction("array_create", F_ArrayCreate, -1);
    RegisterBuiltinFunction("array_copy", F_ArrayCopy, 5);
    RegisterBuiltinFunction("array_resize", F_ArrayResize, 2);
    RegisterBuiltinFunction("array_push", F_ArrayPush, -1);
    RegisterBuiltinFunction("array_pop", F_ArrayPop, 1);
    RegisterBuiltinFunction("array_shift", F_ArrayShift, 1);
    RegisterBuiltinFunction("array_insert", F_ArrayInsert, -1);
    RegisterBuiltinFunction("array_delete", F_ArrayDelete, 3);
}

// Kept apart from the access group because Math_InitFunctions registers sort and shuffle between
// the two; merging them would move these rows in the table.
void Function_MathArray_RegisterFirstLast() {
    RegisterBuiltinFunction("array_first", F_ArrayFirst, 1);
    RegisterBuiltinFunction("array_last", F_ArrayLast, 1);
}

void Function_MathArray_RegisterReverseConcat() {
    RegisterBuiltinFunction("array_reverse", F_ArrayReverse, -1);
    RegisterBuiltinFunction("array_reverse_ext", F_ArrayReverseExt, -1);
    RegisterBuiltinFunction("array_concat", F_ArrayConcat, -1);
}

void Function_MathArray_RegisterOwner() { RegisterBuiltinFunction("@@array_set_owner@@", F_ArraySetOwner, 1); }
