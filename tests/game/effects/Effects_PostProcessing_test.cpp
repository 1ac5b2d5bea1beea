// Post-processing read back: the view surface reaching the GUI stretched,
// through one pass or a chain of passes, turned on rotated displays (phone
// and tablet), surfaces made again after a loss, and the room size swapped
// by OnResize. A test state fills the view with four coloured quarters.
#include "effects/Effects.h"
#include "game/entities/EntitiesTestSupport.h"

#include <cstdlib>

// A game state paints the camera's view in four solid colours, and the tests look for those
// colours in captured frames and in the post-processing surfaces, so a turned, inverted or
// misplaced picture shows as a wrong colour at a known point. Each test wraps the running game in
// PostProcessingRun, changes the pass list, the tate mode or the surfaces, and runs a few frames
// before it reads anything back. The expected points come from the surface and frame sizes, not
// from fixed pixels.
ZK_DECLARE_SCRIPT(should_rotate_display);

ZK_VARIABLE(OnDraw)
ZK_VARIABLE(OnEvent)
ZK_BUILTIN_VARIABLE(view_camera)
ZK_BUILTIN_VARIABLE(room_width)
ZK_BUILTIN_VARIABLE(room_height)
ZK_FUNCTION(camera_get_view_x)
ZK_FUNCTION(camera_get_view_y)
ZK_FUNCTION(camera_get_view_width)
ZK_FUNCTION(camera_get_view_height)
ZK_FUNCTION(draw_rectangle_colour)

// The view in four quarters: red, green / blue, white.
ZK_METHOD(TestPostState, OnDraw) {
    const zk::Value camera = fn.builtin(var::view_camera)[0];
    const zk::Value x = fn.call(fun::camera_get_view_x, camera), y = fn.call(fun::camera_get_view_y, camera);
    const zk::Value w = fn.call(fun::camera_get_view_width, camera), h = fn.call(fun::camera_get_view_height, camera);
    const zk::Value mx = x + w / 2.0, my = y + h / 2.0, off = zk::Value::Bool(false);
    // The outer edges reach one unit past the view so that no uncovered rim shows at its border;
    // for a view from 0 to 100 the left quarters span -1 to 50. The last argument asks for filled
    // rectangles, not outlines.
    fn.call(fun::draw_rectangle_colour, x - 1.0, y - 1.0, mx, my, c_red, c_red, c_red, c_red, off);
    fn.call(fun::draw_rectangle_colour, mx, y - 1.0, x + w + 1.0, my, c_lime, c_lime, c_lime, c_lime, off);
    fn.call(fun::draw_rectangle_colour, x - 1.0, my, mx, y + h + 1.0, c_blue, c_blue, c_blue, c_blue, off);
    fn.call(fun::draw_rectangle_colour, mx, my, x + w + 1.0, y + h + 1.0, c_white, c_white, c_white, c_white, off);
}
ZK_METHOD(TestPostState, OnEvent) {}
ZK_CONSTRUCTOR(TestPostState) {
    fn.constructor(zkc_Script_GameState_code,
                   {{var::OnDraw, zkc_Method_TestPostState_OnDraw}, {var::OnEvent, zkc_Method_TestPostState_OnEvent}});
}
// [room_width, room_height]
ZK_SCRIPT(effects_test_room_size) {
    // A new array for each call, so a result taken before a resize keeps its old numbers.
    zk::Value out = zk::NewArray();
    zk::Store(out, 0, fn.builtin(var::room_width));
    zk::Store(out, 1, fn.builtin(var::room_height));
    fn.ret(out);
}

namespace {

using namespace entitiestest;

// These are 0xRRGGBB, while the c_ constants used for drawing hold red in the low byte. The green
// quarter is drawn with c_lime because that is the full 0x00FF00; c_green is darker.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Holds the harness by reference, so the game must outlive it.
struct PostProcessingRun {
    GameHarness& game;
    Value post;
    explicit PostProcessingRun(GameHarness& g) : game(g) {
        // Gives the instance up to ten frames to appear and stops at the first frame that has one.
        for (int i = 0; i < 10 && game.Count(obj::o_PostProcessing.index) == 0; ++i) game.Frames(1);
        post = game.Find(obj::o_PostProcessing.index);
    }
    // Replaces the whole pass list with the instance's own members of these names, in the order
    // given. A name given twice puts the same pass in twice, and an empty list means no pass.
    void Passes(std::initializer_list<const char*> names) {
        Value list = zk::NewArray();
        int i = 0;
        for (const char* name : names) zk::Store(list, i++, game.Member(post, name));
        Set(game, post, "mShader", list);
    }
    // Looks the member up at each call, because a surface made again may have another id.
    Value Surface(const char* name) { return game.Member(post, name); }
    // A pixel as 0xRRGGBB: of the presented frame, or of a surface.
    static uint32_t Rgb(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }
    uint32_t SurfacePixel(const Value& surface, double x, double y) {
        // surface_getpixel gives red in the low byte, so the outer two bytes are swapped to match
        // Rgb: a red pixel reads 0x0000FF and becomes 0xFF0000.
        const uint32_t bgr = static_cast<uint32_t>(game.Call("surface_getpixel", {surface, Value(x), Value(y)}).Real());
        return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    }
    double SurfaceWidth(const char* name) { return game.Call("surface_get_width", {Surface(name)}).Real(); }
    double SurfaceHeight(const char* name) { return game.Call("surface_get_height", {Surface(name)}).Real(); }
};

// Compares channel by channel with a tolerance of 8: 0xF70000 passes for 0xFF0000, 0xF60000 does
// not. The casts to int come before the subtraction, which would wrap round in unsigned
// arithmetic.
bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8) return false;
    return true;
}

// The test framework builds the fixture anew for each test, so each gets its own harness. A failed
// assertion in SetUp keeps the test body from running.
struct HarnessEffectsPost : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestPostState"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    void SetUp() override { ASSERT_TRUE(game.Started()) << game.Error(); }
};

TEST_F(HarnessEffectsPost, NoPassOnePassAndChainsShowTheViewStretchedAndEndInTheirSurface) {
    PostProcessingRun run(game);
    ASSERT_EQ(game.Count(obj::o_PostProcessing.index), 1);
    EXPECT_EQ(game.Call("array_length", {run.Surface("mShader")}).Real(), 0);  // not the desktop build
    struct Row {
        const char* what;
        std::initializer_list<const char*> passes;
        bool inverted;
        const char* inverted_surface;  // the chain's surface holding the inverted picture
    };
    // An odd number of inversions leaves the picture inverted and an even number restores it. In
    // both chains mSurface2 ends up with the inverted picture and mSurface with the plain one; the
    // rows with a null surface name check only the presented frame.
    const Row rows[] = {
        {"no pass", {}, false, nullptr},
        {"one pass", {"invert"}, true, nullptr},
        {"two passes end in mSurface", {"invert", "invert"}, false, "mSurface2"},
        {"three passes end in mSurface2", {"invert", "invert", "invert"}, true, "mSurface2"},
    };
    for (const Row& r : rows) {
        run.Passes(r.passes);
        game.Frames(2);
        const GameHarness::Frame frame = game.Capture();
        ASSERT_GT(frame.width, 8);
        // The quarters at the four corners of the GUI, and in the middle of each.
        const struct {
            double fx, fy;
            uint32_t colour;
        } points[] = {{0.02, 0.02, kRed}, {0.98, 0.02, kGreen}, {0.02, 0.98, kBlue}, {0.98, 0.98, kWhite}, {0.25, 0.25, kRed}, {0.75, 0.75, kWhite}};
        for (const auto& p : points) {
            // The mask drops the top byte that the complement also sets: red 0xFF0000 becomes
            // 0xFF00FFFF, then 0x00FFFF.
            const uint32_t want = r.inverted ? (~p.colour & 0xFFFFFF) : p.colour;
            const uint32_t got = PostProcessingRun::Rgb(frame.At(static_cast<int>(p.fx * frame.width), static_cast<int>(p.fy * frame.height)));
            EXPECT_TRUE(Near(got, want)) << r.what << " at " << p.fx << "," << p.fy << ": " << std::hex << got;
        }
        if (r.inverted_surface) {
            const double w = run.SurfaceWidth("mSurface"), h = run.SurfaceHeight("mSurface");
            EXPECT_TRUE(Near(run.SurfacePixel(run.Surface(r.inverted_surface), 2, 2), ~kRed & 0xFFFFFF)) << r.what;
            // The far corner is white when plain and black when inverted, so it tells the two
            // surfaces of a chain apart.
            EXPECT_TRUE(Near(run.SurfacePixel(run.Surface("mSurface"), w - 3, h - 3), kWhite)) << r.what;
        }
    }
}

TEST_F(HarnessEffectsPost, APhoneInTateModeTurnsTheImageAQuarterClockwiseAndResizeSwapsTheRoom) {
    PostProcessingRun run(game);
    const Value resizer = game.Find(obj::o_ScreenResizer.index);
    Set(game, resizer, "mTateMode", Value::Bool(true));
    const Value before = Script(zkc_Script_effects_test_room_size);
    Method(game, run.post, "OnResize");
    const Value after = Script(zkc_Script_effects_test_room_size);
    const double vw = game.Call("camera_get_view_width", {game.Call("view_get_camera", {Value(0.0)})}).Real();
    const double vh = game.Call("camera_get_view_height", {game.Call("view_get_camera", {Value(0.0)})}).Real();
    // The room takes the view's size with width and height exchanged.
    EXPECT_EQ(zk::At(after, 0).Real(), vh);
    EXPECT_EQ(zk::At(after, 1).Real(), vw);
    (void)before;
    game.Frames(2);
    const GameHarness::Frame frame = game.Capture();
    const double pw = run.SurfaceWidth("mSurface"), ph = run.SurfaceHeight("mSurface");
    // Unscaled, the surface's top-left at the GUI's top-right, its x axis down
    // the screen: surface (sx, sy) shows at GUI (width - sy, sx).
    const struct {
        double sx, sy;
        uint32_t colour;
    } points[] = {{0.1, 0.1, kRed}, {0.9, 0.1, kGreen}, {0.1, 0.9, kBlue}, {0.9, 0.9, kWhite}};
    int checked = 0;
    for (const auto& p : points) {
        // With a frame 200 wide and a 300 by 200 surface, the point (0.9, 0.1) gives gx = 200 - 20
        // = 180 and gy = 270: green shows at the lower right.
        const int gx = frame.width - static_cast<int>(p.sy * ph), gy = static_cast<int>(p.sx * pw);
        // The image is not scaled to the frame, so a point may fall outside it and is skipped; the
        // count below keeps the test from passing with hardly a point compared.
        if (gx < 0 || gx >= frame.width || gy < 0 || gy >= frame.height) continue;
        ++checked;
        EXPECT_TRUE(Near(PostProcessingRun::Rgb(frame.At(gx, gy)), p.colour)) << p.sx << "," << p.sy;
    }
    EXPECT_GE(checked, 2);
    EXPECT_TRUE(Near(PostProcessingRun::Rgb(frame.At(frame.width - 2, 1)), kRed));
    // Leaving tate mode and resizing again must give the room its unswapped width back.
    Set(game, resizer, "mTateMode", Value::Bool(false));
    Method(game, run.post, "OnResize");
    EXPECT_EQ(zk::At(Script(zkc_Script_effects_test_room_size), 0).Real(), vw);
}

TEST_F(HarnessEffectsPost, LostSurfacesAreMadeAgainAndTheDisplacementMapStartsBlack) {
    PostProcessingRun run(game);
    run.Passes({"chromaticAbberation", "screenNoise"});
    game.Frames(2);
    const Value aberration = game.Member(run.post, "chromaticAbberation");
    const Value map = game.Member(aberration, "displacementMap");
    ASSERT_TRUE(static_cast<bool>(game.Call("surface_exists", {map})));
    // Freeing the surfaces from outside the effect code stands in for a loss; the frames that
    // follow must make them again.
    game.Call("surface_free", {map});
    game.Call("surface_free", {run.Surface("mSurface")});
    game.Frames(2);
    EXPECT_TRUE(static_cast<bool>(game.Call("surface_exists", {run.Surface("mSurface")})));
    // View 0 must point at the new surface too, or the view would still be tied to the freed one.
    EXPECT_EQ(game.Call("view_get_surface_id", {Value(0.0)}).Real(), run.Surface("mSurface").Real());
    const Value again = game.Member(aberration, "displacementMap");
    ASSERT_TRUE(static_cast<bool>(game.Call("surface_exists", {again})));
    EXPECT_EQ(run.SurfacePixel(again, 5, 5), 0u);
    // A disc added to the map brightens its middle.
    Method(game, aberration, "AddToDisplacementMap",
           {Value(game.Call("camera_get_view_x", {game.Call("view_get_camera", {Value(0.0)})}).Real() + 20), Value(20.0 + game.Call("camera_get_view_y", {game.Call("view_get_camera", {Value(0.0)})}).Real()), Value(10.0)});
    // The disc is placed 20 units from the view's corner on both axes, so it must land at (20, 20)
    // of the map wherever the camera stands.
    EXPECT_GT(run.SurfacePixel(again, 20, 20) & 0xFF, 0x80u);
    // The noise moves at most once a frame and stands while the game is paused.
    const Value noise = game.Member(run.post, "screenNoise");
    game.SetGlobal("dtModifier", Value(0.0));
    // One frame passes before the offset is read, so that a move still due does not count against
    // the pause.
    game.Frames(1);
    const double x0 = zk::At(game.Member(noise, "offset"), 0).Real();
    game.Frames(10);
    EXPECT_EQ(zk::At(game.Member(noise, "offset"), 0).Real(), x0);
}

// The tablet setting is part of the environment the harness is constructed with, hence a fixture
// of its own.
struct HarnessEffectsPostTablet : ::testing::Test {
    GameHarness game{{{"ZENTRIK_START_STATE", "TestPostState"}, {"ZENTRIK_TABLET", "1"}, {"ZENTRIK_BUS_LOG", "1"}}, "-noaudio"};
    void SetUp() override { ASSERT_TRUE(game.Started()) << game.Error(); }
};

TEST_F(HarnessEffectsPostTablet, ATabletTurnsTheImageAQuarterCounterClockwise) {
    PostProcessingRun run(game);
    // A tablet turns the display when it is not in tate mode.
    Set(game, game.Find(obj::o_ScreenResizer.index), "mTateMode", Value::Bool(false));
    // Makes sure the display is turned at all, so that the pixels below test only the direction.
    ASSERT_TRUE(static_cast<bool>(Script(zkc_Script_should_rotate_display)));
    game.Frames(2);
    const GameHarness::Frame frame = game.Capture();
    const double pw = run.SurfaceWidth("mSurface"), ph = run.SurfaceHeight("mSurface");
    // The surface's top-left at the GUI's bottom-left, its x axis up the
    // screen: surface (sx, sy) shows at GUI (sy, height - sx).
    const struct {
        double sx, sy;
        uint32_t colour;
    } points[] = {{0.1, 0.1, kRed}, {0.9, 0.1, kGreen}, {0.1, 0.9, kBlue}, {0.9, 0.9, kWhite}};
    int checked = 0;
    for (const auto& p : points) {
        // With a frame 300 high and a 300 by 200 surface, the point (0.9, 0.1) gives gx = 20 and
        // gy = 300 - 270 = 30: green shows at the upper left, opposite to where the phone's turn
        // puts it.
        const int gx = static_cast<int>(p.sy * ph), gy = frame.height - static_cast<int>(p.sx * pw);
        if (gx < 0 || gx >= frame.width || gy < 0 || gy >= frame.height) continue;
        ++checked;
        EXPECT_TRUE(Near(PostProcessingRun::Rgb(frame.At(gx, gy)), p.colour)) << p.sx << "," << p.sy;
    }
    EXPECT_GE(checked, 2);
    // Red in the bottom-left corner settles the direction: a clockwise turn that fills the frame
    // would show white there.
    EXPECT_TRUE(Near(PostProcessingRun::Rgb(frame.At(1, frame.height - 2)), kRed));
}

}  // namespace
