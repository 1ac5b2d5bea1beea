// Shaders read from a writer-made data file on llvmpipe: status and error
// texts of a good, a failing and an empty shader, samplers and uniform
// tables, declared attributes, what becomes current and what it receives,
// the setter rules, and a uniform colour read back from the framebuffer.
#include "runtime/Files/Runner/Runner_FormTestSupport.h"
#include "support/BuiltinCall.h"
#include "support/GLDevice.h"
#include "support/TestValues.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Shader/Shader_Main.h"
#include "Tags/TagManager.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// The good and the failing shader share this text. Passing in_Colour on through v_colour gives the
// fragment text's branch something to read, so both declared attributes stay in use.
const char kVertex[] = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
uniform mat4 zk_Matrices[5];
varying vec4 v_colour;
void main() {
    gl_Position = zk_Matrices[4] * vec4(in_Position, 1.0);
    v_colour = in_Colour;
}
)";

// Every uniform stays active; with ordinary values the colour is u_tint.
const char kFragment[] = R"(precision mediump float;
uniform vec4 u_tint;
uniform vec4 u_vectors[2];
uniform float u_scale;
uniform mat4 u_matrix;
uniform mat2 u_small[2];
uniform int u_mode;
uniform vec4 zk_AmbientColour;
uniform bool zk_LightingEnabled;
uniform sampler2D zk_BaseTexture;
uniform sampler2D u_extra;
uniform sampler2D u_more;
uniform sampler2D u_pair[2];
varying vec4 v_colour;
void main() {
    float k = u_scale + u_vectors[1].x + u_matrix[0][0] + u_small[1][0][0] + float(u_mode) + zk_AmbientColour.x;
    if (zk_LightingEnabled) k += 1.0;
    vec4 textures = texture2D(zk_BaseTexture, vec2(0.5)) * texture2D(u_extra, vec2(0.5)) * texture2D(u_more, vec2(0.5)) *
                    texture2D(u_pair[0], vec2(0.5)) * texture2D(u_pair[1], vec2(0.5));
    gl_FragColor = k > 1e30 ? textures + v_colour : u_tint;
}
)";

// A fragment text in the later GLSL form: nothing may precede its #version.
const char kVertex300[] = R"(#version 300 es
in vec3 in_Position;
in vec4 in_Colour1;
in vec2 in_UV;
in vec4 in_Colour;
in vec2 in_TextureCoord;
uniform mat4 zk_Matrices[5];
out vec4 v_colour;
void main() {
    gl_Position = zk_Matrices[4] * vec4(in_Position, 1.0);
    v_colour = in_Colour + in_Colour1 + vec4(in_UV, in_TextureCoord);
}
)";
// dFdx belongs to the core of this GLSL form, and so do the in and out qualifiers, so the text
// compiles only when the #version line is still its first.
const char kFragment300[] = R"(#version 300 es
precision mediump float;
in vec4 v_colour;
out vec4 colour;
void main() { colour = v_colour + vec4(dFdx(v_colour.x)); }
)";

// A zk_Matrices that is no matrix array: the five matrices are not sent to it.
const char kVertexVectors[] = R"(attribute vec3 in_Position;
uniform vec3 zk_Matrices[5];
void main() { gl_Position = vec4(in_Position + zk_Matrices[4], 1.0); }
)";

// The values are slot numbers in ShaderGame's shader list and serve as script handles, so the two
// orders must stay the same. Slots run from 0 to 5, which makes 6 the first illegal index.
enum ShaderId { kGood, kFailing, kEmpty, kMissing, kLater, kVectors };

// Builds the one game every test here loads. The order of each attribute list matters: the
// program's attribute table follows it, and the usage indices are counted along it.
Pack::Game ShaderGame() {
    Pack::Game game;
    Pack::Shader good;
    good.name = "sh_good";
    good.vertex = kVertex;
    good.fragment = kFragment;
    good.attributes = {"in_Position", "in_Colour"};
    good.extended = true;
    // Only entry 1 gets data. Entry 0 stays empty, so the status test can tell a block of three
    // bytes from one that reads back as null.
    good.data[1] = {1, 2, 3};
    Pack::Shader failing;
    failing.name = "sh_failing";
    failing.vertex = kVertex;
    failing.fragment = "void main() { gl_FragColor = vec4(1.0) }\n";  // no semicolon
    Pack::Shader empty;
    empty.name = "sh_empty";
    Pack::Shader missing;
    // An absent shader still takes slot 3, so the two after it keep their ids 4 and 5 and the
    // count stays 6, while Shader_Get returns null for it.
    missing.present = false;
    Pack::Shader later;
    later.name = "sh_later";
    later.vertex = kVertex300;
    later.fragment = kFragment300;
    later.attributes = {"in_Position", "in_Colour1", "in_UV", "in_Colour", "in_TextureCoord"};
    Pack::Shader vectors;
    vectors.name = "sh_vectors";
    vectors.vertex = kVertexVectors;
    vectors.fragment = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    vectors.attributes = {"in_Position"};
    game.shaders = {good, failing, empty, missing, later, vectors};
    game.pageEntries.resize(1);
    game.pageEntries[0].texturePage = 32000;  // names no texture there is
    return game;
}

// Loads ShaderGame afresh for each test and drives the shader built-ins by their script names,
// then checks the effect through GL itself. Script values that own memory live in m_kept until
// TearDown.
class ShaderFile : public formtest::LoaderTest {
protected:
    // The GL context is made before the load, since the shaders need it to compile. A failed
    // ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        LoaderTest::SetUp();
        ASSERT_TRUE(gltest::EnsureDevice()) << "no GLES 3 context";
        gltest::ResetDevice(64, 64);
        ASSERT_TRUE(Load(formtest::Write(ShaderGame()))) << Error();
        Shader_InitFunctions();
    }
    // The flush comes after the reset because a deselected program stays bound until the next
    // flush. The kept values are freed once, here, before the base class takes the loader's state
    // down.
    void TearDown() override {
        shader_reset_Direct();
        VertexBatch_Flush();
        for (RValue& v : m_kept) RValue_Free(&v);
        LoaderTest::TearDown();
    }

    // Returns a slot that stays valid until TearDown: a deque does not move its elements when it
    // grows at the end, where a vector would leave earlier pointers dangling. It starts as
    // undefined so that freeing an unused slot is well defined.
    RValue* Keep() {
        m_kept.emplace_back();
        RValue_SetUndefined(&m_kept.back());
        return &m_kept.back();
    }
    // Calls a built-in by name; the message of the error it raised, or "".
    std::string Call(const char* name, std::vector<RValue> args, RValue* result = nullptr) {
        int row = -1;
        EXPECT_TRUE(FindFunctionId(name, &row)) << name;
        RValue* out = result != nullptr ? result : Keep();
        return testbuiltins::ErrorOf(
            [&] { CallBuiltinRow(row, *out, nullptr, nullptr, static_cast<int>(args.size()), args.data()); });
    }
    // A result that is no number gives -999, which cannot be confused with the -1 that the
    // built-ins return for "none". An error raised by the call fails the test as well.
    double Number(const char* name, std::vector<RValue> args) {
        RValue* out = Keep();
        EXPECT_EQ(Call(name, std::move(args), out), "") << name;
        return KindOf(*out) == KIND_NUMBER || KindOf(*out) == KIND_BOOL ? out->val : -999.0;
    }
    // A plain number owns no memory, so it needs no kept slot.
    static RValue N(double d) {
        RValue v;
        v.val = d;
        v.flags = 0;
        v.kind = KIND_NUMBER;
        return v;
    }
    // The string belongs to the kept slot, which TearDown frees. The value returned is for passing
    // as an argument and must not be freed by the caller.
    RValue S(const char* text) {
        RValue* v = Keep();
        RValue_InitString(v, text);
        return *v;
    }
    // Builds the script array by hand, with its memory owned by the kept slot. An empty list gives
    // an array of length 0, which the setter table uses to provoke "Illegal array count".
    RValue Numbers(std::vector<double> values) {
        RValue* v = Keep();
        v->pArray = Array_New(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i) v->pArray->m_pArray[i] = N(values[i]);
        v->flags = 0;
        v->kind = KIND_ARRAY;
        return *v;
    }

    // Goes from shader id to the index of its program record, and from there to the GL name. Use
    // it only for a shader that compiled: a failed one has program -1 and an absent one has no
    // record.
    static GLuint ProgramOf(int32_t id) { return GLProgram_Get(Shader_Get(id)->program)->program; }
    // Sixteen floats hold the largest uniform used here, a 4 x 4 matrix. Asking for 4 values of
    // u_matrix still makes GL write 16, and the result is then cut to the first 4. An array
    // element is named with its index, as in "u_vectors[1]".
    static std::vector<float> Floats(int32_t id, const char* name, int32_t n) {
        std::vector<float> out(16, -1.0f);  // GL writes the whole uniform
        glGetUniformfv(ProgramOf(id), glGetUniformLocation(ProgramOf(id), name), out.data());
        out.resize(static_cast<size_t>(n));
        return out;
    }
    // The handle is an index into the good program's uniform table, not a GL location. It is -1
    // for samplers and unknown names.
    int32_t Uniform(const char* name) { return static_cast<int32_t>(Number("shader_get_uniform", {N(kGood), S(name)})); }

    std::deque<RValue> m_kept;
};

TEST_F(ShaderFile, EachShaderReportsItsStatusAndErrorText) {
    // The absent shader's slot is counted too.
    ASSERT_EQ(Shader_Count(), 6);
    EXPECT_EQ(Number("shader_is_compiled", {N(kGood)}), 1.0);
    EXPECT_EQ(Number("shader_is_compiled", {N(kFailing)}), 0.0);
    EXPECT_EQ(Number("shader_is_compiled", {N(kEmpty)}), 0.0);
    EXPECT_EQ(Number("shader_is_compiled", {N(kMissing)}), 0.0);
    EXPECT_EQ(Number("shader_is_compiled", {N(kLater)}), 1.0) << Shader_Get(kLater)->error;
    const CShader* failing = Shader_Get(kFailing);
    ASSERT_NE(failing->error, nullptr);
    // The rest of the text is the GL compiler's own wording and differs between drivers, so only
    // the word "error" is looked for.
    EXPECT_NE(std::string(failing->error).find("error"), std::string::npos) << failing->error;
    EXPECT_EQ(failing->program, -1);
    EXPECT_STREQ(Shader_Get(kEmpty)->error, "Invalid shader");
    EXPECT_EQ(Shader_Get(kGood)->error, nullptr);
    EXPECT_EQ(Shader_Get(kMissing), nullptr);

    RValue* name = Keep();
    EXPECT_EQ(Call("shader_get_name", {N(kFailing)}, name), "");
    EXPECT_STREQ(testvalues::TextOf(*name), "sh_failing");
    // Asking for the name of an absent shader is no error, and neither is asking whether it
    // compiled, but selecting it is. An index outside the slots raises an error in the name and
    // status queries too.
    EXPECT_EQ(Call("shader_get_name", {N(kMissing)}, name), "");
    EXPECT_STREQ(testvalues::TextOf(*name), "<undefined>");
    EXPECT_EQ(Call("shader_get_name", {N(6)}), "Illegal shader index 6");
    EXPECT_EQ(Call("shader_is_compiled", {N(-1)}), "Illegal shader handle");
    EXPECT_EQ(Call("shader_set", {N(kMissing)}), "Illegal shader handle");
    EXPECT_EQ(Shader_Find("sh_later"), kLater);
    EXPECT_EQ(Shader_Find("nothing"), -1);
    int type = -1;
    EXPECT_EQ(Asset_FindByName("sh_later", &type), kLater);  // asset_get_index finds shaders
    EXPECT_EQ(type, 8);

    // The record's other fields: type, the extended block's data.
    const CShader* good = Shader_Get(kGood);
    EXPECT_EQ(good->type, 1);
    ASSERT_EQ(good->dataSize[1], 3u);
    EXPECT_EQ(good->data[1][2], 3);
    EXPECT_EQ(good->data[0], nullptr);
    EXPECT_EQ(good->attributeCount, 2);
    EXPECT_STREQ(good->attributeNames[1], "in_Colour");
}

// Checks the two separate lookups: samplers are found by stage, other uniforms by table index, and
// a name known to one lookup gives -1 in the other.
TEST_F(ShaderFile, SamplersTakeStagesAndUniformsTheirTable) {
    EXPECT_EQ(Number("shader_get_sampler_index", {N(kGood), S("zk_BaseTexture")}), 0.0);
    const double extra = Number("shader_get_sampler_index", {N(kGood), S("u_extra")});
    const double more = Number("shader_get_sampler_index", {N(kGood), S("u_more")});
    // A sampler array goes by GL's own name for it, "[0]" included.
    const double pair = Number("shader_get_sampler_index", {N(kGood), S("u_pair[0]")});
    EXPECT_EQ(Number("shader_get_sampler_index", {N(kGood), S("u_pair")}), -1.0);
    EXPECT_GE(pair, 1.0);
    // GL chooses the order of active uniforms, so the single stages are not fixed here, only their
    // sum 1 + 2 + 3.
    EXPECT_EQ(extra + more + pair, 6.0);  // stages 1 to 3, in GL's active order
    EXPECT_EQ(Number("shader_get_sampler_index", {N(kGood), S("u_tint")}), -1.0);
    EXPECT_EQ(Shader_Get(kGood)->baseTextureStage, 0);
    EXPECT_EQ(Shader_Get(kLater)->baseTextureStage, -1);
    // Each sampler's GL value is its stage.
    GLint value = -1;
    glGetUniformiv(ProgramOf(kGood), glGetUniformLocation(ProgramOf(kGood), "u_more"), &value);
    EXPECT_EQ(value, static_cast<GLint>(more));

    EXPECT_EQ(Uniform("zk_BaseTexture"), -1);
    EXPECT_EQ(Uniform("u_none"), -1);
    const GLProgram* p = GLProgram_Get(Shader_Get(kGood)->program);
    struct Row {
        const char* name;
        int32_t components, columns, arraySize;
    };
    for (const Row& r : {Row{"u_tint", 4, 1, 1}, Row{"u_vectors", 4, 1, 2}, Row{"u_scale", 1, 1, 1},
                         Row{"u_matrix", 4, 4, 1}, Row{"u_small", 2, 2, 2}, Row{"u_mode", 1, 1, 1}}) {
        const int32_t handle = Uniform(r.name);
        ASSERT_GE(handle, 0) << r.name;
        const GLUniform& u = p->uniforms[handle];
        // GL reports an active array as "u_vectors[0]", but the table keeps the bare name, unlike
        // the sampler lookup above.
        EXPECT_STREQ(u.name, r.name);
        EXPECT_EQ(u.components, r.components) << r.name;
        EXPECT_EQ(u.columns, r.columns) << r.name;
        // The size is that of one array element. For u_small it is 2 x 2 = 4, and with an array
        // size of 2 the whole uniform takes 8 values.
        EXPECT_EQ(u.size, r.components * r.columns) << r.name;
        EXPECT_EQ(u.arraySize, r.arraySize) << r.name;
    }
    // The six in the rows above, zk_AmbientColour and zk_LightingEnabled from the fragment text,
    // and zk_Matrices from the vertex text make 9.
    EXPECT_EQ(p->uniformCount, 9);  // the plain uniforms; samplers are left out
    EXPECT_GE(Shader_Get(kGood)->uMatrices, 0);
    EXPECT_EQ(Shader_Get(kGood)->uLightsDirection, -1);
}

// Uses the later shader because it declares two colours and two texture coordinates, which one
// usage number alone could not tell apart.
TEST_F(ShaderFile, DeclaredAttributesMeetFormatElementsByUsageAndIndex) {
    const GLProgram* p = GLProgram_Get(Shader_Get(kLater)->program);
    ASSERT_EQ(p->attributeCount, 5);
    struct Row {
        int32_t usage, usageIndex;
    };
    // The usage index counts earlier attributes of the same usage in declared order, and the digit
    // in a name plays no part. in_Colour1 comes first and gets colour index 0, in_Colour follows
    // with 1, and in_UV and in_TextureCoord share usage 4 as 0 and 1.
    const Row rows[] = {{1, 0}, {2, 0}, {4, 0}, {2, 1}, {4, 1}};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(p->attributes[i].usage, rows[i].usage) << i;
        EXPECT_EQ(p->attributes[i].usageIndex, rows[i].usageIndex) << i;
        // GL gives a location only to attributes the linked program really uses, which is why
        // kVertex300 adds all its inputs into v_colour.
        EXPECT_GE(p->attributes[i].location, 0) << i;
    }
    struct Name {
        const char* name;
        int32_t usage;
    };
    // A colour name may carry a number: 0 and 16 are accepted, 17 is not. in_Colour17 and
    // in_Colours then fall to usage 4, the same as texture coordinates.
    for (const Name& n : {Name{"in_Color16", 2}, Name{"in_Colour0", 2}, Name{"in_Colour17", 4},
                          Name{"in_Normal", 3}, Name{"in_Colours", 4}, Name{"in_Position", 1}})
        EXPECT_EQ(GLProgram_AttributeUsage(n.name), n.usage) << n.name;
}

// Lights travel to the program at the moment the selection changes. The test changes the ambient
// colour between selections to see which calls upload it.
TEST_F(ShaderFile, ASelectedShaderReceivesLightsWhenItBecomesCurrentOnly) {
    // Red is the lowest byte and alpha the highest, so 0xFF0000FF arrives as 1, 0, 0, 1.
    g_ShaderLights.ambient = 0xFF0000FFu;  // red, opaque
    g_ShaderLightingEnabled = true;
    EXPECT_EQ(Call("shader_set", {N(kGood)}), "");
    EXPECT_EQ(Number("shader_current", {}), kGood);
    EXPECT_EQ(Shader_GetCurrent(), kGood);
    EXPECT_EQ(Floats(kGood, "zk_AmbientColour", 4), (std::vector<float>{1, 0, 0, 1}));
    GLint lighting = 0;
    glGetUniformiv(ProgramOf(kGood), glGetUniformLocation(ProgramOf(kGood), "zk_LightingEnabled"), &lighting);
    EXPECT_EQ(lighting, 1);

    // Selecting it again does nothing, not even a flush.
    VertexBatch_Alloc(PRIM_TRIANGLELIST, nullptr, kLayoutColour, 3);
    // Read after three vertices are queued: a flush inside the next call would draw them and
    // change the count.
    const int32_t draws = g_VertexBatchCount;
    EXPECT_EQ(Call("shader_set", {N(kGood)}), "");
    EXPECT_EQ(g_VertexBatchCount, draws);
    VertexBatch_Flush();

    // Now green, but the shader is already current, so the uniform stays red. Only after a reset
    // does the next selection bring 0, 1, 0, 1.
    g_ShaderLights.ambient = 0xFF00FF00u;
    EXPECT_EQ(Call("shader_set", {N(kGood)}), "");
    EXPECT_EQ(Floats(kGood, "zk_AmbientColour", 4), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(Call("shader_reset", {N(0)}), "");
    EXPECT_EQ(Number("shader_current", {}), -1.0);
    EXPECT_EQ(g_BaseTextureStage, 0);
    EXPECT_EQ(Call("shader_set", {N(kGood)}), "");
    EXPECT_EQ(Floats(kGood, "zk_AmbientColour", 4), (std::vector<float>{0, 1, 0, 1}));

    EXPECT_EQ(Call("shader_set", {N(kLater)}), "");
    EXPECT_EQ(g_BaseTextureStage, -1);  // no zk_BaseTexture: the batch binds no stage
    shader_set_Direct(-1);
    EXPECT_EQ(GLProgram_GetCurrent(), Shader_Get(kLater)->program);  // until the next flush
    VertexBatch_Flush();
    EXPECT_EQ(GLProgram_GetCurrent(), -1);
    // These globals outlive the fixture, so values left here would reach whatever test runs next
    // in the same process.
    g_ShaderLights.ambient = 0xFFFFFFFFu;
    g_ShaderLightingEnabled = false;
}

// A matrix change reaches the current shader's zk_Matrices, when it is an
// array of 4 x 4 matrices only.
TEST_F(ShaderFile, TheMatricesGoToAMatrixArrayOnly) {
    // The world matrix is global state as well, so it is saved here and put back at the end.
    Matrix saved, world;
    GR_GetMatrix(MATRIX_WORLD, &saved);
    Matrix_BuildRotationZ(&world, 30.0f);
    ASSERT_EQ(Call("shader_set", {N(kGood)}), "");
    GR_SetMatrix(MATRIX_WORLD, world);
    // Element 2 of the array carries the world matrix. The floats are compared exactly, since they
    // are uploaded without being recalculated.
    EXPECT_EQ(Floats(kGood, "zk_Matrices[2]", 16), std::vector<float>(world.m, world.m + 16));
    // Errors left by earlier calls are drained first, so the check below sees only what follows.
    // Sending a 4 x 4 matrix to the vec3 array would raise GL_INVALID_OPERATION.
    while (glGetError() != GL_NO_ERROR) {
    }
    ASSERT_EQ(Call("shader_set", {N(kVectors)}), "");
    GR_SetMatrix(MATRIX_WORLD, world);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GR_SetMatrix(MATRIX_WORLD, saved);
}

// The rows run in order on one program and uniforms keep their values between them, so many rows
// expect what an earlier row left. Moving or removing a row can break those after it.
TEST_F(ShaderFile, SettersFollowTheUniformsShapeAsATable) {
    ASSERT_EQ(Call("shader_set", {N(kGood)}), "");
    const double tint = Uniform("u_tint"), vectors = Uniform("u_vectors"), scale = Uniform("u_scale"),
                 matrix = Uniform("u_matrix"), small = Uniform("u_small"), mode = Uniform("u_mode");
    // One matrix takes 16 values, so the last four of these are left over and dropped without an
    // error.
    std::vector<double> twenty;
    for (int i = 1; i <= 20; ++i) twenty.push_back(i);
    struct Case {
        const char* builtin;
        std::vector<RValue> args;
        const char* uniform;  // read back after the call
        std::vector<float> expected;
        const char* error;
    };
    // Vectors round up and matrices round down. For u_vectors, 5 values make two vectors and fit,
    // while 9 would need three and are refused with nothing uploaded. For u_small, 9 values make
    // two whole matrices and the ninth is ignored.
    const Case cases[] = {
        // Four values on a float uniform upload one.
        {"shader_set_uniform_f", {N(scale), N(7), N(8), N(9), N(10)}, "u_scale", {7}, ""},
        {"shader_set_uniform_f", {N(tint), N(0.25), N(0.5), N(0.75), N(1)}, "u_tint", {0.25f, 0.5f, 0.75f, 1}, ""},
        // Integers are truncated toward zero.
        {"shader_set_uniform_i", {N(mode), N(-2.7)}, "u_mode", {-2}, ""},
        {"shader_set_uniform_i_array", {N(mode), Numbers({3.9})}, "u_mode", {3}, ""},
        // An array fills whole vectors, the last padded with zeros.
        {"shader_set_uniform_f_array", {N(vectors), Numbers({1, 2, 3, 4, 5})}, "u_vectors[1]", {5, 0, 0, 0}, ""},
        {"shader_set_uniform_f_array", {N(vectors), Numbers({1, 2, 3})}, "u_vectors[0]", {1, 2, 3, 0}, ""},
        {"shader_set_uniform_f_array",
         {N(vectors), Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9})},
         "u_vectors[0]",
         {1, 2, 3, 0},
         "shader_set_uniform_f_array: Array too large for shader"},
        {"shader_set_uniform_i_array",
         {N(mode), Numbers({1, 2})},
         "u_mode",
         {3},
         "shader_set_uniform_i_array: Array too large for shader"},
        // Matrices: whole ones only.
        {"shader_set_uniform_f_array", {N(small), Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9})}, "u_small[1]", {5, 6, 7, 8}, ""},
        {"shader_set_uniform_matrix_array", {N(matrix), Numbers(twenty)}, "u_matrix", {1, 2, 3, 4}, ""},
        {"shader_set_uniform_matrix_array", {N(matrix), Numbers({1, 2, 3})}, "u_matrix", {1, 2, 3, 4},
         "Illegal array count"},
        {"shader_set_uniform_f_array", {N(tint), Numbers({})}, "u_tint", {0.25f, 0.5f, 0.75f, 1}, "Illegal array count"},
        {"shader_set_uniform_f_array", {N(tint), N(3)}, "u_tint", {0.25f, 0.5f, 0.75f, 1}, "Illegal argument type"},
        // A handle outside the table does nothing.
        {"shader_set_uniform_f", {N(-1), N(9)}, "u_scale", {7}, ""},
        {"shader_set_uniform_f", {N(99), N(9)}, "u_scale", {7}, ""},
    };
    // Each row checks the error text and then the uniform, so a refused call is also shown to have
    // left the old value in place. The length of the expected list decides how many components are
    // compared.
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.builtin, c.args), c.error) << c.builtin << " " << c.uniform;
        const std::vector<float> got = Floats(kGood, c.uniform, static_cast<int32_t>(c.expected.size()));
        std::vector<float> want = c.expected;
        if (std::strcmp(c.uniform, "u_mode") == 0) {
            GLint i = 0;
            glGetUniformiv(ProgramOf(kGood), glGetUniformLocation(ProgramOf(kGood), "u_mode"), &i);
            EXPECT_EQ(static_cast<float>(i), want[0]) << c.builtin;
            continue;
        }
        EXPECT_EQ(got, want) << c.builtin << " " << c.uniform;
    }

    // The world matrix goes up as one matrix.
    EXPECT_EQ(Call("shader_set_uniform_matrix", {N(matrix)}), "");
    Matrix world;
    GR_GetMatrix(MATRIX_WORLD, &world);
    EXPECT_EQ(Floats(kGood, "u_matrix", 16), std::vector<float>(world.m, world.m + 16));

    // Without a current shader the setters do nothing.
    shader_reset_Direct();
    EXPECT_EQ(Call("shader_set_uniform_f", {N(scale), N(1)}), "");
    // The 7 comes from the first row of the table. Later rows aimed at u_scale used handles
    // outside the table and changed nothing.
    EXPECT_EQ(Floats(kGood, "u_scale", 1), std::vector<float>{7});
}

// The buffer setter takes a byte offset and a count of floats, and pads the last vector just as
// the array setter does.
TEST_F(ShaderFile, BufferValuesFeedAFloatArray) {
    ASSERT_EQ(Call("shader_set", {N(kGood)}), "");
    const double vectors = Uniform("u_vectors");
    // 32 bytes hold eight floats, 0.5 to 7.5, each written at four times its index.
    const int32_t id = Buffer_Create(32, 0, 1);
    IBuffer* buffer = Buffer_Get(id);
    for (int32_t i = 0; i < 8; ++i) {
        RValue v = N(i + 0.5);
        buffer->Poke(4 * i, BUFFER_F32, &v);
    }
    // Byte offset 8 skips two floats, so the five values read are 2.5 to 6.5: four fill the first
    // vector and the fifth starts the second.
    EXPECT_EQ(Call("shader_set_uniform_f_buffer", {N(vectors), N(id), N(8), N(5)}), "");
    EXPECT_EQ(Floats(kGood, "u_vectors[0]", 4), (std::vector<float>{2.5f, 3.5f, 4.5f, 5.5f}));
    EXPECT_EQ(Floats(kGood, "u_vectors[1]", 4), (std::vector<float>{6.5f, 0, 0, 0}));
    EXPECT_EQ(Call("shader_set_uniform_f_buffer", {N(vectors), N(id + 1), N(0), N(1)}),
              "Illegal Buffer Index " + std::to_string(id + 1));
    EXPECT_EQ(Call("shader_set_uniform_f_buffer", {N(vectors), N(id), N(-4), N(1)}), "Illegal Buffer Offset -4");
    // From byte 8 there are 24 bytes left, or six floats, so 7 is one too many. A count of 0 is
    // refused with the same message.
    for (double count : {0.0, 7.0})
        EXPECT_EQ(Call("shader_set_uniform_f_buffer", {N(vectors), N(id), N(8), N(count)}),
                  "Illegal Buffer Count " + std::to_string(static_cast<int>(count)) +
                      ". Trying to read outside of the buffer.");
    Buffer_Delete(id);
}

// Overwrites a single 32-bit word of a good file per case and expects the loader to name the part
// it refused.
TEST_F(ShaderFile, ADamagedChunkFailsTheLoadWithAMessage) {
    const std::vector<uint8_t> good = formtest::Write(ShaderGame());
    const uint32_t body = formtest::ChunkBody(good, FormLayout::Tag::SHDR);
    ASSERT_NE(body, 0u);
    // The chunk body starts with the slot count, and the word after it is the file offset of the
    // first shader's record.
    const uint32_t record = formtest::ReadU32(good, body + 4);  // the good shader's
    // The 4 * 2 stands for the good shader's two attribute entries, so this position moves if its
    // attribute list changes.
    const uint32_t blocks = record + FormLayout::Shdr::Attributes + 4 * 2 + FormLayout::Shdr::ExtendedVersionSize;
    struct Case {
        const char* what;
        uint32_t at, value;
        const char* message;
    };
    // Used for values at the edge: a record at size - 8 begins inside the file but has too little
    // room left, and a name at size + 16 lies wholly beyond the end.
    const auto size = static_cast<uint32_t>(good.size());
    const Case cases[] = {
        {"a slot count past the chunk", body, 0x40000000u, "shader count"},
        {"a record outside the file", body + 4, size - 8, "shader record"},
        {"an attribute count past the file", record + FormLayout::Shdr::AttributeCount, 0x10000000u, "attributes"},
        {"a name outside the file", record + FormLayout::Shdr::Name, size + 16, "shader name"},
        {"back-end data past the file", blocks + 8 + 4, size, "back-end data"},
    };
    for (const Case& c : cases) {
        // Every case starts from an intact copy, and the error text is cleared, so neither the
        // damage nor the message of the case before can make this one pass.
        std::vector<uint8_t> damaged = good;
        formtest::WriteU32(damaged, c.at, c.value);
        GameFile_ClearError();
        EXPECT_FALSE(Load(damaged)) << c.what;
        EXPECT_NE(Error().find(c.message), std::string::npos) << c.what << ": " << Error();
        // SetUp had loaded six shaders, so a count of 0 shows that a failed load leaves neither
        // those nor a partly read table behind.
        EXPECT_EQ(Shader_Count(), 0) << c.what;
    }
}

// Tells apart three kinds of argument: a pointer to a page entry, a number that happens to equal
// that pointer, and -1.
TEST_F(ShaderFile, TextureStagesTakeTexturesFromScriptValues) {
    // Serves only as a marker whose address is compared. It is a local, so the stage must let go
    // of it before the test returns.
    GPUTexture held{};
    g_RenderStates.SetStageTexture(1, &held);
    // The word after the list's count is the first entry's file offset. Added to the file base, it
    // gives the entry whose page 32000 does not exist.
    RValue entry;
    entry.ptr = g_pGameFileBase + formtest::ReadU32(g_pTPAGList + 4);
    entry.flags = 0;
    entry.kind = KIND_PTR;
    // An entry whose page cannot be used leaves the stage as it is.
    EXPECT_EQ(Call("texture_set_stage", {N(1), entry}), "");
    EXPECT_EQ(g_RenderStates.GetStageTexture(1), &held);
    // With no usable page there is no width to divide by, and the answer is 1.
    EXPECT_EQ(Number("texture_get_texel_width", {entry}), 1.0);
    // A number that names no texture (here the entry's address) binds the white texture.
    EXPECT_EQ(Call("texture_set_stage", {N(1), N(static_cast<double>(reinterpret_cast<uintptr_t>(entry.ptr)))}), "");
    EXPECT_NE(g_RenderStates.GetStageTexture(1), &held);
    EXPECT_EQ(Number("texture_get_texel_height", {N(-1)}), 1.0);
    g_RenderStates.SetStageTexture(1, nullptr);
}

// Draws the window-sized quad with the current program straight from client
// memory, as the batch's draw does.
void DrawQuad(const GLProgram* p) {
    // Four corners in strip order, covering the 64 x 64 device that SetUp made.
    const float corners[] = {0, 0, 0, 64, 0, 0, 0, 64, 0, 64, 64, 0};
    const uint32_t colours[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // With no array buffer bound, GL takes this as a client address and reads it during the draw
    // call, so the local arrays only have to live until then. With a buffer bound, it would be
    // taken as an offset.
    glVertexAttribPointer(static_cast<GLuint>(p->attribPosition), 3, GL_FLOAT, GL_FALSE, 0, corners);
    glEnableVertexAttribArray(static_cast<GLuint>(p->attribPosition));
    glVertexAttribPointer(static_cast<GLuint>(p->attribColour), 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colours);
    glEnableVertexAttribArray(static_cast<GLuint>(p->attribColour));
    // A clear requested earlier has to reach the framebuffer before the quad does, or it could
    // wipe the quad out.
    GR_ResolvePendingClear();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The arrays go out of scope on return, so a later draw must not find them still enabled.
    glDisableVertexAttribArray(static_cast<GLuint>(p->attribPosition));
    glDisableVertexAttribArray(static_cast<GLuint>(p->attribColour));
}

TEST_F(ShaderFile, AUserShaderDrawsItsUniformColour) {
    // Opaque black differs from both tints used below, so a quad that was not drawn cannot pass.
    GR_Clear(0xFF000000u, 0, 1, 1.0f);
    ASSERT_EQ(Call("shader_set", {N(kGood)}), "");
    ASSERT_EQ(Call("shader_set_uniform_f", {N(Uniform("u_tint")), N(0.0), N(1.0), N(0.5), N(1.0)}), "");
    VertexBatch_Flush();  // sends pending state and binds the program
    DrawQuad(GLProgram_Get(Shader_Get(kGood)->program));
    const uint32_t pixel = gltest::GLPixel(32, 32);
    EXPECT_EQ(pixel & 0xFF, 0u);
    EXPECT_EQ((pixel >> 8) & 0xFF, 255u);
    // 0.5 x 255 is 127.5, which may be stored as 127 or 128, hence the tolerance of 1.
    EXPECT_NEAR(static_cast<double>((pixel >> 16) & 0xFF), 128.0, 1.0);

    // The GL objects released (a lost context) and made again from the kept
    // texts: the shader stays current, keeps its handles and draws again.
    const int32_t tint = Uniform("u_tint");
    // Only the GL objects go. The program's record and its index stay, with the GL name set to
    // kNoGLObject until the restore.
    GLProgram_ReleaseAll();
    EXPECT_EQ(GLProgram_Get(Shader_Get(kGood)->program)->program, kNoGLObject);
    GLProgram_RestoreAll();
    EXPECT_EQ(GLProgram_GetCurrent(), Shader_Get(kGood)->program);
    // Scripts look a handle up once and keep it, so the remade table must give u_tint the same
    // index.
    EXPECT_EQ(Uniform("u_tint"), tint);
    // Graphics start-up sets the view again, which reaches the current shader.
    Matrix world, view, projection;
    // A newly linked program has all uniforms at zero, and a zero matrix would collapse the quad
    // to nothing. Setting the same three matrices again fills zk_Matrices.
    GR_GetMatrix(MATRIX_WORLD, &world);
    GR_GetMatrix(MATRIX_VIEW, &view);
    GR_GetMatrix(MATRIX_PROJECTION, &projection);
    GR_SetMatrices(&world, &view, &projection);
    ASSERT_EQ(Call("shader_set_uniform_f", {N(tint), N(1.0), N(0.0), N(0.0), N(1.0)}), "");
    DrawQuad(GLProgram_Get(Shader_Get(kGood)->program));
    // Red replaces the green and blue of the first draw, so the pixel can only come from the
    // remade program.
    EXPECT_EQ(gltest::GLPixel(32, 32), 0xFF0000FFu);
}

}  // namespace
