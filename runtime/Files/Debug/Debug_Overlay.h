// The debug overlay: its switches, its frame (begun and ended with each
// rendered frame), what other areas draw inside it, and the engine's
// outlined debug text drawn over the frame.
#pragma once
#include <cstdint>

// Allocated size (not count) of the table of debug references.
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

// Starts the overlay once (graphics start-up calls it; again is harmless):
// the debug text texture, the library and its log hook, the windows.
void DebugOverlay_Init();
// The overlay's frame around each rendered frame: the start opens the bar
// "Total" and begins a library frame (unless one is still pending); the end
// closes it, updates the frame statistics, draws the menu bar and the open
// windows when the overlay is shown (and the clients in every case), then
// draws the debug texts the flags ask for.
void DebugOverlay_BeginFrame();
void DebugOverlay_EndFrame();
// Frames ended so far, and the frame rate of the last one (1,000,000 over
// the length of the bar "Total"; a frame of no measured length leaves it).
extern int32_t frameCount;
extern float fps_real;
// Timing bars: opened and closed by the frame's phases, innermost first
// (colours with red in the low byte). The name must outlive the frame.
void DebugOverlay_PushTimer(uint32_t colour, const char* name);
void DebugOverlay_PopTimer();
// Whether the library started.
bool DebugOverlay_Initialised();

// The timing bar colours of the engine's phases.
constexpr uint32_t kBarTotal = 0xff000080u;
constexpr uint32_t kBarClear = 0xff808080u;
constexpr uint32_t kBarUpdate = 0xff0000ffu;
constexpr uint32_t kBarDraw = 0xff00ffffu;
constexpr uint32_t kBarCollector = 0xffff0000u;
constexpr uint32_t kBarInput = 0xff00ff00u;
constexpr uint32_t kBarWait = 0xff804040u;

// A timing bar open for the lifetime of the object.
class DebugOverlayBar {
public:
    DebugOverlayBar(uint32_t colour, const char* name) { DebugOverlay_PushTimer(colour, name); }
    ~DebugOverlayBar() { DebugOverlay_PopTimer(); }
    DebugOverlayBar(const DebugOverlayBar&) = delete;
    DebugOverlayBar& operator=(const DebugOverlayBar&) = delete;
};

// Something drawn with the overlay library inside the overlay frame, shown or
// not (the in-window dialogs): while registered, its draw function is called
// in every overlay frame between the library's new frame and its render, and
// the overlay takes input for it.
using DebugOverlayClient = void (*)();
void DebugOverlay_AddClient(DebugOverlayClient draw);
void DebugOverlay_RemoveClient(DebugOverlayClient draw);

// Whether the overlay wants the mouse or the keyboard this frame (then the
// game step dispatches no mouse or keyboard events).
bool DebugOverlay_WantsMouse();
bool DebugOverlay_WantsKeyboard();

// Queues a TrueType font's glyphs (the data passes to the overlay; size in
// pixels; range kind 0 Greek, 1 Korean, 2 Japanese, 3 Chinese, 4 simplified
// Chinese, 5 Cyrillic, 6 Thai, 7 Vietnamese, else Latin), merged into the
// overlay's font at the next overlay frame. Data FreeType cannot open as a
// face is refused with one console line (false) and freed.
bool DebugOverlay_AddFontGlyphs(void* data, int32_t size, int32_t pixelSize, int32_t rangeKind);

// The overlay's log: every console line is appended (any thread); the text is
// kept to about 10240 bytes by dropping whole lines from its start.
void DebugOverlay_LogAppend(const char* text);
void DebugOverlay_LogClear();
// A copy of the log text (tests).
void DebugOverlay_LogCopy(char** text, int32_t* length);

// ---------------------------------------------------------------------------
// Debug text: lines drawn in window pixels with the built-in debug font
// (built-in image 15), between DebugText_BeginDraw and DebugText_EndDraw
// (the overlay's frame end does both around the texture-group and audio
// debug texts; the virtual keys draw between them too). Colours have red in
// the low byte and alpha in the top byte.

// The font sheet's glyphs {x, y, width, height}, characters 32 to 136.
constexpr int32_t kDebugFontFirst = 32, kDebugFontLast = 136;
extern const uint8_t g_DebugFontGlyphs[kDebugFontLast - kDebugFontFirst + 1][4];
constexpr int32_t kDebugTextNoLimit = 0x7fffffff;

// Screen-space drawing in window pixels with the debug text texture bound;
// End puts back the states, matrices and viewport Begin found.
void DebugText_BeginDraw();
void DebugText_EndDraw();
// Makes the debug text texture (image 15) once.
void DebugText_CreateTexture();
struct GPUTexture;
GPUTexture* DebugText_Texture();
// The distance between two debug text lines (the at sign's height plus 2).
float DebugText_LineHeight();
// Draws at most maxChars characters at (x, y) scaled; a tab moves to the
// next multiple of 64 pixels, characters outside the table advance by the
// space's width and draw nothing. Answers the width drawn.
int32_t DebugText_Draw(uint32_t colour, const char* text, int32_t maxChars, float x, float y, float xscale,
                       float yscale);
// The width of at most maxChars characters (unscaled, tabs as characters).
int32_t DebugText_Width(const char* text, int32_t maxChars = kDebugTextNoLimit);
// Formats the text (printf rules, at most 2047 characters) and draws it with a
// one-pixel outline; answers its width plus 2, 0 for a null format.
int32_t DebugText_DrawOutlined(uint32_t outlineColour, uint32_t textColour, float x, float y, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// A filled rectangle.
void DebugDraw_Quad(uint32_t colour, float x, float y, float width, float height);

// The colour with its top byte replaced by the low byte of alpha.
uint32_t Colour_SetAlpha(uint32_t colour, uint32_t alpha);
// Each of the low three bytes blended (ties to even); top byte 0.
uint32_t Colour_Lerp(uint32_t a, uint32_t b, float t);

// The overlay's keyboard: a typed character, a named key going down or up.
// The overlay reaches the input step through IO_SetOverlayKeyHook.
void DebugOverlay_AddInputCharacter(uint32_t character);
void DebugOverlay_KeyEvent(const char* key, bool down);
