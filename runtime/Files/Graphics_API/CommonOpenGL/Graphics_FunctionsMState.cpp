// The render-state manager: current and sent values of every render and
// sampler state, the pending bits, the stack of saved levels; the 2-D drawing
// depth and the quad corner colours beside it.
//
// Sections: state set and get; flush and defaults; the stack; depth and colours.
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// Holds render and sampler states twice, as the value wanted now and the value last sent to GL,
// and sends only what is marked pending. Setters compare against both copies and mark or unmark a
// bit, and Flush then applies the marked states and records them as sent. Saved levels contain
// wanted values only, and restoring a level goes back through the setters, so unchanged states
// cost no GL call. Stage textures are remembered beside the states and saved with them, but
// binding is left to Graphics::SetTexture. The drawing depth and the quad corner colours are
// independent of this bookkeeping.
RenderStateManager g_RenderStates;
float GR_Depth = 0.0f;
bool g_CornerIdEnabled = false;

namespace {

constexpr int32_t kSamplerCount = kTextureStageCount * kSamplerStateCount;

// States are stored as 32-bit words, so float values are kept by bit pattern: 1.0f is stored as
// 0x3F800000, not as 1.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

// Defaults of render states 1..35 (0, 36 and 37 keep what GL holds).
uint32_t RenderDefault(int32_t id) {
    switch (id) {
        case 2: return 3;
        case 3: return 2;
        case RS_ZWRITEENABLE: return 1;
        case RS_SRCBLEND: return BLEND_SRCALPHA;
        case RS_DESTBLEND: return BLEND_INVSRCALPHA;
        case RS_ZFUNC: return CMP_LESSEQUAL;
        case RS_ALPHATESTFUNC: return 5;
        case RS_BLENDENABLE: return 1;
        case 16: return 1;
        case RS_FOGEND: return FloatBits(1.0f);
        case 23: return 3;
        case RS_COLORWRITEENABLE: return 15;
        case RS_STENCILFAIL:
        case RS_STENCILZFAIL:
        case RS_STENCILPASS: return STENCILOP_KEEP;
        case RS_STENCILFUNC: return CMP_ALWAYS;
        case RS_STENCILREADMASK:
        case RS_STENCILWRITEMASK: return 0xFFFFFFFFu;
        case RS_SRCBLENDALPHA: return BLEND_SRCALPHA;
        case RS_DESTBLENDALPHA: return BLEND_INVSRCALPHA;
        default: return 0;
    }
}

uint32_t SamplerDefault(int32_t id) {
    switch (id) {
        case SS_MAGFILTER:
        case SS_MINFILTER:
        case SS_ADDRESSU:
        case SS_ADDRESSV:
        case SS_MIPFILTER: return 1;
        case SS_MAXMIP: return FloatBits(16.0f);
        case SS_MAXANISO: return 16;
        case SS_MIPENABLE: return 2;
        default: return 0;  // mipmip and mipbias 0.0
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// State set and get.

RenderStateManager::RenderStateManager() {
    // At program load: every value zero, both sampler words pending, then the defaults.
    std::memset(this, 0, sizeof(*this));
    m_samplerPending[0] = m_samplerPending[1] = ~0ull;
    // Relies on the zero fill above: SetDefaults copies states 0, 36 and 37 from their sent
    // values, which are therefore 0 at program load.
    SetDefaults();
}

void RenderStateManager::UpdateAnyPending() {
    // Both sampler words are folded into bit 0, which render state 0 uses too. The result only
    // tells whether anything is pending, not which state.
    m_anyPending = m_renderPending | ((m_samplerPending[0] | m_samplerPending[1]) != 0 ? 1ull : 0ull);
}

// A change that is undone before the next flush costs nothing: with 1 sent, setting 0 marks the
// bit and setting 1 again clears it. The pending word is 64 bits wide, so ids have to stay below
// 64.
void RenderStateManager::SetRenderState(int32_t id, uint32_t value) {
    if (id < 0 || id >= kRenderStateCount) return;
    if (m_render[id] == value) return;
    if (m_sentRender[id] == value) m_renderPending &= ~(1ull << id);  // back to what GL holds
    else m_renderPending |= 1ull << id;
    m_render[id] = value;
    UpdateAnyPending();
}

uint32_t RenderStateManager::GetRenderState(int32_t id) const {
    return id >= 0 && id < kRenderStateCount ? m_render[id] : 0;
}

// Gives the last sent value, which differs from GetRenderState while a change waits for Flush.
uint32_t RenderStateManager::GetAppliedRenderState(int32_t id) const {
    return id >= 0 && id < kRenderStateCount ? m_sentRender[id] : 0;
}

void RenderStateManager::SetSamplerState(int32_t stage, int32_t id, uint32_t value) {
    if (stage < 0 || stage >= kTextureStageCount || id < 0 || id >= kSamplerStateCount) return;
    // Sampler states of all stages share one flat index, and its pending bit lies in word n / 64
    // at position n % 64, so n = 70 is bit 6 of word 1.
    const int32_t n = stage * kSamplerStateCount + id;
    if (m_sampler[n] == value) return;
    if (m_sentSampler[n] == value) m_samplerPending[n / 64] &= ~(1ull << (n % 64));
    else m_samplerPending[n / 64] |= 1ull << (n % 64);
    m_sampler[n] = value;
    UpdateAnyPending();
}

uint32_t RenderStateManager::GetSamplerState(int32_t stage, int32_t id) const {
    if (stage < 0 || stage >= kTextureStageCount || id < 0 || id >= kSamplerStateCount) return 0;
    return m_sampler[stage * kSamplerStateCount + id];
}

uint32_t RenderStateManager::GetAppliedSamplerState(int32_t stage, int32_t id) const {
    if (stage < 0 || stage >= kTextureStageCount || id < 0 || id >= kSamplerStateCount) return 0;
    return m_sentSampler[stage * kSamplerStateCount + id];
}

// Only records the pointer; nothing is bound and no pending bit is set.
void RenderStateManager::SetStageTexture(int32_t stage, GPUTexture* texture) {
    if (stage < 0 || stage >= kTextureStageCount) return;
    m_stageTextures[stage] = texture;
}

GPUTexture* RenderStateManager::GetStageTexture(int32_t stage) const {
    return stage >= 0 && stage < kTextureStageCount ? m_stageTextures[stage] : nullptr;
}

// Has to be called before a texture goes away. Saved levels are searched as well, since
// RestoreState could otherwise hand the dead pointer to Graphics::SetTexture.
void RenderStateManager::ForgetTexture(GPUTexture* texture) {
    if (texture == nullptr) return;
    for (GPUTexture*& stage : m_stageTextures)
        if (stage == texture) stage = nullptr;
    for (int32_t level = 0; level < m_depth; ++level)
        for (GPUTexture*& stage : m_stack[level].stageTextures)
            if (stage == texture) stage = nullptr;
}

// ---------------------------------------------------------------------------
// Flush and defaults.

void RenderStateManager::Flush() {
    if (m_renderPending != 0) {
        for (int32_t id = 0; id < kRenderStateCount; ++id) {
            if ((m_renderPending & (1ull << id)) == 0) continue;
            GR_ApplyRenderState(id, m_render[id]);
            // Recording the sent value is what lets the setters recognise a return to what GL
            // already holds.
            m_sentRender[id] = m_render[id];
        }
        m_renderPending = 0;
    }
    if ((m_samplerPending[0] | m_samplerPending[1]) != 0) {
        for (int32_t n = 0; n < kSamplerCount; ++n) {
            if ((m_samplerPending[n / 64] & (1ull << (n % 64))) == 0) continue;
            GR_ApplySamplerState(n / kSamplerStateCount, n % kSamplerStateCount, m_sampler[n]);
            m_sentSampler[n] = m_sampler[n];
        }
        m_samplerPending[0] = m_samplerPending[1] = 0;
    }
    m_anyPending = 0;
}

// Sends every state again, even those whose wanted and sent values agree, for times when GL's own
// state can no longer be assumed to match. Bits beyond the real state count are never looked at by
// Flush.
void RenderStateManager::ForceAll() {
    m_renderPending = ~0ull;
    m_samplerPending[0] = m_samplerPending[1] = ~0ull;
    m_anyPending = ~0ull;
    Flush();
}

void RenderStateManager::SetDefaults() {
    // Marking everything is essential here, because the loops below make the sent values equal the
    // wanted ones without any GL call. The pending bits alone make the next Flush deliver the
    // defaults.
    m_renderPending = ~0ull;
    m_samplerPending[0] = m_samplerPending[1] = ~0ull;
    for (int32_t id = 1; id <= 35; ++id) m_sentRender[id] = m_render[id] = RenderDefault(id);
    // 0, 36 and 37 keep the value last sent to GL, so a game restart keeps
    // the blend equations.
    for (int32_t id : {0, int32_t{RS_BLENDEQUATION}, int32_t{RS_BLENDEQUATIONALPHA}}) m_render[id] = m_sentRender[id];
    for (int32_t n = 0; n < kSamplerCount; ++n)
        m_sentSampler[n] = m_sampler[n] = SamplerDefault(n % kSamplerStateCount);
    for (GPUTexture*& stage : m_stageTextures) stage = nullptr;
    m_anyPending = ~0ull;
}

int32_t RenderStateManager::WriteStates(void* out) const {
    // Copies states 1 to 37 and leaves out 0, so out needs room for 37 words, or 148 bytes. The
    // return value is the word count.
    std::memcpy(out, &m_render[1], 37 * sizeof(uint32_t));
    return 37;
}

// ---------------------------------------------------------------------------
// The stack.

void RenderStateManager::SaveState() {
    // A full stack logs a message and stores nothing, and the depth stays as it was.
    if (m_depth >= kGPUStateStackSize) {
        LogConsole.Output("GPU state stack has run out of space\n");
        return;
    }
    GPUStateEntry& e = m_stack[m_depth];
    std::memcpy(e.renderStates, m_render, sizeof(m_render));
    std::memcpy(e.samplerStates, m_sampler, sizeof(m_sampler));
    std::memcpy(e.stageTextures, m_stageTextures, sizeof(m_stageTextures));
    ++m_depth;
}

void RenderStateManager::RestoreState(bool rebindTextures) {
    if (m_depth <= 0) {
        LogConsole.Output("Attempting to drop below bottom of GPU state stack\n");
        m_depth = 0;
    } else {
        --m_depth;
    }
    // Copied aside: rebinding below may change the stack through ForgetTexture.
    const GPUStateEntry e = m_stack[m_depth];
    // Going through the setters marks only the states that differ from what GL holds. They take
    // effect at the next Flush, not here.
    for (int32_t id = 0; id < kRenderStateCount; ++id) SetRenderState(id, e.renderStates[id]);
    for (int32_t n = 0; n < kSamplerCount; ++n)
        SetSamplerState(n / kSamplerStateCount, n % kSamplerStateCount, e.samplerStates[n]);
    if (rebindTextures) {
        // Vertices batched so far belong to the textures bound now, so they are drawn before the
        // stages change.
        VertexBatch_Flush();
        for (int32_t stage = 0; stage < kTextureStageCount; ++stage) Graphics::SetTexture(stage, e.stageTextures[stage]);
    }
}

// Reads the most recently saved level without removing it. An empty stack or an id out of range
// gives 0.
uint32_t RenderStateManager::PeekPrevState(int32_t id) const {
    if (m_depth <= 0) {
        LogConsole.Output("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
        return 0;
    }
    return id >= 0 && id < kRenderStateCount ? m_stack[m_depth - 1].renderStates[id] : 0;
}

void GR_ResetRenderState() {
    if (!g_Graphics.ready) return;
    g_BaseTextureStage = 0;
    g_RenderStates.SetRenderState(RS_BLENDENABLE, 1);
    Graphics::SetTexture(0, nullptr);
    GR_SetTextureInterpolation(g_Graphics.textureInterpolation ? 1 : 0);
    // Batched vertices are drawn before ForceAll sends the full set of states to GL.
    VertexBatch_Flush();
    g_RenderStates.ForceAll();
}

// ---------------------------------------------------------------------------
// Depth and colours.

float GR_ClampDepth(float depth) {
    if (depth < -16000.0f) return -16000.0f;
    if (depth > 16000.0f) return 16000.0f;
    return depth;
}

void GR_SetDepth(float depth) { GR_Depth = GR_ClampDepth(depth); }

// Packs red into the lowest byte, so 255, 128, 0 gives 0x0080FF. Each channel keeps only its low 8
// bits, which makes 256 wrap to 0.
uint32_t MakeColour(int32_t red, int32_t green, int32_t blue) {
    return (static_cast<uint32_t>(red) & 0xFF) | (static_cast<uint32_t>(green) & 0xFF) << 8 |
           (static_cast<uint32_t>(blue) & 0xFF) << 16;
}

uint32_t AlphaToByte(float alpha) {
    // Written as a negated test so that NaN also becomes 0 and is not converted to an integer.
    if (!(alpha > 0.0f)) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
    // The fraction is dropped, not rounded: 0.5 gives 127.
    return static_cast<uint32_t>(alpha * 255.0f);
}

uint32_t ColourWithAlpha(uint32_t colour, uint32_t alphaByte) { return (colour & 0xFFFFFF) | (alphaByte & 0xFF) << 24; }

// Returns four corner colours in static storage that later calls may overwrite, so they must be
// used or copied at once. White has its own cached tables, which spares rebuilding them while the
// alpha stays the same.
const uint32_t* GR_GetQuadColours(uint32_t colour, float alpha) {
    static uint32_t s_white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    static uint32_t s_whiteCorners[4] = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
    static uint32_t s_other[4];
    static float s_whiteAlpha = 1.0f;

    const float scaled = std::trunc(alpha * 255.0f);
    const uint32_t a = scaled < 0.0f ? 0u : scaled > 255.0f ? 255u : static_cast<uint32_t>(scaled);
    if ((colour & 0xFFFFFF) == 0xFFFFFF) {
        // Both white tables are rebuilt together, so switching g_CornerIdEnabled later needs no
        // further work. Alpha changes of up to 0.0001 keep the old tables.
        if (std::fabs(alpha - s_whiteAlpha) > 0.0001f) {
            const uint32_t w = a << 24 | 0xFFFFFF;
            s_white[0] = s_white[1] = s_white[2] = s_white[3] = w;
            s_whiteCorners[0] = w & 0xFFFEFFFEu;
            s_whiteCorners[1] = w & 0xFFFEFFFFu;
            s_whiteCorners[2] = w & 0xFFFFFFFEu;
            s_whiteCorners[3] = w;
            s_whiteAlpha = alpha;
        }
        return g_CornerIdEnabled ? s_whiteCorners : s_white;
    }
    const uint32_t k = a << 24 | (colour & 0xFFFFFF);
    if (g_CornerIdEnabled) {
        // Bit 0 of red and of blue carry the corner number 0..3.
        s_other[0] = k & 0xFFFEFFFEu;
        // Bit 0 of the corner number goes into red and bit 1 into blue. For k = 0xFF804020 the
        // corners are 0xFF804020, 0xFF804021, 0xFF814020 and 0xFF814021, so no channel moves by
        // more than one step.
        s_other[1] = (k & 0xFFFEFFFEu) | 0x1u;
        s_other[2] = (k & 0xFFFEFFFEu) | 0x10000u;
        s_other[3] = k | 0x10001u;
    } else {
        s_other[0] = s_other[1] = s_other[2] = s_other[3] = k;
    }
    return s_other;
}
