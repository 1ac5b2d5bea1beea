// The registrar of the general built-ins. One ordered list: each group
// registers at its place, so a group's rows are added where its comment
// stands, keeping the table order.
#include "Function/Function_Math.h"

#include "Code/Code_Function.h"
#include "Function/Function_MathArray.h"
#include "Function/Function_MathArraySearch.h"
#include "Function/Function_MathBuiltins.h"
#include "Function/Function_MathGeometry.h"
#include "Function/Function_MathMethod.h"
#include "Function/Function_MathRandom.h"
#include "Function/Function_MathString.h"
#include "Function/Function_MathUtf8.h"

// Fills the built-in table with the general functions, one RegisterBuiltinFunction row per script
// name: the name, its handler and an argument count. Some rows are written out here, while the
// rest come from the Register functions of the type-test, method, array and string files, called
// at the point where their rows belong. The table therefore follows the order of the statements
// below, and moving a call moves its whole group. That is also why the array file is called four
// times, with the sort and search groups in between, instead of adding all its rows at once.
void Math_InitFunctions() {
    // Type tests: is_bool ... is_handle.
    Function_MathUtf8_RegisterTypeTests();

    // Method built-ins: method ... method_call.
    Function_MathMethod_Register();

    // Type tests: is_method, is_nan, is_infinity.
    Function_MathUtf8_RegisterTypeTestsLate();

    // Type names.
    RegisterBuiltinFunction("typeof", F_TypeOf, 1);
    RegisterBuiltinFunction("instanceof", F_InstanceOf, 1);
    // Takes two arguments where typeof and instanceof take one. The count is part of each row and
    // has to be kept in step with the arguments its handler reads.
    RegisterBuiltinFunction("is_instanceof", F_IsInstanceOf, 2);

    // Array access and shape: array_length ... array_delete.
    Function_MathArray_RegisterAccess();

    // Array sort and shuffle: array_sort, array_shuffle, array_shuffle_ext.
    Function_MathArraySearch_RegisterSortShuffle();

    // Array access: array_first, array_last.
    Function_MathArray_RegisterFirstLast();

    // Array search and higher-order: array_create_ext ... array_unique_ext.
    Function_MathArraySearch_Register();

    // Array shape: array_reverse, array_reverse_ext, array_concat.
    Function_MathArray_RegisterReverseConcat();

    // Array sets: array_union, array_intersection.
    Function_MathArraySearch_RegisterSets();

    // Array owner: @@array_set_owner@@.
    Function_MathArray_RegisterOwner();

    // Random numbers.
    RegisterBuiltinFunction("random", F_Random, 1);
    RegisterBuiltinFunction("random_range", F_RandomRange, 2);
    RegisterBuiltinFunction("irandom", F_IRandom, 1);
    RegisterBuiltinFunction("irandom_range", F_IRandomRange, 2);
    RegisterBuiltinFunction("random_set_seed", F_RandomSetSeed, 1);
    RegisterBuiltinFunction("random_get_seed", F_RandomGetSeed, 0);
    RegisterBuiltinFunction("randomize", F_Randomize, 0);
    // Both spellings share the handler F_Randomize, so a change to it reaches scripts using either
    // name. The dot_product rows ending in normalised and normalized are paired in the same way.
    RegisterBuiltinFunction("randomise", F_Randomize, 0);

    // Math.
    RegisterBuiltinFunction("abs", F_Abs, 1);
    RegisterBuiltinFunction("round", F_Round, 1);
    RegisterBuiltinFunction("floor", F_Floor, 1);
    RegisterBuiltinFunction("ceil", F_Ceil, 1);
    RegisterBuiltinFunction("sign", F_Sign, 1);
    RegisterBuiltinFunction("frac", F_Frac, 1);
    RegisterBuiltinFunction("sqrt", F_Sqrt, 1);
    RegisterBuiltinFunction("sqr", F_Sqr, 1);
    RegisterBuiltinFunction("exp", F_Exp, 1);
    RegisterBuiltinFunction("ln", F_Ln, 1);
    RegisterBuiltinFunction("log2", F_Log2, 1);
    RegisterBuiltinFunction("log10", F_Log10, 1);
    RegisterBuiltinFunction("sin", F_Sin, 1);
    RegisterBuiltinFunction("cos", F_Cos, 1);
    RegisterBuiltinFunction("tan", F_Tan, 1);
    RegisterBuiltinFunction("arcsin", F_ArcSin, 1);
    RegisterBuiltinFunction("arccos", F_ArcCos, 1);
    RegisterBuiltinFunction("arctan", F_ArcTan, 1);
    RegisterBuiltinFunction("arctan2", F_ArcTan2, 2);
    // The d-prefixed names have handlers of their own, F_DSin beside F_Sin and so on. A change to
    // one handler in such a pair does not carry over to the other.
    RegisterBuiltinFunction("dsin", F_DSin, 1);
    RegisterBuiltinFunction("dcos", F_DCos, 1);
    RegisterBuiltinFunction("dtan", F_DTan, 1);
    RegisterBuiltinFunction("darcsin", F_DArcSin, 1);
    RegisterBuiltinFunction("darccos", F_DArcCos, 1);
    RegisterBuiltinFunction("darctan", F_DArcTan, 1);
    RegisterBuiltinFunction("darctan2", F_DArcTan2, 2);
    RegisterBuiltinFunction("degtorad", F_DegToRad, 1);
    RegisterBuiltinFunction("radtodeg", F_RadToDeg, 1);
    RegisterBuiltinFunction("power", F_Power, 2);
    RegisterBuiltinFunction("logn", F_LogN, 2);
    // A count of -1 takes the place of a fixed number in rows whose handlers work from the argc
    // they are given. array_push is registered the same way and stores argc - 1 values, so a call
    // with three arguments appends two.
    RegisterBuiltinFunction("min", F_Min, -1);
    RegisterBuiltinFunction("max", F_Max, -1);
    RegisterBuiltinFunction("mean", F_Mean, -1);
    RegisterBuiltinFunction("median", F_Median, -1);
    RegisterBuiltinFunction("choose", F_Choose, -1);
    RegisterBuiltinFunction("clamp", F_Clamp, 3);
    RegisterBuiltinFunction("lerp", F_Lerp, 3);
    RegisterBuiltinFunction("real", F_Real, 1);
    // The conversions are split around the string group: real and bool come before the row for
    // string, int64 and ptr after it. Joining them into one block would change the table order.
    RegisterBuiltinFunction("bool", F_Bool, 1);

    // Strings: string.
    Function_MathString_RegisterString();

    // Conversions and character codes.
    RegisterBuiltinFunction("int64", F_Int64, 1);
    RegisterBuiltinFunction("ptr", F_Ptr, 1);
    RegisterBuiltinFunction("handle_parse", F_HandleParse, 1);
    RegisterBuiltinFunction("string_format", F_StringFormat, 3);
    RegisterBuiltinFunction("chr", F_Chr, 1);
    RegisterBuiltinFunction("ansi_char", F_AnsiChar, 1);
    RegisterBuiltinFunction("ord", F_Ord, 1);

    // Strings: string_length ... string_foreach.
    Function_MathString_Register();

    // Geometry, epsilon and weak references.
    RegisterBuiltinFunction("point_distance", F_PointDistance, 4);
    RegisterBuiltinFunction("point_direction", F_PointDirection, 4);
    RegisterBuiltinFunction("lengthdir_x", F_LengthDirX, 2);
    RegisterBuiltinFunction("lengthdir_y", F_LengthDirY, 2);
    RegisterBuiltinFunction("point_distance_3d", F_PointDistance3D, 6);
    RegisterBuiltinFunction("dot_product", F_DotProduct, 4);
    // The plain 2D products take four numbers and the 3D ones six, two or three components for
    // each of two vectors. The normalised forms keep the same counts as the plain ones.
    RegisterBuiltinFunction("dot_product_normalised", F_DotProductNormalised, 4);
    RegisterBuiltinFunction("dot_product_normalized", F_DotProductNormalised, 4);
    RegisterBuiltinFunction("dot_product_3d", F_DotProduct3D, 6);
    RegisterBuiltinFunction("dot_product_3d_normalised", F_DotProduct3DNormalised, 6);
    RegisterBuiltinFunction("dot_product_3d_normalized", F_DotProduct3DNormalised, 6);
    RegisterBuiltinFunction("math_set_epsilon", F_MathSetEpsilon, 1);
    RegisterBuiltinFunction("math_get_epsilon", F_MathGetEpsilon, 0);
    RegisterBuiltinFunction("angle_difference", F_AngleDifference, 1);
    RegisterBuiltinFunction("weak_ref_create", F_WeakRefCreate, 1);
    RegisterBuiltinFunction("weak_ref_alive", F_WeakRefAlive, 1);
    // Unlike the two weak_ref rows above, which take exactly one argument, this one is registered
    // with -1, so its handler has to look at argc before it reads an argument.
    RegisterBuiltinFunction("weak_ref_any_alive", F_WeakRefAnyAlive, -1);
}
