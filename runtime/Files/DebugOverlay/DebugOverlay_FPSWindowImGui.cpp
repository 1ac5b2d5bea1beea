// The FPS window: the frame's texture swaps, vertex batches and frame rate in
// its title, a graph of the frame's timing bars drawn into the title bar, and
// a scrolling plot of the frame time (optionally one stacked line per bar).
#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_Internal.h"
#include "DebugOverlay/DebugOverlay_PlotImGui.h"

#include <imgui_internal.h>

#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Base/GameFile.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Each Draw past the start-up skip takes one sample from g_TimingBars into the rings and then
// draws the title, the title-bar graph and the plot from the same bars. Bar 0 is the frame's total
// and the later bars are its phases, so loops over phases start at 1. The clock advances only when
// a sample is taken: a closed window records nothing and leaves no gap in the plot, while a
// collapsed one goes on recording.
constexpr int32_t kHistoryCapacity = 2000;

// A ring of points: appended until full, then the oldest is overwritten.
struct PlotHistory {
    // Index of the oldest point: 0 while the ring fills, afterwards the slot to be overwritten
    // next.
    int32_t offset = 0;
    std::vector<ImVec2> points;
    PlotHistory() { points.reserve(kHistoryCapacity); }
    void Add(float x, float y) {
        if (static_cast<int32_t>(points.size()) < kHistoryCapacity) {
            points.push_back(ImVec2(x, y));
        } else {
            points[static_cast<size_t>(offset)] = ImVec2(x, y);
            // Slot 1999 is followed by slot 0.
            offset = (offset + 1) % kHistoryCapacity;
        }
    }
};

// Bar times are in microseconds: a length of 16667 gives 0.016667 seconds.
float Seconds(const TimingBar& bar) { return static_cast<float>(bar.end - bar.start) / 1000000.0f; }

class FPSWindow final : public DebugWindow {
public:
    FPSWindow() : DebugWindow("FPS", kOverlayWindowFPS) {}
    void Draw() override;

private:
    void Sample();
    void DrawTitleGraph();

    std::vector<PlotHistory> histories;
    int32_t historyBarCount = 0;
    // Top of the plot in seconds; Sample only ever raises it.
    double yMaximum = 0.0;
    float clock = 0.0f;
    float historyLength = 10.0f;
    bool stacked = false;
    // Calls of Draw still to be passed over, with neither a sample nor a window.
    int32_t startupSkip = 5;
    int32_t colourMap = -1;
};

void FPSWindow::Sample() {
    const TimingState& t = g_TimingBars;
    const int32_t n = t.count;
    // A ring belongs to a bar's position, so a changed number of bars would mix the points of
    // different bars; all rings start afresh.
    if (histories.empty() || n != historyBarCount) {
        histories.assign(static_cast<size_t>(n), PlotHistory());
        historyBarCount = n;
    }
    // Done once, from the bars of the first sampled frame. Five bars give white, the colours of
    // bars 1 to 3, white; fewer than three give two whites.
    if (colourMap == -1) {
        // White for the frame time, the bars' own colours between.
        ImU32 colours[kMaxTimingBars];
        int32_t count = 2;
        colours[0] = colours[1] = 0xffffffffu;
        if (n >= 3) {
            for (int32_t i = 1; i <= n - 2; ++i) colours[i] = t.bars[i].colour;
            colours[n - 1] = 0xffffffffu;
            count = n;
        }
        colourMap = OverlayPlot::RegisterColourMap("FPS", colours, count);
    }
    clock += ImGui::GetIO().DeltaTime;
    if (n == 0) return;
    histories[0].Add(clock, Seconds(t.bars[0]));
    float s = 0.0f;
    // Running sums make the lines stack: bars of 2, 3 and 1 ms are plotted at 2, 5 and 6 ms.
    for (int32_t i = 1; i < n; ++i) {
        s += Seconds(t.bars[i]);
        histories[static_cast<size_t>(i)].Add(clock, s);
    }
    // The scale is the power of ten at or above the sum: 0.004 s gives 0.01 and 0.02 s gives 0.1.
    // Sums of 1/30 s or more are passed over, so one long frame does not flatten the plot. The
    // test for zero keeps log10 off an empty sum.
    if (n < 2 || s < 1.0f / 30.0f) {
        const double f = s > 0.0f ? std::pow(10.0, std::ceil(std::log10(static_cast<double>(s)))) : 0.0;
        if (yMaximum < f) yMaximum = f;
    }
}

void FPSWindow::DrawTitleGraph() {
    const TimingState& t = g_TimingBars;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* list = window->DrawList;
    // Passing false replaces the current clip area instead of narrowing it, which lets the graph
    // reach the title bar.
    list->PushClipRect(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y), false);
    const char* title = window->Name;
    // Rounded to a multiple of 50 beyond the text, so both 100 and 130 pixels give 150 and small
    // changes in the figures seldom shift the graph.
    const float w = static_cast<float>((static_cast<int32_t>(ImGui::CalcTextSize(title).x) + 50) / 50 * 50);
    const float left = static_cast<float>(static_cast<int32_t>(window->Pos.x + w));
    const float width = static_cast<float>(static_cast<int32_t>(window->Size.x - 92.0f - w));
    const float top = window->Pos.y + ImGui::GetStyle().FramePadding.y;
    const float height = static_cast<float>(static_cast<int32_t>(ImGui::GetTextLineHeight()));
    for (int32_t i = 1; i < t.count; ++i) {
        const TimingBar& bar = t.bars[i];
        const float x0 = left + static_cast<float>(bar.start - t.frameStart) / kTimingGraphScale * width;
        const float x1 = left + static_cast<float>(bar.end - t.frameStart) / kTimingGraphScale * width;
        list->AddRectFilled(ImVec2(x0, top), ImVec2(x1, top + height), bar.colour);
    }
    // Each quarter of the graph stands for 66666.664 / 4, about 16667 microseconds, or one frame
    // at 60 a second.
    const int32_t quarter = static_cast<int32_t>(width) / 4;
    for (int32_t k = 0; k <= 4; ++k) {
        const float x = left + static_cast<float>(k * quarter);
        list->AddLine(ImVec2(x, top), ImVec2(x, top + height), 0xffffffffu, 1.0f);
    }
    list->PopClipRect();
}

void FPSWindow::Draw() {
    if (startupSkip > 0) {
        --startupSkip;
        return;
    }
    Sample();
    ImGui::SetNextWindowSize(ImVec2(0.8f * static_cast<float>(DisplayWidth), 0.0f), ImGuiCond_FirstUseEver);
    char title[256];
    // Only the part from ### on identifies the window, so the changing figures do not make a new
    // one each frame. The rate is an earlier frame's, since fps_real is updated after the windows
    // are drawn.
    std::snprintf(title, sizeof title, "FPS - tswaps=%d, vbatches=%d, %dfps###%s", g_TextureSwitchCount,
                  g_VertexBatchCount, static_cast<int32_t>(fps_real), name);
    const bool visible = ImGui::Begin(title, &open);
    // This and the title graph need the window current, so they come after Begin and before End,
    // and outside the visible test because a collapsed window keeps its title bar.
    RecordCollapsed();
    DrawTitleGraph();
    if (visible) {
        ImGui::BeginGroup();
        ImGui::Checkbox("Stacked", &stacked);
        ImGui::SameLine();
        ImGui::TextUnformatted("       ");
        ImGui::SameLine();
        // At 60 frames a second 2000 points cover 33 seconds, more than the longest setting; at
        // 120 they cover about 17.
        ImGui::SliderFloat("History", &historyLength, 1.0f, 30.0f, "%.1f s");
        ImGui::EndGroup();
        const ImU32 background = ImGui::GetColorU32(ImVec4(0.2f, 0.2f, 0.2f, DebugOverlay_Alpha));
        OverlayPlot::PushBackground(background, background);
        OverlayPlot::Axis x, y;
        x.min = clock - historyLength;
        x.max = clock;
        y.min = 0.0;
        y.max = yMaximum;
        if (OverlayPlot::Begin("##Scrolling", ImVec2(-1.0f, 200.0f), x, y)) {
            if (stacked) {
                OverlayPlot::PushColourMap(colourMap);
                // Sample has just matched historyBarCount to the frame's bar count, so index i is
                // valid in both arrays.
                for (int32_t i = 1; i < historyBarCount; ++i) {
                    const PlotHistory& h = histories[static_cast<size_t>(i)];
                    OverlayPlot::LineRing(g_TimingBars.bars[i].name, h.points.data(),
                                          static_cast<int32_t>(h.points.size()), h.offset);
                }
                OverlayPlot::PopColourMap();
            }
            if (!histories.empty()) {
                const PlotHistory& h = histories[0];
                OverlayPlot::LineRing("FrameTime", h.points.data(), static_cast<int32_t>(h.points.size()), h.offset);
            }
            OverlayPlot::End();
        }
        OverlayPlot::PopBackground();
    }
    ImGui::End();
}

}  // namespace

DebugWindow* DebugOverlay_NewFPSWindow() { return new FPSWindow(); }
