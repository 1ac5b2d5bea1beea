// The filter host: the engine struct behind a filter's FX object. Around the
// drawing of its layer it either redirects the layer into a pooled surface
// and composites that back through its shader (single-layer mode), or runs
// the whole current target through the shader once the layer is drawn.
//   ---- Construction and methods
//   ---- Redirecting a layer
//   ---- Applying the filter
#include "Shader/EffectsManager.h"

#include "Camera/Camera_Manager.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Instance/Instance_GC.h"
#include "Instance/ScriptObject.h"
#include "MemoryManager.h"
#include "Object/Object_Event.h"
#include "Timing.h"
#include "Shader/Shader_Main.h"
#include "Sprite/Sprite_Class.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Construction and methods

enum EngineUniform { kVTime, kPTime, kSurfaceDimensions, kSurfaceTexelSize, kCamOffset, kPreMultiplyAlpha };
// Indexed by EngineUniform, so the two lists must keep the same order. The constructor looks each
// name up once and stores the handle under the same index.
const char* const kEngineUniformNames[6] = {"zk_vTime",          "zk_pTime",     "zk_pSurfaceDimensions",
                                            "zk_pSurfaceTexelSize", "zk_pCamOffset", "zk_pPreMultiplyAlpha"};
constexpr int32_t kDrawEvent = 8;
constexpr uint32_t kClearColour = 1;

// One prototype pointer serves the hosts built here: the constructor passes its address to
// InitNativeStruct, and FilterHost_ForgetPrototype clears it so that a stale object is not reused.
CObjectBase* s_prototype = nullptr;

// The native methods receive whatever object the script called them on. The kind is tested before
// the downcast, so a null self or an object of another kind gives null and the method does
// nothing.
FilterHost* HostOf(CInstance* self) {
    auto* object = reinterpret_cast<CObjectBase*>(self);
    return object && object->m_objectKind == OBJECT_KIND_FILTER_HOST ? static_cast<FilterHost*>(object) : nullptr;
}

// Both layer methods check this before they touch the render target. A call from another event, or
// from event 8 with a number other than 0, leaves the drawing alone.
bool InDrawEvent() { return g_EventType == kDrawEvent && g_EventNumber == 0; }

void MethodStep(RValue&, CInstance* self, CInstance*, int, RValue*) {
    if (FilterHost* host = HostOf(self)) host->Step();
}
void MethodCleanup(RValue&, CInstance* self, CInstance*, int, RValue*) {
    if (FilterHost* host = HostOf(self)) host->m_tempSurface = -1;
}
void MethodRoomStart(RValue&, CInstance*, CInstance*, int, RValue*) {}
// Frees a redirect surface that a layer left open when the room ends. The id goes back to -1
// because LayerEnd takes any id of 0 or above as a sign that a layer is being redirected.
void MethodRoomEnd(RValue&, CInstance* self, CInstance*, int, RValue*) {
    FilterHost* host = HostOf(self);
    if (!host) return;
    if (host->m_tempSurface >= 0) Surface_Free(host->m_tempSurface, true);
    host->m_tempSurface = -1;
}
void MethodLayerBegin(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    FilterHost* host = HostOf(self);
    (void)QBGetInt32(argc, args, 0);
    if (host && InDrawEvent()) host->LayerBegin();
}
void MethodLayerEnd(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    FilterHost* host = HostOf(self);
    (void)QBGetInt32(argc, args, 0);
    if (host && InDrawEvent()) host->LayerEnd();
}

// Wraps a native function in a script function object and stores it as a named member of the
// struct, so the script side reaches it by the same lookup as any other member.
void AddMethod(CObjectBase* host, const char* name, NativeFunction function, int32_t arity) {
    RValue member;
    member.pObj = JS_CreateNativeFunction(function, arity, false);
    member.flags = 0;
    member.kind = KIND_OBJECT;
    host->SetVarValue(name, &member, 0);
}

// Sizes below 1 give 0, which avoids a division by zero for an empty surface or sprite. A width of
// 256 gives 0.00390625, the step from one texel to the next in texture coordinates.
float Reciprocal(float size) { return size < 1.0f ? 0.0f : 1.0f / size; }

// The phase of a time-modulated float: fmod(t, p) / p with p = m / |v|,
// negated for a negative value; the value itself without modulation.
float Modulated(float value, float modulation, float seconds) {
    // A zero value leaves here too, because it would divide by zero below. With value 2,
    // modulation 10 and 7 seconds the period is 5, the remainder is 2 and the result 0.4; value -2
    // gives -0.4.
    if (modulation <= 0.0f || value == 0.0f) return value;
    const float period = modulation / std::fabs(value);
    const float phase = std::fmod(seconds, period) / period;
    return value < 0.0f ? -phase : phase;
}

// The destination must have room for a whole Matrix. The host keeps its matrices as plain float
// arrays, and FromFloats turns them back.
void CopyMatrix(float* out, int32_t index) {
    Matrix m;
    GR_GetMatrix(index, &m);
    std::memcpy(out, m.m, sizeof(m.m));
}

Matrix FromFloats(const float* values) {
    Matrix m;
    std::memcpy(m.m, values, sizeof(m.m));
    return m;
}

// Puts back the world, view and projection that LayerBegin recorded, using the scratch camera so
// that no camera of the game is altered. The saved arrays must be filled first, so this is called
// only after a redirect has begun.
void MakeScratchCurrent(const FilterHost* host) {
    GR_SetMatrix(MATRIX_WORLD, FromFloats(host->m_savedWorld));
    GR_FlagViewChanged();
    CCamera* scratch = CCameraManager::GetScratchCamera();
    scratch->SetViewMat(FromFloats(host->m_savedView));
    scratch->SetProjMat(FromFloats(host->m_redirectedProjection));
    scratch->m_dirty = 0;
    scratch->ApplyMatrices();
}

// With all three matrices at identity, vertex positions are already clip-space positions from -1
// to 1. DrawOverTarget relies on that.
void SetIdentityMatrices() {
    Matrix identity;
    Matrix_Identity(&identity);
    GR_SetMatrices(&identity, &identity, &identity);
    GR_FlagViewChanged();
}

// One quad over the whole target, as the target's flip state asks.
void DrawOverTarget(int32_t surface, int32_t w, int32_t h) {
    const auto flip = static_cast<float>(g_Graphics.verticalFlip);
    GR_SetDepth(0.0f);
    // The quad starts at x = -1 and is scaled by 2 / w, so a surface 320 wide is scaled by 0.00625
    // and spans exactly 2 units, the full clip range. Vertically it runs from flip to -flip. The
    // size passed in must therefore be the size of the surface being drawn.
    Surface_DrawExt(surface, 0xFFFFFF, -1.0f, flip, 2.0f / static_cast<float>(w),
                    flip * -2.0f / static_cast<float>(h), 0.0f, 1.0f);
    // The quad is drawn at once, while the shader, textures and blend state set for it are still
    // in force.
    VertexBatch_Flush();
}

// Resolves frame 0 of the sprite to a GPU texture and puts it on a shader stage. The frame's value
// is tried as a pointer first and as a numeric id second, since GetTexture returns either in the
// same integer.
void BindSprite(int32_t stage, const CSprite* sprite) {
    const intptr_t texture = sprite->GetTexture(0);
    RValue value;
    value.v64 = 0;
    value.ptr = reinterpret_cast<void*>(texture);
    value.flags = 0;
    value.kind = KIND_PTR;
    TextureValue resolved = TextureValue_Resolve(&value);
    if (resolved.kind == TEXTURE_VALUE_NONE) {
        // A frame kept as a texture id rather than a page entry.
        value.v64 = 0;
        value.val = static_cast<double>(texture);
        value.kind = KIND_NUMBER;
        resolved = TextureValue_Resolve(&value);
    }
    // Vertices already queued must be drawn before a texture they may use is replaced.
    VertexBatch_Flush();
    // The stage is -1 when the shader has no sampler of that name, so there is nothing to bind.
    if (stage < 0 || stage >= kTextureStageCount) return;
    const bool usable = resolved.kind != TEXTURE_VALUE_NONE && Texture_EnsureLoaded(resolved.textureId);
    // A texture that cannot be resolved or loaded binds null, so the stage does not keep the
    // texture of an earlier draw.
    Graphics::SetTexture(stage, usable ? Texture_GetGPUTexture(resolved.textureId) : nullptr);
}

}  // namespace

// Registers the struct with the garbage collector, adds its script methods and looks up the shader
// handles once, so that LayerEnd need not search by name for each draw. The info pointer is kept
// and read again in LayerEnd, so it must outlive the host.
FilterHost::FilterHost(int32_t shader, EffectInfo* info) : CObjectBase(0, KIND_UNSET), m_shader(shader), m_info(info) {
    m_objectKind = OBJECT_KIND_FILTER_HOST;
    m_handle = GCObjectTable::Add(&g_GCObjectTable, this);
    m_generation = GC_GetCurrentGeneration();
    GC_TrackHandle(m_generation, m_handle);
    InitNativeStruct(&s_prototype, "FilterHost", "FilterHostPrototype", nullptr, 0);
    AddMethod(this, "cleanup", MethodCleanup, 0);
    AddMethod(this, "step", MethodStep, 0);
    AddMethod(this, "layer_begin", MethodLayerBegin, 1);
    AddMethod(this, "layer_end", MethodLayerEnd, 1);
    AddMethod(this, "room_start", MethodRoomStart, 0);
    AddMethod(this, "room_end", MethodRoomEnd, 0);
    AddMethod(this, "@@Dispose@@", MethodCleanup, 0);
    // Handles start at -1, which the uniform setters ignore. 0 would be a real uniform index.
    for (int32_t& handle : m_engineUniforms) handle = -1;
    const int32_t n = info->paramCount;
    if (n > 0) {
        m_paramHandles = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * static_cast<size_t>(n)));
        m_dimensionHandles = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * static_cast<size_t>(n)));
        m_texelHandles = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * static_cast<size_t>(n)));
        for (int32_t i = 0; i < n; ++i) m_paramHandles[i] = m_dimensionHandles[i] = m_texelHandles[i] = -1;
    }
    const CShader* program = Shader_Get(shader);
    // Without a shader the handles stay at -1 and the host remains a valid object whose uniform
    // writes do nothing.
    if (!program) return;
    for (int32_t u = 0; u < 6; ++u) m_engineUniforms[u] = Shader_GetUniform(program, kEngineUniformNames[u]);
    for (int32_t i = 0; i < n; ++i) {
        const EffectParamInfo& p = info->params[i];
        if (!p.name) continue;
        // For a sampler the stored handle is a texture stage, not a uniform index. Two companion
        // uniforms are looked up by suffix: a parameter called noise also looks for
        // noiseDimensions and noiseTexelSize.
        if (p.type == EFFECT_PARAM_SAMPLER) {
            char name[256];
            m_paramHandles[i] = Shader_GetSamplerIndex(program, p.name);
            std::snprintf(name, sizeof(name), "%sDimensions", p.name);
            m_dimensionHandles[i] = Shader_GetUniform(program, name);
            std::snprintf(name, sizeof(name), "%sTexelSize", p.name);
            m_texelHandles[i] = Shader_GetUniform(program, name);
        } else {
            m_paramHandles[i] = Shader_GetUniform(program, p.name);
        }
    }
}

void FilterHost_ForgetPrototype() { s_prototype = nullptr; }

FilterHost::~FilterHost() {
    MM_FREE(m_paramHandles);
    MM_FREE(m_dimensionHandles);
    MM_FREE(m_texelHandles);
}

// The base class lets go of its contents first, then the host deletes itself. Nothing may use the
// object after either this call or FreeDeferred.
void FilterHost::Free(uint32_t flags) {
    CObjectBase::Free(flags);
    delete this;
}

void FilterHost::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    CObjectBase::FreeDeferred(flags, list);
    delete this;
}

// The first call only records the start, so time counts from the first step and not from
// construction. A first step at 1000000 and a later one at 3500000 leave 2500000 elapsed, which
// LayerEnd turns into 2.5 seconds.
void FilterHost::Step() {
    const int64_t now = Timing_Time();
    if (m_startTime < 0) m_startTime = now;
    else m_elapsed = now - m_startTime;
}

// Read from the struct on each LayerBegin, so a script can change it between draws. A missing
// member counts as false and selects the whole-target mode.
bool FilterHost::SingleLayer() {
    bool found = false;
    RValue* flag = EffectsManager::GetStructMember(this, "zkAffectsSingleLayerOnly", &found);
    return found && flag && RValue_ToBool(flag);
}

// ---------------------------------------------------------------------------
// Redirecting a layer

void FilterHost::LayerBegin() {
    // Leaving here, or below when the pool has no surface to give, starts no redirect. LayerEnd
    // then sees no surface id and filters the current target instead.
    if (!SingleLayer()) return;
    const int32_t target = Surface_GetTarget();
    const int32_t w = target != -1 ? Surface_GetWidth(target) : DisplayWidth;
    const int32_t h = target != -1 ? Surface_GetHeight(target) : DisplayHeight;
    m_tempSurface = EffectsManager::GetTempSurface(w, h);
    if (m_tempSurface < 0) return;
    // The matrices are copied before the target changes, so that the layer can be drawn into the
    // new surface with the same transforms it would have had on the old target.
    CopyMatrix(m_savedWorld, MATRIX_WORLD);
    CopyMatrix(m_savedView, MATRIX_VIEW);
    Matrix projection;
    GR_GetMatrix(MATRIX_PROJECTION, &projection);
    // Negating the second diagonal element turns the projection's vertical axis over, which is
    // needed when the current flip state is anything other than -1.
    if (g_Graphics.verticalFlip != -1) {
        Matrix flip, out;
        Matrix_Identity(&flip);
        flip.m[5] = -1.0f;
        Matrix_Multiply(&out, projection, flip);
        projection = out;
    }
    std::memcpy(m_redirectedProjection, projection.m, sizeof(projection.m));
    Surface_SetTarget(0, m_tempSurface);
    GR_Clear(0, 0, kClearColour, 1.0f);
    // The recorded matrices are applied after the switch to the new target, so the layer's draws
    // use them and not whatever the switch left behind.
    MakeScratchCurrent(this);
    // LayerEnd restores this saved state when it finds a redirect surface, so a begin that reaches
    // this point needs a matching end.
    g_RenderStates.SaveState();
    // Straight-alpha drawing into a clear surface keeps correct coverage
    // when the alpha channel blends separately.
    if (g_RenderStates.GetRenderState(RS_SEPALPHAENABLE) == 0 &&
        g_RenderStates.GetRenderState(RS_SRCBLEND) == BLEND_SRCALPHA &&
        g_RenderStates.GetRenderState(RS_DESTBLEND) == BLEND_INVSRCALPHA) {
        // Resulting alpha becomes src * (1 - dst) + dst. A half-transparent pixel on an empty
        // surface stores 0.5, and a second one over it gives 0.75. With the ordinary source-alpha
        // factors the first would store 0.5 * 0.5 = 0.25 and the layer would composite too thin.
        g_RenderStates.SetRenderState(RS_SEPALPHAENABLE, 1);
        g_RenderStates.SetRenderState(RS_SRCBLENDALPHA, BLEND_INVDESTALPHA);
        g_RenderStates.SetRenderState(RS_DESTBLENDALPHA, BLEND_ONE);
    }
}

// ---------------------------------------------------------------------------
// Applying the filter

void FilterHost::LayerEnd() {
    // The surface id, not the script's flag, decides the mode here, so a flag changed while the
    // layer was drawing cannot split a begin from its end.
    const bool single = m_tempSurface >= 0;
    int32_t source = -1, copy = -1;
    if (single) {
        // The layer's last vertices have to reach the redirect surface under its own states, so
        // they are flushed before the states and the target are put back.
        VertexBatch_Flush();
        g_RenderStates.RestoreState(false);
        Surface_ResetTarget();
        MakeScratchCurrent(this);
        source = m_tempSurface;
    } else {
        source = Surface_GetTarget();
        if (source == -1) return;
    }
    const int32_t target = Surface_GetTarget();
    if (target == -1 && !single) return;
    const int32_t w = Surface_GetWidth(source), h = Surface_GetHeight(source);
    if (!single) {
        // A surface cannot be sampled while it is being drawn into. The filtered result is
        // therefore built in a second surface of the same size and copied back afterwards.
        copy = EffectsManager::GetTempSurface(w, h);
        if (copy < 0) return;
    }

    // From here on nothing returns early, so everything saved in this block is restored at the end
    // of the method. The returns above leave before this point for that reason.
    CShader* savedShader = Shader_GetPending();
    g_RenderStates.SaveState();
    Matrix world, view, projection;
    GR_GetMatrix(MATRIX_WORLD, &world);
    GR_GetMatrix(MATRIX_VIEW, &view);
    GR_GetMatrix(MATRIX_PROJECTION, &projection);
    const float depth = GR_Depth;
    float camera[2] = {0.0f, 0.0f};
    if (CCamera* active = CCameraManager::GetActiveCamera()) {
        camera[0] = active->m_viewX;
        camera[1] = active->m_viewY;
    }
    if (copy >= 0) Surface_SetTarget(0, copy);

    // Uniform setters write to the current shader, so the filter must be applied before any of the
    // values below are sent.
    Shader_SetPending(Shader_Get(m_shader));
    Shader_Apply();
    g_RenderStates.SetRenderState(RS_ZTESTENABLE, 0);
    g_RenderStates.SetRenderState(RS_ZWRITEENABLE, 0);
    // Blending is off so that in whole-target mode the shader's output replaces the pixels.
    // Single-layer mode turns it on again just before its draw.
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 0);
    g_RenderStates.SetRenderState(RS_COLORWRITEENABLE, 0xFFFFFFFFu);
    g_RenderStates.SetRenderState(RS_CULLMODE, 0);
    SetIdentityMatrices();

    const float seconds = static_cast<float>(static_cast<double>(m_elapsed) / 1000000.0);
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float dimensions[2] = {fw, fh};
    const float texel[2] = {Reciprocal(fw), Reciprocal(fh)};
    const float premultiply = single ? 1.0f : 0.0f;
    // Uniforms the shader does not declare have handle -1, and the setters skip those, so no
    // checks are needed here.
    Shader_SetUniformF(m_engineUniforms[kVTime], 1, &seconds);
    Shader_SetUniformF(m_engineUniforms[kPTime], 1, &seconds);
    Shader_SetUniformF(m_engineUniforms[kSurfaceDimensions], 2, dimensions);
    Shader_SetUniformF(m_engineUniforms[kSurfaceTexelSize], 2, texel);
    Shader_SetUniformF(m_engineUniforms[kCamOffset], 2, camera);
    Shader_SetUniformF(m_engineUniforms[kPreMultiplyAlpha], 1, &premultiply);

    std::vector<float> floats;
    std::vector<int32_t> ints;
    for (int32_t i = 0; i < m_info->paramCount; ++i) {
        const EffectParamInfo& p = m_info->params[i];
        bool found = false;
        // Parameter values are read from the struct's members at each draw, so script changes take
        // effect at once. A member that is missing leaves its uniform as it was.
        RValue* value = EffectsManager::GetStructMember(this, p.name, &found);
        if (!found || !value) continue;
        // Array elements are converted one by one, and each float has its own modulation. An array
        // given for a sampler parameter matches neither branch and is skipped.
        if (KindOf(*value) == KIND_ARRAY && value->pArray) {
            const int32_t n = value->pArray->m_length;
            const RValue* cells = value->pArray->m_pArray;
            if (p.type == EFFECT_PARAM_INT || p.type == EFFECT_PARAM_BOOL) {
                ints.resize(static_cast<size_t>(n));
                for (int32_t k = 0; k < n; ++k) ints[static_cast<size_t>(k)] = QBGetInt32(n, cells, k);
                Shader_SetUniformIArray(m_paramHandles[i], n, ints.data());
            } else if (p.type == EFFECT_PARAM_FLOAT) {
                floats.resize(static_cast<size_t>(n));
                for (int32_t k = 0; k < n; ++k)
                    floats[static_cast<size_t>(k)] = Modulated(QBGetFloat(n, cells, k), p.timeModulation, seconds);
                Shader_SetUniformFArray(m_paramHandles[i], n, floats.data());
            }
            continue;
        }
        if (p.type == EFFECT_PARAM_INT || p.type == EFFECT_PARAM_BOOL) {
            const int32_t v = QBGetInt32(1, value, 0);
            Shader_SetUniformI(m_paramHandles[i], 1, &v);
        } else if (p.type == EFFECT_PARAM_FLOAT) {
            const float v = Modulated(QBGetFloat(1, value, 0), p.timeModulation, seconds);
            Shader_SetUniformF(m_paramHandles[i], 1, &v);
        } else if (p.type == EFFECT_PARAM_SAMPLER) {
            const CSprite* sprite = Sprite_Data(QBGetInt32(1, value, 0));
            // A missing sprite, or one that is not a bitmap, is passed over before anything is
            // bound or any size is sent.
            if (!sprite || sprite->m_type != SPRITE_TYPE_BITMAP) continue;
            const int32_t stage = m_paramHandles[i];
            BindSprite(stage, sprite);
            const auto sw = static_cast<float>(sprite->m_width), sh = static_cast<float>(sprite->m_height);
            const float size[2] = {sw, sh};
            const float texelSize[2] = {Reciprocal(sw), Reciprocal(sh)};
            Shader_SetUniformF(m_dimensionHandles[i], 2, size);
            Shader_SetUniformF(m_texelHandles[i], 2, texelSize);
            if (stage >= 0 && stage < kTextureStageCount) {
                const uint32_t clamp = p.repeat ? 0u : 1u;
                g_RenderStates.SetSamplerState(stage, SS_ADDRESSU, clamp);
                g_RenderStates.SetSamplerState(stage, SS_ADDRESSV, clamp);
                g_RenderStates.SetSamplerState(stage, SS_MINFILTER, p.filter);
                g_RenderStates.SetSamplerState(stage, SS_MAGFILTER, p.filter);
            }
        }
    }

    if (single) {
        g_RenderStates.SetRenderState(RS_BLENDENABLE, 1);
        g_RenderStates.SetRenderState(RS_SEPALPHAENABLE, 0);
        // Drawing the layer with source-alpha blending into a cleared surface has already
        // multiplied its colour by its alpha. A source factor of one avoids multiplying a second
        // time, which would darken soft edges.
        g_RenderStates.SetRenderState(RS_SRCBLEND, BLEND_ONE);
        g_RenderStates.SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    }
    DrawOverTarget(source, w, h);

    if (copy >= 0) {
        // The filtered copy goes back over the target texel for texel: a
        // blit where the draw state allows it, else a plain draw.
        Surface_ResetTarget();
        SetIdentityMatrices();
        // The shader is switched off because the copy already holds the filtered image; leaving it
        // on would run the filter twice. Blending is still off, so the copy replaces the target's
        // pixels.
        Shader_SetPending(nullptr);
        Shader_Apply();
        if (!GR_CopyForCover(Surface_GetGPUTexture(copy), w, h)) DrawOverTarget(copy, w, h);
        EffectsManager::ReleaseTempSurface(copy);
    } else if (single) {
        EffectsManager::ReleaseTempSurface(m_tempSurface);
        // Clearing the id returns the host to its idle state. Otherwise the next LayerEnd would
        // try to composite a surface that is already back in the pool.
        m_tempSurface = -1;
    }

    // Pairs with the SaveState made before the filter was set up. The shader, depth and matrices
    // are saved separately, so each is put back by hand below.
    g_RenderStates.RestoreState(false);
    Shader_SetPending(savedShader);
    Shader_Apply();
    GR_SetDepth(depth);
    GR_SetMatrix(MATRIX_WORLD, world);
    GR_FlagViewChanged();
    GR_SetMatrix(MATRIX_VIEW, view);
    GR_FlagViewChanged();
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    GR_FlagViewChanged();
}
