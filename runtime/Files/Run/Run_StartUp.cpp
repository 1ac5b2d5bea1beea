// The runner's start: the banner, the command line and its options, the
// early initialisation, the start-up sequence with its log lines, the
// registration of every built-in function group and entering the main loop.
#include "Run/Run_StartUp.h"

#include "Particle/Particle_Main.h"
#include "Code/Code_Function.h"
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/Profiler.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "JobManager.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Option/Option_Main.h"
#include "Path/Path_Main.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Room/Room_Types.h"
#include "Room/Room_Load.h"
#include "Run/Run_Entry.h"
#include "Base/Run_Main.h"
#include "Run/Run_PlatformReport.h"
#include "Run/Run_Registrars.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Code/Code_MainCodeObject.h"
#include "Code/VM_Exec.h"
#include "Debug/Debug_Link.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "IO/IO_Main.h"
#include "IO/IO_Platform.h"
#include "IO/IO_Wallpaper.h"
#include "Base/LoadSave.h"
#include "Base/Run_Frame.h"
#include "Run/Run_Score.h"
#include "Run/Run_Step.h"
#include "Sound/Audio_Interface.h"
#include "Sprite/Sprite_EmbeddedImage.h"
#include "Runner/Runner_Form.h"
#include "Sprite/Sprite_TextureLoader.h"
#include "Support/Support_Digest.h"
#include "Timing.h"
#include "Variable/Variable_BuiltIn.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Builds one command line from the program arguments, or takes the one a restart left, parses it
// into g_RunnerOptions and brings the game up to its first frame. Runner_SetProgramArguments must
// run before Runner_Main, which parses the line, calls Runner_EarlyInit and then Runner_StartUp;
// that leads through Runner_DoTheWork to Run_Start. Parsing ends by copying options into globals
// read elsewhere. g_RunnerStartUpFailed is raised before parsing and lowered only once PrepareGame
// succeeds, so an early exit leaves it set. Nothing here loops: Run_Start returns, and frames run
// through Runner_Frame.
char* CommandLine = nullptr;
bool FirstRun = true;
bool g_RunnerStartUpFailed = false;
// Set by Runner_PrepareRestart when an -exit file has been turned into the next command line;
// Runner_Main clears it before that line is parsed.
bool g_RunnerRestartPending = false;
// Made in Runner_StartUp and deleted and nulled in Runner_Finalise, so a later start makes a new
// one.
JobManager* g_pJobManager = nullptr;
RunnerOptions g_RunnerOptions;
int64_t g_GameStartTime = 0;
RunState g_RunState;

namespace {

int s_argc = 0;
const char* const* s_argv = nullptr;

// The parameter list.
char** s_parameters = nullptr;
// Entries below this index are owned copies; the slots from here up to the capacity are
// uninitialised and must not be read or freed.
int32_t s_parameterCount = 0;
int32_t s_parameterCapacity = 0;

// Tokens are at most this long; longer ones are cut.
constexpr int32_t kTokenSize = 4096;

// Stores a copy, since callers pass the parser's token buffer, which the next read overwrites. The
// array doubles when full: 16 slots, then 32, then 64.
void AddParameter(const char* token) {
    if (s_parameterCount == s_parameterCapacity) {
        s_parameterCapacity = s_parameterCapacity ? s_parameterCapacity * 2 : 16;
        s_parameters = static_cast<char**>(
            MemoryManager::Realloc(s_parameters, sizeof(char*) * static_cast<size_t>(s_parameterCapacity),
                                   __FILE__, __LINE__));
    }
    s_parameters[s_parameterCount++] = MemoryManager::StrDup(token);
}

// Frees the old text before copying the new one, so `text` must not point into *target. The target
// ends up owning its copy.
void SetText(char** target, const char* text) {
    MemoryManager::Free(*target);
    *target = MemoryManager::StrDup(text);
}

// A byte that separates tokens outside quotes: 1..32 and 128..255.
bool IsSeparator(char c) { return static_cast<signed char>(c) <= 32; }

// The argument as one token: quoted when empty or holding a separator. The
// tokeniser drops every double quote, so quotes inside are left out.
void AppendArgument(std::string* line, const char* argument) {
    // Example: my game becomes "my game" in quotes, while -debug is added bare. Runner_NextToken
    // then gives back each of them as a single token.
    std::string token;
    bool needsQuotes = argument[0] == '\0';
    for (const char* p = argument; *p; ++p) {
        if (*p == '"') continue;
        // Bytes from 128 up count as separators too, so a path with UTF-8 accented letters is
        // quoted even when it holds no space.
        if (IsSeparator(*p)) needsQuotes = true;
        token += *p;
    }
    if (!line->empty()) *line += ' ';
    if (needsQuotes) *line += '"';
    *line += token;
    if (needsQuotes) *line += '"';
}

void LogBanner() {
    static const char kStars[] = "***************************************";
    LogConsole.Output("\n%s\n*     Quibo Games iPad Runner V0.1      *\n%s\t \n", kStars, kStars);
}

void LogVersionBox() {
    char text[128];
    // The text comes to 37 characters with these numbers. The rule above and below is 4 longer, 41
    // stars, to cover the "* " and " *" at the sides.
    std::snprintf(text, sizeof text, "Quibo Games Runner v%d.%d(%d)[r%d]", 2024, 0, 0, 32908);
    std::string rule(std::strlen(text) + 4, '*');
    LogConsole.Output("%s\n* %s *\n%s\n", rule.c_str(), text, rule.c_str());
}

// Callback for MemoryManager::DumpMemory in Run_Start, called with a name and a value; the context
// pointer is unused and passed as null there.
void LogMemoryFigure(void*, const char* name, int64_t value) {
    LogConsole.Output("  %s = %lld\n", name, static_cast<long long>(value));
}

// The command-line options that the rest of the runtime reads.
void ApplyOptions() {
    // Runs at the end of each parse, so a restart writes these globals again from the new line's
    // options or their defaults. The exceptions are the values guarded by an if below, which keep
    // what they held when the option is absent.
    const RunnerOptions& o = g_RunnerOptions;
    g_RunnerHeadless = o.headless;
    g_RunInAWindow = o.inAWindow;
    g_RunAsWallpaper = o.wallpaper;
    // "-noerrors": runtime errors are logged, no error box is shown.
    g_ErrorOptions.m_showErrorMessages = !o.noErrors;
    // Debug mode and the console output mask start from the line alone: a
    // restart does not keep the last game's overlay open.
    g_DebugSwitch = o.debug;
    g_RuntimeDebugFlags = o.consoleMask;
    if (o.debug) {
        DebugOverlay_CollapsedFlags = o.consoleMaskSecondary;
        Physics_SetAssertHandler(true);
    }
    // "-intel": clears are drawn as quads.
    g_Graphics.quadClear = o.intel;
    // Without -sleepmargin the current margin stands. The separate flag is needed because a margin
    // of 0 is a value that can be asked for.
    if (o.sleepMarginGiven) g_SleepMargin = o.sleepMargin;
    g_TraceSwitch = o.trace;
    // "-debugoutput": debug lines go where the system log goes.
    DebugConsole = o.debugOutputFile != nullptr ? static_cast<CConsole*>(&LogConsole) : &SilentConsole;
    // "-oldexec": no code object runs.
    g_CodeExecutionEnabled = o.oldExec;
    // The path gets its own copy, because Runner_FreeOptions and Run_ResetRunner each free their
    // own text.
    if (o.gameFile != nullptr) SetText(&g_pGameFilePath, o.gameFile);
}

}  // namespace

// ---------------------------------------------------------------------------
// Command line.

void Runner_SetProgramArguments(int argc, const char* const* argv) {
    // Only the pointer is kept, so the argument array must stay alive until Runner_Main has built
    // the command line from it.
    s_argc = argc;
    s_argv = argv;
}

// Joins the arguments into a line that Runner_NextToken can split again, and adds the bundled game
// when no argument is exactly -game. The result is a copy from MemoryManager that the caller must
// free. Null arguments are skipped, and with no arguments at all the line holds just the default
// game.
char* Runner_BuildCommandLine(const char* bundlePath, int argc, const char* const* argv) {
    std::string line;
    bool gameGiven = false;
    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        AppendArgument(&line, argv[i]);
        gameGiven |= std::strcmp(argv[i], "-game") == 0;
    }
    if (!gameGiven) {
        if (!line.empty()) line += ' ';
        line += "-game \"";
        // No slash is added between the two parts, so the bundle path must end in one: /app/ gives
        // /app/games/game.ios. A null path leaves the relative games/game.ios.
        line += bundlePath != nullptr ? bundlePath : "";
        line += "games/game.ios\"";
    }
    return MemoryManager::StrDup(line.c_str());
}

// Skips separators, copies one token into the buffer and leaves the cursor just behind it, ready
// for the next call. False means that only separators were left; an empty pair of quotes still
// returns true, with an empty token.
bool Runner_NextToken(const char** cursor, char* buffer, int32_t size) {
    const char* p = *cursor;
    while (*p != '\0' && IsSeparator(*p)) ++p;
    if (*p == '\0') {
        *cursor = p;
        if (size > 0) buffer[0] = '\0';
        return false;
    }
    int32_t length = 0;
    bool quoted = false;
    for (; *p != '\0'; ++p) {
        // A quote toggles the mode and is dropped, and it doesn't end the token: ab"c d"e comes
        // out as the single token abc de. An unclosed quote runs to the end of the line.
        if (*p == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsSeparator(*p)) break;
        // Characters beyond size - 1 are dropped but still consumed, so the rest of a long token
        // doesn't turn up as a token of its own. One byte is kept for the terminator.
        if (length < size - 1) buffer[length++] = *p;
    }
    if (size > 0) buffer[length] = '\0';
    *cursor = p;
    return true;
}

int32_t Runner_GetParameterCount() { return s_parameterCount; }

// Returns null for an index out of range. The text belongs to the list and is valid until the next
// parse or Runner_FreeOptions.
const char* Runner_GetParameter(int32_t index) {
    return index >= 0 && index < s_parameterCount ? s_parameters[index] : nullptr;
}

void Runner_FreeOptions() {
    RunnerOptions& o = g_RunnerOptions;
    // Each text option that owns memory must be listed here: the assignment of a fresh
    // RunnerOptions below would otherwise drop its pointer and leak the text.
    for (char** text : {&o.minidumpDir, &o.gameFile, &o.exitGameFile, &o.dir, &o.debugPath, &o.recordFile,
                        &o.playbackFile, &o.outputFile, &o.debugOutputFile, &o.profileDumpFile}) {
        MemoryManager::Free(*text);
        *text = nullptr;
    }
    o = RunnerOptions();
    for (int32_t i = 0; i < s_parameterCount; ++i) MemoryManager::Free(s_parameters[i]);
    MemoryManager::Free(s_parameters);
    s_parameters = nullptr;
    // The capacity must go back to zero along with the array, or AddParameter would write through
    // the null pointer instead of allocating.
    s_parameterCount = s_parameterCapacity = 0;
}

// Replaces all earlier options and parameters with those of `line`; null counts as an empty line.
// Option names are matched exactly, including case, and both options and their values also go into
// the parameter list.
void Runner_ParseCommandLine(const char* line) {
    Runner_FreeOptions();
    RunnerOptions& o = g_RunnerOptions;
    char* token = static_cast<char*>(MemoryManager::Alloc(kTokenSize, __FILE__, __LINE__, false));
    const char* cursor = line != nullptr ? line : "";
    bool gameSeen = false;

    // Reads the next token as the value of an option; empty at the end of the line.
    auto value = [&](char** target) {
        // The next token is taken as the value whatever it looks like, even if it starts with a
        // dash. The value also stays in `token`, which is how the numeric options read it after
        // value(nullptr).
        if (Runner_NextToken(&cursor, token, kTokenSize)) AddParameter(token);
        else token[0] = '\0';
        if (target != nullptr) SetText(target, token);
    };

    while (Runner_NextToken(&cursor, token, kTokenSize)) {
        AddParameter(token);
        // Copied because value() overwrites the token buffer while the option is still being
        // handled.
        const std::string option = token;
        if (option == "-debug") {
            // Only a -debug that stands before -game switches debug mode on; after -game it is
            // merely kept as a parameter.
            if (!gameSeen) {
                o.debug = true;
                o.consoleMask = o.consoleMaskSecondary = 0x40000002u;
            }
        } else if (option == "-trace") {
            o.trace = true;
        } else if (option == "-vmtrace") {
            o.vmTrace = true;
        } else if (option == "-ext") {
            o.nativeCallsOff = true;
        } else if (option == "-noerrors") {
            o.noErrors = true;
        } else if (option == "-oldexec") {
            o.oldExec = false;
        } else if (option == "-noaudio") {
            o.noAudio = true;
        } else if (option == "-inawindow") {
            o.inAWindow = true;
        } else if (option == "-minidump") {
            o.minidumpMode = 1;
            o.fullMinidump = false;
        } else if (option == "-fullminidump") {
            o.minidumpMode = 1;
            o.fullMinidump = true;
        } else if (option == "-outputdebugstring") {
            o.outputDebugString = true;
        } else if (option == "-minidumpdir") {
            value(&o.minidumpDir);
        } else if (option == "-game") {
            gameSeen = true;
            value(&o.gameFile);
        } else if (option == "-exit") {
            value(&o.exitGameFile);
        } else if (option == "-dir") {
            value(&o.dir);
        } else if (option == "-qbdebugpath") {
            value(&o.debugPath);
        } else if (option == "-record") {
            o.record = true;
            value(&o.recordFile);
        } else if (option == "-software") {
            o.software = true;
        } else if (option == "-intel") {
            o.intel = true;
        } else if (option == "-audiodebug") {
            // Adds its bits to the mask instead of replacing it: after -debug, 0x40000002 becomes
            // 0x40000012. The secondary mask is left alone.
            o.consoleMask |= 0x40000010u;
        } else if (option == "-networkdebug") {
            o.networkDebug = true;
        } else if (option == "-vanillaGFX") {
            o.vanillaGfx = true;
        } else if (option == "-playback") {
            o.playback = true;
            value(&o.playbackFile);
        } else if (option == "-output") {
            value(&o.outputFile);
        } else if (option == "-debugoutput") {
            value(&o.debugOutputFile);
        } else if (option == "-headless") {
            o.headless = true;
            o.minidumpMode = 1;
        } else if (option == "-profiledump") {
            // Takes two values in this order, the file and then the frame count: -profiledump
            // out.txt 60 gives 60 frames.
            value(&o.profileDumpFile);
            value(nullptr);
            o.profileDumpFrames = std::atoi(token);
        } else if (option == "-debugger") {
            value(nullptr);
            o.debuggerPort = std::atoi(token);
            // Port numbers end at 65535, so 70000 is stored as -1. A missing or non-numeric value
            // reads as 0 and passes this check.
            if (o.debuggerPort < 0 || o.debuggerPort > 65535) o.debuggerPort = -1;
        } else if (option == "-sleepmargin") {
            value(nullptr);
            o.sleepMargin = std::atoi(token);
            o.sleepMarginGiven = true;
        } else if (option == "-multivb") {
            o.multiVb = true;
        } else if (option == "-novb") {
            o.noVb = true;
        } else if (option == "-compresstextures") {
            o.compressTextures = true;
        } else if (option == "-manualvsync") {
            o.manualVsync = true;
        } else if (option == "-nodirectinput") {
            o.noDirectInput = true;
        } else if (option == "-runTest") {
            o.runTest = true;
        } else if (option == "-wallpaper") {
            o.wallpaper = true;
        } else if (option == "-monitor") {
            value(nullptr);
            // Examples: span gives mode 2, main gives mode 0, and 3 gives mode 1 with monitor
            // number 3. Any other word also gives mode 1, with number 0 from atoi.
            if (std::strcmp(token, "span") == 0) {
                o.monitorMode = 2;
            } else if (std::strcmp(token, "main") == 0) {
                o.monitorMode = 0;
            } else {
                o.monitorMode = 1;
                o.monitorNumber = std::atoi(token);
            }
        }
        // Any other token is no option: it stays in the parameter list only.
    }
    MemoryManager::Free(token);
    ApplyOptions();
}

// ---------------------------------------------------------------------------
// Start.

void Runner_Main() {
    Runner_InstallPlatformReporting();
    LogBanner();
    // On a restart the line written by Runner_PrepareRestart must survive, so the program
    // arguments are used only while FirstRun holds.
    if (FirstRun) {
        MemoryManager::Free(CommandLine);
        CommandLine = Runner_BuildCommandLine(GetBundleDirectory(), s_argc, s_argv);
    }
    LogConsole.Output("CommandLine: %s\n", CommandLine);
    MemoryManager::Init();
    LogConsole.Output("MemoryManager allocated: %lld\n", static_cast<long long>(MemoryManager::GetStats().bytesInUse));
    // Assumes failure up front, so that each return or error on the way to Runner_DoTheWork's last
    // steps needs no handling of its own.
    g_RunnerStartUpFailed = true;
    g_RunnerRestartPending = false;
    Runner_ParseCommandLine(CommandLine);
    // Stays false unless Runner_EarlyInit reaches its return, so an error inside the guarded call
    // also keeps Runner_StartUp from running.
    bool early = false;
    Runner_Guarded([&] { early = Runner_EarlyInit(); });
    if (early) Runner_StartUp();
}

void Run_InitRunState() {
    RunState& s = g_RunState;
    // The captions are counted references, so they are released before the assignment below
    // overwrites their pointers.
    for (RefString** caption : {&s.captionScore, &s.captionLives, &s.captionHealth}) RunCaption_Release(caption);
    s = RunState();
    s.captionScore = RunCaption_Make("Score: '");
    s.captionLives = RunCaption_Make("Lives: ");
    s.captionHealth = RunCaption_Make("Health: ");
    // Only the health caption starts with a text.
    RunCaption_Release(&s.captionScore);
    RunCaption_Release(&s.captionLives);
    // Makes the next Run_Start call Run_GameInit.
    GameRunning = false;
    NewRoom = -1;
    AppSurface_SetDefaults();
}

bool Runner_EarlyInit() {
    EmbeddedImage_Init();
    Timing_Init();  // get_timer and current_time count from the runner's start
    CRC32_Init();
    File_CreateTempDirectory();
    GR_InitUnitCircle(24);
    Texture_ResetStages();
    Particle_ResetAll();
    Run_InitRunState();
    Variable_BuiltIn_Init();
    Path_Init();
    HighScore_Init();
    Run_ClearPendingLists();
    Camera_InitFunctions();
    // Records how many built-in functions are registered by this point. A registration moved
    // across this line changes the count.
    g_RunnerEarlyFunctionCount = g_BuiltinFunctionCount;
    ProcessMessages();
    return true;
}

void Runner_StartUp() {
    // A return inside this lambda ends the whole start-up, since nothing follows the guarded call;
    // g_RunnerStartUpFailed is then still true.
    Runner_Guarded([] {
        Thread_MarkMainThread();
        LogConsole.Output("Create Error Form\n");
        ErrorForm_Init(&g_ErrorForm);

        if (g_pJobManager == nullptr) {
            g_pJobManager = new JobManager();
            g_pJobManager->Init();
            g_pJobManager->StartThreads();
        }
        TextureLoadManager::Init();
        MemoryManager::Init();
        LogVersionBox();

        MemoryManager::Init();
        // A failure is only logged here. The header check below decides whether the start goes on.
        if (RunnerLoadGame() != 0) LogConsole.Output("%s\n", GameFile_GetError() ? GameFile_GetError() : "");
        g_GameStartTime = Timing_WallSeconds();

        LogConsole.Output("Get Resolution\n");
        if (!LoadGameHeader(g_pGameFileBase, g_GameFileSize)) {
            LogConsole.Output("Failed to load the game\n");
            return;
        }
        LogConsole.Output("Create Window\n");
        Display_SetInitialSize(g_InitialWindowWidth, g_InitialWindowHeight);
        LogConsole.Output("Init Graphics\n");
        if (!Graphics_InitStep()) return;
        LogConsole.Output("IO Init\n");
        IO_Init();
        LogConsole.Output("Process Messages\n");
        ProcessMessages();
        // This platform's shell draws its own launch splash, so the runner draws none.
        LogConsole.Output("Splash!\n");
        LogConsole.Output("Start Frame\n");
        Start_Frame();
        LogConsole.Output("Part Create Textures\n");
        Particle_CreateShapeTextures();
        LogConsole.Output("Debug Init Remote Interface\n");
        Debug_InitRemoteInterface();
        LogConsole.Output("VM Init\n");
        VM_Init();
        if (g_RunnerOptions.wallpaper) {
            LogConsole.Output("Wallpaper Network\n");
            Wallpaper_InitNetwork();
        }
        LogConsole.Output("Create Load Form\n");
        LogConsole.Output("Do The Work\n");
        Runner_DoTheWork();
        if (Skeleton_ErrorCount() > 0)
            RuntimeError_Printf("Spine Errors Detected: %d errors found - last error:\n%s\n see console output for "
                                "further errors",
                                Skeleton_ErrorCount(), Skeleton_LastError());
    });
}

void Runner_DoTheWork() {
    // Seeds the C library's rand from the clock in whole seconds, so two starts within the same
    // second get the same sequence.
    std::srand(static_cast<unsigned>(Timing_WallSeconds()));
    CRC32_Init();
    if (!LoadGameData()) {
        LogConsole.Output("Failed to load the game\n");
        return;
    }
    LogConsole.Output("Variable_Global_Init()\n");
    Variable_Global_Init();
    LogConsole.Output("PrepareGame()\n");
    if (!PrepareGame()) return;
    // The only place that reports success. It comes before Run_Start, so an error raised in there
    // no longer counts as a failed start.
    g_RunnerStartUpFailed = false;
    LogConsole.Output("Run_Start\n");
    Run_Start();
    Audio_PostSystemStatus();
}

// Sets the per-game values of the run state back without touching the captions, which
// Run_InitRunState makes. Reads the game's speed and options, so those must be loaded first.
void Run_ResetRunState() {
    FrameClock_SetFPS(g_GameSpeed);
    RunState& s = g_RunState;
    s.score = 0;
    s.lives = -1;
    s.cursorSprite = -1;
    s.cursorImage = 0;
    s.transitionKind = 0;
    Window_SetCursor(g_OptionShowCursor ? 0 : -1);
    // Bit 0 of the stored flags switches interpolation: flags of 5 pass 1, flags of 4 pass 0.
    GR_SetTextureInterpolation(static_cast<int32_t>(g_OptionStored.m_flags & 1u));
}

// The run state's reset also sets the game speed and the window cursor.
void Game_Prepare() {
    GR_Draw_SetColour(static_cast<int32_t>(g_OptionDrawColour));
    Run_ResetRunState();
}

void Run_Start() {
    if (!GameRunning) {
        // Set before Run_GameInit, so a Run_Start reached from inside it would not initialise the
        // game a second time.
        GameRunning = true;
        Run_GameInit();
    }
    WaitingForDebugger = false;
    // Comes after Run_GameInit, so the timing fields are fresh when the first frame runs and not
    // left from before the game's set-up.
    Run_ResetFrameTiming();
    ProcessMessages();
    LogConsole.Output("**********************************.\n");
    LogConsole.Output("Entering main loop.\n");
    LogConsole.Output("**********************************.\n");
    LogConsole.Output("Current Memory Stats\n");
    MemoryManager::DumpMemory(&LogMemoryFigure, nullptr, 0);
    if (g_DebuggerEventsOff == 0) Profiler::Init(g_RunnerOptions.profileDumpFile, g_RunnerOptions.profileDumpFrames);
    // Only raises a flag and logs; the function still returns at once and does not block here for
    // the connection.
    if (Debug_WaitForDebugger()) {
        WaitingForDebugger = true;
        LogConsole.Output("...Waiting for debugger to connect...\n");
    }
}
