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

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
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

// atan on [0, tan(pi/8)] in double, the polynomial in two halves that run
// side by side. The motion reduces atan2 of single-precision arguments to it
// with one division, within about one float ulp (the library's
// single-precision atan2 cost more than the rest of a particle's step).
inline double AtanPoly(double a) {
    const double s = a * a, s2 = s * s, s4 = s2 * s2;
    const double low = -0.33333333333329318 + s * 0.19999999999876483 + s2 * (-0.14285714272503466 +
                                                                               s * 0.11111110405462356);
    const double high = -0.090908871 + s * 0.0769187620504483;
    return a + a * s * (low + s4 * high);
}

// The two polynomials of SinCos on [-pi/4, pi/4] (r2 = r^2, r4 = r^4).
inline double SinPoly(double r, double r2, double r4) {
    return r + r * r2 * (-1.6666666666666666e-01 + r2 * 8.3333333333333332e-03 +
                         r4 * (-1.9841269841269841e-04 + r2 * 2.7557319223985893e-06 + r4 * -2.5052108385441720e-08));
}
inline double CosPoly(double r2, double r4) {
    return 1.0 + r2 * (-0.5 + r2 * 4.1666666666666664e-02 +
                       r4 * (-1.3888888888888889e-03 + r2 * 2.4801587301587302e-05 +
                             r4 * (-2.7557319223985888e-07 + r2 * 2.0876756987868100e-09)));
}

constexpr double kRound = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
// pi/2 in two parts, the first short enough that k times it is exact.
constexpr double kHalfPi1 = 1.5707963109016418, kHalfPi2 = 1.5893254712295857e-08;
constexpr double kTwoOverPi = 0.63661977236758134;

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
    const double k = (x * kTwoOverPi + kRound) - kRound;
    const int quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
    const double r = (x - k * kHalfPi1) - k * kHalfPi2;
    const double r2 = r * r, r4 = r2 * r2;
    const double sn = SinPoly(r, r2, r4);
    const double cs = CosPoly(r2, r4);
    const double sv[4] = {sn, cs, -sn, -cs};
    *sine = static_cast<float>(sv[quadrant]);
    *cosine = static_cast<float>(sv[(quadrant + 1) & 3]);
}

// Eight 32-bit lanes: a row of a record's fields, or one field of eight
// records.
typedef int32_t Lanes8 __attribute__((vector_size(32)));

// The two runs of eight fields a batch reads and writes whole: from the age
// to the direction, and from the angle to the seed (the record's end).
constexpr size_t kRowA = offsetof(Particle, age), kRowB = offsetof(Particle, angle);
static_assert(offsetof(Particle, direction) == kRowA + 28 && offsetof(Particle, seed) == kRowB + 28 &&
                  sizeof(Particle) == kRowB + 32,
              "the batch's rows cover the record from the age to its end");

// Rows of eight records into fields of eight lanes, or back (the same
// exchange both ways).
__attribute__((always_inline)) inline void Transpose8(Lanes8 r[8]) {
    Lanes8 t[8], u[8];
#pragma GCC unroll 4
    for (int i = 0; i < 8; i += 2) {
        t[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
#pragma GCC unroll 2
    for (int i = 0; i < 8; i += 4) {
        u[i] = __builtin_shufflevector(t[i], t[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[i + 1] = __builtin_shufflevector(t[i], t[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        u[i + 2] = __builtin_shufflevector(t[i + 1], t[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        u[i + 3] = __builtin_shufflevector(t[i + 1], t[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        r[i] = __builtin_shufflevector(u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[i + 4] = __builtin_shufflevector(u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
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

// Particles waiting for motion and appearance, with what their step reads
// of them and of their types gathered lane by lane. The motion runs over
// the lanes in short loops without branches (selects in their place), which
// the compiler turns into vector code: the same operations in the same
// order as the step of one particle, so the same results bit for bit. The
// few lanes those loops do not cover (angles past the inline sine's range,
// a direction that needs bringing into [0, 360), a gravity lane that
// wiggles its direction or stands still) are finished one at a time.
struct MoveBatch {
    static constexpr int kSize = 16;
    Particle* p[kSize];
    const ParticleType* t[kSize];
    float xp[kSize], yp[kSize];    // the position before the step
    float sp[kSize], dir[kSize];   // speed and direction after their increments
    float gx[kSize], gy[kSize];    // gravity's x and y parts
    float ang[kSize];              // the angle (radians) of the first sine and cosine
    float ws[kSize];               // the speed wiggle's share of the step
    float age[kSize], life[kSize];  // age and lifetime
    float xs[kSize], ys[kSize];    // the sizes before the step
    // Set by Flush from the lanes' types (`uniform` when all of the batch
    // has one type, as usual): gravity, the colour rule's mode and colours,
    // the alphas, the direction wiggle and the size increments.
    float g[kSize];
    int32_t mode[kSize], c1[kSize], c2[kSize], c3[kSize];
    float a1[kSize], a2[kSize], a3[kSize];
    float dw[kSize], xi[kSize], yi[kSize];
    bool uniform = true;
    int n = 0;
    // While `whole`, the lanes so far hold only their records and new ages
    // (all of one type without wiggles, gravity's parts gx0 and gy0): Flush
    // reads and writes their fields two rows of eight records at a time
    // (Transpose8), in place of a field at a time.
    bool whole = false;
    float gx0 = 0.0f, gy0 = 0.0f;
    // The fields a whole batch writes back as they were read, and its angles.
    int32_t ageBits[kSize], lifeBits[kSize], colourBits[kSize], untouched[3][kSize];
    float turnIn[kSize];

    // The loops run over every lane, those past n holding numbers of an
    // earlier batch (or these, which give finite results too), whose results
    // go nowhere.
    MoveBatch() {
        for (float* a : {xp, yp, sp, dir, g, gx, gy, ang, ws, age, a1, a2, a3, dw, xi, yi, xs, ys})
            std::fill(a, a + kSize, 0.0f);
        std::fill(life, life + kSize, 1.0f);
        for (int32_t* a : {mode, c1, c2, c3, ageBits, lifeBits, colourBits, untouched[0], untouched[1], untouched[2]})
            std::fill(a, a + kSize, 0);
        std::fill(turnIn, turnIn + kSize, 0.0f);
    }

    // Queues the record q with the particle's new age, which the batch
    // stores into the record (a whole batch with the rest of its row, so
    // that the row is not read back while a store of one of its fields is
    // on its way).
    void Add(Particle* q, int32_t newAge, const TypeCache& types) {
        const ParticleType* type = types.type;
        if (n == 0) {
            whole = type->speed_wiggle == 0.0f && type->dir_wiggle == 0.0f;
            gx0 = type->grav_amount * types.gc;
            gy0 = type->grav_amount * types.gs;
        } else if (whole && type != t[0]) {
            // Another type: the lanes so far are gathered one by one.
            whole = false;
            const int queued = n;
            n = 0;
            for (int k = 0; k < queued; ++k) {
                p[k]->age = ageBits[k];
                Gather(p[k], ageBits[k], t[k], gx0, gy0);
            }
        }
        if (whole) {
            p[n] = q;
            t[n] = type;
            ageBits[n] = newAge;
            if (++n == kSize) Flush();
            return;
        }
        q->age = newAge;
        Gather(q, newAge, type, type->grav_amount * types.gc, type->grav_amount * types.gs);
        if (n == kSize) Flush();
    }
    // Queues one lane a field at a time.
    void Gather(Particle* q, int32_t newAge, const ParticleType* type, float gravX, float gravY) {
        const Particle* src = q;
        p[n] = q;
        t[n] = type;
        xp[n] = src->x;
        yp[n] = src->y;
        const float speed = Floor0(src->speed + type->speed_incr);
        const float direction = src->direction + type->dir_incr;
        q->angle = src->angle + type->ang_incr;
        sp[n] = speed;
        dir[n] = direction;
        uniform = n == 0 || (uniform && type == t[0]);
        gx[n] = gravX;
        gy[n] = gravY;
        if (type->grav_amount != 0.0f) {
            ang[n] = direction * kDegToRad;
        } else {
            // Without gravity the direction stays: the sine and cosine are
            // those the particle moves along.
            float turn = direction;
            if (type->dir_wiggle != 0.0f) turn += Wave(newAge, src->seed, 3, 24) * type->dir_wiggle;
            ang[n] = turn * kDegToRad;
        }
        ws[n] = type->speed_wiggle != 0.0f ? Wave(newAge, src->seed, 4, 20) * type->speed_wiggle : 0.0f;
        age[n] = static_cast<float>(newAge);
        life[n] = static_cast<float>(src->lifetime);
        xs[n] = src->xsize;
        ys[n] = src->ysize;
        ++n;
    }
    // Built twice, for the baseline and for processors with AVX2 (chosen
    // once at start-up): the wider vectors take twice the lanes at a time,
    // with the same results.
    __attribute__((target_clones("avx2", "default"))) void Flush();
};

// Motion and appearance of the waiting particles.
__attribute__((target_clones("avx2", "default"))) void MoveBatch::Flush() {
    if (n == 0) return;
    if (whole) {
        // The records' two rows, eight records at a time, turned into
        // fields (lanes past n read the first record again).
        for (int base = 0; base < kSize; base += 8) {
            Lanes8 a[8], b[8];
#pragma GCC unroll 8
            for (int j = 0; j < 8; ++j) {
                const char* record = reinterpret_cast<const char*>(p[base + j < n ? base + j : 0]);
                std::memcpy(&a[j], record + kRowA, sizeof a[j]);
                std::memcpy(&b[j], record + kRowB, sizeof b[j]);
            }
            Transpose8(a);
            Transpose8(b);
            // a: age, lifetime, x, y, xprevious, yprevious, speed, direction;
            // b: angle, colour, alpha, xsize, ysize, startImage, image, seed.
            std::memcpy(lifeBits + base, &a[1], sizeof a[1]);
            std::memcpy(xp + base, &a[2], sizeof a[2]);
            std::memcpy(yp + base, &a[3], sizeof a[3]);
            std::memcpy(sp + base, &a[6], sizeof a[6]);
            std::memcpy(dir + base, &a[7], sizeof a[7]);
            std::memcpy(turnIn + base, &b[0], sizeof b[0]);
            std::memcpy(colourBits + base, &b[1], sizeof b[1]);
            std::memcpy(xs + base, &b[3], sizeof b[3]);
            std::memcpy(ys + base, &b[4], sizeof b[4]);
            std::memcpy(untouched[0] + base, &b[5], sizeof b[5]);
            std::memcpy(untouched[1] + base, &b[6], sizeof b[6]);
            std::memcpy(untouched[2] + base, &b[7], sizeof b[7]);
        }
        const ParticleType* type = t[0];
        const float speedIncr = type->speed_incr, dirIncr = type->dir_incr, angIncr = type->ang_incr;
        for (int k = 0; k < kSize; ++k) {
            sp[k] = Floor0(sp[k] + speedIncr);
            const float direction = dir[k] + dirIncr;
            dir[k] = direction;
            ang[k] = direction * kDegToRad;
            gx[k] = gx0;
            gy[k] = gy0;
            ws[k] = 0.0f;
            age[k] = static_cast<float>(ageBits[k]);
            life[k] = static_cast<float>(lifeBits[k]);
            turnIn[k] += angIncr;
        }
        uniform = true;
    }
    if (uniform) {
        const ParticleType* type = t[0];
        std::fill(g, g + kSize, type->grav_amount);
        std::fill(mode, mode + kSize, type->colourMode);
        std::fill(c1, c1 + kSize, type->colour[0]);
        std::fill(c2, c2 + kSize, type->colour[1]);
        std::fill(c3, c3 + kSize, type->colour[2]);
        std::fill(a1, a1 + kSize, type->alpha1);
        std::fill(a2, a2 + kSize, type->alpha2);
        std::fill(a3, a3 + kSize, type->alpha3);
        std::fill(dw, dw + kSize, type->dir_wiggle);
        std::fill(xi, xi + kSize, type->size_xincr);
        std::fill(yi, yi + kSize, type->size_yincr);
    } else {
        for (int k = 0; k < n; ++k) {
            const ParticleType* type = t[k];
            g[k] = type->grav_amount;
            mode[k] = type->colourMode;
            c1[k] = type->colour[0];
            c2[k] = type->colour[1];
            c3[k] = type->colour[2];
            a1[k] = type->alpha1;
            a2[k] = type->alpha2;
            a3[k] = type->alpha3;
            dw[k] = type->dir_wiggle;
            xi[k] = type->size_xincr;
            yi[k] = type->size_yincr;
        }
    }
    float sd[kSize], cd[kSize];
    for (int k = 0; k < kSize; ++k) {
        const double a = ang[k];
        const double x = std::fabs(a) < 65536.0 ? a : 0.0;
        const double kq = (x * kTwoOverPi + kRound) - kRound;
        // kq mod 4 from kq - 4 round(kq / 4), in -2..2.
        // (Every value is computed before the selects that pick one: the
        // compiler turns selects of computed values into vector code.)
        const double rem = kq - 4.0 * ((kq * 0.25 + kRound) - kRound), rem4 = rem + 4.0;
        const double quadrant = rem < 0.0 ? rem4 : rem;
        const double r = (x - kq * kHalfPi1) - kq * kHalfPi2;
        const double r2 = r * r, r4 = r2 * r2;
        const double sn = SinPoly(r, r2, r4);
        const double cs = CosPoly(r2, r4);
        const double sine = quadrant == 0.0 ? sn : quadrant == 1.0 ? cs : quadrant == 2.0 ? -sn : -cs;
        const double cosine = quadrant == 0.0 ? cs : quadrant == 1.0 ? -sn : quadrant == 2.0 ? -cs : sn;
        sd[k] = static_cast<float>(sine);
        cd[k] = static_cast<float>(cosine);
    }
    // (Each pass over a few lanes runs only when some lane needs it.)
    int far = 0;
    for (int k = 0; k < kSize; ++k) far |= !(std::fabs(static_cast<double>(ang[k])) < 65536.0);
    if (far)
        for (int k = 0; k < n; ++k)
            if (!(std::fabs(static_cast<double>(ang[k])) < 65536.0)) sincosf(ang[k], &sd[k], &cd[k]);

    // Gravity: the velocity, its direction and its length.
    float vx[kSize], vy[kSize], raw[kSize], wrapped[kSize], speed[kSize];
    for (int k = 0; k < kSize; ++k) {
        const float x = sp[k] * cd[k] + gx[k];
        const float y = -sp[k] * sd[k] - gy[k];
        vx[k] = x;
        vy[k] = y;
        const double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
        const bool swap = ay > ax;
        const double num = swap ? ax : ay, den = swap ? ay : ax;
        const bool half = num > 0.41421356237309503 * den;
        // atan(n/d) = pi/4 + atan((n - d) / (n + d))
        const double diff = num - den, sum = num + den;
        const double a = (half ? diff : num) / (half ? sum : den);
        const double at0 = AtanPoly(a) + (half ? 0.78539816339744831 : 0.0);
        const double at0c = 1.5707963267948966 - at0;
        const double at1 = swap ? at0c : at0;
        const double at1c = 3.1415926535897931 - at1;
        const double at = x < 0.0f ? at1c : at1;
        const float deg = static_cast<float>(y < 0.0f ? -at : at) * 57.29578f;
        const float degc = 360.0f - deg;
        const float d = x == 0.0f ? (y > 0.0f ? 270.0f : 90.0f) : (deg > 0.0f ? degc : -deg);
        raw[k] = d;
        // d - 360 floor(d / 360) for d in [0, 360) (-0 becoming +0).
        wrapped[k] = d + 0.0f;
        const float len = std::sqrt(x * x + y * y);
        speed[k] = g[k] != 0.0f ? len : sp[k];
    }
    int outside = 0;
    for (int k = 0; k < kSize; ++k) outside |= !(raw[k] >= 0.0f && raw[k] < 360.0f);
    if (outside)
        for (int k = 0; k < n; ++k)
            if (!(raw[k] >= 0.0f && raw[k] < 360.0f)) wrapped[k] = raw[k] - 360.0f * std::floor(raw[k] / 360.0f);

    // The move: under gravity, without a direction wiggle, along the
    // velocity just made, whose direction that is.
    // With the share of the life gone, for colour and alpha (twice it is 2
    // age / lifetime exactly).
    float nx[kSize], ny[kSize], step[kSize], gone[kSize], direction[kSize], nxs[kSize], nys[kSize];
    for (int k = 0; k < kSize; ++k) {
        const bool gravity = g[k] != 0.0f;
        const float turned = wrapped[k], kept = dir[k];
        direction[k] = gravity ? turned : kept;
        const float sx = xs[k] + xi[k], sy = ys[k] + yi[k];
        nxs[k] = sx > 0.0f ? sx : 0.0f;
        nys[k] = sy > 0.0f ? sy : 0.0f;
        const float s = speed[k], c = cd[k], sn = sd[k], w = ws[k];
        const float vc = vx[k] / s, vs = -vy[k] / s, sw = s + w;
        const float mc = gravity ? vc : c;
        const float md = gravity ? vs : sn;
        const float st = w != 0.0f ? sw : s;
        step[k] = st;
        nx[k] = xp[k] + st * mc;
        ny[k] = yp[k] - st * md;
        gone[k] = age[k] / life[k];
    }

    // Colour (the blend of modes 1 and 2, as Particle_BlendInRange makes it)
    // and alpha. In a batch 1 <= age < lifetime, so the amounts lie in [0, 1].
    int32_t colour[kSize];
    float alpha[kSize];
    for (int k = 0; k < kSize; ++k) {
        const float f = gone[k], twice = 2.0f * f;
        const float f1 = std::min(f, 1.0f), f2 = std::min(twice, 2.0f), f2less = f2 - 1.0f;
        const bool first = f2 < 1.0f;
        const bool second = mode[k] == 2 && !first;
        const float amount = mode[k] == 1 ? f1 : first ? f2 : f2less;
        // The colours by masks (selects of them become branches).
        const int32_t from = c1[k], middle = c2[k], to = c3[k], m = -static_cast<int32_t>(second);
        const int32_t ca = from ^ ((from ^ middle) & m), cb = middle ^ ((middle ^ to) & m);
        const float keep = 1.0f - amount;
        const float r = static_cast<float>(ca & 255) * keep + static_cast<float>(cb & 255) * amount;
        const float gr = static_cast<float>((ca >> 8) & 255) * keep + static_cast<float>((cb >> 8) & 255) * amount;
        const float b = static_cast<float>((ca >> 16) & 255) * keep + static_cast<float>((cb >> 16) & 255) * amount;
        colour[k] = static_cast<int32_t>((r + 8388608.0f) - 8388608.0f) |
                    static_cast<int32_t>((gr + 8388608.0f) - 8388608.0f) << 8 |
                    static_cast<int32_t>((b + 8388608.0f) - 8388608.0f) << 16;
        const float alo = a1[k] * (1.0f - twice) + a2[k] * twice, ahi = a2[k] * (2.0f - twice) + a3[k] * (twice - 1.0f);
        const float aw = twice < 1.0f ? alo : ahi;
        alpha[k] = life[k] < 1.0f ? a2[k] : aw;
    }

    if (whole) {
        // Gravity with a speed not above 0 moves along the direction.
        int stopped = 0;
        for (int k = 0; k < kSize; ++k) stopped |= g[k] != 0.0f && !(speed[k] > 0.0f);
        for (int k = 0; stopped && k < n; ++k) {
            if (g[k] != 0.0f && !(speed[k] > 0.0f)) {
                float md, mc;
                SinCos(direction[k] * kDegToRad, &md, &mc);
                nx[k] = xp[k] + step[k] * mc;
                ny[k] = yp[k] - step[k] * md;
            }
        }
        const bool follows = mode[0] == 1 || mode[0] == 2;
        for (int k = 0; k < kSize; ++k) {
            const bool set = follows && age[k] >= 1.0f && life[k] >= 1.0f;
            colourBits[k] = set ? colour[k] : colourBits[k];
        }
        for (int base = 0; base < n; base += 8) {
            Lanes8 a[8], b[8];
            std::memcpy(&a[0], ageBits + base, sizeof a[0]);
            std::memcpy(&a[1], lifeBits + base, sizeof a[1]);
            std::memcpy(&a[2], nx + base, sizeof a[2]);
            std::memcpy(&a[3], ny + base, sizeof a[3]);
            std::memcpy(&a[4], xp + base, sizeof a[4]);
            std::memcpy(&a[5], yp + base, sizeof a[5]);
            std::memcpy(&a[6], speed + base, sizeof a[6]);
            std::memcpy(&a[7], direction + base, sizeof a[7]);
            std::memcpy(&b[0], turnIn + base, sizeof b[0]);
            std::memcpy(&b[1], colourBits + base, sizeof b[1]);
            std::memcpy(&b[2], alpha + base, sizeof b[2]);
            std::memcpy(&b[3], nxs + base, sizeof b[3]);
            std::memcpy(&b[4], nys + base, sizeof b[4]);
            std::memcpy(&b[5], untouched[0] + base, sizeof b[5]);
            std::memcpy(&b[6], untouched[1] + base, sizeof b[6]);
            std::memcpy(&b[7], untouched[2] + base, sizeof b[7]);
            Transpose8(a);
            Transpose8(b);
#pragma GCC unroll 8
            for (int j = 0; j < 8; ++j) {
                if (base + j >= n) break;
                char* record = reinterpret_cast<char*>(p[base + j]);
                std::memcpy(record + kRowA, &a[j], sizeof a[j]);
                std::memcpy(record + kRowB, &b[j], sizeof b[j]);
            }
        }
        int early = 0;
        for (int k = 0; k < kSize; ++k) early |= !(age[k] >= 1.0f && life[k] >= 1.0f);
        if (follows && early)
            for (int k = 0; k < n; ++k)
                if (!(age[k] >= 1.0f && life[k] >= 1.0f)) Particle_UpdateColourOf(t[k], p[k]);
        n = 0;
        return;
    }
    for (int k = 0; k < n; ++k) {
        Particle* q = p[k];
        q->xprevious = xp[k];
        q->yprevious = yp[k];
        q->speed = speed[k];
        q->direction = direction[k];
        if (g[k] != 0.0f && (dw[k] != 0.0f || !(speed[k] > 0.0f))) {
            float md, mc;
            float turn = direction[k];
            if (dw[k] != 0.0f) turn += Wave(q->age, q->seed, 3, 24) * dw[k];
            SinCos(turn * kDegToRad, &md, &mc);
            nx[k] = xp[k] + step[k] * mc;
            ny[k] = yp[k] - step[k] * md;
        }
        q->x = nx[k];
        q->y = ny[k];
        q->xsize = nxs[k];
        q->ysize = nys[k];
        if (mode[k] == 1 || mode[k] == 2) {
            if (age[k] >= 1.0f && life[k] >= 1.0f)
                q->colour = colour[k];
            else
                Particle_UpdateColourOf(t[k], q);
        }
        q->alpha = alpha[k];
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
        // The dead are removed first: the live records' slots close up in
        // order (the dead records' slots go past the count, see StepAll),
        // and each is then moved.
        Particle* p = e->particles[i];
        if (!p->alive) continue;
        if (live != i) std::swap(e->particles[live], e->particles[i]);
        ++live;
        if (types.Get(p->type)) batch.Add(p, p->age, types);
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
        const int32_t age = p->age + 1;
        const ParticleType* t = types.Get(p->type);
        if (age >= p->lifetime) {
            p->age = age;
            p->alive = 0;
            if (t && t->death_number != 0) {
                const float x = p->x, y = p->y;
                Spawn(system, e, t->death_type, t->death_number, x, y, "particle death type");
            }
            continue;
        }
        if (t && t->step_number != 0) StepSpawn(system, e, p, t);
        // Spawning may have moved the slot array; the records stay where
        // they are. The living close up by slot, not by record: a living
        // record's slot takes the place of the first dead one's, whose
        // record goes past the count, to be used again by the next spawn.
        // (With the oldest dying first every living record moved down each
        // step when the records themselves were copied.)
        if (live != i) std::swap(e->particles[live], e->particles[i]);
        ++live;
        if (t)
            batch.Add(p, age, types);
        else
            p->age = age;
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
