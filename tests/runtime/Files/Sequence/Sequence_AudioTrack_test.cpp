// Audio tracks with audio on (the file device): a writer-made sequence whose
// audio-effect track drives its audio track's bus fades a constant tone from
// gain 1 to 0 across the sequence, and the render shows it; effect children
// fill the bus from slot 7 down, and a ninth raises the push and assign
// errors, leaving the slots as the eighth left them; a playing instance's
// audio track starts its sound at its keyframe, restarts it from the
// mirrored place when the head turns back, and stops it past the keyframe.
#include "runtime/Files/Sound/AudioTestSupport.h"

#include "Code/VM_ExecException.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Main.h"
#include "Sequence/Sequence_Track.h"
#include "Layer/Layer_Types.h"
#include "Sound/Audio_Interface.h"
#include "Sound/Audio_Structs.h"

#include <algorithm>

using namespace audiotest;

namespace {

constexpr int64_t kFramesPerTick = 800;  // 48 kHz at 60 frames a second

class SequenceAudio : public AudioGame {};

Pack::SeqChannel Param(int32_t channel, float value) {
    Pack::SeqChannel c;
    c.channel = channel;
    c.value = value;
    return c;
}

TEST_F(SequenceAudio, ABusTrackFadesTheBusAcrossTheSequence) {
    Pack::Game game;
    game.sounds.push_back(WavSound("snd_level", 0, Tone(0, 0.5, 2.0)));
    game.audioGroups = {{"audiogroup_default"}};
    Pack::Sequence s;
    s.name = "seq_fade";
    s.length = 60;
    Pack::SeqTrack audio;
    audio.type = "AudioTrack";
    audio.name = "audio";
    Pack::SeqTrack bus;
    bus.type = "AudioEffectTrack";
    bus.name = "audioEffect_bus";
    bus.subType = SEQ_PROP_AUDIO_BUS;
    bus.keyframes = {{0, 1, false, false, {Param(0, 0), Param(1, 1)}}, {60, 1, false, false, {Param(0, 0), Param(1, 0)}}};
    audio.children = {bus};
    s.tracks = {audio};
    game.sequences = {s};
    ASSERT_TRUE(Start(game)) << Error();
    CSequence* sequence = SequenceManager_GetSequence(0);
    ASSERT_NE(sequence, nullptr);
    auto* track = static_cast<SequenceAudioTrack*>(sequence->m_trackHead);
    SequenceEvalValues values;
    SequenceTrack_EvaluateChildren(track, &values, ~uint64_t{0}, 0, 60);
    ASSERT_NE(track->m_bus, nullptr);
    const int32_t emitter = Audio_CreateEmitter();
    Audio_SetEmitterBus(emitter, track->m_bus);
    SoundPlayParams play;
    play.mode = 2;
    play.sound = 0;
    play.loop = true;
    play.emitter = emitter;
    ASSERT_GE(Audio_PlaySound(play), 0);
    for (int32_t frame = 0; frame <= 60; ++frame) {
        SequenceTrack_EvaluateChildren(track, &values, ~uint64_t{0}, static_cast<float>(frame), 60);
        Frames(1);
    }
    EXPECT_EQ(track->m_bus->GetParams()[1], 0.0);
    const Render r = Finish();
    // The level of each tick against the first ticks' (gain 1). The render
    // runs a few ticks behind the frames, so the level of tick t lies between
    // the gains of frames t - 6 and t.
    const auto level = [&](int64_t tick) { return Rms(r.Channel(0, tick * kFramesPerTick, (tick + 1) * kFramesPerTick)); };
    double full = 0;
    for (int64_t tick = 1; tick <= 4; ++tick) full = std::max(full, level(tick));
    ASSERT_GT(full, 0.1);
    for (int64_t tick : {15, 30, 45}) {
        const double ratio = level(tick) / full;
        EXPECT_LE(ratio, 1 - (tick - 6) / 60.0 + 0.02) << "tick " << tick;
        EXPECT_GE(ratio, 1 - tick / 60.0 - 0.02) << "tick " << tick;
    }
    EXPECT_LT(level(r.Frames() / kFramesPerTick - 1) / full, 0.02);
}

TEST_F(SequenceAudio, EffectChildrenFillTheBusFromTheTopAndANinthRaisesTheErrors) {
    Pack::Game game;
    game.sounds.push_back(WavSound("snd_level", 0, Tone(0, 0.5, 0.1)));
    game.audioGroups = {{"audiogroup_default"}};
    ASSERT_TRUE(Start(game)) << Error();
    auto* audio = static_cast<SequenceAudioTrack*>(SequenceTrack_Create(SEQ_TRACK_AUDIO));
    std::vector<SequenceAudioEffectTrack*> effects;
    for (int32_t i = 0; i < 9; ++i) {
        auto* effect = static_cast<SequenceAudioEffectTrack*>(SequenceTrack_Create(SEQ_TRACK_AUDIOEFFECT));
        effect->m_subType = 44;  // reverb
        audio->AddChild(effect);
        effects.push_back(effect);
    }
    // The walk meets the last child first: it takes slot 7; the first child,
    // ninth to be met, finds the bus full.
    SequenceEvalValues values;
    std::string error;
    try {
        SequenceTrack_EvaluateChildren(audio, &values, ~uint64_t{0}, 0, 10);
    } catch (const QBZKCException& e) {
        error = e.Message();
    }
    EXPECT_EQ(error, "Failed to push effect to bus. Audio tracks cannot hold more than 8 audio effect tracks\n");
    for (int32_t slot = 0; slot < 8; ++slot)
        EXPECT_EQ(audio->m_bus->GetEffect(slot), effects[static_cast<size_t>(slot + 1)]->m_effect) << slot;
    ASSERT_NE(effects[0]->m_effect, nullptr);  // kept by its track, in no slot
    // Later evaluations drive it without a slot and raise nothing.
    EXPECT_NO_THROW(SequenceTrack_EvaluateChildren(audio, &values, ~uint64_t{0}, 1, 10));

    error.clear();
    try {
        audio->AssignEffects();
    } catch (const QBZKCException& e) {
        error = e.Message();
    }
    // The assignment walks from the list's last child (the file's first):
    // it takes slot 7, and the ninth met finds none.
    EXPECT_EQ(error, "Failed to assign effect to bus. Audio tracks cannot hold more than 8 audio effect tracks\n");
    for (int32_t slot = 0; slot < 8; ++slot)
        EXPECT_EQ(audio->m_bus->GetEffect(slot), effects[static_cast<size_t>(7 - slot)]->m_effect) << slot;

    // A bus whose slot 7 is taken: the push takes slot 6.
    auto* other = static_cast<SequenceAudioTrack*>(SequenceTrack_Create(SEQ_TRACK_AUDIO));
    ASSERT_TRUE(other->EnsureBus());
    other->m_bus->SetEffect(7, effects[1]->m_effect);
    other->PushEffect(effects[2]->m_effect);
    EXPECT_EQ(other->m_bus->GetEffect(6), effects[2]->m_effect);
}

// Two reverb children, the file's first a creation track: the walk meets the
// other first and sets the property's bit, yet the creation track still makes
// its effect and pushes it (slot 6) before its creation check skips it.
TEST_F(SequenceAudio, ACreationEffectTrackPushesItsEffectEvenWhenItsBitIsSet) {
    Pack::Game game;
    game.sounds.push_back(WavSound("snd_level", 0, Tone(0, 0.5, 0.1)));
    game.audioGroups = {{"audiogroup_default"}};
    ASSERT_TRUE(Start(game)) << Error();
    auto* audio = static_cast<SequenceAudioTrack*>(SequenceTrack_Create(SEQ_TRACK_AUDIO));
    auto* creation = static_cast<SequenceAudioEffectTrack*>(SequenceTrack_Create(SEQ_TRACK_AUDIOEFFECT));
    creation->m_subType = 44;  // reverb
    creation->m_isCreationTrack = true;
    auto* plain = static_cast<SequenceAudioEffectTrack*>(SequenceTrack_Create(SEQ_TRACK_AUDIOEFFECT));
    plain->m_subType = 44;
    audio->AddChild(creation);
    audio->AddChild(plain);
    SequenceEvalValues values;
    SequenceTrack_EvaluateChildren(audio, &values, ~uint64_t{0}, 0, 10);
    ASSERT_NE(audio->m_bus, nullptr);
    ASSERT_NE(plain->m_effect, nullptr);
    ASSERT_NE(creation->m_effect, nullptr);
    EXPECT_EQ(audio->m_bus->GetEffect(7), plain->m_effect);
    EXPECT_EQ(audio->m_bus->GetEffect(6), creation->m_effect);
}

// A gain effect's "gain" (channel 1, default 0.5) read before the track's
// only point: the default, or with interpolation the rise from (0, default);
// a point before frame 0 leaves no rise, so the default again.
TEST_F(SequenceAudio, AnEffectReadBeforeTheFirstPointGivesTheDefaultOrTheRiseFromZero) {
    Pack::Game game;
    game.sounds.push_back(WavSound("snd_level", 0, Tone(0, 0.5, 0.1)));
    game.audioGroups = {{"audiogroup_default"}};
    ASSERT_TRUE(Start(game)) << Error();
    const struct {
        float frame, head;
        int32_t interpolation;
        float value;
    } rows[] = {
        {10, 5, 0, 0.5f},   // no interpolation: the default
        {10, 5, 1, 0.7f},   // halfway from (0, 0.5) to (10, 0.9)
        {-5, -10, 1, 0.5f}, // the span from 0 is negative: t is 0
        {-5, -2, 1, 0.9f},  // past the point: its value
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "point at " << r.frame << " head " << r.head);
        auto* track = static_cast<SequenceAudioEffectTrack*>(SequenceTrack_Create(SEQ_TRACK_AUDIOEFFECT));
        track->m_subType = 38;  // gain
        track->m_interpolation = r.interpolation;
        track->m_effect = static_cast<AudioEffectStruct*>(Audio_CreateEffect(AUDIO_EFFECT_GAIN, nullptr));
        ASSERT_NE(track->m_effect, nullptr);
        auto* data = static_cast<SequenceAudioEffectKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_AUDIOEFFECT));
        data->m_channel = 1;
        data->m_value = 0.9f;
        KeyframeChannelMap map(1);
        map.Insert(1, data);
        track->GetOwnKeyframes()->AddKeyframe(false, false, std::move(map), r.frame, 1);
        float value = -1;
        ASSERT_TRUE(track->EvaluateChannel(1, &value, r.head, 100));
        EXPECT_FLOAT_EQ(value, r.value);
    }
}

TEST_F(SequenceAudio, AnInstancesAudioTrackStartsRestartsMirroredAndStops) {
    Pack::Game game;
    game.sounds.push_back(WavSound("snd_long", 0, Tone(440, 0.3, 40.0)));
    game.audioGroups = {{"audiogroup_default"}};
    ASSERT_TRUE(Start(game)) << Error();
    CSequence* sequence = SequenceAssets::CreateSequence();
    sequence->m_length = 60;
    sequence->m_playbackSpeed = 1;
    sequence->m_playbackSpeedType = 1;  // a frame a step; a sound second is a frame
    SequenceTrack* audio = SequenceTrack_Create(SEQ_TRACK_AUDIO);
    auto* data = static_cast<SequenceAudioKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_AUDIO));
    data->m_soundIndex = 0;
    data->m_playbackMode = 1;
    KeyframeChannelMap map(1);
    map.Insert(0, data);
    audio->GetOwnKeyframes()->AddKeyframe(false, false, std::move(map), 10, 20);
    sequence->AddTrack(audio);
    CSequenceInstance* instance = SequenceManager::NewInstance();
    instance->m_sequenceIndex = sequence->m_index;
    CLayerSequenceElement element;
    element.m_instanceIndex = instance->m_id;
    const auto step = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            SequenceManager::UpdateElement(nullptr, &element, 0);
            Frames(1);
        }
    };
    const auto state = [&] {
        SequenceAudioState out;
        instance->m_audio.ForEach([&](const SeqTrackPath&, SequenceAudioState& a) { out = a; });
        return out;
    };
    step(10);  // the head reaches the keyframe at 10
    ASSERT_GE(state().emitter, 0);
    const int32_t first = state().voice;
    ASSERT_GE(first, 0);
    EXPECT_NEAR(Audio_GetTrackPosition(first), 0.0, 0.1);
    step(4);  // head 14, the same voice plays on
    EXPECT_EQ(state().voice, first);
    instance->m_headDirection = -1;
    step(1);  // head 13 going back: a new voice from 10 + 20 - 1 - 13 = 16
    const int32_t second = state().voice;
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(state().startDirection, -1);
    EXPECT_NEAR(Audio_GetTrackPosition(second), 16.0, 0.1);
    instance->m_headDirection = 1;
    instance->m_headPosition = 31;
    step(1);
    EXPECT_EQ(state().voice, -1);
    SequenceManager::FreeInstance(instance);
    SequenceAssets::FreeSequence(sequence);
}

}  // namespace
