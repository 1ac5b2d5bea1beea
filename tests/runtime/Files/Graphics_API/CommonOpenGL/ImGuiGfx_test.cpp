// The overlay's renderer and input feed on llvmpipe: a handmade draw list
// with clipping, a skipped empty clip, the reset marker and a user callback,
// the framebuffer scale, the game's states and matrices as they were after,
// the fills left out under later opaque rectangles, the font atlas texture, the key, modifier and mouse feed, and the overlay
// frame drawing a client and the texture-group debug text.
#include "Graphics_API/CommonOpenGL/ImGuiGfx.h"

#include "Base/Run_Options.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/ImGuiAdapter.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "IO/IO_Main.h"
#include "support/GLDevice.h"
#include "support/TestValues.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kRed = 0xFF0000FFu;    // red in the low byte
constexpr uint32_t kBlue = 0xFFFF0000u;
constexpr uint32_t kBlack = 0xFF000000u;

// A pixel of the frame in window coordinates (top-left origin), alpha ignored.
uint32_t Pixel(int32_t x, int32_t y) { return gltest::GLPixel(x, 479 - y) | 0xFF000000u; }

class Overlay : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        ASSERT_TRUE(DebugOverlay_Initialised());
        GR_Clear(kBlack, 0, 7, 1.0f);
        list = IM_NEW(ImDrawList)(ImGui::GetDrawListSharedData());
        list->_ResetForNewFrame();
        list->CmdBuffer.resize(0);
    }
    void TearDown() override {
        IM_DELETE(list);
        DebugOverlay_Flags = 0;
        DebugOverlay_Scale = 1.0f;
        std::memset(IO_State.keyDown, 0, sizeof IO_State.keyDown);
        GLDeviceTest::TearDown();
    }

    // A quad of one colour on the white texture, as its own command.
    void Quad(float x0, float y0, float x1, float y1, uint32_t colour, ImVec4 clip) {
        ImDrawCmd cmd;
        cmd.ClipRect = clip;
        cmd.TextureId = Graphics::WhiteTexture();
        cmd.IdxOffset = static_cast<unsigned int>(list->IdxBuffer.Size);
        list->CmdBuffer.push_back(cmd);
        AddQuad(x0, y0, x1, y1, colour, ImVec2(0.5f, 0.5f));
    }
    // Two more triangles in the last command.
    void AddQuad(float x0, float y0, float x1, float y1, uint32_t colour, ImVec2 uv) {
        const auto first = static_cast<ImDrawIdx>(list->VtxBuffer.Size);
        const ImVec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const ImVec2& p : corners) list->VtxBuffer.push_back(ImDrawVert{p, uv, colour});
        const ImDrawIdx order[6] = {0, 1, 2, 2, 3, 0};
        for (ImDrawIdx i : order) list->IdxBuffer.push_back(static_cast<ImDrawIdx>(first + i));
        list->CmdBuffer.back().ElemCount += 6;
    }
    void Callback(ImDrawCallback callback) {
        ImDrawCmd cmd;
        cmd.UserCallback = callback;
        list->CmdBuffer.push_back(cmd);
    }
    ImDrawData Data(float scale) {
        ImDrawData d;
        d.Valid = true;
        d.CmdLists = &list;
        d.CmdListsCount = 1;
        d.DisplayPos = ImVec2(0, 0);
        d.DisplaySize = ImVec2(640.0f / (scale > 0 ? scale : 1), 480.0f / (scale > 0 ? scale : 1));
        d.FramebufferScale = ImVec2(scale, scale);
        return d;
    }

    ImDrawList* list = nullptr;
};

// What the game had in force: a world matrix, a view, states.
struct GameState {
    Matrix matrices[3];
    uint32_t states[kRenderStateCount];
    int32_t depth;
    static GameState Take() {
        GameState s{};
        GR_GetMatrix(MATRIX_WORLD, &s.matrices[0]);
        GR_GetMatrix(MATRIX_VIEW, &s.matrices[1]);
        GR_GetMatrix(MATRIX_PROJECTION, &s.matrices[2]);
        for (int32_t i = 0; i < kRenderStateCount; ++i) s.states[i] = g_RenderStates.GetRenderState(i);
        s.depth = g_RenderStates.StackDepth();
        return s;
    }
    bool operator==(const GameState& o) const {
        return std::memcmp(matrices, o.matrices, sizeof matrices) == 0 && std::memcmp(states, o.states, sizeof states) == 0 &&
               depth == o.depth;
    }
};

void SetGameState() {
    Matrix world;
    Matrix_BuildRotationZ(&world, 30.0f);
    GR_SetMatrix(MATRIX_WORLD, world);
    g_RenderStates.SetRenderState(RS_ZTESTENABLE, 1);
    g_RenderStates.SetRenderState(RS_CULLMODE, 2);
    g_RenderStates.SetRenderState(RS_FOGENABLE, 1);
}

int s_callbackCalls = 0;
void CountingCallback(const ImDrawList*, const ImDrawCmd*) { ++s_callbackCalls; }
// A callback that breaks the overlay's set-up, as a viewer switching states would.
void SpoilingCallback(const ImDrawList*, const ImDrawCmd*) {
    Matrix far;
    Matrix_Identity(&far);
    far.m[12] = 5000.0f;
    GR_SetMatrices(nullptr, &far, nullptr);
}

TEST_F(Overlay, CommandsAreClippedToTheirRectanglesAndTheGameStateComesBack) {
    SetGameState();
    const GameState before = GameState::Take();
    Quad(100, 100, 300, 200, kRed, ImVec4(150, 120, 250, 180));
    Callback(CountingCallback);
    // A spoiled set-up is mended by the reset marker before the next command.
    Callback(SpoilingCallback);
    Callback(ImDrawCallback_ResetRenderState);
    Quad(400, 300, 500, 400, kBlue, ImVec4(0, 0, 640, 480));
    s_callbackCalls = 0;
    ImDrawData d = Data(1.0f);
    ImGuiGfx_RenderDrawData(&d);
    EXPECT_EQ(s_callbackCalls, 1);
    EXPECT_EQ(Pixel(200, 150), kRed);
    EXPECT_EQ(Pixel(151, 121), kRed);
    EXPECT_EQ(Pixel(248, 178), kRed);
    EXPECT_EQ(Pixel(120, 110), kBlack);  // inside the quad, outside its clip
    EXPECT_EQ(Pixel(280, 150), kBlack);
    EXPECT_EQ(Pixel(200, 190), kBlack);
    EXPECT_EQ(Pixel(450, 350), kBlue);
    EXPECT_EQ(Pixel(401, 301), kBlue);
    EXPECT_EQ(Pixel(399, 350), kBlack);
    EXPECT_TRUE(GameState::Take() == before);
    // The scissor is the whole window again.
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 640);
    EXPECT_EQ(box[3], 480);
}

TEST_F(Overlay, AnEmptyClipIsSkippedWithoutAFlush) {
    Quad(10, 10, 50, 50, kRed, ImVec4(10, 30, 50, 30));  // zero height
    Quad(60, 10, 100, 50, kRed, ImVec4(80, 10, 80, 50));  // zero width
    ImDrawData d = Data(1.0f);
    VertexBatch_Flush();
    const int32_t draws = g_VertexBatchCount;
    ImGuiGfx_RenderDrawData(&d);
    EXPECT_EQ(Pixel(30, 30), kBlack);
    EXPECT_EQ(Pixel(80, 30), kBlack);
    // Only the set-up and the restore draw nothing: no batch was drawn.
    EXPECT_EQ(g_VertexBatchCount, draws);
}

TEST_F(Overlay, AZeroFramebufferScaleDrawsNothingAndChangesNothing) {
    SetGameState();
    const GameState before = GameState::Take();
    Quad(0, 0, 640, 480, kRed, ImVec4(0, 0, 640, 480));
    ImDrawData d = Data(0.0f);
    ImGuiGfx_RenderDrawData(&d);
    EXPECT_EQ(Pixel(320, 240), kBlack);
    EXPECT_TRUE(GameState::Take() == before);
    EXPECT_EQ(g_RenderStates.GetRenderState(RS_ZTESTENABLE), 1u);
}

TEST_F(Overlay, TheFramebufferScaleScalesPositionsAndClips) {
    // Overlay units at scale 2: the quad (50, 50)-(100, 75) covers window
    // pixels (100, 100)-(200, 150), clipped to (120, 100)-(200, 150).
    Quad(50, 50, 100, 75, kRed, ImVec4(60, 0, 320, 240));
    ImDrawData d = Data(2.0f);
    ImGuiGfx_RenderDrawData(&d);
    EXPECT_EQ(Pixel(150, 125), kRed);
    EXPECT_EQ(Pixel(198, 148), kRed);
    EXPECT_EQ(Pixel(110, 125), kBlack);
    EXPECT_EQ(Pixel(150, 155), kBlack);
    EXPECT_EQ(Pixel(75, 60), kBlack);
}

// Large fills on the atlas's white texel go untextured; a quarter of a texel
// off it (still on the white block) they are sampled. Both give the same pixels,
// in the list's order, for opaque and translucent colours over what is there;
// another texture's quad at the white texel's coordinates is sampled.
TEST_F(Overlay, PlainFillsGiveThePixelsOfTheTexturedPass) {
    if (ImGuiGfx_FontTexture() == nullptr) { ASSERT_TRUE(ImGuiGfx_CreateFontsTexture()); }
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 white = io.Fonts->TexUvWhitePixel;
    const ImVec2 sampled(white.x + 0.25f * io.Fonts->TexUvScale.x, white.y + 0.25f * io.Fonts->TexUvScale.y);
    const uint32_t colours[] = {0xFF2040C0u, 0xCC336699u, 0x80FFFFFFu, 0x1A0000FFu, 0x00FFFFFFu};
    ImDrawCmd cmd;
    cmd.ClipRect = ImVec4(0, 0, 640, 480);
    cmd.TextureId = static_cast<ImTextureID>(ImGuiGfx_FontTexture());
    list->CmdBuffer.push_back(cmd);
    AddQuad(0, 0, 640, 480, 0xFF505A64u, white);
    // Columns of overlapping quads, plain and sampled in turn, at x and x + 300.
    for (int32_t side = 0; side < 2; ++side) {
        const float x = side * 300.0f;
        for (int32_t i = 0; i < 5; ++i) {
            const bool plain = (i % 2 == 0) == (side == 0);
            AddQuad(x + 10 + 20 * i, 10 + 40 * i, x + 200, 420, colours[i], plain ? white : sampled);
        }
        // A small fill, which stays with the texture.
        AddQuad(x + 20, 50, x + 40, 70, colours[1], side == 0 ? white : sampled);
    }
    // Another texture's command at the same coordinates is sampled.
    const uint32_t red[4] = {kRed, kRed, kRed, kRed};
    GPUTexture* other = Graphics::CreateTextureFromPixels(reinterpret_cast<const uint8_t*>(red), sizeof red, 2, 2, nullptr,
                                                          nullptr, SURFACE_RGBA8UNORM, 0);
    ASSERT_NE(other, nullptr);
    cmd.TextureId = static_cast<ImTextureID>(other);
    cmd.IdxOffset = static_cast<unsigned int>(list->IdxBuffer.Size);
    list->CmdBuffer.push_back(cmd);
    AddQuad(520, 440, 600, 470, 0xFFFFFFFFu, white);
    ImDrawData d = Data(1.0f);
    ImGuiGfx_RenderDrawData(&d);
    for (int32_t y = 15; y < 420; y += 40)
        for (int32_t x = 5; x < 210; x += 20) EXPECT_EQ(gltest::GLPixel(x, 479 - y), gltest::GLPixel(x + 300, 479 - y)) << x << "," << y;
    EXPECT_EQ(Pixel(560, 455), kRed);
    Graphics::FreeTexture(other);
}

// The whole frame's bytes.
std::vector<uint8_t> FrameBytes() {
    std::vector<uint8_t> bytes(640 * 480 * 4);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

// The draw data again with a degenerate triangle after each one: the same
// pixels drawn in the same order, with no two triangles in a row to make
// an opaque rectangle, so nothing is left out.
struct Unplanned {
    std::vector<ImDrawList*> lists;
    ImDrawData data;
    explicit Unplanned(const ImDrawData& d) : data(d) {
        for (int32_t n = 0; n < d.CmdListsCount; ++n) {
            const ImDrawList* from = d.CmdLists[n];
            ImDrawList* to = IM_NEW(ImDrawList)(ImGui::GetDrawListSharedData());
            to->VtxBuffer = from->VtxBuffer;
            to->CmdBuffer = from->CmdBuffer;
            to->IdxBuffer.resize(0);
            for (ImDrawCmd& cmd : to->CmdBuffer) {
                const ImDrawIdx* index = from->IdxBuffer.Data + cmd.IdxOffset;
                cmd.IdxOffset = static_cast<unsigned int>(to->IdxBuffer.Size);
                for (unsigned int k = 0; k + 3 <= cmd.ElemCount; k += 3)
                    for (ImDrawIdx i : {index[k], index[k + 1], index[k + 2], index[k], index[k], index[k]})
                        to->IdxBuffer.push_back(i);
                cmd.ElemCount *= 2;
            }
            lists.push_back(to);
        }
        data.CmdLists = lists.data();
    }
    ~Unplanned() {
        for (ImDrawList* l : lists) IM_DELETE(l);
    }
};

// The same draw data drawn twice over the same background, as planned and
// unplanned: byte for byte the same frame.
void ExpectTheUnplannedFrame(ImDrawData* d, const char* label) {
    const auto background = [] {
        GR_Clear(0xFF3060A0u, 0, 7, 1.0f);
        VertexBatch_Flush();
    };
    background();
    ImGuiGfx_RenderDrawData(d);
    const std::vector<uint8_t> planned = FrameBytes();
    Unplanned reference(*d);
    background();
    ImGuiGfx_RenderDrawData(&reference.data);
    const std::vector<uint8_t> unplanned = FrameBytes();
    size_t differing = 0;
    for (size_t i = 0; i < planned.size(); ++i) differing += planned[i] != unplanned[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << label;
}

void SamplerOnlyCallback(const ImDrawList*, const ImDrawCmd*) { ++s_callbackCalls; }
// A callback that turns the blend additive: nothing after it is opaque.
void AdditiveCallback(const ImDrawList*, const ImDrawCmd*) {
    ++s_callbackCalls;
    g_RenderStates.SetRenderState(RS_SRCBLEND, BLEND_ONE);
    g_RenderStates.SetRenderState(RS_DESTBLEND, BLEND_ONE);
}

// Opaque rectangles drawn over translucent fills, text-sized quads and each
// other: in the same command after what they cover, in later commands, past
// a callback declared to set samplers only and past one that is not, as a
// checkerboard of touching squares reaching out of its clip, at fractional
// corners, at one alpha short of opaque; under the alpha-over blend, with a
// separate alpha blend, with an additive one (nothing is opaque there), at
// framebuffer scales 1 and 2. Drawn only outside what covers them later,
// the frame is the one drawn in full.
TEST_F(Overlay, WhatLaterOpaqueRectanglesCoverLeavesTheFrameAsDrawnInFull) {
    if (ImGuiGfx_FontTexture() == nullptr) {
        ASSERT_TRUE(ImGuiGfx_CreateFontsTexture());
    }
    ImGuiGfx_DeclareSamplerCallback(SamplerOnlyCallback);
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const auto command = [&](ImVec4 clip) {
        ImDrawCmd cmd;
        cmd.ClipRect = clip;
        cmd.TextureId = static_cast<ImTextureID>(ImGuiGfx_FontTexture());
        cmd.IdxOffset = static_cast<unsigned int>(list->IdxBuffer.Size);
        list->CmdBuffer.push_back(cmd);
    };
    const ImVec4 whole(0, 0, 640, 480);
    command(whole);
    AddQuad(20, 20, 600, 460, 0xCC0F0F0Fu, white);
    for (int32_t i = 0; i < 12; ++i) AddQuad(60.0f + 9 * i, 34, 66.0f + 9 * i, 44, 0xE0FFFFFFu, white);
    AddQuad(40.5f, 30.0f, 300.25f, 49.75f, 0xFF0A0A0Au, white);  // over the text, in the same command
    AddQuad(280, 40, 330, 90, 0x80FF8040u, white);
    command(whole);
    AddQuad(30, 40, 610, 470, 0xCC336699u, white);
    Callback(SamplerOnlyCallback);
    command(ImVec4(100, 100, 400, 300));
    for (int32_t row = 0; row < 8; ++row)
        for (int32_t col = 0; col < 10; ++col) {
            const float x = 80.0f + 32 * col, y = 80.0f + 32 * row;
            AddQuad(x, y, x + 32, y + 32, (row + col) % 2 ? 0xFF808080u : 0xFF202020u, white);
        }
    command(whole);
    AddQuad(10, 300, 630, 470, 0xCC0F0F0Fu, white);
    AddQuad(50, 320, 400, 400, 0xFE7A4A29u, white);  // not quite opaque
    Callback(AdditiveCallback);
    command(whole);
    AddQuad(200, 350, 500, 420, 0xFF2060C0u, white);  // past a callback that changes the blend
    command(whole);
    AddQuad(0, 0, 640, 480, 0x40102030u, white);
    AddQuad(50, 10, 600, 29, 0xFF7A4A29u, white);
    AddQuad(500, 100, 620, 250, 0xFF333030u, white);

    struct Blend {
        const char* name;
        uint32_t separate, source, destination, sourceAlpha, destinationAlpha;
    };
    const Blend blends[] = {
        {"alpha over", 0, BLEND_SRCALPHA, BLEND_INVSRCALPHA, BLEND_SRCALPHA, BLEND_INVSRCALPHA},
        {"separate alpha", 1, BLEND_SRCALPHA, BLEND_INVSRCALPHA, BLEND_ONE, BLEND_INVSRCALPHA},
        // Alpha factors that read the destination, with separate alpha off.
        {"alpha factors", 0, BLEND_SRCALPHA, BLEND_INVSRCALPHA, BLEND_ZERO, BLEND_SRCALPHA},
        {"additive", 0, BLEND_ONE, BLEND_ONE, BLEND_ONE, BLEND_ONE},
    };
    for (const Blend& b : blends) {
        for (float scale : {1.0f, 2.0f}) {
            g_RenderStates.SaveState();
            g_RenderStates.SetRenderState(RS_SEPALPHAENABLE, b.separate);
            g_RenderStates.SetRenderState(RS_SRCBLEND, b.source);
            g_RenderStates.SetRenderState(RS_DESTBLEND, b.destination);
            g_RenderStates.SetRenderState(RS_SRCBLENDALPHA, b.sourceAlpha);
            g_RenderStates.SetRenderState(RS_DESTBLENDALPHA, b.destinationAlpha);
            s_callbackCalls = 0;
            ImDrawData d = Data(scale);
            ExpectTheUnplannedFrame(&d, b.name);
            EXPECT_EQ(s_callbackCalls, 4) << b.name;  // each callback once a drawing
            g_RenderStates.RestoreState(false);
        }
    }
}

// The overlay's own frame with every window open, drawn as planned and in full.
TEST_F(Overlay, TheFiveWindowsFrameIsTheOneDrawnInFull) {
    DebugOverlay_Open(kOverlayWindowFPS | kOverlayWindowLog | kOverlayWindowAudio | kOverlayWindowMemory |
                      kOverlayWindowTexture);
    for (int32_t i = 0; i < 8; ++i) {  // the FPS window skips its first draws
        DebugOverlay_BeginFrame();
        DebugOverlay_EndFrame();
    }
    ImDrawData* d = ImGui::GetDrawData();
    ASSERT_NE(d, nullptr);
    ASSERT_GE(d->CmdListsCount, 6);
    ExpectTheUnplannedFrame(d, "five windows");
    DebugOverlay_Close();
}

TEST_F(Overlay, TheFontAtlasBecomesAGPUTextureAndTheAtlasId) {
    // The first overlay frame makes it; a frame already begun keeps the one it has.
    if (ImGuiGfx_FontTexture() == nullptr) { ASSERT_TRUE(ImGuiGfx_CreateFontsTexture()); }
    GPUTexture* t = ImGuiGfx_FontTexture();
    ASSERT_NE(t, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    EXPECT_EQ(io.Fonts->TexID, static_cast<ImTextureID>(t));
    EXPECT_EQ(t->format, SURFACE_RGBA8UNORM);
    EXPECT_EQ(t->width, io.Fonts->TexWidth);
    EXPECT_EQ(t->height, io.Fonts->TexHeight);
    // The text shutdown frees it with the game's textures and forgets it, so
    // a restarted game's first overlay frame builds a new one.
    GR_Text_Shutdown();
    EXPECT_EQ(ImGuiGfx_FontTexture(), nullptr);
    EXPECT_EQ(io.Fonts->TexID, static_cast<ImTextureID>(nullptr));
    ASSERT_TRUE(ImGuiGfx_CreateFontsTexture());
    EXPECT_EQ(io.Fonts->TexID, static_cast<ImTextureID>(ImGuiGfx_FontTexture()));
}

TEST_F(Overlay, TheFeedSendsHeldKeysModifiersMouseAndSize) {
    ImGuiIO& io = ImGui::GetIO();
    DebugOverlay_Scale = 2.0f;
    IO_State.mouseX = 200;
    IO_State.mouseY = 100;
    IO_State.keyDown[65] = 1;
    ImGuiGfx_NewFrame();
    EXPECT_TRUE(OverlayInput::KeyHeld(io, OverlayKey::A));
    EXPECT_FALSE(OverlayInput::KeyHeld(io, OverlayKey::B));
    EXPECT_FALSE(io.KeyCtrl || io.KeyShift || io.KeyAlt || io.KeySuper);
    EXPECT_FLOAT_EQ(io.DisplaySize.x, 320.0f);
    EXPECT_FLOAT_EQ(io.DisplaySize.y, 240.0f);
    EXPECT_FLOAT_EQ(io.MousePos.x, 100.0f);
    EXPECT_FLOAT_EQ(io.MousePos.y, 50.0f);
    EXPECT_GT(io.DeltaTime, 0.0f);

    // Ctrl and the right Super held: both modifiers and the keys of their own.
    IO_State.keyDown[17] = IO_State.keyDown[162] = IO_State.keyDown[92] = 1;
    ImGuiGfx_NewFrame();
    EXPECT_TRUE(io.KeyCtrl && io.KeySuper);
    EXPECT_FALSE(io.KeyShift || io.KeyAlt);
    EXPECT_TRUE(OverlayInput::KeyHeld(io, OverlayKey::LeftCtrl));
    EXPECT_TRUE(OverlayInput::KeyHeld(io, OverlayKey::RightSuper));

    // Everything released: no modifier stays down.
    std::memset(IO_State.keyDown, 0, sizeof IO_State.keyDown);
    ImGuiGfx_NewFrame();
    EXPECT_FALSE(io.KeyCtrl || io.KeySuper);
    EXPECT_FALSE(OverlayInput::KeyHeld(io, OverlayKey::A));
}

TEST_F(Overlay, TheKeyTableNamesTheEngineCodes) {
    struct Case {
        int32_t code;
        const char* name;
    };
    const Case cases[] = {
        {8, "Backspace"}, {9, "Tab"},       {13, "Enter"},        {19, "Pause"},        {44, "PrintScreen"},
        {48, "0"},        {57, "9"},        {65, "A"},            {90, "Z"},            {96, "Keypad0"},
        {111, "KeypadDivide"}, {112, "F1"}, {123, "F12"},         {165, "RightAlt"},    {186, "Semicolon"},
        {222, "Apostrophe"},   {7, ""},     {16, ""},             {108, ""},            {223, ""},
        {255, ""},
    };
    for (const Case& c : cases) {
        const OverlayKey key = OverlayInput::KeyForCode(c.code);
        EXPECT_STREQ(OverlayInput::KeyName(key), c.name) << c.code;
        if (*c.name) {
            EXPECT_EQ(OverlayInput::KeyFromName(c.name), key) << c.name;
        }
    }
    EXPECT_EQ(OverlayInput::KeyFromName("NoSuchKey"), OverlayKey::None);
    EXPECT_EQ(OverlayInput::KeyFromName(nullptr), OverlayKey::None);
}

void DrawRedCorner() { ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(40, 30), kRed); }

TEST_F(Overlay, TheFrameRendersWhenShownOrWhenAClientDraws) {
    // Hidden and no client: the library frame stays pending, nothing drawn.
    DebugOverlay_BeginFrame();
    DebugOverlay_EndFrame();
    EXPECT_EQ(Pixel(10, 10), kBlack);

    DebugOverlay_AddClient(DrawRedCorner);
    DebugOverlay_AddClient(DrawRedCorner);  // once only
    DebugOverlay_BeginFrame();
    DebugOverlay_EndFrame();
    EXPECT_EQ(Pixel(10, 10), kRed);
    EXPECT_EQ(Pixel(45, 10), kBlack);
    DebugOverlay_RemoveClient(DrawRedCorner);

    // Shown at scale 2, an open client draws twice as large.
    GR_Clear(kBlack, 0, 7, 1.0f);
    DebugOverlay_Open(kOverlayWindowFPS);
    EXPECT_TRUE(DebugOverlay_IsOpen());
    EXPECT_EQ(DebugOverlay_Flags, kOverlayShown | kOverlayWindowFPS);
    DebugOverlay_Scale = 2.0f;
    DebugOverlay_AddClient(DrawRedCorner);
    DebugOverlay_BeginFrame();
    DebugOverlay_EndFrame();
    DebugOverlay_RemoveClient(DrawRedCorner);
    EXPECT_EQ(Pixel(70, 50), kRed);
    EXPECT_EQ(Pixel(85, 50), kBlack);
    DebugOverlay_Close();
    EXPECT_FALSE(DebugOverlay_IsOpen());
    EXPECT_EQ(DebugOverlay_Flags, kOverlayWindowFPS);
}

// Rows of the frame holding white text pixels between x0 and x1.
std::vector<int32_t> WhiteRows(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    std::vector<int32_t> rows;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if (Pixel(x, y) == 0xFFFFFFFFu) {
                rows.push_back(y);
                break;
            }
    return rows;
}

TEST_F(Overlay, TheTextureGroupFlagDrawsItsTextInWhiteOutlinedInBlack) {
    GR_Clear(0xFF808080u, 0, 7, 1.0f);
    // Debug texts draw whether or not the overlay is shown.
    DebugOverlay_Flags = kOverlayTextureGroupText;
    DebugOverlay_BeginFrame();
    DebugOverlay_EndFrame();
    const float line = DebugText_LineHeight();
    EXPECT_FLOAT_EQ(line, 15.0f);
    // "Texture Group Info" on the line at y 100; "Name:" and "Status:" two
    // lines below; nothing above.
    const std::vector<int32_t> title = WhiteRows(10, 200, 95, 115);
    ASSERT_FALSE(title.empty());
    EXPECT_GE(title.front(), 100);
    EXPECT_TRUE(WhiteRows(0, 640, 0, 99).empty());
    EXPECT_FALSE(WhiteRows(10, 60, 130, 145).empty());   // Name:
    EXPECT_FALSE(WhiteRows(210, 270, 130, 145).empty()); // Status: at 10 + 200
    EXPECT_TRUE(WhiteRows(60, 210, 130, 145).empty());
    // The outline: black pixels beside the white ones.
    bool black = false;
    for (int32_t x = 8; x < 200 && !black; ++x) black = Pixel(x, title.front()) == kBlack || Pixel(x, title.front() - 1) == kBlack;
    EXPECT_TRUE(black);
}

TEST_F(Overlay, TheAudioSyncFlagDrawsTheGroupCount) {
    // No debug group: only "Audio Sync Count 0" on the line at y 100; nothing with audio off.
    for (const bool noAudio : {false, true}) {
        SCOPED_TRACE(noAudio);
        g_RunnerOptions.noAudio = noAudio;
        GR_Clear(0xFF808080u, 0, 7, 1.0f);
        DebugOverlay_Flags = kOverlayAudioSyncText;
        DebugOverlay_BeginFrame();
        DebugOverlay_EndFrame();
        g_RunnerOptions.noAudio = false;
        EXPECT_EQ(WhiteRows(10, 150, 99, 115).empty(), noAudio);
        EXPECT_TRUE(WhiteRows(0, 640, 0, 99).empty());
        EXPECT_TRUE(WhiteRows(0, 640, 116, 480).empty());
    }
}

TEST_F(Overlay, TextureGroupSetModeTurnsTheGroupTextOnAndOff) {
    auto setMode = [](std::vector<RValue> args) {
        RValue result;
        F_TextureGroupSetMode(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    };
    DebugOverlay_Flags = kOverlayWindowLog;
    setMode({testvalues::rv::Number(0), testvalues::rv::Number(1)});
    EXPECT_EQ(DebugOverlay_Flags, kOverlayShown | kOverlayWindowLog | kOverlayTextureGroupText);
    setMode({testvalues::rv::Number(0)});  // no debug argument: the flags stay
    EXPECT_EQ(DebugOverlay_Flags, kOverlayShown | kOverlayWindowLog | kOverlayTextureGroupText);
    setMode({testvalues::rv::Number(0), testvalues::rv::Number(0)});
    EXPECT_EQ(DebugOverlay_Flags, kOverlayShown | kOverlayWindowLog);
}

}  // namespace
