// Point-in-shape tests: whether a point or a rectangle lies in a rectangle, a
// triangle or a circle. The point tests answer 0 or 1, the rectangle tests 0
// (apart), 1 (wholly inside) or 2 (overlapping).
#pragma once

struct RValue;
class CInstance;

// The shared rule of the triangle tests, in double precision: the first
// vertex and the two edges that meet there are inside, the edge from the
// second to the third vertex is outside; a degenerate triangle holds nothing.
bool Shape_PointInTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3, double y3);

void F_PointInRectangle(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_RectangleInRectangle(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_PointInTriangle(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_RectangleInTriangle(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_PointInCircle(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_RectangleInCircle(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
