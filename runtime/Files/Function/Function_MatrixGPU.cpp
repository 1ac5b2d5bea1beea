// The GPU state built-ins: render-state and sampler-state setters and
// getters over the render state manager's pending values, blend presets and
// equations, the GPU state stack, and state maps (gpu_get_state and
// gpu_set_state). Setters return -1.
//
// Sections: helpers; render-state setters; sampler setters; getters; stack
// and state maps; registration.
#include "Function/Function_Matrix.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Support/Support_Data_StructuresRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

// ---------------------------------------------------------------------------
// Helpers

namespace {

// Gives the shared render state manager. The built-ins below that set or read render or sampler
// states work through this one object, so a value written by one call is what the next getter,
// state map or push sees.
RenderStateManager& RS() { return g_RenderStates; }

// Render and sampler states are stored as 32-bit words, so a float is stored by its bit pattern
// and not by its value: 1.0f becomes 0x3F800000. Copying with memcpy keeps this defined in C++,
// where reading the float through an integer pointer would not be.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
// The inverse of FloatBits. Use it only on states that were stored through FloatBits; a state
// stored as a plain integer would come back as an unrelated, usually tiny, number.
float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Raises the message unless the built-in got the count.
bool Count(int argc, int want, const char* message) {
    if (argc == want) return true;
    // The message goes through "%s" so that a percent sign in it could never be taken as a format
    // directive. Callers must still return after a false result, since the code is written for the
    // case where this call comes back.
    RuntimeError_Printf("%s", message);
    return false;
}

// Accepts exactly one argument that is an array with a non-null body. The length is written only
// on success, so callers must not look at it after false.
bool ArrayOf(int argc, RValue* args, int* length) {
    if (argc != 1 || KindOf(args[0]) != KIND_ARRAY || args[0].pArray == nullptr) return false;
    *length = args[0].pArray->m_length;
    return true;
}
// Does no bounds check. The caller must have passed ArrayOf and compared the index with the length
// first, as ReadValues does.
double Element(RValue* args, int i) { return RValue_ToReal(&args[0].pArray->m_pArray[i]); }

// The values of (a, b, ...) or of one array of them: n numbers into out;
// false after raising the array message or the count message.
bool ReadValues(int argc, RValue* args, int n, bool atLeast, double* out, const char* arrayMessage,
                const char* countMessage) {
    // A single argument is taken to be the array form, so this helper only suits built-ins that
    // need two or more values. A lone number therefore raises the array message and not the count
    // message.
    int length = 0;
    if (argc == 1) {
        // The || order matters: length is compared only after ArrayOf has filled it. With atLeast,
        // an array of 3 is accepted for n = 2 and its third element is ignored; without it, an
        // array of 5 is refused for n = 4.
        if (!ArrayOf(argc, args, &length) || (atLeast ? length < n : length != n)) {
            RuntimeError_Printf("%s", arrayMessage);
            return false;
        }
        for (int i = 0; i < n; ++i) out[i] = Element(args, i);
        return true;
    }
    // Separate arguments must match the count exactly, whatever atLeast says. On this and the
    // array failure, out is left unwritten, so the caller has to return at once.
    if (argc != n) {
        RuntimeError_Printf("%s", countMessage);
        return false;
    }
    for (int i = 0; i < n; ++i) out[i] = QBGetReal(argc, args, i);
    return true;
}

// Goes through a signed 32-bit integer before the unsigned cast, because converting a negative
// double straight to an unsigned type is undefined in C++. By this route -1 becomes 0xFFFFFFFF.
uint32_t AsInt(double d) { return static_cast<uint32_t>(Real_TruncateToInt32(d)); }

// The setters call this before checking their arguments, so that the result already holds a number
// if they leave early.
void SetMinusOne(RValue& result) { Result_SetReal(result, -1.0); }

// ---------------------------------------------------------------------------
// Render-state setters

void SetInt(RValue& result, int argc, RValue* args, int32_t id, const char* message) {
    // The number is stored as it was given and is not reduced to 0 or 1. An enable state set this
    // way to 2 holds 2, which Flag later reads back as 1.
    SetMinusOne(result);
    if (Count(argc, 1, message)) RS().SetRenderState(id, static_cast<uint32_t>(QBGetInt32(argc, args, 0)));
}
// Differs from SetInt in that the argument is read as a boolean and stored as exactly 0 or 1. Use
// this one where the stored word must not hold other values.
void SetBool(RValue& result, int argc, RValue* args, int32_t id, const char* message) {
    SetMinusOne(result);
    if (Count(argc, 1, message)) RS().SetRenderState(id, QBGetBool(argc, args, 0) ? 1u : 0u);
}

// Uses the integer path, so the argument is stored unchanged; the matching getter turns it into 0
// or 1.
void F_GpuSetBlendenable(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetInt(r, argc, args, RS_BLENDENABLE, "gpu_set_blendenable() - should be passed a single parameter");
}
void F_GpuSetZtestenable(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetInt(r, argc, args, RS_ZTESTENABLE, "gpu_set_ztestenable() - should be passed a single parameter");
}
void F_GpuSetZfunc(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetInt(r, argc, args, RS_ZFUNC, "gpu_set_zfunc() - should be passed a single parameter");
}
// Uses the boolean path, so only 0 or 1 is stored, unlike the two enable setters above.
void F_GpuSetZwriteenable(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetBool(r, argc, args, RS_ZWRITEENABLE, "gpu_set_zwriteenable() - should be passed a single parameter");
}
void F_GpuSetCullmode(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetInt(r, argc, args, RS_CULLMODE, "gpu_set_cullmode() - should be passed a single parameter");
}
void F_GpuSetAlphatestenable(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetBool(r, argc, args, RS_ALPHATESTENABLE, "gpu_set_alphatestenable() - should be passed a single parameter");
}
void F_GpuSetAlphatestref(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetInt(r, argc, args, RS_ALPHATESTREF,
           "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)");
}

// The 2-D drawing depth, as given (not clamped).
void F_GpuSetDepth(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    // Depth lives in the global GR_Depth and not in the render state manager, so it follows a
    // different path from the other setters here; gpu_get_depth reads the same global.
    SetMinusOne(r);
    if (Count(argc, 1, "gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)"))
        GR_Depth = QBGetFloat(argc, args, 0);
}

// Takes either four values or one array of exactly four: enable, colour, start and end. The count
// is checked here first because the message for it names the parameters; after that, ReadValues
// can only fail on the array form.
void F_GpuSetFog(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetMinusOne(r);
    double v[4];
    if (argc != 1 && argc != 4) {
        RuntimeError_Printf("gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))");
        return;
    }
    if (!ReadValues(argc, args, 4, false, v, "gpu_set_fog() - invalid array (must be 4 values)", "")) return;
    // The enable value is stored as an integer and not normalised. gpu_get_fog passes it through
    // Flag, so any non-zero value reads back as 1.
    const uint32_t enable = AsInt(v[0]);
    RS().SetRenderState(RS_FOGENABLE, enable);
    // Turning fog off leaves the colour, start and end that were stored before, so they are still
    // there for gpu_get_fog and for a later state map. The other three values of this call are
    // dropped.
    if (enable == 0) return;
    // Forces the top byte to full alpha, whatever the caller passed: a colour of 0x0000FF is
    // stored as 0xFF0000FF. gpu_get_fog returns that stored word, so the top byte shows up in its
    // number too.
    RS().SetRenderState(RS_FOGCOLOR, AsInt(v[1]) | 0xFF000000u);
    // Start and end are kept as float bit patterns. The getter undoes this with BitsFloat, and the
    // rows for these two states in kRenderKeys are marked as floats for the same reason; the three
    // places must agree.
    RS().SetRenderState(RS_FOGSTART, FloatBits(static_cast<float>(v[2])));
    RS().SetRenderState(RS_FOGEND, FloatBits(static_cast<float>(v[3])));
}

// Writes both pairs of blend factors and the separate-alpha flag together, so no factor from an
// earlier call is left behind. Callers without separate alpha pass the colour factors twice, which
// is what lets gpu_get_blendmode compare the pairs and find a preset.
void SetFactors(uint32_t src, uint32_t dest, uint32_t srcAlpha, uint32_t destAlpha, uint32_t separate) {
    RS().SetRenderState(RS_SRCBLEND, src);
    RS().SetRenderState(RS_DESTBLEND, dest);
    RS().SetRenderState(RS_SRCBLENDALPHA, srcAlpha);
    RS().SetRenderState(RS_DESTBLENDALPHA, destAlpha);
    RS().SetRenderState(RS_SEPALPHAENABLE, separate);
}

// Stored equations: 0 add, 1 reverse subtract, 2 subtract, 3 minimum, 4 maximum.
uint32_t StoredEquation(int32_t e) {
    // The argument numbering differs from the stored one: 2 is stored as 4 (maximum), 3 as 1, 4 as
    // 3 (minimum) and 5 as 2. Anything else, including 1, falls back to 0, so an unknown number
    // gives add and raises no error.
    switch (e) {
    case 2: return 4;
    case 3: return 1;
    case 4: return 3;
    case 5: return 2;
    default: return 0;
    }
}

void F_GpuSetBlendmode(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetMinusOne(r);
    if (!Count(argc, 1, "gpu_set_blendmode() - should be passed a single parameter")) return;
    // These starting values are the normal mode. Each case changes only what differs, so mode 1
    // keeps the source-alpha factor and replaces just the destination; mode 0 and unknown numbers
    // keep all three.
    uint32_t src = BLEND_SRCALPHA, dest = BLEND_INVSRCALPHA, equation = 0;
    switch (QBGetInt32(argc, args, 0)) {
    case 1: dest = BLEND_ONE; break;
    case 2: dest = BLEND_INVSRCCOLOR; break;
    case 3: src = BLEND_ZERO, dest = BLEND_INVSRCCOLOR; break;
    // The equation values here are already in the stored numbering and must not be passed through
    // StoredEquation: 3 is minimum here, while the script-side argument 3 means reverse subtract.
    case 4: src = BLEND_ONE, dest = BLEND_ONE, equation = 3; break;
    case 5: dest = BLEND_ONE, equation = 2; break;
    default: break;
    }
    // The factors are used for colour and alpha alike and the separate flag is cleared, which ends
    // any separate-alpha setup from an earlier call.
    SetFactors(src, dest, src, dest, 0);
    // Both equations are written on each call, also when the value is 0. Without that, going from
    // mode 4 back to mode 0 would keep the minimum equation.
    RS().SetRenderState(RS_BLENDEQUATION, equation);
    RS().SetRenderState(RS_BLENDEQUATIONALPHA, equation);
}

// Takes two factors or one array of at least two; this is the one caller that allows a longer
// array. The factors are stored as given, with no check that they name a known blend factor, and
// the blend equations are left alone.
void F_GpuSetBlendmodeExt(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetMinusOne(r);
    double v[2];
    if (!ReadValues(argc, args, 2, true, v, "gpu_set_blendmode_ext() - invalid array (must be 2 values)",
                    "gpu_set_blendmode_ext() - should be passed two parameters"))
        return;
    SetFactors(AsInt(v[0]), AsInt(v[1]), AsInt(v[0]), AsInt(v[1]), 0);
}

// Four factors in the order source, destination, source alpha, destination alpha, as separate
// arguments or as an array of exactly four. Sets the separate flag, and like the two-factor form
// does not touch the equations.
void F_GpuSetBlendmodeExtSepalpha(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetMinusOne(r);
    double v[4];
    if (!ReadValues(argc, args, 4, false, v, "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)",
                    "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters"))
        return;
    SetFactors(AsInt(v[0]), AsInt(v[1]), AsInt(v[2]), AsInt(v[3]), 1);
}

// Applies one equation to colour and alpha. An argument of 3, for example, is stored as 1 in both
// states.
void F_GpuSetBlendequation(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetMinusOne(r);
    if (!Count(argc, 1, "gpu_set_blendequation() - should be passed a single parameter")) return;
    const uint32_t e = StoredEquation(QBGetInt32(argc, args, 0));
    RS().SetRenderState(RS_BLENDEQUATION, e);
    RS().SetRenderState(RS_BLENDEQUATIONALPHA, e);
    // This is the same flag that the factor setters write, so the last call decides it: calling
    // this after gpu_set_blendmode_ext_sepalpha clears the flag, though the alpha factors stay
    // stored.
    RS().SetRenderState(RS_SEPALPHAENABLE, 0);
}

// Takes only two separate arguments; there is no array form here. Each is translated on its own by
// StoredEquation, so (1, 2) stores 0 for colour and 4 for alpha.
void F_GpuSetBlendequationSepalpha(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetMinusOne(r);
    if (!Count(argc, 2, "gpu_set_blendequation_sepalpha() - should be passed two parameters")) return;
    RS().SetRenderState(RS_BLENDEQUATION, StoredEquation(QBGetInt32(argc, args, 0)));
    RS().SetRenderState(RS_BLENDEQUATIONALPHA, StoredEquation(QBGetInt32(argc, args, 1)));
    // Shared with the blend factors: after this call the flag is on even if the factors were set
    // by a call that cleared it. Those setters store equal colour and alpha factors, so the factor
    // pairs still match.
    RS().SetRenderState(RS_SEPALPHAENABLE, 1);
}

void F_GpuSetColourwriteenable(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    SetMinusOne(r);
    double v[4];
    if (!ReadValues(argc, args, 4, false, v, "gpu_set_colourwriteenable() - invalid array (must be 4 values)",
                    "gpu_set_colourwriteenable() - should be passed four parameters"))
        return;
    // Value i becomes bit i of the mask, and any non-zero number counts as on. (1, 1, 0, 1) gives
    // 1 + 2 + 8 = 11, which the getter splits back in the same order.
    uint32_t mask = 0;
    for (int i = 0; i < 4; ++i)
        if (v[i] != 0.0) mask |= 1u << i;
    RS().SetRenderState(RS_COLORWRITEENABLE, mask);
}

// ---------------------------------------------------------------------------
// Sampler setters

void SetSampler(int32_t stage, int32_t id, uint32_t value) {
    // A stage outside the range is ignored without a message, so the built-in still returns -1.
    // The manager is not called with such an index.
    if (stage < 0 || stage >= kTextureStageCount) return;
    RS().SetSamplerState(stage, id, value);
}
// Used by the forms without a stage argument: the value replaces whatever the _ext forms had set
// on individual stages.
void SetSamplerAll(int32_t id, uint32_t value) {
    for (int32_t stage = 0; stage < kTextureStageCount; ++stage) RS().SetSamplerState(stage, id, value);
}

// One sampler built-in: how its value is read and which states it sets.
struct SamplerSetter {
    // With two ids the same value goes into both states: the magnifying and minifying filter, or
    // the U and V addressing. The getters read only the first of each pair, so both should stay
    // equal.
    int32_t id, secondId;  // secondId -1: one state
    // Filter and Repeat read a boolean, Int an integer stored as it is, Float a number stored by
    // its bits, and Aniso an integer that is checked against 1 to 16. SamplerGetter::Show holds
    // the matching way back.
    enum Read { Filter, Repeat, Int, Float, Aniso } read;
    const char* plainMessage;
    const char* extMessage;
};
// The field order is id, second id, reading, plain message, ext message. These rows are
// positional, so a new field in the struct has to be added to each of them.
const SamplerSetter kFilter = {SS_MAGFILTER, SS_MINFILTER, SamplerSetter::Filter,
                               "gpu_set_texfilter() - should be passed a single parameter",
                               "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"};
const SamplerSetter kRepeat = {SS_ADDRESSU, SS_ADDRESSV, SamplerSetter::Repeat,
                               "gpu_set_texrepeat() - should be passed a single parameter",
                               "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"};
const SamplerSetter kMipFilter = {SS_MIPFILTER, -1, SamplerSetter::Int,
                                  "gpu_set_texmipfilter() - should be passed a single parameter",
                                  "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"};
const SamplerSetter kMipBias = {SS_MIPBIAS, -1, SamplerSetter::Float,
                                "gpu_set_texmipbias() - should be passed a single parameter",
                                "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"};
const SamplerSetter kMinMip = {SS_MIPMIP, -1, SamplerSetter::Float,
                               "gpu_set_texminmip() - should be passed a single parameter",
                               "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"};
const SamplerSetter kMaxMip = {SS_MAXMIP, -1, SamplerSetter::Float,
                               "gpu_set_texmaxmip() - should be passed a single parameter",
                               "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"};
const SamplerSetter kMaxAniso = {SS_MAXANISO, -1, SamplerSetter::Aniso,
                                 "gpu_set_texmaxaniso() - should be passed a single parameter",
                                 "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"};
const SamplerSetter kMipEnable = {SS_MIPENABLE, -1, SamplerSetter::Int,
                                  "gpu_set_texmipenable() - should be passed a single parameter",
                                  "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"};

// The value of the argument at index as the setter stores it; false when an
// anisotropy outside 1 to 16 was logged (nothing is set then).
bool SamplerValue(const SamplerSetter& s, int argc, RValue* args, int index, uint32_t* out) {
    switch (s.read) {
    case SamplerSetter::Filter: *out = QBGetBool(argc, args, index) ? 1u : 0u; return true;
    // The stored value is inverted: repeat on is 0 and repeat off is 1. SamplerGetter::Repeats
    // tests for 0 to turn it round again.
    case SamplerSetter::Repeat: *out = QBGetBool(argc, args, index) ? 0u : 1u; return true;
    case SamplerSetter::Float: *out = FloatBits(QBGetFloat(argc, args, index)); return true;
    case SamplerSetter::Aniso: {
        const int32_t v = QBGetInt32(argc, args, index);
        if (v < 1 || v > 16) {
            // An anisotropy out of range is written to the console log and raises no runtime
            // error. Both 1 and 16 are accepted; 0 and 17 are not.
            LogConsole.Output("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
            return false;
        }
        *out = static_cast<uint32_t>(v);
        return true;
    }
    // Covers SamplerSetter::Int. A new Read value without a case of its own would also be handled
    // here as an integer.
    default: *out = static_cast<uint32_t>(QBGetInt32(argc, args, index)); return true;
    }
}

void SamplerPlain(const SamplerSetter& s, RValue& r, int argc, RValue* args) {
    SetMinusOne(r);
    if (!Count(argc, 1, s.plainMessage)) return;
    uint32_t value = 0;
    // The value is worked out once before any stage is written, so a refused anisotropy leaves all
    // stages as they were.
    if (!SamplerValue(s, argc, args, 0, &value)) return;
    SetSamplerAll(s.id, value);
    if (s.secondId >= 0) SetSamplerAll(s.secondId, value);
}

// The value is read (and an anisotropy checked) before the stage.
void SamplerExt(const SamplerSetter& s, RValue& r, int argc, RValue* args) {
    SetMinusOne(r);
    if (!Count(argc, 2, s.extMessage)) return;
    uint32_t value = 0;
    // The arguments come as (stage, value), hence index 1 for the value here and 0 for the stage
    // below.
    if (!SamplerValue(s, argc, args, 1, &value)) return;
    const int32_t stage = QBGetInt32(argc, args, 0);
    // The range of the stage is checked inside SetSampler, so for a bad stage both this and the
    // second write do nothing.
    SetSampler(stage, s.id, value);
    if (s.secondId >= 0) SetSampler(stage, s.secondId, value);
}

// Each use defines two built-ins, such as F_GpuSetTexfilter for all stages and
// F_GpuSetTexfilterExt for one. The names are pasted together here, so a search for the full name
// finds only its registration.
#define SAMPLER_SETTERS(Name, setter)                                                                 \
    void F_GpuSet##Name(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {                \
        SamplerPlain(setter, r, argc, args);                                                        \
    }                                                                                               \
    void F_GpuSet##Name##Ext(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {           \
        SamplerExt(setter, r, argc, args);                                                          \
    }
SAMPLER_SETTERS(Texfilter, kFilter)
SAMPLER_SETTERS(Texrepeat, kRepeat)
SAMPLER_SETTERS(TexMipFilter, kMipFilter)
SAMPLER_SETTERS(TexMipBias, kMipBias)
SAMPLER_SETTERS(TexMinMip, kMinMip)
SAMPLER_SETTERS(TexMaxMip, kMaxMip)
SAMPLER_SETTERS(TexMaxAniso, kMaxAniso)
SAMPLER_SETTERS(TexMipEnable, kMipEnable)
#undef SAMPLER_SETTERS

// ---------------------------------------------------------------------------
// Getters

// Presets the result; false (after raising the message) for a wrong count.
bool Getter(RValue& r, int argc, int want, double preset, const char* message) {
    // The preset is written before the count check, so the result is defined when the check fails.
    // Callers overwrite it only after this returns true.
    Result_SetReal(r, preset);
    return Count(argc, want, message);
}
// The stored word as a number. A double holds any 32-bit integer exactly, so nothing is lost;
// float states need BitsFloat instead.
double State(int32_t id) { return RS().GetRenderState(id); }
double Flag(int32_t id) { return RS().GetRenderState(id) != 0 ? 1.0 : 0.0; }
// The braces at the call sites form a temporary list whose numbers live only until that call
// expression ends, so the pointer handed on here is good for just that long.
void Array(RValue& r, std::initializer_list<double> values) {
    RValue_CreateRealArray(&r, static_cast<int32_t>(values.size()), values.begin());
}

// The expression is placed inside the if, so the state is read only when the count was right.
// Arguments beyond the count are never looked at, which is why the parameter has no name.
#define STATE_GETTER(Name, message, preset, expr)                                                   \
    void F_GpuGet##Name(RValue& r, CInstance*, CInstance*, int argc, RValue*) {                    \
        if (Getter(r, argc, 0, preset, message)) Result_SetReal(r, expr);                          \
    }
STATE_GETTER(Blendenable, "gpu_get_blendenable() - shouldn't take any arguments", 0, Flag(RS_BLENDENABLE))
STATE_GETTER(Depth, "gpu_get_depth() - shouldn't take any arguments", 0, GR_Depth)
STATE_GETTER(Ztestenable, "gpu_get_ztestenable() - shouldn't take any arguments", 0, Flag(RS_ZTESTENABLE))
STATE_GETTER(Zfunc, "gpu_get_zfunc() - shouldn't take any arguments", 0, State(RS_ZFUNC))
STATE_GETTER(Zwriteenable, "gpu_get_zwriteenable() - shouldn't take any arguments", 0, Flag(RS_ZWRITEENABLE))
STATE_GETTER(Cullmode, "gpu_get_cullmode() - shouldn't take any arguments", 0, State(RS_CULLMODE))
STATE_GETTER(BlendmodeSrc, "gpu_get_blendmode_src() - shouldn't take any arguments", 0, State(RS_SRCBLEND))
STATE_GETTER(BlendmodeDest, "gpu_get_blendmode_dest() - shouldn't take any arguments", 0, State(RS_DESTBLEND))
STATE_GETTER(BlendmodeSrcalpha, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments", 0,
             State(RS_SRCBLENDALPHA))
STATE_GETTER(BlendmodeDestalpha, "gpu_get_blendmode_destalpha() - shouldn't take any arguments", 0,
             State(RS_DESTBLENDALPHA))
STATE_GETTER(Blendequation, "gpu_get_blendequation() - shouldn't take any arguments", 0, State(RS_BLENDEQUATION))
STATE_GETTER(Alphatestenable, "gpu_get_alphatestenable() - shouldn't take any arguments", 0,
             Flag(RS_ALPHATESTENABLE))
STATE_GETTER(Alphatestref, "gpu_get_alphatestref() - shouldn't take any arguments", 0, State(RS_ALPHATESTREF))
#undef STATE_GETTER

// Arguments are ignored.
void F_GpuGetFog(RValue& r, CInstance*, CInstance*, int, RValue*) {
    // The order matches the arguments of gpu_set_fog: enable, colour, start, end. The values are
    // the stored ones even while fog is off.
    Array(r, {Flag(RS_FOGENABLE), State(RS_FOGCOLOR), BitsFloat(RS().GetRenderState(RS_FOGSTART)),
              BitsFloat(RS().GetRenderState(RS_FOGEND))});
}

// A preset only when the alpha factors equal the colour factors; the blend
// equation is not consulted.
void F_GpuGetBlendmode(RValue& r, CInstance*, CInstance*, int argc, RValue*) {
    // The preset -1 doubles as the answer for factors that match no mode, so the early return
    // below needs no further assignment.
    if (!Getter(r, argc, 0, -1, "gpu_get_blendmode() - shouldn't take any arguments")) return;
    const uint32_t src = RS().GetRenderState(RS_SRCBLEND), dest = RS().GetRenderState(RS_DESTBLEND);
    // After gpu_set_blendmode_ext_sepalpha with different alpha factors this leaves -1, even if
    // the colour pair alone would match a mode. The separate flag itself is not read.
    if (src != RS().GetRenderState(RS_SRCBLENDALPHA) || dest != RS().GetRenderState(RS_DESTBLENDALPHA)) return;
    // The pairs mirror the cases in F_GpuSetBlendmode for modes 0 to 3: source zero with inverse
    // source colour gives 3, for example. A ONE, ONE pair, as mode 4 sets, matches none of them
    // and stays at -1.
    if (src == BLEND_SRCALPHA && dest == BLEND_INVSRCALPHA) Result_SetReal(r, 0);
    else if (src == BLEND_SRCALPHA && dest == BLEND_ONE) Result_SetReal(r, 1);
    else if (src == BLEND_SRCALPHA && dest == BLEND_INVSRCCOLOR) Result_SetReal(r, 2);
    else if (src == BLEND_ZERO && dest == BLEND_INVSRCCOLOR) Result_SetReal(r, 3);
}

// Returns an array of two on success but the plain number -1 after a wrong count. The array has
// the form that gpu_set_blendmode_ext accepts as its single argument.
void F_GpuGetBlendmodeExt(RValue& r, CInstance*, CInstance*, int argc, RValue*) {
    if (Getter(r, argc, 0, -1, "gpu_get_blendmode_ext() - shouldn't take any arguments"))
        Array(r, {State(RS_SRCBLEND), State(RS_DESTBLEND)});
}
// Four factors in the order that gpu_set_blendmode_ext_sepalpha takes, so the array can be handed
// back to it. The alpha pair is returned whether or not the separate flag is set.
void F_GpuGetBlendmodeExtSepalpha(RValue& r, CInstance*, CInstance*, int argc, RValue*) {
    if (Getter(r, argc, 0, -1, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments"))
        Array(r, {State(RS_SRCBLEND), State(RS_DESTBLEND), State(RS_SRCBLENDALPHA), State(RS_DESTBLENDALPHA)});
}
void F_GpuGetBlendequationSepalpha(RValue& r, CInstance*, CInstance*, int argc, RValue*) {
    if (Getter(r, argc, 0, -1, "gpu_get_blendequation_sepalpha() - shouldn't take any arguments"))
        Array(r, {State(RS_BLENDEQUATION), State(RS_BLENDEQUATIONALPHA)});
}
// Undoes the mask of the setter: a stored 11 has bits 0, 1 and 3 set and gives (1, 1, 0, 1). That
// array can be passed straight back to the setter.
void F_GpuGetColourwriteenable(RValue& r, CInstance*, CInstance*, int argc, RValue*) {
    if (!Getter(r, argc, 0, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments")) return;
    const uint32_t m = RS().GetRenderState(RS_COLORWRITEENABLE);
    Array(r, {(m & 1) ? 1.0 : 0.0, (m & 2) ? 1.0 : 0.0, (m & 4) ? 1.0 : 0.0, (m & 8) ? 1.0 : 0.0});
}

// One sampler getter: its state, how the value reads back, its preset and messages.
struct SamplerGetter {
    // One state only, also for the settings that are written to two: the filter getter reads the
    // magnifying filter and the repeat getter the U addressing.
    int32_t id;
    enum Show { Linear, Repeats, Int, Float } show;
    // What the script gets after a wrong count or, in the _ext form, for a stage out of range: 0
    // for filter and repeat, -1 for the others.
    double preset;
    const char* plainMessage;
    const char* extMessage;
};
// Does not check the stage; the plain form passes 0 and the _ext form checks it first.
double SamplerResult(const SamplerGetter& g, int32_t stage) {
    const uint32_t v = RS().GetSamplerState(stage, g.id);
    switch (g.show) {
    // Exactly 1 counts as linear. The setter stores only 0 or 1, but a state map can put another
    // number here, and that reads back as 0.
    case SamplerGetter::Linear: return v == 1 ? 1.0 : 0.0;
    case SamplerGetter::Repeats: return v == 0 ? 1.0 : 0.0;
    case SamplerGetter::Float: return BitsFloat(v);
    default: return v;
    }
}
// Stage 0 stands for all of them. That holds after a plain setter, which writes the same value to
// each stage; after an _ext setter on another stage the difference does not show here.
void SamplerGetPlain(const SamplerGetter& g, RValue& r, int argc) {
    if (Getter(r, argc, 0, g.preset, g.plainMessage)) Result_SetReal(r, SamplerResult(g, 0));
}
void SamplerGetExt(const SamplerGetter& g, RValue& r, int argc, RValue* args) {
    if (!Getter(r, argc, 1, g.preset, g.extMessage)) return;
    const int32_t stage = QBGetInt32(argc, args, 0);
    // A bad stage raises no message: the preset from Getter simply stays as the result.
    if (stage >= 0 && stage < kTextureStageCount) Result_SetReal(r, SamplerResult(g, stage));
}

// Everything after the name becomes the initialiser of a SamplerGetter, so the arguments must
// follow its field order. Each use defines the constant and the two built-ins that read through
// it.
#define SAMPLER_GETTERS(Name, ...)                                                                  \
    const SamplerGetter kGet##Name = {__VA_ARGS__};                                                 \
    void F_GpuGet##Name(RValue& r, CInstance*, CInstance*, int argc, RValue*) {                    \
        SamplerGetPlain(kGet##Name, r, argc);                                                       \
    }                                                                                               \
    void F_GpuGet##Name##Ext(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {          \
        SamplerGetExt(kGet##Name, r, argc, args);                                                   \
    }
SAMPLER_GETTERS(Texfilter, SS_MAGFILTER, SamplerGetter::Linear, 0, "gpu_get_texfilter() - shouldn't take any arguments",
                "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index")
SAMPLER_GETTERS(Texrepeat, SS_ADDRESSU, SamplerGetter::Repeats, 0, "gpu_get_texrepeat() - shouldn't take any arguments",
                "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index")
SAMPLER_GETTERS(TexMipFilter, SS_MIPFILTER, SamplerGetter::Int, -1,
                "gpu_get_texmipfilter() - shouldn't take any arguments",
                "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index")
SAMPLER_GETTERS(TexMipBias, SS_MIPBIAS, SamplerGetter::Float, -1, "gpu_get_texmipbias() - shouldn't take any parameters",
                "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index")
SAMPLER_GETTERS(TexMinMip, SS_MIPMIP, SamplerGetter::Float, -1, "gpu_get_texminmip() - shouldn't take any parameters",
                "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index")
SAMPLER_GETTERS(TexMaxMip, SS_MAXMIP, SamplerGetter::Float, -1, "gpu_get_texmaxmip() - shouldn't take any parameters",
                "gpu_get_texmaxmip_ext() - should take stage index")
SAMPLER_GETTERS(TexMaxAniso, SS_MAXANISO, SamplerGetter::Int, -1,
                "gpu_get_texmaxaniso() - shouldn't take any parameters",
                "gpu_get_texmaxaniso_ext() - should take stage index")
SAMPLER_GETTERS(TexMipEnable, SS_MIPENABLE, SamplerGetter::Int, -1,
                "gpu_get_texmipenable() - shouldn't take any parameters",
                "gpu_get_texmipenable_ext() - should take stage index")
#undef SAMPLER_GETTERS

// ---------------------------------------------------------------------------
// Stack and state maps

void F_GpuPushState(RValue&, CInstance*, CInstance*, int, RValue*) { RS().SaveState(); }
// Push and pop neither check their arguments nor write a result. They work on the manager's own
// stack, so each push should be matched by one pop in the script.
void F_GpuPopState(RValue&, CInstance*, CInstance*, int, RValue*) { RS().RestoreState(true); }

// Ties a map key to a state. isFloat must agree with how the setters store that state: a fog start
// of 100 is held as 0x42C80000, and read as an integer it would go into the map as 1120403456.
struct StateKey {
    const char* key;
    int32_t id;
    bool isFloat;
};
// A render state is carried by gpu_get_state and gpu_set_state only if it has a row here. The keys
// are part of what scripts see in the map, and both directions use this table, so a renamed key
// would be ignored when an older map is applied.
const StateKey kRenderKeys[] = {
    {"blendenable", RS_BLENDENABLE, false},       {"ztestenable", RS_ZTESTENABLE, false},
    {"zfunc", RS_ZFUNC, false},                   {"zwriteenable", RS_ZWRITEENABLE, false},
    {"fogenable", RS_FOGENABLE, false},           {"fogcolor", RS_FOGCOLOR, false},
    {"fogstart", RS_FOGSTART, true},              {"fogend", RS_FOGEND, true},
    {"cullmode", RS_CULLMODE, false},             {"srcblend", RS_SRCBLEND, false},
    {"destblend", RS_DESTBLEND, false},           {"srcblendalpha", RS_SRCBLENDALPHA, false},
    {"destblendalpha", RS_DESTBLENDALPHA, false}, {"sepalphaenable", RS_SEPALPHAENABLE, false},
    {"colorwriteenable", RS_COLORWRITEENABLE, false}, {"alphatestenable", RS_ALPHATESTENABLE, false},
    {"alphatestref", RS_ALPHATESTREF, false},     {"alphatestfunc", RS_ALPHATESTFUNC, false},
};
// These are prefixes: the stage number is added behind them, as in "magfilter0". No prefix may be
// the beginning of another, because SetStateFromKey stops at the first one that fits.
const StateKey kSamplerKeys[] = {
    {"magfilter", SS_MAGFILTER, false}, {"minfilter", SS_MINFILTER, false}, {"mipfilter", SS_MIPFILTER, false},
    {"addressu", SS_ADDRESSU, false},   {"addressv", SS_ADDRESSV, false},   {"mipmip", SS_MIPMIP, true},
    {"maxmip", SS_MAXMIP, true},        {"mipbias", SS_MIPBIAS, true},      {"maxaniso", SS_MAXANISO, false},
    {"mipenable", SS_MIPENABLE, false},
};

// Turns a stored word into the number that goes into the map, so scripts see a fog start as 100
// and not as its bits.
double AsNumber(uint32_t value, bool isFloat) {
    return isFloat ? static_cast<double>(BitsFloat(value)) : static_cast<double>(value);
}
// The inverse of AsNumber. Integers pass through 64 bits because words with the top bit set, such
// as the fog colour 0xFF0000FF (4278190335), do not fit a signed 32-bit integer.
uint32_t FromNumber(const RValue* value, bool isFloat) {
    return isFloat ? FloatBits(static_cast<float>(RValue_ToReal(value))) : static_cast<uint32_t>(RValue_ToInt64(value));
}

void F_GpuGetState(RValue& r, CInstance*, CInstance*, int, RValue*) {
    // Held until the function returns, so the new map is created and filled under one lock.
    DS_LockGuard lock;
    // Each call makes a new map and hands its index to the script. Nothing here frees it, so it
    // lasts until something else destroys it.
    const int32_t index = DS_NewMap();
    // The map gets 18 render entries and then 10 sampler entries for each texture stage.
    for (const StateKey& k : kRenderKeys) DS_MapPutNumber(index, k.key, AsNumber(RS().GetRenderState(k.id), k.isFloat));
    // Large enough for the longest prefix, 9 characters, plus any 32-bit number and the
    // terminator.
    char key[32];
    for (const StateKey& k : kSamplerKeys)
        for (int32_t stage = 0; stage < kTextureStageCount; ++stage) {
            // Builds the key that SetStateFromKey takes apart again: "addressu" and stage 2 give
            // "addressu2".
            std::snprintf(key, sizeof key, "%s%d", k.key, stage);
            DS_MapPutNumber(index, key, AsNumber(RS().GetSamplerState(stage, k.id), k.isFloat));
        }
    Result_SetReal(r, index);
}

// Keys naming no state are ignored; a sampler key's stage is the decimal
// number after its prefix.
void SetStateFromKey(const char* key, const RValue* value) {
    // Render keys must match in full and are tried first; the sampler keys below match by prefix.
    for (const StateKey& k : kRenderKeys)
        if (std::strcmp(key, k.key) == 0) {
            RS().SetRenderState(k.id, FromNumber(value, k.isFloat));
            return;
        }
    for (const StateKey& k : kSamplerKeys) {
        const size_t n = std::strlen(k.key);
        // For "mipbias3" with the value 0.5, the prefix "mipbias" fits, the rest is read as stage
        // 3, and 0.5 is stored there as 0x3F000000.
        if (std::strncmp(key, k.key, n) != 0) continue;
        char* end = nullptr;
        const long stage = std::strtol(key + n, &end, 10);
        // If no digits follow the prefix, end stays at the start of the rest, so a bare "mipbias"
        // is ignored and not taken as stage 0. The range is checked on the long value, before it
        // is narrowed to 32 bits.
        if (end != key + n && stage >= 0 && stage < kTextureStageCount)
            RS().SetSamplerState(static_cast<int32_t>(stage), k.id, FromNumber(value, k.isFloat));
        // The prefix has matched, so the search ends here even when the stage was unusable.
        return;
    }
}

// Applies the entries of a map to the current state. States without an entry keep their values, so
// a script may pass a map with just a few keys. On either error the result is left untouched; -1
// is written only at the end.
void F_GpuSetState(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 1) {
        RuntimeError_Printf("gpu_set_state() - wrong number of arguments - should take ds_map");
        return;
    }
    // Taken before the lookup and kept through the loop, so that the map pointer and the entries
    // walked stay under the same lock.
    DS_LockGuard lock;
    const int32_t index = QBGetRefValue(argc, args, 0, REFTYPE_DS_MAP, 1);
    CDS_Map* map = DS_MapGet(index);
    if (map == nullptr) {
        RuntimeError_Printf("gpu_set_state() - ds_map index is invalid");
        return;
    }
    // The walk finds each next entry from the key of the current one, so nothing in the loop may
    // add or remove entries; SetStateFromKey only reads the value. Keys that are not strings, or
    // have no text, are skipped.
    for (CHashEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->m_key))
        if (KindOf(e->m_key) == KIND_STRING && e->m_key.pRefString != nullptr && e->m_key.pRefString->m_text != nullptr)
            SetStateFromKey(e->m_key.pRefString->m_text, &e->m_value);
    Result_SetReal(r, -1.0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Registration

void GPUState_RegisterFunctions() {
    // The last argument is the number of parameters, and it should agree with the count that the
    // built-in checks itself. -1 marks those that take either separate values or one array, where
    // the count varies.
    RegisterBuiltinFunction("gpu_set_blendenable", F_GpuSetBlendenable, 1);
    RegisterBuiltinFunction("gpu_set_ztestenable", F_GpuSetZtestenable, 1);
    RegisterBuiltinFunction("gpu_set_zfunc", F_GpuSetZfunc, 1);
    RegisterBuiltinFunction("gpu_set_zwriteenable", F_GpuSetZwriteenable, 1);
    RegisterBuiltinFunction("gpu_set_depth", F_GpuSetDepth, 1);
    RegisterBuiltinFunction("gpu_set_cullmode", F_GpuSetCullmode, 1);
    RegisterBuiltinFunction("gpu_set_fog", F_GpuSetFog, -1);
    RegisterBuiltinFunction("gpu_set_blendmode", F_GpuSetBlendmode, 1);
    RegisterBuiltinFunction("gpu_set_blendmode_ext", F_GpuSetBlendmodeExt, -1);
    RegisterBuiltinFunction("gpu_set_blendmode_ext_sepalpha", F_GpuSetBlendmodeExtSepalpha, -1);
    RegisterBuiltinFunction("gpu_set_blendequation", F_GpuSetBlendequation, 1);
    RegisterBuiltinFunction("gpu_set_blendequation_sepalpha", F_GpuSetBlendequationSepalpha, 2);
    // The colour and color spellings share one function, so the messages it raises name only one
    // of them.
    RegisterBuiltinFunction("gpu_set_colourwriteenable", F_GpuSetColourwriteenable, -1);
    RegisterBuiltinFunction("gpu_set_colorwriteenable", F_GpuSetColourwriteenable, -1);
    RegisterBuiltinFunction("gpu_set_alphatestenable", F_GpuSetAlphatestenable, 1);
    RegisterBuiltinFunction("gpu_set_alphatestref", F_GpuSetAlphatestref, 1);
    // Filter and repeat are entered both with and without the underscore after "tex", and both
    // names lead to the same function. The mip and anisotropy built-ins below have the underscored
    // name only.
    RegisterBuiltinFunction("gpu_set_texfilter", F_GpuSetTexfilter, 1);
    RegisterBuiltinFunction("gpu_set_tex_filter", F_GpuSetTexfilter, 1);
    RegisterBuiltinFunction("gpu_set_texfilter_ext", F_GpuSetTexfilterExt, 2);
    RegisterBuiltinFunction("gpu_set_tex_filter_ext", F_GpuSetTexfilterExt, 2);
    RegisterBuiltinFunction("gpu_set_texrepeat", F_GpuSetTexrepeat, 1);
    RegisterBuiltinFunction("gpu_set_tex_repeat", F_GpuSetTexrepeat, 1);
    RegisterBuiltinFunction("gpu_set_texrepeat_ext", F_GpuSetTexrepeatExt, 2);
    RegisterBuiltinFunction("gpu_set_tex_repeat_ext", F_GpuSetTexrepeatExt, 2);
    RegisterBuiltinFunction("gpu_set_tex_mip_filter", F_GpuSetTexMipFilter, 1);
    RegisterBuiltinFunction("gpu_set_tex_mip_filter_ext", F_GpuSetTexMipFilterExt, 2);
    RegisterBuiltinFunction("gpu_set_tex_mip_bias", F_GpuSetTexMipBias, 1);
    RegisterBuiltinFunction("gpu_set_tex_mip_bias_ext", F_GpuSetTexMipBiasExt, 2);
    RegisterBuiltinFunction("gpu_set_tex_min_mip", F_GpuSetTexMinMip, 1);
    RegisterBuiltinFunction("gpu_set_tex_min_mip_ext", F_GpuSetTexMinMipExt, 2);
    RegisterBuiltinFunction("gpu_set_tex_max_mip", F_GpuSetTexMaxMip, 1);
    RegisterBuiltinFunction("gpu_set_tex_max_mip_ext", F_GpuSetTexMaxMipExt, 2);
    RegisterBuiltinFunction("gpu_set_tex_max_aniso", F_GpuSetTexMaxAniso, 1);
    RegisterBuiltinFunction("gpu_set_tex_max_aniso_ext", F_GpuSetTexMaxAnisoExt, 2);
    RegisterBuiltinFunction("gpu_set_tex_mip_enable", F_GpuSetTexMipEnable, 1);
    RegisterBuiltinFunction("gpu_set_tex_mip_enable_ext", F_GpuSetTexMipEnableExt, 2);
    RegisterBuiltinFunction("gpu_get_blendenable", F_GpuGetBlendenable, 0);
    RegisterBuiltinFunction("gpu_get_depth", F_GpuGetDepth, 0);
    RegisterBuiltinFunction("gpu_get_ztestenable", F_GpuGetZtestenable, 0);
    RegisterBuiltinFunction("gpu_get_zfunc", F_GpuGetZfunc, 0);
    RegisterBuiltinFunction("gpu_get_zwriteenable", F_GpuGetZwriteenable, 0);
    // Entered with 0 parameters; the function itself makes no count check.
    RegisterBuiltinFunction("gpu_get_fog", F_GpuGetFog, 0);
    RegisterBuiltinFunction("gpu_get_cullmode", F_GpuGetCullmode, 0);
    RegisterBuiltinFunction("gpu_get_blendmode", F_GpuGetBlendmode, 0);
    RegisterBuiltinFunction("gpu_get_blendmode_ext", F_GpuGetBlendmodeExt, 0);
    RegisterBuiltinFunction("gpu_get_blendmode_ext_sepalpha", F_GpuGetBlendmodeExtSepalpha, 0);
    RegisterBuiltinFunction("gpu_get_blendmode_src", F_GpuGetBlendmodeSrc, 0);
    RegisterBuiltinFunction("gpu_get_blendmode_dest", F_GpuGetBlendmodeDest, 0);
    RegisterBuiltinFunction("gpu_get_blendmode_srcalpha", F_GpuGetBlendmodeSrcalpha, 0);
    RegisterBuiltinFunction("gpu_get_blendmode_destalpha", F_GpuGetBlendmodeDestalpha, 0);
    RegisterBuiltinFunction("gpu_get_blendequation", F_GpuGetBlendequation, 0);
    RegisterBuiltinFunction("gpu_get_blendequation_sepalpha", F_GpuGetBlendequationSepalpha, 0);
    RegisterBuiltinFunction("gpu_get_colourwriteenable", F_GpuGetColourwriteenable, 0);
    RegisterBuiltinFunction("gpu_get_colorwriteenable", F_GpuGetColourwriteenable, 0);
    RegisterBuiltinFunction("gpu_get_alphatestenable", F_GpuGetAlphatestenable, 0);
    RegisterBuiltinFunction("gpu_get_alphatestref", F_GpuGetAlphatestref, 0);
    RegisterBuiltinFunction("gpu_get_texfilter", F_GpuGetTexfilter, 0);
    RegisterBuiltinFunction("gpu_get_tex_filter", F_GpuGetTexfilter, 0);
    RegisterBuiltinFunction("gpu_get_texfilter_ext", F_GpuGetTexfilterExt, 1);
    RegisterBuiltinFunction("gpu_get_tex_filter_ext", F_GpuGetTexfilterExt, 1);
    RegisterBuiltinFunction("gpu_get_texrepeat", F_GpuGetTexrepeat, 0);
    RegisterBuiltinFunction("gpu_get_tex_repeat", F_GpuGetTexrepeat, 0);
    RegisterBuiltinFunction("gpu_get_texrepeat_ext", F_GpuGetTexrepeatExt, 1);
    RegisterBuiltinFunction("gpu_get_tex_repeat_ext", F_GpuGetTexrepeatExt, 1);
    RegisterBuiltinFunction("gpu_get_tex_mip_filter", F_GpuGetTexMipFilter, 0);
    RegisterBuiltinFunction("gpu_get_tex_mip_filter_ext", F_GpuGetTexMipFilterExt, 1);
    RegisterBuiltinFunction("gpu_get_tex_mip_bias", F_GpuGetTexMipBias, 0);
    RegisterBuiltinFunction("gpu_get_tex_mip_bias_ext", F_GpuGetTexMipBiasExt, 1);
    RegisterBuiltinFunction("gpu_get_tex_min_mip", F_GpuGetTexMinMip, 0);
    RegisterBuiltinFunction("gpu_get_tex_min_mip_ext", F_GpuGetTexMinMipExt, 1);
    RegisterBuiltinFunction("gpu_get_tex_max_mip", F_GpuGetTexMaxMip, 0);
    RegisterBuiltinFunction("gpu_get_tex_max_mip_ext", F_GpuGetTexMaxMipExt, 1);
    RegisterBuiltinFunction("gpu_get_tex_max_aniso", F_GpuGetTexMaxAniso, 0);
    RegisterBuiltinFunction("gpu_get_tex_max_aniso_ext", F_GpuGetTexMaxAnisoExt, 1);
    RegisterBuiltinFunction("gpu_get_tex_mip_enable", F_GpuGetTexMipEnable, 0);
    RegisterBuiltinFunction("gpu_get_tex_mip_enable_ext", F_GpuGetTexMipEnableExt, 1);
    // The whole-state built-ins. Push and pop keep the state inside the manager, while
    // gpu_get_state and gpu_set_state move it through a map that the script can read and change.
    RegisterBuiltinFunction("gpu_push_state", F_GpuPushState, 0);
    RegisterBuiltinFunction("gpu_pop_state", F_GpuPopState, 0);
    RegisterBuiltinFunction("gpu_get_state", F_GpuGetState, 0);
    RegisterBuiltinFunction("gpu_set_state", F_GpuSetState, 1);
}
