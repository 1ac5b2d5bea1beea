// Emitters, the listener and falloff rendered through the real mixer: the
// distance attenuation of every falloff model, panning that follows a moving
// emitter, emitter records reused with their defaults, the listener's maps
// and the emitter error.
#include "runtime/Files/Sound/AudioTestSupport.h"

#include "Code/VM_ExecException.h"
#include "Sound/Audio_Structs.h"

using namespace audiotest;

namespace {

// Gain each channel gets from a centred source. An emitter straight ahead is expected at this
// share of the sample's level on channel 0.
constexpr double kCentre = 0.70710678;
// Output frames per 60 Hz tick at 48 kHz: 48000 / 60.
constexpr int64_t kFramesPerTick = 800;

class AudioEmitters : public AudioGame {
protected:
    void SetUp() override {
        AudioGame::SetUp();
        Pack::Game game;
        // The RMS of a constant is the constant itself, so levels in these tests read as 0.5 times
        // gains, with no sine factor.
        game.sounds.push_back(WavSound("snd_level", 0, Tone(0, 0.5, 1.0)));  // a constant 0.5
        game.audioGroups = {{"audiogroup_default"}};
        ASSERT_TRUE(Start(game)) << Error();
    }
    // Loops, so that the voice outlasts whatever stretch a test measures. Returns the voice's
    // handle, which callers check against 400001 or pass to the stop call.
    int32_t PlayOn(int32_t emitter) {
        SoundPlayParams params;
        params.mode = 2;
        params.sound = 0;
        params.loop = true;
        params.emitter = emitter;
        return Audio_PlaySound(params);
    }
    // Only the end is clamped to the render's length; a stretch reaching past it comes back
    // shorter, so callers choose ticks that were really rendered.
    static std::vector<float> Ticks(const Render& r, int32_t channel, int64_t from, int64_t to) {
        return r.Channel(channel, from * kFramesPerTick, std::min(to * kFramesPerTick, r.Frames()));
    }
    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const QBZKCException& e) {
            return e.Message();
        }
        // Without an exception the text is empty, so a search for the expected message fails the
        // test.
        return "";
    }
};

// The distance 200 lies between reference and maximum, where clamping changes nothing, so the
// neighbouring models 1 and 2, 3 and 4, 5 and 6, 7 and 8 share one value. Inverse gives 100 / (100
// + (200 - 100)) = 0.5, linear 1 - 100 / 900 = 0.889, and models 7 and 8 scale 0.5 by (800 /
// 900)^0.2 to about 0.488.
TEST_F(AudioEmitters, EveryFalloffModelAttenuatesByDistance) {
    // Reference 100, maximum 1000, factor 1; an emitter straight ahead at 200.
    const struct {
        int32_t model;
        double at200;
    } cases[] = {
        {0, 1.0},
        {1, 0.5},
        {2, 0.5},
        {3, 1.0 - 100.0 / 900.0},
        {4, 1.0 - 100.0 / 900.0},
        {5, 0.5},
        {6, 0.5},
        {7, 0.5 * std::pow(800.0 / 900.0, 0.2)},
        {8, 0.5 * std::pow(800.0 / 900.0, 0.2)},
        {9, 1.0},  // unknown: no attenuation
    };
    const int32_t emitter = Audio_CreateEmitter();
    Audio_SetEmitterFalloff(emitter, 100.0f, 1000.0f, 1.0f);
    Audio_SetEmitterPosition(emitter, 0.0f, 0.0f, 200.0f);
    // Model 9 prints while the loop runs, so the capture has to span every case.
    testing::internal::CaptureStdout();
    for (const auto& c : cases) {
        Audio_SetFalloffModel(c.model);
        const int32_t voice = PlayOn(emitter);
        ASSERT_GE(voice, 400001) << c.model;
        // Nine ticks of sound and three after the stop make twelve per case, the stride used below
        // to find each case in the render.
        Frames(9);
        Audio_StopSound(voice);
        Frames(3);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // The comparison is exact: each message may appear once only, though the voice plays for nine
    // ticks under the unknown model, and the known models must print nothing.
    EXPECT_EQ(out, "Attempting to set audio falloff to unknown modelAudio falloff is an unknown model");
    Render r = Finish();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int64_t first = static_cast<int64_t>(i) * 12;
        // For model 1, the second case, this measures ticks 14 to 19 and expects 0.5 * 0.7071 *
        // 0.5 = 0.177.
        EXPECT_NEAR(Rms(Ticks(r, 0, first + 2, first + 7)), 0.5 * kCentre * cases[i].at200, 1e-3) << cases[i].model;
    }
}

TEST_F(AudioEmitters, InverseClampedIsHalfAtTwiceTheReferenceAndWholeWithinIt) {
    Audio_SetFalloffModel(2);
    const int32_t emitter = Audio_CreateEmitter();  // falloff 100 / 100000 / 1
    Audio_SetEmitterPosition(emitter, 0.0f, 0.0f, 200.0f);
    PlayOn(emitter);
    Frames(9);
    // 50 is nearer than the reference of 100. Unclamped, the formula would give 100 / (100 - 50) =
    // 2; clamped, the gain stays at 1.
    Audio_SetEmitterPosition(emitter, 0.0f, 0.0f, 50.0f);  // the voice follows at the next tick
    Frames(9);
    Render r = Finish();
    // Rendering runs up to two ticks behind the clock: each stretch keeps clear of the changes.
    EXPECT_NEAR(Rms(Ticks(r, 0, 2, 7)), 0.25 * kCentre, 1e-3);
    EXPECT_NEAR(Rms(Ticks(r, 0, 11, 16)), 0.5 * kCentre, 1e-3);
}

TEST_F(AudioEmitters, PanningFollowsAMovingEmitterAndItsGain) {
    const int32_t emitter = Audio_CreateEmitter();
    // Directly to one side at 300, beyond the default reference of 100. The full 0.5 expected
    // below also shows that no falloff applies until a model is set.
    Audio_SetEmitterPosition(emitter, 300.0f, 0.0f, 0.0f);
    PlayOn(emitter);
    Frames(9);
    Audio_SetEmitterPosition(emitter, -300.0f, 0.0f, 0.0f);
    Frames(9);
    Audio_SetEmitterGain(emitter, 0.5f);
    Frames(9);
    Render r = Finish();
    // The test does not fix which channel is which side; it asks for one loud and one silent, then
    // for the two to swap.
    const double firstA = Rms(Ticks(r, 0, 2, 7)), firstB = Rms(Ticks(r, 1, 2, 7));
    const double thenA = Rms(Ticks(r, 0, 11, 16)), thenB = Rms(Ticks(r, 1, 11, 16));
    // Wholly on one side, then wholly on the other.
    EXPECT_NEAR(std::max(firstA, firstB), 0.5, 1e-3);
    EXPECT_LT(std::min(firstA, firstB), 1e-3);
    EXPECT_NEAR(thenA, firstB, 1e-3);
    EXPECT_NEAR(thenB, firstA, 1e-3);
    EXPECT_NEAR(std::max(Rms(Ticks(r, 0, 20, 25)), Rms(Ticks(r, 1, 20, 25))), 0.25, 1e-3);
}

TEST_F(AudioEmitters, RecordsAreReusedWithTheirDefaultsAndMasks) {
    EXPECT_EQ(Audio_CreateEmitter(), 0);
    EXPECT_EQ(Audio_CreateEmitter(), 1);
    EXPECT_EQ(Audio_CreateEmitter(), 2);
    // Values unlike the defaults go in first, so that the checks after the reuse can tell a reset
    // record from an untouched one.
    Audio_SetEmitterFalloff(1, 5.0f, 6.0f, 7.0f);
    Audio_SetEmitterGain(1, -3.0f);
    // Negative gain is clamped to zero, while the large pitch below is kept as given.
    EXPECT_EQ(Audio_GetEmitterGain(1), 0.0f);
    Audio_SetEmitterPitch(1, 1000.0f);
    EXPECT_EQ(Audio_GetEmitterPitch(1), 1000.0f);
    Audio_SetEmitterPosition(1, 1.0f, 2.0f, 3.0f);
    Audio_FreeEmitter(1);
    EXPECT_FALSE(Audio_EmitterExists(1));
    int32_t highest = 0, length = 0;
    // With 1 freed, two emitters remain, but the highest index is still 2 and the table keeps its
    // length of 3.
    EXPECT_EQ(Audio_CountEmitters(&highest, &length), 2);
    EXPECT_EQ(highest, 2);
    EXPECT_EQ(length, 3);
    // A new emitter takes the listener mask in force when it is created, so this must come before
    // the create call.
    Audio_SetListenerMask(2);
    EXPECT_EQ(Audio_CreateEmitter(), 1);
    const qbal::AudioEmitter* reused = qbal::Audio_FindEmitter(1);
    EXPECT_EQ(reused->falloffReference, 100.0f);
    EXPECT_EQ(reused->falloffMaximum, 100000.0f);
    EXPECT_EQ(reused->falloffFactor, 1.0f);
    EXPECT_EQ(Audio_GetEmitterGain(1), 1.0f);
    EXPECT_EQ(Audio_GetEmitterPitch(1), 1.0f);
    float x = -1, y = -1, z = -1;
    Audio_GetEmitterPosition(1, &x, &y, &z);
    // The three start at -1, so a sum of zero shows that they were written.
    EXPECT_EQ(x + y + z, 0.0f);
    EXPECT_EQ(Audio_GetEmitterListenerMask(1), 2u);
    EXPECT_EQ(Audio_GetEmitterListenerMask(0), 1u);  // made before the change
}

TEST_F(AudioEmitters, UnknownEmittersRaiseTheEmitterError) {
    const std::string expected = "Audio emitter with index 3 does not exist!\n";
    testing::internal::CaptureStdout();
    EXPECT_NE(ErrorOf([] { Audio_SetEmitterPosition(3, 0, 0, 0); }).find(expected), std::string::npos);
    EXPECT_NE(ErrorOf([] { Audio_GetEmitterGain(3); }).find(expected), std::string::npos);
    EXPECT_NE(ErrorOf([] { Audio_FreeEmitter(-1); }).find("index -1 does"), std::string::npos);
    EXPECT_NE(ErrorOf([] { Audio_GetEmitterBus(3); }).find(expected), std::string::npos);
    EXPECT_NE(ErrorOf([] { Audio_SetEmitterBus(3, Audio_GetMainBus()); }).find(expected), std::string::npos);
    // Every id outside the table prints the warning before the error.
    std::string warnings;
    // Four of the calls above use index 3. The exact comparison also requires that freeing -1
    // prints no warning.
    for (int i = 0; i < 4; ++i) warnings += "Warning: Invalid audio emitter index (3)\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), warnings);
    EXPECT_FALSE(Audio_EmitterExists(-1));
    SoundPlayParams params;
    params.mode = 2;
    params.sound = 0;
    params.emitter = -1;
    testing::internal::CaptureStdout();
    // Playing on an unknown emitter does not raise the error: it prints a line and returns -1.
    EXPECT_EQ(Audio_PlaySound(params), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: No emitter found for index -1\n");
}

TEST_F(AudioEmitters, AnEndedVoiceLeavesItsEmitterBeforeItsEvent) {
    const int32_t emitter = Audio_CreateEmitter();
    SoundPlayParams params;
    params.mode = 2;
    params.sound = 0;
    params.emitter = emitter;
    const int32_t voice = Audio_PlaySound(params);
    const qbal::AudioEmitter* record = qbal::Audio_FindEmitter(emitter);
    ASSERT_EQ(record->voices.size(), 1u);
    EXPECT_NE(record->voices[0], nullptr);
    // The voice does not loop, so it ends by itself; the bound of 90 ticks keeps a lost event from
    // hanging the test.
    for (int i = 0; i < 90 && PendingEvents(80).empty(); ++i) Frames(1);
    ASSERT_EQ(PendingEvents(80).size(), 1u);
    EXPECT_EQ(MapNumber(PendingEvents(80)[0].map, "sound_id"), voice);
    // The slot is emptied rather than removed, so index 0 can still be read here.
    EXPECT_EQ(record->voices[0], nullptr);
}

TEST_F(AudioEmitters, TheListenerAndItsMaps) {
    Audio_SetListenerPosition(0, 1.0f, 2.0f, 3.0f);
    Audio_SetListenerPosition(1, 9.0f, 9.0f, 9.0f);  // only listener 0 exists
    Audio_SetListenerOrientation(0, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    const int32_t data = Audio_GetListenerData(0);
    // Still 1 rather than 9: the call for listener 1 changed nothing.
    EXPECT_EQ(MapNumber(data, "x"), 1.0);
    EXPECT_EQ(MapNumber(data, "z"), 3.0);
    EXPECT_EQ(MapNumber(data, "lookat_z"), 1.0);
    EXPECT_EQ(MapNumber(data, "up_y"), 1.0);
    EXPECT_EQ(MapNumber(data, "vx"), 0.0);
    EXPECT_EQ(Audio_GetListenerData(1), -1);
    const int32_t info = Audio_GetListenerInfo(0);
    EXPECT_EQ(MapText(info, "name"), "default");
    EXPECT_EQ(MapNumber(info, "mask"), 1.0);
    EXPECT_EQ(MapNumber(info, "index"), 0.0);
    EXPECT_EQ(Audio_GetListenerInfo(1), -1);
    EXPECT_EQ(Audio_GetListenerCount(), 1);
    Audio_SetMasterGain(0, -1.0f);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0);
    Audio_SetMasterGain(0, 0.5f);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.5);
    // An unknown listener reads as zero, not as listener 0's gain of 0.5.
    EXPECT_EQ(Audio_GetMasterGain(1), 0.0);
}

}  // namespace
