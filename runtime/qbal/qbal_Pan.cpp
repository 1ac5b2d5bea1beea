// Spatialisation: the device's speaker layout and 512-step panning table, the
// distance models, and a source's per-channel gains and doppler pitch factor.
#include "qbal/qbal_Internal.h"

#include <cmath>
#include <cstring>

namespace qbal {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Entries 0 to lastPanning form a ring in ascending degrees, with negative angles to the left and
// 0 in front. ComputeDevicePanning searches neighbouring pairs, so an entry out of order would
// leave a gap in the table. A low-frequency speaker stands after lastPanning, and its 0 degrees is
// never used for panning.
struct Layout {
    int32_t channels;
    int32_t count;        // speakers in the list (the low-frequency entry included)
    int32_t lastPanning;  // index of the last speaker of the panning ring
    int32_t speakers[8];
    float degrees[8];
};

const Layout kMono{1, 1, 0, {kSpeakerFC}, {0}};
const Layout kStereo{2, 2, 1, {kSpeakerFL, kSpeakerFR}, {-90, 90}};
const Layout kQuad{4, 4, 3, {kSpeakerBL, kSpeakerFL, kSpeakerFR, kSpeakerBR}, {-135, -45, 45, 135}};
const Layout k51{6, 6, 4, {kSpeakerBL, kSpeakerFL, kSpeakerFC, kSpeakerFR, kSpeakerBR, kSpeakerLFE},
                 {-110, -30, 0, 30, 110, 0}};
const Layout k61{7, 7, 5, {kSpeakerSL, kSpeakerFL, kSpeakerFC, kSpeakerFR, kSpeakerSR, kSpeakerBC, kSpeakerLFE},
                 {-90, -30, 0, 30, 90, 180, 0}};
const Layout k71{8, 8, 6,
                 {kSpeakerBL, kSpeakerSL, kSpeakerFL, kSpeakerFC, kSpeakerFR, kSpeakerSR, kSpeakerBR, kSpeakerLFE},
                 {-150, -90, -30, 0, 30, 90, 150, 0}};

// Sample width makes no difference here, since formats with the same speakers share one layout. An
// unknown format gives null, which ComputeDevicePanning turns into an all-zero table.
const Layout* LayoutFor(int32_t format) {
    switch (format) {
    case QBAL_FORMAT_MONO8: case QBAL_FORMAT_MONO16: case QBAL_FORMAT_MONO_FLOAT32: return &kMono;
    case QBAL_FORMAT_STEREO8: case QBAL_FORMAT_STEREO16: case QBAL_FORMAT_STEREO_FLOAT32: return &kStereo;
    case QBAL_FORMAT_QUAD8: case QBAL_FORMAT_QUAD16: case QBAL_FORMAT_QUAD32: return &kQuad;
    case QBAL_FORMAT_51CHN8: case QBAL_FORMAT_51CHN16: case QBAL_FORMAT_51CHN32: return &k51;
    case QBAL_FORMAT_61CHN8: case QBAL_FORMAT_61CHN16: case QBAL_FORMAT_61CHN32: return &k61;
    case QBAL_FORMAT_71CHN8: case QBAL_FORMAT_71CHN16: case QBAL_FORMAT_71CHN32: return &k71;
    default: return nullptr;
    }
}

// Turns a table step into radians: step 0 is front, 128 right, 256 behind and 384 left. Within a
// quadrant q is the tangent of the angle, so steps are not evenly spaced: 64 gives 64/64 and 45
// degrees, but 32 gives 32/96 and about 18.4. ComputeSourceParams computes its step with the
// inverse of this mapping, so the two must change together. The divisors run from 128 down to 1
// and never reach zero for steps 0 to 511.
float StepAngle(int32_t s) {
    float q;
    double offset;
    if (s < 128) {
        q = static_cast<float>(s) / static_cast<float>(128 - s);
        offset = 0.0;
    } else if (s < 256) {
        q = static_cast<float>(s - 128) / static_cast<float>(256 - s);
        offset = kPi / 2;
    } else if (s < 384) {
        q = static_cast<float>(s - 256) / static_cast<float>(384 - s);
        offset = -kPi;
    } else {
        q = static_cast<float>(s - 384) / static_cast<float>(512 - s);
        offset = -kPi / 2;
    }
    return static_cast<float>(std::atan(static_cast<double>(q)) + offset);
}

// A zero vector is left as it is, so callers must accept a result of length 0.
void Normalise(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}
float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

// Replaces the ring order of the speakers with the order of the output channels. Table rows are
// indexed by speaker, not by position in the list, so they stay valid after the change. Counts
// other than 4, 6, 7 and 8 keep the order of their layout.
void ALCdevice_struct::setChannelMap() {
    static const int32_t kQuadMap[] = {kSpeakerFL, kSpeakerFR, kSpeakerBL, kSpeakerBR};
    static const int32_t k51Map[] = {kSpeakerFL, kSpeakerFR, kSpeakerFC, kSpeakerLFE, kSpeakerBL, kSpeakerBR};
    static const int32_t k61Map[] = {kSpeakerFL, kSpeakerFR, kSpeakerFC, kSpeakerLFE, kSpeakerBC, kSpeakerSL, kSpeakerSR};
    static const int32_t k71Map[] = {kSpeakerFL, kSpeakerFR, kSpeakerFC, kSpeakerLFE,
                                     kSpeakerBL, kSpeakerBR, kSpeakerSL, kSpeakerSR};
    const int32_t* map = nullptr;
    int32_t n = 0;
    switch (FormatChannels(format)) {
    case 4: map = kQuadMap; n = 4; break;
    case 6: map = k51Map; n = 6; break;
    case 7: map = k61Map; n = 7; break;
    case 8: map = k71Map; n = 8; break;
    default: return;
    }
    for (int32_t i = 0; i < n; ++i) speakers[i] = map[i];
}

// Fills one row of speaker gains for each direction step, which ComputeSourceParams later looks
// up. Without a layout the table is cleared, while panChannels and the speaker list keep their
// earlier values.
void ComputeDevicePanning(ALCdevice_struct* device) {
    const Layout* layout = LayoutFor(device->format);
    float angles[9] = {};
    int32_t lastPanning = 0;
    if (layout) {
        device->panChannels = layout->channels;
        std::memset(device->speakers, 0, sizeof(device->speakers));
        for (int32_t i = 0; i < layout->count; ++i) {
            device->speakers[i] = layout->speakers[i];
            angles[i] = static_cast<float>(layout->degrees[i] * kPi / 180.0);
        }
        lastPanning = layout->lastPanning;
    }
    // No configuration store: the speaker layout override never applies.
    if (!layout) {
        std::memset(device->panning, 0, sizeof(device->panning));
    } else if (layout->channels == 1) {
        // With one speaker there is no pair to pan between, so every direction gives it full gain.
        for (int32_t s = 0; s < kPanSteps; ++s) {
            std::memset(device->panning[s], 0, sizeof(device->panning[s]));
            device->panning[s][kSpeakerFC] = 1.0f;
        }
    } else {
        for (int32_t s = 0; s < kPanSteps; ++s) {
            float* row = device->panning[s];
            std::memset(row, 0, sizeof(float) * 9);
            const float a = StepAngle(s);
            const int32_t searchEnd = layout->channels == 2 ? 1 : lastPanning;
            bool found = false;
            for (int32_t k = 0; k < searchEnd; ++k) {
                // The interval is half open, so an angle exactly on a speaker belongs to one pair
                // and puts all its gain on that speaker.
                if (angles[k] <= a && a < angles[k + 1]) {
                    // t runs from 0 to a quarter turn between the two speakers, and cosine and
                    // sine keep the sum of squared gains at 1. In quad, step 0 lies midway between
                    // -45 and 45 degrees, so t is 45 degrees and both front speakers get about
                    // 0.707.
                    const double t = (a - angles[k]) * (kPi / 2) / (angles[k + 1] - angles[k]);
                    row[device->speakers[k]] = static_cast<float>(std::cos(t));
                    row[device->speakers[k + 1]] = static_cast<float>(std::sin(t));
                    found = true;
                    break;
                }
            }
            // What is left is the arc behind the listener, from the last speaker round to the
            // first. Angles below the first speaker get a full turn added so that they lie past
            // the last one. In quad, step 256 is -180, becomes 180, and falls midway between 135
            // and 225, giving both back speakers about 0.707.
            if (!found) {
                const double wrapped = a < angles[0] ? a + 2 * kPi : a;
                const double t =
                    (wrapped - angles[lastPanning]) * (kPi / 2) / (angles[0] + 2 * kPi - angles[lastPanning]);
                row[device->speakers[lastPanning]] = static_cast<float>(std::cos(t));
                row[device->speakers[0]] = static_cast<float>(std::sin(t));
            }
        }
    }
    // This has to come last, because the loops above use device->speakers in ring order, matching
    // the angles array.
    device->setChannelMap();
}

// Takes the distance d, reference distance r, maximum distance m and rolloff f. Parameters that a
// formula can't use, and models without a case here, give 1, meaning no attenuation. Results are
// not confined to 0 to 1; the caller applies the source's gain limits afterwards.
float DistanceAttenuation(int32_t model, float d, float r, float m, float f) {
    // The upper limit is applied last and would win if m were below r, so the cases using this
    // first check that m is not below r.
    auto clampD = [&](float v) {
        float k = v > r ? v : r;
        return k < m ? k : m;
    };
    switch (model) {
    case QBAL_INVERSE_DISTANCE: {
        // With r and f at 1, a distance of 3 gives 1/3. Nothing holds d at r in this model, so 0.5
        // gives a gain of 2.
        float denominator = r + f * (d - r);
        return (r > 0.0f && denominator > 0.0f) ? r / denominator : 1.0f;
    }
    case QBAL_INVERSE_DISTANCE_CLAMPED: {
        if (!(r > 0.0f && m >= r)) return 1.0f;
        float k = clampD(d);
        float denominator = r + f * (k - r);
        return denominator > 0.0f ? r / denominator : 1.0f;
    }
    case QBAL_LINEAR_DISTANCE: {
        if (m == r) return 1.0f;
        // Distance is capped at m only; below r the gain rises above 1. With r 1, m 11 and f 1, a
        // distance of 6 gives 0.5.
        float k = d < m ? d : m;
        return 1.0f - f * (k - r) / (m - r);
    }
    case QBAL_LINEAR_DISTANCE_CLAMPED: {
        if (!(m >= r) || m == r) return 1.0f;
        float k = clampD(d);
        return 1.0f - f * (k - r) / (m - r);
    }
    case QBAL_EXPONENT_DISTANCE:
        // A zero distance with a positive rolloff would raise 0 to a negative power and give
        // infinity.
        if (!(d > 0.0f && r > 0.0f)) return 1.0f;
        return static_cast<float>(std::pow(static_cast<double>(d / r), static_cast<double>(-f)));
    case QBAL_EXPONENT_DISTANCE_CLAMPED: {
        if (!(m >= r) || !(r > 0.0f)) return 1.0f;
        float k = clampD(d);
        if (!(k > 0.0f)) return 1.0f;
        return static_cast<float>(std::pow(static_cast<double>(k / r), static_cast<double>(-f)));
    }
    case QBAL_INVERSE_DISTANCE_CLAMPED_FADE: {
        if (!(m > r && r > 0.0f)) return 1.0f;
        float k = clampD(d);
        float denominator = r + f * (k - r);
        if (!(denominator > 0.0f)) return 1.0f;
        // The fade is 1 at the reference distance and reaches 0 at the maximum, so the sound ends
        // in silence there instead of at a residual gain. With r 1, m 11 and k 6 it is 0.5 to the
        // power 6/11, about 0.69. The strict m > r test keeps the divisor above zero.
        double fade = std::pow(static_cast<double>((m - k) / (m - r)), static_cast<double>(k / m));
        return static_cast<float>(r / denominator * fade);
    }
    case QBAL_EXPONENT_DISTANCE_CLAMPED_FADE: {
        if (!(r > 0.0f && m > r)) return 1.0f;
        float k = clampD(d);
        double fade = std::pow(static_cast<double>((m - k) / (m - r)), static_cast<double>(k / m));
        return static_cast<float>(std::pow(static_cast<double>(k / r), static_cast<double>(-f)) * fade);
    }
    default: return 1.0f;
    }
}

// Reads the table and channel order left by ComputeDevicePanning, so that must have run for this
// device first. The source's and listener's own vectors are not changed.
void ComputeSourceParams(const MixerSource* s, const MixerContext* c, const ALCdevice_struct* device,
                         SourceParams* out, int32_t panning, float sourceGain) {
    // 1. Listener space: x right, y up, z backwards.
    float x, y, z, dir[3], vel[3], listenerVel[3];
    if (!s->relative) {
        float F[3] = {c->listenerFacing[0], c->listenerFacing[1], c->listenerFacing[2]};
        float U[3] = {c->listenerUp[0], c->listenerUp[1], c->listenerUp[2]};
        Normalise(F);
        Normalise(U);
        // The cross product of facing and up gives the right-hand axis: facing (0,0,-1) with up
        // (0,1,0) gives (1,0,0). It is normalised again because facing and up need not be
        // perpendicular.
        float R[3] = {F[1] * U[2] - F[2] * U[1], F[2] * U[0] - F[0] * U[2], F[0] * U[1] - F[1] * U[0]};
        Normalise(R);
        const float P[3] = {s->position[0] - c->listenerPosition[0], s->position[1] - c->listenerPosition[1],
                            s->position[2] - c->listenerPosition[2]};
        x = Dot(P, R);
        y = Dot(P, U);
        z = -Dot(P, F);
        dir[0] = Dot(s->direction, R), dir[1] = Dot(s->direction, U), dir[2] = -Dot(s->direction, F);
        vel[0] = Dot(s->velocity, R), vel[1] = Dot(s->velocity, U), vel[2] = -Dot(s->velocity, F);
        listenerVel[0] = Dot(c->listenerVelocity, R), listenerVel[1] = Dot(c->listenerVelocity, U),
        listenerVel[2] = -Dot(c->listenerVelocity, F);
    } else {
        // A relative source is already given in listener space, and a zero listener velocity
        // leaves its own motion as the sole cause of doppler.
        x = s->position[0], y = s->position[1], z = s->position[2];
        std::memcpy(dir, s->direction, sizeof(dir));
        std::memcpy(vel, s->velocity, sizeof(vel));
        listenerVel[0] = listenerVel[1] = listenerVel[2] = 0.0f;
    }
    // 2. Distance and the unit vector toward the listener.
    const float d = std::sqrt(x * x + y * y + z * z);
    float L[3] = {0, 0, 0};
    // A source exactly at the listener keeps a zero vector, which avoids a division by zero and
    // removes any doppler shift.
    if (d > 0.0f) L[0] = -x / d, L[1] = -y / d, L[2] = -z / d;
    Normalise(dir);
    // 3. Distance attenuation.
    const float A = DistanceAttenuation(s->distanceModel, d, s->referenceDistance, s->maxDistance, s->rolloffFactor);
    // 4. Cone.
    float cone = 1.0f;
    {
        float cosine = Dot(dir, L);
        // Rounding can push the product of two unit vectors slightly past 1, where acos would
        // return NaN. A zero direction gives cosine 0 and is treated as 90 degrees.
        cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
        const float angle = static_cast<float>(std::acos(static_cast<double>(cosine)) * 180.0 / kPi);
        const float i = s->coneInnerAngle, o = s->coneOuterAngle;
        // The gain moves linearly from 1 to the outer gain: inner 30, outer 90 and outer gain 0.2
        // give 0.6 at 60 degrees. Both tests passing implies o > i, so the divisor is not zero.
        if (angle > i && angle <= o) cone = 1.0f + (s->coneOuterGain - 1.0f) * (angle - i) / (o - i);
        else if (angle > o) cone = s->coneOuterGain;
    }
    // 5. Gain with its limits and the listener's gain.
    float g = sourceGain * A * cone;
    // The minimum is applied after the maximum and wins if the two conflict. Listener gain comes
    // after both, so it can take the result outside them.
    g = g < s->maxGain ? g : s->maxGain;
    g = g > s->minGain ? g : s->minGain;
    g *= c->listenerGain;
    std::memset(out->gains, 0, sizeof(out->gains));
    // 6. Non-positional sources: the same gain everywhere.
    if (s->nonPositional || !panning) {
        // Distance and cone are already in g and still count here; panning and doppler are what
        // this path skips.
        out->pitchFactor = 1.0f;
        for (int32_t i = 0; i < device->panChannels && i < 9; ++i) out->gains[i] = g;
        return;
    }
    // 7. Doppler.
    const float D = c->dopplerFactor * s->dopplerFactor;
    if (D == 0.0f) {
        out->pitchFactor = 1.0f;
    } else {
        const float S = c->speedOfSound * c->dopplerVelocity;
        // At this speed S - D * v becomes zero. The clamps below hold both speeds one unit short
        // of it: with S 343 and D 1, a source at 400 is held at 342 and the divisor stays at 1.
        const float limit = S / D;
        float vs = Dot(vel, L), vl = Dot(listenerVel, L);
        if (vs >= limit) vs = limit - 1.0f;
        else if (vs <= -limit) vs = 1.0f - limit;
        if (vl >= limit) vl = limit - 1.0f;
        else if (vl <= -limit) vl = 1.0f - limit;
        // Speeds are measured along the line to the listener, positive for a source coming closer.
        // With S 343, D 1 and a still listener, an approach at 34.3 gives 343/308.7, about 1.11.
        out->pitchFactor = (S - D * vl) / (S - D * vs);
    }
    // 8. The direction step.
    const float scale = d > s->referenceDistance ? d : s->referenceDistance;
    float px = x, pz = z;
    if (scale > 0.0f) px /= scale, pz /= scale;
    const float q = std::fabs(px) + std::fabs(pz);
    // Computes the step for the front right quadrant, rounded to nearest; the next two lines
    // mirror it to the back and the left. Equal px and pz sizes give 64 in front right, 192 behind
    // right, 320 behind left and 448 in front left.
    int32_t step = q > 0.0f ? static_cast<int32_t>(static_cast<double>(std::fabs(px) * 128.0f / q) + 0.5) : 0;
    if (pz > 0.0f) step = 256 - step;
    if (px < 0.0f) step = 512 - step;
    // A source a hair left of front rounds to 0 and is mirrored to 512, one past the table, so it
    // wraps to 0.
    step = ((step % kPanSteps) + kPanSteps) % kPanSteps;
    // 9. Spread of sources inside the reference distance.
    const float h = std::sqrt(px * px + pz * pz);
    // The part of the gain not used for direction is shared by all channels, also for sources high
    // above or below, whose h is small. Dividing by the square root of the count keeps the power
    // steady: at h 0, four channels get 0.5 each and the squares add up to 1.
    const float ambient = (1.0f - h) / std::sqrt(static_cast<float>(device->panChannels));
    // 10. Per output channel.
    for (int32_t i = 0; i < device->panChannels && i < 9; ++i) {
        const int32_t k = device->speakers[i];
        // The low-frequency speaker has no place in the ring and its table entries are zero, so it
        // takes the full gain directly.
        out->gains[i] = k == kSpeakerLFE ? g : g * (device->panning[step][k] * h + ambient);
    }
}

}  // namespace qbal
