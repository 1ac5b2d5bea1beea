// The numeric built-ins (rounding, powers and logarithms, trigonometry,
// aggregates, clamp and lerp), the explicit conversions and the small text
// makers, with the direct entries compiled code calls.
#pragma once
#include <cstdint>

struct RValue;
class CInstance;

#define MATH_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)

// One argument, read as a real.
MATH_BUILTIN(F_Abs);
MATH_BUILTIN(F_Round);
MATH_BUILTIN(F_Floor);
MATH_BUILTIN(F_Ceil);
MATH_BUILTIN(F_Sign);
MATH_BUILTIN(F_Frac);
MATH_BUILTIN(F_Sqrt);
MATH_BUILTIN(F_Sqr);
MATH_BUILTIN(F_Exp);
MATH_BUILTIN(F_Ln);
MATH_BUILTIN(F_Log2);
MATH_BUILTIN(F_Log10);
MATH_BUILTIN(F_Sin);
MATH_BUILTIN(F_Cos);
MATH_BUILTIN(F_Tan);
MATH_BUILTIN(F_ArcSin);
MATH_BUILTIN(F_ArcCos);
MATH_BUILTIN(F_ArcTan);
MATH_BUILTIN(F_DSin);
MATH_BUILTIN(F_DCos);
MATH_BUILTIN(F_DTan);
MATH_BUILTIN(F_DArcSin);
MATH_BUILTIN(F_DArcCos);
MATH_BUILTIN(F_DArcTan);
MATH_BUILTIN(F_DegToRad);
MATH_BUILTIN(F_RadToDeg);
// Two and three arguments.
MATH_BUILTIN(F_ArcTan2);
MATH_BUILTIN(F_DArcTan2);
MATH_BUILTIN(F_Power);
MATH_BUILTIN(F_LogN);
MATH_BUILTIN(F_Clamp);
MATH_BUILTIN(F_Lerp);
// Any number of arguments.
MATH_BUILTIN(F_Min);
MATH_BUILTIN(F_Max);
MATH_BUILTIN(F_Mean);
MATH_BUILTIN(F_Median);
MATH_BUILTIN(F_Choose);
// Conversions.
MATH_BUILTIN(F_Real);
MATH_BUILTIN(F_Bool);
MATH_BUILTIN(F_Int64);
MATH_BUILTIN(F_Ptr);
MATH_BUILTIN(F_HandleParse);
// Text makers.
MATH_BUILTIN(F_StringFormat);
MATH_BUILTIN(F_Chr);
MATH_BUILTIN(F_AnsiChar);
MATH_BUILTIN(F_Ord);

#undef MATH_BUILTIN

// Direct entries of compiled code, computing what their built-ins compute.
double abs_Direct(double x);
double sign_Direct(double x);
double cos_Direct(double x);
double degtorad_Direct(double x);
double clamp_Direct(double x, double lo, double hi);
// These fill the result as their built-ins do, from an array of argc
// pointers to the argument values.
void min_Direct(RValue& result, int argc, RValue** args);
void max_Direct(RValue& result, int argc, RValue** args);
void choose_Direct(RValue& result, int argc, RValue** args);

// Whether a reference of that type and index may name a live thing, by the
// owning table's bound (see handle_parse). Types outside the reference
// families always pass.
bool RefType_HandleExists(uint32_t type, int32_t index);
