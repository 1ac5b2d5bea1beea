// What the runner's command line set, as the rest of the runtime reads it:
// the options, the parameter list, the bundle directory, and the job manager
// the start-up made. The runner (Run/Run_StartUp*.cpp) parses and sets them.
#pragma once
#include <cstdint>

class JobManager;

// The options read from the command line (reset by every parse).
struct RunnerOptions {
    bool debug = false;
    bool trace = false;
    bool vmTrace = false;  // the interpreter trace flag, also switched by debug_event
    bool nativeCallsOff = false;  // "-ext": native extension calls call nothing
    bool noErrors = false;
    bool oldExec = true;
    bool noAudio = false;
    bool inAWindow = false;
    int32_t minidumpMode = 0;
    bool fullMinidump = false;
    bool outputDebugString = false;  // the debug-output flag, also switched by debug_event
    bool record = false;
    bool playback = false;
    bool software = false;
    bool intel = false;
    bool networkDebug = false;
    bool vanillaGfx = false;
    bool headless = false;
    bool multiVb = false;
    bool noVb = false;
    bool compressTextures = false;
    bool manualVsync = false;
    bool noDirectInput = false;
    bool runTest = false;
    bool wallpaper = false;
    int32_t monitorMode = 0;
    int32_t monitorNumber = 0;
    int32_t sleepMargin = 0;
    bool sleepMarginGiven = false;
    int32_t profileDumpFrames = 0;
    int32_t debuggerPort = -1;  // "-debugger PORT": the debug server's port (0: a free one)
    uint32_t consoleMask = 0;
    uint32_t consoleMaskSecondary = 0;
    // Values of the options that take one (owned texts, null when not given).
    char* minidumpDir = nullptr;
    char* gameFile = nullptr;
    char* exitGameFile = nullptr;
    char* dir = nullptr;
    char* debugPath = nullptr;
    char* recordFile = nullptr;
    char* playbackFile = nullptr;
    char* outputFile = nullptr;
    char* debugOutputFile = nullptr;
    char* profileDumpFile = nullptr;
};
extern RunnerOptions g_RunnerOptions;

// The parameter list: every token of the command line in order.
int32_t Runner_GetParameterCount();
const char* Runner_GetParameter(int32_t index);

// The application bundle's directory, with a trailing '/'.
const char* GetBundleDirectory();
// Set by the runner from its command line (null: the executable's folder).
extern char* g_pBundleDirectory;

// The job manager start-up created (null before and after a run).
extern JobManager* g_pJobManager;
