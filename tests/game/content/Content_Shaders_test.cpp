// The packed game's shaders on llvmpipe: each compiles, every uniform and
// sampler the code fetches by name is there, and each effect reads back: a
// surface of known colours drawn through the shader onto the cleared frame.
#include "support/GameBundle.h"
#include "support/GLDevice.h"

#include "Graphics_API/CommonOpenGL/VertexBatch.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Engine colours (red in the low byte) and read-back pixels (RGBA, red low).
constexpr double kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

class Shaders : public testsupport::GameBundleTest {
protected:
    void SetUp() override {
        GameBundleTest::SetUp();
        gltest::ResetDevice(540, 960);
        gltest::ResetSurfacesAndCamera();
        Camera_SetDefaultToRectangle(0, 0, 540, 960, 0);
        Call("draw_clear", {Number(kBlack)});
    }
    void TearDown() override {
        Call("shader_reset", {});
        VertexBatch_Flush();
        // The surfaces bound to the samplers go: their stages let go first.
        for (int32_t stage = 1; stage < 4; ++stage) g_RenderStates.SetStageTexture(stage, nullptr);
        Surface_FreeAll();
        CCameraManager::Clear();
    }

    // A built-in with any number of arguments; a raised error fails the test.
    static void CallWith(const char* name, std::vector<RValue> args) {
        int row = -1;
        ASSERT_TRUE(FindFunctionId(name, &row)) << name;
        testbuiltins::Result result;
        const std::string error = testbuiltins::ErrorOf(
            [&] { CallBuiltinRow(row, result.v, nullptr, nullptr, static_cast<int>(args.size()), args.data()); });
        for (RValue& v : args) RValue_Free(&v);
        EXPECT_EQ(error, "") << name;
    }

    // A w x h surface filled with the colour, left as the drawing target
    // when `keep` is set (for further rectangles).
    static double Surface(int32_t w, int32_t h, double colour, double alpha = 1.0, bool keep = false) {
        const double surface = Num("surface_create", {Number(w), Number(h)});
        Call("surface_set_target", {Number(surface)});
        Call("draw_clear_alpha", {Number(colour), Number(alpha)});
        if (!keep) Call("surface_reset_target", {});
        return surface;
    }
    static void Rectangle(int32_t x, int32_t y, int32_t w, int32_t h, double colour) {
        Call("draw_set_colour", {Number(colour)});
        Call("draw_rectangle", {Number(x), Number(y), Number(x + w - 1), Number(y + h - 1), Number(0)});
        Call("draw_set_colour", {Number(kWhite)});
    }

    // Selects the shader and sets its float uniforms, each from 1 to 4 values.
    struct Uniform {
        const char* name;
        std::vector<double> values;
    };
    static void Use(int32_t shader, const std::vector<Uniform>& uniforms = {}) {
        Call("shader_set", {Number(shader)});
        for (const Uniform& u : uniforms) {
            const double handle = Num("shader_get_uniform", {Number(shader), String(u.name)});
            ASSERT_GE(handle, 0) << u.name;
            std::vector<RValue> args{Number(handle)};
            for (double v : u.values) args.push_back(Number(v));
            CallWith("shader_set_uniform_f", std::move(args));
        }
    }
    // Binds the surface's texture to the shader's sampler.
    static void Bind(int32_t shader, const char* sampler, double surface) {
        const double stage = Num("shader_get_sampler_index", {Number(shader), String(sampler)});
        ASSERT_GE(stage, 1) << sampler;
        testbuiltins::Result texture = Call("surface_get_texture", {Number(surface)});
        RValue copy;
        RValue_Copy(&copy, &texture.v);
        CallWith("texture_set_stage", {Number(stage), copy});
    }
    // The surface drawn at (x, y), tinted, through the shader selected.
    static void Draw(double surface, double x, double y, double colour = kWhite, double alpha = 1.0) {
        CallWith("draw_surface_ext", {Number(surface), Number(x), Number(y), Number(1), Number(1), Number(0),
                                      Number(colour), Number(alpha)});
        Call("shader_reset", {});
    }
    // The frame's pixel at (x, y), as red | green << 8 | blue << 16.
    static uint32_t Pixel(int32_t x, int32_t y) {
        VertexBatch_Flush();
        return gltest::GLPixel(x, 959 - y) & 0xFFFFFFu;
    }
    static bool Near(uint32_t got, uint32_t want, int32_t tolerance = 3) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int32_t>(got >> shift & 0xFF) - static_cast<int32_t>(want >> shift & 0xFF)) >
                tolerance)
                return false;
        return true;
    }
    static uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
};

// Every shader compiles and finds the uniforms and samplers the code
// fetches by name (the samplers on stages after the base texture's).
TEST_F(Shaders, EachCompilesWithTheUniformsAndSamplersTheCodeNames) {
    struct Row {
        std::vector<const char*> uniforms, samplers;
    };
    const Row rows[] = {
        /* 0 */ {{"u_fAlpha"}, {}},
        /* 1 */ {{"u_fMaxOffset", "u_fPortHeight", "u_fLineInterval"}, {"u_sDisplacementMap"}},
        /* 2 */ {{"u_vBGColor"}, {}},
        /* 3 */ {{}, {}},
        /* 4 */ {{"u_fColor"}, {}},
        /* 5 */ {{"u_fHueOffset"}, {}},
        /* 6 */ {{}, {}},
        /* 7 */ {{"u_vOffset", "u_fShow", "u_surfacePosSize"}, {"u_sNoise"}},
        /* 8 */ {{"u_fElapsed", "u_fUVOffset"}, {}},
        /* 9 */ {{}, {}},
        /* 10 */ {{"u_fAspectRatio", "u_vNoiseOffset"}, {"u_sNoiseTex"}},
        /* 11 */ {{}, {}},
        /* 12 */ {{}, {}},
        /* 13 */ {{}, {}},
        /* 14 */ {{"u_fElapsed", "u_fUVOffset", "u_fWaveAmt"}, {}},
    };
    for (int32_t shader = 0; shader < 15; ++shader) {
        EXPECT_EQ(Num("shader_is_compiled", {Number(shader)}), 1.0) << shader;
        EXPECT_EQ(Num("shader_get_sampler_index", {Number(shader), String("zk_BaseTexture")}), 0.0) << shader;
        for (const char* name : rows[shader].uniforms)
            EXPECT_GE(Num("shader_get_uniform", {Number(shader), String(name)}), 0.0) << shader << " " << name;
        for (const char* name : rows[shader].samplers)
            EXPECT_GE(Num("shader_get_sampler_index", {Number(shader), String(name)}), 1.0) << shader << " " << name;
    }
}

// One colour in, one colour out: a 32 x 32 surface at (100, 100) read at
// its centre.
TEST_F(Shaders, EachColourEffectReadsBack) {
    struct Case {
        int32_t shader;
        double fill;  // the surface's colour
        double tint;
        std::vector<Uniform> uniforms;
        uint32_t want;
    };
    const double grey = 0x808080, mixed = 0x1EC80A;  // (10, 200, 30)
    const Case cases[] = {
        {0, kRed, kWhite, {{"u_fAlpha", {0.5}}}, Rgb(255, 128, 128)},     // whitened by half
        {3, kRed, kBlue, {}, Rgb(0, 0, 255)},                             // the draw colour
        {4, kRed, kWhite, {{"u_fColor", {0, 0, 1, 0.5}}}, Rgb(128, 0, 128)},  // half way to blue
        {4, kRed, kGreen, {{"u_fColor", {0, 0, 1, 0.5}}}, Rgb(0, 0, 128)},    // the tint first
        {5, kRed, kWhite, {{"u_fHueOffset", {1.0 / 3.0}}}, Rgb(0, 255, 0)},    // a third of the wheel
        {6, kRed, kWhite, {}, Rgb(0, 255, 255)},
        {7, kRed, kWhite, {{"u_fShow", {0}}, {"u_vOffset", {0, 0}}, {"u_surfacePosSize", {100, 100, 32, 32}}},
         Rgb(76, 76, 76)},                                // luminance
        {9, grey, kRed, {}, Rgb(128, 0, 0)},              // red, half opaque
        {11, mixed, kWhite, {}, Rgb(10, 200, 30)},
        {12, 0xC8C8C8, kWhite, {}, Rgb(179, 179, 179)},   // 200 faded by a tenth and a step
        {13, kWhite, kWhite, {}, Rgb(255, 255, 255)},     // full in the middle
    };
    for (const Case& c : cases) {
        Call("draw_clear", {Number(kBlack)});
        const double surface = Surface(32, 32, c.fill);
        Use(c.shader, c.uniforms);
        Draw(surface, 100, 100, c.tint);
        EXPECT_TRUE(Near(Pixel(116, 116), c.want)) << "shader " << c.shader << ": " << std::hex << Pixel(116, 116);
    }
}

// The effects that read a second texture or the texture around the pixel.
TEST_F(Shaders, TheSampledAndShapedEffectsReadBack) {
    const double white = Surface(8, 8, kWhite);

    // 10: white grain lightens by 0.04 of full scale.
    double picture = Surface(32, 32, 0x646464);
    Use(10, {{"u_fAspectRatio", {1}}, {"u_vNoiseOffset", {0.5, 0.5}}});
    Bind(10, "u_sNoiseTex", white);
    Draw(picture, 100, 100);
    EXPECT_TRUE(Near(Pixel(116, 116), Rgb(110, 110, 110))) << std::hex << Pixel(116, 116);

    // 7: while u_fShow is 1 the static moves each grey by at most 0.15 of
    // full scale: white noise lightens red's grey (76), black noise darkens
    // white, and light stays far apart from dark (a text on the panel).
    picture = Surface(32, 32, kRed);
    Use(7, {{"u_fShow", {1}}, {"u_vOffset", {1, 0}}, {"u_surfacePosSize", {100, 100, 32, 32}}});
    Bind(7, "u_sNoise", white);
    Draw(picture, 200, 100);
    EXPECT_TRUE(Near(Pixel(216, 116), Rgb(115, 115, 115))) << std::hex << Pixel(216, 116);
    picture = Surface(32, 32, kWhite);
    const double black = Surface(8, 8, kBlack);
    Use(7, {{"u_fShow", {1}}, {"u_vOffset", {1, 0}}, {"u_surfacePosSize", {100, 100, 32, 32}}});
    Bind(7, "u_sNoise", black);
    Draw(picture, 200, 100);
    EXPECT_TRUE(Near(Pixel(216, 116), Rgb(217, 217, 217))) << std::hex << Pixel(216, 116);

    // 1: red left, blue right; a lit map parts the channels a quarter of the
    // width, a dark one leaves the picture alone.
    picture = Surface(32, 32, kRed, 1.0, true);
    Rectangle(16, 0, 16, 32, kBlue);
    Call("surface_reset_target", {});
    const std::vector<Uniform> aberration = {
        {"u_fMaxOffset", {0.25}}, {"u_fPortHeight", {1}}, {"u_fLineInterval", {2}}};
    Use(1, aberration);
    Bind(1, "u_sDisplacementMap", Surface(32, 32, kWhite));
    Draw(picture, 300, 100);
    EXPECT_TRUE(Near(Pixel(312, 116), Rgb(255, 0, 255))) << std::hex << Pixel(312, 116);
    Use(1, aberration);
    Bind(1, "u_sDisplacementMap", Surface(32, 32, kBlack));
    Draw(picture, 300, 200);
    EXPECT_TRUE(Near(Pixel(312, 216), Rgb(255, 0, 0))) << std::hex << Pixel(312, 216);

    // 2: the middle unchanged, the corner beyond the bulge in the edge colour.
    picture = Surface(32, 32, kGreen);
    Use(2, {{"u_vBGColor", {1, 0, 0, 1}}});
    Draw(picture, 100, 300);
    EXPECT_TRUE(Near(Pixel(116, 316), Rgb(0, 255, 0))) << std::hex << Pixel(116, 316);
    EXPECT_TRUE(Near(Pixel(100, 300), Rgb(255, 0, 0))) << std::hex << Pixel(100, 300);

    // 3: uncovered texels stay uncovered.
    picture = Surface(32, 32, kRed, 1.0, true);
    Call("draw_clear_alpha", {Number(kWhite), Number(0)});
    Call("surface_reset_target", {});
    Use(3);
    Draw(picture, 200, 300, kBlue);
    EXPECT_EQ(Pixel(216, 316), 0u);

    // 13: the column fades out at its top edge.
    picture = Surface(32, 64, kWhite);
    Use(13);
    Draw(picture, 300, 300);
    EXPECT_LT(Pixel(316, 300) & 0xFF, 30u);
    EXPECT_GT(Pixel(316, 332) & 0xFF, 250u);
}

// 8 and 14 move texels: the glitch hides some six-line slices and tints the
// rest cyan or magenta; the wave bends some rows of a striped picture by a
// texel, and none without a wave.
TEST_F(Shaders, TheGlitchAndTheWaveMoveTexels) {
    const double white = Surface(32, 96, kWhite);
    Use(8, {{"u_fElapsed", {0.01}}, {"u_fUVOffset", {1.0 / 32}}});
    Draw(white, 100, 100);
    int32_t hidden = 0, cyan = 0, magenta = 0;
    for (int32_t y = 100; y < 196; ++y) {
        const uint32_t p = Pixel(116, y);
        hidden += p == 0 ? 1 : 0;
        cyan += Near(p, Rgb(153, 255, 255)) ? 1 : 0;
        magenta += Near(p, Rgb(255, 153, 255)) ? 1 : 0;
    }
    EXPECT_EQ(hidden + cyan + magenta, 96);
    EXPECT_GT(hidden, 0);
    EXPECT_GT(cyan + magenta, 0);

    // Red and blue texel columns.
    const double stripes = Surface(32, 64, kRed, 1.0, true);
    for (int32_t x = 1; x < 32; x += 2) Rectangle(x, 0, 1, 64, kBlue);
    Call("surface_reset_target", {});
    auto rowsUnlikeTheFirst = [&](double amount, int32_t left) {
        Use(14, {{"u_fElapsed", {1}}, {"u_fUVOffset", {1.0 / 32}}, {"u_fWaveAmt", {amount}}});
        Draw(stripes, left, 300);
        int32_t unlike = 0;
        for (int32_t y = 300; y < 364; ++y) unlike += Pixel(left + 16, y) != Pixel(left + 16, 300) ? 1 : 0;
        return unlike;
    };
    EXPECT_EQ(rowsUnlikeTheFirst(0, 100), 0);
    EXPECT_GT(rowsUnlikeTheFirst(0.65, 200), 0);
}

}  // namespace
