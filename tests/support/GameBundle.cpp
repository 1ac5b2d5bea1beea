// The game bundle loaded for a test suite (see GameBundle.h): packed once
// per test program by the packing tool's own code with this program's
// compiled game (so code indexes match), then the steps of the runner's
// start-up that read the data file (built-ins, the compiled game's
// descriptor, the header pass and the chunk pass), undone when the suite
// ends.
#include "support/GameBundle.h"

#include "BuildPaths.h"
#include "Background/Background_Main.h"
#include "Code/Code_Function.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCompiled.h"
#include "Code/VM_ExecException.h"
#include "Game_Content.h"
#include "Extension/Extension_Main.h"
#include "Font/Font_Main.h"
#include "Instance/Instance_GC.h"
#include "Object/Object_Main.h"
#include "Path/Path_Main.h"
#include "Script/Script_Main.h"
#include "Shader/Shader_Main.h"
#include "TimeLine/TimeLine_Main.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Pack_Check.h"
#include "Pack_Files.h"
#include "Pack_Game.h"
#include "Option/Option_Main.h"
#include "Room/Room_Main.h"
#include "Base/Run_Frame.h"
#include "Run/Run_StartUp.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"
#include "Runner/Runner_FormInternal.h"
#include "Sound/Audio_Interface.h"
#include "Sprite/Sprite_Main.h"
#include "support/GLDevice.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport {

namespace {

// What the suite loaded, and what it replaced, to put back when it ends.
struct BundleState {
    bool loaded = false;
    std::string error;
    uint8_t* image = nullptr;
    CompiledGameDescriptor descriptor{};
    testbuiltins::BuiltinTableSwap builtins;
    CompiledGameDescriptor* savedGame = nullptr;
    int32_t savedCodeCount = 0;
    ScriptCallFrame** savedCallFrames = nullptr;
    char* savedWorking = nullptr;
    char* savedBundle = nullptr;
    // Settings the game's header and options chunk change.
    bool savedCopyOnWrite = true;
    int32_t savedVersion[4] = {};
    int32_t savedWindow[2] = {};
    double savedSpeed = 0.0, savedFps = 0.0;
    std::unique_ptr<TempDir> save;
};
BundleState* s_bundle = nullptr;

char* Dup(const std::string& text) { return MemoryManager::StrDup(text.c_str()); }

namespace fs = std::filesystem;

// What the packed bundle was made from: this program (whose compiled game
// numbers the code) and the newest file of the content source (texts are
// read from there when the game is packed).
std::string BundleStamp() {
    std::error_code ignored;
    const fs::path self = fs::read_symlink("/proc/self/exe", ignored);
    auto ticks = [](const fs::path& path) {
        std::error_code e;
        return static_cast<long long>(fs::last_write_time(path, e).time_since_epoch().count());
    };
    long long newest = 0;
    for (auto it = fs::recursive_directory_iterator(ZENTRIK_CONTENT_SOURCE_DIR, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        newest = std::max(newest, ticks(it->path()));
    return self.string() + " " + std::to_string(ticks(self)) + " " + std::to_string(fs::file_size(self, ignored)) +
           " " + std::to_string(newest);
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Packs the game with this program's compiled game into the shared folder,
// unless a pack of the same program and content is there already. Test
// processes running side by side take turns through a lock file.
bool PackBundle(CompiledGameDescriptor* descriptor, std::string* error) {
    const fs::path root = ZENTRIK_TEST_BUNDLE_DIR;
    std::error_code ignored;
    fs::create_directories(root, ignored);
    const int lock = open((root / "lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        *error = "cannot lock " + (root / "lock").string();
        if (lock >= 0) close(lock);
        return false;
    }
    const std::string stamp = BundleStamp();
    bool ok = ReadText(root / "stamp") == stamp && fs::exists(root / "games" / "game.ios");
    if (!ok) {
        fs::remove_all(root / "games", ignored);
        fs::remove(root / "stamp", ignored);
        fs::create_directories(root / "games", ignored);
        Pack::Game game;
        Pack::AddCompiledGame(*descriptor, &game);
        // Global code of a test fixture that calls a built-in only its own
        // test registers stays out, so that the game starts as it ships.
        const int32_t fixtureGlobal = Pack::CompiledCodeIndex(*descriptor, "zkc_GlobalScript_TinySetup");
        std::erase(game.globalInit, fixtureGlobal);
        ok = Game_AddContent(&game, error) && Pack::WriteGameFiles(game, (root / "games" / "game.ios").string(), error);
        if (ok) std::ofstream(root / "stamp", std::ios::binary) << stamp;
    }
    flock(lock, LOCK_UN);
    close(lock);
    return ok;
}

bool Load(BundleState* state) {
    g_pCompiledGame = CompiledGame_Describe(&state->descriptor);
    g_CodeCount = g_pCompiledGame->m_codeCount;
    g_ppScriptCallFrames = g_pCompiledGame->m_callFrames;
    if (!PackBundle(&state->descriptor, &state->error)) {
        state->error = "packing the game: " + state->error;
        return false;
    }
    const fs::path file = GameBundleFolder() / "game.ios";
    const std::string bytes = ReadText(file);
    if (bytes.empty()) {
        state->error = "cannot read " + file.string();
        return false;
    }
    // The loader keeps pointers into the image while the game is loaded.
    state->image = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size(), __FILE__, __LINE__, false));
    std::memcpy(state->image, bytes.data(), bytes.size());
    return Pack::CheckGameFile(state->image, static_cast<uint32_t>(bytes.size()), &state->error);
}

}  // namespace

std::filesystem::path GameBundleFolder() { return std::filesystem::path(ZENTRIK_TEST_BUNDLE_DIR) / "games"; }

std::string EnsureGameBundle(std::string* error) {
    static CompiledGameDescriptor s_descriptor{};
    if (!PackBundle(CompiledGame_Describe(&s_descriptor), error)) {
        *error = "packing the game: " + *error;
        return "";
    }
    return (GameBundleFolder() / "game.ios").string();
}

void GameBundleTest::SetUpTestSuite() {
    Thread_MarkMainThread();
    auto* state = new BundleState();
    s_bundle = state;
    state->save = std::make_unique<TempDir>("zentrik_bundle");
    setenv("ZENTRIK_SAVE_DIR", state->save->c_str(), 1);
    state->savedGame = g_pCompiledGame;
    state->savedCodeCount = g_CodeCount;
    state->savedCallFrames = g_ppScriptCallFrames;
    state->savedCopyOnWrite = g_ArrayCopyOnWrite;
    state->savedVersion[0] = g_VersionMajor;
    state->savedVersion[1] = g_VersionMinor;
    state->savedVersion[2] = g_VersionBuild;
    state->savedVersion[3] = g_VersionRevision;
    state->savedWindow[0] = g_InitialWindowWidth;
    state->savedWindow[1] = g_InitialWindowHeight;
    state->savedSpeed = g_GameSpeed;
    state->savedFps = FrameClock_GetSetFPS();
    state->savedWorking = g_pWorkingDirectory;
    state->savedBundle = g_pBundleDirectory;
    g_pWorkingDirectory = Dup(GameBundleFolder().string() + "/");
    g_pBundleDirectory = Dup(GameBundleFolder().parent_path().string() + "/");
    // Shaders compile at load when the device is ready.
    if (gltest::EnsureDevice()) gltest::ResetDevice(540, 960);
    state->builtins.Empty();
    InitZKCFunctions();
    state->loaded = Load(state);
}

void GameBundleTest::TearDownTestSuite() {
    BundleState* state = s_bundle;
    if (state == nullptr) return;
    // What the chunk pass made: the asset tables (emptied in the order the
    // chunk pass empties them), the extensions, shaders, the sound table and
    // the collector's thread.
    Sprite_Free();
    Background_DeleteAll();
    Path_Init();
    Script_Init();
    Font_Init();
    TimeLine_ResetAll();
    Object_ResetAll();
    Room_Free();
    Extension_Free();
    Shader_Free();
    Audio_Quit();
    GC_StopThread();
    Form_ForgetImage();
    GameFile_ClearError();
    MemoryManager::Free(state->image);
    Option_SetDefaults();
    g_ArrayCopyOnWrite = state->savedCopyOnWrite;
    g_VersionMajor = state->savedVersion[0];
    g_VersionMinor = state->savedVersion[1];
    g_VersionBuild = state->savedVersion[2];
    g_VersionRevision = state->savedVersion[3];
    g_InitialWindowWidth = state->savedWindow[0];
    g_InitialWindowHeight = state->savedWindow[1];
    g_GameSpeed = state->savedSpeed;
    FrameClock_SetFPS(state->savedFps);
    state->builtins.Restore();
    g_pCompiledGame = state->savedGame;
    g_CodeCount = state->savedCodeCount;
    g_ppScriptCallFrames = state->savedCallFrames;
    MemoryManager::Free(g_pWorkingDirectory);
    MemoryManager::Free(g_pBundleDirectory);
    g_pWorkingDirectory = state->savedWorking;
    g_pBundleDirectory = state->savedBundle;
    unsetenv("ZENTRIK_SAVE_DIR");
    delete state;
    s_bundle = nullptr;
}

void GameBundleTest::SetUp() {
    ASSERT_NE(s_bundle, nullptr);
    ASSERT_TRUE(s_bundle->loaded) << "the game bundle did not load: " << s_bundle->error;
}

namespace {

// Calls the built-in; the arguments are released afterwards.
testbuiltins::Result CallBuiltin(const char* name, std::initializer_list<RValue> list, std::string* error) {
    std::vector<RValue> args(list);
    testbuiltins::Result result;
    int row = -1;
    if (!FindFunctionId(name, &row) || row < 0 || row >= g_BuiltinFunctionCount) {
        ADD_FAILURE() << name << " is not a built-in";
    } else {
        try {
            CallBuiltinRow(row, result.v, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        } catch (const QBZKCException& e) {
            if (error != nullptr) *error = e.Message();
            else ADD_FAILURE() << name << " raised \"" << e.Message() << "\"";
        }
    }
    for (RValue& v : args) RValue_Free(&v);
    return result;
}

}  // namespace

testbuiltins::Result GameBundleTest::Call(const char* name, std::initializer_list<RValue> args) {
    return CallBuiltin(name, args, nullptr);
}

double GameBundleTest::Num(const char* name, std::initializer_list<RValue> args) {
    testbuiltins::Result r = CallBuiltin(name, args, nullptr);
    const uint32_t kind = r.Kind();
    if (kind == KIND_NUMBER || kind == KIND_BOOL) return r.v.val;
    if (kind == KIND_INT32) return r.v.v32;
    if (kind == KIND_INT64) return static_cast<double>(r.v.v64);
    if (kind == KIND_REF) return r.v.v32;  // an asset reference: its index
    ADD_FAILURE() << name << " gave " << testvalues::Describe(r.v);
    return std::nan("");
}

std::string GameBundleTest::Text(const char* name, std::initializer_list<RValue> args) {
    testbuiltins::Result r = CallBuiltin(name, args, nullptr);
    if (r.Kind() != KIND_STRING) {
        ADD_FAILURE() << name << " gave " << testvalues::Describe(r.v);
        return "";
    }
    return r.Text() != nullptr ? r.Text() : "";
}

std::string GameBundleTest::ErrorOf(const char* name, std::initializer_list<RValue> args) {
    std::string error;
    CallBuiltin(name, args, &error);
    return error;
}

RValue GameBundleTest::Number(double value) { return testvalues::rv::Number(value); }

RValue GameBundleTest::String(const std::string& text) {
    RValue v;
    RValue_InitString(&v, text.c_str());
    return v;
}

}  // namespace testsupport
