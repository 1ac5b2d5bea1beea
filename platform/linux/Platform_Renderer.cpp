// The launch sequence, one step per tick: the splash video when the bundle
// has one, the launch image (fading in after a video), the runner's start,
// one engine frame per tick while the game runs, and the end. On
// this platform a program ends itself: after the runner's end it exits,
// unless an -exit game file asked for a restart.
#include "Platform_Shell.h"

#include "Base/IniFile.h"
#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "IO/IO_Platform.h"
#include "IO/iPad/SystemServices.h"
#include "MemoryManager.h"
#include "Platform_Display.h"
#include "Platform_SplashVideo.h"
#include "Base/Run_Main.h"
#include "Run/Run_StartUp.h"
#include "Timing.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int32_t LaunchState = 0;

namespace {
bool s_quit = false;
int s_exitCode = 0;
int64_t s_frames = 0;
int64_t s_frameLimit = 0;

// The launch image and its colours.
struct Splash {
    uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t fillMode = 0;
    float red = 1.0f, green = 1.0f, blue = 1.0f;
    int64_t startTime = 0;
};
Splash s_splash;
std::string s_optionsPath;
// Set once a splash video played: the post-video launch images are used.
bool s_postVideo = false;
// Set once the running game has had a tick that presented nothing: that
// state is logged once per run, not on every room change.
bool s_noFlipLogged = false;
constexpr int64_t kSplashFadeMicros = 2330000;
constexpr int64_t kSplashAfterVideoMicros = 2350001;

// The launch-screen colours and fill mode from the "iOS" section of the
// options file beside the game (this platform has no property list).
void ReadLaunchColours() {
    if (s_optionsPath.empty()) return;
    IniFile ini;
    void* text = nullptr;
    if (FILE* file = std::fopen(s_optionsPath.c_str(), "rb")) {
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        if (size > 0) {
            text = MemoryManager::Alloc(static_cast<size_t>(size) + 1, __FILE__, __LINE__, true);
            if (std::fread(text, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
                MemoryManager::Free(text);
                text = nullptr;
            }
        }
        std::fclose(file);
    }
    if (text == nullptr) return;
    ini.LoadFromText(static_cast<const char*>(text));
    MemoryManager::Free(text);
    auto read = [&ini](const char* key, float* out) {
        if (const char* value = ini.GetValue("iOS", key)) *out = static_cast<float>(std::atof(value));
    };
    read("QBLaunchScreenBackgroundRed", &s_splash.red);
    read("QBLaunchScreenBackgroundGreen", &s_splash.green);
    read("QBLaunchScreenBackgroundBlue", &s_splash.blue);
    float fill = static_cast<float>(s_splash.fillMode);
    read("QBLaunchScreenBackgroundFill", &fill);
    s_splash.fillMode = static_cast<int32_t>(fill);
}

// The folder holding the game's "games" folder: the parent of the folder the
// options file lies in (the -game file's folder, or the bundle's games folder).
std::string ResourceFolder() {
    if (s_optionsPath.empty()) return GetAppBundlePath();
    std::string folder = s_optionsPath.substr(0, s_optionsPath.find_last_of('/') + 1);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const size_t slash = folder.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : folder.substr(0, slash + 1);
}

// Loads and draws the launch image ("launchscreen.png", or its landscape
// form on a phone whose display is wider than tall; a tablet always takes
// the portrait one) from the bundle; after a splash video the
// "games/postvideosplash/qbgpostvideo_" forms from the folder the video came
// from. The plain forms are also looked for beside the game file, where the
// packing tool writes the game's bundle files.
void InitSplashScreen() {
    if (s_splash.data != nullptr) {
        FreeSplash(s_splash.data);
        s_splash.data = nullptr;
    }
    const bool portrait = TabletSetting() || DisplayHeight >= DisplayWidth;
    const std::string image = portrait ? "launchscreen.png" : "launchscreen-landscape.png";
    std::string path = s_postVideo ? ResourceFolder() + "games/postvideosplash/qbgpostvideo_" + image
                                   : std::string(GetAppBundlePath()) + image;
    if (!s_postVideo && access(path.c_str(), R_OK) != 0) {
        const std::string beside = s_optionsPath.empty() ? std::string(GetAppBundlePath()) + "games/"
                                                         : s_optionsPath.substr(0, s_optionsPath.find_last_of('/') + 1);
        if (access((beside + image).c_str(), R_OK) == 0) path = beside + image;
    }
    uint32_t length = 0;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        LogConsole.Output("ES2 rendering %s\n", path.c_str());
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        if (size > 0) {
            s_splash.data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(size), __FILE__, __LINE__, false));
            length = static_cast<uint32_t>(size);
            if (std::fread(s_splash.data, 1, length, file) != length) {
                MemoryManager::Free(s_splash.data);
                s_splash.data = nullptr;
            }
        }
        std::fclose(file);
    }
    s_splash.startTime = Timing_Time();
    if (s_splash.data == nullptr) return;
    s_splash.length = static_cast<int32_t>(length);
    ReadLaunchColours();
    DrawSplash(s_splash.data, s_splash.length, s_splash.fillMode, s_splash.red, s_splash.green, s_splash.blue, 1.0f);
}

// The launch image: the colour buffer cleared to transparent black with
// every channel written, then the image.
void ImageStart() {
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    GR_ResolvePendingClear();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    InitSplashScreen();
}

// The phone's window opens before the game's size is known: while no video
// plays it stays off the screen until the runner's start gives it that size
// and shows the launch image at it (below), so it never first comes on the
// screen landscape at the default size.
void HoldPhoneWindow() {
    if (!Display_IsHeadless() && !Display_IsDesktopForm()) FrameFlipped = false;
}

// While the runner starts, the window takes the game's size and then shows
// nothing until the first engine frame: the launch image is drawn and shown
// again at the new size, so the window never stands black while the game
// loads.
void (*s_setDisplaySize)(int32_t, int32_t) = nullptr;
void SetDisplaySizeDuringStart(int32_t width, int32_t height) {
    if (s_setDisplaySize != nullptr) s_setDisplaySize(width, height);
    if (LaunchState != 3 || s_postVideo) return;
    Display_BindFramebuffer();
    ImageStart();
    Display_Present();
    FreeSplash(s_splash.data);
    s_splash.data = nullptr;
}
}  // namespace

void Shell_SetOptionsPath(const char* path) { s_optionsPath = path != nullptr ? path : ""; }
bool Shell_HasQuit() { return s_quit; }
int Shell_ExitCode() { return s_exitCode; }
int64_t Shell_FrameCount() { return s_frames; }
void Shell_SetFrameLimit(int64_t frames) { s_frameLimit = frames > 0 ? frames : 0; }

void Shell_Quit(int exitCode) {
    s_quit = true;
    s_exitCode = exitCode;
}

void Shell_RenderTheScene() {
    Display_BindFramebuffer();
    FrameFlipped = true;
    switch (LaunchState) {
        case 0:
            if (SplashVideo_Start(ResourceFolder().c_str())) {
                LaunchState = 5;
                SplashVideo_Tick();
                break;
            }
            LaunchState = 1;
            ImageStart();
            HoldPhoneWindow();
            break;
        case 1:
            LaunchState = 2;
            HoldPhoneWindow();
            break;
        case 2:
            LaunchState = 3;  // a tick arriving during the start does nothing
            LogConsole.Output("InitRunner\n");
            FreeSplash(s_splash.data);
            s_splash.data = nullptr;
            s_setDisplaySize = g_PlatformSetDisplaySize;
            if (s_setDisplaySize != nullptr) g_PlatformSetDisplaySize = &SetDisplaySizeDuringStart;
            Runner_Main();
            if (g_PlatformSetDisplaySize == &SetDisplaySizeDuringStart) g_PlatformSetDisplaySize = s_setDisplaySize;
            LaunchState = 7;
            Shell_SetFrameTimer();  // the game's speed is known now
            break;
        case 5:
            s_postVideo = true;
            if (SplashVideo_Tick()) break;
            SplashVideo_Stop();
            LaunchState = 6;
            ImageStart();
            break;
        case 6: {
            if (s_splash.data == nullptr) {
                LaunchState = 2;
                break;
            }
            const int64_t elapsed = Timing_Time() - s_splash.startTime;
            const float alpha = std::min(static_cast<float>(elapsed) / static_cast<float>(kSplashFadeMicros), 1.0f);
            DrawSplash(s_splash.data, s_splash.length, s_splash.fillMode, s_splash.red, s_splash.green, s_splash.blue,
                       alpha);
            if (elapsed >= kSplashAfterVideoMicros) LaunchState = 2;
            break;
        }
        case 7:
            FrameFlipped = false;
            Runner_Frame();
            ++s_frames;
            if (s_frameLimit != 0 && s_frames == s_frameLimit) Shell_RequestStop();
            if (GameRunning) break;
            LaunchState = 2;
            Runner_End();
            FirstRun = false;
            if (g_RunnerStartUpFailed) Shell_Quit(1);
            else if (!g_RunnerRestartPending) Shell_Quit(g_GameEndExitCode);
            break;
        default:
            break;
    }
    if (!FrameFlipped && LaunchState == 7 && !s_noFlipLogged) {
        s_noFlipLogged = true;
        LogConsole.Output("Process state called with no flip so not presenting\n");
    }
    Display_DiscardDepthStencil();
}
