// The tween blades run headless (zentrik_probe_pack --tween-blade or
// --tween-ease, then zentrik_probes): a tween fired in the blade's Create
// moves its x from 0 to 100 over 60 steps through the shared tweener (along
// the linear ease, or past 100 and back with EaseOutBack), the log showing
// each step's x and the captured frames the blade where its x says (the view
// shows x -20 to 140 twice enlarged). The ease blade's games also report the
// ease table's size with and without the game's named curves.
#include "support/ProbeRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kViewLeft = -20, kScale = 2;

// The middle of the light pixels of a captured frame: the blade's x on screen.
double BladeMiddle(const std::filesystem::path& file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return -1;
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return -1;
    int left = static_cast<int>(png.width), right = -1;
    for (uint32_t y = 0; y < png.height; ++y)
        for (uint32_t x = 0; x < png.width; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * png.width + x) * 4];
            if (p[0] + p[1] + p[2] > 300) {
                left = std::min(left, static_cast<int>(x));
                right = std::max(right, static_cast<int>(x));
            }
        }
    return right < 0 ? -1 : (left + right) / 2.0;
}

TEST(TweenBlade, ATweenMovesTheBladeAcrossInSixtySteps) {
    const testsupport::TempDir dir{"zentrik_tween_blade"};
    ASSERT_TRUE(testsupport::PackProbe(dir, "--tween-blade"));
    std::filesystem::create_directories(dir.Path() / "frames");
    ASSERT_EQ(testsupport::RunProbe(dir, "ZENTRIK_MAX_FRAMES=64 ZENTRIK_AUDIO_DEVICE=null ZENTRIK_CAPTURE_DIR=" +
                                             (dir.Path() / "frames").string() + " ZENTRIK_CAPTURE_FRAMES=1,31,61"),
              0);
    std::map<int, double> xs;
    std::ifstream log(dir.Path() / "log");
    for (std::string line; std::getline(log, line);) {
        int step;
        double x;
        if (std::sscanf(line.c_str(), "tweenblade: %d %lf", &step, &x) == 2) xs[step] = x;
    }
    ASSERT_GE(xs.size(), 62u);
    // The tween is fired in step 1 and first advanced in step 2: its time is
    // the step less one, and the blade stays at 100 once it is 60.
    for (int step = 1; step <= 63; ++step) {
        const double expected = step <= 61 ? 100.0 * (step - 1) / 60 : 100;
        EXPECT_NEAR(xs[step], expected, 0.01) << "step " << step;
    }
    for (int frame : {1, 31, 61}) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", frame);
        const double x = xs[frame];
        EXPECT_NEAR(BladeMiddle(dir.Path() / "frames" / name), (x - kViewLeft) * kScale, 3) << "frame " << frame;
    }
}

// Each step's x from the log's lines "<prefix> <step> <x>".
std::map<int, double> Steps(const std::filesystem::path& log, const char* prefix) {
    std::map<int, double> xs;
    std::ifstream in(log);
    const std::string format = std::string(prefix) + " %d %lf";
    for (std::string line; std::getline(in, line);) {
        int step;
        double x;
        if (std::sscanf(line.c_str(), format.c_str(), &step, &x) == 2) xs[step] = x;
    }
    return xs;
}
std::string LineOf(const std::filesystem::path& log, const std::string& start) {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) return line;
    return "";
}

TEST(TweenBlade, ABladeSlidesInPastItsPlaceOnEaseOutBackAndSettles) {
    const testsupport::TempDir dir{"zentrik_tween_ease"};
    ASSERT_TRUE(testsupport::PackProbe(dir, "--tween-ease"));
    std::filesystem::create_directories(dir.Path() / "frames");
    ASSERT_EQ(testsupport::RunProbe(dir, "ZENTRIK_MAX_FRAMES=66 ZENTRIK_AUDIO_DEVICE=null ZENTRIK_CAPTURE_DIR=" +
                                             (dir.Path() / "frames").string() + " ZENTRIK_CAPTURE_FRAMES=1,36,65"),
              0);
    // The game's three curves and a fourth: 135 names of the easing
    // functions and 10 of the curves; "ease" 3 is channel 0 of the fourth
    // curve, 0.8 at its middle.
    EXPECT_EQ(LineOf(dir.Path() / "log", "tweenease: keys"), "tweenease: keys 145 curve 0.80");
    const std::map<int, double> xs = Steps(dir.Path() / "log", "tweenease:");
    ASSERT_GE(xs.size(), 64u);
    double peak = 0;
    for (int step = 1; step <= 64; ++step) {
        const double T = std::min(step - 1, 60) / 60.0 - 1, s = 1.70158;
        EXPECT_NEAR(xs.at(step), 100 * (T * T * ((s + 1) * T + s) + 1), 0.006) << "step " << step;
        peak = std::max(peak, xs.at(step));
    }
    EXPECT_NEAR(peak, 110, 0.1) << "about 110 % of its travel";
    EXPECT_EQ(xs.at(64), 100);
    for (int frame : {1, 36, 65}) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", frame);
        EXPECT_NEAR(BladeMiddle(dir.Path() / "frames" / name), (xs.at(frame) - kViewLeft) * kScale, 3) << "frame " << frame;
    }

    // The same game with the three curves renamed: 135 names.
    const testsupport::TempDir plain{"zentrik_tween_ease_plain"};
    ASSERT_TRUE(testsupport::PackProbe(plain, "--tween-ease-plain"));
    ASSERT_EQ(testsupport::RunProbe(plain, "ZENTRIK_MAX_FRAMES=2 ZENTRIK_AUDIO_DEVICE=null"), 0);
    EXPECT_EQ(LineOf(plain.Path() / "log", "tweenease: keys"), "tweenease: keys 135 curve 0.80");
}

// The same blade slid in by the animation wrapper: one second of delta
// time on the overshooting ease, so it passes its place to about 110 and
// rests at 100; the captured frames show it where its x says.
TEST(TweenBlade, DoTweenSlidesTheBladeInOverOneSecond) {
    const testsupport::TempDir dir{"zentrik_tween_dotween"};
    ASSERT_TRUE(testsupport::PackProbe(dir, "--tween-dotween"));
    std::filesystem::create_directories(dir.Path() / "frames");
    ASSERT_EQ(testsupport::RunProbe(dir, "ZENTRIK_MAX_FRAMES=70 ZENTRIK_FIXED_CLOCK=1 ZENTRIK_AUDIO_DEVICE=null "
                                         "ZENTRIK_CAPTURE_DIR=" + (dir.Path() / "frames").string() +
                                             " ZENTRIK_CAPTURE_FRAMES=1,30,69"),
              0);
    const std::map<int, double> xs = Steps(dir.Path() / "log", "tweenease:");
    ASSERT_GE(xs.size(), 68u);
    double peak = 0, last = -1;
    for (const auto& [step, x] : xs) peak = std::max(peak, x), last = x;
    EXPECT_NEAR(peak, 110, 1) << "past its place";
    EXPECT_EQ(last, 100) << "and at rest";
    EXPECT_NEAR(xs.at(1), 0, 2) << "starting from the left";
    for (int frame : {1, 30, 69}) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", frame);
        EXPECT_NEAR(BladeMiddle(dir.Path() / "frames" / name), (xs.at(frame) - kViewLeft) * kScale, 3) << "frame " << frame;
    }
}

}  // namespace
