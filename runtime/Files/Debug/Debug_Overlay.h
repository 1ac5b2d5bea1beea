// The debug overlay's state read outside the overlay.
#pragma once
#include <cstdint>

// Allocated size (not count) of the overlay's table of debug references.
extern int32_t DebugRef_TableCapacity;

// The overlay's frame, started and ended with each rendered frame, and its
// timing bars around timed work.
void DebugOverlay_Init();
void DebugOverlay_StartFrame();
void DebugOverlay_EndFrame();
// Frames ended so far (the overlay's frame end counts them).
extern int32_t g_DebugOverlayFrameCount;
void DebugOverlay_BeginTimingBar(const char* name, uint32_t colour);
void DebugOverlay_EndTimingBar();
// Drawing in window pixels over the frame (the virtual keys): the states the
// pair changes are saved by Begin and restored by End.
void DebugOverlay_BeginWindowDraw();
void DebugOverlay_EndWindowDraw();
