// The debug overlay: its switches, its frame (begun and ended with each
// rendered frame), what other areas draw inside it, and the engine's
// outlined debug text drawn over the frame.
#pragma once
#include <cstdint>

// Allocated size (not count) of the overlay's table of debug references.
extern int32_t DebugRef_TableCapacity;

// ---------------------------------------------------------------------------
// Switches

// The overlay's flags word: bit 30 shows the overlay, the other bits open its
// windows and debug texts. It is the runner's g_RuntimeDebugFlags, which the
// command line, the options file and the audio debug switches set.
extern uint32_t g_RuntimeDebugFlags;
inline uint32_t& DebugOverlay_Flags = g_RuntimeDebugFlags;
constexpr uint32_t kOverlayShown = 0x40000000u;
constexpr uint32_t kOverlayWindowFPS = 0x2u;
constexpr uint32_t kOverlayWindowLog = 0x4u;
constexpr uint32_t kOverlayWindowAudio = 0x10u;
constexpr uint32_t kOverlayAudioSyncText = 0x20u;      // Audio_DrawSyncDebug
constexpr uint32_t kOverlayTextureGroupText = 0x80u;   // TextureGroup_DrawInfo
constexpr uint32_t kOverlayDebugView = 0x100u;
constexpr uint32_t kOverlayWindowMemory = 0x200u;
constexpr uint32_t kOverlayWindowTexture = 0x400u;

// The same window bits, set while a window is collapsed (bit 30 alongside).
extern uint32_t DebugOverlay_CollapsedFlags;
// Window pixels per overlay unit (0.5 to 4, 1 at start) and the background
// alpha of the overlay's windows (0 to 1, 0.8 at start).
extern float DebugOverlay_Scale;
extern float DebugOverlay_Alpha;

// Shows the overlay with the given window bits opened as well.
void DebugOverlay_Open(uint32_t windowBits);
// Hides the overlay; the window bits stay for the next time it is shown.
void DebugOverlay_Close();
bool DebugOverlay_IsOpen();

// ---------------------------------------------------------------------------
// The frame

// Starts the overlay library once (graphics start-up calls it; again is harmless).
void DebugOverlay_Init();
// The overlay's frame around each rendered frame: the start feeds the library
// its input and begins a library frame (unless one is still pending); the end
// renders it when the overlay is shown or a client is active, then draws the
// debug texts the flags ask for.
void DebugOverlay_StartFrame();
void DebugOverlay_EndFrame();
// Frames ended so far (the overlay's frame end counts them).
extern int32_t g_DebugOverlayFrameCount;
void DebugOverlay_BeginTimingBar(const char* name, uint32_t colour);
void DebugOverlay_EndTimingBar();
// Whether the library started.
bool DebugOverlay_Initialised();

// Something drawn with the overlay library inside the overlay frame, shown or
// not (the in-window dialogs): while registered, its draw function is called
// in every overlay frame between the library's new frame and its render, and
// the overlay takes input for it.
using DebugOverlayClient = void (*)();
void DebugOverlay_AddClient(DebugOverlayClient draw);
void DebugOverlay_RemoveClient(DebugOverlayClient draw);

// Drawing in window pixels over the frame (the virtual keys): the states the
// pair changes are saved by Begin and restored by End.
void DebugOverlay_BeginWindowDraw();
void DebugOverlay_EndWindowDraw();

// ---------------------------------------------------------------------------
// Debug text: lines drawn in window pixels with the overlay's font, between
// DebugText_BeginDraw and DebugText_EndDraw (the overlay's frame end does
// both around the texture-group and audio debug texts). Colours have red in
// the low byte and alpha in the top byte.

void DebugText_BeginDraw();
void DebugText_EndDraw();
// The distance between two debug text lines (the font's height plus 2).
float DebugText_LineHeight();
// The width of a text in pixels.
int32_t DebugText_Width(const char* text);
// Formats the text (printf rules, at most 2047 characters) and draws it with a
// one-pixel outline; answers its width plus 2, 0 for a null format.
int32_t DebugText_DrawOutlined(uint32_t outlineColour, uint32_t textColour, float x, float y, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// A filled rectangle.
void DebugDraw_Quad(uint32_t colour, float x, float y, float width, float height);
