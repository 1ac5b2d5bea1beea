// The zentrik program headless from a playback made by the input tool, from
// the menu with every mode unlocked: start opens the mode selection, right
// turns to the phantom page (its flash cue), right again to barrage (its
// cue), select confirms (28, then 3) and a barrage round begins behind the
// wipe; the captured frames show each page's own backdrop. And the phone's
// on-screen buttons on the menu: taps on the right arrow and on the jump
// button choose and open an entry.
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// The frame's pixel (x, y), RGB; {-1, -1, -1} when the frame is missing.
std::vector<int> Pixel(const std::string& file, int x, int y) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return {-1, -1, -1};
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return {-1, -1, -1};
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * png.width + x) * 4];
    return {p[0], p[1], p[2]};
}

TEST(ScreensRun, FromTheMenuThroughTheModeSelectionToABarrageRound) {
    testsupport::TempDir dir("zentrik_screens_run");
    const std::string out = dir.String();
    const std::string script = out + "/input.txt", playback = out + "/input.rec";
    std::ofstream(script) << "20 press space\n45 press right\n70 press right\n95 press space\n150 end\n";
    ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " " + script + " -o " + playback + " > /dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("mkdir -p " + out + "/save " + out + "/frames").c_str()), 0);
    std::ofstream(out + "/save/save.dat") << R"({"unlockedModes":7,"playedTutorial":true})";
    const std::string command = "ZENTRIK_FIXED_CLOCK=1 ZENTRIK_BUS_LOG=1 ZENTRIK_START_STATE=MenuState "
                                "ZENTRIK_MAX_FRAMES=150 ZENTRIK_SAVE_DIR=" + out + "/save ZENTRIK_CAPTURE_DIR=" + out +
                                "/frames ZENTRIK_CAPTURE_FRAMES=40,65,90 timeout -k 5 300 " + ZENTRIK_EXECUTABLE +
                                " -headless -noaudio -playback " + playback + " > " + out + "/log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out + "/log");
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

    // The cues of the walk, in order, each once: turn, phantom, turn,
    // barrage, confirm, the menu music stopped; then a round begins.
    std::vector<int> cues;
    int roundAfter = -1;
    const std::regex line(R"(bus: frame (\d+) event (\d+) )");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        const int evt = std::stoi((*it)[2]);
        if (evt == 34 || evt == 37 || evt == 38 || evt == 28 || evt == 3) cues.push_back(evt);
        if (evt == 4 && !cues.empty() && cues.back() == 3) roundAfter = std::stoi((*it)[1]);
    }
    EXPECT_EQ(cues, (std::vector<int>{34, 37, 34, 38, 28, 3}));
    EXPECT_GT(roundAfter, 95) << "a round begins after the wipe";

    // A corner of the backdrop on the classic, phantom and barrage pages:
    // the menu's tile, then two other backdrops.
    const std::vector<int> classic = Pixel(out + "/frames/frame_000040.png", 2, 2);
    const std::vector<int> phantom = Pixel(out + "/frames/frame_000065.png", 2, 2);
    const std::vector<int> barrage = Pixel(out + "/frames/frame_000090.png", 2, 2);
    ASSERT_NE(classic[0], -1);
    EXPECT_NE(phantom, classic);
    EXPECT_NE(barrage, classic);
}

// The menu raises the jump button's touch edge by the movement zone's
// overhang (adjust_button_margin): the button must still take a tap on its
// face. The phone's default layout on the 540 x 960 window: the right arrow
// at (203, 837), the jump button at (419, 830).
TEST(ScreensRun, TapsOnTheOnScreenArrowAndJumpButtonChooseAndOpenAMenuEntry) {
    testsupport::TempDir dir("zentrik_screens_tap");
    const std::string out = dir.String();
    const std::string script = out + "/input.txt", playback = out + "/input.rec";
    std::ofstream(script) << "20 tap 203 837\n40 tap 419 830\n70 end\n";
    ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " " + script + " -o " + playback + " > /dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("mkdir -p " + out + "/save").c_str()), 0);
    const std::string command = "ZENTRIK_FIXED_CLOCK=1 ZENTRIK_BUS_LOG=1 ZENTRIK_START_STATE=MenuState ZENTRIK_TARGET=phone "
                                "ZENTRIK_MAX_FRAMES=70 ZENTRIK_SAVE_DIR=" + out + "/save timeout -k 5 300 " +
                                ZENTRIK_EXECUTABLE + " -headless -noaudio -playback " + playback + " > " + out +
                                "/log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out + "/log");
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // 51 a button pressed, 26 the highlight moved, 32 an entry opened.
    std::vector<std::pair<int, int>> cues;
    const std::regex line(R"(bus: frame (\d+) event (\d+) )");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        const int evt = std::stoi((*it)[2]);
        if (evt == 51 || evt == 26 || evt == 32) cues.emplace_back(std::stoi((*it)[1]), evt);
    }
    EXPECT_EQ(cues, (std::vector<std::pair<int, int>>{{21, 51}, {21, 26}, {41, 51}, {41, 32}})) << log;
}

}  // namespace
