// Loading the game file and the start-up steps around it: finding and reading
// the game data file, "options.ini" and the debug information file, making
// the compiled-game descriptor, the graphics step, the chunk pass, the game's
// preparation and the release at shutdown.
#include "Background/Background_Main.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/IniFile.h"
#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Window.h"
#include "IO/Gamepad_Class.h"
#include "IO/IO_Main.h"
#include "IO/IO_Platform.h"
#include "IO/iPad/ExtensionBridge.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Object/Object_Main.h"
#include "Path/Path_Main.h"
#include "Physics/PhysicsWorld_Class.h"
#include "Room/Room_Load.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"
#include "Runner/Runner_FormInternal.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_Main.h"
#include "Sound/Audio_Interface.h"
#include "Sprite/Sprite_Main.h"
#include "TimeLine/TimeLine_Main.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace FormLayout;
using FormView::CountFits;
using FormView::Fits;
using FormView::U32;

// Brings the game file into memory and takes the runtime from there to a prepared game and back
// down. RunnerLoadGame settles the path, applies the options, reads the debug file and leaves the
// game data in s_image, which LoadGameData then passes to the chunk reader, so it has to run
// first. PrepareGame readies the subsystems in a fixed order and stops at the first failure.
// ReleaseGameData drops the image and the compiled-game descriptor, after which RunnerLoadGame can
// start afresh.
char* g_pGameFilePath = nullptr;

IniFile* g_pOptionsIni = nullptr;
// In microseconds, so the default is half a second.
int32_t g_SplashTimeMicros = 500000;
bool g_DebugSwitch = false;
uint32_t g_RuntimeDebugFlags = 0;
bool g_TraceSwitch = false;
bool g_BroadcastEnabled = false;

namespace {

// The image RunnerLoadGame read and where it came from.
uint8_t* s_image = nullptr;
uint32_t s_imageSize = 0;
bool s_imageInBundle = false;
char* s_optionsPath = nullptr;

// The orientation flags of the options file (0 at start).
bool s_orientLandscape = false;
bool s_orientLandscapeFlipped = false;
bool s_orientPortrait = false;
bool s_orientPortraitFlipped = false;

char* CopyText(const char* text) { return MemoryManager::StrDup(text); }

// Takes ownership of text and frees the old one first, so text must be a separate allocation and
// not point into the old string.
void ReplaceText(char** target, char* text) {
    MemoryManager::Free(*target);
    *target = text;
}

// The working directory: the game file's path up to and including its last
// separator, empty when it has none or only a leading one. Derived once. It
// is the one folder bundle names are read from, so a relative one is made
// absolute (by its real path): names are joined to it as text.
void DeriveWorkingDirectory(const char* name) {
    // The first call decides; later loads keep the same directory.
    if (g_pWorkingDirectory != nullptr) return;
    const char* separator = std::strrchr(name, '/');
    if (separator == nullptr) separator = std::strrchr(name, '\\');
    // The separator is kept: "games/one/data.bin" gives the 10 characters "games/one/". For
    // "/data.bin" the separator is the first character and the length is 0.
    size_t length = separator != nullptr && separator != name ? static_cast<size_t>(separator - name) + 1 : 0;
    std::string text(name, length);
    if (length != 0 && text[0] != '/' && text[0] != '\\') {
        char resolved[PATH_MAX];
        // realpath returns no trailing separator except for the root itself, so one is added to
        // let names be appended directly. If it fails, the relative text stays.
        if (realpath(text.c_str(), resolved) != nullptr)
            text = std::string(resolved) + (std::strcmp(resolved, "/") != 0 ? "/" : "");
    }
    char* directory = MemoryManager::StrDup(text.c_str());
    length = text.size();
    g_pWorkingDirectory = directory;
    if (length != 0) {
        static const char kLine[] = "#########################################################################\n";
        DebugConsole->Output("%s", kLine);
        DebugConsole->Output("####!!!!$$$$$$ pwd - %s\n", directory);
        DebugConsole->Output("%s", kLine);
    }
}

// "True" and "False", else the value read as an integer.
bool IniFlag(IniFile* ini, const char* key, bool* flag) {
    // A missing key leaves the flag as it was and answers false. The words match by exact case;
    // other text goes through atoi, so "1" sets the flag and "0" clears it.
    const char* value = ini->GetValue("iOS", key);
    if (value == nullptr) return false;
    if (std::strcmp(value, "True") == 0) *flag = true;
    else if (std::strcmp(value, "False") == 0) *flag = false;
    else *flag = std::atoi(value) != 0;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

const char* Platform_ChooseGameFile() { return nullptr; }

void Options_ApplyIniStartup(IniFile* ini) {
    if (ini == nullptr) return;
    const char* half = ini->GetValue("tvOS", "halfipad1Textures");
    if (half != nullptr && std::strcmp(half, "-1") == 0 && Platform_GetDeviceKind() == 2) g_TextureScale = 2;
    // Set again on each call so that a file without the keys gets the default, not the value of an
    // earlier file.
    g_SplashTimeMicros = 500000;
    if (ini->GetValue("tvOS", "SplashTime") != nullptr)
        g_SplashTimeMicros = ini->GetInt("tvOS", "SplashTime", 0) * 1000000;
    // Read after the tvOS key, so this one wins when both are present. Values are whole seconds: 2
    // becomes 2000000.
    if (ini->GetValue("iOS", "iosSplashTime") != nullptr)
        g_SplashTimeMicros = ini->GetInt("iOS", "iosSplashTime", 0) * 1000000;
    Platform_SetHomeIndicatorDefer(ini->GetInt("iOS", "iosHomeIndicatorDefer", 0) != 0);
    const char* broadcast = ini->GetValue("iOS", "BroadcastEnabled");
    // Only the exact text "True" switches this on; unlike IniFlag, a number does not.
    g_BroadcastEnabled = broadcast != nullptr && std::strcmp(broadcast, "True") == 0;
}

// Sends the flags last read by Options_ApplyIni again, without needing the options file.
void Options_RestoreOrientations() {
    Platform_SetOrientations(s_orientLandscape, s_orientPortrait, s_orientLandscapeFlipped, s_orientPortraitFlipped);
}

void Options_ApplyIni(IniFile* ini) {
    Options_ApplyIniStartup(ini);
    // Extensions are set up even without an options file, which is why the null test comes after
    // this call.
    SetupExtensions();
    if (ini == nullptr) return;
    IniFlag(ini, "OrientLandscape", &s_orientLandscape);
    IniFlag(ini, "OrientLandscapeFlipped", &s_orientLandscapeFlipped);
    IniFlag(ini, "OrientPortrait", &s_orientPortrait);
    IniFlag(ini, "OrientPortraitFlipped", &s_orientPortraitFlipped);
    // Called once after all four flags are read, so the platform gets the complete set. A flag
    // whose key is missing keeps its earlier value.
    Platform_SetOrientations(s_orientLandscape, s_orientPortrait, s_orientLandscapeFlipped, s_orientPortraitFlipped);
    g_DebugSwitch = ini->GetInt("iOS", "Debug", 0) != 0;
    if (g_DebugSwitch) {
        g_RuntimeDebugFlags = 0x40000002u;
        Physics_SetAssertHandler(true);
    }
    g_TraceSwitch = ini->GetInt("iOS", "Trace", 0) != 0;
}

// Returns 0, or -1 when the debug file is damaged; the game image is loaded in both cases. A game
// file that cannot be read ends the program instead of returning.
int RunnerLoadGame() {
    const char* name = g_pGameFilePath != nullptr ? g_pGameFilePath : "";
    DebugConsole->Output("RunnerLoadGame: %s\n", name);

    // The compiled game's descriptor; its code count is the runtime's.
    MemoryManager::Free(g_pCompiledGame);
    g_pCompiledGame = CompiledGame_Describe(static_cast<CompiledGameDescriptor*>(
        MemoryManager::Alloc(sizeof(CompiledGameDescriptor), __FILE__, __LINE__, true)));
    g_CodeCount = g_pCompiledGame->m_codeCount;
    g_ppScriptCallFrames = g_pCompiledGame->m_callFrames;
    // For tests: a data file whose code is bytecode runs without the
    // compiled game (its code table is read and interpreted).
    if (const char* bytecode = std::getenv("ZENTRIK_BYTECODE_ONLY"); bytecode && std::strcmp(bytecode, "1") == 0) {
        // From here on the null descriptor marks a program without compiled code. It also makes
        // embedded false below, so the data is then read from a file.
        MemoryManager::Free(g_pCompiledGame);
        g_pCompiledGame = nullptr;
        g_CodeCount = 0;
        g_ppScriptCallFrames = nullptr;
    }
    const bool embedded = g_pCompiledGame != nullptr && g_pCompiledGame->m_embeddedData != nullptr;

    // Resolve the path in the bundle, else in the save area.
    char path[LOADSAVE_PATH_SIZE];
    path[0] = '\0';
    if (embedded) {
        // The built-in data needs no file, but the path still locates the options and debug files
        // beside it.
        LoadSave_BundleFileName(path, sizeof(path), name);
        DeriveWorkingDirectory(name);
        DebugConsole->Output("RunnerLoadGame2() - %s\n", path);
        s_imageInBundle = true;
    } else if (name[0] != '\0') {
        DeriveWorkingDirectory(name);
        // A relative name with a folder is the file in the working directory
        // now made absolute (joined to it again it would name another).
        std::string inWorking = name;
        const char* leaf = std::strrchr(name, '/');
        // With the working directory made absolute as "/srv/games/one/", the name
        // "games/one/data.bin" becomes "/srv/games/one/data.bin". If the directory is still
        // relative, the name is used unchanged.
        if (name[0] != '/' && leaf != nullptr && g_pWorkingDirectory[0] == '/')
            inWorking = std::string(g_pWorkingDirectory) + (leaf + 1);
        // The pointer now leads into inWorking, which ends with this block, so name must not be
        // used after it.
        name = inWorking.c_str();
        // The bundle is preferred to the save area. The choice is remembered because the read
        // further down must use the matching function.
        if (LoadSave_BundleFileExists(name)) {
            LoadSave_BundleFileName(path, sizeof(path), name);
            s_imageInBundle = true;
        } else {
            LoadSave_SaveFileName(path, sizeof(path), name);
            DebugConsole->Output("not in bundle\n");
            s_imageInBundle = false;
        }
        DebugConsole->Output("RunnerLoadGame() - %s\n", path);
    } else {
        const char* chosen = Platform_ChooseGameFile();
        // Platform_ChooseGameFile answers null here, so an empty name ends the program.
        if (chosen == nullptr) std::exit(1);
        std::snprintf(path, sizeof(path), "%s", chosen);
    }
    // The copy is made before the old path is freed. In the embedded case name may still point to
    // that old path, so only path is used from here on.
    ReplaceText(&g_pGameFilePath, CopyText(path));
    DebugConsole->Output("QBG Game launching. Game file: %s\n", path);

    // "options.ini" beside the game file.
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) slash = std::strrchr(path, '\\');
    // Cleared before the search, so that a folder without the file leaves null and not the options
    // of an earlier load.
    delete g_pOptionsIni;
    g_pOptionsIni = nullptr;
    if (slash != nullptr) {
        const size_t stem = static_cast<size_t>(slash - path);
        // The stem stops before the separator and the appended text brings its own:
        // "/a/b/game.dat" gives a stem of 4 and "/a/b/options.ini".
        auto* options = static_cast<char*>(MemoryManager::Alloc(stem + sizeof("/options.ini"), __FILE__, __LINE__,
                                                                false));
        std::memcpy(options, path, stem);
        std::memcpy(options + stem, "/options.ini", sizeof("/options.ini"));
        DebugConsole->Output("Checking if INIFile exists at %s\n", options);
        if (File_Exists(options)) {
            DebugConsole->Output("INIFile %s Exists, loading....\n", options);
            g_pOptionsIni = new IniFile(options, true);
        }
        // The buffer passes to s_optionsPath, whether or not the file exists, and must not be
        // freed here.
        ReplaceText(&s_optionsPath, options);
    }
    IO_ApplyIniOptions(g_pOptionsIni);
    Options_ApplyIni(g_pOptionsIni);

    // The result is only kept for the return value, so a damaged debug file does not stop the game
    // data from being read.
    const bool debugOk = Form_LoadDebugFile(path);

    DebugConsole->Output("Reading File %s\n", path);
    if (embedded) {
        // The passes write into the image, so the built-in image is copied.
        MemoryManager::Free(s_image);
        s_imageSize = g_pCompiledGame->m_embeddedSize;
        // One byte more than the data, set to zero below; s_imageSize does not count it.
        s_image = static_cast<uint8_t*>(MemoryManager::Alloc(s_imageSize + 1, __FILE__, __LINE__, false));
        std::memcpy(s_image, g_pCompiledGame->m_embeddedData, s_imageSize);
        s_image[s_imageSize] = 0;
    } else if (s_image != nullptr) {
        // An image still held from an earlier call is used again without reading the file.
        // ReleaseGameData sets the pointer to null, which makes the next call read.
        DebugConsole->Output("Loaded File %s(%d)\n", path, static_cast<int>(s_imageSize));
    } else {
        uint32_t size = 0;
        // The size goes to a local first, so s_imageSize changes only when the read succeeds.
        s_image = static_cast<uint8_t*>(s_imageInBundle ? LoadSave_ReadBundleFile(path, &size)
                                                        : LoadSave_ReadSaveFile(path, &size));
        if (s_image != nullptr) {
            s_imageSize = size;
            DebugConsole->Output("Loaded File %s(%d)\n", path, static_cast<int>(size));
        } else {
            DebugConsole->Output("FAILED to load File %s\n", path);
        }
    }
    if (s_image == nullptr) {
        char message[1024];
        std::snprintf(message, sizeof(message), "Unable to find game!!: %s", g_pGameFilePath);
        Platform_ShowMessage(message);
        std::exit(1);
    }
    g_pGameFileBase = s_image;
    // Points one past the last byte of data.
    g_pGameFileEnd = s_image + s_imageSize;
    g_GameFileSize = s_imageSize;
    return debugOk ? 0 : -1;
}

// The textures are made only when the graphics start succeeded; the caller gets that result.
bool Graphics_InitStep() {
    DebugConsole->Output("GR_D3D_Init()\n");
    const bool ok = GR_D3D_Init(g_pGameWindow, g_InitialWindowWidth, g_InitialWindowHeight, g_InitialDisplayFlags,
                                0, 0);
    if (ok) {
        DebugConsole->Output("Tileset_InitTextures()\n");
        Tileset_InitTextures();
        DebugConsole->Output("Sprite_InitTextures()\n");
        Sprite_InitTextures();
    }
    return ok;
}

// Works on the image RunnerLoadGame left behind, and the chunk reader may write into it.
bool LoadGameData() {
    DebugConsole->Output("LoadGameData()\n");
    return LoadGameChunks(s_image, s_imageSize);
}

// Each step that can fail shows its own message and returns false at once, so the later steps do
// not run and the earlier ones are not undone here.
bool PrepareGame() {
    DebugConsole->Output("Audio_Init()\n");
    Audio_InitInterface();
    Gamepad_Init();
    Platform_GameSetup();
    DebugConsole->Output("Game_Prepare()\n");
    Game_Prepare();
    DebugConsole->Output("Script_Prepare() \n");
    if (!Script_Prepare()) {
        Platform_ShowMessage("Failed to compile the scripts.");
        return false;
    }
    DebugConsole->Output("TimeLine_Prepare() \n");
    if (!TimeLine_Prepare()) {
        Platform_ShowMessage("Failed to compile the actions in the time lines.");
        return false;
    }
    DebugConsole->Output("Object_Prepare() \n");
    if (!Object_Prepare()) {
        Platform_ShowMessage("Failed to compile the actions in the objects.");
        return false;
    }
    DebugConsole->Output("Room_Prepare() \n");
    Room_Prepare();
    if (!Sequence_PrepareAll()) {
        Platform_ShowMessage("Failed to prepare Sequences");
        return false;
    }
    // Reached only when every step succeeded, so the saved render state is the one after all
    // preparation.
    g_RenderStates.SaveState();
    DebugConsole->Output("Finished PrepareGame() \n");
    return true;
}

// Paths and time lines are freed while the image still exists, and the image only after the tables
// into it are forgotten.
void ReleaseGameData() {
    Path_Free();
    TimeLine_FreeAll();
    // Nothing may point into the image once it is gone.
    Form_ForgetImage();
    MemoryManager::Free(s_image);
    s_image = nullptr;
    s_imageSize = 0;
    // The call-frame address and the code count were taken from this descriptor, so they are
    // cleared along with it.
    MemoryManager::Free(g_pCompiledGame);
    g_pCompiledGame = nullptr;
    g_ppScriptCallFrames = nullptr;
    g_CodeCount = 0;
    Form_ForgetDebugFile();
    delete g_pOptionsIni;
    g_pOptionsIni = nullptr;
}
