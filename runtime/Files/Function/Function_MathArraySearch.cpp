// Array searches and the built-ins that call a function per element. The
// number of visits is fixed before the first call; a callback may change the
// array it walks, so every visit and every write looks at the array's current
// cells, and a cell the array no longer has is skipped.
#include "Function/Function_MathArraySearch.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArith.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_MathArray.h"
#include "Code/Code_MainArray.h"
#include "Function/Function_MathArraySearchInternal.h"
#include "Instance/ScriptObject.h"
#include "Support/Support_Data_Structures.h"

using namespace array_search;

namespace {

// The values a callback is given: a script may assign to its arguments, and
// what it leaves in them comes back here, so they are owned and released on
// every way out, never bitwise copies of a value held elsewhere.
template <int N>
struct CallArguments {
    // Each slot starts as undefined, so the destructor can release it even when the caller fills
    // only some of the slots or returns before the call.
    RValue v[N];
    CallArguments() {
        for (RValue& value : v) RValue_SetUndefined(&value);
    }
    ~CallArguments() {
        for (RValue& value : v) RValue_Free(&value);
    }
    // A copied instance would hold the same values bitwise, and both destructors would then
    // release them.
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;
};

// The function argument, called with the built-in's own self and other.
class Callback {
public:
    Callback(int argc, RValue* args, int index, CInstance* self, CInstance* other)
        : m_function(QBGetMethod(argc, args, index, self, other)), m_self(self), m_other(other) {}

    explicit operator bool() const { return m_function != nullptr; }

    // function(arguments...) into a fresh answer; false while a script
    // exception unwinds.
    bool Call(ScopedValue* answer, int32_t argc, RValue* arguments) const {
        // Only JS_EXCEPTION counts as failure; whatever the function returns otherwise, undefined
        // included, is left in the answer for the caller to judge.
        return JS_CallFunctionValueWithOther(m_self, m_other, &answer->v, m_function, argc, arguments) != JS_EXCEPTION;
    }

    // function(element, index) with a copy of the cell, kept in `element`
    // as it was before the call.
    bool CallElement(ScopedValue* answer, ScopedValue* element, const RValue* cell, int32_t index) const {
        // The copy is taken before the call because the callback may resize or overwrite the
        // array, after which `cell` may no longer point at a live value. Callers that keep the
        // element must store `element`, not the cell.
        RValue_Assign(&element->v, cell);
        CallArguments<2> arguments;
        // A second copy goes to the script, so an assignment to its first parameter changes only
        // that copy and `element` still holds what was read.
        RValue_Copy(&arguments.v[0], &element->v);
        Result_SetReal(arguments.v[1], index);
        return Call(answer, 2, arguments.v);
    }

private:
    const RValue* m_function;
    CInstance* m_self;
    CInstance* m_other;
};

// An array argument, a function argument and the range walked.
struct Walk {
    RValueArray* array = nullptr;
    ArrayRange range{0, 0, 1};

    // The cell of visit k and its index, or null when the array no longer has it.
    RValue* Cell(int32_t k, int32_t* index) const {
        // Worked out in 64 bits so the product cannot overflow before the bounds test. With start
        // 5, step -1 and count 3 the visits are 5, 4 and 3; if the first callback cuts the array
        // to 4 cells, visit 1 (position 4) gives null and visit 2 (position 3) is still found.
        int64_t at = range.start + static_cast<int64_t>(k) * range.step;
        *index = static_cast<int32_t>(at);
        return InArray(array, at) ? &array->m_pArray[at] : nullptr;
    }
};

// Reads the array (argument 0), then the range from argument `rangeIndex`.
bool ReadWalk(int argc, RValue* args, bool refuseImmutable, int rangeIndex, Walk* walk) {
    walk->array = QBGetArray(argc, args, 0, refuseImmutable);
    if (!walk->array) return false;
    walk->range = Array_ReadRange(argc, args, rangeIndex, walk->array->m_length);
    return true;
}

// Equality goes through the runtime's own comparison with g_MathEpsilon as tolerance, so two reals
// that differ by less than that can match. This differs from the unique and set built-ins, which
// compare hashes.
bool Equal(const RValue* element, const RValue* value) {
    return RValue_Compare(element, value, false, g_MathEpsilon) == 0;
}

// Reading args[argc] would run past the arguments, so a missing value is replaced by undefined in
// storage the caller provides. The caller's variable must outlive the returned pointer. Calling
// array_contains with the array alone therefore searches for undefined.
const RValue* ArgOrUndefined(int argc, RValue* args, int index, RValue* undefined) {
    RValue_SetUndefined(undefined);
    return index < argc ? &args[index] : undefined;
}

// find_index, any, all and foreach: the first visit whose answer is `stopOn`
// stops the walk; its index is given back, -1 when none stops it.
int32_t WalkUntil(int argc, RValue* args, CInstance* self, CInstance* other, bool stopOn, bool* unwinding) {
    *unwinding = false;
    Walk walk;
    if (!ReadWalk(argc, args, false, 2, &walk)) return -1;
    Callback function(argc, args, 1, self, other);
    if (!function) return -1;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index;
        const RValue* cell = walk.Cell(k, &index);
        if (!cell) continue;
        ScopedValue element, answer;
        if (!function.CallElement(&answer, &element, cell, index)) {
            *unwinding = true;
            return -1;
        }
        // Any answer is first turned into a bool, so a function that returns nothing is judged by
        // how undefined converts.
        if (RValue_ToBool(&answer.v) == stopOn) return index;
    }
    return -1;
}

}  // namespace

// Calls function(i) for i from 0 to size - 1 and stores each answer at i; size 3 with a function
// returning i * i gives [0, 1, 4]. A size of zero or less gives an empty array without resolving
// the function.
void F_ArrayCreateExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    int32_t size = QBGetInt32(argc, args, 0);
    RValueArray* array = Array_New(size > 0 ? size : 0);
    // The result takes the array before any callback runs, so a missing function or an exception
    // still leaves it there, filled as far as the calls got.
    Array_SetResult(result, array);
    // Array_New may give a length other than the one asked for, and the loop below writes up to
    // `size`, so it must not run in that case.
    if (size <= 0 || array->m_length != size) return;
    Callback function(argc, args, 1, self, other);
    if (!function) return;
    array->m_pArray[size - 1].kind = KIND_UNSET;
    for (int32_t i = 0; i < size; ++i) {
        CallArguments<1> argument;
        Result_SetReal(argument.v[0], i);
        ScopedValue answer;
        if (!function.Call(&answer, 1, argument.v)) return;
        StoreCopy(array, i, &answer.v);
    }
}

void F_ArrayFindIndex(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    Result_SetReal(result, -1);
    bool unwinding;
    int32_t found = WalkUntil(argc, args, self, other, true, &unwinding);
    // The index is the position in the array, not the visit number: walking backwards from 4 and
    // stopping on the second visit gives 3.
    if (!unwinding) Result_SetReal(result, found);
}

void F_ArrayAny(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    Result_SetBool(result, false);
    bool unwinding;
    int32_t found = WalkUntil(argc, args, self, other, true, &unwinding);
    // A walk over an empty range never stops, so found is -1 and the answer is false.
    if (!unwinding) Result_SetBool(result, found >= 0);
}

// Looks for a counterexample: the walk stops at the first false answer, and the result is true
// only if none was found. An empty range gives true, and so does a missing array or function.
void F_ArrayAll(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    Result_SetBool(result, true);
    bool unwinding;
    int32_t found = WalkUntil(argc, args, self, other, false, &unwinding);
    if (!unwinding) Result_SetBool(result, found < 0);
}

// Has its own loop instead of using WalkUntil because the answers are ignored: neither true nor
// false may end the walk. Only an exception does.
void F_ArrayForEach(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    Walk walk;
    if (!ReadWalk(argc, args, false, 2, &walk)) return;
    Callback function(argc, args, 1, self, other);
    if (!function) return;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index;
        const RValue* cell = walk.Cell(k, &index);
        if (!cell) continue;
        ScopedValue element, answer;
        if (!function.CallElement(&answer, &element, cell, index)) return;
    }
}

// Gives the first match in walk order, so a backward range finds the last occurrence: in [7, 3, 7]
// walked from 2 down to 0, searching for 7 gives 2.
void F_ArrayGetIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    Walk walk;
    if (!ReadWalk(argc, args, false, 2, &walk)) return;
    RValue undefined;
    const RValue* value = ArgOrUndefined(argc, args, 1, &undefined);
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index;
        // No callback runs in this loop, so the range read at the start still describes the array
        // and the cell is used without the null test the callback walks need.
        const RValue* cell = walk.Cell(k, &index);
        if (Equal(cell, value)) {
            Result_SetReal(result, index);
            return;
        }
    }
}

void F_ArrayContains(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetBool(result, false);
    Walk walk;
    if (!ReadWalk(argc, args, false, 2, &walk)) return;
    RValue undefined;
    const RValue* value = ArgOrUndefined(argc, args, 1, &undefined);
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index;
        if (Equal(walk.Cell(k, &index), value)) {
            Result_SetBool(result, true);
            return;
        }
    }
}

void F_ArrayContainsExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, false);
    RValueArray* values = QBGetArray(argc, args, 1, false);
    if (!array || !values) return;
    // An empty list of values is answered with true before the flag or the range is read, even
    // when the searched array is empty too.
    if (values->m_length == 0) {
        Result_SetBool(result, true);
        return;
    }
    bool all = argc > 2 ? QBGetBool(argc, args, 2) : false;
    // Argument 2 is the flag, so the range starts at argument 3 here instead of 2.
    Walk walk{array, Array_ReadRange(argc, args, 3, array->m_length)};
    auto matchesAny = [&](const RValue* cell) {
        for (int32_t v = 0; v < values->m_length; ++v)
            if (Equal(cell, &values->m_pArray[v])) return true;
        return false;
    };
    int32_t matching = 0;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index;
        if (!matchesAny(walk.Cell(k, &index))) continue;
        // Without the flag one match settles the answer, so the rest of the range is not compared.
        // Reaching the end without it means nothing matched, and the final store gives false.
        if (!all) {
            Result_SetBool(result, true);
            return;
        }
        ++matching;
    }
    // With the flag, every visited element that matches a value counts, so
    // duplicates in the array count once each.
    Result_SetBool(result, all && matching == values->m_length);
}

// Folds the range into one value by calling function(accumulator, element, index). For [1, 2, 3]
// with a summing function and no initial value, the accumulator starts at 1, the calls are (1, 2,
// 1) and (3, 3, 2), and the result is 6.
void F_ArrayReduce(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, false);
    if (!array) return;
    Callback function(argc, args, 1, self, other);
    if (!function) return;
    Walk walk{array, Array_ReadRange(argc, args, 3, array->m_length)};
    ScopedValue accumulator;
    int32_t k = 0;
    // The test is on the argument count, not the value, so an undefined passed explicitly still
    // counts as an initial value. With one, an empty range makes no call and returns it unchanged.
    if (argc >= 3) {
        RValue_Assign(&accumulator.v, &args[2]);
    } else {
        if (walk.range.count == 0) {
            RuntimeError_Printf("array_reduce :: called with both empty array and no initial value");
            return;
        }
        int32_t index;
        RValue_Assign(&accumulator.v, walk.Cell(0, &index));
        // Visit 0 has become the accumulator, so the calls begin with the second element.
        k = 1;
    }
    for (; k < walk.range.count; ++k) {
        int32_t index;
        const RValue* cell = walk.Cell(k, &index);
        if (!cell) continue;
        ScopedValue answer;
        CallArguments<3> arguments;
        // The script gets a copy of the accumulator; assigning to its parameter has no effect on
        // the fold, only the returned value does.
        RValue_Copy(&arguments.v[0], &accumulator.v);
        RValue_Copy(&arguments.v[1], cell);
        Result_SetReal(arguments.v[2], index);
        if (!function.Call(&answer, 3, arguments.v)) return;
        // The answer replaces the accumulator entirely, so a function that returns nothing passes
        // undefined to the next call.
        RValue_Assign(&accumulator.v, &answer.v);
    }
    RValue_Assign(&result, &accumulator.v);
}

void F_ArrayFilter(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    Walk walk;
    if (!ReadWalk(argc, args, false, 2, &walk)) return;
    Callback function(argc, args, 1, self, other);
    if (!function) return;
    // Sized for the case where every element is kept, then cut to the real count after the walk,
    // so no store has to grow it.
    RValueArray* kept = Array_New(walk.range.count);
    Array_SetResult(result, kept);
    int32_t count = 0;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index;
        const RValue* cell = walk.Cell(k, &index);
        if (!cell) continue;
        ScopedValue element, answer;
        if (!function.CallElement(&answer, &element, cell, index)) return;
        // Stores the copy taken before the call, so the element kept is the one the function
        // judged, even if the callback has since changed the cell. `count` moves only on a keep,
        // which packs the result without gaps.
        if (RValue_ToBool(&answer.v)) StoreCopy(kept, count++, &element.v);
    }
    RValueArray_SetLength(kept, count);
}

void F_ArrayFilterExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    Walk walk;
    if (!ReadWalk(argc, args, true, 2, &walk)) return;
    Callback function(argc, args, 1, self, other);
    if (!function) return;
    // Kept elements are written back from the range's start in walk order;
    // cells of the range past them keep their contents.
    int64_t write = walk.range.start;
    int32_t count = 0;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index;
        const RValue* cell = walk.Cell(k, &index);
        if (!cell) continue;
        ScopedValue element, answer;
        if (!function.CallElement(&answer, &element, cell, index)) return;
        if (!RValue_ToBool(&answer.v)) continue;
        // Writing cannot overtake reading, since no more elements are kept than visited. Walking
        // 4, 3, 2 and keeping the elements of 4 and 2 writes them to 4 and 3. The bounds test is
        // repeated because the callback may have shortened the array.
        if (InArray(walk.array, write)) StoreCopy(walk.array, static_cast<int32_t>(write), &element.v);
        write += walk.range.step;
        ++count;
    }
    // The result is the number kept, not the array, so the script can tell which cells of the
    // range hold kept elements.
    Result_SetReal(result, count);
}

void F_ArrayMap(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (argc < 2) {
        RuntimeError_Printf("array_map : requires at least 2 arguments");
        return;
    }
    Walk walk;
    if (!ReadWalk(argc, args, false, 2, &walk)) return;
    Callback function(argc, args, 1, self, other);
    if (!function) return;
    RValueArray* mapped = Array_New(walk.range.count);
    Array_SetResult(result, mapped);
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index;
        const RValue* cell = walk.Cell(k, &index);
        if (!cell) continue;
        ScopedValue element, answer;
        if (!function.CallElement(&answer, &element, cell, index)) return;
        // Indexed by visit rather than by source position, so a backward range gives a reversed
        // result: the answer for position 4, visited first, goes to cell 0. A skipped visit leaves
        // its cell as Array_New made it.
        StoreCopy(mapped, k, &answer.v);
    }
}

void F_ArrayMapExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    Walk walk;
    if (!ReadWalk(argc, args, true, 2, &walk)) return;
    Callback function(argc, args, 1, self, other);
    if (!function) return;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index;
        const RValue* cell = walk.Cell(k, &index);
        if (!cell) continue;
        ScopedValue element, answer;
        if (!function.CallElement(&answer, &element, cell, index)) return;
        // The cell was present before the call, but the callback may have removed it, so the
        // position is tested again before the write.
        if (InArray(walk.array, index)) StoreCopy(walk.array, index, &answer.v);
    }
    // Reports the length of the range, which includes visits that were skipped because their cell
    // was gone.
    Result_SetReal(result, walk.range.count);
}

void F_ArrayCopyWhile(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    Walk walk;
    if (!ReadWalk(argc, args, false, 2, &walk)) return;
    Callback function(argc, args, 1, self, other);
    if (!function) return;
    RValueArray* copied = Array_New(walk.range.count);
    Array_SetResult(result, copied);
    int32_t count = 0;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index;
        const RValue* cell = walk.Cell(k, &index);
        if (!cell) continue;
        ScopedValue element, answer;
        if (!function.CallElement(&answer, &element, cell, index)) return;
        // Leaves the loop but not the function, so the result is still cut to length below. [1, 2,
        // 5, 1] with a test for less than 3 gives [1, 2]; the last 1 is never looked at.
        if (!RValue_ToBool(&answer.v)) break;
        StoreCopy(copied, count++, &element.v);
    }
    RValueArray_SetLength(copied, count);
}

// ---------------------------------------------------------------------------
// Registration

void Function_MathArraySearch_Register() {
    RegisterBuiltinFunction("array_create_ext", F_ArrayCreateExt, 2);
    RegisterBuiltinFunction("array_find_index", F_ArrayFindIndex, -1);
    RegisterBuiltinFunction("array_get_index", F_ArrayGetIndex, -1);
    RegisterBuiltinFunction("array_contains", F_ArrayContains, -1);
    RegisterBuiltinFunction("array_contains_ext", F_ArrayContainsExt, -1);
    RegisterBuiltinFunction("array_any", F_ArrayAny, -1);
    RegisterBuiltinFunction("array_all", F_ArrayAll, -1);
    RegisterBuiltinFunction("array_foreach", F_ArrayForEach, -1);
    RegisterBuiltinFunction("array_reduce", F_ArrayReduce, -1);
    RegisterBuiltinFunction("array_filter", F_ArrayFilter, -1);
    RegisterBuiltinFunction("array_filter_ext", F_ArrayFilterExt, -1);
    RegisterBuiltinFunction("array_map", F_ArrayMap, -1);
    RegisterBuiltinFunction("array_map_ext", F_ArrayMapExt, -1);
    RegisterBuiltinFunction("array_copy_while", F_ArrayCopyWhile, -1);
    // These two are defined with the set built-ins in Function_MathArraySearchSets.cpp but
    // registered here, because the rows have to keep their place in the registrar's order.
    RegisterBuiltinFunction("array_unique", F_ArrayUnique, -1);
    RegisterBuiltinFunction("array_unique_ext", F_ArrayUniqueExt, -1);
}
