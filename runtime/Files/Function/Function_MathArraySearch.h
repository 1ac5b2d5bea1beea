// Array search and higher-order built-ins: searches, the callback walks
// (any, all, foreach, filter, map, reduce, copy-while, find), arrays built
// from a function, sorting and shuffling, unique elements, unions and
// intersections. The range-taking ones share the range rule of
// Function_MathArray.h; a callback gets (element, index), the element a copy
// and the index its position in the array as a real.
#pragma once

struct RValue;
class CInstance;

#define ARRAY_SEARCH_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)

ARRAY_SEARCH_BUILTIN(F_ArrayCreateExt);
ARRAY_SEARCH_BUILTIN(F_ArrayFindIndex);
ARRAY_SEARCH_BUILTIN(F_ArrayGetIndex);
ARRAY_SEARCH_BUILTIN(F_ArrayContains);
ARRAY_SEARCH_BUILTIN(F_ArrayContainsExt);
ARRAY_SEARCH_BUILTIN(F_ArrayAny);
ARRAY_SEARCH_BUILTIN(F_ArrayAll);
ARRAY_SEARCH_BUILTIN(F_ArrayForEach);
ARRAY_SEARCH_BUILTIN(F_ArrayReduce);
ARRAY_SEARCH_BUILTIN(F_ArrayFilter);
ARRAY_SEARCH_BUILTIN(F_ArrayFilterExt);
ARRAY_SEARCH_BUILTIN(F_ArrayMap);
ARRAY_SEARCH_BUILTIN(F_ArrayMapExt);
ARRAY_SEARCH_BUILTIN(F_ArrayCopyWhile);
ARRAY_SEARCH_BUILTIN(F_ArrayUnique);
ARRAY_SEARCH_BUILTIN(F_ArrayUniqueExt);
ARRAY_SEARCH_BUILTIN(F_ArrayUnion);
ARRAY_SEARCH_BUILTIN(F_ArrayIntersection);
ARRAY_SEARCH_BUILTIN(F_ArraySort);
ARRAY_SEARCH_BUILTIN(F_ArrayShuffle);
ARRAY_SEARCH_BUILTIN(F_ArrayShuffleExt);

#undef ARRAY_SEARCH_BUILTIN

// Rows of the Math registrar, each group at its place in the registrar's order:
// array_sort, array_shuffle, array_shuffle_ext.
void Function_MathArraySearch_RegisterSortShuffle();
// array_create_ext ... array_unique_ext.
void Function_MathArraySearch_Register();
// array_union, array_intersection.
void Function_MathArraySearch_RegisterSets();
