// Sequence instances on a room's layer: the step's update advances the head
// by each playback mode (and stays finite for a sequence of length 0),
// graphic tracks place their nodes, nested sequences that name themselves
// or an outer one are entered once with one console line, and the messages
// and moments the head crosses reach the sequence's methods in order; an
// instance track's image speed picks the frame of its sprite's own sequence.
#include "runtime/Files/Function/Function_LayerTest.h"

#include "Room/Room_Layout.h"
#include "Code/Code_Function.h"
#include "Code/Code_Variable.h"
#include "Code/VM_ExecCompiled.h"
#include "Function/Function_Resource.h"
#include "Instance/Instance_Lookup.h"
#include "Instance/ScriptObject.h"
#include "Particle/Particle_Main.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Main.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Variable/Variable_BuiltIn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace layertest;
namespace RL = FormLayout::RoomLayer;


std::vector<std::string> g_calls;

// Records the broadcast's message (or "moment") for the order checks.
RValue& Record(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    std::string what = "moment";
    if (CDS_Map* map = DS_MapGet(g_EventDataMap)) {
        RValue key;
        RValue_InitString(&key, "message");
        if (CHashEntry* e = map->Find(&key)) what = QBGetString(1, &e->m_value, 0);
        RValue_Free(&key);
    }
    g_calls.push_back(what);
    return result;
}

RValue& RecordStep(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    g_calls.emplace_back("step");
    return result;
}

struct Playback : GameWorld {
    Pack::Game Game() override {
        Pack::Game game;
        game.header.roomOrder = {0};
        Pack::Room room;
        room.name = "rm_Play";
        Pack::RoomLayer assets;
        assets.name = "Assets";
        assets.id = 1;
        assets.type = RL::kAssets;
        room.layers = {assets};
        game.rooms = {room};
        return game;
    }
    void SetUp() override {
        GameWorld::SetUp();
        Function_ResourceSequence_Register();
        g_calls.clear();
    }
    void TearDown() override {
        SequenceManager::FreeAll();
        GameWorld::TearDown();
    }
    static CSequence* NewSequence(int32_t mode, float length, float speed = 1.0f) {
        CSequence* s = SequenceAssets::CreateSequence();
        s->m_loopmode = mode;
        s->m_length = length;
        s->m_playbackSpeed = speed;
        s->m_playbackSpeedType = 1;  // frames per step
        return s;
    }
    static void AddKey(SequenceTrack* track, SequenceKeyframeData* data, float frame, float length) {
        KeyframeChannelMap map(1);
        map.Insert(0, data);
        track->GetOwnKeyframes()->AddKeyframe(false, false, std::move(map), frame, length);
    }
    // A real track of two channels: one keyframe at 0 and one at `at`.
    static SequenceTrack* Position(float at, float x0, float y0, float x1, float y1) {
        auto* track = static_cast<SequenceParamTrack*>(SequenceTrack_Create(SEQ_TRACK_REAL));
        track->m_subType = SEQ_PROP_POSITION;
        track->m_interpolation = 1;
        for (auto [frame, x, y] : {std::tuple{0.0f, x0, y0}, std::tuple{at, x1, y1}}) {
            KeyframeChannelMap map(2);
            for (int32_t c = 0; c < 2; ++c) {
                auto* data = static_cast<SequenceRealKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_REAL));
                data->m_channel = c;
                data->m_value = c == 0 ? x : y;
                map.Insert(c, data);
            }
            track->GetOwnKeyframes()->AddKeyframe(false, false, std::move(map), frame, 1);
        }
        return track;
    }
    // A graphic track of one keyframe over [0, length) with one child track.
    static SequenceTrack* Graphic(float length, SequenceTrack* child) {
        SequenceTrack* graphic = SequenceTrack_Create(SEQ_TRACK_GRAPHIC);
        AddKey(graphic, SequenceKeyframeData_Create(SEQ_TRACK_GRAPHIC), 0, length);
        graphic->AddChild(child);
        return graphic;
    }
    static SequenceTrack* NestedTrack(const CSequence* nested, float length) {
        SequenceTrack* track = SequenceTrack_Create(SEQ_TRACK_SEQUENCE);
        auto* data = static_cast<SequenceSequenceKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_SEQUENCE));
        data->m_sequenceIndex = nested->m_index;
        AddKey(track, data, 0, length);
        return track;
    }
    static void SetMethod(CObjectBase* holder, const char* name, CompiledScriptFunction f) {
        RValue method;
        VM_MakeMethod(&method, f, nullptr);
        holder->SetVarValue(name, &method, 0);
        RValue_Free(&method);
    }
    int32_t Play(const CSequence* s) { return static_cast<int32_t>(N("layer_sequence_create", {"Assets", 0, 0, s->m_index})); }
    void Steps(int32_t n) {
        for (int32_t i = 0; i < n; ++i) SequenceManager::UpdateAll(Run_Room);
    }
    CSequenceInstance* InstanceOf(int32_t element) {
        auto* e = static_cast<CLayerSequenceElement*>(CLayerManager::GetElementFromID(Run_Room, element));
        return e ? SequenceManager::GetInstance(e->m_instanceIndex) : nullptr;
    }
};

TEST_F(Playback, EachModeMovesTheHeadAndReportsTheEnd) {
    const struct {
        int32_t mode;
        float length, speed, start, direction;
        int32_t steps;
        float head, headDirection;
        bool finished;
    } cases[] = {
        {0, 10, 3, 0, 1, 3, 9, 1, false},     // one-shot on its way
        {0, 10, 3, 0, 1, 4, 10, 1, true},     // one-shot reaches its end
        {0, 10, 3, 5, -1, 2, 0, -1, true},    // one-shot backwards to 0
        {1, 10, 3, 0, 1, 4, 2, 1, false},     // loop wraps past the end
        {1, 10, 3, 1, -1, 1, 8, -1, false},   // loop backwards past 0
        {2, 10, 3, 0, 1, 4, 8, -1, false},    // ping-pong turns at the end
        {2, 10, 3, 2, -1, 1, 1, 1, false},    // ping-pong turns at 0
        {0, 0, 3, 0, 1, 2, 0, 1, true},       // length 0 in every mode
        {1, 0, 3, 0, 1, 2, 0, 1, false},
        {2, 0, 3, 0, 1, 2, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " length " << c.length << " steps " << c.steps);
        const int32_t element = Play(NewSequence(c.mode, c.length, c.speed));
        R("layer_sequence_headpos", {element, c.start});
        R("layer_sequence_headdir", {element, c.direction});
        Steps(c.steps);
        EXPECT_FLOAT_EQ(static_cast<float>(N("layer_sequence_get_headpos", {element})), c.head);
        EXPECT_EQ(N("layer_sequence_get_headdir", {element}), c.headDirection);
        EXPECT_EQ(N("layer_sequence_is_finished", {element}), c.finished ? 1 : 0);
        R("layer_sequence_destroy", {element});
    }
}

TEST_F(Playback, PauseStopsTheHeadAndPlayRestartsAFinishedInstance) {
    const int32_t element = Play(NewSequence(0, 4, 1));
    Steps(2);
    R("layer_sequence_pause", {element});
    Steps(3);
    EXPECT_EQ(N("layer_sequence_get_headpos", {element}), 2);
    R("layer_sequence_play", {element});
    Steps(5);
    EXPECT_EQ(N("layer_sequence_is_finished", {element}), 1);
    R("layer_sequence_play", {element});
    EXPECT_EQ(N("layer_sequence_get_headpos", {element}), 0);
    Steps(1);
    EXPECT_EQ(N("layer_sequence_get_headpos", {element}), 1);
}

TEST_F(Playback, AGraphicTrackIsPlacedByItsPositionTrackUnderTheElement) {
    CSequence* s = NewSequence(0, 20, 1);
    s->AddTrack(Graphic(20, Position(10, 0, 0, 100, 50)));
    const int32_t element = static_cast<int32_t>(N("layer_sequence_create", {"Assets", 30, 40, s->m_index}));
    Steps(5);
    CSequenceInstance* instance = InstanceOf(element);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->m_root, nullptr);
    EXPECT_FLOAT_EQ(instance->m_root->m_values.posX, 50);
    EXPECT_FLOAT_EQ(instance->m_root->m_values.posY, 25);
    // The drawing's re-evaluation leaves the head where it was.
    SequenceManager::UpdateElement(Run_Room, static_cast<CLayerSequenceElement*>(
                                                 CLayerManager::GetElementFromID(Run_Room, element)), 1);
    EXPECT_EQ(N("layer_sequence_get_headpos", {element}), 5);
}

// The walk keeps the first child track it enters; a track added under a
// playing track is walked from the next step on.
TEST_F(Playback, ATrackAddedUnderAPlayingTrackIsWalkedFromTheNextStep) {
    CSequence* s = NewSequence(1, 20, 1);
    SequenceTrack* graphic = Graphic(20, Position(10, 0, 0, 100, 50));
    s->AddTrack(graphic);
    CSequenceInstance* instance = InstanceOf(Play(s));
    ASSERT_NE(instance, nullptr);
    Steps(3);
    ASSERT_NE(instance->m_root, nullptr);
    EXPECT_EQ(instance->m_root->m_firstChild, nullptr);
    SequenceTrack* inner = Graphic(20, Position(10, 0, 0, 10, 20));
    graphic->AddChild(inner);
    Steps(1);
    const SequenceEvalNode* child = instance->m_root->m_firstChild;
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->m_track, inner);
    EXPECT_FLOAT_EQ(child->m_values.posX, 4);
    EXPECT_FLOAT_EQ(child->m_values.posY, 8);
}

// A track made beforehand and put at the head of a playing sequence's own
// list (nothing else in the module changes) is walked at the next step, and
// the track it displaced keeps its values.
TEST_F(Playback, ATrackPutOnAPlayingSequencesListIsWalkedFromTheNextStep) {
    CSequence* s = NewSequence(1, 20, 1);
    SequenceTrack* first = Graphic(20, Position(10, 0, 0, 100, 50));
    s->AddTrack(first);
    SequenceTrack* later = Graphic(20, Position(10, 0, 0, 10, 20));
    CSequenceInstance* instance = InstanceOf(Play(s));
    ASSERT_NE(instance, nullptr);
    Steps(3);
    s->AddTrack(later);
    Steps(1);
    const SequenceEvalNode* root = instance->m_root;
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->m_next, nullptr);
    EXPECT_EQ(root->m_track, later);
    EXPECT_FLOAT_EQ(root->m_values.posX, 4);
    EXPECT_EQ(root->m_next->m_track, first);
    EXPECT_FLOAT_EQ(root->m_next->m_values.posX, 40);
    EXPECT_FLOAT_EQ(root->m_next->m_values.posY, 20);
}

// A step keeps a node whose child tracks hold their values, replays the
// segments it read while the head stays on them and reads the same channels
// again beyond them: every step's node equals a fresh evaluation at the
// head, bit for bit, through lines, flat pieces, steps, colours, wraps and
// turns, and its matrix (built when read) that of the general walk.
TEST_F(Playback, AKeptOrReplayedNodeEqualsAFreshEvaluation) {
    // A real or colour track of one property from (frame, value) keys.
    const auto track = [](int32_t type, int32_t property, int32_t interpolation, int32_t channels,
                          std::vector<std::pair<float, double>> keys) {
        auto* t = static_cast<SequenceParamTrack*>(SequenceTrack_Create(type));
        t->m_subType = property;
        t->m_interpolation = interpolation;
        for (auto [frame, value] : keys) {
            KeyframeChannelMap map(2);
            for (int32_t c = 0; c < channels; ++c) {
                SequenceKeyframeData* data = SequenceKeyframeData_Create(type);
                data->m_channel = c;
                if (type == SEQ_TRACK_COLOUR)
                    static_cast<SequenceColourKeyframeData*>(data)->m_colour = static_cast<uint32_t>(value);
                else
                    static_cast<SequenceRealKeyframeData*>(data)->m_value = static_cast<float>(value * (c + 1));
                map.Insert(c, data);
            }
            t->GetOwnKeyframes()->AddKeyframe(false, false, std::move(map), frame, 1);
        }
        return t;
    };
    const auto animated = [&] {
        SequenceTrack* graphic = SequenceTrack_Create(SEQ_TRACK_GRAPHIC);
        AddKey(graphic, SequenceKeyframeData_Create(SEQ_TRACK_GRAPHIC), 0, 30);
        graphic->AddChild(Position(10, 0, 5, 100, 50));
        graphic->AddChild(track(SEQ_TRACK_REAL, SEQ_PROP_ROTATION, 0, 1, {{0, 0}, {5, 45}, {20, 90}}));
        graphic->AddChild(track(SEQ_TRACK_REAL, SEQ_PROP_SCALE, 1, 2, {{0, 1}, {8, 2}, {16, 2}, {24, 0.5}}));
        graphic->AddChild(
            track(SEQ_TRACK_COLOUR, SEQ_PROP_BLEND_MULTIPLY, 1, 4, {{0, 0xFFFFFFFF}, {15, 0x80FF0000}}));
        return graphic;
    };
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        CSequence* s = NewSequence(mode, 30, 0.75f);
        SequenceTrack* graphic = animated();
        s->AddTrack(graphic);
        // The same beside a disabled track, which keeps its walk the general
        // one: its node's matrix is built at every step.
        CSequence* general = NewSequence(mode, 30, 0.75f);
        SequenceTrack* disabled = Graphic(30, Position(10, 0, 0, 1, 1));
        disabled->AddModifier(SEQ_MODIFIER_DISABLED, -1);
        general->AddTrack(disabled);
        general->AddTrack(animated());
        CSequenceInstance* instance = InstanceOf(Play(s));
        CSequenceInstance* reference = InstanceOf(Play(general));
        ASSERT_NE(instance, nullptr);
        ASSERT_NE(reference, nullptr);
        for (int32_t step = 0; step < 100; ++step) {
            Steps(1);
            ASSERT_NE(instance->m_root, nullptr);
            ASSERT_NE(reference->m_root, nullptr);
            const SequenceEvalValues& kept = instance->m_root->m_values;
            SequenceEvalValues fresh;
            SequenceEvalPlan plan;
            SequenceTrack_EvaluateChildren(graphic, &fresh, ~uint64_t{0}, instance->m_headPosition, 30, &plan);
            SCOPED_TRACE(testing::Message() << "head " << instance->m_headPosition);
            const float got[] = {kept.posX, kept.posY, kept.rotation, kept.scaleX, kept.scaleY,
                                 kept.colourMultiply[0], kept.colourMultiply[1], kept.colourMultiply[2],
                                 kept.colourMultiply[3]};
            const float want[] = {fresh.posX, fresh.posY, fresh.rotation, fresh.scaleX, fresh.scaleY,
                                  fresh.colourMultiply[0], fresh.colourMultiply[1], fresh.colourMultiply[2],
                                  fresh.colourMultiply[3]};
            instance->m_root->EnsureMatrix();
            for (int32_t i = 0; i < 16; ++i)
                ASSERT_EQ(kept.matrix[i], reference->m_root->m_values.matrix[i]) << "matrix " << i;
            for (size_t i = 0; i < std::size(got); ++i) ASSERT_EQ(got[i], want[i]) << "value " << i;
            ASSERT_EQ(kept.setMask, fresh.setMask);
            // The range where the values hold, as the walk's next steps read it.
            ASSERT_EQ(kept.stillFrom, fresh.stillFrom);
            ASSERT_EQ(kept.stillTo, fresh.stillTo);
        }
    }
}

TEST_F(Playback, ASequenceAlreadyOnThePathIsNotEnteredAgain) {
    CSequence* a = NewSequence(1, 10);
    CSequence* b = NewSequence(1, 10);
    a->AddTrack(NestedTrack(b, 10));
    b->AddTrack(NestedTrack(a, 10));  // b names a, its outer sequence
    CSequence* self = NewSequence(1, 10);
    self->AddTrack(NestedTrack(self, 10));
    Play(a);
    Play(self);
    Steps(3);
    // One line per instance, however many steps.
    size_t lines = 0;
    for (size_t at = g_console.find("not entered again"); at != std::string::npos;
         at = g_console.find("not entered again", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << g_console;
}

TEST_F(Playback, CrossedMessagesAndMomentsReachTheSequenceInStepOrder) {
    CSequence* s = NewSequence(1, 10, 4);
    KeyframeChannelMap map(1);
    auto* messages = static_cast<SequenceMessageEventKeyframeData*>(SequenceKeyframeData_Create(SEQ_KEYS_MESSAGE));
    messages->m_events = {"one", "two", "three"};
    map.Insert(0, messages);
    s->m_messageEventKeyframes->AddKeyframe(false, false, std::move(map), 9, 1);
    KeyframeChannelMap moments(1);
    auto* moment = static_cast<SequenceMomentKeyframeData*>(SequenceKeyframeData_Create(SEQ_KEYS_MOMENT));
    SetMethod(moment, "event", Record);
    moments.Insert(0, moment);
    s->m_momentKeyframes->AddKeyframe(false, false, std::move(moments), 1, 1);
    SetMethod(s, "event_broadcast_message", Record);
    SetMethod(s, "event_step", RecordStep);
    Play(s);
    for (int32_t step = 0; step < 3; ++step) {
        SequenceManager::UpdateAll(Run_Room);
        SequenceManager::DispatchEvent(Run_Room, EVENT_STEP, 0);
    }
    // 0 -> 4 crosses the moment at 1; 4 -> 8 nothing; 8 -> 2 wraps past the
    // messages at 9 and the moment at 1 again.
    const std::vector<std::string> expected = {"moment", "step", "step", "one", "two", "three", "moment", "step"};
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(g_EventDataMap, -1);
}

TEST_F(Playback, SequenceBuiltinsAnswerAsRows) {
    CSequence* loaded = NewSequence(0, 10);
    loaded->m_fromDataFile = true;
    loaded->m_name = "seq_loaded";
    loaded->m_named = true;
    CSequence* objects = NewSequence(0, 10);
    for (int32_t i = 0; i < 2; ++i) {
        SequenceTrack* track = SequenceTrack_Create(SEQ_TRACK_INSTANCE);
        auto* data = static_cast<SequenceInstanceKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_INSTANCE));
        data->m_objectIndex = 0;
        AddKey(track, data, 0, 5);
        objects->AddTrack(track);
    }
    objects->AddTrack(NestedTrack(objects, 5));  // itself: entered once
    // Graphic tracks holding an instance keyframe and a sequence keyframe
    // (as a script can put them) name no object and enter no sequence.
    SequenceTrack* misplaced = SequenceTrack_Create(SEQ_TRACK_GRAPHIC);
    auto* stray = static_cast<SequenceInstanceKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_INSTANCE));
    stray->m_objectIndex = 0;
    AddKey(misplaced, stray, 0, 5);
    loaded->AddTrack(misplaced);
    SequenceTrack* entering = SequenceTrack_Create(SEQ_TRACK_GRAPHIC);
    auto* nested = static_cast<SequenceSequenceKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_SEQUENCE));
    nested->m_sequenceIndex = objects->m_index;
    AddKey(entering, nested, 0, 5);
    loaded->AddTrack(entering);
    CSequence* doomed = NewSequence(0, 10);
    const int32_t element = Play(doomed);
    const A instance = A::Kind(KIND_OBJECT, reinterpret_cast<intptr_t>(InstanceOf(element)));
    const A doomedStruct = A::Kind(KIND_OBJECT, reinterpret_cast<intptr_t>(static_cast<CObjectBase*>(doomed)));
    const struct {
        const char* call;
        std::vector<A> args;
        std::string result;
    } rows[] = {
        {"sequence_create", {}, "object"},
        {"sequence_get", {"seq_loaded"}, "object"},
        {"sequence_get", {}, "error: sequence_get() - requires a sequence ID"},
        {"sequence_get", {99}, "error: sequence_get argument 1 invalid reference to (sequence) - requested 99 max is 4"},
        {"sequence_exists", {loaded->m_index}, "1"},
        {"sequence_exists", {99}, "0"},
        {"sequence_exists", {"seq_loaded"}, "error: sequence_exists argument 1 incorrect type (string) expecting a Number (QBGI32)"},
        {"sequence_exists", {}, "error: sequence_exists() - requires a sequence ID or struct"},
        {"sequence_destroy", {loaded->m_index}, "error: sequence_destroy() - can't delete a sequence created in the IDE"},
        {"sequence_exists", {loaded->m_index}, "1"},
        {"sequence_destroy", {}, "error: sequence_destroy() - requires a sequence ID or object"},
        {"sequence_destroy", {instance}, "error: sequence_destroy() - specified sequence not valid"},
        {"sequence_keyframe_new", {12}, "error: Unsupported keyframe type"},
        {"sequence_keyframe_new", {1}, "object"},
        {"sequence_keyframe_new", {}, "error: sequencekeyframe_new() - requires a type parameter"},
        {"sequence_keyframedata_new", {19}, "error: Unsupported keyframe type"},
        {"sequence_keyframedata_new", {}, "error: sequencekeyframedata_new() - requires a type parameter"},
        {"sequence_track_new", {15}, "error: Unsupported track type"},
        {"sequence_track_new", {3}, "object"},
        {"sequence_track_new", {}, "error: sequencetrack_new() - requires a type parameter"},
        {"sequence_get_objects", {objects->m_index}, "[kind 15]"},  // one object reference,
        {"sequence_get_objects", {loaded->m_index}, "[]"},
        {"sequence_get_objects", {}, "error: sequence_get_objects() - wrong number of arguments"},
        {"sequence_instance_override_object", {instance, 0}, "error: sequence_instance_override_object() - wrong number of arguments"},
        {"sequence_instance_override_object", {doomedStruct, 0, 1},
         "error: sequence_instance_override_object() - specified sequence instance is not valid"},
        {"sequence_destroy", {doomedStruct}, "-1"},
        {"sequence_exists", {doomedStruct}, "0"},
        {"sequence_instance_override_object", {instance, 0, 1}, "-1"},
    };
    for (const auto& r : rows) EXPECT_EQ(R(r.call, r.args), r.result) << r.call;
    testbuiltins::Result listed = Call("sequence_get_objects", {objects->m_index});
    ASSERT_EQ(KindOf(listed.v), KIND_ARRAY);
    EXPECT_EQ(listed.v.pArray->m_pArray[0].v64, RefType_Encode(REFTYPE_OBJECT, 0));
}

TEST_F(Playback, AParticleTracksBurstEmitterBurstsAgainWhenTheInstanceWraps) {
    CSequence* s = NewSequence(1, 4);
    SequenceTrack* track = SequenceTrack_Create(SEQ_TRACK_PARTICLE);
    AddKey(track, SequenceKeyframeData_Create(SEQ_TRACK_PARTICLE), 0, 4);
    s->AddTrack(track);
    const int32_t element = Play(s);
    CSequenceInstance* instance = InstanceOf(element);
    ASSERT_NE(instance, nullptr);
    // The system the drawing would create, with one burst emitter of long-lived particles.
    const int32_t system = ParticleSystem_New(-1, false, nullptr);
    ParticleSystem_SetAutoUpdate(system, false);
    const int32_t type = ParticleType_Create();
    ParticleType_SetLife(type, 1000, 1000);
    const int32_t emitter = ParticleEmitter_Create(system);
    ParticleEmitter_SetRegion(system, emitter, 0, 10, 0, 10, 0, 0);
    ParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    e->mode = 1;
    e->type = type;
    e->number = 5;
    instance->m_particles.Insert(track->m_id, system);
    // Head 0 -> 3 does not wrap; the step to 4 wraps to 0 and the next wrap
    // is four steps on.
    const struct {
        int32_t steps, particles;
    } rows[] = {{3, 0}, {1, 5}, {3, 5}, {1, 10}};
    for (const auto& r : rows) {
        Steps(r.steps);
        EXPECT_EQ(ParticleSystem_CountParticles(system), r.particles) << "head " << N("layer_sequence_get_headpos", {element});
    }
    ParticleType_Destroy(type);
}

// A world with an object whose Create event runs hook A.
struct CreatingObjects : Playback {
    Pack::Game Game() override {
        Pack::Game game = Playback::Game();
        Pack::Object maker;
        maker.name = "o_maker";
        maker.events = {objtest::Event(EVENT_CREATE, 0, objtest::CodeA())};
        game.objects = {maker};
        return game;
    }
};

// The first instance a keyframe makes replaces, in its Create event, the
// channels of that keyframe and of the nested sequence's keyframe above it
// (as the keyframes' `channels` setter does): the setup goes on with the
// data the keyframes held when it reached them and makes both instances.
TEST_F(CreatingObjects, ACreateEventThatReplacesTheKeyframesChannelsLeavesTheSetupWhole) {
    CSequence* inner = NewSequence(0, 10);
    SequenceTrack* track = SequenceTrack_Create(SEQ_TRACK_INSTANCE);
    KeyframeChannelMap map(2);
    for (int32_t c = 0; c < 2; ++c) {
        auto* data = static_cast<SequenceInstanceKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_INSTANCE));
        data->m_channel = c;
        data->m_objectIndex = 0;
        map.Insert(c, data);
    }
    track->GetOwnKeyframes()->AddKeyframe(false, false, std::move(map), 0, 10);
    inner->AddTrack(track);
    CSequence* outer = NewSequence(0, 10);
    SequenceTrack* nesting = NestedTrack(inner, 10);
    outer->AddTrack(nesting);
    int32_t created = 0;
    m_hooks[0] = [&](CInstance*, CInstance*) {
        if (created++ > 0) return;
        for (SequenceTrack* t : {track, nesting}) {
            SequenceKeyframe* key = t->GetOwnKeyframes()->At(0);
            key->m_channels = KeyframeChannelMap(1);
            key->Touch();
        }
    };
    CSequenceInstance* instance = InstanceOf(Play(outer));
    ASSERT_NE(instance, nullptr);
    Steps(1);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(InstancesOf(0).size(), 2u);
    EXPECT_EQ(instance->m_instances.Count(), 2);
}

// A world with one object and one sprite of four frames that plays through
// its own looping frame sequence of length 4 (image i on [i, i + 1)).
struct InstanceFrames : Playback {
    Pack::Game Game() override {
        Pack::Game game = Playback::Game();
        Pack::Object plain;
        plain.name = "o_plain";
        game.objects = {plain};
        game.textures.resize(1);
        game.pageEntries.resize(4);
        Pack::Sprite sprite;
        sprite.name = "spr_frames";
        sprite.frames = {0, 1, 2, 3};
        Pack::Sequence frames;
        frames.loopMode = SEQ_PLAY_LOOP;
        frames.length = 4;
        frames.playbackSpeed = 1;
        frames.playbackSpeedType = 0;
        Pack::SeqTrack track;
        track.type = "SpriteFramesTrack";
        track.name = "frames";
        for (int32_t i = 0; i < 4; ++i) {
            Pack::SeqChannel c;
            c.index = i;
            track.keyframes.push_back({static_cast<float>(i), 1, false, false, {c}});
        }
        frames.tracks = {track};
        sprite.sequence = {frames};
        game.sprites = {sprite};
        return game;
    }
    // The layer world reads no sprites: this one reads its sprite chunk too.
    void SetUp() override {
        Playback::SetUp();
        const std::vector<uint8_t> bytes = formtest::Write(Game());
        const uint32_t body = formtest::ChunkBody(bytes, FormLayout::Tag::SPRT);
        ASSERT_TRUE(Sprite_Load(m_image->data() + body, formtest::ReadU32(bytes, body - 4), m_image->data()))
            << GameFile_GetError();
    }
    void TearDown() override {
        Playback::TearDown();
        Sprite_Free();
    }
};

// An instance track whose image speed a child track drives at 2: the bound
// instance's sprite shows the frame of its own sequence that the advanced
// frames (twice the head) reach, wrapped by that sequence's loop.
TEST_F(InstanceFrames, AnInstanceTracksImageSpeedPicksTheFrameOfTheSpritesSequence) {
    CSequence* s = NewSequence(0, 20, 1);
    SequenceTrack* track = SequenceTrack_Create(SEQ_TRACK_INSTANCE);
    auto* data = static_cast<SequenceInstanceKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_INSTANCE));
    data->m_objectIndex = 0;
    AddKey(track, data, 0, 20);
    auto* speed = static_cast<SequenceParamTrack*>(SequenceTrack_Create(SEQ_TRACK_REAL));
    speed->m_subType = SEQ_PROP_IMAGE_SPEED;
    auto* two = static_cast<SequenceRealKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_REAL));
    two->m_channel = 0;
    two->m_value = 2;
    AddKey(speed, two, 0, 20);
    track->AddChild(speed);
    s->AddTrack(track);
    const int32_t element = Play(s);
    Steps(1);
    CSequenceInstance* instance = InstanceOf(element);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->m_root, nullptr);
    CInstance* bound = Instance_FindById(instance->m_root->m_values.instanceId);
    ASSERT_NE(bound, nullptr);
    bound->i_spriteindex = 0;
    ASSERT_NE(Sprite_Data(0)->m_pSequence, nullptr);
    const struct {
        float head, image;
    } rows[] = {{2, 0}, {3, 2}, {4, 0}};
    for (const auto& r : rows) {
        Steps(1);
        ASSERT_EQ(N("layer_sequence_get_headpos", {element}), r.head);
        EXPECT_FLOAT_EQ(bound->i_imagespeed, 2) << "head " << r.head;
        EXPECT_FLOAT_EQ(bound->i_imageindex, r.image) << "head " << r.head;
    }
}

// Records a broadcast's message as the handler reads it (a text or a
// number), or a moment's call.
RValue& RecordMessageKind(CInstance*, CInstance*, RValue& result, int32_t, RValue**) {
    CDS_Map* map = DS_MapGet(g_EventDataMap);
    if (!map) {
        g_calls.emplace_back("moment");
        return result;
    }
    RValue key;
    RValue_InitString(&key, "message");
    CHashEntry* e = map->Find(&key);
    RValue_Free(&key);
    if (!e)
        g_calls.emplace_back("no message");
    else if (KindOf(e->m_value) == KIND_STRING)
        g_calls.emplace_back(QBGetString(1, &e->m_value, 0));
    else
        g_calls.push_back("number " + std::to_string(static_cast<int>(e->m_value.val)));
    return result;
}

// The same as the built-in that stands in for the moment's function.
void RecordMessageKindBuiltin(RValue& result, CInstance* self, CInstance* other, int, RValue*) {
    RecordMessageKind(self, other, result, 0, nullptr);
}

// A looping sequence read from the data file: messages at 9 (the second
// text left out of the file) and a moment at 1 naming a built-in the test
// replaces with a recorder while it runs.
struct FileEvents : Playback {
    Pack::Game Game() override {
        Pack::Game game = Playback::Game();
        Pack::Sequence s;
        s.name = "seq_events";
        s.loopMode = 1;
        s.length = 10;
        s.playbackSpeed = 4;
        s.playbackSpeedType = 1;
        Pack::SeqChannel texts;
        texts.messages = {"kept", "zk_left_out"};
        s.messages = {{9, 1, false, false, {texts}}};
        Pack::SeqChannel moment;
        moment.function = kMomentFunction;
        s.moments = {{1, 1, false, false, {moment}}};
        game.sequences = {s};
        return game;
    }
    void SetUp() override {
        Playback::SetUp();
        int id = -1;
        ASSERT_TRUE(FindFunctionId(kMomentFunction, &id));
        const char* name = nullptr;
        int args = 0;
        GetBuiltinFunction(id, &name, &m_builtin, &args);
        ReplaceBuiltinFunction(kMomentFunction, &RecordMessageKindBuiltin);
    }
    void TearDown() override {
        if (m_builtin) ReplaceBuiltinFunction(kMomentFunction, m_builtin);
        Playback::TearDown();
    }
    // Reads the sequence chunk, with the second message text's offset set to
    // 0 (a text the file leaves out), and binds the functions.
    CSequence* LoadSequence() {
        std::vector<uint8_t> bytes = formtest::Write(Game());
        const uint32_t body = formtest::ChunkBody(bytes, FormLayout::Tag::SEQN);
        const std::string text = "zk_left_out";
        const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
        EXPECT_NE(at, bytes.end());
        const uint32_t offset = static_cast<uint32_t>(at - bytes.begin());
        uint8_t* image = m_image->data();
        bool cleared = false;
        for (uint32_t i = body; i + 4 <= bytes.size(); i += 4) {
            if (formtest::ReadU32(bytes, i) != offset) continue;
            std::memset(image + i, 0, 4);
            cleared = true;
            break;
        }
        EXPECT_TRUE(cleared);
        EXPECT_TRUE(Sequence_Load(image + body, formtest::ReadU32(bytes, body - 4), image)) << GameFile_GetError();
        EXPECT_TRUE(Sequence_Prepare());
        return SequenceManager_GetSequence(0);
    }
    static constexpr const char* kMomentFunction = "sequence_exists";
    BuiltinFunction m_builtin = nullptr;
};

// The name "event" is known before the data file's moments are bound: the
// moment still fires, a script reads its method from `event`, and the text
// the file left out is broadcast as the number 0.
TEST_F(FileEvents, AFileMomentFiresThroughItsEventMemberAndAMissingTextIsBroadcastAsZero) {
    Variable_GetOrAddSlot(nullptr, "event");
    CSequence* s = LoadSequence();
    ASSERT_NE(s, nullptr);
    SequenceKeyframeStore* moments = s->m_momentKeyframes;
    ASSERT_EQ(moments->GetKeyframeCount(), 1);
    CObjectBase* data = moments->At(0)->FirstChannel();
    const RValue* event = data->GetVarForRead(Variable_GetOrAddSlot(nullptr, "event"));
    EXPECT_EQ(KindOf(*event), KIND_OBJECT);
    if (KindOf(*event) == KIND_OBJECT) { EXPECT_TRUE(JS_IsFunctionObject(event->pObj)); }
    SetMethod(s, "event_broadcast_message", RecordMessageKind);
    Play(s);
    Steps(3);
    // 0 -> 4 crosses the moment; 8 -> 2 wraps past the messages and the
    // moment again.
    const std::vector<std::string> expected = {"moment", "kept", "number 0", "moment"};
    EXPECT_EQ(g_calls, expected);
}

}  // namespace
