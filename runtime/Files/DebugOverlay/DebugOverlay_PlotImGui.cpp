// The overlay's line-plot widget (see the header).
#include "DebugOverlay/DebugOverlay_PlotImGui.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace OverlayPlot {

namespace {

// Slots are reused from plot to plot: NewSeries overwrites the name and colour and clears the
// points, whose allocation remains.
struct Series {
    std::string name;  // copied: callers may pass a buffer they reuse
    ImU32 colour;
    std::vector<ImVec2> points;  // scratch kept between frames
};

struct ColourMap {
    std::string name;
    std::vector<ImU32> colours;
};

// The single state shared by all plots, so plots can't be nested: a second Begin before End would
// discard the series collected so far. The background and colour map stacks outlive a plot, as do
// limits and area, which the Last functions read.
struct PlotState {
    ImRect frame;
    Axis x, y;
    std::vector<Series> series;
    int32_t used = 0;  // series of the current plot
    int32_t nextColour = 0;
    std::vector<ImU32> frameBg, plotBg;
    std::vector<ColourMap> maps;
    std::vector<int32_t> mapStack;
    double limits[4] = {0, 1, 0, 1};
    ImRect area;
    std::vector<ImVec2> path;  // scratch kept between frames
};
// Plain static state without locking, so all calls must come from one thread.
PlotState s_plot;

// Creates the default map on first use, which gives it index 0. Maps are only ever appended, so an
// index stays valid, but the returned reference doesn't survive a later registration that grows
// the vector.
const ColourMap& CurrentMap() {
    if (s_plot.maps.empty()) {
        // The default map: ten distinct colours.
        s_plot.maps.push_back({"Default",
                               {IM_COL32(76, 114, 176, 255), IM_COL32(221, 132, 82, 255), IM_COL32(85, 168, 104, 255),
                                IM_COL32(196, 78, 82, 255), IM_COL32(129, 114, 179, 255), IM_COL32(147, 120, 96, 255),
                                IM_COL32(218, 139, 195, 255), IM_COL32(140, 140, 140, 255),
                                IM_COL32(204, 185, 116, 255), IM_COL32(100, 181, 205, 255)}});
    }
    const int32_t index = s_plot.mapStack.empty() ? 0 : s_plot.mapStack.back();
    return s_plot.maps[static_cast<size_t>(index)];
}

// Takes the next free slot, adding one only when all are in use. That growth can move the
// elements, so the returned reference holds only until the next call.
Series& NewSeries(const char* name, ImU32 colour) {
    if (s_plot.used == static_cast<int32_t>(s_plot.series.size())) s_plot.series.emplace_back();
    Series& s = s_plot.series[static_cast<size_t>(s_plot.used++)];
    s.name = name != nullptr ? name : "";
    // Zero marks an automatic colour. Explicit colours don't advance the counter: automatic,
    // explicit, automatic takes map entries 0 and 1. With ten colours the eleventh automatic
    // series gets the first again.
    if (colour == 0) {
        const ColourMap& map = CurrentMap();
        colour = map.colours[static_cast<size_t>(s_plot.nextColour++) % map.colours.size()];
    }
    s.colour = colour;
    s.points.clear();
    return s;
}

// The data range of every series on one axis; [0, 1] without data.
void Fit(bool xAxis, double* lo, double* hi) {
    double a = DBL_MAX, b = -DBL_MAX;
    for (int32_t i = 0; i < s_plot.used; ++i)
        for (const ImVec2& p : s_plot.series[static_cast<size_t>(i)].points) {
            const double v = xAxis ? p.x : p.y;
            a = std::min(a, v);
            b = std::max(b, v);
        }
    // The start values are still crossed when no point was seen.
    if (a > b) a = 0, b = 1;
    // A flat series gets a range of one unit around it, so a constant 3 is shown on 2.5 to 3.5,
    // mid-height.
    if (a == b) a -= 0.5, b += 0.5;
    *lo = a;
    *hi = b;
}

}  // namespace

// Reserves the plot's rectangle and resets the collected series. The axes are copied, but their
// labels only as pointers, so the label text must live until End.
bool Begin(const char* id, ImVec2 size, const Axis& x, const Axis& y) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // A size of zero or less is measured from the space left: -1 with 400 available gives 399. The
    // result is at least 32 pixels.
    if (size.x <= 0) size.x = std::max(avail.x + size.x, 32.0f);
    if (size.y <= 0) size.y = std::max(avail.y + size.y, 32.0f);
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect frame(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    // The layout advances before the clipping test, so a plot scrolled out of view still takes up
    // its room and the content height doesn't jump.
    ImGui::ItemSize(frame);
    if (!ImGui::ItemAdd(frame, window->GetID(id))) return false;
    s_plot.frame = frame;
    s_plot.x = x;
    s_plot.y = y;
    s_plot.used = 0;
    s_plot.nextColour = 0;
    return true;
}

// Calls the getter for all points at once and stores the results, so data need only live for this
// call. With a count of zero or less the series has no points but still appears in the legend.
void Line(const char* name, PointGetter point, const void* data, int32_t count, ImU32 colour) {
    Series& s = NewSeries(name, colour);
    s.points.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) s.points.push_back(point(i, data));
}

// count is also the ring's length: with count 4 and offset 3 the points are read as 3, 0, 1, 2.
// With count 0 the loop doesn't run, so there is no remainder by zero.
void LineRing(const char* name, const ImVec2* points, int32_t count, int32_t offset, ImU32 colour) {
    Series& s = NewSeries(name, colour);
    s.points.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) s.points.push_back(points[(offset + i) % count]);
}

// Does all the drawing, in layers: margin and area, lines, legend, axis labels. Backgrounds are
// read here rather than in Begin, so a pushed pair must still be on the stack now.
void End() {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImU32 frameBg = s_plot.frameBg.empty() ? ImGui::GetColorU32(ImGuiCol_FrameBg) : s_plot.frameBg.back();
    const ImU32 plotBg = s_plot.plotBg.empty() ? IM_COL32(0, 0, 0, 128) : s_plot.plotBg.back();
    const ImRect& f = s_plot.frame;

    // The plot area leaves room for the labels asked for. The frame colour
    // fills only the margin around it: the software rasteriser pays for every
    // blended pixel, so the area is not filled twice.
    const float text = ImGui::GetTextLineHeight();
    ImRect area(ImVec2(f.Min.x + 4, f.Min.y + 4), ImVec2(f.Max.x - 4, f.Max.y - 4));
    if (s_plot.x.label != nullptr) area.Max.y -= text + 2;
    if (s_plot.y.label != nullptr) area.Min.x += text + 2;
    list->AddRectFilled(f.Min, ImVec2(f.Max.x, area.Min.y), frameBg, style.FrameRounding, ImDrawFlags_RoundCornersTop);
    list->AddRectFilled(ImVec2(f.Min.x, area.Max.y), f.Max, frameBg, style.FrameRounding, ImDrawFlags_RoundCornersBottom);
    list->AddRectFilled(ImVec2(f.Min.x, area.Min.y), ImVec2(area.Min.x, area.Max.y), frameBg);
    list->AddRectFilled(ImVec2(area.Max.x, area.Min.y), ImVec2(f.Max.x, area.Max.y), frameBg);
    list->AddRectFilled(area.Min, area.Max, plotBg);
    s_plot.area = area;

    double xMin = s_plot.x.min, xMax = s_plot.x.max, yMin = s_plot.y.min, yMax = s_plot.y.max;
    if (s_plot.x.fit) Fit(true, &xMin, &xMax);
    if (s_plot.y.fit) Fit(false, &yMin, &yMax);
    s_plot.limits[0] = xMin, s_plot.limits[1] = xMax, s_plot.limits[2] = yMin, s_plot.limits[3] = yMax;
    // Equal limits would divide by zero in toScreen, so such a span counts as 1.
    const double xSpan = xMax != xMin ? xMax - xMin : 1.0, ySpan = yMax != yMin ? yMax - yMin : 1.0;
    // Screen y grows downwards, so values are subtracted from the bottom edge: on limits 0 to 10
    // and an area from y 20 to 120, the value 2.5 lands at 95.
    auto toScreen = [&](const ImVec2& p) {
        return ImVec2(area.Min.x + static_cast<float>((p.x - xMin) / xSpan) * area.GetWidth(),
                      area.Max.y - static_cast<float>((p.y - yMin) / ySpan) * area.GetHeight());
    };

    // Each series as one polyline of at most two points per pixel column
    // (the lowest and highest there, so spikes stay), leaving out what lies
    // beyond the x range but the points that lead into it.
    list->PushClipRect(area.Min, area.Max, true);
    std::vector<ImVec2>& path = s_plot.path;
    for (int32_t i = 0; i < s_plot.used; ++i) {
        const Series& s = s_plot.series[static_cast<size_t>(i)];
        path.clear();
        const size_t n = s.points.size();
        for (size_t k = 0; k < n; ++k) {
            const ImVec2 p = toScreen(s.points[k]);
            // A point left of the area is dropped only if its successor is left of it too. The
            // last one outside stays, so the line enters from the edge; the right side mirrors
            // this.
            const bool before = p.x < area.Min.x && k + 1 < n && toScreen(s.points[k + 1]).x < area.Min.x;
            const bool after = p.x > area.Max.x && k > 0 && toScreen(s.points[k - 1]).x > area.Max.x;
            if (before || after) continue;
            const size_t m = path.size();
            // Applies once the last two path points share this point's pixel column. With y values
            // 50 and 60 stored, a third of 40 turns 50 into 40, and one of 55 changes nothing.
            if (m >= 2 && std::floor(path[m - 1].x) == std::floor(p.x) && std::floor(path[m - 2].x) == std::floor(p.x)) {
                // A third point in the column widens the column's extent.
                ImVec2& low = path[m - 2].y >= path[m - 1].y ? path[m - 2] : path[m - 1];
                // Uses the same comparison as low, so the two refer to different points even when
                // their heights are equal.
                ImVec2& high = path[m - 2].y >= path[m - 1].y ? path[m - 1] : path[m - 2];
                if (p.y > low.y) low.y = p.y;
                if (p.y < high.y) high.y = p.y;
                continue;
            }
            path.push_back(p);
        }
        // A lone point draws no line, as in the first frame of a history.
        if (path.size() >= 2) list->AddPolyline(path.data(), static_cast<int>(path.size()), s.colour, 0, 1.0f);
    }
    list->PopClipRect();

    // The legend: one row of coloured squares and names, north-east.
    float width = 0;
    for (int32_t i = 0; i < s_plot.used; ++i)
        width += text + 4 + ImGui::CalcTextSize(s_plot.series[static_cast<size_t>(i)].name.c_str(), nullptr, true).x + 8;
    // Right-aligned, hence the width is summed first. Each entry there must match the advance in
    // the loop below: text for the square, then the name's width plus 12.
    float lx = area.Max.x - width - 4;
    const float ly = area.Min.y + 4;
    if (s_plot.used > 0) {
        list->AddRectFilled(ImVec2(lx - 4, ly - 2), ImVec2(area.Max.x - 4, ly + text + 2), IM_COL32(0, 0, 0, 160));
        for (int32_t i = 0; i < s_plot.used; ++i) {
            const Series& s = s_plot.series[static_cast<size_t>(i)];
            list->AddRectFilled(ImVec2(lx, ly + 2), ImVec2(lx + text - 4, ly + text - 2), s.colour);
            lx += text;
            const char* name = s.name.c_str();
            // Ends the name where ImGui does, before a "##" suffix, in agreement with the widths
            // measured with that suffix hidden.
            list->AddText(ImVec2(lx, ly), ImGui::GetColorU32(ImGuiCol_Text), name, ImGui::FindRenderedTextEnd(name));
            lx += ImGui::CalcTextSize(name, nullptr, true).x + 12;
        }
    }
    if (s_plot.x.label != nullptr) {
        const float w = ImGui::CalcTextSize(s_plot.x.label).x;
        list->AddText(ImVec2((area.Min.x + area.Max.x - w) * 0.5f, area.Max.y + 2), ImGui::GetColorU32(ImGuiCol_Text),
                      s_plot.x.label);
    }
    if (s_plot.y.label != nullptr)
        list->AddText(ImVec2(f.Min.x + 4, area.Min.y), ImGui::GetColorU32(ImGuiCol_Text), s_plot.y.label);
    // Ends the collection but keeps the slots with their buffers for the next plot.
    s_plot.used = 0;
}

void PushBackground(ImU32 frame, ImU32 plot) {
    s_plot.frameBg.push_back(frame);
    s_plot.plotBg.push_back(plot);
}

// Popping an empty stack does nothing, and End then falls back to the default colours.
void PopBackground() {
    if (!s_plot.frameBg.empty()) s_plot.frameBg.pop_back();
    if (!s_plot.plotBg.empty()) s_plot.plotBg.pop_back();
}

int32_t RegisterColourMap(const char* name, const ImU32* colours, int32_t count) {
    // Makes sure the default map holds index 0 before another is added, so the first map
    // registered gets index 1.
    CurrentMap();
    const int32_t found = FindColourMap(name);
    if (found >= 0) return found;
    ColourMap map{name, std::vector<ImU32>(colours, colours + std::max(count, 1))};
    // A map needs at least one colour, because NewSeries takes a remainder by their number.
    if (count < 1) map.colours[0] = IM_COL32_WHITE;
    s_plot.maps.push_back(std::move(map));
    return static_cast<int32_t>(s_plot.maps.size()) - 1;
}

int32_t FindColourMap(const char* name) {
    for (size_t i = 0; i < s_plot.maps.size(); ++i)
        if (s_plot.maps[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// An unknown index pushes the default map instead of nothing, so the matching pop stays balanced.
// Automatic colours restart at the map's first entry, whereas popping lets the count run on.
void PushColourMap(int32_t index) {
    CurrentMap();
    if (index >= 0 && index < static_cast<int32_t>(s_plot.maps.size())) s_plot.mapStack.push_back(index);
    else s_plot.mapStack.push_back(0);
    s_plot.nextColour = 0;
}

void PopColourMap() {
    if (!s_plot.mapStack.empty()) s_plot.mapStack.pop_back();
}

// Gives the limits after fitting, as stored by End; before the first End they are 0 to 1 on both
// axes.
void LastLimits(double* xMin, double* xMax, double* yMin, double* yMax) {
    *xMin = s_plot.limits[0];
    *xMax = s_plot.limits[1];
    *yMin = s_plot.limits[2];
    *yMax = s_plot.limits[3];
}

void LastArea(ImVec2* min, ImVec2* max) {
    *min = s_plot.area.Min;
    *max = s_plot.area.Max;
}

}  // namespace OverlayPlot
