// Emitters: their records inside a system, the particle slots they hold,
// particle set-up, emission over a region and loose particles at a point.
#include "Particle/Particle_Main.h"

#include "Base/Debug_Console.h"
#include "Base/Random.h"
#include "Particle/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

// Records are handed out to slots from blocks so that a large emission
// makes few allocations; a block lives until its emitter's particles go.
struct ParticleBlock {
    // Links the blocks of one emitter, newest first, from its blocks field.
    ParticleBlock* next;
    // Declared with one record but allocated with room for n, which is why ParticleEmitter_Slot
    // adds only n - 1 to the struct's size.
    Particle records[1];
};

// Emitters in use over all systems: ParticleEmitter_Create adds one and ParticleEmitter_Destroy
// takes one away.
int32_t g_ParticleEmitterLive = 0;

namespace {

constexpr int32_t kBlockRecords = 256;

// Filters out records that exist but have been destroyed. Most setters go through it, so a bad or
// stale id makes them do nothing.
ParticleEmitter* InUse(int32_t system, int32_t emitter) {
    ParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    return e && e->inUse ? e : nullptr;
}

// Resets settings only. The particle array, its counts and its blocks are left alone, so clearing
// an emitter keeps its particles.
void ClearFields(ParticleEmitter* e) {
    e->inUse = 1;
    e->destroyPending = 0;
    e->name = nullptr;
    e->enabled = 1;
    e->mode = -1;
    e->number = 0.0f;
    e->relative = 0;
    e->delayMin = e->delayMax = e->delayRemaining = 0.0;
    e->delayUnit = 1;
    e->intervalMin = e->intervalMax = e->intervalRemaining = 0.0;
    e->intervalUnit = 1;
    e->xmin = e->xmax = e->ymin = e->ymax = 0.0f;
    e->distribution = 0;
    e->shape = 0;
    e->type = 0;
}

// The loop of the gaussian draws: t in [-3, 3) accepted with the normal
// density.
float GaussLoop() {
    for (;;) {
        const float t = static_cast<float>((Random_Real(1.0) - 0.5) * 6.0);
        const float e = std::exp(-t * t / 2.0f);
        const float q = static_cast<float>(Random_Real(1.0));
        // Rejection sampling: t = 0 gives e = 1 and is kept, while near t = 3 e is about 0.011, so
        // roughly one in ninety such draws survives.
        if (q < e) return t;
    }
}
// Maps the draw to 0..1 with its peak in the middle: t = 0 gives 0.5 and t = 1.5 gives 0.75.
float Gauss() { return (GaussLoop() + 3.0f) / 6.0f; }
float InverseGauss() {
    const float t = GaussLoop();
    return t < 0.0f ? (t + 6.0f) / 6.0f : t / 6.0f;
}

}  // namespace

// A plain cast is undefined for NaN and for values outside the int32_t range, so those become 0 or
// the nearest limit. Others are cut toward zero: -2.7 gives -2.
int32_t Particle_Trunc(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Returns the record for a slot, adding a block when the slot is the first without one. The slot
// must be below capacity, so callers run ParticleEmitter_Reserve first and then ask for slot
// count. A new record is zeroed, but a reused one still holds its former particle.
Particle* ParticleEmitter_Slot(ParticleEmitter* e, int32_t slot) {
    if (slot < e->allocated) return e->particles[slot];
    // The last block is cut to fit the array: with a capacity of 300 the first block has 256
    // records and the second 44.
    const int32_t n = std::min(kBlockRecords, e->capacity - e->allocated);
    auto* block = static_cast<ParticleBlock*>(
        std::calloc(1, sizeof(ParticleBlock) + sizeof(Particle) * static_cast<size_t>(n - 1)));
    block->next = e->blocks;
    e->blocks = block;
    for (int32_t i = 0; i < n; ++i) e->particles[e->allocated + i] = &block->records[i];
    e->allocated += n;
    return e->particles[slot];
}

// Makes room for extra more particles, or logs and returns false with the emitter unchanged. It
// grows only the pointer array; records come later from ParticleEmitter_Slot and don't move when
// the array does. The sums are 64-bit so that a huge request can't wrap past the cap.
bool ParticleEmitter_Reserve(ParticleEmitter* e, int64_t extra, const char* what) {
    const int64_t need = static_cast<int64_t>(e->count) + extra;
    if (extra > kParticleEmitterCap || need > kParticleEmitterCap) {
        Console_Output("%s :: too many particles requested (%lld)\n", what, static_cast<long long>(extra));
        return false;
    }
    if (need < e->capacity) return true;
    // At least 100 past the need, and at least double: spawning one
    // particle at a time copies the array only a few times.
    const int64_t doubled = std::min<int64_t>(int64_t{e->capacity} * 2, kParticleEmitterCap);
    // From empty, one particle gives max(101, 0) = 101 slots. With 100 held, one more needs 101,
    // which is not below 101, so the array grows to max(201, 202) = 202.
    const int64_t capacity = std::max(need + 100, doubled);
    auto* grown = static_cast<Particle**>(std::realloc(e->particles, sizeof(Particle*) * static_cast<size_t>(capacity)));
    std::memset(grown + e->capacity, 0, sizeof(Particle*) * static_cast<size_t>(capacity - e->capacity));
    e->particles = grown;
    e->capacity = static_cast<int32_t>(capacity);
    return true;
}

// Frees the records by block, since individual records were never allocated on their own. Zeroing
// the pointer and counts leaves the emitter ready for ParticleEmitter_Reserve, where realloc of
// null allocates afresh. All pointers to its particles become invalid.
void ParticleEmitter_FreeParticles(ParticleEmitter* e) {
    while (ParticleBlock* b = e->blocks) {
        e->blocks = b->next;
        std::free(b);
    }
    std::free(e->particles);
    e->particles = nullptr;
    e->capacity = e->count = e->allocated = 0;
}

// Checks only the range, so a destroyed emitter's record is returned too; callers that need a live
// one use InUse.
ParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t emitter) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s || emitter < 0 || emitter >= s->emitterCount) return nullptr;
    return s->emitters[emitter];
}

// Takes the first free index, or appends a record. An emitter still marked destroyPending is
// passed over, so its index isn't reused yet. Records are allocated separately, so pointers to
// them survive when the array of pointers grows.
int32_t ParticleEmitter_Create(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return -1;
    int32_t index = 0;
    while (index < s->emitterCount && (s->emitters[index]->inUse || s->emitters[index]->destroyPending)) ++index;
    if (index == s->emitterCount) {
        s->emitters = static_cast<ParticleEmitter**>(
            std::realloc(s->emitters, sizeof(ParticleEmitter*) * static_cast<size_t>(s->emitterCount + 1)));
        s->emitters[index] = static_cast<ParticleEmitter*>(std::calloc(1, sizeof(ParticleEmitter)));
        ++s->emitterCount;
    }
    ClearFields(s->emitters[index]);
    ++g_ParticleEmitterLive;
    return index;
}

void ParticleEmitter_Clear(int32_t system, int32_t emitter) {
    if (ParticleEmitter* e = InUse(system, emitter)) ClearFields(e);
}

// Only marks the record and leaves its particles in place. A second call finds it no longer in use
// and returns, so the live count drops once.
void ParticleEmitter_Destroy(int32_t system, int32_t emitter) {
    ParticleEmitter* e = InUse(system, emitter);
    if (!e) return;
    e->inUse = 0;
    e->destroyPending = 1;
    --g_ParticleEmitterLive;
}

void ParticleEmitter_DestroyAll(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    for (int32_t i = s->emitterCount - 1; i >= 0; --i) ParticleEmitter_Destroy(system, i);
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return InUse(system, emitter) != nullptr; }

void ParticleEmitter_Enable(int32_t system, int32_t emitter, bool flag) {
    if (ParticleEmitter* e = InUse(system, emitter)) e->enabled = flag;
}

void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution) {
    ParticleEmitter* e = InUse(system, emitter);
    if (!e) return;
    e->xmin = xmin;
    e->xmax = xmax;
    e->ymin = ymin;
    e->ymax = ymax;
    e->shape = shape;
    e->distribution = distribution;
}

void ParticleEmitter_SetRelative(int32_t system, int32_t emitter, bool flag) {
    if (ParticleEmitter* e = InUse(system, emitter)) e->relative = flag;
}

// Accepts the limits in either order. Unit 1 adds a whole number to the lower one: 2 to 5.9 draws
// Random_Int(3) and adds 2. Other units draw a fraction. Equal limits return at once without using
// a random number.
double Particle_DrawRange(double min, double max, int32_t unit) {
    const double lo = std::min(min, max), hi = std::max(min, max);
    if (hi - lo == 0.0) return lo;
    if (unit == 1) return lo + static_cast<double>(Random_Int(Particle_Trunc(hi - lo)));
    return lo + Random_Real(hi - lo);
}

// Also draws a new countdown, so a delay already running is replaced at once.
void ParticleEmitter_SetDelay(int32_t system, int32_t emitter, double min, double max, int32_t unit) {
    ParticleEmitter* e = InUse(system, emitter);
    if (!e) return;
    e->delayMin = min;
    e->delayMax = max;
    e->delayUnit = unit;
    e->delayRemaining = Particle_DrawRange(min, max, unit);
}

// Works as ParticleEmitter_SetDelay does, with the interval's own countdown.
void ParticleEmitter_SetInterval(int32_t system, int32_t emitter, double min, double max, int32_t unit) {
    ParticleEmitter* e = InUse(system, emitter);
    if (!e) return;
    e->intervalMin = min;
    e->intervalMax = max;
    e->intervalUnit = unit;
    e->intervalRemaining = Particle_DrawRange(min, max, unit);
}

// Draws again from the stored range; a null emitter is ignored.
void ParticleEmitter_ResetDelay(ParticleEmitter* e) {
    if (e) e->delayRemaining = Particle_DrawRange(e->delayMin, e->delayMax, e->delayUnit);
}

// Stores what to emit and how much, and emits nothing itself.
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, float number) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) {
        Console_Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    if (emitter < 0 || emitter >= s->emitterCount) {
        Console_Output("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    s->emitters[emitter]->number = number;
    s->emitters[emitter]->type = type;
}

// Emits at once with the emitter's stored region, turning its edges into a corner with a width and
// height. A disabled emitter gives nothing.
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, float number) {
    ParticleEmitter* e = InUse(system, emitter);
    if (!e || !e->enabled) return;
    ParticleEmitter_Emit(system, emitter, e->shape, e->distribution, type, e->xmin, e->ymin, e->xmax - e->xmin,
                         e->ymax - e->ymin, number);
}

// Fills a record from its type and returns false, leaving the record untouched, if the type
// doesn't exist. Callers own the slot and must raise count themselves.
bool Particle_Init(int32_t system, int32_t type, Particle* p, float x, float y) {
    const ParticleType* t = ParticleType_Get(type);
    if (!t) return false;
    p->alive = 1;
    p->type = type;
    p->x = p->xprevious = x;
    p->y = p->yprevious = y;
    auto ranged = [](float lo, float hi) {
        const float d = hi - lo;
        // An empty or reversed range gives lo and uses no random number.
        return d > 0.0f ? lo + static_cast<float>(Random_Real(1.0)) * d : lo;
    };
    p->speed = ranged(t->speed_min, t->speed_max);
    p->direction = ranged(t->dir_min, t->dir_max);
    p->angle = ranged(t->ang_min, t->ang_max);
    double life = t->life_min;
    const double lifeSpan = static_cast<double>(t->life_max) - t->life_min;
    if (lifeSpan > 0) life += Random_Real(1.0) * lifeSpan;
    p->lifetime = Particle_Trunc(life);
    p->age = 0;
    Particle_UpdateColour(p);
    p->alpha = t->alpha1;
    // One draw serves both axes, so width and height vary together: r = 0.5 takes the midpoint of
    // each range.
    const float r = static_cast<float>(Random_Real(1.0));
    p->xsize = t->size_xmin + (t->size_xmax - t->size_xmin) * r;
    p->ysize = t->size_ymin + (t->size_ymax - t->size_ymin) * r;
    p->startImage = t->random ? static_cast<int32_t>(Random_Int(10000)) : t->frame;
    p->image = static_cast<float>(p->startImage);
    const ParticleSystem* s = ParticleSystem_Get(system);
    // In global space the particle no longer turns with its system, so the system's rotation is
    // added here, converted from radians to degrees.
    if (s && s->globalSpace) p->direction += std::atan2(s->matrix[4], s->matrix[0]) * 57.29578f;
    p->seed = static_cast<int32_t>(Random_Int(100000));
    return true;
}

// Works out a whole number of particles, reserves room for all of them, then picks a point in the
// unit square for each and maps it onto the region. Shapes and distributions act on that square,
// so they stretch with the region.
void ParticleEmitter_Emit(int32_t system, int32_t emitter, int32_t shape, int32_t distribution, int32_t type,
                          float xmin, float ymin, float width, float height, float number) {
    ParticleSystem* s = ParticleSystem_Get(system);
    ParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (!s || !e) return;
    // The density factor scales the area first; in single precision that
    // keeps 100 over a 100 x 100 region just below 30.
    static const float kDensity = 0.00003f;
    float n = e->relative ? number * (width * height * kDensity) : number;
    // A negative number is a chance of one particle: -5 emits one in roughly a fifth of the calls.
    if (n < 0.0f) {
        if (Random_Int(Particle_Trunc(-n)) != 0) return;
        n = 1.0f;
    }
    int64_t whole = Particle_Trunc(n);
    const float fraction = n - static_cast<float>(whole);
    // The fraction becomes a chance of one more, so 2.25 gives two particles and, a quarter of the
    // time, three. The average stays at the requested number.
    if (fraction > 0.0f && static_cast<float>(Random_Real(1.0)) <= fraction) ++whole;
    if (whole <= 0) return;
    if (!ParticleEmitter_Reserve(e, whole, "part_emitter_burst")) return;

    // The region is a corner plus two edge vectors, u running along the first and v along the
    // second. This lets the global case below rotate or skew it without changing the loop.
    float ox = xmin, oy = ymin, ux = width, uy = 0.0f, vx = 0.0f, vy = height;
    if (s->globalSpace) {
        const float* m = s->matrix;
        const float px = s->x + xmin, py = s->y + ymin;
        ox = m[0] * px + m[4] * py + m[12];
        oy = m[1] * px + m[5] * py + m[13];
        ux = m[0] * width;
        uy = m[1] * width;
        vx = m[4] * height;
        vy = m[5] * height;
    }
    for (int64_t i = 0; i < whole; ++i) {
        float u, v;
        for (;;) {
            if (distribution == 1) {
                u = Gauss();
                v = Gauss();
            } else if (distribution == 2) {
                u = InverseGauss();
                v = InverseGauss();
                // With both coordinates drawn toward 0 or 1, particles would gather in the
                // corners. Making one of them uniform, chosen by an even chance, spreads them
                // along the edges. A line uses only u and needs none of this.
                if (shape != 3) {
                    const double a = Random_Real(1.0);
                    const float b = static_cast<float>(Random_Real(1.0));
                    (a < 0.5 ? u : v) = b;
                }
            } else {
                u = static_cast<float>(Random_Real(1.0));
                v = static_cast<float>(Random_Real(1.0));
            }
            // Points outside the diamond, or the ellipse on the next line, are drawn again. For
            // (0.8, 0.8) the diamond sum is 0.6, above 0.5, so it is rejected, but the ellipse sum
            // is 0.18, below 0.25, so it is kept.
            if (shape == 2 && std::fabs(u - 0.5f) + std::fabs(v - 0.5f) > 0.5f) continue;
            if (shape == 1 && (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) > 0.25f) continue;
            break;
        }
        // Puts the point on the diagonal from the region's corner to the opposite one.
        if (shape == 3) v = u;
        Particle* p = ParticleEmitter_Slot(e, e->count);
        // The count rises only on success, so with a missing type the same slot is tried again and
        // nothing is added.
        if (Particle_Init(system, type, p, ox + ux * u + vx * v, oy + uy * u + vy * v)) ++e->count;
    }
}

namespace {

// Loose particles still need an emitter to hold them, so they join the first one that is enabled
// and in use, or a new one. A null colour keeps the type's own colour. The type is checked up
// front, which is why the result of Particle_Init isn't tested in the loop.
void CreateAtPoint(int32_t system, int32_t type, const int32_t* colour, int32_t number, float x, float y) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) {
        Console_Output("part_particles_create :: particle system does not exist!\n");
        return;
    }
    if (!ParticleType_Exists(type)) {
        Console_Output("part_particles_create :: particle type does not exist!\n");
        return;
    }
    int32_t holder = 0;
    while (holder < s->emitterCount && !(s->emitters[holder]->enabled && s->emitters[holder]->inUse)) ++holder;
    if (holder == s->emitterCount) holder = ParticleEmitter_Create(system);
    // Looked up after the possible ParticleEmitter_Create, which can move the emitters array.
    ParticleEmitter* e = s->emitters[holder];
    if (!ParticleEmitter_Reserve(e, number < 0 ? 0 : number, "part_particles_create")) return;
    for (int32_t i = 0; i < number; ++i) {
        Particle* p = ParticleEmitter_Slot(e, e->count);
        Particle_Init(system, type, p, x, y);
        // Set after Particle_Init so that the given colour has the last word.
        if (colour) p->colour = *colour;
        ++e->count;
    }
}

}  // namespace

void ParticleSystem_CreateParticles(int32_t system, int32_t type, int32_t number, float x, float y) {
    CreateAtPoint(system, type, nullptr, number, x, y);
}

void ParticleSystem_CreateParticlesColour(int32_t system, int32_t type, int32_t colour, int32_t number, float x,
                                          float y) {
    CreateAtPoint(system, type, &colour, number, x, y);
}

// Covers every emitter record, including destroyed ones. The emitters themselves and their
// settings remain.
void ParticleSystem_ClearParticles(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    for (int32_t i = 0; i < s->emitterCount; ++i) ParticleEmitter_FreeParticles(s->emitters[i]);
}

// Adds in 64 bits and clamps, as several full emitters together could exceed an int32_t.
int32_t ParticleSystem_CountParticles(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return 0;
    int64_t total = 0;
    for (int32_t i = 0; i < s->emitterCount; ++i) total += s->emitters[i]->count;
    return static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

int32_t ParticleEmitter_Count() { return g_ParticleEmitterLive; }
