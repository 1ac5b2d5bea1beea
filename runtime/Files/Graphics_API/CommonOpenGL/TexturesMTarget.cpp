// Render targets: the framebuffer and depth/stencil buffers of a render-target
// texture, and the 100-entry render-target stack whose current entry is the
// framebuffer drawing goes to.
#include "Graphics_API/CommonOpenGL/TexturesM.h"

#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesMInternal.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"

#include <GLES3/gl3.h>

#include <algorithm>

namespace {

struct RenderTargetStack {
    RenderTargetEntry entries[kRenderTargetStackSize];
    int32_t index;
    bool initialised;
    int32_t attachmentCount;  // colour attachments available; 1 on this back end
};
RenderTargetStack s_targets = [] {
    RenderTargetStack s{};
    for (RenderTargetEntry& e : s.entries) {
        for (int32_t& f : e.formats) f = SURFACE_RGBA8UNORM;
        e.width = e.height = -1;
    }
    s.attachmentCount = 1;
    return s;
}();

// Entry 0 is the default target: the framebuffer the engine draws frames into.
void EnsureInitialised() {
    if (s_targets.initialised) return;
    s_targets.initialised = true;
    s_targets.index = 0;
    RenderTargetEntry& e = s_targets.entries[0];
    e = RenderTargetEntry{};
    e.framebuffer = g_DefaultFramebuffer;
    for (int32_t& f : e.formats) f = SURFACE_RGBA8UNORM;
    e.width = RenderTargetWidth;
    e.height = RenderTargetHeight;
    s_targets.attachmentCount = 1;
}

RenderTargetEntry& Current() {
    EnsureInitialised();
    return s_targets.entries[s_targets.index];
}

// The render-target texture drawing goes to now, and the write count when it
// became current: a count that moved since means it was drawn into.
GPUTexture* s_watched = nullptr;
uint64_t s_watchedFrom = 0;
uint64_t s_otherWrites = 0;

uint64_t WriteCount() { return static_cast<uint32_t>(g_VertexBatchCount) + s_otherWrites; }

// Blankness is settled lazily from the write count; opacity is kept eagerly
// by every write (see NoteTargetDraw, CountTargetWrite).
void Settle() {
    if (s_watched != nullptr && WriteCount() != s_watchedFrom) s_watched->blank = false;
    s_watchedFrom = WriteCount();
}

// Whether the draw GL is about to make leaves a target's full alpha full: its
// alpha is not written, or it is blended by adding the destination's alpha
// scaled by one (a factor of one, the saturate factor, or the destination's
// alpha itself, which is one), which a fixed-point target clamps back to one
// whatever the fragment's alpha; or blending is off for a source known to
// have full alpha everywhere (OpaqueSourceDraw).
bool DrawKeepsFullAlpha() {
    const RenderStateManager& s = g_RenderStates;
    if ((s.GetAppliedRenderState(RS_COLORWRITEENABLE) & 8u) == 0) return true;
    if (s.GetAppliedRenderState(RS_BLENDENABLE) == 0) return g_OpaqueSourceDraw;
    const RenderStateValues& v = g_RenderValues;
    if (v.blendEquations[1] != GL_FUNC_ADD) return false;
    const uint32_t f = v.blendFactors[3];
    return f == GL_ONE || f == GL_SRC_ALPHA_SATURATE || f == GL_DST_ALPHA;
}

// Whether the draw GL is about to make, blended, leaves a full alpha full
// when its fragments' alpha is 0 or full: the destination's alpha scaled by
// one minus the source's, added to the source's alpha scaled by itself or by
// one (1 at a fragment of full alpha, the destination's 1 at one of 0).
bool DrawKeepsFullAlphaOfNoneOrFull() {
    const RenderStateManager& s = g_RenderStates;
    if (s.GetAppliedRenderState(RS_BLENDENABLE) == 0) return false;
    const RenderStateValues& v = g_RenderValues;
    return v.blendEquations[1] == GL_FUNC_ADD && v.blendFactors[3] == GL_ONE_MINUS_SRC_ALPHA &&
           (v.blendFactors[2] == GL_SRC_ALPHA || v.blendFactors[2] == GL_ONE);
}

void Watch(GPUTexture* t) {
    Settle();
    s_watched = t;
}

void DetachExtras(RenderTargetEntry& e) {
    for (int32_t slot = 1; slot < s_targets.attachmentCount; ++slot) {
        if (e.attachments[slot - 1] == 0) continue;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(slot), GL_TEXTURE_2D, 0, 0);
        e.attachments[slot - 1] = 0;
    }
}

void MakeCurrent(const RenderTargetEntry& e) {
    g_Graphics.fullTargetWidth = e.width;
    g_Graphics.fullTargetHeight = e.height;
    // Render targets are drawn without the back buffer's vertical flip; entry
    // 0 is the default target.
    g_Graphics.verticalFlip = &e == &s_targets.entries[0] ? 1 : -1;
}

}  // namespace

bool g_OpaqueSourceDraw = false;

namespace TexturesInternal {

bool IsCurrentTarget(const GPUTexture* t) {
    if (!s_targets.initialised) return false;
    const RenderTargetEntry& e = s_targets.entries[s_targets.index];
    if (t->framebuffer != kNoGLName && t->framebuffer != 0 && t->framebuffer == e.framebuffer) return true;
    if (t->glTexture == kNoGLName || t->glTexture == 0) return false;
    for (uint32_t a : e.attachments)
        if (a == t->glTexture) return true;
    return false;
}

void CreateTargetBuffers(GPUTexture* t, int32_t width, int32_t height) {
    if (t == nullptr || t->glTexture == kNoGLName) return;
    glBindTexture(GL_TEXTURE_2D, t->glTexture);
    Graphics::MarkStageDirty();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    t->framebuffer = framebuffer;
    Graphics::BindFramebuffer(framebuffer, "TexturesM", __LINE__);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->glTexture, 0);

    if ((t->flags & (GPUTEX_DEPTH | GPUTEX_DEPTH2)) != 0) {
        const GraphicsCaps& c = g_GraphicsCaps;
        GLuint depth = 0;
        glGenRenderbuffers(1, &depth);
        t->depthBuffer = depth;
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        if (c.packedDepthStencil) {
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, c.depth24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, width,
                                  height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            if (c.stencil8) {
                GLuint stencil = 0;
                glGenRenderbuffers(1, &stencil);
                t->stencilBuffer = stencil;
                LogConsole.Output("StencilID: %d\n", static_cast<int>(stencil));
                glBindRenderbuffer(GL_RENDERBUFFER, stencil);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
            }
        }
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }

    // Start empty: the whole target cleared, whatever the scissor holds.
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepthf(1.0f);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    t->blank = true;
    t->opaque = t->opaqueOutside = false;
    const GraphicsDevice& d = g_Graphics;
    const int32_t gy = d.verticalFlip == 1 ? Window_GetHeight() - d.viewportY - d.viewportHeight : d.viewportY;
    glViewport(d.viewportX, gy, d.viewportWidth, d.viewportHeight);
    glScissor(d.viewportX, gy, d.viewportWidth, d.viewportHeight);

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        LogConsole.Output("CreateTexture(): Ooops frame buffer Kaput(1) 0x%04x (%d)\n", status, static_cast<int>(status));
    Graphics::BindFramebuffer(Graphics::CurrentFramebuffer(), "TexturesM", __LINE__);
}

}  // namespace TexturesInternal

namespace Graphics {

void BindFramebuffer(uint32_t name, const char* file, int32_t line) {
    if (name == kNoGLName) LogConsole.Output("File: %s\n, Line: %d\n\n", file, line);
    glBindFramebuffer(GL_FRAMEBUFFER, name);
}

void InitRenderTargetStack() {
    for (RenderTargetEntry& e : s_targets.entries) {
        e = RenderTargetEntry{};
        for (int32_t& f : e.formats) f = SURFACE_RGBA8UNORM;
        e.width = e.height = -1;
    }
    s_targets.index = 0;
    s_targets.initialised = false;
    s_watched = nullptr;
}

bool PushRenderTarget() {
    if (s_targets.index >= kRenderTargetStackSize - 1) return false;
    EnsureInitialised();
    ++s_targets.index;
    s_targets.entries[s_targets.index] = s_targets.entries[s_targets.index - 1];
    return true;
}

bool PopRenderTarget() {
    VertexBatch_Flush();
    if (!s_targets.initialised) {
        EnsureInitialised();
        return false;
    }
    if (s_targets.index == 0) return false;
    DetachExtras(s_targets.entries[s_targets.index]);
    const RenderTargetEntry& beneath = s_targets.entries[s_targets.index - 1];
    BindFramebuffer(beneath.framebuffer, "TexturesM", __LINE__);
    MakeCurrent(beneath);
    Watch(beneath.texture);
    --s_targets.index;
    if (s_targets.index == 0) g_Graphics.defaultTarget = 1;
    return true;
}

bool SetRenderTargetSlot(int32_t slot, GPUTexture* t) {
    VertexBatch_Flush();
    if (t == nullptr || slot < 0 || slot >= s_targets.attachmentCount) return false;
    if (t->glTexture == kNoGLName) UploadTexture(t, true, -1, nullptr, 0, 0);
    RenderTargetEntry& e = Current();
    if (slot == 0) {
        if (t->framebuffer != 0) {
            SetRenderTarget(t->framebuffer, t->width, t->height, t->format);
            e.texture = t;
            s_watched = t;
            g_Graphics.defaultTarget = -1;
        }
    } else if (e.framebuffer != 0 && e.framebuffer != g_DefaultFramebuffer) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(slot), GL_TEXTURE_2D,
                               t->glTexture, 0);
        e.attachments[slot - 1] = t->glTexture;
        e.formats[slot] = t->format;
    }
    return true;
}

void SetRenderTarget(uint32_t framebuffer, int32_t width, int32_t height, int32_t format) {
    RenderTargetEntry& e = Current();
    DetachExtras(e);
    BindFramebuffer(framebuffer, "TexturesM", __LINE__);
    e.framebuffer = framebuffer;
    e.width = width;
    e.height = height;
    e.formats[0] = format;
    e.texture = nullptr;
    MakeCurrent(e);
    Watch(nullptr);
}

// The read-back reads the framebuffer bound now, so the format it needs is
// the current entry's.
int32_t GetEnclosingTargetFormat() { return Current().formats[0]; }
uint32_t CurrentFramebuffer() { return Current().framebuffer; }
int32_t CurrentTargetFormat() { return Current().formats[0]; }
int32_t RenderTargetIndex() { return s_targets.index; }
const RenderTargetEntry& CurrentRenderTarget() { return Current(); }

void CountTargetWrite() {
    ++s_otherWrites;
    if (s_watched != nullptr) s_watched->opaque = s_watched->opaqueOutside = false;
}

// A draw that may lower alpha turns an opaque target into one opaque outside
// the box the draw can reach, and widens that box; one whose box is unknown
// leaves the target's alpha unknown.
void NoteTargetDraw() {
    GPUTexture* t = s_watched;
    if (t == nullptr || !(t->opaque || t->opaqueOutside) || DrawKeepsFullAlpha()) return;
    int32_t box[4];
    if (!VertexBatch_DrawLowersAlphaIn(DrawKeepsFullAlphaOfNoneOrFull(), box)) {
        t->opaque = t->opaqueOutside = false;
        return;
    }
    if (box[2] <= box[0] || box[3] <= box[1]) return;
    int32_t* b = t->translucent;
    if (t->opaque) {
        for (int i = 0; i < 4; ++i) b[i] = box[i];
    } else {
        b[0] = std::min(b[0], box[0]);
        b[1] = std::min(b[1], box[1]);
        b[2] = std::max(b[2], box[2]);
        b[3] = std::max(b[3], box[3]);
    }
    t->opaque = false;
    t->opaqueOutside = true;
}

void MarkTargetOpaque() {
    if (s_watched != nullptr && CurrentTargetFormat() == SURFACE_RGBA8UNORM) {
        s_watched->opaque = true;
        s_watched->opaqueOutside = false;
    }
}

void SettleTargetWrites() { Settle(); }

bool TargetIsBlank(GPUTexture* texture) {
    Settle();
    return texture != nullptr && texture->blank;
}

void ForgetTarget(const GPUTexture* texture) {
    if (s_watched == texture) s_watched = nullptr;
    for (RenderTargetEntry& e : s_targets.entries)
        if (e.texture == texture) e.texture = nullptr;
}

}  // namespace Graphics
