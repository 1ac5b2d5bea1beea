// Particle tables as seen from outside the particle subsystem.
#pragma once
#include <cstdint>

// Slots of the particle-system instance table.
int32_t ParticleSystem_Count();
// Slots of the particle-type table.
int32_t ParticleType_Count();
