// The cloud-wipe transitions: the cloud row's layout, and the two states in
// the running game, started from test screens: the stack and the hooks as
// the screen changes, the screens frozen beneath, the curtain and its puffs
// in captured frames, bus messages passed on to the three managers, the end
// of the uncover, and a view that moves and grows meanwhile.
#include "framework/Framework.h"
#include "game/support/GameHarness.h"
#include "screens/Screens_Transit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

ZK_VARIABLE(gTransitLog)
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(mName)
ZK_VARIABLE(mKind)
ZK_VARIABLE(mUpdates)
ZK_VARIABLE(mTag)
ZK_VARIABLE(OnEnter)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(OnPause)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnEvent)
ZK_VARIABLE(OnDraw)
ZK_VARIABLE(GoOn)
ZK_VARIABLE(PushState)
ZK_VARIABLE(ChangeState)
ZK_VARIABLE(titleMusicManager)
ZK_VARIABLE(ingameMusicManager)
ZK_VARIABLE(sfxManager)
ZK_FUNCTION(array_push)
ZK_DECLARE_SCRIPT(draw_fullscreen_quad);
ZK_DECLARE_SCRIPT(TransitOutState);
ZK_DECLARE_SCRIPT(TestTransitScreen);

using testsupport::GameHarness;
using zk::Value;

namespace {
constexpr double kScreenA = 0x00B000;  // green
constexpr double kScreenB = 0xB00000;  // blue
void Note(zk::Call& fn, const char* what) {
    fn.call(fun::array_push, Value(zk::global[var::gTransitLog]), Value(fn.self[var::mName]) + Value::String(what));
}
}  // namespace

// A test screen: kind 0 is A, which on its second update starts the
// transition with its GoOn as callback (kind 1: with no callback at all);
// GoOn changes A for B (kind 2). Each notes its hooks and counts updates.
ZK_METHOD(TestTransitScreen, OnEnter) { Note(fn, ":enter"); }
ZK_METHOD(TestTransitScreen, OnExit) { Note(fn, ":exit"); }
ZK_METHOD(TestTransitScreen, OnPause) { Note(fn, ":pause"); }
ZK_METHOD(TestTransitScreen, OnResume) { Note(fn, ":resume"); }
ZK_METHOD(TestTransitScreen, OnEvent) { Note(fn, ":event"); }
ZK_METHOD(TestTransitScreen, OnDraw) {
    fn.call(zkc_Script_draw_fullscreen_quad, Value(fn.self[var::mKind]) == 2 ? kScreenB : kScreenA, 1.0);
}
ZK_DECLARE_METHOD(TestTransitScreen, GoOn);
ZK_METHOD(TestTransitScreen, OnUpdate) {
    fn.self[var::mUpdates] += 1;
    // B notes the presses its update sees.
    if (Value(fn.self[var::mKind]) == 2)
        for (const char* button : {"down", "select", "quit"})
            if (Pressed(fn, button)) Note(fn, (std::string(":") + button).c_str());
    if (Value(fn.self[var::mUpdates]) != 2 || Value(fn.self[var::mKind]) == 2) return;
    const Value manager = zk::global[var::gameStateManager];
    const Value transit =
        Value(fn.self[var::mKind]) == 0
            ? zk::New(fn, zkc_Script_TransitOutState_code, fn.method(zkc_Method_TestTransitScreen_GoOn))
            : zk::New(fn, zkc_Script_TransitOutState_code);
    fn.callOn(manager, var::PushState, transit);
}
ZK_METHOD(TestTransitScreen, GoOn) {
    Note(fn, ":callback");
    zk::Value next = zk::New(fn, zkc_Script_TestTransitScreen_code, 2.0);
    fn.callOn(zk::global[var::gameStateManager].Get(), var::ChangeState, next);
}
ZK_CONSTRUCTOR(TestTransitScreen) {
    fn.constructor(zkc_Script_GameState_code, {{var::OnEnter, zkc_Method_TestTransitScreen_OnEnter},
                                               {var::OnUpdate, zkc_Method_TestTransitScreen_OnUpdate},
                                               {var::OnExit, zkc_Method_TestTransitScreen_OnExit},
                                               {var::OnPause, zkc_Method_TestTransitScreen_OnPause},
                                               {var::OnResume, zkc_Method_TestTransitScreen_OnResume},
                                               {var::OnEvent, zkc_Method_TestTransitScreen_OnEvent},
                                               {var::OnDraw, zkc_Method_TestTransitScreen_OnDraw},
                                               {var::GoOn, zkc_Method_TestTransitScreen_GoOn}});
    fn.self[var::mKind] = fn.arg(0);
    fn.self[var::mName] = Value::String(fn.arg(0) == 2 ? "B" : "A");
    fn.self[var::mUpdates] = 0.0;
}

// A manager's ear: notes its tag for every message it is handed.
ZK_METHOD(TestTransitEar, OnEvent) {
    fn.call(fun::array_push, Value(zk::global[var::gTransitLog]), fn.self[var::mTag].Get());
}
ZK_CONSTRUCTOR(TestTransitEar) {
    fn.constructor({{var::OnEvent, zkc_Method_TestTransitEar_OnEvent}});
    fn.self[var::mTag] = fn.arg(0);
}

// The three managers' globals replaced by ears tagged with their names.
ZK_SCRIPT(test_transit_ears) {
    zk::global[var::titleMusicManager] = zk::New(fn, zkc_Script_TestTransitEar_code, ZK_STR("title"));
    zk::global[var::ingameMusicManager] = zk::New(fn, zkc_Script_TestTransitEar_code, ZK_STR("ingame"));
    zk::global[var::sfxManager] = zk::New(fn, zkc_Script_TestTransitEar_code, ZK_STR("sfx"));
}

namespace {

TEST(ScreensTransit, TheCloudRowOverhangsBothEdgesAlike) {
    struct Row {
        double width, tile, count, overhang;
    };
    for (const Row& row : std::vector<Row>{{480, 48, 10, 0}, {48, 48, 1, 0}, {500, 48, 11, 14}, {481, 48, 11, 23.5},
                                           {47, 48, 1, 0.5}, {568, 48, 12, 4}}) {
        const screens::CloudRow got = screens::CloudRowAcross(row.width, row.tile);
        EXPECT_EQ(got.count, row.count) << row.width;
        EXPECT_EQ(got.overhang, row.overhang) << row.width;
        EXPECT_EQ(got.count * row.tile - got.overhang - row.width, got.overhang) << "the right overhang, " << row.width;
    }
}

struct Transit {
    testsupport::TempDir dir{"zentrik_transit"};
    GameHarness game{{{"ZENTRIK_SAVE_DIR", dir.c_str()}, {"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio"};
    bool Start() {
        if (!game.Started()) return false;
        // No leaderboard service: the menu's sign-in request starts no cloud
        // fetch, whose answers the test screens would hear.
        game.SetGlobal("leaderboard", Value::Undefined());
        if (!game.Frames(2)) return false;
        game.SetGlobal("gTransitLog", game.Call("array_create", {Value(0.0)}));
        return true;
    }
    Value States() { return game.Member(game.Global("gameStateManager"), "mStates"); }
    int32_t Depth() { return game.Call("ds_list_size", {States()}).Int(); }
    Value State(int32_t at) { return game.Call("ds_list_find_value", {States(), Value(static_cast<double>(at))}); }
    Value Top() { return State(Depth() - 1); }
    static std::string Text(const Value& v) { return v.Kind() == KIND_STRING ? v.pRefString->m_text : "?"; }
    // The names on the stack from the test screen up, joined.
    std::string Stack() {
        std::string names;
        bool from = false;
        for (int32_t i = 0; i < Depth(); ++i) {
            const std::string name = Text(game.Member(State(i), "mName"));
            from = from || name == "A" || name == "B";
            if (from) names += (names.empty() ? "" : ",") + name;
        }
        return names;
    }
    void Run(CompiledScriptFunction function, std::vector<Value> values = {}) {
        std::vector<RValue*> pointers;
        for (Value& v : values) pointers.push_back(&v);
        Value result = Value::Undefined();
        function(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
    }
    std::vector<std::string> Log() {
        std::vector<std::string> out;
        const Value log = game.Global("gTransitLog");
        for (int32_t k = 0; k < log.pArray->m_length; ++k) out.push_back(Text(zk::At(log, k)));
        return out;
    }
    // Saves the frame as a PNG where TRANSIT_CAPTURE_DIR says (set by hand to look at it).
    void Keep(const char* name) {
        const char* look = std::getenv("TRANSIT_CAPTURE_DIR");
        if (!look) return;
        game.Call("screen_save", {Value::String(name)});
        std::filesystem::copy_file(dir / name, std::filesystem::path(look) / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

// The frame's pixels as curtain, screen A, screen B or other.
enum Look { kCurtain, kA, kB, kOther };
Look LookAt(const GameHarness::Frame& f, int32_t x, int32_t y) {
    const uint8_t* p = f.At(x, y);
    auto near = [&](int r, int g, int b) {
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
    };
    if (near(200, 70, 48)) return kCurtain;
    if (near(0, 0xB0, 0)) return kA;
    if (near(0, 0, 0xB0)) return kB;
    return kOther;
}
// How many of the row's pixels look so.
int32_t CountRow(const GameHarness::Frame& f, int32_t y, Look look) {
    int32_t n = 0;
    for (int32_t x = 0; x < f.width; ++x) n += LookAt(f, x, y) == look;
    return n;
}

// The frame's scale from view units to pixels, down the frame.
double Scale(Transit& t, const GameHarness::Frame& f) {
    const Value camera = t.game.Call("view_get_camera", {Value(0.0)});
    return f.height / t.game.Call("camera_get_view_height", {camera}).Real();
}
constexpr int32_t kTileWidth = 48, kTileHeight = 24;  // of the cloud tile, in view units
constexpr int32_t kPuffRow = 14;     // a row of the tile through its puffs and the gaps between them
// Rows of the frame that are all of one look (every fourth row of the range).
bool RowsAre(const GameHarness::Frame& f, int32_t from, int32_t to, Look look) {
    for (int32_t y = std::max(from, 0); y < std::min(to, f.height); y += 4)
        if (CountRow(f, y, look) != f.width) return false;
    return true;
}
// A row that is partly the curtain's puffs and partly the screen beneath:
// round puffs, not a box.
bool Puffs(const GameHarness::Frame& f, int32_t y, Look beneath) {
    return CountRow(f, y, kCurtain) > f.width / 10 && CountRow(f, y, beneath) > f.width / 10;
}

TEST(HarnessScreensTransit, ACoverChangesTheScreenAndAnUncoverShowsTheNextOne) {
    Transit t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    t.Run(zkc_Script_test_transit_ears);
    ASSERT_TRUE(t.game.PushState("TestTransitScreen", {0}));
    const Value a = t.Top();
    std::vector<std::string> stacks{t.Stack()};
    int covering = -1, uncovering = -1;
    bool bUpdatedUnderTheCurtain = false;
    Value b;
    for (int frame = 1; frame <= 60; ++frame) {
        t.game.Frames(1);
        const std::string stack = t.Stack();
        if (stack != stacks.back()) stacks.push_back(stack);
        if (covering < 0 && stack == "A,TransitOutState") covering = frame;
        if (uncovering < 0 && stack == "B,TransitInState") {
            uncovering = frame;
            b = t.State(t.Depth() - 2);
        }
        if (stack == "B,TransitInState") bUpdatedUnderTheCurtain |= t.game.Member(b, "mUpdates").Real() != 0;
        // A message posted under the curtain goes to the three managers.
        if (frame == covering + 3) t.Run(zkc_Script_trigger_event, {Value(28.0), Value(-4.0)});
        // About 0.18 s into the cover, and into the uncover: the edge low,
        // then high, with the puffs below it, then above it.
        if ((covering > 0 && frame == covering + 11) || (uncovering > 0 && frame == uncovering + 11)) {
            const bool out = frame == covering + 11;
            t.Keep(out ? "transit_cover.png" : "transit_uncover.png");
            const GameHarness::Frame f = t.game.Capture();
            ASSERT_GT(f.width, 0);
            const double scale = Scale(t, f);
            const int32_t edge = static_cast<int32_t>(t.game.Member(t.Top(), "mCloudHeight").Real() * scale);
            const int32_t tile = static_cast<int32_t>(kTileHeight * scale);
            if (out) {
                EXPECT_GT(edge, f.height / 2) << "the curtain over the upper part";
                EXPECT_TRUE(RowsAre(f, 0, edge - 2, kCurtain));
                EXPECT_TRUE(Puffs(f, edge + static_cast<int32_t>(kPuffRow * scale), kA));
                EXPECT_TRUE(RowsAre(f, edge + tile + 2, f.height, kA));
            } else {
                EXPECT_LT(edge, f.height / 2) << "the curtain over the lower part";
                EXPECT_TRUE(RowsAre(f, edge + 2, f.height, kCurtain));
                EXPECT_TRUE(Puffs(f, edge - static_cast<int32_t>(kPuffRow * scale), kB));
                EXPECT_TRUE(RowsAre(f, 0, edge - tile - 2, kB));
            }
        }
    }
    EXPECT_EQ(stacks, (std::vector<std::string>{"A", "A,TransitOutState", "B,TransitInState", "B"}));
    EXPECT_EQ(t.game.Member(a, "mUpdates").Real(), 2) << "A not updated while covered";
    EXPECT_FALSE(bUpdatedUnderTheCurtain) << "B not updated while uncovering";
    EXPECT_GT(t.game.Member(b, "mUpdates").Real(), 0) << "B runs once uncovered";
    std::vector<std::string> hooks, ears;
    for (const std::string& line : t.Log()) (line[0] == 'A' || line[0] == 'B' ? hooks : ears).push_back(line);
    EXPECT_EQ(hooks, (std::vector<std::string>{"A:enter", "A:pause", "A:resume", "A:callback", "A:exit", "B:enter",
                                               "B:pause", "B:resume"}));
    EXPECT_EQ(ears, (std::vector<std::string>{"title", "ingame", "sfx"})) << "in the managers' order";
}

// A key pressed while the wipe covers the screen, or while it uncovers the
// next one, reaches no screen: the wipe is the blocking state on top, and the
// uncovered screen's first update does not see it later. A key pressed once
// that screen runs is its step's own press.
TEST(HarnessScreensTransit, KeysPressedDuringTheWipeReachNoScreen) {
    Transit t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    ASSERT_TRUE(t.game.PushState("TestTransitScreen", {0}));
    auto press = [&t](double key) {
        t.game.Call("keyboard_key_press", {Value(key)});
        t.game.Frames(1);
        t.game.Call("keyboard_key_release", {Value(key)});
    };
    int covering = -1, uncovering = -1, uncovered = -1;
    for (int frame = 1; frame <= 60; ++frame) {
        const std::string stack = t.Stack();
        if (covering < 0 && stack == "A,TransitOutState") covering = frame;
        if (uncovering < 0 && stack == "B,TransitInState") uncovering = frame;
        if (uncovered < 0 && stack == "B") uncovered = frame;
        if (frame == covering + 3) press(40);        // down, under the cover
        else if (frame == uncovering + 3) press(32);  // space (select), under the uncover
        else if (frame == uncovered + 2) press(8);    // backspace (quit), once B runs
        else t.game.Frames(1);
    }
    ASSERT_GT(uncovered, 0);
    std::vector<std::string> b;
    for (const std::string& line : t.Log())
        if (line[0] == 'B') b.push_back(line);
    EXPECT_EQ(b, (std::vector<std::string>{"B:enter", "B:pause", "B:resume", "B:quit"}));
}

// Without a callback the screen that started the wipe comes back; the puffs
// show at the top from the first frame; the view moving and growing under
// the curtain moves it but keeps its width and travel; the uncover leaves in
// the step its edge reaches the bottom.
TEST(HarnessScreensTransit, TheEdgesOfTheWipe) {
    Transit t;
    ASSERT_TRUE(t.Start()) << t.game.Error();
    ASSERT_TRUE(t.game.PushState("TestTransitScreen", {1}));
    const Value camera = t.game.Call("view_get_camera", {Value(0.0)});
    const double width = t.game.Call("camera_get_view_width", {camera}).Real();
    const double height = t.game.Call("camera_get_view_height", {camera}).Real();
    Value out, in;
    int covering = -1;
    bool inReachedTheBottomOnStack = false;
    for (int frame = 1; frame <= 60; ++frame) {
        t.game.Frames(1);
        const std::string top = Transit::Text(t.game.Member(t.Top(), "mName"));
        if (covering < 0 && top == "TransitOutState") {
            covering = frame;
            out = t.Top();
            EXPECT_EQ(t.game.Member(out, "mCloudHeight").Real(), 0);
            t.Keep("transit_first.png");
            const GameHarness::Frame f = t.game.Capture();
            const double scale = Scale(t, f);
            EXPECT_TRUE(RowsAre(f, 0, static_cast<int32_t>(3 * scale), kCurtain)) << "the tile's band at the top";
            EXPECT_TRUE(Puffs(f, static_cast<int32_t>(kPuffRow * scale), kA)) << "the puffs already show";
            EXPECT_TRUE(RowsAre(f, static_cast<int32_t>((kTileHeight + 1) * scale), f.height, kA));
        }
        if (covering > 0 && frame == covering + 4) {
            t.game.Call("camera_set_view_pos", {camera, Value(30.0), Value(20.0)});
            t.game.Call("camera_set_view_size", {camera, Value(width * 1.5), Value(height)});
        }
        if (covering > 0 && frame == covering + 5) {
            // The curtain from the view's left and top, as wide as the
            // screen was: two thirds of the wider view.
            t.Keep("transit_moved.png");
            const GameHarness::Frame f = t.game.Capture();
            EXPECT_EQ(LookAt(f, 1, 1), kCurtain);
            EXPECT_NEAR(CountRow(f, 4, kCurtain), f.width * 2 / 3.0, 3);
            // The cloud row's solid band, just below the edge, overhangs
            // the curtain on the right as the screen's width had it.
            const double reach = width + screens::CloudRowAcross(width, kTileWidth).overhang;
            const int32_t band = static_cast<int32_t>((t.game.Member(out, "mCloudHeight").Real() + 2) * Scale(t, f));
            EXPECT_NEAR(CountRow(f, band, kCurtain), f.width * reach / (width * 1.5), 3);
            EXPECT_EQ(t.game.Member(out, "mScreenWidth").Real(), width);
            EXPECT_EQ(t.game.Member(out, "mScreenHeight").Real(), height);
        }
        if (top == "TransitInState") {
            in = t.Top();
            inReachedTheBottomOnStack |=
                t.game.Member(in, "mCloudHeight").Real() >= t.game.Member(in, "mScreenHeight").Real();
        }
    }
    EXPECT_EQ(t.Stack(), "A");
    EXPECT_EQ(t.Log(), (std::vector<std::string>{"A:enter", "A:pause", "A:resume", "A:pause", "A:resume"}));
    EXPECT_EQ(t.game.Member(out, "mCloudHeight").Real(), height) << "the travel taken at construction";
    ASSERT_EQ(in.Kind(), KIND_OBJECT);
    EXPECT_EQ(t.game.Member(in, "mCloudHeight").Real(), t.game.Member(in, "mScreenHeight").Real());
    EXPECT_FALSE(inReachedTheBottomOnStack) << "it leaves in the step its edge reaches the bottom";
}

}  // namespace
