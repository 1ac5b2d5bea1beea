// The built-in effects: 35 particle types made on first use, two shared
// systems below and above everything, and one system per layer. Lifetimes
// and speeds are scaled by S so that an effect lasts about as long in real
// time at game speeds above 30 as at 30.
#include "Particle/Particle_Main.h"

#include "Base/Random.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Room/Room_Types.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"

#include <cmath>

// Turns an effect kind, a size and a colour into particles. Each request first makes sure the
// shared systems and types exist, then works out the speed factor S, sets up the type belonging to
// that kind and size, and only then spawns, because a new particle takes its starting values from
// its type. The types are shared by all systems, so the same one can serve the low system, the
// high one and a layer's own. The ids and the made flag are file-wide state, which
// ParticleEffect_Forget resets together.
int32_t g_ParticleEffectBelow = -1;
int32_t g_ParticleEffectAbove = -1;

namespace {

constexpr int32_t kEffectTypeCount = 35;
bool s_typesMade = false;
int32_t s_types[kEffectTypeCount];

// Each value is the first slot of a group in s_types. Explosions take two slots per size (0 to 5),
// the groups from kRing to kCloud take three, and rain and snow take one each, which adds up to
// kEffectTypeCount. A new group has to raise that count as well.
enum Group { kExplosion = 0, kRing = 6, kEllipse = 9, kFirework = 12, kSmoke = 15, kRising = 18, kStar = 21,
             kSpark = 24, kFlare = 27, kCloud = 30, kRain = 33, kSnow = 34 };

enum Shape { kLine = 3, kStarShape = 4, kRingShape = 6, kFlareShape = 8, kSparkShape = 9, kExplosionShape = 10,
             kSnowShape = 13 };

// Converts a lifetime at 30 steps per second into steps at the current rate: Life(15, 0.5) gives
// 30.
int32_t Life(float a, float S) { return static_cast<int32_t>(std::nearbyint(a / S)); }

void CreateTypes() {
    for (int32_t i = 0; i < kEffectTypeCount; ++i) s_types[i] = ParticleType_Create();
    s_typesMade = true;
}

int32_t MakeSystem(float depth) {
    const int32_t s = ParticleSystem_CreateOnLayer(-1, true);
    ParticleSystem_SetDepth(s, depth);
    return s;
}

void Put(int32_t system, int32_t type, int32_t colour, int32_t n, float x, float y) {
    ParticleSystem_CreateParticlesColour(system, type, colour, n, x, y);
}

}  // namespace

float ParticleEffect_Strength(int32_t g, double f) {
    if (g > 30 && f > 30.0) {
        if (static_cast<double>(g) / f < 1.2) return 30.0f / static_cast<float>(g);
        return static_cast<float>(30.0 / f);
    }
    return 1.0f;
}

// Drops the ids without destroying anything, so the next ParticleEffect_Prepare makes new systems
// and types.
void ParticleEffect_Forget() { s_typesMade = false; g_ParticleEffectBelow = g_ParticleEffectAbove = -1; }

// Cheap to call before each effect: a system is remade if its id no longer exists, while the types
// rely on the flag alone. The larger depth, 50, draws behind and -15000 draws in front.
void ParticleEffect_Prepare() {
    if (!ParticleSystem_Exists(g_ParticleEffectBelow)) g_ParticleEffectBelow = MakeSystem(50.0f);
    if (!ParticleSystem_Exists(g_ParticleEffectAbove)) g_ParticleEffectAbove = MakeSystem(-15000.0f);
    if (!s_typesMade) CreateTypes();
}

// Empties the two shared systems only; particles in the layers' own systems stay.
void ParticleEffect_ClearAll() {
    ParticleSystem_ClearParticles(g_ParticleEffectBelow);
    ParticleSystem_ClearParticles(g_ParticleEffectAbove);
}

// Sizes 0 and 2 are small and large, and any other value counts as medium. The type is set up
// again on each call because S can differ from the last one. Rain and snow ignore x and y and
// spread over the room instead.
void ParticleEffect_Create(int32_t system, int32_t kind, int32_t size, int32_t colour, float x, float y) {
    ParticleEffect_Prepare();
    const int32_t z = size == 0 ? 0 : (size == 2 ? 2 : 1);
    const float S = ParticleEffect_Strength(static_cast<int32_t>(FrameClock_GetFPS()), Run_GetFrameRate());
    auto pick = [z](float a, float b, float c) { return z == 0 ? a : (z == 1 ? b : c); };
    switch (kind) {
    case 0: {
        // The fragments and the core use neighbouring slots, so a medium explosion takes 2 and 3.
        const int32_t main = s_types[kExplosion + 2 * z], core = s_types[kExplosion + 2 * z + 1];
        const float m = pick(0.1f, 0.3f, 0.4f), v = pick(2, 4, 7), d = pick(-0.1f, -0.18f, -0.2f);
        const float a = pick(10, 12, 15), b = pick(15, 17, 20);
        ParticleType_SetShape(main, kExplosionShape);
        // Growth per step is multiplied by S while the step count is divided by it, so the final
        // size holds: 0.1 over 12 steps and 0.05 over 24 both add 1.2.
        ParticleType_SetSize(main, m, m, pick(0.05f, 0.1f, 0.2f) * S, 0);
        ParticleType_SetOrientation(main, 0, 360, 0, 0, false);
        ParticleType_SetDirection(main, 0, 360, 0, 0);
        ParticleType_SetSpeed(main, v * S, v * S, d * S, 0);
        ParticleType_SetAlpha2(main, 0.6f, 0);
        ParticleType_SetLife(main, Life(a, S), Life(b, S));
        Put(system, main, colour, 20, x, y);
        ParticleType_SetShape(core, kExplosionShape);
        ParticleType_SetSize(core, m, m, pick(0.1f, 0.2f, 0.4f) * S, 0);
        ParticleType_SetOrientation(core, 0, 360, 0, 0, false);
        ParticleType_SetAlpha2(core, 0.8f, 0);
        // The core lives for the upper limit b, as long as the longest-lived fragment can.
        ParticleType_SetLife(core, Life(b, S), Life(b, S));
        Put(system, core, 0, 1, x, y);
        break;
    }
    case 1:
    case 2: {
        const bool ring = kind == 1;
        // Rings and ellipses need separate slots because the flattening below is set on the
        // ellipse type and never undone on a ring.
        const int32_t t = s_types[(ring ? kRing : kEllipse) + z];
        ParticleType_SetShape(t, kRingShape);
        ParticleType_SetAlpha2(t, 1, 0);
        ParticleType_SetSize(t, 0, 0, (ring ? pick(0.15f, 0.25f, 0.4f) : pick(0.2f, 0.35f, 0.6f)) * S, 0);
        if (!ring) ParticleType_SetScale(t, 1, 0.5f);
        ParticleType_SetLife(t, Life(pick(10, 13, 18), S), Life(pick(12, 15, 20), S));
        Put(system, t, colour, 1, x, y);
        break;
    }
    case 3: {
        // Every size shares the medium firework type.
        const int32_t t = s_types[kFirework + 1];
        // Size still decides speed, life, gravity and count, although the slot is the same.
        const float v = pick(3, 6, 8);
        ParticleType_SetShape(t, kFlareShape);
        ParticleType_SetSize(t, 0.1f, 0.2f, 0, 0);
        ParticleType_SetSpeed(t, 0.5f * S, v * S, 0, 0);
        ParticleType_SetDirection(t, 0, 360, 0, 0);
        ParticleType_SetAlpha2(t, 1, 0.4f);
        ParticleType_SetLife(t, Life(pick(15, 20, 30), S), Life(pick(25, 30, 40), S));
        ParticleType_SetGravity(t, pick(0.1f, 0.15f, 0.17f) * S, 270);
        Put(system, t, colour, static_cast<int32_t>(pick(75, 150, 250)), x, y);
        break;
    }
    case 4:
    case 5: {
        // Only the rising type is given a speed and a direction, so plain smoke must not share its
        // slot.
        const int32_t t = s_types[(kind == 4 ? kSmoke : kRising) + z];
        ParticleType_SetShape(t, kExplosionShape);
        ParticleType_SetSize(t, pick(0.2f, 0.4f, 0.4f), pick(0.4f, 0.7f, 1.0f), -0.01f * S, 0);
        ParticleType_SetAlpha2(t, 0.4f, 0);
        const float l = pick(25, 30, 50);
        ParticleType_SetLife(t, Life(l, S), Life(l, S));
        if (kind == 5) {
            ParticleType_SetSpeed(t, pick(3, 5, 6) * S, pick(4, 6, 7) * S, 0, 0);
            ParticleType_SetDirection(t, 90, 90, 0, 0);
        }
        const int32_t n = static_cast<int32_t>(pick(6, 11, 16));
        // The random offset starts at o and spans r, which centres the puffs on the point: for
        // medium, -15 plus up to 30. They are spawned one at a time because a single Put places
        // all its particles on the same spot.
        const float o = pick(-5, -15, -30);
        const int32_t r = static_cast<int32_t>(pick(10, 30, 60));
        for (int32_t i = 0; i < n; ++i) {
            const float px = x + o + static_cast<float>(Random_Int(r));
            const float py = y + o + static_cast<float>(Random_Int(r));
            Put(system, t, colour, 1, px, py);
        }
        break;
    }
    case 6:
    case 7:
    case 8: {
        const int32_t t = s_types[(kind == 6 ? kStar : kind == 7 ? kSpark : kFlare) + z];
        ParticleType_SetShape(t, kind == 6 ? kStarShape : kind == 7 ? kSparkShape : kFlareShape);
        const float lo = kind == 6 ? pick(0.4f, 0.75f, 1.2f) : pick(0.4f, 0.75f, 1.2f);
        // Kinds 7 and 8 get equal limits, so their size doesn't vary.
        const float hi = kind == 6 ? pick(0.3f, 0.75f, 1.2f) : lo;
        // The shrink rate matches the life, so medium shapes reach zero just as they expire: 0.75
        // - 0.03 * 25 = 0. Change one of these numbers and the others must follow.
        ParticleType_SetSize(t, lo, hi, pick(-0.02f, -0.03f, -0.04f) * S, 0);
        ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
        const float l = pick(20, 25, 30);
        ParticleType_SetLife(t, Life(l, S), Life(l, S));
        Put(system, t, colour, 1, x, y);
        break;
    }
    case 9: {
        const int32_t t = s_types[kCloud + z];
        const float m = pick(2, 4, 8);
        ParticleType_SetShape(t, kExplosionShape);
        ParticleType_SetSize(t, m, m, 0, 0);
        ParticleType_SetScale(t, 1, 0.5f);
        // Fades in from nothing to 0.3 and out again, so a cloud neither pops up nor vanishes
        // abruptly.
        ParticleType_SetAlpha3(t, 0, 0.3f, 0);
        ParticleType_SetLife(t, Life(100, S), Life(100, S));
        Put(system, t, colour, 1, x, y);
        break;
    }
    case 10: {
        // The room's size sets the spread and the lifetime, so without a room there is nothing to
        // do.
        if (!Run_Room) break;
        const int32_t t = s_types[kRain];
        ParticleType_SetShape(t, kLine);
        ParticleType_SetSize(t, 0.2f, 0.3f, 0, 0);
        ParticleType_SetOrientation(t, 0, 0, 0, 0, true);
        ParticleType_SetSpeed(t, 7 * S, 7 * S, 0, 0);
        ParticleType_SetDirection(t, 260, 260, 0, 0);
        ParticleType_SetAlpha1(t, 0.4f);
        // A drop must outlast the fall: in a room 500 high it lives 100 steps at speed 7, a path
        // of 700. S cancels out, since half the speed comes with twice the steps.
        const float l = static_cast<float>(Run_Room->m_height) * 0.2f;
        ParticleType_SetLife(t, Life(l, S), Life(l, S));
        const int32_t n = static_cast<int32_t>(pick(2, 5, 9));
        for (int32_t i = 0; i < n; ++i) {
            // Direction 260 leans left of straight down, so drops start up to 1.2 room widths
            // across to reach the right edge too. They start 10 to 30 above the top, out of the
            // room.
            const float px = static_cast<float>(Random_Real(1.0) * 1.2 * Run_Room->m_width);
            const float py = static_cast<float>(Random_Real(20.0) - 30.0);
            Put(system, t, colour, 1, px, py);
        }
        break;
    }
    case 11: {
        if (!Run_Room) break;
        const int32_t t = s_types[kSnow];
        ParticleType_SetShape(t, kSnowShape);
        ParticleType_SetSize(t, 0.1f, 0.25f, 0, 0);
        ParticleType_SetAlpha1(t, 0.6f);
        ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
        ParticleType_SetSpeed(t, 2.5f * S, 3 * S, 0, 0);
        ParticleType_SetDirection(t, 240, 300, 0, 20);
        // At speeds of 2.5 to 3 the path is 1.25 to 1.5 room heights, enough for flakes that fall
        // at a slant.
        const float l = static_cast<float>(Run_Room->m_height) * 0.5f;
        ParticleType_SetLife(t, Life(l, S), Life(l, S));
        const int32_t n = static_cast<int32_t>(pick(1, 3, 7));
        for (int32_t i = 0; i < n; ++i) {
            // Flakes drift both ways, so the band also begins 60 left of the room: with a width of
            // 1000 it runs from -60 to 1140.
            const float px = static_cast<float>(Random_Real(1.0) * 1.2 * Run_Room->m_width - 60.0);
            const float py = static_cast<float>(Random_Real(20.0) - 30.0);
            Put(system, t, colour, 1, px, py);
        }
        break;
    }
    default: break;
    }
}

// An unknown layer gets no effect. Otherwise the layer keeps the id of its own system, made on the
// first effect and again if that system has since gone.
void ParticleEffect_CreateOnLayer(int32_t layerId, int32_t kind, float x, float y, int32_t size, int32_t colour) {
    CRoom* room = CLayerManager::GetTargetRoom();
    CLayer* layer = CLayerManager::GetLayerFromID(room, layerId);
    if (!layer) return;
    if (!ParticleSystem_Exists(layer->m_effectSystem)) layer->m_effectSystem = ParticleSystem_CreateOnLayer(layer->m_id, false);
    ParticleEffect_Create(layer->m_effectSystem, kind, size, colour, x, y);
}
