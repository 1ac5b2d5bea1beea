// The game harness (see GameHarness.h): the runner's own entries (start, one
// frame per tick, end) called as the platform shell calls them headless,
// with the shell's fixed clock, and the game's state read through the
// built-ins a script would call.
#include "game/support/GameHarness.h"

#include "Code/Code_Function.h"
#include "Code/VM_ExecCompiled.h"
#include "Code/VM_ExecException.h"
#include "Code/ZK_Kit.h"
#include "Base/Debug_Console.h"
#include "MemoryManager.h"
#include "Room/Room_Types.h"
#include "Base/Run_Frame.h"
#include "Base/Run_Main.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"
#include "IO/iPad/SystemServices.h"
#include "Platform_Display.h"
#include "Timing.h"
#include "support/BuiltinCall.h"
#include "support/GLDevice.h"
#include "support/GameBundle.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

// Runs the game inside the test process and lets a test step it and look into it. The constructor
// saves the process-wide runner values, redirects environment, clock and console output to the
// harness, and then calls Runner_Main; Frames advances the clock and runs one Runner_Frame per
// step; the destructor shuts the runner down and restores. State is read and changed through Call,
// which looks a built-in up by name, while PushState goes through the script defined first here.
// The clock and the log pointer are file-wide, so two live harnesses would share them.
ZK_VARIABLE(gameStateManager)
ZK_VARIABLE(PushState)
ZK_FUNCTION(asset_get_index)
ZK_FUNCTION(script_exists)

// harness_push_state(name, args...): the state made by the constructor named,
// pushed on the game's stack; false when there is no such constructor.
ZK_SCRIPT(harness_push_state) {
    zk::Value constructor = fn.call(fun::asset_get_index, fn.arg(0));
    if (!(constructor >= 0) || !fn.call(fun::script_exists, constructor)) return fn.ret(zk::Value::Bool(false));
    zk::Value state;
    // The count includes the constructor's name, so PushState("X", {1, 2}) arrives as 3 and passes
    // two arguments on. At most three reach the constructor.
    switch (fn.argCount()) {
    case 1: state = fn.call(fun::NewZKCObject, constructor); break;
    case 2: state = fn.call(fun::NewZKCObject, constructor, fn.arg(1)); break;
    case 3: state = fn.call(fun::NewZKCObject, constructor, fn.arg(1), fn.arg(2)); break;
    default: state = fn.call(fun::NewZKCObject, constructor, fn.arg(1), fn.arg(2), fn.arg(3)); break;
    }
    fn.callOn(zk::global[var::gameStateManager].Get(), var::PushState, state);
    fn.ret(zk::Value::Bool(true));
}

namespace testsupport {

namespace {
// The shell's fixed clock: one timer period (1,000,000 / 60 µs, truncated)
// per frame.
constexpr int64_t kTickMicros = 1000000 / 60;
// Frames moves this value and FixedClock only reads it, so game time stands still between frames.
// Three default frames after a start take it from 1,000,000 to 1,049,998.
std::atomic<int64_t> s_now{1000000};
int64_t FixedClock() { return s_now.load(); }

// Collect is installed as a plain function and carries no object, so the running harness's log is
// reached through this pointer.
std::string* s_log = nullptr;
void Collect(const char* text) {
    if (s_log != nullptr) *s_log += text;
}
}  // namespace

// Lives until the destructor's body has finished, so the log and the save folder object still
// exist while the runner shuts down.
struct GameHarness::State {
    bool started = false;
    std::string error, log;
    int64_t frames = 0;
    TempDir save{"zentrik_harness"};
    std::vector<std::string> settings;  // names set, unset at the end
    testbuiltins::BuiltinTableSwap builtins;
    CompiledGameDescriptor* savedGame = nullptr;
    int32_t savedCodeCount = 0;
    ScriptCallFrame** savedCallFrames = nullptr;
    double savedFps = 0.0;
    bool savedWaitDisabled = false;
};

GameHarness::GameHarness(std::initializer_list<Setting> settings, const std::string& options)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    // On failure the path is empty and the reason is already in error; nothing process-wide has
    // been changed by the constructor at this point.
    const std::string game = EnsureGameBundle(&s.error);
    if (game.empty()) return;
    if (!gltest::EnsureDevice()) {
        s.error = "no graphics device";
        return;
    }
    for (const Setting& setting : settings) {
        // Replaces a value already in the environment; the name is kept so that the destructor can
        // unset it.
        setenv(setting.name, setting.value, 1);
        s.settings.emplace_back(setting.name);
    }
    // A run that names its save folder (to find there what an earlier run
    // wrote) keeps it; every other run gets a fresh one.
    if (std::none_of(settings.begin(), settings.end(),
                     [](const Setting& setting) { return std::strcmp(setting.name, "ZENTRIK_SAVE_DIR") == 0; })) {
        setenv("ZENTRIK_SAVE_DIR", s.save.c_str(), 1);
        s.settings.emplace_back("ZENTRIK_SAVE_DIR");
    }
    // These must be read before Runner_Main, while they still hold the values from before this
    // game.
    s.savedGame = g_pCompiledGame;
    s.savedCodeCount = g_CodeCount;
    s.savedCallFrames = g_ppScriptCallFrames;
    s.savedFps = FrameClock_GetSetFPS();
    s.savedWaitDisabled = g_FrameWaitDisabled;
    // Collection begins before the start-up, so that a failed start can put the runner's own
    // output into the error text.
    s_log = &s.log;
    ConsoleOutputHook = &Collect;
    s_now = 1000000;
    Timing_SetClock(&FixedClock);
    g_FrameWaitDisabled = true;
    s.builtins.Empty();
    FirstRun = false;
    // The bundle path is quoted so that spaces in it do not split it. The copy comes from
    // MemoryManager and is freed there by the destructor.
    CommandLine = MemoryManager::StrDup(("-headless " + options + " -game \"" + game + "\"").c_str());
    // The shell's main view, made before the runner starts: the device kind.
    Platform_MainViewCreated();
    Runner_Main();
    s.started = GameRunning && !g_RunnerStartUpFailed;
    if (!s.started) s.error = "the runner did not start: " + s.log;
}

GameHarness::~GameHarness() {
    State& s = *m_state;
    if (s.started) {
        // A game that ended by itself skips this; otherwise one more frame is run to act on the
        // room switch before Runner_End.
        if (GameRunning) {
            NewRoom = -100;  // game_end's room switch
            Runner_Frame();
        }
        Runner_End();
        MemoryManager::Free(CommandLine);
        CommandLine = nullptr;
        s.builtins.Restore();
        // Put back only after Runner_End, so that the shutdown still sees the game's own values.
        g_pCompiledGame = s.savedGame;
        g_CodeCount = s.savedCodeCount;
        g_ppScriptCallFrames = s.savedCallFrames;
        FrameClock_SetFPS(s.savedFps);
    }
    g_FrameWaitDisabled = s.savedWaitDisabled;
    Timing_SetClock(nullptr);
    // The log string is destroyed with the harness, so neither the hook nor the pointer may
    // outlast it.
    ConsoleOutputHook = nullptr;
    s_log = nullptr;
    for (const std::string& name : s.settings) unsetenv(name.c_str());
}

bool GameHarness::Started() const { return m_state->started; }
const std::string& GameHarness::Error() const { return m_state->error; }
bool GameHarness::Running() const { return m_state->started && GameRunning; }
int64_t GameHarness::FrameCount() const { return m_state->frames; }
std::string GameHarness::Log() const { return m_state->log; }

bool GameHarness::Frames(int32_t count, int64_t frameMicros) {
    // Running is checked before each step, so no frame runs after the game has ended, and a count
    // of 0 only reports the state.
    for (int32_t i = 0; i < count && Running(); ++i) {
        // The clock moves before the frame runs, so the frame already sees its new time. A length
        // of 0 or less means the default tick.
        s_now += frameMicros > 0 ? frameMicros : kTickMicros;
        gltest::EnsureDevice();
        Runner_Frame();
        ++m_state->frames;
    }
    return Running();
}

bool GameHarness::PushState(const char* constructor, std::initializer_list<double> args) {
    std::vector<zk::Value> values{zk::Value::String(constructor)};
    for (double a : args) values.emplace_back(a);
    // Filled only once values is complete: a later emplace_back could move the elements and leave
    // these pointers dangling.
    std::vector<RValue*> pointers;
    for (zk::Value& v : values) pointers.push_back(&v);
    zk::Value result = zk::Value::Undefined();
    zkc_Script_harness_push_state(nullptr, nullptr, result, static_cast<int32_t>(pointers.size()), pointers.data());
    return static_cast<bool>(result);
}

zk::Value GameHarness::Call(const char* builtin, std::initializer_list<zk::Value> args) {
    // The elements of an initializer_list are const, so the call gets a copy it may write to.
    std::vector<zk::Value> values(args);
    zk::Value result = zk::Value::Undefined();
    int row = -1;
    // An unknown name or a row outside the table fails the test without stopping it, and the
    // caller gets undefined.
    if (!FindFunctionId(builtin, &row) || row < 0 || row >= g_BuiltinFunctionCount) {
        ADD_FAILURE() << builtin << " is not a built-in";
        return result;
    }
    try {
        CallBuiltinRow(row, result, nullptr, nullptr, static_cast<int>(values.size()), values.data());
    } catch (const QBZKCException& e) {
        ADD_FAILURE() << builtin << " raised \"" << e.Message() << "\"";
    }
    return result;
}

int32_t GameHarness::Count(int32_t object) {
    return Call("instance_number", {zk::Value(static_cast<double>(object))}).Int();
}

zk::Value GameHarness::Find(int32_t object, int32_t nth) {
    return Call("instance_find", {zk::Value(static_cast<double>(object)), zk::Value(static_cast<double>(nth))});
}

zk::Value GameHarness::Member(const zk::Value& holder, const char* name) {
    return Call("variable_instance_get", {holder, zk::Value::String(name)});
}

zk::Value GameHarness::Global(const char* name) { return Call("variable_global_get", {zk::Value::String(name)}); }

void GameHarness::SetGlobal(const char* name, const zk::Value& value) {
    Call("variable_global_set", {zk::Value::String(name), value});
}

GameHarness::Frame GameHarness::Capture() const {
    Frame frame;
    std::vector<uint8_t> rows;
    // When no frame can be read, rgba stays empty, so check it before using At.
    if (!Display_ReadFrame(&rows, &frame.width, &frame.height)) return frame;
    // GL's bottom row first, turned to the top row first.
    frame.rgba.resize(rows.size());
    const size_t stride = static_cast<size_t>(frame.width) * 4;
    // For an image 100 wide and 4 high the stride is 400 bytes, and row 0 is copied from byte
    // 1200, the last row read.
    for (int32_t y = 0; y < frame.height; ++y)
        std::copy_n(&rows[static_cast<size_t>(frame.height - 1 - y) * stride], stride, &frame.rgba[y * stride]);
    return frame;
}

}  // namespace testsupport
