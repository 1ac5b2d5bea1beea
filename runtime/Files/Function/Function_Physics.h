// The physics built-ins' shared steps that other code may call.
#pragma once
#include <cstdint>

class CInstance;

// Binds the fixture definition to every live instance the target designates
// (-2 is the calling instance itself), offset by (x, y) pixels; the last
// binding id, or -1 when the target designated none.
int32_t Physics_BindFixtureToTarget(CInstance* self, int32_t fixtureId, int32_t target, float x, float y);
// One instance of a joint argument: -1 self, -2 other, an object's first
// listed instance, or an instance id; null when there is none.
CInstance* Physics_ResolveInstance(int32_t number, CInstance* self, CInstance* other);
