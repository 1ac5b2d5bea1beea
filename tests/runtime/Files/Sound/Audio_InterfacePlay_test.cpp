// Playing sounds rendered through the real mixer on the file device: levels,
// gain and its fades, pitch, loops, pause, soft and hard stops with their
// playback-ended events, voice stealing by priority, and the sound setters'
// limits.
#include "runtime/Files/Sound/AudioTestSupport.h"

using namespace audiotest;

namespace {

constexpr double kCentre = 0.70710678;  // a centred voice's share of each stereo channel
constexpr int64_t kFramesPerTick = 800;  // 48 kHz at 60 frames per second

class AudioPlay : public AudioGame {
protected:
    void SetUp() override {
        AudioGame::SetUp();
        Pack::Game game;
        game.sounds.push_back(WavSound("snd_level", 0, Tone(0, 0.5, 1.0)));    // 0: a constant 0.5
        game.sounds.push_back(WavSound("snd_tone", 0, Tone(480, 0.5, 1.0)));   // 1: 480 Hz
        game.sounds.push_back(WavSound("snd_short", 0, Tone(0, 0.5, 0.1)));   // 2: 0.1 s
        game.sounds.push_back(WavSound("snd_second", 0,
                                       MakeWav(44100, 2, 16, Constant(1000, 44100, 2))));  // 3: 176400 bytes
        game.audioGroups = {{"audiogroup_default"}};
        ASSERT_TRUE(Start(game)) << Error();
    }
    int32_t Play(int32_t sound, bool loop = false, double priority = 0.0) {
        SoundPlayParams params;
        params.sound = sound;
        params.loop = loop;
        params.priority = priority;
        return Audio_PlaySound(params);
    }
    // The render's first channel over the frames of ticks [from, to) counted from the first update.
    static std::vector<float> Ticks(const Render& r, int64_t from, int64_t to) {
        return r.Channel(0, from * kFramesPerTick, std::min(to * kFramesPerTick, r.Frames()));
    }
};

TEST_F(AudioPlay, LevelGainAndPitchReachTheRender) {
    const int32_t level = Play(0);
    ASSERT_GE(level, 400001);
    Frames(12);
    Audio_SetSoundGain(level, 0.5f, 0);
    Frames(12);
    Audio_StopSound(level);
    Frames(3);
    const int32_t tone = Play(1);
    Frames(12);
    Audio_SetSoundPitch(tone, 2.0f);
    Frames(12);
    Render r = Finish();
    ASSERT_EQ(r.rate, 48000);
    // Rendering runs up to two ticks behind the clock: each stretch keeps clear of the changes.
    EXPECT_NEAR(Rms(Ticks(r, 3, 9)), 0.5 * kCentre, 1e-3);
    EXPECT_NEAR(Rms(Ticks(r, 15, 21)), 0.25 * kCentre, 1e-3);
    EXPECT_NEAR(Frequency(Ticks(r, 30, 36), 48000), 480.0, 1.0);
    EXPECT_NEAR(Frequency(Ticks(r, 42, 48), 48000), 960.0, 2.0);
    // Both channels alike: a plain play is centred.
    EXPECT_NEAR(r.At(6 * kFramesPerTick, 0), r.At(6 * kFramesPerTick, 1), 1e-6);
}

TEST_F(AudioPlay, AGainFadeProgressesTickByTick) {
    const int32_t voice = Play(0, true);
    Frames(6);
    Audio_SetSoundGain(0, 0.0f, 1000);  // the sound's gain, over one second
    Frames(66);
    Render r = Finish();
    const double start = Rms(Ticks(r, 3, 5));
    const double half = Rms(Ticks(r, 35, 37));
    const double end = Rms(Ticks(r, 70, 72));
    EXPECT_NEAR(start, 0.5 * kCentre, 1e-3);
    EXPECT_NEAR(half / start, 0.5, 0.06);
    EXPECT_LT(end, 1e-3);
    (void)voice;
}

TEST_F(AudioPlay, ALoopPlaysOnAndAShortSoundEndsWithItsEvent) {
    const int32_t looping = Play(2, true);
    const int32_t once = Play(2);
    Frames(30);  // half a second: five times the sound's length
    EXPECT_TRUE(Audio_IsPlaying(looping));
    EXPECT_TRUE(Audio_GetSoundLoop(looping));
    EXPECT_FALSE(Audio_IsPlaying(once));
    std::vector<PostedEvent> ended = PendingEvents(80);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(MapNumber(ended[0].map, "sound_id"), once);
    EXPECT_EQ(MapNumber(ended[0].map, "asset_id"), 2.0);
    EXPECT_EQ(MapNumber(ended[0].map, "was_stopped"), 0.0);
    Render r = Finish();
    EXPECT_NEAR(Rms(Ticks(r, 18, 26)), 0.5 * kCentre, 1e-3);  // the loop alone
}

TEST_F(AudioPlay, PauseSilencesAndResumeGoesOn) {
    const int32_t voice = Play(0, true);
    Frames(9);
    Audio_PauseSound(voice);
    EXPECT_TRUE(Audio_IsPaused(voice));
    EXPECT_TRUE(Audio_IsPaused(0));
    Frames(9);
    Audio_ResumeSound(0);
    EXPECT_FALSE(Audio_IsPaused(voice));
    Frames(9);
    Render r = Finish();
    EXPECT_NEAR(Rms(Ticks(r, 2, 6)), 0.5 * kCentre, 1e-3);
    EXPECT_LT(Rms(Ticks(r, 11, 15)), 1e-6);
    EXPECT_NEAR(Rms(Ticks(r, 20, 24)), 0.5 * kCentre, 1e-3);
}

TEST_F(AudioPlay, ASoftStopSilencesAtOnceAndEndsTwoTicksLater) {
    const int32_t voice = Play(0, true);
    Frames(6);
    Audio_StopSound(0);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_FALSE(Audio_IsPlaying(0));
    Audio_StopSound(0);  // the countdown runs already
    Frames(1);
    qbal::AudioVoice* record = qbal::Audio().voices[0];
    EXPECT_TRUE(record->IsActive());
    Frames(1);
    EXPECT_FALSE(record->IsActive());
    std::vector<PostedEvent> ended = PendingEvents(80);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(MapNumber(ended[0].map, "sound_id"), voice);
    EXPECT_EQ(MapNumber(ended[0].map, "was_stopped"), 1.0);
    // The game's end stops hard at once.
    const int32_t second = Play(0, true);
    Audio_StopAll(true);
    EXPECT_FALSE(qbal::Audio_FindVoice(second));
    Frames(4);
    Render r = Finish();
    EXPECT_NEAR(Rms(Ticks(r, 1, 4)), 0.5 * kCentre, 1e-3);
    EXPECT_LT(Rms(Ticks(r, 8, 10)), 1e-6);  // silent from the stop on
}

TEST_F(AudioPlay, StealingTakesOnlyAStrictlyLowerPriority) {
    ::Audio_SetChannelCount(4);
    struct Case {
        std::vector<double> playing;
        double request;
        int32_t stolenSlot;  // -1: the play fails
    };
    const Case cases[] = {
        {{5, 5, 5, 5}, 5, -1},
        {{5, 5, 5, 5}, 6, 0},
        {{5, 3, 3, 7}, 4, 1},
        {{5, 3, 2, 7}, 4, 2},
        {{5, 3, 3, 7}, 3, -1},
    };
    for (const Case& c : cases) {
        Audio_StopAll(true);
        std::vector<int32_t> voices;
        for (double p : c.playing) voices.push_back(Play(0, true, p));
        for (int32_t v : voices) ASSERT_GE(v, 400001);
        const int32_t stolen = Play(1, true, c.request);
        if (c.stolenSlot < 0) {
            EXPECT_EQ(stolen, -1) << c.request;
            for (int32_t v : voices) EXPECT_TRUE(Audio_IsPlaying(v));
            continue;
        }
        ASSERT_GE(stolen, 400001) << c.request;
        EXPECT_EQ(qbal::Audio().voices[static_cast<size_t>(c.stolenSlot)]->voiceId, static_cast<uint32_t>(stolen));
        for (size_t i = 0; i < voices.size(); ++i)
            EXPECT_EQ(Audio_IsPlaying(voices[i]), static_cast<int32_t>(i) != c.stolenSlot) << c.request << " " << i;
    }
    // A soft-stopping voice is the first to be taken.
    Audio_StopAll(true);
    std::vector<int32_t> voices;
    for (int i = 0; i < 4; ++i) voices.push_back(Play(0, true, 9));
    Audio_StopSound(voices[2]);
    EXPECT_GE(Play(1, true, 0), 400001);
    EXPECT_EQ(qbal::Audio().voices[2]->soundId, 1u);
}

TEST_F(AudioPlay, SetterLimitsAndLengths) {
    const struct {
        float given, stored;
    } pitches[] = {{0.0f, 0.0039f}, {1000.0f, 256.0f}, {-2.0f, 0.0039f}, {1.5f, 1.5f}};
    for (const auto& p : pitches) {
        Audio_SetSoundPitch(1, p.given);
        EXPECT_FLOAT_EQ(Audio_GetSoundPitch(1), p.stored) << p.given;
    }
    // 176400 bytes of 16-bit stereo at 44100 Hz: one second, stored after the first query.
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(3), 1.0f);
    EXPECT_FLOAT_EQ(qbal::Audio().sounds[0][3]->length.load(), 1.0f);
    Audio_SetLoopEnd(3, -1.0);
    EXPECT_EQ(Audio_GetLoopEnd(3), 0.0);
    Audio_SetLoopStart(3, 1e9);
    EXPECT_EQ(Audio_GetLoopStart(3), 1.0);
    Audio_SetLoopStart(3, 0.0);
    Audio_SetLoopEnd(3, 0.5);
    Audio_SetLoopStart(3, 1e9);
    EXPECT_EQ(Audio_GetLoopStart(3), 0.5);
    Audio_SetTrackPosition(3, 0.25f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPosition(3), 0.25f);
    Audio_SetTrackPosition(3, 1.0f);  // at the length: nothing changes
    EXPECT_FLOAT_EQ(Audio_GetTrackPosition(3), 0.25f);
    testing::internal::CaptureStdout();
    Audio_SetTrackPosition(200000, 0.5f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: audio_sound_set_track_position not supported on sound queues.");
    Audio_SetSoundGain(0, -3.0f, 0);
    EXPECT_EQ(Audio_GetSoundGain(0), 0.0f);
    EXPECT_EQ(Audio_GetSoundListenerMask(0), 1u);
    // Unknown ids answer the neutral values.
    EXPECT_EQ(Audio_GetSoundGain(99), 0.0f);
    EXPECT_EQ(Audio_GetSoundPitch(499999), 1.0f);
    EXPECT_EQ(Audio_GetSoundLength(99), -1.0f);
    EXPECT_FALSE(Audio_SoundExists(99));
    EXPECT_TRUE(Audio_SoundExists(3));
}

// A sound's loop point reaches its voices as the sound stores it (clamped by
// the sound's other point), whatever the voice's own points are.
TEST_F(AudioPlay, ASoundsLoopPointReachesItsVoicesClampedAsTheSoundStoresIt) {
    using Setter = void (*)(int32_t, double);
    const struct {
        double soundStart, soundEnd;  // before the play
        Setter voiceSetter;           // then on the voice: this point to 0
        Setter soundSetter;           // then on the sound
        double given;
        double voiceStart, voiceEnd;
    } cases[] = {
        {0.0, 0.4, &Audio_SetLoopEnd, &Audio_SetLoopStart, 0.7, 0.4, 0.0},  // start limited by the sound's end
        {0.5, 0.0, &Audio_SetLoopStart, &Audio_SetLoopEnd, 0.2, 0.0, 0.5},  // end raised to the sound's start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        Audio_SetLoopStart(0, 0.0);
        Audio_SetLoopEnd(0, c.soundEnd);
        Audio_SetLoopStart(0, c.soundStart);
        const int32_t voice = Play(0, true);
        ASSERT_GE(voice, 400001);
        c.voiceSetter(voice, 0.0);
        c.soundSetter(0, c.given);
        EXPECT_DOUBLE_EQ(Audio_GetLoopStart(voice), c.voiceStart);
        EXPECT_DOUBLE_EQ(Audio_GetLoopEnd(voice), c.voiceEnd);
        Audio_StopSound(voice);
    }
}

TEST_F(AudioPlay, AVoiceStartsFromTheSoundsStartPositionOrItsOffset) {
    Audio_SetTrackPosition(1, 0.5f);
    const int32_t voice = Play(1);
    Frames(6);
    const float position = Audio_GetTrackPosition(voice);
    EXPECT_GT(position, 0.5f);
    EXPECT_LT(position, 0.5f + 0.1f);
    Audio_SetTrackPosition(voice, 0.1f);
    EXPECT_NEAR(Audio_GetTrackPosition(voice), 0.1, 1e-3);
}

}  // namespace

namespace {

TEST_F(AudioPlay, TheDebugSnapshotListsEverySourceWithItsBuffer) {
    Play(1);
    Frames(4);  // two blocks of the device rendered
    const std::vector<qbal::SourceDebugInfo> sources = Audio_GetSourceDebugInfo();
    ASSERT_EQ(sources.size(), 128u);
    EXPECT_EQ(sources[0].bufferName, "snd_tone");
    EXPECT_EQ(sources[0].state, 1);
    EXPECT_EQ(sources[0].gain, 65535);
    EXPECT_GT(sources[0].seconds, 0.0f);
    EXPECT_EQ(sources[1].bufferName, "none");
    EXPECT_EQ(sources[1].bufferId, -1);
    EXPECT_EQ(sources[1].state, 0);
}

}  // namespace
