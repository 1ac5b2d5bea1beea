// Particles: the type, system and emitter tables, particle set-up and
// emission, the per-step simulation, drawing, the particle assets of the
// data file and the built-in effects.
#pragma once
#include <cstdint>

struct Matrix;
class CLayerParticleSystemElement;

// The most particles one emitter may hold; a request past it makes nothing.
constexpr int64_t kParticleEmitterCap = int64_t{1} << 24;
// Number of built-in shapes (0..13).
constexpr int32_t kParticleShapeCount = 14;

struct ParticleType {
    int32_t sprite;
    int32_t frame;
    uint8_t animate;
    uint8_t stretch;
    uint8_t random;
    int32_t shape;
    float size_xmin, size_xmax, size_ymin, size_ymax;
    float size_xincr, size_yincr;
    float size_xwiggle, size_ywiggle;
    float xscale, yscale;
    int32_t life_min, life_max;
    int32_t death_type, death_number;
    int32_t step_type, step_number;
    float speed_min, speed_max, speed_incr, speed_wiggle;
    float dir_min, dir_max, dir_incr, dir_wiggle;
    float grav_amount, grav_dir;
    float ang_min, ang_max, ang_incr, ang_wiggle;
    uint8_t ang_relative;
    int32_t colourMode;
    int32_t colour[6];
    float alpha1, alpha2, alpha3;
    uint8_t additive;
};

struct Particle {
    uint8_t alive;
    int32_t type;
    int32_t age;
    int32_t lifetime;
    float x, y;
    float xprevious, yprevious;
    float speed;
    float direction;
    float angle;
    int32_t colour;
    float alpha;
    float xsize, ysize;
    int32_t startImage;
    float image;
    int32_t seed;
};

struct ParticleBlock;

struct ParticleEmitter {
    // Slots 0..count-1 hold the live particles; records stay in their slots
    // (allocated in blocks) up to `allocated`.
    int32_t capacity;
    Particle** particles;
    int32_t count;
    int32_t allocated;
    ParticleBlock* blocks;
    uint8_t inUse;
    uint8_t destroyPending;
    const char* name;
    uint8_t enabled;
    int32_t mode;
    float number;
    uint8_t relative;
    double delayMin, delayMax, delayRemaining;
    int32_t delayUnit;
    double intervalMin, intervalMax, intervalRemaining;
    int32_t intervalUnit;
    float xmin, xmax, ymin, ymax;
    int32_t distribution;
    int32_t shape;
    int32_t type;
};

struct ParticleSystem {
    int32_t asset;
    ParticleEmitter** emitters;
    int32_t emitterCount;
    uint8_t oldToNew;
    float depth;
    float x, y;
    uint8_t autoUpdate;
    uint8_t autoDraw;
    int32_t colour;
    float alpha;
    float angle;
    uint8_t globalSpace;
    float matrix[16];
    int32_t elementId;
    uint8_t destroyAtRoomEnd;
};

struct ParticleSystemAsset {
    char* name;
    int32_t xorigin, yorigin;
    int32_t drawOrder;
    uint8_t globalSpace;
    int32_t index;
    int32_t* emitters;
    int32_t emitterCount;
};

// ---- types
int32_t ParticleType_Create();
void ParticleType_Clear(int32_t index);
void ParticleType_Destroy(int32_t index);
bool ParticleType_Exists(int32_t index);
ParticleType* ParticleType_Get(int32_t index);
int32_t ParticleType_GetCount();
int32_t ParticleType_GetStats(int32_t* maxIndex, int32_t* allocatedSize);
void ParticleType_SetShape(int32_t index, int32_t shape);
void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSubimage(int32_t index, int32_t frame);
void ParticleType_SetSize(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetSizeX(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetSizeY(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetScale(int32_t index, float xscale, float yscale);
void ParticleType_SetLife(int32_t index, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t index, int32_t number, int32_t type);
void ParticleType_SetDeath(int32_t index, int32_t number, int32_t type);
void ParticleType_SetSpeed(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetDirection(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetOrientation(int32_t index, float min, float max, float incr, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t index, float amount, float direction);
void ParticleType_SetColour1(int32_t index, int32_t colour);
void ParticleType_SetColour2(int32_t index, int32_t colour1, int32_t colour2);
void ParticleType_SetColour3(int32_t index, int32_t colour1, int32_t colour2, int32_t colour3);
void ParticleType_SetColourMix(int32_t index, int32_t colour1, int32_t colour2);
void ParticleType_SetColourRGB(int32_t index, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax);
void ParticleType_SetColourHSV(int32_t index, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax);
void ParticleType_SetAlpha1(int32_t index, float alpha);
void ParticleType_SetAlpha2(int32_t index, float alpha1, float alpha2);
void ParticleType_SetAlpha3(int32_t index, float alpha1, float alpha2, float alpha3);
void ParticleType_SetBlend(int32_t index, bool additive);
void Particle_UpdateColour(Particle* particle);
// The same with the particle's type in hand.
void Particle_UpdateColourOf(const ParticleType* type, Particle* particle);
// Frees every type and the table (start-up reset and shutdown).
void ParticleType_FreeAll();
// The per-channel blend of the colour helpers for an amount in [0, 1], where
// every channel lies in [0, 255]: adding and taking away 2^23 rounds to the
// nearest, ties to even, as the helpers' rounding does.
inline uint32_t Particle_BlendInRange(uint32_t a, uint32_t b, float f) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const float v = static_cast<float>((a >> shift) & 255) * (1.0f - f) + static_cast<float>((b >> shift) & 255) * f;
        const float rounded = v + 8388608.0f;
        out |= static_cast<uint32_t>(rounded - 8388608.0f) << shift;
    }
    return out;
}


// ---- systems
int32_t ParticleSystem_CreateOnLayer(int32_t layerId, bool persistent);
int32_t ParticleSystem_New(int32_t layerId, bool persistent, CLayerParticleSystemElement* element);
void ParticleSystem_Destroy(int32_t index);
void ParticleSystem_Clear(int32_t index, bool relayer);
void ParticleSystem_DestroyAll();
bool ParticleSystem_Exists(int32_t index);
ParticleSystem* ParticleSystem_Get(int32_t index);
int32_t ParticleSystem_GetCount();
int32_t ParticleSystem_GetStats(int32_t* maxIndex, int32_t* allocatedSize);
int32_t ParticleSystem_GetLayer(int32_t index);
void ParticleSystem_SetLayer(int32_t index, int32_t layerId);
void ParticleSystem_SetDepth(int32_t index, float depth);
void ParticleSystem_ApplyDepth(int32_t index);
// The housekeeping pass: applies every queued depth change, then empties the list.
void ParticleSystem_ApplyPendingDepths();
void ParticleSystem_SetColour(int32_t index, int32_t colour, float alpha);
void ParticleSystem_SetPosition(int32_t index, float x, float y);
void ParticleSystem_SetAngle(int32_t index, float angle);
void ParticleSystem_SetAutoUpdate(int32_t index, bool flag);
void ParticleSystem_SetAutoDraw(int32_t index, bool flag);
void ParticleSystem_SetGlobalSpace(int32_t index, bool flag);
void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew);
void ParticleSystem_SetMatrix(int32_t index, const float* matrix);
void ParticleSystem_RoomEnd();
void ParticleSystem_RoomStart();
void Particle_ResetAll();
void Particle_Shutdown();

// ---- emitters and emission
extern int32_t g_ParticleEmitterLive;
int32_t ParticleEmitter_Create(int32_t system);
ParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Enable(int32_t system, int32_t emitter, bool flag);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_SetRelative(int32_t system, int32_t emitter, bool flag);
void ParticleEmitter_SetDelay(int32_t system, int32_t emitter, double min, double max, int32_t unit);
void ParticleEmitter_SetInterval(int32_t system, int32_t emitter, double min, double max, int32_t unit);
void ParticleEmitter_ResetDelay(ParticleEmitter* emitter);
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, float number);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, float number);
void ParticleEmitter_Emit(int32_t system, int32_t emitter, int32_t shape, int32_t distribution, int32_t type,
                          float xmin, float ymin, float width, float height, float number);
void ParticleSystem_CreateParticles(int32_t system, int32_t type, int32_t number, float x, float y);
void ParticleSystem_CreateParticlesColour(int32_t system, int32_t type, int32_t colour, int32_t number, float x,
                                          float y);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_CountParticles(int32_t system);
bool Particle_Init(int32_t system, int32_t type, Particle* particle, float x, float y);
// The range draw of delays and intervals.
double Particle_DrawRange(double min, double max, int32_t unit);
// The record at slot `slot` (allocated zero-filled in blocks on first use).
Particle* ParticleEmitter_Slot(ParticleEmitter* emitter, int32_t slot);
// Makes room for `extra` more particles past the count; false (with one
// console line naming `what`) when the emitter would pass its cap.
bool ParticleEmitter_Reserve(ParticleEmitter* emitter, int64_t extra, const char* what);
// Frees the records, blocks and array of an emitter's particles.
void ParticleEmitter_FreeParticles(ParticleEmitter* emitter);
// A script number as an int32: NaN 0, saturated at the ends.
int32_t Particle_Trunc(double value);

// ---- simulation and drawing
void ParticleSystem_UpdateAll();
void ParticleSystem_Update(int32_t system);
void ParticleSystem_Draw(int32_t system, uint32_t colour, float alpha);
void ParticleEmitter_DrawParticles(int32_t system, int32_t emitter, int32_t first, int32_t end, int32_t step,
                                   uint32_t colour, float alpha);
void Particle_CreateShapeTextures();
void Particle_FreeShapeTextures();

// ---- assets
bool Particle_LoadEmitters(uint8_t* body, uint32_t size, uint8_t* fileBase);
bool Particle_LoadSystems(uint8_t* body, uint32_t size, uint8_t* fileBase);
// After the whole chunk pass: false (reported) when a system asset names an
// emitter asset that is not there.
bool Particle_CheckSystemAssets();
bool ParticleSystemAsset_Exists(int32_t index);
ParticleSystemAsset* ParticleSystemAsset_Get(int32_t index);
int32_t ParticleSystemAsset_Count();
ParticleEmitter* ParticleEmitterAsset_Get(int32_t index);
void Particle_FreeAssets();
void Particle_FindShapeImages();
// The replacement page entry of a shape, or null.
void* Particle_ShapeImage(int32_t shape);
int32_t ParticleSystem_Create(int32_t asset, int32_t layerId, bool persistent, CLayerParticleSystemElement* element);
void ParticleSystem_BurstAsset(int32_t system, int32_t asset, float x, float y);

// ---- built-in effects
void ParticleEffect_Prepare();
void ParticleEffect_Create(int32_t system, int32_t kind, int32_t size, int32_t colour, float x, float y);
void ParticleEffect_ClearAll();
void ParticleEffect_Forget();
// The factor S from the game speed and the measured rate.
float ParticleEffect_Strength(int32_t gameSpeed, double fps);
extern int32_t g_ParticleEffectBelow;
extern int32_t g_ParticleEffectAbove;
void ParticleEffect_CreateOnLayer(int32_t layerId, int32_t kind, float x, float y, int32_t size, int32_t colour);

// Registers the 78 particle built-ins.
void Particle_InitFunctions();

// The tables' slots as the argument readers see them (null = free).
const void* const* ParticleType_Slots();
const void* const* ParticleSystem_Slots();
// The description struct of an asset (instance false) or a system.
struct RValue;
void Particle_GetInfo(RValue& result, int32_t index, bool instance);
// The index of the system asset with that name, -1 for none.
int32_t ParticleSystemAsset_Find(const char* name);

// Room drawing: the system exists and draws itself in its layer; where it is
// placed; drawn with the world matrix, colour and alpha.
bool Room_ParticleSystemDrawsItself(int32_t system);
void Room_ParticleSystemPlacement(int32_t system, float* x, float* y, float* angle);
void Room_ParticleSystemDraw(int32_t system, const Matrix& world, uint32_t colour, float alpha);
