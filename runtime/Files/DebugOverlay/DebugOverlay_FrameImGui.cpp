// The overlay's frame: the timing bars the frame's phases open and close,
// the frame statistics (fps_real, frameCount), the window base and the
// window list, the main menu bar with its Debug, Views and System menus and
// the version text, and the debug texts drawn over the frame.
//
// Sections: timing bars; windows; start-up; the frame; the menu bar.
#include "Debug/Debug_Overlay.h"
#include "Debug/ImGuiAdapter.h"
#include "DebugOverlay/DebugOverlay_Internal.h"

#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Option/Option_Main.h"
#include "Base/GameFile.h"
#include "Sound/Audio_Interface.h"
#include "Sprite/Sprite_TextureGroup.h"
#include "Timing.h"

#include <algorithm>
#include <cstring>

TimingState g_TimingBars;
FrameStats g_FrameStats;
int32_t frameCount = 0;
float fps_real = 0.0f;

// ---------------------------------------------------------------------------
// Timing bars

void DebugOverlay_PushTimer(uint32_t colour, const char* name) {
    TimingState& t = g_TimingBars;
    if (!t.frameBegun) {
        DebugOverlay_BeginFrame();
        t.beforeScene = true;
    }
    // Bars past 1024 in a frame, or past 20 open at once, are dropped; their
    // pops still close the innermost recorded bar.
    if (t.count >= kMaxTimingBars || t.depth >= kMaxOpenBars) return;
    TimingBar& bar = t.bars[t.count++];
    t.open[t.depth++] = &bar;
    bar.start = Timing_Time();
    bar.colour = colour;
    bar.name = name;
}

void DebugOverlay_PopTimer() {
    TimingState& t = g_TimingBars;
    if (t.depth == 0) return;
    t.open[--t.depth]->end = Timing_Time();
}

// ---------------------------------------------------------------------------
// Windows

namespace {
DebugWindow* s_firstWindow = nullptr;

uint32_t WindowBits(uint32_t bit) { return bit & ~kOverlayShown; }
}  // namespace

DebugWindow::DebugWindow(const char* windowName, uint32_t windowBit) : name(windowName), bit(windowBit) {}

void DebugWindow::SyncFromFlags() {
    if (bit != 0) open = (WindowBits(bit) & DebugOverlay_Flags) != 0;
}

void DebugWindow::Prepare() {
    ImGui::SetNextWindowCollapsed((WindowBits(bit) & DebugOverlay_CollapsedFlags) != 0, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(DebugOverlay_Alpha);
}

void DebugWindow::RecordCollapsed() {
    if (ImGui::IsWindowCollapsed()) DebugOverlay_CollapsedFlags |= WindowBits(bit);
    else DebugOverlay_CollapsedFlags &= ~WindowBits(bit);
}

void DebugWindow::SyncToFlags() {
    if (bit == 0) return;
    if (open) DebugOverlay_Flags |= WindowBits(bit);
    else DebugOverlay_Flags &= ~WindowBits(bit);
}

DebugWindow* DebugOverlay_FirstWindow() { return s_firstWindow; }

DebugWindow* DebugOverlay_FindWindow(const char* name) {
    for (DebugWindow* w = s_firstWindow; w != nullptr; w = w->next)
        if (std::strcmp(w->name, name) == 0) return w;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Start-up

void DebugOverlay_Init() {
    TimingState& t = g_TimingBars;
    t.depth = 0;
    t.frameBegun = false;
    DebugText_CreateTexture();
    DebugOverlay_InitLibrary();
    if (s_firstWindow != nullptr) return;
    // Created once and never destroyed, chained in menu order.
    DebugWindow* windows[] = {DebugOverlay_NewFPSWindow(),    DebugOverlay_NewLogWindow(),
                              DebugOverlay_NewAudioWindow(),  DebugOverlay_NewMemoryWindow(),
                              DebugOverlay_NewTextureView(),  DebugOverlay_NewDebugViewWindow()};
    for (int32_t i = 5; i >= 0; --i) {
        windows[i]->next = s_firstWindow;
        s_firstWindow = windows[i];
    }
}

// ---------------------------------------------------------------------------
// The frame

namespace {

void DrawMenuBar();

}  // namespace

void DebugOverlay_BeginFrame() {
    TimingState& t = g_TimingBars;
    g_TextureSwitchCount = 0;
    Graphics::SettleTargetWrites();  // before the batch count restarts
    g_VertexBatchCount = 0;
    if (t.frameBegun && t.beforeScene) {
        // The scene starts after bars of the main loop (the wait): they stay,
        // drawn from the graph's origin, and "Total" times the scene alone.
        t.beforeScene = false;
        t.depth = 1;
        t.open[0] = &t.bars[0];
        t.bars[0].start = Timing_Time();
        return;
    }
    t.depth = 0;
    t.frameBegun = true;
    t.beforeScene = false;
    t.frameStart = Timing_Time();
    t.count = 0;
    DebugOverlay_BeginLibraryFrame();
    DebugOverlay_PushTimer(kBarTotal, "Total");
}

void DebugOverlay_EndFrame() {
    TimingState& t = g_TimingBars;
    if (!t.frameBegun) DebugOverlay_BeginFrame();
    if (t.depth > 0) t.open[t.depth - 1]->end = Timing_Time();
    t.depth = 0;

    // A frame of no measured length (the fixed clock) leaves the rates and
    // fps_real as they were.
    const int64_t d = t.bars[0].end - t.bars[0].start;
    if (frameCount > 100 && d > 0) {
        const int64_t sample = d + g_Graphics.presentTime;
        const int32_t rate = static_cast<int32_t>(1000000.0 / static_cast<double>(sample));
        if (rate < g_FrameStats.minimumRate) g_FrameStats.minimumRate = rate;
        if (rate > g_FrameStats.maximumRate) g_FrameStats.maximumRate = rate;
        g_FrameStats.averageRate = (g_FrameStats.averageRate + rate) / 2;
    }
    ++frameCount;

    const bool shown = DebugOverlay_IsOpen();
    if (DebugOverlay_LibraryFramePending() && (shown || DebugOverlay_HasClients())) {
        ImGui::GetIO().DisplayFramebufferScale = ImVec2(DebugOverlay_Scale, DebugOverlay_Scale);
        if (shown) {
            for (DebugWindow* w = s_firstWindow; w != nullptr; w = w->next) w->SyncFromFlags();
            DrawMenuBar();
            for (DebugWindow* w = s_firstWindow; w != nullptr; w = w->next) {
                if (!w->open) continue;
                w->Prepare();
                w->Draw();
                w->AfterDraw();
            }
        }
        DebugOverlay_DrawClients();
        DebugOverlay_RenderLibraryFrame();
        if (shown)
            for (DebugWindow* w = s_firstWindow; w != nullptr; w = w->next) w->SyncToFlags();
    }

    DebugText_BeginDraw();
    if (d > 0) fps_real = 1000000.0f / static_cast<float>(d);
    if (DebugOverlay_Flags & kOverlayAudioSyncText) Audio_DrawSyncDebug();
    if (DebugOverlay_Flags & kOverlayTextureGroupText) TextureGroup_DrawInfo();
    DebugText_EndDraw();
    t.frameBegun = false;
    t.beforeScene = false;
}

// ---------------------------------------------------------------------------
// The menu bar

const char* DebugOverlay_GameName() {
    // The header's file-name text; an empty one prints as a null text does.
    return g_pGameFileName != nullptr && g_pGameFileName[0] != '\0' ? g_pGameFileName : "(null)";
}

namespace {

struct MenuSetting {
    const char* label;
    float value;
};

// Items checked when the setting equals their value (the first also when it
// is below); evaluated in order, so a click changes the marks below it in
// the same frame.
void SettingMenu(const char* title, const MenuSetting* items, int32_t count, float* setting) {
    if (!ImGui::BeginMenu(title)) return;
    for (int32_t i = 0; i < count; ++i) {
        const bool checked = i == 0 ? *setting <= items[i].value : *setting == items[i].value;
        if (ImGui::MenuItem(items[i].label, nullptr, checked)) *setting = items[i].value;
    }
    ImGui::EndMenu();
}

void DrawMenuBar() {
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu("Debug")) {
        for (DebugWindow* w = s_firstWindow; w != nullptr; w = w->next) ImGui::MenuItem(w->name, nullptr, &w->open);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Views")) {
        for (int32_t i = 0; i < DebugViews_Count(); ++i) ImGui::MenuItem(DebugViews_Name(i), nullptr, DebugViews_Visible(i));
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("System")) {
        static const MenuSetting kScales[] = {{"x0.5", 0.5f}, {"x1", 1.0f}, {"x2", 2.0f}, {"x3", 3.0f}, {"x4", 4.0f}};
        static const MenuSetting kAlphas[] = {{"0.5", 0.5f}, {"0.8", 0.8f}, {"1.0", 1.0f}};
        SettingMenu("Scale", kScales, 5, &DebugOverlay_Scale);
        SettingMenu("Alpha", kAlphas, 3, &DebugOverlay_Alpha);
        ImGui::EndMenu();
    }
    // 400 pixels from the right, but never over the menus of a narrow window.
    const float menusEnd = ImGui::GetCursorPosX();
    ImGui::SameLine(std::max(ImGui::GetWindowWidth() - 400.0f, menusEnd));
    ImGui::Text("Zentrik v%d.%d.%d.%d", 2024, 0, 0, 32908);
    if (g_GEN8Loaded) {
        ImGui::SameLine();
        ImGui::Text(" - v%d.%d.%d.%d %s", g_VersionMajor, g_VersionMinor, g_VersionRevision, g_VersionBuild,
                    DebugOverlay_GameName());
    }
    ImGui::EndMainMenuBar();
}

}  // namespace
