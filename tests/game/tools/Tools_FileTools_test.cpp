// The text-table merge and the outline tool in a played-back run, their file
// dialogs answered from the answers file: the merged table's rows and
// fields, a cancelled first dialog, the outline's border and cleared top
// rows, and a cell size of 0 refused with an error line.
#include "game/input/InputTestSupport.h"
#include "Debug/InputQuery.h"
#include "content/Game_Assets.h"
#include "game/support/GameHarness.h"
#include "support/TempDir.h"
#include "BuildPaths.h"
#include "Pack_Text.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using testsupport::GameHarness;
using zk::Value;

namespace {

std::string Text(const Value& v) { return v.Kind() == KIND_STRING ? v.pRefString->m_text : "?"; }

std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) fields.push_back(field);
    if (!line.empty() && line.back() == separator) fields.emplace_back();
    return fields;
}

// A played-back round whose dialogs take the given answers; the console is
// reached through its own methods.
struct ToolRun {
    testsupport::TempDir dir{"zentrik_tools"};
    std::string file;
    std::unique_ptr<GameHarness> game;
    explicit ToolRun(const std::string& answers) {
        file = inputtest::Playback(dir, "900 end\n");
        std::ofstream(file + ".answers") << answers;
        InputQuery_Reset();  // the answers of an earlier run in this process are forgotten
        game = std::make_unique<GameHarness>(
            std::initializer_list<GameHarness::Setting>{{"ZENTRIK_SAVE_DIR", dir.c_str()},
                                                        {"ZENTRIK_START_STATE", "GamePlayState 0"}},
            "-noaudio -playback " + file);
        game->Frames(3);
    }
    std::filesystem::path Path(const char* name) const { return std::filesystem::path(dir.c_str()) / name; }
    // Opens the console and submits the line, as Enter would (playback owns
    // the keyboard state, so the console's handler is called directly).
    void Submit(const std::string& line) {
        const Value console = game->Global("debugConsole");
        game->Call("variable_instance_set", {console, Value::String("mActive"), Value::Bool(true)});
        game->SetGlobal("pause", Value::Bool(true));
        game->PushState("DebugConsoleState");
        const Value message = game->Call(
            "json_parse", {Value::String(("{\"evt\":0,\"parameters\":{\"text\":\"" + line + "\"}}").c_str())});
        Value args = zk::NewArray();
        zk::Store(args, 0, message);
        game->Call("method_call", {game->Member(console, "OnEvent"), args});
        // Error lines come through the console's bus on its next step.
        game->Frames(2);
    }
    std::string NewestHistory() {
        const Value queue = game->Member(game->Global("debugConsole"), "mTextQueue");
        return Text(game->Member(game->Call("ds_list_find_value", {queue, Value(1.0)}), "text"));
    }
};

// The file named in a folder, and a bare name (read where the file layer
// reads a relative name, as any other path).
TEST(HarnessToolFiles, MergeFoldsOneLanguageIntoTheTable) {
    // A path with no folder separator reads nothing: the table is written as it stands.
    const struct {
        const char* input;
        bool read;
    } cases[] = {{"import/de.csv", true}, {"de.csv", false}};
    for (const auto& c : cases) {
        const char* input = c.input;
        SCOPED_TRACE(input);
        ToolRun run(std::string(input) + "\nout/table.csv\n");
        ASSERT_TRUE(run.game->Started()) << run.game->Error();
        std::filesystem::create_directories(run.Path("import"));
        std::filesystem::create_directories(run.Path("out"));
        std::ofstream(run.Path(input)) << "achievements,\"ER,FOLGE\"\n"
                                          "daily,Zeile\\nzwei\n"
                                          "daily,TAEGLICH\n"
                                          "no_comma_line\n";
        run.Submit("mergecsv");
        std::ifstream in(run.Path("out/table.csv"));
        ASSERT_TRUE(in) << "the table is written";
        std::string line;
        // Lines end as the file layer writes them (a carriage return and a line feed).
        auto next = [&] {
            const bool read = static_cast<bool>(std::getline(in, line));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return read;
        };
        next();
        EXPECT_EQ(line, "|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi");
        int rows = 0;
        std::string achievements, daily;
        while (next()) {
            ++rows;
            const std::vector<std::string> fields = Split(line, '|');
            EXPECT_EQ(fields.size(), 13u) << line;
            if (fields[0] == "achievements") achievements = fields[3];
            if (fields[0] == "daily") daily = fields[3];
            EXPECT_NE(fields[0], "no_comma_line") << "only English keys make rows";
        }
        EXPECT_GT(rows, 100);
        if (c.read) {
            EXPECT_EQ(achievements, "ER,FOLGE") << "quotes gone, later commas kept";
            EXPECT_EQ(daily, "TAEGLICH") << "a repeated key keeps its last text";
        } else {
            EXPECT_NE(achievements, "ER,FOLGE");
            EXPECT_NE(daily, "TAEGLICH");
            EXPECT_FALSE(daily.empty()) << "the table keeps its own text";
        }
        const Value german = run.game->Call(
            "array_get", {run.game->Member(run.game->Global("textManager"), "mTexts"), Value(2.0)});
        EXPECT_EQ(run.game->Call("ds_map_find_value", {german, Value::String("no_comma_line")}).Kind(),
                  KIND_UNDEFINED);
    }
}

TEST(HarnessToolFiles, CancelledOpenDialogAsksNothingMore) {
    ToolRun run("\nout/never.csv\n");
    ASSERT_TRUE(run.game->Started()) << run.game->Error();
    run.Submit("mergecsv");
    run.Submit("genoutline 32 32");
    EXPECT_FALSE(std::filesystem::exists(run.Path("out/never.csv")));
    EXPECT_FALSE(std::filesystem::exists(run.Path("exported.png")));
    run.Submit("genoutline 0 0");
    EXPECT_FALSE(run.NewestHistory().empty());
    EXPECT_NE(run.NewestHistory(), "genoutline 0 0") << "an error line, and the game runs on";
    run.game->Frames(3);
    EXPECT_TRUE(run.game->Running());
}

// The game's own locale files fed to the tool one by one give the table the
// pack step merges from them: the same header and the same rows (the tool
// writes the keys in its map's order).
TEST(HarnessToolFiles, MergingTheGamesOwnLocaleFilesGivesThePackedTable) {
    std::string answers;
    for (int32_t i = 1; i < Pack::kLocaleCount; ++i)
        answers += std::string("import/") + Pack::kLocales[static_cast<size_t>(i)].file + "\nout/table.csv\n";
    ToolRun run(answers);
    ASSERT_TRUE(run.game->Started()) << run.game->Error();
    std::filesystem::create_directories(run.Path("import"));
    std::filesystem::create_directories(run.Path("out"));
    const std::string source = std::string(ZENTRIK_CONTENT_SOURCE_DIR) + "/text";
    for (int32_t i = 1; i < Pack::kLocaleCount; ++i) {
        const char* file = Pack::kLocales[static_cast<size_t>(i)].file;
        std::filesystem::copy_file(source + "/" + file, run.Path("import") / file);
        run.Submit("mergecsv");
    }
    Pack::GameTexts packed;
    std::string error;
    ASSERT_TRUE(Pack::ReadGameTexts(source, {}, &packed, &error)) << error;
    auto rows = [](std::istream& in) {
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) lines.push_back(line);
        }
        if (!lines.empty()) std::sort(lines.begin() + 1, lines.end());
        return lines;
    };
    std::ifstream tool(run.Path("out/table.csv"));
    std::istringstream pack(Pack::TextTableFile(packed.table));
    const std::vector<std::string> merged = rows(tool), expected = rows(pack);
    ASSERT_EQ(merged.size(), expected.size());
    ASSERT_EQ(merged.size(), packed.table.keys.size() + 1);
    for (size_t i = 0; i < merged.size(); ++i) EXPECT_EQ(merged[i], expected[i]);
}

// A 64 x 32 sheet of two 32 x 32 cells: a white square in the first cell
// (x and y 10 to 19) and one white pixel on its last column (31, 16).
void WriteSheet(const std::filesystem::path& path) {
    std::vector<uint8_t> rgba(64 * 32 * 4, 0);
    auto put = [&](int x, int y) { std::fill_n(&rgba[(y * 64 + x) * 4], 4, uint8_t{255}); };
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) put(x, y);
    put(31, 16);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 64;
    png.height = 32;
    png.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr));
}

TEST(HarnessToolFiles, OutlineBordersEachCellAndClearsTheTopRows) {
    ToolRun run("sheet.png\nexported.png\n");
    ASSERT_TRUE(run.game->Started()) << run.game->Error();
    WriteSheet(run.Path("sheet.png"));
    run.Submit("genoutline 32 32");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, run.Path("exported.png").c_str())) << run.NewestHistory();
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr));
    ASSERT_EQ(png.width, 64u);
    ASSERT_EQ(png.height, 32u);
    auto at = [&](int x, int y) { return &rgba[(y * 64 + x) * 4]; };
    auto grey = [&](int x, int y) {
        const uint8_t* p = at(x, y);
        return std::abs(p[0] - 26) <= 2 && std::abs(p[1] - 26) <= 2 && std::abs(p[2] - 26) <= 2 && p[3] > 250;
    };
    struct Probe {
        int x, y;
        const char* expected;  // "grey", "white" or "clear"
    };
    const Probe probes[] = {
        {15, 15, "white"}, {9, 15, "grey"},  {8, 15, "grey"},  {7, 15, "clear"}, {20, 15, "grey"},
        {21, 15, "grey"},  {22, 15, "clear"}, {15, 21, "grey"}, {15, 22, "clear"}, {32, 16, "grey"},
        {15, 0, "clear"},  {15, 1, "clear"},  {40, 5, "clear"},
    };
    for (const Probe& p : probes) {
        const uint8_t* px = at(p.x, p.y);
        const std::string e = p.expected;
        if (e == "grey")
            EXPECT_TRUE(grey(p.x, p.y)) << p.x << "," << p.y;
        else if (e == "white")
            EXPECT_TRUE(px[0] > 250 && px[3] > 250) << p.x << "," << p.y;
        else
            EXPECT_EQ(px[3], 0) << p.x << "," << p.y;
    }
}

}  // namespace

namespace {

// The PNG files of the save folder whose names end so, with their sizes.
std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> Pngs(const std::filesystem::path& dir,
                                                                         const std::string& ending) {
    std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
            continue;
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_file(&png, entry.path().c_str())) found.push_back({name, {png.width, png.height}});
        png_image_free(&png);
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(HarnessToolFiles, CaptureRunSavesThreeStoreSizesAndRestoresAnimation) {
    testsupport::TempDir dir{"zentrik_capture"};
    GameHarness game({{"ZENTRIK_SAVE_DIR", dir.c_str()}, {"ZENTRIK_START_STATE", "GamePlayState 0"}}, "-noaudio");
    ASSERT_TRUE(game.Started()) << game.Error();
    game.Frames(3);
    const Value capture = game.Call("instance_create_depth", {Value(0.0), Value(0.0), Value(0.0),
                                                              Value(static_cast<double>(obj::o_ScreenCapture.index))});
    game.Call("variable_instance_set", {capture, Value::String("index"), Value(1.0)});
    const Value wall = game.Find(obj::o_Wall.index);
    ASSERT_TRUE(game.PushState("ScreenCaptureState"));
    const Value states = game.Member(game.Global("gameStateManager"), "mStates");
    const int32_t depth = game.Call("ds_list_size", {states}).Int();
    game.Frames(2);
    EXPECT_EQ(game.Member(wall, "image_speed").Real(), 0.0) << "entities stand still during the run";
    for (int i = 0; i < 120 && game.Call("ds_list_size", {states}).Int() == depth; ++i) game.Frames(1);
    EXPECT_EQ(game.Call("ds_list_size", {states}).Int(), depth - 1) << "the run pops itself";
    EXPECT_EQ(game.Member(capture, "index").Real(), 1.0) << "back at the entry it started from";
    EXPECT_EQ(game.Member(wall, "image_speed").Real(), 1.0);
    const auto pngs = Pngs(dir.c_str(), ".png");
    ASSERT_EQ(pngs.size(), 3u);
    const std::string prefix = pngs[0].first.substr(0, pngs[0].first.size() - 6);
    const std::pair<uint32_t, uint32_t> sizes[] = {{1242, 2688}, {1242, 2208}, {2048, 2732}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pngs[i].first, prefix + "_" + std::to_string(i) + ".png");
        EXPECT_EQ(pngs[i].second, sizes[i]) << pngs[i].first;
    }
    // End before any Page Down (index 0 again after a Page Down from 2) captures the entry set last.
    game.Call("variable_instance_set", {capture, Value::String("index"), Value(0.0)});
    for (const auto& p : pngs) std::filesystem::remove(std::filesystem::path(dir.c_str()) / p.first);
    game.Call("keyboard_key_press", {Value(35.0)});
    game.Frames(1);
    game.Call("keyboard_key_release", {Value(35.0)});
    game.Frames(1);
    const auto end = Pngs(dir.c_str(), "_2.png");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].second, sizes[2]);
}

}  // namespace
