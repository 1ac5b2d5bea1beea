// Built-in variables that read the live state of their owners: the frame
// driver's delta time and clock, the live room and its views, the view being
// drawn. Frames run under a clock that advances one period per frame.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/VM_ExecGC.h"
#include "Debug/Debug_Overlay.h"
#include "Layer/Layer_Manager.h"
#include "Run/Run_Draw.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Run/Run_StartUp.h"
#include "Run/Run_Step.h"
#include "Timing.h"
#include "Code/Code_Function.h"
#include "Variable/Variable_BuiltIn.h"
#include "runtime/Files/Function/Function_TestCall.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace objtest {
namespace {

// Time in microseconds. It moves only when a test or Frame adds to it, which makes every measured
// interval exact.
std::atomic<int64_t> g_now{0};
int64_t FixedClock() { return g_now.load(); }

struct LiveVariables : World {
    void SetUp() override {
        World::SetUp();
        g_now = 1000000;
        Timing_SetClock(&FixedClock);
        m_savedFps = FrameClock_GetSetFPS();
        m_savedAutomatic = g_GCCollect.m_automatic;
        // Automatic collection stays off while a test drives frames; TearDown puts the saved
        // setting back.
        g_GCCollect.m_automatic = false;
        GameRunning = true;
    }
    void TearDown() override {
        GameRunning = false;
        g_GCCollect.m_automatic = m_savedAutomatic;
        FrameClock_SetFPS(m_savedFps);
        // The real clock returns before the base fixture tears down, so nothing after this reads
        // the fixed one.
        Timing_SetClock(nullptr);
        World::TearDown();
    }
    // The game clock at `fps`, timing reset, waiting off as under the fixed clock.
    void Clock(double fps) {
        FrameClock_SetFPS(fps);
        Run_ResetFrameTiming();
        // The clock stands still inside a frame, so a wait for the next frame time would have
        // nothing to end it.
        g_FrameTiming.waitEnabled = false;
    }
    // One frame, the fixed clock first advanced by the timer's period.
    void Frame(double fps) {
        // The cast drops the fraction: at 60 frames per second 1000000 / 60 = 16666.67 becomes
        // 16666, the value the delta test expects.
        g_now += static_cast<int64_t>(1000000.0 / fps);
        Runner_Frame();
    }
    // o_L: Step A, Draw B.
    void LoadLive() {
        Pack::Object object;
        object.name = "o_L";
        // Tests attach their own code through m_hooks: entry 0 runs in the Step event and entry 1
        // in the Draw event.
        object.events = {Event(EVENT_STEP, 0, CodeA()), Event(EVENT_DRAW, 0, CodeB())};
        ASSERT_TRUE(LoadObjects({object}));
        ObjectLists();
    }
    // Reads by name without an instance and returns the value as text, so numbers and strings
    // compare the same way. Strings come back in single quotes.
    static std::string Read(const char* name, int32_t element = ARRAY_INDEX_WHOLE) {
        RValue out;
        RValue_SetUndefined(&out);
        Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find(name), element, &out);
        std::string text = fntest::Show(out);
        RValue_Free(&out);
        return text;
    }
    static void Write(const char* name, double value, int32_t element = ARRAY_INDEX_WHOLE) {
        // All three fields are filled in by hand, because the declaration alone leaves them
        // without a value.
        RValue v;
        v.val = value;
        v.flags = 0;
        v.kind = KIND_NUMBER;
        Variable_BuiltIn_Set(nullptr, Variable_BuiltIn_Find(name), element, &v);
    }
    static std::string Call(const char* name, std::vector<fntest::A> list) { return fntest::CallNamed(name, list); }
    double m_savedFps = 0.0;
    bool m_savedAutomatic = true;
};

TEST_F(LiveVariables, DeltaTimeReadsTheFrameBodysDeltaAtEachRate) {
    LoadLive();
    Place(0);
    struct Row {
        double fps;
        const char* delta;
    } rows[] = {{60, "16666"}, {30, "33333"}, {50, "20000"}};
    for (const Row& row : rows) {
        Clock(row.fps);
        std::string seen;
        // The hook holds a reference to this pass's seen, so it must be replaced before a frame
        // runs in the next pass.
        m_hooks[0] = [&](CInstance*, CInstance*) { seen = Read("delta_time"); };
        Frame(row.fps);
        // The second frame overwrites seen, so the value checked was measured one full period
        // after another frame, not right after the timing reset.
        Frame(row.fps);
        EXPECT_EQ(seen, row.delta) << row.fps << " frames per second";
    }
}

TEST_F(LiveVariables, GameSpeedWithoutASetRateIsZeroInBothUnits) {
    Clock(60);
    Frame(60);
    // The second argument is the unit: 0 for frames per second, 1 for microseconds per frame. A
    // speed of zero has no period, and both units read 0 rather than a quotient.
    Call("game_set_speed", {0, 1});
    EXPECT_EQ(Call("game_get_speed", {0}), "0");
    EXPECT_EQ(Call("game_get_speed", {1}), "0");
    Call("game_set_speed", {50, 0});
    EXPECT_EQ(Call("game_get_speed", {0}), "50");
    // 1000000 / 50 = 20000 microseconds per frame.
    EXPECT_EQ(Call("game_get_speed", {1}), "20000");
}

TEST_F(LiveVariables, RoomSizeReadsAndWritesTheLiveRoom) {
    m_room->m_width = 800;
    m_room->m_height = 600;
    EXPECT_EQ(Read("room_width"), "800");
    EXPECT_EQ(Read("room_height"), "600");
    // Sizes are rounded to the nearest whole number, not cut off: 1024.4 gives 1024 and 767.5
    // gives 768.
    Write("room_width", 1024.4);
    Write("room_height", 767.5);
    EXPECT_EQ(m_room->m_width, 1024);
    EXPECT_EQ(m_room->m_height, 768);
}

TEST_F(LiveVariables, ViewCurrentIsTheIndexOfTheViewBeingDrawn) {
    LoadLive();
    CLayerManager::AddInstanceByDepth(m_room, Place(0));
    m_room->m_enableViews = true;
    m_room->m_Views[0]->visible = true;
    m_room->m_Views[1]->visible = true;
    std::vector<std::string> seen;
    // The instance is drawn once for each visible view, so one frame adds two entries, in view
    // order.
    m_hooks[1] = [&](CInstance*, CInstance*) { seen.push_back(Read("view_current")); };
    Clock(60);
    Frame(60);
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Read("view_current"), "0");  // outside the view loop
}

// The other variables whose owners exist: each row sets its owner's state
// and reads the variable.
TEST_F(LiveVariables, TheRestReadTheirOwnersState) {
    // The element matters only for the view arrays. The view_hview row reads element 9 but sets
    // view 0: an element past the last view reads the first one.
    struct Row {
        const char* name;
        int32_t element;
        std::function<void(CRoom*)> set;
        const char* read;
    } rows[] = {
        {"room_persistent", ARRAY_INDEX_WHOLE, [](CRoom* r) { r->m_persistent = true; }, "1"},
        {"room_speed", ARRAY_INDEX_WHOLE, [](CRoom*) { FrameClock_SetFPS(50); }, "50"},
        {"view_enabled", ARRAY_INDEX_WHOLE, [](CRoom* r) { r->m_enableViews = true; }, "1"},
        {"view_visible", 3, [](CRoom* r) { r->m_Views[3]->visible = true; }, "1"},
        {"view_xview", 1, [](CRoom* r) { r->m_Views[1]->viewX = 32.5f; }, "32.5"},
        {"view_hview", 9, [](CRoom* r) { r->m_Views[0]->viewHeight = 240; }, "240"},
        {"view_wport", 2, [](CRoom* r) { r->m_Views[2]->portWidth = 400; }, "400"},
        {"view_angle", 0, [](CRoom* r) { r->m_Views[0]->angle = 45; }, "45"},
        {"view_object", 4, [](CRoom* r) { r->m_Views[4]->objectFollowed = 7; }, "7"},
        {"view_camera", 5, [](CRoom* r) { r->m_Views[5]->cameraId = 3; }, "3"},
        {"instance_count", ARRAY_INDEX_WHOLE, [](CRoom*) {}, "0"},
        {"fps", ARRAY_INDEX_WHOLE, [](CRoom*) { g_FrameTiming.fps = 59; }, "59"},
        {"fps_real", ARRAY_INDEX_WHOLE, [](CRoom*) { fps_real = 120.5f; }, "120.5"},
        {"current_time", ARRAY_INDEX_WHOLE, [](CRoom*) {
             Timing_SetClock(&FixedClock);
             Timing_Time();  // the base: current_time counts from here
             // 2500900 microseconds after the base is 2500.9 milliseconds, which reads as 2500
             // with the fraction dropped.
             g_now += 2'500'900;
         },
         "2500"},
    };
    // All rows share one room and nothing is reset between them, so a row may rely only on the
    // state it sets itself.
    for (const Row& row : rows) {
        row.set(m_room);
        EXPECT_EQ(Read(row.name, row.element), row.read) << row.name;
    }
    // The caption is the live room's own text, written and read back.
    RValue text;
    RValue_SetString(&text, "Arena");
    Variable_BuiltIn_Set(nullptr, Variable_BuiltIn_Find("room_caption"), ARRAY_INDEX_WHOLE, &text);
    // The value is released before the caption is compared, so the room must keep the text alive
    // by itself.
    RValue_Free(&text);
    EXPECT_STREQ(m_room->m_pCaption, "Arena");
    EXPECT_EQ(Read("room_caption"), "'Arena'");
    Write("view_yport", 48, 6);
    EXPECT_EQ(m_room->m_Views[6]->portY, 48);
    // The view_enabled row left views switched on, so this write makes a visible change.
    Write("view_enabled", 0);
    EXPECT_FALSE(m_room->m_enableViews);
}

}  // namespace
}  // namespace objtest
