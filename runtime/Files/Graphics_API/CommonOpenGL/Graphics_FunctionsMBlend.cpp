// The translation of render and sampler states into GL calls, the values the
// generated programs read (fog, alpha test, lighting), the blend, lighting
// and interpolation helpers and the eight lights.
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"

#include <GLES3/gl3.h>
#include <cstring>

// Changing one blend factor or equation resends its whole group from this copy, so the entries
// nobody has set yet must already hold valid GL values. The start state is ordinary alpha blending
// with addition, for colour and alpha alike.
RenderStateValues g_RenderValues = [] {
    RenderStateValues v;
    v.blendFactors[0] = v.blendFactors[2] = GL_SRC_ALPHA;
    v.blendFactors[1] = v.blendFactors[3] = GL_ONE_MINUS_SRC_ALPHA;
    v.blendEquations[0] = v.blendEquations[1] = GL_FUNC_ADD;
    return v;
}();

namespace {
// Reinterprets the bits instead of converting the number: 0x41800000 comes out as 16.0, where a
// cast would give 1098907648.0. memcpy does this without breaking the aliasing rules.
float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof(f));
    return f;
}
}  // namespace

// The first index is the sampler state id and the second the stage. GR_ApplySamplerState indexes
// rows directly by id, so the row order has to match the SS_ constants. The mip level and bias
// rows hold float bit patterns, not integers.
uint32_t g_SamplerSettings[9][kTextureStageCount] = {
    {1, 1, 1, 1, 1, 1, 1, 1},  // magfilter
    {1, 1, 1, 1, 1, 1, 1, 1},  // minfilter
    {1, 1, 1, 1, 1, 1, 1, 1},  // addressu
    {1, 1, 1, 1, 1, 1, 1, 1},  // addressv
    {1, 1, 1, 1, 1, 1, 1, 1},  // mipfilter
    {0, 0, 0, 0, 0, 0, 0, 0},  // mipmip 0.0
    {0x41800000u, 0x41800000u, 0x41800000u, 0x41800000u, 0x41800000u, 0x41800000u, 0x41800000u, 0x41800000u},  // maxmip 16.0
    {0, 0, 0, 0, 0, 0, 0, 0},  // mipbias 0.0
    {1, 1, 1, 1, 1, 1, 1, 1},  // maxaniso
};
// Goes up on every GR_ApplySamplerState call, even when the stored value stays the same. A changed
// number therefore means settings may differ, not that they do.
uint32_t g_SamplerGeneration = 0;

LightState g_Lights = [] {
    LightState s{};
    s.ambient[3] = 1.0f;
    s.lights[0].colour[0] = 1.0f;
    return s;
}();

// ---------------------------------------------------------------------------
// Enumerations.

uint32_t GR_GLBlendFactor(int32_t value, bool alpha) {
    // With alpha set, the colour factors become their alpha counterparts, as the alpha channel has
    // only one component to scale by. Unknown values give GL_ZERO, which drops that term from the
    // blend.
    switch (value) {
        case BLEND_ZERO: return GL_ZERO;
        case BLEND_ONE: return GL_ONE;
        case BLEND_SRCCOLOR: return alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
        case BLEND_INVSRCCOLOR: return alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR;
        case BLEND_SRCALPHA: return GL_SRC_ALPHA;
        case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case BLEND_DESTALPHA: return GL_DST_ALPHA;
        case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case BLEND_DESTCOLOR: return alpha ? GL_DST_ALPHA : GL_DST_COLOR;
        case BLEND_INVDESTCOLOR: return alpha ? GL_ONE_MINUS_DST_ALPHA : GL_ONE_MINUS_DST_COLOR;
        case BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ZERO;
    }
}

// CMP_ALWAYS has no case of its own; it and any unknown value end in the default, so an
// unrecognised comparison lets everything pass.
uint32_t GR_GLCompare(int32_t value) {
    switch (value) {
        case CMP_NEVER: return GL_NEVER;
        case CMP_LESS: return GL_LESS;
        case CMP_EQUAL: return GL_EQUAL;
        case CMP_LESSEQUAL: return GL_LEQUAL;
        case CMP_GREATER: return GL_GREATER;
        case CMP_NOTEQUAL: return GL_NOTEQUAL;
        case CMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

uint32_t GR_GLStencilOp(int32_t value) {
    switch (value) {
        case STENCILOP_ZERO: return GL_ZERO;
        case STENCILOP_REPLACE: return GL_REPLACE;
        case STENCILOP_INCR:
        case STENCILOP_INCRSAT: return GL_INCR;
        case STENCILOP_DECR:
        case STENCILOP_DECRSAT: return GL_DECR;
        case STENCILOP_INVERT: return GL_INVERT;
        default: return GL_KEEP;
    }
}

// Value 1 is destination minus source and value 2 is source minus destination. With weighted terms
// of 0.2 for the source and 0.7 for the destination, 1 gives 0.5 and 2 gives -0.5, which a
// normalised target clamps to 0. GL_MIN and GL_MAX ignore the blend factors; without support for
// them the result is plain addition plus a log line.
uint32_t GR_GLBlendEquation(int32_t value) {
    switch (value) {
        case 1: return GL_FUNC_REVERSE_SUBTRACT;
        case 2: return GL_FUNC_SUBTRACT;
        case 3:
            if (g_GraphicsCaps.minMaxBlend) return GL_MIN;
            LogConsole.Output("Trying to set blend equation MIN but GL_EXT_blend_minmax is not supported!\n");
            return GL_FUNC_ADD;
        case 4:
            if (g_GraphicsCaps.minMaxBlend) return GL_MAX;
            LogConsole.Output("Trying to set blend equation MAX but GL_EXT_blend_minmax is not supported!\n");
            return GL_FUNC_ADD;
        default: return GL_FUNC_ADD;
    }
}

// ---------------------------------------------------------------------------
// State translation.

namespace {

// GL takes the four factors in one call, in the order colour source, colour destination, alpha
// source, alpha destination; the indices of blendFactors follow that order. They are stored
// already translated to GL values.
void SendBlendFactors() {
    const uint32_t* f = g_RenderValues.blendFactors;
    glBlendFuncSeparate(f[0], f[1], f[2], f[3]);
}

// Unlike the blend factors, these are stored untranslated and converted on each send. The order is
// stencil fail, depth fail, pass.
void SendStencilOps() {
    const int32_t* op = g_RenderValues.stencilOps;
    glStencilOp(GR_GLStencilOp(op[0]), GR_GLStencilOp(op[1]), GR_GLStencilOp(op[2]));
}

void SendStencilFunc() {
    const RenderStateValues& v = g_RenderValues;
    glStencilFunc(GR_GLCompare(v.stencilFunc), v.stencilRef, static_cast<GLuint>(v.stencilReadMask));
}

void Enable(GLenum cap, bool on) {
    if (on) glEnable(cap);
    else glDisable(cap);
}

}  // namespace

// States with a GL equivalent are sent at once. Alpha test, fog and lighting have no
// fixed-function switch in GLES 3, so they are only stored in g_RenderValues. Unknown ids are
// ignored.
void GR_ApplyRenderState(int32_t id, uint32_t v) {
    RenderStateValues& r = g_RenderValues;
    const int32_t value = static_cast<int32_t>(v);
    switch (id) {
        case RS_ZTESTENABLE: Enable(GL_DEPTH_TEST, v != 0); break;
        case RS_ZWRITEENABLE: glDepthMask(v != 0 ? GL_TRUE : GL_FALSE); break;
        case RS_ALPHATESTENABLE: r.alphaTest = v != 0; break;
        // Only the colour source factor changes here; the alpha pair in slots 2 and 3 keeps its
        // value until its own states are set.
        case RS_SRCBLEND: r.blendFactors[0] = GR_GLBlendFactor(value, false); SendBlendFactors(); break;
        case RS_DESTBLEND: r.blendFactors[1] = GR_GLBlendFactor(value, false); SendBlendFactors(); break;
        case RS_CULLMODE:
            // GL culls back faces; the front face follows the target's vertical
            // flip, because the 2-D projection flips y for the back buffer only.
            r.cullMode = value;
            // Mode 1 gives GL_CCW when verticalFlip is 1 and GL_CW otherwise; mode 2 gives the
            // opposite. The flip is read only at this moment, so after it changes the cull mode
            // has to be applied again to pick the right winding. Any other mode turns culling off.
            if (value == 1 || value == 2) {
                glEnable(GL_CULL_FACE);
                const bool backBuffer = g_Graphics.verticalFlip == 1;
                glFrontFace((value == 1) == backBuffer ? GL_CCW : GL_CW);
            } else {
                glDisable(GL_CULL_FACE);
            }
            break;
        case RS_ZFUNC: glDepthFunc(GR_GLCompare(value)); break;
        case RS_ALPHATESTREF: r.alphaRef = value; break;
        case RS_BLENDENABLE: Enable(GL_BLEND, v != 0); break;
        case RS_FOGENABLE: r.fog = v != 0; break;
        case RS_FOGCOLOR:
            // Red sits in the lowest byte and the factor is about 1/255, so 0x0000FF becomes pure
            // red. The top byte is ignored and alpha is fixed at 1.
            r.fogColour[0] = static_cast<float>(v & 0xFF) * 0.003921569f;
            r.fogColour[1] = static_cast<float>(v >> 8 & 0xFF) * 0.003921569f;
            r.fogColour[2] = static_cast<float>(v >> 16 & 0xFF) * 0.003921569f;
            r.fogColour[3] = 1.0f;
            break;
        // Fog distances arrive as float bits inside the integer state value, so they must not be
        // converted numerically.
        case RS_FOGSTART: r.fogStart = BitsFloat(v); break;
        case RS_FOGEND: r.fogEnd = BitsFloat(v); break;
        case RS_LIGHTING: r.lighting = v != 0; break;
        // Bits 0 to 3 stand for red, green, blue and alpha; 7 writes colour and leaves the
        // target's alpha untouched.
        case RS_COLORWRITEENABLE: glColorMask((v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 8) != 0); break;
        case RS_STENCILENABLE: Enable(GL_STENCIL_TEST, v != 0); break;
        case RS_STENCILFAIL: r.stencilOps[0] = value; SendStencilOps(); break;
        case RS_STENCILZFAIL: r.stencilOps[1] = value; SendStencilOps(); break;
        case RS_STENCILPASS: r.stencilOps[2] = value; SendStencilOps(); break;
        // Function, reference and read mask share one GL call, so changing any of them resends all
        // three from the stored values.
        case RS_STENCILFUNC: r.stencilFunc = value; SendStencilFunc(); break;
        case RS_STENCILREF: r.stencilRef = value; SendStencilFunc(); break;
        case RS_STENCILREADMASK: r.stencilReadMask = value; SendStencilFunc(); break;
        case RS_STENCILWRITEMASK: glStencilMask(v); break;
        case RS_SRCBLENDALPHA: r.blendFactors[2] = GR_GLBlendFactor(value, true); SendBlendFactors(); break;
        case RS_DESTBLENDALPHA: r.blendFactors[3] = GR_GLBlendFactor(value, true); SendBlendFactors(); break;
        case RS_BLENDEQUATION:
            r.blendEquations[0] = GR_GLBlendEquation(value);
            glBlendEquationSeparate(r.blendEquations[0], r.blendEquations[1]);
            break;
        case RS_BLENDEQUATIONALPHA:
            r.blendEquations[1] = GR_GLBlendEquation(value);
            glBlendEquationSeparate(r.blendEquations[0], r.blendEquations[1]);
            break;
        default: break;
    }
}

void GR_ApplySamplerState(int32_t stage, int32_t id, uint32_t value) {
    // The bounds check keeps a bad id or stage from writing outside the table.
    if (id >= 0 && id <= SS_MAXANISO && stage >= 0 && stage < kTextureStageCount) g_SamplerSettings[id][stage] = value;
    ++g_SamplerGeneration;
    Graphics::SetActiveStage(stage);
}

// ---------------------------------------------------------------------------
// Helpers.

void GR_SetBlendFactors(int32_t source, int32_t destination) {
    GR_SetBlendFactorsSeparate(source, destination, source, destination);
}

// Passes BLEND_ values, not GL ones, because GR_ApplyRenderState does the translation. Going
// through g_RenderStates instead of calling GL keeps that object informed of the change.
void GR_SetBlendFactorsSeparate(int32_t source, int32_t destination, int32_t alphaSource, int32_t alphaDestination) {
    g_RenderStates.SetRenderState(RS_SRCBLEND, static_cast<uint32_t>(source));
    g_RenderStates.SetRenderState(RS_DESTBLEND, static_cast<uint32_t>(destination));
    g_RenderStates.SetRenderState(RS_SRCBLENDALPHA, static_cast<uint32_t>(alphaSource));
    g_RenderStates.SetRenderState(RS_DESTBLENDALPHA, static_cast<uint32_t>(alphaDestination));
}

void GR_SetBlendMode(int32_t mode) {
    switch (mode) {
        case 1: GR_SetBlendFactors(BLEND_SRCALPHA, BLEND_ONE); break;
        case 2: GR_SetBlendFactors(BLEND_SRCALPHA, BLEND_INVSRCCOLOR); break;
        case 3: GR_SetBlendFactors(BLEND_ZERO, BLEND_INVSRCCOLOR); break;
        default: GR_SetBlendFactors(BLEND_SRCALPHA, BLEND_INVSRCALPHA); break;
    }
}

void GR_SetLighting(bool on) { g_RenderStates.SetRenderState(RS_LIGHTING, on ? 1 : 0); }

void GR_SetTextureInterpolation(int32_t on) {
    // Only the lowest bit counts: 3 turns filtering on and 2 turns it off.
    const uint32_t filter = (on & 1) != 0 ? 1 : 0;
    for (int32_t stage = 0; stage < kTextureStageCount; ++stage) {
        g_RenderStates.SetSamplerState(stage, SS_MAGFILTER, filter);
        g_RenderStates.SetSamplerState(stage, SS_MINFILTER, filter);
    }
}

// Looks at the magnification filter of stage 0 alone, which speaks for all stages only while they
// are set together through GR_SetTextureInterpolation.
bool GR_GetTextureInterpolation() { return g_RenderStates.GetSamplerState(0, SS_MAGFILTER) == 1; }

// ---------------------------------------------------------------------------
// Lights.

namespace {
void SetLightColour(Light& light, uint32_t colour) {
    light.colour[0] = static_cast<float>(colour & 0xFF) / 255.0f;
    light.colour[1] = static_cast<float>(colour >> 8 & 0xFF) / 255.0f;
    light.colour[2] = static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
    light.colour[3] = 1.0f;
}
}  // namespace

void GR_SetAmbientLight(uint32_t colour) {
    g_Lights.ambient[0] = static_cast<float>(colour & 0xFF) / 255.0f;
    g_Lights.ambient[1] = static_cast<float>(colour >> 8 & 0xFF) / 255.0f;
    g_Lights.ambient[2] = static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
    g_Lights.ambient[3] = 1.0f;
}

void GR_DefineDirectionalLight(int32_t index, uint32_t colour, float x, float y, float z) {
    // The mask wraps the index into the eight slots, so 9 addresses light 1 and -1 addresses light
    // 7.
    Light& light = g_Lights.lights[index & 7];
    SetLightColour(light, colour);
    light.position[0] = x;
    light.position[1] = y;
    light.position[2] = z;
    // A fourth component of 0 marks the vector as a direction, which translation does not affect;
    // point lights store 1 for a real position.
    light.position[3] = 0.0f;
    light.range = 1000000.0f;
    // The type decides which counter GR_EnableLight raises. Counts are refreshed only there, so
    // define a light before enabling it.
    light.type = 0;
}

void GR_DefinePointLight(int32_t index, uint32_t colour, float x, float y, float z, float range) {
    Light& light = g_Lights.lights[index & 7];
    SetLightColour(light, colour);
    light.position[0] = x;
    light.position[1] = y;
    light.position[2] = z;
    light.position[3] = 1.0f;
    // Keeps the stored range above zero; zero, negative and NaN inputs all become 0.001.
    light.range = range > 0.0f ? range : 0.001f;
    light.type = 1;
}

void GR_EnableLight(int32_t index, bool on) {
    const uint32_t bit = 1u << (index & 7);
    if (on) g_Lights.enableMask |= bit;
    else g_Lights.enableMask &= ~bit;
    // Recounting from the mask, rather than adjusting the counters, keeps them right when a light
    // is enabled twice or has changed type since the last call.
    g_Lights.directionalCount = g_Lights.pointCount = 0;
    for (int32_t i = 0; i < 8; ++i) {
        if ((g_Lights.enableMask & (1u << i)) == 0) continue;
        if (g_Lights.lights[i].type == 0) ++g_Lights.directionalCount;
        else if (g_Lights.lights[i].type == 1) ++g_Lights.pointCount;
    }
    // This is the larger of the two counts, not their sum: three directional and two point lights
    // give 3. A loop up to count covers either kind by itself.
    g_Lights.count = g_Lights.directionalCount > g_Lights.pointCount ? g_Lights.directionalCount : g_Lights.pointCount;
}
