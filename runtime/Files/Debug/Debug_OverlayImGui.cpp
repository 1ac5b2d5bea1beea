// The debug overlay's frame on the overlay library: its start-up, the
// library frame begun with each rendered frame and rendered at its end, the
// clients drawn inside it, the overlay's share of the keyboard and mouse, and
// the engine's debug texts drawn with the library's font.
//
// Sections: switches; start-up; the frame; input; debug text.
#include "Debug/Debug_Overlay.h"

#include "Debug/Debug_Console.h"
#include "Debug/ImGuiAdapter.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/ImGuiGfx.h"
#include "Sprite/Sprite_TextureGroup.h"
#include "IO/IO_Services.h"
#include "Sound/Audio_Interface.h"

#include <cfloat>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr int32_t kMaxClients = 4;

struct OverlayState {
    bool initialised = false;
    int32_t pendingFrames = 0;  // library frames begun and not rendered (0 or 1)
    DebugOverlayClient clients[kMaxClients] = {};
    ImDrawList* textList = nullptr;  // the debug texts of one frame end
    bool textDrawing = false;
};
OverlayState s_overlay;

bool AnyClient() {
    for (DebugOverlayClient c : s_overlay.clients)
        if (c != nullptr) return true;
    return false;
}

// The overlay takes input while it is shown or a client draws in it.
bool TakesInput() { return s_overlay.initialised && (DebugOverlay_IsOpen() || AnyClient()); }

}  // namespace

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

void DebugOverlay_Init() {
    if (s_overlay.initialised) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::StyleColorsDark();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the overlay's own is written to the working folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "imgui_impl_ZK";
    io.BackendRendererName = "imgui_impl_zk_gfx";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_RendererHasVtxOffset;
    OverlayInput::SetupKeyMap(io);
    s_overlay.initialised = true;
}

bool DebugOverlay_Initialised() { return s_overlay.initialised; }

// ---------------------------------------------------------------------------
// The frame

void DebugOverlay_StartFrame() {
    if (!s_overlay.initialised || s_overlay.pendingFrames != 0) return;
    ImGuiGfx_NewFrame();
    if (ImGuiGfx_FontTexture() == nullptr) ImGuiGfx_CreateFontsTexture();
    ImGui::NewFrame();
    s_overlay.pendingFrames = 1;
}

void DebugOverlay_EndFrame() {
    if (s_overlay.initialised && s_overlay.pendingFrames != 0 && (DebugOverlay_IsOpen() || AnyClient())) {
        ImGui::GetIO().DisplayFramebufferScale = ImVec2(DebugOverlay_Scale, DebugOverlay_Scale);
        // Stands in until the overlay's windows and menu bar exist: a shown
        // overlay draws only its clients, and says so once.
        static bool s_saidNoWindows = false;
        if (DebugOverlay_IsOpen() && !s_saidNoWindows) {
            s_saidNoWindows = true;
            Console_Output("The debug overlay's windows and menu bar are not available yet\n");
        }
        for (DebugOverlayClient draw : s_overlay.clients)
            if (draw != nullptr) draw();
        ImGui::Render();
        ImGuiGfx_RenderDrawData(ImGui::GetDrawData());
        s_overlay.pendingFrames = 0;
    }
    DebugText_BeginDraw();
    if (DebugOverlay_Flags & kOverlayAudioSyncText) Audio_DrawSyncDebug();
    if (DebugOverlay_Flags & kOverlayTextureGroupText) TextureGroup_DrawInfo();
    DebugText_EndDraw();
    ++g_DebugOverlayFrameCount;
}

void DebugOverlay_AddClient(DebugOverlayClient draw) {
    for (DebugOverlayClient& c : s_overlay.clients)
        if (c == draw) return;
    for (DebugOverlayClient& c : s_overlay.clients) {
        if (c == nullptr) {
            c = draw;
            return;
        }
    }
}

void DebugOverlay_RemoveClient(DebugOverlayClient draw) {
    for (DebugOverlayClient& c : s_overlay.clients)
        if (c == draw) c = nullptr;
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

// ---------------------------------------------------------------------------
// Debug text

namespace {

// The overlay's font, once its atlas has a texture; null before.
ImFont* DebugFont() {
    if (!s_overlay.initialised) return nullptr;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (atlas->TexID == nullptr || atlas->Fonts.Size == 0) return nullptr;
    return atlas->Fonts[0];
}

}  // namespace

void DebugText_BeginDraw() {
    ImFont* font = DebugFont();
    if (font == nullptr || s_overlay.textDrawing) return;
    if (s_overlay.textList == nullptr) s_overlay.textList = IM_NEW(ImDrawList)(ImGui::GetDrawListSharedData());
    ImDrawList* list = s_overlay.textList;
    list->_ResetForNewFrame();
    list->PushClipRect(ImVec2(0.0f, 0.0f),
                       ImVec2(static_cast<float>(DisplayWidth), static_cast<float>(DisplayHeight)));
    list->PushTextureID(font->ContainerAtlas->TexID);
    s_overlay.textDrawing = true;
}

void DebugText_EndDraw() {
    if (!s_overlay.textDrawing) return;
    s_overlay.textDrawing = false;
    ImDrawList* list = s_overlay.textList;
    list->PopTextureID();
    list->PopClipRect();
    if (list->VtxBuffer.Size == 0) return;
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = &list;
    data.CmdListsCount = 1;
    data.TotalVtxCount = list->VtxBuffer.Size;
    data.TotalIdxCount = list->IdxBuffer.Size;
    data.DisplayPos = ImVec2(0.0f, 0.0f);
    data.DisplaySize = ImVec2(static_cast<float>(DisplayWidth), static_cast<float>(DisplayHeight));
    data.FramebufferScale = ImVec2(1.0f, 1.0f);
    ImGuiGfx_RenderDrawData(&data);
}

float DebugText_LineHeight() {
    ImFont* font = DebugFont();
    return (font != nullptr ? font->FontSize : 13.0f) + 2.0f;
}

int32_t DebugText_Width(const char* text) {
    ImFont* font = DebugFont();
    if (font == nullptr || text == nullptr) return 0;
    return static_cast<int32_t>(font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text).x);
}

int32_t DebugText_DrawOutlined(uint32_t outlineColour, uint32_t textColour, float x, float y, const char* format,
                               ...) {
    if (format == nullptr) return 0;
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ImFont* font = DebugFont();
    if (font == nullptr) return 0;
    if (s_overlay.textDrawing) {
        ImDrawList* list = s_overlay.textList;
        const float size = font->FontSize;
        const float offsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (const auto& o : offsets) list->AddText(font, size, ImVec2(x + o[0], y + o[1]), outlineColour, text);
        list->AddText(font, size, ImVec2(x, y), textColour, text);
    }
    return DebugText_Width(text) + 2;
}

void DebugDraw_Quad(uint32_t colour, float x, float y, float width, float height) {
    if (!s_overlay.textDrawing) return;
    s_overlay.textList->AddRectFilled(ImVec2(x, y), ImVec2(x + width, y + height), colour);
}
