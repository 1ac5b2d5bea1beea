// zentrik_record_session: runs the program with a window on SDL's offscreen
// video driver and plays a player's session into it as SDL events (a key
// typed, a minus, a click and a drag of device 0), pushed while the input
// probe game reports frame N so that the shell's next tick pumps them. With
// --scaled-session the window is first made 1600 x 1200 (the 800 x 480 frame
// shown at twice its size, with bars above and below), then clicked at its
// centre and at (400, 360). Every other argument is passed to the program
// (give it -game and -record); the console goes to standard output as the
// program prints it.
#include "Base/Debug_Console.h"
#include "Platform_Display.h"
#include "Platform_Shell.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

SDL_Event KeyEvent(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    return e;
}
SDL_Event TextEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}
SDL_Event ButtonEvent(bool down, int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MotionEvent(int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// The events of one frame of the session.
std::vector<SDL_Event> SessionFrame(int frame) {
    switch (frame) {
        case 3: return {KeyEvent(SDL_SCANCODE_A, true), TextEvent("a")};
        case 5: return {KeyEvent(SDL_SCANCODE_A, false)};
        case 7: return {KeyEvent(SDL_SCANCODE_MINUS, true), TextEvent("-")};
        case 8: return {KeyEvent(SDL_SCANCODE_MINUS, false)};
        case 12: return {ButtonEvent(true, 100, 120)};
        case 14: return {ButtonEvent(false, 100, 120)};
        case 40: return {ButtonEvent(true, 200, 200)};
        case 52: return {ButtonEvent(false, 330, 210)};
        default:
            if (frame > 40 && frame < 52) return {MotionEvent(200 + 12 * (frame - 40), 200 + (frame - 40))};
            return {};
    }
}

// The scaled session: the window resized, then two clicks too far apart
// for a double click.
bool s_scaled = false;
std::vector<SDL_Event> ScaledSessionFrame(int frame) {
    switch (frame) {
        case 2: SDL_SetWindowSize(Display_Window(), 1600, 1200); return {};
        case 5: return {ButtonEvent(true, 800, 600)};
        case 6: return {ButtonEvent(false, 800, 600)};
        case 40: return {ButtonEvent(true, 400, 360)};
        case 41: return {ButtonEvent(false, 400, 360)};
        default: return {};
    }
}

void OnLine(const char* text) {
    int frame = -1;
    if (std::sscanf(text, "probe: step (frame %d)", &frame) == 1)
        for (SDL_Event e : s_scaled ? ScaledSessionFrame(frame + 1) : SessionFrame(frame + 1)) SDL_PushEvent(&e);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "Usage: zentrik_record_session [--scaled-session] -game FILE -record FILE [options of zentrik]\n"
                "Runs the input probe game in an offscreen window and plays a fixed session of\n"
                "keys, a click and a drag into it as SDL events; --scaled-session resizes the\n"
                "window to 1600 x 1200 and clicks at (800, 600) and (400, 360) instead.\n");
            return 0;
        }
    }
    // The harness's own option is not the program's.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scaled-session") == 0) s_scaled = true;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    // A window on the offscreen driver: the program opens a window (and so
    // takes input) only where a display is named.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) setenv("DISPLAY", ":0", 1);
    // The phone's form: a window of the game's own size, which the session's
    // points are given in.
    setenv("ZENTRIK_TARGET", "phone", 0);
    ConsoleOutputHook = &OnLine;
    return Shell_Main(argc, argv);
}
