// Mixer buses: the sample buffer, bypass and gain conventions, bus processing
// and routing, emitters moving between buses, and effects shared by slots.
#include "runtime/qbal/QbalTestSupport.h"

namespace qbaltest {
namespace {

// Checks sample buffers and effects directly first, then whole buses through renders to the file
// device. The fixture opens a 48 kHz stereo device, enters one emitter in the global emitter list
// and attaches it to the main bus. A typical test creates a bus, moves emitter 0 onto it, sets
// gains or effects, plays a constant signal there and compares the rendered level with the
// expected product of gains. Reading that level closes the device and deletes the bus manager, so
// bus calls must come before it.
TEST(QbalBus, ASampleBufferResizesAsItsCapacityRequires) {
    Audio_InstallLibraryHooks();
    AudioBuffer buffer;
    buffer.Resize(0, 0);
    EXPECT_EQ(buffer.Channels(), 1);
    EXPECT_EQ(buffer.Frames(), 1);
    EXPECT_FLOAT_EQ(buffer.GetSample(0, 0), 0.0f);
    buffer.Resize(2, 1600);
    buffer.SetSample(1, 10, 0.5f);
    float* storage = buffer.GetData();
    buffer.Resize(2, 800);  // smaller: same storage, zeroed
    EXPECT_EQ(buffer.GetData(), storage);
    EXPECT_FLOAT_EQ(buffer.GetSample(1, 10), 0.0f);
    EXPECT_FLOAT_EQ(buffer.GetSample(1, 900), 0.0f);  // outside the frames
    buffer.Resize(4, 800);
    EXPECT_EQ(buffer.CapacityChannels(), 4);
    EXPECT_EQ(buffer.CapacityFrames(), 800);
}

TEST(QbalBus, BypassAndGainClampsTakeNaNToTheLowerBound) {
    Audio_InstallLibraryHooks();
    const double params[] = {0.0, 1.0};
    GainEffect effect(params);
    // The value 0.3 already bypasses, so the flag is not rounded to the nearest of 0 and 1.
    struct Case {
        double value;
        bool bypassed;
    } bypass[] = {{0.3, true}, {NAN, false}, {-1.0, false}, {1.0, true}, {0.0, false}};
    for (const Case& c : bypass) {
        effect.SetBypass(c.value);
        EXPECT_EQ(effect.IsBypassed(), c.bypassed) << c.value;
    }
    effect.SetParam(1, NAN);
    EXPECT_EQ(effect.GetGain(), 0.0);
    effect.SetParam(1, INFINITY);
    EXPECT_EQ(effect.GetGain(), kLargestDouble);
    // Ids grow for every effect, the buses' gain stages included.
    GainEffect second(params);
    EXPECT_EQ(second.GetId(), effect.GetId() + 1);
}

TEST(QbalBus, TheGainSmootherMovesTowardItsTargetEveryFrame) {
    Audio_InstallLibraryHooks();
    const double params[] = {0.0, 1.0};
    GainEffect effect(params);
    float samples[4] = {1, 1, 1, 1};
    effect.Process(samples, 2, 2);
    EXPECT_FLOAT_EQ(samples[0], 1.0f);
    // A bypassed frame still advances the smoother; gain changes are immediate.
    effect.SetParam(1, 0.5);
    // The first pass at gain 1 left the array at 1, so this second pass over it shows the new gain
    // alone: 1 x 0.5 = 0.5.
    effect.Process(samples, 2, 2);
    EXPECT_FLOAT_EQ(samples[0], 0.5f);
}

// A render through the file device with one emitter routed to a bus.
class Buses : public Mixer {
protected:
    AudioEmitter* emitter = nullptr;
    void SetUp() override {
        Mixer::SetUp();
        Open();
        emitter = Hook_New<AudioEmitter>();
        emitter->inUse = 1;
        // The position in this list is the emitter index the QBAL calls take; as the list is
        // emptied after each test, this emitter is number 0.
        Audio().emitters.push_back(emitter);
        BusManager()->AttachEmitter(emitter, BusManager()->GetMainBus());
    }
    void TearDown() override {
        // Closing the device and deleting the bus manager comes first, while the emitter its buses
        // refer to still exists.
        Mixer::TearDown();
        Audio().emitters.clear();
        Hook_Delete(emitter);
    }
    // A non-positional DC source of 0.5 on the bus.
    uint32_t DcOnBus(int32_t busId) {
        // 16384 / 32768 is exactly 0.5, and 48000 frames far outlast the 400 that are rendered.
        uint32_t s = PlainSource(Buffer(MakeWav(48000, 1, 16, Constant(16384, 48000))));
        qbalSourcei(s, QBAL_NON_POSITIONAL, 1);
        qbalSourceBus(s, BusManager()->FindBus(busId));
        qbalSourcePlay(s);
        return s;
    }
    float RenderLevel() {
        RenderFrames(400);
        return Finish().At(399, 0);
    }
};

TEST_F(Buses, ABusWithoutEmittersIsNotProcessedButStillSummed) {
    int32_t bus = QBAL_BusCreate();
    QBAL_BusSetParam(bus, 1, 0.5);
    // The source is put on the bus directly, which attaches no emitter. Were the gain stage run,
    // the level would be 0.5 x 0.5 = 0.25.
    DcOnBus(bus);
    EXPECT_FLOAT_EQ(RenderLevel(), 0.5f);  // no emitter: its gain stage does not run
}

TEST_F(Buses, ABusGainAppliesAtOnceAndReadsBackInSinglePrecision) {
    int32_t bus = QBAL_BusCreate();
    ASSERT_EQ(QBAL_EmitterSetBus(0, bus), 0);
    QBAL_BusSetParam(bus, 1, 0.1);
    double gain = 0;
    EXPECT_EQ(QBAL_BusGetParam(bus, 1, &gain), 0);
    // 0.1 has no exact binary form, so the value read back equals the widened float and not the
    // double 0.1 that was set.
    EXPECT_EQ(gain, static_cast<double>(0.1f));
    DcOnBus(bus);
    EXPECT_NEAR(RenderLevel(), 0.05f, 1e-7f);
    EXPECT_EQ(QBAL_BusGetParam(bus + 100, 1, &gain), 1);
}

TEST_F(Buses, ABypassedBusPassesItsSourcesWithoutGain) {
    int32_t bus = QBAL_BusCreate();
    QBAL_EmitterSetBus(0, bus);
    QBAL_BusSetParam(bus, 1, 0.1);
    QBAL_BusSetParam(bus, 0, 1);
    double bypass = 0;
    QBAL_BusGetParam(bus, 0, &bypass);
    EXPECT_EQ(bypass, 1.0);
    DcOnBus(bus);
    EXPECT_FLOAT_EQ(RenderLevel(), 0.5f);
}

TEST_F(Buses, OneEffectInTwoSlotsProcessesTheBusTwice) {
    int32_t bus = QBAL_BusCreate();
    QBAL_EmitterSetBus(0, bus);
    const double params[] = {0.0, 0.5};
    int32_t effect = QBAL_EffectCreate(2, params);
    QBAL_BusSetEffect(bus, 0, effect);
    // Each slot applies the gain of 0.5 in turn, so the source's 0.5 becomes 0.25 and then 0.125.
    QBAL_BusSetEffect(bus, 3, effect);
    DcOnBus(bus);
    EXPECT_NEAR(RenderLevel(), 0.125f, 1e-6f);
}

TEST_F(Buses, AnEffectDeletedFromTheTableLivesInItsSlotsUntilCleared) {
    int32_t bus = QBAL_BusCreate();
    const double params[] = {0.0, 0.5};
    int32_t effect = QBAL_EffectCreate(2, params);
    QBAL_BusSetEffect(bus, 2, effect);
    const size_t before = BusManager()->EffectCount();
    QBAL_EffectDelete(effect);
    EXPECT_EQ(BusManager()->EffectCount(), before - 1);
    // A weak pointer does not keep the effect alive, so it shows whether the slot still owns it
    // after the table has let go.
    std::weak_ptr<AudioEffect> watch = BusManager()->FindBus(bus)->GetEffect(2);
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(QBAL_BusClearEffect(bus, 2), effect);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(QBAL_BusClearEffect(bus, 2), -1);
    EXPECT_EQ(QBAL_BusClearEffect(bus, 8), -1);
    // Types outside 0..11 make nothing.
    EXPECT_EQ(QBAL_EffectCreate(12, params), -1);
}

TEST_F(Buses, DeletingABusMovesItsEmittersAndTheirSourcesToTheMainBus) {
    AudioSystem& audio = Audio();
    audio.sourceNames.resize(1);
    qbalGenSources(1, audio.sourceNames.data());
    AudioVoice voice;
    // The voice leads to its source through this index into sourceNames; that is how a bus change
    // on the emitter reaches the source.
    voice.sourceSlot = 0;
    emitter->voices.push_back(&voice);
    int32_t bus = QBAL_BusCreate();
    QBAL_EmitterSetBus(0, bus);
    EXPECT_EQ(FindSourceLocked(context, audio.sourceNames[0])->bus, BusManager()->FindBus(bus));
    EXPECT_EQ(QBAL_BusGetEmitterCount(bus), 1);
    EXPECT_EQ(QBAL_BusGetEmitterCount(BusManager()->GetMainBus()->GetId()), 0);
    const int32_t main = BusManager()->GetMainBus()->GetId();
    QBAL_BusDelete(main);  // the main bus stays
    QBAL_BusDelete(bus);
    EXPECT_EQ(FindSourceLocked(context, audio.sourceNames[0])->bus, BusManager()->GetMainBus());
    EXPECT_EQ(QBAL_BusGetEmitterCount(main), 1);
    int32_t listed[4] = {-1, -1, -1, -1};
    QBAL_BusGetEmitters(main, listed);
    EXPECT_EQ(listed[0], 0);
    int32_t on = -1;
    EXPECT_EQ(QBAL_EmitterGetBus(0, &on), 0);
    EXPECT_EQ(on, main);
    EXPECT_EQ(QBAL_EmitterGetBus(5, &on), 1);
    EXPECT_EQ(QBAL_EmitterSetBus(0, bus), 1);  // gone
    // The voice lives on this test's stack, so the emitter must drop its pointer before the body
    // ends and TearDown runs.
    emitter->voices.clear();
    audio.sourceNames.clear();
}

TEST_F(Buses, ClearingABusSendsItsEmittersHome) {
    int32_t bus = QBAL_BusCreate();
    QBAL_EmitterSetBus(0, bus);
    QBAL_BusClearEmitters(bus);
    EXPECT_EQ(emitter->bus, BusManager()->GetMainBus());
    EXPECT_EQ(QBAL_BusGetEmitterCount(bus), 0);
}

}  // namespace
}  // namespace qbaltest
