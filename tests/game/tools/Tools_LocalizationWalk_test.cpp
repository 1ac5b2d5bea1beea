// The localisation screenshot walk played whole: started by its console
// command, it saves 33 steps in twelve locales at the application surface's
// size, the texts follow the locale, the unlock announcement's description
// sits higher in Japanese and Korean, the game-over step waits for a round
// that ends by itself, and at the end the instance is gone, the game has
// restarted and the player's save file is as it was.
#include "Graphics/Graphics_Surface.h"
#include "content/Game_Assets.h"
#include "game/support/GameHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using testsupport::GameHarness;
using zk::Value;

namespace {

const char* const kCodes[] = {"EN", "PT_BR", "DE", "ES", "FR", "IT", "RU", "ZH_CN", "ZH_TW", "JA", "KO", "VI"};

std::string Text(const Value& v) { return v.Kind() == KIND_STRING ? v.pRefString->m_text : "?"; }

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Image {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
Image ReadPng(const std::filesystem::path& path) {
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    png.format = PNG_FORMAT_RGBA;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) return Image{};
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    return image;
}

// Pixels that differ by more than a little in any channel, within the rows
// [top, bottom) given as fractions of the height.
int64_t Differing(const Image& a, const Image& b, double top, double bottom) {
    if (a.width != b.width || a.height != b.height) return -1;
    int64_t n = 0;
    for (int32_t y = static_cast<int32_t>(top * a.height); y < static_cast<int32_t>(bottom * a.height); ++y)
        for (int32_t x = 0; x < a.width; ++x) {
            const uint8_t* p = &a.rgba[(static_cast<size_t>(y) * a.width + x) * 4];
            const uint8_t* q = &b.rgba[(static_cast<size_t>(y) * b.width + x) * 4];
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > 24) {
                    ++n;
                    break;
                }
        }
    return n;
}

std::string Stack(GameHarness& game) {
    const Value states = game.Member(game.Global("gameStateManager"), "mStates");
    std::string names;
    const int32_t n = game.Call("ds_list_size", {states}).Int();
    for (int32_t i = 0; i < n; ++i)
        names += Text(game.Call("instanceof", {game.Call("ds_list_find_value", {states, Value(i * 1.0)})})) + " ";
    return names;
}

// A walk started at step 30 (the whole walk runs some 8,700 frames, minutes
// in the sanitizer build): the round that ends by itself, the leaderboard on
// its game-over screen, the unlock announcement, then the end of the walk.
TEST(HarnessLocalisationWalk, TheLastStepsInTwelveLocalesThenTheGameRestartsWithTheSaveUntouched) {
    testsupport::TempDir dir("zentrik_walk");
    const std::filesystem::path save(dir.c_str());
    GameHarness game({{"ZENTRIK_SAVE_DIR", dir.c_str()}, {"ZENTRIK_START_STATE", "MenuState"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(3);
    // The player's own record, on disk and in memory: a best of 7 and 33 saws.
    std::string before = ReadFile(save / "save.dat");
    for (const char* field : {"\"highscore\":", "\"totalSaws\":"}) {
        const size_t at = before.find(field);
        ASSERT_NE(at, std::string::npos) << before;
        before.replace(at, before.find_first_of(",}", at) - at,
                       std::string(field) + (std::string(field) == "\"highscore\":" ? "7.0" : "33.0"));
    }
    std::ofstream(save / "save.dat", std::ios::binary) << before;
    const Value record = game.Global("saveData");
    game.Call("variable_struct_set", {record, Value::String("highscore"), Value(7.0)});
    game.Call("variable_struct_set", {record, Value::String("totalSaws"), Value(33.0)});
    const Value surface(static_cast<double>(g_ApplicationSurface.id));
    const double width = game.Call("surface_get_width", {surface}).Real();
    const double height = game.Call("surface_get_height", {surface}).Real();

    // Submitted to the console as Enter would, then moved on to step 30
    // before its first alarm.
    const Value console = game.Global("debugConsole");
    const Value message = game.Call("json_parse", {Value::String(R"({"evt":0,"parameters":{"text":"localizetest"}})")});
    Value args = zk::NewArray();
    zk::Store(args, 0, message);
    game.Call("method_call", {game.Member(console, "OnEvent"), args});
    ASSERT_EQ(game.Count(obj::o_LocalizationTest.index), 1);
    const Value walk = game.Find(obj::o_LocalizationTest.index);
    game.Call("variable_instance_set", {walk, Value::String("mIndex"), Value(30.0)});

    std::map<int32_t, double> offsets;  // locale → the description's vertical offset in step 32
    std::string gameOverStack;
    for (int32_t frame = 0; frame < 4000 && game.Count(obj::o_LocalizationTest.index) == 1; ++frame) {
        game.Frames();
        if (game.Count(obj::o_LocalizationTest.index) != 1) break;
        const int32_t step = game.Member(walk, "mIndex").Int();
        if (game.Member(walk, "mIndex2").Real() != 2) continue;
        const int32_t locale = game.Member(game.Global("textManager"), "mLocale").Int();
        if (step == 30 && locale == 0) gameOverStack = Stack(game);
        if (step == 32) {
            const Value states = game.Member(game.Global("gameStateManager"), "mStates");
            const Value unlock = game.Call("ds_list_find_value", {states, Value(0.0)});
            const Value elements = game.Member(game.Member(unlock, "mUIContainer"), "elements");
            const Value description = game.Call("ds_list_find_value", {elements, Value(1.0)});
            offsets[locale] = game.Call("array_get", {game.Member(description, "offset"), Value(1.0)}).Real();
        }
    }
    game.Frames(3);
    EXPECT_EQ(game.Count(obj::o_LocalizationTest.index), 0) << "the walk ends";
    EXPECT_TRUE(game.Running());
    EXPECT_NE(game.Global("debugConsole").Real(), console.Real()) << "the restart made the managers anew";
    EXPECT_EQ(gameOverStack, "GamePlayState GameOverState ") << "the round ended by itself";
    EXPECT_EQ(ReadFile(save / "save.dat"), before) << "the player's save is untouched";
    EXPECT_EQ(game.Member(game.Global("saveData"), "highscore").Real(), 7);
    EXPECT_EQ(game.Member(game.Global("saveData"), "totalSaws").Real(), 33);
    EXPECT_EQ(game.Member(game.Global("textManager"), "mLocale").Real(), 0);

    // Every capture, named by step and locale code, at the surface's size.
    int32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(save))
        if (entry.path().extension() == ".png") ++files;
    EXPECT_EQ(files, 3 * 12);
    for (int32_t step = 30; step < 33; ++step)
        for (const char* code : kCodes)
            EXPECT_TRUE(std::filesystem::exists(save / (std::to_string(step) + "_" + code + ".png"))) << step << code;
    for (const char* name : {"30_EN.png", "31_KO.png", "32_VI.png"}) {
        const Image image = ReadPng(save / name);
        EXPECT_EQ(image.width, width) << name;
        EXPECT_EQ(image.height, height) << name;
    }
    // Texts follow the locale: the game-over options and the leaderboard's
    // differ between English and Japanese.
    for (const char* step : {"30", "31"}) {
        const Image en = ReadPng(save / (std::string(step) + "_EN.png"));
        const Image ja = ReadPng(save / (std::string(step) + "_JA.png"));
        EXPECT_GT(Differing(en, ja, 0.3, 1.0), 200) << "step " << step;
    }
    ASSERT_EQ(offsets.size(), 12u);
    for (const auto& [locale, offset] : offsets) EXPECT_EQ(offset, locale == 9 || locale == 10 ? 3 : 7) << kCodes[locale];

    // `make screenshots` keeps the walk's captures beside the journeys'.
    if (const char* keep = std::getenv("ZENTRIK_JOURNEY_OUT")) {
        const std::filesystem::path out = std::filesystem::path(keep) / "localisation-walk";
        std::filesystem::create_directories(out);
        for (const auto& entry : std::filesystem::directory_iterator(save))
            if (entry.path().extension() == ".png")
                std::filesystem::copy_file(entry.path(), out / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
