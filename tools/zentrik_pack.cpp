// zentrik-pack: writes the game data file of the game compiled into this
// program, and checks game data files with the runtime's loader.
#include "Game_Content.h"
#include "Game_ContentOther.h"
#include "Pack_Check.h"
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
#include <filesystem>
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
        "  --input-probe       write one room holding the input probe instead of the game (for tests)\n"
        "  --extension-probe   write one room holding the extension probe, with its extensions (for tests)\n"
        "  --draw-probe        write one room exercising the room draw instead of the game (for tests)\n"
        "  --text-probe        write one room holding the text probe instead of the game (for tests)\n"
        "  --scene-probe       write one room drawing a known scene instead of the game (for tests)\n"
        "  --collision-probe   write one room holding the collision probe instead of the game (for tests)\n"
        "  --other-probe       write one room holding the Other-events probe instead of the game (for tests)\n"
        "  --help              show this text and exit\n");
}

CompiledGameDescriptor* DescribeGame() {
    static CompiledGameDescriptor descriptor{};
    return CompiledGame_Describe(&descriptor);
}

int Check(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zentrik-pack: cannot read %s\n", path);
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > 0xFFFFFFFEu) {
        std::fprintf(stderr, "zentrik-pack: %s is too large to be a game data file\n", path);
        return 1;
    }
    // The loader keeps pointers into the image, so it lives until exit.
    auto* image = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size() + 1, __FILE__, __LINE__, true));
    std::memcpy(image, bytes.data(), bytes.size());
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
    if (!sound) {
        std::fprintf(stderr, "zentrik-pack: %s: %s\n", path, error.c_str());
        return 1;
    }
    std::printf("%s: sound (%zu bytes)\n", path, bytes.size());
    return 0;
}

// Writes a file whole: a temporary file, then renamed over the target.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "zentrik-pack: cannot write %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "zentrik-pack: cannot write %s\n", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The audio groups after the first are files of their own beside the data file.
bool WriteAudioGroupFiles(const Pack::Game& game, const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (size_t group = 1; group < game.audioGroups.size(); ++group) {
        std::vector<uint8_t> image;
        Pack::WriteAudioGroupFile(game, static_cast<int32_t>(group), &image);
        if (!WriteWhole(folder + "audiogroup" + std::to_string(group) + ".dat", image)) return false;
    }
    return true;
}

// Streamed sounds are Ogg files of their own beside the data file.
bool WriteStreamFiles(const Pack::Game& game, const std::string& path) {
    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    for (const Pack::StreamFile& file : Pack::StreamFiles(game)) {
        const std::filesystem::path target = directory / file.name;
        std::error_code ignored;
        std::filesystem::create_directories(target.parent_path(), ignored);
        if (!WriteWhole(target.string(), file.bytes)) return false;
    }
    return true;
}

// The pages of dynamic texture groups are files of their own beside the data file.
bool WritePageFiles(const Pack::Game& game, const std::string& path) {
    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    for (const Pack::PageFile& file : Pack::PageFiles(game)) {
        const std::filesystem::path target = directory / file.name;
        std::error_code ignored;
        std::filesystem::create_directories(target.parent_path(), ignored);
        if (!WriteWhole(target.string(), file.bytes)) return false;
    }
    return true;
}

enum class Content { Game, None, InputProbe, DrawProbe, TextProbe, ExtensionProbe, SceneProbe, CollisionProbe,
                     OtherProbe };

int Write(const char* path, Content content) {
    Pack::Game game;
    Pack::AddCompiledGame(*DescribeGame(), &game);
    std::string error;
    if (content == Content::Game && !Game_AddContent(&game, &error)) {
        std::fprintf(stderr, "zentrik-pack: the game's content: %s\n", error.c_str());
        return 1;
    }
    if (content == Content::InputProbe) Game_AddInputProbe(&game);
    if (content == Content::ExtensionProbe) Game_AddExtensionProbe(&game);
    if (content == Content::DrawProbe) Game_AddDrawProbe(&game);
    if (content == Content::TextProbe) Game_AddTextProbe(&game);
    if (content == Content::SceneProbe) Game_AddSceneProbe(&game);
    if (content == Content::CollisionProbe) Game_AddCollisionProbe(&game);
    if (content == Content::OtherProbe) Game_AddOtherProbe(&game);
    std::vector<uint8_t> image;
    if (!Pack::WriteGameFile(game, &image, &error)) {
        std::fprintf(stderr, "zentrik-pack: %s\n", error.c_str());
        return 1;
    }
    if (!WriteWhole(path, image)) return 1;
    if (!WriteAudioGroupFiles(game, path)) return 1;
    if (!WritePageFiles(game, path)) return 1;
    if (!WriteStreamFiles(game, path)) return 1;
    // The extension classes go into "options.ini" beside the data file.
    const std::string options = Pack::OptionsIniText(game);
    if (!options.empty()) {
        const std::filesystem::path ini = std::filesystem::path(path).parent_path() / "options.ini";
        if (!WriteWhole(ini.string(), std::vector<uint8_t>(options.begin(), options.end()))) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* output = "game.ios";
    const char* check = nullptr;
    Content content = Content::Game;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            PrintHelp();
            return 0;
        }
        if (std::strcmp(arg, "--no-content") == 0) {
            content = Content::None;
            continue;
        }
        if (std::strcmp(arg, "--input-probe") == 0) {
            content = Content::InputProbe;
            continue;
        }
        if (std::strcmp(arg, "--extension-probe") == 0) {
            content = Content::ExtensionProbe;
            continue;
        }
        if (std::strcmp(arg, "--draw-probe") == 0) {
            content = Content::DrawProbe;
            continue;
        }
        if (std::strcmp(arg, "--text-probe") == 0) {
            content = Content::TextProbe;
            continue;
        }
        if (std::strcmp(arg, "--scene-probe") == 0) {
            content = Content::SceneProbe;
            continue;
        }
        if (std::strcmp(arg, "--collision-probe") == 0) {
            content = Content::CollisionProbe;
            continue;
        }
        if (std::strcmp(arg, "--other-probe") == 0) {
            content = Content::OtherProbe;
            continue;
        }
        const bool isOutput = std::strcmp(arg, "-o") == 0 || std::strcmp(arg, "--output") == 0;
        const bool isCheck = std::strcmp(arg, "--check") == 0;
        if ((isOutput || isCheck) && i + 1 < argc) {
            (isOutput ? output : check) = argv[++i];
        } else {
            std::fprintf(stderr, "zentrik-pack: unknown option %s (see --help)\n", arg);
            return 2;
        }
    }
    Runner_InstallPlatformReporting();
    MemoryManager::Init();
    return check != nullptr ? Check(check) : Write(output, content);
}
