// The overlay's frame on llvmpipe, driven through the engine's mouse state:
// the menu bar, the Debug menu and a window's close button against the flags
// words, the System menu's Scale and Alpha items (the backgrounds read back),
// the collapsed FPS window, the scale, the frame statistics under a
// clock that stands still, the wait bar, the FPS plot, Force Collection and
// the texture viewer's alpha view read back as pixels, the log's trimming,
// and the debug text's layout.
#include "Base/Debug_Console.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/ImGuiAdapter.h"
#include "Code/VM_ExecGC.h"
#include "DebugOverlay/DebugOverlay_DebugViews.h"
#include "DebugOverlay/DebugOverlay_Internal.h"
#include "DebugOverlay/DebugOverlay_PlotImGui.h"
#include "DebugOverlay/DebugOverlay_TextureView.h"
#include "Graphics/Graphics_Texture.h"
#include "Sprite/Sprite_TextureGroup.h"
#include "Sprite/Sprite_TextureLoader.h"
#include "Pack_Image.h"
#include "Function/Function_MiscSystem.h"
#include "IO/IO_Main.h"
#include "Timing.h"
#include "Variable/Variable_BuiltIn.h"
#include "support/GLDevice.h"
#include "../Runner/Runner_FormTestSupport.h"

#include <imgui_internal.h>
#include <cstring>
#include <string>
#include <utility>

namespace {

int64_t s_now = 0;
int64_t TestClock() { return s_now; }

// The overlay over the device, on a base fixture that sets the device up.
template <class Base>
class OverlayFrameOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        DebugOverlay_Init();
        std::memset(IO_State.buttonDown, 0, sizeof IO_State.buttonDown);
    }
    void TearDown() override {
        DebugOverlay_Flags = 0;
        DebugOverlay_CollapsedFlags = 0;
        DebugOverlay_Scale = 1.0f;
        std::memset(IO_State.buttonDown, 0, sizeof IO_State.buttonDown);
        Frame();  // closes whatever is open in the library
        Base::TearDown();
    }
    static void Frame() {
        DebugOverlay_BeginFrame();
        DebugOverlay_EndFrame();
    }
    static void MoveTo(float x, float y) {
        IO_State.mouseX = static_cast<int32_t>(x);
        IO_State.mouseY = static_cast<int32_t>(y);
    }
    // Press and release at a point, a frame each, then one frame to settle.
    static void Click(float x, float y) {
        MoveTo(x, y);
        Frame();
        IO_State.buttonDown[0][0] = 1;
        Frame();
        IO_State.buttonDown[0][0] = 0;
        Frame();
    }
    static ImGuiWindow* Window(const char* name) { return ImGui::FindWindowByName(name); }
    // Moves the mouse until it hovers the window's item of that label: down
    // the window's left edge, then (from the row of `rowLabel`, when given)
    // to the right. The point, or false when nothing hovered the item.
    static bool FindItem(const char* name, const char* label, ImVec2* at, const char* rowLabel = nullptr) {
        ImGuiWindow* w = Window(name);
        if (w == nullptr) return false;
        const float left = w->Pos.x + ImGui::GetStyle().WindowPadding.x + 4;
        const ImGuiID row = w->GetID(rowLabel != nullptr ? rowLabel : label), id = w->GetID(label);
        for (float y = w->Pos.y + 20; y < w->Pos.y + w->Size.y; y += 4) {
            MoveTo(left, y);
            Frame();
            if (GImGui->HoveredId != row) continue;
            for (float x = left; x < w->Pos.x + w->Size.x; x += 6) {
                MoveTo(x, y);
                Frame();
                if (GImGui->HoveredId == id) {
                    *at = ImVec2(x, y);
                    return true;
                }
            }
            return false;
        }
        return false;
    }
    // Opens the Texture window and types the index into its slider (the
    // first row's only item, found from the right; a click with Ctrl held
    // makes it a text field).
    static void SelectTexture(int32_t id) {
        DebugOverlay_Flags = kOverlayShown | kOverlayWindowTexture;
        Frame();
        Frame();
        ImGuiWindow* w = Window("Textures");
        ASSERT_NE(w, nullptr);
        const float row = w->DC.CursorStartPos.y + ImGui::GetFrameHeight() / 2;
        float x = w->Pos.x + w->Size.x - 12;  // inside the resizing border
        for (GImGui->HoveredId = 0; GImGui->HoveredId == 0 && x > w->Pos.x; x -= 4) {
            MoveTo(x, row);
            Frame();
        }
        IO_State.keyDown[17] = 1;
        Click(x + 4, row);
        IO_State.keyDown[17] = 0;
        for (const char c : std::to_string(id)) DebugOverlay_AddInputCharacter(static_cast<unsigned char>(c));
        Frame();
        IO_State.keyDown[13] = 1;
        Frame();
        IO_State.keyDown[13] = 0;
        Frame();
    }
    // The window's pixels, top row first, each 0xAABBGGRR.
    static std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> gl(640 * 480), rows(640 * 480);
        GR_ResolvePendingClear();
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, gl.data());
        for (int32_t y = 0; y < 480; ++y) std::copy_n(&gl[static_cast<size_t>((479 - y) * 640)], 640, &rows[static_cast<size_t>(y * 640)]);
        return rows;
    }
};
using OverlayFrame = OverlayFrameOn<GLDeviceTest>;

// The device with a game file loaded (the loader's fixture keeps the
// built-in table and the loader's state of other tests apart).
class DeviceAndGame : public formtest::LoaderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::EnsureDevice()) << "no GLES 3 context";
        gltest::ResetDevice(640, 480);
        LoaderTest::SetUp();
    }
};
using OverlayGame = OverlayFrameOn<DeviceAndGame>;

TEST_F(OverlayFrame, TheDebugMenuOpensAWindowAndItsCloseButtonClearsTheBitAtTheEndOfThatFrame) {
    DebugOverlay_Flags = kOverlayShown;
    Frame();
    ImGuiWindow* bar = Window("##MainMenuBar");
    ASSERT_NE(bar, nullptr);
    // "Debug" is the bar's first menu; its popup lists the windows in order.
    Click(bar->Pos.x + 20.0f, bar->Pos.y + bar->Size.y / 2);
    ImGuiWindow* menu = Window("##Menu_00");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->Active);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float row = ImGui::GetFontSize() + style.ItemSpacing.y;
    const float logRow = menu->Pos.y + style.WindowPadding.y + row * 1.5f;  // FPS, then Log
    Click(menu->Pos.x + 30.0f, logRow);
    EXPECT_EQ(DebugOverlay_Flags, kOverlayShown | kOverlayWindowLog);

    Frame();
    ImGuiWindow* console = Window("console");
    ASSERT_NE(console, nullptr);
    const float close = console->Pos.x + console->Size.x - style.FramePadding.x - ImGui::GetFontSize() / 2;
    MoveTo(close, console->Pos.y + style.FramePadding.y + ImGui::GetFontSize() / 2);
    Frame();
    IO_State.buttonDown[0][0] = 1;
    Frame();
    EXPECT_EQ(DebugOverlay_Flags & kOverlayWindowLog, kOverlayWindowLog);
    IO_State.buttonDown[0][0] = 0;
    Frame();  // the release closes the window; the frame's end writes the flags
    EXPECT_EQ(DebugOverlay_Flags, kOverlayShown);
}

// Log lines since the last clear.
std::string LogText() {
    char* t = nullptr;
    int32_t n = 0;
    DebugOverlay_LogCopy(&t, &n);
    std::string s(t, static_cast<size_t>(n));
    MemoryManager::Free(t);
    return s;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Chooses an item of a sub-menu of "System", the bar's third menu (found by
// hovering along the bar): the sub-menu's row, then the item's row.
void ChooseSystemItem(int32_t subMenuRow, int32_t itemRow) {
    ImGuiWindow* bar = ImGui::FindWindowByName("##MainMenuBar");
    ASSERT_NE(bar, nullptr);
    const ImGuiID system = ImHashStr("System", 0, ImHashStr("##menubar", 0, bar->ID));
    float x = bar->Pos.x;
    GImGui->HoveredId = 0;
    for (; x < bar->Pos.x + bar->Size.x && GImGui->HoveredId != system; x += 4) {
        IO_State.mouseX = static_cast<int32_t>(x);
        IO_State.mouseY = static_cast<int32_t>(bar->Pos.y + bar->Size.y / 2);
        DebugOverlay_BeginFrame();
        DebugOverlay_EndFrame();
    }
    ASSERT_EQ(GImGui->HoveredId, system);
    auto click = [](float cx, float cy, int32_t settle) {
        IO_State.mouseX = static_cast<int32_t>(cx);
        IO_State.mouseY = static_cast<int32_t>(cy);
        for (int32_t down : {0, 1, 0}) {
            IO_State.buttonDown[0][0] = static_cast<uint8_t>(down);
            for (int32_t i = 0; i < (down != 0 ? 1 : settle); ++i) {
                DebugOverlay_BeginFrame();
                DebugOverlay_EndFrame();
            }
        }
    };
    click(x - 4, bar->Pos.y + bar->Size.y / 2, 1);
    ImGuiWindow* menu = ImGui::FindWindowByName("##Menu_00");
    ASSERT_TRUE(menu != nullptr && menu->Active);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float row = ImGui::GetFontSize() + style.ItemSpacing.y;
    // Hovering the sub-menu's row opens it.
    IO_State.mouseX = static_cast<int32_t>(menu->Pos.x + 20);
    IO_State.mouseY = static_cast<int32_t>(menu->Pos.y + style.WindowPadding.y + row * (subMenuRow + 0.5f));
    for (int32_t i = 0; i < 3; ++i) {
        DebugOverlay_BeginFrame();
        DebugOverlay_EndFrame();
    }
    ImGuiWindow* sub = ImGui::FindWindowByName("##Menu_01");
    ASSERT_TRUE(sub != nullptr && sub->Active);
    click(sub->Pos.x + 20, sub->Pos.y + style.WindowPadding.y + row * (itemRow + 0.5f), 1);
}

TEST_F(OverlayFrame, TheSystemMenusScaleAndAlphaItemsSetTheSettings) {
    DebugOverlay_Flags = kOverlayShown | kOverlayWindowLog;
    Frame();
    ChooseSystemItem(0, 2);  // Scale, "x2"
    EXPECT_FLOAT_EQ(DebugOverlay_Scale, 2.0f);
    Frame();
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.x, 320.0f);
    DebugOverlay_Scale = 1.0f;
    Frame();
    ChooseSystemItem(1, 0);  // Alpha, "0.5"
    EXPECT_FLOAT_EQ(DebugOverlay_Alpha, 0.5f);

    // Over white, the log window's dark background shows half white.
    MoveTo(0, 470);
    ImGuiWindow* console = Window("console");
    ASSERT_NE(console, nullptr);
    auto background = [&] {
        glClearColor(1, 1, 1, 1);
        GR_ResolvePendingClear();
        glClear(GL_COLOR_BUFFER_BIT);
        Frame();
        const int32_t px = static_cast<int32_t>(console->Pos.x + console->Size.x - 12);
        const int32_t py = static_cast<int32_t>(console->Pos.y + console->Size.y - 30);
        return static_cast<int32_t>(Pixels()[static_cast<size_t>(py * 640 + px)] & 0xff);
    };
    const int32_t half = background();
    EXPECT_NEAR(half, 0.5 * 255 + 0.5 * 0.06 * 255, 6);
    DebugOverlay_Alpha = 0.8f;
    EXPECT_NEAR(background(), 0.2 * 255 + 0.8 * 0.06 * 255, 6);
}

TEST_F(OverlayFrame, ATypedLineRunsAndUpRecallsItFromTheHistory) {
    DebugOverlay_Flags = kOverlayShown | kOverlayWindowLog;
    DebugOverlay_LogClear();
    for (int32_t i = 0; i < 3; ++i) Frame();  // the input line takes the focus
    for (const char* c = "is_mouse_over_debug_overlay"; *c != '\0'; ++c)
        DebugOverlay_AddInputCharacter(static_cast<unsigned char>(*c));
    Frame();
    auto press = [](int32_t key) {
        IO_State.keyDown[key] = 1;
        Frame();
        IO_State.keyDown[key] = 0;
        Frame();
    };
    press(13);  // Enter
    EXPECT_EQ(Count(LogText(), ">is_mouse_over_debug_overlay\n"), 1u) << LogText();
    press(38);  // Up: the newest entry
    press(13);
    EXPECT_EQ(Count(LogText(), ">is_mouse_over_debug_overlay\n"), 2u) << LogText();
    // "Clear" empties the log; later lines appear again.
    ImGuiWindow* console = Window("console");
    ASSERT_NE(console, nullptr);
    (void)console;
    DebugOverlay_LogClear();
    LogConsole.Output("after\n");
    EXPECT_EQ(LogText(), "after\n");
    DebugOverlay_LogClear();
}

TEST_F(OverlayFrame, TheLogClipsLongLinesAndTheCompletionPopupTakesTheFocusWhenItAppears) {
    DebugOverlay_Flags = kOverlayShown | kOverlayWindowLog;
    DebugOverlay_LogClear();
    LogConsole.Output("%s\n", std::string(300, 'w').c_str());
    for (int32_t i = 0; i < 3; ++i) Frame();  // the input line takes the focus
    ImGuiWindow* console = Window("console");
    ASSERT_NE(console, nullptr);
    ImGuiWindow* scrolling = nullptr;
    for (ImGuiWindow* child : console->DC.ChildWindows)
        if (std::strstr(child->Name, "scrolling") != nullptr) scrolling = child;
    ASSERT_NE(scrolling, nullptr);
    EXPECT_EQ(scrolling->Flags & ImGuiWindowFlags_HorizontalScrollbar, 0);
    EXPECT_FALSE(scrolling->ScrollbarX);
    // "fp" and Tab open the popup (the built-in variables are candidates),
    // which takes the focus on its first frame.
    const bool ownTable = g_BuiltinVariableCount == 0;
    if (ownTable) Variable_BuiltIn_Init();
    DebugOverlay_AddInputCharacter('f');
    DebugOverlay_AddInputCharacter('p');
    Frame();
    IO_State.keyDown[9] = 1;
    Frame();
    IO_State.keyDown[9] = 0;
    Frame();
    ImGuiWindow* popup = Window("input_popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->Active);
    EXPECT_EQ(popup->Flags & ImGuiWindowFlags_NoFocusOnAppearing, 0);
    IO_State.keyDown[27] = 1;  // Escape closes it
    Frame();
    IO_State.keyDown[27] = 0;
    Frame();
    if (ownTable) Variable_BuiltIn_Free();
    DebugOverlay_LogClear();
}

TEST_F(OverlayFrame, ShowDebugOverlayOpensTheFPSWindowCollapsedAndTheScaleDividesTheDisplay) {
    const bool on = true;
    DebugOverlaySwitches_Show(&on, &on, nullptr, nullptr);
    for (int32_t i = 0; i < 7; ++i) Frame();  // the window skips its first five draws
    ImGuiWindow* fps = Window("###FPS");
    ASSERT_NE(fps, nullptr);
    EXPECT_TRUE(fps->Collapsed);
    EXPECT_EQ(DebugOverlay_CollapsedFlags & kOverlayWindowFPS, kOverlayWindowFPS);

    // Scale 2: from the next frame, half the display and half the mouse.
    MoveTo(200, 100);
    DebugOverlay_Scale = 2.0f;
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.x, 320.0f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().MousePos.x, 100.0f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().MousePos.y, 50.0f);
}

TEST_F(OverlayFrame, AFrameOfNoLengthLeavesTheRateAndOnlyFramesAfterTheFirstHundredAndOneCount) {
    Timing_SetClock(&TestClock);
    s_now = 1000;
    Frame();  // the clock stands still: no rate from this frame
    const float before = fps_real;
    EXPECT_TRUE(std::isfinite(before));
    DebugOverlay_BeginFrame();
    s_now += 10000;
    DebugOverlay_EndFrame();
    EXPECT_FLOAT_EQ(fps_real, 100.0f);
    s_now += 5;
    Frame();
    EXPECT_FLOAT_EQ(fps_real, 100.0f);
    Timing_SetClock(nullptr);
}

TEST_F(OverlayFrame, TheMainLoopsWaitBarStaysInTheFrameAndTotalTimesTheSceneAlone) {
    Timing_SetClock(&TestClock);
    s_now = 1000;
    DebugOverlay_PushTimer(kBarWait, "TimingWait");  // before the scene: begins the frame
    s_now += 4000;
    DebugOverlay_PopTimer();
    DebugOverlay_BeginFrame();  // the scene
    DebugOverlay_PushTimer(kBarUpdate, "Update");
    s_now += 1000;
    DebugOverlay_PopTimer();
    s_now += 1000;
    DebugOverlay_EndFrame();
    const TimingState& t = g_TimingBars;
    ASSERT_EQ(t.count, 3);
    EXPECT_STREQ(t.bars[1].name, "TimingWait");
    EXPECT_EQ(t.bars[1].end - t.bars[1].start, 4000);
    // "Total" from the scene's start; the title graph from the wait's.
    EXPECT_EQ(t.bars[1].start, t.frameStart);
    EXPECT_EQ(t.bars[0].start - t.frameStart, 4000);
    EXPECT_FLOAT_EQ(fps_real, 500.0f);
    // The next scene without a wait starts a fresh frame.
    DebugOverlay_BeginFrame();
    EXPECT_EQ(t.count, 1);
    DebugOverlay_EndFrame();
    Timing_SetClock(nullptr);
}

TEST_F(OverlayFrame, TheFPSPlotDrawsTheFrameTimeWhereTheBarsScaleIt) {
    Timing_SetClock(&TestClock);
    s_now = 1000;
    DebugOverlay_Flags = kOverlayShown | kOverlayWindowFPS;
    // An earlier test of this process may have left the window collapsed or
    // moved: open it at the top left, so its plot is drawn inside the frame.
    if (Window("###FPS") != nullptr) {
        ImGui::SetWindowCollapsed("###FPS", false);
        ImGui::SetWindowPos("###FPS", ImVec2(0.0f, 0.0f));
    }
    // Frames of 8 ms holding a 5 ms "Update": the y range is 0 to 10 ms.
    for (int32_t i = 0; i < 30; ++i) {
        DebugOverlay_BeginFrame();
        DebugOverlay_PushTimer(kBarUpdate, "Update");
        s_now += 5000;
        DebugOverlay_PopTimer();
        s_now += 3000;
        DebugOverlay_EndFrame();
    }
    Timing_SetClock(nullptr);
    double xMin, xMax, yMin, yMax;
    OverlayPlot::LastLimits(&xMin, &xMax, &yMin, &yMax);
    EXPECT_DOUBLE_EQ(yMax, 0.01);
    ImVec2 min, max;
    OverlayPlot::LastArea(&min, &max);
    ASSERT_TRUE(min.y >= 8.0f && max.y + 8.0f < 480.0f && max.x >= 8.0f && max.x <= 640.0f)
        << "the plot lies outside the frame: " << min.x << "," << min.y << " to " << max.x << "," << max.y;
    const std::vector<uint32_t> pixels = Pixels();
    // Pixels of the frame-time line at 80 % of the height at the right end
    // (this test's samples, the newest), in the plot's first colour of its
    // default map, (76, 114, 176); none a few rows lower.
    auto lineInRow = [&](float y) {
        int32_t n = 0;
        const int32_t row = static_cast<int32_t>(y);
        for (int32_t x = static_cast<int32_t>(max.x) - 8; x < static_cast<int32_t>(max.x); ++x) {
            const int32_t p = static_cast<int32_t>(pixels[static_cast<size_t>(row * 640 + x)]);
            const int32_t r = p & 0xff, g = p >> 8 & 0xff, b = p >> 16 & 0xff;
            if (b > 140 && b - r > 60 && g > r && b > g) ++n;
        }
        return n;
    };
    const float line = max.y - 0.8f * (max.y - min.y);
    EXPECT_GT(lineInRow(line) + lineInRow(line - 1) + lineInRow(line + 1), 0);
    EXPECT_EQ(lineInRow(line + 6), 0);
}

TEST_F(OverlayFrame, ForceCollectionMakesTheNextCollectorStepAFullOne) {
    DebugOverlay_Flags = kOverlayShown | kOverlayWindowMemory;
    Frame();
    Frame();
    ImVec2 at;
    ASSERT_TRUE(FindItem("Memory", "Force Collection", &at));
    const int32_t next = g_GCCollect.m_nextGeneration, last = g_GCCollect.m_lastGeneration;
    g_GCCollect.m_requested = false;
    g_GCCollect.m_nextGeneration = 0;
    Click(at.x, at.y);
    EXPECT_TRUE(g_GCCollect.m_requested);
    EXPECT_EQ(g_GCCollect.m_nextGeneration, 4);
    GC_Collect(-1);
    EXPECT_EQ(g_GCCollect.m_lastGeneration, 4);
    g_GCCollect.m_nextGeneration = next;
    g_GCCollect.m_lastGeneration = last;
}

TEST_F(OverlayFrame, TheTextureViewersAlphaViewShowsOpaqueWhiteAndTransparentBlack) {
    // 8 x 8: the left half opaque red, the right half transparent.
    std::vector<uint32_t> texels(64);
    for (int32_t i = 0; i < 64; ++i) texels[static_cast<size_t>(i)] = i % 8 < 4 ? 0xff0000ffu : 0u;
    const int32_t id = Texture_CreateFromPixels(8, 8, reinterpret_cast<const uint8_t*>(texels.data()), 256, 6, 0);
    ASSERT_GE(id, 0);
    SelectTexture(id);
    ImVec2 at;
    ASSERT_TRUE(FindItem("Textures", "Draw Alpha Enable", &at, "Grid Enable"));
    // Runs of white then black across the 256-pixel picture: 128 each.
    auto runs = [] {
        const std::vector<uint32_t> pixels = Pixels();
        int32_t rows = 0;
        for (int32_t y = 0; y < 480; ++y) {
            int32_t white = 0, black = 0, x = 0;
            for (; x < 640 && (pixels[static_cast<size_t>(y * 640 + x)] & 0xffffff) != 0xffffff; ++x) {}
            for (; x < 640 && (pixels[static_cast<size_t>(y * 640 + x)] & 0xffffff) == 0xffffff; ++x) ++white;
            for (; x < 640 && (pixels[static_cast<size_t>(y * 640 + x)] & 0xffffff) == 0; ++x) ++black;
            if (white == 128 && black >= 128) ++rows;
        }
        return rows;
    };
    // The check box flips the view; it is flipped back at the end.
    const int32_t before = runs();
    Click(at.x, at.y);
    MoveTo(0, 0);
    Frame();
    const int32_t after = runs();
    EXPECT_EQ(std::min(before, after), 0);
    EXPECT_GE(std::max(before, after), 120);
    Click(at.x, at.y);
    DebugOverlay_Flags = kOverlayShown;
    Frame();
    Texture_Free(id);
}

TEST_F(OverlayGame, TheTextureViewerAsksForAPageNotLoadedAndShowsTheFallbackMeanwhile) {
    // Page 0: the fallback image, red, in the data file; page 1: a page of
    // the dynamic group "levels", in a file of its own not read yet.
    Pack::Game game;
    game.textures.resize(2);
    game.textures[0].data = Pack::EncodePNG(Pack::Image(8, 8, 0xFF0000FFu));
    game.textures[1].width = 16;
    game.textures[1].height = 16;
    game.pageEntries = {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}};
    Pack::TextureGroup standard, levels;
    standard.name = "Default";
    standard.pages = {0};
    levels.name = "levels";
    levels.directory = "pages";
    levels.loadType = 1;
    levels.pages = {1};
    game.textureGroups = {standard, levels};
    game.embeddedImages = {{"zentrik_fallbacktexture", 0}};
    ASSERT_TRUE(Load(formtest::Write(game))) << Error();
    TextureLoadManager::Init();
    const int32_t page = g_pTextureIds[1];
    ASSERT_EQ(Texture_GetIfUsed(page)->texture, nullptr);
    ASSERT_EQ(TextureGroup_GetStatus(1), TEXGROUP_UNLOADED);

    SelectTexture(page);
    EXPECT_EQ(TextureLoadManager::GroupRequestCount(), 1);
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXGROUP_LOADING);
    // The 16 x 16 page is shown 256 wide in the fallback's red.
    MoveTo(0, 0);
    Frame();
    int32_t red = 0;
    for (const uint32_t p : Pixels()) red += (p & 0xffffff) == 0x0000ff;
    EXPECT_GT(red, 128 * 128);
    DebugOverlay_Flags = kOverlayShown;
    Frame();
    TextureLoadManager::Clear();
}

TEST_F(OverlayGame, TheMenuBarNamesTheGameByTheHeadersFileNameText) {
    const struct {
        const char* fileName;
        const char* shown;
    } rows[] = {{"saw_arena", "saw_arena"}, {"", "(null)"}};
    for (const auto& row : rows) {
        Pack::Game game;
        game.header.fileName = row.fileName;
        game.header.projectName = "Saws";
        ASSERT_TRUE(Load(formtest::Write(game))) << Error();
        EXPECT_STREQ(DebugOverlay_GameName(), row.shown) << row.fileName;
        DebugOverlay_Flags = kOverlayShown;
        Frame();  // the bar shows the loaded header's line
        Form_ForgetImage();
    }
}

TEST_F(OverlayFrame, BarsBeyondTwentyOpenAreDroppedAndEveryPopClosesTheInnermostRecordedBar) {
    DebugOverlay_BeginFrame();
    for (int32_t i = 0; i < 25; ++i) DebugOverlay_PushTimer(kBarUpdate, "Nested");
    EXPECT_EQ(g_TimingBars.count, 20);  // "Total" and 19 more open at once
    for (int32_t i = 0; i < 19; ++i) DebugOverlay_PopTimer();
    EXPECT_EQ(g_TimingBars.depth, 1);
    DebugOverlay_PopTimer();
    DebugOverlay_PopTimer();  // nothing open: ignored
    EXPECT_EQ(g_TimingBars.depth, 0);
    DebugOverlay_EndFrame();
}

// A memory-manager block holding the bytes (the overlay takes it).
void* Block(const std::string& bytes) {
    void* block = MemoryManager::Alloc(bytes.size(), __FILE__, __LINE__, false);
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// A one-glyph bitmap font: a font file, but not one the overlay can read.
const char kBitmapFont[] =
    "STARTFONT 2.1\nFONT -misc-tiny-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
    "18\n24\n42\n42\n7E\n42\n42\n00\nENDCHAR\nENDFONT\n";

TEST_F(OverlayFrame, FontDataTheOverlayCannotReadIsRefusedAndAFontIsMergedAtTheNextFrame) {
    DebugOverlay_Flags = kOverlayShown;
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::string face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(face.empty());
    // Each is refused with a console line and leaves the next frames whole.
    const struct {
        const char* what;
        std::string bytes;
        int32_t pixelSize;
    } refused[] = {
        {"not a font at all", "not a font at all", 8},
        {"size 0", face, 0},
        {"size below 0", face, -3},
        {"bitmap font", kBitmapFont, 13},
        {"tables past the end", face.substr(0, 256), 13},
    };
    for (const auto& r : refused) {
        DebugOverlay_LogClear();
        EXPECT_FALSE(DebugOverlay_AddFontGlyphs(Block(r.bytes), static_cast<int32_t>(r.bytes.size()), r.pixelSize, -1))
            << r.what;
        EXPECT_EQ(DebugOverlay_PendingFontRequests(), 0) << r.what;
        EXPECT_EQ(Count(LogText(), "dbg_add_font_glyphs: "), 1u) << r.what;
        Frame();
        Frame();
    }
    const int32_t fonts = ImGui::GetIO().Fonts->ConfigData.Size;
    ASSERT_TRUE(DebugOverlay_AddFontGlyphs(Block(face), static_cast<int32_t>(face.size()), 13, 0));
    EXPECT_EQ(DebugOverlay_PendingFontRequests(), 1);
    Frame();  // the pending library frame is rendered
    Frame();  // the next one applies the request
    EXPECT_EQ(DebugOverlay_PendingFontRequests(), 0);
    EXPECT_EQ(ImGui::GetIO().Fonts->ConfigData.Size, fonts + 1);
    EXPECT_TRUE(ImGui::GetIO().Fonts->ConfigData.back().MergeMode);
}

TEST(OverlayLog, AppendsTrimWholeLinesFromTheStart) {
    DebugOverlay_LogClear();
    auto text = [] {
        char* t = nullptr;
        int32_t n = 0;
        DebugOverlay_LogCopy(&t, &n);
        std::string s(t, static_cast<size_t>(n));
        MemoryManager::Free(t);
        return s;
    };
    // A 10240-byte log whose first line is 200 bytes and second ends at 450.
    std::string first(199, 'a'), second(249, 'b'), rest(10240 - 450 - 1, 'c');
    DebugOverlay_LogAppend((first + "\n" + second + "\n" + rest + "\n").c_str());
    EXPECT_EQ(text().size(), 10240u);
    DebugOverlay_LogAppend((std::string(299, 'd') + "\n").c_str());
    const std::string kept = text();
    EXPECT_EQ(kept.size(), 10240u + 300 - 450);
    EXPECT_EQ(kept[0], 'c');

    // Terminators: "\r\n" and "\n\r" end one line each, "\n\n" two.
    const struct {
        const char* lines;
        size_t dropped;
    } cases[] = {{"x\r\ny", 3}, {"x\n\ry", 3}, {"x\n\ny", 2}};
    for (const auto& c : cases) {
        DebugOverlay_LogClear();
        DebugOverlay_LogAppend(c.lines);
        DebugOverlay_LogAppend(std::string(10237, 'z').c_str());  // one byte too many
        EXPECT_EQ(text().size(), 10241 - c.dropped) << c.lines;
    }
    // No terminator past the excess: the text stays long until one comes.
    DebugOverlay_LogClear();
    DebugOverlay_LogAppend(std::string(10300, 'q').c_str());
    EXPECT_EQ(text().size(), 10300u);
    DebugOverlay_LogAppend("\nend");
    EXPECT_EQ(text(), "end");
    DebugOverlay_LogClear();
}

TEST(OverlayDebugText, WidthsTabsAndCharactersOutsideTheTable) {
    const int32_t space = g_DebugFontGlyphs[0][2];
    const int32_t a = g_DebugFontGlyphs['a' - kDebugFontFirst][2];
    EXPECT_EQ(DebugText_Width("aa"), 2 * a);
    EXPECT_EQ(DebugText_Width("aaaa", 1), a);
    // Below 32 (not tab) and above 136 advance by the space and draw nothing.
    EXPECT_EQ(DebugText_Width("\x01\xc8"), 2 * space);
    EXPECT_FLOAT_EQ(DebugText_LineHeight(), 15.0f);
}

TEST_F(OverlayFrame, ATabMovesTheNextCharacterToTheNextMultipleOf64Pixels) {
    DebugText_BeginDraw();
    const int32_t width = DebugText_Draw(0xffffffffu, "a\tb", kDebugTextNoLimit, 10, 10, 1, 1);
    DebugText_EndDraw();
    EXPECT_EQ(width, 64 + g_DebugFontGlyphs['b' - kDebugFontFirst][2]);
}

// A view made hidden leaves the next window where it would be, and takes its
// own position and size when it is first shown.
TEST_F(OverlayFrame, AHiddenViewIsPlacedWhenFirstShownAndLeavesTheNextWindowAlone) {
    const auto pair = [](ImVec2 v) { return std::pair{v.x, v.y}; };
    DebugView* hidden = DebugViews_AddView("placed later", false, 10, 10, 300, 200);
    DebugViews_AddView("beside it", true, -1, -1, 500, 400);
    DebugOverlay_Flags = kOverlayShown | kOverlayDebugView;
    Frame();
    ImGuiWindow* beside = Window("beside it");
    ASSERT_NE(beside, nullptr);
    EXPECT_NE(pair(beside->Pos), std::pair(10.0f, 10.0f));
    EXPECT_EQ(pair(beside->Size), std::pair(500.0f, 400.0f));
    hidden->visible = true;
    Frame();
    ImGuiWindow* placed = Window("placed later");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(pair(placed->Pos), std::pair(10.0f, 10.0f));
    EXPECT_EQ(pair(placed->Size), std::pair(300.0f, 200.0f));
    DebugViews_Clear();
}

TEST(TextureView, ImageWidthAndMagnifier) {
    const struct {
        float content;
        int32_t width;
    } widths[] = {{480, 256}, {512, 256}, {513, 512}};
    for (const auto& c : widths) EXPECT_EQ(TextureView_ImageWidth(c.content), c.width) << c.content;
    const struct {
        int32_t zoom;
        float mouseX;
        float region, cornerX;
        int32_t tooltip;
    } zooms[] = {{3, 100, 16, 92, 256}, {1, 100, 64, 68, 128}, {1, 250, 64, 192, 128}};  // the last stops at the edge
    for (const auto& z : zooms) {
        float region = 0, x = 0, y = 0;
        int32_t tooltip = 0;
        TextureView_Magnifier(z.zoom, z.mouseX, 0, 256, 128, &region, &x, &y, &tooltip);
        EXPECT_FLOAT_EQ(region, z.region) << z.zoom;
        EXPECT_FLOAT_EQ(x, z.cornerX) << z.mouseX;
        EXPECT_FLOAT_EQ(y, 0.0f);
        EXPECT_EQ(tooltip, z.tooltip);
    }
}

}  // namespace
