// The screen layout in the game as a player runs it, headless with the fixed
// clock: the test-only layout screen (in the game as the probe programs carry
// it) in English, German and Japanese driven by a written input script (down
// to the meter, right held, down twice), its frames read back; and the game
// packed for other windows (a long phone, a phone in tate mode, a tablet with
// tate off and on), each laid out for the shape it reports, the desktop
// form's main menu in a square and a 4:5 window, and its statistics' rank
// page in those and a wide one.
#include "BuildPaths.h"
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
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
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F&& test) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += test(At(x, y));
        return n;
    }
    // The leftmost and rightmost columns of the box whose pixels pass the test.
    template <class F>
    std::pair<int, int> Extent(int x0, int y0, int x1, int y1, F&& test) const {
        int lo = x1 + 1, hi = x0 - 1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (test(At(x, y))) lo = std::min(lo, x), hi = std::max(hi, x);
        return {lo, hi};
    }
    // The median run of outline pixels that ends at a fill pixel, over the rows.
    template <class F>
    int OutlineRun(int y0, int y1, F&& fill) const {
        std::vector<int> runs;
        for (int y = y0; y <= y1; ++y) {
            int run = 0;
            for (int x = 0; x < static_cast<int>(png.width); ++x) {
                const uint8_t* p = At(x, y);
                if (std::max({p[0], p[1], p[2]}) < 36) {
                    ++run;
                    continue;
                }
                if (run > 0 && fill(p)) runs.push_back(run);
                run = 0;
            }
        }
        if (runs.empty()) return 0;
        std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
        return runs[runs.size() / 2];
    }
};

bool Gold(const uint8_t* p) { return p[0] > 180 && p[1] > 150 && p[2] < 90; }  // title, highlight, meter fill

struct WidgetsLayoutRun : ::testing::Test {
    int Run(const std::string& settings, int frames, const std::string& capture, const std::string& args,
            const std::string& name) {
        fs::create_directories(m_dir / name);
        fs::remove_all(m_dir / "save");
        fs::create_directories(m_dir / "save");
        const std::string command = settings + " ZENTRIK_FIXED_CLOCK=1 ZENTRIK_MAX_FRAMES=" + std::to_string(frames) +
                                    " ZENTRIK_SAVE_DIR=" + (m_dir / "save").string() +
                                    " ZENTRIK_CAPTURE_DIR=" + (m_dir / name).string() +
                                    " ZENTRIK_CAPTURE_FRAMES=" + capture + " timeout -k 5 300 " +
                                    ZENTRIK_PROBE_EXECUTABLE +
                                    " -headless -noaudio " + args + " > " + (m_dir / (name + ".log")).string() +
                                    " 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log(const std::string& name) {
        std::ifstream in(m_dir / (name + ".log"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    Frame Read(const std::string& name, int frame) {
        char file[32];
        std::snprintf(file, sizeof(file), "frame_%06d.png", frame);
        Frame f;
        f.png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&f.png, (m_dir / name / file).c_str())) return f;
        f.png.format = PNG_FORMAT_RGBA;
        f.rgba.resize(PNG_IMAGE_SIZE(f.png));
        if (!png_image_finish_read(&f.png, nullptr, f.rgba.data(), 0, nullptr)) f.rgba.clear();
        return f;
    }
    static int Occurrences(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    testsupport::TempDir m_dir{"zentrik_layout_run"};
};

// The fixture's view is 180 x 320 units shown 3 pixels a unit: the title near
// y 40 pixels, the meter's bar at 276, CREDITS at 360 to 400.
TEST_F(WidgetsLayoutRun, TheLayoutScreenInThreeLocalesFollowsTheKeys) {
    const fs::path script = m_dir / "keys.txt", playback = m_dir / "keys.rec";
    std::ofstream(script) << "20 press down\n"        // to the meter
                             "40 key right down\n"    // half a second of right
                             "70 key right up\n"
                             "90 press down\n"        // CREDITS
                             "100 press down\n";      // BACK
    ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " -o " + playback.string() + " " + script.string() +
                           " > /dev/null 2>&1")
                              .c_str()),
              0);
    struct Locale {
        const char* name;
        const char* lang;
        int index;
    } locales[] = {{"en", "en_US", 0}, {"de", "de_DE", 2}, {"ja", "ja_JP", 9}};
    ASSERT_TRUE(testsupport::PackFixtureGame(m_dir.Path()));
    const std::string game = "-game " + (m_dir / "games" / "game.ios").string();
    for (const Locale& l : locales) {
        ASSERT_EQ(Run(std::string("LC_ALL=") + l.lang + ".UTF-8 ZENTRIK_START_STATE=LayoutFixtureState ZENTRIK_BUS_LOG=1",
                      106, "35,75,95,96", game + " -playback " + playback.string(), l.name),
                  0)
            << Log(l.name);
        const std::string log = Log(l.name);
        EXPECT_NE(log.find("layout fixture: mLocale " + std::to_string(l.index) + "\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        // The highlight moved once for each down press, and only then.
        EXPECT_EQ(Occurrences(log, " event 26 "), 3) << l.name;
        for (const char* frame : {"bus: frame 21 event 26 ", "bus: frame 91 event 26 ", "bus: frame 101 event 26 "})
            EXPECT_NE(log.find(frame), std::string::npos) << l.name << " " << frame;
        EXPECT_EQ(Occurrences(log, "layout fixture: resize display 540x960 camera 180x320 port 540x960 gui 540x960\n"),
                  1)
            << log;
        EXPECT_NE(log.find("layout fixture: surface 540x960\n"), std::string::npos) << log;
    }
    const Frame en = Read("en", 35), enHeld = Read("en", 75), en95 = Read("en", 95), en96 = Read("en", 96);
    const Frame de = Read("de", 35), ja = Read("ja", 35);
    for (const Frame* f : {&en, &enHeld, &en95, &en96, &de, &ja}) {
        ASSERT_FALSE(f->rgba.empty());
        ASSERT_EQ(f->png.width, 540u);
        ASSERT_EQ(f->png.height, 960u);
    }
    // The meter's gold fill grew by half its 276 pixels while right was held.
    const int before = en.Extent(120, 282, 420, 290, Gold).second, after = enHeld.Extent(120, 282, 420, 290, Gold).second;
    EXPECT_NEAR(after - before, 138, 6);
    // CREDITS, highlighted from frame 91, carries its arrows (gold, beside
    // it) and wobbles from one frame to the next; not highlighted, neither.
    EXPECT_EQ(en.Count(150, 350, 215, 400, Gold), 0);
    EXPECT_GT(en95.Count(150, 350, 215, 400, Gold), 10);
    int moved = 0;
    for (int y = 345; y <= 405; ++y)
        for (int x = 150; x <= 390; ++x) moved += std::abs(en95.At(x, y)[0] - en96.At(x, y)[0]) > 60;
    EXPECT_GT(moved, 20);
    // Every locale's text keeps a whole outline (the offset of 2 units is 6
    // pixels here), German's no thinner than English; the Japanese title is
    // two CJK glyphs, far narrower than "SETTINGS".
    EXPECT_GE(en.OutlineRun(0, 140, Gold), 5);
    EXPECT_GE(de.OutlineRun(0, 140, Gold), en.OutlineRun(0, 140, Gold));
    const auto enTitle = en.Extent(0, 20, 539, 100, Gold), jaTitle = ja.Extent(0, 20, 539, 100, Gold);
    EXPECT_GT(enTitle.second - enTitle.first, 180);
    EXPECT_LT(jaTitle.second - jaTitle.first, (enTitle.second - enTitle.first) * 3 / 4);
    EXPECT_GT(ja.Count(0, 20, 539, 100, Gold), 200);
}

TEST_F(WidgetsLayoutRun, EachPackedWindowIsLaidOutForItsShape) {
    // The game packed for five more windows, in one go.
    std::string pack;
    for (const char* size : {"540x1170", "750x1334", "768x1024", "1000x1000", "800x1000", "1706x960"}) {
        const fs::path bundle = m_dir / size;
        fs::copy(fs::path(ZENTRIK_EXECUTABLE).parent_path() / "games", bundle, fs::copy_options::recursive);
        pack += std::string(ZENTRIK_PROBE_PACK_TOOL) + " --game --window " + size + " -o " +
                (bundle / "game.ios").string() + " > /dev/null 2>&1 & ";
    }
    ASSERT_EQ(std::system(("(" + pack + "wait) && test -s " + (m_dir / "768x1024" / "game.ios").string() +
                           " && test -s " + (m_dir / "800x1000" / "game.ios").string())
                              .c_str()),
              0);
    struct Case {
        const char* what;
        const char* window;
        const char* settings;
        const char* layout;  // display, camera, port and GUI as the state's OnResize sees them
        const char* surface;
        unsigned frame[2];
        char title;  // where the title lands: at the top, or, on a turned display, at the right or left side
    } cases[] = {
        {"long phone", "540x1170", "", "display 540x1170 camera 180x390 port 540x1170 gui 540x1170", "540x1170",
         {540, 1170}, 't'},
        {"phone, tate", "750x1334", "ZENTRIK_START_STATE='LayoutFixtureState 1'",
         "display 750x1334 camera 569.17x320 port 1707x960 gui 960x1707", "960x1707", {750, 1334}, 'r'},
        {"tablet", "768x1024", "ZENTRIK_TABLET=1", "display 768x1024 camera 426.67x320 port 1280x960 gui 960x1280",
         "960x1280", {768, 1024}, 'l'},
        {"tablet, tate", "768x1024", "ZENTRIK_TABLET=1 ZENTRIK_START_STATE='LayoutFixtureState 1'",
         "display 768x1024 camera 240x320 port 720x960 gui 720x960", "720x960", {768, 1024}, 't'},
    };
    for (const Case& c : cases) {
        const std::string name = "shape" + std::to_string(&c - cases);
        const std::string settings = std::string("ZENTRIK_START_STATE=LayoutFixtureState ") + c.settings;
        ASSERT_EQ(Run(settings, 12, "10", "-game " + (m_dir / c.window / "game.ios").string(), name), 0)
            << Log(name);
        const std::string log = Log(name);
        EXPECT_EQ(Occurrences(log, std::string("layout fixture: resize ") + c.layout + "\n"), 1) << c.what << log;
        EXPECT_NE(log.find(std::string("layout fixture: surface ") + c.surface + "\n"), std::string::npos)
            << c.what << log;
        // The presented frame has the window's size; the picture fills it.
        const Frame f = Read(name, 10);
        ASSERT_FALSE(f.rgba.empty()) << c.what;
        EXPECT_EQ(f.png.width, c.frame[0]) << c.what;
        EXPECT_EQ(f.png.height, c.frame[1]) << c.what;
        // The title at the top of the picture; a turned picture (-90 degrees on
        // a phone, 90 on a tablet) has its top at the right or left side.
        const unsigned w = c.frame[0], h = c.frame[1];
        if (c.title == 't') { EXPECT_GT(f.Count(0, 0, w - 1, h / 5, Gold), 100) << c.what; }
        if (c.title == 'r') { EXPECT_GT(f.Count(w - w / 5, h / 3, w - 1, h * 2 / 3, Gold), 100) << c.what; }
        if (c.title == 'l') { EXPECT_GT(f.Count(0, h / 3, w / 5, h * 2 / 3, Gold), 100) << c.what; }
    }
    // The desktop form's main menu in a square and in a 4:5 window: the
    // mascot left of the entries is drawn whole (about 3300 pixels of its
    // teal body), none of it at the left edge.
    const auto teal = [](const uint8_t* p) {
        return std::abs(p[0] - 0x40) <= 8 && std::abs(p[1] - 0xa0) <= 8 && std::abs(p[2] - 0xa8) <= 8;
    };
    for (const char* window : {"1000x1000", "800x1000"}) {
        const std::string name = std::string("menu") + window;
        ASSERT_EQ(Run("ZENTRIK_TARGET=desktop ZENTRIK_START_STATE=MenuState", 62, "60",
                      "-game " + (m_dir / window / "game.ios").string(), name),
                  0)
            << Log(name);
        const Frame f = Read(name, 60);
        ASSERT_FALSE(f.rgba.empty()) << window;
        const int w = static_cast<int>(f.png.width), h = static_cast<int>(f.png.height);
        EXPECT_GT(f.Count(0, 0, w - 1, h - 1, teal), 3000) << window;
        EXPECT_EQ(f.Count(0, 0, 23, h - 1, teal), 0) << window;
    }
    // The statistics' rank page in the desktop form, in the wide window the
    // form opens with, a square and a 4:5 one: the page turner's left arrow
    // stands clear of the staircase's ground plank. The plank is found by its
    // light top edge (the row holding most of that green); the arrow is the
    // leftmost paper or white pixel level with the plank over the plank's
    // right half, where the character standing at its left end is not.
    const fs::path keys = m_dir / "stats.txt", stats = m_dir / "stats.rec";
    std::ofstream(keys) << "20 press down\n22 press down\n24 press down\n30 press space\n";
    ASSERT_EQ(std::system((std::string(ZENTRIK_INPUT_TOOL) + " -o " + stats.string() + " " + keys.string() +
                           " > /dev/null 2>&1")
                              .c_str()),
              0);
    const auto plank = [](const uint8_t* p) {
        return std::abs(p[0] - 0xA0) <= 6 && std::abs(p[1] - 0xE2) <= 6 && std::abs(p[2] - 0x8C) <= 6;
    };
    const auto light = [](const uint8_t* p) { return std::min({p[0], p[1], p[2]}) >= 224; };
    for (const char* window : {"1706x960", "1000x1000", "800x1000"}) {
        const std::string name = std::string("stats") + window;
        ASSERT_EQ(Run("ZENTRIK_TARGET=desktop ZENTRIK_START_STATE=MenuState", 92, "90",
                      "-game " + (m_dir / window / "game.ios").string() + " -playback " + stats.string(), name),
                  0)
            << Log(name);
        const Frame f = Read(name, 90);
        ASSERT_FALSE(f.rgba.empty()) << window;
        const int w = static_cast<int>(f.png.width), h = static_cast<int>(f.png.height);
        int top = -1, most = 0;
        for (int y = h / 2; y < h; ++y)
            if (const int n = f.Count(0, y, w - 1, y, plank); n > most) most = n, top = y;
        ASSERT_GT(most, 60) << window << ": no ground plank";
        const auto [left, right] = f.Extent(0, top, w - 1, top, plank);
        const int height = (right - left) / 4;  // the plank's rows and the arrow's, and no lower
        const auto arrow = f.Extent((left + right) / 2, top, w - 1, top + height, light);
        EXPECT_GE(arrow.first - right, 6) << window << ": the plank ends at x " << right << ", the arrow starts at "
                                          << arrow.first;
    }
}

}  // namespace
