// The widgets in the game as a player runs it, headless with the fixed
// clock: the test-only fixture screen (in the game as the probe programs
// carry it) under a German system locale and a fresh save area, driven by a
// written input script (a tap on the checkbox, a drag of the slider's knob
// to the middle, a tap on NEXT, the jump button held), its frames read back;
// and the shipped bundle without its text table.
#include "BuildPaths.h"
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Frame {
    png_image png{};
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * png.width + x) * 4]; }
    // Pixels of the box (window pixels, inclusive) that pass the test.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F&& test) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += test(At(x, y));
        return n;
    }
    // The rightmost column of the row whose pixel passes the test, -1 when none.
    template <class F>
    int Rightmost(int y, F&& test) const {
        for (int x = static_cast<int>(png.width) - 1; x >= 0; --x)
            if (test(At(x, y))) return x;
        return -1;
    }
};

bool White(const uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }
bool Outline(const uint8_t* p) { return p[0] < 36 && p[1] < 36 && p[2] < 36; }
bool Fill(const uint8_t* p) { return p[0] > 180 && p[1] > 140 && p[1] < 200 && p[2] < 90; }  // the slider's gold
bool Green(const uint8_t* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 40; }
bool Tinted(const uint8_t* p) {  // neither grey nor the band's near-black
    const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
    return hi - lo > 24 && hi > 40;
}

struct WidgetsRun : ::testing::Test {
    // The program (the shipped game or the probe program) run with the settings.
    int Run(const char* program, const std::string& settings, int frames, const std::string& capture,
            const std::string& args) {
        fs::create_directories(m_dir / "frames");
        fs::create_directories(m_dir / "save");
        const std::string command = settings + " ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=" + std::to_string(frames) +
                                    " ZENTRIK_SAVE_DIR=" + (m_dir / "save").string() +
                                    " ZENTRIK_CAPTURE_DIR=" + (m_dir / "frames").string() +
                                    " ZENTRIK_CAPTURE_FRAMES=" + capture + " timeout -k 5 300 " + program +
                                    " -headless -noaudio " + args + " > " + (m_dir / "log").string() + " 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() {
        std::ifstream in(m_dir / "log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    Frame Read(int frame) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame_%06d.png", frame);
        Frame f;
        f.png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&f.png, (m_dir / "frames" / name).c_str())) return f;
        f.png.format = PNG_FORMAT_RGBA;
        f.rgba.resize(PNG_IMAGE_SIZE(f.png));
        if (!png_image_finish_read(&f.png, nullptr, f.rgba.data(), 0, nullptr)) f.rgba.clear();
        return f;
    }
    testsupport::TempDir m_dir{"zentrik_widgets_run"};
};

// The fixture's view is 180 x 320 units shown 3 pixels a unit; window pixels below.
TEST_F(WidgetsRun, TheFixtureScreenStartsInGermanAndItsWidgetsAnswerTouches) {
    const fs::path script = m_dir / "fixture.txt", playback = m_dir / "fixture.rec";
    // Presses of device 0 lie more than a double click apart.
    std::ofstream(script) << "10 tap 225 375\n"                 // the checkbox
                             "40 drag 408 492 270 492 10\n"     // the knob to the track's middle
                             "80 tap 345 375\n"                 // NEXT
                             "110 touch 90 375\n"               // the jump button, held
                             "120 release\n";
    ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " -o " + playback.string() + " " + script.string() +
                           " > /dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_TRUE(testsupport::PackFixtureGame(m_dir.Path()));
    const std::string settings = "LC_ALL=de_DE.UTF-8 ZENTRIK_START_STATE=WidgetsFixtureState ZENTRIK_BUS_LOG=1";
    const std::string game = "-game " + (m_dir / "games" / "game.ios").string();
    ASSERT_EQ(Run(ZENTRIK_PROBE_EXECUTABLE, settings, 115, "5,100,111", game + " -playback " + playback.string()), 0)
        << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("widgets fixture: mLocale 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("bus: frame 111 event 51 "), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    const Frame before = Read(5), held = Read(100), pressed = Read(111);
    ASSERT_FALSE(before.rgba.empty() || held.rgba.empty() || pressed.rgba.empty());
    ASSERT_EQ(pressed.png.width, 540u);
    // The jump button's down look while device 0 holds it.
    int changed = 0;
    for (int y = 320; y <= 430; ++y)
        for (int x = 36; x <= 144; ++x) changed += std::abs(held.At(x, y)[0] - pressed.At(x, y)[0]) > 40;
    EXPECT_GT(changed, 300);
    // The checkbox ticked by the tap.
    EXPECT_EQ(before.Count(200, 350, 250, 400, Green), 0);
    EXPECT_GT(pressed.Count(200, 350, 250, 400, Green), 20);
    // The slider's fill ends at the track's middle (270), its right end (408)
    // before; the knob centred there hides its last 22 pixels.
    EXPECT_NEAR(before.Rightmost(492, Fill), 408 - 22, 3);
    EXPECT_NEAR(pressed.Rightmost(492, Fill), 270 - 22, 3);
    // The progress bar's white fill a quarter of its 414 pixels from 63.
    EXPECT_NEAR(pressed.Rightmost(555, White), 63 + 414 / 4, 4);
    // The second page's label replaced the first's.
    int relabelled = 0;
    for (int y = 615; y <= 675; ++y)
        for (int x = 180; x <= 360; ++x) relabelled += White(before.At(x, y)) != White(pressed.At(x, y));
    EXPECT_GT(relabelled, 30);
    // The name display's coloured echoes over the dark band.
    EXPECT_GT(pressed.Count(120, 725, 420, 855, Tinted), 30);
    // One outlined text per locale, EN, DE, JA, KO: white glyphs in a ring of outline.
    for (int row : {114, 162, 210, 258}) {
        EXPECT_GT(pressed.Count(150, row - 18, 390, row + 18, White), 60) << row;
        EXPECT_GT(pressed.Count(150, row - 18, 390, row + 18, Outline), 100) << row;
    }
}

TEST_F(WidgetsRun, ABundleWithoutItsTextTableStopsNamingIt) {
    const fs::path bundle = m_dir / "bundle";
    fs::copy(fs::path(ZENTRIK_EXECUTABLE).parent_path() / "games", bundle, fs::copy_options::recursive);
    fs::remove(bundle / "gametext.csv");
    EXPECT_EQ(Run(ZENTRIK_EXECUTABLE, "", 30, "0", "-game " + (bundle / "game.ios").string()), 1);
    EXPECT_NE(Log().find("gameText.csv does not exists"), std::string::npos) << Log();
}

}  // namespace
