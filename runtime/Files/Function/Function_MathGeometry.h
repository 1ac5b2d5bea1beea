// Distances, directions and dot products in 2D and 3D, the math epsilon,
// the type names (typeof, instanceof, is_instanceof) and weak references.
// Angles are degrees, counter-clockwise on screen with y pointing down.
#pragma once

struct RValue;
class CInstance;

// Direct entries of compiled code, in single precision.
float point_direction_Direct(float x1, float y1, float x2, float y2);
float lengthdir_x_Direct(float length, float direction);
float lengthdir_y_Direct(float length, float direction);

#define GEOMETRY_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)

GEOMETRY_BUILTIN(F_PointDistance);
GEOMETRY_BUILTIN(F_PointDistance3D);
GEOMETRY_BUILTIN(F_PointDirection);
GEOMETRY_BUILTIN(F_LengthDirX);
GEOMETRY_BUILTIN(F_LengthDirY);
GEOMETRY_BUILTIN(F_DotProduct);
GEOMETRY_BUILTIN(F_DotProduct3D);
// dot_product_normalised and dot_product_normalized.
GEOMETRY_BUILTIN(F_DotProductNormalised);
GEOMETRY_BUILTIN(F_DotProduct3DNormalised);
GEOMETRY_BUILTIN(F_AngleDifference);
GEOMETRY_BUILTIN(F_MathSetEpsilon);
GEOMETRY_BUILTIN(F_MathGetEpsilon);
GEOMETRY_BUILTIN(F_TypeOf);
GEOMETRY_BUILTIN(F_InstanceOf);
GEOMETRY_BUILTIN(F_IsInstanceOf);
GEOMETRY_BUILTIN(F_WeakRefCreate);
GEOMETRY_BUILTIN(F_WeakRefAlive);
GEOMETRY_BUILTIN(F_WeakRefAnyAlive);

#undef GEOMETRY_BUILTIN
