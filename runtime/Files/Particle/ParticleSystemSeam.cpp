// Stands in until particles exist: both tables are empty.
#include "Particle/ParticleSystem.h"

int32_t ParticleSystem_Count() { return 0; }
int32_t ParticleType_Count() { return 0; }

#include "Run/Run_Services.h"

// Stand in until particles exist: no tables, no textures.
void Particle_ResetTables() {}
void Particle_CreateTextures() {}
