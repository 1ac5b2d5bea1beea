// The console typed by a player, in one headless run of the debug content
// (the cheat object placed): an input script opens the console with the
// backquote, types built-in and custom commands key by key, taps the god-mode
// switch in the menu and in the play room; the captured frames show the
// labels and the console's lines, the save area gets the files the commands
// write and no save, and the bus carries no score or save event.
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Pixels of a captured frame that pass a test, in the rectangle given as
// fractions of the frame; -1 when the frame is missing.
int Count(const std::string& file, double x0, double y0, double x1, double y1,
          const std::function<bool(int, int, int)>& test) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return -1;
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return -1;
    int n = 0;
    for (auto y = static_cast<size_t>(y0 * png.height); y < static_cast<size_t>(y1 * png.height); ++y)
        for (auto x = static_cast<size_t>(x0 * png.width); x < static_cast<size_t>(x1 * png.width); ++x) {
            const uint8_t* p = &rgba[(y * png.width + x) * 4];
            n += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    return n;
}
bool ConsoleBox(int r, int g, int b) { return r < 20 && g < 20 && b > 80 && b < 120; }
bool Red(int r, int g, int b) { return r > 170 && g < 90 && b < 90; }
bool Label(int r, int g, int b) { return std::abs(r - 163) < 30 && std::abs(g - 190) < 30 && std::abs(b - 171) < 30; }

// The script's lines, keyed stroke by stroke two frames apart from `frame`.
struct Script {
    std::string text;
    int frame = 20;
    std::string last;  // offered again in the input line when the console opens
    // The offered line rubbed out, then one character a stroke ("type"
    // keeps a capital's case).
    void Line(const std::string& keys) {
        for (size_t i = 0; i < last.size(); ++i) Press("backspace");
        for (char c : keys) c == ' ' ? Press("space") : Type(c);
        Press("enter");
        last = keys;
    }
    void Type(char c) { Add(std::string("type ") + c), frame += 2; }
    void Press(const std::string& key) { Add("press " + key), frame += 2; }
    void Add(const std::string& action) { text += std::to_string(frame) + " " + action + "\n"; }
    void Wait(int frames) { frame += frames; }
};

TEST(ToolsTypedCommands, ConsoleAndCheatsPlayedFromTheKeyboardOnTheDebugContent) {
    testsupport::TempDir dir("zentrik_typed");
    const std::string out = dir.String();
    ASSERT_EQ(std::system((std::string(ZENTRIK_PACK_TOOL) + " --cheats -o " + out + "/game.ios > /dev/null").c_str()), 0);

    // Each entry: the frame captured after the step, what the step was.
    std::vector<std::pair<int, std::string>> shots;
    Script s;
    auto shot = [&](const std::string& what) {
        s.Wait(4);
        shots.emplace_back(s.frame, what);
        s.Wait(2);
    };
    shot("menu");
    s.Add("tap 270 30");  // the god-mode switch, across the top of the menu
    shot("god mode on");
    s.Type('`');
    shot("open");
    s.Line("goto nowhere");
    shot("unknown room");
    s.Line("tickets");
    shot("tickets without a number");
    s.Line("debugdraw");
    s.Line("debugdraw");
    shot("debug drawing twice");
    s.Line("screenshot");
    shot("screenshot");
    // The line's Enter, once the console has closed, reaches the menu too: its
    // first entry starts the wipe into play, and the console waits for it.
    s.Wait(60);
    s.Type('`');
    shot("opened again");
    s.Type('`');
    s.Type('`');
    s.Line("restartgame");
    s.Wait(30);
    s.Add("tap 270 30");  // no switch in the play room
    s.Wait(4);
    s.Type('`');
    s.Line("changestate MenuState");
    s.Wait(30);
    shot("menu again");
    s.Type('`');
    s.Line("localizetest");
    s.Wait(40);
    s.Add("end");

    std::ofstream(out + "/input.txt") << s.text;
    ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " " + out + "/input.txt -o " + out + "/input.rec > /dev/null")
                              .c_str()),
              0);
    std::string frames;
    for (const auto& [frame, what] : shots) frames += (frames.empty() ? "" : ",") + std::to_string(frame);
    const std::string command = "mkdir -p " + out + "/save " + out + "/frames && ZENTRIK_FIXED_CLOCK=1 ZENTRIK_BUS_LOG=1 " +
                                "ZENTRIK_START_STATE=MenuState ZENTRIK_DATE=2026-03-02T10:00:00 ZENTRIK_MAX_FRAMES=" +
                                std::to_string(s.frame) + " ZENTRIK_SAVE_DIR=" + out +
                                "/save ZENTRIK_CAPTURE_DIR=" + out + "/frames ZENTRIK_CAPTURE_FRAMES=" + frames +
                                " timeout -k 5 300 " + ZENTRIK_EXECUTABLE + " -headless -noaudio -playback " + out +
                                "/input.rec -game " + out + "/game.ios > " + out + "/log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(out + "/log").substr(0, 3000);
    const std::string log = ReadFile(out + "/log");
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log.substr(0, 3000);

    auto frame = [&](const std::string& what) {
        for (const auto& [n, name] : shots)
            if (name == what) {
                char file[64];
                std::snprintf(file, sizeof file, "/frames/frame_%06d.png", n);
                return out + file;
            }
        return std::string();
    };
    auto box = [&](const std::string& what) { return Count(frame(what), 0, 0.9, 1, 1, ConsoleBox); };
    auto red = [&](const std::string& what) { return Count(frame(what), 0, 0.8, 1, 1, Red); };
    auto label = [&](const std::string& what) { return Count(frame(what), 0.5, 0, 1, 0.1, Label); };

    struct Row {
        const char* shot;
        bool open;     // the console's box across the bottom
        bool redLine;  // an error line in its history
    } rows[] = {
        {"menu", false, false},
        {"god mode on", false, false},
        {"open", true, false},
        {"unknown room", true, true},
        {"tickets without a number", true, true},
        {"debug drawing twice", true, true},
        {"screenshot", false, false},
        {"opened again", true, true},
        {"menu again", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shot);
        EXPECT_EQ(box(row.shot) > 2000, row.open) << box(row.shot);
        if (row.open) { EXPECT_EQ(red(row.shot) > 20, row.redLine) << red(row.shot); }
    }
    // Two error lines show more red than one.
    EXPECT_GT(red("tickets without a number"), red("unknown room") + 20);

    // The switch's label in the menu: drawn, changed by the tap, and not
    // changed by the tap in the play room.
    EXPECT_GT(label("menu"), 20);
    EXPECT_GT(label("god mode on"), 20);
    EXPECT_NE(label("menu"), label("god mode on"));
    EXPECT_EQ(label("menu again"), label("god mode on"));

    // Files: the room's screenshot and the walk's first capture; no save.
    std::string saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out + "/save"))
        saved += " " + entry.path().filename().string() + " ";
    EXPECT_NE(saved.find(" rm_menu.png "), std::string::npos) << saved;
    EXPECT_NE(saved.find(" 0_EN.png "), std::string::npos) << saved;
    EXPECT_EQ(saved.find(" save.dat "), std::string::npos) << saved;
    EXPECT_EQ(log.find(" event 84 "), std::string::npos) << "a save was announced";
    EXPECT_EQ(log.find(" event 61 "), std::string::npos) << "a score was announced";
}

}  // namespace
