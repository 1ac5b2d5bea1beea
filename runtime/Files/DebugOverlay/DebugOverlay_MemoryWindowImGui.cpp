// The Memory window: memory in use and pooled, the collector's latest
// figures, rolling graphs of both, and buttons for a full collection and for
// switching automatic collection. Sampling happens at every draw, collapsed
// or not.
#include "Debug/Debug_Memory.h"
#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_Internal.h"
#include "DebugOverlay/DebugOverlay_PlotImGui.h"

#include "Code/VM_ExecGC.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

constexpr size_t kHistoryCapacity = 1000;
constexpr double kMegabyte = 1048576.0;

// Appends one pair of samples. Only the size of a decides the eviction, so both vectors must be
// filled in step. At 999 entries the oldest pair goes first, so the length settles at 999, inside
// the 1000 reserved by the constructor, and no push reallocates.
template <typename T>
void Sample(std::vector<T>& a, std::vector<T>& b, T va, T vb) {
    if (a.size() >= kHistoryCapacity - 1) {
        a.erase(a.begin());
        b.erase(b.begin());
    }
    a.push_back(va);
    b.push_back(vb);
}

// Tells SeriesPoint how to read an untyped array: integers selects int32_t, otherwise double, so
// the flag must match what values points to. It owns nothing.
struct SeriesData {
    const void* values;
    bool integers;
    int32_t origin;
};

// The x value is the index within the history shifted by origin, so with origin 500 the 999
// samples land on 500 to 1498.
ImVec2 SeriesPoint(int32_t i, const void* data) {
    const auto* s = static_cast<const SeriesData*>(data);
    const float y = s->integers ? static_cast<float>(static_cast<const int32_t*>(s->values)[i])
                                : static_cast<float>(static_cast<const double*>(s->values)[i]);
    return ImVec2(static_cast<float>(s->origin + i), y);
}

class MemoryWindow final : public DebugWindow {
public:
    MemoryWindow() : DebugWindow("Memory", kOverlayWindowMemory) {
        allocated.reserve(kHistoryCapacity);
        freeMemory.reserve(kHistoryCapacity);
        touched.reserve(kHistoryCapacity);
        collected.reserve(kHistoryCapacity);
    }
    void Draw() override;

private:
    void Graph(const char* id, const char* yLabel, const char* a, const SeriesData& da, int32_t na, const char* b,
               const SeriesData& db, int32_t nb);

    std::vector<double> allocated, freeMemory;
    std::vector<int32_t> touched, collected;
    int32_t drawCount = 0;
};

// The SeriesData arguments may be temporaries, because Line reads all points through the getter
// before it returns. The x range comes from da alone, so both series must carry the same origin.
void MemoryWindow::Graph(const char* id, const char* yLabel, const char* a, const SeriesData& da, int32_t na,
                         const char* b, const SeriesData& db, int32_t nb) {
    OverlayPlot::Axis x, y;
    x.label = "frames";
    x.min = da.origin;
    x.max = da.origin + 1000.0;
    y.label = yLabel;
    y.fit = true;
    // A false result means no plot was started, so End must not follow.
    if (!OverlayPlot::Begin(id, ImVec2(-1.0f, 200.0f), x, y)) return;
    OverlayPlot::Line(a, SeriesPoint, &da, na);
    OverlayPlot::Line(b, SeriesPoint, &db, nb);
    OverlayPlot::End();
}

// Declared apart from its definition because GCC accepts the format attribute, which checks the
// arguments against the format string, only on a declaration.
void Row(const char* label, const char* format, ...) IM_FMTARGS(2);
void Row(const char* label, const char* format, ...) {
    ImGui::TextUnformatted(label);
    ImGui::NextColumn();
    va_list args;
    va_start(args, format);
    ImGui::TextV(format, args);
    va_end(args);
    // The second step wraps to the first column of the next row, so each call needs a two-column
    // layout and leaves it ready for another call.
    ImGui::NextColumn();
}

void MemoryWindow::Draw() {
    int64_t used = 0, pooled = 0, peak = 0;
    Debug_GetMemoryStats(&used, &pooled, &peak);
    Sample(allocated, freeMemory, static_cast<double>(used) / kMegabyte, static_cast<double>(pooled) / kMegabyte);
    const GCCollectState& gc = g_GCCollect;
    // The range test guards the index into g_GCGenerations. In a frame without a collection both
    // counts are sampled as zero, so collections stand out as spikes in the graph.
    const bool valid = gc.m_lastGeneration >= 0 && gc.m_lastGeneration < 5 && gc.m_collectedThisFrame;
    const int32_t nowTouched = valid ? g_GCGenerations[gc.m_lastGeneration].m_lastMarked : 0;
    const int32_t nowCollected = valid ? g_GCGenerations[gc.m_lastGeneration].m_lastFreed : 0;
    Sample(touched, collected, nowTouched, nowCollected);

    ImGui::SetNextWindowSize(ImVec2(500.0f, 400.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Memory", &open)) {
        ImGui::Columns(1, nullptr, true);
        if (ImGui::CollapsingHeader("Memory##header", ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::Columns(2, nullptr, true);
            Row("Allocated memory", "%lld (0x%08llx) bytes %.2fMB", static_cast<long long>(used),
                static_cast<unsigned long long>(used), static_cast<double>(used) / kMegabyte);
            Row("Free memory", "%lld (0x%08llx) bytes %.2fMB", static_cast<long long>(pooled),
                static_cast<unsigned long long>(pooled), static_cast<double>(pooled) / kMegabyte);
            // Back to one column, so that the graph spans the whole window width.
            ImGui::Columns(1);
            // Keeps the axis still for the first draws, then slides it: drawCount 400 gives origin
            // 0, drawCount 1500 gives origin 500 and an axis of 500 to 1500.
            const int32_t origin = std::max(drawCount - 1000, 0);
            Graph("Memory Graph", "MB", "alloc", {allocated.data(), false, origin}, static_cast<int32_t>(allocated.size()),
                  "free", {freeMemory.data(), false, origin}, static_cast<int32_t>(freeMemory.size()));
        }
        if (ImGui::CollapsingHeader("Garbage Collector##header", ImGuiTreeNodeFlags_DefaultOpen)) {
            if (ImGui::Button("Force Collection")) {
                // This only leaves a request in the shared collector state; nothing is collected
                // here. Generation 4 is the highest one counted below.
                g_GCCollect.m_requested = true;
                g_GCCollect.m_nextGeneration = 4;
            }
            ImGui::SameLine();
            if (ImGui::Button("Toggle GC")) g_GCCollect.m_automatic = !g_GCCollect.m_automatic;
            ImGui::Columns(2, nullptr, true);
            // gc refers to the global itself, so a click on the toggle above already shows in this
            // row.
            Row("GC Enabled", "%s", gc.m_automatic ? "true" : "false");
            Row("Objects Touched", "%d", nowTouched);
            Row("Objects Collected", "%d", nowCollected);
            Row("Traversal Time", "%lld",
                static_cast<long long>(valid ? g_GCGenerations[gc.m_lastGeneration].m_timeSpent : 0));
            Row("Collection Time", "%d", GC_GetThreadBatchTime());
            Row("GC Frame", "%d", gc.m_tick);
            Row("Generation Collected", "%d", gc.m_lastGeneration);
            int32_t perGeneration[5] = {};
            // Walks the object table at each draw while this header is open, so the cost grows
            // with m_top. Empty slots and generations outside 0 to 4 are left out, which keeps the
            // index inside perGeneration.
            for (int32_t h = 0; h < g_GCObjectTable.m_top && h < g_GCObjectTable.m_capacity; ++h) {
                const CObjectBase* object = g_GCObjectTable.m_slots[h];
                if (object != nullptr && object->m_generation >= 0 && object->m_generation <= 4)
                    ++perGeneration[object->m_generation];
            }
            for (int32_t g = 0; g < 5; ++g) {
                char label[32];
                std::snprintf(label, sizeof label, "Generation %d", g);
                Row(label, "%d", perGeneration[g]);
            }
            ImGui::Columns(1);
            const int32_t gcOrigin = std::max(drawCount - 1000, 0);
            Graph("GC graph", "num objects", "touched", {touched.data(), true, gcOrigin},
                  static_cast<int32_t>(touched.size()), "collected", {collected.data(), true, gcOrigin},
                  static_cast<int32_t>(collected.size()));
        }
    }
    RecordCollapsed();
    // ImGui requires End even when Begin returned false, so it stands outside the condition.
    ImGui::End();
    ++drawCount;
}

}  // namespace

// The new window is not kept here, so its lifetime is up to the receiver.
DebugWindow* DebugOverlay_NewMemoryWindow() { return new MemoryWindow(); }
