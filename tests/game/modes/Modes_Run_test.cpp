// A classic round played by the zentrik program headless from a playback
// made by the input tool: the round starts (events 4 and 25), the player
// runs and jumps, a saw hits it (13), the death fall (14) pushes the
// game-over screen and the panel slides away; the red hit overlay and the
// panel are seen in captured frames, and a second run logs the same bus.
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

struct RoundRun {
    std::string log;
    std::vector<std::pair<int, int>> bus;  // (frame, event)
};

RoundRun PlayRound(const testsupport::TempDir& dir, const std::string& tag, const std::string& playback,
             const std::string& frames) {
    const std::string out = dir.String() + "/" + tag;
    const std::string command = "mkdir -p " + out + "/save " + out + "/frames && ZENTRIK_FIXED_CLOCK=1 ZENTRIK_BUS_LOG=1 "
                                "ZENTRIK_START_STATE='GamePlayState 0' ZENTRIK_MAX_FRAMES=260 ZENTRIK_SAVE_DIR=" + out +
                                "/save ZENTRIK_CAPTURE_DIR=" + out + "/frames ZENTRIK_CAPTURE_FRAMES=" + frames +
                                " timeout -k 5 300 " + ZENTRIK_EXECUTABLE + " -headless -noaudio -playback " + playback +
                                " > " + out + "/log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    RoundRun run;
    std::ifstream in(out + "/log");
    run.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::regex line(R"(bus: frame (\d+) event (\d+))");
    for (std::sregex_iterator it(run.log.begin(), run.log.end(), line), end; it != end; ++it)
        run.bus.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return run;
}

// The frame's pixels, RGBA; empty when it was not captured.
std::vector<uint8_t> Frame(const std::string& file, png_image* png) {
    std::vector<uint8_t> rgba;
    png->version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(png, file.c_str())) return rgba;
    png->format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(*png));
    if (!png_image_finish_read(png, nullptr, rgba.data(), 0, nullptr)) rgba.clear();
    return rgba;
}

int First(const RoundRun& run, int evt) {
    for (auto [frame, id] : run.bus)
        if (id == evt) return frame;
    return -1;
}

TEST(ModesRun, AClassicRoundRunsJumpsIsHitAndEndsTheSameWayTwice) {
    testsupport::TempDir dir("zentrik_modes_run");
    const std::string script = dir.String() + "/input.txt", playback = dir.String() + "/input.rec";
    std::ofstream(script) << "20 key right down\n40 key right up\n70 key space down\n80 key space up\n"
                             "100 key left down\n160 key left up\n260 end\n";
    ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " " + script + " -o " + playback + " > /dev/null").c_str()), 0);
    const RoundRun run = PlayRound(dir, "a", playback, "60,150,250");
    EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log;
    // Events in order: the round, its look, runs (8), a jump (7), the hit and the fall.
    EXPECT_EQ(First(run, 4), 2);
    EXPECT_EQ(First(run, 25), 2);
    EXPECT_EQ(First(run, 69), 32);
    EXPECT_GT(First(run, 7), First(run, 8));
    const int hit = First(run, 13), fall = First(run, 14);
    ASSERT_GT(hit, 0);
    EXPECT_GT(fall, hit);
    // The game-over screen has recorded the round and saved it.
    std::ifstream saved(dir.String() + "/a/save/save.dat");
    const std::string record{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    EXPECT_NE(record.find("\"totalDeaths\":1.0"), std::string::npos) << record;
    EXPECT_EQ(PlayRound(dir, "b", playback, "0").bus, run.bus);

    // Frame 60: the panel with its backdrop and the timer bar's gold under
    // it; frame 150 (between the hit and the fall): the red overlay; frame
    // 250: the panel has slid away, only the checkered room shows where it
    // was (the rows above the on-screen buttons), under the game-over
    // screen's texts (its score is the one light grey left).
    auto count = [&](const std::string& name, auto test) {
        png_image png{};
        const std::vector<uint8_t> rgba = Frame(dir.String() + "/a/frames/" + name, &png);
        EXPECT_FALSE(rgba.empty()) << name;
        const size_t end = std::min(rgba.size(), static_cast<size_t>(png.width) * 4 * 720);
        int n = 0;
        for (size_t i = 0; i + 3 < end; i += 4) n += test(rgba[i], rgba[i + 1], rgba[i + 2]);
        return n;
    };
    // The overlay's red under the hit's white camera flash, still fading.
    auto red = [](int r, int g, int b) { return r > 170 && r > g + 50 && r > b + 60; };
    auto gold = [](int r, int g, int b) { return r > 190 && g > 170 && b < 80; };
    auto grey = [](int r, int g, int b) { return r > 200 && std::abs(r - g) < 8 && std::abs(g - b) < 8; };
    EXPECT_GT(count("frame_000060.png", grey), 40000);
    EXPECT_GT(count("frame_000060.png", gold), 1500);
    ASSERT_LT(hit, 150);
    ASSERT_GT(fall, 150);
    EXPECT_GT(count("frame_000150.png", red), 150000);
    // The panel alone is over 40,000 grey pixels; the score and the texts
    // left in its place are about 8,000.
    EXPECT_LT(count("frame_000250.png", grey), 16000);
}

}  // namespace
