// The game step: alarm countdown, the order of its phases over instances made
// and destroyed during a phase, the stop on a room change, and which moments
// of a time line a step runs.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Run/Run_Step.h"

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

TEST(TimelineMoments, AStepRunsTheMomentsItsSpeedCrosses) {
    const int32_t steps[] = {0, 5, 10};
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
        const int32_t n = Run_TimelineMoments(steps, 3, c.p, c.v, c.q, out);
        EXPECT_EQ(std::vector<int32_t>(out, out + n), c.moments) << c.p << " " << c.v << " " << c.q;
    }
}

}  // namespace
}  // namespace objtest
