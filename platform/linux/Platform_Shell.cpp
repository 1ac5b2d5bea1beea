// The application shell: process entry, paths, lifecycle and the frame timer.
// Headless it has no window: the timer ticks on the main thread, paced to
// the game clock's rate, until the run ends.
#include "Platform_Shell.h"

#include "Base/Debug_Console.h"
#include "Debug/Debug_Link.h"
#include "Debug/InputQuery.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "IO/Gamepad_Class.h"
#include "IO/IO_Platform.h"
#include "IO/IO_Touch.h"
#include "IO/iPad/SystemServices.h"
#include "Graphics/Graphics_View.h"
#include "Platform_Audio.h"
#include "Platform_Input.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Platform_Display.h"
#include "Room/Room_Types.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Run/Run_PlatformReport.h"
#include "Run/Run_StartUp.h"
#include "Sound/Audio_Interface.h"
#include "Timing.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kPathSize = 2048;
char s_bundlePath[kPathSize];

volatile std::sig_atomic_t s_signals = 0;
int s_stopsHandled = 0;
// Ticks the main loop has finished, and their count when the latest stop
// request came.
volatile std::sig_atomic_t s_ticks = 0;
volatile std::sig_atomic_t s_ticksAtRequest = 0;

double s_currentRoomSpeed = -1.0;
int64_t s_tickInterval = 16667;
int64_t s_nextTick = 0;

// Settings for tests and tools.
bool s_unpaced = false;
bool s_fixedClock = false;
std::atomic<int64_t> s_fixedNow{0};

int64_t FixedClock() { return s_fixedNow.load(std::memory_order_relaxed); }

void Store(char* buffer, const std::string& text) {
    size_t n = text.size() < kPathSize - 1 ? text.size() : kPathSize - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

void Say(const char* text) {
    const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

// When the first stop request came (monotonic nanoseconds).
int64_t s_requestAt = 0;
// A request this soon after the first is the same one delivered twice: a
// kill sent to the process and to its group as well (as `timeout` sends
// it) reaches the game twice within microseconds.
constexpr int64_t kRepeatNanoseconds = 250'000'000;

int64_t MonotonicNanoseconds() {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A stop request is taken at the next tick. A second one while the tick
// under way never ends (a script that runs on and on) ends the process at
// once, by the signal itself.
void OnSignal(int number) {
    const int64_t now = MonotonicNanoseconds();
    if (s_signals > 0 && now - s_requestAt < kRepeatNanoseconds) return;
    if (s_signals > 0 && s_ticksAtRequest == s_ticks) {
        Say("zentrik: the game did not stop; ending now\n");
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, nullptr);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, number);
        pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
        raise(number);
        _exit(128 + number);
    }
    if (s_signals == 0) Say("zentrik: stopping (ask again to end at once if the game does not stop)\n");
    s_requestAt = now;
    s_ticksAtRequest = s_ticks;
    s_signals = s_signals + 1;
}

// The debugger's pause loop runs inside a frame: it pumps the window's
// events itself and lets go once a stop has been asked for.
bool PumpWhilePaused() {
    Display_PumpEvents();
    return s_signals > 0;
}

void InstallSignals() {
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool EnvFlag(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// Waits for the next tick of the timer.
void Pace() {
    if (s_fixedClock) {
        s_fixedNow.fetch_add(s_tickInterval, std::memory_order_relaxed);
        return;
    }
    if (s_unpaced) return;
    const int64_t now = Timing_Time();
    if (s_nextTick > now) Timing_Sleep(s_nextTick - now);
    else if (now - s_nextTick > s_tickInterval) s_nextTick = now;  // fell behind: no burst of ticks
    s_nextTick += s_tickInterval;
}

}  // namespace

// ---------------------------------------------------------------------------
// Paths. The save area, the cache and temporary folders and the program's
// own folder are the runtime's (GetSaveDirectory, File_GetCacheDirectory,
// File_GetTempDirectory, GetBundleDirectory): the shell keeps no copies.

const char* GetAppBundlePath() {
    if (s_bundlePath[0] == '\0') Store(s_bundlePath, WithSlash(GetBundleDirectory()));
    return s_bundlePath;
}

// ---------------------------------------------------------------------------
// Lifecycle.

void Shell_DidFinishLaunching() {
    // There is no property list to list the supported orientations: all four
    // (a desktop window turns with none of them).
    OrientationMask = 1 | 2 | 4 | 8;
}

void Shell_WillTerminate() { LogConsole.Output("appWillTerminate!\n"); }

void Shell_RequestStop() {
    s_ticksAtRequest = s_ticks;
    s_signals = s_signals + 1;
}

// ---------------------------------------------------------------------------
// Frame timer.

double Shell_CurrentRoomSpeed() { return s_currentRoomSpeed; }

void Shell_SetFrameTimer() {
    // Always the timer: this shell has no display-refresh driver (a display
    // link), in a window or headless.
    double rate = FrameClock_GetFPS();
    if (rate == 0.0) rate = g_FrameTiming.displayRate;
    LogConsole.Output("AnimationTimer being setup with interval %f\n", static_cast<double>(static_cast<float>(1.0 / rate)));
    s_tickInterval = static_cast<int64_t>(1000000.0 / rate);
    if (s_tickInterval < 1) s_tickInterval = 1;
    s_nextTick = Timing_Time() + s_tickInterval;
    s_currentRoomSpeed = rate;
}

void Shell_DrawView() {
    // The input gathered since the last tick: window events, then the touch
    // records, before the frame runs.
    Input_PumpEvents();
    Touch_Poll();
    // A stop asked for since the last tick: the first ends the game through
    // the room switch, a further one ends the main loop at once.
    const int signals = s_signals;
    if (signals > s_stopsHandled) {
        if (s_stopsHandled == 0) Shell_WillTerminate();
        s_stopsHandled = signals;
        if (LaunchState != 7) {
            Shell_Quit(0);
            return;
        }
        if (NewRoom != -100 && NewRoom != -400) NewRoom = -100;
        else GameRunning = false;
    }
    if (FrameClock_GetFPS() != s_currentRoomSpeed) Shell_SetFrameTimer();
    // A desktop window the user resized (or made full screen) is a new
    // display size for the running game; the framebuffer takes the window's.
    if (LaunchState == 7 && Display_TakeResize()) GR_SetWindowSize(DisplayWidth, DisplayHeight);
    const int64_t framesBefore = Shell_FrameCount();
    Shell_RenderTheScene();
    // A tick that finished a frame presents it (and captures it when asked).
    if (FrameFlipped && !Shell_HasQuit()) {
        Display_Present();
        if (Shell_FrameCount() != framesBefore) Display_CaptureFrame(Shell_FrameCount());
    }
}

// ---------------------------------------------------------------------------

namespace {
// The program's arguments with the files of -game and -exit made absolute:
// on the shell a relative file name means the current directory, while the
// runner resolves names against its bundle folder.
std::vector<std::string> s_arguments;
std::vector<const char*> s_argumentPointers;

void KeepArguments(int argc, char** argv) {
    s_arguments.assign(argv, argv + argc);
    for (int i = 2; i < argc; ++i) {
        const std::string& option = s_arguments[static_cast<size_t>(i - 1)];
        std::string& value = s_arguments[static_cast<size_t>(i)];
        if ((option == "-game" || option == "-exit") && !value.empty() && value[0] != '/') {
            char directory[4096];
            if (getcwd(directory, sizeof(directory)) != nullptr) value = std::string(directory) + "/" + value;
        }
    }
    s_argumentPointers.clear();
    for (const std::string& argument : s_arguments) s_argumentPointers.push_back(argument.c_str());
    s_argumentPointers.push_back(nullptr);
}
}  // namespace

namespace {
// The options file beside the game data file: the -game file's folder, or
// the bundle's games folder.
std::string OptionsPathFor(int argc, char** argv) {
    std::string game;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-game") == 0) game = s_arguments[static_cast<size_t>(i + 1)];
    if (game.empty()) return std::string(GetAppBundlePath()) + "games/options.ini";
    const size_t slash = game.find_last_of('/');
    return (slash == std::string::npos ? std::string() : game.substr(0, slash + 1)) + "options.ini";
}
}  // namespace

int Shell_Main(int argc, char** argv) {
    Runner_InstallPlatformReporting();
    MemoryManager::Init();
    Thread_MarkMainThread();
    KeepArguments(argc, argv);
    Runner_SetProgramArguments(argc, s_argumentPointers.data());
    InstallSignals();
    Debug_SetShellPump(&PumpWhilePaused);
    s_unpaced = EnvFlag("ZENTRIK_UNPACED");
    s_fixedClock = EnvFlag("ZENTRIK_FIXED_CLOCK");
    g_FrameWaitDisabled = s_unpaced || s_fixedClock;
    if (const char* frames = std::getenv("ZENTRIK_MAX_FRAMES"); frames != nullptr)
        Shell_SetFrameLimit(std::atoll(frames));
    if (s_fixedClock) Timing_SetClock(&FixedClock);
    // A fixed clock's run repeats exactly only if no thread's work lands at a
    // frame that depends on the machine's load.
    Audio_AwaitGroupLoads(s_fixedClock);
    // The calendar starts at ZENTRIK_DATE when the time base starts.
    const char* date = std::getenv("ZENTRIK_DATE");
    if (date != nullptr && !Timing_SetDate(date)) {
        std::fprintf(stderr,
                     "zentrik: ZENTRIK_DATE \"%s\" is not a date-time such as 2024-12-31T23:59:30 (optionally "
                     "with Z or +01:00), years 1970-9999\n",
                     date);
        if (s_fixedClock) Timing_SetClock(nullptr);
        return 1;
    }

    Shell_DidFinishLaunching();
    // The context exists from launch: a window unless -headless is given or
    // no display is available; the data file's window size comes later.
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-headless") == 0) headless = true;
    Shell_SetOptionsPath(OptionsPathFor(argc, argv).c_str());
    // A window on a desktop takes the desktop form unless ZENTRIK_TARGET
    // names another target (the phone's form, as the journeys test it).
    const char* target = std::getenv("ZENTRIK_TARGET");
    Display_SetDesktopForm(target == nullptr || target[0] == '\0' || std::strcmp(target, "desktop") == 0);
    if (!Display_Open(headless, DisplayWidth, DisplayHeight)) return 1;
    // The main view exists from here on: the device kind is known before the
    // runner reads the game's options.
    Platform_MainViewCreated();
    g_DesktopWindow = !Display_IsHeadless();
    Display_ReadCaptureSettings();
    // A window delivers input; headless, only input playback and the
    // platform's virtual controllers do.
    if (!Display_IsHeadless()) {
        Display_AddEventHandler(&Input_CollectEvent);
        LogConsole.Output(" * * * * * * Register  audio Interruption callback * * * *\n");
        Display_AddEventHandler(&Platform_AudioEvent);
        Input_Init();
    }
    InputQuery_SetWindowDialogs(!Display_IsHeadless());
    GamepadList_SetPhysicalControllers(!Display_IsHeadless());
    LaunchState = 0;
    Shell_SetFrameTimer();
    while (!Shell_HasQuit()) {
        Display_PumpEvents();
        Shell_DrawView();
        s_ticks = (s_ticks + 1) & 0x3FFFFFFF;
        if (Shell_HasQuit()) break;
        Pace();
    }
    Display_Close();
    if (s_fixedClock) Timing_SetClock(nullptr);
    if (date != nullptr) Timing_SetDate(nullptr);
    return Shell_ExitCode();
}
