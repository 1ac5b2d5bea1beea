// The render-state manager: pending bits, the stack's limits, peeking,
// forgetting textures, restarts keeping the blend equations, the state dump,
// the drawing depth and the quad corner colours.
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Base/Debug_Console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lives outside the fixture because the console takes a plain function pointer, which cannot carry
// the fixture object. SetUp empties it for each test.
std::vector<std::string> s_log;
void CaptureLog(const char* line) { s_log.emplace_back(line); }

// Each test gets its own manager with nothing pending, so the masks it reads show only its own
// changes. Console output is captured for the tests that expect a message.
class RenderStates : public ::testing::Test {
protected:
    void SetUp() override {
        s_log.clear();
        Console_SetSystemLog(&CaptureLog);
        rs = std::make_unique<RenderStateManager>();
        rs->Flush();  // everything sent: nothing pending
    }
    void TearDown() override { Console_SetSystemLog(nullptr); }
    bool Logged(const std::string& text) const {
        for (const std::string& line : s_log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::unique_ptr<RenderStateManager> rs;
};

TEST_F(RenderStates, AChangeSetBackBeforeAnyDrawLeavesNothingPending) {
    // Pending means different from the value last sent. Blending was sent as 1, so 0 raises the
    // bit numbered by the state id and 1 lowers it again without a flush.
    rs->SetRenderState(RS_BLENDENABLE, 0);
    EXPECT_NE(rs->AnyPending(), 0u);
    EXPECT_EQ(rs->RenderPendingMask(), 1ull << RS_BLENDENABLE);
    rs->SetRenderState(RS_BLENDENABLE, 1);
    EXPECT_EQ(rs->AnyPending(), 0u);
    EXPECT_EQ(rs->RenderPendingMask(), 0u);
}

TEST_F(RenderStates, ASamplerStateSetBackClearsOnlyItsOwnBit) {
    // The bit number is n = stage * 10 + sampler state, split into words of 64: stage 6 with state
    // 0 gives 60, while stage 7 with state 9 gives 79, which is bit 79 - 64 = 15 of word 1.
    rs->SetSamplerState(6, SS_MAGFILTER, 0);  // n = 60: bit 60 of word 0
    rs->SetSamplerState(3, SS_MINFILTER, 0);  // n = 31
    EXPECT_EQ(rs->SamplerPendingMask(0), (1ull << 60) | (1ull << 31));
    rs->SetSamplerState(3, SS_MINFILTER, 1);
    EXPECT_EQ(rs->SamplerPendingMask(0), 1ull << 60);
    EXPECT_EQ(rs->AnyPending(), 1u);  // bit 0 stands for pending sampler states
    rs->SetSamplerState(7, SS_MIPENABLE, 0);  // n = 79: bit 15 of word 1
    EXPECT_EQ(rs->SamplerPendingMask(1), 1ull << 15);
    rs->Flush();
    EXPECT_EQ(rs->GetAppliedSamplerState(6, SS_MAGFILTER), 0u);
    EXPECT_EQ(rs->AnyPending(), 0u);
}

TEST_F(RenderStates, OutOfRangeIdsReadZeroAndAreIgnored) {
    // The ids are the first ones past each end: render states stop at 37, stages at 7 and sampler
    // states at 9.
    EXPECT_EQ(rs->GetRenderState(38), 0u);
    EXPECT_EQ(rs->GetSamplerState(8, 0), 0u);
    EXPECT_EQ(rs->GetSamplerState(0, 10), 0u);
    rs->SetSamplerState(8, 0, 5);
    rs->SetSamplerState(0, 10, 5);
    // Reading such an id gives 0 whatever was written, so the pending mask is what shows that the
    // writes were dropped. A write of (0, 10) let through would land on n = 10, the first state of
    // stage 1.
    EXPECT_EQ(rs->AnyPending(), 0u);
    GPUTexture texture{};
    rs->SetStageTexture(8, &texture);
    EXPECT_EQ(rs->GetStageTexture(8), nullptr);
}

TEST_F(RenderStates, ThirtyOnePushesFitAndTheThirtySecondIsLoggedAndDropped) {
    // Every level saves a different value, so the one that comes back after the overflow tells
    // which level was on top.
    for (uint32_t i = 1; i <= 31; ++i) {
        rs->SetRenderState(RS_STENCILREF, i);
        rs->SaveState();
    }
    EXPECT_FALSE(Logged("GPU state stack has run out of space"));
    rs->SetRenderState(RS_STENCILREF, 32);
    rs->SaveState();
    EXPECT_TRUE(Logged("GPU state stack has run out of space"));
    EXPECT_EQ(rs->StackDepth(), 31);
    // The refused save stored nothing, so this pops the 31st level and the current value 32 is
    // lost.
    rs->RestoreState(false);
    EXPECT_EQ(rs->GetRenderState(RS_STENCILREF), 31u);
}

TEST_F(RenderStates, APopAtTheBottomIsLoggedAndRestoresEntryZeroAgain) {
    rs->SetRenderState(RS_CULLMODE, 2);
    rs->SaveState();
    rs->SetRenderState(RS_CULLMODE, 1);
    rs->RestoreState(false);
    EXPECT_EQ(rs->GetRenderState(RS_CULLMODE), 2u);
    // A third value, so that the 2 read below can only have been copied from entry 0. The first
    // pop lowered the depth but left the entry's contents in place, and the depth does not go
    // below 0.
    rs->SetRenderState(RS_CULLMODE, 0);
    rs->RestoreState(false);
    EXPECT_TRUE(Logged("Attempting to drop below bottom of GPU state stack"));
    EXPECT_EQ(rs->StackDepth(), 0);
    EXPECT_EQ(rs->GetRenderState(RS_CULLMODE), 2u);
}

TEST_F(RenderStates, PeekReadsTheTopLevelWithoutPopping) {
    // Peeking at an empty stack gives 0 and a log line instead of reading an entry.
    EXPECT_EQ(rs->PeekPrevState(RS_ZFUNC), 0u);
    EXPECT_TRUE(Logged("state stack is empty so nothing to read"));
    rs->SetRenderState(RS_ZFUNC, CMP_GREATER);
    rs->SaveState();
    rs->SetRenderState(RS_ZFUNC, CMP_NEVER);
    EXPECT_EQ(rs->PeekPrevState(RS_ZFUNC), static_cast<uint32_t>(CMP_GREATER));
    // With a level saved, an id out of range still gives 0.
    EXPECT_EQ(rs->PeekPrevState(40), 0u);
    EXPECT_EQ(rs->StackDepth(), 1);
    EXPECT_EQ(rs->GetRenderState(RS_ZFUNC), static_cast<uint32_t>(CMP_NEVER));
}

TEST_F(RenderStates, ADestroyedTextureLeavesEverySavedLevel) {
    GPUTexture texture{};
    RenderStateManager& g = g_RenderStates;
    // This test works on the shared manager, so depth is compared with its value on entry and the
    // two saves are matched by two restores.
    const int32_t depth = g.StackDepth();
    g.SetStageTexture(2, &texture);
    g.SaveState();
    g.SaveState();
    // The pointer sits in the current binding and in both saved levels. If one of them kept it, a
    // later restore would bind a texture that no longer exists.
    g.ForgetTexture(&texture);
    EXPECT_EQ(g.GetStageTexture(2), nullptr);
    g.SetStageTexture(2, &texture);
    g.RestoreState(true);  // the level no longer names it: the white texture (null) is bound
    EXPECT_EQ(g.GetStageTexture(2), nullptr);
    g.RestoreState(true);
    EXPECT_EQ(g.GetStageTexture(2), nullptr);
    EXPECT_EQ(g.StackDepth(), depth);
    g.ForgetTexture(nullptr);  // does nothing
}

TEST_F(RenderStates, DefaultsKeepTheBlendEquationsLastSent) {
    rs->SetRenderState(RS_BLENDEQUATION, 4);
    rs->SetRenderState(RS_SRCBLEND, BLEND_ONE);
    // The flush is what makes 4 the equation last sent. SetDefaults keeps the two blend equations
    // at the sent values and resets the rest, so the source factor returns to its default.
    rs->Flush();
    rs->SetDefaults();
    EXPECT_EQ(rs->GetRenderState(RS_BLENDEQUATION), 4u);
    EXPECT_EQ(rs->GetRenderState(RS_SRCBLEND), static_cast<uint32_t>(BLEND_SRCALPHA));
    EXPECT_EQ(rs->GetRenderState(RS_STENCILREADMASK), 0xFFFFFFFFu);
    EXPECT_EQ(rs->GetSamplerState(5, SS_MIPENABLE), 2u);
    float maxmip;
    const uint32_t bits = rs->GetSamplerState(0, SS_MAXMIP);
    // Float states are stored as their raw bits in a 32-bit word, so the value is copied back and
    // not converted.
    std::memcpy(&maxmip, &bits, 4);
    EXPECT_EQ(maxmip, 16.0f);
    // After a reset all the bits are pending, even for values that did not change, so the next
    // flush sends the whole state.
    EXPECT_EQ(rs->AnyPending(), ~0ull);
}

TEST_F(RenderStates, WriteStatesGivesStatesOneToThirtySeven) {
    uint32_t out[38] = {};
    // A guard word after the 37 states: out[i] receives state i + 1, so the last word written is
    // out[36] and this one must survive.
    out[37] = 0xDEADBEEF;
    EXPECT_EQ(rs->WriteStates(out), 37);
    EXPECT_EQ(out[0], rs->GetRenderState(1));
    EXPECT_EQ(out[3], 1u);   // state 4, zwriteenable
    EXPECT_EQ(out[23], 15u); // state 24, colorwriteenable
    EXPECT_EQ(out[37], 0xDEADBEEFu);  // 148 bytes, no more
}

TEST(DrawingDepth, IsClampedToSixteenThousand) {
    // The drawing depth is a global that other tests draw at, so it is put back at the end.
    const float before = GR_Depth;
    GR_SetDepth(20000.0f);
    EXPECT_EQ(GR_Depth, 16000.0f);
    GR_SetDepth(-20000.0f);
    EXPECT_EQ(GR_Depth, -16000.0f);
    EXPECT_EQ(GR_ClampDepth(12.5f), 12.5f);
    GR_SetDepth(before);
}

TEST(QuadColours, WhiteIsCachedByAlphaAndOtherColoursCarryCornerIds) {
    g_CornerIdEnabled = false;
    // The alpha becomes 0.5 * 255 = 127.5, cut to 127 = 0x7F, and goes into the top byte of all
    // four corner words.
    const uint32_t* w = GR_GetQuadColours(0xFFFFFF, 0.5f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w[i], 0x7FFFFFFFu);
    // Within the cache's tolerance the words are not rebuilt (0.50005 would give 0x7F too).
    const uint32_t* again = GR_GetQuadColours(0xFFFFFF, 0.50005f);
    EXPECT_EQ(again, w);
    EXPECT_EQ(again[0], 0x7FFFFFFFu);

    g_CornerIdEnabled = true;
    const uint32_t* c = GR_GetQuadColours(0x0000FF, 1.0f);
    // Bit 0 of the corner number replaces bit 0 of the colour, and bit 1 replaces bit 16. Corner 2
    // therefore turns 0x0000FF into 0x0100FE, and corner 3 into 0x0100FF.
    EXPECT_EQ(c[0], 0xFF0000FEu);
    EXPECT_EQ(c[1], 0xFF0000FFu);
    EXPECT_EQ(c[2], 0xFF0100FEu);
    EXPECT_EQ(c[3], 0xFF0100FFu);
    g_CornerIdEnabled = false;
    // A negative alpha is clamped to 0, and with corner ids off the colour passes through
    // unchanged.
    const uint32_t* plain = GR_GetQuadColours(0x123456, -1.0f);
    EXPECT_EQ(plain[3], 0x00123456u);
    GR_GetQuadColours(0xFFFFFF, 1.0f);  // back to the start-up cache
}

TEST(ColourHelpers, PackComponentsAndAlpha) {
    // Each component is cut to 8 bits, so 0x1FF counts as 0xFF. Red is the low byte and blue the
    // third: 0x7F, 0x80, 0xFF from the top.
    EXPECT_EQ(MakeColour(0x1FF, 0x80, 0x7F), 0x7F80FFu);
    EXPECT_EQ(AlphaToByte(0.5f), 127u);
    EXPECT_EQ(AlphaToByte(2.0f), 255u);
    EXPECT_EQ(AlphaToByte(-1.0f), 0u);
    // The new alpha is masked, not clamped (0x180 gives 0x80), and replaces the old top byte.
    EXPECT_EQ(ColourWithAlpha(0xFF123456, 0x180), 0x80123456u);
}

}  // namespace
