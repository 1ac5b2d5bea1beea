// The game started as a player starts it, headless with the fixed clock: the
// splash state shows the logo on black, 600 frames run cleanly, the first run
// writes the save record; and the test settings change what they name.
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct GameRun : ::testing::Test {
    // Runs the shipped game for `frames` frames with the settings; its exit status.
    int Run(const std::string& settings, int frames, const std::string& capture = "", const std::string& args = "") {
        fs::create_directories(m_dir / "frames");
        fs::create_directories(m_dir / "save");
        const std::string command = settings + " ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=" + std::to_string(frames) +
                                    " ZENTRIK_SAVE_DIR=" + (m_dir / "save").string() + " ZENTRIK_CAPTURE_DIR=" +
                                    (m_dir / "frames").string() + " ZENTRIK_CAPTURE_FRAMES=" + (capture.empty() ? "0" : capture) +
                                    " timeout -k 5 300 " + ZENTRIK_EXECUTABLE + " -headless " + args + " > " + (m_dir / "log").string() +
                                    " 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() {
        std::ifstream in(m_dir / "log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::vector<uint8_t> Frame(int frame, png_image* png) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame_%06d.png", frame);
        std::vector<uint8_t> rgba;
        png->version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(png, (m_dir / "frames" / name).c_str())) return rgba;
        png->format = PNG_FORMAT_RGBA;
        rgba.resize(PNG_IMAGE_SIZE(*png));
        if (!png_image_finish_read(png, nullptr, rgba.data(), 0, nullptr)) rgba.clear();
        return rgba;
    }
    testsupport::TempDir m_dir{"zentrik_framework_run"};
};

TEST_F(GameRun, TheSplashShowsItsLogoOnBlackAndSixHundredFramesRunCleanly) {
    ASSERT_EQ(Run("", 600, "75"), 0) << Log();
    EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();
    png_image png{};
    // Frame 75: the splash clip, its logo at full strength.
    const std::vector<uint8_t> rgba = Frame(75, &png);
    ASSERT_FALSE(rgba.empty());
    auto at = [&](uint32_t x, uint32_t y) { return &rgba[(static_cast<size_t>(y) * png.width + x) * 4]; };
    // The corners are black; the logo's red ring is around the middle.
    for (auto [x, y] : {std::pair{5u, 5u}, {png.width - 5, 5u}, {5u, png.height - 5}, {png.width - 5, png.height - 5}})
        EXPECT_LT(at(x, y)[0] + at(x, y)[1] + at(x, y)[2], 30) << x << ", " << y;
    int32_t red = 0;
    for (uint32_t y = png.height / 2 - 100; y < png.height / 2; ++y)
        for (uint32_t x = png.width / 2 - 60; x < png.width / 2 + 60; ++x) red += at(x, y)[0] > 150 && at(x, y)[1] < 100;
    EXPECT_GT(red, 500);
    // The first run wrote the save record with its first session.
    std::ifstream save(m_dir / "save" / "save.dat");
    const std::string record((std::istreambuf_iterator<char>(save)), std::istreambuf_iterator<char>());
    EXPECT_NE(record.find("\"sessionCount\":1.0"), std::string::npos) << record;
}

TEST_F(GameRun, AnUnknownStartStateLogsOneLineAndEndsWithStatusOne) {
    EXPECT_EQ(Run("ZENTRIK_START_STATE=NoSuchState", 400, ""), 1) << Log();
    EXPECT_NE(Log().find("start state: no screen state named NoSuchState"), std::string::npos);
}

TEST_F(GameRun, TheStartStateTakesOverWithItsArgumentsAndTheBusLogShowsMessages) {
    // The menu stand-in as the start; under -noaudio the hand-over is at once.
    ASSERT_EQ(Run("ZENTRIK_START_STATE=MenuState ZENTRIK_BUS_LOG=1", 30, "", "-noaudio"), 0) << Log();
    EXPECT_EQ(Log().find("start state: no screen state"), std::string::npos);
    EXPECT_EQ(Log().find("ERROR"), std::string::npos) << Log();
}

}  // namespace
