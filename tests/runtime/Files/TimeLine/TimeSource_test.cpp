// Time sources under a hand-fed clock: the built-ins' answers, console lines
// and runtime errors as (call, text) rows, then the tree's edge cases: how
// periods are clipped and counted, repetitions, states passed down a subtree,
// destruction (also from inside a callback) and timed calls.
#include "runtime/Files/Code/kit_samples/KitSamples.h"
#include "runtime/Files/TimeLine/TimeSourceTest.h"

namespace {

using fntest::A;
using namespace tstest;

struct Values : fntest::BuiltinTest {
    void TestBody() override {}
};

// One phase of the game step after `micros` of wall-clock time, with the
// same delta_time.
void Step(int64_t micros) {
    TimeSource_AddWallClockTime(micros);
    TimeSource_RunPhase(micros);
}

struct TimeSources : kit::KitFixture {
    Values values;
    void SetUp() override {
        KitFixture::SetUp();
        values.SetUp();
        Begin();
    }
    void TearDown() override {
        End();
        values.TearDown();
        KitFixture::TearDown();
    }
    std::string Run(const char* name, const std::vector<A>& args = {}) { return Call(name, args, &values); }
    // A source under the parent: period, units, repetitions; started.
    int32_t Started(int32_t parent, double period, int units, int64_t reps = 1) {
        const int32_t index = TimeSource_Create(parent, units, values.Make(A(ProbeId())), nullptr, reps,
                                                TIMESOURCE_EXPIRY_AFTER, period);
        TimeSource_Start(index);
        return index;
    }
    size_t Fired() const { return g_calls.size(); }
};

TEST_F(TimeSources, BuiltinsAnswerReportAndRefuseAsRows) {
    const int f = ProbeId();
    struct Row {
        const char* call;
        std::vector<A> args;
        const char* result;
        const char* lines;
        bool quiet = false;  // runtime errors silenced: a refused creation answers -1
    } rows[] = {
        {"time_source_get_count", {}, "", ""},  // placeholder replaced below
        {"time_source_create", {0, 1, 0, f}, "ref 3", ""},
        // Refused creations (from the unit error on) use up 4 to 9.
        {"time_source_get_state", {3}, "0", ""},
        {"time_source_get_period", {3}, "1", ""},
        {"time_source_get_units", {3}, "0", ""},
        {"time_source_get_reps_remaining", {3}, "1", ""},
        {"time_source_get_parent", {3}, "0", ""},
        {"time_source_get_children", {0}, "[3]", ""},
        {"time_source_get_children", {3}, "[]", ""},
        {"time_source_create", {0, 1, 0}, "error: time_source_create: 4-7 arguments are required", ""},
        {"time_source_create", {0, 1, 0, f, A::Arr({}), 1, 1, 1}, "error: time_source_create: 4-7 arguments are required", ""},
        {"time_source_reconfigure", {3, 1, 0}, "error: time_source_reconfigure: 4-7 arguments are required", ""},
        {"time_source_create", {77, 1, 0, f}, "ref -1",
         "Error: Index 77 does not correspond to an existing time source|"},
        {"time_source_create", {0, 1, 2, f}, "error: Illegal time source unit type: 2",
         "Error: Time source units were invalid and so the period could not be validated.|"},
        {"time_source_create", {0, 1, 0, "f"}, "error: Time source callback must be a method or function", ""},
        {"time_source_create", {0, 1, 0, f, 5}, "error: Time source callback arguments must be an array", ""},
        {"time_source_create", {0, 1, 0, f, A::Arr({}), 0}, "error: Illegal time source repetition value: 0", ""},
        {"time_source_create", {0, 1, 0, f, A::Arr({}), -2}, "error: Illegal time source repetition value: -2", ""},
        {"time_source_create", {0, 1, 0, f, A::Arr({}), 1, 2}, "error: Illegal time source expiry type: 2", ""},
        {"time_source_create", {0, 0.5, 1, f}, "ref 10",
         "Warning: Frame-based time source period was too low and will be clipped (min: 1).|"},
        {"time_source_get_period", {10}, "1", ""},
        {"time_source_create", {0, 2.7, 1, f}, "ref 11",
         "Warning: Non-integral period for a frame-based time source will be converted to an integer.|"},
        {"time_source_get_period", {11}, "2", ""},
        {"time_source_create", {0, 0, 0, f}, "ref 12",
         "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).|"},
        {"time_source_get_period", {12}, "1e-06", ""},
        {"time_source_get_state", {0}, "-1", ""},
        {"time_source_get_state", {1}, "1", ""},
        {"time_source_get_period", {1}, "undefined", ""},
        {"time_source_get_reps_completed", {0}, "undefined", ""},
        {"time_source_get_parent", {1}, "undefined", ""},
        {"time_source_get_units", {40}, "-1", "Error: Index 40 does not correspond to an existing time source|"},
        {"time_source_get_children", {40}, "undefined", "Error: Index 40 does not correspond to an existing time source|"},
        {"time_source_exists", {40}, "false", ""},
        {"time_source_exists", {A()}, "false", ""},
        {"time_source_exists", {3}, "true", ""},
        {"time_source_start", {0}, "undefined", "Error: Cannot change the state of a stateless built-in time source|"},
        {"time_source_pause", {0}, "undefined", "Error: Cannot change the state of a stateless built-in time source|"},
        {"time_source_stop", {1}, "undefined", "Error: Cannot stop a built-in time source|"},
        {"time_source_reset", {1}, "undefined", "Error: Cannot reset a built-in time source|"},
        {"time_source_reconfigure", {0, 1, 0, f}, "undefined", "Error: Cannot reset a built-in time source|"},
        {"time_source_destroy", {1}, "undefined", "Error: Cannot destroy a built-in time source|"},
        {"time_source_create", {3, 1, 0, f}, "ref 13", ""},
        {"time_source_destroy", {3}, "undefined",
         "Error: Cannot destroy the time source (index 3) until its children have been destroyed|"},
        {"time_source_destroy", {3, A::Bool(true)}, "undefined", ""},
        {"time_source_exists", {13}, "false", ""},
        {"time_source_start", {A()}, "", ""},  // checked below: the handle getter's error
        {"time_seconds_to_bpm", {0.5}, "120", ""},
        {"time_bpm_to_seconds", {120}, "0.5", ""},
        {"time_bpm_to_seconds", {0}, "inf", ""},
        {"time_seconds_to_bpm", {-1}, "inf", ""},
        {"call_later", {1, 1}, "error: call_later: 3-4 arguments are required", ""},
        {"call_later", {2, 1, f}, "ref 14", ""},
        {"time_source_exists", {14}, "false", ""},
        {"call_cancel", {2}, "undefined", "Error: Cannot destroy a built-in time source|"},
        {"call_cancel", {99}, "undefined", "Error: Index 99 does not correspond to an existing time source|"},
        {"call_cancel", {14}, "undefined", ""},
        // With errors silenced a refused creation (it uses up 15 to 17) says
        // so; an unknown parent has only its own line and uses no index.
        {"time_source_create", {0, 1, 2, f}, "ref -1",
         "Error: Time source units were invalid and so the period could not be validated.|"
         "Error: Failed to create the time source|",
         true},
        {"time_source_create", {0, 1, 0, f, A::Arr({}), 0}, "ref -1", "Error: Failed to create the time source|", true},
        {"call_later", {2, 1, "f"}, "-1", "Error: Failed to create the time source|", true},
        {"time_source_create", {77, 1, 0, f}, "ref -1",
         "Error: Index 77 does not correspond to an existing time source|", true},
        {"time_source_create", {0, 1, 0, f}, "ref 18", "", true},
        {"time_source_destroy", {18}, "undefined", ""},
    };
    for (const Row& r : rows) {
        if (std::string(r.call) == "time_source_get_count") {
            EXPECT_EQ(TimeSource_Count(), 0);  // nothing at start
            continue;
        }
        g_SilentErrors = r.quiet;
        const std::string result = Run(r.call, r.args);
        g_SilentErrors = 0;
        if (std::string(r.call) == "time_source_start" && r.args[0].type == A::Raw) {
            EXPECT_NE(result.find("incorrect type"), std::string::npos) << result;
        } else {
            EXPECT_EQ(result, r.result) << r.call;
        }
        EXPECT_EQ(Lines(), r.lines) << r.call;
    }
    EXPECT_EQ(TimeSource_Count(), 3);  // 10, 11 and 12; the tree under 3 went, 14 was cancelled
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(TimeSources, PeriodsCountFramesOrTimeAndExtraPeriodsAreDropped) {
    // Frame period 3 under the game time source: the third phase counting
    // the one after the start fires it, and it stops with nothing left.
    const int32_t frames = Started(TIMESOURCE_GAME, 3, TIMESOURCE_UNITS_FRAMES);
    Step(16666);
    Step(16666);
    EXPECT_EQ(Fired(), 0u);
    Step(16666);
    EXPECT_EQ(Fired(), 1u);
    EXPECT_EQ(TimeSource_GetState(frames), TIMESOURCE_STATE_STOPPED);
    EXPECT_EQ(TimeSource_GetTimeRemaining(frames), 0.0);
    Step(16666);
    EXPECT_EQ(Fired(), 1u);

    // 0.01 s with a 0.035 s step: one call, 0.005 s carried over.
    g_calls.clear();
    const int32_t seconds = Started(TIMESOURCE_GLOBAL, 0.01, TIMESOURCE_UNITS_SECONDS, -1);
    Step(35000);
    EXPECT_EQ(Fired(), 1u);
    EXPECT_EQ(TimeSource_GetRepsCompleted(seconds), 1);
    EXPECT_EQ(TimeSource_GetRepsRemaining(seconds), -1);
    EXPECT_DOUBLE_EQ(TimeSource_GetTimeRemaining(seconds), 0.005);
    // Endless: it never stops by itself.
    for (int i = 0; i < 5; ++i) Step(10000);
    EXPECT_EQ(TimeSource_GetState(seconds), TIMESOURCE_STATE_ACTIVE);
    EXPECT_EQ(TimeSource_GetRepsCompleted(seconds), 6);
}

TEST_F(TimeSources, StatesGoDownTheSubtreeAsTheirOwnersSay) {
    const int32_t parent = Started(TIMESOURCE_GAME, 1, TIMESOURCE_UNITS_FRAMES, -1);
    TimeSource_Pause(parent);
    // Made under a paused parent: initial; its own start runs it although
    // the parent stays paused.
    const int32_t child = TimeSource_Create(parent, TIMESOURCE_UNITS_FRAMES, values.Make(A(ProbeId())), nullptr, 1,
                                            TIMESOURCE_EXPIRY_AFTER, 1);
    EXPECT_EQ(TimeSource_GetState(child), TIMESOURCE_STATE_INITIAL);
    TimeSource_Start(child);
    Step(16666);
    EXPECT_EQ(Fired(), 1u);
    EXPECT_EQ(TimeSource_GetState(parent), TIMESOURCE_STATE_PAUSED);
    EXPECT_EQ(TimeSource_GetState(child), TIMESOURCE_STATE_STOPPED);
    // Starting the parent makes the finished child active with its counters
    // as they were: it fires once more and stops again.
    TimeSource_Start(parent);
    Step(16666);
    EXPECT_EQ(TimeSource_GetRepsCompleted(child), 2);
    EXPECT_EQ(TimeSource_GetState(child), TIMESOURCE_STATE_STOPPED);
    // Starting the game time source sets every descendant active; pausing it
    // pauses only the active ones.
    TimeSource_Reset(child);
    TimeSource_Start(TIMESOURCE_GAME);
    EXPECT_EQ(TimeSource_GetState(child), TIMESOURCE_STATE_ACTIVE);
    TimeSource_Stop(child);
    TimeSource_Pause(TIMESOURCE_GAME);
    EXPECT_EQ(TimeSource_GetState(parent), TIMESOURCE_STATE_PAUSED);
    EXPECT_EQ(TimeSource_GetState(child), TIMESOURCE_STATE_STOPPED);
    TimeSource_Resume(TIMESOURCE_GAME);
    EXPECT_EQ(TimeSource_GetState(parent), TIMESOURCE_STATE_ACTIVE);
}

TEST_F(TimeSources, CallbacksGetACopyOfTheArgumentsAndMayDestroySources) {
    // The arguments are copied: a later change of the array does not reach
    // the callback.
    RValue* arguments = values.Make(A::Arr({7, "seven"}));
    const int32_t withArgs = TimeSource_Create(TIMESOURCE_GLOBAL, TIMESOURCE_UNITS_FRAMES,
                                               values.Make(A(ProbeId())), arguments, 1, TIMESOURCE_EXPIRY_AFTER, 1);
    arguments->pArray->m_pArray[0].val = 8;
    TimeSource_Start(withArgs);
    // A sibling that destroys itself and a later sibling from its callback:
    // itself at the end of its callback, the sibling at once (never called).
    const int32_t self = Started(TIMESOURCE_GLOBAL, 1, TIMESOURCE_UNITS_FRAMES, -1);
    const int32_t later = Started(TIMESOURCE_GLOBAL, 1, TIMESOURCE_UNITS_FRAMES, -1);
    g_action = [&] {
        if (g_calls.size() != 2) return;
        TimeSource_Destroy(self);
        EXPECT_FALSE(TimeSource_Exists(self));
        TimeSource_Destroy(later);
    };
    Step(16666);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"probe(7,'seven')", "probe()"}));
    EXPECT_TRUE(TimeSource_GetChildren(TIMESOURCE_GLOBAL)->size() == 1);
    // A callback that throws leaves the source out of its callback: it can be
    // destroyed at once afterwards.
    const int32_t thrower = Started(TIMESOURCE_GLOBAL, 1, TIMESOURCE_UNITS_FRAMES, -1);
    g_action = [] { RuntimeError_Printf("thrown"); };
    EXPECT_THROW(Step(16666), QBZKCException);
    g_action = nullptr;
    TimeSource_Destroy(thrower);
    EXPECT_FALSE(TimeSource_Exists(thrower));
    Step(16666);  // the pass after the throw runs whole
}

TEST_F(TimeSources, TimedCallsRunOnWallClockTimeAndGoAfterTheirLastCall) {
    const int f = ProbeId();
    EXPECT_EQ(Run("call_later", {2, 1, f}), "ref 3");
    EXPECT_EQ(Run("call_later", {0.02, 0, f, A::Bool(true)}), "ref 4");
    EXPECT_EQ(TimeSource_Count(), 2);
    TimeSource_Pause(TIMESOURCE_GAME);  // no effect on timed calls
    Step(10000);
    EXPECT_EQ(Fired(), 0u);
    Step(10000);
    EXPECT_EQ(Fired(), 2u);  // both: the one-shot after two phases, the loop after 0.02 s
    EXPECT_EQ(TimeSource_Count(), 1);  // the one-shot was deleted in the same pass
    Step(20000);
    EXPECT_EQ(Fired(), 3u);
    EXPECT_EQ(Run("call_cancel", {4}), "undefined");
    Step(20000);
    EXPECT_EQ(Fired(), 3u);
    EXPECT_EQ(TimeSource_Count(), 0);
    // Cancelled before it is due: never called.
    EXPECT_EQ(Run("call_later", {2, 1, f}), "ref 5");
    EXPECT_EQ(Run("call_cancel", {5}), "undefined");
    Step(10000);
    Step(10000);
    EXPECT_EQ(Fired(), 3u);
}

}  // namespace
