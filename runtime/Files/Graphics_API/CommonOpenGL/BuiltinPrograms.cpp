// The generated fixed-function programs and the program choice of every draw.
//
// Sections: the texts; generating; choosing a program; per-draw uniforms.
#include "Graphics_API/CommonOpenGL/BuiltinPrograms.h"

#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexFormat.h"
#include "MemoryManager.h"

#include <GLES3/gl3.h>
#include <cstdio>
#include <cstring>
#include <string>

// Builds the shader programs that stand for fixed-function drawing and picks one for each draw. A
// slot number encodes the vertex contents, fog, alpha test and, for lit drawing, a light level;
// the text builder decodes the number that the chooser composes, so the two must agree. Generation
// fills this table from the texts, and GR_SelectProgram looks a slot up, binds it and refreshes
// its uniforms from the shared render state, matrices and lights. A current user shader bypasses
// the table. After GR_ForgetBuiltinPrograms the programs must be generated again before built-in
// drawing can find them.
int32_t BuiltinProgramTable[kBuiltinProgramCount] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

// ---------------------------------------------------------------------------
// The texts.

namespace {

// Shared by both GLSL dialects, so it holds no attribute or varying. The normal is negated because
// light vectors run from the light towards the surface. A point light has full strength inside its
// range and none outside. Ambient is added after the vertex colour is applied: colour 0.5 under a
// light of 1.0 with ambient 0.2 gives 0.7, capped at 1, and alpha stays the vertex's own.
const char* const kVertexCommon = R"(#define MATRIX_VIEW 0
#define MATRIX_PROJECTION 1
#define MATRIX_WORLD 2
#define MATRIX_WORLD_VIEW 3
#define MATRIX_WORLD_VIEW_PROJECTION 4
#define MATRICES_MAX 5
uniform mat4 zk_Matrices[MATRICES_MAX];
uniform bool zk_LightingEnabled;
uniform bool zk_VS_FogEnabled;
uniform float zk_FogStart;
uniform float zk_RcpFogRange;
#ifndef MAX_VS_LIGHTS
#define MAX_VS_LIGHTS 8
#endif
#define MIRROR_WIN32_LIGHTING_EQUATION
struct LightEnv {
    vec4 ambientcol;
    vec4 m_dirLights_dir[MAX_VS_LIGHTS];
    vec4 m_dirLights_diffusecol[MAX_VS_LIGHTS];
    vec4 m_pointLights_posrange[MAX_VS_LIGHTS];
    vec4 m_pointLights_diffusecol[MAX_VS_LIGHTS];
};
uniform LightEnv u_LightEnv;
float CalcFogFactor(vec4 pos) {
#ifdef USE_FOG
    vec4 viewpos = zk_Matrices[MATRIX_WORLD_VIEW] * pos;
    return (viewpos.z - zk_FogStart) * zk_RcpFogRange;
#else
    return 0.0;
#endif
}
vec4 DoDirLight(vec3 ws_normal, vec4 dir, vec4 diffusecol) {
    return max(0.0, dot(ws_normal, dir.xyz)) * diffusecol;
}
vec4 DoPointLight(vec3 ws_pos, vec3 ws_normal, vec4 posrange, vec4 diffusecol) {
    vec3 diffvec = ws_pos - posrange.xyz;
    float veclen = length(diffvec);
    diffvec /= veclen;
#ifdef MIRROR_WIN32_LIGHTING_EQUATION
    float atten = veclen < posrange.w ? 1.0 : 0.0;
#else
    float atten = clamp(1.0 - veclen / posrange.w, 0.0, 1.0);
#endif
    return max(0.0, dot(ws_normal, diffvec)) * atten * diffusecol;
}
vec4 DoLighting(vec4 vertexcolour, vec4 objectspacepos, vec3 objectspacenormal) {
    vec3 ws_normal = -normalize((zk_Matrices[MATRIX_WORLD] * vec4(objectspacenormal, 0.0)).xyz);
    vec3 ws_pos = (zk_Matrices[MATRIX_WORLD] * objectspacepos).xyz;
    vec4 accumcol = vec4(0.0);
    for (int i = 0; i < MAX_VS_LIGHTS; ++i)
        accumcol += DoDirLight(ws_normal, u_LightEnv.m_dirLights_dir[i], u_LightEnv.m_dirLights_diffusecol[i]);
    for (int i = 0; i < MAX_VS_LIGHTS; ++i)
        accumcol += DoPointLight(ws_pos, ws_normal, u_LightEnv.m_pointLights_posrange[i],
                                 u_LightEnv.m_pointLights_diffusecol[i]);
    accumcol *= vertexcolour;
    accumcol += u_LightEnv.ambientcol;
    accumcol = min(vec4(1.0), accumcol);
    accumcol.a = vertexcolour.a;
    return accumcol;
}
)";

// An alpha equal to the reference is discarded too. The fog factor is clamped here and not per
// vertex, because it is interpolated between them: from -1 to 3 the midpoint is 1.0, while ends
// clamped early to 0 and 1 would give 0.5.
const char* const kFragmentCommon = R"(uniform sampler2D zk_BaseTexture;
uniform bool zk_PS_FogEnabled;
uniform LOWPREC vec4 zk_FogColour;
uniform bool zk_AlphaTestEnabled;
uniform LOWPREC float zk_AlphaRefValue;
void DoAlphaTest(vec4 colour) {
#ifdef USE_ALPHATEST
    if (colour.a <= zk_AlphaRefValue) discard;
#endif
}
vec4 DoFog(vec4 colour, float fogval) {
#ifdef USE_FOG
    return vec4(mix(colour.rgb, zk_FogColour.rgb, clamp(fogval, 0.0, 1.0)), colour.a);
#else
    return colour;
#endif
}
)";

// GLSL ES gives fragment floats no default precision, so this has to come before the first float
// declaration. Texture coordinates ask for HIGHPREC in the bodies, since mediump can be too coarse
// to address large textures.
const char* const kFragmentPrefix = "precision mediump float;\n#define HIGHPREC highp\n#define LOWPREC lowp\n";

// Vertex bodies by group: textured, coloured, lit.
const char* const kVertexTextured = R"(attribute vec3 in_Position;
attribute vec2 in_TextureCoord;
attribute LOWPREC vec4 in_Colour;
varying vec2 v_vTexcoord;
varying LOWPREC vec4 v_vColour;
varying float v_fFog;
void main() {
    vec4 pos = vec4(in_Position, 1.0);
    v_fFog = CalcFogFactor(pos);
    gl_Position = zk_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
    gl_PointSize = 1.0;
    v_vColour = in_Colour;
    v_vTexcoord = in_TextureCoord;
}
)";

// No colour attribute is read: multiplying by white would leave the texel unchanged.
const char* const kVertexTexturedWhite = R"(attribute vec3 in_Position;
attribute vec2 in_TextureCoord;
varying vec2 v_vTexcoord;
varying float v_fFog;
void main() {
    vec4 pos = vec4(in_Position, 1.0);
    v_fFog = CalcFogFactor(pos);
    gl_Position = zk_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
    gl_PointSize = 1.0;
    v_vTexcoord = in_TextureCoord;
}
)";

// The affine white group's texts, GLSL ES 3.00: the same program with the
// texture coordinates noperspective.
const char* const kAffineVersion = "#version 300 es\n#extension GL_NV_shader_noperspective_interpolation : require\n";
// Version 3.00 replaces attribute and varying with in and out, and has no gl_FragColor, so this
// group needs its own fragment output as well. Both stages must declare v_fFog under the same
// define or they will not link.
const char* const kVertexTexturedWhiteAffine = R"(in vec3 in_Position;
in vec2 in_TextureCoord;
noperspective out vec2 v_vTexcoord;
#ifdef USE_FOG
out float v_fFog;
#endif
void main() {
    vec4 pos = vec4(in_Position, 1.0);
#ifdef USE_FOG
    v_fFog = CalcFogFactor(pos);
#endif
    gl_Position = zk_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
    gl_PointSize = 1.0;
    v_vTexcoord = in_TextureCoord;
}
)";
// The fog factor is passed only where fog is on.
const char* const kFragmentTexturedWhiteAffine = R"(noperspective in HIGHPREC vec2 v_vTexcoord;
#ifdef USE_FOG
in float v_fFog;
#endif
out vec4 o_FragColour;
void main() {
    vec4 colour = texture(zk_BaseTexture, v_vTexcoord);
    DoAlphaTest(colour);
#ifdef USE_FOG
    colour = DoFog(colour, v_fFog);
#endif
    o_FragColour = colour;
}
)";

const char* const kVertexColoured = R"(attribute vec3 in_Position;
attribute LOWPREC vec4 in_Colour;
varying LOWPREC vec4 v_vColour;
varying float v_fFog;
void main() {
    vec4 pos = vec4(in_Position, 1.0);
    v_fFog = CalcFogFactor(pos);
    gl_Position = zk_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
    gl_PointSize = 1.0;
    v_vColour = in_Colour;
}
)";

// Lighting is worked out per vertex and passed on as v_vColour, which lets this body pair with the
// plain textured fragment text.
const char* const kVertexLit = R"(attribute vec3 in_Position;
attribute vec3 in_Normal;
attribute vec2 in_TextureCoord;
attribute LOWPREC vec4 in_Colour;
varying vec2 v_vTexcoord;
varying LOWPREC vec4 v_vColour;
varying float v_fFog;
void main() {
    vec4 pos = vec4(in_Position, 1.0);
    v_fFog = CalcFogFactor(pos);
    gl_Position = zk_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
    gl_PointSize = 1.0;
    v_vColour = DoLighting(in_Colour, pos, in_Normal);
    v_vTexcoord = in_TextureCoord;
}
)";

// The alpha test sees the product: an opaque texel under a vertex alpha of 0.5 is tested as 0.5.
// Fog comes afterwards and leaves alpha alone.
const char* const kFragmentTextured = R"(varying HIGHPREC vec2 v_vTexcoord;
varying LOWPREC vec4 v_vColour;
varying float v_fFog;
void main() {
    vec4 colour = v_vColour * texture2D(zk_BaseTexture, v_vTexcoord);
    DoAlphaTest(colour);
    colour = DoFog(colour, v_fFog);
    gl_FragColor = colour;
}
)";

const char* const kFragmentTexturedWhite = R"(varying HIGHPREC vec2 v_vTexcoord;
varying float v_fFog;
void main() {
    vec4 colour = texture2D(zk_BaseTexture, v_vTexcoord);
    DoAlphaTest(colour);
    colour = DoFog(colour, v_fFog);
    gl_FragColor = colour;
}
)";

const char* const kFragmentColoured = R"(varying LOWPREC vec4 v_vColour;
varying float v_fFog;
void main() {
    vec4 colour = v_vColour;
    DoAlphaTest(colour);
    colour = DoFog(colour, v_fFog);
    gl_FragColor = colour;
}
)";

constexpr int32_t kMaxLightsOfLevel[4] = {1, 2, 4, 8};

char* Dup(const std::string& s) { return MemoryManager::StrDup(s.c_str()); }

}  // namespace

int32_t GR_LightLevel(int32_t count) {
    // Rounds a light count up to the next program size: 3 lights give level 2, which has 4 slots.
    // Counts outside 0 to 8 are clamped, so the index stays in the table.
    static const int32_t kLevels[9] = {0, 0, 1, 2, 2, 3, 3, 3, 3};
    return kLevels[count < 0 ? 0 : count > 8 ? 8 : count];
}

int32_t GR_LightSlots(int32_t count) { return kMaxLightsOfLevel[GR_LightLevel(count)]; }

void GR_BuiltinProgramTexts(int32_t slot, char** vertexText, char** fragmentText) {
    // Lit slots carry a light level above the two variant bits, so they are decoded from their
    // distance to BUILTIN_LIT: distance 9 is level 9 >> 2 = 2, or 4 lights, and variant 9 & 3 = 1,
    // fog alone. The other groups are found by masking, which needs each to start at a multiple of
    // four.
    const bool litSlot = slot >= BUILTIN_LIT && slot < BUILTIN_TEXTURED_WHITE;
    const int32_t group = litSlot ? BUILTIN_LIT : slot & ~3;
    const int32_t v = litSlot ? (slot - BUILTIN_LIT) & 3 : slot & 3;
    std::string defines;
    if ((v & 1) != 0) defines += "#define USE_FOG\n";
    if ((v & 2) != 0) defines += "#define USE_ALPHATEST\n";
    if (group == BUILTIN_LIT) {
        char line[40];
        std::snprintf(line, sizeof(line), "#define MAX_VS_LIGHTS %d\n", kMaxLightsOfLevel[(slot - BUILTIN_LIT) >> 2]);
        defines += line;
    }
    // A #version line must come before everything else in a shader, so these texts are assembled
    // apart from the rest. The caller owns both returned strings and frees them with
    // MemoryManager::Free.
    if (group == BUILTIN_TEXTURED_WHITE_AFFINE) {
        *vertexText = Dup(std::string(kAffineVersion) + "#define LOWPREC lowp\n" + defines + kVertexCommon +
                          kVertexTexturedWhiteAffine);
        *fragmentText = Dup(std::string(kAffineVersion) + kFragmentPrefix + defines + kFragmentCommon +
                            kFragmentTexturedWhiteAffine);
        return;
    }
    // The unlit group with normals falls through to the textured body, which simply does not read
    // the normal.
    const char* vertexBody = group == BUILTIN_COLOURED        ? kVertexColoured
                             : group == BUILTIN_LIT           ? kVertexLit
                             : group == BUILTIN_TEXTURED_WHITE ? kVertexTexturedWhite
                                                               : kVertexTextured;
    const char* fragmentBody = group == BUILTIN_COLOURED        ? kFragmentColoured
                               : group == BUILTIN_TEXTURED_WHITE ? kFragmentTexturedWhite
                                                                 : kFragmentTextured;
    *vertexText = Dup(std::string("#define LOWPREC lowp\n") + defines + kVertexCommon + vertexBody);
    *fragmentText = Dup(std::string(kFragmentPrefix) + defines + kFragmentCommon + fragmentBody);
}

// ---------------------------------------------------------------------------
// Generating.

void GR_GenerateBuiltinPrograms() {
    struct Group {
        int32_t first, count;
    };
    // The affine group needs noperspective in GLSL ES.
    const std::string extensions = " " + GR_GetExtensionsText() + " ";
    // The spaces on both sides make this match a whole name, not the start of a longer one.
    const bool noPerspective = extensions.find(" GL_NV_shader_noperspective_interpolation ") != std::string::npos;
    for (const Group& g : {Group{BUILTIN_TEXTURED, 4}, Group{BUILTIN_TEXTURED_UNLIT_NORMALS, 4}, Group{BUILTIN_LIT, 16},
                           Group{BUILTIN_COLOURED, 4}, Group{BUILTIN_TEXTURED_WHITE, 4},
                           Group{BUILTIN_TEXTURED_WHITE_AFFINE, 4}}) {
        // The first slot speaks for its group, so a repeated call does not build a group again.
        if (BuiltinProgramTable[g.first] != -1) continue;
        // The slots stay at -1, and SlotBuilt then steers the choice to the ordinary white group.
        if (g.first == BUILTIN_TEXTURED_WHITE_AFFINE && !noPerspective) continue;
        for (int32_t slot = g.first; slot < g.first + g.count; ++slot) {
            char* vertexText = nullptr;
            char* fragmentText = nullptr;
            GR_BuiltinProgramTexts(slot, &vertexText, &fragmentText);
            BuiltinProgramTable[slot] = GLProgram_Create(vertexText, fragmentText, nullptr, 0, nullptr);
            MemoryManager::Free(vertexText);
            MemoryManager::Free(fragmentText);
        }
    }
}

void GR_ForgetBuiltinPrograms() {
    // Forgets the indices and deletes no GL object.
    for (int32_t& slot : BuiltinProgramTable) slot = -1;
}

// ---------------------------------------------------------------------------
// Choosing a program.

namespace {

enum : uint32_t {
    HAS_POSITION = 1u << VERTEX_USAGE_POSITION,
    HAS_COLOUR = 1u << VERTEX_USAGE_COLOUR,
    HAS_NORMAL = 1u << VERTEX_USAGE_NORMAL,
    HAS_TEXCOORD = 1u << VERTEX_USAGE_TEXCOORD,
};

// Whether the world-view-projection matrix gives every vertex a clip w of
// exactly 1 (its last row 0, 0, 0, 1), as the 2-D views do.
bool AffineView() {
    // Matrices are stored by column, so these four elements form the last row. With w fixed at 1,
    // noperspective interpolation equals the usual kind, which is what makes the affine group a
    // valid substitute.
    const float* m = g_Matrices[MATRIX_WORLD_VIEW_PROJECTION].m;
    return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
}

// Whether a slot holds a linked program.
bool SlotBuilt(int32_t slot) {
    const GLProgram* p = GLProgram_Get(BuiltinProgramTable[slot]);
    return p != nullptr && p->program != kNoGLObject;
}

uint32_t LayoutContents(int32_t layout) {
    if ((layout & kVertexFormatBit) == 0) {
        if (layout == kLayoutColour) return HAS_POSITION | HAS_COLOUR;
        if (layout == kLayoutTextured) return HAS_POSITION | HAS_COLOUR | HAS_TEXCOORD;
        return HAS_POSITION | HAS_COLOUR | HAS_TEXCOORD | HAS_NORMAL;
    }
    const VertexFormat* format = VertexFormat_Find(static_cast<uint32_t>(layout));
    // Other usages are masked off, so a format with extra elements can still match a group. An
    // unknown format gives 0, which matches none.
    return format != nullptr ? format->usageMask & (HAS_POSITION | HAS_COLOUR | HAS_NORMAL | HAS_TEXCOORD) : 0u;
}

}  // namespace

GLProgram* GR_SelectProgram(int32_t layout, int32_t* slotOut, bool whiteVertices) {
    // Set first, so slotOut stays -1 for a user shader and on failure.
    if (slotOut != nullptr) *slotOut = -1;
    GLProgram* program = nullptr;
    bool lit = false;
    int32_t lightCount = 0;
    if (GLProgram* user = GLProgram_Get(GLProgram_GetCurrent())) {
        program = user;
    } else {
        const RenderStateValues& r = g_RenderValues;
        // The same bits that GR_BuiltinProgramTexts decodes: fog and alpha test together give 3.
        const int32_t v = (r.fog ? 1 : 0) + (r.alphaTest ? 2 : 0);
        const uint32_t contents = LayoutContents(layout);
        int32_t slot = -1;
        if (contents == (HAS_POSITION | HAS_COLOUR | HAS_TEXCOORD | HAS_NORMAL)) {
            lightCount = g_Lights.count;
            lit = r.lighting;
            // With 3 lights, fog on and alpha test off this is BUILTIN_LIT + 1 + 4 * 2, the
            // distance of 9 that the text builder turns into a fogged program with 4 light slots.
            slot = lit ? BUILTIN_LIT + v + 4 * GR_LightLevel(lightCount) : BUILTIN_TEXTURED_UNLIT_NORMALS + v;
        } else if (contents == (HAS_POSITION | HAS_COLOUR | HAS_TEXCOORD)) {
            // White vertices take the white group (its affine form under an
            // affine view) where it was built, else the ordinary slot.
            slot = BUILTIN_TEXTURED + v;
            if (whiteVertices) {
                if (AffineView() && SlotBuilt(BUILTIN_TEXTURED_WHITE_AFFINE + v))
                    slot = BUILTIN_TEXTURED_WHITE_AFFINE + v;
                else if (SlotBuilt(BUILTIN_TEXTURED_WHITE + v))
                    slot = BUILTIN_TEXTURED_WHITE + v;
            }
        } else if (contents == (HAS_POSITION | HAS_COLOUR)) {
            slot = BUILTIN_COLOURED + v;
        }
        // Contents that match no group, such as position and texture coordinates without colour,
        // yield null, so callers must be ready for no program.
        if (slot < 0) return nullptr;
        program = GLProgram_Get(BuiltinProgramTable[slot]);
        if (program == nullptr || program->program == kNoGLObject) return nullptr;
        if (slotOut != nullptr) *slotOut = slot;
        // glUniform calls act on the program in use, so binding has to come before the uploads
        // below. The user shader path does not bind here and relies on its program being in use
        // already.
        GLProgram_Use(program->program);
        // Uniforms belong to each program separately, so each remembers the change count it last
        // uploaded at. A stamp of 5 against a count of 7 uploads once, and later draws skip it
        // until a matrix changes again.
        if (program->matrixStamp != static_cast<int32_t>(g_MatrixChangeCount)) {
            if (program->engineUniforms[EU_MATRICES] >= 0)
                glUniformMatrix4fv(program->engineUniforms[EU_MATRICES], 5, GL_FALSE, g_Matrices[0].m);
            program->matrixStamp = static_cast<int32_t>(g_MatrixChangeCount);
        }
    }
    const RenderStateValues& r = g_RenderValues;
    if (r.fog) GR_SetFogUniforms(program);
    if (r.alphaTest) {
        if (program->engineUniforms[EU_ALPHATESTENABLED] >= 0) glUniform1i(program->engineUniforms[EU_ALPHATESTENABLED], 1);
        if (program->engineUniforms[EU_ALPHAREFVALUE] >= 0)
            glUniform1f(program->engineUniforms[EU_ALPHAREFVALUE], static_cast<float>(r.alphaRef) / 255.0f);
    }
    // The slot count passed here equals the MAX_VS_LIGHTS of the chosen program, since both come
    // from the same light level.
    if (lit) GR_SetLightUniforms(program, GR_LightSlots(lightCount));
    return program;
}

// ---------------------------------------------------------------------------
// Per-draw uniforms.

void GR_SetFogUniforms(GLProgram* p) {
    const RenderStateValues& r = g_RenderValues;
    if (p->engineUniforms[EU_VS_FOGENABLED] >= 0) glUniform1i(p->engineUniforms[EU_VS_FOGENABLED], 1);
    if (p->engineUniforms[EU_PS_FOGENABLED] >= 0) glUniform1i(p->engineUniforms[EU_PS_FOGENABLED], 1);
    if (p->engineUniforms[EU_FOGSTART] >= 0) glUniform1f(p->engineUniforms[EU_FOGSTART], r.fogStart);
    // Start 100 and end 300 give 1 / 200 = 0.005, so depth 200 is half fogged. An empty or
    // reversed range uses 1.0, which avoids dividing by zero and brings full fog one unit past the
    // start.
    const float range = r.fogEnd - r.fogStart;
    if (p->engineUniforms[EU_RCPFOGRANGE] >= 0) glUniform1f(p->engineUniforms[EU_RCPFOGRANGE], range > 0.0f ? 1.0f / range : 1.0f);
    if (p->engineUniforms[EU_FOGCOLOUR] >= 0) glUniform4fv(p->engineUniforms[EU_FOGCOLOUR], 1, r.fogColour);
}

void GR_SetLightUniforms(GLProgram* p, int32_t n) {
    float dirVector[8][4], dirColour[8][4], pointVector[8][4], pointColour[8][4];
    int32_t dirs = 0, points = 0;
    for (int32_t i = 0; i < 8; ++i) {
        // Enabled lights are packed to the front of the array for their type. With lights 0 and 3
        // directional and light 2 a point light, the directional array fills entries 0 and 1 and
        // the point array entry 0.
        if ((g_Lights.enableMask & (1u << i)) == 0) continue;
        const Light& light = g_Lights.lights[i];
        float (*vector)[4] = nullptr;
        float (*colour)[4] = nullptr;
        if (light.type == 0 && dirs < 8) {
            vector = &dirVector[dirs];
            colour = &dirColour[dirs++];
        } else if (light.type == 1 && points < 8) {
            vector = &pointVector[points];
            colour = &pointColour[points++];
        } else {
            continue;
        }
        (*vector)[0] = light.position[0];
        (*vector)[1] = light.position[1];
        (*vector)[2] = light.position[2];
        (*vector)[3] = light.range;
        std::memcpy(*colour, light.colour, sizeof(light.colour));
    }
    if (n > 8) n = 8;
    auto fill = [n](float (*vector)[4], float (*colour)[4], int32_t from) {
        for (int32_t i = from; i < n; ++i) {
            // The shader loops over all its slots with no count, so the spare ones need harmless
            // values. The zero colour cancels their contribution; without it the uninitialised
            // rows of these local arrays would be uploaded.
            const float unused[4] = {0.0f, 1.0f, 0.0f, 1.0f};
            std::memcpy(vector[i], unused, sizeof(unused));
            std::memset(colour[i], 0, sizeof(float) * 4);
        }
    };
    fill(dirVector, dirColour, dirs);
    fill(pointVector, pointColour, points);
    auto upload = [p, n](int32_t which, const float (*values)[4]) {
        if (p->engineUniforms[which] >= 0 && n > 0) glUniform4fv(p->engineUniforms[which], n, values[0]);
    };
    if (p->engineUniforms[EU_LIGHT_AMBIENT] >= 0) glUniform4fv(p->engineUniforms[EU_LIGHT_AMBIENT], 1, g_Lights.ambient);
    upload(EU_LIGHT_DIRDIR, dirVector);
    upload(EU_LIGHT_DIRCOLOUR, dirColour);
    upload(EU_LIGHT_POINTPOSRANGE, pointVector);
    upload(EU_LIGHT_POINTCOLOUR, pointColour);
}
