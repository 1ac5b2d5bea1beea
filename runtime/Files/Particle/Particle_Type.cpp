// The particle type table, its records with their defaults, the setters and
// the rule by which a particle's colour follows from its type.
#include "Particle/Particle_Main.h"

#include "Graphics/Graphics_Colour.h"
#include "Base/Random.h"
#include "Particle/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Keeps the particle types as heap records in one table, where a type's index is its handle and a
// null entry marks a destroyed type whose slot can be reused. Creating, clearing and destroying
// work on that table, and the setters look a record up by index and do nothing when it is missing.
// Particles store just the index, so a colour update first resolves it, then either picks a
// starting colour or blends by age. Records are allocated one by one, so their addresses stay
// valid when the table grows.
std::vector<ParticleType*> s_types;

// Leaves additive and colour[3] to colour[5] untouched, so callers zero the record first:
// ParticleType_Create through calloc, ParticleType_Clear through memset.
void SetDefaults(ParticleType* t) {
    t->sprite = -1;
    t->frame = 0;
    t->animate = 1;
    t->stretch = 0;
    t->random = 0;
    t->shape = 0;
    t->size_xmin = t->size_xmax = t->size_ymin = t->size_ymax = 1.0f;
    t->size_xincr = t->size_yincr = 0.0f;
    t->size_xwiggle = t->size_ywiggle = 0.0f;
    t->xscale = t->yscale = 1.0f;
    t->life_min = t->life_max = 100;
    // Type 0 is a valid index, so it is the zero number that turns spawning off: the spawn code
    // returns before it looks at the type.
    t->death_type = t->death_number = 0;
    t->step_type = t->step_number = 0;
    t->speed_min = t->speed_max = t->speed_incr = t->speed_wiggle = 0.0f;
    t->dir_min = t->dir_max = t->dir_incr = t->dir_wiggle = 0.0f;
    t->grav_amount = 0.0f;
    // Degrees, with 270 pointing towards larger y. It has no effect while grav_amount is 0.
    t->grav_dir = 270.0f;
    t->ang_min = t->ang_max = t->ang_incr = t->ang_wiggle = 0.0f;
    t->ang_relative = 0;
    t->colourMode = 0;
    t->colour[0] = t->colour[1] = t->colour[2] = 0xFFFFFF;
    t->alpha1 = t->alpha2 = t->alpha3 = 1.0f;
}

// min + random_real(1) * (max - min) over unsigned 32-bit bounds, drawn only
// for a positive span; truncated.
int64_t DrawComponent(int32_t min, int32_t max) {
    // A negative bound turns into a large one, -1 becoming 4294967295, which is why the result is
    // 64 bits wide.
    const double lo = static_cast<uint32_t>(min), hi = static_cast<uint32_t>(max);
    double v = lo;
    // Equal or reversed bounds give the minimum and leave the random sequence where it was: 200 to
    // 100 returns 200.
    if (hi - lo > 0) v = lo + Random_Real(1.0) * (hi - lo);
    return static_cast<int64_t>(v);
}

// The colour helpers' blend: inline for an amount in [0, 1], theirs outside.
uint32_t Blend(uint32_t a, uint32_t b, float f) {
    // Written as a negated range test so that NaN also takes the Colour_Merge path.
    if (!(f >= 0.0f && f <= 1.0f)) return Colour_Merge(a, b, f);
    return Particle_BlendInRange(a, b, f);
}

}  // namespace

ParticleType* ParticleType_Get(int32_t index) {
    // Out-of-range indices and destroyed slots both come back as null, so callers need just one
    // test.
    if (index < 0 || index >= static_cast<int32_t>(s_types.size())) return nullptr;
    return s_types[index];
}

int32_t ParticleType_Create() {
    // The lowest free slot is taken first: with types 0 to 2 and 1 destroyed, the next create
    // returns 1. An index kept after a destroy can therefore come to name a different type.
    auto slot = std::find(s_types.begin(), s_types.end(), nullptr);
    // The memory must come from the malloc family, since ParticleType_Destroy and
    // ParticleType_FreeAll release it with free.
    auto* t = static_cast<ParticleType*>(std::calloc(1, sizeof(ParticleType)));
    SetDefaults(t);
    if (slot != s_types.end()) {
        *slot = t;
        return static_cast<int32_t>(slot - s_types.begin());
    }
    s_types.push_back(t);
    return static_cast<int32_t>(s_types.size() - 1);
}

// Resets the record in place, so its index and address stay the same and living particles of this
// type go on with the defaults.
void ParticleType_Clear(int32_t index) {
    ParticleType* t = ParticleType_Get(index);
    if (!t) return;
    // The additive flag and colour values 4-6 survive a clear.
    const uint8_t additive = t->additive;
    const int32_t c3 = t->colour[3], c4 = t->colour[4], c5 = t->colour[5];
    std::memset(t, 0, sizeof(*t));
    SetDefaults(t);
    t->additive = additive;
    t->colour[3] = c3;
    t->colour[4] = c4;
    t->colour[5] = c5;
}

void ParticleType_Destroy(int32_t index) {
    ParticleType* t = ParticleType_Get(index);
    if (!t) return;
    // Has to run before the free, because it finds the record through the slot and writes to it.
    ParticleType_Clear(index);
    std::free(t);
    // The slot is emptied, not erased: erasing would shift every later type to another index.
    s_types[index] = nullptr;
}

bool ParticleType_Exists(int32_t index) { return ParticleType_Get(index) != nullptr; }

// Counts slots, destroyed ones included, so it is the bound for a loop over indices and not the
// number of live types.
int32_t ParticleType_GetCount() { return static_cast<int32_t>(s_types.size()); }

// Slots holding A, null, C, null return 2, with maxIndex 2 and allocatedSize 4. With no live type
// maxIndex stays -1. Both pointers are written unconditionally.
int32_t ParticleType_GetStats(int32_t* maxIndex, int32_t* allocatedSize) {
    int32_t live = 0;
    *maxIndex = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(s_types.size()); ++i)
        if (s_types[i]) {
            ++live;
            *maxIndex = i;
        }
    *allocatedSize = static_cast<int32_t>(s_types.size());
    return live;
}

void ParticleType_FreeAll() {
    // The vector does not own what its pointers refer to, so the records go before the clear. Null
    // slots are harmless to free.
    for (ParticleType* t : s_types) std::free(t);
    s_types.clear();
    s_types.shrink_to_fit();
}

// What the rest of the runtime reads of the table.
int32_t ParticleType_Count() { return ParticleType_GetCount(); }
int32_t ParticleType_Census(int32_t* highest, int32_t* length) { return ParticleType_GetStats(highest, length); }

// The parameter list must contain `index`, and the body may use `t` as a non-null record. A body
// must have no comma outside parentheses, or the preprocessor would split it into further
// arguments.
#define PT_SET(name, params, body)              \
    void ParticleType_##name params {           \
        ParticleType* t = ParticleType_Get(index); \
        if (!t) return;                         \
        body                                    \
    }

// Drawing prefers an existing sprite to the shape, so the sprite is dropped for the shape to show.
PT_SET(SetShape, (int32_t index, int32_t shape), t->shape = shape; t->sprite = -1;)
PT_SET(SetSprite, (int32_t index, int32_t sprite, bool animate, bool stretch, bool random), t->sprite = sprite;
       t->animate = animate; t->stretch = stretch; t->random = random;)
PT_SET(SetSubimage, (int32_t index, int32_t frame), t->frame = frame;)
PT_SET(SetSize, (int32_t index, float min, float max, float incr, float wiggle), t->size_xmin = t->size_ymin = min;
       t->size_xmax = t->size_ymax = max; t->size_xincr = t->size_yincr = incr;
       t->size_xwiggle = t->size_ywiggle = wiggle;)
PT_SET(SetSizeX, (int32_t index, float min, float max, float incr, float wiggle), t->size_xmin = min;
       t->size_xmax = max; t->size_xincr = incr; t->size_xwiggle = wiggle;)
PT_SET(SetSizeY, (int32_t index, float min, float max, float incr, float wiggle), t->size_ymin = min;
       t->size_ymax = max; t->size_yincr = incr; t->size_ywiggle = wiggle;)
PT_SET(SetScale, (int32_t index, float xscale, float yscale), t->xscale = xscale; t->yscale = yscale;)
PT_SET(SetLife, (int32_t index, int32_t min, int32_t max), t->life_min = min; t->life_max = max;)
PT_SET(SetStep, (int32_t index, int32_t number, int32_t type), t->step_number = number; t->step_type = type;)
PT_SET(SetDeath, (int32_t index, int32_t number, int32_t type), t->death_number = number; t->death_type = type;)
PT_SET(SetSpeed, (int32_t index, float min, float max, float incr, float wiggle), t->speed_min = min;
       t->speed_max = max; t->speed_incr = incr; t->speed_wiggle = wiggle;)
PT_SET(SetDirection, (int32_t index, float min, float max, float incr, float wiggle), t->dir_min = min;
       t->dir_max = max; t->dir_incr = incr; t->dir_wiggle = wiggle;)
PT_SET(SetOrientation, (int32_t index, float min, float max, float incr, float wiggle, bool relative),
       t->ang_min = min; t->ang_max = max; t->ang_incr = incr; t->ang_wiggle = wiggle; t->ang_relative = relative;)
PT_SET(SetGravity, (int32_t index, float amount, float direction), t->grav_amount = amount;
       t->grav_dir = direction;)
PT_SET(SetColour1, (int32_t index, int32_t colour), t->colourMode = 0; t->colour[0] = colour;)
PT_SET(SetColour2, (int32_t index, int32_t colour1, int32_t colour2), t->colourMode = 1; t->colour[0] = colour1;
       t->colour[1] = colour2;)
PT_SET(SetColour3, (int32_t index, int32_t colour1, int32_t colour2, int32_t colour3), t->colourMode = 2;
       t->colour[0] = colour1; t->colour[1] = colour2; t->colour[2] = colour3;)
PT_SET(SetColourMix, (int32_t index, int32_t colour1, int32_t colour2), t->colourMode = 5;
       t->colour[0] = colour1; t->colour[1] = colour2;)
PT_SET(SetColourRGB,
       (int32_t index, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin, int32_t bmax),
       t->colourMode = 3; t->colour[0] = rmin; t->colour[1] = rmax; t->colour[2] = gmin; t->colour[3] = gmax;
       t->colour[4] = bmin; t->colour[5] = bmax;)
PT_SET(SetColourHSV,
       (int32_t index, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin, int32_t vmax),
       t->colourMode = 4; t->colour[0] = hmin; t->colour[1] = hmax; t->colour[2] = smin; t->colour[3] = smax;
       t->colour[4] = vmin; t->colour[5] = vmax;)
PT_SET(SetAlpha1, (int32_t index, float alpha), t->alpha1 = t->alpha2 = t->alpha3 = alpha;)
PT_SET(SetAlpha2, (int32_t index, float alpha1, float alpha2), t->alpha1 = alpha1;
       t->alpha2 = (alpha1 + alpha2) / 2.0f; t->alpha3 = alpha2;)
PT_SET(SetAlpha3, (int32_t index, float alpha1, float alpha2, float alpha3), t->alpha1 = alpha1;
       t->alpha2 = alpha2; t->alpha3 = alpha3;)
PT_SET(SetBlend, (int32_t index, bool additive), t->additive = additive;)

#undef PT_SET

void Particle_UpdateColour(Particle* p) {
    // A particle whose type is gone keeps its present colour.
    if (const ParticleType* t = ParticleType_Get(p->type)) Particle_UpdateColourOf(t, p);
}

void Particle_UpdateColourOf(const ParticleType* t, Particle* p) {
    const uint32_t c1 = static_cast<uint32_t>(t->colour[0]), c2 = static_cast<uint32_t>(t->colour[1]),
                   c3 = static_cast<uint32_t>(t->colour[2]);
    // Both tests matter: age 0 selects the starting colour below, and a lifetime under 1 must not
    // reach the divisions.
    if (p->age >= 1 && p->lifetime >= 1) {
        if (t->colourMode == 1) {
            const float f = std::min(static_cast<float>(p->age) / static_cast<float>(p->lifetime), 1.0f);
            p->colour = static_cast<int32_t>(Blend(c1, c2, f));
        } else if (t->colourMode == 2) {
            // Runs from 0 to 2, one unit for each half of the life. Age 75 of 100 gives 1.5,
            // halfway from the second colour to the third.
            const float f = std::min(2.0f * static_cast<float>(p->age) / static_cast<float>(p->lifetime), 2.0f);
            p->colour = static_cast<int32_t>(f < 1.0f ? Blend(c1, c2, f) : Blend(c2, c3, f - 1.0f));
        }
        // Modes 3, 4 and 5 also leave here, so a randomly drawn colour is kept as the particle
        // ages instead of changing at each update.
        return;
    }
    switch (t->colourMode) {
    case 0:
    case 1:
    case 2: p->colour = static_cast<int32_t>(c1); break;
    case 3: {
        // Separate statements fix the order of the draws as red, green, blue, and so which random
        // number each one gets.
        const int64_t r = DrawComponent(t->colour[0], t->colour[1]);
        const int64_t g = DrawComponent(t->colour[2], t->colour[3]);
        const int64_t b = DrawComponent(t->colour[4], t->colour[5]);
        // Red sits in the lowest byte: 255, 128, 0 packs to 0x0080FF. Values above 255 wrap, 300
        // becoming 44.
        p->colour = static_cast<int32_t>((b & 255) << 16 | (g & 255) << 8 | (r & 255));
        break;
    }
    case 4: {
        // Limited here where mode 3 wraps: 300 becomes 255.
        const int64_t h = std::clamp<int64_t>(DrawComponent(t->colour[0], t->colour[1]), 0, 255);
        const int64_t s = std::clamp<int64_t>(DrawComponent(t->colour[2], t->colour[3]), 0, 255);
        const int64_t v = std::clamp<int64_t>(DrawComponent(t->colour[4], t->colour[5]), 0, 255);
        p->colour = static_cast<int32_t>(
            Colour_FromHSV(ColourHSV{static_cast<float>(h), static_cast<float>(s), static_cast<float>(v)}));
        break;
    }
    // One draw sets the amount for the whole colour, unlike the draw per component of modes 3 and
    // 4.
    case 5: p->colour = static_cast<int32_t>(Colour_Merge(c1, c2, static_cast<float>(Random_Real(1.0)))); break;
    default: break;
    }
}

// The array may hold null entries, and its address holds until a create makes the table grow or
// ParticleType_FreeAll empties it.
const void* const* ParticleType_Slots() { return reinterpret_cast<const void* const*>(s_types.data()); }
