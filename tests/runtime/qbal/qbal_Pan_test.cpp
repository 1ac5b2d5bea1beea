// Spatialisation: distance models, cone, gain limits, doppler, the spread of
// near sources, and a doppler shift heard in a render.
#include "runtime/qbal/QbalTestSupport.h"

namespace qbaltest {
namespace {

TEST(QbalPan, DistanceModelsGiveTheirAttenuation) {
    // The largest finite float, so a clamped row that uses it as maximum is never limited by it:
    // distance 4 with reference 1 gives 1/4.
    const float big = 3.4028235e38f;
    struct Case {
        // Read d, r, m and f as distance, reference, maximum and factor. The linear row at 6 gives
        // 1 - (6 - 1) / (11 - 1) = 0.5. At 0 the same formula gives 1.1, which only the clamped
        // model holds at 1.
        int32_t model;
        float d, r, m, f;
        float expected;
    } cases[] = {
        {QBAL_NONE, 10, 1, 100, 1, 1.0f},
        {QBAL_INVERSE_DISTANCE, 4, 1, big, 1, 0.25f},
        {QBAL_INVERSE_DISTANCE, 0.5f, 1, big, 1, 2.0f},
        {QBAL_INVERSE_DISTANCE_CLAMPED, 4, 1, big, 1, 0.25f},
        {QBAL_INVERSE_DISTANCE_CLAMPED, 0.5f, 1, big, 1, 1.0f},
        {QBAL_INVERSE_DISTANCE_CLAMPED, 4, 1, 2, 1, 0.5f},
        {QBAL_INVERSE_DISTANCE_CLAMPED, 4, 0, 2, 1, 1.0f},  // reference 0: no attenuation
        {QBAL_LINEAR_DISTANCE, 6, 1, 11, 1, 0.5f},
        {QBAL_LINEAR_DISTANCE, 20, 1, 11, 1, 0.0f},
        {QBAL_LINEAR_DISTANCE, 0, 1, 11, 1, 1.1f},
        {QBAL_LINEAR_DISTANCE_CLAMPED, 0, 1, 11, 1, 1.0f},
        {QBAL_LINEAR_DISTANCE_CLAMPED, 6, 1, 1, 1, 1.0f},  // maximum = reference
        {QBAL_EXPONENT_DISTANCE, 4, 1, big, 2, 1.0f / 16},
        {QBAL_EXPONENT_DISTANCE_CLAMPED, 8, 1, 4, 1, 0.25f},
        {QBAL_INVERSE_DISTANCE_CLAMPED_FADE, 1, 1, 10, 1, 1.0f},
        {QBAL_INVERSE_DISTANCE_CLAMPED_FADE, 10, 1, 10, 1, 0.0f},
        {QBAL_INVERSE_DISTANCE_CLAMPED_FADE, 5, 1, 10, 1,
         static_cast<float>(0.2 * std::pow(5.0 / 9.0, 0.5))},
        {QBAL_EXPONENT_DISTANCE_CLAMPED_FADE, 5, 1, 10, 1,
         static_cast<float>(0.2 * std::pow(5.0 / 9.0, 0.5))},
        {QBAL_EXPONENT_DISTANCE_CLAMPED_FADE, 5, 1, 1, 1, 1.0f},  // needs maximum > reference
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DistanceAttenuation(c.model, c.d, c.r, c.m, c.f), c.expected, 1e-6f)
            << std::hex << c.model << std::dec << " at " << c.d;
}

struct PanFixture : ::testing::Test {
    MixerContext context;
    ALCdevice_struct device;
    MixerSource source;
    void SetUp() override {
        device.format = QBAL_FORMAT_STEREO_FLOAT32;
        // Panning is worked out from the device format, so a test that changes the format must
        // call this again before Params().
        ComputeDevicePanning(&device);
        // With no distance model the gains depend on direction, cone and limits alone, however far
        // away a test puts the source.
        source.distanceModel = QBAL_NONE;
    }
    // Computes everything afresh from the current fields, so a test can change the source or
    // context between two calls.
    SourceParams Params() {
        SourceParams p;
        ComputeSourceParams(&source, &context, &device, &p, 1, source.gain);
        return p;
    }
};

TEST_F(PanFixture, TheConeScalesSourcesFacingAway) {
    source.position[2] = -10;  // ahead of the listener
    source.direction[2] = -1;  // facing away from it
    source.coneInnerAngle = 90;
    source.coneOuterAngle = 180;
    source.coneOuterGain = 0.2f;
    // Each stereo speaker's share of a source straight ahead: equal power, as h * h + h * h = 1.
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(Params().gains[0], 0.2f * h, 1e-6f);
    // The angle off the axis is held against the cone angles as they stand: 90 still counts as
    // inside the inner angle, so the gain is full.
    source.direction[0] = 1, source.direction[2] = 0;  // sideways: 90 degrees
    EXPECT_NEAR(Params().gains[0], h, 1e-6f);
    // 135 lies midway between 90 and 180, so the cone gain is (1 + 0.2) / 2 = 0.6.
    source.direction[0] = 1, source.direction[2] = -1;  // 135 degrees: halfway
    EXPECT_NEAR(Params().gains[0], 0.6f * h, 1e-5f);
}

TEST_F(PanFixture, GainLimitsApplyTheMinimumLast) {
    source.position[2] = -10;
    source.minGain = 0.5f;
    // The maximum is below the minimum on purpose: 1 is cut to 0.2, then raised to 0.5. The other
    // order would end at 0.2.
    source.maxGain = 0.2f;
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(Params().gains[1], 0.5f * h, 1e-6f);
    // The listener gain multiplies after the limits: 0.5 * 2 = 1. Applied before them, it would
    // leave 0.5.
    context.listenerGain = 2.0f;
    EXPECT_NEAR(Params().gains[1], 1.0f * h, 1e-6f);
}

TEST_F(PanFixture, DopplerFollowsTheVelocitiesTowardTheListener) {
    source.position[2] = -100;
    // A tenth of the speed of sound, so the factor is 1 / 0.9, about 1.11; moving away it is 1 /
    // 1.1, about 0.91.
    source.velocity[2] = 34.33f;  // toward the listener
    EXPECT_NEAR(Params().pitchFactor, 343.3f / (343.3f - 34.33f), 1e-5f);
    source.velocity[2] = -34.33f;  // away
    EXPECT_NEAR(Params().pitchFactor, 343.3f / (343.3f + 34.33f), 1e-5f);
    // The divisor stops at 1 instead of going negative, which caps the factor at 343.3.
    source.velocity[2] = 1000.0f;  // beyond the speed of sound: limited
    EXPECT_NEAR(Params().pitchFactor, 343.3f / 1.0f, 1e-2f);
    source.dopplerFactor = 0.0f;
    EXPECT_FLOAT_EQ(Params().pitchFactor, 1.0f);
}

TEST_F(PanFixture, ASourceAtTheListenerIsSpreadOverEverySpeaker) {
    device.format = QBAL_FORMAT_51CHN32;
    ComputeDevicePanning(&device);
    SourceParams p = Params();
    for (int32_t i = 0; i < 6; ++i) {
        // The power is split over all six channels, about 0.41 each, except that the LFE channel
        // gets full gain.
        const float expected = device.speakers[i] == kSpeakerLFE ? 1.0f : 1.0f / std::sqrt(6.0f);
        EXPECT_NEAR(p.gains[i], expected, 1e-6f) << i;
    }
}

TEST_F(PanFixture, NonPositionalSourcesGetTheSameGainEverywhere) {
    // This position would pan a positional source and the velocity would shift its pitch; here
    // both must have no effect.
    source.position[0] = 50;
    source.velocity[0] = -100;
    source.nonPositional = 1;
    source.gain = 0.5f;
    SourceParams p = Params();
    EXPECT_FLOAT_EQ(p.gains[0], 0.5f);
    EXPECT_FLOAT_EQ(p.gains[1], 0.5f);
    EXPECT_FLOAT_EQ(p.pitchFactor, 1.0f);
}

TEST_F(Mixer, ADopplerShiftIsHeardInTheRender) {
    Open();
    uint32_t s = Source(Buffer(MakeWav(48000, 1, 16, Sine(48000, 1000.0, 0.5, 48000))));
    qbalSourcei(s, QBAL_DISTANCE_MODEL, QBAL_NONE);
    qbalSource3f(s, QBAL_POSITION, 0, 0, -100);
    qbalSource3f(s, QBAL_VELOCITY, 0, 0, 34.33f);
    qbalSourcePlay(s);
    RenderFrames(24000);
    Render r = Finish();
    // 1000 Hz / 0.9 is about 1111 Hz, the factor of the approaching source above, now measured in
    // the rendered samples.
    EXPECT_NEAR(Frequency(r.Channel(0, 1000, 20000), r.rate), 1000.0 * 343.3 / (343.3 - 34.33), 2.0);
}

}  // namespace
}  // namespace qbaltest
