// Time lines run by the game step's time-line phase on a file the packing
// tool wrote: moments in order, looping, backwards, a time line built with
// timeline_moment_add_script (a script with nothing to run among them), and
// moments that clear or delete their own time line while they run.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_Function.h"
#include "Function/Function_Resource.h"
#include "Instance/Instance_Types.h"
#include "MemoryManager.h"
#include "Run/Run_Step.h"
#include "Runner/Runner_FormCompiled.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine_Main.h"

#include <string>

namespace objtest {
namespace {

struct TimelineRun : World {
    void SetUp() override {
        World::SetUp();
        TimeLine_ResetAll();
        Pack::Game game;
        Pack::Object mover;
        mover.name = "o_Mover";
        game.objects = {mover};
        Pack::Timeline t;
        t.name = "tl_file";
        t.moments = {{0, CodeA(), true}, {2, CodeB(), true}, {4, CodeC(), true}};
        game.timelines = {t};
        m_bytes = formtest::Write(game);
        m_image = std::make_unique<formtest::ExactImage>(m_bytes);
        ASSERT_TRUE(LoadGameHeader(m_image->data(), m_image->size()));
        const uint32_t objects = formtest::ChunkBody(m_bytes, FormLayout::Tag::OBJT);
        ASSERT_TRUE(Object_Load(m_image->data() + objects, formtest::ReadU32(m_bytes, objects - 4), m_image->data()));
        LoadTimelines();
        ObjectLists();
        m_self = Place(0);
    }
    void TearDown() override {
        TimeLine_ResetAll();
        World::TearDown();
    }
    void LoadTimelines() {
        const uint32_t body = formtest::ChunkBody(m_bytes, FormLayout::Tag::TMLN);
        ASSERT_TRUE(TimeLine_Load(m_image->data() + body, formtest::ReadU32(m_bytes, body - 4), m_image->data()))
            << GameFile_GetError();
    }
    void Start(int32_t timeline, float speed, float position, bool loop) {
        InstancePath* block = m_self->PathBlock();
        block->i_timelineindex = timeline;
        block->i_timelinespeed = speed;
        block->i_timelineposition = position;
        block->i_timelineprevposition = position;
        m_self->m_Instflags |= INSTANCE_TIMELINE_RUNNING;
        if (loop)
            m_self->m_Instflags |= INSTANCE_TIMELINE_LOOP;
        else
            m_self->m_Instflags &= ~INSTANCE_TIMELINE_LOOP;
    }
    // The steps of the moments that ran over n game steps.
    std::string Run(int n) {
        m_log.clear();
        for (int i = 0; i < n; ++i) HandleTimelines();
        std::string s;
        for (const Ran& r : m_log) s += std::to_string(r.eventNumber) + (r.eventType == 100000 ? " " : "? ");
        return s;
    }
    std::vector<uint8_t> m_bytes;
    CInstance* m_self = nullptr;
};

TEST_F(TimelineRun, MomentsRunInOrderLoopingAndBackwards) {
    Start(0, 1, 0, false);
    EXPECT_EQ(Run(7), "0 2 4 ");
    Start(0, 1, 0, true);
    EXPECT_EQ(Run(10), "0 2 4 0 2 4 ");
    Start(0, 2, 0, false);
    EXPECT_EQ(Run(3), "0 2 4 ");
    // Backwards: the moments after the first one at or after p + v, down to
    // the last one at or before p.
    Start(0, -2, 4, false);
    EXPECT_EQ(Run(4), "4 2 ");
    Start(0, -2, 4, true);
    EXPECT_EQ(Run(5), "4 2 4 2 ");
}

TEST_F(TimelineRun, AScriptBuiltTimelineRunsItsMomentsInStepOrder) {
    const int32_t t = Timeline_Add();
    // Moments added out of order run by step; an event object's code and a
    // script share one table of moments.
    Timeline_GetData(t)->AddMoment(3, -1);
    Timeline_GetData(t)->AddMoment(1, -1);
    EXPECT_EQ(Timeline_GetData(t)->GetMomentTime(0), 1);
    Start(t, 1, 0, false);
    Run(5);  // script moments without a script run nothing and raise nothing
    EXPECT_EQ(m_self->pPath->i_timelineposition, 5);

    // A script whose compiled entry has no function and that has no code
    // runs nothing either.
    CompiledFunctionEntry empty{};
    auto* script = new Script_Class("scr_empty");
    script->m_pCompiled = &empty;
    Script_Init();
    Script_Store(0, script);
    const int32_t u = Timeline_Add();
    Timeline_GetData(u)->AddMoment(1, 0);
    Start(u, 1, 0, false);
    Run(3);
    EXPECT_EQ(m_self->pPath->i_timelineposition, 3);
    Script_Init();
}

TEST_F(TimelineRun, AMomentThatClearsOrDeletesItsOwnTimelineFinishesSafely) {
    bool stillThere = false;
    m_hooks[0] = [&](CInstance*, CInstance*) {
        auto* event = reinterpret_cast<CEvent*>(Timeline_GetData(0)->GetEvent(0));
        Timeline_GetData(0)->Clear();
        stillThere = MemoryManager::IsAllocated(event);
    };
    Start(0, 1, 0, false);
    EXPECT_EQ(Run(3), "0 ");
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(Timeline_GetData(0)->GetMomentCount(), 0);

    TimeLine_ResetAll();
    LoadTimelines();
    m_hooks[0] = nullptr;
    m_hooks[1] = [&](CInstance*, CInstance*) {
        auto* event = reinterpret_cast<CEvent*>(Timeline_GetData(0)->GetEvent(1));
        Timeline_Delete(0);
        stillThere = MemoryManager::IsAllocated(event);
    };
    stillThere = false;
    Start(0, 1, 0, false);
    EXPECT_EQ(Run(5), "0 2 ");
    EXPECT_TRUE(stillThere);
    EXPECT_FALSE(Timeline_Exists(0));
}

}  // namespace
}  // namespace objtest
