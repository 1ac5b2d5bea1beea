// The debug overlay's switches, the external-call built-ins on a platform
// that loads no native library, GIF arguments, and the resource counts.
#include "Function/Function_MiscSystem.h"

#include "runtime/Files/Function/Function_MiscTest.h"

#include "Base/Debug_Console.h"
#include "Debug/Debug_Overlay.h"
#include "Extension/Extension_Main.h"
#include "Graphics/Graphics_Gif.h"
#include "Runner/Runner_Form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fntest::A;
using fntest::Undef;
using misctest::MiscBuiltins;

namespace {

// Lines taken from the system log. The vector lives at namespace level because the hook is a plain
// function pointer and can't carry a capture.
std::vector<std::string> g_Lines;

struct DebugBuiltins : MiscBuiltins {
    // Copied while the fixture is constructed, so it holds the value from before SetUp zeroes the
    // flags.
    uint32_t savedFlags = g_RuntimeDebugFlags;
    void SetUp() override {
        MiscBuiltins::SetUp();
        g_Lines.clear();
        Console_SetSystemLog([](const char* line) { g_Lines.emplace_back(line); });
        g_RuntimeDebugFlags = 0;
    }
    void TearDown() override {
        // The switches back to their start-up values.
        const bool off = false, minimised = false;
        const double scale = 1.0, alpha = 0.8;
        // The saved flags word is written after this call, so whatever the switches do to the word
        // here doesn't outlast the test.
        DebugOverlaySwitches_Show(&off, &minimised, &scale, &alpha);
        g_RuntimeDebugFlags = savedFlags;
        Console_SetSystemLog(nullptr);
        Gif_FreeAll();
        MiscBuiltins::TearDown();
    }
    struct Switches {
        uint32_t flags, collapsed;
        float scale, alpha;
    };
    // Reads the flags word straight from its global and the other three values through out
    // pointers, so a test can compare the whole state after one call.
    static Switches Now() {
        Switches s{g_RuntimeDebugFlags, 0, 0, 0};
        DebugOverlaySwitches_Get(&s.collapsed, &s.scale, &s.alpha);
        return s;
    }
};

// Bit 30 of the flags word. It is set while the overlay is shown, and is_debug_overlay_open is
// expected to answer by it alone.
constexpr uint32_t kShown = 0x40000000u;

// The rows build on one another, so their order matters. An undefined or absent argument leaves
// its switch as the previous row set it: 2.5 and 0.25 from the fifth row still stand in the last
// two. Scale is held to 0.5 to 4 (0.2 gives 0.5, 9 gives 4) and alpha to 0 to 1 (1.5 gives 1, -3
// gives 0). Hiding clears bit 30 only, which leaves 2 in the flags.
TEST_F(DebugBuiltins, TheOverlaySwitchesSetTheirBitsAndClampScaleAndAlpha) {
    struct Row {
        std::vector<A> args;
        uint32_t flags, collapsed;
        float scale, alpha;
    } rows[] = {
        {{A::Bool(true)}, kShown | 2, kShown | 2, 1.0f, 0.8f},
        {{Undef(), A::Bool(false)}, kShown | 2, kShown, 1.0f, 0.8f},
        {{Undef(), A::Bool(true), 0.2, 1.5}, kShown | 2, kShown | 2, 0.5f, 1.0f},
        {{Undef(), Undef(), 9, -3}, kShown | 2, kShown | 2, 4.0f, 0.0f},
        {{Undef(), Undef(), 2.5, 0.25}, kShown | 2, kShown | 2, 2.5f, 0.25f},
        {{A::Bool(false)}, 2, kShown | 2, 2.5f, 0.25f},
        {{}, 2, kShown | 2, 2.5f, 0.25f},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RunNamed("show_debug_overlay", row.args), "undefined");
        const Switches s = Now();
        EXPECT_EQ(s.flags, row.flags);
        EXPECT_EQ(s.collapsed, row.collapsed);
        EXPECT_EQ(s.scale, row.scale);
        EXPECT_EQ(s.alpha, row.alpha);
        EXPECT_EQ(RunNamed("is_debug_overlay_open", {}), (row.flags & kShown) ? "true" : "false");
    }
    // The switches are the overlay's own.
    EXPECT_EQ(DebugOverlay_CollapsedFlags, kShown | 2);
    // The last values given were 2.5 and 0.25; neither hiding the overlay nor the call without
    // arguments reset them.
    EXPECT_EQ(DebugOverlay_Scale, 2.5f);
    EXPECT_EQ(DebugOverlay_Alpha, 0.25f);
    EXPECT_TRUE(g_Lines.empty());
}

// Showing the log sets its own bit 4 and the shown bit together. Hiding it takes both away but
// leaves bit 2 of the overlay, so 0x40000006 becomes 2.
TEST_F(DebugBuiltins, TheLogWindowShowsTheOverlayAndHidingItHidesBoth) {
    CallNamed("show_debug_log", {A::Bool(true)});
    EXPECT_EQ(g_RuntimeDebugFlags, kShown | 4);
    CallNamed("show_debug_overlay", {A::Bool(true)});
    EXPECT_EQ(g_RuntimeDebugFlags, kShown | 4 | 2);
    CallNamed("show_debug_log", {A::Bool(false)});
    EXPECT_EQ(g_RuntimeDebugFlags, 2u);
    EXPECT_EQ(RunNamed("is_debug_overlay_open", {}), "false");
}

TEST_F(DebugBuiltins, ExternalFunctionsCannotBeDefinedHere) {
    // Counted first and compared later, so the test doesn't depend on the table being empty at the
    // start.
    const int32_t entries = Extension_ExternalCount();
    // The fifth argument declares how many argument types follow. The first three rows break that
    // count: it is absent, 3 with five types, or 1 with none. The next two pass it but exceed 16
    // arguments, or put a string type (1) among more than four. The last two are well formed and
    // fail only at the definition itself.
    struct Row {
        std::vector<A> args;
        const char* answer;
    } rows[] = {
        {{"lib.so", "f", 0, 0}, "error: Wrong number of arguments to external_define()"},
        {{"lib.so", "f", 0, 0, 3, 0, 0, 0, 0, 0}, "error: Wrong number of arguments to external_define()"},
        {{"lib.so", "f", 0, 0, 1}, "error: Wrong number of arguments to external_define()"},
        {{"lib.so", "f", 0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "error: DLL functions can have at most 16 arguments"},
        {{"lib.so", "f", 0, 0, 5, 0, 0, 0, 0, 1},
         "error: DLL functions with more than 4 arguments cannot have string arguments"},
        {{"lib.so", "f", 0, 1, 2, 1, 0}, "error: Error defining an external function."},
        {{"lib.so", "f", 0, 0, 0}, "error: Error defining an external function."},
    };
    for (const Row& row : rows) EXPECT_EQ(RunNamed("external_define", row.args), row.answer);
    // The bridge opened no library: its table gained no entry and it logged
    // nothing of its own.
    EXPECT_EQ(Extension_ExternalCount(), entries);
    EXPECT_TRUE(g_Lines.empty());
    // A negative id comes back as -1, unlike an id just past the end of the table, which gives 0.
    EXPECT_EQ(RunNamed("external_call", {-1, 1, 2}), "-1");
    // An id the table never gave answers 0 without a call.
    EXPECT_EQ(RunNamed("external_call", {entries, 1, 2}), "0");
    // Freeing a library that was never opened is accepted quietly and leaves the table alone.
    EXPECT_EQ(RunNamed("external_free", {"lib.so"}), "undefined");
    EXPECT_EQ(Extension_ExternalCount(), entries);
}

TEST_F(DebugBuiltins, GifOpenChecksItsDimensions) {
    const std::string missing = "error: gif_open: must specify dimensions for gif";
    EXPECT_EQ(RunNamed("gif_open", {}), missing);
    EXPECT_EQ(RunNamed("gif_open", {64}), missing);
    // Each pair breaks one bound on one axis. The search is pinned to position 0, so only the
    // start of the message is compared.
    for (const std::vector<A>& size : {std::vector<A>{0, 10}, {10, -1}, {65536, 1}, {1, 100000}})
        EXPECT_EQ(RunNamed("gif_open", size).rfind("error: gif_open: dimensions for gif must be 1 to 65535", 0), 0u);
    // 65535 by 1 touches both ends of the range and is accepted. The id 0 relies on no other gif
    // being open, which Gif_FreeAll in TearDown keeps true between these tests.
    EXPECT_EQ(RunNamed("gif_open", {65535, 1, 0xFFFFFF}), "0");
    EXPECT_EQ(Gif_CountOpen(), 1);
    EXPECT_EQ(RunNamed("gif_save_buffer", {5}), "-1");
    EXPECT_EQ(RunNamed("gif_save", {5, "x.gif"}), "-1");
    // Gif 0 is open, so unlike the two calls above this one fails for its surface.
    EXPECT_EQ(RunNamed("gif_add_surface", {0, 12345, 1}), "-1");
}

TEST_F(DebugBuiltins, ResourceCountsAnswerEveryFamilyAndLogUnlessQuiet) {
    RValue& quiet = CallNamed("debug_event", {"ResourceCounts", A::Bool(true)});
    Adopt(quiet);
    ASSERT_EQ(KindOf(quiet), KIND_OBJECT);
    EXPECT_TRUE(g_Lines.empty());
    const char* families[] = {"list", "map", "queue", "grid", "priority", "stack", "mpGrid", "buffer",
                              "audioEmitter", "partSystem", "partType"};
    // Eleven families with three figures each make 33 members; the names after them carry a single
    // count.
    for (const char* family : families)
        for (const char* part : {"Count", "MaxIndex", "ArrayAllocatedSize"}) {
            const std::string name = std::string(family) + part;
            EXPECT_NE(Member(quiet.pObj, name.c_str()), nullptr) << name;
        }
    for (const char* name : {"surfaceCount", "partEmitterCount", "timeSourceCount", "spriteCount", "pathCount",
                             "fontCount", "roomCount", "timelineCount"})
        EXPECT_NE(Member(quiet.pObj, name), nullptr) << name;
    // With no grid made, the highest index is one below the first, 0.
    EXPECT_EQ(fntest::Show(*Member(quiet.pObj, "mpGridMaxIndex")), "-1");

    Adopt(CallNamed("debug_event", {"ResourceCounts"}));
    // Fatal on failure, because the loop below indexes the first 20 lines directly.
    ASSERT_GE(g_Lines.size(), 20u);
    const std::vector<std::string> starts = {"Resource Counts", "DS Lists: ", "DS Maps: ", "DS Queues: ",
                                             "DS Grids: ", "DS Priority: ", "DS Stacks: ", "MPGrids : ",
                                             "Buffers : ", "Surfaces: ", "Audio Emitters : ",
                                             "Particle Systems : ", "Particle Emitters: ", "Particle Types : ",
                                             "Time Sources: ", "Sprites: ", "Paths: ", "Fonts: ", "Rooms: ",
                                             "Timelines: "};
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(g_Lines[i].rfind(starts[i], 0), 0u) << g_Lines[i];
    // The first parenthesis on the lists line must be the one that opens the maximum index.
    EXPECT_EQ(g_Lines[1].find("(Max Index"), g_Lines[1].find('(')) << g_Lines[1];
}

}  // namespace
