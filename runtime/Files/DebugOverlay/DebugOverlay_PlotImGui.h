// A small line-plot widget for the overlay's windows, drawn with the window's
// draw list: a framed plot of a given size, line series from a ring-ordered
// history or a getter, a horizontal legend in the north-east corner, axis
// labels on or off, limits imposed every frame or fitted to the data, the
// frame and plot background colours, and qualitative colour maps registered
// by name. Series are collected between Begin and End and drawn by End, so
// that limits can be fitted to all of them.
#pragma once
#include "Debug/ImGuiAdapter.h"

#include <cstdint>

namespace OverlayPlot {

struct Axis {
    const char* label = nullptr;  // null: no label
    bool fit = false;             // fitted to the data, else [min, max]
    double min = 0.0, max = 1.0;
};

// Begins a plot; false when it is clipped away (then no End).
bool Begin(const char* id, ImVec2 size, const Axis& x, const Axis& y);
// A line of count points; point(i) gives the i-th. Colour 0 takes the next
// colour of the current colour map.
using PointGetter = ImVec2 (*)(int32_t index, const void* data);
void Line(const char* name, PointGetter point, const void* data, int32_t count, ImU32 colour = 0);
// A line from a ring of points: the oldest at `offset`.
void LineRing(const char* name, const ImVec2* points, int32_t count, int32_t offset, ImU32 colour = 0);
void End();

// The two background colours, pushed and popped together.
void PushBackground(ImU32 frame, ImU32 plot);
void PopBackground();

// Registers a qualitative colour map under a name (once; later calls with
// the name keep the first); answers its index.
int32_t RegisterColourMap(const char* name, const ImU32* colours, int32_t count);
int32_t FindColourMap(const char* name);
void PushColourMap(int32_t index);
void PopColourMap();

// The limits the last plot used (tests).
void LastLimits(double* xMin, double* xMax, double* yMin, double* yMax);
// The screen rectangle of the last plot's area inside its frame (tests).
void LastArea(ImVec2* min, ImVec2* max);

}  // namespace OverlayPlot
