// Stands in until particles exist: both tables are empty.
#include "Particle/ParticleSystem.h"

int32_t ParticleSystem_Count() { return 0; }
int32_t ParticleType_Count() { return 0; }

#include "Run/Run_Services.h"

// Stand in until particles exist: no tables, no textures.
void Particle_ResetTables() {}
void Particle_CreateTextures() {}

#include "Run/Run_RoomServices.h"

// Stand in until particles exist: no systems to clear, release or size.
void Particle_ClearEffectSystems() {}
void Particle_ReleaseRoomSystems() {}
void Particle_SizeRoomTables() {}

// Stand in until particles exist: no system, type or emitter is alive.
int32_t ParticleSystem_Census(int32_t* highest, int32_t* length) {
    *highest = -1;
    *length = 0;
    return 0;
}
int32_t ParticleType_Census(int32_t* highest, int32_t* length) {
    *highest = -1;
    *length = 0;
    return 0;
}
int32_t ParticleEmitter_Count() { return 0; }
