// zentrik-pack: writes the game data file of the game compiled into this
// program, and checks game data files with the runtime's loader.
#include "Game_Content.h"
#include "Pack_ContactSheet.h"
#include "Pack_Content.h"
#include "Pack_Check.h"
#include "Pack_Files.h"
#include "Pack_Game.h"

#include "Background/Background_Main.h"
#include "Instance/Instance_GC.h"
#include "MemoryManager.h"
#include "Run/Run_PlatformReport.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"
#include "Room/Room_Main.h"
#include "Sound/Audio_Interface.h"
#include "Sprite/Sprite_Main.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void PrintHelp() {
    std::printf(
        "Usage: zentrik-pack [options]\n"
        "Writes the game data file of the compiled game and its content (with the files\n"
        "audiogroup<N>.dat of its audio groups, the Ogg files of its streamed sounds and,\n"
        "when it declares extension classes, options.ini beside it), or checks a game\n"
        "data file.\n\n"
        "Options:\n"
        "  -o, --output FILE   write the game data file to FILE (default: game.ios)\n"
        "  --check FILE        load FILE with the runtime's loader; exit 1 when it is damaged\n"
        "  --no-content        write the compiled code alone, without objects and rooms (for tests)\n"
        "  --sample            write the sample game (a small game of its own) instead of the game\n"
        "  --cheats            place the cheat object in the start-up room (for tests: saves are off)\n"
        "  --window WxH        write the game with another window size (for tests: the display's\n"
        "                      size and shape the game lays itself out for)\n"
        "  --report DIR        also write the content report for people into DIR: the contact\n"
        "                      sheets sprites-N.png (every sprite's frames, labelled), the audio\n"
        "                      listing audio.txt and audition.wav (the effects one after another)\n"
        "  --help              show this text and exit\n");
}

// The descriptor is static because Check stores the pointer in a global that outlives this call. A
// second call fills the same object again.
CompiledGameDescriptor* DescribeGame() {
    static CompiledGameDescriptor descriptor{};
    return CompiledGame_Describe(&descriptor);
}

// Returns the process exit status: 0 for a file the loader accepts, 1 for one that is unreadable,
// too large or damaged. The early returns come before the loader runs, so they have nothing to
// tear down.
int Check(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zentrik-pack: cannot read %s\n", path);
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size is passed on as 32 bits, and the buffer is one byte longer than the file: at the
    // limit, 0xFFFFFFFE + 1 = 0xFFFFFFFF still fits.
    if (bytes.size() > 0xFFFFFFFEu) {
        std::fprintf(stderr, "zentrik-pack: %s is too large to be a game data file\n", path);
        return 1;
    }
    // The loader keeps pointers into the image, so it lives until exit.
    auto* image = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size() + 1, __FILE__, __LINE__, true));
    std::memcpy(image, bytes.data(), bytes.size());
    // The loader runs against the code compiled into this program, so both globals are set before
    // CheckGameFile.
    g_pCompiledGame = DescribeGame();
    g_CodeCount = g_pCompiledGame->m_codeCount;
    std::string error;
    const bool sound = Pack::CheckGameFile(image, static_cast<uint32_t>(bytes.size()), &error);
    // The chunk pass started the collector's thread and made the room,
    // sprite, background and sound tables.
    Sprite_Free();
    Background_DeleteAll();
    Audio_Quit();
    GC_StopThread();
    Room_Free();
    // The result is looked at after the teardown, so a damaged file goes through the same clean-up
    // as a good one.
    if (!sound) {
        std::fprintf(stderr, "zentrik-pack: %s: %s\n", path, error.c_str());
        return 1;
    }
    std::printf("%s: sound (%zu bytes)\n", path, bytes.size());
    return 0;
}

// What the data file holds besides the compiled code.
enum class Contents { Game, Sample, None };

// Gathered by main for Write. cheats, report and the window size take effect with Contents::Game
// alone; the sample and the bare code ignore them.
struct WriteOptions {
    Contents contents = Contents::Game;
    bool cheats = false;
    const char* report = nullptr;  // the folder of the content report
    int32_t windowWidth = 0, windowHeight = 0;  // 0: the game's own window size
};

// The game's content, with the cheat object when asked for, added to the
// description; the report written first, so that faulty art can be seen.
bool AddGame(const WriteOptions& options, Pack::Game* game, std::string* error) {
    // A copy of its own, so the cheat object and the window size set below do not reach the
    // content that Write fetches again for the audio report.
    Pack::Content content = Game_Content();
    // Runs before the cheat object is placed, so the sheets show the game's content without it.
    if (options.report != nullptr && !Pack::WriteContactSheets(content, options.report, error)) return false;
    if (options.cheats && !Game_PlaceCheats(&content, error)) return false;
    // The width alone tells whether a size was asked for; main sets width and height together
    // through Game_ParseWindow.
    if (options.windowWidth > 0) Game_SetWindow(&content, options.windowWidth, options.windowHeight);
    return Game_AddContentOf(content, game, error);
}

// The game data file of the compiled game, with a game's content or without.
int Write(const char* path, const WriteOptions& options) {
    // Filled in two steps, the compiled code first and then the content, and written out once both
    // are in. Returns the exit status.
    Pack::Game game;
    Pack::AddCompiledGame(*DescribeGame(), &game);
    std::string error;
    // With Contents::None there is nothing to add, which counts as success and leaves the compiled
    // code alone in the file.
    const bool added = options.contents == Contents::None     ? true
                       : options.contents == Contents::Sample ? Sample_AddContent(&game, &error)
                                                              : AddGame(options, &game, &error);
    if (!added) {
        std::fprintf(stderr, "zentrik-pack: the game's content: %s\n", error.c_str());
        return 1;
    }
    if (!Pack::WriteGameFiles(game, path, &error)) {
        std::fprintf(stderr, "zentrik-pack: %s\n", error.c_str());
        return 1;
    }
    // Comes after the game files, so when this report fails the status is 1 although the data file
    // has already been written. A failing contact sheet, in contrast, stops the run before that.
    if (options.contents == Contents::Game && options.report != nullptr &&
        !Pack::WriteAudioReport(Game_Content(), game, options.report, &error)) {
        std::fprintf(stderr, "zentrik-pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* output = "game.ios";
    const char* check = nullptr;
    WriteOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            PrintHelp();
            return 0;
        }
        if (std::strcmp(arg, "--no-content") == 0 || std::strcmp(arg, "--sample") == 0) {
            // The character after the two dashes tells the options apart: 'n' in "--no-content",
            // 's' in "--sample". When both are given, the later one wins.
            options.contents = arg[2] == 'n' ? Contents::None : Contents::Sample;
            continue;
        }
        if (std::strcmp(arg, "--cheats") == 0) {
            options.cheats = true;
            continue;
        }
        if (std::strcmp(arg, "--window") == 0) {
            // i moves past the size only when it parses; a missing or malformed size falls through
            // to the message and status 2.
            if (i + 1 < argc && Game_ParseWindow(argv[i + 1], &options.windowWidth, &options.windowHeight)) {
                ++i;
                continue;
            }
            std::fprintf(stderr, "zentrik-pack: --window takes WIDTHxHEIGHT, each from 1 to 8192\n");
            return 2;
        }
        const bool isOutput = std::strcmp(arg, "-o") == 0 || std::strcmp(arg, "--output") == 0;
        const bool isCheck = std::strcmp(arg, "--check") == 0;
        const bool isReport = std::strcmp(arg, "--report") == 0;
        // The three options that take a path share one branch. The conditional yields the chosen
        // variable itself, so the assignment stores the next argument there. One of them given
        // last, without a path, ends in the unknown-option message.
        if ((isOutput || isCheck || isReport) && i + 1 < argc) {
            (isOutput ? output : isCheck ? check : options.report) = argv[++i];
        } else {
            std::fprintf(stderr, "zentrik-pack: unknown option %s (see --help)\n", arg);
            return 2;
        }
    }
    Runner_InstallPlatformReporting();
    // Must come before Check, which allocates the image through MemoryManager. --help and usage
    // errors return earlier and do without it.
    MemoryManager::Init();
    // --check wins over writing: when it is given, the output path and the write options go
    // unused.
    return check != nullptr ? Check(check) : Write(output, options);
}
