// Placing and moving the calling instance with respect to the others: to a
// random free place, onto a grid, up to contact, out of a collision,
// bouncing, sliding along a vector, wrapping round the room; and distances.
// "Free" means no solid instance at the place; with "all" no instance at all.
#pragma once
#include <cstdint>

class CInstance;
struct RValue;

// The commands that check raise "current self is not an instance" for a
// self that is not an instance.
void Command_MoveContact(CInstance* self, bool all, float direction, float maxDistance);
void Command_MoveOutside(CInstance* self, bool all, float direction, float maxDistance);
void Command_MoveBounce(CInstance* self, bool advanced, bool all);
void Command_MoveSnap(CInstance* self, int32_t hsnap, int32_t vsnap);
void Command_MoveTowardsPoint(CInstance* self, float x, float y, float speed);

// Nothing happens without a current room.
void Motion_MoveRandom(CInstance* self, int32_t hsnap, int32_t vsnap);
void Motion_MoveWrap(CInstance* self, bool horizontal, bool vertical, float margin);
bool Motion_PlaceSnapped(CInstance* self, double hsnap, double vsnap);
void Motion_Set(CInstance* self, float direction, float speed);
void Motion_Add(CInstance* self, float direction, float speed);
double Motion_DistanceToPoint(CInstance* self, double x, double y);
// The smallest gap between self's box and the boxes of the target's live
// instances other than self; 1000000 when there is none.
double Motion_DistanceToObject(CInstance* self, CInstance* other, int32_t target);
// Moves self by (dx, dy) in steps, sliding round what the target test meets;
// appends every reference met, once, to the array in result.
void Motion_MoveAndCollide(CInstance* self, const RValue& target, float dx, float dy, int32_t iterations,
                           float xslide, float yslide, float maxXMove, float maxYMove, RValue* result);
