// The game step: alarm countdown, the order of its phases over instances made
// and destroyed during a phase, the stop on a room change, and which moments
// of a time line a step runs.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_MainConvert.h"
#include "Instance/Instance_Commands.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Run/Run_Draw.h"
#include "Run/Run_Step.h"
#include "TimeLine/TimeLine_Main.h"
#include "Variable/Variable_BuiltIn.h"
#include "support/TestValues.h"

#include <set>
#include <string>

namespace objtest {
namespace {

struct GameStep : World {
    // o_A: Alarm 0 runs A, Begin Step B, Step C, End Step D.
    void LoadStepper() {
        Pack::Object object;
        object.name = "o_A";
        object.events = {Event(EVENT_ALARM, 0, CodeA()), Event(EVENT_STEP, 1, CodeB()), Event(EVENT_STEP, 0, CodeC()),
                         Event(EVENT_STEP, 2, CodeD())};
        ASSERT_TRUE(LoadObjects({object}));
        ObjectLists();
    }
    // The log as "hook:id" words, ids relative to the first instance.
    std::string Trace(int32_t base) const {
        std::string out;
        for (const Ran& ran : m_log) {
            if (!out.empty()) out += ' ';
            out += static_cast<char>('A' + ran.hook);
            out += std::to_string(ran.self - base);
        }
        return out;
    }
};

TEST_F(GameStep, AnAlarmRunsAfterItsCountOfStepsAndThenStops) {
    LoadStepper();
    struct Case {
        int32_t set;
        int32_t runsInStep;  // 0: never
    } cases[] = {{1, 1}, {3, 3}, {0, 0}, {-1, 0}};
    std::vector<CInstance*> instances;
    for (const Case& c : cases) {
        instances.push_back(Place(0));
        instances.back()->SetAlarm(0, c.set);
    }
    std::vector<int32_t> ranIn(instances.size(), 0);
    for (int32_t step = 1; step <= 5; ++step) {
        m_log.clear();
        HandleAlarm();
        for (const Ran& ran : m_log)
            for (size_t i = 0; i < instances.size(); ++i)
                if (instances[i]->i_id == ran.self) {
                    EXPECT_EQ(ranIn[i], 0) << "alarm ran twice for case " << i;
                    ranIn[i] = step;
                }
    }
    for (size_t i = 0; i < instances.size(); ++i) {
        EXPECT_EQ(ranIn[i], cases[i].runsInStep) << "case " << i;
        EXPECT_EQ(instances[i]->GetAlarm(0), -1) << "case " << i;
    }
}

TEST_F(GameStep, PhasesRunInOrderAndNewcomersMissOnlyThePhaseThatMadeThem) {
    LoadStepper();
    CInstance* a = Place(0);
    CInstance* b = Place(0);
    const int32_t base = a->i_id;
    a->SetAlarm(0, 1);
    CInstance* made = nullptr;
    m_hooks[0] = [&](CInstance* self, CInstance*) {
        made = Place(0);
        made->SetAlarm(0, 0);  // would run if the phase reached it
        Destroy(b);            // later in the walk: skipped from now on
        Destroy(self);
    };
    Run_Update();
    EXPECT_EQ(Trace(base), "B0 B1 A0 C2 D2");
    // The housekeeping removed both destroyed instances.
    std::vector<CInstance*> left = InstancesOf(0);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], made);
    EXPECT_EQ(m_room->m_active.m_count, 1);
}

// The sweeps between phases skip their walk while nothing was destroyed since
// the last one; an instance destroyed by the destroy command in a later phase
// of a step, and in a later step, is still gone at that phase's end.
TEST_F(GameStep, AnInstanceDestroyedAfterQuietPhasesIsSweptAtItsPhaseEnd) {
    LoadStepper();
    CInstance* a = Place(0);
    CInstance* b = Place(0);
    CInstance* c = Place(0);
    int32_t step = 0;
    size_t leftAtEndStep = 0;
    m_hooks[2] = [&](CInstance* self, CInstance*) {
        if ((step == 1 && self == a) || (step == 2 && self == b)) Command_Destroy(self);
    };
    m_hooks[3] = [&](CInstance* self, CInstance*) {
        if (self == c) leftAtEndStep = InstancesOf(0).size();
    };
    step = 1;
    Run_Update();
    EXPECT_EQ(leftAtEndStep, 2u);
    EXPECT_EQ(InstancesOf(0), (std::vector<CInstance*>{b, c}));
    step = 2;
    Run_Update();
    EXPECT_EQ(leftAtEndStep, 1u);
    EXPECT_EQ(InstancesOf(0), (std::vector<CInstance*>{c}));
    EXPECT_EQ(m_room->m_active.m_count, 1);
}

TEST_F(GameStep, ARoomChangeStopsTheStepAfterThePhaseThatAskedForIt) {
    LoadStepper();
    CInstance* a = Place(0);
    a->SetAlarm(0, 1);
    m_hooks[1] = [](CInstance*, CInstance*) { NewRoom = 2; };
    Run_Update();
    EXPECT_EQ(Trace(a->i_id), "B0");
    EXPECT_EQ(a->GetAlarm(0), 1);  // the alarm phase did not run
    NewRoom = -1;
}

TEST_F(GameStep, ImageAnimationWrapsAndEndsTheAnimationEveryStepWithoutASprite) {
    Pack::Object object;
    object.name = "o_Anim";
    object.events = {Event(EVENT_OTHER, 7, CodeA())};
    ASSERT_TRUE(LoadObjects({object}));
    ObjectLists();
    CInstance* a = Place(0, 3.0f, 4.0f);
    a->i_imagespeed = 0.5f;
    a->i_hspeed = 2.0f;
    Run_Update();
    EXPECT_EQ(m_log.size(), 1u);
    EXPECT_EQ(a->i_xprevious, 3.0f);
    EXPECT_EQ(a->i_x, 5.0f);  // the motion phase
    EXPECT_EQ(a->i_y, 4.0f);
}

// Animation End goes only to objects whose event table has it, inherited
// ones included; the image of the others still advances.
TEST_F(GameStep, AnimationEndReachesInheritedEventsAndSkipsObjectsWithout) {
    Pack::Object parent;
    parent.name = "o_Parent";
    parent.events = {Event(EVENT_OTHER, 7, CodeA())};
    Pack::Object child;
    child.name = "o_Child";
    child.parent = 0;
    Pack::Object plain;
    plain.name = "o_Plain";
    plain.events = {Event(EVENT_STEP, 0, CodeB())};
    ASSERT_TRUE(LoadObjects({parent, child, plain}));
    ObjectLists();
    CInstance* c = Place(1);
    CInstance* p = Place(2);
    c->i_imagespeed = 0.25f;
    p->i_imagespeed = 0.25f;
    Run_Update();
    Run_Update();
    ASSERT_EQ(m_log.size(), 4u);
    int32_t animationEnds = 0;
    for (const Ran& ran : m_log) {
        if (ran.hook == 0) {
            EXPECT_EQ(ran.self, c->i_id);
            ++animationEnds;
        }
    }
    EXPECT_EQ(animationEnds, 2);
    EXPECT_EQ(p->i_imageindex, 0.5f);
    EXPECT_EQ(c->i_imageindex, 0.5f);
}

// Every live instance sits on exactly one layer, of the depth its own depth
// truncates to, and nothing else is on the layers.
void ExpectLayersFollowDepth(CRoom* room, const std::set<CInstance*>& live, int32_t step) {
    size_t onLayers = 0;
    int32_t previousDepth = INT32_MIN;
    for (CLayer* layer = room->m_pFirstLayer; layer; layer = layer->m_pNext) {
        EXPECT_LE(previousDepth, layer->m_depth) << "layers out of depth order, step " << step;
        previousDepth = layer->m_depth;
        for (CLayerElementBase* e = layer->m_pFirstElement; e; e = e->m_pNext) {
            if (e->m_type != LAYER_ELEMENT_INSTANCE) continue;
            CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
            ASSERT_TRUE(live.count(instance)) << "a deleted instance is on a layer, step " << step;
            EXPECT_EQ(layer->m_depth, Real_TruncateToInt32(instance->i_depth)) << instance->i_id << ", step " << step;
            EXPECT_EQ(instance->m_nLayerID, layer->m_id);
            ++onLayers;
        }
    }
    EXPECT_EQ(onLayers, live.size()) << "step " << step;
}

TEST_F(GameStep, DepthWrittenEveryStepMovesInstancesToTheirLayersAndDrawOrder) {
    Pack::Object object;
    object.name = "o_L";
    object.events = {Event(EVENT_STEP, 0, CodeA()), Event(EVENT_DRAW, 0, CodeB())};
    ASSERT_TRUE(LoadObjects({object}));
    ObjectLists();
    constexpr int32_t kCount = 60;
    std::set<CInstance*> live;
    int32_t base = 0;
    for (int32_t i = 0; i < kCount; ++i) {
        CInstance* instance = Place(0);
        if (i == 0) base = instance->i_id;
        instance->i_depth = static_cast<float>((i % 4) * 10);
        CLayerManager::AddInstanceByDepth(m_room, instance);
        live.insert(instance);
    }
    const int32_t depthSlot = Variable_BuiltIn_Find("depth");
    int32_t step = 0;
    auto writeDepth = [&](CInstance* self, double depth) {
        RValue value = testvalues::rv::Number(depth);
        ASSERT_TRUE(Variable_BuiltIn_Set(self, depthSlot, 0, &value));
    };
    m_hooks[0] = [&](CInstance* self, CInstance*) {
        const int32_t k = self->i_id - base;
        // Small moves (a lone instance's layer follows), large ones, a depth
        // written twice in one phase, and one far past any int.
        writeDepth(self, 1000.0);
        const double depth = k == 7 ? 1e30 : static_cast<double>((k * 37 + step * 53) % 400 - 200) + 0.5;
        writeDepth(self, depth);
        // Some are destroyed after their depth changed: the queue must drop them.
        if ((k + step) % 9 == 0) {
            Destroy(self);
            live.erase(self);
        }
    };
    std::vector<CInstance*> drawn;
    m_hooks[1] = [&](CInstance* self, CInstance*) { drawn.push_back(self); };
    for (step = 0; step < 8; ++step) {
        Run_Update();
        EXPECT_EQ(RelayerList.m_count, 0) << "step " << step;
        ExpectLayersFollowDepth(m_room, live, step);
        drawn.clear();
        Run_Draw();
        ASSERT_EQ(drawn.size(), live.size());
        for (size_t i = 1; i < drawn.size(); ++i) {
            // Higher layers draw first.
            EXPECT_GE(CLayerManager::GetLayerFromID(m_room, drawn[i - 1]->m_nLayerID)->m_depth,
                      CLayerManager::GetLayerFromID(m_room, drawn[i]->m_nLayerID)->m_depth)
                << "step " << step;
        }
    }
    // Instances queued and then deleted with their room's deactivated list,
    // or with the room, leave the queue.
    CInstance* asleep = *live.begin();
    asleep->Deactivate();
    UpdateActiveLists();
    writeDepth(asleep, -500.0);
    ASSERT_EQ(RelayerList.m_count, 1);
    m_room->DeleteDeactivatedInstances();
    live.erase(asleep);
    EXPECT_EQ(RelayerList.m_count, 0);
    writeDepth(*live.begin(), -500.0);
    m_room->DeleteActiveInstances();
    EXPECT_EQ(RelayerList.m_count, 0);
}

TEST(TimelineMoments, AStepRunsTheMomentsItsSpeedCrosses) {
    CTimeline timeline;
    for (int32_t step : {0, 5, 10}) timeline.AddMoment(step, -1);
    struct Case {
        float p, v, q;
        std::vector<int32_t> moments;
    } cases[] = {
        {0.0f, 1.0f, 0.0f, {0}},       // the first step runs the moment at 0
        {5.0f, 1.0f, 4.0f, {1}},       // the sixth the one at 5
        {4.0f, 2.0f, 2.0f, {1}},       // 4 <= 5 < 6
        {1.0f, 1.0f, 0.0f, {}},        // nothing between
        {0.0f, 11.0f, 0.0f, {0, 1, 2}},
        {7.0f, 0.0f, 2.0f, {1}},       // set by a script: the moments skipped over
        {10.0f, -1.0f, 11.0f, {}},     // backwards: last(p) down to above first(p + v)
        {10.0f, -6.0f, 11.0f, {2}},
        {12.0f, -12.0f, 13.0f, {2, 1}},
        {20.0f, 1.0f, 19.0f, {}},
    };
    for (const Case& c : cases) {
        int32_t out[3] = {-1, -1, -1};
        const int32_t n = Run_TimelineMoments(timeline, c.p, c.v, c.q, out);
        EXPECT_EQ(std::vector<int32_t>(out, out + n), c.moments) << c.p << " " << c.v << " " << c.q;
    }
    // A step a float cannot hold is compared whole: 16777218 + 1 reaches
    // the moment at 16777219.
    CTimeline far;
    far.AddMoment(16777219, -1);
    int32_t out[1] = {-1};
    EXPECT_EQ(Run_TimelineMoments(far, 16777218.0f, 1.0f, 16777217.0f, out), 1);
}

}  // namespace
}  // namespace objtest
