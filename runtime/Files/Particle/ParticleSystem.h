// Particle tables as seen from outside the particle subsystem.
#pragma once
#include <cstdint>

// Slots of the particle-system instance table.
int32_t ParticleSystem_Count();
// Slots of the particle-type table.
int32_t ParticleType_Count();
// Live particle systems and types: the count, the highest live index (-1 for
// none) and the table's allocated length; and the live emitters.
int32_t ParticleSystem_Census(int32_t* highest, int32_t* length);
int32_t ParticleType_Census(int32_t* highest, int32_t* length);
int32_t ParticleEmitter_Count();
