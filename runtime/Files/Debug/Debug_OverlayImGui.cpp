// The glue between the overlay library and the engine: its one-time set-up
// and back-end identity, the library frame begun with each rendered frame
// and rendered at its end, the clients drawn inside it, the overlay's log
// text and its lock, the queue of font glyph requests, and the overlay's
// share of the keyboard and mouse.
//
// Sections: switches; start-up; the library frame; the log; glyph requests;
// input.
#include "Debug/Debug_Overlay.h"

#include "Base/Debug_Console.h"
#include "Debug/ImGuiAdapter.h"
#include "DebugOverlay/DebugOverlay_Internal.h"
#include "Graphics_API/CommonOpenGL/ImGuiGfx.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "IO/IO_Main.h"
#include "IO/iPad/SystemServices.h"
#include "MemoryManager.h"

#include <stb_truetype.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr int32_t kMaxClients = 4;
constexpr size_t kLogLimit = 10240;

struct FontGlyphRequest {
    FontGlyphRequest* next;  // the next older request
    void* data;              // a memory-manager block; the atlas reads it for good
    int32_t size;
    int32_t pixelSize;
    int32_t rangeKind;
};

struct OverlayGlue {
    bool initialised = false;
    int32_t pendingFrames = 0;  // library frames begun and not rendered (0 or 1)
    DebugOverlayClient clients[kMaxClients] = {};
    FontGlyphRequest* requests = nullptr;  // newest first
    std::string clipboard;                 // the text the library last read
};
OverlayGlue s_glue;

// The overlay's log text, guarded by g_ImGuiTextMutex.
std::string s_log;
ConsoleOutputHookFn s_previousHook = nullptr;

bool AnyClient() {
    for (DebugOverlayClient c : s_glue.clients)
        if (c != nullptr) return true;
    return false;
}

// The overlay takes input while it is shown or a client draws in it (the
// in-window dialogs keep their input while the overlay is hidden).
bool TakesInput() { return s_glue.initialised && (DebugOverlay_IsOpen() || AnyClient()); }

// Every queued key goes to the overlay before the game: a named key goes as a
// key even when it types a character (Enter, Backspace and Escape type
// control characters, which its text fields ignore). The game does not see
// the key while the overlay takes the keyboard.
bool OverlayTakesKey(const KeyEvent& e) {
    if (e.kind == KEY_EVENT_DOWN && e.character != 0) DebugOverlay_AddInputCharacter(e.character);
    if (const char* key = IO_OverlayKeyFor(e.key)) DebugOverlay_KeyEvent(key, e.kind == KEY_EVENT_DOWN);
    return DebugOverlay_WantsKeyboard();
}

const char* GetClipboard(void*) {
    char* text = Clipboard_GetText();
    s_glue.clipboard = text != nullptr ? text : "";
    if (text != nullptr) MemoryManager::Free(text);
    return s_glue.clipboard.c_str();
}

void SetClipboard(void*, const char* text) { Clipboard_SetText(text); }

}  // namespace

std::recursive_mutex g_ImGuiTextMutex;

// ---------------------------------------------------------------------------
// Switches

uint32_t DebugOverlay_CollapsedFlags = 0;
float DebugOverlay_Scale = 1.0f;
float DebugOverlay_Alpha = 0.8f;

void DebugOverlay_Open(uint32_t windowBits) { DebugOverlay_Flags |= kOverlayShown | windowBits; }
void DebugOverlay_Close() { DebugOverlay_Flags &= ~kOverlayShown; }
bool DebugOverlay_IsOpen() { return (DebugOverlay_Flags & kOverlayShown) != 0; }

// ---------------------------------------------------------------------------
// Start-up

void DebugOverlay_InitLibrary() {
    if (s_glue.initialised) return;
    // The library's own version and layout check: the linked version asserts
    // on any other.
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::StyleColorsDark();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the overlay's own is written to the working folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    static char s_platformData = 0;
    io.BackendPlatformUserData = &s_platformData;
    io.BackendPlatformName = "imgui_impl_ZK";
    io.BackendRendererName = "imgui_impl_zk_gfx";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_RendererHasVtxOffset;
    io.GetClipboardTextFn = GetClipboard;
    io.SetClipboardTextFn = SetClipboard;
    OverlayInput::SetupKeyMap(io);
    s_glue.initialised = true;
    // A receiver installed before (a test's) keeps its lines.
    if (ConsoleOutputHook != DebugOverlay_LogAppend) s_previousHook = ConsoleOutputHook;
    ConsoleOutputHook = DebugOverlay_LogAppend;
    IO_SetOverlayKeyHook(OverlayTakesKey);
}

bool DebugOverlay_Initialised() { return s_glue.initialised; }

// ---------------------------------------------------------------------------
// The library frame

void DebugOverlay_BeginLibraryFrame() {
    if (!s_glue.initialised || s_glue.pendingFrames != 0) return;
    DebugOverlay_ApplyFontRequests();
    ImGuiGfx_NewFrame();
    if (ImGuiGfx_FontTexture() == nullptr) ImGuiGfx_CreateFontsTexture();
    ImGui::NewFrame();
    s_glue.pendingFrames = 1;
}

bool DebugOverlay_LibraryFramePending() { return s_glue.initialised && s_glue.pendingFrames != 0; }

bool DebugOverlay_HasClients() { return AnyClient(); }

void DebugOverlay_DrawClients() {
    for (DebugOverlayClient draw : s_glue.clients)
        if (draw != nullptr) draw();
}

void DebugOverlay_RenderLibraryFrame() {
    if (!DebugOverlay_LibraryFramePending()) return;
    ImGui::Render();
    ImGuiGfx_RenderDrawData(ImGui::GetDrawData());
    s_glue.pendingFrames = 0;
}

void DebugOverlay_AddClient(DebugOverlayClient draw) {
    for (DebugOverlayClient& c : s_glue.clients)
        if (c == draw) return;
    for (DebugOverlayClient& c : s_glue.clients) {
        if (c == nullptr) {
            c = draw;
            return;
        }
    }
}

void DebugOverlay_RemoveClient(DebugOverlayClient draw) {
    for (DebugOverlayClient& c : s_glue.clients)
        if (c == draw) c = nullptr;
}

// ---------------------------------------------------------------------------
// The log

namespace {

// Drops whole lines from the start until at most kLogLimit bytes are left;
// "\r\n" and "\n\r" end one line. Without a line end past the excess the
// text stays as it is until a later append brings one.
void TrimLogLocked() {
    const size_t length = s_log.size();
    if (length <= kLogLimit) return;
    const size_t excess = length - kLogLimit;
    size_t i = 0;
    while (i < length) {
        const char c = s_log[i];
        if (c != '\n' && c != '\r') {
            ++i;
            continue;
        }
        const char n = i + 1 < length ? s_log[i + 1] : '\0';
        i += (n == '\n' || n == '\r') && n != c ? 2 : 1;
        if (i > excess) {
            s_log.erase(0, i);
            return;
        }
    }
}

}  // namespace

void DebugOverlay_LogAppend(const char* text) {
    if (text == nullptr) return;
    if (s_previousHook != nullptr) s_previousHook(text);
    std::lock_guard<std::recursive_mutex> lock(g_ImGuiTextMutex);
    s_log += text;
    TrimLogLocked();
}

void DebugOverlay_LogClear() {
    std::lock_guard<std::recursive_mutex> lock(g_ImGuiTextMutex);
    std::string().swap(s_log);
}

void DebugOverlay_LogCopy(char** text, int32_t* length) {
    std::lock_guard<std::recursive_mutex> lock(g_ImGuiTextMutex);
    *length = static_cast<int32_t>(s_log.size());
    *text = static_cast<char*>(MemoryManager::Alloc(s_log.size() + 1, __FILE__, __LINE__, true));
    std::memcpy(*text, s_log.c_str(), s_log.size() + 1);
}

const char* DebugOverlay_LogTextLocked(size_t* length) {
    *length = s_log.size();
    return s_log.c_str();
}

// ---------------------------------------------------------------------------
// Glyph requests

namespace {

uint32_t BigEndian(const unsigned char* p, int32_t bytes) {
    uint32_t v = 0;
    for (int32_t i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// Whether the library's own font reader (the one its atlas build uses, whose
// checks abort) takes the bytes: a font at index 0 that it can open. That
// reader trusts the table directory, so the directory and every table it
// names must lie within the bytes.
bool IsReadableFont(const void* data, int32_t size) {
    if (size < 16) return false;  // a collection's header is read whole
    const auto* bytes = static_cast<const unsigned char*>(data);
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || static_cast<int64_t>(offset) + 12 > size) return false;
    const int64_t tables = BigEndian(bytes + offset + 4, 2);
    if (offset + 12 + 16 * tables > size) return false;
    for (int64_t i = 0; i < tables; ++i) {
        const unsigned char* record = bytes + offset + 12 + 16 * i;
        if (static_cast<int64_t>(BigEndian(record + 8, 4)) + BigEndian(record + 12, 4) > size) return false;
    }
    stbtt_fontinfo info;
    return stbtt_InitFont(&info, bytes, offset) != 0;
}

const ImWchar* GlyphRanges(ImFontAtlas* atlas, int32_t kind) {
    // The linked library has no Greek range of its own.
    static const ImWchar kGreek[] = {0x0020, 0x00FF, 0x0370, 0x03FF, 0};
    switch (kind) {
    case 0: return kGreek;
    case 1: return atlas->GetGlyphRangesKorean();
    case 2: return atlas->GetGlyphRangesJapanese();
    case 3: return atlas->GetGlyphRangesChineseFull();
    case 4: return atlas->GetGlyphRangesChineseSimplifiedCommon();
    case 5: return atlas->GetGlyphRangesCyrillic();
    case 6: return atlas->GetGlyphRangesThai();
    case 7: return atlas->GetGlyphRangesVietnamese();
    default: return atlas->GetGlyphRangesDefault();
    }
}

}  // namespace

bool DebugOverlay_AddFontGlyphs(void* data, int32_t size, int32_t pixelSize, int32_t rangeKind) {
    // The library's atlas build aborts on a size of 0 or less and on bytes
    // its reader cannot take: such requests are refused here.
    const char* refusal = nullptr;
    if (data == nullptr || !IsReadableFont(data, size)) refusal = "the file is not a font the overlay can read";
    else if (pixelSize <= 0) refusal = "the pixel size must be above 0";
    if (refusal != nullptr) {
        LogConsole.Output("dbg_add_font_glyphs: %s\n", refusal);
        if (data != nullptr) MemoryManager::Free(data);
        return false;
    }
    auto* request = static_cast<FontGlyphRequest*>(MemoryManager::Alloc(sizeof(FontGlyphRequest), __FILE__, __LINE__, true));
    *request = FontGlyphRequest{s_glue.requests, data, size, pixelSize, rangeKind};
    s_glue.requests = request;
    return true;
}

void DebugOverlay_ApplyFontRequests() {
    if (!s_glue.initialised) return;
    while (FontGlyphRequest* request = s_glue.requests) {
        s_glue.requests = request->next;
        ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        if (atlas->Fonts.Size == 0) atlas->AddFontDefault();
        ImFontConfig config;
        config.MergeMode = true;
        config.FontDataOwnedByAtlas = false;
        atlas->AddFontFromMemoryTTF(request->data, request->size, static_cast<float>(request->pixelSize), &config,
                                    GlyphRanges(atlas, request->rangeKind));
        // The linked library keeps a copy of data it does not own: ours is
        // then not needed any more.
        if (atlas->ConfigData.Size > 0 && atlas->ConfigData.back().FontData != request->data)
            MemoryManager::Free(request->data);
        atlas->Build();
        // The replaced atlas texture is released once the new one exists.
        GPUTexture* previous = ImGuiGfx_FontTexture();
        if (previous != nullptr) atlas->SetTexID(nullptr);
        ImGuiGfx_CreateFontsTexture();
        if (previous != nullptr) Graphics::FreeTexture(previous);
        MemoryManager::Free(request);
    }
}

int32_t DebugOverlay_PendingFontRequests() {
    int32_t n = 0;
    for (FontGlyphRequest* r = s_glue.requests; r != nullptr; r = r->next) ++n;
    return n;
}

// ---------------------------------------------------------------------------
// Input

void DebugOverlay_AddInputCharacter(uint32_t character) {
    if (TakesInput()) ImGui::GetIO().AddInputCharacter(character);
}

void DebugOverlay_KeyEvent(const char* key, bool down) {
    if (TakesInput()) OverlayInput::AddKeyEvent(ImGui::GetIO(), OverlayInput::KeyFromName(key), down);
}

bool DebugOverlay_WantsKeyboard() { return TakesInput() && ImGui::GetIO().WantCaptureKeyboard; }
bool DebugOverlay_WantsMouse() { return TakesInput() && ImGui::GetIO().WantCaptureMouse; }
