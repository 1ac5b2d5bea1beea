// Time sources through the real frame driver on a fake clock: a frame-based
// source under the game time source and a timed call on wall-clock time fire
// on the frames they should, also when a step ends before its time-source
// phase (the wall-clock time waits in the roots) and while the game time
// source is paused.
#include "runtime/Files/Object/ObjectTestSupport.h"
#include "runtime/Files/TimeLine/TimeSourceTest.h"

#include "Code/VM_ExecGC.h"
#include "Instance/Instance_GC.h"
#include "Room/Room_Main.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Run/Run_StartUp.h"
#include "Run/Run_Step.h"
#include "Timing.h"

#include <atomic>

namespace objtest {
namespace {

using namespace tstest;

std::atomic<int64_t> g_now{0};
int64_t FakeClock() { return g_now.load(); }
// 50 frames a second: three frames make 0.06 s exactly.
constexpr int64_t kFrame = 20000;

struct Values : fntest::BuiltinTest {
    void TestBody() override {}
};

struct TimeSourceFrames : World {
    Values values;
    int m_frame = 0;
    std::vector<std::string> m_fired;  // "frame:call"

    void SetUp() override {
        World::SetUp();
        values.SetUp();
        Begin();
        g_now = 1000000;
        Timing_SetClock(&FakeClock);
        m_savedFps = FrameClock_GetSetFPS();
        FrameClock_SetFPS(60);
        Run_ResetFrameTiming();
        g_FrameTiming.waitEnabled = true;
        GameRunning = true;
        m_savedAutomatic = g_GCCollect.m_automatic;
        g_GCCollect.m_automatic = false;
        // o_F's Begin Step runs hook A.
        Pack::Object object;
        object.name = "o_F";
        object.events = {Event(EVENT_STEP, 1, CodeA())};
        ASSERT_TRUE(LoadObjects({object}));
        ObjectLists();
        CLayerManager_AddPlaced();
        g_action = [this] { m_fired.push_back(std::to_string(m_frame) + ":" + g_calls.back()); };
    }
    void TearDown() override {
        End();
        GameRunning = false;
        g_GCCollect.m_automatic = m_savedAutomatic;
        FrameClock_SetFPS(m_savedFps);
        Timing_SetClock(nullptr);
        values.TearDown();
        World::TearDown();
    }
    void CLayerManager_AddPlaced() { Place(0); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++m_frame;
            g_now += kFrame;
            Runner_Frame();
        }
    }
    double m_savedFps = 0.0;
    bool m_savedAutomatic = true;
};

TEST_F(TimeSourceFrames, GameAndWallClockSourcesFireOnTheirFrames) {
    // Every second phase on game time; every 0.06 s of wall-clock time
    // (three frames). In a frame where both fire, the timed-call root goes
    // before the game time source.
    RValue* callback = values.Make(fntest::A(ProbeId()));
    const int32_t game = TimeSource_Create(TIMESOURCE_GAME, TIMESOURCE_UNITS_FRAMES, callback,
                                           values.Make(fntest::A::Arr({1})), -1, TIMESOURCE_EXPIRY_AFTER, 2);
    TimeSource_Start(game);
    TimeSource_CallLater(TIMESOURCE_UNITS_SECONDS, callback, true, 0.06);
    Frames(6);
    EXPECT_EQ(m_fired, (std::vector<std::string>{"2:probe(1)", "3:probe()", "4:probe(1)", "6:probe()", "6:probe(1)"}));

    // Frame 7's step ends in its Begin Step (a room change): no time-source
    // phase runs, the game source does not count it, and the wall-clock time
    // waits in the roots until frame 8's phase: both fire in frame 9.
    m_fired.clear();
    m_room->m_persistent = true;
    Room_SetLive(0, m_room);
    g_RoomCurrentIndex = 0;
    m_hooks[0] = [this](CInstance*, CInstance*) {
        if (m_frame == 7 && NewRoom == -1) NewRoom = 0;
    };
    Frames(3);
    EXPECT_EQ(m_fired, (std::vector<std::string>{"9:probe()", "9:probe(1)"}));
    m_hooks[0] = nullptr;

    // With the game time source paused, game time stands still and the timed
    // call keeps its beat.
    m_fired.clear();
    TimeSource_Pause(TIMESOURCE_GAME);
    Frames(6);
    EXPECT_EQ(m_fired, (std::vector<std::string>{"12:probe()", "15:probe()"}));
    TimeSource_Resume(TIMESOURCE_GAME);
    Frames(2);
    EXPECT_EQ(m_fired.back(), "17:probe(1)");
    Room_SetLive(0, nullptr);
    g_RoomCurrentIndex = -1;
}

}  // namespace
}  // namespace objtest
