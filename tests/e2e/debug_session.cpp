// zentrik_debug_session: runs the program with -debug in a window on SDL's
// offscreen video driver and clicks through the overlay with SDL mouse
// events, pushed while the debug probe reports frame N so that the shell's
// next tick pumps them: the Debug menu, its Audio item, and later the Audio
// window's close button. At chosen frames it prints what the overlay holds
// ("session: ..." lines: the flags words, the Audio window's rectangle, the
// mixer's output and the source states). Every argument is passed to the
// program; the console goes to standard output as the program prints it.
#include "Base/Debug_Console.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/ImGuiAdapter.h"
#include "Platform_Shell.h"
#include "Sound/Audio_Interface.h"
#include "qbal/qbal_Internal.h"
#include "qbal/qbal_System.h"

#include <SDL.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Push(SDL_Event e) { SDL_PushEvent(&e); }

void Motion(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int32_t>(x);
    e.motion.y = static_cast<int32_t>(y);
    Push(e);
}

void Button(bool down, float x, float y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int32_t>(x);
    e.button.y = static_cast<int32_t>(y);
    Push(e);
}

// A click: the mouse moves there now, the button goes down at the next
// frame and is held for two frames.
float s_x = 0, s_y = 0;
int s_clickStage = 0;
void Click(float x, float y) {
    s_x = x, s_y = y;
    Motion(x, y);
    s_clickStage = 1;
}
void ContinueClick() {
    if (s_clickStage == 1 || s_clickStage == 3) Button(s_clickStage == 1, s_x, s_y);
    if (s_clickStage > 0) s_clickStage = (s_clickStage + 1) % 4;
}

void Report(int frame) {
    std::printf("session: flags 0x%x collapsed 0x%x (frame %d)\n", DebugOverlay_Flags, DebugOverlay_CollapsedFlags,
                frame);
    if (ImGuiWindow* audio = ImGui::FindWindowByName("Audio"); audio != nullptr && audio->WasActive)
        std::printf("session: audio window %d %d %d %d\n", static_cast<int>(audio->Pos.x),
                    static_cast<int>(audio->Pos.y), static_cast<int>(audio->Size.x), static_cast<int>(audio->Size.y));
    const qbal::OutputRecord* records = qbal::OutputHistory_Records();
    const int32_t count = records != nullptr ? qbal::OutputHistory_Largest() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (records[i].output != nullptr)
            std::printf("session: mix %d channels %d frames %d\n", i, records[i].channels, records[i].frames);
    for (const qbal::SourceDebugInfo& s : Audio_GetSourceDebugInfo())
        if (s.state != 0) std::printf("session: source %s state %d\n", s.bufferName.c_str(), s.state);
    std::fflush(stdout);
}

void OnLine(const char* text) {
    int frame = -1;
    if (std::sscanf(text, "probe: step (frame %d)", &frame) != 1) return;
    const ImGuiStyle& style = ImGui::GetStyle();
    ContinueClick();
    switch (frame) {
        case 5:  // "Debug", the bar's first menu
            if (ImGuiWindow* bar = ImGui::FindWindowByName("##MainMenuBar"))
                Click(bar->Pos.x + 20, bar->Pos.y + bar->Size.y / 2);
            break;
        case 9:  // its third item, "Audio" (after FPS and Log)
            if (ImGuiWindow* menu = ImGui::FindWindowByName("##Menu_00"))
                Click(menu->Pos.x + 30, menu->Pos.y + style.WindowPadding.y +
                                            (ImGui::GetFontSize() + style.ItemSpacing.y) * 2.5f);
            break;
        case 16:
        case 30:
            Report(frame);
            break;
        case 20:  // the Audio window's close button
            if (ImGuiWindow* audio = ImGui::FindWindowByName("Audio"))
                Click(audio->Pos.x + audio->Size.x - style.FramePadding.x - ImGui::GetFontSize() / 2,
                      audio->Pos.y + style.FramePadding.y + ImGui::GetFontSize() / 2);
            break;
        default:
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "Usage: zentrik_debug_session -debug -game FILE [options of zentrik]\n"
                "Runs the debug probe game in an offscreen window and clicks through the debug\n"
                "overlay with SDL mouse events, printing what the overlay holds.\n");
            return 0;
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) setenv("DISPLAY", ":0", 1);
    // The phone's form: a window of the game's own size, which the session's
    // points are given in.
    setenv("ZENTRIK_TARGET", "phone", 0);
    // The overlay's log hook, installed at graphics start-up, passes every
    // line on to this one.
    ConsoleOutputHook = &OnLine;
    return Shell_Main(argc, argv);
}
