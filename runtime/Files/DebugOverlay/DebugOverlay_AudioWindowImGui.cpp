// The Audio window: one waveform plot per recent mixer output buffer (one
// line per channel) and a table of the sound sources coloured by state.
#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_Internal.h"
#include "DebugOverlay/DebugOverlay_PlotImGui.h"

#include "Sound/Audio_Interface.h"
#include "qbal/qbal_Internal.h"
#include "qbal/qbal_System.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

namespace {

// The range every plotted sample widens; it starts inverted and never narrows.
struct PlotRange {
    // The bounds outlive a frame: MixerSample moves them, and Draw reads them as the y axis of the
    // plots that follow.
    float lower = FLT_MAX;
    float upper = FLT_MIN;
    // Which channel MixerSample reads. Draw sets it before each Line call, because the sampling
    // callback gets just an index and the record.
    int32_t channel = 0;
};
PlotRange s_range;

// Samples are interleaved, so sample i of a channel sits i whole frames in, plus the channel's
// place in the frame. With 2 bytes per sample, 2 channels, channel 1 and i = 3, the offset is 2 *
// (1 + 3 * 2) = 14.
ImVec2 MixerSample(int32_t i, const void* data) {
    const auto* record = static_cast<const qbal::OutputCopy*>(data);
    const int32_t b = record->bytesPerSample, n = record->channels;
    const int64_t offset = static_cast<int64_t>(b) * (s_range.channel + static_cast<int64_t>(i) * n);
    float y = 0.0f;
    // A sample that would end past the copied bytes is plotted as 0 instead of being read.
    if (offset >= 0 && offset + b <= static_cast<int64_t>(record->samples.size())) {
        const uint8_t* bytes = record->samples.data() + offset;
        // Four-byte samples are taken as floats unchanged. A width other than 4 or 2 leaves y at
        // 0.
        if (b == 4) {
            std::memcpy(&y, bytes, 4);
        } else if (b == 2) {
            int16_t v;
            std::memcpy(&v, bytes, 2);
            // Scales 16-bit samples to -1..1: -32768 becomes -1.0 and 16384 becomes 0.5.
            y = static_cast<float>(v) / 32768.0f;
        }
    }
    if (y < s_range.lower) s_range.lower = y;
    if (y > s_range.upper) s_range.upper = y;
    return ImVec2(static_cast<float>(i), y);
}

class ZKAudioWindow final : public DebugWindow {
public:
    ZKAudioWindow() : DebugWindow("Audio", kOverlayWindowAudio) {}
    void Draw() override;
};

void ZKAudioWindow::Draw() {
    ImGui::SetNextWindowSize(ImVec2(500.0f, 400.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Audio", &open)) {
        ImGui::BeginChild("##Audio", ImVec2(0.0f, 0.0f), false);
        // A copy: the mixer's thread may run a pass while the window draws.
        const std::vector<qbal::OutputCopy> records = qbal::OutputHistory_Snapshot();
        for (int32_t i = 0; i < static_cast<int32_t>(records.size()); ++i) {
            const qbal::OutputCopy& record = records[static_cast<size_t>(i)];
            // A skipped record still uses up its number, so the labels of the other plots follow
            // their place in the history.
            if (record.samples.empty() || record.channels <= 0) continue;
            char label[32];
            std::snprintf(label, sizeof label, "mix%d", i);
            if (!ImGui::CollapsingHeader(label, ImGuiTreeNodeFlags_DefaultOpen)) continue;
            // ImGui hides the text after "##" but still uses it as the identity, so the plot
            // differs from its header and from the other plots.
            std::snprintf(label, sizeof label, "##mix%d", i);
            OverlayPlot::Axis x, y;
            x.fit = true;
            // The axis is fixed before this plot's lines are sampled, so it shows the range
            // gathered so far; a new peak widens the plots begun after it.
            y.min = s_range.lower;
            y.max = s_range.upper;
            // End is called only for a plot whose Begin returned true.
            if (!OverlayPlot::Begin(label, ImVec2(-1.0f, 200.0f), x, y)) continue;
            for (int32_t c = 0; c < record.channels; ++c) {
                s_range.channel = c;
                char name[16];
                std::snprintf(name, sizeof name, "ch%d", c);
                OverlayPlot::Line(name, MixerSample, &record, record.frames);
            }
            OverlayPlot::End();
        }
        if (ImGui::BeginTable("##AudioTable", 8)) {
            ImGui::TableSetupColumn("source", ImGuiTableColumnFlags_WidthFixed, 50.0f);
            ImGui::TableSetupColumn("buffer", ImGuiTableColumnFlags_WidthFixed, 50.0f);
            ImGui::TableSetupColumn("numProcessed", ImGuiTableColumnFlags_WidthFixed, 50.0f);
            ImGui::TableSetupColumn("numQueued", ImGuiTableColumnFlags_WidthFixed, 50.0f);
            ImGui::TableSetupColumn("gain", ImGuiTableColumnFlags_WidthFixed, 50.0f);
            ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed);
            ImGui::TableSetupColumn("pos", ImGuiTableColumnFlags_WidthFixed, 100.0f);
            ImGui::TableHeadersRow();
            for (const qbal::SourceDebugInfo& s : Audio_GetSourceDebugInfo()) {
                static const ImVec4 kStateColours[4] = {
                    {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 0, 1}, {1, 0, 0, 1}};  // playing, paused, stopped
                // Keeps the index inside kStateColours and leaves out sources in any other state.
                if (s.state < 1 || s.state > 3) continue;
                const ImVec4& colour = kStateColours[s.state];
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextColored(colour, "%d", static_cast<int32_t>(s.sourceId));
                ImGui::TableNextColumn();
                ImGui::TextColored(colour, "%d", s.bufferId);
                ImGui::TableNextColumn();
                ImGui::TextColored(colour, "%d", s.buffersProcessed);
                ImGui::TableNextColumn();
                ImGui::TextColored(colour, "%d", s.buffersQueued);
                ImGui::TableNextColumn();
                ImGui::TextColored(colour, "%d", s.gain);
                ImGui::TableNextColumn();
                ImGui::TextColored(colour, "%-10s", s.bufferName.empty() ? "none" : s.bufferName.c_str());
                ImGui::TableNextColumn();
                ImGui::TextColored(colour, "%08x", s.position);
                // Steps into the eighth column, which has no heading and stays blank.
                ImGui::TableNextColumn();
            }
            ImGui::EndTable();
        }
        ImGui::EndChild();
    }
    RecordCollapsed();
    // ImGui needs End after each Begin, even one that returned false, so this stays outside the
    // if.
    ImGui::End();
}

}  // namespace

DebugWindow* DebugOverlay_NewAudioWindow() { return new ZKAudioWindow(); }
