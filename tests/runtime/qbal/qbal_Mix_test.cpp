// The mixing pass rendered through the file device: resampling, pitch, levels,
// panning, start timing, loops and queues, 16-bit conversion, the playback-ended
// records, and buffers deleted while a source holds them.
#include "runtime/qbal/QbalTestSupport.h"

namespace qbaltest {
namespace {

TEST_F(Mixer, ResamplingAndPitchGiveTheExpectedFrequency) {
    struct Case {
        int32_t sourceRate;
        float pitch;
        double expected;
    } cases[] = {{48000, 1.0f, 1000.0}, {44100, 1.0f, 1000.0}, {44100, 1.5f, 1500.0}, {22050, 0.5f, 500.0}};
    for (const Case& c : cases) {
        Open();
        uint32_t s = PlainSource(Buffer(MakeWav(c.sourceRate, 1, 16, Sine(c.sourceRate, 1000.0, 0.5, c.sourceRate))));
        qbalSourcef(s, QBAL_PITCH, c.pitch);
        qbalSourcePlay(s);
        RenderFrames(24000);
        Render r = Finish();
        EXPECT_NEAR(Frequency(r.Channel(0, 2000, 20000), r.rate), c.expected, c.expected * 0.002)
            << c.sourceRate << " Hz at pitch " << c.pitch;
    }
}

TEST_F(Mixer, EqualRatesAtPitchOneCopyTheSourceFrameForFrame) {
    Open();
    std::vector<int32_t> ramp;
    for (int32_t i = 0; i < 2000; ++i) ramp.push_back((i * 13) % 20000 - 10000);
    uint32_t s = PlainSource(Buffer(MakeWav(48000, 1, 16, ramp)));
    qbalSourcei(s, QBAL_NON_POSITIONAL, 1);
    qbalSourcePlay(s);
    RenderFrames(1600);
    Render r = Finish();
    for (int32_t i = 0; i < 1600; ++i) ASSERT_FLOAT_EQ(r.At(i, 0), ramp[i] / 32768.0f) << i;
}

// A source's data runs out inside a pass: the output frame whose step runs
// off the buffer's end is not counted, at any pitch.
TEST_F(Mixer, TheFrameWhoseStepRunsOffTheEndIsNotHeard) {
    struct Case {
        float pitch;
        int32_t heard;  // of a 100-frame sound
    } cases[] = {{1.0f, 99}, {2.0f, 49}, {1.5f, 66}};
    for (const Case& c : cases) {
        Open();
        uint32_t s = PlainSource(Buffer(MakeWav(48000, 1, 16, Constant(16384, 100))));
        qbalSourcei(s, QBAL_NON_POSITIONAL, 1);
        qbalSourcef(s, QBAL_PITCH, c.pitch);
        qbalSourcePlay(s);
        RenderFrames(200);
        Render r = Finish();
        EXPECT_GT(r.At(c.heard - 1, 0), 0.0f) << "pitch " << c.pitch;
        for (int32_t i = c.heard; i < 200; ++i) ASSERT_EQ(r.At(i, 0), 0.0f) << "pitch " << c.pitch << " frame " << i;
    }
}

TEST_F(Mixer, AnEightBitSourceAtHalfTheRateIsInterpolated) {
    Open();
    uint32_t s = PlainSource(Buffer(MakeWav(24000, 1, 8, {128, 192, 128, 64})));
    qbalSourcei(s, QBAL_NON_POSITIONAL, 1);
    qbalSourcePlay(s);
    RenderFrames(8);
    Render r = Finish();
    // The step after the last output frame runs off the buffer's end: that
    // frame is not counted, so the source's last half frame is not heard.
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.25f, 0.0f, -0.25f, -0.5f, 0.0f};
    for (int32_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(r.At(i, 0), expected[i]) << i;
}

TEST_F(Mixer, GainsScaleTheLevel) {
    // A plain source sits at the listener: each stereo channel gets g / sqrt(2).
    for (float gain : {1.0f, 0.5f, 0.25f}) {
        Open();
        uint32_t s = PlainSource(Buffer(MakeWav(48000, 1, 16, Constant(16384, 4800))));
        qbalSourcef(s, QBAL_GAIN, gain);
        qbalSourcePlay(s);
        RenderFrames(1600);
        Render r = Finish();
        EXPECT_NEAR(r.At(100, 0), 0.5f * gain / std::sqrt(2.0f), 1e-6f);
        EXPECT_NEAR(r.At(100, 1), 0.5f * gain / std::sqrt(2.0f), 1e-6f);
    }
}

TEST_F(Mixer, StereoPanningFollowsTheDirectionTable) {
    const float h = std::sqrt(0.5f);
    struct Case {
        float x, z;
        float left, right;
    } cases[] = {
        {0, -10, h, h},   // straight ahead
        {10, 0, 0, 1},    // right
        {-10, 0, 1, 0},   // left
        {0, 10, h, h},    // behind: the wrap-around segment
    };
    for (const Case& c : cases) {
        Open();
        uint32_t s = Source(Buffer(MakeWav(48000, 1, 16, Constant(16384, 4800))));
        qbalSourcei(s, QBAL_DISTANCE_MODEL, QBAL_NONE);
        qbalSource3f(s, QBAL_POSITION, c.x, 0, c.z);
        qbalSourcePlay(s);
        RenderFrames(1600);
        Render r = Finish();
        EXPECT_NEAR(r.At(800, 0), 0.5f * c.left, 1e-5f) << c.x << "," << c.z;
        EXPECT_NEAR(r.At(800, 1), 0.5f * c.right, 1e-5f) << c.x << "," << c.z;
    }
}

TEST_F(Mixer, AStereoSourceOnFiveOneNeverReachesTheLowFrequencyChannel) {
    Open(48000, 6);
    qbalcResumeDevice();  // the first bring-up keeps the stereo panning
    uint32_t s = PlainSource(Buffer(MakeWav(48000, 2, 16, Constant(16384, 4800, 2))));
    qbalSourcei(s, QBAL_NON_POSITIONAL, 1);
    qbalSourcePlay(s);
    RenderFrames(1600);
    Render r = Finish();
    ASSERT_EQ(r.channels, 6);
    EXPECT_FLOAT_EQ(r.At(10, 3), 0.0f);             // low frequency
    EXPECT_NEAR(r.At(10, 0), 0.5f, 1e-6f);          // front-left
    EXPECT_NEAR(r.At(10, 2), 2 * 0.5f * 0.707f, 1e-6f);  // front-center from both
}

TEST_F(Mixer, AMonoDeviceKeepsTheStereoPanningUntilItResumes) {
    Open(48000, 1);
    uint32_t s = PlainSource(Buffer(MakeWav(48000, 1, 16, Constant(16384, 4800))));
    qbalSourcePlay(s);
    RenderFrames(100);
    qbalcResumeDevice();
    RenderFrames(100);  // the gains ramp to the new panning over this pass
    RenderFrames(100);
    Render r = Finish();
    ASSERT_EQ(r.channels, 1);
    EXPECT_NEAR(r.At(50, 0), 0.5f / std::sqrt(2.0f), 1e-6f);  // the front-left gain
    EXPECT_NEAR(r.At(250, 0), 0.5f, 1e-6f);                   // front-center carries it all
}

TEST_F(Mixer, DeviceRatesAndChannelCountsFromTheSetting) {
    struct Case {
        int32_t rate, channels, expectChannels;
    } cases[] = {{44100, 2, 2}, {48000, 1, 1}, {48000, 3, 2}, {48000, 6, 6}, {48000, 8, 8}};
    for (const Case& c : cases) {
        Open(c.rate, c.channels);
        uint32_t s = PlainSource(Buffer(MakeWav(48000, 1, 16, Sine(48000, 1000.0, 0.5, 48000))));
        qbalSourcePlay(s);
        RenderFrames(c.rate / 2);
        Render r = Finish();
        EXPECT_EQ(r.rate, c.rate);
        ASSERT_EQ(r.channels, c.expectChannels);
        EXPECT_NEAR(Frequency(r.Channel(0, 1000), r.rate), 1000.0, 2.0) << c.rate << " " << c.channels;
    }
}

TEST_F(Mixer, ASourcePlayedTenMillisecondsAfterThePassStartsFourHundredEightyFramesIn) {
    Open();
    uint32_t s = PlainSource(Buffer(MakeWav(48000, 1, 16, Constant(16384, 48000))));
    RenderFrames(1600);  // the last pass ends now
    AdvanceMs(10);
    QBAL_SetTickTime(QBAL_Now());
    qbalSourcePlay(s);
    RenderFrames(1600);
    // A play in the same tick as the pass's end starts at the block start.
    uint32_t t = PlainSource(Buffer(MakeWav(48000, 1, 16, Constant(16384, 48000))));
    QBAL_SetTickTime(QBAL_LastPassEnd());
    qbalSourcePlay(t);
    RenderFrames(1600);
    // The delayed source advanced by the frames it mixed.
    int32_t offset = 0;
    qbalGetSourcei(s, QBAL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 1120 + 1600);
    Render r = Finish();
    const float level = 0.5f / std::sqrt(2.0f);
    EXPECT_FLOAT_EQ(r.At(1600 + 479, 0), 0.0f);
    EXPECT_NEAR(r.At(1600 + 480, 0), level, 1e-6f);
    EXPECT_NEAR(r.At(3200, 0), 2 * level, 1e-6f);  // both from the block start
}

TEST_F(Mixer, ASourcePlayedBetweenAPassAndItsAdvanceStartsWithTheNextPass) {
    Open();
    uint32_t s = PlainSource(Buffer(MakeWav(48000, 1, 16, Constant(100, 4800))));
    float block[2 * 256];
    MixSources(device, block, 256, 1);
    qbalSourcePlay(s);  // as the main thread may between the device's two calls
    AdvanceSources(device, 256);
    int32_t offset = -1;
    qbalGetSourcei(s, QBAL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 0);
}

TEST_F(Mixer, SixteenBitOutputClamps) {
    Open();
    // Half-scale sources through a main bus gain of 3: 1.5 and -1.5.
    uint32_t up = PlainSource(Buffer(MakeWav(48000, 1, 16, Constant(16384, 100))));
    uint32_t down = PlainSource(Buffer(MakeWav(48000, 1, 16, Constant(-16384, 100))));
    qbalSourcei(up, QBAL_NON_POSITIONAL, 1);
    qbalSourcei(down, QBAL_NON_POSITIONAL, 1);
    QBAL_BusSetParam(BusManager()->GetMainBus()->GetId(), 1, 3.0);
    // A device of 16-bit stereo mixed directly.
    ALCdevice_struct sixteen;
    sixteen.format = QBAL_FORMAT_STEREO16;
    ComputeDevicePanning(&sixteen);
    int16_t out[2 * 16];
    qbalSourcePlay(up);
    MixSources(&sixteen, out, 16, 1);
    EXPECT_EQ(out[0], 32767);
    qbalSourceStop(up);
    qbalSourcePlay(down);
    MixSources(&sixteen, out, 16, 1);
    EXPECT_EQ(out[1], -32768);
}

// The debug view reads the history after the pass's caller has let its
// block go: the history holds its own copy of each pass's output.
TEST_F(Mixer, TheOutputHistoryKeepsItsOwnCopyOfEachPass) {
    Open();
    uint32_t up = PlainSource(Buffer(MakeWav(48000, 1, 16, Constant(16384, 100))));
    qbalSourcei(up, QBAL_NON_POSITIONAL, 1);
    ALCdevice_struct sixteen;
    sixteen.format = QBAL_FORMAT_STEREO16;
    ComputeDevicePanning(&sixteen);
    qbalSourcePlay(up);
    {
        std::vector<int16_t> out(2 * 16, 0);
        MixSources(&sixteen, out.data(), 16, 1);
    }  // the caller's block is freed here
    const std::vector<OutputCopy> copies = OutputHistory_Snapshot();
    ASSERT_EQ(static_cast<int32_t>(copies.size()), OutputHistory_Largest());
    bool found = false;
    for (size_t i = 0; i < copies.size(); ++i) {
        const OutputRecord& record = OutputHistory_Records()[i];
        ASSERT_EQ(copies[i].samples.size(),
                  static_cast<size_t>(record.frames) * record.channels * record.bytesPerSample);
        // Readable after the caller's block went, and the same as the copy.
        EXPECT_EQ(std::memcmp(copies[i].samples.data(), record.output, copies[i].samples.size()), 0);
        int16_t first = 0;
        if (record.frames == 16 && record.channels == 2 && record.bytesPerSample == 2) {
            std::memcpy(&first, copies[i].samples.data(), sizeof first);
            found = found || first != 0;
        }
    }
    EXPECT_TRUE(found) << "no copy of the pass just mixed";
}

TEST_F(Mixer, APassWithoutContextOrWithAnUnwritableFormatWritesSilence) {
    ALCdevice_struct sixteen;
    sixteen.format = QBAL_FORMAT_STEREO16;
    int16_t out[8];
    std::memset(out, 0x5a, sizeof(out));
    MixSources(&sixteen, out, 4, 1);  // no context yet
    for (int16_t v : out) EXPECT_EQ(v, 0);
    Open();
    ALCdevice_struct eight;
    eight.format = QBAL_FORMAT_STEREO8;
    uint8_t bytes[8];
    std::memset(bytes, 0x5a, sizeof(bytes));
    MixSources(&eight, bytes, 4, 1);
    for (uint8_t v : bytes) EXPECT_EQ(v, 128);  // unsigned 8-bit silence
}

TEST_F(Mixer, ALoopOfOneHundredFramesAdvancedPastItsEndWraps) {
    Open();
    uint32_t s = PlainSource(Buffer(MakeWav(48000, 1, 16, Constant(1000, 1000))));
    qbalSourcei(s, QBAL_LOOPING, 1);
    qbalSourced(s, QBAL_LOOP_START, 100 / 48000.0);
    qbalSourced(s, QBAL_LOOP_END, 200 / 48000.0);
    qbalSourcef(s, QBAL_SAMPLE_OFFSET, 150);
    qbalSourcePlay(s);
    RenderFrames(300);  // 50 frames to the loop end, then 250 past it
    int32_t position = 0, state = 0;
    qbalGetSourcei(s, QBAL_SAMPLE_OFFSET, &position);
    qbalGetSourcei(s, QBAL_SOURCE_STATE, &state);
    EXPECT_EQ(position, 150);  // loop start + (250 mod 100)
    EXPECT_EQ(state, QBAL_PLAYING);
    Render r = Finish();
    for (int32_t i = 0; i < 300; ++i) ASSERT_GT(r.At(i, 0), 0.0f) << i;
}

TEST_F(Mixer, ALoopPlayedAtPitchOneAndAHalfInterpolatesAcrossItsEnd) {
    // A ramp looped over frames 100..199, read 1.5 frames a step: every pass
    // over the loop's end lands on another phase, and the sample after 199 is 100.
    Open();
    std::vector<int32_t> ramp;
    for (int32_t i = 0; i < 300; ++i) ramp.push_back(i * 100 - 10000);
    uint32_t s = PlainSource(Buffer(MakeWav(48000, 1, 16, ramp)));
    qbalSourcei(s, QBAL_NON_POSITIONAL, 1);
    qbalSourcei(s, QBAL_LOOPING, 1);
    qbalSourced(s, QBAL_LOOP_START, 100 / 48000.0);
    qbalSourced(s, QBAL_LOOP_END, 200 / 48000.0);
    qbalSourcef(s, QBAL_PITCH, 1.5f);
    qbalSourcePlay(s);
    RenderFrames(1600);
    Render r = Finish();
    for (int32_t i = 0; i < 1600; ++i) {
        const int32_t whole = i * 3 / 2;
        const int32_t at = whole < 200 ? whole : 100 + (whole - 200) % 100;
        const int32_t next = at + 1 < 200 ? at + 1 : 100;
        const float t = (i % 2) ? 0.5f : 0.0f;
        const float a = ramp[at] / 32768.0f, b = ramp[next] / 32768.0f;
        ASSERT_NEAR(r.At(i, 0), a + t * (b - a), 1e-6f) << i;
    }
}

TEST_F(Mixer, AQueuePlaysItsBuffersInOrderAndCountsThemProcessed) {
    Open();
    uint32_t a = Buffer(MakeWav(48000, 1, 16, Constant(8000, 1000)));
    uint32_t b = Buffer(MakeWav(48000, 1, 16, Constant(16000, 1000)));
    uint32_t c = Buffer(MakeWav(48000, 1, 16, Constant(24000, 1000)));
    uint32_t s = 0;
    qbalGenSources(1, &s);
    qbalSourcei(s, QBAL_NON_POSITIONAL, 1);
    const uint32_t queue[] = {a, b, c};
    qbalSourceQueueBuffers(s, 3, queue);
    qbalSourcePlay(s);
    RenderFrames(1500);
    int32_t processed = 0, queued = 0;
    qbalGetSourcei(s, QBAL_BUFFERS_PROCESSED, &processed);
    qbalGetSourcei(s, QBAL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(processed, 1);
    EXPECT_EQ(queued, 3);
    uint32_t out[2] = {};
    qbalSourceUnqueueBuffers(s, 2, out);
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_VALUE);
    qbalSourceUnqueueBuffers(s, 1, out);
    EXPECT_EQ(out[0], a);
    RenderFrames(1600);
    int32_t state = 0;
    qbalGetSourcei(s, QBAL_SOURCE_STATE, &state);
    EXPECT_EQ(state, QBAL_STOPPED);
    Render r = Finish();
    EXPECT_NEAR(r.At(500, 0), 8000 / 32768.0f, 1e-6f);
    EXPECT_NEAR(r.At(1200, 0), 16000 / 32768.0f, 1e-6f);
    EXPECT_NEAR(r.At(2200, 0), 24000 / 32768.0f, 1e-6f);
    EXPECT_FLOAT_EQ(r.At(3050, 0), 0.0f);
}

TEST_F(Mixer, EndedSourcesLeaveThePlaybackEndedQueueInStartOrder) {
    Open();
    AudioSystem& audio = Audio();
    audio.sourceNames.resize(4);
    qbalGenSources(4, audio.sourceNames.data());
    // The last source's listener mask shares no bit with the device's: it is
    // never mixed, yet it runs its length and ends like the others.
    const int32_t lengths[] = {2000, 500, 1200, 700};
    const uint32_t masks[] = {1, 1, 1, 2};
    for (int32_t slot = 0; slot < 4; ++slot) {
        uint32_t b = Buffer(MakeWav(48000, 1, 16, Constant(1000, lengths[slot])));
        qbalSourcei(audio.sourceNames[slot], QBAL_BUFFER, static_cast<int32_t>(b));
        qbalSetListenerMask(masks[slot]);
        qbalSourcePlay(audio.sourceNames[slot]);
        audio.tracker->RegisterVoice(slot, 400100 + slot, slot);
    }
    qbalSetListenerMask(1);
    RenderFrames(800);
    RenderFrames(800);
    RenderFrames(800);
    audio.tracker->CollectFinished();
    std::vector<int32_t> order;
    VoiceEndRecord record;
    while (Audio_PopVoiceEnd(&record) == 0) {
        order.push_back(record.voiceId);
        EXPECT_EQ(record.stopped, 0);
    }
    // Sources finish in the passes that run them dry; a pass reports in source order.
    EXPECT_EQ(order, (std::vector<int32_t>{400101, 400103, 400102, 400100}));
    EXPECT_EQ(Audio_PopVoiceEnd(&record), 1);
    EXPECT_EQ(Audio_PopVoiceEnd(nullptr), 1);
    audio.sourceNames.clear();
}

TEST_F(Mixer, DeletingABufferThatIsPlayingOrQueuedDetachesItFirst) {
    Open();
    // Owned data: deleting the buffer frees the samples.
    auto owned = [&](int16_t value, int32_t frames) {
        uint32_t id = 0;
        qbalGenBuffers(1, &id);
        auto* data = static_cast<int16_t*>(Hook_Alloc(sizeof(int16_t) * frames));
        for (int32_t i = 0; i < frames; ++i) data[i] = value;
        qbalBufferData(id, QBAL_FORMAT_MONO16, data, frames * 2, 48000);
        qbalBufferOwnData(id);
        return id;
    };
    uint32_t playing = owned(1000, 4800);
    uint32_t s = PlainSource(playing);
    qbalSourcePlay(s);
    RenderFrames(100);
    qbalDeleteBuffers(1, &playing);
    int32_t state = 0, hasBuffer = 1;
    qbalGetSourcei(s, QBAL_SOURCE_STATE, &state);
    qbalGetSourcei(s, QBAL_BUFFER, &hasBuffer);
    EXPECT_EQ(state, QBAL_STOPPED);
    EXPECT_EQ(hasBuffer, 0);
    RenderFrames(100);

    uint32_t q[] = {owned(2000, 200), owned(3000, 200), owned(4000, 200)};
    uint32_t t = 0;
    qbalGenSources(1, &t);
    qbalSourceQueueBuffers(t, 3, q);
    qbalSourcePlay(t);
    RenderFrames(250);  // into the second buffer: one processed
    qbalDeleteBuffers(1, &q[0]);
    qbalDeleteBuffers(1, &q[2]);
    int32_t queued = 0, processed = 0;
    qbalGetSourcei(t, QBAL_BUFFERS_QUEUED, &queued);
    qbalGetSourcei(t, QBAL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(processed, 0);
    qbalGetSourcei(t, QBAL_SOURCE_STATE, &state);
    EXPECT_EQ(state, QBAL_PLAYING);
    RenderFrames(400);  // the second buffer plays out with nothing after it
    qbalGetSourcei(t, QBAL_SOURCE_STATE, &state);
    EXPECT_EQ(state, QBAL_STOPPED);
}

}  // namespace
}  // namespace qbaltest
