// One step of a particle system (life, spawning, motion, appearance and the
// emitters' timers) and drawing its particles: shape particles go straight
// into the vertex batch, sprites and replacement images through their own
// draws.
#include "Animation/SkeletonAnimation_Class.h"
#include "Particle/Particle_Main.h"

#include "Base/VM_ExecError.h"
#include "Graphics/Graphics_Colour.h"
#include "Base/Random.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Base/Run_Frame.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_EmbeddedImage.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

GPUTexture* s_shapeTextures[kParticleShapeCount] = {};

constexpr float kDegToRad = 0.017453292f;

// A triangle wave in [-1, 1]: ((age + k*seed) mod period) / (period/4),
// folded above 2, minus 1.
float Wave(int32_t age, int32_t seed, int32_t k, int32_t period) {
    const int64_t sum = static_cast<int64_t>(age) + static_cast<int64_t>(k) * seed;
    const int64_t phase = (sum >= 0 && sum <= INT32_MAX) ? static_cast<int32_t>(sum) % period : sum % period;
    float w = static_cast<float>(phase < 0 ? phase + period : phase) / (static_cast<float>(period) / 4.0f);
    if (w > 2.0f) w = 4.0f - w;
    return w - 1.0f;
}

// max(v, 0), NaN giving 0.
inline float Floor0(float v) { return v > 0.0f ? v : 0.0f; }

// atan2 of single-precision arguments, within about one float ulp: the
// library's single-precision routine costs more than the rest of a
// particle's step. Reduced to [0, tan(pi/8)] with one division and evaluated
// in double, the polynomial in two halves that run side by side.
inline float Atan2(float y, float x) {
    const double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
    const bool swap = ay > ax;
    double num = swap ? ax : ay, den = swap ? ay : ax;
    double offset = 0.0;
    if (num > 0.41421356237309503 * den) {
        // atan(n/d) = pi/4 + atan((n - d) / (n + d))
        const double sum = num + den;
        num -= den;
        den = sum;
        offset = 0.78539816339744831;
    }
    const double a = num / den;
    const double s = a * a, s2 = s * s, s4 = s2 * s2;
    const double low = -0.33333333333329318 + s * 0.19999999999876483 + s2 * (-0.14285714272503466 +
                                                                               s * 0.11111110405462356);
    const double high = -0.090908871 + s * 0.0769187620504483;
    double r = a + a * s * (low + s4 * high);
    r += offset;
    if (swap) r = 1.5707963267948966 - r;
    if (x < 0.0f) r = 3.1415926535897931 - r;
    return static_cast<float>(y < 0.0f ? -r : r);
}

// Sine and cosine of a single-precision angle in radians, as the library's
// single-precision routine gives them (reduced by quarter turns and
// evaluated in double) but inline; large and non-finite angles go to the
// library.
inline void SinCos(float angle, float* sine, float* cosine) {
    const double x = angle;
    if (!(std::fabs(x) < 65536.0)) {
        sincosf(angle, sine, cosine);
        return;
    }
    constexpr double kRound = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
    const double k = (x * 0.63661977236758134 + kRound) - kRound;
    const int quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
    // pi/2 in two parts, the first short enough that k times it is exact.
    const double r = (x - k * 1.5707963109016418) - k * 1.5893254712295857e-08;
    const double r2 = r * r, r4 = r2 * r2;
    const double sn = r + r * r2 * (-1.6666666666666666e-01 + r2 * 8.3333333333333332e-03 +
                                    r4 * (-1.9841269841269841e-04 + r2 * 2.7557319223985893e-06 +
                                          r4 * -2.5052108385441720e-08));
    const double cs = 1.0 + r2 * (-0.5 + r2 * 4.1666666666666664e-02 +
                                  r4 * (-1.3888888888888889e-03 + r2 * 2.4801587301587302e-05 +
                                        r4 * (-2.7557319223985888e-07 + r2 * 2.0876756987868100e-09)));
    const double sv[4] = {sn, cs, -sn, -cs};
    *sine = static_cast<float>(sv[quadrant]);
    *cosine = static_cast<float>(sv[(quadrant + 1) & 3]);
}

// Spawns n particles of `type` at a point into the emitter (negative n:
// one with probability 1/|n|, one real drawn first).
void Spawn(int32_t system, ParticleEmitter* e, int32_t type, int32_t n, float x, float y, const char* what) {
    if (n < 0) {
        const double r = Random_Real(1.0);
        if (Particle_Trunc(r * -static_cast<double>(n)) != 0) return;
        n = 1;
    }
    if (n == 0 || !ParticleType_Exists(type)) return;
    if (!ParticleEmitter_Reserve(e, n, what)) return;
    for (int32_t k = 0; k < n; ++k)
        if (Particle_Init(system, type, ParticleEmitter_Slot(e, e->count), x, y)) ++e->count;
}

// The step spawning of a living particle of type t; false when the type
// steps itself (the error is raised).
bool StepSpawn(int32_t system, ParticleEmitter* e, const Particle* p, const ParticleType* t) {
    int32_t n = t->step_number;
    if (n < 0) {
        const double r = Random_Real(1.0);
        n = Particle_Trunc(r * -static_cast<double>(n)) == 0 ? 1 : 0;
    }
    if (n == 0) return true;
    if (t->step_type == p->type) {
        RuntimeError_Printf("Error: a particle cannot spawn another of the same type");
        return false;
    }
    const float x = p->x, y = p->y;
    Spawn(system, e, t->step_type, n, x, y, "particle step type");
    return true;
}

void LifeStep(int32_t system, ParticleEmitter* e) {
    for (int32_t i = 0; i < e->count; ++i) {
        Particle* p = e->particles[i];
        ++p->age;
        const ParticleType* t = ParticleType_Get(p->type);
        if (p->age >= p->lifetime) {
            p->alive = 0;
            if (t) {
                const float x = p->x, y = p->y;
                Spawn(system, e, t->death_type, t->death_number, x, y, "particle death type");
            }
            continue;
        }
        if (t && !StepSpawn(system, e, p, t)) return;
    }
}

// The last type looked up in a pass, with its gravity direction's cosine
// and sine.
struct TypeCache {
    const ParticleType* type = nullptr;
    int32_t index = -1;
    float gc = 0.0f, gs = 0.0f;

    const ParticleType* Get(int32_t i) {
        if (i == index) return type;
        const ParticleType* t = ParticleType_Get(i);
        if (t && t != type) sincosf(t->grav_dir * kDegToRad, &gs, &gc);
        type = t;
        index = i;
        return t;
    }
};

// Particles waiting for motion and appearance, each with its type and the
// type's gravity direction. Done a few at a time in separate short loops,
// so that the long chains of arithmetic of neighbouring particles overlap.
struct MoveBatch {
    static constexpr int kSize = 16;
    Particle* p[kSize];
    const ParticleType* t[kSize];
    float gc[kSize], gs[kSize];
    int n = 0;

    void Add(Particle* particle, const TypeCache& types) {
        p[n] = particle;
        t[n] = types.type;
        gc[n] = types.gc;
        gs[n] = types.gs;
        if (++n == kSize) Flush();
    }
    void Flush();
};

// Motion and appearance of the waiting particles.
void MoveBatch::Flush() {
    float vx[kSize], vy[kSize];
    for (int k = 0; k < n; ++k) {
        Particle* q = p[k];
        const ParticleType* type = t[k];
        q->xprevious = q->x;
        q->yprevious = q->y;
        q->speed = Floor0(q->speed + type->speed_incr);
        q->direction += type->dir_incr;
        q->angle += type->ang_incr;
        if (type->grav_amount != 0.0f) {
            float sd, cd;
            SinCos(q->direction * kDegToRad, &sd, &cd);
            vx[k] = q->speed * cd + type->grav_amount * gc[k];
            vy[k] = -q->speed * sd - type->grav_amount * gs[k];
        }
    }
    for (int k = 0; k < n; ++k) {
        if (t[k]->grav_amount == 0.0f) continue;
        float d;
        if (vx[k] == 0.0f) {
            d = vy[k] > 0.0f ? 270.0f : 90.0f;
        } else {
            const float a = Atan2(vy[k], vx[k]) * 57.29578f;
            d = a > 0.0f ? 360.0f - a : -a;
        }
        p[k]->direction = d - 360.0f * std::floor(d / 360.0f);
        p[k]->speed = std::sqrt(vx[k] * vx[k] + vy[k] * vy[k]);
    }
    for (int k = 0; k < n; ++k) {
        Particle* q = p[k];
        const ParticleType* type = t[k];
        // The cosine and sine of the direction the particle moves along:
        // without a direction wiggle, under gravity, those of the velocity
        // just made, whose direction that is.
        float md = 0.0f, mc = 0.0f;
        float step = q->speed, turn = q->direction;
        if (type->grav_amount != 0.0f && type->dir_wiggle == 0.0f && q->speed > 0.0f) {
            mc = vx[k] / q->speed;
            md = -vy[k] / q->speed;
        } else {
            if (type->dir_wiggle != 0.0f) turn += Wave(q->age, q->seed, 3, 24) * type->dir_wiggle;
            SinCos(turn * kDegToRad, &md, &mc);
        }
        if (type->speed_wiggle != 0.0f) step += Wave(q->age, q->seed, 4, 20) * type->speed_wiggle;
        q->x = q->xprevious + step * mc;
        q->y = q->yprevious - step * md;

        q->xsize = Floor0(q->xsize + type->size_xincr);
        q->ysize = Floor0(q->ysize + type->size_yincr);
        if (type->colourMode == 1 || type->colourMode == 2) Particle_UpdateColourOf(type, q);
        if (q->lifetime < 1) {
            q->alpha = type->alpha2;
        } else {
            const float f = 2.0f * static_cast<float>(q->age) / static_cast<float>(q->lifetime);
            q->alpha = f < 1.0f ? type->alpha1 * (1.0f - f) + type->alpha2 * f
                                : type->alpha2 * (2.0f - f) + type->alpha3 * (f - 1.0f);
        }
    }
    n = 0;
}

// The removal of the dead after the life step, then motion and appearance
// of every particle whose type exists. None of them reads another particle
// or draws a random number, so one pass does all three.
void MotionAndAppearance(ParticleEmitter* e) {
    TypeCache types;
    MoveBatch batch;
    int32_t live = 0;
    for (int32_t i = 0; i < e->count; ++i) {
        // The dead are removed first: the live records are copied down in
        // order, and each is then moved where it now lies.
        if (!e->particles[i]->alive) continue;
        Particle* p = e->particles[live++];
        if (p != e->particles[i]) *p = *e->particles[i];
        if (types.Get(p->type)) batch.Add(p, types);
    }
    batch.Flush();
    e->count = live;
}

// True when some type steps itself, so that a life step may stop midway
// with the error.
bool SomeTypeStepsItself() {
    const int32_t n = ParticleType_GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const ParticleType* t = ParticleType_Get(i);
        if (t && t->step_number != 0 && t->step_type == i) return true;
    }
    return false;
}

// The life step, removal, motion and appearance in one pass over the
// particles. Motion and appearance read no other particle and draw no
// random number, and spawned particles are appended past the one in hand,
// so finishing each particle before the next gives the results of the
// separate passes; only the self-step error, which stops the life step
// midway, needs them apart.
void StepAll(int32_t system, ParticleEmitter* e) {
    TypeCache types;
    MoveBatch batch;
    int32_t live = 0;
    for (int32_t i = 0; i < e->count; ++i) {
        Particle* p = e->particles[i];
        ++p->age;
        const ParticleType* t = types.Get(p->type);
        if (p->age >= p->lifetime) {
            p->alive = 0;
            if (t && t->death_number != 0) {
                const float x = p->x, y = p->y;
                Spawn(system, e, t->death_type, t->death_number, x, y, "particle death type");
            }
            continue;
        }
        if (t && t->step_number != 0) StepSpawn(system, e, p, t);
        // Spawning may have moved the slot array; the records stay.
        Particle* q = e->particles[live++];
        if (q != p) *q = *p;
        if (t) batch.Add(q, types);
    }
    batch.Flush();
    e->count = live;
}

double Decrement(int32_t unit) {
    if (unit == 1) return 1.0;
    return static_cast<double>(static_cast<float>(static_cast<double>(Run_DeltaTime) * 0.000001));
}

void EmitOnce(int32_t system, int32_t index) {
    ParticleEmitter* e = ParticleEmitter_Get(system, index);
    if (!e || !e->inUse || !e->enabled) return;
    ParticleEmitter_Emit(system, index, e->shape, e->distribution, e->type, e->xmin, e->ymin, e->xmax - e->xmin,
                         e->ymax - e->ymin, e->number);
}

void Timers(int32_t system, int32_t index) {
    ParticleEmitter* e = ParticleEmitter_Get(system, index);
    if (e->delayRemaining > 0.0) {
        e->delayRemaining -= Decrement(e->delayUnit);
        if (e->delayRemaining <= 0.0) EmitOnce(system, index);
        return;
    }
    if (e->mode != 1) {
        e->intervalRemaining -= Decrement(e->intervalUnit);
        if (e->intervalRemaining <= 0.0) {
            EmitOnce(system, index);
            e = ParticleEmitter_Get(system, index);
            if (!e) return;
            e->intervalRemaining = Particle_DrawRange(e->intervalMin, e->intervalMax, e->intervalUnit);
        }
    }
    if (e->count == 0) e->destroyPending = 0;
}

}  // namespace

void ParticleSystem_Update(int32_t system) {
    for (int32_t i = 0;; ++i) {
        ParticleSystem* s = ParticleSystem_Get(system);
        if (!s || i >= s->emitterCount) return;
        ParticleEmitter* e = s->emitters[i];
        if (!e->enabled || !(e->inUse || e->destroyPending)) continue;
        if (SomeTypeStepsItself()) {
            LifeStep(system, e);
            MotionAndAppearance(e);
        } else {
            StepAll(system, e);
        }
        Timers(system, i);
    }
}

void ParticleSystem_UpdateAll() {
    for (int32_t i = 0; i < ParticleSystem_GetCount(); ++i) {
        const ParticleSystem* s = ParticleSystem_Get(i);
        if (s && s->autoUpdate) ParticleSystem_Update(i);
    }
}

void ParticleSystem_Draw(int32_t system, uint32_t colour, float alpha) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    Matrix saved;
    if (s->globalSpace) {
        GR_GetMatrix(MATRIX_WORLD, &saved);
        Matrix identity;
        Matrix_Identity(&identity);
        GR_SetMatrix(MATRIX_WORLD, identity);
        GR_FlagViewChanged();
    }
    for (int32_t i = 0; i < s->emitterCount; ++i) {
        const ParticleEmitter* e = s->emitters[i];
        if (!e->enabled) continue;
        if (s->oldToNew)
            ParticleEmitter_DrawParticles(system, i, 0, e->count, 1, colour, alpha);
        else
            ParticleEmitter_DrawParticles(system, i, e->count - 1, -1, -1, colour, alpha);
    }
    if (s->globalSpace) {
        GR_SetMatrix(MATRIX_WORLD, saved);
        GR_FlagViewChanged();
    }
}

// The duration of a skeleton sprite's first animation.
float Particle_SkeletonFirstAnimationDuration(int32_t sprite) {
    return Skeleton_FirstAnimationDuration(Sprite_Data(sprite));
}

void ParticleEmitter_DrawParticles(int32_t system, int32_t emitter, int32_t first, int32_t end, int32_t step,
                                   uint32_t colour, float alpha) {
    const ParticleSystem* s = ParticleSystem_Get(system);
    ParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (!s || !e || step == 0) return;
    const float ox = s->globalSpace ? 0.0f : s->x, oy = s->globalSpace ? 0.0f : s->y;
    const uint32_t sysColour = static_cast<uint32_t>(s->colour);
    const float sysAlpha = s->alpha;
    const uint32_t saved[4] = {g_RenderStates.GetRenderState(RS_SRCBLEND), g_RenderStates.GetRenderState(RS_DESTBLEND),
                               g_RenderStates.GetRenderState(RS_SRCBLENDALPHA),
                               g_RenderStates.GetRenderState(RS_DESTBLENDALPHA)};
    bool additive = false;
    auto restore = [&]() {
        g_RenderStates.SetRenderState(RS_SRCBLEND, saved[0]);
        g_RenderStates.SetRenderState(RS_DESTBLEND, saved[1]);
        g_RenderStates.SetRenderState(RS_SRCBLENDALPHA, saved[2]);
        g_RenderStates.SetRenderState(RS_DESTBLENDALPHA, saved[3]);
    };
    for (int32_t i = first; i != end; i += step) {
        if (i < 0 || i >= e->count) break;
        Particle* p = e->particles[i];
        if (p->lifetime < 1) break;
        const ParticleType* t = ParticleType_Get(p->type);
        if (!t) continue;
        CSprite* sprite = Sprite_Exists(t->sprite) ? Sprite_Data(t->sprite) : nullptr;
        TPE* image = nullptr;
        GPUTexture* texture = nullptr;
        if (sprite) {
            if (sprite->m_numb <= 0 && sprite->m_type != SPRITE_TYPE_SKELETON) break;
            if (t->animate) {
                const bool skeleton = sprite->m_type == SPRITE_TYPE_SKELETON;
                if (t->stretch) {
                    const float frames = skeleton ? Particle_SkeletonFirstAnimationDuration(t->sprite)
                                                  : static_cast<float>(sprite->m_numb);
                    p->image = frames * static_cast<float>(p->age) / static_cast<float>(p->lifetime) +
                               static_cast<float>(p->startImage);
                } else if (!skeleton) {
                    p->image += 1.0f;
                } else if (FrameClock_GetFPS() > 0.0) {
                    p->image += static_cast<float>(1.0 / FrameClock_GetFPS());
                }
            }
        } else {
            if (t->shape < 0 || t->shape >= kParticleShapeCount) break;
            image = static_cast<TPE*>(Particle_ShapeImage(t->shape));
            if (!image) texture = s_shapeTextures[t->shape];
        }
        const float a1 = Wave(p->age, p->seed, 2, 16) + 1.0f, a2 = Wave(p->age, p->seed, 1, 16) + 1.0f;
        const float drawn = p->angle + (t->ang_relative ? p->direction : 0.0f) + (a1 - 1.0f) * t->ang_wiggle;
        const float xs = (p->xsize + (a2 - 1.0f) * t->size_xwiggle) * t->xscale;
        const float ys = (p->ysize + (a2 - 1.0f) * t->size_ywiggle) * t->yscale;
        if (t->additive && !additive) {
            GR_SetBlendMode(1);
            additive = true;
        } else if (!t->additive && additive) {
            restore();
            additive = false;
        }
        const uint32_t c = Colour_Multiply(sysColour, Colour_Multiply(static_cast<uint32_t>(p->colour), colour));
        const float al = sysAlpha * p->alpha * alpha;
        const float px = ox + p->x, py = oy + p->y;
        if (sprite) {
            sprite->Draw(c, p->image, px, py, xs, ys, drawn, al);
        } else if (image) {
            GR_TPE_Draw(image, c, 32.0f, 32.0f, px, py, xs, ys, drawn * kDegToRad, al);
        } else if (texture) {
            auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, texture, kLayoutTextured, 6));
            const float X = static_cast<float>(Particle_Trunc(px)), Y = static_cast<float>(Particle_Trunc(py));
            const float dx = 32.0f * xs, dy = 32.0f * ys;
            float cx[4], cy[4];  // (-,-) (+,-) (+,+) (-,+)
            const float sx[4] = {-dx, dx, dx, -dx}, sy[4] = {-dy, -dy, dy, dy};
            if (std::fabs(drawn) < 0.0001f) {
                for (int k = 0; k < 4; ++k) {
                    cx[k] = X + sx[k];
                    cy[k] = Y + sy[k];
                }
            } else {
                const float cs = std::cos(drawn * kDegToRad), sn = std::sin(drawn * kDegToRad);
                for (int k = 0; k < 4; ++k) {
                    cx[k] = X + cs * sx[k] + sn * sy[k];
                    cy[k] = Y - sn * sx[k] + cs * sy[k];
                }
            }
            const uint32_t* q = GR_GetQuadColours(c, al);
            static const int kCorner[6] = {0, 1, 2, 2, 3, 0};
            static const float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
            const float z = GR_Depth;
            for (int k = 0; k < 6; ++k) {
                const int n = kCorner[k];
                v[k] = Vertex24{cx[n], cy[n], z, q[n], kU[n], kV[n]};
            }
        }
    }
    if (additive) restore();
}

void Particle_CreateShapeTextures() {
    for (int32_t i = 0; i < kParticleShapeCount; ++i)
        if (!s_shapeTextures[i]) s_shapeTextures[i] = BuiltinImage_CreateTexture(i + 1);
}

void Particle_FreeShapeTextures() {
    for (GPUTexture*& t : s_shapeTextures) {
        if (t) Graphics::FreeTexture(t);
        t = nullptr;
    }
}

// What the room's layer drawing asks of a particle-system element's system.

bool Room_ParticleSystemDrawsItself(int32_t system) {
    const ParticleSystem* s = ParticleSystem_Get(system);
    return s && s->autoDraw;
}

void Room_ParticleSystemPlacement(int32_t system, float* x, float* y, float* angle) {
    const ParticleSystem* s = ParticleSystem_Get(system);
    *x = s ? s->x : 0.0f;
    *y = s ? s->y : 0.0f;
    *angle = s ? s->angle : 0.0f;
}

void Room_ParticleSystemDraw(int32_t system, const Matrix& world, uint32_t colour, float alpha) {
    ParticleSystem_SetMatrix(system, world.m);
    ParticleSystem_Draw(system, colour, alpha);
}
