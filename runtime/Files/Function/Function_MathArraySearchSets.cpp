// Unique elements, unions and intersections (values are the same when their
// hashes are), sorting and shuffling.
#include "Function/Function_MathArraySearch.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArith.h"
#include "Code/Code_MainConvert.h"
#include "Code/VM_ExecCall.h"
#include "Base/VM_ExecError.h"
#include "Function/Function_MathArray.h"
#include "Code/Code_MainArray.h"
#include "Function/Function_MathArraySearchInternal.h"
#include "Base/Random.h"
#include "Support/Support_Data_Structures.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace array_search;

namespace {

// Copies of values kept in order, released together.
struct ValueList {
    std::vector<RValue> values;
    ~ValueList() {
        for (RValue& value : values) RValue_Free(&value);
    }
    void Add(const RValue* value) {
        values.emplace_back();
        RValue_Copy(&values.back(), value);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Unique, union, intersection

void F_ArrayUnique(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, false);
    if (!array) return;
    ArrayRange range = Array_ReadRange(argc, args, 1, array->m_length);
    RValueArray* unique = Array_New(range.count);
    Array_SetResult(result, unique);
    std::unordered_set<int64_t> seen;
    seen.reserve(static_cast<size_t>(range.count));
    int32_t count = 0;
    for (int32_t k = 0; k < range.count; ++k) {
        const RValue* cell = &array->m_pArray[range.start + k * range.step];
        if (seen.insert(RValue_Hash(cell)).second) StoreCopy(unique, count++, cell);
    }
    RValueArray_SetLength(unique, count);
}

void F_ArrayUniqueExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, true);
    if (!array) return;
    ArrayRange range = Array_ReadRange(argc, args, 1, array->m_length);
    std::unordered_set<int64_t> seen;
    seen.reserve(static_cast<size_t>(range.count));
    ValueList firsts;
    for (int32_t k = 0; k < range.count; ++k) {
        const RValue* cell = &array->m_pArray[range.start + k * range.step];
        if (seen.insert(RValue_Hash(cell)).second) firsts.Add(cell);
    }
    // Written back from the range's start in walk order; the cells of the
    // range past them keep their contents.
    int32_t count = static_cast<int32_t>(firsts.values.size());
    for (int32_t k = 0; k < count; ++k) StoreCopy(array, range.start + k * range.step, &firsts.values[k]);
    Result_SetReal(result, count);
}

void F_ArrayUnion(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) {
        RuntimeError_Printf("array_union :: needs at least 2 arguments to operate on");
        return;
    }
    std::unordered_set<int64_t> seen;
    std::vector<const RValue*> collected;
    for (int i = 0; i < argc; ++i) {
        RValueArray* array = QBGetArray(argc, args, i, false);
        if (!array) return;
        for (int32_t k = 0; k < array->m_length; ++k) {
            const RValue* cell = &array->m_pArray[k];
            if (seen.insert(RValue_Hash(cell)).second) collected.push_back(cell);
        }
    }
    auto count = static_cast<int32_t>(collected.size());
    RValueArray* joined = Array_New(count);
    Array_SetResult(result, joined);
    for (int32_t k = count - 1; k >= 0 && k < joined->m_length; --k) StoreCopy(joined, k, collected[k]);
}

void F_ArrayIntersection(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) {
        RuntimeError_Printf("array_intersection :: needs at least 2 arguments to operate on");
        return;
    }
    std::vector<RValueArray*> arrays(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        arrays[i] = QBGetArray(argc, args, i, false);
        if (!arrays[i]) return;
    }
    // A hash's count reaches k when it occurs in arguments 1 to k, so it
    // reaches the last argument's number only when it is in all of them.
    std::unordered_map<int64_t, int32_t> counts;
    int32_t smallest = arrays[1]->m_length;
    for (int32_t k = 0; k < arrays[1]->m_length; ++k) counts[RValue_Hash(&arrays[1]->m_pArray[k])] = 1;
    for (int i = 2; i < argc; ++i) {
        smallest = std::min(smallest, arrays[i]->m_length);
        for (int32_t k = 0; k < arrays[i]->m_length; ++k) {
            auto found = counts.find(RValue_Hash(&arrays[i]->m_pArray[k]));
            if (found != counts.end() && found->second == i - 1) found->second = i;
        }
    }
    RValueArray* first = arrays[0];
    RValueArray* common = Array_New(std::min(first->m_length, smallest));
    Array_SetResult(result, common);
    int32_t count = 0;
    for (int32_t k = 0; k < first->m_length; ++k) {
        const RValue* cell = &first->m_pArray[k];
        auto found = counts.find(RValue_Hash(cell));
        if (found == counts.end() || found->second != argc - 1 || count >= common->m_length) continue;
        StoreCopy(common, count++, cell);
        found->second = -1;  // each value once
    }
    RValueArray_SetLength(common, count);
}

// ---------------------------------------------------------------------------
// Sorting

namespace {

// One running array_sort with a function; the comparator calls the top one,
// so a comparator may itself sort another array.
struct SortCallback {
    RValue function;
    CInstance* self;
    CInstance* other;
};
std::vector<SortCallback> s_sortCallbacks;

struct SortCallbackScope {
    SortCallbackScope(const RValue* function, CInstance* self, CInstance* other) {
        s_sortCallbacks.push_back({{}, self, other});
        RValue_Copy(&s_sortCallbacks.back().function, function);
    }
    ~SortCallbackScope() {
        RValue_Free(&s_sortCallbacks.back().function);
        s_sortCallbacks.pop_back();
    }
    SortCallbackScope(const SortCallbackScope&) = delete;
    SortCallbackScope& operator=(const SortCallbackScope&) = delete;
};

// The top callback with copies of the two elements; the sign of its answer
// as an integer orders them.
int32_t CompareByCallback(const RValue* a, const RValue* b) {
    SortCallback top = s_sortCallbacks.back();  // the stack may grow during the call
    ScopedValue first, second, answer;
    RValue_Assign(&first.v, a);
    RValue_Assign(&second.v, b);
    RValue* arguments[2] = {&first.v, &second.v};
    CallMethodValue(top.self, top.other, &answer.v, 2, &top.function, arguments);
    return RValue_ToInt32(&answer.v);
}

// An in-place sort of an array's cells that moves whole cells by swapping
// them and keeps every index inside the array, whatever the comparator
// answers: a comparator that does not order consistently only leaves an
// unspecified order, and one that fails leaves every cell in the array once.
// Quicksort, with insertion sort for short runs and heapsort past a depth.
// The walk stops when a comparator changes the array's storage.
class CellSorter {
public:
    template <class Compare>
    static void Sort(RValueArray* array, Compare compare) {
        CellSorter sorter(array);
        int32_t depth = 0;
        for (int32_t n = array->m_length; n > 1; n >>= 1) depth += 2;
        sorter.QuickSort(0, array->m_length - 1, depth, compare);
    }

private:
    explicit CellSorter(RValueArray* array) : m_array(array), m_cells(array->m_pArray), m_length(array->m_length) {}

    template <class Compare>
    bool Less(int32_t i, int32_t j, Compare& compare) {
        if (m_stopped) return false;
        bool less = compare(&m_cells[i], &m_cells[j]) < 0;
        if (m_array->m_pArray != m_cells || m_array->m_length != m_length) m_stopped = true;
        return less && !m_stopped;
    }

    void Swap(int32_t i, int32_t j) {
        RValue held = m_cells[i];
        m_cells[i] = m_cells[j];
        m_cells[j] = held;
    }

    template <class Compare>
    void QuickSort(int32_t lo, int32_t hi, int32_t depth, Compare& compare) {
        while (hi - lo > 12 && !m_stopped) {
            if (depth-- == 0) {
                HeapSort(lo, hi, compare);
                return;
            }
            // Median of three as the pivot, at lo.
            int32_t mid = lo + (hi - lo) / 2;
            if (Less(mid, lo, compare)) Swap(mid, lo);
            if (Less(hi, lo, compare)) Swap(hi, lo);
            if (Less(hi, mid, compare)) Swap(hi, mid);
            Swap(lo, mid);
            int32_t i = lo, j = hi + 1;
            for (;;) {
                do ++i;
                while (i < hi && Less(i, lo, compare));
                do --j;
                while (j > lo && Less(lo, j, compare));
                if (i >= j || m_stopped) break;
                Swap(i, j);
            }
            if (m_stopped) return;
            Swap(lo, j);
            // The shorter side first, the longer one in this loop.
            if (j - lo < hi - j) {
                QuickSort(lo, j - 1, depth, compare);
                lo = j + 1;
            } else {
                QuickSort(j + 1, hi, depth, compare);
                hi = j - 1;
            }
        }
        for (int32_t i = lo + 1; i <= hi && !m_stopped; ++i)
            for (int32_t j = i; j > lo && Less(j, j - 1, compare); --j) Swap(j, j - 1);
    }

    template <class Compare>
    void HeapSort(int32_t lo, int32_t hi, Compare& compare) {
        int32_t n = hi - lo + 1;
        auto siftDown = [&](int32_t root, int32_t end) {
            while (!m_stopped) {
                int32_t child = 2 * root + 1;
                if (child >= end) return;
                if (child + 1 < end && Less(lo + child, lo + child + 1, compare)) ++child;
                if (!Less(lo + root, lo + child, compare)) return;
                Swap(lo + root, lo + child);
                root = child;
            }
        };
        for (int32_t root = n / 2 - 1; root >= 0; --root) siftDown(root, n);
        for (int32_t end = n - 1; end > 0 && !m_stopped; --end) {
            Swap(lo, lo + end);
            siftDown(0, end);
        }
    }

    RValueArray* m_array;
    RValue* m_cells;
    int32_t m_length;
    bool m_stopped = false;
};

}  // namespace

void F_ArraySort(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, true);
    if (!array) return;
    if (argc > 1 && KindOf(args[1]) == KIND_BOOL) {
        bool ascending = QBGetBool(argc, args, 1);
        CellSorter::Sort(array, [ascending](const RValue* a, const RValue* b) {
            int32_t order = RValue_Compare(a, b, false, g_MathEpsilon);
            return ascending ? order : -order;
        });
        return;
    }
    const RValue* function = QBGetMethod(argc, args, 1, self, other);
    if (!function) return;
    SortCallbackScope scope(function, self, other);
    CellSorter::Sort(array, CompareByCallback);
}

// ---------------------------------------------------------------------------
// Shuffling

namespace {

// 8 times n swaps of two cells drawn at random from the n cells at `first`.
void Shuffle(RValue* first, int32_t n) {
    for (int64_t s = 0; s < 8 * static_cast<int64_t>(n); ++s) {
        uint32_t i = Random_Int(n);
        uint32_t j = Random_Int(n);
        RValue held = first[i];
        first[i] = first[j];
        first[j] = held;
    }
}

// The first cell of the block a range covers (its lowest index).
int32_t BlockStart(const ArrayRange& range) {
    return range.step > 0 ? range.start : range.start - range.count + 1;
}

}  // namespace

void F_ArrayShuffleExt(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, true);
    if (!array) return;
    ArrayRange range = Array_ReadRange(argc, args, 1, array->m_length);
    if (range.count > 0) Shuffle(&array->m_pArray[BlockStart(range)], range.count);
}

void F_ArrayShuffle(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValueArray* array = QBGetArray(argc, args, 0, false);
    if (!array) return;
    ArrayRange range = Array_ReadRange(argc, args, 1, array->m_length);
    RValueArray* shuffled = Array_New(range.count);
    Array_SetResult(result, shuffled);
    if (shuffled->m_length != range.count || range.count == 0) return;
    int32_t first = BlockStart(range);
    for (int32_t k = 0; k < range.count; ++k) StoreCopy(shuffled, k, &array->m_pArray[first + k]);
    Shuffle(shuffled->m_pArray, range.count);
}

// ---------------------------------------------------------------------------
// Registration

void Function_MathArraySearch_RegisterSortShuffle() {
    RegisterBuiltinFunction("array_sort", F_ArraySort, 2);
    RegisterBuiltinFunction("array_shuffle", F_ArrayShuffle, -1);
    RegisterBuiltinFunction("array_shuffle_ext", F_ArrayShuffleExt, -1);
}

void Function_MathArraySearch_RegisterSets() {
    RegisterBuiltinFunction("array_union", F_ArrayUnion, -1);
    RegisterBuiltinFunction("array_intersection", F_ArrayIntersection, -1);
}
