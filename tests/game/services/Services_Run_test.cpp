// The cloud error as a player meets it, in the zentrik program headless: the
// menu signs in, the stored "savegame" is cut, so the fetch reports an error
// and the menu shows the error icon top left; a tap on it opens the panel
// with the message, two quick taps close it with one pop (the menu stays);
// the stored copy is left as it was and nothing is merged into the record.
#include "BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Frame {
    png_image png{};
    std::vector<uint8_t> rgba;
    explicit Frame(const std::string& file) {
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&png, file.c_str())) return;
        png.format = PNG_FORMAT_RGB;
        rgba.resize(PNG_IMAGE_SIZE(png));
        if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) rgba.clear();
    }
    // Red, green and blue of a pixel in room units (the window is 3 to 1).
    std::vector<int> At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y * 3) * png.width + static_cast<size_t>(x * 3)) * 3;
        if (i + 2 >= rgba.size()) return {};
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};
bool Light(const std::vector<int>& p) { return p.size() == 3 && p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool Dark(const std::vector<int>& p) { return p.size() == 3 && p[0] < 60 && p[1] < 80 && p[2] < 60; }
bool Green(const std::vector<int>& p) { return p.size() == 3 && p[1] > p[0] + 40 && p[1] > p[2] + 40; }

TEST(ServicesRun, ACutCloudCopyShowsTheErrorIconWhosePanelOpensAndClosesOnce) {
    testsupport::TempDir dir("zentrik_services_run");
    const std::string save = dir.String() + "/save", frames = dir.String() + "/frames";
    const std::string store = save + "/gamecenter/saves/7361766567616d65.json";  // "savegame"
    ASSERT_EQ(std::system(("mkdir -p " + save + "/gamecenter/saves " + frames).c_str()), 0);
    const std::string cut = R"({"name":"savegame","data":"{\"version\":4,\"tick"})";
    std::ofstream(store) << cut;
    const std::string script = dir.String() + "/input.txt", playback = dir.String() + "/input.rec";
    std::ofstream(script) << "60 tap 30 30\n120 tap 270 600\n124 tap 270 600\n200 end\n";
    ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " " + script + " -o " + playback + " > /dev/null").c_str()), 0);
    const std::string command = "ZENTRIK_FIXED_CLOCK=1 ZENTRIK_BUS_LOG=1 ZENTRIK_START_STATE=MenuState ZENTRIK_MAX_FRAMES=200 "
                                "ZENTRIK_SAVE_DIR=" + save + " ZENTRIK_CAPTURE_DIR=" + frames +
                                " ZENTRIK_CAPTURE_FRAMES=30,55,100,190 timeout -k 5 300 " + ZENTRIK_EXECUTABLE +
                                " -headless -noaudio -playback " + playback + " > " + dir.String() + "/log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string log = Read(dir.String() + "/log");
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find(" event 88 "), std::string::npos) << log;

    // Before the answer no icon; then the light cloud of the icon at (8, 8).
    EXPECT_TRUE(Green(Frame(frames + "/frame_000030.png").At(15, 15)));
    EXPECT_TRUE(Light(Frame(frames + "/frame_000055.png").At(15, 15)));
    // The panel: the upper half darkened, the lower half as it was.
    const Frame open(frames + "/frame_000100.png");
    EXPECT_TRUE(Dark(open.At(2, 70)));
    EXPECT_TRUE(Green(open.At(2, 200)) && !Dark(open.At(2, 200)));
    // Closed once: the menu is still there, its left button and the icon drawn.
    const Frame closed(frames + "/frame_000190.png");
    EXPECT_TRUE(Light(closed.At(15, 15)));
    EXPECT_TRUE(Light(closed.At(15, 278)));
    EXPECT_EQ(Read(store), cut);
    EXPECT_EQ(log.find(">>>GLOBAL_EVENTS.LOAD_SAVE_GAME_FROM_CLOUD"), std::string::npos);
}

}  // namespace
