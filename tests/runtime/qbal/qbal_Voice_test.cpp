// The voice record: ids, what a start pushes to its source, the loop
// accessors, and the completion tracker's bookkeeping.
#include "runtime/qbal/QbalTestSupport.h"

namespace qbaltest {
namespace {

class Voices : public Mixer {
protected:
    AudioVoice* voice = nullptr;
    SoundAsset sound;
    void SetUp() override {
        Mixer::SetUp();
        Open();
        AudioSystem& audio = Audio();
        // The names need their room before the generate call writes two of them through the
        // pointer.
        audio.sourceNames.resize(2);
        qbalGenSources(2, audio.sourceNames.data());
        voice = Hook_New<AudioVoice>();
        // The voice uses the second source, so a mix-up of slot and position 0 would show; Src()
        // looks up the same slot.
        voice->sourceSlot = 1;
        sound.mixerBuffer = static_cast<int32_t>(Buffer(MakeWav(48000, 1, 16, Constant(16384, 48000))));
        // In seconds: half of the one-second buffer, which becomes frame 24000 at 48000 Hz.
        sound.loopEnd = 0.5;
    }
    // The voice and the source names go before the base fixture takes the mixer down.
    void TearDown() override {
        Hook_Delete(voice);
        Audio().sourceNames.clear();
        Mixer::TearDown();
    }
    MixerSource* Src() { return FindSourceLocked(context, Audio().sourceNames[1]); }
    // The values differ from one another and from the defaults the tests expect, so a field that
    // is swapped or not pushed shows up.
    PlayRequest Request(int32_t mode) {
        PlayRequest r;
        r.mode = mode;
        r.sound = &sound;
        r.soundId = 7;
        r.gain = 0.5f;
        r.pitch = 2.0f;
        r.loop = 1;
        r.x = 3, r.y = 4, r.z = 5;
        r.falloffReference = 10, r.falloffMaximum = 300, r.falloffFactor = 2;
        return r;
    }
};

TEST_F(Voices, IdsCountUpAndAreNeverReused) {
    // Takes an id from the counter that Start() also draws on, so the next two starts get first +
    // 1 and first + 2, even on the same voice.
    const uint32_t first = Voice_NextId();
    voice->Start(Request(0));
    EXPECT_EQ(voice->voiceId, first + 1);
    voice->Start(Request(0));
    EXPECT_EQ(voice->voiceId, first + 2);
    EXPECT_GT(first, static_cast<uint32_t>(kVoiceIdBase));
}

TEST_F(Voices, AStartPushesTheRequestToTheSource) {
    struct Case {
        int32_t mode;
        uint8_t relative;
        float x, maxDistance, reference;
    } cases[] = {{0, 1, 0, 100000.0f, 1.0f}, {1, 0, 3, 300, 10}};
    for (const Case& c : cases) {
        voice->Start(Request(c.mode));
        MixerSource* s = Src();
        EXPECT_EQ(s->relative, c.relative) << c.mode;
        EXPECT_FLOAT_EQ(s->position[0], c.x) << c.mode;
        EXPECT_FLOAT_EQ(s->maxDistance, c.maxDistance) << c.mode;
        EXPECT_FLOAT_EQ(s->referenceDistance, c.reference) << c.mode;
        EXPECT_FLOAT_EQ(s->gain, 0.5f);
        EXPECT_FLOAT_EQ(s->pitch, 2.0f);
        EXPECT_EQ(s->looping, 1);
        EXPECT_NE(s->buffer, nullptr);
        EXPECT_EQ(s->buffer->loopEnd, 24000u);
        EXPECT_EQ(s->bus, BusManager()->GetMainBus());
    }
    // A play queue never loops.
    PlayRequest queue = Request(0);
    // The id alone marks the request as a queue; it still asks for a loop, and the voice drops
    // that.
    queue.soundId = kQueueIdBase + 3;
    voice->Start(queue);
    EXPECT_EQ(voice->loop, 0);
}

TEST_F(Voices, AVoiceOnAnEmitterJoinsItsListAndPosition) {
    AudioEmitter emitter;
    // The emitter's position wins over the request's x of 3, and its falloff reference, left at
    // the default, over the request's 10.
    emitter.x = 7;
    emitter.vz = 2;
    emitter.bus = BusManager()->GetMainBus();
    PlayRequest r = Request(2);
    r.emitter = &emitter;
    voice->Start(r);
    ASSERT_EQ(emitter.voices.size(), 1u);
    EXPECT_EQ(emitter.voices[0], voice);
    EXPECT_FLOAT_EQ(Src()->position[0], 7.0f);
    EXPECT_FLOAT_EQ(Src()->velocity[2], 2.0f);
    EXPECT_FLOAT_EQ(Src()->referenceDistance, 100.0f);
}

TEST_F(Voices, LoopAccessorsActOnUsableVoicesOnly) {
    voice->Start(Request(0));
    EXPECT_FALSE(voice->IsLooping());  // not yet active
    // Ignored without an error while the voice is not active, so the loop start stays 0.
    voice->SetLoopStart(0.1);
    EXPECT_EQ(voice->loopStart, 0.0);
    voice->state.store(1);
    EXPECT_TRUE(voice->IsLooping());
    // A negative time is held at 0.
    voice->SetLoopEnd(-1.0);
    EXPECT_EQ(voice->GetLoopEnd(), 0.0);
    // The end must be set first, since the start is limited by the end in force: 0.5 becomes 0.25.
    voice->SetLoopEnd(0.25);
    voice->SetLoopStart(0.5);  // past the end: the end
    EXPECT_EQ(voice->GetLoopStart(), 0.25);
    voice->SetLoop(false);
    EXPECT_EQ(Src()->looping, 0);
    // A running countdown makes the voice unusable again: setters do nothing and getters answer 0,
    // although 0.25 was accepted before.
    voice->stopCountdown = 1;  // soft-stopping
    voice->SetLoop(true);
    EXPECT_EQ(Src()->looping, 0);
    EXPECT_EQ(voice->GetLoopStart(), 0.0);
}

TEST_F(Voices, TheTrackerReportsEachVoiceOnceInStartOrder) {
    VoiceCompletionTracker& tracker = *Audio().tracker;
    const uint32_t name = Audio().sourceNames[1];
    // Two voices wait on slot 1. Each finish report, which names the source and not the voice,
    // completes the oldest one still open.
    tracker.RegisterVoice(1, 400500, 1);
    tracker.RegisterVoice(1, 400501, 2);
    tracker.SourcesFinished(&name, 1);
    tracker.SourcesFinished(&name, 1);
    tracker.SourcesFinished(&name, 1);  // a third report: only two voices registered
    tracker.MarkStopped(1);             // already reported finished: no second entry
    // Moves the finished voices to where Audio_PopVoiceEnd() reads them; it returns 0 with a
    // record and 1 once there are none left.
    tracker.CollectFinished();
    VoiceEndRecord r;
    ASSERT_EQ(Audio_PopVoiceEnd(&r), 0);
    EXPECT_EQ(r.voiceId, 400500);
    ASSERT_EQ(Audio_PopVoiceEnd(&r), 0);
    EXPECT_EQ(r.voiceId, 400501);
    EXPECT_EQ(Audio_PopVoiceEnd(&r), 1);

    tracker.RegisterVoice(1, 400502, 3);
    // This voice has had no finish report, so the stop ends it and its record carries the stopped
    // flag.
    tracker.MarkStopped(1);
    tracker.CollectFinished();
    ASSERT_EQ(Audio_PopVoiceEnd(&r), 0);
    EXPECT_EQ(r.stopped, 1);

    tracker.RegisterVoice(0, 400503, 4);
    tracker.RegisterVoice(1, 400504, 5);
    // Ends the open voices of both slots as stopped, and their records can be popped without a
    // CollectFinished() call.
    tracker.FlushAll();
    std::vector<int32_t> flushed;
    while (Audio_PopVoiceEnd(&r) == 0) {
        flushed.push_back(r.voiceId);
        EXPECT_EQ(r.stopped, 1);
    }
    EXPECT_EQ(flushed, (std::vector<int32_t>{400503, 400504}));
}

}  // namespace
}  // namespace qbaltest
