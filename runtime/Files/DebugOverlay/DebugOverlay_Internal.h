// What the overlay's glue, frame and windows share: the library frame, the
// log text and its lock, the timing bars of the current frame, and the
// window base from which every overlay window derives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

// ---------------------------------------------------------------------------
// The glue (Debug/Debug_OverlayImGui.cpp)

// Sets up the library once: context, style, back-end identity, clipboard
// through the runtime, and the console hook that feeds the overlay's log.
void DebugOverlay_InitLibrary();
// Begins a library frame unless one is pending (glyph requests applied,
// input fed, atlas texture made when missing).
void DebugOverlay_BeginLibraryFrame();
bool DebugOverlay_LibraryFramePending();
// Renders the pending library frame; none is pending afterwards.
void DebugOverlay_RenderLibraryFrame();
bool DebugOverlay_HasClients();
void DebugOverlay_DrawClients();
// Applies and empties the glyph request queue (newest first).
void DebugOverlay_ApplyFontRequests();
int32_t DebugOverlay_PendingFontRequests();

// Guards the overlay's log text.
extern std::recursive_mutex g_ImGuiTextMutex;
// The log text, for a holder of g_ImGuiTextMutex.
const char* DebugOverlay_LogTextLocked(size_t* length);

// ---------------------------------------------------------------------------
// The menu bar (DebugOverlay/DebugOverlay_FrameImGui.cpp)

// The game's name after the version numbers: the header's file-name text,
// "(null)" when it is empty.
const char* DebugOverlay_GameName();

// ---------------------------------------------------------------------------
// Timing bars of the current frame

struct TimingBar {
    int64_t start;
    int64_t end;  // left as it was when never closed
    uint32_t colour;
    const char* name;
};
constexpr int32_t kMaxTimingBars = 1024;
constexpr int32_t kMaxOpenBars = 20;
constexpr float kTimingGraphScale = 66666.664f;  // microseconds across the graph

struct TimingState {
    TimingBar bars[kMaxTimingBars];
    int32_t count = 0;
    TimingBar* open[kMaxOpenBars] = {};
    int32_t depth = 0;
    int64_t frameStart = 0;  // the title graph's origin
    bool frameBegun = false;
    // Begun by a bar opened before the scene (the main loop's frame wait):
    // the scene's start keeps the bars closed so far and restarts "Total".
    bool beforeScene = false;
};
extern TimingState g_TimingBars;

// Frame statistics.
struct FrameStats {
    int32_t minimumRate = 2147483647;
    int32_t maximumRate = -2147483647 - 1;
    int32_t averageRate = 30;
};
extern FrameStats g_FrameStats;

// ---------------------------------------------------------------------------
// Windows

class DebugWindow {
public:
    DebugWindow(const char* name, uint32_t bit);
    virtual ~DebugWindow() = default;
    virtual void SyncFromFlags();
    virtual void Prepare();
    virtual void Draw() = 0;
    virtual void AfterDraw() {}
    virtual void RecordCollapsed();
    virtual void SyncToFlags();

    DebugWindow* next = nullptr;
    const char* name;
    bool open = false;
    uint32_t bit;
};

// The windows in drawing and menu order (FPS first).
DebugWindow* DebugOverlay_FirstWindow();
DebugWindow* DebugOverlay_FindWindow(const char* name);

// The window classes (each in its own file).
DebugWindow* DebugOverlay_NewFPSWindow();
DebugWindow* DebugOverlay_NewLogWindow();
DebugWindow* DebugOverlay_NewAudioWindow();
DebugWindow* DebugOverlay_NewMemoryWindow();
DebugWindow* DebugOverlay_NewTextureView();
DebugWindow* DebugOverlay_NewDebugViewWindow();

// The script-built debug views (DebugOverlay_DebugViews*.cpp): the Views
// menu's entries, and the running id shared by the overlay's nodes.
int32_t DebugViews_Count();
const char* DebugViews_Name(int32_t index);
bool* DebugViews_Visible(int32_t index);
int32_t DebugNode_NextId();
