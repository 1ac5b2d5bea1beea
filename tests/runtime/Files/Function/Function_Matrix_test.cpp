// Matrix, GPU state and light built-ins: builders, products, the matrix
// stack, state setters and getters with their messages, state maps, lights,
// and a world matrix moving what is drawn.
#include "runtime/Files/Function/Function_GraphicsTest.h"

#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Shader/Shader_Main.h"
#include "Support/Support_Data_StructuresMap.h"

#include <cmath>

namespace {

using drawtest::A;
// Numbers exactly, arrays in brackets.
std::string Show(const RValue& v) {
    // Arrays are written element by element through a recursive call, so an array within an array
    // gets brackets of its own. Any other value is printed from its val field, so this suits
    // results that hold a real.
    if (KindOf(v) == KIND_ARRAY) {
        std::string s = "[";
        for (int32_t i = 0; i < v.pArray->m_length; ++i) s += (i ? "," : "") + Show(v.pArray->m_pArray[i]);
        return s + "]";
    }
    char text[40];
    // Ten digits are enough to print a full 32-bit colour such as 0xFF112233 as 4279312947, where
    // plain %g would round it to six. Negative zero prints as "-0", and the expected texts below
    // rely on that.
    std::snprintf(text, sizeof text, "%.10g", v.val);
    return text;
}
using Matrices = drawtest::DrawTest;

A Identity() {
    return A::Arr({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}
// The offsets fill elements 12 to 14, the last row of four, so a point is multiplied as a row from
// the left.
A Translation(double x, double y, double z) {
    return A::Arr({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}
// An array of the right kind but with too few elements, for the refusals that look at the length
// and not at the kind.
A Short() { return A::Arr({1, 0, 0}); }

// The arguments of matrix_build are position, rotation in degrees and scale, three of each. The
// first call turns by 90 degrees about z, which puts -1 in element 1 and 1 in element 4.
TEST_F(Matrices, BuildersAndProducts) {
    const RValue& m = Named("matrix_build", {0, 0, 0, 0, 0, 90, 1, 1, 1});
    ASSERT_EQ(m.pArray->m_length, 16);
    // Sine and cosine of 90 degrees come out slightly off in floating point, so the rotated
    // elements are compared with a tolerance; the position is untouched and compared exactly.
    EXPECT_NEAR(m.pArray->m_pArray[1].val, -1.0, 1e-6);
    EXPECT_NEAR(m.pArray->m_pArray[4].val, 1.0, 1e-6);
    EXPECT_NEAR(m.pArray->m_pArray[0].val, 0.0, 1e-6);
    EXPECT_EQ(m.pArray->m_pArray[12].val, 0.0);
    // With no rotation the scale 2, 3, 4 stands on the diagonal and the position in elements 12 to
    // 14. The -0 in element 6 is part of the expected text, so a change of sign there would fail.
    EXPECT_EQ(Show(Named("matrix_build", {5, 6, 7, 0, 0, 0, 2, 3, 4})), "[2,0,0,0,0,3,-0,0,0,0,4,0,5,6,7,1]");
    EXPECT_EQ(Show(Named("matrix_build_identity")), "[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]");
    // The offsets add up: 1 + 10, 2 + 20, 3 + 30. Two translations give the same product in either
    // order, so this doesn't pin the order of the factors.
    EXPECT_EQ(Show(Named("matrix_multiply", {Translation(1, 2, 3), Translation(10, 20, 30)})),
              "[1,0,0,0,0,1,0,0,0,0,1,0,11,22,33,1]");
    EXPECT_EQ(Show(Named("matrix_transform_vertex", {Identity(), 1, 2, 3})), "[1,2,3]");
    EXPECT_EQ(Show(Named("matrix_transform_vertex", {Translation(5, 5, 5), 1, 2, 3})), "[6,7,8]");
    // The optional fifth argument is w, and giving it makes the result four elements long. With w
    // at 0 the translation is multiplied away, so 1, 2, 3 stays as it was instead of becoming 6,
    // 7, 8.
    EXPECT_EQ(Show(Named("matrix_transform_vertex", {Translation(5, 5, 5), 1, 2, 3, 0})), "[1,2,3,0]");

    struct Refusal {
        const char* name;
        std::vector<A> args;
        const char* message;
    };
    // Wrong count, wrong kind and wrong length have messages of their own. For matrix_multiply,
    // one argument is refused for the count, a number for its kind, and a three-element array for
    // its length.
    const std::vector<Refusal> refusals = {
        {"matrix_get", {3}, "Illegal matrix type"},
        {"matrix_set", {-1, Identity()}, "Illegal matrix type"},
        {"matrix_set", {0, 5}, "Illegal argument type, expecting matrix"},
        {"matrix_set", {0, Short()}, "Illegal matrix"},
        {"matrix_build", {0, 0, 0}, "Illegal argument count or type"},
        {"matrix_build_projection_perspective", {0, 10, 1, 100},
         "matrix_build_projection_perspective() - can't have width or height of zero"},
        {"matrix_build_projection_perspective_fov", {60, 0, 1, 100},
         "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
        {"matrix_multiply", {Identity()}, "Illegal argument count expected 2 got 1"},
        {"matrix_multiply", {Identity(), 4}, "Illegal argument type expected array"},
        {"matrix_multiply", {Identity(), Short()}, "Illegal matrix expected array with 16 elements"},
        {"matrix_transform_vertex", {7, 1, 2, 3}, "Illegal argument type"},
        {"matrix_transform_vertex", {Short(), 1, 2, 3}, "Illegal matrix"},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(Error(r.name, r.args), r.message) << r.name;
}

// The stack is state that outlives a call, so the test clears it first and ends with it empty.
TEST_F(Matrices, TheStackHoldsFiftyPushesAndRefusesBadArgumentsWithoutCounting) {
    Named("matrix_stack_clear");
    EXPECT_EQ(Number("matrix_stack_is_empty"), 1);
    EXPECT_EQ(Error("matrix_stack_push", {5}), "matrix_stack_push() - argument must be matrix");
    EXPECT_EQ(Error("matrix_stack_push", {Short()}), "matrix_stack_push() - matrix not valid");
    EXPECT_EQ(Number("matrix_stack_is_empty"), 1);  // refused pushes leave the depth
    Named("matrix_stack_push", {Translation(1, 0, 0)});
    Named("matrix_stack_push", {Translation(0, 2, 0)});
    // A push multiplies its matrix with the current top instead of replacing it, so offsets of 1
    // in x and 2 in y are both in the result.
    EXPECT_EQ(Show(Named("matrix_stack_top")), "[1,0,0,0,0,1,0,0,0,0,1,0,1,2,0,1]");
    // Two matrices are already on the stack, so counting from 2 adds 48 and fills it to fifty. A
    // push without an argument takes up a level as well, and the next one must be refused.
    for (int i = 2; i < 50; ++i) Named("matrix_stack_push");
    EXPECT_EQ(Error("matrix_stack_push"), "matrix_stack_push() - stack is full");
    // Replacing the top needs no free level, so it works on a full stack.
    Named("matrix_stack_set", {Translation(9, 9, 9)});
    EXPECT_EQ(Error("matrix_stack_set", {Short()}), "matrix_stack_set() - Illegal matrix");
    EXPECT_EQ(Error("matrix_stack_set"), "matrix_stack_set() - expects matrix");
    // Ten more pops than there are levels: the surplus ones do nothing, and the depth doesn't fall
    // below empty.
    for (int i = 0; i < 60; ++i) Named("matrix_stack_pop");
    EXPECT_EQ(Number("matrix_stack_is_empty"), 1);
    // An empty stack answers identity, not the translation by 9 that was last set as its top.
    EXPECT_EQ(Show(Named("matrix_stack_top")), "[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]");
}

// Setters and getters need not mirror each other, and the expectations record where they differ.
// Mode 5 reads back as 1, mode 4 has no number and gives -1, and equation 2 reads back as 4. The
// blend mode, colour mask and depth are put back along the way so that later drawing isn't
// affected.
TEST_F(Matrices, BlendModesEquationsAndFogReadBack) {
    Named("gpu_set_blendmode", {1});
    EXPECT_EQ(Number("gpu_get_blendmode"), 1);
    Named("gpu_set_blendmode", {5});
    EXPECT_EQ(Number("gpu_get_blendmode"), 1);  // the equation is not consulted
    Named("gpu_set_blendmode", {4});
    EXPECT_EQ(Number("gpu_get_blendmode"), -1);
    Named("gpu_set_blendmode_ext_sepalpha", {5, 6, 2, 2});
    EXPECT_EQ(Number("gpu_get_blendmode"), -1);
    EXPECT_EQ(Show(Named("gpu_get_blendmode_ext_sepalpha")), "[5,6,2,2]");
    // The array form takes its first two elements and accepts a third, while an array of one is
    // refused below. The same two factors are used for alpha, so the source alpha factor reads 3.
    Named("gpu_set_blendmode_ext", {A::Arr({3, 4, 9})});
    EXPECT_EQ(Show(Named("gpu_get_blendmode_ext")), "[3,4]");
    EXPECT_EQ(Number("gpu_get_blendmode_srcalpha"), 3);
    Named("gpu_set_blendequation", {2});
    EXPECT_EQ(Number("gpu_get_blendequation"), 4);
    Named("gpu_set_blendequation_sepalpha", {3, 5});
    EXPECT_EQ(Show(Named("gpu_get_blendequation_sepalpha")), "[1,2]");
    Named("gpu_set_blendmode", {0});

    Named("gpu_set_fog", {1, 0x112233, 10, 50});
    // Switching fog off leaves the colour and range from the call before: 0x112233, 10 and 50 are
    // read back, not the values passed here. The colour returns with its alpha byte set to FF.
    Named("gpu_set_fog", {A::Arr({0, 0x445566, 0, 100})});
    EXPECT_EQ(Show(Named("gpu_get_fog")), "[0," + std::to_string(0xFF112233u) + ",10,50]");
    Named("gpu_set_colourwriteenable", {1, 0, 1, 0});
    EXPECT_EQ(Show(Named("gpu_get_colorwriteenable")), "[1,0,1,0]");
    // All four channels are opened again; with the mask 1, 0, 1, 0 later drawing would lose its
    // green and alpha.
    Named("gpu_set_colorwriteenable", {A::Arr({1, 1, 1, 1})});

    Named("gpu_set_tex_max_aniso", {4});
    Named("gpu_set_tex_max_aniso", {0});  // logged, nothing set
    EXPECT_EQ(Number("gpu_get_tex_max_aniso"), 4);
    // The form with a stage number changes that stage alone. Asking for stage 9, which doesn't
    // exist, gives -1 instead of raising an error.
    Named("gpu_set_tex_max_aniso_ext", {3, 8});
    EXPECT_EQ(Number("gpu_get_tex_max_aniso_ext", {3}), 8);
    EXPECT_EQ(Number("gpu_get_tex_max_aniso_ext", {9}), -1);
    Named("gpu_set_texrepeat", {1});
    EXPECT_EQ(Number("gpu_get_tex_repeat"), 1);
    Named("gpu_set_tex_filter_ext", {2, 1});
    EXPECT_EQ(Number("gpu_get_texfilter_ext", {2}), 1);
    EXPECT_EQ(Number("gpu_get_texfilter_ext", {1}), 0);
    // The form without a stage reaches all of them, so stage 7 reads the new bias. The value -0.5
    // is exact in binary, so it can be compared without a tolerance.
    Named("gpu_set_tex_mip_bias", {-0.5});
    EXPECT_EQ(Number("gpu_get_tex_mip_bias_ext", {7}), -0.5);
    Named("gpu_set_depth", {20000});
    EXPECT_EQ(Number("gpu_get_depth"), 20000);
    Named("gpu_set_depth", {0});

    struct Refusal {
        const char* name;
        std::vector<A> args;
        const char* message;
    };
    // Messages are compared in full, including the function name inside them, which isn't in each
    // case the name that was called: gpu_get_tex_max_mip_ext answers as gpu_get_texmaxmip_ext.
    const std::vector<Refusal> refusals = {
        {"gpu_set_fog", {1, 2}, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"},
        {"gpu_set_fog", {A::Arr({1, 2})}, "gpu_set_fog() - invalid array (must be 4 values)"},
        {"gpu_set_blendmode_ext", {A::Arr({1})}, "gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
        {"gpu_set_blendmode_ext", {1, 2, 3}, "gpu_set_blendmode_ext() - should be passed two parameters"},
        {"gpu_set_blendmode_ext_sepalpha", {A::Arr({1, 2, 3, 4, 5})},
         "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"},
        {"gpu_set_colourwriteenable", {1, 1}, "gpu_set_colourwriteenable() - should be passed four parameters"},
        {"gpu_set_zfunc", {}, "gpu_set_zfunc() - should be passed a single parameter"},
        {"gpu_set_texfilter_ext", {1}, "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
        {"gpu_get_blendenable", {1}, "gpu_get_blendenable() - shouldn't take any arguments"},
        {"gpu_get_colourwriteenable", {1}, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        {"gpu_get_tex_max_mip_ext", {}, "gpu_get_texmaxmip_ext() - should take stage index"},
        {"gpu_set_state", {}, "gpu_set_state() - wrong number of arguments - should take ds_map"},
        {"gpu_set_state", {99999}, "gpu_set_state() - ds_map index is invalid"},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(Error(r.name, r.args), r.message) << r.name;
}

// The map is compared with the raw render and sampler states, not only through the getters, so a
// state without a check of its own is covered too. The first calls set blending, fog and two
// samplers to unusual values so that restoring them can be seen.
TEST_F(Matrices, AStateMapRestoresEveryStateItHolds) {
    Named("gpu_set_blendmode", {2});
    Named("gpu_set_fog", {1, 0x0000FF, 3.5, 70});
    Named("gpu_set_tex_mip_bias_ext", {5, 1.25});
    Named("gpu_set_texrepeat_ext", {6, 1});
    const int32_t map = static_cast<int32_t>(Number("gpu_get_state"));
    // The copy is taken right after the map and before any further change, so both describe the
    // same moment.
    uint32_t before[kRenderStateCount], samplers[kTextureStageCount][kSamplerStateCount];
    for (int32_t id = 0; id < kRenderStateCount; ++id) before[id] = g_RenderStates.GetRenderState(id);
    for (int32_t s = 0; s < kTextureStageCount; ++s)
        for (int32_t id = 0; id < kSamplerStateCount; ++id) samplers[s][id] = g_RenderStates.GetSamplerState(s, id);

    // Everything set above is overwritten, with the alpha test reference as well; without this the
    // comparison would hold even if gpu_set_state did nothing.
    Named("gpu_set_blendmode", {0});
    Named("gpu_set_fog", {0, 0, 0, 0});
    Named("gpu_set_tex_mip_bias", {0});
    Named("gpu_set_texrepeat", {0});
    Named("gpu_set_alphatestref", {9});
    EXPECT_EQ(Number("gpu_set_state", {map}), -1);
    EXPECT_EQ(Number("gpu_get_blendmode"), 2);
    for (int32_t id = 0; id < kRenderStateCount; ++id)
        if (id != RS_ALPHATESTREF) { EXPECT_EQ(g_RenderStates.GetRenderState(id), before[id]) << id; }
    EXPECT_EQ(g_RenderStates.GetRenderState(RS_ALPHATESTREF), before[RS_ALPHATESTREF]);
    for (int32_t s = 0; s < kTextureStageCount; ++s)
        for (int32_t id = 0; id < kSamplerStateCount; ++id)
            EXPECT_EQ(g_RenderStates.GetSamplerState(s, id), samplers[s][id]) << s << "/" << id;
    // The map is destroyed by the test itself, and only after gpu_set_state has read it.
    DS_MapDestroyIndex(map);

    // Pushing and popping brings back what was pushed.
    Named("gpu_push_state");
    // Blending is switched off between push and pop, so reading 1 afterwards shows that the pop
    // really restored it.
    Named("gpu_set_blendenable", {0});
    Named("gpu_pop_state");
    EXPECT_EQ(Number("gpu_get_blendenable"), 1);
    Named("gpu_set_blendmode", {0});
    Named("gpu_set_fog", {0, 0, 0, 0});
}

// A light reads back as enabled flag, kind, three coordinates, range and colour. Kind 0 is
// directional and 1 is a point light. Light 3 is defined but not enabled, so its first element is
// 0.
TEST_F(Matrices, LightsAreDefinedEnabledAndReadBack) {
    Named("draw_light_define_direction", {2, 0, 0, 10, 0x3366FF});
    // The direction 0, 0, 10 is brought to length one and turned round, which gives -0, -0, -1. A
    // directional light has no range of its own and shows 1 there.
    Named("draw_light_enable", {2, true});
    EXPECT_EQ(Show(Named("draw_light_get", {2})),
              "[1,0,-0,-0,-1,1," + std::to_string(0xFF3366FFu) + "]");
    Named("draw_light_define_point", {3, 10, 20, 30, 100, 0x00FF00});
    EXPECT_EQ(Show(Named("draw_light_get", {3})), "[0,1,10,20,30,100," + std::to_string(0xFF00FF00u) + "]");
    Named("draw_light_define_ambient", {0x102030});
    // The ambient colour comes back without the FF alpha byte that the colours of single lights
    // have.
    EXPECT_EQ(Number("draw_light_get_ambient"), 0x102030);
    Named("draw_set_lighting", {true});
    EXPECT_EQ(Number("draw_get_lighting"), 1);
    EXPECT_TRUE(g_RenderStates.GetRenderState(RS_LIGHTING) != 0);
    Named("draw_set_lighting", {false});
    // Enabling and defining share this message, while draw_light_get has its own wording for the
    // same fault.
    const char* range = "Light index out of range - must be between 0 and 7 (inclusive)";
    EXPECT_EQ(Error("draw_light_enable", {8, true}), range);
    EXPECT_EQ(Error("draw_light_define_point", {-1, 0, 0, 0, 1, 0}), range);
    EXPECT_EQ(Error("draw_light_get", {8}), "draw_light_get() - light index out of range");
    EXPECT_EQ(Error("draw_light_get"), "draw_light_get() - wrong number of arguments - should take light index");
    Named("draw_light_enable", {2, false});
    // The light block is global, so the lights defined here would still be there for the next
    // test.
    g_ShaderLights = ShaderLightBlock{{}, {}, {}, {}, {}, 0xFFFFFFFFu};
}

// Both rectangles have the same coordinates, and only the world matrix tells them apart. If
// matrix_set didn't draw the waiting batch first, the green square meant for 0 to 9 would also
// land at 100 to 109, and the pixel at 5, 5 would stay black.
TEST_F(Matrices, AWorldMatrixMovesWhatIsDrawnAndFlushesFirst) {
    Named("draw_clear", {0});
    Named("draw_set_colour", {0x00FF00});
    Named("draw_rectangle", {0, 0, 9, 9, 0});  // drawn before the change: stays
    Named("matrix_set", {2, Translation(100, 0, 0)});
    Named("draw_rectangle", {0, 0, 9, 9, 0});
    // The second rectangle is drawn here while the translation still holds, before the identity
    // goes back in.
    EXPECT_EQ(Number("draw_flush"), 0);
    Named("matrix_set", {2, Identity()});
    // The three points lie in the first square, in the moved one, and on the cleared ground
    // between them.
    EXPECT_EQ(Number("draw_getpixel", {5, 5}), 0x00FF00);
    EXPECT_EQ(Number("draw_getpixel", {105, 5}), 0x00FF00);
    EXPECT_EQ(Number("draw_getpixel", {50, 5}), 0);
    EXPECT_EQ(Show(Named("matrix_get", {2})), "[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]");
}

}  // namespace
