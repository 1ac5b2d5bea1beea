// The texture stages: binding with the rebuild rule, the white texture,
// sampler parameters cached per texture, and the rebound marks through which
// the vertex batch restores stages this layer borrowed.
//
// Sections: stage state; the white texture; binding; sampler state.
#include "Graphics_API/CommonOpenGL/TexturesM.h"

#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesMInternal.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <cstring>

// Keeps a record of which texture GL holds on each stage, so that redundant binds and sampler
// calls can be skipped. SetTexture stores the request in g_RenderStates, builds the GL texture if
// it is missing or its mip chain doesn't suit the stage, binds it and finishes with
// ApplySamplerState. Code that borrows a stage marks it, and RebindMarkedStages later restores the
// requested texture. All of this shares s_stages, whose active stage must match GL's active unit,
// because binds and parameter calls act on that unit.
int32_t g_TextureSwitchCount = 0;

// ---------------------------------------------------------------------------
// Stage state.

namespace {

// `bound` may differ from the texture requested through g_RenderStates, and goes stale when a
// stage is borrowed; `rebound` flags such stages for restoring.
struct TextureStages {
    GPUTexture* bound[kTextureStageCount];  // what GL holds, as this layer bound it
    bool rebound[kTextureStageCount];       // borrowed by the layer since the last draw
    int32_t active;
    bool forcedRebind;
    GPUTexture* white;
};
TextureStages s_stages{};

}  // namespace

// Clears only the records and marks: no GL call is made, and the active stage and white texture
// stay as they are.
void Texture_ResetStages() {
    for (int32_t i = 0; i < kTextureStageCount; ++i) {
        s_stages.bound[i] = nullptr;
        s_stages.rebound[i] = false;
    }
}

namespace TexturesInternal {

void ForgetWhite() {
    for (GPUTexture*& t : s_stages.bound)
        if (t == s_stages.white) t = nullptr;
    s_stages.white = nullptr;
}

// The new name goes on the active stage without updating `bound`, so the mark is what gets the
// requested texture bound there again.
uint32_t GenerateAndBind() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    s_stages.rebound[s_stages.active] = true;
    return name;
}

// Drops the pointer so no stage refers to the texture afterwards, and marks the stage so
// RebindMarkedStages binds its requested texture again.
void ForgetStagesHolding(const GPUTexture* texture) {
    for (int32_t i = 0; i < kTextureStageCount; ++i) {
        if (s_stages.bound[i] != texture) continue;
        s_stages.bound[i] = nullptr;
        s_stages.rebound[i] = true;
    }
}

int32_t StageMipMode(int32_t stage) {
    return static_cast<int32_t>(g_RenderStates.GetAppliedSamplerState(stage, SS_MIPENABLE));
}

// Mode 0 rejects an existing mip chain, mode 1 demands one for decoded images, and mode 2 rebuilds
// when wanted and present mips disagree. For example, flags 0x50 (decoded, mips wanted, none
// built) pass mode 0 but need a rebuild in modes 1 and 2; adding 0x20 reverses all three answers.
bool NeedsRebuild(const GPUTexture* t, int32_t m) {
    if (t->glTexture == kNoGLName) return true;
    switch (m) {
        case 0: return (t->flags & GPUTEX_HASMIPS) != 0;
        case 1: return (t->flags & (GPUTEX_DECODED | GPUTEX_HASMIPS)) == GPUTEX_DECODED;
        case 2: {
            const uint32_t f = t->flags & (GPUTEX_WANTMIPS | GPUTEX_HASMIPS);
            return f == GPUTEX_WANTMIPS || f == GPUTEX_HASMIPS;
        }
        default: return false;
    }
}

// ---------------------------------------------------------------------------
// The white texture.

void BindWhiteFirst() {
    GPUTexture* w = s_stages.white;
    if (w == nullptr || !g_Graphics.ready) return;
    if (w->glTexture == kNoGLName) Graphics::UploadTexture(w, false, 0, nullptr, 0, 0);
    glBindTexture(GL_TEXTURE_2D, w->glTexture);
    const int32_t stage = s_stages.active;
    if (s_stages.bound[stage] != w) {
        ++g_TextureSwitchCount;
        s_stages.bound[stage] = w;
    }
    s_stages.rebound[stage] = true;
    Graphics::ApplySamplerState();
}

}  // namespace TexturesInternal

namespace Graphics {

// Fills the CPU store only, 16 * 16 * 4 = 1024 bytes of 255; the GL texture is made when white is
// first bound.
void CreateWhiteTexture() {
    FreeWhiteTexture();
    GPUTexture* w = NewTexture(16, 16, 1, 0, SURFACE_RGBA8UNORM, nullptr);
    std::memset(w->pixels, 255, 16 * 16 * 4);
    s_stages.white = w;
}

void FreeWhiteTexture() {
    if (s_stages.white != nullptr) FreeTexture(s_stages.white);
    s_stages.white = nullptr;
}

GPUTexture* WhiteTexture() { return s_stages.white; }

// ---------------------------------------------------------------------------
// Binding.

void SetForcedRebind(bool on) { s_stages.forcedRebind = on; }

void SetActiveStage(int32_t stage) {
    if (!g_Graphics.ready || stage < 0 || stage >= kTextureStageCount) return;
    if (stage != s_stages.active) {
        s_stages.active = stage;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    }
    // Parameter calls affect the texture on the active unit, so this must follow glActiveTexture.
    if (s_stages.bound[stage] != nullptr) ApplySamplerState();
}

int32_t ActiveStage() { return s_stages.active; }

GPUTexture* BoundTexture(int32_t stage) {
    return stage >= 0 && stage < kTextureStageCount ? s_stages.bound[stage] : nullptr;
}

void SetTexture(int32_t stage, GPUTexture* texture) {
    // Recorded before any early return, since RebindMarkedStages reads the request back from here.
    g_RenderStates.SetStageTexture(stage, texture);
    if (stage < 0 || stage >= kTextureStageCount) return;
    if (!s_stages.forcedRebind) {
        const GPUTexture* want = texture != nullptr ? texture : s_stages.white;
        // A matching record is not enough: a flushed texture has no GL name and must go on to be
        // uploaded again.
        if (want != nullptr && s_stages.bound[stage] == want && want->glTexture != kNoGLName) return;
    }
    if (!g_Graphics.ready) return;
    if (stage != s_stages.active) {
        s_stages.active = stage;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    }
    if (texture == nullptr) {
        GPUTexture* w = s_stages.white;
        if (w == nullptr) return;
        if (w->glTexture == kNoGLName) UploadTexture(w, false, 0, nullptr, 0, 0);
        glBindTexture(GL_TEXTURE_2D, w->glTexture);
        ++g_TextureSwitchCount;
        s_stages.bound[stage] = w;
        ApplySamplerState();
        return;
    }
    // Sampling a texture while rendering into it is undefined in GL, so the stage keeps its
    // previous binding.
    if (TexturesInternal::IsCurrentTarget(texture)) {
        LogConsole.Output("Trying to set texture that is also bound as surface - bailing...\n");
        return;
    }
    const int32_t mode = TexturesInternal::StageMipMode(stage);
    if (TexturesInternal::NeedsRebuild(texture, mode)) {
        // The old GL objects are released before the upload makes new ones with the mip chain this
        // mode calls for.
        FlushTexture(texture);
        UploadTexture(texture, true, mode, nullptr, 0, 0);
    }
    // The upload can leave no name; 0 then binds GL's default texture instead of passing the
    // kNoGLName marker.
    glBindTexture(GL_TEXTURE_2D, texture->glTexture == kNoGLName ? 0 : texture->glTexture);
    ++g_TextureSwitchCount;
    s_stages.bound[stage] = texture;
    ApplySamplerState();
}

void RebindCurrentStage() {
    if (!g_Graphics.ready) return;
    GPUTexture* t = s_stages.bound[s_stages.active];
    if (t == nullptr) return;
    if (t->glTexture == kNoGLName) UploadTexture(t, true, TexturesInternal::StageMipMode(s_stages.active), nullptr, 0, 0);
    glBindTexture(GL_TEXTURE_2D, t->glTexture == kNoGLName ? 0 : t->glTexture);
    s_stages.bound[s_stages.active] = t;
    ApplySamplerState();
}

void MarkStageDirty() { s_stages.rebound[s_stages.active] = true; }

void RebindMarkedStages(int32_t count) {
    if (count > kTextureStageCount) count = kTextureStageCount;
    for (int32_t stage = 0; stage < count; ++stage) {
        if (!s_stages.rebound[stage]) continue;
        // Without forcing, SetTexture would return early wherever `bound` still names the
        // requested texture although GL holds another.
        s_stages.forcedRebind = true;
        SetTexture(stage, g_RenderStates.GetStageTexture(stage));
        s_stages.forcedRebind = false;
        s_stages.rebound[stage] = false;
    }
}

// ---------------------------------------------------------------------------
// Sampler state.

void ApplySamplerState() {
    const int32_t stage = s_stages.active;
    GPUTexture* t = s_stages.bound[stage] != nullptr ? s_stages.bound[stage] : s_stages.white;
    // Filters and wrap modes belong to the GL texture object, so the stamp is kept per texture; an
    // equal stamp means nothing needs sending.
    if (t == nullptr || t->samplerStamp == static_cast<int32_t>(g_SamplerGeneration)) return;
    auto setting = [stage](int32_t id) { return static_cast<int32_t>(g_SamplerSettings[id][stage]); };
    auto send = [t](int32_t slot, GLenum name, int32_t value) {
        // A dirty texture gets its values sent even when the cache matches.
        if (t->samplerDirty == 0 && t->samplerCache[slot] == value) return;
        glTexParameteri(GL_TEXTURE_2D, name, value);
        t->samplerCache[slot] = value;
    };
    const bool npot = (t->flags & GPUTEX_NPOT) != 0;
    // Textures with a side that is not a power of two are clamped whatever the address setting, as
    // OpenGL ES 2 cannot repeat them.
    send(3, GL_TEXTURE_WRAP_S, setting(SS_ADDRESSU) == 1 || npot ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    send(4, GL_TEXTURE_WRAP_T, setting(SS_ADDRESSV) == 1 || npot ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    send(0, GL_TEXTURE_MAG_FILTER, setting(SS_MAGFILTER) == 1 ? GL_LINEAR : GL_NEAREST);
    const int32_t mip = setting(SS_MIPFILTER);
    // A mipmap filter on a texture lacking its chain would make it incomplete in GL, so only plain
    // filters are used here.
    if ((t->flags & GPUTEX_HASMIPS) == 0) {
        send(1, GL_TEXTURE_MIN_FILTER, setting(SS_MINFILTER) == 1 ? GL_LINEAR : GL_NEAREST);
    } else {
        const bool linear = setting(SS_MINFILTER) == 1 || setting(SS_MINFILTER) == 2;
        const GLint filter = mip == 0 ? (linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                                      : (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
        send(1, GL_TEXTURE_MIN_FILTER, filter);
        t->samplerCache[2] = mip;
        if (g_GraphicsCaps.anisotropic) {
            int32_t aniso = 1;
            // Anisotropy applies only to mip filter 2, capped by the device: a setting of 16 with
            // a limit of 8 sends 8, while other mip filters send 1.
            if (mip == 2) aniso = setting(SS_MAXANISO) < g_GraphicsCaps.maxAniso ? setting(SS_MAXANISO) : g_GraphicsCaps.maxAniso;
            if (t->samplerDirty != 0 || t->samplerCache[5] != aniso) {
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(aniso));
                t->samplerCache[5] = aniso;
            }
        }
    }
    // Cleared only after the sends above, which all test it.
    t->samplerDirty = 0;
    t->samplerStamp = static_cast<int32_t>(g_SamplerGeneration);
}

}  // namespace Graphics
